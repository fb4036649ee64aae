#pragma once
// Base of the windows the screen system opens over the current screen (settings, gallery, data
// usage, debug, …). A window is a component on the root of its template; Open activates it and Close
// destroys its scene object (which empties the screen system's slot for it).
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class UiPanel;

class GameWindow : public Component
{
public:
    enum class WindowId : int
    {
        Invalid = 0,
        Settings = 1,
        ScrewSelection = 2,
        Gallery = 3,
        Debug = 4,
        // 5 is reserved (no window)
        LanguageSelection = 6,
        DataUsage = 7,
        // 8 is reserved (no window)
    };

    /// Which window this is; set in the window's template.
    WindowId m_WindowId = WindowId::Invalid;

    /// Looks up the panel on the window's object if missing, then activates the window.
    virtual void Open();
    /// Destroys the window's scene object (at the end of the frame).
    virtual void Close();
    /// Escape (a phone's back key) while this window is the topmost one: closes it as its close
    /// button does. A window that must be answered first, or cannot close just now, overrides it.
    virtual void OnBack();

    /// Depth of the window's own panel (0 without a panel); decides which window draws above which.
    int GetPanelDepth() const;
    void SetPanelDepth(int newDepth);
    UiPanel* Panel() const { return m_Panel.Get(); }

private:
    Handle<UiPanel> m_Panel;
};
