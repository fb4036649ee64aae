/*
 * Averages the frame rate over windows of at least half a second of unscaled time and shows it on
 * a label in Normal mode.
 */
#include "game/UI/FrameRateCounter.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/UiLabel.h"

FrameRateCounter* FrameRateCounter::Instance()
{
    return s_Instance.Get();
}

void FrameRateCounter::Awake()
{
    s_Instance = this;
    SetMode(m_Mode);
}

void FrameRateCounter::OnDestroy()
{
    // A later counter may have taken the slot in its Awake, and its entry must stay.
    if (s_Instance.Get() == this) s_Instance.Reset();
}

void FrameRateCounter::SetMode(Mode mode)
{
    m_Mode = mode;
    if (UiLabel* l = m_Label.Get()) l->SetEnabled(mode == Mode::Normal);
}

void FrameRateCounter::Update()
{
    if (m_Mode == Mode::Disabled) return;
    ++m_Frames;
    m_Window += Time::UnscaledDeltaTime();
    if (m_Window < 0.5f) return;
    // 30 frames in 0.5 s give 60.
    m_Fps = float(m_Frames) / m_Window;
    m_Frames = 0;
    m_Window = 0;
    if (UiLabel* l = m_Label.Get(); l && m_Mode == Mode::Normal) l->SetText(Cat(long(m_Fps + 0.5f), " FPS"));
}
