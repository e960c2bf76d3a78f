// Texts of the coprocessor forms: the generic coprocessor interface, the
// floating-point unit's general instruction and the 68851 PMMU.
#include <cstdio>

#include "m68k/disasm/dasm_internal.h"

namespace {

// Produces the text for opcodes of the 0xF000 group, where bits 11-9 name the coprocessor.
// Handlers are reached through dasm_rows_coprocessor and take their fields from the shared
// dasm_opcode and from words they fetch in stream order. The generic forms print the coprocessor
// number as a prefix; the floating-point and PMMU handlers decode a command word that selects the
// instruction. Branch handlers save dasm_pc before their first fetch, since the target is computed
// from that position. Register lists are built in pieces, with dasm_print starting the line and
// dasm_append extending it.
uint32_t coprocessor() { return (dasm_opcode >> 9) & 7; }
// Widens a 16-bit displacement so that unsigned addition can also go backward: 0xFFFE becomes
// 0xFFFFFFFE, which adds as -2. Bits above the low sixteen are dropped first.
uint32_t sign16(uint32_t v) { return static_cast<uint32_t>(static_cast<int16_t>(v & 0xFFFF)); }

// Generic coprocessor forms of the 68020 and later.

void dasm_op_cp_bcc_16() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    // The base must be taken here, before the fetches below move the stream position.
    uint32_t at = dasm_pc;
    uint32_t ext = dasm_fetch16();
    uint32_t disp = dasm_fetch16();
    // Read last and into a local, so that it takes the word after the displacement whatever order
    // the print arguments are evaluated in.
    const char* extra = dasm_signed_imm_text(1);
    dasm_print("%ub%-4s  %s; %x (extension = %x) (2-3)", coprocessor(), dasm_fpu_cc_names[dasm_opcode & 0x3F], extra,
               at + sign16(disp), ext);
}

void dasm_op_cp_bcc_32() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    uint32_t at = dasm_pc;
    uint32_t ext = dasm_fetch16();
    // A 32-bit displacement already fills the sum, so it needs no sign extension; this is what
    // separates the handler from the 16-bit one.
    uint32_t disp = dasm_fetch32();
    const char* extra = dasm_signed_imm_text(1);
    dasm_print("%ub%-4s  %s; %x (extension = %x) (2-3)", coprocessor(), dasm_fpu_cc_names[dasm_opcode & 0x3F], extra,
               at + disp, ext);
}

void dasm_op_cp_dbcc() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    uint32_t at = dasm_pc;
    // The low opcode bits hold the counter register here, so the condition has a word of its own,
    // unlike the plain branch, which keeps it in the opcode. Masking to six bits bounds the index
    // into the name table.
    uint32_t condition = dasm_fetch16();
    uint32_t ext = dasm_fetch16();
    uint32_t disp = dasm_fetch16();
    const char* extra = dasm_signed_imm_text(1);
    dasm_print("%udb%-4s D%u,%s; %x (extension = %x) (2-3)", coprocessor(), dasm_fpu_cc_names[condition & 0x3F],
               dasm_ry(), extra, at + sign16(disp), ext);
}

void dasm_op_cp_gen() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    // The command is shown as a raw 32-bit value, since its meaning belongs to the coprocessor.
    dasm_print("%ugen    %s; (2-3)", coprocessor(), dasm_imm_text(2));
}

void dasm_op_cp_restore() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    const char* ea = dasm_ea_text(dasm_ea_field(), 0);
    // Coprocessor 1 is the floating-point unit, whose state instructions have their own names.
    // Other numbers get the generic spelling with the number in front.
    if (coprocessor() == 1)
        dasm_print("frestore %s", ea);
    else
        dasm_print("%urestore %s; (2-3)", coprocessor(), ea);
}

void dasm_op_cp_save() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    const char* ea = dasm_ea_text(dasm_ea_field(), 0);
    if (coprocessor() == 1)
        dasm_print("fsave   %s", ea);
    else
        dasm_print("%usave   %s; (2-3)", coprocessor(), ea);
}

void dasm_op_cp_scc() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    // Condition word, extension word, then the operand's address words: the three reads must stay
    // in this order.
    uint32_t condition = dasm_fetch16();
    uint32_t ext = dasm_fetch16();
    const char* ea = dasm_ea_text(dasm_ea_field(), 0);
    dasm_print("%us%-4s  %s; (extension = %x) (2-3)", coprocessor(), dasm_fpu_cc_names[condition & 0x3F], ea, ext);
}

void dasm_op_cp_trapcc() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    uint32_t condition = dasm_fetch16();
    uint32_t ext = dasm_fetch16();
    dasm_print("%utrap%-4s; (extension = %x) (2-3)", coprocessor(), dasm_fpu_cc_names[condition & 0x3F], ext);
}

// S is the size of the trailing operand, 1 for a word and 2 for a long. The operand follows the
// condition and extension words, so it is read after them.
template <int S> void dasm_op_cp_trapcc_imm() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    uint32_t condition = dasm_fetch16();
    uint32_t ext = dasm_fetch16();
    const char* imm = dasm_imm_text(S);
    dasm_print("%utrap%-4s %s; (extension = %x) (2-3)", coprocessor(), dasm_fpu_cc_names[condition & 0x3F], imm, ext);
}

// Floating-point unit.

const char* const fpu_opmode_names[0x80] = {
    "fmove",   "fint",    "fsinh",   "fintrz",  "fsqrt",   nullptr,   "flognp1", nullptr,   // 00
    "fetoxm1", "ftanh",   "fatan",   nullptr,   "fasin",   "fatanh",  "fsin",    "ftan",    // 08
    "fetox",   "ftwotox", "ftentox", nullptr,   "flogn",   "flog10",  "flog2",   nullptr,   // 10
    "fabs",    "fcosh",   "fneg",    nullptr,   "facos",   "fcos",    "fgetexp", "fgetman", // 18
    "fdiv",    "fmod",    "fadd",    "fmul",    "fsgldiv", "frem",    "fscale",  "fsglmul", // 20
    "fsub",    nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   // 28
    "fsincos", "fsincos", "fsincos", "fsincos", "fsincos", "fsincos", "fsincos", "fsincos", // 30
    "fcmp",    nullptr,   "ftst",    nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   // 38
    nullptr,   "fssqrt",  nullptr,   nullptr,   "fdmove",  "fdsqrt",  nullptr,   nullptr,   // 40
    nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   // 48
    nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   // 50
    "fsabs",   nullptr,   "fsneg",   nullptr,   "fdabs",   nullptr,   "fdneg",   nullptr,   // 58
    "fsdiv",   nullptr,   "fsadd",   "fsmul",   "fddiv",   nullptr,   "fdadd",   "fdmul",   // 60
    "fssub",   nullptr,   nullptr,   nullptr,   "fdsub",   nullptr,   nullptr,   nullptr,   // 68
    nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   // 70
    nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   // 78
};

// Bits 12, 11 and 10 select the three control registers. The names are appended, so the caller
// must have started the line with dasm_print.
void append_control_registers(uint32_t w) {
    if (w & 0x1000) dasm_append("fpcr");
    if (w & 0x0800) dasm_append("/fpsr");
    if (w & 0x0400) dasm_append("/fpiar");
}

// Bit 12 tells which way the mask runs. A low byte of 0x03 lists FP7 and FP6 when it is set, and
// FP0 and FP1 when it is clear, because the predecrement form stores its mask in the opposite
// order.
void append_fp_register_list(uint32_t w) {
    for (int k = 0; k < 8; k++)
        if (w & (1u << k)) dasm_append("FP%d ", (w & 0x1000) ? 7 - k : k);
}

// The top three bits of the command word pick the instruction class. Classes 3 to 7 print and
// return inside the switch; 0 and 2, the arithmetic forms, leave it and are handled below.
void dasm_op_fpu() {
    if (!dasm_gate(dasm_gate_030_up)) return;
    uint32_t w = dasm_fetch16();
    // Depending on the class this is a source register or a data format, which is why the code
    // below uses it both as an FP number and as an index for size suffixes.
    uint32_t src = (w >> 10) & 7;
    uint32_t dst = (w >> 7) & 7;
    switch (w >> 13) {
        case 1: dasm_print("FPU (?) "); return;
        case 3: {
            const char* ea = dasm_ea_text(dasm_ea_field(), 2);
            // Formats 7 and 3 are both packed decimal and need a k-factor: 7 takes it from the
            // data register in bits 6-4, 3 from the command word itself.
            if (src == 7) {
                dasm_print("fmove%s   FP%u, %s {D%u}", ".p", dst, ea, (w >> 4) & 7);
            } else if (src == 3) {
                int k = static_cast<int>(w & 0x7F);
                // The static k-factor is a signed 7-bit number: 0x7D is 125, and subtracting 128
                // gives -3.
                if (k >= 0x40) k -= 0x80;
                dasm_print("fmove%s   FP%u, %s {#%d}", ".p", dst, ea, k);
            } else {
                dasm_print("fmove%s   FP%u, %s", dasm_fpu_size_suffixes[src], dst, ea);
            }
            return;
        }
        case 4: {
            const char* ea = dasm_ea_text(dasm_ea_field(), 2);
            dasm_print("fmovem.l   %s, ", ea);
            append_control_registers(w);
            return;
        }
        case 5: {
            // The registers are the source here, so the line is started without the address, which
            // is added once the list is complete. Class 4 is the reverse transfer.
            dasm_print("fmovem.l   ");
            append_control_registers(w);
            dasm_append(", %s", dasm_ea_text(dasm_ea_field(), 2));
            return;
        }
        case 6: {
            const char* ea = dasm_ea_text(dasm_ea_field(), 2);
            // Bit 11 means the register mask is in a data register at run time, so that register
            // is printed in place of a list.
            if (w & 0x800) {
                dasm_print("fmovem.x   %s, D%u", ea, (w >> 4) & 7);
            } else {
                dasm_print("fmovem.x   %s, ", ea);
                append_fp_register_list(w);
            }
            return;
        }
        case 7: {
            if (w & 0x800) {
                dasm_print("fmovem.x   D%u, %s", (w >> 4) & 7, dasm_ea_text(dasm_ea_field(), 2));
            } else {
                dasm_print("fmovem.x   ");
                append_fp_register_list(w);
                dasm_append(", %s", dasm_ea_text(dasm_ea_field(), 2));
            }
            return;
        }
        default: break;
    }
    // With a memory-class command, format 7 means a constant from the on-chip ROM. This has to
    // come before the name lookup, because the low seven bits are then a ROM offset and would be
    // taken for an operation.
    if ((w >> 13) == 2 && src == 7) {
        dasm_print("fmovecr   #$%0x, fp%u", w & 0x7F, dst);
        return;
    }
    // The seven-bit index cannot leave the 128-entry table, but gaps in it are null and must be
    // replaced before printing.
    const char* name = fpu_opmode_names[w & 0x7F];
    if (!name) name = "FPU (?)";
    // Bit 14 selects the source. Command 0x0422 prints fadd.x from FP1 to FP0; 0x4422 is the same
    // operation with its source at the effective address, and the 1 becomes a format index.
    if (w & 0x4000)
        dasm_print("%s%s   %s, FP%u", name, dasm_fpu_size_suffixes[src], dasm_ea_text(dasm_ea_field(), 2), dst);
    else
        dasm_print("%s.x   FP%u, FP%u", name, src, dst);
}

// 68851 memory-management unit: not gated.

void dasm_op_pmmu() {
    uint32_t w = dasm_fetch16();
    // Read once, ahead of the tests, because all the branches print the operand and its words must
    // be consumed exactly once.
    const char* ea = dasm_ea_text(dasm_ea_field(), 2);
    // The narrower pattern goes first: 0x2010 also satisfies the next test and would otherwise
    // print as a flush. Bit 9 is left out of the mask because it sets the operand order.
    if ((w & 0xFDE0) == 0x2000) {
        if (w & 0x200)
            dasm_print("pload  #%d, %s", 0, ea);
        else
            dasm_print("pload  %s, #%d", ea, 0);
    } else if ((w & 0xE200) == 0x2000) {
        dasm_print("pflushr %x, %x, %s", w & 0x1F, (w >> 5) & 0xF, ea);
    } else if (w == 0x2800) {
        dasm_print("pvalid VAL, %s", ea);
    } else if (w == 0xA000) {
        dasm_print("pflushr %s", ea);
    } else if ((w & 0xFFF8) == 0x2C00) {
        dasm_print("pvalid A%u, %s", w & 7, ea);
    } else if ((w & 0xE000) == 0x8000) {
        dasm_print("ptest #%u, %s", w & 0x1F, ea);
    } else if ((w >> 13) == 0 || (w >> 13) == 2) {
        const char* reg = dasm_mmu_reg_names[(w >> 10) & 7];
        // Bit 8 selects the "fd" spelling, which moves the register without flushing the
        // translation cache. Both strings must keep two %s fields, since either is used with the
        // same arguments.
        const char* format = (w & 0x100) ? "pmovefd  %s, %s" : "pmove  %s, %s";
        // Bit 9 is the direction: set, the MMU register is the source. Command 0x4200 thus prints
        // register name 0 first, then the operand.
        if (w & 0x200)
            dasm_print(format, reg, ea);
        else
            dasm_print(format, ea, reg);
    } else if ((w >> 13) == 3) {
        if (w & 0x200)
            dasm_print("pmove  mmusr, %s", ea);
        else
            dasm_print("pmove  %s, mmusr", ea);
    } else {
        dasm_print("pmove [unknown form] %s", ea);
    }
}

void dasm_op_pbcc_16() {
    // Taken before the displacement is fetched, as in the generic branches; the condition is in
    // the low four opcode bits.
    uint32_t at = dasm_pc;
    uint32_t disp = dasm_fetch16();
    dasm_print("pb%s %x", dasm_pmmu_cc_names[dasm_opcode & 15], at + sign16(disp));
}

void dasm_op_pbcc_32() {
    uint32_t at = dasm_pc;
    uint32_t disp = dasm_fetch32();
    dasm_print("pb%s %x", dasm_pmmu_cc_names[dasm_opcode & 15], at + disp);
}

void dasm_op_pdbcc() {
    uint32_t at = dasm_pc;
    uint32_t condition = dasm_fetch16();
    uint32_t disp = dasm_fetch16();
    dasm_print("pb%s %x", dasm_pmmu_cc_names[condition & 15], at + sign16(disp));
}

// Prints a fixed text and reads no further words.
void dasm_op_pmmu_group() { dasm_print("MMU 001 group"); }

}  // namespace

// Rows with mask 0xF1C0 leave the coprocessor number open, while 0xFFC0 fixes it. 0xF080 therefore
// fits both the generic branch and the PMMU branch, and 0xF07C lies inside the set-on-condition
// pattern as well as having its own trap row. Changing a mask or the order can change which text
// such an opcode gets.
const disasm_pattern dasm_rows_coprocessor[] = {
    {dasm_op_cp_bcc_16, 0xF1C0, 0xF080, 0},
    {dasm_op_cp_bcc_32, 0xF1C0, 0xF0C0, 0},
    {dasm_op_cp_dbcc, 0xF1F8, 0xF048, 0},
    {dasm_op_cp_gen, 0xF1C0, 0xF000, 0},
    {dasm_op_cp_restore, 0xF1C0, 0xF140, 0x37F},
    {dasm_op_cp_save, 0xF1C0, 0xF100, 0x2F8},
    {dasm_op_cp_scc, 0xF1C0, 0xF040, 0xBF8},
    {dasm_op_cp_trapcc, 0xF1FF, 0xF07C, 0},
    {dasm_op_cp_trapcc_imm<1>, 0xF1FF, 0xF07A, 0},
    {dasm_op_cp_trapcc_imm<2>, 0xF1FF, 0xF07B, 0},
    {dasm_op_fpu, 0xFFC0, 0xF200, 0},
    {dasm_op_pmmu, 0xFFC0, 0xF000, 0},
    {dasm_op_pbcc_16, 0xFFC0, 0xF080, 0},
    {dasm_op_pbcc_32, 0xFFC0, 0xF0C0, 0},
    {dasm_op_pdbcc, 0xFFF8, 0xF048, 0},
    {dasm_op_pmmu_group, 0xFFC0, 0xF040, 0},
    {nullptr, 0, 0, 0},
};
