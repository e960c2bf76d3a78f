/*
 * Routes register accesses to a single chip object and keeps the frames it generates in a ring
 * until they are taken. Until ym_create has run, writes are dropped and reads and generated frames
 * are zero. audio_catch_up appends behind the held frames and audio_ring_take removes from the
 * front; both work through audio_read_index and audio_frames_held. A register write affects only
 * frames generated after it, so a caller must catch up to the moment of a write before making it.
 */
#include "board/sound/ym_wrapper.h"

#include <cstring>

varnix_ym* ym_instance = nullptr;
audio_frame audio_ring[audio_ring_size];
uint64_t audio_read_index = 0;
uint64_t audio_frames_held = 0;

varnix_ym::varnix_ym() : chip{}, sample_rom{}, sample_rom_size{}, sample_rom_count(0) {}

varnix_ym::~varnix_ym() { chip_destroy(&chip); }

void varnix_ym::timer_request(uint32_t, int32_t) {}
void varnix_ym::busy_end_request(uint32_t) {}
bool varnix_ym::busy_query() { return false; }
void varnix_ym::irq_line_change(bool) {}
void varnix_ym::adpcm_write(uint32_t, uint32_t, uint8_t) {}

// Walks the ROMs, subtracting each size until the address falls inside one. With sizes 0x1000 and
// 0x800, address 0x1200 reads offset 0x200 of the second; 0x1800 and above read 0.
uint8_t varnix_ym::adpcm_read(uint32_t access_class, uint32_t address) {
    if (access_class != ym_access_adpcm_a && access_class != ym_access_adpcm_b) return 0;
    uint64_t a = address;
    for (int32_t k = 0; k < sample_rom_count; k++) {
        if (a < sample_rom_size[k]) return sample_rom[k][a];
        a -= sample_rom_size[k];
    }
    return 0;
}

// A repeated call keeps the chip object, replaces the ROM list and resets the chip. Only the ROM
// pointers are stored, so the data must outlive their use here. A count outside 0 to 8 is clamped
// to the table's size.
void ym_create(const uint8_t* const sample_roms[], const uint64_t sample_sizes[], int32_t count) {
    if (!ym_instance) {
        varnix_ym* ym = new varnix_ym();
        chip_construct(&ym->chip, ym, 0x36);
        ym->sample_rom_count = 0;
        ym_instance = ym;
    }
    varnix_ym* ym = ym_instance;
    int32_t n = count < 0 ? 0 : (count > 8 ? 8 : count);
    ym->sample_rom_count = n;
    for (int32_t k = 0; k < 8; k++) {
        ym->sample_rom[k] = k < n ? sample_roms[k] : nullptr;
        ym->sample_rom_size[k] = k < n ? sample_sizes[k] : 0;
    }
    ym->chip.output_mode = 2;
    chip_update_output_mode(&ym->chip);
    chip_reset(&ym->chip);
}

void ym_reset() {
    if (ym_instance) chip_reset(&ym_instance->chip);
}

void ym_write(int port, uint8_t value) {
    if (ym_instance) chip_write(&ym_instance->chip, uint32_t(port), value);
}

uint8_t ym_read(int port) {
    return ym_instance ? chip_read(&ym_instance->chip, uint32_t(port)) : 0;
}

// Unsigned result, so a negative left sample cannot spread its sign bits into the right half of
// the frame.
static inline uint16_t saturate16(int64_t v) {
    return uint16_t(int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)));
}

audio_frame ym_pack_frame(int32_t left, int32_t right, int32_t ssg) {
    // Summed in 64 bits so that extreme outputs saturate instead of wrapping.
    return audio_frame(saturate16(int64_t(left) + ssg)) | (audio_frame(saturate16(int64_t(right) + ssg)) << 16);
}

void ym_generate(audio_frame* out, uint64_t n) {
    if (!ym_instance) {
        if (n) std::memset(out, 0, n * sizeof *out);
        return;
    }
    ym2610_chip* chip = &ym_instance->chip;
    int32_t o[3];
    for (uint64_t i = 0; i < n; i++) {
        chip_generate(chip, o);
        out[i] = ym_pack_frame(o[0], o[1], o[2]);
    }
}

void audio_catch_up(int64_t target) {
    if (!ym_instance) return;
    while (audio_sample_count < target) {
        uint64_t w = (audio_read_index + audio_frames_held) % audio_ring_size;
        uint64_t n = uint64_t(target - audio_sample_count);
        // ym_generate needs contiguous space, so a run stops at the end of the array and the loop
        // continues from index 0.
        if (n > audio_ring_size - w) n = audio_ring_size - w;
        ym_generate(audio_ring + w, n);
        audio_sample_count += int64_t(n);
        audio_frames_held += n;
        // The newest frames have overwritten the oldest, so reading restarts just past the last
        // one written. With a full ring read from 0, 100 more frames move the read index to 100.
        if (audio_frames_held > audio_ring_size) {
            audio_read_index = (audio_read_index + audio_frames_held) % audio_ring_size;
            audio_frames_held = audio_ring_size;
        }
    }
}

uint64_t audio_ring_take(audio_frame* out, uint64_t max) {
    if (!ym_instance) return 0;
    uint64_t n = audio_frames_held < max ? audio_frames_held : max;
    // Held frames may wrap: taking 1000 from index 16000 copies 384 from the end, then 616 from
    // the start.
    uint64_t first = audio_ring_size - audio_read_index;
    if (first > n) first = n;
    if (first) std::memcpy(out, audio_ring + audio_read_index, first * sizeof *out);
    if (n > first) std::memcpy(out + first, audio_ring, (n - first) * sizeof *out);
    audio_read_index = (audio_read_index + n) % audio_ring_size;
    audio_frames_held -= n;
    return n;
}
