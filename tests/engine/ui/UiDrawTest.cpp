/*
 * Checks what widgets turn into when the UI camera builds its draw data: batches of screen-space
 * vertices with colour, texture coordinates and an optional clip rectangle. Tests place widgets
 * under the fixture's camera, call Draw, and look at the vertices or rasterise them into an image.
 * Some first advance tweens with Step or change the window size. Pixel figures rest on a 540 by
 * 960 window, half a pixel to a unit, unless a test sets another size.
 */
#include "engine/render/Texture.h"
#include "engine/ui/UiRaster.h"
#include "engine/ui/UiTestSupport.h"
#include "engine/ui/UiTools.h"

#include <gtest/gtest.h>

using UiTesting::UiTest;

namespace
{
/// Alpha of the first vertex drawn with this colour's red channel.
const UiVertex* FindVertex(const UiDrawData& d, float red)
{
    // Tests give a sprite its own red value to find it again. The result points into d and is null
    // when nothing of that colour was drawn.
    for (const UiBatch& b : d.batches)
        for (const UiVertex& v : b.vertices)
            if (std::abs(v.color.r - red) < 1e-4f) return &v;
    return nullptr;
}
// Takes the red of every fourth vertex, one for each quad, in drawing order. A sprite drawn as
// nine slices would appear nine times.
std::vector<float> RedsInOrder(const UiDrawData& d)
{
    std::vector<float> out;
    for (const UiBatch& b : d.batches)
        for (size_t i = 0; i < b.vertices.size(); i += 4)
            out.push_back(b.vertices[i].color.r);
    return out;
}
} // namespace

TEST_F(UiTest, RootKeeps1920UnitsTallAnd1080AcrossOnAnyWindow)
{
    struct Case
    {
        int w, h;
        float height, ppu;
    };
    // The scale is the smaller of width / 1080 and height / 1920. For 1920x1080 that is 0.5625,
    // which gives 1920 units of height; for 1080x2340 the width decides, the scale is 1 and the
    // height grows to 2340.
    for (Case c : {Case{540, 960, 1920, 0.5f}, Case{1080, 1920, 1920, 1}, Case{1920, 1080, 1920, 0.5625f},
                   Case{1080, 2340, 2340, 1}})
    {
        engine.Screen().width = c.w;
        engine.Screen().height = c.h;
        EXPECT_FLOAT_EQ(root->ActiveHeight(), c.height) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(root->PixelsPerUnit(), c.ppu) << c.w << "x" << c.h;
        EXPECT_GE(root->UiSize().x, 1080.0f - 1e-3f) << c.w << "x" << c.h;
        // The centre of UI space is the centre of the screen.
        EXPECT_EQ(camera->UiToScreen({0, 0}), Vec2(float(c.w) / 2, float(c.h) / 2));
    }
}

TEST_F(UiTest, AlphaMultipliesThroughPanelsAndWidgets)
{
    SceneObject* panelObject = SceneObject::Create("Window", cameraObject);
    auto* panel = panelObject->AddComponent<UiPanel>();
    panel->alpha = 0.5f;
    auto* container = Make<UiWidget>("Content", {0, 0}, {400, 400}, panelObject);
    container->SetAlpha(0.5f);
    auto* sprite = Make<UiSprite>("Dot", {0, 0}, {100, 100}, &container->Object());
    sprite->SetSprite("white");
    sprite->color = {0.25f, 1, 1, 0.8f};

    const UiVertex* v = FindVertex(Draw(), 0.25f);
    ASSERT_NE(v, nullptr);
    // Panel 0.5, container 0.5 and the sprite's own 0.8 multiply to 0.2.
    EXPECT_NEAR(v->color.a, 0.5f * 0.5f * 0.8f, 1e-5f);
    EXPECT_NEAR(sprite->FinalAlpha(), 0.2f, 1e-5f);

    // An alpha tween on the panel fades everything under it.
    auto* fade = panelObject->AddComponent<TweenAlpha>();
    fade->m_TweenName = "Exit";
    fade->from = 1;
    fade->to = 0;
    fade->duration = 0.25f;
    Tweener::Find(*panelObject, "Exit")->ResetToBeginning();
    Tweener::Find(*panelObject, "Exit")->PlayForward();
    // Half of the 0.25 seconds takes the panel from 1 to 0.5, the value it had before, so the
    // vertex alpha is 0.2 again.
    Step(1, 0.125f);
    EXPECT_NEAR(panel->alpha, 0.5f, 1e-5f);
    EXPECT_NEAR(FindVertex(Draw(), 0.25f)->color.a, 0.5f * 0.5f * 0.8f, 1e-5f);
    // Runs past the end of the tween, where alpha has to stay at 0.
    Step(2, 0.125f);
    EXPECT_FLOAT_EQ(panel->alpha, 0);
    EXPECT_EQ(FindVertex(Draw(), 0.25f), nullptr) << "fully transparent widgets emit nothing";
}

TEST_F(UiTest, PanelDepthOrdersDrawingBeforeTreeOrderAndWidgetDepthOrdersInsideAPanel)
{
    auto panelWith = [&](const char* name, int depth)
    {
        SceneObject* o = SceneObject::Create(name, cameraObject);
        o->AddComponent<UiPanel>()->depth = depth;
        return o;
    };
    // Top is created first, so drawing in tree order would put it first; its depth of 5 must put
    // it last.
    SceneObject* top = panelWith("Top", 5);
    SceneObject* bottom = panelWith("Bottom", 1);
    auto sprite = [&](SceneObject* parent, float red, int depth)
    {
        auto* s = Make<UiSprite>("S", {0, 0}, {50, 50}, parent);
        s->SetSprite("white");
        s->color = {red, 0, 0, 1};
        s->depth = depth;
    };
    sprite(top, 0.9f, 0);
    // The sprite with the higher depth is made first, so creation order alone would give the wrong
    // result here as well.
    sprite(bottom, 0.2f, 3);
    sprite(bottom, 0.1f, 0);
    std::vector<float> order = RedsInOrder(Draw());
    ASSERT_EQ(order.size(), 3u);
    EXPECT_FLOAT_EQ(order[0], 0.1f);
    EXPECT_FLOAT_EQ(order[1], 0.2f);
    EXPECT_FLOAT_EQ(order[2], 0.9f);
    // Panel borders don't split a batch: three quads from two panels share a texture and stay
    // together.
    EXPECT_EQ(Draw().batches.size(), 1u) << "sprites of one atlas share a batch";
}

TEST_F(UiTest, HiddenDisabledAndDestroyedWidgetsDrawNothing)
{
    auto* a = Make<UiSprite>("A", {0, 0}, {50, 50});
    auto* b = Make<UiSprite>("B", {0, 0}, {50, 50});
    auto* c = Make<UiSprite>("C", {0, 0}, {50, 50});
    for (UiSprite* s : {a, b, c})
        s->SetSprite("white");
    // Three plain sprites of four vertices each.
    EXPECT_EQ(camera->BuildDrawData()->batches[0].vertices.size(), 12u);
    a->Object().SetActive(false);
    b->SetEnabled(false);
    SceneObject::Destroy(&c->Object());
    // Destroy, unlike DestroyImmediate, is given a step to take effect before the drawing is
    // checked.
    Step();
    EXPECT_TRUE(Draw().batches.empty());
    EXPECT_EQ(engine.UiDrawSource() != nullptr, true) << "the UI camera feeds the renderer";
}

TEST_F(UiTest, SoftwareRasterShowsWhatTheRendererWouldDraw)
{
    auto* s = Make<UiSprite>("Red", {0, 0}, {200, 200});
    s->SetSprite("white");
    s->color = {1, 0, 0, 1};
    // The image has the size of the window, so vertex positions are pixel coordinates in it.
    auto image = UiRaster::Render(Draw(), 540, 960, Rgba::Black());
    Rgba centre = image->GetPixel(270, 480);
    EXPECT_NEAR(centre.r, 1, 0.01f);
    EXPECT_NEAR(centre.g, 0, 0.01f);
    // 200 units are 100 pixels here: 60 pixels from the centre is outside.
    EXPECT_NEAR(image->GetPixel(270 + 60, 480).r, 0, 0.01f);
    EXPECT_NEAR(image->GetPixel(270 + 45, 480).r, 1, 0.01f);
}

TEST_F(UiTest, PlainWhiteSpritesAreDrawnAsColourWithoutTheTexture)
{
    auto atlas = UiAtlas::Default();
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(atlas->Find("white")->solid);
    EXPECT_FALSE(atlas->Find("panel")->solid);
    Make<UiSprite>("Shade", {0, 0}, {4000, 4000})->SetSprite("white");
    Make<UiSprite>("Panel", {0, 0}, {200, 200})->SetSprite("panel");
    const UiDrawData& d = Draw();
    // The white sprite carries no texture and the panel sprite does, so the two can't share a
    // batch.
    ASSERT_EQ(d.batches.size(), 2u);
    EXPECT_EQ(d.batches[0].texture, nullptr);
    EXPECT_EQ(d.batches[1].texture, atlas->Texture());
}

TEST_F(UiTest, ABarFilledWithABorderedSpriteKeepsItsCaps)
{
    // Half of a 400-unit bar of the pill "progress_fill": nine slices over the left 200 units, the
    // left cap's texels across its own border width (not the whole sprite squeezed into 200).
    auto* bar = Make<UiSprite>("Bar", {0, 0}, {400, 40});
    bar->SetSprite("progress_fill");
    bar->type = UiSpriteType::Filled;
    bar->SetFillAmount(0.5f);
    // at() throws when nothing was drawn, which fails the test instead of reading past the end.
    const UiBatch& b = Draw().batches.at(0);
    ASSERT_EQ(b.vertices.size(), 9u * 4);
    float lo = b.vertices[0].position.x, hi = lo;
    for (const UiVertex& v : b.vertices)
    {
        lo = std::min(lo, v.position.x);
        hi = std::max(hi, v.position.x);
    }
    EXPECT_NEAR(hi - lo, 100.0f, 0.5f); // 400 units are 200 pixels here; half of them are drawn
    const UiSpriteData* d = UiAtlas::Default()->Find("progress_fill");
    // The border is in texels; divided by the atlas width it becomes the span of texture
    // coordinate that the left slice must cover.
    const float capU = d->border.x / float(UiAtlas::Default()->Texture()->Width());
    EXPECT_NEAR(b.vertices[1].uv.x - b.vertices[0].uv.x, capU, 1e-5f) << "the left cap keeps its texels";
}

TEST_F(UiTest, CommittedAtlasHasTheGamesSprites)
{
    auto atlas = UiAtlas::Default();
    ASSERT_NE(atlas, nullptr) << "assets/UI/ui_atlas.json is missing; run the uiart tool";
    for (const char* name :
         {"star_full", "star_empty", "coin", "lock", "hand", "panel", "button", "button_pressed",
          "icon_settings", "icon_shop", "icon_gallery", "white", "progress_fill", "toggle_knob"})
    {
        const UiSpriteData* d = atlas->Find(name);
        ASSERT_NE(d, nullptr) << name;
        // Something is drawn in it: its centre pixel or a pixel on its middle row is not empty.
        bool any = false;
        // Walks the middle row and stops at the first texel more than half opaque, so a sprite
        // with a hollow centre passes through its rim.
        for (int x = 0; x < int(d->pixels.width) && !any; ++x)
            any =
                atlas->Texture()->GetPixel(int(d->pixels.x) + x, int(d->pixels.y + d->pixels.height / 2)).a >
                0.5f;
        EXPECT_TRUE(any) << name << " is empty";
    }
}

TEST_F(UiTest, UnknownSpriteIsReportedOnceAndDrawsNothing)
{
    Log::Capture capture;
    auto* s = Make<UiSprite>("Odd", {0, 0}, {50, 50});
    s->SetSprite("no_such_sprite");
    Draw();
    Draw();
    // Counted after two draws: the warning belongs to the name, not to each frame.
    EXPECT_EQ(capture.Count(LogLevel::Warning, "no_such_sprite"), 1);
    EXPECT_TRUE(Draw().batches.empty());
}

TEST_F(UiTest, TweensFoundByReferenceNameMoveScaleTurnAndFadeWidgets)
{
    auto* popup = Make<UiSprite>("Popup", {0, 0}, {100, 100});
    popup->SetSprite("white");
    SceneObject& o = popup->Object();
    auto* move = o.AddComponent<TweenPosition>();
    move->m_TweenName = "Entry";
    move->to = {200, 100, 0};
    // This tween shares the name and type of the popup's own and is made before it, so a search by
    // age would wrongly find it first.
    auto* scale = SceneObject::Create("Child", &o)->AddComponent<TweenScale>();
    scale->m_TweenName = "Intro";
    auto* pulse = o.AddComponent<TweenScale>();
    pulse->m_TweenName = "Intro";
    pulse->to = {2, 2, 2};
    auto* spin = o.AddComponent<TweenRotation>();
    spin->m_TweenName = "Intro";
    spin->to = {0, 0, 90};
    auto* fade = o.AddComponent<TweenAlpha>();
    fade->m_TweenName = "Remove";
    fade->from = 1;
    fade->to = 0.5f;
    // The casts give the list one element type, which a braced list in a range-for needs.
    for (Tweener* t :
         {static_cast<Tweener*>(move), static_cast<Tweener*>(scale), static_cast<Tweener*>(pulse),
          static_cast<Tweener*>(spin), static_cast<Tweener*>(fade)})
    {
        t->duration = 0.5f;
        // Switched off so that nothing moves before the restart below.
        t->SetEnabled(false);
    }

    EXPECT_EQ(UiTools::FindTween<TweenScale>(o, "Intro"), pulse) << "this object's first, then its children";
    EXPECT_EQ(UiTools::FindTween<TweenRotation>(o, "Intro"), spin);
    // Both name and type must match: the position tween is called Entry, so asking for Intro finds
    // nothing.
    EXPECT_EQ(UiTools::FindTween<TweenPosition>(o, "Intro"), nullptr);
    for (const char* name : {"Entry", "Intro", "Remove"})
        for (Tweener* t : Tweener::FindAll(o, name))
            if (t != scale) UiTools::Restart(t);
    // One step as long as the tweens themselves, so each lands on its end value.
    Step(1, 0.5f);

    EXPECT_EQ(o.GetTransform().LocalPosition(), Vec3(200, 100, 0));
    EXPECT_NEAR(popup->GetAlpha(), 0.5f, 1e-5f);
    // Drawn at (200, 100), twice as large and a quarter turn: a 200-unit square, 100 pixels here.
    const UiBatch& b = Draw().batches.at(0);
    // Starts inside out, so the first vertex replaces both corners.
    Vec2 lo{1e9f}, hi{-1e9f};
    for (const UiVertex& v : b.vertices)
    {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    EXPECT_NEAR(hi.x - lo.x, 100, 0.1f);
    EXPECT_NEAR((lo.x + hi.x) / 2, camera->UiToScreen({200, 100}).x, 0.1f);
    // Vertices 0 and 1 are the ends of the bottom edge; after a quarter turn they share an x
    // instead of a y.
    EXPECT_NEAR(b.vertices[0].position.x, b.vertices[1].position.x, 0.1f)
        << "the bottom edge now stands upright";
    EXPECT_NEAR(b.vertices[0].color.a, 0.5f, 1e-5f);
}

#ifdef JW_HAVE_UIART
#include "uiart/UiArt.h"

// Builds the atlas again in memory and compares it with the files in the source tree, so a change
// to the generator without new files fails here. This needs Build to give the same result on every
// run.
TEST(UiArtTest, CommittedAtlasIsTheGeneratorsOutput)
{
    Texture2D atlas(UiArt::kAtlasSize, UiArt::kAtlasSize, false, true);
    nlohmann::json doc;
    ASSERT_TRUE(UiArt::Build(atlas, doc));
    auto committed = Texture2D::Load(JW_SOURCE_DIR "/assets/UI/ui_atlas.png");
    ASSERT_NE(committed, nullptr);
    auto text = Assets::ReadFile(JW_SOURCE_DIR "/assets/UI/ui_atlas.json");
    ASSERT_TRUE(text.has_value());
    // Parsed documents are compared, so spacing and key order in the file don't matter; the pixels
    // below must match exactly.
    EXPECT_EQ(nlohmann::json::parse(*text), doc) << "regenerate with the uiart tool";
    EXPECT_TRUE(committed->Data() == atlas.Data()) << "regenerate with the uiart tool";
}
#endif

TEST_F(UiTest, ClippingPanelCutsDrawingAndTouchesToItsRectangle)
{
    SceneObject* list = SceneObject::Create("List", cameraObject);
    auto* panel = list->AddComponent<UiPanel>();
    panel->clipping = true;
    panel->clipRect = {-200, -100, 400, 200};
    auto* row = Make<UiSprite>("Row", {0, 80}, {300, 100}, list); // from 30 to 130: cut at 100
    row->SetSprite("white");
    row->Object().AddComponent<UiButton>();
    const UiBatch& b = Draw().batches.at(0);
    ASSERT_TRUE(b.hasClip);
    // At half a pixel a unit, (-200, -100) lies 100 and 50 pixels from the centre (270, 480), and
    // 400 by 200 units become 200 by 100 pixels.
    EXPECT_EQ(b.clip, (Rect{270 - 100, 480 - 50, 200, 100})) << "in screen pixels";
    // At 120 the point is still within the row, which reaches 130, but above the clip's edge at
    // 100.
    EXPECT_EQ(camera->HitTest(Screen({0, 120})), nullptr) << "the part outside the clip takes no touch";
    EXPECT_EQ(camera->HitTest(Screen({0, 60})), &row->Object());
}

TEST_F(UiTest, ASimpleSpriteIsDrawnOverItsInkedTexelsOnlyWithTheSameMapping)
{
    // The inked box is every texel with any alpha; a sprite with one inked texel, drawn at one
    // pixel a texel, shrinks to it and a margin the filter may reach, and every corner keeps the
    // texture coordinate the whole quad would give it there.
    auto tex = std::make_shared<Texture2D>(64, 64, false);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            tex->SetPixel(x, y, Rgba(1, 1, 1, 0));
    for (int y = 8; y < 12; ++y)
        for (int x = 40; x < 44; ++x)
            tex->SetPixel(x, y, Rgba(1, 0, 0, 1));
    tex->SetPixel(0, 63, Rgba(1, 1, 1, 0.01f)); // all but clear still counts
    // One sprite covers the whole texture, so sprite and texture positions are the same numbers.
    const char* json = R"({"sprites": {"dot": {"x": 0, "y": 0, "w": 64, "h": 64}}, "texture": "t.png"})";
    auto atlas = UiAtlas::FromJson(json, tex, "test atlas");
    ASSERT_NE(atlas, nullptr);
    // The faint texel at (0, 63) pulls the box to the left edge and to row 64, while the block
    // sets its right side at 44 and its start at row 8: 44 wide, 56 high.
    EXPECT_EQ(atlas->Find("dot")->inked, (Rect{0, 8, 44, 56}));

    auto clear = std::make_shared<Texture2D>(64, 64, false);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            clear->SetPixel(x, y, Rgba(1, 1, 1, 0));
    clear->SetPixel(41, 9, Rgba(1, 0, 0, 1));
    auto inkAtlas = UiAtlas::FromJson(json, clear, "test atlas");
    ASSERT_NE(inkAtlas, nullptr);
    EXPECT_EQ(inkAtlas->Find("dot")->inked, (Rect{41, 9, 1, 1}));

    engine.Screen().width = 1080;
    engine.Screen().height = 1920; // one pixel a unit
    auto* s = Make<UiSprite>("Dot", {0, 0}, {64, 64});
    s->atlas = inkAtlas;
    s->SetSprite("dot");
    const UiBatch& b = Draw().batches.at(0);
    ASSERT_EQ(b.vertices.size(), 4u);
    const UiSpriteData* d = inkAtlas->Find("dot");
    // The corner the whole 64-unit quad would have, from which every vertex is measured.
    const Vec2 lo = camera->UiToScreen({-32, -32});
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const UiVertex& v : b.vertices)
    {
        const Vec2 t = (v.position - lo) / 64.0f; // where in the sprite the corner lies
        // Interpolating between the sprite's corners gives what the whole quad would show at this
        // point; any other value would shift or stretch the picture.
        EXPECT_NEAR(v.uv.x, d->uv0.x + (d->uv1.x - d->uv0.x) * t.x, 1e-5f);
        EXPECT_NEAR(v.uv.y, d->uv0.y + (d->uv1.y - d->uv0.y) * t.y, 1e-5f);
        minX = std::min(minX, t.x * 64), maxX = std::max(maxX, t.x * 64);
        minY = std::min(minY, t.y * 64), maxY = std::max(maxY, t.y * 64);
    }
    // The ink covers 41 to 42 across and 9 to 10 in height, so one texel around it means 40 to 43
    // and 8 to 11.
    EXPECT_LE(minX, 40.0f); // one texel around the ink at least
    EXPECT_GE(maxX, 43.0f);
    EXPECT_LE(minY, 8.0f);
    EXPECT_GE(maxY, 11.0f);
    // Less than a quarter of the whole quad, 1,024 of 4,096 texels.
    EXPECT_LT((maxX - minX) * (maxY - minY), 64.0f * 64.0f / 4) << "the clear margins are not drawn";

    // Shrunk, a coarser mip level reaches past the margin: the whole quad is drawn.
    s->size = {32, 32};
    // At 32 units each pixel covers two texels a side; the first vertex is back at the sprite's
    // own corner.
    EXPECT_EQ(Draw().batches.at(0).vertices[0].uv, d->uv0);
}
