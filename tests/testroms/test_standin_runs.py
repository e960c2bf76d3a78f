"""Runs the test ROM set on the stand-in 68000 (m68k_standin.py): the system
program's boot and hand-over, each 68000 test program against its expected
values, and the test cartridge's screens.

    test_standin_runs.py --roms DIR --program NAME --cpu DIR
    test_standin_runs.py --roms DIR --cartridge
"""
import argparse
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import m68k_standin as m68k  # noqa: E402

ARGS = None
FRAME = 4000        # instructions between two vertical blanks, the stand-in's default


def unswap(data):
    out = bytearray(len(data))
    out[0::2], out[1::2] = data[1::2], data[0::2]
    return bytes(out)


def load(path):
    with open(path, "rb") as f:
        return unswap(f.read())


def boot(program_path, with_banks=False, with_sound=False):
    roms = ARGS.roms
    prog2 = load(os.path.join(roms, "vxt-prog2.rom")) if with_banks else b""
    sound = None
    if with_sound:
        sound = {}
        for which, name in ((1, "syssound.rom"), (0, "vxt-sound.rom")):
            with open(os.path.join(roms, name), "rb") as f:
                sound[which] = f.read()
    board = m68k.Board(load(program_path), load(os.path.join(roms, "sysbios-e2.rom")), prog2,
                       sound_roms=sound)
    return board, m68k.Cpu(board)


def be32(b, off):
    return int.from_bytes(b[off:off + 4], "big")


class Program(unittest.TestCase):
    def test_results_equal_the_expected_values(self):
        d = os.path.join(ARGS.cpu, ARGS.program)
        board, cpu = boot(os.path.join(d, "vxt-prog1.rom"))
        ram = board.ram
        self.assertTrue(cpu.run(3_000_000, stop_at=lambda c: ram[0xE000:0xE004] == b"RSLT"),
                        "no result block; pc %06X" % cpu.pc)
        # the system program's boot lines are still on the text layer
        self.assertEqual(board.text_row(3).strip(), "VARNIX TEST SYSTEM 1.0")
        self.assertEqual(board.text_row(5).strip(), "WORK RAM OK")
        with open(os.path.join(d, "expected.txt")) as f:
            expected = [int(x, 16) for x in f.read().split()]
        count = be32(ram, 0xE004)
        values = [be32(ram, 0xE010 + 4 * i) for i in range(count)]
        self.assertEqual(values, expected)
        checksum = 0
        for v in expected:
            checksum = (((checksum << 1) | (checksum >> 31)) & 0xFFFFFFFF) ^ v
        self.assertEqual(be32(ram, 0xE008), checksum)
        cpu.run(400_000, stop_at=lambda c: board.text_row(6).startswith("  CHECKSUM  "))
        cpu.run(20_000)
        self.assertEqual(board.text_row(5).split(), ["COUNT", "%04X" % count])
        self.assertEqual(board.text_row(6).split(), ["CHECKSUM", "%08X" % checksum])


class SystemAlone(unittest.TestCase):
    def test_without_a_cartridge_it_says_so_and_keeps_the_watchdog_fed(self):
        board = m68k.Board(b"", load(os.path.join(ARGS.roms, "sysbios-e2.rom")))
        cpu = m68k.Cpu(board)
        cpu.run(1_000_000)
        self.assertEqual(board.text_row(8).strip(), "NO CARTRIDGE")
        self.assertEqual(board.text_row(3).strip(), "VARNIX TEST SYSTEM 1.0")
        self.assertEqual(board.resets, 0)
        self.assertTrue(board.vector_page, "the system's vectors stay selected")


class Cartridge(unittest.TestCase):
    def setUp(self):
        self.board, self.cpu = boot(os.path.join(ARGS.roms, "vxt-prog1.rom"), with_banks=True, with_sound=True)

    def frames(self, n):
        self.cpu.run(FRAME * n)

    def press(self, attr, value, frames=3):
        setattr(self.board, attr, value)
        self.frames(frames)
        setattr(self.board, attr, 0xFF)
        self.frames(30)

    def rows(self):
        return {r: self.board.text_row(r).rstrip() for r in range(2, 30) if self.board.text_row(r).strip()}

    def test_screens(self):
        self.frames(80)
        rows = self.rows()
        self.assertEqual(rows[2].strip(), "VARNIX TEST CARTRIDGE")
        self.assertEqual(rows[3].split(), ["SCREEN", "0", "MENU"])
        self.assertEqual(rows[17].split(), ["SYSTEM", "VERSION", "0100"])
        self.assertEqual(rows[18].split(), ["BOOT", "COUNT", "1"])
        expected = {
            1: "SPRITES", 2: "SPRITE EDGES", 3: "TEXT LAYER", 4: "RASTER", 5: "INPUTS",
            6: "SOUND", 7: "BANKS AND VECTORS", 8: "BACKUP RAM AND WATCHDOG", 9: "CALENDAR",
        }
        seen = {}
        for screen in range(1, 10):
            self.press("system_port", 0xFE)                      # P1 start
            rows = self.rows()
            self.assertEqual(" ".join(rows[3].split()[2:]), expected[screen])
            seen[screen] = rows
            if screen == 3:
                self.assertEqual(rows[24].split(), ["TEXT", "TILES", "CARTRIDGE"])
                self.assertEqual(rows[25].split(), ["SOUND", "DRIVER", "43"])
                self.press("p1_port", 0xEF)                      # A: the system's tiles
                rows = self.rows()
                self.assertEqual(rows[24].split(), ["TEXT", "TILES", "SYSTEM"])
                self.assertEqual(rows[25].split(), ["SOUND", "DRIVER", "53"])
                self.press("p1_port", 0xEF)
            vram = self.board.vram
            if screen == 1:
                self.assertEqual(vram[0x8001], 0x0FFF)                         # F 15, V 255
                self.assertEqual(vram[0x8201], ((496 - 40) << 7) | 4)          # line 40, 4 tiles
                self.assertEqual(vram[0x8401], 16 << 7)
                self.assertEqual([vram[0x8200 + s] for s in (2, 3, 4)], [0x40] * 3)   # chained
                self.assertEqual([vram[64 * s + 1] for s in range(9, 13)], [(19 << 8) | f for f in range(4)])
                self.assertEqual(vram[64 * 13 + 1], (16 << 8) | 8)             # 8-frame animation
                self.assertEqual(vram[64 * 14 + 1], (16 << 8) | 4)             # 4-frame animation
                self.assertEqual([vram[64 * 15 + 2 * r] for r in range(4)], [1040, 1041, 1042, 1043])
                self.assertEqual(self.board.video_mode >> 8, 7)                 # animation speed
            if screen == 2:
                self.assertEqual(vram[0x8200 + 300] & 0x3F, 33)
                self.assertEqual(vram[0x8400 + 301] >> 7, 500)
                self.assertEqual((vram[64 * 302], vram[64 * 302 + 1]), (1040, (18 << 8) | 0xF0))
                on_row = [s for s in range(381) if vram[0x8200 + s] == ((496 - 120) << 7) | 1]
                self.assertEqual(on_row, list(range(100, 200)))
            if screen == 4:
                self.assertEqual(self.board.video_mode & 0xF0, 0xD0)           # irq, at blank, repeat
                self.assertEqual(self.board.timer_reload, 39648)
            if screen == 6:
                before = len(self.board.sound.writes)
                self.press("p1_port", 0xEF)                                     # A: FM note 0
                self.assertEqual(self.rows()[20].split(), ["LAST", "COMMAND", "10"])
                self.assertEqual(self.rows()[21].split(), ["REPLY", "10"])
                self.assertEqual(self.board.sound.writes[before:],
                                 [(0, 0x28, 0x01), (0, 0xA5, 0x22), (0, 0xA1, 0x69), (0, 0x28, 0xF1)])
                self.press("p1_port", 0x7F)                                     # D: ADPCM-B sample 0
                self.assertEqual(self.rows()[20].split(), ["LAST", "COMMAND", "40"])
            if screen == 5:
                self.press("status_port", 0xFE)                                 # coin 1
                self.assertEqual(self.rows()[12].split(), ["COIN", "1", "1"])
                self.board.p1_port = 0xEE                        # up and A held
                self.frames(3)
                self.assertEqual(self.rows()[6].split(), ["P1", "U...A..."])
                self.board.p1_port = 0xFF
                self.frames(3)
        calendar = seen[9]
        self.assertEqual(calendar[6].split(), ["DATE", "2026-12-19"])
        self.assertEqual(calendar[7].split(), ["TIME", "04:05:06"])
        self.assertEqual(calendar[8].split(), ["WEEKDAY", "SAT"])
        banks = seen[7]
        self.assertEqual(banks[7].split()[-1], "000000A8")
        self.assertEqual(banks[9].split()[-1], "78825239")
        self.assertEqual(banks[11].split()[-1], "000000A8")
        self.assertEqual(banks[13].split()[-1], "78825239")
        self.assertEqual(banks[16].split()[1:4], ["00110000", "%08X" % be32(self.board.sys, 0x64), "56585443"])
        self.assertEqual(banks[17].split()[1:4], ["0010E000", "%08X" % be32(self.board.prog, 0x64), "56585443"])
        self.assertEqual(banks[19].split(), ["TRAP", "#5", "1"])
        self.assertEqual(banks[20].split(), ["ZERO", "DIVIDE", "1"])
        backup = seen[8]
        self.assertEqual(backup[7].split()[-1], "LANDS")
        self.assertEqual(backup[8].split()[-1], "DROPPED")
        self.assertEqual(seen[6][12].split(), ["DRIVER", "43"])
        # Back to the watchdog screen, stop the kicks: the board resets, the
        # system boots again and the cartridge counts a second boot.
        self.press("system_port", 0xFD)                                         # P1 select
        self.assertEqual(self.rows()[3].split()[1], "8")
        self.press("p1_port", 0xEF, frames=1)
        self.frames(40)
        self.assertEqual(self.board.resets, 1)
        self.frames(60)
        rows = self.rows()
        self.assertEqual(rows[3].split(), ["SCREEN", "0", "MENU"])
        self.assertEqual(rows[18].split(), ["BOOT", "COUNT", "2"])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--roms", required=True)
    parser.add_argument("--cpu")
    parser.add_argument("--program")
    parser.add_argument("--cartridge", action="store_true")
    ARGS, rest = parser.parse_known_args()
    loader = unittest.defaultTestLoader
    if ARGS.cartridge:
        suite = unittest.TestSuite([loader.loadTestsFromTestCase(SystemAlone),
                                    loader.loadTestsFromTestCase(Cartridge)])
    else:
        suite = loader.loadTestsFromTestCase(Program)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
