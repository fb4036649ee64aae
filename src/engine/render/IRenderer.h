#pragma once
// What the engine hands the frame to. The null renderer draws nothing (headless runs, tests).
#include <cstdint>
#include <string>

class Engine;

class IRenderer
{
public:
    virtual ~IRenderer() = default;
    /// Draws every enabled camera's view of the loaded scenes.
    virtual void Render(Engine& engine) = 0;
    virtual const char* Name() const = 0;
    /// Reads the last rendered frame into an RGBA buffer and writes it as PNG; false if unsupported.
    virtual bool SaveScreenshot(const std::string& path)
    {
        (void)path;
        return false;
    }
    virtual void SetVsync(bool on) { (void)on; }
    virtual void SetMsaa(int samples) { (void)samples; }
    /// False when the last Render found nothing changed and neither drew nor presented (the
    /// caller then paces the frame itself, as no buffer swap waited for the display).
    virtual bool LastFrameDrawn() const { return true; }
    /// True when the last Render found something that changes every frame by itself (live
    /// particles): the next frame should follow at the frame rate.
    virtual bool LastFrameAnimated() const { return false; }
};

class NullRenderer : public IRenderer
{
public:
    void Render(Engine&) override { ++frames; }
    const char* Name() const override { return "null"; }
    uint64_t frames = 0;
};
