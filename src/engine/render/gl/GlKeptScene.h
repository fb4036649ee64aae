#pragma once
// A kept picture of the 3D scene without the UI over it. While the scene stands still and only
// the UI changes (the swipe hint's hand moving over the board), a frame copies the scene back
// from it under the UI instead of drawing the board and the pieces again in those places: on a
// software rasteriser that was most of such a frame's cost. The picture is filled in lazily, in
// the cells a frame needs and has not kept yet, and forgotten whenever the scene changes.
#include "engine/render/gl/FrameDamage.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

/// Which parts of a `width` x `height` kept picture hold what the scene shows now, in square
/// cells of kCell pixels (those at the right and top edges are cut by the frame).
class KeptCells
{
public:
    static constexpr int kCell = 16;
    /// A new size: nothing kept.
    void Reset(int width, int height);
    /// The scene changed: nothing kept.
    void Forget();
    /// The parts of `areas` not kept yet, as whole cells (cut by the frame), without overlaps.
    std::vector<PixelArea> Missing(const std::vector<PixelArea>& areas) const;
    /// `boxes` were drawn into the picture: the cells they hold whole are kept.
    void Keep(const std::vector<PixelArea>& boxes);
    int KeptCount() const { return m_count; }

private:
    PixelArea CellBox(int cx, int cy) const;
    int m_width = 0, m_height = 0, m_cols = 0, m_rows = 0, m_count = 0;
    std::vector<uint8_t> m_kept; // row by row, 1: kept
};

/// The GL side: a colour texture and a depth buffer of the frame's size, made at the first use.
/// Needs a current GL context for its whole life.
class GlKeptScene
{
public:
    GlKeptScene() = default;
    ~GlKeptScene();
    GlKeptScene(const GlKeptScene&) = delete;
    GlKeptScene& operator=(const GlKeptScene&) = delete;

    /// Readies a `width` x `height` picture (a new size forgets what was kept); false when the
    /// frame buffer cannot be made (the frame then draws the scene itself).
    bool Ensure(int width, int height);
    GLuint Fbo() const { return m_fbo; }
    /// Copies `areas` of the picture into the frame buffer `to` (same size, no scissor).
    void CopyTo(GLuint to, const std::vector<PixelArea>& areas) const;
    KeptCells cells;

private:
    void Free();
    int m_width = 0, m_height = 0;
    bool m_failed = false;
    GLuint m_fbo = 0, m_color = 0, m_depth = 0;
};
