// "Screw": one screw, created by a plank at each screw marker (up axis = the plank's thickness axis).
//
//   Screw                 Screw component
//     Screw Moving Part   turns and sinks (m_Screw)
//       Screw Head        head mesh of the selected screw kind
//       Screw Body        threaded shank
//
// A marker sits 0.075 below the slab's front face, so the moving part ends at local y 0.075 with the
// head's underside on the wood.
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/Gameplay/Screw.h"
#include "game/Looks/GameLooks.h"
#include "game/templates/GameTemplates.h"

namespace GameplayTemplates
{
using Tollendal::Joinwright::Gameplay::Screw;

void BuildScrewTemplate(SceneObject& root)
{
    constexpr float kSeatedY = 0.075f; // head underside on the slab's front face
    constexpr float kDepth =
        0.25f; // a screw's travel: long enough to read, short enough to stay near the wood

    SceneObject* moving = SceneObject::Create("Screw Moving Part", &root);
    moving->GetTransform().SetLocalPosition({0.0f, kSeatedY + kDepth, 0.0f});

    SceneObject* head = SceneObject::Create("Screw Head", moving);
    MeshFilter* headFilter = head->AddComponent<MeshFilter>();
    headFilter->mesh = GameLooks::ScrewHeadMesh(0);
    MeshRenderer* headRenderer = head->AddComponent<MeshRenderer>();
    headRenderer->SetSharedMaterial(GameLooks::ScrewMaterial(0));
    headRenderer->shadowMesh = GameLooks::ScrewHeadShadowMesh();

    SceneObject* body = SceneObject::Create("Screw Body", moving);
    body->AddComponent<MeshFilter>()->mesh = GameLooks::ScrewBodyMesh();
    MeshRenderer* bodyRenderer = body->AddComponent<MeshRenderer>();
    bodyRenderer->SetSharedMaterial(GameLooks::ScrewMaterial(0));
    bodyRenderer->shadowMesh = GameLooks::ScrewBodyShadowMesh();

    Screw* screw = root.AddComponent<Screw>();
    screw->m_Screw = moving;
    screw->m_ScrewHead = headFilter;
    screw->m_ScrewHeadRenderer = headRenderer;
    screw->m_ScrewBodyRenderer = bodyRenderer;
    screw->m_ScrewDepth = kDepth;
    screw->m_ScrewDuration = 1.2f; // a perfect press drives a screw in 1.2 s of holding; a "nice" one in 4 s
    screw->m_RotationSpeed = 900.0f; // three turns per perfect drive: the thread visibly bites
}
} // namespace GameplayTemplates
