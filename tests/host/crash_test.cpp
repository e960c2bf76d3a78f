#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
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
    std::string err;
};

// Runs body in a child with the crash handler installed and collects what it
// printed on standard error and the signal that ended it.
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
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        r.err.append(buf, size_t(n));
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
    EXPECT_EQ(r.signal, c.signal) << r.err;
    std::vector<std::string> lines = lines_of(r.err);
    ASSERT_GE(lines.size(), 3u) << r.err;
    EXPECT_EQ(lines[0], "");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(std::string("\\*\\*\\* crash: exception ") + c.code +
                                                      " at 0x[0-9a-f]+")))
        << lines[1];
    // The first frame is the faulting instruction, in the function that faulted.
    EXPECT_EQ(lines[2].rfind(std::string("  ") + c.function + "+0x", 0), 0u) << r.err;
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

TEST(crash, abort_is_not_a_crash_report)
{
    child_result r = run_crashing_child(crash_by_abort);
    EXPECT_EQ(r.signal, SIGABRT);
    EXPECT_EQ(r.err.find("*** crash"), std::string::npos) << r.err;
}

} // namespace
