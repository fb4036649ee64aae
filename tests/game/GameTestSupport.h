#pragma once
// The base of every game fixture: each test starts and ends with the game's state as a fresh
// program has it (every static registered with the game-state reset, the template registry and the
// UI toolkit's texts and atlas), so suites pass alone, together and in any order.
#include "engine/EngineTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiLocalization.h"
#include "game/GameState.h"

#include <gtest/gtest.h>

namespace GameTesting
{
/// Puts the game-wide state back before the fixture's members exist and after they are gone.
inline void ResetEverything()
{
    Tollendal::Joinwright::ResetGameState();
    Templates::Clear();
    UiLocalization::Reset();
    UiAtlas::SetDefault(nullptr);
}

class GameTest : public ::testing::Test
{
protected:
    GameTest() { ResetEverything(); }
    ~GameTest() override { ResetEverything(); }
};

/// A game fixture with an engine per test and a journal for lifecycle calls (as EngineTest).
class GameEngineTest : public GameTest
{
protected:
    EngineTesting::Journal journal; // declared first: the engine's teardown still writes into it
    EngineTesting::RecordingEngine engine;
    void Step(int frames = 1, float dt = EngineTesting::kFrame)
    {
        for (int i = 0; i < frames; ++i)
            engine.Step(dt);
    }
};
} // namespace GameTesting
