/*
 * Fake versions of the sound functions that tests link against. Except for ym_generate, each logs
 * itself in ym_calls, so a test can check order and arguments. audio_catch_up adds to the frame
 * count that audio_ring_take draws down.
 */
#include "ym_double.h"
#include "board/sound/ym_wrapper.h"

std::vector<ym_call> ym_calls;
uint8_t ym_read_value;
uint64_t ym_frames_held;
int32_t ym_created_count = -1;
const uint8_t* ym_created_rom0;

// Leaves ym_created_count and ym_created_rom0 alone, so what ym_create received outlives a clear.
void ym_double_clear() {
    ym_calls.clear();
    ym_read_value = 0;
    ym_frames_held = 0;
}

void ym_create(const uint8_t* const sample_roms[], const uint64_t[], int32_t count) {
    ym_created_count = count;
    ym_created_rom0 = count > 0 ? sample_roms[0] : nullptr;
    ym_calls.push_back({ym_call_kind::create, 0, 0, 0, 0});
}
void ym_reset() { ym_calls.push_back({ym_call_kind::reset, 0, 0, 0, 0}); }
void ym_write(int port, uint8_t value) { ym_calls.push_back({ym_call_kind::write, port, value, 0, 0}); }
uint8_t ym_read(int port) {
    ym_calls.push_back({ym_call_kind::read, port, 0, 0, 0});
    return ym_read_value;
}
void ym_generate(audio_frame* out, uint64_t n) {
    for (uint64_t k = 0; k < n; ++k) out[k] = 0;
}
void audio_catch_up(int64_t target) {
    int64_t generated = 0;
    // The count never moves back: a target already reached generates 0 but is still logged.
    if (audio_sample_count < target) {
        generated = target - audio_sample_count;
        audio_sample_count = target;
        ym_frames_held += uint64_t(generated);
    }
    ym_calls.push_back({ym_call_kind::catch_up, 0, 0, target, generated});
}
uint64_t audio_ring_take(audio_frame* out, uint64_t max) {
    uint64_t n = ym_frames_held < max ? ym_frames_held : max;
    // The ramp restarts at 0 on each take.
    for (uint64_t k = 0; k < n; ++k) out[k] = audio_frame(k);
    ym_frames_held -= n;
    ym_calls.push_back({ym_call_kind::take, 0, 0, int64_t(max), int64_t(n)});
    return n;
}
