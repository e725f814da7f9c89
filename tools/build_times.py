#!/usr/bin/env python3
"""Prints what one build run cost, from the lines ninja appended to its log.

usage: build_times.py <build dir> <log lines before the run> <name> [--top N]

Each ninja step (compile, link, generator) is one log line with its start and
end in milliseconds; the summary is the run's wall time, the sum of its steps
and the slowest steps, so that a change that makes a build grow is seen.
"""
import argparse
import os
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("skip", type=int, help="lines of .ninja_log before this run")
    parser.add_argument("name")
    parser.add_argument("--top", type=int, default=10)
    args = parser.parse_args()

    path = os.path.join(args.build_dir, ".ninja_log")
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError as e:
        print(f"build times: {e}", file=sys.stderr)
        return 0
    def parse(part):
        out = []
        for line in part:
            fields = line.split("\t")
            if not line.startswith("#") and len(fields) >= 4:
                out.append((int(fields[0]), int(fields[1]), fields[3]))
        return out

    if len(lines) >= args.skip:
        records = parse(lines[args.skip:])
    else:
        records = parse(lines)
        # ninja compacted its log at the start of the run: the run is the
        # last stretch whose end times do not fall (they restart at 0 each run).
        first = len(records)
        while first > 0 and (first == len(records) or records[first - 1][1] <= records[first][1]):
            first -= 1
        records = records[first:]
    steps = {}
    for start, end, output in records:
        steps[output] = (end - start, output)
    if not steps:
        print(f"{args.name}: nothing rebuilt")
        return 0
    total = sum(d for d, _ in steps.values()) / 1000
    compiled = sum(1 for o in steps if o.endswith(".o"))
    print(f"{args.name}: {len(steps)} steps ({compiled} compiled), {total:.0f} s summed over all steps")
    for duration, output in sorted(steps.values(), reverse=True)[: args.top]:
        print(f"  {duration / 1000:6.1f} s  {output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
