/*
 * Places UI elements over points of the 3D scene and removes UI objects, refreshing the parent's
 * grid when a single widget goes.
 */
#include "engine/ui/UiTools.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiRoot.h"

bool UiTools::PlaceOverWorld(SceneObject& element, Vec3 worldPos, const Camera* gameCamera)
{
    if (!gameCamera) gameCamera = Camera::Main();
    UiCamera* ui = UiCamera::For(element);
    if (!gameCamera || !ui) return false;
    element.GetTransform().SetPosition(ui->OverlayPosition(*gameCamera, worldPos));
    return true;
}

void UiTools::DestroyWidget(SceneObject* object)
{
    if (!object || !object->IsAlive()) return;
    // Parent and grid are looked up before the destroy, while the object can still lead to them.
    SceneObject* parent = object->Parent();
    UiGrid* grid = parent ? parent->GetComponent<UiGrid>() : nullptr;
    SceneObject::Destroy(object);
    if (grid) grid->Reposition(); // the grid skips children being destroyed
}

void UiTools::DestroyChildren(SceneObject& parent)
{
    // Child 0 is fetched afresh each pass, so no index goes stale.
    while (parent.ChildCount() > 0)
    {
        SceneObject* c = parent.Child(0);
        c->SetParent(nullptr, false);
        SceneObject::Destroy(c);
    }
}
