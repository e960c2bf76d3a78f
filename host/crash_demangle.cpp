// A demangler for the common shapes of the program's own function names,
// small enough to run inside the crash handler: no allocation, no lock,
// output into the caller's buffer. Anything it does not know (function
// pointers, lambdas, std abbreviations, special names) makes it give up, and
// the report shows the mangled name instead.
#include "host/crash.h"

#include <cstring>

namespace {

// A half-open range of offsets into the output. Substitutions and template arguments are kept as
// ranges of text already written, so no names need storing; anything that moves the output must
// shift every range with it, as dm_encoding does.
struct slice {
    size_t begin, end;
};

// One pass over the name: p is the read cursor, len the bytes written so far, without a
// terminator. ok is sticky: once it is false the put functions write nothing, so a caller may make
// several puts and test ok at the end.
struct demangle_state {
    const char* p;
    char* out;
    size_t size;
    size_t len;
    bool ok;
    slice subs[64];
    int sub_count;
    slice args[16]; // the function's template arguments, for T_
    int arg_count;
};

bool dm_type(demangle_state& d);

// Returns false so that a parser can mark the state and leave in one statement.
bool dm_fail(demangle_state& d)
{
    d.ok = false;
    return false;
}

void dm_put(demangle_state& d, const char* text, size_t n)
{
    // Using >= keeps one byte free for the terminator: with size 8 at most 7 characters fit. A
    // piece that does not fit is refused whole and fails the name, so no shortened name is
    // reported.
    if (!d.ok || d.len + n >= d.size) {
        d.ok = false;
        return;
    }
    std::memcpy(d.out + d.len, text, n);
    d.len += n;
}
void dm_put(demangle_state& d, const char* text) { dm_put(d, text, std::strlen(text)); }

void dm_put_slice(demangle_state& d, slice s)
{
    // The copy goes past the slice's end, so the two never overlap.
    if (!d.ok || d.len + (s.end - s.begin) >= d.size) {
        d.ok = false;
        return;
    }
    std::memcpy(d.out + d.len, d.out + s.begin, s.end - s.begin);
    d.len += s.end - s.begin;
}

void dm_add_sub(demangle_state& d, size_t begin)
{
    // A full table fails the name. Dropping the entry instead would leave a later S reference
    // without its target.
    if (d.sub_count == static_cast<int>(sizeof d.subs / sizeof d.subs[0])) {
        d.ok = false;
        return;
    }
    d.subs[d.sub_count++] = {begin, d.len};
}

bool dm_number(demangle_state& d, size_t* n)
{
    if (*d.p < '0' || *d.p > '9')
        return dm_fail(d);
    size_t v = 0;
    while (*d.p >= '0' && *d.p <= '9') {
        v = v * 10 + static_cast<size_t>(*d.p++ - '0');
        // Checked after each digit, so v is at most 4096 before the next multiplication and cannot
        // overflow, however many digits follow.
        if (v > 4096)
            return dm_fail(d);
    }
    *n = v;
    return true;
}

// <source-name>; `last` keeps where it lies, for constructor names.
bool dm_source_name(demangle_state& d, slice* last)
{
    size_t n;
    // The length comes from the name itself, so it is checked against what is left before anything
    // is copied: "3foo" gives foo, while "9foo" fails.
    if (!dm_number(d, &n) || std::strlen(d.p) < n)
        return dm_fail(d);
    size_t begin = d.len;
    if (n == 12 && std::strncmp(d.p, "_GLOBAL__N_1", 12) == 0)
        dm_put(d, "(anonymous namespace)");
    else
        dm_put(d, d.p, n);
    d.p += n;
    *last = {begin, d.len};
    return d.ok;
}

// S_, S0_ ... SZ_, S10_ ...: an earlier name or type, copied.
bool dm_substitution(demangle_state& d)
{
    ++d.p; // S
    int index = 0;
    // The digits are base 36 and offset by one, because S_ itself is entry 0: S0_ is 1, SA_ is 11,
    // and S10_ is 1 * 36 + 0 + 1 = 37. A lower-case letter, as in Ss, or the end of the string is
    // no digit and fails.
    if (*d.p != '_') {
        int v = 0;
        for (; *d.p != '_'; ++d.p) {
            char c = *d.p;
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : -1;
            if (digit < 0 || v > 1000)
                return dm_fail(d);
            v = v * 36 + digit;
        }
        index = v + 1;
    }
    ++d.p; // _
    if (index >= d.sub_count)
        return dm_fail(d);
    dm_put_slice(d, d.subs[index]);
    return d.ok;
}

bool dm_template_param(demangle_state& d)
{
    // Numbered like substitutions but in decimal: T_ is argument 0, T0_ argument 1. The argument's
    // text is copied, and the copy becomes a substitution candidate in its turn.
    ++d.p; // T
    int index = 0;
    if (*d.p != '_') {
        size_t n;
        if (!dm_number(d, &n))
            return false;
        index = static_cast<int>(n) + 1;
    }
    if (*d.p++ != '_' || index >= d.arg_count)
        return dm_fail(d);
    size_t begin = d.len;
    dm_put_slice(d, d.args[index]);
    dm_add_sub(d, begin);
    return d.ok;
}

bool dm_literal(demangle_state& d)
{
    ++d.p; // L
    char type = *d.p++;
    bool negative = *d.p == 'n';
    if (negative)
        ++d.p;
    const char* digits = d.p;
    while (*d.p >= '0' && *d.p <= '9')
        ++d.p;
    if (d.p == digits || *d.p != 'E')
        return dm_fail(d);
    size_t n = static_cast<size_t>(d.p - digits);
    ++d.p; // E
    if (type == 'b') {
        if (negative || n != 1 || (*digits != '0' && *digits != '1'))
            return dm_fail(d);
        dm_put(d, *digits == '1' ? "true" : "false");
        return d.ok;
    }
    // The suffix keeps the literal's type visible: Lj3E becomes 3u and Lin5E becomes -5. Types
    // outside this list, such as enumerations, fail.
    const char* suffix = type == 'i' ? "" : type == 'j' ? "u" : type == 'l' ? "l" : type == 'm' ? "ul"
                       : type == 'x' ? "ll" : type == 'y' ? "ull" : nullptr;
    if (!suffix)
        return dm_fail(d);
    if (negative)
        dm_put(d, "-");
    dm_put(d, digits, n);
    dm_put(d, suffix);
    return d.ok;
}

// I ... E: appended to the name before it. `keep` records each
// argument for T_.
bool dm_template_args(demangle_state& d, bool keep)
{
    ++d.p; // I
    dm_put(d, "<");
    // Each kept list replaces the one before, so in A<int>::f<char> T_ means char. Lists inside an
    // argument are parsed with keep false and cannot overwrite the function's own.
    if (keep)
        d.arg_count = 0;
    for (bool first = true; *d.p != 'E'; first = false) {
        if (!*d.p)
            return dm_fail(d);
        if (!first)
            dm_put(d, ", ");
        // Taken after the separator, so that a recorded argument holds its own text only and can
        // be copied elsewhere.
        size_t begin = d.len;
        if (*d.p == 'L' ? !dm_literal(d) : !dm_type(d))
            return false;
        if (keep) {
            if (d.arg_count == static_cast<int>(sizeof d.args / sizeof d.args[0]))
                return dm_fail(d);
            d.args[d.arg_count++] = {begin, d.len};
        }
    }
    ++d.p; // E
    // Closing two lists in a row gives "> >", as in A<B<int> >.
    if (d.len > 0 && d.out[d.len - 1] == '>')
        dm_put(d, " ");
    dm_put(d, ">");
    return d.ok;
}

// N [K] <prefix> <name> E. For a function the whole name is not a
// candidate for later substitution, for a type it is.
bool dm_nested(demangle_state& d, bool is_type, bool* is_const, bool* templated, bool keep_args)
{
    ++d.p; // N
    // The K of a const member function is only noted here, since " const" belongs after the
    // parameter list, which dm_encoding writes.
    if (*d.p == 'K') {
        if (is_type)
            return dm_fail(d);
        *is_const = true;
        ++d.p;
    }
    size_t begin = d.len;
    slice last = {0, 0};
    bool first = true;
    while (*d.p != 'E') {
        bool candidate = true;
        if (*d.p == 'I') {
            if (first)
                return dm_fail(d);
            // templated ends up describing the last component, because every later name clears it.
            // That decides whether a return type follows: A<int>::f has none, f<int> has one.
            if (!dm_template_args(d, keep_args))
                return false;
            *templated = true;
        } else if (*d.p == 'S' && first) {
            if (d.p[1] == 't') {
                d.p += 2;
                dm_put(d, "std");
                first = false;
                continue; // std is no candidate of its own
            }
            if (!dm_substitution(d))
                return false;
            candidate = false; // already one
        } else if ((*d.p == 'C' && d.p[1] >= '1' && d.p[1] <= '3') || (*d.p == 'D' && d.p[1] >= '0' && d.p[1] <= '2')) {
            // last is set by a spelled-out name only. When the class came from a substitution
            // there is no slice to repeat, so its constructor or destructor is refused.
            if (first || last.end == last.begin)
                return dm_fail(d);
            bool dtor = *d.p == 'D';
            d.p += 2;
            dm_put(d, dtor ? "::~" : "::");
            // Repeats the class name without its template arguments, which lie outside the slice:
            // Foo<int>::Foo.
            dm_put_slice(d, last);
            *templated = false;
            if (*d.p != 'E')
                return dm_fail(d);
            break;
        } else if (*d.p >= '0' && *d.p <= '9') {
            if (!first)
                dm_put(d, "::");
            if (!dm_source_name(d, &last))
                return false;
            *templated = false;
        } else {
            return dm_fail(d);
        }
        first = false;
        if (!d.ok)
            return false;
        // Every prefix is a candidate; the complete name only for a type.
        if (candidate && (d.p[0] != 'E' || is_type))
            dm_add_sub(d, begin);
    }
    ++d.p; // E
    if (first)
        return dm_fail(d);
    return d.ok;
}

// Returns true when the code was recognised, even if the output was full, so callers still have to
// look at ok. On false nothing was consumed. Built-in types never become substitution candidates.
bool dm_builtin(demangle_state& d)
{
    static const char* const names[26] = {
        /* a */ "signed char", /* b */ "bool", /* c */ "char", /* d */ "double", /* e */ "long double",
        /* f */ "float", /* g */ "__float128", /* h */ "unsigned char", /* i */ "int",
        /* j */ "unsigned int", /* k */ nullptr, /* l */ "long", /* m */ "unsigned long",
        /* n */ "__int128", /* o */ "unsigned __int128", /* d.p */ nullptr, /* q */ nullptr, /* r */ nullptr,
        /* s */ "short", /* t */ "unsigned short", /* u */ nullptr, /* v */ "void", /* w */ "wchar_t",
        /* x */ "long long", /* y */ "unsigned long long", /* z */ "...",
    };
    if (*d.p >= 'a' && *d.p <= 'z' && names[*d.p - 'a']) {
        dm_put(d, names[*d.p++ - 'a']);
        return true;
    }
    if (*d.p == 'D' && (d.p[1] == 'n' || d.p[1] == 's' || d.p[1] == 'i' || d.p[1] == 'u')) {
        dm_put(d, d.p[1] == 'n' ? "decltype(nullptr)" : d.p[1] == 's' ? "char16_t" : d.p[1] == 'i' ? "char32_t" : "char8_t");
        d.p += 2;
        return true;
    }
    return false;
}

// Qualifiers are read before the type they apply to but written after it, hence the recursion
// first. PKc yields "char", then "char const", then "char const*"; the last two become candidates
// in that order, which the numbering of S_ and S0_ relies on.
bool dm_type(demangle_state& d)
{
    if (!d.ok)
        return false;
    size_t begin = d.len;
    switch (*d.p) {
    case 'P':
    case 'R':
    case 'O':
    case 'K':
    case 'V': {
        char c = *d.p++;
        if (!dm_type(d))
            return false;
        dm_put(d, c == 'P' ? "*" : c == 'R' ? "&" : c == 'O' ? "&&" : c == 'K' ? " const" : " volatile");
        dm_add_sub(d, begin);
        return d.ok;
    }
    case 'N': {
        bool is_const = false, templated = false;
        return dm_nested(d, true, &is_const, &templated, false);
    }
    case 'S':
        if (d.p[1] == 't') {
            d.p += 2;
            dm_put(d, "std::");
            slice last;
            if (!dm_source_name(d, &last))
                return false;
            dm_add_sub(d, begin);
        } else if (!dm_substitution(d)) {
            return false;
        }
        // A substitution may stand for a template's name with new arguments after it; only the
        // completed type is a new candidate then.
        if (*d.p == 'I') {
            if (!dm_template_args(d, false))
                return false;
            dm_add_sub(d, begin);
        }
        return d.ok;
    case 'T':
        return dm_template_param(d);
    default:
        break;
    }
    if (*d.p >= '0' && *d.p <= '9') {
        slice last;
        if (!dm_source_name(d, &last))
            return false;
        dm_add_sub(d, begin);
        if (*d.p == 'I') {
            if (!dm_template_args(d, false))
                return false;
            dm_add_sub(d, begin);
        }
        return d.ok;
    }
    if (dm_builtin(d))
        return d.ok;
    return dm_fail(d);
}

// [clone .cold], [clone .isra.0] ...: copies the compiler makes.
bool dm_clone_suffixes(demangle_state& d)
{
    // ".isra.0" becomes " [clone .isra.0]", and several suffixes give several brackets.
    while (*d.p == '.') {
        const char* start = d.p++;
        if (!((*d.p >= 'a' && *d.p <= 'z') || *d.p == '_'))
            return dm_fail(d);
        while ((*d.p >= 'a' && *d.p <= 'z') || *d.p == '_')
            ++d.p;
        while (d.p[0] == '.' && d.p[1] >= '0' && d.p[1] <= '9') {
            d.p += 2;
            while (*d.p >= '0' && *d.p <= '9')
                ++d.p;
        }
        dm_put(d, " [clone ");
        dm_put(d, start, static_cast<size_t>(d.p - start));
        dm_put(d, "]");
    }
    // Every successful parse ends here, so a name is accepted only when all of it has been read.
    return *d.p == 0 ? d.ok : dm_fail(d);
}

bool dm_encoding(demangle_state& d)
{
    // Names without this prefix, such as those of C functions, are refused, and the caller prints
    // them as they are.
    if (d.p[0] != '_' || d.p[1] != 'Z')
        return dm_fail(d);
    d.p += 2;
    bool is_const = false, templated = false;
    if (*d.p == 'N') {
        if (!dm_nested(d, false, &is_const, &templated, true))
            return false;
    } else {
        slice last;
        if (*d.p == 'S' && d.p[1] == 't') {
            d.p += 2;
            dm_put(d, "std::");
        }
        if (!dm_source_name(d, &last))
            return false;
        if (*d.p == 'I') {
            // The template's name without its arguments is a candidate. It starts at 0 so that a
            // leading "std::" belongs to it.
            dm_add_sub(d, 0);
            if (!dm_template_args(d, true))
                return false;
            templated = true;
        }
    }
    if (*d.p == 0 || *d.p == '.')
        return dm_clone_suffixes(d); // data, or a name alone
    if (templated) {
        // A template function's return type comes first; only a
        // built-in one, which adds no candidate that could move.
        char ret[32];
        // The return type is parsed at the end of the output and then moved to the front. For
        // _Z3maxIiEvT_ the output "max<int>" has mark 8 and "void" has n 4, so "void " is inserted
        // and len becomes 13.
        size_t mark = d.len;
        if (!dm_builtin(d))
            return dm_fail(d);
        size_t n = d.len - mark;
        if (n + 1 > sizeof ret || d.len + 1 >= d.size)
            return dm_fail(d);
        // Saved first, because moving the name right by n + 1 overwrites the place where the type
        // was written.
        std::memcpy(ret, d.out + mark, n);
        ret[n] = ' ';
        std::memmove(d.out + n + 1, d.out, mark);
        std::memcpy(d.out, ret, n + 1);
        d.len = mark + n + 1;
        // The text moved, so the recorded ranges move too: "int" in max<int> goes from 4..7 to
        // 9..12, and T_ then prints the right bytes.
        for (int i = 0; i < d.sub_count; ++i)
            d.subs[i] = {d.subs[i].begin + n + 1, d.subs[i].end + n + 1};
        for (int i = 0; i < d.arg_count; ++i)
            d.args[i] = {d.args[i].begin + n + 1, d.args[i].end + n + 1};
    }
    dm_put(d, "(");
    // A lone v means an empty parameter list and prints as "()".
    if (d.p[0] == 'v' && (d.p[1] == 0 || d.p[1] == '.')) {
        ++d.p;
    } else {
        for (bool first = true; *d.p && *d.p != '.'; first = false) {
            if (!first)
                dm_put(d, ", ");
            if (!dm_type(d))
                return false;
        }
    }
    dm_put(d, ")");
    if (is_const)
        dm_put(d, " const");
    return dm_clone_suffixes(d);
}

} // namespace

bool crash_demangle(const char* mangled, char* out, size_t size)
{
    if (size == 0)
        return false;
    demangle_state d = {};
    d.p = mangled;
    d.out = out;
    d.size = size;
    d.ok = true;
    bool ok = dm_encoding(d) && d.ok;
    // The parser may have written part of a name before failing; ending the string at 0 hides it.
    // On success len is below size, so the terminator fits.
    out[ok ? d.len : 0] = 0;
    return ok;
}
