/*
 * Turns the mouse into edits of the pieces and screws on the board. EditorPointer casts a ray each
 * frame and tells the object under it about enter, exit and press, while Plank_Editor and
 * Screw_Editor keep their own drag state and move themselves in Update. A drag stores the
 * pointer's point and the object's position when it starts, and each later frame applies the
 * difference between the two points, so nothing accumulates. Whether editing is allowed and what
 * is selected is shared through LevelEditor's static functions, which have to be asked before a
 * handle reacts.
 */
#include "editor/BoardEditor/EditorHandles.h"

#include "editor/BoardEditor/LevelEditor.h"
#include "engine/core/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/GameState.h"

#include <cmath>
#include <vector>

// Filled by BoardEditorPanels::Start. While it is empty, the pointer counts as not being over any
// panel.
std::function<bool()> EditorPointer::s_PointerOverPanels;
float Plank_Editor::s_ShiftSnapDegrees = 15.0f;

namespace
{
using Tollendal::Joinwright::GameStateKind;
using Tollendal::Joinwright::GameStateReset;
const GameStateReset kStaticsReset("Board editor handles", GameStateKind::Session,
                                   []
                                   {
                                       EditorPointer::s_PointerOverPanels = nullptr;
                                       Plank_Editor::s_ShiftSnapDegrees = 15.0f;
                                   });

constexpr float kReferenceRayLength = 100.0f;

// Fails only when there is no main camera, and then leaves the ray untouched.
bool MouseRay(Ray& ray)
{
    const Camera* cam = Camera::Main();
    if (!cam) return false;
    ray = cam->ScreenPointToRay(Input::MousePosition());
    return true;
}

// Looks at the hit object's own components and returns the first live target; parents are not
// searched, so a collider must sit on the same object as its handle.
IEditorPointerTarget* TargetOf(SceneObject* o)
{
    if (!o) return nullptr;
    for (const auto& c : o->Components())
        if (c->IsAlive())
            if (auto* t = dynamic_cast<IEditorPointerTarget*>(c.get())) return t;
    return nullptr;
}

/// The point as a direction in the axes of `frame` (rotation and scale, no translation).
Vec3 InAxesOf(const Transform* frame, Vec3 point)
{
    // The missing translation does no harm to a drag, which uses the difference of two such
    // points. Without a frame the world point is returned as it is.
    return frame ? Math::MultiplyVector(frame->WorldToLocal(), point) : point;
}

float Normalised(float degrees)
{
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // Guards the upper end of the range 0 to 360, which is excluded: -30 becomes 330, but a tiny
    // negative such as -0.000001 plus 360 rounds to exactly 360 in a float and has to become 0.
    return a >= 360.0f ? 0.0f : a;
}
} // namespace

// ---- EditorPointer ----

void EditorPointer::Update()
{
    Component* now = nullptr;
    Ray ray;
    // A pointer over a panel hits nothing on the board, so whatever was hovered gets its exit call
    // and a click on a panel cannot reach a piece behind it.
    const bool overPanels = s_PointerOverPanels && s_PointerOverPanels();
    if (!overPanels && MouseRay(ray))
        if (auto hit = Physics::Raycast(ray))
            if (SceneObject* o = hit->Object())
                if (IEditorPointerTarget* t = TargetOf(o)) now = dynamic_cast<Component*>(t);
    Component* before = m_Hovered.Get();
    // The old target is left before the new one is entered, so two targets are never told to be
    // hovered at once.
    if (before != now)
    {
        if (auto* t = dynamic_cast<IEditorPointerTarget*>(before)) t->OnPointerExit();
        m_Hovered = Handle<Component>(now);
        if (auto* t = dynamic_cast<IEditorPointerTarget*>(now)) t->OnPointerEnter();
    }
    // Sent after the enter call above, because Screw_Editor::OnPointerDown ignores a press while
    // m_MouseOverObject is false.
    if (now && Input::GetMouseButtonDown(0))
        if (auto* t = dynamic_cast<IEditorPointerTarget*>(now)) t->OnPointerDown();
}

void EditorPointer::OnDisable()
{
    // No Update follows while this is disabled, so the hovered object gets its exit call here and
    // does not stay marked as hovered.
    if (auto* t = dynamic_cast<IEditorPointerTarget*>(m_Hovered.Get())) t->OnPointerExit();
    m_Hovered.Reset();
}

// ---- Plank_Editor ----

std::string Plank_Editor::GetPieceName() const
{
    const MeshFilter* filter = Object().GetComponent<MeshFilter>();
    return filter && filter->mesh ? filter->mesh->name : std::string();
}

bool Plank_Editor::Get3DPointOnBaseboard(Vec3& localPos) const
{
    localPos = Vec3(0.0f);
    Ray ray;
    if (!MouseRay(ray)) return false;
    // Looks at all hits, since pieces and screws usually lie in front of the board. A miss returns
    // false with localPos at zero.
    for (const RaycastHit& hit : Physics::RaycastAll(ray, kReferenceRayLength))
    {
        SceneObject* o = hit.Object();
        if (!o || o->Name() != "Reference") continue;
        localPos = InAxesOf(o->GetTransform().Parent(), hit.point);
        return true;
    }
    return false;
}

void Plank_Editor::StartDraggingBoard()
{
    LevelEditor::SetSelectedPlank(this);
    // The result is not checked: with the mouse off the board the start point stays zero, and
    // Update then places the piece at the pointer's own point plus its base position.
    Get3DPointOnBaseboard(m_BoardDragStartPos);
    m_IsBeingDragged = true;
    m_DragBasePosition = GetTransform().LocalPosition();
}

void Plank_Editor::Flip()
{
    Transform& t = GetTransform();
    Transform* parent = t.Parent();
    std::vector<Transform*> children;
    // The children are detached with their world poses kept, so the turn below moves only the
    // piece and not the screws on it. Each detachment shortens the child list, which is why child
    // 0 is taken until none is left.
    while (t.ChildCount() > 0)
    {
        Transform* child = t.GetChild(0);
        child->SetParent(parent, true);
        children.push_back(child);
    }
    const Vec3 e = t.LocalEulerAngles();
    // Toggles between the two faces: a z angle of 0 becomes 180, and 180 becomes 0 again.
    t.SetLocalEulerAngles(Vec3(Normalised(e.x), Normalised(e.y), Normalised(e.z) < 90.0f ? 180.0f : 0.0f));
    for (Transform* child : children)
        child->SetParent(&t, true);
}

int Plank_Editor::TurnSteps(float dx, float dy)
{
    // The axis with the larger movement decides, and a tie goes to the vertical one. For example
    // dx = 34, dy = 5 gives 3 steps, and a dy of -20 gives 2. Halves go to the even number: 25
    // pixels make 2 steps, 35 make 4.
    const double d = std::abs(dx) > std::abs(dy) ? double(dx) : -double(dy);
    return int(std::nearbyint(d / 10.0)); // the default rounding mode: halves to the even neighbour
}

void Plank_Editor::ListenToMouseButtons()
{
    if (!LevelEditor::AllowWoodEditing()) return;
    if (!(Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(2)))
        return;
    if (!m_MouseOverObject) return;
    // The piece is selected even when it is busy; only a new drag, turn or flip is refused then.
    LevelEditor::SetSelectedPlank(this);
    if (IsBusy()) return;
    if (Input::GetMouseButton(0))
    {
        if (Get3DPointOnBaseboard(m_BoardDragStartPos))
            StartDraggingBoard();
        else
        {
            // Without a point on the board there is nothing to drag from. Clearing the hover flag
            // makes further presses fail the check above until it is set again.
            m_MouseOverObject = false;
            m_IsBeingDragged = false;
        }
    }
    else if (Input::GetMouseButton(1))
    {
        m_IsBeingRotated = true;
        const Vec2 m = Input::MousePosition();
        m_RotateMouseStartPosScreen = Vec3(m.x, m.y, 0.0f);
        m_RotateBaseRotation = Normalised(GetTransform().LocalEulerAngles().y);
    }
    else if (Input::GetMouseButton(2))
        Flip();
}

void Plank_Editor::Update()
{
    if (!LevelEditor::AllowWoodEditing()) return;
    ListenToMouseButtons();
    // Checked after new presses are taken in and before any movement, so a released button ends
    // its action in the same frame.
    if (!Input::GetMouseButton(0)) m_IsBeingDragged = false;
    if (!Input::GetMouseButton(1)) m_IsBeingRotated = false;
    Transform& t = GetTransform();
    if (m_IsBeingDragged)
    {
        Vec3 p;
        if (Get3DPointOnBaseboard(p))
        {
            const Vec3 start = m_BoardDragStartPos, base = m_DragBasePosition;
            // The height stays at its starting value. With a start of 1.2, a pointer now at 3.0
            // and a base of 0.5, x becomes 2.3. Off the board the piece stays at its last place.
            t.SetLocalPosition(Vec3(p.x - start.x + base.x, base.y, p.z - start.z + base.z));
        }
    }
    if (m_IsBeingRotated)
    {
        const Vec2 m = Input::MousePosition();
        const float dx = m.x - m_RotateMouseStartPosScreen.x, dy = m.y - m_RotateMouseStartPosScreen.y;
        float turn = 5.0f * float(TurnSteps(dx, dy));
        if (Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift))
        {
            // Coarse turns: 15 degree steps, one per 30 pixels, by the same rounding.
            const double d = std::abs(dx) > std::abs(dy) ? double(dx) : -double(dy);
            // With the default snap the divisor is 10 * 15 / 5 = 30 pixels, so a 50 pixel drag
            // gives 2 steps or 30 degrees, where the plain turn gives 25.
            turn = s_ShiftSnapDegrees * float(std::nearbyint(d / (10.0 * s_ShiftSnapDegrees / 5.0)));
        }
        const Vec3 e = t.LocalEulerAngles();
        // The turn is added to the angle stored at the press, so moving the mouse back to its
        // start restores that angle.
        t.SetLocalEulerAngles(Vec3(Normalised(e.x), m_RotateBaseRotation + turn, Normalised(e.z)));
    }
}

// ---- Screw_Editor ----

bool Screw_Editor::Get3DPointOnBaseBoard(Vec3& localPos) const
{
    localPos = Vec3(0.0f);
    Ray ray;
    if (!MouseRay(ray)) return false;
    const Transform* piece = GetTransform().Parent();
    bool reference = false, overPiece = false;
    // Both the board and the screw's own piece must lie under the pointer, and the hits may come
    // in either order, so the loop runs to its end. The point is taken in the piece's axes because
    // the screw's local position is relative to that piece. A screw without a parent piece cannot
    // succeed.
    for (const RaycastHit& hit : Physics::RaycastAll(ray, kReferenceRayLength))
    {
        SceneObject* o = hit.Object();
        if (!o) continue;
        if (o->Name() == "Reference")
        {
            localPos = InAxesOf(piece, hit.point);
            reference = true;
        }
        else if (piece && &o->GetTransform() == piece)
            overPiece = true;
    }
    if (reference && overPiece) return true;
    localPos = Vec3(0.0f);
    return false;
}

void Screw_Editor::OnPointerDown()
{
    if (!LevelEditor::AllowScrewEditing() || !m_MouseOverObject) return;
    LevelEditor::SetSelectedScrew(this);
    if (Get3DPointOnBaseBoard(m_DragStartPosMouse))
    {
        m_IsBeingDragged = true;
        m_DragStartPosLocal = GetTransform().LocalPosition();
    }
}

void Screw_Editor::Update()
{
    if (!Input::GetMouseButton(0))
    {
        m_IsBeingDragged = false;
        return;
    }
    if (!m_IsBeingDragged) return;
    Vec3 p;
    // Off its piece the screw waits at its last place. The drag goes on while the button is held
    // and resumes when the pointer returns.
    if (!Get3DPointOnBaseBoard(p)) return;
    const Vec3 start = m_DragStartPosMouse, base = m_DragStartPosLocal;
    GetTransform().SetLocalPosition(Vec3(p.x - start.x + base.x, base.y, p.z - start.z + base.z));
}

// ---- WoodPiece_Button ----

void WoodPiece_Button::OnButtonPressed()
{
    // Passes the template path, not the label the palette shows; BuildBoardEditorScene fills in
    // both.
    LevelEditor::AddWoodPiece(m_WoodPiece, true);
}
