/*
 * Stores boards as JSON files and turns a board into the level record the game plays. Saving
 * checks the name, serializes the board and swaps the finished file into place through a temporary
 * one; loading checks name and size, then hands the text to Parse, whose Reader stops at the first
 * fault and names its path. ListReadable loads each candidate file in full to decide whether to
 * list it. ToPuzzleLevel works on the setup in memory: it places each piece's polygon and screws
 * on the board, then derives the master outline from the placed pieces. Failures come back as
 * false or nullptr with a text in `error`.
 */
#include "game/Levels/BoardLevel.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "game/Levels/PolygonUnion.h"
#include "game/Levels/WoodPieces.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;
using nlohmann::json;

namespace BoardLevelIO
{
namespace
{
// Held in a function, so the string is built on first use whatever the order of static
// initialization.
std::string& DataFolder()
{
    static std::string folder;
    return folder;
}

// A float is widened to double for JSON, so 0.1f is written as 0.10000000149011612 and reads back
// as the same float.
json Pair(Vec2 v)
{
    return json::array({v.x, v.y});
}

/// Reads the fields of a board, naming the place of the first fault.
struct Reader
{
    std::string error;
    // Returns false every time, so a check can record its message and leave in one statement.
    bool Fail(std::string e)
    {
        error = std::move(e);
        return false;
    }
    bool Number(const json& j, const std::string& path, float& out)
    {
        if (!j.is_number()) return Fail(path + " is not a number");
        const double v = j.get<double>();
        // Checked as a double, before narrowing: 10000 passes, 10000.5 does not, and a value too
        // large for a float is refused instead of overflowing.
        if (!std::isfinite(v) || std::abs(v) > double(kMaxCoordinate))
            return Fail(
                Cat(path, " is not a finite number within -", kMaxCoordinate, " to ", kMaxCoordinate));
        out = float(v);
        return true;
    }
    // Fills n consecutive floats from `out`. Callers pass the address of a vector's x, which
    // relies on its components lying side by side. A fault names the element, as in
    // "m_Planks[2].m_LocalRotation[1] is not a number".
    bool Numbers(const json& j, const std::string& path, float* out, size_t n)
    {
        if (!j.is_array() || j.size() != n) return Fail(Cat(path, " is not a list of ", n, " numbers"));
        for (size_t i = 0; i < n; ++i)
            if (!Number(j[i], Cat(path, "[", i, "]"), out[i])) return false;
        return true;
    }
    // The result points into `obj` and is valid as long as that JSON value lives unchanged. An
    // empty path marks the top level and drops the dot: "m_Planks is missing".
    const json* Field(const json& obj, const std::string& path, const char* key)
    {
        auto it = obj.find(key);
        if (it != obj.end()) return &*it;
        Fail(Cat(path, path.empty() ? "" : ".", key, " is missing"));
        return nullptr;
    }
    bool Plank(const json& j, const std::string& path, BoardPlankSetup& out)
    {
        if (!j.is_object()) return Fail(path + " is not an object");
        const json* name = Field(j, path, "m_WoodPieceName");
        if (!name) return false;
        if (!name->is_string()) return Fail(path + ".m_WoodPieceName is not a text");
        out.m_WoodPieceName = name->get<std::string>();
        std::string why;
        // Checks just the form of the name; whether such a wood piece exists is found out in
        // ToPuzzleLevel.
        if (!IsValidBoardName(out.m_WoodPieceName, why)) return Fail(path + ".m_WoodPieceName: " + why);
        const json* pos = Field(j, path, "m_LocalPositionOffset");
        if (!pos || !Numbers(*pos, path + ".m_LocalPositionOffset", &out.m_LocalPositionOffset.x, 2))
            return false;
        const json* rot = Field(j, path, "m_LocalRotation");
        if (!rot || !Numbers(*rot, path + ".m_LocalRotation", &out.m_LocalRotation.x, 3)) return false;
        for (int i = 0; i < 3; ++i)
        {
            float& a = out.m_LocalRotation[i];
            // fmod keeps the sign, so 450 becomes 90 while -90 stays -90 and needs the added turn
            // to become 270.
            a = std::fmod(a, 360.0f);
            if (a < 0) a += 360.0f;
            // A tiny negative angle such as -1e-9 rounds to exactly 360 when the turn is added,
            // which would break the "below 360" rule.
            if (a >= 360.0f) a = 0;
        }
        const json* screws = Field(j, path, "m_ScrewPositions");
        if (!screws) return false;
        if (!screws->is_array()) return Fail(path + ".m_ScrewPositions is not a list");
        if (screws->size() > kMaxScrewsPerPlank)
            return Fail(Cat(path, ".m_ScrewPositions has ", screws->size(), " screws (at most ",
                            kMaxScrewsPerPlank, ")"));
        out.m_ScrewPositions.resize(screws->size());
        for (size_t i = 0; i < screws->size(); ++i)
            if (!Numbers((*screws)[i], Cat(path, ".m_ScrewPositions[", i, "]"), &out.m_ScrewPositions[i].x,
                         2))
                return false;
        return true;
    }
};

/// Writes `text` to `temp`, syncs it and renames it over `target`, then syncs the folder.
bool WriteAtomically(const fs::path& temp, const fs::path& target, const std::string& text,
                     std::string& error)
{
    // O_TRUNC clears a temporary file of the same name that an interrupted save may have left.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return (error = Cat("cannot write ", temp.string(), ": ", std::strerror(errno))), false;
    size_t done = 0;
    bool ok = true;
    while (done < text.size())
    {
        // write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
        // from `done` until the text is out.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
        {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the
    // board's name on an incomplete file.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Kept now because close and the removal below may change errno before the message is built.
    const int saved = errno;
    ::close(fd);
    std::error_code ec;
    if (!ok)
    {
        fs::remove(temp, ec);
        error = Cat("cannot write ", temp.string(), ": ", std::strerror(saved));
        return false;
    }
    // Replaces the old board in one step: a reader finds either the old file or the complete new
    // one.
    fs::rename(temp, target, ec);
    if (ec)
    {
        fs::remove(temp, ec);
        error = Cat("cannot replace ", target.string(), ": ", ec.message());
        return false;
    }
    // Syncing the folder makes the rename itself durable. The new file is already in place here,
    // so a failure to open the folder does not fail the save.
    const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
} // namespace

bool IsValidBoardName(const std::string& name, std::string& error)
{
    if (name.empty()) return (error = "a name needs at least one character"), false;
    if (name.size() > 64)
        return (error = Cat("the name has ", name.size(), " characters; at most 64 are allowed")), false;
    // Names with a leading dot are left to SaveTo's temporary files, which ListReadable skips.
    if (name[0] == '.') return (error = "the name '" + name + "' may not start with a dot"), false;
    if (name.find("..") != std::string::npos)
        return (error = "the name '" + name + "' may not contain \"..\""), false;
    // Unsigned, so bytes above 0x7F in UTF-8 names are not taken for negative values below 0x20.
    for (unsigned char c : name)
    {
        if (c == '/' || c == '\\' || c == ':')
            return (error = "the name '" + name + "' may not contain '/', '\\' or ':'"), false;
        if (c < 0x20 || c == 0x7F) return (error = "the name may only contain printable characters"), false;
    }
    return true;
}

std::string Serialize(const BoardLevelSetup& setup)
{
    // The JSON library sorts object keys by name, so fields appear in the file in alphabetical
    // order; Parse looks them up by key.
    json planks = json::array();
    for (const BoardPlankSetup& p : setup.m_Planks)
    {
        json screws = json::array();
        for (Vec2 s : p.m_ScrewPositions)
            screws.push_back(Pair(s));
        planks.push_back({{"m_WoodPieceName", p.m_WoodPieceName},
                          {"m_LocalPositionOffset", Pair(p.m_LocalPositionOffset)},
                          {"m_LocalRotation",
                           json::array({p.m_LocalRotation.x, p.m_LocalRotation.y, p.m_LocalRotation.z})},
                          {"m_ScrewPositions", screws}});
    }
    json root = {{"m_Name", setup.m_Name}, {"m_Planks", planks}};
    return root.dump(2) + "\n";
}

std::shared_ptr<BoardLevelSetup> Parse(const std::string& jsonText, std::string& error)
{
    // With exceptions switched off, bad text gives a discarded value, tested next.
    json j = json::parse(jsonText, nullptr, false);
    if (j.is_discarded()) return (error = "is not valid JSON"), nullptr;
    if (!j.is_object()) return (error = "is not a JSON object"), nullptr;
    Reader r;
    auto setup = std::make_shared<BoardLevelSetup>();
    // The name is optional here, and Load replaces it anyway; the list of pieces is required but
    // may be empty.
    if (const auto it = j.find("m_Name"); it != j.end())
    {
        if (!it->is_string()) return (error = "m_Name is not a text"), nullptr;
        setup->m_Name = it->get<std::string>();
    }
    const json* planks = r.Field(j, "", "m_Planks");
    if (!planks) return (error = r.error), nullptr;
    if (!planks->is_array()) return (error = "m_Planks is not a list"), nullptr;
    // The count is checked before the resize, so an oversized list costs no allocation of pieces.
    if (planks->size() > kMaxPlanks)
        return (error = Cat("m_Planks has ", planks->size(), " pieces (at most ", kMaxPlanks, ")")), nullptr;
    setup->m_Planks.resize(planks->size());
    for (size_t i = 0; i < planks->size(); ++i)
        if (!r.Plank((*planks)[i], Cat("m_Planks[", i, "]"), setup->m_Planks[i]))
            return (error = r.error), nullptr;
    return setup;
}

std::string Folder()
{
    // Without this an unset data folder would give the relative path "BoardLevels" in the working
    // directory.
    if (DataFolder().empty()) return {};
    return (fs::path(DataFolder()) / kFolderName).string();
}

void SetDataFolder(const std::string& dataDir)
{
    DataFolder() = dataDir;
}

bool Exists(const std::string& name)
{
    std::string why;
    if (Folder().empty() || !IsValidBoardName(name, why)) return false;
    std::error_code ec;
    // The error_code form makes a failed lookup count as "does not exist" instead of throwing.
    return fs::exists(fs::path(Folder()) / (name + ".json"), ec);
}

bool Save(const BoardLevelSetup& setup, std::string& error)
{
    return SaveTo(Folder(), setup, error);
}

bool SaveTo(const std::string& folder, const BoardLevelSetup& setup, std::string& error)
{
    // Must come first: the name becomes part of both paths below.
    if (!IsValidBoardName(setup.m_Name, error)) return false;
    if (folder.empty()) return (error = "no data folder is set for saved boards"), false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return (error = Cat("cannot create the folder ", folder, ": ", ec.message())), false;
    const fs::path target = fs::path(folder) / (setup.m_Name + ".json");
    // Lies in the target's folder, so the rename stays on one file system. The process id keeps
    // two programs apart, but saves of the same board within one process share this file and must
    // not overlap.
    const fs::path temp = fs::path(folder) / Cat(".", setup.m_Name, ".json.", ::getpid(), ".tmp");
    return WriteAtomically(temp, target, Serialize(setup), error);
}

std::shared_ptr<BoardLevelSetup> Load(const std::string& name, std::string& error)
{
    const std::string shown = Cat(kFolderName, "/", name, ".json");
    std::string why;
    if (!IsValidBoardName(name, why)) return (error = shown + ": " + why), nullptr;
    if (Folder().empty()) return (error = shown + ": no data folder is set for saved boards"), nullptr;
    const fs::path path = fs::path(Folder()) / (name + ".json");
    std::error_code ec;
    if (!fs::exists(path, ec)) return (error = shown + ": there is no saved board of that name"), nullptr;
    // Measured before reading, so an oversized file is not pulled into memory.
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileBytes)
        return (error = Cat(shown, ": the file is larger than ", kMaxFileBytes, " bytes or cannot be read")),
               nullptr;
    const auto text = Assets::ReadFile(path.string());
    if (!text) return (error = shown + ": cannot be read"), nullptr;
    auto setup = Parse(*text, why);
    if (!setup) return (error = shown + ": " + why), nullptr;
    setup->m_Name = name; // the file name is the board's identity
    return setup;
}

std::vector<std::string> ListReadable()
{
    std::vector<std::string> names;
    if (Folder().empty()) return names;
    std::error_code ec;
    // A folder that does not exist yet sets `ec` and gives an empty range, hence an empty list.
    for (const auto& entry : fs::directory_iterator(Folder(), ec))
    {
        const fs::path& p = entry.path();
        if (p.extension() != ".json" || p.filename().string()[0] == '.') continue;
        std::string error;
        if (Load(p.stem().string(), error))
            names.push_back(p.stem().string());
        else
            Log::Error(Cat("[BoardLevels] ", error, "; the board is skipped"));
    }
    // Directory order is unspecified. The sort compares bytes, so "Level 10" comes before "Level
    // 2".
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace BoardLevelIO

namespace BoardLevelPlay
{
namespace
{
// Positive when b lies to the left of the line from o to a: (0,0), (1,0), (0,1) gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/// Counter-clockwise convex hull (monotone chain).
std::vector<Vec2> ConvexHull(std::vector<Vec2> p)
{
    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) return p;
    std::vector<Vec2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i)
    {
        // Dropping on zero as well removes points in the middle of a straight edge, so the hull
        // keeps just its corners.
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The way back builds the upper chain; t stops it from popping the finished lower one. A unit
    // square has k = 3 after the lower chain and 5 after the upper.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i)
    {
        while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
            --k;
        h[k++] = p[i - 1];
    }
    // The last point repeats the first and is cut: the square's 5 entries become 4.
    h.resize(k - 1);
    return h;
}

// Shoelace sum: positive for counter-clockwise points, negative for clockwise ones. The modulo
// joins the last point to the first.
float SignedArea(const std::vector<Vec2>& p)
{
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return a * 0.5f;
}
} // namespace

std::shared_ptr<PuzzleLevelData> ToPuzzleLevel(const BoardLevelSetup& setup, std::string& error)
{
    if (setup.m_Planks.empty()) return (error = "the board has no wood piece"), nullptr;
    auto puzzle = std::make_shared<PuzzleEditor::PuzzleObject>();
    puzzle->m_Scale = 1.0f;
    std::vector<Vec2> all;
    for (size_t i = 0; i < setup.m_Planks.size(); ++i)
    {
        const BoardPlankSetup& plank = setup.m_Planks[i];
        const std::vector<Vec2>* shape = WoodPieces::Polygon(plank.m_WoodPieceName);
        if (!shape)
            return (error = Cat("piece ", i + 1, " is the wood piece \"", plank.m_WoodPieceName,
                                "\", which no longer exists under \"", WoodPieces::kFolder, "/\"")),
                   nullptr;
        const Quat r = Math::Euler(plank.m_LocalRotation);
        const Vec2 at = plank.m_LocalPositionOffset;
        auto place = [&](Vec2 local)
        {
            // The polygon's second coordinate is local Z, and the turned Y is dropped. With a flip
            // of 180 degrees about X and an offset of (5, 5), the point (1, 2) turns to (1, -2)
            // and lands at (6, 3).
            const Vec3 v = r * Vec3(local.x, 0.0f, local.y);
            return Vec2(v.x + at.x, v.z + at.y);
        };
        PuzzleEditor::VectorObject piece;
        for (Vec2 p : *shape)
            piece.m_Points.push_back(place(p));
        // A flipped piece comes out clockwise; reversing it gives each piece the same
        // counter-clockwise order.
        if (SignedArea(piece.m_Points) < 0) std::reverse(piece.m_Points.begin(), piece.m_Points.end());
        // Screws stay where the designer put them on the board, flipped piece or not.
        for (Vec2 s : plank.m_ScrewPositions)
            piece.m_ScrewPositions.push_back(place(s));
        // Has to happen before the move below, which takes the piece's points away.
        all.insert(all.end(), piece.m_Points.begin(), piece.m_Points.end());
        puzzle->m_Pieces.push_back(std::move(piece));
    }
    // The finished object is the outline of the pieces as they lie. Pieces that do not all hang
    // together (or touch only at a corner) have no one outline: their convex hull stands in.
    std::vector<std::vector<Vec2>> outlines;
    for (const auto& piece : puzzle->m_Pieces)
        outlines.push_back(piece.m_Points);
    PolygonUnion::Outlines united = PolygonUnion::Union(outlines);
    // Just the outer ring is used, so holes enclosed by the pieces are left out of the master
    // outline.
    if (united.outer.size() == 1)
        puzzle->m_MasterObject.m_Points = std::move(united.outer.front());
    else
        puzzle->m_MasterObject.m_Points = ConvexHull(all);
    auto data = std::make_shared<PuzzleLevelData>();
    data->name = setup.m_Name;
    data->m_PuzzleObject = puzzle;
    return data;
}
} // namespace BoardLevelPlay
