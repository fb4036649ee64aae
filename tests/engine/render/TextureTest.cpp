// Pictures read ahead on a worker serve the Load that asks for them, once.
#include "engine/render/Texture.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct TextureReadAheadTest : ::testing::Test
{
    fs::path dir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() / Cat("jw_read_ahead_", ::getpid());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        Texture2D::DropPrefetched();
        fs::remove_all(dir);
    }
    /// Writes a 2 x 1 picture whose left pixel is `red`.
    std::string Write(const std::string& name, float red) const
    {
        Texture2D t(2, 1, false);
        t.SetPixel(0, 0, Rgba(red, 0.5f, 0.25f, 1));
        t.SetPixel(1, 0, Rgba(0, 0, 1, 1));
        const std::string path = (dir / name).string();
        EXPECT_TRUE(t.SavePng(path));
        return path;
    }
};
} // namespace

TEST_F(TextureReadAheadTest, ServesTheReadAheadPictureOnceThenReadsTheFileAgain)
{
    const std::string a = Write("a.png", 1.0f), b = Write("b.png", 0.0f);
    Texture2D::Prefetch({a, b});
    const auto first = Texture2D::Load(b); // read in order: a is in memory once b is
    Write("a.png", 0.2f);                  // changed after it was read ahead
    const auto second = Texture2D::Load(a);
    const auto third = Texture2D::Load(a); // the read-ahead copy went to the Load before
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->name, b);
    EXPECT_EQ(first->GetPixel(0, 0).r, 0.0f);
    EXPECT_EQ(first->GetPixel(1, 0).b, 1.0f);
    EXPECT_EQ(second->GetPixel(0, 0).r, 1.0f);
    EXPECT_NEAR(third->GetPixel(0, 0).r, 0.2f, 0.01f);
    EXPECT_NE(second.get(), third.get());
}

TEST_F(TextureReadAheadTest, AnUnreadableFileIsReportedByTheLoadAndDroppedPicturesAreReadAfresh)
{
    const std::string a = Write("a.png", 1.0f), missing = (dir / "missing.png").string();
    Texture2D::Prefetch({missing, a});
    {
        Log::Capture log;
        EXPECT_FALSE(Texture2D::Load(missing));
        EXPECT_TRUE(log.Contains("Cannot read the picture " + missing));
    }
    Texture2D::DropPrefetched();
    Write("a.png", 0.0f);
    const auto fresh = Texture2D::Load(a);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->GetPixel(0, 0).r, 0.0f);
}
