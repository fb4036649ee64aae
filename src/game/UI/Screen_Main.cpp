#include "game/UI/Screen_Main.h"

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "engine/ui/UiLocalization.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/UiTools.h"
#include "game/GameState.h"
#include "game/Gameplay/ChalkOutline.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/LevelLoader.h"
#include "game/Gameplay/Plank.h"
#include "game/Gameplay/ShapeButton.h"
#include "game/Progression/GameSettings.h"
#include "game/Progression/SaveGame.h"
#include "game/UI/Popups.h"
#include "game/UI/ShapesBarGrid.h"
#include "game/UI/TutorialFingers.h"
#include "game/UI/UiEvents.h"
#include "game/UI/UiSparkle.h"

#include <cmath>

namespace Tollendal::Joinwright::UI
{
using Gameplay::GameController;
using Gameplay::Level;
using Gameplay::LevelLoader;
using Gameplay::Screw;

namespace
{
void FadeTween(TweenAlpha* t, float from, float to)
{
    if (!t) return;
    t->SetEnabled(true);
    t->from = from;
    t->to = to;
    t->ResetToBeginning();
    t->PlayForward();
}

/// The widget (or panel) whose alpha a fade tween drives: the one on the tween's own object.
void SetAlphaOn(Tweener* tween, float alpha)
{
    if (!tween) return;
    if (auto* w = tween->Object().GetComponent<UiWidget>())
        w->SetAlpha(alpha);
    else if (auto* p = tween->Object().GetComponent<UiPanel>())
        p->SetAlpha(alpha);
}

void SetAlphaOf(SceneObject* o, float alpha)
{
    if (!o) return;
    if (auto* w = o->GetComponent<UiWidget>())
        w->SetAlpha(alpha);
    else if (auto* p = o->GetComponent<UiPanel>())
        p->SetAlpha(alpha);
}

float AlphaOf(SceneObject* o)
{
    if (!o) return 0;
    if (auto* w = o->GetComponent<UiWidget>()) return w->GetAlpha();
    if (auto* p = o->GetComponent<UiPanel>()) return p->GetAlpha();
    return 1;
}

void SetActive(const Handle<SceneObject>& o, bool active)
{
    if (SceneObject* obj = o.Get()) obj->SetActive(active);
}

std::string LocalizedOr(const std::string& key, const std::string& fallback)
{
    return UiLocalization::Has(key) ? UiLocalization::Get(key) : fallback;
}
} // namespace

// ---- pure rules ----

Screw::ESCREWPRECISION Screen_Main::RateScrewPress(float x)
{
    const float d = std::fabs(x) / kMeterHalfRange;
    for (const RatingBand& band : kRatingBands)
        if (d < band.to) return band.rating;
    return Screw::NICE;
}

void Screen_Main::ReportScrewPress(Screw::ESCREWPRECISION rating)
{
    TutorialTapFinger::sPlayerCompletedMove = true;
    GameSettings::m_ShowScrewButtonTutorial = false;
    m_ScrewPrecision = rating;
    GameController::SendUIEvent(UiEvents::kShowPrecisionPopup, Vec3(0, -1.4f, 1.5f));
    m_ShowScrewButtonBar = false;
}

float Screen_Main::ShownProgress(float progress)
{
    if (std::isnan(progress) || progress < 0) return 0;
    if (progress > 0.98f && progress < 1.0f) return 0.99f;
    return progress;
}

std::string Screen_Main::PercentageText(int filled, int slots)
{
    if (slots <= 0) return "0%";
    return Cat(long(std::lround(double(filled) / double(slots) * 100.0)), "%");
}

std::string Screen_Main::LevelLabelText()
{
    return Cat(LocalizedOr("@Level", "Level"), " ", SaveGame::GetCurrentLevel());
}

// ---- life of the screen ----

void Screen_Main::OnEnable()
{
    Handle<Screen_Main> self(this);
    m_SceneListener = Engine::Get().Scenes().AddLoadedListener(
        [self](Scene& s)
        {
            if (Screen_Main* m = self.Get()) m->OnSceneLoaded(s);
        });
    m_LevelCompletedPopUp_Template = "UserInterface/LevelCompletedPopUp";
    SetActive(m_StarsCircle, false);
    SetActive(m_NextLevelButtonSingle, false);
    SetActive(m_RewardPrompt, false);
    if (UiSparkle* fx = m_RewardFX.Get()) fx->Object().SetActive(false);
    m_CollectRewardAllowed = false;
    m_PendingRewards = 0;
    if (TweenScale* t = m_RewardTextureTween.Get())
    {
        t->ResetToBeginning();
        t->SetEnabled(false);
    }
    if (UiProgressBar* bar = m_GalleryProgressBar.Get())
        UiEventListener::Get(bar->Object())->onPress = [self](SceneObject* sender, bool down)
        {
            if (Screen_Main* m = self.Get()) m->OnQuestionmarkTapped(sender, down);
        };
    if (SceneObject* bar = m_ScrewButtonBar.Get())
        UiEventListener::Get(*bar)->onPress = [self](SceneObject* sender, bool down)
        {
            if (Screen_Main* m = self.Get()) m->OnScrewButtonPressed(sender, down);
        };
}

void Screen_Main::OnDisable()
{
    if (UiProgressBar* bar = m_GalleryProgressBar.Get())
        if (auto* l = bar->Object().GetComponent<UiEventListener>()) l->onPress = nullptr;
    if (SceneObject* bar = m_ScrewButtonBar.Get())
        if (auto* l = bar->GetComponent<UiEventListener>()) l->onPress = nullptr;
    if (m_SceneListener && Engine::Exists()) Engine::Get().Scenes().RemoveLoadedListener(m_SceneListener);
    m_SceneListener = 0;
}

void Screen_Main::Start()
{
    m_StarButton_Template = "UserInterface/StarButton";
    // A game closed at a level end with a full circle still waiting: its coins are paid now.
    if (const int paid = SaveGame::PayPendingCircleRewards(); paid > 0)
    {
        SaveGame::Save();
        m_TweenCoinsNow = true;
        Log::Info(Cat("[UI] ", paid, " circle reward(s) left waiting by the last run paid: +",
                      paid * SaveGame::kCircleRewardCoins, " coins"));
    }
    Engine::Get().Audio().PlayMusic("Music_Track_01");
    UpdateUIForNotch();
    if (!GameSettings::m_PrivacyPolicyAccepted)
        ScreenSystem::ShowWindow(GameWindow::WindowId::DataUsage, true);
}

void Screen_Main::Open()
{
    // The game scene with the board loads beside the UI; its notification ends the black start.
    if (!Engine::Get().Scenes().Get("Game")) Engine::Get().Scenes().LoadAdditiveAsync("Game");
    SetLabels();
    if (UiProgressBar* p = m_LevelProgress.Get()) p->SetValue(0);
    // A new screen starts a fresh plank cycle: no plank of an earlier board is dropping or waiting
    // for its screws.
    m_HideShapesBar = false;
    m_ShowScrewButtonBar = false;
    SetActive(m_ScrewButtonBar, false);
    if (SceneObject* stars = m_StarsBar.Get())
    {
        stars->SetActive(false);
        SetAlphaOf(stars, 0);
    }
    if (SceneObject* shapes = m_ShapesBar.Get())
    {
        shapes->SetActive(true);
        SetAlphaOf(shapes, 1);
    }
    m_HighlightReward = false;
}

void Screen_Main::OnSceneLoaded(Scene& scene)
{
    if (scene.Name() != "Game") return;
    ScreenSystem::EnableAllUserInput(true);
    ScreenSystem::ShowBlackOverlay(false, false, 0.25f);
    SetActive(m_StarsCircle, false);
    if (TweenAlpha* t = m_StarsCircleTweenAlpha.Get()) t->SetEnabled(false);
}

void Screen_Main::Close()
{
    if (Engine::Get().Scenes().Get("Game")) Engine::Get().Scenes().Unload("Game");
    GameScreen::Close();
}

// ---- new level ----

void Screen_Main::UpdatePieceCount()
{
    m_AllStarButtons.clear();
    UiGrid* grid = m_StarsGrid.Get();
    if (!grid) return;
    UiTools::DestroyChildren(grid->Object());
    for (int i = 0; i < Level::GetPieceCount(); ++i)
    {
        SceneObject* o = Templates::Instantiate(m_StarButton_Template, &grid->Object());
        StarButton* star = o ? o->GetComponent<StarButton>() : nullptr;
        if (!star) continue;
        star->Init();
        m_AllStarButtons.emplace_back(star);
    }
    grid->Reposition();
}

void Screen_Main::OnNewLevelLoaded()
{
    ResetPlankCycle();
    SetActive(m_NextLevelButtonSingle, false);
    m_LevelEndSaved = false;
    m_NextLevelPressed = false;
    m_CollectTapped = false;
    UpdatePieceCount();
    Level::MoveGameboardIn();
    m_AllShapeButtons.clear();
    if (UiGrid* grid = m_ShapesGrid.Get())
    {
        UiTools::DestroyChildren(grid->Object());
        for (int i = 0; i < Level::GetPieceCount(); ++i)
        {
            SceneObject* o = Templates::Instantiate(m_ShapeButton_Template, &grid->Object());
            ShapeButton* button = o ? o->GetComponent<ShapeButton>() : nullptr;
            if (!button) continue;
            button->Init(i);
            m_AllShapeButtons.emplace_back(button);
        }
        if (auto* pages = dynamic_cast<ShapesBarGrid*>(grid))
            pages->ShowPage(0); // a new level starts on the first page
        grid->Reposition();
    }
    FadeInShapesBar();
    if (UiSparkle* fx = m_RewardFX.Get()) fx->Object().SetActive(false);
    SetLabels();
    if (TweenAlpha* t = m_StarsBarTween.Get()) t->SetEnabled(false);
    Invoke("ShowSwipeTutorial", 1.5f);
    Log::Info(Cat("[UI] \"", LevelLabelText(), "\": ", Level::GetPieceCount(), " pieces, ",
                  SaveGame::GetCurrentStars(), " stars in the circle, ", SaveGame::GetCurrentCoins(),
                  " coins"));
}

void Screen_Main::ResetPlankCycle()
{
    // A level ended early (F3) while a plank was being screwed leaves the cycle half way: without
    // this the next level's first plank would screw itself in without a press.
    m_ScrewButtonPressed = false;
    m_ScrewingUntilIn = false;
    m_ScrewButtonBarVisible = false;
    m_ShapesBarHidden = false;
    m_ShowScrewButtonBar = false;
    m_HideShapesBar = false;
    SetActive(m_ScrewButtonBar, false);
    if (TweenPosition* meter = m_ScrewButtonTween.Get()) meter->SetEnabled(true);
    if (TweenAlpha* fade = m_ShapesBarFadeTween.Get()) fade->SetEnabled(false);
    SetAlphaOn(m_ShapesBarFadeTween.Get(), 1);
    Level::StopScrewing();
}

void Screen_Main::SetShapesBarTouchable(bool touchable)
{
    // A bar fading out or faded out is invisible to the player: it takes no drags. One fading in may.
    for (const auto& h : m_AllShapeButtons)
        if (ShapeButton* b = h.Get())
            if (auto* drag = b->Object().GetComponent<UiDragDropItem>()) drag->SetEnabled(touchable);
}

void Screen_Main::ShowSwipeTutorial()
{
    if (!GameSettings::m_ShowMoveShapeTutorial) return;
    const int piece = Level::GetActiveOutlinePieceIndex();
    Vec3 pos(0);
    for (const auto& h : m_AllShapeButtons)
        if (ShapeButton* b = h.Get(); b && b->m_PieceIndex == piece) pos = b->GetTransform().Position();
    // The hand swipes from the shape's button to its outline on the board.
    SceneObject* outline = nullptr;
    for (Gameplay::ChalkOutline* o : Level::GetActiveOutlines())
        if (o && o->m_ParentPlank && o->m_ParentPlank->m_PieceIndex == piece) outline = &o->Object();
    Camera* cam = Camera::Main();
    if (!cam)
        if (GameController* gc = GameController::Instance()) cam = gc->GetGameCamera();
    ScreenSystem::ShowTutorialSwipeFinger(pos, outline, cam);
}

void Screen_Main::PieceDroppedCorrectly()
{
    // Sent for every release over the active outline; only a drop that placed its piece starts the
    // short wait and, after it, the tap finger toward the screw button. A wrong piece's button
    // plays its own "no" and stays for another try.
    bool placed = false;
    for (const auto& h : m_AllShapeButtons)
        if (ShapeButton* b = h.Get(); b && b->WasAccepted()) placed = true;
    if (!placed) return;
    SetActive(m_WaitBlocker, true);
    Invoke("DisableWaitBlocker", 0.5f);
    GameSettings::m_ShowMoveShapeTutorial = false;
}

void Screen_Main::DisableWaitBlocker()
{
    SetActive(m_WaitBlocker, false);
    if (GameSettings::m_ShowScrewButtonTutorial)
        ScreenSystem::ShowTutorialTapFinger(ScrewTutorialFingerPosition(), kScrewFingerRotation);
}

void Screen_Main::OnPieceCompleted(Vec3 pos)
{
    Engine::Get().Audio().PlaySound("board_thump");
    for (const auto& h : m_AllStarButtons)
        if (StarButton* s = h.Get(); s && !s->IsEarned())
        {
            s->AddStar(pos);
            return;
        }
}

void Screen_Main::LanguageChanged()
{
    if (UiLabel* l = m_LabelCurrentLevel.Get()) l->SetText(LevelLabelText());
}

void Screen_Main::OnOrientationChanged()
{
    UpdateUIForNotch();
}

void Screen_Main::UpdateUIForNotch()
{
    // The header hangs from the top edge of the safe area and the stars bar below it; the shapes and
    // screw bars stand on its bottom edge. The board keeps its own fit between them.
    const float top = ScreenSystem::HeaderY(), bottom = ScreenSystem::BottomY();
    auto place = [](const Handle<SceneObject>& h, float y)
    {
        if (SceneObject* o = h.Get())
        {
            const Vec3 p = o->GetTransform().LocalPosition();
            o->GetTransform().SetLocalPosition({p.x, y, p.z});
        }
    };
    place(m_Header, top);
    place(m_StarsBar, top - kStarsBarBelowTop);
    place(m_ShapesBar, bottom + kShapesBarAboveBottom);
    place(m_ScrewButtonBar, bottom + kScrewBarAboveBottom);
    const ScreenState& s = Engine::Get().Screen();
    m_LaidOutFor = {float(s.width), float(s.height), s.safeArea.y, s.safeArea.height};
}

void Screen_Main::SetLabels()
{
    if (UiLabel* l = m_LabelCoins.Get()) l->SetText(Cat(SaveGame::GetCurrentCoins()));
    if (UiLabel* l = m_LabelCurrentLevel.Get()) l->SetText(LevelLabelText());
}

void Screen_Main::FadeOutShapesBar()
{
    SetShapesBarTouchable(false);
    FadeTween(m_ShapesBarTween.Get(), 1, 0);
}
void Screen_Main::FadeInShapesBar()
{
    SetShapesBarTouchable(true);
    FadeTween(m_ShapesBarTween.Get(), 0, 1);
}
void Screen_Main::FadeOutStarsBar()
{
    FadeTween(m_StarsBarTween.Get(), 1, 0);
}
void Screen_Main::FadeInStarsBar()
{
    FadeTween(m_StarsBarTween.Get(), 0, 1);
}

// ---- every frame ----

void Screen_Main::Update()
{
    const float dt = Time::DeltaTime();
    {
        // A resized window or a changed safe area moves the edge-anchored parts at once.
        const ScreenState& s = Engine::Get().Screen();
        if (m_LaidOutFor != Vec4(float(s.width), float(s.height), s.safeArea.y, s.safeArea.height))
            UpdateUIForNotch();
    }
    // The reward meter fills toward its target (a full meter takes 6.5 s).
    if (m_GalleryProgressCurrent < m_GalleryProgressTarget)
    {
        m_GalleryProgressCurrent = std::min(m_GalleryProgressTarget, m_GalleryProgressCurrent + dt / 6.5f);
        SetGalleryProgressBar(m_GalleryProgressCurrent);
    }
    else if (m_GalleryProgressCurrent != m_GalleryProgressTarget)
    {
        m_GalleryProgressCurrent = m_GalleryProgressTarget;
        SetGalleryProgressBar(m_GalleryProgressCurrent);
    }

    m_ShownProgress = ShownProgress(Level::GetTotalLevelProgress());
    if (UiProgressBar* p = m_LevelProgress.Get()) p->SetValue(m_ShownProgress);

    const InputState& in = Engine::Get().Input();
    if (in.GetKeyUp(Key::F2)) Engine::Get().Audio().PlaySound("Plop_1");
    if (in.GetKeyUp(Key::F4) && !m_AllStarButtons.empty())
        if (StarButton* s = m_AllStarButtons.front().Get()) s->AddStar(Vec3(0));

    m_UpdateTimer -= dt;
    if (m_UpdateTimer < 0)
    {
        m_UpdateTimer = 0.2f;
        Refresh();
    }

    if (m_TweenCoinsNow)
    {
        m_TweenCoinsNow = false;
        UiTools::Restart(m_TweenScaleCoins.Get());
        Engine::Get().Audio().PlaySound("star_pling");
        SetLabels();
    }

    // Space holds the screw button for keyboard players: the same press, rated where the sliding
    // button is, whenever a press on the button would be taken.
    const UiCollider* screwCollider = m_ScrewButtonCollider.Get();
    if (in.GetKeyDown(Key::Space) && !m_ScrewButtonPressed && m_ScrewButtonBarVisible && screwCollider &&
        screwCollider->IsActiveAndEnabled() && ScreenSystem::m_UserInputEnabled &&
        !ScreenSystem::IsAnyWindowOpen())
    {
        m_ScrewHeldBySpace = true;
        OnScrewButtonPressed(nullptr, true);
    }
    else if (m_ScrewHeldBySpace && !in.GetKey(Key::Space))
    {
        m_ScrewHeldBySpace = false;
        if (m_ScrewButtonPressed) OnScrewButtonPressed(nullptr, false);
    }

    if (m_ScrewButtonPressed || m_ScrewingUntilIn) Level::ScrewActivePlank(m_ScrewPrecision);
}

void Screen_Main::Refresh()
{
    if (m_ShownProgress < 1.0f && !Level::HasLevelBeenCompleted())
    {
        if (m_ShowScrewButtonBar && !m_ScrewButtonBarVisible)
        {
            SetActive(m_ScrewButtonBar, true);
            if (UiCollider* c = m_ScrewButtonCollider.Get()) c->SetEnabled(true);
            m_ScrewButtonBarVisible = true;
            FadeTween(m_ScrewButtonBarFadeTween.Get(), 0, 1);
            SetAlphaOf(m_ScrewButtonBar.Get(), 0);
        }
        if (!m_HideShapesBar || m_ShapesBarHidden)
        {
            if (SceneObject* stars = m_StarsBar.Get())
            {
                stars->SetActive(false);
                SetAlphaOf(stars, 1);
            }
            SetActive(m_ShapesBar, true);
        }
        else
        {
            m_ShapesBarHidden = true;
            SetShapesBarTouchable(false);
            FadeTween(m_ShapesBarFadeTween.Get(), 1, 0);
            SetAlphaOn(m_ShapesBarFadeTween.Get(), 1);
        }
    }
    else
        SetPercentageLabel();

    if (UiLabel* l = m_LabelCoins.Get()) l->SetText(Cat(SaveGame::GetCurrentCoins()));
    const bool canUnlock = SaveGame::CanAnythingBeUnlocked();
    if (TweenScale* badge = m_NewExtraTween.Get()) badge->Object().SetActive(canUnlock);
    if (canUnlock && GameSettings::m_ShowExtraUnlockTutorial && !m_ExtraTutorialActive)
    {
        m_ExtraTutorialActive = true;
        // At the shop button, which hangs from the top safe edge with the header (891 on a
        // 1920-unit UI without a notch).
        ScreenSystem::ShowTutorialTapFinger(Vec3(-363, ScreenSystem::HeaderY() - 69.0f, 0), 15.0f);
    }
}

// ---- screw button ----

Vec3 Screen_Main::ScrewTutorialFingerPosition() const
{
    // The finger tip touches the lower edge of the screw button at the meter's centre and the hand
    // lies below the meter, clear of the hint above it. Positions are local to the UI camera's
    // object, where the fingers live.
    Vec3 local(0, -420.0f - kScrewFingerBelowCentre, 0);
    SceneObject* bar = m_ScrewButtonBar.Get();
    SceneObject* camera = ScreenSystem::GetUICameraObject();
    if (bar && camera)
    {
        const Vec3 centre = bar->GetTransform().TransformPoint(Vec3(0, -kScrewFingerBelowCentre, 0));
        local = camera->GetTransform().InverseTransformPoint(centre);
        local.z = 0;
    }
    return local;
}

SceneObject* Screen_Main::ScrewButton() const
{
    TweenPosition* t = m_ScrewButtonTween.Get();
    return t ? &t->Object() : nullptr;
}

void Screen_Main::OnScrewButtonPressed(SceneObject* sender, bool bDown)
{
    (void)sender;
    if (!m_ScrewButtonPressed && bDown)
    {
        float x = 0;
        if (TweenPosition* meter = m_ScrewButtonTween.Get())
        {
            meter->SetEnabled(false);
            x = meter->GetTransform().LocalPosition().x;
        }
        m_ScrewingUntilIn = true;
        ReportScrewPress(RateScrewPress(x));
        m_ScrewButtonBarVisible = false;
    }
    if (!bDown) SetAlphaOn(m_ShapesBarFadeTween.Get(), 0);
    m_ScrewButtonPressed = bDown;
    StartRoutine(_FadeOutScrewButton());
}

Routine Screen_Main::_FadeOutScrewButton()
{
    Engine::Get().Audio().PlaySound("Plop_1");
    if (UiCollider* c = m_ScrewButtonCollider.Get()) c->SetEnabled(false);
    for (Tweener* t :
         std::initializer_list<Tweener*>{m_ScrewCircleScaleTween.Get(), m_ScrewCircleFadeTween.Get()})
        if (t)
        {
            t->duration = 0.5f;
            UiTools::Restart(t);
        }
    co_await WaitSeconds{0.5f};
    FadeTween(m_ScrewButtonBarFadeTween.Get(), 1, 0);
    SetAlphaOf(m_ScrewButtonBar.Get(), 1);
    co_await WaitSeconds{1.0f};
    SetActive(m_ScrewButtonBar, false);
    if (TweenScale* t = m_ScrewCircleScaleTween.Get())
    {
        t->GetTransform().SetLocalScale(Vec3(1));
        if (auto* w = t->Object().GetComponent<UiWidget>()) w->SetAlpha(1);
    }
}

void Screen_Main::PlankScrewedIn(Gameplay::Plank* plankThatWasFinished)
{
    (void)plankThatWasFinished;
    SetActive(m_ScrewButtonBar, false);
    m_ShapesBarHidden = false;
    m_ScrewButtonPressed = false;
    m_ScrewingUntilIn = false;
    m_HideShapesBar = false;
    if (TweenPosition* meter = m_ScrewButtonTween.Get()) meter->SetEnabled(true);
    SetActive(m_ShapesBar, true);
    SetShapesBarTouchable(true);
    FadeTween(m_ShapesBarFadeTween.Get(), 0, 1);
    SetAlphaOn(m_ShapesBarFadeTween.Get(), 0);
    Level::StopScrewing();
}

// ---- window buttons ----

void Screen_Main::OpenSettingsWindow()
{
    ScreenSystem::ShowWindow(GameWindow::WindowId::Settings, true);
}

void Screen_Main::OpenGalleryWindow()
{
    ScreenSystem::ShowWindow(GameWindow::WindowId::Gallery, true);
}

void Screen_Main::OpenScrewWindow()
{
    if (GameSettings::m_ShowMoveShapeTutorial) GameSettings::m_ShowMoveShapeTutorial = false;
    TutorialTapFinger::sPlayerCompletedMove = true;
    ScreenSystem::ShowWindow(GameWindow::WindowId::ScrewSelection, true);
}

// ---- next level ----

void Screen_Main::OnButtonNextLevel()
{
    // One press per level end, and only once the level end has saved the finished level: a second
    // press (or a stale button) must not skip a level.
    if (m_NextLevelPressed || !m_LevelEndSaved) return;
    m_NextLevelPressed = true;
    GameSettings::SaveSettings();
    SaveGame::Save();
    StartRoutine(_OnButtonNextLevel());
}

void Screen_Main::ShowNextLevelButton()
{
    if (m_LevelEndSaved && !m_NextLevelPressed && !m_CollectRewardAllowed)
        SetActive(m_NextLevelButtonSingle, true);
}

Routine Screen_Main::_OnButtonNextLevel()
{
    if (AlphaOf(m_StarsCircle.Get()) > 0) FadeTween(m_StarsCircleTweenAlpha.Get(), 1, 0);
    SetActive(m_NextLevelButtonSingle, false);
    FadeOutStarsBar();
    FadeTween(m_StarsCircleTweenAlpha.Get(), 1, 0);
    SetActive(m_StarsCircle, false);
    co_await WaitSeconds{1.0f};
    LevelLoader::LoadNextLevel();
}

// ---- level end ----

StarCircleButton* Screen_Main::SlotAt(int i) const
{
    return i >= 0 && i < SlotCount() ? m_AllStarCircleButtons[size_t(i)].Get() : nullptr;
}

void Screen_Main::SetGalleryProgressBar(float fGalleryProgress)
{
    if (UiProgressBar* bar = m_GalleryProgressBar.Get()) bar->SetValue(fGalleryProgress);
}

void Screen_Main::SetPercentageLabel()
{
    UiLabel* label = m_LabelPercentage.Get();
    if (!label) return;
    // The label counts the stars the circle shows; only in the moment the last slot is being
    // filled (before the reward empties the circle) it reads "100%". A paid circle that starts
    // again shows the new stars' share, never "100%" beside two stars.
    if (m_CircleFull)
    {
        label->SetText("100%");
        return;
    }
    int filled = 0;
    for (int i = 0; i < SlotCount(); ++i)
        if (StarCircleButton* s = SlotAt(i); s && s->IsFilled()) ++filled;
    label->SetText(PercentageText(filled, SlotCount()));
}

void Screen_Main::PlayLevelEndAnimations()
{
    if (TweenAlpha* t = m_GalleryPreviewFadeTween.Get())
    {
        t->from = 0;
        t->ResetToBeginning();
        t->Sample(0);
    }
    m_LevelEndSaved = false;
    m_NextLevelPressed = false;
    m_CollectTapped = false;
    m_LevelEnd = StartRoutine(_PlayLevelEndAnimation());
}

Routine Screen_Main::_PlayLevelEndAnimation()
{
    m_HighlightReward = false;
    if (SceneObject* stars = m_StarsBar.Get())
    {
        stars->SetActive(true);
        SetAlphaOf(stars, 1);
    }
    if (TweenScale* t = m_RewardTextureTween.Get())
    {
        t->ResetToBeginning();
        t->SetEnabled(false);
    }
    FadeOutShapesBar(); // its buttons are all gone
    if (SceneObject* popup =
            Templates::Instantiate(m_LevelCompletedPopUp_Template, ScreenSystem::GetUICameraObject()))
        if (auto* p = popup->GetComponent<LevelCompletedPopUp>())
            p->Spawn(LocalizedOr("@Completed", "Completed!"));
    co_await WaitSeconds{2.0f};

    Level::MoveGameboardOut();
    co_await WaitSeconds{0.75f};

    const int n = SlotCount();
    const int iCurrentStars = SaveGame::GetCurrentStars();
    for (int i = 0; i < n; ++i)
        if (StarCircleButton* s = SlotAt(i)) s->UpdateState(i < iCurrentStars);
    SetActive(m_StarsCircle, true);
    FadeTween(m_StarsCircleTweenAlpha.Get(), 0, 1);
    const int iNumPieces = Level::GetPieceCount();
    FadeTween(m_GalleryPreviewFadeTween.Get(), 0, 1);
    co_await WaitSeconds{0.5f};

    if (n > 0)
    {
        m_GalleryProgressCurrent = float(iCurrentStars) / float(n);
        SetGalleryProgressBar(m_GalleryProgressCurrent);
        m_GalleryProgressTarget = SaveGame::AddSaturated(iCurrentStars, iNumPieces) < n
                                      ? float(SaveGame::AddSaturated(iCurrentStars, iNumPieces)) / float(n)
                                      : 1.0f;
    }
    co_await WaitSeconds{0.1f};

    int iNextStarTarget = 0;
    int circles = 0; // full circles of this level end
    m_CircleFull = false;
    const std::vector<Handle<StarButton>> stars = m_AllStarButtons;
    for (const auto& h : stars)
    {
        for (int i = 0; i < n; ++i)
            if (StarCircleButton* s = SlotAt(i); s && !s->IsFilled())
            {
                iNextStarTarget = i;
                if (i >= n - 1) m_CircleFull = true;
                break;
            }
        StarCircleButton* slot = SlotAt(iNextStarTarget);
        if (StarButton* star = h.Get(); star && slot) star->RemoveStar(slot->GetTransform().Position());
        co_await WaitSeconds{0.45f};
        if ((slot = SlotAt(iNextStarTarget)))
        {
            slot->UpdateState(true);
            slot->PlayScaleAnimation();
        }
        if (m_CircleFull)
        {
            co_await WaitSeconds{0.15f};
            m_CircleFull = false;
            m_HighlightReward = true;
            if (UiLabel* l = m_LabelPercentage.Get()) l->SetText("100%");
            Engine::Get().Audio().PlaySound("gallery_unlock");
            m_CollectRewardAllowed = true;
            ++m_PendingRewards;
            ++circles;
            SetActive(m_RewardPrompt, true);
            if (UiSparkle* fx = m_RewardFX.Get())
            {
                fx->Object().SetActive(true);
                fx->Stop();
                fx->Play();
            }
            UiTools::Restart(m_RewardTextureTween.Get());
            for (int i = 0; i < n; ++i)
                if (StarCircleButton* s = SlotAt(i))
                {
                    s->UpdateState(false);
                    s->ResetScale();
                }
        }
    }

    // Every full circle has been rewarded above, so the count kept is what lies beyond the last one.
    int s = SaveGame::AddSaturated(iCurrentStars, iNumPieces);
    if (n > 0) s %= n;
    // One write holds the whole level end: the stars left in the circle, the circle rewards whose
    // coins are still to come, and the finished level (the next start opens the next level, whether
    // or not "Next" was pressed). A game closed at any moment thus keeps every star and coin and
    // replays nothing it has finished, and counts nothing twice.
    SaveGame::SetCurrentStars(s);
    SaveGame::SetPendingCircleRewards(SaveGame::AddSaturated(SaveGame::GetPendingCircleRewards(), circles));
    SaveGame::SetCurrentLevel(SaveGame::AddSaturated(SaveGame::GetCurrentLevel(), 1));
    SaveGame::Save();
    m_LevelEndSaved = true;
    Log::Info(Cat("[UI] level end: ", iNumPieces, " stars earned, ", s, " of ", n, " in the circle",
                  m_CollectRewardAllowed ? ", a circle reward waits" : ""));
    if (m_CollectTapped) CollectReward(); // tapped while the stars were still flying
    co_await WaitSeconds{0.1f};

    ShowNextLevelButton();
}

void Screen_Main::OnQuestionmarkTapped(SceneObject* sender, bool bDown)
{
    (void)sender;
    if (!bDown) return;
    if (!m_CollectRewardAllowed)
    {
        Log::Debug("No yet feedback!");
        return;
    }
    // The reward is paid once the level end has saved it; a tap before that is kept until then.
    if (!m_LevelEndSaved)
    {
        m_CollectTapped = true;
        return;
    }
    CollectReward();
}

bool Screen_Main::OnBack()
{
    if (!m_CollectRewardAllowed) return false;
    OnQuestionmarkTapped(nullptr, true);
    return true;
}

void Screen_Main::CollectReward()
{
    m_CollectTapped = false;
    m_CollectRewardAllowed = false;
    SetActive(m_RewardPrompt, false);
    if (UiSparkle* fx = m_RewardFX.Get())
    {
        fx->Stop();
        fx->Object().SetActive(false);
    }
    ShowNextLevelButton();
    SetActive(m_StarsBar, false);
    if (AlphaOf(m_StarsCircle.Get()) > 0) FadeTween(m_StarsCircleTweenAlpha.Get(), 1, 0);
    SetActive(m_StarsCircle, false);
    const int rewards = std::max(1, m_PendingRewards);
    m_PendingRewards = 0;
    for (int i = 0; i < rewards; ++i)
        ScreenSystem::SpawnCoinReward();
    Log::Debug("Add more fancy animation");
}

const MessageTable& Screen_Main::Messages() const
{
    static const MessageTable table({
        JW_HANDLER_FOR(Screen_Main, OnNewLevelLoaded, UiEvents::kOnNewLevelLoaded),
        JW_HANDLER_FOR(Screen_Main, PieceDroppedCorrectly, UiEvents::kPieceDroppedCorrectly),
        JW_HANDLER_FOR(Screen_Main, PlankScrewedIn, UiEvents::kPlankScrewedIn),
        JW_HANDLER_FOR(Screen_Main, OnPieceCompleted, UiEvents::kOnPieceCompleted),
        JW_HANDLER_FOR(Screen_Main, LanguageChanged, UiEvents::kLanguageChanged),
        JW_HANDLER(Screen_Main, OnButtonNextLevel),
        JW_HANDLER_FOR(Screen_Main, OnOrientationChanged, UiEvents::kOnOrientationChanged),
        JW_HANDLER(Screen_Main, ShowSwipeTutorial),
        JW_HANDLER(Screen_Main, DisableWaitBlocker),
        JW_HANDLER(Screen_Main, OpenSettingsWindow),
        JW_HANDLER(Screen_Main, OpenScrewWindow),
        JW_HANDLER(Screen_Main, OpenGalleryWindow),
    });
    return table;
}
namespace
{
const GameStateReset kStaticsReset("Screen_Main", GameStateKind::Play,
                                   []
                                   {
                                       Screen_Main::m_ShowScrewButtonBar = false;
                                       Screen_Main::m_HideShapesBar = false;
                                       Screen_Main::m_ScrewPrecision = Gameplay::Screw::NICE;
                                       Screen_Main::m_TweenCoinsNow = false;
                                   });
} // namespace

} // namespace Tollendal::Joinwright::UI
