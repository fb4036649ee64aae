#pragma once
// GLSL 3.30 sources of the renderer's programs. Material properties are uniforms named like the
// properties ("_Color", "_MainTex", "_TintColor", ...); the renderer fills every uniform whose name
// starts with '_' from the material, or from the program's default when the material lacks it.
namespace GlShaders
{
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
/// one axis at a time (kBlurVertex + kBlurFragment, a triangle over the whole target).
extern const char* const kMaskFragment;
extern const char* const kBlurVertex;
extern const char* const kBlurFragment;
/// Screen-pixel UI triangles.
extern const char* const kUiVertex;
extern const char* const kUiFragment;
} // namespace GlShaders
