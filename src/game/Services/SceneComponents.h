#pragma once
// Four small components that templates attach where they need them:
//   RenderQueueModifier  keeps the renderers below it drawn just in front of (or behind) a UI widget
//   TimedDestruction     removes its object after a time
//   TimedEmitterDisable  stops the particle effect on its object after a time
//   ClearConsole         a marker without behaviour
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <vector>

class Renderer;
class UiWidget;

class RenderQueueModifier : public Component
{
public:
    enum class RenderType : int
    {
        FRONT = 0,
        BACK = 1,
    };
    Handle<UiWidget> m_target;
    RenderType m_type = RenderType::FRONT;

    /// Collects again every active renderer on this object and below it.
    void Init();
    void Start() override;
    void FixedUpdate() override;

    /// The render queue of the draw batch a widget belongs to: the UI's transparent queue (3000)
    /// plus its panel's depth; -1 when it is drawn in no batch (inactive, disabled or outside a panel).
    static int WidgetDrawQueue(const UiWidget& widget);
    int LastQueue() const { return _lastQueue; }

private:
    std::vector<Handle<Renderer>> _renderers;
    int _lastQueue = 0;
};

class TimedDestruction : public Component
{
public:
    float m_DestructionTime = 1;
    float m_Timer = 0;

    void Start() override;
    void Update() override;
};

class TimedEmitterDisable : public Component
{
public:
    float m_DisableTime = 1;
    float m_Timer = 0;

    void Start() override;
    void Update() override;
};

class ClearConsole : public Component
{
};
