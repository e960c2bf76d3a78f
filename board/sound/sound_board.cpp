// The sound board around the Z80: memory map with the four ROM bank windows,
// ports, the command and reply latches with the NMI, the chip's timers with
// the Z80's interrupt, and the clocking from the 68000 clock.
#include "board/sound/sound.h"
#include "board/sound/sound_board.h"
#include "board/sound/ym_wrapper.h"
#include "board/sound/z80_idle.h"
#include "runtime/cpu_state.h"

z80_cpu sound_z80;
uint8_t z80_ram[0x800];
uint32_t z80_bank_offset[4];
uint8_t nmi_enable, nmi_pending, nmi_line;
uint8_t sound_latch, reply_latch;
uint8_t ym_address;
uint8_t ym_reg_copy[256];
uint8_t ym_timer_control, ym_timer_status;
int64_t ym_timer_a_expiry = ym_timer_stopped, ym_timer_b_expiry = ym_timer_stopped;
int64_t z80_clock;
int64_t audio_sample_count;
int sound_rom_select = 1;

namespace {

constexpr uint32_t z80_bank_size[4] = {0x800, 0x1000, 0x2000, 0x4000};
constexpr uint32_t z80_bank_reset[4] = {0xF000, 0xE000, 0xC000, 0x8000};
constexpr uint64_t system_z80_rom_size = 0x20000;

const uint8_t* game_z80_rom;
uint64_t game_z80_rom_size;
const uint8_t* system_z80_rom;

// The image that sound_rom_select maps.
const uint8_t* mapped_rom;
uint64_t mapped_rom_size;

void map_selected_rom() {
    if (sound_rom_select) {
        mapped_rom = system_z80_rom;
        mapped_rom_size = system_z80_rom_size;
    } else {
        mapped_rom = game_z80_rom;
        mapped_rom_size = game_z80_rom_size;
    }
}

inline uint8_t rom_byte(uint32_t offset) {
    if (offset < mapped_rom_size) return mapped_rom[offset];
    if (mapped_rom_size == 0 || !mapped_rom) return 0xFF;  // never read past an image
    return mapped_rom[offset % mapped_rom_size];
}

int64_t timer_a_period() { return 72 * (1024 - (ym_reg_copy[0x24] * 4 + (ym_reg_copy[0x25] & 3))); }
int64_t timer_b_period() { return 1152 * (256 - ym_reg_copy[0x26]); }

// Moves an expired timer's next expiry past now, however many periods that is.
void pass_expiries(int64_t& expiry, int64_t period, int64_t now) {
    expiry += ((now - expiry) / period + 1) * period;
}

void timer_control_write(uint8_t v) {
    int64_t now = z80_clock;
    if ((v & 1) && !(ym_timer_control & 1)) ym_timer_a_expiry = now + timer_a_period();
    if ((v & 2) && !(ym_timer_control & 2)) ym_timer_b_expiry = now + timer_b_period();
    if (!(v & 1)) ym_timer_a_expiry = ym_timer_stopped;
    if (!(v & 2)) ym_timer_b_expiry = ym_timer_stopped;
    if (v & 0x10) ym_timer_status &= ~1;
    if (v & 0x20) ym_timer_status &= ~2;
    ym_timer_control = v;
}

// The level of the Z80's NMI input is nmi_enable and nmi_pending; only a
// rising edge requests an NMI.
void update_nmi_line() {
    uint8_t level = nmi_enable & nmi_pending;
    if (level && !nmi_line) z80_request_nmi(&sound_z80);
    nmi_line = level;
}

inline void catch_up_audio() { audio_catch_up(z80_clock / 72); }

void reset_board() {
    z80_reset(&sound_z80);
    z80_idle_reset();
    sound_z80.mem_read = z80_mem_read;
    sound_z80.mem_write = z80_mem_write;
    sound_z80.port_in = z80_port_read;
    sound_z80.port_out = z80_port_write;
    for (uint8_t& b : z80_ram) b = 0;
    for (int k = 0; k < 4; ++k) z80_bank_offset[k] = z80_bank_reset[k];
    nmi_enable = nmi_pending = nmi_line = 0;
    ym_address = 0;
    for (uint8_t& b : ym_reg_copy) b = 0;
    ym_timer_control = 0;
    ym_timer_status = 0;
    ym_timer_a_expiry = ym_timer_b_expiry = ym_timer_stopped;
    z80_clock = cpu_clock / 3;
    sound_z80.cycles = 0;
    ym_reset();
    audio_sample_count = z80_clock / 72;
}

// A reset restarts the board at the present. The chip's output up to then
// is generated first, from the chip as it still is, so that the stream
// keeps the length of the time that passed.
void reset_keeping_audio() {
    audio_catch_up(cpu_clock / 3 / 72);
    const int64_t generated = audio_sample_count;
    reset_board();
    if (audio_sample_count < generated) audio_sample_count = generated;
}

}  // namespace

uint8_t z80_mem_read(void*, uint16_t a) {
    if (a < 0x8000) return rom_byte(a);
    if (a < 0xC000) return rom_byte((a & 0x3FFF) + z80_bank_offset[3]);
    if (a < 0xE000) return rom_byte((a & 0x1FFF) + z80_bank_offset[2]);
    if (a < 0xF000) return rom_byte((a & 0x0FFF) + z80_bank_offset[1]);
    if (a < 0xF800) return rom_byte((a & 0x07FF) + z80_bank_offset[0]);
    return z80_ram[a & 0x7FF];
}

void z80_mem_write(void*, uint16_t a, uint8_t v) {
    if (a >= 0xF800) z80_ram[a & 0x7FF] = v;
}

void advance_chip_timers(int64_t now) {
    if (now >= ym_timer_a_expiry) {
        pass_expiries(ym_timer_a_expiry, timer_a_period(), now);
        if (ym_timer_control & 4) ym_timer_status |= 1;
    }
    if (now >= ym_timer_b_expiry) {
        pass_expiries(ym_timer_b_expiry, timer_b_period(), now);
        if (ym_timer_control & 8) ym_timer_status |= 2;
    }
}

// 0x0 takes the command and drops the NMI line, 0x6 generates audio and
// reads the chip, 0x8-0xB switch banks.
bool z80_port_read_is_pure(uint8_t port) {
    switch (port & 0x0F) {
    case 0x0: case 0x6: case 0x8: case 0x9: case 0xA: case 0xB: return false;
    default: return true;
    }
}

uint8_t z80_port_read(z80_cpu* cpu, uint8_t port) {
    switch (port & 0x0F) {
    case 0x0:
        nmi_pending = 0;
        nmi_line = 0;
        return sound_latch;
    case 0x4:
        advance_chip_timers(z80_clock);
        return ym_timer_status;
    case 0x5:
        advance_chip_timers(z80_clock);
        return ym_reg_copy[ym_address];
    case 0x6:
        advance_chip_timers(z80_clock);
        catch_up_audio();
        return ym_read(2);
    case 0x7:
        advance_chip_timers(z80_clock);
        return 0;
    case 0x8: case 0x9: case 0xA: case 0xB: {
        // The upper address byte is not passed to us: IN A,(n) puts A there,
        // the other input forms B. Both still hold their old values.
        unsigned k = port & 3;
        uint8_t upper = z80_mem_read(nullptr, uint16_t(cpu->pc - 2)) == 0xDB ? cpu->a : cpu->b;
        z80_bank_offset[k] = upper * z80_bank_size[k];
        return 0;
    }
    default:
        return 0;
    }
}

void z80_port_write(z80_cpu*, uint8_t port, uint8_t v) {
    switch (port & 0x0F) {
    case 0x0:
        sound_latch = 0;
        break;
    case 0x4:
        advance_chip_timers(z80_clock);
        ym_address = v;
        catch_up_audio();
        ym_write(0, v);
        break;
    case 0x5:
        advance_chip_timers(z80_clock);
        ym_reg_copy[ym_address] = v;
        if (ym_address == 0x27) timer_control_write(v);
        catch_up_audio();
        ym_write(1, v);
        break;
    case 0x6:
        advance_chip_timers(z80_clock);
        catch_up_audio();
        ym_write(2, v);
        break;
    case 0x7:
        advance_chip_timers(z80_clock);
        catch_up_audio();
        ym_write(3, v);
        break;
    case 0x8:
        nmi_enable = (port & 0x10) ? 0 : 1;
        update_nmi_line();
        break;
    case 0xC:
        reply_latch = v;
        break;
    default:
        break;
    }
}

int sound_init(const uint8_t* game_rom, uint64_t game_size, const uint8_t* system_rom,
               const uint8_t* const sample_roms[8], const uint64_t sample_sizes[8], int sample_count) {
    ym_create(sample_roms, sample_sizes, sample_count);
    game_z80_rom = game_rom;
    game_z80_rom_size = game_size;
    system_z80_rom = system_rom;
    map_selected_rom();
    sound_latch = 0;
    reply_latch = 0;
    reset_board();
    return 0;
}

void sound_reset() { reset_keeping_audio(); }

void sound_sync() {
    const int64_t target = cpu_clock / 3;
    while (z80_clock < target) {
        const uint16_t from = sound_z80.pc;
        sound_board_step();
        // Loops and waits all come back to an address at or below the one
        // they left.
        if (sound_z80.pc <= from && z80_clock >= z80_idle_next_look) z80_idle_after_backward_step(from, target);
    }
}

void sound_command_write(uint8_t value) {
    sound_sync();
    sound_latch = value;
    nmi_pending = 1;
    update_nmi_line();
}

uint8_t sound_reply_read() {
    sound_sync();
    return reply_latch;
}

void select_sound_rom(int which) {
    if (which == sound_rom_select) return;
    sound_sync();
    sound_rom_select = which;
    map_selected_rom();
    reset_keeping_audio();
}

uint64_t audio_pull(audio_frame* out, uint64_t max) {
    catch_up_audio();
    return audio_ring_take(out, max);
}
