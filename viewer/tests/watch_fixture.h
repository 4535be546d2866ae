// The watch set up on a real file in a scratch folder: d.dat read, its paper
// as start-up leaves it, watched; a wait that nothing ends gets a key. A
// test that outlasts its alarm is ended rather than left waiting.
#pragma once

#include "scratch.h"
#include "viewer_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

// x 0..2, y 1..3, and x 0..4, y -1..5
inline constexpr char first[] = "0,1\r\n1,3\r\n2,2\r\n";
inline constexpr char second[] = "0,5\r\n4,-1\r\n";

inline void put(const char *file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

class WatchTest : public ViewerTest
{
  protected:
    std::filesystem::path home, dir;
    char name[32] = "d.dat";
    char *names[1] = {name};

    void SetUp() override
    {
        ViewerTest::SetUp();
        alarm(30);
        home = std::filesystem::current_path();
        dir = scratch_folder("watch_test");
        std::filesystem::current_path(dir);
        watch("d.dat");
        headless_on_starved(key_comes);
    }
    void TearDown() override
    {
        watch_stop();
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
        alarm(0);
        ViewerTest::TearDown();
    }

    // path (in a folder that is there) holds the first points, read and watched
    void watch(const char *path)
    {
        snprintf(name, sizeof name, "%s", path);
        put(name, first);
        ASSERT_EQ(fileR(0, name), 0);
        complete_data(1, names);
        watch_start(1, names);
    }

    // the wait ends with a key when nothing was re-read
    static void key_comes()
    {
        headless_push_key('q');
    }
};
