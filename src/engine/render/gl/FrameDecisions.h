#pragma once
// The renderer's decisions that need no GL, beside DrawList and tested headless: which driver is a
// software rasteriser, what the key light's shadows are drawn from (and whether last frame's still
// hold), when the drop-shadow mask is redrawn, and where an opaque overlay hides the whole frame.
#include "engine/math/Math.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class Engine;
class Material;
class Mesh;
class Renderer;
struct UiDrawData;

/// True for drivers that shade on the CPU (Mesa's llvmpipe, softpipe and swrast, SwiftShader),
/// given the GL renderer string or the window's driver name.
bool IsSoftwareRasteriser(std::string_view rendererName);

/// FNV-1a over bytes: a key that changes when any of what went into it changes.
class HashKey
{
public:
    void Mix(const void* data, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i)
            m_key = (m_key ^ b[i]) * 1099511628211ull;
    }
    template <class T> void Mix(const T& value) { Mix(&value, sizeof value); }
    /// A pointer mixes its address (which object it is).
    template <class T> void Mix(T* pointer)
    {
        const auto address = reinterpret_cast<uintptr_t>(pointer);
        Mix(&address, sizeof address);
    }
    /// Faster for long runs of data: eight bytes a step. One changed word always changes the key.
    void MixWords(const void* data, size_t n);
    uint64_t Value() const { return m_key; }

private:
    uint64_t m_key = 1469598103934665603ull;
};

/// What the key light's shadows are drawn from this frame: the opaque lit renderers that cast or
/// receive, fitted into one box in the light's view.
struct ShadowScene
{
    struct Caster
    {
        const Renderer* renderer;
        const std::shared_ptr<Mesh>* mesh; ///< what it casts with (its stand-in, else its mesh)
        Vec3 lightMin{0}, lightMax{0};     ///< its box in the light's view
    };
    std::vector<Caster> casters;
    std::vector<Bounds> receivers; ///< world boxes of those that receive but cast nothing
    Vec3 lightMin{0}, lightMax{0}; ///< every caster and receiver, in the light's view
    bool any = false;              ///< false: nothing casts or receives; no shadows this frame
    uint64_t key = 0;              ///< changes whenever a shadow could look different

    /// The view of a directional light travelling along `direction`.
    static Mat4 LightView(Vec3 direction);
    /// Gathers from `renderers` those whose material `lit` says is shaded by the key light.
    /// `settings` goes into the key (what else changes the shadows: size, style).
    void Collect(const std::vector<Renderer*>& renderers, Vec3 lightDirection,
                 const std::function<bool(const Material&)>& lit, uint64_t settings);
};

/// When the soft drop-shadow mask is redrawn: at once when a caster's light-space box moves by a
/// quarter of a mask texel (or one comes or goes); when casters only turn in place (screws being
/// driven), at most every kTurnFrames frames: a turning screw's blurred silhouette hardly changes.
class MaskSchedule
{
public:
    static constexpr int kTurnFrames = 4;
    /// The key of the casters' boxes quantised to a quarter of a texel of a `maskSize` mask over
    /// [regionMin, regionMax]. Boxes that are not finite count as zero.
    static uint64_t BoxesKey(const std::vector<ShadowScene::Caster>& casters, Vec3 regionMin, Vec3 regionMax,
                             int maskSize);
    /// Does frame `frame` redraw the mask, for a scene of `sceneKey` whose boxes key is `boxesKey`?
    bool NeedsRedraw(uint64_t sceneKey, uint64_t boxesKey, int frame) const;
    void Drawn(uint64_t sceneKey, uint64_t boxesKey, int frame);
    /// Was the mask last drawn from `sceneKey`?
    bool Shows(uint64_t sceneKey) const { return m_valid && m_sceneKey == sceneKey; }
    /// The mask no longer holds (another shadow technique drew, or the target was lost).
    void Invalidate() { m_valid = false; }

private:
    bool m_valid = false;
    uint64_t m_sceneKey = 0, m_boxesKey = 0;
    int m_drawnFrame = 0;
};

/// Where the last plain, fully opaque UI quad over the whole frame starts (the black overlay of a
/// scene change): nothing drawn before it can be seen.
struct UiCover
{
    size_t batch = 0, firstIndex = 0;
    bool found = false;

    static UiCover Find(const UiDrawData* data, int width, int height);
    /// What a frame under this cover shows (the cover and all the UI drawn over it), as a key:
    /// two frames of equal keys look the same whatever lies under the cover.
    uint64_t Key(const UiDrawData* data, int width, int height) const;
};

/// What a frame would show, as a key: two frames of equal keys draw the same picture, so the
/// second need not be drawn. Covers the screen, every camera, the key lights, every registered
/// renderer (its transform, layer, materials with their properties and textures, meshes and
/// their versions; live particles always count as a change) and the UI's draw data.
class FrameSignature
{
public:
    /// `settings`: what else changes the picture (the renderer's own switches).
    uint64_t Of(Engine& engine, const UiDrawData* ui, uint64_t settings);
    /// True when the last Of() found particles alive (such frames are always drawn).
    bool Animating() const { return m_animating; }

    /// The last Of(), in parts: what changes every pixel at once (settings, screen, cameras,
    /// lights), and the key of each renderer (its transform, layer, switches, materials and meshes;
    /// live particles change it every frame).
    struct RendererKey
    {
        const Renderer* renderer;
        uint64_t key;
    };
    uint64_t WholeKey() const { return m_wholeKey; }
    const std::vector<RendererKey>& Renderers() const { return m_renderers; }

private:
    uint64_t MaterialKey(const Material* m);
    std::vector<std::pair<const Material*, uint64_t>> m_seen; // materials hashed this frame
    std::vector<RendererKey> m_renderers;
    uint64_t m_wholeKey = 0, m_calls = 0;
    bool m_animating = false;
};
