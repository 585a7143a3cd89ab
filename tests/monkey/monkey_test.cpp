// The monkey on the running program (tests/monkey/monkey.h), for as long as HANGREL_MONKEY_SECONDS says
// (10 s by default; CI gives it 150 s under Xvfb), with the seed HANGREL_MONKEY_SEED (1 by default, so
// that CI is repeatable; "time" takes one from the clock). HANGREL_MONKEY_STEPS ends it after that many
// steps (to replay a failure up to its step), HANGREL_MONKEY_VERBOSE=1 prints every step.
//
// The run lives in a sandbox folder of its own: the home and configuration folders (Qt's file dialog
// keeps its history there), the working folder (a print to a file by a relative name lands there), and a
// printing system that is not there, so that no printer can be reached. The desktop's handlers open
// nothing (CDesktopCatcher).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPrinterInfo>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/interaction/program.h"
#include "tests/monkey/desktop_catcher.h"
#include "tests/monkey/monkey.h"
#include "tests/support/temp_folder.h"

namespace {

class CMonkeySandbox {
public:
    CMonkeySandbox() : m_folder("hangrel-monkey") {
        const std::string& root = m_folder.Folder();
        const std::string home = root + "/home";
        std::filesystem::create_directories(home + "/.config");
        std::filesystem::create_directories(root + "/folder.pdf");
        std::ofstream(root + "/existing.pdf") << "%PDF-1.4 written before\n";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        setenv("CUPS_SERVER", (root + "/no-printing-system.socket").c_str(), 1);
        if (::chdir(root.c_str()) != 0) std::perror("monkey: the sandbox cannot be the working folder");
    }
    ~CMonkeySandbox() {
        if (::chdir("/") != 0) std::perror("monkey: leaving the sandbox");
    }
    const std::string& Root() const { return m_folder.Folder(); }

private:
    CTempFolder m_folder;
};

// Before the program starts (the test program's environment starts it).
const CMonkeySandbox g_sandbox;

QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform says so at every raise and keyboard grab of the run's thousands of windows.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : std::string();
}

SMonkeyOptions OptionsFromEnvironment() {
    SMonkeyOptions options;
    const std::string seed = Variable("HANGREL_MONKEY_SEED");
    if (seed == "time")
        options.seed = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                      std::chrono::system_clock::now().time_since_epoch())
                                                      .count() %
                                                  1000000000);
    else if (!seed.empty()) options.seed = std::strtoull(seed.c_str(), nullptr, 10);
    if (const std::string seconds = Variable("HANGREL_MONKEY_SECONDS"); !seconds.empty())
        options.seconds = std::strtod(seconds.c_str(), nullptr);
    if (const std::string steps = Variable("HANGREL_MONKEY_STEPS"); !steps.empty()) {
        options.maxSteps = std::strtol(steps.c_str(), nullptr, 10);
        // A replay runs to its step, however long that takes.
        if (Variable("HANGREL_MONKEY_SECONDS").empty()) options.seconds = 1e9;
    }
    options.verbose = Variable("HANGREL_MONKEY_VERBOSE") == "1";
    return options;
}

TEST(Monkey, RandomInputOnEveryWindow) {
    ASSERT_FALSE(g_sandbox.Root().empty());
    CProgramUnderTest& program = CProgramUnderTest::Get();
    SMonkeyOptions options = OptionsFromEnvironment();
    options.sandbox = g_sandbox.Root();
    options.instanceName = kProgramInstanceName;
    // Printed only to a file in the sandbox, and only while no printer can be reached.
    options.mayPrintToFile = QPrinterInfo::availablePrinterNames().isEmpty();
    std::fprintf(stderr, "monkey: seed %llu, %g s%s, sandbox %s%s\n",
                 static_cast<unsigned long long>(options.seed), options.seconds,
                 options.maxSteps > 0 ? (" or " + std::to_string(options.maxSteps) + " steps").c_str() : "",
                 options.sandbox.c_str(),
                 options.mayPrintToFile ? "" : " (a printer is reachable: never prints)");

    g_previousHandler = qInstallMessageHandler(QuietMessages);
    // The windows the input opens are the monkey's to close.
    program.SetCloseWindows(false);
    const CDesktopCatcher desktop;
    std::string failure;
    {
        CMonkey monkey(program, options);
        failure = monkey.Run();
        std::fprintf(stderr, "%s; %zu addresses given to the desktop\n", monkey.Summary().c_str(),
                     desktop.Opened().size());
    }
    program.SetCloseWindows(true);
    qInstallMessageHandler(g_previousHandler);
    EXPECT_TRUE(failure.empty()) << failure;
    program.Activate();
}

}  // namespace
