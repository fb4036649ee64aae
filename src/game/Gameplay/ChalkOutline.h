#pragma once
// The chalk outline on the board that shows where a piece goes. It is tinted while a shape hovers
// over it and fades away (alpha -2 per second) once its piece has been dropped.
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Tollendal::Joinwright::Gameplay
{
class Plank;

class ChalkOutline : public Component
{
public:
    /// The plank this outline belongs to.
    Handle<Plank> m_ParentPlank;
    /// Tint being faded.
    Rgba m_Color{1, 1, 1, 1};

    /// Finds the renderer and adds the touch collider (board-flat, 0.4 thick).
    void Start() override;
    void Update() override;

    /// Starts the fade from the current "_TintColor".
    void FadeOut();
    /// Writes "_TintColor" of the renderer's own material; nothing before the renderer is known.
    void SetOutlineColor(Rgba newColor);
    /// The current "_TintColor" (white when the renderer is not known yet).
    Rgba GetOutlineColor() const;
    bool IsFadingOut() const { return m_FadeOut; }

private:
    void FindRenderer();

    bool m_FadeOut = false;
    Handle<MeshRenderer> m_Renderer;
};
} // namespace Tollendal::Joinwright::Gameplay
