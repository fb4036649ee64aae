/*
 * Places box and mesh colliders in a scene and checks what rays report about them: which object,
 * how far, where, and with which surface normal. No test steps the engine between changing a scene
 * and casting into it, so a query has to see current transforms, sizes, meshes and enabled states.
 * Distances are in world units, even with scaled objects or a direction that is not of unit
 * length.
 */
#include "engine/physics/Physics.h"
#include "engine/EngineTestSupport.h"
#include "engine/render/Mesh.h"

using namespace EngineTesting;

namespace
{
class PhysicsTest : public EngineTest
{
protected:
    // At the default size the faces lie half a unit from the centre, which the expected distances
    // below build on.
    BoxCollider* Box(const std::string& name, Vec3 position, Vec3 size = Vec3(1), int layer = 0)
    {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform().SetLocalPosition(position);
        o->SetLayer(layer);
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        return b;
    }
    /// A 2 x 2 quad in the local x-y plane, facing -z; its bounds deliberately never recalculated.
    MeshCollider* Quad(const std::string& name, Vec3 position)
    {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform().SetLocalPosition(position);
        auto* m = o->AddComponent<MeshCollider>();
        m->mesh = mesh;
        return m;
    }
    // Keeps the order of the hits, so comparing names also checks that they are sorted nearest
    // first.
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits)
    {
        std::vector<std::string> v;
        for (const RaycastHit& h : hits)
            v.push_back(h.Object()->Name());
        return v;
    }
};

void ExpectVecNear(Vec3 a, Vec3 b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Starts at z = -10, so a surface at depth z is hit at distance z + 10.
const Ray kAlongZ{{0, 0, -10}, {0, 0, 1}};
} // namespace

TEST_F(PhysicsTest, NearestAndAllHitsAlongTheRay)
{
    Box("far", {0, 0, 5});
    Box("near", {0, 0, 0});
    Box("aside", {3, 0, 0});
    auto hit = Physics::Raycast(kAlongZ);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Object()->Name(), "near");
    // The front face is at z = -0.5, and 10 - 0.5 = 9.5.
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4f);
    ExpectVecNear(hit->point, {0, 0, -0.5f});
    ExpectVecNear(hit->normal, {0, 0, -1});
    EXPECT_EQ(Names(Physics::RaycastAll(kAlongZ)), (std::vector<std::string>{"near", "far"}));
    // An unnormalised direction is the same ray.
    EXPECT_NEAR(Physics::Raycast(Ray{{0, 0, -10}, {0, 0, 7}})->distance, 9.5f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, -10}, {0, 0, -1}}));
}

TEST_F(PhysicsTest, MaxDistanceLayerMaskAndDisabledCollidersFilterHits)
{
    Box("near", {0, 0, 0}, Vec3(1), 3);
    BoxCollider* far = Box("far", {0, 0, 5}, Vec3(1), 5);
    struct Case
    {
        float maxDistance;
        uint32_t mask;
        std::vector<std::string> expected;
    };
    // The near box is entered at 9.5 and the far one at 14.5. A limit of 9.4 therefore finds
    // nothing, while 9.5 shows that the limit itself is included. The mask holds one bit per
    // layer, so 1 << 5 picks only the box on layer 5.
    const Case cases[] = {
        {Physics::kInfinity, 0xFFFFFFFFu, {"near", "far"}},
        {9.4f, 0xFFFFFFFFu, {}},
        {9.5f, 0xFFFFFFFFu, {"near"}},
        {100, 1u << 5, {"far"}},
        {100, 1u << 3, {"near"}},
        {100, 1u << 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(Physics::RaycastAll(kAlongZ, c.maxDistance, c.mask)), c.expected)
            << "max " << c.maxDistance << " mask " << c.mask;
    far->SetEnabled(false);
    EXPECT_EQ(Names(Physics::RaycastAll(kAlongZ)), (std::vector<std::string>{"near"}));
    far->Object().SetActive(true);
    // Enabled again first, so that its absence afterwards is due to the destruction alone.
    far->SetEnabled(true);
    SceneObject::DestroyImmediate(&far->Object());
    EXPECT_EQ(Names(Physics::RaycastAll(kAlongZ)), (std::vector<std::string>{"near"}));
}

TEST_F(PhysicsTest, RotatedAndScaledBoxesAreHitInWorldUnits)
{
    // A 1 x 1 x 1 box scaled 4 along its x, then turned 90 degrees about y: 4 deep along world z.
    BoxCollider* b = Box("long", {0, 0, 0});
    b->GetTransform().SetLocalScale({4, 1, 1});
    b->GetTransform().SetLocalRotation(Math::Euler(0, 90, 0));
    auto hit = Physics::Raycast(kAlongZ);
    ASSERT_TRUE(hit);
    // Half of the depth of 4 lies in front of the centre: 10 - 2 = 8.
    EXPECT_NEAR(hit->distance, 8.0f, 1e-4f);
    ExpectVecNear(hit->normal, {0, 0, -1});
    // Across it from the side, it is only 1 wide.
    auto side = Physics::Raycast(Ray{{-10, 0, 1.5f}, {1, 0, 0}});
    // The ray passes at z = 1.5, inside the half depth of 2, and meets the face at x = -0.5 after
    // 9.5 units. The ray at z = 2.5 goes past the end.
    ASSERT_TRUE(side);
    EXPECT_NEAR(side->distance, 9.5f, 1e-4f);
    ExpectVecNear(side->normal, {-1, 0, 0});
    EXPECT_FALSE(Physics::Raycast(Ray{{-10, 0, 2.5f}, {1, 0, 0}}));
    // A parent's scale counts too.
    SceneObject* parent = SceneObject::Create("parent");
    parent->GetTransform().SetLocalScale(Vec3(3));
    parent->GetTransform().SetLocalPosition({0, 10, 0});
    // With false the box keeps its local position of zero, so it moves to the parent's place at y
    // = 10.
    b->Object().SetParent(parent, false);
    b->GetTransform().SetLocalScale(Vec3(1));
    b->GetTransform().SetLocalRotation(Math::Identity());
    auto down = Physics::Raycast(Ray{{0, 20, 0}, {0, -1, 0}});
    ASSERT_TRUE(down);
    // The parent's scale makes the box 3 high, so its top is at 10 + 1.5 and the ray travels 20 -
    // 11.5 = 8.5.
    EXPECT_NEAR(down->distance, 8.5f, 1e-4f);
}

TEST_F(PhysicsTest, MeshCollidersAreHitFromBothSides)
{
    Quad("quad", {0, 0, 2});
    auto front = Physics::Raycast(kAlongZ);
    ASSERT_TRUE(front) << "the mesh's stale bounds must not hide it";
    EXPECT_NEAR(front->distance, 12.0f, 1e-4f);
    ExpectVecNear(front->normal, {0, 0, -1});
    auto back = Physics::Raycast(Ray{{0.5f, 0.5f, 10}, {0, 0, -1}});
    // The normal turns to face the ray, whichever side it comes from. This ray and the front one
    // both cross the diagonal shared by the two triangles, so hits on an edge must count.
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->distance, 8.0f, 1e-4f);
    ExpectVecNear(back->normal, {0, 0, 1});
    EXPECT_FALSE(Physics::Raycast(Ray{{1.5f, 0, -10}, {0, 0, 1}}));
    // The quad is 12 away, beyond the limit of 11.
    EXPECT_FALSE(Physics::Raycast(kAlongZ, 11.0f));
}

TEST_F(PhysicsTest, MeshNormalStaysPerpendicularUnderUnevenScale)
{
    // A slanted triangle (plane x + z = 1) stretched 4 times along x becomes the plane x/4 + z = 1.
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{1, -5, 0}, {1, 5, 0}, {-4, 0, 5}});
    mesh->SetTriangles({0, 1, 2});
    SceneObject* o = SceneObject::Create("slant");
    o->GetTransform().SetLocalScale({4, 1, 1});
    o->AddComponent<MeshCollider>()->mesh = mesh;
    auto hit = Physics::Raycast(kAlongZ);
    ASSERT_TRUE(hit);
    // At x = 0 the plane x/4 + z = 1 lies at z = 1, hence 10 + 1.
    EXPECT_NEAR(hit->distance, 11.0f, 1e-4f);
    // The plane's normal is (1/4, 0, 1), negated to face the ray. Scaling the unstretched normal
    // like a position would give (4, 0, 1), which is not perpendicular to the surface.
    ExpectVecNear(hit->normal, Math::Normalize(Vec3(-0.25f, 0, -1)));

    // Editing the mesh later is seen by the collider.
    mesh->SetVertices({{1, -5, 3}, {1, 5, 3}, {-4, 0, 8}});
    ASSERT_TRUE(Physics::Raycast(kAlongZ));
    // All vertices moved 3 along z, so 11 becomes 14. A collider that kept a copy of the old
    // vertices would still report 11.
    EXPECT_NEAR(Physics::Raycast(kAlongZ)->distance, 14.0f, 1e-4f);
}
