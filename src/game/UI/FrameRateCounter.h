#pragma once
// The frame-rate counter of the main scene; the debug window switches its mode.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class UiLabel;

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
