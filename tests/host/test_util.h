// Small helpers shared by the host tests: scratch directories, whole-file
// reads and standard-error capture.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "tests/portable.h"

inline std::string make_scratch_dir()
{
    return portable_temp_dir("vx_host_test");
}

inline std::vector<uint8_t> read_file(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

inline bool file_exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Redirects file descriptor 2 into a file for the lifetime of the object.
using stderr_capture = portable_stderr_capture;
