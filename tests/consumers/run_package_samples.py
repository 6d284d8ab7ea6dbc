#!/usr/bin/env python3
"""Runs every command and sample of the package's documents as they are
written, from a copy of the installed package, under Wine: the README's
quickstart and the examples (the example IM client answering the example
game), kxlink.md's quickstart, the commands of debugging.md and tools.md;
fragments are compiled, JSON examples held to the published schema. Each
fenced block of the documents is found in SAMPLES by its document and first
line; a block that none names fails, so that a new sample gets run too.

The commands run in bash from the package's folder (tools.md's and
debugging.md's kxpeer and kxinspect lines from bin/, where they run on
Windows), with WINEPREFIX and ~/prefix both the test's prefix.

  run_package_samples.py --package <installed> --work <folder> --prefix <wine prefix>
                         --mcs <mcs>"""
import argparse
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree

WAIT_SECONDS = 60
# kxpeer and kxinspect as a Windows console in bin/ runs them.
PRELUDE = ('kxpeer() { wine "$KX_BIN/kxpeer.exe" "$@"; }\n'
           'kxinspect() { wine "$KX_BIN/kxinspect.exe" "$@"; }\n')


class Fault(Exception):
    pass


def blocks_of(path):
    """The fenced blocks of a Markdown document: (language, lines)."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for match in re.finditer(r"^( *)```(\w*)\n(.*?)^\1```", text, re.S | re.M):
        indent = len(match.group(1))
        lines = [line[indent:] for line in match.group(3).rstrip("\n").split("\n")]
        yield match.group(2), lines


def commands_of(lines):
    """The shell commands of a block's lines: continuations (a line ending
    in a backslash or a pipe) joined, comment lines left out."""
    commands = []
    pending = ""
    for line in lines:
        pending += line
        if pending.endswith("\\"):
            pending = pending[:-1]
            continue
        if pending.rstrip().endswith("|"):
            pending += "\n"
            continue
        if pending.strip() and not pending.lstrip().startswith("#"):
            commands.append(pending.strip())
        pending = ""
    return commands


class Desktop:
    """The package's copy and the processes started from it."""

    def __init__(self, arguments):
        self.work = arguments.work
        self.package = os.path.join(self.work, "package")
        self.mcs = arguments.mcs
        shutil.rmtree(self.work, ignore_errors=True)
        shutil.copytree(arguments.package, self.package, symlinks=True)
        home = os.path.join(self.work, "home")
        os.makedirs(home)
        os.symlink(arguments.prefix, os.path.join(home, "prefix"))
        self.env = dict(os.environ, HOME=home, WINEPREFIX=arguments.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=",
                        KX_BIN=os.path.join(self.package, "bin"))
        self.running = []
        self.logs = 0
        # The processes that one block starts and a later one ends, by name.
        self.started = {}

    def folder(self, where):
        return os.path.join(self.package, where)

    def run(self, command, where=".", expect_status=0):
        """Runs a command to its end; its output, CR LF made LF."""
        done = subprocess.run(["bash", "-c", PRELUDE + command], cwd=self.folder(where),
                              env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=300, check=False)
        out = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        if expect_status is not None and done.returncode != expect_status:
            raise Fault(f"`{command}` exited with {done.returncode}, not {expect_status}:\n{out}")
        return out

    def start(self, command, where=".", ready=None):
        """Starts a command that runs until it is ended; waits until its
        output matches `ready`. A handle for output() and end()."""
        self.logs += 1
        log = os.path.join(self.work, f"process-{self.logs}.log")
        with open(log, "wb") as out:
            process = subprocess.Popen(["bash", "-c", PRELUDE + command], cwd=self.folder(where),
                                       env=self.env, stdout=out, stderr=subprocess.STDOUT,
                                       start_new_session=True)
        handle = (command, process, log)
        self.running.append(handle)
        if ready:
            self.await_output(handle, ready)
        return handle

    @staticmethod
    def output(handle):
        with open(handle[2], "rb") as f:
            return f.read().decode("utf-8", "replace").replace("\r\n", "\n")

    def await_output(self, handle, pattern):
        deadline = time.monotonic() + WAIT_SECONDS
        while not re.search(pattern, self.output(handle)):
            if handle[1].poll() is not None or time.monotonic() > deadline:
                raise Fault(f"`{handle[0]}` printed no /{pattern}/:\n{self.output(handle)}")
            time.sleep(0.1)

    def finish(self, handle, expect_status=0):
        """Waits for a started command to end by itself."""
        try:
            status = handle[1].wait(WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise Fault(f"`{handle[0]}` did not end:\n{self.output(handle)}") from None
        self.running.remove(handle)
        if status != expect_status:
            raise Fault(f"`{handle[0]}` exited with {status}:\n{self.output(handle)}")
        return self.output(handle)

    def end(self, handle):
        """Ends a started command as Ctrl-C would: the process group this
        runner made for it."""
        if handle in self.running:
            self.running.remove(handle)
            os.killpg(handle[1].pid, signal.SIGKILL)
            handle[1].wait()
        return self.output(handle)

    def end_all(self):
        for handle in list(self.running):
            self.end(handle)

    def save(self, name, lines):
        with open(self.folder(name), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")


def expect(text, *patterns):
    for pattern in patterns:
        if not re.search(pattern, text, re.M):
            raise Fault(f"no /{pattern}/ in:\n{text}")


def run_lines(desktop, lines, where="."):
    return [desktop.run(command, where) for command in commands_of(lines)]


# ---- README.md -------------------------------------------------------------

def readme_quickstart_run(desktop, lines):
    # Alone on the desktop neither the post nor the request finds the IM client.
    expect(run_lines(desktop, lines)[0], r"^posted: 0$", r"^no reply$", r"^score: 1234$")


def readme_examples_build(desktop, lines):
    run_lines(desktop, lines)
    for folder, program, dll in (("build/game", "example_game", "kxagent"),
                                 ("build/im_client", "example_im_client", "kxlink")):
        imports = desktop.run(f"x86_64-w64-mingw32-objdump -p {folder}/{program}.exe")
        named = sorted(set(re.findall(r"DLL Name: (\S+)", imports)))
        unexpected = [n for n in named if not re.match(
            r"(?i)(kernel32|user32|msvcrt|ucrtbase|advapi32|api-ms-win-.*)\.dll$|%s\.dll$" % dll, n)]
        if unexpected or not os.path.exists(desktop.folder(f"{folder}/{dll}.dll")):
            raise Fault(f"{folder}/{program}.exe imports {unexpected} or lacks {dll}.dll beside it")


def readme_im_client_start(desktop, lines):
    (command,) = commands_of(lines)
    desktop.started["im_client"] = desktop.start(command, ready=r"listening as the IM client")


def readme_game_against_im_client(desktop, lines):
    (game,) = run_lines(desktop, lines)
    expect(game, r'request to the IM client: reply command 300, number 7, text "welcome"',
           r"post to the IM client: delivered")
    # The README ends the IM client with a post of command 999.
    desktop.run("kxpeer --post im 999", where="bin")
    client = desktop.finish(desktop.started["im_client"])
    expect(client, r"post from kx_vngame_demo_name_, command 100",
           r"request from kx_vngame_demo_name_, command 300", r"^  kx_vngame_demo_name_ ",
           r"^closed$")


# ---- kxlink.md ---------------------------------------------------------------

def kxlink_quickstart_run(desktop, lines):
    build, run = commands_of(lines)
    desktop.run(build)
    client = desktop.start(run)
    # The page's own request, repeated until the client has opened.
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        reply = desktop.run("kxpeer --as game:demo --send im 300", "bin", expect_status=None)
        if "reply from" in reply or time.monotonic() > deadline:
            break
    expect(reply, r"reply from kx_im_name_ command 300: str:welcome")
    desktop.await_output(client, r"request 300 from kx_vngame_demo_name_")
    desktop.end(client)


def compile_c_fragment(desktop, lines):
    desktop.save("fragment.c", ["#include <kxlink.h>", "void Fragment(KxLinkAgent* im) {", *lines,
                                "  (void)posted;", "}"])
    desktop.run("x86_64-w64-mingw32-gcc -std=c11 -Wall -Werror -Iinclude -c fragment.c")


def compile_cpp_fragment(desktop, lines):
    desktop.save("fragment.cpp", ["#include <kxlink.hpp>", "void Fragment() {", *lines, "}"])
    desktop.run("x86_64-w64-mingw32-g++-posix -std=c++20 -Wall -Werror -Iinclude -c fragment.cpp")


def compile_csharp_members(desktop, lines):
    desktop.save("Fragment.cs", ["using System;", "using System.Runtime.InteropServices;",
                                 "static class Fragment {", *lines, "}"])
    desktop.run(f"{desktop.mcs} -target:library -out:Fragment.dll Fragment.cs")


# ---- debugging.md --------------------------------------------------------------

def debugging_watch(desktop, lines):
    forever, json_lines, frames = commands_of(lines)
    for command, first in ((forever, r"\S"), (json_lines, r'^\{"running":')):
        desktop.end(desktop.start(command, where="bin", ready=first))
    desktop.run(frames, where="bin")


def debugging_wine_log(desktop, lines):
    run_lines(desktop, lines)
    with open(desktop.folder("wine.log"), encoding="utf-8", errors="replace") as f:
        expect(f.read(), r"Loaded L\".*kxagent\.dll\"")


def debugging_addr2line(desktop, lines):
    (command,) = commands_of(lines)
    printed = desktop.run(command).strip().split("\n")
    if len(printed) != 2:
        raise Fault(f"`{command}` printed {printed}, not a function and a line")
    address = int(command.split()[-1], 16)
    # The image bases the page states, and the address within kxagent.dll's code.
    for binary, base in (("kxagent.dll", 0x180000000), ("kxlink.dll", 0x180000000),
                         ("kxpeer.exe", 0x140000000), ("kxinspect.exe", 0x140000000)):
        headers = desktop.run(f"x86_64-w64-mingw32-objdump -p -h bin/{binary}")
        if int(re.search(r"ImageBase\s+([0-9a-f]+)", headers).group(1), 16) != base:
            raise Fault(f"bin/{binary}'s image base is not 0x{base:x}")
        if binary == "kxagent.dll":
            size, start = re.search(r"\.text\s+([0-9a-f]+)\s+([0-9a-f]+)", headers).groups()
            if not int(start, 16) <= address < int(start, 16) + int(size, 16):
                raise Fault(f"0x{address:x} is not within kxagent.dll's code")


def debugging_trace_file(desktop, lines):
    run_lines(desktop, lines)
    with open(desktop.folder("kxagent.log"), encoding="utf-8", errors="replace") as f:
        expect(f.read(), r"connect name=kx_vngame_demo_name_ result=0")


def debugging_trace_debug(desktop, lines):
    expect(run_lines(desktop, lines)[0],
           r'warn:seh:OutputDebugStringA ".* connect name=kx_vngame_demo_name_ result=0')


# ---- tools.md --------------------------------------------------------------

def tools_listeners(desktop, lines):
    im, launcher, game = commands_of(lines)
    desktop.started["im"] = desktop.start(im, "bin", r"listening as")
    desktop.started["launcher"] = desktop.start(launcher, "bin", r"listening as")
    desktop.started["game command"] = game


def tools_post_and_send(desktop, lines):
    post, send = commands_of(lines)
    desktop.run(post, "bin")
    expect(desktop.run(send, "bin"), r"reply from kx_vnlauncher_name_ command 32: wstr:text i64:-2")
    expect(Desktop.output(desktop.started["im"]), r'post from kxpeer_\d+ .*str:"hello there"')
    # The page's game listener, now that no command here sends as that game.
    desktop.started["game"] = desktop.start(desktop.started["game command"], "bin", r"listening as")


def tools_listen_after_post(desktop, lines):
    (command,) = commands_of(lines)
    desktop.end(desktop.started["im"])
    desktop.started["im"] = desktop.start(command, "bin", r"listening as")
    desktop.await_output(desktop.started["game"], r"post from kx_im_name_ .*command 100: str:hello")


def tools_inspect(desktop, lines):
    text, as_json = commands_of(lines)
    expect(desktop.run(text, "bin"), r"kx_vngame_demo_name_", r"^Check: ok")
    document = json.loads(desktop.run(as_json, "bin").strip().split("\n")[-1])
    if not document.get("running"):
        raise Fault(f"`{as_json}` found no region: {document}")
    desktop.end_all()


# ---- the rest ------------------------------------------------------------------

def parses_as_xml(desktop, lines):
    xml.etree.ElementTree.fromstring("\n".join(lines))


def inspect_json_example(desktop, lines):
    import jsonschema
    schema = os.path.join(desktop.package, "share/doc/kxagent/docs/inspect-json.schema.json")
    with open(schema, encoding="utf-8") as f:
        jsonschema.Draft202012Validator(json.load(f)).validate(json.loads("\n".join(lines)))


def save_as(name):
    return lambda desktop, lines: desktop.save(name, lines)


def run_as_written(desktop, lines):
    run_lines(desktop, lines)


# Every block of the documents, in the order the runs need: (document, first
# line, how it is run). A handler of None names a block that cannot run
# here, with the reason in its place.
SAMPLES = [
    ("README.md", "#include <stdio.h>", save_as("quickstart.c")),
    ("README.md", "x86_64-w64-mingw32-gcc -std=c11 quickstart.c", run_as_written),
    ("README.md", "cp bin/kxagent.dll . && wine quickstart.exe", readme_quickstart_run),
    ("README.md", "cmake -S share/doc/kxagent/examples/game", readme_examples_build),
    ("README.md", "wine build/im_client/example_im_client.exe", readme_im_client_start),
    ("README.md", "wine build/game/example_game.exe", readme_game_against_im_client),
    ("kxlink.md", "#include <kxlink.h>", save_as("im_client.c")),
    ("kxlink.md", "x86_64-w64-mingw32-gcc -std=c11 im_client.c", kxlink_quickstart_run),
    ("kxlink.md", "KxLinkPacket* packet = NULL;", compile_c_fragment),
    ("kxlink.md", "kxlink::Agent im;", compile_cpp_fragment),
    ("kxlink.md", "[UnmanagedFunctionPointer(CallingConvention.Winapi)]", compile_csharp_members),
    ("calling.md", "<assembly", parses_as_xml),
    ("calling.md", "using System;", "built and run under .NET by the csharp.documents test"),
    ("csharp.md", "dotnet add package KxAgent", "the .NET SDK's command; the csharp.nuget_package "
     "test installs the package from a folder with nuget"),
    ("csharp.md", "using System;", "built and run under .NET by the csharp.documents test"),
    ("node.md", "npm install kxlink-", "npm's command on the reader's machine; the node.install "
     "test installs the release's tarball beside koffi"),
    ("node.md", "const kx = require('kxlink');", "run under Windows Node by the node.documents test"),
    ("node.md", "async function askGame(launcher) {",
     "checked by the node.documents test under Windows Node"),
    ("csharp.md", "LinkPacket kept = new LinkPacket();",
     "compiled by the csharp.documents test as a fragment"),
    ("debugging.md", "WINEPREFIX=~/prefix wine bin/kxinspect.exe", run_as_written),
    ("debugging.md", "kxinspect --watch ", debugging_watch),
    ("debugging.md", ".sympath+", "WinDbg's commands, on Windows"),
    ("debugging.md", "WINEPREFIX=~/prefix WINEDEBUG=+seh,+loaddll", debugging_wine_log),
    ("debugging.md", "x86_64-w64-mingw32-addr2line", debugging_addr2line),
    ("debugging.md", "rem Windows:", "a Windows console's commands, with the reader's game"),
    ("debugging.md", "# Wine: the example game", debugging_trace_file),
    ("debugging.md", "2026-12-23 20:44:32.332", "trace lines as they look"),
    ("debugging.md", "kxagent: the trace file named", "a line as it looks"),
    ("debugging.md", "WINEPREFIX=~/prefix KXAGENT_TRACE=debug", debugging_trace_debug),
    ("debugging.md", "0024:warn:seh:OutputDebugStringA", "a line as it looks"),
    ("inspect-json.md", '{"running":false}', inspect_json_example),
    ("inspect-json.md", '{"running":true', inspect_json_example),
    ("message-path.md", "sequenceDiagram", "a diagram"),
    ("tools.md", "kxpeer --as im --reply", tools_listeners),
    ("tools.md", "17:34:35.790 request from", "a line as it looks"),
    ("tools.md", "17:34:36.112 wake", "a line as it looks"),
    ("tools.md", "kxpeer --post im 100", tools_post_and_send),
    ("tools.md", "kxpeer --as im --listen", tools_listen_after_post),
    ("tools.md", "kxinspect            # text", tools_inspect),
]


def documents(package):
    found = [os.path.join(package, "README.md")]
    found += sorted(glob.glob(os.path.join(package, "share/doc/kxagent/**/*.md"), recursive=True))
    return found


def sample_of(document, lines):
    for name, first, how in SAMPLES:
        if name == document and lines and lines[0].startswith(first):
            return (name, first, how)
    return None


def main():
    parser = argparse.ArgumentParser()
    for option in ("--package", "--work", "--prefix", "--mcs"):
        parser.add_argument(option, required=True)
    desktop = Desktop(parser.parse_args())
    faults = []
    found = []
    for path in documents(desktop.package):
        for language, lines in blocks_of(path):
            sample = sample_of(os.path.basename(path), lines)
            if sample is None:
                faults.append(f"{os.path.basename(path)}: no test runs the {language or 'plain'} "
                              f"block beginning \"{lines[0] if lines else ''}\"")
            else:
                found.append((sample, lines))
    found.sort(key=lambda entry: SAMPLES.index(entry[0]))
    ran = 0
    try:
        for (document, first, how), lines in found:
            if not callable(how):
                print(f"not run: {document}: \"{first}\" ({how})")
                continue
            try:
                how(desktop, lines)
                ran += 1
                print(f"ran: {document}: \"{first}\"")
            except (Fault, subprocess.SubprocessError, OSError, ValueError, KeyError) as fault:
                faults.append(f"{document}: \"{first}\": {fault}")
                print(f"FAILED: {faults[-1]}")
                desktop.end_all()
    finally:
        desktop.end_all()
    if faults:
        print("the package's samples:\n  " + "\n  ".join(faults))
        return 1
    print(f"{ran} samples of the package's documents ran as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
