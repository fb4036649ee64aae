#pragma once
// The objects of the shipped level set: an outline drawn with lines and curves (trace units, about
// 100 across) and the cuts that make its pieces, each a line through a point at an angle. A cut may
// bend in its middle (an angled cut) or run as a zig-zag; later cuts may cut earlier pieces again.
#include "engine/math/Math.h"

#include <string>
#include <vector>

struct CutSpec
{
    Vec2 through;
    float angleDeg;
    /// Sideways offset of the cut's middle in trace units (0: straight); the cut becomes two legs.
    float bend = 0.0f;
    /// Height of a zig-zag's teeth in board units (0: no teeth).
    float zigzag = 0.0f;
};

struct ShapeSpec
{
    std::string name;
    std::vector<Vec2> outline;
    std::vector<CutSpec> cuts;
};

/// Builds outlines from pen moves; curves are flattened to about one point per `step` units.
class Path
{
public:
    explicit Path(float step = 5.0f) : m_step(step) {}
    Path& M(float x, float y);
    Path& L(float x, float y);
    Path& Q(float cx, float cy, float x, float y);
    Path& C(float c1x, float c1y, float c2x, float c2y, float x, float y);
    /// Elliptic arc about (cx, cy) from angle a0 to a1 in degrees (either direction); a line joins
    /// the pen to the arc's start.
    Path& Arc(float cx, float cy, float rx, float ry, float a0, float a1);
    std::vector<Vec2> Points() const;

private:
    void Add(Vec2 p);
    float m_step;
    std::vector<Vec2> m_points;
};

std::vector<ShapeSpec> AllShapes();
