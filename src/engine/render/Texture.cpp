/*
 * Keeps RGBA pictures in memory at one byte per channel, reads and writes them through stb, and
 * can decode a batch ahead on a worker thread. Prefetch marks its paths as pending and starts the
 * worker; Load takes a matching entry, waiting until it is done, or else decodes on the calling
 * thread. The worker and its callers share the entry map under one mutex. Rows are stored bottom
 * to top, so both reading and writing flip them.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace
{
/// The pixels of `path`, rows bottom to top; nullptr when it cannot be read. Safe on any thread.
std::shared_ptr<Texture2D> Decode(const std::string& path)
{
    int w = 0, h = 0, n = 0;
    // The flip is per thread: a reader ahead and the main thread do not share the setting.
    stbi_set_flip_vertically_on_load_thread(1);
    // The final 4 makes stb expand every file to RGBA, so the buffer is always w * h * 4 bytes
    // whatever channel count n reports.
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!px) return nullptr;
    auto t = std::make_shared<Texture2D>(w, h);
    std::copy(px, px + size_t(w) * size_t(h) * 4, t->MutableData().begin());
    stbi_image_free(px);
    t->name = path;
    return t;
}

/// Pictures read ahead on one worker thread, each waiting for the Load that takes it.
struct ReadAhead
{
    std::mutex lock;
    std::condition_variable readOne;
    struct Entry
    {
        bool done = false;
        std::shared_ptr<Texture2D> picture;
    };
    std::map<std::string, Entry> entries;
    std::thread worker;

    // Destroying a std::thread that is still joinable ends the program, so exit waits for the
    // worker.
    ~ReadAhead() { Join(); }
    void Join()
    {
        if (worker.joinable()) worker.join();
    }
};

ReadAhead& Ahead()
{
    static ReadAhead ahead;
    return ahead;
}
} // namespace

// Sizes below 1 become 1, so there is always a pixel to read; all start as transparent black.
Texture2D::Texture2D(int width, int height, bool mipChain, bool linear)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_mips(mipChain), m_linear(linear),
      m_data(size_t(m_width) * size_t(m_height) * 4, 0)
{
}

static uint8_t ToByte(float v)
{
    return uint8_t(std::lround(Math::Clamp01(v) * 255.0f));
}

void Texture2D::SetPixel(int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t* p = &m_data[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Rgba Texture2D::GetPixel(int x, int y) const
{
    // Reads outside the picture return the nearest edge pixel, whereas SetPixel ignores writes
    // there.
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    const uint8_t* p = &m_data[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::Prefetch(std::vector<std::string> paths)
{
    ReadAhead& a = Ahead();
    a.Join(); // one reader at a time
    {
        // The entries must exist before the worker starts, so that a Load made right after this
        // call waits instead of decoding the same file again.
        std::lock_guard<std::mutex> hold(a.lock);
        for (const std::string& p : paths)
            a.entries[p] = {};
    }
    a.worker = std::thread(
        [&a, paths = std::move(paths)]
        {
            for (const std::string& p : paths)
            {
                // Decoding happens outside the lock, so a Load can take a finished picture
                // meanwhile.
                std::shared_ptr<Texture2D> t = Decode(p);
                std::lock_guard<std::mutex> hold(a.lock);
                // A path listed twice may already be done, or taken and erased, when its second
                // decode ends; that result is discarded. A failed decode is also marked done, with
                // a null picture, so no Load waits forever.
                if (auto it = a.entries.find(p); it != a.entries.end() && !it->second.done)
                    it->second = {true, std::move(t)};
                a.readOne.notify_all();
            }
        });
}

void Texture2D::DropPrefetched()
{
    ReadAhead& a = Ahead();
    a.Join();
    std::lock_guard<std::mutex> hold(a.lock);
    a.entries.clear();
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path)
{
    {
        ReadAhead& a = Ahead();
        std::unique_lock<std::mutex> hold(a.lock);
        if (auto it = a.entries.find(path); it != a.entries.end())
        {
            a.readOne.wait(hold, [&] { return it->second.done; });
            std::shared_ptr<Texture2D> t = std::move(it->second.picture);
            a.entries.erase(it);
            // A null picture falls through to a second decode on this thread, which then reports
            // the failure.
            if (t) return t;
        }
    }
    std::shared_ptr<Texture2D> t = Decode(path);
    if (!t)
        Log::Error(
            Cat("Cannot read the picture ", path, ": ", stbi_failure_reason() ? stbi_failure_reason() : "?"));
    return t;
}

bool Texture2D::SavePng(const std::string& path) const
{
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), m_width, m_height, 4, m_data.data(), m_width * 4) != 0;
}
