#pragma once
// Interactive widgets: buttons, toggles with groups, progress bars, grids, the drag-and-drop item and
// the event listener that carries press handlers. Handlers bound in templates are UiCallbacks: a
// function, or a method name called on a component through its message table.
#include "engine/scene/Handle.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/UiWidget.h"

#include <functional>
#include <string>
#include <vector>

class UiCallbackList
{
public:
    void Add(std::function<void()> f);
    /// Calls `method` (a handler of target's message table) on the target; an unknown name is
    /// reported when it is called.
    void Add(Component* target, std::string method);
    void Clear() { m_entries.clear(); }
    size_t Size() const { return m_entries.size(); }
    void Invoke() const;

private:
    struct Entry
    {
        std::function<void()> fn;
        Handle<Component> target;
        std::string method;
    };
    std::vector<Entry> m_entries;
};

/// A pressable button: tints its target widget for the pressed and disabled states, optionally swaps
/// the target's sprite, and calls onClick when pressed and released on it.
class UiButton : public Component, public IUiPointerHandler
{
public:
    Handle<UiWidget> target; ///< nullptr: the widget on this object
    Rgba pressedTint{0.82f, 0.82f, 0.82f, 1};
    Rgba disabledTint{0.62f, 0.62f, 0.62f, 0.85f};
    std::string normalSprite, pressedSprite, disabledSprite; ///< "" keeps the sprite
    UiCallbackList onClick;

    /// Whether it takes presses (an unusable button shows its disabled look).
    bool IsUsable() const { return m_usable; }
    void SetUsable(bool usable);
    bool IsPressed() const { return m_pressed; }
    /// The button whose onClick runs now, else nullptr.
    static UiButton* Current() { return s_current; }

    void Start() override;
    void OnDisable() override;
    void OnUiPress(bool down) override;
    void OnUiClick() override;

private:
    UiWidget* Target() const;
    void Refresh();
    Rgba m_baseColor = Rgba::White();
    bool m_hasBase = false;
    bool m_usable = true;
    bool m_pressed = false;
    static UiButton* s_current;
};

/// A two-state switch. Toggles sharing a group number above 0 form a group in which exactly one is
/// on: switching one on switches the others off, and clicking the one that is on keeps it on.
class UiToggle : public Component, public IUiPointerHandler
{
public:
    int group = 0;
    bool startsActive = false;     ///< switched on (silently) before its first frame
    Handle<UiWidget> activeSprite; ///< shown (alpha 1) while on, hidden (alpha 0) while off
    UiCallbackList onChange;

    bool Value() const { return m_value; }
    /// Changes the state; when it changes and `notify`, onChange runs (Current() is this toggle).
    void Set(bool value, bool notify = true);
    /// The toggle whose onChange runs now, else nullptr.
    static UiToggle* Current() { return s_current; }
    /// The toggle of `group` that is on, or nullptr.
    static UiToggle* ActiveInGroup(int group);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnUiClick() override;

private:
    void ShowState();
    bool m_value = false;
    static UiToggle* s_current;
};

/// A bar that shows a value 0-1 through its foreground sprite: a sliced sprite grows from its left
/// edge (its width at the first value is the full bar), any other is drawn Filled to the value.
class UiProgressBar : public Component
{
public:
    Handle<UiSprite> foreground;
    UiCallbackList onChange;

    float Value() const { return m_value; }
    /// Sets the value, clamped to 0-1 (not a number reads as 0).
    void SetValue(float v);
    void Start() override { ShowValue(); }

private:
    void ShowValue();
    float m_value = 0;
    float m_fullWidth = -1, m_left = 0;
};

enum class UiGridArrangement : uint8_t
{
    Horizontal,
    Vertical
};

/// Lays its direct children out in cells, in sibling order, centred on its own position by `pivot`.
class UiGrid : public Component
{
public:
    UiGridArrangement arrangement = UiGridArrangement::Horizontal;
    float cellWidth = 200, cellHeight = 200;
    int maxPerLine = 0; ///< 0: one line
    Vec2 pivot{0.5f, 0.5f};
    bool hideInactive = true;
    bool sortByName = false;

    /// Lays the children out now (skipping those being destroyed or dragged). Layouts of their own
    /// (a grid that fits a box, pages) override it.
    virtual void Reposition();
    /// Lays them out at the end of this frame's late calls.
    void RepositionLater() { m_later = true; }
    /// Children counted by the layout.
    std::vector<SceneObject*> LaidOutChildren() const;

    void Start() override { Reposition(); }
    void LateUpdate() override;

protected:
    bool m_later = false;
};

enum class UiDragRestriction : uint8_t
{
    None,
    Horizontal,
    Vertical
};

/// A widget the player can drag. Its base behaviour moves the object with the pointer (within the
/// restriction), draws it above the rest while dragged and, with returnOnRelease, puts it back where
/// it was at the release (re-laying out a parent grid). After the base behaviour of each step it
/// calls the bound handler: start, every move (pointer and delta in screen pixels), end (the object
/// under the pointer at the release, or nullptr).
class UiDragDropItem : public Component, public IUiPointerHandler
{
public:
    UiDragRestriction restriction = UiDragRestriction::None;
    bool returnOnRelease = true;
    bool moveWithPointer = true;

    std::function<void(Vec2 pointer)> onDragDropStart;
    std::function<void(Vec2 pointer, Vec2 delta)> onDragDropMove;
    std::function<void(Vec2 pointer, SceneObject* surface)> onDragDropEnd;

    /// Binds an object with OnDragDropStart(Vec2), OnDragDropMove(Vec2, Vec2) and
    /// OnDragDropEnd(Vec2, SceneObject*) (held by handle: a destroyed handler is skipped).
    template <class T> void Bind(T* handler)
    {
        Handle<T> h(handler);
        onDragDropStart = [h](Vec2 p)
        {
            if (T* t = h.Get()) t->OnDragDropStart(p);
        };
        onDragDropMove = [h](Vec2 p, Vec2 d)
        {
            if (T* t = h.Get()) t->OnDragDropMove(p, d);
        };
        onDragDropEnd = [h](Vec2 p, SceneObject* s)
        {
            if (T* t = h.Get()) t->OnDragDropEnd(p, s);
        };
    }

    bool IsDragging() const { return m_dragging; }
    bool WantsDrag() const override { return IsActiveAndEnabled(); }
    void OnUiDragStart(Vec2 pointer) override;
    void OnUiDrag(Vec2 pointer, Vec2 delta) override;
    void OnUiDragEnd(Vec2 pointer, SceneObject* surface) override;
    void OnDisable() override;

private:
    bool m_dragging = false;
    Vec3 m_startLocal{0};
};

/// Function slots for the pointer events of its object (the press handler is called with true at
/// the press and false at the release). Get() adds one when the object has none.
class UiEventListener : public Component, public IUiPointerHandler
{
public:
    std::function<void(SceneObject* sender, bool down)> onPress;
    std::function<void(SceneObject* sender)> onClick;
    std::function<void(SceneObject* sender, Vec2 delta)> onDrag;
    std::function<void(SceneObject* sender, SceneObject* dragged)> onDrop;

    static UiEventListener* Get(SceneObject& object);

    void OnUiPress(bool down) override;
    void OnUiClick() override;
    bool WantsDrag() const override { return bool(onDrag); }
    void OnUiDrag(Vec2 pointer, Vec2 delta) override;
    void OnUiDrop(SceneObject* dragged) override;
};
