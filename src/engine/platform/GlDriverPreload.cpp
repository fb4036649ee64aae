#include "engine/platform/GlDriverPreload.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <mutex>
#include <string>
#include <thread>

namespace
{
/// The folder Mesa loads its drivers from: the first of LIBGL_DRIVERS_PATH, else "dri" beside
/// its GLX library (where every distribution puts them); empty when unknown.
std::string MesaDriverFolder(void* glxMesa)
{
    if (const char* env = std::getenv("LIBGL_DRIVERS_PATH"); env && *env)
    {
        const std::string all = env;
        return all.substr(0, all.find(':'));
    }
    link_map* map = nullptr;
    if (!glxMesa || dlinfo(glxMesa, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    return (std::filesystem::path(map->l_name).parent_path() / "dri").string();
}

void LoadDriver()
{
    // The order the window loads them in: the GL dispatch library, the vendor library, then the
    // driver, global as Mesa opens it. Handles stay open: the window needs them all anyway.
    dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    void* glxMesa = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    const std::string folder = MesaDriverFolder(glxMesa);
    if (folder.empty()) return;
    // Mesa installs one file under every driver's name (hard links), so the software one is the
    // file a graphics card's driver name opens too; without Mesa nothing more is loaded.
    const std::string software = folder + "/swrast_dri.so";
    std::error_code ec;
    if (std::filesystem::is_regular_file(software, ec)) dlopen(software.c_str(), RTLD_NOW | RTLD_GLOBAL);
}

struct Worker
{
    std::mutex mutex;
    std::thread thread;
    ~Worker() // an early way out of the program waits for it too
    {
        if (thread.joinable()) thread.join();
    }
};

Worker& TheWorker()
{
    static Worker w;
    return w;
}
} // namespace

namespace GlDriverPreload
{
void Start()
{
    Worker& w = TheWorker();
    const std::lock_guard<std::mutex> lock(w.mutex);
    if (!w.thread.joinable()) w.thread = std::thread(LoadDriver);
}

void Wait()
{
    Worker& w = TheWorker();
    const std::lock_guard<std::mutex> lock(w.mutex);
    if (w.thread.joinable()) w.thread.join();
}
} // namespace GlDriverPreload
