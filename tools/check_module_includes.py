#!/usr/bin/env python3
"""Checks that every module includes only the modules its DEPS name.

The modules and their DEPS come from the vellora_module() calls in src/CMakeLists.txt. The files
of a module are those under src/<module>/ and tests/<module>/; each `#include "<module>/..."` in
them must name the module itself or one listed in its DEPS. A module reached only through another
module's DEPS does not count: a module names every module it includes, base as well. A listed
module that nothing includes is reported too, so the DEPS stay the exact direct dependencies.
The DEPS must form no cycle, and the declared modules and the folders under src/ must agree.

Usage: check_module_includes.py [source root]   (default: the folder above this script)
Exit status 0 when the tree keeps these rules, 1 with one line per fault otherwise.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CALL_RE = re.compile(r"\bvellora_module\s*\(([^)]*)\)", re.S)
KEYWORD_RE = re.compile(r"^[A-Z][A-Z_]*$")


def strip_cmake_comments(text):
    """Drops `# ...` line comments (outside quoted arguments)."""
    lines = []
    for line in text.splitlines():
        out = []
        quoted = False
        for ch in line:
            if ch == '"':
                quoted = not quoted
            elif ch == "#" and not quoted:
                break
            out.append(ch)
        lines.append("".join(out))
    return "\n".join(lines)


def read_modules(cmake_text):
    """Returns ([(name, [deps])] in declaration order, [faults])."""
    modules = []
    faults = []
    seen = set()
    for call in CALL_RE.finditer(strip_cmake_comments(cmake_text)):
        words = call.group(1).split()
        if not words:
            faults.append("src/CMakeLists.txt: vellora_module() without a name")
            continue
        name = words[0]
        deps = []
        section = None
        for word in words[1:]:
            if KEYWORD_RE.match(word):
                section = word
            elif section == "DEPS":
                deps.append(word)
        if name in seen:
            faults.append(f"src/CMakeLists.txt: module {name} is declared twice")
            continue
        seen.add(name)
        modules.append((name, deps))
    return modules, faults


def find_cycle(deps):
    """Returns one DEPS cycle as a list of names (first name repeated at the end), or None."""
    state = {}  # name -> "open" while on the walk's path, "done" once all its DEPS are clear
    path = []

    def walk(name):
        state[name] = "open"
        path.append(name)
        for dep in deps.get(name, []):
            if dep not in deps:
                continue
            if state.get(dep) == "open":
                return path[path.index(dep):] + [dep]
            if dep not in state:
                cycle = walk(dep)
                if cycle:
                    return cycle
        path.pop()
        state[name] = "done"
        return None

    for name in deps:
        if name not in state:
            cycle = walk(name)
            if cycle:
                return cycle
    return None


def owner_module(relative_path, names):
    """The longest module name that `relative_path` (with / separators) lies in, or None."""
    best = None
    for name in names:
        if relative_path.startswith(name + "/") and (best is None or len(name) > len(best)):
            best = name
    return best


def source_files(folder):
    for dirpath, dirnames, filenames in os.walk(folder):
        dirnames.sort()
        for filename in sorted(filenames):
            if filename.endswith(SOURCE_SUFFIXES):
                yield os.path.join(dirpath, filename)


def check(root):
    """Returns the list of faults of the tree at `root` (empty when it keeps the rules)."""
    cmake_path = os.path.join(root, "src", "CMakeLists.txt")
    try:
        with open(cmake_path, encoding="utf-8") as f:
            modules, faults = read_modules(f.read())
    except OSError as e:
        return [f"cannot read {cmake_path}: {e.strerror}"]

    deps = {name: list(module_deps) for name, module_deps in modules}
    names = list(deps)
    src = os.path.join(root, "src")

    for name, module_deps in modules:
        if not os.path.isdir(os.path.join(src, name)):
            faults.append(f"src/CMakeLists.txt: module {name} has no folder src/{name}")
        for dep in module_deps:
            if dep not in deps:
                faults.append(f"src/CMakeLists.txt: module {name} lists {dep}, which is no module")
            elif dep == name:
                faults.append(f"src/CMakeLists.txt: module {name} lists itself")
    if os.path.isdir(src):
        for entry in sorted(os.listdir(src)):
            if os.path.isdir(os.path.join(src, entry)) and owner_module(entry + "/", names) is None:
                faults.append(f"src/{entry}: folder is not declared as a module in "
                              "src/CMakeLists.txt")

    cycle = find_cycle(deps)
    if cycle:
        faults.append("src/CMakeLists.txt: DEPS form a cycle: " + " -> ".join(cycle))

    used = {name: set() for name in names}
    for top in ("src", "tests"):
        for name in names:
            folder = os.path.join(root, top, name)
            if not os.path.isdir(folder):
                continue
            for path in source_files(folder):
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                # A nested module's files belong to it, not to the module around it.
                if owner_module(relative[len(top) + 1:], names) != name:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE_RE.match(line)
                        if not match:
                            continue
                        target = owner_module(match.group(1), names)
                        if target is None or target == name:
                            continue
                        used[name].add(target)
                        if target not in deps[name]:
                            faults.append(
                                f'{relative}:{number}: {name} includes "{match.group(1)}" but '
                                f"its DEPS in src/CMakeLists.txt do not list {target}")

    for name, module_deps in modules:
        if not os.path.isdir(os.path.join(src, name)):
            continue  # already reported; its DEPS say nothing more
        for dep in module_deps:
            if dep in deps and dep != name and dep not in used[name]:
                faults.append(f"src/CMakeLists.txt: module {name} lists {dep}, but nothing in "
                              f"src/{name}/ or tests/{name}/ includes it")
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"module include check: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print("module include check: every module includes only what its DEPS list")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
