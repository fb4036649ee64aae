/*
 * Exercises a key-value store kept in a JSON file: setters change memory, Flush writes the file,
 * and building another store on the same path reads it back. Between those steps the tests damage
 * the file, interrupt a write or inject errors, then check which version survives. Damaged text is
 * set aside under a .corrupt name and the store falls back to .bak or starts empty, while a path
 * that can't be read blocks writing instead. Background stores add an order to keep: WaitForWrites
 * comes before the disk is compared with memory.
 */
#include "engine/services/Preferences.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Gives each test an empty folder named after the process id and the test, so that tests running
// at the same time don't share files. The .tmp, .bak and .corrupt files stand beside the main file
// and go with the folder.
class PreferencesTest : public ::testing::Test
{
protected:
    fs::path dir;
    std::string file;
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / Cat("jw_prefs_", ::getpid(), "_", info->name());
        // A killed run skips TearDown, and process ids are reused, so an old folder of this name
        // may still exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Replaces the whole file. Binary mode keeps the bytes exact, and the temporary stream closes
    // at the end of the statement, so a store opened next sees all the text.
    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Gives the file's exact bytes. A missing file reads as an empty string, so callers that care
    // check for existence separately.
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
    // The first store has ended, so these values can come only from the disk.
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
        // Fifty values of 40 characters make the new text over 2,000 bytes long, so a write cut
        // part way can't be taken for the short old file.
        for (int i = 0; i < 50; ++i)
            p.SetString(Cat("Key", i), std::string(40, 'x'));
        // The hook runs in the middle of the write; returning false makes Flush stop there, as a
        // crash would, and report failure.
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

TEST_F(PreferencesTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // Texts that count as damage. An empty file is damage although a missing one is not, an array
    // is valid JSON but holds no keys, and 184E446 is far above the largest double, about 1.8E308.
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "{\"Level\": 4,"},
        {"empty", ""},
        {"array", "[1, 2]"},
        {"bad checksum", "{\"Level\": 4, \"#Checksum\": \"crc32:00000000\"}"},
        {"number beyond a double", "{\"Level\": 4, \"Coins\": 184E446}"}, // once ended the game
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE(name);
        // With an older copy in place this case's file would go to .1.corrupt, and the check below
        // would read the wrong one.
        fs::remove(file + ".corrupt");
        Write(file, text);
        Log::Capture log;
        FilePreferences p(file);
        EXPECT_TRUE(p.WasCorrupt());
        EXPECT_FALSE(p.IsWriteBlocked());
        EXPECT_FALSE(p.HasKey("Level"));
        EXPECT_EQ(log.Count(LogLevel::Error, ".corrupt"), 1);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(Read(file + ".corrupt"), text) << "the bad file is kept as it was";
        // The game goes on and saves afresh.
        p.SetInt("Level", 1);
        EXPECT_TRUE(p.Flush());
        EXPECT_EQ(FilePreferences(file).GetInt("Level"), 1);
        fs::remove(file);
        // A backup left here would let the next case recover Level from it instead of starting
        // empty.
        fs::remove(file + ".bak");
    }
}

TEST_F(PreferencesTest, SecondUnreadableFileDoesNotReplaceTheFirstCopy)
{
    Write(file, "first bad");
    Log::Capture log;
    // Loading is what moves the bad file aside, so a temporary store is enough. The braces matter:
    // with parentheses this statement would declare a variable called file.
    FilePreferences{file};
    Write(file, "second bad");
    FilePreferences{file};
    EXPECT_EQ(Read(file + ".corrupt"), "first bad");
    EXPECT_EQ(Read(file + ".1.corrupt"), "second bad");
}

TEST_F(PreferencesTest, MissingFileIsNotAnError)
{
    Log::Capture log;
    // The folder "sub" doesn't exist yet; loading accepts that, and Flush has to create it.
    FilePreferences p((dir / "sub" / "prefs.json").string());
    EXPECT_FALSE(p.WasCorrupt());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    p.SetInt("x", 1);
    EXPECT_TRUE(p.Flush()) << "the folder is created";
}

TEST_F(PreferencesTest, TwoStoresFlushingOnePathNeverMixTheirFiles)
{
    // Store A is interrupted half way through its write while store B flushes the same path.
    for (bool aFinishes : {true, false})
    {
        SCOPED_TRACE(aFinishes ? "A finishes after B" : "A dies half way");
        fs::remove(file);
        FilePreferences a(file), b(file);
        // Both stores use the same keys with values of the same length, so a file mixed from the
        // two could still look well formed; the values would give it away.
        for (int i = 0; i < 40; ++i)
        {
            a.SetString(Cat("Key", i), std::string(30, 'a'));
            b.SetString(Cat("Key", i), std::string(30, 'b'));
        }
        a.SetInt("Level", 11);
        b.SetInt("Level", 22);
        // Runs inside A's Flush, so B's whole flush takes place while A's is half written. The
        // result then decides whether A goes on or stops.
        a.crashAfterPartialWrite = [&]
        {
            EXPECT_TRUE(b.Flush());
            return aFinishes;
        };
        Log::Capture log;
        EXPECT_EQ(a.Flush(), aFinishes);
        FilePreferences reloaded(file);
        EXPECT_FALSE(reloaded.WasCorrupt());
        // If A finishes it replaces the file last and 11 stands; otherwise B's 22 stays. The cast
        // gives both branches one base type, so the reference binds to a store and not to a copy.
        const MemoryPreferences& winner = aFinishes ? static_cast<MemoryPreferences&>(a) : b;
        EXPECT_EQ(reloaded.Values(), winner.Values()) << "one complete version, not a mix";
    }
}

TEST_F(PreferencesTest, AFileThatCannotBeReadIsLeftAloneAndNotWrittenOver)
{
    // An I/O error is no damage: the file stays, the cause is named, and nothing is written over it.
    struct Case
    {
        const char* name;
        // Puts the odd entry at the path, after the folder has been emptied.
        std::function<void()> make;
        // The error the read is made to fail with, or 0 where the entry itself is the obstacle.
        int readErrno;
        const char* cause;
    };
    // The ASSERT in the FIFO case returns from its lambda only, so a failed mkfifo doesn't end the
    // test.
    const Case cases[] = {
        {"EIO", [&] { Write(file, "{\"CurrentLevel\": 40}"); }, EIO, "Input/output error"},
        {"folder", [&] { fs::create_directories(file + "/inside"); }, 0, "a folder"},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, 0, "a FIFO"},
        {"symlink to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, 0, "a device"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make();
        // Looks at the entry itself without following a link, so the /dev/zero case is compared as
        // a symlink, not as a device.
        const auto before = fs::symlink_status(file).type();
        Log::Capture log;
        FilePreferencesOptions o;
        o.readErrno = c.readErrno;
        FilePreferences p(file, o); // returns at once: a FIFO is not waited on, /dev/zero not read
        EXPECT_TRUE(p.IsWriteBlocked());
        EXPECT_FALSE(p.WasCorrupt());
        EXPECT_EQ(log.Count(LogLevel::Error, c.cause), 1);
        EXPECT_FALSE(log.Contains("JSON")) << "not blamed on the file's text";
        p.SetInt("CurrentLevel", 1);
        EXPECT_FALSE(p.Flush());
        // The second try fails too but must add no second message, which the count of 1 below
        // checks.
        EXPECT_FALSE(p.Flush());
        EXPECT_EQ(p.Problem().kind, SaveProblem::Kind::Unreadable);
        EXPECT_EQ(log.Count(LogLevel::Error, "not saved in this run"), 1) << "said once";
        EXPECT_EQ(fs::symlink_status(file).type(), before);
        EXPECT_FALSE(fs::exists(file + ".corrupt"));
        // Only the injected case has an ordinary file to compare. Opening the FIFO for reading
        // would wait for a writer, and /dev/zero has no end.
        if (c.readErrno)
        {
            EXPECT_EQ(Read(file), "{\"CurrentLevel\": 40}");
        }
    }
}

TEST_F(PreferencesTest, AnOddValueIsDroppedAloneAndTheOriginalKeptOnce)
{
    struct Case
    {
        const char* text;
        bool kept;
        // What GetInt gives for a kept value when asked with the fallback -5.
        int asInt;
    };
    // Numbers must be whole and fit 32 bits: 2147483647 is the largest kept, and -2147483649 is
    // one below the smallest.
    const Case cases[] = {
        {"4.5", false, 0},
        {"true", false, 0},
        {"null", false, 0},
        {"[1]", false, 0},
        {"{\"a\": 1}", false, 0},
        {"9223372036854775808", false, 0},  // 2^63
        {"18446744073709551615", false, 0}, // 2^64 - 1, once read as -1
        {"-2147483649", false, 0},
        {"2147483647", true, 2147483647},
        {"100.0", true, 100},   // a whole number written as a float
        {"\"text\"", true, -5}, // a text stays a text; read as a number it gives the fallback
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A good key stands on each side of the odd one, to show that dropping it costs neither.
        const std::string text =
            Cat("{\"CurrentLevel\": 7, \"Coins\": ", c.text, ", \"Settings_Language\": \"German\"}");
        Write(file, text);
        Log::Capture log;
        FilePreferences p(file);
        EXPECT_FALSE(p.WasCorrupt());
        EXPECT_EQ(p.GetInt("CurrentLevel"), 7);
        EXPECT_EQ(p.GetString("Settings_Language"), "German");
        EXPECT_EQ(p.HasKey("Coins"), c.kept);
        EXPECT_EQ(p.GetInt("Coins", -5), c.kept ? c.asInt : -5);
        if (!c.kept)
        {
            EXPECT_EQ(log.Count(LogLevel::Warning, "\"Coins\" holds"), 1);
            EXPECT_EQ(Read(file + ".corrupt"), text) << "the original is kept aside";
            EXPECT_FALSE(fs::exists(file + ".1.corrupt"));
            // Writes the file without the odd value, so the reload below has nothing to warn about
            // and makes no second copy.
            ASSERT_TRUE(p.Flush());
            Log::Capture again;
            FilePreferences reloaded(file);
            EXPECT_EQ(again.Count(LogLevel::Warning), 0) << "the saved file is clean";
            EXPECT_FALSE(fs::exists(file + ".1.corrupt")) << "kept aside once";
        }
    }
}

TEST_F(PreferencesTest, DamageFallsBackToTheLastGoodFile)
{
    {
        FilePreferences p(file);
        p.SetInt("Coins", 500);
        p.SetString("Settings_Language", "Polish");
        ASSERT_TRUE(p.Flush());
        // The second flush turns the first version into .bak: Coins 500 without a level there,
        // Coins 750 with level 12 in the main file.
        p.SetInt("Coins", 750);
        p.SetInt("CurrentLevel", 12);
        ASSERT_TRUE(p.Flush());
    }
    const std::string good = Read(file);
    const std::string last = Read(file + ".bak");
    ASSERT_NE(good, last);
    const auto newest = FilePreferences(file).Values();
    const auto previous = FilePreferences(file + ".bak").Values();
    // Two settings and the level; the checksum stored in the file is not among the values.
    ASSERT_EQ(newest.size(), 3u);
    // Every byte of the file with one of its bits flipped: the values read are the newest (a flip
    // in the spacing) or the last good copy's, never a mix and never the defaults.
    int fellBack = 0;
    for (size_t i = 0; i < good.size(); ++i)
    {
        std::string flipped = good;
        // The bit moves with the position: byte 10 has bit 2 flipped, a mask of 4.
        flipped[i] = char(flipped[i] ^ (1 << (i % 8)));
        Write(file, flipped);
        // Both files are put back every round, so that no flip builds on what an earlier load left
        // behind.
        Write(file + ".bak", last);
        fs::remove(file + ".corrupt");
        Log::Capture log;
        FilePreferences p(file);
        const bool same = p.Values() == newest;
        if (!same)
        {
            EXPECT_EQ(p.Values(), previous) << "byte " << i;
            ++fellBack;
        }
    }
    // Flips in the spacing may change no value, so not every byte has to fall back; of a 400-byte
    // file more than 300 must.
    EXPECT_GT(fellBack, int(good.size() * 3 / 4));
    // A file written before the checksum existed still loads.
    Write(file, "{\"Coins\": 30, \"CurrentLevel\": 2}");
    FilePreferences old(file);
    EXPECT_FALSE(old.WasCorrupt());
    // 30 is the file's own value; the backup still beside it holds 500, so a fallback would show.
    EXPECT_EQ(old.GetInt("Coins"), 30);
}

TEST_F(PreferencesTest, OversizedFileIsSetAsideWithTheLimitInTheMessage)
{
    // Well-formed JSON, 11 bytes over the limit, so its size is the only reason to set it aside.
    Write(file, "{\"Key\": \"" + std::string(FilePreferences::kMaxFileSize, 'x') + "\"}");
    Log::Capture log;
    FilePreferences p(file);
    EXPECT_TRUE(p.WasCorrupt());
    EXPECT_EQ(log.Count(LogLevel::Error, "1024 KB"), 1);
    EXPECT_TRUE(fs::exists(file + ".corrupt"));
}

TEST_F(PreferencesTest, ASymlinkedSaveStaysASymlink)
{
    fs::create_directories(dir / "real");
    const fs::path target = dir / "real" / "prefs.json";
    // The target doesn't exist yet, so the first flush creates it through the link and the second
    // replaces it.
    fs::create_symlink(target, file);
    {
        FilePreferences p(file);
        p.SetInt("Coins", 9);
        ASSERT_TRUE(p.Flush());
        p.SetInt("Coins", 10);
        ASSERT_TRUE(p.Flush());
    }
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(FilePreferences(target.string()).GetInt("Coins"), 10);
    EXPECT_EQ(FilePreferences(file).GetInt("Coins"), 10);
}

TEST_F(PreferencesTest, AFailedWriteIsReportedAndTheNextSaveTriesAgain)
{
    {
        FilePreferences p(file);
        p.SetInt("Coins", 1);
        ASSERT_TRUE(p.Flush());
    }
    const std::string before = Read(file);
    FilePreferences p(file);
    p.SetInt("Coins", 2);
    // Each write error with the kind of problem it must be reported as.
    const std::pair<int, SaveProblem::Kind> errors[] = {{ENOSPC, SaveProblem::Kind::DiskFull},
                                                        {EROFS, SaveProblem::Kind::ReadOnly},
                                                        {EIO, SaveProblem::Kind::Other}};
    Log::Capture log;
    for (const auto& [err, kind] : errors)
    {
        p.injectWriteErrno = err;
        EXPECT_FALSE(p.Flush());
        EXPECT_FALSE(p.Flush());
        EXPECT_EQ(p.Problem().kind, kind);
        EXPECT_EQ(Read(file), before) << "the last good file is untouched";
    }
    // Six flushes failed, two for each of the three errors, and each pair logged one message.
    EXPECT_EQ(log.Count(LogLevel::Error, "could not be saved"), 3) << "once per cause";
    p.injectWriteErrno = 0;
    // Coins was not set again after the failures, so the store must still know that it has
    // something to save.
    EXPECT_TRUE(p.Flush());
    EXPECT_EQ(p.Problem().kind, SaveProblem::Kind::None);
    EXPECT_EQ(FilePreferences(file).GetInt("Coins"), 2);
    // None of the failed writes may leave its temporary file behind.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(PreferencesTest, BackgroundWriterWritesTheLastSnapshotAtExit)
{
    FilePreferencesOptions o;
    o.background = true;
    {
        FilePreferences p(file, o);
        for (int i = 1; i <= 300; ++i)
        {
            p.SetInt("CurrentLevel", i);
            p.SetString(Cat("Key", i % 17), std::string(size_t(i), 'x'));
            EXPECT_TRUE(p.Flush());
        }
        // In background mode Flush can return before the file is written, so the disk is compared
        // only after this wait.
        p.WaitForWrites();
        EXPECT_EQ(FilePreferences(file).GetInt("CurrentLevel"), 300);
        p.SetInt("CurrentLevel", 301);
        p.SetInt("Coins", 42);
        // There is no wait here on purpose: the store's destructor has to finish this write before
        // the block ends.
        p.Flush(); // and the store ends at once, as the game does at exit
    }
    FilePreferences reloaded(file);
    EXPECT_FALSE(reloaded.WasCorrupt());
    EXPECT_EQ(reloaded.GetInt("CurrentLevel"), 301);
    EXPECT_EQ(reloaded.GetInt("Coins"), 42);
}

TEST_F(PreferencesTest, WhenWrittenRunsOnTheMainThreadOnceTheFlushIsOnDisk)
{
    FilePreferencesOptions o;
    o.background = true;
    FilePreferences p(file, o);
    std::vector<int> seen; // the level on disk when each call ran, in the order they ran
    // Opens a separate store on the path, so it sees the disk and not p's memory; while no file
    // exists it records 0.
    const auto record = [&] { seen.push_back(FilePreferences(file).GetInt("CurrentLevel")); };
    p.WhenWritten(record);
    EXPECT_EQ(seen, std::vector<int>{0}) << "nothing outstanding: runs in the call";
    for (int i = 1; i <= 40; ++i)
    {
        p.SetInt("CurrentLevel", i);
        p.Flush();
        p.WhenWritten(record);
        p.Tick(); // as a frame does: runs only the calls whose flush is done
        // At most one call for each round so far, plus the first one made before any flush.
        ASSERT_LE(seen.size(), size_t(i + 1));
    }
    // Finishes the writes and also runs the calls still waiting, which brings the total to 1 + 40.
    p.WaitForWrites();
    ASSERT_EQ(seen.size(), 41u) << "every call ran once";
    for (size_t i = 1; i < seen.size(); ++i)
    {
        // Entry i belongs to the flush of level i. A later flush may already be on disk, so the
        // call for level 3 may read 5, but not 2.
        EXPECT_GE(seen[i], int(i)) << "a call never runs before its own flush is on disk";
        EXPECT_GE(seen[i], seen[i - 1]) << "calls run in the order they were asked";
    }
}
