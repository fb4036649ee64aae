#pragma once
// A software rasteriser of UI draw data: what the renderer would show, drawn on the CPU into a
// texture (screenshots without a GPU, pixel checks in tests). Bilinear sampling, alpha blending,
// clip rectangles, coverage textures as the renderer treats them.
#include "engine/math/Math.h"

#include <memory>

class Texture2D;
struct UiDrawData;

namespace UiRaster
{
/// Draws `data` over `target` (its size is the screen in pixels).
void Draw(const UiDrawData& data, Texture2D& target);
/// A new texture of the given size filled with `background`, with `data` drawn over it.
std::shared_ptr<Texture2D> Render(const UiDrawData& data, int width, int height, Rgba background);
} // namespace UiRaster
