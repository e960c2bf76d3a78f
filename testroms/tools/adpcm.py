"""Encoders for the sound chip's two sample formats.

ADPCM-A: 4-bit codes, 12-bit signed accumulator, 49-step table.
ADPCM-B: 4-bit codes, 16-bit signed accumulator, step scaled per code.
Both store two codes a byte, the earlier code in the high nibble. Each
encoder runs the decoder alongside and picks, sample by sample, the code
whose decoded value lands nearest the target.
"""

A_STEPS = [16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80,
           88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337,
           371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282,
           1411, 1552]
A_INDEX_ADJUST = [-1, -1, -1, -1, 2, 5, 7, 9]
B_STEP_SCALE = [57, 57, 57, 57, 77, 102, 128, 153]


def _clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def _a_next(acc, idx, code):
    delta = (A_STEPS[idx] * (2 * (code & 7) + 1)) >> 3
    raw = acc - delta if code & 8 else acc + delta
    return raw, _clamp(idx + A_INDEX_ADJUST[code & 7], 0, 48)


def _b_next(acc, step, code):
    delta = (step * (2 * (code & 7) + 1)) >> 3
    raw = acc - delta if code & 8 else acc + delta
    return raw, _clamp((step * B_STEP_SCALE[code & 7]) >> 6, 127, 24576)


def _encode(samples, state, step_fn, lo, hi):
    """Greedy encode; codes whose result would leave [lo, hi] are avoided so
    that a decoder that wraps and one that saturates agree."""
    acc, s = state
    codes = []
    for target in samples:
        best = None
        for code in range(16):
            raw, ns = step_fn(acc, s, code)
            out_of_range = raw < lo or raw > hi
            err = abs(_clamp(raw, lo, hi) - target)
            key = (out_of_range, err, code)
            if best is None or key < best[0]:
                best = (key, code, _clamp(raw, lo, hi), ns)
        _, code, acc, s = best
        codes.append(code)
    if len(codes) % 2:
        codes.append(0)
    return bytes((codes[i] << 4) | codes[i + 1] for i in range(0, len(codes), 2))


def encode_a(samples):
    """samples: 12-bit signed values (-2048..2047)."""
    return _encode(samples, (0, 0), _a_next, -2048, 2047)


def encode_b(samples):
    """samples: 16-bit signed values."""
    return _encode(samples, (0, 127), _b_next, -32768, 32767)
