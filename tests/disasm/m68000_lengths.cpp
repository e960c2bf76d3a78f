/*
 * Works out how many bytes a 68000 instruction occupies from its first word alone, or -1 for a
 * word it does not accept. The top four bits pick a decoder, which checks the size and mode fields
 * and adds up the opcode word, any fixed extra words and the operand's extension bytes. A
 * disallowed operand contributes a large negative number, so the decoders can add without
 * checking, and one final step turns a negative sum into -1. Nothing is stored between calls.
 */
#include "m68000_lengths.h"

namespace {

// Addressing modes as bits: 0 Dn, 1 An, 2 (An), 3 (An)+, 4 -(An), 5 d16(An),
// 6 d8(An,Xn), 7 abs.W, 8 abs.L, 9 d16(PC), 10 d8(PC,Xn), 11 #imm.
constexpr uint32_t m_dn = 1 << 0, m_an = 1 << 1, m_ind = 1 << 2, m_postinc = 1 << 3, m_predec = 1 << 4,
                   m_imm = 1 << 11;
constexpr uint32_t all_modes = 0xFFF;
constexpr uint32_t data_modes = all_modes & ~m_an;
// Bits 0 to 8: everything except the PC-relative modes and the immediate.
constexpr uint32_t alterable = 0x1FF;
constexpr uint32_t data_alterable = alterable & ~m_an;
constexpr uint32_t memory_alterable = data_alterable & ~m_dn;
constexpr uint32_t control = m_ind | (1 << 5) | (1 << 6) | (1 << 7) | (1 << 8) | (1 << 9) | (1 << 10);
constexpr uint32_t control_alterable = control & alterable;

constexpr int invalid = -1000;  // keeps any sum negative

// Extension bytes of the mode in the 6-bit field, or `invalid`.
// size: 0 byte, 1 word, 2 long (only an immediate cares).
int ea_bytes(uint32_t field, uint32_t allowed, int size) {
    uint32_t mode = (field >> 3) & 7, reg = field & 7;
    // Modes 0 to 6 are their own index; mode 7 is split by register, so field 0x3C (mode 7,
    // register 4) becomes 11. Registers 5 to 7 give -1, which must be caught before the shift
    // below.
    int index = mode < 7 ? static_cast<int>(mode) : reg <= 4 ? 7 + static_cast<int>(reg) : -1;
    if (index < 0 || !(allowed & (1u << index))) return invalid;
    switch (index) {
        case 5: case 6: case 7: case 9: case 10: return 2;
        case 8: return 4;
        // A byte immediate still takes a whole word.
        case 11: return size == 2 ? 4 : 2;
        default: return 0;
    }
}

int result(int bytes) { return bytes < 0 ? -1 : bytes; }

int line_0(uint32_t op) {
    uint32_t ea = op & 0x3F, size = (op >> 6) & 3, mode = (op >> 3) & 7;
    if (op & 0x100) {
        if (mode == 1) return 4;  // MOVEP
        // Size 0 is BTST, which only reads its operand and so also takes PC-relative and immediate
        // ones.
        return result(2 + ea_bytes(ea, size == 0 ? data_modes : data_alterable, 0));
    }
    switch ((op >> 9) & 7) {
        case 4:  // static bit operations
            // The 4 covers the opcode and the word with the bit number.
            return result(4 + ea_bytes(ea, size == 0 ? data_modes & ~m_imm : data_alterable, 0));
        case 0: case 1: case 5:  // ORI, ANDI, EORI (also to CCR and SR)
            // Field 0x3C would fail the data_alterable test below, so the CCR and SR forms must
            // return first.
            if (ea == 0x3C && size <= 1) return 4;
            [[fallthrough]];
        case 2: case 3: case 6:  // SUBI, ADDI, CMPI
            if (size == 3) return -1;
            return result(2 + (size == 2 ? 4 : 2) + ea_bytes(ea, data_alterable, static_cast<int>(size)));
        default: return -1;
    }
}

int line_move(uint32_t op) {
    int size = (op >> 12) == 1 ? 0 : (op >> 12) == 3 ? 1 : 2;
    uint32_t dst_mode = (op >> 6) & 7, dst_reg = (op >> 9) & 7;
    int src = ea_bytes(op & 0x3F, size == 0 ? all_modes & ~m_an : all_modes, size);
    if (dst_mode == 1) return size == 0 ? -1 : result(2 + src);  // MOVEA
    // The destination stores its register above its mode, so the field is rebuilt in source order.
    // 0x13FC gives 2 + 2 for the immediate + 4 for the long address = 8.
    return result(2 + src + ea_bytes(dst_mode << 3 | dst_reg, data_alterable, size));
}

int line_4(uint32_t op) {
    uint32_t ea = op & 0x3F, size = (op >> 6) & 3, mode = (op >> 3) & 7;
    if ((op & 0x1C0) == 0x1C0) return result(2 + ea_bytes(ea, control, 2));      // LEA
    if ((op & 0x1C0) == 0x180) return result(2 + ea_bytes(ea, data_modes, 1));   // CHK.W
    if (op & 0x100) return -1;
    switch ((op >> 9) & 7) {
        case 0:  // NEGX, MOVE from SR
            return result(2 + ea_bytes(ea, data_alterable, size == 3 ? 1 : static_cast<int>(size)));
        case 1:  // CLR
            return size == 3 ? -1 : result(2 + ea_bytes(ea, data_alterable, static_cast<int>(size)));
        case 2:  // NEG, MOVE to CCR
            if (size == 3) return result(2 + ea_bytes(ea, data_modes, 0));
            return result(2 + ea_bytes(ea, data_alterable, static_cast<int>(size)));
        case 3:  // NOT, MOVE to SR
            if (size == 3) return result(2 + ea_bytes(ea, data_modes, 1));
            return result(2 + ea_bytes(ea, data_alterable, static_cast<int>(size)));
        case 4:
            if (size == 0) return result(2 + ea_bytes(ea, data_alterable, 0));  // NBCD
            if (size == 1) {
                if (mode == 0) return 2;   // SWAP
                if (mode == 1) return -1;  // BKPT
                return result(2 + ea_bytes(ea, control, 2));  // PEA
            }
            if (mode == 0) return 2;  // EXT
            return result(4 + ea_bytes(ea, control_alterable | m_predec, 0));  // MOVEM to memory
        case 5:
            if (op == 0x4AFC) return 2;  // ILLEGAL
            return result(2 + ea_bytes(ea, data_alterable, size == 3 ? 0 : static_cast<int>(size)));  // TST, TAS
        case 6:
            if (size < 2) return -1;
            return result(4 + ea_bytes(ea, control | m_postinc, 0));  // MOVEM to registers
        default:
            if (size == 2 || size == 3) return result(2 + ea_bytes(ea, control, 2));  // JSR, JMP
            if (size == 0) return -1;
            switch (mode) {
                case 0: case 1: return 2;  // TRAP
                case 2: return 4;          // LINK
                case 3: case 4: case 5: return 2;  // UNLK, MOVE USP
                case 6:
                    if (op == 0x4E72) return 4;  // STOP
                    // 0x4E74 is RTD, which the 68000 lacks; the rest of this group is one word
                    // long.
                    return op == 0x4E74 ? -1 : 2;
                default: return -1;
            }
    }
}

int line_5(uint32_t op) {
    uint32_t ea = op & 0x3F, size = (op >> 6) & 3, mode = (op >> 3) & 7;
    if (size == 3) {
        if (mode == 1) return 4;  // DBcc
        return result(2 + ea_bytes(ea, data_alterable, 0));  // Scc
    }
    // Address registers have no byte form, so size 0 excludes them.
    return result(2 + ea_bytes(ea, size == 0 ? data_alterable : alterable, static_cast<int>(size)));
}

// OR/SUB/CMP/AND/ADD families: lines 8, 9, B, C, D.
int line_arith(uint32_t op) {
    uint32_t line = op >> 12, ea = op & 0x3F, opmode = (op >> 6) & 7, mode = (op >> 3) & 7;
    int size = static_cast<int>(opmode & 3);
    bool logic = line == 0x8 || line == 0xC;
    if (opmode <= 2) {
        uint32_t modes = logic ? data_modes : size == 0 ? all_modes & ~m_an : all_modes;
        return result(2 + ea_bytes(ea, modes, size));
    }
    if (opmode == 3 || opmode == 7) {
        if (logic) return result(2 + ea_bytes(ea, data_modes, 1));  // DIVU/DIVS, MULU/MULS
        return result(2 + ea_bytes(ea, all_modes, opmode == 3 ? 1 : 2));  // SUBA, CMPA, ADDA
    }
    if (line == 0xB) {
        if (mode == 1) return 2;  // CMPM
        return result(2 + ea_bytes(ea, data_alterable, size));  // EOR
    }
    // With a register in the operand field these encodings are not memory operations but separate
    // instructions, so they are sorted out before the memory_alterable test.
    if (mode <= 1) {
        if (line == 0x9 || line == 0xD) return 2;  // SUBX, ADDX
        if (opmode == 4) return 2;                 // SBCD, ABCD
        if (line == 0xC && (opmode == 5 || (opmode == 6 && mode == 1))) return 2;  // EXG
        return -1;
    }
    return result(2 + ea_bytes(ea, memory_alterable, size));
}

int line_e(uint32_t op) {
    // Size 3 marks the memory form, which shifts a word in place.
    if (((op >> 6) & 3) != 3) return 2;  // register shifts
    if (op & 0x800) return -1;
    return result(2 + ea_bytes(op & 0x3F, memory_alterable, 1));
}

}  // namespace

int m68000_length(uint32_t opcode) {
    uint32_t op = opcode & 0xFFFF;
    switch (op >> 12) {
        case 0x0: return line_0(op);
        case 0x1: case 0x2: case 0x3: return line_move(op);
        case 0x4: return line_4(op);
        case 0x5: return line_5(op);
        // A zero low byte means a displacement word follows. 0xFF gets no special treatment, so
        // 0x66FF is 2 bytes long.
        case 0x6: return (op & 0xFF) == 0 ? 4 : 2;
        case 0x7: return (op & 0x100) ? -1 : 2;
        case 0x8: case 0x9: case 0xB: case 0xC: case 0xD: return line_arith(op);
        case 0xE: return line_e(op);
        default: return -1;  // lines 1010 and 1111 trap
    }
}
