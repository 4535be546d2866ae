/* The PNG writer against libpng: a picture the input describes is written
 * with our writer and read back with libpng, which must read it without a
 * warning and find every pixel as it was written. */
#include <png.h>
#include <vector>

#include "fuzz_files.h"
#include "png_write.h"

enum { WIDTH_MAX = 8192, HEIGHT_MAX = 512, PIXELS_MAX = 640 * 480, COLORS = 16 };

/* distinct colours, so that a wrong index reads back as a wrong colour */
static const unsigned char palette[COLORS][3] = {
    {0, 0, 0},     {17, 200, 3},  {34, 10, 250}, {51, 51, 51},    {68, 0, 255}, {85, 255, 0},
    {102, 1, 2},   {119, 119, 9}, {136, 8, 136}, {153, 7, 7},     {170, 99, 1}, {187, 3, 187},
    {204, 204, 4}, {221, 0, 221}, {238, 6, 0},   {255, 255, 255},
};

/* The picture: bytes 0 and 1 give the width (every even one from 2 to 8192),
 * bytes 2 and 3 the height (1 to 512, less where the picture would hold
 * more pixels than a screen); the rest are two-byte steps, taken in turn and
 * again from the first until the picture is full. A step's first byte names
 * its kind (low two bits), a length 16 times longer (bit 2) and a colour
 * (high half); the second byte the length, 1 to 256 pixels (or 16 to 4096):
 *   0  a run of the colour
 *   1  noise in all 16 colours
 *   2  the pixels of the row above (on the first row, the colour)
 *   3  the colour and the next one in turn: equal bytes, differing pixels */
static std::vector<unsigned char> make_picture(const uint8_t *data, size_t size, int *w, int *h)
{
    *w = 2 * (1 + (data[0] | data[1] << 8) % (WIDTH_MAX / 2));
    *h = 1 + (data[2] | data[3] << 8) % HEIGHT_MAX;
    if ((size_t)*w * *h > PIXELS_MAX)
        *h = PIXELS_MAX / *w;
    const size_t n = (size_t)*w * *h;
    std::vector<unsigned char> p(n, 0);
    const uint8_t *steps = data + 4;
    const size_t nsteps = (size - 4) / 2;
    uint32_t noise = 2463534242u;
    for (size_t i = 0, s = 0; nsteps > 0 && i < n; s = (s + 1) % nsteps) {
        const uint8_t kind = steps[2 * s] & 3, colour = steps[2 * s] >> 4;
        const size_t len = (1 + (size_t)steps[2 * s + 1]) * (steps[2 * s] & 4 ? 16 : 1);
        noise = (noise ^ (steps[2 * s] << 8 | steps[2 * s + 1])) | 1; /* never 0 */
        for (size_t end = i + len < n ? i + len : n; i < end; i++) {
            switch (kind) {
            case 0:
                p[i] = colour;
                break;
            case 1:
                noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
                p[i] = (unsigned char)(noise >> 28);
                break;
            case 2:
                p[i] = i >= (size_t)*w ? p[i - *w] : colour;
                break;
            default:
                p[i] = (unsigned char)((colour + i % 2) % COLORS);
                break;
            }
        }
    }
    return p;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    int w, h;
    const std::vector<unsigned char> want = make_picture(data, size, &w, &h);
    std::vector<unsigned char> packed(want.size() / 2);
    for (size_t i = 0; i < packed.size(); i++)
        packed[i] = (unsigned char)(want[2 * i] << 4 | want[2 * i + 1]);

    char *file = nullptr;
    size_t file_size = 0;
    FILE *out = open_memstream(&file, &file_size);
    if (out == nullptr)
        fuzz_fail("no memory stream");
    const int status = png_write_indexed(out, packed.data(), w, h, palette, COLORS);
    if (fclose(out) != 0 || status != 0)
        fuzz_fail("the writer returned %d on %d x %d", status, w, h);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file, file_size))
        fuzz_fail("%d x %d: libpng: %s", w, h, image.message);
    if (image.width != (unsigned)w || image.height != (unsigned)h)
        fuzz_fail("%d x %d read back as %u x %u", w, h, image.width, image.height);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        fuzz_fail("%d x %d: libpng: %s", w, h, image.message);
    if (image.warning_or_error != 0)
        fuzz_fail("%d x %d: libpng warns: %s", w, h, image.message);
    free(file);

    for (size_t i = 0; i < want.size(); i++) {
        const unsigned char *c = &rgb[3 * i], *d = palette[want[i]];
        if (c[0] != d[0] || c[1] != d[1] || c[2] != d[2])
            fuzz_fail("%d x %d: pixel (%zu,%zu) is %d %d %d, written as colour %d (%d %d %d)", w, h,
                      i % w, i / w, c[0], c[1], c[2], want[i], d[0], d[1], d[2]);
    }
    return 0;
}
