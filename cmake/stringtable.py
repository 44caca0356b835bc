#!/usr/bin/env python3
"""Turns a string table (lines of: <id> [<name>] "<C string literal>", # comments) into C++.

The generated source defines <target>() returning a platform::StringTable sorted by id.
The generated header names the ids that carry a name, one per line, in namespace
<target without underscores> (quelvar_strings: quelvarstrings::kSaveFailed).
"""
import re
import sys

target, src, out, header = sys.argv[1:5]
line_re = re.compile(r'^\s*(\d+)\s+(?:(k[A-Za-z0-9]+)\s+)?("(?:[^"\\]|\\.)*")\s*$')
entries = {}
names = {}
with open(src, encoding="utf-8") as f:
    for n, line in enumerate(f, 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        m = line_re.match(line)
        if not m:
            sys.exit(f"{src}:{n}: expected: <id> [k<Name>] \"text\"")
        sid = int(m.group(1))
        if sid in entries:
            sys.exit(f"{src}:{n}: id {sid} appears twice")
        entries[sid] = m.group(3)
        if m.group(2):
            if m.group(2) in names.values():
                sys.exit(f"{src}:{n}: name {m.group(2)} appears twice")
            names[sid] = m.group(2)

with open(out, "w", encoding="utf-8") as f:
    f.write('#include "platform/resourcetables/resourcestrings.h"\n\n')
    if entries:
        f.write("namespace {\nconst platform::StringTableEntry entries[] = {\n")
        for sid in sorted(entries):
            f.write(f"    {{{sid}u, {entries[sid]}}},\n")
        f.write("};\n}\n\n")
        table = "entries, sizeof entries / sizeof entries[0]"
    else:
        table = "nullptr, 0"
    f.write(f"const platform::StringTable& {target}()\n{{\n")
    f.write(f"    static const platform::StringTable table{{{table}}};\n")
    f.write("    return table;\n}\n")

namespace = target.replace("_", "")
text = "#pragma once\n"
text += f"// Generated from {src.split('/resources/')[-1]}: the ids the code asks for, by name.\n\n"
text += f"namespace {namespace} {{\n\nenum Id : unsigned {{\n"
for sid in sorted(names):
    text += f"    {names[sid]} = {sid},\n"
text += "};\n\n}\n"
# Rewritten only when it changes, so that editing a text rebuilds no code that uses the names.
try:
    with open(header, encoding="utf-8") as f:
        same = f.read() == text
except OSError:
    same = False
if not same:
    with open(header, "w", encoding="utf-8") as f:
        f.write(text)
