/* FILER: reads one point-list data file into a graph record.
 * The file is opened without waiting (a FIFO would wait for a writer) and
 * only a regular file is read. Bytes arrive as stored (no line-end
 * translation); each token goes through the shared decimal conversion, so
 * the process locale never changes a value. The points go to rows of their
 * own, which the graph takes once the read succeeded: a failed read leaves
 * the graph as it was. A limit of more than FAST_POINTS is read by FASTREAD
 * on several threads, to the same result; plain_read is the reader it is
 * measured by.
 * A file that only grew since the graph read it is read from where that
 * read ended, once its first and last KEEP bytes read before are found
 * unchanged.
 * LIMITS: points_limit points per file (MAXPOINTS unless --points says
 * otherwise), the rest not read; a token of more than 24 bytes (its value
 * and separator; the white space in front is not kept) rejects the file
 * rather than be cut into a different number. */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "decimal.h"
#include "messages.h"
#include "records.h"

#define BLOCK 65536
#define FAST_POINTS 65536 /* a smaller limit is reached sooner by the plain reader */
#define KEEP 4096
#define ROWS_START 1024

enum token_end { TOKEN_OK, TOKEN_EOF, TOKEN_ERROR, TOKEN_LONG };

/* what a taken read leaves to tell whether the file only grew since */
typedef struct {
    bool valid;
    dev_t dev;
    ino_t ino;
    off_t end;
    bool told; /* that the file holds more than the limit */
    unsigned char head[KEEP], tail[KEEP];
} KEPT;

int32_t points_limit = MAXPOINTS;

static char sircit[TOKEN_MAX + 1]; /* the token and the blank appended to it */
static char reason[80];            /* why the last fileR failed, "" if it did not */
static KEPT kept[MAXGRAPHS];

/* the plain reader's stream: the file from an offset, a block at a time */
static int in_fd;
static unsigned char in_buf[BLOCK];
static size_t in_len, in_pos;
static off_t in_at; /* the offset of in_buf[0] */

/* the read loaded and not yet taken */
static struct {
    bool loaded;
    int16_t g;
    const char *name;
    bool append; /* into the graph's own rows */
    int fd;      /* opened, not yet read: -1 */
    struct stat st;
    POINTS rows;
    SCAN scan;
    KEPT kept;
} pending = {false, 0, nullptr, false, -1, {}, {}, {}, {}};

static void set_reason(const char *text);
static void report(const char *fileN);

static void stream_start(int fd, off_t at);
static int stream_byte(void);
static bool leading_space(int c, bool cr_ends);
static enum token_end read_token(bool cr_ends, int *len);
static double token_value(int len);
static bool next_point_read(void);
static void add_point(SCAN *s, double x, double y);

static bool read_at(int fd, off_t at, unsigned char *buf, size_t n);
static void keep_ends(int fd, KEPT *k, const struct stat *st, off_t end);
static bool only_grew(int fd, int16_t g, const struct stat *st);
static bool end_failed(enum read_end end, int err, const char *fileN);

static void set_reason(const char *text)
{
    snprintf(reason, sizeof reason, "%s", text);
}

/* the reason on stderr too, after the name as every message shows it */
static void report(const char *fileN)
{
    fprintf(stderr, "%s: %s\n", escaped(fileN).c_str(), reason);
}

static void stream_start(int fd, off_t at)
{
    in_fd = fd;
    in_at = at;
    in_len = in_pos = 0;
}

/* EOF at the end, and on a failed read with errno set */
static int stream_byte(void)
{
    if (in_pos == in_len) {
        in_at += (off_t)in_len;
        in_len = in_pos = 0;
        ssize_t n;
        do
            n = pread(in_fd, in_buf, sizeof in_buf, in_at);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            if (n == 0)
                errno = 0;
            return EOF;
        }
        in_len = (size_t)n;
    }
    return in_buf[in_pos++];
}

/* white space the conversion skips, unless it is the token's separator */
static bool leading_space(int c, bool cr_ends)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || (c == '\r' && !cr_ends);
}

/* Takes bytes up to and including the separator: a comma, a blank, or for
 * a y value also a CR. The white space in front that the conversion would
 * skip (line ends, empty lines) is neither kept nor counted, so it cannot
 * push a good value over the limit. */
static enum token_end read_token(bool cr_ends, int *len)
{
    int n = 0;
    for (;;) {
        int c = stream_byte();
        if (c == EOF)
            return errno != 0 ? TOKEN_ERROR : TOKEN_EOF;
        if (n == 0 && leading_space(c, cr_ends))
            continue;
        if (n == TOKEN_MAX)
            return TOKEN_LONG;
        sircit[n++] = (char)c;
        if (c == ',' || c == ' ' || (cr_ends && c == '\r'))
            break;
    }
    sircit[n++] = ' ';
    *len = n;
    return TOKEN_OK;
}

/* The white space that atof skips, then the number in front; a token of
 * white space alone reads as 0. */
static double token_value(int len)
{
    int i = 0;
    while (i < len && (sircit[i] == ' ' || (sircit[i] >= '\t' && sircit[i] <= '\r')))
        i++;
    return i == len ? 0.0 : decimal_prefix(std::string_view(sircit + i, (size_t)(len - i)));
}

/* whether one more whole point follows, which the limit leaves unread */
static bool next_point_read(void)
{
    int len;
    return read_token(false, &len) == TOKEN_OK && read_token(true, &len) == TOKEN_OK;
}

/* the extremes start from the first point */
static void add_point(SCAN *s, double x, double y)
{
    if (s->nb == 0) {
        s->xmin = s->xmax = x;
        s->ymin = s->ymax = y;
    } else {
        if (x < s->xmin)
            s->xmin = x;
        if (x > s->xmax)
            s->xmax = x;
        if (y < s->ymin)
            s->ymin = y;
        if (y > s->ymax)
            s->ymax = y;
    }
    s->nb++;
}

enum read_end plain_read(int fd, POINTS *rows, SCAN *scan)
{
    stream_start(fd, scan->end);
    for (;;) {
        if (scan->nb >= points_limit) {
            scan->more = next_point_read();
            return READ_OK;
        }
        int len = 0;
        enum token_end end = read_token(false, &len);
        if (end != TOKEN_OK) { /* an unfinished x token is dropped */
            scan->err = errno;
            return end == TOKEN_EOF ? READ_OK : end == TOKEN_LONG ? READ_LONG : READ_ERROR;
        }
        double x = token_value(len);
        end = read_token(true, &len);
        if (end != TOKEN_OK) {
            scan->err = errno;
            return end == TOKEN_EOF ? READ_UNFINISHED : end == TOKEN_LONG ? READ_LONG : READ_ERROR;
        }
        double y = token_value(len);
        if (scan->nb == rows->size &&
            rows_resize(rows, (int32_t)std::min<int64_t>(
                                  std::max<int64_t>(2 * (int64_t)rows->size, ROWS_START),
                                  points_limit)) != 0)
            return READ_MEMORY;
        rows->x[scan->nb] = x;
        rows->y[scan->nb] = y;
        add_point(scan, x, y);
        scan->end = in_at + (off_t)in_pos;
    }
}

static bool read_at(int fd, off_t at, unsigned char *buf, size_t n)
{
    while (n > 0) {
        ssize_t got = pread(fd, buf, n, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buf += got, at += got, n -= (size_t)got;
    }
    return true;
}

/* the first and the last KEEP bytes up to end, which a later read compares */
static void keep_ends(int fd, KEPT *k, const struct stat *st, off_t end)
{
    size_t n = (size_t)std::min<off_t>(end, KEEP);
    k->valid = read_at(fd, 0, k->head, n) && read_at(fd, end - (off_t)n, k->tail, n);
    k->dev = st->st_dev;
    k->ino = st->st_ino;
    k->end = end;
}

/* The same file, at least as long, with the ends of what was read as they
 * were: a writer that appends. A rewrite that kept both ends and the size
 * of what was read is not told apart; R reads every file whole. */
static bool only_grew(int fd, int16_t g, const struct stat *st)
{
    const KEPT *k = &kept[g];
    if (!k->valid || k->dev != st->st_dev || k->ino != st->st_ino || st->st_size < k->end)
        return false;
    size_t n = (size_t)std::min<off_t>(k->end, KEEP);
    unsigned char head[KEEP], tail[KEEP];
    return read_at(fd, 0, head, n) && read_at(fd, k->end - (off_t)n, tail, n) &&
           memcmp(head, k->head, n) == 0 && memcmp(tail, k->tail, n) == 0;
}

/* Sets the reason of a read that failed and reports it; an unfinished
 * last line fails silently. */
static bool end_failed(enum read_end end, int err, const char *fileN)
{
    switch (end) {
    case READ_OK:
        return false;
    case READ_UNFINISHED:
        set_reason("ultima linie neterminata");
        return true;
    case READ_LONG:
        snprintf(reason, sizeof reason, "numar prea lung (peste %d de caractere)", TOKEN_MAX);
        break;
    case READ_ERROR:
        set_reason(strerror(err));
        break;
    case READ_MEMORY:
        set_reason("punctele nu incap in memorie");
        break;
    }
    report(fileN);
    return true;
}

int fileR_open(int16_t nrgc, const char *fileN, bool whole)
{
    fileR_drop();
    set_reason("");
    int fd = open(fileN, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        set_reason(strerror(errno));
        report(fileN);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        /* a folder says what a read of it would say */
        set_reason(S_ISDIR(st.st_mode) ? strerror(EISDIR) : NOT_REGULAR_FILE);
        report(fileN);
        close(fd);
        return -1;
    }
    const grstrc *g = &graphs[nrgc];
    pending.fd = fd;
    pending.st = st;
    pending.g = nrgc;
    pending.name = fileN;
    pending.append = !whole && only_grew(fd, nrgc, &st);
    pending.scan = {};
    if (pending.append)
        pending.scan = {g->points_nb, g->xmin, g->xmax, g->ymin, g->ymax, kept[nrgc].end, false, 0};
    return pending.append ? 1 : 0;
}

int fileR_read(void)
{
    const int16_t g = pending.g;
    const int fd = pending.fd;
    SCAN *s = &pending.scan;
    POINTS *rows = pending.append ? graph_rows(g) : &pending.rows;
    pending.fd = -1;
    const bool fast = (int64_t)points_limit - s->nb > FAST_POINTS;
    enum read_end end =
        fast ? fast_read(fd, pending.st.st_size, fast_parts(pending.st.st_size - s->end), rows, s)
             : plain_read(fd, rows, s);
    if (end == READ_OK && !fast && rows->size > s->nb && rows_resize(rows, s->nb) != 0)
        end = READ_MEMORY;
    if (pending.append)
        graph_bind(g);
    if (end_failed(end, s->err, pending.name)) {
        close(fd);
        rows_resize(&pending.rows, 0);
        return -1;
    }
    pending.kept.told = s->more && pending.append && kept[g].told;
    keep_ends(fd, &pending.kept, &pending.st, s->end);
    close(fd);
    pending.loaded = true;
    return 0;
}

int fileR_load(int16_t nrgc, const char *fileN, bool whole)
{
    return fileR_open(nrgc, fileN, whole) < 0 ? -1 : fileR_read();
}

void fileR_take(POINTS *old)
{
    if (!pending.loaded)
        return;
    const int16_t g = pending.g;
    grstrc *gr = &graphs[g];
    const SCAN *s = &pending.scan;
    if (!pending.append) {
        graph_take(g, &pending.rows);
        if (old != nullptr)
            std::swap(*old, pending.rows);
        rows_resize(&pending.rows, 0);
    }
    gr->points_nb = s->nb;
    gr->xmin = s->nb > 0 ? s->xmin : EMPTY_GRAPH_MIN;
    gr->xmax = s->nb > 0 ? s->xmax : EMPTY_GRAPH_MAX;
    gr->ymin = s->nb > 0 ? s->ymin : EMPTY_GRAPH_MIN;
    gr->ymax = s->nb > 0 ? s->ymax : EMPTY_GRAPH_MAX;
    if (s->more && !pending.kept.told)
        fprintf(stderr,
                "%s: s-au citit numai primele puncte (%d); --points all le citeste pe toate\n",
                escaped(pending.name).c_str(), s->nb);
    kept[g] = pending.kept;
    kept[g].told = s->more;
    pending.loaded = false;
}

void fileR_drop(void)
{
    if (pending.fd >= 0)
        close(pending.fd);
    pending.fd = -1;
    rows_resize(&pending.rows, 0);
    pending.loaded = false;
}

int fileR(int16_t nrgc, const char *fileN)
{
    if (fileR_load(nrgc, fileN, true) != 0)
        return -1;
    fileR_take(nullptr);
    return 0;
}

const char *fileR_reason(void)
{
    return reason;
}
