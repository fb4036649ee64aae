#pragma once
// "LookPreview": a still scene that shows every look of the game scene side by side: the board under
// the key light, six pieces in the six wood finishes with the six screw heads, an active chalk
// outline, a dragged copy and the final-piece burst (repeating). For judging the art without playing:
//   joinwright --scene LookPreview --frames 60 --screenshot look.png
#include <memory>
#include <vector>

#include "engine/math/Math.h"

class Mesh;
class Scene;

namespace GameLooks
{
/// Registers the scene "LookPreview" (once).
void RegisterPreviewScene();
/// Builds the preview's objects into the active scene.
void BuildPreviewScene(Scene& scene);

/// A bevelled wooden slab of a counter-clockwise polygon (board units), laid out like the game's
/// piece meshes: front face at +0.275 facing +y, a three-step bevel of 0.3, side wall, back at -0.475.
std::shared_ptr<Mesh> BuildPreviewSlab(const std::vector<Vec2>& polygon);
/// The chalk ribbon of a counter-clockwise polygon: 0.25 wide, U across, V = 2.5 x length.
std::shared_ptr<Mesh> BuildPreviewOutline(const std::vector<Vec2>& polygon);
} // namespace GameLooks
