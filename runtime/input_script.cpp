/*
 * Turns a text script into a growing array of frame ranges with button bytes, and merges the
 * matching ones into a frame's input. Reading goes line by line: the comment is cut off, the frame
 * range and a word of names joined by '+' are scanned, and each name is looked up in a table that
 * says which input byte it changes. The array, its count and its capacity are file-wide and change
 * together, so a new read discards the old script first. An unknown button name rejects the whole
 * script, while a line that does not parse is skipped.
 */
#include "runtime/input_script.h"

#include "runtime/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

input_script_entry* input_script = nullptr;
int32_t input_script_count = 0;

// Entries allocated, at least input_script_count; zero exactly when input_script is null.
static int32_t input_script_capacity = 0;

namespace {

struct button_binding {
    const char* name;
    uint32_t kind;
    uint32_t mask;
};

// Kind 1 and 2 OR the mask into the player's byte; the others set one byte.
const button_binding button_table[] = {
    {"up", 1, 0x01},      {"down", 1, 0x02},     {"left", 1, 0x04},    {"right", 1, 0x08},
    {"a", 1, 0x10},       {"b", 1, 0x20},        {"c", 1, 0x40},       {"d", 1, 0x80},
    {"p2up", 2, 0x01},    {"p2down", 2, 0x02},   {"p2left", 2, 0x04},  {"p2right", 2, 0x08},
    {"p2a", 2, 0x10},     {"p2b", 2, 0x20},      {"p2c", 2, 0x40},     {"p2d", 2, 0x80},
    {"start", 3, 0},      {"start2", 4, 0},      {"select", 5, 0},     {"coin", 6, 0},
    {"coin2", 7, 0},      {"service", 8, 0},     {"test", 9, 0},
};

// Maps a kind to its place in the input bytes; index 0 is unused. "start2" has kind 4 and so sets
// byte 3, input_p2_start.
const int kind_byte[10] = {
    -1, input_p1, input_p2, input_p1_start, input_p2_start, input_p1_select,
    input_coin1, input_coin2, input_service, input_test,
};

// The terminating zero is not blank, so the skipping loops stop at the end of the text.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A signed decimal number the way "%ld" reads it, into 64 bits with
// saturation instead of overflow.
bool scan_number(const char*& p, int64_t& out) {
    // Works on a copy, so p stays where it was when no number is found.
    const char* s = p;
    while (is_blank(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (*s < '0' || *s > '9') return false;
    uint64_t magnitude = 0;
    // A negative number may reach a magnitude one higher than a positive one.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; *s >= '0' && *s <= '9'; ++s) {
        unsigned digit = unsigned(*s - '0');
        // Tested before multiplying, so nothing wraps. At 922337203685477580 a positive number
        // still takes the digit 7, but 8 sets it to the limit, where further digits keep it.
        if (magnitude > (limit - digit) / 10) magnitude = limit;
        else magnitude = magnitude * 10 + digit;
    }
    // The magnitude 2^63 does not fit a positive int64_t, so INT64_MIN is given directly and not
    // by negation.
    out = negative ? (magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(magnitude))
                   : int64_t(magnitude);
    p = s;
    return true;
}

// A word the way "%199s" reads it.
bool scan_word(const char*& p, char* out) {
    const char* s = p;
    while (is_blank(*s)) ++s;
    // The buffer needs 200 bytes: up to 199 characters and the terminator. The rest of a longer
    // word stays unread.
    int n = 0;
    while (*s != '\0' && !is_blank(*s) && n < 199) out[n++] = *s++;
    out[n] = '\0';
    p = s;
    return n > 0;
}

int32_t saturate32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

// "%ld-%ld %199s", then "%ld %199s" (a single frame holds for six frames).
bool parse_line(const char* text, int32_t& first, int32_t& last, char* names) {
    int64_t a = 0, b = 0;
    const char* p = text;
    // The '-' must follow the first number directly. "10-20 a" covers frames 10 to 20, while "10
    // a" takes the second form and covers 10 to 15.
    if (scan_number(p, a) && *p == '-') {
        ++p;
        if (scan_number(p, b) && scan_word(p, names)) {
            first = saturate32(a);
            last = saturate32(b);
            return true;
        }
    }
    // The range form may have consumed part of the line, so the second form starts over.
    p = text;
    if (scan_number(p, a) && scan_word(p, names)) {
        first = saturate32(a);
        // Added in 64 bits, so a start near INT32_MAX saturates and does not wrap.
        last = saturate32(int64_t(first) + 5);
        return true;
    }
    return false;
}

[[noreturn]] void out_of_memory() {
    std::fputs("error: out of memory\n", stderr);
    std::exit(1);
}

// Doubles the capacity from 16 when the array is full. This may move the array, so pointers into
// it do not survive an append.
void append_entry(const input_script_entry& entry) {
    if (input_script_count == input_script_capacity) {
        if (input_script_capacity == INT32_MAX) out_of_memory();
        int64_t grown = input_script_capacity ? int64_t(input_script_capacity) * 2 : 16;
        int32_t capacity = saturate32(grown);
        void* block = std::realloc(input_script, size_t(capacity) * sizeof(input_script_entry));
        if (block == nullptr) out_of_memory();
        input_script = static_cast<input_script_entry*>(block);
        input_script_capacity = capacity;
    }
    input_script[input_script_count++] = entry;
}

void discard_script() {
    std::free(input_script);
    input_script = nullptr;
    input_script_count = 0;
    input_script_capacity = 0;
}

}  // namespace

int read_input_script(const char* path) {
    // The earlier script is gone even when the new file cannot be opened.
    discard_script();
    std::FILE* file = platform_open_regular(path);
    if (file == nullptr) {
        std::fprintf(stderr, "error: cannot open %s\n", path);
        return 1;
    }
    char line[256];
    char names[200];
    long long line_number = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        ++line_number;
        if (char* comment = std::strchr(line, '#')) *comment = '\0';
        input_script_entry entry{};
        // Blank and comment-only lines end here too, without a message.
        if (!parse_line(line, entry.first_frame, entry.last_frame, names)) continue;
        // strtok writes into names and skips empty parts, so "a++b" reads as "a+b".
        for (char* name = std::strtok(names, "+"); name != nullptr; name = std::strtok(nullptr, "+")) {
            const button_binding* found = nullptr;
            for (const button_binding& row : button_table) {
                if (std::strcmp(row.name, name) == 0) {
                    found = &row;
                    break;
                }
            }
            if (found == nullptr) {
                std::fprintf(stderr, "%s:%lld: unknown button '%s'\n", path, line_number, name);
                std::fclose(file);
                // Entries from earlier lines are dropped as well, so a failed read leaves no
                // partial script.
                discard_script();
                return 1;
            }
            int byte = kind_byte[found->kind];
            // OR lets buttons of one player combine: "up+a" gives 0x01 | 0x10 = 0x11.
            if (found->kind <= 2) entry.input[byte] |= uint8_t(found->mask);
            else entry.input[byte] = 1;
        }
        append_entry(entry);
    }
    std::fclose(file);
    return 0;
}

void input_script_apply(int32_t frame, uint8_t* input) {
    for (int32_t i = 0; i < input_script_count; ++i) {
        const input_script_entry& entry = input_script[i];
        // Both ends are inclusive, and a range whose end lies before its start matches no frame. A
        // script can press buttons but not release live ones.
        if (entry.first_frame <= frame && frame <= entry.last_frame) {
            for (int k = 0; k < input_state_size; ++k) input[k] |= entry.input[k];
        }
    }
}
