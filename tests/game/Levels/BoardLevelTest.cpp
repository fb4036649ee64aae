// Saved boards of the board level editor: the name rules, the stored form, the board folder, the
// wood-piece shapes, and the level record the game plays for a board.
#include "game/Levels/BoardLevel.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "game/Levels/LevelCheck.h"
#include "game/Levels/WoodPieces.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
// Gives each test its own data folder and resets the shared wood-piece state before and after it,
// so no board or mesh carries over from one test to the next.
class BoardLevelTest : public ::testing::Test
{
protected:
    fs::path dir;
    void SetUp() override
    {
        Assets::SetRoot(JW_SOURCE_DIR "/assets");
        WoodPieces::Reset();
        // Process id plus test name keeps test processes running at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("jw_boards_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can be reused, so leftovers from an earlier run are removed before the
        // folder is created.
        fs::remove_all(dir);
        fs::create_directories(dir);
        BoardLevelIO::SetDataFolder(dir.string());
    }
    void TearDown() override
    {
        // The data folder setting is static and outlives the fixture, so it is moved off this
        // directory before the directory is deleted.
        BoardLevelIO::SetDataFolder("");
        WoodPieces::Reset();
        fs::remove_all(dir);
    }
    // The two planks differ in piece, rotation and number of screws, so a field that is lost or
    // swapped between planks shows up in a comparison.
    static BoardLevelSetup Sample(const std::string& name)
    {
        BoardLevelSetup s;
        s.m_Name = name;
        s.m_Planks.push_back({"Plank_Long", {1.5f, -2.0f}, {0, 90, 0}, {{0.5f, 0.25f}, {-1.0f, 0.0f}}});
        s.m_Planks.push_back({"L_Shape", {-1.0f, 3.0f}, {0, 45, 180}, {{0.2f, 0.2f}}});
        return s;
    }
};
} // namespace

TEST_F(BoardLevelTest, NameRulesRefuseWhatCouldLeaveTheFolder)
{
    struct Case
    {
        std::string name;
        bool ok;
    };
    // The limits are tested from both sides: 64 characters pass and 65 do not. Two dots are
    // refused even inside a name, as in "x..y", and so are both kinds of slash, a leading dot, a
    // control character and a colon.
    const Case cases[] = {
        {"Level ABCDEFGHIJ", true},
        {"a", true},
        {std::string(64, 'x'), true},
        {"", false},
        {std::string(65, 'x'), false},
        {"../up", false},
        {"a/b", false},
        {"a\\b", false},
        {"..", false},
        {"x..y", false},
        {".hidden", false},
        {"tab\there", false},
        {"c:", false},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(BoardLevelIO::IsValidBoardName(c.name, error), c.ok) << "'" << c.name << "'";
        // The message must be empty exactly when the name is accepted, so callers can rely on
        // either the result or the text.
        EXPECT_EQ(error.empty(), c.ok) << "'" << c.name << "': " << error;
    }
}

TEST_F(BoardLevelTest, SavedBoardReadsBackAsTheSameSetup)
{
    const BoardLevelSetup s = Sample("Level QWERTYUIOP");
    std::string error;
    ASSERT_TRUE(BoardLevelIO::Save(s, error)) << error;
    EXPECT_TRUE(BoardLevelIO::Exists("Level QWERTYUIOP"));
    EXPECT_FALSE(BoardLevelIO::Exists("Level Other"));
    auto back = BoardLevelIO::Load("Level QWERTYUIOP", error);
    ASSERT_TRUE(back) << error;
    // Compares whole setups, so the name, offsets, rotations and screw positions must all survive
    // being written and read.
    EXPECT_EQ(*back, s);
    // No temporary file is left beside it.
    int files = 0;
    // Boards are stored in the BoardLevels folder under the data folder, one file per board.
    for (const auto& e : fs::directory_iterator(dir / "BoardLevels"))
    {
        ++files;
        EXPECT_EQ(e.path().extension(), ".json");
    }
    EXPECT_EQ(files, 1);
}

TEST_F(BoardLevelTest, RefusedNameWritesNothing)
{
    BoardLevelSetup s = Sample("../escape");
    std::string error;
    EXPECT_FALSE(BoardLevelIO::Save(s, error));
    EXPECT_NE(error.find(".."), std::string::npos) << error;
    // Joining "../escape" to the BoardLevels folder would lead one level up, into dir, so that is
    // where a stray file would turn up.
    EXPECT_FALSE(fs::exists(dir / "escape.json"));
    EXPECT_FALSE(fs::exists(dir / "BoardLevels" / "../escape.json"));
}

TEST_F(BoardLevelTest, UnreadableBoardsAreReportedByFileNameAndSkipped)
{
    std::string error;
    // This save must come before the bad files are written: an ofstream creates no directories,
    // and SetUp makes just the parent folder. It also leaves one good board for the list at the
    // end.
    ASSERT_TRUE(BoardLevelIO::Save(Sample("Good"), error));
    struct Bad
    {
        const char* file;
        const char* text;
        const char* expected; // part of the message
    };
    // Each text gets a little further than the one before: bad syntax, then a missing list, then a
    // wrong type deep inside it, then a well-formed piece name that is not allowed. The number
    // error has to give the full path with both indices.
    const Bad bad[] = {
        {"Broken.json", "{ not json", "not valid JSON"},
        {"NoPlanks.json", "{\"m_Name\":\"x\"}", "m_Planks is missing"},
        {"BadNumber.json",
         "{\"m_Planks\":[{\"m_WoodPieceName\":\"Square\",\"m_LocalPositionOffset\":[1,\"a\"],"
         "\"m_LocalRotation\":[0,0,0],\"m_ScrewPositions\":[]}]}",
         "m_Planks[0].m_LocalPositionOffset[1]"},
        {"BadPiece.json",
         "{\"m_Planks\":[{\"m_WoodPieceName\":\"../x\",\"m_LocalPositionOffset\":[1,2],"
         "\"m_LocalRotation\":[0,0,0],\"m_ScrewPositions\":[]}]}",
         "m_WoodPieceName"},
    };
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // opens the file.
    for (const Bad& b : bad)
        std::ofstream(dir / "BoardLevels" / b.file) << b.text;
    for (const Bad& b : bad)
    {
        const std::string name = fs::path(b.file).stem().string();
        EXPECT_FALSE(BoardLevelIO::Load(name, error)) << name;
        EXPECT_NE(error.find(std::string("BoardLevels/") + b.file), std::string::npos) << error;
        EXPECT_NE(error.find(b.expected), std::string::npos) << error;
    }
    // The list holds board names without the extension, and four unreadable neighbours must not
    // keep the good one out.
    EXPECT_EQ(BoardLevelIO::ListReadable(), std::vector<std::string>{"Good"});
}

TEST_F(BoardLevelTest, RotationsAreStoredWithinZeroTo360)
{
    std::string error;
    auto s =
        BoardLevelIO::Parse("{\"m_Planks\":[{\"m_WoodPieceName\":\"Square\",\"m_LocalPositionOffset\":[0,0],"
                            "\"m_LocalRotation\":[-90,720,365],\"m_ScrewPositions\":[[0,0]]}]}",
                            error);
    ASSERT_TRUE(s) << error;
    // Whole turns are added or taken away: -90 + 360 = 270, 720 - 2 * 360 = 0 and 365 - 360 = 5.
    EXPECT_EQ(s->m_Planks[0].m_LocalRotation, Vec3(270, 0, 5));
}

TEST_F(BoardLevelTest, WoodPiecesAreMeshedUnderTheirOwnNames)
{
    const auto& names = WoodPieces::Names();
    EXPECT_GE(names.size(), 10u);
    for (const std::string& name : names)
    {
        auto mesh = WoodPieces::PieceMesh(name);
        ASSERT_TRUE(mesh) << name;
        EXPECT_EQ(mesh->name, name);
        EXPECT_GT(mesh->Triangles().size(), 0u) << name;
        // Asking twice must give the same mesh, so planks of one kind share it; a caller that
        // changed it would change it for all of them.
        EXPECT_EQ(WoodPieces::PieceMesh(name), mesh) << "built once and shared";
        EXPECT_EQ(WoodPieces::TemplatePath(name), "WoodPieces/" + name);
    }
    // An unknown name gives an empty result, which callers have to test before using it.
    EXPECT_FALSE(WoodPieces::Polygon("NoSuchPiece"));
}

TEST_F(BoardLevelTest, PlayedBoardHasEveryPieceWhereItLay)
{
    BoardLevelSetup s;
    s.m_Name = "Turned";
    // A square turned 90 degrees about the board's up axis, its screw 0.5 to its right.
    s.m_Planks.push_back({"Square", {1.5f, -2.0f}, {0, 90, 0}, {{0.5f, 0.0f}}});
    std::string error;
    auto record = BoardLevelPlay::ToPuzzleLevel(s, error);
    ASSERT_TRUE(record) << error;
    const auto& piece = record->m_PuzzleObject->m_Pieces.at(0);
    EXPECT_EQ(record->name, "Turned");
    // The offset stays zero because the placement is already worked into the points and screw
    // positions; adding it again would move the piece twice.
    EXPECT_EQ(piece.m_Offset, Vec2(0, 0));
    // The quarter turn carries the screw's 0.5 from the x axis onto z. The record is flat, so
    // board z is stored as its y, and the plank's own position is added to both.
    const Vec3 turned = Math::Euler(0, 90, 0) * Vec3(0.5f, 0, 0);
    ASSERT_EQ(piece.m_ScrewPositions.size(), 1u);
    EXPECT_NEAR(piece.m_ScrewPositions[0].x, 1.5f + turned.x, 1e-4);
    EXPECT_NEAR(piece.m_ScrewPositions[0].y, -2.0f + turned.z, 1e-4);
    // The polygon keeps its size, is counter-clockwise, and the hull holds it.
    float area = 0;
    // The shoelace sum is positive only for counter-clockwise points, so one check covers both
    // size and winding: a 2 by 2 square gives 4, and the same square clockwise would give -4. The
    // modulo closes the ring from the last point to the first.
    for (size_t i = 0; i < piece.m_Points.size(); ++i)
    {
        const Vec2 a = piece.m_Points[i], b = piece.m_Points[(i + 1) % piece.m_Points.size()];
        area += 0.5f * (a.x * b.y - b.x * a.y);
    }
    EXPECT_NEAR(area, 4.0f, 1e-3);
    EXPECT_EQ(record->m_PuzzleObject->m_MasterObject.m_Points.size(), 4u);
}

TEST_F(BoardLevelTest, FlippedPieceKeepsItsScrewsOnTheBoard)
{
    BoardLevelSetup s;
    s.m_Name = "Flipped";
    s.m_Planks.push_back({"L_Shape", {0.0f, 0.0f}, {0, 0, 180}, {{0.5f, -0.9f}}});
    std::string error;
    auto record = BoardLevelPlay::ToPuzzleLevel(s, error);
    ASSERT_TRUE(record) << error;
    // Upside down about Z the piece's X runs the other way: its screw lies at board x -0.5.
    EXPECT_NEAR(record->m_PuzzleObject->m_Pieces[0].m_ScrewPositions[0].x, -0.5f, 1e-4);
    // The turn about Z leaves the z coordinate alone, so the record's y stays -0.9 while x changes
    // sign.
    EXPECT_NEAR(record->m_PuzzleObject->m_Pieces[0].m_ScrewPositions[0].y, -0.9f, 1e-4);
}

TEST_F(BoardLevelTest, BoardNamingAMissingPieceIsNotPlayed)
{
    BoardLevelSetup s = Sample("Gone");
    // The first plank stays valid: one missing piece is enough to refuse the whole board. The
    // message counts from 1, so index 1 is reported as "piece 2".
    s.m_Planks[1].m_WoodPieceName = "Retired_Piece";
    std::string error;
    EXPECT_FALSE(BoardLevelPlay::ToPuzzleLevel(s, error));
    EXPECT_NE(error.find("piece 2"), std::string::npos) << error;
    EXPECT_NE(error.find("Retired_Piece"), std::string::npos) << error;
}

TEST_F(BoardLevelTest, FinishedObjectIsTheOutlineOfThePiecesAsTheyLie)
{
    // Signed area of a closed outline, so an outline running clockwise would come out negative and
    // fail the checks below.
    auto masterArea = [](const std::vector<Vec2>& m)
    {
        float area = 0;
        for (size_t i = 0; i < m.size(); ++i)
            area += 0.5f * (m[i].x * m[(i + 1) % m.size()].y - m[(i + 1) % m.size()].x * m[i].y);
        return area;
    };
    // Three squares in an L, one of them turned a quarter: their hull would add the corner between
    // the arms (area 14); the outline is the L itself (area 12, six corners).
    BoardLevelSetup l;
    l.m_Name = "L";
    // The squares are 2 by 2, so centres 2 apart share a full edge and nothing overlaps: 3 * 4 =
    // 12. The turned square covers the same ground, but its corners come out of a rotation and may
    // be off by rounding, and the edges must still join.
    l.m_Planks.push_back({"Square", {0, 0}, {0, 0, 0}, {{0, 0}}});
    l.m_Planks.push_back({"Square", {2, 0}, {0, 90, 0}, {{2, 0}}});
    l.m_Planks.push_back({"Square", {0, 2}, {0, 0, 0}, {{0, 2}}});
    std::string error;
    auto record = BoardLevelPlay::ToPuzzleLevel(l, error);
    ASSERT_TRUE(record) << error;
    const auto& master = record->m_PuzzleObject->m_MasterObject.m_Points;
    // Where two squares meet along a straight side, such as at (1, -1), no corner may remain;
    // otherwise the count would be above six.
    EXPECT_EQ(master.size(), 6u);
    EXPECT_NEAR(masterArea(master), 12.0f, 1e-3);
    EXPECT_TRUE(LevelCheck::CheckOutlineShape(master, 1.0f, "the L").empty());

    // Overlapping planks: the outline of what they cover together.
    BoardLevelSetup cross;
    cross.m_Name = "Crossed";
    cross.m_Planks.push_back({"Square", {0, 0}, {0, 0, 0}, {{0, 0}}});
    // The squares share a 1 by 1 patch that counts once: 4 + 4 - 1 = 7. Each square keeps three of
    // its corners, and the two crossings of their edges make eight.
    cross.m_Planks.push_back({"Square", {1, 1}, {0, 0, 0}, {{1, 1}}});
    record = BoardLevelPlay::ToPuzzleLevel(cross, error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->m_PuzzleObject->m_MasterObject.m_Points.size(), 8u);
    EXPECT_NEAR(masterArea(record->m_PuzzleObject->m_MasterObject.m_Points), 7.0f, 1e-3);

    // Pieces apart have no one outline: the hull holds them both.
    BoardLevelSetup apart;
    apart.m_Name = "Apart";
    // The hull spans x from -4 to 4 and y from -1 to 1, so its area is 8 * 2 = 16, gap included,
    // where the two squares alone cover 8.
    apart.m_Planks.push_back({"Square", {-3, 0}, {0, 0, 0}, {{-3, 0}}});
    apart.m_Planks.push_back({"Square", {3, 0}, {0, 0, 0}, {{3, 0}}});
    record = BoardLevelPlay::ToPuzzleLevel(apart, error);
    ASSERT_TRUE(record) << error;
    EXPECT_NEAR(masterArea(record->m_PuzzleObject->m_MasterObject.m_Points), 16.0f, 1e-3);
}
