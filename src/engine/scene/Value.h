#pragma once
// The optional argument of a broadcast message or a named call.
#include "engine/math/Math.h"
#include "engine/scene/Handle.h"

#include <string>
#include <variant>

class Component;
class SceneObject;

struct Value
{
    using Data = std::variant<std::monostate, bool, int, float, std::string, Vec3, Handle<Component>,
                              Handle<SceneObject>>;
    Data data;

    Value() = default;
    Value(bool b) : data(b) {}
    Value(int i) : data(i) {}
    Value(float f) : data(f) {}
    Value(double d) : data(float(d)) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(std::string s) : data(std::move(s)) {}
    Value(Vec3 v) : data(v) {}
    Value(Component* c);
    Value(SceneObject* o);

    bool IsNone() const { return std::holds_alternative<std::monostate>(data); }
    template <class T> bool Is() const { return std::holds_alternative<T>(data); }
    template <class T> const T* As() const { return std::get_if<T>(&data); }
    /// Numeric reading: an int or a float, else `fallback`.
    float AsFloat(float fallback = 0) const;
    int AsInt(int fallback = 0) const;
    /// Component argument cast to T (nullptr when absent, destroyed or of another type).
    template <class T> T* AsComponent() const
    {
        if (auto h = As<Handle<Component>>()) return dynamic_cast<T*>(h->Get());
        return nullptr;
    }
};
