/*
 * Checks calls made to components by method name: delayed and repeating ones through Invoke,
 * immediate ones through BroadcastMessage and SendMessage. A component's Messages() table links
 * names to handlers, and the handlers write what reached them into the fixture's journal, which
 * the tests compare as a whole, order included. A frame lasts 0.125 s at normal speed, so a delay
 * of 0.25 s set before the first frame falls due in frame 2.
 */
#include "engine/EngineTestSupport.h"
#include "engine/core/Log.h"

using namespace EngineTesting;

namespace
{
class Listener : public Component
{
public:
    JW_MESSAGE_TABLE();
    Journal* journal = nullptr;
    Handle<Component> cancelOnPing;     ///< whose "Pong" a Ping cancels
    Handle<SceneObject> destroyOnScore; ///< destroyed at once by OnScore
    void Ping()
    {
        journal->push_back(Cat(Object().Name(), ".Ping@", Time::FrameCount()));
        if (auto* other = cancelOnPing.Get()) other->CancelInvoke("Pong");
    }
    void Pong() { journal->push_back(Cat(Object().Name(), ".Pong@", Time::FrameCount())); }
    void OnScore(int points)
    {
        journal->push_back(Cat(Object().Name(), ".OnScore ", points));
        SceneObject::DestroyImmediate(destroyOnScore.Get());
    }
    void OnTitle(const std::string& text) { journal->push_back(Cat(Object().Name(), ".OnTitle ", text)); }
    void OnPlace(Vec3 p) { journal->push_back(Cat(Object().Name(), ".OnPlace ", p.x, ",", p.y, ",", p.z)); }
    void OnPicked(Listener* who)
    {
        journal->push_back(Cat(Object().Name(), ".OnPicked ", who ? who->Object().Name() : "none"));
    }
};

const MessageTable& Listener::Messages() const
{
    static const MessageTable table({
        JW_HANDLER(Listener, Ping),
        JW_HANDLER(Listener, Pong),
        JW_HANDLER(Listener, OnScore),
        JW_HANDLER(Listener, OnTitle),
        JW_HANDLER(Listener, OnPlace),
        JW_HANDLER(Listener, OnPicked),
    });
    return table;
}

/// Inherits its base's handlers and adds one.
class LoudListener : public Listener
{
public:
    JW_MESSAGE_TABLE();
    void Shout() { journal->push_back(Cat(Object().Name(), ".Shout")); }
};

const MessageTable& LoudListener::Messages() const
{
    // The qualified call bypasses virtual dispatch, which would come back into this function while
    // its static is still being built. It also completes the base table first, so the pointer
    // passed here stays valid as long as this table.
    static const MessageTable table({JW_HANDLER(LoudListener, Shout)}, &Listener::Messages());
    return table;
}

class MessagesTest : public EngineTest
{
protected:
    template <class T = Listener> T* Make(const std::string& name, SceneObject* parent = nullptr)
    {
        T* l = SceneObject::Create(name, parent)->AddComponent<T>();
        // The handlers use journal unchecked, so it must be set before a message can arrive.
        l->journal = &journal;
        return l;
    }
};
} // namespace

TEST_F(MessagesTest, InvokeCallsTheNamedHandlerAfterTheDelayInGameTime)
{
    Listener* a = Make("a");
    a->Invoke("Ping", 0.25f);
    EXPECT_TRUE(a->IsInvoking("Ping"));
    Step(3);
    EXPECT_EQ(journal, (Journal{"a.Ping@2"}));
    EXPECT_FALSE(a->IsInvoking("Ping"));

    journal.clear();
    Time::SetTimeScale(0.5f);
    // Asked for after frame 3. Half speed adds 0.0625 s of game time a frame, so 0.25 s takes four
    // frames: 3 + 4 = 7.
    a->Invoke("Ping", 0.25f); // 0.5 s of real time
    Step(4);
    EXPECT_EQ(journal, (Journal{"a.Ping@7"}));
}

TEST_F(MessagesTest, CancelInvokeStopsPendingCalls)
{
    Listener* a = Make("a");
    Listener* b = Make("b");
    a->Invoke("Ping", 0.25f);
    a->Invoke("Pong", 0.25f);
    b->Invoke("Ping", 0.25f);
    a->CancelInvoke("Ping");
    EXPECT_FALSE(a->IsInvoking("Ping"));
    EXPECT_TRUE(a->IsInvoking("Pong"));
    Step(2);
    EXPECT_EQ(journal, (Journal{"a.Pong@2", "b.Ping@2"}));

    journal.clear();
    // Counted from frame 2: the first call comes 0.125 s later in frame 3, the next ones 0.25 s
    // apart in frames 5 and 7. The cancel without a name, after frame 6, stops the one due in
    // frame 7.
    a->InvokeRepeating("Ping", 0.125f, 0.25f);
    a->Invoke("Pong", 0.5f);
    Step(4);
    a->CancelInvoke();
    EXPECT_FALSE(a->IsInvoking("Ping"));
    Step(4);
    EXPECT_EQ(journal, (Journal{"a.Ping@3", "a.Ping@5", "a.Pong@6"}));
}

TEST_F(MessagesTest, CallCancelledByAnotherDueInTheSameFrameDoesNotRun)
{
    Listener* a = Make("a");
    Listener* b = Make("b");
    a->cancelOnPing = b;
    a->Invoke("Ping", 0.125f);
    // Both calls fall due in frame 1. Ping was asked for first and runs first, so it has to
    // withdraw a Pong that is already due. The second frame shows that Pong is dropped and not
    // merely put off.
    b->Invoke("Pong", 0.125f);
    Step(2);
    EXPECT_EQ(journal, (Journal{"a.Ping@1"}));
}

TEST_F(MessagesTest, InvokeEndsWithItsTargetAndReportsAMissingHandler)
{
    Listener* a = Make("a");
    Listener* b = Make("b");
    a->Invoke("Ping", 0.125f);
    b->Invoke("NoSuchMethod", 0.125f);
    SceneObject::DestroyImmediate(&a->Object());
    Log::Capture log;
    Step();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "NoSuchMethod"), 1);
    EXPECT_TRUE(log.Contains("b has no method named NoSuchMethod"));
}

TEST_F(MessagesTest, BroadcastReachesActiveDescendantsInTreeOrderWithTheArgument)
{
    Listener* root = Make("root");
    Listener* a = Make("a", &root->Object());
    Make("a1", &a->Object());
    Listener* off = Make("off", &root->Object());
    Make("under off", &off->Object());
    Listener* disabled = Make("disabled", &root->Object());
    disabled->SetEnabled(false); // disabled components still receive
    off->Object().SetActive(false);

    // The four are root, a, a1 and disabled. An inactive object shuts out its whole subtree, so
    // "under off" gets nothing although its own flag is on.
    EXPECT_EQ(root->Object().BroadcastMessage("OnScore", 7), 4);
    EXPECT_EQ(journal, (Journal{"root.OnScore 7", "a.OnScore 7", "a1.OnScore 7", "disabled.OnScore 7"}));

    journal.clear();
    a->Object().BroadcastMessage("OnTitle", std::string("@Perfect"));
    a->Object().BroadcastMessage("OnPlace", Vec3(0, -1.4f, 1.5f));
    a->Object().BroadcastMessage("OnPicked", static_cast<Component*>(root));
    // SendMessage stays on the one object: a1, which received the broadcasts above, has no "none"
    // entry.
    a->Object().SendMessage("OnPicked"); // no argument: the handler sees none
    EXPECT_EQ(journal,
              (Journal{"a.OnTitle @Perfect", "a1.OnTitle @Perfect", "a.OnPlace 0,-1.4,1.5",
                       "a1.OnPlace 0,-1.4,1.5", "a.OnPicked root", "a1.OnPicked root", "a.OnPicked none"}));
}

TEST_F(MessagesTest, BroadcastWithoutReceiverLogsAnErrorAndGoesOn)
{
    Listener* root = Make("root");
    Log::Capture log;
    EXPECT_EQ(root->Object().BroadcastMessage("OnNothing"), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "OnNothing"), 1);
    // With false as the last argument a receiver is optional: the result is still 0, but the error
    // count stays at 1.
    EXPECT_EQ(root->Object().BroadcastMessage("OnNothing", {}, false), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_FALSE(root->SendMessage("OnNothing", {}, false));
}

TEST_F(MessagesTest, DerivedClassTableIncludesTheBaseHandlers)
{
    LoudListener* l = Make<LoudListener>("loud");
    l->Object().BroadcastMessage("Shout");
    l->Object().BroadcastMessage("OnScore", 3);
    EXPECT_EQ(journal, (Journal{"loud.Shout", "loud.OnScore 3"}));
}

TEST_F(MessagesTest, ReceiverDestroyedByAnEarlierOneIsSkipped)
{
    Listener* root = Make("root");
    Listener* victim = Make("victim", &root->Object());
    root->destroyOnScore = &victim->Object();
    // root comes first in tree order and destroys victim while the broadcast is under way. The
    // result counts the handlers that ran, 1, not the two objects of the tree.
    EXPECT_EQ(root->Object().BroadcastMessage("OnScore", 1), 1);
    EXPECT_EQ(journal, (Journal{"root.OnScore 1"}));
}
