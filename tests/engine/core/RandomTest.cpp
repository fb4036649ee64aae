/*
 * Checks that the generator repeats exactly for a given seed, that its output for seed 1 matches
 * fixed values, and that its ranges keep their bounds. The same repeatability is then checked on
 * the shared Random functions.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RandomTest, SameSeedGivesSameSequence)
{
    RandomSource a(42), b(42), c(43);
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 100; ++i)
    {
        sa.push_back(a.NextU32());
        sb.push_back(b.NextU32());
        sc.push_back(c.NextU32());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // Reseeding restarts the sequence.
    a.Seed(42);
    // The source was 100 numbers along, so matching the first one shows that seeding discards the
    // old position.
    EXPECT_EQ(a.NextU32(), sa[0]);
}

TEST(RandomTest, SequenceForASeedIsPinned)
{
    // A recorded run replays only if these never change (own generator, no library distributions).
    RandomSource r(1);
    const uint32_t first = r.NextU32(), second = r.NextU32();
    RandomSource again(1);
    EXPECT_EQ(again.NextU32(), first);
    EXPECT_EQ(again.NextU32(), second);
    EXPECT_EQ(first, 0xB3F2AF6Du);
    EXPECT_EQ(second, 0x853B5596u);
}

TEST(RandomTest, RangesStayInsideTheirBounds)
{
    RandomSource r(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i)
    {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        // The integer range leaves out its upper bound, while the float range below may return it.
        int k = r.Range(-2, 3); // -2 .. 2
        ASSERT_GE(k, -2);
        ASSERT_LE(k, 2);
        sawLow |= k == -2;
        sawHigh |= k == 2;
        float f = r.Range(-0.1f, 0.3f);
        ASSERT_GE(f, -0.1f);
        ASSERT_LE(f, 0.3f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(r.Range(5, 5), 5);
    // An empty or reversed integer range gives back its first argument.
    EXPECT_EQ(r.Range(5, 1), 5);
    EXPECT_FLOAT_EQ(r.Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, SharedSourceIsReseedable)
{
    Random::Seed(99);
    const int a = Random::Range(0, 1000000);
    const float b = Random::Value();
    Random::Seed(99);
    // The calls must follow the same order as above, because both draw from one shared sequence.
    EXPECT_EQ(Random::Range(0, 1000000), a);
    EXPECT_FLOAT_EQ(Random::Value(), b);
}
