/*
 * Checks the 68000 state that is kept in globals: packing and unpacking the status register, the
 * exchange of stack pointers, exception entry, reset and the fatal message. The tests set the
 * globals directly, call the routine under test, then compare globals, memory and recorded device
 * calls. Those that use memory call map_program first, because exception entry pushes its frame
 * and reads its vector through the memory map. Expected handlers come from the ROM images
 * themselves, so no handler address is written out here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device_doubles.h"
#include "map_fixture.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"

namespace {

constexpr uint64_t five_mb = 5 * megabyte;

TEST(cpu_state, compose_sr_bits) {
    struct sr_case {
        uint8_t t, s, mask, x, n, z, v, c;
        uint16_t sr;
    };
    // The single-bit rows catch two flags that have changed places, which the row with everything
    // set cannot. The last row adds up as S 0x2000, mask 2 0x0200, X 0x10, Z 0x04 and C 0x01,
    // giving 0x2215.
    const sr_case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0x0000}, {1, 0, 0, 0, 0, 0, 0, 0, 0x8000}, {0, 1, 0, 0, 0, 0, 0, 0, 0x2000},
        {0, 0, 5, 0, 0, 0, 0, 0, 0x0500}, {0, 0, 7, 0, 0, 0, 0, 0, 0x0700}, {0, 0, 0, 1, 0, 0, 0, 0, 0x0010},
        {0, 0, 0, 0, 1, 0, 0, 0, 0x0008}, {0, 0, 0, 0, 0, 1, 0, 0, 0x0004}, {0, 0, 0, 0, 0, 0, 1, 0, 0x0002},
        {0, 0, 0, 0, 0, 0, 0, 1, 0x0001}, {1, 1, 7, 1, 1, 1, 1, 1, 0xA71F}, {0, 1, 2, 1, 0, 1, 0, 1, 0x2215},
    };
    for (const sr_case& c : cases) {
        cpu_t = c.t, cpu_s = c.s, cpu_int_mask = c.mask;
        cpu_x = c.x, cpu_n = c.n, cpu_z = c.z, cpu_v = c.v, cpu_c = c.c;
        EXPECT_EQ(compose_sr(), c.sr) << std::hex << c.sr;
    }
}

// A7 is the stack pointer of the current mode and cpu_other_sp that of the other mode. An exchange
// without a change of mode would leave the program on the wrong stack.
TEST(cpu_state, set_sr_exchanges_stack_pointers_only_when_s_changes) {
    struct exchange_case {
        uint8_t s_before;
        uint32_t value;
        uint32_t a7_after, other_after;
    };
    // Before each case A7 = 0x1000 (active) and cpu_other_sp = 0x2000.
    const exchange_case cases[] = {
        {1, 0x2700, 0x1000, 0x2000},  // stays supervisor
        {0, 0x0000, 0x1000, 0x2000},  // stays user
        {0, 0x2700, 0x2000, 0x1000},  // user to supervisor
        {1, 0x0000, 0x2000, 0x1000},  // supervisor to user
        {1, 0xDFFF, 0x2000, 0x1000},  // every bit but S
        {0, 0x00012000, 0x2000, 0x1000},  // bits above 15 do not count
    };
    for (const exchange_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "S " << int(c.s_before) << " value 0x" << std::hex << c.value);
        cpu_s = c.s_before;
        cpu_a[7] = 0x1000;
        cpu_other_sp = 0x2000;
        set_sr(c.value);
        // S is bit 13: 0x00012000 >> 13 is 9, whose low bit is 1.
        EXPECT_EQ(cpu_s, (c.value >> 13) & 1);
        EXPECT_EQ(cpu_a[7], c.a7_after);
        EXPECT_EQ(cpu_other_sp, c.other_after);
    }
}

TEST(cpu_state, set_sr_takes_its_bits_and_nothing_else) {
    map_program(five_mb);
    struct flags_case {
        uint32_t value;
        uint8_t t, s, mask, x, n, z, v, c;
    };
    // 0x58E0 is the exact complement of the implemented bits 0xA71F, so it must clear everything.
    // 0x8315 splits into T, mask 3, X, Z and C.
    const flags_case cases[] = {
        {0xFFFF, 1, 1, 7, 1, 1, 1, 1, 1},
        {0x58E0, 0, 0, 0, 0, 0, 0, 0, 0},  // bits 14, 12, 11 and 7-5 only
        {0xFFFF0000, 0, 0, 0, 0, 0, 0, 0, 0},
        {0x8315, 1, 0, 3, 1, 0, 1, 0, 1},
        {0x240A, 0, 1, 4, 0, 1, 0, 1, 0},
    };
    for (const flags_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value 0x" << std::hex << c.value);
        // Fields start at their highest values, so a row that expects zero proves that the bit was
        // cleared and not merely left alone.
        cpu_t = cpu_x = cpu_n = cpu_z = cpu_v = cpu_c = 1;
        cpu_s = 1, cpu_int_mask = 7;
        // Marker values for state outside the status register. Loading a new mask must not move
        // the program counter, charge clocks or end a stop.
        cpu_pc = 0x123456, cpu_clock = 777, cpu_stopped = 1, native_instr_count = 55;
        set_sr(c.value);
        EXPECT_EQ(cpu_t, c.t);
        EXPECT_EQ(cpu_s, c.s);
        EXPECT_EQ(cpu_int_mask, c.mask);
        EXPECT_EQ(cpu_x, c.x);
        EXPECT_EQ(cpu_n, c.n);
        EXPECT_EQ(cpu_z, c.z);
        EXPECT_EQ(cpu_v, c.v);
        EXPECT_EQ(cpu_c, c.c);
        EXPECT_EQ(compose_sr(), c.value & 0xA71F);
        EXPECT_EQ(cpu_pc, 0x123456u);
        EXPECT_EQ(cpu_clock, 777);
        EXPECT_EQ(cpu_stopped, 1);
        EXPECT_EQ(native_instr_count, 55u);
    }
    EXPECT_TRUE(device_calls.empty());
}

// Entry has to save the old status register before it changes S and T, and has to switch stacks
// before it pushes. Starting in user mode with trace on makes a wrong order visible in the frame.
TEST(cpu_state, take_exception_from_user_mode_with_trace_set) {
    map_program(five_mb);
    const uint8_t* program_rom = program_image(five_mb);
    cpu_s = 0, cpu_t = 1, cpu_int_mask = 0;
    cpu_x = 1, cpu_n = 0, cpu_z = 1, cpu_v = 0, cpu_c = 1;
    cpu_a[7] = 0x108000;     // user stack pointer
    cpu_other_sp = 0x10F000;  // supervisor stack pointer
    cpu_clock = 1000;
    native_instr_count = 9;

    take_exception(32, 0x00123456);  // TRAP #0

    EXPECT_EQ(cpu_s, 1);
    EXPECT_EQ(cpu_t, 0);
    EXPECT_EQ(cpu_int_mask, 0);
    // X, Z and C were set and the others clear, so a sum of 3 shows that entry left as many flags
    // set as before.
    EXPECT_EQ(cpu_x + cpu_n + cpu_z + cpu_v + cpu_c, 3);
    EXPECT_EQ(cpu_other_sp, 0x108000u);
    // The frame takes six bytes: two for the status register at the bottom and four for the return
    // address above it.
    EXPECT_EQ(cpu_a[7], 0x10F000u - 6);
    // 0x8015 is T 0x8000, X 0x10, Z 0x04 and C 0x01.
    EXPECT_EQ(interp_read16(cpu_a[7]), 0x8015u);  // T was set, S was clear
    EXPECT_EQ(interp_read32(cpu_a[7] + 2), 0x00123456u);
    EXPECT_EQ(cpu_pc, image_long(program_rom, 32 * 4));  // vectors from 0x80 are the program's
    // Entry charges 34 clocks on top of the 1000 set above.
    EXPECT_EQ(cpu_clock, 1034);
    EXPECT_EQ(native_instr_count, 9u);
}

// With S already set the stacks must not be exchanged, so the frame goes below the current A7 and
// cpu_other_sp keeps its value.
TEST(cpu_state, take_exception_in_supervisor_mode_keeps_the_mask) {
    map_program(five_mb);
    cpu_s = 1, cpu_int_mask = 5;
    cpu_n = 1;
    cpu_a[7] = 0x10F000;
    cpu_other_sp = 0x108000;
    take_exception(5, 0xABCDEF);

    EXPECT_EQ(cpu_int_mask, 5);
    EXPECT_EQ(cpu_other_sp, 0x108000u);
    EXPECT_EQ(cpu_a[7], 0x10EFFAu);
    // 0x2508 is S 0x2000, mask 5 0x0500 and N 0x08. The flags not assigned above are expected to
    // be zero.
    EXPECT_EQ(interp_read16(0x10EFFA), 0x2508u);
    EXPECT_EQ(interp_read32(0x10EFFC), 0x00ABCDEFu);
    EXPECT_EQ(cpu_pc, image_long(system_image(), 5 * 4));  // the vector page serves vectors 0-31
    // The clock is not assigned in this test, so the expected value relies on it starting at zero.
    EXPECT_EQ(cpu_clock, 34);
}

TEST(cpu_state, take_exception_vectors_follow_the_vector_page) {
    map_program(five_mb);
    const uint8_t* program_rom = program_image(five_mb);
    const uint8_t* sys = system_image();
    struct vector_case {
        int vector_page;
        uint32_t vector;
        uint32_t handler;
    };
    // A vector is fetched from four times its number: 31 gives 0x7C, 47 gives 0xBC and 0x300000
    // gives 0xC00000. Page 1 takes the low vectors from the system image and page 0 takes them
    // from the program, while vector 47 comes from the program even with page 1.
    const vector_case cases[] = {
        {1, 4, image_long(sys, 0x10)},     {1, 31, image_long(sys, 0x7C)},
        {1, 47, image_long(program_rom, 0xBC)}, {0, 4, image_long(program_rom, 0x10)},
        {0, 31, image_long(program_rom, 0x7C)},
        {1, 0x300000, image_long(sys, 0)},  // not validated: 0xC00000 is the system ROM
        {1, 0x200000, 0xFFFFFFFF},          // unmapped space reads all ones
    };
    for (const vector_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vector " << c.vector << " page " << c.vector_page);
        select_vector_page(c.vector_page);
        cpu_s = 1;
        // A7 is set again for each case because the previous entry moved it down by six.
        cpu_a[7] = 0x10F000;
        take_exception(c.vector, 0);
        EXPECT_EQ(cpu_pc, c.handler);
    }
}

TEST(cpu_state, take_exception_stacks_through_the_bus_in_order) {
    map_program(five_mb);
    cpu_s = 1, cpu_int_mask = 7, cpu_c = 1;
    cpu_a[7] = 0x300010;  // a stack in I/O space shows each word write
    take_exception(4, 0x00C01234);
    // The return address is written before the status register, although the status register ends
    // up at the lowest address. Each word appears as two byte writes, high byte first.
    const std::vector<device_call> expected = {
        {io_write, 0x30000C, 0x00}, {io_write, 0x30000D, 0xC0},  // return address, high word
        {io_write, 0x30000E, 0x12}, {io_write, 0x30000F, 0x34},  // low word
        {io_write, 0x30000A, 0x27}, {io_write, 0x30000B, 0x01},  // status register
    };
    EXPECT_EQ(device_calls, expected);
    EXPECT_EQ(cpu_a[7], 0x30000Au);

    // An odd stack pointer: word addresses drop bit 0, A7 keeps it.
    cpu_a[7] = 0x10F001;
    // With C clear and the mask still 7, the stacked status register is 0x2700. The frame starts
    // at 0x10F001 - 6 = 0x10EFFB, so its first word lands at 0x10EFFA.
    cpu_c = 0;
    take_exception(4, 0x00456789);
    EXPECT_EQ(cpu_a[7], 0x10EFFBu);
    EXPECT_EQ(interp_read16(0x10EFFA), 0x2700u);
    EXPECT_EQ(interp_read32(0x10EFFC), 0x00456789u);

    // Pushes into ROM are dropped; the entry still completes.
    uint32_t rom_long = interp_read32(0x0001FA);
    // The frame would cover 0x1FA to 0x1FF, so the long read beforehand shows whether the write
    // was dropped.
    cpu_a[7] = 0x000200;
    take_exception(4, 0x11111111);
    EXPECT_EQ(cpu_a[7], 0x0001FAu);
    EXPECT_EQ(interp_read32(0x0001FA), rom_long);
    EXPECT_EQ(cpu_pc, image_long(system_image(), 0x10));
}

TEST(cpu_state, cpu_reset_clears_registers_and_loads_the_reset_vectors) {
    map_program(five_mb);
    const uint8_t* sys = system_image();
    // The registers get distinct nonzero values, 0x11111111 up to 0x88888888, so one that reset
    // missed can be recognised by its value.
    for (int i = 0; i < 8; i++)
        cpu_d[i] = cpu_a[i] = 0x11111111u * (i + 1);
    cpu_other_sp = 0xDEADBEEF, cpu_pc = 0x1234;
    cpu_x = cpu_n = cpu_z = cpu_v = cpu_c = cpu_t = 1;
    cpu_s = 0, cpu_int_mask = 2, cpu_stopped = 1;
    cpu_clock = 987654321, run_target_clock = 999999999, native_instr_count = 4242;

    cpu_reset();

    for (int i = 0; i < 8; i++)
        EXPECT_EQ(cpu_d[i], 0u) << i;
    // A7 is left out because reset loads it from the first long of the system image.
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(cpu_a[i], 0u) << i;
    EXPECT_EQ(cpu_a[7], image_long(sys, 0));
    EXPECT_EQ(cpu_pc, image_long(sys, 4));
    EXPECT_EQ(cpu_other_sp, 0u);
    // Reset ends in supervisor mode with trace off, interrupts masked and the condition flags
    // clear.
    EXPECT_EQ(compose_sr(), 0x2700);
    EXPECT_EQ(cpu_stopped, 0);
    // The clock, the run target and the instruction count must survive, so a reset does not turn
    // back elapsed time.
    EXPECT_EQ(cpu_clock, 987654321);
    EXPECT_EQ(run_target_clock, 999999999);
    EXPECT_EQ(native_instr_count, 4242u);
}

TEST(cpu_state_death, fatal_names_the_address_and_aborts) {
    // EXPECT_DEATH runs the call in a child process, so the abort does not end the test run. The
    // pattern is anchored at both ends to reject extra output, and the dollar sign is escaped
    // because it is a regex operator.
    EXPECT_DEATH(fatal(0x0C0124A), "^fatal: recompiled routine entered at \\$C0124A, which it does not contain\n$");
    // A short address is padded to six digits, so 0x1F00 prints as 001F00.
    EXPECT_DEATH(fatal(0x1F00), "entered at \\$001F00, which");
}

}  // namespace
