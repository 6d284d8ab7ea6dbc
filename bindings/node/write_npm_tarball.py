#!/usr/bin/env python3
"""Writes the npm package of the Node binding: a gzip'd tar whose entries
sit under package/, as npm packs them. The entries are sorted, owned by
root, stamped with npm's own fixed time (1985-10-26 08:15 UTC) and the gzip
header carries no time or name, so that the same inputs give the same
bytes wherever and whenever they are packed.

  write_npm_tarball.py <output.tgz> <path in package>=<file>..."""
import gzip
import io
import os
import sys
import tarfile

NPM_EPOCH = 499162500


def entry(name, data):
    info = tarfile.TarInfo("package/" + name)
    info.size = len(data)
    info.mtime = NPM_EPOCH
    info.mode = 0o644
    info.uname = info.gname = ""
    return info


def main(output, mappings):
    files = {}
    for mapping in mappings:
        inside, _, source = mapping.partition("=")
        files[inside] = source
    archive = io.BytesIO()
    with tarfile.open(fileobj=archive, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for name in sorted(files):
            with open(files[name], "rb") as f:
                data = f.read()
            tar.addfile(entry(name, data), io.BytesIO(data))
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output + ".part", "wb") as f:
        with gzip.GzipFile(filename="", fileobj=f, mode="wb", mtime=0) as packed:
            packed.write(archive.getvalue())
    os.replace(output + ".part", output)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
