// The whole game through its widgets: the main scene, the screen system, the main screen and the
// built-in UI player on the shipped levels.
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiLocalization.h"
#include "game/Autoplay/UiAutoplayer.h"
#include "game/GameLayer.h"
#include "game/GameTestSupport.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Progression/GameSettings.h"
#include "game/Progression/SaveGame.h"
#include "game/Services/EventLog.h"
#include "game/UI/MainScene.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/Screen_Main.h"

#include <gtest/gtest.h>

#include <set>

using namespace Tollendal::Joinwright::UI;
using Tollendal::Joinwright::Gameplay::Level;
using Tollendal::Joinwright::Gameplay::LevelLoader;

namespace
{
class UiFlowTest : public GameTesting::GameTest
{
protected:
    Engine engine;
    void SetUp() override
    {
        Assets::SetRoot(JW_SOURCE_DIR "/assets");
        Random::Seed(3);
        Templates::Clear();
        RegisterGameContent();
        engine.Scenes().Register("MainScene", BuildMainScene);
        GameRunOptions o;
        BeginGameSession(o);
    }
    void TearDown() override
    {
        EndGameSession();
        engine.Scenes().UnloadAll();
        Templates::Clear();
    }
};
} // namespace

TEST_F(UiFlowTest, PlaysLevelsThroughTheWidgets)
{
    engine.Scenes().LoadAdditive("MainScene");
    SceneObject* player = SceneObject::Create("Autoplay");
    auto* autoplayer = player->AddComponent<UiAutoplayer>();
    EXPECT_TRUE(UiAutoplayer::IsActive());
    for (int i = 0; i < 60 * 400 && GameSessionCompletedLevels() < 3; ++i)
        engine.Step(1.0f / 60.0f);
    ASSERT_GE(GameSessionCompletedLevels(), 3);

    // The notice was accepted through its widgets; two level ends have been saved (the third
    // level has just been finished), each adding one star per piece of its level.
    EXPECT_TRUE(GameSettings::m_PrivacyPolicyAccepted);
    EXPECT_EQ(engine.Preferences().GetInt("Settings_PrivacyPolicyAccepted"), 1);
    EXPECT_EQ(SaveGame::GetCurrentLevel(), 3);
    const auto& order = LevelLoader::Get()->m_StartLevelOrder;
    ASSERT_GE(order.size(), 2u);
    const int pieces =
        int(order[0]->m_PuzzleObject->m_Pieces.size() + order[1]->m_PuzzleObject->m_Pieces.size());
    EXPECT_EQ(SaveGame::GetCurrentStars(), pieces % 10);
    std::set<int> ratings;
    for (auto r : autoplayer->PressedRatings())
        ratings.insert(int(r));
    EXPECT_EQ(ratings.size(), 5u);
    EXPECT_EQ(autoplayer->LevelsFinishedByKey(), 0);
}
