// The SDL window while the main menu's watch waits, on a virtual X server:
// linked with SDL's present wrapped, so that the test counts what the
// window is made to show. Another file of a watched folder wakes the wait
// and shows nothing again; the screen is shown again once it changed.
#include "gfx.h"
#include "records.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern "C" void __real_SDL_RenderPresent(SDL_Renderer *renderer);

namespace
{
int presents;
} // namespace

extern "C" void __wrap_SDL_RenderPresent(SDL_Renderer *renderer)
{
    presents++;
    __real_SDL_RenderPresent(renderer);
}

namespace
{

namespace fs = std::filesystem;

void put(const char *file, const std::string &bytes, std::ios::openmode mode = std::ios::trunc)
{
    std::ofstream(file, std::ios::binary | mode) << bytes;
}

class WatchWindow : public testing::Test
{
  protected:
    fs::path home, dir;
    char name[8] = "d.dat";
    char *names[1] = {name};

    void SetUp() override
    {
        alarm(60);
        home = fs::current_path();
        char tmpl[] = "watch_window.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = fs::absolute(tmpl);
        fs::current_path(dir);
        put(name, "0,1\r\n1,3\r\n2,2\r\n");
        init_data();
        ASSERT_EQ(fileR(0, name), 0);
        complete_data(1, names);
        watch_start(1, names);
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        const int started = graphresult();
        ASSERT_EQ(started, grOk) << grapherrormsg(started);
        kbhit(); // the first screen shown
    }
    void TearDown() override
    {
        closegraph();
        watch_stop();
        fs::current_path(home);
        fs::remove_all(dir);
        alarm(0);
    }
};

TEST_F(WatchWindow, AnotherFileOfTheFolderShowsNothingAgain)
{
    const int lines = 300;
    presents = 0;
    std::thread writer([] {
        for (int k = 0; k < lines; k++) {
            put("other.log", "line " + std::to_string(k) + "\n", std::ios::app);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        put("d.dat", "0,5\r\n4,-1\r\n"); // ends the wait
    });
    const int16_t read = watch_wait();
    writer.join();
    ASSERT_EQ(read, 0) << "the wait ended without reading d.dat";
    EXPECT_EQ(graphs[0].points_nb, 2);
    EXPECT_EQ(presents, 0) << "the window was shown again " << presents << " times while " << lines
                           << " lines went into another file";
}

TEST_F(WatchWindow, AChangedScreenIsShownOnce)
{
    presents = 0;
    setfillstyle(SOLID_FILL, WHITE);
    bar(10, 10, 100, 100);
    kbhit();
    EXPECT_EQ(presents, 1) << "a changed screen";
    kbhit();
    EXPECT_EQ(presents, 1) << "the same screen shown again";
    EXPECT_EQ(key_wait(-1, 50), -1);
    EXPECT_EQ(presents, 1) << "a wait on the same screen";
}

} // namespace
