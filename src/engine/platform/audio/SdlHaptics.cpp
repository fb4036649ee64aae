// Haptics on SDL: rumble on a connected game controller, and a debug-log record of every request.
#include "engine/core/Log.h"
#include "engine/platform/audio/AudioBackends.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace
{
// Turns haptic requests into rumble on one game controller and logs them. Two sources share the
// motors: a continuous buzz with a time left, and a queue of short pulses that takes precedence
// while it runs. Requests set this state, and Tick counts both down, moves to the next pulse and
// looks for a controller when none is open. When the last pulse ends, the buzz resumes for
// whatever time it has left. The timers run without a controller too, so the state does not depend
// on one being connected.
const char* ImpactName(HapticImpact impact)
{
    switch (impact)
    {
    case HapticImpact::None:
        return "None";
    case HapticImpact::Selection:
        return "Selection";
    case HapticImpact::Success:
        return "Success";
    case HapticImpact::Warning:
        return "Warning";
    case HapticImpact::Failure:
        return "Failure";
    case HapticImpact::Light:
        return "Light";
    case HapticImpact::Medium:
        return "Medium";
    case HapticImpact::Heavy:
        return "Heavy";
    case HapticImpact::Rigid:
        return "Rigid";
    case HapticImpact::Soft:
        return "Soft";
    }
    return "?";
}

float Clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
} // NaN reads as 0

// Scales 0-1 to SDL's 16-bit motor range: 0.5 gives 32768 and 1 gives 65535. Clamping first keeps
// the cast in range, also for NaN.
Uint16 MotorLevel(float strength)
{
    return static_cast<Uint16>(std::lround(Clamp01(strength) * 0xFFFF));
}

/// One step of an impact: motor strengths (0-1) for a time; a step with both at 0 is a pause.
struct Pulse
{
    float heavy = 0, light = 0, seconds = 0;
};

/// Short pulses that feel like the phone impacts: light and soft lean on the heavy motor's thud,
/// rigid and selection on the light motor's tick; the notification kinds are small rhythms.
std::vector<Pulse> PulsesOf(HapticImpact impact)
{
    switch (impact)
    {
    case HapticImpact::None:
        return {};
    case HapticImpact::Selection:
        return {{0.0f, 0.35f, 0.025f}};
    case HapticImpact::Light:
        return {{0.30f, 0.30f, 0.040f}};
    case HapticImpact::Medium:
        return {{0.55f, 0.50f, 0.060f}};
    case HapticImpact::Heavy:
        return {{1.0f, 0.60f, 0.090f}};
    case HapticImpact::Rigid:
        return {{0.20f, 0.90f, 0.035f}};
    case HapticImpact::Soft:
        return {{0.55f, 0.10f, 0.080f}};
    case HapticImpact::Success:
        // A buzz of 50 ms, a gap of 70 ms, then a stronger buzz of 70 ms. The gap is a step of its
        // own, so NextPulse silences the motors for its length.
        return {{0.35f, 0.45f, 0.050f}, {0, 0, 0.070f}, {0.60f, 0.70f, 0.070f}};
    case HapticImpact::Warning:
        return {{0.60f, 0.50f, 0.070f}, {0, 0, 0.090f}, {0.40f, 0.40f, 0.050f}};
    case HapticImpact::Failure:
        return {{0.60f, 0.60f, 0.050f},
                {0, 0, 0.050f},
                {0.60f, 0.60f, 0.050f},
                {0, 0, 0.050f},
                {0.90f, 0.70f, 0.080f}};
    }
    return {};
}

class SdlHaptics final : public IHaptics
{
public:
    // sdlReady means SDL's controller subsystem was started for this object, which then shuts it
    // down in the destructor. The member defaults are in place before FindController reads them.
    explicit SdlHaptics(bool sdlReady) : m_sdlReady(sdlReady) { FindController(); }

    ~SdlHaptics() override
    {
        if (m_controller)
        {
            // Stops the motors while the controller can still be addressed; the last rumble may
            // have time left.
            SDL_GameControllerRumble(m_controller, 0, 0, 0);
            SDL_GameControllerClose(m_controller);
        }
        if (m_sdlReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void SetEnabled(bool on) override
    {
        if (on == m_enabled) return;
        Log::Debug(on ? "[Haptics] on" : "[Haptics] off");
        // Clears the buzz and the queued pulses, so switching on again does not bring old
        // vibration back.
        if (!on) StopAll();
        m_enabled = on;
    }

    bool IsEnabled() const override { return m_enabled; }

    void PlayContinuous(float intensity, float sharpness, float seconds, HapticImpact fallback,
                        const void* owner) override
    {
        (void)fallback; // a controller always has a buzz; the fallback is for phones without one
        (void)owner;    // one buzz at a time: the latest request wins, any stop ends it
        if (!m_enabled) return;
        // A request made while a buzz still has time left renews it: strength and time are
        // replaced, not added. Just the first of a run is logged, and the rest are counted for the
        // message in StopContinuous.
        bool renewal = m_continuousLeft > 0.0f;
        m_intensity = Clamp01(intensity);
        m_sharpness = Clamp01(sharpness);
        m_continuousLeft = seconds > 0.0f ? seconds : 0.0f;
        if (!renewal)
        {
            m_renewals = 0;
            Log::Debug(Cat("[Haptics] continuous vibration: intensity ", m_intensity, ", sharpness ",
                           m_sharpness, ", ", m_continuousLeft, " s"));
        }
        else
            ++m_renewals;
        // A running impact keeps the motors; NextPulse applies the new values once the impact is
        // over.
        if (!PulseRunning()) ApplyContinuous();
    }

    void StopContinuous() override
    {
        if (m_continuousLeft > 0.0f)
            Log::Debug(Cat("[Haptics] continuous vibration stopped (renewed ", m_renewals,
                           " times, last intensity ", m_intensity, ", sharpness ", m_sharpness, ")"));
        m_continuousLeft = 0.0f;
        // During an impact the motors are left alone. With no time left on the buzz, NextPulse
        // silences them after the last pulse.
        if (!PulseRunning()) Rumble(0, 0, 0);
    }

    bool IsContinuousActive() const override { return m_continuousLeft > 0.0f; }

    // A new impact replaces what is left of the previous one and starts at once, without waiting
    // for Tick. None is ignored and does not cut off a running impact.
    void PlayImpact(HapticImpact impact) override
    {
        if (!m_enabled || impact == HapticImpact::None) return;
        Log::Debug(Cat("[Haptics] impact ", ImpactName(impact)));
        auto pulses = PulsesOf(impact);
        m_pulses.assign(pulses.begin(), pulses.end());
        m_pulseLeft = 0.0f;
        NextPulse();
    }

    void PlayPattern(std::string_view iosPattern, const std::vector<int64_t>& androidTimings,
                     const std::vector<int>& androidAmplitudes, int repeatIndex,
                     HapticImpact fallback) override
    {
        if (!m_enabled) return;
        // Negative timings count as 0 in the total: 100, -20 and 50 add up to 150 ms.
        int64_t totalMs = 0;
        for (int64_t t : androidTimings)
            totalMs += std::max<int64_t>(t, 0);
        Log::Debug(Cat("[Haptics] pattern: ", androidTimings.size(), " timings over ", totalMs, " ms, ",
                       androidAmplitudes.size(), " amplitudes, ", iosPattern.size(),
                       " bytes of iOS pattern, repeat ", repeatIndex, ", fallback ", ImpactName(fallback),
                       " (phone only, no controller rumble)"));
    }

    void Tick(float realDelta) override
    {
        float dt = realDelta > 0.0f ? realDelta : 0.0f;
        WatchController(dt);
        // The buzz is counted down before the pulses, so a pulse ending in the same Tick does not
        // bring back a buzz that has just run out.
        if (m_continuousLeft > 0.0f)
        {
            m_continuousLeft -= dt;
            if (m_continuousLeft <= 0.0f)
            {
                // No stop command is needed: the controller was given the duration in
                // ApplyContinuous and ends the buzz itself.
                m_continuousLeft = 0.0f;
                Log::Debug("[Haptics] continuous vibration ran out");
            }
        }
        if (PulseRunning())
        {
            m_pulseLeft -= dt;
            // At most one step begins per Tick, and time beyond the end of a step is not carried
            // into the next.
            if (m_pulseLeft <= 0.0f) NextPulse();
        }
    }

private:
    // The queue counts as well as the timer, so the impact is not over while steps are still
    // waiting.
    bool PulseRunning() const { return m_pulseLeft > 0.0f || !m_pulses.empty(); }

    /// Starts the next queued pulse; after the last one the continuous buzz (if any) takes over again.
    void NextPulse()
    {
        if (m_pulses.empty())
        {
            m_pulseLeft = 0.0f;
            if (m_continuousLeft > 0.0f)
                ApplyContinuous();
            else
                Rumble(0, 0, 0);
            return;
        }
        Pulse p = m_pulses.front();
        m_pulses.pop_front();
        m_pulseLeft = p.seconds;
        Rumble(p.heavy, p.light, p.seconds);
    }

    // Sends the buzz with its remaining time. Intensity 0.8 at sharpness 0.25 gives 0.6 on the
    // heavy motor and 0.2 on the light one; the two add up to the intensity.
    void ApplyContinuous()
    {
        // Sharpness moves the strength from the heavy (low) motor to the light (high) one.
        Rumble(m_intensity * (1.0f - m_sharpness), m_intensity * m_sharpness, m_continuousLeft);
    }

    void Rumble(float heavy, float light, float seconds)
    {
        if (!m_controller) return;
        // SDL takes whole milliseconds, so 0.025 s becomes 25. Negative times are raised to 0
        // before the unsigned cast.
        Uint32 ms = static_cast<Uint32>(std::lround(std::max(seconds, 0.0f) * 1000.0f));
        SDL_GameControllerRumble(m_controller, MotorLevel(heavy), MotorLevel(light), ms);
    }

    void StopAll()
    {
        m_pulses.clear();
        m_pulseLeft = 0.0f;
        m_continuousLeft = 0.0f;
        Rumble(0, 0, 0);
    }

    /// Notices a controller being unplugged, and looks for one now and then while none is open.
    void WatchController(float dt)
    {
        if (m_controller && !SDL_GameControllerGetAttached(m_controller))
        {
            Log::Info("[Haptics] The game controller was disconnected; vibration goes to the debug log only");
            SDL_GameControllerClose(m_controller);
            m_controller = nullptr;
            // Makes the search below run in this same Tick, in case another controller is already
            // connected.
            m_searchIn = 0.0f;
        }
        if (m_controller || !m_sdlReady) return;
        m_searchIn -= dt;
        if (m_searchIn > 0.0f) return;
        // One search per second at most, since each search lists the devices and may open several.
        m_searchIn = 1.0f;
        FindController();
    }

    // Keeps the first controller that can be opened and can rumble, and closes the others it
    // tried. The loop ends as soon as m_controller is set.
    void FindController()
    {
        if (!m_sdlReady) return;
        SDL_GameControllerUpdate(); // picks up devices added since the last look
        for (int i = 0; i < SDL_NumJoysticks() && !m_controller; ++i)
        {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerOpen(i);
            if (!c) continue;
            if (SDL_GameControllerHasRumble(c))
            {
                m_controller = c;
                const char* name = SDL_GameControllerName(c);
                Log::Info(Cat("[Haptics] Vibration goes to the rumble of \"", name ? name : "game controller",
                              "\""));
                // Hands a buzz already under way to the new controller for its remaining time.
                // During an impact this is left to NextPulse.
                if (m_continuousLeft > 0.0f && !PulseRunning()) ApplyContinuous();
            }
            else
                SDL_GameControllerClose(c);
        }
    }

    bool m_sdlReady = false;
    // Owned: closed on disconnection or in the destructor. While it is null, Rumble does nothing.
    SDL_GameController* m_controller = nullptr;
    float m_searchIn = 1.0f;
    bool m_enabled = true;
    float m_intensity = 0.0f, m_sharpness = 0.0f, m_continuousLeft = 0.0f;
    int m_renewals = 0;
    std::deque<Pulse> m_pulses;
    float m_pulseLeft = 0.0f;
};
} // namespace

// A failed start of SDL's controller support still yields a working object; with ready false it
// does not search for controllers and does not shut down the subsystem.
std::unique_ptr<IHaptics> CreateSdlHaptics()
{
    bool ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!ready)
        Log::Warning(Cat("[Haptics] No game controller support (", SDL_GetError(),
                         "); vibration goes to the debug log only"));
    return std::make_unique<SdlHaptics>(ready);
}
