#pragma once
// Two small windows of the screen system: the data-usage notice shown at start until it has been
// accepted, and the developer's debug window (frame-rate counter, vertical sync, anti-aliasing),
// which the F5 key opens and closes.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/UI/GameWindow.h"

#include <string>

class UiButton;
class UiLabel;
class UiToggle;

/// A frame-rate readout in the corner of the screen. Background keeps measuring without showing.
class FrameRateCounter : public Component
{
public:
    enum class Mode
    {
        Disabled,
        Background,
        Normal,
    };
    Handle<UiLabel> m_Label;

    static FrameRateCounter* Instance();
    Mode GetMode() const { return m_Mode; }
    void SetMode(Mode mode);
    /// Frames per second over the last half second of real time.
    float FramesPerSecond() const { return m_Fps; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    Mode m_Mode = Mode::Disabled;
    float m_Fps = 0;
    float m_Window = 0;
    int m_Frames = 0;
    static inline Handle<FrameRateCounter> s_Instance;
};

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
