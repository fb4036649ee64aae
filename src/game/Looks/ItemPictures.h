#pragma once
// The shop's pictures of its items, drawn on the CPU from the game's own looks: a wood finish as a
// small bevelled plank cut from that finish's texture, a screw head as its close-up mesh seen from
// above at an angle, lit like metal. Each picture is made once and kept (the shop opens without
// drawing anything); they do not depend on a GPU, so headless runs and tests have them too.
#include "engine/render/Texture.h"

#include <memory>

namespace GameLooks
{
inline constexpr int kItemPictureSize = 128;

/// Picture of wood finish `index` (0-5), 128 x 128 RGBA with a transparent ground.
std::shared_ptr<Texture2D> WoodItemPicture(int index);
/// Picture of screw kind `index` (0-5), 128 x 128 RGBA with a transparent ground.
std::shared_ptr<Texture2D> ScrewItemPicture(int index);
/// Makes every picture now (the first shop opening then finds them ready).
void PrepareItemPictures();
/// Makes the next missing picture, if any; false once all are made (for spreading them over frames).
bool PrepareNextItemPicture();
/// Forgets the pictures made (the next call makes them again).
void ResetItemPictures();
} // namespace GameLooks
