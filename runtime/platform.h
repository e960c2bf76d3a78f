#pragma once
// What differs between POSIX and Windows for files: one small function each.
// Every path is UTF-8; on Windows it goes to the wide-character file APIs.

#include <cstdint>
#include <cstdio>
#include <string>

// fopen with a UTF-8 path.
std::FILE* platform_fopen(const char* path, const char* mode);

// Opens a file for binary reading only if it is a regular file, deciding
// without blocking (a FIFO or a device is refused, not waited on).
std::FILE* platform_open_regular(const char* path);

// The size in bytes of an open file; false when it cannot be told.
bool platform_file_size(std::FILE* file, uint64_t* size);

// Moves `from` over `to`, replacing a file already there. On Windows the
// replaced file's attributes and access rights pass to the new one.
bool platform_replace_file(const char* from, const char* to);

// Removes a file; false when it could not be removed.
bool platform_remove_file(const char* path);

// Names one file whatever path reaches it (links, "..", another spelling):
// device and inode on POSIX, volume serial number and file index on Windows.
struct platform_file_id {
    uint64_t volume;
    uint64_t index;
    bool operator==(const platform_file_id&) const = default;
};

// The identity of an open file; false when it cannot be told.
bool platform_open_file_id(std::FILE* file, platform_file_id* id);

// The identity of the file a path names, through symbolic links; false
// when it names none.
bool platform_path_file_id(const char* path, platform_file_id* id);

enum platform_path_kind {
    platform_path_missing,  // nothing there (also a link to nothing)
    platform_path_regular,
    platform_path_other,    // a directory, FIFO, device, socket
};

// What a path names, through symbolic links, found without opening it
// for reading (so a FIFO never blocks).
platform_path_kind platform_kind_of(const char* path);

// The path that a write "to" `path` has to replace: symbolic links are
// followed to their final target, which need not exist yet. A block from
// malloc; null when the links cannot be followed (a loop, a bad link).
char* platform_resolve_links(const char* path);

// Creates a new file with a unique name in the directory of `target`, open
// for binary writing. On POSIX, when `target` is an existing regular file
// the new one gets its mode (and its owner and group where the process may
// set them), so that moving it over `target` keeps them; on Windows the move
// keeps them. The name goes to *temp_path, a block from malloc. Null when no
// file can be created, or when `target` exists and the process may not
// write it.
std::FILE* platform_create_beside(const char* target, char** temp_path);

// An exclusive lock shared by every process that names the same lock file:
// the file is created if needed and locked, waiting while another process
// holds it, and removed when the lock is released. Null when it cannot be
// taken, also when a file of that name holds anything (it is not a lock).
struct platform_lock;
platform_lock* platform_lock_file(const char* path);
void platform_unlock_file(platform_lock* lock);

// The command line that hands the arguments (a null-terminated list) to a
// Windows program unchanged: each one quoted, where it needs it, so that the
// C runtime's parser gives it back as it was. Pure text, the same anywhere.
std::string platform_command_line(const char* const* argv);

// Called first in main: makes the arguments UTF-8 (on Windows they are
// rebuilt from the wide command line, whatever the code page) and has
// standard output and error pass bytes through unchanged.
void platform_init_process(int* argc, char*** argv);

// From now on a request to stop (SIGINT or SIGTERM; Ctrl+C, Ctrl+Break or
// closing the console on Windows) calls `on_stop` (which only sets a flag)
// the first time, and ends the process at once the second time. Null puts
// the default behaviour back.
void platform_watch_stop_requests(void (*on_stop)());
