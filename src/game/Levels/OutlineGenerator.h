#pragma once
// The chalk outline of a piece: a flat ribbon 0.25 board units wide centred on the polygon, at
// height 0. For n points: 2n + 2 vertices (inner/outer pairs per point, then copies of the first
// pair), U across (0 inside, 1 outside), V = 2.5 x the inner edge length run so far.
// Faces +Y for a counter-clockwise polygon.
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

class OutlineGenerator : public Component
{
public:
    /// New ribbon for `outlinePoints` (trace units) at `scale` to board units. The half width 0.125
    /// does not scale.
    static std::shared_ptr<Mesh> BuildOutlineMesh(const std::vector<Vec2>& outlinePoints, float scale);
    /// Builds the ribbon and puts it on this object's MeshFilter (added if missing).
    void GenerateOutline(const std::vector<Vec2>& outlinePoints, float scale);

private:
    static std::vector<Vec2> CalculateOutwardNormals(const std::vector<Vec2>& points);
};
