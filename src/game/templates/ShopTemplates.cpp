// The shop's templates: "UserInterface/Windows/Window_ScrewSelection" (the wood and screw lists with
// the pictures of the items, the unlock buttons with their prices, the blockers of a purchase) and
// the sparkle over a bought item, "UserInterface/Shop_PurchaseFX".
#include "engine/anim/Tween.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/UiWidget.h"
#include "game/Looks/GameLooks.h"
#include "game/Looks/ItemPictures.h"
#include "game/Services/SceneComponents.h"
#include "game/UI/UiSparkle.h"
#include "game/UI/Window_ScrewSelection.h"
#include "game/templates/TemplateKit.h"
#include "game/templates/WindowTemplates.h"

using namespace Tollendal::Joinwright::UI;
using namespace TemplateKit;

namespace
{
const Rgba kRed = Rgba::Hex(0xE8473F);
const Rgba kTile = Rgba::Hex(0xF1E6D3);

// `Button` must be a component with the fields m_Texture, m_Label, m_Highlight and m_Toggle and a
// method named OnSelectExtra. The caller still has to set the item's type and add the button to
// the window's list.
template <class Button>
Button* ItemButton(const char* name, SceneObject* parent, Vec2 pos, std::shared_ptr<Texture2D> picture,
                   int group)
{
    SceneObject* o = Obj(name, parent, pos);
    o->AddComponent<UiWidget>()->SetSize({270, 210});
    // Lies under the tile and is 28 units larger each way, so a selected item shows a honey rim 14
    // units wide.
    UiSprite* highlight = Sprite("Highlight", o, {0, 0}, "button", {290, 230}, kHoney, 10, true);
    Sprite("Tile", o, {0, 0}, "button", {262, 202}, kTile, 11, true);
    auto* picObject = Obj("Picture", o, {0, 8});
    auto* tex = picObject->AddComponent<UiTexture>();
    tex->SetSize({170, 170});
    tex->SetTexture(std::move(picture));
    tex->depth = 12;
    UiLabel* locked = Label("Locked", o, {0, -62}, {230, 50}, 34, Rgba::Hex(0x8A7B6A), 12, {}, false);
    // A child of the label, so the two go together. Its y is relative to it: -62 + 70 = 8, the
    // centre of the picture, which it covers (depth 13 over 12).
    Sprite("Lock", &locked->Object(), {0, 70}, "lock", {96, 96}, Rgba::White(), 13);
    auto* toggle = o->AddComponent<UiToggle>();
    toggle->group = group;
    toggle->activeSprite = highlight;
    auto* b = o->AddComponent<Button>();
    b->m_Texture = tex;
    b->m_Label = locked;
    b->m_Highlight = highlight;
    b->m_Toggle = toggle;
    // Bound by method name, so renaming OnSelectExtra in either button class means changing this
    // string too.
    toggle->onChange.Add(b, "OnSelectExtra");
    return b;
}

/// The unlock button of a kind: "Unlock", a coin and the price.
SceneObject* UnlockButton(const char* name, SceneObject* parent, Vec2 pos, Component* window,
                          const char* method, UiLabel** price)
{
    SceneObject* o = Obj(name, parent, pos);
    UiSprite* bg = Sprite(o, "button", {600, 140}, kLeaf, 10, true);
    UiLabel* l = Label("Label", o, {-95, 6}, {340, 100}, 56, Rgba::White(), 11, "@Unlock");
    l->overflow = UiOverflow::Shrink;
    Sprite("Coin", o, {125, 6}, "coin", {78, 78}, Rgba::White(), 11);
    // Handed back through `price`, which is written without a null check: pass the address of a
    // real pointer.
    UiLabel* p = Label("Price", o, {215, 6}, {120, 90}, 54, Rgba::White(), 11);
    auto* b = o->AddComponent<UiButton>();
    b->target = bg;
    b->onClick.Add(window, method);
    *price = p;
    return o;
}

// Has a size and a touch blocker but no sprite, so it shows nothing. It starts switched off, and
// the window gets a handle to switch it with.
SceneObject* Blocker(const char* name, SceneObject* parent, Vec2 pos, Vec2 size)
{
    SceneObject* o = Obj(name, parent, pos);
    o->AddComponent<UiWidget>()->SetSize(size);
    o->AddComponent<UiTouchBlocker>();
    o->SetActive(false);
    return o;
}

void BuildShopWindow(SceneObject& root)
{
    // Switched off while it is filled, so the window component is not enabled before its fields
    // are set; the last line switches it on.
    root.SetActive(false);
    auto* window = root.AddComponent<Window_ScrewSelection>();
    const Vec2 size{1000, 1580};
    SceneObject* body = WindowFrame(root, 520, size, "@Shop");
    // Centred 40 units inside the panel's top right corner: (500 - 40, 790 - 40) = (460, 750).
    // With a radius of 60 the button sticks out 20 units past both edges.
    RoundButton("Close", body, {size.x * 0.5f - 40, size.y * 0.5f - 40}, "icon_close", window, "CloseWindow",
                120, kRed);

    // The coin balance where the HUD shows it, above the shade.
    SceneObject* header = Obj("Header", &root, {0, 960});
    SceneObject* coins = Obj("Coins", header, {370, -92});
    Sprite("Back", coins, {0, 0}, "bar", {250, 92}, Rgba(0.1f, 0.08f, 0.12f, 0.55f), 10, true);
    Sprite("CoinIcon", coins, {-105, 0}, "coin", {100, 100}, Rgba::White(), 12);
    window->m_LabelCoins = Label("Amount", coins, {25, 2}, {170, 80}, 56, Rgba::White(), 12);
    window->m_ContainerHeader = Handle<SceneObject>(header);

    // Two different groups, so that choosing a wood does not clear the chosen screw.
    constexpr int kWoodGroup = 71, kScrewGroup = 72;
    Label("WoodTitle", body, {0, 590}, {800, 80}, 52, kInk, 5, "@Woods", false);
    for (int i = 0; i < 6; ++i)
    {
        // Three columns, two rows. Dividing i by 3 as integers gives the row: i = 4 lands at x =
        // -300 + 300 * 1 = 0 and y = 440 - 230 * 1 = 210.
        const Vec2 pos{-300.0f + 300.0f * float(i % 3), 440.0f - 230.0f * float(i / 3)};
        auto* b = ItemButton<WoodUnlockButton>(GameLooks::WoodName(i), body, pos,
                                               GameLooks::WoodItemPicture(i), kWoodGroup);
        // The same i picks the name, the picture and the enum value, so the order of
        // EWoodUnlockType has to match the order of the looks.
        b->m_WoodType = SaveGame::EWoodUnlockType(i);
        window->m_AllWoodButtons.emplace_back(b);
    }
    UiLabel* woodPrice = nullptr;
    SceneObject* woodUnlock = UnlockButton("WoodUnlock", body, {0, 45}, window, "UnlockWood", &woodPrice);
    window->m_WoodUnlockButton = Handle<SceneObject>(woodUnlock);
    window->m_LabelNextWoodUnlockCost = woodPrice;
    auto* shake = Tween<TweenPosition>(woodUnlock, "NoCoins", 0.45f);
    // A quick side-to-side shake: x swings around the button's place and comes back.
    shake->from = {-24, 45, 0};
    shake->to = {24, 45, 0};
    // 0.5 is the resting place: x = -24 + 48 * 0.5 = 0. The swings shrink from +24 and -24 to 19.2
    // and -14.4 before it returns to 0, so the button ends where it began.
    shake->curve = AnimationCurve({{0, 0.5f, 0, 0},
                                   {0.15f, 1, 0, 0},
                                   {0.35f, 0, 0, 0},
                                   {0.55f, 0.9f, 0, 0},
                                   {0.75f, 0.2f, 0, 0},
                                   {1, 0.5f, 0, 0}});
    window->m_NoCoinsTween = shake;
    // Spans y 10 to 650, which takes in both rows of wood buttons (105 to 545).
    window->m_UnlockBlockerWood = Handle<SceneObject>(Blocker("WoodBlocker", body, {0, 330}, {1000, 640}));

    Label("ScrewTitle", body, {0, -90}, {800, 80}, 52, kInk, 5, "@Screws", false);
    for (int i = 0; i < 6; ++i)
    {
        const Vec2 pos{-300.0f + 300.0f * float(i % 3), -240.0f - 230.0f * float(i / 3)};
        auto* b = ItemButton<ScrewUnlockButton>(GameLooks::ScrewName(i), body, pos,
                                                GameLooks::ScrewItemPicture(i), kScrewGroup);
        b->m_ScrewType = SaveGame::EScrewUnlockType(i);
        window->m_AllScrewButtons.emplace_back(b);
    }
    UiLabel* screwPrice = nullptr;
    SceneObject* screwUnlock =
        UnlockButton("ScrewUnlock", body, {0, -640}, window, "UnlockScrew", &screwPrice);
    window->m_ScrewUnlockButton = Handle<SceneObject>(screwUnlock);
    window->m_LabelNextScrewUnlockCost = screwPrice;
    // Spans y -780 to -20: the title, both rows of screws and the unlock button.
    window->m_UnlockBlockerScrews =
        Handle<SceneObject>(Blocker("ScrewBlocker", body, {0, -400}, {1000, 760}));
    root.SetActive(true);
}

void BuildPurchaseFx(SceneObject& root)
{
    auto* sparkle = root.AddComponent<UiSparkle>();
    sparkle->sprite = "star_full";
    sparkle->count = 10;
    sparkle->radius = 170;
    sparkle->size = 46;
    sparkle->lifetime = 0.8f;
    sparkle->depth = 40;
    // Started after the settings above, so the burst uses them. If the lifetime grows, the
    // destruction time below must stay longer than it.
    sparkle->Play();
    // Gone once the burst has faded.
    root.AddComponent<TimedDestruction>()->m_DestructionTime = 1.0f;
}
} // namespace

void RegisterShopTemplates()
{
    Templates::Register("UserInterface/Windows/Window_ScrewSelection", BuildShopWindow);
    Templates::Register("UserInterface/Shop_PurchaseFX", BuildPurchaseFx);
}
