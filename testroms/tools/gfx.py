"""Pixel art of the test ROM set and its packing into the board's tile formats.

Every picture is a function from tile number to rows of colour indexes, so
the packer and the checks in tests/testroms/ draw from the same source.
"""

# 5x7 glyphs, bit 4 is the leftmost pixel; ASCII 0x20 to 0x5F.
GLYPHS_5X7 = [
    "00 00 00 00 00 00 00", "04 04 04 04 04 00 04", "0A 0A 00 00 00 00 00",
    "0A 0A 1F 0A 1F 0A 0A", "04 0F 14 0E 05 1E 04", "18 19 02 04 08 13 03",
    "0C 12 14 08 15 12 0D", "04 04 08 00 00 00 00", "02 04 08 08 08 04 02",
    "08 04 02 02 02 04 08", "00 04 15 0E 15 04 00", "00 04 04 1F 04 04 00",
    "00 00 00 00 0C 04 08", "00 00 00 1F 00 00 00", "00 00 00 00 00 0C 0C",
    "00 01 02 04 08 10 00", "0E 11 13 15 19 11 0E", "04 0C 04 04 04 04 0E",
    "0E 11 01 02 04 08 1F", "1F 02 04 02 01 11 0E", "02 06 0A 12 1F 02 02",
    "1F 10 1E 01 01 11 0E", "06 08 10 1E 11 11 0E", "1F 01 02 04 08 08 08",
    "0E 11 11 0E 11 11 0E", "0E 11 11 0F 01 02 0C", "00 0C 0C 00 0C 0C 00",
    "00 0C 0C 00 0C 04 08", "02 04 08 10 08 04 02", "00 00 1F 00 1F 00 00",
    "08 04 02 01 02 04 08", "0E 11 01 02 04 00 04", "0E 11 01 0D 15 15 0E",
    "0E 11 11 11 1F 11 11", "1E 11 11 1E 11 11 1E", "0E 11 10 10 10 11 0E",
    "1C 12 11 11 11 12 1C", "1F 10 10 1E 10 10 1F", "1F 10 10 1E 10 10 10",
    "0E 11 10 17 11 11 0F", "11 11 11 1F 11 11 11", "0E 04 04 04 04 04 0E",
    "07 02 02 02 02 12 0C", "11 12 14 18 14 12 11", "10 10 10 10 10 10 1F",
    "11 1B 15 15 11 11 11", "11 11 19 15 13 11 11", "0E 11 11 11 11 11 0E",
    "1E 11 11 1E 10 10 10", "0E 11 11 11 15 12 0D", "1E 11 11 1E 14 12 11",
    "0F 10 10 0E 01 01 1E", "1F 04 04 04 04 04 04", "11 11 11 11 11 11 0E",
    "11 11 11 11 11 0A 04", "11 11 11 15 15 15 0A", "11 11 0A 04 0A 11 11",
    "11 11 11 0A 04 04 04", "1F 01 02 04 08 10 1F", "0E 08 08 08 08 08 0E",
    "00 10 08 04 02 01 00", "0E 02 02 02 02 02 0E", "04 0A 11 00 00 00 00",
    "00 00 00 00 00 00 1F",
]


def glyph_mask(code):
    """8x8 on/off mask of a character; lower case uses the upper-case glyph."""
    if 0x61 <= code <= 0x7A:
        code -= 0x20
    rows = [[0] * 8 for _ in range(8)]
    if 0x20 <= code <= 0x5F:
        for y, h in enumerate(GLYPHS_5X7[code - 0x20].split()):
            bits = int(h, 16)
            for x in range(5):
                if bits & (0x10 >> x):
                    rows[y][x + 1] = 1
    return rows


def solid(c, n):
    return [[c] * n for _ in range(n)]


# ---- text-layer tiles (8x8) ----

SYSTEXT_TILES = 4096
GAMETEXT_TILES = 512


def system_text_tile(t):
    """System font: glyphs in colour 1; 0x80-0x8F solid blocks of colour t & 15."""
    if 0x20 <= t <= 0x7E:
        return [[v for v in row] for row in glyph_mask(t)]
    if 0x80 <= t <= 0x8F:
        return solid(t & 15, 8)
    return solid(0, 8)


def game_text_tile(t):
    """The cartridge's font: glyphs in colour 1 with a colour-2 shadow below right,
    solid blocks at 0x80-0x8F and dithered ramps at 0x90-0x9F, so that it is
    told apart from the system font at a glance."""
    if 0x20 <= t <= 0x7E:
        m = glyph_mask(t)
        rows = solid(0, 8)
        for y in range(8):
            for x in range(8):
                if m[y][x]:
                    rows[y][x] = 1
                elif y > 0 and x > 0 and m[y - 1][x - 1]:
                    rows[y][x] = 2
        return rows
    if 0x80 <= t <= 0x8F:
        return solid(t & 15, 8)
    if 0x90 <= t <= 0x9F:
        return [[(t & 15) if (x + y) % 2 == 0 else 0 for x in range(8)] for y in range(8)]
    return solid(0, 8)


def pack_text_tile(rows):
    """32 bytes: row k from bytes 16+k, 24+k, k, 8+k (pixel pairs, left pixel in the low nibble)."""
    out = bytearray(32)
    for k in range(8):
        r = rows[k]
        for base, px in ((16, 0), (24, 2), (0, 4), (8, 6)):
            out[base + k] = (r[px] & 15) | ((r[px + 1] & 15) << 4)
    return bytes(out)


def text_rom(tile_fn, count):
    return b"".join(pack_text_tile(tile_fn(t)) for t in range(count))


# ---- sprite tiles (16x16) ----

SPRITE_PAIR_BYTES = 0x10000          # each file of a pair
SPRITE_PAIRS = 2
SPRITE_TILES_PER_PAIR = 2 * SPRITE_PAIR_BYTES // 128
SPRITE_TILES = SPRITE_PAIRS * SPRITE_TILES_PER_PAIR

# Tile numbers the cartridge uses.
T_BLANK, T_FLAG, T_ANIM8, T_ANIM4, T_BALL, T_RAMP = 0, 16, 32, 40, 48, 64
T_CHECKER, T_CRATE = 1024, 1040


def _ball(tx, ty):
    """A shaded disc across 4x4 tiles; (tx, ty) selects the tile."""
    rows = solid(0, 16)
    for y in range(16):
        for x in range(16):
            px, py = tx * 16 + x - 31.5, ty * 16 + y - 31.5
            d2 = px * px + py * py
            if d2 <= 30 * 30:
                lx, ly = px + 12, py + 12          # light from the top left
                shade = int((lx * lx + ly * ly) ** 0.5 / 4)
                rows[y][x] = max(1, min(15, 15 - shade))
    return rows


def _crate(tx, ty):
    rows = solid(0, 16)
    for y in range(16):
        for x in range(16):
            gx, gy = tx * 16 + x, ty * 16 + y
            edge = gx < 3 or gy < 3 or gx > 60 or gy > 60
            diag = abs(gx - gy) < 3 or abs(gx + gy - 63) < 3
            rows[y][x] = 12 if edge else (9 if diag else 5 + (gx // 8 + gy // 8) % 2)
    return rows


def sprite_tile(t):
    """Colour indexes of sprite tile t, 16 rows of 16."""
    if t == T_BLANK:
        return solid(0, 16)
    if 1 <= t <= 15:
        return solid(t, 16)
    if t == T_FLAG:
        # Asymmetric: a flag on a pole in the top left and a dot in the bottom
        # right corner, so every flip shows.
        rows = solid(0, 16)
        for y in range(16):
            rows[y][1] = 15
        for y in range(1, 8):
            for x in range(2, 2 + (14 - 2 * abs(y - 4))):
                rows[y][x] = 2 + (x + y) % 3
        rows[13][13] = rows[13][14] = rows[14][13] = rows[14][14] = 7
        return rows
    if T_ANIM8 <= t < T_ANIM8 + 8:
        # A bar that turns by 22.5 degrees a frame.
        import math
        a = (t - T_ANIM8) * math.pi / 8
        rows = solid(0, 16)
        for y in range(16):
            for x in range(16):
                px, py = x - 7.5, y - 7.5
                along = px * math.cos(a) + py * math.sin(a)
                across = -px * math.sin(a) + py * math.cos(a)
                if abs(across) < 1.6 and abs(along) < 7.5:
                    rows[y][x] = 10 if along > 0 else 4
        return rows
    if T_ANIM4 <= t < T_ANIM4 + 4:
        n = 2 + 2 * (t - T_ANIM4)          # a square that grows
        return [[(6 + (t - T_ANIM4)) if abs(x - 7.5) < n and abs(y - 7.5) < n else 0
                 for x in range(16)] for y in range(16)]
    if T_BALL <= t < T_BALL + 16:
        i = t - T_BALL                      # column-major: 4 tiles per column
        return _ball(i // 4, i % 4)
    if t == T_RAMP:
        return [[1 + (x + y) % 15 for x in range(16)] for y in range(16)]
    if t == T_CHECKER:
        return [[1 if ((x // 4) + (y // 4)) % 2 == 0 else 14 for x in range(16)] for y in range(16)]
    if T_CRATE <= t < T_CRATE + 16:
        i = t - T_CRATE
        return _crate(i // 4, i % 4)
    # Every other tile gets a pattern of its own number, so a misplaced tile
    # in the decode shows up.
    return [[(t * 7 + x * 3 + y * 5 + (t >> 4)) & 15 for x in range(16)] for y in range(16)]


def pack_sprite_tile(rows):
    """128 bytes: right half (columns 8-15) in bytes 0-63, left half in 64-127;
    row r of a half in bytes 4r..4r+3 holding colour bits 0, 2, 1, 3; bit k of
    a byte is column k of the half."""
    out = bytearray(128)
    for half, base in ((1, 0), (0, 64)):
        for r in range(16):
            for k in range(8):
                c = rows[r][half * 8 + k]
                for plane, off in ((0, 0), (2, 1), (1, 2), (3, 3)):
                    if c & (1 << plane):
                        out[base + 4 * r + off] |= 1 << k
    return bytes(out)


def sprite_region():
    return b"".join(pack_sprite_tile(sprite_tile(t)) for t in range(SPRITE_TILES))


def split_pair(region):
    """The even file holds the region's even bytes, the odd file its odd bytes."""
    return bytes(region[0::2]), bytes(region[1::2])


# ---- shrink table ----

def shrink_entry(v, i):
    """Page v maps line i of a sprite's top 256 lines to (slot << 4) | row:
    V + 1 lines are taken evenly from the 256; lines past V fall on slot 15,
    row 15. Page 255 is the identity."""
    if i > v:
        return 0xFF
    return (i * 256) // (v + 1)


def shrink_table():
    return bytes(shrink_entry(v, i) for v in range(256) for i in range(256))
