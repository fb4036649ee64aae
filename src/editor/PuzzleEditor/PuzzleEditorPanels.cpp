// The puzzle editor's panels. They hold no state: every widget reads a component's field or calls
// one of its operations. Widget labels are what tests and the built-in designer click
// ("Puzzle editor/Trace picture", "Save level/Name", ...).
#include "editor/PuzzleEditor/PuzzleEditorSession.h"

#include "engine/core/Engine.h"
#include "game/Levels/UserLevels.h"

#include <imgui.h>

namespace Tollendal::Joinwright::Editor
{
namespace
{
using Mode = VectorObjectEditor::EEditMode;
// kProblem colours text that reports a failure, kWarning a condition still to be met or a session
// message flagged as a problem, and kOk a condition that is met.
const Rgba kProblem = Rgba::Hex(0xff7a6a), kWarning = Rgba::Hex(0xffd166), kOk = Rgba::Hex(0x9be39b);

// Packs a colour into the 32-bit form that ImDrawList takes. The canvas needs it for the lines and
// dots it draws directly, while the EditorUi text calls take an Rgba.
ImU32 Col(Rgba c)
{
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// The order of the checks decides the name: playing wins over arranging, and arranging wins over
// whatever mode the vector editor was left in. An empty vector editor handle or a mode outside the
// switch gives "?".
const char* StateName(const PuzzleEditorSession& s)
{
    if (s.m_Playing) return "Playing";
    if (s.m_Editor && s.m_Editor->IsArranging()) return "Arrangement";
    const VectorObjectEditor* v = s.m_VectorEditor.Get();
    if (!v) return "?";
    switch (v->m_EditMode)
    {
    case Mode::Tracing:
        return "Tracing the master";
    case Mode::PointRefinement:
        return "Refining a polygon";
    case Mode::Cutting:
    case Mode::CuttingPointRefinement:
        return "Cutting a polygon";
    case Mode::PieceSelection:
        return "Piece selection";
    case Mode::LevelArrangement:
        return "Arrangement";
    }
    return "?";
}

/// The point canvas: the picture under the traced outline, the markers, the cut with its rubber band.
void DrawCanvas(EditorUi& ui, PuzzleEditorSession& s)
{
    // The handle may be empty. Zoom and pan are still updated below in that case, and drawing
    // stops just before the vector editor is first used.
    VectorObjectEditor* v = s.m_VectorEditor.Get();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // The floor of 10 keeps the canvas from being asked for with a zero or negative size when the
    // panel has no room left. The rectangle that comes back counts y upwards from the bottom of
    // the screen, unlike ImGui.
    const Rect area = ui.Canvas("Canvas", Vec2(std::max(avail.x, 10.0f), std::max(avail.y, 10.0f)));
    const float screenH = ImGui::GetIO().DisplaySize.y;
    const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    // Wheel zooms, middle drag moves the canvas.
    if (hovered && ImGui::GetIO().MouseWheel != 0) s.m_CanvasZoom.OnScroll(ImGui::GetIO().MouseWheel);
    // ImGui counts y downwards from the top, so the pointer is flipped into the upward y that the
    // canvas rectangle and the pan use.
    const Vec2 pointer(ImGui::GetIO().MousePos.x, screenH - ImGui::GetIO().MousePos.y);
    // A pan can begin only over the canvas, but once m_IsDragging is set it goes on while the
    // middle button is held, even when the pointer leaves the canvas.
    s.m_CanvasPan.Tick(ImGui::IsMouseDown(ImGuiMouseButton_Middle) && (hovered || s.m_CanvasPan.m_IsDragging),
                       pointer);
    const float scale = s.m_CanvasZoom.m_Scale;
    // The screen position of outline point (0, 0), with y upwards: the canvas centre moved by the
    // pan.
    const Vec2 origin = area.Center() + s.m_CanvasPan.m_Position;
    if (!v) return;
    // Gives the vector editor the same origin and scale that toIm draws with, so pointer positions
    // and drawn points share one mapping. It is renewed on every draw because a pan, zoom or
    // resize changes it.
    v->m_Canvas = PointCanvas{origin, scale, hovered};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Maps outline units to ImGui pixels. With origin (400, 300), scale 2 and a screen 600 high,
    // point (10, 20) lands at (420, 340) counted upwards, which is (420, 260) for ImGui.
    auto toIm = [&](Vec2 c)
    {
        const Vec2 p = origin + c * scale;
        return ImVec2(p.x, screenH - p.y);
    };
    // ImGui wants the top left corner first, and the top edge counted downwards is screenH minus
    // the rectangle's upper y. Without the clip, a zoomed or panned outline would draw over the
    // neighbouring panel. The matching PopClipRect follows the markers.
    dl->PushClipRect(ImVec2(area.x, screenH - area.y - area.height),
                     ImVec2(area.x + area.width, screenH - area.y), true);
    // The picture at the outline's size, so the two overlay.
    if (OutlineTracer* t = s.m_Tracer.Get();
        t && t->m_ImageToTrace.picture && v->m_EditMode <= Mode::CuttingPointRefinement)
    {
        // The slider value is a percentage and counts only once something has been traced; until
        // then the picture shows at 100. A 200 by 100 picture at 50 gives half extents of (50,
        // 25), so it covers 100 by 50 outline units around (0, 0).
        const float f = t->HasTraced() ? t->m_ScaleSlider.value : 100.0f;
        const Vec2 half =
            Vec2(float(t->m_ImageToTrace.picture->Width()), float(t->m_ImageToTrace.picture->Height())) *
            (0.5f * f / 100.0f);
        // The image is placed at the cursor, so the cursor goes to the picture's top left corner,
        // which is negative x and positive y in outline units. The pixel size comes from two
        // mapped corners and therefore already includes the zoom.
        ImGui::SetCursorScreenPos(toIm(Vec2(-half.x, half.y)));
        const ImVec2 a = toIm(Vec2(-half.x, half.y)), b = toIm(Vec2(half.x, -half.y));
        ui.Image("Picture", t->m_ImageToTrace.picture, Vec2(b.x - a.x, b.y - a.y), false);
    }
    // Draws in two passes, all lines and then all dots, so that no line covers a neighbouring
    // marker's dot. The dot argument is half the side of the square in pixels.
    auto drawMarkers = [&](const std::vector<TracePointRenderer>& markers, float dot)
    {
        for (const TracePointRenderer& m : markers)
        {
            // A marker without a line length gets only its dot.
            if (m.LineLength() > 0)
            {
                // The line starts at the marker and stops 3 units short of the next one.
                const Vec2 d = m.m_NextPoint - m.m_LocalPosition;
                // The direction is scaled by the wanted length over the full distance: for points
                // 10 units apart with a line length of 7, the factor is 0.7. The check on len
                // avoids a division by zero when two points coincide.
                const float len = std::sqrt(d.x * d.x + d.y * d.y);
                if (len > 1e-5f)
                    dl->AddLine(toIm(m.m_LocalPosition), toIm(m.m_LocalPosition + d * (m.LineLength() / len)),
                                Col(m.m_LineColor), 1.5f);
            }
        }
        for (const TracePointRenderer& m : markers)
        {
            // Only the centre is mapped through the zoom. The half side is added in pixels, so
            // dots keep their size on screen at any zoom.
            const ImVec2 c = toIm(m.m_LocalPosition);
            dl->AddRectFilled(ImVec2(c.x - dot, c.y - dot), ImVec2(c.x + dot, c.y + dot),
                              Col(m.m_PointColor));
        }
    };
    drawMarkers(v->m_TracePoints, 2.5f);
    // The cut is drawn after the outline and with larger dots, so it stays visible where a cut
    // point lies on an outline point.
    drawMarkers(v->m_CutLineTracePoints, 3.5f);
    dl->PopClipRect();
    if (v->m_TracePoints.empty())
    {
        // Places the hint 20 pixels in from the left edge of the canvas and 40 below its top.
        ImGui::SetCursorScreenPos(ImVec2(area.x + 20, screenH - area.y - area.height + 40));
        ui.Text("%s", v->m_EditMode == Mode::PieceSelection
                          ? "Pick a piece in the preview, cut the master again or "
                            "arrange the pieces."
                          : "Choose a picture and trace it: its outline appears here.");
    }
}

// Draws the controls for the current step. The step is read once, before the buttons, so a click
// that changes it does not make the sections of two steps appear in the same frame; the new
// section shows on the next one.
void DrawWorkflow(EditorUi& ui, PuzzleEditorSession& s)
{
    PuzzleEditor* e = s.m_Editor.Get();
    VectorObjectEditor* v = s.m_VectorEditor.Get();
    OutlineTracer* t = s.m_Tracer.Get();
    if (!e || !v || !t) return;
    ui.Text("Step: %s", StateName(s));
    ui.SameLine();
    ui.Text("   %s", s.m_PointCount.Label().c_str());
    ui.SameLine();
    ui.Text("  %s", s.m_VertexCount.Label().c_str());
    ui.Separator();
    const bool arranging = e->IsArranging();
    const Mode mode = v->m_EditMode;
    // Fewer than three points enclose no area, so the buttons that refine or cut the master stay
    // disabled until then.
    const bool hasMaster = e->m_CurrentObject->m_MasterObject.m_Points.size() >= 3;
    if (!arranging && (mode == Mode::Tracing || mode == Mode::PointRefinement))
    {
        if (ui.Button("Choose picture...")) s.m_ImageDialog->Open();
        ui.SameLine();
        ui.Text("%s", t->m_ImageToTrace.name.empty() ? "(no picture)" : t->m_ImageToTrace.name.c_str());
        // Tracing needs a loaded picture and a tracer that reports no problem with it; the problem
        // itself is shown below the slider.
        if (ui.Button("Trace picture", t->m_ImageToTrace.picture != nullptr && t->Problem().empty()))
            t->TraceImageAndAutoScale();
        ui.SameLine();
        ImGui::SetNextItemWidth(200);
        // The slider writes straight into the tracer's own value, which DrawCanvas also uses for
        // the picture's size. OnSliderMoved runs only in frames where the value changed.
        if (ui.SliderFloat("Trace scale", &t->m_ScaleSlider.value, t->m_ScaleSlider.minValue,
                           t->m_ScaleSlider.maxValue, "%.0f"))
            t->OnSliderMoved();
        if (!t->Problem().empty()) ui.ColoredText(kProblem, "%s", t->Problem().c_str());
    }
    if (!arranging && mode != Mode::PieceSelection)
    {
        // Thinning is off in both cutting modes and when there are no trace points.
        if (ui.Button("Thin points", v->GetTracePointCount() > 0 && mode != Mode::Cutting &&
                                         mode != Mode::CuttingPointRefinement))
            v->ReduceTracePoints();
        ui.SameLine();
        if (mode == Mode::Tracing)
        {
            if (ui.Button("Refine points", hasMaster)) e->StartRefining();
            ui.SameLine();
            if (ui.Button("Cut", hasMaster)) e->StartCutting();
        }
        else if (mode == Mode::PointRefinement)
        {
            if (ui.Button("Finish refining")) e->FinalizePieceRefinement();
            ui.Text("Left drag moves a point, right click deletes it, middle click near a line inserts one.");
        }
        else
        {
            // The cut can be applied only in CuttingPointRefinement. In Cutting the designer is
            // still placing points and has yet to click the one that ends the cut.
            if (ui.Button("Apply cut", mode == Mode::CuttingPointRefinement)) e->FinalizeCurrentCut();
            ui.Text(mode == Mode::Cutting
                        ? "Click a point to start, click inside to add cut points, click a point to end."
                        : "Drag cut points, middle click inserts, right click deletes.");
        }
    }
    if (!arranging && mode == Mode::PieceSelection)
    {
        // Both boxes are copies made afresh from the one m_SelectionMode, so at most one shows a
        // tick. A click passes the box's new state to the editor, and what is drawn next follows
        // from the mode it sets.
        bool refine = e->m_SelectionMode == PuzzleEditor::EPieceSelectionMode::ERefinement;
        bool cut = e->m_SelectionMode == PuzzleEditor::EPieceSelectionMode::ECutting;
        if (ui.Checkbox("Pick a piece to refine", &refine)) e->StartPieceRefinement(refine);
        ui.SameLine();
        if (ui.Checkbox("Pick a piece to cut", &cut)) e->StartPieceCutting(cut);
        if (ui.Button("Cut the master again", hasMaster)) e->StartCutting();
        ui.SameLine();
        if (ui.Button("Refine the master", hasMaster)) e->StartRefining();
        ui.SameLine();
        if (ui.Button("Arrange pieces", !e->m_CurrentObject->m_Pieces.empty())) e->StartLevelArrangement();
        ui.Text("%zu pieces", e->m_CurrentObject->m_Pieces.size());
    }
    if (arranging)
    {
        LevelArrangementController* a = s.m_Arrangement.Get();
        if (a)
        {
            // Enabled only while pieces are dragged, so once screws are being placed the button is
            // greyed out.
            if (ui.Button("Place screws", a->m_EditMode == LevelArrangementController::EEditMode::Dragging))
                a->StartScrewPlacement();
            ui.SameLine();
            ui.Text("%s", a->m_EditMode == LevelArrangementController::EEditMode::Dragging
                              ? "Drag pieces on the board."
                              : "Drag screws from the tray onto pieces; right click deletes one.");
            ImGui::SetNextItemWidth(200);
            ui.SliderFloat("Size", &s.m_SizeSlider, 0.5f, 1.5f);
            // These queries refer to the last widget, so they must directly follow the slider. On
            // release the slider is both deactivated and inactive, so the release is tested first;
            // otherwise the old scale would overwrite the new one. A drag from 1.0 to 1.3 passes
            // 1.3 on once. While nobody drags, the slider follows m_AdditionalScale, which an undo
            // or a reopened record may have changed.
            if (ImGui::IsItemDeactivatedAfterEdit())
                a->OnScaleChanged(s.m_SizeSlider); // one edit per drag of the slider
            else if (!ImGui::IsItemActive())
                s.m_SizeSlider = a->m_AdditionalScale;
            if (a->m_SavePossible)
                ui.ColoredText(kOk, "Every piece has a screw.");
            else
                ui.ColoredText(kWarning, "Every piece needs at least one screw before saving.");
            // Shows the first four problems at most; later ones appear as earlier ones go away.
            for (size_t i = 0; i < s.m_Problems.size() && i < 4; ++i)
                ui.ColoredText(kProblem, "%s", s.m_Problems[i].c_str());
            for (size_t i = 0; i < a->m_PreviewImages.size(); ++i)
            {
                // Eight images make a row: indexes 0, 8 and 16 skip SameLine and so begin a new
                // one.
                if (i % 8 != 0) ui.SameLine();
                ui.Image("Piece " + std::to_string(i), a->m_PreviewImages[i], Vec2(44, 44));
            }
            if (ui.Button("Save...", a->m_SavePossible)) s.OpenSaveDialog();
            // Play is offered only once there is a saved level name.
            if (!s.m_LastSaved.empty())
            {
                ui.SameLine();
                if (ui.Button("Play")) s.Play();
            }
        }
    }
    ui.Separator();
    if (ui.Button("Undo", e->CanUndo())) e->Undo();
    ui.SameLine();
    if (ui.Button("Redo", e->CanRedo())) e->Redo();
    ui.SameLine();
    // The undo stack's last entry is read only if CanUndo holds, as back() on an empty vector is
    // undefined. The joined string is a temporary that lives until the end of this statement, long
    // enough for the call.
    ui.Text("%s", e->CanUndo() ? ("last: " + e->UndoStack().back().name).c_str() : "");
    if (ui.Button("New puzzle")) e->NewPuzzle();
    ui.SameLine();
    // The part after ## is the widget's identity and is not displayed. EndCombo may be called only
    // when BeginCombo returned true, hence its place inside the block.
    if (ImGui::BeginCombo("##open", "Open saved level..."))
    {
        for (const std::string& name : s.SavedRecordNames())
            if (ui.Selectable(name, false)) s.OpenSaved(name);
        ImGui::EndCombo();
    }
    if (!s.m_Message.empty())
        ui.ColoredText(s.m_MessageIsProblem ? kWarning : Rgba::Hex(0xc8d0dc), "%s", s.m_Message.c_str());
}

void DrawImageChooser(EditorUi& ui, PuzzleEditorSession& s)
{
    SelectImageDialog* d = s.m_ImageDialog.Get();
    if (!d) return;
    if (ui.Button("Cancel")) d->Close();
    ui.Text("Pictures from Prototyping/Images and your folder %s", UserLevels::PictureFolder().c_str());
    for (size_t i = 0; i < d->m_Buttons.size(); ++i)
    {
        const ImageSelectionButton& b = d->m_Buttons[i];
        // Five cells make a row.
        if (i % 5 != 0) ui.SameLine();
        // The group turns the whole cell into one item. Without it, SameLine would put the next
        // cell beside this one's last line instead of beside the cell.
        ImGui::BeginGroup();
        if (b.m_Sprite)
        {
            const float w = float(b.m_Sprite->Width()), h = float(b.m_Sprite->Height());
            // Scales the longer side to 110 pixels. A 200 by 100 picture gets k = 0.55 and shows
            // as 110 by 55, with 27.5 of padding above and below, so the names in a row line up.
            const float k = 110.0f / std::max(w, h);
            ImGui::Dummy(ImVec2(0, (110.0f - h * k) * 0.5f));
            if (ui.Image(b.m_Name, b.m_Sprite, Vec2(w * k, h * k))) b.OnButtonClicked();
            ImGui::Dummy(ImVec2(0, (110.0f - h * k) * 0.5f));
            ui.Text("%s", b.m_Name.c_str());
        }
        else
        {
            // Wraps the problem text 118 pixels from the cell's left edge, inside the 124 that
            // every cell takes.
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 118);
            ui.ColoredText(kProblem, "%s", b.m_Problem.c_str());
            ImGui::PopTextWrapPos();
        }
        // An invisible item that gives narrow cells the full width of 124, which keeps the columns
        // aligned.
        ImGui::Dummy(ImVec2(124, 0));
        ImGui::EndGroup();
    }
    if (d->m_Buttons.empty()) ui.Text("Looking for pictures...");
}

void DrawSaveDialog(EditorUi& ui, PuzzleEditorSession& s)
{
    SaveNameDialog* d = s.m_SaveDialog.Get();
    if (!d) return;
    ui.Text("Level name (saved in %s)", UserLevels::LevelFolder().c_str());
    ImGui::SetNextItemWidth(-1);
    // Edits the dialog's m_InputField in place, the same string that the overwrite panel quotes.
    ui.InputText("Name", &d->m_InputField);
    if (ui.Button("Save")) d->OnSave();
    ui.SameLine();
    if (ui.Button("Cancel")) d->OnCancel();
    if (!d->m_Message.empty())
    {
        // Position 0 wraps at the panel's right edge.
        ImGui::PushTextWrapPos(0);
        ui.ColoredText(kProblem, "%s", d->m_Message.c_str());
        ImGui::PopTextWrapPos();
    }
}
} // namespace

// Registers the panels once; afterwards their callbacks decide in each frame what shows. The
// positions and sizes given here come from the current screen size, and the layout callbacks work
// them out again from the window size w, so numbers that appear in both places must be changed
// together.
void AddPuzzleEditorPanels(EditorUi& ui, PuzzleEditorSession& session)
{
    PuzzleEditorSession* s = &session;
    Handle<PuzzleEditorSession> h(s);
    // The canvas gives way both to playing and to arranging, while the workflow panel below hides
    // only for playing. Both tests check the handle first, so an empty one simply hides the panel.
    auto editing = [h] { return h && !h->m_Playing && !(h->m_Editor && h->m_Editor->IsArranging()); };
    auto notPlaying = [h] { return h && !h->m_Playing; };
    const ScreenState& screen = Engine::Get().Screen();
    const float side = PuzzleEditorSession::kSideWidth;

    EditorPanelDesc canvas{"Outline", {0, 0}, {float(screen.width) - side, float(screen.height)}};
    canvas.pinned = true;
    canvas.visible = editing;
    // Leaves the side column free but never goes below 100 wide. If the side were 400, a 1280 wide
    // window would give a canvas of 880.
    canvas.layout = [side](EditorPanelDesc& d, Vec2 w) { d.size = {std::max(100.0f, w.x - side), w.y}; };
    ui.AddPanel(canvas, s, [s](EditorUi& u) { DrawCanvas(u, *s); });

    EditorPanelDesc work{"Puzzle editor", {float(screen.width) - side, 0}, {side, 430}};
    work.pinned = true;
    work.visible = notPlaying;
    // While pieces are arranged there is no 3D preview below the panel: the panel takes the column.
    work.layout = [side, h](EditorPanelDesc& d, Vec2 w)
    {
        // Keeps the column at the right edge; in a window narrower than the column it starts at 0
        // rather than off screen.
        d.position = {std::max(0.0f, w.x - side), 0};
        d.size.y = h && h->m_Editor && h->m_Editor->IsArranging() ? w.y : 430.0f;
    };
    ui.AddPanel(work, s, [s](EditorUi& u) { DrawWorkflow(u, *s); });

    EditorPanelDesc chooser{
        "Choose a picture", {60, 40}, {float(screen.width) - 120, float(screen.height) - 80}};
    chooser.pinned = true;
    // The panel's corner stays at (60, 40), so taking off 120 and 80 leaves the same margin on the
    // opposite sides. The floor of 200 keeps it usable in a small window.
    chooser.layout = [](EditorPanelDesc& d, Vec2 w) {
        d.size = {std::max(200.0f, w.x - 120), std::max(200.0f, w.y - 80)};
    };
    chooser.visible = [h]
    { return h && !h->m_Playing && h->m_ImageDialog && h->m_ImageDialog->m_DialogPanel; };
    ui.AddPanel(chooser, s, [s](EditorUi& u) { DrawImageChooser(u, *s); });

    EditorPanelDesc save{
        "Save level", {float(screen.width) * 0.5f - 230, float(screen.height) * 0.5f - 100}, {460, 170}};
    save.pinned = true;
    // 230 is half the width of 460, which centres the panel. It reaches from 100 above the middle
    // to 70 below it, and the overwrite question starts at 80 below, so both can show without
    // overlapping.
    save.layout = [](EditorPanelDesc& d, Vec2 w) { d.position = {w.x * 0.5f - 230, w.y * 0.5f - 100}; };
    save.visible = [h] { return h && !h->m_Playing && h->m_SaveDialogOpen; };
    ui.AddPanel(save, s, [s](EditorUi& u) { DrawSaveDialog(u, *s); });

    EditorPanelDesc overwrite{
        "Overwrite level?", {float(screen.width) * 0.5f - 200, float(screen.height) * 0.5f + 80}, {400, 110}};
    overwrite.pinned = true;
    overwrite.layout = [](EditorPanelDesc& d, Vec2 w) { d.position = {w.x * 0.5f - 200, w.y * 0.5f + 80}; };
    overwrite.visible = [h]
    { return h && !h->m_Playing && h->m_SaveDialog && h->m_SaveDialog->m_OverwriteDialog; };
    ui.AddPanel(overwrite, s,
                [s](EditorUi& u)
                {
                    SaveNameDialog* d = s->m_SaveDialog.Get();
                    if (!d) return;
                    u.Text("A level \"%s\" exists already.", d->m_InputField.c_str());
                    if (u.Button("Overwrite")) d->OnConfirmOverwrite();
                    u.SameLine();
                    if (u.Button("Keep the old one")) d->OnCancelOverwrite();
                });

    // Shows exactly when the session is playing, which is when each of the other panels hides. It
    // has no layout callback, so a resize does not move it.
    EditorPanelDesc playing{"Playing", {10, 10}, {360, 70}};
    playing.visible = [h] { return h && h->m_Playing; };
    ui.AddPanel(playing, s,
                [s](EditorUi& u)
                {
                    u.Text("Playing \"%s\"", s->m_LastSaved.c_str());
                    if (u.Button("Back to the editor")) s->StopPlaying();
                });
}
} // namespace Tollendal::Joinwright::Editor
