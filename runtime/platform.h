#pragma once
// What differs between POSIX and Windows for files: one small function each.
// Every path is UTF-8; on Windows it goes to the wide-character file APIs.

#include <cstdint>
#include <cstdio>

// fopen with a UTF-8 path.
std::FILE* platform_fopen(const char* path, const char* mode);

// Opens a file for binary reading only if it is a regular file, deciding
// without blocking (a FIFO or a device is refused, not waited on).
std::FILE* platform_open_regular(const char* path);

// The size in bytes of an open file; false when it cannot be told.
bool platform_file_size(std::FILE* file, uint64_t* size);

// Moves `from` over `to`, replacing a file already there.
bool platform_replace_file(const char* from, const char* to);
