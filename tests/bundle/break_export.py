#!/usr/bin/env python3
"""Breaks one export of a DLL: break_export.py <dll> <ordinal> <value>

The first bytes of the function the ordinal reaches become
`mov eax, <value>; ret`: the function returns that 32-bit value and does
nothing else, a fault that the cases calling it must find. The rest of the
image is left as it was.
"""
import pathlib
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "cmake"))
from export_ordinal_base import PeLayout  # noqa: E402

MOV_EAX = b"\xB8"
RET = b"\xC3"


def main():
    path, ordinal, value = sys.argv[1], int(sys.argv[2]), int(sys.argv[3], 0)
    image = bytearray(pathlib.Path(path).read_bytes())
    layout = PeLayout(image)
    _, base, functions, _, address_table = layout.export_directory()
    if not base <= ordinal < base + functions:
        raise ValueError(f"the DLL has no ordinal {ordinal}")
    function_rva = struct.unpack_from("<I", image, layout.offset(address_table) + 4 * (ordinal - base))[0]
    code = MOV_EAX + struct.pack("<I", value & 0xFFFFFFFF) + RET
    start = layout.offset(function_rva)
    image[start:start + len(code)] = code
    pathlib.Path(path).write_bytes(image)


if __name__ == "__main__":
    try:
        main()
    except (OSError, ValueError, IndexError, struct.error) as error:
        sys.exit(f"break_export.py: {error}")
