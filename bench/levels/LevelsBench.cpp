// Costs of the level geometry. `bench_levels --write-polygons FILE` writes the outlines measured
// here as JSON for the earcut comparison (compare.sh), every coordinate exactly as our float holds
// it; `bench_levels --write-level DIR` writes the four-piece level of 20,000-point pieces measured
// here as DIR/FourStrips.json, for `joinwright levels check`.
#include "engine/core/Assets.h"
#include "engine/core/HeapPolicy.h"
#include "engine/core/Log.h"
#include "game/Levels/EarClipping.h"
#include "game/Levels/LevelCheck.h"
#include "game/Levels/MeshGenerator.h"
#include "game/Levels/OutlineGenerator.h"
#include "game/Levels/PieceImageCreator.h"
#include "game/Levels/PuzzleLevelData.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#ifdef JW_HAVE_GLU
#include <GL/glu.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>

namespace
{
// The values index `kKindNames`, travel as the first benchmark argument and enter the random seed
// in `MakeOutline`, so reordering them changes labels and the noisy outlines.
enum Kind
{
    kConvex,
    kStar,
    kNoisy,
    kSpiral,
    kComb
};
const char* kKindNames[] = {"convex", "star", "noisy", "spiral", "comb"};

// A band wound four times around the centre: out along one side, back along the other. Every
// corner on the inner side is reflex, and the ears of the outer side grow long and thin.
std::vector<Vec2> MakeSpiral(int n)
{
    // Half the points run outwards on the outer side and the rest come back on the inner side.
    // Both halves need at least two points, or the divisions by `half - 1` and `n - half - 1`
    // below hit zero.
    const int half = n / 2;
    // The radius grows by 0.7 per turn and the band is 0.3 wide, which leaves a gap of 0.4 between
    // windings. A width of 0.7 or more would make the outline touch or cross itself.
    const float turns = 4.0f, pitch = 0.7f, width = 0.3f;
    std::vector<Vec2> pts;
    pts.reserve(size_t(n));
    auto at = [&](float t, float side)
    {
        const float a = 2.0f * Math::kPi * turns * t;
        const float r = 0.4f + pitch * turns * t + side;
        return Vec2(r * std::cos(a), r * std::sin(a));
    };
    for (int i = 0; i < half; ++i)
        pts.push_back(at(float(i) / float(half - 1), width * 0.5f));
    // `t` falls from 1 back to 0: with n = 1000, i = 500 gives 499 / 499 and i = 999 gives 0, so
    // the way back starts opposite the outer end and closes at the centre.
    for (int i = half; i < n; ++i)
        pts.push_back(at(float(n - 1 - i) / float(n - half - 1), -width * 0.5f));
    return pts;
}

// A back with n / 4 teeth standing on it, counter-clockwise from the top of the rightmost tooth.
std::vector<Vec2> MakeComb(int n)
{
    // The result has 4 * teeth points: four for every tooth but the last, two for the last and two
    // for the bottom corners. An `n` that is not a multiple of 4 is therefore rounded down.
    const int teeth = n / 4;
    const float width = 6.0f, height = 4.0f, back = 1.0f;
    const float pitch = width / float(teeth), tooth = 0.5f * pitch;
    std::vector<Vec2> pts;
    pts.reserve(size_t(n));
    for (int i = 0; i < teeth; ++i)
    {
        // With n = 1000 the pitch is 0.024 and a tooth 0.012 wide. The last tooth reaches to x = 0
        // instead, so its left side runs straight down into the corner (0, 0).
        const float right = width - float(i) * pitch, left = i + 1 < teeth ? right - tooth : 0.0f;
        pts.emplace_back(right, height);
        pts.emplace_back(left, height);
        // The right end of the gap, `right - pitch`, is where the next tooth begins. The last
        // tooth has no gap after it.
        if (i + 1 < teeth)
        {
            pts.emplace_back(left, back);
            pts.emplace_back(right - pitch, back);
        }
    }
    pts.emplace_back(0.0f, 0.0f);
    pts.emplace_back(width, 0.0f);
    return pts;
}

// The same kind and size give the same points on each call, so the triangulation benchmarks and
// `WritePolygons` work on identical outlines.
std::vector<Vec2> MakeOutline(int kind, int n)
{
    if (kind == kSpiral) return MakeSpiral(n);
    if (kind == kComb) return MakeComb(n);
    // Seeded from the arguments, not from a clock: the noisy outline of 5,000 points uses 2 * 1000
    // + 5000 = 7000.
    std::mt19937 rng(uint32_t(1000 * kind + n));
    std::normal_distribution<float> noise(0.0f, 0.004f);
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i)
    {
        const float a = 2.0f * Math::kPi * float(i) / float(n);
        float r = 3.0f;
        // Tips and notches alternate, which needs an even `n`; an odd one would put two tips side
        // by side where the outline closes.
        if (kind == kStar) r = i % 2 ? 1.5f : 3.0f;
        // A traced outline: a wobbly blob with pixel noise along it.
        if (kind == kNoisy)
            r = 3.0f + 0.4f * std::sin(5 * a) + 0.2f * std::sin(13 * a + 1) + noise(rng) * 3.0f;
        // The stretch by 1.3 makes an ellipse of the circle: the convex shape is 6 wide and 7.8
        // high.
        pts.emplace_back(r * std::cos(a), r * std::sin(a) * 1.3f);
    }
    return pts;
}

// The outline is made before the loop, so only the triangulation is timed. The label gives a check
// on the result: a simple polygon of n corners splits into n - 2 triangles, 998 for 1,000 points.
void BM_Triangulate(benchmark::State& state)
{
    const auto pts = MakeOutline(int(state.range(0)), int(state.range(1)));
    size_t tris = 0;
    for (auto _ : state)
    {
        auto out = EarClipping::Triangulate(pts);
        tris = out.size() / 3;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::string(kKindNames[state.range(0)]) + " " + std::to_string(tris) + " triangles");
}
BENCHMARK(BM_Triangulate)
    ->ArgsProduct({{kConvex, kStar, kNoisy, kSpiral, kComb}, {1000, 5000, 20000}})
    ->Unit(benchmark::kMicrosecond);

#ifdef JW_HAVE_GLU
// Collects what the tessellator emits; every three entries are one triangle, as positions in the
// outline.
struct GluOut
{
    std::vector<uint32_t> indices;
};
void GLAPIENTRY OnVertex(void* data, void* user)
{
    // `data` is no address: `BM_GluTessellate` passes each point's index cast to a pointer, and
    // here it is cast back.
    static_cast<GluOut*>(user)->indices.push_back(uint32_t(reinterpret_cast<uintptr_t>(data)));
}
// Empty, yet it must be registered: with an edge flag callback GLU emits separate triangles and no
// fans or strips, which the division of the index count by 3 relies on.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEnd(void*) {}
void GLAPIENTRY OnCombine(GLdouble[3], void* [4], GLfloat[4], void** out, void*)
{
    *out = nullptr;
}

void BM_GluTessellate(benchmark::State& state)
{
    const auto pts = MakeOutline(int(state.range(0)), int(state.range(1)));
    // GLU takes three doubles per vertex. The conversion from float happens once here, outside the
    // timed loop.
    std::vector<GLdouble> coords(pts.size() * 3);
    for (size_t i = 0; i < pts.size(); ++i)
    {
        coords[3 * i] = pts[i].x;
        coords[3 * i + 1] = pts[i].y;
        coords[3 * i + 2] = 0;
    }
    GLUtesselator* tess = gluNewTess();
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(OnVertex));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA,
                    reinterpret_cast<_GLUfuncptr>(OnEdgeFlag)); // triangles only
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(OnBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(OnEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(OnCombine));
    // The outlines lie in the plane z = 0, so giving the normal spares GLU from working one out
    // for each polygon.
    gluTessNormal(tess, 0, 0, 1);
    GluOut out;
    for (auto _ : state)
    {
        // Clearing keeps the vector's capacity, so later iterations do not pay for growing it
        // again.
        out.indices.clear();
        // `&out` comes back as the `user` argument of the callbacks. The contour must be closed
        // before the polygon, and the triangles are complete only after `gluTessEndPolygon`.
        gluTessBeginPolygon(tess, &out);
        gluTessBeginContour(tess);
        for (size_t i = 0; i < pts.size(); ++i)
            gluTessVertex(tess, &coords[3 * i], reinterpret_cast<void*>(uintptr_t(i)));
        gluTessEndContour(tess);
        gluTessEndPolygon(tess);
        benchmark::DoNotOptimize(out.indices.data());
    }
    gluDeleteTess(tess);
    state.SetLabel(std::string(kKindNames[state.range(0)]) + " " + std::to_string(out.indices.size() / 3) +
                   " triangles");
}
BENCHMARK(BM_GluTessellate)
    ->ArgsProduct({{kConvex, kStar, kNoisy, kSpiral, kComb}, {1000, 5000, 20000}})
    ->Unit(benchmark::kMicrosecond);
#endif

void BM_BuildMesh(benchmark::State& state)
{
    const auto pts = MakeOutline(kNoisy, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MeshGenerator::BuildMesh(pts, 1.0f, false));
}
BENCHMARK(BM_BuildMesh)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_Preview(benchmark::State& state)
{
    const auto pts = MakeOutline(kNoisy, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PieceImageCreator::CreatePreviewTextureFromOutline(pts));
}
BENCHMARK(BM_Preview)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Everything a level builds while it loads: master mesh, and per piece mesh, shadow stand-in,
// ribbon and preview.
void BuildLevelAssets(const PuzzleEditor::PuzzleObject& p)
{
    benchmark::DoNotOptimize(MeshGenerator::BuildMesh(p.m_MasterObject.m_Points, p.m_Scale, false));
    for (const auto& piece : p.m_Pieces)
    {
        benchmark::DoNotOptimize(MeshGenerator::BuildPieceMeshes(piece.m_Points, p.m_Scale, false));
        benchmark::DoNotOptimize(OutlineGenerator::BuildOutlineMesh(piece.m_Points, p.m_Scale));
        benchmark::DoNotOptimize(PieceImageCreator::CreatePreviewTextureFromOutline(piece.m_Points));
    }
}

// Counts the master outline as well as the pieces: the strip level at 20,000 points per piece has
// 20,000 + 4 * 20,000 = 100,000.
size_t PointCount(const PuzzleEditor::PuzzleObject& p)
{
    size_t pts = p.m_MasterObject.m_Points.size();
    for (const auto& piece : p.m_Pieces)
        pts += piece.m_Points.size();
    return pts;
}

// The shipped record with the most points, among all of them.
void BM_LargestShippedLevelAssets(benchmark::State& state)
{
    Log::SetConsoleLevel(LogLevel::Error);
    Assets::SetRoot(JW_SOURCE_DIR "/assets");
    // Shares ownership of the chosen record, which must outlive the list returned by `LoadAll`;
    // that list is gone when the loop ends.
    std::shared_ptr<PuzzleLevelData> largest;
    size_t most = 0, records = 0;
    for (const auto& r : PuzzleLevelIO::LoadAll())
    {
        // Counted before the skip below, so the total in the label includes records without a
        // puzzle object.
        ++records;
        if (!r->m_PuzzleObject) continue;
        // On a tie the first record stays, and one with no points at all is never chosen.
        if (const size_t pts = PointCount(*r->m_PuzzleObject); pts > most) most = pts, largest = r;
    }
    if (!largest)
    {
        state.SkipWithError("no shipped level found");
        return;
    }
    const auto& p = *largest->m_PuzzleObject;
    for (auto _ : state)
        BuildLevelAssets(p);
    state.SetLabel(largest->name + " (largest of " + std::to_string(records) + "), " +
                   std::to_string(p.m_Pieces.size()) + " pieces, " + std::to_string(most) + " points");
}
BENCHMARK(BM_LargestShippedLevelAssets)->Unit(benchmark::kMicrosecond);

// A designer's level at the record limit: four strips of a rectangle side by side, each
// `perPiece` points, cut along smooth waves they share point for point. At their board places they
// stand apart in two rows; the record passes the level check.
PuzzleLevelData MakeStripLevel(int perPiece)
{
    // A piece is two cuts, so each cut gets half its points: 10,000 for a piece of 20,000. `side`
    // must be above 3, because the spacing below divides by `side - 3`.
    const int side = perPiece / 2;
    const float halfHeight = 3.0f;
    auto cut = [&](int k)
    {
        // Bottom to top; it runs straight into the corners on long edges, so the bevel has room there.
        std::vector<Vec2> line(static_cast<size_t>(side));
        const float inner = halfHeight - 0.3f;
        for (int j = 0; j < side; ++j)
        {
            // The first and last points sit on the rectangle's edges at -3 and 3, and the others
            // are spread evenly from -2.7 to 2.7. That leaves one straight edge 0.3 long at each
            // end, and `y` rises all the way, so a cut cannot fold back.
            const float y = j == 0          ? -halfHeight
                            : j == side - 1 ? halfHeight
                                            : -inner + 2.0f * inner * float(j - 1) / float(side - 3);
            // Falls from 1 in the middle to 0 at -2.7 and 2.7. It is applied squared, so the wave
            // also flattens out there and meets the straight end edges without a kink.
            const float fade = std::abs(y) < inner ? std::cos(0.5f * Math::kPi * y / inner) : 0.0f;
            // Cut k swings at most 0.25 around x = -4 + 2k. Neighbours are 2 apart, so a strip
            // stays at least 1.5 wide and cuts never meet.
            line[size_t(j)] =
                Vec2(-4.0f + 2.0f * float(k) + 0.25f * std::sin(2.5f * y + float(k)) * fade * fade, y);
        }
        return line;
    };
    PuzzleLevelData r;
    r.name = "FourStrips";
    r.m_PuzzleObject = std::make_shared<PuzzleEditor::PuzzleObject>();
    auto& p = *r.m_PuzzleObject;
    // Five cuts bound four strips. Each inner cut is computed once and used by both neighbours,
    // which is what makes their shared edges equal to the last bit.
    std::vector<std::vector<Vec2>> cuts;
    for (int k = 0; k <= 4; ++k)
        cuts.push_back(cut(k));
    auto between = [&](int left, int right)
    {
        // Up the right cut, then down the left one: a counter-clockwise outline.
        std::vector<Vec2> pts = cuts[size_t(right)];
        pts.insert(pts.end(), cuts[size_t(left)].rbegin(), cuts[size_t(left)].rend());
        return pts;
    };
    p.m_MasterObject.m_Points = between(0, 4);
    for (int k = 0; k < 4; ++k)
    {
        PuzzleEditor::VectorObject piece(between(k, k + 1));
        // Strips are 6 high, so shifts of 3.5 up and down leave a gap of 1 between the rows. The
        // upper row holds strips 0 and 2, centred at x = -3 and 2, the lower one strips 1 and 3,
        // at x = -3 and 3.
        const Vec2 offsets[] = {{0.0f, 3.5f}, {-2.0f, -3.5f}, {1.0f, 3.5f}, {0.0f, -3.5f}};
        piece.m_Offset = offsets[k];
        // The middle of the strip before its offset: x = -3, -1, 1 and 3 for k = 0 to 3, at least
        // 0.75 from either cut.
        piece.m_ScrewPositions = {Vec2(-3.0f + 2.0f * float(k), 0.0f)};
        p.m_Pieces.push_back(std::move(piece));
    }
    return r;
}

void BM_StripLevelAssets(benchmark::State& state)
{
    const PuzzleLevelData level = MakeStripLevel(int(state.range(0)));
    for (auto _ : state)
        BuildLevelAssets(*level.m_PuzzleObject);
    state.SetLabel(std::to_string(level.m_PuzzleObject->m_Pieces.size()) + " pieces, " +
                   std::to_string(PointCount(*level.m_PuzzleObject)) + " points");
}
BENCHMARK(BM_StripLevelAssets)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The level is meant to pass, so a label other than "0 problems" says that the time belongs to a
// different case than the intended one.
void BM_StripLevelCheck(benchmark::State& state)
{
    const PuzzleLevelData level = MakeStripLevel(int(state.range(0)));
    size_t problems = 0;
    for (auto _ : state)
        problems = LevelCheck::Check(level).size();
    state.SetLabel(std::to_string(problems) + " problems");
}
BENCHMARK(BM_StripLevelCheck)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

bool WritePolygons(const char* path)
{
    std::ofstream f(path);
    // Enough digits that every float reads back as itself.
    f.precision(std::numeric_limits<float>::max_digits10);
    f << "[";
    bool first = true;
    // The same kinds and sizes as in the registration of `BM_Triangulate`; the two lists have to
    // change together for the comparison to cover the same 15 outlines.
    for (int kind : {kConvex, kStar, kNoisy, kSpiral, kComb})
        for (int n : {1000, 5000, 20000})
        {
            // Coordinates are written flat, x and y in turn, and the name joins kind and size, as
            // in "star/5000".
            f << (first ? "" : ",") << "{\"name\":\"" << kKindNames[kind] << "/" << n << "\",\"coords\":[";
            const auto pts = MakeOutline(kind, n);
            for (size_t i = 0; i < pts.size(); ++i)
                f << (i ? "," : "") << pts[i].x << "," << pts[i].y;
            f << "]}";
            first = false;
        }
    f << "]\n";
    // A stream that failed to open stays failed through all the writes, so this one test reports
    // that case too.
    return bool(f);
}
} // namespace

// Handles the two write switches before Google Benchmark sees the arguments. With a missing or
// extra argument they fall through to `RunBenchmarks`, which rejects them as unrecognized and
// returns 1.
int main(int argc, char** argv)
{
    HeapPolicy::KeepFreedMemory(); // as the game does
    if (argc == 3 && std::strcmp(argv[1], "--write-polygons") == 0) return WritePolygons(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--write-level") == 0)
    {
        std::string error;
        if (PuzzleLevelIO::WriteFile(argv[2], MakeStripLevel(20000), error)) return 0;
        std::fprintf(stderr, "bench_levels: %s\n", error.c_str());
        return 1;
    }
    return BenchSupport::RunBenchmarks(argc, argv);
}
