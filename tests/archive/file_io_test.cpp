#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "archive/file_io.h"
#include "tests/support/file_modes.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

// A folder flush answers whether the folder's names reached the disk: never true for what is no folder.
TEST(SyncFolder, FlushesFoldersOnly) {
    const fs::path folder = TestFile("sync-folder");
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "file") << "x";
    const struct {
        fs::path path;
        bool flushed;
    } cases[] = {
        {folder, true},
        {folder / "file", false},
        {folder / "missing", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SyncFolder(c.path.string()), c.flushed) << c.path;
    fs::remove_all(folder);
}

namespace {

std::string Content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A new file is as open as the user's umask lets any new file be; a replaced one keeps its own mode,
// whatever the umask says, but not the set-user-id, set-group-id or sticky bit of the old content (a
// root-owned set-user-id file would run the new content as root), also where a file with a second name is
// rewritten in place. Nothing but the file (and its second name) is left in the folder.
TEST(ReplaceFileAtomically, NewFilesFollowTheUmaskReplacedOnesKeepTheirMode) {
    const fs::path folder = TestFile("replace-mode");
    const struct {
        mode_t umask;
        std::optional<mode_t> oldMode;  // none: no file yet
        mode_t expected;
    } cases[] = {
        {022, std::nullopt, 0644}, {027, std::nullopt, 0640}, {002, std::nullopt, 0664},
        {077, std::nullopt, 0600}, {077, 0644, 0644},         {022, 0604, 0604},
        {000, 0600, 0600},         {022, 04755, 0755},        {022, 02750, 0750},
        {022, 06775, 0775},        {022, 01644, 0644},        {022, 02644, 0644},
    };
    const struct {
        EPathLinks links;
        bool secondName;  // the old file has a hard link beside it
    } ways[] = {{EPathLinks::Follow, false}, {EPathLinks::Name, false}, {EPathLinks::Follow, true}};
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            if (way.secondName && !c.oldMode) continue;
            fs::remove_all(folder);
            fs::create_directories(folder);
            const fs::path file = folder / "report.pdf";
            if (c.oldMode) {
                std::ofstream(file) << "old";
                ASSERT_EQ(::chmod(file.c_str(), *c.oldMode), 0);
                if (way.secondName) fs::create_hard_link(file, folder / "second");
            }
            std::string problem;
            {
                const CUmaskGuard mask(c.umask);
                ASSERT_TRUE(ReplaceFileAtomically(file.string(), "new", problem, way.links)) << problem;
            }
            const std::string what = "umask " + std::to_string(c.umask) + ", old mode " +
                                     std::to_string(c.oldMode.value_or(0)) + ", links " +
                                     std::to_string(static_cast<int>(way.links)) + ", second name " +
                                     std::to_string(way.secondName);
            EXPECT_EQ(ModeOf(file.string()), c.expected) << what;
            EXPECT_EQ(Content(file), "new") << what;
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
                      way.secondName ? 2 : 1)
                << what;
            if (way.secondName) {
                EXPECT_EQ(Content(folder / "second"), "new") << what;
            }
        }
    }
    fs::remove_all(folder);
}

// A replaced file keeps its group, so that those who read it through the group still can. Only a user of
// two groups (or the superuser) can give a file another group.
TEST(ReplaceFileAtomically, ReplacedFileKeepsItsGroup) {
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    gid_t other = ::getegid();
    for (int i = 0; i < count; ++i)
        if (groups[i] != ::getegid()) other = groups[i];
    if (::geteuid() == 0 && other == ::getegid()) other = ::getegid() + 1;
    if (other == ::getegid()) GTEST_SKIP() << "the user has no second group";
    const fs::path folder = TestFile("replace-group");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "shared.pdf";
    std::ofstream(file) << "old";
    ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), other), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    std::string problem;
    ASSERT_TRUE(ReplaceFileAtomically(file.string(), "new", problem)) << problem;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, other);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Content(file), "new");
    fs::remove_all(folder);
}

// Where only the name counts, a link placed at it leads nowhere: a read refuses it, a write replaces the
// name itself, and the file the link or another hard link leads to keeps every byte.
TEST(ReplaceFileAtomically, ByNameNeverReachesWhatALinkLeadsTo) {
    const fs::path folder = TestFile("replace-by-name");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path precious = folder / "precious.txt";
    const fs::path name = folder / "UsageReport.rpt";
    for (const bool hardLink : {false, true}) {
        fs::remove(name);
        std::ofstream(precious, std::ios::trunc) << "precious user text";
        ASSERT_EQ(::chmod(precious.c_str(), 0600), 0);
        if (hardLink) {
            fs::create_hard_link(precious, name);
        } else {
            fs::create_symlink(precious, name);
        }
        std::string bytes;
        EXPECT_EQ(ReadRegularFile(name.string(), 1024, bytes, EPathLinks::Name),
                  hardLink ? EFileRead::Ok : EFileRead::NotRegular)
            << hardLink;
        std::string problem;
        ASSERT_TRUE(ReplaceFileAtomically(name.string(), "report", problem, EPathLinks::Name)) << problem;
        EXPECT_EQ(Content(precious), "precious user text") << hardLink;
        EXPECT_EQ(ModeOf(precious.string()), 0600u) << hardLink;
        EXPECT_FALSE(fs::is_symlink(name)) << hardLink;
        EXPECT_EQ(Content(name), "report") << hardLink;
        EXPECT_EQ(fs::hard_link_count(precious), 1u) << hardLink;
    }
    // A link to a folder, or a dangling one, is replaced as well.
    for (const fs::path& to : {folder / "sub", folder / "missing"}) {
        fs::create_directories(folder / "sub");
        fs::remove(name);
        fs::create_symlink(to, name);
        std::string problem;
        ASSERT_TRUE(ReplaceFileAtomically(name.string(), "report", problem, EPathLinks::Name)) << problem;
        EXPECT_EQ(Content(name), "report") << to;
        EXPECT_TRUE(fs::is_empty(folder / "sub")) << to;
        EXPECT_FALSE(fs::exists(folder / "missing")) << to;
    }
    fs::remove_all(folder);
}
