#!/usr/bin/env python3
"""Turns a raw resource list (lines of: <type> <id> <file>) into C++.

Each file, named relative to the list, is embedded byte for byte. The
generated file defines <name>() returning a platform::RawTable sorted by type
and id.
"""
import os
import sys

name, src, out = sys.argv[1:4]
folder = os.path.dirname(os.path.abspath(src))
entries = {}
with open(src, encoding="utf-8") as f:
    for n, raw in enumerate(f, 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if len(words) != 3 or not words[1].isdigit():
            sys.exit(f"{src}:{n}: expected <type> <id> <file>")
        key = (words[0], int(words[1]))
        if key in entries:
            sys.exit(f"{src}:{n}: {words[0]} {words[1]} appears twice")
        with open(os.path.join(folder, words[2]), "rb") as data:
            entries[key] = data.read()

with open(out, "w", encoding="utf-8") as f:
    f.write('#include "platform/resourcetables/rawresources.h"\n\nnamespace {\n')
    keys = sorted(entries)
    for i, key in enumerate(keys):
        f.write(f"const unsigned char raw{i}[] = {{")
        f.write(",".join(str(b) for b in entries[key]))
        f.write("};\n")
    f.write("const platform::RawResource entries[] = {\n")
    for i, (kind, rid) in enumerate(keys):
        f.write(f'    {{"{kind}", {rid}u, raw{i}, sizeof raw{i}}},\n')
    f.write("};\n}\n\n")
    f.write(f"const platform::RawTable& {name}()\n{{\n")
    f.write("    static const platform::RawTable table{entries, sizeof entries / sizeof entries[0]};\n")
    f.write("    return table;\n}\n")
