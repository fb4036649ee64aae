#pragma once
// The key light's shadows: a depth map on a GPU; on a software rasteriser soft drop shadows, the
// casters' silhouettes from the light drawn in one CPU-transformed draw and blurred in one pass
// into a half-size mask that receivers which cast nothing (the board) sample once. Needs a current
// GL context for its whole life.
#include "engine/render/gl/FrameDamage.h"
#include "engine/render/gl/FrameDecisions.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlResources.h"

#include <vector>

class Engine;
struct GlRendererStats;

/// What the frame draws with: the drawing passes read it.
struct ShadowsOfFrame
{
    bool active = false; ///< a shadow map or mask holds for this frame
    bool soft = false;   ///< drop shadows from the mask (else a depth map)
    Mat4 lightViewProjection{1};
    GLuint texture = 0;  ///< to bind on unit 0 (0 when inactive)
    bool behind = false; ///< the mask shows casters as they were a few frames ago (they turned)
};

class GlShadows
{
public:
    /// The drop-shadow mask: small, since it is blurred anyway. The silhouettes are drawn at
    /// kMaskSize, then blurred in one pass into a mask of half that size.
    static constexpr int kMaskSize = 256;
    static constexpr int kSoftMaskSize = kMaskSize / 2;

    GlShadows(GlPrograms& programs, GlState& state, GlResourceCache& cache);
    ~GlShadows();
    GlShadows(const GlShadows&) = delete;
    GlShadows& operator=(const GlShadows&) = delete;

    /// Draws (or keeps) this frame's shadows for a light travelling along `direction`; `soft`
    /// picks the technique. Leaves the frame buffer binding to the caller.
    const ShadowsOfFrame& Render(Engine& engine, Vec3 direction, bool soft, int frame,
                                 GlRendererStats& stats);
    const ShadowsOfFrame& Current() const { return m_frame; }

    /// Where a caster's shadow may fall: its box from the light swept along the light past every
    /// receiver, widened by the blur, as a world box; `key` changes with all the shadow depends on.
    struct Footprint
    {
        const Renderer* caster;
        uint64_t key;
        Bounds world;
    };
    /// True when the last Render drew the shadows afresh (or there are none any more): only then
    /// do the shadows on screen change.
    bool Redrew() const { return m_redrew; }
    /// The casters' footprints as the last Render drew them (none when no shadow is drawn).
    void Footprints(std::vector<Footprint>& out) const;
    /// Square depth map size; 0 switches shadows off (both techniques).
    int size = 1536;

private:
    bool EnsureMap();
    bool EnsureMask();
    void RenderMap(const Mat4& lightView, Vec3 mn, Vec3 mx, GlRendererStats& stats);
    void RenderMask(const Mat4& lightView, Vec3 mn, Vec3 mx, int frame, GlRendererStats& stats);
    void DrawSilhouettes(GlProgram& p, const std::vector<PixelArea>& areas, GlRendererStats& stats);
    void DrawCasters(GlProgram& p, GlRendererStats& stats);

    GlPrograms& m_programs;
    GlState& m_state;
    GlResourceCache& m_cache;
    ShadowsOfFrame m_frame;
    ShadowScene m_scene;
    MaskSchedule m_maskSchedule;
    Mat4 m_maskViewProjection{1};
    bool m_redrew = false;
    FrameDamage m_maskDamage; // which texels of the mask change, in silhouette texels
    Mat4 m_lightView{1};
    Vec3 m_regionMin{0}, m_regionMax{0}; // what the map or mask covers, in the light's view

    GLuint m_mapFbo = 0, m_mapTexture = 0;
    int m_mapBuilt = 0;      // size of the depth map texture made so far
    bool m_mapValid = false; // the depth map holds the scene of m_mapKey
    uint64_t m_mapKey = 0;
    GLuint m_maskFbo[2] = {0, 0},
           m_maskTexture[2] = {0, 0}; // [0] the blurred mask (sampled), [1] silhouettes
    GLuint m_emptyVao = 0;
    GlStream m_silhouettes; // the mask's casters, in world space
    std::vector<Vec3> m_silhouetteVertices;
    std::vector<uint32_t> m_silhouetteIndices;
    std::vector<Mat4> m_instanceModels;
};
