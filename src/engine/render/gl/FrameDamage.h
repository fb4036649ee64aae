#pragma once
// Which parts of a frame changed since the last one drawn. A software rasteriser shades every pixel
// on the CPU, so a frame in which only a hint slides or a screw turns redraws only the rectangles
// around what changed and presents just those: the rest of the window still holds the last frame.
//
// Each frame the renderer names what it draws: every renderer (by a stable id, a key of how it
// looks and the pixels it may touch), every drop shadow when the shadows were redrawn, and the UI's
// draw data. Compared with the last drawn frame, the changed places (old and new) are merged into at
// most kMaxAreas rectangles that do not overlap; past kWholeShare of the frame, or when something
// that moves every pixel changed (size, cameras, lights), the whole frame is redrawn. No GL here.
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

struct UiDrawData;
class Texture2D;

/// A rectangle of whole pixels, bottom-left origin: columns [x0, x1), rows [y0, y1).
struct PixelArea
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    long long Pixels() const { return Empty() ? 0 : (long long)Width() * Height(); }
    PixelArea Intersect(const PixelArea& o) const;
    bool operator==(const PixelArea&) const = default;
};

/// Adds `box` to `apart`, boxes that share no pixel: the boxes it overlaps (and those they come to
/// overlap) are merged with it into their bounding box. An empty box adds nothing.
void AddApart(std::vector<PixelArea>& apart, PixelArea box);
/// Appends to `out` rectangles that together cover exactly the pixels of `area` outside `apart`
/// (boxes that share no pixel), none overlapping: bands between the boxes' top and bottom edges,
/// each cut around the boxes it crosses.
void AddOutside(std::vector<PixelArea>& out, const PixelArea& area, const std::vector<PixelArea>& apart);

class FrameDamage
{
public:
    static constexpr int kMaxAreas = 3;
    /// Changes covering more than this share of the frame redraw all of it.
    static constexpr float kWholeShare = 0.6f;
    /// Pixels added around every change (filtered texture taps reach a pixel further).
    static constexpr int kMargin = 2;

    enum Channel
    {
        kScene,   ///< renderers, compared every frame
        kShadows, ///< drop shadows, compared only in frames that redrew them (Hold otherwise)
        kChannels
    };

    /// Starts a `width` x `height` frame. `wholeKey` covers what changes every pixel at once;
    /// a value other than the last frame's redraws everything.
    void Begin(int width, int height, uint64_t wholeKey);
    /// Something drawn this frame: a stable `id`, a `key` of how it looks, and the box of frame
    /// pixels it may touch (lo > hi: touches nothing).
    void Item(Channel channel, uint64_t id, uint64_t key, Vec2 lo, Vec2 hi);
    /// The channel's items stand as they were last given (its pictures were not redrawn).
    void Hold(Channel channel);
    /// The UI's draw data, compared with the last frame's batch by batch and vertex by vertex.
    void Ui(const UiDrawData* data);
    /// This frame redraws everything, whatever changed.
    void Whole() { m_whole = true; }
    /// Ends the frame: the areas to redraw, in frame pixels. Empty: nothing visible changed.
    const std::vector<PixelArea>& End();
    /// True when End() asked for the whole frame.
    bool WholeFrame() const { return m_wasWhole; }
    /// Forgets the last frame: the next is redrawn whole.
    void Forget() { m_known = false; }

    /// The pixel box a world-space box covers seen through `viewProjection` into the `viewport`
    /// (pixels, bottom-left origin). False when the box reaches behind the camera (then only the
    /// whole viewport is safe).
    static bool Project(const Mat4& viewProjection, const Rect& viewport, const Bounds& world, Vec2& lo,
                        Vec2& hi);

private:
    struct Entry
    {
        uint64_t id, key;
        Vec2 lo, hi;
    };
    struct UiCopy
    {
        const Texture2D* texture = nullptr;
        uint64_t textureVersion = 0;
        int filter = 0, wrap = 0;
        bool coverage = false, hasClip = false;
        Rect clip;
        std::vector<Vec2> positions;
        std::vector<uint8_t> vertexBytes; // whole vertices, compared as bytes
        std::vector<uint32_t> indices;
    };
    void Add(Vec2 lo, Vec2 hi);
    void AddTriangles(const UiCopy& b, size_t first, size_t end);
    void CompareBatches(const UiCopy& a, const UiCopy& b);
    static bool SameLook(const UiCopy& a, const UiCopy& b);
    void Compare(std::vector<Entry>& last, std::vector<Entry>& now);
    static void CopyBatch(const struct UiBatch& from, UiCopy& to);

    int m_width = 0, m_height = 0;
    uint64_t m_wholeKey = 0;
    bool m_known = false, m_whole = false, m_wasWhole = false;
    std::vector<Entry> m_last[kChannels], m_now[kChannels];
    bool m_held[kChannels] = {};
    std::vector<UiCopy> m_lastUi, m_nowUi;
    std::vector<PixelArea> m_changed, m_areas;
};
