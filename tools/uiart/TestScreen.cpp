// uitestscreen: builds a screen with every widget kind of the UI toolkit and draws it with the
// software rasteriser, once per language, into PNG files.
//   uitestscreen [OUTPUT_DIR] [--assets DIR]    (default: docs/screenshots, assets/)
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRaster.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/UiSprite.h"
#include "game/Services/Localization/FontLocalizer.h"
#include "game/Services/Localization/LocalizationLoader.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
const Rgba kInk = Rgba::Hex(0x3B2F2A);
const Rgba kCream = Rgba::Hex(0xFFF6E6);
const Rgba kWood = Rgba::Hex(0xC8945A);
const Rgba kTeal = Rgba::Hex(0x2BA69A);
const Rgba kGreen = Rgba::Hex(0x6CC04A);
const Rgba kOrange = Rgba::Hex(0xF29A38);

// The position is relative to the parent, so moving a group object such as the header moves
// everything built under it.
SceneObject* Obj(const char* name, SceneObject* parent, Vec2 pos)
{
    SceneObject* o = SceneObject::Create(name, parent);
    o->GetTransform().SetLocalPosition({pos.x, pos.y, 0});
    return o;
}

UiSprite* Sprite(SceneObject* parent, const char* name, const char* sprite, Vec2 pos, Vec2 size,
                 Rgba color = Rgba::White(), UiSpriteType type = UiSpriteType::Simple, int depth = 0)
{
    auto* s = Obj(name, parent, pos)->AddComponent<UiSprite>();
    s->SetSprite(sprite);
    s->size = size;
    s->color = color;
    s->type = type;
    s->depth = depth;
    return s;
}

// The text is left to the caller: SetText for a finished string, SetKey for a localisation key.
// The default depth is 1 against 0 for sprites, so text on a plain sprite gets the higher depth
// without naming one.
UiLabel* Label(SceneObject* parent, const char* name, Vec2 pos, Vec2 size, float fontSize, Rgba color,
               int depth = 1)
{
    auto* l = Obj(name, parent, pos)->AddComponent<UiLabel>();
    l->size = size;
    l->fontSize = fontSize;
    l->color = color;
    l->depth = depth;
    return l;
}

/// A wooden backdrop drawn into a texture (the texture widget of the screen).
std::shared_ptr<Texture2D> Planks()
{
    auto t = std::make_shared<Texture2D>(256, 512, false, true);
    for (int y = 0; y < t->Height(); ++y)
        for (int x = 0; x < t->Width(); ++x)
        {
            // Four planks, each 64 pixels wide: x from 0 to 255 gives 0 to 3. The number shifts
            // the inner sine below, so the grain breaks from one plank to the next.
            int plank = x / 64;
            float grain = 0.5f + 0.5f * std::sin(float(y) * 0.09f +
                                                 std::sin(float(x) * 0.21f + float(plank) * 1.7f) * 2.2f);
            // The first two columns of each plank are darkened to 75 percent and show as the gap
            // between boards.
            float seam = (x % 64 < 2) ? 0.75f : 1.0f;
            // grain lies between 0 and 1, so v runs from 0.82 to 0.94 on the wood and from about
            // 0.62 to 0.71 in a seam. The colour channels therefore stay below 1.
            float v = (0.82f + 0.12f * grain) * seam;
            t->SetPixel(x, y, {0.84f * v, 0.66f * v, 0.45f * v, 1});
        }
    t->filter = TextureFilter::Bilinear;
    return t;
}

// Builds the whole tree under the camera object. Some texts are fetched from UiLocalization during
// the build, so the tables and the language must be set before this is called. The backdrop has
// the size of the picture that main renders; a change to one needs the other.
void BuildScreen(SceneObject* camera)
{
    auto* bg = Obj("Backdrop", camera, {0, 0})->AddComponent<UiTexture>();
    bg->SetTexture(Planks());
    bg->size = {1080, 1920};

    // Header: level, coins and the three window buttons.
    SceneObject* header = Obj("Header", camera, {0, 860});
    header->AddComponent<UiPanel>()->depth = 1;
    Sprite(header, "Bar", "bar", {0, 0}, {1040, 150}, kCream, UiSpriteType::Sliced);
    // The level label is "@Level", a space and the number, as the main screen writes it.
    auto* level = Label(header, "LevelLabel", {-320, 0}, {380, 100}, 64, kInk);
    // The text is joined here from the current language, because the number has to follow it;
    // SetKey takes a bare key only.
    level->SetText(Cat(UiLocalization::Get("@Level"), " 12"));
    Sprite(header, "Coin", "coin", {-60, 0}, {90, 90});
    auto* coins = Label(header, "Coins", {60, 0}, {140, 90}, 56, kInk);
    coins->alignment = UiTextAlign::Left;
    coins->SetText("1250");
    const char* icons[] = {"icon_settings", "icon_shop", "icon_gallery"};
    for (int i = 0; i < 3; ++i)
    {
        // The buttons land at x = 205, 330 and 455. With a width of 112 and a step of 125 there
        // are 13 units between them.
        auto* b = Sprite(header, "WindowButton", "button_round", {205.0f + 125.0f * float(i), 0}, {112, 112},
                         kTeal);
        b->Object().AddComponent<UiButton>()->pressedSprite = "button_round_pressed";
        // The icon is a child of its button, so it moves along with it, and its depth is one above
        // the button's 0.
        Sprite(&b->Object(), "Icon", icons[i], {0, 6}, {70, 70}, Rgba::White(), UiSpriteType::Simple, 1);
    }

    // Level progress and the stars grid.
    SceneObject* progress = Obj("LevelProgress", camera, {0, 740});
    auto* pbBack =
        Sprite(progress, "Back", "progress_bg", {0, 0}, {800, 44}, Rgba::White(), UiSpriteType::Sliced);
    (void)pbBack;
    // The fill is 8 units smaller than the back in both directions, which leaves a rim, and has
    // the higher depth.
    auto* fill =
        Sprite(progress, "Fill", "progress_fill", {0, 0}, {792, 36}, kGreen, UiSpriteType::Sliced, 1);
    auto* bar = progress->AddComponent<UiProgressBar>();
    // The fill is linked before the value is set, so that SetValue has a sprite to work on.
    bar->foreground = fill;
    bar->SetValue(0.65f);
    SceneObject* stars = Obj("Stars", camera, {0, 635});
    auto* grid = stars->AddComponent<UiGrid>();
    grid->cellWidth = 130;
    // Three full stars and two empty ones, all created at the same point; the grid spreads them
    // out afterwards. A cell of 130 leaves 10 units between stars of 120.
    for (int i = 0; i < 5; ++i)
        Sprite(stars, "Star", i < 3 ? "star_full" : "star_empty", {0, 0}, {120, 120});
    // Must follow the loop: stars added after this call would stay at (0, 0).
    grid->Reposition();

    // The settings window: a panel with shadow, title, three toggles, the language toggle group.
    SceneObject* window = Obj("Window_Settings", camera, {0, 185});
    // The window's panel gets 5 against the header's 1. Inside the window the depths start again
    // at 0: shadow, panel, then contents at 2 and 3.
    window->AddComponent<UiPanel>()->depth = 5;
    // The shadow is 20 units larger than the panel and moved by (8, -14), so it shows mostly on
    // the right and below.
    Sprite(window, "Shadow", "panel_shadow", {8, -14}, {900, 740}, Rgba(1, 1, 1, 0.8f), UiSpriteType::Sliced);
    Sprite(window, "Panel", "panel", {0, 0}, {880, 720}, kCream, UiSpriteType::Sliced, 1);
    auto* title = Label(window, "Title", {0, 285}, {700, 90}, 70, kInk, 2);
    title->SetKey("@Settings");
    title->effect = UiTextEffect::Shadow;
    title->effectColor = {0, 0, 0, 0.18f};
    auto* close = Sprite(window, "Close", "button_round", {390, 310}, {100, 100}, Rgba::Hex(0xE0524A),
                         UiSpriteType::Simple, 2);
    close->Object().AddComponent<UiButton>();
    Sprite(&close->Object(), "X", "icon_close", {0, 4}, {50, 50}, Rgba::White(), UiSpriteType::Simple, 3);
    const char* rows[] = {"@Sound", "@Music", "@Vibration"};
    const char* rowIcons[] = {"icon_sound_on", "icon_music_off", "icon_vibration_on"};
    // Rows at y = 170, 60 and -50. Row 1, the music, is shown off and the others on; the icon
    // name, the track colour, the knob's side and the toggle's value each encode this and must be
    // changed together.
    for (int i = 0; i < 3; ++i)
    {
        float y = 170 - 110.0f * float(i);
        Sprite(window, "RowIcon", rowIcons[i], {-360, y}, {80, 80}, kTeal, UiSpriteType::Simple, 2);
        auto* l = Label(window, "RowLabel", {-70, y}, {480, 90}, 50, kInk, 2);
        l->alignment = UiTextAlign::Left;
        l->SetKey(rows[i]);
        auto* track = Sprite(window, "Toggle", "toggle_track", {320, y}, {140, 70},
                             i == 1 ? Rgba(0.8f, 0.8f, 0.8f) : kGreen, UiSpriteType::Simple, 2);
        auto* knob = Sprite(&track->Object(), "Knob", "toggle_knob", {i == 1 ? -34.0f : 34.0f, 0}, {70, 70},
                            Rgba::White(), UiSpriteType::Simple, 3);
        auto* t = track->Object().AddComponent<UiToggle>();
        t->activeSprite = knob;
        t->Set(i != 1, false);
        // The knob is the toggle's `activeSprite`, yet it has to be seen in the off row too. Its
        // alpha is therefore set after Set, whatever the toggle did to it.
        knob->SetAlpha(1);
    }
    // Language group: exactly one on.
    const char* langs[] = {"German", "Japanese", "French"};
    for (int i = 0; i < 3; ++i)
    {
        // Boxes at x = -270, 0 and 270; a width of 250 leaves 20 units between them.
        float x = -270 + 270.0f * float(i);
        auto* box = Sprite(window, "LanguageToggle", "button", {x, -165}, {250, 110},
                           kCream * Rgba(0.94f, 0.92f, 0.88f), UiSpriteType::Sliced, 2);
        auto* check =
            Sprite(&box->Object(), "Check", "icon_check", {-88, 6}, {50, 50}, kTeal, UiSpriteType::Simple, 3);
        auto* t = box->Object().AddComponent<UiToggle>();
        // The three toggles share one group number, which is what ties them together; a new
        // language box needs the same one.
        t->group = 3;
        t->activeSprite = check;
        // The check follows the language of the shot: German in the first picture, Japanese in the
        // second, and French stays off in both.
        t->Set(UiLocalization::Language() == langs[i], false);
        auto* name = Label(&box->Object(), "Name", {22, 6}, {160, 70}, 40, kInk, 3);
        // The language is passed explicitly, so each box shows the name from its own table and not
        // from the current language.
        name->SetText(UiLocalization::Text(langs[i], "@LanguageName"));
    }
    auto* hint = Label(window, "Hint", {0, -285}, {800, 90}, 36, kInk * Rgba(1, 1, 1, 0.8f), 2);
    // The line joins two translated texts whose length differs by language, so it shrinks to fit
    // its 800 by 90 box.
    hint->overflow = UiOverflow::Shrink;
    // Only the privacy text stands between the colour tags; the dot and the second text keep the
    // label's own colour.
    hint->SetText(Cat("[c][003FFF]", UiLocalization::Get("@PrivacyPolicy"), "[-][/c] · ",
                      UiLocalization::Get("@RateUs")));

    // The shapes bar: a drag item with the tutorial hand over it, a locked gallery slot.
    SceneObject* shapes = Obj("ShapesBar", camera, {0, -560});
    Sprite(shapes, "Bar", "bar", {0, 0}, {1040, 220}, kCream * Rgba(1, 1, 1, 0.92f), UiSpriteType::Sliced);
    // Slots at x = -300, -100 and 100, each 170 wide with 30 units between them; the locked slot
    // follows at 350.
    for (int i = 0; i < 3; ++i)
    {
        auto* slot = Sprite(shapes, "ShapeButton", "button", {-300.0f + 200.0f * float(i), 0}, {170, 170},
                            kCream, UiSpriteType::Sliced, 1);
        slot->Object().AddComponent<UiDragDropItem>();
        Sprite(&slot->Object(), "Piece", "icon_wood", {0, 6}, {130, 130}, Rgba::White(), UiSpriteType::Simple,
               2);
    }
    // Unlike the three slots before it, this one gets no UiDragDropItem, so it is only a picture
    // of a slot.
    auto* lockSlot = Sprite(shapes, "Locked", "button", {350, 0}, {240, 170}, Rgba(0.8f, 0.78f, 0.74f),
                            UiSpriteType::Sliced, 1);
    Sprite(&lockSlot->Object(), "Lock", "lock", {0, 6}, {100, 100}, Rgba::White(), UiSpriteType::Simple, 2);
    // The hand hangs under the camera and not under the bar, so it has to be moved by hand when
    // the bar or its slots move. Depth 10 puts it above the slots at 1 and the pieces at 2.
    auto* hand = Sprite(camera, "TutorialHand", "hand", {-80, -680}, {130, 170}, Rgba::White(),
                        UiSpriteType::Simple, 10);
    hand->GetTransform().SetLocalEulerAngles({0, 0, 15});
    auto* locked = Label(camera, "LockedText", {0, -385}, {900, 110}, 40, kCream, 1);
    locked->effect = UiTextEffect::Outline;
    locked->effectColor = {0.23f, 0.18f, 0.16f, 0.9f};
    locked->effectDistance = {3, 3};
    locked->SetKey("@LockedObject");

    // Precision meter with the screw button, a rating popup, the next-level and collect buttons.
    SceneObject* meter = Obj("ScrewButtonBar", camera, {0, -790});
    Sprite(meter, "Meter", "meter", {0, 0}, {760, 64}, Rgba::White(), UiSpriteType::Sliced);
    auto* screw = Sprite(meter, "ScrewButton", "button_round", {-90, 0}, {130, 130}, Rgba::White(),
                         UiSpriteType::Simple, 1);
    Sprite(&screw->Object(), "Screw", "icon_screw", {0, 5}, {90, 90}, Rgba::White(), UiSpriteType::Simple, 2);
    auto* hold = Label(meter, "Hold", {0, -95}, {800, 60}, 40, kCream, 1);
    hold->effect = UiTextEffect::Shadow;
    hold->SetKey("@TapToScrew");
    // Depth 20 is the highest given to a widget on this screen, so the popup stands above the
    // other widgets it overlaps.
    auto* popup = Label(camera, "Popup", {265, -255}, {460, 140}, 96, Rgba::Hex(0xFFC83D), 20);
    popup->effect = UiTextEffect::Outline;
    popup->effectColor = {0.55f, 0.3f, 0.05f, 1};
    popup->effectDistance = {5, 5};
    popup->SetKey("@Perfect");
    popup->GetTransform().SetLocalEulerAngles({0, 0, 8});
    auto* next =
        Sprite(camera, "NextLevel", "button", {-235, -262}, {440, 124}, kGreen, UiSpriteType::Sliced, 3);
    next->Object().AddComponent<UiButton>();
    // A child of the button, so its offset counts from the button; depth 4 is one above the
    // button's 3.
    auto* nextLabel = Label(&next->Object(), "Label", {0, 6}, {380, 100}, 54, Rgba::White(), 4);
    nextLabel->SetKey("@NextLevel");
    nextLabel->effect = UiTextEffect::Shadow;
    nextLabel->effectColor = {0, 0, 0, 0.25f};
    auto* collect =
        Sprite(camera, "Collect", "button_pressed", {0, -900}, {1, 1}, kOrange, UiSpriteType::Sliced, 3);
    collect->Object().SetActive(false); // shown only with a waiting reward
}
} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path out = JW_DEFAULT_SHOT_DIR;
    std::string assets = JW_DEFAULT_ASSETS_DIR;
    // An argument that is not part of an `--assets DIR` pair is taken as the output folder, and
    // the last one given wins.
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        if (a == "--assets" && i + 1 < argc)
            assets = argv[++i];
        else
            out = a;
    }
    // The root is set before the first engine exists, because tables, fonts and sprites are looked
    // up during the shots.
    Assets::SetRoot(assets);
    std::error_code ec;
    // An error is not reported here; if the folder cannot be made, SavePng fails below and counts
    // it.
    std::filesystem::create_directories(out, ec);

    struct Shot
    {
        const char* language;
        const char* file;
    };
    int failures = 0;
    for (Shot shot : {Shot{"German", "ui_test_de.png"}, Shot{"Japanese", "ui_test_ja.png"}})
    {
        // Each language gets its own engine, which ends with the loop pass, so the second picture
        // does not contain objects of the first.
        Engine engine;
        engine.Screen().width = 1080;
        engine.Screen().height = 1920;
        auto* loader = SceneObject::Create("Localization")->AddComponent<LocalizationLoader>();
        loader->m_LocalizationFiles = LocalizationLoader::GameTables();
        UiLocalization::SetFontLocalizer(FontLocalizer::CreateDefault());
        // The tables and the font localizer are in place before the language is chosen, and all
        // three before BuildScreen reads its texts.
        UiLocalization::SetLanguage(shot.language);
        SceneObject* root = SceneObject::Create("UI Root");
        root->AddComponent<UiRoot>();
        SceneObject* camera = SceneObject::Create("Camera", root);
        auto* cam = camera->AddComponent<UiCamera>();
        BuildScreen(camera);
        // One frame of 1/60 s runs before the draw data is taken, so that the components get their
        // update on the finished tree.
        engine.Step(1.0f / 60.0f);
        const UiDrawData* data = cam->BuildDrawData();
        // The size repeats the engine's screen size above; both have to change together. `data` is
        // used while the camera and its engine are still alive.
        auto image = UiRaster::Render(*data, 1080, 1920, Rgba::Hex(0x303a48));
        const std::string path = (out / shot.file).string();
        if (!image->SavePng(path))
        {
            std::fprintf(stderr, "uitestscreen: cannot write %s\n", path.c_str());
            // A failed picture does not stop the run: the other language is still tried, and the
            // exit code becomes 1 at the end.
            ++failures;
            continue;
        }
        std::printf("uitestscreen: %s (%zu widgets, %zu quads) -> %s\n", shot.language,
                    cam->LastWidgetCount(), cam->LastQuadCount(), path.c_str());
        UiLocalization::Reset();
    }
    return failures ? 1 : 0;
}
