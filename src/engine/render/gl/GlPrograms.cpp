/*
 * Compiles and links the renderer's shader programs, chooses the one a material asks for, and
 * skips GL calls that would change nothing. Build only stores the sources and the table of looks;
 * BuildNext and BuildOne then turn one entry at a time into a GL program, so the cost can be
 * spread out. GlProgram and GlState remember what GL was last told, so code that changes the same
 * settings directly has to put them back or call GlState::Reset.
 */
#include "engine/render/gl/GlPrograms.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/gl/GlShaders.h"

#include <utility>

namespace
{
/// `source` with "#define <define> 1" after its #version line.
std::string WithDefine(const std::string& source, const std::string& define)
{
    // GLSL wants #version ahead of everything but comments and blank space, so the define goes in
    // after the first newline. Callers give the value with the name, as in "MATTE 1", and may nest
    // calls to stack several defines.
    std::string s = source;
    const size_t eol = s.find('\n');
    return s.insert(eol + 1, Cat("#define ", define, "\n"));
}

// Returns 0 on failure, with the driver's log in `error` and the shader object already deleted.
GLuint Compile(GLenum type, const std::string& source, std::string& error)
{
    // Every stage knows the instance count of the C++ side (GLSL arrays are sized by it).
    const std::string src = WithDefine(source, Cat("MAX_INSTANCES ", GlShaders::kMaxInstances));
    const char* text = src.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = Cat(type == GL_VERTEX_SHADER ? "vertex" : "fragment", " shader: ", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A failed compile leaves p.id at 0, but a failed link leaves the dead program in it; BuildOne
// deletes that and clears the entry.
bool Link(GlProgram& p, const std::string& vs, const std::string& fs, std::string& error)
{
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f)
    {
        glDeleteShader(v);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // The shaders are only marked for deletion while attached; GL frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        error = Cat("link: ", log);
        return false;
    }
    // A uniform the program lacks, or that the compiler dropped, gets location -1. GL ignores
    // writes to it, so one set of fields serves all the programs.
    auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.model = loc("uModel");
    p.models = loc("uModels");
    p.normalMatrices = loc("uNormalMatrices");
    p.viewProjection = loc("uViewProjection");
    p.lightViewProjection = loc("uLightViewProjection");
    p.lightDirection = loc("uLightDirection");
    p.lightColor = loc("uLightColor");
    p.skyColor = loc("uSkyColor");
    p.groundColor = loc("uGroundColor");
    p.cameraPosition = loc("uCameraPosition");
    p.shadowMap = loc("uShadowMap");
    p.shadowStrength = loc("uShadowStrength");
    p.shadowTexel = loc("uShadowTexel");
    p.screenSize = loc("uScreenSize");
    p.texture = loc("uTexture");
    p.blurStep = loc("uBlurStep");
    p.fade = loc("uFade");

    // glUniform calls write to the program in use, so it must be bound while the units and the
    // fade are set.
    glUseProgram(p.id);
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    int unit = 1; // unit 0 is the shadow map
    for (GLint i = 0; i < count; ++i)
    {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p.id, GLuint(i), sizeof name, nullptr, &size, &type, name);
        // A leading underscore marks a material's own property; the renderer's uniforms start with
        // "u" and were looked up above. Of the underscored ones only float, vec4 and 2D sampler
        // types are listed, and others are passed over.
        if (name[0] != '_') continue;
        MaterialUniform u{name, UniformKind::Float, loc(name)};
        if (type == GL_FLOAT_VEC4)
            u.kind = UniformKind::Vec4;
        else if (type == GL_SAMPLER_2D)
        {
            u.kind = UniformKind::Sampler;
            // Samplers take units in the order GL reports them: two of them get units 1 and 2.
            u.unit = unit++;
            glUniform1i(u.location, u.unit);
        }
        else if (type != GL_FLOAT)
            continue;
        p.material.push_back(std::move(u));
    }
    if (p.shadowMap >= 0) glUniform1i(p.shadowMap, 0);
    if (p.texture >= 0) glUniform1i(p.texture, 1);
    // Uniforms are zero after linking, and a scale of 0 would wipe out the colour.
    if (p.fade >= 0) glUniform4f(p.fade, 0, 0, 0, 1); // no fade until one is told
    glUseProgram(0);
    return true;
}
} // namespace

// The GL context has to be current still. Entries not built, or that failed, have id 0 and are
// skipped.
GlPrograms::~GlPrograms()
{
    for (GlProgram& p : m_programs)
        if (p.id) glDeleteProgram(p.id);
}

namespace
{
/// The order BuildNext builds them in: the UI's first (the warm-up draws the UI behind the
/// overlay from its first frames), then the scene's, the most used first.
constexpr ProgramIndex kBuildOrder[kProgramCount] = {
    kUiPlain, kUi,      kUiCoverage, kMatte, kMatteFlat, kMatteMask, kLitDull, kLitFlatDull, kLitMaskDull,
    kLit,     kLitFlat, kLitMask,    kMask,  kBlur,      kShadow,    kUnlit,   kChalk,       kParticle};
} // namespace

// Makes no GL calls: it fills m_sources and m_looks, so it has to run before BuildNext or LookOf
// can give anything useful.
void GlPrograms::Build()
{
    using namespace GlShaders;
    // MATTE goes into both stages of the matte programs, whereas DULL below changes only the
    // fragment stage.
    const std::string lit = kLitFragment, matte = WithDefine(kLitFragment, "MATTE 1");
    const std::string matteVertex = WithDefine(kLitVertex, "MATTE 1");
    const std::string dull = WithDefine(kLitFragment, "DULL 1");
    struct Src
    {
        ProgramIndex i;
        const char* name; // for the log
        std::string vs, fs;
    };
    // The matte programs are the lit ones without highlights (the board's large area); each
    // shadow technique has its own pair so no pixel pays for a technique it does not use.
    const Src sources[] = {{kLit, "lit", kLitVertex, lit},
                           {kUnlit, "unlit", kUnlitVertex, kUnlitFragment},
                           {kChalk, "chalk", kUnlitVertex, kChalkFragment},
                           {kParticle, "particle", kParticleVertex, kParticleFragment},
                           {kShadow, "shadow", kShadowVertex, kShadowFragment},
                           {kUi, "ui", kUiVertex, kUiFragment},
                           {kMatte, "matte", matteVertex, matte},
                           {kLitFlat, "lit flat", kLitVertex, WithDefine(lit, "NO_SHADOW 1")},
                           {kMatteFlat, "matte flat", matteVertex, WithDefine(matte, "NO_SHADOW 1")},
                           {kLitMask, "lit mask", kLitVertex, WithDefine(lit, "SHADOW_MASK 1")},
                           {kMatteMask, "matte mask", matteVertex, WithDefine(matte, "SHADOW_MASK 1")},
                           {kMask, "mask", kShadowVertex, kMaskFragment},
                           {kBlur, "blur", kBlurVertex, kBlurFragment},
                           {kUiPlain, "plain ui", kUiVertex, WithDefine(kUiFragment, "UI_PLAIN 1")},
                           {kUiCoverage, "text", kUiVertex, WithDefine(kUiFragment, "UI_COVERAGE 1")},
                           {kLitDull, "lit dull", kLitVertex, dull},
                           {kLitFlatDull, "lit flat dull", kLitVertex, WithDefine(dull, "NO_SHADOW 1")},
                           {kLitMaskDull, "lit mask dull", kLitVertex, WithDefine(dull, "SHADOW_MASK 1")}};
    // Stored by program index, so the order of the list above does not matter.
    for (const Src& s : sources)
        m_sources[s.i] = {s.name, s.vs, s.fs};
    m_looks["Standard"] = {kLit, 0.45f, 0.0f, 0.25f};
    m_looks["Wood"] = {kLit, 0.32f, 0.0f, 0.10f};
    m_looks["Metal"] = {kLit, 0.85f, 1.0f, 0.6f};
    m_looks["Plastic"] = {kLit, 0.7f, 0.0f, 0.35f};
    m_looks["Matte"] = {kMatte, 0.0f, 0.0f, 0.0f};
    m_looks["Unlit"] = {kUnlit, 0, 0, 0};
    m_looks["Chalk"] = {kChalk, 0, 0, 0};
    m_looks["Particles"] = {kParticle, 0, 0, 0};
    // Shares its program with "Particles"; only the last flag sets the two apart.
    m_looks["Particles/Additive"] = {kParticle, 0, 0, 0, true};
}

void GlPrograms::BuildOne(int index)
{
    // Marked before linking, so a program that fails is not tried again by BuildNext, and its
    // error is logged once.
    m_tried[index] = true;
    // Linking binds the new program: whatever a draw had bound stays bound.
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    std::string error;
    if (!Link(m_programs[index], m_sources[index].vs, m_sources[index].fs, error))
    {
        Log::Error(Cat("Renderer: cannot build the ", m_sources[index].name,
                       " program (what it draws is not shown): ", error));
        // Only the first failure is kept; later ones go to the log alone.
        if (m_failure.empty()) m_failure = Cat("the ", m_sources[index].name, " program: ", error);
        if (m_programs[index].id) glDeleteProgram(m_programs[index].id);
        m_programs[index] = {};
    }
    // Restoring the binding also keeps GlState::boundProgram true, since this change bypassed it.
    glUseProgram(GLuint(bound));
    // The texts are not needed after the one attempt, whether it worked or not. This is why
    // ReplaceSources refuses an index already tried.
    m_sources[index].vs = {};
    m_sources[index].fs = {};
}

bool GlPrograms::ReplaceSources(int index, std::string vs, std::string fs)
{
    if (m_tried[index]) return false;
    m_sources[index].vs = std::move(vs);
    m_sources[index].fs = std::move(fs);
    return true;
}

// Builds at most one program per call and returns false once none is left. Programs already tried
// are skipped. A new program must be added to kBuildOrder: a slot left out there is filled with
// index 0, and the missing program would never be reached from here.
bool GlPrograms::BuildNext()
{
    for (ProgramIndex i : kBuildOrder)
        if (!m_tried[i])
        {
            BuildOne(i);
            return true;
        }
    return false;
}

const ShaderLook& GlPrograms::LookOf(const Material& m)
{
    auto it = m_looks.find(m.Shader());
    if (it != m_looks.end()) return it->second;
    // insert reports true only the first time a name is seen, so each unknown shader is warned
    // about once rather than at every draw.
    if (m_unknownShaders.insert(m.Shader()).second)
        Log::Warning(Cat("Renderer: material '", m.name, "' asks for the unknown shader '", m.Shader(),
                         "'; it is drawn as Standard"));
    return m_looks["Standard"];
}

// Swaps a lit program for its dull twin when the material's metallic is 0 or less: kLitFlat at 0
// becomes kLitFlatDull, while at 0.2 it stays. Programs without a dull twin, such as the matte
// ones, come back unchanged.
int GlPrograms::WithoutMetal(int program, const Material& m, const ShaderLook& look)
{
    // The lit program clamps metallic into [0, 1], so anything at or below 0 draws as no metal.
    static const std::string kMetallic = "_Metallic";
    if (m.GetFloat(kMetallic, look.metallic) > 0.0f) return program;
    switch (program)
    {
    case kLit:
        return kLitDull;
    case kLitFlat:
        return kLitFlatDull;
    case kLitMask:
        return kLitMaskDull;
    default:
        return program;
    }
}

// The program must already be in use, as glUniform4f writes to the current one. The last values
// are kept per program, so switching between programs does not make them stale.
void GlProgram::TellFade(float r, float g, float b, float scale)
{
    if (fade < 0 || (fadeTold[0] == r && fadeTold[1] == g && fadeTold[2] == b && fadeTold[3] == scale))
        return;
    fadeTold[0] = r;
    fadeTold[1] = g;
    fadeTold[2] = b;
    fadeTold[3] = scale;
    glUniform4f(fade, r, g, b, scale);
}

// Compares with the remembered mode, so a direct glEnable or glBlendFunc elsewhere would make this
// skip a call that is needed.
void GlState::SetBlend(Blend b)
{
    if (b == blend) return;
    blend = b;
    if (b == Blend::Opaque)
        glDisable(GL_BLEND);
    else
    {
        glEnable(GL_BLEND);
        // Alpha builds up as coverage: 0.5 drawn over 0.5 leaves 0.5 + 0.5 * 0.5 = 0.75. The
        // additive case below adds colour weighted by its alpha and leaves the stored alpha as it
        // was.
        if (b == Blend::Alpha)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    }
}

void GlState::SetDepthWrite(bool on)
{
    if (on == depthWrite) return;
    depthWrite = on;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GlState::SetFrontCw(bool cw)
{
    if (cw == frontCw) return;
    frontCw = cw;
    glFrontFace(cw ? GL_CW : GL_CCW);
}

void GlState::Use(const GlProgram& p)
{
    if (boundProgram == &p) return;
    glUseProgram(p.id);
    boundProgram = &p;
    // Material values live in the program's uniforms, so those set for the last program say
    // nothing about this one.
    boundMaterial = nullptr;
}

// Brings GL and the remembered state back together after code that bypassed the setters. Each
// field is first given the opposite of the wanted value, because the setter would otherwise return
// early without calling GL. Afterwards blending is off, depth writes are on and clockwise faces
// are the front.
void GlState::Reset()
{
    boundProgram = nullptr;
    boundMaterial = nullptr;
    blend = Blend::Alpha;
    SetBlend(Blend::Opaque);
    depthWrite = false;
    SetDepthWrite(true);
    frontCw = false;
    SetFrontCw(true);
}
