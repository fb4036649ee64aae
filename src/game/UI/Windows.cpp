/*
 * Holds the data-usage notice and the debug window. The notice opens with its okay button locked,
 * and only the accept toggle unlocks it; pressing okay then closes the window and saves the
 * acceptance. The debug window fills its toggles from the live screen state and frame-rate
 * counter, and its handlers write changes back to the same state and to the renderer. Both close
 * through ScreenSystem rather than directly.
 */
#include "game/UI/Windows.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "game/Progression/GameSettings.h"
#include "game/Services/Deployment.h"
#include "game/UI/ScreenSystem.h"

namespace
{
const Rgba kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

namespace Tollendal::Joinwright::UI
{
// ---- data usage ----

void Window_DataUsage::Open()
{
    GameWindow::Open();
    // Set without notifying, so OnAcceptToggle doesn't run; the next two lines therefore lock the
    // button and grey its label themselves. An earlier tick never carries over to a new opening.
    if (UiToggle* t = m_AcceptToggle.Get()) t->Set(false, false);
    if (UiButton* b = m_ButtonOkay.Get()) b->SetUsable(false);
    if (UiLabel* l = m_LabelOkayButton.Get()) l->color = kGrey;
}

void Window_DataUsage::Close()
{
    GameWindow::Close();
}

void Window_DataUsage::OnBack()
{
    Log::Info("The data-usage notice stays open until it is accepted");
}

void Window_DataUsage::OnAcceptToggle()
{
    const bool on =
        m_AcceptToggle ? m_AcceptToggle->Value() : (UiToggle::Current() && UiToggle::Current()->Value());
    if (UiButton* b = m_ButtonOkay.Get()) b->SetUsable(on);
    if (UiLabel* l = m_LabelOkayButton.Get()) l->color = on ? kWhite : kGrey;
}

void Window_DataUsage::OnOpenPrivacyPolicy()
{
    // The same deployment address as the settings window's button.
    Deployment::Open(Deployment::Get().privacyPolicy, "privacy policy", "privacy_policy");
}

void Window_DataUsage::OnOkayButton()
{
    // The okay button only takes presses once the toggle is on; a stray call is not an acceptance.
    if (UiButton* b = m_ButtonOkay.Get(); b && !b->IsUsable()) return;
    ScreenSystem::ShowWindow(WindowId::DataUsage, false);
    // The flag has to be set before SaveSettings, or the saved settings would lack the acceptance.
    GameSettings::m_PrivacyPolicyAccepted = true;
    GameSettings::SaveSettings();
}

const MessageTable& Window_DataUsage::Messages() const
{
    static const MessageTable table({
        JW_HANDLER(Window_DataUsage, OnAcceptToggle),
        JW_HANDLER(Window_DataUsage, OnOpenPrivacyPolicy),
        JW_HANDLER(Window_DataUsage, OnOkayButton),
    });
    return table;
}

// ---- debug ----

void Window_Debug::Open()
{
    GameWindow::Open();
    // A reference to the live state, which the handlers change while this method runs; each line
    // reads its own field before its handler can write it.
    const ScreenState& s = Engine::Get().Screen();
    const FrameRateCounter* fps = FrameRateCounter::Instance();
    if (UiToggle* t = m_Toggle_MSAA.Get()) t->Set(s.msaaSamples > 1, true);
    if (UiToggle* t = m_Toggle_Vsync.Get()) t->Set(s.vsync, true);
    // Without a counter the toggle shows off. Any mode other than Normal also shows off, and the
    // handler call below then sets it to Disabled.
    if (UiToggle* t = m_Toggle_FPSCounter.Get())
        t->Set(fps && fps->GetMode() == FrameRateCounter::Mode::Normal, true);
    // Set() only notifies on a change; the handlers run once here so the state is applied as shown.
    OnToggleMSAA();
    OnToggleVsync();
    OnToggleFPSCounter();
}

void Window_Debug::Close()
{
    GameWindow::Close();
}

void Window_Debug::OnToggleFPSCounter()
{
    const bool on = m_Toggle_FPSCounter && m_Toggle_FPSCounter->Value();
    if (FrameRateCounter* fps = FrameRateCounter::Instance())
        fps->SetMode(on ? FrameRateCounter::Mode::Normal : FrameRateCounter::Mode::Disabled);
}

void Window_Debug::OnToggleVsync()
{
    const bool on = m_Toggle_Vsync && m_Toggle_Vsync->Value();
    Engine& e = Engine::Get();
    // Leaves the renderer alone when nothing changes, as when Open calls this with the state it
    // has just read.
    if (e.Screen().vsync == on) return;
    e.Screen().vsync = on;
    e.Renderer().SetVsync(on);
}

void Window_Debug::OnToggleMSAA()
{
    const bool on = m_Toggle_MSAA && m_Toggle_MSAA->Value();
    Engine& e = Engine::Get();
    // Keeps a sample count already above 1: with 4 samples, on stays 4. Off stores 0 and the old
    // count is lost, so switching on again gives 2, not 4.
    const int samples = on ? (e.Screen().msaaSamples > 1 ? e.Screen().msaaSamples : 2) : 0;
    if (e.Screen().msaaSamples == samples) return;
    e.Screen().msaaSamples = samples;
    e.Renderer().SetMsaa(samples);
}

void Window_Debug::CloseWindow()
{
    ScreenSystem::ShowWindow(WindowId::Debug, false);
}

const MessageTable& Window_Debug::Messages() const
{
    static const MessageTable table({
        JW_HANDLER(Window_Debug, OnToggleFPSCounter),
        JW_HANDLER(Window_Debug, OnToggleVsync),
        JW_HANDLER(Window_Debug, OnToggleMSAA),
        JW_HANDLER(Window_Debug, CloseWindow),
    });
    return table;
}
} // namespace Tollendal::Joinwright::UI
