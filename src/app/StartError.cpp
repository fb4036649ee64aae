/*
 * Shows why the game could not start in a window with its own Engine and GL renderer, and returns
 * 2 on every path. ShowStartError registers a scene made of a camera, the EditorUi toolkit and
 * StartErrorPanel, then steps frames until the panel's quit flag, Escape, a close request or the
 * --frames limit ends the loop. The scenes, the renderer and the window are then taken down in
 * that order.
 */
#include "app/StartError.h"

#include "app/Options.h"

#include "editor/EditorUi/EditorUi.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <imgui.h>
#include <thread>

namespace
{
// The panel of the window: drawn with the editors' toolkit, which needs no game art (ImGui brings
// its own font when no system font is found), so it works without any asset folder.
class StartErrorPanel : public Component
{
public:
    std::string m_Message;
    // Start goes through this handle, so the scene builder has to set it before Start runs.
    Handle<EditorUi> m_Ui;
    bool m_Quit = false;

    void Start() override
    {
        EditorPanelDesc desc{"Joinwright cannot start", {0, 0}, {100, 100}};
        desc.pinned = true;
        desc.layout = [](EditorPanelDesc& d, Vec2 window)
        {
            d.position = {16, 16};
            d.size = window - Vec2(32, 32);
        };
        m_Ui->AddPanel(desc, this,
                       [this](EditorUi& ui)
                       {
                           ImGui::PushTextWrapPos(0.0f);
                           // The message is passed as an argument and not as the format, so a
                           // percent sign in it is printed as it stands.
                           ui.Text("%s", m_Message.c_str());
                           ImGui::PopTextWrapPos();
                           ui.Separator();
                           if (ui.Button("Quit")) m_Quit = true;
                       });
    }
};
} // namespace

int ShowStartError(const Options& opt, const std::string& why)
{
    Engine engine;
    WindowSettings ws;
    ws.width = opt.sizeGiven ? opt.width : 640;
    ws.height = opt.sizeGiven ? opt.height : 360;
    std::string windowWhy;
    auto window = SdlWindow::Open(ws, windowWhy);
    if (!window) return 2;
    SdlWindow* win = window.get();
    // The callbacks hold the bare window pointer, so the window must outlive this renderer.
    auto renderer = std::make_unique<GlRenderer>(
        GlSurface{[win] { win->Present(); }, [win](int i) { return win->SetSwapInterval(i); },
                  [win] { return win->DrawableSize(); }, [win] { return win->Events().TakeExposed(); }});
    if (!renderer->Ok()) return 2;
    GlRenderer* gl = renderer.get();
    gl->SetKeepFrames(!opt.screenshot.empty());
    engine.SetRenderer(std::move(renderer));
    window->SyncScreen(engine);

    StartErrorPanel* panel = nullptr;
    engine.Scenes().Register("StartError",
                             [&](Scene&)
                             {
                                 SceneObject* root = SceneObject::Create("Start Error");
                                 auto* cam = root->AddComponent<Camera>();
                                 cam->isMain = true;
                                 cam->background = Rgba::Hex(0x1e232b);
                                 auto* ui = root->AddComponent<EditorUi>();
                                 panel = root->AddComponent<StartErrorPanel>();
                                 panel->m_Message = why;
                                 // Makes the first letter a capital. An empty `why` stays empty:
                                 // index 0 of an empty string is its terminator, and toupper(0) is
                                 // 0.
                                 panel->m_Message[0] = char(std::toupper(static_cast<unsigned char>(why[0])));
                                 panel->m_Ui = Handle<EditorUi>(ui);
                             });
    engine.Scenes().LoadAdditive("StartError");
    for (long frame = 0; opt.frames < 0 || frame < opt.frames; ++frame)
    {
        window->PumpEvents(engine);
        if (window->CloseRequested()) break;
        engine.Step(1.0f / 60.0f);
        if ((panel && panel->m_Quit) || engine.Input().GetKeyDown(Key::Escape)) break;
        if (opt.screenshot.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    // Has to run before the renderer is replaced below. A failed save is only reported; the status
    // stays 2.
    if (!opt.screenshot.empty() && !engine.Renderer().SaveScreenshot(opt.screenshot))
        std::fprintf(stderr, "joinwright: cannot write the screenshot %s\n", opt.screenshot.c_str());
    engine.Scenes().UnloadAll();
    // `engine` is declared before `window`, so at the end of the scope the window would go first
    // while the engine still held the GL renderer. Swapping in the null renderer destroys the GL
    // one while its window exists.
    engine.SetRenderer(std::make_unique<NullRenderer>());
    window.reset();
    return 2;
}
