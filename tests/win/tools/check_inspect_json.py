#!/usr/bin/env python3
"""Validates what the real kxinspect --json prints against the published
schema (docs/inspect-json.schema.json): a region held by a kxpeer with every
kind of store value the example game writes, and no region at all.

  check_inspect_json.py <schema> <bin dir> <emulator> [emulator args...]
"""
import json
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("python3-jsonschema is missing: ./kx installs it")

HOLDER = "game:schema_holder"
WAIT_SECONDS = 60


def main(schema_path, bin_dir, *emulator):
    def command(program, *args):
        return [*emulator, f"{bin_dir}/{program}.exe", *args]

    def run(program, *args):
        done = subprocess.run(command(program, *args), capture_output=True, text=True,
                              timeout=WAIT_SECONDS)
        if done.returncode != 0:
            sys.exit(f"{program} {' '.join(args)} ended with {done.returncode}:\n"
                     f"{done.stdout}{done.stderr}")
        return done.stdout

    with open(schema_path, encoding="utf-8") as f:
        validator = jsonschema.Draft202012Validator(json.load(f))

    def validate(text, expected_running):
        document = json.loads(text)
        errors = [f"{list(e.absolute_path)}: {e.message}" for e in validator.iter_errors(document)]
        if errors:
            sys.exit("kxinspect --json does not match the schema:\n  " + "\n  ".join(errors)
                     + "\n" + text)
        if document["running"] is not expected_running:
            sys.exit(f"expected \"running\": {expected_running}:\n{text}")
        return document

    def inspect(expected_running):
        return validate(run("kxinspect", "--json"), expected_running)

    def watch():
        frames = run("kxinspect", "--json", "--watch", "0.05", "--frames", "2").splitlines()
        if len(frames) != 2:
            sys.exit("kxinspect --json --watch --frames 2 gave other than two lines:\n"
                     + "\n".join(frames))
        for number, frame in enumerate(frames, 1):
            if validate(frame, True).get("frame") != number:
                sys.exit(f"frame {number} is not numbered so:\n{frame}")

    holder = subprocess.Popen(command("kxpeer", "--as", HOLDER, "--count", "1", "--timeout",
                                      str(WAIT_SECONDS)),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        line = holder.stdout.readline()
        if " listening as " not in line:
            sys.exit(f"kxpeer did not start listening: {line}")
        run("example_game", "--name", "schema")
        kinds = {entry["kind"] for entry in inspect(True)["store"]}
        if not {"i32", "i64", "str", "wstr"} <= kinds:
            sys.exit(f"the example game's values are missing from the store: {kinds}")
        watch()
        run("kxpeer", "--post", HOLDER, "1")
        if holder.wait(WAIT_SECONDS) != 0:
            sys.exit(f"the holding kxpeer ended with {holder.returncode}")
    finally:
        if holder.poll() is None:
            holder.kill()
    inspect(False)
    print("kxinspect --json matches the schema, with and without a region and in a watch")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
