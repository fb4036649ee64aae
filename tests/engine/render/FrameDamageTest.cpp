// Which parts of a frame changed: renderers by id, drop shadows only when redrawn, the UI triangle by
// triangle; merged into a few areas that never overlap, or the whole frame.
#include "engine/render/gl/FrameDamage.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiDrawData.h"

#include <gmock/gmock.h>

#include <memory>

namespace
{
constexpr int kW = 400, kH = 300;
const PixelArea kAll{0, 0, kW, kH};

/// The area of a changed box as the damage reports it: widened by its margin.
PixelArea Around(int x0, int y0, int x1, int y1)
{
    const int m = FrameDamage::kMargin;
    return PixelArea{x0 - m, y0 - m, x1 + m, y1 + m}.Intersect(kAll);
}

struct Item
{
    uint64_t id, key;
    Vec2 lo, hi;
};

std::vector<PixelArea> Frame(FrameDamage& d, const std::vector<Item>& items, const UiDrawData* ui = nullptr,
                             uint64_t wholeKey = 7)
{
    d.Begin(kW, kH, wholeKey);
    for (const Item& i : items)
        d.Item(FrameDamage::kScene, i.id, i.key, i.lo, i.hi);
    d.Hold(FrameDamage::kShadows);
    d.Ui(ui);
    return d.End();
}

bool Disjoint(const std::vector<PixelArea>& areas)
{
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j)
            if (!areas[i].Intersect(areas[j]).Empty()) return false;
    return true;
}

/// A UI batch of axis-aligned quads given as {x0, y0, x1, y1}.
UiBatch Quads(const std::vector<Vec4>& rects, std::shared_ptr<Texture2D> texture = nullptr)
{
    UiBatch b;
    b.texture = std::move(texture);
    for (const Vec4& r : rects)
    {
        const auto base = uint32_t(b.vertices.size());
        for (Vec2 p : {Vec2(r.x, r.y), Vec2(r.x, r.w), Vec2(r.z, r.w), Vec2(r.z, r.y)})
            b.vertices.push_back({p, Vec2(0), Rgba::White()});
        b.indices.insert(b.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return b;
}
} // namespace

TEST(FrameDamageTest, RedrawsWhereAThingWasAndIsNowAndNothingElse)
{
    FrameDamage d;
    std::vector<Item> items{{1, 10, {10, 10}, {30, 30}}, {2, 20, {200, 100}, {220, 120}}};
    EXPECT_THAT(Frame(d, items), testing::ElementsAre(kAll)) << "the first frame is drawn whole";
    EXPECT_TRUE(d.WholeFrame());
    EXPECT_TRUE(Frame(d, items).empty()) << "nothing changed";

    // Item 1 moves a little: one area over where it was and where it is.
    items[0] = {1, 11, {14, 12}, {34, 32}};
    EXPECT_THAT(Frame(d, items), testing::ElementsAre(Around(10, 10, 34, 32)));
    EXPECT_FALSE(d.WholeFrame());
    // A new look in the same place (a colour, a turned screw).
    items[1].key = 21;
    EXPECT_THAT(Frame(d, items), testing::ElementsAre(Around(200, 100, 220, 120)));
    // One goes, another comes.
    items[1] = {3, 30, {300, 200}, {310, 210}};
    EXPECT_THAT(Frame(d, items),
                testing::UnorderedElementsAre(Around(200, 100, 220, 120), Around(300, 200, 310, 210)));
    // Out of sight (an empty box) changes nothing.
    items.push_back({4, 40, {1, 1}, {0, 0}});
    EXPECT_TRUE(Frame(d, items).empty());
    // Boxes reaching outside the frame are cut at its edges.
    items[0] = {1, 12, {-50, -50}, {20, 20}};
    EXPECT_THAT(Frame(d, items), testing::ElementsAre(Around(0, 0, 34, 32)));

    // A change to what moves every pixel (a camera, the screen) and a forgotten frame redraw all.
    EXPECT_THAT(Frame(d, items, nullptr, 8), testing::ElementsAre(kAll));
    d.Forget();
    EXPECT_THAT(Frame(d, items, nullptr, 8), testing::ElementsAre(kAll));
    d.Begin(kW, kH, 8);
    d.Whole();
    d.Ui(nullptr);
    EXPECT_THAT(d.End(), testing::ElementsAre(kAll));
}

TEST(FrameDamageTest, AreasAreMergedUntilFewAndApartOrTheWholeFrame)
{
    FrameDamage d;
    std::vector<Item> items;
    for (uint64_t i = 0; i < 8; ++i)
        items.push_back({i, 0, {float(i) * 45.0f, 10.0f}, {float(i) * 45.0f + 10.0f, 20.0f}});
    items.push_back({100, 0, {10, 200}, {20, 210}});
    items.push_back({101, 0, {15, 205}, {25, 215}}); // overlaps 100
    Frame(d, items);
    for (Item& i : items)
        ++i.key;
    const std::vector<PixelArea> areas = Frame(d, items);
    EXPECT_LE(areas.size(), size_t(FrameDamage::kMaxAreas));
    EXPECT_TRUE(Disjoint(areas));
    EXPECT_THAT(areas, testing::Contains(Around(10, 200, 25, 215))) << "overlapping changes become one";
    for (const Item& i : items)
    {
        const PixelArea changed = Around(int(i.lo.x), int(i.lo.y), int(i.hi.x), int(i.hi.y));
        long long covered = 0;
        for (const PixelArea& a : areas)
            covered += a.Intersect(changed).Pixels();
        EXPECT_EQ(covered, changed.Pixels()) << "item " << i.id << " is redrawn";
    }
    EXPECT_FALSE(d.WholeFrame());

    // Changes over most of the frame redraw all of it.
    items.push_back({200, 0, {0, 0}, {kW * 0.8f, kH * 0.8f}});
    EXPECT_THAT(Frame(d, items), testing::ElementsAre(kAll));
    EXPECT_TRUE(d.WholeFrame());
}

TEST(FrameDamageTest, BoxesKeptApartShareNoPixel)
{
    // Each row adds its boxes in order; what must come out (in any order).
    struct Case
    {
        const char* what;
        std::vector<PixelArea> added, expected;
    };
    const Case cases[] = {
        {"apart stay apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"sharing an edge is not overlapping",
         {{0, 0, 10, 10}, {10, 0, 20, 10}},
         {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {"overlapping become their bounding box", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        // The merged box of the last two reaches the first, which the last one alone does not.
        {"a grown box takes in boxes passed before",
         {{0, 20, 10, 30}, {0, 0, 10, 10}, {8, 8, 30, 22}},
         {{0, 0, 30, 30}}},
        {"empty adds nothing", {{0, 0, 10, 10}, {3, 3, 3, 9}}, {{0, 0, 10, 10}}},
    };
    for (const Case& c : cases)
    {
        std::vector<PixelArea> apart;
        for (const PixelArea& b : c.added)
            AddApart(apart, b);
        EXPECT_THAT(apart, testing::UnorderedElementsAreArray(c.expected)) << c.what;
        EXPECT_TRUE(Disjoint(apart)) << c.what;
    }
}

TEST(FrameDamageTest, OutsideBoxesTheAreaIsCoveredOnceExactly)
{
    const PixelArea area{2, 3, 22, 19};
    const std::vector<std::vector<PixelArea>> cases = {
        {},                                               // the whole area
        {{5, 6, 9, 10}},                                  // a hole in the middle
        {{0, 0, 8, 8}, {18, 15, 30, 30}},                 // boxes reaching out of it
        {{4, 4, 8, 16}, {10, 8, 14, 12}, {15, 4, 20, 6}}, // staggered edges
        {{0, 0, 40, 40}},                                 // nothing left
    };
    for (const std::vector<PixelArea>& boxes : cases)
    {
        std::vector<PixelArea> outside;
        AddOutside(outside, area, boxes);
        EXPECT_TRUE(Disjoint(outside));
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 26; ++x)
            {
                const PixelArea px{x, y, x + 1, y + 1};
                bool inBox = false;
                for (const PixelArea& b : boxes)
                    inBox = inBox || !b.Intersect(px).Empty();
                int covered = 0;
                for (const PixelArea& o : outside)
                    covered += o.Intersect(px).Empty() ? 0 : 1;
                const bool inArea = !area.Intersect(px).Empty();
                EXPECT_EQ(covered, inArea && !inBox ? 1 : 0)
                    << "pixel " << x << "," << y << " of case " << boxes.size();
            }
    }
}

TEST(FrameDamageTest, ShadowsChangeOnlyInFramesThatRedrewThem)
{
    FrameDamage d;
    auto frame = [&d](const std::vector<Item>* shadows)
    {
        d.Begin(kW, kH, 1);
        if (shadows)
            for (const Item& i : *shadows)
                d.Item(FrameDamage::kShadows, i.id, i.key, i.lo, i.hi);
        else
            d.Hold(FrameDamage::kShadows);
        d.Ui(nullptr);
        return d.End();
    };
    std::vector<Item> shadows{{1, 1, {50, 50}, {90, 90}}};
    frame(&shadows);
    EXPECT_TRUE(frame(nullptr).empty()) << "held: the shadows on screen are the ones drawn";
    // The caster moved twice while the mask waited: the redraw compares with the shadow last drawn.
    shadows[0] = {1, 3, {60, 50}, {100, 90}};
    EXPECT_THAT(frame(&shadows), testing::ElementsAre(Around(50, 50, 100, 90)));
    // Shadows gone (the caster went away or the light stopped casting) clear their old place.
    shadows.clear();
    EXPECT_THAT(frame(&shadows), testing::ElementsAre(Around(60, 50, 100, 90)));
}

TEST(FrameDamageTest, UiChangesAreFoundTriangleByTriangle)
{
    FrameDamage d;
    auto atlas = std::make_shared<Texture2D>(4, 4, false), icon = std::make_shared<Texture2D>(4, 4, false);
    UiDrawData ui;
    ui.batches.push_back(Quads({{0, 0, 400, 40}, {10, 250, 60, 290}, {300, 250, 390, 290}}, atlas));
    ui.batches.push_back(Quads({{100, 100, 120, 120}})); // plain
    ui.batches.push_back(Quads({{150, 150, 160, 160}}, icon));
    Frame(d, {}, &ui);
    EXPECT_TRUE(Frame(d, {}, &ui).empty());

    // Two quads at both ends of a batch change: each is redrawn on its own, not the span between.
    ui.batches[0] = Quads({{0, 0, 400, 40}, {12, 250, 62, 290}, {300, 252, 390, 292}}, atlas);
    EXPECT_THAT(Frame(d, {}, &ui),
                testing::UnorderedElementsAre(Around(10, 250, 62, 290), Around(300, 250, 390, 292)));

    // A quad put in the middle of a batch shifts the later vertices; only the new one changed.
    ui.batches[0] =
        Quads({{0, 0, 400, 40}, {12, 250, 62, 290}, {200, 200, 210, 210}, {300, 252, 390, 292}}, atlas);
    EXPECT_THAT(Frame(d, {}, &ui), testing::ElementsAre(Around(200, 200, 210, 210)));

    // A batch inserted before others (a new texture in the draw order): the later batches still
    // match theirs.
    ui.batches.insert(ui.batches.begin() + 1,
                      Quads({{330, 20, 340, 30}}, std::make_shared<Texture2D>(4, 4, false)));
    EXPECT_THAT(Frame(d, {}, &ui), testing::ElementsAre(Around(330, 20, 340, 30)));

    // A texture whose pixels changed redraws what its batch draws.
    icon->SetPixel(0, 0, Rgba(1, 0, 0));
    icon->Apply();
    EXPECT_THAT(Frame(d, {}, &ui), testing::ElementsAre(Around(150, 150, 160, 160)));

    // What moves behind a clip changes only the clip's part.
    UiBatch& plain = ui.batches[2];
    plain.hasClip = true;
    plain.clip = {105, 100, 5, 20};
    Frame(d, {}, &ui);
    plain = Quads({{104, 100, 124, 120}});
    plain.hasClip = true;
    plain.clip = {105, 100, 5, 20};
    EXPECT_THAT(Frame(d, {}, &ui), testing::ElementsAre(Around(105, 100, 110, 120)));

    // No UI any more: where it was.
    EXPECT_THAT(Frame(d, {}, nullptr), testing::ElementsAre(kAll));
}

TEST(FrameDamageTest, ProjectsWorldBoxesIntoViewportPixels)
{
    const Rect viewport{100, 50, 200, 100}; // 2:1
    const Mat4 ortho = glm::orthoLH_NO(-2.0f, 2.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    Vec2 lo, hi;
    ASSERT_TRUE(FrameDamage::Project(ortho, viewport, Bounds{{0, 0, 5}, {1, 0.5f, 0.1f}}, lo, hi));
    EXPECT_NEAR(lo.x, 150, 1e-3);
    EXPECT_NEAR(hi.x, 250, 1e-3);
    EXPECT_NEAR(lo.y, 75, 1e-3);
    EXPECT_NEAR(hi.y, 125, 1e-3);
    // Reaching past the viewport: cut at it.
    ASSERT_TRUE(FrameDamage::Project(ortho, viewport, Bounds{{2, 0, 5}, {1, 0.5f, 0.1f}}, lo, hi));
    EXPECT_NEAR(hi.x, 300, 1e-3);

    const Mat4 perspective = glm::perspectiveLH_NO(glm::radians(60.0f), 2.0f, 0.1f, 100.0f);
    EXPECT_TRUE(FrameDamage::Project(perspective, viewport, Bounds{{0, 0, 5}, {1, 1, 1}}, lo, hi));
    EXPECT_FALSE(FrameDamage::Project(perspective, viewport, Bounds{{0, 0, 0}, {1, 1, 1}}, lo, hi))
        << "a box around the camera has no pixel box";
}
