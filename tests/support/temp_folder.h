#pragma once
// A private temporary folder, made with the object and removed with everything in it when the object goes:
// programs that run side by side (CI runs test and benchmark programs so) never share its files. Folder()
// is empty when it could not be made.

#include <stdlib.h>

#include <filesystem>
#include <string>

class CTempFolder {
public:
    // The folder "<prefix>-XXXXXX" in the temporary directory.
    explicit CTempFolder(const std::string& prefix) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(tmpl.data())) m_folder = tmpl;
    }
    ~CTempFolder() {
        std::error_code ec;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Folder() const { return m_folder; }
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

private:
    std::string m_folder;
};

// A path for the file `name` in a temporary folder of this program's run alone, removed when the program
// ends; empty when the folder cannot be made. Benchmarks write their libraries there: programs that run
// side by side (two checkouts, or CI) never rewrite each other's files, and nothing of a run is left
// behind or taken up by a later run built from other code.
inline std::string RunScratchPath(const std::string& name) {
    static const CTempFolder folder("hangrel-run");
    return folder.Folder().empty() ? std::string() : folder.Path(name);
}
