// The chip as a whole: register ports, status, and one output at a time.
#include "board/sound/ym2610/ym2610.h"

#include <cmath>
#include <cstring>

// Passes the write straight back into the chip. Before chip_construct and after chip_destroy
// engine is null, and the call does nothing.
void ym2610_interface::forward_mode_write(uint8_t data) {
    if (engine) chip_mode_write(engine, data);
}

void ym2610_interface::forward_interrupt_check() {
    if (engine) chip_check_interrupt(engine);
}

void chip_construct(ym2610_chip* chip, ym2610_interface* intf, uint32_t channel_mask) {
    static bool tables_built = false;
    if (!tables_built) {
        fm_build_tables();
        adpcm_build_tables();
        tables_built = true;
    }
    // Clears the whole chip, so the fields below must be set after it. chip_reset comes last
    // because its channel sorting reads channel_mask and skip.enabled.
    std::memset(chip, 0, sizeof *chip);
    chip->intf = intf;
    chip->channel_mask = channel_mask & 0x3F;
    chip->output_mode = 2;
    chip->skip.enabled = 1;
    if (intf) intf->engine = chip;
    chip_update_output_mode(chip);
    chip_reset(chip);
}

void chip_destroy(ym2610_chip* chip) {
    // Unhooks the interface only if it still points at this chip; a chip constructed later on the
    // same interface keeps its link.
    if (chip->intf && chip->intf->engine == chip) chip->intf->engine = nullptr;
    chip->intf = nullptr;
}

void chip_update_output_mode(ym2610_chip* chip) {
    // Only one output mode exists: one output per FM sample period.
    chip->clocks_per_output = ym_clocks_per_output;
    static const double lfo_hz[8] = {3.98, 5.56, 6.02, 6.37, 6.88, 9.63, 48.1, 72.2};
    // One LFO cycle is a full wrap of the 32-bit phase. At 8000000 / 144 = 55,555.6 outputs a
    // second, 3.98 Hz gives 3.98 * 2^32 / 55,555.6 = 307,691 per output.
    double rate = double(ym_master_clock) / chip->clocks_per_output;
    for (int i = 0; i < 8; i++)
        chip->lfo_inc_table[i] = uint32_t(std::lround(lfo_hz[i] * 4294967296.0 / rate));
}

// Keeps the interface, channel mask, skip setting and LFO table. The output count and the held
// bits must be cleared before fm_reset: it marks each newly held channel with the current count,
// and an old mark would make the next catch-up span wrong.
void chip_reset(ym2610_chip* chip) {
    std::memset(chip->regs, 0, sizeof chip->regs);
    chip->address = 0;
    chip->ch3_special = 0;
    chip->lfo_enable = 0;
    chip->lfo_rate = 0;
    chip->lfo_phase = 0;
    chip->eg_counter = 0;
    chip->eg_divider = 0;
    chip->end_flags = 0;
    chip->end_flag_mask = 0;
    chip->irq_state = 0;
    chip->outputs = 0;
    chip->skip.fm_held = 0;
    chip->skip.ssg_held = 0;
    fm_reset(chip);
    ssg_reset(chip);
    adpcm_reset(chip);
}

void chip_catch_up_skipped(ym2610_chip* chip) {
    fm_catch_up_phases(chip);
    ssg_catch_up_tones(chip);
}

void chip_set_skip_silent(ym2610_chip* chip, bool on) {
    // Must run before the sort, which can drop a channel from the held set and with it the outputs
    // its phases still owe.
    chip_catch_up_skipped(chip);
    chip->skip.enabled = on;
    fm_sort_channels(chip, chip->outputs);
    ssg_sort_channels(chip);
}

void chip_mode_write(ym2610_chip* chip, uint8_t data) {
    // Bits 6 and 7 select channel 3's separate operator frequencies; the
    // timer bits belong to the board, which runs the timers.
    fm_catch_up_phases(chip);
    chip->regs[0x27] = data;
    chip->ch3_special = (data & 0xC0) != 0;
    fm_update_frequency(chip, 2);
}

void chip_check_interrupt(ym2610_chip* chip) {
    // Only the timers raise the chip's interrupt, and they run outside it.
    if (chip->irq_state) {
        chip->irq_state = 0;
        if (chip->intf) chip->intf->irq_line_change(false);
    }
}

static void write_part0(ym2610_chip* chip, uint8_t reg, uint8_t data) {
    // Stored before the dispatch because adpcm_b_write joins its 16-bit values from this copy, and
    // chip_read returns the SSG registers from it.
    chip->regs[reg] = data;
    if (reg < 0x10) {
        ssg_write(chip, reg, data);
    } else if (reg < 0x20) {
        if (reg == 0x1C)
            adpcm_flag_control(chip, data);
        else
            adpcm_b_write(chip, reg, data);
    } else if (reg < 0x30) {
        if (reg == 0x27)
            chip_mode_write(chip, data);
        else
            fm_write(chip, 0, reg, data);
    } else {
        fm_write(chip, 0, reg, data);
    }
}

static void write_part1(ym2610_chip* chip, uint8_t reg, uint8_t data) {
    // Stored first here too: adpcm_a_write builds the start and end addresses from two of these
    // bytes.
    chip->regs[0x100 + reg] = data;
    if (reg < 0x30)
        adpcm_a_write(chip, reg, data);
    else
        fm_write(chip, 1, reg, data);
}

// The data port alone picks the part: port 1 writes part 0 even if the address came through port
// 2. Bit 8 of the address matters only to chip_read, where it makes port 1 answer 0.
void chip_write(ym2610_chip* chip, uint32_t port, uint8_t data) {
    switch (port & 3) {
    case 0: chip->address = data; break;
    case 1: write_part0(chip, uint8_t(chip->address), data); break;
    case 2: chip->address = uint16_t(0x100 | data); break;
    case 3: write_part1(chip, uint8_t(chip->address), data); break;
    }
}

uint8_t chip_read(ym2610_chip* chip, uint32_t port) {
    switch (port & 3) {
    case 1:
        // SSG registers read back; everything else reads 0.
        if (chip->address < 0x0E) return chip->regs[chip->address];
        return 0;
    case 2: return chip->end_flags;
    default: return 0;  // status 0: never busy, no timer flags in here
    }
}

void chip_generate(ym2610_chip* chip, int32_t out[3]) {
    int32_t left = 0, right = 0;
    fm_generate(chip, &left, &right);
    // True on every third output, so the envelopes and ADPCM-A run at 8 MHz / 432. FM has already
    // produced this output, so an envelope change is heard from the next one; a new ADPCM-A sample
    // is heard at once.
    if (chip->eg_divider == 0) {
        fm_clock_envelopes(chip);
        adpcm_a_clock(chip);
    }
    if (++chip->eg_divider == 3) chip->eg_divider = 0;
    adpcm_a_output(chip, &left, &right);
    adpcm_b_generate(chip, &left, &right);
    out[0] = left;
    out[1] = right;
    out[2] = ssg_generate(chip);
    // Counted last, so between calls it is the number of finished outputs, which the catch-up
    // marks are measured against.
    chip->outputs++;
}
