#include "engine/render/gl/GlRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiDrawData.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>

namespace
{
// ---------------------------------------------------------------- programs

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

struct Program
{
    GLuint id = 0;
    std::vector<MaterialUniform> material; ///< uniforms named "_..."
    GLint model = -1, models = -1, normalMatrices = -1, viewProjection = -1, lightViewProjection = -1;
    GLint lightDirection = -1, lightColor = -1, skyColor = -1, groundColor = -1, cameraPosition = -1;
    GLint shadowMap = -1, shadowStrength = -1, shadowTexel = -1;
    GLint screenSize = -1, texture = -1, blurStep = -1;
    uint64_t cameraEpoch = 0; ///< last camera whose uniforms were set
};

GLuint Compile(GLenum type, const char* src, std::string& error)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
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

bool Link(Program& p, const char* vs, const char* fs, std::string& error)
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
        if (name[0] != '_') continue;
        MaterialUniform u{name, UniformKind::Float, loc(name)};
        if (type == GL_FLOAT_VEC4)
            u.kind = UniformKind::Vec4;
        else if (type == GL_SAMPLER_2D)
        {
            u.kind = UniformKind::Sampler;
            u.unit = unit++;
            glUniform1i(u.location, u.unit);
        }
        else if (type != GL_FLOAT)
            continue;
        p.material.push_back(std::move(u));
    }
    if (p.shadowMap >= 0) glUniform1i(p.shadowMap, 0);
    if (p.texture >= 0) glUniform1i(p.texture, 1);
    glUseProgram(0);
    return true;
}

enum class Blend : uint8_t
{
    Opaque,
    Alpha,
    Additive
};

/// How a material's shader name is drawn.
struct ShaderLook
{
    int program; ///< index into Impl::programs
    float glossiness, metallic, specular;
    bool additive = false;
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
    kLitMask, ///< kLit sampling the drop-shadow mask (receivers under soft drop shadows)
    kMatteMask,
    kMask, ///< caster silhouettes into the mask
    kBlur,
    kUiPlain,    ///< kUi without a texture
    kUiCoverage, ///< kUi with the texture's alpha as coverage (text)
    kProgramCount
};

/// Lit and matte programs of one shadow technique.
struct LitPair
{
    int lit, matte;
};

/// The drop-shadow mask: small, since it is blurred anyway and drawn whenever a piece moves. The
/// silhouettes are drawn at kMaskSize, then blurred in one pass into a mask of half that size.
constexpr int kMaskSize = 256;
constexpr int kSoftMaskSize = kMaskSize / 2;
/// Casters that only turn in place redraw the mask at most this often (frames).
constexpr int kMaskTurnFrames = 4;

/// Renderer names of drivers that shade on the CPU.
bool IsSoftwareDriver(const char* name)
{
    if (!name) return false;
    const std::string n = name;
    return n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
           n.find("swrast") != std::string::npos || n.find("SwiftShader") != std::string::npos;
}

std::string WithDefine(const char* source, const char* define)
{
    std::string s = source;
    const size_t eol = s.find('\n');
    return s.insert(eol + 1, Cat("#define ", define, " 1\n"));
}

// ---------------------------------------------------------------- GPU resources

struct GpuMesh
{
    std::weak_ptr<Mesh> owner;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    struct Range
    {
        GLsizei count = 0;
        size_t offset = 0; // bytes
    };
    std::vector<Range> submeshes;
    int lastUsedFrame = 0;
};

struct GpuTexture
{
    std::weak_ptr<Texture2D> owner;
    uint64_t version = 0;
    GLuint id = 0;
    TextureFilter filter = TextureFilter::Trilinear;
    TextureWrap wrap = TextureWrap::Repeat;
};

struct FrameTarget
{
    int width = 0, height = 0, samples = 0;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint fbo = 0, color = 0, depth = 0;
};

struct LightSetup
{
    Vec3 direction{0.3f, -0.55f, 1.0f};
    Vec3 color{1.0f, 0.93f, 0.82f};
    bool shadows = true;
};

struct MeshVertex
{
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
};

Mat4 LightView(Vec3 direction)
{
    Quat r = Math::LookRotation(direction, std::abs(direction.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
    return glm::inverse(Math::TRS(Vec3(0), r, Vec3(1)));
}
} // namespace

struct GlRenderer::Impl
{
    GlSurface surface;
    bool ok = false;
    std::string error;
    Program programs[kProgramCount];
    std::unordered_map<std::string, ShaderLook> looks;
    std::set<std::string> unknownShaders;

    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture2D*, GpuTexture> textures;
    GLuint whiteTexture = 0;
    float maxAnisotropy = 1;
    int anisotropy = 1; // software drivers pay dearly for it; the board faces the camera anyway
    int maxSamples = 1;
    int frame = 0;

    FrameTarget target;
    int wantSamples = 4;
    bool keepFrames = false;
    int windowDepthBits = -1; // of the window's own frame buffer; -1 not asked yet
    bool direct = false;      // this frame is drawn straight into the window
    bool vsyncApplied = false;
    bool vsyncKnown = false;

    GLuint shadowFbo = 0, shadowTexture = 0;
    GLuint maskFbo[2] = {0, 0},
           maskTexture[2] = {0, 0}; // [0] the blurred mask (sampled), [1] the silhouettes
    GLuint emptyVao = 0;
    bool software = false;
    ShadowStyle shadowStyle = ShadowStyle::Auto;
    bool softShadows = false; // this frame draws drop shadows from the mask
    int shadowSize = 1536;
    uint64_t shadowKey = 0;    // what the shadow map was drawn from; unchanged scenes reuse it
    uint64_t maskBoxesKey = 0; // the casters' boxes when the mask was drawn
    int maskDrawnFrame = 0;
    Mat4 maskViewProjection{1};
    int shadowBuilt = 0;
    Mat4 lightViewProjection{1};
    struct Caster
    {
        const Renderer* renderer;
        const std::shared_ptr<Mesh>* mesh; ///< what it casts with
        Vec3 lightMin{0}, lightMax{0};     ///< its box in the light's view
    };
    std::vector<Caster> shadowCasters;
    bool shadowActive = false;

    GLuint streamVao = 0, streamVbo = 0, streamIbo = 0;             // particles
    GLuint silhouetteVao = 0, silhouetteVbo = 0, silhouetteIbo = 0; // the mask's casters, in world space
    size_t silhouetteVboSize = 0, silhouetteIboSize = 0;
    std::vector<Vec3> silhouetteVertices;
    std::vector<uint32_t> silhouetteIndices;
    std::vector<ParticleVertex> particleVerts;
    std::vector<Mat4> instanceModels;
    std::vector<uint8_t> mipScratch[2];
    struct UiRange
    {
        size_t batch, first, count; ///< batch index; first index and index count in uiIndices
        GLint baseVertex;
    };
    std::vector<UiVertex> uiVertices;
    std::vector<uint32_t> uiIndices;
    std::vector<UiRange> uiRanges;
    std::vector<glm::mat3> instanceNormals;
    std::vector<uint32_t> quadIndices;
    size_t streamVboSize = 0, streamIboSize = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    size_t uiVboSize = 0, uiIboSize = 0;

    DrawListBuilder builder;
    std::vector<DrawItem> items;
    GlRendererStats stats;
    uint64_t cameraEpoch = 0;
    LightSetup light;
    Vec3 sky{0.66f, 0.68f, 0.74f}, ground{0.46f, 0.38f, 0.31f};

    // current state, to skip redundant changes
    const Program* boundProgram = nullptr;
    const Material* boundMaterial = nullptr;
    Blend blend = Blend::Opaque;
    bool depthWrite = true;
    bool frontCw = true;

    // ------------------------------------------------------------ setup
    bool Init()
    {
        struct Src
        {
            ProgramIndex i;
            const char *vs, *fs;
        } srcs[] = {{kLit, GlShaders::kLitVertex, GlShaders::kLitFragment},
                    {kUnlit, GlShaders::kUnlitVertex, GlShaders::kUnlitFragment},
                    {kChalk, GlShaders::kUnlitVertex, GlShaders::kChalkFragment},
                    {kParticle, GlShaders::kParticleVertex, GlShaders::kParticleFragment},
                    {kShadow, GlShaders::kShadowVertex, GlShaders::kShadowFragment},
                    {kUi, GlShaders::kUiVertex, GlShaders::kUiFragment}};
        software = IsSoftwareDriver(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        for (const Src& s : srcs)
            if (!Link(programs[s.i], s.vs, s.fs, error))
            {
                error = Cat("cannot build the renderer's programs: ", error);
                return false;
            }
        // The matte programs are the lit ones without highlights (the board's large area); each
        // shadow technique has its own pair so no pixel pays for a technique it does not use.
        struct Variant
        {
            ProgramIndex i;
            const char* vs;
            std::string fs;
        };
        const Variant variants[] = {
            {kMatte, GlShaders::kLitVertex, WithDefine(GlShaders::kLitFragment, "MATTE")},
            {kLitFlat, GlShaders::kLitVertex, WithDefine(GlShaders::kLitFragment, "NO_SHADOW")},
            {kMatteFlat, GlShaders::kLitVertex,
             WithDefine(WithDefine(GlShaders::kLitFragment, "MATTE").c_str(), "NO_SHADOW")},
            {kLitMask, GlShaders::kLitVertex, WithDefine(GlShaders::kLitFragment, "SHADOW_MASK")},
            {kMatteMask, GlShaders::kLitVertex,
             WithDefine(WithDefine(GlShaders::kLitFragment, "MATTE").c_str(), "SHADOW_MASK")},
            {kMask, GlShaders::kShadowVertex, GlShaders::kMaskFragment},
            {kBlur, GlShaders::kBlurVertex, GlShaders::kBlurFragment},
            {kUiPlain, GlShaders::kUiVertex, WithDefine(GlShaders::kUiFragment, "UI_PLAIN")},
            {kUiCoverage, GlShaders::kUiVertex, WithDefine(GlShaders::kUiFragment, "UI_COVERAGE")}};
        for (const Variant& v : variants)
            if (!Link(programs[v.i], v.vs, v.fs.c_str(), error))
            {
                error = Cat("cannot build the renderer's programs: ", error);
                return false;
            }
        looks["Standard"] = {kLit, 0.45f, 0.0f, 0.25f};
        looks["Wood"] = {kLit, 0.32f, 0.0f, 0.10f};
        looks["Metal"] = {kLit, 0.85f, 1.0f, 0.6f};
        looks["Plastic"] = {kLit, 0.7f, 0.0f, 0.35f};
        looks["Matte"] = {kMatte, 0.0f, 0.0f, 0.0f};
        looks["Unlit"] = {kUnlit, 0, 0, 0};
        looks["Chalk"] = {kChalk, 0, 0, 0};
        looks["Particles"] = {kParticle, 0, 0, 0};
        looks["Particles/Additive"] = {kParticle, 0, 0, 0, true};

        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        const uint8_t white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
            epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);

        MakeBoundBuffers(streamVao, streamVbo, streamIbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              (void*)offsetof(ParticleVertex, position));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              (void*)offsetof(ParticleVertex, uv));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              (void*)offsetof(ParticleVertex, color));

        MakeBoundBuffers(uiVao, uiVbo, uiIbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              (void*)offsetof(UiVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, uv));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, color));
        MakeBoundBuffers(silhouetteVao, silhouetteVbo, silhouetteIbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
        glGenVertexArrays(1, &emptyVao);
        glBindVertexArray(0);
        return true;
    }

    ~Impl()
    {
        for (auto& [k, g] : meshes)
            FreeMesh(g);
        for (auto& [k, t] : textures)
            glDeleteTextures(1, &t.id);
        FreeTarget();
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTexture) glDeleteTextures(1, &shadowTexture);
        glDeleteFramebuffers(2, maskFbo);
        glDeleteTextures(2, maskTexture);
        GLuint vaos[] = {streamVao, uiVao, emptyVao, silhouetteVao};
        glDeleteVertexArrays(4, vaos);
        GLuint bufs[] = {streamVbo, streamIbo, uiVbo, uiIbo, silhouetteVbo, silhouetteIbo};
        glDeleteBuffers(6, bufs);
        if (whiteTexture) glDeleteTextures(1, &whiteTexture);
        for (Program& p : programs)
            if (p.id) glDeleteProgram(p.id);
    }

    /// A vertex array with its own vertex and index buffers, left bound for its attributes.
    static void MakeBoundBuffers(GLuint& vao, GLuint& vbo, GLuint& ibo)
    {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    }

    /// Binds `vao` and writes vertices and indices to the start of its buffers, which grow (with
    /// room to spare) when the data outgrows them.
    static void UploadStream(GLuint vao, GLuint vbo, size_t& vboSize, size_t& iboSize, const void* vertices,
                             size_t vbytes, const void* indices, size_t ibytes)
    {
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        if (vbytes > vboSize)
        {
            vboSize = std::max(vbytes * 3 / 2, size_t(16 * 1024));
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboSize), nullptr, GL_STREAM_DRAW);
        }
        if (ibytes > iboSize)
        {
            iboSize = std::max(ibytes * 3 / 2, size_t(16 * 1024));
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(iboSize), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), vertices);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), indices);
    }

    static void FreeMesh(GpuMesh& g)
    {
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.ibo) glDeleteBuffers(1, &g.ibo);
        g.vao = g.vbo = g.ibo = 0;
    }

    // ------------------------------------------------------------ frame target
    void FreeTarget()
    {
        if (target.msaaFbo) glDeleteFramebuffers(1, &target.msaaFbo);
        if (target.msaaColor) glDeleteRenderbuffers(1, &target.msaaColor);
        if (target.msaaDepth) glDeleteRenderbuffers(1, &target.msaaDepth);
        if (target.fbo) glDeleteFramebuffers(1, &target.fbo);
        if (target.color) glDeleteTextures(1, &target.color);
        if (target.depth) glDeleteRenderbuffers(1, &target.depth);
        target = {};
    }

    int ClampSamples(int s) const
    {
        if (s <= 1) return 0;
        int v = 2;
        while (v * 2 <= s && v * 2 <= maxSamples)
            v *= 2;
        return std::min(v, std::max(maxSamples, 0));
    }

    bool EnsureTarget(int w, int h)
    {
        int samples = ClampSamples(wantSamples);
        if (target.fbo && target.width == w && target.height == h && target.samples == samples) return true;
        FreeTarget();
        target.width = w;
        target.height = h;
        target.samples = samples;
        glGenTextures(1, &target.color);
        glBindTexture(GL_TEXTURE_2D, target.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenRenderbuffers(1, &target.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &target.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            Log::Error(Cat("Renderer: cannot make a ", w, "x", h, " frame buffer"));
            FreeTarget();
            return false;
        }
        if (samples > 1)
        {
            glGenRenderbuffers(1, &target.msaaColor);
            glBindRenderbuffer(GL_RENDERBUFFER, target.msaaColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
            glGenRenderbuffers(1, &target.msaaDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, target.msaaDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
            glGenFramebuffers(1, &target.msaaFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, target.msaaFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      target.msaaColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      target.msaaDepth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            {
                Log::Warning(
                    Cat("Renderer: ", samples, "x multisampling is not available; drawing without it"));
                glDeleteFramebuffers(1, &target.msaaFbo);
                glDeleteRenderbuffers(1, &target.msaaColor);
                glDeleteRenderbuffers(1, &target.msaaDepth);
                target.msaaFbo = target.msaaColor = target.msaaDepth = 0;
                target.samples = 0;
                wantSamples = 0;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    GLuint DrawFbo() const { return direct ? 0 : (target.msaaFbo ? target.msaaFbo : target.fbo); }

    /// Can this frame go straight into the window? Only without multisampling, into a window of
    /// the frame's size that has a depth buffer, and when nobody wants to read the frame back.
    bool CanDrawDirect(int w, int h)
    {
        if (!surface.present || keepFrames || ClampSamples(wantSamples) > 1) return false;
        const Vec2i ds = surface.drawableSize ? surface.drawableSize() : Vec2i(w, h);
        if (ds.x != w || ds.y != h) return false;
        if (windowDepthBits < 0)
        {
            GLint bits = 0;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                                  GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
            if (glGetError() != GL_NO_ERROR) bits = 0;
            windowDepthBits = bits;
        }
        return windowDepthBits >= 16;
    }

    // ------------------------------------------------------------ uploads
    GpuMesh* UseMesh(const DrawItem& it)
    {
        const Mesh* mesh = it.mesh;
        GpuMesh& g = meshes[mesh];
        g.lastUsedFrame = frame;
        bool stale = g.owner.expired() || g.version != mesh->Version();
        if (!stale) return g.vao ? &g : nullptr;
        if (it.meshOwner) g.owner = *it.meshOwner;
        g.version = mesh->Version();
        Upload(*mesh, g);
        return g.vao ? &g : nullptr;
    }

    void Upload(const Mesh& mesh, GpuMesh& g)
    {
        ++stats.meshUploads;
        const size_t n = size_t(mesh.VertexCount());
        const auto& pos = mesh.Vertices();
        const auto& nor = mesh.Normals();
        const auto& uv = mesh.Uvs();
        const auto& col = mesh.Colors();
        auto warnSize = [&](const char* what, size_t have)
        {
            if (have != 0 && have != n)
                Log::Warning(Cat("Renderer: mesh '", mesh.name, "' has ", have, " ", what, " for ", n,
                                 " vertices; they are ignored"));
        };
        warnSize("normals", nor.size());
        warnSize("UVs", uv.size());
        warnSize("colours", col.size());
        std::vector<MeshVertex> verts(n);
        for (size_t i = 0; i < n; ++i)
        {
            MeshVertex& v = verts[i];
            std::memcpy(v.position, &pos[i], sizeof v.position);
            Vec3 nn = nor.size() == n ? nor[i] : Vec3(0, 1, 0);
            std::memcpy(v.normal, &nn, sizeof v.normal);
            Vec2 t = uv.size() == n ? uv[i] : Vec2(0);
            std::memcpy(v.uv, &t, sizeof v.uv);
            Rgba c = col.size() == n ? col[i] : Rgba::White();
            v.color[0] = c.r;
            v.color[1] = c.g;
            v.color[2] = c.b;
            v.color[3] = c.a;
        }
        std::vector<uint32_t> indices;
        g.submeshes.assign(size_t(mesh.SubmeshCount()), {});
        bool dropped = false;
        for (int s = 0; s < mesh.SubmeshCount(); ++s)
        {
            const auto& tris = mesh.Triangles(s);
            g.submeshes[size_t(s)].offset = indices.size() * sizeof(uint32_t);
            for (size_t t = 0; t + 2 < tris.size(); t += 3)
            {
                if (tris[t] >= n || tris[t + 1] >= n || tris[t + 2] >= n)
                {
                    dropped = true;
                    continue;
                }
                indices.insert(indices.end(), {tris[t], tris[t + 1], tris[t + 2]});
            }
            g.submeshes[size_t(s)].count =
                GLsizei(indices.size() - g.submeshes[size_t(s)].offset / sizeof(uint32_t));
            if (tris.size() % 3 != 0) dropped = true;
        }
        if (dropped)
            Log::Warning(Cat(
                "Renderer: mesh '", mesh.name,
                "' has triangles with indices past its vertices (or a partial triangle); they are skipped"));
        if (!g.vao)
        {
            MakeBoundBuffers(g.vao, g.vbo, g.ibo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  (void*)offsetof(MeshVertex, position));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  (void*)offsetof(MeshVertex, normal));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  (void*)offsetof(MeshVertex, uv));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  (void*)offsetof(MeshVertex, color));
        }
        else
        {
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(MeshVertex)), verts.data(),
                     GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    GLuint UseTexture(const std::shared_ptr<Texture2D>& tex)
    {
        if (!tex) return whiteTexture;
        GpuTexture& g = textures[tex.get()];
        if (!g.owner.expired() && g.version == tex->Version() && g.filter == tex->filter &&
            g.wrap == tex->wrap)
            return g.id;
        ++stats.textureUploads;
        g.owner = tex;
        g.version = tex->Version();
        g.filter = tex->filter;
        g.wrap = tex->wrap;
        if (!g.id) glGenTextures(1, &g.id);
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->Width(), tex->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     tex->Data().data());
        const bool mips = tex->HasMipChain() && tex->filter != TextureFilter::Point;
        if (mips)
            UploadMipChain(tex->Data(), tex->Width(), tex->Height());
        else
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GLint minF = GL_LINEAR, magF = GL_LINEAR;
        switch (tex->filter)
        {
        case TextureFilter::Point:
            minF = magF = GL_NEAREST;
            break;
        case TextureFilter::Bilinear:
            minF = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
            break;
        case TextureFilter::Trilinear:
            // A software rasteriser pays twice the taps for blending two mip levels; the nearest
            // level looks the same on surfaces that face the camera, as the board and pieces do.
            minF = !mips ? GL_LINEAR : (software ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
            break;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
        GLint wrap = tex->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        if (mips && maxAnisotropy > 1 && anisotropy > 1)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            std::min(float(anisotropy), maxAnisotropy));
        return g.id;
    }

    /// Levels 1 and down of the bound texture, each the 2 x 2 mean of the one above, made here: a
    /// software rasteriser's own mipmap generation first compiles a blit program (tens of ms).
    void UploadMipChain(const std::vector<uint8_t>& base, int w, int h)
    {
        mipScratch[0].assign(base.begin(), base.end());
        int level = 0;
        while (w > 1 || h > 1)
        {
            const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
            const std::vector<uint8_t>& src = mipScratch[level % 2];
            std::vector<uint8_t>& dst = mipScratch[(level + 1) % 2];
            dst.resize(size_t(nw) * size_t(nh) * 4);
            for (int y = 0; y < nh; ++y)
            {
                const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                for (int x = 0; x < nw; ++x)
                {
                    const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                    const uint8_t* a = &src[(size_t(y0) * size_t(w) + size_t(x0)) * 4];
                    const uint8_t* b = &src[(size_t(y0) * size_t(w) + size_t(x1)) * 4];
                    const uint8_t* c = &src[(size_t(y1) * size_t(w) + size_t(x0)) * 4];
                    const uint8_t* d = &src[(size_t(y1) * size_t(w) + size_t(x1)) * 4];
                    uint8_t* o = &dst[(size_t(y) * size_t(nw) + size_t(x)) * 4];
                    for (int k = 0; k < 4; ++k)
                        o[k] = uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
                }
            }
            ++level;
            w = nw;
            h = nh;
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    }

    void Sweep()
    {
        for (auto it = meshes.begin(); it != meshes.end();)
            if (it->second.owner.expired() && frame - it->second.lastUsedFrame > 2)
            {
                FreeMesh(it->second);
                it = meshes.erase(it);
            }
            else
                ++it;
        for (auto it = textures.begin(); it != textures.end();)
            if (it->second.owner.expired())
            {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            }
            else
                ++it;
    }

    // ------------------------------------------------------------ state
    const ShaderLook& LookOf(const Material& m)
    {
        auto it = looks.find(m.Shader());
        if (it != looks.end()) return it->second;
        if (unknownShaders.insert(m.Shader()).second)
            Log::Warning(Cat("Renderer: material '", m.name, "' asks for the unknown shader '", m.Shader(),
                             "'; it is drawn as Standard"));
        return looks["Standard"];
    }

    void SetBlend(Blend b)
    {
        if (b == blend) return;
        blend = b;
        if (b == Blend::Opaque)
            glDisable(GL_BLEND);
        else
        {
            glEnable(GL_BLEND);
            if (b == Blend::Alpha)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        }
    }

    void SetDepthWrite(bool on)
    {
        if (on == depthWrite) return;
        depthWrite = on;
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }

    void SetFrontCw(bool cw)
    {
        if (cw == frontCw) return;
        frontCw = cw;
        glFrontFace(cw ? GL_CW : GL_CCW);
    }

    void ResetState()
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

    void UseProgram(Program& p, const CameraView& view)
    {
        if (boundProgram != &p)
        {
            glUseProgram(p.id);
            boundProgram = &p;
            boundMaterial = nullptr;
        }
        if (p.cameraEpoch == cameraEpoch) return;
        p.cameraEpoch = cameraEpoch;
        if (p.viewProjection >= 0)
            glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
        if (p.cameraPosition >= 0) glUniform3fv(p.cameraPosition, 1, glm::value_ptr(view.position));
        if (p.lightViewProjection >= 0)
            glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        if (p.lightDirection >= 0) glUniform3fv(p.lightDirection, 1, glm::value_ptr(light.direction));
        if (p.lightColor >= 0) glUniform3fv(p.lightColor, 1, glm::value_ptr(light.color));
        if (p.skyColor >= 0) glUniform3fv(p.skyColor, 1, glm::value_ptr(sky));
        if (p.groundColor >= 0) glUniform3fv(p.groundColor, 1, glm::value_ptr(ground));
        if (p.shadowTexel >= 0)
            glUniform2f(p.shadowTexel, 1.0f / float(std::max(1, shadowSize)),
                        1.0f / float(std::max(1, shadowSize)));
    }

    void BindMaterial(Program& p, const Material& m, const ShaderLook& look)
    {
        if (boundMaterial == &m) return;
        boundMaterial = &m;
        for (const MaterialUniform& u : p.material)
            switch (u.kind)
            {
            case UniformKind::Vec4:
            {
                Rgba fallback = u.name == "_MainTex_ST" ? Rgba(1, 1, 0, 0) : Rgba::White();
                Rgba c = m.GetColor(u.name, fallback);
                glUniform4f(u.location, c.r, c.g, c.b, c.a);
                break;
            }
            case UniformKind::Float:
            {
                float def = 0;
                if (u.name == "_Glossiness")
                    def = look.glossiness;
                else if (u.name == "_Metallic")
                    def = look.metallic;
                else if (u.name == "_Specular")
                    def = look.specular;
                glUniform1f(u.location, m.GetFloat(u.name, def));
                break;
            }
            case UniformKind::Sampler:
                glActiveTexture(GLenum(GL_TEXTURE0 + u.unit));
                glBindTexture(GL_TEXTURE_2D, UseTexture(m.GetTexture(u.name)));
                break;
            }
        glActiveTexture(GL_TEXTURE0);
    }

    // ------------------------------------------------------------ shadows
    void ChooseLight(Engine& engine)
    {
        light = {};
        light.direction = Math::Normalize(Vec3(0.28f, -0.45f, 1.0f));
        for (Light* l : engine.Lights())
            if (l->type == LightType::Directional)
            {
                light.direction = Math::Normalize(l->GetTransform().Forward());
                light.color = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
                light.shadows = l->shadows;
                break;
            }
    }

    void RenderShadows(Engine& engine)
    {
        shadowActive = false;
        softShadows = false;
        if (!light.shadows || shadowSize <= 0) return;
        // Fit the light's box around every opaque lit object that casts or receives a shadow.
        bool any = false;
        Vec3 mn(0), mx(0);
        const Mat4 lightView = LightView(light.direction);
        uint64_t key = 1469598103934665603ull;
        auto mix = [&key](const void* data, size_t n)
        {
            const auto* b = static_cast<const uint8_t*>(data);
            for (size_t i = 0; i < n; ++i)
                key = (key ^ b[i]) * 1099511628211ull;
        };
        mix(&light.direction, sizeof light.direction);
        mix(&shadowSize, sizeof shadowSize);
        shadowCasters.clear();
        for (const Renderer* r : engine.Renderers())
        {
            if (!r->castShadows && !r->receiveShadows) continue;
            const Material* mat = r->SharedMaterial().get();
            if (!mat || mat->renderQueue < RenderQueue::Geometry || mat->IsTransparent()) continue;
            if (LookOf(*mat).program != kLit && LookOf(*mat).program != kMatte) continue;
            const auto* f = r->Object().GetComponent<MeshFilter>();
            if (!f || !f->mesh || f->mesh->VertexCount() == 0) continue;
            const Mat4& model = r->GetTransform().LocalToWorld();
            const std::shared_ptr<Mesh>& drawn =
                r->shadowMesh && r->shadowMesh->VertexCount() > 0 ? r->shadowMesh : f->mesh;
            const Mesh* mesh = drawn.get();
            const uint64_t version = mesh->Version();
            const bool casts = r->castShadows;
            mix(&model, sizeof model);
            mix(&mesh, sizeof mesh);
            mix(&version, sizeof version);
            mix(&casts, sizeof casts);
            Bounds drawnBox = TransformBounds(lightView * model, mesh->GetBounds());
            if (casts) shadowCasters.push_back({r, &drawn, drawnBox.Min(), drawnBox.Max()});
            for (const Mesh* m : {static_cast<const Mesh*>(f->mesh.get()), mesh})
            {
                Bounds wb = m == mesh ? drawnBox : TransformBounds(lightView * model, m->GetBounds());
                mn = any ? glm::min(mn, wb.Min()) : wb.Min();
                mx = any ? glm::max(mx, wb.Max()) : wb.Max();
                any = true;
            }
        }
        if (!any) return;
        softShadows = Style() == ShadowStyle::Soft;
        mix(&softShadows, sizeof softShadows);
        if (softShadows)
        {
            RenderShadowMask(lightView, mn, mx, key);
            return;
        }
        if (shadowBuilt == shadowSize && key == shadowKey)
        {
            shadowActive = true; // nothing moved: last frame's map still holds
            return;
        }
        if (shadowBuilt != shadowSize)
        {
            if (!shadowTexture) glGenTextures(1, &shadowTexture);
            glBindTexture(GL_TEXTURE_2D, shadowTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0,
                         GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            {
                Log::Warning("Renderer: no shadow map on this driver; drawing without shadows");
                shadowSize = 0;
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                return;
            }
            shadowBuilt = shadowSize;
        }
        Vec3 pad = (mx - mn) * 0.02f + Vec3(0.05f);
        mn -= pad;
        mx += pad;
        Mat4 proj = glm::orthoLH_NO(mn.x, mx.x, mn.y, mx.y, mn.z - 1.0f, mx.z + 1.0f);
        lightViewProjection = proj * lightView;

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glDisable(GL_SCISSOR_TEST);
        SetDepthWrite(true);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        Program& p = programs[kShadow];
        glUseProgram(p.id);
        boundProgram = &p;
        glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        DrawCasters(p);
        glEnable(GL_CULL_FACE);
        shadowActive = true;
        shadowKey = key;
        ++stats.shadowRedraws;
    }

    ShadowStyle Style() const
    {
        if (shadowStyle != ShadowStyle::Auto) return shadowStyle;
        return software ? ShadowStyle::Soft : ShadowStyle::Map;
    }

    /// The casters for the drop-shadow mask, all in one draw: their (coarse) meshes are moved into
    /// world space on the CPU, which for a few hundred vertices costs less than a draw each. Faces
    /// turned away from the light are left out: a closed mesh's front faces cover its silhouette.
    void DrawSilhouettes(Program& p)
    {
        silhouetteVertices.clear();
        silhouetteIndices.clear();
        for (const Caster& c : shadowCasters)
        {
            const Mesh& mesh = **c.mesh;
            const Mat4& model = c.renderer->GetTransform().LocalToWorld();
            const bool mirrored = glm::determinant(Mat4(model)) < 0;
            const auto base = uint32_t(silhouetteVertices.size());
            const auto n = uint32_t(mesh.Vertices().size());
            for (const Vec3& v : mesh.Vertices())
                silhouetteVertices.push_back(Math::MultiplyPoint3x4(model, v));
            for (int sm = 0; sm < mesh.SubmeshCount(); ++sm)
            {
                const auto& t = mesh.Triangles(sm);
                for (size_t i = 0; i + 2 < t.size(); i += 3)
                {
                    if (t[i] >= n || t[i + 1] >= n || t[i + 2] >= n) continue;
                    // A mirrored model turns the winding over: put it back.
                    const uint32_t b = mirrored ? t[i + 2] : t[i + 1], d = mirrored ? t[i + 1] : t[i + 2];
                    silhouetteIndices.insert(silhouetteIndices.end(), {base + t[i], base + b, base + d});
                }
            }
        }
        if (silhouetteIndices.empty()) return;
        UploadStream(silhouetteVao, silhouetteVbo, silhouetteVboSize, silhouetteIboSize,
                     silhouetteVertices.data(), silhouetteVertices.size() * sizeof(Vec3),
                     silhouetteIndices.data(), silhouetteIndices.size() * sizeof(uint32_t));
        const Mat4 identity(1.0f);
        glUniformMatrix4fv(p.models, 1, GL_FALSE, glm::value_ptr(identity));
        SetFrontCw(true);
        glEnable(GL_CULL_FACE);
        glDrawElements(GL_TRIANGLES, GLsizei(silhouetteIndices.size()), GL_UNSIGNED_INT, nullptr);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(0);
        ++stats.drawCalls;
    }

    /// Draws the shadow casters from the light (into the depth map), those of one mesh in one
    /// instanced draw; both faces, so open meshes cast too.
    void DrawCasters(Program& p)
    {
        std::sort(shadowCasters.begin(), shadowCasters.end(),
                  [](const Caster& a, const Caster& b)
                  { return std::less<const Mesh*>()(a.mesh->get(), b.mesh->get()); });
        for (size_t i = 0; i < shadowCasters.size();)
        {
            const Mesh* mesh = shadowCasters[i].mesh->get();
            size_t n = 1;
            while (i + n < shadowCasters.size() && n < size_t(GlShaders::kMaxInstances) &&
                   shadowCasters[i + n].mesh->get() == mesh)
                ++n;
            DrawItem it;
            it.mesh = mesh;
            it.meshOwner = shadowCasters[i].mesh;
            if (GpuMesh* g = UseMesh(it))
            {
                instanceModels.clear();
                for (size_t k = i; k < i + n; ++k)
                    instanceModels.push_back(shadowCasters[k].renderer->GetTransform().LocalToWorld());
                glUniformMatrix4fv(p.models, GLsizei(n), GL_FALSE, glm::value_ptr(instanceModels[0]));
                glBindVertexArray(g->vao);
                for (const auto& s : g->submeshes)
                    if (s.count)
                    {
                        glDrawElementsInstanced(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, (void*)s.offset,
                                                GLsizei(n));
                        ++stats.drawCalls;
                    }
            }
            i += n;
        }
    }

    bool EnsureMask()
    {
        if (maskFbo[0]) return true;
        glGenTextures(2, maskTexture);
        glGenFramebuffers(2, maskFbo);
        for (int i = 0; i < 2; ++i)
        {
            glBindTexture(GL_TEXTURE_2D, maskTexture[i]);
            const int size = i == 0 ? kSoftMaskSize : kMaskSize;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindFramebuffer(GL_FRAMEBUFFER, maskFbo[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskTexture[i], 0);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            {
                Log::Warning("Renderer: no drop-shadow mask on this driver; drawing without shadows");
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glDeleteFramebuffers(2, maskFbo);
                glDeleteTextures(2, maskTexture);
                maskFbo[0] = maskFbo[1] = maskTexture[0] = maskTexture[1] = 0;
                shadowSize = 0;
                return false;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    /// Soft drop shadows: the casters seen from the light as a white silhouette, blurred twice.
    ///
    /// The mask is drawn again at once when a caster's box moves by a quarter of a texel (or one
    /// comes or goes); when casters only turn in place (screws being driven), at most every
    /// kMaskTurnFrames frames: the blurred silhouette of a turning screw does not change visibly.
    void RenderShadowMask(const Mat4& lightView, Vec3 mn, Vec3 mx, uint64_t key)
    {
        if (!EnsureMask()) return;
        // A margin wider than the blur keeps the mask's border clear, so clamped taps read "lit".
        Vec3 pad = (mx - mn) * 0.06f + Vec3(0.1f);
        mn -= pad;
        mx += pad;
        shadowActive = true;
        uint64_t boxes = 1469598103934665603ull;
        const float quantum = std::max({mx.x - mn.x, mx.y - mn.y, 1e-3f}) / float(kMaskSize * 4);
        for (const Caster& c : shadowCasters)
            for (Vec3 v : {c.lightMin, c.lightMax})
                for (int axis = 0; axis < 2; ++axis)
                {
                    const float cell = std::floor(v[axis] / quantum);
                    const int64_t q = std::abs(cell) < 1e15f ? int64_t(cell) : 0; // NaN and absurd boxes: 0
                    for (int b = 0; b < 8; ++b)
                        boxes = (boxes ^ uint8_t(q >> (8 * b))) * 1099511628211ull;
                }
        boxes ^= uint64_t(shadowCasters.size()) * 0x9E3779B97F4A7C15ull;
        const bool current = shadowBuilt == -1 && key == shadowKey;
        const bool onlyTurned =
            shadowBuilt == -1 && boxes == maskBoxesKey && frame - maskDrawnFrame < kMaskTurnFrames;
        if (current || onlyTurned)
        {
            lightViewProjection = maskViewProjection; // sample the mask as it was drawn
            return;
        }
        lightViewProjection = glm::orthoLH_NO(mn.x, mx.x, mn.y, mx.y, mn.z - 1.0f, mx.z + 1.0f) * lightView;
        maskViewProjection = lightViewProjection;
        maskBoxesKey = boxes;
        maskDrawnFrame = frame;
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        SetBlend(Blend::Opaque);
        glViewport(0, 0, kMaskSize, kMaskSize);
        glBindFramebuffer(GL_FRAMEBUFFER, maskFbo[1]);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Program& p = programs[kMask];
        glUseProgram(p.id);
        boundProgram = &p;
        glUniformMatrix4fv(p.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        DrawSilhouettes(p);

        // One blur pass from the silhouettes into the half-size mask: every switch of target costs
        // the software rasteriser a flush, so there is no second (separable) pass.
        Program& b = programs[kBlur];
        glUseProgram(b.id);
        boundProgram = &b;
        glViewport(0, 0, kSoftMaskSize, kSoftMaskSize);
        glBindFramebuffer(GL_FRAMEBUFFER, maskFbo[0]);
        glBindVertexArray(emptyVao);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, maskTexture[1]);
        glUniform2f(b.blurStep, 1.0f / float(kMaskSize), 1.0f / float(kMaskSize));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(0);
        ++stats.drawCalls;
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        shadowKey = key;
        shadowBuilt = -1; // the depth map, if any, no longer matches the key
        ++stats.shadowRedraws;
    }

    // ------------------------------------------------------------ cameras
    int ProgramFor(const ShaderLook& look, const Renderer& r) const
    {
        if (!softShadows || (look.program != kLit && look.program != kMatte)) return look.program;
        const bool matte = look.program == kMatte;
        if (shadowActive && r.receiveShadows && !r.castShadows) return matte ? kMatteMask : kLitMask;
        return matte ? kMatteFlat : kLitFlat;
    }

    /// Can items[j] join the instanced draw that items[i] starts?
    bool SameDraw(const DrawItem& a, const DrawItem& b, const ShaderLook& look, int program) const
    {
        return !b.particles && b.mesh == a.mesh && b.submesh == a.submesh && b.material == a.material &&
               b.mirrored == a.mirrored && b.renderer->receiveShadows == a.renderer->receiveShadows &&
               ProgramFor(look, *b.renderer) == program;
    }

    /// Draws items[i] and the items after it that share its mesh, material and program (one
    /// instanced draw); returns how many were drawn.
    size_t DrawItemsAt(const std::vector<DrawItem>& items, size_t i, const CameraView& view)
    {
        const DrawItem& it = items[i];
        const Material& mat = *it.material;
        const ShaderLook& look = LookOf(mat);
        const int program = ProgramFor(look, *it.renderer);
        Program& p = programs[program];
        const bool transparent = mat.IsTransparent();
        SetBlend(look.additive ? Blend::Additive : (transparent ? Blend::Alpha : Blend::Opaque));
        SetDepthWrite(!transparent);

        if (it.particles)
        {
            particleVerts.clear();
            it.particles->AppendQuads(view.right, view.up, particleVerts);
            if (particleVerts.empty()) return 1;
            UseProgram(p, view);
            BindMaterial(p, mat, look);
            SetFrontCw(true);
            const size_t quads = particleVerts.size() / 4;
            if (quadIndices.size() < quads * 6)
            {
                size_t have = quadIndices.size() / 6;
                for (size_t q = have; q < quads; ++q)
                {
                    uint32_t b = uint32_t(q * 4);
                    quadIndices.insert(quadIndices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
                }
            }
            glBindVertexArray(streamVao);
            glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
            size_t vbytes = particleVerts.size() * sizeof(ParticleVertex);
            if (vbytes > streamVboSize)
            {
                streamVboSize = vbytes * 2;
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamVboSize), nullptr, GL_STREAM_DRAW);
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), particleVerts.data());
            size_t ibytes = quads * 6 * sizeof(uint32_t);
            if (ibytes > streamIboSize)
            {
                streamIboSize = quadIndices.size() * sizeof(uint32_t);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(streamIboSize), quadIndices.data(),
                             GL_STATIC_DRAW);
            }
            glDisable(GL_CULL_FACE);
            glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
            glEnable(GL_CULL_FACE);
            ++stats.drawCalls;
            stats.triangles += int(quads * 2);
            return 1;
        }

        size_t n = 1;
        if (p.models >= 0)
            while (i + n < items.size() && n < size_t(GlShaders::kMaxInstances) &&
                   SameDraw(it, items[i + n], look, program))
                ++n;
        GpuMesh* g = UseMesh(it);
        if (!g || size_t(it.submesh) >= g->submeshes.size() || g->submeshes[size_t(it.submesh)].count == 0)
            return n;
        UseProgram(p, view);
        BindMaterial(p, mat, look);
        if (p.models >= 0)
        {
            instanceModels.clear();
            instanceNormals.clear();
            for (size_t k = i; k < i + n; ++k)
            {
                instanceModels.push_back(items[k].model);
                instanceNormals.push_back(glm::transpose(glm::inverse(glm::mat3(items[k].model))));
            }
            glUniformMatrix4fv(p.models, GLsizei(n), GL_FALSE, glm::value_ptr(instanceModels[0]));
            if (p.normalMatrices >= 0)
                glUniformMatrix3fv(p.normalMatrices, GLsizei(n), GL_FALSE,
                                   glm::value_ptr(instanceNormals[0]));
        }
        else if (p.model >= 0)
            glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(it.model));
        if (p.shadowStrength >= 0)
            glUniform1f(p.shadowStrength,
                        !shadowActive || !it.renderer->receiveShadows ? 0.0f : (softShadows ? 0.7f : 0.62f));
        SetFrontCw(!it.mirrored);
        glBindVertexArray(g->vao);
        const auto& s = g->submeshes[size_t(it.submesh)];
        if (n == 1)
            glDrawElements(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, (void*)s.offset);
        else
            glDrawElementsInstanced(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, (void*)s.offset, GLsizei(n));
        ++stats.drawCalls;
        stats.triangles += s.count / 3 * int(n);
        return n;
    }

    void RenderCamera(Engine& engine, const Camera& cam)
    {
        CameraView view = CameraView::Of(cam);
        Rect px = view.pixels;
        int x = int(std::lround(px.x)), y = int(std::lround(px.y));
        int w = int(std::lround(px.width)), h = int(std::lround(px.height));
        if (w <= 0 || h <= 0) return;
        ++cameraEpoch;
        glViewport(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        SetDepthWrite(true);
        if (cam.clear == CameraClear::SolidColor)
        {
            glClearColor(cam.background.r, cam.background.g, cam.background.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        else if (cam.clear == CameraClear::DepthOnly)
            glClear(GL_DEPTH_BUFFER_BIT);

        builder.Build(view, engine.Renderers(), items);
        stats.culled += builder.Culled();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, !shadowActive ? 0 : (softShadows ? maskTexture[0] : shadowTexture));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        for (size_t i = 0; i < items.size();)
            i += DrawItemsAt(items, i, view);
        glDisable(GL_SCISSOR_TEST);
    }

    // ------------------------------------------------------------ UI
    /// Where the last plain, fully opaque UI quad over the whole frame starts (the black overlay of
    /// a scene change): nothing drawn before it can be seen.
    struct UiCover
    {
        size_t batch = 0, firstIndex = 0;
        bool found = false;
    };

    static UiCover FindUiCover(const UiDrawData* data, int w, int h)
    {
        UiCover cover;
        if (!data) return cover;
        for (size_t k = 0; k < data->batches.size(); ++k)
        {
            const UiBatch& b = data->batches[k];
            if (b.texture || b.hasClip || b.vertices.size() % 4 != 0 ||
                b.indices.size() != b.vertices.size() / 4 * 6)
                continue;
            for (size_t q = 0; q * 4 < b.vertices.size(); ++q)
            {
                const UiVertex* v = &b.vertices[q * 4];
                Vec2 lo = v[0].position, hi = v[0].position;
                bool opaque = true;
                for (int i = 0; i < 4; ++i)
                {
                    lo = glm::min(lo, v[i].position);
                    hi = glm::max(hi, v[i].position);
                    opaque = opaque && v[i].color.a >= 0.998f;
                }
                if (!opaque || lo.x > 0 || lo.y > 0 || hi.x < float(w) || hi.y < float(h)) continue;
                bool rectangle = true;
                for (int i = 0; i < 4; ++i)
                    rectangle = rectangle && (v[i].position.x == lo.x || v[i].position.x == hi.x) &&
                                (v[i].position.y == lo.y || v[i].position.y == hi.y);
                for (size_t i = q * 6; i < q * 6 + 6; ++i)
                    rectangle = rectangle && b.indices[i] >= q * 4 && b.indices[i] < q * 4 + 4;
                if (rectangle) cover = {k, q * 6, true};
            }
        }
        return cover;
    }

    void RenderUi(const UiDrawData* data, const UiCover& cover)
    {
        if (!data || data->batches.empty()) return;
        const int w = target.width, h = target.height;
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        SetBlend(Blend::Alpha);
        for (int k : {kUi, kUiPlain, kUiCoverage})
        {
            glUseProgram(programs[k].id);
            glUniform2f(programs[k].screenSize, float(w), float(h));
        }
        boundProgram = nullptr;
        // Every batch's vertices and indices go up in one upload each; the batches then draw from
        // their ranges (each buffer update costs the software rasteriser a copy and a check).
        uiVertices.clear();
        uiIndices.clear();
        uiRanges.clear();
        for (size_t k = cover.found ? cover.batch : 0; k < data->batches.size(); ++k)
        {
            const UiBatch& b = data->batches[k];
            if (b.vertices.empty() || b.indices.empty()) continue;
            // Indices past the batch's vertices would read outside its range: drop those triangles.
            const uint32_t nv = uint32_t(b.vertices.size());
            const size_t first = uiIndices.size();
            const size_t from = cover.found && k == cover.batch ? cover.firstIndex : 0;
            const size_t end = b.indices.size() - (b.indices.size() - from) % 3;
            const bool bad = std::any_of(b.indices.begin() + long(from), b.indices.end(),
                                         [nv](uint32_t i) { return i >= nv; });
            if (!bad)
                uiIndices.insert(uiIndices.end(), b.indices.begin() + long(from),
                                 b.indices.begin() + long(end));
            else
                for (size_t t = from; t + 2 < b.indices.size(); t += 3)
                    if (b.indices[t] < nv && b.indices[t + 1] < nv && b.indices[t + 2] < nv)
                        uiIndices.insert(uiIndices.end(), {b.indices[t], b.indices[t + 1], b.indices[t + 2]});
            if (uiIndices.size() == first) continue;
            uiRanges.push_back({k, first, uiIndices.size() - first, GLint(uiVertices.size())});
            uiVertices.insert(uiVertices.end(), b.vertices.begin(), b.vertices.end());
        }
        if (uiRanges.empty()) return;
        UploadStream(uiVao, uiVbo, uiVboSize, uiIboSize, uiVertices.data(),
                     uiVertices.size() * sizeof(UiVertex), uiIndices.data(),
                     uiIndices.size() * sizeof(uint32_t));
        for (const UiRange& r : uiRanges)
        {
            const UiBatch& b = data->batches[r.batch];
            Program& p = programs[!b.texture ? kUiPlain : (b.alphaIsCoverage ? kUiCoverage : kUi)];
            if (boundProgram != &p)
            {
                glUseProgram(p.id);
                boundProgram = &p;
            }
            if (b.texture)
            {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, UseTexture(b.texture));
                glActiveTexture(GL_TEXTURE0);
            }
            if (b.hasClip)
            {
                glEnable(GL_SCISSOR_TEST);
                glScissor(int(std::floor(b.clip.x)), int(std::floor(b.clip.y)),
                          std::max(0, int(std::ceil(b.clip.width))),
                          std::max(0, int(std::ceil(b.clip.height))));
            }
            else
                glDisable(GL_SCISSOR_TEST);
            glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(r.count), GL_UNSIGNED_INT,
                                     (void*)(r.first * sizeof(uint32_t)), r.baseVertex);
            ++stats.drawCalls;
            stats.triangles += int(r.count / 3);
        }
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }

    // ------------------------------------------------------------ the frame
    void ApplyScreenSwitches(ScreenState& s)
    {
        if (!vsyncKnown || s.vsync != vsyncApplied)
        {
            vsyncKnown = true;
            vsyncApplied = s.vsync;
            if (surface.swapInterval && !surface.swapInterval(s.vsync ? 1 : 0) && s.vsync)
            {
                Log::Warning("Renderer: the driver refused vertical sync; running without it");
                s.vsync = vsyncApplied = false;
            }
        }
        wantSamples = s.msaaSamples;
    }

    void Frame(Engine& engine)
    {
        ++frame;
        stats = {};
        ScreenState& screen = engine.Screen();
        ApplyScreenSwitches(screen);
        const int w = std::max(1, screen.width), h = std::max(1, screen.height);
        direct = CanDrawDirect(w, h);
        if (direct)
        {
            if (target.fbo) FreeTarget(); // the window holds the frame
            target.width = w;
            target.height = h;
            target.samples = 0;
        }
        else if (!EnsureTarget(w, h))
            return;
        if (target.samples != screen.msaaSamples && screen.msaaSamples > 1)
            screen.msaaSamples = std::max(target.samples, 0);
        ResetState();
        glEnable(GL_DEPTH_TEST);

        // The UI first: a fully opaque overlay over the whole frame hides the scene behind it.
        const UiDrawData* ui = engine.BuildUiDrawData();
        const UiCover cover = FindUiCover(ui, w, h);

        ChooseLight(engine);
        if (!cover.found) RenderShadows(engine);

        glBindFramebuffer(GL_FRAMEBUFFER, DrawFbo());
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        SetDepthWrite(true);
        const std::vector<Camera*> cameras = cover.found ? std::vector<Camera*>{} : Camera::AllCameras();
        // The first camera usually clears the whole frame itself; clearing before it too would
        // fill every pixel twice (a real cost on a software rasteriser).
        const bool firstClearsAll = !cameras.empty() && cameras[0]->clear == CameraClear::SolidColor &&
                                    cameras[0]->viewport == Rect{0, 0, 1, 1};
        if (!firstClearsAll && !cover.found)
        {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        if (target.samples > 1) glEnable(GL_MULTISAMPLE);
        for (Camera* c : cameras)
            RenderCamera(engine, *c);
        RenderUi(ui, cover);

        if (target.msaaFbo)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target.msaaFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (surface.present && direct)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            surface.present();
        }
        else if (surface.present)
        {
            Vec2i ds = surface.drawableSize ? surface.drawableSize() : Vec2i(w, h);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, ds.x, ds.y, GL_COLOR_BUFFER_BIT,
                              ds.x == w && ds.y == h ? GL_NEAREST : GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            surface.present();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (frame % 180 == 0) Sweep();
    }
};

GlRenderer::GlRenderer(GlSurface surface) : m(std::make_unique<Impl>())
{
    m->surface = std::move(surface);
    m->ok = m->Init();
    if (m->ok) glFrontFace(GL_CW);
}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::Ok() const
{
    return m->ok;
}
const std::string& GlRenderer::Error() const
{
    return m->error;
}
const GlRendererStats& GlRenderer::LastStats() const
{
    return m->stats;
}
int GlRenderer::MsaaSamples() const
{
    return m->target.samples;
}

void GlRenderer::Render(Engine& engine)
{
    if (!m->ok) return;
    m->Frame(engine);
}

void GlRenderer::SetVsync(bool on)
{
    if (Engine::Exists()) Engine::Get().Screen().vsync = on;
    m->vsyncKnown = false;
}

void GlRenderer::SetMsaa(int samples)
{
    if (Engine::Exists()) Engine::Get().Screen().msaaSamples = samples;
    m->wantSamples = samples;
}

void GlRenderer::SetKeepFrames(bool keep)
{
    m->keepFrames = keep;
}
void GlRenderer::SetShadowMapSize(int size)
{
    m->shadowSize = std::clamp(size, 0, 8192);
}
void GlRenderer::SetShadowStyle(ShadowStyle style)
{
    m->shadowStyle = style;
}
ShadowStyle GlRenderer::EffectiveShadowStyle() const
{
    return m->Style();
}

bool GlRenderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height)
{
    if (!m->ok || !m->target.fbo) return false;
    width = m->target.width;
    height = m->target.height;
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m->target.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The window is opaque: store the picture opaque too.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

bool GlRenderer::SaveScreenshot(const std::string& path)
{
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!ReadFrame(px, w, h))
    {
        Log::Error(Cat("Screenshot ", path, ": nothing has been rendered yet"));
        return false;
    }
    Texture2D t(w, h, false);
    t.MutableData() = std::move(px);
    if (!t.SavePng(path))
    {
        Log::Error(Cat("Screenshot: cannot write ", path));
        return false;
    }
    Log::Info(Cat("Screenshot written: ", path, " (", w, "x", h, ")"));
    return true;
}
