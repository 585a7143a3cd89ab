#include "platform/registry/registry_store.h"

#include "archive/file_io.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <json/reader.h>
#include <json/writer.h>

namespace fs = std::filesystem;

namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The member's name as stored, matched ignoring case; empty optional when there is none.
std::optional<std::string> FindMemberName(const Json::Value& object, const std::string& name) {
    if (!object.isObject()) return std::nullopt;
    for (const std::string& member : object.getMemberNames())
        if (EqualsIgnoringCase(member, name)) return member;
    return std::nullopt;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<SRegValue> DecodeValue(const Json::Value& v) {
    if (v.isString()) return SRegValue::FromString(v.asString());
    if (v.isUInt()) return SRegValue::FromNumber(v.asUInt());
    if (v.isInt()) return SRegValue::FromNumber(static_cast<uint32_t>(v.asInt()));
    if (v.isObject() && v.size() == 1 && v.isMember("binary") && v["binary"].isString()) {
        const std::string hex = v["binary"].asString();
        if (hex.size() % 2 != 0) return std::nullopt;
        std::vector<uint8_t> bytes(hex.size() / 2);
        for (size_t i = 0; i < bytes.size(); ++i) {
            const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return SRegValue::FromBinary(std::move(bytes));
    }
    return std::nullopt;  // a kind this store does not hold reads as absent
}

Json::Value EncodeValue(const SRegValue& value) {
    switch (value.type) {
    case ERegType::String:
        return Json::Value(value.text);
    case ERegType::Number:
        return Json::Value(Json::UInt(value.number));
    case ERegType::Binary: {
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(value.bytes.size() * 2);
        for (uint8_t b : value.bytes) {
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        Json::Value object(Json::objectValue);
        object["binary"] = hex;
        return object;
    }
    }
    return Json::Value();
}

enum class ERead { Missing, Ok, Damaged };

// Reads the whole file: only a regular file (a FIFO in its place must not hang the program, a link to
// /dev/zero not flood it) of bounded size.
ERead ReadFileText(const std::string& path, std::string& content, std::string& problem) {
    content.clear();
    if (path.empty()) return ERead::Missing;
    switch (ReadRegularFile(path, kMaxSettingsFileBytes, content)) {
    case EFileRead::Ok:
        return ERead::Ok;
    case EFileRead::Missing:
        return ERead::Missing;
    case EFileRead::NotRegular:
        problem = "is not a regular file";
        break;
    case EFileRead::TooLarge:
        problem = "is larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes";
        break;
    case EFileRead::Failed:
        problem = std::string("cannot be read: ") + std::strerror(errno);
        break;
    }
    content.clear();
    return ERead::Damaged;
}

// Where the reader's offsets start: it skips a byte-order mark before counting.
size_t TextBase(const std::string& text) { return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; }

// Whether a comma stands in text[from, to), which holds nothing but blanks, comments and commas.
bool HasCommaOutsideComments(const std::string& text, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (text[i] == ',') return true;
        if (text[i] != '/' || i + 1 >= to) continue;
        if (text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) return false;
            i = end + 1;
        } else if (text[i + 1] == '/') {
            i = text.find_first_of("\r\n", i + 2);
            if (i == std::string::npos) return false;
        }
    }
    return false;
}

// The JSON reader takes comments (kept byte for byte by a write) and, wrongly, a comma before an object's
// "}" when the member in front of it has an empty name. That text is not JSON, and a member written after
// that one would leave the whole file unreadable: the file must read as damaged instead.
bool HasCommaBeforeClosingBrace(const std::string& content, const Json::Value& root) {
    const size_t base = TextBase(content);
    std::vector<const Json::Value*> pending{&root};
    while (!pending.empty()) {
        const Json::Value& value = *pending.back();
        pending.pop_back();
        if (value.isArray()) {
            for (const Json::Value& element : value) pending.push_back(&element);
            continue;
        }
        if (!value.isObject() || value.empty()) continue;
        ptrdiff_t last = 0;
        for (auto it = value.begin(); it != value.end(); ++it) {
            last = std::max(last, it->getOffsetLimit());
            pending.push_back(&*it);
        }
        if (HasCommaOutsideComments(content, base + static_cast<size_t>(last),
                                    base + static_cast<size_t>(value.getOffsetLimit()) - 1)) {
            return true;
        }
    }
    return false;
}

ERead ParseSettingsText(const std::string& content, Json::Value& root, std::string& problem) {
    root = Json::Value(Json::objectValue);
    if (content.find_first_not_of(" \t\r\n") == std::string::npos) return ERead::Missing;
    Json::Value parsed;
    try {
        // Strict: what a lenient reader would skip (trailing text, duplicate names) a rewrite would lose.
        Json::CharReaderBuilder builder;
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        builder["skipBom"] = true;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(content.data(), content.data() + content.size(), &parsed, &errors)) {
            problem = "is not valid JSON: " + errors;
            return ERead::Damaged;
        }
    } catch (const std::exception& e) {
        // The reader throws where it gives up (nesting too deep) and on allocation failure.
        problem = std::string("cannot be read as settings: ") + e.what();
        return ERead::Damaged;
    }
    if (HasCommaBeforeClosingBrace(content, parsed)) {
        problem = "is not valid JSON: a comma stands before a closing brace";
        return ERead::Damaged;
    }
    if (!parsed.isObject()) {
        problem = "does not hold an object of keys";
        return ERead::Damaged;
    }
    for (const std::string& key : parsed.getMemberNames()) {
        if (!parsed[key].isObject()) {
            problem = "holds key \"" + key + "\" that is not an object of values";
            return ERead::Damaged;
        }
    }
    root = std::move(parsed);
    return ERead::Ok;
}

bool IsValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not text.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string JsonText(const Json::Value& value, const char* indentation) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = indentation;
    return Json::writeString(builder, value);
}

// Inserts a member into the object's text after its last member (or inside an empty one), every other
// byte of the text kept.
void InsertMember(std::string& text, size_t base, const Json::Value& object, const std::string& member,
                  const std::string& indent, const std::string& closingIndent) {
    if (object.empty()) {
        const size_t at = base + static_cast<size_t>(object.getOffsetStart()) + 1;
        text.insert(at, "\n" + indent + member + "\n" + closingIndent);
        return;
    }
    size_t last = 0;
    for (const std::string& name : object.getMemberNames())
        last = std::max(last, static_cast<size_t>(object[name].getOffsetLimit()));
    text.insert(base + last, ",\n" + indent + member);
}

// A scope whose file is written takes the folder's lock around reading, changing and replacing it, so
// that two running copies never lose each other's values; readers of a scope that is written take it
// shared, so that a file written in place is never seen half-written.
class CFolderLock {
public:
    CFolderLock(const fs::path& folder, int operation) {
        m_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) return;
        while (::flock(m_fd, operation) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~CFolderLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The file a write replaces: a symbolic link keeps pointing at the replaced file.
fs::path WriteTarget(const std::string& path) {
    std::error_code ec;
    fs::path target = path;
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    return target;
}

}  // namespace

SRegValue SRegValue::FromString(std::string text) {
    SRegValue v;
    v.type = ERegType::String;
    v.text = std::move(text);
    return v;
}

SRegValue SRegValue::FromNumber(uint32_t number) {
    SRegValue v;
    v.type = ERegType::Number;
    v.number = number;
    return v;
}

SRegValue SRegValue::FromBinary(std::vector<uint8_t> bytes) {
    SRegValue v;
    v.type = ERegType::Binary;
    v.bytes = std::move(bytes);
    return v;
}

CRegistryFile::CRegistryFile(std::string path, bool writable)
    : m_path(std::move(path)), m_writable(writable), m_root(Json::objectValue) {}

void CRegistryFile::Report(std::string problem) {
    if (problem == m_problem) return;  // every write reads the file again; say it once
    m_problem = std::move(problem);
    // The program keeps no log; the settings file is the one thing an administrator edits by hand.
    std::fprintf(stderr, "hangrel: settings file \"%s\" %s\n", m_path.c_str(), m_problem.c_str());
}

bool CRegistryFile::Load() {
    // A scope that is written is read under the folder's shared lock, unless a write already holds it.
    std::optional<CFolderLock> lock;
    if (m_writable && !m_locked && !m_path.empty()) lock.emplace(WriteTarget(m_path).parent_path(), LOCK_SH);
    std::string problem;
    ERead result = ReadFileText(m_path, m_text, problem);
    if (result == ERead::Ok) result = ParseSettingsText(m_text, m_root, problem);
    else m_root = Json::Value(Json::objectValue);
    if (result == ERead::Damaged) {
        m_root = Json::Value(Json::objectValue);
        m_text.clear();
    }
    m_loaded = true;
    m_damaged = result == ERead::Damaged;
    if (m_damaged) Report(problem + "; its values are ignored");
    return !m_damaged;
}

bool CRegistryFile::IsDamaged() {
    if (!m_loaded) static_cast<void>(Load());  // a damaged file reads as empty (IsDamaged)
    return m_damaged;
}

const Json::Value* CRegistryFile::FindKey(const std::string& key) const {
    const std::optional<std::string> stored = FindMemberName(m_root, key);
    return stored ? &m_root[*stored] : nullptr;
}

bool CRegistryFile::HasKey(const std::string& key) {
    if (!m_loaded) static_cast<void>(Load());  // a damaged file reads as empty (IsDamaged)
    return FindKey(key) != nullptr;
}

std::optional<SRegValue> CRegistryFile::Query(const std::string& key, const std::string& name) {
    if (!m_loaded) static_cast<void>(Load());  // a damaged file reads as empty (IsDamaged)
    const Json::Value* values = FindKey(key);
    if (!values) return std::nullopt;
    const std::optional<std::string> stored = FindMemberName(*values, name);
    if (!stored) return std::nullopt;
    return DecodeValue((*values)[*stored]);
}

void CRegistryFile::MakeReadOnly(const std::string& reason) {
    if (!m_writable) return;
    m_writable = false;
    Report(reason + "; it is not written");
}

bool CRegistryFile::Refuse(const std::string& what) {
    Report("cannot hold " + what + "; nothing was written");
    return false;
}

bool CRegistryFile::Write(const std::string& key, const std::string* name, const SRegValue* value) {
    if (!m_writable || m_path.empty()) return false;
    // JSON texts are UTF-8: anything else would come back changed.
    if (!IsValidUtf8(key)) return Refuse("a key name that is not UTF-8 text");
    if (name && !IsValidUtf8(*name)) return Refuse("a value name that is not UTF-8 text");
    if (value && value->type == ERegType::String && !IsValidUtf8(value->text))
        return Refuse("the value \"" + *name + "\", which is not UTF-8 text");
    const fs::path target = WriteTarget(m_path);
    const fs::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            Report("its folder cannot be created: " + ec.message());
            m_loaded = false;
            return false;
        }
    }
    const CFolderLock lock(folder, LOCK_EX);
    if (!lock.Held()) {
        Report(std::string("its folder cannot be locked: ") + std::strerror(errno));
        m_loaded = false;
        return false;
    }
    // Read afresh under the lock: another running copy may have written since we last looked.
    m_locked = true;
    const bool loaded = Load();
    m_locked = false;
    if (!loaded) return false;

    // Only the changed value's text is written anew; every other byte of the file stays as it was.
    std::string text = m_text;
    const size_t base = TextBase(text);
    const bool fresh = text.find('{') == std::string::npos;
    const std::optional<std::string> storedKey = FindMemberName(m_root, key);
    if (fresh) {
        Json::Value root(Json::objectValue);
        Json::Value& values = root[key] = Json::Value(Json::objectValue);
        if (value) values[*name] = EncodeValue(*value);
        text = JsonText(root, "  ") + "\n";
    } else if (!storedKey) {
        std::string values = "{}";
        if (value)
            values = "{\n    " + JsonText(Json::Value(*name), "") + ": " + JsonText(EncodeValue(*value), "") +
                     "\n  }";
        InsertMember(text, base, m_root, JsonText(Json::Value(key), "") + ": " + values, "  ", "");
    } else if (value) {
        const Json::Value& values = m_root[*storedKey];
        const std::string encoded = JsonText(EncodeValue(*value), "");
        if (const std::optional<std::string> storedName = FindMemberName(values, *name)) {
            const Json::Value& old = values[*storedName];
            const size_t start = base + static_cast<size_t>(old.getOffsetStart());
            text.replace(start, static_cast<size_t>(old.getOffsetLimit() - old.getOffsetStart()), encoded);
        } else {
            InsertMember(text, base, values, JsonText(Json::Value(*name), "") + ": " + encoded, "    ", "  ");
        }
    }
    if (text == m_text && !fresh) return true;
    // A file past the read limit would read as damaged at the next start, every value in it lost: the
    // write is refused and the file keeps what it had.
    if (text.size() > kMaxSettingsFileBytes) {
        Report("would grow to " + std::to_string(text.size()) + " bytes, larger than the " +
               std::to_string(kMaxSettingsFileBytes) + " bytes that are read back");
        return false;
    }
    std::string problem;
    if (!ReplaceFileAtomically(target.string(), text, problem)) {
        Report(problem);
        m_loaded = false;  // what is in memory may now differ from the file; read it again next time
        return false;
    }
    m_text = std::move(text);
    if (ParseSettingsText(m_text, m_root, problem) != ERead::Ok) m_loaded = false;
    return true;
}

bool CRegistryFile::CreateKey(const std::string& key) { return Write(key, nullptr, nullptr); }

bool CRegistryFile::SetValue(const std::string& key, const std::string& name, const SRegValue& value) {
    return Write(key, &name, &value);
}

CRegistry::CRegistry(std::string machinePath, std::string userPath)
    : m_machine(std::move(machinePath), false), m_user(std::move(userPath), true) {
    std::error_code ec;
    if (!m_user.Path().empty() && fs::equivalent(m_user.Path(), m_machine.Path(), ec))
        m_user.MakeReadOnly("is also the machine settings file");
}

CRegistry& CRegistry::Instance() {
    static CRegistry registry(MachineSettingsPath(), UserSettingsPath());
    return registry;
}

std::string MachineSettingsPath() {
    const char* env = std::getenv("HANGREL_MACHINE_SETTINGS");
    if (env && *env) return env;
    return "/etc/hangrel/settings.json";
}

std::string UserSettingsPath() {
    const char* env = std::getenv("HANGREL_USER_SETTINGS");
    if (env && *env) return env;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/hangrel/settings.json";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.config/hangrel/settings.json";
    return std::string();
}
