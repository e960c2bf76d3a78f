"""Writes a C++ header with the addresses of named symbols of a 68000 ELF.

    symbols_header.py NM ELF HEADER SYMBOL...

Each symbol becomes `constexpr uint32_t <symbol>_address`. A symbol the
ELF does not define is an error, so a renamed entry stops the build.
"""
import subprocess
import sys


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    nm, elf, header, names = argv[1], argv[2], argv[3], argv[4:]
    listing = subprocess.run([nm, "-P", elf], check=True, capture_output=True, text=True).stdout
    found = {}
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[0] in names:
            found[fields[0]] = int(fields[2], 16)
    missing = [n for n in names if n not in found]
    if missing:
        sys.stderr.write("error: %s defines no %s\n" % (elf, ", ".join(missing)))
        return 1
    lines = ["// Generated from %s by symbols_header.py." % elf, "#pragma once", "#include <cstdint>", ""]
    lines += ["constexpr uint32_t %s_address = 0x%06X;" % (n, found[n]) for n in names]
    with open(header, "w") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
