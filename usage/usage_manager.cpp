#include "usage/usage_manager.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "settings/product_texts.h"
#include "usage/report_file.h"
#include "usage/usage_dialog.h"
#include "usage/usage_registry.h"
#include "usage/workstation_guid.h"

namespace {

constexpr char kConsentValue[] = "QSCOLLECTUSAGE";
constexpr char kIntervalValue[] = "DataCollectionInterval";
constexpr char kUncompressedValue[] = "DataCollectionUncompressed";
constexpr char kAddressValue[] = "UsageReportAddress";
constexpr std::int64_t kDefaultIntervalDays = 14;
constexpr std::int64_t kSecondsPerDay = 86400;
// A first report file is dated back 13 days, so that with the default interval the first hand-over
// comes at the first start a day or more after the first session.
constexpr std::int64_t kFirstFileBackDating = 13 * kSecondsPerDay;

// The report file keeps times as unsigned 32-bit seconds; within that range the stored bits are taken as
// unsigned, so intervals stay right after 2038.
std::int32_t StoredTime(std::int64_t seconds) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds));
}
std::int64_t TimeOfStored(std::int32_t stored) { return static_cast<std::uint32_t>(stored); }

}  // namespace

// What the manager and its hand-over thread share; the thread keeps it alive when it outlives the manager.
struct CQssUsageReportManagerBase::SSendShared {
    std::atomic<bool> stop{false};
    std::mutex fileLock;      // held while either side writes the report file
    bool fileClosed = false;  // set under fileLock by the session end: the thread writes no more
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
};

CQssUsageReportManagerBase::CQssUsageReportManagerBase(CRegistry& registry)
    : m_registry(registry), m_shared(std::make_shared<SSendShared>()) {}

CQssUsageReportManagerBase::~CQssUsageReportManagerBase() {
    StopHandOver();
    const std::lock_guard<std::mutex> lock(m_shared->fileLock);
    m_shared->fileClosed = true;
}

std::string CQssUsageReportManagerBase::GetArchitecture() const {
    utsname names{};
    return uname(&names) == 0 ? std::string(names.machine) : std::string("unknown");
}

std::string CQssUsageReportManagerBase::GetSystemMajorVersion() const {
    utsname names{};
    if (uname(&names) != 0) return "0";
    std::string release(names.release);
    const std::size_t digits = std::min(release.find_first_not_of("0123456789"), release.size());
    return digits > 0 ? release.substr(0, digits) : std::string("0");
}

std::int64_t CQssUsageReportManagerBase::CurrentTime() const {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::unique_ptr<Qs::IUsageTransport> CQssUsageReportManagerBase::CreateTransport() {
    SRegValue address;
    std::string text;
    if (Qs::ReadRegistryValue(m_registry, Qs::EUsageRoot::LocalMachine, GetRegistryKey(), kAddressValue,
                              address) &&
        address.type == ERegType::String) {
        text = address.text;
    }
    return std::make_unique<Qs::CHttpUsageTransport>(text);
}

bool CQssUsageReportManagerBase::ReadMachineDword(const std::string& name, std::uint32_t& value) {
    return Qs::ReadRegistryDword(m_registry, Qs::EUsageRoot::LocalMachine, GetRegistryKey(), name, value);
}

// ---------------------------------------------------------------------------------------------------
// Consent

int CQssUsageReportManagerBase::ReadConsent() {
    std::uint32_t value = 0;
    if (!Qs::ReadRegistryDword(m_registry, Qs::EUsageRoot::CurrentUser, GetRegistryKey(), kConsentValue,
                               value))
        return -1;
    return static_cast<int>(value);
}

bool CQssUsageReportManagerBase::WriteConsent(bool allowed) {
    return Qs::WriteRegistryDword(m_registry, Qs::EUsageRoot::CurrentUser, GetRegistryKey(), kConsentValue,
                                  allowed ? 1 : 0);
}

void CQssUsageReportManagerBase::SetConsent(bool allowed) {
    static_cast<void>(WriteConsent(allowed));  // an answer that cannot be stored is asked for again
    if (!allowed) m_collecting = false;
}

bool CQssUsageReportManagerBase::CheckConsent(QWidget* window) {
    m_collecting = false;
    const int value = ReadConsent();
    m_ask = value == -1;
    if (!m_ask) m_collecting = value != 0;

    const bool hide = m_ask && window && window->isVisible();
    if (hide) window->hide();
    bool result = true;
    if (m_ask) {
        m_ask = false;
        switch (ShowConsentDialog()) {
        case kUsageEndStartup:
            m_collecting = false;
            result = false;
            break;
        case kUsageRemindLater:
            m_collecting = false;
            break;
        case kUsageConsentYes:
            m_collecting = true;
            static_cast<void>(WriteConsent(true));
            break;
        case kUsageConsentNo:
            m_collecting = false;
            static_cast<void>(WriteConsent(false));
            break;
        default:
            break;
        }
    }
    if (hide) window->show();
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Session

std::string CQssUsageReportManagerBase::GetPlatformText() const {
    return GetPlatformName() + "::" + GetArchitecture() + "::" + GetSystemMajorVersion();
}

namespace {

std::string ReportFileIn(const std::string& folder, int fileNumber, std::uint32_t product) {
    if (folder.empty()) return std::string();  // never a file in the root or the working folder
    const char* separator = folder.back() == '/' ? "" : "/";
    return Qs::FormatText("%s%sUsageReport_%d_%u.rpt", folder.c_str(), separator, fileNumber, product);
}

// A regular file of this user's own at the path itself (a link is nobody's file here).
bool IsOwnRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid();
}

}  // namespace

std::string CQssUsageReportManagerBase::GetReportFilePath() {
    return ReportFileIn(GetReportFolder(), GetReportFileNumber(), GetProductNumber());
}

std::string CQssUsageReportManagerBase::GetEarlierReportFilePath() {
    return ReportFileIn(GetEarlierReportFolder(), GetReportFileNumber(), GetProductNumber());
}

bool CQssUsageReportManagerBase::LoadReportFile(Qs::CQsUsageReport& report) {
    report.path = GetReportFilePath();
    if (report.path.empty()) return false;
    if (report.Load()) return true;
    struct stat info {};
    if (::lstat(report.path.c_str(), &info) == 0 || errno != ENOENT)
        return false;  // the user's own, damaged: replaced
    // Another user's file, or a link, in a folder that others write is none of this user's sessions.
    const std::string earlier = GetEarlierReportFilePath();
    std::error_code ec;
    if (!IsOwnRegularFile(earlier) || std::filesystem::equivalent(earlier, report.path, ec)) return false;
    const std::string own = report.path;
    report.path = earlier;
    const bool loaded = report.Load();
    report.path = own;
    if (loaded) m_tookEarlierReport = true;
    return loaded;
}

void CQssUsageReportManagerBase::RemoveEarlierReport() {
    if (!std::exchange(m_tookEarlierReport, false)) return;
    const std::string earlier = GetEarlierReportFilePath();
    if (IsOwnRegularFile(earlier)) static_cast<void>(::unlink(earlier.c_str()));
}

void CQssUsageReportManagerBase::BeginSession() {
    if (!m_collecting) return;
    if (!m_session) m_session = std::make_unique<Qs::CQsUsageReport>();
    Qs::CQsWorkstationGUID guid;
    static_cast<void>(guid.Load(m_registry, GetRegistryKey()));  // without the key, a new GUID each start
    m_session->product = GetProductNumber();
    m_session->guid = guid.GetText();
    m_session->AddLogin(GetPlatformText(), StoredTime(CurrentTime()));
    AddCustomValues(*m_session);
    StartHandOverWhenDue();
}

void CQssUsageReportManagerBase::StartHandOverWhenDue() {
    if (!m_collecting || m_handOverStarted) return;
    auto report = std::make_unique<Qs::CQsUsageReport>();
    if (!LoadReportFile(*report)) return;  // a first run has no file yet

    std::int64_t interval = kDefaultIntervalDays;
    std::uint32_t days = 0;
    if (ReadMachineDword(kIntervalValue, days))
        interval = std::min<std::int64_t>(interval, static_cast<std::int32_t>(days));
    const std::int64_t now = CurrentTime();
    if (now - TimeOfStored(report->lastSend) < interval * kSecondsPerDay) return;

    m_handOverStarted = true;
    m_sendThread = std::thread(RunHandOver, m_shared, std::move(report), CreateTransport(), now);
}

void CQssUsageReportManagerBase::RunHandOver(std::shared_ptr<SSendShared> shared,
                                             std::unique_ptr<Qs::CQsUsageReport> report,
                                             std::unique_ptr<Qs::IUsageTransport> transport,
                                             std::int64_t now) {
    report->lastSend = StoredTime(now);
    std::vector<std::uint8_t> buffer;
    const bool delivered =
        transport && report->ToBuffer(buffer) && transport->Send(buffer.data(), buffer.size(), shared->stop);
    if (delivered) {
        // What was delivered leaves the file; a failed hand-over leaves it for the next start.
        const std::lock_guard<std::mutex> lock(shared->fileLock);
        if (!shared->fileClosed && report->Clear()) static_cast<void>(report->Save(true));
    }
    report.reset();
    transport.reset();
    const std::lock_guard<std::mutex> lock(shared->doneLock);
    shared->done = true;
    shared->doneSignal.notify_all();
}

bool CQssUsageReportManagerBase::IsSending() const {
    if (!m_sendThread.joinable()) return false;
    const std::lock_guard<std::mutex> lock(m_shared->doneLock);
    return !m_shared->done;
}

void CQssUsageReportManagerBase::StopHandOver() {
    if (!m_sendThread.joinable()) return;
    m_shared->stop = true;
    std::unique_lock<std::mutex> lock(m_shared->doneLock);
    const bool ended = m_shared->doneSignal.wait_for(lock, m_stopWait, [this] { return m_shared->done; });
    lock.unlock();
    if (ended) {
        m_sendThread.join();
    } else {
        m_sendThread.detach();  // it owns what it uses and will not write the file any more
    }
}

void CQssUsageReportManagerBase::EndSession() {
    StopHandOver();
    const std::lock_guard<std::mutex> lock(m_shared->fileLock);
    if (m_shared->fileClosed) return;  // the session is merged once
    m_shared->fileClosed = true;
    if (!m_collecting || !m_session) return;

    std::uint32_t uncompressed = 0;
    const bool compressed = !(ReadMachineDword(kUncompressedValue, uncompressed) && uncompressed == 1);
    Qs::CQsUsageReport file;
    if (LoadReportFile(file)) {
        if (file.guid != m_session->guid) file.guid = m_session->guid;
        if (file.Merge(*m_session) && file.Save(compressed)) RemoveEarlierReport();
    } else if (!file.path.empty()) {
        m_session->path = file.path;
        m_session->lastSend = StoredTime(CurrentTime() - kFirstFileBackDating);
        static_cast<void>(m_session->Save(compressed));
    }
}

void CQssUsageReportManagerBase::IncrementSessionCounter(const std::string& name) {
    if (m_session) m_session->IncrementCounter(name, 1);
}

void CQssUsageReportManagerBase::AddSessionCustomValue(const std::string& value, const std::string& name) {
    if (m_session) m_session->AddCustomValue(value, name, false);
}

// ---------------------------------------------------------------------------------------------------
// The program's manager

namespace {
CQssUsageReportManager* g_instance = nullptr;  // main thread only; lives for the whole run
}

CQssUsageReportManager::CQssUsageReportManager(CRegistry& registry)
    : CQssUsageReportManagerBase(registry), m_settings(registry) {}

void CQssUsageReportManager::CreateInstance() {
    delete g_instance;
    g_instance = new CQssUsageReportManager();
}

CQssUsageReportManager& CQssUsageReportManager::GetInstance() {
    if (!g_instance) CreateInstance();
    return *g_instance;
}

void CQssUsageReportManager::SetLibraryNumbers(int release, int build) {
    m_libraryRelease = release;
    m_libraryBuild = build;
}

std::string CQssUsageReportManager::GetRegistryKey() const { return GetProductRegistryKey(); }

std::string CQssUsageReportManager::GetReportFolder() {
    // Beside the user's settings, which only that user writes; a user scope that is not written (the
    // machine's own file) gives no folder of the user's.
    CRegistryFile& user = Registry().User();
    if (!user.IsWritable()) return std::string();
    const std::filesystem::path folder = std::filesystem::path(user.Path()).parent_path();
    return folder.is_absolute() ? folder.string() : std::string();
}

std::string CQssUsageReportManager::GetEarlierReportFolder() { return m_settings.GetDataFolder(); }

void CQssUsageReportManager::AddCustomValues(Qs::CQsUsageReport& report) {
    report.AddCustomValue("1", "HGRDataVer", false);
    report.AddCustomValue(Qs::FormatText("%d.%d.%d", 3, 0, 1), "HGRVer", false);
    report.AddCustomValue(GetLibraryVersionText(m_libraryRelease) + "/" + GetLibraryBuildText(m_libraryBuild),
                          "LibVer", false);
    report.AddCustomValue("No", "WinXP", false);  // no such system here
}

int CQssUsageReportManager::ShowConsentDialog() {
    CQssUsageDialog dialog;
    return dialog.DoModal();
}

// ---------------------------------------------------------------------------------------------------
// Counters of the user interface

void CountUsage(const std::string& name) {
    CQssUsageReportManager::GetInstance().IncrementSessionCounter(name);
}

void CountViewModeUsage(int tabIndex) {
    static constexpr const char* kTabCounters[] = {"File", "Single", "Compare"};
    if (tabIndex >= 0 && tabIndex < 3) CountUsage(kTabCounters[tabIndex]);
}

void CountObjectUsage(const std::string& title, const std::string& name) {
    CountUsage("Obj::" + title + "::" + name);
}
