// MOVEM in both directions and every addressing mode. The register list is
// known at translation time, so each transfer is a fixed access in order.
#include "tools/translator/emit.h"

namespace {

std::string reg_name(int k) { return (k < 8 ? "cpu_d[" : "cpu_a[") + std::to_string(k & 7) + "]"; }

int count_registers(uint32_t mask) {
    int n = 0;
    for (int k = 0; k < 16; k++) n += mask >> k & 1;
    return n;
}

// Published base times; each register adds 4 (word) or 8 (long).
int movem_base_clocks(const ea& e, bool to_registers) {
    switch (e.mode) {
    case ea_ind: case ea_postinc: case ea_predec: return to_registers ? 12 : 8;
    case ea_disp: case ea_absw: case ea_pcdisp: return to_registers ? 16 : 12;
    case ea_index: case ea_pcindex: return to_registers ? 18 : 14;
    case ea_absl: return to_registers ? 20 : 16;
    default: return 0;
    }
}

// The address of the k-th transfer: base plus a constant, folded when the
// base is itself a constant.
std::string at(const ea& e, const location& l, uint32_t offset) {
    if (e.mode == ea_absw || e.mode == ea_absl || e.mode == ea_pcdisp) return hex(e.value + offset);
    if (offset == 0) return l.address;
    return l.address + " + " + std::to_string(offset) + "u";
}

void emit_movem(emit_ctx& c, const insn& i) {
    const int size = i.size;
    const uint32_t mask = i.data & 0xFFFF;
    const int n = count_registers(mask);
    const bool to_registers = i.flag;
    const ea& e = to_registers ? i.src : i.dst;
    c.charge(movem_base_clocks(e, to_registers) + n * (size == 4 ? 8 : 4));
    if (n == 0) return;  // an empty list moves nothing

    if (!to_registers && e.mode == ea_predec) {
        // The list is reversed: bit k names register 15 - k, stored from
        // A7 down to D0 at falling addresses, a long low word first. An is
        // stored once, after the writes, so An in the list goes out with
        // its old value.
        c.flush();
        std::string base = c.temp();
        c.line("uint32_t %s = cpu_a[%d];", base.c_str(), e.reg);
        uint32_t down = 0;
        for (int k = 0; k < 16; k++) {
            if (!(mask >> k & 1)) continue;
            std::string r = reg_name(15 - k);
            if (size == 4) {
                std::string a = base + " - " + std::to_string(down + 4) + "u";
                c.line("%s;", write_call_low_first(a, r).c_str());
                down += 4;
            } else {
                c.line("%s;", write_call(2, base + " - " + std::to_string(down + 2) + "u", r).c_str());
                down += 2;
            }
        }
        if (down) c.line("cpu_a[%d] = %s - %uu;", e.reg, base.c_str(), down);
        return;
    }

    // Other modes go from D0 up to A7 at rising addresses; the address is
    // formed once, before any transfer.
    location l;
    if (e.mode == ea_postinc) {
        l.mode = e.mode;
        l.address = c.temp();
        c.line("uint32_t %s = cpu_a[%d];", l.address.c_str(), e.reg);
    } else {
        l = locate(c, e, size);
    }
    c.flush();
    uint32_t offset = 0;
    for (int k = 0; k < 16; k++) {
        if (!(mask >> k & 1)) continue;
        std::string a = at(e, l, offset);
        std::string r = reg_name(k);
        if (to_registers) {
            // Words are sign-extended into data registers too.
            if (size == 4)
                c.line("%s = %s;", r.c_str(), read_call(4, a).c_str());
            else
                c.line("%s = uint32_t(int32_t(int16_t(%s)));", r.c_str(), read_call(2, a).c_str());
        } else {
            c.line("%s;", write_call(size, a, r).c_str());
        }
        offset += uint32_t(size);
    }
    // (An)+ is stored after the reads, over any value loaded into An.
    if (e.mode == ea_postinc && offset) c.line("cpu_a[%d] = %s + %uu;", e.reg, l.address.c_str(), offset);
}

}  // namespace

void register_movem_emitters() { emitters[size_t(op::movem)] = emit_movem; }
