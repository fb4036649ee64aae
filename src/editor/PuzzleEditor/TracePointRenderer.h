#pragma once
// One marker of the point canvas: a dot at a polygon (or cut) point and a line to the next marker.
// The vector object editor keeps its markers in pools and rebuilds them in place, so a 5,000-point
// outline costs no scene objects; the canvas panel draws them in list order.
#include "engine/math/Math.h"

#include <string>

namespace Tollendal::Joinwright::Editor
{
class TracePointRenderer
{
public:
    /// Height of the line's rectangle at scale 1 (canvas units).
    static constexpr float kLineRectHeight = 1.0f;

    std::string m_Name;
    Vec2 m_LocalPosition{0, 0}; ///< canvas units: the point itself
    Rgba m_PointColor = Rgba::White();
    Rgba m_LineColor = Rgba::White();
    Vec2 m_NextPoint{0, 0}; ///< local position of the next marker; (0, 0) means no line
    /// The marker's turn about Z in degrees (its up axis points at the next marker).
    float m_RotationZ = 0;
    /// The line's scale: (1, length / rect height, 1); (1, 0, 1) hides it.
    Vec3 m_LineScale{1, 0, 1};

    /// Dot colour; also the line colour when `colorLine` is true.
    void SetPointColor(Rgba newColor, bool colorLine)
    {
        m_PointColor = newColor;
        if (colorLine) m_LineColor = newColor;
    }
    void SetNextPoint(const TracePointRenderer& next) { m_NextPoint = next.m_LocalPosition; }
    void SetNextPoint(Vec2 nextPointLocalPos) { m_NextPoint = nextPointLocalPos; }
    /// Turns the marker towards the next one and stretches the line to stop 3 units short of it.
    void OrientLineTowardsNextPoint();
    /// Length of the drawn line in canvas units (0: hidden).
    float LineLength() const { return m_LineScale.y * kLineRectHeight; }
};
} // namespace Tollendal::Joinwright::Editor
