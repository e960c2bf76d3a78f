// The sound-board glue's frame counter, which the wrapper advances.
#include <cstdint>

int64_t audio_sample_count = 0;
