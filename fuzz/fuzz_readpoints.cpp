/* Graph's results reader on any bytes, on Qt's offscreen platform: it
 * returns 0 or -1; a failure shows exactly one of its boxes and keeps the
 * points it had; a success shows none and holds one point for each line
 * that a line feed ends before any Ctrl-Z. Read in pieces side by side,
 * cut wherever the input's size puts the cuts, it gives what one pass
 * gives: the same box text, or the same points. */
#include "Main.h"
#include "forms/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include "fuzz_files.h"

static QStringList boxes;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    /* else Qt makes runtime-USER at a fixed name in the temporary folder */
    qputenv("XDG_RUNTIME_DIR", scratch_dir().c_str());
    static int argc = 1;
    static char name[] = "fuzz_readpoints";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); /* lives for the whole run */
    SetMessageBoxHook([](QMessageBox &Box) { boxes.push_back(Box.text()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = scratch_file("result.dat", data, size);
    /* a state no read leaves */
    static const char prefill[] = "-0.5,-1.5\n-2.5,-3.5\n-4.5,-5.5\n";
    std::string kept = scratch_file("prefill.dat", (const uint8_t *)prefill, sizeof prefill - 1);
    if (Curve.LoadPoints(kept.c_str(), 1) != nullptr || Curve.Count != 3)
        fuzz_fail("the prefill did not read");
    boxes.clear();

    int result = Curve.ReadPoints(path.c_str());
    if (result == -1) {
        static const QStringList texts = {
            "Fisierul specificat nu poate fi deschis.", "Eroare la citirea din fisier.",
            "Fisierul contine erori.", "Fisierul are prea multe puncte pentru memoria libera."};
        if (boxes.size() != 1 || !texts.contains(boxes[0]))
            fuzz_fail("a failed read showed %lld boxes, the first \"%s\"", (long long)boxes.size(),
                      boxes.isEmpty() ? "" : boxes[0].toUtf8().constData());
        for (int i = 0; i < 3; i++)
            if (Curve.Count != 3 || Curve.X[i] != -0.5 - 2 * i || Curve.Y[i] != -1.5 - 2 * i)
                fuzz_fail("a failed read changed the points");
    }
    /* the same file in pieces */
    const int pieces = 2 + int(size % 61);
    TCurveData cut;
    const char *failure = cut.LoadPoints(path.c_str(), pieces);
    if (result == -1) {
        if (!failure || boxes.isEmpty() || boxes[0] != failure)
            fuzz_fail("in %d pieces the read gave \"%s\", in one pass \"%s\"", pieces,
                      failure ? failure : "", boxes.isEmpty() ? "" : boxes[0].toUtf8().constData());
        return 0;
    }
    if (failure)
        fuzz_fail("in %d pieces the read failed with \"%s\", in one pass it did not", pieces,
                  failure);
    if (cut.Count != Curve.Count)
        fuzz_fail("in %d pieces %d points, in one pass %d", pieces, cut.Count, Curve.Count);
    for (int i = 0; i < Curve.Count; i++)
        if (memcmp(&cut.X[i], &Curve.X[i], sizeof(double)) != 0 ||
            memcmp(&cut.Y[i], &Curve.Y[i], sizeof(double)) != 0)
            fuzz_fail("in %d pieces point %d differs from one pass", pieces, i);
    if (result != 0)
        fuzz_fail("ReadPoints returned %d", result);
    if (!boxes.isEmpty())
        fuzz_fail("a successful read showed the box \"%s\"", boxes[0].toUtf8().constData());
    /* carriage returns are dropped wherever they stand, empty lines skipped */
    int lines = 0;
    bool in_line = false;
    for (size_t i = 0; i < size && data[i] != 26; i++) {
        if (data[i] == '\n') {
            lines += in_line;
            in_line = false;
        } else if (data[i] != '\r') {
            in_line = true;
        }
    }
    if (Curve.Count != lines)
        fuzz_fail("Count is %d for %d lines", Curve.Count, lines);
    return 0;
}
