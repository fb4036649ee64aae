#pragma once
// The board level editor's panels on the editor UI layer: the palette of wood pieces (a picture and
// a button each), the tool strip (New board, Save, Play, Undo, Redo), the error panel that explains
// an unavailable button while the pointer is over it, the save dialog with its name field, the
// overwrite dialog, the in-progress panel and the list of saved boards to open again. The panels
// hold no state: they draw the editor's and call its operations.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>
#include <vector>

class EditorUi;
class LevelEditor;

class BoardEditorPanels : public Component
{
public:
    Handle<LevelEditor> m_Editor;
    Handle<EditorUi> m_Ui;

    /// Width of the panel column on the left, in window pixels.
    static constexpr float kColumnWidth = 290.0f;

    void Start() override;
    /// Tells the editor when the pointer enters or leaves the Save and Play buttons.
    void Update() override;

    /// Reads the saved boards' names again (after a save, or on the Refresh button).
    void RefreshSavedBoards();
    const std::vector<std::string>& SavedBoards() const { return m_SavedBoards; }

private:
    void DrawPalette(EditorUi& ui);
    void DrawTools(EditorUi& ui);
    void DrawSavedBoards(EditorUi& ui);
    bool PointerOver(const std::string& path) const;

    std::vector<std::string> m_SavedBoards;
    std::string m_OpenProblem;
    std::string m_LastSeenSave;
    bool m_OverSave = false, m_OverPlay = false;
};
