#pragma once
// The event log of --log-events: one JSON object per line, each with "frame", "time" (game seconds)
// and "event". The format is documented in docs/EVENT_LOG.md; keep the two in step.
#include "engine/scene/Value.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace EventLog
{
/// Opens the log at `path` ("-" for standard output), replacing a file that exists. False with
/// `error` set when the file cannot be opened.
bool Open(const std::string& path, std::string& error);
/// Flushes and closes (standard output is flushed, not closed).
void Close();
bool IsOpen();

/// "ui": every SendUIEvent call, delivered or dropped. The parameter is written as null, a number,
/// an [x, y, z] array, a string, or the piece index of a plank.
void UiEvent(const std::string& name, const Value& param, bool delivered);
/// "level_start": a level's board has started.
void LevelStart(const std::string& level, int pieces, int number);
/// "level_complete": the level's end notification went out.
void LevelComplete(const std::string& level);
/// "save": every SaveGame::Save, with every key and value written.
void Save(const std::vector<std::pair<std::string, int>>& values);
/// "analytics": an event handed to the analytics service, its pairs flattened name, value, ….
void Analytics(const std::string& name, const std::vector<std::pair<std::string, std::string>>& pairs);
/// "window": a window of the screen system opened (or shown again) or closed.
void Window(const std::string& name, bool open);
/// "purchase": the shop sold an item: its kind ("wood", "screw"), name, the price paid, the coins left
/// and the items the roulette highlighted, in order (empty when only one item was left).
void Purchase(const std::string& kind, const std::string& item, int price, int coinsLeft,
              const std::vector<int>& roulette);
/// Number of lines written since Open.
long LinesWritten();
} // namespace EventLog

namespace EventLog
{
/// "editor": a step of the board level editor ("board_saved", "play_test_start",
/// "play_test_complete", "editor_resumed") with the board's name.
void Editor(const std::string& what, const std::string& level);
} // namespace EventLog
