// Costs of the level geometry. `bench_levels --write-polygons FILE` writes the outlines measured
// here as JSON for the earcut comparison (compare.sh).
#include "engine/core/Log.h"
#include "game/Levels/EarClipping.h"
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
#include <random>
#include <string>

namespace
{
enum Kind
{
    kConvex,
    kStar,
    kNoisy
};
const char* kKindNames[] = {"convex", "star", "noisy"};

std::vector<Vec2> MakeOutline(int kind, int n)
{
    std::mt19937 rng(uint32_t(1000 * kind + n));
    std::normal_distribution<float> noise(0.0f, 0.004f);
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i)
    {
        const float a = 2.0f * Math::kPi * float(i) / float(n);
        float r = 3.0f;
        if (kind == kStar) r = i % 2 ? 1.5f : 3.0f;
        // A traced outline: a wobbly blob with pixel noise along it.
        if (kind == kNoisy)
            r = 3.0f + 0.4f * std::sin(5 * a) + 0.2f * std::sin(13 * a + 1) + noise(rng) * 3.0f;
        pts.emplace_back(r * std::cos(a), r * std::sin(a) * 1.3f);
    }
    return pts;
}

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
    ->ArgsProduct({{kConvex, kStar, kNoisy}, {1000, 5000}})
    ->Unit(benchmark::kMicrosecond);

#ifdef JW_HAVE_GLU
struct GluOut
{
    std::vector<uint32_t> indices;
};
void GLAPIENTRY OnVertex(void* data, void* user)
{
    static_cast<GluOut*>(user)->indices.push_back(uint32_t(reinterpret_cast<uintptr_t>(data)));
}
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
    gluTessNormal(tess, 0, 0, 1);
    GluOut out;
    for (auto _ : state)
    {
        out.indices.clear();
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
    ->ArgsProduct({{kConvex, kStar, kNoisy}, {1000, 5000}})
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

// Everything a level builds while it loads: master mesh, and per piece mesh, ribbon and preview.
void BM_LargestShippedLevelAssets(benchmark::State& state)
{
    Log::SetConsoleLevel(LogLevel::Error);
    std::shared_ptr<PuzzleLevelData> largest;
    size_t most = 0;
    std::string error;
    for (const char* name : {"Balloon", "Snowman", "Guitar", "Trophy", "Mushroom", "IceCream"})
    {
        auto r = PuzzleLevelIO::LoadFile(
            std::string(JW_SOURCE_DIR) + "/assets/PuzzleLevels/" + name + ".json", error);
        if (!r) continue;
        size_t pts = r->m_PuzzleObject->m_MasterObject.m_Points.size();
        for (const auto& p : r->m_PuzzleObject->m_Pieces)
            pts += p.m_Points.size();
        if (pts > most) most = pts, largest = r;
    }
    if (!largest)
    {
        state.SkipWithError("no shipped level found");
        return;
    }
    const auto& p = *largest->m_PuzzleObject;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(MeshGenerator::BuildMesh(p.m_MasterObject.m_Points, p.m_Scale, false));
        for (const auto& piece : p.m_Pieces)
        {
            benchmark::DoNotOptimize(MeshGenerator::BuildMesh(piece.m_Points, p.m_Scale, false));
            benchmark::DoNotOptimize(OutlineGenerator::BuildOutlineMesh(piece.m_Points, p.m_Scale));
            benchmark::DoNotOptimize(PieceImageCreator::CreatePreviewTextureFromOutline(piece.m_Points));
        }
    }
    state.SetLabel(largest->name + ", " + std::to_string(p.m_Pieces.size()) + " pieces, " +
                   std::to_string(most) + " points");
}
BENCHMARK(BM_LargestShippedLevelAssets)->Unit(benchmark::kMicrosecond);

bool WritePolygons(const char* path)
{
    std::ofstream f(path);
    f << "[";
    bool first = true;
    for (int kind : {kConvex, kStar, kNoisy})
        for (int n : {1000, 5000})
        {
            f << (first ? "" : ",") << "{\"name\":\"" << kKindNames[kind] << "/" << n << "\",\"coords\":[";
            const auto pts = MakeOutline(kind, n);
            for (size_t i = 0; i < pts.size(); ++i)
                f << (i ? "," : "") << pts[i].x << "," << pts[i].y;
            f << "]}";
            first = false;
        }
    f << "]\n";
    return bool(f);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-polygons") == 0) return WritePolygons(argv[2]) ? 0 : 1;
    return BenchSupport::RunBenchmarks(argc, argv);
}
