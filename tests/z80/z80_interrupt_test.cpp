// Reset state, HALT, the EI delay, NMI and the three maskable interrupt modes.
#include <gtest/gtest.h>
#include "z80_machine.h"

namespace {

TEST(z80_reset, reset_values_and_first_fetch_from_zero) {
    z80_cpu cpu;
    cpu.pc = 0x1234; cpu.b = 7; cpu.iff1 = 1; cpu.im = 2; cpu.r = 0x55; cpu.halted = 1;
    cpu.a_alt = 9; cpu.f_alt = 9; cpu.user = &cpu; cpu.cycles = 99; cpu.wz = 5; cpu.nmi_request = 1;
    z80_reset(&cpu);
    z80_cpu want{};
    want.sp = 0xFFFF;
    want.a = 0xFF;
    want.f = 0xFF;
    EXPECT_TRUE(same_state(cpu, want));

    auto m = make_machine({0x3E, 0x42});  // LD A,0x42 at address 0
    EXPECT_EQ(m->cpu.pc, 0);
    EXPECT_EQ(step(*m), 7u);
    EXPECT_EQ(m->cpu.a, 0x42);
    EXPECT_EQ(m->cpu.pc, 2);
}

TEST(z80_interrupt, ei_delays_the_interrupt_by_one_instruction) {
    auto m = make_machine({0xFB, 0x00, 0x00});  // EI; NOP
    m->cpu.im = 1;
    m->cpu.sp = 0x8000;
    m->cpu.int_line = 1;
    EXPECT_EQ(step(*m), 4u);
    EXPECT_EQ(m->cpu.pc, 1);
    EXPECT_EQ(m->cpu.iff1, 1);
    EXPECT_EQ(m->cpu.iff2, 1);
    EXPECT_EQ(step(*m), 4u + 13u);
    EXPECT_EQ(m->cpu.pc, 0x0038);
    EXPECT_EQ(m->cpu.wz, 0x0038);
    EXPECT_EQ(m->cpu.sp, 0x7FFE);
    EXPECT_EQ(m->mem[0x7FFE], 0x02);  // the NOP's successor
    EXPECT_EQ(m->mem[0x7FFF], 0x00);
    EXPECT_EQ(m->cpu.iff1, 0);
    EXPECT_EQ(m->cpu.iff2, 0);
    EXPECT_EQ(m->cpu.int_line, 0);
    EXPECT_EQ(m->cpu.r, 3);  // two fetches and the acknowledge
}

TEST(z80_interrupt, disabled_interrupts_are_not_taken) {
    auto m = make_machine({0x00, 0xF3, 0x00});  // NOP; DI; NOP
    m->cpu.im = 1;
    m->cpu.int_line = 1;
    EXPECT_EQ(step(*m), 4u);
    EXPECT_EQ(m->cpu.pc, 1);
    m->cpu.iff1 = m->cpu.iff2 = 1;
    EXPECT_EQ(step(*m), 4u);  // DI: the check at its end sees iff1 clear
    EXPECT_EQ(m->cpu.pc, 2);
}

TEST(z80_interrupt, im2_reads_the_vector_from_i_and_bus_data) {
    auto m = make_machine({0x00});
    m->cpu.im = 2;
    m->cpu.i = 0x12;
    m->cpu.iff1 = m->cpu.iff2 = 1;
    m->cpu.int_line = 1;
    m->cpu.sp = 0x8000;
    m->mem[0x1200] = 0x78;
    m->mem[0x1201] = 0x56;
    EXPECT_EQ(step(*m), 4u + 19u);
    EXPECT_EQ(m->cpu.pc, 0x5678);
    EXPECT_EQ(m->cpu.wz, 0x5678);
    EXPECT_EQ(m->mem[0x7FFE], 0x01);
    EXPECT_EQ(m->cpu.iff1, 0);
}

TEST(z80_interrupt, im0_executes_the_bus_byte) {
    // bus_data 0: a NOP, so the program goes on with interrupts off.
    auto m = make_machine({0x00, 0x00});
    m->cpu.iff1 = m->cpu.iff2 = 1;
    m->cpu.int_line = 1;
    EXPECT_EQ(step(*m), 4u + 11u + 4u);
    EXPECT_EQ(m->cpu.pc, 1);
    EXPECT_EQ(m->cpu.iff1, 0);
    EXPECT_EQ(m->cpu.iff2, 0);
    EXPECT_EQ(m->cpu.r, 3);

    // Another byte on the bus runs as that instruction: RST 0x28.
    auto r = make_machine({0x00});
    r->cpu.iff1 = r->cpu.iff2 = 1;
    r->cpu.int_line = 1;
    r->cpu.bus_data = 0xEF;
    r->cpu.sp = 0x8000;
    EXPECT_EQ(step(*r), 4u + 11u + 11u);
    EXPECT_EQ(r->cpu.pc, 0x0028);
    EXPECT_EQ(r->mem[0x7FFE], 0x01);
}

TEST(z80_halt, halted_cpu_idles_four_clocks_a_step) {
    auto m = make_machine({0x76, 0x3C});  // HALT; INC A
    EXPECT_EQ(step(*m), 4u);
    EXPECT_EQ(m->cpu.halted, 1);
    EXPECT_EQ(m->cpu.pc, 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(step(*m), 4u);
        EXPECT_EQ(m->cpu.pc, 1);
    }
    EXPECT_EQ(m->cpu.r, 4);
    EXPECT_EQ(m->cpu.a, 0xFF);  // INC A never ran
}

TEST(z80_halt, interrupt_ends_halt_and_returns_after_it) {
    auto m = make_machine({0x76, 0x3C});
    m->cpu.im = 1;
    m->cpu.iff1 = m->cpu.iff2 = 1;
    m->cpu.sp = 0x8000;
    step(*m);
    step(*m);
    m->cpu.int_line = 1;
    EXPECT_EQ(step(*m), 4u + 13u);
    EXPECT_EQ(m->cpu.halted, 0);
    EXPECT_EQ(m->cpu.pc, 0x0038);
    EXPECT_EQ(m->mem[0x7FFE], 0x01);
}

TEST(z80_nmi, nmi_while_halted_keeps_iff2_and_retn_restores_it) {
    auto m = make_machine({0x76, 0x00});
    m->mem[0x0066] = 0xED;
    m->mem[0x0067] = 0x45;  // RETN
    m->cpu.iff1 = m->cpu.iff2 = 1;
    m->cpu.sp = 0x8000;
    step(*m);
    EXPECT_EQ(m->cpu.halted, 1);
    z80_request_nmi(&m->cpu);
    EXPECT_EQ(step(*m), 4u + 11u);
    EXPECT_EQ(m->cpu.pc, 0x0066);
    EXPECT_EQ(m->cpu.wz, 0x0066);
    EXPECT_EQ(m->cpu.halted, 0);
    EXPECT_EQ(m->cpu.nmi_request, 0);
    EXPECT_EQ(m->cpu.iff1, 0);
    EXPECT_EQ(m->cpu.iff2, 1);
    EXPECT_EQ(m->mem[0x7FFE], 0x01);
    EXPECT_EQ(m->cpu.r, 3);
    EXPECT_EQ(step(*m), 14u);
    EXPECT_EQ(m->cpu.pc, 0x0001);
    EXPECT_EQ(m->cpu.iff1, 1);
}

TEST(z80_nmi, reti_after_an_nmi_also_restores_iff1) {
    auto m = make_machine({0x00});
    m->mem[0x0066] = 0xED;
    m->mem[0x0067] = 0x4D;  // RETI
    m->cpu.iff1 = m->cpu.iff2 = 1;
    m->cpu.sp = 0x8000;
    z80_request_nmi(&m->cpu);
    step(*m);
    EXPECT_EQ(m->cpu.iff1, 0);
    step(*m);
    EXPECT_EQ(m->cpu.pc, 0x0001);
    EXPECT_EQ(m->cpu.iff1, 1);
}

TEST(z80_nmi, nmi_is_not_taken_at_the_end_of_an_ei_step) {
    auto m = make_machine({0xFB, 0x00, 0x00});
    m->cpu.sp = 0x8000;
    z80_request_nmi(&m->cpu);
    EXPECT_EQ(step(*m), 4u);
    EXPECT_EQ(m->cpu.pc, 1);
    EXPECT_EQ(m->cpu.nmi_request, 1);
    EXPECT_EQ(step(*m), 4u + 11u);
    EXPECT_EQ(m->cpu.pc, 0x0066);
    EXPECT_EQ(m->mem[0x7FFE], 0x02);
    EXPECT_EQ(m->cpu.iff1, 0);
    EXPECT_EQ(m->cpu.iff2, 1);  // set by the EI, kept by the NMI
}

TEST(z80_nmi, nmi_wins_over_a_pending_interrupt) {
    auto m = make_machine({0x00});
    m->cpu.im = 1;
    m->cpu.iff1 = m->cpu.iff2 = 1;
    m->cpu.int_line = 1;
    m->cpu.sp = 0x8000;
    z80_request_nmi(&m->cpu);
    step(*m);
    EXPECT_EQ(m->cpu.pc, 0x0066);
    EXPECT_EQ(m->cpu.int_line, 1);
}

// Runs of index prefixes: every prefix followed by another is dropped in a
// step of its own (4 clocks, one R count), and no interrupt or NMI comes
// between a prefix and the instruction it leads into.
TEST(z80_prefix_run, every_dropped_prefix_is_a_step_of_its_own) {
    const std::vector<std::vector<uint8_t>> patterns = {{0xDD}, {0xFD}, {0xDD, 0xFD}, {0xFD, 0xDD}};
    for (const auto& pattern : patterns) {
        SCOPED_TRACE(testing::Message() << "pattern starting " << std::hex << int(pattern[0]) << " of "
                                        << pattern.size());
        auto m = make_machine({});
        for (unsigned a = 0; a < 0x10000; ++a) m->mem[a] = pattern[a % pattern.size()];
        m->cpu.im = 1;
        m->cpu.iff1 = m->cpu.iff2 = 1;
        m->cpu.int_line = 1;
        m->cpu.sp = 0x8000;
        z80_request_nmi(&m->cpu);
        // Twice round the whole address space.
        for (unsigned k = 1; k <= 0x20000; ++k) {
            ASSERT_EQ(step(*m), 4u) << k;
            ASSERT_EQ(m->cpu.pc, uint16_t(k)) << k;
        }
        EXPECT_EQ(m->cpu.r, 0x20000 & 0x7F);
        EXPECT_EQ(m->cpu.sp, 0x8000);  // nothing taken
        EXPECT_EQ(m->cpu.nmi_request, 1);
        EXPECT_EQ(m->cpu.iff1, 1);
    }
}

TEST(z80_prefix_run, interrupts_wait_for_the_instruction_the_prefixes_lead_into) {
    // DD FD DD 21 34 12: LD IX,0x1234 after two dropped prefixes.
    auto m = make_machine({0xDD, 0xFD, 0xDD, 0x21, 0x34, 0x12, 0x00});
    m->cpu.sp = 0x8000;
    z80_request_nmi(&m->cpu);
    EXPECT_EQ(step(*m), 4u);
    EXPECT_EQ(step(*m), 4u);
    EXPECT_EQ(m->cpu.pc, 2);
    EXPECT_EQ(m->cpu.nmi_request, 1);
    EXPECT_EQ(step(*m), 14u + 11u);
    EXPECT_EQ(m->cpu.ix, 0x1234);
    EXPECT_EQ(m->cpu.iy, 0);
    EXPECT_EQ(m->cpu.pc, 0x0066);
    EXPECT_EQ(m->mem[0x7FFE], 0x06);
    EXPECT_EQ(m->cpu.r, 5);  // two dropped prefixes, the instruction's two, the NMI's one

    // After EI the earliest interrupt comes after the next instruction: a
    // dropped prefix is none, so it comes after DD DD 00, not after the DD.
    auto e = make_machine({0xFB, 0xDD, 0xDD, 0x00, 0x00});
    e->cpu.im = 1;
    e->cpu.sp = 0x8000;
    e->cpu.int_line = 1;
    EXPECT_EQ(step(*e), 4u);
    EXPECT_EQ(step(*e), 4u);
    EXPECT_EQ(e->cpu.pc, 2);
    EXPECT_EQ(step(*e), 8u + 13u);
    EXPECT_EQ(e->cpu.pc, 0x0038);
    EXPECT_EQ(e->mem[0x7FFE], 0x04);
}

TEST(z80_prefix_run, a_prefix_on_the_bus_at_an_im0_acknowledge_ends_the_step) {
    auto m = make_machine({});
    for (unsigned a = 0; a < 0x10000; ++a) m->mem[a] = 0xDD;
    m->mem[0] = 0x00;
    m->cpu.iff1 = m->cpu.iff2 = 1;
    m->cpu.int_line = 1;
    m->cpu.bus_data = 0xDD;
    // NOP, then the acknowledge's DD meets the DD at pc: dropped.
    EXPECT_EQ(step(*m), 4u + 11u + 4u);
    EXPECT_EQ(m->cpu.pc, 1);
    EXPECT_EQ(m->cpu.r, 3);
    EXPECT_EQ(step(*m), 4u);
    EXPECT_EQ(m->cpu.pc, 2);
}

TEST(z80_cycles, clock_count_wraps_modulo_2_32) {
    auto m = make_machine({0x00});
    m->cpu.cycles = 0xFFFFFFFEu;
    step(*m);
    EXPECT_EQ(m->cpu.cycles, 2u);
}

}  // namespace
