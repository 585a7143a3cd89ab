#include "usage/usage_manager.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/qt_app.h"
#include "tests/support/temp_settings.h"
#include "tests/usage/local_http_server.h"
#include "usage/usage_registry.h"

using namespace Qs;

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kNow = 1700000000;  // 2023-11-14
constexpr std::int64_t kBackDating = 1123200;

// The collector seen by the fake transports of a test: what it was given and how it answers.
struct SCollector {
    enum class EMode { Answer, UntilStopped, UntilReleased };
    std::mutex lock;
    std::condition_variable signal;
    EMode mode = EMode::Answer;
    bool answer = true;
    bool released = false;
    int transportsGone = 0;
    std::vector<std::vector<std::uint8_t>> buffers;

    void Release() {
        const std::lock_guard<std::mutex> hold(lock);
        released = true;
        signal.notify_all();
    }
    // Waits (bounded) until the transports made so far are gone, that is their hand-over has ended.
    bool WaitForTransportsGone(int count) {
        std::unique_lock<std::mutex> hold(lock);
        return signal.wait_for(hold, std::chrono::seconds(20), [&] { return transportsGone >= count; });
    }
};

class CFakeTransport : public IUsageTransport {
public:
    explicit CFakeTransport(std::shared_ptr<SCollector> collector) : m_collector(std::move(collector)) {}
    ~CFakeTransport() override {
        const std::lock_guard<std::mutex> hold(m_collector->lock);
        ++m_collector->transportsGone;
        m_collector->signal.notify_all();
    }
    bool Send(const std::uint8_t* bytes, std::size_t size, const std::atomic<bool>& stop) override {
        std::unique_lock<std::mutex> hold(m_collector->lock);
        m_collector->buffers.emplace_back(bytes, bytes + size);
        m_collector->signal.notify_all();
        switch (m_collector->mode) {
        case SCollector::EMode::Answer:
            return m_collector->answer;
        case SCollector::EMode::UntilStopped:
            while (!stop) m_collector->signal.wait_for(hold, std::chrono::milliseconds(2));
            return false;
        case SCollector::EMode::UntilReleased:  // deaf to the stop request
            m_collector->signal.wait(hold, [&] { return m_collector->released; });
            return m_collector->answer;
        }
        return false;
    }

private:
    std::shared_ptr<SCollector> m_collector;
};

// The program's manager with a scripted consent dialog, a set clock and, when a collector is given,
// fake transports.
class CTestManager : public CQssUsageReportManager {
public:
    CTestManager(CRegistry& registry, std::int64_t now, std::shared_ptr<SCollector> collector)
        : CQssUsageReportManager(registry), now(now), m_collector(std::move(collector)) {}
    int ShowConsentDialog() override {
        ++dialogs;
        if (window) windowHiddenWhileAsking = !window->isVisible();
        return answer;
    }
    std::int64_t CurrentTime() const override { return now; }
    std::unique_ptr<IUsageTransport> CreateTransport() override {
        if (!m_collector) return CQssUsageReportManager::CreateTransport();
        return std::make_unique<CFakeTransport>(m_collector);
    }
    void SetStopWait(std::chrono::milliseconds wait) { m_stopWait = wait; }

    std::int64_t now;
    int answer = kUsageConsentYes;
    int dialogs = 0;
    QWidget* window = nullptr;
    bool windowHiddenWhileAsking = false;

private:
    std::shared_ptr<SCollector> m_collector;
};

// One start of the program: its view of the settings and its manager.
struct SStart {
    SStart(const CTempSettingsFolder& folder, std::int64_t now, std::shared_ptr<SCollector> collector)
        : registry(folder.MachinePath(), folder.UserPath()), manager(registry, now, std::move(collector)) {}
    CRegistry registry;
    CTestManager manager;
};

std::string JsonKey() {
    std::string key;
    for (char c : GetProductRegistryKey()) key += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return key;
}

class UsageManager : public ::testing::Test {
protected:
    void SetUp() override { SetMachine(""); }

    // The machine settings: the data folder and the given further members of the product key.
    void SetMachine(const std::string& members) {
        CTempSettingsFolder::Write(folder.MachinePath(), "{\"" + JsonKey() + "\": {\"DataPath\": \"" +
                                                             dataFolder + "\"" +
                                                             (members.empty() ? "" : ", ") + members + "}}");
    }
    void StoreConsent(std::uint32_t value) {
        CRegistry registry(folder.MachinePath(), folder.UserPath());
        ASSERT_TRUE(WriteRegistryDword(registry, EUsageRoot::CurrentUser, GetProductRegistryKey(),
                                       "QSCOLLECTUSAGE", value));
    }
    std::optional<SRegValue> Stored(const char* name) {
        CRegistry registry(folder.MachinePath(), folder.UserPath());
        return registry.User().Query(GetProductRegistryKey(), name);
    }
    // Each user's report lies beside that user's settings.
    std::string ReportPath() const { return folder.Path("user/UsageReport_99999_301.rpt"); }
    std::optional<CQsUsageReport> ReportFile() const {
        CQsUsageReport report;
        report.path = ReportPath();
        if (!report.Load()) return std::nullopt;
        return report;
    }
    // A report file last handed over at the given time, with one login at that time.
    void WriteReportFile(std::int64_t lastSend, const std::string& guid = "") const {
        CQsUsageReport report;
        report.path = ReportPath();
        report.lastSend = static_cast<std::int32_t>(static_cast<std::uint32_t>(lastSend));
        report.product = CQssUsageReportManager::kProductNumber;
        report.guid = guid;
        report.AddLogin("Linux::old::5", report.lastSend);
        ASSERT_TRUE(report.Save(true));
    }
    // A start that checks the consent and begins the session.
    std::unique_ptr<SStart> Begin(std::int64_t now) {
        auto start = std::make_unique<SStart>(folder, now, collector);
        start->manager.SetLibraryNumbers(12, 4);
        EXPECT_TRUE(start->manager.CheckConsent(nullptr));
        start->manager.BeginSession();
        return start;
    }
    std::string FileBytes() const { return CTempSettingsFolder::Read(ReportPath()); }

    CTempSettingsFolder folder;
    std::string dataFolder = folder.Path("data");
    std::shared_ptr<SCollector> collector = std::make_shared<SCollector>();
};

std::vector<std::int32_t> LoginTimes(const CQsUsageReport& report) {
    std::vector<std::int32_t> times;
    for (const auto& login : report.logins) times.insert(times.end(), login.times.begin(), login.times.end());
    return times;
}

std::string Architecture() {
    utsname names{};
    uname(&names);
    return names.machine;
}

TEST_F(UsageManager, FirstStartAsksCollectsAndWritesABackDatedFile) {
    auto first = Begin(kNow);
    CTestManager& m = first->manager;
    EXPECT_EQ(m.dialogs, 1);
    EXPECT_TRUE(m.IsCollecting());
    ASSERT_TRUE(Stored("QSCOLLECTUSAGE"));
    EXPECT_EQ(Stored("QSCOLLECTUSAGE")->number, 1u);
    EXPECT_FALSE(m.IsSending());  // no file, nothing to hand over
    EXPECT_TRUE(collector->buffers.empty());

    const CQsUsageReport* session = m.SessionReport();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->product, 301u);
    ASSERT_TRUE(Stored("QSID"));
    EXPECT_EQ(session->guid, Stored("QSID")->text);
    ASSERT_EQ(session->logins.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(session->logins[0].name, std::regex("Linux::" + Architecture() + "::[1-9][0-9]*")))
        << session->logins[0].name;
    EXPECT_EQ(session->logins[0].times, std::vector<std::int32_t>{kNow});
    std::vector<std::pair<std::string, std::vector<std::string>>> values;
    for (const auto& v : session->customValues) values.emplace_back(v.name, v.values);
    EXPECT_EQ(values,
              (std::vector<std::pair<std::string, std::vector<std::string>>>{
                  {"HGRDataVer", {"1"}}, {"HGRVer", {"3.0.1"}}, {"LibVer", {"012/4"}}, {"WinXP", {"No"}}}));

    m.EndSession();
    const std::string bytes = FileBytes();
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]) + 256u * static_cast<std::uint8_t>(bytes[1]),
              bytes.size() - 4);
    auto file = ReportFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lastSend, kNow - kBackDating);
    EXPECT_EQ(LoginTimes(*file), std::vector<std::int32_t>{kNow});
    first.reset();

    // A day later the interval of 14 days has passed: no dialog, and the file is handed over.
    auto second = Begin(kNow + kDay);
    EXPECT_EQ(second->manager.dialogs, 0);
    second->manager.EndSession();
    ASSERT_EQ(collector->buffers.size(), 1u);
    CQsUsageReport sent;
    ASSERT_TRUE(sent.FromBuffer(collector->buffers[0].data(), collector->buffers[0].size()));
    EXPECT_EQ(sent.lastSend, kNow + kDay);
    EXPECT_EQ(sent.guid, Stored("QSID")->text);
    EXPECT_EQ(LoginTimes(sent), std::vector<std::int32_t>{kNow});
    // What was handed over left the file; the second session is in it.
    file = ReportFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lastSend, kNow + kDay);
    EXPECT_EQ(LoginTimes(*file), std::vector<std::int32_t>{kNow + kDay});
    EXPECT_EQ(file->customValues.size(), 4u);
}

TEST_F(UsageManager, ConsentAnswers) {
    TestApplication();
    struct {
        int answer;
        bool result;
        bool collecting;
        std::optional<std::uint32_t> stored;
    } cases[] = {
        {kUsageEndStartup, false, false, std::nullopt},
        {kUsageRemindLater, true, false, std::nullopt},
        {kUsageConsentYes, true, true, 1u},
        {kUsageConsentNo, true, false, 0u},
        {7, true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        CTempSettingsFolder::Write(folder.UserPath(), "{}");
        QWidget splash;
        splash.show();
        SStart start(folder, kNow, collector);
        start.manager.answer = c.answer;
        start.manager.window = &splash;
        EXPECT_EQ(start.manager.CheckConsent(&splash), c.result) << c.answer;
        EXPECT_EQ(start.manager.dialogs, 1);
        EXPECT_TRUE(start.manager.windowHiddenWhileAsking);
        EXPECT_TRUE(splash.isVisible());
        EXPECT_EQ(start.manager.IsCollecting(), c.collecting) << c.answer;
        const auto stored = Stored("QSCOLLECTUSAGE");
        EXPECT_EQ(stored ? std::optional(stored->number) : std::nullopt, c.stored) << c.answer;

        // The next start asks again only when nothing was stored, and never hides the window otherwise.
        SStart next(folder, kNow, collector);
        next.manager.window = &splash;
        EXPECT_TRUE(next.manager.CheckConsent(&splash));
        EXPECT_EQ(next.manager.dialogs, c.stored ? 0 : 1) << c.answer;
        EXPECT_TRUE(splash.isVisible());
    }
}

TEST_F(UsageManager, RefusedOrWithdrawnConsentCollectsNothing) {
    StoreConsent(0);
    auto start = Begin(kNow);
    EXPECT_EQ(start->manager.dialogs, 0);
    EXPECT_FALSE(start->manager.IsCollecting());
    EXPECT_FALSE(start->manager.SessionReport());
    start->manager.IncrementSessionCounter("Print");
    start->manager.EndSession();
    EXPECT_FALSE(std::filesystem::exists(ReportPath()));

    // Given in the settings during the run: stored, and collecting begins at the next start.
    start->manager.SetConsent(true);
    EXPECT_EQ(Stored("QSCOLLECTUSAGE")->number, 1u);
    EXPECT_FALSE(start->manager.IsCollecting());

    // Withdrawn during a collecting run: stored, and the session end writes nothing.
    auto withdrawn = Begin(kNow);
    EXPECT_TRUE(withdrawn->manager.IsCollecting());
    withdrawn->manager.SetConsent(false);
    EXPECT_EQ(Stored("QSCOLLECTUSAGE")->number, 0u);
    EXPECT_FALSE(withdrawn->manager.IsCollecting());
    withdrawn->manager.EndSession();
    EXPECT_FALSE(std::filesystem::exists(ReportPath()));
}

TEST_F(UsageManager, HandOverWhenTheIntervalHasPassed) {
    constexpr std::int64_t k2038 = std::int64_t{1} << 31;
    struct {
        const char* interval;  // the machine value, or empty
        std::int64_t now;
        std::int64_t age;
        bool handedOver;
    } cases[] = {
        {"", kNow, 14 * kDay - 1, false},
        {"", kNow, 14 * kDay, true},
        {"\"DataCollectionInterval\": 0", kNow, 0, true},
        {"\"DataCollectionInterval\": 30", kNow, 14 * kDay, true},  // only shortens
        {"\"DataCollectionInterval\": 30", kNow, 14 * kDay - 1, false},
        {"\"DataCollectionInterval\": 3", kNow, 3 * kDay, true},
        {"\"DataCollectionInterval\": 3", kNow, 3 * kDay - 1, false},
        {"\"DataCollectionInterval\": -5", kNow, 0, true},
        {"\"DataCollectionInterval\": \"x\"", kNow, 14 * kDay - 1, false},  // too short for a number
        // Past 2038 the times no longer fit signed 32 bits; the interval still holds.
        {"", k2038 + 10 * kDay, 14 * kDay, true},
        {"", k2038 + 10 * kDay, 13 * kDay, false},
        {"", k2038 + 5, 14 * kDay, true},
        {"", k2038 + 20 * kDay, 14 * kDay, true},
        {"", k2038 + 20 * kDay, 13 * kDay, false},
        {"", (std::int64_t{1} << 32) - 100, 14 * kDay, true},
    };
    StoreConsent(1);
    for (const auto& c : cases) {
        SetMachine(c.interval);
        WriteReportFile(c.now - c.age);
        collector = std::make_shared<SCollector>();
        auto start = Begin(c.now);
        start->manager.EndSession();
        EXPECT_EQ(collector->buffers.size(), c.handedOver ? 1u : 0u)
            << c.interval << " at " << c.now << " age " << c.age;
    }
}

TEST_F(UsageManager, FileFormFollowsTheMachineSettingButAHandOverWritesItCompressed) {
    StoreConsent(1);
    struct {
        const char* setting;
        bool plain;
    } cases[] = {{"", false},
                 {"\"DataCollectionUncompressed\": 0", false},
                 {"\"DataCollectionUncompressed\": 2", false},
                 {"\"DataCollectionUncompressed\": 1", true}};
    for (const auto& c : cases) {
        SetMachine(c.setting);
        std::filesystem::remove(ReportPath());
        Begin(kNow)->manager.EndSession();
        EXPECT_EQ(FileBytes().substr(0, 1) == "{", c.plain) << c.setting;
        EXPECT_TRUE(ReportFile()) << c.setting;
    }
    // Plain form: a successful hand-over writes the file compressed again; the session end plain.
    auto start = Begin(kNow + kDay);
    ASSERT_TRUE(collector->WaitForTransportsGone(1));
    while (start->manager.IsSending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(FileBytes().substr(0, 1), "{");
    ASSERT_TRUE(ReportFile());
    EXPECT_TRUE(ReportFile()->logins.empty());
    EXPECT_EQ(ReportFile()->lastSend, kNow + kDay);
    start->manager.EndSession();
    EXPECT_EQ(FileBytes().substr(0, 1), "{");
}

TEST_F(UsageManager, FailedHandOverLeavesTheFileForTheNextStart) {
    StoreConsent(1);
    WriteReportFile(kNow - 20 * kDay);
    const std::string before = FileBytes();
    collector->answer = false;
    auto start = Begin(kNow);
    ASSERT_TRUE(collector->WaitForTransportsGone(1));
    while (start->manager.IsSending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(FileBytes(), before);
    start->manager.EndSession();
    auto file = ReportFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lastSend, kNow - 20 * kDay);
    EXPECT_EQ(LoginTimes(*file), (std::vector<std::int32_t>{kNow - 20 * kDay, kNow}));
}

TEST_F(UsageManager, FileOfAnotherWorkstationOrDamagedTakesTheSession) {
    StoreConsent(1);
    WriteReportFile(kNow - kDay, "{00000000-0000-4000-8000-000000000000}");
    auto start = Begin(kNow);
    start->manager.EndSession();
    auto file = ReportFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->guid, Stored("QSID")->text);
    EXPECT_EQ(LoginTimes(*file), (std::vector<std::int32_t>{kNow - kDay, kNow}));

    // A damaged file is not handed over and is replaced by the session, dated back.
    CTempSettingsFolder::Write(ReportPath(), std::string("\x10\0\0\0garbage", 11));
    auto next = Begin(kNow + 30 * kDay);
    next->manager.EndSession();
    EXPECT_TRUE(collector->buffers.empty());
    file = ReportFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lastSend, kNow + 30 * kDay - kBackDating);
    EXPECT_EQ(LoginTimes(*file), std::vector<std::int32_t>{kNow + 30 * kDay});
}

// The report is the user's own, so without a folder of the user's own (no user settings path, or a user
// scope that is the machine's file and never written) no report is read or written anywhere.
TEST_F(UsageManager, WithoutAUserFolderNothingIsWritten) {
    for (const std::string& userPath : {std::string(), folder.MachinePath()}) {
        CRegistry registry(folder.MachinePath(), userPath);
        CTestManager manager(registry, kNow, collector);
        ASSERT_TRUE(manager.CheckConsent(nullptr));  // asked (no answer can be stored): yes
        manager.BeginSession();
        ASSERT_TRUE(manager.IsCollecting()) << userPath;
        EXPECT_EQ(manager.GetReportFilePath(), "") << userPath;
        manager.EndSession();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Folder()),
                                std::filesystem::directory_iterator()),
                  1)
            << userPath;  // the machine file alone
        EXPECT_FALSE(std::filesystem::exists("UsageReport_99999_301.rpt")) << userPath;
    }
}

// The report of every user once lay in the machine-wide data folder, where one user could place a link
// at its name to another's file. Each user's report is now the user's own, and no link at either name
// leads the session end to the file it points to.
TEST_F(UsageManager, ALinkAtAReportNameNeverReachesItsTarget) {
    StoreConsent(1);
    const std::string precious = folder.Path("precious.txt");
    const std::string dataReport = dataFolder + "/UsageReport_99999_301.rpt";
    for (const std::string& link : {dataReport, ReportPath()}) {
        std::filesystem::remove(ReportPath());
        std::filesystem::remove(dataReport);
        CTempSettingsFolder::Write(precious, "precious user text");
        CTempSettingsFolder::Write(link, "");
        std::filesystem::remove(link);
        std::filesystem::create_symlink(precious, link);
        auto start = Begin(kNow);
        start->manager.EndSession();
        EXPECT_EQ(CTempSettingsFolder::Read(precious), "precious user text") << link;
        EXPECT_FALSE(std::filesystem::is_symlink(ReportPath())) << link;
        const auto file = ReportFile();
        ASSERT_TRUE(file) << link;
        EXPECT_EQ(LoginTimes(*file), std::vector<std::int32_t>{kNow}) << link;
    }
}

// A report that an earlier release left in the data folder still holds sessions that wait for their
// hand-over: the user's first session end takes it over when it is the user's own, and removes it there.
TEST_F(UsageManager, TakesOverTheUsersOwnReportFromTheDataFolder) {
    StoreConsent(1);
    const std::string dataReport = dataFolder + "/UsageReport_99999_301.rpt";
    {
        CQsUsageReport earlier;
        earlier.path = dataReport;
        earlier.lastSend = kNow - 3 * kDay;
        earlier.AddLogin("Linux::old::5", kNow - 2 * kDay);
        ASSERT_TRUE(earlier.Save(true));
    }
    const std::string earlierBytes = CTempSettingsFolder::Read(dataReport);
    Begin(kNow)->manager.EndSession();
    auto file = ReportFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lastSend, kNow - 3 * kDay);
    EXPECT_EQ(LoginTimes(*file), (std::vector<std::int32_t>{kNow - 2 * kDay, kNow}));
    EXPECT_FALSE(std::filesystem::exists(dataReport));

    // Once the user has a file, the data folder's report is none of its business.
    CTempSettingsFolder::Write(dataReport, earlierBytes);
    Begin(kNow + 1)->manager.EndSession();
    EXPECT_EQ(LoginTimes(*ReportFile()), (std::vector<std::int32_t>{kNow - 2 * kDay, kNow, kNow + 1}));
    EXPECT_EQ(CTempSettingsFolder::Read(dataReport), earlierBytes);

    // Another user's report there is not taken (only the superuser can give a file away to test it).
    if (::geteuid() != 0) return;
    std::filesystem::remove(ReportPath());
    ASSERT_EQ(::chown(dataReport.c_str(), 4242, static_cast<gid_t>(-1)), 0);
    Begin(kNow + 2)->manager.EndSession();
    EXPECT_EQ(LoginTimes(*ReportFile()), std::vector<std::int32_t>{kNow + 2});
    EXPECT_EQ(CTempSettingsFolder::Read(dataReport), earlierBytes);
}

// The session end and a running hand-over, in each order they can meet.
TEST_F(UsageManager, SessionEndStopsAHandOverInProgress) {
    StoreConsent(1);
    WriteReportFile(kNow - 20 * kDay);
    collector->mode = SCollector::EMode::UntilStopped;
    auto start = Begin(kNow);
    start->manager.EndSession();
    EXPECT_EQ(collector->buffers.size(), 1u);
    auto file = ReportFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lastSend, kNow - 20 * kDay);
    EXPECT_EQ(LoginTimes(*file), (std::vector<std::int32_t>{kNow - 20 * kDay, kNow}));
}

TEST_F(UsageManager, SessionEndRightAfterAQuickHandOverKeepsTheSession) {
    StoreConsent(1);
    for (int run = 0; run < 40; ++run) {
        WriteReportFile(kNow - 20 * kDay);
        auto start = Begin(kNow + run);
        start->manager.EndSession();
        auto file = ReportFile();
        ASSERT_TRUE(file) << run;
        EXPECT_EQ(file->lastSend, kNow + run) << run;
        EXPECT_EQ(LoginTimes(*file), std::vector<std::int32_t>{static_cast<std::int32_t>(kNow + run)}) << run;
    }
    EXPECT_EQ(collector->buffers.size(), 40u);
}

TEST_F(UsageManager, AHandOverEndingAfterTheSessionEndNeverWrites) {
    StoreConsent(1);
    WriteReportFile(kNow - 20 * kDay);
    collector->mode = SCollector::EMode::UntilReleased;
    auto start = Begin(kNow);
    start->manager.SetStopWait(std::chrono::milliseconds(20));
    start->manager.EndSession();  // gives up waiting: the collector does not hear the stop request
    const std::string written = FileBytes();
    collector->Release();  // now the hand-over succeeds
    ASSERT_TRUE(collector->WaitForTransportsGone(1));
    start.reset();
    EXPECT_EQ(FileBytes(), written);
    auto file = ReportFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(LoginTimes(*file), (std::vector<std::int32_t>{kNow - 20 * kDay, kNow}));
}

TEST_F(UsageManager, HandOverOverHttpOnlyToTheConfiguredAddress) {
    StoreConsent(1);
    collector.reset();  // the program's own transport
    CLocalHttpServer server(200);
    // No address: no request at all, and the report stays.
    WriteReportFile(kNow - 20 * kDay);
    Begin(kNow)->manager.EndSession();
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(ReportFile()->lastSend, kNow - 20 * kDay);

    SetMachine("\"UsageReportAddress\": \"" + server.Address() + "\"");
    auto start = Begin(kNow + 1);
    for (int i = 0; i < 20000 && start->manager.IsSending(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    start->manager.EndSession();
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    CQsUsageReport sent;
    ASSERT_TRUE(sent.FromBuffer(reinterpret_cast<const std::uint8_t*>(requests[0].body.data()),
                                requests[0].body.size()));
    EXPECT_EQ(sent.lastSend, kNow + 1);
    EXPECT_EQ(LoginTimes(sent), (std::vector<std::int32_t>{kNow - 20 * kDay, kNow}));
    EXPECT_EQ(LoginTimes(*ReportFile()), std::vector<std::int32_t>{kNow + 1});
}

}  // namespace
