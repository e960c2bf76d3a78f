#include "tools/translator/emit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

family_emitter emitters[size_t(op::count_)];

bool has_emitter(op kind) { return emitters[size_t(kind)] != nullptr; }

std::string hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%06Xu", value);
    return buffer;
}

static std::string label_name(uint32_t address) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "L_%06X", address);
    return buffer;
}

std::string routine_name(uint32_t root) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "rtn_%06X", root);
    return buffer;
}

uint32_t size_mask(int size) { return size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu; }
int size_bits(int size) { return size * 8; }

void emit_ctx::line(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += "        ";
    if (n >= 0 && size_t(n) < sizeof buffer) {
        text += buffer;
    } else if (n > 0) {
        // Never cut a line of code short.
        std::string long_line(size_t(n) + 1, '\0');
        va_start(args, format);
        std::vsnprintf(long_line.data(), long_line.size(), format, args);
        va_end(args);
        long_line.pop_back();
        text += long_line;
    }
    text += '\n';
}

// Appended rather than concatenated: g++ 12 warns falsely about the
// temporary that "t" + std::to_string makes.
std::string emit_ctx::temp() {
    std::string name = "t";
    name += std::to_string(temps++);
    return name;
}

void emit_ctx::charge(int clocks) {
    pending_clocks += clocks;
    pending_count += 1;
}

void emit_ctx::flush() {
    if (pending_count)
        line("cpu_clock += %d; native_instr_count += %d;", pending_clocks, pending_count);
    else if (pending_clocks)
        line("cpu_clock += %d;", pending_clocks);
    pending_clocks = pending_count = 0;
}

void emit_ctx::exit_constant(uint32_t target) {
    flush();
    line("cpu_pc = %s; return;", hex(target).c_str());
    report->constant_exits.push_back(target);
}

void emit_ctx::exit_computed(const std::string& value) {
    flush();
    line("cpu_pc = %s; return;", value.c_str());
    report->computed_exits++;
}

bool emit_ctx::holds(uint32_t address) const { return std::binary_search(code->begin(), code->end(), address); }

void emit_ctx::jump(uint32_t target) {
    // A target the length limit left out is held by a routine of its own.
    bool native = (target & 1) == 0 && region_of(target) == region_of(in->address) && holds(target);
    if (!native) {
        exit_constant(target);
        return;
    }
    flush();
    if (target <= in->address) {
        line("if (cpu_clock >= run_target_clock) { cpu_pc = %s; return; }", hex(target).c_str());
        report->deadline_exits.push_back(target);
    }
    line("goto %s;", label_name(target).c_str());
}

const char* condition_expr(unsigned cond) {
    static const char* const tests[16] = {
        "true",
        "false",
        "!cpu_c && !cpu_z",
        "cpu_c || cpu_z",
        "!cpu_c",
        "cpu_c",
        "!cpu_z",
        "cpu_z",
        "!cpu_v",
        "cpu_v",
        "!cpu_n",
        "cpu_n",
        "cpu_n == cpu_v",
        "cpu_n != cpu_v",
        "!cpu_z && cpu_n == cpu_v",
        "cpu_z || cpu_n != cpu_v",
    };
    return tests[cond & 15];
}

int ea_clocks(const ea& e, int size) {
    bool l = size == 4;
    switch (e.mode) {
    case ea_ind: case ea_postinc: return l ? 8 : 4;
    case ea_predec: return l ? 10 : 6;
    case ea_disp: case ea_absw: case ea_pcdisp: return l ? 12 : 8;
    case ea_index: case ea_pcindex: return l ? 14 : 10;
    case ea_absl: return l ? 16 : 12;
    case ea_imm: return l ? 8 : 4;
    default: return 0;
    }
}

static std::string index_term(const ea& e) {
    std::string reg = e.index_reg < 8 ? "cpu_d[" + std::to_string(e.index_reg) + "]"
                                      : "cpu_a[" + std::to_string(e.index_reg - 8) + "]";
    if (e.index_long) return reg;
    return "uint32_t(int32_t(int16_t(" + reg + ")))";
}

location locate(emit_ctx& c, const ea& e, int size) {
    location l;
    l.mode = e.mode;
    l.reg = e.reg;
    int step = size == 1 && e.reg == 7 ? 2 : size;
    switch (e.mode) {
    case ea_dreg: case ea_areg: break;
    case ea_imm: l.value = e.value; break;
    case ea_ind:
        l.address = c.temp();
        c.line("uint32_t %s = cpu_a[%d];", l.address.c_str(), e.reg);
        break;
    case ea_postinc:
        l.address = c.temp();
        c.line("uint32_t %s = cpu_a[%d];", l.address.c_str(), e.reg);
        c.line("cpu_a[%d] = %s + %d;", e.reg, l.address.c_str(), step);
        break;
    case ea_predec:
        l.address = c.temp();
        c.line("uint32_t %s = cpu_a[%d] - %d;", l.address.c_str(), e.reg, step);
        c.line("cpu_a[%d] = %s;", e.reg, l.address.c_str());
        break;
    case ea_disp:
        l.address = c.temp();
        c.line("uint32_t %s = cpu_a[%d] + %s;", l.address.c_str(), e.reg, hex(e.value).c_str());
        break;
    case ea_index:
        l.address = c.temp();
        c.line("uint32_t %s = cpu_a[%d] + %s + %s;", l.address.c_str(), e.reg, hex(e.value).c_str(),
               index_term(e).c_str());
        break;
    case ea_absw: case ea_absl: case ea_pcdisp:
        l.address = hex(e.value);
        break;
    case ea_pcindex:
        l.address = c.temp();
        c.line("uint32_t %s = %s + %s;", l.address.c_str(), hex(e.value).c_str(), index_term(e).c_str());
        break;
    case ea_none: break;
    }
    return l;
}

std::string load(emit_ctx& c, const location& l, int size) {
    std::string v = c.temp();
    const char* mask = size == 1 ? " & 0xFFu" : size == 2 ? " & 0xFFFFu" : "";
    switch (l.mode) {
    case ea_dreg: c.line("uint32_t %s = cpu_d[%d]%s;", v.c_str(), l.reg, mask); break;
    case ea_areg: c.line("uint32_t %s = cpu_a[%d]%s;", v.c_str(), l.reg, mask); break;
    case ea_imm: c.line("uint32_t %s = %s;", v.c_str(), hex(l.value & size_mask(size)).c_str()); break;
    default: {
        c.flush();
        const char* fn = size == 1 ? "mem_read8" : size == 2 ? "mem_read16" : "native_read32";
        c.line("uint32_t %s = %s(%s);", v.c_str(), fn, l.address.c_str());
        break;
    }
    }
    return v;
}

void store(emit_ctx& c, const location& l, int size, const std::string& value) {
    switch (l.mode) {
    case ea_dreg:
        if (size == 4)
            c.line("cpu_d[%d] = %s;", l.reg, value.c_str());
        else
            c.line("cpu_d[%d] = (cpu_d[%d] & %s) | ((%s) & %s);", l.reg, l.reg, hex(~size_mask(size)).c_str(),
                   value.c_str(), hex(size_mask(size)).c_str());
        break;
    case ea_areg: c.line("cpu_a[%d] = %s;", l.reg, value.c_str()); break;
    default: {
        c.flush();
        const char* fn = size == 1 ? "mem_write8" : size == 2 ? "mem_write16" : "native_write32";
        c.line("%s(%s, %s);", fn, l.address.c_str(), value.c_str());
        break;
    }
    }
}

std::string read_operand(emit_ctx& c, const ea& e, int size) { return load(c, locate(c, e, size), size); }

void flags_nz(emit_ctx& c, const std::string& value, int size, bool clear_vc) {
    c.line("cpu_n = uint8_t((%s) >> %d & 1); cpu_z = uint8_t((%s) == 0);", value.c_str(), size_bits(size) - 1,
           value.c_str());
    if (clear_vc) c.line("cpu_v = 0; cpu_c = 0;");
}

static void emit_self_exit(emit_ctx& c, const insn& i) {
    // No clocks: the interpreter runs this instruction.
    c.flush();
    c.line("cpu_pc = %s; return;", hex(i.address).c_str());
    c.report->self_exits.push_back(i.address);
    if (i.kind != op::past_end) c.report->missing.push_back(i.address);
}

// Addresses that an edge other than plain fall-through enters: entries,
// native branch targets, and the targets of fall-through gotos.
static std::set<uint32_t> routine_labels(insn_cache& cache, const routine_info& r) {
    std::set<uint32_t> labels;
    auto held = [&](uint32_t a) { return std::binary_search(r.code.begin(), r.code.end(), a); };
    // A single entry at the first instruction is reached by falling out of
    // the dispatch.
    if (r.entries.size() > 1 || r.entries[0] != r.code.front()) labels.insert(r.entries.begin(), r.entries.end());
    for (size_t k = 0; k < r.code.size(); k++) {
        const insn& i = cache.at(r.code[k]);
        if (self_exit(i, has_emitter) || writes_bank_register(i)) continue;
        flow_info f = flow_of(i);
        if (f.native_target && held(f.target)) labels.insert(f.target);
        if (f.falls_through && (k + 1 >= r.code.size() || r.code[k + 1] != next_address(i)) &&
            held(next_address(i)))
            labels.insert(next_address(i));
    }
    return labels;
}

std::string emit_routine(insn_cache& cache, const routine_info& r, routine_report& report) {
    const std::set<uint32_t> labels = routine_labels(cache, r);
    std::vector<std::string> bodies;
    bodies.reserve(r.code.size());
    int pending_clocks = 0, pending_count = 0;
    for (size_t k = 0; k < r.code.size(); k++) {
        const insn& i = cache.at(r.code[k]);
        emit_ctx c;
        c.in = &i;
        c.labels = &labels;
        c.code = &r.code;
        c.report = &report;
        c.pending_clocks = pending_clocks;
        c.pending_count = pending_count;
        if (self_exit(i, has_emitter)) {
            emit_self_exit(c, i);
        } else {
            emitters[size_t(i.kind)](c, i);
            flow_info f = flow_of(i);
            if (writes_bank_register(i)) {
                c.exit_constant(next_address(i));
            } else if (f.falls_through) {
                uint32_t next = next_address(i);
                if (!c.holds(next)) {
                    c.exit_constant(next);  // past the length limit
                } else if (k + 1 >= r.code.size() || r.code[k + 1] != next) {
                    c.flush();
                    c.line("goto %s;", label_name(next).c_str());
                } else if (labels.count(next)) {
                    c.flush();
                }
            }
        }
        pending_clocks = c.pending_clocks;
        pending_count = c.pending_count;
        bodies.push_back(std::move(c.text));
    }

    std::string out = "void " + routine_name(r.root) + "() {\n";
    if (r.entries.size() == 1) {
        out += "    if (cpu_pc != " + hex(r.entries[0]) + ") fatal(cpu_pc);\n";
        if (r.code.front() != r.entries[0]) out += "    goto " + label_name(r.entries[0]) + ";\n";
    } else {
        out += "    switch (cpu_pc) {\n";
        for (uint32_t e : r.entries) out += "    case " + hex(e) + ": goto " + label_name(e) + ";\n";
        out += "    default: fatal(cpu_pc);\n    }\n";
    }
    for (size_t k = 0; k < r.code.size(); k++) {
        if (labels.count(r.code[k])) out += label_name(r.code[k]) + ":\n";
        out += "    {\n" + bodies[k] + "    }\n";
    }
    out += "}\n";
    return out;
}
