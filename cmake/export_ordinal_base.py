#!/usr/bin/env python3
"""Starts a DLL's export table at its lowest ordinal: export_ordinal_base.py <dll>

lld 14 writes every export table with ordinal base 0, so a DLL whose
ordinals start at 1 gets an empty first slot. This moves the base to the
first ordinal that has an address and drops the empty slots before it:
each ordinal still reaches the same address, and the table is the one a
linker that starts at the lowest ordinal writes. A name's entry in the
ordinal table is an index into the address table, so each moves down with
the base and every name still reaches its function; a name that would lead
to an empty slot is refused. The export directory is made one entry longer,
so that it reaches an entry past the address table, as binutils' objdump
requires of a table before it reads one. A table that needs no change is
left alone. The PE checksum is written anew.
"""
import struct
import sys

# The export directory is the first data directory, whose place in the
# optional header depends on the header's kind (x86 images have PE32, x64
# ones PE32+); the checksum lies at one place in both.
EXPORT_DIRECTORY_ENTRY = {0x10B: 96, 0x20B: 112}
CHECKSUM_FIELD = 64


def section_offset(image, sections, count, rva):
    """The file offset of an address of the image."""
    for index in range(count):
        header = sections + 40 * index
        virtual_size, address, raw_size, raw_offset = struct.unpack_from("<IIII", image, header + 8)
        if address <= rva < address + max(virtual_size, raw_size):
            return raw_offset + rva - address
    raise ValueError(f"no section holds address 0x{rva:x}")


def pe_checksum(image):
    """The PE checksum of an image whose checksum field is 0: its 16-bit words
    summed with the carries folded in, plus its length."""
    total = 0
    for (word,) in struct.iter_unpack("<H", image + b"\0" * (len(image) % 2)):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(image)


class PeLayout:
    """Where the headers, the section table and the export directory of a
    PE32 or PE32+ image lie."""

    def __init__(self, image):
        pe = struct.unpack_from("<I", image, 0x3C)[0]
        if image[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        coff = pe + 4
        self.section_count = struct.unpack_from("<H", image, coff + 2)[0]
        optional_size = struct.unpack_from("<H", image, coff + 16)[0]
        self.optional = coff + 20
        kind = struct.unpack_from("<H", image, self.optional)[0]
        if kind not in EXPORT_DIRECTORY_ENTRY:
            raise ValueError("not a PE32 or PE32+ image")
        self.export_entry = self.optional + EXPORT_DIRECTORY_ENTRY[kind]
        self.sections = self.optional + optional_size
        self.export_rva, self.export_size = struct.unpack_from("<II", image, self.export_entry)
        if self.export_rva == 0:
            raise ValueError("the image exports nothing")
        self.image = image

    def offset(self, rva):
        """The file offset of an address of the image."""
        return section_offset(self.image, self.sections, self.section_count, rva)

    def export_directory(self):
        """The export directory's offset, ordinal base, number of functions,
        number of names and address table (an address)."""
        directory = self.offset(self.export_rva)
        return (directory, *struct.unpack_from("<IIII", self.image, directory + 16))

    def name_ordinals(self, directory):
        """The offset of the export directory's ordinal table, which holds
        one 16-bit address-table index per name."""
        return self.offset(struct.unpack_from("<I", self.image, directory + 36)[0])


def move_name_ordinals(image, table, names, empty):
    """Moves each name's address-table index down by the empty slots."""
    for index in range(names):
        (ordinal,) = struct.unpack_from("<H", image, table + 2 * index)
        if ordinal < empty:
            raise ValueError(f"export name {index} leads to an empty slot")
        struct.pack_into("<H", image, table + 2 * index, ordinal - empty)


def rebase(image):
    """Rebases the export table in place; False when it needed no change."""
    layout = PeLayout(image)
    optional = layout.optional
    export_rva, export_size = layout.export_rva, layout.export_size
    directory, base, functions, names, address_table = layout.export_directory()
    table = layout.offset(address_table)
    empty = 0
    while empty < functions and struct.unpack_from("<I", image, table + 4 * empty)[0] == 0:
        empty += 1
    if empty == 0:
        return False
    if names != 0:
        move_name_ordinals(image, layout.name_ordinals(directory), names, empty)
    struct.pack_into("<III", image, directory + 16, base + empty, functions - empty, names)
    struct.pack_into("<I", image, directory + 28, address_table + 4 * empty)
    layout.offset(export_rva + export_size + 4 * empty - 1)
    struct.pack_into("<I", image, layout.export_entry + 4, export_size + 4 * empty)
    checksum = optional + CHECKSUM_FIELD
    struct.pack_into("<I", image, checksum, 0)
    struct.pack_into("<I", image, checksum, pe_checksum(bytes(image)))
    return True


def main():
    path = sys.argv[1]
    with open(path, "rb") as file:
        image = bytearray(file.read())
    if rebase(image):
        with open(path, "wb") as file:
            file.write(image)


if __name__ == "__main__":
    try:
        main()
    except (OSError, ValueError, IndexError, struct.error) as error:
        sys.exit(f"export_ordinal_base.py: {error}")
