#include "runtime/platform.h"

#ifdef _WIN32

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdlib>

namespace {

// Null when the text is not valid UTF-8 or memory runs out.
wchar_t* widen(const char* text) {
    int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (count <= 0) return nullptr;
    auto* wide = static_cast<wchar_t*>(std::malloc(size_t(count) * sizeof(wchar_t)));
    if (wide && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, count) != count) {
        std::free(wide);
        return nullptr;
    }
    return wide;
}

}  // namespace

std::FILE* platform_fopen(const char* path, const char* mode) {
    wchar_t* wide_path = widen(path);
    wchar_t* wide_mode = widen(mode);
    std::FILE* file = wide_path && wide_mode ? _wfopen(wide_path, wide_mode) : nullptr;
    std::free(wide_path);
    std::free(wide_mode);
    return file;
}

std::FILE* platform_open_regular(const char* path) {
    wchar_t* wide = widen(path);
    if (!wide) return nullptr;
    HANDLE handle = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::free(wide);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (!file) _close(fd);
    return file;
}

bool platform_file_size(std::FILE* file, uint64_t* size) {
    LARGE_INTEGER bytes;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &bytes) || bytes.QuadPart < 0) return false;
    *size = uint64_t(bytes.QuadPart);
    return true;
}

bool platform_replace_file(const char* from, const char* to) {
    wchar_t* wide_from = widen(from);
    wchar_t* wide_to = widen(to);
    bool ok = wide_from && wide_to &&
              MoveFileExW(wide_from, wide_to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    std::free(wide_from);
    std::free(wide_to);
    return ok;
}

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* platform_fopen(const char* path, const char* mode) { return std::fopen(path, mode); }

std::FILE* platform_open_regular(const char* path) {
    // O_NONBLOCK so that opening a FIFO with no writer returns at once.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

bool platform_file_size(std::FILE* file, uint64_t* size) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || info.st_size < 0) return false;
    *size = uint64_t(info.st_size);
    return true;
}

bool platform_replace_file(const char* from, const char* to) { return std::rename(from, to) == 0; }

#endif
