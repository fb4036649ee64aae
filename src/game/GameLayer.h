#pragma once
/// Registers the game's scenes ("MainScene", "Game") and object templates with the engine.
void RegisterGameContent();
