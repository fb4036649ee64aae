#pragma once
// A UI under test: a root, its camera, helpers to make widgets and to press the screen.
#include "engine/EngineTestSupport.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiLocalization.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/UiSprite.h"

namespace UiTesting
{
class UiTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        Assets::SetRoot(JW_SOURCE_DIR "/assets");
        UiLocalization::Reset();
        rootObject = SceneObject::Create("UI Root");
        root = rootObject->AddComponent<UiRoot>();
        cameraObject = SceneObject::Create("Camera", rootObject);
        camera = cameraObject->AddComponent<UiCamera>();
    }
    void TearDown() override { UiLocalization::Reset(); }

    /// A widget of type T on a new object under `parent` (the camera's object by default).
    template <class T> T* Make(const std::string& name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr)
    {
        SceneObject* o = SceneObject::Create(name, parent ? parent : cameraObject);
        o->GetTransform().SetLocalPosition({pos.x, pos.y, 0});
        T* w = o->AddComponent<T>();
        w->size = size;
        return w;
    }
    /// Screen pixels of a UI-space point.
    Vec2 Screen(Vec2 ui) const { return camera->UiToScreen(ui); }

    void Press(Vec2 ui, int finger = 0)
    {
        engine.Touch().FingerDown(finger, Screen(ui));
        Step();
    }
    void Move(Vec2 ui, int finger = 0)
    {
        engine.Touch().FingerMove(finger, Screen(ui));
        Step();
    }
    void Release(Vec2 ui, int finger = 0)
    {
        engine.Touch().FingerUp(finger, Screen(ui));
        Step();
    }
    void Tap(Vec2 ui)
    {
        Press(ui);
        Release(ui);
    }
    const UiDrawData& Draw() { return *camera->BuildDrawData(); }

    SceneObject* rootObject = nullptr;
    UiRoot* root = nullptr;
    SceneObject* cameraObject = nullptr;
    UiCamera* camera = nullptr;
};
} // namespace UiTesting
