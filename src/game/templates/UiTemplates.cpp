// The UI's object templates; the main scene that opens them is in game/UI/MainScene.cpp. Layout is in
// UI units of a 1920-unit-tall portrait screen (1080 wide), origin at the screen centre, y up. Colours:
// warm wood and honey on a calm blue-grey board, white type with a soft outline.
#include "engine/anim/Tween.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSprite.h"
#include "game/Gameplay/ShapeButton.h"
#include "game/UI/LoadingOverlay.h"
#include "game/UI/MainScene.h"
#include "game/UI/Popups.h"
#include "game/UI/SaveProblemNotice.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/Screen_Main.h"
#include "game/UI/ShapesBarGrid.h"
#include "game/UI/TutorialFingers.h"
#include "game/UI/UiSparkle.h"
#include "game/UI/Windows.h"
#include "game/templates/TemplateKit.h"
#include "game/templates/WindowTemplates.h"

#include <cmath>

using namespace Tollendal::Joinwright::UI;

namespace
{
using namespace TemplateKit;

// ---- popups, stars, fingers ----

void BuildTextPopUp(SceneObject& root)
{
    // The tweens all act on Content, never on the root, so whoever places the popup can set the
    // root's position without the Move tween overwriting it.
    SceneObject* content = Obj("Content", &root);
    auto* w = content->AddComponent<UiWidget>();
    w->SetSize({700, 200});
    UiLabel* l = Label("Word", content, {0, 0}, {900, 180}, 110, Rgba::Hex(0xFFE066), 60);
    l->overflow = UiOverflow::ResizeFreely;
    auto* popup = root.AddComponent<TextPopUp>();
    popup->m_Label = l;
    auto* fade = Tween<TweenAlpha>(content, "Fade", 1.25f);
    fade->from = 0;
    fade->to = 1;
    // Of the 1.25 s, the word fades in during the first 0.15 s, stays until 0.875 s and is gone at
    // the end.
    fade->curve = InHoldOut(0.12f, 0.3f);
    // The callback keeps a handle instead of a pointer, so it does nothing if the popup has gone
    // before the fade ends. The end of Fade is what deletes the popup: a longer Move would be cut
    // off unless Fade grows with it.
    Handle<TextPopUp> self(popup);
    fade->AddOnFinished(
        [self]
        {
            if (TextPopUp* p = self.Get()) p->DeletePopUp();
        });
    auto* move = Tween<TweenPosition>(content, "Move", 1.25f);
    move->from = {0, 0, 0};
    move->to = {0, 220, 0};
    move->curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Finished at 0.6 s, before the fade-out starts at 0.875 s. Its curve is not set here; the
    // popup receives five to choose from, one for each grade.
    auto* scale = Tween<TweenScale>(content, "Scale", 0.6f);
    scale->from = Vec3(0.3f);
    scale->to = Vec3(1.0f);
    popup->m_FadeTween = fade;
    popup->m_PositionTween = move;
    popup->m_ScaleTween = scale;
    // The better the grade, the higher the curve overshoots and the more it swings. The value runs
    // between the scales 0.3 and 1, so the peak of 1.35 for a perfect press gives 0.3 + 0.7 * 1.35
    // = 1.245. Each curve must end at 1, or the word would stay at the wrong size.
    popup->m_CurveNice = AnimationCurve::EaseInOut(0, 0, 1, 1);
    popup->m_CurveGood = AnimationCurve({{0, 0, 0, 3}, {0.7f, 1.05f, 0, 0}, {1, 1, 0, 0}});
    popup->m_CurveGreat = AnimationCurve({{0, 0, 0, 4}, {0.6f, 1.12f, 0, 0}, {1, 1, 0, 0}});
    popup->m_CurveExcellent =
        AnimationCurve({{0, 0, 0, 5}, {0.5f, 1.22f, 0, 0}, {0.8f, 0.96f, 0, 0}, {1, 1, 0, 0}});
    popup->m_CurvePerfect = AnimationCurve(
        {{0, 0, 0, 6}, {0.4f, 1.35f, 0, 0}, {0.65f, 0.92f, 0, 0}, {0.85f, 1.06f, 0, 0}, {1, 1, 0, 0}});
}

void BuildLevelCompletedPopUp(SceneObject& root)
{
    // The root holds the place on the screen and Content drifts around it from -60 to 60, so the
    // ribbon travels from y 360 to 480.
    root.GetTransform().SetLocalPosition({0, 420, 0});
    SceneObject* content = Obj("Content", &root);
    auto* w = content->AddComponent<UiWidget>();
    w->SetSize({1000, 220});
    Sprite("Ribbon", content, {0, 0}, "bar", {980, 190}, kHoney, 58, true);
    UiLabel* l = Label("Text", content, {0, 8}, {900, 160}, 96, Rgba::White(), 60);
    auto* popup = root.AddComponent<LevelCompletedPopUp>();
    popup->m_Label = l;
    auto* fade = Tween<TweenAlpha>(content, "Fade", 2.6f);
    fade->from = 0;
    fade->to = 1;
    // Fades in over 0.26 s, stays until 2.08 s and is gone at 2.6 s, when the callback deletes the
    // popup. Move lasts equally long, so the ribbon is still drifting while it fades.
    fade->curve = InHoldOut(0.1f, 0.2f);
    Handle<LevelCompletedPopUp> self(popup);
    fade->AddOnFinished(
        [self]
        {
            if (LevelCompletedPopUp* p = self.Get()) p->DeletePopUp();
        });
    auto* move = Tween<TweenPosition>(content, "Move", 2.6f);
    move->from = {0, -60, 0};
    move->to = {0, 60, 0};
    auto* scale = Tween<TweenScale>(content, "Scale", 0.5f);
    scale->from = Vec3(0.4f);
    scale->to = Vec3(1);
    scale->curve = Overshoot();
    popup->m_FadeTween = fade;
    popup->m_PositionTween = move;
    popup->m_ScaleTween = scale;
}

void BuildCoinReward(SceneObject& root)
{
    SceneObject* body = Obj("Body", &root);
    auto* w = body->AddComponent<UiWidget>();
    w->SetSize({400, 400});
    Sprite("Glow", body, {0, 0}, "glow", {420, 420}, Rgba(1, 0.85f, 0.3f, 0.8f), 70);
    Sprite("Coin", body, {0, 0}, "coin", {240, 240}, Rgba::White(), 71);
    // The amount has a widget of its own so that its text can fade out while the coin stays
    // visible. Being a child of Body, it still follows Body's scale.
    SceneObject* amount = Obj("Amount", body, {0, -190});
    auto* aw = amount->AddComponent<UiWidget>();
    aw->SetSize({300, 120});
    UiLabel* l = Label("Text", amount, {0, 0}, {300, 120}, 90, Rgba::White(), 72);
    auto* popup = root.AddComponent<PopupCoinReward>();
    popup->m_LabelAmount = l;
    // Intro and Remove both drive Body's scale, so they must not run together. Intro ends at 1,
    // where Remove begins, and so the coin does not jump between them. They are not stored in
    // fields of the popup; the tween names tell them apart.
    auto* intro = Tween<TweenScale>(body, "Intro", 0.45f);
    intro->from = Vec3(0.1f);
    intro->to = Vec3(1);
    intro->curve = Overshoot();
    auto* remove = Tween<TweenScale>(body, "Remove", 0.9f);
    remove->from = Vec3(1);
    remove->to = Vec3(0.25f);
    Handle<PopupCoinReward> self(popup);
    // Remove and Fly both last 0.9 s, so when started together the coin reaches the counter just
    // as FadedOut is called. Keep the two durations equal.
    remove->AddOnFinished(
        [self]
        {
            if (PopupCoinReward* p = self.Get()) p->FadedOut();
        });
    auto* fadeLabel = Tween<TweenAlpha>(amount, "Label", 0.4f);
    fadeLabel->from = 1;
    fadeLabel->to = 0;
    // Moves the root while the scale tweens work on Body, so flying and shrinking can overlap. The
    // target's height is read from HeaderY once, when the popup is built.
    auto* fly = Tween<TweenPosition>(&root, "Fly", 0.9f);
    fly->from = {0, 0, 0};
    fly->to = {390, ScreenSystem::HeaderY() - 100, 0}; // the coin counter, which hangs from the top edge
    fly->curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    popup->m_AlphaTween_Label = fadeLabel;
    popup->m_PositionTween = fly;
}

void BuildStarButton(SceneObject& root)
{
    auto* w = root.AddComponent<UiWidget>();
    w->SetSize({96, 96});
    // The full star is slightly larger (92 against 84) and drawn above, so it hides this outline
    // once it sits on it.
    UiSprite* outline = Sprite("Incomplete", &root, {0, 0}, "star_empty", {84, 84}, Rgba(1, 1, 1, 0.55f), 20);
    UiSprite* star = Sprite("Star", &root, {0, 0}, "star_full", {92, 92}, Rgba::White(), 22);
    auto* helper = Obj("AnimHelper", &root)->AddComponent<UiWidget>();
    helper->SetSize({1, 1});
    auto* button = root.AddComponent<StarButton>();
    button->m_StarSprite = star;
    button->m_IncompleteStar = outline;
    button->m_AnimHelperWidget = helper;
    auto* fadeIn = Tween<TweenAlpha>(&outline->Object(), "FadeIn", 0.4f);
    fadeIn->from = 0;
    // Ends at the alpha the outline was built with; a different value would leave it brighter or
    // fainter after the fade than before.
    fadeIn->to = 0.55f;
    button->m_IncompleteStarTween = fadeIn;
    // Entry and Exit have no from or to yet, since the path depends on where the star flies; these
    // must be set before either starts. Both write the star's position, so they must run one after
    // the other.
    auto* entry = Tween<TweenPosition>(&star->Object(), "Entry", 1.75f);
    entry->curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    auto* exit = Tween<TweenPosition>(&star->Object(), "Exit", 0.5f);
    exit->curve = AnimationCurve({{0, 0, 0, 0.5f}, {1, 1, 2.0f, 0}});
    auto* scale = Tween<TweenScale>(&star->Object(), "Pulse", 1.2f);
    scale->from = Vec3(1);
    scale->to = Vec3(1.8f);
    // Out and back: the star reaches 1.8 times its size after 0.6 s and is at 1 again after 1.2 s,
    // so no second tween is needed to shrink it.
    scale->curve = Bump(0.5f);
    auto* spin = Tween<TweenRotation>(&star->Object(), "Spin", 1.5f);
    spin->from = {0, 0, 0};
    // A whole turn, so the star ends upright just as it started.
    spin->to = {0, 0, 360};
    spin->curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    button->m_EntryTween = entry;
    button->m_ExitTween = exit;
    button->m_ScaleTween = scale;
    button->m_RotationTween = spin;
}

void BuildShapeButton(SceneObject& root)
{
    // The root is the touch area; the tile under it is what shows (hidden while its shape is
    // dragged: the 3D copy stands in for it, and the tile stays where it was, never over the board).
    root.AddComponent<UiWidget>()->SetSize({200, 200});
    SceneObject* tileObject = Obj("Tile", &root);
    UiSprite* tile = Sprite(tileObject, "button", {200, 200}, kWood, 10, true);
    // A child of the tile, like the picture, so hiding the tile hides all three while the root's
    // touch area remains. It sits 7 units right of the picture and 13 below it (-9 against 4),
    // which makes the shape look raised.
    UiTexture* shadow = Obj("Shadow", tileObject, {7, -9})->AddComponent<UiTexture>();
    shadow->SetSize({156, 156});
    shadow->color = Rgba(0.25f, 0.15f, 0.05f, 0.35f);
    shadow->depth = 11;
    UiTexture* picture = Obj("Picture", tileObject, {0, 4})->AddComponent<UiTexture>();
    picture->SetSize({156, 156});
    picture->depth = 12;
    auto* button = root.AddComponent<ShapeButton>();
    button->m_Tile = Handle<UiWidget>(tile);
    // The callbacks below are kept by the button, while the textures are objects of their own;
    // handles let a late change pass harmlessly when a texture has already gone.
    Handle<UiTexture> hp(picture), hs(shadow);
    button->m_Texture.onChanged = [hp](const ShapeButtonPicture& p)
    {
        if (UiTexture* t = hp.Get())
        {
            t->SetTexture(p.texture);
            t->SetAlpha(p.alpha);
        }
    };
    // Takes the texture but not the alpha of the new picture, so the shadow keeps the 0.35 from
    // its colour.
    button->m_TextureShadow.onChanged = [hs](const ShapeButtonPicture& p)
    {
        if (UiTexture* t = hs.Get()) t->SetTexture(p.texture);
    };
    auto* drag = root.AddComponent<UiDragDropItem>();
    drag->moveWithPointer = false;
    drag->Bind(button);
}

SceneObject* Hand(SceneObject* parent, int depth)
{
    SceneObject* hand = Obj("Hand", parent);
    UiSprite* s = Sprite(hand, "hand", {150, 195}, Rgba::White(), depth);
    // The pivot is the point that an object's position refers to: (0.39 * 150, 0.99 * 195) =
    // (58.5, 193) within the sprite. Placing the hand therefore places the finger tip, and the
    // press tweens shrink the hand towards the tip instead of pulling it off its target.
    s->pivot = {0.39f, 0.99f}; // the finger tip
    return hand;
}

void BuildTapFinger(SceneObject& root)
{
    auto* panel = root.AddComponent<UiPanel>();
    // Above the main screen's panel (0) and below the windows (500 and up) and the loading overlay
    // (900), so an opened window covers the finger. The three fingers share this depth.
    panel->SetDepth(400);
    SceneObject* hand = Hand(&root, 0);
    // Down ends at 0.84, where Up begins, so a press and its release join without a jump. Change
    // both values together. The finger component is given just the sprite; the tweens are told
    // apart by name.
    auto* down = Tween<TweenScale>(hand, "Down", 0.18f);
    down->from = Vec3(1);
    down->to = Vec3(0.84f);
    auto* up = Tween<TweenScale>(hand, "Up", 0.22f);
    up->from = Vec3(0.84f);
    up->to = Vec3(1);
    auto* finger = root.AddComponent<TutorialTapFinger>();
    finger->m_Sprite = hand->GetComponent<UiSprite>();
}

void BuildSwipeFinger(SceneObject& root)
{
    constexpr float kSwipeRest = 2.3f; // a swipe every 4 s
    // The hand glides at 30 frames a second: half the redraws of an idle screen, smooth enough
    // for a hint.
    constexpr float kSwipeStep = 1.0f / 30.0f;
    auto* panel = root.AddComponent<UiPanel>();
    panel->SetDepth(400);
    SceneObject* hand = Hand(&root, 0);
    // Move and Fade must share duration, rest and frame step. Otherwise they drift apart over the
    // loops, and the hand's jump back to the start would become visible.
    auto* move = Tween<TweenPosition>(hand, "Swipe", 1.7f, TweenStyle::Loop);
    move->from = {0, -40, 0};
    move->to = {0, 820, 0};
    // Holds still for 0.34 s, glides 860 units up until 1.36 s, then holds again. The fade is
    // complete at 0.255 s and starts to go at 1.445 s, so the hand is seen resting at both ends
    // and is invisible when the loop restarts.
    move->curve = AnimationCurve({{0, 0, 0, 0}, {0.2f, 0, 0, 0}, {0.8f, 1, 0, 0}, {1, 1, 0, 0}});
    // Between two swipes the hand rests out of sight, and the screen holds still meanwhile.
    move->loopRest = kSwipeRest;
    move->frameStep = kSwipeStep;
    // The kit builds tweens disabled; these two loop from the start, so they are switched on by
    // hand.
    move->SetEnabled(true);
    auto* fade = Tween<TweenAlpha>(hand, "Fade", 1.7f, TweenStyle::Loop);
    fade->from = 0;
    fade->to = 1;
    fade->curve = InHoldOut(0.15f, 0.15f);
    fade->loopRest = kSwipeRest;
    fade->frameStep = kSwipeStep;
    fade->SetEnabled(true);
    root.AddComponent<TutorialSwipeFinger>();
}

void BuildHoldFinger(SceneObject& root)
{
    auto* panel = root.AddComponent<UiPanel>();
    panel->SetDepth(400);
    SceneObject* hand = Hand(&root, 0);
    auto* down = Tween<TweenScale>(hand, "Down", 0.2f);
    down->from = Vec3(1);
    down->to = Vec3(0.84f);
    auto* up = Tween<TweenScale>(hand, "Up", 0.2f);
    up->from = Vec3(0.84f);
    up->to = Vec3(1);
    // The finger tip is at the root's origin and the hand hangs below it, so a bar 140 units up is
    // not covered by the hand.
    SceneObject* barObject = Obj("Progress", &root, {0, 140});
    barObject->AddComponent<UiWidget>()->SetSize({260, 40});
    Sprite("Back", barObject, {0, 0}, "progress_bg", {260, 40}, kShade, 1, true);
    UiSprite* fill = Sprite("Fill", barObject, {0, 0}, "progress_fill", {260, 40}, kLeaf, 2);
    // The kit's sliced option would set the type to Sliced, but a progress bar needs Filled. That
    // is why this sprite is built without the option and its border scale is set separately.
    fill->type = UiSpriteType::Filled;
    fill->borderScale = 0.75f; // round caps of the same size as the track's
    auto* bar = barObject->AddComponent<UiProgressBar>();
    bar->foreground = fill;
    auto* finger = root.AddComponent<TutorialHoldFinger>();
    finger->m_ProgressBar = bar;
}

void BuildLoadingOverlay(SceneObject& root)
{
    auto* panel = root.AddComponent<UiPanel>();
    panel->SetDepth(900);
    // Far larger than the 1080 x 1920 layout, so that screens of other proportions are covered
    // too. The blocker goes on the shade's own object and stops touches from reaching what lies
    // beneath.
    Sprite("Shade", &root, {0, 0}, "white", {4000, 4000}, Rgba::Hex(0x2A2F3A), 0)
        ->Object()
        .AddComponent<UiTouchBlocker>();
    Label("Text", &root, {0, 0}, {800, 140}, 72, Rgba::White(), 1, "@Loading");
    root.AddComponent<LoadingOverlay>()->m_Panel = panel;
}

// ---- windows ----

void BuildDataUsageWindow(SceneObject& root)
{
    // Created before the controls because the link, the check box and the button all bind their
    // events to it.
    auto* window = root.AddComponent<Window_DataUsage>();
    SceneObject* body = WindowFrame(root, 500, {940, 1240}, "@DataUsageTitle");
    // The column is tightly packed: the text ends at y -130, the link spans -150 to -240, the
    // accept row -250 to -440 and the button -445 to -595, with the panel's edge at -620. Making
    // one of them taller means moving the others; the text shrinks to its box for the same reason.
    UiLabel* text = Label("Text", body, {0, 150}, {800, 560}, 44, kInk, 5, "@DataUsageText", false);
    text->verticalAlign = UiVerticalAlign::Top;
    text->overflow = UiOverflow::Shrink;
    text->lineSpacing = 8;
    SceneObject* link = Obj("PrivacyPolicy", body, {0, -195});
    link->AddComponent<UiWidget>()->SetSize({700, 90});
    Label("Text", link, {0, 0}, {700, 90}, 44, Rgba::Hex(0x2F6FD6), 6, "@PrivacyPolicy", false);
    link->AddComponent<UiButton>()->onClick.Add(window, "OnOpenPrivacyPolicy");
    // Room for three lines: the longest languages need them at the smallest phones' size.
    UiToggle* accept =
        ToggleRow("Accept", body, {0, -345}, "@DataUsageAccept", window, "OnAcceptToggle", 840, 190);
    // Filled by TextButton. The window needs the label as well as the button, and TextButton's
    // return value gives just the object.
    UiLabel* okayLabel = nullptr;
    SceneObject* okay =
        TextButton("Okay", body, {0, -520}, {520, 150}, "@Okay", kLeaf, window, "OnOkayButton", &okayLabel);
    window->m_AcceptToggle = accept;
    window->m_ButtonOkay = okay->GetComponent<UiButton>();
    window->m_LabelOkayButton = okayLabel;
}

void BuildDebugWindow(SceneObject& root)
{
    auto* window = root.AddComponent<Window_Debug>();
    SceneObject* body = WindowFrame(root, 510, {900, 900}, "@Debug");
    // The rows are 140 high and 150 apart, which leaves 10 units between their touch areas.
    window->m_Toggle_FPSCounter =
        ToggleRow("FPS", body, {0, 195}, "@FPSCounter", window, "OnToggleFPSCounter", 760, 140);
    window->m_Toggle_Vsync = ToggleRow("VSync", body, {0, 45}, "@VSync", window, "OnToggleVsync", 760, 140);
    window->m_Toggle_MSAA = ToggleRow("MSAA", body, {0, -105}, "@MSAA", window, "OnToggleMSAA", 760, 140);
    TextButton("Close", body, {0, -315}, {440, 140}, "@Close", kHoney, window, "CloseWindow");
}

// ---- the main screen ----

void BuildMainScreen(SceneObject& root)
{
    // Built inactive and switched on at the end, so the screen is enabled with every field set.
    root.SetActive(false);
    auto* screen = root.AddComponent<Screen_Main>();
    // The screen's own panel, at the bottom of the UI (windows fade it out, e.g. the gallery).
    root.AddComponent<UiPanel>()->SetDepth(0);

    // Header: window buttons at the left, level and progress in the middle, coins at the right.
    SceneObject* header = Obj("Header", &root, {0, 960});
    screen->m_Header = Handle<SceneObject>(header);
    // The three window buttons are 112 wide and 116 apart, so 4 units separate them. A fourth at
    // the same spacing would run into the level label.
    RoundButton("SettingsButton", header, {-470, -92}, "icon_settings", screen, "OpenSettingsWindow", 112);
    SceneObject* shop =
        RoundButton("ShopButton", header, {-354, -92}, "icon_shop", screen, "OpenScrewWindow", 112);
    RoundButton("GalleryButton", header, {-238, -92}, "icon_gallery", screen, "OpenGalleryWindow", 112);
    // Hangs on the shop button's upper right, above its icon (depth 14 over 11). Sprite returns
    // the sprite and not its object, so the object is looked up by name on the next line.
    Sprite("NewExtra", shop, {40, 40}, "circle", {40, 40}, Rgba::Hex(0xE8473F), 14);
    SceneObject* badgeObject = shop->Find("NewExtra");
    auto* badgePulse = Tween<TweenScale>(badgeObject, "Pulse", 0.8f, TweenStyle::PingPong);
    badgePulse->from = Vec3(0.85f);
    badgePulse->to = Vec3(1.15f);
    // Already enabled although the badge is switched off below, so showing the badge is enough to
    // make it pulse.
    badgePulse->SetEnabled(true);
    screen->m_NewExtraTween = badgePulse;
    badgeObject->SetActive(false);

    // 350 wide: the box ends where the coin icon begins.
    UiLabel* level = Label("LevelLabel", header, {40, -88}, {350, 100}, 66, Rgba::White(), 12);
    screen->m_LabelCurrentLevel = level;
    SceneObject* progressObject = Obj("LevelProgress", header, {40, -168});
    progressObject->AddComponent<UiWidget>()->SetSize({330, 36});
    Sprite("Back", progressObject, {0, 0}, "progress_bg", {330, 36}, Rgba(0.1f, 0.1f, 0.15f, 0.35f), 10,
           true);
    UiSprite* fill = Sprite("Fill", progressObject, {0, 0}, "progress_fill", {330, 36}, kLeaf, 11);
    fill->type = UiSpriteType::Filled;
    fill->borderScale = 0.75f; // round caps of the same size as the track's
    auto* progress = progressObject->AddComponent<UiProgressBar>();
    progress->foreground = fill;
    screen->m_LevelProgress = progress;

    SceneObject* coins = Obj("Coins", header, {370, -92});
    Sprite("Back", coins, {0, 0}, "bar", {250, 92}, Rgba(0.1f, 0.08f, 0.12f, 0.35f), 10, true);
    // An object of its own, so that the pulse enlarges the coin and leaves the amount beside it
    // still.
    SceneObject* coinIcon = Obj("CoinIcon", coins, {-105, 0});
    Sprite(coinIcon, "coin", {100, 100}, Rgba::White(), 12);
    UiLabel* coinLabel = Label("Amount", coins, {25, 2}, {170, 80}, 56, Rgba::White(), 12);
    screen->m_LabelCoins = coinLabel;
    auto* coinPulse = Tween<TweenScale>(coinIcon, "Pulse", 0.45f);
    coinPulse->from = Vec3(1);
    coinPulse->to = Vec3(1.45f);
    // Peaks at 1.45 after 0.18 s and is back at 1 after 0.45 s.
    coinPulse->curve = Bump(0.4f);
    screen->m_TweenScaleCoins = coinPulse;
    // Told once per cause when progress cannot be saved.
    SaveProblemNotice::Build(*header, {0, -275});

    // Stars of this level, shown at its end.
    SceneObject* starsBar = Obj("StarsBar", &root, {0, 640});
    auto* starsWidget = starsBar->AddComponent<UiWidget>();
    starsWidget->SetSize({1000, 130});
    auto* starsGrid = Obj("Grid", starsBar)->AddComponent<UiGrid>();
    starsGrid->cellWidth = 104;
    starsGrid->cellHeight = 104;
    screen->m_StarsBar = Handle<SceneObject>(starsBar);
    screen->m_StarsGrid = starsGrid;
    // Built without from and to, as are the fades of the circle and the two bars further down: the
    // same tween can serve for showing and for hiding.
    auto* starsFade = Tween<TweenAlpha>(starsBar, "Fade", 0.4f);
    screen->m_StarsBarTween = starsFade;

    // Star circle with the reward meter in its middle.
    SceneObject* circle = Obj("StarsCircle", &root, {0, 130});
    auto* circleWidget = circle->AddComponent<UiWidget>();
    circleWidget->SetSize({760, 760});
    Sprite("Disc", circle, {0, 0}, "circle", {760, 760}, Rgba(1, 0.98f, 0.93f, 0.93f), 20);
    Sprite("Rim", circle, {0, 0}, "ring", {760, 760}, Rgba(1, 0.78f, 0.4f, 0.9f), 21);
    auto* circleFade = Tween<TweenAlpha>(circle, "Fade", 0.4f);
    screen->m_StarsCircle = Handle<SceneObject>(circle);
    screen->m_StarsCircleTweenAlpha = circleFade;
    // Ten slots: a circle pays every two or three levels of the usual four-to-six pieces, and the
    // ring of ten stays readable on a phone.
    constexpr int kSlots = 10;
    for (int i = 0; i < kSlots; ++i)
    {
        // Starts at the top (a quarter turn) and subtracts, so the slots run clockwise: slot 0 is
        // at (0, 290), slot 1 at 54 degrees, about (170, 235). The list below keeps this order, so
        // filling it by index fills the ring clockwise.
        const float a = 1.5707963f - 6.2831853f * float(i) / float(kSlots);
        SceneObject* slotObject = Obj("Slot", circle, {290 * std::cos(a), 290 * std::sin(a)});
        UiSprite* s = Sprite(slotObject, "star_empty", {110, 110}, Rgba::White(), 25);
        auto* slot = slotObject->AddComponent<StarCircleButton>();
        slot->m_StarSprite = s;
        auto* pulse = Tween<TweenScale>(slotObject, "Pulse", 0.75f);
        pulse->from = Vec3(1);
        // Neighbouring slots are about 179 units apart, and a star of 110 grows to 159.5 at its
        // peak, so two pulsing stars do not touch.
        pulse->to = Vec3(1.45f);
        pulse->curve = Bump(0.3f);
        slot->m_TweenScale = pulse;
        auto* fx = Obj("FX", slotObject)->AddComponent<UiSparkle>();
        fx->sprite = "star_full";
        fx->count = 6;
        fx->radius = 90;
        fx->size = 30;
        slot->m_FX = fx;
        screen->m_AllStarCircleButtons.emplace_back(slot);
    }
    SceneObject* meterObject = Obj("RewardMeter", circle, {0, 20});
    meterObject->AddComponent<UiWidget>()->SetSize({330, 330});
    Sprite("Back", meterObject, {0, 0}, "circle", {330, 330}, Rgba(0.85f, 0.78f, 0.66f, 0.6f), 26);
    UiSprite* meterFill = Sprite("Fill", meterObject, {0, 0}, "circle", {330, 330}, Rgba::Hex(0xFFC94A), 27);
    meterFill->type = UiSpriteType::Filled;
    // Fills around the centre instead of from one side, as suits a round meter.
    meterFill->fillDirection = UiFillDirection::Radial360;
    auto* meter = meterObject->AddComponent<UiProgressBar>();
    meter->foreground = meterFill;
    screen->m_GalleryProgressBar = meter;
    // Groups the coin and its amount under one widget, so that a single fade shows both, while the
    // pulse below scales the coin alone.
    SceneObject* preview = Obj("RewardPreview", meterObject);
    auto* previewWidget = preview->AddComponent<UiWidget>();
    previewWidget->SetSize({260, 260});
    SceneObject* rewardCoin = Obj("Coin", preview, {0, 20});
    Sprite(rewardCoin, "coin", {180, 180}, Rgba::White(), 28);
    auto* rewardPulse = Tween<TweenScale>(rewardCoin, "Pulse", 0.6f, TweenStyle::PingPong);
    rewardPulse->from = Vec3(1);
    rewardPulse->to = Vec3(1.18f);
    screen->m_RewardTextureTween = rewardPulse;
    Label("Amount", preview, {0, -112}, {200, 70}, 52, Rgba::White(), 29)->SetText("25"); // under the coin
    auto* previewFade = Tween<TweenAlpha>(preview, "Fade", 0.5f);
    previewFade->from = 0;
    previewFade->to = 1;
    screen->m_GalleryPreviewFadeTween = previewFade;
    auto* rewardFx = Obj("RewardFX", meterObject)->AddComponent<UiSparkle>();
    rewardFx->sprite = "star_full";
    rewardFx->count = 10;
    rewardFx->radius = 230;
    rewardFx->size = 44;
    rewardFx->lifetime = 0.9f;
    // Keeps sparkling for as long as it runs, unlike the slots' effects, which do not set this. It
    // is not started here.
    rewardFx->looping = true;
    screen->m_RewardFX = rewardFx;
    // Fits the gap between the meter, which ends at y 20 - 165 = -145, and the lowest star, which
    // begins at -290 + 55 = -235. The text's box spans -156 to -220.
    UiLabel* percentage = Label("Percentage", circle, {0, -188}, {260, 64}, 52, kHoney, 30);
    percentage->SetText("0%");
    screen->m_LabelPercentage = percentage;
    // What to do while a reward waits: the next-level button comes once the coin is tapped.
    SceneObject* prompt = Obj("RewardPrompt", circle, {0, -480});
    prompt->AddComponent<UiWidget>()->SetSize({960, 170});
    UiLabel* promptLabel =
        Label("Text", prompt, {0, 0}, {960, 170}, 60, Rgba::White(), 31, "@TapCoinToCollect");
    promptLabel->lineSpacing = 4;
    auto* promptPulse = Tween<TweenScale>(prompt, "Pulse", 0.9f, TweenStyle::PingPong);
    promptPulse->from = Vec3(1);
    promptPulse->to = Vec3(1.06f);
    // Enabled in advance like the shop's badge: the pulse shows as soon as the prompt is switched
    // on.
    promptPulse->SetEnabled(true);
    prompt->SetActive(false);
    screen->m_RewardPrompt = Handle<SceneObject>(prompt);

    // Screw button bar with the precision meter.
    SceneObject* screwBar = Obj("ScrewButtonBar", &root, {0, -420});
    auto* screwWidget = screwBar->AddComponent<UiWidget>();
    screwWidget->SetSize({1080, 420});
    // On the whole bar and not on the moving button, so the player need not hit a moving target:
    // the moment of the press counts, not its place.
    auto* collider = screwBar->AddComponent<UiCollider>();
    screwBar->AddComponent<UiEventListener>();
    Label("Hint", screwBar, {0, 130}, {900, 90}, 52, Rgba::White(), 40, "@TapToScrew");
    Sprite("MeterShadow", screwBar, {0, -6}, "meter", {760, 84}, Rgba(0, 0, 0, 0.25f), 40, true);
    Sprite("Meter", screwBar, {0, 0}, "meter", {750, 74}, Rgba::White(), 41, true);
    Sprite("Centre", screwBar, {0, 0}, "white", {8, 92}, Rgba(1, 1, 1, 0.85f), 42);
    SceneObject* screwButton = Obj("ScrewButton", screwBar, {0, 0});
    Sprite(screwButton, "button_round", {150, 150}, kHoney, 44);
    Sprite("Icon", screwButton, {0, 4}, "icon_screw", {92, 92}, Rgba::White(), 45);
    auto* slide = Tween<TweenPosition>(screwButton, "Meter", 0.9f, TweenStyle::PingPong);
    // The range comes from Screen_Main, so the sweep and the screen's reading of the meter share
    // one constant; a number typed in here could make them disagree.
    slide->from = {-Screen_Main::kMeterHalfRange, 0, 0};
    slide->to = {Screen_Main::kMeterHalfRange, 0, 0};
    // Slow at the ends and fastest through the middle, so the centre line is the hardest place to
    // stop on. One way takes 0.9 s, there and back 1.8 s.
    slide->curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    slide->SetEnabled(true);
    // A child of the button, so the ring spreads from wherever the button is. Scale and Fade last
    // equally long: the ring has vanished just as it reaches 1.9 times its size.
    SceneObject* ring = Obj("PressRing", screwButton);
    Sprite(ring, "ring", {170, 170}, Rgba::White(), 46);
    auto* ringScale = Tween<TweenScale>(ring, "Scale", 0.5f);
    ringScale->from = Vec3(1);
    ringScale->to = Vec3(1.9f);
    auto* ringFade = Tween<TweenAlpha>(ring, "Fade", 0.5f);
    ringFade->from = 1;
    ringFade->to = 0;
    auto* screwFade = Tween<TweenAlpha>(screwBar, "Fade", 0.35f);
    screen->m_ScrewButtonBar = Handle<SceneObject>(screwBar);
    screen->m_ScrewButtonCollider = collider;
    screen->m_ScrewButtonTween = slide;
    screen->m_ScrewCircleScaleTween = ringScale;
    screen->m_ScrewCircleFadeTween = ringFade;
    screen->m_ScrewButtonBarFadeTween = screwFade;
    screwBar->SetActive(false);

    // Shapes bar at the bottom safe edge (placed by the screen): a tray the buttons are fitted into,
    // with page arrows at its ends for levels of more pieces than two rows of small tiles hold.
    SceneObject* shapesBar = Obj("ShapesBar", &root, {0, -790});
    auto* shapesWidget = shapesBar->AddComponent<UiWidget>();
    shapesWidget->SetSize({1080, 330});
    UiSprite* tray =
        Sprite("Back", shapesBar, {0, 0}, "panel", {1040, 300}, Rgba(1, 0.97f, 0.9f, 0.92f), 5, true);
    auto* shapesGrid = Obj("Grid", shapesBar)->AddComponent<ShapesBarGrid>();
    shapesGrid->m_Tray = Handle<SceneObject>(&tray->Object());
    Handle<ShapesBarGrid> gridHandle(shapesGrid);
    for (int side : {-1, 1})
    {
        // Passes no target, which makes RoundButton skip its binding by name; the click is bound
        // below to a lambda that knows its side. At x = 468 and 92 wide, an arrow ends at 514,
        // within the tray's half width of 520.
        SceneObject* arrow =
            RoundButton(side < 0 ? "PreviousPage" : "NextPage", shapesBar, {side * 468.0f, 0},
                        side < 0 ? "icon_arrow_left" : "icon_arrow_right", nullptr, nullptr, 92);
        // `side` is captured by value because the loop variable is gone by the time of a click.
        // The handle turns the click into nothing if the grid no longer exists.
        arrow->GetComponent<UiButton>()->onClick.Add(
            [gridHandle, side]
            {
                if (ShapesBarGrid* g = gridHandle.Get()) side < 0 ? g->PreviousPage() : g->NextPage();
            });
        // Both arrows start hidden, as a level whose pieces fit on one page needs none; the grid
        // gets their handles to show them.
        arrow->SetActive(false);
        (side < 0 ? shapesGrid->m_PreviousPageButton : shapesGrid->m_NextPageButton) =
            Handle<SceneObject>(arrow);
    }
    // Two tweens for the same alpha, one for changes during a level and one for its start and end.
    // They must not run at once, and their separate names and fields keep them apart.
    auto* shapesFade = Tween<TweenAlpha>(shapesBar, "CycleFade", 0.3f);
    auto* shapesTween = Tween<TweenAlpha>(shapesBar, "LevelFade", 0.4f);
    screen->m_ShapesBar = Handle<SceneObject>(shapesBar);
    screen->m_ShapesGrid = shapesGrid;
    screen->m_ShapesBarFadeTween = shapesFade;
    screen->m_ShapesBarTween = shapesTween;

    // Next-level button and the short blocker after a correct drop.
    SceneObject* next = TextButton("NextLevelButton", &root, {0, -660}, {760, 160}, "@NextLevel", kLeaf,
                                   screen, "OnButtonNextLevel", nullptr, "icon_next");
    screen->m_NextLevelButtonSingle = Handle<SceneObject>(next);
    // Has no sprite, so it stops touches without being seen. Created last and switched off until
    // the screen needs it.
    SceneObject* blocker = Obj("WaitBlocker", &root);
    blocker->AddComponent<UiWidget>()->SetSize({4000, 4000});
    blocker->AddComponent<UiTouchBlocker>();
    blocker->SetActive(false);
    screen->m_WaitBlocker = Handle<SceneObject>(blocker);

    root.SetActive(true);
}
} // namespace

void RegisterUiTemplates()
{
    Templates::Register("UserInterface/Screens/Screen_Main", BuildMainScreen);
    Templates::Register("UserInterface/Windows/Window_DataUsage", BuildDataUsageWindow);
    Templates::Register("UserInterface/Windows/Window_Debug", BuildDebugWindow);
    Templates::Register("UserInterface/TextPopUp", BuildTextPopUp);
    Templates::Register("UserInterface/LevelCompletedPopUp", BuildLevelCompletedPopUp);
    Templates::Register("UserInterface/Popup_CoinReward", BuildCoinReward);
    Templates::Register("UserInterface/StarButton", BuildStarButton);
    Templates::Register("UserInterface/ShapeButton", BuildShapeButton);
    Templates::Register("UserInterface/TutorialTapFinger", BuildTapFinger);
    Templates::Register("UserInterface/TutorialSwipeFinger", BuildSwipeFinger);
    Templates::Register("UserInterface/TutorialHoldFinger", BuildHoldFinger);
    Templates::Register("UserInterface/LoadingOverlay", BuildLoadingOverlay);
    // Brings in the remaining windows, so a caller needs just this one function for both sets.
    RegisterWindowTemplates();
}
