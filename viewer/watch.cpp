/* WATCH: keeps the graphs up with their data files while the main menu
 * waits for a key, and R, which re-reads them all at once.
 * Leans on FILER to read, on DESEN's normalize routines for the papers that
 * follow their graphs, on MENU for the wait in front of each key and the
 * note, and on the layer's key_wait, which sleeps until a key, the inotify
 * descriptor or the settle time ends it.
 *
 * inotify watches the folders, not the files: a result written through a
 * temporary file and renamed over the old one is a new file, which a watch
 * on the old one would never report. A file is re-read once no event has
 * touched it for SETTLE_MS, so a file written in several steps is read
 * once, whole.
 * Only regular files are watched and read again: opening a FIFO for a
 * second time would wait for a writer that may never come.
 * LIMITS: a folder that cannot be watched (no inotify, no permission) is
 * not watched; R still re-reads its files. */
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "curbo.h"
#include "gfx.h"

#define SETTLE_MS 150
#define WATCH_EVENTS                                                                               \
    (IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |              \
     IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF)

/* one folder entry to watch: a file by its name, or by its link's target */
typedef struct {
    int wd; /* -1 while its folder is not watched */
    std::string folder;
    std::string base;
    int16_t graph;
} watched;

static int inotify_fd = -1;
static bool watching = true; /* watch_off() turns it off */
static watched files[2 * MAXGRAPHS];
static int16_t files_nb;
static char *const *file_names; /* the names as given, one per graph */
static int16_t graphs_nb;
static bool pending[MAXGRAPHS];         /* touched since it was last read */
static long last_touch;                 /* ms, when an event last touched a file */
static char failed_note[MENU_NOTE_LEN]; /* the note of the last failed reads */
static double keep_x[MAXPOINTS], keep_y[MAXPOINTS];
static const char *reread_reason; /* why the last watch_reread failed */

static long now_ms(void);
static void add_file(const char *folder, const char *base, int16_t graph);
static void add_watches(void);
static void read_events(void);
static bool same_shown(double a, double b);
static int16_t reread(bool all);

static long now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

/* path = folder + base, split at the last '/' */
static void add_file_path(const char *path, int16_t graph)
{
    const char *slash = strrchr(path, '/');
    if (slash == nullptr)
        add_file(".", path, graph);
    else
        add_file(slash == path ? "/" : std::string(path, slash - path).c_str(), slash + 1, graph);
}

static void add_file(const char *folder, const char *base, int16_t graph)
{
    if (files_nb == (int16_t)(sizeof files / sizeof files[0]) || base[0] == '\0')
        return;
    files[files_nb++] = {-1, folder, base, graph};
}

/* Adds what is missing: a folder that came back is watched again. */
static void add_watches(void)
{
    if (inotify_fd < 0)
        return;
    for (int16_t i = 0; i < files_nb; i++)
        if (files[i].wd < 0)
            files[i].wd = inotify_add_watch(inotify_fd, files[i].folder.c_str(), WATCH_EVENTS);
}

void watch_start(int16_t nrg, char *const *names)
{
    watch_stop();
    file_names = names;
    graphs_nb = nrg;
    inotify_fd = watching ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
    for (int16_t i = 0; i < nrg; i++) {
        struct stat st;
        pending[i] = false;
        /* the folders are only needed to tell the events apart */
        if (!watching || stat(names[i], &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        add_file_path(names[i], i);
        /* a link is also watched where its file lies, which is rewritten there */
        char *real = realpath(names[i], nullptr);
        if (real != nullptr) {
            char *here = realpath(files[files_nb - 1].folder.c_str(), nullptr);
            std::string as_given = here ? std::string(here) + "/" + files[files_nb - 1].base : "";
            if (as_given != real)
                add_file_path(real, i);
            free(here);
            free(real);
        }
    }
    add_watches();
}

void watch_off(void)
{
    watching = false;
}

void watch_stop(void)
{
    if (inotify_fd >= 0)
        close(inotify_fd);
    inotify_fd = -1;
    graphs_nb = files_nb = 0;
    failed_note[0] = '\0';
}

int16_t watch_touches(uint32_t mask, const char *event_name, const char *base)
{
    if (mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))
        return 1; /* events were lost, or the folder itself went */
    if (!(mask & (WATCH_EVENTS & ~(IN_DELETE_SELF | IN_MOVE_SELF))))
        return 0;
    return strcmp(event_name, base) == 0;
}

static void read_events(void)
{
    alignas(struct inotify_event) char buf[16 * (sizeof(struct inotify_event) + NAME_MAX + 1)];
    bool touched = false;

    for (;;) {
        ssize_t n = read(inotify_fd, buf, sizeof buf);
        if (n <= 0)
            break; /* EAGAIN: all read */
        for (char *p = buf; p < buf + n;) {
            const struct inotify_event *e = (const struct inotify_event *)p;
            const char *name = e->len > 0 ? e->name : "";
            for (int16_t i = 0; i < files_nb; i++) {
                if ((files[i].wd != e->wd && !(e->mask & IN_Q_OVERFLOW)) ||
                    !watch_touches(e->mask, name, files[i].base.c_str()))
                    continue;
                pending[files[i].graph] = true;
                touched = true;
                if (e->mask & IN_IGNORED)
                    files[i].wd = -1; /* the folder is gone; R watches it again */
            }
            p += sizeof(struct inotify_event) + e->len;
        }
    }
    if (touched)
        last_touch = now_ms();
}

/* what the dialog shows of a value: "%lg", six significant digits */
static bool same_shown(double a, double b)
{
    char ta[32], tb[32];
    std::to_chars_result ra = std::to_chars(ta, ta + sizeof ta, a, std::chars_format::general, 6);
    std::to_chars_result rb = std::to_chars(tb, tb + sizeof tb, b, std::chars_format::general, 6);
    return std::string_view(ta, ra.ptr - ta) == std::string_view(tb, rb.ptr - tb);
}

int16_t axis_follows(double zmin, double zmax, int16_t nr_int, TRANSFORM transform, double gmin,
                     double gmax)
{
    return same_shown(zmin, gmin) && same_shown(zmax, gmax) && nr_int == axis_start.nr_int &&
           transform == axis_start.transform;
}

int16_t watch_reread(int16_t g)
{
    grstrc *gr = &graphs[g];
    paperstrc *p = &papers[g];
    const bool x_follows =
        axis_follows(p->xzmin, p->xzmax, p->nr_int_x, p->x_transform, gr->xmin, gr->xmax);
    const bool y_follows =
        axis_follows(p->yzmin, p->yzmax, p->nr_int_y, p->y_transform, gr->ymin, gr->ymax);

    pending[g] = false;
    struct stat st;
    if (stat(file_names[g], &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        reread_reason = "nu este un fisier obisnuit";
        return -1;
    }
    reread_reason = fileR_reason(); /* filled by the read below */
    memcpy(keep_x, gr->x, sizeof keep_x);
    memcpy(keep_y, gr->y, sizeof keep_y);
    if (fileR(g, file_names[g]) == -1) {
        /* the reader may have filled the rows before it failed */
        memcpy(gr->x, keep_x, sizeof keep_x);
        memcpy(gr->y, keep_y, sizeof keep_y);
        return -1;
    }
    if (x_follows)
        x_normalize(g);
    if (y_follows)
        y_normalize(g);
    return 0;
}

/* Re-reads the touched files, or all; the reasons of those that fail make
 * the note. Returns the number of files read. */
static int16_t reread(bool all)
{
    std::string note;
    int16_t read_nb = 0;

    for (int16_t g = 0; g < graphs_nb; g++) {
        if (!all && !pending[g])
            continue;
        read_nb++;
        if (watch_reread(g) == 0)
            continue;
        if (!note.empty())
            note += "; ";
        note += std::string(graphs[g].name) + ": " + reread_reason;
    }
    if (!note.empty()) {
        snprintf(failed_note, sizeof failed_note, "%s", note.c_str());
        menu_note(failed_note);
    } else if (read_nb > 0 && failed_note[0] != '\0' && strcmp(menu_noted(), failed_note) == 0) {
        menu_note(""); /* the files that failed read again */
    }
    return read_nb;
}

int16_t watch_wait(void)
{
    for (;;) {
        bool due = false;
        for (int16_t g = 0; g < graphs_nb; g++)
            due = due || pending[g];
        int timeout = -1;
        if (due) {
            long left = last_touch + SETTLE_MS - now_ms();
            timeout = left < 0 ? 0 : (int)left;
        }
        int r = key_wait(inotify_fd, timeout);
        if (r == 1)
            return 1;
        if (r == 0)
            read_events();
        else if (reread(false) > 0)
            return 0;
    }
}

int16_t gr_reread(void)
{
    if (inotify_fd >= 0)
        read_events(); /* what is queued is read now, not once more after */
    add_watches();
    reread(true);
    return 0;
}
