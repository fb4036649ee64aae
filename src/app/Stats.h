#pragma once
// Frame time statistics for --stats, in memory that does not grow with the length of the run.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

class FrameStats
{
public:
    void Add(double updateSeconds, double renderSeconds);
    /// Prints frames, frames per second and the median, 95th percentile and worst frame time,
    /// split into update and render. The worst is exact; the median and the 95th percentile are
    /// within half a percent (each frame is counted in a bucket 1 % wide). Then the heap in use and
    /// the peak resident memory of the process, and its CPU time (every thread) in all and by the
    /// end of the start-up (kStartSeconds).
    void Print(FILE* out) const;
    size_t Frames() const { return size_t(m_frame.count); }
    /// The start-up: the first second from the first frame, within which the black overlay has
    /// faded out and the board has slid in. What the process uses after it is what the screen
    /// itself costs. (A time, not a count of frames: a still screen runs few frames a second.)
    static constexpr double kStartSeconds = 1.0;

    /// Frame times counted in buckets whose bounds grow by 1 % from 0.1 µs to 100 s.
    struct Histogram
    {
        Histogram();
        void Add(double seconds);
        /// The time below which the fraction `q` of the frames fall (0 without frames).
        double Quantile(double q) const;
        std::vector<uint64_t> buckets;
        uint64_t count = 0;
        double best = 0, worst = 0;
    };

private:
    Histogram m_frame, m_update, m_render;
    struct SlowFrame
    {
        long index;
        double seconds;
    };
    std::vector<SlowFrame> m_slow; ///< the first frames over 20 ms
    long m_over = 0;               ///< frames over 20 ms
    double m_wallStart = -1;
    double m_cpuAtStart = -1; ///< process CPU seconds at the end of the start-up
};

/// The steps of the start-up for --stats: how long each took, from the start of the process to the
/// first frame, so a slow start shows where its time went.
class StartUpSteps
{
public:
    using Clock = std::chrono::steady_clock;
    explicit StartUpSteps(Clock::time_point start) : m_last(start) {}
    /// The step that ends now (`name` must outlive this).
    void Mark(const char* name);
    /// "stats: start-up steps: name 12.3 ms, ..." in the order they ended.
    void Print(FILE* out) const;

private:
    struct Step
    {
        const char* name;
        double seconds;
    };
    std::vector<Step> m_steps;
    Clock::time_point m_last;
};
