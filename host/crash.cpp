#include "host/crash.h"

#if defined(_WIN32)

#include <cstdio>
#include <cstring>
#include <windows.h>
#include <dbghelp.h>

namespace {

constexpr int crash_max_frames = 32;

LONG WINAPI crash_filter(EXCEPTION_POINTERS* info)
{
    HANDLE process = GetCurrentProcess();
    SymSetOptions(SYMOPT_UNDNAME | SYMOPT_LOAD_LINES);
    SymInitialize(process, nullptr, TRUE);
    std::fprintf(stderr, "\n*** crash: exception %08lX at %p\n",
                 static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                 info->ExceptionRecord->ExceptionAddress);

    CONTEXT context = *info->ContextRecord;
    STACKFRAME64 frame = {};
#if defined(_M_ARM64) || defined(__aarch64__)
    DWORD machine = IMAGE_FILE_MACHINE_ARM64;
    frame.AddrPC.Offset = context.Pc;
    frame.AddrFrame.Offset = context.Fp;
    frame.AddrStack.Offset = context.Sp;
#else
    DWORD machine = IMAGE_FILE_MACHINE_AMD64;
    frame.AddrPC.Offset = context.Rip;
    frame.AddrFrame.Offset = context.Rbp;
    frame.AddrStack.Offset = context.Rsp;
#endif
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Mode = AddrModeFlat;

    HANDLE thread = GetCurrentThread();
    for (int i = 0; i < crash_max_frames; ++i) {
        if (!StackWalk64(machine, process, thread, &frame, &context, nullptr, SymFunctionTableAccess64,
                         SymGetModuleBase64, nullptr))
            break;
        DWORD64 pc = frame.AddrPC.Offset;
        if (pc == 0)
            break;
        alignas(SYMBOL_INFO) char buffer[sizeof(SYMBOL_INFO) + 256];
        std::memset(buffer, 0, sizeof buffer);
        SYMBOL_INFO* symbol = reinterpret_cast<SYMBOL_INFO*>(buffer);
        symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
        symbol->MaxNameLen = 255;
        DWORD64 displacement = 0;
        const char* name = SymFromAddr(process, pc, &displacement, symbol) ? symbol->Name : "?";
        IMAGEHLP_LINE64 line = {};
        line.SizeOfStruct = sizeof line;
        DWORD line_displacement = 0;
        if (SymGetLineFromAddr64(process, pc, &line_displacement, &line))
            std::fprintf(stderr, "  %s  %s:%lu\n", name, line.FileName, static_cast<unsigned long>(line.LineNumber));
        else
            std::fprintf(stderr, "  %s+0x%llx\n", name, static_cast<unsigned long long>(displacement));
    }
    std::fflush(stderr);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void install_crash_handler()
{
    // Room on the stack for the report when the stack itself overflowed.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    SetUnhandledExceptionFilter(crash_filter);
}

#else

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <execinfo.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int crash_max_frames = 32;
// Room for the handler's frames above the faulting one.
constexpr int crash_trace_size = crash_max_frames + 16;
const int crash_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// A stack overflow leaves no stack to report it on.
alignas(16) unsigned char crash_stack[256 * 1024];

// Everything the handler needs exists before any crash: it may run inside
// malloc or with a stdio lock held, so it allocates nothing, takes no lock
// and writes with write(2) only. It runs once (SA_RESETHAND), so its buffers
// can be static.

// backtrace_symbols_fd names a frame into this pipe, as
// "object(symbol+0xoffset)[0xaddress]", and the handler reads it back. Both
// ends never block, so a name longer than the pipe is cut, not waited on.
int crash_names[2] = {-1, -1};
char crash_symbol_line[4096];
char crash_demangled[1024];
char crash_out[1536];
size_t crash_out_len;

void crash_flush()
{
    size_t done = 0;
    while (done < crash_out_len) {
        ssize_t n = write(STDERR_FILENO, crash_out + done, crash_out_len - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    crash_out_len = 0;
}

void crash_put(const char* text, size_t max = SIZE_MAX)
{
    for (size_t i = 0; i < max && text[i]; ++i) {
        if (crash_out_len == sizeof crash_out)
            crash_flush();
        crash_out[crash_out_len++] = text[i];
    }
}

void crash_put_hex(uint64_t v, int min_digits)
{
    char digits[17];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[v & 15];
        v >>= 4;
    } while (v || n < min_digits);
    char text[17];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = 0;
    crash_put(text);
}

void crash_put_code(unsigned long code)
{
    // Upper case, as the Windows report prints it.
    char text[9];
    for (int i = 7; i >= 0; --i, code >>= 4)
        text[i] = "0123456789ABCDEF"[code & 15];
    text[8] = 0;
    crash_put(text);
}

// The code the same fault has on Windows, so that reports read alike everywhere.
unsigned long crash_code(int sig, int code)
{
    switch (sig) {
    case SIGSEGV:
        return 0xC0000005ul; // access violation
    case SIGBUS:
        return code == BUS_ADRALN ? 0x80000002ul : 0xC0000006ul; // misalignment, in-page error
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? 0xC0000096ul : 0xC000001Dul;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return 0xC0000094ul;
        case FPE_INTOVF: return 0xC0000095ul;
        case FPE_FLTDIV: return 0xC000008Eul;
        case FPE_FLTOVF: return 0xC0000091ul;
        case FPE_FLTUND: return 0xC0000093ul;
        case FPE_FLTRES: return 0xC000008Ful;
        case FPE_FLTSUB: return 0xC000008Cul;
        default: return 0xC0000090ul; // invalid operation
        }
    case SIGABRT:
        return 0x40000015ul; // fatal application exit
    default:
        return 0;
    }
}

// The address of the instruction that faulted (not the data address of an
// access violation).
void* crash_pc([[maybe_unused]] int sig, [[maybe_unused]] const siginfo_t* info, void* context)
{
    [[maybe_unused]] const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__linux__) && defined(__x86_64__)
    return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__linux__) && defined(__i386__)
    return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__linux__) && defined(__aarch64__)
    return reinterpret_cast<void*>(uc->uc_mcontext.pc);
#else
    return sig == SIGILL || sig == SIGFPE ? info->si_addr : nullptr;
#endif
}

// The exported symbol containing pc and pc's distance from it; false when
// there is none.
bool crash_lookup(void* pc, const char** name, uint64_t* displacement)
{
    if (crash_names[0] < 0)
        return false;
    backtrace_symbols_fd(&pc, 1, crash_names[1]);
    size_t n = 0;
    for (;;) {
        char discard[256];
        bool room = n < sizeof crash_symbol_line - 1;
        ssize_t got = room ? read(crash_names[0], crash_symbol_line + n, sizeof crash_symbol_line - 1 - n)
                           : read(crash_names[0], discard, sizeof discard);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (room)
            n += static_cast<size_t>(got);
    }
    crash_symbol_line[n] = 0;
    // The object's path may hold anything; the part in parentheses is the
    // last one before the address.
    char* open = nullptr;
    char* close = nullptr;
    for (char* c = crash_symbol_line; *c && *c != '\n'; ++c) {
        if (*c == '(')
            open = c;
        else if (*c == ')' && open)
            close = c;
    }
    if (!open || !close || close < open)
        return false;
    char* plus = nullptr;
    for (char* c = open + 1; c < close; ++c)
        if (*c == '+')
            plus = c;
    // "(+0x...)" is an offset into an object without a symbol; "-0x..." an
    // address below its symbol.
    if (!plus || plus == open + 1 || plus[1] != '0' || plus[2] != 'x')
        return false;
    uint64_t d = 0;
    for (char* c = plus + 3; c < close; ++c) {
        int v = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10 : -1;
        if (v < 0)
            return false;
        d = d << 4 | static_cast<uint64_t>(v);
    }
    *plus = 0;
    *name = open + 1;
    *displacement = d;
    return true;
}

// A caller's frame holds the return address, which lies past the end of a
// function whose last instruction is the call (to abort, say): its name is
// looked up one byte back.
void crash_print_frame(void* pc, bool is_return_address)
{
    const char* name = "?";
    uint64_t displacement = 0;
    void* at = is_return_address ? static_cast<char*>(pc) - 1 : pc;
    if (crash_lookup(at, &name, &displacement)) {
        displacement += is_return_address ? 1 : 0;
        if (crash_demangle(name, crash_demangled, sizeof crash_demangled))
            name = crash_demangled;
    }
    crash_put("  ");
    crash_put(name, 255);
    crash_put("+0x");
    crash_put_hex(displacement, 1);
    crash_put("\n");
}

void crash_handler(int sig, siginfo_t* info, void* context)
{
    int saved_errno = errno;
    void* pc = crash_pc(sig, info, context);
    crash_put("\n*** crash: exception ");
    crash_put_code(crash_code(sig, info->si_code));
    crash_put(" at 0x");
    crash_put_hex(reinterpret_cast<uintptr_t>(pc), 1);
    crash_put("\n");
    crash_flush();

    // The trace starts inside this handler and the signal trampoline; the
    // report starts at the faulting instruction.
    void* trace[crash_trace_size];
    int n = backtrace(trace, crash_trace_size);
    int first = -1;
    for (int i = 0; i < n; ++i) {
        if (trace[i] == pc) {
            first = i;
            break;
        }
    }
    if (first < 0) {
        // The unwinder could not get past the fault (a jump to address 0,
        // for instance): report the faulting address alone.
        crash_print_frame(pc, false);
    } else {
        for (int i = first; i < n && i - first < crash_max_frames; ++i)
            crash_print_frame(trace[i], i > first);
    }
    crash_flush();
    errno = saved_errno;

    // The handler was reset to the default on entry; the signal, blocked
    // until the handler returns, ends the process as it would have without
    // the report.
    raise(sig);
}

bool crash_nonblocking(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    return flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

} // namespace

void install_crash_handler()
{
    // backtrace loads its unwinder on first use, and backtrace_symbols_fd
    // its symbol lookup: do both now rather than in the handler.
    void* warm[1];
    int n = backtrace(warm, 1);
    if (crash_names[0] < 0 && pipe(crash_names) == 0) {
        if (!crash_nonblocking(crash_names[0]) || !crash_nonblocking(crash_names[1])) {
            close(crash_names[0]);
            close(crash_names[1]);
            crash_names[0] = crash_names[1] = -1;
        } else {
            const char* name;
            uint64_t displacement;
            if (n > 0)
                crash_lookup(warm[0], &name, &displacement);
        }
    }

    stack_t ss = {};
    ss.ss_sp = crash_stack;
    ss.ss_size = sizeof crash_stack;
    sigaltstack(&ss, nullptr);

    struct sigaction sa = {};
    sa.sa_sigaction = crash_handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : crash_signals)
        sigaction(sig, &sa, nullptr);
}

#endif
