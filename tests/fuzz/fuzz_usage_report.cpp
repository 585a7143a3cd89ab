// The usage report file and the hand-over buffer: the first byte picks the reader (the file through
// Load, which tries the compressed form and then the plain one; the buffer form; or the file behind a
// symbolic link at the report's name, which must neither read nor be written through). A report that
// reads must come back the same through the buffer form.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "usage/report_file.h"
#include "usage/usage_report.h"

namespace {

std::string ReportPath() {
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "hangrel-fuzz-usage-XXXXXX").string();
        if (!mkdtemp(folder.data())) abort();
        return folder + "/UsageReport_1_1.rpt";
    }();
    return path;
}

std::string Document(const Qs::CQsUsageReport& report) {
    Json::Value value;
    report.ToJson(value);
    return Qs::JsonToText(value, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Qs::CQsUsageReport report;
    bool read = false;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        ::unlink(ReportPath().c_str());
        std::ofstream(ReportPath(), std::ios::binary | std::ios::trunc) << bytes;
        report.path = ReportPath();
        read = report.Load();
        break;
    case 1:
        read = report.FromBuffer(data + 1, size - 1);
        break;
    default: {
        const std::string target = ReportPath() + ".target";
        std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes;
        ::unlink(ReportPath().c_str());
        if (::symlink(target.c_str(), ReportPath().c_str()) != 0) abort();
        report.path = ReportPath();
        if (report.Load()) abort();
        report.AddLogin("fuzz", 1);
        struct stat name {};
        std::ifstream in(target, std::ios::binary);
        if (!report.Save(data[0] % 2 == 0) || ::lstat(ReportPath().c_str(), &name) != 0 ||
            !S_ISREG(name.st_mode) || std::string(std::istreambuf_iterator<char>(in), {}) != bytes) {
            abort();
        }
        break;
    }
    }
    if (read) {
        std::vector<uint8_t> buffer;
        Qs::CQsUsageReport again;
        if (!report.ToBuffer(buffer) || !again.FromBuffer(buffer.data(), buffer.size()) ||
            Document(again) != Document(report)) {
            abort();
        }
    }
    return 0;
}
