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
    SetUnhandledExceptionFilter(crash_filter);
}

#else

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <ucontext.h>

namespace {

constexpr int crash_max_frames = 32;
// Room for the handler's frames above the faulting one.
constexpr int crash_trace_size = crash_max_frames + 16;
const int crash_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
// A stack overflow leaves no stack to report it on.
alignas(16) unsigned char crash_stack[256 * 1024];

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

void crash_print_frame(void* pc)
{
    const char* name = "?";
    unsigned long long displacement = 0;
    char* demangled = nullptr;
    Dl_info where;
    if (dladdr(pc, &where) && where.dli_sname) {
        int status = 0;
        demangled = abi::__cxa_demangle(where.dli_sname, nullptr, nullptr, &status);
        name = demangled ? demangled : where.dli_sname;
        displacement = reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(where.dli_saddr);
    }
    std::fprintf(stderr, "  %.255s+0x%llx\n", name, displacement);
    std::free(demangled);
}

void crash_handler(int sig, siginfo_t* info, void* context)
{
    void* pc = crash_pc(sig, info, context);
    std::fprintf(stderr, "\n*** crash: exception %08lX at %p\n", crash_code(sig, info->si_code), pc);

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
        crash_print_frame(pc);
    } else {
        for (int i = first; i < n && i - first < crash_max_frames; ++i)
            crash_print_frame(trace[i]);
    }
    std::fflush(stderr);

    // The handler was reset to the default on entry; the signal ends the
    // process as it would have without the report.
    std::raise(sig);
}

} // namespace

void install_crash_handler()
{
    // backtrace loads its unwinder on first use; do that now rather than in
    // the handler.
    void* warm[1];
    backtrace(warm, 1);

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
