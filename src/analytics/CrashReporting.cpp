/*
 * Turns a fatal signal into a small text report and arranges for that at start-up.
 * SetAnalyticsCollectionEnabled fills static buffers with the report path and header line, then
 * installs OnFatalSignal, which reads them when the process is dying. ZFireBaseSetup::Start drives
 * the order: it takes the current kit, has it check its dependencies and, on Available, stores the
 * app, raises zFBRready and switches collection on. The buffers and the saved handlers belong to
 * the process, not to a reporter object, which is why only one reporter may be installed at a
 * time.
 */
#include "analytics/CrashReporting.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "engine/Debug.h"

namespace analytics {

namespace {

constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler needs, prepared before it can run.
char gReportPath[4096];
char gHeader[512];
std::size_t gHeaderLength = 0;
// Gives the handler room to run when the normal stack is used up, as after runaway recursion.
// sigaltstack applies to the thread that calls it, here the one that enables collection.
alignas(16) char gAltStack[64 * 1024];
// The handlers found at install (a sanitizer's, say): each fatal signal goes on to them.
struct sigaction gPrevious[kSignals.size()];

// The slot is the signal's place in kSignals, and gPrevious uses the same order. The fallback 0 is
// not reached from the handler, which is installed for the listed signals alone.
std::size_t SignalSlot(int signal) {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (kSignals[i] == signal) return i;
    }
    return 0;
}

// write may take fewer bytes than offered, so the loop goes on from where it stopped. An error
// ends it quietly, as a dying process has nobody to tell.
void WriteAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w <= 0) return;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    const int fd = ::open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        WriteAll(fd, gHeader, gHeaderLength);
        char line[32] = "signal ";
        std::size_t n = 7;
        char digits[12];
        std::size_t d = 0;
        // Converted by hand because printf-style calls are not async-signal-safe. Digits come out
        // lowest first: 10 is stored as '0', '1' and copied back in reverse as "10". Seven
        // letters, at most twelve digits and the newline fit the 32 bytes.
        for (int s = signal; s > 0 && d < sizeof digits; s /= 10) digits[d++] = static_cast<char>('0' + s % 10);
        if (d == 0) digits[d++] = '0';
        while (d > 0) line[n++] = digits[--d];
        line[n++] = '\n';
        WriteAll(fd, line, n);
        void* frames[64];
        const int count = ::backtrace(frames, 64);  // preloaded at install: no allocation now
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // Once only: the handler found before takes over. A fault comes back when
    // the faulting instruction runs again; a sent signal is sent again.
    ::sigaction(signal, &gPrevious[SignalSlot(signal)], nullptr);
    // On Linux a si_code of zero or less marks a signal sent by a process, as abort does, which
    // would not recur on return. The signal is blocked while this handler runs, so the raised one
    // arrives after it returns, at the restored handler.
    if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

}  // namespace

const char* CrashReportingKit::StatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators; with no default case, the compiler can warn
    // when a new status is left out.
    return "UnavailableOther";
}

// Returned by reference so the app can assign the kit through it. Until then it is null, and Start
// logs UnavailableMissing.
std::shared_ptr<CrashReportingKit>& CrashReportingKit::Current() {
    static std::shared_ptr<CrashReportingKit> kit;
    return kit;
}

LocalCrashReporter::LocalCrashReporter(std::string dataFolder, App app)
    : dataFolder_(std::move(dataFolder)), app_(std::move(app)) {}

LocalCrashReporter::~LocalCrashReporter() { SetAnalyticsCollectionEnabled(false); }

// Answers before returning, on the caller's thread. The empty folder is tested first, since its
// report path would otherwise point at the file system's root.
void LocalCrashReporter::CheckDependencies(std::function<void(DependencyStatus)> done) {
    DependencyStatus status = DependencyStatus::Available;
    if (dataFolder_.empty()) {
        status = DependencyStatus::UnavailableMissing;
    } else if (::access(dataFolder_.c_str(), W_OK) != 0) {
        status = DependencyStatus::UnavailablePermission;
    } else if (reportPath().size() >= sizeof gReportPath) {
        status = DependencyStatus::UnavailableInvalid;
    }
    if (done) done(status);
}

void LocalCrashReporter::SetAnalyticsCollectionEnabled(bool enabled) {
    // Enabling twice would save OnFatalSignal itself into gPrevious, and the handler would then
    // hand the signal back to itself without end.
    if (enabled == installed_) return;
    if (!enabled) {
        for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
        installed_ = false;
        return;
    }
    const std::string path = reportPath();
    // The terminator needs a byte too: a path of 4095 characters fits, one of 4096 leaves the
    // reporter uninstalled.
    if (path.size() >= sizeof gReportPath) return;
    std::memcpy(gReportPath, path.c_str(), path.size() + 1);
    const std::string header = "crash report: " + app_.name + " | " + app_.projectId + "\n";
    gHeaderLength = std::min(header.size(), sizeof gHeader);
    std::memcpy(gHeader, header.data(), gHeaderLength);
    void* warmUp[1];
    ::backtrace(warmUp, 1);  // loads the unwinder now, outside any handler
    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_SIGINFO;
    // Comes last because a signal may arrive right after it, and the handler then needs the path,
    // header and alternate stack in place.
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &gPrevious[i]);
    installed_ = true;
}

std::atomic<bool> ZFireBaseSetup::zFBRready{false};

std::optional<CrashReportingKit::App> ZFireBaseSetup::app() const {
    std::lock_guard lock(shared_->lock);
    return shared_->app;
}

void ZFireBaseSetup::Start() {
    std::shared_ptr<CrashReportingKit> kit = CrashReportingKit::Current();
    if (!kit) {
        engine::Debug::LogError(std::string("ZFireBaseSetup: Could not resolve all dependencies: ") +
                                CrashReportingKit::StatusName(CrashReportingKit::DependencyStatus::UnavailableMissing));
        return;
    }
    kit->SetLogLevel(CrashReportingKit::LogLevel::Debug);
    // The answer may come after the component is gone. The weak pointer lets the callback skip
    // storing the app then, while the captured kit stays alive.
    std::weak_ptr<Shared> shared = shared_;
    kit->CheckDependencies([kit, shared](CrashReportingKit::DependencyStatus status) {
        if (status != CrashReportingKit::DependencyStatus::Available) {
            engine::Debug::LogError(std::string("ZFireBaseSetup: Could not resolve all dependencies: ") +
                                    CrashReportingKit::StatusName(status));
            return;
        }
        const CrashReportingKit::App app = kit->DefaultApp();
        if (auto s = shared.lock()) {
            std::lock_guard lock(s->lock);
            s->app = app;
        }
        // Raised after the app is stored, so the flag does not run ahead of app().
        zFBRready = true;
        engine::Debug::Log("ZFireBaseSetup: READY FOR ACTION: " + app.name + " | " + app.projectId);
        kit->SetAnalyticsCollectionEnabled(true);
    });
}

}  // namespace analytics
