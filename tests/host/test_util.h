// Small helpers shared by the host tests: scratch directories, whole-file
// reads and standard-error capture.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include <fcntl.h>

inline std::string make_scratch_dir()
{
    std::string tmpl = "/tmp/vx_host_test_XXXXXX";
    if (!mkdtemp(tmpl.data()))
        std::abort();
    return tmpl;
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
    return access(path.c_str(), F_OK) == 0;
}

// Redirects file descriptor 2 into a file for the lifetime of the object.
struct stderr_capture {
    int saved = -1;
    std::string path;
    stderr_capture()
    {
        char tmpl[] = "/tmp/vx_host_stderr_XXXXXX";
        int fd = mkstemp(tmpl);
        path = tmpl;
        std::fflush(stderr);
        saved = dup(2);
        dup2(fd, 2);
        close(fd);
    }
    std::string finish()
    {
        if (saved >= 0) {
            std::fflush(stderr);
            dup2(saved, 2);
            close(saved);
            saved = -1;
        }
        std::vector<uint8_t> b = read_file(path);
        unlink(path.c_str());
        return std::string(b.begin(), b.end());
    }
    ~stderr_capture() { finish(); }
};
