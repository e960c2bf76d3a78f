// Idle loops of the sound program, recognised by their code and confirmed by
// running one iteration.
//
// A loop qualifies when its body, from the jump's target to a jump back
// there, is straight-line code of instructions that read registers, memory
// or side-effect-free ports and write nothing but registers and flags
// (conditional jumps out of it are allowed: they must not be taken). Memory
// cannot change while the Z80 writes nothing, such ports answer the same
// until a chip timer expires, and nothing in the body reads R or the clock.
// So once one iteration, stepped, brings the processor back to the loop's
// start in the state it started from (clock and R apart), every further
// iteration would do the same, up to the next timer expiry: those are
// counted rather than run.
#include "board/sound/z80_idle.h"

#include <algorithm>

#include "board/sound/sound_board.h"

bool z80_idle_skip_enabled = true;
uint64_t z80_idle_skipped_clocks;

namespace {

constexpr int max_body = 16;       // instructions, the closing jump included
constexpr int max_code = 48;       // bytes

struct idle_loop {
    uint32_t key;                  // the loop's start, and the closing jump's address above it
    bool eligible;
    bool code_may_change;          // some byte lies in a bank window or in RAM
    uint8_t count;
    uint8_t length;
    uint16_t next_pc[max_body];    // pc after each instruction while the loop goes on
    uint8_t code[max_code];
};

constexpr int cache_size = 64;
// No loop closes below its start, so this key stands for an empty slot.
constexpr uint32_t no_loop = 1;
idle_loop cache[cache_size];

inline uint32_t loop_key(uint16_t head, uint16_t jump) { return uint32_t(jump) << 16 | head; }

inline uint8_t peek(uint16_t a) { return z80_mem_read(nullptr, a); }

// One instruction of a loop body: its length, and for jumps where to.
struct body_op {
    int length;         // 0: not allowed in an idle loop
    bool jump;
    bool conditional;
    uint16_t target;
};

body_op decode(uint16_t a) {
    const uint8_t op = peek(a);
    body_op d{0, false, false, 0};
    auto relative = [&](bool conditional) {
        d = {2, true, conditional, uint16_t(a + 2 + int8_t(peek(uint16_t(a + 1))))};
    };
    auto absolute = [&](bool conditional) {
        d = {3, true, conditional, uint16_t(peek(uint16_t(a + 1)) | peek(uint16_t(a + 2)) << 8)};
    };
    switch (op) {
    case 0x00: case 0x07: case 0x0F: case 0x17: case 0x1F: case 0x27: case 0x2F: case 0x37: case 0x3F:
    case 0x08: case 0xD9: case 0xEB: case 0xF3: case 0xFB:
    case 0x0A: case 0x1A:
        d.length = 1;
        return d;
    case 0x2A: case 0x3A:
        d.length = 3;
        return d;
    case 0x18: relative(false); return d;
    case 0x20: case 0x28: case 0x30: case 0x38: relative(true); return d;
    case 0xC3: absolute(false); return d;
    case 0xDB:
        if (z80_port_read_is_pure(peek(uint16_t(a + 1)))) d.length = 2;
        return d;
    case 0xCB: {
        // Register forms, and BIT n,(HL); the other (HL) forms write.
        const uint8_t x = peek(uint16_t(a + 1));
        if ((x & 7) != 6 || (x >> 6) == 1) d.length = 2;
        return d;
    }
    case 0xDD: case 0xFD: {
        const uint8_t x = peek(uint16_t(a + 1));
        if ((x & 0xC7) == 0x46 && x != 0x76) d.length = 3;         // LD r,(XY+d)
        else if ((x & 0xC7) == 0x86) d.length = 3;                 // ALU A,(XY+d)
        else if (x == 0xCB && (peek(uint16_t(a + 3)) >> 6) == 1) d.length = 4;  // BIT n,(XY+d)
        return d;
    }
    default:
        break;
    }
    if ((op & 0xC7) == 0xC2) absolute(true);                                    // JP cc,nn
    else if ((op & 0xCF) == 0x01) d.length = 3;                                 // LD rr,nn
    else if ((op & 0xC7) == 0x03 || (op & 0xCF) == 0x09) d.length = 1;          // INC/DEC rr, ADD HL,rr
    else if ((op & 0xC6) == 0x04 && op != 0x34 && op != 0x35) d.length = 1;    // INC/DEC r
    else if ((op & 0xC7) == 0x06 && op != 0x36) d.length = 2;                   // LD r,n
    else if (op >= 0x40 && op < 0xC0 && (op < 0x70 || op > 0x77)) d.length = 1;  // LD r,r', ALU A,r
    else if ((op & 0xC7) == 0xC6) d.length = 2;                                 // ALU A,n
    return d;
}

// Whether the instruction at `jump` jumps to `head`; cheap enough to ask on
// every backward step, so that returns and block repeats take no slot.
bool closes_loop(uint16_t head, uint16_t jump) {
    const uint8_t op = peek(jump);
    if (op == 0x18 || op == 0x20 || op == 0x28 || op == 0x30 || op == 0x38 || op == 0xC3 ||
        (op & 0xC7) == 0xC2)
        return decode(jump).target == head;
    return false;
}

void decode_loop(idle_loop& e, uint16_t head, uint16_t jump) {
    e = idle_loop{};
    e.key = loop_key(head, jump);
    uint16_t a = head;
    for (int k = 0; k < max_body; ++k) {
        const body_op d = decode(a);
        if (d.length == 0) return;
        const uint16_t next = uint16_t(a + d.length);
        if (a == jump) {
            const unsigned length = uint16_t(next - head);
            if (!d.jump || d.target != head || length == 0 || length > max_code) return;
            e.next_pc[k] = head;
            e.count = uint8_t(k + 1);
            e.length = uint8_t(length);
            for (int b = 0; b < e.length; ++b) {
                const uint16_t at = uint16_t(head + b);
                e.code[b] = peek(at);
                if (at >= 0x8000) e.code_may_change = true;
            }
            e.eligible = true;
            return;
        }
        // Anything but the closing jump runs on to the next instruction.
        if (d.jump && !d.conditional) return;
        if (next <= a || next > jump) return;
        e.next_pc[k] = next;
        a = next;
    }
}

[[gnu::noinline]] bool code_unchanged(const idle_loop& e, uint16_t head) {
    for (int b = 0; b < e.length; ++b)
        if (e.code[b] != peek(uint16_t(head + b))) return false;
    return true;
}

[[gnu::noinline]] idle_loop* decode_into(idle_loop& e, uint16_t head, uint16_t jump) {
    if (!closes_loop(head, jump)) return nullptr;
    decode_loop(e, head, jump);
    return &e;
}

// Called on every backward step: the common case, a loop already seen in
// code that cannot change, is a lookup and a compare.
inline idle_loop* find_loop(uint16_t head, uint16_t jump) {
    idle_loop& e = cache[(head ^ (jump << 2)) & (cache_size - 1)];
    if (e.key == loop_key(head, jump) && (!e.code_may_change || code_unchanged(e, head))) return &e;
    return decode_into(e, head, jump);
}

// The whole record but the clock and R.
bool same_state(const z80_cpu& x, const z80_cpu& y) {
    return x.pc == y.pc && x.sp == y.sp && x.ix == y.ix && x.iy == y.iy && x.wz == y.wz && x.a == y.a &&
           x.f == y.f && x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e && x.h == y.h && x.l == y.l &&
           x.a_alt == y.a_alt && x.f_alt == y.f_alt && x.b_alt == y.b_alt && x.c_alt == y.c_alt &&
           x.d_alt == y.d_alt && x.e_alt == y.e_alt && x.h_alt == y.h_alt && x.l_alt == y.l_alt &&
           x.i == y.i && x.iff1 == y.iff1 && x.iff2 == y.iff2 && x.halted == y.halted &&
           x.int_line == y.int_line && x.nmi_request == y.nmi_request && x.ei_delay == y.ei_delay &&
           x.im == y.im && x.bus_data == y.bus_data;
}

// Stepping stops at the first instruction boundary at or past the target,
// and a timer acts at the first boundary at or past its expiry. Iterations
// of `period` clocks that end before both pass through states stepping
// would pass through too.
int64_t whole_periods_before_next_event(int64_t period, int64_t target) {
    int64_t limit = target;
    if (ym_timer_a_expiry < limit) limit = ym_timer_a_expiry;
    if (ym_timer_b_expiry < limit) limit = ym_timer_b_expiry;
    if (limit <= z80_clock) return 0;
    return (limit - 1 - z80_clock) / period;
}

void pass_over(int64_t n, int64_t period, uint32_t r_per_period) {
    if (n <= 0) return;
    const int64_t clocks = n * period;
    z80_clock += clocks;
    sound_z80.cycles += uint32_t(uint64_t(clocks));
    const uint64_t counts = (uint64_t(n) % 128) * r_per_period;
    sound_z80.r = uint8_t((sound_z80.r & 0x80) | ((sound_z80.r + counts) & 0x7F));
    z80_idle_skipped_clocks += uint64_t(clocks);
}

// HALT: 4 clocks and one R count a step until an interrupt is taken; none
// can be while nothing is pending or allowed. False when one is due.
[[gnu::noinline]] bool pass_over_halt(int64_t target) {
    const bool irq = (ym_timer_status & 3) != 0;
    if (sound_z80.nmi_request || sound_z80.ei_delay || (sound_z80.iff1 && irq)) return false;
    pass_over(whole_periods_before_next_event(4, target), 4, 1);
    sound_z80.int_line = irq;
    return true;
}

// At the loop's start: confirms that it has settled by stepping one
// iteration (two, if the first pass after entering differs), then passes
// over the ones that follow. False when it did not settle or left.
[[gnu::noinline]] bool settle_and_pass_over(const idle_loop& loop, int64_t target) {
    for (int tries = 0; tries < 2; ++tries) {
        const z80_cpu start = sound_z80;
        const int64_t a_expiry = ym_timer_a_expiry, b_expiry = ym_timer_b_expiry;
        for (int k = 0; k < loop.count; ++k) {
            if (z80_clock >= target) return true;  // the catch-up ends here in any case
            sound_board_step();
            if (sound_z80.pc != loop.next_pc[k]) return false;  // it left the loop
        }
        // A timer that expired during the iteration may have raised its
        // flag only after the last instruction had seen the old one.
        if (same_state(start, sound_z80) && a_expiry == ym_timer_a_expiry && b_expiry == ym_timer_b_expiry) {
            const int64_t period = int64_t(uint32_t(sound_z80.cycles - start.cycles));
            const uint32_t r_per_period = uint32_t((sound_z80.r - start.r) & 0x7F);
            pass_over(whole_periods_before_next_event(period, target), period, r_per_period);
            return true;
        }
    }
    return false;  // a loop that counts, or one that swaps registers to and fro
}

// Backward steps that lead to nothing are looked at less and less often,
// so that busy code (loops that count, returns, block repeats) pays next to
// nothing; the first idle loop or wait found looks at every one again.
constexpr int64_t max_look_gap = 1024;
int64_t look_gap;

}  // namespace

int64_t z80_idle_next_look = INT64_MIN;

void z80_idle_reset() {
    for (idle_loop& e : cache) e.key = no_loop;
    look_gap = 0;
    z80_idle_next_look = INT64_MIN;
}

void z80_idle_after_backward_step(uint16_t from, int64_t target) {
    if (!z80_idle_skip_enabled) return;
    bool idle;
    if (sound_z80.halted) {
        idle = pass_over_halt(target);
    } else {
        const idle_loop* loop = find_loop(sound_z80.pc, from);
        idle = loop && loop->eligible && settle_and_pass_over(*loop, target);
    }
    look_gap = idle ? 0 : std::min(2 * look_gap + 16, max_look_gap);
    z80_idle_next_look = z80_clock + look_gap;
}
