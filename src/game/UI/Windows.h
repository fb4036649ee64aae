#pragma once
// Two small windows of the screen system: the data-usage notice shown at start until it has been
// accepted, and the developer's debug window (frame-rate counter, vertical sync, anti-aliasing),
// which the F5 key opens and closes.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/UI/FrameRateCounter.h"
#include "game/UI/GameWindow.h"

#include <string>

class UiButton;
class UiLabel;
class UiToggle;

namespace Tollendal::Joinwright::UI
{
class Window_DataUsage : public GameWindow
{
public:
    Handle<UiLabel> m_LabelOkayButton;
    Handle<UiButton> m_ButtonOkay;
    Handle<UiToggle> m_AcceptToggle;

    Window_DataUsage() { m_WindowId = WindowId::DataUsage; }
    void Open() override;
    void Close() override;
    /// The notice stays until it is accepted: Escape leaves it open.
    void OnBack() override;
    void OnAcceptToggle();
    void OnOpenPrivacyPolicy();
    void OnOkayButton();

    JW_MESSAGE_TABLE();
};

class Window_Debug : public GameWindow
{
public:
    Handle<UiToggle> m_Toggle_FPSCounter;
    Handle<UiToggle> m_Toggle_MSAA;
    Handle<UiToggle> m_Toggle_Vsync;

    Window_Debug() { m_WindowId = WindowId::Debug; }
    void Open() override;
    void Close() override;
    void OnToggleFPSCounter();
    void OnToggleVsync();
    void OnToggleMSAA();
    void CloseWindow();

    JW_MESSAGE_TABLE();
};
} // namespace Tollendal::Joinwright::UI
