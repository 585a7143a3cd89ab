#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/file_io.h"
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
