#pragma once
// A list of listeners for a hook that several parts of the program may want to hear (the event log,
// tests, tools): each Add answers an id that removes that listener again. Listeners added while the
// list is being told hear from the next call on; one removed while it is being told is not called
// again.
#include <functional>
#include <utility>
#include <vector>

template <class... Args> class Listeners
{
public:
    using Listener = std::function<void(Args...)>;

    /// Adds a listener; answers the id that removes it (never 0).
    int Add(Listener listener)
    {
        m_list.push_back({++m_lastId, std::move(listener)});
        return m_lastId;
    }
    /// Removes the listener of `id`; an unknown id (0 among them) does nothing.
    void Remove(int id)
    {
        for (auto& entry : m_list)
            if (entry.id == id) entry.listener = nullptr;
        if (m_depth == 0) Compact();
    }
    void Clear()
    {
        for (auto& entry : m_list)
            entry.listener = nullptr;
        if (m_depth == 0) Compact();
    }
    bool Empty() const
    {
        for (const auto& entry : m_list)
            if (entry.listener) return false;
        return true;
    }
    /// Tells every listener, in the order they were added.
    void Notify(Args... args)
    {
        ++m_depth;
        const size_t count = m_list.size();
        for (size_t i = 0; i < count; ++i)
            if (m_list[i].listener)
            {
                Listener listener = m_list[i].listener; // may be removed while it runs
                listener(args...);
            }
        if (--m_depth == 0) Compact();
    }

private:
    struct Entry
    {
        int id;
        Listener listener;
    };
    void Compact()
    {
        std::erase_if(m_list, [](const Entry& e) { return !e.listener; });
    }
    std::vector<Entry> m_list;
    int m_lastId = 0;
    int m_depth = 0;
};
