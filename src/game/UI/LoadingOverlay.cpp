/*
 * Fades a panel toward a target alpha by elapsed time and destroys its object once fully faded
 * out.
 */
#include "game/UI/LoadingOverlay.h"

#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiWidget.h"

#include <algorithm>

void LoadingOverlay::Show(bool bShow, bool bInstant)
{
    if (!bShow)
    {
        m_TargetAlpha = 0;
        return;
    }
    Object().SetActive(true);
    // A fading start returns to zero, even if the overlay was still partly visible.
    if (UiPanel* p = m_Panel.Get()) p->SetAlpha(bInstant ? 1.0f : 0.0f);
    m_TargetAlpha = 1;
}

void LoadingOverlay::Update()
{
    UiPanel* p = m_Panel.Get();
    const float dt = Time::DeltaTime();
    float a = p ? p->GetAlpha() : 0.0f;
    if (m_TargetAlpha == 1.0f)
    {
        if (a < 1.0f && p) p->SetAlpha(std::min(1.0f, a + dt));
        return;
    }
    if (a > 0.0f) a -= dt;
    // Without a panel the alpha counts as 0, so a released overlay goes at once.
    if (a <= 0.0f)
    {
        if (p) p->SetAlpha(0.0f);
        SceneObject::Destroy(&Object());
        return;
    }
    if (p) p->SetAlpha(a);
}
