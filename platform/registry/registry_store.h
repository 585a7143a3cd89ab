#pragma once
// The program's settings store: typed values under backslash-separated key paths, kept in two JSON
// files. The machine scope is read-only; the user scope is written through a temporary file and a
// rename, so a crash never leaves a half-written file behind. A write changes only the text of the value
// it sets: every other byte of the file stays as it was (numbers this store does not read, texts in any
// form), and the file keeps its mode; a file with further hard links is rewritten in place instead of
// renamed. Writes hold the folder's lock from reading the file to replacing it, so running copies that
// write at once keep each other's values.
//
// Only regular files of at most a few megabytes are read, opened without blocking; a file that cannot be
// read or parsed for any reason is damaged: reported once, read as empty and never written.
//
// File layout: one object whose members are key paths; each key is an object of named values.
//   { "Software\\Maker\\Product": { "DataPath": "/srv/data", "Count": 3, "Blob": { "binary": "0aff" } } }
// A JSON text is a string value, an integer in the 32-bit range a number (negative integers keep
// their two's-complement bits), an object with one "binary" member of hex digits a binary value.
// Key and value names are matched ignoring ASCII case, as the registry of the original platform did.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

// A settings file is a few kilobytes; anything far larger is not one (a link to /dev/zero grows forever).
// A larger file is not read, so no write makes one.
inline constexpr std::size_t kMaxSettingsFileBytes = 4 * 1024 * 1024;

enum class ERegType { String, Number, Binary };

struct SRegValue {
    ERegType type = ERegType::String;
    std::string text;            // String
    uint32_t number = 0;         // Number
    std::vector<uint8_t> bytes;  // Binary

    static SRegValue FromString(std::string text);
    static SRegValue FromNumber(uint32_t number);
    static SRegValue FromBinary(std::vector<uint8_t> bytes);
    bool operator==(const SRegValue&) const = default;
};

// One scope: one settings file.
class CRegistryFile {
public:
    CRegistryFile(std::string path, bool writable);

    const std::string& Path() const { return m_path; }
    bool IsWritable() const { return m_writable; }
    // True when the file exists but cannot be read as settings; its values then read as absent and
    // writes are refused so that the user can still repair what is in it.
    bool IsDamaged();
    // Why the file is damaged or why the last write failed; empty when all is well.
    const std::string& Problem() const { return m_problem; }

    bool HasKey(const std::string& key);
    std::optional<SRegValue> Query(const std::string& key, const std::string& name);

    // Writes (user scope only). Each reads the file afresh, changes it and replaces it atomically,
    // so values written meanwhile by another running copy are kept. False when refused or failed; a text
    // or name that is not UTF-8 is refused (JSON could not give it back unchanged), and so is a write
    // that would make the file larger than kMaxSettingsFileBytes; Problem() says why.
    bool CreateKey(const std::string& key);
    bool SetValue(const std::string& key, const std::string& name, const SRegValue& value);

    // Refuses every further write (a user file that is the machine file must stay untouched).
    void MakeReadOnly(const std::string& reason);

private:
    bool Load();
    // Sets one value (or creates the key when name and value are null) under the folder's lock.
    bool Write(const std::string& key, const std::string* name, const SRegValue* value);
    bool Refuse(const std::string& what);
    const Json::Value* FindKey(const std::string& key) const;
    void Report(std::string problem);

    std::string m_path;
    bool m_writable;
    bool m_loaded = false;
    bool m_damaged = false;
    bool m_locked = false;  // a write holds the folder's lock
    std::string m_problem;
    std::string m_text;  // the file as last read, which writes change in place
    Json::Value m_root;
};

// Both scopes of the running program, located through the environment on first use.
class CRegistry {
public:
    CRegistry(std::string machinePath, std::string userPath);
    static CRegistry& Instance();

    CRegistryFile& Machine() { return m_machine; }
    CRegistryFile& User() { return m_user; }

private:
    CRegistryFile m_machine;
    CRegistryFile m_user;
};

// HANGREL_MACHINE_SETTINGS, else /etc/hangrel/settings.json.
std::string MachineSettingsPath();
// HANGREL_USER_SETTINGS, else $XDG_CONFIG_HOME/hangrel/settings.json with $HOME/.config when
// XDG_CONFIG_HOME is unset, empty or relative; empty when neither can be found.
std::string UserSettingsPath();
