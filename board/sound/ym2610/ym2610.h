// Our YM2610 model: six FM channel slots (the live ones chosen by a mask),
// the SSG, six ADPCM-A channels and one ADPCM-B channel. The chip is plain
// data driven by free functions; one call of chip_generate advances it by
// one output period (144 master clocks at 8 MHz, 55,555 outputs a second).
// The chip's timers are not modelled: the sound board runs them itself.
#pragma once
#include <cstdint>

struct ym2610_chip;

// What the chip asks of its host, in this slot order. Sample bytes are
// fetched through adpcm_read with an access class and a byte address.
class ym2610_interface {
public:
    virtual ~ym2610_interface() {}
    virtual void forward_mode_write(uint8_t data);
    virtual void forward_interrupt_check();
    virtual void timer_request(uint32_t, int32_t) {}
    virtual void busy_end_request(uint32_t) {}
    virtual bool busy_query() { return false; }
    virtual void irq_line_change(bool) {}
    virtual uint8_t adpcm_read(uint32_t, uint32_t) { return 0; }
    virtual void adpcm_write(uint32_t, uint32_t, uint8_t) {}

    ym2610_chip* engine = nullptr;  // set by chip_construct
};

constexpr uint32_t ym_access_adpcm_a = 1;
constexpr uint32_t ym_access_adpcm_b = 2;

constexpr uint32_t ym_master_clock = 8000000;
constexpr uint32_t ym_clocks_per_output = 144;

enum ym_env_state : uint8_t { ym_env_attack, ym_env_decay, ym_env_sustain, ym_env_release };

struct ym_fm_operator {
    uint32_t phase;      // 20-bit phase accumulator, one wave per 2^20
    uint32_t phase_inc;  // per output, detune and multiple applied, LFO not
    int32_t env_att;     // envelope attenuation, 0 loud to 1023 silent
    uint8_t env_state;
    uint8_t key;
    uint8_t ssg_invert;   // SSG-EG: output inverted
    uint8_t ssg_held;     // SSG-EG: shape finished and holding
    uint8_t keycode;      // 5-bit key code of the frequency it runs at
    uint8_t dt, mul, tl, ks, ar, dr, sr, sl, rr, am, ssg_eg;
};

struct ym_fm_channel {
    ym_fm_operator op[4];  // S1, S2, S3, S4
    uint16_t fnum;
    uint8_t block;
    uint8_t algorithm, feedback;
    uint8_t left, right;
    uint8_t ams, pms;
    int32_t fb_out[2];  // S1's last two outputs, for feedback
};

struct ym_ssg_state {
    uint32_t tone_period[3];   // in master clocks per half wave
    int32_t tone_count[3];     // master clocks to the next edge
    uint8_t tone_out[3];
    uint32_t noise_period;     // master clocks per shift
    int32_t noise_count;
    uint32_t noise_lfsr;
    uint32_t env_period;       // master clocks per envelope step
    int32_t env_count;
    int32_t env_step;          // 31 down to 0 within a cycle
    uint8_t env_mask;          // 0x1F while rising
    uint8_t env_holding;
};

struct ym_adpcm_a_channel {
    uint32_t start, end, addr;
    int32_t acc;       // 12-bit signed sample
    int32_t step_index;
    uint8_t playing;
    uint8_t low_nibble;  // next nibble is the byte's low half
    uint8_t byte;
    uint8_t level;       // 0 to 31
    uint8_t left, right;
};

struct ym_adpcm_b_state {
    uint32_t start, end, addr;
    uint32_t position;   // 16-bit fraction of a nibble
    int32_t acc;         // 16-bit signed sample
    int32_t step;
    uint16_t delta_n;
    uint8_t playing, repeat;
    uint8_t low_nibble;
    uint8_t byte;
    uint8_t level;
    uint8_t left, right;
};

struct ym2610_chip {
    ym2610_interface* intf;
    uint32_t channel_mask;
    uint32_t output_mode;
    uint32_t clocks_per_output;
    uint32_t lfo_inc_table[8];  // LFO phase step per output, by rate setting

    uint16_t address;           // latched register, bit 8 = part 1
    uint8_t regs[512];

    ym_fm_channel fm[6];
    uint8_t fnum_latch[2];      // high F-number byte waiting for the low one
    uint8_t ch3_fnum_latch;
    uint16_t ch3_fnum[3];       // channel 3 special mode, for S1 to S3
    uint8_t ch3_block[3];
    uint8_t ch3_special;
    uint8_t lfo_enable;
    uint8_t lfo_rate;
    uint32_t lfo_phase;
    uint32_t eg_counter;
    uint32_t eg_divider;        // the envelopes and ADPCM-A run every 3rd output

    ym_ssg_state ssg;
    ym_adpcm_a_channel adpcm_a[6];
    uint8_t adpcm_a_total_level;
    ym_adpcm_b_state adpcm_b;

    uint8_t end_flags;          // bits 0-5 ADPCM-A, bit 7 ADPCM-B
    uint8_t end_flag_mask;      // flag-control register: set bits keep flags clear
    uint8_t irq_state;

    // Bit per FM channel: every operator keyed off and fully attenuated, so
    // the channel gives 0 until a key-on.
    uint8_t fm_silent;
    uint8_t fm_keyed;           // bit per FM channel: some operator keyed on
    uint64_t outputs;           // outputs generated since the reset

    // Channels that cannot be heard skip their work. FM channels: full work,
    // silent with their phases run every output (vibrato), or silent and
    // held, their phases waiting; SSG channels at a fixed level of 0 held,
    // their tones waiting. What waits catches up at the register writes
    // that could change it (chip_catch_up_skipped does it at any time).
    struct skip_state {
        uint8_t enabled;        // 1 as constructed (chip_set_skip_silent)
        uint8_t fm_work;        // FM channels by the work they do, a bit per channel
        uint8_t fm_running;
        uint8_t fm_held;
        uint8_t ssg_held;
        uint64_t fm_since[6];   // the output each held FM channel's phases stand at
        uint64_t ssg_since[3];  // the same for the SSG tones
    } skip;
};

void chip_construct(ym2610_chip* chip, ym2610_interface* intf, uint32_t channel_mask);
void chip_destroy(ym2610_chip* chip);
void chip_update_output_mode(ym2610_chip* chip);
void chip_reset(ym2610_chip* chip);
void chip_write(ym2610_chip* chip, uint32_t port, uint8_t data);
uint8_t chip_read(ym2610_chip* chip, uint32_t port);
// One output: [0] FM and ADPCM left, [1] FM and ADPCM right, [2] SSG.
void chip_generate(ym2610_chip* chip, int32_t out[3]);
void chip_mode_write(ym2610_chip* chip, uint8_t data);
void chip_check_interrupt(ym2610_chip* chip);
// Brings the phases and tone counters of skipped channels up to date, as if
// every output had done their work.
void chip_catch_up_skipped(ym2610_chip* chip);
// On (the default) channels that cannot be heard skip their work; off they
// do it all, for comparison.
void chip_set_skip_silent(ym2610_chip* chip, bool on);

// Parts of the chip, in their own files.
void fm_build_tables();
void fm_reset(ym2610_chip* chip);
void fm_write(ym2610_chip* chip, uint32_t part, uint8_t reg, uint8_t data);
void fm_update_frequency(ym2610_chip* chip, uint32_t ch);
void fm_generate(ym2610_chip* chip, int32_t* left, int32_t* right);
void fm_clock_envelopes(ym2610_chip* chip);
void fm_catch_up_phases(ym2610_chip* chip);
// Sorts the FM channels by the work they do; channels held anew wait from
// output from.
void fm_sort_channels(ym2610_chip* chip, uint64_t from);
void ssg_reset(ym2610_chip* chip);
void ssg_write(ym2610_chip* chip, uint8_t reg, uint8_t data);
int32_t ssg_generate(ym2610_chip* chip);
void ssg_catch_up_tones(ym2610_chip* chip);
void ssg_sort_channels(ym2610_chip* chip);
void adpcm_build_tables();
void adpcm_reset(ym2610_chip* chip);
void adpcm_a_write(ym2610_chip* chip, uint8_t reg, uint8_t data);
void adpcm_b_write(ym2610_chip* chip, uint8_t reg, uint8_t data);
void adpcm_a_clock(ym2610_chip* chip);
void adpcm_a_output(ym2610_chip* chip, int32_t* left, int32_t* right);
void adpcm_b_generate(ym2610_chip* chip, int32_t* left, int32_t* right);
void adpcm_flag_control(ym2610_chip* chip, uint8_t data);

// Sample decoding, one nibble at a time.
int32_t adpcm_a_decode(int32_t* acc, int32_t* step_index, uint32_t nibble);
int32_t adpcm_b_decode(int32_t* acc, int32_t* step, uint32_t nibble);
