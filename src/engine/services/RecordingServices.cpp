/*
 * Records sound and haptics requests in `calls` and plays nothing. Requests are recorded before
 * muting or disabling is considered, so the list shows what was asked, while the playing state
 * shows what would be heard or felt. Tick advances that state by the time given, and the counting
 * methods search the list.
 */
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"
#include "engine/services/RecordingLimit.h"

#include <algorithm>

AudioHandle RecordingAudio::PlaySound(std::string_view event, float volume, float delay)
{
    RecordBounded(calls, Call{"sound", std::string(event), volume});
    if (m_muted) return 0;
    AudioHandle h = m_next++;
    // The delay counts as playing time: a length of 1 and a delay of 0.5 keep the handle playing
    // for 1.5.
    m_playing.push_back({h, soundLength + delay});
    return h;
}

void RecordingAudio::StopSound(AudioHandle h)
{
    RecordBounded(calls, Call{"stop", std::to_string(h), 0});
    std::erase_if(m_playing, [h](const Playing& p) { return p.h == h; });
}

bool RecordingAudio::IsPlaying(AudioHandle h) const
{
    return std::any_of(m_playing.begin(), m_playing.end(), [h](const Playing& p) { return p.h == h; });
}

void RecordingAudio::PlayMusic(std::string_view event)
{
    RecordBounded(calls, Call{"music", std::string(event), 0});
    m_musicPlaying = m_musicEnabled;
}

void RecordingAudio::StopMusic()
{
    RecordBounded(calls, Call{"stopmusic", "", 0});
    m_musicPlaying = false;
}

// Affects later sounds only; those already playing run on.
void RecordingAudio::SetEffectsMuted(bool m)
{
    RecordBounded(calls, Call{"mute", m ? "on" : "off", m ? 1.0f : 0.0f});
    m_muted = m;
}

void RecordingAudio::SetMusicEnabled(bool e)
{
    RecordBounded(calls, Call{"music_enabled", e ? "on" : "off", e ? 1.0f : 0.0f});
    m_musicEnabled = e;
    // Enabling again does not bring the music back; that takes another PlayMusic.
    if (!e) m_musicPlaying = false;
}

void RecordingAudio::Tick(float dt)
{
    if (m_paused) return;
    for (auto& p : m_playing)
        p.left -= dt;
    std::erase_if(m_playing, [](const Playing& p) { return p.left <= 0; });
}

// Counts muted requests too, but only those still in the list: at 65536 entries RecordBounded
// drops the older 32768, so the count can fall.
int RecordingAudio::CountPlayed(std::string_view event) const
{
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const Call& c) { return c.op == "sound" && c.name == event; }));
}

int RecordingAudio::CountOp(std::string_view op) const
{
    return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.op == op; }));
}

void RecordingHaptics::SetEnabled(bool on)
{
    RecordBounded(calls, Call{"enabled", on ? 1.0f : 0.0f});
    m_enabled = on;
}

void RecordingHaptics::PlayContinuous(float intensity, float sharpness, float seconds, HapticImpact fallback,
                                      const void* owner)
{
    RecordBounded(calls, Call{"continuous", intensity, sharpness, seconds, fallback, owner});
    // Replaces the time left, it does not add: 0.4 left and a new 1.0 give 1.0.
    if (m_enabled) m_continuousLeft = seconds;
}

void RecordingHaptics::StopContinuous()
{
    RecordBounded(calls, Call{"stop"});
    m_continuousLeft = 0;
}

void RecordingHaptics::PlayImpact(HapticImpact impact)
{
    Call c{"impact"};
    c.impact = impact;
    RecordBounded(calls, c);
}

void RecordingHaptics::PlayPattern(std::string_view, const std::vector<int64_t>&, const std::vector<int>&,
                                   int, HapticImpact fallback)
{
    Call c{"pattern"};
    c.impact = fallback;
    RecordBounded(calls, c);
}

void RecordingHaptics::Tick(float dt)
{
    if (m_continuousLeft > 0) m_continuousLeft -= dt;
}

int RecordingHaptics::CountOp(std::string_view op) const
{
    return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.op == op; }));
}

// Searches from the newest entry back. The pointer leads into `calls`, so it must not be used
// after another request is recorded, which may move or drop entries.
const RecordingHaptics::Call* RecordingHaptics::Last(std::string_view op) const
{
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->op == op) return &*it;
    return nullptr;
}
