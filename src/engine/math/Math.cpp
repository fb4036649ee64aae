/*
 * Computes vector, quaternion, matrix and plane results, with angles in degrees at the interface
 * and radians inside. Vectors too short to have a direction normalize to zero, and the rotation
 * builders answer that zero with the identity. Quaternion blends flip one side when the dot
 * product is negative, since q and -q are the same rotation, and so take the shorter way.
 * Arguments of acos are kept within -1 to 1, because rounding can push them past it and give NaN.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace Math
{
float Repeat360(float d)
{
    // fmod keeps the sign: -90 stays -90, and adding 360 makes it 270.
    float r = std::fmod(d, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360, which must wrap to 0.
    if (r >= 360.0f) r -= 360.0f;
    return r + 0.0f; // -0 reads back as 0
}

Vec2 Normalize(Vec2 v)
{
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec2(0);
}

Vec3 Normalize(Vec3 v)
{
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}

float Angle(Vec3 a, Vec3 b)
{
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

float Angle(Vec2 a, Vec2 b)
{
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

Vec2 Lerp(Vec2 a, Vec2 b, float t)
{
    return a + (b - a) * Clamp01(t);
}
Vec3 Lerp(Vec3 a, Vec3 b, float t)
{
    return a + (b - a) * Clamp01(t);
}
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t)
{
    return a + (b - a) * t;
}

Vec3 Slerp(Vec3 a, Vec3 b, float t)
{
    t = Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
    Vec3 ua = a / la, ub = b / lb;
    float c = std::clamp(glm::dot(ua, ub), -1.0f, 1.0f);
    float theta = std::acos(c);
    // Length is blended apart from direction: (2,0,0) to (0,4,0) at 0.5 points 45 degrees between
    // them with length 3.
    float len = la + (lb - la) * t;
    if (theta < 1e-5f) return Normalize(glm::mix(ua, ub, t)) * len;
    Vec3 axis;
    if (kPi - theta < 1e-5f)
    {
        // Opposite directions: any perpendicular axis will do.
        axis = std::abs(ua.x) < 0.9f ? glm::cross(ua, Vec3(1, 0, 0)) : glm::cross(ua, Vec3(0, 1, 0));
    }
    else
        axis = glm::cross(ua, ub);
    Quat r = glm::angleAxis(theta * t, glm::normalize(axis));
    return (r * ua) * len;
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta)
{
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

Quat AngleAxis(float degrees, Vec3 axis)
{
    Vec3 n = Normalize(axis);
    if (n == Vec3(0)) return Identity();
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return Quat(std::cos(half), n.x * s, n.y * s, n.z * s);
}

Quat Euler(float x, float y, float z)
{
    // Applied to a vector, z turns first, then x, then y; EulerAngles relies on this order.
    return AngleAxis(y, {0, 1, 0}) * AngleAxis(x, {1, 0, 0}) * AngleAxis(z, {0, 0, 1});
}

Vec3 EulerAngles(Quat q)
{
    q = Normalize(q);
    // Rotation matrix of q = Ry * Rx * Rz; element m[row][col].
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float m12 = 2 * (y * z - w * x); // row 1, col 2
    // m12 is -sin(x) for this order. The elements read in the first branch carry a factor cos(x),
    // which cancels inside atan2; near 90 degrees it vanishes, hence the second branch.
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::abs(sx) < 0.99999f)
    {
        ex = std::asin(sx);
        const float m02 = 2 * (x * z + w * y);
        const float m22 = 1 - 2 * (x * x + y * y);
        const float m10 = 2 * (x * y + w * z);
        const float m11 = 1 - 2 * (x * x + z * z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    }
    else
    {
        // Gimbal lock: z is folded into y.
        ex = sx > 0 ? kPi * 0.5f : -kPi * 0.5f;
        const float m20 = 2 * (x * z - w * y);
        const float m00 = 1 - 2 * (y * y + z * z);
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {Repeat360(ex * kRad2Deg), Repeat360(ey * kRad2Deg), Repeat360(ez * kRad2Deg)};
}

float Angle(Quat a, Quat b)
{
    float d = std::min(std::abs(Dot(a, b)), 1.0f);
    // The dot product is the cosine of half the angle, hence the doubling: rotations 90 degrees
    // apart give 0.7071, whose acos is 45. Gaps below about 0.16 degrees count as 0.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat SlerpUnclamped(Quat a, Quat b, float t)
{
    float d = Dot(a, b);
    if (d < 0)
    {
        b = -b;
        d = -d;
    }
    // sin(theta) nears zero here, so a normalized straight blend replaces the division by it.
    if (d > 0.9995f)
        return Normalize(
            Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
    float theta = std::acos(std::min(d, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Normalize(
        Quat(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb));
}

Quat Slerp(Quat a, Quat b, float t)
{
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quat Lerp(Quat a, Quat b, float t)
{
    t = Clamp01(t);
    if (Dot(a, b) < 0) b = -b;
    return Normalize(
        Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
}

Quat Normalize(Quat q)
{
    float len = std::sqrt(Dot(q, q));
    if (len < 1e-12f) return Identity();
    return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

Quat Inverse(Quat q)
{
    return glm::inverse(q);
}

Quat LookRotation(Vec3 forward, Vec3 up)
{
    Vec3 f = Normalize(forward);
    if (f == Vec3(0)) return Identity();
    Vec3 r = glm::cross(up, f); // left-handed: right = up x forward
    if (glm::length(r) < 1e-6f)
    {
        // Up parallel to forward: pick any perpendicular right.
        r = glm::cross(std::abs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    // The given up is only a hint; recomputing it makes the axes perpendicular. Forward (0,0,1)
    // with up (0,1,0) gives r = (1,0,0) and u = (0,1,0).
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: x, y, z axes
    return Normalize(glm::quat_cast(m));
}

Quat FromToRotation(Vec3 from, Vec3 to)
{
    Vec3 a = Normalize(from), b = Normalize(to);
    if (a == Vec3(0) || b == Vec3(0)) return Identity();
    float c = glm::dot(a, b);
    if (c > 1.0f - 1e-6f) return Identity();
    if (c < -1.0f + 1e-6f)
    {
        Vec3 axis = glm::cross(std::abs(a.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0), a);
        return AngleAxis(180.0f, axis);
    }
    // The returns above keep c strictly inside -1 to 1, so acos needs no clamp and the cross
    // product is not zero.
    return AngleAxis(std::acos(c) * kRad2Deg, glm::cross(a, b));
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees)
{
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // Rotations 90 degrees apart with maxDegrees 30 give t = 1/3. A negative maxDegrees turns away
    // from the target, as t has no lower limit.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Mat4 TRS(Vec3 t, Quat r, Vec3 s)
{
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns makes the matrix scale first, then rotate, then translate.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1.0f);
    return m;
}

Vec3 MultiplyPoint(const Mat4& m, Vec3 p)
{
    Vec4 r = m * Vec4(p, 1.0f);
    return r.w != 0.0f ? Vec3(r) / r.w : Vec3(r);
}
Vec3 MultiplyPoint3x4(const Mat4& m, Vec3 p)
{
    return Vec3(m * Vec4(p, 1.0f));
}
Vec3 MultiplyVector(const Mat4& m, Vec3 v)
{
    return Vec3(m * Vec4(v, 0.0f));
}

Rgba Lerp(Rgba a, Rgba b, float t)
{
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void Bounds::Encapsulate(Vec3 p)
{
    Vec3 mn = glm::min(Min(), p), mx = glm::max(Max(), p);
    *this = FromMinMax(mn, mx);
}

bool Plane::Raycast(const Ray& r, float& enter) const
{
    float denom = glm::dot(r.direction, normal);
    // Solves dot(origin + enter * direction, normal) + distance = 0. With normal (0,1,0), distance
    // -2 and a ray from y = 5 along (0,-1,0), enter is -3 / -1 = 3.
    float num = -glm::dot(r.origin, normal) - distance;
    if (std::abs(denom) < 1e-7f)
    {
        enter = 0;
        return false;
    }
    enter = num / denom;
    // A plane behind the origin answers false but leaves a negative enter. The value counts in
    // lengths of direction, so it is a distance only for a unit direction.
    return enter > 0;
}
} // namespace Math
