/*
 * Runs the UI from one shared instance: it switches screens, opens and closes windows, fades the
 * black overlay, spawns popups and tutorial fingers, and converts the safe area to UI units. Start
 * covers the view, turns input off and requests the main screen; delayed work runs as routines on
 * the instance. Screens, windows and popups are created from template paths under the UI camera,
 * so nothing appears before that camera is set. Each window has a slot handle that says whether it
 * is open, and an opening number that helps Back find the topmost one.
 */
#include "game/UI/ScreenSystem.h"

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraShake.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiLocalization.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/UiSprite.h"
#include "game/GameState.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/ObjectGallery/Gallery.h"
#include "game/Progression/GameSettings.h"
#include "game/Services/EventLog.h"
#include "game/Services/SystemRegistry.h"
#include "game/UI/GameScreen.h"
#include "game/UI/LoadingOverlay.h"
#include "game/UI/Popups.h"
#include "game/UI/Screen_Main.h"
#include "game/UI/TutorialFingers.h"
#include "game/UI/UiEvents.h"
#include "game/UI/Window_Gallery.h"

#include <algorithm>

namespace Tollendal::Joinwright::UI
{
using Gameplay::Screw;

Handle<ScreenSystem> ScreenSystem::s_Instance;

namespace
{
// SpawnTextPopUp draws an index into this array with a written-out range, so a change of its
// length has to be made there too.
constexpr const char* kPraiseKeys[8] = {"@Super", "@Great",     "@Tight", "@Perfect",
                                        "@Nice",  "@Excellent", "@Solid", "@Fantastic"};
} // namespace

void ScreenSystem::Awake()
{
    if (ScreenSystem* other = s_Instance.Get(); other && other != this)
    {
        // One screen system per game: a second one does nothing and leaves with its object.
        m_Duplicate = true;
        SceneObject::Destroy(&Object());
        return;
    }
    s_Instance = this;
    SystemRegistry::RegisterSystem<IScreenSystem>(this);
}

void ScreenSystem::OnEnable()
{
    // Takes the place again if the handle was emptied meanwhile. A duplicate must not, since it is
    // already on its way out.
    if (!s_Instance && !m_Duplicate) s_Instance = this;
}

void ScreenSystem::OnDestroy()
{
    // During shutdown the engine may be gone before this component, so it is asked for only while
    // it exists.
    if (m_SceneListener && Engine::Exists()) Engine::Get().Scenes().RemoveLoadedListener(m_SceneListener);
    m_SceneListener = 0;
    // Only the owner clears the handle; a duplicate being destroyed must leave the real instance
    // in place.
    if (s_Instance.Get() == this) s_Instance.Reset();
}

ScreenSystem* ScreenSystem::Instance()
{
    return s_Instance.Get();
}

void ScreenSystem::Start()
{
    // Destruction takes effect later than the request in Awake, so a duplicate can still get here
    // and must not open a second main screen.
    if (m_Duplicate) return;
    // Templates are looked up by path when used; a path without a template creates nothing.
    m_TextPopUp_Template = "UserInterface/TextPopUp";
    m_CoinRewardPopUp_Template = "UserInterface/Popup_CoinReward";
    m_CurrentScreen.Reset();
    // The shade is made opaque directly, and the instant request below also switches off its
    // tween, which the main scene sets up to run from 1 to 0.
    if (UiSprite* black = m_BlackOverlay.Get()) black->SetAlpha(1.0f);
    ShowBlackOverlay(true, true, 0.0f);
    EnableAllUserInput(false);
    OpenNewScreen(ScreenId::Main, 0.0f);
    // Stored now so that the first Update does not take the starting orientation for a turn of the
    // device.
    m_PreviousScreenOrientation = Engine::Get().Screen().Orientation();
    Engine::Get().Screen().targetFrameRate = 60;
    Engine::Get().Screen().vsync = false;
    Engine::Get().Renderer().SetVsync(false);
    // The controller lives in the game scene, which the main screen loads beside this one: the
    // camera is fitted now when it is already there, and again whenever the game scene has loaded.
    if (Gameplay::GameController::Instance()) Gameplay::GameController::Init();
    // The listener holds a handle instead of the bare pointer, so a scene that loads after this
    // object is gone does nothing.
    Handle<ScreenSystem> self(this);
    m_SceneListener = Engine::Get().Scenes().AddLoadedListener(
        [self](Scene& scene)
        {
            if (self && scene.Name() == "Game") Gameplay::GameController::Init();
        });
}

void ScreenSystem::Update()
{
    if (m_Duplicate) return;
    const ScreenOrientation now = Engine::Get().Screen().Orientation();
    if (now != m_PreviousScreenOrientation)
    {
        m_PreviousScreenOrientation = now;
        // The new orientation is stored before the routine starts, so one turn starts one
        // broadcast and not one per frame of the wait.
        StartRoutine(_BroadcastOrientation());
    }
    const InputState& in = Engine::Get().Input();
    if (in.GetKeyUp(Key::F1)) ShowTutorialSwipeFinger(Vec3(0));
    if (in.GetKeyUp(Key::F6)) ShakeScreen(0.0f);
    // F5 toggles: the window is shown when its slot is empty and closed otherwise.
    if (in.GetKeyUp(Key::F5)) ShowWindow(WindowId::Debug, !FindWindow(WindowId::Debug));
    // A board play test hands Escape to its editor (which ends the test at once).
    const bool playTest = Gameplay::Level::s_IsPlayTesting && Gameplay::Level::s_IsPlayTesting();
    // The order of the tests matters: Back acts as soon as it is called, so it comes last. The
    // frame is noted only when a window or the screen took the key.
    if (in.GetKeyDown(Key::Escape) && !playTest && Back()) m_EscapeFrame = Engine::Get().Frame();
}

bool ScreenSystem::Back()
{
    ScreenSystem* s = s_Instance.Get();
    if (!s) return false;
    // Finds the topmost window: the greater panel depth wins, and at equal depth the later
    // opening. With Settings and LanguageSelection both at depth 100 and opened as numbers 3 and
    // 5, LanguageSelection gets the request.
    GameWindow* top = nullptr;
    uint64_t topOpened = 0;
    for (WindowId id : {WindowId::Settings, WindowId::ScrewSelection, WindowId::Gallery, WindowId::Debug,
                        WindowId::LanguageSelection, WindowId::DataUsage})
    {
        GameWindow* w = FindWindow(id);
        if (!w) continue;
        const uint64_t opened = s->m_OpenedAt[int(id) & 15];
        if (!top || w->GetPanelDepth() > top->GetPanelDepth() ||
            (w->GetPanelDepth() == top->GetPanelDepth() && opened > topOpened))
            top = w, topOpened = opened;
    }
    if (top)
    {
        // The key counts as used even if the window's own OnBack decides to stay open, so it does
        // not fall through to the screen below.
        top->OnBack();
        return true;
    }
    GameScreen* screen = m_CurrentScreen.Get();
    return screen && screen->OnBack();
}

bool ScreenSystem::EscapeUsedThisFrame()
{
    const ScreenSystem* s = s_Instance.Get();
    // The frame number is written in Update, so code that asks earlier in the same frame still
    // gets false.
    return s && Engine::Exists() && s->m_EscapeFrame == Engine::Get().Frame();
}

Routine ScreenSystem::_BroadcastOrientation()
{
    // The broadcast goes out five frames after the turn was noticed, to this object and what lies
    // below it.
    for (int i = 0; i < 5; ++i)
        co_await NextFrame{};
    Object().BroadcastMessage(UiEvents::kOnOrientationChanged, {}, false);
}

// ---- queries ----

SceneObject* ScreenSystem::GetUIRoot()
{
    ScreenSystem* s = s_Instance.Get();
    return s ? s->m_UIRoot.Get() : nullptr;
}

UiRoot* ScreenSystem::GetUIRootWidget()
{
    SceneObject* root = GetUIRoot();
    return root ? root->GetComponent<UiRoot>() : nullptr;
}

UiCamera* ScreenSystem::GetUICamera()
{
    ScreenSystem* s = s_Instance.Get();
    return s ? s->m_UICamera.Get() : nullptr;
}

SceneObject* ScreenSystem::GetUICameraObject()
{
    UiCamera* cam = GetUICamera();
    return cam ? &cam->Object() : nullptr;
}

GameScreen* ScreenSystem::GetCurrentScreen()
{
    return m_CurrentScreen.Get();
}

ScreenSystem::ScreenId ScreenSystem::GetCurrentScreenID()
{
    GameScreen* s = m_CurrentScreen.Get();
    return s ? s->m_ScreenId : ScreenId::None;
}

const char* ScreenSystem::ScreenIdName(ScreenId id)
{
    switch (id)
    {
    case ScreenId::Main:
        return "Main";
    case ScreenId::None:
        return "None";
    }
    return "None";
}

// ---- screens ----

void ScreenSystem::OpenNewScreen(ScreenId screen, float fDelay)
{
    // The routine belongs to the instance, so without one the request is dropped.
    if (ScreenSystem* s = s_Instance.Get()) s->StartRoutine(s->_OpenScreenInternal(screen, fDelay));
}

Routine ScreenSystem::_OpenScreenInternal(ScreenId screen, float fDelay)
{
    // Even without a delay the switch waits for the next frame, so the screen is created outside
    // the per-frame calls and the start-up finishes first.
    co_await WaitSeconds{fDelay};
    // Asking for the screen that is already open only logs a warning. The switch still goes ahead,
    // which is how BackToMainScreen gets a fresh main screen while Main is current.
    if (GameScreen* current = m_CurrentScreen.Get(); current && current->m_ScreenId == screen)
        Log::Warning(Cat("Trying to switch from screen '", ScreenIdName(current->m_ScreenId), "' to screen '",
                         ScreenIdName(screen), "'! Probably by mistake."));
    // The old screen has to be closed first, because OpenScreen overwrites the only handle to it.
    CloseCurrentScreen();
    OpenScreen(screen);
}

void ScreenSystem::OpenScreen(ScreenId screen)
{
    // The template path comes from the id's name, as in UserInterface/Screens/Screen_Main, so a
    // new screen id needs both a name in ScreenIdName and a template to match.
    SceneObject* object = SpawnUnderCamera(Cat("UserInterface/Screens/Screen_", ScreenIdName(screen)));
    if (!object)
    {
        Log::Error(Cat("Could not instantiate screen prefab for screen ", ScreenIdName(screen)));
        return;
    }
    GameScreen* gameScreen = object->GetComponent<GameScreen>();
    if (!gameScreen)
    {
        Log::Error("Instantiated screen prefab does not have a game screen component attached");
        SceneObject::Destroy(object);
        return;
    }
    // Set before Open, so code that runs from there and asks for the current screen gets the new
    // one.
    m_CurrentScreen = gameScreen;
    gameScreen->Open();
}

void ScreenSystem::CloseCurrentScreen()
{
    if (GameScreen* s = m_CurrentScreen.Get()) s->Close();
}

SceneObject* ScreenSystem::SpawnUnderCamera(const std::string& path)
{
    if (path.empty()) return nullptr;
    return Templates::Instantiate(path, GetUICameraObject(), Templates::IfMissing::Warn);
}

// ---- overlay and input ----

void ScreenSystem::ShowBlackOverlay(bool bShow, bool bInstant, float fDelay)
{
    if (ScreenSystem* s = s_Instance.Get())
        s->StartRoutine(s->_ShowBlackOverlayInternal(bShow, bInstant, fDelay));
}

bool ScreenSystem::IsBlackOverlayShowing()
{
    const ScreenSystem* s = s_Instance.Get();
    const UiSprite* black = s ? s->m_BlackOverlay.Get() : nullptr;
    return black && black->GetAlpha() > 0.0f;
}

Routine ScreenSystem::_ShowBlackOverlayInternal(bool bShow, bool bInstant, float fDelay)
{
    // A delay of zero skips the wait altogether, unlike the screen switch, which waits in any
    // case.
    if (fDelay > 0) co_await WaitSeconds{fDelay};
    if (bInstant)
    {
        // The tween is switched off first, or a fade still running would overwrite the alpha set
        // here.
        if (TweenAlpha* t = m_BlackOverlayTween.Get()) t->SetEnabled(false);
        if (UiSprite* black = m_BlackOverlay.Get()) black->SetAlpha(bShow ? 1.0f : 0.0f);
        co_return;
    }
    if (TweenAlpha* t = m_BlackOverlayTween.Get())
    {
        // The fade runs between the full end values, not from the present alpha: a request during
        // a running fade jumps to its start, 0 for showing and 1 for hiding.
        t->from = bShow ? 0.0f : 1.0f;
        t->to = bShow ? 1.0f : 0.0f;
        t->ResetToBeginning();
        t->PlayForward();
    }
    else if (UiSprite* black = m_BlackOverlay.Get())
        black->SetAlpha(bShow ? 1.0f : 0.0f);
}

void ScreenSystem::EnableAllUserInput(bool bEnable)
{
    // The flag is kept even when there is no UI camera to pass it to.
    m_UserInputEnabled = bEnable;
    if (UiCamera* cam = GetUICamera()) cam->SetInputEnabled(bEnable);
}

// ---- windows ----

const char* ScreenSystem::WindowTemplatePath(WindowId wndID)
{
    // The part after the last slash also serves as the window's name in the event log, so renaming
    // a template changes what is logged.
    switch (wndID)
    {
    case WindowId::Settings:
        return "UserInterface/Windows/Window_Settings";
    case WindowId::ScrewSelection:
        return "UserInterface/Windows/Window_ScrewSelection";
    case WindowId::Gallery:
        return "UserInterface/Windows/Window_Gallery";
    case WindowId::Debug:
        return "UserInterface/Windows/Window_Debug";
    case WindowId::LanguageSelection:
        return "UserInterface/Windows/Window_LanguageSelection";
    case WindowId::DataUsage:
        return "UserInterface/Windows/Window_DataUsage";
    default:
        return "";
    }
}

// Gives the handle that tracks a window. Ids without a window give null, which makes ShowWindow
// and FindWindow stop early. A new window needs an entry here, in WindowTemplatePath, in Back's
// list and in IsAnyWindowOpen.
Handle<Component>* ScreenSystem::Slot(WindowId wndID)
{
    switch (wndID)
    {
    case WindowId::Settings:
        return &m_Window_Settings;
    case WindowId::ScrewSelection:
        return &m_Window_ScrewSelection;
    case WindowId::Gallery:
        return &m_Window_Gallery;
    case WindowId::Debug:
        return &m_Window_Debug;
    case WindowId::LanguageSelection:
        return &m_Window_LanguageSelection;
    case WindowId::DataUsage:
        return &m_Window_DataUsage;
    default:
        return nullptr;
    }
}

GameWindow* ScreenSystem::FindWindow(WindowId wndID)
{
    ScreenSystem* s = s_Instance.Get();
    Handle<Component>* slot = s ? s->Slot(wndID) : nullptr;
    return slot ? dynamic_cast<GameWindow*>(slot->Get()) : nullptr;
}

void ScreenSystem::ShowWindow(WindowId wndID, bool bShow)
{
    ScreenSystem* s = s_Instance.Get();
    Handle<Component>* slot = s ? s->Slot(wndID) : nullptr;
    if (!slot) return;
    GameWindow* window = dynamic_cast<GameWindow*>(slot->Get());
    const char* path = WindowTemplatePath(wndID);
    // For UserInterface/Windows/Window_Settings the last slash is at index 21, so the name starts
    // at 22 and reads Window_Settings.
    const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
    if (!bShow)
    {
        // Closing a window that is not open does nothing and logs nothing.
        if (window)
        {
            window->Close();
            EventLog::Window(name, false);
        }
        return;
    }
    // A window that is already open is reused; it only gets a new opening number and another call
    // to Open.
    if (!window)
    {
        SceneObject* object = s->SpawnUnderCamera(WindowTemplatePath(wndID));
        if (!object) return;
        window = object->GetComponent<GameWindow>();
        if (!window)
        {
            Log::Error(Cat("The window template ", WindowTemplatePath(wndID), " has no window component"));
            SceneObject::Destroy(object);
            return;
        }
        *slot = Handle<Component>(window);
    }
    // The counter rises with each opening, so a larger number means opened later. The mask leaves
    // the present ids, 1 to 7, unchanged and keeps the index below 16.
    s->m_OpenedAt[int(wndID) & 15] = ++s->m_Openings;
    window->Open();
    EventLog::Window(name, true);
}

bool ScreenSystem::IsAnyWindowOpen()
{
    const ScreenSystem* s = s_Instance.Get();
    if (!s) return false;
    return s->m_Window_Settings || s->m_Window_DataUsage || s->m_Window_ScrewSelection ||
           s->m_Window_Gallery || s->m_Window_LanguageSelection || s->m_Window_Debug;
}

// ---- loading overlay ----

void ScreenSystem::ShowLoadingScreen(bool bShow, bool bInstant)
{
    ScreenSystem* s = s_Instance.Get();
    if (!s) return;
    if (!bShow)
    {
        // The overlay fades and removes itself after this. Until it is gone the handle stays
        // filled, so showing it again in that time brings back the same object.
        if (LoadingOverlay* o = s->m_LoadingOverlay.Get()) o->Release();
        return;
    }
    if (!s->m_LoadingOverlay)
    {
        SceneObject* object = Templates::Instantiate("UserInterface/LoadingOverlay", &s->Object(),
                                                     Templates::IfMissing::Quiet); // optional
        if (!object) return;
        s->m_LoadingOverlay = object->GetComponent<LoadingOverlay>();
    }
    if (LoadingOverlay* o = s->m_LoadingOverlay.Get()) o->Show(true, bInstant);
}

void ScreenSystem::BlurScreen(bool bShow)
{
    (void)bShow;
}

void ScreenSystem::EnableScreenUIOnCurrenScreen(ScreenId screenId, bool bEnable)
{
    (void)screenId; // it acts on the current screen, whichever that is
    GameScreen* s = m_CurrentScreen.Get();
    if (!s) return;
    // Only the screen's own panel is switched. Windows are siblings under the UI camera and keep
    // drawing.
    if (UiPanel* p = s->Object().GetComponent<UiPanel>()) p->SetEnabled(bEnable);
}

// ---- notch and safe area ----

ScreenSystem::ENotchPosition ScreenSystem::GetNotchPosition()
{
    const ScreenState& s = Engine::Get().Screen();
    // Only the height is compared, so cuts at the sides alone count as no notch. The safe area's y
    // is measured from the bottom edge: a value above 0 means Bottom, also when the top is cut as
    // well.
    if (s.safeArea.height == float(s.height)) return ENotchPosition::NoNotch;
    return s.safeArea.y > 0 ? ENotchPosition::Bottom : ENotchPosition::Top;
}

float ScreenSystem::GetSafeAreaHeightScale()
{
    const ScreenState& s = Engine::Get().Screen();
    return s.height > 0 ? s.safeArea.height / float(s.height) : 1.0f;
}

Rect ScreenSystem::GetSafeArea()
{
    // Fixed shares of the screen, not the device's reported safe area; the height is the same 0.95
    // that ApplySafeAreaToCamera uses.
    return {0, 0, 1, 0.95f};
}

void ScreenSystem::ApplySafeAreaToCamera(Camera* camera, bool apply)
{
    if (!camera) return;
    // Android keeps the full viewport even when a cut is requested; passing false restores it on
    // the other platforms.
    const bool cut = apply && Engine::Get().Screen().platform != PlatformKind::Android;
    camera->viewport = {0, 0, 1, cut ? 0.95f : 1.0f};
}

ScreenSystem::SafeInsets ScreenSystem::GetSafeInsetsUi()
{
    const ScreenState& s = Engine::Get().Screen();
    UiRoot* root = GetUIRootWidget();
    const float ppu = root ? root->PixelsPerUnit() : (s.height > 0 ? float(s.height) / 1920.0f : 1.0f);
    if (ppu <= 0 || s.width <= 0 || s.height <= 0) return {};
    const Rect& a = s.safeArea;
    SafeInsets in;
    // Pixels become UI units here. On a 1080 by 2400 screen without a root, a unit is 1.25 pixels.
    // A safe area with y 50 and height 2250 leaves 100 pixels above, so top is 80 and bottom is
    // 40. HeaderY then gives 880 and BottomY -920.
    in.top = std::max(0.0f, float(s.height) - (a.y + a.height)) / ppu;
    in.bottom = std::max(0.0f, a.y) / ppu;
    in.left = std::max(0.0f, a.x) / ppu;
    in.right = std::max(0.0f, float(s.width) - (a.x + a.width)) / ppu;
    return in;
}

float ScreenSystem::HeaderY()
{
    // The top edge of the safe area: 960 on a 1920-unit UI without a cut at the top. A top cut lowers
    // it by the part of the UI above the safe area, whatever else is cut (a phone with a cut at the
    // bottom as well still has its camera at the top).
    UiRoot* root = GetUIRootWidget();
    const float active = root ? root->ActiveHeight() : 1920.0f;
    return active * 0.5f - GetSafeInsetsUi().top;
}

float ScreenSystem::BottomY()
{
    UiRoot* root = GetUIRootWidget();
    const float active = root ? root->ActiveHeight() : 1920.0f;
    return -active * 0.5f + GetSafeInsetsUi().bottom;
}

// ---- shake ----

void ScreenSystem::ShakeScreen(float fDelay)
{
    // The method is called by name, so the text has to match the handler entry in Messages.
    if (ScreenSystem* s = s_Instance.Get()) s->Invoke("ShakeScreenInternal", fDelay);
}

void ScreenSystem::ShakeScreenInternal()
{
    Engine::Get().Audio().PlaySound("plankdrop_1");
    GameSettings::PlayWobbleVibration();
    // The shake component is looked for in order: the stored one, the main camera's, then the game
    // controller's camera, where one is added if needed. The result is kept for later shakes;
    // sound and vibration play even if none is found.
    if (!m_CameraShake)
        if (Camera* cam = Camera::Main()) m_CameraShake = cam->Object().GetComponent<CameraShake>();
    if (!m_CameraShake)
        if (auto* gc = Gameplay::GameController::Instance())
            if (Camera* cam = gc->GetGameCamera())
            {
                CameraShake* shake = cam->Object().GetComponent<CameraShake>();
                m_CameraShake = shake ? shake : cam->Object().AddComponent<CameraShake>();
            }
    if (CameraShake* shake = m_CameraShake.Get()) shake->Shake();
}

std::string ScreenSystem::HighlightText(const std::string& sText)
{
    return Cat("[c]", HIGHLIGHTCOLOR, sText, "[-][/c]");
}

// ---- popups and rewards ----

const char* ScreenSystem::PrecisionKey(Screw::ESCREWPRECISION precision)
{
    switch (precision)
    {
    case Screw::NICE:
        return "@Nice";
    case Screw::GOOD:
        return "@Good";
    case Screw::GREAT:
        return "@Great";
    case Screw::EXCELLENT:
        return "@Excellent";
    case Screw::PERFECT:
        return "@Perfect";
    }
    // Reached by a value outside the listed ratings, which gets the lowest word.
    return "@Nice";
}

void ScreenSystem::SpawnTextPopUp(Vec3 spawnPos)
{
    ScreenSystem* s = s_Instance.Get();
    if (!s) return;
    int index = Random::Range(0, 8);
    // Draws again until the word differs from the last one, so the same praise does not come twice
    // in a row.
    while (index == s->m_LastPopUpText)
        index = Random::Range(0, 8);
    s->m_LastPopUpText = index;
    if (SceneObject* object = s->SpawnUnderCamera(s->m_TextPopUp_Template))
        if (TextPopUp* popup = object->GetComponent<TextPopUp>())
            popup->Spawn(UiLocalization::Get(kPraiseKeys[index]), spawnPos, Screw::NICE);
}

void ScreenSystem::ShowPrecisionPopup(Vec3 position)
{
    // The message carries only a position; the rating is read from the main screen's static, which
    // must be set before the message is sent.
    const Screw::ESCREWPRECISION precision = Screen_Main::m_ScrewPrecision;
    if (SceneObject* object = SpawnUnderCamera(m_TextPopUp_Template))
        if (TextPopUp* popup = object->GetComponent<TextPopUp>())
            popup->Spawn(UiLocalization::Get(PrecisionKey(precision)), position, precision);
}

void ScreenSystem::SpawnCoinReward()
{
    ScreenSystem* s = s_Instance.Get();
    if (!s) return;
    Engine::Get().Audio().PlaySound("coin_reward");
    // The 25 coins are not added here: the popup pays them itself partway through its animation,
    // so without a popup there is no payment.
    if (SceneObject* object = s->SpawnUnderCamera(s->m_CoinRewardPopUp_Template))
        if (PopupCoinReward* popup = object->GetComponent<PopupCoinReward>()) popup->Spawn(25);
}

void ScreenSystem::SpawnGalleryReward()
{
    // The newest unlocked object, revealed. At the end of a level, closing the window goes on to
    // the next one.
    Window_Gallery::s_OverrideIndex =
        std::max(0, ObjectGallery::Gallery::GetUnlockedGalleryObjectCount() - 1);
    if (Gameplay::Level::HasLevelBeenCompleted()) Window_Gallery::s_JustUnlockedNewObject = true;
    // The index and the flag are set before this call, so the window finds them when it opens.
    // With 3 unlocked objects the index is 2; with none it stays 0.
    ShowWindow(WindowId::Gallery, true);
}

void ScreenSystem::OnLevelCompleted()
{
    GameScreen* s = m_CurrentScreen.Get();
    // Screens other than the main one have no such component and ignore the message.
    if (Screen_Main* main = s ? s->Object().GetComponent<Screen_Main>() : nullptr)
        main->PlayLevelEndAnimations();
}

// ---- tutorial fingers ----

void ScreenSystem::ShowTutorialSwipeFinger(Vec3 fingerPos, SceneObject* target, Camera* targetCamera)
{
    ScreenSystem* s = s_Instance.Get();
    if (!s) return;
    SceneObject* object = s->SpawnUnderCamera(s->m_TutorialSwipeFinger);
    if (!object) return;
    // Read before the finger's first frame, where it moves there.
    if (auto* finger = object->GetComponent<TutorialSwipeFinger>())
    {
        // The values are handed over right after creation; a finger without this component is left
        // as its template made it.
        finger->m_FingerPosition = fingerPos;
        finger->m_Target = target;
        finger->m_TargetCamera = targetCamera;
    }
}

void ScreenSystem::ShowTutorialHoldFinger()
{
    if (ScreenSystem* s = s_Instance.Get()) s->SpawnUnderCamera(s->m_TutorialHoldFinger);
}

void ScreenSystem::ShowTutorialTapFinger(Vec3 fingerPos, float fRotation)
{
    ScreenSystem* s = s_Instance.Get();
    if (!s) return;
    SceneObject* object = s->SpawnUnderCamera(s->m_TutorialTapFinger);
    if (!object) return;
    if (auto* finger = object->GetComponent<TutorialTapFinger>())
    {
        finger->m_FingerPosition = fingerPos;
        finger->m_FingerRotation = fRotation;
    }
}

void ScreenSystem::BackToMainScreen()
{
    // Input goes off before the fade, so touches cannot reach the old screen during the 0.3 s
    // until the switch. It is not turned on again here.
    EnableAllUserInput(false);
    ShowBlackOverlay(true, false, 0.0f);
    OpenNewScreen(ScreenId::Main, 0.3f);
}

const MessageTable& ScreenSystem::Messages() const
{
    // Built once on first use and shared. The first entry serves the delayed Invoke, the other two
    // answer UI events under their event names.
    static const MessageTable table({
        JW_HANDLER(ScreenSystem, ShakeScreenInternal),
        JW_HANDLER_FOR(ScreenSystem, ShowPrecisionPopup, UiEvents::kShowPrecisionPopup),
        JW_HANDLER_FOR(ScreenSystem, OnLevelCompleted, UiEvents::kOnLevelCompleted),
    });
    return table;
}
void ScreenSystem::ResetStatics()
{
    // These values are static and outlive the instance, so a main scene built again in the same
    // process would otherwise inherit them.
    m_UserInputEnabled = true;
    m_PreviousScreenOrientation = ScreenOrientation::Portrait;
}

namespace
{
const GameStateReset kStaticsReset("ScreenSystem", GameStateKind::Play, ScreenSystem::ResetStatics);
} // namespace

} // namespace Tollendal::Joinwright::UI
