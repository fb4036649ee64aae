#pragma once
// GPU copies of meshes and textures, and the stream buffers that carry per-frame geometry
// (particles, the drop-shadow casters, the UI). Meshes and textures upload on first use and again
// when their Version() changes; copies whose owners are gone are freed by Sweep(). Needs a current
// GL context from Init() to destruction.
#include "engine/render/Texture.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class Mesh;
struct GlRendererStats;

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

/// A byte offset into the bound buffer, the way GL's pointer arguments take it.
inline const void* GlOffset(size_t bytes)
{
    return reinterpret_cast<const void*>(bytes); // NOLINT(performance-no-int-to-ptr): GL's own convention
}

/// A vertex array with its own vertex and index buffers, rewritten from the start every frame.
struct GlStream
{
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vboSize = 0, iboSize = 0;

    /// Makes the buffers and leaves the vertex array bound for its attributes.
    void Create();
    void Destroy();
    /// Binds the vertex array and writes vertices and indices to the start of its buffers, which
    /// grow (with room to spare) when the data outgrows them.
    void Upload(const void* vertices, size_t vbytes, const void* indices, size_t ibytes);
};

class GlResourceCache
{
public:
    GlResourceCache() = default;
    ~GlResourceCache();
    GlResourceCache(const GlResourceCache&) = delete;
    GlResourceCache& operator=(const GlResourceCache&) = delete;

    /// `software`: the driver shades on the CPU (cheaper texture filtering is chosen there).
    void Init(bool software);
    /// The GPU copy of `mesh` (uploaded when new or changed); nullptr when it has nothing to draw.
    /// `owner`, when given, is the reference that keeps the mesh alive (its copy is freed with it).
    GpuMesh* UseMesh(const Mesh& mesh, const std::shared_ptr<Mesh>* owner);
    /// The GPU copy of `tex`; a plain white texel for none.
    GLuint UseTexture(const std::shared_ptr<Texture2D>& tex);
    /// A sampler that reads only the top level of `tex`, bilinear, wrapped as `tex` is: for draws
    /// that see it no smaller than its texels (the picture the mip chain gives them, with less work
    /// per pixel on a software rasteriser). 0 when `tex` is drawn without a mip chain anyway.
    GLuint TopLevelSampler(const std::shared_ptr<Texture2D>& tex);
    /// Is `tex` up in its current version (so using it uploads nothing)?
    bool HasTexture(const std::shared_ptr<Texture2D>& tex) const;
    /// Frees the copies whose owners are gone (`frame`: the renderer's frame number).
    void Sweep();
    void BeginFrame(int frame, GlRendererStats* stats)
    {
        m_frame = frame;
        m_stats = stats;
    }

private:
    void Upload(const Mesh& mesh, GpuMesh& g);
    void UploadMipChain(const std::vector<uint8_t>& base, int w, int h);

    struct GpuTexture
    {
        std::weak_ptr<Texture2D> owner;
        uint64_t version = 0;
        GLuint id = 0;
        TextureFilter filter = TextureFilter::Trilinear;
        TextureWrap wrap = TextureWrap::Repeat;
    };
    std::unordered_map<const Mesh*, GpuMesh> m_meshes;
    std::unordered_map<const Texture2D*, GpuTexture> m_textures;
    GLuint m_white = 0;
    GLuint m_topLevel[2] = {0, 0}; // TopLevelSampler's: repeating, clamped
    float m_maxAnisotropy = 1;
    int m_anisotropy = 1; // software drivers pay dearly for it; the board faces the camera anyway
    bool m_software = false;
    bool m_textureStorage = false; // glTexStorage2D is there (GL 4.2 or ARB_texture_storage)
    int m_frame = 0;
    GlRendererStats* m_stats = nullptr;
    std::vector<uint8_t> m_mipScratch[2];
    std::vector<uint32_t> m_indexScratch;
};
