#pragma once
// Draws the game's UI art into an atlas picture and its description (see UiAtlas.h for the format).
#include <nlohmann/json.hpp>

class Texture2D;

namespace UiArt
{
constexpr int kAtlasSize = 1024;
/// Fills `atlas` (kAtlasSize square, transparent) and `doc`; false when the sprites do not fit.
bool Build(Texture2D& atlas, nlohmann::json& doc);
} // namespace UiArt
