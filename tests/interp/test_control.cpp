// JMP, JSR, RTS, RTE, RTR, TRAP, TRAPV, CHK, STOP, RESET, NOP and the
// status-register moves.
#include "test_support.h"

namespace {
// Handlers sit 0x100 apart, so the PC after an exception tells which vector was taken: vector 8
// gives 0x100800 and vector 47 gives 0x102F00.
uint32_t vector_handler(uint32_t v) { return 0x100000 + v * 0x100; }
}  // namespace

TEST(control, worked_cases) {
    const uint32_t X = ccr_x, N = ccr_n, Z = ccr_z, V = ccr_v, C = ccr_c;
    // Each row gives the opcode words, registers and memory before, CCR before, registers and
    // memory after, CCR after and the clocks; -1 marks a row that states no flag result.
    // PC-relative targets count from the extension word at 0x1002, so d8(pc,d0) is 0x1002 + 4 + 2
    // = 0x1008, while the return address that JSR pushes lies after all its words. CHK compares
    // only the low word, which is why 0xFFFF0000 counts as 0 and sets Z.
    run_cases({
        {"jmp (a0)", {0x4ED0}, {{a0, 0x3000}}, {}, 0, {{pc_reg, 0x3000}}, {}, -1, 8},
        {"jmp d8(pc,d0)", {0x4EFB, 0x0004}, {{d0, 2}}, {}, 0, {{pc_reg, 0x1008}}, {}, -1, 14},
        {"jmp abs.l is not masked", {0x4EF9, 0xFF00, 0x3000}, {}, {}, 0, {{pc_reg, 0xFF003000}}, {}, -1, 12},
        {"jsr (a7) jumps to the old a7", {0x4E97}, {}, {}, 0, {{pc_reg, 0x9000}, {a7, 0x8FFC}}, {{0x8FFC, 4, 0x1002}}, -1, 16},
        {"jsr d16(pc)", {0x4EBA, 0x0010}, {}, {}, 0, {{pc_reg, 0x1012}, {a7, 0x8FFC}}, {{0x8FFC, 4, 0x1004}}, -1, 18},
        {"jsr abs.l", {0x4EB9, 0x0000, 0x3000}, {}, {}, 0, {{pc_reg, 0x3000}}, {{0x8FFC, 4, 0x1006}}, -1, 20},
        {"rts", {0x4E75}, {}, {{0x9000, 4, 0x4000}}, 0, {{pc_reg, 0x4000}, {a7, 0x9004}}, {}, -1, 16},
        {"rtr restores only the flags", {0x4E77}, {}, {{0x9000, 2, 0x00FF}, {0x9002, 4, 0x4000}}, 0,
         {{pc_reg, 0x4000}, {a7, 0x9006}, {interp_reg_sr, 0x271F}}, {}, 0x1F, 20},
        {"trapv with V clear", {0x4E76}, {}, {}, N | Z | C, {{pc_reg, 0x1002}}, {}, int(N | Z | C), 4},
        {"nop", {0x4E71}, {}, {}, X, {{pc_reg, 0x1002}}, {}, int(X), 4},
        {"chk #100,d0 with 50", {0x41BC, 0x0064}, {{d0, 50}}, {}, N | V | C, {{pc_reg, 0x1004}}, {}, int(N), 14},
        {"chk #100,d0 with 0", {0x41BC, 0x0064}, {{d0, 0xFFFF0000}}, {}, 0, {{pc_reg, 0x1004}}, {}, int(Z), 14},
        {"chk #100,d0 with 100", {0x41BC, 0x0064}, {{d0, 100}}, {}, X, {{pc_reg, 0x1004}}, {}, int(X), 14},
        {"chk (a0),d1 passing", {0x4390}, {{a0, 0x2000}, {d1, 1}}, {{0x2000, 2, 5}}, 0, {}, {}, 0, 14},
        {"move sr,d0 keeps the upper word", {0x40C0}, {{d0, 0xABCD0000}}, {}, X | C, {{d0, 0xABCD2711}}, {}, -1, 6},
        {"move sr,(a0)", {0x40D0}, {{a0, 0x2000}}, {}, Z, {}, {{0x2000, 2, 0x2704}}, -1, 12},
        {"move #0xffff,ccr", {0x44FC, 0xFFFF}, {}, {}, 0, {{interp_reg_sr, 0x271F}}, {}, 0x1F, 16},
        {"move d0,ccr", {0x44C0}, {{d0, 0x0004}}, {}, 0x1B, {}, {}, int(Z), 12},
        {"move #0x2700,sr", {0x46FC, 0x2700}, {}, {}, 0x1F, {{interp_reg_sr, 0x2700}}, {}, 0, 16},
        {"move a7,usp", {0x4E67}, {}, {}, 0, {{interp_reg_usp, 0x9000}, {a7, 0x9000}}, {}, -1, 4},
        {"move usp,a0", {0x4E68}, {}, {}, 0, {{a0, 0x8000}}, {}, -1, 4},
        {"reset changes nothing but time", {0x4E70}, {{d0, 5}}, {}, Z, {{d0, 5}, {pc_reg, 0x1002}}, {}, int(Z), 132},
    });
}

// These instructions finish before their exception is entered, so the stacked address is that of
// the next instruction. The privileged and illegal cases further down stack the instruction's own
// address instead.
TEST(control, traps) {
    struct trap_case {
        const char* name;
        std::vector<uint16_t> code;
        std::vector<reg_value> regs;
        uint32_t ccr_in;
        // pushed_pc counts extension words: 0x1002 after a one-word instruction, 0x1004 after CHK
        // with an immediate or a displacement.
        uint32_t vector, pushed_pc;
        int clocks;
        // For CHK, N tells which bound failed: set for a value below 0, cleared for one above the
        // limit, even if it was set before. The row with bound 0xFFFB compares 0 with -5, so it
        // traps as too large and also sets Z.
        int ccr_out;
    };
    const trap_case cases[] = {
        {"trap #15", {0x4E4F}, {}, 0, 47, 0x1002, 34, 0},
        {"trap #0", {0x4E40}, {}, 0, 32, 0x1002, 34, 0},
        {"trapv with V set", {0x4E76}, {}, ccr_v, 7, 0x1002, 34, int(ccr_v)},
        {"chk #100,d0 with -1", {0x41BC, 0x0064}, {{d0, 0xFFFF}}, 0, 6, 0x1004, 40, int(ccr_n)},
        {"chk #100,d0 with 101", {0x41BC, 0x0064}, {{d0, 101}}, ccr_n, 6, 0x1004, 40, 0},
        {"chk d1,d0 with a negative bound", {0x4181}, {{d0, 0}, {d1, 0xFFFB}}, ccr_n, 6, 0x1002, 40, int(ccr_z)},
        {"chk d16(a0),d0", {0x41A8, 0x0010}, {{a0, 0x2000}, {d0, 1}}, 0, 6, 0x1004, 40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_cpu();
        uint32_t at = code_base;
        for (uint16_t w : c.code) poke16(at, w), at += 2;
        for (const auto& r : c.regs) set_reg(r.reg, r.value);
        set_ccr(c.ccr_in);
        // A budget of 1 is used up by the exception itself, so the handler's first instruction
        // does not run and the PC still holds the handler address.
        EXPECT_EQ(interp_execute(1), c.clocks);
        EXPECT_EQ(reg(pc_reg), vector_handler(c.vector));
        // The frame is six bytes, with the SR at ssp_base - 6 and the return address above it at
        // ssp_base - 4.
        EXPECT_EQ(peek32(ssp_base - 4), c.pushed_pc);
        EXPECT_EQ(ccr(), uint32_t(c.ccr_out));
    }
    // The vector is read at 4 x vector.
    reset_cpu();
    load_code({0x4E4F});
    interp_execute(1);
    // Vector 47 is read from 47 * 4 = 0xBC. As the last log entry, the read has to come after the
    // stack writes; instruction fetches are not logged and cannot get in its way.
    EXPECT_EQ(bus_log.back(), (bus_access{'r', 4, 0xBC, vector_handler(47)}));
}

// The privilege check has to come before any side effect. Each instruction here ends in vector 8
// with its own address stacked, and the later checks look for traces of partial execution.
TEST(control, privileged_instructions_in_user_mode) {
    const std::vector<uint16_t> words[] = {
        {0x46D8, 0x0000},  // MOVE (A0)+,SR: A0 stays
        {0x4E73},          // RTE
        {0x4E72, 0x2000},  // STOP
        {0x4E70},          // RESET
        {0x4E60},          // MOVE A0,USP
        {0x4E68},          // MOVE USP,A0
    };
    for (const auto& code : words) {
        reset_cpu();
        enter_user_mode();
        uint32_t at = code_base;
        for (uint16_t w : code) poke16(at, w), at += 2;
        set_reg(a0, 0x2000);
        EXPECT_EQ(interp_execute(1), 34) << std::hex << code[0];
        EXPECT_EQ(reg(pc_reg), vector_handler(8));
        EXPECT_EQ(peek32(ssp_base - 4), code_base);
        // Catches both a postincrement done before the check, which would give 0x2002, and a MOVE
        // USP,A0 that went through, which would give usp_base.
        EXPECT_EQ(reg(a0), 0x2000u);
        // A completed MOVE A0,USP would have left 0x2000 here.
        EXPECT_EQ(reg(interp_reg_usp), usp_base);
        EXPECT_EQ(interp_is_stopped(), 0);
    }
}

TEST(control, jmp_to_itself_runs_out_the_slice) {
    struct idle_case {
        std::vector<uint16_t> code;
        int32_t budget, result;
    };
    // A jump to itself burns whole multiples of its own cost, then runs once more on the
    // remainder. With a cost of 8, a budget of 1001 burns 1000, leaves 1 and adds a final 8, which
    // makes 1008; a budget of 1000 leaves 0 and still pays the final 8.
    const idle_case cases[] = {
        {{0x4ED0}, 1000, 1008},
        {{0x4ED0}, 1001, 1008},
        {{0x4EF9, 0x0000, 0x1000}, 1000, 1008},  // base 12: 1000 % 12 = 4, then 12
    };
    for (const auto& c : cases) {
        reset_cpu();
        uint32_t at = code_base;
        for (uint16_t w : c.code) poke16(at, w), at += 2;
        // Makes JMP (A0) its own target; the absolute row carries 0x1000 in its words and does not
        // use A0.
        set_reg(a0, code_base);
        EXPECT_EQ(interp_execute(c.budget), c.result);
        EXPECT_EQ(reg(pc_reg), code_base);
    }
    // JSR to itself has no idle step.
    reset_cpu();
    load_code({0x4E90});
    set_reg(a0, code_base);
    // Each pass must really run because it pushes a return address: three passes of 16 clocks are
    // the first to reach 40, and they move A7 down by 12.
    EXPECT_EQ(interp_execute(40), 48);
    EXPECT_EQ(reg(15), ssp_base - 12);
}

TEST(control, rte) {
    // To user mode: A7 goes to the supervisor slot, the USP comes back.
    reset_cpu();
    load_code({0x4E73});
    // The S bit is clear in 0x0015, so RTE pops its six bytes from the supervisor stack first and
    // switches stacks after that. Switching earlier would fetch the return address from the user
    // stack.
    poke16(ssp_base, 0x0015);
    poke32(ssp_base + 2, 0x4000);
    EXPECT_EQ(interp_execute(1), 20);
    EXPECT_EQ(reg(pc_reg), 0x4000u);
    EXPECT_EQ(reg(15), usp_base);
    EXPECT_EQ(reg(interp_reg_isp), ssp_base + 6);
    EXPECT_EQ(reg(interp_reg_sr), 0x0015u);

    // A popped mask of 0 lets a pending level 3 in at once, stacking the
    // popped return address.
    reset_cpu();
    load_code({0x4E73});
    poke16(ssp_base, 0x2000);
    poke32(ssp_base + 2, 0x4000);
    // The mask is still 7 here, so level 3 has to wait until RTE has loaded the new SR.
    interp_set_irq(3);
    EXPECT_EQ(interp_execute(1), 20 + 44);
    EXPECT_EQ(reg(pc_reg), vector_handler(27));
    // RTE pops six bytes and the interrupt entry pushes six, so A7 ends where it began and the new
    // frame overlays the old one.
    EXPECT_EQ(reg(15), ssp_base);
    EXPECT_EQ(peek32(ssp_base + 2), 0x4000u);
    EXPECT_EQ(flat_peek16(ssp_base), 0x2000u);
}

TEST(control, stop) {
    // Nothing pending: the slice and the following ones use their budgets.
    reset_cpu();
    // The third word is MOVEQ #1,D0; D0 staying 0 shows that nothing after STOP is executed.
    load_code({0x4E72, 0x2000, 0x7001});
    EXPECT_EQ(interp_execute(100), 100);
    EXPECT_EQ(interp_is_stopped(), 1);
    EXPECT_EQ(reg(pc_reg), 0x1004u);
    EXPECT_EQ(interp_execute(50), 50);
    EXPECT_EQ(reg(d0), 0u);
    // A request above the new mask ends the stop.
    load_code({0x7001}, vector_handler(25));
    interp_set_irq(1);
    EXPECT_EQ(interp_execute(1), 44 + 4);
    EXPECT_EQ(interp_is_stopped(), 0);
    // The return address lies past both words of STOP, so returning from the handler does not stop
    // the CPU again.
    EXPECT_EQ(peek32(ssp_base - 4), 0x1004u);

    // A request already pending is entered inside STOP; the slice still ends.
    reset_cpu();
    load_code({0x4E72, 0x2000});
    interp_set_irq(2);
    EXPECT_EQ(interp_execute(100), 100);
    EXPECT_EQ(interp_is_stopped(), 0);
    // The PC is at the handler's first instruction: the entry is done, but the rest of the budget
    // is spent without running the handler.
    EXPECT_EQ(reg(pc_reg), vector_handler(26));

    // With the budget overrun already, the overrun stays.
    reset_cpu();
    load_code({0x4E72, 0x2000});
    // STOP costs 4 clocks against a budget of 1, and the result must not be cut back to 1.
    EXPECT_EQ(interp_execute(1), 4);

    // STOP #0 drops to user mode before stopping.
    reset_cpu();
    load_code({0x4E72, 0x0000});
    interp_execute(10);
    EXPECT_EQ(reg(15), usp_base);
    EXPECT_EQ(interp_is_stopped(), 1);
}

TEST(control, move_to_sr) {
    // Lowering the mask under a pending level takes it right after.
    reset_cpu();
    load_code({0x46C0});  // MOVE D0,SR
    set_reg(d0, 0x2004);
    interp_set_irq(4);
    EXPECT_EQ(interp_execute(1), 12 + 44);
    EXPECT_EQ(peek32(ssp_base - 4), 0x1002u);
    // The stacked SR is the value just loaded, not the 0x2700 from before; the entry then raises
    // the mask to 4, giving 0x2404.
    EXPECT_EQ(flat_peek16(ssp_base - 6), 0x2004u);
    EXPECT_EQ(reg(interp_reg_sr), 0x2404u);

    // 0x0700 from supervisor mode continues on the user stack.
    reset_cpu();
    load_code({0x46FC, 0x0700});
    interp_execute(1);
    EXPECT_EQ(reg(15), usp_base);
    EXPECT_EQ(reg(interp_reg_isp), ssp_base);
    EXPECT_EQ(reg(interp_reg_sr), 0x0700u);
}

TEST(control, move_from_sr_writes_without_reading) {
    reset_cpu();
    enter_user_mode();
    load_code({0x40D0});
    set_reg(a0, 0x2000);
    interp_execute(1);
    // The full log is compared, so a read before the write would fail here, as would the stack
    // writes of a privilege exception: this move is allowed in user mode on the 68000.
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'w', 2, 0x2000, 0x0000}}));
}

TEST(control, later_instructions_are_illegal) {
    // Encodings that later family members define, such as RTD (0x4E74) and MOVEC (0x4E7A, 0x4E7B),
    // must take vector 4 on the 68000.
    for (uint16_t op : {0x4101, 0x42C0, 0x4E74, 0x4E7A, 0x4E7B, 0x4C00, 0x4C40, 0x4808}) {
        reset_cpu();
        load_code({op, 0, 0});
        EXPECT_EQ(interp_execute(1), 34) << std::hex << op;
        EXPECT_EQ(reg(pc_reg), vector_handler(4)) << std::hex << op;
        // The stacked address is the opcode's own, so the operand words behind it are not
        // consumed.
        EXPECT_EQ(peek32(ssp_base - 4), code_base);
    }
}
