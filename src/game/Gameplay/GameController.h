#pragma once
// The gameplay singleton of the game scene: fits the game camera to the screen's aspect ratio, keeps
// the objects under the player's fingers, holds the look tables and curves that planks, screws and the
// level-end animation use, and is the one channel from gameplay to the user interface (SendUIEvent).
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Listeners.h"
#include "engine/core/Touch.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Value.h"
#include "game/Progression/SaveGame.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SceneObject;

namespace Tollendal::Joinwright::Gameplay
{
class GameController : public Component
{
public:
    /// When true, a dragged shape hides itself while it hovers over its own piece's outline.
    static bool s_UseSnapping;
    /// When true, every screw being driven requests its own continuous vibration.
    static bool s_ScrewsControlVibration;
    /// Told about every SendUIEvent call: the event, its parameter and whether it reached a UI tree
    /// (false when the game scene runs without UI). The event log listens here.
    static Listeners<const std::string& /*name*/, const Value& /*param*/, bool /*delivered*/>
        s_UIEventListeners;

    /// Progress curve of a plank falling onto the board (normalised time 0-1 to blend 0-1).
    AnimationCurve m_PlankPieceFallCurveY;
    /// Spin curves of the level-end animation (normalised time 0-1 to a share of one full turn).
    AnimationCurve m_EndPieceRotationCurve_Intro;
    AnimationCurve m_EndPieceRotationCurve_Middle;
    AnimationCurve m_EndPieceRotationCurve_End;
    /// Plank material per wood finish (SaveGame::EWoodUnlockType order, six entries).
    std::vector<std::shared_ptr<Material>> m_WoodMaterials;
    /// Screw head mesh and screw material per screw kind (SaveGame::EScrewUnlockType order, six each).
    std::vector<std::shared_ptr<Mesh>> m_ScrewHeads;
    std::vector<std::shared_ptr<Material>> m_ScrewMaterials;

    /// Fills the curves and look tables with the game's designer values.
    GameController();

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// The controller of the game scene, or nullptr.
    static GameController* Instance();
    /// The camera that shows the board: the main camera, else the game controller's own (the game
    /// scene run alone), else nullptr.
    static Camera* ViewCamera();

    /// Takes the camera of the scene object "GameCamera" as the game camera and places it by the
    /// screen's aspect ratio. Logs an error when there is no such camera (or no controller).
    static void Init();
    /// Objects hit under the fingers of the current touch. Creates a "GameController" when none exists.
    static const std::vector<Handle<SceneObject>>& GetTouchedObjects();
    /// Look-ups by kind; nullptr without a controller. An index outside the table answers the first
    /// entry (the default finish), with a warning.
    static std::shared_ptr<Material> GetWoodMaterial(SaveGame::EWoodUnlockType woodType);
    static std::shared_ptr<Mesh> GetScrewHeadMesh(SaveGame::EScrewUnlockType screwType);
    static std::shared_ptr<Material> GetScrewMaterial(SaveGame::EScrewUnlockType screwType);
    /// Broadcasts a UI event to the UI tree (the parent of the UI root and everything below it).
    /// Without a UI root the event is dropped silently (the observer still hears of it).
    static void SendUIEvent(const std::string& eventName, const Value& param = {});

    /// The camera that shows the board (nullptr before Init).
    Camera* GetGameCamera() const { return m_GameCamera.Get(); }

    /// Rebuilds the touched objects from every finger on the screen.
    void OnFingerDown(const Finger& finger);

private:
    friend struct GameControllerTestAccess;
    void SetCameraDistance();

    Handle<Camera> m_GameCamera;
    Vec3 m_Distance_9To21{0.0f, -0.5f, -3.5f};
    Vec3 m_Distance_9To16{0.0f, -0.5f, -1.45f};
    Vec3 m_Distance_3To4{0.0f, -0.5f, -2.5f};
    std::vector<Handle<SceneObject>> m_TouchedObjects;
    int m_FingerListener = 0;

    static Handle<GameController> s_Instance;
};
} // namespace Tollendal::Joinwright::Gameplay
