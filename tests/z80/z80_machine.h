// A bare Z80 on 64 KB of flat RAM with recording ports, for the core's tests.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "board/sound/z80.h"

struct port_event {
    bool write;
    uint8_t port;
    uint8_t value;
};

struct z80_machine {
    z80_cpu cpu;
    uint8_t mem[0x10000];
    uint8_t port_in_value;           // what every port read answers
    std::vector<port_event> ports;   // every port access, in order
};

// A reset machine with the callbacks installed and code placed at `at`.
std::unique_ptr<z80_machine> make_machine(std::initializer_list<uint8_t> code, uint16_t at = 0);
std::unique_ptr<z80_machine> make_machine(const std::vector<uint8_t>& code, uint16_t at = 0);
// One step; returns the clocks it took.
uint32_t step(z80_machine& m);

// Register values for table-driven cases.
struct z80_regs {
    uint8_t a = 0, f = 0;
    uint16_t bc = 0, de = 0, hl = 0, ix = 0, iy = 0, sp = 0;
};
// Expected values; what is left out must have kept its input value.
struct z80_expect {
    std::optional<uint8_t> a = {}, f = {};
    std::optional<uint16_t> bc = {}, de = {}, hl = {}, ix = {}, iy = {}, sp = {}, pc = {}, wz = {};
    std::optional<uint8_t> r = {};  // checked only when given
};
struct z80_case {
    const char* name = "";
    std::vector<uint8_t> code = {};  // at 0x0000
    z80_regs in = {};
    z80_expect out = {};
    uint32_t clocks = 0;             // over all steps
    int steps = 1;
    std::vector<std::pair<uint16_t, uint8_t>> mem_in = {};
    std::vector<std::pair<uint16_t, uint8_t>> mem_out = {};
    uint8_t port_in_value = 0;
};
// Runs one case and checks registers (pc defaults to the code's end),
// memory and clocks with gtest assertions.
void run_case(const z80_case& c);
void set_regs(z80_cpu& cpu, const z80_regs& r);
// Every field of the two records equal (callbacks included).
bool same_state(const z80_cpu& x, const z80_cpu& y);
// A gtest parameter name from the case's name.
std::string case_name(const testing::TestParamInfo<z80_case>& info);
// Failure messages and test listings show the case by its name.
void PrintTo(const z80_case& c, std::ostream* os);

// Flag bits, spelled out independently of the core's own names.
constexpr uint8_t f_s = 0x80, f_z = 0x40, f_y = 0x20, f_h = 0x10, f_x = 0x08, f_p = 0x04,
                  f_v = 0x04, f_n = 0x02, f_c = 0x01;
