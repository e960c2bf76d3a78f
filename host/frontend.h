// Host front end: window, audio output, input, pacing, recording pipe, WAV.
#pragma once
#include <cstdint>
#include "runtime/board_types.h"

// Starts the recording pipe when record_path is given, then opens the window
// unless headless. Returns 0, or -1 after printing its own error line (a
// recording already started is then closed again).
int frontend_open(const char* title, int32_t scale, bool headless, const char* record_path, bool fullscreen);
// Hands one frame over: the picture (or null) to the recording pipe and the
// window, the input filled from keyboard and controllers. False: the user quit.
bool frontend_present(const uint32_t* pixels, uint8_t* input);
void frontend_mute();
// Creates the WAV file; -1 after "error: cannot write <path>".
int wav_open(const char* path);
// Appends to the WAV file and queues on the audio device. A failed write
// prints "error: cannot write <path>" once and ends the file's growth, as
// does reaching the largest size the header can hold (with a warning).
void audio_out(const audio_frame* frames, uint64_t count);
// Ends the run's output: closes the recording pipe and waits for ffmpeg,
// patches and closes the WAV file, shuts the window. Also the way out when
// start-up fails after frontend_open succeeded; calling it again does nothing.
// -1 when the recording or the WAV file failed (each has printed its line).
int frontend_close();

// Tests only: counts `bytes` (a multiple of 4) of the open WAV file as
// written without writing them, leaving a hole that reads as silence once
// samples follow, so that the size limit can be reached quickly.
void wav_skip_for_test(uint32_t bytes);
