// The base level template: the root carries PuzzleLevel (builds the board from a record) and Level
// (plays it), the two tweens that slide the board in and out, the wooden board the pieces lie on and
// the designers' reference object.
//
// The root is turned -90 deg about x, so the board's +y (the slabs' front) faces the camera and the
// polygons' y runs up the screen.
#include "engine/anim/Tween.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/Gameplay/Level.h"
#include "game/Levels/PuzzleLevel.h"
#include "game/Looks/GameLooks.h"
#include "game/templates/GameTemplates.h"

namespace GameplayTemplates
{
using Tollendal::Joinwright::Gameplay::Level;
using Tollendal::Joinwright::Gameplay::PuzzleLevel;

std::shared_ptr<Mesh> BoxMesh(Vec3 lo, Vec3 hi, const char* name)
{
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    std::vector<Vec3> v;
    std::vector<Vec3> n;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;
    auto face = [&](Vec3 normal, Vec3 a, Vec3 b, Vec3 c, Vec3 d)
    {
        const uint32_t base = uint32_t(v.size());
        for (Vec3 p : {a, b, c, d})
        {
            v.push_back(p);
            n.push_back(normal);
            uv.emplace_back(p.x * 0.25f + p.y * 0.25f, p.z * 0.25f);
        }
        // Clockwise seen from the side the normal points to.
        if (glm::dot(glm::cross(b - a, c - a), normal) >= 0)
            t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            t.insert(t.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    };
    const Vec3 l = lo, h = hi;
    face({0, 1, 0}, {l.x, h.y, l.z}, {l.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, l.z});
    face({0, -1, 0}, {l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, l.y, h.z}, {l.x, l.y, h.z});
    face({1, 0, 0}, {h.x, l.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}, {h.x, l.y, h.z});
    face({-1, 0, 0}, {l.x, l.y, l.z}, {l.x, l.y, h.z}, {l.x, h.y, h.z}, {l.x, h.y, l.z});
    face({0, 0, 1}, {l.x, l.y, h.z}, {h.x, l.y, h.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z});
    face({0, 0, -1}, {l.x, l.y, l.z}, {l.x, h.y, l.z}, {h.x, h.y, l.z}, {h.x, l.y, l.z});
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetUvs(std::move(uv));
    mesh->SetTriangles(std::move(t));
    mesh->RecalculateBounds();
    return mesh;
}

namespace
{
std::shared_ptr<Mesh> BoardMesh()
{
    // Levels fit within 3.5 x 6 board units either side of the centre; the board leaves a margin.
    static std::shared_ptr<Mesh> mesh = BoxMesh({-4.6f, -0.5f, -7.2f}, {4.6f, 0.0f, 7.2f}, "GameBoard");
    return mesh;
}
} // namespace

void BuildLevelTemplate(SceneObject& root)
{
    // Built inactive so that the board's creation step sees its fields already set.
    root.SetActive(false);
    root.GetTransform().SetLocalRotation(Math::Euler(-90.0f, 0.0f, 0.0f));

    SceneObject* board = SceneObject::Create("Game Board", &root);
    board->AddComponent<MeshFilter>()->mesh = BoardMesh();
    MeshRenderer* boardRenderer = board->AddComponent<MeshRenderer>();
    boardRenderer->SetSharedMaterial(GameLooks::BoardMaterial());
    boardRenderer->castShadows = false; // nothing lies below the board to be shaded by it; drawing it into
                                        // the shadow map would fill the whole map every frame

    SceneObject* reference = SceneObject::Create("Reference", &root); // the designers' layout guide

    TweenPosition* moveIn = root.AddComponent<TweenPosition>();
    moveIn->m_TweenName = "MoveIn";
    moveIn->duration = 0.75f; // quick enough not to hold the player up, slow enough to read as a slide
    moveIn->curve = AnimationCurve({{0.0f, 0.0f, 0.0f, 2.2f},
                                    {0.75f, 1.03f, 0.0f, 0.0f},
                                    {1.0f, 1.0f, 0.0f, 0.0f}}); // fast start, a 3 % overshoot, settles
    moveIn->SetEnabled(false);

    TweenPosition* moveOut = root.AddComponent<TweenPosition>();
    moveOut->m_TweenName = "MoveOut";
    moveOut->duration = 0.6f; // leaving is quicker than arriving: the next thing matters more
    moveOut->curve =
        AnimationCurve({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 2.0f, 2.0f}}); // eases in, leaves at speed
    moveOut->SetEnabled(false);

    PuzzleLevel* puzzle = root.AddComponent<PuzzleLevel>();
    Level* level = root.AddComponent<Level>();
    level->m_MoveInTween = moveIn;
    level->m_MoveOutTween = moveOut;
    level->m_Reference = reference;
    level->m_PuzzleLevel = puzzle;
    Handle<Level> levelHandle(level);
    puzzle->m_OnLevelInitComplete.push_back(
        [levelHandle]
        {
            if (Level* l = levelHandle.Get()) l->StartLevel();
        });

    root.SetActive(true);
}
} // namespace GameplayTemplates
