/*
 * Exercises the game controller through its static entry points: where it puts the camera, which
 * objects the fingers hit, how UI events travel and what its look tables hold. Each test starts on
 * the stage's engine, which already carries one controller, then changes the screen, touches or
 * scene and steps frames where the result is only gathered during an update. Touch tests build box
 * targets along the camera's axis and read the list of touched objects after the step. Event tests
 * compare what a receiver component got with the record that the stage's listener keeps in
 * uiEvents.
 */
#include "GameplayRig.h"

#include "engine/physics/Physics.h"
#include "game/UI/ScreenSystem.h"

using namespace GameplayRig;
using Tollendal::Joinwright::UI::ScreenSystem;

namespace
{
/// Receives one UI event and counts it.
class EventReceiver : public Component
{
public:
    int calls = 0;
    Vec3 lastPosition{0};
    void OnPieceCompleted(Vec3 p)
    {
        ++calls;
        lastPosition = p;
    }
    JW_MESSAGE_TABLE();
};

// The table is a function-local static, built on the first call and shared by every receiver. A
// handler has to be listed here under the name that SendUIEvent is given, or the broadcast cannot
// find it.
const MessageTable& EventReceiver::Messages() const
{
    static const MessageTable table({JW_HANDLER(EventReceiver, OnPieceCompleted)});
    return table;
}

class GameControllerTest : public Stage
{
protected:
    // Looked up afresh on each call, so it turns null once the controller object is destroyed.
    GameController* Controller() { return GameController::Instance(); }

    /// A unit box collider at `z` on the camera's axis, optionally carrying a screw at progress 0 or 1.
    SceneObject* Target(const char* name, float x, float z, int screwState = -1)
    {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform().SetPosition({x, 0.0f, z});
        o->AddComponent<BoxCollider>()->size = Vec3(0.5f);
        // The default of -1 leaves the target without a screw. 0 adds an unfinished one, and 1
        // adds one that SeatScrews drives home.
        if (screwState >= 0)
        {
            SceneObject* moving = SceneObject::Create("Moving", o);
            Screw* s = o->AddComponent<Screw>();
            s->m_Screw = moving;
            s->m_ScrewDepth = 0.1f;
            // Seating is only noted here. SeatScrews writes the position after the screw's
            // start-up and drop-in have had their frames.
            screwsToSeat.push_back({moving, screwState == 1});
        }
        return o;
    }

    /// Lets the screws set up and drop into place, then seats those asked for.
    void SeatScrews()
    {
        // At 60 frames a second this is 18 steps. Call it after the last Target, since a screw
        // added later would get neither the frames nor the seating.
        Seconds(0.3f);
        // A local y of -0.1 equals the m_ScrewDepth of 0.1 set in Target, so progress becomes 0.1
        // / 0.1 = 1.
        for (auto& [moving, seat] : screwsToSeat)
            if (seat) moving->GetTransform().SetLocalPosition({0, -0.1f, 0});
    }

    std::vector<std::pair<SceneObject*, bool>> screwsToSeat;
};

TEST_F(GameControllerTest, CameraPositionFollowsTheAspectBands)
{
    struct Case
    {
        int width, height;
        Vec3 expected;
    };
    const Vec3 stored{1.0f, 2.0f, 3.0f};
    // The bands are chosen by width / height. 0.45 and 0.44 straddle one limit; another lies
    // between the 0.5625 of the next test, which also gives z = -1.45, and the 0.57 here.
    const Case cases[] = {
        {850, 1000, stored},                // 0.85: the position stored in the scene
        {570, 1000, {0.0f, -0.5f, -2.5f}},  // 0.57
        {450, 1000, {0.0f, -0.5f, -1.45f}}, // 0.45
        {440, 1000, {0.0f, -0.5f, -3.5f}},  // 0.44
    };
    SceneObject* cam = SceneObject::Create("GameCamera");
    cam->AddComponent<Camera>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        engine.Screen().width = c.width;
        engine.Screen().height = c.height;
        // Every case starts from the stored position again. Otherwise a case could pass on what
        // the one before it left behind, and the first band would have nothing to preserve.
        cam->GetTransform().SetPosition(stored);
        GameController::Init();
        EXPECT_EQ(cam->GetTransform().Position(), c.expected);
    }
    EXPECT_EQ(Controller()->GetGameCamera(), cam->GetComponent<Camera>());
}

// No camera is created here, so the one found after the first step comes from the controller,
// already placed for the current aspect.
TEST_F(GameControllerTest, WithoutUiTheControllerBringsItsOwnCamera)
{
    engine.Screen().width = 540;
    engine.Screen().height = 960; // 0.5625: the 9:16 band
    engine.Step(kDt);
    Camera* cam = Controller()->GetGameCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->Object().Name(), "GameCamera");
    EXPECT_EQ(cam->GetTransform().Position(), Vec3(0.0f, -0.5f, -1.45f));
}

// Hits come back nearest first. Screw A uses up the finger's one unfinished screw, so Screw B at z
// = 7 is left out, while the finished screw at z = 8 counts as an ordinary object.
TEST_F(GameControllerTest, EachFingerTakesOneUnfinishedScrewAndEverythingElseItHits)
{
    engine.Step(kDt); // camera at the origin's axis, looking along +z
    SceneObject* firstScrew = Target("Screw A", 0, 5, 0);
    SceneObject* other = Target("Other", 0, 6);
    Target("Screw B", 0, 7, 0);
    SceneObject* seated = Target("Seated", 0, 8, 1);
    SeatScrews();

    const Vec2 centre(engine.Screen().width * 0.5f, engine.Screen().height * 0.5f);
    Camera* cam = Controller()->GetGameCamera();
    // The aspect bands can leave the camera at y = -0.5, but the targets sit at y = 0. From the
    // origin, the ray through the screen centre passes through all four boxes.
    cam->GetTransform().SetPosition({0, 0, 0});
    engine.Touch().FingerDown(1, centre);
    engine.Step(kDt);

    const auto& touched = GameController::GetTouchedObjects();
    ASSERT_EQ(touched.size(), 3u);
    EXPECT_EQ(touched[0].Get(), firstScrew);
    EXPECT_EQ(touched[1].Get(), other);
    EXPECT_EQ(touched[2].Get(), seated);

    engine.Touch().FingerUp(1, centre);
    // Checked two frames after the lift, so the test does not settle whether the lifting frame
    // itself still reports hits.
    Frames(2);
    EXPECT_TRUE(GameController::GetTouchedObjects().empty());
}

TEST_F(GameControllerTest, AFingerOverTheUserInterfaceIsSkipped)
{
    engine.Step(kDt);
    Controller()->GetGameCamera()->GetTransform().SetPosition({0, 0, 0});
    SceneObject* centreTarget = Target("Centre", 0, 5);
    const Vec2 centre(engine.Screen().width * 0.5f, engine.Screen().height * 0.5f);
    // The button shares the centre's height, so its ray stays at y = 0, the only height at which
    // Target places boxes.
    const Vec2 button(centre.x + 60.0f, centre.y);
    const Ray buttonRay = Controller()->GetGameCamera()->ScreenPointToRay(button);
    // Standing five units along the button's own ray, this box would be hit if finger 1 were not
    // skipped.
    SceneObject* buttonTarget = Target("Behind Button", buttonRay.GetPoint(5).x, buttonRay.GetPoint(5).z);
    // The centre is 60 pixels from the button, well outside the 5 pixel radius, so only finger 1
    // counts as over the UI.
    engine.Touch().SetOverUiQuery([button](Vec2 p) { return glm::length(p - button) < 5.0f; });

    engine.Touch().FingerDown(1, button);
    engine.Touch().FingerDown(2, centre);
    engine.Step(kDt);
    const auto& touched = GameController::GetTouchedObjects();
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0].Get(), centreTarget);
    EXPECT_NE(touched[0].Get(), buttonTarget);
}

TEST_F(GameControllerTest, UiEventsAreDroppedWithoutUiAndBroadcastWithIt)
{
    Log::Capture log;
    // With no screen system the event is dropped without an error, yet the listener still hears of
    // it, with delivered false.
    GameController::SendUIEvent("OnLevelCompleted");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ASSERT_EQ(uiEvents.size(), 1u);
    EXPECT_FALSE(uiEvents[0].second);

    SceneObject* uiTree = SceneObject::Create("UI Camera");
    SceneObject* uiRoot = SceneObject::Create("UI Root", uiTree);
    // The receiver's screen is a sibling of UI Root, not a child, so the broadcast must reach
    // beyond what hangs below m_UIRoot.
    SceneObject* screen = SceneObject::Create("Screen_Main", uiTree);
    EventReceiver* receiver = screen->AddComponent<EventReceiver>();
    SceneObject* systemObject = SceneObject::Create("ScreenSystem");
    systemObject->AddComponent<ScreenSystem>()->m_UIRoot = uiRoot;

    GameController::SendUIEvent("OnPieceCompleted", Vec3(1, 2, 3));
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(receiver->lastPosition, Vec3(1, 2, 3));
    EXPECT_TRUE(uiEvents.back().second);

    // Once a UI exists, an event that no component handles is logged as an error, unlike the
    // silent drop above.
    GameController::SendUIEvent("NobodyListens");
    EXPECT_EQ(log.Count(LogLevel::Error, "NobodyListens"), 1);
}

TEST_F(GameControllerTest, TouchedObjectsWithoutControllerCreateOne)
{
    SceneObject::DestroyImmediate(controllerObject);
    ASSERT_EQ(GameController::Instance(), nullptr);
    // Asked before GetTouchedObjects, which creates a controller and would end the state under
    // test.
    EXPECT_EQ(GameController::GetWoodMaterial(SaveGame::EWoodUnlockType::Oak), nullptr);
    const auto& touched = GameController::GetTouchedObjects();
    EXPECT_TRUE(touched.empty());
    ASSERT_NE(GameController::Instance(), nullptr);
    EXPECT_EQ(GameController::Instance()->Object().Name(), "GameController");
}

TEST_F(GameControllerTest, LookTablesHoldSixDistinctEntriesEach)
{
    const GameController* c = Controller();
    // The sizes are asserted first because the loop below indexes all three tables up to 5.
    ASSERT_EQ(c->m_WoodMaterials.size(), 6u);
    ASSERT_EQ(c->m_ScrewHeads.size(), 6u);
    ASSERT_EQ(c->m_ScrewMaterials.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(c->m_ScrewHeads[size_t(i)], nullptr);
        EXPECT_GT(c->m_ScrewHeads[size_t(i)]->VertexCount(), 0);
        EXPECT_TRUE(c->m_WoodMaterials[size_t(i)]->HasColor("_Color"));
        // Comparing only with earlier entries covers each of the 15 pairs once and never an entry
        // with itself.
        for (int j = 0; j < i; ++j)
        {
            EXPECT_NE(c->m_WoodMaterials[size_t(i)]->name, c->m_WoodMaterials[size_t(j)]->name);
            EXPECT_NE(c->m_ScrewHeads[size_t(i)]->name, c->m_ScrewHeads[size_t(j)]->name);
            EXPECT_NE(c->m_ScrewMaterials[size_t(i)]->name, c->m_ScrewMaterials[size_t(j)]->name);
        }
    }
    // The missing save game's -1 answers the default finish.
    EXPECT_EQ(GameController::GetWoodMaterial(SaveGame::EWoodUnlockType(-1)), c->m_WoodMaterials[0]);
}
} // namespace
