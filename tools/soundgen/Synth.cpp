/*
 * Renders tones and noise into a double-precision buffer and turns the result into 16-bit samples.
 * A generator converts its start time to an index, asks Span how many samples it may write and
 * adds them through Buffer::Add, so layers sum instead of replacing one another. Phase and filter
 * state live inside each call, but the random source belongs to the caller, so the order of noise
 * calls is part of the result. Finishing follows the last layer because it measures the peak;
 * ToPcm16 rounds and clips at the end.
 */
#include "soundgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace SoundGen
{
// The length is rounded to the nearest sample and is at least 1, which keeps the modulo in Add and
// the division in FinishLoop away from zero.
Buffer::Buffer(int sampleRate, double seconds, bool looping)
    : rate(sampleRate), wrap(looping), s(size_t(std::max(1L, long(seconds * sampleRate + 0.5))), 0.0)
{
}

void Buffer::Add(long i, double v)
{
    long n = long(s.size());
    // % keeps the sign of the dividend, so n is added and the remainder taken again: with n = 100,
    // -3 becomes 97 and 205 becomes 5.
    if (wrap)
        i = ((i % n) + n) % n;
    else if (i < 0 || i >= n)
        return;
    s[size_t(i)] += v;
}

void Buffer::Mix(const Buffer& other, double gain)
{
    size_t n = std::min(s.size(), other.s.size());
    for (size_t i = 0; i < n; ++i)
        s[i] += gain * other.s[i];
}

namespace
{
/// How many samples a write starting at `start` may cover: the rest of a one-shot buffer, or at most
/// one pass of a loop (so a long tail does not pile onto itself).
long Span(const Buffer& b, long start, double seconds)
{
    long want = long(seconds * b.rate) + 1;
    long n = long(b.Size());
    // With 1000 samples, start 900 and 4411 wanted, a one-shot gets 100 and a loop 1000. A start
    // past the end gives 0, not a negative count.
    return b.wrap ? std::min(want, n) : std::max(0L, std::min(want, n - start));
}
} // namespace

void Strike(Buffer& b, double t0, std::initializer_list<Mode> modes, double amp, double attack)
{
    long start = b.Index(t0);
    for (const Mode& m : modes)
    {
        long count = Span(b, start, m.decay * 7.0);
        double phase = 0;
        for (long i = 0; i < count; ++i)
        {
            double t = double(i) / b.rate;
            double f =
                m.glideFrom > 0 ? m.freq + (m.glideFrom - m.freq) * std::exp(-t / m.glideTime) : m.freq;
            // The phase is summed step by step because the pitch may glide; multiplying a changing
            // f by t would give the wrong pitch during the slide.
            phase += kTwoPi * f / b.rate;
            double env = (1.0 - std::exp(-t / attack)) * std::exp(-t / m.decay);
            b.Add(start + i, amp * m.gain * env * std::sin(phase));
        }
    }
}

void NoiseBurst(Buffer& b, RandomSource& rng, double t0, double length, double attack, double decay,
                double amp, NoiseShape shape)
{
    long start = b.Index(t0);
    long count = Span(b, start, length);
    OnePole lp1, lp2, hp1, hp2;
    if (shape.lowpass > 0) lp1.SetLowpass(shape.lowpass, b.rate), lp2.SetLowpass(shape.lowpass, b.rate);
    if (shape.highpass > 0) hp1.SetLowpass(shape.highpass, b.rate), hp2.SetLowpass(shape.highpass, b.rate);
    for (long i = 0; i < count; ++i)
    {
        double t = double(i) / b.rate;
        // One draw per sample, so changing a burst's length also changes the later noise made from
        // the same generator.
        double x = 2.0 * rng.Value() - 1.0;
        if (shape.lowpass > 0) x = lp2.Low(lp1.Low(x));
        if (shape.highpass > 0) x = hp2.High(hp1.High(x));
        double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
        double fade = std::min(1.0, (length - t) / 0.004); // no cut at the end of the burst
        b.Add(start + i, amp * env * std::max(0.0, fade) * x);
    }
}

void SweptNoise(Buffer& b, RandomSource& rng, double t0, double length, double q,
                const std::function<double(double)>& centreHz, const std::function<double(double)>& level)
{
    long start = b.Index(t0);
    long count = Span(b, start, length);
    BandPass bp;
    for (long i = 0; i < count; ++i)
    {
        // u spans the samples really written: a burst cut short by the end of the buffer still
        // runs its whole curve, only faster.
        double u = double(i) / double(std::max(1L, count - 1));
        // The filter follows the curve in steps of 32 samples. i = 0 counts too, so the
        // coefficients are set before the first Step.
        if (i % 32 == 0) bp.Set(centreHz(u), q, b.rate);
        double x = 2.0 * rng.Value() - 1.0;
        b.Add(start + i, level(u) * bp.Step(x));
    }
}

void Bell(Buffer& b, double t0, double freq, double ratio, double index, double indexDecay, double indexFloor,
          double decay, double amp, double attack)
{
    long start = b.Index(t0);
    long count = Span(b, start, decay * 7.0);
    for (long i = 0; i < count; ++i)
    {
        double t = double(i) / b.rate;
        double idx = index * (indexFloor + (1.0 - indexFloor) * std::exp(-t / indexDecay));
        double mod = idx * std::sin(kTwoPi * freq * ratio * t);
        double env = (t < attack ? t / attack : 1.0) * std::exp(-t / decay);
        b.Add(start + i, amp * env * std::sin(kTwoPi * freq * t + mod));
    }
}

void Pluck(Buffer& b, double t0, double freq, int partials, double tilt, double decay, double amp,
           double attack)
{
    long start = b.Index(t0);
    for (int k = 1; k <= partials; ++k)
    {
        double f = freq * k;
        // Partials near half the sample rate are left out against aliasing. At 44100 Hz the limit
        // is 19845, so a 2000 Hz tone stops after k = 9.
        if (f > b.rate * 0.45) break;
        double d = decay / std::pow(double(k), 0.7);
        double g = amp / std::pow(double(k), tilt);
        long count = Span(b, start, d * 7.0);
        for (long i = 0; i < count; ++i)
        {
            double t = double(i) / b.rate;
            double env = (t < attack ? t / attack : 1.0) * std::exp(-t / d);
            b.Add(start + i, g * env * std::sin(kTwoPi * f * t));
        }
    }
}

void SineSweep(Buffer& b, double t0, double length, const std::function<double(double)>& freqHz,
               const std::function<double(double)>& level)
{
    long start = b.Index(t0);
    long count = Span(b, start, length);
    double phase = 0;
    for (long i = 0; i < count; ++i)
    {
        double u = double(i) / double(std::max(1L, count - 1));
        phase += kTwoPi * freqHz(u) / b.rate;
        b.Add(start + i, level(u) * std::sin(phase));
    }
}

void BandPass::Set(double centreHz, double q, int rate)
{
    // RBJ band-pass with 0 dB peak gain.
    double w = kTwoPi * std::clamp(centreHz, 20.0, rate * 0.45) / rate;
    double alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    // Only coefficients change here; x1 to y2 keep their values, so the centre can move in
    // mid-burst without restarting the filter.
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2.0 * std::cos(w) / a0;
    a2 = (1.0 - alpha) / a0;
}

double BandPass::Step(double x)
{
    double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void OnePole::SetLowpass(double hz, int rate)
{
    a = 1.0 - std::exp(-kTwoPi * hz / rate);
}

namespace
{
void Normalise(std::vector<double>& s, double peak)
{
    double m = 0;
    for (double v : s)
        m = std::max(m, std::abs(v));
    if (m <= 0) return;
    double g = peak / m;
    for (double& v : s)
        v *= g;
}
} // namespace

void FinishOneShot(Buffer& b, double peak, double fadeOutSeconds)
{
    OnePole dc;
    dc.SetLowpass(15.0, b.rate);
    // The filter runs before the fades, so that both ends still reach exact zero, and the peak is
    // measured last, on the final samples.
    for (double& v : b.s)
        v = dc.High(v);
    size_t fadeIn = size_t(0.0005 * b.rate), fadeOut = size_t(fadeOutSeconds * b.rate);
    size_t n = b.s.size();
    for (size_t i = 0; i < std::min(fadeIn, n); ++i)
        b.s[i] *= double(i) / double(fadeIn);
    for (size_t i = 0; i < std::min(fadeOut, n); ++i)
        b.s[n - 1 - i] *= double(i) / double(fadeOut);
    Normalise(b.s, peak);
}

void FinishLoop(Buffer& b, double peak)
{
    double mean = 0;
    for (double v : b.s)
        mean += v;
    mean /= double(b.s.size());
    for (double& v : b.s)
        v -= mean;
    Normalise(b.s, peak);
}

// One gain for all buffers keeps their balance, such as left against right; silence is left as it
// is.
void NormaliseTogether(std::initializer_list<Buffer*> buffers, double peak)
{
    double m = 0;
    for (Buffer* b : buffers)
        for (double v : b->s)
            m = std::max(m, std::abs(v));
    if (m <= 0) return;
    for (Buffer* b : buffers)
        for (double& v : b->s)
            v *= peak / m;
}

double Midi(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

std::vector<int16_t> ToPcm16(const Buffer& left, const Buffer* right)
{
    auto q = [](double v)
    {
        // 32767 keeps +1.0 inside int16_t; -1.0 becomes -32767, and 0.5 gives 16383.5, which
        // lround takes to 16384.
        double x = std::clamp(v, -1.0, 1.0) * 32767.0;
        return int16_t(std::lround(x));
    };
    std::vector<int16_t> out;
    out.reserve(left.Size() * (right ? 2 : 1));
    for (size_t i = 0; i < left.Size(); ++i)
    {
        out.push_back(q(left.s[i]));
        if (right) out.push_back(q(i < right->Size() ? right->s[i] : 0.0));
    }
    return out;
}
} // namespace SoundGen
