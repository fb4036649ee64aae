// The committed textures are exactly the generator's output, and the game loads them.
#include "game/Looks/WoodTextures.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace
{
// The path comes from a build-time macro, so the tests find the committed files whatever the
// working directory is.
std::string ProjectAssets()
{
    return std::string(JW_SOURCE_DIR) + "/assets";
}
} // namespace

TEST(WoodTexturesTest, CommittedFilesAreTheGeneratorsOutput)
{
    Engine engine;
    for (const auto& generated : GameLooks::GenerateAllTextures())
    {
        auto file = Texture2D::Load(ProjectAssets() + "/" + GameLooks::TextureAssetPath(generated->name));
        // Fatal, because the next lines dereference the file: a missing one ends the test at once.
        ASSERT_TRUE(file) << generated->name << ": run tools/woodgen to write the textures";
        ASSERT_EQ(file->Width(), generated->Width()) << generated->name;
        // Compared inside EXPECT_TRUE so that a mismatch prints the texture's name and not its
        // pixel data.
        EXPECT_TRUE(file->Data() == generated->Data())
            << generated->name << " differs: run tools/woodgen again";
    }
}

TEST(WoodTexturesTest, LoadsTheFileAndGeneratesWhenItIsMissingOrOfAnotherSize)
{
    Engine engine;
    // The root is shared by the whole process, so it is put back at the end for the tests that
    // follow.
    const std::string previous = Assets::Root();
    Assets::SetRoot(ProjectAssets());
    auto loaded = GameLooks::MakeWoodTexture(GameLooks::Finish::Oak);
    EXPECT_EQ(loaded->name, "Wood_Oak");
    EXPECT_TRUE(loaded->Data() == GameLooks::GenerateWoodTexture(GameLooks::Finish::Oak)->Data());
    {
        Log::Capture log;
        auto other = GameLooks::MakeWoodTexture(GameLooks::Finish::Oak, 64); // the file is 256 wide
        EXPECT_EQ(other->Width(), 64);
        EXPECT_EQ(log.Count(LogLevel::Warning, "generated instead"), 1);
    }
    // With no such folder the load has to fail, which leaves the generator as the source of the
    // backdrop.
    Assets::SetRoot("/nonexistent-asset-folder");
    auto generated = GameLooks::MakeBackdropTexture();
    EXPECT_EQ(generated->wrap, TextureWrap::Clamp);
    EXPECT_EQ(generated->Width(), 256);
    Assets::SetRoot(previous);
}
