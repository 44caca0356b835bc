#!/usr/bin/env python3
"""Turns a bitmap table (colour and bitmap blocks drawn as letters) into C++.

Each bitmap becomes a packed 24-bit device-independent bitmap (40-byte header,
bottom-up rows padded to 4 bytes), the form bitmap resources take. The
generated file defines <name>() returning a platform::BitmapTable sorted by id.
"""
import struct
import sys

name, src, out = sys.argv[1:4]
colours = {}
bitmaps = {}
current = None
with open(src, encoding="utf-8") as f:
    for n, raw in enumerate(f, 1):
        line = raw.rstrip("\n")
        if not line.strip() or line.startswith("#"):
            current = None
            continue
        words = line.split()
        if words[0] == "colour" and len(words) == 3 and len(words[1]) == 1:
            colours[words[1]] = bytes.fromhex(words[2])
        elif words[0] == "bitmap" and len(words) == 2:
            bid = int(words[1])
            if bid in bitmaps:
                sys.exit(f"{src}:{n}: bitmap {bid} appears twice")
            current = bitmaps[bid] = []
        elif current is not None:
            if current and len(line) != len(current[0]):
                sys.exit(f"{src}:{n}: rows of one bitmap must be equally long")
            for ch in line:
                if ch not in colours:
                    sys.exit(f"{src}:{n}: letter {ch!r} has no colour")
            current.append(line)
        else:
            sys.exit(f"{src}:{n}: expected a colour, a bitmap or its rows")


def dib(rows):
    width, height = len(rows[0]), len(rows)
    stride = (3 * width + 3) & ~3
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 2952, 2952, 0, 0)
    body = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for ch in row:
            r, g, b = colours[ch]
            line += bytes((b, g, r))
        body += line + bytes(stride - len(line))
    return header + bytes(body)


with open(out, "w", encoding="utf-8") as f:
    f.write('#include "platform/resourcetables/bitmapresources.h"\n\nnamespace {\n')
    for bid in sorted(bitmaps):
        data = dib(bitmaps[bid])
        f.write(f"const unsigned char bitmap{bid}[] = {{")
        f.write(",".join(str(b) for b in data))
        f.write("};\n")
    f.write("const platform::BitmapResource entries[] = {\n")
    for bid in sorted(bitmaps):
        f.write(f"    {{{bid}u, bitmap{bid}, sizeof bitmap{bid}}},\n")
    f.write("};\n}\n\n")
    f.write(f"const platform::BitmapTable& {name}()\n{{\n")
    f.write("    static const platform::BitmapTable table{entries, sizeof entries / sizeof entries[0]};\n")
    f.write("    return table;\n}\n")
