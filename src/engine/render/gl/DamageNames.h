#pragma once
// What a frame shows, told to its FrameDamage: every renderer where the cameras show it, the drop
// shadows when they were redrawn, and the UI. No GL calls.
#include "engine/render/gl/DrawList.h"
#include "engine/render/gl/FrameDamage.h"
#include "engine/render/gl/FrameDecisions.h"
#include "engine/render/gl/GlShadows.h"

#include <vector>

struct UiDrawData;

/// Names the frame's renderers (those `signatures` holds) in the pixel boxes the cameras `views`
/// show them in, the shadows' footprints when `shadows` redrew them (`footprints` is scratch), and
/// the UI.
void NameWhatIsDrawn(FrameDamage& damage, const std::vector<CameraView>& views,
                     const FrameSignature& signatures, const GlShadows& shadows,
                     std::vector<GlShadows::Footprint>& footprints, const UiDrawData* uiData);
