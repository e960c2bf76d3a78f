// The sound-board glue: memory map and banking, ports, latches and NMI, the
// chip's timers with the Z80 interrupt, clocking from the 68000 clock, and
// when audio is caught up.
#include <gtest/gtest.h>
#include <cstdio>
#include <vector>
#include "board/sound/sound.h"
#include "board/sound/sound_board.h"
#include "board/sound/ym_wrapper.h"
#include "runtime/cpu_state.h"
#include "ym_double.h"

namespace {

std::vector<uint8_t> system_rom(0x20000);
std::vector<uint8_t> game_rom;
const uint8_t sample0[4] = {1, 2, 3, 4};
const uint8_t* const sample_roms[8] = {sample0};
const uint64_t sample_sizes[8] = {4};

// A byte for every ROM offset that tells nearby offsets apart.
uint8_t pattern(uint32_t offset, uint8_t salt) { return uint8_t((offset >> 8) * 7 + offset + salt); }

// Powers the board up with `code` at address 0 of the system ROM (and
// optionally an NMI handler at 0x66 and an interrupt handler at 0x38).
void boot(std::vector<uint8_t> code, std::vector<uint8_t> nmi = {}, std::vector<uint8_t> irq = {},
          int64_t clock = 0) {
    for (uint32_t k = 0; k < system_rom.size(); ++k) system_rom[k] = pattern(k, 0);
    for (uint32_t k = 0; k < 0x100; ++k) system_rom[k] = 0x00;
    for (size_t k = 0; k < code.size(); ++k) system_rom[k] = code[k];
    for (size_t k = 0; k < nmi.size(); ++k) system_rom[0x66 + k] = nmi[k];
    for (size_t k = 0; k < irq.size(); ++k) system_rom[0x38 + k] = irq[k];
    game_rom.assign(0x3000, 0);
    for (uint32_t k = 0; k < game_rom.size(); ++k) game_rom[k] = pattern(k, 0x5A);
    cpu_state.cpu_clock = clock;
    sound_rom_select = 1;
    ym_double_clear();
    sound_init(game_rom.data(), game_rom.size(), system_rom.data(), sample_roms, sample_sizes, 1);
    ym_double_clear();
}

uint8_t peek(uint16_t a) { return z80_mem_read(nullptr, a); }

void run_to(int64_t z80_target) {
    cpu_state.cpu_clock = z80_target * 3;
    sound_sync();
}

void port_write(uint8_t port, uint8_t value) { z80_port_write(&sound_z80, port, value); }
uint8_t port_read(uint8_t port) { return z80_port_read(&sound_z80, port); }
void chip_reg(uint8_t reg, uint8_t value) {
    port_write(0x04, reg);
    port_write(0x05, value);
}

// --- clocking ---

TEST(sound_sync, runs_nothing_when_the_z80_is_not_behind) {
    boot({});
    sound_sync();
    EXPECT_EQ(sound_z80.cycles, 0u);
    cpu_state.cpu_clock = 2;  // 2 / 3 is still 0
    sound_sync();
    EXPECT_EQ(sound_z80.cycles, 0u);
    EXPECT_EQ(sound_z80.pc, 0);
}

TEST(sound_sync, catches_up_one_instruction_at_a_time_and_may_overshoot) {
    boot({});  // NOPs, 4 clocks each
    cpu_state.cpu_clock = 30;  // target 10
    sound_sync();
    EXPECT_EQ(z80_clock, 12);
    EXPECT_EQ(sound_z80.pc, 3);
    cpu_state.cpu_clock = 36;  // target 12: already there
    sound_sync();
    EXPECT_EQ(z80_clock, 12);
    cpu_state.cpu_clock = 41;  // target 13 (truncated)
    sound_sync();
    EXPECT_EQ(z80_clock, 16);
    EXPECT_EQ(sound_z80.pc, 4);
}

TEST(sound_sync, z80_clock_survives_the_cycle_counter_wrapping) {
    boot({});
    sound_z80.cycles = 0xFFFFFFF8u;
    run_to(20);
    EXPECT_EQ(z80_clock, 20);
    EXPECT_EQ(sound_z80.cycles, 0xFFFFFFF8u + 20u);
}

// Programs that never leave one instruction, one step or one kind of step:
// each catch-up still ends at the first instruction boundary at or past its
// target, with the clocks and R counts of the steps it ran.
TEST(sound_sync, programs_that_loop_in_place_end_within_the_budget) {
    struct spin_case {
        const char* name;
        std::vector<uint8_t> rom;   // from address 0; the rest of the ROM and all RAM repeat `fill`
        std::vector<uint8_t> fill;
        uint32_t setup_clocks, setup_r;  // the steps before the repeating one
        uint32_t step_clocks, step_r;
    };
    const spin_case cases[] = {
        {"all_dd", {}, {0xDD}, 0, 0, 4, 1},
        {"all_fd", {}, {0xFD}, 0, 0, 4, 1},
        {"dd_fd_alternating", {}, {0xDD, 0xFD}, 0, 0, 4, 1},
        {"halt_with_interrupts_off", {0xF3, 0x76}, {0x00}, 4, 1, 4, 1},
        // LD BC,0; LDIR: 65,536 passes over flat memory, 21 clocks each.
        {"ldir_over_64k", {0x01, 0x00, 0x00, 0xED, 0xB0}, {0x00}, 10, 1, 21, 2},
        // XOR A; CPIR with BC = 0 over memory that holds no 0.
        {"cpir_without_a_match", {0xAF, 0xED, 0xB1}, {0x01}, 4, 1, 21, 2},
        {"jr_to_itself", {0x18, 0xFE}, {0x00}, 0, 0, 12, 1},
    };
    for (const spin_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rom(0x20000);
        for (size_t k = 0; k < rom.size(); ++k) rom[k] = c.fill[k % c.fill.size()];
        for (size_t k = 0; k < c.rom.size(); ++k) rom[k] = c.rom[k];
        boot(rom);
        for (size_t k = 0; k < sizeof z80_ram; ++k) z80_ram[k] = c.fill[(0xF800 + k) % c.fill.size()];
        for (int64_t target : {int64_t(1000), int64_t(67584), int64_t(10 * 67584 + 5)}) {
            run_to(target);
            const int64_t steps = (target - c.setup_clocks + c.step_clocks - 1) / c.step_clocks;
            EXPECT_EQ(z80_clock, c.setup_clocks + steps * c.step_clocks) << target;
            EXPECT_EQ(sound_z80.r, (c.setup_r + steps * c.step_r) & 0x7F) << target;
        }
    }
}

TEST(sound_reset, starts_from_the_68000_clock_and_keeps_the_latches) {
    boot({0x3E, 0x11, 0x32, 0x00, 0xF8});  // LD A,0x11; LD (0xF800),A
    run_to(20);
    EXPECT_EQ(peek(0xF800), 0x11);
    sound_latch = 0x12;
    reply_latch = 0x34;
    nmi_enable = nmi_pending = nmi_line = 1;
    z80_bank_offset[3] = 0x4000;
    chip_reg(0x24, 0x80);
    chip_reg(0x27, 0x05);
    ym_timer_status = 3;
    cpu_state.cpu_clock = 3000;
    ym_double_clear();
    sound_reset();
    EXPECT_EQ(z80_clock, 1000);
    EXPECT_EQ(audio_sample_count, 13);
    EXPECT_EQ(sound_z80.cycles, 0u);
    EXPECT_EQ(sound_z80.pc, 0);
    EXPECT_EQ(sound_z80.sp, 0xFFFF);
    EXPECT_EQ(peek(0xF800), 0x00);
    EXPECT_EQ(z80_bank_offset[3], 0x8000u);
    EXPECT_EQ(z80_bank_offset[0], 0xF000u);
    EXPECT_EQ(nmi_enable | nmi_pending | nmi_line, 0);
    EXPECT_EQ(ym_reg_copy[0x24], 0);
    EXPECT_EQ(ym_timer_control, 0);
    EXPECT_EQ(ym_timer_status, 0);
    EXPECT_EQ(ym_timer_a_expiry, ym_timer_stopped);
    EXPECT_EQ(sound_latch, 0x12);
    EXPECT_EQ(reply_latch, 0x34);
    // the audio up to the reset first, then the chip's reset
    ASSERT_EQ(ym_calls.size(), 2u);
    EXPECT_EQ(ym_calls[0].kind, ym_call_kind::catch_up);
    EXPECT_EQ(ym_calls[0].target, 13);
    EXPECT_EQ(ym_calls[1].kind, ym_call_kind::reset);
    // The callbacks are back in place: the Z80 runs again from address 0.
    run_to(1000 + 20);
    EXPECT_EQ(peek(0xF800), 0x11);
}

TEST(sound_init, creates_the_chip_and_clears_the_latches) {
    boot({});
    sound_latch = 5;
    reply_latch = 6;
    cpu_state.cpu_clock = 7200 * 3;
    sound_init(game_rom.data(), game_rom.size(), system_rom.data(), sample_roms, sample_sizes, 1);
    EXPECT_EQ(ym_created_count, 1);
    EXPECT_EQ(ym_created_rom0, sample0);
    EXPECT_EQ(sound_latch, 0);
    EXPECT_EQ(reply_latch, 0);
    EXPECT_EQ(z80_clock, 7200);
    EXPECT_EQ(audio_sample_count, 100);
    ASSERT_GE(ym_calls.size(), 2u);
    EXPECT_EQ(ym_calls[0].kind, ym_call_kind::create);
    EXPECT_EQ(ym_calls.back().kind, ym_call_kind::reset);
}

// --- memory map and banking ---

TEST(sound_memory, windows_show_their_own_addresses_after_reset) {
    boot({});
    for (uint32_t a : {0x0100u, 0x7FFFu, 0x8000u, 0xBFFFu, 0xC000u, 0xDFFFu, 0xE000u, 0xEFFFu, 0xF000u, 0xF7FFu})
        EXPECT_EQ(peek(uint16_t(a)), system_rom[a]) << std::hex << a;
}

TEST(sound_memory, only_the_top_2k_is_writable) {
    boot({});
    for (uint32_t a : {0x0100u, 0x8000u, 0xC000u, 0xE000u, 0xF000u, 0xF7FFu}) {
        uint8_t before = peek(uint16_t(a));
        z80_mem_write(nullptr, uint16_t(a), uint8_t(before + 1));
        EXPECT_EQ(peek(uint16_t(a)), before) << std::hex << a;
        EXPECT_EQ(system_rom[a], pattern(a, 0));
    }
    z80_mem_write(nullptr, 0xF800, 0xAB);
    z80_mem_write(nullptr, 0xFFFF, 0xCD);
    EXPECT_EQ(peek(0xF800), 0xAB);
    EXPECT_EQ(peek(0xFFFF), 0xCD);
    EXPECT_EQ(z80_ram[0], 0xAB);
    EXPECT_EQ(z80_ram[0x7FF], 0xCD);
}

TEST(sound_banking, in_a_n_takes_the_upper_byte_from_a) {
    // LD A,5; IN A,(0x0B); LD A,9; IN A,(0x0B)
    boot({0x3E, 0x05, 0xDB, 0x0B, 0x3E, 0x09, 0xDB, 0x0B});
    z80_step(&sound_z80);
    z80_step(&sound_z80);
    EXPECT_EQ(z80_bank_offset[3], 0x14000u);
    EXPECT_EQ(sound_z80.a, 0);  // a bank select reads 0
    EXPECT_EQ(peek(0x8000), system_rom[0x14000]);
    EXPECT_EQ(peek(0xBFFF), system_rom[0x17FFF]);
    z80_step(&sound_z80);
    z80_step(&sound_z80);
    // 9 x 16 KB lies past the 128 KB system ROM and wraps.
    EXPECT_EQ(z80_bank_offset[3], 0x24000u);
    EXPECT_EQ(peek(0x8000), system_rom[0x4000]);
}

TEST(sound_banking, other_inputs_take_the_upper_byte_from_b) {
    // LD BC,0x1208; IN D,(C); LD BC,0x030A; INI; LD A,0x07; LD B,0x02; LD C,0x09; IN A,(C)
    boot({0x01, 0x08, 0x12, 0xED, 0x50, 0x01, 0x0A, 0x03, 0x21, 0x00, 0xF8, 0xED, 0xA2,
          0x3E, 0x07, 0x06, 0x02, 0x0E, 0x09, 0xED, 0x78});
    z80_step(&sound_z80);
    z80_step(&sound_z80);
    EXPECT_EQ(z80_bank_offset[0], 0x12u * 0x800u);
    EXPECT_EQ(peek(0xF000), system_rom[0x9000]);
    EXPECT_EQ(peek(0xF7FF), system_rom[0x97FF]);
    z80_step(&sound_z80);
    z80_step(&sound_z80);
    z80_step(&sound_z80);  // INI: B is still 3 when the port is read
    EXPECT_EQ(z80_bank_offset[2], 3u * 0x2000u);
    EXPECT_EQ(peek(0xC000), system_rom[0x6000]);
    for (int k = 0; k < 4; ++k) z80_step(&sound_z80);
    EXPECT_EQ(z80_bank_offset[1], 2u * 0x1000u);
    EXPECT_EQ(peek(0xE000), system_rom[0x2000]);
}

TEST(sound_banking, game_rom_reads_wrap_at_its_size) {
    boot({});
    select_sound_rom(0);
    EXPECT_EQ(peek(0x0000), game_rom[0]);
    EXPECT_EQ(peek(0x2FFF), game_rom[0x2FFF]);
    EXPECT_EQ(peek(0x3000), game_rom[0]);
    EXPECT_EQ(peek(0x4001), game_rom[0x1001]);
    EXPECT_EQ(peek(0xF000), game_rom[0xF000 % 0x3000]);
    z80_bank_offset[3] = 0xFF * 0x4000u;
    EXPECT_EQ(peek(0xBFFF), game_rom[(0xFFu * 0x4000u + 0x3FFFu) % 0x3000u]);
}

// --- ROM selection ---

TEST(sound_select, the_same_selection_neither_syncs_nor_resets) {
    boot({});
    z80_ram[5] = 0x99;
    cpu_state.cpu_clock = 3000;
    select_sound_rom(1);
    EXPECT_EQ(sound_z80.cycles, 0u);
    EXPECT_EQ(z80_ram[5], 0x99);
    EXPECT_EQ(z80_clock, 0);
}

TEST(sound_select, a_new_selection_syncs_then_resets_keeping_the_latches) {
    // LD A,0x77; OUT (0x0C),A; JR $
    boot({0x3E, 0x77, 0xD3, 0x0C, 0x18, 0xFE});
    sound_latch = 0x12;
    z80_ram[5] = 0x99;
    cpu_state.cpu_clock = 3 * 100;
    select_sound_rom(0);
    EXPECT_EQ(reply_latch, 0x77);  // the old program ran up to the 68000's time first
    EXPECT_EQ(sound_latch, 0x12);
    EXPECT_EQ(z80_ram[5], 0);
    EXPECT_EQ(sound_z80.pc, 0);
    EXPECT_EQ(sound_z80.cycles, 0u);
    EXPECT_EQ(z80_clock, 100);
    EXPECT_EQ(sound_rom_select, 0);
    EXPECT_EQ(peek(0x0000), game_rom[0]);
    select_sound_rom(1);
    EXPECT_EQ(peek(0x0000), 0x3E);
    EXPECT_EQ(reply_latch, 0x77);
}

// --- latches and NMI ---

TEST(sound_nmi, command_raises_nmi_only_on_a_rising_line) {
    boot({});
    // Disabled: no NMI.
    sound_command_write(0x10);
    EXPECT_EQ(sound_latch, 0x10);
    EXPECT_EQ(nmi_pending, 1);
    EXPECT_EQ(sound_z80.nmi_request, 0);
    // Enabling with a command pending raises it at once...
    port_write(0x08, 0);
    EXPECT_EQ(sound_z80.nmi_request, 1);
    EXPECT_EQ(nmi_line, 1);
    sound_z80.nmi_request = 0;
    // ...a second enable does not.
    port_write(0x08, 0);
    EXPECT_EQ(sound_z80.nmi_request, 0);
    // A command while the line is still high (port 0 not read) raises none.
    sound_command_write(0x11);
    EXPECT_EQ(sound_z80.nmi_request, 0);
    // Reading port 0 drops the line and takes the command.
    EXPECT_EQ(port_read(0x00), 0x11);
    EXPECT_EQ(nmi_pending, 0);
    EXPECT_EQ(nmi_line, 0);
    sound_command_write(0x12);
    EXPECT_EQ(sound_z80.nmi_request, 1);
}

TEST(sound_nmi, disable_then_enable_with_a_command_pending_raises_again) {
    boot({});
    port_write(0x08, 0);
    sound_command_write(0x20);
    EXPECT_EQ(sound_z80.nmi_request, 1);
    sound_z80.nmi_request = 0;
    port_write(0x18, 0);
    EXPECT_EQ(nmi_enable, 0);
    EXPECT_EQ(nmi_line, 0);
    EXPECT_EQ(sound_z80.nmi_request, 0);
    port_write(0x08, 0);
    EXPECT_EQ(sound_z80.nmi_request, 1);
    // Ports 0x09 to 0x0B written change nothing.
    sound_z80.nmi_request = 0;
    port_write(0x18, 0);
    port_write(0x09, 0);
    port_write(0x0B, 0);
    EXPECT_EQ(nmi_enable, 0);
    EXPECT_EQ(sound_z80.nmi_request, 0);
}

TEST(sound_nmi, command_reaches_the_nmi_handler_and_its_reply_comes_back) {
    // Main: OUT (0x08),A to enable the NMI, then JR $.
    // NMI: IN A,(0x00); INC A; OUT (0x0C),A; RETN.
    boot({0xD3, 0x08, 0x18, 0xFE}, {0xDB, 0x00, 0x3C, 0xD3, 0x0C, 0xED, 0x45});
    cpu_state.cpu_clock = 300;
    sound_command_write(0x41);
    EXPECT_EQ(reply_latch, 0);
    cpu_state.cpu_clock += 300;
    EXPECT_EQ(sound_reply_read(), 0x42);
    EXPECT_EQ(nmi_pending, 0);
    EXPECT_GE(z80_clock, 200);  // caught up again by the read, past it by less than an instruction
    EXPECT_LT(z80_clock, 200 + 12);
    sound_command_write(0x10);
    cpu_state.cpu_clock += 300;
    EXPECT_EQ(sound_reply_read(), 0x11);
    EXPECT_GE(sound_z80.pc, 2);  // back in the main loop
    EXPECT_LE(sound_z80.pc, 3);
}

TEST(sound_ports, latch_ports_and_their_mirrors) {
    boot({});
    port_write(0x1C, 0x5E);
    EXPECT_EQ(reply_latch, 0x5E);
    EXPECT_EQ(port_read(0x0C), 0);
    sound_latch = 0x33;
    EXPECT_EQ(port_read(0xF0), 0x33);
    port_write(0x10, 0xFF);
    EXPECT_EQ(sound_latch, 0);
    for (uint8_t p : {0x01, 0x02, 0x03, 0x0D, 0x0E, 0x0F}) EXPECT_EQ(port_read(p), 0) << int(p);
    EXPECT_EQ(port_read(0x07), 0);
    EXPECT_TRUE(ym_calls.empty());
}

// --- the chip's timers ---

TEST(sound_timers, register_0x27_starts_stops_and_clears) {
    boot({});
    chip_reg(0x24, 0xFF);
    chip_reg(0x25, 0x03);  // timer A period 72
    z80_clock = 1000;
    chip_reg(0x27, 0x05);
    EXPECT_EQ(ym_timer_a_expiry, 1072);
    EXPECT_EQ(ym_timer_b_expiry, ym_timer_stopped);
    advance_chip_timers(1071);
    EXPECT_EQ(ym_timer_status, 0);
    advance_chip_timers(1072);
    EXPECT_EQ(ym_timer_status, 1);
    EXPECT_EQ(ym_timer_a_expiry, 1144);
    z80_clock = 1100;
    chip_reg(0x27, 0x05);  // already running: not restarted
    EXPECT_EQ(ym_timer_a_expiry, 1144);
    chip_reg(0x27, 0x15);  // clears flag A, keeps it running
    EXPECT_EQ(ym_timer_status, 0);
    EXPECT_EQ(ym_timer_a_expiry, 1144);
    advance_chip_timers(1144);
    EXPECT_EQ(ym_timer_status, 1);
    chip_reg(0x27, 0x10);  // clears flag A and stops both
    EXPECT_EQ(ym_timer_status, 0);
    EXPECT_EQ(ym_timer_a_expiry, ym_timer_stopped);
    chip_reg(0x27, 0x0F);  // both running with flags
    advance_chip_timers(ym_timer_b_expiry);
    EXPECT_EQ(ym_timer_status, 3);
    chip_reg(0x27, 0x00);  // stops both, keeps both flags
    EXPECT_EQ(ym_timer_status, 3);
    EXPECT_EQ(ym_timer_a_expiry, ym_timer_stopped);
    EXPECT_EQ(ym_timer_b_expiry, ym_timer_stopped);
    advance_chip_timers(int64_t(1) << 40);
    EXPECT_EQ(ym_timer_status, 3);
    chip_reg(0x27, 0x20);
    EXPECT_EQ(ym_timer_status, 1);
}

TEST(sound_timers, periods_follow_the_register_copy) {
    struct period_case { uint8_t r24, r25, r26; int64_t a, b; };
    const period_case cases[] = {
        {0xFF, 0x03, 0x00, 72, 294912},
        {0x00, 0x00, 0xFF, 73728, 1152},
        {0x80, 0x01, 0x80, 72 * (1024 - 513), 1152 * 128},
        {0x01, 0xFE, 0x10, 72 * (1024 - 6), 1152 * 240},  // only the low two bits of 0x25 count
    };
    for (const auto& c : cases) {
        boot({});
        chip_reg(0x24, c.r24);
        chip_reg(0x25, c.r25);
        chip_reg(0x26, c.r26);
        z80_clock = 500;
        chip_reg(0x27, 0x03);
        EXPECT_EQ(ym_timer_a_expiry, 500 + c.a);
        EXPECT_EQ(ym_timer_b_expiry, 500 + c.b);
    }
}

TEST(sound_timers, missed_periods_set_the_flag_once_and_only_while_enabled) {
    boot({});
    chip_reg(0x24, 0xFF);
    chip_reg(0x25, 0x03);
    z80_clock = 0;
    chip_reg(0x27, 0x01);  // timer A runs, flag disabled
    advance_chip_timers(72 * 10 + 5);
    EXPECT_EQ(ym_timer_status, 0);
    EXPECT_EQ(ym_timer_a_expiry, 72 * 11);
    chip_reg(0x27, 0x05);  // enabling later does not flag the past expiries
    EXPECT_EQ(ym_timer_status, 0);
    advance_chip_timers(72 * 11 - 1);
    EXPECT_EQ(ym_timer_status, 0);
    advance_chip_timers(72 * 30);
    EXPECT_EQ(ym_timer_status, 1);
    EXPECT_EQ(ym_timer_a_expiry, 72 * 31);
}

TEST(sound_timers, status_and_register_reads) {
    boot({});
    chip_reg(0x24, 0xFF);
    chip_reg(0x25, 0x03);
    chip_reg(0x27, 0x05);
    EXPECT_EQ(port_read(0x05), 0x05);  // the copy of the selected register
    port_write(0x04, 0x24);
    EXPECT_EQ(port_read(0x05), 0xFF);
    EXPECT_EQ(port_read(0x04), 0);
    z80_clock = 72;
    EXPECT_EQ(port_read(0x04), 1);  // the read advances the timers first
    EXPECT_EQ(port_read(0x14), 1);
}

TEST(sound_timers, timer_flag_interrupts_the_z80_until_cleared) {
    // IM 1; EI; timer A = 0 (73,728 clocks) with its flag; loop.
    // The handler answers 0xAA through the reply latch and stays there.
    boot({0xED, 0x56, 0xFB,
          0x3E, 0x24, 0xD3, 0x04, 0x3E, 0x00, 0xD3, 0x05,
          0x3E, 0x27, 0xD3, 0x04, 0x3E, 0x05, 0xD3, 0x05,
          0x18, 0xFE},
         {}, {0x3E, 0xAA, 0xD3, 0x0C, 0x18, 0xFE});
    run_to(200);
    ASSERT_NE(ym_timer_a_expiry, ym_timer_stopped);
    int64_t expiry = ym_timer_a_expiry;
    EXPECT_GT(expiry, 73728);
    EXPECT_LT(expiry, 73728 + 200);
    run_to(expiry - 20);
    EXPECT_EQ(ym_timer_status, 0);
    EXPECT_EQ(reply_latch, 0);
    run_to(expiry + 100);
    EXPECT_EQ(ym_timer_status, 1);  // stays set: the handler never clears it
    EXPECT_EQ(reply_latch, 0xAA);
    EXPECT_GE(sound_z80.pc, 0x3C);
    EXPECT_EQ(sound_z80.int_line, 1);  // the level is presented before every instruction
}

// --- audio catch-up ---

TEST(sound_audio, chip_writes_first_generate_the_audio_due) {
    boot({});
    z80_clock = 7210;
    audio_sample_count = 90;
    port_write(0x04, 0x10);
    ASSERT_EQ(ym_calls.size(), 2u);
    EXPECT_EQ(ym_calls[0].kind, ym_call_kind::catch_up);
    EXPECT_EQ(ym_calls[0].target, 100);
    EXPECT_EQ(ym_calls[0].generated, 10);
    EXPECT_EQ(ym_calls[1].kind, ym_call_kind::write);
    EXPECT_EQ(ym_calls[1].port, 0);
    EXPECT_EQ(ym_calls[1].value, 0x10);
    EXPECT_EQ(ym_address, 0x10);

    ym_double_clear();
    z80_clock = 7271;
    port_write(0x05, 0x33);
    port_write(0x06, 0x44);
    port_write(0x07, 0x55);
    ASSERT_EQ(ym_calls.size(), 6u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ym_calls[2 * k].kind, ym_call_kind::catch_up);
        EXPECT_EQ(ym_calls[2 * k].target, 100);
        EXPECT_EQ(ym_calls[2 * k].generated, 0);
        EXPECT_EQ(ym_calls[2 * k + 1].kind, ym_call_kind::write);
        EXPECT_EQ(ym_calls[2 * k + 1].port, k + 1);
    }
    EXPECT_EQ(ym_reg_copy[0x10], 0x33);
}

TEST(sound_audio, adpcm_status_read_catches_up_first) {
    boot({});
    z80_clock = 720;
    ym_read_value = 0x81;
    EXPECT_EQ(port_read(0x06), 0x81);
    ASSERT_EQ(ym_calls.size(), 2u);
    EXPECT_EQ(ym_calls[0].kind, ym_call_kind::catch_up);
    EXPECT_EQ(ym_calls[0].target, 10);
    EXPECT_EQ(ym_calls[1].kind, ym_call_kind::read);
    EXPECT_EQ(ym_calls[1].port, 2);
}

TEST(sound_audio, a_chip_write_during_sync_uses_the_instruction_start_clock) {
    // 35 NOPs (140 clocks), then OUT (0x04),A starting at 140 and ending at 151.
    std::vector<uint8_t> code(35, 0x00);
    code.insert(code.end(), {0xD3, 0x04, 0x18, 0xFE});
    boot(code);
    run_to(150);
    ASSERT_EQ(ym_calls.size(), 2u);
    EXPECT_EQ(ym_calls[0].kind, ym_call_kind::catch_up);
    EXPECT_EQ(ym_calls[0].target, 140 / 72);
    EXPECT_EQ(ym_calls[1].kind, ym_call_kind::write);
}

TEST(sound_audio, sync_generates_nothing_and_pull_catches_up_without_stepping) {
    boot({});
    run_to(7210);
    EXPECT_TRUE(ym_calls.empty());
    cpu_state.cpu_clock += 3000;  // ahead of the Z80: pulling must not run it
    uint32_t cycles = sound_z80.cycles;
    audio_frame out[64];
    EXPECT_EQ(audio_pull(out, 64), 64u);
    EXPECT_EQ(sound_z80.cycles, cycles);
    ASSERT_EQ(ym_calls.size(), 2u);
    EXPECT_EQ(ym_calls[0].kind, ym_call_kind::catch_up);
    EXPECT_EQ(ym_calls[0].target, z80_clock / 72);
    EXPECT_EQ(ym_calls[1].kind, ym_call_kind::take);
    EXPECT_EQ(ym_calls[1].target, 64);
    EXPECT_EQ(audio_pull(out, 64), uint64_t(z80_clock / 72 - 64));
}

TEST(sound_audio, a_reset_or_rom_switch_keeps_the_stream_as_long_as_the_time_passed) {
    for (int rom_switch = 0; rom_switch < 2; ++rom_switch) {
        SCOPED_TRACE(rom_switch ? "select_sound_rom" : "sound_reset");
        boot({});
        run_to(7210);
        cpu_state.cpu_clock = 3 * 8210;  // a frame's end not reached yet: nothing pulled
        if (rom_switch)
            select_sound_rom(0);
        else
            sound_reset();
        audio_frame out[256];
        audio_pull(out, 256);
        int64_t generated = 0;
        for (const ym_call& c : ym_calls)
            if (c.kind == ym_call_kind::catch_up) generated += c.generated;
        EXPECT_EQ(generated, 8210 / 72);
        EXPECT_EQ(audio_sample_count, 8210 / 72);
        // the frames before the reset come from the chip as it was
        ASSERT_FALSE(ym_calls.empty());
        EXPECT_EQ(ym_calls[0].kind, ym_call_kind::catch_up);
    }
}

// --- an assembled sound program ---

std::vector<uint8_t> load_test_program() {
    std::vector<uint8_t> code;
    FILE* f = std::fopen(VX_Z80_TEST_PROGRAM, "rb");
    if (!f) return code;
    for (int c; (c = std::fgetc(f)) != EOF;) code.push_back(uint8_t(c));
    std::fclose(f);
    return code;
}

uint8_t command(uint8_t value) {
    sound_command_write(value);
    cpu_state.cpu_clock += 3 * 400;  // time for the NMI handler
    return sound_reply_read();
}

TEST(sound_program, commands_timer_ticks_and_banking) {
    std::vector<uint8_t> code = load_test_program();
    ASSERT_GT(code.size(), 0x66u) << VX_Z80_TEST_PROGRAM;
    boot(code);
    system_rom[0x14000] = 0x5C;
    run_to(1000);
    ASSERT_NE(ym_timer_b_expiry, ym_timer_stopped);
    const int64_t period = 1152 * 16;
    int64_t first = ym_timer_b_expiry;  // one period after the load
    EXPECT_GT(first, period);
    EXPECT_LT(first, period + 200);

    EXPECT_EQ(command(0x80), 0x7F);
    EXPECT_EQ(command(0x01), 0);
    run_to(first + 4 * period + 1000);
    EXPECT_EQ(command(0x01), 5);
    EXPECT_EQ(command(0x02), 0x5C);
    EXPECT_EQ(z80_bank_offset[3], 0x14000u);
    EXPECT_EQ(command(0x33), 0xCC);
    EXPECT_EQ(sound_z80.halted, 1);  // back at rest between events
    EXPECT_EQ(sound_z80.iff1, 1);
}

}  // namespace
