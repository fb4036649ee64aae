/*
 * Checks the life of objects and components: which calls a component gets, in which order and in
 * which frame, from creation through activation to destruction. Recorders write their tag and the
 * call into the fixture's journal; a test acts, steps the engine and compares what Take returns,
 * which also empties the journal for the next stage. Many tests therefore step once and discard
 * the result first, to get the one-time Start out of the way. Lookup by tree order and the
 * counting of objects are covered as well.
 */
#include "engine/EngineTestSupport.h"
#include "engine/core/Log.h"

using namespace EngineTesting;

namespace
{
class SceneObjectTest : public EngineTest
{
protected:
    Recorder* Add(SceneObject* o, const std::string& tag) { return o->AddComponent<Recorder>(&journal, tag); }
    Journal Take()
    {
        // A moved-from vector is valid but its content is unspecified, so it is cleared as well.
        // The journal object itself must stay in place, because the recorders hold a pointer to
        // it.
        Journal j = std::move(journal);
        journal.clear();
        return j;
    }
};

/// Adds a recorder to a new object from inside its first Update.
class Spawner : public Component
{
public:
    explicit Spawner(Journal* j) : m_journal(j) {}
    void Update() override
    {
        if (m_done) return;
        // Keeps later frames from adding further recorders, so the first full frame of S can be
        // seen alone.
        m_done = true;
        m_journal->push_back("spawn");
        SceneObject::Create("spawned")->AddComponent<Recorder>(m_journal, "S");
    }

private:
    Journal* m_journal;
    bool m_done = false;
};

class Marker : public Component
{
public:
    explicit Marker(std::string n) : name(std::move(n)) {}
    std::string name;
};

class Early : public Recorder
{
public:
    using Recorder::Recorder;
    // Lower values run first: E is added last in the test, yet it leads both the Update and the
    // LateUpdate calls.
    int UpdatePriority() const override { return -5; }
};
} // namespace

TEST_F(SceneObjectTest, AwakeAndOnEnableAtCreationStartBeforeFirstUpdate)
{
    SceneObject* o = SceneObject::Create("o");
    Add(o, "A");
    EXPECT_EQ(Take(), (Journal{"A.Awake", "A.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Journal{"A.Start", "A.Update", "A.LateUpdate"}));
    Step();
    EXPECT_EQ(Take(), (Journal{"A.Update", "A.LateUpdate"}));
}

TEST_F(SceneObjectTest, ComponentCreatedDuringUpdateStartsNextFrame)
{
    SceneObject::Create("spawner")->AddComponent<Spawner>(&journal);
    Step();
    // The new component wakes inside the Update that made it but sits out the rest of that frame,
    // LateUpdate included.
    EXPECT_EQ(Take(), (Journal{"spawn", "S.Awake", "S.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (Journal{"S.Start", "S.Update", "S.LateUpdate"}));
}

TEST_F(SceneObjectTest, UpdatesRunByPriorityThenCreationOrder)
{
    SceneObject* o = SceneObject::Create("o");
    Add(o, "B");
    Add(o, "C");
    o->AddComponent<Early>(&journal, "E");
    Step();
    Take();
    Step();
    EXPECT_EQ(Take(),
              (Journal{"E.Update", "B.Update", "C.Update", "E.LateUpdate", "B.LateUpdate", "C.LateUpdate"}));
}

TEST_F(SceneObjectTest, DestroyRunsOnDisableThenOnDestroyThroughTheSubtree)
{
    for (bool immediate : {true, false})
    {
        SCOPED_TRACE(immediate ? "immediate" : "end of frame");
        SceneObject* parent = SceneObject::Create("parent");
        SceneObject* child = SceneObject::Create("child", parent);
        SceneObject* dormant = SceneObject::Create("dormant", parent);
        // Switched off before its recorder is added; on an active object the recorder would wake
        // at once and then be due an OnDestroy.
        dormant->SetActive(false);
        Add(parent, "P");
        Add(child, "C");
        Add(dormant, "D"); // never active: no Awake, so no OnDestroy either
        Step();
        Take();
        // The whole subtree is disabled, parent first, before any part of it gets OnDestroy.
        Journal expected{"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"};
        if (immediate)
            SceneObject::DestroyImmediate(parent);
        else
        {
            SceneObject::Destroy(parent);
            EXPECT_TRUE(Take().empty()) << "nothing happens before the end of the frame";
            EXPECT_TRUE(parent->IsAlive());
            Step();
            // The frame runs in full for the object; it goes after the late calls.
            expected.insert(expected.begin(), {"P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate"});
        }
        EXPECT_EQ(Take(), expected);
        EXPECT_EQ(engine.Scenes().Persistent().RootCount(), 0);
    }
}

TEST_F(SceneObjectTest, DestroyedComponentLeavesItsObjectRunning)
{
    SceneObject* o = SceneObject::Create("o");
    Recorder* a = Add(o, "A");
    Add(o, "B");
    Step();
    Take();
    SceneObject::DestroyImmediate(a);
    EXPECT_EQ(Take(), (Journal{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(o->GetComponents<Recorder>().size(), 1u);
    Step();
    EXPECT_EQ(Take(), (Journal{"B.Update", "B.LateUpdate"}));
}

TEST_F(SceneObjectTest, SetActivePropagatesToDescendantsAndKeepsTheirOwnFlags)
{
    SceneObject* root = SceneObject::Create("root");
    SceneObject* child = SceneObject::Create("child", root);
    SceneObject* grandchild = SceneObject::Create("grandchild", child);
    SceneObject* off = SceneObject::Create("off", child);
    off->SetActive(false);
    Add(root, "R");
    Add(child, "C");
    Add(grandchild, "G");
    Add(off, "O");
    Step();
    Take();

    root->SetActive(false);
    // O is missing because its object was already off. The grandchild becomes inactive through
    // root but keeps its own flag, which brings it back below without a call of its own.
    EXPECT_EQ(Take(), (Journal{"R.OnDisable", "C.OnDisable", "G.OnDisable"}));
    EXPECT_FALSE(grandchild->ActiveInHierarchy());
    EXPECT_TRUE(grandchild->ActiveSelf());
    Step();
    EXPECT_TRUE(Take().empty()) << "inactive objects get no per-frame calls";

    root->SetActive(true);
    EXPECT_EQ(Take(), (Journal{"R.OnEnable", "C.OnEnable", "G.OnEnable"}));
    EXPECT_FALSE(off->ActiveInHierarchy());

    // First activation: Awake, then OnEnable, then Start before the first Update.
    off->SetActive(true);
    EXPECT_EQ(Take(), (Journal{"O.Awake", "O.OnEnable"}));
    Step();
    Journal frame = Take();
    // Starts come before the updates of the frame, so O.Start leads although R, C and G were
    // created earlier.
    EXPECT_EQ(frame.front(), "O.Start");
}

TEST_F(SceneObjectTest, ComponentDisabledBeforeStartStartsWhenEnabled)
{
    Recorder* r = Add(SceneObject::Create("o"), "A");
    r->SetEnabled(false);
    Step();
    EXPECT_EQ(Take(), (Journal{"A.Awake", "A.OnEnable", "A.OnDisable"}));
    r->SetEnabled(true);
    // Start was held back through the frame spent disabled. It now follows the second OnEnable,
    // while Awake is not repeated.
    Step();
    EXPECT_EQ(Take(), (Journal{"A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(SceneObjectTest, ComponentLookupInChildrenIsDepthFirstInChildOrder)
{
    // root(r) -> a(a) -> a1(a1), then b(b, inactive) -> b1(b1), then c(c)
    SceneObject* root = SceneObject::Create("root");
    SceneObject* a = SceneObject::Create("a", root);
    SceneObject* a1 = SceneObject::Create("a1", a);
    SceneObject* b = SceneObject::Create("b", root);
    SceneObject* b1 = SceneObject::Create("b1", b);
    SceneObject* c = SceneObject::Create("c", root);
    for (auto [o, n] : {std::pair{root, "r"}, {a, "a"}, {a1, "a1"}, {b, "b"}, {b1, "b1"}, {c, "c"}})
        o->AddComponent<Marker>(n);
    b->SetActive(false);

    auto names = [](const std::vector<Marker*>& v)
    {
        std::vector<std::string> out;
        for (Marker* m : v)
            out.push_back(m->name);
        return out;
    };
    EXPECT_EQ(names(root->GetComponentsInChildren<Marker>()),
              (std::vector<std::string>{"r", "a", "a1", "c"}));
    EXPECT_EQ(names(root->GetComponentsInChildren<Marker>(true)),
              (std::vector<std::string>{"r", "a", "a1", "b", "b1", "c"}));
    // The search begins with the object itself, as it does in GetComponentInParent below, where b1
    // answers although it is inactive through b. Starting from the inactive b finds nothing unless
    // inactive objects are asked for.
    EXPECT_EQ(a->GetComponentInChildren<Marker>()->name, "a");
    EXPECT_EQ(b->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(b->GetComponentInChildren<Marker>(true)->name, "b");
    // This leaves out root itself, a1 one level deeper and the inactive b.
    EXPECT_EQ(names(root->GetComponentsInDirectChildren<Marker>()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(b1->GetComponentInParent<Marker>()->name, "b1");

    // Child order follows the sibling index.
    c->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(names(root->GetComponentsInChildren<Marker>()),
              (std::vector<std::string>{"r", "c", "a", "a1"}));
    // A component destroyed at once is not found any more.
    SceneObject::DestroyImmediate(a1->GetComponent<Marker>());
    EXPECT_EQ(a->GetComponentInChildren<Marker>()->name, "a");
    EXPECT_EQ(names(a->GetComponentsInChildren<Marker>()), (std::vector<std::string>{"a"}));
}

TEST_F(SceneObjectTest, ObjectsAndComponentsAreCountedUntilFreed)
{
    // The object count is compared with this starting value, so it need not begin at 0: o and its
    // child add 2, and both are gone once the frame has ended.
    const size_t objects = engine.ObjectCount();
    SceneObject* o = SceneObject::Create("o");
    SceneObject::Create("child", o);
    Add(o, "A");
    EXPECT_EQ(engine.ObjectCount(), objects + 2);
    SceneObject::Destroy(o);
    Step();
    EXPECT_EQ(engine.ObjectCount(), objects);
    EXPECT_EQ(engine.ComponentCount(), 0u);
}
