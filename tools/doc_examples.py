#!/usr/bin/env python3
"""Runs the console examples of the guides as a user copies them.

A guide's ```console block holds commands, each a line that starts with "$ "
(continued on the next line after a trailing backslash), and below each
command the lines it prints on standard output. The commands of one guide run
one after the other in one bash, in the checkout's folder, so that what one
sets (exports, a server in the background) holds for the next. A command
passes when it prints exactly the lines the guide shows ("..." in a line
stands for any text) and ends with exit code 0, or, where the guide's next
command is `echo $?`, with the code that command prints.

The program's folder comes first on PATH; HOME and the XDG folders are a fresh
temporary folder, so the examples find the built-in default tables. A server
started in the background (`... --port 8080 &`) gets a free port instead of
8080 (every 8080 of the guide is replaced by it), and the next command waits
until it listens. Every module of docs/examples is to be shown in a guide as
it is.

The guides run as in a fresh clone: KELO_FIXTURES is taken out of their
environment, so that they read the fixture models the checkout carries (its
folder "fixtures"), and a guide fails when one of its commands reaches above
the checkout ("../") or when the KELO_FIXTURES it sets names another folder.
Without the checkout's fixtures the run fails.
"""
import argparse
import os
import re
import shlex
import socket
import subprocess
import sys
import tempfile
import time


def console_blocks(text):
    """The console blocks of a guide, each a list of (command, expected lines)."""
    blocks, block, inside = [], None, False
    for line in text.splitlines():
        if not inside and line.strip() == "```console":
            inside, block = True, []
            continue
        if inside and line.strip() == "```":
            inside = False
            blocks.append(block)
            continue
        if not inside:
            continue
        if line.startswith("$ ") and not (block and block[-1][0].endswith("\\")):
            block.append([line[2:], []])
        elif block and block[-1][0].endswith("\\") and not block[-1][1]:
            block[-1][0] += "\n" + line
        elif block:
            block[-1][1].append(line)
        else:
            raise ValueError("console block output before its first command: " + line)
    return blocks


def matches(expected, actual):
    if "..." not in expected:
        return expected == actual
    pattern = ".*".join(re.escape(part) for part in expected.split("..."))
    return re.fullmatch(pattern, actual) is not None


# A path that starts above the folder it is taken from ("../x", "$PWD/../x").
ABOVE_CHECKOUT = re.compile(r"(?<![.\w])\.\./")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run_guide(path, root, program_dir, work):
    with open(path, encoding="utf-8") as f:
        commands = [c for block in console_blocks(f.read()) for c in block]
    if not commands:
        return []
    port = str(free_port())
    # Job control puts each background command in a process group of its own,
    # so that the end of the guide stops the server and not only its shell.
    lines = ["set -m", "cd " + shlex.quote(root), "__rc=0"]
    for i, (command, _) in enumerate(commands):
        command = command.replace("8080", port)
        out, err, rc = (os.path.join(work, "{}.{}".format(kind, i)) for kind in ("out", "err", "rc"))
        lines.append("(exit $__rc)")
        if command.rstrip().endswith("&"):
            lines.append("{{ {}\n}} >{} 2>{}".format(command.rstrip()[:-1], shlex.quote(out), shlex.quote(err)) + " &")
            lines.append("__rc=0; echo 0 >" + shlex.quote(rc))
            # The next command waits until the server listens.
            lines.append(
                "for __i in $(seq 1200); do (echo >/dev/tcp/127.0.0.1/{}) 2>/dev/null && break; sleep 0.1; done".format(port)
            )
        else:
            lines.append("{{ {}\n}} >{} 2>{} </dev/null".format(command, shlex.quote(out), shlex.quote(err)))
            lines.append("__rc=$?; echo $__rc >" + shlex.quote(rc))
    # Where the guide's own KELO_FIXTURES pointed at its end.
    lines.append('printf "%s" "${KELO_FIXTURES-}" >' + shlex.quote(os.path.join(work, "fixtures")))
    lines.append('for __job in $(jobs -p); do kill -- "-$__job" 2>/dev/null; done; wait')
    script = os.path.join(work, "guide.sh")
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    env = dict(os.environ)
    env.pop("KELO_FIXTURES", None)
    env["PATH"] = program_dir + os.pathsep + env.get("PATH", "")
    for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                      ("XDG_CACHE_HOME", "cache")):
        env[name] = os.path.join(work, sub)
        os.makedirs(env[name], exist_ok=True)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    subprocess.run(["bash", script], env=env, check=False)
    left = server_left(port) if any(c.rstrip().endswith("&") for c, _ in commands) else False

    failures = []
    for command, _ in commands:
        if ABOVE_CHECKOUT.search(command):
            failures.append("{}: $ {}\nreaches above the checkout, which a clone need not have".format(path, command))
    guide_fixtures = ""
    if os.path.exists(os.path.join(work, "fixtures")):
        with open(os.path.join(work, "fixtures"), encoding="utf-8") as f:
            guide_fixtures = f.read()
    if guide_fixtures and os.path.realpath(guide_fixtures) != os.path.realpath(os.path.join(root, "fixtures")):
        failures.append("{}: KELO_FIXTURES is {}, not the checkout's folder fixtures".format(path, guide_fixtures))
    for i, (command, expected) in enumerate(commands):
        def read(kind):
            name = os.path.join(work, "{}.{}".format(kind, i))
            if not os.path.exists(name):
                return ""
            with open(name, encoding="utf-8", errors="replace") as f:
                return f.read()

        actual = [line.rstrip() for line in read("out").splitlines()]
        wanted = [line.rstrip() for line in expected]
        while wanted and not wanted[-1]:
            wanted.pop()
        while actual and not actual[-1]:
            actual.pop()
        code = read("rc").strip()
        next_is_echo = i + 1 < len(commands) and commands[i + 1][0].strip() == "echo $?"
        problems = []
        if len(actual) != len(wanted) or not all(matches(w, a) for w, a in zip(wanted, actual)):
            problems.append("prints\n  " + "\n  ".join(actual) + "\nwhere the guide shows\n  " + "\n  ".join(wanted))
        if code != "0" and not next_is_echo:
            problems.append("ends with exit code " + (code or "(none: it did not run)"))
        if problems:
            tail = read("err")[-3000:]
            failures.append("{}: $ {}\n{}\nstandard error:\n{}".format(path, command, "\n".join(problems), tail))
    if left:
        failures.append("{}: the server the guide started in the background still listens on {}".format(path, port))
    return failures


def server_left(port):
    """Whether something still takes connections on the port a few seconds
    after the guide's commands were stopped."""
    for _ in range(100):
        try:
            with socket.create_connection(("127.0.0.1", int(port)), timeout=1):
                pass
        except OSError:
            return False
        time.sleep(0.1)
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built kelocli")
    parser.add_argument("--root", required=True, help="the checkout")
    parser.add_argument("guides", nargs="+")
    args = parser.parse_args()
    fixtures = os.path.join(os.path.realpath(args.root), "fixtures")
    if not os.path.isdir(fixtures):
        print("fixtures folder {} is absent: the guides' examples read it".format(fixtures))
        return 1
    failures = []
    # Every module of docs/examples is shown in a guide as it is.
    texts = ""
    for guide in args.guides:
        with open(os.path.join(args.root, guide), encoding="utf-8") as f:
            texts += f.read()
    examples = os.path.join(args.root, "docs", "examples")
    for name in sorted(os.listdir(examples)):
        if name.endswith(".js"):
            with open(os.path.join(examples, name), encoding="utf-8") as f:
                if "```js\n" + f.read() + "```" not in texts:
                    failures.append("docs/examples/{} is not shown in a guide as it is".format(name))
    for guide in args.guides:
        with tempfile.TemporaryDirectory() as work:
            failures += run_guide(os.path.join(args.root, guide), args.root,
                                  os.path.dirname(os.path.realpath(args.program)), work)
    for failure in failures:
        print(failure + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
