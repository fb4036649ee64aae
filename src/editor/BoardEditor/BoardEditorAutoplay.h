#pragma once
// The built-in designer of `--scene BoardEditor --autoplay`: it performs a whole editing session
// through simulated mouse and keyboard input (pieces from the palette, a drag, turns, a flip, screws
// from the screw source, Delete, the hover explanations, save, the overwrite dialog, a play test that
// the game's built-in player completes) and then ends the session. Headless it acts every few frames;
// in a window at a person's pace.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

#include <string>
#include <vector>

class BoardEditorAutoplay : public Component
{
public:
    bool m_Headless = true;
    /// What the session observed, one line per step ("turn 5", "hover Max 8 screws per level", …).
    std::vector<std::string> m_Journal;

    void Start() override;
    static bool SessionFinished();
    static void ResetStatics();

private:
    Routine _Session();
};
