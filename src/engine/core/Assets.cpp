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
    return (fs::path(g_root) / relative).string();
}

std::optional<std::string> ReadFile(const std::string& path)
{
    std::error_code ec;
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
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    {
        if (!it->is_regular_file(ec)) continue;
        const fs::path& p = it->path();
        if (p.extension() != extension) continue;
        out.push_back({p.stem().string(), p.string()});
    }
    std::sort(out.begin(), out.end(), [](const AssetFile& a, const AssetFile& b) { return a.name < b.name; });
    return out;
}

std::string FindDefaultRoot(const std::string& executablePath)
{
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(executablePath), ec);
    for (fs::path p = exe.parent_path(); !p.empty(); p = p.parent_path())
    {
        if (fs::is_directory(p / "assets" / "PuzzleLevels", ec)) return (p / "assets").string();
        if (p == p.parent_path()) break;
    }
    if (fs::is_directory("assets", ec)) return fs::absolute("assets").string();
    return "assets";
}
} // namespace Assets
