// Shifts and rotates, the single-bit instructions, Scc, TAS and MOVEP.
//
// Shift results are computed in 64-bit host integers: an operand of at most
// 32 bits shifted by at most 63 places never meets a host shift count at or
// beyond its width, and bit s of a left-shifted value is the last bit out.
#include "tools/translator/emit.h"

namespace {

// The values are those of i.sub, which emit_shift_reg and emit_shift_mem cast straight to this
// type, so the numbers must not change.
enum shift_type { shift_as = 0, shift_ls = 1, shift_rox = 2, shift_ro = 3 };

// One description serves both count forms, so shift_nonzero can paste either a literal or the name
// of a local into the code it emits.
struct shift_count {
    bool constant = false;
    int value = 0;          // when constant: 1 to 8
    std::string variable;   // otherwise: a local holding 0 to 63
};

// Computes r (a local, s bits) from the operand v (a local, s bits, zero-
// extended) and stores every flag the instruction defines, for a count
// that is not 0.
std::string shift_nonzero(emit_ctx& c, shift_type type, bool left, int size, const std::string& v,
                          const shift_count& count) {
    const int s = size_bits(size);
    const std::string mask = hex(size_mask(size));
    // n is text for the generated code. Since the count is not 0, the n - 1 in the right shifts
    // below cannot go negative.
    const std::string n = count.constant ? std::to_string(count.value) : count.variable;
    std::string r = c.temp();
    switch (type) {
    case shift_as:
    case shift_ls:
        if (left) {
            std::string w = c.temp();
            // Byte 0x81 shifted by 1 gives 0x102: r is 0x02, and bit 8, the last bit out, goes to
            // C and X. For counts beyond the width, bit s is 0.
            c.line("uint64_t %s = uint64_t(%s) << %s;", w.c_str(), v.c_str(), n.c_str());
            c.line("uint32_t %s = uint32_t(%s) & %s;", r.c_str(), w.c_str(), mask.c_str());
            c.line("cpu_c = cpu_x = uint8_t(%s >> %d & 1);", w.c_str(), s);
            if (type == shift_ls) {
                c.line("cpu_v = 0;");
            } else if (count.constant) {
                // V tells whether the sign bit changed at any step. Byte shift by 1 has top =
                // 0xC0: 0x40 has a bit under top and lies below it, so V = 1, while 0xC0 is not
                // below it, so V = 0.
                if (count.value < s) {
                    // The top n + 1 bits of v are neither all 0 nor all 1.
                    uint32_t top = (size_mask(size) << (s - 1 - count.value)) & size_mask(size);
                    c.line("cpu_v = uint8_t((%s & %s) != 0 && %s < %s);", v.c_str(), hex(top).c_str(), v.c_str(),
                           hex(top).c_str());
                } else {
                    // Only a byte shifted by 8 gets here. Zeros follow all its bits through the
                    // sign position, so any nonzero value changes the sign at some step.
                    c.line("cpu_v = uint8_t(%s != 0);", v.c_str());
                }
            } else {
                // The same test with a run-time count. The n < s conditions keep s - 1 - n from
                // becoming a negative shift; from s upwards the sign changes exactly when v is not
                // 0.
                std::string top = c.temp();
                c.line("uint32_t %s = %s < %d ? (%s << (%d - %s)) & %s : 0u;", top.c_str(), n.c_str(), s,
                       mask.c_str(), s - 1, n.c_str(), mask.c_str());
                c.line("cpu_v = uint8_t(%s < %d ? (%s & %s) != 0 && %s < %s : %s != 0);", n.c_str(), s, v.c_str(),
                       top.c_str(), v.c_str(), top.c_str(), v.c_str());
            }
        } else if (type == shift_ls) {
            c.line("uint32_t %s = uint32_t(uint64_t(%s) >> %s);", r.c_str(), v.c_str(), n.c_str());
            // The last bit out is bit n - 1 of the operand: 0x03 shifted by 1 gives C = X = 1.
            // Beyond the width the zero-extended 64-bit value supplies 0.
            c.line("cpu_c = cpu_x = uint8_t(uint64_t(%s) >> (%s - 1) & 1);", v.c_str(), n.c_str());
            c.line("cpu_v = 0;");
        } else {
            std::string sv = c.temp();
            // Sign extension to 64 bits makes large counts fill with the sign: byte 0x80 shifted
            // by 9 gives 0xFF with C = X = 1.
            c.line("int64_t %s = int64_t(int%d_t(%s));", sv.c_str(), s, v.c_str());
            c.line("uint32_t %s = uint32_t(%s >> %s) & %s;", r.c_str(), sv.c_str(), n.c_str(), mask.c_str());
            c.line("cpu_c = cpu_x = uint8_t(%s >> (%s - 1) & 1);", sv.c_str(), n.c_str());
            c.line("cpu_v = 0;");
        }
        break;
    case shift_ro: {
        // s is a power of two, so the AND is the count modulo s. A byte rotated by 8 has k = 0 and
        // keeps its value.
        std::string k = c.temp();
        if (count.constant)
            c.line("const unsigned %s = %d;", k.c_str(), count.value & (s - 1));
        else
            c.line("unsigned %s = %s & %d;", k.c_str(), n.c_str(), s - 1);
        const char* a = left ? "<<" : ">>";
        const char* b = left ? ">>" : "<<";
        // Left by 1, byte 0x81 gives 0x102 | 0x01, masked to 0x03; the bits pushed out at one end
        // return at the other.
        c.line("uint32_t %s = %s == 0 ? %s : uint32_t(((uint64_t(%s) %s %s) | (uint64_t(%s) %s (%d - %s))) & %s);",
               r.c_str(), k.c_str(), v.c_str(), v.c_str(), a, k.c_str(), v.c_str(), b, s, k.c_str(), mask.c_str());
        // The last bit rotated out lands in bit 0 going left and in the top bit going right, so C
        // can be read from r, even after whole turns with k = 0. X is not part of this rotate and
        // stays.
        if (left)
            c.line("cpu_c = uint8_t(%s & 1);", r.c_str());
        else
            c.line("cpu_c = uint8_t(%s >> %d & 1);", r.c_str(), s - 1);
        c.line("cpu_v = 0;");
        break;
    }
    case shift_rox: {
        // X:v as one (s + 1)-bit value, rotated left by m (a right rotation
        // by m is a left one by s + 1 - m).
        std::string m = c.temp();
        // A full turn takes s + 1 steps because X is part of the ring. A variable count is at most
        // 63, so for longs one subtraction of 33 does the work of a modulo: 40 becomes 7.
        if (count.constant)
            c.line("const unsigned %s = %d;", m.c_str(), count.value % (s + 1));
        else if (s == 32)
            c.line("unsigned %s = %s <= 32 ? %s : %s - 33;", m.c_str(), n.c_str(), n.c_str(), n.c_str());
        else
            c.line("unsigned %s = %s %% %d;", m.c_str(), n.c_str(), s + 1);
        c.line("uint32_t %s = %s;", r.c_str(), v.c_str());
        // After whole turns the operand and X are back where they were, and C still has to show X.
        c.line("if (%s == 0) {", m.c_str());
        c.line("    cpu_c = cpu_x;");
        c.line("} else {");
        std::string wide = c.temp(), l = c.temp();
        c.line("    uint64_t %s = uint64_t(cpu_x) << %d | %s;", wide.c_str(), s, v.c_str());
        if (left)
            c.line("    unsigned %s = %s;", l.c_str(), m.c_str());
        else
            c.line("    unsigned %s = %d - %s;", l.c_str(), s + 1, m.c_str());
        // ROXL.B by 1 with X = 1 and v = 0x80: wide is 0x180, the rotation gives 0x301, masked to
        // 0x101, so r = 0x01 and C = X = 1. l is from 1 to s, so both shift counts stay in range.
        c.line("    %s = (%s << %s | %s >> (%d - %s)) & 0x%llXull;", wide.c_str(), wide.c_str(), l.c_str(),
               wide.c_str(), s + 1, l.c_str(), (1ull << (s + 1)) - 1);
        c.line("    %s = uint32_t(%s) & %s;", r.c_str(), wide.c_str(), mask.c_str());
        c.line("    cpu_c = cpu_x = uint8_t(%s >> %d & 1);", wide.c_str(), s);
        c.line("}");
        c.line("cpu_v = 0;");
        break;
    }
    }
    // C and V, and X where the type changes it, are already stored, hence false here where the
    // logic emitters pass true.
    flags_nz(c, r, size, false);
    return r;
}

// The flags of a zero count: the operand stays, C = 0 or X, V = 0.
void shift_zero_flags(emit_ctx& c, shift_type type, int size, const std::string& v) {
    // X is never written here: a count of zero leaves it alone, and only ROXL and ROXR copy it to
    // C.
    c.line(type == shift_rox ? "cpu_c = cpu_x; cpu_v = 0;" : "cpu_c = 0; cpu_v = 0;");
    flags_nz(c, v, size, false);
}

void store_dreg(emit_ctx& c, int reg, int size, const std::string& value) {
    location l;
    l.mode = ea_dreg;
    l.reg = reg;
    store(c, l, size, value);
}

void emit_shift_reg(emit_ctx& c, const insn& i) {
    const shift_type type = shift_type(i.sub);
    const bool left = i.flag;
    const int size = i.size;
    const int base = size == 4 ? 8 : 6;
    // An i.data of all ones marks a count held in register rx; other values are the count itself.
    const bool register_count = i.data == 0xFFFFFFFFu;
    if (!register_count) {
        // A constant count has its 2 clocks per place added now: LSL.W #3 costs 6 + 6 = 12.
        c.charge(base + 2 * int(i.data));
        std::string v = c.temp();
        c.line("uint32_t %s = cpu_d[%d] & %s;", v.c_str(), i.ry, hex(size_mask(size)).c_str());
        if (size == 2 && type == shift_as && int(i.data) < 16) {
            const char* fn = left ? "native_asl_w_on" : "native_asr_w_on";
            // The helper gets the flags through flag_refs and returns the new low word, so no flag
            // code follows; the upper half of Dn is merged back.
            c.line("cpu_d[%d] = (cpu_d[%d] & 0xFFFF0000u) | (uint32_t(%s(%s, %u, %s)) & 0xFFFFu);", i.ry, i.ry, fn,
                   v.c_str(), unsigned(i.data), flag_refs);
            return;
        }
        shift_count count;
        count.constant = true;
        count.value = int(i.data);
        std::string r = shift_nonzero(c, type, left, size, v, count);
        store_dreg(c, i.ry, size, r);
        return;
    }
    c.charge(base);
    // The count is taken before the destination changes.
    shift_count count;
    count.variable = c.temp();
    // The count is the register modulo 64, so 64 acts as 0. Its clocks are known only at run time
    // and are added to cpu_clock by the next line. The local matters when rx and ry are the same
    // register.
    c.line("unsigned %s = cpu_d[%d] & 63;", count.variable.c_str(), i.rx);
    c.line("cpu_clock += 2 * int64_t(%s);", count.variable.c_str());
    std::string v = c.temp();
    c.line("uint32_t %s = cpu_d[%d] & %s;", v.c_str(), i.ry, hex(size_mask(size)).c_str());
    // No test for zero is emitted on this path, so native_asr_w_on itself has to deal with counts
    // 0 to 63. ASL.W with a register count goes through the general code below.
    if (size == 2 && type == shift_as && !left) {
        c.line("cpu_d[%d] = (cpu_d[%d] & 0xFFFF0000u) | native_asr_w_on(%s, %s, %s);", i.ry, i.ry, v.c_str(),
               count.variable.c_str(), flag_refs);
        return;
    }
    c.line("if (%s == 0) {", count.variable.c_str());
    // The arms are built by emitting into an emptied c.text and taking the result out. The code so
    // far, including the opening if line, waits in saved and must go back in front.
    std::string saved = c.text;
    c.text.clear();
    shift_zero_flags(c, type, size, v);
    std::string zero = c.text;
    c.text.clear();
    // This text lands in the else arm, which is what meets shift_nonzero's demand for a count that
    // is not 0.
    std::string r = shift_nonzero(c, type, left, size, v, count);
    store_dreg(c, i.ry, size, r);
    std::string nonzero = c.text;
    // Indent the two arms one level.
    auto indent = [](const std::string& code) {
        std::string out;
        size_t start = 0;
        // The loop steps from newline to newline, so the captured text must end with one.
        while (start < code.size()) {
            size_t end = code.find('\n', start);
            out += "    " + code.substr(start, end - start + 1);
            start = end + 1;
        }
        return out;
    };
    c.text = saved + indent(zero);
    c.line("} else {");
    c.text += indent(nonzero);
    c.line("}");
}

void emit_shift_mem(emit_ctx& c, const insn& i) {
    c.charge(8 + ea_clocks(i.dst, 2));
    location l = locate(c, i.dst, 2);
    std::string v = load(c, l, 2);
    // The memory form works on a word and moves it by one place, so it can use the constant-count
    // path. The location is shared by load and store, so -(An) and (An)+ step once.
    shift_count one;
    one.constant = true;
    one.value = 1;
    std::string r = shift_nonzero(c, shift_type(i.sub), i.flag, 2, v, one);
    store(c, l, 2, r);
}

// BTST, BCHG, BCLR, BSET: the clocks of the bit-number source and the
// destination.
int bit_clocks(const insn& i) {
    // Dynamic means that the bit number comes from a data register; a number in the instruction
    // costs 4 clocks more in every case below. BTST writes nothing back, so its memory base is 4
    // lower than the others.
    const bool dynamic = i.flag;
    const bool on_register = i.dst.mode == ea_dreg;
    int reg_cost, mem_base;
    switch (i.kind) {
    case op::btst: reg_cost = dynamic ? 6 : 10; mem_base = dynamic ? 4 : 8; break;
    case op::bclr: reg_cost = dynamic ? 10 : 14; mem_base = dynamic ? 8 : 12; break;
    default: reg_cost = dynamic ? 8 : 12; mem_base = dynamic ? 8 : 12; break;
    }
    return on_register ? reg_cost : mem_base + ea_clocks(i.dst, 1);
}

void emit_bit(emit_ctx& c, const insn& i) {
    c.charge(bit_clocks(i));
    const bool on_register = i.dst.mode == ea_dreg;
    const int size = on_register ? 4 : 1;
    // A register operand has 32 bits and a memory operand 8, and the bit number wraps to fit:
    // number 13 is bit 13 of a register but bit 5 of a byte.
    const unsigned modulo_mask = on_register ? 31 : 7;
    // The bit number is taken before the destination changes.
    std::string bit = c.temp();
    if (i.flag)
        c.line("uint32_t %s = uint32_t(1) << (cpu_d[%d] & %u);", bit.c_str(), i.rx, modulo_mask);
    else
        c.line("const uint32_t %s = %s;", bit.c_str(), hex(1u << (i.data & modulo_mask)).c_str());
    location l = locate(c, i.dst, size);
    std::string v = load(c, l, size);
    // Z shows the bit as it was before the change and is the only flag touched, so this line must
    // come before the store.
    c.line("cpu_z = uint8_t((%s & %s) == 0);", v.c_str(), bit.c_str());
    const char* change = nullptr;
    switch (i.kind) {
    case op::bchg: change = "%s ^ %s"; break;
    case op::bclr: change = "%s & ~%s"; break;
    case op::bset: change = "%s | %s"; break;
    // BTST ends here, with the test made and nothing stored.
    default: return;
    }
    std::string r = c.temp();
    // The operation is spliced into the format first; its two %s then take v and bit, after the
    // first one has taken r.
    std::string format = "uint32_t %s = " + std::string(change) + ";";
    c.line(format.c_str(), r.c_str(), v.c_str(), bit.c_str());
    store(c, l, size, r);
}

void emit_scc(emit_ctx& c, const insn& i) {
    // The outer parentheses let this text be pasted into a larger expression without the ?:
    // regrouping.
    const std::string value = std::string("(") + condition_expr(i.cond) + " ? 0xFFu : 0x00u)";
    if (i.dst.mode == ea_dreg) {
        c.charge(4);
        store_dreg(c, i.dst.reg, 1, value);
        return;
    }
    c.charge(8 + ea_clocks(i.dst, 1));
    // The condition is taken before the address is formed: the step of the
    // destination register changes no flag, so the order is free.
    std::string b = c.temp();
    c.line("uint32_t %s = %s;", b.c_str(), value.c_str());
    location l = locate(c, i.dst, 1);
    store(c, l, 1, b);
}

void emit_tas(emit_ctx& c, const insn& i) {
    c.charge(i.dst.mode == ea_dreg ? 4 : 14 + ea_clocks(i.dst, 1));
    location l = locate(c, i.dst, 1);
    std::string t = load(c, l, 1);
    // The flags describe the byte as read, before bit 7 is set: 0x7F gives N = 0 and Z = 0, and
    // 0xFF is written back.
    c.line("cpu_n = uint8_t(%s >> 7); cpu_z = uint8_t(%s == 0); cpu_v = 0; cpu_c = 0;", t.c_str(), t.c_str());
    store(c, l, 1, "(" + t + " | 0x80u)");
}

// Bytes at every other address, most significant first.
void emit_movep(emit_ctx& c, const insn& i) {
    const bool to_memory = i.sub >= 2;
    const int bytes = i.size;
    c.charge(bytes == 4 ? 24 : 16);
    std::string a = c.temp();
    // The address goes into a local once, and each transfer adds a constant to it.
    c.line("uint32_t %s = cpu_a[%d] + %s;", a.c_str(), i.dst.reg, hex(i.dst.value).c_str());
    c.flush();
    if (to_memory) {
        std::string d = c.temp();
        c.line("uint32_t %s = cpu_d[%d];", d.c_str(), i.rx);
        // With D0 = 0x11223344 a long puts 0x11 at a, 0x22 at a + 2, 0x33 at a + 4 and 0x44 at a +
        // 6; a word sends only 0x33 and 0x44, to a and a + 2.
        for (int k = 0; k < bytes; k++)
            c.line("%s;", write_call(1, a + " + " + std::to_string(2 * k),
                                     d + " >> " + std::to_string(8 * (bytes - 1 - k)) + " & 0xFFu")
                              .c_str());
        return;
    }
    std::string v = c.temp();
    c.line("uint32_t %s = 0;", v.c_str());
    // Each byte read pushes the earlier ones up by 8 bits, so the first ends as the most
    // significant. Dn is stored once, after the last read, and no flag changes.
    for (int k = 0; k < bytes; k++)
        c.line("%s = %s << 8 | %s;", v.c_str(), v.c_str(), read_call(1, a + " + " + std::to_string(2 * k)).c_str());
    store_dreg(c, i.rx, bytes, v);
}

}  // namespace

// The four bit instructions share emit_bit, which tells them apart by i.kind.
void register_shift_emitters() {
    emitters[size_t(op::shift_reg)] = emit_shift_reg;
    emitters[size_t(op::shift_mem)] = emit_shift_mem;
    emitters[size_t(op::btst)] = emit_bit;
    emitters[size_t(op::bchg)] = emit_bit;
    emitters[size_t(op::bclr)] = emit_bit;
    emitters[size_t(op::bset)] = emit_bit;
    emitters[size_t(op::scc)] = emit_scc;
    emitters[size_t(op::tas)] = emit_tas;
    emitters[size_t(op::movep)] = emit_movep;
}
