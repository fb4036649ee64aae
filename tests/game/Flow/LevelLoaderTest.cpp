/*
 * Checks which level record LevelLoader puts on stage and how it moves from one level to the next.
 * Five records, A to E, lie in a temporary asset folder; MakeLoader creates a loader with a start
 * order, and the first engine step puts the first level on stage. Up to the end of the start order
 * the saved level number picks the entry, and after that records are drawn at random. The loader's
 * queries are static, so a test keeps one loader alive at a time.
 */
#include "game/Gameplay/LevelLoader.h"
#include "FlowTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/GameTestSupport.h"
#include "game/Levels/PuzzleLevel.h"
#include "game/Progression/SaveGame.h"
#include "game/templates/GameTemplates.h"

#include <gtest/gtest.h>

#include <set>

using namespace Tollendal::Joinwright::Gameplay;
using EngineTesting::EngineTest;
using FlowTesting::TempLevelAssets;

namespace
{
constexpr float kDt = 1.0f / 64.0f;
}

class LevelLoaderTest : public GameTesting::GameEngineTest
{
protected:
    void SetUp() override
    {
        Random::Seed(5);
        RegisterGameplayTemplates();
        SceneObject::Create("Systems")->AddComponent<SaveGame>();
    }
    // The records are loaded once the component is added, and SetStartOrder looks its names up in
    // them straight away. Template and order must both be set before the first step, which builds
    // the level.
    LevelLoader* MakeLoader(const std::vector<std::string>& startOrder)
    {
        auto* loader = SceneObject::Create("LevelLoader")->AddComponent<LevelLoader>();
        loader->m_BasePuzzleLevelTemplate = std::string(GameplayTemplates::kBaseLevelTemplate);
        loader->SetStartOrder(startOrder);
        return loader;
    }
    // Gives "(none)" when no level stands or its root has no PuzzleLevel, so that a failed
    // comparison prints something readable.
    static std::string OnStage(const LevelLoader* loader)
    {
        SceneObject* root = loader->CurrentLevelObject();
        PuzzleLevel* puzzle = root ? root->GetComponent<PuzzleLevel>() : nullptr;
        return puzzle ? puzzle->GetLevelName() : std::string("(none)");
    }
    TempLevelAssets assets{{{"A"}, {"B"}, {"C"}, {"D"}, {"E"}}};
};

TEST_F(LevelLoaderTest, SavedLevelPicksItsStartOrderEntry)
{
    // Level numbers count from 1: saved level 2 takes index 1 of the order, which is "D".
    for (auto [saved, expected] : {std::pair{1, "B"}, std::pair{2, "D"}, std::pair{3, "A"}})
    {
        SaveGame::SetCurrentLevel(saved);
        LevelLoader* loader = MakeLoader({"B", "D", "A"});
        ASSERT_EQ(LevelLoader::GetTotalLevelCount(), 5);
        Step(1, kDt); // the first level is put on stage before the loader's first frame
        EXPECT_EQ(OnStage(loader), expected) << "saved level " << saved;
        // The level is a root object of its own and would outlive its loader, so both are
        // destroyed, at once, before the next round makes a new loader.
        SceneObject::DestroyImmediate(loader->CurrentLevelObject());
        SceneObject::DestroyImmediate(&loader->Object());
    }
}

TEST_F(LevelLoaderTest, AfterTheStartOrderLevelsAreRandomAndNeverRepeatBackToBack)
{
    // Level 3 is the last entry of the start order, so the very next level is the first random
    // one.
    SaveGame::SetCurrentLevel(3);
    LevelLoader* loader = MakeLoader({"B", "D", "A"});
    Step(1, kDt);
    ASSERT_EQ(OnStage(loader), "A");

    std::set<std::string> seen;
    std::string previous = "A";
    for (int i = 0; i < 60; ++i)
    {
        LevelLoader::LoadNextLevel(); // the game scene alone moves the number on itself
        EXPECT_EQ(LevelLoader::GetLevelNumber(), 4 + i);
        // Read without a step in between, because LoadNextLevel has the new level standing when it
        // returns.
        const std::string now = OnStage(loader);
        EXPECT_NE(now, previous) << "draw " << i;
        seen.insert(now);
        previous = now;
        Step(1, kDt);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "C", "D", "E"}));
    // ... in memory only: a designer running the game scene leaves the player's progress alone.
    EXPECT_EQ(SaveGame::GetCurrentLevel(), 3);
    // The SetCurrentLevel call at the top leaves the key unwritten as well, so nothing in this
    // test reaches the preferences.
    EXPECT_FALSE(engine.Preferences().HasKey("CurrentLevel"));
}

TEST_F(LevelLoaderTest, TheOldLevelIsGoneWhenLoadNextLevelReturns)
{
    LevelLoader* loader = MakeLoader({});
    Step(2, kDt);
    // The handle turns false once its object is destroyed; a raw pointer could not be asked.
    Handle<SceneObject> old(loader->CurrentLevelObject());
    ASSERT_TRUE(old);
    LevelLoader::LoadNextLevel();
    EXPECT_FALSE(old) << "destroyed at once, not at the end of the frame";
    ASSERT_NE(loader->CurrentLevelObject(), nullptr);
    Scene* scene = loader->Object().GetScene();
    int levels = 0;
    for (int i = 0; i < scene->RootCount(); ++i)
        if (scene->Root(i)->GetComponent<PuzzleLevel>()) ++levels;
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(loader->CurrentLevelObject()->Parent(), nullptr) << "the level sits at the scene root";
}

TEST_F(LevelLoaderTest, UnknownStartOrderNamesAreReportedAndSkipped)
{
    Log::Capture capture;
    LevelLoader* loader = MakeLoader({"C", "Nowhere", "E"});
    EXPECT_EQ(capture.Count(LogLevel::Warning, "\"Nowhere\""), 1);
    // An unknown name leaves no gap. The order closes up to "C", "E", so saved level 2 means "E".
    ASSERT_EQ(loader->m_StartLevelOrder.size(), 2u);
    SaveGame::SetCurrentLevel(2);
    Step(1, kDt);
    EXPECT_EQ(OnStage(loader), "E");
}

TEST_F(LevelLoaderTest, LookupsByNameTakeTheFirstMatch)
{
    LevelLoader* loader = MakeLoader({});
    // Same name and same shape as the loaded "B", so only the pointer tells the two apart. It goes
    // to the end of the list, behind the original at index 1.
    auto twin = std::make_shared<PuzzleLevelData>(FlowTesting::MakeRecord({"B"}));
    loader->m_AllLevels.push_back(twin);
    EXPECT_NE(LevelLoader::GetPuzzleLevelData("B"), twin);
    EXPECT_EQ(LevelLoader::GetPuzzleLevelData("B"), loader->m_AllLevels[1]);
    EXPECT_EQ(LevelLoader::GetPuzzleLevelData("Z"), nullptr);
}

TEST_F(LevelLoaderTest, WithoutALoaderTheQueriesAreNeutral)
{
    EXPECT_EQ(LevelLoader::GetTotalLevelCount(), 0);
    EXPECT_EQ(LevelLoader::GetPuzzleLevelData("A"), nullptr);
    const AnimationCurve curve = LevelLoader::GetPlankAnimationCurve();
    // The fallback curve has to be flat outside 0 to 1 as well, hence the times -1 and 4.
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 4.0f})
        EXPECT_FLOAT_EQ(curve.Evaluate(t), 0.0f);
    LevelLoader::LoadNextLevel(); // nothing to do, nothing to break
    EXPECT_EQ(SaveGame::GetCurrentLevel(), 1);
}

TEST_F(LevelLoaderTest, ASingleRecordIsPlayedAgainRatherThanDrawnForEver)
{
    LevelLoader* loader = MakeLoader({});
    // Cut down before the first step, so the opening level already comes from a list of one. A
    // draw that kept refusing the previous level would never end here.
    loader->m_AllLevels.resize(1);
    Step(1, kDt);
    const std::string first = OnStage(loader);
    LevelLoader::LoadNextLevel();
    EXPECT_EQ(OnStage(loader), first);

    // With no records left the old level is still taken down; an error is logged and the stage
    // stays empty.
    loader->m_AllLevels.clear();
    Log::Capture capture;
    LevelLoader::LoadNextLevel();
    EXPECT_EQ(capture.Count(LogLevel::Error, "no level record"), 1);
    EXPECT_EQ(loader->CurrentLevelObject(), nullptr);
}
