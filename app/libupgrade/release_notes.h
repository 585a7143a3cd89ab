#pragma once
// The release notes of a library package, shown to the user on request: the notes page and the files of
// the package that the page uses, read within small bounds and written into a private folder of the
// running program in the temporary folder, which goes when the program ends.
//
// The page is read into memory like the ini (at most kMaxReleaseNotesPageBytes, refused when it announces
// or gives more); of the other entries that match the notes' pattern only those the page names are
// written, at most kMaxReleaseNotesFiles of them and kMaxReleaseNotesBytes with the page. Extracting every
// matching entry let a small package write gigabytes at each showing.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

class CZipPackage;

inline constexpr std::size_t kMaxReleaseNotesPageBytes = 1 << 20;
inline constexpr std::uint64_t kMaxReleaseNotesBytes = 8 << 20;  // the page and the files it uses
inline constexpr std::size_t kMaxReleaseNotesFiles = 64;         // files the page uses

// The names of package entries that the page refers to (in an attribute, a url(), or standing alone):
// the texts between quotes, white space, "<", ">", "=", "(" and ")", without a leading "./", cut at "#"
// or "?", percent-decoded, that match the notes' pattern ("LibraryRel*.*").
std::set<std::string> ReleaseNotesReferences(const std::string& page);

// A private folder "hangrel-notes-XXXXXX" in the temporary folder, held locked while this object has it,
// so that a later start can tell the folder of a program that was killed from one of a program still
// running. Removed with everything in it when the object goes.
class CReleaseNotesFolder {
public:
    CReleaseNotesFolder() = default;
    ~CReleaseNotesFolder();
    CReleaseNotesFolder(const CReleaseNotesFolder&) = delete;
    CReleaseNotesFolder& operator=(const CReleaseNotesFolder&) = delete;

    // A new empty folder inside it for one package's notes. The folder itself is made when there is none
    // yet, or when the one made is gone (a cleaner of the temporary folder); empty when it cannot be.
    std::string MakeSubFolder();
    // Removes the folder and everything in it now.
    void Remove();
    // Empty while there is none.
    const std::string& Path() const { return m_path; }

private:
    // The folder at the path is still the one made and locked here.
    bool IsInPlace() const;

    std::string m_path;
    int m_lock = -1;
};

// The running program's folder, removed when the program ends.
CReleaseNotesFolder& ProgramReleaseNotesFolder();

// Removes the notes folders of this user's programs that ended without removing theirs (killed, crashed):
// those in the temporary folder that no running program holds locked. Start-up calls it once, before the
// first package pass: it reads the whole temporary folder, which a pass of its own each made twice a start.
void RemoveLeftReleaseNotes();

// Writes the package's notes page and the files it uses into a new folder inside the given one; the page's
// path, or an empty text, with nothing left, when the notes cannot be shown (no page, damaged, past their
// bounds, not writable).
std::string WriteReleaseNotes(CZipPackage& zip, CReleaseNotesFolder& folder);
