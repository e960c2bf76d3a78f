// Doubles of the verifier's neighbours: a scripted interpreter, the board's
// bus devices (recording every call, with the two memory-map latches of the
// system port decoded) and a disassembler that names the address.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The interpreter runs one scripted step per executed instruction. Steps
// make their accesses through the interp_* memory entry points and change
// the registers below. Beyond the script an instruction only steps pc by 2.
struct scripted_interp {
    uint32_t d[8] = {};
    uint32_t a[8] = {};  // a[7] is the active stack pointer
    uint32_t other_sp = 0;
    uint32_t pc = 0;
    uint16_t sr = 0;
    bool stopped = false;
    int irq = 0;
    std::vector<std::function<void()>> steps;
    size_t next_step = 0;
    std::vector<int32_t> budgets;  // of every interp_execute call
    std::vector<int> irq_at_execute;
};

extern scripted_interp interp;
void reset_interp();

enum device_fn { video_read, video_write, palette_read, palette_write, io_read, io_write };

struct device_call {
    device_fn fn;
    uint32_t address;
    uint32_t value;  // the value written, or the value the double returned
    bool operator==(const device_call&) const = default;
};
std::string to_string(const device_call& call);

// Reads answer: video_reg_read16(a) = 0xB000 | (a & 0xFFF);
// palette_read16(a) = 0x7000 | (a & 0xFFF); io_read8(a) = a & 0xFF.
extern std::vector<device_call> device_calls;
void reset_devices();

extern std::vector<size_t> disassembler_capacities;
