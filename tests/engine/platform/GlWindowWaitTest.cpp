// A still screen sleeps in SdlWindow::WaitForEvent: an event that arrives meanwhile must end the
// sleep at once and still be there for the next frame. Skipped where no window can be opened. The
// window has an OpenGL context, so the suite's name starts with Gl (no leak checks; see tests/).
#include "engine/platform/SdlWindow.h"

#include "engine/EngineTestSupport.h"

#include <SDL2/SDL.h>

#include <chrono>

using EngineTesting::EngineTest;

namespace
{
class GlWindowWaitTest : public EngineTest
{
protected:
    std::unique_ptr<SdlWindow> window;

    void SetUp() override
    {
        WindowSettings ws;
        ws.width = ws.height = 32;
        ws.hidden = true;
        ws.resizable = false;
        std::string error;
        window = SdlWindow::Open(ws, error);
        if (!window) GTEST_SKIP() << "no window here: " << error;
    }
};
} // namespace

TEST_F(GlWindowWaitTest, AnEventEndsTheWaitAndStaysQueuedForTheNextFrame)
{
    using Clock = std::chrono::steady_clock;
    // With nothing happening it sleeps its time out (a stray event of the new window may end a
    // first try early).
    bool slept = false;
    auto t0 = Clock::now();
    for (int attempt = 0; attempt < 3 && !slept; ++attempt)
    {
        window->PumpEvents(engine);
        t0 = Clock::now();
        slept = !window->WaitForEvent(0.05);
    }
    ASSERT_TRUE(slept);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(40));

    // An SDL thread: SDL frees what it keeps per thread when one of its own threads ends.
    SDL_Thread* press = SDL_CreateThread(
        [](void*) -> int
        {
            SDL_Delay(30);
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_SPACE;
            e.key.keysym.sym = SDLK_SPACE;
            SDL_PushEvent(&e);
            return 0;
        },
        "press", nullptr);
    ASSERT_NE(press, nullptr);
    t0 = Clock::now();
    const bool woke = window->WaitForEvent(5.0);
    const auto waited = Clock::now() - t0;
    SDL_WaitThread(press, nullptr);
    EXPECT_TRUE(woke);
    EXPECT_LT(waited, std::chrono::seconds(1)) << "the key press ended the sleep";
    SDL_Event e{};
    ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1) << "left for PumpEvents";
    EXPECT_EQ(e.key.keysym.scancode, SDL_SCANCODE_SPACE);
}
