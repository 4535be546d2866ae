/* A PNG writer for the screen's pictures: 16 palette colours, 4 bits a
 * pixel, compressed as runs. Included by png.cpp and its tests only. */
#pragma once
#include <cstdio>

/* Writes a width x height picture to out: pixels holds two palette indices
 * (below 16) per byte, the left one in the high half, row after row,
 * width / 2 bytes a row (width even); palette holds
 * red, green, blue of each of its colors (at most 16) entries. Returns 0, or
 * -1 when a write fails (errno says why). */
int png_write_indexed(FILE *out, const unsigned char *pixels, int width, int height,
                      const unsigned char (*palette)[3], int colors);
