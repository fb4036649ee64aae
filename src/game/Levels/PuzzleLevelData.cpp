/*
 * Reads level records from JSON and writes them back. On the way in, LoadAll calls LoadFile for
 * each file, which passes the text to Parse, and a Reader there checks the fields while copying
 * them into a PuzzleObject. On the way out, WriteFile checks the name, gets the text from
 * Serialize and swaps the finished file into place. Failures travel up as a message in `error`,
 * and LoadAll logs it and goes on, so a bad file costs only its own level. The limits are applied
 * on reading; Serialize writes what it is given.
 */
#include "game/Levels/PuzzleLevelData.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;
using nlohmann::json;
using PuzzleObject = PuzzleEditor::PuzzleObject;
using VectorObject = PuzzleEditor::VectorObject;

namespace
{
// Reads the record's fields, naming the exact place of the first fault it finds.
class Reader
{
public:
    // Set by Fail. The callers stop at the first false, so the message of the first fault is not
    // overwritten.
    std::string error;

    // Checks the value as a double and narrows it last: 1e300 is finite as a double but would not
    // fit a float, and the limit refuses it before the cast. `out` is untouched on failure.
    bool Number(const json& j, const std::string& path, float limit, float& out)
    {
        if (!j.is_number()) return Fail(path + " is " + TypeName(j) + ", not a number");
        const double v = j.get<double>();
        // Must come before the limit test, since a NaN compares false with everything and would
        // slip through there.
        if (!std::isfinite(v)) return Fail(path + " is not a finite number");
        if (std::abs(v) > double(limit)) return Fail(Cat(path, " is ", v, ", beyond the limit of ", limit));
        out = float(v);
        return true;
    }

    bool Point(const json& j, const std::string& path, float limit, Vec2& out)
    {
        // Type and size are settled first because indexing a const json array past its end is
        // undefined. The && stops at a bad x, so its message is kept.
        if (!j.is_array()) return Fail(path + " is " + TypeName(j) + ", not a pair [x, y]");
        if (j.size() != 2) return Fail(Cat(path, " has ", j.size(), " numbers, not a pair [x, y]"));
        return Number(j[0], path + "[0]", limit, out.x) && Number(j[1], path + "[1]", limit, out.y);
    }

    bool PointList(const json& j, const std::string& path, float limit, size_t maxCount,
                   std::vector<Vec2>& out)
    {
        if (!j.is_array()) return Fail(path + " is " + TypeName(j) + ", not a list of [x, y] pairs");
        // Checked before the resize, so an oversized list costs no further allocation.
        if (j.size() > maxCount)
            return Fail(Cat(path, " has ", j.size(), " entries (at most ", maxCount, ")"));
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (!Point(j[i], Cat(path, "[", i, "]"), limit, out[i])) return false;
        return true;
    }

    // Returns a pointer into `obj`, valid as long as the parsed document is, or nullptr with
    // `error` already set.
    const json* Field(const json& obj, const std::string& path, const char* key)
    {
        auto it = obj.find(key);
        if (it == obj.end())
        {
            Fail(path + " has no field \"" + key + "\"");
            return nullptr;
        }
        return &*it;
    }

    // Fills `out` step by step, so after a false it may be half filled and must be dropped.
    // `needScrewLimit` is true for pieces and false for the master: 33 screw positions are refused
    // on a piece but pass on the master, which is held to the larger point limit.
    bool Object(const json& j, const std::string& path, VectorObject& out, bool needScrewLimit)
    {
        if (!j.is_object()) return Fail(path + " is " + TypeName(j) + ", not an object");
        // Each lookup runs only if the one before it succeeded, so a null `scr` means that some
        // field is missing and `error` names the first such field.
        const json* pts = Field(j, path, "m_Points");
        const json* off = pts ? Field(j, path, "m_Offset") : nullptr;
        const json* scr = off ? Field(j, path, "m_ScrewPositions") : nullptr;
        if (!scr) return false;
        if (!PointList(*pts, path + ".m_Points", PuzzleLevelLimits::kMaxTraceCoordinate,
                       PuzzleLevelLimits::kMaxPointsPerPolygon, out.m_Points))
            return false;
        // The mesh, ribbon and preview all read the first point: an empty outline cannot be built.
        if (out.m_Points.empty()) return Fail(path + ".m_Points is empty (an outline needs points)");
        if (!Point(*off, path + ".m_Offset", PuzzleLevelLimits::kMaxBoardCoordinate, out.m_Offset))
            return false;
        return PointList(*scr, path + ".m_ScrewPositions", PuzzleLevelLimits::kMaxBoardCoordinate,
                         needScrewLimit ? PuzzleLevelLimits::kMaxScrewsPerPiece
                                        : PuzzleLevelLimits::kMaxPointsPerPolygon,
                         out.m_ScrewPositions);
    }

    // Checks from the outside in, so each message can name a full path such as
    // m_PuzzleObject.m_Pieces[2].m_Points[7][0]. The path text grows with the nesting and is
    // handed down from call to call.
    bool Puzzle(const json& root, PuzzleObject& out)
    {
        if (!root.is_object()) return Fail("the file holds " + TypeName(root) + ", not a record object");
        const json* po = Field(root, "the record", "m_PuzzleObject");
        if (!po) return false;
        if (!po->is_object()) return Fail("m_PuzzleObject is " + TypeName(*po) + ", not an object");
        const json* master = Field(*po, "m_PuzzleObject", "m_MasterObject");
        const json* pieces = master ? Field(*po, "m_PuzzleObject", "m_Pieces") : nullptr;
        const json* scale = pieces ? Field(*po, "m_PuzzleObject", "m_Scale") : nullptr;
        if (!scale) return false;
        if (!Number(*scale, "m_PuzzleObject.m_Scale", PuzzleLevelLimits::kMaxScale, out.m_Scale))
            return false;
        // Number limits only the magnitude, so -2 gets past it; this test refuses negative, zero
        // and tiny scales.
        if (!(out.m_Scale >= PuzzleLevelLimits::kMinScale))
            return Fail(Cat("m_PuzzleObject.m_Scale is ", out.m_Scale, "; it must be at least ",
                            PuzzleLevelLimits::kMinScale));
        if (!Object(*master, "m_PuzzleObject.m_MasterObject", out.m_MasterObject, false)) return false;
        if (!pieces->is_array())
            return Fail("m_PuzzleObject.m_Pieces is " + TypeName(*pieces) + ", not a list");
        if (pieces->empty()) return Fail("m_PuzzleObject.m_Pieces is empty (a level needs pieces)");
        if (pieces->size() > PuzzleLevelLimits::kMaxPieces)
            return Fail(Cat("m_PuzzleObject.m_Pieces has ", pieces->size(), " pieces (at most ",
                            PuzzleLevelLimits::kMaxPieces, ")"));
        // Sized once, after the count check, so that the loop can fill the pieces in place.
        out.m_Pieces.resize(pieces->size());
        for (size_t i = 0; i < pieces->size(); ++i)
            if (!Object((*pieces)[i], Cat("m_PuzzleObject.m_Pieces[", i, "]"), out.m_Pieces[i], true))
                return false;
        return true;
    }

private:
    bool Fail(std::string message)
    {
        error = std::move(message);
        return false;
    }
    static std::string TypeName(const json& j)
    {
        switch (j.type())
        {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "a list";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::binary:
            return "binary data";
        case json::value_t::discarded:
            return "unreadable";
        // The json type keeps signed, unsigned and floating numbers apart; all three end up here.
        default:
            return "a number";
        }
    }
};

// Shortest text that reads back as the same float.
void AppendFloat(std::string& out, float v)
{
    // The shortest form of a float fits well within 32 characters, so the result code is not
    // looked at. to_chars ignores the locale, so the decimal mark is a point, as JSON needs.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // JSON has no "inf"/"nan"; a record never holds them (the reader refuses them), but write 0
    // rather than an unreadable file should a caller hand one over.
    if (!std::isfinite(v)) s = "0";
    out += s;
}

void AppendPoint(std::string& out, Vec2 p)
{
    out += '[';
    AppendFloat(out, p.x);
    out += ", ";
    AppendFloat(out, p.y);
    out += ']';
}

// `indent` is that of the line holding the key; the points go two spaces deeper and the closing
// bracket returns to it.
void AppendPointList(std::string& out, const std::vector<Vec2>& pts, const std::string& indent)
{
    if (pts.empty())
    {
        out += "[]";
        return;
    }
    out += "[\n";
    // Four pairs a line keeps long outlines compact and diffs readable.
    for (size_t i = 0; i < pts.size(); ++i)
    {
        // With 5 points, indices 0 to 3 share a line, the comma after index 3 ends it, and index 4
        // opens the next. The last point gets no comma, which JSON would not allow.
        if (i % 4 == 0) out += indent + "  ";
        AppendPoint(out, pts[i]);
        if (i + 1 < pts.size()) out += (i % 4 == 3) ? ",\n" : ", ";
    }
    out += "\n" + indent + "]";
}

// Starts at the current position without indenting, because the caller has already written the key
// or the list's line start; `indent` serves the lines after the first.
void AppendObject(std::string& out, const VectorObject& o, const std::string& indent)
{
    const std::string in = indent + "  ";
    out += "{\n" + in + "\"m_Points\": ";
    AppendPointList(out, o.m_Points, in);
    out += ",\n" + in + "\"m_Offset\": ";
    AppendPoint(out, o.m_Offset);
    out += ",\n" + in + "\"m_ScrewPositions\": ";
    AppendPointList(out, o.m_ScrewPositions, in);
    out += "\n" + indent + "}";
}
} // namespace

namespace PuzzleLevelIO
{
// `error` is written only on failure, and nullptr is the sign to test for. The record is put
// together after all checks have passed, so a caller does not see a half-read puzzle.
std::shared_ptr<PuzzleLevelData> Parse(const std::string& jsonText, const std::string& name,
                                       std::string& error)
{
    // LoadFile tests the size as well, but text can also come straight to this function.
    if (jsonText.size() > PuzzleLevelLimits::kMaxFileBytes)
    {
        error =
            Cat("the file is ", jsonText.size(), " bytes (at most ", PuzzleLevelLimits::kMaxFileBytes, ")");
        return nullptr;
    }
    json root;
    // The parser reports bad syntax by throwing; catching it here turns it into the same nullptr
    // and message as the other faults.
    try
    {
        root = json::parse(jsonText);
    }
    catch (const json::exception& e)
    {
        error = std::string("not valid JSON: ") + e.what();
        return nullptr;
    }
    auto puzzle = std::make_shared<PuzzleObject>();
    Reader reader;
    // The Reader tests types before it converts, so this catch is a second line of defence that
    // keeps json exceptions from reaching the caller.
    try
    {
        if (!reader.Puzzle(root, *puzzle))
        {
            error = reader.error;
            return nullptr;
        }
    }
    catch (const json::exception& e)
    {
        error = std::string("unreadable value: ") + e.what();
        return nullptr;
    }
    auto record = std::make_shared<PuzzleLevelData>();
    record->name = name;
    record->m_PuzzleObject = std::move(puzzle);
    return record;
}

std::shared_ptr<PuzzleLevelData> LoadFile(const std::string& path, std::string& error)
{
    std::error_code ec;
    // The error_code overload reports a missing file through `ec` instead of throwing.
    const auto size = fs::file_size(path, ec);
    if (ec)
    {
        error = "cannot be read: " + ec.message();
        return nullptr;
    }
    // Tested on the size on disk, before the contents are loaded into memory.
    if (size > PuzzleLevelLimits::kMaxFileBytes)
    {
        error = Cat("the file is ", size, " bytes (at most ", PuzzleLevelLimits::kMaxFileBytes, ")");
        return nullptr;
    }
    auto text = Assets::ReadFile(path);
    if (!text)
    {
        error = "cannot be read";
        return nullptr;
    }
    // stem() drops only the last extension, so "a.b.json" gives the name "a.b".
    return Parse(*text, fs::path(path).stem().string(), error);
}

std::vector<std::shared_ptr<PuzzleLevelData>> LoadAll(const std::string& assetFolder)
{
    std::vector<std::shared_ptr<PuzzleLevelData>> out;
    for (const AssetFile& f : Assets::ListFolder(assetFolder, ".json"))
    {
        // Fresh for each file, so a message cannot carry over to the next one.
        std::string error;
        auto record = LoadFile(f.path, error);
        if (record)
            out.push_back(std::move(record));
        else
            Log::Error(Cat("[Levels] ", f.name, ".json: ", error, " - the level is skipped"));
    }
    return out;
}

// The text is put together by hand, which fixes the key order and the line breaks. Only fixed keys
// and numbers go in, so no string needs escaping; the record's name is left out. A record without
// a puzzle is written as a default one, with empty lists and a scale of 1.
std::string Serialize(const PuzzleLevelData& record)
{
    const PuzzleObject empty;
    const PuzzleObject& p = record.m_PuzzleObject ? *record.m_PuzzleObject : empty;
    std::string out = "{\n  \"m_PuzzleObject\": {\n    \"m_MasterObject\": ";
    AppendObject(out, p.m_MasterObject, "    ");
    out += ",\n    \"m_Pieces\": [";
    for (size_t i = 0; i < p.m_Pieces.size(); ++i)
    {
        // The separator goes before each piece, so the last one is not followed by a comma.
        out += i == 0 ? "\n      " : ",\n      ";
        AppendObject(out, p.m_Pieces[i], "      ");
    }
    out += p.m_Pieces.empty() ? "]" : "\n    ]";
    out += ",\n    \"m_Scale\": ";
    AppendFloat(out, p.m_Scale);
    out += "\n  }\n}\n";
    return out;
}

bool IsValidRecordName(const std::string& name, std::string& error)
{
    if (name.empty())
    {
        error = "a level record needs a name";
        return false;
    }
    if (name == "." || name == ".." || name[0] == '.')
    {
        error = "the record name '" + name + "' may not start with a dot";
        return false;
    }
    // Read as unsigned char so that the bytes of UTF-8 letters, 0x80 and up, pass; as signed char
    // they would be negative and count as below 0x20.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F)
        {
            error =
                "the record name '" + name + "' may not contain path separators, ':' or control characters";
            return false;
        }
    // Counts bytes, not letters. With the dot and ".json.tmp" that WriteFile adds, 128 becomes
    // 138, well within the usual limit of 255 for a file name.
    if (name.size() > 128)
    {
        error = "the record name is longer than 128 characters";
        return false;
    }
    return true;
}

bool WriteFile(const std::string& directory, const PuzzleLevelData& record, std::string& error)
{
    // Comes first because the name becomes part of both paths below; a separator in it could lead
    // out of `directory`.
    if (!IsValidRecordName(record.name, error)) return false;
    const fs::path target = fs::path(directory) / (record.name + ".json");
    // In the same folder as the target, because a rename cannot cross file systems. The leading
    // dot keeps it apart from real records, whose names may not start with one.
    const fs::path temp = fs::path(directory) / ("." + record.name + ".json.tmp");
    // Written to a file of its own, synced, then renamed over the record, and the folder synced:
    // a crash leaves the old record or the new one, never half of either.
    const std::string text = Serialize(record);
    // O_TRUNC clears what an earlier interrupted run may have left under this name.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        error = "cannot write " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    // write may take only part of the text: if 4096 of 10000 bytes went through, the next round
    // starts at 4096. A call interrupted by a signal is repeated, and a result of 0 counts as
    // failure so that the loop cannot spin forever.
    while (ok && done < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    const int writeErrno = errno;
    // The data has to reach the disk before the rename; otherwise a crash could leave the new name
    // on an incomplete file.
    if (ok && ::fsync(fd) != 0) ok = false;
    ::close(fd);
    std::error_code ec;
    if (!ok)
    {
        error = "cannot write " + temp.string() + ": " + std::strerror(writeErrno ? writeErrno : EIO);
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec)
    {
        fs::remove(temp, ec);
        error = "cannot replace " + target.string() + ": " + ec.message();
        return false;
    }
    // Syncing the folder makes the rename itself durable. The record is already replaced here, so
    // failing to open the folder does not turn the result into false.
    if (const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
} // namespace PuzzleLevelIO
