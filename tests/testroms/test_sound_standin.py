"""Runs our two sound programs on the stand-in Z80 (z80_standin.py): the
command protocol through the latches and the NMI, and the chip registers
each command writes.

    test_sound_standin.py --roms DIR --samples FILE
"""
import argparse
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import z80_standin  # noqa: E402

ARGS = None


def board(name):
    with open(os.path.join(ARGS.roms, name), "rb") as f:
        b = z80_standin.SoundBoard(f.read())
    b.run(3000)                          # start-up
    return b


def regs(writes, part):
    return [(r, v) for p, r, v in writes if p == part]


class Driver(unittest.TestCase):
    def sample_rows(self):
        with open(ARGS.samples) as f:
            text = f.read()
        rows = re.findall(r"\.dw\s+(0x[0-9A-F]+), (0x[0-9A-F]+)(?:, (0x[0-9A-F]+))?", text)
        return [tuple(int(x, 16) for x in row if x) for row in rows]

    def test_start_up_silences_the_chip_and_sets_the_voice(self):
        b = board("vxt-sound.rom")
        part0 = regs(b.writes, 0)
        for ch in (0x01, 0x02, 0x05, 0x06):
            self.assertIn((0x28, ch), part0)                      # keys off
        self.assertIn((0x07, 0x3F), part0)                        # SSG muted
        self.assertIn((0xB1, 0x07), part0)                        # algorithm 7
        self.assertIn((0xB5, 0xC0), part0)
        self.assertIn((0x00, 0xBF), regs(b.writes, 1))            # ADPCM-A dumped
        self.assertEqual(b.nmi_enable, 1)

    def test_ping_tells_the_programs_apart(self):
        self.assertEqual(board("syssound.rom").send(0x01)[0], 0x53)
        self.assertEqual(board("vxt-sound.rom").send(0x01)[0], 0x43)

    def test_a_command_sent_before_the_nmi_is_enabled_still_arrives(self):
        with open(os.path.join(ARGS.roms, "vxt-sound.rom"), "rb") as f:
            b = z80_standin.SoundBoard(f.read())
        b.command(0x01)
        b.run(3000)
        self.assertEqual(b.reply, 0x43)

    def test_fm_note(self):
        reply, writes = board("vxt-sound.rom").send(0x15)       # A4
        self.assertEqual(reply, 0x15)
        self.assertEqual(regs(writes, 0), [(0x28, 0x01), (0xA5, 0x24), (0xA1, 0x0E), (0x28, 0xF1)])
        reply, writes = board("syssound.rom").send(0x17)        # C5 on the system's too
        self.assertEqual(regs(writes, 0), [(0x28, 0x01), (0xA5, 0x24), (0xA1, 0xD3), (0x28, 0xF1)])
        reply, writes = board("vxt-sound.rom").send(0x18)
        self.assertEqual((reply, regs(writes, 0)), (0x18, [(0x28, 0x01)]))
        self.assertEqual(board("vxt-sound.rom").send(0x19)[0], 0xEE)

    def test_ssg(self):
        reply, writes = board("vxt-sound.rom").send(0x25)       # A4: period 284
        self.assertEqual(reply, 0x25)
        self.assertEqual(regs(writes, 0), [(0x00, 284 & 0xFF), (0x01, 284 >> 8), (0x08, 0x0C), (0x07, 0x3E)])
        reply, writes = board("vxt-sound.rom").send(0x28)
        self.assertIn((0x07, 0x37), regs(writes, 0))
        self.assertIn((0x08, 0x10), regs(writes, 0))
        self.assertEqual(board("vxt-sound.rom").send(0x2F)[1], [(0, 0x07, 0x3F)])

    def test_adpcm_a_plays_the_table_s_sample_on_the_channel(self):
        rows = self.sample_rows()
        for ch in range(6):
            reply, writes = board("vxt-sound.rom").send(0x30 + ch)
            self.assertEqual(reply, 0x30 + ch)
            first, last = rows[ch % 3]
            part1 = dict(regs(writes, 1))
            self.assertEqual(part1[0x10 + ch] | part1[0x18 + ch] << 8, first)
            self.assertEqual(part1[0x20 + ch] | part1[0x28 + ch] << 8, last)
            self.assertEqual(part1[0x08 + ch], 0xDF)
            self.assertEqual(regs(writes, 1)[-1], (0x00, 1 << ch))     # key on last
        self.assertEqual(board("vxt-sound.rom").send(0x36)[0], 0xEE)
        self.assertEqual(board("syssound.rom").send(0x30)[0], 0xEE)

    def test_adpcm_b(self):
        rows = self.sample_rows()
        for k in range(2):
            reply, writes = board("vxt-sound.rom").send(0x40 + k)
            self.assertEqual(reply, 0x40 + k)
            first, last, delta = rows[3 + k]
            part0 = regs(writes, 0)
            d = dict(part0)
            self.assertEqual(d[0x12] | d[0x13] << 8, first)
            self.assertEqual(d[0x14] | d[0x15] << 8, last)
            self.assertEqual(d[0x19] | d[0x1A] << 8, delta)
            self.assertEqual(part0[0], (0x10, 0x01))                # reset first
            self.assertEqual(part0[-1], (0x10, 0x80))               # start last
        self.assertEqual(board("syssound.rom").send(0x40)[0], 0xEE)

    def test_silence_status_and_timer(self):
        b = board("vxt-sound.rom")
        self.assertEqual(b.send(0x02)[0], 0x02)
        self.assertEqual(b.send(0x03)[0], 0x80)
        self.assertEqual(b.send(0x09)[0], 0x80)                    # no ticks yet
        reply, writes = b.send(0x08)
        self.assertEqual(regs(writes, 0), [(0x26, 0x00), (0x27, 0x2A)])
        b.run(5000)
        ticks = b.send(0x09)[0]
        self.assertGreater(ticks & 0x7F, 3)
        self.assertEqual(ticks & 0x80, 0x80)
        self.assertEqual(b.send(0x77)[0], 0xEE)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--roms", required=True)
    parser.add_argument("--samples", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
