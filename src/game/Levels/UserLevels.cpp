/*
 * Turns a data folder or an override into the user's level folder, reads the JSON records there
 * and lays them over the shipped set by record name. The folders and the requested level sit in
 * one static, which the read-ahead worker also reads, with no lock. Set the folders before
 * starting the worker, and leave them alone until LoadShippedAndUser or ResetStatics has collected
 * its result.
 */
#include "game/Levels/UserLevels.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <utility>

namespace fs = std::filesystem;

namespace UserLevels
{
namespace
{
struct Folders
{
    std::string dataDir, levelOverride, playFirst;
};
Folders& State()
{
    static Folders s;
    return s;
}

using Records = std::vector<std::shared_ptr<PuzzleLevelData>>;
/// The records read ahead, until a LoadShippedAndUser takes them.
std::future<Records>& ReadAhead()
{
    static std::future<Records> ahead;
    return ahead;
}

// Matches on the name inside the record, not the file name. A replaced record keeps its place in
// the list and new ones go to the end: shipped A, B with user B, C gives A, user's B, C.
Records ReadShippedAndUser()
{
    auto all = PuzzleLevelIO::LoadAll(PuzzleLevelIO::kFolder);
    for (auto& user : LoadAll())
    {
        auto same =
            std::find_if(all.begin(), all.end(), [&](const auto& r) { return r && r->name == user->name; });
        if (same != all.end())
            *same = std::move(user);
        else
            all.push_back(std::move(user));
    }
    return all;
}
} // namespace

void SetDataDir(const std::string& dataDir)
{
    State().dataDir = dataDir;
}
const std::string& DataDir()
{
    return State().dataDir;
}
void SetLevelFolderOverride(const std::string& folder)
{
    State().levelOverride = folder;
}
std::string LevelFolder()
{
    if (!State().levelOverride.empty()) return State().levelOverride;
    if (State().dataDir.empty()) return {};
    return (fs::path(State().dataDir) / PuzzleLevelIO::kFolder).string();
}
std::string PictureFolder()
{
    if (State().dataDir.empty()) return {};
    return (fs::path(State().dataDir) / "Prototyping" / "Images").string();
}
void SetPlayFirst(const std::string& name)
{
    State().playFirst = name;
}
std::string TakePlayFirst()
{
    // Leaves an empty name behind, so a second take without a new SetPlayFirst gets "".
    return std::exchange(State().playFirst, std::string());
}
void ResetStatics()
{
    // Waits for the worker before the folders are cleared, since it reads them while it runs; its
    // result is dropped.
    if (ReadAhead().valid()) ReadAhead().get();
    State() = {};
}

std::vector<std::shared_ptr<PuzzleLevelData>> LoadAll()
{
    std::vector<std::shared_ptr<PuzzleLevelData>> out;
    const std::string folder = LevelFolder();
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return out;
    // The shipped folder itself (a designer's override) holds nothing the game does not load already.
    if (fs::equivalent(folder, Assets::Path(PuzzleLevelIO::kFolder), ec)) return out;
    std::vector<fs::path> files;
    // The error_code forms keep a file system error from throwing; the loop then ends with the
    // files found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const fs::path p = it->path();
        const std::string file = p.filename().string();
        if (p.extension() == ".json" && !file.empty() && file[0] != '.') files.push_back(p);
    }
    // Directory order is unspecified, so sorting makes the load order repeatable.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files)
    {
        std::string error;
        if (auto r = PuzzleLevelIO::LoadFile(p.string(), error))
            out.push_back(std::move(r));
        else
            Log::Error(Cat("[Levels] ", p.string(), ": ", error));
    }
    return out;
}

std::vector<std::shared_ptr<PuzzleLevelData>> LoadShippedAndUser()
{
    if (ReadAhead().valid()) return ReadAhead().get(); // leaves it empty: read once
    return ReadShippedAndUser();
}

void ReadAheadShippedAndUser()
{
    // Lets an earlier read finish first, so two never run at once.
    if (ReadAhead().valid()) ReadAhead().get();
    ReadAhead() = std::async(std::launch::async, ReadShippedAndUser);
}

std::shared_ptr<PuzzleLevelData> Find(const std::string& name)
{
    std::string error;
    std::error_code ec;
    if (!LevelFolder().empty())
    {
        // The user's file is tried first; if it fails to load, the search goes on to the shipped
        // one.
        const fs::path user = fs::path(LevelFolder()) / (name + ".json");
        if (fs::is_regular_file(user, ec))
            if (auto r = PuzzleLevelIO::LoadFile(user.string(), error)) return r;
    }
    const std::string shipped = Assets::Path(std::string(PuzzleLevelIO::kFolder) + "/" + name + ".json");
    if (fs::is_regular_file(shipped, ec)) return PuzzleLevelIO::LoadFile(shipped, error);
    return nullptr;
}

// Tests for the file alone without parsing it, so an unreadable record still counts as existing.
bool Exists(const std::string& name)
{
    std::error_code ec;
    if (!LevelFolder().empty() && fs::exists(fs::path(LevelFolder()) / (name + ".json"), ec)) return true;
    return fs::exists(Assets::Path(std::string(PuzzleLevelIO::kFolder) + "/" + name + ".json"), ec);
}
} // namespace UserLevels
