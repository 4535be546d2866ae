// The text of a result's number: nine significant digits as printf's "%.9g"
// writes them, byte for byte, made without printf's cost.
#pragma once

#include <cstddef>

// the longest text, "-1.23456789e-308", and room to spare
constexpr size_t NUMBER_TEXT_MAX = 24;

// Writes v at out (at least NUMBER_TEXT_MAX bytes) and returns the end.
char *number_text(char *out, double v);
