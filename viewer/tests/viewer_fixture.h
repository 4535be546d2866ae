// The records and the headless screen set up for one test of the viewer's
// interactive modules: graphs filled in place, papers as start-up leaves
// them, graphics started, and a key script that must be used up exactly.
#pragma once

#include "gfx.h"
#include "headless.h"
#include "pixels.h"
#include "records.h"
#include "test_page.h"
#include "viewer_reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using Points = std::vector<std::pair<double, double>>;

// One entry of a key script: a key code, or a text typed key by key.
struct Key {
    int code = -1;
    std::string text;
    Key(int c) : code(c) {}
    Key(const char *s) : text(s) {}
};

inline void push_keys(const std::vector<Key> &keys)
{
    for (const Key &k : keys) {
        if (k.code >= 0)
            headless_push_key(k.code);
        for (unsigned char c : k.text)
            headless_push_key(c);
    }
}

class ViewerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        viewer_reset();
        headless_on_starved(starved);
        gr_init();
        setfillstyle(EMPTY_FILL, getbkcolor());
    }

    void TearDown() override
    {
        EXPECT_FALSE(kbhit()) << "keys of the script were left unread";
        headless_clear_keys();
    }

    // A key wanted after the script's end fails the test instead of hanging.
    static void starved()
    {
        throw std::runtime_error("a key was read after the script's last one");
    }

    // Fills graph g as the reader would, extremes included.
    static void load(int16_t g, const Points &points)
    {
        std::vector<double> xs, ys;
        for (auto [px, py] : points) {
            xs.push_back(px);
            ys.push_back(py);
        }
        page_graph(g, xs.data(), ys.data(), (int32_t)points.size());
    }

    // Papers for graphs 0 to n - 1 as start-up leaves them.
    static void start_papers(int16_t n)
    {
        page_papers(n);
    }
};
