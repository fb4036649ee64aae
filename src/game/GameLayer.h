#pragma once
// The game as the executable sees it: content registration and the run-time switches of a session.
#include <string>

/// Registers the game's scenes ("MainScene", "Game") and object templates with the engine.
void RegisterGameContent();

struct GameRunOptions
{
    bool autoplay = false;
    long autoplayLevels = -1;  ///< stop after this many completed levels; -1: never
    std::string logEventsPath; ///< "" none, "-" standard output
    bool headless = true;      ///< headless: the built-in player acts as fast as the CPU allows
    std::string firstLevel;    ///< record played first ("" : the usual choice)
};

/// Called once after the engine exists and before the first scene loads.
/// Returns false (with a message logged) when a switch cannot be honoured (e.g. the event log file
/// cannot be opened).
bool BeginGameSession(const GameRunOptions& options);
/// True once the session has done what it was asked (e.g. --autoplay-levels reached).
bool GameSessionFinished();
/// True in a frame in which Escape closed a window or another layer of the game (the program quits
/// on Escape only from the bare game screen).
bool GameOwnsEscape();
/// Levels completed since the session began.
long GameSessionCompletedLevels();
/// Called once before exit: closes the event log.
void EndGameSession();
