// The level check on outlines of hundreds of points, where its overlap test goes through a grid of
// edges: pieces that only share their wavy cut pass, and every way of overlapping is still found.
#include "game/Levels/LevelCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// A 4 x 6 rectangle cut in two along a wave of `n` points; the halves lie apart on the board.
PuzzleLevelData WavyHalves(int n)
{
    // Bottom to top; it runs straight into the corners on long edges, so the bevel has room there.
    std::vector<Vec2> cut;
    for (int j = 0; j < n; ++j)
    {
        const float y = j == 0 ? -3.0f : j == n - 1 ? 3.0f : -2.6f + 5.2f * float(j - 1) / float(n - 3);
        const float fade = std::abs(y) < 2.6f ? std::cos(0.5f * 3.14159265f * y / 2.6f) : 0.0f;
        cut.emplace_back(0.3f * std::sin(2.0f * y) * fade * fade, y);
    }
    // Counter-clockwise: the left half runs up the cut and down its left side, the right half up
    // its right side and down the cut.
    std::vector<Vec2> left = {{-2, 3}, {-2, -3}}, right = {{2, -3}, {2, 3}};
    left.insert(left.begin(), cut.begin(), cut.end());
    right.insert(right.end(), cut.rbegin(), cut.rend());
    PuzzleLevelData r;
    r.name = "Wavy";
    r.m_PuzzleObject = std::make_shared<PuzzleEditor::PuzzleObject>();
    auto& p = *r.m_PuzzleObject;
    p.m_MasterObject.m_Points = {{-2, -3}, {2, -3}, {2, 3}, {-2, 3}};
    PuzzleEditor::VectorObject a(left), b(right);
    a.m_Offset = {-2.5f, 0};
    a.m_ScrewPositions = {{-1, 0}};
    b.m_Offset = {2.5f, 0};
    b.m_ScrewPositions = {{1, 0}};
    p.m_Pieces = {a, b};
    return r;
}

bool Says(const std::vector<std::string>& lines, const std::string& what)
{
    for (const auto& l : lines)
        if (l.find(what) != std::string::npos) return true;
    return false;
}
} // namespace

TEST(LevelCheckTest, OverlapsOfDetailedOutlines)
{
    const std::string atBoard = "pieces 0 and 1 overlap at their board places";
    const std::string assembled = "pieces 0 and 1 overlap in the assembled object";
    struct Case
    {
        const char* name;
        std::function<void(PuzzleEditor::PuzzleObject&)> spoil;
        bool overlapAtBoard, overlapAssembled;
    };
    const Case cases[] = {
        {"fitting halves", [](auto&) {}, false, false},
        {"right half pushed over the cut",
         [](auto& p)
         {
             for (Vec2& v : p.m_Pieces[1].m_Points)
                 v.x -= 0.05f;
         },
         false, true},
        {"right half over the left one on the board",
         [](auto& p) {
             p.m_Pieces[1].m_Offset = {-3.5f, 0};
         },
         true, false},
        {"a copy of the left half", [](auto& p) { p.m_Pieces[1] = p.m_Pieces[0]; }, true, true},
        {"a small disc inside the left half at its board place",
         [](auto& p)
         {
             std::vector<Vec2> disc;
             for (int i = 0; i < 300; ++i)
             {
                 const float a = 2.0f * 3.14159265f * float(i) / 300.0f;
                 disc.emplace_back(-1.0f + 0.5f * std::cos(a), 0.5f * std::sin(a));
             }
             p.m_Pieces[1].m_Points = disc;
             p.m_Pieces[1].m_Offset = p.m_Pieces[0].m_Offset;
             p.m_Pieces[1].m_ScrewPositions = {{-1, 0}};
         },
         true, true},
    };
    for (const Case& c : cases)
    {
        PuzzleLevelData r = WavyHalves(600);
        c.spoil(*r.m_PuzzleObject);
        const auto lines = LevelCheck::Check(r);
        EXPECT_EQ(Says(lines, atBoard), c.overlapAtBoard) << c.name;
        EXPECT_EQ(Says(lines, assembled), c.overlapAssembled) << c.name;
        EXPECT_FALSE(Says(lines, "is not simple")) << c.name;
    }
}
