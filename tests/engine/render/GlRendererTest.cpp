// The OpenGL renderer drawing into a small hidden window. Skipped where no GL 3.3 context can be
// made (no display, no offscreen driver).
#include "engine/render/gl/GlRenderer.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/ui/UiDrawData.h"

#include "engine/EngineTestSupport.h"

#include <epoxy/gl.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <utility>

using EngineTesting::EngineTest;

namespace
{
constexpr int kSize = 64;

struct Pixel
{
    int r, g, b;
};

std::shared_ptr<Mesh> Quad(float half)
{
    auto m = std::make_shared<Mesh>();
    m->name = "quad";
    m->SetVertices({{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}});
    m->SetUvs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->SetTriangles({0, 1, 2, 0, 2, 3}); // clockwise seen from a camera looking along +z
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

/// One plain quad of colour `c` over the whole frame (and a pixel beyond it on every side).
UiBatch FrameCover(Rgba c)
{
    const float s = float(kSize);
    UiBatch b;
    b.vertices = {{{-1, -1}, {0, 0}, c},
                  {{-1, s + 1}, {0, 1}, c},
                  {{s + 1, s + 1}, {1, 1}, c},
                  {{s + 1, -1}, {1, 0}, c}};
    b.indices = {0, 3, 2, 0, 2, 1};
    return b;
}

class StaticUi : public IUiDrawSource
{
public:
    UiDrawData data;
    const UiDrawData* BuildDrawData() override { return &data; }
};

class GlRendererTest : public EngineTest
{
protected:
    std::unique_ptr<SdlWindow> window;
    GlRenderer* gl = nullptr;
    Camera* camera = nullptr;

    void SetUp() override
    {
        WindowSettings ws;
        ws.width = ws.height = kSize;
        ws.hidden = true;
        ws.resizable = false;
        std::string error;
        window = SdlWindow::Open(ws, error);
        if (!window) GTEST_SKIP() << "no OpenGL context here: " << error;
        SdlWindow* w = window.get();
        auto r = std::make_unique<GlRenderer>(GlSurface{[w] { w->Present(); },
                                                        [w](int i) { return w->SetSwapInterval(i); },
                                                        [w] { return w->DrawableSize(); }});
        ASSERT_TRUE(r->Ok()) << r->Error();
        gl = r.get();
        gl->SetKeepFrames(true); // the tests read the frames back
        engine.SetRenderer(std::move(r));
        engine.Screen().width = engine.Screen().height = kSize;
        engine.Screen().msaaSamples = 0;

        SceneObject* c = SceneObject::Create("cam");
        c->GetTransform().SetPosition({0, 0, -5});
        camera = c->AddComponent<Camera>();
        camera->background = Rgba(0, 0, 1);
    }
    void TearDown() override
    {
        engine.Scenes().UnloadAll();
        engine.SetRenderer(std::make_unique<NullRenderer>()); // GL objects go while the context lives
        window.reset();
    }
    MeshRenderer* AddQuad(const char* name, Rgba color, float half = 1, float z = 0,
                          const char* shader = "Unlit")
    {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform().SetPosition({0, 0, z});
        o->AddComponent<MeshFilter>()->mesh = Quad(half);
        auto* r = o->AddComponent<MeshRenderer>();
        auto m = std::make_shared<Material>(shader);
        m->SetColor(color);
        if (color.a < 1) m->renderQueue = RenderQueue::Transparent;
        r->SetSharedMaterial(m);
        return r;
    }
    /// A ground of `groundShader` with drop shadows, a caster that moves, and a UI square that
    /// slides: each frame drawn in parts must read back exactly like the same frame drawn whole.
    void CheckPartialRedraws(const char* groundShader);
    Pixel At(int x, int y)
    {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(gl->ReadFrame(px, w, h));
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

MATCHER_P3(IsRgb, r, g, b, "")
{
    return std::abs(arg.r - r) <= 3 && std::abs(arg.g - g) <= 3 && std::abs(arg.b - b) <= 3;
}
} // namespace

TEST_F(GlRendererTest, DrawsTheCameraViewOverItsClearColour)
{
    AddQuad("red", Rgba(1, 0, 0));
    Step();
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(255, 0, 0));
    EXPECT_THAT(At(1, 1), IsRgb(0, 0, 255));
    EXPECT_EQ(gl->LastStats().drawCalls, 1);
}

TEST_F(GlRendererTest, CullingMaskAndViewportDecideWhatAndWhere)
{
    MeshRenderer* q = AddQuad("red", Rgba(1, 0, 0), 10);
    q->Object().SetLayer(3);
    camera->cullingMask = ~(1u << 3);
    Step();
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(0, 0, 255));

    camera->cullingMask = 0xFFFFFFFFu;
    camera->viewport = {0, 0, 0.5f, 1};
    Step();
    EXPECT_THAT(At(kSize / 4, kSize / 2), IsRgb(255, 0, 0));
    EXPECT_THAT(At(kSize * 3 / 4, kSize / 2), IsRgb(0, 0, 0)) << "outside every viewport stays black";
}

TEST_F(GlRendererTest, TransparentQueueBlendsOverOpaque)
{
    AddQuad("back", Rgba(1, 0, 0), 1, 1);
    AddQuad("glass", Rgba(0, 1, 0, 0.5f), 1, 0);
    Step();
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(128, 128, 0));
}

TEST_F(GlRendererTest, MeshesAndTexturesUploadOnceAndAgainWhenChanged)
{
    MeshRenderer* r = AddQuad("tex", Rgba::White());
    auto tex = std::make_shared<Texture2D>(2, 2, true);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            tex->SetPixel(x, y, Rgba(1, 1, 0));
    tex->Apply();
    r->SharedMaterial()->SetTexture("_MainTex", tex);
    Step();
    EXPECT_EQ(gl->LastStats().meshUploads, 1);
    EXPECT_EQ(gl->LastStats().textureUploads, 1);
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(255, 255, 0));

    Step();
    EXPECT_EQ(gl->LastStats().meshUploads, 0);
    EXPECT_EQ(gl->LastStats().textureUploads, 0);

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            tex->SetPixel(x, y, Rgba(0, 1, 1));
    tex->Apply();
    auto mesh = r->Object().GetComponent<MeshFilter>()->mesh;
    mesh->SetVertices({{-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}});
    mesh->RecalculateBounds();
    Step();
    EXPECT_EQ(gl->LastStats().meshUploads, 1);
    EXPECT_EQ(gl->LastStats().textureUploads, 1);
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(0, 255, 255));
}

TEST_F(GlRendererTest, BadIndicesAreSkippedWithAWarning)
{
    MeshRenderer* r = AddQuad("broken", Rgba(1, 0, 0));
    r->Object().GetComponent<MeshFilter>()->mesh->SetTriangles({0, 1, 2, 0, 2, 99});
    Log::Capture cap;
    Step();
    EXPECT_EQ(cap.Count(LogLevel::Warning, "mesh 'quad'"), 1);
    // The good triangle (upper-left half) still draws.
    EXPECT_THAT(At(kSize / 2 - 8, kSize / 2 + 8), IsRgb(255, 0, 0));
}

TEST_F(GlRendererTest, AntiAliasingSwitchesAtRunTime)
{
    AddQuad("red", Rgba(1, 0, 0));
    gl->SetMsaa(4);
    Step();
    EXPECT_EQ(gl->MsaaSamples(), 4);
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(255, 0, 0));
    gl->SetMsaa(0);
    Step();
    EXPECT_EQ(gl->MsaaSamples(), 0);
    EXPECT_EQ(engine.Screen().msaaSamples, 0);
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(255, 0, 0));
}

TEST_F(GlRendererTest, UiDrawsOnTopWithinItsClipRectangle)
{
    AddQuad("red", Rgba(1, 0, 0), 10);
    StaticUi ui;
    UiBatch b;
    const float s = float(kSize);
    b.vertices = {{{0, 0}, {0, 0}, Rgba(1, 1, 1)},
                  {{0, s}, {0, 1}, Rgba(1, 1, 1)},
                  {{s, s}, {1, 1}, Rgba(1, 1, 1)},
                  {{s, 0}, {1, 0}, Rgba(1, 1, 1)}};
    b.indices = {0, 1, 2, 0, 2, 3};
    b.hasClip = true;
    b.clip = {0, 0, s / 2, s}; // left half only
    ui.data.batches.push_back(b);
    engine.SetUiDrawSource(&ui);
    Step();
    engine.SetUiDrawSource(nullptr);
    EXPECT_THAT(At(kSize / 4, kSize / 2), IsRgb(255, 255, 255));
    EXPECT_THAT(At(kSize * 3 / 4, kSize / 2), IsRgb(255, 0, 0));
}

TEST_F(GlRendererTest, ScreenshotIsTheFrameAsAPng)
{
    AddQuad("red", Rgba(1, 0, 0), 0.5f);
    Step();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("jw_gl_shot_" + std::to_string(::getpid()) + ".png"))
            .string();
    ASSERT_TRUE(engine.Renderer().SaveScreenshot(path));
    auto back = Texture2D::Load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), kSize);
    EXPECT_EQ(back->Height(), kSize);
    Rgba centre = back->GetPixel(kSize / 2, kSize / 2), corner = back->GetPixel(0, kSize - 1);
    EXPECT_EQ(centre, Rgba(1, 0, 0, 1));
    EXPECT_EQ(corner, Rgba(0, 0, 1, 1));
    std::remove(path.c_str());
}

TEST_F(GlRendererTest, ShadowMapIsRedrawnOnlyWhenSomethingMoves)
{
    MeshRenderer* caster = AddQuad("caster", Rgba(1, 1, 1), 0.5f, 0, "Standard");
    AddQuad("ground", Rgba(1, 1, 1), 3, 1, "Standard");
    Step();
    EXPECT_EQ(gl->LastStats().shadowRedraws, 1);
    Step();
    EXPECT_EQ(gl->LastStats().shadowRedraws, 0) << "a still scene reuses its shadow map";
    caster->GetTransform().SetPosition({0.25f, 0, 0});
    Step();
    EXPECT_EQ(gl->LastStats().shadowRedraws, 1);
}

TEST_F(GlRendererTest, FramesGoStraightIntoTheWindowUnlessKept)
{
    // A renderer of its own whose "present" reads the window's picture just before the swap.
    std::vector<uint8_t> shown(size_t(kSize) * kSize * 4, 0);
    SdlWindow* w = window.get();
    auto direct = std::make_unique<GlRenderer>(
        GlSurface{[&shown, w]
                  {
                      glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
                      w->Present();
                  },
                  [w](int i) { return w->SetSwapInterval(i); }, [w] { return w->DrawableSize(); }});
    ASSERT_TRUE(direct->Ok());
    GlRenderer* d = direct.get();
    engine.SetRenderer(std::move(direct));
    gl = nullptr;
    AddQuad("red", Rgba(1, 0, 0), 0.5f);
    Step();
    const size_t centre = (size_t(kSize / 2) * kSize + kSize / 2) * 4;
    EXPECT_EQ(shown[centre], 255);
    EXPECT_EQ(shown[centre + 2], 0);
    EXPECT_EQ(shown[2], 255) << "the corner shows the camera's blue";
    std::vector<uint8_t> px;
    int fw = 0, fh = 0;
    EXPECT_FALSE(d->ReadFrame(px, fw, fh)) << "nothing is kept offscreen";

    d->SetKeepFrames(true);
    Step();
    ASSERT_TRUE(d->ReadFrame(px, fw, fh));
    EXPECT_EQ(px[centre], 255);
}

TEST_F(GlRendererTest, RenderersSharingMeshAndMaterialAreDrawnTogether)
{
    // 30 small lit quads of one mesh and material in a row: two instanced draws (24 + 6), each
    // quad where its own transform puts it and lit by its own normals (every other one is turned).
    auto mesh = Quad(0.1f);
    auto mat = std::make_shared<Material>("Matte"); // diffuse only: equal normals, equal colour
    mat->SetColor(Rgba(0.4f, 0.4f, 0.4f));
    for (int i = 0; i < 30; ++i)
    {
        SceneObject* o = SceneObject::Create("q");
        o->GetTransform().SetPosition({-2.9f + 0.2f * float(i), 0, 0});
        if (i % 2) o->GetTransform().SetRotation(Math::Euler(0, 60, 0));
        o->AddComponent<MeshFilter>()->mesh = mesh;
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(mat);
        r->castShadows = r->receiveShadows = false;
    }
    camera->orthographic = true;
    camera->orthographicSize = 3;
    Step();
    EXPECT_EQ(gl->LastStats().drawCalls, 2);
    EXPECT_EQ(gl->LastStats().triangles, 60);
    const Pixel first = At(1, kSize / 2), turned = At(3, kSize / 2), last = At(60, kSize / 2);
    EXPECT_GT(first.r, 40);
    EXPECT_GT(turned.r, 20);
    EXPECT_NEAR(first.r, last.r, 3) << "the second draw's quads are lit like the first's";
    EXPECT_GT(std::abs(first.r - turned.r), 10) << "a turned quad is lit by its own normals";
}

TEST_F(GlRendererTest, AnOpaquePanelHidesWhatLiesBeneathAndTheLayersKeepTheirOrder)
{
    // A frame large enough for a panel worth drawing around (a software rasteriser skips the
    // scene and the UI beneath it inside the panel).
    constexpr int kFrame = 160;
    engine.Screen().width = engine.Screen().height = kFrame;
    AddQuad("red", Rgba(1, 0, 0), 10);
    StaticUi ui;
    auto quad = [&ui](Vec2 lo, Vec2 hi, Rgba c)
    {
        UiBatch& b = ui.data.batches.emplace_back();
        b.vertices = {{lo, {0, 0}, c}, {{lo.x, hi.y}, {0, 1}, c}, {hi, {1, 1}, c}, {{hi.x, lo.y}, {1, 0}, c}};
        b.indices = {0, 1, 2, 0, 2, 3};
    };
    const float s = float(kFrame);
    quad({0, 0}, {s, s}, Rgba(0, 1, 0, 0.5f));     // a backdrop under the panel
    quad({20, 30}, {140, 130}, Rgba(1, 1, 1));     // the panel
    quad({0, 0}, {s, s}, Rgba(0, 0, 0, 0.5f));     // a fade over everything
    quad({30, 40}, {60, 70}, Rgba(0, 0, 1, 0.5f)); // and something on the panel
    engine.SetUiDrawSource(&ui);
    Step();
    engine.SetUiDrawSource(nullptr);
    struct Probe
    {
        int x, y;
        int r, g, b;
    };
    const Probe probes[] = {
        {10, 80, 64, 64, 0},      {19, 80, 64, 64, 0},  {20, 80, 128, 128, 128}, {80, 80, 128, 128, 128},
        {139, 80, 128, 128, 128}, {140, 80, 64, 64, 0}, {80, 29, 64, 64, 0},     {80, 30, 128, 128, 128},
        {80, 129, 128, 128, 128}, {80, 130, 64, 64, 0}, {45, 55, 64, 64, 191},
    };
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(testing::Message() << "pixel " << p.x << ", " << p.y);
        EXPECT_THAT(At(p.x, p.y), IsRgb(p.r, p.g, p.b));
    }
}

TEST_F(GlRendererTest, AnOpaquePanelWrittenOverWhatLiesBeneathLooksAsIfBlendedOverIt)
{
    // The panel that hides what lies beneath is written over it, from its texture or, when all
    // its texels are one colour, with that colour folded into its vertices, or, when they shade
    // along one side, as bands of vertex colour. Either way the frame must read back like the
    // same panel a hair short of opaque, which is blended as usual.
    constexpr int kFrame = 160;
    engine.Screen().width = engine.Screen().height = kFrame;
    AddQuad("red", Rgba(1, 0, 0), 10);
    enum class Texels
    {
        OneColour,
        Many,
        RowsOfOneColour,
        ColumnsOfOneColour
    };
    auto picture = [](Texels kind)
    {
        auto t = std::make_shared<Texture2D>(16, 16, true);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                t->SetPixel(x, y,
                            kind == Texels::OneColour ? Rgba(0.8f, 0.6f, 0.4f)
                            : kind == Texels::Many
                                ? Rgba(0.3f + 0.04f * float(x), 0.5f, 0.9f - 0.05f * float(y))
                            : kind == Texels::RowsOfOneColour
                                ? Rgba(0.3f + 0.04f * float(y / 2), 0.5f, 0.9f - 0.01f * float(y * y))
                                : Rgba(0.9f - 0.03f * float(x), 0.2f + 0.04f * float(x / 3), 0.6f));
        t->Apply();
        return t;
    };
    for (const Texels kind :
         {Texels::OneColour, Texels::Many, Texels::RowsOfOneColour, Texels::ColumnsOfOneColour})
    {
        SCOPED_TRACE(int(kind));
        const auto texture = picture(kind);
        // A shade is drawn as bands only under corners of one colour.
        const bool shade = kind == Texels::RowsOfOneColour || kind == Texels::ColumnsOfOneColour;
        std::vector<uint8_t> frames[2];
        for (int blended = 0; blended < 2; ++blended)
        {
            const float a = blended ? 0.999f : 1.0f;
            StaticUi ui;
            const auto whole = [&ui](Rgba c)
            {
                const float s = float(kFrame);
                UiBatch& b = ui.data.batches.emplace_back();
                b.vertices = {
                    {{0, 0}, {0, 0}, c}, {{0, s}, {0, 1}, c}, {{s, s}, {1, 1}, c}, {{s, 0}, {1, 0}, c}};
                b.indices = {0, 1, 2, 0, 2, 3};
            };
            whole(Rgba(0, 1, 0, 0.5f)); // a backdrop under the panel
            UiBatch& panel = ui.data.batches.emplace_back();
            panel.texture = texture;
            const Vec2 lo{20, 30}, hi{140, 130};
            const Rgba c = Rgba(0.9f, 0.8f, 1, a);
            panel.vertices = {{lo, {0, 1.5f / 16}, shade ? c : Rgba(1, 1, 1, a)},
                              {{lo.x, hi.y}, {0, 0.5f}, c},
                              {hi, {0.5f, 0.5f}, shade ? c : Rgba(0.5f, 0.7f, 0.9f, a)},
                              {{hi.x, lo.y}, {0.5f, 1.5f / 16}, shade ? c : Rgba(1, 0.9f, 0.6f, a)}};
            if (kind == Texels::ColumnsOfOneColour) // the texture's columns run along the frame's x
                for (UiVertex& v : panel.vertices)
                    v.uv = {v.uv.x + 1.5f / 16, v.uv.y};
            panel.indices = {0, 1, 2, 0, 2, 3};
            whole(Rgba(0, 0, 0, 0.25f)); // and a fade over everything
            engine.SetUiDrawSource(&ui);
            gl->RequestRedraw();
            Step();
            engine.SetUiDrawSource(nullptr);
            int w = 0, h = 0;
            ASSERT_TRUE(gl->ReadFrame(frames[blended], w, h));
        }
        ASSERT_EQ(frames[0].size(), frames[1].size());
        int worst = 0;
        for (size_t i = 0; i < frames[0].size(); ++i)
            worst = std::max(worst, std::abs(int(frames[0][i]) - int(frames[1][i])));
        EXPECT_LE(worst, 1);
    }
}

TEST_F(GlRendererTest, AnOpaqueFullFrameOverlayHidesTheScene)
{
    MeshRenderer* red = AddQuad("red", Rgba(1, 0, 0), 10);
    gl->SetWarmUpBudget(std::chrono::seconds(10)); // a slow (sanitizer) build warms up all too
    StaticUi ui;
    auto cover = [&](float alpha) { ui.data.batches = {FrameCover(Rgba(0.2f, 0.2f, 0.2f, alpha))}; };
    engine.SetUiDrawSource(&ui);
    cover(1.0f);
    Step();
    // The first frame shows only the overlay, one opaque colour: cleared, nothing drawn.
    EXPECT_EQ(gl->LastStats().drawCalls, 0);
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(51, 51, 51));
    cover(1.0f);
    ui.data.batches[0].vertices[0].color.r = 0.21f; // a change, so the frame is drawn
    Step();
    // Later ones warm the scene, the overlay's own program and the unblended way of an opaque
    // panel of one colour up behind it, each drawn once clipped to a pixel the overlay covers.
    EXPECT_EQ(gl->LastStats().drawCalls, 3);
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(51, 51, 51));
    EXPECT_THAT(At(0, 0), IsRgb(51, 51, 51));
    // The same overlay over a changed scene: the window already shows the frame, which is not
    // presented again. Right after a present the frame buffer is left alone (the window system
    // may still be taking it); the frame after warms up, and its pixels are covered again.
    red->GetTransform().SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_TRUE(gl->LastStats().skipped);
    EXPECT_EQ(gl->LastStats().drawCalls, 0);
    red->GetTransform().SetPosition({0.25f, 0, 0});
    Step();
    EXPECT_TRUE(gl->LastStats().skipped);
    EXPECT_EQ(gl->LastStats().drawCalls, 2);
    EXPECT_THAT(At(0, 0), IsRgb(51, 51, 51));
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(51, 51, 51));
    cover(0.5f);
    Step();
    // Half lifted it is a fade: mixed into the scene's own draw, not drawn over it.
    EXPECT_EQ(gl->LastStats().drawCalls, 1);
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(153, 25, 25));
    engine.SetUiDrawSource(nullptr);
}

TEST_F(GlRendererTest, ProgramsAreCompiledBehindTheOverlayAStepAtATimeNotBeforeTheFirstFrame)
{
    AddQuad("lit", Rgba(0.8f, 0.6f, 0.4f), 1, 0, "Standard");
    StaticUi ui;
    ui.data.batches = {FrameCover(Rgba(0, 0, 0, 1))};
    engine.SetUiDrawSource(&ui);
    EXPECT_EQ(gl->ProgramsBuilt(), 0);
    Step();
    EXPECT_EQ(gl->ProgramsBuilt(), 0) << "the first frame, a plain overlay, waits for no compiler";
    // A frame with no time left for the warm-up still builds one program, and only one.
    gl->SetWarmUpBudget(std::chrono::milliseconds(0));
    for (int i = 0; i < 8; ++i)
    {
        const int before = gl->ProgramsBuilt();
        Step();
        EXPECT_LE(gl->ProgramsBuilt() - before, 1) << "frame " << i + 2;
    }
    EXPECT_GE(gl->ProgramsBuilt(), 3);
    // Counted steps, not timed ones: exactly that many, however long they take.
    gl->SetWarmUpSteps(2);
    const int before = gl->ProgramsBuilt();
    Step();
    EXPECT_EQ(gl->ProgramsBuilt(), before + 2);
    gl->SetWarmUpSteps(0);
    gl->SetWarmUpBudget(std::chrono::seconds(10));
    Step();
    EXPECT_EQ(gl->ProgramsBuilt(), kProgramCount) << "with time enough, the rest in one frame";
    // Lifted, the overlay shows the scene drawn with them.
    ui.data.batches.clear();
    Step();
    EXPECT_GT(At(kSize / 2, kSize / 2).r, 60);
    engine.SetUiDrawSource(nullptr);
}

TEST_F(GlRendererTest, AProgramTheDriverRefusesIsNamedOnceAndItsDrawsStayBlank)
{
    EXPECT_TRUE(gl->ProgramFailure().empty());
    ASSERT_TRUE(gl->Programs().ReplaceSources(kUnlit,
                                              "#version 330 core\nvoid main() { gl_Position = vec4(0); }\n",
                                              "#version 330 core\nthis is not a shader;\n"));
    AddQuad("unlit", Rgba(1, 0, 0));
    AddQuad("lit", Rgba(0.8f, 0.6f, 0.4f), 0.5f, -1, "Standard");
    Log::Capture log;
    Step();
    Step();
    EXPECT_THAT(gl->ProgramFailure(), testing::StartsWith("the unlit program: "));
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(gl->ReadFrame(px, w, h));
    int red = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        red += px[i] > 200 && px[i + 1] < 50 ? 1 : 0;
    EXPECT_EQ(red, 0) << "the refused program draws nothing";
    EXPECT_GT(At(kSize / 2, kSize / 2).r, 60) << "the others still draw";
    EXPECT_EQ(log.Count(LogLevel::Error, "unlit program"), 1) << "said once, not every frame";
    EXPECT_FALSE(gl->Programs().ReplaceSources(kUnlit, "", "")) << "built already";
}

TEST_F(GlRendererTest, DropShadowsComeFromTheStandInAndFollowTurnsWithinFourFrames)
{
    gl->SetShadowStyle(ShadowStyle::Soft);
    AddQuad("ground", Rgba(1, 1, 1), 3, 1, "Standard")->castShadows = false;
    // A tiny caster whose shadow stand-in is a large square.
    MeshRenderer* caster = AddQuad("caster", Rgba(1, 1, 1), 0.05f, 0, "Standard");
    caster->shadowMesh = Quad(0.6f);
    Step();
    EXPECT_EQ(gl->LastStats().shadowRedraws, 1);
    // The light travels along +z, a little right and down: the shadow lies right of and below the
    // caster on the ground.
    const Pixel open = At(kSize / 2 - 16, kSize / 2 + 16), shaded = At(kSize / 2 + 3, kSize / 2 - 5);
    EXPECT_LT(shaded.r + 20, open.r) << "the stand-in's shadow darkens the ground";

    // A square turned a quarter about its normal keeps its box: redrawn within four frames, not at once.
    caster->GetTransform().SetRotation(Math::Euler(0, 0, 90));
    int redraws = 0, frames = 0;
    while (redraws == 0 && frames < 10)
    {
        Step();
        ++frames;
        redraws += gl->LastStats().shadowRedraws;
    }
    EXPECT_EQ(redraws, 1);
    EXPECT_GT(frames, 1);
    EXPECT_LE(frames, 4);
    // Moving it redraws at once.
    caster->GetTransform().SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_EQ(gl->LastStats().shadowRedraws, 1);
}

TEST_F(GlRendererTest, AMinifiedTextureReadsItsMipChain)
{
    // A 256 x 256 checker of single black and white texels drawn some 8 pixels wide reads its
    // small levels: grey everywhere (level 0 would give each pixel whatever texels it hits).
    MeshRenderer* r = AddQuad("checker", Rgba::White(), 0.37f);
    auto tex = std::make_shared<Texture2D>(256, 256, true);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            tex->SetPixel(x, y, (x + y) % 2 ? Rgba::White() : Rgba(0, 0, 0));
    tex->Apply();
    r->SharedMaterial()->SetTexture("_MainTex", tex);
    camera->orthographic = true;
    camera->orthographicSize = 3;
    Step();
    for (int dy = -2; dy <= 2; dy += 2)
        for (int dx = -2; dx <= 2; dx += 2)
        {
            const Pixel p = At(kSize / 2 + dx, kSize / 2 + dy);
            EXPECT_NEAR(p.r, 128, 12) << dx << "," << dy;
        }
}

TEST_F(GlRendererTest, AFrameThatShowsNothingNewIsNeitherDrawnNorPresented)
{
    int presents = 0;
    SdlWindow* w = window.get();
    bool exposed = false;
    auto r = std::make_unique<GlRenderer>(GlSurface{[w, &presents]
                                                    {
                                                        ++presents;
                                                        w->Present();
                                                    },
                                                    [w](int i) { return w->SetSwapInterval(i); },
                                                    [w] { return w->DrawableSize(); },
                                                    [&exposed] { return std::exchange(exposed, false); }});
    gl = r.get();
    gl->SetKeepFrames(true);
    engine.SetRenderer(std::move(r));
    MeshRenderer* quad = AddQuad("quad", Rgba(1, 0, 0), 0.5f);
    Step();
    EXPECT_EQ(presents, 1);
    Step();
    Step();
    EXPECT_EQ(presents, 1) << "nothing changed";
    EXPECT_FALSE(gl->LastFrameDrawn());
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(255, 0, 0)) << "the kept frame still holds the picture";

    quad->SharedMaterial()->SetColor(Rgba(0, 1, 0));
    Step();
    EXPECT_EQ(presents, 2);
    EXPECT_TRUE(gl->LastFrameDrawn());
    EXPECT_THAT(At(kSize / 2, kSize / 2), IsRgb(0, 255, 0));
    exposed = true; // the window lost its contents
    Step();
    EXPECT_EQ(presents, 3);
    gl->RequestRedraw();
    Step();
    EXPECT_EQ(presents, 4);
    gl->SetSkipUnchangedFrames(false);
    Step();
    EXPECT_EQ(presents, 5);
}

TEST_F(GlRendererTest, AMatteGroundShowsEachShadowWhereItFallsAndChangesNothingElse)
{
    // A matte ground reads the drop-shadow mask only in boxes around the casters, and is drawn
    // plain around them: a caster added beside another (their boxes overlap) must change nothing
    // outside the pixels it and its own shadow touch, and the first shadow stays as it was.
    gl->SetShadowStyle(ShadowStyle::Soft);
    AddQuad("ground", Rgba(0.8f, 0.7f, 0.6f), 3, 1, "Matte")->castShadows = false;
    MeshRenderer* a = AddQuad("a", Rgba(1, 1, 1), 0.3f, 0, "Standard");
    MeshRenderer* b = AddQuad("b", Rgba(1, 1, 1), 0.3f, 0, "Standard");
    a->GetTransform().SetPosition({-0.45f, 0.2f, 0});
    b->GetTransform().SetPosition({0.25f, 0.2f, 0});
    // (Shown or hidden rather than moved away: the mask's region fits around every caster.)
    auto shot = [&](bool showA, bool showB)
    {
        a->SetEnabled(showA);
        b->SetEnabled(showB);
        Step();
        Step(); // the mask settles
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(gl->ReadFrame(px, w, h));
        return px;
    };
    const std::vector<uint8_t> bare = shot(false, false), withA = shot(true, false),
                               withB = shot(false, true), both = shot(true, true);
    int shaded = 0, changed = 0;
    for (size_t i = 0; i < bare.size(); i += 4)
    {
        if (withA[i] + 10 < bare[i]) ++shaded;
        if (withB[i] != bare[i] || withB[i + 1] != bare[i + 1] || withB[i + 2] != bare[i + 2]) continue;
        for (int k = 0; k < 3; ++k)
            if (both[i + size_t(k)] != withA[i + size_t(k)]) ++changed;
    }
    EXPECT_GT(shaded, 10) << "the caster darkens the matte ground";
    EXPECT_EQ(changed, 0) << "outside the second caster and its shadow the frame is as with the first alone";
}

TEST_F(GlRendererTest, TheMatteGroundLiesUnderWhatIsDrawnOnItEvenWhenItIsNearer)
{
    // The opaque things are drawn before the ground (it fills only what they left), the blended
    // ones after it: the picture is that of the ground drawn first, under them all.
    gl->SetShadowStyle(ShadowStyle::Soft);
    AddQuad("ground", Rgba(0.8f, 0.7f, 0.6f), 3, 1, "Matte")->castShadows = false;
    MeshRenderer* behind = AddQuad("behind", Rgba(1, 0, 0), 0.3f, 2);
    MeshRenderer* glass = AddQuad("glass", Rgba(0, 1, 0, 0.5f), 0.3f, 0);
    auto centre = [&](bool showBehind, bool showGlass)
    {
        behind->SetEnabled(showBehind);
        glass->SetEnabled(showGlass);
        Step();
        return At(kSize / 2, kSize / 2);
    };
    const Pixel bare = centre(false, false);
    EXPECT_THAT(centre(true, false), IsRgb(255, 0, 0)) << "an opaque quad beyond the ground still shows";
    EXPECT_THAT(centre(false, true), IsRgb(bare.r / 2, bare.g / 2 + 128, bare.b / 2))
        << "a blended quad blends over the ground";
    EXPECT_THAT(centre(true, true), IsRgb(128, 128, 0)) << "and over an opaque quad that hides it";
    EXPECT_THAT(centre(false, false), IsRgb(bare.r, bare.g, bare.b));
}

TEST_F(GlRendererTest, PartialRedrawsShowWhatAWholeRedrawWould)
{
    for (const char* ground : {"Standard", "Matte"})
    {
        SCOPED_TRACE(ground);
        CheckPartialRedraws(ground);
    }
}

void GlRendererTest::CheckPartialRedraws(const char* groundShader)
{
    gl->SetShadowStyle(ShadowStyle::Soft);
    MeshRenderer* ground = AddQuad("ground", Rgba(0.8f, 0.7f, 0.6f), 3, 1, groundShader);
    ground->castShadows = false;
    MeshRenderer* caster = AddQuad("caster", Rgba(1, 1, 1), 0.15f, 0, "Standard");
    StaticUi ui;
    auto square = [&ui](float x)
    {
        ui.data.batches.assign(1, UiBatch{});
        UiBatch& b = ui.data.batches[0];
        for (Vec2 p : {Vec2(x, 4), Vec2(x, 12), Vec2(x + 8, 12), Vec2(x + 8, 4)})
            b.vertices.push_back({p, Vec2(0), Rgba(0, 1, 0, 0.8f)});
        b.indices = {0, 1, 2, 0, 2, 3};
    };
    square(4);
    engine.SetUiDrawSource(&ui);
    Step();
    auto frame = [this]
    {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(gl->ReadFrame(px, w, h));
        return px;
    };
    bool partial = false;
    for (int i = 1; i <= 6; ++i)
    {
        caster->GetTransform().SetPosition({-0.6f + 0.2f * float(i), 0.1f * float(i % 2), 0});
        square(4.0f + 3.0f * float(i));
        Step();
        const std::vector<uint8_t> parts = frame();
        partial =
            partial || gl->LastAreas().size() != 1 || gl->LastAreas()[0] != PixelArea{0, 0, kSize, kSize};
        gl->RequestRedraw();
        Step();
        EXPECT_EQ(gl->LastAreas(), (std::vector<PixelArea>{{0, 0, kSize, kSize}}));
        EXPECT_TRUE(frame() == parts) << "frame " << i << " drawn in parts differs from the whole";
    }
    if (gl->Software())
    {
        EXPECT_TRUE(partial) << "a software rasteriser redraws only what changed";
    }
    // The drop-shadow mask was redrawn in parts too: a new renderer draws everything afresh.
    const std::vector<uint8_t> last = frame();
    auto fresh = std::make_unique<GlRenderer>(GlSurface{nullptr, [](int) { return true; }, nullptr});
    ASSERT_TRUE(fresh->Ok());
    gl = fresh.get();
    gl->SetKeepFrames(true);
    gl->SetShadowStyle(ShadowStyle::Soft);
    engine.SetRenderer(std::move(fresh));
    Step();
    EXPECT_TRUE(frame() == last) << "the shadows drawn in parts match shadows drawn whole";
    engine.SetUiDrawSource(nullptr);
    SceneObject::DestroyImmediate(&ground->Object());
    SceneObject::DestroyImmediate(&caster->Object());
}

TEST_F(GlRendererTest, AWholeFrameFadeMixedIntoTheDrawsBeneathLooksLikeItsOwnPass)
{
    // Lit (its highlight over white: clamped before the fade), a glass over it, translucent UI
    // beneath, between and above two fades.
    AddQuad("lit", Rgba(0.9f, 0.6f, 0.3f), 10, 1, "Standard");
    AddQuad("glass", Rgba(0.1f, 0.9f, 0.2f, 0.35f), 0.5f, 0);
    StaticUi ui;
    auto quad = [&ui](Vec2 lo, Vec2 hi, Rgba c)
    {
        UiBatch& b = ui.data.batches.emplace_back();
        b.vertices = {{lo, {0, 0}, c}, {{lo.x, hi.y}, {0, 1}, c}, {hi, {1, 1}, c}, {{hi.x, lo.y}, {1, 0}, c}};
        b.indices = {0, 1, 2, 0, 2, 3};
    };
    engine.SetUiDrawSource(&ui);
    auto frame = [this](bool fold)
    {
        gl->SetFoldFades(fold);
        gl->RequestRedraw();
        Step();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(gl->ReadFrame(px, w, h));
        return std::pair{px, gl->LastStats().drawCalls};
    };
    const float s = float(kSize);
    Step(); // the drop shadows' first drawing
    for (float fade : {0.9f, 0.6f, 0.25f})
    {
        SCOPED_TRACE(testing::Message() << "fade " << fade);
        ui.data.batches.clear();
        quad({6, 6}, {40, 44}, Rgba(0.2f, 0.4f, 1.0f, 0.45f));
        quad({-1, -1}, {s + 1, s + 1}, Rgba(0, 0, 0, 0.5f)); // a window's backdrop
        quad({24, 20}, {60, 58}, Rgba(1.0f, 0.9f, 0.8f, 0.7f));
        quad({-20, -20}, {s + 20, s + 20}, Rgba(0.04f, 0.03f, 0.05f, fade)); // the start-up shade
        quad({0, 0}, {12, 12}, Rgba(0.0f, 1.0f, 0.0f, 0.5f));
        const auto [folded, foldedDraws] = frame(true);
        const auto [drawn, drawnDraws] = frame(false);
        EXPECT_EQ(foldedDraws, drawnDraws - 2) << "the two fades are no draws of their own";
        // Over the scene alone (the top rows) a level of rounding at most. Under translucent UI
        // each 8-bit blend rounds on its own, the one with the fade mixed in and the one without
        // it alike: a few levels there.
        int worst = 0, worstOverScene = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            const int d = std::abs(int(folded[i]) - int(drawn[i]));
            worst = std::max(worst, d);
            if (i / 4 / size_t(kSize) >= 58) worstOverScene = std::max(worstOverScene, d);
        }
        EXPECT_LE(worstOverScene, 1);
        EXPECT_LE(worst, 3);
    }
    // An additive draw adds to a pixel that stops at white before the fade: such a frame draws
    // its fades as they are.
    AddQuad("glow", Rgba(1, 1, 1, 0.5f), 10, 0.5f, "Particles/Additive");
    EXPECT_EQ(frame(true).second, frame(false).second);
    engine.SetUiDrawSource(nullptr);
}

TEST_F(GlRendererTest, ASquareSlidingOverAStillSceneShowsWhatAWholeRedrawWould)
{
    // A moving UI square over a still scene redraws only its boxes on a software rasteriser;
    // every frame must read back as the same frame drawn whole, also after the scene moved once
    // in between and under a backdrop folded into the scene.
    gl->SetShadowStyle(ShadowStyle::Soft);
    AddQuad("ground", Rgba(0.8f, 0.7f, 0.6f), 3, 1, "Matte")->castShadows = false;
    MeshRenderer* caster = AddQuad("caster", Rgba(1, 1, 1), 0.15f, 0, "Standard");
    StaticUi ui;
    // Over a backdrop when `backdrop` > 0 (a fade mixed into the scene).
    auto square = [&ui](float x, float y, float backdrop)
    {
        ui.data.batches.clear();
        if (backdrop > 0)
        {
            UiBatch& d = ui.data.batches.emplace_back();
            const float s = float(kSize);
            for (Vec2 p : {Vec2(0), Vec2(0, s), Vec2(s), Vec2(s, 0)})
                d.vertices.push_back({p, Vec2(0), Rgba(0.1f, 0, 0.2f, backdrop)});
            d.indices = {0, 1, 2, 0, 2, 3};
        }
        UiBatch& b = ui.data.batches.emplace_back();
        for (Vec2 p : {Vec2(x, y), Vec2(x, y + 10), Vec2(x + 10, y + 10), Vec2(x + 10, y)})
            b.vertices.push_back({p, Vec2(0), Rgba(0, 1, 0, 0.7f)});
        b.indices = {0, 1, 2, 0, 2, 3};
    };
    auto frame = [this]
    {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(gl->ReadFrame(px, w, h));
        return px;
    };
    engine.SetUiDrawSource(&ui);
    // Over the caster, which has moved when the square comes back over it; then a backdrop comes
    // up over the still scene, stays, and lifts a little.
    const Vec3 path[] = {{2, 2, 0},       {6, 9, 0},       {11, 17, 0},    {17, 24, 0},    {24, 30, 0},
                         {27, 27, 0},     {31, 37, 0},     {27, 28, 0},    {28, 27, 0},    {27, 27, 0},
                         {40, 50, 0},     {31, 37, 0.5f},  {24, 30, 0.5f}, {17, 24, 0.5f}, {11, 17, 0.5f},
                         {17, 24, 0.35f}, {24, 30, 0.35f}, {31, 37, 0.35f}};
    auto casterAt = [](size_t i) { return Vec3(i < 7 ? 0.0f : 0.3f, 0, 0); }; // it moves at frame 7
    std::vector<std::vector<uint8_t>> parts;
    for (size_t i = 0; i < std::size(path); ++i)
    {
        square(path[i].x, path[i].y, path[i].z);
        caster->GetTransform().SetPosition(casterAt(i));
        Step();
        parts.push_back(frame());
    }
    for (size_t i = 0; i < std::size(path); ++i)
    {
        square(path[i].x, path[i].y, path[i].z);
        caster->GetTransform().SetPosition(casterAt(i));
        gl->RequestRedraw();
        Step();
        EXPECT_TRUE(frame() == parts[i]) << "frame " << i << " drawn in parts differs from the whole";
    }
    engine.SetUiDrawSource(nullptr);
}
