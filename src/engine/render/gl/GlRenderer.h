#pragma once
// The OpenGL 3.3 core renderer. Needs a current GL context (the platform window makes one) for its
// whole life, from construction to destruction.
//
// A frame: the key light's shadows (a depth map, or on software rasterisers a small blurred
// silhouette mask: see ShadowStyle); then each enabled camera in depth order draws, into its
// viewport, its draw list (gl/DrawList.h: opaque queues, then transparent back to front); then the
// UI draw data of Engine::UiDrawSource(). With multisampling, or when frames are kept for reading
// (SetKeepFrames, and always without a window), everything goes into an offscreen frame of the
// screen's size, which is resolved, copied to the window and presented; that frame is what
// SaveScreenshot writes, so a screenshot is exactly what the player saw. Otherwise frames are drawn
// straight into the window (a software rasteriser would spend a full-screen copy on each).
//
// A frame that would look exactly like the last one drawn (FrameSignature: cameras, lights,
// renderers, materials, meshes, UI) is skipped: not drawn, not presented; live particles always
// draw. The main loop still paces skipped frames. On a software rasteriser a frame that changed only
// in places redraws and presents just those (FrameDamage), when the window keeps its back buffer
// (GlSurface::presentPart) or the frame is kept offscreen.
//
// Meshes and textures are uploaded on first use and again when their Version() changes; GPU copies
// of meshes and textures that no longer exist are freed every few seconds.
#include "engine/render/IRenderer.h"
#include "engine/render/gl/DrawList.h"
#include "engine/render/gl/FrameDamage.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GlPrograms;

/// What the renderer needs of the window it draws to.
struct GlSurface
{
    std::function<void()> present;                  ///< swap buffers
    std::function<bool(int interval)> swapInterval; ///< 0 off, 1 on; false when refused
    std::function<Vec2i()> drawableSize;            ///< window size in pixels
    std::function<bool()> exposed; ///< true once after the window's contents were lost (redraw)
    /// Shows a part of the back buffer (pixels, bottom-left origin) without swapping, so the back
    /// buffer keeps the frame; empty when the window cannot (then every frame is drawn whole).
    std::function<bool(int x, int y, int w, int h)> presentPart;
};

/// How the key light's shadows are made.
enum class ShadowStyle : uint8_t
{
    Auto, ///< Map on a GPU, Soft on a software rasteriser (Mesa's llvmpipe and the like)
    Map,  ///< a depth map from the light: every lit surface is shaded by everything above it
    Soft, ///< soft drop shadows: the casters' silhouettes from the light, blurred, darken the
          ///< surfaces that receive but do not cast (the board); casters shade without shadow taps
};

struct GlRendererStats
{
    int drawCalls = 0;
    int triangles = 0;
    int culled = 0;
    int meshUploads = 0;
    int textureUploads = 0;
    int shadowRedraws = 0; ///< 0 when the shadow map of the last frame was reused
    long long pixels = 0;  ///< pixels of the areas redrawn
    bool skipped = false;  ///< nothing visible changed: the frame was neither drawn nor presented
};

class GlRenderer : public IRenderer
{
public:
    /// Readies the GL objects of a frame; the programs are compiled at their first use, or before
    /// it behind the start-up overlay (see GlPrograms). On failure `Ok()` is false and `Error()`
    /// says why.
    explicit GlRenderer(GlSurface surface);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool Ok() const;
    const std::string& Error() const;

    void Render(Engine& engine) override;
    const char* Name() const override { return "opengl"; }
    bool SaveScreenshot(const std::string& path) override;
    void SetVsync(bool on) override;
    /// 0 or 1: off; 2, 4, 8 ...: samples (clamped to what the driver offers). Applied next frame.
    void SetMsaa(int samples) override;

    /// Reads the last frame (RGBA, rows bottom to top); needs kept frames when there is a window.
    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    /// Keeps each frame offscreen (readable by ReadFrame and SaveScreenshot) even when it could be
    /// drawn straight into the window.
    void SetKeepFrames(bool keep);
    /// Shadow map size (square); 0 switches shadows off (both styles).
    void SetShadowMapSize(int size);
    void SetShadowStyle(ShadowStyle style);
    /// The style the next frame uses (Auto resolved).
    ShadowStyle EffectiveShadowStyle() const;
    const GlRendererStats& LastStats() const;
    int MsaaSamples() const;
    /// The driver shades on the CPU (IsSoftwareRasteriser of its renderer string).
    bool Software() const;
    bool LastFrameDrawn() const override;
    bool LastFrameAnimated() const override;
    /// On (the default): a frame that would show what the last one showed is not drawn.
    void SetSkipUnchangedFrames(bool skip);
    /// The next frame is drawn whatever it shows, all of it.
    void RequestRedraw();
    /// How long into a frame (from the start of Engine::Step) the warm-up behind the start-up
    /// overlay may go on, 5 ms by default; a step longer than a quarter of it ends the frame's.
    void SetWarmUpBudget(std::chrono::milliseconds budget);
    /// Above 0: the warm-up of a frame is that many steps, not timed (fixed-step runs, whose
    /// frame N should be the same on every machine); 0 (the default): timed as above.
    void SetWarmUpSteps(int stepsPerFrame);
    /// How many of the renderer's programs have been compiled so far.
    int ProgramsBuilt() const;
    /// The renderer's programs (a test gives one of them sources the driver refuses).
    GlPrograms& Programs();
    /// The first program the driver refused, and why; empty while every program built so far works.
    /// What a refused program draws stays blank.
    const std::string& ProgramFailure() const;
    /// On (the default) on a software rasteriser: a frame redraws and presents only the areas that
    /// changed (FrameDamage) when the window, or the kept frame, still holds the rest.
    void SetPartialRedraws(bool on);
    /// On (the default): a whole-frame fade (a plain, partly transparent colour over the whole
    /// frame) is not drawn as a pass of its own but mixed into every draw beneath it (FrameFade).
    void SetFoldFades(bool on);
    /// The areas the last frame drew (one over the whole frame when it drew all).
    const std::vector<PixelArea>& LastAreas() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
