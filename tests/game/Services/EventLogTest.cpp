/*
 * Checks that the event log reports a save only after the preferences have confirmed it, and that
 * later events stay behind it so the file keeps their order. The fake store collects the
 * completion callbacks, and a test releases them one by one or lets Close wait for them. After
 * each step the event names are read back from the file. The log is static, so it is opened and
 * closed around each test.
 */
#include "game/Services/EventLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
/// A store whose writes finish only when the test says so.
class SlowDiskPreferences : public MemoryPreferences
{
public:
    void WhenWritten(std::function<void()> done) override { waiting.push_back(std::move(done)); }
    void WaitForWrites() override { FinishWrites(waiting.size()); }
    // Completes the oldest n writes, and n must not exceed the number waiting. The callbacks are
    // copied out and erased first, so one that queues a new write does not disturb the loop.
    void FinishWrites(size_t n)
    {
        auto due = std::vector<std::function<void()>>(waiting.begin(), waiting.begin() + long(n));
        waiting.erase(waiting.begin(), waiting.begin() + long(n));
        for (auto& f : due)
            f();
    }
    std::vector<std::function<void()>> waiting;
};

class EventLogTest : public ::testing::Test
{
protected:
    Engine engine;
    SlowDiskPreferences* prefs = nullptr;
    std::string path;
    void SetUp() override
    {
        auto p = std::make_unique<SlowDiskPreferences>();
        prefs = p.get();
        engine.SetPreferences(std::move(p));
        // The process id keeps test processes that run at the same time from writing to the same
        // file.
        path = (fs::temp_directory_path() / Cat("jw_eventlog_", ::getpid(), ".jsonl")).string();
        std::string error;
        ASSERT_TRUE(EventLog::Open(path, error)) << error;
    }
    void TearDown() override
    {
        // Closed before the file is removed; this also ends the log that a test left open.
        EventLog::Close();
        fs::remove(path);
    }
    /// The "event" of every line in the file, in order.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
        {
            // The searched text is 9 characters long, so the name starts at at + 9 and runs to the
            // next quote.
            const auto at = line.find("\"event\":\"");
            events.push_back(line.substr(at + 9, line.find('"', at + 9) - at - 9));
        }
        return events;
    }
};
} // namespace

TEST_F(EventLogTest, ASaveLineAndEveryLineAfterItWaitForTheDisk)
{
    using V = std::vector<std::string>;
    EventLog::LevelComplete("a");
    EventLog::Save({{"CurrentLevel", 2}});
    EventLog::LevelStart("b", 3, 2);
    EXPECT_EQ(Events(), V{"level_complete"}) << "the save is not on disk yet, nor is what followed it";
    EventLog::Save({{"CurrentLevel", 3}});
    EventLog::LevelStart("c", 4, 3);
    ASSERT_EQ(prefs->waiting.size(), 2u);

    prefs->FinishWrites(1);
    // The first confirmation releases its save and the start of level b. The second save then
    // holds back itself and the start of level c.
    EXPECT_EQ(Events(), (V{"level_complete", "save", "level_start"})) << "up to the save still on its way";
    prefs->FinishWrites(1);
    EXPECT_EQ(Events(), (V{"level_complete", "save", "level_start", "save", "level_start"}));
    EventLog::LevelComplete("c");
    EXPECT_EQ(Events().size(), 6u) << "nothing held: written at once";
}

TEST_F(EventLogTest, CloseWaitsForTheLastSaveAndALateWordOfAClosedLogDoesNothing)
{
    EventLog::Save({{"CurrentLevel", 2}});
    EventLog::LevelStart("b", 3, 2);
    EventLog::Close();
    EXPECT_EQ(Events(), (std::vector<std::string>{"save", "level_start"}));

    std::string error;
    ASSERT_TRUE(EventLog::Open(path, error));
    EventLog::Save({{"CurrentLevel", 3}});
    // Taking the callbacks out of the store leaves Close nothing to wait for, so the confirmation
    // can arrive after it.
    auto late = std::move(prefs->waiting); // its word comes only after the log is closed
    prefs->waiting.clear();
    EventLog::Close();
    ASSERT_TRUE(EventLog::Open(path, error));
    EventLog::Save({{"CurrentLevel", 4}});
    late.front()(); // the old log's save: must not release the new log's
    // The file is empty although the earlier log wrote to it: opening starts it anew, and the late
    // callback has released nothing.
    EXPECT_TRUE(Events().empty());
    prefs->FinishWrites(1);
    EXPECT_EQ(Events(), std::vector<std::string>{"save"});
}
