#pragma once
// The real audio and haptics backends on SDL2 and SDL2_mixer. The app installs them at start-up
// (Engine::SetAudio / SetHaptics); without them the engine keeps its recording backends.
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

/// Number of effect channels the mixer backend mixes at once. When all are busy a new sound takes the
/// channel of the oldest one-shot sound (looping sounds are taken only when nothing else plays).
inline constexpr int kMixerEffectChannels = 24;

/// Plays sound and music events from `soundFolder`: the event "whoosh" is the file "whoosh.wav" (or
/// "whoosh.ogg"). An optional "sounds.json" in the folder marks events that loop while they play:
/// `{ "screwing_nice": { "loop": true } }`. Music always loops.
///
/// Effects: volume 0-1, an optional delay in seconds (counted by Tick, held while paused); the handle
/// stays valid while the sound waits or plays and turns invalid when it ends or is stopped. Muting the
/// effects stops those playing and makes new requests answer 0.
/// Music: one track at a time. Switching music off stops it; switching it back on starts the last
/// requested track again from its beginning. A track requested while music is off starts then.
/// Pausing (a minimised window) holds every sound, delay and the music where they are.
/// A missing or unreadable file is reported once per event name and plays nothing.
///
/// Returns nullptr, with a warning, when no audio device can be opened; only one mixer backend can live
/// at a time (a second request also answers nullptr).
std::unique_ptr<IAudio> CreateMixerAudio(const std::string& soundFolder);

/// The same backend with its device opened on a thread of its own, so start-up does not wait for it
/// (probing audio drivers takes a tenth of a second or more). Until the device is open every
/// request is kept: sounds are queued (their delays counted down) and start when it is, with the
/// music and the mute, music and pause switches as last set. When no device opens the reason is
/// warned about and the backend stays silent. Never nullptr.
class BackgroundMixerAudio final : public IAudio
{
public:
    explicit BackgroundMixerAudio(std::string soundFolder);
    ~BackgroundMixerAudio() override;
    BackgroundMixerAudio(const BackgroundMixerAudio&) = delete;
    BackgroundMixerAudio& operator=(const BackgroundMixerAudio&) = delete;

    /// True once the device is open and the queued requests went to it (checked on every call).
    bool Ready();
    /// True when no device could be opened.
    bool Failed() const { return m_failed; }

    AudioHandle PlaySound(std::string_view event, float volume = 1.0f, float delay = 0.0f) override;
    void StopSound(AudioHandle handle) override;
    bool IsPlaying(AudioHandle handle) const override;
    void PlayMusic(std::string_view event) override;
    void StopMusic() override;
    bool IsMusicPlaying() const override;
    void SetEffectsMuted(bool muted) override;
    bool AreEffectsMuted() const override;
    void SetMusicEnabled(bool enabled) override;
    bool IsMusicEnabled() const override;
    void SetPaused(bool paused) override;
    void Tick(float realDelta) override;

private:
    struct Pending
    {
        AudioHandle handle;
        std::string event;
        float volume, delay;
    };
    AudioHandle NextHandle();
    AudioHandle Real(AudioHandle handle) const;

    std::string m_folder;
    std::shared_ptr<struct OpenedDevice> m_device; // written by the thread until m_opened
    std::thread m_thread;
    std::atomic<bool> m_opened{false};
    bool m_opening = true; // the thread's result is not taken yet
    bool m_failed = false;
    std::unique_ptr<IAudio> m_real;
    std::vector<Pending> m_queue;
    std::map<AudioHandle, AudioHandle> m_handles; // ours to the device backend's
    AudioHandle m_nextHandle = 1;
    std::string m_musicTrack;
    bool m_muted = false, m_musicEnabled = true, m_paused = false;
};

/// Rumble on the first connected game controller that can rumble (found again when one is plugged in
/// later): a continuous vibration drives the motors from its intensity (sharpness shifts the strength
/// from the heavy to the light motor); impacts are short pulses, the notification kinds a few in a row.
/// Patterns are phone vibrations and are not played on a controller. Every request is also written to
/// the debug log, which is all that happens when no controller is connected. Never nullptr.
std::unique_ptr<IHaptics> CreateSdlHaptics();
