// The user's level folder beside the shipped records: a saved record of a new name is added, one of
// a shipped name replaces it, unreadable files are skipped, and a requested level is played once.
#include "game/Levels/UserLevels.h"

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(UserLevelsTest, SavedRecordsJoinTheShippedOnesAndReplaceTheirNamesakes)
{
    Engine engine;
    Assets::SetRoot(JW_SOURCE_DIR "/assets");
    const fs::path data = fs::temp_directory_path() / ("jw-user-levels-" + std::to_string(::getpid()));
    fs::remove_all(data);
    UserLevels::SetDataDir(data.string());
    const size_t shipped = PuzzleLevelIO::LoadAll().size();
    EXPECT_EQ(UserLevels::LoadShippedAndUser().size(), shipped); // no folder yet: nothing added

    fs::create_directories(data / "PuzzleLevels");
    std::string error;
    auto heart = UserLevels::Find("Heart");
    ASSERT_TRUE(heart);
    PuzzleLevelData mine = *heart;
    mine.m_PuzzleObject = std::make_shared<PuzzleEditor::PuzzleObject>(*heart->m_PuzzleObject);
    mine.m_PuzzleObject->m_Scale *= 1.5f;
    ASSERT_TRUE(PuzzleLevelIO::WriteFile((data / "PuzzleLevels").string(), mine, error)) << error;
    mine.name = "My Heart";
    ASSERT_TRUE(PuzzleLevelIO::WriteFile((data / "PuzzleLevels").string(), mine, error)) << error;
    std::ofstream(data / "PuzzleLevels" / "Broken.json") << "{";
    EXPECT_FALSE(fs::exists(data / "PuzzleLevels" / ".Heart.json.tmp")); // no temporary file left

    const auto all = UserLevels::LoadShippedAndUser();
    EXPECT_EQ(all.size(), shipped + 1);
    auto named = [&](const std::string& n)
    { return *std::find_if(all.begin(), all.end(), [&](const auto& r) { return r->name == n; }); };
    EXPECT_FLOAT_EQ(named("Heart")->m_PuzzleObject->m_Scale, mine.m_PuzzleObject->m_Scale);
    EXPECT_TRUE(named("My Heart"));
    EXPECT_TRUE(UserLevels::Exists("My Heart"));
    EXPECT_FALSE(UserLevels::Exists("Nobody"));

    UserLevels::SetPlayFirst("My Heart");
    EXPECT_EQ(UserLevels::TakePlayFirst(), "My Heart");
    EXPECT_EQ(UserLevels::TakePlayFirst(), ""); // once
    UserLevels::ResetStatics();
    EXPECT_EQ(UserLevels::LevelFolder(), "");
    fs::remove_all(data);
}

TEST(UserLevelsTest, RecordsReadAheadServeOneLoadAndTheNextReadsAgain)
{
    Engine engine;
    Assets::SetRoot(JW_SOURCE_DIR "/assets");
    const fs::path data = fs::temp_directory_path() / ("jw-read-ahead-levels-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data / "PuzzleLevels");
    UserLevels::SetDataDir(data.string());
    const size_t shipped = UserLevels::LoadShippedAndUser().size();
    ASSERT_GT(shipped, 0u);

    UserLevels::ReadAheadShippedAndUser();
    const auto ahead = UserLevels::LoadShippedAndUser(); // waits for the worker
    PuzzleLevelData mine = *UserLevels::Find("Heart");
    mine.name = "Saved Meanwhile";
    std::string error;
    ASSERT_TRUE(PuzzleLevelIO::WriteFile((data / "PuzzleLevels").string(), mine, error)) << error;
    EXPECT_EQ(ahead.size(), shipped);
    EXPECT_EQ(UserLevels::LoadShippedAndUser().size(), shipped + 1); // read afresh

    UserLevels::ReadAheadShippedAndUser(); // never taken: the reset waits for it and forgets it
    UserLevels::ResetStatics();
    EXPECT_EQ(UserLevels::LoadShippedAndUser().size(), shipped); // no data folder any more
    fs::remove_all(data);
}
