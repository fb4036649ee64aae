/*
 * Turns the words after "levels" into either a check of record files or an export of one outline,
 * and reports the result as an exit status. The check loads each file through PuzzleLevelIO, hands
 * the record to LevelCheck and counts the failures. The export parses its words into an
 * ExportArgs, finds and loads the record, picks the master's or one piece's points, then passes
 * them to a generator and writes the file. Status 2 means the words were wrong, 1 that a record
 * failed or a file could not be read or written, 0 success.
 */
#include "game/Levels/LevelTool.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "game/Levels/LevelCheck.h"
#include "game/Levels/MeshGenerator.h"
#include "game/Levels/OutlineGenerator.h"
#include "game/Levels/PieceImageCreator.h"
#include "game/Levels/PuzzleLevelData.h"
#include "game/Levels/UserLevels.h"

#include <algorithm>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kUsage =
    "joinwright levels check [FILE...] | mesh RECORD (--piece I [--outline] | --master) --out FILE.obj | "
    "preview RECORD --piece I --out FILE.png";

// Returns the exit status as well as printing, so a caller can end with "return BadArguments(...)"
// and keep status 2 apart from the 1 used for failed work.
int BadArguments(const std::string& message)
{
    std::fprintf(stderr, "joinwright levels: %s (usage: %s)\n", message.c_str(), kUsage);
    return 2;
}

/// Checks one record file; prints "NAME: problem" lines. True when it passes.
bool CheckFile(const std::string& name, const std::string& path)
{
    std::string error;
    auto record = PuzzleLevelIO::LoadFile(path, error);
    std::vector<std::string> problems;
    // A file that does not load counts as a record with one problem, so the run goes on to the
    // next file and still ends in failure.
    if (!record)
        problems.push_back("cannot be read: " + error);
    else
        problems = LevelCheck::Check(*record);
    for (const std::string& p : problems)
        std::printf("%s: %s\n", name.c_str(), p.c_str());
    return problems.empty();
}

/// The shipped records and the user's saved ones (or the files given).
int Check(const std::vector<std::string>& files)
{
    int failed = 0, checked = 0;
    if (!files.empty())
    {
        for (const std::string& f : files)
        {
            std::error_code ec;
            // Counted before the file test, so a missing file appears in both totals: one good and
            // one missing file give "2 level record files checked, 1 with problems".
            ++checked;
            if (!fs::is_regular_file(f, ec))
            {
                std::printf("%s: no such record file\n", f.c_str());
                ++failed;
                continue;
            }
            if (!CheckFile(f, f)) ++failed;
        }
        // Standard output may be buffered while stderr is not; flushing first keeps the problem
        // lines above the summary when both go to the same terminal.
        std::fflush(stdout);
        std::fprintf(stderr, "%d level record files checked, %d with problems\n", checked, failed);
        return failed == 0 ? 0 : 1;
    }
    const std::string folder = Assets::Path(PuzzleLevelIO::kFolder);
    const auto shipped = Assets::ListFolder(PuzzleLevelIO::kFolder, ".json");
    // An empty asset folder is a failure in itself, so a wrong folder cannot pass as "0 with
    // problems". The user's folder is not looked at in that case.
    if (shipped.empty())
    {
        std::printf("%s: no level records found\n", folder.c_str());
        return 1;
    }
    for (const AssetFile& f : shipped)
    {
        ++checked;
        if (!CheckFile(f.name, f.path)) ++failed;
    }
    // The user's saved records, named with their folder so a clash with a shipped name is clear.
    const std::string user = UserLevels::LevelFolder();
    std::error_code ec;
    int userChecked = 0;
    // The equivalent test keeps records from being checked twice when both paths lead to the same
    // folder. With an error code these calls return false instead of throwing, so a missing user
    // folder is just skipped.
    if (!user.empty() && fs::is_directory(user, ec) && !fs::equivalent(user, folder, ec))
    {
        std::vector<fs::path> mine;
        // Stepping with increment(ec) reports a read error through ec, which ends the loop with
        // the paths found so far. Names starting with a dot are left out.
        for (fs::directory_iterator it(user, ec), e; !ec && it != e; it.increment(ec))
            if (it->path().extension() == ".json" && it->path().filename().string()[0] != '.')
                mine.push_back(it->path());
        // Directory iteration has no set order; sorting makes the output the same from run to run.
        std::sort(mine.begin(), mine.end());
        for (const fs::path& p : mine)
        {
            ++checked;
            ++userChecked;
            if (!CheckFile(p.string(), p.string())) ++failed;
        }
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%d level records checked (%zu in %s, %d in %s), %d with problems\n", checked,
                 shipped.size(), folder.c_str(), userChecked, user.empty() ? "no user folder" : user.c_str(),
                 failed);
    return failed == 0 ? 0 : 1;
}

// The export's words after parsing. A piece of -1 means that no --piece was given, which works
// because ParseIndex accepts only 0 and up.
struct ExportArgs
{
    std::string record;
    std::string out;
    int piece = -1;
    bool master = false;
    bool outline = false;
};

// True only when the whole string is a number of 0 or more that fits an int. "12" gives 12; "12x"
// fails because parsing stops before the end, "-1" fails the sign test, and an empty or too large
// number sets an error code. On failure out may already have been changed, so it must not be used.
bool ParseIndex(const std::string& s, int& out)
{
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 0;
}

/// Parses the exporter's words; an error message when they do not make sense.
std::string ParseExport(const std::vector<std::string>& args, bool isMesh, ExportArgs& e)
{
    // Starts at 1 because args[0] is the command word itself, kept for the messages. Options and
    // the record may come in any order, and a repeated --piece or --out replaces the earlier
    // value.
    for (size_t i = 1; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        if (a == "--piece" || a == "--out")
        {
            if (i + 1 >= args.size()) return a + " needs a value";
            // Taking the value here moves i past it, so a value that begins with a dash is not
            // mistaken for an option.
            const std::string& v = args[++i];
            if (a == "--out")
                e.out = v;
            else if (!ParseIndex(v, e.piece))
                return "--piece takes a piece index of 0 or more, not '" + v + "'";
        }
        else if (isMesh && a == "--master")
            e.master = true;
        else if (isMesh && a == "--outline")
            e.outline = true;
        else if (!a.empty() && a[0] == '-')
            return "unknown option '" + a + "' for " + args[0];
        else if (e.record.empty())
            e.record = a;
        else
            return "unexpected word '" + a + "' (one RECORD only)";
    }
    if (e.record.empty()) return args[0] + " needs a RECORD (a record name or a record file)";
    if (e.out.empty()) return args[0] + " needs --out FILE";
    // Tested before the missing --piece below, so that test only has to deal with exports of a
    // single piece.
    if (e.master && (e.piece >= 0 || e.outline))
        return "--master builds the whole object; it takes no --piece or --outline";
    if (!e.master && e.piece < 0)
        return isMesh ? "mesh needs --piece I or --master" : "preview needs --piece I";
    return {};
}

// A word with a slash, or one ending in ".json" with something before it, is tried as a file path
// first. If it is no such file, or is a plain word, it is looked up in the asset folder: "Heart"
// becomes "Heart.json" there. Returns null with error set when neither exists; where receives the
// path that was tried last.
std::shared_ptr<PuzzleLevelData> LoadRecord(const std::string& record, std::string& where, std::string& error)
{
    std::error_code ec;
    const bool isPath =
        record.find('/') != std::string::npos || (record.size() > 5 && record.ends_with(".json"));
    if (isPath && fs::is_regular_file(record, ec))
        where = record;
    else
        where = Assets::Path(std::string(PuzzleLevelIO::kFolder) + "/" + record + ".json");
    if (!fs::is_regular_file(where, ec))
    {
        error = "no level record '" + record + "' (looked for " + where + ")";
        return nullptr;
    }
    return PuzzleLevelIO::LoadFile(where, error);
}

// Writes positions, normals and texture coordinates as three full lists in vertex order. The faces
// use one index for all three, so the mesh must hold a normal and a uv for each vertex.
bool WriteObj(const Mesh& mesh, const std::string& path, const std::string& title, std::string& error)
{
    std::ofstream f(path, std::ios::trunc);
    if (!f)
    {
        error = "cannot write " + path;
        return false;
    }
    f << "# " << title << "\n"
      << "# left-handed, y up; triangles run clockwise seen from their front\n";
    char buf[128];
    for (const Vec3& v : mesh.Vertices())
    {
        std::snprintf(buf, sizeof buf, "v %.6g %.6g %.6g\n", v.x, v.y, v.z);
        f << buf;
    }
    for (const Vec3& n : mesh.Normals())
    {
        std::snprintf(buf, sizeof buf, "vn %.6g %.6g %.6g\n", n.x, n.y, n.z);
        f << buf;
    }
    for (const Vec2& uv : mesh.Uvs())
    {
        std::snprintf(buf, sizeof buf, "vt %.6g %.6g\n", uv.x, uv.y);
        f << buf;
    }
    const auto& tris = mesh.Triangles(0);
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
    {
        // OBJ counts from 1, hence the + 1: triangle 0, 1, 2 becomes "f 1/1/1 2/2/2 3/3/3". Nine
        // 32-bit numbers of ten digits make a line of 101 characters, which fits buf.
        std::snprintf(buf, sizeof buf, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", tris[t] + 1, tris[t] + 1,
                      tris[t] + 1, tris[t + 1] + 1, tris[t + 1] + 1, tris[t + 1] + 1, tris[t + 2] + 1,
                      tris[t + 2] + 1, tris[t + 2] + 1);
        f << buf;
    }
    // Buffered text may fail only when it reaches the disk. Flushing before the test lets a full
    // disk be reported; the destructor would close the file without a word.
    f.flush();
    if (!f)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

int Export(const std::vector<std::string>& args, bool isMesh)
{
    ExportArgs e;
    if (std::string bad = ParseExport(args, isMesh, e); !bad.empty()) return BadArguments(bad);
    std::string where, error;
    auto record = LoadRecord(e.record, where, error);
    if (!record)
    {
        std::fprintf(stderr, "joinwright levels: %s: %s\n", e.record.c_str(), error.c_str());
        return 1;
    }
    const auto& puzzle = *record->m_PuzzleObject;
    // The master test comes first because piece is still -1 then, and would turn into a huge index
    // as size_t. Without --master, ParseExport has made sure that piece is 0 or more.
    if (!e.master && size_t(e.piece) >= puzzle.m_Pieces.size())
        return BadArguments(Cat("record ", record->name, " has ", puzzle.m_Pieces.size(), " pieces (0 to ",
                                puzzle.m_Pieces.size() - 1, "), not piece ", e.piece));
    const auto& points =
        e.master ? puzzle.m_MasterObject.m_Points : puzzle.m_Pieces[size_t(e.piece)].m_Points;
    const std::string what = e.master ? "master" : Cat("piece ", e.piece);
    if (isMesh)
    {
        // Both builders get the record's scale, and false keeps the bevel inside the outline.
        auto mesh = e.outline ? OutlineGenerator::BuildOutlineMesh(points, puzzle.m_Scale)
                              : MeshGenerator::BuildMesh(points, puzzle.m_Scale, false);
        const std::string title =
            Cat(record->name, " ", what, e.outline ? " outline ribbon" : " mesh", ": ", mesh->VertexCount(),
                " vertices, ", mesh->Triangles(0).size() / 3, " triangles");
        if (!WriteObj(*mesh, e.out, title, error))
        {
            std::fprintf(stderr, "joinwright levels: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s -> %s\n", title.c_str(), e.out.c_str());
        return 0;
    }
    // The preview is made from the points as the record holds them; m_Scale is not applied here.
    auto texture = PieceImageCreator::CreatePreviewTextureFromOutline(points);
    if (!texture->SavePng(e.out))
    {
        std::fprintf(stderr, "joinwright levels: cannot write %s\n", e.out.c_str());
        return 1;
    }
    std::printf("%s %s preview: %dx%d -> %s\n", record->name.c_str(), what.c_str(), texture->Width(),
                texture->Height(), e.out.c_str());
    return 0;
}
} // namespace

int RunLevelsCommand(const std::vector<std::string>& args)
{
    if (args.empty()) return BadArguments("which command? check, mesh or preview");
    const std::string& cmd = args[0];
    if (cmd == "check")
    {
        std::vector<std::string> files(args.begin() + 1, args.end());
        // All words are looked at before the first file is checked, so a mistyped option ends with
        // status 2 and no partial report.
        for (const std::string& f : files)
            if (!f.empty() && f[0] == '-') return BadArguments("unknown option '" + f + "' for check");
        return Check(files);
    }
    if (cmd == "mesh") return Export(args, true);
    if (cmd == "preview") return Export(args, false);
    return BadArguments("unknown command '" + cmd + "'");
}
