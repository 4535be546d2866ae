/* FILER: reads one point-list data file into a graph record.
 * Bytes arrive as stored, through stdio's buffer (no line-end translation);
 * each token goes through the shared decimal conversion, so the process
 * locale never changes a value.
 * LIMITS: 400 points per file; a token of more than 24 bytes (its value and
 * separator; the white space in front is not kept) rejects the file rather
 * than be cut into a different number. */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "decimal.h"
#include "messages.h"
#include "records.h"

#define TOKEN_MAX 24

enum token_end { TOKEN_OK, TOKEN_EOF, TOKEN_ERROR, TOKEN_LONG };

static char sircit[TOKEN_MAX + 1]; /* the token and the blank appended to it */
static char reason[80];            /* why the last fileR failed, "" if it did not */

static void set_reason(const char *text);
static void report(const char *fileN);
static FILE *open_regular(const char *fileN);

static bool leading_space(int c, bool cr_ends);
static enum token_end read_token(FILE *f, bool cr_ends, int *len);
static bool token_failed(enum token_end end, const char *fileN);
static double token_value(int len);

/* Takes bytes up to and including the separator: a comma, a blank, or for
 * a y value also a CR. The white space in front that the conversion would
 * skip (line ends, empty lines) is neither kept nor counted, so it cannot
 * push a good value over the limit. */
static enum token_end read_token(FILE *f, bool cr_ends, int *len)
{
    int n = 0;
    for (;;) {
        int c = getc_unlocked(f); /* one thread: no lock around each byte */
        if (c == EOF)
            return ferror(f) ? TOKEN_ERROR : TOKEN_EOF;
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

/* What is opened is what is read: a name checked and then opened could be
 * a FIFO by the open, which would wait for a writer for good. So the open
 * never waits, and the descriptor decides; a folder is left to the read,
 * which names it in the system's words. */
static FILE *open_regular(const char *fileN)
{
    const int fd = open(fileN, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        set_reason(strerror(errno));
        return nullptr;
    }
    struct stat st;
    FILE *f = nullptr;
    if (fstat(fd, &st) != 0)
        set_reason(strerror(errno));
    else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        set_reason(NOT_REGULAR_FILE);
    else if ((f = fdopen(fd, "rb")) == nullptr)
        set_reason(strerror(errno));
    if (f == nullptr)
        close(fd);
    return f;
}

static void set_reason(const char *text)
{
    snprintf(reason, sizeof reason, "%s", text);
}

/* the reason on stderr too, after the name as every message shows it */
static void report(const char *fileN)
{
    fprintf(stderr, "%s: %s\n", escaped(fileN).c_str(), reason);
}

/* white space the conversion skips, unless it is the token's separator */
static bool leading_space(int c, bool cr_ends)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || (c == '\r' && !cr_ends);
}

/* Reports a token that could not be read at all; says whether it was one. */
static bool token_failed(enum token_end end, const char *fileN)
{
    if (end == TOKEN_ERROR) {
        set_reason(strerror(errno));
        report(fileN);
    } else if (end == TOKEN_LONG) {
        snprintf(reason, sizeof reason, "numar prea lung (peste %d de caractere)", TOKEN_MAX);
        report(fileN);
    }
    return end == TOKEN_ERROR || end == TOKEN_LONG;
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

int fileR(int16_t nrgc, const char *fileN)
{
    grstrc *g = &graphs[nrgc];
    double xmin = EMPTY_GRAPH_MIN, xmax = EMPTY_GRAPH_MAX, ymin = EMPTY_GRAPH_MIN,
           ymax = EMPTY_GRAPH_MAX;

    set_reason("");
    FILE *f = open_regular(fileN);
    if (!f) {
        report(fileN);
        return -1;
    }
    int result = 0;
    int16_t i = 0;
    while (i < MAXPOINTS) {
        int len = 0;
        enum token_end end = read_token(f, false, &len);
        if (token_failed(end, fileN))
            result = -1;
        if (end != TOKEN_OK)
            break; /* an unfinished x token is dropped */
        double v = token_value(len);
        g->x[i] = v;
        if (v < xmin)
            xmin = v;
        if (v > xmax)
            xmax = v;

        end = read_token(f, true, &len);
        if (end != TOKEN_OK) {
            if (!token_failed(end, fileN)) /* an unfinished y token fails silently */
                set_reason("ultima linie neterminata");
            result = -1;
            break;
        }
        v = token_value(len);
        g->y[i] = v;
        if (v < ymin)
            ymin = v;
        if (v > ymax)
            ymax = v;
        i++;
    }
    fclose(f);
    if (result == 0) {
        g->points_nb = i;
        g->xmin = xmin;
        g->xmax = xmax;
        g->ymin = ymin;
        g->ymax = ymax;
    }
    return result;
}

const char *fileR_reason(void)
{
    return reason;
}
