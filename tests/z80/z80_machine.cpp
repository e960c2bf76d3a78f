/*
 * Builds a Z80 with flat memory and logged ports, and runs table cases on it. make_machine resets
 * the CPU, installs the callbacks and stores the code; the callbacks find their machine through
 * cpu.user. run_case loads a case's registers and memory, steps the CPU and compares the outcome,
 * while step turns the running cycle counter into clocks per step.
 */
#include "z80_machine.h"
#include <cctype>

namespace {

uint8_t flat_read(void* user, uint16_t a) { return static_cast<z80_machine*>(user)->mem[a]; }
void flat_write(void* user, uint16_t a, uint8_t v) { static_cast<z80_machine*>(user)->mem[a] = v; }
uint8_t flat_in(z80_cpu* cpu, uint8_t port) {
    auto* m = static_cast<z80_machine*>(cpu->user);
    m->ports.push_back({false, port, m->port_in_value});
    return m->port_in_value;
}
void flat_out(z80_cpu* cpu, uint8_t port, uint8_t v) {
    static_cast<z80_machine*>(cpu->user)->ports.push_back({true, port, v});
}

}  // namespace

std::unique_ptr<z80_machine> make_machine(const std::vector<uint8_t>& code, uint16_t at) {
    // make_unique value-initialises the machine, so memory outside the code reads 0, which is a
    // NOP.
    auto m = std::make_unique<z80_machine>();
    // The reset also clears user, so the callbacks and user have to be set after it.
    z80_reset(&m->cpu);
    m->cpu.mem_read = flat_read;
    m->cpu.mem_write = flat_write;
    m->cpu.port_in = flat_in;
    m->cpu.port_out = flat_out;
    m->cpu.user = m.get();
    uint16_t a = at;
    // The 16-bit address wraps, so code placed at 0xFFFF goes on at 0x0000.
    for (uint8_t b : code) m->mem[a++] = b;
    return m;
}

std::unique_ptr<z80_machine> make_machine(std::initializer_list<uint8_t> code, uint16_t at) {
    return make_machine(std::vector<uint8_t>(code), at);
}

uint32_t step(z80_machine& m) {
    uint32_t before = m.cpu.cycles;
    z80_step(&m.cpu);
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFFE to 2 is 4 clocks.
    return m.cpu.cycles - before;
}

void set_regs(z80_cpu& cpu, const z80_regs& r) {
    cpu.a = r.a;
    cpu.f = r.f;
    cpu.b = uint8_t(r.bc >> 8); cpu.c = uint8_t(r.bc);
    cpu.d = uint8_t(r.de >> 8); cpu.e = uint8_t(r.de);
    cpu.h = uint8_t(r.hl >> 8); cpu.l = uint8_t(r.hl);
    cpu.ix = r.ix;
    cpu.iy = r.iy;
    cpu.sp = r.sp;
}

void run_case(const z80_case& c) {
    SCOPED_TRACE(c.name);
    auto m = make_machine(c.code);
    // Applied after the code, so an entry may overwrite code bytes.
    for (auto [addr, v] : c.mem_in) m->mem[addr] = v;
    m->port_in_value = c.port_in_value;
    set_regs(m->cpu, c.in);
    // z80_regs has no wz, so the value left by the reset is what a case without an expected wz
    // must keep.
    uint16_t wz_before = m->cpu.wz;
    uint32_t clocks = 0;
    for (int k = 0; k < c.steps; ++k) clocks += step(*m);
    const z80_cpu& z = m->cpu;
    EXPECT_EQ(clocks, c.clocks);
    EXPECT_EQ(z.a, c.out.a.value_or(c.in.a)) << "A";
    EXPECT_EQ(z.f, c.out.f.value_or(c.in.f)) << "F";
    EXPECT_EQ(z.b << 8 | z.c, c.out.bc.value_or(c.in.bc)) << "BC";
    EXPECT_EQ(z.d << 8 | z.e, c.out.de.value_or(c.in.de)) << "DE";
    EXPECT_EQ(z.h << 8 | z.l, c.out.hl.value_or(c.in.hl)) << "HL";
    EXPECT_EQ(z.ix, c.out.ix.value_or(c.in.ix)) << "IX";
    EXPECT_EQ(z.iy, c.out.iy.value_or(c.in.iy)) << "IY";
    EXPECT_EQ(z.sp, c.out.sp.value_or(c.in.sp)) << "SP";
    // The default suits straight-line code at address 0; a case that jumps has to give pc.
    EXPECT_EQ(z.pc, c.out.pc.value_or(uint16_t(c.code.size()))) << "PC";
    EXPECT_EQ(z.wz, c.out.wz.value_or(wz_before)) << "WZ";
    if (c.out.r) {
        EXPECT_EQ(z.r, *c.out.r) << "R";
    }
    for (auto [addr, v] : c.mem_out) EXPECT_EQ(m->mem[addr], v) << "memory at " << addr;
}

void PrintTo(const z80_case& c, std::ostream* os) { *os << c.name; }

std::string case_name(const testing::TestParamInfo<z80_case>& info) {
    std::string n;
    // Test names allow no punctuation, so each such character becomes an underscore. The cast
    // matters because isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p)
        n += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return n;
}

// A field added to z80_cpu must be added here too, or tests will miss changes to it.
bool same_state(const z80_cpu& x, const z80_cpu& y) {
    return x.mem_read == y.mem_read && x.mem_write == y.mem_write && x.port_in == y.port_in &&
           x.port_out == y.port_out && x.user == y.user && x.cycles == y.cycles && x.pc == y.pc &&
           x.sp == y.sp && x.ix == y.ix && x.iy == y.iy && x.wz == y.wz && x.a == y.a && x.f == y.f &&
           x.b == y.b && x.c == y.c && x.d == y.d && x.e == y.e && x.h == y.h && x.l == y.l &&
           x.a_alt == y.a_alt && x.f_alt == y.f_alt && x.b_alt == y.b_alt && x.c_alt == y.c_alt &&
           x.d_alt == y.d_alt && x.e_alt == y.e_alt && x.h_alt == y.h_alt && x.l_alt == y.l_alt &&
           x.i == y.i && x.r == y.r && x.iff1 == y.iff1 && x.iff2 == y.iff2 && x.halted == y.halted &&
           x.int_line == y.int_line && x.nmi_request == y.nmi_request && x.ei_delay == y.ei_delay &&
           x.im == y.im && x.bus_data == y.bus_data;
}
