#!/usr/bin/env python3
"""Builds every C# block of the documents as a reader would copy it and runs
the programs among them under the .NET runtime: csharp.md's two quickstarts
talk to each other (the IM client first, then the game), and calling.md's
sample runs alone on the desktop. A block without Main is a fragment: it
must compile inside a method that has the receiver's `message`.

  check_csharp_docs.py --docs <docs folder> --bin <folder of the DLLs>
      --mcs <mcs> --flag=<mcs flag>... --reference <assembly>...
      -- <command that runs a .NET program>..."""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from doc_blocks import blocks  # noqa: E402

FRAGMENT = """using System;
using KxAgent;
using KxAgent.Link;

static class Fragment{index}
{{
    static void Use(Message message)
    {{
{body}
    }}
}}
"""
RUNTIME_CONFIG = ('{"runtimeOptions":{"framework":'
                  '{"name":"Microsoft.NETCore.App","version":"2.0.0"}}}\n')
TIMEOUT = 120


def compile_block(args, name, code, target):
    source = os.path.join(args.bin, name + ".cs")
    with open(source, "w", encoding="utf-8") as f:
        f.write(code)
    out = os.path.join(args.bin, name + (".exe" if target == "exe" else ".dll"))
    references = [f"-r:{reference}" for reference in args.reference]
    run = subprocess.run([args.mcs, *args.flag, f"-target:{target}", *references, f"-out:{out}", source],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"the block under \"{name}\" does not compile:\n{code}\n{run.stdout}{run.stderr}")
    if target == "exe":
        with open(os.path.join(args.bin, name + ".runtimeconfig.json"), "w") as f:
            f.write(RUNTIME_CONFIG)
    return out


def programs(args):
    """Compiles every block; returns the programs by the heading above them."""
    built = {}
    for document in ("csharp.md", "calling.md"):
        for index, (heading, code) in enumerate(blocks(os.path.join(args.docs, document), "csharp")):
            stem = f"doc_{os.path.splitext(document)[0]}_{index}"
            if "static void Main" in code:
                built[heading] = compile_block(args, stem, code, "exe")
            else:
                body = "\n".join("        " + line for line in code.splitlines())
                compile_block(args, stem, FRAGMENT.format(index=index, body=body), "library")
    for heading in ("Quickstart: a game", "Quickstart: an IM client", "C# and other languages: P/Invoke"):
        if heading not in built:
            sys.exit(f"no program under \"{heading}\"")
    return built


def lines(output):
    return output.replace("\r\n", "\n").splitlines()


def run_program(args, program):
    run = subprocess.run([*args.run, program], capture_output=True, text=True, encoding="utf-8",
                         errors="replace", timeout=TIMEOUT)
    return run.returncode, lines(run.stdout + run.stderr)


def expect(condition, what, output):
    if not condition:
        sys.exit(f"{what}; the program printed:\n" + "\n".join(output))


def quickstarts(args, built):
    im = subprocess.Popen([*args.run, built["Quickstart: an IM client"]], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, encoding="utf-8", errors="replace")
    try:
        first = im.stdout.readline().strip()
        expect(first == "listening as kx_im_name_", "the IM client's quickstart does not listen", [first])
        code, game = run_program(args, built["Quickstart: a game"])
        expect(code == 0 and game == ["the IM client says: welcome, hello", "goodbye posted: True"],
               f"the game's quickstart ended with {code}", game)
        rest, _ = im.communicate(timeout=TIMEOUT)
    finally:
        if im.poll() is None:
            im.kill()
    seen = lines(rest)
    expect(im.returncode == 0 and seen == ["kx_vngame_quickstart_name_ asks: hello",
                                          "a post, command 301"],
           f"the IM client's quickstart ended with {im.returncode}", seen)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--docs", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--mcs", required=True)
    parser.add_argument("--flag", action="append", default=[])
    parser.add_argument("--reference", action="append", default=[])
    parser.add_argument("run", nargs="+")
    args = parser.parse_args()
    built = programs(args)
    quickstarts(args, built)
    # Alone on the desktop: no IM client takes the post.
    code, sample = run_program(args, built["C# and other languages: P/Invoke"])
    expect(code == 0 and sample == ["posted: False"], f"calling.md's sample ended with {code}", sample)
    print("the C# blocks of csharp.md and calling.md compile, and their programs run as documented")


if __name__ == "__main__":
    main()
