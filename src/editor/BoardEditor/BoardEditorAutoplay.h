#pragma once
// The built-in designer of `--scene BoardEditor --autoplay`: it performs a whole editing session
// through simulated mouse and keyboard input on the editor's panels and board (pieces from the
// palette, a drag, four turns, screws from the screw source, one dropped beside the pieces, a flip,
// the hover explanations of an empty board, a bare piece and nine screws, Delete on a screw, save
// under the generated name, the overwrite dialog, a play test that the game's built-in player
// completes) and then ends the session. Headless it acts every other frame; in a window at a
// person's pace.
#include "editor/EditorUi/EditorUiDriver.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>
#include <vector>

class LevelEditor;

class BoardEditorAutoplay : public Component
{
public:
    bool m_Headless = true;
    /// What the session observed, one line per step ("turn 5", "hover Max 8 screws per level", …).
    std::vector<std::string> m_Journal;
    /// Longest play test the session waits for, in seconds of game time, before it presses Escape.
    float m_PlayTestTimeout = 240.0f;

    void Start() override;
    void OnDestroy() override;
    static bool SessionFinished();
    /// Why the last session did not do all it should ("" when it did).
    static const std::string& SessionFailure();
    /// The journal of the last session (kept after the session's objects are gone).
    static const std::vector<std::string>& LastJournal();

private:
    Routine _Session();
    Routine Pause(int frames = 2);
    Routine Click(std::string widget);
    Routine Hover(std::string widget);
    Routine DragOnBoard(Vec2 from, Vec2 to, int button);
    Routine DragScrewTo(Vec2 to);
    Routine DragFromPalette(std::string widget, Vec2 to);
    Routine ClickOnBoard(Vec2 at, int button);
    Vec2 ScreenAt(Vec2 boardXZ) const;
    void Note(const std::string& line);
    void Fail(const std::string& why);
    Routine Reveal(std::string widget);

    LevelEditor* m_Editor = nullptr;
    std::unique_ptr<EditorUiDriver> m_Driver;
};
