#pragma once
// Weak references to scene objects and components. A handle reads as none (nullptr) once its
// target is destroyed, immediately or at the end of the frame. Keep handles, never raw pointers,
// to another object's component across frames.
#include "engine/core/Assert.h"

#include <memory>
#include <type_traits>

/// Shared by an object and every handle to it; cleared when the object is destroyed.
struct LifeToken
{
    bool alive = true;
};

/// Base of everything handles can point at.
class EngineObject
{
public:
    EngineObject() : m_life(std::make_shared<LifeToken>()) {}
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject() { m_life->alive = false; }
    const std::shared_ptr<LifeToken>& Life() const { return m_life; }
    /// False from the moment destruction starts.
    bool IsAlive() const { return m_life->alive; }

protected:
    void MarkDead() { m_life->alive = false; }

private:
    std::shared_ptr<LifeToken> m_life;
};

template <class T> class Handle
{
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target)
    {
        // EngineObject's own IsAlive: a component may have a member of the same name (a particle
        // system's "still has particles").
        if (!target) return;
        bool alive = false;
        if constexpr (std::is_base_of_v<EngineObject, T>)
            alive = static_cast<const EngineObject*>(target)->IsAlive();
        else
            alive = target->IsAlive();
        if (alive)
        {
            m_ptr = target;
            m_life = target->Life();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get()))
    {
    }

    /// The target, or nullptr once it is destroyed.
    T* Get() const { return (m_life && m_life->alive) ? m_ptr : nullptr; }
    /// Reaching through a handle whose target is gone (or that never had one) is a programming
    /// error: check the handle, or use Get(), where the target may have been destroyed.
    T* operator->() const
    {
        T* target = Get();
        JW_ASSERT(target != nullptr, "reached through a handle whose target is gone");
        return target;
    }
    T& operator*() const
    {
        T* target = Get();
        JW_ASSERT(target != nullptr, "dereferenced a handle whose target is gone");
        return *target;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { *this = Handle(); }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<LifeToken> m_life;
};

template <class T> Handle<T> MakeHandle(T* p)
{
    return Handle<T>(p);
}
