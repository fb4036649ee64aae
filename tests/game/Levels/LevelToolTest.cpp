// The designers' level tool: the check of the shipped set and of broken records, and the exporters.
#include "game/Levels/LevelTool.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "game/Levels/LevelCheck.h"
#include "game/Levels/LevelSet.h"
#include "game/Levels/PuzzleLevelData.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// Runs the tool with the asset root set, capturing what it prints on standard output.
struct ToolRun
{
    // Starts at a value that differs from the 0, 1 and 2 the tests expect.
    int status = -1;
    std::string out;
};
ToolRun RunTool(const std::string& root, const std::vector<std::string>& args)
{
    // The asset root is shared by the whole process, so it is put back after the run. A test that
    // needs the root for its own loading has to set it again afterwards.
    const std::string previous = Assets::Root();
    Assets::SetRoot(root);
    // Only the command runs between the two capture calls, because text printed by anything else
    // would end up in `out`.
    testing::internal::CaptureStdout();
    ToolRun r;
    r.status = RunLevelsCommand(args);
    r.out = testing::internal::GetCapturedStdout();
    Assets::SetRoot(previous);
    return r;
}

std::string ShippedAssets()
{
    return std::string(JW_SOURCE_DIR) + "/assets";
}

// A record that passes the check and that the tests then spoil in one respect. A 4 x 2 master is
// cut at x = 0 into two 2 x 2 pieces, which their offsets move to -3..-1 and 1..3 on the board.
// Screws are given in the piece's own coordinates, before the offset, and sit 1 from every side.
PuzzleLevelData Square(const std::string& name)
{
    PuzzleLevelData r;
    r.name = name;
    r.m_PuzzleObject = std::make_shared<PuzzleEditor::PuzzleObject>();
    auto& p = *r.m_PuzzleObject;
    p.m_MasterObject.m_Points = {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}};
    PuzzleEditor::VectorObject left({{-2, -1}, {0, -1}, {0, 1}, {-2, 1}});
    left.m_Offset = {-1, 0};
    left.m_ScrewPositions = {{-1, 0}};
    PuzzleEditor::VectorObject right({{0, -1}, {2, -1}, {2, 1}, {0, 1}});
    right.m_Offset = {1, 0};
    right.m_ScrewPositions = {{1, 0}};
    p.m_Pieces = {left, right};
    return r;
}
} // namespace

TEST(LevelToolTest, ShippedSetPassesTheCheck)
{
    // Without paths the command checks every record under the root. It prints nothing when all of
    // them pass.
    const ToolRun r = RunTool(ShippedAssets(), {"check"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    // RunTool has restored the earlier root, so LoadAll needs it set once more.
    Assets::SetRoot(ShippedAssets());
    const auto records = PuzzleLevelIO::LoadAll();
    EXPECT_GE(records.size(), 30u);
    for (const auto& rec : records)
    {
        const auto& p = *rec->m_PuzzleObject;
        EXPECT_GE(p.m_Pieces.size(), 3u) << rec->name;
        EXPECT_LE(p.m_Pieces.size(), 8u) << rec->name;
        for (const auto& piece : p.m_Pieces)
        {
            EXPECT_GE(piece.m_ScrewPositions.size(), 1u) << rec->name;
            EXPECT_LE(piece.m_ScrewPositions.size(), 3u) << rec->name;
            EXPECT_NE(piece.m_Offset, Vec2(0, 0)) << rec->name << " pieces are spread on the board";
        }
    }
    // Each name in the start order must have a record file, or a level in the order could not be
    // loaded.
    ASSERT_EQ(DefaultStartOrder().size(), 10u);
    for (const std::string& name : DefaultStartOrder())
        EXPECT_TRUE(fs::exists(ShippedAssets() + "/PuzzleLevels/" + name + ".json")) << name;
}

TEST(LevelToolTest, CurvesCutStraightThroughSeveralPointsPass)
{
    // A disc of 60 points cut along its diameter with five clicks in a row, as a designer cuts a
    // traced picture: nothing of it is narrow, so the check passes.
    PuzzleLevelData r;
    r.name = "Halves";
    r.m_PuzzleObject = std::make_shared<PuzzleEditor::PuzzleObject>();
    auto& p = *r.m_PuzzleObject;
    std::vector<Vec2> disc;
    for (int i = 0; i < 60; ++i)
        disc.emplace_back(3.0f * std::cos(float(i) * 6.2831853f / 60),
                          3.0f * std::sin(float(i) * 6.2831853f / 60));
    p.m_MasterObject.m_Points = disc;
    // The upper half takes points 0 to 30 and the lower half 30 to 59, so both own the cut's end
    // at (-3, 0). The other shared end, point 0, has to be appended to the lower half by hand
    // because the list does not wrap.
    std::vector<Vec2> upper(disc.begin(), disc.begin() + 31), lower(disc.begin() + 30, disc.end());
    lower.push_back(disc[0]);
    // The upper half arrives at (-3, 0) and returns along the cut from left to right; the lower
    // one arrives at (3, 0) and returns from right to left, hence the negated x. Both stay
    // counter-clockwise.
    for (float x : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f})
    {
        upper.emplace_back(x, 0.0f);
        lower.emplace_back(-x, 0.0f);
    }
    p.m_Pieces = {PuzzleEditor::VectorObject(upper), PuzzleEditor::VectorObject(lower)};
    p.m_Pieces[0].m_Offset = {0, 0.5f};
    p.m_Pieces[0].m_ScrewPositions = {{0, 1.5f}};
    p.m_Pieces[1].m_Offset = {0, -0.5f};
    p.m_Pieces[1].m_ScrewPositions = {{0, -1.5f}};
    // Comparing with an empty list makes a failure print the lines the check gave.
    EXPECT_EQ(LevelCheck::Check(r), std::vector<std::string>{});
}

TEST(LevelToolTest, CheckNamesEachBrokenRecordsProblem)
{
    // The process id keeps test runs that go on at the same time out of each other's directory.
    // Clearing it first removes what an aborted run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("jw_levels_check_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "PuzzleLevels");
    const std::string dir = (root / "PuzzleLevels").string();
    std::string error;
    ASSERT_TRUE(PuzzleLevelIO::WriteFile(dir, Square("Good"), error));
    struct Case
    {
        const char* name;
        // A plain function pointer is enough since the lambdas capture nothing.
        void (*spoil)(PuzzleEditor::PuzzleObject&);
        const char* line;
    };
    const Case cases[] = {
        {"NoScrew", [](auto& p) { p.m_Pieces[1].m_ScrewPositions.clear(); }, "NoScrew: piece 1 has no screw"},
        {"ScrewOnBevel",
         [](auto& p) {
             // The left side of the piece is at x = -2, so the screw is 0.10 away from it.
             p.m_Pieces[0].m_ScrewPositions = {{-1.9f, 0}};
         },
         "ScrewOnBevel: piece 0 screw 0 at (-1.90, 0.00) is 0.10 from the outline, on the bevel"},
        {"Clockwise",
         [](auto& p) { std::reverse(p.m_Pieces[0].m_Points.begin(), p.m_Pieces[0].m_Points.end()); },
         "Clockwise: piece 0 runs clockwise"},
        {"TwoPoints", [](auto& p) { p.m_Pieces[0].m_Points.resize(2); }, "TwoPoints: piece 0 has 2 points"},
        {"Crossing", [](auto& p) { std::swap(p.m_Pieces[1].m_Points[1], p.m_Pieces[1].m_Points[2]); },
         "Crossing: piece 1 is not simple"},
        {"Overlap",
         [](auto& p) {
             // Puts the right piece at -2.5..-0.5, across the left one at -3..-1.
             p.m_Pieces[1].m_Offset = {-2.5f, 0};
         },
         "Overlap: pieces 0 and 1 overlap at their board places"},
        {"OffBoard",
         [](auto& p) {
             p.m_Pieces[1].m_Offset = {4, 0};
         },
         "OffBoard: piece 1 leaves the board"},
        {"Thin",
         [](auto& p)
         {
             // The master is flattened together with the pieces so that they still cover it. The
             // height drops from 2 to 0.4, below the 0.6 limit.
             for (auto* pts : {&p.m_MasterObject.m_Points, &p.m_Pieces[0].m_Points, &p.m_Pieces[1].m_Points})
                 for (Vec2& v : *pts)
                     v.y *= 0.2f;
             p.m_Pieces[0].m_ScrewPositions = {{-1, 0}};
         },
         "Thin: piece 0 is narrower than 0.6"},
        {"Gap",
         [](auto& p) {
             // The piece loses a strip of 0.5 x 2, so 7 of the master's 8 square units remain
             // covered: 87.5%.
             p.m_Pieces[1].m_Points = {{0.5f, -1}, {2, -1}, {2, 1}, {0.5f, 1}};
         },
         "Gap: the pieces cover 87.5% of the master outline"},
    };
    for (const Case& c : cases)
    {
        // The case name becomes the record name and with it the file name, which the removal at
        // the end relies on.
        PuzzleLevelData r = Square(c.name);
        c.spoil(*r.m_PuzzleObject);
        ASSERT_TRUE(PuzzleLevelIO::WriteFile(dir, r, error));
    }
    // Valid JSON with the wrong type inside. It must be reported like the other problems and not
    // end the run, as the lines of all cases are still expected.
    std::ofstream(root / "PuzzleLevels" / "Garbage.json") << "{\"m_PuzzleObject\": 3}";

    const ToolRun r = RunTool(root.string(), {"check"});
    EXPECT_EQ(r.status, 1);
    // The good record must not be mentioned even though its neighbours fail.
    EXPECT_EQ(r.out.find("Good:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Garbage: cannot be read: m_PuzzleObject is a number, not an object"),
              std::string::npos)
        << r.out;
    for (const Case& c : cases)
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.line << "\n" << r.out;

    // Record files given by path: only those are checked, each named by its path.
    const std::string good = (root / "PuzzleLevels" / "Good.json").string();
    const std::string clockwise = (root / "PuzzleLevels" / "Clockwise.json").string();
    // Passes although the same folder is still full of broken records.
    EXPECT_EQ(RunTool(root.string(), {"check", good}).status, 0);
    // The missing file comes last and the broken one before it; both must be reported, so one
    // problem does not stop the run.
    const ToolRun files = RunTool(root.string(), {"check", good, clockwise, "NoSuchFile.json"});
    EXPECT_EQ(files.status, 1);
    EXPECT_NE(files.out.find(clockwise + ": piece 0 runs clockwise"), std::string::npos) << files.out;
    EXPECT_NE(files.out.find("NoSuchFile.json: no such record file"), std::string::npos) << files.out;
    // NoScrew lies in the folder but was not given, so it must not appear.
    EXPECT_EQ(files.out.find("NoScrew"), std::string::npos) << files.out;

    // Only the good one left: passes.
    for (const Case& c : cases)
        fs::remove(root / "PuzzleLevels" / (std::string(c.name) + ".json"));
    fs::remove(root / "PuzzleLevels" / "Garbage.json");
    EXPECT_EQ(RunTool(root.string(), {"check"}).status, 0);
    fs::remove_all(root);
}

TEST(LevelToolTest, ExportsMeshesAndPreviewsAndRefusesBadArguments)
{
    const fs::path out = fs::temp_directory_path() / ("jw_levels_export_test_" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string obj = (out / "piece.obj").string(), png = (out / "piece.png").string();
    ASSERT_EQ(RunTool(ShippedAssets(), {"mesh", "House", "--piece", "1", "--out", obj}).status, 0);
    std::ifstream f(obj);
    std::stringstream text;
    text << f.rdbuf();
    const std::string s = text.str();
    Assets::SetRoot(ShippedAssets());
    std::string error;
    auto house = PuzzleLevelIO::LoadFile(ShippedAssets() + "/PuzzleLevels/House.json", error);
    ASSERT_TRUE(house);
    // Taken from the record itself, so the expected counts follow the outline if the level is
    // redrawn.
    const size_t n = house->m_PuzzleObject->m_Pieces[1].m_Points.size();
    auto count = [&](const std::string& prefix)
    {
        size_t c = 0;
        // The newline in front ties the match to the start of a line, and the space at the end of
        // "v " keeps "vn " and "vt " lines out. Stepping `at` on by one avoids finding the same
        // match again.
        for (size_t at = 0; (at = s.find("\n" + prefix, at)) != std::string::npos; ++at)
            ++c;
        return c;
    };
    EXPECT_EQ(count("v "), 9 * n);
    EXPECT_EQ(count("vn "), 9 * n);
    EXPECT_EQ(count("vt "), 9 * n);
    // Two triangles per point in each of the eight bands, plus n - 2 for each of the two faces.
    // With 10 points that is 160 + 16 = 176.
    EXPECT_EQ(count("f "), 16 * n + 2 * (n - 2));

    EXPECT_EQ(RunTool(ShippedAssets(), {"mesh", "House", "--piece", "0", "--outline", "--out", obj}).status,
              0);
    EXPECT_EQ(RunTool(ShippedAssets(), {"mesh", "House", "--master", "--out", obj}).status, 0);
    // A record given by its path; a 2-point piece still gives its bands.
    PuzzleLevelData two = Square("TwoPoints");
    // The check would reject this record, but the exporter must still accept it.
    two.m_PuzzleObject->m_Pieces[0].m_Points.resize(2);
    ASSERT_TRUE(PuzzleLevelIO::WriteFile(out.string(), two, error));
    EXPECT_EQ(
        RunTool(ShippedAssets(), {"mesh", (out / "TwoPoints.json").string(), "--piece", "0", "--out", obj})
            .status,
        0);
    ASSERT_EQ(RunTool(ShippedAssets(), {"preview", "House", "--piece", "2", "--out", png}).status, 0);
    // Reading the file back shows that it is a real image, not just that the command returned 0.
    auto tex = Texture2D::Load(png);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 256);

    // Wrong usage gives status 2: missing or unknown commands and options, a piece that is no
    // number or out of range, contradictory choices, an extension that does not fit the output,
    // and an option or empty text in place of the file name.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"check", "--extra"},
        {"mesh", "House", "--out", obj},
        {"mesh", "House", "--piece", "x", "--out", obj},
        {"mesh", "House", "--piece", "99", "--out", obj},
        {"mesh", "House", "--piece", "0"},
        {"mesh", "House", "--master", "--piece", "0", "--out", obj},
        {"preview", "House", "--master", "--out", png},
        {"preview", "--piece", "0", "--out", png},
        {"preview", "House", "--piece", "0", "--out",
         (out / "p.jpg").string()}, // PNG bytes under a JPEG name
        {"mesh", "House", "--piece", "0", "--out", png},
        {"mesh", "House", "--piece", "0", "--out", "--master"},
        {"preview", "House", "--piece", "0", "--out", ""},
    };
    for (const auto& args : bad)
        EXPECT_EQ(RunTool(ShippedAssets(), args).status, 2) << (args.empty() ? "" : args[0]);
    // The arguments are well formed here and only the level does not exist, so the status is 1 and
    // not 2.
    EXPECT_EQ(RunTool(ShippedAssets(), {"mesh", "NoSuchLevel", "--piece", "0", "--out", obj}).status, 1);
    fs::remove_all(out);
}
