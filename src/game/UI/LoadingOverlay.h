#pragma once
// A full-screen overlay shown while something loads. Show(true, …) brings it in (at once or by
// fading at one alpha per second); releasing it fades it out, after which it destroys itself.
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class UiPanel;

class LoadingOverlay : public Component
{
public:
    /// The overlay's panel; its alpha fades the whole overlay.
    Handle<UiPanel> m_Panel;

    void Show(bool bShow, bool bInstant);
    /// Release: the overlay fades out and then removes itself.
    void Release() { m_TargetAlpha = 0; }
    float TargetAlpha() const { return m_TargetAlpha; }

    void Update() override;

private:
    float m_TargetAlpha = 1;
};
