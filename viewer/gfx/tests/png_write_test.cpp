/* The PNG writer, read back with libpng: every pixel must come back as it
 * was written, whatever runs and repeated rows the picture holds. */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "png_write.h"
#include "scratch.h"

namespace
{

enum { W = SCREEN_W, H = SCREEN_H };

typedef std::vector<unsigned char> picture; /* one palette index per pixel */

/* the palette indices read back, empty (and the reason reported) on failure */
picture read_back(const std::string &path, int w = W, int h = H)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << image.message;
        return {};
    }
    EXPECT_EQ(image.width, (unsigned)w);
    EXPECT_EQ(image.height, (unsigned)h);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << image.message;
        return {};
    }
    picture p((size_t)w * h);
    for (size_t i = 0; i < p.size(); i++) {
        int c = 0;
        while (c < SCREEN_COLORS &&
               !(palette[c][0] == rgb[i * 3] && palette[c][1] == rgb[i * 3 + 1] &&
                 palette[c][2] == rgb[i * 3 + 2]))
            c++;
        p[i] = (unsigned char)c;
    }
    return p;
}

struct picture_case {
    const char *name;
    picture (*make)(void);
};

void PrintTo(const picture_case &c, std::ostream *os)
{
    *os << c.name;
}

picture plain(void)
{
    return picture(W * H, 7);
}

/* runs of every length from 1 to 700 pixels, in changing colours, so that
 * matches of 3 to 258 bytes and the pieces of longer ones all occur, also
 * across the ends of rows */
picture runs(void)
{
    picture p;
    for (int len = 1, c = 0; (int)p.size() < W * H; len = len % 700 + 1, c = (c + 5) % 16)
        p.insert(p.end(), std::min(len, W * H - (int)p.size()), (unsigned char)c);
    return p;
}

/* rows that repeat the row above for stretches of every length, broken by a
 * changed pixel */
picture repeated_rows(void)
{
    std::mt19937 random(14);
    picture p(W * H);
    for (int x = 0; x < W; x++)
        p[x] = (unsigned char)(random() % 16);
    for (int y = 1; y < H; y++)
        for (int x = 0; x < W; x++)
            p[y * W + x] = x % (y + 2) == 0 ? (unsigned char)(random() % 16) : p[(y - 1) * W + x];
    return p;
}

/* black rows ending in a white pixel, every other one with a dot: a row
 * begins with zeros equal to the row above, and the zeros run on past the
 * dot above, but the byte before the row in the stream is the white one */
picture edge_and_dots(void)
{
    picture p(W * H, 0);
    for (int y = 0; y < H; y++) {
        p[y * W + W - 1] = 15;
        if (y % 2 == 0)
            p[y * W + 200 + y % 50] = 9;
    }
    return p;
}

picture noise(void)
{
    std::mt19937 random(41);
    picture p(W * H);
    for (unsigned char &c : p)
        c = (unsigned char)(random() % 16);
    return p;
}

/* two pixels to a byte, as the writer takes them */
std::vector<unsigned char> packed(const picture &p)
{
    std::vector<unsigned char> b(p.size() / 2);
    for (size_t i = 0; i < b.size(); i++)
        b[i] = (unsigned char)(p[2 * i] << 4 | p[2 * i + 1]);
    return b;
}

class PngWrite : public ::testing::TestWithParam<picture_case>
{
};

TEST_P(PngWrite, EveryPixelReadsBack)
{
    const picture want = GetParam().make();
    const ScratchDir scratch("gfx_tests");
    const std::string path = scratch.file(std::string("png_write_") + GetParam().name + ".png");
    FILE *out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(png_write_indexed(out, packed(want).data(), W, H, palette, SCREEN_COLORS), 0);
    ASSERT_EQ(fclose(out), 0);
    const picture got = read_back(path);
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < W * H; i++)
        ASSERT_EQ(got[i], want[i]) << "pixel (" << i % W << "," << i / W << ")";
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngWrite,
                         ::testing::Values(picture_case{"plain", plain}, picture_case{"runs", runs},
                                           picture_case{"repeated_rows", repeated_rows},
                                           picture_case{"edge_and_dots", edge_and_dots},
                                           picture_case{"noise", noise}),
                         [](const auto &info) { return std::string(info.param.name); });

/* rows of every size the writer's word-wise tests treat apart: shorter than
 * a word, on a word's end, one pixel pair past it, the widest */
TEST(PngWriteWidths, EveryPixelReadsBack)
{
    const ScratchDir scratch("gfx_tests");
    for (int w : {2, 14, 16, 126, 128, 130, 254, 256, 1022, 8192}) {
        std::mt19937 random((unsigned)w);
        const int h = 7;
        picture want((size_t)w * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                want[(size_t)y * w + x] = y > 0 && random() % 4 != 0 ? want[(size_t)(y - 1) * w + x]
                                          : random() % 3 == 0 ? (unsigned char)(random() % 16)
                                                              : (unsigned char)0;
        const std::string path = scratch.file("png_write_w" + std::to_string(w) + ".png");
        FILE *out = fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(png_write_indexed(out, packed(want).data(), w, h, palette, SCREEN_COLORS), 0);
        ASSERT_EQ(fclose(out), 0);
        EXPECT_EQ(read_back(path, w, h), want) << "width " << w;
    }
}

/* the bytes of one picture as the writer writes them */
std::string png_bytes(const std::vector<unsigned char> &pixels)
{
    char *data = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&data, &size);
    if (out == nullptr)
        return {};
    const int status = png_write_indexed(out, pixels.data(), W, H, palette, SCREEN_COLORS);
    fclose(out);
    std::string bytes = status == 0 ? std::string(data, size) : std::string();
    free(data);
    return bytes;
}

/* Writers in several threads at once each write what one alone writes.
 * Writers that shared their state could also loop for ever: past the
 * deadline the test ends the process. */
TEST(PngWriteThreads, EachWritesWhatItWouldAlone)
{
    const std::vector<std::vector<unsigned char>> pictures = {
        packed(noise()), packed(runs()), packed(repeated_rows()), packed(edge_and_dots())};
    std::vector<std::string> alone;
    for (const auto &p : pictures)
        alone.push_back(png_bytes(p));
    std::vector<int> differ(pictures.size(), 0);
    std::atomic<size_t> done{0};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < pictures.size(); t++)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; i++)
                differ[t] += png_bytes(pictures[t]) != alone[t];
            done++;
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (done < threads.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done < threads.size()) {
        fprintf(stderr, "%zu of %zu writers still at it after 60 s\n", threads.size() - done,
                threads.size());
        abort();
    }
    for (std::thread &t : threads)
        t.join();
    for (size_t t = 0; t < pictures.size(); t++)
        EXPECT_EQ(differ[t], 0) << "picture " << t << ": writes of 20 that came out otherwise";
}

TEST(PngWriteFails, OnAFullDiskAndOnAWidthItCannotPack)
{
    const picture p = noise();
    FILE *full = fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    setvbuf(full, nullptr, _IONBF, 0); /* the failure shows in the write, not at fclose */
    EXPECT_EQ(png_write_indexed(full, packed(p).data(), W, H, palette, SCREEN_COLORS), -1);
    fclose(full);

    FILE *out = tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(png_write_indexed(out, packed(p).data(), W - 1, H, palette, SCREEN_COLORS), -1)
        << "odd width";
    fclose(out);
}

} // namespace
