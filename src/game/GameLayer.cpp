#include "game/GameLayer.h"

#include "engine/core/Engine.h"

void RegisterGameContent()
{
    SceneManager& scenes = Engine::Get().Scenes();
    if (!scenes.IsRegistered("MainScene")) scenes.Register("MainScene", [](Scene&) {});
    if (!scenes.IsRegistered("Game")) scenes.Register("Game", [](Scene&) {});
}

bool BeginGameSession(const GameRunOptions&) { return true; }
bool GameSessionFinished() { return false; }
void EndGameSession() {}
