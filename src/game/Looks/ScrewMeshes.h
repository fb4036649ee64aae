#pragma once
// Screw geometry, in board units, around the screw's own y axis (the axis it turns about and sinks
// along). A head sits on y = 0 (its underside) and rises to about 0.06-0.12; its radius is 0.16.
// The body hangs below: from y = 0 down to the tip at y = -0.8, threaded, 0.055 thick.
// Drive recesses are dark inlays on the top (vertex colours), so one material serves a whole screw.
#include "engine/render/Mesh.h"

#include <memory>

namespace GameLooks
{
enum class ScrewHead
{
    SlottedCheese, ///< flat-topped cylinder with a straight slot
    PhillipsPan,   ///< low rounded pan with a cross
    HexWasher,     ///< six-sided head on a washer
    TorxButton,    ///< button dome with a six-lobed star
    SquareFlat,    ///< countersunk flat head with a square socket
    Acorn,         ///< tall polished dome, no drive
};

std::shared_ptr<Mesh> BuildScrewHead(ScrewHead kind);
std::shared_ptr<Mesh> BuildScrewBody();
} // namespace GameLooks
