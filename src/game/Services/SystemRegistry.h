#pragma once
// A static list of service objects (the screen system, the localization helper, …), empty at start.
// A registered object must be an engine object (a component, for example); it drops out of the
// list by itself once destroyed. Interfaces are found by cross-casting, so a component that
// implements ILocalization can be registered and found as an ILocalization.
#include "engine/core/Log.h"
#include "engine/scene/Handle.h"

#include <typeinfo>
#include <vector>

class SystemRegistry
{
public:
    /// Removes the first registered object that is a T (or derives from T), then appends `instance`.
    /// nullptr only removes. An instance that is not an engine object is refused with an error.
    template <class T> static void RegisterSystem(T* instance)
    {
        Prune();
        auto& list = Systems();
        for (size_t i = 0; i < list.size(); ++i)
            if (dynamic_cast<T*>(list[i].Get()))
            {
                list.erase(list.begin() + long(i));
                break;
            }
        if (!instance) return;
        EngineObject* object = AsEngineObject(instance);
        if (!object)
        {
            Log::Error(Cat("SystemRegistry: ", typeid(T).name(),
                           " is not an engine object and cannot be registered; derive it from Component"));
            return;
        }
        list.push_back(Handle<EngineObject>(object));
    }

    /// The first registered object that is a T, or nullptr.
    template <class T> static T* GetSystem()
    {
        for (const auto& h : Systems())
            if (T* t = dynamic_cast<T*>(h.Get())) return t;
        return nullptr;
    }

    /// Number of registered objects still alive.
    static int Count();
    /// Forgets every registration (tests, engine shutdown).
    static void Clear();

private:
    template <class T> static EngineObject* AsEngineObject(T* p)
    {
        if constexpr (std::is_base_of_v<EngineObject, T>)
            return p;
        else if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<EngineObject*>(p);
        else
            return nullptr;
    }
    static void Prune();
    static std::vector<Handle<EngineObject>>& Systems();
};
