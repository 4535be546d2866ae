/* WATCH: keeps the graphs up with their data files while the main menu
 * waits for a key, and R, which re-reads them all at once.
 * Leans on FILER to read, on the records' fit rule for the papers that
 * follow their graphs, on MENU for the wait in front of each key and the
 * note, and on the layer's key_wait, which sleeps until a key, the inotify
 * descriptor or the next read ends it.
 *
 * inotify watches the folders, not the files: a result renamed over the
 * old one is a new file, which a watch on the old one would never report;
 * a folder that goes is looked for again through the nearest one above it.
 * The working folder is one of them, followed by the path it had at the
 * start: relative names are watched below that path, and once the folder
 * is made anew there, the process moves into the new one before it reads.
 * Being the process's working folder keeps a deleted folder from reporting
 * its end, so the folder above is watched for its name as well.
 * A file renamed into place is whole and is read at once; one written in
 * place once no event has touched it for SETTLE_MS, or STEADY_MS after its
 * first change if it never goes quiet. A read is taken only if the file did
 * not change while it ran, and an empty file only once found so twice
 * (empty_left): a read between a writer's truncation and its write shows
 * nothing.
 * Only regular files are watched and read again: opening a FIFO for a
 * second time would wait for a writer that may never come.
 * A file whose folder inotify does not watch (no instance or watch left
 * under the user's limits, no permission, a folder gone with none above it
 * to watch) is looked at instead once a second (POLL_MS): a new size, time
 * or inode counts as a touch. The first failure of inotify is said once on
 * stderr.
 * A file read whole is read on a thread of its own (one read at a time),
 * so that the keys are answered on the old points meanwhile; the new
 * points are taken on this thread, when the main menu next waits, and only
 * once the read is complete. The wait is on an epoll descriptor that holds
 * the inotify one and the reader's end. An append, a read of its new bytes
 * into the graph's own rows, and R read on this thread. */
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "gfx.h"
#include "messages.h"
#include "records.h"

#define SETTLE_MS 150
#define STEADY_MS 1000
#define POLL_MS 1000
#define WATCH_EVENTS                                                                               \
    (IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |              \
     IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF)

/* one folder entry to watch: a file by its name, or by its link's target */
typedef struct {
    int wd;    /* -1 while its folder is not watched */
    int up_wd; /* while the folder is missing: the nearest folder above it */
    std::string folder;
    std::string base;
    int16_t graph;
} watched;

/* what the events told of one graph's file since it was last read */
typedef struct {
    bool pending;    /* touched since */
    bool whole;      /* and the last touch renamed a file into place */
    long touched;    /* ms, the last touch */
    long since;      /* ms, the first touch */
    long retry;      /* ms, no read before unless touched: the last one was not taken */
    unsigned events; /* touches so far: one during a read spoils it */
    /* when it was last found empty, as it was, and the touches by then */
    long empty_at; /* -1 if it was not */
    struct stat empty_st;
    unsigned empty_events;
    /* the file as the last look found it, for the files that are polled */
    bool seen_there;
    struct stat seen;
} touch;

/* the read under way on the reader's thread, and what its end is told by */
typedef struct {
    std::thread *thread; /* none when no read is under way */
    std::atomic<bool> done;
    int16_t g;
    int result; /* fileR_read's */
    unsigned events;
    bool there;
    struct stat before;
} aside;

static int inotify_fd = -1;
static int wait_fd = -1; /* epoll: the inotify descriptor and done_fd; -1 reads on this thread */
static int done_fd = -1; /* eventfd the reader's thread ends with */
static aside reading;
static std::thread *freeing; /* the old points of the last read taken aside */
static bool watching = true; /* watch_off() turns it off */
static watched files[3 * MAXGRAPHS];
static int16_t files_nb;
static char *const *file_names; /* the names as given, one per graph */
static int16_t graphs_nb;
static touch touches[MAXGRAPHS];
static char failed_note[MENU_NOTE_LEN]; /* the note of the last failed reads */
static const char *reread_reason;       /* why the last reread failed */
static std::string start_folder;        /* the working folder at watch_start, "" if unknown */
static long next_poll;                  /* ms, the next look at the files inotify misses */
static bool said_polled;                /* the fallback was said since watch_start */

static long now_ms(void);
static void follow_start_folder(void);
static void add_file(const char *folder, const char *base, int16_t graph);
static bool up_one(std::string *folder);
static bool wd_used(int wd);
static void forget_up(watched *f);
static void watch_folder(watched *f);
static void add_watches(void);
static void touch_graph(int16_t g, bool whole);
static void say_polled(int err);
static bool polled(int16_t g);
static void look_polled(void);
static void read_events(void);
static long due_at(int16_t g);
static long empty_left(touch *t, const struct stat *st);
static bool same_shown(double a, double b);
static bool same_version(const struct stat *a, const struct stat *b);
static void wait_set_up(void);
static bool read_aside(int16_t g, unsigned events, bool there, const struct stat *before);
static int16_t reread_end(int16_t g, int result, unsigned events, bool there,
                          const struct stat *before, bool aside);
static void aside_join(void);
static int16_t aside_end(void);
static void aside_drop(void);
static void free_aside(POINTS *old);
static int16_t reread_one(int16_t g, bool whole, bool may_aside);
static int16_t reread(bool all);

static long now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

/* Back into the working folder's path when the folder there is no longer
 * the one the process is in (deleted and made anew): the relative names are
 * then read, and F2 writes, in the new one. While nothing is there the
 * process stays, and the reads say that the files are missing. Leaving the
 * old folder lets it report its end; that is taken now, not as a touch
 * during the read that follows. */
static void follow_start_folder(void)
{
    struct stat here, there;
    if (start_folder.empty() || stat(start_folder.c_str(), &there) != 0)
        return;
    if (stat(".", &here) == 0 && here.st_dev == there.st_dev && here.st_ino == there.st_ino)
        return;
    if (chdir(start_folder.c_str()) == 0 && inotify_fd >= 0)
        read_events();
}

/* path = folder + base, split at the last '/'; a relative path's folder
 * lies below the working folder's path */
static void add_file_path(const char *path, int16_t graph)
{
    std::string full = path;
    if (path[0] != '/' && !start_folder.empty())
        full = start_folder + (start_folder == "/" ? "" : "/") + path;
    const size_t slash = full.rfind('/');
    if (slash == std::string::npos)
        add_file(".", path, graph);
    else
        add_file(slash == 0 ? "/" : full.substr(0, slash).c_str(), full.c_str() + slash + 1, graph);
}

static void add_file(const char *folder, const char *base, int16_t graph)
{
    if (files_nb == (int16_t)(sizeof files / sizeof files[0]) || base[0] == '\0')
        return;
    files[files_nb++] = {-1, -1, folder, base, graph};
}

/* the folder that holds it; false for "/" and ".", which nothing holds here */
static bool up_one(std::string *folder)
{
    if (*folder == "/" || *folder == ".")
        return false;
    const size_t slash = folder->find_last_of('/');
    if (slash == std::string::npos)
        folder->assign(1, '.');
    else
        folder->resize(slash == 0 ? 1 : slash);
    return true;
}

/* a descriptor stands for one folder however often it is watched */
static bool wd_used(int wd)
{
    for (int16_t i = 0; i < files_nb; i++)
        if (files[i].wd == wd || files[i].up_wd == wd)
            return true;
    return false;
}

static void forget_up(watched *f)
{
    const int wd = f->up_wd;
    f->up_wd = -1;
    if (wd >= 0 && !wd_used(wd))
        inotify_rm_watch(inotify_fd, wd);
}

/* Watches the file's folder, or while it is missing the nearest folder above
 * it that is there, until a look at the folder after that watch began still
 * finds it missing: whatever comes below then is reported. A folder that
 * comes back may already hold the file: that counts as a touch. */
static void watch_folder(watched *f)
{
    std::string looked;
    for (;;) {
        f->wd = inotify_add_watch(inotify_fd, f->folder.c_str(), WATCH_EVENTS | IN_ONLYDIR);
        if (f->wd >= 0)
            break;
        if (errno != ENOENT && errno != ENOTDIR) {
            say_polled(errno);
            break;
        }
        std::string up = f->folder;
        int wd = -1;
        while (wd < 0 && up_one(&up)) {
            wd = inotify_add_watch(inotify_fd, up.c_str(), WATCH_EVENTS | IN_ONLYDIR);
            if (wd < 0 && errno != ENOENT && errno != ENOTDIR)
                break;
        }
        if (wd < 0 || up == looked)
            return;
        if (wd != f->up_wd)
            forget_up(f);
        f->up_wd = wd;
        looked = up;
    }
    const bool came_back = f->up_wd >= 0;
    forget_up(f);
    struct stat st;
    follow_start_folder();
    if (f->wd >= 0 && came_back && stat(file_names[f->graph], &st) == 0)
        touch_graph(f->graph, false);
}

/* Adds what is missing: a folder that came back is watched again. */
static void add_watches(void)
{
    if (inotify_fd < 0)
        return;
    for (int16_t i = 0; i < files_nb; i++)
        if (files[i].wd < 0)
            watch_folder(&files[i]);
}

void watch_start(int16_t nrg, char *const *names)
{
    watch_stop();
    file_names = names;
    graphs_nb = nrg;
    char *here = getcwd(nullptr, 0);
    start_folder = here != nullptr ? here : "";
    free(here);
    said_polled = false;
    next_poll = now_ms() + POLL_MS;
    inotify_fd = watching ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
    if (watching && inotify_fd < 0)
        say_polled(errno);
    wait_set_up();
    for (int16_t i = 0; i < nrg; i++) {
        struct stat st;
        touches[i] = {};
        touches[i].empty_at = -1;
        touches[i].seen_there = stat(names[i], &st) == 0;
        if (touches[i].seen_there)
            touches[i].seen = st;
        /* the folders are only needed to tell the events apart */
        if (!watching || !touches[i].seen_there || !S_ISREG(st.st_mode))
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
        if (names[i][0] != '/' && !start_folder.empty() && start_folder != "/")
            add_file_path(start_folder.c_str(), i);
    }
    add_watches();
}

void watch_off(void)
{
    watching = false;
}

void watch_stop(void)
{
    aside_drop();
    free_aside(nullptr);
    if (wait_fd >= 0)
        close(wait_fd);
    if (done_fd >= 0)
        close(done_fd);
    wait_fd = done_fd = -1;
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

static void touch_graph(int16_t g, bool whole)
{
    touch *t = &touches[g];
    const long now = now_ms();
    if (!t->pending)
        t->since = now;
    t->pending = true;
    t->whole = whole;
    t->touched = now;
    t->retry = 0; /* a read not taken waits for this touch at most */
    t->events++;
}

static void say_polled(int err)
{
    if (said_polled)
        return;
    said_polled = true;
    fprintf(stderr, "curbo: inotify: %s; verific fisierele o data pe secunda\n", strerror(err));
}

/* whether one of the places graph g is watched at has no watch */
static bool polled(int16_t g)
{
    for (int16_t i = 0; i < files_nb; i++)
        if (files[i].graph == g && files[i].wd < 0 && files[i].up_wd < 0)
            return true;
    return false;
}

/* Once POLL_MS have passed, a polled file that is not as the last look
 * found it is touched. */
static void look_polled(void)
{
    const long now = now_ms();
    if (now < next_poll)
        return;
    next_poll = now + POLL_MS;
    follow_start_folder();
    for (int16_t g = 0; g < graphs_nb; g++) {
        touch *t = &touches[g];
        if (!polled(g))
            continue;
        struct stat st;
        const bool there = stat(file_names[g], &st) == 0;
        if (there != t->seen_there || (there && !same_version(&st, &t->seen)))
            touch_graph(g, false);
        t->seen_there = there;
        if (there)
            t->seen = st;
    }
}

static void read_events(void)
{
    alignas(struct inotify_event) char buf[16 * (sizeof(struct inotify_event) + NAME_MAX + 1)];
    bool look_again = false;

    for (;;) {
        ssize_t n = read(inotify_fd, buf, sizeof buf);
        if (n <= 0)
            break; /* EAGAIN: all read */
        for (char *p = buf; p < buf + n;) {
            const struct inotify_event *e = (const struct inotify_event *)p;
            const char *name = e->len > 0 ? e->name : "";
            const bool lost = e->mask & IN_Q_OVERFLOW;
            look_again = look_again || lost;
            for (int16_t i = 0; i < files_nb; i++) {
                watched *f = &files[i];
                if (f->up_wd == e->wd) {
                    look_again = true; /* something came or went above a missing folder */
                    if (e->mask & IN_IGNORED)
                        f->up_wd = -1;
                }
                if ((f->wd != e->wd && !lost) || !watch_touches(e->mask, name, f->base.c_str()))
                    continue;
                touch_graph(f->graph, (e->mask & IN_MOVED_TO) != 0);
                if (e->mask & (IN_IGNORED | IN_MOVE_SELF)) {
                    /* gone, or moved elsewhere with its watch: the name is looked for anew */
                    if (e->mask & IN_MOVE_SELF)
                        inotify_rm_watch(inotify_fd, f->wd);
                    f->wd = -1;
                    look_again = true;
                }
            }
            p += sizeof(struct inotify_event) + e->len;
        }
    }
    if (look_again)
        add_watches();
}

/* ms when graph g is to be read again, LONG_MAX while nothing touched it */
static long due_at(int16_t g)
{
    const touch *t = &touches[g];
    if (!t->pending)
        return LONG_MAX;
    const long at = t->whole ? t->touched : std::min(t->touched + SETTLE_MS, t->since + STEADY_MS);
    return std::max(at, t->retry);
}

/* the two show as the same text in the axis dialog */
static bool same_shown(double a, double b)
{
    char ta[40], tb[40];
    format_double(ta, sizeof ta, a, DIALOG_DIGITS);
    format_double(tb, sizeof tb, b, DIALOG_DIGITS);
    return strcmp(ta, tb) == 0;
}

int16_t axis_follows(double zmin, double zmax, int16_t nr_int, TRANSFORM transform, double gmin,
                     double gmax)
{
    return same_shown(zmin, gmin) && same_shown(zmax, gmax) && nr_int == axis_start.nr_int &&
           transform == scales[axis_start.scale].to;
}

static bool same_version(const struct stat *a, const struct stat *b)
{
    return a->st_dev == b->st_dev && a->st_ino == b->st_ino && a->st_size == b->st_size &&
           a->st_mtim.tv_sec == b->st_mtim.tv_sec && a->st_mtim.tv_nsec == b->st_mtim.tv_nsec &&
           a->st_ctim.tv_sec == b->st_ctim.tv_sec && a->st_ctim.tv_nsec == b->st_ctim.tv_nsec;
}

/* ms before the file st may be taken as it is, 0 if now (st is null when
 * the file is not there). A file caught between a writer's truncation and
 * its write is no version at all; and the file system moves the file's
 * times, and sends the truncation's event, only once the truncation is
 * done, so a read can find the file empty with nothing to tell it from an
 * empty file. An empty file is taken once it has been found so twice,
 * SETTLE_MS apart, as the same file with the same times and no touch in
 * between; renamed into place, at once. */
static long empty_left(touch *t, const struct stat *st)
{
    if (st == nullptr || st->st_size > 0 || t->whole) {
        t->empty_at = -1;
        return 0;
    }
    const long now = now_ms();
    if (t->empty_at < 0 || t->empty_events != t->events || !same_version(st, &t->empty_st)) {
        t->empty_at = now;
        t->empty_st = *st;
        t->empty_events = t->events;
    }
    return std::max(t->empty_at + SETTLE_MS - now, 0L);
}

/* The wait watches the inotify descriptor and the reader's end at once.
 * Without epoll or an eventfd every read runs on this thread; so it does
 * with the watching off (curbo-shot, whose keys are all queued at once:
 * a key answered before a read ends would make its picture a matter of
 * timing). */
static void wait_set_up(void)
{
    if (!watching)
        return;
    done_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    wait_fd = epoll_create1(EPOLL_CLOEXEC);
    struct epoll_event in = {EPOLLIN, {}}, done = {EPOLLIN, {}};
    if (done_fd < 0 || wait_fd < 0 || epoll_ctl(wait_fd, EPOLL_CTL_ADD, done_fd, &done) != 0 ||
        (inotify_fd >= 0 && epoll_ctl(wait_fd, EPOLL_CTL_ADD, inotify_fd, &in) != 0)) {
        if (wait_fd >= 0)
            close(wait_fd);
        if (done_fd >= 0)
            close(done_fd);
        wait_fd = done_fd = -1;
    }
}

/* Starts the read that fileR_open set up on the reader's thread; false if
 * no thread can be had, and the read is then the caller's. */
static bool read_aside(int16_t g, unsigned events, bool there, const struct stat *before)
{
    if (wait_fd < 0)
        return false;
    reading.g = g;
    reading.events = events;
    reading.there = there;
    reading.before = *before;
    reading.done = false;
    try {
        reading.thread = new std::thread([] {
            reading.result = fileR_read();
            reading.done = true;
            const uint64_t one = 1;
            if (write(done_fd, &one, sizeof one) != sizeof one)
                abort(); /* an eventfd takes it unless it is at its limit */
        });
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

/* The reader's thread ended, and its end taken from done_fd */
static void aside_join(void)
{
    reading.thread->join();
    delete reading.thread;
    reading.thread = nullptr;
    uint64_t ends;
    while (read(done_fd, &ends, sizeof ends) < 0 && errno == EINTR)
        ;
}

/* The read's end, once its thread is done: taken or not by the rules */
static int16_t aside_end(void)
{
    aside_join();
    return reread_end(reading.g, reading.result, reading.events, reading.there, &reading.before,
                      true);
}

/* The read under way, waited for and left untaken; its file stays touched */
static void aside_drop(void)
{
    if (reading.thread == nullptr)
        return;
    aside_join();
    fileR_drop();
    touches[reading.g].pending = true;
}

/* The old points of a large file take milliseconds to give back (some
 * 20 ms for 10 000 000): a thread of their own does it after the last one
 * (null: only that one waited for), or this one if none can be had. */
static void free_aside(POINTS *old)
{
    if (freeing != nullptr) {
        freeing->join();
        delete freeing;
        freeing = nullptr;
    }
    if (old == nullptr || old->size == 0)
        return;
    try {
        freeing = new std::thread([rows = *old]() mutable { rows_resize(&rows, 0); });
    } catch (const std::exception &) {
        rows_resize(old, 0);
    }
}

/* A file that only grew is read from where its last read ended, unless
 * whole; the read is taken only if the file did not change while it ran.
 * A whole read may go to the reader's thread: 2 while it runs there. */
static int16_t reread_one(int16_t g, bool whole, bool may_aside)
{
    touch *t = &touches[g];
    struct stat before;
    follow_start_folder();
    const bool there = stat(file_names[g], &before) == 0;
    if (there && !S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode)) {
        t->pending = false;
        reread_reason = NOT_REGULAR_FILE;
        fprintf(stderr, "%s: %s\n", escaped(file_names[g]).c_str(), reread_reason);
        return -1;
    }
    const unsigned events = t->events;
    reread_reason = fileR_reason(); /* filled by the read below */
    int result = fileR_open(g, file_names[g], whole);
    if (result == 0 && may_aside && read_aside(g, events, there, &before))
        return 2;
    if (result >= 0)
        result = fileR_read();
    return reread_end(g, result, events, there, &before, false);
}

/* The end of a read begun when the file's touches were events and it was as
 * before shows (there: it was at all): the new points taken, unless the file
 * changed meanwhile or was found empty once only, and the papers that follow
 * their graph fitted to them. */
static int16_t reread_end(int16_t g, int result, unsigned events, bool there,
                          const struct stat *before, bool aside)
{
    grstrc *gr = &graphs[g];
    paperstrc *p = &papers[g];
    touch *t = &touches[g];
    const bool x_follows =
        axis_follows(p->xzmin, p->xzmax, p->nr_int_x, p->x_transform, gr->xmin, gr->xmax);
    const bool y_follows =
        axis_follows(p->yzmin, p->yzmax, p->nr_int_y, p->y_transform, gr->ymin, gr->ymax);
    struct stat after;
    if (inotify_fd >= 0)
        read_events();
    const bool changed = t->events != events || (stat(file_names[g], &after) == 0) != there ||
                         (there && !same_version(before, &after));
    const long left = changed ? SETTLE_MS : empty_left(t, there ? before : nullptr);
    const bool not_yet = left > 0;
    if (not_yet) {
        fileR_drop(); /* the graph keeps what it shows */
        t->pending = true;
        t->retry = now_ms() + left;
        return 1;
    }
    t->pending = false;
    t->seen_there = there; /* what was read is no change for the next look */
    if (there)
        t->seen = *before;
    if (result == -1)
        return -1;
    POINTS old = {};
    fileR_take(aside ? &old : nullptr);
    free_aside(&old);
    if (x_follows)
        fit_paper_x(g);
    if (y_follows)
        fit_paper_y(g);
    return 0;
}

/* Ends the read under way once it is done, then re-reads the files that
 * are due, or all (R, on this thread: the read under way is waited for and
 * dropped first); the reasons of those that fail make the note. Returns
 * the number of reads taken, failed ones included. */
static int16_t reread(bool all)
{
    std::string note;
    int16_t read_nb = 0;
    auto count = [&](int16_t g, int16_t r) {
        if (r == 1 || r == 2)
            return; /* caught changing: tried again later; or still under way */
        read_nb++;
        if (r == 0)
            return;
        if (!note.empty())
            note += "; ";
        note += std::string(graphs[g].name) + ": " + reread_reason;
    };

    if (all)
        aside_drop();
    else if (reading.thread != nullptr && reading.done)
        count(reading.g, aside_end());
    const long now = now_ms();
    for (int16_t g = 0; g < graphs_nb && reading.thread == nullptr; g++) {
        if (!all && due_at(g) > now)
            continue;
        count(g, reread_one(g, all, !all));
    }
    if (!note.empty()) {
        snprintf(failed_note, sizeof failed_note, "%s", note.c_str());
        menu_note(failed_note);
    } else if (read_nb > 0 && failed_note[0] != '\0' && strcmp(menu_noted(), failed_note) == 0) {
        menu_note(""); /* the files that failed read again */
    }
    return read_nb;
}

/* While a read is under way, nothing else is due: the wait is for a key,
 * an event or the read's end, with a timeout rather than none, for the
 * headless screen takes a wait for ever as one that only a key can end. */
int16_t watch_wait(void)
{
    for (;;) {
        long due = LONG_MAX;
        for (int16_t g = 0; g < graphs_nb; g++)
            due = std::min(due, polled(g) ? std::min(due_at(g), next_poll) : due_at(g));
        long left = due == LONG_MAX ? -1 : std::max(due - now_ms(), 0L);
        if (reading.thread != nullptr)
            left = reading.done ? 0 : INT_MAX;
        if (left != 0) {
            int r =
                key_wait(wait_fd >= 0 ? wait_fd : inotify_fd, (int)std::min(left, (long)INT_MAX));
            if (r == 1)
                return 1;
            if (r == 0) {
                if (inotify_fd >= 0)
                    read_events();
                continue;
            }
        }
        /* an event may have come just as the wait ended */
        if (inotify_fd >= 0)
            read_events();
        look_polled();
        if (reread(false) > 0)
            return 0;
    }
}

int16_t gr_reread(void)
{
    follow_start_folder();
    if (inotify_fd >= 0)
        read_events(); /* what is queued is read now, not once more after */
    add_watches();
    reread(true);
    return 0;
}
