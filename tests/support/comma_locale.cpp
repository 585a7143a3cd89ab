#include "tests/support/comma_locale.h"

#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

std::string CommaLocaleName() {
    static const std::string name = [] {
        const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
        for (const char* c : candidates) {
            if (locale_t l = newlocale(LC_NUMERIC_MASK, c, locale_t(0))) {
                freelocale(l);
                return std::string(c);
            }
        }
        // Compiled once per machine and shared by every test process; parallel runs race harmlessly
        // because each compiles into its own folder and renames it into place.
        const std::string dir = "/tmp/hangrel-test-locales-" + std::to_string(getuid());
        if (!std::filesystem::exists(dir + "/de_DE.UTF-8/LC_NUMERIC")) {
            char tmpl[] = "/tmp/hangrel-locale-XXXXXX";
            if (!mkdtemp(tmpl)) return std::string();
            const std::string work = tmpl;
            const std::string cmd = "localedef -i de_DE -f UTF-8 " + work + "/de_DE.UTF-8 >/dev/null 2>&1";
            (void)std::system(cmd.c_str());  // localedef warns (exit 1) yet writes a usable locale
            std::error_code ec;
            std::filesystem::rename(work, dir, ec);
            if (ec) std::filesystem::remove_all(work, ec);
        }
        setenv("LOCPATH", dir.c_str(), 1);
        if (locale_t l = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", locale_t(0))) {
            freelocale(l);
            return std::string("de_DE.UTF-8");
        }
        return std::string();
    }();
    return name;
}
