#pragma once
// The UI pass: the UI toolkit's draw data over the frame, in screen pixels, alpha blended (but for
// the opaque panel that hides what lies beneath, which is written over it), each batch with its
// texture and clip. Every batch's vertices and indices go up in one upload each; the batches then
// draw from their ranges. Needs a current GL context for its whole life.
#include "engine/render/gl/FrameDamage.h"
#include "engine/render/gl/FrameDecisions.h"
#include "engine/render/gl/FrameFade.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/UiOccluder.h"
#include "engine/ui/UiDrawData.h"

#include <functional>
#include <vector>

struct GlRendererStats;

class GlUiPass
{
public:
    GlUiPass(GlPrograms& programs, GlState& state, GlResourceCache& cache);
    ~GlUiPass();
    GlUiPass(const GlUiPass&) = delete;
    GlUiPass& operator=(const GlUiPass&) = delete;

    /// Draws `data` into the bound frame of `width` x `height`, from `cover` on when it was found,
    /// inside each of `areas` (they do not overlap). `mayWarmUp` (when given) is asked before each
    /// step of the warm-up under the cover: uploading a texture of what it hides, and drawing each
    /// batch it hides (and the cover itself) into the pixel (0, 0), which the cover paints over.
    /// With an `occluder` (an opaque quad of the UI), what is drawn before it is drawn only in
    /// `beneath` (the areas around it). The quads of `fades` are not drawn: what lies beneath
    /// each mixes it into its own colour.
    void Render(const UiDrawData* data, const UiCover& cover, int width, int height,
                const std::vector<PixelArea>& areas, const std::function<bool()>& mayWarmUp,
                GlRendererStats& stats, const UiOccluder* occluder = nullptr,
                const std::vector<PixelArea>* beneath = nullptr, const FrameFade* fades = nullptr);

private:
    struct Range
    {
        size_t batch, first, count; ///< batch index; first index and index count in m_indices
        GLint baseVertex;
        PixelArea box;       ///< the pixels the batch's vertices span
        bool hidden;         ///< under the cover: drawn only to warm its program up
        bool beneath;        ///< before the occluder: drawn only around it
        bool topLevel;       ///< its texture is seen no smaller than its texels: read its top level only
        Fade fade;           ///< the whole-frame fades over it
        bool opaque = false; ///< the occluder: written over what lies beneath, not blended with it
        bool plain = false;  ///< the occluder's texels in its vertices' colours (one colour, or a
                             ///< band between each two stops of a shade): no texture read
    };
    /// Is the cover one opaque colour with nothing drawn over it?
    static bool PlainOnTop(const UiDrawData& data, const UiCover& cover);
    /// Adds the triangles `from` to `to` of batch `k` (`b`) to this frame's ranges, but for the
    /// fades among them (this frame's `m_fades`), which end one range and start the next.
    void AddRange(const UiBatch& b, size_t k, size_t from, size_t to, bool hidden, bool beneath = false);
    void AddOneRange(const UiBatch& b, size_t k, size_t from, size_t to, bool hidden, bool beneath,
                     const Fade& fade);
    /// Adds `occluder`'s quad (of batch `k`, `b`) as a range of its own.
    void AddOccluder(const UiBatch& b, size_t k, const UiOccluder& occluder);
    void Draw(const UiDrawData& data, const Range& r, const PixelArea& area, GlRendererStats& stats);
    GlPrograms& m_programs;
    GlState& m_state;
    GlResourceCache& m_cache;
    GlStream m_stream;
    std::vector<UiVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<Range> m_ranges;
    const FrameFade* m_fades = nullptr; ///< this frame's
    GLuint m_boundSampler = 0;          // on the UI's texture unit
    std::vector<PixelArea> m_paint;     ///< the areas and the warm-up's pixel, when it is not in them
    int m_width = 0, m_height = 0;      ///< of this frame
    Vec2i m_screenSizeOf[3] = {};       ///< what the plain, text and textured programs were told
    bool m_plainWarmed = false, m_opaqueWarmed = false; ///< an occluder's ways were drawn in a warm-up
};
