#pragma once
// Per-class tables of named handlers: the receivers of broadcast messages (the UI events) and of
// scheduled calls by name (Invoke). A component class lists its handlers once:
//
//   // header, inside the class:   JW_MESSAGE_TABLE();
//   // source:
//   const MessageTable& Screen_Main::Messages() const {
//       static const MessageTable table({
//           JW_HANDLER(Screen_Main, OnNewLevelLoaded),
//           JW_HANDLER(Screen_Main, ShowPrecisionPopup),
//       }, &GameScreen::Messages());     // the base class's table, or omit
//       return table;
//   }
//
// A handler takes no argument, a `const Value&`, or one of int, float, bool, Vec3,
// const std::string&, or a pointer to a component type (the argument cast to it, nullptr if not).
#include "engine/scene/Value.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <vector>

class Component;

constexpr uint32_t HashName(std::string_view s)
{
    uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

namespace MessageDetail
{
template <class M> struct Traits;
template <class C> struct Traits<void (C::*)()>
{
    using Class = C;
    static void Call(C* c, void (C::*m)(), const Value&) { (c->*m)(); }
};
template <class C, class A> struct Traits<void (C::*)(A)>
{
    using Class = C;
    using Arg = std::remove_cv_t<std::remove_reference_t<A>>;
    static void Call(C* c, void (C::*m)(A), const Value& v)
    {
        if constexpr (std::is_same_v<Arg, Value>)
            (c->*m)(v);
        else if constexpr (std::is_same_v<Arg, int>)
            (c->*m)(v.AsInt());
        else if constexpr (std::is_same_v<Arg, float>)
            (c->*m)(v.AsFloat());
        else if constexpr (std::is_same_v<Arg, bool>)
        {
            const bool* b = v.As<bool>();
            (c->*m)(b ? *b : v.AsInt() != 0);
        }
        else if constexpr (std::is_same_v<Arg, Vec3>)
        {
            const Vec3* p = v.As<Vec3>();
            (c->*m)(p ? *p : Vec3(0));
        }
        else if constexpr (std::is_same_v<Arg, std::string>)
        {
            const std::string* s = v.As<std::string>();
            (c->*m)(s ? *s : std::string());
        }
        else if constexpr (std::is_pointer_v<Arg>)
            (c->*m)(v.AsComponent<std::remove_pointer_t<Arg>>());
        else
            static_assert(sizeof(Arg) == 0, "unsupported message handler argument");
    }
};
} // namespace MessageDetail

struct MessageEntry
{
    std::string_view name;
    uint32_t hash = 0;
    void (*call)(Component*, const Value&) = nullptr;

    template <auto Method> static MessageEntry Of(std::string_view name)
    {
        using T = MessageDetail::Traits<decltype(Method)>;
        MessageEntry e;
        e.name = name;
        e.hash = HashName(name);
        e.call = [](Component* c, const Value& v) { T::Call(static_cast<typename T::Class*>(c), Method, v); };
        return e;
    }
};

class MessageTable
{
public:
    MessageTable() = default;
    MessageTable(std::initializer_list<MessageEntry> entries, const MessageTable* base = nullptr)
        : m_entries(entries), m_base(base)
    {
    }
    /// The handler of `name` in this class or a base class, or nullptr.
    const MessageEntry* Find(std::string_view name, uint32_t hash) const
    {
        for (const MessageTable* t = this; t; t = t->m_base)
            for (const MessageEntry& e : t->m_entries)
                if (e.hash == hash && e.name == name) return &e;
        return nullptr;
    }
    const MessageEntry* Find(std::string_view name) const { return Find(name, HashName(name)); }
    bool Empty() const { return m_entries.empty() && (!m_base || m_base->Empty()); }

private:
    std::vector<MessageEntry> m_entries;
    const MessageTable* m_base = nullptr;
};

#define JW_MESSAGE_TABLE() const MessageTable& Messages() const override
#define JW_HANDLER(Class, Method) MessageEntry::Of<&Class::Method>(#Method)
/// A handler for a message whose name is a named constant (the method may be named otherwise).
#define JW_HANDLER_FOR(Class, Method, name) MessageEntry::Of<&Class::Method>(name)
