// Compares screenshots: every picture must show something (not one flat colour), and each picture must
// differ from the one before it in at least the given share of its pixels.
//   jw_png_check MIN_SHARE A.png B.png [C.png ...]
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// Spread of brightness (standard deviation, 0-255) and the number of distinct coarse colours.
void Describe(const Texture2D& t, double& spread, int& colours)
{
    const auto& d = t.Data();
    double sum = 0, sq = 0;
    std::vector<bool> seen(4096, false);
    const size_t n = d.size() / 4;
    for (size_t i = 0; i < n; ++i)
    {
        double l = 0.299 * d[i * 4] + 0.587 * d[i * 4 + 1] + 0.114 * d[i * 4 + 2];
        sum += l;
        sq += l * l;
        seen[size_t((d[i * 4] >> 4) << 8 | (d[i * 4 + 1] >> 4) << 4 | (d[i * 4 + 2] >> 4))] = true;
    }
    double mean = sum / double(n);
    spread = std::sqrt(std::max(0.0, sq / double(n) - mean * mean));
    colours = int(std::count(seen.begin(), seen.end(), true));
}

/// Share of pixels whose colour moved by more than 24 in some channel.
double Difference(const Texture2D& a, const Texture2D& b)
{
    const auto& x = a.Data();
    const auto& y = b.Data();
    size_t changed = 0, n = x.size() / 4;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(x[i * 4 + size_t(c)]) - int(y[i * 4 + size_t(c)])) > 24)
            {
                ++changed;
                break;
            }
    return double(changed) / double(n);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: jw_png_check MIN_SHARE A.png B.png [C.png ...]\n");
        return 2;
    }
    const double minShare = std::atof(argv[1]);
    std::vector<std::shared_ptr<Texture2D>> shots;
    bool ok = true;
    for (int i = 2; i < argc; ++i)
    {
        auto t = Texture2D::Load(argv[i]);
        if (!t) return 1;
        double spread = 0;
        int colours = 0;
        Describe(*t, spread, colours);
        std::printf("%s: %dx%d, brightness spread %.1f, %d colours\n", argv[i], t->Width(), t->Height(),
                    spread, colours);
        if (spread < 8 || colours < 40)
        {
            std::printf("  FAIL: %s looks blank\n", argv[i]);
            ok = false;
        }
        if (!shots.empty())
        {
            if (shots.back()->Width() != t->Width() || shots.back()->Height() != t->Height())
            {
                std::printf("  FAIL: %s has another size than %s\n", argv[i], argv[i - 1]);
                ok = false;
            }
            else
            {
                double d = Difference(*shots.back(), *t);
                std::printf("  %.1f %% of the pixels differ from %s\n", d * 100, argv[i - 1]);
                if (d < minShare)
                {
                    std::printf("  FAIL: fewer than %.1f %% differ\n", minShare * 100);
                    ok = false;
                }
            }
        }
        shots.push_back(t);
    }
    return ok ? 0 : 1;
}
