#include "app/Stats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace
{
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Summary
{
    double median, p95, worst;
};

Summary Summarise(std::vector<double> v)
{
    if (v.empty()) return {0, 0, 0};
    std::sort(v.begin(), v.end());
    auto at = [&](double q)
    { return v[std::min(v.size() - 1, size_t(std::lround(q * double(v.size() - 1))))]; };
    return {at(0.5), at(0.95), v.back()};
}
} // namespace

void FrameStats::Add(double u, double r)
{
    if (m_wallStart < 0) m_wallStart = Now();
    m_update.push_back(u);
    m_render.push_back(r);
}

void FrameStats::Print(FILE* out) const
{
    double wall = m_wallStart < 0 ? 0 : Now() - m_wallStart;
    std::vector<double> total(m_update.size());
    for (size_t i = 0; i < total.size(); ++i)
        total[i] = m_update[i] + m_render[i];
    Summary t = Summarise(total), u = Summarise(m_update), r = Summarise(m_render);
    std::fprintf(out, "stats: frames %zu, %.1f fps\n", m_update.size(),
                 wall > 0 ? double(m_update.size()) / wall : 0.0);
    std::fprintf(out, "stats: frame  median %.3f ms, p95 %.3f ms, worst %.3f ms\n", t.median * 1e3,
                 t.p95 * 1e3, t.worst * 1e3);
    std::fprintf(out, "stats: update median %.3f ms, p95 %.3f ms, worst %.3f ms\n", u.median * 1e3,
                 u.p95 * 1e3, u.worst * 1e3);
    std::fprintf(out, "stats: render median %.3f ms, p95 %.3f ms, worst %.3f ms\n", r.median * 1e3,
                 r.p95 * 1e3, r.worst * 1e3);
    // The hitches a player would feel, by frame (counted from 0).
    std::string slow;
    int over = 0;
    for (size_t i = 0; i < total.size(); ++i)
        if (total[i] > 0.020)
        {
            if (++over <= 8)
                slow += " " + std::to_string(i) + " (" + std::to_string(int(total[i] * 1e3)) + " ms)";
        }
    std::fprintf(out, "stats: frames over 20 ms: %d%s%s\n", over, over ? ", at" : "", slow.c_str());
}
