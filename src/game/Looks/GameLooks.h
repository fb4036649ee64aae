#pragma once
// The look of the game scene: materials, textures and meshes that templates put on objects.
// Identity (names, indices) is fixed by the game; the renderer side decides how they look.
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/Looks/ScrewMeshes.h"

#include <memory>
#include <string>

class SceneObject;

namespace GameLooks
{
inline constexpr int kWoodCount = 6;  ///< Bamboo, Distressed, Painted, Oak, Plywood, Plastic
inline constexpr int kScrewCount = 6; ///< the six screw kinds of the shop

/// Material of wood finish `index` (0-5, SaveGame::EWoodUnlockType order); shared, do not modify.
std::shared_ptr<Material> WoodMaterial(int index);
/// Head mesh and material of screw kind `index` (0-5, SaveGame::EScrewUnlockType order); the board
/// build unless a close-up asks for the fine one.
std::shared_ptr<Mesh> ScrewHeadMesh(int index, ScrewDetail detail = ScrewDetail::Board);
std::shared_ptr<Material> ScrewMaterial(int index);
/// The screw's threaded body (shared by every kind).
std::shared_ptr<Mesh> ScrewBodyMesh(ScrewDetail detail = ScrewDetail::Board);
/// What a screw's head and body cast their shadows with (Renderer::shadowMesh), shared by every kind.
std::shared_ptr<Mesh> ScrewHeadShadowMesh();
std::shared_ptr<Mesh> ScrewBodyShadowMesh();
/// Chalk for the outline ribbons: "_TintColor" whose alpha fades.
std::shared_ptr<Material> ChalkMaterial();
/// The board the planks lie on, and the backdrop behind it.
std::shared_ptr<Material> BoardMaterial();
std::shared_ptr<Material> BackgroundMaterial();
/// Tint of the dragged copy ("_bLayerColorA").
std::shared_ptr<Material> DragCopyMaterial();
/// The same tint with the texture of wood finish `index` (the copy looks like the piece it drags).
std::shared_ptr<Material> DragCopyMaterial(int woodIndex);
/// The colour of a wood finish at a glance (shop buttons); also its material's "_SwatchColor".
Rgba WoodSwatchColor(int index);
/// Fills the particle template "FX/FX_FinalPieceUnlock": its first child holds the burst that the
/// level end plays (sparkles flying out and falling), a second one a soft glow that plays by itself.
void BuildFinalPieceUnlockFx(SceneObject& root);
/// Display names used in logs and the shop.
const char* WoodName(int index);
const char* ScrewName(int index);
} // namespace GameLooks
