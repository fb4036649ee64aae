#pragma once
// The wooden slab of a piece, built from its polygon: a flat front face inset by 0.3, a three-step
// bevel down to the outline, a side wall, a mirrored bevel and back face; 0.75 thick, centred on
// height 0 after a final shift of +0.275.
//
// Layout for n points: 9n vertices in nine rings of n (ring r = indices r*n .. r*n + n - 1, vertex i
// of each ring belongs to point i): 0 front face, 1-3 bevel steps, 4 middle of the side wall,
// 5 back face, 6-8 back bevel steps. Triangles, in this order: front face (ear clipping), the three
// bevel bands, the band from ring 3 to ring 4, the mirrored front face and bevel bands with reversed
// winding, and the band from ring 4 to ring 8. One submesh; triangles run clockwise seen from their
// front. A polygon point (x, y) is the 3D position (x, height, y).
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

class MeshGenerator : public Component
{
public:
    /// False (the game): the front face is inset by 0.3 and the bevel ends on the outline.
    /// True: the front face lies on the outline and the bevel grows 0.3 beyond it.
    bool m_BevelOutwards = false;
    /// The scaled polygon last given to GenerateMesh.
    std::vector<Vec2> m_Points;

    /// Builds the mesh of `points` multiplied by `scaleFactor` (bevel and thickness are not scaled).
    static std::shared_ptr<Mesh> BuildMesh(const std::vector<Vec2>& points, float scaleFactor,
                                           bool bevelOutwards);
    /// Builds the mesh of `points`, already in board units. Needs at least one point (an empty list
    /// gives an empty mesh and a warning).
    static std::shared_ptr<Mesh> BuildMesh(const std::vector<Vec2>& points, bool bevelOutwards);

    /// The slab's stand-in for drop shadows (Renderer::shadowMesh): the outline as a plain prism
    /// over the side wall's height, top and sides only (n - 2 + 2n triangles instead of about 18n).
    /// Seen from a light in front of the board it covers what the slab covers, bevel included.
    static std::shared_ptr<Mesh> BuildShadowMesh(const std::vector<Vec2>& points, float scaleFactor,
                                                 bool bevelOutwards);

    /// A piece's slab and its shadow stand-in, both from one triangulation of the outline (the
    /// same meshes BuildMesh and BuildShadowMesh give).
    struct PieceMeshes
    {
        std::shared_ptr<Mesh> slab;
        std::shared_ptr<Mesh> shadow;
    };
    static PieceMeshes BuildPieceMeshes(const std::vector<Vec2>& points, float scaleFactor,
                                        bool bevelOutwards);

    /// m_Points = points x scaleFactor, then GenerateMesh().
    void GenerateMesh(const std::vector<Vec2>& points, float scaleFactor);
    /// Builds from m_Points and puts the mesh on this object's MeshFilter (added if missing).
    /// With no points: warning "Cannot generate mesh - no points available", the mesh stays.
    void GenerateMesh();
    /// Removes the mesh from this object's MeshFilter.
    void ClearMesh();

    /// Outward normal of each point: the bisector of its two edges turned a quarter clockwise
    /// (zero where the edges cancel). Shared with the outline ribbon.
    static std::vector<Vec2> CalculateOutwardNormals(const std::vector<Vec2>& points);

private:
    /// The slab of `points` (board units) whose front face is `frontTriangles`.
    static std::shared_ptr<Mesh> BuildSlab(const std::vector<Vec2>& points,
                                           const std::vector<uint32_t>& frontTriangles, bool bevelOutwards);
    /// The shadow stand-in of `outline` (board units) whose top is `topTriangles`.
    static std::shared_ptr<Mesh> BuildShadow(const std::vector<Vec2>& outline,
                                             std::vector<uint32_t> topTriangles, bool bevelOutwards);
    static void AddBevelLevel(const std::vector<Vec2>& points, std::vector<Vec3>& vertices,
                              std::vector<uint32_t>& triangles, std::vector<Vec3>& normals,
                              const std::vector<Vec2>& outwardNormals, float totalBevelAmount,
                              float bevelFraction, float depthOffset, Vec3 referenceNormal,
                              bool bevelOutwards);
    static void CloseMeshAndGenerateUVs(const std::vector<Vec2>& points, std::vector<Vec3>& vertices,
                                        std::vector<Vec2>& uvs, std::vector<uint32_t>& triangles,
                                        std::vector<Vec3>& normals, const std::vector<Vec2>& outwardNormals,
                                        float offsetY, bool bevelOutwards);
    static void MapUVToMesh(const std::vector<Vec2>& points, const std::vector<Vec3>& vertices,
                            std::vector<Vec2>& uvs, const std::vector<Vec2>& outwardNormals);
};
