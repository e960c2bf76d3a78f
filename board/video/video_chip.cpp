// The video chip's registers: VRAM access, the mode register with the
// auto-animation counter, the reload timer and the interrupt sources.
#include "board/video/video.h"

#include <cstring>

#include "board/video/video_state.h"
#include "runtime/cpu_state.h"
#include "runtime/frame_loop.h"
#include "runtime/scheduler.h"

namespace {

constexpr int64_t timer_stopped = INT64_MAX;

uint16_t vram_address;
uint16_t vram_modulo = 1;
uint8_t anim_speed;
uint8_t anim_countdown;
uint8_t anim_disabled;
uint8_t timer_control;
uint32_t timer_reload;
int64_t timer_next_event = timer_stopped;

// The timer counts reload + 1 units of two clocks from base. A reload of all
// ones stops it instead.
void timer_arm(int64_t base) {
    if (timer_reload == 0xFFFFFFFFu) {
        timer_next_event = timer_stopped;
        return;
    }
    // A reload of 383 gives 768 clocks, the length of one raster line in line_counter.
    const int64_t period = 2 * static_cast<int64_t>(timer_reload) + 2;
    // The limit is compared before adding, because signed overflow would be undefined.
    timer_next_event = base > timer_stopped - period ? timer_stopped : base + period;
    lower_run_target(timer_next_event);
}

uint16_t line_counter() {
    const int32_t line = static_cast<int32_t>((cpu_clock - frame_start_clock) / 768);
    const uint32_t bias = line < 256 ? 0x100u : 0x1F8u;
    const uint32_t value = ((static_cast<uint32_t>(line) + bias) << 7) | (anim_counter & 7u);
    return static_cast<uint16_t>(value);
}

}  // namespace

void video_regs_reset() {
    std::memset(vram, 0, sizeof vram);
    sprite_list_stale = true;
    vram_address = 0;
    vram_modulo = 1;
    anim_speed = 0;
    anim_countdown = 0;
    anim_disabled = 0;
    anim_counter = 0;
    timer_control = 0;
    timer_reload = 0;
    timer_next_event = timer_stopped;
}

int64_t video_timer_next_event() {
    return timer_next_event;
}

void video_timer_expire() {
    const int64_t due = timer_next_event;
    // Stopped first, so the timer fires once unless bit 7 of the control re-arms it.
    timer_next_event = timer_stopped;
    if (timer_control & 0x10) pending_irq |= 2;
    // Re-arming from the due clock keeps the period exact when the expiry is
    // noticed late.
    if (timer_control & 0x80) timer_arm(due);
}

void video_vblank() {
    pending_irq |= 1;
    if (!anim_disabled) {
        // A speed of N advances the counter every N + 1 vertical blanks, and a new speed takes
        // effect only when the running countdown ends.
        if (anim_countdown != 0) {
            --anim_countdown;
        } else {
            anim_countdown = anim_speed;
            ++anim_counter;
        }
    }
    if (timer_control & 0x40) timer_arm(cpu_clock);
}

uint16_t video_reg_read16(uint32_t address) {
    // Reads decode address bits 1-2 only, while writes also use bit 3. Reading VRAM does not
    // advance the address.
    switch (address & 6) {
        case 0:
        case 2:
            return vram[vram_index(vram_address)];
        case 4:
            return vram_modulo;
        default:
            return line_counter();
    }
}

void video_reg_write16(uint32_t address, uint16_t value) {
    switch (address & 0xE) {
        case 0x0:
            vram_address = value;
            break;
        case 0x2: {
            const uint32_t index = vram_index(vram_address);
            // Only words from 0x8000 up feed the sprite list, and rewriting an equal value spares
            // a rebuild.
            if (index >= 0x8000 && vram[index] != value) sprite_list_stale = true;
            vram[index] = value;
            // The step wraps within the low 15 bits and keeps bit 15, so 0x7FFF + 1 gives 0 and
            // 0xFFFF + 1 gives 0x8000. A modulo of 0xFFFF steps back by one.
            vram_address = static_cast<uint16_t>(((vram_address + vram_modulo) & 0x7FFF) |
                                                 (vram_address & 0x8000));
            break;
        }
        case 0x4:
            vram_modulo = value;
            break;
        case 0x6:
            anim_speed = static_cast<uint8_t>(value >> 8);
            anim_disabled = (value >> 3) & 1;
            // Of the kept bits, 0x10 enables the timer interrupt, 0x20 arms on a write of the low
            // reload half, 0x40 at vertical blank and 0x80 on expiry.
            timer_control = value & 0xF0;
            break;
        case 0x8:
            timer_reload = (timer_reload & 0x0000FFFFu) | (static_cast<uint32_t>(value) << 16);
            break;
        case 0xA:
            timer_reload = (timer_reload & 0xFFFF0000u) | value;
            // Only the low half arms the timer, so the high half has to be written before it.
            if (timer_control & 0x20) timer_arm(cpu_clock);
            break;
        case 0xC:
            // The acknowledge bits run opposite to the pending ones: 4 clears the vertical blank
            // (pending bit 0) and 2 the timer (pending bit 1).
            if (value & 1) pending_irq &= ~4u;
            if (value & 2) pending_irq &= ~2u;
            if (value & 4) pending_irq &= ~1u;
            refresh_interp_irq();
            break;
        default:
            break;
    }
}
