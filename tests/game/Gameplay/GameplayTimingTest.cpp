// Frame costs of building and playing the shipped levels. Timing depends on the machine and the
// build, so these only print their figures; run them with --gtest_also_run_disabled_tests on an
// optimised build.
#include "GameplayRig.h"

#include "engine/core/Assets.h"

#include <chrono>
#include <cstdlib>

using namespace GameplayRig;

namespace
{
// Adds nothing to the stage; it gives the timing run a suite name of its own to filter on.
class GameplayTiming : public Stage
{
};

// The DISABLED_ prefix makes GoogleTest skip this unless disabled tests are asked for. It plays
// each level with the same calls as the level tests, but checks only that records were loaded.
TEST_F(GameplayTiming, DISABLED_BuildAndPlayEveryShippedLevel)
{
    // JW_ASSETS overrides the asset folder; without it the one in the source tree is used.
    const char* assets = std::getenv("JW_ASSETS");
    Assets::SetRoot(assets ? assets : JW_SOURCE_DIR "/assets");
    const auto records = PuzzleLevelIO::LoadAll();
    ASSERT_FALSE(records.empty());
    {
        // The first level of a run also pays for the looks built on first use.
        const auto t0 = std::chrono::steady_clock::now();
        SceneObject* root = Templates::Instantiate(GameplayTemplates::kBaseLevelTemplate);
        root->GetComponent<PuzzleLevel>()->SetLevelData(records.front());
        engine.Step(kDt);
        std::printf("first build of the run (cold): %.3f ms\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        // Destroying the level and stepping once clears the stage, so the timed builds below do
        // not share a frame with this one.
        SceneObject::DestroyImmediate(root);
        engine.Step(kDt);
    }
    for (const auto& record : records)
    {
        const auto t0 = std::chrono::steady_clock::now();
        SceneObject* root = Templates::Instantiate(GameplayTemplates::kBaseLevelTemplate);
        root->GetComponent<PuzzleLevel>()->SetLevelData(record);
        engine.Step(kDt);
        // Wall-clock time for instantiating, handing over the record and the first step, in which
        // the level builds.
        const double buildMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

        double sum = 0.0;
        int frames = 0;
        // Ends when no outline asks for a piece (-1). The guard stops a level that cannot be
        // finished from looping forever.
        for (int guard = 0; guard < 64 && Level::GetActiveOutlinePieceIndex() >= 0; ++guard)
        {
            const int piece = Level::GetActiveOutlinePieceIndex();
            PlankOfPiece(piece)->OnShapeDropped(piece);
            // Waits out the fall and the screws' arrival. Only the engine's own update time is
            // summed, so the cost of this loop stays out of the mean.
            for (int i = 0; i < 2000 && Level::GetActivePlank() == nullptr; ++i, ++frames)
            {
                engine.Step(kDt);
                sum += engine.LastUpdateSeconds();
            }
            // The button is held every frame, because the call made after the last screw is in is
            // what hands the plank over.
            for (int i = 0; i < 2000 && Level::GetActivePlank(); ++i, ++frames)
            {
                Level::ScrewActivePlank(Screw::PERFECT);
                engine.Step(kDt);
                sum += engine.LastUpdateSeconds();
            }
        }
        // Seconds per frame times 1e6 gives microseconds: 0.06 s over 300 frames prints 200.0.
        // With no frames played it prints 0 and avoids the division.
        std::printf("%-24s pieces %2d  build frame %.3f ms  play %d frames, mean %.1f us\n",
                    record->name.c_str(), int(record->m_PuzzleObject->m_Pieces.size()), buildMs, frames,
                    frames ? sum / frames * 1e6 : 0.0);
        SceneObject::DestroyImmediate(root);
        engine.Step(kDt);
    }
}
} // namespace
