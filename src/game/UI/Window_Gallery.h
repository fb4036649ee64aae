#pragma once
// The gallery window: how many objects are unlocked out of how many, which slot is shown, and the
// next and previous buttons (at most one page turn per 0.45 s, wrapping at both ends). The object is
// drawn by the gallery's own camera; the window drives it. Closing after a newly unlocked object
// moves the game on to the next level.
#include "engine/scene/Handle.h"
#include "game/UI/GameWindow.h"

#include <string>
#include <utility>
#include <vector>

class UiLabel;
class UiPanel;

namespace Tollendal::Joinwright::UI
{
class Window_Gallery : public GameWindow
{
public:
    static constexpr float kMovementDelay = 0.45f;

    Handle<UiLabel> m_UnlockedCountLabel;
    Handle<UiLabel> m_CurrentLabel;
    /// Shown under a locked slot: how to unlock it.
    Handle<UiLabel> m_LockedHint;
    int m_CurrentIndex = 0;
    float m_MovementDelayTimer = 0;
    bool m_AllowMovement = true;

    /// At 0 or more when the window opens: it opens on that slot with the reveal, then -1.
    static inline int s_OverrideIndex = -1;
    /// Set when the window opens on a newly unlocked object: closing goes on to the next level.
    static inline bool s_JustUnlockedNewObject = false;

    Window_Gallery() { m_WindowId = WindowId::Gallery; }
    void Open() override;
    void Close() override;
    void Update() override;

    void CloseWindow();
    void OnNextObject();
    void OnPrevObject();

    /// "a / b" with the digit grouping of the current language.
    static std::string CountText(int a, int b);
    /// Clears the two statics (the game-wide reset).
    static void ResetStatics();

    JW_MESSAGE_TABLE();

private:
    void ShowObject(int index, bool movingForward, bool playRevealEffect);
    /// The gallery camera shows the object behind the UI: the screens and fingers under this window
    /// are switched off while it is open, and back on when it closes.
    void HideUiBelow();
    void RestoreUiBelow();
    std::vector<std::pair<Handle<UiPanel>, float>> m_HiddenPanels;
};
} // namespace Tollendal::Joinwright::UI

/// Clears the game-wide state of the side windows and the gallery (the gallery window's statics,
/// the gallery's instances, the deployment addresses read): for the game-wide reset.
void ResetSideWindowStatics();
