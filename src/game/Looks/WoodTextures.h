#pragma once
// Procedural textures of the game scene: the six wood finishes, the board, the chalk stroke and the
// backdrop. Every texture tiles seamlessly; wood grain runs along U; the same seed always gives the
// same pixels. tools/woodgen writes the generator's output at the default sizes into
// assets/Textures/, and the Make* calls load those files (a millisecond each) when they are there,
// generating the pixels only when a file is missing or of another size.
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace GameLooks
{
enum class Finish
{
    Bamboo,
    Distressed,
    Painted,
    Oak,
    Plywood,
    Plastic,
    Board, ///< the darker wood the pieces are laid on
};

/// A square texture of `size` pixels (a power of two from 16 to 2048).
std::shared_ptr<Texture2D> MakeWoodTexture(Finish finish, int size = 256);
/// Chalk stroke for the outline ribbon: U across (soft, broken edges), V along (streaks).
std::shared_ptr<Texture2D> MakeChalkTexture(int size = 128);
/// Soft warm backdrop: light centre, gently darker edges, faint paper grain.
std::shared_ptr<Texture2D> MakeBackdropTexture(int size = 256);

/// The generators themselves (what tools/woodgen writes and the tests compare the files with).
std::shared_ptr<Texture2D> GenerateWoodTexture(Finish finish, int size = 256);
std::shared_ptr<Texture2D> GenerateChalkTexture(int size = 128);
std::shared_ptr<Texture2D> GenerateBackdropTexture(int size = 256);
/// Asset path of a texture's committed file ("Textures/Wood_Oak.png").
std::string TextureAssetPath(const std::string& textureName);
/// The committed texture files the looks read when a game scene is built (backdrop first, as the
/// main scene needs it first); for reading them ahead while the window opens.
std::vector<std::string> StartUpTextureFiles();
/// Every texture the woodgen tool writes, at its default size.
std::vector<std::shared_ptr<Texture2D>> GenerateAllTextures();
} // namespace GameLooks
