#pragma once
// The renderer's programs and the looks materials ask for by shader name, and the GL state the
// renderer changes between draws (kept here so redundant changes are skipped). Needs a current GL
// context from Build() to destruction.
//
// Compiling a program takes the driver a while (the first one most: the compiler readies itself),
// so none is compiled before the first frame: each is built at its first use, or earlier one at a
// time by BuildNext, which the renderer calls behind the start-up overlay.
#include <epoxy/gl.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class Material;

enum class UniformKind : uint8_t
{
    Vec4,
    Float,
    Sampler
};

struct MaterialUniform
{
    std::string name;
    UniformKind kind;
    GLint location;
    int unit = 0; ///< texture unit for samplers
};

struct GlProgram
{
    GLuint id = 0;
    std::vector<MaterialUniform> material; ///< uniforms named "_..."
    GLint model = -1, models = -1, normalMatrices = -1, viewProjection = -1, lightViewProjection = -1;
    GLint lightDirection = -1, lightColor = -1, skyColor = -1, groundColor = -1, cameraPosition = -1;
    GLint shadowMap = -1, shadowStrength = -1, shadowTexel = -1;
    GLint screenSize = -1, texture = -1, blurStep = -1;
    GLint fade = -1;          ///< the frame's fades over its draws: rgb offset, scale (FrameFade)
    uint64_t cameraEpoch = 0; ///< last camera whose uniforms were set
    float fadeTold[4] = {0, 0, 0, 1};

    /// Tells the program, bound, the fade over its next draws (when that changed).
    void TellFade(float r, float g, float b, float scale);
};

enum ProgramIndex
{
    kLit,
    kUnlit,
    kChalk,
    kParticle,
    kShadow,
    kUi,
    kMatte,
    kLitFlat, ///< kLit without shadow taps (casters under soft drop shadows)
    kMatteFlat,
    kLitMask,   ///< kLit sampling the drop-shadow mask (receivers under soft drop shadows)
    kMatteMask, ///< kMatte sampling it (the ground, only where a drop shadow may fall)
    kMask,      ///< caster silhouettes into the mask
    kBlur,
    kUiPlain,     ///< kUi without a texture
    kUiCoverage,  ///< kUi with the texture's alpha as coverage (text)
    kLitDull,     ///< kLit for materials without metal (most of the pieces' pixels)
    kLitFlatDull, ///< kLitFlat for them
    kLitMaskDull, ///< kLitMask for them
    kProgramCount
};

/// How a material's shader name is drawn.
struct ShaderLook
{
    int program; ///< a ProgramIndex
    float glossiness, metallic, specular;
    bool additive = false;
};

class GlPrograms
{
public:
    GlPrograms() = default;
    ~GlPrograms();
    GlPrograms(const GlPrograms&) = delete;
    GlPrograms& operator=(const GlPrograms&) = delete;

    /// Readies the sources of every program and the looks; no program is compiled yet.
    void Build();
    /// The program, compiled and linked now if it has not been yet. One that the driver cannot
    /// build is an error in the log (once) and has no id: its draws show nothing.
    GlProgram& operator[](int index)
    {
        if (!m_tried[index]) BuildOne(index);
        return m_programs[index];
    }
    /// Builds the next program not built yet; false when there was none left.
    bool BuildNext();
    /// Has `index` been built (or tried)?
    bool Built(int index) const { return m_tried[index]; }
    /// The first program the driver refused and what it said ("the lit program: ..."); empty while
    /// none has been.
    const std::string& Failure() const { return m_failure; }
    /// Gives `index` other sources, when it has not been built yet (false otherwise): how a test
    /// shows what a driver that refuses a program does to the game.
    bool ReplaceSources(int index, std::string vs, std::string fs);
    /// The look of a material's shader; an unknown shader is drawn as "Standard", with a warning
    /// the first time.
    const ShaderLook& LookOf(const Material& m);
    /// `program` (kLit, kLitFlat or kLitMask) as drawn for `m`: its metal-free variant when the
    /// material's metallic is 0; any other program unchanged.
    static int WithoutMetal(int program, const Material& m, const ShaderLook& look);

private:
    void BuildOne(int index);
    struct Source
    {
        std::string name, vs, fs;
    };
    Source m_sources[kProgramCount];
    bool m_tried[kProgramCount] = {};
    GlProgram m_programs[kProgramCount];
    std::unordered_map<std::string, ShaderLook> m_looks;
    std::set<std::string> m_unknownShaders;
    std::string m_failure;
};

enum class Blend : uint8_t
{
    Opaque,
    Alpha,
    Additive
};

/// The GL state the renderer switches, remembered so that unchanged settings cost no call.
struct GlState
{
    const GlProgram* boundProgram = nullptr;
    const Material* boundMaterial = nullptr;
    Blend blend = Blend::Opaque;
    bool depthWrite = true;
    bool frontCw = true;

    void SetBlend(Blend b);
    void SetDepthWrite(bool on);
    void SetFrontCw(bool cw);
    /// Binds `p` (forgetting the bound material when it changes).
    void Use(const GlProgram& p);
    /// Puts GL in the known state the frame starts from.
    void Reset();
};
