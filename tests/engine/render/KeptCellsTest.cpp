/*
 * Checks the record of which 16 px cells of a picture are already kept. A case keeps some areas,
 * asks for others and compares the boxes reported as missing. The same object then keeps those
 * boxes, must report nothing for the same ask, and counts zero after Forget.
 */
#include "engine/render/gl/GlKeptScene.h"

#include <gtest/gtest.h>

namespace
{
using Areas = std::vector<PixelArea>;

TEST(KeptCellsTest, MissingPartsComeInWholeCellsCutByTheFrame)
{
    // A 40 x 20 picture: cells of 16 px, the last column 8 px wide and the top row 4 px high.
    struct Case
    {
        const char* name;
        Areas kept, ask, missing;
    };
    const Case cases[] = {
        {"nothing kept", {}, {{3, 3, 10, 10}}, {{0, 0, 16, 16}}},
        {"across cells and the frame's edges", {}, {{14, 10, 50, 30}}, {{0, 0, 40, 20}}},
        {"all kept", {{0, 0, 40, 20}}, {{5, 5, 35, 18}}, {}},
        {"a cell cut short is kept only whole", {{0, 0, 30, 16}}, {{1, 1, 31, 15}}, {{16, 0, 32, 16}}},
        {"the edge cells are whole when the frame ends them", {{32, 16, 40, 20}}, {{33, 17, 39, 19}}, {}},
        {"only the rows not kept", {{0, 0, 40, 16}}, {{2, 2, 20, 19}}, {{0, 16, 32, 20}}},
        {"two asks sharing a cell give one box", {}, {{1, 1, 5, 5}, {10, 1, 20, 5}}, {{0, 0, 32, 16}}},
        {"outside the frame", {}, {{50, 30, 60, 40}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KeptCells cells;
        cells.Reset(40, 20);
        // A cell counts once it is covered whole: {0, 0, 30, 16} keeps column 0 but not column 1,
        // which ends at 32, so {16, 0, 32, 16} stays missing.
        cells.Keep(c.kept);
        EXPECT_EQ(cells.Missing(c.ask), c.missing);
        cells.Keep(cells.Missing(c.ask));
        EXPECT_TRUE(cells.Missing(c.ask).empty()) << "what was drawn in is kept";
        cells.Forget();
        EXPECT_EQ(cells.KeptCount(), 0);
    }
}
} // namespace
