/* The built-in font against its golden picture, tests/font_sheet.png: every
 * printable character and a few lines of the viewer's own texts. A change to
 * a glyph shows here first; look at the picture before replacing it. */
#include <gtest/gtest.h>

#include <png.h>
#include <string>
#include <vector>

#include "backend.h"
#include "gfx.h"
#include "headless.h"
#include "scratch.h"

namespace
{

void draw_sheet(void)
{
    for (int r = 0; r < 6; r++) {
        char row[17] = {};
        for (int k = 0; k < 16 && 32 + r * 16 + k < 127; k++)
            row[k] = (char)(32 + r * 16 + k);
        outtextxy(8, 8 + r * 12, row);
    }
    const char *texts[] = {
        "       Axa (X)    Axa (Y)    <- -> Schimba grafic   (C)ursor  (ESC) End",
        "x=5.0000000000e-01  y=1.0000000000e-03  -0.00123  12.5  1e+03",
        "The quick brown fox jumps over the lazy dog.",
        "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!",
        "Asteptati, va rog, initializez datele.  numar intervale=",
    };
    for (int i = 0; i < 5; i++)
        outtextxy(8, 90 + i * 12, texts[i]);
}

TEST(Font, SheetMatchesTheGolden)
{
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    draw_sheet();
    const ScratchDir scratch("gfx_tests");
    const std::string drawn = scratch.file("font_sheet.png");
    ASSERT_EQ(headless_write_png(drawn.c_str()), 0);

    const std::string golden = std::string(GFX_TEST_DATA) + "/font_sheet.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, golden.c_str()))
        << golden << ": " << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    ASSERT_EQ(image.width, (unsigned)SCREEN_W);
    ASSERT_EQ(image.height, (unsigned)SCREEN_H);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            const unsigned char *want = &rgb[(y * SCREEN_W + x) * 3];
            const unsigned char *got = palette[screen_pixel(x, y)];
            ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2])
                << "pixel (" << x << "," << y << ") is " << (int)got[0] << "," << (int)got[1] << ","
                << (int)got[2] << ", the golden has " << (int)want[0] << "," << (int)want[1] << ","
                << (int)want[2] << "; this drawing is in " << drawn;
        }
}

} // namespace
