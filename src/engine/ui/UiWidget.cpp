/*
 * Packs quads into batches of vertices and indices, and works out a widget's world corners and its
 * alpha through the tree. A quad joins the last batch while texture, coverage and clip match.
 * Batches therefore keep the order of the calls.
 */
#include "engine/ui/UiWidget.h"

#include "engine/scene/SceneObject.h"

void UiGeometry::AddQuad(const std::shared_ptr<Texture2D>& texture, bool coverage, const Vec2 p[4],
                         const Vec2 uv[4], const Rgba c[4])
{
    if (c[0].a <= 0 && c[1].a <= 0 && c[2].a <= 0 && c[3].a <= 0) return;
    UiBatch* b = m_out.batches.empty() ? nullptr : &m_out.batches.back();
    const bool clip = m_clip != nullptr;
    // Only the last batch is compared: textures A, B, A give three batches, as joining the first
    // would put the third quad before the second.
    if (!b || b->texture != texture || b->alphaIsCoverage != coverage || b->hasClip != clip ||
        (clip && !(b->clip == *m_clip)))
    {
        m_out.batches.emplace_back();
        b = &m_out.batches.back();
        b->texture = texture;
        b->alphaIsCoverage = coverage;
        b->hasClip = clip;
        if (clip) b->clip = *m_clip;
        b->vertices.reserve(256);
        b->indices.reserve(384);
    }
    // Indices are relative to the batch: its second quad has base 4.
    const auto base = uint32_t(b->vertices.size());
    for (int i = 0; i < 4; ++i)
        b->vertices.push_back({p[i], uv[i], c[i]});
    // Clockwise as seen on screen (y up): 0 bottom-left, 3 top-left, 2 top-right.
    const uint32_t idx[6] = {base, base + 3, base + 2, base, base + 2, base + 1};
    b->indices.insert(b->indices.end(), idx, idx + 6);
    ++m_quads;
}

void UiWidget::WorldCorners(Vec3 out[4]) const
{
    Rect r = LocalRect();
    const Transform& t = GetTransform();
    out[0] = t.TransformPoint({r.x, r.y, 0});
    out[1] = t.TransformPoint({r.x + r.width, r.y, 0});
    out[2] = t.TransformPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = t.TransformPoint({r.x, r.y + r.height, 0});
}

float UiWidget::FinalAlpha() const
{
    float a = color.a;
    for (SceneObject* o = Object().Parent(); o; o = o->Parent())
    {
        if (auto* w = o->GetComponent<UiWidget>(); w && w->Enabled()) a *= w->color.a;
        if (auto* p = o->GetComponent<UiPanel>(); p && p->Enabled()) a *= p->alpha;
    }
    // The loop began at the parent, so a panel on this same object is still uncounted.
    if (auto* p = Object().GetComponent<UiPanel>(); p && p->Enabled()) a *= p->alpha;
    return a;
}
