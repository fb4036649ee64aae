/*
 * Plays the editor from an empty session to a saved level in one coroutine, spread over frames so
 * that the panels can react to each simulated input. Start launches Run, whose local lambdas turn
 * widget paths and polygon points into pointer moves and clicks, while the geometry helpers choose
 * where on an outline or inside a piece to aim. Each step needs the panel, polygon or pieces left
 * by the step before. The lambdas share one failure text; a stage that finds it set jumps to the
 * common ending.
 */
#include "editor/PuzzleEditor/PuzzleEditorAutoplay.h"

#include "editor/EditorUi/EditorUiDriver.h"
#include "editor/PuzzleEditor/PuzzleEditorSession.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cmath>

namespace Tollendal::Joinwright::Editor
{
namespace
{
using Points = std::vector<Vec2>;

// Even-odd test: counts the edges that a ray from p towards +x crosses; an odd count means inside.
// In the square (0,0) to (4,4), p = (1,2) crosses just the right edge and is inside, while (-1,2)
// crosses two and is outside. A level edge has both ends on the same side of p.y, so the first
// condition rejects it before the division by its zero height.
bool Inside(const Points& poly, Vec2 p)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

// The distance carries no sign, so a point outside gets a positive value too; DeepestPoint
// therefore asks Inside first.
float EdgeDistance(const Points& poly, Vec2 p)
{
    float best = 1e30f;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    {
        const Vec2 a = poly[j], ab = poly[i] - a;
        // t is the foot of the perpendicular as a fraction of the edge, clamped to its ends: for
        // the edge (0,0) to (4,0) and p = (6,2) it is 1.5, clamped to 1, which measures to (4,0).
        // The floor of 1e-12 keeps a zero-length edge from dividing by zero.
        const float t = std::clamp(glm::dot(p - a, ab) / std::max(1e-12f, glm::dot(ab, ab)), 0.0f, 1.0f);
        best = std::min(best, glm::length(p - (a + ab * t)));
    }
    return best;
}

/// The inside point farthest from the outline (a coarse search, then a finer one around it).
Vec2 DeepestPoint(const Points& poly)
{
    Vec2 lo(1e30f), hi(-1e30f);
    for (Vec2 p : poly)
    {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The centre of the box is the answer when no sample falls inside, as can happen with a very
    // thin shape.
    Vec2 best = (lo + hi) * 0.5f;
    float bestD = -1;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass samples 25 by 25 points. A box 48 wide gives steps of 2; the second pass then
        // spans 4 to either side of the best point in steps of about 0.33.
        const Vec2 size = (hi - lo) / 24.0f;
        const Vec2 from = lo;
        for (int y = 0; y <= 24; ++y)
            for (int x = 0; x <= 24; ++x)
            {
                const Vec2 p = from + Vec2(float(x), float(y)) * size;
                if (!Inside(poly, p)) continue;
                const float d = EdgeDistance(poly, p);
                if (d > bestD)
                {
                    bestD = d;
                    best = p;
                }
            }
        lo = best - size * 2.0f;
        hi = best + size * 2.0f;
    }
    return best;
}

int NearestVertex(const Points& poly, Vec2 to)
{
    int best = 0;
    for (size_t i = 1; i < poly.size(); ++i)
        if (glm::length(poly[i] - to) < glm::length(poly[size_t(best)] - to)) best = int(i);
    return best;
}

Vec2 Screen(const Camera& cam, Vec3 world)
{
    const Vec3 s = cam.WorldToScreenPoint(world);
    return {s.x, s.y};
}
} // namespace

void PuzzleEditorAutoplay::Start()
{
    StartRoutine(Run());
}

// Gives up control at each co_await. A click that finds no widget only sets the failure text, and
// the steps after it go on until the next check, so a stage that reads what a click should have
// produced needs a check before it.
Routine PuzzleEditorAutoplay::Run()
{
    PuzzleEditorSession* s = PuzzleEditorSession::Current();
    EditorUi* ui = EditorUi::Current();
    if (!s || !ui)
    {
        m_Failure = "no puzzle editor session to play";
        co_return;
    }
    Engine& engine = Engine::Get();
    EditorUiDriver drive(engine, *ui);
    const Handle<PuzzleEditorSession> session(s);
    const float pace = m_Headless ? 0.0f : EditorUiDriver::DesignerPace();
    const float pause = 0.35f * pace; // a person's pace in a window
    std::string failure;

    // One click: the pointer glides there (in a window), presses and releases.
    auto glideTo = [&](Vec2 to) -> Routine
    {
        const Vec2 from = engine.Input().PointerPosition();
        const int steps = pace > 0 ? 12 : 1;
        for (int i = 1; i <= steps; ++i)
        {
            drive.MoveTo(from + (to - from) * (float(i) / float(steps)));
            co_await NextFrame{};
        }
    };
    auto clickAt = [&](Vec2 at, int button) -> Routine
    {
        co_await glideTo(at);
        co_await NextFrame{};
        drive.Press(button);
        co_await NextFrame{};
        drive.Release(button);
        co_await NextFrame{};
        co_await NextFrame{}; // the panels see the release where it happened
        if (pause > 0) co_await WaitRealSeconds{pause};
    };
    // Waits up to 30 frames for the widget, since the click before may only now be opening its
    // panel. The path is taken by value so that the coroutine owns it while it waits.
    auto click = [&](std::string path, int button) -> Routine
    {
        for (int tries = 0; tries < 30 && !drive.Find(path); ++tries)
            co_await NextFrame{};
        // A panel that has just appeared takes no clicks in its first frames.
        co_await NextFrame{};
        co_await NextFrame{};
        auto at = drive.Find(path);
        if (!at)
        {
            failure = "the widget " + path + " never appeared";
            drive.PointAt(path); // logs what was drawn
            co_return;
        }
        co_await clickAt(*at, button);
    };
    // The move is split so that it shows as motion with the button held: headless, a drag from x =
    // 0 to 40 visits 10, 20, 30 and 40, one per frame.
    auto drag = [&](Vec2 from, Vec2 to) -> Routine
    {
        co_await glideTo(from);
        co_await NextFrame{};
        drive.Press(0);
        co_await NextFrame{};
        const int steps = pace > 0 ? 20 : 4;
        for (int i = 1; i <= steps; ++i)
        {
            drive.MoveTo(from + (to - from) * (float(i) / float(steps)));
            co_await NextFrame{};
        }
        drive.Release(0);
        co_await NextFrame{};
        co_await NextFrame{};
        if (pause > 0) co_await WaitRealSeconds{pause};
    };
    auto canvas = [&](Vec2 p) { return session->m_VectorEditor->m_Canvas.ToScreen(p); };
    // With a picture folder set (the docs' screenshots), the frame of each step is kept as PNG.
    auto shot = [&](const char* name) -> Routine
    {
        if (m_ScreenshotDir.empty()) co_return;
        co_await NextFrame{};
        co_await NextFrame{}; // drawn once more, then read back
        engine.Renderer().SaveScreenshot(m_ScreenshotDir + "/" + name + ".png");
    };
    const Vec2 nudge(1.5f, 1.5f); // a marker is picked beyond distance 0
    // A copy of the polygon on the canvas, or an empty one. It does not follow later edits, so
    // call this again after a step that changes points.
    auto polygon = [&]() -> Points
    {
        const VectorObjectEditor* v = session->m_VectorEditor.Get();
        return v && v->m_VectorObject ? v->m_VectorObject->m_Points : Points{};
    };
    // The first cut runs across the outline at its widest row (the cut meets the outline square on),
    // with three inner points; the second cut runs upright from the far side of a piece down to the
    // first cut's middle point, so the pieces keep square corners.
    float cutY = 0, cutX = 0;
    // Also sets cutY and cutX, which cutUpright reads, so this cut has to come first.
    auto cutAcross = [&]() -> Routine
    {
        const Points poly = polygon();
        int a = 0, b = 0;
        for (size_t i = 1; i < poly.size(); ++i)
        {
            if (poly[i].x < poly[size_t(a)].x) a = int(i);
            if (poly[i].x > poly[size_t(b)].x) b = int(i);
        }
        cutY = poly[size_t(a)].y;
        const int end = NearestVertex(poly, Vec2(poly[size_t(b)].x, cutY));
        const float x0 = poly[size_t(a)].x, x1 = poly[size_t(end)].x;
        cutX = x0 + (x1 - x0) * 0.5f; // the upright cut ends at the middle inner point
        co_await clickAt(canvas(poly[size_t(a)]) + nudge, 0);
        // A gentle zig-zag: cut points in a straight row would give the pieces sliver triangles.
        const float zig = std::abs(x1 - x0) * 0.04f;
        // With ends at (-100,0) and (100,0), zig is 8 and the inner points are (-50,8), (0,-8) and
        // (50,8); cutX is 0, the x of the middle one.
        for (int k = 1; k <= 3; ++k)
        {
            if (k == 3)
            {
                co_await glideTo(canvas(Vec2(x0 + (x1 - x0) * 0.7f, cutY - (x1 - x0) * 0.12f)));
                co_await shot("puzzle-editor-cutting");
            }
            const float t = float(k) / 4.0f;
            const float y = cutY + (poly[size_t(end)].y - cutY) * t + (k % 2 ? zig : -zig);
            co_await clickAt(canvas(Vec2(x0 + (x1 - x0) * t, y)), 0);
        }
        co_await clickAt(canvas(poly[size_t(end)]) + nudge, 0);
    };
    auto cutUpright = [&]() -> Routine
    {
        const Points poly = polygon();
        // The average height tells on which side of the first cut the piece lies. With cutY = 0
        // and a mean of 30 it lies above, so far becomes its highest y.
        float mean = 0, far = cutY;
        for (Vec2 p : poly)
            mean += p.y / float(poly.size());
        for (Vec2 p : poly)
            far = mean > cutY ? std::max(far, p.y) : std::min(far, p.y);
        const int a = NearestVertex(poly, Vec2(cutX, far));
        const int b = NearestVertex(poly, Vec2(cutX, cutY));
        co_await clickAt(canvas(poly[size_t(a)]) + nudge, 0);
        const float zig = glm::length(poly[size_t(b)] - poly[size_t(a)]) * 0.05f;
        // This cut runs up and down, so its inner points sway in x: over a length of 90 they sit
        // at one third and two thirds, 4.5 to the right and 4.5 to the left.
        for (int k = 1; k <= 2; ++k)
        {
            const float t = float(k) / 3.0f;
            const Vec2 at =
                poly[size_t(a)] + (poly[size_t(b)] - poly[size_t(a)]) * t + Vec2(k % 2 ? zig : -zig, 0);
            co_await clickAt(canvas(at), 0);
        }
        co_await clickAt(canvas(poly[size_t(b)]) + nudge, 0);
    };

    co_await NextFrame{};
    co_await click("Puzzle editor/Choose picture...", 0);
    co_await click("Choose a picture/" + m_Picture, 0);
    co_await click("Puzzle editor/Trace picture", 0);
    co_await shot("puzzle-editor-tracing");
    // Thin until the edges are long enough for the bevel at the corners the cuts will make.
    for (int pass = 0; pass < 30 && session->m_VectorEditor->GetTracePointCount() > 22; ++pass)
        co_await click("Puzzle editor/Thin points", 0);
    co_await click("Puzzle editor/Refine points", 0);
    if (!failure.empty()) goto done;
    {
        // Move the top point up a little, then insert a point just outside the longest edge.
        const Points poly = polygon();
        // Fewer than three points enclose no area, and the code below indexes the polygon without
        // another check.
        if (poly.size() < 3)
        {
            failure = "the picture gave no outline";
            goto done;
        }
        int top = 0;
        for (size_t i = 1; i < poly.size(); ++i)
            if (poly[i].y > poly[size_t(top)].y) top = int(i);
        co_await drag(canvas(poly[size_t(top)]) + nudge, canvas(poly[size_t(top)] + Vec2(0, 4)));
        // Insert a point where the upright cut will meet the top of the outline, so that cut meets
        // it square on (a cut can only end on a point of the outline).
        const Points moved = polygon();
        // The ends are picked the way cutAcross picks them, so xm is where the first cut will put
        // its middle point.
        int left = 0, right = 0;
        for (size_t i = 1; i < moved.size(); ++i)
        {
            if (moved[i].x < moved[size_t(left)].x) left = int(i);
            if (moved[i].x > moved[size_t(right)].x) right = int(i);
        }
        const int across = NearestVertex(moved, Vec2(moved[size_t(right)].x, moved[size_t(left)].y));
        const float xm = (moved[size_t(left)].x + moved[size_t(across)].x) * 0.5f;
        Vec2 crossing(xm, -1e30f);
        // Finds the highest crossing of the outline with the line x = xm. For an edge from
        // (-10,40) to (30,60) and xm = 0, y is 40 + 20 * 10 / 40 = 45.
        for (size_t i = 0; i < moved.size(); ++i)
        {
            const Vec2 a = moved[i], b = moved[(i + 1) % moved.size()];
            // Skips edges that stay on one side or only touch the line, and with them upright
            // edges, for which b.x - a.x would be 0.
            if ((a.x - xm) * (b.x - xm) >= 0) continue;
            const float y = a.y + (b.y - a.y) * (xm - a.x) / (b.x - a.x);
            crossing.y = std::max(crossing.y, y);
        }
        co_await clickAt(canvas(crossing), 2);
        co_await glideTo(canvas(crossing + Vec2(30, -40)));
        co_await shot("puzzle-editor-point-refinement");
    }
    co_await click("Puzzle editor/Finish refining", 0);
    co_await click("Puzzle editor/Cut the master again", 0);
    co_await cutAcross();
    co_await click("Puzzle editor/Apply cut", 0);
    // Cut piece 0 again: arm the toggle and click it in the 3D preview.
    co_await click("Puzzle editor/Pick a piece to cut", 0);
    if (!failure.empty()) goto done;
    {
        if (!m_ScreenshotDir.empty())
        {
            const auto all = session->m_Editor->PreviewObjects();
            const Camera* pc = session->m_PreviewCamera.Get();
            if (!all.empty() && pc)
            {
                const float sc = PuzzleEditor::GetIdealScaleForMasterObject(
                    session->m_Editor->m_CurrentObject->m_MasterObject.m_Points);
                const Vec2 d1 = DeepestPoint(session->m_Editor->m_CurrentObject->m_Pieces[0].m_Points) * sc;
                co_await glideTo(Screen(*pc, all[0]->GetTransform().TransformPoint({d1.x, 0.6f, d1.y})));
                co_await shot("puzzle-editor-piece-selection");
            }
        }
        const auto previews = session->m_Editor->PreviewObjects();
        const Camera* cam = session->m_PreviewCamera.Get();
        if (previews.empty() || !cam)
        {
            failure = "the cut gave no pieces";
            goto done;
        }
        // ShowAllPieces builds the preview meshes at this same scale, so a polygon point times
        // scale is a point of the mesh, with the polygon's y as z.
        const float scale = PuzzleEditor::GetIdealScaleForMasterObject(
            session->m_Editor->m_CurrentObject->m_MasterObject.m_Points);
        const Vec2 deep = DeepestPoint(session->m_Editor->m_CurrentObject->m_Pieces[0].m_Points) * scale;
        co_await clickAt(Screen(*cam, previews[0]->GetTransform().TransformPoint({deep.x, 0.6f, deep.y})), 0);
    }
    co_await cutUpright();
    co_await click("Puzzle editor/Apply cut", 0);
    co_await click("Puzzle editor/Arrange pieces", 0);
    if (!failure.empty()) goto done;
    for (int tries = 0; tries < 10 && !session->m_Arrangement->m_PuzzleObject; ++tries)
        co_await NextFrame{};
    {
        LevelArrangementController* a = session->m_Arrangement.Get();
        const Camera* cam = session->m_BoardCamera.Get();
        auto& puzzle = *session->m_Editor->m_CurrentObject;
        const float s0 = puzzle.m_Scale;
        // Each piece a little away from the middle, so the pieces show as parts.
        for (size_t i = 0; i < puzzle.m_Pieces.size() && i < 3; ++i)
        {
            const Vec2 deep = DeepestPoint(puzzle.m_Pieces[i].m_Points) * s0;
            // The direction from the polygon's origin to the piece, 0.35 long: deep = (0.6, 0.8)
            // gives (0.21, 0.28). A vector near zero cannot be normalised, so such a piece goes
            // along x.
            const Vec2 away = glm::length(deep) > 1e-3f ? glm::normalize(deep) * 0.35f : Vec2(0.35f, 0);
            const Vec2 at = deep + puzzle.m_Pieces[i].m_Offset;
            co_await drag(Screen(*cam, {at.x, 0.6f, at.y}),
                          Screen(*cam, {at.x + away.x, 0.6f, at.y + away.y}));
        }
        co_await click("Puzzle editor/Place screws", 0);
        const Vec2 tray = Screen(*cam, session->m_Arrangement->m_ScrewSpawner->GetTransform().Position());
        for (size_t i = 0; i < puzzle.m_Pieces.size(); ++i)
        {
            // m_Offset is read here, after the drags, so that the screw is dropped where the piece
            // now lies.
            const Vec2 deep = DeepestPoint(puzzle.m_Pieces[i].m_Points) * s0 + puzzle.m_Pieces[i].m_Offset;
            co_await drag(tray, Screen(*cam, {deep.x, 0.6f, deep.y}));
        }
        (void)a;
    }
    co_await glideTo(Vec2(40, 40));
    co_await shot("puzzle-editor-arrangement");
    co_await click("Puzzle editor/Save...", 0);
    if (!failure.empty()) goto done;
    {
        co_await click("Save level/Name", 0);
        // Ctrl+A and Delete empty the name field first, so the typed name does not join the one
        // already there. The keys stay down over a frame so that the field can see them.
        engine.Input().PressKey(Key::LeftCtrl);
        engine.Input().PressKey(Key::A);
        co_await NextFrame{};
        engine.Input().ReleaseKey(Key::A);
        engine.Input().ReleaseKey(Key::LeftCtrl);
        engine.Input().PressKey(Key::Delete);
        co_await NextFrame{};
        engine.Input().ReleaseKey(Key::Delete);
        engine.Input().AddText(m_LevelName);
        co_await NextFrame{};
        co_await shot("puzzle-editor-save-dialog");
        co_await click("Save level/Save", 0);
        for (int i = 0; i < 3; ++i)
            co_await NextFrame{};
        if (session->m_SaveDialog->m_OverwriteDialog) co_await click("Overwrite level?/Overwrite", 0);
        co_await NextFrame{};
        // The saved name is the proof of success, not the clicks. The dialog's message explains a
        // failure, and the session's is used when that is empty.
        if (session->m_LastSaved != m_LevelName)
            failure = "the level was not saved: " + (session->m_SaveDialog->m_Message.empty()
                                                         ? session->m_Message
                                                         : session->m_SaveDialog->m_Message);
    }
done:
    // Success and failure both end here and both set m_Finished, so that flag alone does not mean
    // a saved level; m_Failure tells the two apart.
    m_Failure = failure;
    if (failure.empty())
        Log::Info(Cat("[PuzzleEditor] Autoplay saved \"", m_LevelName, "\""));
    else
        Log::Error(Cat("[PuzzleEditor] Autoplay stopped: ", failure));
    if (PuzzleEditorSession* live = session.Get()) live->m_Finished = true;
}
} // namespace Tollendal::Joinwright::Editor
