#!/usr/bin/env python3
"""Writes the package's copy of a document: what only the source tree holds
is left out, and what stands in for it in the package is put in. A marker
stands on a line of its own, indented as the text around it (in a list
item, say):

  <!-- repo-only --> ... <!-- /repo-only -->   lines left out of the copy
  <!-- archive: text -->                       the line "text" in the copy,
                                               with the marker's indentation

  filter_package_doc.py <document> <copy>"""
import re
import sys


def filtered(lines, source):
    out = []
    skipping = False
    for line in lines:
        if line.strip() == "<!-- repo-only -->":
            skipping = True
        elif line.strip() == "<!-- /repo-only -->":
            skipping = False
        elif not skipping:
            match = re.fullmatch(r"(\s*)<!-- archive: ?(.*) -->", line)
            out.append(match.group(1) + match.group(2) if match else line)
    if skipping:
        sys.exit(f"{source}: a <!-- repo-only --> block is not closed")
    return out


def main(source, copy):
    with open(source, encoding="utf-8") as f:
        lines = f.read().split("\n")
    with open(copy, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(filtered(lines, source)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
