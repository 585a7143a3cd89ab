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

// The file as the status gives it, as one line.
std::string Identity(const std::string& path, const struct stat& info) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%lld %lld %lld ", static_cast<long long>(info.st_size),
                  Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
    return numbers + path;
}

// The file at the path as it is now; none when it cannot be looked at.
std::optional<std::string> CurrentIdentity(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    return Identity(path, info);
}

// Whether the line's file is still there as the line gives it.
bool IsCurrent(const std::string& line) {
    std::size_t at = 0;
    for (int field = 0; field < 3 && at != std::string::npos; ++field) {
        at = line.find(' ', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return false;
    const std::optional<std::string> now = CurrentIdentity(line.substr(at));
    return now && *now == line;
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

void CRefusedPackages::Learn(const std::string& line) {
    if (!Holds(m_refused, line)) m_refused.push_back(line);
}

bool CRefusedPackages::IsRefused(const std::string& packagePath) {
    const std::optional<std::string> identity = CurrentIdentity(packagePath);
    return identity && (Holds(m_refused, *identity) || Holds(Stored(), *identity));
}

bool CRefusedPackages::Remember(const std::string& packagePath, const struct stat& opened) {
    const std::string identity = Identity(packagePath, opened);
    Learn(identity);
    // Settings that are damaged or not the user's to write were told of at the start.
    if (!m_settings || !m_settings->IsWritable() || m_settings->IsDamaged() || !IsStorable(identity))
        return true;
    const std::vector<std::string> stored = Stored();
    for (const std::string& line : stored) Learn(line);
    if (!stored.empty() && stored.back() == identity) return true;
    // A refusal is kept while its package is there unchanged; the oldest go only past the bound.
    std::vector<std::string> lines;
    std::size_t bytes = identity.size() + 1;
    for (const std::string& line : stored) {
        if (line == identity || !IsCurrent(line)) continue;
        lines.push_back(line);
        bytes += line.size() + 1;
    }
    lines.push_back(identity);
    auto first = lines.begin();
    while (bytes > kMaxRefusedPackagesBytes && first + 1 != lines.end()) bytes -= (first++)->size() + 1;
    std::string text;
    for (auto line = first; line != lines.end(); ++line) text += *line + "\n";
    return m_settings->SetValue(UserKey(), kRefusedPackagesValue, SRegValue::FromString(text));
}

bool CRefusedPackages::FirstTelling(const std::string& packagePath, const struct stat* opened) {
    std::string key = "? " + packagePath;  // a file that cannot be looked at: its path
    if (opened) {
        key = Identity(packagePath, *opened);
    } else if (const std::optional<std::string> now = CurrentIdentity(packagePath)) {
        key = *now;
    }
    if (Holds(m_told, key)) return false;
    m_told.push_back(key);
    return true;
}

CRefusedPackages& ProgramRefusedPackages() {
    static CRefusedPackages refused(&CRegistry::Instance().User());
    return refused;
}
