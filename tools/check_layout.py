#!/usr/bin/env python3
"""Checks the library layout against the build and ARCHITECTURE.md.

Fails when
- a file includes a header of a library that its target neither is nor links
  (directly or through other libraries),
- a file includes a private header (below <library>/src) of another library,
- a file names a header of another library other than as <prefix/...>,
- a file of a library outside one of its closed folders (ROOMS), other than
  its tests, includes a header of that folder that the folder does not export,
- the link graph of the project's libraries has a cycle, or its edges, the
  libraries' folders or their include prefixes differ from ARCHITECTURE.md.

The build writes the targets, their folders, sources and direct links to
kelo-targets.json (see cmake/KeloLayout.cmake); this script reads that file.
"""
import argparse
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
# Folders below a library's src/ that the rest of the library reaches only
# through the headers they export; the library's tests see all of them.
ROOMS = {
    # The script engine's guards: installed by one entry, used by the engine's
    # runs of sources and by the registration of the API's objects.
    "lib/backend/src/scripting/src/guards": {
        "engineguards.h",
        "scriptguardfile.h",
        "scriptsourceguards.h",
        "sourceparse.h",
        "sourcewidth.h",
    },
}
ROW = re.compile(r'^\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|[^|]*\|([^|]*)\|\s*$')


def read_architecture(path):
    """Library name -> (folder, prefix, set of direct dependencies) from the table."""
    libraries = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if m:
                name, folder, prefix, uses = m.groups()
                deps = set(re.findall(r"`([^`]+)`", uses))
                libraries[name] = (folder.rstrip("/"), prefix.strip("<>/").rstrip("/"), deps)
    return libraries


def find_cycle(graph):
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--targets", required=True, help="kelo-targets.json written by the build")
    parser.add_argument("--root", required=True, help="the source tree")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    with open(args.targets, encoding="utf-8") as f:
        targets = json.load(f)
    errors = []

    def rel(path):
        return os.path.relpath(path, root)

    # Libraries: the project's library targets, each in a folder of its own.
    libraries = {}
    for name, t in targets.items():
        if t["type"] in ("STATIC_LIBRARY", "INTERFACE_LIBRARY", "SHARED_LIBRARY"):
            libraries[name] = os.path.realpath(t["dir"])
    graph = {
        name: {d for d in targets[name]["links"] if d in libraries} for name in libraries
    }

    cycle = find_cycle(graph)
    if cycle:
        errors.append("the library graph has a cycle: " + " -> ".join(cycle))

    # The table in ARCHITECTURE.md must name the same libraries, folders, prefixes and edges.
    documented = read_architecture(os.path.join(root, "ARCHITECTURE.md"))
    for name in sorted(set(libraries) | set(documented)):
        if name not in documented:
            errors.append(f"ARCHITECTURE.md does not list the library {name}")
            continue
        if name not in libraries:
            errors.append(f"ARCHITECTURE.md lists {name}, which the build does not define")
            continue
        folder, prefix, deps = documented[name]
        if folder != rel(libraries[name]):
            errors.append(f"{name}: ARCHITECTURE.md says folder {folder}, the build uses {rel(libraries[name])}")
        # A library that nobody else uses (the program's own) may have no public headers yet.
        include_dir = os.path.join(libraries[name], "include")
        if os.path.isdir(include_dir) and os.listdir(include_dir) != [prefix.split("/")[0]]:
            errors.append(f"{name}: include/ holds more than the documented prefix <{prefix}/...>")
        elif os.path.isdir(include_dir) and not os.path.isdir(os.path.join(include_dir, prefix)):
            errors.append(f"{name}: no folder include/{prefix} for the documented prefix <{prefix}/...>")
        if deps != graph[name]:
            missing = sorted(graph[name] - deps)
            extra = sorted(deps - graph[name])
            errors.append(
                f"{name}: links differ from ARCHITECTURE.md"
                + (f"; links but not documented: {', '.join(missing)}" if missing else "")
                + (f"; documented but not linked: {', '.join(extra)}" if extra else "")
            )

    # Library folders nest (storage and scripting lie below lib/backend/src):
    # a file belongs to the library of the deepest folder that holds it, and
    # is one of its headers when it lies in that folder's include/ or src/.
    folders = sorted(((f + os.sep, n) for n, f in libraries.items()), key=lambda r: len(r[0]), reverse=True)

    def folder_of(path):
        for prefix, name in folders:
            if path.startswith(prefix):
                return name
        return None

    def owner_of_header(path):
        name = folder_of(path)
        if not name:
            return None
        for public, sub in ((True, "include"), (False, "src")):
            root_dir = os.path.join(libraries[name], sub) + os.sep
            if path.startswith(root_dir):
                return name, public, os.path.relpath(path, root_dir)
        return None

    def closure(name):
        seen, todo = set(), [name]
        while todo:
            n = todo.pop()
            for d in targets.get(n, {}).get("links", []):
                if d in targets and d not in seen:
                    seen.add(d)
                    todo.append(d)
        return seen

    public_roots = [os.path.join(folder, "include") for folder in libraries.values()]
    rooms = [(os.path.join(root, folder) + os.sep, exports) for folder, exports in ROOMS.items()]
    for room, _ in rooms:
        if not os.path.isdir(room):
            errors.append(f"the closed folder {rel(room)} does not exist")
    checked = set()
    for tname, t in sorted(targets.items()):
        reach = closure(tname) | {tname}
        for source in t["sources"]:
            path = os.path.realpath(source)
            if not path.endswith((".h", ".hpp", ".cpp", ".cc", ".in")) or not os.path.isfile(path):
                continue
            if path.startswith(os.path.realpath(t["build_dir"])):
                continue
            key = (tname, path)
            if key in checked:
                continue
            checked.add(key)
            home = folder_of(path)
            # A file inside a library's folder (its sources, tests and their
            # headers) may also use that library's private headers.
            private_roots = [os.path.join(libraries[home], "src")] if home else []
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                kind, name = m.groups()
                candidates = []
                if kind == '"':
                    candidates.append(os.path.join(os.path.dirname(path), name))
                candidates += [os.path.join(r, name) for r in private_roots + public_roots]
                found = next((os.path.realpath(c) for c in candidates if os.path.isfile(c)), None)
                if not found:
                    continue
                owner = owner_of_header(found)
                if not owner:
                    continue
                lib, public, below = owner
                where = f"{rel(path)}: #include {kind}{name}{'>' if kind == '<' else kind}"
                if not public and lib != home:
                    errors.append(f"{where} names a private header of {lib}")
                    continue
                tests = os.path.join(libraries[lib], "tests") + os.sep
                for room, exports in rooms:
                    if (
                        found.startswith(room)
                        and not path.startswith(room)
                        and not path.startswith(tests)
                        and os.path.basename(found) not in exports
                    ):
                        errors.append(f"{where} reaches past {rel(room)}: it exports only {', '.join(sorted(exports))}")
                if lib != home and lib not in reach:
                    errors.append(f"{where} belongs to {lib}, which {tname} does not link")
                    continue
                if public and (kind != "<" or name != below):
                    errors.append(f"{where}: a public header is included as <{below}>")

    for e in errors:
        print("layout: " + e)
    if errors:
        print(f"layout: {len(errors)} problem(s)")
        return 1
    print(f"layout: {len(libraries)} libraries, {len(checked)} files checked, graph acyclic and as documented")
    return 0


if __name__ == "__main__":
    sys.exit(main())
