"""Stand-in Z80 and sound-board glue, only for checking our sound programs
before the real Z80 and sound board exist: the instructions the programs
use (anything else stops the run), the command and reply latches with the
NMI, the chip's ports as a log of register writes, and timer B as a flag
raised every few hundred instructions while it runs. Flags H, P/V and N are
not kept. The sound board's own issue replaces this file with runs of the
real program.
"""


class Halt(Exception):
    pass


class SoundBoard:
    def __init__(self, rom):
        self.rom = bytes(rom)
        self.ram = bytearray(0x800)
        self.r = {k: 0 for k in "abcdehl"}
        self.a, self.f = 0xFF, 0xFF
        self.sp, self.pc = 0xFFFF, 0
        self.iff1 = self.iff2 = 0
        self.ei_delay = 0
        self.latch = 0
        self.reply = 0
        self.nmi_enable = self.nmi_pending = self.nmi_line = 0
        self.nmi_request = False
        self.address = [0, 0]
        self.writes = []                 # (part, register, value)
        self.timer_b = False
        self.timer_flag = 0
        self.steps = 0

    # ---- memory and ports ----
    def rd(self, a):
        a &= 0xFFFF
        if a >= 0xF800:
            return self.ram[a & 0x7FF]
        return self.rom[a % len(self.rom)]

    def wr(self, a, v):
        a &= 0xFFFF
        if a >= 0xF800:
            self.ram[a & 0x7FF] = v & 0xFF

    def port_in(self, p):
        p &= 15
        if p == 0:
            self.nmi_pending = self.nmi_line = 0
            return self.latch
        if p == 4:
            return self.timer_flag << 1
        if p == 6:
            return 0
        return 0

    def port_out(self, p, v):
        p &= 15
        if p == 0xC:
            self.reply = v
        elif p == 8:
            self.nmi_enable = 1
            self.update_nmi()
        elif p in (4, 6):
            self.address[(p - 4) // 2] = v
        elif p in (5, 7):
            part = (p - 5) // 2
            reg = self.address[part]
            self.writes.append((part, reg, v))
            if part == 0 and reg == 0x27:
                self.timer_b = bool(v & 2)
                if v & 0x20:
                    self.timer_flag = 0

    def update_nmi(self):
        line = self.nmi_enable and self.nmi_pending
        if line and not self.nmi_line:
            self.nmi_request = True
        self.nmi_line = line

    def command(self, v):
        self.latch = v
        self.nmi_pending = 1
        self.update_nmi()

    # ---- registers ----
    def get8(self, i):
        if i == 6:
            return self.rd(self.hl())
        if i == 7:
            return self.a
        return self.r["bcdehl"[i]]

    def set8(self, i, v):
        v &= 0xFF
        if i == 6:
            self.wr(self.hl(), v)
        elif i == 7:
            self.a = v
        else:
            self.r["bcdehl"[i]] = v

    def hl(self):
        return (self.r["h"] << 8) | self.r["l"]

    def pair(self, i):
        if i == 3:
            return self.sp
        hi, lo = ("bc", "de", "hl")[i]
        return (self.r[hi] << 8) | self.r[lo]

    def set_pair(self, i, v):
        v &= 0xFFFF
        if i == 3:
            self.sp = v
            return
        hi, lo = ("bc", "de", "hl")[i]
        self.r[hi], self.r[lo] = v >> 8, v & 0xFF

    def fetch(self):
        v = self.rd(self.pc)
        self.pc = (self.pc + 1) & 0xFFFF
        return v

    def fetch16(self):
        lo = self.fetch()
        return lo | (self.fetch() << 8)

    def push(self, v):
        self.sp = (self.sp - 2) & 0xFFFF
        self.wr(self.sp, v & 0xFF)
        self.wr(self.sp + 1, v >> 8)

    def pop(self):
        v = self.rd(self.sp) | (self.rd(self.sp + 1) << 8)
        self.sp = (self.sp + 2) & 0xFFFF
        return v

    # flags: S 0x80, Z 0x40, C 0x01
    def szc(self, v, c):
        self.f = (v & 0x80) | (0x40 if v & 0xFF == 0 else 0) | (1 if c else 0)

    def cond(self, y):
        z, c, s = self.f & 0x40, self.f & 1, self.f & 0x80
        return [not z, z, not c, c, True, True, not s, s][y]

    def alu(self, y, v):
        a = self.a
        if y == 0:
            r = a + v
            self.szc(r, r > 0xFF)
        elif y == 2:
            r = a - v
            self.szc(r, r < 0)
        elif y == 4:
            r = a & v
            self.szc(r, 0)
        elif y == 5:
            r = a ^ v
            self.szc(r, 0)
        elif y == 6:
            r = a | v
            self.szc(r, 0)
        elif y == 7:
            self.szc(a - v, a - v < 0)
            return
        else:
            raise Halt("ALU op %d" % y)
        self.a = r & 0xFF

    # ---- one instruction, then interrupts ----
    def step(self):
        start = self.pc
        op = self.fetch()
        x, y, z = op >> 6, (op >> 3) & 7, op & 7
        if x == 1:
            if op == 0x76:
                raise Halt("HALT at %04X" % start)
            self.set8(y, self.get8(z))
        elif x == 2:
            self.alu(y, self.get8(z))
        elif x == 0 and z == 6:
            self.set8(y, self.fetch())
        elif x == 0 and z in (4, 5):
            v = (self.get8(y) + (1 if z == 4 else -1)) & 0xFF
            self.set8(y, v)
            self.f = (self.f & 1) | (v & 0x80) | (0x40 if v == 0 else 0)
        elif x == 3 and z == 6:
            self.alu(y, self.fetch())
        elif op == 0x00:
            pass
        elif op in (0x01, 0x11, 0x21, 0x31):
            self.set_pair(op >> 4, self.fetch16())
        elif op in (0x03, 0x13, 0x23, 0x33):
            self.set_pair(op >> 4, self.pair(op >> 4) + 1)
        elif op in (0x0B, 0x1B, 0x2B, 0x3B):
            self.set_pair(op >> 4, self.pair(op >> 4) - 1)
        elif op in (0x09, 0x19, 0x29, 0x39):
            r = self.hl() + self.pair(op >> 4)
            self.set_pair(2, r)
            self.f = (self.f & 0xFE) | (1 if r > 0xFFFF else 0)
        elif op == 0x32:
            self.wr(self.fetch16(), self.a)
        elif op == 0x3A:
            self.a = self.rd(self.fetch16())
        elif op == 0x10:
            d = self.fetch()
            self.r["b"] = (self.r["b"] - 1) & 0xFF
            if self.r["b"]:
                self.pc = (self.pc + d - (256 if d > 127 else 0)) & 0xFFFF
        elif op == 0x18 or op in (0x20, 0x28, 0x30, 0x38):
            d = self.fetch()
            if op == 0x18 or self.cond((op >> 3) & 3):
                self.pc = (self.pc + d - (256 if d > 127 else 0)) & 0xFFFF
        elif op == 0xC3:
            self.pc = self.fetch16()
        elif x == 3 and z == 2:
            t = self.fetch16()
            if self.cond(y):
                self.pc = t
        elif op == 0xCD:
            t = self.fetch16()
            self.push(self.pc)
            self.pc = t
        elif op == 0xC9:
            self.pc = self.pop()
        elif x == 3 and z == 0:
            if self.cond(y):
                self.pc = self.pop()
        elif op == 0xF5:
            self.push((self.a << 8) | self.f)
        elif op == 0xF1:
            v = self.pop()
            self.a, self.f = v >> 8, v & 0xFF
        elif op == 0xDB:
            self.a = self.port_in(self.fetch())
        elif op == 0xD3:
            self.port_out(self.fetch(), self.a)
        elif op == 0xF3:
            self.iff1 = self.iff2 = 0
        elif op == 0xFB:
            self.ei_delay = 1
        elif op == 0xCB:
            sub = self.fetch()
            if sub >> 6 != 1:
                raise Halt("CB %02X at %04X" % (sub, start))
            bit = (sub >> 3) & 7
            self.f = (self.f & 0x81) | (0 if self.get8(sub & 7) >> bit & 1 else 0x40)
        elif op == 0xED:
            sub = self.fetch()
            if sub == 0x56:
                pass                                    # IM 1
            elif sub in (0x45, 0x4D):                   # RETN, RETI
                self.pc = self.pop()
                self.iff1 = self.iff2
            else:
                raise Halt("ED %02X at %04X" % (sub, start))
        else:
            raise Halt("opcode %02X at %04X" % (op, start))
        self.steps += 1
        if self.timer_b and self.steps % 500 == 0:
            self.timer_flag = 1
        if self.ei_delay:
            self.ei_delay -= 1
            if self.ei_delay == 0:
                self.iff1 = self.iff2 = 1
            return
        if self.nmi_request:
            self.nmi_request = False
            self.iff1 = 0
            self.push(self.pc)
            self.pc = 0x66
        elif self.iff1 and self.timer_flag:
            self.iff1 = self.iff2 = 0
            self.push(self.pc)
            self.pc = 0x38

    def run(self, n):
        for _ in range(n):
            self.step()

    def send(self, v, limit=20000):
        """The 68000's side: NOP until answered, then the command; returns
        the reply and the chip writes the command made."""
        self.command(0)
        for _ in range(limit):
            self.step()
            if self.reply == 0:
                break
        else:
            raise Halt("no answer to the NOP")
        first = len(self.writes)
        self.command(v)
        for _ in range(limit):
            self.step()
            if self.reply != 0:
                return self.reply, self.writes[first:]
        raise Halt("no answer to %02X" % v)
