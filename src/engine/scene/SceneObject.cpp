/*
 * Maintains the object tree and passes requests from objects and components on to the engine.
 * Roots are owned by their scene, children by their parent's transform, and components by their
 * object. Attaching a component and changing the active or enabled state lead to
 * Engine::RefreshComponent. Activation and message calls first take a snapshot of their targets
 * and check that each is still alive before using it, since handlers may change the tree.
 */
#include "engine/scene/SceneObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

// ---- Value ----

Value::Value(Component* c) : data(Handle<Component>(c)) {}
Value::Value(SceneObject* o) : data(Handle<SceneObject>(o)) {}

// An int is widened, 3 to 3.0, but a bool gives the fallback.
float Value::AsFloat(float fallback) const
{
    if (const float* f = As<float>()) return *f;
    if (const int* i = As<int>()) return float(*i);
    return fallback;
}

// A float is cut toward zero, 2.9 to 2 and -2.9 to -2.
int Value::AsInt(int fallback) const
{
    if (const int* i = As<int>()) return *i;
    if (const float* f = As<float>()) return int(*f);
    if (const bool* b = As<bool>()) return *b ? 1 : 0;
    return fallback;
}

// ---- SceneObject ----

SceneObject::SceneObject(std::string name, Scene* scene)
    : m_name(std::move(name)), m_scene(scene), m_transform(this)
{
    Engine::Get().CountObject(1);
}

// Marked dead first, so the object already counts as dead while its components and then its
// children are destroyed. The counter is touched only while the engine exists.
SceneObject::~SceneObject()
{
    MarkDead();
    m_components.clear();
    m_transform.m_children.clear();
    if (Engine::Exists()) Engine::Get().CountObject(-1);
}

// A dead parent counts as none. The scene is the parent's, else the active one, else the
// persistent one. A child of an inactive parent starts inactive in the hierarchy.
SceneObject* SceneObject::Create(std::string name, SceneObject* parent)
{
    Engine& e = Engine::Get();
    if (parent && !parent->IsAlive()) parent = nullptr;
    Scene* scene = parent ? parent->m_scene : e.Scenes().Active();
    if (!scene) scene = &e.Scenes().Persistent();
    auto obj = std::make_unique<SceneObject>(std::move(name), scene);
    SceneObject* raw = obj.get();
    if (parent)
    {
        raw->m_transform.m_parent = parent;
        raw->m_activeInHierarchy = parent->m_activeInHierarchy;
        parent->m_transform.m_children.push_back(std::move(obj));
    }
    else
        scene->m_roots.push_back(std::move(obj));
    return raw;
}

void SceneObject::Destroy(SceneObject* o)
{
    if (o) Engine::Get().QueueDestroy(o);
}
void SceneObject::Destroy(Component* c)
{
    if (c) Engine::Get().QueueDestroy(c);
}
void SceneObject::DestroyImmediate(SceneObject* o)
{
    if (o) Engine::Get().DestroyNow(o);
}
void SceneObject::DestroyImmediate(Component* c)
{
    if (c) Engine::Get().DestroyNow(c);
}

SceneObject* SceneObject::Child(int i) const
{
    Transform* t = m_transform.GetChild(i);
    return t ? &t->Object() : nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) const
{
    Transform* t = m_transform.Find(path);
    return t ? &t->Object() : nullptr;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose)
{
    m_transform.SetParent(parent ? &parent->m_transform : nullptr, keepWorldPose);
}

// On a dead object the component is still owned and counted, but marked dead and not passed to
// RefreshComponent. The priority is read once, here, after m_object is set.
void SceneObject::Attach(std::unique_ptr<Component> c, uint8_t tickFlags)
{
    Engine& e = Engine::Get();
    Component* raw = c.get();
    raw->m_object = this;
    raw->m_tickFlags = tickFlags;
    raw->m_seq = e.NextSeq();
    raw->m_priority = raw->UpdatePriority();
    m_components.push_back(std::move(c));
    e.CountComponent(1);
    if (!IsAlive())
    {
        raw->MarkDead();
        return;
    }
    e.RefreshComponent(raw);
}

// Under an inactive parent only the object's own flag changes: false && true stays false, so the
// update returns early.
void SceneObject::SetActive(bool active)
{
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    SceneObject* p = Parent();
    UpdateActiveInHierarchy(p ? p->m_activeInHierarchy : true);
}

// Works in three passes: list the subtree, write the flags, then stop routines and refresh
// components. The flags are written before the first callback, so no callback meets a half-updated
// tree. Handles let the loops skip whatever a callback destroyed.
void SceneObject::UpdateActiveInHierarchy(bool parentActive)
{
    bool now = parentActive && m_activeSelf;
    if (now == m_activeInHierarchy)
    {
        return;
    }
    // Collect first: callbacks may change the tree while we walk it.
    std::vector<Handle<SceneObject>> subtree;
    std::vector<SceneObject*> stack{this};
    while (!stack.empty())
    {
        SceneObject* o = stack.back();
        stack.pop_back();
        subtree.emplace_back(o);
        // Pushed in reverse so children are popped in order. Parents precede their children in the
        // list, which the next pass needs because it reads the parent's new flag.
        for (int i = o->ChildCount() - 1; i >= 0; --i)
            stack.push_back(o->Child(i));
    }
    for (auto& h : subtree)
    {
        SceneObject* o = h.Get();
        if (!o) continue;
        SceneObject* p = o->Parent();
        // If A turns on and its child B is itself switched off, B gets true && false and stays
        // off, as does everything below B.
        bool pa = (o == this) ? parentActive : (p && p->m_activeInHierarchy);
        o->m_activeInHierarchy = pa && o->m_activeSelf;
    }
    Engine& e = Engine::Get();
    for (auto& h : subtree)
    {
        SceneObject* o = h.Get();
        if (!o) continue;
        std::vector<Handle<Component>> comps;
        for (auto& c : o->m_components)
            comps.emplace_back(c.get());
        for (auto& ch : comps)
            if (Component* c = ch.Get())
            {
                if (!o->m_activeInHierarchy) c->StopAllRoutines();
                e.RefreshComponent(c);
            }
    }
}

void SceneObject::SetLayerRecursively(int layer)
{
    m_layer = layer;
    for (auto& c : m_transform.m_children)
        c->SetLayerRecursively(layer);
}

// Counts only calls really made: a target destroyed by an earlier handler is skipped. Unlike
// BroadcastMessage, it does not check whether the object is active.
int SceneObject::SendMessage(std::string_view method, const Value& arg, bool requireReceiver)
{
    const uint32_t h = HashName(method);
    std::vector<std::pair<Handle<Component>, const MessageEntry*>> targets;
    for (auto& c : m_components)
        if (c->IsAlive())
            if (const MessageEntry* e = c->Messages().Find(method, h)) targets.emplace_back(c.get(), e);
    int n = 0;
    for (auto& [hc, e] : targets)
        if (Component* c = hc.Get())
        {
            e->call(c, arg);
            ++n;
        }
    if (n == 0 && requireReceiver) Log::Error(Cat("SendMessage ", method, " has no receiver on ", m_name));
    return n;
}

namespace
{
struct Receiver
{
    Component* c;
    const MessageEntry* e;
};
// An inactive or dead object ends the descent, so nothing below it receives the message.
void CollectReceivers(const SceneObject& o, std::string_view method, uint32_t h, std::vector<Receiver>& out)
{
    if (!o.ActiveInHierarchy() || !o.IsAlive()) return;
    for (auto& c : o.Components())
        if (c->IsAlive())
            if (const MessageEntry* e = c->Messages().Find(method, h)) out.push_back({c.get(), e});
    for (int i = 0; i < o.ChildCount(); ++i)
        CollectReceivers(*o.Child(i), method, h, out);
}
} // namespace

int SceneObject::BroadcastMessage(std::string_view method, const Value& arg, bool requireReceiver)
{
    const uint32_t h = HashName(method);
    std::vector<Receiver> targets;
    CollectReceivers(*this, method, h, targets);
    int n = 0;
    // Memory of destroyed receivers stays until the end of the frame, so the alive check is safe.
    for (const Receiver& r : targets)
        if (r.c->IsAlive())
        {
            r.e->call(r.c, arg);
            ++n;
        }
    if (n == 0 && requireReceiver) Log::Error(Cat("BroadcastMessage ", method, " has no receiver!"));
    return n;
}

// ---- Component ----

Component::~Component()
{
    MarkDead();
    if (Engine::Exists()) Engine::Get().CountComponent(-1);
}

Transform& Component::GetTransform() const
{
    return m_object->GetTransform();
}

void Component::SetEnabled(bool enabled)
{
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (IsAlive() && m_object) Engine::Get().RefreshComponent(this);
}

// A component without its own table answers with this shared empty one, so lookups find no
// receiver.
const MessageTable& Component::Messages() const
{
    static const MessageTable s_empty;
    return s_empty;
}

RoutineRef Component::StartRoutine(Routine routine)
{
    if (!IsAlive() || !m_object->ActiveInHierarchy())
    {
        Log::Error(Cat("Routine couldn't be started because the object '", m_object ? m_object->Name() : "?",
                       "' is inactive or destroyed"));
        return {};
    }
    // Forget routines that have ended.
    std::erase_if(m_routines, [](const std::shared_ptr<RoutineState>& s) { return s->done || s->cancelled; });
    return Engine::Get().Routines().Start(this, std::move(routine));
}

// Ignores a routine owned by another component, and a reference whose routine is gone.
void Component::StopRoutine(const RoutineRef& ref)
{
    auto s = ref.Lock();
    if (s && s->owner == this) Engine::Get().Routines().Stop(s);
}

void Component::StopAllRoutines()
{
    if (m_routines.empty()) return;
    // Moved out because Finish erases each routine from m_routines, which would break a loop over
    // that list.
    auto all = std::move(m_routines);
    m_routines.clear();
    auto& sched = Engine::Get().Routines();
    for (auto& s : all)
        sched.Stop(s);
}

void Component::Invoke(std::string_view method, float delay)
{
    Engine::Get().ScheduleInvoke(this, method, delay, 0);
}
void Component::InvokeRepeating(std::string_view method, float delay, float repeat)
{
    // Invoke passes 0 for a single call, so a repeat of 0 or less becomes a tiny positive
    // interval.
    Engine::Get().ScheduleInvoke(this, method, delay, repeat > 0 ? repeat : 0.0001f);
}
void Component::CancelInvoke()
{
    Engine::Get().CancelInvokes(this, {}, true);
}
void Component::CancelInvoke(std::string_view method)
{
    Engine::Get().CancelInvokes(this, method, false);
}
bool Component::IsInvoking(std::string_view method) const
{
    return Engine::Get().HasInvoke(this, method);
}

// Addresses the components of the same object, this one included, and is true if at least one was
// called.
bool Component::SendMessage(std::string_view method, const Value& arg, bool requireReceiver)
{
    return m_object->SendMessage(method, arg, requireReceiver) > 0;
}
