// The shop (screw and wood selection window) on a running game: prices, refusals, the roulette and
// the purchase it ends in, the last item without a roulette, selection, and the item pictures.
#include "UiStage.h"

#include "engine/anim/Tween.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/Analytics.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiLabel.h"
#include "game/Gameplay/GameController.h"
#include "game/Gameplay/Plank.h"
#include "game/Looks/GameLooks.h"
#include "game/Looks/ItemPictures.h"
#include "game/UI/Window_ScrewSelection.h"

using namespace UiTesting;
using Tollendal::Joinwright::Gameplay::GameController;
using Tollendal::Joinwright::Gameplay::Plank;

// Tests the shop from its price table up to whole purchases. The plain tests check the price rule
// and the cached item pictures. The fixture tests store coins and owned items as preferences, boot
// the game so that it starts from them, open the window and press its unlock buttons. They then
// compare the labels, the saved progress, the sounds and the analytics events. Storing has to come
// before Boot.
TEST(ShopRules, PriceOfTheNextPurchase)
{
    // Each pair is the number of items still locked and the price of the next one. With 4 locked,
    // one has been bought and the next costs 100. With none locked the price is 0, and 6 gives the
    // same 25 as 5.
    const int cases[][2] = {{5, 25}, {4, 100}, {3, 250}, {2, 500}, {1, 750}, {0, 0}, {6, 25}};
    for (const auto& c : cases)
        EXPECT_EQ(Window_ScrewSelection::NextPrice(c[0]), c[1]) << c[0] << " locked";
}

TEST(ShopRules, ItemPicturesAreMadeOnceFromTheLooks)
{
    // Drops pictures made earlier, so the first call below makes one and the second has to return
    // that same object.
    GameLooks::ResetItemPictures();
    auto wood = GameLooks::WoodItemPicture(3);
    EXPECT_EQ(GameLooks::WoodItemPicture(3), wood);
    ASSERT_EQ(wood->Width(), GameLooks::kItemPictureSize);
    // A plank in the middle, a transparent corner.
    EXPECT_GT(wood->GetPixel(64, 64).a, 0.99f);
    EXPECT_LT(wood->GetPixel(1, 126).a, 0.01f);
    for (int i = 0; i < GameLooks::kScrewCount; ++i)
    {
        auto screw = GameLooks::ScrewItemPicture(i);
        EXPECT_GT(screw->GetPixel(64, 64).a, 0.99f) << i;
        // Compares each screw with the next one, and the last with the first through the
        // remainder, so neighbours may not share a picture.
        EXPECT_NE(screw, GameLooks::ScrewItemPicture((i + 1) % GameLooks::kScrewCount));
    }
}

class ShopTest : public UiStage
{
protected:
    Window_ScrewSelection* Open()
    {
        ScreenSystem::ShowWindow(GameWindow::WindowId::ScrewSelection, true);
        Frames(1);
        return dynamic_cast<Window_ScrewSelection*>(
            ScreenSystem::FindWindow(GameWindow::WindowId::ScrewSelection));
    }
    void Store(std::initializer_list<std::pair<const char*, int>> values)
    {
        for (const auto& [k, v] : values)
            engine.Preferences().SetInt(k, v);
    }
    RecordingAnalytics& Analytics() { return dynamic_cast<RecordingAnalytics&>(engine.Analytics()); }
    // Counts the tap fingers under the UI camera that stand at the given position; fingers
    // elsewhere do not add to it.
    int FingersAt(Vec3 p)
    {
        int n = 0;
        for (auto* f : ScreenSystem::GetUICameraObject()->GetComponentsInChildren<TutorialTapFinger>())
            n += f->m_FingerPosition == p;
        return n;
    }
};

TEST_F(ShopTest, NotEnoughCoinsShowsGreyAndShakesTheButton)
{
    // One wood is owned, so 4 are locked and the next costs 100, more than the 30 coins. No screw
    // is owned, so the next costs 25 and can be paid.
    Store({{"Coins", 30}, {"Wood_Distressed", 1}});
    Boot();
    Window_ScrewSelection* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_LabelNextWoodUnlockCost->Text(), "100");
    EXPECT_EQ(w->m_LabelNextWoodUnlockCost->color, Rgba(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(w->m_LabelNextScrewUnlockCost->Text(), "25");
    EXPECT_EQ(w->m_LabelNextScrewUnlockCost->color, Rgba(1, 1, 1, 1));
    EXPECT_EQ(w->m_LabelCoins->Text(), "30");
    // The press is refused: the shake tween starts, while the coins and the locked count stay as
    // they were.
    w->UnlockWood();
    EXPECT_TRUE(w->m_NoCoinsTween->Enabled());
    EXPECT_FALSE(w->IsUnlocking());
    EXPECT_EQ(SaveGame::GetCurrentCoins(), 30);
    EXPECT_EQ(SaveGame::LockedWoodCount(), 4);
}

TEST_F(ShopTest, RouletteEndsOnALockedItemAndTheWindowWaitsForIt)
{
    // Two woods still locked (Oak and Plastic): the roulette starts on the first of them.
    Store({{"Coins", 600}, {"Wood_Distressed", 1}, {"Wood_Painted", 1}, {"Wood_Plywood", 1}});
    Boot();
    Window_ScrewSelection* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_LabelNextWoodUnlockCost->Text(), "500");
    const int plops = Audio().CountPlayed("Plop_1");
    w->UnlockWood();
    ASSERT_TRUE(w->IsUnlocking());
    EXPECT_TRUE(w->m_UnlockBlockerWood->ActiveSelf());
    // The screws are blocked too, although a wood is being bought, so no second purchase can start
    // beside the first.
    EXPECT_TRUE(w->m_UnlockBlockerScrews->ActiveSelf());
    ASSERT_FALSE(Analytics().events.empty());
    EXPECT_EQ(Analytics().events.back().name, "WoodUnlocked");
    // The event is sent at the press, before the roulette has chosen. It counts the 3 woods stored
    // above, without the one about to be bought.
    EXPECT_EQ(Analytics().events.back().pairs, (AnalyticsPairs{{"UnlockCount", "3"}}));
    Seconds(1.0f);
    w->CloseWindow(); // refused while the roulette runs
    Frames(1);
    ASSERT_EQ(ScreenSystem::FindWindow(GameWindow::WindowId::ScrewSelection), w);
    ASSERT_TRUE(StepUntil([&] { return !w->IsUnlocking(); }, 60 * 6));

    const std::vector<int>& steps = w->RouletteSteps();
    // Stops the test on a short list, since front and back must not be called on an empty vector.
    ASSERT_GE(steps.size(), 10u);
    EXPECT_LE(steps.size(), 20u);
    EXPECT_EQ(steps.front(), int(SaveGame::EWoodUnlockType::Oak));
    // One plop for each step, counted from before the press.
    EXPECT_EQ(Audio().CountPlayed("Plop_1") - plops, int(steps.size()));
    // The step the roulette stops on is the item bought. It is also selected at once, and 600 -
    // 500 leaves 100 coins.
    const auto bought = SaveGame::EWoodUnlockType(steps.back());
    EXPECT_TRUE(bought == SaveGame::EWoodUnlockType::Oak || bought == SaveGame::EWoodUnlockType::Plastic);
    EXPECT_TRUE(SaveGame::IsWoodUnlocked(bought));
    EXPECT_EQ(SaveGame::GetCurrentWood(), int(bought));
    EXPECT_EQ(SaveGame::GetCurrentCoins(), 100);
    EXPECT_EQ(engine.Preferences().GetInt("Coins"), 100); // saved
    EXPECT_EQ(w->m_LabelCoins->Text(), "100");
    // One wood is left now, so the price moves on to the last one in the table.
    EXPECT_EQ(w->m_LabelNextWoodUnlockCost->Text(), "750");
    EXPECT_FALSE(w->m_UnlockBlockerWood->ActiveSelf());
    // The board shows the finish bought.
    ASSERT_FALSE(Level::GetAllPlanks().empty());
    for (Plank* p : Level::GetAllPlanks())
    {
        ASSERT_NE(p->m_Renderer.Get(), nullptr);
        EXPECT_EQ(p->m_Renderer->SharedMaterial(), GameController::GetWoodMaterial(bought));
    }
    w->CloseWindow();
    Frames(1);
    EXPECT_EQ(ScreenSystem::FindWindow(GameWindow::WindowId::ScrewSelection), nullptr);
}

TEST_F(ShopTest, TheLastScrewIsBoughtWithoutARoulette)
{
    // Four screws are owned, so one is locked and costs 750, which leaves 50 of the 800 coins.
    Store({{"Coins", 800}, {"Screw_02", 1}, {"Screw_03", 1}, {"Screw_04", 1}, {"Screw_05", 1}});
    Boot();
    Window_ScrewSelection* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_LabelNextScrewUnlockCost->Text(), "750");
    const int plops = Audio().CountPlayed("Plop_1");
    w->UnlockScrew();
    // A quarter of a second is enough because there is nothing to choose between; the roulette in
    // the test before was still running after a full second.
    Seconds(0.25f);
    EXPECT_FALSE(w->IsUnlocking());
    EXPECT_TRUE(w->RouletteSteps().empty());
    EXPECT_EQ(Audio().CountPlayed("Plop_1"), plops);
    EXPECT_TRUE(SaveGame::IsScrewUnlocked(SaveGame::EScrewUnlockType::Screw_06));
    // The index counts from 0, so Screw_06 is 5.
    EXPECT_EQ(SaveGame::GetCurrentScrew(), 5);
    EXPECT_EQ(SaveGame::GetCurrentCoins(), 50);
    EXPECT_FALSE(w->m_ScrewUnlockButton->ActiveSelf());
    EXPECT_TRUE(w->m_WoodUnlockButton->ActiveSelf()); // woods can still be bought
    EXPECT_FALSE(w->m_UnlockBlockerScrews->ActiveSelf());
    w->UnlockScrew(); // nothing left: nothing happens
    EXPECT_FALSE(w->IsUnlocking());
}

TEST_F(ShopTest, SelectingAnItemAndTheExtraUnlockFinger)
{
    Store({{"Coins", 40}, {"Wood_Oak", 1}});
    Boot();
    GameSettings::m_ShowExtraUnlockTutorial = true;
    Window_ScrewSelection* w = Open();
    ASSERT_NE(w, nullptr);
    // Opening the shop uses up the flag: the finger appears and the flag goes back to false.
    EXPECT_EQ(FingersAt({0, 77, 0}), 1);
    EXPECT_FALSE(GameSettings::m_ShowExtraUnlockTutorial);

    // The buttons are indexed by wood number, 3 for Oak and 5 for Plastic, the same number that is
    // saved as the current wood.
    WoodUnlockButton* oak = w->m_AllWoodButtons[3].Get();
    WoodUnlockButton* plastic = w->m_AllWoodButtons[5].Get();
    // An owned item shows its picture and hides its label; a locked one hides the picture.
    EXPECT_TRUE(oak->m_Texture->Object().ActiveSelf());
    EXPECT_FALSE(oak->m_Label->Object().ActiveSelf());
    EXPECT_FALSE(plastic->m_Texture->Object().ActiveSelf());
    Click(oak->Object());
    EXPECT_EQ(SaveGame::GetCurrentWood(), 3);
    EXPECT_EQ(engine.Preferences().GetInt("CurrentWood"), 3);
    {
        Log::SetConsoleLevel(LogLevel::Debug);
        Log::Capture log;
        // Setting the toggle of a locked wood is refused with a debug message, and Oak stays
        // selected.
        plastic->m_Toggle->Set(true);
        EXPECT_TRUE(log.Contains("Not unlocked: Plastic"));
        Log::SetConsoleLevel(LogLevel::Warning);
    }
    EXPECT_EQ(SaveGame::GetCurrentWood(), 3);

    w->CloseWindow();
    Frames(1);
    Open();
    Frames(1);
    // The flag is already cleared, so the second opening may not add another finger.
    EXPECT_LE(FingersAt({0, 77, 0}), 1); // shown once
}
