#!/usr/bin/env python3
"""Checks that the package's documents stand on their own and tell one
version: the README at the package's root and every document under
share/doc/kxagent (the changelog, the pages of docs/, the licences' page)

- link only to files the package holds;
- name, as code, only files and folders the package (or, for the archives
  and SHA256SUMS, the release beside it) holds, apart from the few names of
  files that are not the package's (NOT_PACKAGE_FILES);
- name an archive only with the package's version;
- name none of the source tree's commands and folders, and keep none of the
  markers their copies were made with;

and that the changelog's sections are released versions, newest first, the
first one the package's version. The INI section the DLL reads is the one
kxagent.h and calling.md name. With --dist, the README of the test bundle
in its archive there is held to the bundle's files in the same way.

  check_package_docs.py --version X.Y.Z --ini-section SECTION [--dist FOLDER] <package>"""
import argparse
import os
import re
import sys
import tempfile
import zipfile

# What only the source tree holds, as the documents would name it.
SOURCE_TREE_ONLY = [
    (r"\./kx\b", "the ./kx command"),
    (r"\bbuild/(windows|native)", "a build tree"),
    (r"\bscripts/", "the scripts folder"),
    (r"\btests/(win|unit|consumers)\b", "the tests"),
    (r"\bbench/", "the benchmarks' sources"),
    (r"\bfuzz/", "the fuzz targets"),
    (r"repo-only|<!-- archive:", "a marker of the copy"),
]

# Files the documents name that no package holds, and why they may.
NOT_PACKAGE_FILES = {
    "quickstart.c": "the reader's copy of the README's quickstart",
    "quickstart.exe": "what the README's quickstart builds",
    "im_client.c": "the reader's copy of kxlink.md's quickstart",
    "im_client.exe": "what kxlink.md's quickstart builds",
    "wine.log": "what a command of debugging.md writes",
    "kxagent.log": "the trace file a command of debugging.md writes",
    "peer.log": "what a command of tools.md writes",
    "kxtests-results.xml": "what the test bundle's runner writes",
    "kxtests-results.txt": "what the test bundle's runner writes",
    "standard-kxtests-results.xml": "a copy of the runner's results, renamed as the README says",
    "kxbench-results.txt": "what a command of the test bundle's README writes",
    "systeminfo.txt": "what a command of the test bundle's README writes",
    "VarnoLaucher.ini": "the launcher's INI file",
    "VarnoLauncher.exe": "the launcher's registry key",
}
# A source file named as the debug information names it (debugging.md).
SOURCE_FILE = re.compile(r"^(\./)*src/")
FILE_EXTENSIONS = ("md", "txt", "h", "hpp", "c", "cpp", "cs", "dll", "exe", "lib", "a", "def",
                   "pdb", "debug", "zip", "cmake", "json", "xml", "log", "ini", "cmd", "bat")
PACKAGE_FOLDERS = ("bin", "include", "lib", "share", "docs", "examples", "licenses")
ARCHIVE_VERSION = re.compile(r"\bkxagent-(\d+\.\d+\.\d+)-")
CHANGELOG_SECTION = re.compile(r"(\d+)\.(\d+)\.(\d+) \(\d{4}-\d{2}-\d{2}\)")


def documents(package):
    """The README and every Markdown document of share/doc/kxagent."""
    found = [os.path.join(package, "README.md")]
    docs = os.path.join(package, "share", "doc", "kxagent")
    for folder, _, names in sorted(os.walk(docs)):
        found += sorted(os.path.join(folder, name) for name in names if name.endswith(".md"))
    return found


def nuget_names(dist):
    """The names and paths (each folder of a path included) inside the
    release's NuGet packages beside the archives."""
    names = set()
    for archive in sorted(os.listdir(dist)):
        if not archive.endswith(".nupkg"):
            continue
        with zipfile.ZipFile(os.path.join(dist, archive)) as package:
            for entry in package.namelist():
                parts = entry.split("/")
                names.update(parts)
                names.update("/".join(parts[:end]) for end in range(1, len(parts) + 1))
    return names


def held_names(package, dist):
    """The file and folder names the package holds, and the release's beside
    it, the NuGet package's contents included."""
    names = set()
    if dist and os.path.isdir(dist):
        names.update(os.listdir(dist))
        names.update(nuget_names(dist))
    for _, folders, files in os.walk(package):
        names.update(folders)
        names.update(files)
    return names


def line_of(text, position):
    return text.count("\n", 0, position) + 1


def looks_like_file(token):
    """True for a code span that names a file or a folder of the package:
    a path under one of its folders, or a name with a file's extension."""
    if re.search(r"[\s<>\\*=,]", token) or token.startswith("-"):
        return False
    if token.startswith(".") and not token.startswith(("./", "../")):
        return False
    first = token.split("/")[0]
    if "/" in token and (first in PACKAGE_FOLDERS or first in (".", "..")):
        return True
    return bool(re.search(r"\.(%s)/?$" % "|".join(FILE_EXTENSIONS), token))


def file_faults(text, name, path, package, held):
    faults = []
    folder = os.path.dirname(path)
    for match in re.finditer(r"`([^`\n]+)`", text):
        token = re.sub(r":\d+$", "", match.group(1))
        if not looks_like_file(token) or SOURCE_FILE.match(token) or token in NOT_PACKAGE_FILES:
            continue
        if "/" in token:
            relative = token.rstrip("/")
            found = relative in held or any(
                os.path.exists(os.path.normpath(os.path.join(base, relative)))
                for base in (folder, package))
        else:
            found = token in held
        if not found:
            faults.append(f"{name}:{line_of(text, match.start())} names {token}, "
                          "which the package does not hold")
    return faults


def version_faults(text, name, version):
    return [f"{name}:{line_of(text, match.start())} names version {match.group(1)}, "
            f"not the package's {version}"
            for match in ARCHIVE_VERSION.finditer(text) if match.group(1) != version]


def changelog_faults(text, name, version):
    """The sections are released versions, each older than the one before,
    the first one the package's."""
    faults = []
    previous = None
    for index, match in enumerate(re.finditer(r"^## (.*)$", text, re.M)):
        heading = match.group(1)
        where = f"{name}:{line_of(text, match.start())}"
        section = CHANGELOG_SECTION.fullmatch(heading)
        if not section:
            faults.append(f"{where} has the section \"{heading}\", not a version with its date")
            continue
        number = tuple(int(part) for part in section.groups())
        if index == 0 and ".".join(section.groups()) != version:
            faults.append(f"{where} begins with {heading}, but the package is {version}")
        if previous is not None and number >= previous:
            faults.append(f"{where} has {heading} below a section that is not newer")
        previous = number
    if previous is None:
        faults.append(f"{name} has no section for {version}")
    return faults


def faults_of(path, package, version, held):
    name = os.path.relpath(path, package)
    if not os.path.isfile(path):
        return [f"{name} is missing"]
    with open(path, encoding="utf-8") as f:
        text = f.read()
    faults = []
    for pattern, what in SOURCE_TREE_ONLY:
        for match in re.finditer(pattern, text):
            faults.append(f"{name}:{line_of(text, match.start())} names {what} ({match.group(0)})")
    for match in re.finditer(r"\]\(([^)\s]+)\)", text):
        target = match.group(1).split("#")[0]
        if not target or re.match(r"[a-z]+:", target):
            continue
        if not os.path.exists(os.path.normpath(os.path.join(os.path.dirname(path), target))):
            faults.append(f"{name}:{line_of(text, match.start())} links to {target}, "
                          "which the package does not hold")
    faults += file_faults(text, name, path, package, held)
    faults += version_faults(text, name, version)
    if os.path.basename(path) == "CHANGELOG.md":
        faults += changelog_faults(text, name, version)
    return faults


def ini_section_faults(package, section):
    """kxagent.h and calling.md name the section the DLL was built to read."""
    faults = []
    for relative in ("include/kxagent.h", "share/doc/kxagent/docs/calling.md"):
        path = os.path.join(package, relative)
        with open(path, encoding="utf-8") as f:
            if f"[{section}]" not in f.read():
                faults.append(f"{relative} does not name the INI section [{section}]")
    return faults


def bundle_faults(dist, version):
    """The faults of the test bundle's README, in the bundle as its archive
    holds it."""
    archive = os.path.join(dist, f"kxagent-{version}-win64-tests.zip")
    if not os.path.isfile(archive):
        return [f"there is no {os.path.basename(archive)}"]
    with tempfile.TemporaryDirectory() as unpacked:
        with zipfile.ZipFile(archive) as bundle:
            bundle.extractall(unpacked)
        folder = os.path.join(unpacked, f"kxagent-{version}-tests")
        faults = faults_of(os.path.join(folder, "README.md"), folder, version,
                           held_names(folder, dist))
    return [f"the test bundle's {fault}" for fault in faults]


def check(package, version, section, dist=None):
    """The faults of the package's documents (and of the test bundle's
    README, with `dist`), and how many documents were read."""
    held = held_names(package, dist)
    faults = []
    paths = documents(package)
    for path in paths:
        faults += faults_of(path, package, version, held)
    if not os.path.isfile(os.path.join(package, "share", "doc", "kxagent", "CHANGELOG.md")):
        faults.append("share/doc/kxagent/CHANGELOG.md is missing")
    faults += ini_section_faults(package, section)
    if dist:
        faults += bundle_faults(dist, version)
        paths.append("the bundle's README")
    return faults, len(paths)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--ini-section", required=True)
    parser.add_argument("--dist")
    parser.add_argument("package")
    arguments = parser.parse_args()
    faults, checked = check(arguments.package, arguments.version, arguments.ini_section,
                            arguments.dist)
    if faults:
        print("the package's documents:\n  " + "\n  ".join(faults))
        return 1
    print(f"{checked} documents name only what the package holds, and version "
          f"{arguments.version} alone")
    return 0


if __name__ == "__main__":
    sys.exit(main())
