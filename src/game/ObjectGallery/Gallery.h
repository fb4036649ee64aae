#pragma once
// The gallery of finished objects.
#include <string>

namespace Tollendal::Joinwright::ObjectGallery
{
class Gallery
{
public:
    /// A level's object is finished: the gallery records it. Does nothing while no gallery exists.
    static void OnLevelCompleted(const std::string& levelName);
};
} // namespace Tollendal::Joinwright::ObjectGallery
