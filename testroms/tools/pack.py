"""Lays binaries out in a ROM image of a fixed size.

    pack.py OUTPUT SIZE [--swap] [--fill BYTE] FILE@OFFSET ...

Unused bytes get the fill byte (0xFF, as in an erased ROM). With --swap the
two bytes of every 16-bit word are exchanged, for the files that the loader
stores low byte first.
"""
import sys


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out, size = argv[1], int(argv[2], 0)
    swap, fill, parts = False, 0xFF, []
    args = iter(argv[3:])
    for a in args:
        if a == "--swap":
            swap = True
        elif a == "--fill":
            fill = int(next(args), 0)
        else:
            name, _, off = a.rpartition("@")
            if not name:
                sys.exit("pack.py: expected FILE@OFFSET, got %r" % a)
            parts.append((name, int(off, 0)))
    image = bytearray([fill]) * size
    for name, off in parts:
        with open(name, "rb") as f:
            data = f.read()
        if off < 0 or off + len(data) > size:
            sys.exit("pack.py: %s (%d bytes at 0x%X) does not fit in %d bytes" % (name, len(data), off, size))
        image[off:off + len(data)] = data
    if swap:
        if size % 2:
            sys.exit("pack.py: a swapped image needs an even size")
        image[0::2], image[1::2] = image[1::2], image[0::2]
    with open(out, "wb") as f:
        f.write(image)


if __name__ == "__main__":
    main(sys.argv)
