/*
 * Keeps each pose relative to its parent and derives the world matrix and rotation on demand.
 * Setters store local values and mark the subtree dirty; the next read of the matrix or rotation
 * recomputes it, ancestors first. World setters convert into the parent's frame and then use the
 * local ones. A parent's child list owns its children and the scene's list owns the roots, so
 * SetParent moves ownership along with pose, scene and active state.
 */
#include "engine/scene/Transform.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>

Transform::~Transform() = default;

const std::shared_ptr<LifeToken>& Transform::Life() const
{
    return m_owner->Life();
}
bool Transform::IsAlive() const
{
    return m_owner->IsAlive();
}

void Transform::MarkDirty()
{
    if (m_dirty) return; // invariant: a dirty transform has only dirty descendants
    m_dirty = true;
    for (auto& c : m_children)
        c->m_transform.MarkDirty();
}

// Reading the parent through its accessors cleans dirty ancestors first, so a clean transform has
// clean ancestors, which is what lets MarkDirty stop early.
void Transform::Recompute() const
{
    Mat4 local = Math::TRS(m_localPosition, m_localRotation, m_localScale);
    if (m_parent)
    {
        const Transform& p = m_parent->m_transform;
        m_world = p.LocalToWorld() * local;
        // Kept apart from the matrix, so scale does not enter the rotation; normalizing stops
        // rounding drift from growing down the chain.
        m_worldRotation = Math::Normalize(p.Rotation() * m_localRotation);
    }
    else
    {
        m_world = local;
        m_worldRotation = m_localRotation;
    }
    m_dirty = false;
}

const Mat4& Transform::LocalToWorld() const
{
    if (m_dirty) Recompute();
    return m_world;
}

void Transform::SetLocalPosition(Vec3 p)
{
    m_localPosition = p;
    // Clearing the flag gets MarkDirty past its early return, so the direct children are visited
    // even if this transform was already dirty.
    m_dirty = false;
    MarkDirty();
}
void Transform::SetLocalRotation(Quat r)
{
    m_localRotation = Math::Normalize(r);
    m_dirty = false;
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s)
{
    m_localScale = s;
    m_dirty = false;
    MarkDirty();
}
void Transform::SetLocalPose(Vec3 p, Quat r)
{
    m_localPosition = p;
    m_localRotation = Math::Normalize(r);
    m_dirty = false;
    MarkDirty();
}

Vec3 Transform::Position() const
{
    return Vec3(LocalToWorld()[3]);
}

Quat Transform::Rotation() const
{
    if (m_dirty) Recompute();
    return m_worldRotation;
}

// Multiplies per axis and ignores rotations between levels: (2,1,1) under (3,3,3) gives (6,3,3).
// It walks the parents on each call, without the cache.
Vec3 Transform::LossyScale() const
{
    Vec3 s = m_localScale;
    for (SceneObject* p = m_parent; p; p = p->Parent())
        s *= p->GetTransform().m_localScale;
    return s;
}

void Transform::SetPosition(Vec3 p)
{
    if (m_parent)
        SetLocalPosition(m_parent->GetTransform().InverseTransformPoint(p));
    else
        SetLocalPosition(p);
}

void Transform::SetRotation(Quat r)
{
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    if (m_parent)
        SetLocalRotation(Math::Inverse(m_parent->GetTransform().Rotation()) * r);
    else
        SetLocalRotation(r);
}

// The order is free: the position is solved against the parent, not against this object's own
// rotation.
void Transform::SetPositionAndRotation(Vec3 p, Quat r)
{
    SetPosition(p);
    SetRotation(r);
}

void Transform::Rotate(Vec3 e, bool world)
{
    Quat q = Math::Euler(e);
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (world)
        SetRotation(q * Rotation());
    else
        SetLocalRotation(m_localRotation * q);
}

void Transform::Rotate(Vec3 axis, float degrees, bool world)
{
    Quat q = Math::AngleAxis(degrees, axis);
    if (world)
        SetRotation(q * Rotation());
    else
        SetLocalRotation(m_localRotation * q);
}

void Transform::Translate(Vec3 d, bool world)
{
    if (world)
        SetPosition(Position() + d);
    else
        SetPosition(Position() + TransformDirection(d));
}

Transform* Transform::Parent() const
{
    return m_parent ? &m_parent->GetTransform() : nullptr;
}

Transform* Transform::GetChild(int i) const
{
    if (i < 0 || i >= int(m_children.size())) return nullptr;
    return &m_children[size_t(i)]->GetTransform();
}

// Takes the first living child with a matching name at each level and does not go back to try a
// later namesake. For "A/B" it finds A, then B below it. An empty path gives nullptr, and a
// trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const
{
    const Transform* cur = this;
    while (!path.empty() && cur)
    {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& c : cur->m_children)
            if (c->IsAlive() && c->Name() == part)
            {
                next = &c->GetTransform();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const
{
    for (const Transform* t = this; t; t = t->Parent())
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Root()
{
    Transform* t = this;
    while (t->Parent())
        t = t->Parent();
    return t;
}

// The list that owns the object; nullptr when it has neither parent nor scene.
std::vector<std::unique_ptr<SceneObject>>* Transform::SiblingList(SceneObject* o)
{
    if (SceneObject* p = o->Parent()) return &p->GetTransform().m_children;
    if (Scene* s = o->GetScene()) return &s->m_roots;
    return nullptr;
}

int Transform::GetSiblingIndex() const
{
    auto* list = SiblingList(m_owner);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == m_owner) return int(i);
    return 0;
}

void Transform::SetSiblingIndex(int index)
{
    auto* list = SiblingList(m_owner);
    if (!list) return;
    int cur = GetSiblingIndex();
    // Clamping lets SetAsLastSibling pass a huge index.
    index = std::clamp(index, 0, int(list->size()) - 1);
    if (cur == index) return;
    auto item = std::move((*list)[size_t(cur)]);
    list->erase(list->begin() + cur);
    // The index counts after the removal: moving A to 2 in [A,B,C] leaves [B,C], then gives
    // [B,C,A].
    list->insert(list->begin() + index, std::move(item));
}

void Transform::SetSceneRecursive(SceneObject* o, Scene* s)
{
    o->m_scene = s;
    for (int i = 0; i < o->ChildCount(); ++i)
        SetSceneRecursive(o->Child(i), s);
}

void Transform::SetParent(Transform* parent, bool keepWorldPose)
{
    SceneObject* newParent = parent ? &parent->Object() : nullptr;
    if (newParent == m_parent) return;
    // A cycle would leave the subtree owning itself, cut off from the scene.
    if (newParent && (parent == this || parent->IsChildOf(this)))
    {
        Log::Error(Cat("Cannot parent ", m_owner->Name(), " under its own descendant ", newParent->Name()));
        return;
    }
    if (newParent && !newParent->IsAlive()) return;
    // The world pose must be read before relinking, while m_parent still leads to the old
    // ancestors.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();

    auto* from = SiblingList(m_owner);
    if (!from) return;
    std::unique_ptr<SceneObject> self;
    for (size_t i = 0; i < from->size(); ++i)
        if ((*from)[i].get() == m_owner)
        {
            // Ownership is taken out before the erase, which would otherwise destroy this object.
            self = std::move((*from)[i]);
            from->erase(from->begin() + long(i));
            break;
        }
    if (!self) return;
    if (newParent)
    {
        newParent->GetTransform().m_children.push_back(std::move(self));
        if (newParent->GetScene() != m_owner->GetScene()) SetSceneRecursive(m_owner, newParent->GetScene());
    }
    else
        m_owner->GetScene()->m_roots.push_back(std::move(self));
    // Changed after the move, because SiblingList follows the old parent to find the source list.
    m_parent = newParent;

    if (keepWorldPose)
    {
        if (newParent)
        {
            const Transform& pt = newParent->GetTransform();
            m_localPosition = pt.InverseTransformPoint(wp);
            m_localRotation = Math::Normalize(Math::Inverse(pt.Rotation()) * wr);
            Vec3 ps = pt.LossyScale();
            // Divides per axis: world scale 6 under a parent scale of 2 gives 3. A zero parent
            // axis gives 0 instead of a division by zero.
            m_localScale =
                Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
        }
        else
        {
            m_localPosition = wp;
            m_localRotation = wr;
            m_localScale = ws;
        }
    }
    // Needed even when the local values stay, since the new parent changes the world pose of the
    // whole subtree.
    m_dirty = false;
    MarkDirty();
    // A root counts as having an active parent.
    m_owner->UpdateActiveInHierarchy(newParent ? newParent->ActiveInHierarchy() : true);
}
