// The main scene: the systems, the board's camera and the gallery stage, and the UI root with its
// camera, black overlay, frame-rate counter and screen system. The screens and windows it opens are
// templates (game/templates).
#include "game/UI/MainScene.h"

#include "engine/anim/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraShake.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/UiSprite.h"
#include "game/GameState.h"
#include "game/Gameplay/GameAnalytics.h"
#include "game/ObjectGallery/Gallery.h"
#include "game/Progression/GameSettings.h"
#include "game/Progression/SaveGame.h"
#include "game/Services/Localization/LocalizationLoader.h"
#include "game/UI/FrameRateCounter.h"
#include "game/UI/ScreenSystem.h"
#include "game/templates/TemplateKit.h"

using namespace Tollendal::Joinwright::UI;
using namespace TemplateKit;

void BuildMainScene(Scene&)
{
    // A main scene built again in the same process (a play test from an editor) starts as a fresh one.
    Tollendal::Joinwright::ResetPlayState();
    RegisterUiTemplates();

    SceneObject* systems = SceneObject::Create("Systems");
    systems->AddComponent<GameSettings>();
    if (!SaveGame::Instance()) systems->AddComponent<SaveGame>();
    if (!GameAnalytics::Instance()) systems->AddComponent<GameAnalytics>();
    auto* loader = systems->AddComponent<LocalizationLoader>();
    if (loader->m_LocalizationFiles.empty()) loader->m_LocalizationFiles = LocalizationLoader::GameTables();

    // The camera that shows the board; the game controller fits it to the screen when the game
    // scene has loaded.
    SceneObject* gameCamera = SceneObject::Create("GameCamera");
    gameCamera->GetTransform().SetPosition({0.0f, 0.0f, -2.5f});
    auto* cam = gameCamera->AddComponent<Camera>();
    cam->isMain = true;
    cam->background = Rgba::Hex(0x6FA8BF);
    auto* shake = gameCamera->AddComponent<CameraShake>();
    cam->cullingMask &= ~(1u << uint32_t(Tollendal::Joinwright::ObjectGallery::Gallery::kLayer));
    // The gallery of finished objects, with its own camera far from the board.
    Tollendal::Joinwright::ObjectGallery::BuildGalleryStage();

    // UI events go to "UI" and everything below it: the screen system, the screens and windows.
    SceneObject* ui = SceneObject::Create("UI");
    SceneObject* rootObject = Obj("UI Root", ui);
    rootObject->AddComponent<UiRoot>();
    SceneObject* cameraObject = Obj("UI Camera", rootObject);
    auto* camera = cameraObject->AddComponent<UiCamera>();

    SceneObject* black = Obj("BlackOverlay", rootObject);
    black->AddComponent<UiPanel>()->SetDepth(1000);
    UiSprite* blackSprite = Sprite(black, "white", {4000, 4000}, Rgba(0.04f, 0.03f, 0.05f, 1), 0);
    auto* blackFade = Tween<TweenAlpha>(black, "Fade", 0.5f);
    blackFade->from = 1;
    blackFade->to = 0;
    // The shade swallows no touches: input is switched off while it is up.

    SceneObject* fpsObject = Obj("FrameRate", rootObject, {-400, 900});
    fpsObject->AddComponent<UiPanel>()->SetDepth(950);
    UiLabel* fpsLabel = Label("Text", fpsObject, {0, 0}, {260, 60}, 36, Rgba::Hex(0xB8FF7A), 0, {}, true);
    fpsLabel->alignment = UiTextAlign::Left;
    auto* fps = fpsObject->AddComponent<FrameRateCounter>();
    fps->m_Label = fpsLabel;
    fps->SetMode(FrameRateCounter::Mode::Disabled);

    // The screen system goes on the root's object so its loading overlay draws inside the UI.
    auto* screens = rootObject->AddComponent<ScreenSystem>();
    screens->m_UIRoot = Handle<SceneObject>(rootObject);
    screens->m_UICamera = camera;
    screens->m_CameraShake = shake;
    screens->m_BlackOverlay = blackSprite;
    screens->m_BlackOverlayTween = blackFade;
}
