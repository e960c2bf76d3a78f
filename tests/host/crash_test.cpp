#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <poll.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "host/crash.h"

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

// Local to this file, so absent from the dynamic symbol table.
CRASH_FN void crash_without_symbol()
{
    volatile int* volatile p = nullptr;
    *p = 7;
}

struct child_result {
    int signal = 0;
    bool hung = false;
    std::string err;
};

// Runs body in a child with the crash handler installed and collects what it
// printed on standard error and the signal that ended it. A child that has
// not ended after 20 seconds is killed and counts as hung.
child_result run_crashing_child(void (*body)())
{
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        close(fds[1]);
        install_crash_handler();
        body();
        _exit(0);
    }
    close(fds[1]);
    child_result r;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                           .count());
        pollfd p = {fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) == 0) {
            r.hung = true;
            kill(pid, SIGKILL);
            break;
        }
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        r.err.append(buf, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return r;
}

std::vector<std::string> lines_of(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

struct crash_case {
    const char* name;
    void (*body)();
    int signal;
    const char* code;
    const char* function;
};

void PrintTo(const crash_case& c, std::ostream* os)
{
    *os << c.name;
}

class crash_report : public ::testing::TestWithParam<crash_case> {};

TEST_P(crash_report, names_the_fault_and_the_faulting_function_then_dies_of_the_signal)
{
    const crash_case& c = GetParam();
    child_result r = run_crashing_child(c.body);
    EXPECT_FALSE(r.hung) << r.err;
    EXPECT_EQ(r.signal, c.signal) << r.err;
    std::vector<std::string> lines = lines_of(r.err);
    ASSERT_GE(lines.size(), 3u) << r.err;
    EXPECT_EQ(lines[0], "");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(std::string("\\*\\*\\* crash: exception ") + c.code +
                                                      " at 0x[0-9a-f]+")))
        << lines[1];
    // The first frame is the faulting instruction, in the function that
    // faulted; an abort's is in the C library, its caller's further down.
    if (c.function)
        EXPECT_EQ(lines[2].rfind(std::string("  ") + c.function + "+0x", 0), 0u) << r.err;
    else
        EXPECT_NE(r.err.find("\n  crash_by_abort()+0x"), std::string::npos) << r.err;
    for (size_t i = 2; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex("  .+\\+0x[0-9a-f]+"))) << lines[i];
}

INSTANTIATE_TEST_SUITE_P(
    crash, crash_report,
    ::testing::Values(
        crash_case{"null_store", crash_by_null_store, SIGSEGV, "C0000005", "crash_by_null_store()"},
        crash_case{"division", [] { crash_by_division(); }, SIGFPE, "C0000094", "crash_by_division()"},
        crash_case{"illegal", crash_by_illegal_instruction, SIGILL, "C000001D",
                   "crash_by_illegal_instruction()"},
        crash_case{"abort", crash_by_abort, SIGABRT, "40000015", nullptr},
        crash_case{"stack_overflow", [] { crash_by_stack_overflow(0); }, SIGSEGV, "C0000005",
                   "crash_by_stack_overflow(int)"}),
    [](const ::testing::TestParamInfo<crash_case>& i) { return std::string(i.param.name); });

TEST(crash, faulting_address_lies_in_the_faulting_function)
{
    child_result r = run_crashing_child(crash_by_null_store);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex("at 0x([0-9a-f]+)\n"))) << r.err;
    uintptr_t at = std::stoull(m[1].str(), nullptr, 16);
    uintptr_t fn = reinterpret_cast<uintptr_t>(&crash_by_null_store);
    EXPECT_GE(at, fn);
    EXPECT_LT(at, fn + 256);
    // The caller's frames follow.
    EXPECT_NE(r.err.find("\n  main+0x"), std::string::npos) << r.err;
}

TEST(crash, backtrace_stops_after_32_frames)
{
    child_result r = run_crashing_child([] { crash_deep(100); });
    EXPECT_EQ(r.signal, SIGSEGV);
    std::vector<std::string> lines = lines_of(r.err);
    ASSERT_EQ(lines.size(), 2u + 32u) << r.err;
    EXPECT_EQ(lines[2].rfind("  crash_by_null_store()+0x", 0), 0u);
    for (size_t i = 3; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("  crash_deep(int)+0x", 0), 0u) << lines[i];
}

TEST(crash, frame_without_symbol_is_a_question_mark)
{
    child_result r = run_crashing_child(crash_without_symbol);
    EXPECT_EQ(r.signal, SIGSEGV);
    std::vector<std::string> lines = lines_of(r.err);
    ASSERT_GE(lines.size(), 4u) << r.err;
    EXPECT_EQ(lines[2], "  ?+0x0") << r.err;
    EXPECT_NE(r.err.find("\n  main+0x"), std::string::npos) << r.err;
}

TEST(crash, a_crash_inside_malloc_is_still_reported)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has no such lock";
#else
    child_result r = run_crashing_child(crash_inside_malloc);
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
