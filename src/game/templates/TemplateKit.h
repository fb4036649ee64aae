#pragma once
// The small builder kit every UI template is made with: named objects at UI positions, sprites,
// labels with the game's soft outline, value tweens built disabled, the round and wide buttons, the
// check-box row and a window's frame. Layout is in UI units of a 1920-unit-tall portrait screen
// (1080 wide), origin at the screen centre, y up. Colours: warm wood and honey on a calm blue-grey
// board, white type with a soft outline.
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Tween.h"
#include "engine/math/Math.h"
#include "engine/scene/SceneObject.h"

#include <string>

class Component;
class UiLabel;
class UiSprite;
class UiToggle;

namespace TemplateKit
{
inline const Rgba kHoney = Rgba::Hex(0xFFA938);
inline const Rgba kLeaf = Rgba::Hex(0x5CC45A);
inline const Rgba kCream = Rgba::Hex(0xFFF6E6);
inline const Rgba kInk = Rgba::Hex(0x3B2F2A);
inline const Rgba kShade{0.0f, 0.0f, 0.0f, 0.32f};
inline const Rgba kWood = Rgba::Hex(0xF3D9AE);

SceneObject* Obj(const char* name, SceneObject* parent, Vec2 pos = {0, 0});

UiSprite* Sprite(SceneObject* o, const char* sprite, Vec2 size, Rgba color = Rgba::White(), int depth = 0,
                 bool sliced = false);
UiSprite* Sprite(const char* name, SceneObject* parent, Vec2 pos, const char* sprite, Vec2 size,
                 Rgba color = Rgba::White(), int depth = 0, bool sliced = false);

UiLabel* Label(const char* name, SceneObject* parent, Vec2 pos, Vec2 size, float fontSize, Rgba color,
               int depth, const std::string& key = {}, bool outline = true);

/// A value tween named `name`, built disabled (code restarts it).
template <class T>
T* Tween(SceneObject* o, const char* name, float duration, TweenStyle style = TweenStyle::Once)
{
    auto* t = o->AddComponent<T>();
    t->m_TweenName = name;
    t->duration = duration;
    t->style = style;
    t->ignoreTimeScale = false;
    t->SetEnabled(false);
    return t;
}

/// 0 -> 1 -> 0 over the tween (a pulse that comes back).
AnimationCurve Bump(float peakAt = 0.35f);
/// Up to 1 with a little overshoot.
AnimationCurve Overshoot();
/// In quickly, hold, out at the end.
AnimationCurve InHoldOut(float in, float out);

/// A round button: the disc, an icon and the click binding.
SceneObject* RoundButton(const char* name, SceneObject* parent, Vec2 pos, const char* icon, Component* target,
                         const char* method, float size = 132, Rgba color = kHoney);

/// A wide button with a text (and optionally an icon at its right).
SceneObject* TextButton(const char* name, SceneObject* parent, Vec2 pos, Vec2 size, const char* key,
                        Rgba color, Component* target, const char* method, UiLabel** labelOut = nullptr,
                        const char* icon = nullptr);

/// A row with a check box (the toggle) and its text (wrapping onto as many lines as `height` holds).
UiToggle* ToggleRow(const char* name, SceneObject* parent, Vec2 pos, const char* key, Component* target,
                    const char* method, float width = 760, float height = 110);

/// A window's frame: a full-screen shade that takes every touch, and a panel. Answers the panel's
/// object (the window's body).
SceneObject* WindowFrame(SceneObject& root, int depth, Vec2 size, const char* titleKey);
} // namespace TemplateKit
