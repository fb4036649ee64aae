// The level end and the save game: a full circle's reward and the finished level are written in one
// go, a player who closes the game at any frame of a level end loses nothing and counts nothing
// twice, and the next-level button shows once and never during a level.
#include "UiStage.h"

#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"

#include <set>
#include <tuple>

using namespace UiTesting;

namespace
{
/// What the preference store holds of the progress: what a game killed at this moment leaves.
struct Saved
{
    int level, stars, coins, pending;
    auto operator<=>(const Saved&) const = default;
};

class LevelEndSaveTest : public UiStage
{
protected:
    Saved Stored()
    {
        const IPreferences& p = engine.Preferences();
        return {p.GetInt("CurrentLevel", 1), p.GetInt("CurrentStars", 0), p.GetInt("Coins", 0),
                p.GetInt("PendingCircleRewards", 0)};
    }
    /// 7 stars in the circle of 10 and a level of 5 pieces: the third star fills the circle while
    /// two more are still to fly.
    void BootWithSevenStars()
    {
        records = {{"Five", 5, 1}, {"Other", 5, 1}};
        engine.Preferences().SetInt("CurrentStars", 7);
        Boot();
    }
};
} // namespace

TEST_F(LevelEndSaveTest, ARewardCollectedWhileStarsStillFlyShowsNextOnceAndNeverDuringALevel)
{
    BootWithSevenStars();
    Screen_Main* main = Main();
    engine.Input().TapKey(Key::F3);
    ASSERT_TRUE(StepUntil([&] { return main->IsCollectRewardAllowed(); }, 60 * 15));
    ASSERT_TRUE(main->IsLevelEndRunning()) << "two stars are still on their way";
    Click(main->m_GalleryProgressBar->Object()); // the player collects at once

    ASSERT_TRUE(StepUntil([&] { return main->m_NextLevelButtonSingle->ActiveInHierarchy(); }, 60 * 5));
    Click(*main->m_NextLevelButtonSingle);
    Click(*main->m_NextLevelButtonSingle); // a second tap on the same spot does nothing more
    ASSERT_TRUE(StepUntil([&] { return main->m_LabelCurrentLevel->Text() == "Level 2"; }, 60 * 3));
    for (int i = 0; i < 60 * 4; ++i)
    {
        Frames(1);
        ASSERT_FALSE(main->m_NextLevelButtonSingle->ActiveInHierarchy()) << "frame " << i << " of level 2";
    }
    EXPECT_EQ(SaveGame::GetCurrentLevel(), 2);
    EXPECT_EQ(SaveGame::GetCurrentCoins(), 25);
    EXPECT_EQ(Stored().pending, 0);
}

TEST_F(LevelEndSaveTest, AGameClosedAtAnyFrameOfALevelEndKeepsEveryStarAndCoinOnce)
{
    BootWithSevenStars();
    Screen_Main* main = Main();
    const Saved before = Stored();
    ASSERT_EQ(before, (Saved{1, 7, 0, 0}));
    std::set<Saved> seen{before};
    auto watch = [&]
    {
        const Saved s = Stored();
        seen.insert(s);
        // Either nothing of this level is saved (it is played again and earns its stars once), or all
        // of it is: its 5 stars (7 + 5 = one circle and 2) and the circle's 25 coins, paid or waiting.
        if (s.level == 1)
            EXPECT_EQ(s, before);
        else
        {
            EXPECT_EQ(s.level, 2);
            EXPECT_EQ(s.stars, 2);
            EXPECT_EQ(s.coins + 25 * s.pending, 25) << "coins " << s.coins << ", waiting " << s.pending;
        }
    };
    engine.Input().TapKey(Key::F3);
    ASSERT_TRUE(StepUntil([&] { return watch(), main->IsLevelEndRunning(); }, 60 * 10));
    ASSERT_TRUE(StepUntil([&] { return watch(), !main->IsLevelEndRunning(); }, 60 * 15));
    // The player looks at the waiting reward and closes the game here: the next start pays it.
    EXPECT_EQ(Stored(), (Saved{2, 2, 0, 1}));
    Click(main->m_GalleryProgressBar->Object());
    ASSERT_TRUE(StepUntil([&] { return watch(), SaveGame::GetCurrentCoins() == 25; }, 60 * 5));
    Click(*main->m_NextLevelButtonSingle);
    ASSERT_TRUE(StepUntil([&] { return watch(), main->m_LabelCurrentLevel->Text() == "Level 2"; }, 60 * 3));
    EXPECT_EQ(Stored(), (Saved{2, 2, 25, 0}));
    EXPECT_GE(seen.size(), 3u) << "before, the level end's save and the paid reward";
}

TEST_F(LevelEndSaveTest, AStartAfterAClosedLevelEndPaysTheWaitingRewardAndOpensTheNextLevel)
{
    // What a game closed between the level end's save and the tap on the reward left behind.
    records = {{"Five", 5, 1}, {"Other", 5, 1}};
    IPreferences& p = engine.Preferences();
    p.SetInt("CurrentLevel", 2);
    p.SetInt("CurrentStars", 2);
    p.SetInt("PendingCircleRewards", 1);
    Boot();
    EXPECT_EQ(SaveGame::GetCurrentCoins(), 25);
    EXPECT_EQ(Stored().pending, 0);
    EXPECT_EQ(Stored(), (Saved{2, 2, 25, 0})) << "paid and saved in one write";
    EXPECT_EQ(Main()->m_LabelCurrentLevel->Text(), "Level 2") << "the finished level is not played again";
    EXPECT_FALSE(Main()->m_NextLevelButtonSingle->ActiveInHierarchy());
}
