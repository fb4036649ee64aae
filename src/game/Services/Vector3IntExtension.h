#pragma once
// The board plane of an integer 3D vector: (x, z).
#include "engine/math/Math.h"

namespace Vector3IntExtension
{
inline Vec2i XZ(Vec3i myVec)
{
    return {myVec.x, myVec.z};
}
} // namespace Vector3IntExtension
