"""Checks of the built test ROM set against the formats the board reads.

Run by CTest with the ROM directory, the directory of the 68000 test
programs, the source tree and the host oracles; see CMakeLists.txt here.
The decoders below are written from the formats, apart from the generators.
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def rom(name):
    with open(os.path.join(ARGS.roms, name), "rb") as f:
        return f.read()


def unswap(data):
    out = bytearray(len(data))
    out[0::2], out[1::2] = data[1::2], data[0::2]
    return bytes(out)


def be16(b, off):
    return (b[off] << 8) | b[off + 1]


def be32(b, off):
    return (be16(b, off) << 16) | be16(b, off + 2)


def cstring(b, off):
    end = b.index(0, off)
    return b[off:end].decode("ascii")


# ---- decoders, from the formats ----

def decode_sprite_tile(t):
    """128 bytes -> 16 rows of 16 colour indexes."""
    rows = []
    for r in range(16):
        row = []
        for c in range(16):
            half = 64 if c < 8 else 0
            k = c & 7
            base = half + 4 * r
            v = (((t[base] >> k) & 1) | (((t[base + 2] >> k) & 1) << 1) |
                 (((t[base + 1] >> k) & 1) << 2) | (((t[base + 3] >> k) & 1) << 3))
            row.append(v)
        rows.append(row)
    return rows


def decode_text_tile(t):
    rows = []
    for k in range(8):
        row = []
        for src in (16 + k, 24 + k, k, 8 + k):
            row += [t[src] & 15, t[src] >> 4]
        rows.append(row)
    return rows


ADPCMA_STEP = [16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
               73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253,
               279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876,
               963, 1060, 1166, 1282, 1411, 1552]


def nibbles(data):
    for b in data:
        yield b >> 4
        yield b & 15


def decode_adpcm_a(data):
    acc, index, out = 0, 0, []
    for n in nibbles(data):
        step = ADPCMA_STEP[index]
        d = step * ((n & 7) * 2 + 1) // 8
        acc += -d if n & 8 else d
        acc = max(-2048, min(2047, acc))
        index += (-1, -1, -1, -1, 2, 5, 7, 9)[n & 7]
        index = max(0, min(48, index))
        out.append(acc)
    return out


def decode_adpcm_b(data):
    acc, step, out = 0, 127, []
    for n in nibbles(data):
        d = step * ((n & 7) * 2 + 1) // 8
        acc += -d if n & 8 else d
        acc = max(-32768, min(32767, acc))
        step = step * (57, 57, 57, 57, 77, 102, 128, 153)[n & 7] // 64
        step = max(127, min(24576, step))
        out.append(acc)
    return out


def generators():
    sys.path.insert(0, os.path.join(ARGS.src, "testroms", "tools"))
    import gfx
    import samples
    return gfx, samples


class SystemFiles(unittest.TestCase):
    def test_sizes_meet_the_layout(self):
        for name, size in (("sysbios-e2.rom", 131072), ("systext.rom", 131072),
                           ("syssound.rom", 131072), ("sysshrink.rom", 65536)):
            self.assertEqual(len(rom(name)), size, name)

    def test_system_rom_is_stored_swapped_and_its_vectors_point_into_it(self):
        raw = rom("sysbios-e2.rom")
        self.assertNotEqual(be32(raw, 0) >> 16, 0x0011, "stored in the 68000's own order")
        b = unswap(raw)
        ssp, pc = be32(b, 0), be32(b, 4)
        self.assertTrue(0x100000 < ssp <= 0x110000, hex(ssp))
        self.assertTrue(0xC00000 <= pc < 0xC20000 and pc % 2 == 0, hex(pc))
        self.assertEqual(be16(b, pc - 0xC00000), 0x46FC, "reset starts with MOVE #imm,SR")
        for v in range(2, 32):
            target = be32(b, 4 * v)
            self.assertTrue(0xC00000 <= target < 0xC20000 and target % 2 == 0, "vector %d: %x" % (v, target))
        self.assertEqual(b[0x80:0x85], b"VXSYS")
        for k in range(7):
            off = 0x100 + 6 * k
            self.assertEqual(be16(b, off), 0x4EF9, "service %d is a JMP" % k)
            self.assertTrue(0xC00000 <= be32(b, off + 2) < 0xC20000)

    def test_shrink_table(self):
        t = rom("sysshrink.rom")
        self.assertEqual(list(t[255 * 256:]), list(range(256)), "the full-size page is the identity")
        for v in range(256):
            page = t[v * 256:(v + 1) * 256]
            self.assertEqual(page[0], 0)
            shown = page[:v + 1]
            self.assertTrue(all(a <= b for a, b in zip(shown, shown[1:])), "page %d rises" % v)
            self.assertTrue(all(x == 0xFF for x in page[v + 1:]), "page %d past V" % v)
            # V + 1 lines spread over all 16 tiles of the half
            self.assertGreaterEqual(shown[-1], 256 - 256 // (v + 1) - 1, "page %d reaches the bottom" % v)

    def test_font_tiles_decode_to_the_glyphs(self):
        gfx, _ = generators()
        data = rom("systext.rom")
        for t in range(4096):
            self.assertEqual(decode_text_tile(data[32 * t:32 * t + 32]), gfx.system_text_tile(t), "tile %d" % t)
        # 'A' by hand: top row .###. one pixel in from the left
        self.assertEqual(decode_text_tile(data[32 * 0x41:32 * 0x42])[0], [0, 0, 1, 1, 1, 0, 0, 0])

    def test_z80_programs(self):
        for name, ident, size in (("syssound.rom", 0x53, 131072), ("vxt-sound.rom", 0x43, 65536)):
            z = rom(name)
            self.assertEqual(len(z), size)
            self.assertEqual(z[0:6], bytes([0xF3, 0xED, 0x56, 0x31, 0xF0, 0xFF]), name)   # di; im 1; ld sp
            self.assertEqual(z[0x66:0x69], bytes([0xF5, 0xDB, 0x00]), name)              # NMI: push af; in a,(0)
            self.assertEqual(z[0x38], 0xF5, name)
            self.assertIn(bytes([0x3E, ident]), z, "%s answers the ping with %02X" % (name, ident))


class Cartridge(unittest.TestCase):
    def test_program_rom_vectors_and_header(self):
        p = unswap(rom("vxt-prog1.rom"))
        self.assertEqual(len(p), 0x100000)
        self.assertEqual(be32(p, 0), 0x10E000)
        entry = be32(p, 4)
        self.assertTrue(0x100 < entry < 0x100000 and entry % 2 == 0)
        for v in range(2, 64):
            t = be32(p, 4 * v)
            self.assertTrue(0x100 <= t < 0x100000 and t % 2 == 0, "vector %d" % v)
        self.assertEqual(p[0x100:0x104], b"VXTC")
        self.assertEqual(be32(p, 0x104), entry)
        self.assertEqual(cstring(p, be32(p, 0x108)), "VARNIX TEST CARTRIDGE")

    def test_banked_rom_holds_code_in_each_bank(self):
        p = unswap(rom("vxt-prog2.rom"))
        self.assertEqual(len(p), 0x200000)
        for bank in range(2):
            base = bank * 0x100000
            self.assertEqual(be32(p, base), 0x424E4B30 + bank)
            self.assertEqual(be32(p, base + 4), bank)
            run = be32(p, base + 8)
            self.assertTrue(0x20000C <= run < 0x2FFFF0 and run % 2 == 0)
            self.assertEqual(p[base + 0xFFFF0:base + 0x100000], b"\xff" * 16, "bank register area unused")
        self.assertNotEqual(p[0:0x400], p[0x100000:0x100400])

    def test_sprite_pairs_deinterleave_to_the_tiles(self):
        gfx, _ = generators()
        region = bytearray()
        for even, odd in (("vxt-obj1.rom", "vxt-obj2.rom"), ("vxt-obj3.rom", "vxt-obj4.rom")):
            e, o = rom(even), rom(odd)
            self.assertEqual(len(e), len(o))
            part = bytearray(2 * len(e))
            part[0::2], part[1::2] = e, o
            region += part
        self.assertEqual(len(region) // 128, gfx.SPRITE_TILES)
        # By hand: tile 1 is solid colour 1 (plane 0 at byte 4r), tile 2 solid
        # colour 2 (plane 1 at byte 4r + 2), in both halves.
        for r in range(16):
            for half in (0, 64):
                self.assertEqual(region[128 + half + 4 * r:128 + half + 4 * r + 4], b"\xff\x00\x00\x00")
                self.assertEqual(region[256 + half + 4 * r:256 + half + 4 * r + 4], b"\x00\x00\xff\x00")
        for t in range(gfx.SPRITE_TILES):
            self.assertEqual(decode_sprite_tile(region[128 * t:128 * t + 128]), gfx.sprite_tile(t), "tile %d" % t)
        self.assertNotEqual(gfx.sprite_tile(gfx.T_FLAG), [row[::-1] for row in gfx.sprite_tile(gfx.T_FLAG)],
                            "the flag tile shows a horizontal flip")

    def test_game_text_rom(self):
        gfx, _ = generators()
        data = rom("vxt-text.rom")
        self.assertEqual(len(data), 32 * gfx.GAMETEXT_TILES)
        for t in range(gfx.GAMETEXT_TILES):
            self.assertEqual(decode_text_tile(data[32 * t:32 * t + 32]), gfx.game_text_tile(t), "tile %d" % t)
        self.assertNotEqual(data[32 * 0x41:32 * 0x42], rom("systext.rom")[32 * 0x41:32 * 0x42])

    def sample_table(self):
        with open(os.path.join(ARGS.roms, "..", "samples.inc")) as f:
            text = f.read()
        rows = re.findall(r"\.dw\s+(0x[0-9A-F]+), (0x[0-9A-F]+)(?:, (0x[0-9A-F]+))?", text)
        return [tuple(int(x, 16) for x in row if x) for row in rows]

    def test_adpcm_samples_decode_to_the_waveforms(self):
        _, samples = generators()
        space = rom("vxt-pcm1.rom") + rom("vxt-pcm2.rom")
        table = self.sample_table()
        layout = samples.layout()
        self.assertEqual(len(table), len(layout))
        for row, s in zip(table, layout):
            first, last = row[0] * 256, (row[1] + 1) * 256
            self.assertEqual(first, s["offset"])
            data = space[first:last]
            decoded = (decode_adpcm_a if s["kind"] == "a" else decode_adpcm_b)(data)
            wave = s["wave"]
            self.assertGreaterEqual(len(decoded), len(wave))
            peak = max(abs(x) for x in wave)
            errors = sorted(abs(a - b) for a, b in zip(decoded, wave))
            rms = math.sqrt(sum(e * e for e in errors) / len(errors))
            self.assertLess(rms, 0.04 * peak, s["name"])
            self.assertLess(errors[int(0.95 * len(errors))], 0.10 * peak, s["name"])
            limit = 2047 if s["kind"] == "a" else 32767
            self.assertLess(max(abs(x) for x in decoded), limit, "%s never needs clamping" % s["name"])
            if s["kind"] == "b":
                self.assertEqual(row[2], samples.delta_n(s["rate"]))

    def test_descriptor_names_the_built_files(self):
        path = os.path.join(ARGS.src, "recompiled", "testcart", "testcart_descriptor.cpp")
        with open(path) as f:
            text = f.read()
        names = re.findall(r'"(vxt-[a-z0-9-]+\.rom)"', text)
        self.assertEqual(len(names), 10)
        for n in names:
            self.assertTrue(os.path.isfile(os.path.join(ARGS.roms, n)), n)
        pieces = re.findall(r'\{\s*\.file = "([^"]+)", \.src_offset = (\w+), \.dst_offset = (\w+), '
                            r'\.length = (\w+), \.byteswap = (\d)\s*\}', text)
        self.assertEqual(len(pieces), 2)
        program_size = int(re.search(r"\.program_size = (\w+)", text).group(1), 0)
        self.assertEqual(program_size, sum(int(p[3], 0) for p in pieces))
        for name, src, dst, length, swap in pieces:
            self.assertEqual(len(rom(name)), int(length, 0), name)
            self.assertEqual(swap, "1")
        sprite_size = int(re.search(r"\.sprite_size = (\w+)", text).group(1), 0)
        self.assertEqual(sprite_size, sum(len(rom("vxt-obj%d.rom" % k)) for k in range(1, 5)))


class CpuPrograms(unittest.TestCase):
    def test_each_program_has_its_rom_and_results(self):
        names = ARGS.cpu_tests.split(",")
        self.assertGreaterEqual(len(names), 8)
        for name in names:
            d = os.path.join(ARGS.cpu, name)
            with open(os.path.join(d, "vxt-prog1.rom"), "rb") as f:
                p = unswap(f.read())
            self.assertEqual(len(p), 0x100000)
            self.assertEqual(p[0x100:0x104], b"VXTC", name)
            self.assertEqual(be32(p, 4), be32(p, 0x104), name)
            self.assertEqual(be32(p, 0), 0x10D000, name)
            for v in range(2, 64):
                t = be32(p, 4 * v)
                self.assertTrue(0x100 <= t < 0x100000 and t % 2 == 0, "%s: vector %d" % (name, v))
            for other in ("vxt-prog2.rom", "vxt-obj1.rom", "sysbios-e2.rom", "vxt-pcm2.rom"):
                self.assertTrue(os.path.isfile(os.path.join(d, other)), "%s: %s" % (name, other))
            with open(os.path.join(d, "expected.txt")) as f:
                lines = f.read().split("\n")
            self.assertEqual(lines[-1], "")
            self.assertTrue(0 < len(lines) - 1 <= 1020, name)
            for line in lines[:-1]:
                self.assertRegex(line, r"^[0-9A-F]{8}$", name)

    def test_host_oracles_agree_with_their_expected_files(self):
        for item in ARGS.oracle:
            name, exe = item.split("=", 1)
            with tempfile.TemporaryDirectory() as tmp:
                out = os.path.join(tmp, "out.txt")
                subprocess.run(ARGS.emulator + [exe, out], check=True)
                with open(out) as f:
                    fresh = f.read()
            with open(os.path.join(ARGS.cpu, name, "expected.txt")) as f:
                self.assertEqual(fresh, f.read(), name)

    def test_oracle_values_are_the_known_ones(self):
        # A few values anyone can check, so a broken oracle cannot pass.
        def values(name):
            with open(os.path.join(ARGS.cpu, name, "expected.txt")) as f:
                return [int(x, 16) for x in f.read().split()]
        rec = values("recurse")
        self.assertEqual(rec[:6], [0, 3, 21, 144, 987, 6765])     # fib 0, 4, ..., 20
        self.assertEqual(rec[6:8], [9, 61])                        # ack(2,3), ack(3,3)
        self.assertEqual(rec[8], 1023)                             # hanoi(10) moves
        self.assertEqual(rec[10], 720)                             # 6! permutations
        self.assertEqual(rec[12:14], [21, 65535])                  # gcds
        sw = values("switch")
        self.assertEqual(sw[0], 479001600)                         # 12!
        self.assertEqual(sw[4], 0xDEAD)                            # bad opcode
        ar = values("arith")
        self.assertEqual(ar[0:1], [0])                             # 0 * 0
        self.assertEqual(values("sort")[0], 1)                     # sorted

    def test_oracle_rejects_a_bad_command_line(self):
        exe = ARGS.oracle[0].split("=", 1)[1]
        self.assertEqual(subprocess.run(ARGS.emulator + [exe], capture_output=True).returncode, 2)
        r = subprocess.run(ARGS.emulator + [exe, "/nonexistent-dir/x.txt"], capture_output=True, text=True)
        self.assertEqual(r.returncode, 1)
        self.assertIn("cannot write", r.stderr)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--roms", required=True)
    parser.add_argument("--cpu", required=True)
    parser.add_argument("--src", required=True)
    parser.add_argument("--cpu-tests", required=True)
    parser.add_argument("--oracle", action="append", default=[])
    parser.add_argument("--emulator", default="", help="runs the oracles (wine for a Windows build)")
    ARGS, rest = parser.parse_known_args()
    ARGS.emulator = [ARGS.emulator] if ARGS.emulator else []
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
