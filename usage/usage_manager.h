#pragma once
// The usage manager: asks for the user's consent when no answer is stored, keeps the session's report
// from start-up to exit, hands the stored report to the collector on a thread of its own when the
// collection interval has passed, and merges the session into the report file at exit.
//
// The shell calls, on the main thread: CheckConsent (start-up, with the splash window) and, when it
// answers true, BeginSession; EndSession at exit; the counters below wherever a use is counted.
//
// The report file is written by the session end and, after a successful hand-over, by the hand-over
// thread. One lock orders the two, and the session end first asks the thread to stop and waits for it
// (bounded): once the session end has taken the file, the thread never writes it again, so no session
// is lost and no file is torn.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/registry/registry_store.h"
#include "settings/product_registry.h"
#include "usage/usage_consent.h"
#include "usage/usage_report.h"
#include "usage/usage_transport.h"

class QWidget;

// Answers of the consent dialog.
enum : int { kUsageEndStartup = 0, kUsageRemindLater = 1, kUsageConsentYes = 2, kUsageConsentNo = 3 };

class CQssUsageReportManagerBase : public IUsageConsent {
public:
    explicit CQssUsageReportManagerBase(CRegistry& registry);
    // Asks a running hand-over to stop and waits for it (bounded); one that does not end in time is left
    // to end on its own and never writes the file afterwards.
    virtual ~CQssUsageReportManagerBase();
    CQssUsageReportManagerBase(const CQssUsageReportManagerBase&) = delete;
    CQssUsageReportManagerBase& operator=(const CQssUsageReportManagerBase&) = delete;

    // What belongs to the program.
    virtual int GetReportFileNumber() const = 0;
    virtual std::uint32_t GetProductNumber() const = 0;
    virtual std::string GetRegistryKey() const = 0;
    // The folder of this user's report file; empty when the user has none (nothing is then written).
    virtual std::string GetReportFolder() = 0;
    // Where an earlier release kept the report file, when anywhere: its sessions are taken over once.
    virtual std::string GetEarlierReportFolder() { return std::string(); }
    virtual std::string GetPlatformName() const = 0;
    virtual void AddCustomValues(Qs::CQsUsageReport& report) = 0;
    virtual int ShowConsentDialog() = 0;

    // The machine's architecture ("x86_64") and the kernel's major version ("6").
    virtual std::string GetArchitecture() const;
    virtual std::string GetSystemMajorVersion() const;
    // Seconds since 1970-01-01 UTC.
    virtual std::int64_t CurrentTime() const;
    // The transport of a hand-over: HTTP to the machine setting "UsageReportAddress" (none: no traffic,
    // and the hand-over fails). Made on the main thread, used on the hand-over thread.
    virtual std::unique_ptr<Qs::IUsageTransport> CreateTransport();

    // Start-up: reads the stored answer and, when there is none, asks with the dialog while the window
    // (may be null) is hidden. False only when the start-up must end.
    bool CheckConsent(QWidget* window);
    // The stored answer (1 or 0), or -1 when none can be read.
    int ReadConsent();
    bool WriteConsent(bool allowed);
    // Stores the answer; false also ends collecting for the rest of the run, true takes effect at the
    // next start.
    void SetConsent(bool allowed) override;
    bool IsCollecting() override { return m_collecting; }

    // Fills the session report and starts the hand-over when it is due; nothing when not collecting.
    void BeginSession();
    // Stops a running hand-over, then merges the session into the report file (once); nothing is written
    // when not collecting.
    void EndSession();
    // Add to the session report when there is one (whether or not collecting still runs).
    void IncrementSessionCounter(const std::string& name);
    void AddSessionCustomValue(const std::string& value, const std::string& name);

    // "<report folder>/UsageReport_<file number>_<product number>.rpt"; empty without a report folder.
    std::string GetReportFilePath();
    // The same name in the earlier report folder; empty without one.
    std::string GetEarlierReportFilePath();
    // The login text "<platform>::<architecture>::<major version>".
    std::string GetPlatformText() const;
    const Qs::CQsUsageReport* SessionReport() const { return m_session.get(); }
    // True while a hand-over thread runs.
    bool IsSending() const;

protected:
    CRegistry& Registry() { return m_registry; }
    // Reads a 32-bit machine value under the product key.
    bool ReadMachineDword(const std::string& name, std::uint32_t& value);
    // How long the session end and the destructor wait for a hand-over to stop.
    std::chrono::milliseconds m_stopWait{5000};

private:
    struct SSendShared;
    // Loads the user's report file; while the user has none, the report an earlier release left in its
    // folder, when it is the user's own (a regular file the user owns, no link), which is then saved
    // as the user's file.
    bool LoadReportFile(Qs::CQsUsageReport& report);
    // Removes the earlier release's report once the user's file holds its sessions.
    void RemoveEarlierReport();
    void StartHandOverWhenDue();
    // Asks the thread to stop, waits up to m_stopWait, then joins it or leaves it to end on its own.
    void StopHandOver();
    static void RunHandOver(std::shared_ptr<SSendShared> shared, std::unique_ptr<Qs::CQsUsageReport> report,
                            std::unique_ptr<Qs::IUsageTransport> transport, std::int64_t now);

    CRegistry& m_registry;
    std::unique_ptr<Qs::CQsUsageReport> m_session;
    bool m_collecting = false;
    bool m_ask = false;
    bool m_handOverStarted = false;    // at most one hand-over per run
    bool m_tookEarlierReport = false;  // the user's file is to hold the earlier release's report
    std::thread m_sendThread;
    std::shared_ptr<SSendShared> m_shared;
};

// This program's usage manager: its product key, report folders, platform, custom values and consent
// dialog. The report file lies in the folder of the user's settings file, which only that user writes;
// earlier releases kept it in the data folder, which every user of the machine shares.
class CQssUsageReportManager : public CQssUsageReportManagerBase {
public:
    static constexpr std::uint32_t kProductNumber = 301;

    explicit CQssUsageReportManager(CRegistry& registry = CRegistry::Instance());

    // The program's manager, made on first use; it lives for the whole run.
    static CQssUsageReportManager& GetInstance();

    // The open library's release and second header number, for the custom value "LibVer"; set by the
    // shell before BeginSession.
    void SetLibraryNumbers(int release, int build);

    int GetReportFileNumber() const override { return 99999; }
    std::uint32_t GetProductNumber() const override { return kProductNumber; }
    std::string GetRegistryKey() const override;
    std::string GetReportFolder() override;
    std::string GetEarlierReportFolder() override;
    std::string GetPlatformName() const override { return "Linux"; }
    void AddCustomValues(Qs::CQsUsageReport& report) override;
    int ShowConsentDialog() override;

private:
    static void CreateInstance();

    CProductSettings m_settings;
    int m_libraryRelease = 0;
    int m_libraryBuild = 0;
};

// Counters of the user interface: each adds 1 to the named counter of the session report of the program's
// manager when there is one.
void CountUsage(const std::string& name);
// Tabs 0, 1 and 2 count "File", "Single" and "Compare"; other indexes count nothing.
void CountViewModeUsage(int tabIndex);
// "Obj::<title>::<name>" of a shown object's header record.
void CountObjectUsage(const std::string& title, const std::string& name);
