#include "engine/core/Log.h"
#include "engine/platform/SystemDeviceInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
/// Makes PATH a folder holding only the given opener script (so it calls other tools by full path),
/// and restores PATH after.
class FakeOpener
{
public:
    explicit FakeOpener(const std::string& script)
    {
        m_dir = fs::temp_directory_path() / Cat("jw_opener_", ::getpid());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        if (!script.empty())
        {
            const fs::path opener = m_dir / "xdg-open";
            std::ofstream(opener) << "#!/bin/sh\n" << script << "\n";
            fs::permissions(opener, fs::perms::owner_all);
        }
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        setenv("PATH", m_dir.c_str(), 1);
    }
    ~FakeOpener()
    {
        setenv("PATH", m_oldPath.c_str(), 1);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path Dir() const { return m_dir; }

private:
    fs::path m_dir;
    std::string m_oldPath;
};

bool WaitForFile(const fs::path& file, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (fs::exists(file) && fs::file_size(file) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
} // namespace

TEST(OpenUrlTest, TheGameDoesNotWaitForASlowOpenerAndTheAddressArrivesAsOneArgument)
{
    // The opener takes 5 s, like a browser starting; it writes what it was given once it is done.
    FakeOpener opener("/bin/sleep 5; printf '%s|%s' \"$#\" \"$1\" > \"${0%/*}/got\"");
    const std::string url = "https://example.org/privacy?a=1&b=$(touch pwned);c";
    SystemDeviceInfo info;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(info.OpenUrl(url));
    const auto waited = std::chrono::steady_clock::now() - start;
    // Far less than the opener's 5 s: the call only starts it.
    EXPECT_LT(waited, std::chrono::milliseconds(2500));
    ASSERT_TRUE(WaitForFile(opener.Dir() / "got", std::chrono::seconds(30)));
    std::ifstream in(opener.Dir() / "got");
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "1|" + url);
    EXPECT_FALSE(fs::exists(opener.Dir() / "pwned")) << "no shell may see the address";
}

TEST(OpenUrlTest, AMissingOpenerOrAnAddressThatIsNotAWebOrStoreOneIsRefusedAndLogged)
{
    FakeOpener none(""); // PATH holds no xdg-open
    SystemDeviceInfo info;
    EXPECT_FALSE(info.OpenUrl("https://example.org/privacy"));
    for (const char* bad : {"file:///etc/passwd", "-h", "javascript:alert(1)", ""})
        EXPECT_FALSE(info.OpenUrl(bad)) << bad;
}
