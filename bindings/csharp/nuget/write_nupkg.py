#!/usr/bin/env python3
"""Writes the NuGet package of the C# binding: the nuspec at its root, every
other file at the path given, and the package's own parts
([Content_Types].xml, _rels/.rels). The entries are sorted and carry the
zip format's first time (1980-01-01), so that the same inputs give the same
bytes wherever and whenever they are packed.

  write_nupkg.py <output.nupkg> <nuspec> <path in package>=<file>..."""
import os
import sys
import zipfile

RELATIONSHIPS = """<?xml version="1.0" encoding="utf-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Type="http://schemas.microsoft.com/packaging/2010/07/manifest" Target="/{nuspec}" Id="R1" />
</Relationships>
"""
CONTENT_TYPES = """<?xml version="1.0" encoding="utf-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml" />
{defaults}</Types>
"""


def content_types(names):
    extensions = sorted({os.path.splitext(name)[1][1:].lower() for name in names})
    if "" in extensions:
        sys.exit("write_nupkg.py: every file in the package needs an extension")
    defaults = "".join(f'  <Default Extension="{extension}" ContentType="application/octet" />\n'
                       for extension in extensions)
    return CONTENT_TYPES.format(defaults=defaults)


def main(output, nuspec, mappings):
    files = {os.path.basename(nuspec): nuspec}
    for mapping in mappings:
        inside, _, source = mapping.partition("=")
        files[inside] = source
    parts = {name: open(path, "rb").read() for name, path in files.items()}
    types = content_types(parts)
    parts["_rels/.rels"] = RELATIONSHIPS.format(nuspec=os.path.basename(nuspec)).encode()
    parts["[Content_Types].xml"] = types.encode()
    stamp = (1980, 1, 1, 0, 0, 0)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with zipfile.ZipFile(output + ".part", "w", zipfile.ZIP_DEFLATED) as package:
        for name in sorted(parts):
            entry = zipfile.ZipInfo(name, stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            package.writestr(entry, parts[name])
    os.replace(output + ".part", output)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
