// The SDL2_mixer backend on SDL's dummy audio driver (which consumes sound in real time, silently).
#include "engine/core/Log.h"
#include "engine/platform/audio/AudioBackends.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Builds a mono 16-bit PCM WAV in memory and writes it in one go. For 0.15 s at 22050 Hz that is
// 3307 frames, the half frame being cut off, so 6614 bytes of samples and 6650 in the RIFF size
// field.
void WriteTone(const fs::path& path, double seconds)
{
    const int rate = 22050;
    const uint32_t frames = uint32_t(seconds * rate);
    std::vector<uint8_t> b;
    // Appends the low `bytes` bytes of `v`, lowest first, because WAV numbers are little-endian
    // whatever the host's byte order.
    auto put = [&](uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own eight leading bytes: 36 for the rest of the headers, plus
    // two per frame.
    put(36 + frames * 2, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // In order: format chunk length, PCM, one channel, sample rate, bytes per second, bytes per
    // frame, bits per sample. The rate and size fields must change together if the sample format
    // does.
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(frames * 2, 4);
    // The sample goes through int16_t first so that negative values keep their two's complement
    // bits when widened for `put`.
    for (uint32_t i = 0; i < frames; ++i)
        put(uint16_t(int16_t(8000 * std::sin(i * 0.1))), 2);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read straight after.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

/// Ticks the backend with real time until `done` holds or `seconds` have passed.
bool TickUntil(IAudio& audio, const std::function<bool()>& done, double seconds)
{
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (!done())
    {
        auto now = std::chrono::steady_clock::now();
        // The time limit is looked at only after `done`, so a condition that already holds
        // succeeds without a single tick.
        if (std::chrono::duration<double>(now - start).count() > seconds) return false;
        // Delays advance by the ticked time while the driver plays in real time, so passing the
        // measured time keeps the two in step.
        audio.Tick(std::chrono::duration<float>(now - last).count());
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The condition never holds, so this ticks for the whole time and the false result is expected.
void Wait(IAudio& audio, double seconds)
{
    TickUntil(
        audio, [] { return false; }, seconds);
}

// Gives each test its own folder of generated sounds. Opening the backend is left to the test, so
// it can change the files or start capturing the log first.
class MixerAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be set before a backend opens, since SDL picks its driver then; the 1 replaces a
        // value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_dir = fs::temp_directory_path() /
                ("jw_mixer_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        // The lengths matter to the tests: beep, hum and tune are shorter than the waits used on
        // them, so only looping or a pause can keep them going, while long outlasts the pool test.
        WriteTone(m_dir / "beep.wav", 0.15);
        WriteTone(m_dir / "long.wav", 3.0);
        WriteTone(m_dir / "hum.wav", 0.1);
        WriteTone(m_dir / "tune.wav", 0.5);
        // The file exists under a sound's name but has no WAV header, so it can be found but not
        // loaded.
        WriteText(m_dir / "broken.wav", "this is not a sound");
        WriteText(m_dir / "sounds.json", R"({ "hum": { "loop": true }, "beep": { "loop": false } })");
    }
    void TearDown() override
    {
        // The backend goes before its files, and its device must be free before the next test
        // opens one.
        audio.reset();
        // With an error code, a failed cleanup does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // Hands the backend over through the member because ASSERT_NE needs a function that returns
    // void.
    void Open()
    {
        audio = CreateMixerAudio(m_dir.string());
        ASSERT_NE(audio, nullptr) << "the dummy audio driver should always open";
    }

    fs::path m_dir;
    std::unique_ptr<IAudio> audio;
};
} // namespace

TEST_F(MixerAudioTest, HandleLivesWhileTheSoundPlaysAndEndsWithIt)
{
    Open();
    AudioHandle a = audio->PlaySound("beep", 1.0f, 0.0f);
    AudioHandle b = audio->PlaySound("beep", 0.5f, 0.0f);
    ASSERT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio->IsPlaying(a));
    EXPECT_TRUE(audio->IsPlaying(b));

    // No tick comes between the stop and the check, so stopping must take effect at once.
    audio->StopSound(b);
    EXPECT_FALSE(audio->IsPlaying(b));
    EXPECT_TRUE(audio->IsPlaying(a));

    EXPECT_TRUE(TickUntil(
        *audio, [&] { return !audio->IsPlaying(a); }, 2.0))
        << "a 0.15 s sound never ended";
    audio->StopSound(a); // stopping an ended or unknown handle is harmless
    audio->StopSound(12345);
    EXPECT_FALSE(audio->IsPlaying(0));

    // The new sound may take the channel the first one left, and the old handle must still not
    // report it as its own.
    AudioHandle c = audio->PlaySound("beep", 1.0f, 0.0f);
    EXPECT_NE(c, a) << "handles are not reused";
    EXPECT_FALSE(audio->IsPlaying(a));
}

TEST_F(MixerAudioTest, LoopingEventsPlayUntilStopped)
{
    Open();
    AudioHandle hum = audio->PlaySound("hum", 1.0f, 0.0f);
    AudioHandle beep = audio->PlaySound("beep", 1.0f, 0.0f);
    // Half a second is several times the length of either file, so beep shows what happens to hum
    // without the loop setting.
    Wait(*audio, 0.5);
    EXPECT_TRUE(audio->IsPlaying(hum)) << "marked as a loop in sounds.json";
    EXPECT_FALSE(audio->IsPlaying(beep));
    audio->StopSound(hum);
    EXPECT_FALSE(audio->IsPlaying(hum));
}

TEST_F(MixerAudioTest, DelayIsCountedByTicksAndHeldWhilePaused)
{
    Open();
    AudioHandle h = audio->PlaySound("beep", 1.0f, 0.3f);
    ASSERT_NE(h, 0);
    EXPECT_TRUE(audio->IsPlaying(h)) << "waiting for its delay counts as playing";
    audio->SetPaused(true);
    // Far more than the 0.3 s delay: if paused ticks counted, the beep would be due at once. The
    // sleep then shows that wall time does not count either.
    audio->Tick(5.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(audio->IsPlaying(h));
    audio->SetPaused(false);
    // Leaves 0.1 s of the delay; the next 0.2 s tick passes its end.
    audio->Tick(0.2f);
    EXPECT_TRUE(audio->IsPlaying(h));
    audio->Tick(0.2f); // due now: starts, then plays its 0.15 s
    EXPECT_TRUE(audio->IsPlaying(h));
    EXPECT_TRUE(TickUntil(
        *audio, [&] { return !audio->IsPlaying(h); }, 2.0));

    // A playing sound holds still while paused, and one started while paused waits for the resume.
    AudioHandle held = audio->PlaySound("beep", 1.0f, 0.0f);
    audio->SetPaused(true);
    AudioHandle queued = audio->PlaySound("beep", 1.0f, 0.0f);
    // Longer than the 0.15 s beep, so both would have ended had the pause not held them.
    Wait(*audio, 0.4);
    EXPECT_TRUE(audio->IsPlaying(held));
    EXPECT_TRUE(audio->IsPlaying(queued));
    audio->SetPaused(false);
    EXPECT_TRUE(TickUntil(
        *audio, [&] { return !audio->IsPlaying(held) && !audio->IsPlaying(queued); }, 2.0));
}

TEST_F(MixerAudioTest, MutingEffectsStopsThemAndRefusesNewOnes)
{
    Open();
    AudioHandle hum = audio->PlaySound("hum", 1.0f, 0.0f);
    // Still in its delay when effects are muted, so muting must drop waiting sounds as well as
    // playing ones.
    AudioHandle later = audio->PlaySound("beep", 1.0f, 1.0f);
    audio->PlayMusic("tune");
    audio->SetEffectsMuted(true);
    EXPECT_TRUE(audio->AreEffectsMuted());
    EXPECT_FALSE(audio->IsPlaying(hum));
    EXPECT_FALSE(audio->IsPlaying(later));
    EXPECT_EQ(audio->PlaySound("beep", 1.0f, 0.0f), 0);
    EXPECT_TRUE(audio->IsMusicPlaying()) << "muting effects leaves the music alone";

    audio->SetEffectsMuted(false);
    AudioHandle again = audio->PlaySound("beep", 1.0f, 0.0f);
    EXPECT_NE(again, 0);
    EXPECT_TRUE(audio->IsPlaying(again));
}

TEST_F(MixerAudioTest, MusicSwitchesOffAndBackOnFromItsBeginning)
{
    Open();
    EXPECT_TRUE(audio->IsMusicEnabled());
    EXPECT_FALSE(audio->IsMusicPlaying());
    audio->PlayMusic("tune");
    EXPECT_TRUE(audio->IsMusicPlaying());
    // Runs past the end of the 0.5 s tune.
    Wait(*audio, 0.7);
    EXPECT_TRUE(audio->IsMusicPlaying()) << "music loops";

    audio->SetMusicEnabled(false);
    EXPECT_FALSE(audio->IsMusicEnabled());
    EXPECT_FALSE(audio->IsMusicPlaying());
    audio->PlayMusic("tune"); // requested while off: waits for music to be switched on
    EXPECT_FALSE(audio->IsMusicPlaying());
    audio->SetMusicEnabled(true);
    EXPECT_TRUE(audio->IsMusicPlaying());
    audio->PlayMusic("tune"); // already playing: keeps playing
    EXPECT_TRUE(audio->IsMusicPlaying());

    audio->SetPaused(true);
    EXPECT_TRUE(audio->IsMusicPlaying()) << "held, not stopped, while minimised";
    audio->SetPaused(false);
    EXPECT_TRUE(audio->IsMusicPlaying());

    audio->StopMusic();
    EXPECT_FALSE(audio->IsMusicPlaying());
    // Switching music on starts a remembered track, so this off and on shows that StopMusic forgot
    // it.
    audio->SetMusicEnabled(false);
    audio->SetMusicEnabled(true);
    EXPECT_FALSE(audio->IsMusicPlaying()) << "a stopped track does not come back";
}

TEST_F(MixerAudioTest, MissingOrBadFilesAreReportedOncePerEvent)
{
    Open();
    Log::Capture log;
    // Each bad name is asked for twice; the counts of 1 below show that the repeat fails silently.
    EXPECT_EQ(audio->PlaySound("nothing_here", 1.0f, 0.0f), 0);
    EXPECT_EQ(audio->PlaySound("nothing_here", 1.0f, 0.0f), 0);
    EXPECT_EQ(audio->PlaySound("broken", 1.0f, 0.0f), 0);
    EXPECT_EQ(audio->PlaySound("broken", 1.0f, 0.0f), 0);
    EXPECT_EQ(audio->PlaySound("../beep", 1.0f, 0.0f), 0);
    audio->PlayMusic("no_tune");
    audio->PlayMusic("no_tune");
    EXPECT_FALSE(audio->IsMusicPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"nothing_here\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "broken.wav"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"../beep\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"no_tune\""), 1);

    // A missing track leaves the music that plays alone.
    audio->PlayMusic("tune");
    audio->PlayMusic("no_tune");
    EXPECT_TRUE(audio->IsMusicPlaying());
}

TEST_F(MixerAudioTest, FullPoolGivesTheOldestOneShotsChannelAndSparesLoops)
{
    Open();
    AudioHandle loop = audio->PlaySound("hum", 1.0f, 0.0f);
    std::vector<AudioHandle> shots;
    // Together with the loop this asks for one channel more than the pool has, so exactly one
    // sound must give way. The loop is the oldest of all, so age alone would have picked it.
    for (int i = 0; i < kMixerEffectChannels; ++i)
        shots.push_back(audio->PlaySound("long", 1.0f, 0.0f));
    for (AudioHandle h : shots)
        EXPECT_NE(h, 0);
    EXPECT_TRUE(audio->IsPlaying(loop));
    EXPECT_FALSE(audio->IsPlaying(shots[0])) << "the oldest one-shot gave way";
    for (size_t i = 1; i < shots.size(); ++i)
        EXPECT_TRUE(audio->IsPlaying(shots[i])) << i;
}

TEST_F(MixerAudioTest, BadManifestIsReportedAndOnlyOneBackendOpens)
{
    // The closing brace is missing, so the manifest as a whole fails to parse and gives one
    // warning.
    WriteText(m_dir / "sounds.json", R"({ "hum": { "loop": "yes" }, "beep": 3 )");
    {
        Log::Capture log;
        Open();
        EXPECT_EQ(log.Count(LogLevel::Warning, "sounds.json"), 1);
        EXPECT_EQ(CreateMixerAudio(m_dir.string()), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Warning, "already open"), 1);
    }
    AudioHandle hum = audio->PlaySound("hum", 1.0f, 0.0f);
    EXPECT_TRUE(TickUntil(
        *audio, [&] { return !audio->IsPlaying(hum); }, 2.0))
        << "no loop without a good manifest";

    // Now the JSON parses and only the entries are wrong, so each gets its own warning.
    WriteText(m_dir / "sounds.json", R"({ "hum": { "loop": "yes" }, "beep": 3 })");
    // Open creates the new backend before assigning it, so the old one must be released first or
    // the creation is refused.
    audio.reset();
    Log::Capture log;
    Open();
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"hum\" has a non-boolean setting \"loop\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "entry \"beep\" must be an object"), 1);
}

TEST_F(MixerAudioTest, OpenedInTheBackgroundItKeepsEveryRequestUntilTheDeviceIsOpen)
{
    // Requests made before the device opens: they hold until it does (there is no way to hold the
    // thread here, so whatever came after it opened was played directly: both end the same).
    auto background = std::make_unique<BackgroundMixerAudio>(m_dir.string());
    // Keeps the concrete type for Ready and Failed after ownership moves to `audio`; the object
    // itself stays where it is.
    BackgroundMixerAudio& b = *background;
    AudioHandle loop = b.PlaySound("hum", 1.0f, 0.0f);
    AudioHandle stopped = b.PlaySound("long", 1.0f, 0.0f);
    AudioHandle later = b.PlaySound("beep", 1.0f, 0.3f);
    b.PlayMusic("tune");
    ASSERT_NE(loop, 0);
    EXPECT_TRUE(b.IsPlaying(loop)) << "queued or playing";
    // At 3 s this sound could not have ended by itself yet, so the stop is what ends it.
    b.StopSound(stopped);
    EXPECT_FALSE(b.IsPlaying(stopped));
    EXPECT_TRUE(b.IsMusicPlaying());
    EXPECT_EQ(CreateMixerAudio(m_dir.string()), nullptr) << "one mixer backend at a time";

    audio = std::move(background);
    ASSERT_TRUE(TickUntil(
        *audio, [&] { return b.Ready(); }, 5.0))
        << "the dummy device never opened";
    EXPECT_FALSE(b.Failed());
    // The handle given out before the device opened must still name the same sound afterwards.
    EXPECT_TRUE(b.IsPlaying(loop)) << "the loop from sounds.json plays";
    EXPECT_FALSE(b.IsPlaying(stopped));
    EXPECT_TRUE(b.IsMusicPlaying());
    EXPECT_TRUE(TickUntil(
        *audio, [&] { return !b.IsPlaying(later); }, 3.0))
        << "the delayed beep played and ended";
    b.StopSound(loop);
    EXPECT_FALSE(b.IsPlaying(loop));

    // Destroys the object behind `b`, which must not be used from here on.
    audio.reset();
    Open(); // the device was given back
}

TEST_F(MixerAudioTest, OpenedInTheBackgroundMutedItQueuesNothingAndAFailedDeviceStaysSilent)
{
    {
        // Lives in its own block because it must be gone before the second backend below is made.
        BackgroundMixerAudio b(m_dir.string());
        b.SetEffectsMuted(true);
        EXPECT_EQ(b.PlaySound("beep"), 0);
        EXPECT_TRUE(b.AreEffectsMuted());
        ASSERT_TRUE(TickUntil(
            b, [&] { return b.Ready(); }, 5.0));
        EXPECT_TRUE(b.AreEffectsMuted()) << "the switch reached the device";
        EXPECT_EQ(b.PlaySound("beep"), 0);
    }
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Starts before the backend exists, so the warning is caught however early the opening fails.
    Log::Capture log;
    BackgroundMixerAudio b(m_dir.string());
    // The handle is not checked: the device may or may not have failed by now.
    b.PlaySound("beep");
    EXPECT_TRUE(TickUntil(
        b, [&] { return b.Failed(); }, 5.0));
    EXPECT_EQ(log.Count(LogLevel::Warning, "runs without sound"), 1);
    EXPECT_EQ(b.PlaySound("beep"), 0);
    EXPECT_FALSE(b.IsMusicPlaying());
    // The environment belongs to the whole process, so the working driver is put back.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}
