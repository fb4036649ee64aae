#pragma once
// Vibration: continuous buzz with intensity and sharpness, impacts, and advanced patterns.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class HapticImpact : uint8_t
{
    None,
    Selection,
    Success,
    Warning,
    Failure,
    Light,
    Medium,
    Heavy,
    Rigid,
    Soft
};

class IHaptics
{
public:
    virtual ~IHaptics() = default;
    virtual void SetEnabled(bool on) = 0;
    virtual bool IsEnabled() const = 0;
    /// Starts or renews a continuous vibration for `seconds`; `owner` identifies the requester.
    virtual void PlayContinuous(float intensity, float sharpness, float seconds, HapticImpact fallback,
                                const void* owner) = 0;
    virtual void StopContinuous() = 0;
    virtual bool IsContinuousActive() const = 0;
    virtual void PlayImpact(HapticImpact impact) = 0;
    /// An advanced pattern: the iOS pattern text, Android timings (ms, starting with a pause) and
    /// amplitudes (0-255), repeated from `repeatIndex` or once when -1.
    virtual void PlayPattern(std::string_view iosPattern, const std::vector<int64_t>& androidTimings,
                             const std::vector<int>& androidAmplitudes, int repeatIndex,
                             HapticImpact fallback) = 0;
    virtual void Tick(float realDelta) { (void)realDelta; }
};

/// Vibrates nothing and keeps only its switch (the engine's default until the program installs a
/// game controller's rumble; headless runs keep it).
class NullHaptics final : public IHaptics
{
public:
    void SetEnabled(bool on) override { m_enabled = on; }
    bool IsEnabled() const override { return m_enabled; }
    void PlayContinuous(float, float, float, HapticImpact, const void*) override {}
    void StopContinuous() override {}
    bool IsContinuousActive() const override { return false; }
    void PlayImpact(HapticImpact) override {}
    void PlayPattern(std::string_view, const std::vector<int64_t>&, const std::vector<int>&, int,
                     HapticImpact) override
    {
    }

private:
    bool m_enabled = true;
};

/// Records every call, the most recent kRecordingLimit of them (tests).
class RecordingHaptics : public IHaptics
{
public:
    struct Call
    {
        std::string op; ///< "continuous", "stop", "impact", "pattern", "enabled"
        float intensity = 0, sharpness = 0, seconds = 0;
        HapticImpact impact = HapticImpact::None;
        const void* owner = nullptr;
    };
    std::vector<Call> calls;

    void SetEnabled(bool on) override;
    bool IsEnabled() const override { return m_enabled; }
    void PlayContinuous(float intensity, float sharpness, float seconds, HapticImpact fallback,
                        const void* owner) override;
    void StopContinuous() override;
    bool IsContinuousActive() const override { return m_continuousLeft > 0; }
    void PlayImpact(HapticImpact impact) override;
    void PlayPattern(std::string_view ios, const std::vector<int64_t>& timings, const std::vector<int>& amps,
                     int repeatIndex, HapticImpact fallback) override;
    void Tick(float dt) override;
    int CountOp(std::string_view op) const;
    const Call* Last(std::string_view op) const;

private:
    bool m_enabled = true;
    float m_continuousLeft = 0;
};
