/*
 * Checks the run log file: old runs are pruned when a new one is opened, the header ends up on the
 * first line, and lines carry a time stamp. The test fills a temporary folder with older logs and
 * decoys, opens a run log, writes around the header call, closes the file and reads it back.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(LogTest, EachRunHasItsOwnStampedFileAndTheLastFiveAreKept)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / Cat("jw_logs_", ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Seven older runs, a file that is not a run log, and a folder that looks like one.
    for (int i = 1; i <= 7; ++i)
        std::ofstream(dir / Cat("joinwright-2020010", i, "-120000-1.log")) << "old " << i << "\n";
    std::ofstream(dir / "notes.txt") << "keep me\n";
    fs::create_directories(dir / "joinwright-20000101-000000-1.log");

    // The limit of 5 includes the new file: seven old runs plus this one make eight, so the three
    // oldest go and 4 to 7 stay.
    const std::string path = Log::OpenRunLog(dir.string(), 5);
    ASSERT_FALSE(path.empty());
    Log::Warning("before the header");
    // Set after a warning was logged, yet the header must still be the first line of the file.
    Log::SetRunLogHeader("joinwright 1.2, renderer null, assets /a");
    Log::Debug("after the header");
    Log::CloseFile();

    std::vector<std::string> logs;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".log")
            logs.push_back(e.path().filename().string());
    // Directory order is unspecified. The new file sorts last because its stamp is later than
    // 2020.
    std::sort(logs.begin(), logs.end());
    const std::vector<std::string> expected = {
        "joinwright-20200104-120000-1.log", "joinwright-20200105-120000-1.log",
        "joinwright-20200106-120000-1.log", "joinwright-20200107-120000-1.log",
        fs::path(path).filename().string()};
    EXPECT_EQ(logs, expected);
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    EXPECT_TRUE(fs::is_directory(dir / "joinwright-20000101-000000-1.log"));

    std::ifstream in(path);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    std::getline(in, third);
    EXPECT_NE(first.find("joinwright 1.2, renderer null, assets /a"), std::string::npos) << first;
    EXPECT_NE(second.find("[warning] before the header"), std::string::npos) << second;
    EXPECT_NE(third.find("[debug] after the header"), std::string::npos) << third;
    // Every line starts with its date and time: "2026-12-24 21:30:01.123 ".
    for (const std::string& l : {first, second, third})
    {
        // Guards the indexing below; the stamp with its closing space takes 24 characters.
        ASSERT_GE(l.size(), 24u);
        EXPECT_EQ(l[4], '-');
        EXPECT_EQ(l[10], ' ');
        EXPECT_EQ(l[13], ':');
        EXPECT_EQ(l[19], '.');
    }
    fs::remove_all(dir);
}
