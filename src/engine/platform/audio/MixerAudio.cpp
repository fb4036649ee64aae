// SDL2_mixer backend of the audio service: effects on a pool of mixer channels, one music track.
#include "engine/core/Log.h"
#include "engine/platform/audio/AudioBackends.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// Plays sound events as voices on a fixed pool of SDL_mixer channels, beside one music track.
// OpenDevice does the slow opening and AdoptDevice wraps the result in a MixerAudio, which then
// owns the device and closes it. BackgroundMixerAudio runs OpenDevice on its own thread and keeps
// requests and switches itself until Ready takes the result; after that it forwards calls and
// translates its own handles into the mixer's. Tick has to be called regularly, because it starts
// delayed voices and drops ended ones.
constexpr const char* kManifestFile = "sounds.json";
// CreateMixerAudio sets this after a successful open, BackgroundMixerAudio before its thread
// starts. ~MixerAudio clears it, or the background class does when no MixerAudio came of the
// attempt. The opening thread does not touch it, so it needs no lock against that thread.
bool s_mixerAlive = false; // SDL_mixer's device is global: one backend at a time

/// Event names become file names, so they must stay inside the sound folder.
bool IsUsableEventName(std::string_view name)
{
    // Rejects ".." anywhere, so a name such as "a..b" is refused too, not just a path that climbs
    // out of the folder.
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // wrongly count as a control character.
    return std::none_of(
        name.begin(), name.end(),
        [](char c) { return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20; });
}

int ToMixVolume(float volume)
{
    if (!(volume > 0.0f)) return 0; // also NaN
    if (volume >= 1.0f) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

class MixerAudio final : public IAudio
{
public:
    // Expects the mixer device to be open already and takes over closing it. ownsMixInit says
    // whether Mix_Init succeeded and must be matched by Mix_Quit.
    MixerAudio(std::string folder, bool ownsMixInit) : m_folder(std::move(folder)), m_ownsMixInit(ownsMixInit)
    {
        LoadManifest();
    }

    ~MixerAudio() override
    {
        // Playback is halted before the chunks and music it reads are freed. The device, the
        // decoder library and SDL's audio subsystem are then released in the reverse of the order
        // in which OpenDevice acquired them.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [name, clip] : m_clips)
            if (clip.chunk) Mix_FreeChunk(clip.chunk);
        for (auto& [name, music] : m_musics)
            if (music) Mix_FreeMusic(music);
        Mix_CloseAudio();
        if (m_ownsMixInit) Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s_mixerAlive = false;
    }

    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Answers 0 when nothing will play: effects muted, no usable file, or no channel to be had. A
    // sound with a delay, or one requested during a pause, is only recorded with channel -1;
    // StartDueVoices starts it later.
    AudioHandle PlaySound(std::string_view event, float volume, float delay) override
    {
        if (m_muted) return 0;
        const Clip* clip = FindClip(event);
        if (!clip) return 0;
        Voice voice;
        voice.handle = NextHandle();
        voice.clip = clip;
        voice.volume = volume;
        voice.delayLeft = delay > 0.0f ? delay : 0.0f; // NaN and negative: at once
        voice.order = ++m_order;
        // The voice is started before it joins m_voices, so StealChannel looks only at older
        // voices, and a failed start leaves no record behind.
        if (voice.delayLeft <= 0.0f && !m_paused && !Start(voice)) return 0;
        m_voices.push_back(voice);
        return voice.handle;
    }

    void StopSound(AudioHandle handle) override
    {
        auto it = FindVoice(handle);
        if (it == m_voices.end()) return;
        // The channel may have passed to another voice since. If voice 7 ended on channel 3 and
        // voice 12 now plays there, StopSound(7) must drop its own record without silencing 12.
        if (it->channel >= 0 && m_channelOwner[it->channel] == handle)
        {
            Mix_HaltChannel(it->channel);
            m_channelOwner[it->channel] = 0;
        }
        m_voices.erase(it);
    }

    bool IsPlaying(AudioHandle handle) const override
    {
        if (handle == 0) return false;
        auto it = std::find_if(m_voices.begin(), m_voices.end(),
                               [&](const Voice& v) { return v.handle == handle; });
        return it != m_voices.end() && IsAlive(*it);
    }

    // Looks the file up first, so a missing track leaves the current music and m_musicTrack
    // untouched. The track is then remembered even if it cannot start yet: SetMusicEnabled starts
    // it when music is off, SetPaused when the game is paused.
    void PlayMusic(std::string_view event) override
    {
        if (event == m_musicTrack && IsMusicPlaying()) return; // the same track keeps its place
        if (!FindMusic(event)) return;                         // reported; whatever plays keeps playing
        Mix_HaltMusic();
        m_musicTrack = std::string(event);
        m_musicStartPending = false;
        if (!m_musicEnabled) return; // starts when music is switched on
        if (m_paused)
            m_musicStartPending = true;
        else
            StartMusic();
    }

    // Forgets the track, unlike SetMusicEnabled(false), which keeps it; after this, switching
    // music on starts nothing.
    void StopMusic() override
    {
        Mix_HaltMusic();
        m_musicTrack.clear();
        m_musicStartPending = false;
    }

    bool IsMusicPlaying() const override
    {
        if (!m_musicEnabled || m_musicTrack.empty()) return false;
        // During a pause a track may be waiting in m_musicStartPending without having been given
        // to the mixer, so the pause itself counts as playing.
        return m_paused || Mix_PlayingMusic() != 0;
    }

    // Muting also drops voices still waiting for their delay. Unmuting brings nothing back; it
    // just lets new requests through.
    void SetEffectsMuted(bool muted) override
    {
        m_muted = muted;
        if (!muted) return;
        Mix_HaltChannel(-1);
        m_channelOwner.fill(0);
        m_voices.clear();
    }

    bool AreEffectsMuted() const override { return m_muted; }

    // m_musicTrack survives switching off, which is what lets the same track be started again
    // later.
    void SetMusicEnabled(bool enabled) override
    {
        if (enabled == m_musicEnabled) return;
        m_musicEnabled = enabled;
        if (!enabled)
        {
            Mix_HaltMusic();
            m_musicStartPending = false;
        }
        else if (!m_musicTrack.empty())
        {
            // The track starts again from its beginning.
            if (m_paused)
                m_musicStartPending = true;
            else
                StartMusic();
        }
    }

    bool IsMusicEnabled() const override { return m_musicEnabled; }

    void SetPaused(bool paused) override
    {
        if (paused == m_paused) return;
        m_paused = paused;
        if (paused)
        {
            Mix_Pause(-1);
            Mix_PauseMusic();
            return;
        }
        Mix_Resume(-1);
        // A pending start means the music that was paused has been halted or replaced, so there is
        // nothing to resume and the requested track starts fresh.
        if (m_musicStartPending)
        {
            m_musicStartPending = false;
            StartMusic();
        }
        else
            Mix_ResumeMusic();
        // Zero elapsed time starts the sounds requested without a delay during the pause at once,
        // while those with time left keep exactly that time.
        StartDueVoices(0.0f);
    }

    // A negative or NaN delta counts as 0. Ended voices are dropped during a pause too; paused
    // channels still report as playing, so held sounds survive.
    void Tick(float realDelta) override
    {
        if (!m_paused) StartDueVoices(realDelta > 0.0f ? realDelta : 0.0f);
        std::erase_if(m_voices, [&](const Voice& v) { return !IsAlive(v); });
    }

private:
    struct Clip
    {
        Mix_Chunk* chunk = nullptr; ///< nullptr: missing or unreadable (already reported)
        bool loop = false;
    };

    // One requested sound, from request until it ends. clip points into m_clips, a std::map whose
    // nodes stay put when others are added, and no entry is erased while the backend lives.
    struct Voice
    {
        AudioHandle handle = 0;
        const Clip* clip = nullptr;
        float volume = 1.0f;
        float delayLeft = 0.0f;
        int channel = -1; ///< -1 while waiting for its delay (or for the end of a pause)
        // Rises with each request and decides which voice counts as oldest when a channel must be
        // taken.
        uint64_t order = 0;
    };

    AudioHandle NextHandle()
    {
        AudioHandle h = m_nextHandle++;
        if (m_nextHandle <= 0) m_nextHandle = 1;
        return h;
    }

    std::vector<Voice>::iterator FindVoice(AudioHandle handle)
    {
        return std::find_if(m_voices.begin(), m_voices.end(),
                            [&](const Voice& v) { return v.handle == handle; });
    }

    // A waiting voice counts as alive. A started one needs both checks: the owner entry tells
    // whether the channel was taken over, and Mix_Playing whether the sound has ended, since a
    // natural end leaves the owner entry in place.
    bool IsAlive(const Voice& v) const
    {
        if (v.channel < 0) return true;
        return m_channelOwner[v.channel] == v.handle && Mix_Playing(v.channel) != 0;
    }

    // Counts waiting voices down and starts those that are due. With 0.05 s left and 0.016 s per
    // Tick, the voice starts on the fourth call.
    void StartDueVoices(float elapsed)
    {
        for (Voice& v : m_voices)
        {
            if (v.channel >= 0) continue;
            v.delayLeft -= elapsed;
            if (v.delayLeft > 0.0f) continue;
            // Marked rather than erased here, because erasing would disturb the loop over
            // m_voices.
            if (!Start(v)) v.channel = kFailed;
        }
        std::erase_if(m_voices, [](const Voice& v) { return v.channel == kFailed; });
    }

    /// Puts the voice on a channel: a free one, else the oldest one-shot, else the oldest loop.
    bool Start(Voice& voice)
    {
        int channel = -1;
        // Mix_Playing also reports paused channels as busy, so a held sound does not lose its
        // channel as if it were free.
        for (int c = 0; c < kMixerEffectChannels && channel < 0; ++c)
            if (!Mix_Playing(c)) channel = c;
        if (channel < 0) channel = StealChannel();
        if (channel < 0) return false;
        Mix_Volume(channel,
                   ToMixVolume(voice.volume)); // before playing, so no buffer mixes at the old volume
        // -1 repeats without end, 0 plays the clip once.
        if (Mix_PlayChannel(channel, voice.clip->chunk, voice.clip->loop ? -1 : 0) < 0)
        {
            Log::Warning(Cat("[Audio] Cannot play a sound on channel ", channel, ": ", Mix_GetError()));
            return false;
        }
        // Recorded only after playback began. Overwriting the entry is also what makes the
        // channel's previous voice read as ended.
        m_channelOwner[channel] = voice.handle;
        voice.channel = channel;
        return true;
    }

    // Frees one busy channel and returns it, or -1 when no living voice holds one. The caller must
    // then claim it.
    int StealChannel()
    {
        const Voice* victim = nullptr;
        for (const Voice& v : m_voices)
        {
            if (v.channel < 0 || !IsAlive(v)) continue;
            // A one-shot beats a loop whatever its age; among equals the lower order wins. With a
            // loop of order 1 and one-shots of order 5 and 3, the victim goes from the loop to 5
            // and then to 3.
            bool better = !victim || (victim->clip->loop && !v.clip->loop) ||
                          (victim->clip->loop == v.clip->loop && v.order < victim->order);
            if (better) victim = &v;
        }
        if (!victim) return -1;
        int channel = victim->channel;
        Log::Debug(Cat("[Audio] All ", kMixerEffectChannels, " channels busy: the oldest sound gives way"));
        Mix_HaltChannel(channel);
        m_channelOwner[channel] = 0; // its voice reads as ended and is dropped by the next Tick
        return channel;
    }

    /// The file of an event, or nothing (reported once per event name).
    std::optional<std::string> FindFile(std::string_view event)
    {
        if (!IsUsableEventName(event))
        {
            if (m_reported.emplace(event).second)
                Log::Warning(Cat("[Audio] \"", event,
                                 "\" is not a usable sound event name (it must be a plain file "
                                 "name without a folder); it plays nothing"));
            return std::nullopt;
        }
        // The .wav is tried first and wins when both files exist.
        for (const char* ext : {".wav", ".ogg"})
        {
            fs::path p = fs::path(m_folder) / (std::string(event) + ext);
            // With an error code, a path that cannot be examined counts as missing instead of
            // throwing.
            std::error_code ec;
            if (fs::is_regular_file(p, ec)) return p.string();
        }
        if (m_reported.emplace(event).second)
            Log::Warning(Cat("[Audio] No file for sound event \"", event, "\": expected ", event, ".wav or ",
                             event, ".ogg in ", m_folder, "; it plays nothing"));
        return std::nullopt;
    }

    // Loads a clip on its first request and keeps the result, failures included. A missing file is
    // therefore not looked for again, and one added later is not noticed by this backend.
    const Clip* FindClip(std::string_view event)
    {
        auto it = m_clips.find(event);
        if (it == m_clips.end())
        {
            Clip clip;
            if (auto path = FindFile(event))
            {
                clip.chunk = Mix_LoadWAV(path->c_str());
                if (!clip.chunk)
                    Log::Warning(Cat("[Audio] Cannot read sound file ", *path, ": ", Mix_GetError(),
                                     "; the event \"", event, "\" plays nothing"));
            }
            clip.loop = m_looping.contains(event);
            it = m_clips.emplace(std::string(event), clip).first;
        }
        return it->second.chunk ? &it->second : nullptr;
    }

    // Caches like FindClip, with nullptr standing for a track that could not be found or read.
    Mix_Music* FindMusic(std::string_view event)
    {
        auto it = m_musics.find(event);
        if (it == m_musics.end())
        {
            Mix_Music* music = nullptr;
            if (auto path = FindFile(event))
            {
                music = Mix_LoadMUS(path->c_str());
                if (!music)
                    Log::Warning(Cat("[Audio] Cannot read music file ", *path, ": ", Mix_GetError(),
                                     "; the music event \"", event, "\" plays nothing"));
            }
            it = m_musics.emplace(std::string(event), music).first;
        }
        return it->second;
    }

    // Starts m_musicTrack from the beginning, repeating without end. On failure the track is
    // forgotten, so IsMusicPlaying answers false and switching music off and on does not try it
    // again.
    void StartMusic()
    {
        Mix_Music* music = FindMusic(m_musicTrack);
        if (!music || Mix_PlayMusic(music, -1) != 0)
        {
            if (music)
                Log::Warning(Cat("[Audio] Cannot play music \"", m_musicTrack, "\": ", Mix_GetError()));
            m_musicTrack.clear();
        }
    }

    /// "sounds.json": which events loop. Optional; a bad file is reported and ignored.
    void LoadManifest()
    {
        fs::path path = fs::path(m_folder) / kManifestFile;
        std::ifstream in(path, std::ios::binary);
        if (!in) return;
        std::stringstream text;
        text << in.rdbuf();
        // The last argument turns exceptions off; a syntax error comes back as a discarded value,
        // tested next.
        nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object())
        {
            Log::Warning(Cat("[Audio] ", path.string(),
                             " is not a JSON object of sound events; no sound loops until it is fixed"));
            return;
        }
        for (auto& [name, entry] : doc.items())
        {
            if (!entry.is_object())
            {
                Log::Warning(Cat("[Audio] ", path.string(), ": the entry \"", name,
                                 "\" must be an object such as { \"loop\": true }; it is ignored"));
                continue;
            }
            for (auto& [key, value] : entry.items())
            {
                if (key == "loop" && value.is_boolean())
                {
                    // "loop": false is accepted but stores nothing, the same as leaving the event
                    // out.
                    if (value.get<bool>()) m_looping.insert(name);
                }
                else
                    Log::Warning(Cat("[Audio] ", path.string(), ": \"", name, "\" has ",
                                     key == "loop" ? "a non-boolean" : "an unknown", " setting \"", key,
                                     "\"; only \"loop\": true or false is understood"));
            }
        }
    }

    // Differs from -1, so a voice that failed to start is not mistaken for one still waiting. It
    // exists only within StartDueVoices.
    static constexpr int kFailed = -2;

    std::string m_folder;
    bool m_ownsMixInit = false;
    std::set<std::string, std::less<>> m_looping;
    std::map<std::string, Clip, std::less<>> m_clips;
    std::map<std::string, Mix_Music*, std::less<>> m_musics;
    // Shared by sounds and music, so a name missing for both is warned about once.
    std::set<std::string, std::less<>> m_reported;
    std::vector<Voice> m_voices;
    // The handle of the voice last started on each channel, 0 for none. An entry may outlive its
    // sound, so IsAlive reads it together with Mix_Playing.
    std::array<AudioHandle, kMixerEffectChannels> m_channelOwner{};
    // Starts at 1 because 0 means "no sound" to callers.
    AudioHandle m_nextHandle = 1;
    uint64_t m_order = 0;
    std::string m_musicTrack; ///< the requested track (also while music is off)
    bool m_musicStartPending = false;
    bool m_muted = false, m_musicEnabled = true, m_paused = false;
};
} // namespace

// Carries the outcome of OpenDevice from the opening thread to the caller, which does the logging.
struct OpenedDevice
{
    bool ok = false;
    bool ownsMixInit = false;
    std::string failure; ///< what to warn about when !ok
};

namespace
{
/// Opens SDL's audio and the mixer's device: the slow part (drivers are probed, a server may be
/// asked). Logs nothing, so it can run on any thread.
OpenedDevice OpenDevice()
{
    OpenedDevice d;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        d.failure = Cat("[Audio] No audio device (", SDL_GetError(), "); the game runs without sound");
        return d;
    }
    // Missing Ogg support does not stop the opening; it only means that Mix_Quit is not owed
    // later.
    d.ownsMixInit = (Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) != 0;
    // Stereo, with a buffer of 1024 sample frames: about 23 ms at 44100 Hz.
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
    {
        d.failure =
            Cat("[Audio] Cannot open an audio device (", Mix_GetError(), "); the game runs without sound");
        if (d.ownsMixInit) Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return d;
    }
    d.ok = true;
    return d;
}

// For a device that no MixerAudio adopted. A failed open has already undone its own steps, so
// nothing is left to do then.
void CloseDevice(const OpenedDevice& d)
{
    if (!d.ok) return;
    Mix_CloseAudio();
    if (d.ownsMixInit) Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Needs a successful OpenDevice and s_mixerAlive already set; the returned object clears that flag
// when destroyed. A missing sound folder is only warned about, and requests then find no file.
std::unique_ptr<MixerAudio> AdoptDevice(const OpenedDevice& d, const std::string& soundFolder)
{
    if (Mix_AllocateChannels(kMixerEffectChannels) != kMixerEffectChannels)
        Log::Warning(Cat("[Audio] The mixer did not give ", kMixerEffectChannels, " channels"));
    std::error_code ec;
    if (!fs::is_directory(soundFolder, ec))
        Log::Warning(
            Cat("[Audio] The sound folder ", soundFolder, " does not exist; every sound will be missing"));
    return std::make_unique<MixerAudio>(soundFolder, d.ownsMixInit);
}
} // namespace

std::unique_ptr<IAudio> CreateMixerAudio(const std::string& soundFolder)
{
    if (s_mixerAlive)
    {
        Log::Warning("[Audio] A mixer backend is already open; a second one is not created");
        return nullptr;
    }
    const OpenedDevice d = OpenDevice();
    if (!d.ok)
    {
        Log::Warning(d.failure);
        return nullptr;
    }
    // Set only after a successful open, so a failed attempt does not block a later one.
    s_mixerAlive = true;
    return AdoptDevice(d, soundFolder);
}

// ---------------------------------------------------------------- opened in the background

BackgroundMixerAudio::BackgroundMixerAudio(std::string soundFolder) : m_folder(std::move(soundFolder))
{
    if (s_mixerAlive)
    {
        Log::Warning("[Audio] A mixer backend is already open; this one stays silent");
        m_failed = true;
        m_opening = false;
        return;
    }
    // Claimed before the thread starts, so no other backend can begin opening the device
    // meanwhile.
    s_mixerAlive = true;
    m_device = std::make_shared<OpenedDevice>();
    m_thread = std::thread(
        [this, device = m_device]
        {
            *device = OpenDevice();
            SDL_TLSCleanup(); // SDL's error text of this thread (the messages were copied)
            // The release store pairs with the acquire load in Ready: once Ready sees true, the
            // whole OpenedDevice is visible to it.
            m_opened.store(true, std::memory_order_release);
        });
}

BackgroundMixerAudio::~BackgroundMixerAudio()
{
    // The thread writes m_opened through this object, so destruction has to wait, even while the
    // device is still being opened.
    if (m_thread.joinable()) m_thread.join();
    if (m_real)
        m_real.reset(); // closes the device and frees the mixer for another backend
    else if (m_opening)
    {
        CloseDevice(*m_device); // opened but never used
        s_mixerAlive = false;
    }
}

// Takes the thread's result exactly once, on the first call after the device opened or failed;
// that call also logs, applies the switches and replays the queue. Later calls just tell whether
// there is a real backend.
bool BackgroundMixerAudio::Ready()
{
    if (!m_opening) return m_real != nullptr;
    if (!m_opened.load(std::memory_order_acquire)) return false;
    // Storing m_opened is the thread's last act, so this join hardly waits.
    m_thread.join();
    m_opening = false;
    if (!m_device->ok)
    {
        Log::Warning(m_device->failure);
        m_failed = true;
        m_queue.clear();
        s_mixerAlive = false;
        return false;
    }
    m_real = AdoptDevice(*m_device, m_folder);
    // The switches go in before the music and the queue, so that nothing starts while paused or
    // while its kind is off.
    m_real->SetEffectsMuted(m_muted);
    m_real->SetMusicEnabled(m_musicEnabled);
    m_real->SetPaused(m_paused);
    if (!m_musicTrack.empty()) m_real->PlayMusic(m_musicTrack);
    // A queued sound that cannot play gets no entry in m_handles, so its handle simply reads as
    // ended. The clamp covers delays that Tick counted below 0.
    for (const Pending& p : m_queue)
        if (AudioHandle real = m_real->PlaySound(p.event, p.volume, std::max(0.0f, p.delay)))
            m_handles[p.handle] = real;
    m_queue.clear();
    return true;
}

AudioHandle BackgroundMixerAudio::NextHandle()
{
    AudioHandle h = m_nextHandle++;
    if (m_nextHandle <= 0) m_nextHandle = 1;
    return h;
}

// Answers 0 for a handle that is unknown, stopped or already dropped by Tick.
AudioHandle BackgroundMixerAudio::Real(AudioHandle handle) const
{
    auto it = m_handles.find(handle);
    return it == m_handles.end() ? 0 : it->second;
}

// Callers get this class's own handles both before and after the device opens, so one handed out
// from the queue stays usable across the change.
AudioHandle BackgroundMixerAudio::PlaySound(std::string_view event, float volume, float delay)
{
    if (Ready())
    {
        const AudioHandle real = m_real->PlaySound(event, volume, delay);
        if (real == 0) return 0;
        const AudioHandle h = NextHandle();
        m_handles[h] = real;
        return h;
    }
    if (m_failed || m_muted) return 0;
    const AudioHandle h = NextHandle();
    m_queue.push_back({h, std::string(event), volume, delay > 0.0f ? delay : 0.0f});
    return h;
}

void BackgroundMixerAudio::StopSound(AudioHandle handle)
{
    if (Ready())
    {
        if (AudioHandle real = Real(handle)) m_real->StopSound(real);
        m_handles.erase(handle);
        return;
    }
    std::erase_if(m_queue, [&](const Pending& p) { return p.handle == handle; });
}

// Being const, this cannot call Ready. It answers from the queue until a non-const call has taken
// the device.
bool BackgroundMixerAudio::IsPlaying(AudioHandle handle) const
{
    if (handle == 0) return false;
    if (m_real)
    {
        const AudioHandle real = Real(handle);
        return real != 0 && m_real->IsPlaying(real);
    }
    return std::any_of(m_queue.begin(), m_queue.end(), [&](const Pending& p) { return p.handle == handle; });
}

void BackgroundMixerAudio::PlayMusic(std::string_view event)
{
    if (Ready()) return m_real->PlayMusic(event);
    if (!m_failed) m_musicTrack = std::string(event);
}

void BackgroundMixerAudio::StopMusic()
{
    if (Ready()) return m_real->StopMusic();
    m_musicTrack.clear();
}

bool BackgroundMixerAudio::IsMusicPlaying() const
{
    if (m_real) return m_real->IsMusicPlaying();
    return !m_failed && m_musicEnabled && !m_musicTrack.empty(); // starts once the device is open
}

void BackgroundMixerAudio::SetEffectsMuted(bool muted)
{
    // Stored before Ready, since this very call may be the one that takes the device and applies
    // m_muted. SetMusicEnabled and SetPaused keep the same order.
    m_muted = muted;
    if (Ready()) return m_real->SetEffectsMuted(muted);
    if (muted) m_queue.clear();
}

bool BackgroundMixerAudio::AreEffectsMuted() const
{
    return m_real ? m_real->AreEffectsMuted() : m_muted;
}

void BackgroundMixerAudio::SetMusicEnabled(bool enabled)
{
    m_musicEnabled = enabled;
    if (Ready()) m_real->SetMusicEnabled(enabled);
}

bool BackgroundMixerAudio::IsMusicEnabled() const
{
    return m_real ? m_real->IsMusicEnabled() : m_musicEnabled;
}

void BackgroundMixerAudio::SetPaused(bool paused)
{
    m_paused = paused;
    if (Ready()) m_real->SetPaused(paused);
}

void BackgroundMixerAudio::Tick(float realDelta)
{
    if (Ready())
    {
        m_real->Tick(realDelta);
        // Drops the handles of ended sounds, which keeps the map from growing with each sound
        // played.
        std::erase_if(m_handles, [&](const auto& h) { return !m_real->IsPlaying(h.second); });
        return;
    }
    // With a delay of 0.5 s and 0.2 s of ticks before the device opens, Ready passes on the
    // remaining 0.3 s.
    if (!m_paused && realDelta > 0.0f)
        for (Pending& p : m_queue)
            p.delay -= realDelta; // counted while waiting, so a delayed sound keeps its moment
}
