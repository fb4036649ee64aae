/*
 * Overfills the recording audio, haptics and analytics backends and checks that each drops its
 * oldest entries and keeps its newest.
 */
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"

#include <gtest/gtest.h>

// A long run with the recording backends installed keeps a bounded list of the latest calls.
TEST(RecordingServicesTest, RecordersKeepTheirLatestCallsInBoundedMemory)
{
    RecordingAudio audio;
    RecordingHaptics haptics;
    RecordingAnalytics analytics;
    // Three times the limit and five more, so the lists must be trimmed repeatedly and the run
    // doesn't end on a multiple of the limit.
    const int n = int(3 * kRecordingLimit + 5);
    for (int i = 0; i < n; ++i)
    {
        audio.PlaySound(Cat("sound_", i), 1.0f, 0.0f);
        // Only the last impact is heavy, so Last can't pass by returning an older one.
        haptics.PlayImpact(i == n - 1 ? HapticImpact::Heavy : HapticImpact::Light);
        analytics.LogEvent(Cat("event_", i), {});
    }
    for (size_t size : {audio.calls.size(), haptics.calls.size(), analytics.events.size()})
    {
        EXPECT_LE(size, kRecordingLimit);
        EXPECT_GE(size, kRecordingLimit / 2) << "the recent half stays";
    }
    EXPECT_EQ(audio.calls.back().name, Cat("sound_", n - 1));
    EXPECT_EQ(audio.CountPlayed(Cat("sound_", n - 1)), 1);
    EXPECT_EQ(audio.CountPlayed("sound_0"), 0) << "the oldest calls are gone";
    EXPECT_EQ(haptics.Last("impact")->impact, HapticImpact::Heavy);
    EXPECT_EQ(analytics.events.back().name, Cat("event_", n - 1));
}
