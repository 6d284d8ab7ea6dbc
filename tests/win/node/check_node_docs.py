#!/usr/bin/env python3
"""Runs node.md's JavaScript as a reader would copy it: the quickstart
launcher against kxpeer as a game (greeted by a post, its request answered,
ended by a post of command 999), and every other block checked to parse.

  check_node_docs.py --doc <node.md> --app <folder with node_modules>
      --kxpeer <kxpeer.exe> --wine-run <command that runs a Windows program>...
      -- <command that runs a Node script>..."""
import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from doc_blocks import blocks  # noqa: E402

TIMEOUT = 60


def lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().replace("\r\n", "\n").splitlines()


def fail(what, output):
    sys.exit(f"{what}; printed:\n" + "\n".join(output))


def wait_for(what, path, test):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if any(test(line) for line in lines(path)):
            return
        time.sleep(0.05)
    fail(f"{what} did not happen", lines(path))


def peer(args, *words, log):
    with open(log, "w") as out:
        return subprocess.Popen([*args.wine_run, args.kxpeer, *words], stdout=out, stderr=subprocess.STDOUT)


def check_fragments(args, found):
    for index, (heading, code) in enumerate(found[1:], 1):
        script = os.path.join(args.app, f"doc_node_{index}.js")
        with open(script, "w", encoding="utf-8") as f:
            f.write("const kx = require('kxlink');\n" + code)
        run = subprocess.run([*args.run, "--check", script], capture_output=True, text=True)
        if run.returncode != 0:
            fail(f'the block {index} under "{heading}" does not parse', [code, run.stdout, run.stderr])


def quickstart(args, code):
    script = os.path.join(args.app, "launcher.js")
    with open(script, "w", encoding="utf-8") as f:
        f.write(code)
    game_log = os.path.join(args.app, "doc_game.log")
    game = peer(args, "--as", "game:demo", "--count", "1", "--timeout", str(TIMEOUT), log=game_log)
    wait_for("kxpeer's listening", game_log, lambda line: "listening as kx_vngame_demo_name_" in line)
    log = os.path.join(args.app, "launcher.log")
    launcher = subprocess.Popen(args.run + [script], env={**os.environ, "KX_NODE_LOG": log})
    try:
        wait_for("the quickstart's listening", log, lambda line: line == "listening as kx_vnlauncher_name_")
        if game.wait(TIMEOUT) != 0 or not any(re.search(r"post from kx_vnlauncher_name_ .* command 100: wstr:你好$", line)
                                              for line in lines(game_log)):
            fail("the game was not greeted", lines(game_log))
        ask_log = os.path.join(args.app, "doc_ask.log")
        peer(args, "--as", "game:demo", "--send", "launcher", "300", "str:hello", log=ask_log).wait(TIMEOUT)
        if "reply from kx_vnlauncher_name_ command 300: wstr:welcome" not in lines(ask_log):
            fail("the game's request got no welcome", lines(ask_log))
        peer(args, "--post", "launcher", "999", log=os.path.join(args.app, "doc_stop.log")).wait(TIMEOUT)
        code = launcher.wait(TIMEOUT)
    finally:
        for process in (game, launcher):
            if process.poll() is None:
                process.kill()
    printed = lines(log)
    expected = ["listening as kx_vnlauncher_name_", "kx_vngame_demo_name_ asks: hello", "closed"]
    if code != 0 or [line for line in printed if not line.startswith("game ")] != expected or \
            not any(re.fullmatch(r"game kx_vngame_demo_name_ \(process \d+\)", line) for line in printed):
        fail(f"the quickstart ended with {code}", printed)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--doc", required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--kxpeer", required=True)
    parser.add_argument("--wine-run", nargs="+", required=True)
    parser.add_argument("run", nargs="+")
    args = parser.parse_args()
    found = blocks(args.doc, "js")
    if not found or found[0][0] != "Quickstart: a launcher":
        sys.exit('node.md has no program under "Quickstart: a launcher"')
    check_fragments(args, found)
    quickstart(args, found[0][1])
    print("node.md's quickstart runs as documented, and its other blocks parse")


if __name__ == "__main__":
    main()
