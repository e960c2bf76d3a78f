// Helpers for the runtime tests: temporary directories, files and the
// text a call writes to standard error.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline std::string make_temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vx-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) std::abort();
    return buffer.data();
}

inline void write_file(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), std::streamsize(contents.size()));
    if (!out) std::abort();
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& contents) {
    write_file(path, std::string(contents.begin(), contents.end()));
}

// Bytes 0, 1, 2 ... with a per-file seed, so that files differ.
inline std::vector<uint8_t> pattern_bytes(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t k = 0; k < size; ++k) bytes[k] = uint8_t(k * 7 + seed);
    return bytes;
}

template <typename F>
std::string capture_stderr(F&& call) {
    std::fflush(stderr);
    std::FILE* sink = std::tmpfile();
    if (sink == nullptr) std::abort();
    int saved = dup(2);
    dup2(fileno(sink), 2);
    call();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(sink);
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, sink)) > 0) text.append(chunk, got);
    std::fclose(sink);
    return text;
}
