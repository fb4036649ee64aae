/*
 * Checks how scene objects' poses combine down the parent chain and how reparenting, sibling
 * order, active state and local or world moves behave. Tests build small trees with
 * SceneObject::Create, change them through Transform or SetParent, and read the result back.
 * Vectors and rotations are compared with a tolerance, because composed poses carry rounding
 * error.
 */
#include "engine/EngineTestSupport.h"
#include "engine/core/Log.h"

using namespace EngineTesting;

namespace
{
class TransformTest : public EngineTest
{
};

void ExpectVecNear(Vec3 a, Vec3 b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
void ExpectSameRotation(Quat a, Quat b)
{
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The dot is the cosine of half the angle between them, so 1e-4 lets through about
    // 1.6 degrees.
    EXPECT_NEAR(std::abs(Math::Dot(a, b)), 1.0f, 1e-4f);
}

// Lists direct children in sibling order, which is what the order checks compare; grandchildren
// are left out.
std::vector<std::string> ChildNames(const SceneObject* o)
{
    std::vector<std::string> v;
    for (int i = 0; i < o->ChildCount(); ++i)
        v.push_back(o->Child(i)->Name());
    return v;
}
} // namespace

TEST_F(TransformTest, WorldPoseComposesParentsAndFollowsTheirChanges)
{
    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* child = SceneObject::Create("child", parent);
    Transform& p = parent->GetTransform();
    Transform& c = child->GetTransform();
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalRotation(Math::Euler(0, 90, 0)); // child's +z becomes world +x
    p.SetLocalScale(Vec3(2));
    c.SetLocalPosition({0, 0, 1});
    c.SetLocalRotation(Math::Euler(0, 90, 0));
    // The parent's scale makes (0, 0, 1) into (0, 0, 2), its quarter turn makes that (2, 0, 0),
    // and its position adds 10 on x.
    ExpectVecNear(c.Position(), {12, 0, 0});
    ExpectSameRotation(c.Rotation(), Math::Euler(0, 180, 0));
    ExpectVecNear(c.LossyScale(), Vec3(2));
    ExpectVecNear(c.Forward(), {0, 0, -1});

    // A change above is seen below without touching the child (the cached matrix is stale).
    p.SetLocalPosition({0, 5, 0});
    // The turned and scaled offset is still (2, 0, 0), now added to (0, 5, 0).
    ExpectVecNear(c.Position(), {2, 5, 0});

    // Setting the world pose under a parent writes the matching local pose.
    c.SetPosition({0, 5, 4});
    // Less the parent's position the target is (0, 0, 4); undoing the turn gives (-4, 0, 0), and
    // dividing by the scale gives -2.
    ExpectVecNear(c.LocalPosition(), {-2, 0, 0});
    c.SetRotation(Math::Identity());
    // The local turn has to cancel the parent's 90 degrees; -90 is read back as 270.
    ExpectSameRotation(c.LocalRotation(), Math::Euler(0, 270, 0));
    ExpectVecNear(c.LocalEulerAngles(), {0, 270, 0}, 1e-2f);
    ExpectVecNear(c.InverseTransformPoint(c.TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPoseAsAsked)
{
    for (bool keepWorld : {true, false})
    {
        SCOPED_TRACE(keepWorld ? "keep world pose" : "keep local pose");
        SceneObject* newParent = SceneObject::Create("new parent");
        newParent->GetTransform().SetLocalPosition({0, 0, 10});
        newParent->GetTransform().SetLocalRotation(Math::Euler(0, 0, 90));
        newParent->GetTransform().SetLocalScale({2, 2, 2});
        SceneObject* o = SceneObject::Create("o");
        o->GetTransform().SetLocalPosition({1, 2, 3});
        o->GetTransform().SetLocalRotation(Math::Euler(30, 0, 0));

        o->SetParent(newParent, keepWorld);
        EXPECT_EQ(o->Parent(), newParent);
        if (keepWorld)
        {
            ExpectVecNear(o->GetTransform().Position(), {1, 2, 3});
            ExpectSameRotation(o->GetTransform().Rotation(), Math::Euler(30, 0, 0));
            // The local scale must have become a half to cancel the new parent's 2.
            ExpectVecNear(o->GetTransform().LossyScale(), Vec3(1));
        }
        else
        {
            ExpectVecNear(o->GetTransform().LocalPosition(), {1, 2, 3});
            // By hand: (1, 2, 3) doubles to (2, 4, 6), turns about z to (-4, 2, 6) and moves to
            // (-4, 2, 16).
            ExpectVecNear(o->GetTransform().Position(), newParent->GetTransform().TransformPoint({1, 2, 3}));
        }
        // Back to a root of the same scene, world pose kept.
        Vec3 world = o->GetTransform().Position();
        o->SetParent(nullptr);
        EXPECT_EQ(o->Parent(), nullptr);
        EXPECT_EQ(o->GetScene(), newParent->GetScene());
        ExpectVecNear(o->GetTransform().Position(), world);
        // o is a root again, so destroying newParent alone would leave it behind for the next
        // pass.
        SceneObject::DestroyImmediate(o);
        SceneObject::DestroyImmediate(newParent);
    }
}

TEST_F(TransformTest, SiblingOrderCanBeChangedAndReparentingAppends)
{
    SceneObject* root = SceneObject::Create("root");
    for (const char* n : {"a", "b", "c", "d"})
        SceneObject::Create(n, root);
    SceneObject* b = root->Find("b");
    EXPECT_EQ(b->GetTransform().GetSiblingIndex(), 1);
    // The index is the final place: with b taken out the list is a, c, d, and b goes in at 3, the
    // end.
    b->GetTransform().SetSiblingIndex(3);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "c", "d", "b"}));
    root->Find("d")->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"d", "a", "c", "b"}));
    root->Find("a")->GetTransform().SetAsLastSibling();
    root->Find("c")->GetTransform().SetSiblingIndex(-4); // clamped
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"c", "d", "b", "a"}));

    SceneObject* other = SceneObject::Create("other", root);
    root->Find("d")->SetParent(other);
    root->Find("c")->SetParent(other);
    // The order is that of the SetParent calls, d then c, not the order they had under root.
    EXPECT_EQ(ChildNames(other), (std::vector<std::string>{"d", "c"}));
    EXPECT_EQ(root->Find("other/c"), other->Child(1));
    EXPECT_EQ(root->Find("other/x"), nullptr);
}

TEST_F(TransformTest, ParentingUnderItselfOrADescendantIsRefused)
{
    SceneObject* a = SceneObject::Create("a");
    SceneObject* b = SceneObject::Create("b", a);
    SceneObject* c = SceneObject::Create("c", b);
    Log::Capture log;
    a->SetParent(c);
    a->SetParent(a);
    // One error for the descendant and one for the object itself; both refusals use the same
    // wording.
    EXPECT_EQ(log.Count(LogLevel::Error, "descendant"), 2);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(c->Parent(), b);
    EXPECT_EQ(ChildNames(a), (std::vector<std::string>{"b"}));
    // c is two levels below a, so IsChildOf looks further than the direct parent.
    EXPECT_TRUE(c->GetTransform().IsChildOf(&a->GetTransform()));
    EXPECT_EQ(c->GetTransform().Root(), &a->GetTransform());
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates)
{
    SceneObject* off = SceneObject::Create("off");
    off->SetActive(false);
    SceneObject* o = SceneObject::Create("o");
    o->AddComponent<Recorder>(&journal, "O");
    // Drops what adding the component recorded, so that the journal holds only what reparenting
    // causes.
    journal.clear();
    o->SetParent(off);
    EXPECT_FALSE(o->ActiveInHierarchy());
    EXPECT_EQ(journal, (Journal{"O.OnDisable"}));
    o->SetParent(nullptr);
    // The object's own active flag was not changed by the inactive parent, so leaving it is enough
    // to be active again.
    EXPECT_TRUE(o->ActiveInHierarchy());
}

TEST_F(TransformTest, TranslateAndRotateInLocalOrWorldSpace)
{
    Transform& t = SceneObject::Create("o")->GetTransform();
    t.SetLocalRotation(Math::Euler(0, 90, 0));
    t.Translate({0, 0, 1});
    ExpectVecNear(t.Position(), {1, 0, 0});
    t.Translate({0, 0, 1}, true);
    ExpectVecNear(t.Position(), {1, 0, 1});
    t.Rotate({90, 0, 0}); // about its own x, which points along world -z
    ExpectVecNear(t.Forward(), {0, -1, 0});
    t.SetRotation(Math::Identity());
    // With the last argument true the axis is the world's z, which takes +x to +y.
    t.Rotate({0, 0, 1}, 90, true);
    ExpectVecNear(t.Right(), {0, 1, 0});
}
