/*
 * Runs the shop for woods and screws, two lists that share templated code, with ShopKind supplying
 * what differs. Picking an unlocked item stores it and puts it on the board. A purchase checks the
 * coins in StartUnlock, then AnimateUnlock runs a roulette over the locked items and charges for
 * the one it stops on. Update supplies the roulette's countdown and its growing pauses. While
 * m_CurrentlyUnlocking is set, neither a second purchase nor the close button gets through.
 */
#include "game/UI/Window_ScrewSelection.h"

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSprite.h"
#include "game/Gameplay/GameAnalytics.h"
#include "game/Gameplay/Level.h"
#include "game/Looks/GameLooks.h"
#include "game/Progression/GameSettings.h"
#include "game/Services/EventLog.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/TutorialFingers.h"

#include <algorithm>

using Tollendal::Joinwright::Gameplay::Level;

namespace
{
/// What the shop's two lists differ in: the item a button stands for, its name in the event log, how
/// a purchase is stored and how the board shows it.
template <class Button> struct ShopKind;

// The shared templates use these members by name, so each kind has to offer the same set.
template <> struct ShopKind<WoodUnlockButton>
{
    static constexpr const char* kName = "wood";
    static constexpr auto kUnlockedEvent = GameAnalytics::GameAnalyticsEvent::WoodUnlocked;
    // The save's current item and the event log work with plain ints, hence the conversion from
    // the enum.
    static int Item(const WoodUnlockButton& b) { return int(b.m_WoodType); }
    static std::string ItemName(int item) { return GameLooks::WoodName(item); }
    static bool IsCurrent(const WoodUnlockButton& b) { return SaveGame::GetCurrentWood() == Item(b); }
    static void Unlock(const WoodUnlockButton& b) { SaveGame::UnlockWood(b.m_WoodType); }
    static void Wear(const WoodUnlockButton& b) { SaveGame::SetCurrentWood(Item(b)); }
    static void PutOnBoard() { Level::SetWoodMaterials(); }
};

// The counterpart for screws: the same members, tied to the screw's save functions and to the
// heads on the board.
template <> struct ShopKind<ScrewUnlockButton>
{
    static constexpr const char* kName = "screw";
    static constexpr auto kUnlockedEvent = GameAnalytics::GameAnalyticsEvent::ScrewUnlocked;
    static int Item(const ScrewUnlockButton& b) { return int(b.m_ScrewType); }
    static std::string ItemName(int item) { return GameLooks::ScrewName(item); }
    static bool IsCurrent(const ScrewUnlockButton& b) { return SaveGame::GetCurrentScrew() == Item(b); }
    static void Unlock(const ScrewUnlockButton& b) { SaveGame::UnlockScrew(b.m_ScrewType); }
    static void Wear(const ScrewUnlockButton& b) { SaveGame::SetCurrentScrew(Item(b)); }
    static void PutOnBoard() { Level::SetScrewHeadMesh(); }
};

bool ToggleIsOn(const Handle<UiToggle>& t)
{
    if (UiToggle* toggle = t.Get()) return toggle->Value();
    // With no toggle of its own, the button goes by UiToggle::Current(); without that either, the
    // pick counts as on.
    return !UiToggle::Current() || UiToggle::Current()->Value();
}

/// The picture when unlocked, the locked label otherwise; the current item's toggle switched on.
template <class Button> void ShowState(Button& b)
{
    const bool unlocked = b.IsUnlocked();
    if (UiTexture* t = b.m_Texture.Get()) t->Object().SetActive(unlocked);
    if (UiLabel* l = b.m_Label.Get()) l->Object().SetActive(!unlocked);
    // Switches a toggle on but not off, so the other buttons' toggles have to be cleared
    // elsewhere.
    if (unlocked && ShopKind<Button>::IsCurrent(b))
        if (UiToggle* t = b.m_Toggle.Get()) t->Set(true, false);
}

/// The player picked an item: an unlocked one becomes the current one and goes on the board.
template <class Button> void Select(Button& b)
{
    using Kind = ShopKind<Button>;
    if (!ToggleIsOn(b.m_Toggle)) return; // the group switching the others off
    if (!b.IsUnlocked())
    {
        Log::Debug(Cat("Not unlocked: ", Kind::ItemName(Kind::Item(b))));
        return;
    }
    // PutOnBoard is passed no item, so the choice has to be stored first.
    Kind::Wear(b);
    SaveGame::Save();
    Kind::PutOnBoard();
}
} // namespace

// ---- item buttons ----

void WoodUnlockButton::UpdateButtonState()
{
    ShowState(*this);
}

void WoodUnlockButton::OnSelectExtra()
{
    Select(*this);
}

const MessageTable& WoodUnlockButton::Messages() const
{
    static const MessageTable table({JW_HANDLER(WoodUnlockButton, OnSelectExtra)});
    return table;
}

void ScrewUnlockButton::UpdateButtonState()
{
    ShowState(*this);
}

void ScrewUnlockButton::OnSelectExtra()
{
    Select(*this);
}

const MessageTable& ScrewUnlockButton::Messages() const
{
    static const MessageTable table({JW_HANDLER(ScrewUnlockButton, OnSelectExtra)});
    return table;
}

namespace Tollendal::Joinwright::UI
{
// Price of the next item of a kind, given how many are still locked. 5 locked gives index 0, 4
// gives 1 and 1 gives 4; with 7 locked, 5 - 7 = -2 is clamped to 0. Woods and screws share the one
// cost table.
int Window_ScrewSelection::NextPrice(int locked)
{
    if (locked <= 0) return 0;
    // Five lockable items per kind; a store with more locked than that still pays the first price.
    const int index = std::clamp(5 - locked, 0, 4);
    return SaveGame::m_WoodUnlockCost[size_t(index)];
}

// Handles that no longer resolve don't count as locked.
template <class Button> int Window_ScrewSelection::CountLocked(const std::vector<Handle<Button>>& buttons)
{
    int n = 0;
    for (const auto& h : buttons)
        if (Button* b = h.Get(); b && !b->IsUnlocked()) ++n;
    return n;
}

void Window_ScrewSelection::Open()
{
    GameWindow::Open();
    for (const auto& h : m_AllWoodButtons)
        if (WoodUnlockButton* b = h.Get()) b->UpdateButtonState();
    if (SceneObject* o = m_UnlockBlockerWood.Get()) o->SetActive(false);
    UpdateNextWoodUnlockCost();
    for (const auto& h : m_AllScrewButtons)
        if (ScrewUnlockButton* b = h.Get()) b->UpdateButtonState();
    // This can also bring up the tutorial finger, when a screw is affordable and the hint is still
    // due.
    UpdateNextScrewUnlockCost();
    SetBlockers(false);
    ShowCoins();
    UpdateUIForNotch();
}

void Window_ScrewSelection::Close()
{
    // A tap finger pointing into the shop has to go when the shop closes.
    TutorialTapFinger::sPlayerCompletedMove = true;
    GameWindow::Close();
}

void Window_ScrewSelection::CloseWindow()
{
    // The roulette ends in a charge and a save, so the window stays open until it is done.
    if (m_CurrentlyUnlocking) return;
    ScreenSystem::ShowWindow(WindowId::ScrewSelection, false);
}

void Window_ScrewSelection::UpdateUIForNotch()
{
    if (SceneObject* h = m_ContainerHeader.Get())
        h->GetTransform().SetLocalPosition({0, ScreenSystem::HeaderY(), 0});
}

// The header's height depends on the screen, so it is asked for again after a turn.
void Window_ScrewSelection::OnOrientationChanged()
{
    UpdateUIForNotch();
}

void Window_ScrewSelection::ShowCoins()
{
    if (UiLabel* l = m_LabelCoins.Get()) l->SetText(Cat(SaveGame::GetCurrentCoins()));
}

void Window_ScrewSelection::SetBlockers(bool on)
{
    if (SceneObject* o = m_UnlockBlockerWood.Get()) o->SetActive(on);
    if (SceneObject* o = m_UnlockBlockerScrews.Get()) o->SetActive(on);
}

namespace
{
const Rgba kGreyPrice{0.5f, 0.5f, 0.5f, 1.0f};
const Rgba kWhitePrice{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

void Window_ScrewSelection::UpdateNextWoodUnlockCost()
{
    // The result is ignored: the tutorial hint belongs to the screw button.
    ShowNextPrice(CountLocked(m_AllWoodButtons), m_WoodUnlockButton, m_LabelNextWoodUnlockCost);
}

void Window_ScrewSelection::UpdateNextScrewUnlockCost()
{
    const bool affordable =
        ShowNextPrice(CountLocked(m_AllScrewButtons), m_ScrewUnlockButton, m_LabelNextScrewUnlockCost);
    if (affordable && GameSettings::m_ShowExtraUnlockTutorial)
    {
        // Cleared before the finger is shown, so later price updates don't bring up another.
        GameSettings::m_ShowExtraUnlockTutorial = false;
        ScreenSystem::ShowTutorialTapFinger({0, 77, 0}, 15.0f);
    }
}

// Shows or hides the unlock button, writes the price and returns whether the coins cover it. An
// unaffordable price turns grey but its button stays active, so that a tap can still play the
// no-coins tween.
bool Window_ScrewSelection::ShowNextPrice(int locked, const Handle<SceneObject>& button,
                                          const Handle<UiLabel>& priceLabel)
{
    if (SceneObject* b = button.Get()) b->SetActive(locked > 0);
    // With nothing locked the price would be 0 and look affordable, so this case answers false on
    // its own.
    if (locked == 0) return false;
    const int price = NextPrice(locked);
    // Having exactly the price is enough.
    const bool affordable = SaveGame::GetCurrentCoins() >= price;
    if (UiLabel* l = priceLabel.Get())
    {
        l->SetText(Cat(price));
        l->color = affordable ? kWhitePrice : kGreyPrice;
    }
    return affordable;
}

void Window_ScrewSelection::UnlockWood()
{
    StartUnlock(m_AllWoodButtons);
}

void Window_ScrewSelection::UnlockScrew()
{
    StartUnlock(m_AllScrewButtons);
}

// Checks a purchase and starts it. Nothing is charged here: too few coins just play a tween, and
// otherwise the routine takes the coins once the winner is known.
template <class Button> void Window_ScrewSelection::StartUnlock(std::vector<Handle<Button>>& buttons)
{
    const int n = CountLocked(buttons);
    if (n == 0 || m_CurrentlyUnlocking) return;
    if (SaveGame::GetCurrentCoins() < NextPrice(n))
    {
        if (TweenPosition* t = m_NoCoinsTween.Get())
        {
            t->SetEnabled(true);
            t->ResetToBeginning();
            t->PlayForward();
        }
        return;
    }
    TutorialTapFinger::sPlayerCompletedMove = true;
    // Set before the routine starts, so a second tap during its waits is turned away.
    m_CurrentlyUnlocking = true;
    // The routine keeps a reference to this list across its waits, so the list has to outlive it.
    // The callers pass members of the window, not temporaries.
    StartRoutine(AnimateUnlock(buttons));
    // Counted before the purchase: with 5 locked the event carries 0, with 3 locked 2.
    GameAnalytics::LogEvent(ShopKind<Button>::kUnlockedEvent, {"UnlockCount", Cat(5 - n)});
}

void Window_ScrewSelection::Update()
{
    if (!m_Animate) return;
    // Unscaled time, so that the countdown doesn't follow the game's time scale.
    const float dt = Time::UnscaledDeltaTime();
    m_AnimationTime -= dt;
    m_LerpWaitTime += 0.1f * dt;
    // The pause between steps grows from 0.1 s. After 3 s m_LerpWaitTime is 0.3, which gives 0.1 +
    // 0.9 * 0.3 = 0.37 s.
    m_WaitTime = 0.1f + 0.9f * std::clamp(m_LerpWaitTime, 0.0f, 1.0f);
}

void Window_ScrewSelection::PlayPurchaseFx(SceneObject& over)
{
    // An empty template name means there is no effect to show.
    if (m_PurchaseFxTemplate.empty()) return;
    if (SceneObject* fx = Templates::Instantiate(m_PurchaseFxTemplate, &Object()))
        fx->GetTransform().SetPosition(over.GetTransform().Position());
}

// Picks one locked item and buys it. Two or more locked items go through the roulette; a single
// one is taken directly, and its purchase is logged with an empty list of steps.
template <class Button> Routine Window_ScrewSelection::AnimateUnlock(std::vector<Handle<Button>>& buttons)
{
    using Kind = ShopKind<Button>;
    // Blocks both lists, since a pick during the roulette would change the toggles and the current
    // item.
    SetBlockers(true);
    co_await WaitSeconds{0.2f};
    std::vector<Button*> locked;
    for (const auto& h : buttons)
        if (Button* b = h.Get())
        {
            // Unlocked items are switched off too, the current one included, so that the
            // roulette's light is the one showing.
            if (UiToggle* t = b->m_Toggle.Get()) t->Set(false, false);
            if (!b->IsUnlocked()) locked.push_back(b);
        }
    m_Steps.clear();
    Button* result = locked.empty() ? nullptr : locked.front();
    if (locked.size() > 1)
    {
        m_LerpWaitTime = 0;
        m_Animate = true;
        m_AnimationTime = 3;
        m_WaitTime = 0.1f;
        // Just the start is random; the winner follows from it and the number of steps taken. The
        // bounds keep the index inside the list.
        size_t i = size_t(Random::Range(0, int(locked.size()) - 1));
        // Buttons could go away during the waits, so the loop holds handles and looks them up at
        // each step.
        std::vector<Handle<Button>> handles(locked.begin(), locked.end());
        while (true)
        {
            for (const auto& h : handles)
                if (Button* b = h.Get(); b && b->m_Toggle) b->m_Toggle->Set(false, false);
            if (Button* b = handles[i].Get(); b && b->m_Toggle) b->m_Toggle->Set(true, false);
            // Keeps the path for the event log, the last entry being the item stopped on. A button
            // that is gone is entered as 0.
            m_Steps.push_back(handles[i] ? Kind::Item(*handles[i]) : 0);
            Engine::Get().Audio().PlaySound(kRouletteSound);
            // Tested after lighting a button and before moving on, so the one left lit is the one
            // won.
            if (m_AnimationTime <= 0) break;
            co_await WaitSeconds{m_WaitTime};
            // Wraps round: with 3 locked items, index 2 is followed by 0.
            i = (i + 1) % handles.size();
        }
        result = handles[i].Get();
    }
    // If the winning button is gone, nothing is charged or unlocked, but the cleanup below still
    // runs.
    if (result)
    {
        // Worked out before Unlock, which lowers the count. With 3 locked the price is at index 2;
        // afterwards it would be read from index 3.
        const int price = NextPrice(CountLocked(buttons));
        SaveGame::SetCurrentCoins(SaveGame::GetCurrentCoins() - price);
        ShowCoins();
        Kind::Unlock(*result);
        Kind::Wear(*result);
        // One save after the three changes, so coins, unlocked item and current item are stored
        // together.
        SaveGame::Save();
        EventLog::Purchase(Kind::kName, Kind::ItemName(Kind::Item(*result)), price,
                           SaveGame::GetCurrentCoins(), m_Steps);
        Kind::PutOnBoard();
        // Comes after Unlock and Wear, so the button shows its picture and its toggle is switched
        // on as the current item.
        result->UpdateButtonState();
        PlayPurchaseFx(result->Object());
    }
    SetBlockers(false);
    // Both kinds are paid from the same coins, so a purchase in one list can turn the other's
    // price grey.
    UpdateNextWoodUnlockCost();
    UpdateNextScrewUnlockCost();
    // Cleared last, once the blockers and prices are up to date; from here the window can close
    // and sell again.
    m_CurrentlyUnlocking = false;
}

const MessageTable& Window_ScrewSelection::Messages() const
{
    static const MessageTable table({
        JW_HANDLER(Window_ScrewSelection, CloseWindow),
        JW_HANDLER(Window_ScrewSelection, UnlockWood),
        JW_HANDLER(Window_ScrewSelection, UnlockScrew),
        JW_HANDLER(Window_ScrewSelection, OnOrientationChanged),
    });
    return table;
}
} // namespace Tollendal::Joinwright::UI
