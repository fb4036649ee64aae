// "Piece_Outline_Prefab": the chalk ribbon a plank lays on the board under its resting place. The plank
// puts the piece's outline mesh into the filter and adds the ChalkOutline.
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/Looks/GameLooks.h"
#include "game/templates/GameTemplates.h"

namespace GameplayTemplates
{
void BuildOutlineTemplate(SceneObject& root)
{
    root.AddComponent<MeshFilter>();
    MeshRenderer* renderer = root.AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(GameLooks::ChalkMaterial()); // "_TintColor" white, fading by its alpha
    renderer->castShadows = false;                           // chalk dust has no height to cast from
    renderer->receiveShadows = false;                        // keeps the chalk bright under a hovering piece
}
} // namespace GameplayTemplates
