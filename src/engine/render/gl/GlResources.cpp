/*
 * Puts meshes and textures into GL objects on first use and again when they change, and streams
 * per-frame vertex data into growing buffers. Both caches are keyed by the object's address, which
 * a later object may get again, so an entry counts as current only while its owner is alive and
 * its version matches. A stale entry is refilled in place, and Sweep frees those whose owner is
 * gone. Init has to run before textures are used, and every call, the destructor included, needs
 * the GL context current.
 */
#include "engine/render/gl/GlResources.h"

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cstring>

namespace
{
// One interleaved vertex: 12 floats, 48 bytes. Its fields feed attribute locations 0 to 3 in this
// order; Upload takes their offsets with offsetof but states the component counts by hand, so a
// changed array size has to be changed there too.
struct MeshVertex
{
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
};
} // namespace

// The VAO is bound before the index buffer because it records that binding; binding the VAO later
// brings the index buffer back. All three stay bound on return, so the caller can set attribute
// pointers at once.
void GlStream::Create()
{
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
}

void GlStream::Destroy()
{
    if (vao) glDeleteVertexArrays(1, &vao);
    GLuint bufs[] = {vbo, ibo};
    glDeleteBuffers(2, bufs);
    vao = vbo = ibo = 0;
    // With the sizes at zero, the first non-empty Upload after another Create allocates storage
    // again.
    vboSize = iboSize = 0;
}

// Replaces the contents from offset 0. Storage grows but does not shrink, and the VAO is left
// bound for the draw that follows.
void GlStream::Upload(const void* vertices, size_t vbytes, const void* indices, size_t ibytes)
{
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (vbytes > vboSize)
    {
        // Half as much again leaves room for growth: 20,000 bytes allocate 30,000, while 100 bytes
        // get the minimum of 16,384.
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

namespace
{
// Zeroing the names makes a second call harmless and makes Upload create new objects if the entry
// is used again.
void FreeMesh(GpuMesh& g)
{
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g.vao = g.vbo = g.ibo = 0;
}
} // namespace

GlResourceCache::~GlResourceCache()
{
    for (auto& [k, g] : m_meshes)
        FreeMesh(g);
    for (auto& [k, t] : m_textures)
        glDeleteTextures(1, &t.id);
    if (m_white) glDeleteTextures(1, &m_white);
    for (GLuint s : m_topLevel)
        if (s) glDeleteSamplers(1, &s);
}

// Makes the 1 x 1 white texture that UseTexture returns for a null one, and asks the driver what
// later uploads may use.
void GlResourceCache::Init(bool software)
{
    m_software = software;
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter needs mip levels; with this single level the texture would be
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_maxAnisotropy);
    // Immutable storage is core only from GL 4.2, above the 3.3 the renderer asks for.
    m_textureStorage = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
}

// A new entry has no owner and so counts as stale. A mesh only ever passed without an owner stays
// that way and is uploaded at each call. The result points into the cache, so it must not be kept
// across a Sweep that may erase the entry.
GpuMesh* GlResourceCache::UseMesh(const Mesh& mesh, const std::shared_ptr<Mesh>* owner)
{
    GpuMesh& g = m_meshes[&mesh];
    g.lastUsedFrame = m_frame;
    bool stale = g.owner.expired() || g.version != mesh.Version();
    if (!stale) return g.vao ? &g : nullptr;
    if (owner) g.owner = *owner;
    g.version = mesh.Version();
    Upload(mesh, g);
    return g.vao ? &g : nullptr;
}

// Packs the separate attribute arrays into one vertex buffer and the submeshes, one after another,
// into one index buffer. The GL names are kept when a mesh is uploaded again; only the contents
// change.
void GlResourceCache::Upload(const Mesh& mesh, GpuMesh& g)
{
    if (m_stats) ++m_stats->meshUploads;
    const size_t n = size_t(mesh.VertexCount());
    const auto& pos = mesh.Vertices();
    const auto& nor = mesh.Normals();
    const auto& uv = mesh.Uvs();
    const auto& col = mesh.Colors();
    auto warnSize = [&](const char* what, size_t have)
    {
        // An empty array just means the mesh lacks that attribute, so it takes the defaults below
        // without a warning.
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
    std::vector<uint32_t>& indices = m_indexScratch;
    indices.clear();
    g.submeshes.assign(size_t(mesh.SubmeshCount()), {});
    bool dropped = false;
    for (int s = 0; s < mesh.SubmeshCount(); ++s)
    {
        const auto& tris = mesh.Triangles(s);
        // Offsets are in bytes, counts in indices. After a first submesh of 6 indices the second
        // starts at byte 24; if it adds 3, its count is 9 - 24 / 4 = 3.
        g.submeshes[size_t(s)].offset = indices.size() * sizeof(uint32_t);
        // The bound stops before a partial triangle: of 7 indices, those from 0 and 3 are taken
        // and the last is left out.
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
        {
            // Such an index would make the GPU read past the vertex buffer, so the whole triangle
            // goes.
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
        Log::Warning(
            Cat("Renderer: mesh '", mesh.name,
                "' has triangles with indices past its vertices (or a partial triangle); they are skipped"));
    if (!g.vao)
    {
        // The stream only serves to make the three names, which g then owns and FreeMesh deletes.
        // The attribute pointers are stored in the VAO along with the vertex buffer, so they are
        // set just this once.
        GlStream s;
        s.Create();
        g.vao = s.vao;
        g.vbo = s.vbo;
        g.ibo = s.ibo;
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              GlOffset(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              GlOffset(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              GlOffset(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              GlOffset(offsetof(MeshVertex, color)));
    }
    else
    {
        // The VAO restores the index buffer, but the GL_ARRAY_BUFFER binding is not part of it and
        // has to be made by hand.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(MeshVertex)), verts.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    // Unbound so that a later index buffer binding cannot replace this mesh's own in its VAO.
    glBindVertexArray(0);
}

// A sampler that overrides the texture's own filter so that only level 0 is read. Returns 0,
// meaning the texture's own settings, when its mip levels are not in use anyway. Two samplers, one
// per wrap mode, are made on demand and shared by all textures.
GLuint GlResourceCache::TopLevelSampler(const std::shared_ptr<Texture2D>& tex)
{
    if (!tex || !tex->HasMipChain() || tex->filter == TextureFilter::Point) return 0;
    const bool repeat = tex->wrap == TextureWrap::Repeat;
    GLuint& s = m_topLevel[repeat ? 0 : 1];
    if (!s)
    {
        glGenSamplers(1, &s);
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
    }
    return s;
}

// Tells whether UseTexture would return without uploading, and adds no entry itself. Its
// conditions must stay the same as the ones there. Null counts as present because the white
// texture stands in for it.
bool GlResourceCache::HasTexture(const std::shared_ptr<Texture2D>& tex) const
{
    if (!tex) return true;
    auto it = m_textures.find(tex.get());
    return it != m_textures.end() && !it->second.owner.expired() && it->second.version == tex->Version() &&
           it->second.filter == tex->filter && it->second.wrap == tex->wrap;
}

// Filter and wrap are stored in the GL texture, so a change of either uploads it again. Only an
// upload binds the texture, and to whichever unit is active; callers must bind the returned name
// themselves. That name can change with an upload, so it should be fetched anew for each use.
GLuint GlResourceCache::UseTexture(const std::shared_ptr<Texture2D>& tex)
{
    if (!tex) return m_white;
    GpuTexture& g = m_textures[tex.get()];
    if (!g.owner.expired() && g.version == tex->Version() && g.filter == tex->filter && g.wrap == tex->wrap)
        return g.id;
    if (m_stats) ++m_stats->textureUploads;
    g.owner = tex;
    g.version = tex->Version();
    g.filter = tex->filter;
    g.wrap = tex->wrap;
    const bool mips = tex->HasMipChain() && tex->filter != TextureFilter::Point;
    // Storage for every level at once: level by level, the driver would make the whole texture
    // anew when level 1 arrives (copying level 0 again). Such storage cannot change size, so a
    // changed texture gets a new one.
    if (m_textureStorage && g.id)
    {
        glDeleteTextures(1, &g.id);
        g.id = 0;
    }
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (m_textureStorage)
    {
        // Must match the number of levels UploadMipChain writes. For 8 x 2 the larger side goes 8,
        // 4, 2, giving 4 levels: 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
        int levels = 1;
        for (int m = std::max(tex->Width(), tex->Height()); mips && m > 1; m /= 2)
            ++levels;
        glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, tex->Width(), tex->Height());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex->Width(), tex->Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        tex->Data().data());
    }
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->Width(), tex->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     tex->Data().data());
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
        minF = !mips ? GL_LINEAR : (m_software ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        break;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
    GLint wrap = tex->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The wish is capped by the driver's limit: 16 asked where 8 is offered gives 8.
    if (mips && m_maxAnisotropy > 1 && m_anisotropy > 1)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        std::min(float(m_anisotropy), m_maxAnisotropy));
    return g.id;
}

/// Levels 1 and down of the bound texture, each the 2 x 2 mean of the one above, made here: a
/// software rasteriser's own mipmap generation first compiles a blit program (tens of ms).
void GlResourceCache::UploadMipChain(const std::vector<uint8_t>& base, int w, int h)
{
    int level = 0;
    while (w > 1 || h > 1)
    {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        // The two scratch buffers take turns, so a level is never written over the one it is made
        // from: level 1 goes from the base into buffer 1, level 2 from buffer 1 into buffer 0,
        // level 3 back into buffer 1.
        const std::vector<uint8_t>& src = level == 0 ? base : m_mipScratch[level % 2];
        std::vector<uint8_t>& dst = m_mipScratch[(level + 1) % 2];
        dst.resize(size_t(nw) * size_t(nh) * 4);
        for (int y = 0; y < nh; ++y)
        {
            // The clamps matter only when a side is already 1: the same row or column is then read
            // twice. With an odd size the last one is not read, so a width of 5 gives 2 pixels
            // from columns 0 to 3.
            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (int x = 0; x < nw; ++x)
            {
                const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const uint8_t* a = &src[(size_t(y0) * size_t(w) + size_t(x0)) * 4];
                const uint8_t* b = &src[(size_t(y0) * size_t(w) + size_t(x1)) * 4];
                const uint8_t* c = &src[(size_t(y1) * size_t(w) + size_t(x0)) * 4];
                const uint8_t* d = &src[(size_t(y1) * size_t(w) + size_t(x1)) * 4];
                uint8_t* o = &dst[(size_t(y) * size_t(nw) + size_t(x)) * 4];
                // Adding 2 rounds to nearest: 10, 10, 10 and 12 give 44 / 4 = 11. The sum is an
                // int, so four bytes cannot overflow it.
                for (int k = 0; k < 4; ++k)
                    o[k] = uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        }
        ++level;
        w = nw;
        h = nh;
        if (m_textureStorage)
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, dst.data());
        else
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
}

// Frees GL objects whose mesh or texture is gone.
void GlResourceCache::Sweep()
{
    // Meshes used without an owner always look expired, so the frame stamp keeps those still being
    // drawn: last used in frame 8, an entry stays in frame 10 and may go in frame 11. UseTexture
    // always records an owner, so textures need no such wait.
    for (auto it = m_meshes.begin(); it != m_meshes.end();)
        if (it->second.owner.expired() && m_frame - it->second.lastUsedFrame > 2)
        {
            FreeMesh(it->second);
            it = m_meshes.erase(it);
        }
        else
            ++it;
    for (auto it = m_textures.begin(); it != m_textures.end();)
        if (it->second.owner.expired())
        {
            glDeleteTextures(1, &it->second.id);
            it = m_textures.erase(it);
        }
        else
            ++it;
}
