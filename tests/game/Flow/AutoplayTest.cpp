/*
 * Runs whole game sessions with the built-in player on small temporary level records and checks
 * what comes out of them. Each test fills GameRunOptions, calls BeginGameSession, registers the
 * content, loads the "Game" scene and steps the engine until the session is finished or a frame
 * cap is reached. Results are read from the completed-level count, the captured log, the event
 * file or the player component. Random is seeded before each session, and EndGameSession closes it
 * in TearDown at the latest.
 */
#include "FlowTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/Autoplay/AutoPlayer.h"
#include "game/GameLayer.h"
#include "game/GameTestSupport.h"
#include "game/Gameplay/Level.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>

using EngineTesting::EngineTest;
using FlowTesting::TempLevelAssets;

namespace
{
constexpr float kDt = 1.0f / 60.0f;

// What the event file says about one level. The first three fields are filled by position from a
// level_start record, so name, pieces and number must stay first and in this order; the rest build
// up from the records that follow.
struct LevelTally
{
    std::string name;
    int pieces = 0;
    int number = 0;
    int screwedIn = 0;
    int completedPieces = 0;
    std::vector<int> screwedPieceIndices;
    std::vector<std::string> analytics;
    bool completed = false;
};

// Expects one JSON value per line. A missing file gives an empty list, which the caller notices as
// too few levels; a blank or broken line makes parse throw, which fails the test.
std::vector<nlohmann::json> ReadLines(const std::string& path)
{
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}
} // namespace

class AutoplayTest : public GameTesting::GameEngineTest
{
protected:
    // Needed for tests that an ASSERT leaves early. After Play the session has already been ended,
    // so a second EndGameSession has to be harmless.
    void TearDown() override { EndGameSession(); }

    /// Plays headless through Engine::Step until the session has what it asked for.
    long Play(long levels, long frameCap)
    {
        GameRunOptions options;
        options.autoplay = true;
        options.autoplayLevels = levels;
        options.logEventsPath = logPath;
        options.headless = true;
        EXPECT_TRUE(BeginGameSession(options));
        RegisterGameContent();
        engine.Scenes().LoadAdditive("Game");
        long frames = 0;
        // The cap turns a session that never finishes into a failed check instead of an endless
        // loop: 60 * 120 frames of 1/60 s are 120 s of game time.
        while (!GameSessionFinished() && frames < frameCap)
        {
            engine.Step(kDt);
            ++frames;
        }
        EndGameSession();
        return frames;
    }

    std::string logPath =
        (std::filesystem::temp_directory_path() / ("jw_autoplay_" + std::to_string(::getpid()) + ".jsonl"))
            .string();
    TempLevelAssets assets{{{"Pair", 2, 1}, {"Trio", 3, 2}, {"Quad", 4, 3}}};
};

TEST_F(AutoplayTest, PlaysTwoLevelsToTheirEndThroughTheGamesOwnEntryPoints)
{
    Random::Seed(7);
    Log::Capture capture;
    Play(2, 60 * 120);
    EXPECT_EQ(GameSessionCompletedLevels(), 2);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Autoplay"), 0);

    std::vector<LevelTally> levels;
    // Starting below zero lets a first record at frame 0 pass. Equal values are accepted later on,
    // because several records can fall in one frame.
    long lastFrame = -1;
    double lastTime = -1;
    for (const auto& e : ReadLines(logPath))
    {
        ASSERT_TRUE(e.contains("frame") && e["frame"].is_number_integer()) << e.dump();
        ASSERT_TRUE(e.contains("time") && e["time"].is_number()) << e.dump();
        EXPECT_GE(e["frame"].get<long>(), lastFrame);
        EXPECT_GE(e["time"].get<double>(), lastTime);
        lastFrame = e["frame"].get<long>();
        lastTime = e["time"].get<double>();
        const std::string event = e["event"];
        if (event == "level_start")
        {
            levels.push_back({e["level"], e["pieces"], e["number"]});
            continue;
        }
        // levels.back() below needs an entry, so records ahead of the first level_start are
        // checked and passed over here.
        if (levels.empty())
        {
            EXPECT_EQ(e["name"], "OnNewLevelLoaded") << "the board's start comes first: " << e.dump();
            continue;
        }
        LevelTally& t = levels.back();
        if (event == "ui")
        {
            EXPECT_FALSE(e["delivered"].get<bool>()) << "the game scene alone has no UI: " << e.dump();
            if (e["name"] == "PlankScrewedIn")
            {
                ++t.screwedIn;
                t.screwedPieceIndices.push_back(e["param"].get<int>());
            }
            if (e["name"] == "OnPieceCompleted")
            {
                ++t.completedPieces;
                EXPECT_TRUE(e["param"].is_array() && e["param"].size() == 3) << e.dump();
            }
        }
        else if (event == "analytics")
            t.analytics.push_back(e["name"].get<std::string>() + " " + e["pairs"].dump());
        else if (event == "level_complete")
            t.completed = true;
    }
    // Another level may already have started when the session finishes, so more than two tallies
    // are fine and just the first two are checked.
    ASSERT_GE(levels.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const LevelTally& t = levels[i];
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.number, int(i) + 1);
        EXPECT_TRUE(t.completed);
        EXPECT_EQ(t.screwedIn, t.pieces);
        EXPECT_EQ(t.completedPieces, t.pieces);
        // With the count above this proves that each piece was screwed in exactly once: for three
        // pieces, indices 2, 0, 1 give a set of 3, while 0, 0, 1 would give 2.
        EXPECT_EQ(std::set<int>(t.screwedPieceIndices.begin(), t.screwedPieceIndices.end()).size(),
                  size_t(t.pieces));
        ASSERT_EQ(t.analytics.size(), 1u);
        EXPECT_EQ(t.analytics[0], "LevelCompleted [\"Level\",\"" + std::to_string(i + 1) + "\"]");
    }
    EXPECT_NE(levels[0].name, levels[1].name);
}

TEST_F(AutoplayTest, EveryRatingIsPressedAndObjectsDoNotPileUp)
{
    Random::Seed(21);
    Log::Capture capture;
    GameRunOptions options;
    options.autoplay = true;
    options.autoplayLevels = 6;
    ASSERT_TRUE(BeginGameSession(options));
    RegisterGameContent();
    engine.Scenes().LoadAdditive("Game");
    std::vector<size_t> objectsAtLevelStart;
    // Matches no real count, so the very first frame already takes a sample; after that one is
    // taken whenever the count moves.
    long completed = -1;
    for (long frame = 0; frame < 60 * 400 && !GameSessionFinished(); ++frame)
    {
        engine.Step(kDt);
        if (GameSessionCompletedLevels() != completed)
        {
            completed = GameSessionCompletedLevels();
            objectsAtLevelStart.push_back(engine.ObjectCount());
        }
    }
    ASSERT_EQ(GameSessionCompletedLevels(), 6);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);

    const AutoPlayer* player = nullptr;
    for (int i = 0; i < engine.Scenes().Count() && !player; ++i)
        if (SceneObject* o = engine.Scenes().At(i)->FindRoot("Autoplay"))
            player = o->GetComponent<AutoPlayer>();
    ASSERT_NE(player, nullptr);
    std::set<int> ratings;
    for (auto r : player->PressedRatings())
        ratings.insert(int(r));
    EXPECT_EQ(ratings, (std::set<int>{0, 1, 2, 3, 4}));

    // The same records come round again: the scene holds no more objects than the first time.
    ASSERT_GE(objectsAtLevelStart.size(), 6u);
    // The first sample comes from the first frame, before any change of level, and is left out.
    // The size check above keeps the range from being empty, and most is never below least, so the
    // unsigned difference cannot wrap.
    const size_t most = *std::max_element(objectsAtLevelStart.begin() + 1, objectsAtLevelStart.end());
    const size_t least = *std::min_element(objectsAtLevelStart.begin() + 1, objectsAtLevelStart.end());
    EXPECT_LE(most - least, 40u) << "objects alive after each completed level should not grow";
}

TEST_F(AutoplayTest, AtAPersonsPaceItStillFinishesTheLevelJustLater)
{
    // Both runs share one engine, so each ends its session and unloads the scenes before the next
    // begins. The seed is the same too, which leaves the headless flag as the one option that
    // differs.
    auto framesFor = [this](bool headless)
    {
        Random::Seed(4);
        GameRunOptions options;
        options.autoplay = true;
        options.autoplayLevels = 1;
        options.headless = headless;
        EXPECT_TRUE(BeginGameSession(options));
        RegisterGameContent();
        engine.Scenes().LoadAdditive("Game");
        long frames = 0;
        while (!GameSessionFinished() && frames < 60 * 120)
        {
            engine.Step(kDt);
            ++frames;
        }
        EXPECT_EQ(GameSessionCompletedLevels(), 1) << (headless ? "headless" : "paced");
        EndGameSession();
        engine.Scenes().UnloadAll();
        return frames;
    };
    Log::Capture capture;
    const long fast = framesFor(true);
    const long paced = framesFor(false);
    // 60 frames are one second of game time: if the headless run took 900 frames, the paced one
    // must take at least 961.
    EXPECT_GT(paced, fast + 60) << "pauses between actions and drags that take their time";
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

// "Loose" is written with 0 screws per piece, so its pieces have no screw positions and there is
// nothing to screw in. The other two records can be finished.
class AutoplayBadLevelTest : public GameTesting::GameEngineTest
{
protected:
    void TearDown() override { EndGameSession(); }
    TempLevelAssets assets{{{"Loose", 2, 0}, {"Pair", 2, 1}, {"Trio", 3, 1}}};
};

TEST_F(AutoplayBadLevelTest, ALevelThatCannotBeFinishedIsReportedAndSkipped)
{
    // Lives across all three seeds, so the warnings are summed and it is enough that one run meets
    // "Loose".
    Log::Capture capture;
    for (uint64_t seed = 1; seed <= 3; ++seed) // whichever order the records come in
    {
        Random::Seed(seed);
        GameRunOptions options;
        options.autoplay = true;
        options.autoplayLevels = 3;
        ASSERT_TRUE(BeginGameSession(options));
        RegisterGameContent();
        engine.Scenes().LoadAdditive("Game");
        // 60 * 300 frames give each seed 300 s of game time, time spent on a level that gets
        // skipped included.
        for (long frames = 0; !GameSessionFinished() && frames < 60 * 300; ++frames)
            engine.Step(kDt);
        EXPECT_EQ(GameSessionCompletedLevels(), 3) << "seed " << seed;
        EndGameSession();
        engine.Scenes().UnloadAll();
    }
    EXPECT_GE(capture.Count(LogLevel::Warning, "Autoplay: level \"Loose\""), 1);
    EXPECT_GE(capture.Count(LogLevel::Warning, "no screws"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}
