// Saved counts at the edge of the int range: clamped on load, saturated through a level end.
#include "engine/EngineTestSupport.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "game/UI/UiStage.h"

#include <gtest/gtest.h>

#include <climits>

using EngineTesting::EngineTest;
using namespace UiTesting;

class SaveGameRangeTest : public EngineTest
{
};

TEST_F(SaveGameRangeTest, ValuesOutOfRangeAreClampedOnLoadAndSaid)
{
    // One stored value and what the matching static getter must return after the load. The getter
    // is a plain function pointer, so one loop serves all the keys.
    struct Case
    {
        const char* key;
        int stored, loaded;
        int (*get)();
    };
    // The lower bound differs by key: 1 for the level, 0 for stars, coins, wood and screw, and -1
    // for the gallery index, where -7 becomes -1. Wood also has an upper bound of 5, while level
    // and coins may reach INT_MAX.
    const Case cases[] = {
        {"CurrentLevel", 0, 1, SaveGame::GetCurrentLevel},
        {"CurrentLevel", INT_MIN, 1, SaveGame::GetCurrentLevel},
        {"CurrentLevel", INT_MAX, INT_MAX, SaveGame::GetCurrentLevel},
        {"CurrentStars", -3, 0, SaveGame::GetCurrentStars},
        {"Coins", -100, 0, SaveGame::GetCurrentCoins},
        {"Coins", INT_MAX, INT_MAX, SaveGame::GetCurrentCoins},
        {"CurrentWood", 6, 5, SaveGame::GetCurrentWood},
        {"CurrentScrew", -1, 0, SaveGame::GetCurrentScrew},
        {"GalleryNextUnlockIndex", -7, -1, SaveGame::GetGalleryNextUnlockIndex},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Cat(c.key, " = ", c.stored));
        // A new store for each case keeps a value written by an earlier one from being loaded
        // here.
        engine.SetPreferences(std::make_unique<MemoryPreferences>());
        // Must come before the component is added, since adding it is what loads the values.
        engine.Preferences().SetInt(c.key, c.stored);
        Log::Capture log;
        SceneObject* o = SceneObject::Create("Systems");
        o->AddComponent<SaveGame>();
        EXPECT_EQ(c.get(), c.loaded);
        // A clamped value is reported once under its key. One within range, such as INT_MAX coins,
        // is loaded without a warning.
        EXPECT_EQ(log.Count(LogLevel::Warning, c.key), c.stored == c.loaded ? 0 : 1);
        // Removed at once, so that the next case starts a new instance, which loads again.
        SceneObject::DestroyImmediate(o);
    }
}

struct EdgeCase
{
    int stars; ///< stored stars before the level
    bool collect;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter when a
// case fails.
void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.stars << " stars" << (c.collect ? ", reward collected" : "");
}

class SaveGameEdgeLevelEnd : public UiStage, public ::testing::WithParamInterface<EdgeCase>
{
};

TEST_P(SaveGameEdgeLevelEnd, CoinsLevelAndStarsNearIntMaxSaturate)
{
    // Under the undefined-behaviour checks any wrap aborts the test.
    const EdgeCase c = GetParam();
    records = {{"Level", 3, 1}, {"Next", 3, 1}};
    // Room for 10 more coins, so the reward of 25 would pass the limit by 15.
    engine.Preferences().SetInt("Coins", INT_MAX - 10);
    engine.Preferences().SetInt("CurrentLevel", INT_MAX);
    engine.Preferences().SetInt("CurrentStars", c.stars);
    Boot();
    Screen_Main* main = Main();
    ASSERT_TRUE(main);
    EXPECT_EQ(SaveGame::GetCurrentCoins(), INT_MAX - 10);
    engine.Input().TapKey(Key::F3);
    // Two waits are needed: before the level end has started, the second condition already holds
    // and would let the test run on too early.
    ASSERT_TRUE(StepUntil([&] { return main->IsLevelEndRunning(); }, 60 * 10));
    ASSERT_TRUE(StepUntil([&] { return !main->IsLevelEndRunning(); }, 60 * 15));
    Seconds(0.2f);
    // A star count that wrapped past INT_MAX would be negative.
    EXPECT_GE(SaveGame::GetCurrentStars(), 0);
    if (c.collect)
    {
        ASSERT_TRUE(main->IsCollectRewardAllowed());
        Click(main->m_GalleryProgressBar->Object());
        // The payout does not come with the click, so the test steps on until the count moves.
        ASSERT_TRUE(StepUntil([&] { return SaveGame::GetCurrentCoins() != INT_MAX - 10; }, 60 * 5));
        EXPECT_EQ(SaveGame::GetCurrentCoins(), INT_MAX) << "25 coins more saturate";
        EXPECT_EQ(engine.Preferences().GetInt("Coins"), INT_MAX);
    }
    ASSERT_TRUE(StepUntil([&] { return main->m_NextLevelButtonSingle->ActiveInHierarchy(); }, 60 * 5));
    // Going on to the next level would add 1 to INT_MAX; both the running value and the stored one
    // must stay there.
    Click(*main->m_NextLevelButtonSingle);
    EXPECT_EQ(SaveGame::GetCurrentLevel(), INT_MAX);
    EXPECT_EQ(engine.Preferences().GetInt("CurrentLevel"), INT_MAX);
    Seconds(2.0f);
    EXPECT_EQ(main->m_LabelCurrentLevel->Text(), Cat("Level ", INT_MAX));
}

INSTANTIATE_TEST_SUITE_P(Edge, SaveGameEdgeLevelEnd,
                         ::testing::Values(EdgeCase{9, true},        // a full circle pays 25 coins
                                           EdgeCase{INT_MAX, false}, // the star count itself at the edge
                                           EdgeCase{INT_MAX - 1, false}));
