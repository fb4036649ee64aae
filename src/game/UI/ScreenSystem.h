#pragma once
// The one manager of the user interface. It owns the UI root and the UI camera (every screen,
// window, popup and tutorial finger is created under the camera's object), runs the start-up of the
// game behind a black overlay with input off, opens the main screen, opens and closes windows by id,
// shows the loading overlay, broadcasts orientation changes, places headers for a notch, shakes the
// game camera with sound and vibration, and spawns the rating, praise and coin popups.
//
// Gameplay reaches it only through three static calls: ShakeScreen, IsAnyWindowOpen and GetUIRoot.
// Every static call answers a neutral value (none, false, nothing done) while no screen system
// exists, which is how the game scene runs alone.
#include "engine/core/Screen.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/Gameplay/Screw.h"
#include "game/UI/GameWindow.h"
#include "game/UI/IScreenSystem.h"

#include <string>

class SceneObject;
class Camera;
class CameraShake;
class LoadingOverlay;
class TweenAlpha;
class UiCamera;
class UiRoot;
class UiSprite;

namespace Tollendal::Joinwright::UI
{
class GameScreen;

class ScreenSystem : public Component, public IScreenSystem
{
public:
    enum class ScreenId : int
    {
        Main = 0,
        None = 1,
    };
    enum class ENotchPosition : int
    {
        NoNotch = 0,
        Top = 1,
        Bottom = 2,
    };
    using WindowId = GameWindow::WindowId;

    static constexpr const char* HIGHLIGHTCOLOR = "[003FFF]";

    /// Shakes the game camera (found on the camera "GameCamera" when not set in the scene).
    Handle<CameraShake> m_CameraShake;
    /// The scene object of the UI toolkit's root. Gameplay broadcasts its UI events to this
    /// object's parent and everything below it.
    Handle<SceneObject> m_UIRoot;
    /// Renders the UI and delivers touches; its object is the parent of every screen and window.
    Handle<UiCamera> m_UICamera;
    /// Full-screen black sprite above everything, and the tween that fades it.
    Handle<UiSprite> m_BlackOverlay;
    Handle<TweenAlpha> m_BlackOverlayTween;
    /// The loading overlay while it exists.
    Handle<LoadingOverlay> m_LoadingOverlay;

    /// Window slots: the live window of each id, or none. A slot naming a destroyed window counts as
    /// empty everywhere.
    Handle<Component> m_Window_Settings;
    Handle<Component> m_Window_DataUsage;
    Handle<Component> m_Window_ScrewSelection;
    Handle<Component> m_Window_Gallery;
    Handle<Component> m_Window_LanguageSelection;
    Handle<Component> m_Window_Debug;

    /// Asset paths of the three tutorial fingers.
    std::string m_TutorialSwipeFinger = "UserInterface/TutorialSwipeFinger";
    std::string m_TutorialHoldFinger = "UserInterface/TutorialHoldFinger";
    std::string m_TutorialTapFinger = "UserInterface/TutorialTapFinger";

    /// Mirrors the last EnableAllUserInput call.
    static inline bool m_UserInputEnabled = true;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// The screen system, or nullptr while none exists.
    static ScreenSystem* Instance();
    /// Puts the static switches back (registered with the game-state reset, game/GameState.h).
    static void ResetStatics();

    /// The UI root's scene object; nullptr while no screen system (or no UI root) exists.
    static SceneObject* GetUIRoot();
    static UiRoot* GetUIRootWidget();
    static UiCamera* GetUICamera();
    /// The scene object screens, windows and popups are created under (nullptr without a UI camera).
    static SceneObject* GetUICameraObject();
    static GameScreen* GetCurrentScreen();
    static ScreenId GetCurrentScreenID();
    static const char* ScreenIdName(ScreenId id);

    static void OpenNewScreen(ScreenId screen, float fDelay);
    static void CloseCurrentScreen();
    static void ShowBlackOverlay(bool bShow, bool bInstant, float fDelay);
    /// True while the black overlay covers the screen or fades (false without a screen system).
    static bool IsBlackOverlayShowing();
    static void EnableAllUserInput(bool bEnable);

    /// Opens (creating it from its template when its slot is empty) or closes a window. Ids without a
    /// window find no template: nothing is created.
    static void ShowWindow(WindowId wndID, bool bShow);
    /// True when any window slot holds a live window; false without a screen system.
    static bool IsAnyWindowOpen();
    /// The live window of an id (nullptr for an empty slot or an id without a slot).
    static GameWindow* FindWindow(WindowId wndID);
    /// The template path of an id ("" for ids without a window).
    static const char* WindowTemplatePath(WindowId wndID);

    /// Escape, as a phone's back key: takes away the topmost layer only — the open window drawn
    /// above the others (the one opened last among equals), else the current screen's own layer
    /// (a waiting reward). True when there was a layer; false on the bare game screen, where the
    /// program may quit. The screen system calls it itself when Escape goes down.
    static bool Back();
    /// True in the frame in which Escape went to a layer (the program must not quit on it).
    static bool EscapeUsedThisFrame();

    static void ShowLoadingScreen(bool bShow, bool bInstant);
    /// A hook for a blurred backdrop; it has no effect.
    static void BlurScreen(bool bShow);
    static void EnableScreenUIOnCurrenScreen(ScreenId screenId, bool bEnable);

    static ENotchPosition GetNotchPosition();
    static float GetSafeAreaHeightScale();
    static Rect GetSafeArea();
    static void ApplySafeAreaToCamera(Camera* camera, bool apply);
    /// The parts of the screen outside the safe area, in UI units, at each edge.
    struct SafeInsets
    {
        float top = 0, bottom = 0, left = 0, right = 0;
    };
    static SafeInsets GetSafeInsetsUi();
    /// Local y (in the UI root's frame) of the top edge of the safe area, where headers sit: 960 on
    /// a 1920-unit UI without a top cut, higher on screens narrower than 9:16 (whose UI is taller),
    /// lowered by the part of the UI above the safe area.
    static float HeaderY();
    /// Local y of the bottom edge of the safe area, where the bottom bars sit (-960 on a 1920-unit
    /// UI without a cut at the bottom).
    static float BottomY();

    /// Shakes the game camera, with sound and vibration, after `fDelay` seconds of game time.
    /// Does nothing without a screen system.
    static void ShakeScreen(float fDelay);
    /// "[c][003FFF]" + text + "[-][/c]".
    static std::string HighlightText(const std::string& sText);

    /// A praise word over a world position; two in a row never show the same word.
    static void SpawnTextPopUp(Vec3 spawnPos);
    /// UI event: the rating word of the screw press just made.
    void ShowPrecisionPopup(Vec3 position);
    /// The 25-coin reward popup (the popup adds the coins).
    static void SpawnCoinReward();
    /// Opens the gallery window on the newest unlocked object.
    static void SpawnGalleryReward();
    /// UI event: starts the main screen's level-end sequence.
    void OnLevelCompleted();

    /// The swipe ends on `target` as `targetCamera` shows it (the active outline); without them the
    /// hand swipes straight up.
    static void ShowTutorialSwipeFinger(Vec3 fingerPos, SceneObject* target = nullptr,
                                        Camera* targetCamera = nullptr);
    static void ShowTutorialHoldFinger();
    static void ShowTutorialTapFinger(Vec3 fingerPos, float fRotation);

    void BackToMainScreen() override;

    /// Localization key of a rating word.
    static const char* PrecisionKey(Gameplay::Screw::ESCREWPRECISION precision);
    /// Index of the praise word chosen last (-1 before the first).
    int LastPopUpText() const { return m_LastPopUpText; }

    JW_MESSAGE_TABLE();

    /// Scheduled by ShakeScreen: the landing thump, the wobble vibration and the camera shake.
    void ShakeScreenInternal();

private:
    Routine _OpenScreenInternal(ScreenId screen, float fDelay);
    Routine _ShowBlackOverlayInternal(bool bShow, bool bInstant, float fDelay);
    Routine _BroadcastOrientation();
    void OpenScreen(ScreenId screen);
    Handle<Component>* Slot(WindowId wndID);
    SceneObject* SpawnUnderCamera(const std::string& path);

    static Handle<ScreenSystem> s_Instance;
    static inline ScreenOrientation m_PreviousScreenOrientation = ScreenOrientation::Portrait;
    static inline Handle<GameScreen> m_CurrentScreen;

    std::string m_TextPopUp_Template;
    std::string m_CoinRewardPopUp_Template;
    int m_LastPopUpText = -1;
    /// When each window id was last opened (a count of openings), to find the topmost of equals.
    uint64_t m_OpenedAt[16] = {};
    uint64_t m_Openings = 0;
    uint64_t m_EscapeFrame = ~uint64_t(0);
    int m_SceneListener = 0;
    bool m_Duplicate = false;
};
} // namespace Tollendal::Joinwright::UI
