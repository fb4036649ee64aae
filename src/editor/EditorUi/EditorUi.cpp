/*
 * Runs ImGui inside the engine as an overlay for the editors' panels. Panels are registered with a
 * draw callback; LateUpdate feeds the engine's input to ImGui, calls the callbacks and ends the
 * ImGui frame, and BuildDrawData later turns the result into engine batches on request. The
 * widgets also record their screen rectangles, which can be looked up by path. ImGui counts y from
 * the top and the engine from the bottom, so positions are flipped by the screen height on the way
 * in and out. Each entry point that needs the private ImGui context makes it current and then
 * restores the previous one.
 */
#include "editor/EditorUi/EditorUi.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiFont.h"
#include "game/GameState.h"

#include <imgui.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{
// The overlay enabled last. The session reset clears it, so no pointer from an earlier session is
// handed out.
EditorUi* g_current = nullptr;
const Tollendal::Joinwright::GameStateReset
    kCurrentReset("EditorUi", Tollendal::Joinwright::GameStateKind::Session, [] { g_current = nullptr; });

ImVec2 ToIm(Vec2 v)
{
    return {v.x, v.y};
}

/// Loads a readable font with the accents and signs of the game's languages; ImGui's own small
/// pixel font stands in when none is found.
void AddFonts(ImGuiIO& io)
{
    // Pairs of first and last code point, ended by a zero. The array is static because ImGui keeps
    // the pointer and reads it when the atlas is built, after this function has returned.
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x2000,
                                     0x206F, 0x20A0, 0x20CF, 0x2100, 0x218F, 0};
    std::string path = UiFontLibrary::FindFile("NotoSans-Regular.ttf");
    if (path.empty()) path = UiFontLibrary::FindFile("DejaVuSans.ttf");
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    // An unreadable file is treated like a missing one, so the atlas always has a font.
    if (path.empty() || !io.Fonts->AddFontFromFileTTF(path.c_str(), 17.0f, &cfg, ranges))
        io.Fonts->AddFontDefault();
}
} // namespace

EditorUi* EditorUi::Current()
{
    return g_current;
}

// ---------------------------------------------------------------- lifecycle

void EditorUi::Awake()
{
    // Kept so that another user of ImGui finds its own context current again after this method.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    m_context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // panel places are not kept between runs (and never written beside the game)
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // Long lists of markers pass 65,536 vertices: the draw data is split by vertex offset.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    // KeyMap holds indices into KeysDown, and FeedInput fills that array by engine key number. The
    // two must therefore use the same numbering, or shortcuts and cursor keys in text fields would
    // miss their keys.
    io.KeyMap[ImGuiKey_Tab] = int(Key::Tab);
    io.KeyMap[ImGuiKey_LeftArrow] = int(Key::Left);
    io.KeyMap[ImGuiKey_RightArrow] = int(Key::Right);
    io.KeyMap[ImGuiKey_UpArrow] = int(Key::Up);
    io.KeyMap[ImGuiKey_DownArrow] = int(Key::Down);
    io.KeyMap[ImGuiKey_Home] = int(Key::Home);
    io.KeyMap[ImGuiKey_End] = int(Key::End);
    io.KeyMap[ImGuiKey_Delete] = int(Key::Delete);
    io.KeyMap[ImGuiKey_Backspace] = int(Key::Backspace);
    io.KeyMap[ImGuiKey_Space] = int(Key::Space);
    io.KeyMap[ImGuiKey_Enter] = int(Key::Return);
    io.KeyMap[ImGuiKey_Escape] = int(Key::Escape);
    io.KeyMap[ImGuiKey_A] = int(Key::A);
    io.KeyMap[ImGuiKey_C] = int(Key::C);
    io.KeyMap[ImGuiKey_V] = int(Key::V);
    io.KeyMap[ImGuiKey_X] = int(Key::X);
    io.KeyMap[ImGuiKey_Y] = int(Key::Y);
    io.KeyMap[ImGuiKey_Z] = int(Key::Z);
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 4;
    style.FrameRounding = 3;
    AddFonts(io);

    // The font atlas becomes an engine texture; ImGui's rows (top first) go in as they are, so its
    // texture coordinates address them directly.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    m_fontTexture = std::make_shared<Texture2D>(w, h, false, true);
    m_fontTexture->name = "EditorUi font";
    m_fontTexture->filter = TextureFilter::Bilinear;
    m_fontTexture->wrap = TextureWrap::Clamp;
    // Four bytes per pixel: a 512 by 256 atlas copies 524,288 bytes.
    std::copy(pixels, pixels + size_t(w) * size_t(h) * 4, m_fontTexture->MutableData().begin());
    m_fontTexture->Apply();
    // Zero is kept for the atlas, which is why TextureId starts counting at 1.
    io.Fonts->SetTexID(ImTextureID{}); // id 0: the font atlas
    ImGui::SetCurrentContext(previous);
}

// With several overlays, the one enabled last takes both the current pointer and the engine's draw
// source.
void EditorUi::OnEnable()
{
    g_current = this;
    Engine::Get().SetOverlayDrawSource(this);
}

// Each registration is cleared only if it is still this object's, so disabling an older overlay
// does not cut off a newer one.
void EditorUi::OnDisable()
{
    if (g_current == this) g_current = nullptr;
    Engine& e = Engine::Get();
    if (e.OverlayDrawSource() == this) e.SetOverlayDrawSource(nullptr);
}

void EditorUi::OnDestroy()
{
    if (!m_context) return;
    // ImGui must not be left with a current context that is about to be freed.
    if (ImGui::GetCurrentContext() == m_context) ImGui::SetCurrentContext(nullptr);
    ImGui::DestroyContext(m_context);
    m_context = nullptr;
}

// ---------------------------------------------------------------- panels

int EditorUi::AddPanel(EditorPanelDesc desc, const Component* owner, PanelFn draw)
{
    // The title identifies the ImGui window and starts the recorded paths, so it has to be unique:
    // a panel with a title already in use replaces the old one. The old id then no longer matches
    // a panel.
    std::erase_if(m_panels, [&](const Panel& p) { return p.desc.title == desc.title; });
    const int id = m_nextId++;
    // Whether an owner was given is stored apart from the handle. An empty handle alone could not
    // tell a panel that never had an owner from one whose owner was destroyed, and only the second
    // is to be removed.
    m_panels.push_back({id, std::move(desc), Handle<Component>(const_cast<Component*>(owner)),
                        owner != nullptr, std::move(draw)});
    return id;
}

void EditorUi::RemovePanel(int id)
{
    std::erase_if(m_panels, [id](const Panel& p) { return p.id == id; });
}

bool EditorUi::HasPanel(const std::string& title) const
{
    return std::any_of(m_panels.begin(), m_panels.end(),
                       [&](const Panel& p) { return p.desc.title == title; });
}

// ---------------------------------------------------------------- the frame

void EditorUi::FeedInput()
{
    Engine& e = Engine::Get();
    const InputState& in = e.Input();
    ImGuiIO& io = ImGui::GetIO();
    // The size is kept at 1 or more for a window without area. The height is stored because
    // Record, Canvas and BuildDrawData flip y with the same value that ImGui was given.
    m_height = float(std::max(1, e.Screen().height));
    io.DisplaySize = ImVec2(float(std::max(1, e.Screen().width)), m_height);
    // ImGui requires a positive time step, so a frame of zero length counts as 0.0001 seconds.
    // Unscaled time keeps the panels responsive while the game is paused or slowed.
    io.DeltaTime = std::max(1e-4f, e.Time().unscaledDeltaTime);
    const Vec2 p = in.PointerPosition();
    // On a screen 720 high, a pointer at y 700 from the bottom is at 20 from the top.
    io.MousePos = ImVec2(p.x, m_height - p.y);
    // A press and release within one frame still reaches ImGui as a press (the release follows).
    for (int b = 0; b < 3; ++b)
        io.MouseDown[b] = in.GetMouseButton(b) || in.GetMouseButtonDown(b);
    io.MouseWheel = in.ScrollDelta();
    // Key number 0 is left out. Counting keys pressed this frame as down lets a short tap reach
    // ImGui, as with the mouse buttons.
    for (int k = 1; k < int(Key::Count); ++k)
        io.KeysDown[k] = in.GetKey(Key(k)) || in.GetKeyDown(Key(k));
    io.KeyCtrl = in.GetKey(Key::LeftCtrl) || in.GetKey(Key::RightCtrl);
    io.KeyShift = in.GetKey(Key::LeftShift) || in.GetKey(Key::RightShift);
    io.KeyAlt = in.GetKey(Key::LeftAlt) || in.GetKey(Key::RightAlt);
    if (!in.TextThisFrame().empty()) io.AddInputCharactersUTF8(in.TextThisFrame().c_str());
}

// One whole ImGui frame. The order matters: input must be in place before NewFrame, and the panels
// have to be drawn between NewFrame and Render.
void EditorUi::LateUpdate()
{
    if (!m_context) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_context);
    // Texture ids are places in this list, so it is emptied before the panels draw and then left
    // alone until the next frame, because BuildDrawData still looks ids up in it.
    m_frameTextures.clear();
    FeedInput();
    ImGui::NewFrame();
    DrawPanels();
    ImGui::Render();
    const ImGuiIO& io = ImGui::GetIO();
    m_wantsPointer = io.WantCaptureMouse;
    // The keyboard is claimed only while a text field is being edited, so a focused panel alone
    // does not take keys from the editor.
    m_wantsKeyboard = io.WantTextInput;
    m_frameRendered = true;
    // Makes the next BuildDrawData convert the new frame instead of returning the previous result.
    m_drawDataBuilt = false;
    ImGui::SetCurrentContext(previous);
}

void EditorUi::DrawPanels()
{
    // Rectangles are gathered apart from m_items, so a callback that asks for ItemRect sees the
    // complete previous frame and not a half-filled one.
    m_building.clear();
    m_drawnPanels.clear();
    std::erase_if(m_panels, [](const Panel& p) { return p.hasOwner && !p.owner; });
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // A panel's callback may add or remove panels: walk a copy of the ids.
    std::vector<int> ids;
    ids.reserve(m_panels.size());
    for (const Panel& p : m_panels)
        ids.push_back(p.id);
    for (int id : ids)
    {
        // Looked up anew for each id, since an earlier callback may have removed this panel or
        // made the vector move its elements. A panel added during the walk is first drawn in the
        // next frame.
        auto it = std::find_if(m_panels.begin(), m_panels.end(), [id](const Panel& p) { return p.id == id; });
        if (it == m_panels.end()) continue;
        // An earlier callback in this same walk may have destroyed the owner, after the clean-up
        // above.
        if (it->hasOwner && !it->owner) continue;
        if (it->desc.visible && !it->desc.visible()) continue;
        // The layout callback may change the description, so it runs before the copy that the rest
        // of the step uses.
        if (it->desc.layout) it->desc.layout(it->desc, Vec2(display.x, display.y));
        const EditorPanelDesc desc = it->desc;
        const PanelFn draw = it->draw; // the callback may replace its own panel
        // A negative coordinate measures from the right or bottom edge: with a display 1280 wide,
        // x -10 and a width of 300, the panel starts at 970 and ends 10 before the edge.
        const ImVec2 pos(desc.position.x < 0 ? display.x + desc.position.x - desc.size.x : desc.position.x,
                         desc.position.y < 0 ? display.y + desc.position.y - desc.size.y : desc.position.y);
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings;
        if (desc.pinned)
        {
            flags |= ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse;
            ImGui::SetNextWindowPos(pos);
            ImGui::SetNextWindowSize(ToIm(desc.size));
        }
        else
        {
            // Applied only when the window appears; setting these in every frame would undo the
            // designer's moving and resizing.
            ImGui::SetNextWindowPos(pos, ImGuiCond_Appearing);
            ImGui::SetNextWindowSize(ToIm(desc.size), ImGuiCond_Appearing);
        }
        m_currentPanel = desc.title;
        // Begin returns false for a collapsed window, whose contents are then skipped. End has to
        // follow in either case.
        if (ImGui::Begin(desc.title.c_str(), nullptr, flags)) draw(*this);
        const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
        // The window itself is stored under its bare title, and its items under the title, a slash
        // and their label.
        m_building[desc.title] = Rect{wp.x, m_height - (wp.y + ws.y), ws.x, ws.y};
        ImGui::End();
        m_drawnPanels.push_back(desc.title);
    }
    m_currentPanel.clear();
    // Publishes the finished frame. Items that were not drawn this time are gone from the lookup.
    m_items.swap(m_building);
}

// Reads the rectangle of ImGui's last item, so it must directly follow the widget it belongs to.
// On a screen 720 high, an item from 100 to 120 below the top gets y 600 and height 20. Two items
// with one label in a panel share a path, and the later one wins.
void EditorUi::Record(const std::string& label)
{
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    m_building[m_currentPanel + "/" + label] = Rect{a.x, m_height - b.y, b.x - a.x, b.y - a.y};
}

// Answers from the last finished frame, with no value for an item that was not drawn in it.
std::optional<Rect> EditorUi::ItemRect(const std::string& path) const
{
    auto it = m_items.find(path);
    if (it == m_items.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> EditorUi::ItemPaths() const
{
    std::vector<std::string> out;
    out.reserve(m_items.size());
    for (const auto& [k, v] : m_items)
        out.push_back(k);
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------- widgets

bool EditorUi::Button(const std::string& label, bool enabled)
{
    if (!enabled) ImGui::BeginDisabled();
    const bool pressed = ImGui::Button(label.c_str());
    if (!enabled) ImGui::EndDisabled();
    Record(label);
    return pressed && enabled;
}

bool EditorUi::Checkbox(const std::string& label, bool* value, bool enabled)
{
    if (!enabled) ImGui::BeginDisabled();
    const bool changed = ImGui::Checkbox(label.c_str(), value);
    if (!enabled) ImGui::EndDisabled();
    Record(label);
    return changed && enabled;
}

bool EditorUi::SliderFloat(const std::string& label, float* value, float min, float max, const char* format)
{
    const bool changed = ImGui::SliderFloat(label.c_str(), value, min, max, format);
    Record(label);
    return changed;
}

namespace
{
// ImGui calls this when the text needs another size. Resizing may move the string's storage, so
// Buf has to be pointed at the new address before ImGui writes on.
int GrowString(ImGuiInputTextCallbackData* data)
{
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize)
    {
        auto* s = static_cast<std::string*>(data->UserData);
        s->resize(size_t(data->BufTextLen));
        data->Buf = s->data();
    }
    return 0;
}
} // namespace

bool EditorUi::InputText(const std::string& label, std::string* text)
{
    // The buffer size counts the terminating null, which std::string stores beyond its capacity;
    // hence the extra 1.
    const bool changed = ImGui::InputText(label.c_str(), text->data(), text->capacity() + 1,
                                          ImGuiInputTextFlags_CallbackResize, GrowString, text);
    Record(label);
    return changed;
}

bool EditorUi::Selectable(const std::string& label, bool selected)
{
    const bool clicked = ImGui::Selectable(label.c_str(), selected);
    Record(label);
    return clicked;
}

// Draws a plain picture or a clickable one. Without a texture, a text button of the requested size
// takes its place in both cases, so the layout does not shift.
bool EditorUi::Image(const std::string& label, const std::shared_ptr<Texture2D>& texture, Vec2 size,
                     bool button)
{
    if (!button && texture)
    {
        ImGui::Image(TextureId(texture), ToIm(size), ImVec2(0, 1), ImVec2(1, 0));
        Record(label);
        return false;
    }
    // Each missing picture has the same button text, which would give them the same ImGui id
    // within a panel. The label pushed here keeps them apart.
    ImGui::PushID(label.c_str());
    // Texture2D rows run bottom-up: the top of the picture is v = 1.
    const bool clicked =
        texture ? ImGui::ImageButton(TextureId(texture), ToIm(size), ImVec2(0, 1), ImVec2(1, 0), 2)
                : ImGui::Button("(no picture)", ToIm(size));
    ImGui::PopID();
    Record(label);
    return clicked;
}

// Reserves an area for the caller's own drawing and returns its rectangle in engine coordinates.
// The invisible button takes all three mouse buttons, so a drag that starts here does not move the
// window.
Rect EditorUi::Canvas(const std::string& label, Vec2 size)
{
    ImGui::InvisibleButton(label.c_str(), ToIm(size),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    Record(label);
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    return Rect{a.x, m_height - b.y, b.x - a.x, b.y - a.y};
}

void EditorUi::Text(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ImGui::TextV(format, args);
    va_end(args);
}

void EditorUi::ColoredText(Rgba color, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ImGui::TextColoredV(ImVec4(color.r, color.g, color.b, color.a), format, args);
    va_end(args);
}

void EditorUi::Separator()
{
    ImGui::Separator();
}

void EditorUi::SameLine()
{
    ImGui::SameLine();
}

// Gives a texture used several times in a frame the same id, which lets BuildDrawData join its
// draw commands. The list shares ownership, so a picture the panel lets go of stays alive until
// the frame has been converted.
void* EditorUi::TextureId(const std::shared_ptr<Texture2D>& texture)
{
    // ImGui carries a texture as a pointer-sized id; ours is the picture's place in this frame's
    // list (1, 2, ...), never dereferenced.
    size_t id = 0;
    while (id < m_frameTextures.size() && m_frameTextures[id] != texture)
        ++id;
    if (id == m_frameTextures.size()) m_frameTextures.push_back(texture);
    return reinterpret_cast<void*>(uintptr_t(id + 1)); // NOLINT(performance-no-int-to-ptr)
}

// ---------------------------------------------------------------- draw data

const UiDrawData* EditorUi::BuildDrawData()
{
    // Converts a frame once and hands back the stored result on further calls. The returned data
    // belongs to this object and is overwritten by the next conversion. Null means that no frame
    // has been rendered yet or the context is gone.
    if (!m_context || !m_frameRendered) return nullptr;
    if (m_drawDataBuilt) return &m_drawData;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_context);
    const ImDrawData* dd = ImGui::GetDrawData();
    // Batches are counted instead of cleared, so their vertex and index vectors keep their memory
    // from frame to frame.
    m_batchesUsed = 0;
    UiBatch* batch = nullptr;
    const float h = m_height;
    for (int l = 0; dd && dd->Valid && l < dd->CmdListsCount; ++l)
    {
        const ImDrawList* list = dd->CmdLists[l];
        // For each vertex of the list, its number in the current batch, or -1 while it has not
        // been copied there.
        m_remap.assign(size_t(list->VtxBuffer.Size), -1);
        batch = nullptr; // vertex numbers restart with every list
        for (const ImDrawCmd& cmd : list->CmdBuffer)
        {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            const uintptr_t tid = reinterpret_cast<uintptr_t>(cmd.GetTexID());
            // Id 0 is the atlas and id n is entry n - 1; an id beyond the list gives no texture,
            // and its command is skipped.
            std::shared_ptr<Texture2D> tex =
                tid == 0 ? m_fontTexture
                         : (tid <= m_frameTextures.size() ? m_frameTextures[tid - 1] : nullptr);
            if (!tex) continue;
            // ClipRect holds left, top, right and bottom. With a height of 720, a top of 100 and a
            // bottom of 300 become y 420 and height 200.
            const Rect clip{cmd.ClipRect.x, h - cmd.ClipRect.w, cmd.ClipRect.z - cmd.ClipRect.x,
                            cmd.ClipRect.w - cmd.ClipRect.y};
            if (clip.width <= 0 || clip.height <= 0) continue;
            // Neighbouring commands with the same texture and clip share a batch. Only neighbours
            // are joined, because the drawing order decides what covers what.
            if (!batch || batch->texture != tex || !(batch->clip == clip))
            {
                // Growing the vector may move the batches, so the pointer is taken again right
                // after it.
                if (m_batchesUsed == m_drawData.batches.size()) m_drawData.batches.emplace_back();
                batch = &m_drawData.batches[m_batchesUsed++];
                batch->texture = tex;
                batch->alphaIsCoverage = false;
                batch->hasClip = true;
                batch->clip = clip;
                batch->vertices.clear();
                batch->indices.clear();
                // Vertex numbers count within one batch, so earlier entries would point into the
                // wrong vertex list.
                std::fill(m_remap.begin(), m_remap.end(), -1);
            }
            for (unsigned i = 0; i < cmd.ElemCount; ++i)
            {
                // Indices are relative to the command's vertex offset: index 5 with an offset of
                // 65,536 means vertex 65,541 of the list.
                const unsigned src = list->IdxBuffer[int(cmd.IdxOffset + i)] + cmd.VtxOffset;
                int& dst = m_remap[src];
                if (dst < 0)
                {
                    const ImDrawVert& v = list->VtxBuffer[int(src)];
                    dst = int(batch->vertices.size());
                    // The lowest byte is red and the highest alpha, so 0xFF0000FF becomes opaque
                    // red, (1, 0, 0, 1).
                    const ImU32 c = v.col;
                    batch->vertices.push_back(
                        {Vec2(v.pos.x, h - v.pos.y), Vec2(v.uv.x, v.uv.y),
                         Rgba{float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                              float((c >> 16) & 0xFF) / 255.0f, float((c >> 24) & 0xFF) / 255.0f}});
                }
                batch->indices.push_back(uint32_t(dst));
            }
        }
    }
    // Drops batches left over from a frame that needed more of them.
    m_drawData.batches.resize(m_batchesUsed);
    m_drawDataBuilt = true;
    ImGui::SetCurrentContext(previous);
    return &m_drawData;
}
