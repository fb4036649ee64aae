// Every plank of every shipped level, screwed in at the fastest rating: the wood moves smoothly from
// its waiting pose into its place (no vertex jumps far in one frame, not even at the finish) and never
// dips into the board on the way.
#include "GameplayRig.h"

#include "engine/core/Assets.h"

#include <algorithm>
#include <cstdio>
#include <map>

using namespace GameplayRig;

namespace
{
struct Worst
{
    float value = 0;
    std::string where;
    void Take(float v, const std::string& at)
    {
        if (v > value)
        {
            value = v;
            where = at;
        }
    }
};

struct MotionFigures
{
    Worst jump;  ///< largest move of one vertex between two frames, board units
    Worst depth; ///< deepest a vertex went below the plank's own resting bottom, board units
    Worst rise;  ///< highest the plank climbed above its waiting height, board units (shown only)
    std::map<size_t, Worst> jumpByScrews, depthByScrews, riseByScrews;
    int planks = 0;
};

class ShippedPlankMotion : public Stage
{
protected:
    /// The wood's corners and rim, in the board's frame: every distinct vertex of the piece mesh.
    static std::vector<Vec3> BoardLocal(const Plank& plank, const std::vector<Vec3>& vertices)
    {
        const MeshRenderer* r = plank.m_Renderer.Get();
        const Transform* board = plank.GetTransform().Parent();
        const Mat4 toBoard = (board ? board->WorldToLocal() : Mat4(1.0f)) * r->GetTransform().LocalToWorld();
        std::vector<Vec3> out;
        out.reserve(vertices.size());
        for (const Vec3& v : vertices)
            out.push_back(Math::MultiplyPoint3x4(toBoard, v));
        return out;
    }

    static std::vector<Vec3> DistinctVertices(const Mesh& mesh)
    {
        std::vector<Vec3> v = mesh.Vertices();
        std::sort(v.begin(), v.end(),
                  [](Vec3 a, Vec3 b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    }

    /// Screws `plank` in at PERFECT, watching its wood every frame until it is finished.
    void Watch(Plank& plank, const std::string& at, MotionFigures& f)
    {
        const MeshRenderer* r = plank.m_Renderer.Get();
        const MeshFilter* filter = r ? r->Object().GetComponent<MeshFilter>() : nullptr;
        ASSERT_TRUE(filter && filter->mesh) << at;
        const std::vector<Vec3> vertices = DistinctVertices(*filter->mesh);

        // Its lowest point when it rests in its place: the board's face under it.
        Transform& t = plank.GetTransform();
        const Vec3 pos = t.LocalPosition();
        const Quat rot = t.LocalRotation();
        t.SetLocalPose(plank.GetEndPosition(), plank.GetEndRotation());
        float floor = 1e9f;
        for (const Vec3& v : BoardLocal(plank, vertices))
            floor = std::min(floor, v.y);
        t.SetLocalPose(pos, rot);

        const size_t screws = plank.m_ScrewPositions.size();
        std::vector<Vec3> previous = BoardLocal(plank, vertices);
        const float waitingHeight = t.LocalPosition().y;
        for (int i = 0; i < 3000 && !plank.IsFinished(); ++i)
        {
            Level::ScrewActivePlank(Screw::PERFECT);
            engine.Step(kDt);
            // The finish snaps to the resting pose 0.02 below it and starts the short sink: the
            // frame of the snap counts, the sink (a designed bump into the board) does not.
            if (plank.IsFinished())
                t.SetLocalPose(plank.GetEndPosition() - Vec3(0, 0.02f, 0), plank.GetEndRotation());
            const std::vector<Vec3> now = BoardLocal(plank, vertices);
            float jump = 0, depth = 0;
            for (size_t k = 0; k < now.size(); ++k)
            {
                jump = std::max(jump, glm::length(now[k] - previous[k]));
                if (!plank.IsFinished()) depth = std::max(depth, floor - now[k].y);
            }
            f.rise.Take(t.LocalPosition().y - waitingHeight, at);
            f.riseByScrews[screws].Take(t.LocalPosition().y - waitingHeight, at);
            f.jump.Take(jump, at);
            f.depth.Take(depth, at);
            f.jumpByScrews[screws].Take(jump, at);
            f.depthByScrews[screws].Take(depth, at);
            previous = now;
        }
        ASSERT_TRUE(plank.IsFinished()) << at;
        ++f.planks;
        // Hand it over (the next request) so the next outline is shown.
        for (int i = 0; i < 10 && Level::GetActivePlank() == &plank; ++i)
        {
            Level::ScrewActivePlank(Screw::PERFECT);
            engine.Step(kDt);
        }
    }
};

TEST_F(ShippedPlankMotion, EveryPlankOfEveryShippedLevelGoesInSmoothlyAndStaysAboveTheBoard)
{
    Assets::SetRoot(JW_SOURCE_DIR "/assets");
    const auto records = PuzzleLevelIO::LoadAll();
    ASSERT_GE(records.size(), 30u);
    MotionFigures f;
    for (const auto& record : records)
    {
        SceneObject* root = LoadLevel(record);
        ASSERT_TRUE(StepUntil([] { return Level::GetActiveOutlinePieceIndex() >= 0; })) << record->name;
        for (int guard = 0; guard < 64 && Level::GetActiveOutlinePieceIndex() >= 0; ++guard)
        {
            const int piece = Level::GetActiveOutlinePieceIndex();
            Plank* plank = DropActivePiece();
            ASSERT_NE(plank, nullptr) << record->name << " piece " << piece;
            Watch(*plank, record->name + " piece " + std::to_string(piece), f);
        }
        SceneObject::DestroyImmediate(root);
        engine.Step(kDt);
    }
    for (const auto& [screws, w] : f.jumpByScrews)
        std::printf("  %zu screw(s): largest jump %.3f (%s), deepest %.3f (%s), highest climb %.3f (%s)\n",
                    screws, w.value, w.where.c_str(), f.depthByScrews[screws].value,
                    f.depthByScrews[screws].where.c_str(), f.riseByScrews[screws].value,
                    f.riseByScrews[screws].where.c_str());
    std::printf("  %d planks: largest per-frame vertex jump %.3f (%s), deepest under the board %.3f (%s)\n",
                f.planks, f.jump.value, f.jump.where.c_str(), f.depth.value, f.depth.where.c_str());
    EXPECT_LT(f.jump.value, 0.25f) << f.jump.where;
    EXPECT_LT(f.depth.value, 1e-3f) << f.depth.where;
}
} // namespace
