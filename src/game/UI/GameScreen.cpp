#include "game/UI/GameScreen.h"

#include "engine/scene/SceneObject.h"

namespace Tollendal::Joinwright::UI
{
void GameScreen::Close()
{
    // Out of the UI tree at once (no more UI events reach it), gone at the end of the frame.
    Object().SetActive(false);
    SceneObject::Destroy(&Object());
}
} // namespace Tollendal::Joinwright::UI
