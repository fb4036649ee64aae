#pragma once
// The board plane of a 3D vector: (x, z).
#include "engine/math/Math.h"

namespace Vector3Extension
{
inline Vec2 XZ(Vec3 myVec)
{
    return {myVec.x, myVec.z};
}
} // namespace Vector3Extension
