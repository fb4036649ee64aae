/*
 * Resolves asset paths against one process-wide root, reads and lists files, and searches for a
 * usable root folder. The search derives candidates from the executable's path and prefers the
 * first that MissingParts finds complete. It only returns that folder; Path and ReadText keep
 * using the old root until SetRoot is called.
 */
#include "engine/core/Assets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace Assets
{
namespace
{
std::string g_root = "assets";
}

void SetRoot(std::string root)
{
    g_root = std::move(root);
}
const std::string& Root()
{
    return g_root;
}
std::string Path(const std::string& relative)
{
    // An absolute argument replaces the root, as the path operator / defines.
    return (fs::path(g_root) / relative).string();
}

std::optional<std::string> ReadFile(const std::string& path)
{
    std::error_code ec;
    // Directories are turned away here because some platforms let a stream open one.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::string> ReadText(const std::string& relative)
{
    return ReadFile(Path(relative));
}

std::vector<AssetFile> ListFolder(const std::string& relativeFolder, const std::string& extension)
{
    std::vector<AssetFile> out;
    std::error_code ec;
    fs::path dir = fs::path(g_root) / relativeFolder;
    // An unreadable folder ends the loop through ec instead of throwing, giving an empty list.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    {
        if (!it->is_regular_file(ec)) continue;
        const fs::path& p = it->path();
        // The comparison is case-sensitive and includes the dot.
        if (p.extension() != extension) continue;
        out.push_back({p.stem().string(), p.string()});
    }
    std::sort(out.begin(), out.end(), [](const AssetFile& a, const AssetFile& b) { return a.name < b.name; });
    return out;
}

std::vector<std::string> DefaultRootCandidates(const std::string& executablePath)
{
    std::vector<std::string> out;
    auto add = [&out](const fs::path& p)
    {
        std::string s = p.lexically_normal().string();
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
    };
    std::error_code ec;
    // Resolves symbolic links, so a linked launcher still leads to the real install folder.
    const fs::path exe = fs::weakly_canonical(fs::absolute(fs::path(executablePath), ec), ec);
    if (!exe.empty())
    {
        const fs::path bin = exe.parent_path();
        // For example, /usr/bin/game gives /usr/share/joinwright.
        add(bin.parent_path() / "share" / "joinwright");
        // A build tree: the first folder above the executable that has assets/PuzzleLevels.
        for (fs::path p = bin; !p.empty(); p = p.parent_path())
        {
            if (fs::is_directory(p / "assets" / "PuzzleLevels", ec))
            {
                add(p / "assets");
                break;
            }
            // A file system root is its own parent, so without this the climb would never end.
            if (p == p.parent_path()) break;
        }
        // A single entry means the climb found no build tree.
        if (out.size() == 1) add(bin / "assets");
    }
    // Runs even without an executable path, so the list is never empty, which FindDefaultRoot
    // needs for back().
    add(fs::absolute("assets", ec));
    return out;
}

std::string FindDefaultRoot(const std::string& executablePath)
{
    const std::vector<std::string> candidates = DefaultRootCandidates(executablePath);
    for (const std::string& c : candidates)
        if (MissingParts(c).empty()) return c;
    // No candidate is complete, so an existing one is preferred; MissingParts can then name what
    // it lacks.
    std::error_code ec;
    for (const std::string& c : candidates)
        if (fs::is_directory(c, ec)) return c;
    return candidates.back();
}

std::string MissingParts(const std::string& root)
{
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return "the folder does not exist";
    auto hasJson = [&root](const char* folder)
    {
        std::error_code e;
        for (fs::directory_iterator it(fs::path(root) / folder, e), end; !e && it != end; it.increment(e))
            if (it->path().extension() == ".json" && it->is_regular_file(e)) return true;
        return false;
    };
    if (!hasJson("PuzzleLevels")) return "it has no level records (PuzzleLevels/*.json)";
    if (!hasJson("Localization")) return "it has no text tables (Localization/*.json)";
    for (const char* f : {"UI/ui_atlas.json", "UI/ui_atlas.png"})
        if (!fs::is_regular_file(fs::path(root) / f, ec)) return std::string("it has no ") + f;
    return {};
}

} // namespace Assets
