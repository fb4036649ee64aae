// A still screen sleeps in SdlWindow::WaitForEvent: an event that arrives meanwhile must end the
// sleep at once and still be there for the next frame. Skipped where no window can be opened.
#include "engine/platform/SdlWindow.h"

#include "engine/EngineTestSupport.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

using EngineTesting::EngineTest;

namespace
{
class SdlWindowWaitTest : public EngineTest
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

TEST_F(SdlWindowWaitTest, AnEventEndsTheWaitAndStaysQueuedForTheNextFrame)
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

    std::thread press(
        []
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_SPACE;
            e.key.keysym.sym = SDLK_SPACE;
            SDL_PushEvent(&e);
        });
    t0 = Clock::now();
    const bool woke = window->WaitForEvent(5.0);
    const auto waited = Clock::now() - t0;
    press.join();
    EXPECT_TRUE(woke);
    EXPECT_LT(waited, std::chrono::seconds(1)) << "the key press ended the sleep";
    SDL_Event e{};
    ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1) << "left for PumpEvents";
    EXPECT_EQ(e.key.keysym.scancode, SDL_SCANCODE_SPACE);
}
