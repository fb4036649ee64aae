/*
 * Plays a scripted session in the board editor through simulated pointer and key input and writes
 * down what the editor did. Start finds the editor and its panels, builds the driver and launches
 * _Session, a coroutine that awaits smaller gesture routines; these yield between move, press and
 * release so the editor can react to each. Results go to a journal and, for the first failure, to
 * a separate text. Both sit with the finished flag in one static object, so they can be read
 * through the static getters without the component.
 */
#include "editor/BoardEditor/BoardEditorAutoplay.h"

#include "editor/BoardEditor/EditorHandles.h"
#include "editor/BoardEditor/LevelEditor.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "game/GameState.h"
#include "game/Levels/BoardLevel.h"

#include <cmath>

namespace
{
struct Statics
{
    bool finished = false;
    std::string failure; ///< why the session did not do all it should ("" when it did)
    std::vector<std::string> journal;
};
// A function-local static is built on first use, so the order in which other globals are set up
// does not matter.
Statics& S()
{
    static Statics s;
    return s;
}
// The reset assigns a whole fresh object, so a field added to Statics is cleared without a change
// here.
const Tollendal::Joinwright::GameStateReset kStaticsReset("Board editor designer",
                                                          Tollendal::Joinwright::GameStateKind::Session,
                                                          [] { S() = Statics{}; });

std::string Rounded(float v)
{
    return std::to_string(int(std::lround(v)));
}

/// Signed difference b - a of two angles in degrees, in (-180, 180].
float AngleDelta(float a, float b)
{
    // fmod keeps the sign of b - a and leaves less than a full turn, so one correction is enough:
    // from 350 to 10 gives -340, then 20; from 10 to 350 gives 340, then -20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
} // namespace

bool BoardEditorAutoplay::SessionFinished()
{
    return S().finished;
}

const std::string& BoardEditorAutoplay::SessionFailure()
{
    return S().failure;
}

// Records a failure but does not stop the session: a caller that cannot go on must return by
// itself. Only the first reason is kept, since later ones are often its consequences; the journal
// gets them all.
void BoardEditorAutoplay::Fail(const std::string& why)
{
    Note(why);
    if (S().failure.empty()) S().failure = why;
    Log::Error("Board editor autoplay: " + why);
}

Routine BoardEditorAutoplay::Reveal(std::string widget)
{
    // A panel too short for its list (a small window) is scrolled, as a person would: down, then up.
    const std::string panel = widget.substr(0, widget.find('/'));
    // Tests two points 40 % of the item's height above and below its centre, so an item 20 high
    // needs its middle 16 inside the panel. A panel that cannot be found does not count against
    // the item; an item that cannot be found is not shown.
    auto shown = [&]
    {
        const EditorUi* ui = EditorUi::Current();
        const auto item = ui ? ui->ItemRect(widget) : std::nullopt;
        const auto inside = ui ? ui->ItemRect(panel) : std::nullopt;
        return item && (!inside || (inside->Contains(item->Center() - Vec2(0, item->height * 0.4f)) &&
                                    inside->Contains(item->Center() + Vec2(0, item->height * 0.4f))));
    };
    // At most 30 steps one way and 30 back, so a widget that does not exist ends the search too;
    // Click and DragFromPalette then report it. The pause lets the panel lay itself out before the
    // next look.
    for (int i = 0; i < 60 && !shown(); ++i)
    {
        if (auto at = m_Driver->Find(panel)) m_Driver->MoveTo(*at);
        Engine::Get().Input().Scroll(i < 30 ? -1.0f : 1.0f);
        co_await Pause(1);
    }
}

const std::vector<std::string>& BoardEditorAutoplay::LastJournal()
{
    return S().journal;
}

void BoardEditorAutoplay::Start()
{
    m_Editor = Object().GetComponent<LevelEditor>();
    EditorUi* ui = EditorUi::Current();
    if (!m_Editor || !ui)
    {
        // Finished is set here as well, or whoever polls SessionFinished would wait for a session
        // that does not start.
        Log::Error("Board editor autoplay: the scene has no board editor or no editor panels; nothing to do");
        S().finished = true;
        return;
    }
    // The driver must exist before the routine starts, as the gestures use m_Driver unchecked.
    m_Driver = std::make_unique<EditorUiDriver>(Engine::Get(), *ui);
    S().journal.clear();
    StartRoutine(_Session());
}

void BoardEditorAutoplay::OnDestroy()
{
    m_Driver.reset();
}

// The frame number goes to the log only, so journal lines do not change with timing.
void BoardEditorAutoplay::Note(const std::string& line)
{
    m_Journal.push_back(line);
    S().journal.push_back(line);
    Log::Info(Cat("Board editor autoplay (frame ", Engine::Get().Frame(), "): ", line));
}

// Board points are flat: the second component is the board's z, not its height. Without a
// validator or a main camera the result is the screen origin.
Vec2 BoardEditorAutoplay::ScreenAt(Vec2 boardXZ) const
{
    const LevelValidator* v = m_Editor->Validator();
    const Camera* cam = Camera::Main();
    if (!v || !cam) return Vec2(0.0f);
    const Vec3 s =
        cam->WorldToScreenPoint(v->GetTransform().TransformPoint(Vec3(boardXZ.x, 0.0f, boardXZ.y)));
    return Vec2(s.x, s.y);
}

Routine BoardEditorAutoplay::Pause(int frames)
{
    // Headless, or at a pace of zero, the pause counts real frames. Otherwise each "frame" becomes
    // 0.12 s times the pace, slow enough to watch: Pause(2) at pace 1 waits 0.24 s.
    const float pace = m_Headless ? 0.0f : EditorUiDriver::DesignerPace();
    if (pace <= 0)
        for (int i = 0; i < frames; ++i)
            co_await NextFrame{};
    else
        co_await WaitSeconds{0.12f * pace * float(frames)};
}

Routine BoardEditorAutoplay::Click(std::string widget)
{
    co_await Reveal(widget);
    if (!m_Driver->PointAt(widget)) Fail("missing widget " + widget);
    co_await Pause();
    m_Driver->Press(0);
    // Press and release fall in different frames, so the panels can see the button go down and
    // then up.
    co_await Pause(1);
    m_Driver->Release(0);
    co_await Pause();
}

Routine BoardEditorAutoplay::Hover(std::string widget)
{
    m_Driver->PointAt(widget);
    co_await Pause(3);
    Note("hover " + widget + ": " +
         (m_Editor->m_ErrorPanelShown ? m_Editor->m_ErrorText : std::string("(nothing)")));
    // Leaves the widget for a spot on the board, so that its hover does not carry over into the
    // next step.
    m_Driver->MoveTo(ScreenAt({0.0f, 6.5f}));
    co_await Pause();
}

Routine BoardEditorAutoplay::DragOnBoard(Vec2 from, Vec2 to, int button)
{
    m_Driver->MoveTo(ScreenAt(from));
    co_await Pause();
    m_Driver->Press(button);
    co_await Pause(1);
    // Moves in quarters, with a pause after each, so the editor sees a drag and not one jump: from
    // x 0 to 2 it stops at 0.5, 1, 1.5 and 2.
    for (int i = 1; i <= 4; ++i)
    {
        m_Driver->MoveTo(ScreenAt(from + (to - from) * (float(i) / 4.0f)));
        co_await Pause(1);
    }
    m_Driver->Release(button);
    co_await Pause();
}

Routine BoardEditorAutoplay::DragFromPalette(std::string widget, Vec2 to)
{
    co_await Reveal(widget);
    if (!m_Driver->PointAt(widget)) Fail("missing widget " + widget);
    const auto from = m_Driver->Find(widget);
    co_await Pause();
    m_Driver->Press(0);
    co_await Pause(2); // the panels see the press before the pointer moves off the button
    // The palette button is known in pixels and the target in board units, so the target is
    // converted first and the path runs in screen space.
    const Vec2 start = from.value_or(Vec2(0.0f)), end = ScreenAt(to);
    for (int i = 1; i <= 6; ++i)
    {
        m_Driver->MoveTo(start + (end - start) * (float(i) / 6.0f));
        co_await Pause(1);
    }
    m_Driver->Release(0);
    co_await Pause();
}

Routine BoardEditorAutoplay::ClickOnBoard(Vec2 at, int button)
{
    m_Driver->MoveTo(ScreenAt(at));
    co_await Pause();
    m_Driver->Press(button);
    co_await Pause(1);
    m_Driver->Release(button);
    co_await Pause();
}

Routine BoardEditorAutoplay::DragScrewTo(Vec2 to)
{
    SceneObject* stuff = m_Editor->m_SceneStuff.Get();
    SceneObject* spawner = stuff ? stuff->Find("Screw Spawner") : nullptr;
    const Camera* cam = Camera::Main();
    if (!spawner || !cam)
    {
        Fail("no screw source");
        co_return;
    }
    // The spawner's world position is projected directly: ScreenAt would take it as a point on the
    // board.
    const Vec3 s = cam->WorldToScreenPoint(spawner->GetTransform().Position());
    m_Driver->MoveTo(Vec2(s.x, s.y));
    co_await Pause();
    m_Driver->Press(0);
    co_await Pause(1);
    const Vec2 start = Vec2(s.x, s.y), end = ScreenAt(to);
    for (int i = 1; i <= 4; ++i)
    {
        m_Driver->MoveTo(start + (end - start) * (float(i) / 4.0f));
        co_await Pause(1);
    }
    m_Driver->Release(0);
    co_await Pause();
}

Routine BoardEditorAutoplay::_Session()
{
    LevelEditor& e = *m_Editor;
    co_await Pause(4);
    co_await Hover("Board/Save"); // the empty board

    // Two pieces from the palette; each appears selected at the centre and is dragged into place.
    const Vec2 a{-1.5f, 2.5f}, b{1.5f, -2.5f};
    // The first is dragged from the palette straight onto its place; the second is clicked (it appears
    // at the board's centre) and then dragged there.
    co_await DragFromPalette("Wood pieces/Plank_Wide", a);
    const Vec2 grip{-0.5f, 0.5f}; // a point inside the L
    co_await Click("Wood pieces/L_Shape picture");
    // Start and end differ by exactly b, so a piece lying at the centre ends at b wherever it is
    // gripped.
    co_await DragOnBoard(grip, b + grip, 0);
    const auto pieces = e.Validator()->Pieces();
    Note("pieces " + std::to_string(pieces.size()));
    // The session stops here because the next lines index both pieces, taking the first as the
    // plank and the second as the L.
    if (pieces.size() != 2)
    {
        Fail("expected 2 pieces on the board, found " + std::to_string(pieces.size()));
        S().finished = true;
        co_return;
    }
    Handle<Plank_Editor> plank(pieces[0]), ell(pieces[1]);

    // One more drag, measured in board units.
    const Vec3 before = plank->GetTransform().LocalPosition();
    co_await DragOnBoard(a, a + Vec2(0.5f, 0.5f), 0);
    const Vec3 after = plank->GetTransform().LocalPosition();
    // Four characters keep two decimals of a positive distance: 0.500000 is noted as 0.50.
    Note("drag " + std::to_string(after.x - before.x).substr(0, 4) + " " +
         std::to_string(after.z - before.z).substr(0, 4));

    // Four turns of the plank: 14, 15 and 25 pixels to the right, then 30 up.
    const Vec2 centre =
        Vec2(plank->GetTransform().LocalPosition().x, plank->GetTransform().LocalPosition().z);
    for (Vec2 d : {Vec2(14, 0), Vec2(15, 0), Vec2(25, 0), Vec2(0, 30)})
    {
        // Each turn is measured from the angle the last one left, and AngleDelta keeps a step
        // across 360 small.
        const float y0 = plank->GetTransform().LocalEulerAngles().y;
        const Vec2 p = ScreenAt(centre);
        m_Driver->MoveTo(p);
        co_await Pause();
        m_Driver->Press(1);
        co_await Pause(1);
        m_Driver->MoveTo(p + d);
        co_await Pause(2);
        m_Driver->Release(1);
        co_await Pause();
        Note("turn " + Rounded(AngleDelta(y0, plank->GetTransform().LocalEulerAngles().y)));
    }
    co_await Hover("Board/Save"); // bare pieces

    // Three screws from the tray: one onto each piece, one beside them (removed on release).
    co_await DragScrewTo(centre);
    co_await DragScrewTo(b + Vec2(-0.5f, -0.9f));
    co_await DragScrewTo({3.8f, 6.2f});
    Note("screws " + std::to_string(e.Validator()->Screws().size()));

    // Flip the L: its screw stays where it is in the world.
    Screw_Editor* onEll = ell->Object().GetComponentInChildren<Screw_Editor>();
    const Vec3 screwBefore = onEll ? onEll->GetTransform().Position() : Vec3(0.0f);
    co_await ClickOnBoard(b + Vec2(-0.5f, 0.5f), 2);
    const Vec3 screwAfter = onEll ? onEll->GetTransform().Position() : Vec3(0.0f);
    // The tolerance absorbs float rounding from the flip's transforms.
    Note("flip z " + Rounded(ell->GetTransform().LocalEulerAngles().z) + " screw moved " +
         (glm::length(screwAfter - screwBefore) < 1e-3f ? "no" : "yes"));

    // Up to nine screws, the explanation, and Delete on the last one.
    for (int i = 0; i < 7; ++i)
        co_await DragScrewTo(i % 2 ? centre + Vec2(0.35f * float(i) - 1.0f, 0.0f)
                                   : b + Vec2(0.5f, 0.3f * float(i) - 0.6f));
    // The loop aimed four screws at the L (z offsets -0.6, 0, 0.6, 1.2) and three at the plank (x
    // offsets -0.65, 0.05, 0.75); with the two already placed that makes nine if all hold.
    Note("screws " + std::to_string(e.Validator()->Screws().size()));
    co_await Hover("Board/Save");
    const auto screws = e.Validator()->Screws();
    if (!screws.empty())
    {
        // Back from world to board coordinates, which ClickOnBoard expects; the click picks the
        // screw that Delete then acts on.
        const Vec3 local =
            e.Validator()->GetTransform().InverseTransformPoint(screws.back()->GetTransform().Position());
        co_await ClickOnBoard({local.x, local.z}, 0);
        Engine::Get().Input().TapKey(Key::Delete);
        co_await Pause();
    }
    Note("screws " + std::to_string(e.Validator()->Screws().size()));
    co_await Hover("Board/Save"); // valid now: nothing to explain
    co_await Hover("Board/Play");

    // Save under the generated name.
    co_await Click("Board/Save");
    // A copy, because the field is cleared and retyped below, and the name is needed again to load
    // the board.
    const std::string name = e.m_SaveLevel_NameField;
    Note("name " + name);
    co_await Click("Save level/Save");
    while (e.IsSaving())
        co_await NextFrame{};
    Note("saved " + e.m_LastSavedName);

    // Saving again under the same name asks first.
    co_await Click("Board/Save");
    co_await Click("Save level/Name");
    InputState& keys = Engine::Get().Input();
    // Ctrl+A selects the old name and Delete removes it. Ctrl is released before the second round,
    // so Delete arrives as a plain key.
    for (Key k : {Key::A, Key::Delete})
    {
        if (k == Key::A) keys.PressKey(Key::LeftCtrl);
        keys.PressKey(k);
        co_await Pause(1);
        keys.ReleaseKey(k);
        keys.ReleaseKey(Key::LeftCtrl);
        co_await Pause(1);
    }
    keys.AddText(name); // typed over the generated name
    co_await Pause();
    Note("typed " + e.m_SaveLevel_NameField);
    co_await Click("Save level/Save");
    Note(std::string("overwrite dialog ") + (e.m_SaveOverwritePanelShown ? "shown" : "not shown"));
    co_await Click("Overwrite?/Overwrite");
    while (e.IsSaving())
        co_await NextFrame{};

    // The play test, played by the game's built-in player.
    const int done = e.PlayTestsDone();
    co_await Click("Board/Play");
    Note(std::string("play test ") + (LevelEditor::IsPlayTesting() ? "started" : "not started"));
    float waited = 0;
    // The limit is counted in the engine's deltaTime, not in wall-clock time.
    while (LevelEditor::IsPlayTesting() && waited < m_PlayTestTimeout)
    {
        co_await NextFrame{};
        waited += Engine::Get().Time().deltaTime;
    }
    if (LevelEditor::IsPlayTesting())
    {
        Fail("play test timed out: Escape");
        Engine::Get().Input().TapKey(Key::Escape);
        co_await Pause(2);
    }
    // Resumed means both that a test was counted as done and that the editor is back in its
    // default mode.
    Note(std::string("resumed ") +
         (e.PlayTestsDone() > done && e.Mode() == LevelEditor::EEditMode::Default ? "yes" : "no"));

    // The stored board reads back as the board on screen.
    std::string error;
    auto stored = BoardLevelIO::Load(name, error);
    auto now = e.Validator()->CreateLevelSetup(name);
    // Both results are checked before they are dereferenced; a failed load adds its error text to
    // the note.
    Note(std::string("reload ") + (stored && now && *stored == *now ? "matches" : "differs " + error));
    if (e.PlayTestsDone() <= done || e.Mode() != LevelEditor::EEditMode::Default)
        Fail("the editor did not resume");
    if (!(stored && now && *stored == *now)) Fail("the saved board does not read back as the board");
    co_await Pause(4);
    // Set last, since a run may end as soon as it is seen: notes and failures must be in place by
    // then.
    S().finished = true;
}
