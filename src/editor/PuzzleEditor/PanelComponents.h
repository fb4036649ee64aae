#pragma once
// The small components the puzzle editor's panels are built from: the save dialog with its
// generated name and overwrite panel, the picture chooser and its buttons, the piece picker of the
// preview view, the preview turntable, the two counters and three panel utilities. They own the
// state; the panels (PuzzleEditorPanels.cpp) only bind widgets to them.
#include "editor/PuzzleEditor/VectorObjectEditor.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tollendal::Joinwright::Editor
{
class SaveNameDialog : public Component
{
public:
    std::string m_SaveFolderInsideResources = "PuzzleLevels";
    std::string m_FileExtension = ".json";
    std::string m_NamePrefix;
    bool m_OverwriteDialog = false; ///< the overwrite panel is shown
    std::string m_InputField;       ///< the level name (UTF-8)
    Event m_OnCancelSave;
    std::vector<std::function<void(const std::string&)>> m_OnSaveAs;
    /// What is wrong with the name, or why the last save failed ("" when nothing is).
    std::string m_Message;

    void Start() override;
    std::string GenerateNewLevelName() const;
    /// A name is 1-64 printable characters (UTF-8), without path separators, ':' or "..", and does
    /// not start with a dot or a space nor end with a space. Otherwise `error` says why.
    static bool IsValidLevelName(const std::string& name, std::string& error);
    /// A shipped or saved record of that name exists.
    bool LevelWithNameExistsAlready(const std::string& levelName) const;
    void OnSave();
    void OnCancel();
    void OnConfirmOverwrite();
    void OnCancelOverwrite();

private:
    void RaiseSave();
};

/// One picture the chooser offers: its file, a thumbnail, or why it cannot be used.
class ImageSelectionButton
{
public:
    std::string m_Path, m_Name;
    std::shared_ptr<Texture2D> m_Sprite; ///< none when the file cannot be read
    std::string m_Problem;
    std::vector<std::function<void(const ImageSelectionButton&)>> onSpriteSelected;
    void SetPreviewTexture(std::shared_ptr<Texture2D> sprite) { m_Sprite = std::move(sprite); }
    void OnButtonClicked() const;
};

class SelectImageDialog : public Component
{
public:
    bool m_DialogPanel = false; ///< the chooser is shown
    std::vector<ImageSelectionButton> m_Buttons;
    /// Raised with the chosen picture (the tracer shows it).
    std::vector<std::function<void(std::shared_ptr<Texture2D>, const std::string&)>> m_OnPictureChosen;
    /// Shows the chooser and builds its buttons again (in the next frame).
    void Open();
    void Close();
    /// Pictures of a folder of the assets ("Prototyping/Images") and of the user's picture folder.
    static std::vector<std::string> GetAtPath(const std::string& path);
    /// A picture dropped onto the window: offered first in the chooser, which opens.
    void OfferPicture(const std::string& path);
    void OnSpriteSelected(const ImageSelectionButton& chosen);
    void Update() override;

private:
    void CreateImageButtons();
    bool m_BuildPending = false;
    std::vector<std::string> m_Offered;
};

/// Picks objects in a rectangle of the screen through the camera that draws it.
class PickObjectInRenderTexture : public Component
{
public:
    Rect m_SelectionPanel; ///< window pixels (origin bottom-left); the camera draws into it
    Handle<Camera> m_RenderCamera;
    std::vector<std::function<void(SceneObject*)>> m_OnObjectHovered, m_OnObjectUnhovered, m_OnObjectSelected;
    Handle<SceneObject> m_HoveredObject;
    /// The pointer is over another panel: nothing is hit.
    bool m_PointerBlocked = false;
    void Update() override;
    /// One frame with this pointer (window pixels) and left-press state.
    void Pick(Vec2 pointer, bool pressed);
};

/// Turns the preview with the right button and moves it nearer with the wheel.
class MeshPreviewRenderer : public Component
{
public:
    Handle<SceneObject> m_PreviewObject;
    Rect m_Panel;
    bool m_PointerBlocked = false;
    void Drag(Vec2 delta);
    void Scroll(float deltaY);
    void Update() override;

private:
    Vec2 m_Last{0};
};

/// "N0" formatting: grouped digits without decimals ("5,000").
std::string FormatN0(long value);

class PointCountSetter
{
public:
    Handle<VectorObjectEditor> m_VectorObjectEditor;
    std::string Label() const;
};

class VertexCountSetter
{
public:
    Handle<SceneObject> m_AllMeshesRoot;
    std::string Label() const;
};

/// Zooms a panel with the wheel in steps of 0.1, between 0.4 and 2 (the limit is tested before the step).
class ScalablePanel
{
public:
    float m_Scale = 1;
    void OnScroll(float scrollDeltaY);
};

/// Moves a panel while the middle button is held.
class DragablePanel
{
public:
    Vec2 m_Position{0, 0};
    bool m_IsDragging = false;
    Vec2 m_MouseDownPos{0, 0};
    /// One frame: the middle button's state and the pointer.
    void Tick(bool middleHeld, Vec2 pointer);
};

class DisableAllChildObjects : public Component
{
public:
    void OnDisableAllChildObjects();
};
} // namespace Tollendal::Joinwright::Editor
