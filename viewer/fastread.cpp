/* FASTREAD: FILER's reading of a large file, on several threads, to the
 * same points, extremes and faults as plain_read.
 * The bytes are cut into CHUNKS chunks a thread, which the threads take
 * one after another, so that a thread the machine holds back leaves its
 * share to the others. Every comma and blank ends a token whatever the
 * reading so far, and a CR ends a token only in a y value, so after the
 * first comma or blank of a chunk, then the first CR, then the next comma
 * or blank, a y token begins for every reading of the bytes before
 * (begin_at): from there the chunk is read apart from the others. Two
 * passes, each on all threads and joined in order: where each
 * part begins and how many tokens it holds (then the rows get room for
 * exactly the points taken), and the values, each into its place. The
 * bytes come with pread into a buffer of each thread, so no copy of the
 * file stays in memory.
 * LIMITS: FAST_PARTS threads, CHUNKS chunks each; a chunk without such a
 * place is read on by the part before it. */
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "decimal.h"
#include "records.h"

#define THREAD_MIN (1 << 18) /* bytes a thread: less is read sooner than a thread is woken */
#define WBUF (1 << 17)
#define CHUNKS 4

enum walk_end { WALK_END, WALK_STOPPED, WALK_LONG, WALK_ERROR };

/* the bytes one thread reads and what it found in them */
typedef struct {
    off_t from, to; /* from -1: no part begins in the chunk */
    int begin_err;  /* of finding from or to */
    bool y;         /* from begins a y token */
    /* counted */
    int64_t xs, ys;    /* tokens ended, up to a long one */
    enum walk_end end; /* WALK_LONG: one of 25 bytes stopped the part */
    bool long_y;
    int err;
    /* stored */
    int64_t x0, y0;  /* indices of its first x and y token */
    bool xany, yany; /* a value of it was stored */
    double xmin, xmax, ymin, ymax;
    off_t last; /* the end of its last stored point */
} PART;

static char bufs[FAST_PARTS][WBUF + TOKEN_MAX]; /* one per thread */
static PART parts[FAST_PARTS * CHUNKS];

static bool separator(unsigned char c, bool y);
static bool leading(unsigned char c, bool y);
static uint64_t bytes_of(const char *p, char c);
static unsigned separators16(const char *p);
static size_t separator_in(const char *p, bool y);
static off_t content_from(int fd, off_t at, off_t to, bool y, int *err);
static enum walk_end count_tokens(int fd, PART *p, char *buf);
/* the high bit of each byte of the eight at p that is c, the first byte's
 * the lowest */
static uint64_t bytes_of(const char *p, char c)
{
    const uint64_t ones = 0x0101010101010101u, low7 = ones * 0x7F;
    uint64_t w;
    memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    w ^= ones * (unsigned char)c;
    return ~(((w & low7) + low7) | w | low7);
}

/* a bit for each of the sixteen bytes at p that is a comma, a blank or a
 * CR, the first byte's the lowest: the counting pass's search, sixteen
 * bytes compared at once */
static unsigned separators16(const char *p)
{
    typedef unsigned char v16 __attribute__((vector_size(16)));
    v16 v;
    memcpy(&v, p, sizeof v);
    const v16 hit = (v16)((v == ',') | (v == ' ') | (v == '\r'));
    uint64_t half[2];
    memcpy(half, &hit, sizeof half);
    unsigned m = 0;
    for (int h = 0; h < 2; h++) {
        uint64_t w = half[h];
        if constexpr (std::endian::native == std::endian::big)
            w = __builtin_bswap64(w);
        /* each byte's high bit to bit 56 + its index, then down */
        m |= (unsigned)((((w & 0x8080808080808080u) >> 7) * 0x0102040810204080u) >> 56) << (8 * h);
    }
    return m;
}

/* where the first separator of the TOKEN_MAX bytes at p is, TOKEN_MAX if
 * none: the search of walk eight bytes at a time */
static size_t separator_in(const char *p, bool y)
{
    static_assert(TOKEN_MAX % 8 == 0);
    for (size_t k = 0; k < TOKEN_MAX; k += 8) {
        const uint64_t m =
            bytes_of(p + k, ',') | bytes_of(p + k, ' ') | (y ? bytes_of(p + k, '\r') : 0);
        if (m != 0)
            return k + (size_t)__builtin_ctzll(m) / 8;
    }
    return TOKEN_MAX;
}

static ssize_t read_some(int fd, char *buf, size_t n, off_t at, int *err);
static off_t begin_at(int fd, off_t from, off_t to, char *buf, int *err);
static void populate(double *v, int64_t n);
template <class F>
static enum walk_end walk(int fd, off_t from, off_t to, bool *y, char *buf, int *err, F token);

static bool separator(unsigned char c, bool y)
{
    return c == ',' || c == ' ' || (y && c == '\r');
}

/* the white space skipped in front of a token */
static bool leading(unsigned char c, bool y)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || (!y && c == '\r');
}

static ssize_t read_some(int fd, char *buf, size_t n, off_t at, int *err)
{
    ssize_t got;
    do
        got = pread(fd, buf, n, at);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        *err = errno;
    return got;
}

/* Where a y token begins for every reading of the bytes before from: after
 * a comma or blank, a CR, and a comma or blank, in that order; -1 if that
 * is not within [from, to). */
static off_t begin_at(int fd, off_t from, off_t to, char *buf, int *err)
{
    int seen = 0; /* of the three bytes looked for */
    for (off_t at = from; at < to;) {
        ssize_t n = read_some(fd, buf, (size_t)std::min<off_t>(WBUF, to - at), at, err);
        if (n <= 0)
            return -1;
        for (ssize_t i = 0; i < n; i++) {
            const unsigned char c = (unsigned char)buf[i];
            if (seen == 1 ? c == '\r' : c == ',' || c == ' ')
                if (++seen == 3)
                    return at + i + 1;
        }
        at += n;
    }
    return -1;
}

/* The pages of v[0, n) made before they are written, in one call: a
 * fault at each first touch costs several microseconds on a virtual
 * machine, a fifth of the whole read at 10 000 000 points. */
static void populate(double *v, int64_t n)
{
    if (n <= 0)
        return;
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t from = (uintptr_t)v & ~(page - 1), to = (uintptr_t)(v + n);
    madvise((void *)from, to - from, MADV_POPULATE_WRITE); /* a hint: a kernel without it faults */
}

/* where the token whose bytes begin at at begins, after the white space
 * in front of it; to if only white space is left before to */
static off_t content_from(int fd, off_t at, off_t to, bool y, int *err)
{
    char some[256];
    while (at < to) {
        const ssize_t n =
            read_some(fd, some, (size_t)std::min<off_t>(sizeof some, to - at), at, err);
        if (n <= 0)
            return to;
        for (ssize_t i = 0; i < n; i++)
            if (!leading((unsigned char)some[i], y))
                return at + i;
        at += n;
    }
    return to;
}

/* What walk finds in the part, counting its tokens alone, with less work:
 * every comma and blank ends a token, and a CR one in a y value, so only
 * those bytes are visited, eight bytes found at a time; a token is checked
 * for its length only when its bytes and the white space before it reach
 * TOKEN_MAX. */
static enum walk_end count_tokens(int fd, PART *p, char *buf)
{
    bool y = p->y;
    off_t token = p->from; /* where the bytes of the next token begin */
    off_t at = p->from, end = p->to;
    while (at < end) {
        const ssize_t n = read_some(fd, buf, (size_t)std::min<off_t>(WBUF, end - at), at, &p->err);
        if (n < 0)
            return WALK_ERROR;
        if (n == 0) {
            end = at; /* the file got shorter */
            break;
        }
        memset(buf + n, 0, 16); /* the last block's bytes beyond the data end nothing */
        for (ssize_t w = 0; w < n; w += 16) {
            for (unsigned m = separators16(buf + w); m != 0; m &= m - 1) {
                const ssize_t i = w + __builtin_ctz(m);
                if (!y && buf[i] == '\r')
                    continue; /* white space or a byte of an x value */
                const off_t sep = at + i;
                if (sep - token >= TOKEN_MAX) {
                    const off_t text = content_from(fd, token, sep, y, &p->err);
                    if (p->err != 0)
                        return WALK_ERROR;
                    if (sep - text >= TOKEN_MAX) {
                        p->long_y = y;
                        return WALK_LONG;
                    }
                }
                (y ? p->ys : p->xs)++;
                y = !y;
                token = sep + 1;
            }
        }
        at += n;
    }
    /* a last token without its separator is long once it has one byte more */
    if (end - token > TOKEN_MAX) {
        const off_t text = content_from(fd, token, end, y, &p->err);
        if (p->err != 0)
            return WALK_ERROR;
        if (end - text > TOKEN_MAX) {
            p->long_y = y;
            return WALK_LONG;
        }
    }
    p->long_y = y;
    return WALK_END;
}

/* The tokens of [from, to), the first a y token if *y: token(text, len, y,
 * end, read, value) for each, without its separator, end the offset after
 * it; read tells that value is the token's, found on the way; a false from
 * it stops the walk. *y is left as the next token's. */
template <class F>
static enum walk_end walk(int fd, off_t from, off_t to, bool *y, char *buf, int *err, F token)
{
    off_t base = from; /* the offset of buf[0] */
    size_t len = 0, i = 0;
    bool eof = false;
    for (;;) {
        while (i < len && leading((unsigned char)buf[i], *y))
            i++;
        if (i + TOKEN_MAX < len) { /* the whole token is in hand */
            /* a number that ends at a separator is its token, read once */
            double v = 0;
            const char *stop;
            const bool read = decimal_short(buf + i, buf + i + TOKEN_MAX - 1, &v, &stop) &&
                              separator((unsigned char)*stop, *y);
            const size_t j = read ? (size_t)(stop - buf) : i + separator_in(buf + i, *y);
            if (j == i + TOKEN_MAX)
                return WALK_LONG;
            if (!token(buf + i, j - i, *y, base + (off_t)j + 1, read, v))
                return WALK_STOPPED;
            *y = !*y;
            i = j + 1;
            continue;
        }
        const size_t lim = std::min(len, i + TOKEN_MAX);
        size_t j = i;
        while (j < lim && !separator((unsigned char)buf[j], *y))
            j++;
        if (j < lim) {
            if (!token(buf + i, j - i, *y, base + (off_t)j + 1, false, 0.0))
                return WALK_STOPPED;
            *y = !*y;
            i = j + 1;
            continue;
        }
        if (j == i + TOKEN_MAX && j < len)
            return WALK_LONG;
        if (eof)
            return WALK_END;
        /* the token goes on beyond the bytes in hand */
        memmove(buf, buf + i, len - i);
        base += (off_t)i;
        len -= i;
        i = 0;
        const off_t want = std::min<off_t>(WBUF, to - (base + (off_t)len));
        if (want <= 0) {
            eof = true;
            continue;
        }
        ssize_t n = read_some(fd, buf + len, (size_t)want, base + (off_t)len, err);
        if (n < 0)
            return WALK_ERROR;
        if (n == 0)
            eof = true; /* the file got shorter */
        len += (size_t)n;
    }
}

/* one part for each processor this process may run on (a machine's share
 * of them, taskset), so that no two of its threads wait for one another */
int16_t fast_parts(off_t bytes)
{
    return (int16_t)std::clamp<off_t>(std::min<off_t>(bytes / THREAD_MIN, usable_processors()), 1,
                                      FAST_PARTS);
}

enum read_end fast_read(int fd, off_t size, int16_t threads, POINTS *rows, SCAN *scan)
{
    const off_t from = scan->end, bytes = size - from;
    const int chunks = threads > 1 ? threads * CHUNKS : 1;

    /* where each chunk's part begins and ends (where the next one that has a
     * beginning begins), and how many tokens it holds: one start and join
     * of the threads for both, each finding its end for itself */
    const off_t step = bytes / chunks;
    auto chunk_end = [&](int k) { return k + 1 < chunks ? from + step * (k + 1) : size; };
    on_threads(threads, chunks, [&](int t, int k) {
        PART *p = &parts[k];
        *p = {};
        p->from =
            k == 0 ? from : begin_at(fd, from + step * k, chunk_end(k), bufs[t], &p->begin_err);
        if (p->from < 0)
            return; /* the chunk is read by the part before it */
        p->to = size;
        for (int next = k + 1; next < chunks && p->begin_err == 0; next++) {
            const off_t b =
                begin_at(fd, from + step * next, chunk_end(next), bufs[t], &p->begin_err);
            if (b >= 0) {
                p->to = b;
                break;
            }
        }
        if (p->begin_err != 0)
            return;
        p->y = k > 0;
        p->end = count_tokens(fd, p, bufs[t]);
    });
    int nparts = 0;
    for (int k = 0; k < chunks; k++) {
        if (parts[k].begin_err != 0) {
            scan->err = parts[k].begin_err;
            return READ_ERROR;
        }
        if (parts[k].from >= 0)
            parts[nparts++] = parts[k];
    }
    const int64_t room = (int64_t)points_limit - scan->nb;
    int64_t xs = 0, ys = 0, taken = -1; /* -1: up to the end of the file */
    for (int k = 0; k < nparts && taken < 0; k++) {
        PART *p = &parts[k];
        if (p->end == WALK_ERROR) {
            scan->err = p->err;
            return READ_ERROR;
        }
        p->x0 = xs;
        p->y0 = ys;
        xs += p->xs;
        ys += p->ys;
        if (p->end == WALK_LONG) {
            taken = p->long_y ? ys : xs; /* the point of the long token */
            if (taken < room)
                return READ_LONG;
            nparts = k + 1; /* nothing after it is read */
        }
    }
    if (taken < 0) {
        taken = ys;
        if (taken < room && xs > ys)
            return READ_UNFINISHED;
    }
    scan->more = taken > room;
    const int32_t n = (int32_t)std::min(taken, room);
    if (n == 0)
        return READ_OK;
    if (rows->size < scan->nb + n && rows_resize(rows, scan->nb + n) != 0)
        return READ_MEMORY;

    /* the values, each into its place */
    double *const xv = rows->x + scan->nb, *const yv = rows->y + scan->nb;
    on_threads(threads, nparts, [&](int t, int k) {
        PART *p = &parts[k];
        if (p->x0 >= n && p->y0 >= n)
            return;
        int64_t xi = p->x0, yi = p->y0;
        populate(xv + xi, std::min<int64_t>(p->xs, n - xi));
        populate(yv + yi, std::min<int64_t>(p->ys, n - yi));
        bool y = p->y;
        walk(fd, p->from, p->to, &y, bufs[t], &p->err,
             [&, p](const char *text, size_t len, bool is_y, off_t end, bool read, double v) {
                 if (!read)
                     v = decimal_prefix(std::string_view(text, len));
                 if (!is_y) {
                     if (xi >= n)
                         return false;
                     xv[xi++] = v;
                     p->xmin = p->xany && p->xmin <= v ? p->xmin : v;
                     p->xmax = p->xany && p->xmax >= v ? p->xmax : v;
                     p->xany = true;
                     return true;
                 }
                 if (yi >= n)
                     return false;
                 yv[yi++] = v;
                 p->ymin = p->yany && p->ymin <= v ? p->ymin : v;
                 p->ymax = p->yany && p->ymax >= v ? p->ymax : v;
                 p->yany = true;
                 p->last = end;
                 return true;
             });
    });
    /* the extremes in file order, as the plain reader keeps them */
    bool have_x = scan->nb > 0, have_y = have_x;
    for (int k = 0; k < nparts; k++) {
        const PART *p = &parts[k];
        if (p->err != 0) {
            scan->err = p->err;
            return READ_ERROR;
        }
        if (p->xany) {
            scan->xmin = have_x && scan->xmin <= p->xmin ? scan->xmin : p->xmin;
            scan->xmax = have_x && scan->xmax >= p->xmax ? scan->xmax : p->xmax;
            have_x = true;
        }
        if (p->yany) {
            scan->ymin = have_y && scan->ymin <= p->ymin ? scan->ymin : p->ymin;
            scan->ymax = have_y && scan->ymax >= p->ymax ? scan->ymax : p->ymax;
            have_y = true;
            scan->end = p->last;
        }
    }
    scan->nb += n;
    return READ_OK;
}
