/*
 * Start hands the UI layer a set of panels, each with a condition that says when it shows and a
 * callback that draws it, and the callbacks turn presses into calls on the LevelEditor. The
 * callbacks use m_Editor without checking it, so they rely on the shared "editing" condition,
 * which needs a live editor and no play test. Update works beside the drawing: it compares the
 * pointer with the Save and Play buttons' rectangles and watches the last saved name to know when
 * to list the boards again. Both m_Editor and m_Ui must be set before Start runs.
 */
#include "editor/BoardEditor/BoardEditorPanels.h"

#include "editor/BoardEditor/EditorHandles.h"
#include "editor/BoardEditor/LevelEditor.h"
#include "editor/EditorUi/EditorUi.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/scene/SceneObject.h"
#include "game/Levels/BoardLevel.h"
#include "game/Levels/WoodPieces.h"

#include <imgui.h>

#include <algorithm>

namespace
{
const Rgba kRed{1.0f, 0.45f, 0.4f, 1.0f};
const Rgba kGrey{0.7f, 0.72f, 0.76f, 1.0f};

const char* ModeName(LevelEditor::EEditMode m)
{
    // There is no default case, so a value outside the listed modes falls through to the empty
    // string below.
    switch (m)
    {
    case LevelEditor::EEditMode::Default:
        return "Editing";
    case LevelEditor::EEditMode::ScrewAdding:
        return "Adding a screw";
    case LevelEditor::EEditMode::SavingLevel:
        return "Saving";
    case LevelEditor::EEditMode::PlayTestMode:
        return "Play test";
    }
    return "";
}
} // namespace

void BoardEditorPanels::Start()
{
    // Without a UI layer no panel is registered and the list of saved boards stays empty.
    EditorUi* ui = m_Ui.Get();
    if (!ui) return;
    const float h = float(Engine::Get().Screen().height);
    auto editing = [this] { return m_Editor && !LevelEditor::IsPlayTesting(); };
    const float toolsHeight = 220.0f, savedHeight = 150.0f;
    // The column is three panels and four gaps of 10 pixels: a window 900 high leaves 900 - 220 -
    // 150 - 40 = 490 for the palette. Below a height of 570 the minimum of 160 takes over. The
    // window size is read once, here, so the layout does not follow a later resize.
    const float paletteHeight = std::max(160.0f, h - toolsHeight - savedHeight - 40.0f);
    ui->AddPanel({"Wood pieces", {10, 10}, {kColumnWidth, paletteHeight}, editing, true}, this,
                 [this](EditorUi& u) { DrawPalette(u); });
    ui->AddPanel({"Saved boards", {10, 20 + paletteHeight}, {kColumnWidth, savedHeight}, editing, true}, this,
                 [this](EditorUi& u) { DrawSavedBoards(u); });
    ui->AddPanel({"Board", {10, -10}, {kColumnWidth, toolsHeight}, editing, true}, this,
                 [this](EditorUi& u) { DrawTools(u); });
    ui->AddPanel({"Why not",
                  {kColumnWidth + 20, -10},
                  {360, 70},
                  [this, editing] { return editing() && m_Editor->m_ErrorPanelShown; },
                  true},
                 this, [this](EditorUi& u) { u.ColoredText(kRed, "%s", m_Editor->m_ErrorText.c_str()); });
    const float w = float(Engine::Get().Screen().width);
    // Centred across the window: at a width of 1280 the left edge is (1280 - 380) / 2 = 450. The
    // minimum of 10 keeps the dialog's left edge inside a window narrower than 400.
    const Vec2 dialogAt{std::max(10.0f, (w - 380.0f) * 0.5f), std::max(10.0f, h * 0.3f)};
    ui->AddPanel({"Save level",
                  dialogAt,
                  {380, 150},
                  [this, editing] { return editing() && m_Editor->m_SavePanelShown; },
                  true},
                 this,
                 [this](EditorUi& u)
                 {
                     LevelEditor& e = *m_Editor;
                     // Both buttons stay disabled while a save runs or the overwrite question is
                     // open, so neither can be pressed a second time before the first press is
                     // settled.
                     const bool busy = e.IsSaving() || e.m_SaveOverwritePanelShown;
                     // The field edits the editor's own string, the same one the overwrite
                     // question quotes below.
                     u.InputText("Name", &e.m_SaveLevel_NameField);
                     if (u.Button("Save", !busy)) e.SaveLevelDialog_OnSave();
                     u.SameLine();
                     if (u.Button("Cancel", !busy)) e.SaveLevelDialog_OnCancel();
                     if (!e.m_SaveProblem.empty()) u.ColoredText(kRed, "%s", e.m_SaveProblem.c_str());
                 });
    ui->AddPanel({"Overwrite?",
                  {dialogAt.x + 20, dialogAt.y + 160},
                  {340, 100},
                  [this, editing] { return editing() && m_Editor->m_SaveOverwritePanelShown; },
                  true},
                 this,
                 [this](EditorUi& u)
                 {
                     LevelEditor& e = *m_Editor;
                     u.Text("\"%s\" exists already.", e.m_SaveLevel_NameField.c_str());
                     if (u.Button("Overwrite")) e.OverwriteDialog_OnOverwrite();
                     u.SameLine();
                     if (u.Button("Cancel")) e.OverwriteDialog_OnCancel();
                 });
    ui->AddPanel({"Saving",
                  {dialogAt.x + 100, dialogAt.y - 60},
                  {180, 50},
                  [this, editing] { return editing() && m_Editor->m_SaveInProgressPanelShown; },
                  true},
                 this, [](EditorUi& u) { u.Text("Saving the board ..."); });
    // The function is static and can outlast this UI layer, so it captures a handle instead of the
    // raw pointer and answers false once the layer is gone.
    EditorPointer::s_PointerOverPanels = [ui = Handle<EditorUi>(ui)]
    {
        const EditorUi* u = ui.Get();
        return u && u->WantsPointer();
    };
    RefreshSavedBoards();
}

bool BoardEditorPanels::PointerOver(const std::string& path) const
{
    const EditorUi* ui = m_Ui.Get();
    if (!ui) return false;
    // An item without a known rectangle counts as not under the pointer. The path is the panel's
    // title and the button's label, so changing "Board", "Save" or "Play" where they are drawn
    // also means changing it in Update.
    const auto r = ui->ItemRect(path);
    return r && r->Contains(Input::MousePosition());
}

void BoardEditorPanels::Update()
{
    LevelEditor* e = m_Editor.Get();
    // During a play test the remembered hover flags stay as they were; a difference is reported in
    // the first update afterwards.
    if (!e || LevelEditor::IsPlayTesting()) return;
    // The pointer entering and leaving the two buttons, as the buttons' hover events would tell.
    const bool overSave = PointerOver("Board/Save"), overPlay = PointerOver("Board/Play");
    // The editor is told only when the state changes, once on entering and once on leaving, not in
    // every frame the pointer rests there.
    if (overSave != m_OverSave)
    {
        m_OverSave = overSave;
        e->OnConditionalButtonHovered(overSave);
    }
    if (overPlay != m_OverPlay)
    {
        m_OverPlay = overPlay;
        e->OnPlaylButtonHovered(overPlay);
    }
    // A save is noticed by its new name. Saving again under the same name does not read the list
    // again.
    if (e->m_LastSavedName != m_LastSeenSave)
    {
        m_LastSeenSave = e->m_LastSavedName;
        RefreshSavedBoards();
    }
}

void BoardEditorPanels::RefreshSavedBoards()
{
    m_SavedBoards = BoardLevelIO::ListReadable();
}

void BoardEditorPanels::DrawPalette(EditorUi& ui)
{
    // The palette is found by its object name, which has to match the one BuildBoardEditorScene
    // gives it. A dead editor, missing content or a missing palette all end in the message below.
    SceneObject* stuff = m_Editor ? m_Editor->m_SceneStuff.Get() : nullptr;
    SceneObject* palette = stuff ? stuff->Find("Palette") : nullptr;
    if (!palette)
    {
        ui.ColoredText(kRed, "No palette in the scene");
        return;
    }
    const auto buttons = palette->GetComponentsInChildren<WoodPiece_Button>();
    if (buttons.empty())
        ui.ColoredText(kRed, "No wood pieces found in the asset folder \"%s\"", WoodPieces::kFolder);
    // Two entries a row: the piece's picture and its name; pressing either adds the piece.
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        WoodPiece_Button* b = buttons[i];
        // Odd entries continue the row of the even entry before them, starting at 290 * 0.5 = 145
        // pixels.
        if (i % 2 == 1) ImGui::SameLine(kColumnWidth * 0.5f);
        // On the press, not the release: the new piece hangs on the mouse while the button is held,
        // so it can be dragged from the palette straight onto the board.
        ui.Image(b->m_Label + " picture", WoodPieces::Picture(b->m_Label), {30, 30});
        // ImGui answers for the item drawn last, so the picture has to be asked about before the
        // name button is drawn; the button is asked about separately and the two answers are
        // joined.
        bool pressed = ImGui::IsItemActivated();
        ui.SameLine();
        ui.Button(b->m_Label);
        pressed = ImGui::IsItemActivated() || pressed;
        if (pressed) b->OnButtonPressed();
    }
}

void BoardEditorPanels::DrawTools(EditorUi& ui)
{
    LevelEditor& e = *m_Editor;
    // Every button of this strip needs the default mode, so none of them can interrupt a save or
    // the adding of a screw.
    const bool idle = e.Mode() == LevelEditor::EEditMode::Default;
    if (ui.Button("New board", idle)) e.OnNewLevel();
    ui.SameLine();
    if (ui.Button("Undo", idle && e.CanUndo())) e.Undo();
    ui.SameLine();
    if (ui.Button("Redo", idle && e.CanRedo())) e.Redo();
    if (ui.Button("Save", idle && e.m_SaveButtonUsable)) e.OnSaveLevel();
    ui.SameLine();
    if (ui.Button("Play", idle && e.m_PlayButtonUsable)) e.OnPlayTestLevel();
    ui.Separator();
    // Without a validator both counts read zero instead of the panel failing.
    const size_t pieces = e.Validator() ? e.Validator()->Pieces().size() : 0;
    const size_t screws = e.Validator() ? e.Validator()->Screws().size() : 0;
    ui.Text("%s: %zu pieces, %zu of 8 screws", ModeName(e.Mode()), pieces, screws);
    if (!e.m_LastSavedName.empty()) ui.Text("Saved as \"%s\"", e.m_LastSavedName.c_str());
    ui.ColoredText(kGrey, "Left drag: move   Right drag: turn");
    ui.ColoredText(kGrey, "Middle click: flip   Delete: remove");
    ui.ColoredText(kGrey, "Drag screws from the tray");
}

void BoardEditorPanels::DrawSavedBoards(EditorUi& ui)
{
    LevelEditor& e = *m_Editor;
    if (ui.Button("Refresh")) RefreshSavedBoards();
    if (m_SavedBoards.empty()) ui.ColoredText(kGrey, "No saved boards yet");
    for (const std::string& name : m_SavedBoards)
        if (ui.Selectable(name, name == e.m_LastSavedName))
        {
            std::string error;
            // A board that opens clears the previous message; a failed one leaves its reason under
            // the list until another board is picked.
            m_OpenProblem = e.OpenSavedLevel(name, error) ? std::string() : error;
        }
    if (!m_OpenProblem.empty()) ui.ColoredText(kRed, "%s", m_OpenProblem.c_str());
}
