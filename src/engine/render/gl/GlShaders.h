#pragma once
// GLSL 3.30 sources of the renderer's programs. Material properties are uniforms named like the
// properties ("_Color", "_MainTex", "_TintColor", ...); the renderer fills every uniform whose name
// starts with '_' from the material, or from the program's default when the material lacks it.
namespace GlShaders
{
/// Lit, shadow and mask programs take their model matrices as the array "uModels" of this many
/// (the lit ones their normal matrices too, "uNormalMatrices"), indexed by the instance: objects
/// sharing a mesh and a material are one instanced draw. Every shader is compiled with
/// "#define MAX_INSTANCES" of this value, which sizes those arrays.
constexpr int kMaxInstances = 24;

/// Lit surfaces ("Standard", "Wood", "Metal"): warm key light with soft shadows, sky/ground
/// ambient, Blinn-Phong highlight and a painted-in reflection for metals. Built as is (shadow map),
/// with "#define NO_SHADOW" (no shadow taps) or "#define SHADOW_MASK" (samples the soft drop-shadow
/// mask), each also with "#define MATTE" (no highlight).
extern const char* const kLitVertex;
extern const char* const kLitFragment;
/// Flat colour times texture ("Unlit"), and the chalk ribbon ("Chalk": "_TintColor" alpha fades).
extern const char* const kUnlitVertex;
extern const char* const kUnlitFragment;
extern const char* const kChalkFragment;
/// World-space sprites with per-vertex colour ("Particles", "Particles/Additive").
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
/// Depth of shadow casters from the key light.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
/// Soft drop shadows: caster silhouettes from the light (kShadowVertex + kMaskFragment), blurred
/// into a mask of half the size in one pass (kBlurVertex + kBlurFragment, a triangle over the
/// whole target).
extern const char* const kMaskFragment;
extern const char* const kBlurVertex;
extern const char* const kBlurFragment;
/// Screen-pixel UI triangles: texture times colour; with "#define UI_PLAIN" colour only, with
/// "#define UI_COVERAGE" the texture's alpha as coverage of the colour (text).
extern const char* const kUiVertex;
extern const char* const kUiFragment;
} // namespace GlShaders
