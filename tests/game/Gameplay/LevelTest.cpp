/*
 * Plays levels built from in-code records and checks the board's rules: the order in which
 * outlines ask for pieces, the events sent per plank, vibration, completion and the answers given
 * when no board exists. A piece goes through a fixed cycle: its outline is active, it is dropped,
 * its plank becomes the active one, it is screwed in, and only then does the next outline appear.
 * Tests drive that cycle through the static Level functions and step frames in between. They read
 * results from the uiEvents list and the recording haptics, audio and analytics services.
 */
#include "GameplayRig.h"

#include "game/Progression/SaveGame.h"

#include <algorithm>

using namespace GameplayRig;

namespace
{
class LevelTest : public Stage
{
protected:
    RecordingAnalytics& Analytics() { return dynamic_cast<RecordingAnalytics&>(engine.Analytics()); }

    /// Plays the loaded level through at PERFECT; returns the piece order the outlines asked for.
    std::vector<int> PlayThrough()
    {
        std::vector<int> order;
        // The guard bounds a level that never runs out of outlines; the level played here has four
        // pieces.
        for (int guard = 0; guard < 16 && Level::GetActiveOutlinePieceIndex() >= 0; ++guard)
        {
            order.push_back(Level::GetActiveOutlinePieceIndex());
            Plank* p = PlankOfPiece(order.back());
            p->OnShapeDropped(order.back());
            EXPECT_EQ(Level::GetActiveOutlinePieceIndex(), -1); // placed; the next outline waits
            EXPECT_TRUE(StepUntil([&] { return Level::GetActivePlank() == p; }));
            Seconds(0.3f);
            // Still -1 while the plank waits for its screws; the next outline appears only after
            // ScrewActiveIn has handed this plank over.
            EXPECT_EQ(Level::GetActiveOutlinePieceIndex(), -1);
            ScrewActiveIn(Screw::PERFECT);
        }
        return order;
    }
};

TEST_F(LevelTest, OutlinesAskForEveryPieceOnceInARandomOrder)
{
    std::vector<std::vector<int>> orders;
    for (uint64_t seed = 1; seed <= 6; ++seed)
    {
        // Seeded before loading, so that each of the six runs draws its own order and a failure
        // can be repeated.
        Random::Seed(seed);
        SceneObject* root = LoadLevel(RecordWithScrews({1, 1, 1, 1}));
        // The list lives as long as the fixture, so without clearing it the counts below would add
        // up over the six levels.
        uiEvents.clear();
        std::vector<int> order = PlayThrough();
        EXPECT_EQ(CountEvents("PlankScrewedIn"), 4);
        EXPECT_EQ(CountEvents("OnPieceCompleted"), 4);
        // Sorting a copy shows that each index came up exactly once, while the original order is
        // kept for the comparison after the loop.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3}));
        // Completion is noticed in the level's own update, so one more frame is needed after the
        // last hand-over.
        engine.Step(kDt);
        EXPECT_TRUE(Level::HasLevelBeenCompleted());
        orders.push_back(order);
        SceneObject::DestroyImmediate(root);
    }
    // std::unique only drops neighbouring duplicates, hence the sort. What is left is the number
    // of distinct orders; six equal runs would give 1 and fail.
    std::sort(orders.begin(), orders.end());
    EXPECT_GT(std::unique(orders.begin(), orders.end()) - orders.begin(), 1); // not always the same order
}

TEST_F(LevelTest, VibrationSoftensAndSharpensAsThePlankGoesIn)
{
    LoadLevel(RecordWithScrews({1}));
    Plank* p = DropActivePiece();
    ASSERT_NE(p, nullptr);
    p->GetScrews()[0]->m_ScrewDuration = 1.0f; // PERFECT: progress grows by dt per frame
    struct Case
    {
        float progress, intensity, sharpness;
    };
    // Each pass makes two steps of 0.25 s, so progress is 0 in the first case and 0.5 in the
    // second. Both points fit intensity 1 - 0.8p and sharpness 0.6 + 0.4p: at 0.5 that is 0.6 and
    // 0.8.
    for (const Case c : {Case{0.0f, 1.0f, 0.6f}, Case{0.5f, 0.6f, 0.8f}})
    {
        SCOPED_TRACE(c.progress);
        ASSERT_NEAR(p->GetOverallProgressValue(), c.progress, 1e-5f);
        Level::ScrewActivePlank(Screw::PERFECT);
        // Read before any step, because ScrewActivePlank sends the vibration request within the
        // call itself.
        const RecordingHaptics::Call* last = Haptics().Last("continuous");
        ASSERT_NE(last, nullptr);
        EXPECT_NEAR(last->intensity, c.intensity, 1e-5f);
        EXPECT_NEAR(last->sharpness, c.sharpness, 1e-5f);
        EXPECT_FLOAT_EQ(last->seconds, 1.25f);
        EXPECT_EQ(last->impact, HapticImpact::Medium);
        engine.Step(0.25f);
        Level::ScrewActivePlank(Screw::PERFECT);
        engine.Step(0.25f);
    }
    // The two cases should already have brought progress to about 1; this takes up any remainder
    // left by rounding.
    while (p->GetOverallProgressValue() < 1.0f)
    {
        Level::ScrewActivePlank(Screw::PERFECT);
        engine.Step(0.25f);
    }
    engine.Step(0.25f); // the plank's own step finishes it
    // Counted just before the final call, so that a request made by the hand-over itself would
    // show.
    const int requests = Haptics().CountOp("continuous");
    Level::ScrewActivePlank(Screw::PERFECT); // p = 1: handed over, no vibration
    EXPECT_EQ(Haptics().CountOp("continuous"), requests);
    EXPECT_EQ(CountEvents("PlankScrewedIn"), 1);
    EXPECT_EQ(Level::GetActivePlank(), nullptr);
}

TEST_F(LevelTest, AFinishedPieceIsReportedBeforeItsPlankIsHandedOver)
{
    // Held every frame as the screw button does, at each frame length: "OnPieceCompleted" comes
    // first, "PlankScrewedIn" (and the next outline) after it, once per plank.
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.1f})
    {
        SCOPED_TRACE(dt);
        uiEvents.clear();
        SceneObject* root = LoadLevel(RecordWithScrews({1, 2, 3}));
        for (int guard = 0; guard < 3 && Level::GetActiveOutlinePieceIndex() >= 0; ++guard)
        {
            ASSERT_NE(DropActivePiece(), nullptr);
            // Written out instead of using ScrewActiveIn, which always steps by kDt and would
            // ignore the frame length under test.
            for (int i = 0; i < 2000 && Level::GetActivePlank(); ++i)
            {
                Level::ScrewActivePlank(Screw::PERFECT);
                engine.Step(dt);
            }
        }
        // Other events may be recorded too, so only the two whose order matters are kept.
        std::vector<std::string> order;
        for (const auto& e : uiEvents)
            if (e.first == "OnPieceCompleted" || e.first == "PlankScrewedIn") order.push_back(e.first);
        EXPECT_EQ(order, (std::vector<std::string>{"OnPieceCompleted", "PlankScrewedIn", "OnPieceCompleted",
                                                   "PlankScrewedIn", "OnPieceCompleted", "PlankScrewedIn"}));
        SceneObject::DestroyImmediate(root);
        engine.Step(dt);
    }
}

TEST_F(LevelTest, ReleasingF3CompletesTheLevelWithAllItsEffects)
{
    SceneObject* systems = SceneObject::Create("Systems");
    systems->AddComponent<SaveGame>();
    // The analytics event carries this number as its "Level" value, so it is set before the level
    // can complete.
    SaveGame::SetCurrentLevel(7);
    SceneObject* root = LoadLevel(RecordWithScrews({2, 3}));
    Seconds(1.0f); // the board slides in by itself without a UI
    EXPECT_LT(glm::length(root->GetTransform().LocalPosition() - Vec3(0.0f, 0.59f, 15.98f)), 1e-4f);
    EXPECT_EQ(Audio().CountPlayed("whoosh"), 1);

    // Holding the key for a frame must do nothing; the release is what completes the level.
    engine.Input().PressKey(Key::F3);
    engine.Step(kDt);
    EXPECT_FALSE(Level::HasLevelBeenCompleted());
    engine.Input().ReleaseKey(Key::F3);
    engine.Step(kDt);
    ASSERT_TRUE(Level::HasLevelBeenCompleted());

    ASSERT_EQ(Analytics().events.size(), 1u);
    EXPECT_EQ(Analytics().events[0].name, "LevelCompleted");
    EXPECT_EQ(Analytics().events[0].pairs, (AnalyticsPairs{{"Level", "7"}}));
    SceneObject* end = root->Find("Level End Animation");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->GetComponentsInChildren<MeshRenderer>(true).size() >= 2u, true); // both wood pieces
    // Plank names count from 1 while piece indices count from 0, so these are pieces 0 and 1. They
    // are hidden because the end animation shows wood pieces of its own.
    EXPECT_FALSE(root->Find("Plank 1")->ActiveSelf());
    EXPECT_FALSE(root->Find("Plank 2")->ActiveSelf());

    // Together with the next wait this brackets the event: it is sent between 3.4 and 3.6 seconds
    // after completion.
    Seconds(3.4f);
    EXPECT_EQ(CountEvents("OnLevelCompleted"), 0);
    Seconds(0.2f);
    EXPECT_EQ(CountEvents("OnLevelCompleted"), 1);
    // Runs well past the end to show that completion is not reported a second time.
    Seconds(5.0f);
    EXPECT_EQ(Analytics().events.size(), 1u); // completed once
}

TEST_F(LevelTest, APlayTestHandsBackToTheEditorInsteadOfEnding)
{
    float resumeDelay = -1.0f;
    Level::s_IsPlayTesting = [] { return true; };
    // Captures a local by reference, so the hook is valid only while this test body runs. The
    // stage's TearDown removes both hooks.
    Level::s_ResumeEditing = [&](float d) { resumeDelay = d; };
    SceneObject* root = LoadLevel(RecordWithScrews({1}));
    Seconds(1.0f);
    // Press and release both arrive before a single step, which is enough for the release to be
    // seen.
    engine.Input().TapKey(Key::F3);
    engine.Step(kDt);
    EXPECT_FLOAT_EQ(resumeDelay, 2.0f);
    EXPECT_TRUE(Analytics().events.empty());
    EXPECT_EQ(root->Find("Level End Animation"), nullptr);
    Seconds(4.0f);
    EXPECT_EQ(CountEvents("OnLevelCompleted"), 0);
    // The board has left its resting place at (0, 0.59, 15.98) and slid down out of view, with no
    // end animation and no completion event.
    EXPECT_LT(glm::length(root->GetTransform().LocalPosition() - Vec3(0.0f, -18.89f, 8.22f)), 1e-4f);
}

TEST_F(LevelTest, TotalProgressIsTheMeanOfThePlanks)
{
    LoadLevel(RecordWithScrews({1, 1, 1}));
    // One screw per plank makes a plank's progress that of its screw: (1 + 0.5 + 0) / 3 = 0.5.
    const float targets[] = {1.0f, 0.5f, 0.0f};
    for (int piece = 0; piece < 3; ++piece)
    {
        // Give each plank one seated screw stand-in at the wanted progress.
        Plank* p = PlankOfPiece(piece);
        SceneObject* moving = SceneObject::Create("Moving", p->m_ScrewPositions[0]->Object().Parent());
        Screw* s = moving->Parent()->AddComponent<Screw>();
        s->m_Screw = moving;
        s->m_ScrewDepth = 0.2f;
        PlankTestAccess::Screws(*p).emplace_back(s);
        engine.Step(kDt);
        // Moved after the step, once the screw has had a frame to start. For the second plank y is
        // -0.1, and 0.1 / 0.2 gives 0.5.
        moving->GetTransform().SetLocalPosition({0.0f, -0.2f * targets[piece], 0.0f});
    }
    EXPECT_NEAR(Level::GetTotalLevelProgress(), 0.5f, 1e-5f);
}

TEST_F(LevelTest, PiecesThatCanNeverBeFinishedAreReported)
{
    // Piece 1 has no screws.
    LoadLevel(RecordWithScrews({1, 0, 2}));
    EXPECT_EQ(Level::GetUnfinishablePieceIndex(), 1);
    EXPECT_FALSE(PlankOfPiece(1)->HasScrews());
    EXPECT_TRUE(PlankOfPiece(0)->CanEverFinish());

    // Without the outline template no piece can be dropped.
    SceneObject::DestroyImmediate(&Level::Instance()->Object());
    // Must come before the load, since planks take their outline from this template while the
    // level builds. The next test's SetUp registers it again.
    Templates::Unregister(std::string(GameplayTemplates::kOutlineTemplate));
    // Capturing starts before the load so that the errors raised during the build are counted, at
    // least one for each of the two planks.
    Log::Capture log;
    LoadLevel(RecordWithScrews({1, 1}));
    // Neither piece can be finished now, and the lowest index is the one reported.
    EXPECT_EQ(Level::GetUnfinishablePieceIndex(), 0);
    EXPECT_FALSE(PlankOfPiece(0)->HasOutline());
    EXPECT_GE(log.Count(LogLevel::Error, "Piece_Outline_Prefab"), 2);
    ASSERT_EQ(Level::GetActiveOutlines().size(), 1u);
    EXPECT_EQ(Level::GetActiveOutlines()[0], nullptr); // the empty entry of the outline-less plank
}

// No level is loaded, so every query must give its empty value. Index queries answer -1, because 0
// would name a real piece.
TEST_F(LevelTest, EntryPointsAnswerNeutrallyWithoutABoard)
{
    EXPECT_EQ(Level::Instance(), nullptr);
    EXPECT_EQ(Level::GetTotalLevelProgress(), 0.0f);
    EXPECT_EQ(Level::GetPieceMeshOffset(0), Vec3(0.0f));
    EXPECT_EQ(Level::GetPiecePreviewTexture(0), nullptr);
    EXPECT_EQ(Level::GetWoodPieceMesh(0), nullptr);
    EXPECT_EQ(Level::GetPieceCount(), 0);
    EXPECT_FALSE(Level::HasLevelBeenCompleted());
    EXPECT_EQ(Level::GetTutorialScrewPosition(), Vec3(0.0f));
    EXPECT_TRUE(Level::GetActiveOutlines().empty());
    EXPECT_EQ(Level::GetActiveOutlinePieceIndex(), -1);
    EXPECT_EQ(Level::GetUnfinishablePieceIndex(), -1);
    // These calls return nothing, so the test asks that they get through without a board and that
    // no vibration is requested.
    Level::ScrewActivePlank(Screw::PERFECT);
    Level::MoveGameboardIn();
    Level::SetWoodMaterials();
    Level::SetScrewHeadMesh();
    EXPECT_EQ(Haptics().CountOp("continuous"), 0);
}
} // namespace
