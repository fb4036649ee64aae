#pragma once
// Named sound and music events. A playback handle stays valid while its sound plays.
#include <string>
#include <string_view>
#include <vector>

using AudioHandle = int; ///< 0 means none

class IAudio
{
public:
    virtual ~IAudio() = default;
    /// Starts a sound event; 0 when muted or unknown.
    virtual AudioHandle PlaySound(std::string_view event, float volume = 1.0f, float delay = 0.0f) = 0;
    virtual void StopSound(AudioHandle handle) = 0;
    /// Whether the playback still exists (playing or waiting for its delay).
    virtual bool IsPlaying(AudioHandle handle) const = 0;
    virtual void PlayMusic(std::string_view event) = 0;
    virtual void StopMusic() = 0;
    virtual bool IsMusicPlaying() const = 0;
    virtual void SetEffectsMuted(bool muted) = 0;
    virtual bool AreEffectsMuted() const = 0;
    virtual void SetMusicEnabled(bool enabled) = 0;
    virtual bool IsMusicEnabled() const = 0;
    /// Window minimised: everything holds still.
    virtual void SetPaused(bool paused) = 0;
    /// Called once per frame (ends finished playbacks).
    virtual void Tick(float realDelta) { (void)realDelta; }
};

/// Plays nothing and keeps only its switches (the engine's default until the program installs the
/// mixer; headless runs keep it).
class NullAudio final : public IAudio
{
public:
    AudioHandle PlaySound(std::string_view, float, float) override { return 0; }
    void StopSound(AudioHandle) override {}
    bool IsPlaying(AudioHandle) const override { return false; }
    void PlayMusic(std::string_view) override {}
    void StopMusic() override {}
    bool IsMusicPlaying() const override { return false; }
    void SetEffectsMuted(bool muted) override { m_muted = muted; }
    bool AreEffectsMuted() const override { return m_muted; }
    void SetMusicEnabled(bool enabled) override { m_musicEnabled = enabled; }
    bool IsMusicEnabled() const override { return m_musicEnabled; }
    void SetPaused(bool) override {}

private:
    bool m_muted = false, m_musicEnabled = true;
};

/// Records every call, the most recent kRecordingLimit of them (tests); sounds "play" for
/// `soundLength` seconds of ticks. The counts are of the calls kept.
class RecordingAudio : public IAudio
{
public:
    struct Call
    {
        std::string op; ///< "sound", "stop", "music", "stopmusic", "mute", "music_enabled"
        std::string name;
        float value = 0;
    };
    std::vector<Call> calls;
    float soundLength = 0.5f;

    AudioHandle PlaySound(std::string_view event, float volume, float delay) override;
    void StopSound(AudioHandle h) override;
    bool IsPlaying(AudioHandle h) const override;
    void PlayMusic(std::string_view event) override;
    void StopMusic() override;
    bool IsMusicPlaying() const override { return m_musicPlaying; }
    void SetEffectsMuted(bool m) override;
    bool AreEffectsMuted() const override { return m_muted; }
    void SetMusicEnabled(bool e) override;
    bool IsMusicEnabled() const override { return m_musicEnabled; }
    void SetPaused(bool p) override { m_paused = p; }
    bool IsPaused() const { return m_paused; }
    void Tick(float dt) override;

    /// Number of times `event` was started.
    int CountPlayed(std::string_view event) const;
    int CountOp(std::string_view op) const;

private:
    struct Playing
    {
        AudioHandle h;
        float left;
    };
    std::vector<Playing> m_playing;
    AudioHandle m_next = 1;
    bool m_muted = false, m_musicEnabled = true, m_musicPlaying = false, m_paused = false;
};
