// The sound chip behind the board: the one chip object with its host
// interface, conversion of the chip's outputs into audio frames, and the
// ring in which frames wait until the frame loop takes them.
#pragma once
#include <cstdint>

#include "board/sound/ym2610/ym2610.h"
#include "runtime/board_types.h"

// The chip's host: answers the chip's sample reads from the sample ROMs,
// laid end to end in load order. Timer, busy and interrupt requests need no
// answer; the sound board runs the timers itself.
class varnix_ym : public ym2610_interface {
public:
    varnix_ym();
    ~varnix_ym() override;
    void timer_request(uint32_t timer, int32_t duration_in_clocks) override;
    void busy_end_request(uint32_t clocks) override;
    bool busy_query() override;
    void irq_line_change(bool asserted) override;
    uint8_t adpcm_read(uint32_t access_class, uint32_t address) override;
    void adpcm_write(uint32_t access_class, uint32_t address, uint8_t data) override;

    ym2610_chip chip;
    const uint8_t* sample_rom[8];
    uint64_t sample_rom_size[8];
    int32_t sample_rom_count;
};

extern varnix_ym* ym_instance;  // null until ym_create

constexpr uint64_t audio_ring_size = 16384;
extern audio_frame audio_ring[audio_ring_size];
extern uint64_t audio_read_index;   // oldest frame held
extern uint64_t audio_frames_held;

// The sound board's index of the next frame to generate; audio_catch_up
// advances it.
extern int64_t audio_sample_count;

void ym_create(const uint8_t* const sample_roms[], const uint64_t sample_sizes[], int32_t count);
void ym_reset();
void ym_write(int port, uint8_t value);  // 0/1 part-0 address/data, 2/3 part-1
uint8_t ym_read(int port);
void ym_generate(audio_frame* out, uint64_t n);
// One frame from the chip's outputs: FM+ADPCM left and right, SSG for both.
audio_frame ym_pack_frame(int32_t left, int32_t right, int32_t ssg);

// Generates frames into the ring until audio_sample_count reaches target.
void audio_catch_up(int64_t target);
// Moves up to max frames, oldest first, out of the ring; returns how many.
uint64_t audio_ring_take(audio_frame* out, uint64_t max);
