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
template <class Button> void ShowState(Button& b, bool unlocked, bool current)
{
    if (UiTexture* t = b.m_Texture.Get()) t->Object().SetActive(unlocked);
    if (UiLabel* l = b.m_Label.Get()) l->Object().SetActive(!unlocked);
    if (unlocked && current)
        if (UiToggle* t = b.m_Toggle.Get()) t->Set(true, false);
}

bool ToggleIsOn(const Handle<UiToggle>& t)
{
    if (UiToggle* toggle = t.Get()) return toggle->Value();
    return !UiToggle::Current() || UiToggle::Current()->Value();
}
} // namespace

// ---- item buttons ----

void WoodUnlockButton::UpdateButtonState()
{
    ShowState(*this, IsUnlocked(), SaveGame::GetCurrentWood() == int(m_WoodType));
}

void WoodUnlockButton::OnSelectExtra()
{
    if (!ToggleIsOn(m_Toggle)) return; // the group switching the others off
    if (!IsUnlocked())
    {
        Log::Debug(Cat("Not unlocked: ", GameLooks::WoodName(int(m_WoodType))));
        return;
    }
    SaveGame::SetCurrentWood(int(m_WoodType));
    SaveGame::Save();
    Level::SetWoodMaterials();
}

const MessageTable& WoodUnlockButton::Messages() const
{
    static const MessageTable table({JW_HANDLER(WoodUnlockButton, OnSelectExtra)});
    return table;
}

void ScrewUnlockButton::UpdateButtonState()
{
    ShowState(*this, IsUnlocked(), SaveGame::GetCurrentScrew() == int(m_ScrewType));
}

void ScrewUnlockButton::OnSelectExtra()
{
    if (!ToggleIsOn(m_Toggle)) return;
    if (!IsUnlocked())
    {
        Log::Debug(Cat("Not unlocked: ", "Screw_0", int(m_ScrewType) + 1));
        return;
    }
    SaveGame::SetCurrentScrew(int(m_ScrewType));
    SaveGame::Save();
    Level::SetScrewHeadMesh();
}

const MessageTable& ScrewUnlockButton::Messages() const
{
    static const MessageTable table({JW_HANDLER(ScrewUnlockButton, OnSelectExtra)});
    return table;
}

namespace Tollendal::Joinwright::UI
{
int Window_ScrewSelection::NextPrice(int locked)
{
    if (locked <= 0) return 0;
    // Five lockable items per kind; a store with more locked than that still pays the first price.
    const int index = std::clamp(5 - locked, 0, 4);
    return SaveGame::m_WoodUnlockCost[size_t(index)];
}

int Window_ScrewSelection::CountLockedWood()
{
    int n = 0;
    for (const auto& h : m_AllWoodButtons)
        if (WoodUnlockButton* b = h.Get(); b && !b->IsUnlocked()) ++n;
    return m_NumLockedWoodButtons = n;
}

int Window_ScrewSelection::CountLockedScrews()
{
    int n = 0;
    for (const auto& h : m_AllScrewButtons)
        if (ScrewUnlockButton* b = h.Get(); b && !b->IsUnlocked()) ++n;
    return m_NumLockedScrewButtons = n;
}

void Window_ScrewSelection::Open()
{
    GameWindow::Open();
    for (const auto& h : m_AllWoodButtons)
        if (WoodUnlockButton* b = h.Get()) b->UpdateButtonState();
    CountLockedWood();
    if (SceneObject* o = m_UnlockBlockerWood.Get()) o->SetActive(false);
    UpdateNextWoodUnlockCost();
    for (const auto& h : m_AllScrewButtons)
        if (ScrewUnlockButton* b = h.Get()) b->UpdateButtonState();
    CountLockedScrews();
    UpdateNextScrewUnlockCost();
    SetBlockers(false);
    ShowCoins();
    UpdateUIForNotch();
}

void Window_ScrewSelection::Close()
{
    TutorialTapFinger::sPlayerCompletedMove = true;
    GameWindow::Close();
}

void Window_ScrewSelection::CloseWindow()
{
    if (m_CurrentlyUnlocking) return;
    ScreenSystem::ShowWindow(WindowId::ScrewSelection, false);
}

void Window_ScrewSelection::UpdateUIForNotch()
{
    if (SceneObject* h = m_ContainerHeader.Get())
        h->GetTransform().SetLocalPosition({0, ScreenSystem::HeaderY(), 0});
}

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
    const int n = CountLockedWood();
    SceneObject* button = m_WoodUnlockButton.Get();
    if (n == 0)
    {
        if (button) button->SetActive(false);
        return;
    }
    if (button) button->SetActive(true);
    const int price = NextPrice(n);
    if (UiLabel* l = m_LabelNextWoodUnlockCost.Get())
    {
        l->SetText(Cat(price));
        l->color = SaveGame::GetCurrentCoins() >= price ? kWhitePrice : kGreyPrice;
    }
}

void Window_ScrewSelection::UpdateNextScrewUnlockCost()
{
    const int n = CountLockedScrews();
    SceneObject* button = m_ScrewUnlockButton.Get();
    if (n == 0)
    {
        if (button) button->SetActive(false);
        return;
    }
    if (button) button->SetActive(true);
    const int price = NextPrice(n);
    const bool affordable = SaveGame::GetCurrentCoins() >= price;
    if (UiLabel* l = m_LabelNextScrewUnlockCost.Get())
    {
        l->SetText(Cat(price));
        l->color = affordable ? kWhitePrice : kGreyPrice;
    }
    if (affordable && GameSettings::m_ShowExtraUnlockTutorial)
    {
        GameSettings::m_ShowExtraUnlockTutorial = false;
        ScreenSystem::ShowTutorialTapFinger({0, 77, 0}, 15.0f);
    }
}

void Window_ScrewSelection::UnlockWood()
{
    const int n = CountLockedWood();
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
    m_CurrentlyUnlocking = true;
    StartRoutine(_AnimateUnlock());
    GameAnalytics::LogEvent(GameAnalytics::GameAnalyticsEvent::WoodUnlocked, {"UnlockCount", Cat(5 - n)});
}

void Window_ScrewSelection::UnlockScrew()
{
    const int n = CountLockedScrews();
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
    m_CurrentlyUnlocking = true;
    StartRoutine(_AnimateScrewUnlock());
    GameAnalytics::LogEvent(GameAnalytics::GameAnalyticsEvent::ScrewUnlocked, {"UnlockCount", Cat(5 - n)});
}

void Window_ScrewSelection::Update()
{
    if (!m_Animate) return;
    const float dt = Time::UnscaledDeltaTime();
    m_AnimationTime -= dt;
    m_LerpWaitTime += 0.1f * dt;
    m_WaitTime = 0.1f + 0.9f * std::clamp(m_LerpWaitTime, 0.0f, 1.0f);
}

void Window_ScrewSelection::PlayPurchaseFx(SceneObject& over)
{
    if (m_PurchaseFxTemplate.empty()) return;
    if (SceneObject* fx = Templates::Instantiate(m_PurchaseFxTemplate, &Object()))
        fx->GetTransform().SetPosition(over.GetTransform().Position());
}

Routine Window_ScrewSelection::_AnimateUnlock()
{
    SetBlockers(true);
    co_await WaitSeconds{0.2f};
    std::vector<WoodUnlockButton*> locked;
    for (const auto& h : m_AllWoodButtons)
        if (WoodUnlockButton* b = h.Get())
        {
            if (UiToggle* t = b->m_Toggle.Get()) t->Set(false, false);
            if (!b->IsUnlocked()) locked.push_back(b);
        }
    m_Steps.clear();
    WoodUnlockButton* result = locked.empty() ? nullptr : locked.front();
    if (locked.size() > 1)
    {
        m_LerpWaitTime = 0;
        m_Animate = true;
        m_AnimationTime = 3;
        m_WaitTime = 0.1f;
        size_t i = size_t(Random::Range(0, int(locked.size()) - 1));
        std::vector<Handle<WoodUnlockButton>> handles(locked.begin(), locked.end());
        while (true)
        {
            for (const auto& h : handles)
                if (WoodUnlockButton* b = h.Get(); b && b->m_Toggle) b->m_Toggle->Set(false, false);
            if (WoodUnlockButton* b = handles[i].Get(); b && b->m_Toggle) b->m_Toggle->Set(true, false);
            m_Steps.push_back(int(handles[i] ? handles[i]->m_WoodType : SaveGame::EWoodUnlockType::Bamboo));
            Engine::Get().Audio().PlaySound(kRouletteSound);
            if (m_AnimationTime <= 0) break;
            co_await WaitSeconds{m_WaitTime};
            i = (i + 1) % handles.size();
        }
        result = handles[i].Get();
    }
    if (result)
    {
        const int n = CountLockedWood();
        const int price = NextPrice(n);
        SaveGame::SetCurrentCoins(SaveGame::GetCurrentCoins() - price);
        ShowCoins();
        SaveGame::UnlockWood(result->m_WoodType);
        SaveGame::SetCurrentWood(int(result->m_WoodType));
        SaveGame::Save();
        EventLog::Purchase("wood", GameLooks::WoodName(int(result->m_WoodType)), price,
                           SaveGame::GetCurrentCoins(), m_Steps);
        Level::SetWoodMaterials();
        result->UpdateButtonState();
        PlayPurchaseFx(result->Object());
    }
    SetBlockers(false);
    UpdateNextWoodUnlockCost();
    UpdateNextScrewUnlockCost();
    m_CurrentlyUnlocking = false;
}

Routine Window_ScrewSelection::_AnimateScrewUnlock()
{
    SetBlockers(true);
    co_await WaitSeconds{0.2f};
    std::vector<ScrewUnlockButton*> locked;
    for (const auto& h : m_AllScrewButtons)
        if (ScrewUnlockButton* b = h.Get())
        {
            if (UiToggle* t = b->m_Toggle.Get()) t->Set(false, false);
            if (!b->IsUnlocked()) locked.push_back(b);
        }
    m_Steps.clear();
    ScrewUnlockButton* result = locked.empty() ? nullptr : locked.front();
    if (locked.size() > 1)
    {
        m_LerpWaitTime = 0;
        m_Animate = true;
        m_AnimationTime = 3;
        m_WaitTime = 0.1f;
        size_t i = size_t(Random::Range(0, int(locked.size()) - 1));
        std::vector<Handle<ScrewUnlockButton>> handles(locked.begin(), locked.end());
        while (true)
        {
            for (const auto& h : handles)
                if (ScrewUnlockButton* b = h.Get(); b && b->m_Toggle) b->m_Toggle->Set(false, false);
            if (ScrewUnlockButton* b = handles[i].Get(); b && b->m_Toggle) b->m_Toggle->Set(true, false);
            m_Steps.push_back(
                int(handles[i] ? handles[i]->m_ScrewType : SaveGame::EScrewUnlockType::Screw_01));
            Engine::Get().Audio().PlaySound(kRouletteSound);
            if (m_AnimationTime <= 0) break;
            co_await WaitSeconds{m_WaitTime};
            i = (i + 1) % handles.size();
        }
        result = handles[i].Get();
    }
    if (result)
    {
        const int n = CountLockedScrews();
        const int price = NextPrice(n);
        SaveGame::SetCurrentCoins(SaveGame::GetCurrentCoins() - price);
        ShowCoins();
        SaveGame::UnlockScrew(result->m_ScrewType);
        SaveGame::SetCurrentScrew(int(result->m_ScrewType));
        SaveGame::Save();
        EventLog::Purchase("screw", GameLooks::ScrewName(int(result->m_ScrewType)), price,
                           SaveGame::GetCurrentCoins(), m_Steps);
        Level::SetScrewHeadMesh();
        result->UpdateButtonState();
        PlayPurchaseFx(result->Object());
    }
    SetBlockers(false);
    UpdateNextWoodUnlockCost();
    UpdateNextScrewUnlockCost();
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
