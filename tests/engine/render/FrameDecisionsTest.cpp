// The renderer's GL-free decisions: the software-rasteriser test, what the shadows are drawn from,
// when the drop-shadow mask is redrawn, and the opaque overlay that hides the scene.
#include "engine/render/gl/FrameDecisions.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/DrawList.h"
#include "engine/ui/UiDrawData.h"

#include "engine/EngineTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

using EngineTesting::EngineTest;

namespace
{
// The corners span the full cube, though triangles cover only the two faces across z.
// RecalculateBounds therefore gives -half to half on each axis, and the shadow tests compare
// against exactly that box.
std::shared_ptr<Mesh> Cube(float half)
{
    auto m = std::make_shared<Mesh>();
    m->SetVertices({{-half, -half, -half},
                    {half, -half, -half},
                    {half, half, -half},
                    {-half, half, -half},
                    {-half, -half, half},
                    {half, -half, half},
                    {half, half, half},
                    {-half, half, half}});
    m->SetTriangles({0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6});
    m->RecalculateBounds();
    return m;
}

// The fixture's Collect and the expected boxes below must use this same direction, because the
// light-space box depends on it. It is tilted on all three axes, so a light-space box differs from
// the world box it was made from.
const Vec3 kLight = Math::Normalize(Vec3(0.28f, -0.45f, 1.0f));

// Handed to ShadowScene::Collect as the test for what takes part in shadows: a material with any
// shader name other than "Unlit" counts as lit.
bool LitLook(const Material& m)
{
    return m.Shader() != "Unlit";
}

// Builds small scenes from unit cubes and collects their shadows. Add fills the scene; Collect
// then reads whatever renderers the engine holds at that moment, so a test changes a renderer and
// collects again to see the effect.
class ShadowSceneTest : public EngineTest
{
protected:
    // Each call makes its own mesh and material, so changing one renderer's look leaves the others
    // as they were. The cube has side 1 and is centred on pos: at y = -2 it reaches from -2.5 to
    // -1.5.
    MeshRenderer* Add(const char* name, Vec3 pos, const char* shader = "Standard",
                      int queue = RenderQueue::Geometry)
    {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform().SetPosition(pos);
        o->AddComponent<MeshFilter>()->mesh = Cube(0.5f);
        auto* r = o->AddComponent<MeshRenderer>();
        auto mat = std::make_shared<Material>(shader);
        mat->renderQueue = queue;
        r->SetSharedMaterial(mat);
        return r;
    }
    // Starts from a fresh ShadowScene every time, so equal keys from two calls come from equal
    // scenes and settings, not from something kept in the object.
    ShadowScene Collect(uint64_t settings = 1)
    {
        ShadowScene s;
        s.Collect(engine.Renderers(), kLight, LitLook, settings);
        return s;
    }
};
} // namespace

TEST(SoftwareRasteriserTest, KnowsTheCpuDriversByName)
{
    // The names are whole driver strings, so the match has to work inside longer text. "Mesa"
    // alone must not decide it: it appears both in a software row and in the Intel hardware row.
    const struct
    {
        const char* name;
        bool software;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Mesa X11 swrast", true},
                 {"Google SwiftShader", true},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSoftwareRasteriser(c.name), c.software) << c.name;
}

TEST_F(ShadowSceneTest, GathersOpaqueLitCastersAndReceiversIntoOneBox)
{
    Add("caster", {0, 0, 0});
    MeshRenderer* board = Add("board", {0, -2, 0});
    // It still receives, so its box has to widen the light-space bounds although it adds no
    // caster.
    board->castShadows = false;
    Add("glass", {5, 0, 0}, "Standard", RenderQueue::Transparent);
    Add("label", {-5, 0, 0}, "Unlit");
    MeshRenderer* none = Add("none", {9, 9, 9});
    // Both flags are needed to leave it out: a renderer that only receives still counts for the
    // box, as the board does.
    none->castShadows = none->receiveShadows = false;

    ShadowScene s = Collect();
    ASSERT_TRUE(s.any);
    ASSERT_EQ(s.casters.size(), 1u); // the board receives only; glass, unlit and "none" are out
    EXPECT_EQ(s.casters[0].renderer->Object().Name(), "caster");
    const Mat4 view = ShadowScene::LightView(kLight);
    const Bounds a = TransformBounds(view, Bounds::FromMinMax(Vec3(-0.5f), Vec3(0.5f)));
    const Bounds b =
        TransformBounds(view, Bounds::FromMinMax(Vec3(-0.5f, -2.5f, -0.5f), Vec3(0.5f, -1.5f, 0.5f)));
    // The expected box is the union of the caster's and the board's boxes in light space. The
    // glass, the label and "none" stand well to the side, so including one of them would push a
    // side outwards and fail here.
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(s.lightMin[axis], std::min(a.Min()[axis], b.Min()[axis]), 1e-4f);
        EXPECT_NEAR(s.lightMax[axis], std::max(a.Max()[axis], b.Max()[axis]), 1e-4f);
    }
}

TEST_F(ShadowSceneTest, KeyChangesWithWhatTheShadowsLookLikeOnly)
{
    MeshRenderer* caster = Add("caster", {0, 0, 0});
    const uint64_t before = Collect().key;
    EXPECT_EQ(Collect().key, before);  // an unchanged scene keeps its shadows
    EXPECT_NE(Collect(2).key, before); // other settings (size, technique)

    // Even a hundredth of a unit must give a new key; otherwise the shadow would stay behind at
    // the old place.
    caster->GetTransform().SetPosition({0, 0.01f, 0});
    const uint64_t moved = Collect().key;
    EXPECT_NE(moved, before);
    caster->castShadows = false;
    EXPECT_NE(Collect().key, moved);
    caster->castShadows = true;
    caster->shadowMesh = Cube(0.25f); // a stand-in casts instead
    ShadowScene s = Collect();
    EXPECT_NE(s.key, moved);
    ASSERT_EQ(s.casters.size(), 1u);
    EXPECT_EQ(s.casters[0].mesh->get(), caster->shadowMesh.get());
}

TEST(MaskScheduleTest, RedrawsAtOnceWhenACasterMovesAndEveryFourthFrameWhenItOnlyTurns)
{
    const Vec3 lo(0), hi(10);
    auto boxes = [&](float x)
    {
        // The renderer and mesh are null because the key is built from the boxes alone. The box
        // has side 1 and slides along x.
        std::vector<ShadowScene::Caster> c{{nullptr, nullptr, Vec3(x, 1, 0), Vec3(x + 1, 2, 1)}};
        return MaskSchedule::BoxesKey(c, lo, hi, 256);
    };
    // The range 0 to 10 over 256 texels makes a texel about 0.039 and a quarter of it about
    // 0.0098. In those steps x = 1 lies at 102.4; the small shift reaches 102.5, the larger one
    // 103.9, more than a whole step away.
    const float quarterTexel = 10.0f / (256 * 4);
    EXPECT_EQ(boxes(1.0f), boxes(1.0f + quarterTexel * 0.1f)); // far less than a quarter of a texel
    EXPECT_NE(boxes(1.0f), boxes(1.0f + quarterTexel * 1.5f));

    // NeedsRedraw takes the shadows' key, the boxes' key and the frame number. The checks up to
    // Invalidate are all measured against the one Drawn at frame 1, which is why their frame
    // numbers may jump back and forth.
    MaskSchedule s;
    EXPECT_TRUE(s.NeedsRedraw(1, boxes(1), 1)); // nothing drawn yet
    s.Drawn(1, boxes(1), 1);
    EXPECT_FALSE(s.NeedsRedraw(1, boxes(1), 2));  // nothing changed
    EXPECT_FALSE(s.NeedsRedraw(1, boxes(1), 50)); // still nothing, however long
    // Frame 4 is only three frames after the draw.
    EXPECT_FALSE(s.NeedsRedraw(2, boxes(1), 4));  // turned in place: wait
    EXPECT_TRUE(s.NeedsRedraw(2, boxes(1), 1 + MaskSchedule::kTurnFrames));
    EXPECT_TRUE(s.NeedsRedraw(3, boxes(2), 2)); // moved: at once
    // The next check repeats the keys that were drawn, which gave false before, so only the
    // invalidation can make it true.
    s.Invalidate();
    EXPECT_TRUE(s.NeedsRedraw(1, boxes(1), 2)); // the mask was lost
}

TEST(MaskScheduleTest, BoxesThatAreNotFiniteCountAsZero)
{
    // 1e30 is finite but far beyond any integer range, and it must count as zero too. Converting
    // such a value, a NaN or an infinity to an integer is undefined in C++, so no key may depend
    // on it.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<ShadowScene::Caster> bad{{nullptr, nullptr, Vec3(nan, inf, 0), Vec3(-inf, 1e30f, 0)}};
    std::vector<ShadowScene::Caster> zero{{nullptr, nullptr, Vec3(0), Vec3(0)}};
    EXPECT_EQ(MaskSchedule::BoxesKey(bad, Vec3(0), Vec3(1), 256),
              MaskSchedule::BoxesKey(zero, Vec3(0), Vec3(1), 256));
}

TEST(UiCoverTest, OnlyAPlainOpaqueRectangleOverTheWholeFrameHidesIt)
{
    // Two triangles sharing the diagonal from lo to hi, with one colour at all corners. Each quad
    // takes six indices, which the expected firstIndex below relies on.
    auto quad = [](Vec2 lo, Vec2 hi, float alpha)
    {
        UiBatch b;
        const Rgba c(0, 0, 0, alpha);
        b.vertices = {{lo, {0, 0}, c}, {{hi.x, lo.y}, {1, 0}, c}, {hi, {1, 1}, c}, {{lo.x, hi.y}, {0, 1}, c}};
        b.indices = {0, 1, 2, 0, 2, 3};
        return b;
    };
    const Vec2 lo(0), full(100, 200);
    UiDrawData data;
    EXPECT_FALSE(UiCover::Find(nullptr, 100, 200).found);
    data.batches = {quad(lo, full, 0.5f)}; // see-through
    EXPECT_FALSE(UiCover::Find(&data, 100, 200).found);
    data.batches = {quad(lo, {100, 150}, 1)}; // short of the frame
    EXPECT_FALSE(UiCover::Find(&data, 100, 200).found);
    UiBatch textured = quad(lo, full, 1);
    textured.texture = std::make_shared<Texture2D>(1, 1, false);
    UiBatch clipped = quad(lo, full, 1);
    clipped.hasClip = true;
    // Each batch would cover the frame but for one property, so accepting either would make the
    // check fail.
    data.batches = {textured, clipped};
    EXPECT_FALSE(UiCover::Find(&data, 100, 200).found);

    // Two covers: the scene and everything before the last one are hidden.
    UiBatch two = quad(Vec2(-5), Vec2(105, 205), 1);
    UiBatch second = quad(lo, full, 1);
    two.vertices.insert(two.vertices.end(), second.vertices.begin(), second.vertices.end());
    // The second quad's vertices were appended after the first four, so its indices start at 4.
    two.indices.insert(two.indices.end(), {4, 5, 6, 4, 6, 7});
    data.batches = {quad(Vec2(10), Vec2(20), 1), two, quad(Vec2(10), Vec2(20), 0.3f)};
    const UiCover cover = UiCover::Find(&data, 100, 200);
    ASSERT_TRUE(cover.found);
    EXPECT_EQ(cover.batch, 1u);
    // The second quad of the batch begins after the first one's six indices. The small translucent
    // quad in the last batch does not cover the frame, so it leaves the result alone.
    EXPECT_EQ(cover.firstIndex, 6u);
}

TEST_F(ShadowSceneTest, FrameSignatureChangesWithEverythingThatIsSeen)
{
    SceneObject* cam = SceneObject::Create("cam");
    cam->GetTransform().SetPosition({0, 0, -10});
    Camera* camera = cam->AddComponent<Camera>();
    MeshRenderer* r = Add("piece", {0, 0, 0});
    auto texture = std::make_shared<Texture2D>(2, 2, false);
    r->SharedMaterial()->SetTexture("_MainTex", texture);
    UiDrawData ui;
    ui.batches.resize(1);
    ui.batches[0].vertices = {
        {{0, 0}, {0, 0}, Rgba::White()}, {{10, 0}, {1, 0}, Rgba::White()}, {{10, 10}, {1, 1}, Rgba::White()}};
    ui.batches[0].indices = {0, 1, 2};

    FrameSignature signature;
    uint64_t last = signature.Of(engine, &ui, 0);
    EXPECT_EQ(signature.Of(engine, &ui, 0), last) << "nothing changed";
    EXPECT_FALSE(signature.Animating());
    // The changes run in this order and add up, each compared with the signature just before it.
    // "And on again" thus differs from the switched-off state, and the order matters when adding a
    // row.
    const struct
    {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"a renderer moved",
         [&] {
             r->GetTransform().SetPosition({0, 0.001f, 0});
         }},
        {"a material's colour", [&] { r->SharedMaterial()->SetColor(Rgba(1, 0, 0)); }},
        {"a material's float", [&] { r->SharedMaterial()->SetFloat("_Glossiness", 0.2f); }},
        {"a texture's pixels", [&] { texture->Apply(); }},
        {"a mesh's vertices",
         [&]
         {
             Mesh& m = *r->Object().GetComponent<MeshFilter>()->mesh;
             // The same positions are set again, through a copy so the mesh is not handed its own
             // storage. Setting vertices must change the signature even when the values are equal.
             m.SetVertices(std::vector<Vec3>(m.Vertices()));
         }},
        {"another mesh", [&] { r->Object().GetComponent<MeshFilter>()->mesh = Cube(0.5f); }},
        {"a renderer switched off", [&] { r->SetEnabled(false); }},
        {"and on again", [&] { r->SetEnabled(true); }},
        {"the camera moved",
         [&] {
             cam->GetTransform().SetPosition({0, 0, -9});
         }},
        {"the camera's colour", [&] { camera->background = Rgba(0, 1, 0); }},
        {"a UI vertex", [&] { ui.batches[0].vertices[1].color.a = 0.5f; }},
        {"a UI clip", [&] { ui.batches[0].hasClip = true; }},
        {"the screen's size", [&] { engine.Screen().width += 1; }},
    };
    for (const auto& c : changes)
    {
        c.apply();
        const uint64_t now = signature.Of(engine, &ui, 0);
        EXPECT_NE(now, last) << c.change;
        // Without this step, every later row would be compared with the first scene and would pass
        // on an earlier row's change.
        last = now;
    }
    EXPECT_NE(signature.Of(engine, &ui, 1), last) << "the renderer's own settings";

    auto* sparks = SceneObject::Create("sparks")->AddComponent<ParticleSystem>();
    sparks->SetSharedMaterial(std::make_shared<Material>("Particles"));
    // The signature is taken again after each change and before Animating is asked. A particle
    // system with nothing alive must not count as movement; after Emit it must.
    signature.Of(engine, &ui, 0);
    EXPECT_FALSE(signature.Animating()) << "no particle alive";
    sparks->Emit(3);
    signature.Of(engine, &ui, 0);
    EXPECT_TRUE(signature.Animating()) << "live particles move every frame";
}
