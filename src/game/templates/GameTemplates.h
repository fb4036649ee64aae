#pragma once
// The gameplay object templates and the designer values they carry.
//
//   "PuzzleLevel"               the level root: Level + PuzzleLevel, the two board tweens, the reference
//   "Screw"                     a screw with its moving part, head and body
//   "Piece_Outline_Prefab"      a flat chalk ribbon object (mesh filled in by the plank)
#include "engine/anim/AnimationCurve.h"
#include "engine/math/Math.h"

#include <memory>
#include <string_view>

class Mesh;
class SceneObject;

/// Registers every gameplay template under its asset path (idempotent).
void RegisterGameplayTemplates();

namespace GameplayTemplates
{
inline constexpr std::string_view kBaseLevelTemplate = "PuzzleLevel";
inline constexpr std::string_view kScrewTemplate = "Screw";
inline constexpr std::string_view kOutlineTemplate = "Piece_Outline_Prefab";

/// The builders behind the paths above (each fills a fresh root object).
void BuildLevelTemplate(SceneObject& root);
void BuildScrewTemplate(SceneObject& root);
void BuildOutlineTemplate(SceneObject& root);

/// A box mesh from `lo` to `hi` with flat faces (the board, the editors' boards and screw trays).
std::shared_ptr<Mesh> BoxMesh(Vec3 lo, Vec3 hi, const char* name);
} // namespace GameplayTemplates

/// The designer curves of gameplay, over normalised time 0-1.
namespace GameplayCurves
{
/// A plank falling onto the board: accelerates, lands at 0.85 (when the screen shakes), bounces a
/// touch and settles at exactly 1.
AnimationCurve PlankFall();
/// The short sink of a finished plank (scales a 0.2 drop): presses in, then rebounds.
AnimationCurve PlankSink();
/// The level-end spin, three turns whose speeds join up: speeding up, full speed, slowing down.
AnimationCurve EndSpinIntro();
AnimationCurve EndSpinMiddle();
AnimationCurve EndSpinEnd();
} // namespace GameplayCurves
