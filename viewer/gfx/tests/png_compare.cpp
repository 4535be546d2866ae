/* Compares a screenshot with a reference picture scaled up by a whole
 * factor: every screenshot pixel must have the colour of the reference pixel
 * it covers. Prints the first difference (pixel and both colours). */
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <vector>

static bool load(const char *path, png_image *image, std::vector<unsigned char> *rgb)
{
    *image = {};
    image->version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(image, path)) {
        fprintf(stderr, "%s: %s\n", path, image->message);
        return false;
    }
    image->format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(*image));
    if (!png_image_finish_read(image, nullptr, rgb->data(), 0, nullptr)) {
        fprintf(stderr, "%s: %s\n", path, image->message);
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: png_compare SHOT REFERENCE SCALE\n");
        return 2;
    }
    const unsigned scale = (unsigned)atoi(argv[3]);
    png_image shot, ref;
    std::vector<unsigned char> a, b;
    if (!load(argv[1], &shot, &a) || !load(argv[2], &ref, &b))
        return 2;
    if (shot.width != ref.width * scale || shot.height != ref.height * scale) {
        printf("screenshot is %ux%u, the reference %ux%u at scale %u is %ux%u\n", shot.width,
               shot.height, ref.width, ref.height, scale, ref.width * scale, ref.height * scale);
        return 1;
    }
    unsigned long differ = 0;
    for (unsigned y = 0; y < shot.height; y++)
        for (unsigned x = 0; x < shot.width; x++) {
            const unsigned char *p = &a[(y * shot.width + x) * 3];
            const unsigned char *q = &b[((y / scale) * ref.width + x / scale) * 3];
            if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2])
                continue;
            if (differ++ == 0)
                printf("pixel (%u,%u) of the screenshot is #%02X%02X%02X, reference pixel "
                       "(%u,%u) is #%02X%02X%02X\n",
                       x, y, p[0], p[1], p[2], x / scale, y / scale, q[0], q[1], q[2]);
        }
    if (differ)
        printf("%lu screenshot pixels differ\n", differ);
    return differ ? 1 : 0;
}
