/*
 * Plays levels by steering the pointer over the main screen's widgets. One endless routine looks
 * at the screen afresh on each pass, picks the first action that applies, runs it to its end as a
 * nested routine and starts over. Update records the meter button's position alongside, which the
 * screw routine uses to time its press. Since widgets can vanish while a routine is suspended,
 * they are mostly held through handles and tested again after a wait.
 */
#include "game/Autoplay/UiAutoplayer.h"

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiRoot.h"
#include "game/Gameplay/ChalkOutline.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/ShapeButton.h"
#include "game/Progression/GameSettings.h"
#include "game/UI/GameScreen.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/Screen_Main.h"
#include "game/UI/ShapesBarGrid.h"
#include "game/UI/Windows.h"

#include <algorithm>
#include <cmath>

namespace Tollendal::Joinwright::UI
{
using Gameplay::Level;
using Gameplay::Screw;

namespace
{
InputState& In()
{
    return Engine::Get().Input();
}

bool Active(const Handle<SceneObject>& o)
{
    return o && o->ActiveInHierarchy();
}

} // namespace

bool UiAutoplayer::IsActive()
{
    return s_Count > 0;
}

// m_Busy records that this instance was counted, so OnDestroy takes back exactly what was added
// here and leaves the count alone for a component that never woke.
void UiAutoplayer::Awake()
{
    m_Busy = true;
    ++s_Count;
}

void UiAutoplayer::Start()
{
    StartRoutine(_Play());
}

void UiAutoplayer::OnDestroy()
{
    if (m_Busy) s_Count = std::max(0, s_Count - 1);
    m_Busy = false;
    LogPressSummary();
}

void UiAutoplayer::Update()
{
    // The meter button's position this frame and the last, to aim one frame ahead.
    if (Screen_Main* main = MainScreen())
        if (SceneObject* button = main->ScrewButton())
        {
            // The old value has to be saved before the new one is read; the difference between the
            // two is the button's movement per frame.
            m_LastButtonX = m_ButtonX;
            m_ButtonX = button->GetTransform().LocalPosition().x;
        }
}

Screen_Main* UiAutoplayer::MainScreen() const
{
    GameScreen* s = ScreenSystem::GetCurrentScreen();
    return s ? dynamic_cast<Screen_Main*>(s) : nullptr;
}

// Goes from the object's local space to world space, then into the space of the UI root (or of the
// camera's own object when there is no root), and from there to pixels. Without a UI camera the
// result is the screen's origin.
Vec2 UiAutoplayer::ScreenPosition(const SceneObject& object, Vec2 localOffset)
{
    UiCamera* cam = UiCamera::For(object);
    if (!cam) return {0, 0};
    const SceneObject& space = cam->Root() ? cam->Root()->Object() : cam->Object();
    const Vec3 world = object.GetTransform().TransformPoint({localOffset.x, localOffset.y, 0});
    const Vec3 local = space.GetTransform().InverseTransformPoint(world);
    return cam->UiToScreen({local.x, local.y});
}

// Gives up at least one frame even when the time is zero, so the game can react between two
// actions.
Routine UiAutoplayer::_Pause(float headlessSeconds, float minSeconds, float maxSeconds)
{
    const float s = m_Headless ? headlessSeconds : Random::Range(minSeconds, maxSeconds);
    if (s > 0)
        co_await WaitSeconds{s};
    else
        co_await NextFrame{};
}

// The pointer arrives a frame before the press, and its position is taken again then because the
// target may have moved. Once pressed, the button is released whether or not the target still
// exists, so no press is left hanging. An empty handle makes this do nothing.
Routine UiAutoplayer::_Click(Handle<SceneObject> target)
{
    if (!target) co_return;
    In().MovePointer(ScreenPosition(*target));
    co_await NextFrame{};
    if (!target) co_return;
    In().MovePointer(ScreenPosition(*target));
    In().PressMouse(0);
    co_await NextFrame{};
    co_await NextFrame{};
    In().ReleaseMouse(0);
    co_await NextFrame{};
}

Routine UiAutoplayer::_AcceptDataUsage()
{
    auto* window = dynamic_cast<Window_DataUsage*>(ScreenSystem::FindWindow(GameWindow::WindowId::DataUsage));
    if (!window) co_return;
    Handle<Window_DataUsage> w(window);
    co_await _Pause(0.2f, 0.8f, 1.4f);
    if (!w || !w->m_AcceptToggle) co_return;
    // A click flips the toggle, so it is clicked only while off; otherwise an acceptance already
    // given would be taken back.
    if (!w->m_AcceptToggle->Value()) co_await _Click(Handle<SceneObject>(&w->m_AcceptToggle->Object()));
    co_await _Pause(0.1f, 0.4f, 0.7f);
    if (!w || !w->m_ButtonOkay) co_return;
    co_await _Click(Handle<SceneObject>(&w->m_ButtonOkay->Object()));
    co_await NextFrame{}; // the window leaves at the end of the frame of the click
    if (!w && GameSettings::m_PrivacyPolicyAccepted)
        Log::Info("[Autoplay] data-usage notice accepted with its toggle and okay button");
}

Routine UiAutoplayer::_DragActiveShape(Screen_Main* main)
{
    // The shape to drag is the one whose piece index equals that of the active outline. If the bar
    // has no such button, the routine ends and the main loop tries again later.
    const int piece = Level::GetActiveOutlinePieceIndex();
    ShapeButton* button = nullptr;
    for (const auto& h : main->ShapeButtons())
        if (ShapeButton* b = h.Get(); b && b->m_PieceIndex == piece) button = b;
    if (!button) co_return;
    Handle<SceneObject> held(&button->Object());
    co_await _Pause(0.1f, 0.3f, 0.7f);
    if (!held) co_return;
    // A big level's bar has pages: turn them with the arrows until the button shows.
    Handle<ShapesBarGrid> grid(dynamic_cast<ShapesBarGrid*>(main->m_ShapesGrid.Get()));
    // A button on another page is inactive in the hierarchy, which is what keeps the loop turning.
    // It stops when the grid does not know the button or the arrow needed is unavailable, and
    // after 64 turns at the latest.
    for (int turns = 0; turns < 64 && held && grid && !held->ActiveInHierarchy(); ++turns)
    {
        const int page = grid->PageOf(held.Get());
        if (page < 0) break;
        const Handle<SceneObject>& arrow =
            page > grid->Page() ? grid->m_NextPageButton : grid->m_PreviousPageButton;
        if (!arrow || !arrow->ActiveInHierarchy()) break;
        co_await _Click(arrow);
        co_await _Pause(0.02f, 0.15f, 0.3f);
    }
    if (!held || !held->ActiveInHierarchy()) co_return;

    // Where the outline lies on screen; any point above the bar's height counts as over it.
    const ScreenState& screen = Engine::Get().Screen();
    // Fallback target, used when there is no camera or outline, or when the outline's depth is not
    // positive.
    Vec2 to{screen.width * 0.5f, screen.height * 0.55f};
    std::vector<Gameplay::ChalkOutline*> outlines = Level::GetActiveOutlines();
    Camera* cam = Gameplay::GameController::ViewCamera();
    if (cam && !outlines.empty() && outlines.front())
    {
        const Vec3 s = cam->WorldToScreenPoint(outlines.front()->GetTransform().Position());
        if (s.z > 0)
            to = {std::clamp(s.x, 10.0f, screen.width - 10.0f), std::max(s.y, screen.height * 0.35f)};
    }
    const Vec2 from = ScreenPosition(*held);
    In().MovePointer(from);
    co_await NextFrame{};
    In().PressMouse(0);
    co_await NextFrame{};
    // In a window the drag takes 21 to 36 frames, which is 0.35 to 0.6 seconds at 60 frames per
    // second.
    const int steps = m_Headless ? 12 : int(std::lround(Random::Range(0.35f, 0.6f) * 60.0f));
    for (int i = 1; i <= steps; ++i)
    {
        const float t = float(i) / float(steps);
        // Smooth start and stop: a quarter of the way through the steps the pointer has covered
        // about 16% of the distance, at half exactly 50%. The last step has t = 1 and so ends on
        // the target.
        const float ease = t * t * (3 - 2 * t);
        In().MovePointer(from + (to - from) * ease);
        co_await NextFrame{};
    }
    co_await NextFrame{};
    In().ReleaseMouse(0);
    co_await NextFrame{};
}

// Aims at a drawn rating, presses, then holds or lets go early, and returns once the plank has
// been dealt with. The waits are capped by frame counts, so a bar or plank that never changes
// cannot hold the main loop for ever.
Routine UiAutoplayer::_Screw(Screen_Main* main)
{
    Handle<Screen_Main> screen(main);
    const Precision aim = NextRating();
    co_await _Pause(0.05f, 0.2f, 0.5f);
    // Wait for the sliding button to pass through the band aimed at (a second at most per sweep).
    for (int i = 0; i < 600; ++i)
    {
        if (!screen || !screen->IsScrewButtonBarVisible()) co_return;
        // Assumes the button moves as far in the next frame as in the last: from 40 to 46 gives
        // 52. If no frame fits within 600, the press is made anyway, at whatever rating results.
        const float predicted = m_ButtonX + (m_ButtonX - m_LastButtonX);
        if (Autoplay::AimsAt(aim, predicted)) break;
        co_await NextFrame{};
    }
    if (!screen) co_return;
    // A little below the meter, inside the bar at every screen size (the offset is in UI units).
    In().MovePointer(ScreenPosition(*screen->m_ScrewButtonBar.Get(), {0, -60}));
    In().PressMouse(0);
    co_await NextFrame{};
    if (!screen) co_return;
    // Notes the rating the game gave, which can differ from the one aimed at, and only if the bar
    // took the press.
    if (screen->IsScrewButtonPressed()) NotePress(Screen_Main::m_ScrewPrecision);
    Log::Debug(Cat("[Autoplay] aimed ", Autoplay::RatingName(aim), ", rated ",
                   Autoplay::RatingName(Screen_Main::m_ScrewPrecision)));
    const bool early = Random::Value() < m_EarlyReleaseChance;
    if (early)
        co_await WaitSeconds{0.3f};
    else
        for (int i = 0; i < 60 * 60 && screen && (screen->IsScrewButtonPressed()); ++i)
            co_await NextFrame{};
    In().ReleaseMouse(0);
    co_await NextFrame{};
    // The screws go in by themselves after an early release; wait for the plank to be handed over.
    for (int i = 0; i < 60 * 60 && screen && Level::GetActivePlank() && !Screen_Main::m_ShowScrewButtonBar &&
                    !Level::HasLevelBeenCompleted() && Screen_Main::m_HideShapesBar;
         ++i)
        co_await NextFrame{};
}

// The order of the checks is their priority: the data-usage notice, the level's time budget, the
// reward, the next level, the wait blocker, the screw meter and last a new shape. Each pass begins
// by waiting a frame, so a "continue" cannot spin within one frame. The main screen is looked up
// again after waits, as it may have been replaced.
Routine UiAutoplayer::_Play()
{
    for (;;)
    {
        co_await NextFrame{};
        Screen_Main* main = MainScreen();
        if (!main || !ScreenSystem::m_UserInputEnabled) continue;

        if (ScreenSystem::FindWindow(GameWindow::WindowId::DataUsage))
        {
            co_await _AcceptDataUsage();
            continue;
        }
        if (!(main = MainScreen())) continue;

        // Level budget: a level that cannot be finished by play is ended with the F3 key.
        Level* level = Level::Instance();
        if (level && Level::GetPieceCount() > 0 && !Level::HasLevelBeenCompleted())
        {
            // A negative start time means that no level is being timed. The piece count is kept
            // from the same moment, so the budget stays fixed during the level; four pieces give
            // 90 + 4 * 25 = 190 game seconds.
            if (m_LevelStartedAt < 0)
            {
                m_LevelStartedAt = Time::GameTime();
                m_LevelPieces = Level::GetPieceCount();
            }
            if (Time::GameTime() - m_LevelStartedAt > m_Budget.Seconds(m_LevelPieces))
            {
                Log::Warning("[Autoplay] the level could not be finished by play; finishing it with F3");
                In().TapKey(Key::F3);
                ++m_ForcedLevels;
                // Restarts the timing: should the level still be unfinished on the next pass, it
                // gets a whole new budget before the key is tapped again.
                m_LevelStartedAt = -1;
                continue;
            }
        }
        else
            m_LevelStartedAt = -1;

        // A person watches the stars land before tapping the reward.
        if (main->IsCollectRewardAllowed() && !main->IsLevelEndRunning())
        {
            co_await _Pause(0.2f, 0.6f, 1.2f);
            if ((main = MainScreen()) && main->m_GalleryProgressBar)
                co_await _Click(Handle<SceneObject>(&main->m_GalleryProgressBar->Object()));
            continue;
        }
        if (Active(main->m_NextLevelButtonSingle) && !main->IsLevelEndRunning())
        {
            co_await _VisitWindows();
            co_await _Pause(0.2f, 0.6f, 1.2f);
            if ((main = MainScreen()) && Active(main->m_NextLevelButtonSingle))
                co_await _Click(main->m_NextLevelButtonSingle);
            // Wait for the next level to come in.
            co_await WaitSeconds{1.2f};
            continue;
        }
        if (Active(main->m_WaitBlocker)) continue;
        if (Active(main->m_ScrewButtonBar) && main->IsScrewButtonBarVisible())
        {
            co_await _Screw(main);
            continue;
        }
        // A new shape is dragged only when no plank is in play, an outline is waiting and the bar
        // is really on show.
        if (level && !Level::HasLevelBeenCompleted() && !Screen_Main::m_HideShapesBar &&
            !Level::GetActivePlank() && Level::GetActiveOutlinePieceIndex() >= 0 && Active(main->m_ShapesBar))
        {
            co_await _DragActiveShape(main);
            // Let the plank start its fall (or the refused shape return) before looking again.
            co_await WaitSeconds{0.2f};
        }
    }
}
} // namespace Tollendal::Joinwright::UI
