// A library package as it arrives on the shared folder or the clipboard: its name read for the release,
// then the zip opened, its entries checked, "ObjectLibrary.ini" read, the release notes written when the
// first byte asks for them (the page and the files it names, within their bounds), and the whole package
// installed in place of a library folder of mode 0755.
// The first byte also chooses the folder's shape: a link to a folder elsewhere, and a folder holding a
// note of the user's beside a pipe and a link. Everything happens inside one scratch folder (the temporary
// folder included): no entry may land outside the library folder's parent, leave a link behind, or leave
// a staging folder beside it; the link stays a link, the note stays, and every folder of the library has
// mode 0755 and every file 0644.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/libupgrade/library_upgrade.h"
#include "app/libupgrade/refused_packages.h"
#include "app/libupgrade/release_notes.h"
#include "calc/lower_layers.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;     // the scratch folder, also the temporary folder of the process
fs::path g_data;     // the library folder's parent
fs::path g_library;  // the library folder
fs::path g_real;     // the folder that a linked library folder points to, in a folder of its own
fs::path g_package;
bool g_linked = false;  // the library folder is a link to g_real
bool g_noted = false;   // the library folder holds a note, a pipe and a link to the note

class CFuzzUpgrader : public CQODefLibraryUpgrader {
public:
    int PackageVersionFromName(const std::string& name) override { return ParseLibraryPackageName(name); }
    std::string GetLibraryFolder() override { return g_library.string(); }
    void ReportSameOrOlder(unsigned, unsigned) override {}
    void ReportLibraryTooOld(int) override {}
    void ReportProgramTooOld(int, std::uint32_t, std::uint32_t) override {}
    void ReportZipFailed(const std::string&) override {}
    void ReportExtractFailed(const std::string&) override {}
    void ReportLoadFailed() override {}
    void ReportPackageUnreadable(int, const std::string&) override {}
    void ReportPackageReaderUnavailable(int, const std::string&, const std::string&) override {}
    int AskInstall(int, bool hasNotes, int) override {
        if (hasNotes && showNotes) {
            showNotes = false;
            return kShowReleaseNotes;
        }
        return kInstallNow;
    }
    void OpenReleaseNotes(const std::string& path) override {
        if (path.compare(0, g_root.string().size() + 1, g_root.string() + "/") != 0) abort();
        // The notes shown stay within their bounds.
        std::uintmax_t bytes = 0;
        std::size_t files = 0;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(path).parent_path())) {
            if (e.is_directory()) continue;
            if (e.is_symlink() || !e.is_regular_file()) abort();
            bytes += e.file_size();
            ++files;
        }
        if (bytes > kMaxReleaseNotesBytes || files > kMaxReleaseNotesFiles + 1) abort();
    }
    void ReportReleaseNotesUnreadable(int, const std::string&) override {}
    // For this input alone: the package's file is written anew for every input.
    CRefusedPackages& RefusedPackages() override { return refused; }
    void ReportSettingsNotSaved(const CRegistryFile&) override {}
    CRefusedPackages refused{nullptr};
    bool showNotes = false;
};

// The library folder as it must be after any package: the link still a link to the same folder, the
// note still there, folders of mode 0755 and files of 0644, and no link but the planted ones.
void CheckLibraryFolder() {
    const fs::path folder = g_linked ? g_real : g_library;
    if (g_linked && (!fs::is_symlink(g_library) || fs::read_symlink(g_library) != g_real)) abort();
    if ((fs::status(folder).permissions() & fs::perms::all) != fs::perms(0755)) abort();
    if (g_noted && !fs::is_regular_file(folder / "note.txt")) abort();
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const fs::perms perms = e.symlink_status().permissions() & fs::perms::all;
        if (e.is_symlink()) {
            if (!g_noted || e.path() != folder / "link" || fs::read_symlink(e.path()) != "note.txt") abort();
        } else if (e.is_directory()) {
            if (perms != fs::perms(0755)) abort();
        } else if (e.is_regular_file()) {
            if (perms != fs::perms(0644)) abort();
        }
    }
}

// Nothing but the data folder, the linked folder's parent (and the temporary folders of the process) in
// the scratch folder, nothing but the library folder in the data folder and in the linked folder's parent,
// and no link but the planted ones. The release notes shown go with the check, so that every check walks
// only what one input wrote.
void CheckScratchFolder() {
    CheckLibraryFolder();
    for (const fs::path& parent : {g_data, g_real.parent_path()}) {
        for (const fs::directory_entry& e : fs::directory_iterator(parent)) {
            if (e.path() != (parent == g_data ? g_library : g_real)) abort();
        }
    }
    for (const fs::directory_entry& top : fs::directory_iterator(g_root)) {
        if (top.path() == g_package) continue;
        if (top.is_symlink() || !top.is_directory()) abort();
        if (top.path() == g_data || top.path() == g_real.parent_path()) continue;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
            if (e.is_symlink()) abort();
        }
        for (const fs::directory_entry& e : fs::directory_iterator(top.path())) fs::remove_all(e.path());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::string folder = "/dev/shm/hangrel-fuzz-package-XXXXXX";
    if (!mkdtemp(folder.data())) {
        folder = (fs::temp_directory_path() / "hangrel-fuzz-package-XXXXXX").string();
        if (!mkdtemp(folder.data())) abort();
    }
    g_root = folder;
    g_data = g_root / "data";
    g_library = g_data / "QOD";
    g_real = g_root / "real" / "QOD";
    g_package = g_root / "Hgr30.5.libupg.zip";
    setenv("TMPDIR", folder.c_str(), 1);
    static QCoreApplication app(*argc, *argv);
    InitialiseLowerLayers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The name check on a prefix of the input; a release read from a name always comes after "Hgr". The
    // name starts after the last backslash, or after the last slash when there is no backslash at all.
    const std::string name(reinterpret_cast<const char*>(data), std::min<size_t>(size, 40));
    if (ParseLibraryPackageName(name) != 0) {
        size_t slash = name.rfind('\\');
        if (slash == std::string::npos) slash = name.rfind('/');
        const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
        if (file.size() < 3 || (file[0] | 0x20) != 'h' || (file[1] | 0x20) != 'g' || (file[2] | 0x20) != 'r')
            abort();
    }

    std::error_code ec;
    fs::remove_all(g_data, ec);
    fs::remove_all(g_real.parent_path(), ec);
    g_linked = (data[0] & 2) != 0;
    g_noted = (data[0] & 4) != 0;
    const fs::path folder = g_linked ? g_real : g_library;
    fs::create_directories(folder);
    fs::create_directories(g_data);
    fs::create_directories(g_real.parent_path());
    fs::permissions(folder, fs::perms(0755));
    if (g_linked) fs::create_directory_symlink(g_real, g_library);
    if (g_noted) {
        std::ofstream(folder / "note.txt") << "the user's";
        fs::permissions(folder / "note.txt", fs::perms(0644));
        if (mkfifo((folder / "pipe").c_str(), 0644) != 0) abort();
        fs::create_symlink("note.txt", folder / "link");
    }
    std::ofstream(g_package, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    CFuzzUpgrader upgrader;
    upgrader.showNotes = (data[0] & 1) != 0;
    const SFileVersionInfo version;
    InstallLibraryPackage(g_package.string(), version, kPackageFromSharedFolder,
                          ParseLibraryPackageName(g_package.string()), upgrader);
    CQODefDBReader::CloseLibrary();
    FlushObjectCaches();
    CheckScratchFolder();
    return 0;
}
