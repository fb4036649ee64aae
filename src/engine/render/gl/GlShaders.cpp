/*
 * Supplies the GLSL text of the vertex and fragment stages that the renderer pairs into programs.
 * Shadow casters are drawn from the light first, into a depth map or into a silhouette mask that
 * is then blurred, and the lit stages look that result up through the same light matrix. Stages of
 * a pair meet by the names of their in and out variables, so both must be built with the same
 * defines. GLSL wants #version ahead of other code, so defines such as MAX_INSTANCES have to go in
 * after that first line. Shaders with a uFade uniform end by clamping their colour and fading it.
 */
#include "engine/render/gl/GlShaders.h"

namespace GlShaders
{
// The two matrix arrays take 24 * 16 + 24 * 9 = 600 floats, and GL 3.3 promises a vertex shader
// only 1024 uniform components, so kMaxInstances has little room to grow. MATTE weights sky
// against ground by the normal's height: n.y = 1 gives all sky, n.y = 0 half of each. Ambient and
// direct light stay in separate outputs because a shadow may dim only the second. vMask can skip
// the divide by w because an orthographic projection leaves w at 1.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Objects that share a mesh and a material are drawn together, one instance each.
uniform mat4 uModels[MAX_INSTANCES];
uniform mat3 uNormalMatrices[MAX_INSTANCES];
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec4 _MainTex_ST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
#ifdef MATTE
// Matte surfaces (the board: flat faces, one normal each) take their light per vertex, which for
// a directional light and no highlight is the same on every pixel of a face as per pixel.
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform float _Metallic;
uniform vec4 _Color;
uniform vec4 _bLayerColorA;
// The colours that multiply every pixel (material, layer and vertex) are folded in here too, and
// the mask's coordinates are all the shadow needs of the light's projection (orthographic).
out vec4 vAmbient; // the light every pixel gets; alpha: the colours' alpha
out vec3 vDirect;  // the key light's share, which shadows take away
out vec2 vMask;
#endif
void main()
{
    mat4 model = uModels[gl_InstanceID];
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrices[gl_InstanceID] * aNormal;
    vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = aColor;
    vShadow = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
#ifdef MATTE
    vec3 n = normalize(vNormal);
    vec3 l = normalize(uLightDirection);
    float metal = clamp(_Metallic, 0.0, 1.0);
    vec4 tint = _Color * aColor * _bLayerColorA;
    vAmbient = vec4(mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5) * (1.0 - 0.55 * metal) * tint.rgb, tint.a);
    vDirect = uLightColor * max(dot(n, -l), 0.0) * (1.0 - 0.5 * metal) * tint.rgb;
    vMask = vShadow.xy * 0.5 + 0.5;
#endif
}
)";

// NO_SHADOW is tested before SHADOW_MASK and wins if both are set. The sampler type differs by
// build: the depth-map variant needs a texture with comparison switched on, as
// GlShadows::EnsureMap sets it, while the mask is read as plain red. The depth bias runs from
// 0.0015 on faces square to the light to 0.0055 at grazing angles, against self-shadowing. Gloss 0
// gives a highlight power of 4, gloss 1 gives 2048, and (power + 8) / 64 brightens the tighter
// highlight. Clamping comes before the fade, or a highlight of 2.0 under a half fade would still
// show as full white.
const char* const kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 _Color;
uniform vec4 _bLayerColorA;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform float _Metallic;
uniform float _Specular;
uniform vec3 uLightDirection;   // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCameraPosition;
out vec4 fragColor;
// The whole-frame fades over this draw (FrameFade): rgb * a + rgb offset; none is (0, 0, 0, 1).
uniform vec4 uFade;

#if defined(NO_SHADOW)
// Shadow casters on a software rasteriser: their drop shadow lies on the board only.
float Shadow(vec3 n, vec3 l) { return 1.0; }
#elif defined(SHADOW_MASK)
// The board under soft drop shadows: one bilinear tap of the blurred caster silhouettes seen from
// the light (its border texels are clear, so clamping covers the outside).
in vec4 vShadow;
uniform sampler2D uShadowMap;
uniform float uShadowStrength;
float Shadow(vec3 n, vec3 l)
{
    float covered = texture(uShadowMap, vShadow.xy * 0.5 + 0.5).r;
    return 1.0 - covered * uShadowStrength;
}
#else
in vec4 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;  // 0 when this object receives no shadow
uniform vec2 uShadowTexel;

float Shadow(vec3 n, vec3 l)
{
    if (uShadowStrength <= 0.0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.004 * (1.0 - clamp(dot(n, -l), 0.0, 1.0));
    // One filtered tap (a 2x2 comparison): the software rasteriser pays for every tap per pixel.
    float lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
    return mix(1.0, lit, uShadowStrength);
}
#endif

#ifdef MATTE
in vec4 vAmbient;
in vec3 vDirect;
in vec2 vMask;
void main()
{
    vec4 tex = texture(_MainTex, vUv);
#if defined(NO_SHADOW)
    float shadow = 1.0;
#elif defined(SHADOW_MASK)
    float shadow = 1.0 - texture(uShadowMap, vMask).r * uShadowStrength;
#else
    float shadow = Shadow(normalize(vNormal), normalize(uLightDirection));
#endif
    fragColor = vec4(tex.rgb * (vAmbient.rgb + vDirect * shadow), tex.a * vAmbient.a);
    fragColor.rgb = clamp(fragColor.rgb, 0.0, 1.0) * uFade.a + uFade.rgb;
}
#else
void main()
{
    vec4 tex = texture(_MainTex, vUv);
    vec4 base = _Color * tex * vColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = normalize(uLightDirection);
    vec3 v = normalize(uCameraPosition - vWorld);
    float ndl = max(dot(n, -l), 0.0);
    float shadow = Shadow(n, l);

    // Sky from above (+y) and from the viewer's side, warm bounce from below.
    float up = n.y * 0.5 + 0.5;
    vec3 ambient = mix(uGroundColor, uSkyColor, up);
#ifdef DULL
    // Wood, plastic and the like: no metal, so none of the mirror's arithmetic is compiled in.
    const float metal = 0.0;
#else
    float metal = clamp(_Metallic, 0.0, 1.0);
#endif
    vec3 diffuse = base.rgb * (ambient * (1.0 - 0.55 * metal) + uLightColor * ndl * shadow * (1.0 - 0.5 * metal));

    float gloss = clamp(_Glossiness, 0.0, 1.0);
    float power = exp2(2.0 + gloss * 9.0);
    vec3 h = normalize(v - l);
    float spec = pow(max(dot(n, h), 0.0), power) * (power + 8.0) / 64.0 * ndl * shadow;
    vec3 specColor = mix(vec3(_Specular), base.rgb * 1.4, metal);
    vec3 color = diffuse + specColor * uLightColor * spec;

    // Metals mirror a soft studio: bright above, dark band at the horizon, warm floor. The branch
    // is on material values, the same for every pixel of a draw, so wood skips it cheaply.
#ifndef DULL
    if (metal > 0.0)
    {
        vec3 r = reflect(-v, n);
        float sky = smoothstep(-0.3, 0.7, r.y);
        vec3 studio = mix(uGroundColor * 0.6, uSkyColor * 1.35, sky) * (0.75 + 0.25 * smoothstep(0.55, 0.95, r.y));
        float f1 = 1.0 - max(dot(n, v), 0.0);
        float f2 = f1 * f1;
        color += studio * base.rgb * metal * 0.9 + studio * (f2 * f2) * (0.06 + 0.25 * metal) * gloss;
    }
#endif

    color *= _bLayerColorA.rgb;
    fragColor = vec4(color, base.a * _bLayerColorA.a);
    fragColor.rgb = clamp(fragColor.rgb, 0.0, 1.0) * uFade.a + uFade.rgb;
}
#endif
)";

// Takes a single uModel, so each object is its own draw, unlike the instanced lit stage. Attribute
// locations match kLitVertex with the normal (1) left out, so a vertex array laid out for lit
// meshes fits here too. _MainTex_ST is scale in xy and offset in zw: (2, 2, 0.5, 0) turns u = 1
// into 2.5.
const char* const kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 _MainTex_ST;
out vec2 vUv;
out vec4 vColor;
void main()
{
    vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = aColor;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

// The fade touches rgb only, so alpha reaches blending unchanged. A channel of 0.8 under uFade
// (0.1, 0.1, 0.1, 0.5) comes out as 0.8 * 0.5 + 0.1 = 0.5.
const char* const kUnlitFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
out vec4 fragColor;
// The whole-frame fades over this draw (FrameFade): rgb * a + rgb offset; none is (0, 0, 0, 1).
uniform vec4 uFade;
void main()
{
    fragColor = _Color * texture(_MainTex, vUv) * vColor;
    fragColor.rgb = clamp(fragColor.rgb, 0.0, 1.0) * uFade.a + uFade.rgb;
}
)";

const char* const kChalkFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform vec4 _Color;
uniform vec4 _TintColor;
uniform sampler2D _MainTex;
out vec4 fragColor;
// The whole-frame fades over this draw (FrameFade): rgb * a + rgb offset; none is (0, 0, 0, 1).
uniform vec4 uFade;
void main()
{
    vec4 c = _Color * _TintColor * texture(_MainTex, vUv) * vColor;
    fragColor = c;
    fragColor.rgb = clamp(fragColor.rgb, 0.0, 1.0) * uFade.a + uFade.rgb;
}
)";

// There is no model matrix, so positions must already be in world space when they are uploaded.
// Texture coordinates pass straight through, so a material's _MainTex_ST has no effect on
// particles.
const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main()
{
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Alpha is the product of material, vertex and texture, so one sprite can fade through its vertex
// colour without splitting the draw. Whether the result is mixed or added is up to the blend
// state, not to this source.
const char* const kParticleFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
out vec4 fragColor;
// The whole-frame fades over this draw (FrameFade): rgb * a + rgb offset; none is (0, 0, 0, 1).
uniform vec4 uFade;
void main()
{
    fragColor = _Color * vColor * texture(_MainTex, vUv);
    fragColor.rgb = clamp(fragColor.rgb, 0.0, 1.0) * uFade.a + uFade.rgb;
}
)";

// Must get the same light matrix as the lit pass, or shadows land away from their casters.
// GlShadows::DrawCasters fills one matrix per instance. DrawSilhouettes sends vertices already in
// world space with a plain draw, where gl_InstanceID is 0, so it sets only the first element, to
// identity.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModels[MAX_INSTANCES];
uniform mat4 uLightViewProjection;
void main()
{
    gl_Position = uLightViewProjection * (uModels[gl_InstanceID] * vec4(aPosition, 1.0));
}
)";

// Depth is written by the fixed pipeline, and the shadow map's framebuffer has no colour
// attachment, so there is nothing to output.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Writes a constant with blending off, so overlapping casters still give 1 and their shadows don't
// add up to something darker.
const char* const kMaskFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Vertex ids 0, 1 and 2 give p = (0, 0), (2, 0) and (0, 2), which are clip positions (-1, -1), (3,
// -1) and (-1, 3); the part on screen has vUv from 0 to 1. No attributes are read, but a core
// profile still needs a vertex array bound, hence GlShadows' empty one.
const char* const kBlurVertex = R"(#version 330 core
out vec2 vUv;
void main()
{
    // One triangle over the whole target.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The weights of an axis add up to 1, so fully covered areas stay 1 and clear ones 0. The source
// must be filtered linearly for a tap to average four texels. Taps reach four texels out; widening
// the offsets means raising kReach and the border padding in GlShadows::RenderMask, and the reach
// in Footprints.
const char* const kBlurFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec2 uBlurStep;  // one texel of the source
out vec4 fragColor;
void main()
{
    // A target texel covers 2 x 2 source texels and sits on their shared corner. A 4 x 4 grid of
    // bilinear taps one and three texels out reads the 8 x 8 texels around it, each tap the mean
    // of four; weights 0.35 (inner) and 0.15 (outer) per axis make a soft, smooth bump.
    const float offsets[4] = float[](-3.0, -1.0, 1.0, 3.0);
    const float weights[4] = float[](0.15, 0.35, 0.35, 0.15);
    float c = 0.0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            c += texture(uTexture, vUv + vec2(offsets[x], offsets[y]) * uBlurStep).r * weights[x] * weights[y];
    fragColor = vec4(c, c, c, 1.0);
}
)";

// Positions are pixels counted from the bottom left with y upwards: on an 800 x 600 screen, (200,
// 150) becomes (-0.5, -0.5). The attribute locations are the UI's own and don't match the mesh
// layout, where 1 is the normal.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main()
{
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// UI_PLAIN samples nothing, so its batches don't depend on the bound texture. UI_COVERAGE ignores
// the texture's rgb: a texel alpha of 0.5 under a vertex alpha of 0.8 gives 0.4 in the vertex
// colour.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
// The whole-frame fades over this draw (FrameFade): rgb * a + rgb offset; none is (0, 0, 0, 1).
uniform vec4 uFade;
// One program per kind of batch: a software rasteriser would run every branch of a switch.
void main()
{
#if defined(UI_PLAIN)
    fragColor = vColor;
#elif defined(UI_COVERAGE)
    fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).a);
#else
    fragColor = vColor * texture(uTexture, vUv);
#endif
    fragColor.rgb = clamp(fragColor.rgb, 0.0, 1.0) * uFade.a + uFade.rgb;
}
)";

} // namespace GlShaders
