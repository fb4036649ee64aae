/*
 * Pages through the gallery's objects and tells the gallery what to show. Open hides the UI panels
 * below and shows either the last slot or one requested through a static; Close undoes this in
 * turn. Page turns go through ShowObject, which keeps the index, the labels and the gallery view
 * together, and a timer run down in Update limits how fast they follow each other.
 */
#include "game/UI/Window_Gallery.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiWidget.h"
#include "game/GameState.h"
#include "game/Gameplay/GameController.h"
#include "game/Looks/ItemPictures.h"
#include "game/ObjectGallery/Gallery.h"
#include "game/Progression/GameSettings.h"
#include "game/Services/Deployment.h"
#include "game/Services/NumberFormat.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/UiEvents.h"

namespace Tollendal::Joinwright::UI
{
using ObjectGallery::Gallery;

// The language is read at each call, so a changed language shows the next time a text is set.
std::string Window_Gallery::CountText(int a, int b)
{
    const std::string language = GameSettings::GetLanguage();
    return Cat(NumberFormat::Grouped(a, language), " / ", NumberFormat::Grouped(b, language));
}

void Window_Gallery::ResetStatics()
{
    s_OverrideIndex = -1;
    s_JustUnlockedNewObject = false;
}

void Window_Gallery::Open()
{
    GameWindow::Open();
    HideUiBelow();
    if (UiLabel* l = m_UnlockedCountLabel.Get())
        l->SetText(
            CountText(Gallery::GetUnlockedGalleryObjectCount(), Gallery::GetTotalGalleryObjectCount()));
    if (s_OverrideIndex < 0)
        ShowObject(m_CurrentIndex, true, false);
    else
    {
        m_CurrentIndex = s_OverrideIndex;
        // The request is used up here, so the next opening returns to m_CurrentIndex without the
        // reveal.
        s_OverrideIndex = -1;
        ShowObject(m_CurrentIndex, true, true);
    }
}

void Window_Gallery::Close()
{
    if (s_JustUnlockedNewObject) Gameplay::GameController::SendUIEvent(UiEvents::kOnButtonNextLevel);
    // Cleared after the event so that a later close doesn't ask for another level.
    s_JustUnlockedNewObject = false;
    Gallery::CloseGalleryView();
    RestoreUiBelow();
    GameWindow::Close();
}

void Window_Gallery::HideUiBelow()
{
    // A filled list means the panels are already hidden; the alphas saved first are kept.
    if (!m_HiddenPanels.empty()) return;
    SceneObject* ui = ScreenSystem::GetUICameraObject();
    const UiPanel* own = Object().GetComponent<UiPanel>();
    if (!ui || !own) return;
    // Screens, fingers and windows below this one fade out at once (their panels' alpha), so the
    // gallery camera's picture is all there is behind the window; they keep running.
    for (int i = 0; i < ui->ChildCount(); ++i)
    {
        SceneObject* child = ui->Child(i);
        UiPanel* p = child && child != &Object() ? child->GetComponent<UiPanel>() : nullptr;
        // Panels at this window's depth or above stay visible. Those already at alpha 0 are not
        // recorded, so restoring doesn't touch them.
        if (!p || p->GetDepth() >= own->GetDepth() || p->GetAlpha() <= 0) continue;
        // The old alpha is saved before it is overwritten: a panel at 0.5 comes back at 0.5, not
        // fully opaque.
        m_HiddenPanels.emplace_back(Handle<UiPanel>(p), p->GetAlpha());
        p->SetAlpha(0);
    }
}

void Window_Gallery::RestoreUiBelow()
{
    // Panels destroyed while the window was open no longer resolve and are skipped.
    for (const auto& [h, alpha] : m_HiddenPanels)
        if (UiPanel* p = h.Get()) p->SetAlpha(alpha);
    m_HiddenPanels.clear();
}

void Window_Gallery::Update()
{
    m_MovementDelayTimer -= Time::DeltaTime();
    // The timer starts at 0.45 after a page turn, and paging opens again once it has fallen below
    // 0. It isn't stopped there; the next turn sets it anew.
    if (m_MovementDelayTimer < 0) m_AllowMovement = true;
}

void Window_Gallery::ShowObject(int index, bool movingForward, bool playRevealEffect)
{
    if (UiLabel* l = m_CurrentLabel.Get())
        l->SetText(CountText(index + 1, Gallery::GetTotalGalleryObjectCount()));
    m_CurrentIndex = index;
    if (UiLabel* l = m_LockedHint.Get()) l->Object().SetActive(!Gallery::IsObjectUnlocked(index));
    Gallery::ShowGalleryObject(index, movingForward, playRevealEffect);
}

void Window_Gallery::OnNextObject()
{
    if (!m_AllowMovement) return;
    int index = m_CurrentIndex + 1;
    // With 12 objects, going on from index 11 gives 12, which wraps to 0. The direction passed on
    // is still forward.
    if (index >= Gallery::GetTotalGalleryObjectCount()) index = 0;
    ShowObject(index, true, false);
    m_AllowMovement = false;
    m_MovementDelayTimer = kMovementDelay;
}

void Window_Gallery::OnPrevObject()
{
    if (!m_AllowMovement) return;
    int index = m_CurrentIndex - 1;
    // Going back from index 0 of 12 gives -1, which wraps to 11, still passed on as a backward
    // move.
    if (index < 0) index = Gallery::GetTotalGalleryObjectCount() - 1;
    ShowObject(index, false, false);
    m_AllowMovement = false;
    m_MovementDelayTimer = kMovementDelay;
}

void Window_Gallery::CloseWindow()
{
    ScreenSystem::ShowWindow(WindowId::Gallery, false);
}

const MessageTable& Window_Gallery::Messages() const
{
    static const MessageTable table({
        JW_HANDLER(Window_Gallery, CloseWindow),
        JW_HANDLER(Window_Gallery, OnNextObject),
        JW_HANDLER(Window_Gallery, OnPrevObject),
    });
    return table;
}
} // namespace Tollendal::Joinwright::UI

// Covers more than the window's own statics, which also have a narrower reset for each game below.
void ResetSideWindowStatics()
{
    Tollendal::Joinwright::UI::Window_Gallery::ResetStatics();
    Tollendal::Joinwright::ObjectGallery::ResetGalleryStatics();
    Deployment::Reset();
    GameLooks::ResetItemPictures();
}

namespace
{
using Tollendal::Joinwright::GameStateKind;
using Tollendal::Joinwright::GameStateReset;
// The gallery's reward page is a game's; the deployment settings and the drawn pictures live across
// scene loads.
const GameStateReset kGalleryReset("Window_Gallery", GameStateKind::Play,
                                   Tollendal::Joinwright::UI::Window_Gallery::ResetStatics);
// The Session reset includes what the Play reset above does, and adds the gallery, the deployment
// settings and the item pictures.
const GameStateReset kSideWindowsReset("Side windows", GameStateKind::Session, ResetSideWindowStatics);
} // namespace
