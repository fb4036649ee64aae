#pragma once
// Small synthesis kit for the game's sounds: a sample buffer that can wrap around (for seamless
// loops), struck modes (wood and metal), filtered noise, FM bells, plucks and the final clean-up.
// Everything is plain double arithmetic in a fixed order, so a recipe gives the same bytes every run.
#include "engine/core/Random.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace SoundGen
{
constexpr double kTwoPi = 6.283185307179586476925;

/// A mono sample buffer. In a looping buffer, whatever is written past the end comes back at the start,
/// so tails of notes near the loop point ring on into the next pass.
struct Buffer
{
    int rate = 44100;
    bool wrap = false;
    std::vector<double> s;

    Buffer(int sampleRate, double seconds, bool looping);
    size_t Size() const { return s.size(); }
    double Seconds() const { return double(s.size()) / rate; }
    long Index(double seconds) const { return long(seconds * rate + 0.5); }
    void Add(long i, double v);
    /// Adds `other` (same rate and length) scaled by `gain`.
    void Mix(const Buffer& other, double gain);
};

/// One resonance of a struck body: frequency (Hz), level, decay time constant (s). `glideFrom` > 0 starts
/// the pitch there and slides to `freq` with the time constant `glideTime` (a thump that drops).
struct Mode
{
    double freq = 440, gain = 1, decay = 0.1;
    double glideFrom = 0, glideTime = 0.02;
};

/// Struck modes starting at `t0`, each ringing for about seven decay times.
void Strike(Buffer& b, double t0, std::initializer_list<Mode> modes, double amp, double attack = 0.0008);

/// Noise filtering for bursts.
struct NoiseShape
{
    double lowpass = 0;  ///< Hz, 0 = none (two one-pole stages)
    double highpass = 0; ///< Hz, 0 = none (two one-pole stages)
};

/// A burst of filtered white noise: linear attack, then exponential decay; lasts `length` seconds.
void NoiseBurst(Buffer& b, RandomSource& rng, double t0, double length, double attack, double decay,
                double amp, NoiseShape shape);

/// Band-passed noise with a centre frequency and level that follow curves over the burst
/// (u runs 0..1 over `length`). Used for whooshes and swells.
void SweptNoise(Buffer& b, RandomSource& rng, double t0, double length, double q,
                const std::function<double(double)>& centreHz, const std::function<double(double)>& level);

/// A two-operator FM bell: the modulator at `ratio` × `freq`, its index falling from `index` to
/// `index` × `indexFloor` with `indexDecay`; the level decays with `decay`.
void Bell(Buffer& b, double t0, double freq, double ratio, double index, double indexDecay, double indexFloor,
          double decay, double amp, double attack = 0.002);

/// A plucked tone: partials 1..n with levels 1/k^tilt, higher partials dying faster.
void Pluck(Buffer& b, double t0, double freq, int partials, double tilt, double decay, double amp,
           double attack = 0.0015);

/// A sine whose frequency and level follow curves over `length` seconds (u runs 0..1).
void SineSweep(Buffer& b, double t0, double length, const std::function<double(double)>& freqHz,
               const std::function<double(double)>& level);

/// Two-pole (biquad) band-pass, as a small object so that loops can run it over two passes.
struct BandPass
{
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Set(double centreHz, double q, int rate);
    double Step(double x);
};

struct OnePole
{
    double a = 0, y = 0;
    void SetLowpass(double hz, int rate);
    double Low(double x) { return y += a * (x - y); }
    double High(double x) { return x - Low(x); }
};

/// Finishing a one-shot: a 15 Hz DC block, a short fade at both ends, peak normalised to `peak`.
void FinishOneShot(Buffer& b, double peak, double fadeOutSeconds = 0.01);
/// Finishing a loop: the mean taken out exactly (no filter edge at the loop point), peak normalised.
void FinishLoop(Buffer& b, double peak);
/// Scales a set of buffers together so that the loudest sample of all of them reaches `peak`.
void NormaliseTogether(std::initializer_list<Buffer*> buffers, double peak);

/// Semitone number to Hz (69 = A4 = 440 Hz).
double Midi(double note);

/// 16-bit PCM samples, interleaved when there are two buffers (rounded to nearest, clipped).
std::vector<int16_t> ToPcm16(const Buffer& left, const Buffer* right = nullptr);
} // namespace SoundGen
