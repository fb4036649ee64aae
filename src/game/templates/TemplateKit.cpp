#include "game/templates/TemplateKit.h"

#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/UiWidget.h"

namespace TemplateKit
{
SceneObject* Obj(const char* name, SceneObject* parent, Vec2 pos)
{
    SceneObject* o = SceneObject::Create(name, parent);
    o->GetTransform().SetLocalPosition({pos.x, pos.y, 0});
    return o;
}

UiSprite* Sprite(SceneObject* o, const char* sprite, Vec2 size, Rgba color, int depth, bool sliced)
{
    auto* s = o->AddComponent<UiSprite>();
    s->SetSprite(sprite);
    s->SetSize(size);
    s->color = color;
    s->depth = depth;
    if (sliced)
    {
        s->type = UiSpriteType::Sliced;
        s->borderScale = 0.75f;
    }
    return s;
}

UiSprite* Sprite(const char* name, SceneObject* parent, Vec2 pos, const char* sprite, Vec2 size, Rgba color,
                 int depth, bool sliced)
{
    return Sprite(Obj(name, parent, pos), sprite, size, color, depth, sliced);
}

UiLabel* Label(const char* name, SceneObject* parent, Vec2 pos, Vec2 size, float fontSize, Rgba color,
               int depth, const std::string& key, bool outline)
{
    auto* l = Obj(name, parent, pos)->AddComponent<UiLabel>();
    l->SetSize(size);
    l->fontSize = fontSize;
    l->color = color;
    l->depth = depth;
    if (outline)
    {
        l->effect = UiTextEffect::Outline;
        l->effectColor = Rgba(0.23f, 0.16f, 0.1f, 0.55f);
        l->effectDistance = {2.5f, -2.5f};
    }
    if (!key.empty()) l->SetKey(key);
    return l;
}

/// 0 -> 1 -> 0 over the tween (a pulse that comes back).
AnimationCurve Bump(float peakAt)
{
    return AnimationCurve({{0, 0, 0, 5.0f}, {peakAt, 1, 0, 0}, {1, 0, -1.5f, 0}});
}

/// Up to 1 with a little overshoot.
AnimationCurve Overshoot()
{
    return AnimationCurve({{0, 0, 0, 4}, {0.7f, 1.12f, 0, 0}, {1, 1, 0, 0}});
}

/// In quickly, hold, out at the end.
AnimationCurve InHoldOut(float in, float out)
{
    return AnimationCurve({{0, 0, 0, 0}, {in, 1, 0, 0}, {1 - out, 1, 0, 0}, {1, 0, 0, 0}});
}

/// A round button: the disc, an icon and the click binding.
SceneObject* RoundButton(const char* name, SceneObject* parent, Vec2 pos, const char* icon, Component* target,
                         const char* method, float size, Rgba color)
{
    SceneObject* o = Obj(name, parent, pos);
    UiSprite* disc = Sprite(o, "button_round", {size, size}, color, 10);
    Sprite("Icon", o, {0, 4}, icon, {size * 0.62f, size * 0.62f}, Rgba::White(), 11);
    auto* b = o->AddComponent<UiButton>();
    b->target = disc;
    if (target) b->onClick.Add(target, method);
    return o;
}

/// A wide button with a text (and optionally an icon at its right).
SceneObject* TextButton(const char* name, SceneObject* parent, Vec2 pos, Vec2 size, const char* key,
                        Rgba color, Component* target, const char* method, UiLabel** labelOut,
                        const char* icon)
{
    SceneObject* o = Obj(name, parent, pos);
    UiSprite* bg = Sprite(o, "button", size, color, 10, true);
    // With an icon at the right the text keeps to the part of the button left of it.
    const float textWidth = icon ? size.x - 152 : size.x - 60;
    UiLabel* l =
        Label("Label", o, {icon ? -46.0f : 0.0f, 6}, {textWidth, size.y - 30}, 58, Rgba::White(), 11, key);
    if (icon) Sprite("Icon", o, {size.x * 0.5f - 70, 6}, icon, {84, 84}, Rgba::White(), 11);
    auto* b = o->AddComponent<UiButton>();
    b->target = bg;
    if (target) b->onClick.Add(target, method);
    if (labelOut) *labelOut = l;
    return o;
}

UiToggle* ToggleRow(const char* name, SceneObject* parent, Vec2 pos, const char* key, Component* target,
                    const char* method, float width, float height)
{
    // The text wraps onto as many lines as the row's height holds (two lines need about 130 units,
    // three about 190), so long languages keep their size instead of shrinking.
    SceneObject* o = Obj(name, parent, pos);
    auto* hit = o->AddComponent<UiWidget>();
    hit->SetSize({width, height});
    Sprite("Box", o, {-width * 0.5f + 55, 0}, "checkbox", {88, 88}, Rgba::White(), 12);
    UiSprite* check = Sprite("Check", o, {-width * 0.5f + 55, 0}, "icon_check", {70, 70}, kLeaf, 13);
    UiLabel* l = Label("Label", o, {50, 0}, {width - 140, height - 10}, 44, kInk, 12, key, false);
    l->alignment = UiTextAlign::Left;
    auto* t = o->AddComponent<UiToggle>();
    t->activeSprite = check;
    if (target) t->onChange.Add(target, method);
    return t;
}

SceneObject* WindowFrame(SceneObject& root, int depth, Vec2 size, const char* titleKey)
{
    auto* panel = root.AddComponent<UiPanel>();
    panel->SetDepth(depth);
    SceneObject* shade = Obj("Shade", &root);
    Sprite(shade, "white", {4000, 4000}, Rgba(0.08f, 0.06f, 0.1f, 0.62f), 0);
    shade->AddComponent<UiTouchBlocker>();
    SceneObject* body = Obj("Body", &root);
    Sprite("Shadow", body, {0, -14}, "panel_shadow", {size.x + 60, size.y + 60}, Rgba(1, 1, 1, 0.8f), 1,
           true);
    Sprite(body, "panel", size, kCream, 2, true);
    Label("Title", body, {0, size.y * 0.5f - 95}, {size.x - 120, 110}, 70, kHoney, 5, titleKey);
    return body;
}
} // namespace TemplateKit
