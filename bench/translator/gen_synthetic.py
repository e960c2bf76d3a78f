#!/usr/bin/env python3
"""Writes a synthetic program of the game's size for the translator
benchmark: pseudo-random functions (straight code, DBRA loops, forward
branches, JSRs to one another) filling the low program region, a zero
system ROM and the roots file naming every function. One more root is a
constant JMP into the zero-filled last 64 KB of the region: zero words
decode as ORI.B #0,D0, 16,384 of them in one straight run.

usage: gen_synthetic.py OUT_DIR [FUNCTIONS] [SEED]"""
import os
import random
import sys

REGION = 0x100000
PADDING = 0xF0000  # zeros from here to the region's end


def function_body(rng):
    """A list of items: ('w', words) instructions or ('jsr',) / ('loop', n)."""
    items = []
    for _ in range(rng.randint(4, 24)):
        kind = rng.random()
        d, a = rng.randint(0, 7), rng.randint(0, 5)
        if kind < 0.16:
            items.append([0x7000 | d << 9 | rng.randint(0, 255)])              # MOVEQ
        elif kind < 0.32:
            items.append([0x3028 | d << 9 | a, rng.randint(0, 0x7FFE) & ~1])   # MOVE.W d16(An),Dn
        elif kind < 0.42:
            items.append([0x2140 | a << 9 | d, rng.randint(0, 0x7FFE) & ~1])   # MOVE.L Dn,d16(An)
        elif kind < 0.52:
            items.append([0x5080 | rng.randint(0, 7) << 9 | d])                # ADDQ.L #q,Dn
        elif kind < 0.60:
            items.append([0x5140 | rng.randint(0, 7) << 9 | d])                # SUBQ.W #q,Dn
        elif kind < 0.68:
            items.append([0xB040 | d << 9 | rng.randint(0, 7)])                # CMP.W Dm,Dn
        elif kind < 0.74:
            items.append([0x4A80 | d])                                         # TST.L Dn
        elif kind < 0.80:
            items.append([0x41E8 | rng.randint(0, 5) << 9 | a, rng.randint(0, 0x7FFE)])  # LEA d16(An),Am
        elif kind < 0.94:
            items.append(('skip',))                                            # BEQ.S over the next
        elif kind < 0.975:
            items.append(('jsr',))
        else:
            items.append(('loop', rng.randint(2, 6)))                          # a DBRA loop over the next n
    return items


def encode(items, start, targets, rng, boundaries=None):
    words = []
    pending_loops = []  # (counter register, head address, instructions left)

    def here():
        return start + 2 * len(words)

    out = []
    for item in items:
        if isinstance(item, tuple) and item[0] == 'loop':
            d = rng.randint(0, 7)
            out.append(('moveq', d))
            out.append(('head', d, item[1]))
        else:
            out.append(item)
    loop_stack = []
    for k, item in enumerate(out):
        if boundaries is not None:
            boundaries.append(here())
        if isinstance(item, tuple) and item[0] == 'moveq':
            words.append(0x7000 | item[1] << 9 | 3)
            continue
        if isinstance(item, tuple) and item[0] == 'head':
            loop_stack.append([item[1], here(), item[2]])
            continue
        if isinstance(item, tuple) and item[0] == 'skip':
            words.extend([0x6702])  # BEQ.S over one 2-byte instruction
            words.append(0x4E71)
        elif isinstance(item, tuple) and item[0] == 'jsr':
            t = rng.choice(targets)
            words.extend([0x4EB9, t >> 16, t & 0xFFFF])
        else:
            words.extend(item)
        for loop in list(loop_stack):
            loop[2] -= 1
            if loop[2] == 0:
                d, head = loop[0], loop[1]
                words.extend([0x51C8 | d, (head - (here() + 2)) & 0xFFFF])
                loop_stack.remove(loop)
    for d, head, _ in reversed(loop_stack):
        words.extend([0x51C8 | d, (head - (here() + 2)) & 0xFFFF])
    words.append(0x4E75)  # RTS
    return words


def main():
    out_dir = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 19000
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    rng = random.Random(seed)
    bodies = [function_body(rng) for _ in range(count)]
    # Sizes do not depend on the JSR targets, so lay out with dummies first.
    starts, at = [], 0x400
    for body in bodies:
        starts.append(at)
        at += 2 * len(encode(body, at, [0], random.Random(0)))
    jump = at
    at += 6
    if at > PADDING:
        sys.exit(f"gen_synthetic.py: {count} functions need {at:#x} bytes, more than the region before the padding")
    image = bytearray(REGION)
    extra = None
    for n, (body, start) in enumerate(zip(bodies, starts)):
        boundaries = []
        words = encode(body, start, starts, random.Random(rng.random()), boundaries)
        if extra is None and n >= count // 2 and len(boundaries) > 3 and boundaries[2] != boundaries[1]:
            extra = boundaries[2]  # an instruction inside a function: no JSR reaches it
        for k, w in enumerate(words):
            image[start + 2 * k] = w >> 8
            image[start + 2 * k + 1] = w & 0xFF
    image[jump:jump + 6] = bytes([0x4E, 0xF9, PADDING >> 24, PADDING >> 16 & 0xFF, PADDING >> 8 & 0xFF,
                                  PADDING & 0xFF])  # JMP (PADDING).L
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, 'synthetic.bin'), 'wb') as f:
        f.write(image)
    with open(os.path.join(out_dir, 'sysbios-e2.rom'), 'wb') as f:
        f.write(bytes(0x20000))
    with open(os.path.join(out_dir, 'roots.txt'), 'w') as f:
        for s in starts + [jump]:
            f.write(f"{s:06X}\n")
    with open(os.path.join(out_dir, 'extra_root.txt'), 'w') as f:
        f.write(f"{extra:06X}\n")
    print(f"{count} functions, {at - 0x400} bytes of code, {REGION - PADDING} bytes of padding")


main()
