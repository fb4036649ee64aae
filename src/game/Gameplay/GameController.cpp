/*
 * Keeps one controller per game scene, which other gameplay code reaches through static methods
 * working on s_Instance. The constructor fills the look tables, OnEnable publishes the instance,
 * and Init then binds and places the camera. Each finger-down casts rays through that camera to
 * rebuild the touched objects, which Update clears once no finger is left. SendUIEvent carries
 * events the other way, to listeners first and then to the UI tree.
 */
#include "game/Gameplay/GameController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"
#include "game/GameState.h"
#include "game/Gameplay/Screw.h"
#include "game/Looks/GameLooks.h"
#include "game/UI/ScreenSystem.h"
#include "game/templates/GameTemplates.h"

namespace Tollendal::Joinwright::Gameplay
{
using UI::ScreenSystem;

bool GameController::s_UseSnapping = false;
bool GameController::s_ScrewsControlVibration = false;
Listeners<const std::string&, const Value&, bool> GameController::s_UIEventListeners;
Handle<GameController> GameController::s_Instance;

namespace
{
// Looks only at scene roots, so a nested object of that name is not found. The active scene is
// searched first, then all loaded scenes, then the persistent one; the first match wins.
SceneObject* FindObjectNamed(const std::string& name)
{
    SceneManager& scenes = Engine::Get().Scenes();
    auto search = [&](const Scene& scene) -> SceneObject*
    {
        for (int i = 0; i < scene.RootCount(); ++i)
        {
            SceneObject* root = scene.Root(i);
            // An object already queued for destruction is passed over, so a live one of the same
            // name can be found instead.
            if (root->Name() == name && root->IsAlive() && !root->IsDestroyQueued()) return root;
        }
        return nullptr;
    };
    if (Scene* active = scenes.Active())
        if (SceneObject* o = search(*active)) return o;
    for (int i = 0; i < scenes.Count(); ++i)
        if (SceneObject* o = search(*scenes.At(i))) return o;
    return search(scenes.Persistent());
}

// T must be constructible from nullptr, the answer for an empty table. With six entries, index 9
// warns and gives entry 0, while -1 gives entry 0 silently. The warning flag is one per type T, so
// later bad indices of the same type are not logged.
template <class T> T LookUp(const std::vector<T>& table, int index, const char* what)
{
    if (table.empty()) return nullptr;
    if (index < 0 || index >= int(table.size()))
    {
        // -1 is the neutral answer of a missing save game: the default finish, without a warning.
        static bool warned = false;
        if (index != -1 && !warned)
        {
            warned = true;
            Log::Warning(Cat("GameController: ", what, " ", index, " is outside the table of ", table.size(),
                             "; using the default entry. Check the saved selection."));
        }
        index = 0;
    }
    return table[size_t(index)];
}
} // namespace

GameController::GameController()
{
    m_PlankPieceFallCurveY = GameplayCurves::PlankFall();
    m_EndPieceRotationCurve_Intro = GameplayCurves::EndSpinIntro();
    m_EndPieceRotationCurve_Middle = GameplayCurves::EndSpinMiddle();
    m_EndPieceRotationCurve_End = GameplayCurves::EndSpinEnd();
    // Filled in index order because the look-ups cast the enum value straight to a table index.
    for (int i = 0; i < GameLooks::kWoodCount; ++i)
        m_WoodMaterials.push_back(GameLooks::WoodMaterial(i));
    for (int i = 0; i < GameLooks::kScrewCount; ++i)
    {
        m_ScrewHeads.push_back(GameLooks::ScrewHeadMesh(i));
        m_ScrewMaterials.push_back(GameLooks::ScrewMaterial(i));
    }
    // The level template's looks are built on first use; build them with the scene, not in the
    // frame that builds the first level.
    GameLooks::BoardMaterial();
    GameLooks::ChalkMaterial();
    GameLooks::ScrewBodyMesh();
}

void GameController::OnEnable()
{
    // Must be set before Init runs, since Init is static and finds the controller only through
    // this handle.
    s_Instance = this;
}

void GameController::Start()
{
    // When a UI root exists, no camera is created and Init is not called from here; m_GameCamera
    // stays null until Init is called from elsewhere.
    if (!ScreenSystem::GetUIRoot())
    {
        // The game scene runs alone: it brings its own camera.
        SceneObject* camObject = SceneObject::Create("GameCamera");
        camObject->GetTransform().SetPosition({0.0f, 0.0f, -2.5f});
        Camera* cam = camObject->AddComponent<Camera>();
        cam->isMain = true;
        Init();
    }
    // Zero means no listener is registered; the test keeps one controller from registering twice.
    if (m_FingerListener == 0)
    {
        // The listener holds a handle, not a raw pointer, so a call arriving after the
        // controller's destruction resolves to null and does nothing.
        Handle<GameController> self(this);
        m_FingerListener = Engine::Get().Touch().AddFingerDownListener(
            [self](const Finger& f)
            {
                if (GameController* c = self.Get()) c->OnFingerDown(f);
            });
    }
}

void GameController::Update()
{
    if (Engine::Get().Touch().Fingers().empty() && !m_TouchedObjects.empty()) m_TouchedObjects.clear();
}

void GameController::OnDestroy()
{
    // At shutdown the engine may already be gone, and its touch service with it.
    if (m_FingerListener != 0 && Engine::Exists())
        Engine::Get().Touch().RemoveFingerDownListener(m_FingerListener);
    m_FingerListener = 0;
    if (s_Instance.Get() == this) s_Instance.Reset();
}

GameController* GameController::Instance()
{
    return s_Instance.Get();
}

Camera* GameController::ViewCamera()
{
    if (Camera* main = Camera::Main()) return main;
    GameController* gc = Instance();
    return gc ? gc->GetGameCamera() : nullptr;
}

void GameController::Init()
{
    GameController* controller = s_Instance.Get();
    if (!controller)
    {
        Log::Error("GameController.Init: no game controller exists yet; add one to the game scene first.");
        return;
    }
    SceneObject* camObject = FindObjectNamed("GameCamera");
    Camera* cam = camObject ? camObject->GetComponent<Camera>() : nullptr;
    if (!cam)
    {
        Log::Error(
            "GameController.Init: no scene object \"GameCamera\" with a camera; the board cannot be shown.");
        return;
    }
    controller->m_GameCamera = cam;
    controller->SetCameraDistance();
}

void GameController::SetCameraDistance()
{
    Camera* cam = m_GameCamera.Get();
    if (!cam) return;
    const float a = cam->Aspect();
    Transform& t = cam->GetTransform();
    if (a >= 0.85f) return;
    if (a >= 0.57f)
        t.SetPosition(m_Distance_3To4);
    else if (a >= 0.45f)
        t.SetPosition(m_Distance_9To16);
    else
        t.SetPosition(m_Distance_9To21);
}

// The reference points into the controller: it is valid only while that controller lives, and its
// contents change with the next finger-down or when the last finger lifts.
const std::vector<Handle<SceneObject>>& GameController::GetTouchedObjects()
{
    if (!s_Instance)
    {
        SceneObject* o = SceneObject::Create("GameController");
        GameController* c = o->AddComponent<GameController>();
        s_Instance = c;
    }
    return s_Instance->m_TouchedObjects;
}

// The finger passed in is ignored: the list is rebuilt from all current fingers, so objects under
// fingers already down are kept. Without a game camera the list ends up empty.
void GameController::OnFingerDown(const Finger&)
{
    m_TouchedObjects.clear();
    const Camera* cam = m_GameCamera.Get();
    if (!cam) return;
    const TouchService& touch = Engine::Get().Touch();
    for (const Finger& finger : touch.Fingers())
    {
        // Both the recorded flag and the start position are tested, so a touch that began on the
        // UI never reaches the board behind it.
        if (finger.startedOverUi || touch.IsOverUi(finger.startScreenPosition)) continue;
        const Ray ray = TouchService::StartRay(*cam, finger);
        const std::vector<RaycastHit> hits = Physics::RaycastAll(ray);
        // Reset for each finger, so each can take one unfinished screw, the first in its hit list.
        // Hits of unfinished screw A, a plank and unfinished screw B yield A and the plank. A
        // screw at progress 1 counts as an ordinary object.
        bool tookUnfinishedScrew = false;
        for (const RaycastHit& hit : hits)
        {
            SceneObject* o = hit.Object();
            if (!o) continue;
            const Screw* screw = o->GetComponent<Screw>();
            if (screw && screw->GetScrewProgress() < 1.0f)
            {
                if (!tookUnfinishedScrew) m_TouchedObjects.emplace_back(o);
                tookUnfinishedScrew = true;
            }
            else
                m_TouchedObjects.emplace_back(o);
        }
    }
}

std::shared_ptr<Material> GameController::GetWoodMaterial(SaveGame::EWoodUnlockType woodType)
{
    const GameController* c = s_Instance.Get();
    return c ? LookUp(c->m_WoodMaterials, int(woodType), "wood finish") : nullptr;
}

std::shared_ptr<Mesh> GameController::GetScrewHeadMesh(SaveGame::EScrewUnlockType screwType)
{
    const GameController* c = s_Instance.Get();
    return c ? LookUp(c->m_ScrewHeads, int(screwType), "screw kind") : nullptr;
}

std::shared_ptr<Material> GameController::GetScrewMaterial(SaveGame::EScrewUnlockType screwType)
{
    const GameController* c = s_Instance.Get();
    return c ? LookUp(c->m_ScrewMaterials, int(screwType), "screw kind") : nullptr;
}

void GameController::SendUIEvent(const std::string& eventName, const Value& param)
{
    SceneObject* root = ScreenSystem::GetUIRoot();
    SceneObject* tree = root ? (root->Parent() ? root->Parent() : root) : nullptr;
    // Listeners run before the UI handlers, so they hear an event ahead of any further events
    // those handlers send.
    s_UIEventListeners.Notify(eventName, param, tree != nullptr);
    if (!tree) return;
    tree->BroadcastMessage(eventName, param, true);
}
namespace
{
const GameStateReset kStaticsReset("GameController", GameStateKind::Play,
                                   []
                                   {
                                       GameController::s_UseSnapping = false;
                                       GameController::s_ScrewsControlVibration = false;
                                   });
// Registered as Session because ResetPlayState must leave installed listeners in place when the
// main scene is built.
const GameStateReset kObserverReset("GameController listeners", GameStateKind::Session,
                                    [] { GameController::s_UIEventListeners.Clear(); });
} // namespace

} // namespace Tollendal::Joinwright::Gameplay
