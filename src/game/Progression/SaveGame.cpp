/*
 * Keeps the progress of one active save game in memory and copies it to and from the preference
 * store. The static methods act on the component enabled last; without one, setters do nothing and
 * getters answer a fixed value. Keys() and Field() are parallel tables that tie each preference
 * key to its member, and loading, saving and the unlock flags all go through them by index.
 * Changes stay in memory until Save, which hands over one snapshot, flushes, and tells the
 * listeners. Load replaces all nineteen values, so a change that was not saved is lost when a
 * component is enabled again.
 */
#include "game/Progression/SaveGame.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/GameState.h"

#include <algorithm>

namespace
{
Handle<SaveGame>& InstanceHandle()
{
    static Handle<SaveGame> instance;
    return instance;
}
// Must equal the number of entries in both Keys() and the table in Field(). Loading and saving
// loop up to it and index both without a further check.
constexpr size_t kFieldCount = 19;
} // namespace

Listeners<const std::vector<std::pair<std::string, int>>&> SaveGame::s_SavedListeners;

const std::vector<std::pair<std::string, int>>& SaveGame::Keys()
{
    // The position of an entry matters as much as its name: entry i is stored in the member that
    // Field(i) points to. Inserting an entry means inserting its member at the same place there,
    // and shifting the offsets in WoodFlag and ScrewFlag if it comes before the unlock flags.
    static const std::vector<std::pair<std::string, int>> keys = {
        {"CurrentLevel", 1},
        {"CurrentStars", 0},
        {"Coins", 0},
        {"CurrentWood", 0},
        {"CurrentScrew", 0},
        {"Wood_Bamboo", 1},
        {"Wood_Distressed", 0},
        {"Wood_Painted", 0},
        {"Wood_Oak", 0},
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
    return keys;
}

int* SaveGame::Field(size_t index)
{
    // Same order as Keys(). The pointers lead into this instance, so they must not be kept beyond
    // its life.
    int* fields[kFieldCount] = {
        &m_CurrentLevelIndex,     &m_CurrentStars,       &m_Coins,
        &m_CurrentWood,           &m_CurrentScrew,       &m_WoodUnlock_Bamboo,
        &m_WoodUnlock_Distressed, &m_WoodUnlock_Painted, &m_WoodUnlock_Oak,
        &m_WoodUnlock_Plywood,    &m_WoodUnlock_Plastic, &m_ScrewUnlock_01,
        &m_ScrewUnlock_02,        &m_ScrewUnlock_03,     &m_ScrewUnlock_04,
        &m_ScrewUnlock_05,        &m_ScrewUnlock_06,     &m_GalleryNextUnlockIndex,
        &m_PendingCircleRewards,
    };
    return index < kFieldCount ? fields[index] : nullptr;
}

int* SaveGame::WoodFlag(int type)
{
    // The wood flags start at index 5 of the table, in the order of the enum: Oak is 3, so 5 + 3 =
    // 8, which is Wood_Oak. Anything outside 0 to 5 gives null, which keeps a bad type from
    // reaching a neighbouring value.
    return type >= 0 && type < kUnlockKinds ? Field(5 + size_t(type)) : nullptr;
}
int* SaveGame::ScrewFlag(int type)
{
    // The screw flags follow the six wood flags, from index 11: Screw_04 is 3, so 11 + 3 = 14.
    return type >= 0 && type < kUnlockKinds ? Field(11 + size_t(type)) : nullptr;
}

std::vector<std::pair<std::string, int>> SaveGame::Values() const
{
    std::vector<std::pair<std::string, int>> values;
    values.reserve(kFieldCount);
    // Field() is not const because loading writes through it; here the pointers are only read.
    auto* self = const_cast<SaveGame*>(this);
    for (size_t i = 0; i < kFieldCount; ++i)
        values.emplace_back(Keys()[i].first, *self->Field(i));
    return values;
}

void SaveGame::OnEnable()
{
    // The handle is set first because Load fills whatever Instance() answers.
    InstanceHandle() = Handle<SaveGame>(this);
    Load();
}

void SaveGame::OnDestroy()
{
    // A newer save game may have taken the handle over, so only the current one clears it.
    if (InstanceHandle().Get() == this) InstanceHandle().Reset();
}

SaveGame* SaveGame::Instance()
{
    return InstanceHandle().Get();
}

void SaveGame::Load()
{
    SaveGame* s = Instance();
    if (!s) return;
    IPreferences& prefs = Engine::Get().Preferences();
    const auto& keys = Keys();
    for (size_t i = 0; i < kFieldCount; ++i)
        *s->Field(i) = prefs.GetInt(keys[i].first, keys[i].second);
    // A saved value outside what the game can show or index is brought into range, and said so.
    auto clamp = [](int& v, int lo, int hi, const char* key)
    {
        if (v >= lo && v <= hi) return;
        const int was = v;
        v = v < lo ? lo : hi;
        Log::Warning(Cat("SaveGame: the saved ", key, " of ", was, " is out of range; ", v, " is used"));
    };
    // The corrected value stays in memory and reaches the store with the next Save. Wood and screw
    // are held to 0 to 5, so a stored 9 becomes 5.
    clamp(s->m_CurrentLevelIndex, 1, INT_MAX, "CurrentLevel");
    clamp(s->m_CurrentStars, 0, INT_MAX, "CurrentStars");
    clamp(s->m_Coins, 0, INT_MAX, "Coins");
    clamp(s->m_CurrentWood, 0, kUnlockKinds - 1, "CurrentWood");
    clamp(s->m_CurrentScrew, 0, kUnlockKinds - 1, "CurrentScrew");
    clamp(s->m_GalleryNextUnlockIndex, -1, INT_MAX, "GalleryNextUnlockIndex");
}

void SaveGame::Save()
{
    SaveGame* s = Instance();
    if (!s) return;
    IPreferences& prefs = Engine::Get().Preferences();
    // Written in the background: the main thread goes on, and the event log holds the save's line
    // until it is on disk. A second save while the first is still on its way (only when levels end
    // faster than the disk writes, as in a headless run) waits for it, so the disk is never more
    // than one save ahead of what was announced.
    if (s->m_saveOnItsWay) prefs.WaitForWrites();
    // One snapshot serves both the store and the listeners, so what is announced is exactly what
    // was handed over.
    const auto values = s->Values();
    for (const auto& [key, value] : values)
        prefs.SetInt(key, value);
    prefs.Flush();
    // Set before the callback is registered, so that the callback's false is the last word even if
    // it runs at once. Otherwise the flag could stay true and the next save would wait for
    // nothing.
    s->m_saveOnItsWay = true;
    prefs.WhenWritten(
        [saved = Handle<SaveGame>(s)]
        {
            if (SaveGame* g = saved.Get()) g->m_saveOnItsWay = false;
        });
    s_SavedListeners.Notify(values);
}

void SaveGame::SetCurrentCoins(int v)
{
    // Like the other plain setters, this stores the value without a range check and without
    // saving.
    if (SaveGame* s = Instance()) s->m_Coins = v;
}
void SaveGame::SetCurrentScrew(int v)
{
    if (SaveGame* s = Instance()) s->m_CurrentScrew = v;
}
void SaveGame::SetCurrentWood(int v)
{
    if (SaveGame* s = Instance()) s->m_CurrentWood = v;
}
void SaveGame::SetCurrentLevel(int v)
{
    if (SaveGame* s = Instance()) s->m_CurrentLevelIndex = v;
}
void SaveGame::SetCurrentStars(int v)
{
    if (SaveGame* s = Instance()) s->m_CurrentStars = v;
}
void SaveGame::SetGalleryNextUnlockIndex(int v)
{
    if (SaveGame* s = Instance()) s->m_GalleryNextUnlockIndex = v;
}

void SaveGame::SetPendingCircleRewards(int v)
{
    if (SaveGame* s = Instance()) s->m_PendingCircleRewards = std::max(0, v);
}
int SaveGame::GetPendingCircleRewards()
{
    return Instance() ? Instance()->m_PendingCircleRewards : 0;
}

void SaveGame::AddRewardCoins(int amount)
{
    SaveGame* s = Instance();
    if (!s) return;
    // With 40 coins and 3 rewards waiting, an amount of 25 leaves 65 coins and 2 waiting. If none
    // is waiting, the coins are still added and the count stays 0.
    s->m_Coins = AddSaturated(s->m_Coins, amount);
    s->m_PendingCircleRewards = std::max(0, s->m_PendingCircleRewards - 1);
}

int SaveGame::PayPendingCircleRewards()
{
    SaveGame* s = Instance();
    if (!s || s->m_PendingCircleRewards <= 0) return 0;
    const int paid = s->m_PendingCircleRewards;
    // Multiplied in 64 bits, since 100,000,000 rewards of 25 coins would already exceed an int.
    // The product is capped first and the sum is capped again by AddSaturated. Usually it is
    // small: 3 waiting rewards add 75 coins.
    const long long reward = (long long)paid * kCircleRewardCoins;
    s->m_Coins = AddSaturated(s->m_Coins, reward > INT_MAX ? INT_MAX : int(reward));
    // Clearing the count makes a second call pay nothing.
    s->m_PendingCircleRewards = 0;
    return paid;
}

int SaveGame::GetCurrentCoins()
{
    return Instance() ? Instance()->m_Coins : 0;
}
int SaveGame::GetCurrentScrew()
{
    return Instance() ? Instance()->m_CurrentScrew : 0;
}
int SaveGame::GetCurrentWood()
{
    return Instance() ? Instance()->m_CurrentWood : -1;
}
int SaveGame::GetCurrentLevel()
{
    return Instance() ? Instance()->m_CurrentLevelIndex : -1;
}
int SaveGame::GetCurrentStars()
{
    return Instance() ? Instance()->m_CurrentStars : -1;
}
int SaveGame::GetGalleryNextUnlockIndex()
{
    return Instance() ? Instance()->m_GalleryNextUnlockIndex : -1;
}

bool SaveGame::IsWoodUnlocked(EWoodUnlockType t)
{
    SaveGame* s = Instance();
    const int* flag = s ? s->WoodFlag(int(t)) : nullptr;
    return flag && *flag == 1;
}

bool SaveGame::IsScrewUnlocked(EScrewUnlockType t)
{
    SaveGame* s = Instance();
    const int* flag = s ? s->ScrewFlag(int(t)) : nullptr;
    return flag && *flag == 1;
}

void SaveGame::UnlockWood(EWoodUnlockType t)
{
    // Only the flag changes; the price is neither checked nor taken here, so the caller has to do
    // both.
    SaveGame* s = Instance();
    if (int* flag = s ? s->WoodFlag(int(t)) : nullptr) *flag = 1;
}

void SaveGame::UnlockScrew(EScrewUnlockType t)
{
    SaveGame* s = Instance();
    if (int* flag = s ? s->ScrewFlag(int(t)) : nullptr) *flag = 1;
}

int SaveGame::LockedWoodCount()
{
    // A new save gives 5, as the first wood is unlocked by default. Without a save game every kind
    // reads as locked and the answer is 6.
    int locked = 0;
    for (int i = 0; i < kUnlockKinds; ++i)
        if (!IsWoodUnlocked(EWoodUnlockType(i))) ++locked;
    return locked;
}

int SaveGame::LockedScrewCount()
{
    int locked = 0;
    for (int i = 0; i < kUnlockKinds; ++i)
        if (!IsScrewUnlocked(EScrewUnlockType(i))) ++locked;
    return locked;
}

bool SaveGame::CanAnythingBeUnlocked()
{
    if (!Instance()) return false;
    // The marker for new extras means "the next purchase of some kind is within reach". The
    // threshold stays the game's "more coins than the price"; a kind with nothing left to buy no
    // longer counts, so a player who owns everything is not pointed at the shop for ever.
    const int coins = GetCurrentCoins();
    auto affordable = [coins](int locked, const std::array<int, 5>& cost)
    {
        if (locked <= 0) return false;
        // One item of each kind is free, so five can be bought and the number already bought picks
        // the next price. With 3 locked, 2 are bought and the price is 250, so 250 coins are not
        // enough but 251 are. The limits keep the index within 0 to 4 even when all six read as
        // locked.
        const int bought = std::max(0, 5 - locked);
        return coins > cost[size_t(std::min(bought, 4))];
    };
    return affordable(LockedWoodCount(), m_WoodUnlockCost) ||
           affordable(LockedScrewCount(), m_ScrewUnlockCost);
}

namespace
{
using Tollendal::Joinwright::GameStateKind;
using Tollendal::Joinwright::GameStateReset;
// The listener list is static and would otherwise carry its entries into the next session; whoever
// listens has to register again after this.
const GameStateReset kHookReset("SaveGame listeners", GameStateKind::Session,
                                [] { SaveGame::s_SavedListeners.Clear(); });
} // namespace
