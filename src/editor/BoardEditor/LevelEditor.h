#pragma once
// The board level editor's controller. A designer adds wood pieces from a palette, drags and turns
// them on the reference board, drags screws from the screw source onto them and deletes the selected
// piece or screw with Delete. The board is validated continuously; saving is possible only for a
// valid board, under a generated or typed name; a saved board can be play-tested: the game's scenes
// run on top of the editor and hand back to it when the board is completed (or Escape is pressed).
//
// Every change of the board is one undoable step (Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z), recorded when a
// gesture ends; undo, redo and opening a saved board all restore a board description.
#include "editor/BoardEditor/LevelValidator.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Plank_Editor;
class Screw_Editor;
class Transform;

class LevelEditor : public Component
{
public:
    enum class EEditMode
    {
        Default = 0,
        ScrewAdding = 1,
        SavingLevel = 2,
        PlayTestMode = 3,
    };

    // Scene content (set by the scene builder)
    Handle<Transform> m_LevelRoot;
    Handle<LevelValidator> m_LevelValidator;
    Handle<SceneObject> m_SceneStuff;
    std::shared_ptr<Material> m_WoodMaterial, m_SelectedWoodMaterial;
    std::shared_ptr<Material> m_ScrewMaterial, m_SelectedScrewMaterial;
    std::string m_ScrewTemplate = "BoardEditor/Screw";

    // Panel state (the panels draw from it and call the operations below)
    bool m_SaveButtonUsable = false;
    bool m_PlayButtonUsable = false;
    float m_SaveLabelAlpha = 0.5f, m_PlayLabelAlpha = 0.5f;
    std::string m_ErrorText;
    bool m_ErrorPanelShown = false;
    bool m_SavePanelShown = false;
    bool m_SaveOverwritePanelShown = false;
    bool m_SaveInProgressPanelShown = false;
    std::string m_SaveLevel_NameField;
    /// Why the last save did not happen ("" after a good save), shown in the save dialog.
    std::string m_SaveProblem;
    /// The name the last completed save used.
    std::string m_LastSavedName;

    // Runtime
    Handle<SceneObject> m_ScrewToAdd;
    Handle<Plank_Editor> m_ScrewDropHoveredPlank;

    // Static state (session state of the game-wide reset, GameState.h)
    static Handle<LevelEditor> Instance;
    static Handle<Plank_Editor> m_SelectedWoodPiece;
    static Handle<Screw_Editor> m_SelectedScrew;
    static bool m_ScrewSetThisFrame;
    static bool m_PlankAddedThisFrame;
    static EEditMode m_EditMode;
    /// Back to the start values (no editor, nothing selected, Default).
    static void ResetStatics();

    static bool AllowWoodEditing() { return m_EditMode == EEditMode::Default; }
    static bool AllowScrewEditing() { return m_EditMode == EEditMode::Default; }
    static bool IsEditing() { return m_EditMode == EEditMode::SavingLevel; }
    static bool IsPlayTesting() { return m_EditMode == EEditMode::PlayTestMode; }

    static void ResumeEditing(float delay);
    /// Called when a play test has handed back, after the game's scenes are gone (the game-wide
    /// reset goes here).
    static std::function<void()> s_OnPlayTestEnded;
    static void SetSelectedPlank(Plank_Editor* selected);
    static void SetSelectedScrew(Screw_Editor* selected);
    /// Adds a copy of the wood piece template to the board (attached to the mouse: dragged from the
    /// board point under it). Answers the new piece, or nullptr.
    static Plank_Editor* AddWoodPiece(const std::string& woodPieceTemplate, bool attachToMouse);

    // Buttons
    void OnNewLevel();
    void OnSaveLevel();
    void OnPlayTestLevel();
    void SaveLevelDialog_OnSave();
    void SaveLevelDialog_OnCancel();
    void OverwriteDialog_OnOverwrite();
    void OverwriteDialog_OnCancel();
    void OnConditionalButtonHovered(bool isHovered);
    void OnPlaylButtonHovered(bool isHovered);
    void Undo();
    void Redo();
    bool CanUndo() const { return m_UndoIndex > 0; }
    bool CanRedo() const { return m_UndoIndex < m_Steps.size(); }
    /// Replaces the board by a saved one (undoable); false with `error` when it cannot be read or
    /// names a wood piece that does not exist (the board is then left as it was).
    bool OpenSavedLevel(const std::string& name, std::string& error);

    // Engine calls
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    int UpdatePriority() const override { return -100; }
    void Update() override;
    /// Records a finished change of the board as one undo step.
    void LateUpdate() override;

    JW_MESSAGE_TABLE();
    /// The instance step of ResumeEditing, run as a scheduled call ("ResumeEditing").
    void ResumeEditingNow();

    // For the panels and tests
    EEditMode Mode() const { return m_EditMode; }
    LevelValidator* Validator() const { return m_LevelValidator.Get(); }
    /// Whether a save routine is running.
    bool IsSaving() const { return m_Saving; }
    /// True in a frame in which Escape ended a play test (the program must not take it as "quit").
    bool EscapeUsedThisFrame() const;
    /// Play tests that have handed back to the editor.
    int PlayTestsDone() const { return m_PlayTestsDone; }
    /// Seconds of CPU spent by the last save routine outside its waits.
    double LastSaveWorkSeconds() const { return m_LastSaveWork; }
    /// "Level " followed by ten capital letters, each drawn independently.
    static std::string GenerateNewLevelName();
    static bool LevelWithNameExistsAlready(const std::string& levelName);
    void ValidateLevelAndActivateSaveButton();
    void EnablePlayButton(bool enable);
    void SetEditMode(EEditMode newMode);

private:
    void UpdateScrewAdding();
    Routine SaveLevelWithName(std::string newLevelName);
    void DestroyAllPersistentObjects();
    void StartSave(const std::string& name);
    /// Replaces everything under the level root by the pieces and screws of `setup`; false (board
    /// untouched) when a wood piece does not exist.
    bool ApplyBoard(const LevelValidator::LevelSetup& setup, std::string& error);
    bool AnyGestureRunning() const;

    bool m_Saving = false;
    int m_PlayTestsDone = 0;
    uint64_t m_EscapeFrame = ~uint64_t(0);
    double m_LastSaveWork = 0;
    std::string m_PlayTestName;
    // Undo history: each step is the board before and after it; the first m_UndoIndex are done.
    struct Step
    {
        LevelValidator::LevelSetup before, after;
    };
    std::vector<Step> m_Steps;
    size_t m_UndoIndex = 0;
    LevelValidator::LevelSetup m_Current; // the board as of the last recorded step
};
