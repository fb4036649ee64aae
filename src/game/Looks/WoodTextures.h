#pragma once
// Procedural textures of the game scene, made at start-up (a few milliseconds each) so no picture
// files are needed: the six wood finishes, the board, the chalk stroke and the backdrop. Every
// texture tiles seamlessly; wood grain runs along U. The same seed always gives the same pixels.
#include "engine/render/Texture.h"

#include <memory>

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
} // namespace GameLooks
