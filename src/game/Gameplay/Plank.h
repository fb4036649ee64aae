#pragma once
// One piece of a level: the wooden piece with its screws. The plank works out its resting pose on the
// board and its raised, tilted waiting pose, owns its chalk outline, answers the dragged shape, falls
// onto the board and springs back, creates its screws one by one, and then, while the player holds
// the screw button, hinges about its screws and settles flat (ScrewingMotion.cpp).
//
// All poses are local to the plank's parent, the level object ("the board"); the board's up axis is
// the pieces' thickness axis.
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"
#include "game/Gameplay/Screw.h"

#include <vector>

namespace Tollendal::Joinwright::Gameplay
{
class ChalkOutline;
class PuzzleLevel;

class Plank : public Component
{
public:
    /// Screw markers, children of the plank, one per screw, in screw order.
    std::vector<Handle<Transform>> m_ScrewPositions;
    /// The level's asset builder.
    Handle<PuzzleLevel> m_PuzzleLevel;
    /// Index of the piece in the level record.
    int m_PieceIndex = -1;
    /// Set on planks stored already in their raised waiting pose (board level editor content).
    bool m_AlreadyOffset = false;
    /// Renderer of the wood piece (found at initialisation when not set).
    Handle<MeshRenderer> m_Renderer;

    void Update() override;
    void OnDestroy() override;

    /// Takes the current local pose as the resting place, finds the wood piece, works out the poses,
    /// creates the (hidden) outline and hides the wood piece. Called once after the markers exist.
    void InitializePlank();
    /// Shows the outline; from now on the plank can take its shape.
    void ActivateOutline();
    ChalkOutline* GetOutline() const;
    /// Tints the outline kOutlineHoverTint while the matching shape hovers, else the standard tint.
    void OnShapeHover(bool isHovered, int pieceIndex);
    /// The outline's tint while the matching shape hovers over it: the green of a placeable dragged
    /// copy, so the outline answers the shape visibly (the chalk itself is white).
    static constexpr Rgba kOutlineHoverTint{0.55f, 1.0f, 0.4f, 1.0f};
    /// True (and the drop-in starts) when `pieceIndex` is this plank's piece and it is not placed yet.
    bool OnShapeDropped(int pieceIndex);
    /// Frame routine that creates the screws one by one (0.05-0.3 s of real time apart).
    Routine _CreateScrews();
    /// One unit above a random screw (along its up axis); the zero vector while the plank has no
    /// screws yet, in which case the marker's position is used when there is one.
    Vec3 GetTutorialScrewPosition() const;
    void UpdateWoodMaterial();
    void UpdateScrewHeads();
    bool IsFinished() const { return m_Finished; }
    /// Mean progress of the screws, 0 without screws.
    float GetOverallProgressValue() const;
    /// One screw request for this frame on every screw of the plank.
    void Screw(Gameplay::Screw::ESCREWPRECISION screwPrecision);

    bool OutlineActivated() const { return m_OutlineActivated; }
    void SetOutlineActivated(bool v) { m_OutlineActivated = v; }
    bool IsPlaced() const { return m_IsPlaced; }
    void SetIsPlaced(bool v) { m_IsPlaced = v; }
    bool CanBeDropped() const { return !m_IsPlaced && m_OutlineActivated; }

    // Queries for tools and the built-in player: a plank that can never be finished.
    /// The plank has screw markers (level content gives every piece at least one).
    bool HasScrews() const { return !m_ScrewPositions.empty(); }
    /// The plank has a chalk outline (false when the outline template is missing); without one its
    /// shape cannot be dropped.
    bool HasOutline() const;
    /// False when nothing the player does can finish this plank: no screws, a screw that cannot be
    /// driven, or no outline while it is still unplaced.
    bool CanEverFinish() const;

    // Poses, for the level-end animation, tools and tests.
    Vec3 GetEndPosition() const { return m_EndPosition; }
    Quat GetEndRotation() const { return m_EndRotation; }
    Vec3 GetStartPosition() const { return m_StartPosition; }
    Quat GetStartRotation() const { return m_StartRotation; }
    const std::vector<Handle<Gameplay::Screw>>& GetScrews() const { return m_Screws; }
    const std::vector<Vec3>& GetScrewFinalPositionsLocalToBoard() const
    {
        return m_ScrewFinalPositionsLocalToBoard;
    }
    Transform* GetRotationHelper() const { return m_RotationHelper.Get(); }

private:
    friend struct PlankTestAccess;

    void CreateOutline();
    void CalculateStartingAndEndingLocations();
    Routine _DropInPlank();
    Transform* Board() const;
    Vec3 BoardUp() const;

    // Screwing motion (ScrewingMotion.cpp)
    void HandleSingleScrew(float overallProgress);
    void HandleTwoScrews(int activeScrewIndex, float overallProgress);
    void HandleThreeScrews(int activeScrewIndex, float overallProgress);
    void HandleArbitraryScrewAmount(int activeScrewIndex, float overallProgress);
    void HandleArbitraryScrewAmount_Old(int activeScrewIndex, float overallProgress);
    void AlignScrewAroundPivot(int activeScrewIndex, Vec3 referencePosition);
    void BlendTowardsEnd(float k);
    int ChoosePivotScrew(int activeScrewIndex) const;
    float StepFraction(int screwIndex) const;
    void RotatePlankAbout(Vec3 point, Vec3 axis, float degrees, bool alsoHinge);
    void PlayFinishedAnimation();
    void Finish();
    /// Lifts the plank (and its hinge) along the board's up axis as far as its wood has sunk below
    /// the lowest point it has when resting in its place; true when it lifted.
    bool KeepAboveBoard();

    std::vector<Vec3> m_ScrewFinalPositionsLocalToBoard;
    float m_MinHeightOffset = 0.2f;
    float m_MaxHeightOffset = 0.6f;
    Vec3 m_AngleRandomRange{11.0f, 7.0f, 11.0f};
    std::vector<Handle<Gameplay::Screw>> m_Screws;
    Vec3 m_EndPosition{0.0f};
    Quat m_EndRotation{1, 0, 0, 0};
    Vec3 m_StartPosition{0.0f};
    Quat m_StartRotation{1, 0, 0, 0};
    Vec3 m_HelperPos{0.0f};
    Quat m_HelperRot{1, 0, 0, 0};
    Handle<Transform> m_RotationHelper;
    int m_LastUpdatedScrew = -1;
    /// The wood's distinct vertices in the plank's own frame and the lowest board height they have
    /// at the end pose (taken at the first motion step).
    std::vector<Vec3> m_WoodPoints;
    float m_RestFloor = 0.0f;
    bool m_WoodPointsTaken = false;
    bool m_Finished = false;
    Handle<ChalkOutline> m_Outline;
    bool m_IsPlaced = false;
    bool m_OutlineActivated = false;
    Rgba standardColor{1, 1, 1, 1};
};
} // namespace Tollendal::Joinwright::Gameplay
