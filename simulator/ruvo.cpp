/* Ruvo.exe: the sample simulator. Reads a parameter file of name=value lines,
 * integrates a damped, driven oscillator  m x'' + c x' + k x = F cos(w t)
 * with fixed-step RK4, and writes the displacement, the velocity and the
 * phase portrait as point-list files (x,y CR LF) into the current directory.
 * Numbers are read and written with <charconv>, whatever the locale. A run
 * writes its three results to fresh temporary files and renames them into
 * place only when all three are complete, all three or none; a run ended by
 * SIGTERM, SIGINT or SIGHUP takes its temporaries away. The integration,
 * the text of the numbers and the writes run side by side on threads, with
 * the same bytes as on one. */
#include "descriptors.h"
#include "messages.h"
#include "number_text.h"
#include "options.h"
#include "temporaries.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{

constexpr int MAX_POINTS = 10000000;     // a real run's size; 16 bytes each in memory
constexpr double MAX_STEPS = 1e7;        // keeps a run within seconds
constexpr off_t LARGEST_INPUT = 1 << 20; // far above any parameter file

enum Kind { ANY, POSITIVE, NON_NEGATIVE, POINT_COUNT };

struct Param {
    const char *key;
    Kind kind;
    double value; // the default until the file names the key
    bool seen;
};

Param params[] = {
    {"masa", POSITIVE, 1.0, false},
    {"amortizare", NON_NEGATIVE, 0.1, false},
    {"rigiditate", NON_NEGATIVE, 1.0, false},
    {"forta", ANY, 0.0, false},
    {"pulsatie", NON_NEGATIVE, 0.0, false},
    {"x0", ANY, 1.0, false},
    {"v0", ANY, 0.0, false},
    {"durata", POSITIVE, 20.0, false},
    {"pas", POSITIVE, 0.01, false},
    {"puncte", POINT_COUNT, 400, false},
};
enum { MASA, AMORTIZARE, RIGIDITATE, FORTA, PULSATIE, X0, V0, DURATA, PAS, PUNCTE, NPARAMS };
static_assert(sizeof params / sizeof params[0] == NPARAMS, "one entry per parameter");

const char *expected(Kind kind)
{
    switch (kind) {
    case POSITIVE:
        return "un numar mai mare ca 0";
    case NON_NEGATIVE:
        return "un numar mai mare sau egal cu 0";
    case POINT_COUNT:
        return "un intreg intre 2 si 10000000";
    default:
        return "un numar";
    }
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool parse_value(std::string_view text, Kind kind, double *out)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false; // from_chars would read "+-5" as -5
    }
    const char *end = text.data() + text.size();
    if (kind == POINT_COUNT) {
        int n = 0;
        auto [p, ec] = std::from_chars(text.data(), end, n);
        if (text.empty() || ec != std::errc() || p != end || n < 2 || n > MAX_POINTS)
            return false;
        *out = n;
        return true;
    }
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
    if (text.empty() || ec != std::errc() || p != end || !std::isfinite(v))
        return false; // from_chars takes "inf" and "nan"; a parameter may not be either
    if ((kind == POSITIVE && !(v > 0)) || (kind == NON_NEGATIVE && v < 0))
        return false;
    *out = v;
    return true;
}

// The whole input file into text; false after its message. A pipe or a
// device would keep the run waiting or reading without end, so only a
// regular file of at most LARGEST_INPUT bytes is taken, and it is opened
// without waiting for a writer.
bool read_input(const char *path, const char *name, std::string *text)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "Ruvo - %s: %s\n", name, std::strerror(errno));
        return false;
    }
    struct stat st;
    int err = 0;
    const char *why = nullptr;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        why = NOT_REGULAR_FILE;
    else if (st.st_size > LARGEST_INPUT)
        why = "fisierul este mai mare de 1 MiB";
    char block[4096];
    while (!err && !why) {
        ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            err = errno;
        if (got <= 0)
            break;
        text->append(block, (size_t)got);
        if (text->size() > (size_t)LARGEST_INPUT) // also a file that grows while read
            why = "fisierul este mai mare de 1 MiB";
    }
    close(fd);
    if (err || why) {
        std::fprintf(stderr, "Ruvo - %s: %s\n", name, why ? why : std::strerror(err));
        return false;
    }
    return true;
}

// What a text holds that cannot be seen in it: its first character beyond
// ASCII (a no-break space looks like a blank), as "; contine U+00A0", or
// its first byte that is no UTF-8 as "; contine octetul 0xff"; "" when all
// of it is ASCII.
std::string unseen(std::string_view text)
{
    for (size_t at = 0; at < text.size(); at++) {
        if ((unsigned char)text[at] < 0x80)
            continue;
        char32_t code;
        char note[40];
        if (utf8_character(text, at, &code))
            std::snprintf(note, sizeof note, "; contine U+%04X", (unsigned)code);
        else
            std::snprintf(note, sizeof note, "; contine octetul 0x%02x", (unsigned char)text[at]);
        return note;
    }
    return "";
}

// Reads the whole parameter file; prints its own message and returns false
// on the first fault.
bool read_params(const char *path)
{
    const std::string shown_name = escaped(path);
    const char *name = shown_name.c_str();
    std::string text;
    if (!read_input(path, name, &text))
        return false;

    std::string_view rest = text;
    if (rest.starts_with("\xef\xbb\xbf"))
        rest.remove_prefix(3); // the byte-order mark some editors put first
    for (int lineno = 1; !rest.empty(); lineno++) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty())
            continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            std::fprintf(stderr, "Ruvo - %s, linia %d: lipseste semnul '='\n", name, lineno);
            return false;
        }
        std::string key(trim(line.substr(0, eq)));
        std::string value(trim(line.substr(eq + 1)));
        Param *p = nullptr;
        for (Param &q : params)
            if (key == q.key)
                p = &q;
        if (!p) {
            std::string note = unseen(key);
            if (!note.empty())
                note = " (" + note.substr(2) + ")";
            std::fprintf(stderr, "Ruvo - %s, linia %d: parametru necunoscut \"%s\"%s\n", name,
                         lineno, escaped(key).c_str(), note.c_str());
            return false;
        }
        if (p->seen) {
            std::fprintf(stderr, "Ruvo - %s, linia %d: parametrul \"%s\" apare de doua ori\n", name,
                         lineno, p->key);
            return false;
        }
        if (!parse_value(value, p->kind, &p->value)) {
            std::fprintf(stderr,
                         "Ruvo - %s, linia %d: valoare eronata \"%s\" pentru \"%s\" "
                         "(se asteapta %s%s)\n",
                         name, lineno, escaped(value).c_str(), p->key, expected(p->kind),
                         unseen(value).c_str());
            return false;
        }
        p->seen = true;
    }
    return true;
}

struct State {
    double x, v;
};

State deriv(double t, State s)
{
    double m = params[MASA].value, c = params[AMORTIZARE].value;
    double k = params[RIGIDITATE].value, F = params[FORTA].value;
    double w = params[PULSATIE].value;
    return {s.v, (F * std::cos(w * t) - c * s.v - k * s.x) / m};
}

State rk4_step(double t, State s, double h)
{
    State k1 = deriv(t, s);
    State k2 = deriv(t + h / 2, {s.x + h / 2 * k1.x, s.v + h / 2 * k1.v});
    State k3 = deriv(t + h / 2, {s.x + h / 2 * k2.x, s.v + h / 2 * k2.v});
    State k4 = deriv(t + h, {s.x + h * k3.x, s.v + h * k3.v});
    return {s.x + h / 6 * (k1.x + 2 * k2.x + 2 * k3.x + k4.x),
            s.v + h / 6 * (k1.v + 2 * k2.v + 2 * k3.v + k4.v)};
}

constexpr char TEMPORARY[] = ".Ruvo.exe.XXXXXX";

struct Result {
    std::string name;                  // where it goes
    char temporary[sizeof TEMPORARY];  // where it is written first; "" until made
    char backup[sizeof TEMPORARY + 1]; // the old result's second name; "" when it has none
    bool was_there, placed;            // an old result stood at name; renamed into place
    bool swapped;                      // placed by a swap: the temporary holds the old result
    int fd;                            // the temporary's while it is written
    int err;                           // why it could not be made or written; 0 while it can
};

void report_write_error(const Result &r, int err)
{
    std::fprintf(stderr, "Ruvo - %s: %s\n", escaped(r.name).c_str(), std::strerror(err));
}

// Makes r's temporary, a file of a unique name made afresh in the current
// directory (never a file already there, never through a link); false with
// r.err set. A signal that ends the run takes the file away.
bool make_result_file(Result &r, mode_t mode)
{
    std::memcpy(r.temporary, TEMPORARY, sizeof TEMPORARY);
    r.fd = make_temporary(r.temporary);
    if (r.fd < 0) {
        r.temporary[0] = '\0';
        r.err = errno;
        return false;
    }
    if (fchmod(r.fd, mode) != 0) {
        r.err = errno;
        return false;
    }
    return true;
}

// Writes size bytes of text to r; false with r.err set.
bool put(Result &r, const char *text, size_t size)
{
    for (size_t at = 0; at < size;) {
        ssize_t put = write(r.fd, text + at, size - at);
        if (put > 0)
            at += (size_t)put;
        else if (put == 0 || errno != EINTR) {
            r.err = put == 0 ? ENOSPC : errno;
            return false;
        }
    }
    return true;
}

// Ends r's temporary synced to the disk; false after the message.
bool finish_result_file(Result &r)
{
    int err = fsync(r.fd) == 0 ? 0 : errno;
    if (close(r.fd) != 0 && !err)
        err = errno;
    r.fd = -1;
    if (err)
        report_write_error(r, err);
    return !err;
}

// The points made into text and written as one block: some 1 MiB of text
// a result, the size of one write.
constexpr int BLOCK_POINTS = 32768;
constexpr size_t LINE_TEXT_MAX = 2 * NUMBER_TEXT_MAX + 3;
// the threads that make text besides the one that integrates, the main one
// among them; beyond these the writes are what is waited for
constexpr unsigned MAX_FORMATTERS = 4;

// One block's text of each of the three results.
struct Block {
    int number = -1; // which block it holds; -1 while free
    bool ready = false;
    std::unique_ptr<char[]> text[3];
    size_t size[3] = {};
};

// A run: the integration fills x and v in order, the formatters turn
// blocks of points into text, each block into a free one of a few Blocks,
// and whichever of them finds the next block in order ready writes it, so
// that the results are the same bytes however many threads there are.
struct Run {
    Run(std::vector<Result> &results, double interval, double h, int substeps, int n, State start)
        : results(results), interval(interval), h(h), substeps(substeps), n(n), x(n), v(n),
          state(start)
    {
    }

    std::vector<Result> &results;
    double interval, h;
    int substeps, n;
    std::vector<double> x, v;
    State state;

    std::mutex mu; // guards what follows
    std::condition_variable changed;
    int integrated = 0;    // points whose x and v are in place
    bool overflow = false; // the integration left the range of doubles
    int next_format = 0, next_write = 0;
    bool writing = false, failed = false;
    std::vector<Block> blocks;

    int block_count() const
    {
        return (n + BLOCK_POINTS - 1) / BLOCK_POINTS;
    }
};

// Integrates points [from, to); false at a point that is no longer finite.
bool integrate(Run &run, int from, int to)
{
    State s = run.state;
    for (int i = from; i < to; i++) {
        run.x[i] = s.x;
        run.v[i] = s.v;
        if (!std::isfinite(s.x) || !std::isfinite(s.v))
            return false;
        for (int j = 0; i + 1 < run.n && j < run.substeps; j++)
            s = rk4_step(i * run.interval + j * run.h, s, run.h);
    }
    run.state = s;
    return true;
}

// The whole integration, block by block, each made known once done.
void integrate_all(Run &run)
{
    for (int from = 0; from < run.n; from += BLOCK_POINTS) {
        const int to = std::min(run.n, from + BLOCK_POINTS);
        const bool ok = integrate(run, from, to);
        std::lock_guard<std::mutex> hold(run.mu);
        if (!ok) {
            run.overflow = true;
            run.changed.notify_all();
            return;
        }
        run.integrated = to;
        run.changed.notify_all();
    }
}

// One "x,y" CR LF line of texts already made.
char *put_line(char *out, const char *x, const char *x_end, const char *y, const char *y_end)
{
    out = std::copy(x, x_end, out);
    *out++ = ',';
    out = std::copy(y, y_end, out);
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// The text of block b's points in the three results, x(t), v(t) and v(x),
// each number made into text once.
void format_block(const Run &run, Block &b)
{
    const size_t lines = BLOCK_POINTS;
    for (auto &text : b.text)
        if (!text)
            text.reset(new char[lines * LINE_TEXT_MAX]);
    char *out[3] = {b.text[0].get(), b.text[1].get(), b.text[2].get()};
    char t_text[NUMBER_TEXT_MAX], x_text[NUMBER_TEXT_MAX], v_text[NUMBER_TEXT_MAX];
    const int from = b.number * BLOCK_POINTS, to = std::min(run.n, from + BLOCK_POINTS);
    for (int i = from; i < to; i++) {
        char *t_end = number_text(t_text, (double)i * run.interval);
        char *x_end = number_text(x_text, run.x[i]);
        char *v_end = number_text(v_text, run.v[i]);
        out[0] = put_line(out[0], t_text, t_end, x_text, x_end);
        out[1] = put_line(out[1], t_text, t_end, v_text, v_end);
        out[2] = put_line(out[2], x_text, x_end, v_text, v_end);
    }
    for (int r = 0; r < 3; r++)
        b.size[r] = (size_t)(out[r] - b.text[r].get());
}

// Writes block b; the longest text first, so that the result that grows
// fastest is the one to meet a file-size limit. False when a write failed.
bool write_block(Run &run, const Block &b)
{
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3, [&](int l, int r) { return b.size[l] > b.size[r]; });
    for (int r : order)
        if (!put(run.results[r], b.text[r].get(), b.size[r]))
            return false;
    return true;
}

// A formatter's work, until the last block is written or a write or the
// integration failed: write the next block in order when it is ready and
// no one else writes, else make the text of the next block once it is
// integrated and a Block is free.
void format_and_write(Run &run)
{
    const int count = run.block_count();
    std::unique_lock<std::mutex> hold(run.mu);
    while (!run.failed && run.next_write < count) {
        Block &next = run.blocks[(size_t)run.next_write % run.blocks.size()];
        if (!run.writing && next.ready && next.number == run.next_write) {
            run.writing = true;
            hold.unlock();
            const bool ok = write_block(run, next);
            hold.lock();
            run.writing = false;
            run.failed = !ok;
            next.number = -1;
            next.ready = false;
            run.next_write++;
            run.changed.notify_all();
            continue;
        }
        const int k = run.next_format;
        Block &free = run.blocks[(size_t)k % run.blocks.size()];
        const int end = std::min(run.n, (k + 1) * BLOCK_POINTS);
        if (k < count && free.number < 0 && run.integrated >= end) {
            free.number = k;
            run.next_format++;
            hold.unlock();
            format_block(run, free);
            hold.lock();
            free.ready = true;
            run.changed.notify_all();
            continue;
        }
        if (run.overflow && run.integrated < end)
            break; // the points this needs will never come
        run.changed.wait(hold);
    }
}

// How many threads the run may keep busy: the processors it may use.
unsigned processors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return (unsigned)CPU_COUNT(&set);
}

// Starts f on a thread of its own; false when none can be made (a limit on
// processes, as RLIMIT_NPROC): the work then stays with the threads there.
template <class F> bool start_thread(std::vector<std::thread> &threads, F f)
{
    try {
        threads.emplace_back(f);
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

// Integrates and writes the three results side by side into their
// temporaries, on as many threads as there are processors (up to one
// integrator and MAX_FORMATTERS formatters) or on the main thread alone
// when no other can be made; false after the message. The integration's
// fault is told before a write's.
bool write_temporaries(Run &run, const char *input, mode_t mode)
{
    for (Result &r : run.results)
        if (!make_result_file(r, mode)) {
            run.failed = true;
            break;
        }
    const unsigned cpus = processors();
    std::vector<std::thread> threads;
    const bool integrating = cpus > 1 && start_thread(threads, [&run] { integrate_all(run); });
    if (!integrating)
        integrate_all(run);
    const unsigned formatters = std::clamp(cpus - (integrating ? 1 : 0), 1u, MAX_FORMATTERS);
    run.blocks.resize(2 * formatters);
    for (unsigned more = formatters - 1;
         more > 0 && start_thread(threads, [&run] { format_and_write(run); }); more--)
        ;
    format_and_write(run);
    for (std::thread &t : threads)
        t.join();
    if (run.overflow) {
        std::fprintf(stderr, "Ruvo - %s: simularea a depasit domeniul numerelor; micsorati pasul\n",
                     input);
        return false;
    }
    for (Result &r : run.results)
        if (r.err) {
            report_write_error(r, r.err);
            return false;
        }
    for (Result &r : run.results)
        if (!finish_result_file(r))
            return false;
    return true;
}

// What would stop r's rename, as far as it can be told beforehand: a name
// too long for the file system, a folder at the name, or in a shared folder
// (sticky, as /tmp) an old result of another owner. 0 when nothing does.
int obstacle(Result &r, const struct stat &folder)
{
    struct stat st;
    if (lstat(r.name.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    r.was_there = true;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    const uid_t me = geteuid();
    if ((folder.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && folder.st_uid != me)
        return EPERM;
    return 0;
}

// Gives the old result at r's name a second name beside the temporary, by
// which it can be put back; 0, or why not (a file system without hard
// links, another owner's file under protected_hardlinks).
int keep_old(Result &r)
{
    std::snprintf(r.backup, sizeof r.backup, "%s~", r.temporary);
    if (link(r.name.c_str(), r.backup) == 0)
        return 0;
    r.backup[0] = '\0';
    return errno;
}

// Whether the file system swaps two names in one step, tried on two of the
// temporaries and undone; 0, or why it cannot be told.
int swaps(std::vector<Result> &results, bool *can)
{
    const char *a = results[0].temporary, *b = results[1].temporary;
    *can = renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0;
    if (!*can)
        return errno == EINVAL || errno == ENOSYS ? 0 : errno;
    return renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// Puts r in place: swapped with the old result, which its temporary then
// holds until the end, or renamed over it.
bool place(Result &r, bool swapping)
{
    if (swapping && r.was_there &&
        renameat2(AT_FDCWD, r.temporary, AT_FDCWD, r.name.c_str(), RENAME_EXCHANGE) == 0)
        return r.swapped = r.placed = true;
    if (swapping && r.was_there && errno != ENOENT) // else gone meanwhile: nothing to keep
        return false;
    return r.placed = std::rename(r.temporary, r.name.c_str()) == 0;
}

// Puts back what was at r's name before it was placed.
void put_back(Result &r)
{
    if (r.swapped)
        renameat2(AT_FDCWD, r.temporary, AT_FDCWD, r.name.c_str(), RENAME_EXCHANGE);
    else if (r.backup[0] != '\0' && std::rename(r.backup, r.name.c_str()) == 0)
        r.backup[0] = '\0';
    else if (!r.was_there)
        unlink(r.name.c_str());
}

// Renames the temporaries over the results: all of them or, when a rename
// fails, none. Each old result is kept until the last rename is done, and
// the ones renamed already are put back. An old result is kept by swapping
// it with its temporary or, on a file system that cannot swap, by a second
// name; one that can have none goes last, since it need not be put back,
// and with two of them the run refuses before it changes anything.
bool put_in_place(std::vector<Result> &results)
{
    struct stat folder = {};
    stat(".", &folder);
    for (Result &r : results)
        if (int err = obstacle(r, folder)) {
            report_write_error(r, err);
            return false;
        }
    bool swapping;
    if (int err = swaps(results, &swapping)) {
        report_write_error(results[0], err);
        return false;
    }
    std::vector<Result *> order;
    Result *unkept = nullptr;
    for (Result &r : results) {
        int err = !swapping && r.was_there ? keep_old(r) : 0;
        if (!err)
            order.push_back(&r);
        else if (!unkept)
            unkept = &r;
        else {
            std::fprintf(stderr,
                         "Ruvo - %s: rezultatul vechi nu poate fi pastrat (%s); "
                         "nu am inlocuit nimic\n",
                         escaped(r.name).c_str(), std::strerror(err));
            return false;
        }
    }
    if (unkept)
        order.push_back(unkept);
    for (size_t i = 0; i < order.size(); i++) {
        if (place(*order[i], swapping))
            continue;
        report_write_error(*order[i], errno);
        while (i-- > 0)
            put_back(*order[i]);
        return false;
    }
    return true;
}

constexpr char LOCK[] = ".Ruvo.exe.lock";

volatile sig_atomic_t waited_long; // a second of waiting for the lock has passed

void on_wait_timer(int)
{
    waited_long = 1;
}

// Opens the lock file, made when it is not there; -1 and errno when it
// cannot be. Never through a link, never waiting on a pipe at its name.
int open_lock()
{
    for (;;) {
        int fd = open(LOCK, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        fd = open(LOCK, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fchmod(fd, 0644); // whatever the umask: the runs of others lock it too
            return fd;
        }
        if (errno != EEXIST) // else made by another run meanwhile
            return -1;
    }
}

// Takes the folder's lock: a lock on the file LOCK in it, which needs only
// the rights to write and search the folder (a lock on the folder itself
// needs the right to read it). A run that has to wait says so after a
// second. The run that held it removes the file before it lets it go, so
// the file locked must still be the one at the name. The descriptor, or
// -1 after the message.
int lock_folder()
{
    struct sigaction act = {}, before;
    act.sa_handler = on_wait_timer; // without SA_RESTART: each tick ends the wait in flock
    sigemptyset(&act.sa_mask);
    sigaction(SIGALRM, &act, &before);
    const struct itimerval every_second = {{1, 0}, {1, 0}}, stop = {};
    setitimer(ITIMER_REAL, &every_second, nullptr);
    int fd = -1, err = 0;
    const char *why = nullptr;
    bool told = false;
    while (!err && !why) {
        if ((fd = open_lock()) < 0) {
            err = errno;
            break;
        }
        struct stat held, named;
        if (fstat(fd, &held) != 0)
            err = errno;
        else if (!S_ISREG(held.st_mode))
            why = NOT_REGULAR_FILE;
        while (!err && !why && flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR)
                err = errno;
            else if (waited_long && !told) {
                std::fprintf(stderr, "Ruvo - astept sa se termine alta rulare in acest folder\n");
                told = true;
            }
        }
        if (!err && !why && lstat(LOCK, &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            break;
        close(fd);
        fd = -1;
    }
    setitimer(ITIMER_REAL, &stop, nullptr);
    sigaction(SIGALRM, &before, nullptr);
    if (fd < 0)
        std::fprintf(stderr, "Ruvo - %s: %s\n", LOCK, why ? why : std::strerror(err));
    return fd;
}

// Removes the lock file and lets the lock go.
void unlock_folder(int fd)
{
    unlink(LOCK); // fails in a shared folder where it is another's: it stays, unlocked
    close(fd);
}

// Puts the results in place only when every one of them is complete, and
// then all three or none, so that a run that fails leaves the set of the
// previous run as it was. The renames are done under a lock on the folder,
// so that runs side by side leave the set of one run, not a mixture, and
// with the signals held, so that a run stopped meanwhile does not stop
// halfway.
bool write_results(Run &run, const char *input)
{
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = write_temporaries(run, input, 0666 & ~mask);
    std::vector<Result> &results = run.results;
    for (Result &r : results)
        if (r.fd >= 0)
            close(r.fd);
    const int lock = ok ? lock_folder() : -1;
    ok = ok && lock >= 0;
    hold_signals();
    ok = ok && put_in_place(results);
    for (Result &r : results) {
        if (r.temporary[0] != '\0' && (!r.placed || r.swapped))
            unlink(r.temporary);
        temporary_gone(r.temporary);
        if (r.backup[0] != '\0')
            unlink(r.backup);
    }
    if (lock >= 0)
        unlock_folder(lock);
    release_signals();
    if (ok)
        for (const Result &r : results)
            std::printf("Ruvo - am scris %s (%d puncte)\n", escaped(r.name).c_str(), run.n);
    return ok;
}

// The results are named after the input file without its folder and its
// last extension: rezonanta.dat gives rezonanta_x.dat and so on.
std::string stem_of(const char *name)
{
    std::string s = name;
    if (size_t slash = s.rfind('/'); slash != std::string::npos)
        s.erase(0, slash + 1);
    if (size_t dot = s.rfind('.'); dot != std::string::npos && dot > 0)
        s.erase(dot);
    return s;
}

// The fewest equal steps no longer than pas that make up one interval. The
// count is checked with the same division that gives the step, so that an
// interval of a whole number of steps is not taken for one step more.
double steps_per_interval(double interval, double pas)
{
    double steps = std::ceil(interval / pas);
    if (steps > 2 * MAX_STEPS)
        return steps; // refused anyway
    while (steps > 1 && interval / (steps - 1) <= pas)
        steps--;
    while (interval / steps > pas)
        steps++;
    return steps;
}

} // namespace

static const char help[] =
    "Folosire: Ruvo.exe [--] fisier_de_intrare\n"
    "Simuleaza oscilatorul amortizat si fortat  m x'' + c x' + k x = F cos(w t)\n"
    "cu parametrii din fisierul de intrare (linii nume=valoare: masa, amortizare,\n"
    "rigiditate, forta, pulsatie, x0, v0, durata, pas, puncte) si scrie in folderul\n"
    "curent NUME_x.dat, NUME_v.dat si NUME_faza.dat.\n"
    "\n"
    "  --help     arata acest ajutor si iese\n"
    "  --version  arata versiunea si iese\n"
    "  --         incheie optiunile: fisierul poate incepe si cu -\n"
    "\n"
    "Parametrii, valorile implicite si mesajele: man Ruvo.exe\n";

int main(int argc, char **argv)
{
    open_standard_streams();
    take_options(argc, argv, "Ruvo.exe", help);
    // a file-size limit then fails the write, as a full disk does, so that
    // the run says so and takes its temporaries away
    signal(SIGXFSZ, SIG_IGN);
    if (argc != 2) {
        std::fprintf(stderr, "Ruvo - folosire: Ruvo.exe fisier_de_intrare\n");
        return 1;
    }
    const char *path = argv[1];
    if (!read_params(path))
        return 1;
    const std::string shown_input = escaped(path);
    const char *input = shown_input.c_str();

    int n = (int)params[PUNCTE].value;
    double T = params[DURATA].value;
    double interval = T / (n - 1);
    if (interval == 0) { // every point would lie at t = 0
        std::fprintf(stderr, "Ruvo - %s: durata prea mica: intervalul dintre puncte este 0\n",
                     input);
        return 1;
    }
    double substeps = steps_per_interval(interval, params[PAS].value);
    if (substeps * (n - 1) > MAX_STEPS) {
        std::fprintf(stderr, "Ruvo - %s: prea multi pasi de integrare (durata/pas peste %.0f)\n",
                     input, MAX_STEPS);
        return 1;
    }
    double h = interval / substeps;

    std::string stem = stem_of(path);
    std::vector<Result> results = {{stem + "_x.dat", "", "", false, false, false, -1, 0},
                                   {stem + "_v.dat", "", "", false, false, false, -1, 0},
                                   {stem + "_faza.dat", "", "", false, false, false, -1, 0}};
    Run run(results, interval, h, (int)substeps, n, {params[X0].value, params[V0].value});
    return write_results(run, input) ? 0 : 1;
}
