#include "engine/EngineTestSupport.h"

using namespace EngineTesting;

namespace
{
class HandleTest : public EngineTest
{
};

class Payload : public Component
{
};

/// Destroys its target in Update (end of frame) and reads handles in the later phases.
class Destroyer : public Component
{
public:
    Handle<SceneObject> target;
    Handle<Payload> targetPayload;
    bool aliveInLateUpdate = false;
    void Update() override
    {
        if (SceneObject* t = target.Get()) SceneObject::Destroy(t);
    }
    void LateUpdate() override { aliveInLateUpdate = bool(target) && bool(targetPayload); }
};
} // namespace

TEST_F(HandleTest, ReadsNoneRightAfterImmediateDestruction)
{
    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* child = SceneObject::Create("child", parent);
    Handle<SceneObject> hParent(parent), hChild(child);
    Handle<Payload> hPayload(child->AddComponent<Payload>());
    Handle<Component> hBase = hPayload; // converted handles share the target's life
    ASSERT_TRUE(hParent && hChild && hPayload && hBase);

    SceneObject::DestroyImmediate(parent);
    EXPECT_FALSE(hParent);
    EXPECT_FALSE(hChild);
    EXPECT_EQ(hPayload.Get(), nullptr);
    EXPECT_EQ(hBase.Get(), nullptr);
    Step(); // memory is freed now; the handles still answer none
    EXPECT_EQ(hChild.Get(), nullptr);
    EXPECT_TRUE(hChild == Handle<SceneObject>());
}

TEST_F(HandleTest, ReadsTargetUntilTheEndOfTheFrameAfterDestroy)
{
    SceneObject* victim = SceneObject::Create("victim");
    auto* d = SceneObject::Create("destroyer")->AddComponent<Destroyer>();
    d->target = victim;
    d->targetPayload = SceneObject::Create("part", victim)->AddComponent<Payload>();
    Step();
    EXPECT_TRUE(d->aliveInLateUpdate) << "destruction must wait for the end of the frame";
    EXPECT_FALSE(d->target);
    EXPECT_FALSE(d->targetPayload);
}

TEST_F(HandleTest, ComponentHandleReadsNoneAfterComponentDestroy)
{
    SceneObject* o = SceneObject::Create("o");
    Handle<Payload> h(o->AddComponent<Payload>());
    SceneObject::Destroy(h.Get());
    EXPECT_TRUE(h);
    Step();
    EXPECT_FALSE(h);
    EXPECT_TRUE(o->IsAlive());
    EXPECT_EQ(o->GetComponent<Payload>(), nullptr);
}
