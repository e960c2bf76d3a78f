// 68000 instruction decoding for the translator: what an instruction is,
// how long it is and what its operands are, with the 68000's legality.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tools/translator/image.h"

enum class op : uint8_t {
    past_end,  // runs past its region's end, or lies outside every region
    illegal, line_a, line_f,
    ori_ccr, ori_sr, andi_ccr, andi_sr, eori_ccr, eori_sr,
    ori, andi, subi, addi, eori, cmpi,
    btst, bchg, bclr, bset, movep,
    move, movea,
    negx, move_from_sr, chk, lea, clr, neg, move_to_ccr, not_, move_to_sr,
    nbcd, swap, pea, ext, movem, tst, tas,
    trap, link, unlk, move_usp, reset, nop, stop, rte, rts, trapv, rtr, jsr, jmp,
    addq, subq, scc, dbcc, bra, bsr, bcc, moveq,
    or_, divu, divs, sbcd, sub, suba, subx, cmp, cmpa, eor, cmpm, and_, mulu, muls, abcd, exg,
    add, adda, addx,
    shift_reg, shift_mem,
    count_
};

// Effective-address modes, one number per 68000 mode (mode 7 split by its
// register field).
enum ea_mode : uint8_t {
    ea_dreg, ea_areg, ea_ind, ea_postinc, ea_predec, ea_disp, ea_index,
    ea_absw, ea_absl, ea_pcdisp, ea_pcindex, ea_imm, ea_none
};

struct ea {
    ea_mode mode = ea_none;
    uint8_t reg = 0;
    // d16 / d8 displacement, sign-extended; for the PC modes the address
    // they name (without the index); abs addresses sign-extended for .W.
    uint32_t value = 0;
    // Brief extension word: index register 0-15 (8+ for An) and its size.
    uint8_t index_reg = 0;
    bool index_long = false;
};

struct insn {
    uint32_t address = 0;
    uint16_t opcode = 0;
    uint8_t length = 2;  // bytes
    op kind = op::illegal;
    uint8_t size = 0;  // operand size in bytes; 0 when it has none
    uint8_t cond = 0;  // condition of Bcc, DBcc, Scc
    uint8_t rx = 0;    // register field bits 11-9
    uint8_t ry = 0;    // register field bits 2-0
    ea src, dst;
    uint32_t data = 0;    // immediate, quick value, trap number, mask, count
    uint32_t target = 0;  // branch target
    uint8_t sub = 0;      // shift type (0 AS, 1 LS, 2 ROX, 3 RO), EXG/MOVEP mode...
    bool flag = false;    // shift left, count in register, MOVEM to registers...
};

// Decodes the instruction at address. Words the 68000 does not define become
// op::illegal, line_a or line_f; an instruction that does not fit its region
// (or an address in none) is op::past_end.
insn decode(const code_image& image, uint32_t address);

// Address of the instruction that follows.
inline uint32_t next_address(const insn& i) { return i.address + i.length; }

const char* op_name(op kind);
