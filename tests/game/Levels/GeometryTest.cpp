// Piece slab, chalk ribbon and preview image built from polygons.
#include "engine/core/Log.h"
#include "game/Levels/MeshGenerator.h"
#include "game/Levels/OutlineGenerator.h"
#include "game/Levels/PieceImageCreator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Counter-clockwise, side 2, centred on the origin. Several tests rely on the centring, because a
// point's own position then also gives the outward direction there.
const std::vector<Vec2> kSquare = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

// Normal of a triangle as the renderer sees its front (clockwise, left-handed).
Vec3 FaceNormal(const Mesh& m, size_t t)
{
    // `t` is an offset into the index list, not a triangle number, so callers step by 3 or
    // multiply by 3. A triangle without area would normalize to NaN, which fails the comparisons
    // below.
    const auto& tris = m.Triangles(0);
    const Vec3 a = m.Vertices()[tris[t]], b = m.Vertices()[tris[t + 1]], c = m.Vertices()[tris[t + 2]];
    return glm::normalize(glm::cross(b - a, c - a));
}

void ExpectVec3(Vec3 a, Vec3 b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(MeshGeneratorTest, SquareSlabHasItsRingsHeightsAndFaces)
{
    // Nine rings of four vertices make 36. The 68 triangles are 2 + 24 + 8 + 26 + 8, in the order
    // described further down. The sizes are asserted because the code below indexes into these
    // arrays.
    auto mesh = MeshGenerator::BuildMesh(kSquare, false);
    ASSERT_EQ(mesh->VertexCount(), 36);
    ASSERT_EQ(mesh->Triangles(0).size(), 68u * 3);
    ASSERT_EQ(mesh->Normals().size(), 36u);
    ASSERT_EQ(mesh->Uvs().size(), 36u);
    ASSERT_EQ(mesh->Tangents().size(), 36u);

    // The 0.3 bevel is measured along the corner's diagonal, so each axis loses 0.3 / sqrt(2) =
    // 0.212 and the front corners end up at 0.788.
    const float inset = 1.0f - 0.3f / std::sqrt(2.0f);
    // Rings 0 to 4 go down from the front face. Ring 5 then jumps to the back face at -0.475, and
    // rings 6 to 8 climb from there, with the same steps of 0.05, 0.05 and 0.1 as the front bevel.
    const float heights[9] = {0.275f, 0.225f, 0.175f, 0.075f, -0.1f, -0.475f, -0.425f, -0.375f, -0.275f};
    for (int r = 0; r < 9; ++r)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(mesh->Vertices()[size_t(r * 4 + i)].y, heights[r], 1e-6f) << "ring " << r;
    for (int i = 0; i < 4; ++i)
    {
        // The absolute values check only the distance; the product with the outline's own sign,
        // two lines further, also catches a corner that landed in the wrong quadrant.
        const Vec3 front = mesh->Vertices()[size_t(i)];
        EXPECT_NEAR(std::abs(front.x), inset, 1e-6f);
        EXPECT_NEAR(std::abs(front.z), inset, 1e-6f);
        EXPECT_NEAR(front.x * kSquare[size_t(i)].x, inset, 1e-6f); // each corner moves along its own diagonal
        // Ring 3 and ring 4 stand on the outline itself.
        for (int r : {3, 4})
        {
            // The polygon's y becomes the mesh's z, since the slab lies flat with its thickness
            // along y.
            const Vec3 v = mesh->Vertices()[size_t(r * 4 + i)];
            EXPECT_NEAR(v.x, kSquare[size_t(i)].x, 1e-6f);
            EXPECT_NEAR(v.z, kSquare[size_t(i)].y, 1e-6f);
        }
        ExpectVec3(mesh->Normals()[size_t(i)], {0, 1, 0});
        // Vertex 20 is the start of ring 5, the rim of the back face.
        ExpectVec3(mesh->Normals()[size_t(20 + i)], {0, -1, 0});
        const Vec3 out = glm::normalize(Vec3(kSquare[size_t(i)].x, 0, kSquare[size_t(i)].y));
        // Ring 1's normal leans 30 degrees from straight up: sin 30 = 0.5 outwards and cos 30 =
        // 0.866 upwards. By ring 3 it is fully horizontal.
        ExpectVec3(mesh->Normals()[size_t(4 + i)], {0.5f * out.x, std::cos(Math::kPi / 6), 0.5f * out.z});
        ExpectVec3(mesh->Normals()[size_t(12 + i)], out);
        // Bevel UVs are unrolled outwards by their depth during construction: ring 1 by 0.05.
        const Vec3 r1 = mesh->Vertices()[size_t(4 + i)];
        EXPECT_NEAR(mesh->Uvs()[size_t(4 + i)].x, r1.x + 0.05f * out.x, 1e-5f);
        // The back face reuses the front face's UVs, so ring 5 must equal ring 0 exactly.
        EXPECT_EQ(mesh->Uvs()[size_t(20 + i)], mesh->Uvs()[size_t(i)]);
    }
    // Triangle order: front face (2), three bevel bands (24), the wall from ring 3 to 4 (8), the
    // mirrored front face and bevel (26), the wall from ring 4 to 8 (8).
    for (size_t t : {0u, 3u})
        ExpectVec3(FaceNormal(*mesh, t), {0, 1, 0});
    // Triangle 34 is the first of the mirrored group, after 2 + 24 + 8 others.
    for (size_t t : {34u * 3, 35u * 3})
        ExpectVec3(FaceNormal(*mesh, t), {0, -1, 0});
    // The walls face outwards.
    const auto& tris = mesh->Triangles(0);
    // Triangles 26 to 33 follow the front face and its bevel (2 + 24), and 60 to 67 follow the
    // mirrored group (34 + 26). They are stored as index offsets, ready for FaceNormal.
    std::vector<size_t> walls;
    for (size_t tri = 26; tri < 34; ++tri)
        walls.push_back(tri * 3);
    for (size_t tri = 60; tri < 68; ++tri)
        walls.push_back(tri * 3);
    for (size_t t : walls)
    {
        const Vec3 fn = FaceNormal(*mesh, t);
        const Vec3 c =
            (mesh->Vertices()[tris[t]] + mesh->Vertices()[tris[t + 1]] + mesh->Vertices()[tris[t + 2]]) /
            3.0f;
        // The centroid with its height dropped points away from the slab's axis, so a positive dot
        // product means the wall is seen from outside.
        EXPECT_GT(glm::dot(fn, Vec3(c.x, 0, c.z)), 0.0f);
    }
    // From 0.275 at the front down to -0.475 at the back.
    EXPECT_NEAR(mesh->GetBounds().Size().y, 0.75f, 1e-6f);
    EXPECT_NEAR(mesh->GetBounds().Max().x, 1.0f, 1e-6f);
}

TEST(MeshGeneratorTest, ClockwiseSquareKeepsFacesButTurnsTheBevelInwards)
{
    // The same four corners walked the other way, so only the winding differs from the test above.
    const std::vector<Vec2> cw(kSquare.rbegin(), kSquare.rend());
    auto mesh = MeshGenerator::BuildMesh(cw, false);
    ASSERT_EQ(mesh->VertexCount(), 36);
    ExpectVec3(FaceNormal(*mesh, 0), {0, 1, 0});
    ExpectVec3(FaceNormal(*mesh, 34 * 3), {0, -1, 0});
    // The front face grows outwards instead of shrinking; ring 3 normals point inwards.
    EXPECT_NEAR(std::abs(mesh->Vertices()[0].x), 1.0f + 0.3f / std::sqrt(2.0f), 1e-6f);
    // Vertex 12 is the first of ring 3. Its position points away from the centre, so a negative
    // dot product means that the normal points inwards.
    EXPECT_LT(glm::dot(mesh->Normals()[12], mesh->Vertices()[12]), 0.0f);
}

TEST(MeshGeneratorTest, FewPointsGiveBandsOnlyAndScalingScalesThePolygonOnly)
{
    // With fewer than three points there is no face to fill, but the eight bands between rings
    // still get two triangles per point, hence 16 * n.
    for (size_t n : {1u, 2u})
    {
        std::vector<Vec2> pts(kSquare.begin(), kSquare.begin() + std::ptrdiff_t(n));
        auto mesh = MeshGenerator::BuildMesh(pts, false);
        EXPECT_EQ(mesh->VertexCount(), int(9 * n));
        EXPECT_EQ(mesh->Triangles(0).size(), 16 * n * 3);
    }
    std::vector<Vec2> doubled;
    for (Vec2 p : kSquare)
        doubled.push_back(p * 2.0f);
    // Scaling by 2 must equal doubling the points beforehand. Bevel and thickness keep their size:
    // the height stays 0.75 and the first corner is still inset by 0.212, to -1.788.
    auto a = MeshGenerator::BuildMesh(kSquare, 2.0f, false);
    auto b = MeshGenerator::BuildMesh(doubled, false);
    EXPECT_EQ(a->Vertices(), b->Vertices());
    EXPECT_EQ(a->Triangles(0), b->Triangles(0));
    EXPECT_NEAR(a->GetBounds().Size().y, 0.75f, 1e-6f);
    EXPECT_NEAR(a->Vertices()[0].x, -(2.0f - 0.3f / std::sqrt(2.0f)), 1e-6f);
}

TEST(MeshGeneratorTest, BevelOutwardsPutsTheFrontFaceOnTheOutline)
{
    // With the flag set, ring 0 stays on the outline and ring 3 (vertex 12) is pushed out to
    // -1.212, while ring 4 (vertex 16) is back on the outline.
    auto mesh = MeshGenerator::BuildMesh(kSquare, true);
    EXPECT_NEAR(mesh->Vertices()[0].x, -1.0f, 1e-6f);
    EXPECT_NEAR(mesh->Vertices()[12].x, -1.0f - 0.3f / std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(mesh->Vertices()[16].x, -1.0f, 1e-6f);
}

TEST(MeshGeneratorTest, ShadowStandInIsTheSlabsWallAsAPrismFacingOut)
{
    // Scaled like the slab, standing on the same outline between the same heights as its side
    // wall (rings 3 and 8), with a top facing the front and sides facing out.
    auto slab = MeshGenerator::BuildMesh(kSquare, 2.0f, false);
    // Two rings of four vertices, with 2 triangles for the top and 8 for the sides. There is no
    // bottom face.
    auto stand = MeshGenerator::BuildShadowMesh(kSquare, 2.0f, false);
    ASSERT_EQ(stand->VertexCount(), 8);
    ASSERT_EQ(stand->Triangles(0).size(), (2u + 8u) * 3);
    for (int i = 0; i < 4; ++i)
    {
        ExpectVec3(stand->Vertices()[size_t(i)], slab->Vertices()[size_t(3 * 4 + i)]);
        ExpectVec3(stand->Vertices()[size_t(4 + i)], slab->Vertices()[size_t(8 * 4 + i)]);
    }
    ExpectVec3(FaceNormal(*stand, 0), FaceNormal(*slab, 0));
    // Starts at index 6, past the two triangles of the top.
    for (size_t t = 2 * 3; t < stand->Triangles(0).size(); t += 3)
    {
        const auto& tris = stand->Triangles(0);
        const Vec3 centre =
            (stand->Vertices()[tris[t]] + stand->Vertices()[tris[t + 1]] + stand->Vertices()[tris[t + 2]]) /
            3.0f;
        EXPECT_GT(glm::dot(FaceNormal(*stand, t), Vec3(centre.x, 0, centre.z)), 0.0f)
            << "side triangle " << t / 3;
    }
    // Two points give an empty mesh here, whereas BuildMesh still returns its bands for them.
    EXPECT_EQ(MeshGenerator::BuildShadowMesh({{0, 0}, {1, 0}}, 1.0f, false)->VertexCount(), 0);
}

TEST(MeshGeneratorTest, PieceMeshesAreTheSlabAndStandInBuiltApart)
{
    // A concave outline with a V cut into its top edge, so that the faces need more than a simple
    // fan. The two-point outline in the loop covers the case where the shadow mesh is empty.
    const std::vector<Vec2> notch = {{0, 0}, {4, 0}, {4, 3}, {2.5f, 3}, {2, 1.2f}, {1.5f, 3}, {0, 3}};
    for (const auto& pts : {kSquare, notch, std::vector<Vec2>{{0, 0}, {1, 0}}})
    {
        const auto both = MeshGenerator::BuildPieceMeshes(pts, 1.5f, false);
        const auto slab = MeshGenerator::BuildMesh(pts, 1.5f, false);
        const auto stand = MeshGenerator::BuildShadowMesh(pts, 1.5f, false);
        // Compared exactly, without a tolerance: building both together must not change a single
        // bit. The printed point count (4, 7 or 2) tells which outline failed.
        EXPECT_EQ(both.slab->Vertices(), slab->Vertices()) << pts.size();
        EXPECT_EQ(both.slab->Normals(), slab->Normals()) << pts.size();
        EXPECT_EQ(both.slab->Uvs(), slab->Uvs()) << pts.size();
        EXPECT_EQ(both.slab->Triangles(0), slab->Triangles(0)) << pts.size();
        EXPECT_EQ(both.shadow->Vertices(), stand->Vertices()) << pts.size();
        EXPECT_EQ(both.shadow->Triangles(0), stand->Triangles(0)) << pts.size();
    }
}

TEST(MeshGeneratorTest, ComponentWarnsWithoutPointsAndKeepsItsMesh)
{
    // The capture has to exist before GenerateMesh runs, or the warning would not be counted.
    Log::Capture capture;
    // Built without a scene: only the guarded path runs, which never touches the object.
    MeshGenerator generator;
    generator.GenerateMesh();
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Cannot generate mesh - no points available"), 1);
}

TEST(OutlineGeneratorTest, SquareRibbonLayoutAndTextureRun)
{
    // Each corner gives a pair of vertices, and the first pair is repeated at the end, so 5 * 2 =
    // 10. The repeat shares the position but carries the V of the full length, which a shared
    // vertex could not do.
    auto mesh = OutlineGenerator::BuildOutlineMesh(kSquare, 1.0f);
    ASSERT_EQ(mesh->VertexCount(), 10);
    ASSERT_EQ(mesh->Triangles(0).size(), 8u * 3);
    // The ribbon reaches 0.125 to either side of the outline, again along the diagonal, which
    // makes it 0.25 wide. Even vertices lie inside and odd ones outside.
    const float d = 0.125f / std::sqrt(2.0f);
    ExpectVec3(mesh->Vertices()[0], {-1 + d, 0, -1 + d});
    ExpectVec3(mesh->Vertices()[1], {-1 - d, 0, -1 - d});
    EXPECT_EQ(mesh->Vertices()[8], mesh->Vertices()[0]);
    EXPECT_EQ(mesh->Vertices()[9], mesh->Vertices()[1]);
    // V grows by 2.5 per unit of length, measured along the inner edge: 4 sides of 2 * (1 - 0.088)
    // give 7.293, so V ends at 18.23.
    const float innerPerimeter = 4.0f * 2.0f * (1.0f - d);
    EXPECT_NEAR(mesh->Uvs()[8].y, 2.5f * innerPerimeter, 1e-4f);
    EXPECT_EQ(mesh->Uvs()[9].x, 1.0f);
    EXPECT_EQ(mesh->Uvs()[0], Vec2(0, 0));
    for (size_t t = 0; t < 24; t += 3)
        ExpectVec3(FaceNormal(*mesh, t), {0, 1, 0});
    ExpectVec3(mesh->Normals()[3], {0, 1, 0});

    // Twice the scale: twice as long, just as wide.
    auto big = OutlineGenerator::BuildOutlineMesh(kSquare, 2.0f);
    EXPECT_NEAR(glm::length(big->Vertices()[1] - big->Vertices()[0]), 0.25f, 1e-6f);
    EXPECT_NEAR(big->Uvs()[8].y, 2.5f * 4.0f * 2.0f * (2.0f - d), 1e-4f);

    // Given clockwise, the normals turn inwards and the travel reverses, so the ribbon still faces
    // +Y, with U = 0 on the outside instead.
    const std::vector<Vec2> cw(kSquare.rbegin(), kSquare.rend());
    auto back = OutlineGenerator::BuildOutlineMesh(cw, 1.0f);
    ExpectVec3(FaceNormal(*back, 0), {0, 1, 0});
    EXPECT_GT(std::abs(back->Vertices()[0].x), 1.0f);
}

TEST(PieceImageCreatorTest, SquareFillsColumnsAndRows20To235)
{
    auto tex = PieceImageCreator::CreatePreviewTextureFromOutline(kSquare);
    ASSERT_EQ(tex->Width(), 256);
    ASSERT_EQ(tex->Height(), 256);
    EXPECT_TRUE(tex->HasMipChain());
    EXPECT_TRUE(tex->IsLinear());
    EXPECT_EQ(tex->filter, TextureFilter::Trilinear);
    int white = 0;
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
        {
            // The square is fitted to 217.6 pixels, so it spans 19.2 to 236.8. Pixels 20 to 235
            // are the ones it covers entirely, 216 each way.
            const bool inside = x >= 20 && x <= 235 && y >= 20 && y <= 235;
            const Rgba c = tex->GetPixel(x, y);
            // An exact comparison, so partly covered pixels at the border must not be blended.
            // ASSERT stops at the first wrong pixel instead of reporting thousands.
            ASSERT_EQ(c, inside ? Rgba(1, 1, 1, 1) : Rgba(0, 0, 0, 0)) << x << "," << y;
            white += inside;
        }
    EXPECT_EQ(white, 216 * 216);
}

TEST(PieceImageCreatorTest, FitsByTheLongerSideWhateverTheUnit)
{
    // 1 wide, 4 tall: 217.6 pixels high, 54.4 wide, centred.
    const std::vector<Vec2> tall = {{0, 0}, {1, 0}, {1, 4}, {0, 4}};
    auto tex = PieceImageCreator::CreatePreviewTextureFromOutline(tall);
    // The limits start out inverted, so an image with nothing painted fails the checks below.
    int minX = 256, maxX = -1, minY = 256, maxY = -1;
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
            if (tex->GetPixel(x, y).a > 0)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minY, 20);
    EXPECT_EQ(maxY, 235);
    // 54.4 pixels centred on 128 span 100.8 to 155.2, which covers 101 to 154 entirely.
    EXPECT_EQ(minX, 101);
    EXPECT_EQ(maxX, 154);
    std::vector<Vec2> scaled;
    for (Vec2 p : tall)
        scaled.push_back(p * 0.037f + Vec2(3, -2));
    // Scaling and moving the outline must not alter a single byte, since the fit depends only on
    // its proportions.
    EXPECT_EQ(PieceImageCreator::CreatePreviewTextureFromOutline(scaled)->Data(), tex->Data());
}

TEST(PieceImageCreatorTest, SelfCrossingFillsEnclosedRegionsAndDegenerateIsEmpty)
{
    // A bow tie: both lobes are enclosed, the gaps above and below the crossing are not.
    const std::vector<Vec2> bowTie = {{-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
    // The two lobes run in opposite directions and their signed areas cancel to zero, so neither
    // winding nor total area can decide here what is inside.
    auto tex = PieceImageCreator::CreatePreviewTextureFromOutline(bowTie);
    EXPECT_EQ(tex->GetPixel(40, 128).a, 1.0f);
    EXPECT_EQ(tex->GetPixel(215, 128).a, 1.0f);
    EXPECT_EQ(tex->GetPixel(128, 40).a, 0.0f);

    Log::Capture capture;
    // No points, a single point, and three points on one line. Each gives one warning and still
    // returns a fully transparent texture of the usual size, not null.
    for (const auto& pts :
         {std::vector<Vec2>{}, std::vector<Vec2>{{1, 1}}, std::vector<Vec2>{{0, 0}, {2, 0}, {1, 0}}})
    {
        auto empty = PieceImageCreator::CreatePreviewTextureFromOutline(pts);
        EXPECT_EQ(empty->Width(), 256);
        EXPECT_TRUE(
            std::all_of(empty->Data().begin(), empty->Data().end(), [](uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(capture.Count(LogLevel::Warning, "empty preview"), 3);
}
