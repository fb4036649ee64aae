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

// Reaching through a handle whose target is gone is a programming error: in debug and sanitizer
// builds it stops the program with the place and the condition instead of reading freed memory.
using HandleDeathTest = HandleTest;

TEST_F(HandleDeathTest, ReachingThroughADeadHandleStopsNamingThePlace)
{
    if (!kAssertsOn) GTEST_SKIP() << "checks are off in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SceneObject* o = SceneObject::Create("o");
    Handle<Payload> payload(o->AddComponent<Payload>());
    Handle<SceneObject> object(o);
    SceneObject::DestroyImmediate(o);

    EXPECT_DEATH((void)payload->Object(),
                 R"(Handle\.h:[0-9]+: assertion failed: target != nullptr \(reached through a handle)");
    EXPECT_DEATH((void)(*object).Name(), R"(Handle\.h:[0-9]+: assertion failed: .*dereferenced a handle)");
    EXPECT_DEATH((void)Handle<SceneObject>()->Name(), "reached through a handle whose target is gone");
    EXPECT_DEATH(
        {
            Payload loose; // made by hand, never added to an object
            (void)loose.Object();
        },
        R"(Component\.h:[0-9]+: assertion failed: m_object != nullptr)");
}
