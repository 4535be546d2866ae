/* curbo-shot: runs curbo on the headless screen, types a key script and
 * writes the 640 x 480 screen as a PNG, either when the program next waits
 * for a key and none is left, or when it ends. curbo's own messages and
 * exit statuses pass through unchanged; this tool's own errors end with 2.
 * The picture goes to a temporary file beside OUT and is renamed over it
 * when complete (a run ended by SIGTERM, SIGINT or SIGHUP takes it away);
 * OUT must be named as a PNG and may only replace a PNG. The key names are
 * those of the one table below, which the help text lists. */
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "descriptors.h"
#include "entry.h"
#include "gfx.h"
#include "headless.h"
#include "messages.h"
#include "options.h"
#include "records.h"
#include "temporaries.h"

struct key_name {
    const char *name;
    int code;
};

static const key_name key_names[] = {
    {"Left", KEY_LEFT},
    {"Right", KEY_RIGHT},
    {"Up", KEY_UP},
    {"Down", KEY_DOWN},
    {"Ins", KEY_INS},
    {"Del", KEY_DEL},
    {"Home", KEY_HOME},
    {"End", KEY_END},
    {"PgUp", KEY_PGUP},
    {"PgDn", KEY_PGDN},
    {"Enter", KEY_ENTER},
    {"Esc", KEY_ESC},
    {"BS", KEY_BS},
    {"Tab", KEY_TAB},
    {"Space", ' '},
    {"F1", KEY_F1},
    {"F2", KEY_F2},
    {"F3", KEY_F3},
    {"F4", KEY_F4},
    {"F5", KEY_F5},
    {"F6", KEY_F6},
    {"F7", KEY_F7},
    {"F8", KEY_F8},
    {"F9", KEY_F9},
    {"F10", KEY_F10},
    {"Ctrl+Left", KEY_CTRL_LEFT},
    {"Ctrl+Right", KEY_CTRL_RIGHT},
    {nullptr, 0},
};
static_assert(sizeof key_names / sizeof key_names[0] == 28);

static const char *out_path;

/* the help text, with the key names of the table */
static std::string help_text(void)
{
    static const char indent[] = "                ";
    std::string text =
        "Folosire: curbo-shot [--keys \"TASTE\"] [--points N|all] [--] OUT.png FISIER...\n"
        "Ruleaza curbo pe FISIER... fara fereastra, tasteaza TASTE si scrie ecranul de\n"
        "640 x 480 in OUT.png cand curbo asteapta o tasta si nu mai e niciuna, sau\n"
        "cand se termina. Mesajele si codurile de iesire sunt ale lui curbo; o eroare\n"
        "a lui curbo-shot insusi se termina cu 2.\n"
        "\n"
        "  --keys TASTE  cuvinte despartite de blancuri: nume de taste sau caractere\n"
        "                tastate pe rand; numele de taste sunt:\n";
    std::string line;
    for (const key_name *k = key_names; k->name != nullptr; k++) {
        if (!line.empty() && sizeof indent + line.size() + strlen(k->name) > 79) {
            text += indent + line + "\n";
            line.clear();
        }
        line += line.empty() ? "" : " ";
        line += k->name;
    }
    text += indent + line + "\n";
    text += "  --points N    citeste cel mult N puncte din fiecare fisier (fara optiune:\n"
            "                400); all le citeste pe toate, cat incap in memorie\n"
            "  --help        arata acest ajutor si iese\n"
            "  --version     arata versiunea si iese\n"
            "  --            incheie optiunile: OUT.png poate incepe si cu -\n"
            "\n"
            "Mai multe: man curbo-shot\n";
    return text;
}

static void usage(void)
{
    fprintf(stderr,
            "folosire: curbo-shot [--keys \"TASTE\"] [--points N|all] [--] OUT.png FISIER...\n");
    exit(2);
}

/* a reason about a file, the name shown as every message shows it */
static void report(const char *path, const char *why)
{
    fprintf(stderr, "%s: %s\n", escaped(path).c_str(), why);
}

static const key_name *find_key(const char *word)
{
    for (const key_name *k = key_names; k->name != nullptr; k++)
        if (strcmp(k->name, word) == 0)
            return k;
    return nullptr;
}

/* A word meant as a key but misspelt must not be typed as text: a key name
 * in the wrong case (esc, ENTER), a capitalised word (Escape, PgDown), a
 * chord (Ctrl+Up) or a function key beyond F1..F10 (F11). */
static bool looks_like_key(const char *word)
{
    for (const key_name *k = key_names; k->name != nullptr; k++)
        if (strcasecmp(k->name, word) == 0)
            return true;
    if (!isupper((unsigned char)word[0]))
        return false;
    if (strchr(word, '+') != nullptr)
        return true;
    bool digits = word[1] != '\0';
    for (const char *p = word + 1; *p != '\0'; p++) {
        if (islower((unsigned char)*p))
            return true;
        digits = digits && isdigit((unsigned char)*p);
    }
    return word[0] == 'F' && digits;
}

/* blank-separated words: key names, or runs of characters typed one by one */
static void push_keys(const char *script)
{
    std::vector<char> text(script, script + strlen(script) + 1);

    for (char *word = strtok(text.data(), " \t\n"); word != nullptr;
         word = strtok(nullptr, " \t\n")) {
        const key_name *k = find_key(word);
        if (k != nullptr) {
            headless_push_key(k->code);
            continue;
        }
        if (looks_like_key(word)) {
            fprintf(stderr, "curbo-shot: nume de tasta necunoscut \"%s\"\n", escaped(word).c_str());
            exit(2);
        }
        for (const char *p = word; *p != '\0'; p++)
            headless_push_key((unsigned char)*p);
    }
}

/* A typo among the names (the data file first, or no OUT at all) must not
 * turn a data file into a picture: OUT ends in .png, and what is there
 * already under that name is a regular file holding a PNG. */
static void check_out(const char *path)
{
    size_t n = strlen(path);
    if (n < 4 || strcasecmp(path + n - 4, ".png") != 0)
        usage();
    struct stat st;
    if (lstat(path, &st) != 0)
        return; /* a new file */
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[8] = {0};
    bool png = false;
    if (S_ISREG(st.st_mode)) {
        int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            report(path, strerror(errno));
            exit(2);
        }
        png = read(fd, head, sizeof head) == (ssize_t)sizeof head &&
              memcmp(head, signature, sizeof head) == 0;
        close(fd);
    }
    if (!png) {
        fprintf(stderr, "curbo-shot: %s exista si nu este o imagine PNG; nu scriu peste el\n",
                escaped(path).c_str());
        exit(2);
    }
}

/* at the program's end, whichever way it ends: the whole picture into a
 * new file of a unique name in OUT's folder, then renamed over OUT, so a
 * failed or killed run never leaves a cut picture there */
static void write_shot(void)
{
    const char *slash = strrchr(out_path, '/');
    std::string tmp =
        slash == nullptr ? std::string() : std::string(out_path, slash - out_path + 1);
    tmp += ".curbo-shot.XXXXXX";
    int fd = make_temporary(tmp.data());
    if (fd < 0) {
        report(out_path, strerror(errno));
        fflush(nullptr);
        _exit(2);
    }
    mode_t mask = umask(0);
    umask(mask);
    FILE *out = fdopen(fd, "wb");
    bool ok = out != nullptr && fchmod(fd, 0666 & ~mask) == 0;
    if (!ok)
        report(out_path, strerror(errno));
    if (ok && screen_png(out) != 0) {
        report(out_path, "nu pot scrie imaginea PNG");
        ok = false;
    }
    if ((out != nullptr ? fclose(out) : close(fd)) != 0 && ok) {
        report(out_path, strerror(errno));
        ok = false;
    }
    if (ok && rename(tmp.c_str(), out_path) != 0) {
        report(out_path, strerror(errno));
        ok = false;
    }
    if (!ok)
        unlink(tmp.c_str());
    temporary_gone(tmp.data());
    if (!ok) {
        fflush(nullptr);
        _exit(2);
    }
}

static void on_starved(void)
{
    exit(0);
}

int main(int argc, char **argv)
{
    open_standard_streams();
    static const char *const own_options[] = {"--keys", "--points", nullptr};
    const std::string help = help_text();
    int first = scan_options(argc, argv, "curbo-shot", help.c_str(), own_options);

    if (first < 0)
        usage();
    for (int i = 1; i < first; i++)
        if (strcmp(argv[i], "--keys") == 0)
            push_keys(argv[++i]);
        else if (strcmp(argv[i], "--points") == 0 && points_option(argv[++i]) != 0)
            usage();
    if (first + 1 >= argc) /* OUT and at least one FILE */
        usage();
    out_path = argv[first];
    check_out(out_path);

    /* curbo's command line: its own name, then the files */
    std::vector<char *> args(argv + first, argv + argc + 1);
    args[0] = (char *)"curbo";
    headless_on_starved(on_starved);
    watch_off();
    atexit(write_shot);
    return curbo_main((int)args.size() - 1, args.data());
}
