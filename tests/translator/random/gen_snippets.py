#!/usr/bin/env python3
"""Random 68000 snippets for the comparison of routines with the interpreter.

Each snippet is made from its seed alone and sits in a slot of its own:
random instructions of every family and addressing mode, then an end that
leaves for a STOP. So that every snippet runs to its end, the address
registers keep to known roles: A0-A3 point into work RAM and move only by
small steps, A4-A6 take any value but never address memory, and A7 is
the stack, balanced around subroutine calls. Addresses that a computed
jump or an exception return reaches get a label named root_*, which the
roots step turns into roots for the translator.

  gen_snippets.py snippets OUT.s OUT.inc FIRST_SEED COUNT
  gen_snippets.py roots NM OBJECT OUT.txt    the root_* labels of OBJECT, by NM
  gen_snippets.py show SEED        prints the source of one snippet
"""
import subprocess
import sys

SLOT_BASE = 0x2000
SLOT_SIZE = 0x400
END_STOP = 0x1000
ROM_SIZE = 0x80000
H_RTE = 0xC00100    # the system ROM's handlers (random_sys.s)
H_SUPER = 0xC00130

MASK = (1 << 64) - 1
_state = [0]


def seed_rng(seed):
    _state[0] = seed & MASK


def next64():
    # splitmix64: the same stream on every Python.
    _state[0] = (_state[0] + 0x9E3779B97F4A7C15) & MASK
    z = _state[0]
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
    return z ^ (z >> 31)


def below(n):
    return next64() % n


def pick(seq):
    return seq[below(len(seq))]


def chance(percent):
    return below(100) < percent


def between(lo, hi):
    return lo + below(hi - lo + 1)


DREGS = ['%%d%d' % k for k in range(8)]
PTRS = ['%a0', '%a1', '%a2', '%a3']
SCRATCH = ['%a4', '%a5', '%a6']
AREGS = PTRS + SCRATCH + ['%a7']
CONDS = ['t', 'f', 'hi', 'ls', 'cc', 'cs', 'ne', 'eq', 'vc', 'vs', 'pl', 'mi', 'ge', 'lt', 'gt', 'le']

# Operand classes, one letter a mode: d Dn, a An, i (An), + (An)+, - -(An),
# o d16(An), x d8(An,Xn), w abs.W, l abs.L, p d16(PC), q d8(PC,Xn), # imm.
ALL = 'dai+-oxwlpq#'
DATA = 'di+-oxwlpq#'
MEM_ALT = 'i+-oxwl'
DATA_ALT = 'd' + MEM_ALT
CONTROL = 'ioxwlpq'
CONTROL_ALT = 'ioxwl'


def new_ctx(prefix):
    return {'prefix': prefix, 'busy': set(), 'user': False, 'sub': False, 'depth': 0,
            'body': [], 'tail': [], 'labels': 0, 'families': set()}


def label(ctx, kind):
    ctx['labels'] += 1
    return '%s_%s%d' % (kind, ctx['prefix'], ctx['labels'])


def emit(ctx, line):
    ctx['body'].append('    ' + line)


def put_label(ctx, name):
    ctx['body'].append(name + ':')


def dst_dreg(ctx):
    return pick([d for d in DREGS if d not in ctx['busy']])


def stack_free(ctx):
    # A subroutine leaves A7 alone: its return address is on top.
    return not ctx['sub']


def base_reg(ctx):
    return pick(PTRS + ['%a7']) if stack_free(ctx) and chance(25) else pick(PTRS)


def interesting(size):
    bits = {'b': 8, 'w': 16, 'l': 32}[size]
    top = (1 << bits) - 1
    r = below(8)
    if r == 0:
        return pick([0, 1, top, 1 << (bits - 1), (1 << (bits - 1)) - 1])
    if r == 1:
        return below(16)
    if r == 2:
        return pick([0x09, 0x10, 0x45, 0x99, 0x50, 0x01]) & top
    return next64() & top


def top_byte():
    # Bits 24 to 31 of an address reach no memory; now and then they are set.
    return below(256) << 24 if chance(20) else 0


def disp(lo, hi):
    d = between(lo, hi)
    if not chance(12):
        d &= ~1
    return d


def index_reg():
    r = below(10)
    if r < 6:
        return pick(DREGS) + '.w'
    if r < 8:
        return pick(PTRS) + '.w'
    if r < 9:
        return pick(PTRS) + '.l'
    return pick(DREGS) + '.l'


def operand(ctx, size, modes, write):
    """One operand of the given size from the allowed mode letters."""
    if size == 'b':
        modes = modes.replace('a', '')
    if write:
        modes = modes.replace('p', '').replace('q', '').replace('#', '')
    m = pick(modes)
    if m == 'd':
        return dst_dreg(ctx) if write else pick(DREGS)
    if m == 'a':
        return pick(AREGS)
    if m == 'i':
        return '(%s)' % base_reg(ctx)
    if m == '+':
        return '(%s)+' % base_reg(ctx)
    if m == '-':
        return '-(%s)' % base_reg(ctx)
    if m == 'o':
        return '%d(%s)' % (disp(-96, 96), base_reg(ctx))
    if m == 'x':
        return '%d(%s,%s)' % (disp(-64, 64), base_reg(ctx), index_reg())
    if m == 'w':
        return '(0x%04x).w' % (disp(0, 0xFFFF) & 0xFFFF)
    if m == 'l':
        if not write and chance(30):
            return '(0x%06x).l' % disp(0x100, 0x7FFFF)
        return '(0x%08x).l' % (top_byte() | disp(0x100000, 0x10DFFF))
    if m == 'p':
        return '.%+d(%%pc)' % disp(-64, 200)
    if m == 'q':
        # gas takes a displacement of 0 or -1 here for a branch offset and
        # refuses it: the extension word sits 2 bytes into the instruction,
        # 4 after a MOVEM mask or a bit number.
        d = disp(-90, 90)
        return '.%+d(%%pc,%s)' % (d if d not in (1, 2, 3, 4) else 6, index_reg())
    return '#0x%x' % interesting(size)


def size_wl():
    return pick('wl')


def size_bwl():
    return pick('bwl')


# Families: each emits one instruction or a short structured group.

def f_move(ctx):
    r = below(10)
    if r < 6:
        s = size_bwl()
        emit(ctx, 'move.%s %s,%s' % (s, operand(ctx, s, ALL, False), operand(ctx, s, DATA_ALT, True)))
    elif r < 8:
        s = size_wl()
        emit(ctx, 'movea.%s %s,%s' % (s, operand(ctx, s, ALL, False), pick(SCRATCH)))
    elif r < 9:
        emit(ctx, 'movea.l %s,%s' % (pick(PTRS), pick(PTRS)))
    else:
        emit(ctx, 'moveq #%d,%s' % (between(-128, 127), dst_dreg(ctx)))


def reg_list(regs):
    chosen = [r for r in regs if chance(35)]
    return chosen or [pick(regs)]


def f_movem(ctx):
    if chance(8):
        # An empty register list: the 68000 still forms the address and,
        # for (An)+ and -(An), writes An back unchanged.
        base = pick(PTRS)
        n = int(base[2])
        emit(ctx, pick(['.word 0x%04x,0x0000' % (0x4CD8 + n), '.word 0x%04x,0x0000' % (0x48E0 + n),
                        '.word 0x%04x,0x0000' % (0x4C90 + n), '.word 0x%04x,0x0000' % (0x4890 + n)]))
        return
    s = size_wl()
    if chance(50):
        regs = '/'.join(reg_list(DREGS + AREGS))
        ea = operand(ctx, s, '-' + CONTROL_ALT, True)
        emit(ctx, 'movem.%s %s,%s' % (s, regs, ea))
    else:
        regs = '/'.join(reg_list([d for d in DREGS if d not in ctx['busy']] + SCRATCH))
        ea = operand(ctx, s, '+' + CONTROL, False)
        emit(ctx, 'movem.%s %s,%s' % (s, ea, regs))


def f_movep(ctx):
    s = size_wl()
    base = base_reg(ctx)
    if chance(50):
        emit(ctx, 'movep.%s %d(%s),%s' % (s, disp(-64, 64), base, dst_dreg(ctx)))
    else:
        emit(ctx, 'movep.%s %s,%d(%s)' % (s, pick(DREGS), disp(-64, 64), base))


def f_lea(ctx):
    r = below(10)
    if r < 4:
        ea = pick(['%d(%s)' % (disp(-128, 128), pick(PTRS)), '(%s)' % pick(PTRS),
                   '%d(%s,%s)' % (disp(-64, 64), pick(PTRS), pick(DREGS) + '.w'),
                   '(0x%06x).l' % disp(0x101000, 0x10C000)])
        emit(ctx, 'lea %s,%s' % (ea, pick(PTRS)))
    elif r < 6:
        emit(ctx, 'lea %s,%s' % (operand(ctx, 'l', CONTROL, False), pick(SCRATCH)))
    elif r < 8 and stack_free(ctx):
        emit(ctx, 'pea %s' % operand(ctx, 'l', CONTROL, False))
    elif stack_free(ctx):
        # The frame's saved register must survive to the UNLK: nothing
        # between them uses A7 or the frame register.
        frame = pick(PTRS)
        emit(ctx, 'link %s,#%d' % (frame, -2 * between(0, 16)))
        ctx['sub'] = True
        for _ in range(between(0, 2)):
            simple(ctx, frame)
        ctx['sub'] = False
        emit(ctx, 'unlk %s' % frame)
    else:
        emit(ctx, 'exg %s,%s' % (pick(DREGS), pick(SCRATCH)))


def f_exg(ctx):
    r = below(3)
    if r == 0:
        emit(ctx, 'exg %s,%s' % (dst_dreg(ctx), dst_dreg(ctx)))
    elif r == 1:
        emit(ctx, 'exg %s,%s' % (pick(PTRS), pick(PTRS)))
    else:
        emit(ctx, 'exg %s,%s' % (dst_dreg(ctx), pick(SCRATCH)))


def f_arith(ctx):
    r = below(16)
    op = pick(['add', 'sub'])
    if r < 3:
        s = size_bwl()
        emit(ctx, '%s.%s %s,%s' % (op, s, operand(ctx, s, ALL, False), dst_dreg(ctx)))
    elif r < 5:
        s = size_bwl()
        emit(ctx, '%s.%s %s,%s' % (op, s, pick(DREGS), operand(ctx, s, MEM_ALT, True)))
    elif r < 6:
        s = size_wl()
        emit(ctx, '%sa.%s %s,%s' % (op, s, operand(ctx, s, ALL, False), pick(SCRATCH)))
    elif r < 7:
        emit(ctx, '%sa.w #%d,%s' % (op, disp(-64, 64), pick(PTRS)))
    elif r < 8:
        s = size_bwl()
        emit(ctx, '%si.%s #0x%x,%s' % (op, s, interesting(s), operand(ctx, s, DATA_ALT, True)))
    elif r < 9:
        s = size_bwl()
        dst = operand(ctx, s, DATA_ALT, True) if s == 'b' or chance(70) else pick(PTRS + SCRATCH)
        emit(ctx, '%sq.%s #%d,%s' % (op, s, between(1, 8), dst))
    elif r < 10:
        s = size_bwl()
        if chance(50):
            emit(ctx, '%sx.%s %s,%s' % (op, s, pick(DREGS), dst_dreg(ctx)))
        else:
            emit(ctx, '%sx.%s -(%s),-(%s)' % (op, s, base_reg(ctx), base_reg(ctx)))
    elif r < 12:
        s = size_bwl()
        k = below(4)
        if k == 0:
            emit(ctx, 'cmp.%s %s,%s' % (s, operand(ctx, s, ALL, False), pick(DREGS)))
        elif k == 1:
            s = size_wl()
            emit(ctx, 'cmpa.%s %s,%s' % (s, operand(ctx, s, ALL, False), pick(AREGS)))
        elif k == 2:
            emit(ctx, 'cmpi.%s #0x%x,%s' % (s, interesting(s), operand(ctx, s, DATA_ALT, False)))
        else:
            emit(ctx, 'cmpm.%s (%s)+,(%s)+' % (s, base_reg(ctx), base_reg(ctx)))
    elif r < 14:
        s = size_bwl()
        emit(ctx, '%s.%s %s' % (pick(['neg', 'negx', 'clr', 'tst']), s, operand(ctx, s, DATA_ALT, True)))
    else:
        emit(ctx, '%s %s' % (pick(['ext.w', 'ext.l', 'swap']), dst_dreg(ctx)))


def f_muldiv(ctx):
    if chance(10):
        # 0x80000000 / -1: an overflow, which no host division may decide.
        d = dst_dreg(ctx)
        emit(ctx, 'move.l #0x80000000,%s' % d)
        emit(ctx, 'divs.w #-1,%s' % d)
        return
    op = pick(['mulu', 'muls', 'divu', 'divs'])
    src = '#0' if op.startswith('div') and chance(15) else operand(ctx, 'w', DATA, False)
    emit(ctx, '%s.w %s,%s' % (op, src, dst_dreg(ctx)))


def f_bcd(ctx):
    op = pick(['abcd', 'sbcd'])
    r = below(3)
    if r == 0:
        emit(ctx, '%s %s,%s' % (op, pick(DREGS), dst_dreg(ctx)))
    elif r == 1:
        emit(ctx, '%s -(%s),-(%s)' % (op, base_reg(ctx), base_reg(ctx)))
    else:
        emit(ctx, 'nbcd %s' % operand(ctx, 'b', DATA_ALT, True))


def f_logic(ctx):
    r = below(10)
    s = size_bwl()
    op = pick(['and', 'or'])
    if r < 3:
        emit(ctx, '%s.%s %s,%s' % (op, s, operand(ctx, s, DATA, False), dst_dreg(ctx)))
    elif r < 5:
        emit(ctx, '%s.%s %s,%s' % (op, s, pick(DREGS), operand(ctx, s, MEM_ALT, True)))
    elif r < 6:
        emit(ctx, 'eor.%s %s,%s' % (s, pick(DREGS), operand(ctx, s, DATA_ALT, True)))
    elif r < 8:
        op = pick(['andi', 'ori', 'eori'])
        emit(ctx, '%s.%s #0x%x,%s' % (op, s, interesting(s), operand(ctx, s, DATA_ALT, True)))
    elif r < 9:
        emit(ctx, 'not.%s %s' % (s, operand(ctx, s, DATA_ALT, True)))
    else:
        emit(ctx, '%s.b #0x%x,%%ccr' % (pick(['andi', 'ori', 'eori']), below(256)))


def f_shift(ctx):
    op = pick(['asl', 'asr', 'lsl', 'lsr', 'rol', 'ror', 'roxl', 'roxr'])
    r = below(5)
    s = size_bwl()
    if r < 2:
        emit(ctx, '%s.%s #%d,%s' % (op, s, between(1, 8), dst_dreg(ctx)))
    elif r < 4:
        emit(ctx, '%s.%s %s,%s' % (op, s, pick(DREGS), dst_dreg(ctx)))
    else:
        emit(ctx, '%s.w %s' % (op, operand(ctx, 'w', MEM_ALT, True)))


def f_bit(ctx):
    r = below(10)
    op = pick(['btst', 'bchg', 'bclr', 'bset'])
    write = op != 'btst'
    if r < 3:
        dst = dst_dreg(ctx) if write else pick(DREGS)
        emit(ctx, '%s #%d,%s' % (op, below(32), dst))
    elif r < 5:
        dst = dst_dreg(ctx) if write else pick(DREGS)
        emit(ctx, '%s %s,%s' % (op, pick(DREGS), dst))
    elif r < 7:
        modes = MEM_ALT if write else 'i+-oxwlpq'
        count = '#%d' % below(8) if chance(50) else pick(DREGS)
        emit(ctx, '%s %s,%s' % (op, count, operand(ctx, 'b', modes, write)))
    elif r < 9:
        emit(ctx, 's%s %s' % (pick(CONDS), operand(ctx, 'b', DATA_ALT, True)))
    else:
        emit(ctx, 'tas %s' % operand(ctx, 'b', DATA_ALT, True))


def f_ccr(ctx):
    r = below(3)
    if r == 0:
        emit(ctx, 'move.w %s,%%ccr' % operand(ctx, 'w', DATA, False))
    elif r == 1:
        emit(ctx, 'move.w %%sr,%s' % operand(ctx, 'w', DATA_ALT, True))
    else:
        emit(ctx, '%s.b #0x%x,%%ccr' % (pick(['andi', 'ori', 'eori']), below(256)))


def f_sr(ctx):
    # Supervisor mode only; S stays set and T clear.
    r = below(8)
    bits = below(0x10000) & 0x071F
    if r == 0:
        emit(ctx, 'move.w #0x%04x,%%sr' % (0x2000 | bits))
    elif r == 1:
        emit(ctx, 'andi.w #0x%04x,%%sr' % (0xFFFF ^ bits))
    elif r == 2:
        emit(ctx, 'ori.w #0x%04x,%%sr' % bits)
    elif r == 3:
        emit(ctx, 'eori.w #0x%04x,%%sr' % bits)
    elif r == 4 and stack_free(ctx):
        emit(ctx, 'move.w #0x%04x,-(%%a7)' % (0x2000 | bits))
        emit(ctx, 'move.w (%a7)+,%sr')
    elif r == 5:
        d = dst_dreg(ctx)
        emit(ctx, 'move.w #0x%04x,%s' % (0x2000 | bits, d))
        emit(ctx, 'move.w %s,%%sr' % d)
    elif r == 6:
        emit(ctx, 'move.l %%usp,%s' % pick(PTRS + SCRATCH))
    else:
        emit(ctx, 'move.l %s,%%usp' % pick(PTRS))


def resume_root(ctx):
    # An exception handler returns past the faulting word: a root there.
    put_label(ctx, label(ctx, 'root'))


def f_except(ctx):
    r = below(9)
    if r == 0:
        emit(ctx, 'trap #%d' % below(15))
    elif r == 1:
        emit(ctx, 'trapv')
        resume_root(ctx)
    elif r < 4:
        emit(ctx, 'chk.w %s,%s' % (operand(ctx, 'w', DATA, False), pick(DREGS)))
    elif r == 4:
        emit(ctx, 'illegal')
        resume_root(ctx)
    elif r == 5:
        emit(ctx, '.word 0x%04x' % (0xA000 | below(0x1000)))
        resume_root(ctx)
    elif r == 6:
        emit(ctx, '.word 0x%04x' % (0xF000 | below(0x1000)))
        resume_root(ctx)
    elif r == 7 and not ctx['user']:
        emit(ctx, 'reset')
    else:
        emit(ctx, 'nop')


def f_same(ctx):
    """A7 and same-register forms: source and destination through one register."""
    p = pick(PTRS + ['%a7']) if stack_free(ctx) else pick(PTRS)
    s = size_bwl()
    r = below(12)
    if r == 0:
        emit(ctx, 'move.%s (%s)+,-(%s)' % (s, p, p))
    elif r == 1:
        emit(ctx, 'move.%s -(%s),-(%s)' % (s, p, p))
    elif r == 2:
        emit(ctx, 'move.%s %s,-(%s)' % (size_wl(), p, p))
    elif r == 3:
        emit(ctx, 'cmpm.%s (%s)+,(%s)+' % (s, p, p))
    elif r == 4:
        emit(ctx, '%s.%s -(%s),-(%s)' % (pick(['addx', 'subx']), s, p, p))
    elif r == 5:
        emit(ctx, '%s -(%s),-(%s)' % (pick(['abcd', 'sbcd']), p, p))
    elif r == 6:
        emit(ctx, 'exg %s,%s' % (p, p))
    elif r == 7 and stack_free(ctx):
        regs = reg_list(DREGS + AREGS) + ['%a7']
        emit(ctx, 'movem.%s %s,-(%%a7)' % (size_wl(), '/'.join(sorted(set(regs)))))
    elif r == 8 and stack_free(ctx):
        if chance(50):
            emit(ctx, 'link %%a7,#%d' % (-2 * between(0, 8)))
        else:
            emit(ctx, 'link %a7,#0')
            emit(ctx, 'unlk %a7')
    elif r == 9:
        s = size_wl()
        emit(ctx, '%s.%s %s,%s' % (pick(['adda', 'suba', 'cmpa']), s, p, pick(SCRATCH)))
    elif r == 10:
        d = dst_dreg(ctx)
        emit(ctx, '%s.%s %s,%s' % (pick(['add', 'sub', 'and', 'or', 'eor', 'cmp']), s, d, d))
    else:
        emit(ctx, 'move.b %s,-(%s)' % (pick(DREGS), p))
        emit(ctx, 'move.b (%s)+,%s' % (p, dst_dreg(ctx)))


SIMPLE = ['move', 'arith', 'logic', 'shift', 'bit', 'muldiv', 'bcd', 'ccr', 'exg']


def simple(ctx, keep=None):
    """One instruction that leaves the flow alone (and the register keep)."""
    fam = pick(SIMPLE)
    before = len(ctx['body'])
    FAMILIES[fam](ctx)
    if keep and any(keep in line for line in ctx['body'][before:]):
        del ctx['body'][before:]
        emit(ctx, 'nop')
    ctx['families'].add(fam)


def computed(ctx, op, target, near):
    """JMP or JSR to a label through (An), d16(An) or d8(An,Xn), and when the
    label is a few bytes ahead through d8(PC,Xn) too."""
    reg = pick(SCRATCH)

    def at(offset):  # the label's address plus offset, as a LEA source
        if isinstance(target, int):
            return '(0x%06x).l' % (target + offset)
        return '%s%+d(%%pc)' % (target, offset)

    r = below(4 if near else 3)
    if r == 0:
        emit(ctx, 'lea %s,%s' % (at(0), reg))
        emit(ctx, '%s (%s)' % (op, reg))
    elif r == 1:
        d = disp(-100, 100) & ~1
        emit(ctx, 'lea %s,%s' % (at(-d), reg))
        emit(ctx, '%s %d(%s)' % (op, d, reg))
    elif r == 2:
        index = dst_dreg(ctx)
        k = 2 * between(-60, 60)
        d = 2 * between(-20, 20)
        emit(ctx, 'moveq #%d,%s' % (k, index))
        emit(ctx, 'lea %s,%s' % (at(-k - d), reg))
        emit(ctx, '%s %d(%s,%s.w)' % (op, d, reg, index))
    else:
        # The label lies past this instruction, so the displacement is never 0.
        index = dst_dreg(ctx)
        k = -2 * between(0, 10)
        emit(ctx, 'moveq #%d,%s' % (k, index))
        emit(ctx, '%s %s%+d(%%pc,%s.w)' % (op, target, -k, index))


def f_flow(ctx):
    if ctx['depth'] > 0:
        simple(ctx)
        return
    ctx['depth'] += 1
    r = below(9)
    if r == 0:
        skip = label(ctx, '.Lf')
        emit(ctx, 'b%s.%s %s' % (pick(CONDS[2:]), pick('sw'), skip))
        for _ in range(between(1, 3)):
            simple(ctx)
        put_label(ctx, skip)
    elif r == 1:
        skip = label(ctx, '.Lf')
        emit(ctx, 'bra.%s %s' % (pick('sw'), skip))
        simple(ctx)
        put_label(ctx, skip)
    elif r == 2:
        counter = dst_dreg(ctx)
        head = label(ctx, '.Ll')
        emit(ctx, 'moveq #%d,%s' % (between(0, 4), counter))
        put_label(ctx, head)
        ctx['busy'].add(counter)
        for _ in range(between(1, 3)):
            simple(ctx)
        ctx['busy'].discard(counter)
        emit(ctx, 'db%s %s,%s' % (pick(CONDS), counter, head))
    elif r < 6:
        sub = label(ctx, 'root')
        k = below(4)
        if k == 0:
            emit(ctx, 'bsr.w %s' % sub)
        elif k == 1:
            emit(ctx, 'jsr (%s).l' % sub)
        elif k == 2:
            emit(ctx, 'jsr %s(%%pc)' % sub)
        else:
            computed(ctx, 'jsr', sub, False)
        body = ctx['body']
        ctx['body'] = []
        ctx['sub'] = True
        put_label(ctx, sub)
        for _ in range(between(1, 4)):
            simple(ctx)
        emit(ctx, 'rts')
        ctx['sub'] = False
        ctx['tail'] += ctx['body']
        ctx['body'] = body
    elif r == 6:
        land = label(ctx, 'root')
        computed(ctx, 'jmp', land, True)
        simple(ctx)
        put_label(ctx, land)
    elif r == 7 and stack_free(ctx):
        land = label(ctx, 'root')
        emit(ctx, 'pea %s(%%pc)' % land)
        emit(ctx, 'move.w #0x%x,-(%%a7)' % below(0x10000))
        emit(ctx, 'rtr')
        put_label(ctx, land)
    elif stack_free(ctx):
        land = label(ctx, 'root')
        emit(ctx, 'pea %s(%%pc)' % land)
        emit(ctx, 'move.w #0x%04x,-(%%a7)' % (0x2700 | below(32)))
        emit(ctx, 'rte')
        put_label(ctx, land)
    ctx['depth'] -= 1


PRIVILEGED_4 = ['move.w #0x2700,%sr', 'ori.w #0x0700,%sr', 'andi.w #0xf8ff,%sr', 'eori.w #0x0010,%sr',
                'stop #0x2700']
USER_SAFE = SIMPLE + ['movem', 'movep', 'except', 'same', 'lea']


def f_user(ctx):
    """A stretch in user mode, back to supervisor mode through TRAP #15."""
    if ctx['depth'] > 0 or ctx['user']:
        simple(ctx)
        return
    ctx['user'] = True
    emit(ctx, 'andi.w #0xdfff,%sr')
    for _ in range(between(1, 4)):
        fam = pick(USER_SAFE)
        FAMILIES[fam](ctx)
        ctx['families'].add(fam)
    if chance(50):
        emit(ctx, pick(PRIVILEGED_4))
        resume_root(ctx)
    emit(ctx, 'trap #15')
    ctx['user'] = False


FAMILIES = {
    'move': f_move, 'movem': f_movem, 'movep': f_movep, 'lea': f_lea, 'exg': f_exg, 'arith': f_arith,
    'muldiv': f_muldiv, 'bcd': f_bcd, 'logic': f_logic, 'shift': f_shift, 'bit': f_bit, 'ccr': f_ccr,
    'sr': f_sr, 'except': f_except, 'same': f_same, 'flow': f_flow, 'user': f_user,
}
WEIGHTS = {
    'move': 5, 'movem': 2, 'movep': 1, 'lea': 2, 'exg': 1, 'arith': 5, 'muldiv': 2, 'bcd': 1, 'logic': 3,
    'shift': 3, 'bit': 3, 'ccr': 1, 'sr': 1, 'except': 2, 'same': 2, 'flow': 3, 'user': 1,
}
WEIGHTED = [f for f in sorted(WEIGHTS) for _ in range(WEIGHTS[f])]


# Nothing comes back past the end (no interrupt is ever pending, nothing
# returns from the STOP), but the address after a STOP or a JSR is a resume
# point all the same: an ILLEGAL there keeps the translator from running
# on into the padding.
def terminator(ctx):
    r = below(10)
    if r == 0:
        emit(ctx, 'jmp (0x%06x).l' % END_STOP)
    elif r == 1:
        emit(ctx, 'bra.w %s' % ctx['stop'])
    elif r == 2:
        reg = pick(SCRATCH)
        emit(ctx, 'lea (0x%06x).l,%s' % (END_STOP, reg))
        emit(ctx, 'jmp (%s)' % reg)
    elif r == 3:
        emit(ctx, 'pea (0x%06x).l' % END_STOP)
        emit(ctx, 'rts')
    elif r == 4:
        emit(ctx, 'pea (0x%06x).l' % END_STOP)
        emit(ctx, 'move.w #0x%x,-(%%a7)' % below(0x10000))
        emit(ctx, 'rtr')
    elif r == 5:
        emit(ctx, 'pea (0x%06x).l' % END_STOP)
        emit(ctx, 'move.w #0x%04x,-(%%a7)' % (0x2700 | below(32)))
        emit(ctx, 'rte')
    elif r == 6:
        emit(ctx, 'jsr root_end')
    elif r == 7:
        emit(ctx, 'jmp (0x%04x).w' % END_STOP)
    elif r == 8:
        computed(ctx, 'jmp', END_STOP, False)
    else:
        emit(ctx, 'stop #0x2700')
    emit(ctx, 'illegal')


def snippet(seed, index):
    """Source lines of one snippet and what the test starts it with."""
    seed_rng(seed)
    ctx = new_ctx('%d_' % index)
    start = {
        'd': [interesting('l') for _ in range(8)],
        'a': [top_byte() | (0x102000 + disp(0, 0x9000)) for _ in range(4)] + [interesting('l') for _ in range(3)],
        'sp': 0x10F000 - 2 * below(64),
        'ccr': below(32),
        'step': pick([0, 0, 0, 24, 60, 150]),
    }
    # A STOP of its own before the entry, for the backward branch ends.
    ctx['stop'] = 'stop_%d' % index
    put_label(ctx, ctx['stop'])
    emit(ctx, 'stop #0x2700')
    emit(ctx, 'illegal')
    put_label(ctx, 'root_%d' % index)
    for _ in range(between(6, 18)):
        fam = pick(WEIGHTED)
        FAMILIES[fam](ctx)
        ctx['families'].add(fam)
    terminator(ctx)
    lines = ['    .org 0x%x' % (SLOT_BASE + SLOT_SIZE * index)] + ctx['body'] + ctx['tail']
    return lines, start, sorted(ctx['families'])


def program(first_seed, count):
    out = ['| Generated by gen_snippets.py from seeds %d to %d: do not edit.' % (first_seed, first_seed + count - 1),
           '    .text', '    .globl _start', '_start:', '    .long 0, 0',
           '| TRAP #0 to #14 return at once, TRAP #15 back in supervisor mode.',
           '    .org 0x80', '    .rept 15', '    .long 0x%06x' % H_RTE, '    .endr', '    .long 0x%06x' % H_SUPER,
           '    .org 0x%x' % END_STOP, 'root_end:', '    stop #0x2700', '    illegal']
    table = []
    for k in range(count):
        seed = first_seed + k
        lines, start, families = snippet(seed, k)
        out += lines
        table.append('{0x%06x, %du, {%s}, {%s}, 0x%06x, %d, %d, "%s"},' % (
            SLOT_BASE + SLOT_SIZE * k + 6, seed, ', '.join('0x%08x' % v for v in start['d']),
            ', '.join('0x%08x' % v for v in start['a']), start['sp'], start['ccr'], start['step'],
            ' '.join(families)))
    out += ['    .org 0x%x' % ROM_SIZE, '']
    return out, table


def main(argv):
    if len(argv) == 6 and argv[1] == 'snippets':
        if int(argv[5]) * SLOT_SIZE + SLOT_BASE > ROM_SIZE:
            sys.exit('too many snippets for the ROM')
        source, table = program(int(argv[4]), int(argv[5]))
        with open(argv[2], 'w') as f:
            f.write('\n'.join(source))
        with open(argv[3], 'w') as f:
            f.write('// Generated by gen_snippets.py: do not edit.\n' + '\n'.join(table) + '\n')
    elif len(argv) == 5 and argv[1] == 'roots':
        listing = subprocess.run([argv[2], argv[3]], check=True, capture_output=True, text=True).stdout
        roots = set()
        for line in listing.splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[2].startswith('root_'):
                roots.add(int(parts[0], 16))
        with open(argv[4], 'w') as f:
            f.write(''.join('%06X\n' % a for a in sorted(roots)))
    elif len(argv) == 3 and argv[1] == 'show':
        lines, start, families = snippet(int(argv[2]), 0)
        print('\n'.join(lines))
        print('| start: D0-D7 %s' % ' '.join('%08X' % v for v in start['d']))
        print('|        A0-A6 %s, A7 %06X, CCR %02X (XNZVC), steps of %s clocks' % (
            ' '.join('%08X' % v for v in start['a']), start['sp'], start['ccr'], start['step'] or 'unlimited'))
        print('| families: %s' % ' '.join(families))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
