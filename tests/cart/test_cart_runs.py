"""Runs the test cartridge's program headless on the test ROM set and checks
its screenshots and its WAV file against what each screen is defined to
show: text decoded with the fonts' own pixel art (testroms/tools/gfx.py),
sprites against their tiles, colours from the palette words the cartridge
writes, tones by their frequencies.

    test_cart_runs.py --program TESTCART --roms DIR --cpu DIR --cpu-tests a,b --src ROOT
"""
import argparse
import array
import datetime
import glob
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave
import zlib

ARGS = None
gfx = None

WIDTH, HEIGHT = 320, 224
AUDIO_RATE = 55555
FRAME_RATE = 59.185606


# ---- running the program ----

def run(rom_dir, frames, screenshots=(), script=None, wav=False, extra=()):
    """Runs the program; returns ({frame: image}, wav samples or None, stderr)."""
    with tempfile.TemporaryDirectory() as tmp:
        cmd = ARGS.emulator + [ARGS.program, "--rom-path", rom_dir, "--headless", "--frames", str(frames)]
        for f in screenshots:
            cmd += ["--screenshot", "%d:%s" % (f, os.path.join(tmp, "%d.png" % f))]
        if script is not None:
            path = os.path.join(tmp, "script.input")
            if os.path.exists(script):
                path = script
            else:
                with open(path, "w") as f:
                    f.write(script)
            cmd += ["--input", path]
        if wav:
            cmd += ["--wav", os.path.join(tmp, "out.wav")]
        cmd += list(extra)
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=600)
        if p.returncode != 0:
            raise AssertionError("%s exited with %d:\n%s" % (cmd, p.returncode, p.stderr))
        images = {f: read_png(os.path.join(tmp, "%d.png" % f)) for f in screenshots}
        samples = read_wav(os.path.join(tmp, "out.wav")) if wav else None
        return images, samples, p.stderr


def read_png(path):
    """8-bit RGB PNG -> list of rows, each a list of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, size = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 2), "not 8-bit RGB"
            size = (w, h)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h = size
    raw = zlib.decompress(idat)
    stride = 3 * w
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride if kind else 0):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[3 * x:3 * x + 3]) for x in range(w)])
        prev = line
    return rows


def read_wav(path):
    with wave.open(path) as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, AUDIO_RATE)
        a = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        a.byteswap()
    return a[0::2], a[1::2]


# ---- colours ----

def colour(word):
    """The pixel of a palette word."""
    out = []
    for shift, lsb in ((8, 14), (4, 13), (0, 12)):
        c5 = ((word >> shift) & 15) << 1 | (word >> lsb) & 1
        c6 = c5 << 1 | (0 if word & 0x8000 else 1)
        out.append(c6 * 255 // 63)
    return tuple(out)


def rgb(r, g, b):
    """The cartridge's rgb(): 5-bit channels to a palette word."""
    return ((r >> 1) << 8) | ((g >> 1) << 4) | (b >> 1) | ((r & 1) << 14) | ((g & 1) << 13) | ((b & 1) << 12)


BACKDROP = {0: colour(rgb(0, 0, 6)), 1: colour(rgb(0, 6, 0))}


# ---- text and tiles ----

def signature(cells):
    """Colours (or colour indexes) renumbered in order of first appearance:
    two blocks with equal signatures differ only by a one-to-one recolouring."""
    seen, out = {}, []
    for v in cells:
        out.append(seen.setdefault(v, len(seen)))
    return tuple(out)


# Glyph masks of both fonts. Column 0 of every glyph is blank, so each
# pixel row of a text cell shows its background there, which lets a glyph be
# read over a backdrop that changes from one line to the next.
FONT = {}


def build_font():
    for name, tile in (("system", gfx.system_text_tile), ("cartridge", gfx.game_text_tile)):
        for code in range(0x21, 0x7F):
            rows = tile(code)
            assert all(row[0] == 0 for row in rows)
            mask = tuple(int(v != 0) for row in rows for v in row)
            if any(mask):
                FONT.setdefault(mask, (chr(code).upper(), name))


def block(img, x, y, w, h):
    return [img[y + j][x + i] for j in range(h) for i in range(w)]


def cell(img, col, row):
    """The 8x8 pixels of text cell (col, row); row 2 is the top of the picture."""
    return block(img, 8 * col, 8 * row - 16, 8, 8)


def text_row(img, row, fonts=None):
    out = []
    for col in range(40):
        px = cell(img, col, row)
        mask = tuple(int(px[i] != px[i & ~7]) for i in range(64))
        if not any(mask):
            out.append(" ")
            continue
        hit = FONT.get(mask)
        if hit and fonts is not None:
            fonts.add(hit[1])
        out.append(hit[0] if hit else "?")
    return "".join(out)


def screen_text(img, fonts=None):
    return {r: text_row(img, r, fonts) for r in range(2, 30)}


def sprite_pixels(tile, flip=0):
    rows = gfx.sprite_tile(tile)
    if flip & 1:
        rows = [list(reversed(r)) for r in rows]
    if flip & 2:
        rows = list(reversed(rows))
    return rows


def picture_pixels(first_tile, columns=4, tiles_high=4):
    """A chain of `columns` sprites of `tiles_high` tiles, tile first + 4c + r."""
    rows = []
    for r in range(tiles_high):
        tiles = [sprite_pixels(first_tile + 4 * c + r) for c in range(columns)]
        for y in range(16):
            rows.append([v for t in tiles for v in t[y]])
    return rows


SHRINK_ORDER = [7, 13, 3, 9, 1, 15, 5, 11, 0, 8, 6, 14, 2, 12, 4, 10]   # pixel k drawn when F >= T[k]


def shrunk_picture(first_tile, h, v):
    """A 4x4-tile chain with horizontal shrink h and vertical shrink v, 64 lines:
    line i shows slot/row (i * 256) // (v + 1) while i <= v, a blank slot after."""
    rows = []
    for i in range(64):
        b = (i * 256) // (v + 1) if i <= v else 0xFF
        slot, r = b >> 4, b & 15
        row = []
        for c in range(4):
            src = sprite_pixels(first_tile + 4 * c + slot)[r] if slot < 4 else [0] * 16
            row += [src[k] for k in range(16) if h >= SHRINK_ORDER[k]]
        rows.append(row)
    return rows


def matches(img, x, y, pixels, backdrop):
    """The picture at (x, y) is `pixels` recoloured one to one, colour index 0
    showing the backdrop."""
    h, w = len(pixels), len(pixels[0])
    got = block(img, x, y, w, h)
    want = [v for row in pixels for v in row]
    if any((p == backdrop) != (v == 0) for p, v in zip(got, want)):
        return False
    return signature(got) == signature(want)


# ---- sound ----

def window(samples, f0, f1):
    return samples[int(f0 * AUDIO_RATE / FRAME_RATE):int(f1 * AUDIO_RATE / FRAME_RATE)]


def rms(s):
    return math.sqrt(sum(x * x for x in s) / len(s)) if s else 0.0


def crossing_frequency(s):
    """Frequency from the rising zero crossings, the mean removed."""
    mean = sum(s) / len(s)
    ups = [i for i in range(1, len(s)) if s[i - 1] - mean < 0 <= s[i] - mean]
    if len(ups) < 2:
        return 0.0
    return (len(ups) - 1) * AUDIO_RATE / (ups[-1] - ups[0])


def magnitude(s, f):
    k = 2 * math.cos(2 * math.pi * f / AUDIO_RATE)
    s1 = s2 = 0.0
    for x in s:
        s1, s2 = x + k * s1 - s2, s1
    return math.sqrt(max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / len(s)


NOTES = [261.63, 293.66, 329.63, 349.23, 392.00, 440.00, 493.88, 523.25]   # C4 .. C5


def presses(*items):
    """Input script text from (frame, buttons) pairs."""
    return "".join("%d %s\n" % item for item in items)


def to_screen(n):
    """Presses of P1 START from frame 30 that reach screen n; returns (script lines, frame)."""
    items = [(30 + 15 * i, "start") for i in range(n)]
    return items, 30 + 15 * n


# ---- tests ----

class Boot(unittest.TestCase):
    def test_the_system_boots_and_hands_over_to_the_cartridge(self):
        frames = list(range(8, 31))
        images, _, err = run(ARGS.roms, 32, frames)
        self.assertIn("[varnixrecomp] vxtest:", err)
        boot = [f for f in frames
                if text_row(images[f], 3).strip() == "VARNIX TEST SYSTEM 1.0"
                and text_row(images[f], 5).strip() == "WORK RAM OK"
                and text_row(images[f], 6).strip() == "SOUND OK"
                and text_row(images[f], 8).strip() == "VARNIX TEST CARTRIDGE"]
        self.assertTrue(boot, "no frame shows the system's boot lines and the cartridge's title")
        menu = [f for f in frames if text_row(images[f], 3).split() == ["SCREEN", "0", "MENU"]]
        self.assertTrue(menu, "the cartridge's menu never shows")
        self.assertLess(boot[0], menu[0])
        fonts = set()
        rows = screen_text(images[frames[-1]], fonts)
        self.assertEqual(fonts, {"cartridge"}, "the hand-over selects the cartridge's text tiles")
        self.assertEqual(rows[2].strip(), "VARNIX TEST CARTRIDGE")
        for i, name in enumerate(["SPRITES", "SPRITE EDGES", "TEXT LAYER", "RASTER", "INPUTS", "SOUND",
                                  "BANKS AND VECTORS", "BACKUP RAM AND WATCHDOG", "CALENDAR"]):
            self.assertEqual(rows[6 + i].strip(), "%d %s" % (i + 1, name))
        self.assertEqual(rows[17].split(), ["SYSTEM", "VERSION", "0100"])   # d0 at the hand-over
        self.assertEqual(rows[18].split(), ["BOOT", "COUNT", "1"])
        self.assertEqual(rows[29].strip(), "START: NEXT  SELECT: BACK")
        self.assertEqual(images[frames[-1]][223][319], BACKDROP[0])

    def test_each_cpu_program_shows_its_count_and_checksum(self):
        for name in ARGS.cpu_tests:
            with self.subTest(program=name):
                d = os.path.join(ARGS.cpu, name)
                with open(os.path.join(d, "expected.txt")) as f:
                    values = [int(x, 16) for x in f.read().split()]
                checksum = 0
                for v in values:
                    checksum = (((checksum << 1) | (checksum >> 31)) & 0xFFFFFFFF) ^ v
                # The cartridge's routines are made from the cartridge's own
                # program ROM, so another program runs in the interpreter.
                images, _, _ = run(d, 200, [199], extra=("--interp",))
                rows = screen_text(images[199])
                self.assertEqual(rows[3].strip(), "VARNIX CPU TEST")
                self.assertEqual(rows[5].split(), ["COUNT", "%04X" % len(values)])
                self.assertEqual(rows[6].split(), ["CHECKSUM", "%08X" % checksum])


class NoCartridge(unittest.TestCase):
    def test_the_system_says_so_and_keeps_the_watchdog_fed(self):
        with tempfile.TemporaryDirectory() as d:
            for name in os.listdir(ARGS.roms):
                if name != "vxt-prog1.rom":
                    os.symlink(os.path.join(os.path.abspath(ARGS.roms), name), os.path.join(d, name))
            with open(os.path.join(d, "vxt-prog1.rom"), "wb") as f:
                f.write(bytes(0x100000))        # no "VXTC" header
            frames = list(range(40, 200, 4))
            images, _, _ = run(d, 200, frames)
        for f in frames:                        # a reset would blank the screen for a while
            rows = screen_text(images[f])
            self.assertEqual(rows[3].strip(), "VARNIX TEST SYSTEM 1.0", "frame %d" % f)
            self.assertEqual(rows[5].strip(), "WORK RAM OK")
            self.assertEqual(rows[8].strip(), "NO CARTRIDGE", "frame %d" % f)


class Tour(unittest.TestCase):
    """testroms/tour.input: every screen and its buttons."""
    SHOTS = [50, 51, 70, 80, 90, 120, 160, 200, 260, 300, 340, 400, 401, 415, 465, 522, 542, 555,
             620, 660, 700, 740, 780, 830, 880, 920, 960, 1000, 1080, 1140, 1210]

    @classmethod
    def setUpClass(cls):
        script = os.path.join(ARGS.src, "testroms", "tour.input")
        before = datetime.date.today().isoformat()
        cls.images, cls.wav, _ = run(ARGS.roms, 1220, cls.SHOTS, script=script, wav=True)
        cls.host_dates = {before, datetime.date.today().isoformat()}
        cls.rows = {f: screen_text(img) for f, img in cls.images.items()}

    def test_every_screen_is_reached_in_turn(self):
        expect = {50: "SCREEN 0 MENU", 90: "SCREEN 1 SPRITES", 200: "SCREEN 2 SPRITE EDGES",
                  260: "SCREEN 3 TEXT LAYER", 400: "SCREEN 4 RASTER", 465: "SCREEN 5 INPUTS",
                  620: "SCREEN 6 SOUND", 1000: "SCREEN 7 BANKS AND VECTORS",
                  1080: "SCREEN 8 BACKUP RAM AND WATCHDOG", 1140: "SCREEN 9 CALENDAR",
                  1210: "SCREEN 0 MENU"}
        for f, t in expect.items():
            self.assertEqual(self.rows[f][3][2:2 + len(t)], t, "frame %d" % f)
            self.assertEqual(self.rows[f][2][2:23], "VARNIX TEST CARTRIDGE")

    def test_menu_counts_frames(self):
        a, b = (int(self.rows[f][19].split()[1]) for f in (50, 51))
        self.assertEqual(b - a, 1)

    def test_sprites(self):
        img, bank1 = self.images[90], self.images[120]
        bd = BACKDROP[0]
        self.assertEqual(img[223][319], bd)
        self.assertEqual(bank1[223][319], BACKDROP[1])
        self.assertEqual(self.images[160][223][319], bd)
        self.assertEqual(self.rows[90][26][:17].split(), ["PALETTE", "BANK", "0"])
        self.assertEqual(self.rows[120][26][:17].split(), ["PALETTE", "BANK", "1"])
        # the ball, a chain of four sprites at (16, 40), above the text row over its foot
        self.assertTrue(matches(img, 16, 40, picture_pixels(48)[:48], bd), "ball chain")
        # the same chain shrunk as the screen says (horizontal decimal, vertical hex)
        for f in (70, 80, 90):
            words = self.rows[f][5][24:31].split()
            h, v = int(words[0]), int(words[1], 16)
            pic = shrunk_picture(48, h, v)
            self.assertTrue(matches(self.images[f], 136, 40, pic[:48], BACKDROP[0]),
                            "frame %d: shrink %d %02X" % (f, h, v))
            self.assertEqual(self.images[f][60][136 + 4 * (h + 1)], BACKDROP[0], "the chain ends")
        # the flag without flip, flipped X, Y and XY, each only in its own flip
        for i in range(4):
            for flip in range(4):
                self.assertEqual(matches(img, 16 + 40 * i, 112, sprite_pixels(16, flip), bd), flip == i,
                                 "flag %d drawn with flip %d" % (i, flip))
        # auto-animation: one of the frames of each
        for x, first, count in ((16, 32, 8), (48, 40, 4)):
            self.assertTrue(any(matches(img, x, 152, sprite_pixels(first + k), bd) for k in range(count)),
                            "animation at x %d" % x)
        # the second sprite pair: crate and checkerboard over the ramp
        self.assertTrue(matches(img, 160, 152, picture_pixels(1040), bd), "crate")
        self.assertTrue(matches(img, 240, 152, sprite_pixels(1024), bd), "checkerboard")
        self.assertTrue(matches(img, 240, 168, sprite_pixels(64), bd), "ramp below it")
        # bank 1 shows the same shapes in other colours
        self.assertTrue(matches(bank1, 160, 152, picture_pixels(1040), BACKDROP[1]))
        self.assertNotEqual(bank1[170][170], img[170][170])

    def test_sprite_edges(self):
        img, bd = self.images[200], BACKDROP[0]
        ramp = sprite_pixels(64)
        for y in range(120, 136):
            # sprites 96-99 of the row are not drawn, nor the tall sprite at X 300
            self.assertEqual(img[y][301:320], [bd] * 19, "picture line %d" % y)
        self.assertTrue(matches(img, 285, 120, ramp, bd), "the 96th sprite of the row")
        # the tall sprite on the other lines: ball tile 48 + n in slot n
        for slot in (1, 2, 5):
            self.assertTrue(matches(img, 300, 16 * slot, sprite_pixels(48 + slot), bd), "slot %d" % slot)
        # X 500: its last four columns at the left edge
        checker = [row[12:16] for row in sprite_pixels(1024)]
        self.assertTrue(matches(img, 0, 40, checker, bd), "sprite at X 500")
        self.assertEqual(block(img, 4, 40, 12, 16), [bd] * 192)
        # tile number bits 16-19 beyond the tile count are masked: the crate tile
        # (its lower half lies under a line of text)
        self.assertTrue(matches(img, 16, 168, sprite_pixels(1040)[:8], bd))
        rows = self.rows[200]
        self.assertEqual(rows[14][2:24], "100 SPRITES, 96 A LINE")

    def test_text_layer(self):
        for f, font, driver in ((260, "cartridge", "43"), (300, "system", "53"), (340, "cartridge", "43")):
            fonts = set()
            rows = screen_text(self.images[f], fonts)
            self.assertEqual(fonts, {font}, "frame %d" % f)
            self.assertEqual(rows[24].split(), ["TEXT", "TILES", font.upper()])
            self.assertEqual(rows[25].split(), ["SOUND", "DRIVER", driver])
            for r in range(6):
                want = ""
                for c in range(16):
                    code = 0x20 + 16 * r + c
                    blank = all(v == 0 for row in gfx.glyph_mask(code) for v in row)
                    want += " " if blank else chr(code).upper()
                self.assertEqual(rows[5 + r][4:36:2], want, "text row %d" % r)
            self.assertEqual("".join(rows[5 + i][38] for i in range(6)), "MODULO")
        # the solid blocks in text palette 8: fifteen colours, one per block
        img = self.images[260]
        blocks = [cell(img, 4 + 2 * i, 14) for i in range(16)]
        self.assertEqual(blocks[0], [BACKDROP[0]] * 64)
        for i in range(1, 16):
            self.assertEqual(set(blocks[i]), {colour(rgb((i * 2) & 31, (i * 5) & 31, (31 - i * 2) & 31))}, i)

    def test_raster_bands_from_the_video_timer(self):
        bars = [0x0004, 0x0F00, 0x0F80, 0x0FF0, 0x00F0, 0x00FF, 0x000F, 0x080F, 0x0F0F]
        for f in (400, 401):
            img = self.images[f]
            for line in range(16, 240):
                bar = 0 if line < 80 else min(8, (line - 80) // 16 + 1)
                if line >= 80 and (line - 80) % 16 == 0:
                    continue    # the handler changes the colour during the band's first line
                self.assertEqual(img[line - 16][319], colour(bars[bar]), "frame %d line %d" % (f, line))
        # nine timer interrupts a frame: eight bars and one past the last
        a = int(self.rows[400][24].split()[2])
        b = int(self.rows[415][24].split()[2])
        self.assertEqual(b - a, 9 * 15)
        # the line counter read right after the vertical blank: line 240 or 241
        counter = int(self.rows[400][25].split()[3], 16)
        self.assertIn(counter >> 7, (0x1F0, 0x1F1))
        self.assertEqual(counter & 0x78, 0)

    def test_inputs(self):
        def r(f, row):
            return self.rows[f][row].split()
        self.assertEqual(r(465, 6), ["P1", "U...A..."])
        self.assertEqual(r(465, 7), ["P2", ".....B.."])
        self.assertEqual(r(465, 17), ["RAW", "00002011"])
        self.assertEqual(r(465, 9), ["START", "SELECT", "P1", "OFF", "OFF"])
        self.assertEqual(r(522, 14), ["SERVICE", "ON"])
        self.assertEqual(r(522, 17), ["RAW", "00040000"])
        self.assertEqual(r(542, 15), ["TEST", "ON"])
        self.assertEqual(r(542, 17), ["RAW", "00080000"])
        self.assertEqual(r(555, 6), ["P1", "........"])
        self.assertEqual(r(555, 12), ["COIN", "1", "1"])
        self.assertEqual(r(555, 13), ["COIN", "2", "1"])
        self.assertEqual(r(555, 14), ["SERVICE", "OFF"])
        self.assertEqual(r(555, 15), ["TEST", "OFF"])
        self.assertEqual(r(555, 17), ["RAW", "00000000"])

    def test_sound_screen_commands_and_replies(self):
        self.assertEqual(self.rows[620][12].split(), ["DRIVER", "43"])
        for f, cmd in ((620, "10"), (660, "20"), (700, "30"), (740, "40"), (780, "28"), (830, "08")):
            self.assertEqual(self.rows[f][20].split(), ["LAST", "COMMAND", cmd], "frame %d" % f)
            self.assertEqual(self.rows[f][21].split(), ["REPLY", cmd], "frame %d" % f)
        self.assertEqual(self.rows[880][20].split(), ["LAST", "COMMAND", "09"])
        ticks = int(self.rows[880][21].split()[1], 16)
        # timer B's period is 1152 x 256 Z80 clocks; started at frame 800, read at 860
        self.assertEqual(ticks, 0x80 | (60 * 202752 // 3) // (1152 * 256), "ticks reply %02X" % ticks)
        # ADPCM-A channel 0 and ADPCM-B have both ended by then
        self.assertEqual(self.rows[920][20].split(), ["LAST", "COMMAND", "03"])
        self.assertEqual(self.rows[920][21].split(), ["REPLY", "C1"])
        self.assertEqual(self.rows[960][21].split(), ["REPLY", "02"])

    def test_sound_output(self):
        left, right = self.wav
        self.assertGreaterEqual(len(left), int(1219 * AUDIO_RATE / FRAME_RATE))
        self.assertEqual(max(map(abs, window(left, 20, 598))), 0, "silent before the first note")
        # the silence command at 940: the notes' release, then nothing
        self.assertEqual(max(map(abs, window(left, 1000, 1219))), 0, "silent after the silence command")
        for f0, f1 in ((605, 635), (645, 675), (690, 715), (725, 755), (765, 795), (805, 935)):
            self.assertGreater(rms(window(left, f0, f1)), 100, "sound at frames %d-%d" % (f0, f1))
        self.assertGreater(rms(window(right, 605, 635)), 100)
        # FM channel 1, C4
        fm = window(left, 605, 635)
        peak = magnitude(fm, NOTES[0])
        for other in (246.94, 277.18, 130.81, NOTES[2], NOTES[4]):
            self.assertGreater(peak, 3 * magnitude(fm, other), "FM C4 against %.1f Hz" % other)
        # ADPCM-A sample 0 (a 1 kHz beep) and ADPCM-B sample 0 (440 Hz)
        self.assertGreater(magnitude(window(left, 682, 690), 1000), 4 * magnitude(window(left, 670, 678), 1000))
        self.assertGreater(magnitude(window(left, 722, 740), 440), 4 * magnitude(window(left, 700, 718), 440))

    def test_banks_and_vectors(self):
        rows = self.rows[1000]
        for b in range(4):
            self.assertEqual(rows[6 + 2 * b].split(), ["BANK", str(b), "424E4B3%d" % (b & 1)])
        self.assertEqual(rows[7].split()[-1], "000000A8")
        self.assertEqual(rows[9].split()[-1], "78825239")
        self.assertEqual(rows[11].split()[-1], "000000A8")
        self.assertEqual(rows[13].split()[-1], "78825239")
        sys_rom = open(os.path.join(ARGS.roms, "sysbios-e2.rom"), "rb").read()
        prog = open(os.path.join(ARGS.roms, "vxt-prog1.rom"), "rb").read()

        def long_at(swapped, off):
            return "%08X" % int.from_bytes(bytes([swapped[off + 1], swapped[off], swapped[off + 3], swapped[off + 2]]), "big")
        self.assertEqual(rows[16].split(), ["SYSTEM", long_at(sys_rom, 0), long_at(sys_rom, 0x64), "56585443"])
        self.assertEqual(rows[17].split(), ["OWN", "0010E000", long_at(prog, 0x64), "56585443"])
        self.assertEqual(long_at(sys_rom, 0), "00110000")
        self.assertEqual(rows[19].split(), ["TRAP", "#5", "1"])
        self.assertEqual(rows[20].split(), ["ZERO", "DIVIDE", "1"])
        # the reset's level 3 request was acknowledged by the system before interrupts were on
        self.assertEqual(rows[21].split(), ["LEVEL", "3", "IRQS", "0"])

    def test_backup_ram(self):
        rows = self.rows[1080]
        self.assertEqual(rows[6].split(), ["BOOT", "COUNT", "1"])
        self.assertEqual(rows[7].split(), ["UNLOCKED", "WRITE", "LANDS"])
        self.assertEqual(rows[8].split(), ["LOCKED", "WRITE", "DROPPED"])
        self.assertEqual(rows[10].split(), ["WATCHDOG", "KICKED", "EVERY", "FRAME"])

    def test_calendar_labels(self):
        rows = self.rows[1140]
        date, time = rows[6].split(), rows[7].split()
        self.assertEqual(date[0], "DATE")
        self.assertRegex(date[1], r"^20\d\d-[01]\d-[0-3]\d$")
        self.assertEqual(time[0], "TIME")
        self.assertRegex(time[1], r"^[0-2]\d:[0-5]\d:[0-5]\d$")
        y, m, d = (int(x) for x in date[1].split("-"))
        self.assertEqual(rows[8].split()[1], ["MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"][
            datetime.date(y, m, d).weekday()], "the weekday of the date shown")
        self.assertIn(date[1], self.host_dates, "the host's date when the run began or ended")
        self.assertIn(rows[10].split(), (["TIMING", "PULSE", "0"], ["TIMING", "PULSE", "1"]))


class Paths(unittest.TestCase):
    def test_rom_script_screenshot_and_wav_paths_with_letters_beyond_ascii_and_spaces(self):
        plain, plain_wav, _ = run(ARGS.roms, 91, screenshots=[90], wav=True)
        with tempfile.TemporaryDirectory() as tmp:
            where = os.path.join(tmp, "Läufe mit Ünïcødé ß 日本")
            roms = os.path.join(where, "ROM-Satz für Zarvenhold")
            shutil.copytree(ARGS.roms, roms)
            script = os.path.join(where, "Eingabe ä.input")
            with open(script, "w") as f:
                f.write("# nothing pressed\n")
            shot = os.path.join(where, "Bild 90 é.png")
            sound = os.path.join(where, "Ton ü.wav")
            cmd = ARGS.emulator + [ARGS.program, "--rom-path", roms, "--headless", "--frames", "91",
                                   "--input", script, "--screenshot", "90:" + shot, "--wav", sound]
            p = subprocess.run(cmd, capture_output=True, timeout=600)
            err = p.stderr.decode("utf-8", "replace")
            self.assertEqual(p.returncode, 0, err)
            self.assertIn("[varnixrecomp] frame 90 -> %s\n" % shot, err)
            self.assertEqual(read_png(shot), plain[90])
            self.assertEqual(read_wav(sound), plain_wav)


class Watchdog(unittest.TestCase):
    def test_the_board_resets_when_the_kicks_stop_and_counts_a_second_boot(self):
        # select twice: menu -> 9 -> 8; then A stops the kicks
        script = presses((30, "select"), (45, "select"), (80, "a"))
        images, _, _ = run(ARGS.roms, 200, [70, 84, 199], script=script)
        rows = screen_text(images[70])
        self.assertEqual(rows[3].split()[:2], ["SCREEN", "8"])
        self.assertEqual(rows[6].split(), ["BOOT", "COUNT", "1"])
        stopped = screen_text(images[84])[10].split()
        self.assertEqual(stopped[:3], ["WATCHDOG", "STOPPED,", "FRAMES"])
        self.assertLessEqual(int(stopped[3]), 8)
        rows = screen_text(images[199])
        self.assertEqual(rows[3].split(), ["SCREEN", "0", "MENU"])
        self.assertEqual(rows[18].split(), ["BOOT", "COUNT", "2"])


class Tones(unittest.TestCase):
    def test_ssg_tones_and_noise(self):
        items, f = to_screen(6)
        script = presses(*items, (f + 30, "b"), (f + 70, "b"), (f + 110, "down"), (f + 150, "up"))
        images, (left, _), _ = run(ARGS.roms, f + 200, [f + 60], script=script, wav=True)
        self.assertEqual(screen_text(images[f + 60])[3].split()[:2], ["SCREEN", "6"])
        base = f + 30
        for k, (a, b) in enumerate(((base + 5, base + 35), (base + 45, base + 75))):
            got = crossing_frequency(window(left, a, b))
            self.assertAlmostEqual(got, NOTES[k], delta=NOTES[k] * 0.01, msg="SSG tone %d" % k)
        self.assertLess(rms(window(left, base + 90, base + 115)), 1, "silence command")
        noise = window(left, base + 122, base + 130)
        self.assertGreater(rms(noise), 100)
        self.assertGreater(crossing_frequency(noise), 1500, "noise crosses zero far more often than the tones")


class RootsFiles(unittest.TestCase):
    def test_a_run_that_adds_nothing_leaves_every_tracked_roots_file_as_it_is(self):
        # The merge keeps only addresses, so a comment or an unsorted line
        # in a tracked file would turn every run into a diff.
        paths = sorted(glob.glob(os.path.join(ARGS.src, "recompiled", "*", "roots.txt")) +
                       glob.glob(os.path.join(ARGS.src, "tests", "cart", "roots", "*.txt")))
        self.assertGreater(len(paths), 2)
        with tempfile.TemporaryDirectory() as tmp:
            for path in paths:
                with open(path, "rb") as f:
                    tracked = f.read()
                copy = os.path.join(tmp, "roots.txt")
                with open(copy, "wb") as f:
                    f.write(tracked)
                run(ARGS.roms, 0, extra=["--dump-misses", copy])
                with open(copy, "rb") as f:
                    self.assertEqual(f.read(), tracked, path)


def main():
    global ARGS, gfx
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--roms", required=True)
    parser.add_argument("--cpu", required=True)
    parser.add_argument("--cpu-tests", required=True)
    parser.add_argument("--src", required=True)
    parser.add_argument("--emulator", default="", help="runs the program (wine for a Windows build)")
    ARGS, rest = parser.parse_known_args()
    ARGS.emulator = [ARGS.emulator] if ARGS.emulator else []
    ARGS.cpu_tests = [t for t in ARGS.cpu_tests.split(",") if t]
    sys.path.insert(0, os.path.join(ARGS.src, "testroms", "tools"))
    import gfx as gfx_module
    gfx = gfx_module
    build_font()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
