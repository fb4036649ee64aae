#pragma once
// Traces the chosen picture: takes the picture's outline (PictureOutline, picture units), scales it
// by the slider's factor into trace units and hands it to the vector object editor.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Texture2D;

namespace Tollendal::Joinwright::Editor
{
class OutlineTracer : public Component
{
public:
    /// The UI image that shows the picture: the picture and the height of its rectangle.
    struct UiImage
    {
        std::shared_ptr<Texture2D> picture;
        std::string name;          ///< the picture's file name
        float rectHeight = 512.0f; ///< UI units
    };
    struct UiSlider
    {
        float minValue = 10.0f; ///< the editor's smallest factor
        float maxValue = 200.0f;
        float value = 100.0f;
    };

    UiImage m_ImageToTrace;
    UiSlider m_ScaleSlider;
    std::vector<std::function<void(const std::vector<Vec2>&, float)>> m_OnNewTracePoints;
    /// The last traced points, scaled. The event passes this list itself; listeners copy it.
    std::vector<Vec2> m_Points;

    /// Shows a picture (the chooser calls it) and takes its outline; `why` is set when the picture
    /// has none. Forgets the last trace.
    void SetPicture(std::shared_ptr<Texture2D> picture, const std::string& name);
    /// The trace button: choose a starting factor, set up the slider and trace. Does nothing but
    /// report without a picture or an outline.
    void TraceImageAndAutoScale();
    /// The slider: re-trace with its value, if something was traced before.
    void OnSliderMoved();
    bool HasTraced() const { return m_Traced; }
    /// The picture's outline shape (picture units; empty when the picture has none).
    const std::vector<Vec2>& PictureOutlinePoints() const { return m_Outline; }
    /// Why the last picture cannot be traced ("" when it can).
    const std::string& Problem() const { return m_Problem; }

private:
    void TraceImage(float scaleFactor);
    std::vector<Vec2> m_Outline;
    std::string m_Problem;
    bool m_Traced = false;
};
} // namespace Tollendal::Joinwright::Editor
