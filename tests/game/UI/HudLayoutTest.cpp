// The HUD on every phone shape: the header and the bottom bars on the safe edges, the shapes bar's
// grid from 1 to 64 buttons after every placement, the feedback of a drop (the "no" of a wrong
// piece, the tap finger after a placing drop), the empty tray, and the built-in player finishing big
// levels through the widgets.
#include "UiStage.h"

#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSprite.h"
#include "game/Autoplay/UiAutoplayer.h"
#include "game/Gameplay/ShapeButton.h"
#include "game/UI/ShapesBarGrid.h"

#include <algorithm>
#include <cmath>

using namespace UiTesting;

namespace
{
/// A widget's rectangle on screen (pixels, origin bottom-left), as the axis-aligned box of its
/// corners.
Rect ScreenRect(const UiWidget& w)
{
    UiCamera* cam = UiCamera::For(w.Object());
    const Transform& root = cam->Root()->Object().GetTransform();
    const Rect r = w.LocalRect();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 c : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x, r.y + r.height},
                   Vec2{r.x + r.width, r.y + r.height}})
    {
        const Vec3 local = root.InverseTransformPoint(w.GetTransform().TransformPoint({c.x, c.y, 0}));
        const Vec2 s = cam->UiToScreen({local.x, local.y});
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const Rect& inner, const Rect& outer, float slack = 0.5f)
{
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

std::string Str(const Rect& r)
{
    return Cat("(", r.x, ", ", r.y, " ", r.width, "x", r.height, ")");
}
} // namespace

TEST(ShapesBarPlan, EveryCountFromOneTo64FitsTheTray)
{
    ShapesBarGrid grid;
    for (int n = 1; n <= 64; ++n)
    {
        SCOPED_TRACE(Cat(n, " buttons"));
        const ShapesBarGrid::Plan p = grid.PlanFor(n);
        EXPECT_GE(p.pages * p.perPage, n);
        EXPECT_EQ(p.perPage, std::min(n, p.rows * p.columns));
        const float width = grid.m_Area.x - (p.pages > 1 ? 2 * grid.m_ArrowWidth : 0.0f);
        EXPECT_LE(float(std::min(p.columns, n)) * p.cell, width + 0.01f);
        EXPECT_LE(float(p.rows) * p.cell, grid.m_Area.y + 0.01f);
        EXPECT_LE(p.scale * grid.m_TileSize, p.cell); // neighbours never overlap
        EXPECT_GE(p.cell, grid.m_MinCell - 0.01f);    // never smaller than a finger takes well
        EXPECT_EQ(p.pages > 1, n > 14);               // two rows of seven before pages
        if (n <= 5)
        {
            EXPECT_EQ(p.rows, 1);
        }
    }
}

class HudLayoutTest : public UiStage
{
protected:
    ShapesBarGrid* Grid() { return dynamic_cast<ShapesBarGrid*>(Main()->m_ShapesGrid.Get()); }

    std::vector<SceneObject*> Shown()
    {
        std::vector<SceneObject*> out;
        for (SceneObject* b : Grid()->Buttons())
            if (b->ActiveInHierarchy()) out.push_back(b);
        return out;
    }

    /// The shown buttons fill the current page from its top left, row by row, without a gap, centred,
    /// inside the tray and clear of each other.
    void ExpectCompactPage(int remaining)
    {
        ShapesBarGrid* grid = Grid();
        const ShapesBarGrid::Plan& plan = grid->Current();
        const std::vector<SceneObject*> shown = Shown();
        const int first = grid->Page() * plan.perPage;
        ASSERT_EQ(int(shown.size()), std::min(plan.perPage, remaining - first));
        const Rect tray = ScreenRect(*grid->m_Tray->GetComponent<UiWidget>());
        float rowY = 0, rowSum = 0;
        int inRow = 0;
        for (size_t i = 0; i < shown.size(); ++i)
        {
            const Vec3 p = shown[i]->GetTransform().LocalPosition();
            EXPECT_NEAR(shown[i]->GetTransform().LocalScale().x, plan.scale, 1e-4f);
            EXPECT_TRUE(Inside(ScreenRect(*shown[i]->GetComponent<UiWidget>()), tray))
                << Str(ScreenRect(*shown[i]->GetComponent<UiWidget>())) << " outside the tray " << Str(tray);
            if (i == 0 || std::abs(p.y - rowY) > 1)
            {
                // A new row starts one cell below the previous one, at its left.
                if (i > 0)
                {
                    EXPECT_NEAR(rowY - p.y, plan.cell, 0.01f);
                    if (grid->PageCount() == 1)
                    {
                        EXPECT_NEAR(rowSum / float(inRow), 0.0f, 0.01f) << "row off centre";
                    }
                }
                rowY = p.y, rowSum = 0, inRow = 0;
            }
            else
                EXPECT_NEAR(p.x - shown[i - 1]->GetTransform().LocalPosition().x, plan.cell, 0.01f)
                    << "a gap in the row at button " << i;
            rowSum += p.x;
            ++inRow;
        }
        if (grid->PageCount() == 1 && inRow > 0)
        {
            EXPECT_NEAR(rowSum / float(inRow), 0.0f, 0.01f);
        }
    }
};

TEST_F(HudLayoutTest, TheBarClosesUpAfterEveryPlacementFrom64ToNone)
{
    records = {{"SixtyFour", 64, 1}};
    Boot();
    ShapesBarGrid* grid = Grid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Buttons().size(), 64u);
    EXPECT_EQ(grid->PageCount(), 6);
    ExpectCompactPage(64);
    EXPECT_FALSE(grid->m_PreviousPageButton->ActiveSelf());
    ASSERT_TRUE(grid->m_NextPageButton->ActiveSelf());

    // The arrows turn the pages.
    Click(*grid->m_NextPageButton);
    EXPECT_EQ(grid->Page(), 1);
    EXPECT_TRUE(grid->m_PreviousPageButton->ActiveSelf());
    ExpectCompactPage(64);
    Click(*grid->m_PreviousPageButton);
    EXPECT_EQ(grid->Page(), 0);

    // Buttons leave as a placed shape's does (destroyed at the end of the frame of its drop), from
    // anywhere in the bar; after each the shown page is compact again on the next frame.
    for (int remaining = 63; remaining >= 0; --remaining)
    {
        SCOPED_TRACE(Cat(remaining, " buttons left on page ", grid->Page()));
        const std::vector<SceneObject*> buttons = grid->Buttons();
        if (remaining % 7 == 3 && grid->Page() + 1 < grid->PageCount()) grid->NextPage();
        SceneObject::Destroy(buttons[size_t(Random::Range(0, int(buttons.size())))]);
        Frames(1);
        ASSERT_EQ(int(grid->Buttons().size()), remaining);
        EXPECT_EQ(grid->PageCount(), grid->PlanFor(remaining).pages);
        EXPECT_LT(grid->Page(), std::max(1, grid->PageCount()));
        if (remaining > 0) ExpectCompactPage(remaining);
        EXPECT_EQ(grid->m_Tray->ActiveSelf(), remaining > 0);
        EXPECT_EQ(grid->m_NextPageButton->ActiveSelf(), grid->Page() + 1 < grid->PageCount());
    }
}

TEST_F(HudLayoutTest, APlacedShapesButtonLeavesNoGap)
{
    records = {{"Five", 5, 1}};
    Boot();
    ASSERT_TRUE(DropActiveShape());
    Frames(1);
    ExpectCompactPage(4);
}

TEST_F(HudLayoutTest, HeaderAndBarsSitOnTheSafeEdgesOfEveryShape)
{
    Boot();
    Screen_Main* main = Main();
    main->m_ScrewButtonBar->SetActive(true); // measured as well, though no plank waits
    const struct
    {
        int width, height;
        float top, bottom; ///< cut off by the notch, pixels
    } screens[] = {
        {768, 1024, 0, 0}, {540, 960, 0, 0},  {432, 936, 0, 0},   {432, 936, 50, 0}, {432, 936, 48, 34},
        {360, 840, 0, 0},  {360, 840, 44, 0}, {1080, 1920, 0, 0}, {320, 480, 0, 0},  {1024, 768, 0, 0},
        {960, 540, 0, 0},  {960, 540, 0, 21}, {2340, 1080, 0, 0},
    };
    for (const auto& c : screens)
    {
        SCOPED_TRACE(Cat(c.width, "x", c.height, " cut ", c.top, " top ", c.bottom, " bottom"));
        ScreenState& s = engine.Screen();
        s.width = c.width;
        s.height = c.height;
        s.safeArea = {0, c.bottom, float(c.width), float(c.height) - c.top - c.bottom};
        Frames(1);
        const Rect safe = s.safeArea;
        const float safeTop = safe.y + safe.height;

        // The header hangs from the top safe edge; all of it is on screen below the notch.
        EXPECT_NEAR(ScreenPoint(*main->m_Header).y, safeTop, 0.5f);
        for (UiWidget* w : main->m_Header->GetComponentsInChildren<UiWidget>())
        {
            const Rect r = ScreenRect(*w);
            EXPECT_TRUE(Inside(r, safe)) << w->Object().Name() << " " << Str(r);
            EXPECT_GT(r.y + r.height, safeTop - 0.12f * float(c.height))
                << w->Object().Name() << " far below the top";
        }
        // The shapes tray stands on the bottom safe edge, a small margin above it.
        const Rect tray = ScreenRect(*Grid()->m_Tray->GetComponent<UiWidget>());
        EXPECT_TRUE(Inside(tray, safe)) << Str(tray);
        EXPECT_LT(tray.y - safe.y, 0.02f * float(c.height)) << Str(tray);
        // The screw bar's meter is on screen above the tray's bottom and below the header.
        for (UiWidget* w : main->m_ScrewButtonBar->GetComponentsInChildren<UiSprite>())
            if (w->Object().Name() == "Meter")
            {
                const Rect meter = ScreenRect(*w);
                EXPECT_TRUE(Inside(meter, safe)) << Str(meter);
                EXPECT_GT(meter.y, tray.y);
            }
        // The board's own fit is untouched: the header and the tray never meet.
        const Rect progress = ScreenRect(*main->m_LevelProgress->Object().GetComponent<UiWidget>());
        EXPECT_GT(progress.y, tray.y + tray.height);
    }
}

TEST_F(HudLayoutTest, AWrongDropSaysNoAndTheButtonStays)
{
    Boot();
    GameSettings::m_ShowScrewButtonTutorial = true;
    Screen_Main* main = Main();
    const int active = Level::GetActiveOutlinePieceIndex();
    ShapeButton* wrong = nullptr;
    for (const auto& h : main->ShapeButtons())
        if (h && h->m_PieceIndex != active) wrong = h.Get();
    ASSERT_NE(wrong, nullptr);
    SceneObject& button = wrong->Object();
    const Vec3 rest = button.GetTransform().LocalPosition();
    const Vec2 from = ScreenPoint(button);
    PointerDown(from);
    for (int i = 1; i <= 10; ++i)
    {
        engine.Input().MovePointer(from + (Vec2(270, 600) - from) * (float(i) / 10.0f));
        Frames(1);
    }
    // While dragged, nothing of the button travels with the finger or shows over the board: the
    // tile stays in its cell, invisible; the 3D copy stands in for it.
    ASSERT_NE(wrong->DraggedCopy(), nullptr);
    EXPECT_EQ(button.GetTransform().LocalPosition(), rest);
    EXPECT_FLOAT_EQ(wrong->m_Tile->GetAlpha(), 0.0f);
    PointerUp();

    EXPECT_TRUE(wrong->WasRejected());
    EXPECT_EQ(main->ShapeButtons().size(), 3u);
    EXPECT_FALSE(button.IsDestroyQueued());
    EXPECT_EQ(Audio().CountPlayed("shape_wrong"), 1);
    EXPECT_TRUE(std::any_of(Haptics().calls.begin(), Haptics().calls.end(),
                            [](const auto& call) { return call.op == "impact"; }));
    EXPECT_FLOAT_EQ(wrong->m_Tile->GetAlpha(), 1.0f);
    Frames(6);
    EXPECT_TRUE(wrong->IsRejectPlaying());
    EXPECT_NE(wrong->m_Tile->GetTransform().LocalPosition().x, 0.0f); // it shakes
    EXPECT_FALSE(main->m_WaitBlocker->ActiveSelf());
    Seconds(ShapeButton::kRejectSeconds + 0.6f);
    EXPECT_FALSE(wrong->IsRejectPlaying());
    EXPECT_EQ(wrong->m_Tile->GetTransform().LocalPosition(), Vec3(0));
    EXPECT_EQ(button.GetTransform().LocalPosition(), rest);
    // No tap finger after a drop that placed nothing, and the move tutorial is still to be learned.
    EXPECT_TRUE(ScreenSystem::GetUICameraObject()->GetComponentsInChildren<TutorialTapFinger>().empty());
    EXPECT_TRUE(GameSettings::m_ShowMoveShapeTutorial);
}

TEST_F(HudLayoutTest, ADragCutShortLeavesTheButtonWhole)
{
    Boot();
    ShapeButton* b = Main()->ShapeButtons().front().Get();
    const Vec2 from = ScreenPoint(b->Object());
    PointerDown(from);
    engine.Input().MovePointer(from + Vec2(0, 200));
    Frames(2);
    ASSERT_NE(b->DraggedCopy(), nullptr);
    // The bar stops taking drags while the finger is still down (as a fading bar does).
    b->Object().GetComponent<UiDragDropItem>()->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(b->DraggedCopy(), nullptr);
    EXPECT_FLOAT_EQ(b->m_Tile->GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(b->m_Texture.alpha, 1.0f);
    PointerUp();
    b->Object().GetComponent<UiDragDropItem>()->SetEnabled(true);
}

class TapFingerTest : public HudLayoutTest, public ::testing::WithParamInterface<ScreenSize>
{
};

TEST_P(TapFingerTest, PointsAtTheScrewButtonAndLeavesItsHintFree)
{
    UseScreen(GetParam());
    Boot();
    GameSettings::m_ShowScrewButtonTutorial = true;
    ASSERT_TRUE(DropActiveShape());
    Seconds(0.1f);
    auto fingers = ScreenSystem::GetUICameraObject()->GetComponentsInChildren<TutorialTapFinger>();
    ASSERT_EQ(fingers.size(), 1u);
    Frames(2);
    const Rect handRect = ScreenRect(*fingers[0]->m_Sprite.Get());
    SceneObject* bar = Main()->m_ScrewButtonBar.Get();
    UiLabel* hint = bar->Find("Hint")->GetComponent<UiLabel>();
    // The hint's printed text, centred in its box.
    const float ppu = UiCamera::For(*bar)->Root()->PixelsPerUnit();
    const Vec2 printed = hint->PrintedSize(ppu) * ppu;
    const Rect box = ScreenRect(*hint);
    const Rect text{box.x + (box.width - printed.x) * 0.5f, box.y + (box.height - printed.y) * 0.5f,
                    printed.x, printed.y};
    EXPECT_FALSE(Overlap(handRect, text)) << "hand " << Str(handRect) << " over the hint " << Str(text);
    // The tip (the finger's own position) touches the screw button's lower edge at the meter's
    // centre.
    const Vec2 tip = ScreenPoint(fingers[0]->Object());
    const Rect button = ScreenRect(*Main()->ScrewButton()->GetComponent<UiWidget>());
    EXPECT_NEAR(tip.x, ScreenPoint(*bar).x, 0.5f);
    EXPECT_LT(tip.y, button.y + button.height * 0.5f);
    EXPECT_GT(tip.y, button.y - 0.1f * button.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TapFingerTest,
                         ::testing::Values(ScreenSize{540, 960}, ScreenSize{432, 936}, ScreenSize{320, 480},
                                           ScreenSize{960, 540}),
                         ScreenSizeName);

TEST_F(HudLayoutTest, TheEmptyTrayGoesWithTheLastPiece)
{
    records = {{"Two", 2, 1}};
    Boot();
    Screen_Main* main = Main();
    for (int placed = 1; placed <= 2; ++placed)
    {
        ASSERT_TRUE(DropActiveShape());
        EXPECT_EQ(Grid()->m_Tray->ActiveSelf(), placed < 2);
        PointerDown(ScreenPoint(*main->m_ScrewButtonBar) + Vec2(0, -40));
        ASSERT_TRUE(StepUntil([] { return !Screen_Main::m_HideShapesBar; }, 60 * 20));
        PointerUp();
        Frames(2);
        EXPECT_EQ(Grid()->m_Tray->ActiveSelf(), placed < 2);
    }
    ASSERT_TRUE(StepUntil([&] { return main->IsLevelEndRunning(); }, 60 * 10));
    EXPECT_FALSE(Grid()->m_Tray->ActiveSelf());
}

class BigLevelAutoplayTest : public HudLayoutTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(BigLevelAutoplayTest, TheBuiltInPlayerFinishesItThroughTheWidgets)
{
    const int pieces = GetParam();
    records = {{"Big", pieces, 1}};
    Boot();
    SceneObject* player = SceneObject::Create("Autoplay");
    auto* autoplayer = player->AddComponent<UiAutoplayer>();
    int pagesTurned = 0;
    for (int i = 0, page = 0; i < 60 * 60 * 20 && SaveGame::GetCurrentLevel() < 2; ++i)
    {
        engine.Step(kDt);
        if (Grid()->Page() != page) ++pagesTurned, page = Grid()->Page();
    }
    // Past two rows of seven the bar has pages, and the player turns them with the arrows.
    EXPECT_EQ(pagesTurned > 0, pieces > 14);
    EXPECT_EQ(SaveGame::GetCurrentLevel(), 2);
    EXPECT_EQ(Audio().CountPlayed("board_thump"), pieces); // one per finished piece
    EXPECT_EQ(autoplayer->LevelsFinishedByKey(), 0) << "finished with F3, not by play";
}

INSTANTIATE_TEST_SUITE_P(Pieces, BigLevelAutoplayTest, ::testing::Values(16, 36, 64));
