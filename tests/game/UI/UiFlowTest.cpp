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
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Progression/GameSettings.h"
#include "game/Progression/SaveGame.h"
#include "game/Services/EventLog.h"
#include "game/UI/MainScene.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/Screen_Main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace Tollendal::Joinwright::UI;
using Tollendal::Joinwright::Gameplay::GameController;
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

TEST_F(UiFlowTest, BetweenLevelsThePlayerShopsPagesTheGalleryAndVisitsTheSettingsOnce)
{
    engine.Preferences().SetInt("Coins", 130); // one wood (25) and one screw (25), then 80 left
    std::vector<std::string> events;
    // A listener beside the session's own (which counts the levels).
    const int listener = GameController::s_UIEventListeners.Add([&](const std::string& n, const Value&, bool)
                                                                { events.push_back(n); });
    engine.Scenes().LoadAdditive("MainScene");
    SceneObject* player = SceneObject::Create("Autoplay");
    player->AddComponent<UiAutoplayer>();
    int galleryOpenings = 0, settingsOpenings = 0;
    bool wasGallery = false, wasSettings = false;
    for (int i = 0; i < 60 * 400 && GameSessionCompletedLevels() < 2; ++i)
    {
        engine.Step(1.0f / 60.0f);
        const bool g = ScreenSystem::FindWindow(GameWindow::WindowId::Gallery) != nullptr;
        const bool s = ScreenSystem::FindWindow(GameWindow::WindowId::Settings) != nullptr;
        galleryOpenings += g && !wasGallery;
        settingsOpenings += s && !wasSettings;
        wasGallery = g;
        wasSettings = s;
    }
    GameController::s_UIEventListeners.Remove(listener);
    ASSERT_GE(GameSessionCompletedLevels(), 2);
    // Bought with the coins it had, never below zero; the board wears what was bought.
    // Woods first while affordable: 25 and 100 of the 130.
    EXPECT_LE(SaveGame::LockedWoodCount(), 3);
    EXPECT_GE(SaveGame::GetCurrentCoins(), 0);
    EXPECT_LT(SaveGame::GetCurrentCoins(), 25 + 25); // nothing affordable was left unbought
    EXPECT_NE(SaveGame::GetCurrentWood(), 0);
    EXPECT_GE(galleryOpenings, 1);
    EXPECT_EQ(settingsOpenings, 1);
    EXPECT_EQ(GameSettings::GetLanguage(), "English");
    // The language window's opening turns the current language's toggle on (and tells the screen),
    // then the other language and back.
    EXPECT_EQ(std::count(events.begin(), events.end(), "LanguageChanged"), 3);
    EXPECT_FALSE(ScreenSystem::IsAnyWindowOpen());
}
