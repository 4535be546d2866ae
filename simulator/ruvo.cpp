/* Ruvo.exe: the sample simulator. Reads a parameter file of name=value lines,
 * integrates a damped, driven oscillator  m x'' + c x' + k x = F cos(w t)
 * with fixed-step RK4, and writes the displacement, the velocity and the
 * phase portrait as point-list files (x,y CR LF) into the current directory.
 * Numbers are read and written with <charconv>, whatever the locale. */
#include "options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr int MAX_POINTS = 400;
constexpr double MAX_STEPS = 1e7; // keeps a run within seconds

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
        return "un intreg intre 2 si 400";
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
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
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

// Reads the whole parameter file; prints its own message and returns false
// on the first fault.
bool read_params(const char *name)
{
    FILE *f = std::fopen(name, "rb");
    if (!f) {
        std::fprintf(stderr, "Ruvo - %s: %s\n", name, std::strerror(errno));
        return false;
    }
    std::string text;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        text.append(block, got);
    bool failed = std::ferror(f);
    int err = errno;
    std::fclose(f);
    if (failed) {
        std::fprintf(stderr, "Ruvo - %s: %s\n", name, std::strerror(err));
        return false;
    }

    std::string_view rest = text;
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
            std::fprintf(stderr, "Ruvo - %s, linia %d: parametru necunoscut \"%s\"\n", name, lineno,
                         key.c_str());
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
                         "(se asteapta %s)\n",
                         name, lineno, value.c_str(), p->key, expected(p->kind));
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

// Nine significant digits: plain decimals for ordinary values, a lowercase
// exponent otherwise, and never more than 16 characters, which keeps every
// token well inside what both readers accept.
void put_number(std::string &out, double v)
{
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
    (void)ec; // 32 bytes always suffice at this precision
    out.append(buf, end);
}

bool write_points(const std::string &name, const std::vector<double> &xs,
                  const std::vector<double> &ys)
{
    std::string text;
    for (size_t i = 0; i < xs.size(); i++) {
        put_number(text, xs[i]);
        text += ',';
        put_number(text, ys[i]);
        text += "\r\n";
    }
    // Through a temporary file, so that a failed write never leaves a
    // truncated result where a reader would take it for complete.
    std::string tmp = name + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "Ruvo - %s: %s\n", tmp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(tmp.c_str(), name.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        std::fprintf(stderr, "Ruvo - %s: %s\n", name.c_str(), std::strerror(err));
        std::remove(tmp.c_str());
        return false;
    }
    std::printf("Ruvo - am scris %s (%zu puncte)\n", name.c_str(), xs.size());
    return true;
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
    take_options(argc, argv, "Ruvo.exe", help);
    if (argc != 2) {
        std::fprintf(stderr, "Ruvo - folosire: Ruvo.exe fisier_de_intrare\n");
        return 1;
    }
    const char *input = argv[1];
    if (!read_params(input))
        return 1;

    int n = (int)params[PUNCTE].value;
    double T = params[DURATA].value;
    double interval = T / (n - 1);
    double substeps = std::ceil(interval / params[PAS].value);
    if (substeps * (n - 1) > MAX_STEPS) {
        std::fprintf(stderr, "Ruvo - %s: prea multi pasi de integrare (durata/pas peste %.0f)\n",
                     input, MAX_STEPS);
        return 1;
    }
    double h = interval / substeps;

    std::vector<double> t(n), x(n), v(n);
    State s = {params[X0].value, params[V0].value};
    for (int i = 0; i < n; i++) {
        t[i] = i * interval;
        x[i] = s.x;
        v[i] = s.v;
        if (!std::isfinite(s.x) || !std::isfinite(s.v)) {
            std::fprintf(stderr,
                         "Ruvo - %s: simularea a depasit domeniul numerelor; micsorati pasul\n",
                         input);
            return 1;
        }
        for (int j = 0; i + 1 < n && j < (int)substeps; j++)
            s = rk4_step(t[i] + j * h, s, h);
    }

    std::string stem = stem_of(input);
    if (!write_points(stem + "_x.dat", t, x) || !write_points(stem + "_v.dat", t, v) ||
        !write_points(stem + "_faza.dat", x, v))
        return 1;
    return 0;
}
