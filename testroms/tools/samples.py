"""The synthesized samples of the test cartridge and their place in the sample ROMs."""
import math

A_RATE = 8000000 // 432        # the ADPCM-A playback rate of an 8 MHz chip
FM_RATE = 8000000 / 144        # ADPCM-B's delta-N is relative to this
BLOCK = 256                    # start and end addresses count 256-byte blocks
PCM_ROM_BYTES = 0x10000        # each sample ROM file


def _lcg(seed):
    while True:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        yield seed


def _beep():
    n = A_RATE // 4
    return [int(1400 * math.exp(-6.0 * i / n) * math.sin(2 * math.pi * 1000 * i / A_RATE)) for i in range(n)]


def _snare():
    n = A_RATE // 5
    r = _lcg(7)
    out, prev = [], 0.0
    for i in range(n):
        white = (next(r) >> 8) % 2001 - 1000
        prev = 0.6 * prev + 0.4 * white              # soften the top end a little
        out.append(int(1.3 * prev * math.exp(-8.0 * i / n)))
    return out


def _kick():
    n = (A_RATE * 3) // 10
    out, phase = [], 0.0
    for i in range(n):
        f = 150.0 - 100.0 * i / n
        phase += 2 * math.pi * f / A_RATE
        out.append(int(1500 * math.exp(-4.0 * i / n) * math.sin(phase)))
    return out


def _tone(rate):
    n = rate // 2
    out = []
    for i in range(n):
        t = i / rate
        vib = 1.0 + 0.01 * math.sin(2 * math.pi * 5 * t)
        env = min(1.0, 20 * t) * (1.0 - i / n)
        out.append(int(20000 * env * math.sin(2 * math.pi * 440 * vib * t)))
    return out


def _chord(rate):
    n = rate // 2
    return [int(7000 * (1.0 - i / n) * sum(math.sin(2 * math.pi * f * i / rate) for f in (440.0, 554.37, 659.25)))
            for i in range(n)]


# (name, kind, rate, waveform function)
SAMPLES = [
    ("beep", "a", A_RATE, _beep),
    ("snare", "a", A_RATE, _snare),
    ("kick", "a", A_RATE, _kick),
    ("tone", "b", 22050, lambda: _tone(22050)),
    ("chord", "b", 16000, lambda: _chord(16000)),
]


def layout():
    """Where each sample goes: ADPCM-A samples in the first ROM, ADPCM-B in
    the second, each starting on a block. Returns a list of dicts with the
    waveform, the byte offset in the joined sample space and the padded length."""
    out = []
    offsets = {"a": 0, "b": PCM_ROM_BYTES}
    for name, kind, rate, fn in SAMPLES:
        wave = fn()
        nbytes = (len(wave) + 1) // 2
        padded = (nbytes + BLOCK - 1) // BLOCK * BLOCK
        out.append({"name": name, "kind": kind, "rate": rate, "wave": wave,
                    "offset": offsets[kind], "bytes": padded})
        offsets[kind] += padded
    for kind, base in (("a", 0), ("b", PCM_ROM_BYTES)):
        assert offsets[kind] - base <= PCM_ROM_BYTES, "samples overflow their ROM"
    return out


def delta_n(rate):
    return round(rate * 65536 / FM_RATE)
