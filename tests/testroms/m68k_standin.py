"""Stand-in 68000 and board, only for checking the test ROM set before the
real interpreter and devices exist: it runs the system program's boot, the
hand-over and the 68000 test programs, with instruction results but no
clocks (the video line counter advances with the instruction count) and no
Z80 (the reply latch answers the system's ping). The interpreter's own
issue replaces this file with runs of the real program.
"""

MASK = {1: 0xFF, 2: 0xFFFF, 4: 0xFFFFFFFF}
SIGN = {1: 0x80, 2: 0x8000, 4: 0x80000000}


class Halt(Exception):
    pass


def sext(v, size):
    v &= MASK[size]
    return v - (MASK[size] + 1) if v & SIGN[size] else v


class Board:
    """Work RAM, program region, system ROM, VRAM and the latches the
    programs touch."""

    def __init__(self, program, system_rom, program2=b"", frame=4000, sound_roms=None):
        self.frame = frame               # instructions between two vertical blanks
        # Eight real frames hold some 160,000 instructions; the vertical
        # blank comes sooner here only to keep the runs short.
        self.watchdog_instructions = 160000
        self.prog = bytearray(program.ljust(0x100000, b"\0"))
        self.prog2 = bytearray(program2)
        self.sys = bytes(system_rom)
        self.ram = bytearray(0x10000)
        self.bram = bytearray(0x10000)
        self.vram = [0] * 0x10000
        self.vram_addr = 0
        self.vram_mod = 1
        self.vector_page = True
        self.bram_locked = True
        self.bank = 0
        self.pending = 4                 # level 3 at reset
        self.instructions = 0
        self.reply = 0
        self.sound_id = 0x53             # the system's sound program until a cartridge's is selected
        # With the two sound programs ({1: system, 0: cartridge}) the latches
        # reach the stand-in Z80 (z80_standin.py) instead of a fixed answer.
        self.sound_roms = sound_roms
        self.sound = None
        self.select_sound(1)
        self.system_port = 0xFF          # active low: bit 0 P1 start
        self.p1_port = 0xFF
        self.status_port = 0xFF          # active low: bit 0 coin 1
        self.video_mode = 0
        self.timer_reload = 0
        self.watchdog_deadline = None    # in instructions; None = disarmed
        self.resets = 0
        # Calendar: a fixed time, 2026-12-19 (Saturday) 04:05:06, in the
        # chip's 48-bit layout.
        self.calendar_now = 0x26C6_19_04_05_06
        self.calendar_time = 0
        self.calendar_command = self.calendar_mode = 0
        self.calendar_clk = self.calendar_stb = 0

    def reset(self):
        """The watchdog's reset: memory and backup RAM stay."""
        self.vram = [0] * 0x10000
        self.vram_addr, self.vram_mod = 0, 1
        self.vector_page, self.bram_locked, self.bank = True, True, 0
        self.pending = 4
        self.select_sound(1)
        self.watchdog_deadline = None
        self.resets += 1

    def select_sound(self, which):
        self.sound_id = 0x53 if which else 0x43
        if self.sound_roms:
            import z80_standin
            latch, reply = (self.sound.latch, self.sound.reply) if self.sound else (0, 0)
            self.sound = z80_standin.SoundBoard(self.sound_roms[which])
            self.sound.latch, self.sound.reply = latch, reply

    def _vram_index(self, a):
        return a if a < 0x8000 else 0x8000 + (a & 0x7FF)

    def read8(self, a):
        a &= 0xFFFFFF
        if a < 0x100000:
            if a < 0x80 and self.vector_page:
                return self.sys[a]
            return self.prog[a]
        if a < 0x200000:
            return self.ram[a & 0xFFFF]
        if a < 0x300000:
            if not self.prog2:
                return 0xFF
            return self.prog2[(self.bank * 0x100000 + (a & 0xFFFFF)) % len(self.prog2)]
        if 0x3C0000 <= a < 0x3E0000:
            w = self.read16(a & ~1)
            return w & 0xFF if a & 1 else w >> 8
        if a == 0x320000:
            if self.sound:
                self.sound.run(40)
                return self.sound.reply
            return self.reply
        if a == 0x300000:
            return self.p1_port
        if a == 0x380000:
            return self.system_port
        if a == 0x320001:
            data = (self.calendar_time & 1) if self.calendar_mode == 1 else 1
            return (self.status_port & 0x7F) | (data << 7)
        if 0x300000 <= a < 0x400000:
            return 0xFF
        if 0xC00000 <= a < 0xD00000:
            return self.sys[a & 0x1FFFF]
        if 0xD00000 <= a < 0xE00000:
            return self.bram[a & 0xFFFF]
        return 0xFF

    def read16(self, a):
        a &= 0xFFFFFE
        if 0x3C0000 <= a < 0x3E0000:
            reg = a & 6
            if reg in (0, 2):
                return self.vram[self._vram_index(self.vram_addr)]
            if reg == 4:
                return self.vram_mod
            line = (self.instructions // 40) % 264
            return (((line + (0x100 if line < 256 else 0x1F8)) << 7) & 0xFFFF)
        return (self.read8(a) << 8) | self.read8(a + 1)

    def write8(self, a, v):
        a &= 0xFFFFFF
        v &= 0xFF
        if 0x100000 <= a < 0x200000:
            self.ram[a & 0xFFFF] = v
        elif a == 0x380051:
            din, clk, stb = v & 1, (v >> 1) & 1, (v >> 2) & 1
            if clk and not self.calendar_clk:
                self.calendar_command = (din << 3) | (self.calendar_command >> 1)
                if self.calendar_mode == 1:
                    self.calendar_time = (din << 47) | (self.calendar_time >> 1)
            if stb and not self.calendar_stb:
                self.calendar_mode = self.calendar_command & 15
                if self.calendar_mode == 3:
                    self.calendar_time = self.calendar_now
            self.calendar_clk, self.calendar_stb = clk, stb
        elif 0x300000 <= a < 0x320000 and a & 1:
            self.watchdog_deadline = self.instructions + self.watchdog_instructions
        elif 0xD00000 <= a < 0xE00000:
            if not self.bram_locked:
                self.bram[a & 0xFFFF] = v
        elif 0x3C0000 <= a < 0x3E0000:
            self.write16(a & ~1, v * 0x101)
        elif 0x2FFFF0 <= a < 0x300000:
            self.bank = v & 7
        elif a == 0x320000:
            if self.sound:
                self.sound.command(v)
            else:
                # The sound programs' protocol: 0 answers 0, the ping answers
                # the program's letter, the rest echo.
                self.reply = self.sound_id if v == 1 else v
        elif 0x3A0000 <= a < 0x3C0000 and a & 1 and (a >> 1) & 7 == 1:
            self.vector_page = not (a & 0x10)
        elif 0x3A0000 <= a < 0x3C0000 and a & 1 and (a >> 1) & 7 == 5:
            which = 0 if a & 0x10 else 1
            if (0x53 if which else 0x43) != self.sound_id:
                self.select_sound(which)
        elif 0x3A0000 <= a < 0x3C0000 and a & 1 and (a >> 1) & 7 == 6:
            self.bram_locked = not (a & 0x10)

    def write16(self, a, v):
        a &= 0xFFFFFE
        v &= 0xFFFF
        if 0x3C0000 <= a < 0x3E0000:
            reg = a & 0xE
            if reg == 0:
                self.vram_addr = v
            elif reg == 2:
                self.vram[self._vram_index(self.vram_addr)] = v
                self.vram_addr = ((self.vram_addr + self.vram_mod) & 0x7FFF) | (self.vram_addr & 0x8000)
            elif reg == 4:
                self.vram_mod = v
            elif reg == 6:
                self.video_mode = v
            elif reg == 8:
                self.timer_reload = (v << 16) | (self.timer_reload & 0xFFFF)
            elif reg == 0xA:
                self.timer_reload = (self.timer_reload & 0xFFFF0000) | v
            elif reg == 0xC:
                if v & 1:
                    self.pending &= ~4
                if v & 2:
                    self.pending &= ~2
                if v & 4:
                    self.pending &= ~1
            return
        if 0x400000 <= a < 0x800000:
            return
        self.write8(a, v >> 8)
        self.write8(a + 1, v)

    def text_row(self, row, first_col=0, cols=40):
        return "".join(chr(self.vram[0x7000 + 32 * c + row] & 0xFF) for c in range(first_col, first_col + cols))


class Cpu:
    def __init__(self, board):
        self.b = board
        self.d = [0] * 8
        self.a = [0] * 8
        self.other_sp = 0
        self.x = self.n = self.z = self.v = self.c = 0
        self.s = 1
        self.t = 0
        self.mask = 7
        self.reset()

    def reset(self):
        self.d = [0] * 8
        self.a = [0] * 8
        self.other_sp = 0
        self.x = self.n = self.z = self.v = self.c = 0
        self.s, self.t, self.mask = 1, 0, 7
        self.a[7] = self.read(0, 4)
        self.pc = self.read(4, 4)

    # ---- memory ----
    def read(self, addr, size):
        if size > 1 and addr & 1:
            raise Halt("%d-byte read at odd address %06X near %06X" % (size, addr, self.pc))
        if size == 1:
            return self.b.read8(addr)
        if size == 2:
            return self.b.read16(addr)
        return (self.b.read16(addr) << 16) | self.b.read16(addr + 2)

    def write(self, addr, size, v):
        if size > 1 and addr & 1:
            raise Halt("%d-byte write at odd address %06X near %06X" % (size, addr, self.pc))
        if size == 1:
            self.b.write8(addr, v)
        elif size == 2:
            self.b.write16(addr, v)
        else:
            self.b.write16(addr, v >> 16)
            self.b.write16(addr + 2, v)

    def fetch(self):
        if self.pc & 1:
            raise Halt("odd program counter %06X" % self.pc)
        w = self.b.read16(self.pc)
        self.pc = (self.pc + 2) & 0xFFFFFFFF
        return w

    def fetch32(self):
        hi = self.fetch()
        return (hi << 16) | self.fetch()

    # ---- status register ----
    def get_sr(self):
        return ((self.t << 15) | (self.s << 13) | (self.mask << 8) | (self.x << 4) |
                (self.n << 3) | (self.z << 2) | (self.v << 1) | self.c)

    def set_sr(self, v):
        s = (v >> 13) & 1
        if s != self.s:
            self.a[7], self.other_sp = self.other_sp, self.a[7]
            self.s = s
        self.t = (v >> 15) & 1
        self.mask = (v >> 8) & 7
        self.set_ccr(v)

    def set_ccr(self, v):
        self.x, self.n, self.z, self.v, self.c = (v >> 4) & 1, (v >> 3) & 1, (v >> 2) & 1, (v >> 1) & 1, v & 1

    def push(self, size, v):
        self.a[7] = (self.a[7] - size) & 0xFFFFFFFF
        self.write(self.a[7], size, v)

    def pop(self, size):
        v = self.read(self.a[7], size)
        self.a[7] = (self.a[7] + size) & 0xFFFFFFFF
        return v

    def exception(self, vector, pc=None):
        old = self.get_sr()
        if not self.s:
            self.a[7], self.other_sp = self.other_sp, self.a[7]
            self.s = 1
        self.t = 0
        self.push(4, self.pc if pc is None else pc)
        self.push(2, old)
        self.pc = self.read(vector * 4, 4)

    # ---- effective addresses: ("d", n) ("a", n) ("m", address) ("i", value) ----
    def ea(self, mode, reg, size):
        if mode == 0:
            return ("d", reg)
        if mode == 1:
            return ("a", reg)
        if mode == 2:
            return ("m", self.a[reg])
        if mode == 3:
            addr = self.a[reg]
            self.a[reg] = (addr + (2 if reg == 7 and size == 1 else size)) & 0xFFFFFFFF
            return ("m", addr)
        if mode == 4:
            self.a[reg] = (self.a[reg] - (2 if reg == 7 and size == 1 else size)) & 0xFFFFFFFF
            return ("m", self.a[reg])
        if mode == 5:
            return ("m", (self.a[reg] + sext(self.fetch(), 2)) & 0xFFFFFFFF)
        if mode == 6:
            return ("m", self.index(self.a[reg]))
        if reg == 0:
            return ("m", sext(self.fetch(), 2) & 0xFFFFFFFF)
        if reg == 1:
            return ("m", self.fetch32())
        if reg == 2:
            base = self.pc
            return ("m", (base + sext(self.fetch(), 2)) & 0xFFFFFFFF)
        if reg == 3:
            return ("m", self.index(self.pc))
        if reg == 4:
            if size == 4:
                return ("i", self.fetch32())
            return ("i", self.fetch() & MASK[size])
        raise Halt("bad addressing mode 7/%d at %06X" % (reg, self.pc))

    def index(self, base):
        ext = self.fetch()
        r = (ext >> 12) & 7
        v = self.a[r] if ext & 0x8000 else self.d[r]
        if not ext & 0x800:
            v = sext(v, 2)
        return (base + v + sext(ext, 1)) & 0xFFFFFFFF

    def get(self, loc, size):
        kind, v = loc
        if kind == "d":
            return self.d[v] & MASK[size]
        if kind == "a":
            return self.a[v] & MASK[size]
        if kind == "i":
            return v & MASK[size]
        return self.read(v, size)

    def put(self, loc, size, val):
        kind, v = loc
        val &= MASK[size]
        if kind == "d":
            self.d[v] = (self.d[v] & ~MASK[size] & 0xFFFFFFFF) | val
        elif kind == "a":
            self.a[v] = sext(val, size) & 0xFFFFFFFF
        elif kind == "m":
            self.write(v, size, val)
        else:
            raise Halt("write to an immediate")

    # ---- flags ----
    def nz(self, r, size):
        self.n = 1 if r & SIGN[size] else 0
        self.z = 1 if r & MASK[size] == 0 else 0

    def logic(self, r, size):
        self.nz(r, size)
        self.v = self.c = 0

    def add(self, a, b, size, x=0, keep_z=False):
        m = MASK[size]
        r = (a + b + x) & m
        self.c = self.x = 1 if a + b + x > m else 0
        self.v = 1 if (~(a ^ b) & (a ^ r)) & SIGN[size] else 0
        self.n = 1 if r & SIGN[size] else 0
        if keep_z:
            if r:
                self.z = 0
        else:
            self.z = 1 if r == 0 else 0
        return r

    def sub(self, a, b, size, x=0, keep_z=False, set_x=True):
        """a - b - x"""
        m = MASK[size]
        r = (a - b - x) & m
        c = 1 if b + x > a else 0
        self.c = c
        if set_x:
            self.x = c
        self.v = 1 if ((a ^ b) & (a ^ r)) & SIGN[size] else 0
        self.n = 1 if r & SIGN[size] else 0
        if keep_z:
            if r:
                self.z = 0
        else:
            self.z = 1 if r == 0 else 0
        return r

    def cond(self, cc):
        n, z, v, c = self.n, self.z, self.v, self.c
        return [True, False, not c and not z, c or z, not c, c, not z, z, not v, v,
                not n, n, n == v, n != v, n == v and not z, z or n != v][cc]

    # ---- run ----
    def run(self, limit, stop_at=None):
        b = self.b
        for _ in range(limit):
            b.instructions += 1
            if b.instructions % b.frame == 0:
                b.pending |= 1
                if b.watchdog_deadline is not None and b.instructions >= b.watchdog_deadline:
                    b.reset()
                    self.reset()
            level = self.b.pending.bit_length()
            if level > self.mask:
                self.exception(24 + level)
                self.mask = level
            if stop_at is not None and stop_at(self):
                return True
            self.step()
        return False

    def step(self):
        start = self.pc
        op = self.fetch()
        top = op >> 12
        try:
            handler = (self.op0, self.move, self.move, self.move, self.op4, self.op5, self.op6, self.op7,
                       self.op8, self.op9, self.line_a, self.opb, self.opc, self.opd, self.ope, self.line_f)[top]
            handler(op, start)
        except Halt:
            raise
        except Exception as e:  # a fault in this stand-in, not in the program
            raise Halt("opcode %04X at %06X: %r" % (op, start, e))

    def line_a(self, op, start):
        self.exception(10, start)

    def line_f(self, op, start):
        self.exception(11, start)

    def move(self, op, start):
        size = {1: 1, 3: 2, 2: 4}[op >> 12]
        src = self.get(self.ea((op >> 3) & 7, op & 7, size), size)
        dmode, dreg = (op >> 6) & 7, (op >> 9) & 7
        if dmode == 1:
            self.a[dreg] = sext(src, size) & 0xFFFFFFFF
            return
        self.put(self.ea(dmode, dreg, size), size, src)
        self.logic(src, size)

    def op7(self, op, start):
        v = sext(op & 0xFF, 1) & 0xFFFFFFFF
        self.d[(op >> 9) & 7] = v
        self.logic(v, 4)

    def op6(self, op, start):
        cc = (op >> 8) & 15
        disp = op & 0xFF
        base = self.pc
        if disp == 0:
            disp = sext(self.fetch(), 2)
        else:
            disp = sext(disp, 1)
        target = (base + disp) & 0xFFFFFFFF
        if cc == 1:
            self.push(4, self.pc)
            self.pc = target
        elif self.cond(cc):
            self.pc = target

    def op5(self, op, start):
        size_bits = (op >> 6) & 3
        mode, reg = (op >> 3) & 7, op & 7
        if size_bits == 3:
            cc = (op >> 8) & 15
            if mode == 1:
                disp = sext(self.fetch(), 2)
                if not self.cond(cc):
                    cnt = (self.d[reg] - 1) & 0xFFFF
                    self.d[reg] = (self.d[reg] & 0xFFFF0000) | cnt
                    if cnt != 0xFFFF:
                        self.pc = (start + 2 + disp) & 0xFFFFFFFF
                return
            self.put(self.ea(mode, reg, 1), 1, 0xFF if self.cond(cc) else 0)
            return
        size = (1, 2, 4)[size_bits]
        q = (op >> 9) & 7 or 8
        if mode == 1:
            self.a[reg] = (self.a[reg] + (-q if op & 0x100 else q)) & 0xFFFFFFFF
            return
        loc = self.ea(mode, reg, size)
        v = self.get(loc, size)
        self.put(loc, size, self.sub(v, q, size) if op & 0x100 else self.add(v, q, size))

    def imm(self, size):
        return self.fetch32() if size == 4 else self.fetch() & MASK[size]

    def op0(self, op, start):
        mode, reg = (op >> 3) & 7, op & 7
        if op & 0x100 or (op >> 8) == 8:
            if mode == 1:
                raise Halt("MOVEP is not in this stand-in")
            bit = (self.fetch() & 0xFF) if not op & 0x100 else self.d[(op >> 9) & 7]
            kind = (op >> 6) & 3
            if mode == 0:
                bit &= 31
                loc = ("d", reg)
                size = 4
            else:
                bit &= 7
                loc = self.ea(mode, reg, 1)
                size = 1
            v = self.get(loc, size)
            self.z = 0 if v >> bit & 1 else 1
            if kind == 1:
                self.put(loc, size, v ^ (1 << bit))
            elif kind == 2:
                self.put(loc, size, v & ~(1 << bit))
            elif kind == 3:
                self.put(loc, size, v | (1 << bit))
            return
        kind = (op >> 9) & 7
        size_bits = (op >> 6) & 3
        if mode == 7 and reg == 4 and kind in (0, 1, 5):
            v = self.fetch()
            cur = self.get_sr() if size_bits == 1 else self.get_sr() & 0xFF
            r = (cur | v) if kind == 0 else (cur & v) if kind == 1 else (cur ^ v)
            if size_bits == 1:
                if not self.s:
                    self.exception(8, start)
                    return
                self.set_sr(r)
            else:
                self.set_ccr(r)
            return
        size = (1, 2, 4)[size_bits]
        v = self.imm(size)
        loc = self.ea(mode, reg, size)
        d = self.get(loc, size)
        if kind == 0:
            r = d | v
            self.logic(r, size)
        elif kind == 1:
            r = d & v
            self.logic(r, size)
        elif kind == 2:
            r = self.sub(d, v, size)
        elif kind == 3:
            r = self.add(d, v, size)
        elif kind == 5:
            r = d ^ v
            self.logic(r, size)
        elif kind == 6:
            self.sub(d, v, size, set_x=False)
            return
        else:
            raise Halt("op0 %04X" % op)
        self.put(loc, size, r)

    def op4(self, op, start):
        mode, reg = (op >> 3) & 7, op & 7
        if op & 0x1C0 == 0x1C0:                                  # LEA
            loc = self.ea(mode, reg, 4)
            self.a[(op >> 9) & 7] = loc[1]
            return
        if op & 0x1C0 == 0x180:                                  # CHK.W
            bound = sext(self.get(self.ea(mode, reg, 2), 2), 2)
            v = sext(self.d[(op >> 9) & 7], 2)
            if v < 0 or v > bound:
                self.n = 1 if v < 0 else 0
                self.exception(6)
            return
        sub = (op >> 8) & 15
        size_bits = (op >> 6) & 3
        if op == 0x4E71:
            return
        if op == 0x4E75:
            self.pc = self.pop(4)
            return
        if op == 0x4E73:
            if not self.s:
                self.exception(8, start)
                return
            sr = self.pop(2)
            self.pc = self.pop(4)
            self.set_sr(sr)
            return
        if op == 0x4E76:
            if self.v:
                self.exception(7)
            return
        if op == 0x4AFC:
            self.exception(4, start)
            return
        if op == 0x4E72:
            raise Halt("STOP")
        if op & 0xFFF0 == 0x4E40:
            self.exception(32 + (op & 15))
            return
        if op & 0xFFF8 == 0x4E50:
            self.push(4, self.a[reg])
            self.a[reg] = self.a[7]
            self.a[7] = (self.a[7] + sext(self.fetch(), 2)) & 0xFFFFFFFF
            return
        if op & 0xFFF8 == 0x4E58:
            self.a[7] = self.a[reg]
            self.a[reg] = self.pop(4)
            return
        if op & 0xFFF0 == 0x4E60:
            if not self.s:
                self.exception(8, start)
                return
            if op & 8:
                self.a[reg] = self.other_sp
            else:
                self.other_sp = self.a[reg]
            return
        if op & 0xFFC0 == 0x4E80:
            loc = self.ea(mode, reg, 4)
            self.push(4, self.pc)
            self.pc = loc[1]
            return
        if op & 0xFFC0 == 0x4EC0:
            self.pc = self.ea(mode, reg, 4)[1]
            return
        if op & 0xFFC0 == 0x40C0:                                # MOVE from SR
            self.put(self.ea(mode, reg, 2), 2, self.get_sr())
            return
        if op & 0xFFC0 == 0x44C0:
            self.set_ccr(self.get(self.ea(mode, reg, 2), 2))
            return
        if op & 0xFFC0 == 0x46C0:
            if not self.s:
                self.exception(8, start)
                return
            self.set_sr(self.get(self.ea(mode, reg, 2), 2))
            return
        if op & 0xFFF8 == 0x4840:                                # SWAP
            v = self.d[reg]
            v = ((v << 16) | (v >> 16)) & 0xFFFFFFFF
            self.d[reg] = v
            self.logic(v, 4)
            return
        if op & 0xFFC0 == 0x4840:                                # PEA
            self.push(4, self.ea(mode, reg, 4)[1])
            return
        if op & 0xFFF8 in (0x4880, 0x48C0):                      # EXT
            if op & 0x40:
                v = sext(self.d[reg], 2) & 0xFFFFFFFF
                self.d[reg] = v
                self.logic(v, 4)
            else:
                v = sext(self.d[reg], 1) & 0xFFFF
                self.d[reg] = (self.d[reg] & 0xFFFF0000) | v
                self.logic(v, 2)
            return
        if op & 0xFB80 == 0x4880:                                # MOVEM
            size = 4 if op & 0x40 else 2
            regs = self.fetch()
            if op & 0x400:                                       # memory to registers
                addr = self.a[reg] if mode in (2, 3) else self.ea(mode, reg, size)[1]
                for i in range(16):
                    if regs >> i & 1:
                        v = sext(self.read(addr, size), size) & 0xFFFFFFFF
                        if i < 8:
                            self.d[i] = v
                        else:
                            self.a[i - 8] = v
                        addr += size
                if mode == 3:
                    self.a[reg] = addr & 0xFFFFFFFF
            elif mode == 4:
                addr = self.a[reg]
                for i in range(16):
                    if regs >> i & 1:
                        r = 15 - i
                        v = self.d[r] if r < 8 else self.a[r - 8]
                        addr -= size
                        self.write(addr, size, v & MASK[size])
                self.a[reg] = addr & 0xFFFFFFFF
            else:
                addr = self.ea(mode, reg, size)[1]
                for i in range(16):
                    if regs >> i & 1:
                        v = self.d[i] if i < 8 else self.a[i - 8]
                        self.write(addr, size, v & MASK[size])
                        addr += size
            return
        if op & 0xFFC0 == 0x4800:                                # NBCD
            loc = self.ea(mode, reg, 1)
            self.put(loc, 1, self.bcd_sub(0, self.get(loc, 1)))
            return
        if size_bits != 3 and sub in (0, 2, 4, 6, 0xA):
            size = (1, 2, 4)[size_bits]
            loc = self.ea(mode, reg, size)
            if sub == 0xA:
                self.logic(self.get(loc, size), size)
                return
            v = self.get(loc, size)
            if sub == 0:
                r = self.sub(0, v, size, self.x, keep_z=True)
            elif sub == 2:
                r = 0
                self.n, self.z, self.v, self.c = 0, 1, 0, 0
            elif sub == 4:
                r = self.sub(0, v, size)
            else:
                r = ~v & MASK[size]
                self.logic(r, size)
            self.put(loc, size, r)
            return
        raise Halt("op4 %04X" % op)

    def bcd_add(self, a, b):
        lo = (a & 15) + (b & 15) + self.x
        hi = (a >> 4) + (b >> 4)
        if lo > 9:
            lo -= 10
            hi += 1
        c = 0
        if hi > 9:
            hi -= 10
            c = 1
        r = ((hi << 4) | lo) & 0xFF
        self.c = self.x = c
        if r:
            self.z = 0
        return r

    def bcd_sub(self, a, b):
        lo = (a & 15) - (b & 15) - self.x
        hi = (a >> 4) - (b >> 4)
        if lo < 0:
            lo += 10
            hi -= 1
        c = 0
        if hi < 0:
            hi += 10
            c = 1
        r = ((hi << 4) | lo) & 0xFF
        self.c = self.x = c
        if r:
            self.z = 0
        return r

    def bcd_op(self, op, fn):
        rx, ry = (op >> 9) & 7, op & 7
        if op & 8:
            s = self.get(self.ea(4, ry, 1), 1)
            loc = self.ea(4, rx, 1)
        else:
            s = self.d[ry] & 0xFF
            loc = ("d", rx)
        self.put(loc, 1, fn(self.get(loc, 1), s))

    def op8(self, op, start):
        dn, opmode = (op >> 9) & 7, (op >> 6) & 7
        mode, reg = (op >> 3) & 7, op & 7
        if opmode in (3, 7):
            src = self.get(self.ea(mode, reg, 2), 2)
            if src == 0:
                self.exception(5)
                return
            if opmode == 3:
                q, r = divmod(self.d[dn], src)
                if q > 0xFFFF:
                    self.v, self.c = 1, 0
                    return
            else:
                num, den = sext(self.d[dn], 4), sext(src, 2)
                q = abs(num) // abs(den) * (1 if (num < 0) == (den < 0) else -1)
                r = num - q * den
                if q < -32768 or q > 32767:
                    self.v, self.c = 1, 0
                    return
            self.d[dn] = ((r & 0xFFFF) << 16) | (q & 0xFFFF)
            self.nz(q & 0xFFFF, 2)
            self.v = self.c = 0
            return
        if op & 0x1F0 == 0x100:
            self.bcd_op(op, self.bcd_sub)
            return
        self.logic_op(op, lambda a, b: a | b)

    def logic_op(self, op, fn):
        dn, opmode = (op >> 9) & 7, (op >> 6) & 7
        size = (1, 2, 4)[opmode & 3]
        loc = self.ea((op >> 3) & 7, op & 7, size)
        if opmode & 4:
            r = fn(self.get(loc, size), self.d[dn] & MASK[size])
            self.put(loc, size, r)
        else:
            r = fn(self.d[dn] & MASK[size], self.get(loc, size))
            self.put(("d", dn), size, r)
        self.logic(r, size)

    def arith(self, op, is_sub):
        dn, opmode = (op >> 9) & 7, (op >> 6) & 7
        mode, reg = (op >> 3) & 7, op & 7
        if opmode in (3, 7):                                     # ADDA / SUBA
            size = 2 if opmode == 3 else 4
            v = sext(self.get(self.ea(mode, reg, size), size), size)
            self.a[dn] = (self.a[dn] + (-v if is_sub else v)) & 0xFFFFFFFF
            return
        size = (1, 2, 4)[opmode & 3]
        if opmode & 4 and mode in (0, 1):                        # ADDX / SUBX
            if mode == 1:
                s = self.get(self.ea(4, reg, size), size)
                loc = self.ea(4, dn, size)
            else:
                s = self.d[reg] & MASK[size]
                loc = ("d", dn)
            d = self.get(loc, size)
            r = self.sub(d, s, size, self.x, keep_z=True) if is_sub else self.add(d, s, size, self.x, keep_z=True)
            self.put(loc, size, r)
            return
        loc = self.ea(mode, reg, size)
        if opmode & 4:
            d, s = self.get(loc, size), self.d[dn] & MASK[size]
            self.put(loc, size, self.sub(d, s, size) if is_sub else self.add(d, s, size))
        else:
            d, s = self.d[dn] & MASK[size], self.get(loc, size)
            self.put(("d", dn), size, self.sub(d, s, size) if is_sub else self.add(d, s, size))

    def op9(self, op, start):
        self.arith(op, True)

    def opd(self, op, start):
        self.arith(op, False)

    def opb(self, op, start):
        dn, opmode = (op >> 9) & 7, (op >> 6) & 7
        mode, reg = (op >> 3) & 7, op & 7
        if opmode in (3, 7):                                     # CMPA
            size = 2 if opmode == 3 else 4
            v = sext(self.get(self.ea(mode, reg, size), size), size) & 0xFFFFFFFF
            self.sub(self.a[dn], v, 4, set_x=False)
            return
        size = (1, 2, 4)[opmode & 3]
        if opmode & 4:
            if mode == 1:                                        # CMPM
                s = self.get(self.ea(3, reg, size), size)
                d = self.get(self.ea(3, dn, size), size)
                self.sub(d, s, size, set_x=False)
                return
            loc = self.ea(mode, reg, size)                       # EOR
            r = self.get(loc, size) ^ (self.d[dn] & MASK[size])
            self.put(loc, size, r)
            self.logic(r, size)
            return
        self.sub(self.d[dn] & MASK[size], self.get(self.ea(mode, reg, size), size), size, set_x=False)

    def opc(self, op, start):
        dn, opmode = (op >> 9) & 7, (op >> 6) & 7
        mode, reg = (op >> 3) & 7, op & 7
        if opmode in (3, 7):
            src = self.get(self.ea(mode, reg, 2), 2)
            if opmode == 3:
                r = (self.d[dn] & 0xFFFF) * src
            else:
                r = (sext(self.d[dn], 2) * sext(src, 2)) & 0xFFFFFFFF
            self.d[dn] = r
            self.logic(r, 4)
            return
        if op & 0x1F0 == 0x100:
            self.bcd_op(op, self.bcd_add)
            return
        if op & 0x1F8 in (0x140, 0x148, 0x188):                  # EXG
            kind = op & 0x1F8
            if kind == 0x140:
                self.d[dn], self.d[reg] = self.d[reg], self.d[dn]
            elif kind == 0x148:
                self.a[dn], self.a[reg] = self.a[reg], self.a[dn]
            else:
                self.d[dn], self.a[reg] = self.a[reg], self.d[dn]
            return
        self.logic_op(op, lambda a, b: a & b)

    def ope(self, op, start):
        size_bits = (op >> 6) & 3
        if size_bits == 3:                                       # memory, one bit
            size = 2
            kind = (op >> 9) & 3
            left = op & 0x100
            loc = self.ea((op >> 3) & 7, op & 7, 2)
            count = 1
        else:
            size = (1, 2, 4)[size_bits]
            kind = (op >> 3) & 3
            left = op & 0x100
            loc = ("d", op & 7)
            count = (op >> 9) & 7
            if op & 0x20:
                count = self.d[count] & 63
            elif count == 0:
                count = 8
        v = self.get(loc, size)
        m, sign = MASK[size], SIGN[size]
        bits = size * 8
        self.v = 0
        if count == 0:
            self.c = self.x if kind == 2 else 0
            self.nz(v, size)
            return
        if kind == 0:                                            # AS
            if left:
                r, c, changed = v, 0, False
                for _ in range(count):
                    c = 1 if r & sign else 0
                    r = (r << 1) & m
                    if (r & sign) != (v & sign) or changed:
                        changed = True
                    # V: the sign bit changed at any time
                self.v = 1 if self._asl_overflow(v, count, size) else 0
            else:
                sv = sext(v, size)
                c = (sv >> (count - 1)) & 1 if count <= bits else (1 if sv < 0 else 0)
                r = (sv >> min(count, bits)) & m
            self.c = self.x = c
        elif kind == 1:                                          # LS
            if left:
                c = (v >> (bits - count)) & 1 if count <= bits else 0
                r = (v << count) & m if count < bits else 0
            else:
                c = (v >> (count - 1)) & 1 if count <= bits else 0
                r = v >> count if count < bits else 0
            self.c = self.x = c
        elif kind == 2:                                          # ROX
            r, x = v, self.x
            for _ in range(count):
                if left:
                    nx = 1 if r & sign else 0
                    r = ((r << 1) | x) & m
                else:
                    nx = r & 1
                    r = (r >> 1) | (sign if x else 0)
                x = nx
            self.c = self.x = x
        else:                                                    # RO
            k = count % bits
            r = ((v << k) | (v >> (bits - k))) & m if left else ((v >> k) | (v << (bits - k))) & m
            self.c = (r & 1) if left else (1 if r & sign else 0)
        self.nz(r, size)
        self.put(loc, size, r)

    @staticmethod
    def _asl_overflow(v, count, size):
        bits = size * 8
        if v == 0:
            return False
        if count >= bits:
            return True
        top = v >> (bits - count - 1)                            # the bits that pass the sign
        return not (top == 0 or top == (1 << (count + 1)) - 1)
