// Every label of the game in every language at a small, a middle and a large phone screen: the main
// screen with all its parts shown, each window on its own, and the popups. A label fails when its
// text leaves its box (or, for a label whose box follows its text, the screen), when lines are
// dropped, when the text runs over an icon beside it, or when it is drawn smaller than 11 pixels.
#include "UiStage.h"

#include "engine/ui/UiLabel.h"
#include "engine/ui/UiSprite.h"
#include "game/UI/GameWindow.h"
#include "game/UI/Popups.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace UiTesting;

namespace
{
/// The smallest text a player reads comfortably on a phone, in screen pixels (the font's size).
constexpr int kMinReadablePixels = 11;

struct Box
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Overlaps(const Box& o, float slack) const
    {
        return x0 + slack < o.x1 && o.x0 + slack < x1 && y0 + slack < o.y1 && o.y0 + slack < y1;
    }
    bool Contains(const Box& o, float slack) const
    {
        return o.x0 >= x0 - slack && o.y0 >= y0 - slack && o.x1 <= x1 + slack && o.y1 <= y1 + slack;
    }
};

/// A rectangle of a widget's own frame on screen (pixels), as the box of its corners.
Box OnScreen(const UiWidget& w, const Rect& r)
{
    UiCamera* cam = UiCamera::For(w.Object());
    const Transform& root = cam->Root()->Object().GetTransform();
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (Vec2 c : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x, r.y + r.height},
                   Vec2{r.x + r.width, r.y + r.height}})
    {
        const Vec3 local = root.InverseTransformPoint(w.GetTransform().TransformPoint({c.x, c.y, 0}));
        const Vec2 s = cam->UiToScreen({local.x, local.y});
        b = {std::min(b.x0, s.x), std::min(b.y0, s.y), std::max(b.x1, s.x), std::max(b.y1, s.y)};
    }
    return b;
}

/// The label's scale on screen relative to the UI root (tweens and parents may scale it).
float ScaleToRoot(const UiWidget& w)
{
    UiCamera* cam = UiCamera::For(w.Object());
    const Transform& root = cam->Root()->Object().GetTransform();
    const Vec3 a = root.InverseTransformPoint(w.GetTransform().TransformPoint({0, 0, 0}));
    const Vec3 b = root.InverseTransformPoint(w.GetTransform().TransformPoint({0, 1, 0}));
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

std::string Str(const Box& b)
{
    return Cat("[", std::lround(b.x0), "..", std::lround(b.x1), " x ", std::lround(b.y0), "..",
               std::lround(b.y1), "]");
}

std::string PathOf(const SceneObject& o)
{
    std::string path = o.Name();
    for (const SceneObject* p = o.Parent(); p && p->Parent(); p = p->Parent())
        path = p->Name() + "/" + path;
    return path;
}

bool Within(const SceneObject& o, const SceneObject& ancestor)
{
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (p == &ancestor) return true;
    return false;
}

bool Visible(const UiWidget& w)
{
    return w.Object().ActiveInHierarchy() && w.Enabled() && w.FinalAlpha() > 0.02f;
}
} // namespace

class TextFitTest : public UiStage, public ::testing::WithParamInterface<ScreenSize>
{
protected:
    std::vector<std::string> failures;
    std::string where;

    /// Checks every shown label under `root`.
    void CheckLabels(SceneObject& root)
    {
        const ScreenState& s = engine.Screen();
        const Box screen{0, 0, float(s.width), float(s.height)};
        for (UiLabel* l : root.GetComponentsInChildren<UiLabel>())
        {
            if (!Visible(*l) || UiMarkup::Strip(l->Text()).empty()) continue;
            const float ppu = UiCamera::For(l->Object())->Root()->PixelsPerUnit();
            const std::string name = Cat(where, " ", PathOf(l->Object()), " \"", l->Text(), "\"");
            const Box text = OnScreen(*l, l->PrintedRect(ppu));
            const float px = float(l->PrintedPixelSize(ppu)) * ScaleToRoot(*l);
            if (px < float(kMinReadablePixels) - 0.01f)
                failures.push_back(Cat(name, ": drawn at ", std::lround(px * 10) / 10.0, " px"));
            if (l->PrintedTruncated(ppu)) failures.push_back(Cat(name, ": lines dropped"));
            if (l->overflow == UiOverflow::ResizeFreely)
            {
                if (!screen.Contains(text, 0.5f))
                    failures.push_back(Cat(name, ": leaves the screen ", Str(text)));
            }
            else if (!OnScreen(*l, l->LocalRect()).Contains(text, 1.0f))
                failures.push_back(
                    Cat(name, ": leaves its box ", Str(OnScreen(*l, l->LocalRect())), " with ", Str(text)));
            // Icons and other pictures beside the label: those under the same parent that do not
            // lie behind the whole text (a button's background does).
            SceneObject* parent = l->Object().Parent();
            if (!parent) continue;
            for (UiSprite* sprite : parent->GetComponentsInChildren<UiSprite>())
            {
                if (!Visible(*sprite) || Within(sprite->Object(), l->Object())) continue;
                const Box pic = OnScreen(*sprite, sprite->LocalRect());
                if (pic.Contains(text, 0.5f) || !pic.Overlaps(text, 1.0f)) continue;
                failures.push_back(
                    Cat(name, " ", Str(text), ": runs over ", PathOf(sprite->Object()), " ", Str(pic)));
            }
        }
    }

    void Report()
    {
        std::string all;
        for (const std::string& f : failures)
            all += f + "\n";
        EXPECT_TRUE(failures.empty()) << failures.size() << " labels do not fit:\n" << all;
    }
};

TEST_P(TextFitTest, EveryLabelInEveryLanguageFits)
{
    const ScreenSize size = GetParam();
    const std::string screenName = ::testing::PrintToString(size);
    UseScreen(size);
    Boot();
    Screen_Main* main = Main();
    ASSERT_NE(main, nullptr);
    SceneObject* camera = ScreenSystem::GetUICameraObject();
    SaveGame::SetCurrentCoins(99999);
    SaveGame::SetCurrentLevel(999);
    const std::vector<std::string> languages = UiLocalization::Languages();
    ASSERT_EQ(languages.size(), 10u);

    std::set<int> checkedWindows;
    for (const std::string& language : languages)
    {
        SCOPED_TRACE(Cat(screenName, " in ", language)); // names both on any check that stops the test
        UiLocalization::SetLanguage(language);
        main->LanguageChanged();
        // The main screen with every part shown at once (they come one after another in play).
        for (const Handle<SceneObject>* h : {&main->m_NextLevelButtonSingle, &main->m_ScrewButtonBar,
                                             &main->m_StarsCircle, &main->m_RewardPrompt, &main->m_StarsBar})
            if (SceneObject* o = h->Get())
            {
                o->SetActive(true);
                if (auto* w = o->GetComponent<UiWidget>()) w->SetAlpha(1);
            }
        if (UiLabel* p = main->m_LabelPercentage.Get()) p->SetText("100%");
        Seconds(0.3f);
        where = Cat(screenName, " ", language, " main screen:");
        CheckLabels(main->Object());

        // Each window on its own.
        for (int id = 1; id <= 8; ++id)
        {
            const auto wid = GameWindow::WindowId(id);
            if (std::string(ScreenSystem::WindowTemplatePath(wid)).empty() ||
                !Templates::Exists(ScreenSystem::WindowTemplatePath(wid)))
                continue;
            ScreenSystem::ShowWindow(wid, true);
            Seconds(0.6f); // past any opening animation
            if (GameWindow* w = ScreenSystem::FindWindow(wid))
            {
                where = Cat(screenName, " ", language, " window ", id, ":");
                checkedWindows.insert(id);
                CheckLabels(w->Object());
            }
            ScreenSystem::ShowWindow(wid, false);
            Frames(1);
        }

        // The popups at their full size.
        for (const char* key : {"@Nice", "@Good", "@Great", "@Excellent", "@Perfect", "@Super", "@Tight",
                                "@Solid", "@Fantastic"})
        {
            SceneObject* o =
                Templates::Instantiate("UserInterface/TextPopUp", camera, Templates::IfMissing::Quiet);
            ASSERT_NE(o, nullptr);
            o->GetComponent<TextPopUp>()->Spawn(UiLocalization::Get(key), Vec3(0, -1.4f, 1.5f),
                                                Tollendal::Joinwright::Gameplay::Screw::PERFECT);
            Seconds(0.65f);
            where = Cat(screenName, " ", language, " popup ", key, ":");
            CheckLabels(*o);
            SceneObject::DestroyImmediate(o);
        }
        SceneObject* done = Templates::Instantiate("UserInterface/LevelCompletedPopUp", camera);
        done->GetComponent<LevelCompletedPopUp>()->Spawn(UiLocalization::Get("@Completed"));
        SceneObject* coins = Templates::Instantiate("UserInterface/Popup_CoinReward", camera);
        coins->GetComponent<PopupCoinReward>()->Spawn(25);
        Seconds(0.55f);
        where = Cat(screenName, " ", language, " popups:");
        CheckLabels(*done);
        CheckLabels(*coins);
        SceneObject::DestroyImmediate(done);
        SceneObject::DestroyImmediate(coins);
    }
    // Every window of the game was laid out: settings, shop, gallery, debug, language, data usage.
    EXPECT_EQ(checkedWindows, (std::set<int>{1, 2, 3, 4, 6, 7}));
    Report();
}

INSTANTIATE_TEST_SUITE_P(Screens, TextFitTest,
                         ::testing::Values(ScreenSize{320, 480}, ScreenSize{540, 960},
                                           ScreenSize{1080, 1920}),
                         ScreenSizeName);
