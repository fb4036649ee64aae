/*
 * Registers the reveal burst's builder only while its path is free, so an earlier registration
 * stays.
 */
#include "game/templates/FxTemplates.h"

#include "game/Looks/GameLooks.h"

#include "engine/scene/Templates.h"

void RegisterFxTemplates()
{
    if (!Templates::Exists("FX/FX_FinalPieceUnlock"))
        Templates::Register("FX/FX_FinalPieceUnlock",
                            GameLooks::BuildFinalPieceUnlockFx); // the look lives with the looks
}
