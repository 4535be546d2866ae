/* Graph's results reader on any bytes, on Qt's offscreen platform: it
 * returns 0 or -1; a failure shows exactly one of its three boxes and keeps
 * the points it had; a success shows none and holds one point for each
 * line that a line feed ends before any Ctrl-Z, at most 800. */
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
    static TCurveData before;
    Curve.Count = 3; /* a state no read leaves */
    for (int i = 0; i < MaxPoints; i++)
        Curve.X[i] = Curve.Y[i] = -i - 0.5;
    memcpy(&before, &Curve, sizeof Curve);
    boxes.clear();

    int result = Curve.ReadPoints(path.c_str());
    if (result == -1) {
        static const QStringList texts = {"Fisierul specificat nu poate fi deschis.",
                                          "Eroare la citirea din fisier.",
                                          "Fisierul contine erori."};
        if (boxes.size() != 1 || !texts.contains(boxes[0]))
            fuzz_fail("a failed read showed %lld boxes, the first \"%s\"", (long long)boxes.size(),
                      boxes.isEmpty() ? "" : boxes[0].toUtf8().constData());
        if (memcmp(&before, &Curve, sizeof Curve) != 0)
            fuzz_fail("a failed read changed the points");
        return 0;
    }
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
    if (Curve.Count != lines || Curve.Count > MaxPoints)
        fuzz_fail("Count is %d for %d lines", Curve.Count, lines);
    return 0;
}
