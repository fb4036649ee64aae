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

/// How finely a screw is built. On the board a head is some 20-40 pixels across and up to two dozen
/// are in view, each paid for twice (the picture and the drop shadow): 16 sides keep the outline
/// within a third of a pixel of a circle there. Close-ups (previews, the shop) use the fine build.
enum class ScrewDetail
{
    Board,
    Close,
};

std::shared_ptr<Mesh> BuildScrewHead(ScrewHead kind, ScrewDetail detail = ScrewDetail::Board);
std::shared_ptr<Mesh> BuildScrewBody(ScrewDetail detail = ScrewDetail::Board);
/// Coarse stand-ins that the drop shadows are made from: an eight-sided puck the size of any head
/// (its shadow is a few blurred texels), and a six-sided shank.
std::shared_ptr<Mesh> BuildScrewHeadShadow();
std::shared_ptr<Mesh> BuildScrewBodyShadow();
} // namespace GameLooks
