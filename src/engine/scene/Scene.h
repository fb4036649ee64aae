#pragma once
// Scenes: named sets of root objects, loaded and unloaded additively by name from registered builders.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SceneObject;

class Scene
{
public:
    explicit Scene(std::string name);
    ~Scene();
    const std::string& Name() const { return m_name; }
    bool IsLoaded() const { return m_loaded; }
    int RootCount() const { return int(m_roots.size()); }
    SceneObject* Root(int i) const { return m_roots[size_t(i)].get(); }
    /// Root object by name, or nullptr.
    SceneObject* FindRoot(const std::string& name) const;

private:
    friend class Engine;
    friend class Transform;
    friend class SceneObject;
    friend class SceneManager;
    std::string m_name;
    std::vector<std::unique_ptr<SceneObject>> m_roots;
    bool m_loaded = false;
};

/// Fills a freshly created scene with its objects.
using SceneBuilder = std::function<void(Scene&)>;

class SceneManager
{
public:
    /// Registers the builder of a scene name (replacing any earlier one).
    void Register(const std::string& name, SceneBuilder builder);
    bool IsRegistered(const std::string& name) const;

    /// Loads a scene now, beside those already loaded. Returns nullptr (and logs an error) for an
    /// unknown name. The new scene becomes active when no scene is active yet.
    Scene* LoadAdditive(const std::string& name);
    /// Loads at the start of the next frame and then calls `onLoaded` (and every loaded listener).
    void LoadAdditiveAsync(const std::string& name, std::function<void(Scene&)> onLoaded = {});
    /// Destroys every object of the scene at once and forgets the scene.
    void Unload(const std::string& name);
    /// Unloads every scene except the persistent one, then loads `name`.
    Scene* LoadSingle(const std::string& name);

    Scene* Get(const std::string& name) const;
    int Count() const { return int(m_scenes.size()); }
    Scene* At(int i) const { return m_scenes[size_t(i)].get(); }
    Scene* Active() const { return m_active; }
    void SetActive(Scene* s) { m_active = s; }
    /// The scene of objects that survive scene changes.
    Scene& Persistent();
    /// Moves a root object into the persistent scene.
    void MakePersistent(SceneObject* root);

    /// Called after every scene load. Returns an id for RemoveLoadedListener.
    int AddLoadedListener(std::function<void(Scene&)> listener);
    void RemoveLoadedListener(int id);

    /// Runs the loads queued by LoadAdditiveAsync (the engine calls this at the start of a frame).
    void ProcessPending();
    bool HasPending() const { return !m_pending.empty(); }
    void UnloadAll();

private:
    Scene* DoLoad(const std::string& name);
    struct Pending
    {
        std::string name;
        std::function<void(Scene&)> onLoaded;
    };
    std::vector<std::pair<std::string, SceneBuilder>> m_builders;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unique_ptr<Scene> m_persistent;
    Scene* m_active = nullptr;
    std::vector<Pending> m_pending;
    std::vector<std::pair<int, std::function<void(Scene&)>>> m_listeners;
    int m_nextListener = 1;
};
