// Host front end: window, audio output, input, pacing, recording pipe, WAV.
#pragma once
#include <cstdint>
#include "runtime/board_types.h"

int frontend_open(const char* title, int32_t scale, bool headless, const char* record_path, bool fullscreen);
bool frontend_present(const uint32_t* pixels, uint8_t* input);
void frontend_mute();
int wav_open(const char* path);
void audio_out(const audio_frame* frames, uint64_t count);
void frontend_close();
