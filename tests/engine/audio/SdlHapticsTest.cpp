// The SDL haptics backend: the debug-log record, and rumble on a (virtual) game controller.
#include "engine/core/Log.h"
#include "engine/platform/audio/AudioBackends.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// Stands in for the pad's motors: RecordRumble appends a pair for each call it gets, so back() is
// the level the motors were last set to.
struct RumbleLog
{
    std::vector<std::pair<Uint16, Uint16>> calls; // (heavy motor, light motor)
};

// SDL calls this with the userdata pointer from the device description, which has to be a live
// RumbleLog. Returning 0 tells SDL that the rumble succeeded.
int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high)
{
    static_cast<RumbleLog*>(userdata)->calls.emplace_back(low, high);
    return 0;
}

// Turns a strength of 0 to 1 into SDL's 16-bit motor level, rounding to nearest: 0.4 gives 26214
// and 0.6 gives 39321. At 1.0 the sum is 65535.5, which is cut to 65535 and so does not wrap.
Uint16 Level(float strength)
{
    return Uint16(strength * 65535.0f + 0.5f);
}
} // namespace

TEST(SdlHapticsTest, EveryRequestIsRecordedInTheDebugLogAndOffSilencesThem)
{
    auto haptics = CreateSdlHaptics();
    ASSERT_NE(haptics, nullptr);
    Log::Capture log;

    haptics->PlayContinuous(1.0f, 0.6f, 1.25f, HapticImpact::Medium, nullptr);
    haptics->PlayContinuous(0.8f, 0.7f, 1.25f, HapticImpact::Medium, nullptr); // a renewal: no new line
    EXPECT_TRUE(haptics->IsContinuousActive());
    EXPECT_EQ(log.Count(LogLevel::Debug, "continuous vibration: intensity 1, sharpness 0.6, 1.25 s"), 1);
    // The buzz was asked for 1.25 s, so 1.0 s leaves 0.25 s of it, and the 0.3 s that follow go
    // past its end.
    haptics->Tick(1.0f);
    EXPECT_TRUE(haptics->IsContinuousActive());
    haptics->Tick(0.3f);
    EXPECT_FALSE(haptics->IsContinuousActive());
    EXPECT_EQ(log.Count(LogLevel::Debug, "ran out"), 1);

    haptics->PlayContinuous(1.0f, 0.6f, 1.25f, HapticImpact::Medium, nullptr);
    haptics->StopContinuous();
    EXPECT_FALSE(haptics->IsContinuousActive());
    // The renewal count belongs to one buzz: the earlier one was renewed once, this new one starts
    // again from 0.
    EXPECT_EQ(log.Count(LogLevel::Debug, "stopped (renewed 0 times"), 1);

    haptics->PlayImpact(HapticImpact::Medium);
    haptics->PlayPattern("{}", {0, 40, 40, 80}, {0, 40, 0, 80}, -1, HapticImpact::Light);
    EXPECT_EQ(log.Count(LogLevel::Debug, "impact Medium"), 1);
    // The duration is the sum of the timings: 0 + 40 + 40 + 80 = 160 ms.
    EXPECT_EQ(log.Count(LogLevel::Debug, "pattern: 4 timings over 160 ms"), 1);

    haptics->SetEnabled(false);
    EXPECT_FALSE(haptics->IsEnabled());
    // Taken after switching off, so a line logged by the switch itself would not disturb the
    // comparison.
    size_t before = log.Entries().size();
    haptics->PlayContinuous(1.0f, 0.6f, 1.25f, HapticImpact::Medium, nullptr);
    haptics->PlayImpact(HapticImpact::Heavy);
    haptics->PlayPattern("{}", {0, 40}, {0, 40}, -1, HapticImpact::Light);
    EXPECT_FALSE(haptics->IsContinuousActive());
    EXPECT_EQ(log.Entries().size(), before) << "nothing happens while vibration is off";
    haptics->SetEnabled(true);
    EXPECT_TRUE(haptics->IsEnabled());
}

TEST(SdlHapticsTest, ControllerRumblesWithTheBuzzAndPulsesImpacts)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // Declared outside the inner block because SDL holds a pointer to it as userdata for as long
    // as the virtual device can rumble.
    RumbleLog rumble;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test Pad";
    desc.userdata = &rumble;
    desc.Rumble = RecordRumble;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0 || !SDL_IsGameController(index))
    {
        // Balances the SDL_InitSubSystem above, and must come first because GTEST_SKIP returns
        // from the test.
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        GTEST_SKIP() << "this SDL offers no virtual game controller: " << SDL_GetError();
    }

    {
        // The inner block destroys the haptics object before SDL_QuitSubSystem shuts the
        // controller subsystem down.
        Log::Capture log;
        auto haptics = CreateSdlHaptics();
        EXPECT_EQ(log.Count(LogLevel::Info, "\"Test Pad\""), 1);

        // Intensity 1 at sharpness 0.6: 40 % on the heavy motor, 60 % on the light one.
        haptics->PlayContinuous(1.0f, 0.6f, 1.25f, HapticImpact::Medium, nullptr);
        // Calling back() on an empty vector is undefined, so the test has to stop here if no
        // rumble arrived.
        ASSERT_FALSE(rumble.calls.empty());
        EXPECT_EQ(rumble.calls.back(), std::make_pair(Level(0.4f), Level(0.6f)));

        // An impact is a short pulse, after which the buzz comes back.
        haptics->PlayImpact(HapticImpact::Heavy);
        EXPECT_EQ(rumble.calls.back(), std::make_pair(Level(1.0f), Level(0.6f)));
        // This outlasts the impact's pulse but uses little of the 1.25 s buzz, so the earlier
        // levels must return.
        haptics->Tick(0.1f);
        EXPECT_EQ(rumble.calls.back(), std::make_pair(Level(0.4f), Level(0.6f)));

        // The notification kinds are rhythms: Success is pulse, pause, pulse.
        haptics->StopContinuous();
        EXPECT_EQ(rumble.calls.back(), std::make_pair(Uint16(0), Uint16(0)));
        haptics->PlayImpact(HapticImpact::Success);
        EXPECT_NE(rumble.calls.back().second, 0);
        // The three ticks reach 0.06 s, 0.14 s and 0.24 s after the impact: in the pause, in the
        // second pulse, and past the end.
        haptics->Tick(0.06f);
        EXPECT_EQ(rumble.calls.back(), std::make_pair(Uint16(0), Uint16(0)));
        haptics->Tick(0.08f);
        EXPECT_NE(rumble.calls.back().second, 0);
        haptics->Tick(0.1f);
        EXPECT_EQ(rumble.calls.back(), std::make_pair(Uint16(0), Uint16(0)));

        // Patterns are for phones; switching off stops the motors.
        size_t before = rumble.calls.size();
        haptics->PlayPattern("{}", {0, 40, 40, 80}, {0, 40, 0, 80}, -1, HapticImpact::Light);
        // Compares the number of calls, since the motors are already at zero and another call with
        // zeros would not show in back().
        EXPECT_EQ(rumble.calls.size(), before);
        haptics->PlayContinuous(0.5f, 0.0f, 1.0f, HapticImpact::Medium, nullptr);
        // Sharpness 0 puts the whole intensity on the heavy motor: 0.5 × (1 − 0) = 0.5, and 0.5 ×
        // 0 = 0 for the light one.
        EXPECT_EQ(rumble.calls.back(), std::make_pair(Level(0.5f), Uint16(0)));
        haptics->SetEnabled(false);
        EXPECT_EQ(rumble.calls.back(), std::make_pair(Uint16(0), Uint16(0)));

        // Unplugged: back to the log only.
        SDL_JoystickDetachVirtual(index);
        // The loss of the pad is picked up during a tick, so one has to run before the log is
        // checked.
        haptics->Tick(0.016f);
        EXPECT_EQ(log.Count(LogLevel::Info, "disconnected"), 1);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
