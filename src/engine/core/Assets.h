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
/// Finds the asset folder when none was given: next to the executable, then the working directory.
std::string FindDefaultRoot(const std::string& executablePath);
} // namespace Assets
