#include "game/ObjectGallery/Gallery.h"

namespace Tollendal::Joinwright::ObjectGallery
{
void Gallery::OnLevelCompleted(const std::string& levelName)
{
    // No gallery component exists yet in any scene: there is nothing to record into.
    (void)levelName;
}
} // namespace Tollendal::Joinwright::ObjectGallery
