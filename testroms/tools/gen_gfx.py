"""Writes the graphics files of the test ROM set into a directory."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gfx  # noqa: E402


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_gfx.py OUTPUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    write("systext.rom", gfx.text_rom(gfx.system_text_tile, gfx.SYSTEXT_TILES))
    write("vxt-text.rom", gfx.text_rom(gfx.game_text_tile, gfx.GAMETEXT_TILES))
    write("sysshrink.rom", gfx.shrink_table())
    region = gfx.sprite_region()
    size = 2 * gfx.SPRITE_PAIR_BYTES
    for p in range(gfx.SPRITE_PAIRS):
        even, odd = gfx.split_pair(region[p * size:(p + 1) * size])
        write("vxt-obj%d.rom" % (2 * p + 1), even)
        write("vxt-obj%d.rom" % (2 * p + 2), odd)


if __name__ == "__main__":
    main()
