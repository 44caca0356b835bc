#!/usr/bin/env python3
"""Turns a string table (lines of: <id> "<C string literal>", # comments) into C++.

The generated file defines <name>() returning a platform::StringTable sorted by id.
"""
import re
import sys

name, src, out = sys.argv[1:4]
line_re = re.compile(r'^\s*(\d+)\s+("(?:[^"\\]|\\.)*")\s*$')
entries = {}
with open(src, encoding="utf-8") as f:
    for n, line in enumerate(f, 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        m = line_re.match(line)
        if not m:
            sys.exit(f"{src}:{n}: expected: <id> \"text\"")
        sid = int(m.group(1))
        if sid in entries:
            sys.exit(f"{src}:{n}: id {sid} appears twice")
        entries[sid] = m.group(2)

with open(out, "w", encoding="utf-8") as f:
    f.write('#include "resourcestrings.h"\n\n')
    if entries:
        f.write("namespace {\nconst platform::StringTableEntry entries[] = {\n")
        for sid in sorted(entries):
            f.write(f"    {{{sid}u, {entries[sid]}}},\n")
        f.write("};\n}\n\n")
        table = "entries, sizeof entries / sizeof entries[0]"
    else:
        table = "nullptr, 0"
    f.write(f"const platform::StringTable& {name}()\n{{\n")
    f.write(f"    static const platform::StringTable table{{{table}}};\n")
    f.write("    return table;\n}\n")
