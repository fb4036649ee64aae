/*
 * Implements the interactive widgets, which turn pointer events into state, show that state on a
 * target widget and then run the bound handlers. Buttons, toggles and progress bars report through
 * UiCallbackList, while drag items and event listeners call plain function slots. Toggles find the
 * others of their group through one static list, which they join in Awake and leave in OnDestroy.
 * Buttons and toggles each publish the instance whose handlers are running in a static pointer. A
 * drag item and its parent grid work together: the grid leaves a dragged child alone and lays it
 * out again at the release.
 */
#include "engine/ui/UiControls.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiRoot.h"

#include <algorithm>
#include <cmath>

// ---- callbacks ----

void UiCallbackList::Add(std::function<void()> f)
{
    // An empty function is dropped here, because Invoke takes an entry without one to be a method
    // call.
    if (f) m_entries.push_back({std::move(f), {}, {}});
}

void UiCallbackList::Add(Component* target, std::string method)
{
    m_entries.push_back({{}, Handle<Component>(target), std::move(method)});
}

void UiCallbackList::Invoke() const
{
    // Handlers added during the run wait for the next Invoke, and those removed during it still
    // run this time.
    const auto entries = m_entries; // a handler may change the list
    for (const Entry& e : entries)
    {
        if (e.fn)
        {
            e.fn();
            continue;
        }
        Component* c = e.target.Get();
        if (!c) continue; // its object is gone
        const MessageEntry* m = c->Messages().Find(e.method);
        if (!m)
        {
            Log::Error(Cat("[UI] ", c->Object().Name(), " has no handler named ", e.method,
                           "; add it to the component's message table"));
            continue;
        }
        m->call(c, Value());
    }
}

// ---- button ----

UiButton* UiButton::s_current = nullptr;

UiWidget* UiButton::Target() const
{
    // Looked up at each use, so the button falls back to its own object's widget whenever the
    // handle yields nothing.
    if (UiWidget* w = target.Get()) return w;
    return Object().GetComponent<UiWidget>();
}

void UiButton::Start()
{
    if (UiWidget* w = Target())
    {
        // The untinted colour is taken once, here. SetUsable before Start only records the state,
        // since Refresh waits for m_hasBase; the Refresh below then shows it.
        m_baseColor = w->color;
        m_hasBase = true;
        if (auto* s = dynamic_cast<UiSprite*>(w); s && normalSprite.empty()) normalSprite = s->SpriteName();
    }
    Refresh();
}

void UiButton::OnDisable()
{
    // Ends the press here, so the button does not come back looking pressed when it is enabled
    // again.
    m_pressed = false;
    Refresh();
}

void UiButton::SetUsable(bool usable)
{
    m_usable = usable;
    if (!usable) m_pressed = false;
    Refresh();
}

void UiButton::Refresh()
{
    UiWidget* w = Target();
    if (!w || !m_hasBase) return;
    // Keep the alpha tweens give the widget; the state only changes the tint.
    const float a = w->color.a;
    Rgba tint = !m_usable ? disabledTint : (m_pressed ? pressedTint : Rgba::White());
    // The tint multiplies the stored base, not the current colour, so repeated calls do not darken
    // it further: a base red of 0.5 pressed at 0.82 gives 0.41 each time.
    w->color = {m_baseColor.r * tint.r, m_baseColor.g * tint.g, m_baseColor.b * tint.b, a};
    if (auto* s = dynamic_cast<UiSprite*>(w))
    {
        const std::string& name = !m_usable ? disabledSprite : (m_pressed ? pressedSprite : normalSprite);
        // A state without a sprite of its own goes back to the normal one, or the sprite of the
        // previous state would stay.
        if (!name.empty())
            s->SetSprite(name);
        else if (!normalSprite.empty())
            s->SetSprite(normalSprite);
    }
}

void UiButton::OnUiPress(bool down)
{
    m_pressed = down && m_usable;
    Refresh();
}

void UiButton::OnUiClick()
{
    if (!m_usable) return;
    // A handler may click another button; restoring the outer one keeps Current() right for the
    // handlers that follow.
    UiButton* previous = s_current;
    s_current = this;
    onClick.Invoke();
    s_current = previous;
}

// ---- toggle ----

UiToggle* UiToggle::s_current = nullptr;

namespace
{
// Holds raw pointers in Awake order, so each toggle must be taken out in OnDestroy.
std::vector<UiToggle*>& Toggles()
{
    static std::vector<UiToggle*> v;
    return v;
}
} // namespace

void UiToggle::Awake()
{
    Toggles().push_back(this);
    ShowState();
}

void UiToggle::Start()
{
    // Silent for the whole group. If two toggles of a group have startsActive, the one started
    // last stays on.
    if (startsActive && !m_value) Set(true, false);
    ShowState();
}

void UiToggle::OnDestroy()
{
    std::erase(Toggles(), this);
}

UiToggle* UiToggle::ActiveInGroup(int g)
{
    // Group 0 or below means ungrouped, so such toggles are not matched with each other.
    if (g <= 0) return nullptr;
    for (UiToggle* t : Toggles())
        if (t->group == g && t->m_value && t->IsAlive()) return t;
    return nullptr;
}

void UiToggle::ShowState()
{
    if (UiWidget* w = activeSprite.Get()) w->SetAlpha(m_value ? 1.0f : 0.0f);
}

void UiToggle::Set(bool value, bool notify)
{
    if (value == m_value) return;
    if (value && group > 0)
    {
        // The others of the group go off first, so a handler that reads the group sees one on.
        auto all = Toggles();
        // Handles, because an onChange run by the loop below may destroy a toggle still waiting in
        // the list.
        std::vector<Handle<UiToggle>> others;
        for (UiToggle* t : all)
            if (t != this && t->group == group && t->m_value) others.emplace_back(t);
        for (auto& h : others)
            if (UiToggle* t = h.Get()) t->Set(false, notify);
    }
    // With A on, B.Set(true) first runs A's onChange while neither is on, then turns B on and runs
    // B's.
    m_value = value;
    ShowState();
    if (!notify) return;
    UiToggle* previous = s_current;
    s_current = this;
    onChange.Invoke();
    s_current = previous;
}

void UiToggle::OnUiClick()
{
    if (group > 0 && m_value) return; // a group always keeps one on
    Set(!m_value);
}

// ---- progress bar ----

void UiProgressBar::SetValue(float v)
{
    if (!(v >= 0)) v = 0; // also not a number
    v = std::min(v, 1.0f);
    const bool changed = v != m_value;
    m_value = v;
    // Shown even when unchanged, so a foreground bound later catches up; onChange runs only for a
    // new clamped value.
    ShowValue();
    if (changed) onChange.Invoke();
}

void UiProgressBar::ShowValue()
{
    UiSprite* s = foreground.Get();
    if (!s) return;
    if (s->type == UiSpriteType::Sliced)
    {
        // A sliced bar keeps its round ends: it grows from its left edge.
        if (m_fullWidth < 0)
        {
            // Taken once, while m_fullWidth is still negative. Width 200, pivot 0.5 and x 100 give
            // a left edge of 0; at value 0.25 the width is 50 and x is 0 + 0.5 * 50 = 25, so the
            // bar spans 0 to 50.
            m_fullWidth = s->size.x;
            m_left = s->GetTransform().LocalPosition().x - s->pivot.x * m_fullWidth;
        }
        const float w = m_fullWidth * m_value;
        s->size.x = w;
        Vec3 p = s->GetTransform().LocalPosition();
        s->GetTransform().SetLocalPosition({m_left + s->pivot.x * w, p.y, p.z});
        return;
    }
    if (s->type != UiSpriteType::Filled) s->type = UiSpriteType::Filled;
    s->fillAmount = m_value;
}

// ---- grid ----

std::vector<SceneObject*> UiGrid::LaidOutChildren() const
{
    std::vector<SceneObject*> out;
    const SceneObject& o = Object();
    for (int i = 0; i < o.ChildCount(); ++i)
    {
        SceneObject* c = o.Child(i);
        if (!c->IsAlive() || c->IsDestroyQueued()) continue;
        if (hideInactive && !c->ActiveSelf()) continue;
        out.push_back(c);
    }
    // Names compare as text, so "item10" comes before "item2"; equal names keep their sibling
    // order.
    if (sortByName)
        std::stable_sort(out.begin(), out.end(),
                         [](SceneObject* a, SceneObject* b) { return a->Name() < b->Name(); });
    return out;
}

void UiGrid::Reposition()
{
    // Drops a pending RepositionLater. An override must clear this too, or LateUpdate would lay
    // out every frame.
    m_later = false;
    std::vector<SceneObject*> kids = LaidOutChildren();
    const int n = int(kids.size());
    if (n == 0) return;
    const int perLine = maxPerLine > 0 ? std::min(maxPerLine, n) : n;
    // Rounds up: 7 children at 3 per line make (7 + 2) / 3 = 3 lines. The early return for no
    // children keeps perLine above 0.
    const int lines = (n + perLine - 1) / perLine;
    const bool horizontal = arrangement == UiGridArrangement::Horizontal;
    const int cols = horizontal ? perLine : lines;
    const int rows = horizontal ? lines : perLine;
    for (int i = 0; i < n; ++i)
    {
        int col = horizontal ? i % perLine : i / perLine;
        int row = horizontal ? i / perLine : i % perLine;
        // Three columns 200 wide with pivot 0.5 land at -200, 0 and 200. Row 0 is the top one, as
        // y falls with the row.
        float x = (float(col) - float(cols - 1) * pivot.x) * cellWidth;
        float y = (float(rows - 1) * (1 - pivot.y) - float(row)) * cellHeight;
        SceneObject* c = kids[size_t(i)];
        // A dragged child is not moved but still takes up its cell, so the others do not close the
        // gap.
        if (auto* d = c->GetComponent<UiDragDropItem>(); d && d->IsDragging()) continue;
        Vec3 p = c->GetTransform().LocalPosition();
        c->GetTransform().SetLocalPosition({x, y, p.z});
    }
}

void UiGrid::LateUpdate()
{
    if (m_later) Reposition();
}

// ---- drag and drop ----

void UiDragDropItem::OnUiDragStart(Vec2 pointer)
{
    m_dragging = true;
    m_startLocal = GetTransform().LocalPosition();
    if (onDragDropStart) onDragDropStart(pointer);
}

void UiDragDropItem::OnUiDrag(Vec2 pointer, Vec2 delta)
{
    // OnDisable may have ended the drag already; later moves are then ignored.
    if (!m_dragging) return;
    if (moveWithPointer)
    {
        Vec2 d = delta;
        if (restriction == UiDragRestriction::Horizontal) d.y = 0;
        if (restriction == UiDragRestriction::Vertical) d.x = 0;
        UiRoot* root = UiRoot::Of(Object());
        // Screen pixels become root units, then a world offset: at 100 pixels per unit, 50 pixels
        // move 0.5 units. Without a root, a pixel counts as one unit.
        const float ppu = root ? root->PixelsPerUnit() : 1.0f;
        Vec3 worldDelta = root ? root->GetTransform().TransformVector({d.x / ppu, d.y / ppu, 0})
                               : Vec3(d.x / ppu, d.y / ppu, 0);
        Transform& t = GetTransform();
        t.SetPosition(t.Position() + worldDelta);
    }
    if (onDragDropMove) onDragDropMove(pointer, delta);
}

void UiDragDropItem::OnUiDragEnd(Vec2 pointer, SceneObject* surface)
{
    if (!m_dragging) return;
    // Cleared before the grid is laid out, since Reposition skips a child that is still dragging.
    m_dragging = false;
    if (returnOnRelease)
    {
        GetTransform().SetLocalPosition(m_startLocal);
        if (SceneObject* p = Object().Parent())
            if (auto* g = p->GetComponent<UiGrid>()) g->Reposition();
    }
    // Called last, so the handler finds the object already put back when returnOnRelease is set.
    if (onDragDropEnd) onDragDropEnd(pointer, surface);
}

void UiDragDropItem::OnDisable()
{
    if (!m_dragging) return;
    // Cancels the drag without calling onDragDropEnd or laying out the parent grid.
    m_dragging = false;
    if (returnOnRelease) GetTransform().SetLocalPosition(m_startLocal);
}

// ---- event listener ----

UiEventListener* UiEventListener::Get(SceneObject& object)
{
    if (auto* l = object.GetComponent<UiEventListener>()) return l;
    return object.AddComponent<UiEventListener>();
}

void UiEventListener::OnUiPress(bool down)
{
    // An unset slot must be tested first, because calling an empty std::function throws.
    if (onPress) onPress(&Object(), down);
}

void UiEventListener::OnUiClick()
{
    if (onClick) onClick(&Object());
}

void UiEventListener::OnUiDrag(Vec2, Vec2 delta)
{
    if (onDrag) onDrag(&Object(), delta);
}

void UiEventListener::OnUiDrop(SceneObject* dragged)
{
    if (onDrop) onDrop(&Object(), dragged);
}
