// A stand-in for ffmpeg that the recording tests put on PATH: it writes its
// arguments (NUL separated) and everything that reaches its standard input
// into the directory $VX_FAKE_FFMPEG_OUT, then marks that it ended.
// VX_FAKE_FFMPEG_FAIL makes it fail instead: "exit N" exits at once with
// status N, reading nothing; "read, exit N" reads all its input first;
// "kill N" (POSIX) ends it by signal N.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#endif

// The arguments in UTF-8, as the caller passed them.
std::vector<std::string> arguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
    std::vector<std::string> out;
#if defined(_WIN32)
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    for (int i = 1; i < n; ++i) {
        int len = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string s(size_t(len), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, s.data(), len, nullptr, nullptr);
        s.resize(s.size() - 1);
        out.push_back(s);
    }
    LocalFree(wide);
#else
    out.assign(argv + 1, argv + argc);
#endif
    return out;
}

int main(int argc, char** argv)
{
    if (const char* fail = std::getenv("VX_FAKE_FFMPEG_FAIL")) {
        int n = 0;
        if (std::sscanf(fail, "exit %d", &n) == 1)
            return n;
        if (std::sscanf(fail, "read, exit %d", &n) == 1) {
            char chunk[65536];
            while (std::fread(chunk, 1, sizeof chunk, stdin) > 0) {
            }
            return n;
        }
#if !defined(_WIN32)
        if (std::sscanf(fail, "kill %d", &n) == 1)
            std::raise(n);
#endif
        return 125;
    }
    const char* out = std::getenv("VX_FAKE_FFMPEG_OUT");
    if (!out)
        return 2;
    const std::string dir = out;
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::FILE* args = std::fopen((dir + "/args").c_str(), "wb");
    if (!args)
        return 1;
    for (const std::string& a : arguments(argc, argv))
        std::fwrite(a.c_str(), 1, a.size() + 1, args);
    std::fclose(args);

    std::FILE* input = std::fopen((dir + "/stdin").c_str(), "wb");
    if (!input)
        return 1;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0)
        std::fwrite(chunk, 1, got, input);
    std::fclose(input);

    // Late, so that a caller that does not wait for the exit misses it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::FILE* done = std::fopen((dir + "/finished").c_str(), "wb");
    if (!done)
        return 1;
    std::fputs("done\n", done);
    std::fclose(done);
    return 0;
}
