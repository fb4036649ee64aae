/*
 * Turns widget paths and window points into pointer, button, key and text changes on the engine's
 * InputState, then steps frames so that the panels react. Lookups use the rectangles recorded for
 * the last drawn frame, so a widget has to be drawn before it can be pointed at. The synchronous
 * calls are built from the primitives, with a Step after each pointer or button change so that
 * each state gets a frame of its own.
 */
#include "editor/EditorUi/EditorUiDriver.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cstdlib>
#include <string>

float EditorUiDriver::DesignerPace()
{
    const char* text = std::getenv("JOINWRIGHT_EDITOR_PACE");
    if (!text || !*text) return 1.0f;
    char* end = nullptr;
    const float pace = std::strtof(text, &end);
    // The whole text must parse: "0.5" gives 0.5, while "0.5x" stops at the x and falls back to 1.
    // The range test is negated so that NaN, which fails both comparisons, is rejected too.
    if (*end != '\0' || !(pace >= 0.0f && pace <= 10.0f))
    {
        Log::Warning(Cat("JOINWRIGHT_EDITOR_PACE=", text,
                         " is not a factor from 0 to 10; the designers keep a person's pace"));
        return 1.0f;
    }
    return pace;
}

std::optional<Vec2> EditorUiDriver::Find(const std::string& path) const
{
    if (auto r = m_ui.ItemRect(path)) return r->Center();
    return std::nullopt;
}

bool EditorUiDriver::PointAt(const std::string& path)
{
    auto p = Find(path);
    if (!p)
    {
        std::string known;
        for (const std::string& k : m_ui.ItemPaths())
            known += (known.empty() ? "" : ", ") + k;
        Log::Error(Cat("[EditorUi] No widget '", path, "' was drawn in the last frame; drawn: ", known));
        return false;
    }
    MoveTo(*p);
    return true;
}

void EditorUiDriver::MoveTo(Vec2 p)
{
    m_engine.Input().MovePointer(p);
}

void EditorUiDriver::Press(int button)
{
    m_engine.Input().PressMouse(button);
}

void EditorUiDriver::Release(int button)
{
    m_engine.Input().ReleaseMouse(button);
}

void EditorUiDriver::Step(int frames)
{
    for (int i = 0; i < frames; ++i)
        m_engine.Step(m_dt);
}

bool EditorUiDriver::Click(const std::string& path, int button)
{
    if (!Find(path)) Step(); // drawn for the first time in the coming frame
    if (!PointAt(path)) return false;
    Step(); // ImGui sees the pointer over the widget before the press
    Press(button);
    Step();
    Release(button);
    Step();
    return true;
}

void EditorUiDriver::ClickAt(Vec2 p, int button)
{
    MoveTo(p);
    Step();
    Press(button);
    Step();
    Release(button);
    Step();
}

void EditorUiDriver::Drag(Vec2 from, Vec2 to, int button, int moves)
{
    MoveTo(from);
    Step();
    Press(button);
    Step();
    for (int i = 1; i <= moves; ++i)
    {
        // Counting from 1 makes the last move land on `to`: 4 moves use the fractions 0.25, 0.5,
        // 0.75 and 1.
        MoveTo(from + (to - from) * (float(i) / float(moves)));
        Step();
    }
    Release(button);
    Step();
}

bool EditorUiDriver::TypeInto(const std::string& path, const std::string& utf8)
{
    if (!Click(path)) return false;
    Shortcut(Key::A, {Key::LeftCtrl});
    Shortcut(Key::Delete);
    Type(utf8);
    return true;
}

void EditorUiDriver::Type(const std::string& utf8)
{
    m_engine.Input().AddText(utf8);
    Step();
}

void EditorUiDriver::Shortcut(Key key, std::initializer_list<Key> modifiers)
{
    // Modifiers go down before the frame that sees the key, so the panels get the whole
    // combination at once.
    for (Key m : modifiers)
        m_engine.Input().PressKey(m);
    m_engine.Input().PressKey(key);
    Step();
    m_engine.Input().ReleaseKey(key);
    for (Key m : modifiers)
        m_engine.Input().ReleaseKey(m);
    Step();
}
