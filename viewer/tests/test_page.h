/* A page of graphs for the viewer's tests, benchmarks and fuzz targets, set
 * up as the reader and start-up leave it. No test framework here, so that
 * the benchmarks and the fuzz targets take it too. */
#pragma once

#include <cstdint>

/* Graph g holds the n points of xs and ys, copied into the buffers its
 * record points at (which hold n), with the extremes the reader gives
 * them: none, the empty graph's. */
void page_graph(int16_t g, const double *xs, const double *ys, int32_t n);

/* The papers of graphs 0 to n - 1 as start-up leaves them, the graphs
 * named g1.dat, g2.dat, ... */
void page_papers(int16_t n);
