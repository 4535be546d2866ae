#!/usr/bin/env python3
"""Checks of the documentation against the tree and the programs.

    docs_check.py links SOURCE_DIR
        Every link and picture of README.md and docs/*.md points at a file of
        the tree that exists, and an anchor (#...) at a heading of that page;
        every page of docs/ is linked from the README, and every picture of
        docs/ is shown by some page; a path of the source tree that a page
        names in code (`viewer/filer.cpp`, `examples/*_faza.dat`) exists.

    docs_check.py commands SOURCE_DIR NAME PROGRAM [NAME PROGRAM]...
        For each installed command, its options (those its --help lists and
        those the OPTIONS section of its manual page names) appear in the
        manual page and in its docs/ section headed "Options and exit statuses
        of `NAME`", and the exit statuses of the two agree: those of the
        manual page's EXIT STATUS section are the docs' (a page without that
        section is held only to the statuses its text names). The manual page
        is the one file named NAME.1 in the tree, wherever it lies. No request
        line of the page has two blanks in a row outside quotes: roff takes
        them for one word break, and a message quoted blank for blank would
        show with one blank fewer.

    docs_check.py boxes SOURCE_DIR
        Every text Graph can show in a message box is in docs/graph.md: each
        Text* constant of the units (frontend/*.cpp), which are what ErrorBox
        shows (a literal given to ErrorBox fails: it would be a box text no
        constant names), and each literal piece of an exception's text that
        the units or the form layer throw, which the exception box shows.

Each failure is one line saying what differs; the status is 1 if there was any.
"""
import glob
import os
import re
import subprocess
import sys

failures = []


def fail(message):
    failures.append(message)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def doc_pages(root):
    docs = os.path.join(root, "docs")
    pages = [os.path.join(root, "README.md")]
    pages += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))
    return pages


def without_code_blocks(text):
    return re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)


def headings(text):
    """(level, text) of each heading outside code blocks"""
    return [(len(m.group(1)), m.group(2).strip())
            for m in re.finditer(r"^(#{1,6}) +(.*)$", without_code_blocks(text), re.M)]


def anchors(text):
    """the anchors a renderer gives the headings: lower case, punctuation
    dropped, blanks as dashes, a repeated one numbered"""
    seen = {}
    result = set()
    for _, title in headings(text):
        slug = re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        result.add(slug if n == 0 else f"{slug}-{n}")
    return result


# the folders of the source tree; build folders and installed paths are none
SOURCE_FOLDERS = ("common", "viewer", "frontend", "simulator", "examples", "tests", "bench",
                  "fuzz", "packaging", "scripts", "docs")

LINK = re.compile(r"!?\[[^\]]*\]\(([^()\s]+)(?:\s+\"[^\"]*\")?\)|<(?:img|a)\s[^>]*(?:src|href)=\"([^\"]+)\"")


def links(root):
    root = os.path.realpath(root)
    pages = doc_pages(root)
    targets = set()
    for page in pages:
        name = os.path.relpath(page, root)
        text = read(page)
        for m in LINK.finditer(without_code_blocks(text)):
            target = m.group(1) or m.group(2)
            if re.match(r"[a-z]+:", target):
                continue  # a web address: nothing of the tree
            path, _, anchor = target.partition("#")
            full = os.path.realpath(os.path.join(os.path.dirname(page), path)) if path else page
            if os.path.commonpath([full, root]) != root:
                fail(f"{name}: {target} points outside the tree")
                continue
            if not os.path.exists(full):
                fail(f"{name}: {target}: no such file")
                continue
            targets.add(full)
            if anchor and (not full.endswith(".md") or anchor not in anchors(read(full))):
                fail(f"{name}: {target}: no heading of that anchor in {os.path.relpath(full, root)}")
        for path in re.findall(r"`((?:%s)/[^`\s]*)`" % "|".join(SOURCE_FOLDERS), text):
            if not glob.glob(os.path.join(root, path)):
                fail(f"{name}: `{path}`: no such file in the tree")
    docs = os.path.join(root, "docs")
    readme = read(os.path.join(root, "README.md"))
    for n in sorted(os.listdir(docs)):
        full = os.path.join(docs, n)
        if n.endswith(".md") and not re.search(r"\(docs/%s[#)]" % re.escape(n), readme):
            fail(f"README.md links no docs/{n}")
        if n.endswith(".png") and full not in targets:
            fail(f"docs/{n} is shown by no page")


def man_page(root, name):
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        if name + ".1" in files:
            found.append(os.path.join(folder, name + ".1"))
    if len(found) != 1:
        fail(f"{name}: {len(found)} manual pages named {name}.1 in the tree: {found}")
        return None
    return found[0]


def troff_lines(source):
    """the text of a manual page's lines: font requests kept as their words,
    layout requests dropped, escapes as the characters they stand for"""
    out = []
    for line in source.splitlines():
        m = re.match(r"\.(\w+)\s*(.*)", line)
        request = ""
        if m:
            request = "." + m.group(1)
            if m.group(1) not in ("B", "I", "BR", "RB", "IR", "RI", "BI", "IB", "SH", "SS"):
                out.append((request, ""))
                continue
            words = [q or w for q, w in re.findall(r'"([^"]*)"|(\S+)', m.group(2))]
            # B, I and the headings keep their blanks; the others alternate fonts, run together
            line = (" " if m.group(1) in ("B", "I", "SH", "SS") else "").join(words)
        line = re.sub(r"\\f[BIRP]", "", line)
        line = line.replace("\\-", "-").replace("\\(dq", '"').replace("\\(mu", "x").replace("\\e", "\\")
        out.append((request, line))
    return out


def collapsed_blanks(source):
    """the request lines whose arguments hold two blanks in a row outside quotes"""
    found = []
    for number, line in enumerate(source.splitlines(), 1):
        m = re.match(r"\.\w+\s+(.*)", line)
        if m and re.search(r"\S {2,}\S", re.sub(r'"[^"]*"', '""', m.group(1))):
            found.append((number, line))
    return found


def man_sections(source):
    sections = {}
    current = None
    for request, text in troff_lines(source):
        if request == ".SH":
            current = text.strip().upper()
            sections[current] = []
        elif current:
            sections[current].append((request, text))
    return sections


def man_options(sections):
    """the options the OPTIONS section's tags name"""
    options = set()
    lines = sections.get("OPTIONS", [])
    for (request, _), (_, tag) in zip(lines, lines[1:]):
        if request == ".TP":
            m = re.match(r"(--?[\w-]*)", tag.strip())
            if m:
                options.add(m.group(1))
    return options


def statuses_in(text):
    text = re.sub(r"\(\d\)", "", text)  # manual page references such as curbo(1)
    return {int(n) for n in re.findall(r"(?<![\w.])\d+(?![\w.])", text)}


def help_options(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run([program, "--help"], capture_output=True, text=True, env=env, timeout=20)
    if run.returncode != 0:
        fail(f"{program} --help: status {run.returncode}")
    return set(re.findall(r"^\s+(--?[\w-]*)(?=\s|$)", run.stdout, re.M))


def docs_section(root, name):
    wanted = f"Options and exit statuses of `{name}`"
    found = []
    for page in doc_pages(root)[1:]:
        lines = without_code_blocks(read(page)).splitlines()
        for i, line in enumerate(lines):
            m = re.match(r"(#+) +(.*)$", line)
            if m and m.group(2).strip() == wanted:
                level = len(m.group(1))
                end = next((j for j in range(i + 1, len(lines))
                            if re.match(r"#{1,%d} " % level, lines[j])), len(lines))
                found.append("\n".join(lines[i + 1:end]))
    if len(found) != 1:
        fail(f"{name}: {len(found)} sections of docs/ headed \"{wanted}\"")
        return None
    return found[0]


def table_statuses(section):
    """the whole numbers in the column headed "status" of the section's tables"""
    statuses = set()
    column = None
    for line in section.splitlines():
        if not line.startswith("|"):
            column = None
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if column is None:
            column = cells.index("status") if "status" in cells else -1
        elif column >= 0 and column < len(cells) and re.fullmatch(r"\d+", cells[column]):
            statuses.add(int(cells[column]))
    return statuses


def commands(root, pairs):
    for name, program in pairs:
        page = man_page(root, name)
        section = docs_section(root, name)
        if page is None or section is None:
            continue
        for number, line in collapsed_blanks(read(page)):
            fail(f"{name}: {os.path.relpath(page, root)}:{number}: two blanks roff shows as one, quote them: {line}")
        sections = man_sections(read(page))
        in_man = man_options(sections)
        options = help_options(program) | in_man
        if not options:
            fail(f"{name}: no options found in --help or the manual page")
        for option in sorted(options):
            if option not in in_man:
                fail(f"{name}: {option} is not in the OPTIONS section of {os.path.relpath(page, root)}")
            if not re.search("`" + re.escape(option) + r"[`\s]", section):
                fail(f"{name}: {option} is not in its docs/ section")
        in_docs = table_statuses(section)
        if not in_docs:
            fail(f"{name}: its docs/ section has no table with a status column")
        if "EXIT STATUS" in sections:
            in_man = statuses_in(" ".join(t for _, t in sections["EXIT STATUS"]))
            if in_man != in_docs:
                fail(f"{name}: exit statuses {sorted(in_man)} in the manual page, {sorted(in_docs)} in docs/")
        else:
            whole = " ".join(t for lines in sections.values() for _, t in lines)
            named = {int(n) for n in re.findall(r"status(?:es)? (\d+)\b", whole)}
            if not named <= in_docs:
                fail(f"{name}: the manual page names exit statuses {sorted(named - in_docs)} that docs/ lacks")


C_LITERAL = r'"(?:[^"\\\n]|\\.)*"'
EXCEPTION = re.compile(r"\b(?:std::)?(?:runtime_error|logic_error|invalid_argument|out_of_range|"
                       r"length_error|domain_error|range_error|overflow_error)\s*\(")


def literal_text(literal):
    """a C string literal's text, its escapes of quotes and backslashes undone"""
    return re.sub(r"\\(.)", r"\1", literal[1:-1])


def plain(text):
    """text as a reader finds it: blanks collapsed, code marks dropped"""
    return " ".join(text.replace("`", "").split())


def call_argument(code, start):
    """the text between the parenthesis before start and its match"""
    depth, i = 1, start
    while i < len(code) and depth:
        if code[i] == '"':
            i = re.match(C_LITERAL, code[i:]).end() + i
            continue
        depth += {"(": 1, ")": -1}.get(code[i], 0)
        i += 1
    return code[start:i - 1]


def box_texts(root):
    """(file, text) of every text Graph can show in a box, and the failures
    of a box text that no constant names"""
    texts = []
    units = sorted(glob.glob(os.path.join(root, "frontend", "*.cpp")))
    forms = sorted(glob.glob(os.path.join(root, "frontend", "forms", "*.cpp")))
    for path in units + forms:
        rel = os.path.relpath(path, root)
        code = read(path)
        if path in units:
            for m in re.finditer(r"\bconst\s+char\s+(Text\w+)\s*\[\]\s*=\s*((?:%s\s*)+);" % C_LITERAL,
                                 code):
                texts.append((rel, "".join(literal_text(t) for t in re.findall(C_LITERAL, m.group(2)))))
            for m in re.finditer(r"\bErrorBox\s*\(\s*(%s)" % C_LITERAL, code):
                fail(f"{rel}: ErrorBox shows a literal, {m.group(1)}, not a Text constant")
        for m in EXCEPTION.finditer(code):
            for literal in re.findall(C_LITERAL, call_argument(code, m.end())):
                texts.append((rel, literal_text(literal)))
    return texts


def boxes(root):
    docs = plain(read(os.path.join(root, "docs", "graph.md")))
    for rel, text in box_texts(root):
        piece = plain(text).strip(" \"':")
        if re.search(r"[A-Za-z]", piece) and piece not in docs:
            fail(f'{rel}: the box text "{piece}" is not in docs/graph.md')


def main(argv):
    if len(argv) >= 3 and argv[1] == "links":
        links(argv[2])
    elif len(argv) == 3 and argv[1] == "boxes":
        boxes(argv[2])
    elif len(argv) >= 5 and argv[1] == "commands" and len(argv) % 2 == 1:
        commands(argv[2], list(zip(argv[3::2], argv[4::2])))
    else:
        sys.exit(__doc__)
    for message in failures:
        print(message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
