#pragma once
// The UI pass: the UI toolkit's draw data over the frame, in screen pixels, alpha blended, each
// batch with its texture and clip. Every batch's vertices and indices go up in one upload each;
// the batches then draw from their ranges. Needs a current GL context for its whole life.
#include "engine/render/gl/FrameDamage.h"
#include "engine/render/gl/FrameDecisions.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlResources.h"
#include "engine/ui/UiDrawData.h"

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
    /// inside each of `areas` (they do not overlap). `warmUp`: under the cover, upload a texture of
    /// what it hides.
    void Render(const UiDrawData* data, const UiCover& cover, int width, int height,
                const std::vector<PixelArea>& areas, bool warmUp, GlRendererStats& stats);

private:
    struct Range
    {
        size_t batch, first, count; ///< batch index; first index and index count in m_indices
        GLint baseVertex;
        PixelArea box; ///< the pixels the batch's vertices span
    };
    GlPrograms& m_programs;
    GlState& m_state;
    GlResourceCache& m_cache;
    GlStream m_stream;
    std::vector<UiVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<Range> m_ranges;
};
