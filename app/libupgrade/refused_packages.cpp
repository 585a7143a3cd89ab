#include "app/libupgrade/refused_packages.h"

#include <sys/stat.h>

#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/registry/registry_store.h"
#include "settings/product_registry.h"

namespace {

constexpr char kRefusedPackagesValue[] = "RefusedLibraryPackages";

std::string UserKey() { return GetProductRegistryKey() + "\\CurrentUser"; }

long long Nanoseconds(const timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// The file as it is now, as one line; none when it cannot be looked at.
std::optional<std::string> Identity(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%lld %lld %lld ", static_cast<long long>(info.st_size),
                  Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
    return numbers + path;
}

// Whether a line can be kept in the settings and read back as it was.
bool IsStorable(const std::string& line) {
    if (line.find_first_of("\r\n") != std::string::npos) return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    return !decoder.hasError();
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

CRefusedPackages::CRefusedPackages(CRegistryFile* userSettings) : m_settings(userSettings) {}

std::vector<std::string> CRefusedPackages::Stored() {
    std::vector<std::string> lines;
    if (!m_settings) return lines;
    const std::optional<SRegValue> value = m_settings->Query(UserKey(), kRefusedPackagesValue);
    if (!value || value->type != ERegType::String) return lines;
    std::size_t start = 0;
    while (start < value->text.size()) {
        std::size_t end = value->text.find('\n', start);
        if (end == std::string::npos) end = value->text.size();
        if (end > start) lines.push_back(value->text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool CRefusedPackages::IsRefused(const std::string& packagePath) {
    const std::optional<std::string> identity = Identity(packagePath);
    return identity && (Holds(m_refused, *identity) || Holds(Stored(), *identity));
}

void CRefusedPackages::Remember(const std::string& packagePath) {
    const std::optional<std::string> identity = Identity(packagePath);
    if (!identity) return;
    if (!Holds(m_refused, *identity)) m_refused.push_back(*identity);
    if (!m_settings || !IsStorable(*identity)) return;
    std::vector<std::string> lines = Stored();
    if (!lines.empty() && lines.back() == *identity) return;
    std::erase(lines, *identity);
    lines.push_back(*identity);
    if (lines.size() > kMaxRefusedPackages)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kMaxRefusedPackages));
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    (void)m_settings->SetValue(UserKey(), kRefusedPackagesValue, SRegValue::FromString(text));
}

CRefusedPackages& ProgramRefusedPackages() {
    static CRefusedPackages refused(&CRegistry::Instance().User());
    return refused;
}
