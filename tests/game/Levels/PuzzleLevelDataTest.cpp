// Level records: the model's defaults, the stored form and what the reader refuses.
#include "game/Levels/PuzzleLevelData.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "game/Levels/PolygonCut.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
// Built from JW_TEST_DIR and not from Assets::Root(), so a test that moves the asset root still
// finds its fixtures.
std::string Fixture(const std::string& name)
{
    return std::string(JW_TEST_DIR) + "/Levels/fixtures/" + name;
}
} // namespace

TEST(PuzzleLevelDataTest, ModelDefaultsAndCopiedPoints)
{
    std::vector<Vec2> source = {{0, 0}, {1, 0}, {0, 1}};
    PuzzleEditor::VectorObject object(source);
    // Emptying the source shows that the object holds its own points; had it kept a reference, its
    // size would now be 0.
    source.clear();
    EXPECT_EQ(object.m_Points.size(), 3u);
    EXPECT_EQ(object.m_Offset, Vec2(0, 0));
    EXPECT_TRUE(object.m_ScrewPositions.empty());
    PuzzleEditor::PuzzleObject puzzle;
    EXPECT_EQ(puzzle.m_Scale, 1.0f);
    EXPECT_TRUE(puzzle.m_Pieces.empty());
    EXPECT_TRUE(puzzle.m_MasterObject.m_Points.empty());
    // A fresh record has no puzzle at all, so code that fills one in has to create the object
    // first, as the next test does.
    EXPECT_EQ(PuzzleLevelData().m_PuzzleObject, nullptr);
}

TEST(PuzzleLevelDataTest, WritesAndReadsBackTheSameRecord)
{
    PuzzleLevelData record;
    record.name = "Kite";
    record.m_PuzzleObject = std::make_shared<PuzzleEditor::PuzzleObject>();
    auto& p = *record.m_PuzzleObject;
    // Values such as 1.1f, -0.3333333f and -1e-7f are awkward to write as decimal text, so they
    // show whether the stored form keeps enough digits to compare equal after reading.
    p.m_MasterObject.m_Points = {{0, -2}, {1.1f, 0}, {0, 3}, {-1.1f, 0}, {0.1f, -0.3333333f}};
    p.m_Pieces.push_back(PuzzleEditor::VectorObject({{0, -2}, {1.1f, 0}, {0, 3}}));
    p.m_Pieces[0].m_Offset = {0.25f, -1e-7f};
    p.m_Pieces[0].m_ScrewPositions = {{0.3f, 0.1f}};
    // The second piece keeps its default offset and has no screws, so an empty screw list makes
    // the round trip too.
    p.m_Pieces.push_back(PuzzleEditor::VectorObject({{0, 3}, {-1.1f, 0}, {0, -2}}));
    p.m_Scale = 0.0123f;

    std::string error;
    auto again = PuzzleLevelIO::Parse(PuzzleLevelIO::Serialize(record), "Kite", error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->name, "Kite");
    EXPECT_EQ(*again->m_PuzzleObject, p);

    // The process id keeps test runs going on at the same time out of each other's folder, and
    // removing the folder first clears leftovers that would upset the file count below.
    const fs::path dir = fs::temp_directory_path() / ("jw_levels_write_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(PuzzleLevelIO::WriteFile(dir.string(), record, error)) << error;
    auto loaded = PuzzleLevelIO::LoadFile((dir / "Kite.json").string(), error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(*loaded->m_PuzzleObject, p);
    // The record name becomes the file name, so an empty name, a parent folder, a separator or a
    // leading dot has to be refused.
    for (const char* bad : {"", "..", "../Kite", "a/b", ".hidden"})
    {
        record.name = bad;
        EXPECT_FALSE(PuzzleLevelIO::WriteFile(dir.string(), record, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // Kite.json is the one entry left: the refused names added nothing to this folder, and the
    // good write left no second file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(PuzzleLevelDataTest, RefusesBrokenRecordsSayingWhatIsWrong)
{
    struct Case
    {
        const char* file;
        // Part of the expected error text, searched for anywhere in it, so the reader may add
        // words around it.
        const char* message;
    };
    // The cases go from broken syntax through wrong types and missing fields to values out of
    // range. Expected texts spell out the path to the bad value with indexes from 0, so
    // m_Points[2] is the third point.
    const Case cases[] = {
        {"bad_truncated.json", "not valid JSON"},
        {"bad_not_an_object.json", "not a record object"},
        {"bad_scale_is_string.json", "m_PuzzleObject.m_Scale is a string, not a number"},
        {"bad_point_is_object.json", "m_PuzzleObject.m_Pieces[0].m_Points[2] is an object, not a pair"},
        {"bad_missing_offset.json", "m_PuzzleObject.m_Pieces[0] has no field \"m_Offset\""},
        {"bad_missing_pieces.json", "has no field \"m_Pieces\""},
        {"bad_coordinate_1e30.json", "m_Pieces[0].m_Points[1][0] is 1e+30, beyond the limit"},
        {"bad_empty_pieces.json", "m_Pieces is empty"},
        {"bad_empty_points.json", "m_Pieces[0].m_Points is empty"},
        {"bad_zero_scale.json", "m_Scale is 0; it must be at least"},
        {"bad_three_numbers.json", "m_ScrewPositions[0] has 3 numbers"},
        {"bad_nan.json", "not valid JSON"},
        {"bad_infinity.json", "not valid JSON"},
        {"bad_overflow_1e400.json", "number overflow"},
        {"bad_100000_points.json", "has 100000 entries (at most 20000)"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(PuzzleLevelIO::LoadFile(Fixture(c.file), error), nullptr) << c.file;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.file << ": " << error;
    }
    // A good record has to pass as well, or a reader that refused everything would satisfy the
    // loop above. Its name is the file name without the extension.
    std::string error;
    auto good = PuzzleLevelIO::LoadFile(Fixture("good_square.json"), error);
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(good->name, "good_square");
    EXPECT_EQ(good->m_PuzzleObject->m_Pieces[0].m_Offset, Vec2(0.5f, 0));
}

TEST(PuzzleLevelDataTest, LoadAllSkipsBadRecordsNamingTheirFiles)
{
    const fs::path root =
        fs::temp_directory_path() / ("jw_levels_loadall_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "PuzzleLevels");
    // B is copied before A, yet A is expected first, so the result is ordered by name and not by
    // creation. Both copies have the same content, which shows that the record name comes from the
    // file.
    fs::copy_file(Fixture("good_square.json"), root / "PuzzleLevels" / "B.json");
    fs::copy_file(Fixture("good_square.json"), root / "PuzzleLevels" / "A.json");
    fs::copy_file(Fixture("bad_truncated.json"), root / "PuzzleLevels" / "Broken.json");
    std::ofstream(root / "PuzzleLevels" / "notes.txt") << "not a record";
    const std::string previous = Assets::Root();
    Assets::SetRoot(root.string());
    Log::Capture capture;
    auto records = PuzzleLevelIO::LoadAll();
    // The root is shared by the whole process. It is put back before the first ASSERT, because a
    // failing ASSERT leaves the test at once and later tests would then read from the temporary
    // folder.
    Assets::SetRoot(previous);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->name, "A");
    EXPECT_EQ(records[1]->name, "B");
    EXPECT_EQ(capture.Count(LogLevel::Error, "[Levels] Broken.json: not valid JSON"), 1);
    fs::remove_all(root);
}

TEST(PolygonCutTest, SquareCutFromLastToSecondPoint)
{
    const std::vector<Vec2> P = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const Vec2 M{1, 1};
    // Drawn from P3 to P1: swapped to run from P1 to P3.
    auto pieces = PolygonCut::Cut(P, 3, 1, {M});
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->piece1, (std::vector<Vec2>{P[0], P[1], M, P[3]}));
    EXPECT_EQ(pieces->piece2, (std::vector<Vec2>{M, P[1], P[2], P[3]}));

    // Several inner points: piece 2 takes them reversed; sizes S+1+k+n-E and k+E-S+1.
    const std::vector<Vec2> inner = {{0.5f, 1}, {1, 1.2f}, {1.5f, 1}};
    // Here S = 0, E = 2, k = 3 and n = 4, so both pieces get 6 points: 0 + 1 + 3 + 4 − 2 and 3 + 2
    // − 0 + 1. Reversing the inner points for piece 2 keeps both pieces running in the direction
    // of the source outline.
    auto cut = PolygonCut::CutVectorObject(PuzzleEditor::VectorObject(P), 0, 2, inner);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->first.m_Points, (std::vector<Vec2>{P[0], inner[0], inner[1], inner[2], P[2], P[3]}));
    EXPECT_EQ(cut->second.m_Points, (std::vector<Vec2>{inner[2], inner[1], inner[0], P[0], P[1], P[2]}));
    EXPECT_TRUE(cut->first.m_ScrewPositions.empty());

    // Refused are equal ends, an index outside 0 to 3 on either side, and a cut without inner
    // points. The error pointer is optional, as the first call above leaves it out.
    std::string error;
    EXPECT_FALSE(PolygonCut::Cut(P, 1, 1, {M}, &error));
    EXPECT_NE(error.find("same point"), std::string::npos);
    EXPECT_FALSE(PolygonCut::Cut(P, 0, 4, {M}, &error));
    EXPECT_FALSE(PolygonCut::Cut(P, -1, 2, {M}, &error));
    EXPECT_FALSE(PolygonCut::Cut(P, 0, 2, {}, &error));
    EXPECT_NE(error.find("no point inside"), std::string::npos);
}
