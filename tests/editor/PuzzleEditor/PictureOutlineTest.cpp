// Picture outlines: marching squares on the opaque region, largest island, holes ignored, half-pixel
// simplification, counter-clockwise, centred, 100 pixels per unit; and pictures that cannot be traced.
#include "editor/PuzzleEditor/PictureOutline.h"

#include "engine/core/Engine.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace
{
struct Canvas
{
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 0) {}
    void Fill(int x0, int y0, int x1, int y1, uint8_t alpha = 255)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = alpha;
    }
    PictureOutline::Result Trace() const { return PictureOutline::Trace(px.data(), w, h); }
};

double Area(const std::vector<Vec2>& p)
{
    double a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        a += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
    return a / 2;
}

TEST(PictureOutlineTest, SquareGivesFewCounterClockwisePointsInCentredUnits)
{
    Canvas c(200, 200);
    c.Fill(50, 50, 150, 150);
    auto r = c.Trace();
    ASSERT_TRUE(r.message.empty());
    EXPECT_LE(r.points.size(), 8u);  // straight edges carry no point per pixel
    EXPECT_GT(Area(r.points), 0.98); // counter-clockwise, about 1 x 1 unit
    for (Vec2 p : r.points)
    {
        EXPECT_LE(std::abs(p.x), 0.5f + 1e-5f);
        EXPECT_LE(std::abs(p.y), 0.5f + 1e-5f);
    }
}

TEST(PictureOutlineTest, LargestIslandWinsHolesAndFaintPixelsAreIgnored)
{
    Canvas c(300, 200);
    c.Fill(10, 10, 40, 40);        // a small island
    c.Fill(100, 20, 280, 180);     // the object
    c.Fill(150, 60, 220, 140, 0);  // a hole in it
    c.Fill(0, 190, 300, 200, 127); // just under half opaque: empty
    auto r = c.Trace();
    ASSERT_FALSE(r.points.empty());
    EXPECT_NEAR(Area(r.points), 1.8 * 1.6, 0.02); // the outer edge only; the hole does not count
    for (Vec2 p : r.points)
        EXPECT_GT(p.x, (100 - 150) / 100.0f - 0.01f);

    Canvas circle(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            if (std::hypot(x + 0.5 - 256, y + 0.5 - 256) < 200) circle.Fill(x, y, x + 1, y + 1, 128);
    auto rc = circle.Trace();
    EXPECT_LT(rc.points.size(), 400u); // far fewer than the ~2,500 boundary pixels
    for (Vec2 p : rc.points)
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 0.012);
}

TEST(PictureOutlineTest, PicturesWithoutOutlineOrUnreadableGiveMessages)
{
    Engine engine;
    Canvas clear(64, 64);
    auto r = clear.Trace();
    EXPECT_TRUE(r.points.empty());
    EXPECT_NE(r.message.find("no opaque pixel"), std::string::npos);

    const auto dir =
        std::filesystem::temp_directory_path() / ("jw-picture-outline-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto empty = dir / "Empty.png", corrupt = dir / "Corrupt.png", wide = dir / "Wide.png",
               other = dir / "Other.png";
    std::ofstream(empty).close();
    std::ofstream(other) << "P5\n2 2\n255\n\xff\xff\xff\xff"; // a picture, but not a PNG
    std::ofstream(corrupt) << "\x89PNG\r\n\x1a\n this is not a picture";
    ASSERT_TRUE(Texture2D(20000, 1, false).SavePng(wide.string()));
    struct Case
    {
        std::filesystem::path path;
        const char* says;
    };
    for (const Case& c :
         {Case{empty, "empty file"}, Case{corrupt, "not a readable PNG"}, Case{wide, "20000x1"},
          Case{dir / "Missing.png", "does not exist"}, Case{other, "does not start with the PNG signature"}})
    {
        std::string error;
        EXPECT_EQ(PictureOutline::LoadPicture(c.path.string(), error), nullptr);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}
TEST(PictureOutlineTest, EmptyImageDataChunksAreReadAsTheSamePicture)
{
    // A PNG whose image data starts with an empty chunk (valid; some writers emit them) once made the
    // reader copy into a buffer it had not made yet. It reads as the picture without the chunk.
    Engine engine;
    const auto file = std::filesystem::temp_directory_path() / "jw-picture-empty-idat.png";
    Texture2D square(16, 12, false);
    for (int y = 3; y < 9; ++y)
        for (int x = 4; x < 12; ++x)
            square.MutableData()[(size_t(y) * 16 + size_t(x)) * 4 + 3] = 255;
    ASSERT_TRUE(square.SavePng(file.string()));
    std::ifstream in(file, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const std::string empty("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12);
    for (const std::string& damaged : {png.substr(0, idat - 4) + empty + png.substr(idat - 4),
                                       png.substr(0, idat - 4) + empty + empty + png.substr(idat - 4)})
    {
        std::string error;
        auto read = PictureOutline::DecodePicture(reinterpret_cast<const uint8_t*>(damaged.data()),
                                                  damaged.size(), "Square.png", error);
        ASSERT_NE(read, nullptr) << error;
        EXPECT_EQ(read->Data(), square.Data());
    }
    std::string error;
    const std::string onlyEmpty = png.substr(0, idat - 4) + empty + png.substr(png.find("IEND") - 4);
    EXPECT_EQ(PictureOutline::DecodePicture(reinterpret_cast<const uint8_t*>(onlyEmpty.data()),
                                            onlyEmpty.size(), "Blank.png", error),
              nullptr);
    EXPECT_NE(error.find("Blank.png is damaged"), std::string::npos) << error;
}
} // namespace
