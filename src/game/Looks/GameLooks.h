#pragma once
// The look of the game scene: materials, textures and meshes that templates put on objects.
// Identity (names, indices) is fixed by the game; the renderer side decides how they look.
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <string>

namespace GameLooks
{
inline constexpr int kWoodCount = 6;  ///< Bamboo, Distressed, Painted, Oak, Plywood, Plastic
inline constexpr int kScrewCount = 6; ///< the six screw kinds of the shop

/// Material of wood finish `index` (0-5, SaveGame::EWoodUnlockType order); shared, do not modify.
std::shared_ptr<Material> WoodMaterial(int index);
/// Head mesh and material of screw kind `index` (0-5, SaveGame::EScrewUnlockType order).
std::shared_ptr<Mesh> ScrewHeadMesh(int index);
std::shared_ptr<Material> ScrewMaterial(int index);
/// The screw's threaded body (shared by every kind).
std::shared_ptr<Mesh> ScrewBodyMesh();
/// Chalk for the outline ribbons: "_TintColor" whose alpha fades.
std::shared_ptr<Material> ChalkMaterial();
/// The board the planks lie on, and the backdrop behind it.
std::shared_ptr<Material> BoardMaterial();
std::shared_ptr<Material> BackgroundMaterial();
/// Tint of the dragged copy ("_bLayerColorA").
std::shared_ptr<Material> DragCopyMaterial();
/// Display names used in logs and the shop.
const char* WoodName(int index);
const char* ScrewName(int index);
} // namespace GameLooks
