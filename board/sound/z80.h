// Instruction-stepped Z80. It knows nothing of the board: memory and I/O go
// through the four callbacks, time is the running clock count in `cycles`.
#pragma once
#include <cstdint>

struct z80_cpu;

using z80_mem_read_fn = uint8_t (*)(void* user, uint16_t address);
using z80_mem_write_fn = void (*)(void* user, uint16_t address, uint8_t value);
// Port callbacks see only the low address byte; they get the record so the
// host can look at pc, a and b.
using z80_port_in_fn = uint8_t (*)(z80_cpu* cpu, uint8_t port);
using z80_port_out_fn = void (*)(z80_cpu* cpu, uint8_t port, uint8_t value);

struct z80_cpu {
    z80_mem_read_fn mem_read;
    z80_mem_write_fn mem_write;
    z80_port_in_fn port_in;
    z80_port_out_fn port_out;
    void* user;               // handed to the memory callbacks only
    uint32_t cycles;          // clocks executed, wraps modulo 2^32
    uint16_t pc, sp, ix, iy;
    uint16_t wz;              // hidden address register (feeds X/Y of BIT n,(HL))
    uint8_t a, f, b, c, d, e, h, l;
    uint8_t a_alt, f_alt, b_alt, c_alt, d_alt, e_alt, h_alt, l_alt;
    uint8_t i, r;
    uint8_t iff1, iff2;
    uint8_t halted;
    uint8_t int_line;         // maskable interrupt level, set by the host before each step
    uint8_t nmi_request;
    uint8_t ei_delay;         // steps left until EI takes effect
    uint8_t im;               // 0, 1 or 2
    uint8_t bus_data;         // byte on the data bus at an interrupt acknowledge
};

// Flag bits of f.
enum z80_flag : uint8_t {
    z80_flag_c = 0x01, z80_flag_n = 0x02, z80_flag_pv = 0x04, z80_flag_x = 0x08,
    z80_flag_h = 0x10, z80_flag_y = 0x20, z80_flag_z = 0x40, z80_flag_s = 0x80,
};

void z80_reset(z80_cpu* cpu);
// One instruction (or one idle cycle while halted), then interrupt service.
void z80_step(z80_cpu* cpu);
void z80_request_nmi(z80_cpu* cpu);
// One unprefixed opcode whose byte has already been fetched.
void z80_execute(z80_cpu* cpu, uint8_t opcode);

// The prefixed sets; the prefix has been counted and the byte after it fetched.
void z80_execute_cb(z80_cpu* cpu, uint8_t opcode);
void z80_execute_ed(z80_cpu* cpu, uint8_t opcode);
void z80_execute_index(z80_cpu* cpu, uint8_t opcode, uint16_t& xy);
void z80_execute_index_cb(z80_cpu* cpu, uint8_t opcode, uint16_t address);
