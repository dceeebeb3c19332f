#!/usr/bin/env python3
"""The layer rules of src/, read from the build itself (run through scripts/layer-check).

The libraries, their folders, which are ENGINE libraries and which libraries each may use come
from the zq_library(...) and add_executable(...) / target_link_libraries(...) lines of
src/CMakeLists.txt; nothing here names a library, and of the folders only accountbook (its
drawing rule) and the files of LITERAL_WRITERS, so that moving or renaming a library there moves
its rules with it. The rules:

- An include reaches only its own library and the libraries its DEPS reach (transitively), however
  it is written: quotes or angle brackets, "../", "./", doubled slashes or a path through the root
  of the tree all resolve to the file the compiler would open. Inside a library of several folders
  a folder includes only itself and the folders listed before it. An include the check cannot
  read (a macro) is refused.
- A function that only a library out of reach declares is neither declared by hand nor called: the
  link would fail or, worse, succeed in a program that links the higher library anyway. It is
  read from the sources (the free functions at namespace scope that only unreachable libraries'
  files declare, less every name the reachable headers mention), so that it runs before any build
  and on a copy of src/ with a probe planted.
- The engine (the ENGINE libraries) shows nothing and waits for nothing: no widget header of Qt's
  widget modules (their names are read from the installed Qt) nor an action, no event pump
  (processEvents), no nested loop (QEventLoop, exec() of anything), no message box or dialog
  (QMessageBox, Q...Dialog, MessageBox / TellUser / AskUser / InputQuery / EditPageSetup /
  EditBusinessDate / AskServerPassword called or taken through any qualifier): it asks through its
  caller's conversation (framework/comm/Conversation.h). A message box header belongs to the
  library no other library uses (the shell) and the program; the account books draw nothing.
- Values travel bound beside a statement's text: no file but the dialect and the schema's DDL and
  maintenance texts (LITERAL_WRITERS) writes a value into SQL, neither through the dialect's
  writers (QuoteStr, GuidToSQL ...) nor by hand: in a statement whose texts read as SQL, a literal
  that opens an SQL quote or starts with a closing one, a bare quote joined by +, % or +=, or a
  '%1' that .arg() fills in with anything but a GUID constant of the program (GUID_...).

Usage: layer-check.py <tree root> <Qt header dir>. Exit 0 when all hold, 1 with each finding as
file:line: what."""
import os
import re
import sys

# Files that may write a value into SQL as a literal: the dialect (for InlineValues, the server's
# one-text batch) and the schema's DDL and maintenance texts, which cannot bind.
LITERAL_WRITERS = re.compile(
    r"^src/(framework/comm/(SqlDialect|BoundStatement)\.(h|cpp)|accountbook/(SchemaMend|BookFileTools|SqliteConnection)\.cpp)$")
WIDGET_MODULES = ("QtWidgets", "QtPrintSupport", "QtCharts", "QtOpenGLWidgets")
ENGINE_MODULES = ("QtCore", "QtGui", "QtXml", "QtNetwork", "QtOpenGL")
# Actions are built by the windows from the menus the engine hands out.
ACTIONS = {"QAction", "QActionGroup", "qaction.h", "qactiongroup.h"}
# Names the engine never mentions: event pumps, nested loops, message boxes and dialogs.
PUMP = re.compile(r"\b(processEvents|sendPostedEvents|QEventLoop\w*|QAbstractEventDispatcher|QMessageBox|"
                  r"Q\w*Dialog|QErrorMessage|QWizard\w*|qWait|exec)\b")
# Questions the window layer asks; the engine may declare them for the windows to implement, never call.
ASKING = re.compile(r"\b(MessageBox|TellUser|AskUser|InputQuery|EditPageSetup|EditBusinessDate|AskServerPassword)\b(\s*\()?")
CALLED = re.compile(r"\s*\(")
QUALIFIED = re.compile(r"::\s*$")
DIALECT_WRITERS = re.compile(r"\b(QuoteStr|GuidToSQL|DateTimeToSQL|BoolToSQL|BetweenDatesSQL)\s*\(")
DECLARING = {"return", "co_return", "co_yield", "co_await", "else", "throw", "case", "do", "new", "delete", "sizeof",
             "decltype", "noexcept"}


def read_cmake(root):
    """The units (libraries and programs) of src/CMakeLists.txt in order: name -> folders, engine, deps."""
    path = os.path.join(root, "src", "CMakeLists.txt")
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    units = {}
    for m in re.finditer(r"\b(zq_library|add_executable|target_link_libraries)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", text):
        words = m.group(2).split()
        if not words:
            continue
        words = [w.replace("${CMAKE_CURRENT_SOURCE_DIR}/", "") for w in words]
        if m.group(1) == "zq_library":
            folders, deps, key = [words[1]], [], None
            engine = False
            for w in words[2:]:
                if w == "ENGINE":
                    engine = True
                elif w in ("FOLDERS", "DEPS"):
                    key = w
                elif key == "FOLDERS":
                    folders.append(w)
                elif key == "DEPS":
                    deps.append(w)
            units[words[0]] = {"folders": folders, "engine": engine, "deps": deps}
        elif m.group(1) == "add_executable":
            folders = sorted({os.path.dirname(w) for w in words[1:] if w.endswith(".cpp")})
            units[words[0]] = {"folders": folders, "engine": False, "deps": [], "program": True}
        elif words[0] in units:
            units[words[0]]["deps"] += [w for w in words[1:] if w not in ("PUBLIC", "PRIVATE", "INTERFACE")]
    if not any(not u.get("program") for u in units.values()):
        sys.exit(f"layer-check: no zq_library(...) found in {path}")
    for name, unit in units.items():
        unit["deps"] = [d for d in unit["deps"] if d in units]
    for name, unit in units.items():
        reach, todo = {name}, list(unit["deps"])
        while todo:
            d = todo.pop()
            if d not in reach:
                reach.add(d)
                todo += units[d]["deps"]
        unit["reach"] = reach
    used = {d for u in units.values() if not u.get("program") for d in u["deps"]}
    for name, unit in units.items():
        # The library no other library uses (the shell) and the programs may open message boxes.
        unit["top"] = unit.get("program", False) or name not in used
    return units


TOKEN = re.compile(r"""//[^\n]*|/\*.*?(?:\*/|$)|(?<![\w])R"([^()\\ ]*)\(.*?\)\1"|"(?:[^"\\\n]|\\.)*"?|(?<![0-9A-Fa-f])'(?:[^'\\\n]|\\.)*'?""", re.S)


def strip(text):
    """The text with comments blanked out, and the same with the contents of string and character
    literals blanked as well: every offset and line break kept."""
    plain, code, at = [], [], 0
    for m in TOKEN.finditer(text):
        t = m.group()
        plain.append(text[at:m.start()])
        code.append(text[at:m.start()])
        at = m.end()
        if t.startswith(("//", "/*")):
            t = re.sub(r"[^\n]", " ", t)
            plain.append(t)
            code.append(t)
        else:
            head = 2 if t.startswith('R"') else 1
            plain.append(t)
            code.append(t[:head] + re.sub(r"[^\n]", " ", t[head:-1]) + t[-1:])
    plain.append(text[at:])
    code.append(text[at:])
    return "".join(plain), "".join(code)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def free_functions(code):
    """The names of the functions declared or defined at namespace scope (outside any class,
    function and anonymous namespace), not static; code is stripped of comments and strings."""
    code = re.sub(r"^[ \t]*#[^\n]*(\\\n[^\n]*)*", "", code, flags=re.M)
    names, stack, start, hidden = set(), [], 0, 0
    for m in re.finditer(r"[{};]", code):
        chunk = code[start:m.start()]
        start = m.end()
        if m.group() == "{":
            if re.search(r"\bnamespace\s*[\w:]*\s*$", chunk) or re.search(r'\bextern\s*""\s*$', chunk):
                kind = "ns" if re.search(r"\bnamespace\s*[\w:]+\s*$|extern", chunk) else "anon"
            else:
                kind = "block"
            stack.append(kind)
            hidden += kind != "ns"
            if hidden > 1 or kind != "block":
                continue
        elif m.group() == "}":
            if stack:
                hidden -= stack.pop() != "ns"
            continue
        elif hidden:
            continue
        d = re.match(r"\s*(?:template\s*<[^;{}]*?>\s*)?((?:[\w:]+(?:<[^;{}()]*>)?[\s*&]+)+)(\w+)\s*\(", chunk)
        if not d or d.group(2) == "operator" or d.group(2).isupper():
            continue
        head = d.group(1).split()
        if not head or head[0] in ("class", "struct", "union", "enum", "using", "typedef", "friend", "return",
                                   "static", "static_assert") or head[-1].endswith("::"):
            continue
        names.add(d.group(2))
    return names


def main():
    root, qt = sys.argv[1], sys.argv[2]
    os.chdir(root)
    units = read_cmake(".")
    folder_unit = {}
    for name, unit in units.items():
        for index, folder in enumerate(unit["folders"]):
            folder_unit["src/" + folder] = (name, index)

    def unit_of(path):
        d = os.path.dirname(path)
        while d.startswith("src/"):
            if d in folder_unit:
                return folder_unit[d]
            d = os.path.dirname(d)
        return None

    def listing(module):
        try:
            return set(os.listdir(os.path.join(qt, module)))
        except OSError:
            return set()
    widget = set().union(*(listing(m) for m in WIDGET_MODULES)) - set().union(*(listing(m) for m in ENGINE_MODULES))
    widget |= ACTIONS

    files = sorted(os.path.join(d, f)[2:] if d.startswith("./") else os.path.join(d, f)
                   for d, _, fs in os.walk("src") for f in fs if f.endswith((".cpp", ".h")))
    present = set(files)
    texts, code, plain = {}, {}, {}
    for f in files:
        with open(f, encoding="utf-8", errors="replace") as h:
            texts[f] = h.read()
        plain[f], code[f] = strip(texts[f])

    findings = []

    def report(f, text, offset, what):
        findings.append(f"{f}:{line_of(text, offset)}: {what}")

    # Function names per unit: the free functions its files declare (foreign to the units that
    # cannot reach it) and every name its headers mention (known to the units that reach it).
    declared, mentioned = {n: {} for n in units}, {n: set() for n in units}
    for f in sorted(files, key=lambda f: not f.endswith(".h")):
        u = unit_of(f)
        if not u:
            continue
        for name in free_functions(code[f]):
            declared[u[0]].setdefault(name, f)
        if f.endswith(".h"):
            mentioned[u[0]].update(re.findall(r"\b(\w+)\s*\(", code[f]))

    foreigns = {}

    def foreign_of(name):
        """The functions that only libraries out of the unit's reach declare: name -> (library, file)."""
        if name not in foreigns:
            reach = units[name]["reach"]
            # Known below: what the reachable headers name (a declaration in a .cpp may be the
            # hand-written one this looks for).
            known = set().union(*(mentioned[r] for r in reach))
            foreigns[name] = {fn: (other, where) for other in declared if other not in reach
                              for fn, where in declared[other].items() if fn not in known}
        return foreigns[name]

    include = re.compile(r"^[ \t]*#[ \t]*include[ \t]*((?:[^\n\\]|\\\n|\\)*)", re.M)
    for f in files:
        u = unit_of(f)
        if not u:
            continue
        name, index = u
        unit = units[name]
        for m in include.finditer(plain[f]):
            # A directive continued over several lines is read whole.
            spelled = re.sub(r"\\\n", " ", m.group(1)).strip()
            at = m.start()
            q = re.match(r'"([^"]*)"|<([^>]*)>', spelled)
            if not q:
                report(f, plain[f], at, f"includes {spelled} (write the header's name: the check reads no macro)")
                continue
            target = q.group(1) if q.group(1) is not None else q.group(2)
            if q.group(2) is not None:
                module = target.split("/")[0] if "/" in target else ""
                base = target.rsplit("/", 1)[-1]
                if not unit["top"] and base in ("QMessageBox", "qmessagebox.h"):
                    report(f, plain[f], at, f"includes {spelled} (message boxes belong to the shell: TellUser / AskUser)")
                    continue
                if unit["folders"][index] == "accountbook" and base in ("QPainter", "qpainter.h") and module in ("", "QtGui"):
                    report(f, plain[f], at, f"includes {spelled} (the account books draw nothing; the page surface draws)")
                    continue
                if unit["engine"] and (module in WIDGET_MODULES or (not module and target in widget)
                                       or (module == "QtGui" and base in widget)):
                    report(f, plain[f], at, f"includes {spelled} (the engine builds no widget, menu or action; they belong to the windows)")
                    continue
            candidates = [os.path.join(os.path.dirname(f), target)] if q.group(1) is not None else []
            candidates.append(os.path.join("src", target))
            resolved = None
            for c in candidates:
                c = os.path.normpath(os.path.relpath(c, os.getcwd()) if os.path.isabs(c) else c)
                if c in present:
                    resolved = c
                    break
            if not resolved:
                continue
            other = unit_of(resolved)
            if not other:
                continue
            if other[0] not in unit["reach"]:
                report(f, plain[f], at, f"includes {spelled} ({unit['folders'][index]} may not include {units[other[0]]['folders'][other[1]]}: "
                              f"{other[0]} is not among the DEPS of {name} in src/CMakeLists.txt)")
            elif other[0] == name and other[1] > index:
                report(f, plain[f], at, f"includes {spelled} ({unit['folders'][index]} may not include {unit['folders'][other[1]]}, "
                              f"listed after it in {name})")

        # A function only an unreachable library declares, declared here by hand or called.
        foreign = foreign_of(name)
        named = foreign.keys() & set(re.findall(r"\b(\w+)\s*\(", code[f]))
        for m in re.finditer(r"(?<![\w.>])(?:::\s*)?(\w+)\s*\(", code[f]) if named else ():
            hit = foreign.get(m.group(1))
            if hit and not code[f][max(0, m.start() - 80):m.start()].rstrip().endswith("->"):
                report(f, code[f], m.start(1), f"names {m.group(1)}(), a function of {hit[0]} ({hit[1]}), which {name} cannot reach: "
                                      "ask through the services the higher layer fills in")

        if unit["engine"]:
            for m in PUMP.finditer(code[f]):
                # exec() of anything: a dialog's, a loop's, a drag's, the application's.
                if m.group(1) != "exec" or CALLED.match(code[f], m.end()) or QUALIFIED.search(code[f], max(0, m.start() - 40), m.start()):
                    report(f, code[f], m.start(), f"{m.group(1)}: the engine pumps no events, runs no nested loop and opens no "
                                         "dialog (ask through the caller's conversation: AskTheUser / TellTheUser)")
            for m in ASKING.finditer(code[f]):
                # Called, or taken (&IProgram::MessageBox) to be called elsewhere; declared is fine.
                if not m.group(2) or calls(code[f], m.start()):
                    report(f, code[f], m.start(), f"calls {m.group(1)}: the engine shows a message or asks in the middle of an "
                                         "operation (ask through the caller's conversation: AskTheUser / TellTheUser)")

        if not LITERAL_WRITERS.match(f):
            for m in DIALECT_WRITERS.finditer(code[f]):
                report(f, code[f], m.start(), f"{m.group(1)} writes a value into an SQL text (bind the value: TBoundStatement)")
            for offset in sql_quotes_joined(plain[f], code[f]):
                report(f, plain[f], offset, "an SQL quote joined to a value by hand (bind the value: TBoundStatement)")

    findings = list(dict.fromkeys(findings))
    if findings:
        print("\n".join("  " + x for x in findings))
        print(f"layer-check: {len(findings)} finding(s) break the layers (see docs/ARCHITECTURE.md, section 1)")
        return 1
    print("layer-check: every include stays in its layer or below, the engine asks nothing, values are bound")
    return 0


def calls(code, offset):
    """Whether the name at offset (followed by its argument list) is called or taken, rather than
    declared or defined: walks back over a qualifier (X::Y::) and looks at what stands before."""
    code = code[max(0, offset - 400):offset]
    i = len(code)
    while True:
        m = re.search(r"(?:\b\w+\s*)?::\s*$", code[:i])
        if not m:
            break
        i = m.start()
    before = code[:i].rstrip()
    if not before:
        return True
    w = re.search(r"\b(\w+)$", before)
    if w:
        return w.group(1) in DECLARING
    if before.endswith("->"):
        return True
    if before[-1] in "*&":
        # int *f( and const T &f( declare; (&X::f and = &X::f take the function.
        rest = before[:-1].rstrip()
        return not (rest and (rest[-1].isalnum() or rest[-1] == "_" or (rest[-1] == ">" and not rest.endswith("->"))))
    if before[-1] == ">":
        return False
    return True


LITERAL = re.compile(r'(?<![\w"])(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"|(?<![\w\'])(?:u|U|L)?\'\\\'\'')
LITERAL_WITH_QUOTE = re.compile(r'(?<![\w"])(?:u8|u|U|L)?"((?:[^"\\\n\']|\\.)*\'(?:[^"\\\n]|\\.)*)"|(?<![\w\'])(?:u|U|L)?\'\\\'\'')
WRAPPER_BEFORE = re.compile(r"(?:\b\w+\s*\(\s*)?$")
JOINED_BEFORE = re.compile(r"(\+=?|%)\s*$")
JOINED_AFTER = re.compile(r"\s*\)?\s*(?:_\w+\s*)?(\+(?!=)|%(?!=))")
ARG_AFTER = re.compile(r"\s*\)?\s*\.\s*arg\s*\(")


SQL_CUE = re.compile(r"(?i)\b(select|insert|update|delete|where|and|or|set|values|from|like|in|between)\b|[=<>(,]\s*'")


def quoted_args(body, code, arg):
    """Whether arg() (matched at arg) puts a value between the quotes of '%1' in body. A GUID
    constant of the program (GUID_...) is no value: the text is the same on every call."""
    if not arg:
        return False
    depth, args, start = 0, [], arg.end()
    for i in range(arg.end(), min(len(code), arg.end() + 2000)):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}" and depth:
            depth -= 1
        elif c == ")" or (c == "," and not depth):
            args.append(code[start:i].strip())
            start = i + 1
            if c == ")":
                break
    for n in re.findall(r"'%(\d+)'", body):
        n = int(n) - 1
        if n >= len(args) or not re.fullmatch(r"GUID_\w+\s*\.\s*toString\s*\(\s*\)", args[n]):
            return True
    return False


def sql_quotes_joined(text, code):
    """Offsets of the literals that put a value between SQL quotes by hand, in a statement whose
    texts read as SQL: a literal whose text opens a quote ("... Name='") or starts with a closing
    one ("' and ..."), a bare quote ("'", '\\'') joined by +, % or +=, a '%1' that arg() fills in.
    text has the comments blanked, code the literals' contents as well (the same offsets)."""
    found, at = [], 0
    while m := LITERAL_WITH_QUOTE.search(text, at):
        at = m.end()
        body = m.group(1)
        if body is not None and code[m.start(1):m.end(1)].strip():
            at = m.start() + 1  # not a literal: the search began at another literal's closing quote
            continue
        quote = body is None or body in ("'", "%'", "'%")
        before = text[max(0, m.start() - 200):m.start()]
        w = WRAPPER_BEFORE.search(before)
        joined_before = bool(JOINED_BEFORE.search(before[:w.start()] if w else before))
        joined_after = bool(JOINED_AFTER.match(text, m.end()))
        opens = body is not None and re.search(r"'%?$", body)
        closes = body is not None and re.match(r"%?'", body)
        unbalanced = (opens or closes) and (body.count("'") % 2 == 1 or (opens and closes)) and body != "''"
        # A text that ends in an open quote or starts with a closing one is always joined to a
        # value, at once or later (s += n); a bare quote only where it is joined.
        if not (unbalanced or (quote and (joined_before or joined_after)) or
                (body is not None and quoted_args(body, code, ARG_AFTER.match(text, m.end())))):
            continue
        # Only where the statement's texts read as SQL: a quoted name in a message is no value.
        start = max(code.rfind(c, max(0, m.start() - 600), m.start()) for c in ";{}") + 1
        ends = [e for e in (code.find(";", m.end(), m.end() + 600),) if e >= 0]
        end = ends[0] if ends else min(len(code), m.end() + 600)
        if any(SQL_CUE.search(t.group(1) or "") for t in LITERAL.finditer(text, start, end)):
            found.append(m.start())
    return found


if __name__ == "__main__":
    sys.exit(main())
