#pragma once
// The shop: one button per wood finish and per screw head. An unlocked item is selected at once and
// put on the board; locked items are bought with coins through one unlock button per kind, which
// shows the price of the next purchase (25, 100, 250, 500, 750 as fewer items stay locked). A
// purchase plays a roulette: a highlight runs over the locked items with a click, slowing down, for
// about 3 s, and the item it stops on is unlocked, paid, selected and applied. While it runs,
// blockers cover both lists and the window cannot be closed.
#include "engine/scene/Handle.h"
#include "game/Progression/SaveGame.h"
#include "game/UI/GameWindow.h"

#include <string>
#include <vector>

class SceneObject;
class TweenPosition;
class UiLabel;
class UiSprite;
class UiTexture;
class UiToggle;

class WoodUnlockButton : public Component
{
public:
    Handle<UiTexture> m_Texture;
    Handle<UiLabel> m_Label;
    Handle<UiSprite> m_Highlight;
    Handle<UiToggle> m_Toggle;
    SaveGame::EWoodUnlockType m_WoodType = SaveGame::EWoodUnlockType::Bamboo;

    bool IsUnlocked() const { return SaveGame::IsWoodUnlocked(m_WoodType); }
    /// Picture when unlocked, the locked label otherwise; the current item's toggle switched on.
    void UpdateButtonState();
    /// The player picked it: an unlocked item becomes the current one and goes on the board.
    void OnSelectExtra();

    JW_MESSAGE_TABLE();
};

class ScrewUnlockButton : public Component
{
public:
    Handle<UiTexture> m_Texture;
    Handle<UiLabel> m_Label;
    Handle<UiSprite> m_Highlight;
    Handle<UiToggle> m_Toggle;
    SaveGame::EScrewUnlockType m_ScrewType = SaveGame::EScrewUnlockType::Screw_01;

    bool IsUnlocked() const { return SaveGame::IsScrewUnlocked(m_ScrewType); }
    void UpdateButtonState();
    void OnSelectExtra();

    JW_MESSAGE_TABLE();
};

namespace Tollendal::Joinwright::UI
{
class Window_ScrewSelection : public GameWindow
{
public:
    static constexpr const char* kRouletteSound = "Plop_1";

    Handle<SceneObject> m_ContainerHeader;
    std::vector<Handle<WoodUnlockButton>> m_AllWoodButtons;
    std::vector<Handle<ScrewUnlockButton>> m_AllScrewButtons;
    Handle<UiLabel> m_LabelCoins;
    Handle<TweenPosition> m_NoCoinsTween;
    Handle<SceneObject> m_UnlockBlockerWood;
    Handle<UiLabel> m_LabelNextWoodUnlockCost;
    Handle<SceneObject> m_WoodUnlockButton;
    Handle<SceneObject> m_UnlockBlockerScrews;
    Handle<UiLabel> m_LabelNextScrewUnlockCost;
    Handle<SceneObject> m_ScrewUnlockButton;
    /// Template path of the short sparkle played over a bought item.
    std::string m_PurchaseFxTemplate = "UserInterface/Shop_PurchaseFX";

    Window_ScrewSelection() { m_WindowId = WindowId::ScrewSelection; }
    void Open() override;
    void Close() override;
    void Update() override;

    void CloseWindow();
    /// As the close button: not while an unlock's roulette runs.
    void OnBack() override { CloseWindow(); }
    void UpdateUIForNotch();
    void OnOrientationChanged();
    void UnlockWood();
    void UnlockScrew();

    /// A purchase is running (the window refuses to close).
    bool IsUnlocking() const { return m_CurrentlyUnlocking; }
    /// Price of the next purchase with `locked` items of a kind still locked (0 when none is).
    static int NextPrice(int locked);
    /// The roulette's pause between two steps for the clock's current state.
    float WaitTime() const { return m_WaitTime; }
    float AnimationTimeLeft() const { return m_AnimationTime; }
    /// The items the roulette highlighted so far, in order (for tests and the event log).
    const std::vector<int>& RouletteSteps() const { return m_Steps; }

    JW_MESSAGE_TABLE();

private:
    void UpdateNextWoodUnlockCost();
    void UpdateNextScrewUnlockCost();
    Routine _AnimateUnlock();
    Routine _AnimateScrewUnlock();
    void SetBlockers(bool on);
    void ShowCoins();
    void PlayPurchaseFx(SceneObject& over);
    int CountLockedWood();
    int CountLockedScrews();

    bool m_Animate = false;
    float m_AnimationTime = 3;
    float m_WaitTime = 0.1f;
    float m_LerpWaitTime = 0;
    int m_NumLockedWoodButtons = 0;
    int m_NumLockedScrewButtons = 0;
    bool m_CurrentlyUnlocking = false;
    std::vector<int> m_Steps;
};
} // namespace Tollendal::Joinwright::UI
