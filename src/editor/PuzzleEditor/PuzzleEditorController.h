#pragma once
// PuzzleEditor: the puzzle editor's workflow controller. It owns the puzzle being built, tells the
// vector object editor which polygon to edit (the master outline or a picked piece) and in which
// mode, shows the pieces as 3D previews and lets the designer pick one, hands the finished puzzle to
// the arrangement view and builds the level record when the designer saves.
//
// Every edit is a command (EditCommand: the editor's state before and after it), so undo, redo and
// reopening a saved record share one path: RestoreSnapshot.
#include "editor/PuzzleEditor/LevelArrangementController.h"
#include "editor/PuzzleEditor/VectorObjectEditor.h"
#include "game/Levels/PuzzleLevelData.h"

#include <memory>
#include <string>
#include <vector>

namespace Tollendal::Joinwright::Editor
{
/// Everything an edit can change, as one value.
struct EditorSnapshot
{
    PuzzleObject puzzle;
    int selectedPieceIndex = -1;
    int selectionMode = 0;
    VectorObjectEditor::EEditMode editMode = VectorObjectEditor::EEditMode::Tracing;
    std::optional<VectorObjectEditor::Cutline> cutline;
    float scaleFactor = 0;
    bool arranging = false;
    LevelArrangementController::EEditMode arrangeMode = LevelArrangementController::EEditMode::Dragging;
    float initialScale = 1, additionalScale = 1;
};

/// One edit: its name and the state before and after it. Undo restores `before`, redo `after`.
struct EditCommand
{
    std::string name;
    std::shared_ptr<const EditorSnapshot> before, after;
};

class PuzzleEditor : public Component
{
public:
    enum class EPieceSelectionMode
    {
        ENone = 0,
        ERefinement = 1,
        ECutting = 2
    };

    // Designer-set values (the editor scene)
    Handle<VectorObjectEditor> m_VectorObjectEditor;
    Handle<SceneObject> m_PreviewMeshRoot;
    std::shared_ptr<Material> m_PreviewMaterial, m_PreviewHighlightMaterial;
    Handle<LevelArrangementController> m_LevelArrangement;
    /// Raised when the arrangement view is entered or left (the scene switches its objects).
    std::vector<std::function<void(bool)>> m_OnArrangementShown;
    /// Raised after an undo or redo.
    Event m_OnHistoryChanged;

    EPieceSelectionMode m_SelectionMode = EPieceSelectionMode::ENone;
    std::shared_ptr<PuzzleObject> m_CurrentObject;
    int m_SelectedPieceIndex = -1;
    /// Piece selector: enabled only while a piece is to be picked.
    bool m_PieceSelectorEnabled = false;

    void Start() override;
    /// Listener of the save dialog: a new record named `puzzleName` holding m_CurrentObject itself.
    std::shared_ptr<PuzzleLevelData> OnSavePuzzleAs(const std::string& puzzleName);
    void StartCutting();
    void StartRefining();
    void FinalizePieceRefinement();
    void FinalizeCurrentCut();
    void StartPieceRefinement(bool isSelected);
    void StartPieceCutting(bool isSelected);
    void StartLevelArrangement();
    void OnPieceHovered(SceneObject* piece);
    void OnPieceUnhovered(SceneObject* piece);
    void OnPieceSelected(SceneObject* piece);
    /// The fitting scale of a master outline's points.
    static float GetIdealScaleForMasterObject(const std::vector<Vec2>& points);
    bool IsArranging() const { return m_Arranging; }
    /// The piece preview objects (children of m_PreviewMeshRoot, by piece index).
    std::vector<SceneObject*> PreviewObjects() const;

    // ---- undo and redo ----
    /// Records an edit that just happened (the components call it through their m_OnEdited).
    void RecordEdit(const std::string& name);
    bool CanUndo() const { return !m_Undo.empty(); }
    bool CanRedo() const { return !m_Redo.empty(); }
    void Undo();
    void Redo();
    const std::vector<EditCommand>& UndoStack() const { return m_Undo; }
    const std::vector<EditCommand>& RedoStack() const { return m_Redo; }
    EditorSnapshot Capture() const;
    void RestoreSnapshot(const EditorSnapshot& s);
    /// Opens a saved record for editing: its master, pieces and arrangement, with a fresh history.
    void OpenRecord(const PuzzleLevelData& record);
    /// Starts over with an empty puzzle (and a fresh history).
    void NewPuzzle();

private:
    /// Drops the outline points beside a cut's ends (start, end) around which the bevel, at the
    /// level's scale, would twist; answers how many went.
    int EaseCutCorners(std::vector<Vec2>& piece, Vec2 start, Vec2 end, float scale) const;
    bool IsOutlinePoint(Vec2 p) const;
    void ShowAllPieces();
    void HideAllPieces(bool hide);
    void EditPolygonForSelection();
    std::shared_ptr<VectorObject> PolygonOf(int pieceIndex) const;
    void ResetHistory();
    std::vector<EditCommand> m_Undo, m_Redo;
    std::shared_ptr<const EditorSnapshot> m_Last;
    bool m_Arranging = false;
};
} // namespace Tollendal::Joinwright::Editor
