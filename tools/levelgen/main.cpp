// Makes the shipped level records: each object's outline is cut along its lines with the game's
// own cut (later cuts cutting earlier pieces again), screws go where the front face is widest, and
// the pieces are spread out from the object's centre until they stand well apart on the board.
// Of the scales tried, the largest that makes the most of the object's cuts is kept; every record
// must pass the level check. The output depends on nothing but this program and its shapes, so a
// rerun writes the same bytes. LEVELGEN_VERBOSE=1 tells why a cut or a scale was passed over.
//   levelgen OUTPUT_DIR
#include "Shapes.h"

#include "engine/core/Log.h"
#include "game/Levels/LevelCheck.h"
#include "game/Levels/PolygonCut.h"
#include "game/Levels/PuzzleLevelData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{
constexpr float kVertexClearance = 0.35f; // board units between a cut's end and the outline's corners
constexpr float kInnerSpacing = 1.4f;     // board units between the cut's inner points
constexpr float kToothLength = 1.3f;      // board units between a zig-zag's tips
constexpr float kMinPieceArea = 1.2f;     // board units squared
constexpr float kGap = 0.4f;              // board units between pieces at their board places, at least
constexpr float kWideGap = 0.9f;          // ... and this much where the board has room
constexpr float kMinSpread = 0.3f;        // share of its distance from the centre a piece moves out, at least
constexpr size_t kMaxPieces = 8;
constexpr float kMinScaleShare = 0.75f; // more pieces are worth shrinking the object this far, no further
constexpr float kScrewClearance = 0.5f; // board units from a screw to the outline
constexpr float kNarrowScrewClearance = 0.36f; // ... on a piece too slim for that (the bevel takes 0.3)

using Points = std::vector<Vec2>;

float Area(const Points& p)
{
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i)
        a += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return 0.5f * a;
}

Vec2 Centroid(const Points& p)
{
    double a = 0, cx = 0, cy = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i)
    {
        const Vec2 u = p[i], v = p[(i + 1) % n];
        const double c = double(u.x) * v.y - double(v.x) * u.y;
        a += c;
        cx += (u.x + v.x) * c;
        cy += (u.y + v.y) * c;
    }
    return a != 0 ? Vec2(float(cx / (3 * a)), float(cy / (3 * a))) : p[0];
}

float SegDist(Vec2 a, Vec2 b, Vec2 p)
{
    const Vec2 ab = b - a;
    const float l2 = glm::dot(ab, ab);
    const float t = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + t * ab));
}

float BoundaryDist(const Points& poly, Vec2 p)
{
    float d = INFINITY;
    for (size_t i = 0; i < poly.size(); ++i)
        d = std::min(d, SegDist(poly[i], poly[(i + 1) % poly.size()], p));
    return d;
}

float Cross(Vec2 o, Vec2 a, Vec2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/// The segments cross at a point inside both.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d)
{
    const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    const float eps = 1e-6f * (glm::dot(b - a, b - a) + glm::dot(d - c, d - c));
    return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
           ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

Points Scaled(const Points& p, float s, Vec2 off = {0, 0})
{
    Points out(p.size());
    for (size_t i = 0; i < p.size(); ++i)
        out[i] = p[i] * s + off;
    return out;
}

struct Hit
{
    float t;
    size_t edge;
    Vec2 point;
};

/// Cuts `piece` (trace units) along the line through `through` at `angle`, as a designer would:
/// the two crossings become outline points and the cut gets inner points along the line.
std::optional<PolygonCut::Pieces> CutAlong(const Points& piece, Vec2 through, float angleDeg, float bend,
                                           float zigzag, float scale)
{
    const Vec2 d(std::cos(angleDeg * Math::kDeg2Rad), std::sin(angleDeg * Math::kDeg2Rad));
    std::vector<Hit> hits;
    for (size_t i = 0, n = piece.size(); i < n; ++i)
    {
        const Vec2 a = piece[i], b = piece[(i + 1) % n], e = b - a;
        const float den = d.x * e.y - d.y * e.x;
        if (std::abs(den) < 1e-9f) continue;
        const Vec2 w = a - through;
        const float t = (w.x * e.y - w.y * e.x) / den;
        const float s = (w.x * d.y - w.y * d.x) / den;
        if (s < 0 || s >= 1) continue;
        hits.push_back({t, i, through + t * d});
    }
    const Hit* lo = nullptr;
    const Hit* hi = nullptr;
    for (const Hit& h : hits)
    {
        if (h.t < 0 && (!lo || h.t > lo->t)) lo = &h;
        if (h.t > 0 && (!hi || h.t < hi->t)) hi = &h;
    }
    if (!lo || !hi || lo->edge == hi->edge) return std::nullopt;
    // A crossing close to an outline point ends on that point (as a designer clicks on it);
    // otherwise the crossing is inserted into its edge.
    auto nearest = [&](Vec2 p)
    {
        size_t best = piece.size();
        for (size_t i = 0; i < piece.size(); ++i)
            if (glm::length(piece[i] - p) * scale < kVertexClearance &&
                (best == piece.size() || glm::length(piece[i] - p) < glm::length(piece[best] - p)))
                best = i;
        return best;
    };
    const size_t snapLo = nearest(lo->point), snapHi = nearest(hi->point);
    if (snapLo != piece.size() && snapLo == snapHi) return std::nullopt;
    const Vec2 from = snapLo != piece.size() ? piece[snapLo] : lo->point;
    const Vec2 to = snapHi != piece.size() ? piece[snapHi] : hi->point;
    Points outline;
    int startIndex = -1, endIndex = -1;
    for (size_t i = 0; i < piece.size(); ++i)
    {
        if (i == snapLo) startIndex = int(outline.size());
        if (i == snapHi) endIndex = int(outline.size());
        outline.push_back(piece[i]);
        if (i == lo->edge && snapLo == piece.size())
        {
            startIndex = int(outline.size());
            outline.push_back(lo->point);
        }
        if (i == hi->edge && snapHi == piece.size())
        {
            endIndex = int(outline.size());
            outline.push_back(hi->point);
        }
    }
    const float len = glm::length(to - from) * scale;
    const Vec2 side = len > 0 ? Vec2(-(to - from).y, (to - from).x) / (len / scale) : Vec2(0, 0);
    Points inner;
    if (zigzag > 0)
    {
        // Teeth about kToothLength long; the ends meet the outline on the line itself.
        const int tips = std::max(2, int(std::round(len / kToothLength)));
        for (int j = 0; j < tips; ++j)
        {
            const float t = (float(j) + 0.5f) / float(tips);
            inner.push_back(Math::Lerp(from, to, t) + side * ((j % 2 ? -zigzag : zigzag) / scale));
        }
    }
    else
    {
        // Points along the line (or along its two legs, bent at the middle).
        const int k = std::max(1, int(std::round(len / kInnerSpacing)) - 1) | (bend != 0 ? 1 : 0);
        for (int j = 1; j <= k; ++j)
        {
            const float t = float(j) / float(k + 1);
            inner.push_back(Math::Lerp(from, to, t) + side * (bend * (1.0f - std::abs(2.0f * t - 1.0f))));
        }
    }
    // A bent or toothed cut must stay inside the piece all the way: no inner point outside, no leg
    // crossing the outline.
    Points path{from};
    path.insert(path.end(), inner.begin(), inner.end());
    path.push_back(to);
    for (size_t j = 0; j + 1 < path.size(); ++j)
    {
        if (j > 0 && (!Math::InsidePolygon(piece, path[j]) || BoundaryDist(piece, path[j]) * scale < 0.05f))
            return std::nullopt;
        for (size_t i = 0, n = piece.size(); i < n; ++i)
            if (SegmentsCross(path[j], path[j + 1], piece[i], piece[(i + 1) % n])) return std::nullopt;
    }
    std::string error;
    auto pieces = PolygonCut::Cut(outline, startIndex, endIndex, inner, &error);
    if (!pieces) std::fprintf(stderr, "levelgen: cut refused: %s\n", error.c_str());
    return pieces;
}

bool PieceIsGood(const Points& p, float scale)
{
    return Area(p) * scale * scale >= kMinPieceArea &&
           LevelCheck::CheckOutlineShape(p, scale, "piece").empty();
}

/// Applies every cut; nothing when one of them cannot be made cleanly at this scale.
std::optional<std::vector<Points>> CutShape(const ShapeSpec& shape, const Points& master, float scale)
{
    std::vector<Points> pieces{master};
    for (const CutSpec& cut : shape.cuts)
    {
        auto it = std::find_if(pieces.begin(), pieces.end(),
                               [&](const Points& p) { return Math::InsidePolygon(p, cut.through); });
        if (it == pieces.end())
        {
            if (std::getenv("LEVELGEN_VERBOSE"))
                std::fprintf(stderr, "levelgen: %s: the cut through (%g, %g) misses every piece\n",
                             shape.name.c_str(), cut.through.x, cut.through.y);
            continue;
        }
        bool done = false;
        // Nudge the line sideways and turn it a little until both crossings sit clear of corners;
        // when the line as drawn will not do, a slight bend or a zig-zag (as a designer would try).
        struct Shape
        {
            float bend, zigzag;
        };
        const Shape shapes[] = {{cut.bend, cut.zigzag},
                                {cut.bend + 3.0f, cut.zigzag},
                                {cut.bend - 3.0f, cut.zigzag},
                                {0.0f, cut.zigzag > 0 ? 0.0f : 0.3f}};
        for (const Shape& form : shapes)
            for (int step = 0; step <= 24 && !done; ++step)
                for (float turn : {0.0f, 4.0f, -4.0f, 8.0f, -8.0f})
                {
                    const float shift = (step % 2 ? 1.0f : -1.0f) * float((step + 1) / 2) * 0.06f / scale;
                    const float a = (cut.angleDeg + turn) * Math::kDeg2Rad;
                    const Vec2 normal(-std::sin(a), std::cos(a));
                    auto two = CutAlong(*it, cut.through + shift * normal, cut.angleDeg + turn, form.bend,
                                        form.zigzag, scale);
                    if (!two || !PieceIsGood(two->piece1, scale) || !PieceIsGood(two->piece2, scale))
                    {
                        if (two && std::getenv("LEVELGEN_VERBOSE") && step == 0 && turn == 0.0f)
                            for (const Points* pp : {&two->piece1, &two->piece2})
                                for (const auto& why : LevelCheck::CheckOutlineShape(*pp, scale, "  piece"))
                                    std::fprintf(stderr, "%s (area %.2f)\n", why.c_str(),
                                                 Area(*pp) * scale * scale);
                        continue;
                    }
                    *it = two->piece1;
                    pieces.push_back(two->piece2);
                    done = true;
                    break;
                }
        // A cut that cannot be made cleanly is left out; the object still needs three pieces.
        if (!done && std::getenv("LEVELGEN_VERBOSE"))
            std::fprintf(stderr, "levelgen: %s: no clean cut through (%g, %g) at scale %g\n",
                         shape.name.c_str(), cut.through.x, cut.through.y, scale);
    }
    if (pieces.size() < 3 || pieces.size() > kMaxPieces) return std::nullopt;
    return pieces;
}

std::vector<Vec2> PlaceScrews(const Points& boardPiece)
{
    Vec2 mn = boardPiece[0], mx = boardPiece[0];
    for (Vec2 p : boardPiece)
    {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    struct Candidate
    {
        Vec2 p;
        float clearance;
    };
    std::vector<Candidate> cands, narrow;
    for (float x = mn.x; x <= mx.x; x += 0.04f)
        for (float y = mn.y; y <= mx.y; y += 0.04f)
            if (Math::InsidePolygon(boardPiece, {x, y}))
            {
                const float c = BoundaryDist(boardPiece, {x, y});
                if (c >= kScrewClearance)
                    cands.push_back({{x, y}, c});
                else if (c >= kNarrowScrewClearance)
                    narrow.push_back({{x, y}, c});
            }
    // A slim piece (a guitar's neck) takes one screw on its widest spot, still clear of the bevel.
    if (cands.empty() && !narrow.empty())
        return {std::max_element(narrow.begin(), narrow.end(),
                                 [](auto& a, auto& b) { return a.clearance < b.clearance; })
                    ->p};
    if (cands.empty()) return {};
    const float area = Area(boardPiece);
    const size_t want = area < 2.5f ? 1 : (area < 6.0f ? 2 : 3);
    std::vector<Vec2> screws;
    if (want == 1)
    {
        screws.push_back(std::max_element(cands.begin(), cands.end(),
                                          [](auto& a, auto& b) { return a.clearance < b.clearance; })
                             ->p);
        return screws;
    }
    // Spread: start at the candidate farthest from the centre, then keep taking the farthest from those
    // chosen.
    const Vec2 c = Centroid(boardPiece);
    screws.push_back(std::max_element(cands.begin(), cands.end(),
                                      [&](auto& a, auto& b)
                                      { return glm::length(a.p - c) < glm::length(b.p - c); })
                         ->p);
    while (screws.size() < want)
    {
        float best = 0;
        Vec2 bestP{};
        for (const auto& cand : cands)
        {
            float d = INFINITY;
            for (Vec2 s : screws)
                d = std::min(d, glm::length(cand.p - s));
            if (d > best)
            {
                best = d;
                bestP = cand.p;
            }
        }
        if (best < 1.2f) break;
        screws.push_back(bestP);
    }
    // Pull the screws a third of the way to the centre when that keeps them on the flat face.
    for (Vec2& s : screws)
    {
        const Vec2 pulled = Math::Lerp(s, c, 0.3f);
        if (Math::InsidePolygon(boardPiece, pulled) && BoundaryDist(boardPiece, pulled) >= kScrewClearance)
            s = pulled;
    }
    return screws;
}

float PolygonGap(const Points& a, const Points& b)
{
    if (Math::InsidePolygon(a, b[0]) || Math::InsidePolygon(b, a[0])) return -1;
    float d = INFINITY;
    for (Vec2 p : a)
        d = std::min(d, BoundaryDist(b, p));
    for (Vec2 p : b)
        d = std::min(d, BoundaryDist(a, p));
    return d;
}

/// Offsets that spread the pieces out from the object's centre: at least kMinSpread of the way and
/// until every pair stands kWideGap apart where the board allows it, never closer than kGap;
/// nothing when even the closest spread does not fit on the board.
std::optional<std::vector<Vec2>> SpreadOut(const std::vector<Points>& boardPieces, Vec2 centre)
{
    std::optional<std::vector<Vec2>> chosen;
    for (int step = 0; step <= 60; ++step)
    {
        const float k = kMinSpread + 0.05f * float(step);
        std::vector<Vec2> offsets;
        for (const auto& p : boardPieces)
            offsets.push_back((Centroid(p) - centre) * k);
        std::vector<Points> placed;
        Vec2 mn(INFINITY), mx(-INFINITY);
        for (size_t i = 0; i < boardPieces.size(); ++i)
        {
            placed.push_back(Scaled(boardPieces[i], 1.0f, offsets[i]));
            for (Vec2 v : placed.back())
            {
                mn = glm::min(mn, v);
                mx = glm::max(mx, v);
            }
        }
        float gap = INFINITY;
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j)
                gap = std::min(gap, PolygonGap(placed[i], placed[j]));
        const Vec2 size = mx - mn;
        const bool fits = size.x <= 2 * (LevelCheck::kBoardHalfWidth - 0.3f) &&
                          size.y <= 2 * (LevelCheck::kBoardHalfHeight - 0.3f);
        if (!fits) break;
        if (gap < kGap) continue;
        const Vec2 mid = (mn + mx) * 0.5f;
        for (Vec2& o : offsets)
            o -= mid;
        chosen = offsets;
        if (gap >= kWideGap) break;
    }
    return chosen;
}

/// Where the outline is too fine for the bevel (short edges beside sharp corners), drops the point
/// nearest to the reported place, as a designer thinning a trace would; sharp corners stay.
Points Tidy(Points pts, float scale)
{
    for (int guard = 0; guard < 200; ++guard)
    {
        const auto bad = LevelCheck::CheckOutlineShape(pts, scale, "outline");
        if (bad.empty() || pts.size() <= 3) break;
        float x = 0, y = 0;
        if (std::sscanf(bad[0].c_str() + bad[0].find("near (") + 6, "%f, %f", &x, &y) != 2) break;
        const Vec2 at = Vec2(x, y) / scale;
        size_t best = pts.size();
        float bestD = INFINITY;
        for (size_t i = 0; i < pts.size(); ++i)
        {
            const Vec2 a = pts[(i + pts.size() - 1) % pts.size()], b = pts[i], c = pts[(i + 1) % pts.size()];
            const float turn = std::abs(Math::Angle(b - a, c - b));
            const float d = glm::length(b - at) * (turn > 60.0f ? 4.0f : 1.0f);
            if (d < bestD)
            {
                bestD = d;
                best = i;
            }
        }
        pts.erase(pts.begin() + std::ptrdiff_t(best));
    }
    return pts;
}

std::shared_ptr<PuzzleLevelData> MakeLevel(const ShapeSpec& shape)
{
    Points master = shape.outline;
    if (Area(master) < 0) std::reverse(master.begin(), master.end());
    Vec2 mn = master[0], mx = master[0];
    for (Vec2 p : master)
    {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    // The object's centre is the board's origin; the cuts move with it.
    const Vec2 centre = (mn + mx) * 0.5f;
    for (Vec2& p : master)
        p -= centre;
    ShapeSpec centred = shape;
    for (CutSpec& c : centred.cuts)
        c.through -= centre;
    const Vec2 size = mx - mn;
    float scale = std::min(7.0f / size.x, 9.6f / size.y);
    const Points traced = master;
    std::shared_ptr<PuzzleLevelData> best;
    float firstScale = 0;
    for (int attempt = 0; attempt < 14; ++attempt, scale *= 0.95f)
    {
        master = Tidy(traced, scale);
        if (auto bad = LevelCheck::CheckOutlineShape(master, scale, "master"); !bad.empty())
        {
            if (std::getenv("LEVELGEN_VERBOSE"))
                std::fprintf(stderr, "levelgen: %s: %s\n", shape.name.c_str(), bad[0].c_str());
            continue;
        }
        auto pieces = CutShape(centred, master, scale);
        if (!pieces) continue;
        std::vector<Points> board;
        for (const auto& p : *pieces)
            board.push_back(Scaled(p, scale));
        auto offsets = SpreadOut(board, Centroid(Scaled(master, scale)));
        if (!offsets)
        {
            if (std::getenv("LEVELGEN_VERBOSE"))
                std::fprintf(stderr, "levelgen: %s: does not spread out at scale %g\n", shape.name.c_str(),
                             scale);
            continue;
        }
        auto record = std::make_shared<PuzzleLevelData>();
        record->name = shape.name;
        record->m_PuzzleObject = std::make_shared<PuzzleEditor::PuzzleObject>();
        auto& puzzle = *record->m_PuzzleObject;
        puzzle.m_Scale = scale;
        puzzle.m_MasterObject = PuzzleEditor::VectorObject(master);
        bool screwed = true;
        for (size_t i = 0; i < pieces->size(); ++i)
        {
            PuzzleEditor::VectorObject piece((*pieces)[i]);
            piece.m_Offset = (*offsets)[i];
            piece.m_ScrewPositions = PlaceScrews(board[i]);
            screwed = screwed && !piece.m_ScrewPositions.empty();
            puzzle.m_Pieces.push_back(std::move(piece));
        }
        if (!screwed) continue;
        const auto problems = LevelCheck::Check(*record);
        // The largest scale that makes the most of the object's cuts wins.
        if (problems.empty() && !best) firstScale = scale;
        if (problems.empty() && (!best || (puzzle.m_Pieces.size() > best->m_PuzzleObject->m_Pieces.size() &&
                                           scale >= kMinScaleShare * firstScale)))
            best = record;
        // The record check is the last word; a scale it refuses is passed over for the next one.
        if (std::getenv("LEVELGEN_VERBOSE"))
            for (const auto& p : problems)
                std::fprintf(stderr, "levelgen: %s (scale %g): %s\n", shape.name.c_str(), scale, p.c_str());
        if (best && best->m_PuzzleObject->m_Pieces.size() == centred.cuts.size() + 1) break;
    }
    return best;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: levelgen OUTPUT_DIR\n");
        return 2;
    }
    Log::SetConsoleLevel(LogLevel::Error);
    int failed = 0;
    std::vector<int> byPieces(kMaxPieces + 1, 0);
    for (const ShapeSpec& shape : AllShapes())
    {
        auto record = MakeLevel(shape);
        if (!record)
        {
            std::fprintf(stderr, "levelgen: %s: no clean level at any scale\n", shape.name.c_str());
            ++failed;
            continue;
        }
        std::string error;
        if (!PuzzleLevelIO::WriteFile(argv[1], *record, error))
        {
            std::fprintf(stderr, "levelgen: %s\n", error.c_str());
            return 1;
        }
        const auto& p = *record->m_PuzzleObject;
        size_t screws = 0;
        for (const auto& piece : p.m_Pieces)
            screws += piece.m_ScrewPositions.size();
        std::printf("%-12s %zu pieces, %zu screws, %zu outline points, scale %.4f\n", shape.name.c_str(),
                    p.m_Pieces.size(), screws, p.m_MasterObject.m_Points.size(), p.m_Scale);
        ++byPieces[p.m_Pieces.size()];
    }
    std::printf("levels by piece count:");
    for (size_t n = 3; n <= kMaxPieces; ++n)
        std::printf(" %zu: %d", n, byPieces[n]);
    std::printf("\n");
    return failed == 0 ? 0 : 1;
}
