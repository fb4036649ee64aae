// The recipes of the game's sounds: wooden knocks for planks and the board, small metal clinks for
// screws, ratchet loops for screwing, bells for stars, coins and the gallery, and a warm music loop.
#include "soundgen/Sounds.h"
#include "soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace SoundGen
{
namespace
{
constexpr int kEffectRate = 44100;
constexpr int kMusicRate = 22050;

uint64_t SeedOf(std::string_view name)
{
    uint64_t h = 1469598103934665603ull; // FNV-1a: each sound its own noise, independent of the others
    for (char c : name)
        h = (h ^ uint8_t(c)) * 1099511628211ull;
    return h;
}

/// A plank landing: a low thump of the board under it and the plank's own wooden ring.
void WoodImpact(Buffer& b, RandomSource& rng, double t, double amp, double pitch)
{
    Strike(b, t,
           {{95 * pitch, 1.0, 0.085, 150 * pitch, 0.018},
            {310 * pitch, 0.50, 0.060},
            {720 * pitch, 0.34, 0.038},
            {1230 * pitch, 0.20, 0.024},
            {2100 * pitch, 0.09, 0.014}},
           amp);
    NoiseBurst(b, rng, t, 0.08, 0.0005, 0.011, 0.45 * amp, {2600, 120});
}

Buffer PlankDrop(RandomSource& rng)
{
    Buffer b(kEffectRate, 0.70, false);
    WoodImpact(b, rng, 0.000, 1.00, 1.00);
    WoodImpact(b, rng, 0.125, 0.42, 1.04); // the bounce back into place
    WoodImpact(b, rng, 0.195, 0.16, 1.07); // and it settles
    FinishOneShot(b, 0.80, 0.05);
    return b;
}

Buffer BoardThump(RandomSource& rng)
{
    Buffer b(kEffectRate, 0.55, false);
    Strike(b, 0.0,
           {{62, 1.0, 0.14, 112, 0.025},
            {190, 0.45, 0.085},
            {430, 0.25, 0.05},
            {860, 0.11, 0.028},
            {1500, 0.04, 0.015}},
           1.0, 0.0015);
    NoiseBurst(b, rng, 0.0, 0.10, 0.001, 0.02, 0.35, {900, 60});
    FinishOneShot(b, 0.85, 0.05);
    return b;
}

Buffer Whoosh(RandomSource& rng)
{
    Buffer b(kEffectRate, 0.65, false);
    // Rises quickly, peaks at 40 %, trails off: air moving past a board sliding by.
    auto shape = [](double u)
    {
        double w = u < 0.4 ? u / 0.4 * 0.5 : 0.5 + (u - 0.4) / 0.6 * 0.5;
        double s = std::sin(3.141592653589793 * w);
        return s * s;
    };
    SweptNoise(
        b, rng, 0.0, 0.65, 1.1, [&](double u) { return 320.0 * std::pow(5.5, shape(u)); },
        [&](double u) { return shape(u); });
    SweptNoise(
        b, rng, 0.0, 0.65, 1.6, [&](double u) { return 900.0 * std::pow(4.0, shape(u)); },
        [&](double u) { return 0.35 * shape(u) * shape(u); });
    FinishOneShot(b, 0.60, 0.03);
    return b;
}

/// One small metal clink: the inharmonic ring of a little steel rod, and the tick of the contact.
void Clink(Buffer& b, RandomSource& rng, double t, double amp, double f0)
{
    Strike(b, t, {{f0, 1.0, 0.045}, {f0 * 2.76, 0.50, 0.022}, {f0 * 5.40, 0.22, 0.011}}, amp, 0.0002);
    NoiseBurst(b, rng, t, 0.01, 0.0001, 0.0018, 0.30 * amp, {0, 3000});
}

Buffer ScrewDropping(RandomSource& rng)
{
    // The screw falls for a quarter of a second, lands and bounces a few times in its hole.
    Buffer b(kEffectRate, 0.60, false);
    const double times[] = {0.200, 0.262, 0.306, 0.337, 0.358};
    const double amps[] = {1.0, 0.55, 0.34, 0.21, 0.12};
    for (int i = 0; i < 5; ++i)
        Clink(b, rng, times[i], amps[i], 2900.0 * rng.Range(0.96f, 1.04f));
    Strike(b, 0.200, {{820, 0.45, 0.020}, {1900, 0.15, 0.010}}, 1.0); // the tip finds the wood
    FinishOneShot(b, 0.60, 0.03);
    return b;
}

/// A ratchet driver turning a screw into wood: a motor whir, the clicks of the pawl and the rub of the
/// thread. Better ratings turn faster, whir higher and click brighter. Exactly one second, periodic in
/// every part, so the loop has no seam.
Buffer Screwing(RandomSource& rng, int rating)
{
    const int clicksPerSecond[] = {8, 10, 13, 16, 20};
    const int whirHz[] = {92, 110, 131, 156, 185};
    const double bright = rating / 4.0;
    const int clicks = clicksPerSecond[rating];
    Buffer b(kEffectRate, 1.0, true);
    const size_t n = b.Size();

    double phases[10];
    for (double& p : phases)
        p = kTwoPi * rng.Value();
    for (size_t i = 0; i < n; ++i)
    {
        double t = double(i) / b.rate;
        double v = 0;
        for (int k = 1; k <= 10; ++k)
            v += std::sin(kTwoPi * whirHz[rating] * k * t + phases[k - 1]) /
                 std::pow(double(k), 1.9 - 0.7 * bright);
        double wobble = 1.0 + 0.15 * std::sin(kTwoPi * 2.0 * t);
        double turn = 0.7 + 0.3 * std::cos(kTwoPi * clicks * t);
        b.s[i] += 0.12 * wobble * turn * v;
    }

    // Thread rubbing on wood: periodic noise, band-passed over two passes so the filter is settled.
    std::vector<double> noise(n);
    for (double& v : noise)
        v = 2.0 * rng.Value() - 1.0;
    BandPass bp;
    bp.Set(900.0 + 1100.0 * bright, 0.9, b.rate);
    for (size_t i = 0; i < 2 * n; ++i)
    {
        double y = bp.Step(noise[i % n]);
        if (i < n) continue;
        size_t j = i - n;
        double sinceClick = std::fmod(double(j) / b.rate * clicks, 1.0) / clicks;
        b.s[j] += 0.5 * y * (0.45 + 0.55 * std::exp(-sinceClick / 0.03));
    }

    for (int c = 0; c < clicks; ++c)
    {
        double t = (c + rng.Range(-0.05f, 0.05f)) / clicks;
        double amp = rng.Range(0.8f, 1.0f);
        Strike(b, t,
               {{2300 + 1000 * bright, 0.55, 0.006},
                {3900 + 1800 * bright, 0.30 + 0.15 * bright, 0.0035},
                {640 + 80 * bright, 0.45, 0.014}},
               amp, 0.0002);
        NoiseBurst(b, rng, t, 0.012, 0.0003, 0.0015, 0.35 * amp, {0, 1800});
    }
    // Round off the click peaks a little, so the loop sounds fuller at a peak that leaves room for the
    // other screws of the plank playing the same loop at the same time.
    FinishLoop(b, 1.0);
    for (double& v : b.s)
        v = std::tanh(1.8 * v) / std::tanh(1.8);
    FinishLoop(b, 0.32);
    return b;
}

Buffer StarPling(RandomSource&)
{
    Buffer b(kEffectRate, 0.80, false);
    Bell(b, 0.000, 1568.0, 2.0, 2.4, 0.06, 0.12, 0.26, 1.0);  // G6, glassy
    Bell(b, 0.000, 3136.0, 1.0, 0.8, 0.03, 0.0, 0.10, 0.22);  // its sparkle an octave up
    Bell(b, 0.045, 2349.3, 2.0, 1.6, 0.05, 0.12, 0.20, 0.45); // and a fifth above, just after
    FinishOneShot(b, 0.60, 0.08);
    return b;
}

Buffer CoinReward(RandomSource& rng)
{
    Buffer b(kEffectRate, 1.10, false);
    // A handful of coins tumbling onto the pile...
    double t = 0.03;
    for (int i = 0; i < 10; ++i)
    {
        double f0 = rng.Range(3000.0f, 4500.0f);
        double amp = 0.55 * std::pow(0.86, i) * rng.Range(0.7f, 1.0f);
        Strike(b, t, {{f0, 1.0, 0.07}, {f0 * 1.59, 0.55, 0.045}, {f0 * 2.14, 0.3, 0.03}}, amp, 0.0002);
        NoiseBurst(b, rng, t, 0.008, 0.0001, 0.0012, 0.25 * amp, {0, 4000});
        t += rng.Range(0.035f, 0.07f);
    }
    // ...over a bright rising arpeggio.
    const double notes[] = {84, 88, 91, 96}; // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i)
        Bell(b, 0.06 * i, Midi(notes[i]), 2.0, 1.2, 0.05, 0.1, 0.22 + 0.06 * i, 0.45);
    FinishOneShot(b, 0.65, 0.10);
    return b;
}

/// A warm chime tone: a few partials, the upper ones slightly stretched and short.
void Chime(Buffer& b, double t, double freq, double amp, double decay)
{
    Strike(b, t,
           {{freq, 1.0, decay},
            {freq * 2.0, 0.30, decay * 0.45},
            {freq * 3.0, 0.12, decay * 0.22},
            {freq * 4.2, 0.07, decay * 0.11}},
           amp, 0.0015);
}

/// A soft sustained chord tone with a slow swell.
void PadTone(Buffer& b, double t0, double hold, double freq, double amp, double detuneCents,
             double attack = 0.5, double release = 0.6)
{
    long start = b.Index(t0);
    long count = long((hold + release * 6.0) * b.rate);
    if (b.wrap) count = std::min(count, long(b.Size()));
    const double gains[] = {1.0, 0.45, 0.25, 0.12, 0.06};
    double f = freq * std::pow(2.0, detuneCents / 1200.0);
    for (long i = 0; i < count; ++i)
    {
        double t = double(i) / b.rate;
        double rise = t < attack ? std::sin(0.5 * 3.141592653589793 * t / attack) : 1.0;
        double env = rise * rise * (t < hold ? 1.0 : std::exp(-(t - hold) / release));
        double v = 0;
        for (int k = 0; k < 5; ++k)
            v += gains[k] * std::sin(kTwoPi * f * (k + 1) * t);
        b.Add(start + i, amp * env * v);
    }
}

Buffer GalleryUnlock(RandomSource& rng)
{
    Buffer b(kEffectRate, 1.80, false);
    const double notes[] = {77, 81, 84, 89}; // F5 A5 C6 F6
    for (int i = 0; i < 4; ++i)
        Chime(b, 0.09 * i, Midi(notes[i]), 0.55, 0.55 + 0.1 * i);
    for (double note : {65.0, 69.0, 72.0})
        PadTone(b, 0.0, 0.5, Midi(note), 0.07, 0.0, 0.2, 0.35);
    for (int i = 0; i < 6; ++i) // a little glitter as it settles
    {
        double f = rng.Range(3500.0f, 6000.0f);
        Strike(b, rng.Range(0.30f, 1.0f), {{f, 1.0, 0.05}, {f * 2.3, 0.3, 0.02}}, 0.06, 0.0003);
    }
    FinishOneShot(b, 0.65, 0.15);
    return b;
}

Buffer FinalPieceReveal(RandomSource& rng)
{
    // In time with the reveal: lift (0-1 s), the pieces gather (1 s), spin with a run (from 1.16 s),
    // the whole object replaces them (2.3 s) with a warm chord.
    Buffer b(kEffectRate, 3.60, false);
    SweptNoise(
        b, rng, 0.0, 1.05, 1.3, [](double u) { return 300.0 * std::pow(8.0, u); },
        [](double u) { return 0.5 * u * u * std::min(1.0, (1.0 - u) / 0.05); });
    SineSweep(
        b, 0.0, 1.05, [](double u) { return 220.0 * std::pow(2.0, u); },
        [](double u) { return 0.10 * u * std::min(1.0, (1.0 - u) / 0.05); });
    Strike(b, 1.0, {{130, 0.8, 0.05, 190, 0.012}, {480, 0.5, 0.05}, {1050, 0.35, 0.03}, {1900, 0.18, 0.02}},
           0.8);
    NoiseBurst(b, rng, 1.0, 0.05, 0.0003, 0.008, 0.3, {3000, 200});
    const double run[] = {77, 79, 81, 84, 86, 89, 91, 93, 96}; // F major pentatonic, upwards
    for (int i = 0; i < 9; ++i)
        Pluck(b, 1.16 + 0.12 * i, Midi(run[i]), 6, 1.0, 0.35, 0.30);
    SweptNoise(
        b, rng, 1.16, 1.14, 0.7, [](double) { return 7000.0; },
        [](double u) { return 0.05 * std::sin(3.141592653589793 * u); });
    for (double note : {53.0, 65.0, 69.0, 72.0, 77.0}) // F3 F4 A4 C5 F5
        Chime(b, 2.3, Midi(note), note < 60 ? 0.35 : 0.28, 0.9);
    for (double note : {65.0, 69.0, 72.0})
        PadTone(b, 2.3, 0.3, Midi(note), 0.06, 0.0, 0.05, 0.45);
    Bell(b, 2.3, Midi(96), 2.0, 1.0, 0.05, 0.1, 0.45, 0.22); // C7 on top
    FinishOneShot(b, 0.75, 0.25);
    return b;
}

Buffer Plop(RandomSource& rng)
{
    Buffer b(kEffectRate, 0.22, false);
    SineSweep(
        b, 0.0, 0.22, [](double u) { return 260.0 + 700.0 * (1.0 - std::exp(-u * 0.22 / 0.025)); },
        [](double u)
        {
            double t = u * 0.22;
            return (t < 0.0015 ? t / 0.0015 : 1.0) * std::exp(-t / 0.045);
        });
    SineSweep(
        b, 0.0, 0.22, [](double u) { return 2.0 * (260.0 + 700.0 * (1.0 - std::exp(-u * 0.22 / 0.025))); },
        [](double u) { return 0.12 * std::exp(-u * 0.22 / 0.02); });
    NoiseBurst(b, rng, 0.0, 0.01, 0.0001, 0.001, 0.1, {3000, 0});
    FinishOneShot(b, 0.70, 0.03);
    return b;
}

/// "shape_wrong": a soft, low "uh-uh": two short muted notes, the second lower, with a woody knock.
Buffer ShapeWrong(RandomSource& rng)
{
    Buffer b(kEffectRate, 0.34, false);
    const double notes[2][2] = {{0.0, 330.0}, {0.15, 247.0}};
    for (const auto& n : notes)
    {
        const double t0 = n[0], f = n[1];
        auto level = [](double u)
        {
            const double t = u * 0.14;
            return (t < 0.004 ? t / 0.004 : 1.0) * std::exp(-t / 0.05);
        };
        SineSweep(
            b, t0, 0.14, [f](double u) { return f * (1.0 - 0.06 * u); }, level);
        SineSweep(
            b, t0, 0.14, [f](double u) { return 2.0 * f * (1.0 - 0.06 * u); },
            [level](double u) { return 0.25 * level(u); });
        NoiseBurst(b, rng, t0, 0.012, 0.0005, 0.004, 0.12, {900, 0});
    }
    FinishOneShot(b, 0.6, 0.03);
    return b;
}

/// "Music_Track_01": four bars in F major at 80 beats a minute (F, Dm, Bb, C), twelve seconds that
/// loop without a seam: a soft pad, a plucked bass, a kalimba tune with an echo, a woodblock and a
/// shaker. Every note that rings past the end comes back in at the start.
void Music(Buffer& left, Buffer& right, RandomSource& rng)
{
    const double beat = 0.75, bar = 4 * beat, eighth = beat / 2;
    const double pads[4][3] = {{57, 60, 65}, {57, 62, 65}, {58, 62, 65}, {55, 60, 64}};
    const double bass[4] = {41, 38, 34, 36};
    for (int c = 0; c < 4; ++c)
    {
        for (double note : pads[c])
        {
            PadTone(left, c * bar, bar - 0.2, Midi(note), 0.075, -4.0);
            PadTone(left, c * bar, bar - 0.2, Midi(note), 0.045, 3.0);
            PadTone(right, c * bar, bar - 0.2, Midi(note), 0.075, 4.0);
            PadTone(right, c * bar, bar - 0.2, Midi(note), 0.045, -3.0);
        }
        for (double t : {0.0, 2 * beat, 3.5 * beat})
        {
            double note = t == 3.5 * beat ? bass[c] + 7 : bass[c]; // a fifth to lead on
            double amp = t == 3.5 * beat ? 0.16 : 0.26;
            Pluck(left, c * bar + t, Midi(note), 4, 1.6, 0.55, amp, 0.006);
            Pluck(right, c * bar + t, Midi(note), 4, 1.6, 0.55, amp, 0.006);
        }
    }

    struct Note
    {
        int slot; // eighth of the loop (8 per bar)
        double note;
    };
    const Note tune[] = {{0, 69},  {2, 72},  {3, 77},  {4, 76},  {6, 72},   // F
                         {8, 74},  {10, 72}, {11, 69}, {14, 65}, {15, 69},  // Dm
                         {16, 74}, {18, 77}, {19, 74}, {20, 72}, {22, 70},  // Bb
                         {24, 67}, {26, 72}, {27, 76}, {28, 79}, {30, 76}}; // C
    Buffer melody(left.rate, left.Seconds(), true);
    for (const Note& n : tune)
    {
        double f = Midi(n.note);
        double amp = 0.30 * rng.Range(0.88f, 1.0f);
        Strike(melody, n.slot * eighth, {{f, 1.0, 0.55}, {2 * f, 0.10, 0.22}, {4 * f, 0.16, 0.07}}, amp,
               0.002);
    }
    left.Mix(melody, 0.85);
    right.Mix(melody, 0.62);
    // Echo, three eighths later, bouncing from side to side.
    const long delay = long(3 * eighth * left.rate + 0.5);
    const long size = long(melody.Size());
    double g = 0.32;
    for (int k = 1; k <= 4; ++k, g *= 0.45)
    {
        Buffer& side = k % 2 ? right : left;
        for (long i = 0; i < size; ++i)
            side.s[size_t((i + k * delay) % size)] += g * melody.s[size_t(i)];
    }

    for (int b = 0; b < 4; ++b)
    {
        for (double t : {beat, 3 * beat}) // woodblock on two and four
        {
            Strike(left, b * bar + t, {{880, 0.5, 0.022}, {1960, 0.2, 0.011}}, 0.07, 0.0005);
            Strike(right, b * bar + t, {{880, 0.5, 0.022}, {1960, 0.2, 0.011}}, 0.04, 0.0005);
        }
        for (int e = 0; e < 8; ++e) // shaker on the eighths, leaning on the off-beats
        {
            double amp = e % 2 ? 0.05 : 0.028;
            NoiseBurst(right, rng, b * bar + e * eighth, 0.06, 0.004, 0.018, amp, {0, 5000});
            NoiseBurst(left, rng, b * bar + e * eighth, 0.06, 0.004, 0.018, amp * 0.6, {0, 5000});
        }
    }
    for (Buffer* side : {&left, &right})
    {
        double mean = 0;
        for (double v : side->s)
            mean += v;
        mean /= double(side->Size());
        for (double& v : side->s)
            v -= mean;
    }
    NormaliseTogether({&left, &right}, 0.50);
}

GeneratedFile Mono(const SoundEvent& e, const Buffer& b)
{
    return {std::string(e.name) + ".wav", EncodeWav(ToPcm16(b), b.rate, 1), b.Seconds()};
}

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
} // namespace

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int rate, int channels)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, uint32_t(channels));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate * channels * 2));
    Put16(out, uint32_t(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : samples)
        Put16(out, uint16_t(s));
    return out;
}

GeneratedFile Generate(const SoundEvent& e)
{
    RandomSource rng(SeedOf(e.name));
    const std::string_view n = e.name;
    if (n == "plankdrop_1") return Mono(e, PlankDrop(rng));
    if (n == "board_thump") return Mono(e, BoardThump(rng));
    if (n == "whoosh") return Mono(e, Whoosh(rng));
    if (n == "screw_dropping_2") return Mono(e, ScrewDropping(rng));
    const std::string_view ratings[] = {"screwing_nice", "screwing_good", "screwing_great",
                                        "screwing_excellent", "screwing_perfect"};
    for (int r = 0; r < 5; ++r)
        if (n == ratings[r]) return Mono(e, Screwing(rng, r));
    if (n == "star_pling") return Mono(e, StarPling(rng));
    if (n == "coin_reward") return Mono(e, CoinReward(rng));
    if (n == "gallery_unlock") return Mono(e, GalleryUnlock(rng));
    if (n == "finalpiece_reveal") return Mono(e, FinalPieceReveal(rng));
    if (n == "Plop_1") return Mono(e, Plop(rng));
    if (n == "shape_wrong") return Mono(e, ShapeWrong(rng));
    if (n == "Music_Track_01")
    {
        Buffer left(kMusicRate, 12.0, true), right(kMusicRate, 12.0, true);
        Music(left, right, rng);
        return {std::string(n) + ".wav", EncodeWav(ToPcm16(left, &right), kMusicRate, 2), left.Seconds()};
    }
    throw std::invalid_argument("no recipe for the sound event \"" + std::string(n) + "\"");
}

GeneratedFile Manifest()
{
    std::string text = "{\n";
    bool first = true;
    for (const SoundEvent& e : kSoundEvents)
    {
        if (e.kind != EventKind::Loop) continue;
        text += first ? "" : ",\n";
        text += "  \"" + std::string(e.name) + "\": { \"loop\": true }";
        first = false;
    }
    text += "\n}\n";
    return {"sounds.json", std::vector<uint8_t>(text.begin(), text.end()), 0};
}

std::vector<GeneratedFile> GenerateAll()
{
    std::vector<GeneratedFile> files;
    for (const SoundEvent& e : kSoundEvents)
        files.push_back(Generate(e));
    files.push_back(Manifest());
    return files;
}
} // namespace SoundGen
