/*
 * Checks that a data folder has one lock holder at a time, even within one process, and that a
 * refusal names the holding process and the --data-dir option.
 */
#include "engine/services/DataFolderLock.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(DataFolderLockTest, OneHolderPerFolderUntilItEnds)
{
    const fs::path dir = fs::temp_directory_path() / Cat("jw_lock_", ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string why;
    auto first = DataFolderLock::Acquire(dir.string(), why);
    ASSERT_TRUE(first) << why;
    auto second = DataFolderLock::Acquire(dir.string(), why);
    EXPECT_FALSE(second);
    EXPECT_NE(why.find(Cat("process ", ::getpid())), std::string::npos) << why;
    EXPECT_NE(why.find("--data-dir"), std::string::npos) << why;
    first.reset();
    // The lock taken here is a temporary that ends with this statement, before the folder is
    // removed.
    EXPECT_TRUE(DataFolderLock::Acquire(dir.string(), why)) << "free again once the first ends";
    fs::remove_all(dir);
}
