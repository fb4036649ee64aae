#pragma once
// A stage for the screens: an engine with recording services, the main scene with the UI templates
// and the game scene on small level records written into a temporary asset folder (with the game's
// atlas and texts beside them), and helpers that step frames and press widgets with the pointer.
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiLocalization.h"
#include "engine/ui/UiRoot.h"
#include "game/Flow/FlowTestSupport.h"
#include "game/GameLayer.h"
#include "game/GameTestSupport.h"
#include "game/Gameplay/Level.h"
#include "game/Gameplay/ShapeButton.h"
#include "game/Progression/GameSettings.h"
#include "game/Progression/SaveGame.h"
#include "game/UI/MainScene.h"
#include "game/UI/ScreenSystem.h"
#include "game/UI/Screen_Main.h"
#include "game/UI/TutorialFingers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace UiTesting
{
using namespace Tollendal::Joinwright::UI;
using Tollendal::Joinwright::Gameplay::Level;

inline constexpr float kDt = 1.0f / 60.0f;

/// A whole-screen window of this many pixels (no notch, no bars); prints as "320x480" in test names
/// and failures.
struct ScreenSize
{
    int width = 0;
    int height = 0;
};
inline void PrintTo(const ScreenSize& size, std::ostream* os)
{
    *os << size.width << "x" << size.height;
}
inline std::string ScreenSizeName(const ::testing::TestParamInfo<ScreenSize>& info)
{
    return ::testing::PrintToString(info.param);
}

class UiStage : public GameTesting::GameTest
{
protected:
    EngineTesting::RecordingEngine engine;
    std::unique_ptr<FlowTesting::TempLevelAssets> assets;

    /// Levels of the stage; one record of three pieces unless a test says otherwise before Boot.
    std::vector<FlowTesting::RecordSpec> records{{"Three", 3, 1}};

    void SetUp() override
    {
        Random::Seed(7); // the game-wide statics are reset by GameTest
    }

    void TearDown() override
    {
        engine.Scenes().UnloadAll();
        assets.reset();
    }

    /// Writes the records, loads the main scene and waits until the first level is on the board and
    /// the UI takes input.
    void Boot(bool acceptNotice = true)
    {
        // The temporary folder lacks the designers' start order: keep its warnings off the console.
        Log::SetConsoleLevel(LogLevel::Error);
        assets = std::make_unique<FlowTesting::TempLevelAssets>(records);
        namespace fs = std::filesystem;
        for (const char* dir : {"UI", "Localization"})
            fs::copy(fs::path(JW_SOURCE_DIR) / "assets" / dir, assets->Root() / dir,
                     fs::copy_options::recursive);
        UiAtlas::SetDefault(nullptr);
        if (acceptNotice) engine.Preferences().SetInt("Settings_PrivacyPolicyAccepted", 1);
        RegisterGameContent();
        engine.Scenes().Register("MainScene", BuildMainScene);
        engine.Scenes().LoadAdditive("MainScene");
        const bool started =
            StepUntil([] { return Level::GetPieceCount() > 0 && ScreenSystem::m_UserInputEnabled; });
        Log::SetConsoleLevel(LogLevel::Warning);
        ASSERT_TRUE(started);
        Frames(2);
    }

    /// Lays the game out on a whole screen of `size` (before Boot).
    void UseScreen(ScreenSize size)
    {
        ScreenState& s = engine.Screen();
        s.width = size.width;
        s.height = size.height;
        s.safeArea = {0, 0, float(size.width), float(size.height)};
    }

    Screen_Main* Main() const
    {
        GameScreen* s = ScreenSystem::GetCurrentScreen();
        return s ? dynamic_cast<Screen_Main*>(s) : nullptr;
    }
    RecordingAudio& Audio() { return dynamic_cast<RecordingAudio&>(engine.Audio()); }
    RecordingHaptics& Haptics() { return dynamic_cast<RecordingHaptics&>(engine.Haptics()); }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Step(kDt);
    }
    void Seconds(float s) { Frames(int(std::ceil(s / kDt - 1e-4f))); }
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (done()) return true;
            engine.Step(kDt);
        }
        return done();
    }

    /// The screen point of a UI object's origin.
    static Vec2 ScreenPoint(const SceneObject& o)
    {
        UiCamera* cam = UiCamera::For(o);
        const Vec3 local =
            cam->Root()->Object().GetTransform().InverseTransformPoint(o.GetTransform().Position());
        return cam->UiToScreen({local.x, local.y});
    }
    void PointerDown(Vec2 p)
    {
        engine.Input().MovePointer(p);
        engine.Input().PressMouse(0);
        Frames(1);
    }
    void PointerUp()
    {
        engine.Input().ReleaseMouse(0);
        Frames(1);
    }
    void Click(const SceneObject& o)
    {
        PointerDown(ScreenPoint(o));
        PointerUp();
    }

    /// Drops the active outline's piece by dragging its shape button and waits for the screw bar.
    bool DropActiveShape()
    {
        const int piece = Level::GetActiveOutlinePieceIndex();
        SceneObject* button = nullptr;
        for (const auto& h : Main()->ShapeButtons())
            if (h && h->m_PieceIndex == piece) button = &h->Object();
        if (!button) return false;
        const Vec2 from = ScreenPoint(*button);
        PointerDown(from);
        for (int i = 1; i <= 10; ++i)
        {
            engine.Input().MovePointer(from + (Vec2(270, 600) - from) * (float(i) / 10.0f));
            Frames(1);
        }
        PointerUp();
        return StepUntil([this] { return Main()->IsScrewButtonBarVisible(); });
    }
};
} // namespace UiTesting
