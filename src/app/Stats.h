#pragma once
// Frame time statistics for --stats.
#include <cstdio>
#include <vector>

class FrameStats
{
public:
    void Add(double updateSeconds, double renderSeconds);
    /// Prints frames, frames per second and the median, 95th percentile and worst frame time,
    /// split into update and render.
    void Print(FILE* out) const;
    size_t Frames() const { return m_update.size(); }

private:
    std::vector<double> m_update, m_render;
    double m_wallStart = -1;
};
