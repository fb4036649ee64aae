/*
 * Keeps the list of loaded scenes and fills each by running the builder registered under its name.
 * DoLoad is the common path: LoadAdditive and LoadSingle call it at once, while LoadAdditiveAsync
 * queues the request until ProcessPending. The active scene is where objects created without a
 * parent go. The persistent scene is held apart from the list, so Unload and LoadSingle leave it
 * alone.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

Scene::Scene(std::string name) : m_name(std::move(name)) {}
Scene::~Scene() = default;

// Dead roots can still be in the list, so they are skipped.
SceneObject* Scene::FindRoot(const std::string& name) const
{
    for (auto& r : m_roots)
        if (r->IsAlive() && r->Name() == name) return r.get();
    return nullptr;
}

void SceneManager::Register(const std::string& name, SceneBuilder builder)
{
    for (auto& [n, b] : m_builders)
        if (n == name)
        {
            b = std::move(builder);
            return;
        }
    m_builders.emplace_back(name, std::move(builder));
}

bool SceneManager::IsRegistered(const std::string& name) const
{
    for (auto& [n, b] : m_builders)
        if (n == name) return true;
    return false;
}

Scene* SceneManager::DoLoad(const std::string& name)
{
    const SceneBuilder* builder = nullptr;
    for (auto& [n, b] : m_builders)
        if (n == name) builder = &b;
    if (!builder)
    {
        Log::Error(Cat("Scene '", name, "' couldn't be loaded because it is not registered"));
        return nullptr;
    }
    m_scenes.push_back(std::make_unique<Scene>(name));
    Scene* s = m_scenes.back().get();
    Scene* previousActive = m_active;
    // Objects the builder creates without a parent land in the new scene.
    m_active = s;
    // Copied because a builder that registers another scene may reallocate m_builders and
    // invalidate the pointer.
    SceneBuilder copy = *builder;
    copy(*s);
    // With scene A active, loading B makes B active only while its builder runs; with none active,
    // B stays active.
    m_active = previousActive ? previousActive : s;
    s->m_loaded = true;
    // A copy, so listeners may add or remove listeners; one removed during this loop is still
    // called for this load.
    auto listeners = m_listeners;
    for (auto& [id, f] : listeners)
        f(*s);
    return s;
}

Scene* SceneManager::LoadAdditive(const std::string& name)
{
    return DoLoad(name);
}

void SceneManager::LoadAdditiveAsync(const std::string& name, std::function<void(Scene&)> onLoaded)
{
    m_pending.push_back({name, std::move(onLoaded)});
}

void SceneManager::ProcessPending()
{
    if (m_pending.empty()) return;
    // Loads requested by a builder or callback in this loop go into the emptied queue and wait for
    // the next call. A failed load drops its callback.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& p : pending)
        if (Scene* s = DoLoad(p.name))
            if (p.onLoaded) p.onLoaded(*s);
}

void SceneManager::Unload(const std::string& name)
{
    for (size_t i = 0; i < m_scenes.size(); ++i)
    {
        Scene* s = m_scenes[i].get();
        if (s->Name() != name) continue;
        while (!s->m_roots.empty())
        {
            SceneObject* r = s->m_roots.back().get();
            Engine::Get().DestroyNow(r);
            // A root that did not leave (already dead) must not hold the loop.
            if (!s->m_roots.empty() && s->m_roots.back().get() == r)
            {
                Engine::Get().Bury(std::move(s->m_roots.back()));
                s->m_roots.pop_back();
            }
        }
        // Compared before the erase below frees s. The first remaining scene then takes over as
        // the active one.
        if (m_active == s) m_active = nullptr;
        m_scenes.erase(m_scenes.begin() + long(i));
        if (!m_active && !m_scenes.empty()) m_active = m_scenes.front().get();
        return;
    }
    Log::Warning(Cat("Scene '", name, "' couldn't be unloaded because it is not loaded"));
}

// The old scenes go before the name is looked up, so an unregistered name returns nullptr and
// leaves no active scene.
Scene* SceneManager::LoadSingle(const std::string& name)
{
    while (!m_scenes.empty())
        Unload(m_scenes.back()->Name());
    m_active = nullptr;
    return DoLoad(name);
}

void SceneManager::UnloadAll()
{
    while (!m_scenes.empty())
        Unload(m_scenes.back()->Name());
    if (m_persistent)
        while (!m_persistent->m_roots.empty())
            Engine::Get().DestroyNow(m_persistent->m_roots.back().get());
    m_active = nullptr;
}

Scene* SceneManager::Get(const std::string& name) const
{
    for (auto& s : m_scenes)
        if (s->Name() == name) return s.get();
    return nullptr;
}

Scene& SceneManager::Persistent()
{
    if (!m_persistent)
    {
        m_persistent = std::make_unique<Scene>("DontDestroyOnLoad");
        m_persistent->m_loaded = true;
    }
    return *m_persistent;
}

// Ignores child objects and those already persistent. Ownership moves first, then the scene
// pointer is rewritten through the whole subtree, because each object stores its own.
void SceneManager::MakePersistent(SceneObject* root)
{
    if (!root || root->Parent()) return;
    Scene* from = root->GetScene();
    Scene& to = Persistent();
    if (from == &to || !from) return;
    for (size_t i = 0; i < from->m_roots.size(); ++i)
        if (from->m_roots[i].get() == root)
        {
            auto p = std::move(from->m_roots[i]);
            from->m_roots.erase(from->m_roots.begin() + long(i));
            to.m_roots.push_back(std::move(p));
            break;
        }
    std::vector<SceneObject*> stack{root};
    while (!stack.empty())
    {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->m_scene = &to;
        for (int i = 0; i < o->ChildCount(); ++i)
            stack.push_back(o->Child(i));
    }
}

int SceneManager::AddLoadedListener(std::function<void(Scene&)> listener)
{
    m_listeners.emplace_back(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void SceneManager::RemoveLoadedListener(int id)
{
    std::erase_if(m_listeners, [id](auto& p) { return p.first == id; });
}
