#include "game/Autoplay/AutoPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/Gameplay/ChalkOutline.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Gameplay/Plank.h"
#include "game/Gameplay/ShapeButton.h"
#include "game/Levels/PuzzleLevel.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/Screen_Main.h"

#include <algorithm>

using Tollendal::Joinwright::Gameplay::ChalkOutline;
using Tollendal::Joinwright::Gameplay::GameController;
using Tollendal::Joinwright::Gameplay::Level;
using Tollendal::Joinwright::Gameplay::LevelLoader;
using Tollendal::Joinwright::Gameplay::Plank;
using Tollendal::Joinwright::Gameplay::PuzzleLevel;
using Tollendal::Joinwright::UI::Screen_Main;
using Tollendal::Joinwright::UI::ScreenSystem;
using Tollendal::Joinwright::UI::ShapeButton;

namespace
{
/// A board that has not started this long after its level object appeared is not going to.
constexpr double kStartBudgetSeconds = 15.0;
/// The same shape refused this often means the level cannot take it.
constexpr int kMaxRefusedDrops = 3;
/// Where the shapes bar sits, as a share of the screen height.
constexpr float kBarHeightShare = 0.1f;
/// A drop aims at least this high: well above the lowest 30 % that cancels hovering.
constexpr float kMinDropHeightShare = 0.4f;
} // namespace

void AutoPlayer::OnDestroy()
{
    ClearShapesBar();
}

void AutoPlayer::Update()
{
    // With a user interface on screen the main screen leads the level flow; the UI's own player
    // acts through its widgets, and this one stands aside.
    if (ScreenSystem::GetUIRoot())
    {
        if (m_Play) StopRoutine(m_Play);
        m_Holding = false;
        m_Level.Reset();
        return;
    }
    Level* level = Level::Instance();
    if (level != m_Level.Get())
    {
        if (m_Play) StopRoutine(m_Play);
        m_Holding = false;
        ClearShapesBar();
        m_Level = Handle<Level>(level);
        m_LevelSeenAt = Time::GameTime();
        m_LevelStarted = false;
    }
    if (!level) return;

    const double age = Time::GameTime() - m_LevelSeenAt;
    if (!m_LevelStarted)
    {
        PuzzleLevel* puzzle = level->m_PuzzleLevel.Get();
        if (Level::GetPieceCount() > 0 && puzzle && puzzle->IsLevelInitialized())
        {
            m_LevelStarted = true;
            BuildShapesBar();
            m_Play = StartRoutine(_PlayLevel());
        }
        else if (age > kStartBudgetSeconds)
            SkipLevel(Cat("its board did not start within ", kStartBudgetSeconds, " s"));
        return;
    }

    // The screw button is held: one screw request per frame, as the main screen makes them.
    if (m_Holding)
    {
        Level::ScrewActivePlank(m_Rating);
        if (!Level::GetActivePlank())
        {
            m_Holding = false;
            Screen_Main::m_HideShapesBar = false;
            Level::StopScrewing();
        }
    }

    const double budget = m_Budget.Seconds(Level::GetPieceCount());
    if (!Level::HasLevelBeenCompleted() && age > budget)
        SkipLevel(Cat("it did not end within ", budget, " s of play"));
}

void AutoPlayer::SkipLevel(const std::string& reason)
{
    const std::string name = m_Level ? m_Level->LevelName() : std::string();
    Log::Warning(Cat("Autoplay: level \"", name.empty() ? std::string("(unknown)") : name,
                     "\" cannot be played to its end (", reason, "); going on with the next level"));
    ++m_Skipped;
    if (m_Play) StopRoutine(m_Play);
    m_Holding = false;
    ClearShapesBar();
    m_LevelStarted = false;
    m_LevelSeenAt = Time::GameTime();
    LevelLoader::LoadNextLevel();
    // The next Update sees the new board (or none, when there is nothing left to load).
}

Routine AutoPlayer::_Pause()
{
    if (m_Headless) co_return;
    co_await WaitSeconds{Random::Range(m_PauseMin, m_PauseMax)};
}

Routine AutoPlayer::_PlayLevel()
{
    // In a window, let the board slide in before reaching for the first shape.
    if (!m_Headless) co_await WaitSeconds{1.0f};
    int refusedPiece = -1, refusals = 0;
    while (m_Level && !Level::HasLevelBeenCompleted())
    {
        const int unfinishable = Level::GetUnfinishablePieceIndex();
        if (unfinishable >= 0)
        {
            const auto planks = Level::GetAllPlanks();
            std::string why = "it can never be finished";
            for (Plank* p : planks)
                if (p && p->m_PieceIndex == unfinishable)
                    why = !p->HasScrews()    ? "it has no screws"
                          : !p->HasOutline() ? "its outline is missing"
                                             : "one of its screws cannot be driven";
            SkipLevel(Cat("piece ", unfinishable, ": ", why));
            co_return;
        }
        const int piece = Level::GetActiveOutlinePieceIndex();
        if (piece < 0 || Level::GetActivePlank())
        {
            co_await NextFrame{};
            continue;
        }

        co_await _Pause();
        if (!m_Level) co_return;
        co_await _Drag(piece);
        if (!m_Level) co_return;

        // Accepted: the plank falls in and creates its screws, then becomes the active plank.
        // Refused: its outline stays active and the shape is tried again.
        while (m_Level && !Level::GetActivePlank() && Level::GetActiveOutlinePieceIndex() != piece &&
               !Level::HasLevelBeenCompleted() && Level::GetUnfinishablePieceIndex() < 0)
            co_await NextFrame{};
        if (!m_Level) co_return;
        if (!Level::GetActivePlank())
        {
            if (Level::GetActiveOutlinePieceIndex() == piece)
            {
                refusals = piece == refusedPiece ? refusals + 1 : 1;
                refusedPiece = piece;
                if (refusals >= kMaxRefusedDrops)
                {
                    SkipLevel(Cat("piece ", piece, ": its shape was refused ", refusals, " times"));
                    co_return;
                }
            }
            continue;
        }

        co_await _Pause();
        if (!m_Level || !Level::GetActivePlank()) continue;
        // The press, as the main screen makes it: rate, show the rating, then hold.
        m_Rating = NextRating();
        NotePress(m_Rating);
        Screen_Main::ReportScrewPress(m_Rating);
        m_Holding = true;
        while (m_Holding && m_Level)
            co_await NextFrame{};
    }
}

Routine AutoPlayer::_Drag(int pieceIndex)
{
    ShapeButton* button = ButtonFor(pieceIndex);
    if (!button)
    {
        // The bar lost its button (e.g. a refused drop that destroyed nothing): lay it out again.
        BuildShapesBar();
        button = ButtonFor(pieceIndex);
    }
    if (!button) co_return;
    Handle<ShapeButton> held(button);
    const Vec2 from = ButtonScreenPosition(pieceIndex);
    const Vec2 to = OutlineScreenPosition();
    button->OnDragDropStart(from);
    if (m_Headless)
    {
        button->OnDragDropMove(to, to - from);
        button->OnDragDropEnd(to, nullptr);
        co_return;
    }
    Vec2 last = from;
    for (float t = 0.0f; t < m_DragSeconds;)
    {
        co_await NextFrame{};
        if (!held) co_return;
        t += Time::DeltaTime();
        const float s = Math::Clamp01(t / m_DragSeconds);
        const float eased = s * s * (3.0f - 2.0f * s);
        const Vec2 p = Math::Lerp(from, OutlineScreenPosition(), eased);
        held->OnDragDropMove(p, p - last);
        last = p;
    }
    co_await NextFrame{};
    if (held) held->OnDragDropEnd(last, nullptr);
    (void)to;
}

void AutoPlayer::BuildShapesBar()
{
    ClearShapesBar();
    SceneObject* bar = SceneObject::Create("Autoplay Shapes Bar", &Object());
    m_ShapesBar = Handle<SceneObject>(bar);
    const int count = Level::GetPieceCount();
    for (int i = 0; i < count; ++i)
    {
        SceneObject* b = SceneObject::Create(Cat("Shape Button ", i + 1), bar);
        b->AddComponent<ShapeButton>()->Init(i);
    }
    // Only shapes whose plank is still waiting belong in the bar.
    for (Plank* p : Level::GetAllPlanks())
        if (p && p->IsPlaced())
            if (ShapeButton* sb = ButtonFor(p->m_PieceIndex)) SceneObject::DestroyImmediate(&sb->Object());
}

void AutoPlayer::ClearShapesBar()
{
    if (SceneObject* bar = m_ShapesBar.Get()) SceneObject::DestroyImmediate(bar);
    m_ShapesBar.Reset();
}

ShapeButton* AutoPlayer::ButtonFor(int pieceIndex) const
{
    SceneObject* bar = m_ShapesBar.Get();
    if (!bar) return nullptr;
    for (int i = 0; i < bar->ChildCount(); ++i)
    {
        SceneObject* child = bar->Child(i);
        if (child->IsDestroyQueued()) continue;
        if (ShapeButton* b = child->GetComponent<ShapeButton>(); b && b->m_PieceIndex == pieceIndex) return b;
    }
    return nullptr;
}

Vec2 AutoPlayer::ButtonScreenPosition(int pieceIndex) const
{
    const int count = std::max(1, Level::GetPieceCount());
    const float w = float(Screen::Width()), h = float(Screen::Height());
    return {w * (float(pieceIndex) + 0.5f) / float(count), h * kBarHeightShare};
}

Vec2 AutoPlayer::OutlineScreenPosition() const
{
    const float w = float(Screen::Width()), h = float(Screen::Height());
    Vec2 target(w * 0.5f, h * 0.6f);
    Camera* cam = GameController::ViewCamera();
    for (ChalkOutline* outline : Level::GetActiveOutlines())
    {
        if (!outline || !cam) break;
        const Vec3 s = cam->WorldToScreenPoint(outline->GetTransform().Position());
        if (s.z > 0.0f && s.x >= 0.0f && s.x <= w && s.y >= 0.0f && s.y <= h) target = Vec2(s.x, s.y);
        break;
    }
    target.y = std::max(target.y, h * kMinDropHeightShare);
    return target;
}
