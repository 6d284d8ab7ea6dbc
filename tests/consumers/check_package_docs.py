#!/usr/bin/env python3
"""Checks that the package's documents stand on their own: the README at the
package's root and every document under share/doc/kxagent/docs link only to
files the package holds, name none of the source tree's commands and folders,
and keep none of the markers their copies were made with.

  check_package_docs.py <package folder>..."""
import os
import re
import sys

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


def documents(package):
    docs = os.path.join(package, "share", "doc", "kxagent", "docs")
    found = [os.path.join(package, "README.md")]
    if os.path.isdir(docs):
        found += sorted(os.path.join(docs, name) for name in os.listdir(docs)
                        if name.endswith(".md"))
    return found


def faults_of(path, package):
    faults = []
    if not os.path.isfile(path):
        return [f"{os.path.relpath(path, package)} is missing"]
    with open(path, encoding="utf-8") as f:
        text = f.read()
    name = os.path.relpath(path, package)
    for pattern, what in SOURCE_TREE_ONLY:
        for match in re.finditer(pattern, text):
            line = text.count("\n", 0, match.start()) + 1
            faults.append(f"{name}:{line} names {what} ({match.group(0)})")
    for match in re.finditer(r"\]\(([^)\s]+)\)", text):
        target = match.group(1).split("#")[0]
        if not target or re.match(r"[a-z]+:", target):
            continue
        resolved = os.path.normpath(os.path.join(os.path.dirname(path), target))
        if not os.path.exists(resolved):
            line = text.count("\n", 0, match.start()) + 1
            faults.append(f"{name}:{line} links to {target}, which the package does not hold")
    return faults


def main(packages):
    faults = []
    checked = 0
    for package in packages:
        for path in documents(package):
            faults += [f"{package}: {fault}" for fault in faults_of(path, package)]
            checked += 1
    if faults:
        print("the package's documents:\n  " + "\n  ".join(faults))
        return 1
    print(f"{checked} documents link only within the package and name no source-tree path")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
