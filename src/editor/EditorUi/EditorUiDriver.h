#pragma once
// EditorUiDriver: a designer's hands for tests and the editors' built-in player. It moves the
// engine's pointer onto widgets found by their "<panel>/<label>" path (EditorUi::ItemRect), presses
// buttons, types text as SDL text events and holds modifier keys, through the engine's InputState:
// the panels see exactly what a person's mouse and keyboard would give them.
//
// The synchronous calls (Click, Drag, Type, Shortcut, Step) step the engine themselves, one frame per
// input change, and suit tests. A routine that paces itself (the built-in player) uses the primitives
// (PointAt, Press, Release) between its own waits.
#include "editor/EditorUi/EditorUi.h"

#include <initializer_list>
#include <string>

class Engine;

class EditorUiDriver
{
public:
    EditorUiDriver(Engine& engine, EditorUi& ui, float dt = 1.0f / 60.0f)
        : m_engine(engine), m_ui(ui), m_dt(dt)
    {
    }

    // ---- primitives (no frame stepped) ----
    /// Centre of a widget or panel drawn in the last frame, in window pixels (origin bottom-left).
    std::optional<Vec2> Find(const std::string& path) const;
    /// Puts the pointer on a widget's centre; false (with an error naming what exists) if not drawn.
    bool PointAt(const std::string& path);
    void MoveTo(Vec2 screenPixels);
    void Press(int button = 0);
    void Release(int button = 0);

    // ---- synchronous (each steps frames) ----
    void Step(int frames = 1);
    /// Points at the widget, steps, presses, steps, releases, steps. False if the widget is not there.
    bool Click(const std::string& path, int button = 0);
    void ClickAt(Vec2 screenPixels, int button = 0);
    /// Presses at `from`, moves to `to` over `moves` frames, releases.
    void Drag(Vec2 from, Vec2 to, int button = 0, int moves = 4);
    /// Clicks the text field, selects its text (Ctrl+A), types `utf8` over it.
    bool TypeInto(const std::string& path, const std::string& utf8);
    /// Types text as text events (one frame).
    void Type(const std::string& utf8);
    /// Holds the modifiers, taps the key, releases the modifiers (two frames).
    void Shortcut(Key key, std::initializer_list<Key> modifiers = {});

    /// The built-in designers' pace in a window, as a factor of a person's pauses: 1 unless
    /// JOINWRIGHT_EDITOR_PACE says otherwise (0: no pauses, every frame drawn; for checks).
    static float DesignerPace();

private:
    Engine& m_engine;
    EditorUi& m_ui;
    float m_dt;
};
