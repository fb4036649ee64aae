/*
 * Keeps the outline of the chosen picture in picture units and passes it, scaled, to the
 * listeners. Choosing a picture only extracts the outline; the trace button then picks the factor,
 * and slider moves take effect only after that. Every trace starts again from the stored outline,
 * so repeated slider moves do not add up rounding errors.
 */
#include "editor/PuzzleEditor/OutlineTracer.h"

#include "editor/PuzzleEditor/PictureOutline.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace Tollendal::Joinwright::Editor
{
void OutlineTracer::SetPicture(std::shared_ptr<Texture2D> picture, const std::string& name)
{
    m_ImageToTrace.picture = std::move(picture);
    m_ImageToTrace.name = name;
    m_Traced = false;
    m_Outline.clear();
    m_Problem.clear();
    if (!m_ImageToTrace.picture)
    {
        m_Problem = "No picture chosen";
        return;
    }
    PictureOutline::Result r = PictureOutline::Trace(*m_ImageToTrace.picture);
    m_Outline = std::move(r.points);
    if (m_Outline.empty())
    {
        m_Problem = name + ": " + r.message;
        Log::Warning(Cat("[PuzzleEditor] ", m_Problem));
    }
}

void OutlineTracer::TraceImageAndAutoScale()
{
    if (!m_ImageToTrace.picture || m_Outline.empty())
    {
        Log::Warning(Cat("[PuzzleEditor] Nothing to trace: ",
                         m_Problem.empty() ? "choose a picture first" : m_Problem));
        return;
    }
    const float hs = float(m_ImageToTrace.picture->Height());
    const float hr = m_ImageToTrace.rectHeight > 0 ? m_ImageToTrace.rectHeight : hs;
    // Dividing the larger height by the smaller keeps the factor at 100 or more: a picture 1024
    // high in a 512 rectangle gives 200 and a slider maximum of 400, and so does one 256 high.
    const float factor = hs > hr ? 100.0f * hs / hr : 100.0f * hr / hs;
    m_ScaleSlider.maxValue = 2.0f * factor;
    m_ScaleSlider.value = factor; // without notifying the slider's listeners
    TraceImage(factor);
}

void OutlineTracer::OnSliderMoved()
{
    if (!m_Traced) return;
    TraceImage(m_ScaleSlider.value);
}

void OutlineTracer::TraceImage(float scaleFactor)
{
    m_Points = m_Outline;
    for (Vec2& p : m_Points)
        p *= scaleFactor;
    m_Traced = true;
    for (const auto& f : std::vector(m_OnNewTracePoints))
        f(m_Points, scaleFactor);
}
} // namespace Tollendal::Joinwright::Editor
