/*
 * Fades a chalk ribbon by lowering the alpha of its material tint each frame, then destroys the
 * whole object. Start finds the renderer and fits a collider to its mesh. FadeOut copies the
 * current tint into m_Color, and Update works on that copy until the fade ends.
 */
#include "game/Gameplay/ChalkOutline.h"

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"

namespace Tollendal::Joinwright::Gameplay
{
void ChalkOutline::FindRenderer()
{
    if (m_Renderer) return;
    MeshRenderer* r = Object().GetComponent<MeshRenderer>();
    if (!r) r = Object().GetComponentInChildren<MeshRenderer>(true);
    m_Renderer = r;
}

void ChalkOutline::Start()
{
    FindRenderer();
    MeshRenderer* r = m_Renderer.Get();
    if (!r) return;
    // A touch collider fitted to the ribbon, thick enough to be hit from a tilted camera.
    BoxCollider* box = r->Object().AddComponent<BoxCollider>();
    const MeshFilter* filter = r->Object().GetComponent<MeshFilter>();
    if (filter && filter->mesh)
    {
        const Bounds& b = filter->mesh->GetBounds();
        box->center = b.center;
        box->size = b.Size();
    }
    // Set after the fit, which would otherwise put the mesh's own height back.
    box->size.y = 0.4f;
}

void ChalkOutline::Update()
{
    if (!m_FadeOut) return;
    // Ends at 0.1, not 0: from alpha 1 at 2 per second the fade lasts about 0.45 s.
    if (m_Color.a <= 0.1f)
    {
        // This object is gone after the call, so no member may be touched before returning.
        SceneObject::DestroyImmediate(&Object());
        return;
    }
    m_Color.a -= 2.0f * Time::DeltaTime();
    if (MeshRenderer* r = m_Renderer.Get()) r->GetMaterial()->SetColor("_TintColor", m_Color);
}

void ChalkOutline::FadeOut()
{
    m_FadeOut = true;
    m_Color = GetOutlineColor();
}

Rgba ChalkOutline::GetOutlineColor() const
{
    const MeshRenderer* r = m_Renderer.Get();
    if (!r) r = Object().GetComponent<MeshRenderer>();
    if (!r) r = Object().GetComponentInChildren<MeshRenderer>(true);
    if (!r || !r->SharedMaterial()) return Rgba::White();
    return r->SharedMaterial()->GetColor("_TintColor", Rgba::White());
}

void ChalkOutline::SetOutlineColor(Rgba newColor)
{
    if (MeshRenderer* r = m_Renderer.Get()) r->GetMaterial()->SetColor("_TintColor", newColor);
}
} // namespace Tollendal::Joinwright::Gameplay
