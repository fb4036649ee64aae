#pragma once
// A message box of the desktop for errors that stop the game before it has a window of its own
// (no asset folder, so no fonts or UI art to draw with).
#include <string>

/// Shows `message` under `title` and waits until the player closes it. False when no box could be
/// shown (no display): the caller has already written the message to standard error.
bool ShowErrorBox(const std::string& title, const std::string& message);
