#pragma once
// A private temporary folder for settings files, removed with everything in it when the object goes.
// SetEnvironment points HANGREL_MACHINE_SETTINGS and HANGREL_USER_SETTINGS into it, so that a test
// program never reads or writes the settings of the user who runs it.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

class CTempSettingsFolder : public CTempFolder {
public:
    CTempSettingsFolder() : CTempFolder("hangrel-settings") {}

    std::string MachinePath() const { return Path("machine.json"); }
    std::string UserPath() const { return Path("user/settings.json"); }

    void SetEnvironment() const {
        setenv("HANGREL_MACHINE_SETTINGS", MachinePath().c_str(), 1);
        setenv("HANGREL_USER_SETTINGS", UserPath().c_str(), 1);
    }

    static void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Points the settings of the whole test program at a private folder for as long as it runs; define one
// at namespace scope so that it is in place before any test starts.
class CPrivateSettingsEnvironment {
public:
    CPrivateSettingsEnvironment() { m_folder.SetEnvironment(); }
    const CTempSettingsFolder& Folder() const { return m_folder; }

private:
    CTempSettingsFolder m_folder;
};

// Sets an environment variable (TMPDIR, HOME, ...) for as long as it lives, and puts back what was there.
class CEnvironmentGuard {
public:
    CEnvironmentGuard(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~CEnvironmentGuard() {
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }
    CEnvironmentGuard(const CEnvironmentGuard&) = delete;
    CEnvironmentGuard& operator=(const CEnvironmentGuard&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};
