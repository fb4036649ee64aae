#pragma once
// Base of the full-screen screens (in this game only the main screen). A screen is a component on
// the root of its template "UserInterface/Screens/Screen_<id name>"; the screen system creates it
// under the UI camera and calls Open, and Close destroys it with everything under it.
#include "engine/scene/Component.h"
#include "game/UI/ScreenSystem.h"

namespace Tollendal::Joinwright::UI
{
class GameScreen : public Component
{
public:
    /// Which screen this is; set in the screen's template.
    ScreenSystem::ScreenId m_ScreenId = ScreenSystem::ScreenId::None;

    /// Derived screens override Close and call the base Close last.
    virtual void Close();
    virtual void Open() {}
    /// Escape with no window open: true when the screen had a layer of its own to take away (the
    /// main screen's waiting reward), false on the bare screen.
    virtual bool OnBack() { return false; }
};
} // namespace Tollendal::Joinwright::UI
