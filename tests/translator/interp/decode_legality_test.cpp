// The translator's decoder against the interpreter, for every opcode word:
// the same words are illegal, line A or line F, and an instruction that
// goes on to the next one (or stacks it) has the same length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "case_fixture.h"
#include "flow_descriptor.h"
#include "m68k/interp/interp.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"
#include "tools/translator/collect.h"
#include "tools/translator/decode.h"

namespace {

constexpr uint32_t run_at = 0x100100;  // work RAM
constexpr uint32_t handler_base = 0x0A0000;

// Handlers sit four bytes apart, so the PC after one instruction tells which vector was taken:
// 0x0A0010 is vector 4, 0x0A0028 vector 10.
uint32_t handler(int vector) { return handler_base + 4 * uint32_t(vector); }

// False for past_end and for branches, jumps and returns, whose resulting PC says nothing about
// their length. Trapping kinds stay true, since their stacked return address can be checked
// instead.
bool continues_in_sequence(op kind) {
    switch (kind) {
    case op::bcc: case op::bra: case op::bsr: case op::dbcc: case op::jsr: case op::jmp:
    case op::rts: case op::rte: case op::rtr: case op::past_end:
        return false;
    default:
        return true;
    }
}

TEST(decode_legality, every_opcode_word_as_the_interpreter_sees_it) {
    ASSERT_NO_FATAL_FAILURE(case_map_open(VX_FLOW_ROM_DIR, flow_descriptor, 1));
    // Distinct handlers for the vectors an instruction can take.
    uint8_t* vectors = read_page_table[0];
    // Vectors 0 and 1 hold the reset stack pointer and PC, not handlers.
    for (int v = 2; v < 64; v++) {
        uint32_t h = handler(v);
        vectors[4 * v] = uint8_t(h >> 24);
        vectors[4 * v + 1] = uint8_t(h >> 16);
        vectors[4 * v + 2] = uint8_t(h >> 8);
        vectors[4 * v + 3] = uint8_t(h);
    }

    // Only the two bytes at 0x1000 change, so the decoder sees zero extension words, as the
    // interpreter does in RAM.
    std::vector<uint8_t> bytes(0x100000, 0);
    code_image image{bytes.data(), bytes.size(), nullptr};
    int legality_mismatches = 0, length_mismatches = 0;
    for (uint32_t w = 0; w < 0x10000; w++) {
        bytes[0x1000] = uint8_t(w >> 8);
        bytes[0x1001] = uint8_t(w);
        insn i = decode(image, 0x1000);

        cpu_state = cpu_state_record{};
        for (int k = 0; k < 7; k++) cpu_a[k] = 0x108000;
        cpu_a[7] = 0x10F000;
        cpu_other_sp = 0x10E000;
        // In user mode a privileged word would trap and stack its own address, not the next one.
        cpu_s = 1;
        cpu_int_mask = 7;
        cpu_pc = run_at;
        mem_write16(run_at, w);
        for (uint32_t k = 2; k < 12; k += 2) mem_write16(run_at + k, 0);
        push_state_to_interp();
        interp_execute(1);
        pull_state_from_interp();
        // A STOP word would otherwise leave the interpreter halted for the next opcode.
        interp_clear_stopped();

        op seen = cpu_pc == handler(4) ? op::illegal : cpu_pc == handler(10) ? op::line_a
                : cpu_pc == handler(11) ? op::line_f : op::count_;
        bool decoded_special = i.kind == op::illegal || i.kind == op::line_a || i.kind == op::line_f;
        // Here count_ means that none of the three vectors was taken. If the decoder says illegal
        // and the interpreter runs the word, the kinds differ and it counts; two ordinary kinds
        // are not compared.
        if ((seen != op::count_ || decoded_special) && seen != i.kind) {
            if (++legality_mismatches <= 20)
                ADD_FAILURE() << std::hex << "opcode " << w << ": decoded " << op_name(i.kind) << ", interpreter "
                              << (seen == op::count_ ? "runs it" : op_name(seen));
            continue;
        }
        if (decoded_special || !continues_in_sequence(i.kind)) continue;
        // After the instruction, or in the frame of an exception it took.
        uint32_t next = cpu_pc;
        // The 68000 frame holds the status word at A7 and the return address at A7 + 2. TRAP #0
        // ends at 0x0A0080 with 0x100102 stacked, which matches a length of 2.
        if (cpu_pc >= handler_base && cpu_pc < handler(64))
            next = uint32_t(mem_read16(cpu_a[7] + 2)) << 16 | mem_read16(cpu_a[7] + 4);
        // The increment comes after the inequality, so only real differences count, and counting
        // goes on once twenty have been printed.
        if (next != run_at + i.length && ++length_mismatches <= 20)
            ADD_FAILURE() << std::hex << "opcode " << w << " (" << op_name(i.kind) << "): length "
                          << int(i.length) << ", interpreter went on at " << next;
    }
    EXPECT_EQ(legality_mismatches, 0);
    EXPECT_EQ(length_mismatches, 0);
    case_map_close();
}

}  // namespace
