/*
 * Covers the small helpers of the services folder: random picks and removals, array edits, colour
 * markup, vector projections and the registry that finds systems by type. The random tests seed
 * the generator and draw often enough to see the whole reachable set. The registry is static, so
 * its fixture clears it before and after each test. Small local classes let a lookup go by
 * concrete type, by interface and by the common component base.
 */
#include "engine/EngineTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/GameTestSupport.h"
#include "game/Services/ArrayHelper.h"
#include "game/Services/ListExtension.h"
#include "game/Services/StringExtension.h"
#include "game/Services/SystemRegistry.h"
#include "game/Services/Vector3Extension.h"
#include "game/Services/Vector3IntExtension.h"

#include <gtest/gtest.h>

#include <set>

using EngineTesting::EngineTest;

TEST(ListExtensionTest, PickRandomOfAnEmptyListIsTheDefault)
{
    // An empty list yields the value-initialized element, 0 for int and a null pointer for
    // strings, and a bound does not change that.
    EXPECT_EQ(ListExtension::PickRandom(std::vector<int>{}), 0);
    EXPECT_EQ(ListExtension::PickRandom(std::vector<const char*>{}), nullptr);
    EXPECT_EQ(ListExtension::PickRandom(std::vector<int>{}, 3), 0);
    std::vector<int> none;
    EXPECT_EQ(ListExtension::RemoveRandom(none), 0);
}

TEST(ListExtensionTest, PickRandomStaysWithinTheExclusiveBoundAndReachesEveryIndex)
{
    // A fixed seed makes the draws repeatable, so a failure can be reproduced.
    Random::Seed(11);
    const std::vector<int> list{10, 11, 12, 13, 14};
    struct Case
    {
        // One past the last index that may be picked: 3 allows the indices 0 to 2.
        int maxIndex;
        std::set<int> expected;
    };
    const Case cases[] = {
        {3, {10, 11, 12}},          // bound below the count
        {5, {10, 11, 12, 13, 14}},  // bound equal to the count
        {99, {10, 11, 12, 13, 14}}, // bound above the count: the count wins
        {1, {10}},                  // the smallest bound
        {0, {10}},                  // below 1 is taken as 1
    };
    for (const Case& c : cases)
    {
        std::set<int> seen;
        // With five elements the chance of missing one in 400 draws is (4/5)^400, which is
        // practically nil, so the set shows the exact range.
        for (int i = 0; i < 400; ++i)
            seen.insert(ListExtension::PickRandom(list, c.maxIndex));
        EXPECT_EQ(seen, c.expected) << "maxIndex " << c.maxIndex;
    }
    std::set<int> all;
    for (int i = 0; i < 400; ++i)
        all.insert(ListExtension::PickRandom(list));
    EXPECT_EQ(all, (std::set<int>{10, 11, 12, 13, 14}));
}

TEST(ListExtensionTest, RemoveRandomTakesEachElementOnce)
{
    Random::Seed(3);
    std::vector<int> list{1, 2, 3, 4, 5, 6};
    // A multiset keeps duplicates, so an element that was returned twice would not go unnoticed.
    std::multiset<int> taken;
    while (!list.empty())
    {
        const size_t before = list.size();
        taken.insert(ListExtension::RemoveRandom(list));
        EXPECT_EQ(list.size(), before - 1);
    }
    EXPECT_EQ(taken, (std::multiset<int>{1, 2, 3, 4, 5, 6}));
}

TEST(ArrayHelperTest, AddAppendsAndReturnsTheNewElement)
{
    std::vector<std::string> missing;
    EXPECT_EQ(ArrayHelper::AddArrayElement(missing, std::string("a")), "a");
    EXPECT_EQ(ArrayHelper::AddArrayElement(missing, std::string("b")), "b");
    // The result is a reference into the vector: assigning through it fills the new, empty element
    // in place.
    ArrayHelper::AddArrayElement(missing) = "c";
    EXPECT_EQ(missing, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ArrayHelperTest, DeleteKeepsOrderAndWarnsExactlyOnABadIndex)
{
    std::vector<int> a{1, 2, 3, 4};
    ArrayHelper::DeleteArrayElement(a, 1);
    EXPECT_EQ(a, (std::vector<int>{1, 3, 4}));
    // After the first deletion three elements are left, so index 2 is the last valid one.
    ArrayHelper::DeleteArrayElement(a, 2);
    EXPECT_EQ(a, (std::vector<int>{1, 3}));

    // The vector holds two elements: -1 lies below the range, 2 is the first index past the end,
    // and 17 is far beyond.
    for (int bad : {-1, 2, 17})
    {
        Log::Capture capture;
        ArrayHelper::DeleteArrayElement(a, bad);
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].level, LogLevel::Warning);
        EXPECT_EQ(capture.Entries()[0].message,
                  "invalid index in DeleteArrayElement: " + std::to_string(bad));
        EXPECT_EQ(a, (std::vector<int>{1, 3}));
    }
}

TEST(StringExtensionTest, ColorWrapsTextInClampedRoundedUpperCaseHex)
{
    struct Case
    {
        Rgba color;
        const char* hex;
    };
    // Each channel is clamped to 0..1, scaled by 255 and rounded. In the last case 0.749 gives
    // 190.995, so 191 or BF, and 0.05 gives 12.75, so 13. That is written as 0D: the leading zero
    // has to stay.
    const Case cases[] = {
        {{1, 0, 0, 1}, "FF0000FF"},
        {{0.26f, 0.75f, 0, 1}, "42BF00FF"},     // 66.3 -> 66, 191.25 -> 191
        {{0.5f, 0.5f, 0.5f, 0.5f}, "80808080"}, // 127.5 rounds up
        {{2, -1, 0.0019f, 0}, "FF000000"},      // clamped; 0.48 rounds down
        {{0.749f, 0, 0.05f, 1}, "BF000DFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringExtension::Color("Hi", c.color), std::string("<color=#") + c.hex + ">Hi</color>");
}

TEST(VectorExtensionTest, XZDropsTheHeight)
{
    EXPECT_EQ(Vector3Extension::XZ(Vec3(1.5f, 9, -2)), Vec2(1.5f, -2));
    EXPECT_EQ(Vector3IntExtension::XZ(Vec3i(4, 9, -7)), Vec2i(4, -7));
}

namespace
{
class IService
{
public:
    virtual ~IService() = default;
    virtual int Id() const = 0;
};
// Both a component and a service, so one registered object can be found under either type.
class ServiceA : public Component, public IService
{
public:
    explicit ServiceA(int id) : m_id(id) {}
    int Id() const override { return m_id; }
    int m_id;
};
class ServiceB : public Component
{
};
// Implements the interface without being a component, which is the case the registry has to
// refuse.
class PlainService : public IService
{
public:
    int Id() const override { return 0; }
};
} // namespace

class SystemRegistryTest : public GameTesting::GameEngineTest
{
protected:
    // Entries left by another test would change which object is the first match.
    void SetUp() override { SystemRegistry::Clear(); }
    void TearDown() override { SystemRegistry::Clear(); }
};

TEST_F(SystemRegistryTest, RegisteringReplacesTheFirstOfTheKindAndFindsInterfaces)
{
    EXPECT_EQ(SystemRegistry::GetSystem<ServiceA>(), nullptr);
    SceneObject* o = SceneObject::Create("Services");
    auto* a1 = o->AddComponent<ServiceA>(1);
    auto* a2 = o->AddComponent<ServiceA>(2);
    auto* b = o->AddComponent<ServiceB>();
    // The order matters below: a lookup by a common base returns the earliest registered match,
    // here a1 before b.
    SystemRegistry::RegisterSystem<ServiceA>(a1);
    SystemRegistry::RegisterSystem<ServiceB>(b);
    EXPECT_EQ(SystemRegistry::GetSystem<ServiceA>(), a1);
    EXPECT_EQ(SystemRegistry::GetSystem<IService>()->Id(), 1);
    EXPECT_EQ(SystemRegistry::GetSystem<Component>(), a1); // first registered that is a Component

    SystemRegistry::RegisterSystem<IService>(static_cast<IService*>(a2)); // removes a1, appends a2
    EXPECT_EQ(SystemRegistry::GetSystem<ServiceA>(), a2);
    // The replacement went to the end of the list, so b is now the first component.
    EXPECT_EQ(SystemRegistry::GetSystem<Component>(), b);
    EXPECT_EQ(SystemRegistry::Count(), 2);

    SceneObject::DestroyImmediate(a2);
    // The registry does not hand out a destroyed object: the lookup gives null and the entry no
    // longer counts.
    EXPECT_EQ(SystemRegistry::GetSystem<IService>(), nullptr);
    EXPECT_EQ(SystemRegistry::Count(), 1);
}

TEST_F(SystemRegistryTest, RefusesWhatIsNotAnEngineObject)
{
    PlainService plain;
    Log::Capture capture;
    SystemRegistry::RegisterSystem<IService>(&plain);
    EXPECT_EQ(capture.Count(LogLevel::Error, "not an engine object"), 1);
    EXPECT_EQ(SystemRegistry::GetSystem<IService>(), nullptr);
}
