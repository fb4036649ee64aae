/*
 * Runs an engine's frames: Step makes the engine current, advances the clocks, lets input, scenes,
 * components, routines, scheduled calls and tweens act in turn, then destroys what was queued and
 * renders. RefreshComponent moves components into the tick lists and the start queue, and the
 * destroy paths take them out again. Callbacks may change these collections at almost any point,
 * so walked entries are nulled or flagged and compacted later, while queues are moved out before
 * they are processed. Destroyed objects and components rest in grave vectors until RunDestruction
 * frees them, which keeps their memory valid for callers still on the stack.
 */
#include "engine/core/Engine.h"

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiDrawData.h"

#include <algorithm>
#include <chrono>

namespace
{
Engine* g_current = nullptr;
}

// ---- TickList ----

void TickList::Add(Component* c)
{
    // An insert here could shift or reallocate the bucket ForEach is indexing, so the component
    // waits for Merge and gets its first call on the next walk.
    if (m_walking)
    {
        m_pendingAdd.push_back(c);
        return;
    }
    auto& v = m_buckets[c->m_priority];
    Entry e{c->m_seq, c};
    // Buckets stay sorted by seq, so a new component is appended and a re-enabled older one is
    // inserted: adding 5 to 3, 7, 9 puts it before 7. If the nulled entry of the same component is
    // still there, lower_bound places the live one ahead of it, where Remove will find it.
    if (v.empty() || v.back().seq < e.seq)
        v.push_back(e);
    else
        v.insert(
            std::lower_bound(v.begin(), v.end(), e.seq, [](const Entry& a, uint64_t s) { return a.seq < s; }),
            e);
}

void TickList::Remove(Component* c)
{
    // A component added and removed within one walk is still only in the pending list, so that
    // list is searched first.
    for (size_t i = 0; i < m_pendingAdd.size(); ++i)
        if (m_pendingAdd[i] == c)
        {
            m_pendingAdd.erase(m_pendingAdd.begin() + long(i));
            return;
        }
    auto it = m_buckets.find(c->m_priority);
    if (it == m_buckets.end()) return;
    auto& v = it->second;
    auto pos =
        std::lower_bound(v.begin(), v.end(), c->m_seq, [](const Entry& a, uint64_t s) { return a.seq < s; });
    if (pos != v.end() && pos->c == c)
    {
        // The slot stays in place with its seq, so ForEach's index and the sort order both hold.
        // Outside a walk, Merge erases it at once.
        pos->c = nullptr;
        ++m_nulls;
        if (!m_walking) Merge();
    }
}

void TickList::Merge()
{
    // With adds waiting, up to 64 nulls are left for a later Merge; 65 or more are erased first.
    // With nothing pending, even one null is erased.
    if (m_nulls > 64 || (m_nulls > 0 && m_pendingAdd.empty()))
    {
        for (auto& [p, v] : m_buckets)
            v.erase(std::remove_if(v.begin(), v.end(), [](const Entry& e) { return e.c == nullptr; }),
                    v.end());
        m_nulls = 0;
    }
    if (!m_pendingAdd.empty())
    {
        auto pending = std::move(m_pendingAdd);
        m_pendingAdd.clear();
        // ForEach has already cleared m_walking, so these adds reach the buckets instead of the
        // pending list.
        for (Component* c : pending)
            Add(c);
    }
}

size_t TickList::Size() const
{
    size_t n = 0;
    for (const auto& [p, v] : m_buckets)
        n += v.size();
    // Bucket sizes include nulled slots: 5 entries with 2 nulls and 1 pending add give 4.
    return n + m_pendingAdd.size() - m_nulls;
}

// ---- Engine ----

Engine::Engine()
    : m_audio(std::make_unique<NullAudio>()), m_haptics(std::make_unique<NullHaptics>()),
      m_analytics(std::make_unique<NullAnalytics>()), m_device(std::make_unique<FixedDeviceInfo>()),
      m_prefs(std::make_unique<MemoryPreferences>()), m_renderer(std::make_unique<NullRenderer>())
{
    // Engines nest: each remembers the one that was current before it, and its destructor makes
    // that one current again.
    m_previous = g_current;
    g_current = this;
    m_screen.safeArea = {0, 0, float(m_screen.width), float(m_screen.height)};
}

Engine::~Engine()
{
    // Tear down while this engine is still current: destruction callbacks may reach it.
    Engine* outer = g_current;
    g_current = this;
    m_scenes.UnloadAll();
    RunDestruction();
    m_routines.Clear();
    m_graveComponents.clear();
    m_graveObjects.clear();
    // Only an engine that was current hands over to its predecessor; otherwise the current engine
    // stays as it was.
    g_current = (outer == this) ? m_previous : outer;
}

// Data from a single source is passed through uncopied. Only when both have batches are they
// copied into m_combinedUi, the overlay last so that it draws on top; that buffer is kept so later
// frames can reuse its capacity.
const UiDrawData* Engine::BuildUiDrawData()
{
    const UiDrawData* ui = m_uiSource ? m_uiSource->BuildDrawData() : nullptr;
    const UiDrawData* over = m_overlaySource ? m_overlaySource->BuildDrawData() : nullptr;
    if (!over || over->batches.empty()) return ui;
    if (!ui || ui->batches.empty()) return over;
    if (!m_combinedUi) m_combinedUi = std::make_unique<UiDrawData>();
    m_combinedUi->batches.assign(ui->batches.begin(), ui->batches.end());
    m_combinedUi->batches.insert(m_combinedUi->batches.end(), over->batches.begin(), over->batches.end());
    return m_combinedUi.get();
}

Engine& Engine::Get()
{
    if (!g_current)
    {
        Log::Error("No engine exists; create an Engine before using scene objects");
        std::abort();
    }
    return *g_current;
}

bool Engine::Exists()
{
    return g_current != nullptr;
}

void Engine::Step(float dt)
{
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    m_stepStart = t0;
    Engine* outer = g_current;
    // Callbacks reach their engine through Engine::Get(), so this one must be current for the
    // whole step, even when another was current before.
    g_current = this;

    // 1. clocks
    if (dt < 0) dt = 0;
    // While paused (minimised, or the window without focus) no time passes at all: real-time
    // tweens such as the precision meter hold still with the game.
    m_time.unscaledDeltaTime = m_time.paused ? 0.0f : dt;
    // Only game time is scaled: a dt of 0.016 at timeScale 0.5 adds 0.008 to time and 0.016 to
    // realTime.
    m_time.deltaTime = m_time.paused ? 0.0f : dt * m_time.timeScale;
    m_time.time += m_time.deltaTime;
    m_time.realTime += m_time.paused ? 0.0 : dt;
    ++m_time.frameCount;
    m_routines.BeginFrame(m_time.time, m_time.realTime, m_time.frameCount);

    // 2. input
    m_input.BeginFrame();
    m_touch.BeginFrame(m_input, m_time.realTime);
    // 3. scene loads
    m_scenes.ProcessPending();
    // 4. finger-down notifications
    m_touch.Dispatch();
    // 5. first-frame calls
    RunStarts();
    // 6. fixed steps (at most 5 per frame so a long frame does not snowball)
    m_fixedAccumulator += m_time.deltaTime;
    // Time short of a full step carries over: with 0.02 s steps, an accumulated 0.05 runs two
    // steps and leaves 0.01 for the next frame.
    for (int i = 0; i < 5 && m_fixedAccumulator >= m_time.fixedDeltaTime; ++i)
    {
        m_fixedAccumulator -= m_time.fixedDeltaTime;
        m_fixed.ForEach(
            [](Component* c)
            {
                // A component enabled after RunStarts is already in the list but has not had its
                // Start; it is skipped here and in the later walks until it has.
                if (c->m_started) c->FixedUpdate();
            });
    }
    // A backlog left after five steps is dropped, not caught up: 0.25 s runs five 0.02 s steps,
    // and the remaining 0.15 becomes 0.
    if (m_fixedAccumulator > m_time.fixedDeltaTime) m_fixedAccumulator = 0;
    // 7. per-frame calls
    m_update.ForEach(
        [](Component* c)
        {
            if (c->m_started) c->Update();
        });
    // 8. routines and scheduled calls
    m_routines.ResumeDue(m_time.time, m_time.realTime, m_time.frameCount);
    RunInvokes();
    // 9. late calls
    m_late.ForEach(
        [](Component* c)
        {
            if (c->m_started) c->LateUpdate();
        });
    // 10. tweens and services
    RunTweens();
    // Services tick on unscaled time, so slow motion does not affect them, though a pause gives
    // them 0.
    m_audio->Tick(m_time.unscaledDeltaTime);
    m_haptics->Tick(m_time.unscaledDeltaTime);
    m_prefs->Tick();
    // 11. destruction
    RunDestruction();

    auto t1 = Clock::now();
    // 12. rendering
    m_renderer->Render(*this);
    auto t2 = Clock::now();
    m_lastUpdate = std::chrono::duration<double>(t1 - t0).count();
    m_lastRender = std::chrono::duration<double>(t2 - t1).count();
    g_current = outer ? outer : this;
}

void Engine::RunStarts()
{
    // Components enabled during a Start get theirs in the same phase.
    for (int guard = 0; guard < 64 && !m_startQueue.empty(); ++guard)
    {
        // The queue is moved out because a Start may enable components and append to it; those
        // form the next round. After 64 rounds the rest wait for the next frame.
        auto batch = std::move(m_startQueue);
        m_startQueue.clear();
        for (auto& h : batch)
        {
            Component* c = h.Get();
            // Toggling a component before its first frame queues it twice, and the m_started check
            // drops the second entry. A disabled one is dropped too, and RefreshComponent queues
            // it again when it is next enabled.
            if (!c || c->m_started || !c->m_effectiveEnabled) continue;
            c->m_started = true;
            c->Start();
        }
    }
}

// Brings a component's lists and callbacks in line with its enabled flag and its object's active
// state. Calling it with nothing changed does nothing.
void Engine::RefreshComponent(Component* c)
{
    if (!c->IsAlive()) return;
    SceneObject& o = *c->m_object;
    // Awake needs only an active object, so it runs once even for a component that is itself
    // disabled.
    if (o.m_activeInHierarchy && !c->m_awoken)
    {
        c->m_awoken = true;
        c->Awake();
        if (!c->IsAlive()) return;
    }
    // Worked out after Awake, which may have changed the enabled flag or the object's state.
    bool should = c->m_enabled && o.m_activeInHierarchy && o.IsAlive();
    if (should == c->m_effectiveEnabled) return;
    c->m_effectiveEnabled = should;
    if (should)
    {
        // The lists are filled before OnEnable, so a component that disables itself there has
        // entries to remove.
        if (c->m_tickFlags & kTickUpdate) m_update.Add(c);
        if (c->m_tickFlags & kTickFixed) m_fixed.Add(c);
        if (c->m_tickFlags & kTickLate) m_late.Add(c);
        if (!c->m_started) m_startQueue.emplace_back(c);
        c->OnEnable();
    }
    else
    {
        if (c->m_tickFlags & kTickUpdate) m_update.Remove(c);
        if (c->m_tickFlags & kTickFixed) m_fixed.Remove(c);
        if (c->m_tickFlags & kTickLate) m_late.Remove(c);
        c->OnDisable();
    }
}

void Engine::Unregister(Tweener* t)
{
    // RunTweens walks by index, so during its walk the slot is only nulled; RunTweens compacts the
    // list afterwards.
    for (auto& x : m_tweens)
        if (x == t) x = nullptr;
    if (!m_tweensWalking)
        m_tweens.erase(std::remove(m_tweens.begin(), m_tweens.end(), nullptr), m_tweens.end());
}

// Takes the earliest wake among routines, tweens and scheduled calls. The limit must not be
// negative, because std::clamp needs ordered bounds.
double Engine::QuietSeconds(double limit, bool* paced)
{
    if (paced) *paced = false;
    if (!m_startQueue.empty() || m_scenes.HasPending() || !m_destroyObjects.empty() ||
        !m_destroyComponents.empty())
        return 0;
    const double scale = m_time.timeScale;
    double quiet = m_routines.QuietFor(scale, limit);
    bool byPace = false;
    for (const Tweener* t : m_tweens)
    {
        if (!t || quiet <= 0) continue;
        const double own = t->QuietFor();
        // Game seconds become real seconds: 0.5 left at scale 0.5 takes 1 real second. At scale 0
        // a scaled tween cannot advance, so it does not shorten the answer.
        const double seconds = t->ignoreTimeScale ? own : (scale > 0 ? own / scale : limit);
        if (seconds < quiet)
        {
            quiet = seconds;
            byPace = t->Paced();
        }
    }
    for (const Invoke& i : m_invokes)
        if (!i.cancelled && scale > 0 && (i.due - m_time.time) / scale < quiet)
        {
            quiet = (i.due - m_time.time) / scale;
            byPace = false;
        }
    if (paced) *paced = byPace && quiet > 0 && quiet < limit;
    // An overdue call makes quiet negative, which is reported as 0.
    return std::clamp(quiet, 0.0, limit);
}

void Engine::RunTweens()
{
    m_tweensWalking = true;
    const size_t n = m_tweens.size(); // tweens enabled during the walk start next frame
    for (size_t i = 0; i < n; ++i)
        if (Tweener* t = m_tweens[i]) t->Advance(m_time.deltaTime, m_time.unscaledDeltaTime);
    m_tweensWalking = false;
    m_tweens.erase(std::remove(m_tweens.begin(), m_tweens.end(), nullptr), m_tweens.end());
}

// ---- scheduled calls ----

void Engine::ScheduleInvoke(Component* c, std::string_view method, float delay, float repeat)
{
    // The due time is in game time, so pausing or slowing the game delays the call. A negative
    // delay counts as 0, and the rising seq orders calls due at the same moment.
    m_invokes.push_back({m_time.time + double(std::max(0.0f, delay)), ++m_seq, Handle<Component>(c),
                         std::string(method), repeat, false});
}

void Engine::CancelInvokes(const Component* c, std::string_view method, bool all)
{
    // Calls are only flagged here; RunInvokes erases them on its next pass.
    for (auto& i : m_invokes)
        if (i.target.Get() == c && (all || i.method == method)) i.cancelled = true;
    // Calls due this frame that have not run yet are cancelled too.
    if (m_dueInvokes)
        for (size_t k = m_dueIndex + 1; k < m_dueInvokes->size(); ++k)
        {
            Invoke& i = (*m_dueInvokes)[k];
            if (i.target.Get() == c && (all || i.method == method)) i.cancelled = true;
        }
}

bool Engine::HasInvoke(const Component* c, std::string_view method) const
{
    for (const auto& i : m_invokes)
        if (!i.cancelled && i.target.Get() == c && (method.empty() || i.method == method)) return true;
    // The call running now is not counted, but the next turn of a repeating one is, since it is
    // already back in m_invokes.
    if (m_dueInvokes)
        for (size_t k = m_dueIndex + 1; k < m_dueInvokes->size(); ++k)
        {
            const Invoke& i = (*m_dueInvokes)[k];
            if (!i.cancelled && i.target.Get() == c && (method.empty() || i.method == method)) return true;
        }
    return false;
}

void Engine::RunInvokes()
{
    if (m_invokes.empty()) return;
    std::vector<Invoke> due;
    for (auto& i : m_invokes)
        if (!i.cancelled && i.due <= m_time.time) due.push_back(i);
    // Calls run by due time, then by scheduling order, whatever their order in m_invokes.
    std::stable_sort(due.begin(), due.end(),
                     [](const Invoke& a, const Invoke& b)
                     { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // Remove the due ones (repeating ones are put back with their next time) and the cancelled ones.
    m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(),
                                   [&](const Invoke& i)
                                   { return i.cancelled || !i.target || i.due <= m_time.time; }),
                    m_invokes.end());
    // Exposes the local list so that CancelInvokes and HasInvoke can see calls still to run. It
    // must be reset before the list goes out of scope.
    m_dueInvokes = &due;
    for (m_dueIndex = 0; m_dueIndex < due.size(); ++m_dueIndex)
    {
        const Invoke inv = due[m_dueIndex];
        Component* c = inv.target.Get();
        if (!c || inv.cancelled) continue;
        if (inv.repeat > 0)
        {
            Invoke next = inv;
            // Counting from the due time avoids drift: due at 1.0 with repeat 0.5 and run at 1.02,
            // the next is due at 1.5. A late call runs once per frame until it catches up.
            next.due = inv.due + inv.repeat;
            next.seq = ++m_seq;
            // Put back before the call is made, so the method can cancel its own repetition.
            m_invokes.push_back(next);
        }
        const MessageEntry* e = c->Messages().Find(inv.method);
        if (!e)
        {
            Log::Error(Cat("Invoke: ", c->Object().Name(), " has no method named ", inv.method));
            continue;
        }
        e->call(c, Value());
    }
    m_dueInvokes = nullptr;
    m_dueIndex = 0;
}

// ---- destruction ----

void Engine::QueueDestroy(SceneObject* o)
{
    // The flag keeps an object from being queued twice.
    if (!o || !o->IsAlive() || o->m_destroyQueued) return;
    o->m_destroyQueued = true;
    m_destroyObjects.emplace_back(o);
}

void Engine::QueueDestroy(Component* c)
{
    if (!c || !c->IsAlive() || c->m_destroyQueued) return;
    c->m_destroyQueued = true;
    m_destroyComponents.emplace_back(c);
}

void Engine::RunDestruction()
{
    // Destroy callbacks may queue more, so rounds repeat, components before objects, up to 16;
    // anything left waits for the next run.
    for (int guard = 0; guard < 16 && (!m_destroyObjects.empty() || !m_destroyComponents.empty()); ++guard)
    {
        auto comps = std::move(m_destroyComponents);
        m_destroyComponents.clear();
        for (auto& h : comps)
            if (Component* c = h.Get()) DestroyNow(c);
        auto objs = std::move(m_destroyObjects);
        m_destroyObjects.clear();
        for (auto& h : objs)
            if (SceneObject* o = h.Get()) DestroyNow(o);
    }
    m_routines.Collect();
    m_graveComponents.clear();
    m_graveObjects.clear();
}

// Lists parents before their children, as a snapshot that callbacks can't disturb by changing the
// hierarchy.
static void CollectSubtree(SceneObject* o, std::vector<SceneObject*>& out)
{
    out.push_back(o);
    for (int i = 0; i < o->ChildCount(); ++i)
        CollectSubtree(o->Child(i), out);
}

void Engine::DestroyNow(Component* c)
{
    if (!c || !c->IsAlive()) return;
    if (c->m_effectiveEnabled)
    {
        c->m_effectiveEnabled = false;
        if (c->m_tickFlags & kTickUpdate) m_update.Remove(c);
        if (c->m_tickFlags & kTickFixed) m_fixed.Remove(c);
        if (c->m_tickFlags & kTickLate) m_late.Remove(c);
        c->OnDisable();
    }
    // OnDisable may itself have destroyed this component; going on would repeat OnDestroy.
    if (!c->IsAlive()) return;
    // OnDestroy pairs with Awake, so a component that never woke gets neither.
    if (c->m_awoken) c->OnDestroy();
    c->StopAllRoutines();
    CancelInvokes(c, {}, true);
    c->MarkDead();
    SceneObject& o = *c->m_object;
    for (size_t i = 0; i < o.m_components.size(); ++i)
        if (o.m_components[i].get() == c)
        {
            // Ownership moves to the grave list, so the erase drops an empty pointer and c stays
            // valid for a caller running inside it.
            Bury(std::move(o.m_components[i]));
            o.m_components.erase(o.m_components.begin() + long(i));
            break;
        }
}

void Engine::DestroyNow(SceneObject* root)
{
    if (!root || !root->IsAlive()) return;
    std::vector<SceneObject*> all;
    CollectSubtree(root, all);
    // 1. everything stops being enabled (parents first)
    for (SceneObject* o : all)
    {
        o->m_destroyQueued = true;
        // Indexed, with the size read each time, because OnDisable may add components and
        // reallocate the vector.
        for (size_t i = 0; i < o->m_components.size(); ++i)
        {
            Component* c = o->m_components[i].get();
            if (!c->IsAlive() || !c->m_effectiveEnabled) continue;
            c->m_effectiveEnabled = false;
            if (c->m_tickFlags & kTickUpdate) m_update.Remove(c);
            if (c->m_tickFlags & kTickFixed) m_fixed.Remove(c);
            if (c->m_tickFlags & kTickLate) m_late.Remove(c);
            c->OnDisable();
        }
    }
    // 2. destroyed notifications; children created meanwhile are swept up too
    all.clear();
    // Collected again because OnDisable may have changed the subtree. Components found enabled now
    // leave the tick lists without an OnDisable call.
    CollectSubtree(root, all);
    for (SceneObject* o : all)
        for (size_t i = 0; i < o->m_components.size(); ++i)
        {
            Component* c = o->m_components[i].get();
            if (!c->IsAlive()) continue;
            if (c->m_effectiveEnabled)
            {
                c->m_effectiveEnabled = false;
                if (c->m_tickFlags & kTickUpdate) m_update.Remove(c);
                if (c->m_tickFlags & kTickFixed) m_fixed.Remove(c);
                if (c->m_tickFlags & kTickLate) m_late.Remove(c);
            }
            if (c->m_awoken) c->OnDestroy();
            c->StopAllRoutines();
            CancelInvokes(c, {}, true);
            c->MarkDead();
        }
    all.clear();
    CollectSubtree(root, all);
    for (SceneObject* o : all)
    {
        for (auto& c : o->m_components)
            if (c->IsAlive())
            {
                // Added during OnDestroy: dies with the object without callbacks.
                if (c->m_effectiveEnabled)
                {
                    if (c->m_tickFlags & kTickUpdate) m_update.Remove(c.get());
                    if (c->m_tickFlags & kTickFixed) m_fixed.Remove(c.get());
                    if (c->m_tickFlags & kTickLate) m_late.Remove(c.get());
                    c->m_effectiveEnabled = false;
                }
                c->StopAllRoutines();
                c->MarkDead();
            }
        o->MarkDead();
    }
    // 3. out of the hierarchy; memory is freed at the end of the frame
    std::vector<std::unique_ptr<SceneObject>>* siblings = nullptr;
    if (SceneObject* p = root->Parent())
        siblings = &p->m_transform.m_children;
    else if (root->m_scene)
        siblings = &root->m_scene->m_roots;
    if (siblings)
        for (size_t i = 0; i < siblings->size(); ++i)
            if ((*siblings)[i].get() == root)
            {
                // Parents own their children, so burying the root keeps the whole subtree in
                // memory until the graves are emptied.
                Bury(std::move((*siblings)[i]));
                siblings->erase(siblings->begin() + long(i));
                if (SceneObject* p = root->Parent()) p->m_transform.MarkDirty();
                break;
            }
}

void Engine::Bury(std::unique_ptr<SceneObject> o)
{
    m_graveObjects.push_back(std::move(o));
}
void Engine::Bury(std::unique_ptr<Component> c)
{
    m_graveComponents.push_back(std::move(c));
}

// ---- static facades ----

namespace Time
{
const TimeState& State()
{
    return Engine::Get().Time();
}
void SetTimeScale(float s)
{
    // Negative scales become 0, so game time cannot run backwards.
    Engine::Get().Time().timeScale = s < 0 ? 0 : s;
}
} // namespace Time

namespace Input
{
const InputState& State()
{
    return Engine::Get().Input();
}
} // namespace Input

namespace Screen
{
ScreenState& State()
{
    return Engine::Get().Screen();
}
} // namespace Screen
