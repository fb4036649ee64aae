#pragma once
// EditorUi: the editors' tool panels, drawn with Dear ImGui over the game's picture in the same window.
//
// One EditorUi component lives in an editor scene. Every frame (in LateUpdate, after the editor's
// components ran) it hands ImGui this frame's engine input — pointer, buttons, wheel, keys and the
// UTF-8 text of SDL's text events (so input methods work) — draws every registered panel in
// registration order, and turns ImGui's triangles into UiDrawData, which the renderer draws over the
// 3D views and the game UI (Engine::SetOverlayDrawSource). There is no ImGui renderer backend: the
// same code runs in a window, headless and in tests.
//
// Adding a panel. Panels bind widgets to the operations of the component that owns the state; they
// hold no state of their own. A panel disappears with its owner component.
//
//     m_ui->AddPanel({"Trace", {10, 10}, {280, 160}}, this, [this](EditorUi& ui) {
//         if (ui.Button("Trace picture")) m_tracer->TraceImageAndAutoScale();
//         ui.Text("%d points", m_editor->GetTracePointCount());
//     });
//
// Use EditorUi's widget calls (Button, Checkbox, SliderFloat, InputText, Image, ...) inside a panel:
// each records its rectangle under "<panel title>/<label>", which is how a test or the built-in
// designer finds it. Any other ImGui call works inside a panel too.
//
// Driving it from a test (headless, see EditorUiDriver.h):
//
//     EditorUiDriver drive(engine, *ui);
//     drive.Click("Trace/Trace picture");  // pointer onto the widget, press, release, a frame each
//     drive.Type("Birdhouse");             // as SDL text events
//     drive.Shortcut(Key::Z, {Key::LeftCtrl});
#include "engine/core/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/UiDrawData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct ImGuiContext;
class Texture2D;

/// Where a panel starts and how large it is, in window pixels from the top-left corner. A negative x
/// or y counts from the right or bottom edge. The designer may move and resize panels afterwards.
struct EditorPanelDesc
{
    std::string title;
    Vec2 position{10, 10};
    Vec2 size{300, 200};
    /// Panel shown only while this answers true (none: always).
    std::function<bool()> visible;
    /// Pinned panels cannot be moved, resized or collapsed (dialogs, tool strips).
    bool pinned = false;
    /// Called every frame before a pinned panel is placed, with the window size in pixels: lets a
    /// panel follow the window (none: position and size stay as given).
    std::function<void(EditorPanelDesc&, Vec2 windowSize)> layout;
};

class EditorUi : public Component, public IUiDrawSource
{
public:
    using PanelFn = std::function<void(EditorUi&)>;

    /// The EditorUi of the running editor scene (the last one enabled), or nullptr.
    static EditorUi* Current();

    /// Adds a panel drawn every frame after those added before it, until `owner` is destroyed (or
    /// RemovePanel). Returns an id for RemovePanel. A second panel of the same title replaces the first.
    int AddPanel(EditorPanelDesc desc, const Component* owner, PanelFn draw);
    void RemovePanel(int id);
    bool HasPanel(const std::string& title) const;
    /// Titles of the panels drawn in the last frame, in drawing order.
    const std::vector<std::string>& DrawnPanels() const { return m_drawnPanels; }

    /// Did ImGui take the pointer (it is over a panel or a widget is held) or the keyboard (a text
    /// field has focus) in the last frame? Scene tools ignore the pointer and keys then.
    bool WantsPointer() const { return m_wantsPointer; }
    bool WantsKeyboard() const { return m_wantsKeyboard; }

    // ---- widgets (inside a panel's callback) ----
    bool Button(const std::string& label, bool enabled = true);
    bool Checkbox(const std::string& label, bool* value, bool enabled = true);
    /// Returns true on the frame the value changed.
    bool SliderFloat(const std::string& label, float* value, float min, float max,
                     const char* format = "%.2f");
    /// A single-line text field over `text` (UTF-8). Returns true when the text changed.
    bool InputText(const std::string& label, std::string* text);
    /// A selectable line (lists); true when clicked.
    bool Selectable(const std::string& label, bool selected);
    /// Shows a texture `size` pixels large (rows bottom-up as Texture2D holds them); as a button
    /// (true when clicked) or, with `button` false, as a plain picture.
    bool Image(const std::string& label, const std::shared_ptr<Texture2D>& texture, Vec2 size,
               bool button = true);
    /// A free area of the panel for a scene view or a canvas; answers its rectangle (window pixels,
    /// origin bottom-left, as the engine's pointer) and records it under `label`.
    Rect Canvas(const std::string& label, Vec2 size);
    void Text(const char* format, ...);
    /// Text in a colour (warnings: yellow, errors: red).
    void ColoredText(Rgba color, const char* format, ...);
    void Separator();
    void SameLine();

    /// Rectangle of a widget or panel ("<panel>/<label>", or "<panel>" for the whole panel) as drawn in
    /// the last frame, in window pixels with the origin bottom-left; none if it was not drawn.
    std::optional<Rect> ItemRect(const std::string& path) const;
    /// Every recorded item of the last frame (for messages that list what exists).
    std::vector<std::string> ItemPaths() const;

    // ---- Component ----
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    // ---- IUiDrawSource: the last frame's panels as triangles (built on demand) ----
    const UiDrawData* BuildDrawData() override;

private:
    struct Panel
    {
        int id;
        EditorPanelDesc desc;
        Handle<Component> owner;
        bool hasOwner;
        PanelFn draw;
    };
    void FeedInput();
    void DrawPanels();
    void Record(const std::string& label);
    void* TextureId(const std::shared_ptr<Texture2D>& texture);

    ImGuiContext* m_context = nullptr;
    std::vector<Panel> m_panels;
    int m_nextId = 1;
    std::vector<std::string> m_drawnPanels;
    std::string m_currentPanel;
    std::unordered_map<std::string, Rect> m_items, m_building;
    std::shared_ptr<Texture2D> m_fontTexture;
    std::vector<std::shared_ptr<Texture2D>> m_frameTextures; // ImTextureID = index + 1
    UiDrawData m_drawData;
    size_t m_batchesUsed = 0;
    bool m_frameRendered = false, m_drawDataBuilt = false;
    bool m_wantsPointer = false, m_wantsKeyboard = false;
    float m_height = 0;
    std::vector<int> m_remap; // scratch of the conversion: ImGui vertex -> batch vertex
};
