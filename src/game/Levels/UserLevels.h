#pragma once
// The player's (and designer's) own folders under the data folder: saved level records in
// <data>/PuzzleLevels (the game plays them beside the shipped ones; a saved record of a shipped name
// replaces it) and pictures to trace in <data>/Prototyping/Images. The puzzle editor's save folder can
// be pointed elsewhere (--levels-folder, e.g. at assets/PuzzleLevels to work on the shipped set).
#include "game/Levels/PuzzleLevelData.h"

#include <memory>
#include <string>
#include <vector>

namespace UserLevels
{
/// The data folder ("" until the program sets it: no user folders then).
void SetDataDir(const std::string& dataDir);
const std::string& DataDir();
/// Where the editor saves and the game finds the user's records: the override if set, else
/// <data>/PuzzleLevels ("" without a data folder).
std::string LevelFolder();
void SetLevelFolderOverride(const std::string& folder);
/// <data>/Prototyping/Images ("" without a data folder).
std::string PictureFolder();
/// Every readable record of the user's level folder, sorted by name (unreadable ones are logged
/// with their file name and skipped). Empty when the folder does not exist.
std::vector<std::shared_ptr<PuzzleLevelData>> LoadAll();
/// The shipped records with the user's beside them; a user record replaces a shipped one of its name.
std::vector<std::shared_ptr<PuzzleLevelData>> LoadShippedAndUser();
/// Starts reading them on a worker (start-up does, while the window opens): the next
/// LoadShippedAndUser takes what it read, waiting for it if need be; later ones read again.
void ReadAheadShippedAndUser();
/// The record of that name among shipped and user records, or nullptr.
std::shared_ptr<PuzzleLevelData> Find(const std::string& name);
/// Whether a record of that name exists, shipped or saved.
bool Exists(const std::string& name);
/// The record the next level load plays instead of the usual choice, once ("" for none):
/// `joinwright --level NAME` and the editor's Play button set it; the loader takes it.
void SetPlayFirst(const std::string& name);
std::string TakePlayFirst();
/// Forgets the folders and the requested level (the game-wide reset).
void ResetStatics();
} // namespace UserLevels
