#pragma once
// Frame time statistics for --stats, in memory that does not grow with the length of the run.
#include <cstdint>
#include <cstdio>
#include <vector>

class FrameStats
{
public:
    /// One frame; `drawnShare` is the share of the window's pixels it redrew (negative: unknown).
    void Add(double updateSeconds, double renderSeconds, double drawnShare = -1);
    /// Prints frames, frames per second and the median, 95th percentile and worst frame time,
    /// split into update and render. The worst is exact; the median and the 95th percentile are
    /// within half a percent (each frame is counted in a bucket 1 % wide). Then the heap in use and
    /// the peak resident memory of the process.
    void Print(FILE* out) const;
    size_t Frames() const { return size_t(m_frame.count); }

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
        double render;     ///< of it drawing
        double drawnShare; ///< of the window's pixels redrawn
    };
    static constexpr size_t kSlowKept = 1000;
    std::vector<SlowFrame> m_slow; ///< the first frames over 20 ms
    long m_over = 0;               ///< frames over 20 ms
    double m_wallStart = -1;
};
