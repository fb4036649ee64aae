/*
 * Shows a puzzle's pieces and screws as scene objects on a board and writes pointer edits straight
 * back into the PuzzleObject. Update gathers the pointer state and HandlePointer passes it to
 * piece dragging or screw placement, depending on the edit mode; both find their targets by
 * casting rays from the camera. Scene and data are matched by position: m_AllPieces runs parallel
 * to m_Pieces, and a piece's screw objects follow the order of its m_ScrewPositions. Any change to
 * one side has to be made on the other in the same step. Listeners hear of an edit after the data
 * has changed, and of the save state when it flips or a puzzle is set.
 */
#include "editor/PuzzleEditor/LevelArrangementController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/Levels/OutlineGenerator.h"
#include "game/Levels/PieceImageCreator.h"
#include "game/Looks/GameLooks.h"

#include <algorithm>
#include <cfloat>

namespace Tollendal::Joinwright::Editor
{
namespace
{
// Reach of every picking ray here; a piece or screw farther along the ray than this is not found.
constexpr float kRayLength = 50.0f;
constexpr float kScrewHeight = 0.62f; // a screw head sits on the slab's front face
} // namespace

// The helper lives under the same root as the pieces, which is why Clear has to spare it.
void LevelArrangementController::Start()
{
    if (SceneObject* root = m_MeshSpawnRoot.Get(); root && !m_RaycastVisualizationHelper)
        m_RaycastVisualizationHelper = Handle<SceneObject>(SceneObject::Create("Raycast Helper", root));
}

// ---------------------------------------------------------------- showing a puzzle

void LevelArrangementController::Clear()
{
    // Runs from the last child to the first, so that destroying one does not shift the children
    // still to be visited. Outlines and placed screws hang under their pieces and go with them.
    if (SceneObject* root = m_MeshSpawnRoot.Get())
        for (int i = root->ChildCount() - 1; i >= 0; --i)
            if (SceneObject* c = root->Child(i); c && c != m_RaycastVisualizationHelper.Get())
                SceneObject::DestroyImmediate(c);
    m_AllPieces.clear();
    m_AllScrews.clear();
    m_PreviewImages.clear();
    m_ScrewToPlace.Reset();
    m_ScrewToMove.Reset();
    m_SelectedPieceIndex = m_DraggedPieceIndex = -1;
    m_PuzzleObject.reset();
}

// The pointer is taken by value, so the puzzle survives the reset of m_PuzzleObject in Clear even
// if the caller held no other reference. Pieces are built without their stored offsets and screws,
// and the listeners are told the save state even if it did not change, unlike in UpdateSaveStatus.
void LevelArrangementController::SetPuzzleObject(std::shared_ptr<PuzzleObject> puzzleObject)
{
    Clear();
    m_PuzzleObject = std::move(puzzleObject);
    m_EditMode = EEditMode::Dragging;
    m_InitialScale = m_PuzzleObject ? m_PuzzleObject->m_Scale : 1.0f;
    BuildPieces(false);
    m_SavePossible = IsSavePossible();
    for (const auto& f : std::vector(m_OnSavePossible))
        f(m_SavePossible);
}

// Rebuilds the scene with stored offsets and screws. Both scale factors come from the caller and
// are multiplied for the meshes: 2 and 1.5 draw the pieces at 3. The puzzle's own m_Scale is not
// written here.
void LevelArrangementController::ShowAsStored(std::shared_ptr<PuzzleObject> puzzleObject, float initialScale,
                                              float additionalScale, EEditMode mode)
{
    Clear();
    m_PuzzleObject = std::move(puzzleObject);
    m_EditMode = mode;
    m_InitialScale = initialScale;
    m_AdditionalScale = additionalScale;
    BuildPieces(true);
    UpdateSaveStatus();
}

// Appends to m_AllPieces, so pieces must be built in index order for the two lists to stay
// parallel. The outline becomes the piece's first child, and the screws come after it; the screw
// code depends on this when it subtracts 1 from a sibling index.
void LevelArrangementController::BuildPiece(size_t index, float scale)
{
    const auto& piece = m_PuzzleObject->m_Pieces[index];
    SceneObject* obj = SceneObject::Create("Piece " + std::to_string(index), m_MeshSpawnRoot.Get());
    auto* gen = obj->AddComponent<MeshGenerator>();
    auto* renderer = obj->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(m_WoodNormal);
    gen->GenerateMesh(piece.m_Points, scale);
    obj->AddComponent<MeshCollider>()->mesh = obj->GetComponent<MeshFilter>()->mesh;

    SceneObject* outline = SceneObject::Create("Outline", m_MeshSpawnRoot.Get());
    outline->SetLayer(Object().Layer());
    outline->SetParent(obj, false);
    outline->GetTransform().SetLocalPosition({0, -0.49f, 0}); // on the board's face, under the slab
    outline->AddComponent<OutlineGenerator>()->GenerateOutline(piece.m_Points, scale);
    outline->AddComponent<MeshRenderer>()->SetSharedMaterial(m_Chalk);
    m_AllPieces.push_back(Handle<SceneObject>(obj));
}

void LevelArrangementController::BuildPieces(bool asStored)
{
    if (!m_PuzzleObject || !m_MeshSpawnRoot) return;
    const float s = m_AdditionalScale * m_InitialScale;
    for (size_t i = 0; i < m_PuzzleObject->m_Pieces.size(); ++i)
    {
        BuildPiece(i, s);
        if (!asStored) continue;
        const auto& piece = m_PuzzleObject->m_Pieces[i];
        SceneObject* obj = m_AllPieces.back().Get();
        // Offsets and screw positions are 2D: their y is the local z axis, as the board lies in
        // the local xz plane.
        obj->GetTransform().SetLocalPosition({piece.m_Offset.x, 0, piece.m_Offset.y});
        for (Vec2 sp : piece.m_ScrewPositions)
        {
            SceneObject* screw = CreateScrew(obj, Vec3(0));
            // Replaces the world position set by CreateScrew, since stored screw positions are
            // local to the piece.
            screw->GetTransform().SetLocalPosition({sp.x, kScrewHeight, sp.y});
            m_AllScrews.push_back(Handle<SceneObject>(screw));
        }
    }
    for (const auto& piece : m_PuzzleObject->m_Pieces)
        m_PreviewImages.push_back(PieceImageCreator::CreatePreviewTextureFromOutline(piece.m_Points));
}

// Lifts the screw above the given point along world y, so a board point at height 0 puts it at
// 0.62. The collider grows with the local scale: its width of 0.5 becomes 0.8 under an unscaled
// parent. The caller has to register the screw in m_AllScrews and in the puzzle.
SceneObject* LevelArrangementController::CreateScrew(SceneObject* parent, Vec3 worldPosition)
{
    SceneObject* screw = SceneObject::Create("Screw", parent);
    screw->AddComponent<MeshFilter>()->mesh = GameLooks::ScrewHeadMesh(0);
    screw->AddComponent<MeshRenderer>()->SetSharedMaterial(GameLooks::ScrewMaterial(0));
    auto* box = screw->AddComponent<BoxCollider>();
    box->center = {0, 0.1f, 0};
    box->size = {0.5f, 0.4f, 0.5f};
    screw->GetTransform().SetPosition(worldPosition + Vec3(0, kScrewHeight, 0));
    screw->GetTransform().SetLocalScale(Vec3(1.6f));
    return screw;
}

// ---------------------------------------------------------------- edits

void LevelArrangementController::OnScaleChanged(float newValue)
{
    // Kept even without a puzzle, because the next BuildPieces multiplies by it.
    m_AdditionalScale = newValue;
    if (!m_PuzzleObject) return;
    // Computed from the initial scale, not the current one, so repeated changes do not compound:
    // with an initial scale of 2, the values 1.5 and then 0.5 give 3 and then 1. Offsets and screw
    // positions are left as they are.
    m_PuzzleObject->m_Scale = m_InitialScale * newValue;
    for (size_t i = 0; i < m_AllPieces.size() && i < m_PuzzleObject->m_Pieces.size(); ++i)
    {
        SceneObject* obj = m_AllPieces[i].Get();
        if (!obj) continue;
        const auto& pts = m_PuzzleObject->m_Pieces[i].m_Points;
        obj->GetComponent<MeshGenerator>()->GenerateMesh(pts, m_PuzzleObject->m_Scale);
        // The collider has its own mesh reference; it is set again so that picking follows the
        // resized shape.
        obj->GetComponent<MeshCollider>()->mesh = obj->GetComponent<MeshFilter>()->mesh;
        if (auto* outline = obj->GetComponentInChildren<OutlineGenerator>())
            outline->GenerateOutline(pts, m_PuzzleObject->m_Scale);
    }
    Edited("Size");
}

// Screw placement never updates the hover highlight, so it is cleared here or a piece would stay
// lit.
void LevelArrangementController::StartScrewPlacement()
{
    m_EditMode = EEditMode::ScrewPlacement;
    for (int i = 0; i < int(m_AllPieces.size()); ++i)
        SetWood(i, m_WoodNormal);
    m_SelectedPieceIndex = -1;
}

// Each piece needs at least one screw. With no puzzle, or a puzzle without pieces, the answer is
// true.
bool LevelArrangementController::IsSavePossible() const
{
    if (!m_PuzzleObject) return true;
    return std::all_of(m_PuzzleObject->m_Pieces.begin(), m_PuzzleObject->m_Pieces.end(),
                       [](const auto& p) { return !p.m_ScrewPositions.empty(); });
}

// Notifies on a flip only: giving the last bare piece its first screw reports true once, and
// further screws report nothing.
void LevelArrangementController::UpdateSaveStatus()
{
    const bool now = IsSavePossible();
    if (now == m_SavePossible) return;
    m_SavePossible = now;
    for (const auto& f : std::vector(m_OnSavePossible))
        f(now);
}

void LevelArrangementController::Edited(const std::string& what)
{
    // Loops over a copy, so a listener may add or remove listeners while being called.
    for (const auto& f : std::vector(m_OnEdited))
        f(what);
}

void LevelArrangementController::SetWood(int piece, const std::shared_ptr<Material>& m)
{
    // An index of -1 means no piece and is ignored, which lets HandleDragging pass its old and new
    // hover index unchecked.
    if (piece < 0 || size_t(piece) >= m_AllPieces.size()) return;
    if (SceneObject* o = m_AllPieces[size_t(piece)].Get())
        if (auto* r = o->GetComponent<MeshRenderer>()) r->SetSharedMaterial(m);
}

// ---------------------------------------------------------------- pointer

std::pair<Vec3, Vec3> LevelArrangementController::GetMouseOnBoardPos(Vec2 screen) const
{
    // Intersects the pointer's ray with the plane through the root, whose normal is the root's up
    // axis. The first result is the world point, the second the same point in the root's axes
    // without translation. If camera or root is gone, or the plane is not hit, both are zero.
    const Camera* cam = m_RenderCamera.Get();
    const SceneObject* root = m_MeshSpawnRoot.Get();
    if (!cam || !root) return {Vec3(0), Vec3(0)};
    const Ray ray = cam->ScreenPointToRay(screen);
    const Transform& t = root->GetTransform();
    const Vec3 n = glm::normalize(t.Up());
    const float denom = glm::dot(n, ray.direction);
    if (std::abs(denom) <= 8.0f * FLT_TRUE_MIN) return {Vec3(0), Vec3(0)};
    // Distance along the ray: from (0, 10, 0) looking straight down at a board at the origin, it
    // is -10 / -1 = 10. The test below drops planes behind the camera, and NaN as well.
    const float d = glm::dot(t.Position() - ray.origin, n) / denom;
    if (!(d > 0)) return {Vec3(0), Vec3(0)};
    const Vec3 world = ray.GetPoint(d);
    const Mat4 w2l = t.WorldToLocal();
    // With w = 0 the root's position is left out. That cancels in differences, which is all
    // dragging uses: under a root scaled by 2, a world move of 4 gives a local move of 2.
    const Vec3 axes = Vec3(w2l * Vec4(world, 0.0f)); // turned and scaled, no translation
    return {world, axes};
}

int LevelArrangementController::GetPieceIndexFromObject(const SceneObject* pieceObject) const
{
    for (size_t i = 0; i < m_AllPieces.size(); ++i)
        if (pieceObject && m_AllPieces[i].Get() == pieceObject) return int(i);
    return -1;
}

// Hits on other objects, such as screws, are passed over, so a piece is found even with a screw in
// front of it.
int LevelArrangementController::GetPieceUnderMouse(Vec2 screen) const
{
    const Camera* cam = m_RenderCamera.Get();
    if (!cam) return -1;
    for (const RaycastHit& h : Physics::RaycastAll(cam->ScreenPointToRay(screen), kRayLength))
        if (int i = GetPieceIndexFromObject(h.Object()); i >= 0) return i;
    return -1;
}

// The result indexes m_AllScrews, which spans all pieces; it is not the screw's place in its
// piece's m_ScrewPositions.
int LevelArrangementController::GetScrewUnderMouse(Vec2 screen) const
{
    const Camera* cam = m_RenderCamera.Get();
    if (!cam) return -1;
    for (const RaycastHit& h : Physics::RaycastAll(cam->ScreenPointToRay(screen), kRayLength))
        for (size_t i = 0; i < m_AllScrews.size(); ++i)
            if (m_AllScrews[i].Get() && m_AllScrews[i].Get() == h.Object()) return int(i);
    return -1;
}

void LevelArrangementController::Update()
{
    const InputState& in = Engine::Get().Input();
    BoardPointer p;
    p.screen = in.PointerPosition();
    for (int b = 0; b < 3; ++b)
    {
        // Blocking suppresses new presses but not the held state, so a drag begun on the board
        // carries on over a panel and still ends on release.
        p.pressed[b] = !m_PointerBlocked && in.GetMouseButtonDown(b);
        p.held[b] = in.GetMouseButton(b);
    }
    HandlePointer(p);
}

void LevelArrangementController::HandlePointer(const BoardPointer& in)
{
    if (!m_PuzzleObject) return;
    if (m_EditMode == EEditMode::Dragging)
        HandleDragging(in);
    else
        HandleScrewPlacement(in);
}

void LevelArrangementController::HandleDragging(const BoardPointer& in)
{
    // While the pointer is blocked nothing is highlighted, unless a drag is already under way.
    const int under = m_PointerBlocked && m_DraggedPieceIndex < 0 ? -1 : GetPieceUnderMouse(in.screen);
    if (under != m_SelectedPieceIndex)
    {
        SetWood(m_SelectedPieceIndex, m_WoodNormal);
        SetWood(under, m_WoodHighlighted);
        m_SelectedPieceIndex = under;
    }
    if (in.pressed[0] && under >= 0)
    {
        // The press only notes the starting point; the piece moves by differences from it, so it
        // does not jump to centre itself under the pointer.
        m_MouseDragLastPos = GetMouseOnBoardPos(in.screen).second;
        m_DraggedPieceIndex = under;
        m_PieceMoved = false;
    }
    else if (in.held[0] && m_DraggedPieceIndex >= 0)
    {
        SceneObject* piece = m_AllPieces[size_t(m_DraggedPieceIndex)].Get();
        const Vec3 now = GetMouseOnBoardPos(in.screen).second;
        if (piece && now != m_MouseDragLastPos)
        {
            Transform& t = piece->GetTransform();
            t.SetLocalPosition(t.LocalPosition() + (now - m_MouseDragLastPos));
            m_MouseDragLastPos = now;
            // The offset is written on every move, so the puzzle is current before the edit is
            // reported.
            m_PuzzleObject->m_Pieces[size_t(m_DraggedPieceIndex)].m_Offset = {t.LocalPosition().x,
                                                                              t.LocalPosition().z};
            m_PieceMoved = true;
        }
    }
    else
    {
        // One report per drag, on release; a click that moved nothing reports no edit.
        if (m_DraggedPieceIndex >= 0 && m_PieceMoved) Edited("Move piece");
        m_DraggedPieceIndex = -1;
        m_PieceMoved = false;
    }
}

void LevelArrangementController::HandleScrewPlacement(const BoardPointer& in)
{
    SceneObject* root = m_MeshSpawnRoot.Get();
    const Camera* cam = m_RenderCamera.Get();
    if (!root || !cam) return;
    // 1. A new screw from the screw source.
    if (in.pressed[0] && !m_ScrewToPlace)
    {
        // Only the nearest hit counts, so a source hidden behind another collider gives no screw.
        // Until it is dropped, the new screw belongs to the root and is in neither m_AllScrews nor
        // the puzzle.
        auto hit = Physics::Raycast(cam->ScreenPointToRay(in.screen), kRayLength);
        if (hit && m_ScrewSpawner && hit->Object() == m_ScrewSpawner.Get())
            m_ScrewToPlace = Handle<SceneObject>(CreateScrew(root, GetMouseOnBoardPos(in.screen).first));
    }
    // 2. Carrying it.
    if (SceneObject* screw = m_ScrewToPlace.Get())
    {
        if (in.held[0])
            screw->GetTransform().SetPosition(GetMouseOnBoardPos(in.screen).first + Vec3(0, kScrewHeight, 0));
        else
        {
            const int piece = GetPieceUnderMouse(in.screen);
            if (piece < 0)
                SceneObject::DestroyImmediate(screw);
            else
            {
                SceneObject* pieceObj = m_AllPieces[size_t(piece)].Get();
                // Keeps the world position, so the local position read next is relative to the
                // piece. With an unturned, unscaled piece at x = 2, a screw dropped at x = 2.5 is
                // stored as 0.5. The screw joins the end of both the children and the list, which
                // keeps their order equal.
                screw->SetParent(pieceObj, true);
                const Vec3 local = screw->GetTransform().LocalPosition();
                m_PuzzleObject->m_Pieces[size_t(piece)].m_ScrewPositions.push_back({local.x, local.z});
                m_AllScrews.push_back(Handle<SceneObject>(screw));
                UpdateSaveStatus();
                Edited("Place screw");
            }
            m_ScrewToPlace.Reset();
        }
        // Leaves early so that the press that fetched a new screw cannot also delete or pick up a
        // placed one.
        return;
    }
    // 3. Deleting with the right button.
    if (in.pressed[1])
    {
        const int s = GetScrewUnderMouse(in.screen);
        if (s >= 0)
        {
            SceneObject* screw = m_AllScrews[size_t(s)].Get();
            const int owner = GetPieceIndexFromObject(screw->Parent());
            // Child 0 is the outline, so the second screw, at sibling index 2, is entry 1 of
            // m_ScrewPositions.
            const int index = screw->GetTransform().GetSiblingIndex() - 1;
            if (owner < 0 || index < 0)
                Log::Warning(Cat("screwIndexOnBoard ", index, " ownerPieceIndex ", owner));
            else
            {
                auto& list = m_PuzzleObject->m_Pieces[size_t(owner)].m_ScrewPositions;
                // The list entry and the scene object both have to go: later screws then move down
                // by one on both sides and their indices still match.
                if (size_t(index) < list.size()) list.erase(list.begin() + index);
                m_AllScrews.erase(m_AllScrews.begin() + s);
                SceneObject::DestroyImmediate(screw);
                UpdateSaveStatus();
                Edited("Delete screw");
            }
        }
    }
    // 4. Moving a placed screw.
    if (in.pressed[0] && !m_ScrewToMove)
        if (const int s = GetScrewUnderMouse(in.screen); s >= 0) m_ScrewToMove = m_AllScrews[size_t(s)];
    if (SceneObject* screw = m_ScrewToMove.Get())
    {
        if (in.held[0])
        {
            // While carried, the screw stays a child of its piece and the stored position is
            // untouched; the data changes on release.
            screw->GetTransform().SetPosition(GetMouseOnBoardPos(in.screen).first + Vec3(0, kScrewHeight, 0));
            return;
        }
        SceneObject* ownerObj = screw->Parent();
        const int owner = GetPieceIndexFromObject(ownerObj);
        const int index = screw->GetTransform().GetSiblingIndex() - 1;
        // The screw itself is under the pointer: look for the piece below it.
        int dropped = -1;
        for (const RaycastHit& h : Physics::RaycastAll(cam->ScreenPointToRay(in.screen), kRayLength))
            if (int i = GetPieceIndexFromObject(h.Object()); i >= 0)
            {
                dropped = i;
                break;
            }
        if (owner >= 0 && index >= 0)
        {
            auto& list = m_PuzzleObject->m_Pieces[size_t(owner)].m_ScrewPositions;
            // Only a drop on the screw's own piece is a move, and it overwrites the entry in place
            // to keep the order. A drop on another piece or beside them all removes the screw.
            if (dropped == owner && size_t(index) < list.size())
            {
                const Vec3 local = screw->GetTransform().LocalPosition();
                list[size_t(index)] = {local.x, local.z};
                Edited("Move screw");
            }
            else
            {
                if (size_t(index) < list.size()) list.erase(list.begin() + index);
                // Searched by object, since the index found at the press is not kept across
                // frames; done before the object is destroyed, while the handle still leads to it.
                std::erase_if(m_AllScrews, [&](const Handle<SceneObject>& h) { return h.Get() == screw; });
                SceneObject::DestroyImmediate(screw);
                UpdateSaveStatus();
                Edited("Delete screw");
            }
        }
        m_ScrewToMove.Reset();
    }
}
} // namespace Tollendal::Joinwright::Editor
