/*
 * Gathers frame times and start-up timings and prints them as "stats:" lines. FrameStats::Add
 * feeds three histograms and notes slow frames; Print reads the quantiles back. A histogram has a
 * fixed number of buckets, so it does not grow with the run; in exchange its quantiles are
 * approximate, while best and worst are exact. StartUpSteps separately times the gaps between its
 * marks.
 */
#include "app/Stats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <malloc.h>
#include <string>
#include <sys/resource.h>

namespace
{
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// User and system time of every thread of the process so far.
double CpuSeconds(const rusage& usage)
{
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

constexpr double kLowest = 1e-7, kHighest = 100.0, kStep = 1.01;
const double kLogStep = std::log(kStep);
// ln(1e9) / ln(1.01) is about 2082.7, which makes 2083 + 1 = 2084 buckets. kLogStep has to stay
// above this line, because it is used here.
const size_t kBuckets = size_t(std::ceil(std::log(kHighest / kLowest) / kLogStep)) + 1;
} // namespace

FrameStats::Histogram::Histogram() : buckets(kBuckets, 0) {}

void FrameStats::Histogram::Add(double seconds)
{
    best = count == 0 ? seconds : std::min(best, seconds);
    worst = count == 0 ? seconds : std::max(worst, seconds);
    ++count;
    // 16 ms gives ln(160000) / ln(1.01), about 1204.3, so bucket 1204. Times up to kLowest go to
    // bucket 0, which keeps zero away from the logarithm; very long ones land in the last bucket.
    const double at = seconds <= kLowest ? 0.0 : std::log(seconds / kLowest) / kLogStep;
    ++buckets[std::min(kBuckets - 1, size_t(at))];
}

double FrameStats::Histogram::Quantile(double q) const
{
    if (count == 0) return 0;
    // The same frame a sorted list would answer: index round(q * (n - 1)).
    const uint64_t want = uint64_t(std::llround(q * double(count - 1)));
    uint64_t seen = 0;
    for (size_t i = 0; i < buckets.size(); ++i)
    {
        seen += buckets[i];
        if (seen > want)
        {
            // For bucket 1204 this is about 16.04 ms. The clamp keeps the answer among times
            // really seen: if every frame took 16 ms, it is exactly 16.
            const double middle = kLowest * std::pow(kStep, double(i) + 0.5);
            return std::clamp(middle, best, worst);
        }
    }
    return worst;
}

void FrameStats::Add(double u, double r)
{
    if (m_wallStart < 0) m_wallStart = Now();
    if (u + r > 0.020)
    {
        // Keeps the first eight slow frames, while m_over counts them all. The index is read
        // before m_frame.Add raises the count, so the first frame is 0.
        if (m_slow.size() < 8) m_slow.push_back({long(m_frame.count), u + r});
        ++m_over;
    }
    m_frame.Add(u + r);
    m_update.Add(u);
    m_render.Add(r);
    // Taken once, by the first call at least kStartSeconds after the clock started; while it is
    // negative, Print leaves out the later share.
    if (m_cpuAtStart < 0 && Now() - m_wallStart >= kStartSeconds) m_cpuAtStart = ProcessCpuSeconds();
}

void FrameStats::Print(FILE* out) const
{
    double wall = m_wallStart < 0 ? 0 : Now() - m_wallStart;
    std::fprintf(out, "stats: frames %zu, %.1f fps\n", Frames(), wall > 0 ? double(Frames()) / wall : 0.0);
    auto line = [out](const char* what, const Histogram& h)
    {
        std::fprintf(out, "stats: %s median %.3f ms, p95 %.3f ms, worst %.3f ms\n", what,
                     h.Quantile(0.5) * 1e3, h.Quantile(0.95) * 1e3, h.worst * 1e3);
    };
    line("frame ", m_frame);
    line("update", m_update);
    line("render", m_render);
    // The hitches a player would feel, by frame (counted from 0).
    std::string slow;
    for (const SlowFrame& f : m_slow)
    {
        char one[48];
        std::snprintf(one, sizeof one, " %ld (%d ms)", f.index, int(f.seconds * 1e3));
        slow += one;
    }
    std::fprintf(out, "stats: frames over 20 ms: %ld%s%s\n", m_over, m_over ? ", at" : "", slow.c_str());
    // What the heap holds now (every arena, mapped blocks included) and the most the process held.
    const struct mallinfo2 heap = mallinfo2();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(out, "stats: heap in use %.2f MB, peak RSS %.1f MB\n",
                 double(heap.uordblks + heap.hblkhd) / 1048576.0, double(usage.ru_maxrss) / 1024.0);
    const double cpu = CpuSeconds(usage);
    if (m_cpuAtStart >= 0)
        std::fprintf(out, "stats: process CPU %.3f s, %.3f s of it after the first %.0f s\n", cpu,
                     cpu - m_cpuAtStart, kStartSeconds);
    else
        std::fprintf(out, "stats: process CPU %.3f s\n", cpu);
}

void StartUpSteps::Mark(const char* name)
{
    // One clock reading ends this step and starts the next, so no time falls between them. Print
    // hands the stored name to %s, so the text must still exist then.
    const Clock::time_point now = Clock::now();
    m_steps.push_back({name, std::chrono::duration<double>(now - m_last).count()});
    m_last = now;
}

void StartUpSteps::Print(FILE* out) const
{
    std::fprintf(out, "stats: start-up steps:");
    for (size_t i = 0; i < m_steps.size(); ++i)
        std::fprintf(out, "%s %s %.1f ms", i ? "," : "", m_steps[i].name, m_steps[i].seconds * 1e3);
    std::fprintf(out, "\n");
}
