#include "tools/translator/emit.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    line("cpu_pc = %s; goto leave;", hex(target).c_str());
    report->constant_exits.push_back(target);
}

void emit_ctx::exit_computed(const std::string& value) {
    flush();
    line("cpu_pc = %s; goto leave;", value.c_str());
    report->computed_exits++;
}

void emit_ctx::exit_exception(int vector, uint32_t return_pc) {
    flush();
    line("exception_vector = %d; exception_pc = %s; goto leave_exception;", vector, hex(return_pc).c_str());
}

void emit_ctx::exit_set_sr(const std::string& value, const std::string& pc) {
    flush();
    line("sr_value = %s; cpu_pc = %s; goto leave_sr;", value.c_str(), pc.c_str());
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
        line("if (cpu_clock >= run_target_clock) { cpu_pc = %s; goto leave; }", hex(target).c_str());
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
        c.line("uint32_t %s = %s;", v.c_str(), read_call(size, l.address).c_str());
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
        c.line("%s;", write_call(size, l.address, value).c_str());
        break;
    }
    }
}

std::string read_operand(emit_ctx& c, const ea& e, int size) { return load(c, locate(c, e, size), size); }

static const char* const totals = "cpu_clock, native_instr_count";
const char* const flag_refs = "native_flags{&cpu_x, &cpu_n, &cpu_z, &cpu_v, &cpu_c}";

std::string read_call(int size, const std::string& address) {
    return "native_load" + std::to_string(size * 8) + "(" + address + ", " + totals + ")";
}

std::string write_call(int size, const std::string& address, const std::string& value) {
    return "native_store" + std::to_string(size * 8) + "(" + address + ", " + value + ", " + totals + ")";
}

std::string write_call_low_first(const std::string& address, const std::string& value) {
    return "native_store32_low_first(" + address + ", " + value + ", " + totals + ")";
}

void push_long(emit_ctx& c, const std::string& value) {
    c.flush();
    std::string sp = c.temp();
    c.line("uint32_t %s = cpu_a[7] - 4;", sp.c_str());
    c.line("cpu_a[7] = %s;", sp.c_str());
    c.line("%s;", write_call(4, sp, value).c_str());
}

std::string pop_long(emit_ctx& c) {
    c.flush();
    std::string sp = c.temp(), v = c.temp();
    c.line("uint32_t %s = cpu_a[7];", sp.c_str());
    c.line("uint32_t %s = %s;", v.c_str(), read_call(4, sp).c_str());
    c.line("cpu_a[7] = %s + 4;", sp.c_str());
    return v;
}

void flags_nz(emit_ctx& c, const std::string& value, int size, bool clear_vc) {
    c.line("cpu_n = uint8_t((%s) >> %d & 1); cpu_z = uint8_t((%s) == 0);", value.c_str(), size_bits(size) - 1,
           value.c_str());
    if (clear_vc) c.line("cpu_v = 0; cpu_c = 0;");
}

static void emit_self_exit(emit_ctx& c, const insn& i) {
    // No clocks: the interpreter runs this instruction.
    c.flush();
    c.line("cpu_pc = %s; goto leave;", hex(i.address).c_str());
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

// The CPU state a routine keeps in locals: loaded at its start, stored at
// its exits when it writes them. Slow paths read none of it but the two
// totals, which they are handed.
namespace {

struct state_local {
    const char* global;
    const char* local;
    const char* type;
};

const state_local state_locals[] = {
    {"cpu_d[0]", "d0", "uint32_t"}, {"cpu_d[1]", "d1", "uint32_t"}, {"cpu_d[2]", "d2", "uint32_t"},
    {"cpu_d[3]", "d3", "uint32_t"}, {"cpu_d[4]", "d4", "uint32_t"}, {"cpu_d[5]", "d5", "uint32_t"},
    {"cpu_d[6]", "d6", "uint32_t"}, {"cpu_d[7]", "d7", "uint32_t"}, {"cpu_a[0]", "a0", "uint32_t"},
    {"cpu_a[1]", "a1", "uint32_t"}, {"cpu_a[2]", "a2", "uint32_t"}, {"cpu_a[3]", "a3", "uint32_t"},
    {"cpu_a[4]", "a4", "uint32_t"}, {"cpu_a[5]", "a5", "uint32_t"}, {"cpu_a[6]", "a6", "uint32_t"},
    {"cpu_a[7]", "a7", "uint32_t"}, {"cpu_x", "fx", "uint8_t"},           {"cpu_n", "fn", "uint8_t"},
    {"cpu_z", "fz", "uint8_t"},         {"cpu_v", "fv", "uint8_t"},           {"cpu_c", "fc", "uint8_t"},
    {"cpu_clock", "clk", "int64_t"},    {"native_instr_count", "icount", "uint64_t"},
};
constexpr int state_count = int(sizeof state_locals / sizeof state_locals[0]);

struct state_use {
    bool used[state_count] = {};
    bool written[state_count] = {};
};

bool identifier_char(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

// Whether the text after a reference assigns to it.
bool assigns(const std::string& text, size_t at) {
    while (at < text.size() && text[at] == ' ') at++;
    auto next = [&](size_t k) { return at + k < text.size() ? text[at + k] : '\0'; };
    if (next(0) == '=') return next(1) != '=';
    if (std::strchr("+-*/%&|^", next(0)) && next(0) != '\0' && next(1) == '=') return true;
    if ((next(0) == '+' || next(0) == '-') && next(1) == next(0)) return true;
    if ((next(0) == '<' || next(0) == '>') && next(1) == next(0) && next(2) == '=') return true;
    return false;
}

// Renames the CPU state in the routine's code to its locals and notes what
// is used and what written; a reference whose address is taken counts as
// written.
std::string localize(const std::string& text, state_use& use) {
    std::string out;
    out.reserve(text.size());
    size_t k = 0;
    while (k < text.size()) {
        if (!identifier_char(text[k]) || (k > 0 && (identifier_char(text[k - 1]) || text[k - 1] == '.'))) {
            out += text[k++];
            continue;
        }
        int found = -1;
        size_t length = 0;
        for (int s = 0; s < state_count; s++) {
            size_t n = std::strlen(state_locals[s].global);
            if (text.compare(k, n, state_locals[s].global) == 0 && (k + n >= text.size() || !identifier_char(text[k + n]))) {
                found = s;
                length = n;
                break;
            }
        }
        if (found < 0) {
            size_t start = k;
            while (k < text.size() && identifier_char(text[k])) out += text[k++];
            std::string name = text.substr(start, k - start);
            if (name == "cpu_d" || name == "cpu_a") {
                // A register by a computed index would bypass its local.
                std::fprintf(stderr, "internal error: register without a constant index in\n%s\n", text.c_str());
                std::abort();
            }
            continue;
        }
        use.used[found] = true;
        bool address_taken = k > 0 && text[k - 1] == '&' && (k < 2 || text[k - 2] != '&');
        if (address_taken || assigns(text, k + length)) use.written[found] = true;
        out += state_locals[found].local;
        k += length;
    }
    return out;
}

}  // namespace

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

    std::string body;
    if (r.entries.size() == 1) {
        body += "    if (cpu_pc != " + hex(r.entries[0]) + ") fatal(cpu_pc);\n";
        if (r.code.front() != r.entries[0]) body += "    goto " + label_name(r.entries[0]) + ";\n";
    } else {
        body += "    switch (cpu_pc) {\n";
        for (uint32_t e : r.entries) body += "    case " + hex(e) + ": goto " + label_name(e) + ";\n";
        body += "    default: fatal(cpu_pc);\n    }\n";
    }
    for (size_t k = 0; k < r.code.size(); k++) {
        if (labels.count(r.code[k])) body += label_name(r.code[k]) + ":\n";
        body += "    {\n" + bodies[k] + "    }\n";
    }
    state_use use;
    body = localize(body, use);

    std::string out = "void " + routine_name(r.root) + "() {\n";
    std::string back;
    for (int k = 0; k < state_count; k++) {
        if (!use.used[k]) continue;
        const state_local& s = state_locals[k];
        out += std::string("    ") + s.type + " " + s.local + " = " + s.global + ";\n";
        if (use.written[k]) back += std::string("    ") + s.global + " = " + s.local + ";\n";
    }
    bool to_sr = body.find("goto leave_sr;") != std::string::npos;
    bool to_exception = body.find("goto leave_exception;") != std::string::npos;
    if (to_sr) out += "    uint32_t sr_value = 0;\n";
    if (to_exception) out += "    uint32_t exception_vector = 0, exception_pc = 0;\n";
    out += body;
    if (body.find("goto leave;") != std::string::npos) out += "leave:\n" + back + "    return;\n";
    if (to_sr) out += "leave_sr:\n" + back + "    set_sr(sr_value);\n    return;\n";
    if (to_exception) out += "leave_exception:\n" + back + "    take_exception(exception_vector, exception_pc);\n    return;\n";
    out += "}\n";
    return out;
}
