#!/usr/bin/env python3
"""A checkout at another path is built from the compiler cache.

The cache rewrites the paths of a unit's command below the checkout as
relative ones (CCACHE_BASEDIR, tools/env.sh), but not the values of macro
definitions: a definition that holds the checkout's or the build folder's path
makes a unit miss the cache in every other checkout. Such a definition may be
given only to the units that read it (`set_property(SOURCE ...)`), never to a
whole target, so that one unit rebuilds there and not all of them.

Reads the build's compile_commands.json and names every unit that is given a
path of the checkout in a macro whose name neither its source nor a header it
includes by quotes from beside it mentions.
"""
import argparse
import json
import re
import shlex
import sys
from pathlib import Path


def definitions(command):
    args = shlex.split(command)
    found = []
    i = 0
    while i < len(args):
        arg = args[i]
        if arg == "-D" and i + 1 < len(args):
            found.append(args[i + 1])
            i += 2
            continue
        if arg.startswith("-D"):
            found.append(arg[2:])
        i += 1
    return found


def unit_text(source):
    """A unit's text with the project headers it includes by quotes beside it."""
    if not source.exists():
        return ""
    text = source.read_text(errors="replace")
    for header in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M):
        path = source.parent / header
        if path.exists():
            text += path.read_text(errors="replace")
    return text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--root", required=True, help="the checkout")
    options = parser.parse_args()
    root = Path(options.root).resolve()
    build = Path(options.build).resolve()
    commands = json.loads((build / "compile_commands.json").read_text())
    paths = {str(root), str(build)}
    faults = []
    units = 0
    for entry in commands:
        command = entry.get("command") or " ".join(shlex.quote(a) for a in entry["arguments"])
        source = Path(entry["file"])
        if not source.is_absolute():
            source = Path(entry["directory"]) / source
        text = None
        for definition in definitions(command):
            name, _, value = definition.partition("=")
            if not any(p in value for p in paths):
                continue
            units += 1
            if text is None:
                text = unit_text(source)
            if not re.search(r"\b" + re.escape(name) + r"\b", text):
                faults.append(f"{source.relative_to(root) if source.is_relative_to(root) else source}: "
                              f"given {name}, a path of the checkout, which it does not read")
    for fault in sorted(set(faults)):
        print(fault)
    if faults:
        print(f"{len(set(faults))} units would miss the compiler cache in a checkout at another path: "
              "give the definition to the units that read it")
        return 1
    print(f"{units} definitions of a checkout's path, each given to a unit that reads it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
