// The gallery: its unlock record and how it is stored, the slot display's turns, the gallery window's
// paging, and the small scene components its templates use.
#include "UiStage.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/UiLabel.h"
#include "game/Gameplay/GameController.h"
#include "game/ObjectGallery/Gallery.h"
#include "game/Services/NumberFormat.h"
#include "game/Services/SceneComponents.h"
#include "game/UI/Window_Gallery.h"

using namespace UiTesting;
using Tollendal::Joinwright::ObjectGallery::Gallery;
using Tollendal::Joinwright::ObjectGallery::GalleryObjectDisplay;
using Data = Gallery::GalleryUnlockData;
using Tollendal::Joinwright::Gameplay::GameController;

// The record is compared as exact text because that text is what gets stored. Reading is more
// lenient: it accepts missing fields and drops repeated names, but refuses wrong types and broken
// JSON.
TEST(GalleryRecord, CompactJsonBothWays)
{
    Data d;
    d.m_UnlockCount = {0, 0, 0};
    EXPECT_EQ(d.ToJson(), R"({"m_UnlockCount":[0,0,0],"m_UnlockedLevels":[]})");
    d.m_UnlockedLevels = {"Heart", "Say \"hi\""};
    EXPECT_EQ(d.ToJson(), R"({"m_UnlockCount":[0,0,0],"m_UnlockedLevels":["Heart","Say \"hi\""]})");

    const struct
    {
        const char* text;
        bool ok;
        // Expected lengths of the two lists, looked at only when the text can be read.
        size_t counts, names;
    } cases[] = {
        {R"({"m_UnlockCount":[0,0],"m_UnlockedLevels":["A","B"]})", true, 2, 2},
        {R"({"m_UnlockedLevels":["A"]})", true, 0, 1},             // a missing field stays empty
        {R"({"m_UnlockedLevels":["A","A","B"]})", true, 0, 2},     // each level once
        {R"({"m_UnlockCount":[0,0],"m_UnlockedLev)", false, 0, 0}, // cut in half
        {R"([1,2])", false, 0, 0},
        {R"({"m_UnlockCount":"x"})", false, 0, 0},
        {R"({"m_UnlockedLevels":[3]})", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases)
    {
        Data out;
        // Old content shows both sides of the contract: a successful read replaces it, a failed
        // one leaves the output as it was.
        out.m_UnlockedLevels = {"untouched"};
        EXPECT_EQ(Data::FromJson(c.text, out), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(out.m_UnlockCount.size(), c.counts) << c.text;
            EXPECT_EQ(out.m_UnlockedLevels.size(), c.names) << c.text;
        }
        else
            EXPECT_EQ(out.m_UnlockedLevels, std::vector<std::string>{"untouched"}) << c.text;
    }
}

TEST(GalleryRecord, DigitGroupingOfTheLanguage)
{
    EXPECT_EQ(NumberFormat::Grouped(40, "English"), "40");
    EXPECT_EQ(NumberFormat::Grouped(1234567, "English"), "1,234,567");
    EXPECT_EQ(NumberFormat::Grouped(1234, "German"), "1.234");
    // French groups digits with the narrow no-break space U+202F, not with an ordinary space.
    EXPECT_EQ(NumberFormat::Grouped(1234, "French"), "1\u202F234");
    // The sign stays outside the grouping, so no separator follows the minus.
    EXPECT_EQ(NumberFormat::Grouped(-1000, "Japanese"), "-1,000");
}

// Runs the gallery in the full UI stage with twelve plain levels, L0 to L11. Each test calls Boot
// itself, so it can first put a stored record in place.
class GalleryTest : public UiStage
{
protected:
    void SetUp() override
    {
        // The base goes first, and its level records are then replaced by this fixture's own.
        UiStage::SetUp();
        // The window's static override index and reveal flag outlive a test, so they are reset on
        // both sides of it.
        Window_Gallery::ResetStatics();
        records.clear();
        for (int i = 0; i < 12; ++i)
            records.push_back({"L" + std::to_string(i), 2, 1});
    }
    void TearDown() override
    {
        Window_Gallery::ResetStatics();
        UiStage::TearDown();
    }
    // Dereferences the instance without a check, so it may be used only after Boot.
    Gallery& G() { return *Gallery::Instance(); }
    MemoryPreferences& Prefs() { return dynamic_cast<MemoryPreferences&>(engine.Preferences()); }
    std::string Stored() { return Prefs().GetString(Gallery::GALLERY_SAVE_KEY); }
    // Opens the window through the screen system, as the game does, and returns null if what is
    // found there is not a gallery window.
    Window_Gallery* OpenWindow()
    {
        ScreenSystem::ShowWindow(GameWindow::WindowId::Gallery, true);
        return dynamic_cast<Window_Gallery*>(ScreenSystem::FindWindow(GameWindow::WindowId::Gallery));
    }
    GalleryObjectDisplay* Current() { return G().m_CurrentDisplayObject.Get(); }
    // Maps the angle from 0..360 to -180..180, so a display turned out to the left reads -45 and
    // not 315.
    static float Yaw(const GalleryObjectDisplay& d)
    {
        float y = d.Object().GetTransform().LocalEulerAngles().y;
        return y > 180 ? y - 360 : y;
    }
};

TEST_F(GalleryTest, RecordPaddedToTheLevelsAndWrittenOncePerLevel)
{
    Boot();
    ASSERT_NE(Gallery::Instance(), nullptr);
    EXPECT_EQ(G().m_UnlockData.m_UnlockCount, std::vector<int>(12, 0));
    EXPECT_TRUE(G().m_UnlockData.m_UnlockedLevels.empty());
    EXPECT_FALSE(Prefs().HasKey(Gallery::GALLERY_SAVE_KEY)); // nothing written at start

    Gallery::OnLevelCompleted("L3");
    EXPECT_EQ(Stored(), R"({"m_UnlockCount":[0,0,0,0,0,0,0,0,0,0,0,0],"m_UnlockedLevels":["L3"]})");
    // Replacing the stored text by a marker makes a second write visible even if it would have
    // stored the same record.
    Prefs().SetString(Gallery::GALLERY_SAVE_KEY, "sentinel");
    Gallery::OnLevelCompleted("L3"); // a replay: nothing changes, nothing is written
    EXPECT_EQ(Stored(), "sentinel");
    EXPECT_EQ(Gallery::GetUnlockedGalleryObjectCount(), 1);
    // Slots follow the order of unlocking, not the level's place in the list: L3 was completed
    // first, so it fills slot 0.
    EXPECT_TRUE(Gallery::IsObjectUnlocked(0));
    EXPECT_FALSE(Gallery::IsObjectUnlocked(1));
    EXPECT_FALSE(Gallery::IsObjectUnlocked(-1));

    // A stored record of 10 entries grows to the 12 levels; one of 14 keeps its 14.
    for (int stored : {10, 14})
    {
        // Both directions matter: a record that is too short is padded with zeros, and one longer
        // than the level list is not cut, so no stored entries are lost.
        Data d;
        d.m_UnlockCount.assign(size_t(stored), 0);
        Prefs().SetString(Gallery::GALLERY_SAVE_KEY, d.ToJson());
        G().LoadUnlockData();
        EXPECT_EQ(int(G().m_UnlockData.m_UnlockCount.size()), std::max(stored, 12));
    }
}

TEST_F(GalleryTest, AnUnreadableRecordIsKeptAsideAndTheNextCompletionWritesAGoodOne)
{
    const std::string full = R"({"m_UnlockCount":[0,0,0,0],"m_UnlockedLevels":["L1","L2"]})";
    // Half of the text ends in the middle of the record, as after an interrupted write, and so
    // cannot be parsed.
    const std::string half = full.substr(0, full.size() / 2);
    // Stored before Boot, because the gallery reads its record while the scene starts.
    engine.Preferences().SetString(Gallery::GALLERY_SAVE_KEY, half);
    Log::Capture log;
    Boot();
    EXPECT_EQ(log.Count(LogLevel::Error, "[Gallery]"), 1);
    EXPECT_EQ(Prefs().GetString(Gallery::GALLERY_BACKUP_KEY), half);
    // The unreadable record counts as empty, and its counters are padded to the twelve levels as
    // on a fresh start.
    EXPECT_EQ(Gallery::GetUnlockedGalleryObjectCount(), 0);
    EXPECT_EQ(G().m_UnlockData.m_UnlockCount.size(), 12u);

    Gallery::OnLevelCompleted("L5");
    Data read;
    // Parsed back rather than compared as text: the point is that a readable record has replaced
    // the broken one.
    ASSERT_TRUE(Data::FromJson(Stored(), read)) << Stored();
    EXPECT_EQ(read.m_UnlockedLevels, std::vector<std::string>{"L5"});
    // The good write must not touch the copy that was set aside.
    EXPECT_EQ(Prefs().GetString(Gallery::GALLERY_BACKUP_KEY), half);
}

TEST_F(GalleryTest, SlotsShowTheirObjectOrTheLockAndTurnInAndOut)
{
    Boot();
    for (const char* name : {"L0", "L1", "L2", "L3", "L4", "L5"})
        Gallery::OnLevelCompleted(name);
    // Slot 5 is still counted as unlocked but names a level that does not exist, so there is no
    // object to build for it.
    G().m_UnlockData.m_UnlockedLevels[5] = "NoSuchLevel"; // its record has gone: the lock

    Gallery::ShowGalleryObject(4, true, false);
    GalleryObjectDisplay* four = Current();
    ASSERT_NE(four, nullptr);
    EXPECT_TRUE(G().m_Camera->Object().ActiveSelf());
    ASSERT_NE(four->DisplayedObject(), nullptr);
    EXPECT_EQ(four->DisplayedObject()->Name(), "Object L4");
    // The object has to be on the gallery's own layer, and it wears the wood the player has
    // currently chosen.
    EXPECT_EQ(four->DisplayedObject()->Layer(), Gallery::kLayer);
    EXPECT_EQ(four->DisplayedObject()->GetComponent<MeshRenderer>()->SharedMaterial(),
              GameController::GetWoodMaterial(SaveGame::EWoodUnlockType(SaveGame::GetCurrentWood())));
    EXPECT_NEAR(Yaw(*four), 45, 2); // the first turn step runs as the routine starts
    Seconds(1.0f);
    EXPECT_NEAR(Yaw(*four), 0, 0.01);

    // The handle shows when the display is destroyed; the raw pointer four must not be used after
    // that.
    Handle<GalleryObjectDisplay> old(four);
    Gallery::ShowGalleryObject(5, true, false);
    GalleryObjectDisplay* five = Current();
    ASSERT_NE(five->DisplayedObject(), nullptr);
    EXPECT_EQ(five->DisplayedObject()->Name(), "LockedIcon");
    Seconds(0.2f);
    // Part of the way through, both displays exist: the old one turns from 0 towards -45 while the
    // new one comes from 45 towards 0.
    EXPECT_LT(Yaw(*old), -10);
    EXPECT_GT(Yaw(*old), -45);
    EXPECT_GT(Yaw(*five), 10);
    EXPECT_LT(Yaw(*five), 45);
    Seconds(0.3f);
    EXPECT_FALSE(old); // turned out to -45 and gone
    EXPECT_NEAR(Yaw(*five), 0, 0.01);

    // Out-of-range slots show the lock; the reveal plays its sparkles and sound once.
    const int sounds = Audio().CountPlayed("gallery_unlock");
    // Slots count from 0, so 12 is the first one past the twelve levels. The third argument asks
    // for the reveal.
    Gallery::ShowGalleryObject(12, true, true);
    EXPECT_EQ(Current()->DisplayedObject()->Name(), "LockedIcon");
    EXPECT_TRUE(Current()->m_UnlockFX->IsPlaying());
    EXPECT_EQ(Audio().CountPlayed("gallery_unlock"), sounds + 1);
    Gallery::ShowGalleryObject(-1, false, false);
    // Without the reveal the sound count stays where it was, even though a new display appears.
    EXPECT_EQ(Audio().CountPlayed("gallery_unlock"), sounds + 1);

    // Closing while one turns out: the shown one goes at once, the leaving one when its turn ends.
    Handle<GalleryObjectDisplay> leaving = G().m_CurrentDisplayObject;
    // Showing slot 0 makes the display of slot -1 turn out, so for a moment there is one leaving
    // and one shown.
    Gallery::ShowGalleryObject(0, true, false);
    Handle<GalleryObjectDisplay> shown = G().m_CurrentDisplayObject;
    Gallery::CloseGalleryView();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(leaving);
    EXPECT_FALSE(G().m_Camera->Object().ActiveSelf());
    // The turn goes on after the view and its camera are closed, and the leaving display still
    // removes itself at its end.
    Seconds(0.5f);
    EXPECT_FALSE(leaving);
}

TEST_F(GalleryTest, WindowPagesWithWrapDelayAndReveal)
{
    Boot();
    for (const char* name : {"L0", "L1", "L2"})
        Gallery::OnLevelCompleted(name);
    Window_Gallery* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    // Three levels were completed, so slots 0 to 2 hold objects and 3 to 11 are locked. The labels
    // count from 1, the index from 0.
    EXPECT_EQ(w->m_UnlockedCountLabel->Text(), "3 / 12");
    EXPECT_EQ(w->m_CurrentLabel->Text(), "1 / 12");
    EXPECT_FALSE(w->m_LockedHint->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(Main()->Object().GetComponent<UiPanel>()->GetAlpha(), 0.0f); // the HUD is out of view

    w->OnPrevObject(); // from slot 0 to the last, moving backward
    // One step back from 0 wraps to 11, which is past the three unlocked slots, so the hint has to
    // appear.
    EXPECT_EQ(w->m_CurrentIndex, 11);
    EXPECT_TRUE(w->m_LockedHint->Object().ActiveSelf());
    w->OnPrevObject(); // within 0.45 s: refused
    EXPECT_EQ(w->m_CurrentIndex, 11);
    // Longer than the 0.45 s pause, so the next press is accepted again.
    Seconds(0.5f);
    w->OnNextObject(); // from the last to slot 0, moving forward
    EXPECT_EQ(w->m_CurrentIndex, 0);
    EXPECT_EQ(w->m_CurrentLabel->Text(), "1 / 12");

    w->CloseWindow();
    // The HUD is checked after one more frame, not straight after the call that closes the window.
    Frames(1);
    EXPECT_FLOAT_EQ(Main()->Object().GetComponent<UiPanel>()->GetAlpha(), 1.0f);
    EXPECT_FALSE(G().m_Camera->Object().ActiveSelf());

    // The reward entry: the newest object, revealed; closing goes on to the next level.
    std::vector<std::string> events;
    // Records the names of the UI events. The callback captures a local, so it is removed again
    // before the test ends.
    const int listener = GameController::s_UIEventListeners.Add([&](const std::string& n, const Value&, bool)
                                                                { events.push_back(n); });
    // Both statics have to be set before the window opens: they tell it which slot to start at and
    // that this slot is to be revealed.
    Window_Gallery::s_OverrideIndex = 2;
    Window_Gallery::s_JustUnlockedNewObject = true;
    const int sounds = Audio().CountPlayed("gallery_unlock");
    w = OpenWindow();
    EXPECT_EQ(w->m_CurrentIndex, 2);
    // Opening the window uses the index up, so a later visit does not jump to the same slot.
    EXPECT_EQ(Window_Gallery::s_OverrideIndex, -1);
    EXPECT_EQ(Audio().CountPlayed("gallery_unlock"), sounds + 1);
    w->CloseWindow();
    GameController::s_UIEventListeners.Remove(listener);
    // Exactly once: a second event would ask for the next level twice.
    EXPECT_EQ(std::count(events.begin(), events.end(), "OnButtonNextLevel"), 1);
    // Cleared by closing, so an ordinary visit afterwards does not lead on to the next level.
    EXPECT_FALSE(Window_Gallery::s_JustUnlockedNewObject);
}

// ---- the small scene components ----

class SceneComponentsTest : public ::testing::Test
{
protected:
    Engine engine;
    void SetUp() override
    {
        engine.Scenes().Register("T", [](Scene&) {});
        engine.Scenes().LoadAdditive("T");
        // One frame passes before the tests create their objects.
        engine.Step(kDt);
    }
    void TearDown() override { engine.Scenes().UnloadAll(); }
};

TEST_F(SceneComponentsTest, TimedDestructionAtZeroAndAtOneSecond)
{
    SceneObject* now = SceneObject::Create("Now");
    now->AddComponent<TimedDestruction>()->m_DestructionTime = 0;
    SceneObject* later = SceneObject::Create("Later");
    // The time keeps its default here, which the frame count below shows to be one second.
    later->AddComponent<TimedDestruction>();
    Handle<SceneObject> hNow(now), hLater(later);
    engine.Step(kDt);
    EXPECT_FALSE(hNow);
    // The step above already counted for both objects, so the loop starts from 1. The limit of 200
    // ends it if the object is never destroyed.
    int frames = 1;
    while (hLater && frames < 200)
    {
        engine.Step(kDt);
        ++frames;
    }
    EXPECT_EQ(frames, 61); // the first frame at which the timer is below 0
}

TEST_F(SceneComponentsTest, RenderQueueFollowsTheWidgetsBatch)
{
    SceneObject* ui = SceneObject::Create("Panel");
    auto* panel = ui->AddComponent<UiPanel>();
    auto* widget = SceneObject::Create("Widget", ui)->AddComponent<UiWidget>();
    // Builds an effect whose particles sit in a child object while the modifier is on the parent,
    // so the modifier has to reach the renderer below it.
    auto make = [&](RenderQueueModifier::RenderType type)
    {
        SceneObject* fx = SceneObject::Create("FX");
        auto* ps = SceneObject::Create("Sparks", fx)->AddComponent<ParticleSystem>();
        auto* m = fx->AddComponent<RenderQueueModifier>();
        m->m_target = widget;
        m->m_type = type;
        return std::make_pair(m, ps);
    };
    auto [front, frontPs] = make(RenderQueueModifier::RenderType::FRONT);
    auto [back, backPs] = make(RenderQueueModifier::RenderType::BACK);
    // Taken before the first frame, while the modifier has not yet changed anything.
    const auto shared = frontPs->SharedMaterial();
    for (int i = 0; i < 3; ++i)
        engine.Step(kDt);
    // The widget's batch draws at 3000: the effect in front gets one more, the one behind one
    // less.
    EXPECT_EQ(frontPs->GetMaterial()->renderQueue, 3001);
    EXPECT_EQ(backPs->GetMaterial()->renderQueue, 2999);
    EXPECT_NE(shared->renderQueue, 3001); // each renderer's own copy
    panel->SetDepth(4);
    for (int i = 0; i < 3; ++i)
        engine.Step(kDt);
    // Depth 4 moves the widget's batch to 3004, and the front effect follows it to 3004 + 1.
    EXPECT_EQ(front->LastQueue(), 3005);
    widget->SetEnabled(false); // in no batch: left as it was
    for (int i = 0; i < 3; ++i)
        engine.Step(kDt);
    EXPECT_EQ(front->LastQueue(), 3005);
}
