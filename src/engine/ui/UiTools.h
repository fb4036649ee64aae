#pragma once
// Small helpers the screens use with the toolkit.
#include "engine/anim/Tween.h"
#include "engine/math/Math.h"

#include <string_view>
#include <vector>

class Camera;
class SceneObject;

namespace UiTools
{
/// Puts a UI element where `worldPos` of the 3D scene is seen through `gameCamera` (the main
/// camera when nullptr), converting through the element's UI camera, with world z 0. False (and
/// nothing moved) without a game camera or a UI camera.
bool PlaceOverWorld(SceneObject& element, Vec3 worldPos, const Camera* gameCamera = nullptr);

/// Detaches a UI object from its parent now and destroys it at the end of the frame, so a parent
/// grid lays its remaining children out again this frame.
void DestroyWidget(SceneObject* object);

/// Detaches and destroys every child of `parent` (each leaves at once, so a loop over the first
/// child ends).
void DestroyChildren(SceneObject& parent);

/// The first tween of type T with this reference name on `object` or below it, or nullptr.
template <class T> T* FindTween(const SceneObject& object, std::string_view name)
{
    for (Tweener* t : Tweener::FindAll(object, name))
        if (auto* typed = dynamic_cast<T*>(t)) return typed;
    return nullptr;
}

/// Enable, rewind and play forward.
inline void Restart(Tweener* tween)
{
    if (!tween) return;
    tween->SetEnabled(true);
    tween->ResetToBeginning();
    tween->PlayForward();
}
} // namespace UiTools
