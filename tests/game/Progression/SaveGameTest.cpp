/*
 * Checks the saved progress through its static interface, with an in-memory store in place of the
 * disk. Values are loaded from the store when the component is added or enabled again, changed by
 * the setters in memory, and written back as one batch by Save. The fixture therefore installs the
 * store first, and tests that need stored values set them before they call Create. Without an
 * instance the getters return neutral values and nothing reaches the store.
 */
#include "game/Progression/SaveGame.h"
#include "engine/EngineTestSupport.h"
#include "game/GameTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using EngineTesting::EngineTest;
using Wood = SaveGame::EWoodUnlockType;
using ScrewKind = SaveGame::EScrewUnlockType;

class SaveGameTest : public GameTesting::GameEngineTest
{
protected:
    void SetUp() override
    {
        auto p = std::make_unique<MemoryPreferences>();
        // The raw pointer is taken before ownership moves to the engine. It is valid as long as
        // this store stays installed.
        prefs = p.get();
        engine.SetPreferences(std::move(p));
    }
    // Adds the component, which loads at once from whatever the store holds, so preset values have
    // to be written before this call.
    SaveGame* Create()
    {
        object = SceneObject::Create("Systems");
        return object->AddComponent<SaveGame>();
    }
    MemoryPreferences* prefs = nullptr;
    SceneObject* object = nullptr;
};

TEST_F(SaveGameTest, WithoutAnInstanceGettersAreNeutralAndSettersDoNothing)
{
    ASSERT_EQ(SaveGame::Instance(), nullptr);
    // -1 differs from the 1 and 0 of a fresh installation, so a caller can tell that no save is
    // loaded.
    EXPECT_EQ(SaveGame::GetCurrentLevel(), -1);
    EXPECT_EQ(SaveGame::GetCurrentStars(), -1);
    EXPECT_EQ(SaveGame::GetCurrentWood(), -1);
    EXPECT_EQ(SaveGame::GetGalleryNextUnlockIndex(), -1);
    SaveGame::SetCurrentLevel(7);
    SaveGame::Save();
    EXPECT_FALSE(SaveGame::IsWoodUnlocked(Wood::Bamboo));
    EXPECT_FALSE(SaveGame::CanAnythingBeUnlocked());
    // Neither the setter nor Save may leave a key behind when there is no instance.
    EXPECT_TRUE(prefs->Values().empty());
}

TEST_F(SaveGameTest, AnEmptyStoreGivesTheFreshInstallation)
{
    Create();
    EXPECT_EQ(SaveGame::GetCurrentLevel(), 1);
    EXPECT_EQ(SaveGame::GetCurrentStars(), 0);
    EXPECT_EQ(SaveGame::GetCurrentCoins(), 0);
    EXPECT_EQ(SaveGame::GetCurrentWood(), 0);
    EXPECT_EQ(SaveGame::GetCurrentScrew(), 0);
    EXPECT_EQ(SaveGame::GetGalleryNextUnlockIndex(), -1);
    for (int i = 0; i < 6; ++i)
    {
        // The first wood and the first screw head are owned from the start, the other five of each
        // kind are not.
        EXPECT_EQ(SaveGame::IsWoodUnlocked(Wood(i)), i == 0) << "wood " << i;
        EXPECT_EQ(SaveGame::IsScrewUnlocked(ScrewKind(i)), i == 0) << "screw " << i;
    }
}

TEST_F(SaveGameTest, SaveWritesEveryKeyInOrderAndFlushes)
{
    Create();
    SaveGame::SetCurrentLevel(12);
    SaveGame::SetCurrentCoins(340);
    SaveGame::UnlockWood(Wood::Oak);
    std::vector<std::pair<std::string, int>> reported;
    // The listener captures a local by reference, so it has to be removed before the test returns.
    const int listener = SaveGame::s_SavedListeners.Add([&](const std::vector<std::pair<std::string, int>>& v)
                                                        { reported = v; });
    SaveGame::Save();
    SaveGame::s_SavedListeners.Remove(listener);

    const std::vector<std::pair<std::string, int>> expected = {
        {"CurrentLevel", 12},
        {"CurrentStars", 0},
        {"Coins", 340},
        {"CurrentWood", 0},
        {"CurrentScrew", 0},
        {"Wood_Bamboo", 1},
        {"Wood_Distressed", 0},
        {"Wood_Painted", 0},
        {"Wood_Oak", 1},
        {"Wood_Plywood", 0},
        {"Wood_Plastic", 0},
        {"Screw_01", 1},
        {"Screw_02", 0},
        {"Screw_03", 0},
        {"Screw_04", 0},
        {"Screw_05", 0},
        {"Screw_06", 0},
        {"GalleryNextUnlockIndex", -1},
        {"PendingCircleRewards", 0},
    };
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(prefs->flushes, 1);
    // Equal sizes, together with the lookups below, show that no key beyond the expected ones was
    // written.
    ASSERT_EQ(prefs->Values().size(), expected.size());
    for (const auto& [key, value] : expected)
    {
        ASSERT_TRUE(prefs->HasKey(key)) << key;
        const auto& entry = prefs->Values().at(key);
        ASSERT_TRUE(std::holds_alternative<int>(entry)) << key;
        EXPECT_EQ(std::get<int>(entry), value) << key;
    }
}

TEST_F(SaveGameTest, OnlyAFlagOfExactlyOneUnlocksAndOutOfRangeKindsAreIgnored)
{
    // The stored 2 must not count as unlocked, and the stored 0 must override the first screw
    // head's default of being owned.
    prefs->SetInt("Wood_Painted", 2);
    prefs->SetInt("Screw_01", 0);
    Create();
    EXPECT_FALSE(SaveGame::IsWoodUnlocked(Wood::Painted));
    EXPECT_FALSE(SaveGame::IsScrewUnlocked(ScrewKind::Screw_01));
    SaveGame::UnlockWood(Wood::Painted);
    EXPECT_TRUE(SaveGame::IsWoodUnlocked(Wood::Painted));

    EXPECT_FALSE(SaveGame::IsWoodUnlocked(Wood(6)));
    EXPECT_FALSE(SaveGame::IsWoodUnlocked(Wood(-1)));
    // A copy of the whole state, so that a write to any neighbouring entry by an out-of-range kind
    // would show.
    const auto before = SaveGame::Instance()->Values();
    SaveGame::UnlockScrew(ScrewKind(6));
    SaveGame::UnlockWood(Wood(-1));
    EXPECT_EQ(SaveGame::Instance()->Values(), before);
}

TEST_F(SaveGameTest, ReEnablingReloadsAndDropsUnsavedChanges)
{
    prefs->SetInt("Coins", 40);
    SaveGame* save = Create();
    SaveGame::SetCurrentCoins(500);
    // Switching the object off and on loads again: the unsaved 500 gives way to the stored 40,
    // while the instance stays the same.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(save, SaveGame::Instance());
    EXPECT_EQ(SaveGame::GetCurrentCoins(), 40);
}

TEST_F(SaveGameTest, CanAnythingBeUnlockedNeedsMoreCoinsThanTheNextPrice)
{
    Create();
    struct Case
    {
        int coins;
        bool expected;
    };
    // The cheapest item costs 25 and the comparison is strict: exactly 25 coins are not enough, 26
    // are.
    for (const Case c : {Case{0, false}, Case{25, false}, Case{26, true}, Case{1000, true}})
    {
        SaveGame::SetCurrentCoins(c.coins);
        EXPECT_EQ(SaveGame::CanAnythingBeUnlocked(), c.expected) << c.coins << " coins";
    }

    // Three wood finishes and every screw head bought: the next wood costs 500.
    for (int i = 1; i <= 3; ++i)
        SaveGame::UnlockWood(Wood(i));
    for (int i = 1; i <= 5; ++i)
        SaveGame::UnlockScrew(ScrewKind(i));
    // 300 would exceed the earlier price of 25, so a false here shows that the price follows what
    // is already owned.
    SaveGame::SetCurrentCoins(300);
    EXPECT_FALSE(SaveGame::CanAnythingBeUnlocked());
    SaveGame::SetCurrentCoins(501);
    EXPECT_TRUE(SaveGame::CanAnythingBeUnlocked());

    // Everything owned: nothing to point the player at, however rich.
    SaveGame::UnlockWood(Wood::Plywood);
    SaveGame::UnlockWood(Wood::Plastic);
    SaveGame::SetCurrentCoins(100000);
    EXPECT_FALSE(SaveGame::CanAnythingBeUnlocked());
}

TEST_F(SaveGameTest, ASaveWaitsOnlyForAnEarlierSaveStillOnItsWay)
{
    // A store whose writes finish when the frame's Tick comes, or when it is waited for.
    struct SlowDisk : MemoryPreferences
    {
        std::vector<std::function<void()>> waiting;
        int waits = 0;
        void WhenWritten(std::function<void()> done) override { waiting.push_back(std::move(done)); }
        void WaitForWrites() override
        {
            ++waits;
            Tick();
        }
        void Tick() override
        {
            // The list is emptied before the callbacks run, so one that queues another write
            // cannot disturb the loop.
            auto due = std::move(waiting);
            waiting.clear();
            for (auto& f : due)
                f();
        }
    };
    auto owned = std::make_unique<SlowDisk>();
    SlowDisk* disk = owned.get();
    engine.SetPreferences(std::move(owned));
    Create();
    SaveGame::Save();
    EXPECT_EQ(disk->waits, 0) << "the main thread goes on while the save is written";
    engine.Step(0.1f); // its write is reported
    SaveGame::Save();
    EXPECT_EQ(disk->waits, 0) << "the earlier save was on disk";
    SaveGame::Save(); // the level ended before the disk was done
    // The second save was still queued when the third began, so the third waited once. The first
    // two found nothing outstanding.
    EXPECT_EQ(disk->waits, 1);
    EXPECT_EQ(disk->flushes, 3);
}
