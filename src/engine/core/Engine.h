#pragma once
// The engine: owns the scenes, clocks, input, routines, scheduled calls, tweens and services, and
// runs one frame per Step(dt). There is one current engine (Engine::Get()); tests make their own.
//
// Step(dt), in this order:
//   1. clocks advance (game time scaled and paused while minimised; real time unscaled)
//   2. input: queued key, mouse and touch events become this frame's state
//   3. scene loads queued with LoadAdditiveAsync run, with their loaded notifications
//   4. finger-down notifications
//   5. first-frame calls (Start) of components enabled since the last frame
//   6. fixed steps (FixedUpdate, every 0.02 s of game time)
//   7. per-frame calls (Update), by class priority, then creation order
//   8. routines due this frame resume; scheduled calls due this frame run
//   9. LateUpdate
//  10. tweens advance; audio and haptics tick; the preference store tells of finished writes
//  11. end-of-frame destruction; freed routine frames and objects
//  12. rendering through the active renderer
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Touch.h"
#include "engine/render/IRenderer.h"
#include "engine/scene/Handle.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/Scene.h"
#include "engine/services/Analytics.h"
#include "engine/services/Audio.h"
#include "engine/services/DeviceInfo.h"
#include "engine/services/Haptics.h"
#include "engine/services/Preferences.h"

#include <chrono>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

class Component;
class SceneObject;
class Camera;
class Renderer;
class Light;
class Collider;
class Tweener;

/// Per-frame call list: stable order by (priority, creation), safe against changes while walking.
class TickList
{
public:
    void Add(Component* c);
    void Remove(Component* c);
    template <class F> void ForEach(F&& f);
    size_t Size() const;

private:
    struct Entry
    {
        uint64_t seq;
        Component* c;
    };
    void Merge();
    std::map<int, std::vector<Entry>> m_buckets;
    std::vector<Component*> m_pendingAdd;
    size_t m_nulls = 0;
    bool m_walking = false;
};

class Engine
{
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine (the most recently constructed one still alive).
    static Engine& Get();
    static bool Exists();

    /// Runs one frame of `dt` real seconds (see the order above).
    void Step(float dt);
    uint64_t Frame() const { return m_time.frameCount; }

    TimeState& Time() { return m_time; }
    InputState& Input() { return m_input; }
    TouchService& Touch() { return m_touch; }
    ScreenState& Screen() { return m_screen; }
    SceneManager& Scenes() { return m_scenes; }
    RoutineScheduler& Routines() { return m_routines; }

    // Services (recording backends until the app installs real ones)
    IAudio& Audio() { return *m_audio; }
    IHaptics& Haptics() { return *m_haptics; }
    IAnalytics& Analytics() { return *m_analytics; }
    IDeviceInfo& Device() { return *m_device; }
    IPreferences& Preferences() { return *m_prefs; }
    IRenderer& Renderer() { return *m_renderer; }
    void SetAudio(std::unique_ptr<IAudio> a) { m_audio = std::move(a); }
    void SetHaptics(std::unique_ptr<IHaptics> h) { m_haptics = std::move(h); }
    void SetAnalytics(std::unique_ptr<IAnalytics> a) { m_analytics = std::move(a); }
    void SetDevice(std::unique_ptr<IDeviceInfo> d) { m_device = std::move(d); }
    void SetPreferences(std::unique_ptr<IPreferences> p) { m_prefs = std::move(p); }
    void SetRenderer(std::unique_ptr<IRenderer> r) { m_renderer = std::move(r); }
    /// The UI toolkit's draw data source (not owned; nullptr when no UI exists).
    class IUiDrawSource* UiDrawSource() const { return m_uiSource; }
    void SetUiDrawSource(class IUiDrawSource* s) { m_uiSource = s; }
    /// A second source drawn over the UI toolkit's (the editors' tool panels; not owned; nullptr: none).
    class IUiDrawSource* OverlayDrawSource() const { return m_overlaySource; }
    void SetOverlayDrawSource(class IUiDrawSource* s) { m_overlaySource = s; }
    /// This frame's UI draw data for the renderer: the UI toolkit's, then the overlay's on top
    /// (nullptr when neither has anything). Valid until the next call.
    const struct UiDrawData* BuildUiDrawData();

    /// How long the engine itself will change nothing, in real seconds from the last frame: 0 while
    /// a tween plays, a routine waits for the next frame or a condition, a first-frame call, a
    /// scene load or a destruction is queued; else until the next timed wake (a routine's wait, a
    /// scheduled call, the end of a tween's delay or rest), at most `limit`. Per-frame calls
    /// (Update) are not foreseen: callers keep `limit` short. A tween with a `frameStep` counts
    /// until its next value; `paced`, when given, says whether such a tween set the answer (the
    /// screen may then hold still right after a frame that showed its last value).
    double QuietSeconds(double limit, bool* paced = nullptr);

    /// Seconds spent in the last frame's update part (steps 1-11) and render part (12).
    double LastUpdateSeconds() const { return m_lastUpdate; }
    double LastRenderSeconds() const { return m_lastRender; }
    /// When the frame being stepped began (its budget counts from here).
    std::chrono::steady_clock::time_point StepStart() const { return m_stepStart; }
    /// Objects alive in all scenes (for leak checks).
    size_t ObjectCount() const { return m_objectCount; }
    size_t ComponentCount() const { return m_componentCount; }

    // Registries the renderer, physics and tweens walk
    const std::vector<Camera*>& Cameras() const { return m_cameras; }
    const std::vector<class Renderer*>& Renderers() const { return m_renderers; }
    const std::vector<Light*>& Lights() const { return m_lights; }
    const std::vector<Collider*>& Colliders() const { return m_colliders; }

    // ---- internal: used by scene objects and components ----
    void Register(Camera* c) { m_cameras.push_back(c); }
    void Unregister(Camera* c) { EraseValue(m_cameras, c); }
    void Register(class Renderer* r) { m_renderers.push_back(r); }
    void Unregister(class Renderer* r) { EraseValue(m_renderers, r); }
    void Register(Light* l) { m_lights.push_back(l); }
    void Unregister(Light* l) { EraseValue(m_lights, l); }
    void Register(Collider* c) { m_colliders.push_back(c); }
    void Unregister(Collider* c) { EraseValue(m_colliders, c); }
    void Register(Tweener* t) { m_tweens.push_back(t); }
    void Unregister(Tweener* t);

    void RefreshComponent(Component* c);
    void QueueDestroy(SceneObject* o);
    void QueueDestroy(Component* c);
    void DestroyNow(SceneObject* o);
    void DestroyNow(Component* c);
    void Bury(std::unique_ptr<SceneObject> o);
    void Bury(std::unique_ptr<Component> c);
    uint64_t NextSeq() { return ++m_seq; }
    void CountObject(int delta) { m_objectCount += size_t(delta); }
    void CountComponent(int delta) { m_componentCount += size_t(delta); }

    void ScheduleInvoke(Component* c, std::string_view method, float delay, float repeat);
    void CancelInvokes(const Component* c, std::string_view method, bool all);
    bool HasInvoke(const Component* c, std::string_view method) const;

private:
    template <class T> static void EraseValue(std::vector<T*>& v, T* x)
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == x)
            {
                v.erase(v.begin() + long(i));
                return;
            }
    }
    void RunStarts();
    void RunInvokes();
    void RunTweens();
    void RunDestruction();

    TimeState m_time;
    InputState m_input;
    TouchService m_touch;
    ScreenState m_screen;
    SceneManager m_scenes;
    RoutineScheduler m_routines;
    std::unique_ptr<IAudio> m_audio;
    std::unique_ptr<IHaptics> m_haptics;
    std::unique_ptr<IAnalytics> m_analytics;
    std::unique_ptr<IDeviceInfo> m_device;
    std::unique_ptr<IPreferences> m_prefs;
    std::unique_ptr<IRenderer> m_renderer;
    class IUiDrawSource* m_uiSource = nullptr;
    class IUiDrawSource* m_overlaySource = nullptr;
    std::unique_ptr<struct UiDrawData> m_combinedUi; // both sources joined, when both draw

    TickList m_update, m_fixed, m_late;
    std::vector<Handle<Component>> m_startQueue;
    std::vector<Camera*> m_cameras;
    std::vector<class Renderer*> m_renderers;
    std::vector<Light*> m_lights;
    std::vector<Collider*> m_colliders;
    std::vector<Tweener*> m_tweens;
    bool m_tweensWalking = false;

    struct Invoke
    {
        double due;
        uint64_t seq;
        Handle<Component> target;
        std::string method;
        float repeat;
        bool cancelled;
    };
    std::vector<Invoke> m_invokes;               // few at a time: scanned each frame
    std::vector<Invoke>* m_dueInvokes = nullptr; // the calls RunInvokes is running (cancellable meanwhile)
    size_t m_dueIndex = 0;                       // the one running now

    std::vector<Handle<SceneObject>> m_destroyObjects;
    std::vector<Handle<Component>> m_destroyComponents;
    std::vector<std::unique_ptr<SceneObject>> m_graveObjects;
    std::vector<std::unique_ptr<Component>> m_graveComponents;

    double m_fixedAccumulator = 0;
    double m_lastUpdate = 0, m_lastRender = 0;
    std::chrono::steady_clock::time_point m_stepStart;
    uint64_t m_seq = 0;
    size_t m_objectCount = 0, m_componentCount = 0;
    Engine* m_previous = nullptr;
};

template <class F> void TickList::ForEach(F&& f)
{
    m_walking = true;
    for (auto& [prio, entries] : m_buckets)
        for (size_t i = 0; i < entries.size(); ++i)
            if (Component* c = entries[i].c) f(c);
    m_walking = false;
    Merge();
}
