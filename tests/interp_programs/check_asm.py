#!/usr/bin/env python3
"""Fails when compiler output uses an instruction or addressing mode that the
68000 does not have, so that a program never tests what the 68000 cannot run."""
import re
import sys

FORBIDDEN = [
    r"extb", r"mul[su]l", r"mul[su]\.l", r"div[su]l+", r"div[su]\.l", r"bf\w+", r"cas2?", r"chk2",
    r"cmp2", r"rtd", r"movec", r"moves", r"pack", r"unpk", r"bkpt", r"callm", r"rtm", r"link\.l",
    r"trap(?!v\b)[a-z]+", r"f\w+", r"b[a-z]{1,3}\.l", r"j?b[a-z]{2}\.l",
]
mnemonic_re = re.compile(r"^\s+([a-z][a-z0-9.]*)\b(.*)$")
forbidden_re = re.compile(r"^(?:%s)$" % "|".join(FORBIDDEN))

bad = []
for path in sys.argv[1:]:
    with open(path) as f:
        for number, line in enumerate(f, 1):
            m = mnemonic_re.match(line)
            if not m or m.group(1).startswith("."):
                continue
            name, operands = m.group(1), m.group(2)
            if forbidden_re.match(name):
                bad.append(f"{path}:{number}: {line.strip()}")
            elif re.search(r"\*[248]|\(\[|%za|%zpc", operands):
                bad.append(f"{path}:{number}: {line.strip()} (addressing mode)")
            elif re.match(r"tst\.[wl]$", name) and re.fullmatch(r"\s*(%a[0-7]|%sp|%fp)\s*", operands):
                bad.append(f"{path}:{number}: {line.strip()} (TST of an address register)")
if bad:
    sys.stderr.write("instructions the 68000 lacks:\n" + "\n".join(bad) + "\n")
    sys.exit(1)
