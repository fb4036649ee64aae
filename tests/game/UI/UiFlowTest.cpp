// The whole game through its widgets: the main scene, the screen system, the main screen and the
// built-in UI player on the shipped levels.
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiLocalization.h"
#include "game/GameLayer.h"
#include "game/Gameplay/Level.h"
#include "game/Progression/GameSettings.h"
#include "game/Progression/SaveGame.h"
#include "game/Services/EventLog.h"
#include "game/UI/MainScene.h"
#include "game/UI/Screen_Main.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/UiAutoplayer.h"

#include <gtest/gtest.h>

using namespace Tollendal::Joinwright::UI;
using Tollendal::Joinwright::Gameplay::Level;

namespace
{
class UiFlowTest : public ::testing::Test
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
    player->AddComponent<UiAutoplayer>();
    for (int i = 0; i < 60 * 400 && GameSessionCompletedLevels() < 3; ++i) engine.Step(1.0f / 60.0f);
    EXPECT_GE(GameSessionCompletedLevels(), 3);
    fprintf(stderr, "level %d coins %d stars %d accepted %d\n", SaveGame::GetCurrentLevel(), SaveGame::GetCurrentCoins(),
            SaveGame::GetCurrentStars(), int(GameSettings::m_PrivacyPolicyAccepted));
}
