#include "engine/services/Preferences.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
class PreferencesTest : public ::testing::Test
{
protected:
    fs::path dir;
    std::string file;
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / Cat("jw_prefs_", ::getpid(), "_", info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};
} // namespace

TEST_F(PreferencesTest, ValuesSurviveAFlushAndReload)
{
    {
        FilePreferences p(file);
        EXPECT_FALSE(p.WasCorrupt());
        p.SetInt("Coins", 250);
        p.SetInt("Negative", -7);
        p.SetString("Language", "Deutsch \"quoted\" ü");
        ASSERT_TRUE(p.Flush());
    }
    FilePreferences p(file);
    EXPECT_EQ(p.GetInt("Coins"), 250);
    EXPECT_EQ(p.GetInt("Negative"), -7);
    EXPECT_EQ(p.GetString("Language"), "Deutsch \"quoted\" ü");
    EXPECT_EQ(p.GetInt("Language", 3), 3) << "a text read as an integer gives the fallback";
    EXPECT_EQ(p.GetString("Missing", "none"), "none");
    p.DeleteKey("Coins");
    EXPECT_FALSE(p.HasKey("Coins"));
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(PreferencesTest, CrashInTheMiddleOfAFlushLeavesTheOldFileIntact)
{
    {
        FilePreferences p(file);
        p.SetInt("Level", 4);
        p.SetString("Wood", "Oak");
        ASSERT_TRUE(p.Flush());
    }
    const std::string before = Read(file);
    {
        FilePreferences p(file);
        p.SetInt("Level", 5);
        for (int i = 0; i < 50; ++i)
            p.SetString(Cat("Key", i), std::string(40, 'x'));
        p.crashAfterPartialWrite = [] { return false; };
        Log::Capture log;
        EXPECT_FALSE(p.Flush());
        EXPECT_EQ(p.GetInt("Level"), 5) << "memory keeps the new values";
    }
    EXPECT_EQ(Read(file), before);
    FilePreferences reloaded(file);
    EXPECT_FALSE(reloaded.WasCorrupt());
    EXPECT_EQ(reloaded.GetInt("Level"), 4);
    EXPECT_EQ(reloaded.GetString("Wood"), "Oak");
    // The next flush goes through and replaces the half-written leftover.
    reloaded.SetInt("Level", 6);
    ASSERT_TRUE(reloaded.Flush());
    EXPECT_EQ(FilePreferences(file).GetInt("Level"), 6);
}

TEST_F(PreferencesTest, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty)
{
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "{\"Level\": 4,"},
        {"empty", ""},
        {"array", "[1, 2]"},
        {"fraction", "{\"Level\": 4.5}"},
        {"too large", "{\"Level\": 99999999999}"},
        {"nested", "{\"Level\": {\"a\": 1}}"},
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE(name);
        fs::remove(file + ".corrupt");
        Write(file, text);
        Log::Capture log;
        FilePreferences p(file);
        EXPECT_TRUE(p.WasCorrupt());
        EXPECT_FALSE(p.HasKey("Level"));
        EXPECT_EQ(log.Count(LogLevel::Error, ".corrupt"), 1);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(Read(file + ".corrupt"), text) << "the bad file is kept as it was";
        // The game goes on and saves afresh.
        p.SetInt("Level", 1);
        EXPECT_TRUE(p.Flush());
        EXPECT_EQ(FilePreferences(file).GetInt("Level"), 1);
        fs::remove(file);
    }
}

TEST_F(PreferencesTest, SecondUnreadableFileDoesNotReplaceTheFirstCopy)
{
    Write(file, "first bad");
    Log::Capture log;
    FilePreferences{file};
    Write(file, "second bad");
    FilePreferences{file};
    EXPECT_EQ(Read(file + ".corrupt"), "first bad");
    EXPECT_EQ(Read(file + ".1.corrupt"), "second bad");
}

TEST_F(PreferencesTest, MissingFileIsNotAnError)
{
    Log::Capture log;
    FilePreferences p((dir / "sub" / "prefs.json").string());
    EXPECT_FALSE(p.WasCorrupt());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    p.SetInt("x", 1);
    EXPECT_TRUE(p.Flush()) << "the folder is created";
}
