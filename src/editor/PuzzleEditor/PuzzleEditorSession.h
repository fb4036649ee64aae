#pragma once
// What ties the puzzle editor scene together beyond the Parts' components: the screen layout
// (cameras and panel rectangles follow the window size), saving records into the user's level
// folder, the Play button (the game scene in the same process, back to the editor when the level is
// done or on Escape), pictures dropped onto the window, the undo and redo keys, and the designer's
// messages.
#include "editor/EditorUi/EditorUi.h"
#include "editor/PuzzleEditor/OutlineTracer.h"
#include "editor/PuzzleEditor/PanelComponents.h"
#include "editor/PuzzleEditor/PuzzleEditorController.h"

#include <string>
#include <vector>

namespace Tollendal::Joinwright::Editor
{
class PuzzleEditorSession : public Component
{
public:
    static constexpr float kSideWidth = 480.0f; ///< the right column of panels and the preview

    Handle<EditorUi> m_Ui;
    Handle<PuzzleEditor> m_Editor;
    Handle<VectorObjectEditor> m_VectorEditor;
    Handle<OutlineTracer> m_Tracer;
    Handle<LevelArrangementController> m_Arrangement;
    Handle<SaveNameDialog> m_SaveDialog;
    Handle<SelectImageDialog> m_ImageDialog;
    Handle<PickObjectInRenderTexture> m_PieceSelector;
    Handle<MeshPreviewRenderer> m_PreviewTurntable;
    Handle<Camera> m_PreviewCamera, m_BoardCamera;
    Handle<SceneObject> m_PreviewRoot, m_BoardRoot;

    ScalablePanel m_CanvasZoom;
    DragablePanel m_CanvasPan;
    PointCountSetter m_PointCount;
    VertexCountSetter m_VertexCount;

    bool m_SaveDialogOpen = false;
    float m_SizeSlider = 1;  ///< the size slider while it is dragged
    std::string m_LastSaved; ///< name of the last record written ("" none yet)
    std::string m_Message;   ///< the last message for the designer
    bool m_MessageIsProblem = false;
    std::vector<std::string> m_Problems; ///< the level checker's findings on the arranged puzzle
    bool m_Playing = false;
    /// Set once the built-in designer has finished (the program then exits).
    bool m_Finished = false;

    void Start() override;
    void Update() override;

    void Say(const std::string& text, bool problem = false);
    /// The save dialog's listener: checks and writes the record; false with the dialog's message set.
    bool SaveAs(const std::string& name);
    void OpenSaveDialog();
    /// Plays the last saved record in the game scene; back to the editor when done or on Escape.
    void Play();
    void StopPlaying();
    /// Opens a saved record for editing.
    bool OpenSaved(const std::string& name);
    /// Records the user's level folder holds, by name.
    std::vector<std::string> SavedRecordNames() const;
    /// Re-runs the level checker on the puzzle being arranged.
    void RefreshProblems();
    /// Fits the traced outline into the canvas.
    void FitCanvas();
    /// Rectangles (window pixels, origin bottom-left) of the canvas area and the 3D preview.
    Rect CanvasArea() const;
    Rect PreviewArea() const;
    /// The running session of the scene, or nullptr.
    static PuzzleEditorSession* Current();

private:
    void Layout();
    void HandleKeys();
    void HandleDrops();
    long m_CompletedAtPlay = 0;
};

/// Builds the panels of the puzzle editor on the scene's EditorUi.
void AddPuzzleEditorPanels(EditorUi& ui, PuzzleEditorSession& session);
} // namespace Tollendal::Joinwright::Editor
