#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "crash_without_symbol.h"
#include "host/crash.h"
#include "tests/portable.h"

// Not static and not inlined: the report must name them. The faults are
// meant to reach the hardware, past the sanitizers' own checks.
#define CRASH_FN __attribute__((noinline, no_sanitize("address,undefined")))

CRASH_FN void crash_by_null_store()
{
    volatile int* volatile p = nullptr;
    *p = 42;
}

CRASH_FN int crash_by_division()
{
    volatile int zero = 0;
    return 100 / zero;
}

CRASH_FN void crash_by_illegal_instruction()
{
    __builtin_trap();
}

CRASH_FN void crash_by_abort()
{
    std::abort();
}

// A crash inside malloc with its arena lock held: a free chunk whose back
// link points nowhere, found by the next allocation. It runs on a thread of
// its own, whose fresh arena has a layout known in advance and which malloc
// locks; a report that allocates would hang on that lock.
CRASH_FN void corrupt_and_allocate()
{
    void* volatile chunk = std::malloc(0x500); // past the thread cache
    void* volatile guard = std::malloc(0x20);  // keeps it from the top
    std::free(chunk);                          // into the unsorted bin
    static_cast<void* volatile*>(chunk)[1] = reinterpret_cast<void*>(0x10);
    void* volatile again = std::malloc(0x500);
    std::free(again);
    std::free(guard);
}

CRASH_FN void crash_inside_malloc()
{
    std::thread(corrupt_and_allocate).join();
}

CRASH_FN int crash_by_stack_overflow(int depth)
{
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth < 0) // never: keeps the recursion from looking endless
        return 0;
    return crash_by_stack_overflow(depth + 1) + pad[0]; // not a tail call
}

CRASH_FN int crash_deep(int depth)
{
    if (depth == 0) {
        crash_by_null_store();
        return 0;
    }
    volatile int keep = depth;
    return crash_deep(depth - 1) + keep; // not a tail call
}

namespace {

struct crash_body {
    const char* name;
    void (*body)();
};
const crash_body crash_bodies[] = {
    {"null_store", crash_by_null_store},
    // Says first where the function lies in this run.
    {"located_null_store",
     [] {
         std::fprintf(stderr, "%p\n", reinterpret_cast<void*>(&crash_by_null_store));
         std::fflush(stderr);
         crash_by_null_store();
     }},
    {"division", [] { crash_by_division(); }},
    {"illegal", crash_by_illegal_instruction},
    {"abort", crash_by_abort},
    {"inside_malloc", crash_inside_malloc},
    {"stack_overflow", [] { crash_by_stack_overflow(0); }},
    {"deep", [] { crash_deep(100); }},
    {"without_symbol", crash_without_symbol},
};

// The child: installs the handler and runs the body that the parent named.
TEST(crash_child, DISABLED_runs_the_body)
{
    const char* wanted = std::getenv("VX_CRASH_BODY");
    ASSERT_NE(wanted, nullptr);
    for (const crash_body& b : crash_bodies) {
        if (std::strcmp(b.name, wanted) == 0) {
            install_crash_handler();
            b.body();
        }
    }
    FAIL() << "no crash body " << wanted;
}

struct child_result {
    int signal = 0;         // POSIX: the signal that ended it
    int64_t exit_code = -1; // Windows: the exception code it ended with
    bool hung = false;
    std::string err;
};

// Runs this test program again as a child that runs the named body (the
// disabled test above); what it printed on standard error and how it ended.
// A child that has not ended after 20 seconds is killed and counts as hung.
child_result run_crashing_child(const char* body)
{
    portable_setenv("VX_CRASH_BODY", body);
    portable_child c = portable_run({portable_self_path(), "--gtest_also_run_disabled_tests",
                                     "--gtest_filter=crash_child.DISABLED_runs_the_body"},
                                    0, 20000);
    portable_setenv("VX_CRASH_BODY", nullptr);
    return {c.signal, c.exit_code, c.killed, c.err};
}

std::vector<std::string> lines_of(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') // a Windows text stream
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The platform's names: C++ signatures from the dynamic symbol table on
// POSIX, plain function names with their source lines from the debug
// information on Windows.
#if defined(_WIN32)
constexpr const char* sig_null = "crash_by_null_store";
constexpr const char* sig_division = "crash_by_division";
constexpr const char* sig_illegal = "crash_by_illegal_instruction";
constexpr const char* sig_overflow = "crash_by_stack_overflow";
constexpr const char* sig_deep = "crash_deep";
constexpr const char* stack_overflow_code = "C00000FD";
const char* const frame_form = "  .+(\\+0x[0-9a-f]+|  .+:[0-9]+)";
const char* const address_form = "[0-9A-Fa-fx]+";
#else
constexpr const char* sig_null = "crash_by_null_store()";
constexpr const char* sig_division = "crash_by_division()";
constexpr const char* sig_illegal = "crash_by_illegal_instruction()";
constexpr const char* sig_overflow = "crash_by_stack_overflow(int)";
constexpr const char* sig_deep = "crash_deep(int)";
constexpr const char* stack_overflow_code = "C0000005";
const char* const frame_form = "  .+\\+0x[0-9a-f]+";
const char* const address_form = "0x[0-9a-f]+";
#endif

// Whether a frame line names the function (followed by its displacement
// or its source line).
bool frame_names(const std::string& line, const std::string& function)
{
    return line.rfind("  " + function + "+0x", 0) == 0 || line.rfind("  " + function + "  ", 0) == 0;
}

bool ended_by(const child_result& r, int signal, unsigned long code)
{
#if defined(_WIN32)
    (void)signal;
    return r.exit_code == int64_t(code);
#else
    (void)code;
    return r.signal == signal;
#endif
}

struct crash_case {
    const char* name;
    int signal;
    const char* code;
    const char* function;
};

void PrintTo(const crash_case& c, std::ostream* os)
{
    *os << c.name;
}

class crash_report : public ::testing::TestWithParam<crash_case> {};

TEST_P(crash_report, names_the_fault_and_the_faulting_function_then_dies_of_it)
{
    const crash_case& c = GetParam();
    // Wine ends a process whose stack overflowed before any handler runs.
    if (std::string(c.name) == "stack_overflow" && portable_under_wine())
        GTEST_SKIP() << "under wine a stack overflow ends the process before the report";
    child_result r = run_crashing_child(c.name);
    EXPECT_FALSE(r.hung) << r.err;
    EXPECT_TRUE(ended_by(r, c.signal, std::stoul(c.code, nullptr, 16))) << r.signal << " " << r.exit_code << r.err;
    std::vector<std::string> lines = lines_of(r.err);
    ASSERT_GE(lines.size(), 3u) << r.err;
    EXPECT_EQ(lines[0], "");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(std::string("\\*\\*\\* crash: exception ") + c.code + " at " +
                                                      address_form)))
        << lines[1];
    // The first frame is the faulting instruction, in the function that
    // faulted; an abort's is in the C library, its caller's further down.
    if (c.function)
        EXPECT_TRUE(frame_names(lines[2], c.function)) << r.err;
    else
        EXPECT_NE(r.err.find("\n  crash_by_abort()+0x"), std::string::npos) << r.err;
    for (size_t i = 2; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(frame_form))) << lines[i];
}

INSTANTIATE_TEST_SUITE_P(
    crash, crash_report,
    ::testing::Values(crash_case{"null_store", SIGSEGV, "C0000005", sig_null},
                      crash_case{"division", SIGFPE, "C0000094", sig_division},
                      crash_case{"illegal", SIGILL, "C000001D", sig_illegal},
#if !defined(_WIN32)
                      // Windows's abort ends the process without an exception.
                      crash_case{"abort", SIGABRT, "40000015", nullptr},
#endif
                      crash_case{"stack_overflow", SIGSEGV, stack_overflow_code, sig_overflow}),
    [](const ::testing::TestParamInfo<crash_case>& i) { return std::string(i.param.name); });

TEST(crash, faulting_address_lies_in_the_faulting_function)
{
    child_result r = run_crashing_child("located_null_store");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex("^(0x)?([0-9a-fA-F]+)\r?\n"))) << r.err;
    uintptr_t fn = std::stoull(m[2].str(), nullptr, 16);
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex("at (0x)?([0-9a-fA-F]+)\r?\n"))) << r.err;
    uintptr_t at = std::stoull(m[2].str(), nullptr, 16);
    EXPECT_GE(at, fn);
    EXPECT_LT(at, fn + 256);
    // The caller's frames follow, down to main.
    EXPECT_TRUE(std::regex_search(r.err, std::regex("\n  main(\\+0x|  )"))) << r.err;
}

TEST(crash, backtrace_stops_after_32_frames)
{
    child_result r = run_crashing_child("deep");
    EXPECT_TRUE(ended_by(r, SIGSEGV, 0xC0000005ul));
    std::vector<std::string> lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 2u + 32u) << r.err;
    EXPECT_TRUE(frame_names(lines[2], sig_null)) << lines[2];
    for (size_t i = 3; i < lines.size(); ++i)
        EXPECT_TRUE(frame_names(lines[i], sig_deep)) << lines[i];
}

TEST(crash, frame_without_symbol_is_a_question_mark)
{
    child_result r = run_crashing_child("without_symbol");
    EXPECT_TRUE(ended_by(r, SIGSEGV, 0xC0000005ul));
    std::vector<std::string> lines = lines_of(r.err);
    ASSERT_GE(lines.size(), 4u) << r.err;
    EXPECT_EQ(lines[2], "  ?+0x0") << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex("\n  main(\\+0x|  )"))) << r.err;
}

TEST(crash, a_crash_inside_malloc_is_still_reported)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has no such lock";
#elif defined(_WIN32)
    GTEST_SKIP() << "the fault is laid out for the GNU C library's allocator";
#else
    child_result r = run_crashing_child("inside_malloc");
    EXPECT_FALSE(r.hung) << r.err;
    // The C library reads through the bad link (or, were it to check the
    // link first, aborts), holding the lock either way.
    ASSERT_TRUE(r.signal == SIGSEGV || r.signal == SIGABRT) << r.signal << r.err;
    std::vector<std::string> lines = lines_of(r.err);
    ASSERT_GE(lines.size(), 3u) << r.err;
    const std::string code = r.signal == SIGSEGV ? "C0000005" : "40000015";
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("\\*\\*\\* crash: exception " + code + " at 0x[0-9a-f]+")))
        << r.err;
    EXPECT_NE(r.err.find("\n  corrupt_and_allocate()+0x"), std::string::npos) << r.err;
#endif
}

TEST(crash, demangles_the_common_shapes_as_the_runtime_library_does)
{
    const char* shapes[] = {
        "_Z19crash_by_null_storev",
        "_Z10chip_writeP11ym2610_chipjh",
        "_Z10op_asl_memILi2EEvv",
        "_Z4swapRiS_",
        "_Z1fPKcS0_",
        "_Z1fP1AS0_S_",
        "_ZN5sound4chip5writeEjh",
        "_ZNK5board4unitILi4EE8envelopeEv",
        "_ZN9varnix_ymC2Ev",
        "_ZN9varnix_ymD0Ev",
        "_ZN1AIiE1fIjEEvT_",
        "_Z1fIiEvT_",
        "_ZN1N1fENS_1AE",
        "_Z1fILb1ELj7ELl3ELin2EEvv",
        "_Z1fN12_GLOBAL__N_11AE",
        "_ZSt4moveRi",
        "_Z1fRKSt6vectorI1AE",
        "_Z1fDnDsDiRVx",
        "_Z3fooOiz",
        "_Z1f1AIS_IiEE",
        "_Z7run_onev.cold",
        "_Z7run_onei.constprop.0.isra.0",
        "_ZN5table4sizeE",
    };
    for (const char* m : shapes) {
        int status = 0;
        char* expect = abi::__cxa_demangle(m, nullptr, nullptr, &status);
        ASSERT_NE(expect, nullptr) << m;
        char out[256];
        EXPECT_TRUE(crash_demangle(m, out, sizeof out)) << m;
        EXPECT_STREQ(out, expect) << m;
        std::free(expect);
    }

    // What it does not know it leaves alone, and it never writes past the
    // buffer it is given.
    const char* unknown[] = {
        "main", "_Z", "_Z13verified_callPFvvE", "_ZTV9varnix_ym", "_ZNSt6vectorIiSaIiEE9push_backEOi",
        "_ZZ4mainENKUlvE_clEv", "_Z1fS_", "_Z1fT_", "_Z3fooi@GLIBC", "_Z99x",
    };
    for (const char* m : unknown) {
        char out[64] = "untouched";
        EXPECT_FALSE(crash_demangle(m, out, sizeof out)) << m;
        EXPECT_STREQ(out, "") << m;
    }
    char small[12];
    EXPECT_FALSE(crash_demangle("_Z10chip_writeP11ym2610_chipjh", small, sizeof small));
    EXPECT_STREQ(small, "");
}

} // namespace
