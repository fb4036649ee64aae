// What a camera draws and in which order: queues, transparency, layers, culling and submeshes.
#include "engine/render/gl/DrawList.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

#include "engine/EngineTestSupport.h"

using EngineTesting::EngineTest;

namespace
{
// Each submesh gets the same two triangles, so with three submeshes the whole quad is drawn three
// times. The bounds come last because they are worked out from the vertices.
std::shared_ptr<Mesh> UnitQuad(int submeshes = 1)
{
    auto m = std::make_shared<Mesh>();
    m->name = "quad";
    m->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
    m->SetSubmeshCount(submeshes);
    for (int s = 0; s < submeshes; ++s)
        m->SetTriangles({0, 1, 2, 0, 2, 3}, s);
    m->RecalculateBounds();
    return m;
}

// Each call makes a new material, even for the same name. Tests that want renderers to share one
// must keep the pointer and pass it on.
std::shared_ptr<Material> Mat(const char* name, int queue)
{
    auto m = std::make_shared<Material>("Standard");
    m->name = name;
    m->renderQueue = queue;
    return m;
}

class DrawListTest : public EngineTest
{
protected:
    Camera* camera = nullptr;
    // The camera sits at z = -10 and looks along +z, so an object at z is z + 10 in front of it,
    // and a larger z means farther away.
    void SetUp() override
    {
        SceneObject* o = SceneObject::Create("cam");
        o->GetTransform().SetPosition({0, 0, -10});
        camera = o->AddComponent<Camera>();
    }
    // The default mesh is built anew on each call, so objects added without one do not share a
    // mesh. Passing nullptr gives a mesh filter with no mesh in it.
    MeshRenderer* Add(const char* name, Vec3 pos, std::shared_ptr<Material> mat,
                      std::shared_ptr<Mesh> mesh = UnitQuad())
    {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform().SetPosition(pos);
        o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(mat));
        return r;
    }
    // Builds a fresh list from the scene as it is now, without stepping the engine, so a change
    // made just before shows at once. A renderer appears once for each of its draw items, not once
    // per object.
    std::vector<std::string> Order()
    {
        DrawListBuilder b;
        std::vector<DrawItem> items;
        b.Build(CameraView::Of(*camera), engine.Renderers(), items);
        std::vector<std::string> names;
        for (const DrawItem& d : items)
            names.push_back(d.renderer->Object().Name());
        return names;
    }
};
} // namespace

TEST_F(DrawListTest, OpaqueQueuesFirstThenTransparentFarToNear)
{
    auto solid = Mat("solid", RenderQueue::Geometry);
    auto glass = Mat("glass", RenderQueue::Transparent);
    Add("glassNear", {0, 0, 1}, glass);
    Add("solidFar", {0, 0, 8}, solid);
    Add("backdrop", {0, 0, 20}, Mat("backdrop", RenderQueue::Background));
    Add("glassFar", {0, 0, 6}, glass);
    Add("solidNear", {0, 0, 2}, solid);
    Add("overlay", {0, 0, 9}, Mat("overlay", RenderQueue::Overlay));
    // The queue outranks distance: the backdrop is farthest yet comes first, and the overlay comes
    // last although it lies behind the glass. Within the queues the solids go 2 before 8, to the
    // front, and the glass goes 6 before 1, to the back.
    EXPECT_EQ(Order(), (std::vector<std::string>{"backdrop", "solidNear", "solidFar", "glassFar", "glassNear",
                                                 "overlay"}));
}

TEST_F(DrawListTest, OpaqueMaterialGroupsGoNearestFirstWithEachMeshTogether)
{
    // A board behind two planks with screws: the screws' group (nearest) first, then the planks,
    // the board last; within a group items of one mesh follow each other, nearest mesh first.
    auto board = Mat("board", RenderQueue::Geometry), wood = Mat("wood", RenderQueue::Geometry),
         metal = Mat("metal", RenderQueue::Geometry);
    auto head = UnitQuad(), body = UnitQuad();
    Add("board", {0, 0, 9}, board);
    Add("plankFar", {0, 0, 7}, wood);
    Add("plankNear", {0, 0, 6}, wood);
    Add("head1", {0, 0, 5}, metal, head);
    Add("body1", {0, 0, 5.5f}, metal, body);
    Add("head2", {0, 0, 5.2f}, metal, head);
    Add("body2", {0, 0, 5.7f}, metal, body);
    Add("head3", {0, 0, 5.8f}, metal, head);
    // The groups are ranked by their nearest item: metal at 5, wood at 6, board at 9. Inside
    // metal, the heads start at 5 and the bodies at 5.5, so head3 at 5.8 is still drawn before
    // body1 to stay with its mesh.
    EXPECT_EQ(Order(), (std::vector<std::string>{"head1", "head2", "head3", "body1", "body2", "plankNear",
                                                 "plankFar", "board"}));
}

TEST_F(DrawListTest, SortingOrderShiftsARendererWithinItsQueue)
{
    auto glass = Mat("glass", RenderQueue::Transparent);
    // By distance alone this one would be drawn first, as transparent items go far to near.
    MeshRenderer* far = Add("far", {0, 0, 8}, glass);
    Add("near", {0, 0, 1}, glass);
    far->sortingOrder = 1; // drawn after (on top of) the nearer one despite its distance
    EXPECT_EQ(Order(), (std::vector<std::string>{"near", "far"}));
}

TEST_F(DrawListTest, LayersDisabledRenderersInactiveObjectsAndMissingMeshesAreLeftOut)
{
    auto solid = Mat("solid", RenderQueue::Geometry);
    // All of these share one position in view, so none of them can be missing because of the
    // frustum.
    Add("shown", {0, 0, 0}, solid);
    Add("otherLayer", {0, 0, 0}, solid)->Object().SetLayer(5);
    Add("disabled", {0, 0, 0}, solid)->SetEnabled(false);
    Add("inactive", {0, 0, 0}, solid)->Object().SetActive(false);
    Add("noMesh", {0, 0, 0}, solid, nullptr);
    // This mesh exists but has no vertices, unlike the null one above; both must be skipped.
    Add("emptyMesh", {0, 0, 0}, solid, std::make_shared<Mesh>());
    // Clears only the bit of layer 5, leaving the other layers visible; the mask below does the
    // reverse.
    camera->cullingMask = ~(1u << 5);
    EXPECT_EQ(Order(), (std::vector<std::string>{"shown"}));
    camera->cullingMask = 1u << 5;
    EXPECT_EQ(Order(), (std::vector<std::string>{"otherLayer"}));
}

TEST_F(DrawListTest, ObjectsOutsideTheFrustumAreCulled)
{
    auto solid = Mat("solid", RenderQueue::Geometry);
    Add("inView", {0, 0, 5}, solid);
    Add("behind", {0, 0, -20}, solid);
    Add("farLeft", {-100, 0, 5}, solid);
    Add("pastFarPlane", {0, 0, 2000}, solid);
    // Big enough to reach into the view although its centre is outside it.
    Add("edge", {4.5f, 0, 0}, solid)->GetTransform().SetLocalScale({6, 1, 1});
    DrawListBuilder b;
    std::vector<DrawItem> items;
    b.Build(CameraView::Of(*camera), engine.Renderers(), items);
    // The scaled quad spans x from 1.5 to 7.5. At distance 10 the view reaches about 3.2 to each
    // side, so its left part is visible although its centre is not.
    ASSERT_EQ(items.size(), 2u);
    // Counts the object behind the camera, the one far to the left and the one beyond the far
    // plane.
    EXPECT_EQ(b.Culled(), 3);
    // The edge quad is 10 away and the other 15, so it goes first.
    EXPECT_EQ(Order(), (std::vector<std::string>{"edge", "inView"}));
}

TEST_F(DrawListTest, EachSubmeshDrawsWithItsMaterialAndExtraSubmeshesReuseTheLast)
{
    auto a = Mat("a", RenderQueue::Geometry), b = Mat("b", RenderQueue::Geometry);
    MeshRenderer* r = Add("multi", {0, 0, 0}, a, UnitQuad(3));
    // Two materials for three submeshes: submesh 2 has no entry of its own and takes the last one,
    // b.
    r->sharedMaterials = {a, b};
    DrawListBuilder builder;
    std::vector<DrawItem> items;
    builder.Build(CameraView::Of(*camera), engine.Renderers(), items);
    ASSERT_EQ(items.size(), 3u);
    std::vector<std::pair<int, const Material*>> got;
    for (const DrawItem& d : items)
        got.push_back({d.submesh, d.material});
    // Sorted by submesh, because the test is about the pairing and not the draw order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<int, const Material*>>{{0, a.get()}, {1, b.get()}, {2, b.get()}}));
}

TEST_F(DrawListTest, NegativeScaleIsMarkedMirroredSoWindingCanBeFlipped)
{
    auto solid = Mat("solid", RenderQueue::Geometry);
    Add("plain", {0, 0, 0}, solid);
    Add("flipped", {0, 0, 1}, solid)->GetTransform().SetLocalScale({-1, 1, 1});
    // Two negative axes cancel out: the product of the scales is (-1) * (-1) * 1 = 1, so the
    // winding is unchanged. A single negative axis gives -1 and turns it round.
    Add("doubleFlip", {0, 0, 2}, solid)->GetTransform().SetLocalScale({-1, -1, 1});
    DrawListBuilder b;
    std::vector<DrawItem> items;
    b.Build(CameraView::Of(*camera), engine.Renderers(), items);
    std::map<std::string, bool> mirrored;
    for (const DrawItem& d : items)
        mirrored[d.renderer->Object().Name()] = d.mirrored;
    EXPECT_EQ(mirrored,
              (std::map<std::string, bool>{{"doubleFlip", false}, {"flipped", true}, {"plain", false}}));
}

TEST_F(DrawListTest, ParticleSystemsAreDrawnOnlyWhileTheyHaveParticles)
{
    SceneObject* o = SceneObject::Create("sparks");
    auto* ps = o->AddComponent<ParticleSystem>();
    // Without gravity or speed the particles stay where they are emitted and cannot drift out of
    // view.
    ps->gravity = Vec3(0);
    ps->speedMin = ps->speedMax = 0;
    EXPECT_TRUE(Order().empty());
    ps->Emit(5);
    // Five particles still make a single draw item, as the system is drawn as a whole.
    ASSERT_EQ(Order(), (std::vector<std::string>{"sparks"}));
    // With true, the live particles go at once: the system is off the list without another step.
    ps->Stop(true);
    EXPECT_TRUE(Order().empty());
}
