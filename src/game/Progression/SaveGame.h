#pragma once
// The player's saved progress: level number, stars toward the next circle reward, coins, the selected
// wood finish and screw head, which finishes and heads are unlocked, and the two price tables.
//
// Values live in memory; callers change them and then call SaveGame::Save(), which writes every key
// and flushes the preference store. Enabling the component (re)loads from the store.
#include "engine/core/Listeners.h"
#include "engine/scene/Component.h"

#include <array>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class SaveGame : public Component
{
public:
    enum class EWoodUnlockType : int
    {
        Bamboo = 0,
        Distressed = 1,
        Painted = 2,
        Oak = 3,
        Plywood = 4,
        Plastic = 5,
    };
    enum class EScrewUnlockType : int
    {
        Screw_01 = 0,
        Screw_02 = 1,
        Screw_03 = 2,
        Screw_04 = 3,
        Screw_05 = 4,
        Screw_06 = 5,
    };
    static constexpr int kUnlockKinds = 6;

    // Persisted values, in the order they are saved (see Keys()).
    int m_CurrentLevelIndex = 1;
    int m_CurrentStars = 0;
    int m_Coins = 0;
    int m_CurrentWood = 0;
    int m_CurrentScrew = 0;
    int m_WoodUnlock_Bamboo = 0;
    int m_WoodUnlock_Distressed = 0;
    int m_WoodUnlock_Painted = 0;
    int m_WoodUnlock_Oak = 0;
    int m_WoodUnlock_Plywood = 0;
    int m_WoodUnlock_Plastic = 0;
    int m_ScrewUnlock_01 = 0;
    int m_ScrewUnlock_02 = 0;
    int m_ScrewUnlock_03 = 0;
    int m_ScrewUnlock_04 = 0;
    int m_ScrewUnlock_05 = 0;
    int m_ScrewUnlock_06 = 0;
    int m_GalleryNextUnlockIndex = -1;
    /// Full star circles whose coins are not paid yet. A level end saves them together with the
    /// emptied circle and the raised level number; each paid reward takes one off in the same save.
    int m_PendingCircleRewards = 0;

    /// Coins of one full star circle.
    static constexpr int kCircleRewardCoins = 25;

    /// Price of the next purchase of a kind once k of its five lockable items are unlocked.
    static constexpr std::array<int, 5> m_WoodUnlockCost{25, 100, 250, 500, 750};
    static constexpr std::array<int, 5> m_ScrewUnlockCost{25, 100, 250, 500, 750};

    void OnEnable() override;
    void OnDestroy() override;

    /// The one save game (none until a SaveGame component is first enabled).
    static SaveGame* Instance();

    static void Load();
    /// Writes every key in the fixed order, then flushes the preference store.
    static void Save();

    static void SetCurrentCoins(int iNewCoins);
    static void SetCurrentScrew(int iNewScrew);
    static void SetCurrentWood(int iNewWood);
    static void SetCurrentLevel(int iNewLevel);
    static void SetCurrentStars(int iNewStars);
    static void SetGalleryNextUnlockIndex(int index);
    /// Negative values read as 0.
    static void SetPendingCircleRewards(int count);
    /// 0 without a save game.
    static int GetPendingCircleRewards();
    /// A circle reward's coins arrive: adds them and takes one waiting reward off (in memory; the
    /// caller saves, so coins and the waiting count always change in one write).
    static void AddRewardCoins(int amount);
    /// Pays every waiting circle reward at once (a reward left by a game closed at the level end);
    /// answers how many were paid. In memory; the caller saves.
    static int PayPendingCircleRewards();

    /// Without a save game: coins and screw 0, the others -1.
    static int GetCurrentCoins();
    static int GetCurrentScrew();
    static int GetCurrentWood();
    static int GetCurrentLevel();
    static int GetCurrentStars();
    static int GetGalleryNextUnlockIndex();

    /// True when the item's stored flag is exactly 1; false outside 0-5 or without a save game.
    static bool IsWoodUnlocked(EWoodUnlockType unlockType);
    static bool IsScrewUnlocked(EScrewUnlockType unlockType);
    /// Sets the flag to 1 in memory (not saved); values outside 0-5 do nothing.
    static void UnlockWood(EWoodUnlockType wood);
    static void UnlockScrew(EScrewUnlockType screw);

    /// Whether the coin balance is above some wood price and something is still locked (the main
    /// screen's "new extras" marker and its tutorial).
    static bool CanAnythingBeUnlocked();

    /// Number of wood finishes / screw heads still locked (0-5 of the lockable ones).
    static int LockedWoodCount();
    static int LockedScrewCount();

    /// The preference keys in save order, with the value an absent key reads as.
    static const std::vector<std::pair<std::string, int>>& Keys();
    /// The values of this instance in save order (parallel to Keys()).
    std::vector<std::pair<std::string, int>> Values() const;

    /// a + b held within the int range: counts saved for years (coins, levels, stars) never wrap.
    static constexpr int AddSaturated(int a, int b)
    {
        const long long s = (long long)a + (long long)b;
        return s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : int(s));
    }

    /// Told after every Save with the values handed to the preference store, which may still be
    /// writing them (the event log listens here and holds its line until they are on disk).
    static Listeners<const std::vector<std::pair<std::string, int>>&> s_SavedListeners;

private:
    /// A save handed to the store that it has not reported written yet.
    bool m_saveOnItsWay = false;
    int* Field(size_t index);
    int* WoodFlag(int type);
    int* ScrewFlag(int type);
};
