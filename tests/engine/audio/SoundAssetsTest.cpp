// The committed sounds: one per event the game plays, clean levels, and exactly the generator's output.
#include "../../../tools/soundgen/SoundEvents.h"
#ifdef JW_HAVE_SOUNDGEN
#include "soundgen/Sounds.h"
#endif

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using SoundGen::EventKind;
using SoundGen::kSoundEvents;

namespace
{
// Built from the source root given at compile time, so the tests do not depend on the working
// directory.
const fs::path kSoundDir = fs::path(JW_SOURCE_DIR) / "assets" / "Sounds";

// A file that cannot be opened gives an empty vector, not an error; the callers rely on that to
// fail their own checks.
std::vector<uint8_t> ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number of up to 4 bytes, starting from its last byte: 44 AC in the file
// becomes 0xAC44 = 44100. There is no bounds check, so the caller must make sure that at + bytes
// stays inside the buffer.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + size_t(i)];
    return v;
}

struct Pcm
{
    int rate = 0, channels = 0;
    std::vector<int16_t> samples; // interleaved
    // The sample count covers all channels, so it is divided by both: 88200 samples in 2 channels
    // at 44100 Hz last 1 s. The default Pcm has no channels and gives 0.
    double Seconds() const { return channels ? double(samples.size()) / channels / rate : 0; }
};

/// Reads the plain 16-bit PCM WAV the generator writes; empty on anything else.
Pcm ReadWav(const fs::path& p)
{
    auto b = ReadBytes(p);
    Pcm pcm;
    // The size test must stay first, because the reads after it use fixed offsets in a 44-byte
    // header. Format 1 means PCM, and the data size has to equal the rest of the file, so a WAV
    // with extra chunks is turned down too.
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt " || Le(b, 20, 2) != 1 || Le(b, 34, 2) != 16 ||
        std::string(b.begin() + 36, b.begin() + 40) != "data" || Le(b, 40, 4) != b.size() - 44)
        return pcm;
    pcm.channels = int(Le(b, 22, 2));
    pcm.rate = int(Le(b, 24, 4));
    // Each pair of bytes is one sample, and the cast brings back the sign: FF FF becomes -1. An
    // odd last byte is left out.
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        pcm.samples.push_back(int16_t(Le(b, i, 2)));
    return pcm;
}
} // namespace

TEST(SoundAssetsTest, EveryEventHasACleanFileOfTheRightKind)
{
    for (const auto& e : kSoundEvents)
    {
        SCOPED_TRACE(std::string(e.name));
        Pcm pcm = ReadWav(kSoundDir / (std::string(e.name) + ".wav"));
        // Ends the whole test at the first bad file, and so protects the divisions by the sample
        // count and the frame lookups below.
        ASSERT_FALSE(pcm.samples.empty()) << "missing or not a 16-bit PCM WAV; run soundgen";
        double seconds = pcm.Seconds();
        // Music alone gets the long range; looping sounds share the 0.1 to 4 s limit with the
        // effects.
        if (e.kind == EventKind::Music)
            EXPECT_TRUE(seconds >= 8.0 && seconds <= 20.0) << seconds << " s";
        else
            EXPECT_TRUE(seconds >= 0.1 && seconds <= 4.0) << seconds << " s";

        int peak = 0;
        double sum = 0;
        for (int16_t s : pcm.samples)
        {
            // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
            peak = std::max(peak, std::abs(int(s)));
            sum += s;
        }
        EXPECT_LT(peak, 32000) << "too close to clipping";
        EXPECT_GT(peak, 3000) << "nearly silent";
        EXPECT_LT(std::abs(sum / double(pcm.samples.size())), 20.0) << "DC offset";

        // One-shots start and end in silence (no click); loops have no jump at the loop point larger
        // than the steps inside the loop.
        const int ch = pcm.channels;
        const size_t frames = pcm.samples.size() / size_t(ch);
        for (int c = 0; c < ch; ++c)
        {
            // Picks one channel out of the interleaved samples: in stereo, frame 3 of channel 1 is
            // index 3 × 2 + 1 = 7.
            auto at = [&](size_t frame) { return int(pcm.samples[frame * size_t(ch) + size_t(c)]); };
            if (e.kind == EventKind::Effect)
            {
                EXPECT_LE(std::abs(at(0)), 64);
                EXPECT_LE(std::abs(at(frames - 1)), 64);
                continue;
            }
            // The largest step between neighbouring frames is the measure for the seam: if it is
            // 500, a jump of 500 from the last frame to the first passes and 501 fails. Music goes
            // through this check as well.
            int maxStep = 0;
            for (size_t i = 1; i < frames; ++i)
                maxStep = std::max(maxStep, std::abs(at(i) - at(i - 1)));
            EXPECT_LE(std::abs(at(0) - at(frames - 1)), maxStep) << "seam at the loop point";
        }
    }
}

TEST(SoundAssetsTest, ManifestLoopsExactlyTheLoopingEvents)
{
    auto bytes = ReadBytes(kSoundDir / "sounds.json");
    // With exceptions turned off, malformed or empty input gives a discarded value, so a missing
    // manifest fails the is_object check and does not throw.
    auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    ASSERT_TRUE(doc.is_object());
    for (const auto& e : kSoundEvents)
    {
        // An event that is absent, or has no "loop" field, counts as not looping. Music must
        // therefore not be marked as a loop here.
        bool loops = doc.contains(e.name) && doc[std::string(e.name)].value("loop", false);
        EXPECT_EQ(loops, e.kind == EventKind::Loop) << e.name;
    }
}

TEST(SoundAssetsTest, GamePlaysOnlyListedEvents)
{
    // Literal event names in the game's calls, and the screwing table's names.
    std::set<std::string> listed;
    for (const auto& e : kSoundEvents)
        listed.insert(std::string(e.name));
    // \s also matches line breaks, so a name on the line after the bracket is found. A name passed
    // in a variable is not.
    const std::regex call(R"((?:PlaySound|PlayMusic)\s*\(\s*"([^"]+)\")");
    // Catches names in tables, away from any call. A literal screwing name inside a PlaySound call
    // matches both patterns and is counted twice.
    const std::regex screwing(R"("(screwing_[a-z]+)\")");
    int found = 0;
    fs::path game = fs::path(JW_SOURCE_DIR) / "src" / "game";
    if (!fs::exists(game)) GTEST_SKIP() << "no game sources";
    for (const auto& f : fs::recursive_directory_iterator(game))
    {
        if (!f.is_regular_file() || (f.path().extension() != ".cpp" && f.path().extension() != ".h"))
            continue;
        auto bytes = ReadBytes(f.path());
        std::string text(bytes.begin(), bytes.end());
        for (const std::regex* re : {&call, &screwing})
            for (std::sregex_iterator it(text.begin(), text.end(), *re), end; it != end; ++it)
            {
                ++found;
                EXPECT_TRUE(listed.contains((*it)[1].str()))
                    << f.path().filename().string() << " plays \"" << (*it)[1].str()
                    << "\", which has no sound: add it to tools/soundgen/SoundEvents.h with a recipe";
            }
    }
    // Reported but not checked: the test also passes when no use was found.
    RecordProperty("event_uses_found", found);
}

#ifdef JW_HAVE_SOUNDGEN
TEST(SoundAssetsTest, GeneratorIsDeterministicAndMatchesTheCommittedFiles)
{
    auto first = SoundGen::GenerateAll();
    auto second = SoundGen::GenerateAll();
    // Both sizes are asserted because the loop uses one index for both lists. The generator
    // returns one file more than there are events.
    ASSERT_EQ(first.size(), kSoundEvents.size() + 1);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        SCOPED_TRACE(first[i].fileName);
        EXPECT_TRUE(first[i].bytes == second[i].bytes) << "two runs gave different bytes";
        // A missing file reads as empty and so differs from any output that has bytes. Comparing
        // inside EXPECT_TRUE keeps the raw bytes out of the failure message.
        EXPECT_TRUE(ReadBytes(kSoundDir / first[i].fileName) == first[i].bytes)
            << "the committed file is not the generator's output; run soundgen";
    }
}
#endif
