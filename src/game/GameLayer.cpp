/*
 * Connects the game to the engine's scenes and runs a play session around them. Scenes are
 * registered once by name; a session then stores its options, opens the event log and hooks
 * listeners to UI events, saves and analytics. Building the game scene reads those options to
 * decide whether a built-in player is added, so the session has to begin before the scene is
 * built. Completed levels are counted from the UI events, and that count decides when a limited
 * run is over.
 */
#include "game/GameLayer.h"
#include "game/Levels/UserLevels.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/services/Analytics.h"
#include "game/Autoplay/AutoPlayer.h"
#include "game/Autoplay/UiAutoplayer.h"
#include "game/GameState.h"
#include "game/Gameplay/GameAnalytics.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Gameplay/Plank.h"
#include "game/Levels/LevelSet.h"
#include "game/Levels/PuzzleLevel.h"
#include "game/Progression/SaveGame.h"
#include "game/Services/EventLog.h"
#include "game/UI/MainScene.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/UiEvents.h"
#include "game/templates/FxTemplates.h"
#include "game/templates/GameTemplates.h"

using Tollendal::Joinwright::Gameplay::GameController;
using Tollendal::Joinwright::Gameplay::Level;
using Tollendal::Joinwright::Gameplay::LevelLoader;
using Tollendal::Joinwright::Gameplay::Plank;

namespace
{
// The one session's state, shared by the scene builder, the event listener and the session
// functions. The listener ids are kept because removing a listener needs the id that Add returned.
struct Session
{
    GameRunOptions options;
    long completedLevels = 0;
    bool active = false;
    int uiEventListener = 0, savedListener = 0, analyticsListener = 0; ///< ids in the listener lists
};
Session& S()
{
    static Session s;
    return s;
}
// Hooks the session into the common game-state reset, which replaces it with a default one: no
// options, a count of zero and inactive.
const Tollendal::Joinwright::GameStateReset
    kSessionReset("Game session", Tollendal::Joinwright::GameStateKind::Session, [] { S() = Session{}; });

/// Progress and analytics live with the main scene; the game scene brings its own when it runs alone.
void AddSystemsIfMissing()
{
    // An existing SaveGame stands for both systems; adding a second pair would double the progress
    // and analytics components.
    if (SaveGame::Instance()) return;
    SceneObject* systems = SceneObject::Create("Systems");
    systems->AddComponent<SaveGame>();
    systems->AddComponent<GameAnalytics>();
}

// Puts together the playable scene: templates first, then the systems, the controller, the light
// and the loader. The built-in player comes last, when the objects it plays with have been
// created.
void BuildGameScene(Scene&)
{
    RegisterGameplayTemplates();
    RegisterFxTemplates();
    AddSystemsIfMissing();

    SceneObject* controller = SceneObject::Create("GameController");
    controller->AddComponent<GameController>();

    SceneObject* light = SceneObject::Create("Directional Light");
    light->GetTransform().SetLocalRotation(Math::Euler(50.0f, -30.0f, 0.0f));
    auto* sun = light->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->intensity = 1.0f;
    sun->color = Rgba(1.0f, 0.96f, 0.9f, 1.0f);

    SceneObject* loaderObject = SceneObject::Create("LevelLoader");
    auto* loader = loaderObject->AddComponent<LevelLoader>(); // loads every record now
    loader->m_BasePuzzleLevelTemplate = std::string(GameplayTemplates::kBaseLevelTemplate);
    loader->m_PlankAnimCurve = GameplayCurves::PlankSink();
    loader->SetStartOrder(DefaultStartOrder());

    if (S().options.autoplay)
    {
        SceneObject* autoplay = SceneObject::Create("Autoplay");
        // The presence of a UI root chooses the strategy: with one, the player works the widgets;
        // without, it calls the gameplay directly.
        if (Tollendal::Joinwright::UI::ScreenSystem::GetUIRoot())
            autoplay->AddComponent<Tollendal::Joinwright::UI::UiAutoplayer>()->m_Headless =
                S().options.headless;
        else
            autoplay->AddComponent<AutoPlayer>()->m_Headless = S().options.headless;
    }
}

// Each event is logged as it came, before any level line derived from it, so the log shows the
// cause ahead of its result. Only the two level events have further effects.
void OnUiEvent(const std::string& name, const Value& param, bool delivered)
{
    EventLog::UiEvent(name, param, delivered);
    if (name == Tollendal::Joinwright::UiEvents::kOnNewLevelLoaded)
    {
        EventLog::LevelStart(Level::CurrentLevelName(), Level::GetPieceCount(),
                             LevelLoader::GetLevelNumber());
    }
    else if (name == Tollendal::Joinwright::UiEvents::kOnLevelCompleted)
    {
        const std::string level = Level::CurrentLevelName();
        // The built-in player finishes every plank; a level that ends otherwise (F3 by hand is the
        // only other way) is worth a line in a run's log.
        if (S().options.autoplay)
        {
            // Counts the planks not finished when the level ended; null entries in the list are
            // passed over.
            int unfinished = 0;
            for (Plank* p : Level::GetAllPlanks())
                if (p && !p->IsFinished()) ++unfinished;
            if (unfinished > 0)
                Log::Warning(
                    Cat("Autoplay: level \"", level, "\" ended with ", unfinished, " unfinished plank(s)"));
        }
        // Counts every completed level, including one with unfinished planks, so such a level also
        // uses up part of a limited run.
        ++S().completedLevels;
        EventLog::LevelComplete(level);
    }
}
} // namespace

void RegisterGameContent()
{
    SceneManager& scenes = Engine::Get().Scenes();
    scenes.Register("MainScene", [](Scene& s) { ::BuildMainScene(s); });
    scenes.Register("Game", BuildGameScene);
}

bool BeginGameSession(const GameRunOptions& options)
{
    // Must come before the options are stored, since the reset would wipe them again.
    Tollendal::Joinwright::ResetGameState(); // the session below included
    Session& s = S();
    s.options = options;
    s.active = true;
    UserLevels::SetPlayFirst(options.firstLevel);
    // An empty path means a run without an event log. If the log cannot be opened the session is
    // refused, before any listener has been added.
    if (!options.logEventsPath.empty())
    {
        std::string error;
        if (!EventLog::Open(options.logEventsPath, error))
        {
            Log::Error(Cat("--log-events: ", error));
            return false;
        }
    }
    // The ids returned here are what EndGameSession uses to detach the same three listeners.
    s.uiEventListener = GameController::s_UIEventListeners.Add(OnUiEvent);
    s.savedListener = SaveGame::s_SavedListeners.Add(
        [](const std::vector<std::pair<std::string, int>>& values) { EventLog::Save(values); });
    s.analyticsListener = Engine::Get().Analytics().OnEvent().Add(
        [](const std::string& name, const AnalyticsPairs& pairs) { EventLog::Analytics(name, pairs); });
    return true;
}

bool GameOwnsEscape()
{
    return Tollendal::Joinwright::UI::ScreenSystem::EscapeUsedThisFrame();
}

// Tells whether the run may stop. A negative level limit means no limit; with a limit of 3 the
// answer turns true at the third completed level, and with 0 it is true at once. An inactive
// session is never reported as finished.
bool GameSessionFinished()
{
    const Session& s = S();
    if (!s.active) return false;
    if (s.options.autoplayLevels >= 0 && s.completedLevels >= s.options.autoplayLevels) return true;
    // Nothing to play: an autoplay run would otherwise wait for ever.
    if (s.options.autoplay && LevelLoader::Get() && LevelLoader::GetTotalLevelCount() == 0) return true;
    return false;
}

long GameSessionCompletedLevels()
{
    return S().completedLevels;
}

// Detaches everything BeginGameSession attached and clears the ids, so that an old id is not used
// for another removal.
void EndGameSession()
{
    EventLog::Close();
    GameController::s_UIEventListeners.Remove(S().uiEventListener);
    SaveGame::s_SavedListeners.Remove(S().savedListener);
    // The analytics list belongs to the engine, so it is touched only while the engine still
    // exists; the other two lists are static and need no such test.
    if (Engine::Exists()) Engine::Get().Analytics().OnEvent().Remove(S().analyticsListener);
    S().uiEventListener = S().savedListener = S().analyticsListener = 0;
    S().active = false;
    S().options = GameRunOptions{}; // its switches (the built-in player among them) end with it;
                                    // what it counted stays readable
}
