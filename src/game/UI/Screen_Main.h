#pragma once
// The main in-game screen: the heads-up display over the board. It loads the game scene beside the
// UI, shows the level number, the coins and the level's progress, holds the shapes bar (one shape
// button per piece), the screw button with its precision meter, the stars bar and the buttons of the
// side windows, reacts to the UI events of gameplay, drives the active plank's screws while the screw
// button is held, and plays the level-end sequence (stars into the star circle, the circle's coin
// reward, the next-level button).
//
// The static flags are shared with gameplay: a dropping plank sets m_HideShapesBar, a plank ready
// for its screws sets m_ShowScrewButtonBar, a paid coin reward sets m_TweenCoinsNow.
#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "game/Gameplay/Screw.h"
#include "game/UI/GameScreen.h"

#include <string>
#include <vector>

class Scene;
class SceneObject;
class StarButton;
class StarCircleButton;
class TweenAlpha;
class TweenPosition;
class TweenScale;
class UiCollider;
class UiGrid;
class UiLabel;
class UiProgressBar;
class UiSparkle;
class UiWidget;

namespace Tollendal::Joinwright::Gameplay
{
class Plank;
}

namespace Tollendal::Joinwright::UI
{
class ShapeButton;

class Screen_Main : public GameScreen
{
public:
    /// Set by gameplay when a dropped plank is ready to be screwed; cleared at the screw press.
    static inline bool m_ShowScrewButtonBar = false;
    /// Set by gameplay when a plank starts to drop; cleared when the plank is screwed in.
    static inline bool m_HideShapesBar = false;
    /// Rating of the last screw press; passed to the level while screwing, read by the rating popup.
    static inline Gameplay::Screw::ESCREWPRECISION m_ScrewPrecision = Gameplay::Screw::NICE;
    /// Request to pulse the coin counter (set when a coin reward has been added).
    static inline bool m_TweenCoinsNow = false;

    /// Distance from the meter's centre to either end, in UI units.
    static constexpr float kMeterHalfRange = 315.0f;
    /// Where the edge-anchored parts sit: the stars bar below the top safe edge (the header hangs
    /// from it), the shapes bar's and the screw bar's centres above the bottom safe edge.
    static constexpr float kStarsBarBelowTop = 320.0f;
    static constexpr float kShapesBarAboveBottom = 170.0f;
    static constexpr float kScrewBarAboveBottom = 540.0f;
    /// The tap finger toward the screw button: its tip this far below the button's centre, the hand
    /// turned this many degrees (its finger points up and a little to the left).
    static constexpr float kScrewFingerBelowCentre = 62.0f;
    static constexpr float kScrewFingerRotation = 20.0f;

    // Set by the template.
    Handle<TweenAlpha> m_ShapesBarFadeTween;
    Handle<TweenAlpha> m_ScrewButtonBarFadeTween;
    Handle<SceneObject> m_WaitBlocker;
    Handle<SceneObject> m_Header;
    Handle<UiProgressBar> m_LevelProgress;
    Handle<UiLabel> m_LabelCurrentLevel;
    Handle<SceneObject> m_NextLevelButtonSingle;
    Handle<SceneObject> m_ShapesBar;
    Handle<TweenAlpha> m_ShapesBarTween;
    Handle<UiGrid> m_ShapesGrid;
    std::string m_ShapeButton_Template = "UserInterface/ShapeButton";
    Handle<SceneObject> m_ScrewButtonBar;
    Handle<UiCollider> m_ScrewButtonCollider;
    Handle<TweenPosition> m_ScrewButtonTween;
    Handle<TweenScale> m_ScrewCircleScaleTween;
    Handle<TweenAlpha> m_ScrewCircleFadeTween;
    Handle<UiLabel> m_LabelCoins;
    float m_UpdateTimer = 0.2f;
    Handle<TweenScale> m_TweenScaleCoins;
    Handle<SceneObject> m_StarsBar;
    Handle<TweenAlpha> m_StarsBarTween;
    Handle<SceneObject> m_StarsCircle;
    Handle<TweenAlpha> m_StarsCircleTweenAlpha;
    Handle<UiGrid> m_StarsGrid;
    Handle<TweenScale> m_RewardTextureTween;
    Handle<UiProgressBar> m_GalleryProgressBar;
    float m_GalleryProgressCurrent = 0;
    float m_GalleryProgressTarget = 0;
    Handle<TweenAlpha> m_GalleryPreviewFadeTween;
    std::vector<Handle<StarCircleButton>> m_AllStarCircleButtons;
    Handle<UiSparkle> m_RewardFX;
    Handle<UiLabel> m_LabelPercentage;
    Handle<TweenScale> m_NewExtraTween;
    /// "Tap the coin …", shown while a circle reward waits to be collected.
    Handle<SceneObject> m_RewardPrompt;

    Screen_Main() { m_ScreenId = ScreenSystem::ScreenId::Main; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    void Open() override;
    void Close() override;
    /// Escape while a circle reward waits collects it, as a tap on the coin does (nothing is lost).
    bool OnBack() override;
    void OnSceneLoaded(Scene& scene);

    // UI events and template bindings
    void OnNewLevelLoaded();
    void PieceDroppedCorrectly();
    void PlankScrewedIn(Gameplay::Plank* plankThatWasFinished);
    void OnPieceCompleted(Vec3 pos);
    void LanguageChanged();
    void OnOrientationChanged();
    void OnButtonNextLevel();
    void OpenSettingsWindow();
    void OpenScrewWindow();
    void OpenGalleryWindow();

    void UpdatePieceCount();
    void UpdateUIForNotch();
    void FadeOutShapesBar();
    void FadeInShapesBar();
    void FadeOutStarsBar();
    void FadeInStarsBar();

    /// Press handler of the screw button bar (true at the press, false at the release).
    void OnScrewButtonPressed(SceneObject* sender, bool bDown);
    /// Press handler of the reward meter: collects a waiting circle reward.
    void OnQuestionmarkTapped(SceneObject* sender, bool bDown);

    /// Starts the level-end sequence (the screen system passes "OnLevelCompleted" on to it).
    void PlayLevelEndAnimations();

    /// A rating's band on the meter: distances from the centre, as shares of kMeterHalfRange, from
    /// `from` (included) to `to` (excluded).
    struct RatingBand
    {
        Gameplay::Screw::ESCREWPRECISION rating;
        float from;
        float to;
    };
    /// The bands from the centre out; every distance falls into exactly one.
    static constexpr RatingBand kRatingBands[] = {
        {Gameplay::Screw::PERFECT, 0.0f, 0.075f}, {Gameplay::Screw::EXCELLENT, 0.075f, 0.25f},
        {Gameplay::Screw::GREAT, 0.25f, 0.5f},    {Gameplay::Screw::GOOD, 0.5f, 0.7f},
        {Gameplay::Screw::NICE, 0.7f, 1e30f},
    };
    /// The rating of a press at `x` UI units from the meter's centre (the band it falls into).
    static Gameplay::Screw::ESCREWPRECISION RateScrewPress(float x);
    /// What a screw press at `rating` tells the rest of the game: the tap hand and the screw button's
    /// tutorial are done, the rating popup shows, the screw bar's request is answered. The screen's
    /// own press and the direct built-in player both report through here.
    static void ReportScrewPress(Gameplay::Screw::ESCREWPRECISION rating);
    /// The level progress as the bar shows it: between 0.98 and 1 (both excluded) 0.99, negative or
    /// not a number 0.
    static float ShownProgress(float progress);
    /// The percentage label for `filled` of `slots` slots ("0%", "33%", …).
    static std::string PercentageText(int filled, int slots);
    /// The level label: localized "@Level", a space and the saved level number.
    static std::string LevelLabelText();

    // Read by tests and the built-in player.
    const std::vector<Handle<ShapeButton>>& ShapeButtons() const { return m_AllShapeButtons; }
    const std::vector<Handle<StarButton>>& StarButtons() const { return m_AllStarButtons; }
    bool IsScrewButtonPressed() const { return m_ScrewButtonPressed; }
    bool IsScrewButtonBarVisible() const { return m_ScrewButtonBarVisible; }
    bool IsShapesBarHidden() const { return m_ShapesBarHidden; }
    bool IsCollectRewardAllowed() const { return m_CollectRewardAllowed; }
    bool IsHighlightReward() const { return m_HighlightReward; }
    bool IsLevelEndRunning() const { return m_LevelEnd.IsRunning(); }
    /// Where the tap finger toward the screw button goes (local to the UI camera's object).
    Vec3 ScrewTutorialFingerPosition() const;
    /// The screw button (the widget the meter slides), or nullptr.
    SceneObject* ScrewButton() const;

    JW_MESSAGE_TABLE();

private:
    void ShowSwipeTutorial();
    void DisableWaitBlocker();
    /// Clears what a plank cycle left behind (a level ended while a plank was being screwed).
    void ResetPlankCycle();
    /// Whether the shape buttons take drags (not while the bar fades out or is faded out).
    void SetShapesBarTouchable(bool touchable);
    void Refresh();
    void SetLabels();
    void SetGalleryProgressBar(float fGalleryProgress);
    void SetPercentageLabel();
    int SlotCount() const { return int(m_AllStarCircleButtons.size()); }
    StarCircleButton* SlotAt(int i) const;
    /// Pays the waiting circle reward(s) and shows the next-level button.
    void CollectReward();
    /// Shows the next-level button, once per level end: after the level end has been saved, while
    /// no reward waits and before "Next" was pressed.
    void ShowNextLevelButton();
    Routine _FadeOutScrewButton();
    Routine _OnButtonNextLevel();
    Routine _PlayLevelEndAnimation();

    bool m_ShapesBarHidden = false;
    bool m_ScrewButtonBarVisible = false;
    bool m_ScrewButtonPressed = false;
    /// The screw button is held with the Space key.
    bool m_ScrewHeldBySpace = false;
    /// A press was made for the current plank: the screws go on turning until it is in, whether or
    /// not the finger stays down (so a plank can always be finished).
    bool m_ScrewingUntilIn = false;
    std::vector<Handle<ShapeButton>> m_AllShapeButtons;
    std::vector<Handle<StarButton>> m_AllStarButtons;
    std::string m_StarButton_Template;
    std::string m_LevelCompletedPopUp_Template;
    bool m_CircleFull = false;
    bool m_HighlightReward = false;
    bool m_CollectRewardAllowed = false;
    int m_PendingRewards = 0;
    /// The level end has saved its stars, rewards and the finished level.
    bool m_LevelEndSaved = false;
    bool m_NextLevelPressed = false;
    /// The reward meter was tapped before the level end had saved.
    bool m_CollectTapped = false;
    bool m_ExtraTutorialActive = false;
    float m_ShownProgress = 0;
    /// Screen size and safe area the edge-anchored parts were placed for.
    Vec4 m_LaidOutFor{0};
    int m_SceneListener = 0;
    RoutineRef m_LevelEnd;
};
} // namespace Tollendal::Joinwright::UI
