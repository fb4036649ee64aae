#pragma once
// The real audio and haptics backends on SDL2 and SDL2_mixer. The app installs them at start-up
// (Engine::SetAudio / SetHaptics); without them the engine keeps its recording backends.
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"

#include <memory>
#include <string>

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

/// Rumble on the first connected game controller that can rumble (found again when one is plugged in
/// later): a continuous vibration drives the motors from its intensity (sharpness shifts the strength
/// from the heavy to the light motor); impacts are short pulses, the notification kinds a few in a row.
/// Patterns are phone vibrations and are not played on a controller. Every request is also written to
/// the debug log, which is all that happens when no controller is connected. Never nullptr.
std::unique_ptr<IHaptics> CreateSdlHaptics();
