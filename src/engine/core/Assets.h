#pragma once
// Files the program loads, below one asset folder (--assets). Paths given here are relative to it.
#include <optional>
#include <string>
#include <vector>

struct AssetFile
{
    std::string name; ///< file name without its extension: the record's name
    std::string path; ///< full path
};

namespace Assets
{
void SetRoot(std::string root);
const std::string& Root();
/// Full path of an asset-relative path.
std::string Path(const std::string& relative);
/// The text of an asset, or nothing (no log) when it does not exist or cannot be read.
std::optional<std::string> ReadText(const std::string& relative);
/// The same for any path on disk.
std::optional<std::string> ReadFile(const std::string& path);
/// Regular files of an asset folder with the given extension (".json"), sorted by name.
std::vector<AssetFile> ListFolder(const std::string& relativeFolder, const std::string& extension);
/// The folders searched, in order, when no asset folder was given: an installed game's
/// `<prefix>/share/joinwright` beside `<prefix>/bin`, then an `assets` folder next to the executable or
/// in a folder above it (a build tree), then `assets` in the working directory.
std::vector<std::string> DefaultRootCandidates(const std::string& executablePath);
/// The first candidate that holds a complete asset folder; when none does, the first candidate that
/// exists at all, else the last one (so the error can name it).
std::string FindDefaultRoot(const std::string& executablePath);
/// What a folder lacks to be played from: empty when it holds level records (PuzzleLevels/*.json),
/// text tables (Localization/*.json) and the UI atlas; else a short description naming the first thing
/// missing.
std::string MissingParts(const std::string& root);
} // namespace Assets
