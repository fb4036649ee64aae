#pragma once
// A named object in a scene: active flag, layer, transform and components.
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class Scene;

class SceneObject : public EngineObject
{
public:
    /// Use SceneObject::Create; the constructor is for the engine.
    SceneObject(std::string name, Scene* scene);
    ~SceneObject() override;

    /// Creates an object under `parent` (keeping its local pose at zero), or as a root of the
    /// active scene when `parent` is nullptr.
    static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
    /// Destroys the object and everything under it at the end of this frame.
    static void Destroy(SceneObject* object);
    static void Destroy(Component* component);
    /// Destroys at once: OnDisable and OnDestroy run now and handles read as none on return.
    static void DestroyImmediate(SceneObject* object);
    static void DestroyImmediate(Component* component);

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);
    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    /// Sets the layer of this object and all its descendants.
    void SetLayerRecursively(int layer);
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    Scene* GetScene() const { return m_scene; }
    bool IsDestroyQueued() const { return m_destroyQueued; }

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }
    SceneObject* Parent() const { return m_transform.m_parent; }
    int ChildCount() const { return m_transform.ChildCount(); }
    SceneObject* Child(int i) const;
    /// Descendant by name or '/'-separated path.
    SceneObject* Find(std::string_view path) const;
    void SetParent(SceneObject* parent, bool keepWorldPose = true);

    template <class T, class... Args> T* AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), TickFlagsOf<T>());
        return raw;
    }

    /// First component of type T (or derived) on this object, or nullptr.
    template <class T> T* GetComponent() const
    {
        for (const auto& c : m_components)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const
    {
        for (const auto& c : m_components)
            if (c->IsAlive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T> std::vector<T*> GetComponents() const
    {
        std::vector<T*> v;
        GetComponents(v);
        return v;
    }
    /// This object first, then its descendants depth first in child order. Inactive objects are
    /// skipped (with their subtrees) unless `includeInactive`.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& ch : m_transform.m_children)
            if (T* t = ch->template GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const
    {
        if (!includeInactive && !m_activeInHierarchy) return;
        GetComponents(out);
        for (const auto& ch : m_transform.m_children)
            ch->GetComponentsInChildren(out, includeInactive);
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> v;
        GetComponentsInChildren(v, includeInactive);
        return v;
    }
    /// Components of type T on the direct children (not this object, not deeper).
    template <class T> std::vector<T*> GetComponentsInDirectChildren(bool includeInactive = false) const
    {
        std::vector<T*> v;
        for (const auto& ch : m_transform.m_children)
            if (includeInactive || ch->m_activeInHierarchy) ch->GetComponents(v);
        return v;
    }
    /// This object, then its parents up to the root.
    template <class T> T* GetComponentInParent() const
    {
        for (const SceneObject* o = this; o; o = o->Parent())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

    /// Calls `method` with `arg` on every component (enabled or not) of this object and of every
    /// active descendant that has a handler of that name, depth first in child order. Returns the
    /// number of calls; logs an error when there was none and `requireReceiver`.
    int BroadcastMessage(std::string_view method, const Value& arg = {}, bool requireReceiver = true);
    /// Like BroadcastMessage, on this object only.
    int SendMessage(std::string_view method, const Value& arg = {}, bool requireReceiver = true);

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class Component;
    friend class SceneManager;
    void Attach(std::unique_ptr<Component> c, uint8_t tickFlags);
    void UpdateActiveInHierarchy(bool parentActive);

    std::string m_name;
    std::string m_tag;
    Scene* m_scene;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroyQueued = false;
};
