#pragma once
// The built-in designer (`--scene PuzzleEditor --autoplay`): makes a level by itself through the
// editor's panels with the simulated pointer and keyboard — chooses the sample picture, traces it,
// thins it, moves and inserts a point, cuts the master, cuts one piece again, moves three pieces on
// the board, puts a screw on every piece and saves under a typed name. Headless it acts every frame;
// in a window at a person's pace. When done it sets the session's m_Finished.
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

#include <string>

namespace Tollendal::Joinwright::Editor
{
class PuzzleEditorAutoplay : public Component
{
public:
    bool m_Headless = true;
    std::string m_Picture = "Egg.png";
    std::string m_LevelName = "Autoplay Egg";
    /// Folder for a screenshot of each step ("" none; JOINWRIGHT_EDITOR_SHOTS sets it).
    std::string m_ScreenshotDir;
    /// Why the session stopped early ("" when it saved).
    std::string m_Failure;
    void Start() override;

private:
    Routine Run();
};

/// Whether the next PuzzleEditor scene gets the built-in designer (the app's --autoplay).
void SetPuzzleEditorAutoplay(bool autoplay, bool headless);
} // namespace Tollendal::Joinwright::Editor
