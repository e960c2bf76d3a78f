// Idle-loop skipping against stepping: the same board driven by the same
// calls twice, once passing over idle iterations and once stepping every
// instruction, must agree after every call, at targets that land anywhere
// in a loop. On the test ROM set's sound driver, on random read-only loops,
// and on loops that must never be skipped.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>
#include "board/sound/sound.h"
#include "board/sound/sound_board.h"
#include "board/sound/ym_wrapper.h"
#include "board/sound/z80_idle.h"
#include "runtime/cpu_state.h"
#include "ym_double.h"
#include "z80_machine.h"

namespace {

struct board_state {
    z80_cpu cpu;
    int64_t clock;
    std::array<uint8_t, 0x800> ram;
    std::array<uint32_t, 4> banks;
    uint8_t nmi[3], latches[2], ym_address, control, status;
    int64_t expiry[2];
    size_t chip_calls;
};

board_state capture() {
    board_state s;
    s.cpu = sound_z80;
    s.clock = z80_clock;
    std::memcpy(s.ram.data(), z80_ram, sizeof z80_ram);
    std::memcpy(s.banks.data(), z80_bank_offset, sizeof z80_bank_offset);
    s.nmi[0] = nmi_enable, s.nmi[1] = nmi_pending, s.nmi[2] = nmi_line;
    s.latches[0] = sound_latch, s.latches[1] = reply_latch;
    s.ym_address = ym_address;
    s.control = ym_timer_control;
    s.status = ym_timer_status;
    s.expiry[0] = ym_timer_a_expiry, s.expiry[1] = ym_timer_b_expiry;
    s.chip_calls = ym_calls.size();
    return s;
}

bool same_board(const board_state& x, const board_state& y) {
    return same_state(x.cpu, y.cpu) && x.clock == y.clock && x.ram == y.ram && x.banks == y.banks &&
           std::memcmp(x.nmi, y.nmi, 3) == 0 && std::memcmp(x.latches, y.latches, 2) == 0 &&
           x.ym_address == y.ym_address && x.control == y.control && x.status == y.status &&
           x.expiry[0] == y.expiry[0] && x.expiry[1] == y.expiry[1] && x.chip_calls == y.chip_calls;
}

bool same_calls(const std::vector<ym_call>& x, const std::vector<ym_call>& y) {
    if (x.size() != y.size()) return false;
    for (size_t k = 0; k < x.size(); ++k)
        if (x[k].kind != y[k].kind || x[k].port != y[k].port || x[k].value != y[k].value ||
            x[k].target != y[k].target || x[k].generated != y[k].generated)
            return false;
    return true;
}

// What the 68000 does to the board, one call at a time.
enum class call { sync, command, reply };
struct board_call {
    call kind;
    int64_t clock;   // the 68000's clock at the call
    uint8_t value;   // command
};

struct board_run {
    std::vector<board_state> after_each;
    std::vector<ym_call> chip;
    uint64_t skipped;
};

std::vector<uint8_t> system_rom_image;

board_run run(const std::vector<uint8_t>& rom, const std::vector<board_call>& calls, bool skip) {
    system_rom_image = rom;
    system_rom_image.resize(0x20000, 0x00);
    cpu_state.cpu_clock = 0;
    sound_rom_select = 1;
    static const uint8_t none[1] = {0};
    const uint8_t* const samples[8] = {none};
    const uint64_t sizes[8] = {1};
    sound_init(system_rom_image.data(), system_rom_image.size(), system_rom_image.data(), samples, sizes, 1);
    ym_double_clear();
    z80_idle_skip_enabled = skip;
    z80_idle_skipped_clocks = 0;
    board_run r;
    for (const board_call& c : calls) {
        cpu_state.cpu_clock = c.clock;
        switch (c.kind) {
        case call::sync: sound_sync(); break;
        case call::command: sound_command_write(c.value); break;
        case call::reply: sound_reply_read(); break;
        }
        r.after_each.push_back(capture());
    }
    r.chip = ym_calls;
    r.skipped = z80_idle_skipped_clocks;
    z80_idle_skip_enabled = true;
    return r;
}

// Runs both ways and compares after every call; returns the clocks skipped.
uint64_t expect_same_with_and_without_skipping(const std::vector<uint8_t>& rom,
                                               const std::vector<board_call>& calls) {
    const board_run stepped = run(rom, calls, false);
    const board_run skipped = run(rom, calls, true);
    EXPECT_EQ(stepped.skipped, 0u);
    for (size_t k = 0; k < calls.size(); ++k)
        if (!same_board(stepped.after_each[k], skipped.after_each[k])) {
            ADD_FAILURE() << "boards differ after call " << k << " at 68000 clock " << calls[k].clock
                          << ": Z80 clock " << stepped.after_each[k].clock << " stepped, "
                          << skipped.after_each[k].clock << " skipping; pc " << stepped.after_each[k].cpu.pc
                          << " and " << skipped.after_each[k].cpu.pc;
            break;
        }
    EXPECT_TRUE(same_calls(stepped.chip, skipped.chip)) << "the chip saw different calls";
    return skipped.skipped;
}

std::vector<uint8_t> read_file(const char* path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

// The 68000's side of a command, as the test cartridge sends it: clear the
// latch, wait for the zero reply, send, wait for the answer.
void send_command(std::vector<board_call>& calls, int64_t& clock, uint8_t value, std::mt19937& rng) {
    auto poll = [&](int times) {
        for (int k = 0; k < times; ++k) {
            clock += 30 + rng() % 40;
            calls.push_back({call::reply, clock, 0});
        }
    };
    calls.push_back({call::command, clock, 0});
    poll(20);
    calls.push_back({call::command, clock += 24, value});
    poll(60);
}

// Catch-ups at random gaps, a command (as `command` sends it) every
// `every`-th call instead.
template <class command_fn>
std::vector<board_call> spaced_calls(std::mt19937& rng, int count, uint32_t max_gap, int every,
                                     command_fn command) {
    std::vector<board_call> calls;
    int64_t clock = 0;
    for (int k = 0; k < count; ++k) {
        clock += 1 + rng() % max_gap;
        if (k % every == every - 1)
            command(calls, clock);
        else
            calls.push_back({call::sync, clock, 0});
    }
    return calls;
}

TEST(z80_idle, the_sound_driver_runs_the_same_skipped_and_stepped) {
    const std::vector<uint8_t> driver = read_file(VX_Z80_DRIVER);
    ASSERT_GT(driver.size(), 0x100u) << VX_Z80_DRIVER;
    const uint8_t commands[] = {0x01, 0x10, 0x13, 0x17, 0x18, 0x20, 0x25, 0x28, 0x2F,
                                0x08, 0x09, 0x03, 0x02, 0x00, 0x33, 0x09};
    constexpr int64_t frame = 202752;
    std::mt19937 rng(7);
    std::vector<board_call> calls;
    int64_t clock = 0;
    for (int f = 1; f <= 120; ++f) {
        // A command in some frames, catch-ups at odd places in others, and
        // always the frame's own at its end.
        if (f % 3 == 0) {
            clock = (f - 1) * frame + int64_t(rng() % 150000);
            send_command(calls, clock, commands[(f / 3) % sizeof commands], rng);
        } else if (f % 3 == 1) {
            for (int k = 0; k < 4; ++k) calls.push_back({call::sync, (f - 1) * frame + int64_t(rng() % frame), 0});
            std::sort(calls.end() - 4, calls.end(), [](auto& a, auto& b) { return a.clock < b.clock; });
        }
        calls.push_back({call::sync, f * frame, 0});
    }
    const uint64_t skipped = expect_same_with_and_without_skipping(driver, calls);
    // Most of the driver's time is its command poll.
    EXPECT_GT(skipped, uint64_t(120 * frame / 3 * 8 / 10));
}

TEST(z80_idle, halting_runs_the_same_skipped_and_stepped) {
    // The board tests' own program: timer B ticks, commands by NMI, HALT between.
    const std::vector<uint8_t> program = read_file(VX_Z80_TEST_PROGRAM);
    ASSERT_GT(program.size(), 0x66u) << VX_Z80_TEST_PROGRAM;
    std::mt19937 rng(11);
    const std::vector<board_call> calls = spaced_calls(rng, 200, 60000, 5, [&](auto& c, int64_t& clock) {
        send_command(c, clock, uint8_t(rng() % 3), rng);
    });
    EXPECT_GT(expect_same_with_and_without_skipping(program, calls), 0u);
}

// --- random loops ---

struct assembler {
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x20000, 0x00);
    uint16_t at = 0;
    void emit(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) rom[at++] = b;
    }
    void emit(const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes) rom[at++] = b;
    }
};

// Instructions that read and write nothing but registers and flags: some
// settle at once, some count, some undo each other.
std::vector<uint8_t> read_only_instruction(std::mt19937& rng) {
    const uint8_t bit = uint8_t((rng() % 8) << 3);
    const uint8_t ram_lo = uint8_t(rng() % 4);
    switch (rng() % 22) {
    case 0: return {0x3A, ram_lo, 0xF8};                 // LD A,(0xF800 + n)
    case 1: return {0x3A, uint8_t(rng()), 0x01};         // LD A,(ROM)
    case 2: return {0x7E};                               // LD A,(HL)
    case 3: return {0x46};                               // LD B,(HL)
    case 4: return {0x1A};                               // LD A,(DE)
    case 5: return {0xB7};                               // OR A
    case 6: return {0xE6, uint8_t(rng())};               // AND n
    case 7: return {0xFE, uint8_t(rng())};               // CP n
    case 8: return {0xB0};                               // OR B
    case 9: return {0xBE};                               // CP (HL)
    case 10: return {0xCB, uint8_t(0x47 | bit)};         // BIT n,A
    case 11: return {0xCB, uint8_t(0x46 | bit)};         // BIT n,(HL)
    case 12: return {0x47};                              // LD B,A
    case 13: return {0x08};                              // EX AF,AF'
    case 14: return {0xD9};                              // EXX
    case 15: return {0x3C};                              // INC A
    case 16: return {0xDB, uint8_t(0x04 + (rng() % 2))}; // IN A,(4) timer flags, IN A,(5)
    case 17: return {0xDD, 0x7E, uint8_t(rng() % 4)};    // LD A,(IX+d)
    case 18: return {0xFD, 0xCB, uint8_t(rng() % 4), uint8_t(0x46 | bit)};  // BIT n,(IY+d)
    case 19: return {0x2F};                              // CPL
    case 20: return {0x00};                              // NOP
    default: return {0xAF};                              // XOR A
    }
}

// Instructions that must keep a loop from being skipped.
std::vector<uint8_t> disqualifying_instruction(std::mt19937& rng) {
    switch (rng() % 8) {
    case 0: return {0x32, 0x03, 0xF8};   // LD (0xF803),A
    case 6: return {0xDB, 0x09};         // IN A,(9): a bank switch
    case 1: return {0x34};               // INC (HL)
    case 2: return {0xF5, 0xF1};         // PUSH AF; POP AF
    case 3: return {0xD3, 0x0C};         // OUT (0x0C),A
    case 4: return {0xDB, 0x00};         // IN A,(0): takes the command
    case 5: return {0xED, 0x5F};         // LD A,R
    default: return {0xDB, 0x06};        // IN A,(6): the chip's flags, generating audio
    }
}

// A program around one loop: interrupts and the chip's timers set up at
// random, the loop's registers loaded, the loop, and after it a change of the
// RAM it may read before it starts again. The NMI handler stores the command
// in RAM and the timer interrupt counts in RAM, so what the loop reads
// changes under it.
std::vector<uint8_t> random_loop_program(std::mt19937& rng, bool disqualified) {
    assembler a;
    a.emit({0xF3, 0xED, 0x56, 0x31, 0xF0, 0xFF});  // DI; IM 1; LD SP,0xFFF0
    const uint8_t control = uint8_t(rng() % 16);   // loads and flag enables of both timers
    a.emit({0x3E, 0x24, 0xD3, 0x04, 0x3E, uint8_t(0xE0 + rng() % 32), 0xD3, 0x05,
            0x3E, 0x26, 0xD3, 0x04, 0x3E, uint8_t(0xF0 + rng() % 16), 0xD3, 0x05,
            0x3E, 0x27, 0xD3, 0x04, 0x3E, control, 0xD3, 0x05});
    if (rng() % 4) a.emit({0xD3, 0x08});  // NMI on
    if (rng() % 2) a.emit({0xFB});        // EI
    a.emit({0xC3, 0x00, 0x01});           // JP 0x0100

    a.at = 0x0038;  // count the interrupt, clear both flags, keep the timers loaded
    a.emit({0xF5, 0xE5, 0x21, 0x01, 0xF8, 0x34, 0x3E, 0x27, 0xD3, 0x04, 0x3E, uint8_t(control | 0x30),
            0xD3, 0x05, 0xE1, 0xF1, 0xFB, 0xED, 0x4D});
    a.at = 0x0066;  // the command into RAM
    a.emit({0xF5, 0xDB, 0x00, 0x32, 0x00, 0xF8, 0xF1, 0xED, 0x45});

    a.at = 0x0100;
    const uint16_t start = a.at;
    a.emit({0x21, uint8_t(rng() % 4), 0xF8, 0x11, uint8_t(rng()), 0x02, 0x01, uint8_t(rng()), uint8_t(rng()),
            0xDD, 0x21, 0x00, 0xF8, 0xFD, 0x21, 0x00, 0xF8, 0x3E, uint8_t(rng())});
    const uint16_t head = a.at;
    const int length = 1 + int(rng() % 5);
    const int bad = disqualified ? int(rng() % length) : -1;
    std::vector<uint16_t> exits;  // displacement bytes of forward exits
    for (int k = 0; k < length; ++k) {
        if (k == bad) a.emit(disqualifying_instruction(rng));
        else a.emit(read_only_instruction(rng));
        if (rng() % 6 == 0) {
            a.emit({uint8_t(0x20 + 8 * (rng() % 4)), 0x00});  // JR cc,after
            exits.push_back(uint16_t(a.at - 1));
        }
    }
    static const uint8_t closing_jr[] = {0x18, 0x20, 0x28, 0x30, 0x38};
    static const uint8_t closing_jp[] = {0xC3, 0xC2, 0xCA, 0xD2, 0xDA};
    if (rng() % 3) {
        a.emit({closing_jr[rng() % 5], uint8_t(head - (a.at + 2))});
    } else {
        a.emit({closing_jp[rng() % 5], uint8_t(head), uint8_t(head >> 8)});
    }
    for (uint16_t e : exits) a.rom[e] = uint8_t(a.at - (e + 1));
    a.emit({0x21, 0x02, 0xF8, 0x34, 0xC3, uint8_t(start), uint8_t(start >> 8)});  // INC (0xF802); again
    return a.rom;
}

std::vector<board_call> random_calls(std::mt19937& rng) {
    std::vector<board_call> calls;
    int64_t clock = 0;
    for (int k = 0; k < 40; ++k) {
        clock += 3 + rng() % 30000;
        switch (rng() % 6) {
        case 0: calls.push_back({call::command, clock, uint8_t(rng())}); break;
        case 1: calls.push_back({call::reply, clock, 0}); break;
        default: calls.push_back({call::sync, clock, 0}); break;
        }
    }
    return calls;
}

TEST(z80_idle, random_read_only_loops_run_the_same_skipped_and_stepped) {
    std::mt19937 rng(2024);
    uint64_t skipped = 0, skipped_programs = 0;
    constexpr int programs = 300;
    for (int p = 0; p < programs; ++p) {
        SCOPED_TRACE(testing::Message() << "program " << p);
        const std::vector<uint8_t> rom = random_loop_program(rng, false);
        const uint64_t s = expect_same_with_and_without_skipping(rom, random_calls(rng));
        skipped += s;
        skipped_programs += s > 0;
        if (HasFailure()) break;
    }
    // Enough of them settle for the comparison to mean something.
    EXPECT_GT(skipped_programs, uint64_t(programs / 4));
    EXPECT_GT(skipped, 0u);
}

TEST(z80_idle, loops_that_write_or_touch_ports_are_never_skipped) {
    std::mt19937 rng(99);
    for (int p = 0; p < 150; ++p) {
        SCOPED_TRACE(testing::Message() << "program " << p);
        const std::vector<uint8_t> rom = random_loop_program(rng, true);
        EXPECT_EQ(expect_same_with_and_without_skipping(rom, random_calls(rng)), 0u);
        if (HasFailure()) break;
    }
}

// A timer flag that rises during the very iteration that would confirm a
// loop as settled: the interrupt it raises must come where stepping takes it.
// The padding before the loop moves the expiry across every instruction of
// the first iterations.
TEST(z80_idle, a_timer_expiring_while_a_loop_is_confirmed_interrupts_on_time) {
    for (uint8_t pad = 0; pad < 48; ++pad) {
        SCOPED_TRACE(testing::Message() << int(pad) << " NOPs before the loop");
        assembler a;
        a.emit({0xF3, 0xED, 0x56, 0x31, 0xF0, 0xFF,       // DI; IM 1; LD SP,0xFFF0
                0x3E, 0x24, 0xD3, 0x04, 0x3E, 0xFF, 0xD3, 0x05,
                0x3E, 0x25, 0xD3, 0x04, 0x3E, 0x03, 0xD3, 0x05,  // timer A: 72 clocks
                0x3E, 0x27, 0xD3, 0x04, 0x3E, 0x05, 0xD3, 0x05,  // load A, flag A on
                0xFB});                                          // EI
        for (int k = 0; k < pad; ++k) a.emit({0x00});
        const uint16_t head = a.at;
        a.emit({0x3A, 0x00, 0xF8, 0xB7, 0x28, uint8_t(head - (a.at + 2))});  // LD A,(0xF800); OR A; JR Z
        a.at = 0x0038;  // count, stop the timer and clear its flag
        a.emit({0xF5, 0xE5, 0x21, 0x01, 0xF8, 0x34, 0x3E, 0x27, 0xD3, 0x04, 0x3E, 0x10, 0xD3, 0x05,
                0xE1, 0xF1, 0xFB, 0xED, 0x4D});
        std::vector<board_call> calls;
        for (int64_t t = 3 * 400; t < 3 * 4000; t += 3 * 450) calls.push_back({call::sync, t, 0});
        expect_same_with_and_without_skipping(a.rom, calls);
        if (HasFailure()) break;
    }
}

// Loops whose code changes under them: one in RAM whose jump condition the
// NMI handler rewrites, and one in a bank window that the handler switches
// between a poll and a loop that increments memory with the same
// instruction boundaries, so that only the code itself tells them apart.
TEST(z80_idle, loops_whose_code_changes_run_the_same_skipped_and_stepped) {
    assembler a;
    a.emit({0xF3, 0x31, 0xF0, 0xFF, 0xDD, 0x21, 0x10, 0xF8, 0xD3, 0x08});  // DI; LD SP; LD IX,0xF810; NMI on
    // Copy the RAM loop's image to 0xF900 and run it there.
    a.emit({0x21, 0x00, 0x02, 0x11, 0x00, 0xF9, 0x01, 0x09, 0x00, 0xED, 0xB0, 0xC3, 0x00, 0xF9});
    a.at = 0x0066;
    a.emit({0xF5, 0xC5, 0xDB, 0x00, 0x32, 0x00, 0xF8,  // PUSH AF; PUSH BC; IN A,(0); LD (0xF800),A
            0x47, 0xE6, 0x18, 0xF6, 0x20, 0x32, 0x04, 0xF9,  // bits 3-4: the RAM loop's JR condition
            0x78, 0xE6, 0x01, 0x3E, 0x06, 0x28, 0x02, 0x3E, 0x01,  // bit 0: bank 1, else bank 6
            0xDB, 0x0A, 0xC1, 0xF1, 0xED, 0x45});  // IN A,(0x0A): window 2; POP BC; POP AF; RETN
    a.at = 0x0200;  // LD A,(0xF800); OR A; JR Z,loop; JP 0xC000
    a.emit({0x3A, 0x00, 0xF8, 0xB7, 0x28, 0xFA, 0xC3, 0x00, 0xC0});
    a.at = 0xC000;  // bank 6, shown at 0xC000 after reset: LD A,(0xF801); OR A; JR Z,loop
    a.emit({0x3A, 0x01, 0xF8, 0xB7, 0x28, 0xFA, 0xC3, 0x00, 0xF9});
    a.at = 0x2000;  // bank 1: INC (IX+0); OR A; JR Z,loop
    a.emit({0xDD, 0x34, 0x00, 0xB7, 0x28, 0xFA, 0xC3, 0x00, 0xF9});
    std::mt19937 rng(5);
    const std::vector<board_call> calls = spaced_calls(rng, 80, 50000, 4, [&](auto& c, int64_t& clock) {
        c.push_back({call::command, clock, uint8_t(rng())});
    });
    EXPECT_GT(expect_same_with_and_without_skipping(a.rom, calls), 0u);
}

}  // namespace
