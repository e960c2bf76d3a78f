#include "runtime/platform.h"

#include <cstdlib>
#include <cstring>

namespace {

// Makes `name` only if nothing has it yet; sets *taken when the name was in use.
using create_function = std::FILE* (*)(const char* name, const void* context, bool* taken);

// Tries the names "TARGET.PID-N.tmp" until one is free.
std::FILE* create_unique(const char* target, unsigned long pid, create_function create, const void* context,
                         char** temp_path) {
    static unsigned counter;
    size_t capacity = std::strlen(target) + 48;
    char* name = static_cast<char*>(std::malloc(capacity));
    if (!name) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(name, capacity, "%s.%lu-%u.tmp", target, pid, counter++);
        bool taken = false;
        if (std::FILE* file = create(name, context, &taken)) {
            *temp_path = name;
            return file;
        }
        if (!taken) break;
    }
    std::free(name);
    return nullptr;
}

}  // namespace

std::string platform_command_line(const char* const* argv) {
    std::string line;
    for (int i = 0; argv[i]; i++) {
        const std::string arg = argv[i];
        if (i > 0) line += ' ';
        if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += arg;
            continue;
        }
        // Backslashes are literal unless they precede a quote: those double,
        // as do the ones before the closing quote.
        line += '"';
        size_t backslashes = 0;
        for (char c : arg) {
            if (c == '\\') {
                backslashes++;
                continue;
            }
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

#ifdef _WIN32

#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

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

namespace {

// The full path of a wide path, in place of it (freeing it); null when it
// has none. Wine's ReplaceFileW takes only full paths.
wchar_t* make_full(wchar_t* path) {
    if (!path) return nullptr;
    DWORD count = GetFullPathNameW(path, 0, nullptr, nullptr);
    auto* full = count ? static_cast<wchar_t*>(std::malloc(size_t(count) * sizeof(wchar_t))) : nullptr;
    if (full && GetFullPathNameW(path, count, full, nullptr) >= count) {
        std::free(full);
        full = nullptr;
    }
    std::free(path);
    return full;
}

}  // namespace

bool platform_replace_file(const char* from, const char* to) {
    wchar_t* wide_from = make_full(widen(from));
    wchar_t* wide_to = make_full(widen(to));
    bool ok = false;
    if (wide_from && wide_to) {
        // ReplaceFileW keeps the old file's attributes and access rights,
        // but only replaces a file that exists.
        if (GetFileAttributesW(wide_to) != INVALID_FILE_ATTRIBUTES)
            ok = ReplaceFileW(wide_to, wide_from, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        else
            ok = MoveFileExW(wide_from, wide_to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    std::free(wide_from);
    std::free(wide_to);
    return ok;
}

bool platform_remove_file(const char* path) {
    wchar_t* wide = widen(path);
    bool ok = wide && DeleteFileW(wide);
    std::free(wide);
    return ok;
}

namespace {

// A handle for asking about whatever the path names (also a directory or a
// device), without reading it.
HANDLE open_for_query(const char* path) {
    wchar_t* wide = widen(path);
    if (!wide) return INVALID_HANDLE_VALUE;
    HANDLE handle = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    std::free(wide);
    return handle;
}

bool handle_file_id(HANDLE handle, platform_file_id* id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    id->volume = info.dwVolumeSerialNumber;
    id->index = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return true;
}

// Null when the text cannot be converted or memory runs out.
char* narrow(const wchar_t* text) {
    int count = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return nullptr;
    auto* out = static_cast<char*>(std::malloc(size_t(count)));
    if (out && WideCharToMultiByte(CP_UTF8, 0, text, -1, out, count, nullptr, nullptr) != count) {
        std::free(out);
        return nullptr;
    }
    return out;
}

char* copy_text(const char* text) {
    size_t size = std::strlen(text) + 1;
    auto* out = static_cast<char*>(std::malloc(size));
    if (out) std::memcpy(out, text, size);
    return out;
}

}  // namespace

bool platform_open_file_id(std::FILE* file, platform_file_id* id) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && handle_file_id(handle, id);
}

bool platform_path_file_id(const char* path, platform_file_id* id) {
    HANDLE handle = open_for_query(path);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool ok = handle_file_id(handle, id);
    CloseHandle(handle);
    return ok;
}

platform_path_kind platform_kind_of(const char* path) {
    HANDLE handle = open_for_query(path);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? platform_path_missing
                                                                              : platform_path_other;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool regular = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
                   !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    return regular ? platform_path_regular : platform_path_other;
}

char* platform_resolve_links(const char* path) {
    HANDLE handle = open_for_query(path);
    if (handle == INVALID_HANDLE_VALUE) return copy_text(path);  // nothing there yet: written as named
    char* resolved = nullptr;
    DWORD count = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
    auto* wide = count ? static_cast<wchar_t*>(std::malloc(size_t(count) * sizeof(wchar_t))) : nullptr;
    if (wide && GetFinalPathNameByHandleW(handle, wide, count, FILE_NAME_NORMALIZED) < count)
        resolved = narrow(wide);
    std::free(wide);
    CloseHandle(handle);
    // A device has no final path; it is refused later as what it is.
    return resolved ? resolved : copy_text(path);
}

namespace {

std::FILE* create_exclusive(const char* name, const void*, bool* taken) {
    wchar_t* wide = widen(name);
    if (!wide) return nullptr;
    HANDLE handle = CreateFileW(wide, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    *taken = handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS;
    std::free(wide);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (!file) {
        if (fd >= 0) _close(fd);
        else CloseHandle(handle);
        platform_remove_file(name);
    }
    return file;
}

}  // namespace

std::FILE* platform_create_beside(const char* target, char** temp_path) {
    // The old file's attributes and access rights are kept by the move
    // (platform_replace_file), not here.
    return create_unique(target, GetCurrentProcessId(), create_exclusive, nullptr, temp_path);
}

struct platform_lock {
    HANDLE handle;
};

platform_lock* platform_lock_file(const char* path) {
    wchar_t* wide = widen(path);
    if (!wide) return nullptr;
    // A lock file is always empty: one with contents is someone else's
    // file, which delete-on-close would destroy.
    WIN32_FILE_ATTRIBUTE_DATA existing;
    if (GetFileAttributesExW(wide, GetFileExInfoStandard, &existing) &&
        (existing.nFileSizeHigh != 0 || existing.nFileSizeLow != 0)) {
        std::free(wide);
        return nullptr;
    }
    // Every opener asks for delete-on-close, so the file goes when the last
    // handle closes. While it is going, opening it is refused for a moment.
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 500; ++attempt) {
        handle = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) break;
        Sleep(10);
    }
    std::free(wide);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    OVERLAPPED whole{};
    auto* lock = static_cast<platform_lock*>(std::malloc(sizeof(platform_lock)));
    if (!lock || !LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        std::free(lock);
        CloseHandle(handle);
        return nullptr;
    }
    lock->handle = handle;
    return lock;
}

void platform_unlock_file(platform_lock* lock) {
    if (!lock) return;
    OVERLAPPED whole{};
    UnlockFileEx(lock->handle, 0, 1, 0, &whole);
    CloseHandle(lock->handle);
    std::free(lock);
}

void platform_init_process(int* argc, char*** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        // Kept for the life of the process, as the C runtime's own are.
        auto** utf8 = static_cast<char**>(std::calloc(size_t(count) + 1, sizeof(char*)));
        bool ok = utf8 != nullptr;
        for (int i = 0; ok && i < count; i++) {
            int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            utf8[i] = bytes > 0 ? static_cast<char*>(std::malloc(size_t(bytes))) : nullptr;
            ok = utf8[i] && WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, utf8[i], bytes, nullptr, nullptr) == bytes;
        }
        if (ok) {
            *argc = count;
            *argv = utf8;
        }
        LocalFree(wide);
    }
    // Diagnostics are the same bytes as elsewhere ("\n", not "\r\n"), and
    // a console shows the UTF-8 paths in them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

namespace {

void (*volatile stop_handler)();
volatile LONG stop_requests;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI on_console_event(DWORD event) {
    if (InterlockedIncrement(&stop_requests) > 1 || !stop_handler) return FALSE;  // the default: end now
    stop_handler();
    // Closing the console ends the process once this returns: wait here for
    // the end of the run instead, which exits the process.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void platform_watch_stop_requests(void (*on_stop)()) {
    stop_requests = 0;
    stop_handler = on_stop;
    if (on_stop) {
        // A process started in a new process group begins with Ctrl+C ignored.
        SetConsoleCtrlHandler(nullptr, FALSE);
        SetConsoleCtrlHandler(on_console_event, TRUE);
    } else {
        SetConsoleCtrlHandler(on_console_event, FALSE);
    }
}

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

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

bool platform_remove_file(const char* path) { return unlink(path) == 0; }

namespace {

platform_file_id id_of(const struct stat& info) { return {uint64_t(info.st_dev), uint64_t(info.st_ino)}; }

}  // namespace

bool platform_open_file_id(std::FILE* file, platform_file_id* id) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0) return false;
    *id = id_of(info);
    return true;
}

bool platform_path_file_id(const char* path, platform_file_id* id) {
    struct stat info;
    if (stat(path, &info) != 0) return false;
    *id = id_of(info);
    return true;
}

platform_path_kind platform_kind_of(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return platform_path_missing;
    return S_ISREG(info.st_mode) ? platform_path_regular : platform_path_other;
}

char* platform_resolve_links(const char* path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return strdup(current.c_str());
        char target[4096];
        ssize_t length = readlink(current.c_str(), target, sizeof target);
        if (length <= 0 || size_t(length) == sizeof target) return nullptr;
        std::string link(target, size_t(length));
        size_t slash = current.rfind('/');
        // A relative link is relative to the directory that holds it.
        if (link[0] == '/' || slash == std::string::npos) current = link;
        else current = current.substr(0, slash + 1) + link;
    }
    return nullptr;
}

namespace {

// `context` is the old file's status when there is one to take after.
std::FILE* create_exclusive(const char* name, const void* context, bool* taken) {
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    *taken = fd < 0 && errno == EEXIST;
    if (fd < 0) return nullptr;
    bool ok = true;
    if (const auto* old = static_cast<const struct stat*>(context)) {
        // Only root may give a file away; a member of the group may still
        // keep the group. The mode comes after, as chown may clear the
        // set-id bits.
        if (fchown(fd, old->st_uid, old->st_gid) != 0) {
            int group_only = fchown(fd, uid_t(-1), old->st_gid);
            (void)group_only;  // otherwise the file is simply ours
        }
        ok = fchmod(fd, old->st_mode & 07777) == 0;
    }
    std::FILE* file = ok ? fdopen(fd, "wb") : nullptr;
    if (!file) {
        close(fd);
        unlink(name);
    }
    return file;
}

}  // namespace

std::FILE* platform_create_beside(const char* target, char** temp_path) {
    struct stat old;
    bool keep = stat(target, &old) == 0 && S_ISREG(old.st_mode);
    // Moving a new file over one the process may not write would change
    // it all the same (the directory allows it) and make it ours.
    if (keep && access(target, W_OK) != 0) return nullptr;
    return create_unique(target, (unsigned long)getpid(), create_exclusive, keep ? &old : nullptr, temp_path);
}

struct platform_lock {
    int fd;
    char* path;
};

platform_lock* platform_lock_file(const char* path) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return nullptr;
        struct flock whole{};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        int locked;
        do locked = fcntl(fd, F_SETLKW, &whole);
        while (locked == -1 && errno == EINTR);
        // The holder before us removes the file as it lets go; a lock on a
        // removed file shuts nobody out, so start over on the new one.
        struct stat held, named;
        if (locked == 0 && fstat(fd, &held) == 0 && held.st_size != 0) {
            // A lock file is always empty: this is someone else's file,
            // which releasing the lock would remove.
            close(fd);
            return nullptr;
        }
        if (locked == 0 && fstat(fd, &held) == 0 && stat(path, &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            auto* lock = static_cast<platform_lock*>(std::malloc(sizeof(platform_lock)));
            char* copy = strdup(path);
            if (lock && copy) {
                *lock = platform_lock{fd, copy};
                return lock;
            }
            std::free(lock);
            std::free(copy);
            close(fd);
            return nullptr;
        }
        close(fd);
        if (locked != 0) return nullptr;
    }
    return nullptr;
}

void platform_unlock_file(platform_lock* lock) {
    if (!lock) return;
    unlink(lock->path);  // while still held, so no one else locks the old file
    close(lock->fd);
    std::free(lock->path);
    std::free(lock);
}

void platform_init_process(int*, char***) {}

namespace {

void (*volatile stop_handler)();
volatile sig_atomic_t stop_requests;

void on_stop_signal(int signal_number) {
    if (stop_requests || !stop_handler) {
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
        return;
    }
    stop_requests = 1;
    stop_handler();
}

}  // namespace

void platform_watch_stop_requests(void (*on_stop)()) {
    stop_requests = 0;
    stop_handler = on_stop;
    std::signal(SIGINT, on_stop ? on_stop_signal : SIG_DFL);
    std::signal(SIGTERM, on_stop ? on_stop_signal : SIG_DFL);
}

#endif
