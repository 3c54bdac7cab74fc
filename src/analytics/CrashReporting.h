#pragma once
// The crash-reporting kit and its start-up component. The kit checks its
// dependencies asynchronously and, once switched on, writes a small report
// into the data folder when the process dies of a fatal signal.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/Component.h"

namespace analytics {

class CrashReportingKit {
public:
    enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing,
                                  UnavailablePermission, UnavailableUpdating, UnavailableOther };
    enum class LogLevel { Verbose, Debug, Info, Warning, Error };
    struct App {
        std::string name;
        std::string projectId;
    };

    virtual ~CrashReportingKit() = default;
    virtual void SetLogLevel(LogLevel level) = 0;
    // `done` may run on any thread.
    virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual App DefaultApp() const = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;

    static const char* StatusName(DependencyStatus status);
    // The process's kit, installed by the app; none: the kit is missing.
    static std::shared_ptr<CrashReportingKit>& Current();
};

// Writes "<data folder>/crash_report.txt" from a fatal-signal handler, with
// async-signal-safe calls only, then hands the signal to the handler that was
// there before (the default one ends the process). One reporter at a time.
class LocalCrashReporter final : public CrashReportingKit {
public:
    static constexpr const char* kReportName = "/crash_report.txt";

    LocalCrashReporter(std::string dataFolder, App app);
    ~LocalCrashReporter() override;

    void SetLogLevel(LogLevel level) override { level_ = level; }
    // Available when the data folder is writable.
    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    App DefaultApp() const override { return app_; }
    // On: the handler is installed for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT;
    // off puts the earlier handlers back.
    void SetAnalyticsCollectionEnabled(bool enabled) override;

    bool installed() const { return installed_; }
    std::string reportPath() const { return dataFolder_ + kReportName; }

private:
    std::string dataFolder_;
    App app_;
    LogLevel level_ = LogLevel::Info;
    bool installed_ = false;
};

class ZFireBaseSetup : public engine::Component {
public:
    // Process-wide: the kit became ready.
    static std::atomic<bool> zFBRready;

    // The kit's application, once it is ready (set from the kit's thread).
    std::optional<CrashReportingKit::App> app() const;

protected:
    void Start() override;

private:
    struct Shared {
        mutable std::mutex lock;
        std::optional<CrashReportingKit::App> app;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace analytics
