#pragma once
// The window a player sees when the game cannot start: the reason in plain words and a Quit button.
#include <string>

struct Options;

/// Opens a window that shows `why` until the player quits (Quit, Escape or closing the window), or
/// for --frames frames (with --screenshot the last one is saved). Returns the exit status, 2; when no
/// window can be opened the message has already gone to standard error, and it also returns 2.
int ShowStartError(const Options& options, const std::string& why);
