#pragma once
// Shared math types of the engine and the game. glm does the arithmetic; the helpers below pin the
// exact behaviour the game depends on (cut-offs, shorter-arc rule, Euler order).
#define GLM_FORCE_XYZW_ONLY 0
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstdint>
#include <vector>

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Vec2i = glm::ivec2;
using Vec3i = glm::ivec3;
using Quat = glm::quat; ///< (w, x, y, z) in glm's constructor order; use Math::QuatXYZW to avoid confusion.
using Mat4 = glm::mat4;

/// RGBA colour, channels 0-1.
struct Rgba
{
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Rgba White() { return {1, 1, 1, 1}; }
    static constexpr Rgba Black() { return {0, 0, 0, 1}; }
    static constexpr Rgba Clear() { return {0, 0, 0, 0}; }
    /// From 0xRRGGBB (alpha 1) or with explicit alpha.
    static constexpr Rgba Hex(uint32_t rgb, float alpha = 1.0f)
    {
        return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                float(rgb & 0xFF) / 255.0f, alpha};
    }
    Vec4 ToVec4() const { return {r, g, b, a}; }
    bool operator==(const Rgba&) const = default;
    Rgba operator*(const Rgba& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

namespace Math
{
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
/// Smallest positive normal float (what the triangulation's convexity test compares against).
inline constexpr float kEpsilon = 1.17549435e-38f;

inline float Clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t)
{
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v)
{
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
inline bool Approximately(float a, float b, float eps = 1e-5f)
{
    return glm::abs(a - b) <= eps;
}
/// Wraps an angle in degrees into [0, 360).
float Repeat360(float degrees);

/// Unit vector, or the zero vector when the length is 1e-5 or less.
Vec2 Normalize(Vec2 v);
Vec3 Normalize(Vec3 v);
/// Angle between two vectors in degrees, 0 when either is (near) zero: the product of the squared
/// lengths is guarded against 1e-15.
float Angle(Vec3 a, Vec3 b);
float Angle(Vec2 a, Vec2 b);

Vec2 Lerp(Vec2 a, Vec2 b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
/// Spherical interpolation of directions: rotates a towards b and interpolates the length. t clamped to 0-1.
Vec3 Slerp(Vec3 a, Vec3 b, float t);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);

/// Quaternion from the components in x, y, z, w order.
inline Quat QuatXYZW(float x, float y, float z, float w)
{
    return Quat(w, x, y, z);
}
inline Quat Identity()
{
    return Quat(1, 0, 0, 0);
}
/// Rotation of `degrees` about `axis` (normalised here).
Quat AngleAxis(float degrees, Vec3 axis);
/// Euler angles in degrees, applied z first, then x, then y: q = Ry * Rx * Rz.
Quat Euler(float xDeg, float yDeg, float zDeg);
inline Quat Euler(Vec3 e)
{
    return Euler(e.x, e.y, e.z);
}
/// The Euler angles of q, each in [0, 360).
Vec3 EulerAngles(Quat q);
/// Dot product of two quaternions.
inline float Dot(Quat a, Quat b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
/// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);
/// Spherical interpolation on the shorter arc, t clamped to 0-1.
Quat Slerp(Quat a, Quat b, float t);
Quat SlerpUnclamped(Quat a, Quat b, float t);
/// Normalised linear interpolation on the shorter arc, t clamped to 0-1.
Quat Lerp(Quat a, Quat b, float t);
Quat Normalize(Quat q);
Quat Inverse(Quat q);
/// Rotation whose +z looks along `forward` with +y as close to `up` as possible; identity for a zero forward.
Quat LookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
/// Rotation that turns direction `from` onto `to`.
Quat FromToRotation(Vec3 from, Vec3 to);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
inline Vec3 Rotate(Quat q, Vec3 v)
{
    return q * v;
}

/// Translation * rotation * scale.
Mat4 TRS(Vec3 t, Quat r, Vec3 s);
Vec3 MultiplyPoint(const Mat4& m, Vec3 p);    ///< with the perspective divide
Vec3 MultiplyPoint3x4(const Mat4& m, Vec3 p); ///< affine
Vec3 MultiplyVector(const Mat4& m, Vec3 v);   ///< direction, no translation

/// Lerp of colours, t clamped.
Rgba Lerp(Rgba a, Rgba b, float t);

struct Rect
{
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

/// Axis-aligned box given by centre and half size.
struct Bounds
{
    Vec3 center{0};
    Vec3 extents{0};
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    static Bounds FromMinMax(Vec3 mn, Vec3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
    void Encapsulate(Vec3 p);
};

struct Ray
{
    Vec3 origin{0};
    Vec3 direction{0, 0, 1}; ///< unit length
    Vec3 GetPoint(float d) const { return origin + direction * d; }
};

struct Plane
{
    Vec3 normal{0, 1, 0};
    float distance = 0; ///< plane is dot(normal, p) + distance = 0
    static Plane FromNormalAndPoint(Vec3 n, Vec3 p)
    {
        Vec3 u = Normalize(n);
        return {u, -glm::dot(u, p)};
    }
    /// Distance along the ray to the plane, or false when parallel or behind.
    bool Raycast(const Ray& r, float& enter) const;
};

/// Whether `p` lies inside the closed polygon `poly` (even-odd rule; a point on an edge may fall
/// either way). Works for float and double points alike.
template <class V> bool InsidePolygon(const std::vector<V>& poly, V p)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    {
        const V a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}
} // namespace Math

using Math::Bounds;
using Math::Plane;
using Math::Ray;
using Math::Rect;
