#!/usr/bin/env python3
"""The tree's own checks on small planted trees: the seam check
(tests/check-seams) and the box-text check (docs_check.py boxes) pass a
tree that keeps the rules, and each fails, naming the file, on one planted
include or one undocumented box text.

usage: checks_test.py SOURCE_DIR
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = pathlib.Path(__file__).resolve().parent.parent

# a tree that keeps the seams: each backend and the form layer name what
# they wrap, the units only the form layer, common/ and the C++ library
SEAM_TREE = {
    "viewer/plot.cpp": '#include <cmath>\n#include "gfx.h"\n',
    "viewer/gfx/gfx.h": "#include <cstdint>\n",
    "viewer/gfx/sdl/sdl.cpp": "#include <SDL.h>\n#include <unistd.h>\n",
    "viewer/gfx/sdl/sdl_keys.h": "#include <SDL.h>\n",
    "viewer/gfx/sdl/sdl_x11.cpp": "#include <X11/Xlib.h>\n#include <X11/Xproto.h>\n",
    "viewer/gfx/tests/x_window.cpp": "#include <X11/Xlib.h>\n#include <SDL.h>\n",
    "frontend/Main.cpp": '#include "Main.h"\n#include "decimal.h"\n#include "forms/Form.h"\n#include <string>\n',
    "frontend/Main.h": '#include "forms/Form.h"\n#include <cstdint>\n',
    "frontend/forms/Form.h": "#include <QWidget>\n",
    "frontend/forms/Spawn.cpp": "#include <QString>\n#include <spawn.h>\n#include <sys/wait.h>\n",
    "frontend/tests/support.cpp": "#include <QTest>\n#include <unistd.h>\n",
    "common/decimal.h": "#include <string_view>\n",
    "simulator/ruvo.cpp": "#include <cstdio>\n#include <unistd.h>\n",
}

# (what, file, line planted, a word of the failure, or None for a pass)
SEAM_CASES = [
    ("SDL in a module", "viewer/plot.cpp", "#include <SDL.h>", "SDL outside"),
    ("SDL's folder form in the core", "viewer/gfx/core.cpp", "#include <SDL2/SDL_video.h>", "SDL outside"),
    ("SDL in the simulator", "simulator/ruvo.cpp", '#include "SDL_timer.h"', "SDL outside"),
    ("Xlib in the SDL backend's other file", "viewer/gfx/sdl/sdl.cpp", "#include <X11/Xlib.h>", "Xlib outside"),
    ("Xlib in a module", "viewer/desen.cpp", "#  include <X11/Xutil.h>", "Xlib outside"),
    ("Qt in a unit", "frontend/Main.cpp", "#include <QString>", "Qt or system header"),
    ("Qt by its folder in a unit", "frontend/Main.h", "#include <QtWidgets/QLabel>", "Qt or system header"),
    ("POSIX in a unit", "frontend/Fisier.cpp", "#include <unistd.h>", "Qt or system header"),
    ("a system folder in a unit", "frontend/Graph.cpp", "#include <sys/stat.h>", "Qt or system header"),
    ("the viewer's header in a unit", "frontend/Main.cpp", '#include "records.h"', "neither a unit"),
    ("Qt in the form layer", "frontend/forms/Button.cpp", "#include <QPushButton>", None),
    ("SDL in a test", "viewer/tests/plot_test.cpp", "#include <SDL.h>", None),
    ("Xlib in a test of Graph", "frontend/tests/wm_probe.cpp", "#include <X11/Xlib.h>", None),
    ("a unit's own header", "frontend/Fisier.cpp", '#include "Main.h"', None),
]

BOX_TREE = {
    "frontend/Main.cpp": 'static const char TextGone[] = "Fisierul lipseste.";\n'
                         'static const char TextLong[] = "Un text lung"\n    " pe doua randuri.";\n'
                         "void F() { ErrorBox(TextGone); }\n",
    "frontend/forms/Memo.cpp": 'void L() { throw std::runtime_error("Fisierul \\"" + Name + "\\" nu se citeste: " + R); }\n',
    "docs/graph.md": "| `Fisierul lipseste.` | ... |\n| `Un text lung pe\ndoua randuri.` | |\n"
                     '`Fisierul "<name>" nu se citeste: <reason>`\n',
}

# (what, file, text planted, the text the failure names, or None for a pass)
BOX_CASES = [
    ("a constant the page lacks", "frontend/Main.cpp",
     'static const char TextNew[] = "Alt mesaj.";', "Alt mesaj."),
    ("a constant in two literals", "frontend/Fisier.cpp",
     'static const char TextTwo[] = "Jumatate"\n    " si jumatate.";', "Jumatate si jumatate."),
    ("a literal given to ErrorBox", "frontend/Main.cpp",
     'void G() { ErrorBox("Scris pe loc.", this); }', "ErrorBox shows a literal"),
    ("an exception of a unit", "frontend/Main.cpp",
     'void H() { throw std::runtime_error("Numele e prea lung: " + Bare); }', "Numele e prea lung"),
    ("an exception of the form layer", "frontend/forms/CallHandler.cpp",
     'void C() { Show(std::runtime_error("Exceptie necunoscuta.")); }', "Exceptie necunoscuta."),
    ("a piece after a name", "frontend/forms/Memo.cpp",
     'void M() { throw std::runtime_error("Fisierul \\"" + N + "\\" e gol (" + R + ")"); }', "e gol ("),
    ("a documented constant", "frontend/Main.cpp",
     'static const char TextAgain[] = "Fisierul lipseste.";', None),
    ("a documented exception over a line break", "frontend/forms/Memo.cpp",
     'void N() { throw std::logic_error("Un text lung pe doua randuri."); }', None),
    ("a box text in a test", "frontend/tests/support.cpp",
     'static const char TextTest[] = "Numai in teste.";', None),
]


def plant(root, files):
    for rel, text in files.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        with open(path, "a", encoding="utf-8") as f:
            f.write(text if text.endswith("\n") else text + "\n")


def run(args):
    done = subprocess.run([sys.executable, *args], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class PlantedTree(unittest.TestCase):
    def check_cases(self, tree, cases, command):
        with tempfile.TemporaryDirectory() as clean:
            plant(pathlib.Path(clean), tree)
            status, out = run(command(clean))
            self.assertEqual(status, 0, f"the tree that keeps the rules fails:\n{out}")
        for what, rel, line, fault in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                plant(root, tree)
                plant(root, {rel: line})
                status, out = run(command(folder))
                if fault is None:
                    self.assertEqual(status, 0, f"{line!r} in {rel} fails:\n{out}")
                else:
                    self.assertEqual(status, 1, f"{line!r} in {rel} passes:\n{out}")
                    self.assertIn(rel, out, "the failure does not name the file")
                    self.assertIn(fault, out, "the failure does not say what is wrong")

    def test_seams(self):
        self.check_cases(SEAM_TREE, SEAM_CASES, lambda root: [str(SOURCE_DIR / "tests" / "check-seams"), root])

    def test_box_texts(self):
        self.check_cases(BOX_TREE, BOX_CASES,
                         lambda root: [str(SOURCE_DIR / "tests" / "docs_check.py"), "boxes", root])


if __name__ == "__main__":
    if len(sys.argv) > 1:
        SOURCE_DIR = pathlib.Path(sys.argv.pop(1))
    unittest.main()
