#pragma once
// The last step of the puzzle editor: every piece as a wooden slab with its chalk outline on the
// board; the designer drags pieces over the board plane, takes screws from the screw source and
// drops them on pieces, moves and deletes them (right click), and changes the size. Results go
// straight into the puzzle: each piece's m_Offset and m_ScrewPositions, and m_Scale. Saving is
// possible once every piece has a screw.
//
// Scene layout: each piece object is a child of the board root with its "Outline" as first child;
// the screws of a piece follow as further children in the order of its m_ScrewPositions.
#include "editor/PuzzleEditor/VectorObjectEditor.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tollendal::Joinwright::Editor
{
using PuzzleObject = ::PuzzleEditor::PuzzleObject;

/// The pointer over the board view in one frame (window pixels, origin bottom-left).
struct BoardPointer
{
    Vec2 screen{0, 0};
    bool pressed[3] = {false, false, false};
    bool held[3] = {false, false, false};
};

class LevelArrangementController : public Component
{
public:
    enum class EEditMode
    {
        Dragging = 0,
        ScrewPlacement = 1
    };

    // Designer-set values (the editor scene)
    Handle<SceneObject> m_MeshSpawnRoot;
    Handle<Camera> m_RenderCamera;
    Handle<SceneObject> m_ScrewSpawner;
    std::shared_ptr<Material> m_WoodNormal, m_WoodHighlighted, m_Chalk;
    std::vector<std::function<void(bool)>> m_OnSavePossible;
    /// Raised after every complete edit (a drop, a delete, a size change) with its name.
    std::vector<std::function<void(const std::string&)>> m_OnEdited;
    /// The pointer is over a panel or outside the board view: the view takes no presses.
    bool m_PointerBlocked = false;

    // State
    bool m_SavePossible = false;
    EEditMode m_EditMode = EEditMode::Dragging;
    std::vector<Handle<SceneObject>> m_AllPieces;
    std::vector<Handle<SceneObject>> m_AllScrews;
    int m_SelectedPieceIndex = -1;
    float m_InitialScale = 1;
    float m_AdditionalScale = 1;
    std::shared_ptr<PuzzleObject> m_PuzzleObject;
    Vec3 m_MouseDragLastPos{0};
    int m_DraggedPieceIndex = -1;
    Handle<SceneObject> m_ScrewToPlace, m_ScrewToMove;
    /// The preview image of every piece, by piece index.
    std::vector<std::shared_ptr<Texture2D>> m_PreviewImages;

    /// Shows a puzzle with every piece at the board's origin (the whole object assembled).
    void SetPuzzleObject(std::shared_ptr<PuzzleObject> puzzleObject);
    /// Shows a puzzle as stored: pieces at their offsets, screws at their positions (undo, reopening).
    void ShowAsStored(std::shared_ptr<PuzzleObject> puzzleObject, float initialScale, float additionalScale,
                      EEditMode mode);
    /// The size slider.
    void OnScaleChanged(float newValue);
    /// The screw button: from dragging pieces to placing screws.
    void StartScrewPlacement();
    /// Every piece has at least one screw (also true with no pieces).
    bool IsSavePossible() const;
    /// Forgets the shown puzzle and destroys its objects (leaving the arrangement).
    void Clear();

    void HandlePointer(const BoardPointer& pointer);
    void Update() override;
    void Start() override;

    /// The pointer's board point: (world point, the same turned into the board root's axes), or two
    /// zero vectors when the ray misses the board plane.
    std::pair<Vec3, Vec3> GetMouseOnBoardPos(Vec2 screen) const;
    int GetPieceUnderMouse(Vec2 screen) const;
    int GetScrewUnderMouse(Vec2 screen) const;
    int GetPieceIndexFromObject(const SceneObject* pieceObject) const;

private:
    void BuildPieces(bool asStored);
    void BuildPiece(size_t index, float scale);
    SceneObject* CreateScrew(SceneObject* parent, Vec3 worldPosition);
    void UpdateSaveStatus();
    void HandleDragging(const BoardPointer& in);
    void HandleScrewPlacement(const BoardPointer& in);
    void SetWood(int piece, const std::shared_ptr<Material>& m);
    void Edited(const std::string& what);
    bool m_PieceMoved = false;
    Handle<SceneObject> m_RaycastVisualizationHelper;
};
} // namespace Tollendal::Joinwright::Editor
