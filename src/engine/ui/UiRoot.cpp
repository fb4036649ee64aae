/*
 * Maps a hierarchy of UI objects to the screen, builds its draw data and routes touches to it.
 * UiRoot sets how many pixels a UI unit takes; UiCamera turns that into a matrix with the root's
 * origin at the screen centre. Drawing and hit testing share one Walker, so both use the same
 * panels, clips and sort keys, and what is drawn on top is also hit first. Enabled cameras are
 * kept in a global list, which the shared draw source and the touch query go through. Update
 * follows each finger from press to release and sends its events to the object first hit.
 */
#include "engine/ui/UiRoot.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiControls.h"
#include "engine/ui/UiFont.h"

#include <algorithm>
#include <climits>
#include <deque>

// ---- root ----

float UiRoot::ActiveHeight() const
{
    const ScreenState& s = Engine::Get().Screen();
    if (s.width <= 0 || s.height <= 0) return manualHeight;
    // With manualHeight 1920 and minimumWidth 1080, a 1000 x 2000 screen has aspect 0.5 and would
    // be just 960 units wide. The height becomes 1080 / 0.5 = 2160 units, which makes the width
    // 1080.
    const float aspect = float(s.width) / float(s.height);
    // Keep `minimumWidth` units across on screens narrower than manualHeight allows.
    if (minimumWidth > 0 && aspect * manualHeight < minimumWidth) return minimumWidth / aspect;
    return manualHeight;
}

float UiRoot::PixelsPerUnit() const
{
    const float h = ActiveHeight();
    // A height of zero or less falls back to one pixel per unit instead of dividing by it.
    return h > 0 ? float(Engine::Get().Screen().height) / h : 1.0f;
}

Vec2 UiRoot::UiSize() const
{
    const ScreenState& s = Engine::Get().Screen();
    const float ppu = PixelsPerUnit();
    return {float(s.width) / ppu, float(s.height) / ppu};
}

UiRoot* UiRoot::Of(const SceneObject& object)
{
    return object.GetComponentInParent<UiRoot>();
}

// ---- the walk shared by drawing and hit testing ----

namespace
{
// Compared field by field, so a widget's depth counts just within its own panel: a widget of depth
// 100 in a panel of depth 0 stays below one of depth 1 in a panel of depth 5. The order fields
// follow the walk and settle ties, later objects on top.
struct SortKey
{
    int panelDepth = 0;
    uint32_t panelOrder = 0;
    int depth = 0;
    uint32_t order = 0;
    bool operator<(const SortKey& o) const
    {
        if (panelDepth != o.panelDepth) return panelDepth < o.panelDepth;
        if (panelOrder != o.panelOrder) return panelOrder < o.panelOrder;
        if (depth != o.depth) return depth < o.depth;
        return order < o.order;
    }
};

// The clip is in screen pixels, null for none, and points into Walker::clips, so an item must not
// outlive its walker.
struct DrawItem
{
    SortKey key;
    UiWidget* widget;
    float alpha;
    const Rect* clip;
    Mat4 toRoot;
};

// The rectangle is in the object's own frame, while the clip is in screen pixels.
struct HitItem
{
    SortKey key;
    SceneObject* object;
    Rect rect;
    Mat4 toRoot;
    const Rect* clip;
};

// One depth-first pass over a hierarchy that fills draws, hits or both, whichever pointers are
// set. Set the two matrices before calling Walk.
struct Walker
{
    Mat4 rootInverse{1};
    Mat4 rootToScreen{1};
    std::vector<DrawItem>* draws = nullptr;
    std::vector<HitItem>* hits = nullptr;
    const SceneObject* exclude = nullptr;
    // A deque because push_back leaves existing elements where they are; the items and panel
    // states keep pointers to them.
    std::deque<Rect> clips;
    // These counters run on through the whole walk, so sort keys do not depend on the recursion
    // level.
    uint32_t order = 0, panelOrder = 0;

    struct PanelState
    {
        int depth = 0;
        uint32_t order = 0;
        const Rect* clip = nullptr;
    };

    // An object takes hits if it has an enabled pointer handler. A collider that is present but
    // disabled switches it off regardless of the handlers.
    static bool Hittable(const SceneObject& o)
    {
        bool handler = false;
        for (const auto& c : o.Components())
        {
            if (!c->IsAlive()) continue;
            if (auto* col = dynamic_cast<const UiCollider*>(c.get()); col && !col->IsActiveAndEnabled())
                return false;
            if (c->IsActiveAndEnabled() && dynamic_cast<const IUiPointerHandler*>(c.get())) handler = true;
        }
        return handler;
    }

    // alpha and panel are passed by value: what an object changes reaches its children but not its
    // siblings.
    void Walk(const SceneObject& o, float alpha, PanelState panel)
    {
        if (!o.ActiveInHierarchy() || o.IsDestroyQueued() || &o == exclude) return;
        const Mat4 toRoot = rootInverse * o.GetTransform().LocalToWorld();
        UiWidget* first = nullptr;
        const auto* drag = o.GetComponent<UiDragDropItem>();
        // The fresh panelOrder gives each dragged object a group of its own, and the clip it was
        // under still applies.
        if (drag && drag->IsDragging())
            panel = {INT_MAX / 2, ++panelOrder, panel.clip}; // what is dragged is drawn over everything
        // Panels are read in a pass of their own, so a widget listed before the panel on the same
        // object still gets that panel's depth, alpha and clip.
        for (const auto& c : o.Components())
        {
            if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
            if (auto* p = dynamic_cast<UiPanel*>(c.get()))
            {
                // The depth replaces that of an outer panel, while alpha multiplies with it.
                panel.depth = p->depth;
                panel.order = ++panelOrder;
                alpha *= p->alpha;
                if (p->clipping)
                {
                    const Mat4 s = rootToScreen * toRoot;
                    const Rect& r = p->clipRect;
                    Vec3 a = Math::MultiplyPoint3x4(s, {r.x, r.y, 0});
                    Vec3 b = Math::MultiplyPoint3x4(s, {r.x + r.width, r.y + r.height, 0});
                    // A negative scale can swap the two corners, so the minimum and the absolute
                    // difference are taken.
                    Rect cr{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
                    if (panel.clip)
                    {
                        const Rect& q = *panel.clip;
                        float x0 = std::max(cr.x, q.x), y0 = std::max(cr.y, q.y);
                        float x1 = std::min(cr.x + cr.width, q.x + q.width),
                              y1 = std::min(cr.y + cr.height, q.y + q.height);
                        // Nested clips intersect: spans 0 to 100 and 50 to 150 leave 50 to 100.
                        // Spans that do not meet give a size of 0, not a negative one.
                        cr = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
                    }
                    clips.push_back(cr);
                    panel.clip = &clips.back();
                }
            }
        }
        for (const auto& c : o.Components())
        {
            if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
            if (auto* w = dynamic_cast<UiWidget*>(c.get()))
            {
                // The first enabled widget stands for the object: it gives the hit depth, the hit
                // rectangle when no collider has a size, and the alpha passed to the children.
                if (!first) first = w;
                // A widget faded out completely (an overlay at rest) costs nothing to draw.
                if (draws && alpha * w->color.a > 1.0f / 512.0f)
                    draws->push_back(
                        {{panel.depth, panel.order, w->depth, ++order}, w, alpha, panel.clip, toRoot});
            }
        }
        if (hits && Hittable(o))
        {
            Rect r{0, 0, 0, 0};
            bool has = false;
            if (auto* col = o.GetComponent<UiCollider>(); col && col->size != Vec2(0))
            {
                // The collider stores its centre: centre (10, 0) and size (40, 20) span -10 to 30
                // across and -10 to 10 up.
                r = {col->center.x - col->size.x * 0.5f, col->center.y - col->size.y * 0.5f, col->size.x,
                     col->size.y};
                has = true;
            }
            else if (first)
            {
                r = first->LocalRect();
                has = true;
            }
            if (has)
                hits->push_back({{panel.depth, panel.order, first ? first->depth : 0, ++order},
                                 const_cast<SceneObject*>(&o),
                                 r,
                                 toRoot,
                                 panel.clip});
        }
        // Fading a widget fades what lies below it: an incoming alpha of 0.5 and a widget alpha of
        // 0.5 pass 0.25 on.
        const float childAlpha = first ? alpha * first->color.a : alpha;
        for (int i = 0; i < o.ChildCount(); ++i)
            Walk(*o.Child(i), childAlpha, panel);
    }
};

// Joins the draw data of every enabled UI camera for the renderer.
class UiDrawAggregator : public IUiDrawSource
{
public:
    const UiDrawData* BuildDrawData() override
    {
        const auto& cams = UiCamera::All();
        if (cams.empty()) return nullptr;
        // A single camera's data is handed on without copying its batches.
        if (cams.size() == 1) return cams[0]->BuildDrawData();
        m_data.Clear();
        // Batches are joined in the order the cameras were enabled, so a camera enabled later
        // comes after the others.
        for (UiCamera* c : cams)
            if (const UiDrawData* d = c->BuildDrawData())
                m_data.batches.insert(m_data.batches.end(), d->batches.begin(), d->batches.end());
        return &m_data;
    }

private:
    UiDrawData m_data;
};

UiDrawAggregator g_aggregator;
// Not owned: cameras add themselves in OnEnable and take themselves out in OnDisable.
std::vector<UiCamera*> g_cameras;
} // namespace

// ---- camera ----

const std::vector<UiCamera*>& UiCamera::All()
{
    return g_cameras;
}

UiCamera* UiCamera::For(const SceneObject& object)
{
    // An enabled camera under the same root is preferred, wherever it sits there; failing that,
    // the nearest camera on the object or above it is used.
    UiRoot* root = UiRoot::Of(object);
    for (UiCamera* c : g_cameras)
        if (c->Root() == root) return c;
    return object.GetComponentInParent<UiCamera>();
}

UiRoot* UiCamera::Root() const
{
    return UiRoot::Of(Object());
}

void UiCamera::OnEnable()
{
    UiFontLibrary::Get(
        UiFontLibrary::Slot::Latin); // the fonts are found (and missing ones reported) at start-up
    if (std::find(g_cameras.begin(), g_cameras.end(), this) == g_cameras.end()) g_cameras.push_back(this);
    Engine& e = Engine::Get();
    e.SetUiDrawSource(&g_aggregator);
    // The query asks every camera in the list, so it makes no difference which camera installed it
    // last.
    e.Touch().SetOverUiQuery(
        [](Vec2 p)
        {
            for (UiCamera* c : g_cameras)
                if (c->HitTest(p)) return true;
            return false;
        });
    if (!Root())
        Log::Warning(Cat("[UI] The UI camera on ", Object().Name(),
                         " has no UiRoot on its object or above it; using a 1920-unit-tall screen"));
}

void UiCamera::OnDisable()
{
    std::erase(g_cameras, this);
    // Presses are dropped here without any handler call; SetInputEnabled(false) is the path that
    // sends releases.
    m_presses.clear();
    if (g_cameras.empty())
    {
        Engine& e = Engine::Get();
        // Another draw source may have been set meanwhile; it is left in place.
        if (e.UiDrawSource() == &g_aggregator) e.SetUiDrawSource(nullptr);
        e.Touch().SetOverUiQuery(nullptr);
    }
}

Mat4 UiCamera::RootToScreen() const
{
    const ScreenState& s = Engine::Get().Screen();
    UiRoot* root = Root();
    float ppu = root ? root->PixelsPerUnit() : float(s.height) / 1920.0f;
    // Scale and translation only, which the two conversions below rely on. On a 1080 x 1920 screen
    // at one pixel per unit, UI (0, 0) maps to (540, 960).
    Mat4 m(1);
    m[0][0] = ppu;
    m[1][1] = ppu;
    m[3][0] = float(s.width) * 0.5f;
    m[3][1] = float(s.height) * 0.5f;
    return m;
}

Vec2 UiCamera::ScreenToUi(Vec2 screen) const
{
    const Mat4 m = RootToScreen();
    // Inverts the matrix by hand, which needs a non-zero scale.
    return {(screen.x - m[3][0]) / m[0][0], (screen.y - m[3][1]) / m[1][1]};
}

Vec2 UiCamera::UiToScreen(Vec2 ui) const
{
    const Mat4 m = RootToScreen();
    return {ui.x * m[0][0] + m[3][0], ui.y * m[1][1] + m[3][1]};
}

Vec3 UiCamera::OverlayPosition(const Camera& gameCamera, Vec3 worldPos) const
{
    Vec3 s = gameCamera.WorldToScreenPoint(worldPos);
    Vec2 ui = ScreenToUi({s.x, s.y});
    // The UI point is relative to the root, so the root's transform takes it to the world; without
    // a root the camera's own object serves.
    const SceneObject* space = Root() ? &Root()->Object() : &Object();
    Vec3 w = space->GetTransform().TransformPoint({ui.x, ui.y, 0});
    w.z = 0;
    return w;
}

SceneObject* UiCamera::HitTest(Vec2 screen, const SceneObject* exclude) const
{
    const SceneObject& space = Root() ? Root()->Object() : Object();
    std::vector<HitItem> hits;
    Walker w;
    w.rootInverse = space.GetTransform().WorldToLocal();
    w.rootToScreen = RootToScreen();
    w.hits = &hits;
    // The walk skips this object along with its whole subtree.
    w.exclude = exclude;
    w.Walk(space, 1, {});
    const Vec2 ui = ScreenToUi(screen);
    const HitItem* best = nullptr;
    for (const HitItem& h : hits)
    {
        // The clip is compared with the pointer in screen pixels. The rectangle needs the pointer
        // in the object's own frame, so that rotated and scaled objects are tested exactly.
        if (h.clip && !h.clip->Contains(screen)) continue;
        Vec3 local = Math::MultiplyPoint3x4(glm::inverse(h.toRoot), {ui.x, ui.y, 0});
        const Rect& r = h.rect;
        if (local.x < r.x || local.y < r.y || local.x > r.x + r.width || local.y > r.y + r.height) continue;
        // The greatest key is what is drawn last, so the topmost object wins.
        if (!best || best->key < h.key) best = &h;
    }
    return best ? best->object : nullptr;
}

const UiDrawData* UiCamera::BuildDrawData()
{
    m_data.Clear();
    m_lastWidgets = 0;
    m_lastQuads = 0;
    // A disabled camera yields empty data rather than null. The pointer refers to a member that
    // the next call clears and refills.
    if (!IsActiveAndEnabled()) return &m_data;
    const SceneObject& space = Root() ? Root()->Object() : Object();
    std::vector<DrawItem> draws;
    draws.reserve(256);
    Walker w;
    w.rootInverse = space.GetTransform().WorldToLocal();
    w.rootToScreen = RootToScreen();
    w.draws = &draws;
    w.Walk(space, 1, {});
    // The walk yields hierarchy order; drawing needs back to front.
    std::stable_sort(draws.begin(), draws.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
    UiGeometry geo(m_data);
    const float ppu = w.rootToScreen[0][0];
    for (DrawItem& d : draws)
    {
        // The clip points into w.clips, so the walker has to live until this loop ends.
        geo.SetClip(d.clip);
        UiDrawContext ctx{geo, w.rootToScreen * d.toRoot, d.alpha, ppu};
        d.widget->Fill(ctx);
    }
    m_lastWidgets = draws.size();
    m_lastQuads = geo.QuadCount();
    return &m_data;
}

// ---- input ----

void UiCamera::SetInputEnabled(bool enabled)
{
    if (m_inputEnabled == enabled) return;
    m_inputEnabled = enabled;
    // Handlers that saw a press get its end now, since Update returns early while input is off.
    if (!enabled) ReleaseAll();
}

void UiCamera::Deliver(SceneObject* target, const std::function<void(IUiPointerHandler&)>& f) const
{
    if (!target || !target->IsAlive() || !target->ActiveInHierarchy()) return;
    // A handler may destroy or disable components, its own included. The receivers are collected
    // as handles first and each is checked again just before its call.
    std::vector<Handle<Component>> comps;
    for (const auto& c : target->Components())
        if (c->IsAlive() && dynamic_cast<IUiPointerHandler*>(c.get())) comps.emplace_back(c.get());
    for (auto& h : comps)
    {
        Component* c = h.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        f(*dynamic_cast<IUiPointerHandler*>(c));
    }
}

void UiCamera::ReleaseAll()
{
    // The map is emptied before any handler runs, so a handler that switches input off again finds
    // nothing to release twice.
    auto presses = std::move(m_presses);
    m_presses.clear();
    for (auto& entry : presses)
    {
        auto& p = entry.second; // a plain reference: the lambda below captures it
        SceneObject* t = p.target.Get();
        if (!t) continue;
        if (p.dragging) Deliver(t, [&](IUiPointerHandler& h) { h.OnUiDragEnd(p.last, nullptr); });
        // The target is looked up again because the drag-end handler may have destroyed it. No
        // click follows a forced release.
        Deliver(p.target.Get(), [](IUiPointerHandler& h) { h.OnUiPress(false); });
    }
}

void UiCamera::Update()
{
    if (!m_inputEnabled) return;
    const std::vector<Finger> fingers = Engine::Get().Touch().Fingers();
    for (const Finger& f : fingers)
    {
        auto it = m_presses.find(f.id);
        if (f.down && it == m_presses.end())
        {
            Press p;
            // The target is fixed for the whole press, so later events go to it even when the
            // finger leaves it. A press on empty space is stored too, with no target.
            p.target = HitTest(f.screenPosition);
            p.start = p.last = f.screenPosition;
            it = m_presses.emplace(f.id, p).first;
            Deliver(p.target.Get(), [](IUiPointerHandler& h) { h.OnUiPress(true); });
            it = m_presses.find(f.id); // handlers may have switched input off
            if (it == m_presses.end()) continue;
        }
        // A finger that was already down when input was switched on has no entry and is ignored
        // until it goes down again.
        if (it == m_presses.end()) continue;
        Press& p = it->second;
        const Vec2 pos = f.screenPosition;
        SceneObject* t = p.target.Get();
        if (t && t->ActiveInHierarchy())
        {
            if (!p.dragging && glm::length(pos - p.start) > dragThreshold)
            {
                bool wants = false;
                // One handler that wants the drag is enough; otherwise the press can still end as
                // a click, however far the finger moved.
                Deliver(t, [&](IUiPointerHandler& h) { wants = wants || h.WantsDrag(); });
                if (wants)
                {
                    p.dragging = true;
                    // Setting last back to the start makes the first drag step cover the whole
                    // way: from (100, 100) to (130, 100) the delta is (30, 0), so the distance
                    // below the threshold is not lost.
                    p.last = p.start;
                    Deliver(t, [&](IUiPointerHandler& h) { h.OnUiDragStart(p.start); });
                }
            }
            if (p.dragging && pos != p.last)
            {
                const Vec2 delta = pos - p.last;
                Deliver(p.target.Get(), [&](IUiPointerHandler& h) { h.OnUiDrag(pos, delta); });
            }
        }
        p.last = pos;
        if (f.up)
        {
            // Copied and erased before the handlers run, so one that switches input off does not
            // make ReleaseAll end this press again.
            Press done = p;
            m_presses.erase(f.id);
            SceneObject* target = done.target.Get();
            if (!target || !target->ActiveInHierarchy()) continue;
            if (done.dragging)
            {
                // The dragged object is drawn on top and would be hit itself, so it is left out to
                // find what lies beneath.
                SceneObject* surface = HitTest(pos, target);
                // Held as a handle because the drag-end handler may destroy the surface before the
                // drop reaches it.
                Handle<SceneObject> surfaceHandle(surface);
                Deliver(target, [&](IUiPointerHandler& h) { h.OnUiDragEnd(pos, surfaceHandle.Get()); });
                if (SceneObject* s = surfaceHandle.Get())
                    Deliver(s, [&](IUiPointerHandler& h) { h.OnUiDrop(done.target.Get()); });
            }
            Deliver(done.target.Get(), [](IUiPointerHandler& h) { h.OnUiPress(false); });
            // A click needs a press without dragging that ends over the object it began on. The
            // test follows the release call, so it sees any change that handler made.
            if (!done.dragging && done.target.Get() && HitTest(pos) == done.target.Get())
                Deliver(done.target.Get(), [](IUiPointerHandler& h) { h.OnUiClick(); });
        }
    }
    // Fingers that vanished without a release (the touch service was reset).
    for (auto it = m_presses.begin(); it != m_presses.end();)
    {
        bool present =
            std::any_of(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.id == it->first; });
        // erase returns the next entry, which keeps the loop valid. These presses are just
        // forgotten; no handler is called.
        it = present ? std::next(it) : m_presses.erase(it);
    }
}
