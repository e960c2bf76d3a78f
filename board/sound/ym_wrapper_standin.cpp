// Stand-in for the sound chip until the chip model exists: it accepts every
// write, reads status 0 and produces no audio frames, but keeps the frame
// counter moving so the glue's clocking stays as it will be.
#include "board/sound/ym_wrapper.h"

void ym_create(const uint8_t* const[], const uint64_t[], int32_t) {}
void ym_reset() {}
void ym_write(int, uint8_t) {}
uint8_t ym_read(int) { return 0; }
void ym_generate(audio_frame* out, uint64_t n) {
    for (uint64_t k = 0; k < n; ++k) out[k] = 0;
}
void audio_catch_up(int64_t target) {
    if (audio_sample_count < target) audio_sample_count = target;
}
uint64_t audio_ring_take(audio_frame*, uint64_t) { return 0; }
