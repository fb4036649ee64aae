#pragma once
// Base of every behaviour on a scene object.
//
// Lifecycle, in the order the engine calls it (override in the public section; all are optional):
//   Awake()       once, when the component exists and its object is active in the hierarchy
//                 (at once in AddComponent for an active object; on first activation otherwise).
//   OnEnable()    each time it becomes enabled while its object is active in the hierarchy.
//   Start()       once, before the component's first Update, in the frame's first-frame phase;
//                 a component created during a frame's Update gets Start in the next frame.
//   Update()      every frame while enabled and active (only classes that override it cost anything).
//   FixedUpdate() every fixed step of 0.02 s of game time.
//   LateUpdate()  every frame after the routines and scheduled calls.
//   OnDisable()   when it stops being enabled-and-active, and before destruction.
//   OnDestroy()   once, when it or its object is destroyed (if Awake ran).
// Routines started by a component end when it is destroyed or its object is deactivated.
#include "engine/scene/Handle.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Routine.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class SceneObject;
class Transform;

class Component : public EngineObject
{
public:
    Component() = default;
    ~Component() override;

    SceneObject& Object() const
    {
        JW_ASSERT(m_object != nullptr, "a component is used before it sits on an object (use AddComponent)");
        return *m_object;
    }
    Transform& GetTransform() const;
    /// The component's own switch.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return m_effectiveEnabled; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// Order of per-frame calls: lower first; ties in creation order. Read once when enabled.
    virtual int UpdatePriority() const { return 0; }

    /// Handlers for broadcast messages and scheduled calls (see Messages.h).
    virtual const MessageTable& Messages() const;

    // Frame routines
    /// Runs the routine's first step now. Refused (error, no-op) on an inactive object.
    RoutineRef StartRoutine(Routine routine);
    void StopRoutine(const RoutineRef& ref);
    void StopAllRoutines();
    /// Routines of this component still running (sub-routines included); finished ones are forgotten.
    size_t RunningRoutineCount() const { return m_routines.size(); }

    // Scheduled calls by name (handlers of the message table)
    void Invoke(std::string_view method, float delaySeconds);
    void InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    /// Calls `method` on every component of this object that has it; false if none has.
    bool SendMessage(std::string_view method, const Value& arg = {}, bool requireReceiver = true);

private:
    friend class SceneObject;
    friend class Engine;
    friend class TickList;
    friend class RoutineScheduler;

    SceneObject* m_object = nullptr;
    bool m_enabled = true;
    bool m_effectiveEnabled = false;
    bool m_awoken = false;
    bool m_started = false;
    bool m_destroyQueued = false;
    uint8_t m_tickFlags = 0;
    int m_priority = 0;
    uint64_t m_seq = 0;
    std::vector<std::shared_ptr<RoutineState>> m_routines;
};

enum TickFlag : uint8_t
{
    kTickUpdate = 1,
    kTickFixed = 2,
    kTickLate = 4,
};

/// Which per-frame calls class T overrides (decided at compile time, so non-ticking types cost nothing).
template <class T> constexpr uint8_t TickFlagsOf()
{
    uint8_t f = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) f |= kTickUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>)
        f |= kTickFixed;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>) f |= kTickLate;
    return f;
}
