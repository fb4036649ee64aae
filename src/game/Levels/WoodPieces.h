#pragma once
// The stored wood-piece shapes of the board level editor: one polygon per file in the asset folder
// "WoodPieces" (WoodPieces/NAME.json: { "m_Points": [[x, y], ...] } in board units, counter-clockwise).
// Each shape is a template "WoodPieces/NAME": a wooden slab built by the piece mesh generator whose
// mesh is named NAME, so a placed piece tells its template by its mesh's name.
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace WoodPieces
{
/// The asset folder of the shapes, and the prefix of their template paths.
inline constexpr const char* kFolder = "WoodPieces";

/// Names of every readable shape, sorted. Read from the asset folder on first use; a file that
/// cannot be read is reported as an error with its file name and skipped.
const std::vector<std::string>& Names();
/// The polygon of a shape in board units, or nullptr for an unknown name.
const std::vector<Vec2>* Polygon(const std::string& name);
/// The slab of a shape (named like it), built once and shared; nullptr for an unknown name.
std::shared_ptr<Mesh> PieceMesh(const std::string& name);
/// Its stand-in for drop shadows.
std::shared_ptr<Mesh> ShadowMesh(const std::string& name);
/// A small picture of the shape (the shapes bar's preview), built once; nullptr for an unknown name.
std::shared_ptr<Texture2D> Picture(const std::string& name);
/// "WoodPieces/" + name.
std::string TemplatePath(const std::string& name);
/// Registers "WoodPieces/NAME" for every shape: a root named NAME with the slab's mesh filter and a
/// renderer in the first wood finish.
void RegisterTemplates();
/// Forgets what was read and built (part of the game-wide reset; the next call reads again).
void Reset();
} // namespace WoodPieces
