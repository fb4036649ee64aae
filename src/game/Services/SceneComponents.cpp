/*
 * Keeps renderers sorted against a UI widget and runs countdowns that act once their time has
 * passed. The queue modifier caches its renderers at Start, then on each fixed step derives the
 * widget's queue and writes it to their materials when it changed. The timers load their length at
 * Start and count down by frame time.
 */
#include "game/Services/SceneComponents.h"

#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiWidget.h"

// ---- render queue ----

int RenderQueueModifier::WidgetDrawQueue(const UiWidget& widget)
{
    if (!widget.IsActiveAndEnabled()) return -1;
    // Starts at the widget's own object and climbs, so the nearest panel decides.
    for (const SceneObject* o = &widget.Object(); o; o = o->Parent())
        if (const UiPanel* panel = o->GetComponent<UiPanel>())
            return RenderQueue::Transparent + panel->GetDepth();
    return -1;
}

void RenderQueueModifier::Init()
{
    _renderers.clear();
    for (Renderer* r : Object().GetComponentsInChildren<Renderer>())
        _renderers.emplace_back(r);
}

void RenderQueueModifier::Start()
{
    Init();
}

void RenderQueueModifier::FixedUpdate()
{
    const UiWidget* target = m_target.Get();
    if (!target) return;
    const int batch = WidgetDrawQueue(*target);
    if (batch < 0) return;
    // With a panel depth of 5 the widget is at 3005, so FRONT gives 3006 and BACK 3004.
    const int queue = batch + (m_type == RenderType::FRONT ? 1 : -1);
    if (queue == _lastQueue) return;
    _lastQueue = queue;
    for (const Handle<Renderer>& h : _renderers)
        if (Renderer* r = h.Get())
            if (std::shared_ptr<Material> m = r->GetMaterial()) m->renderQueue = queue;
}

// ---- timers ----

void TimedDestruction::Start()
{
    m_Timer = m_DestructionTime;
}

void TimedDestruction::Update()
{
    m_Timer -= Time::DeltaTime();
    if (m_Timer >= 0) return;
    m_Timer = m_DestructionTime;
    SceneObject::Destroy(&Object());
}

void TimedEmitterDisable::Start()
{
    m_Timer = m_DisableTime;
}

void TimedEmitterDisable::Update()
{
    m_Timer -= Time::DeltaTime();
    if (m_Timer >= 0) return;
    // Reloaded, so the stop is repeated about every m_DisableTime while the component keeps
    // updating.
    m_Timer = m_DisableTime;
    for (ParticleSystem* p : Object().GetComponentsInChildren<ParticleSystem>(true))
        p->Stop();
}
