// A system library opened when it is first needed: its functions with their header's types, and a reason
// naming the library, in the loader's words too, when it or a function is missing (the command that needed
// it fails with it).

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "archive/shared_library.h"

namespace {

TEST(SharedLibrary, BindsFunctionsOfTheOpenLibrary) {
    CSharedLibrary library("libm.so.6");
    double (*scale)(double, int) = nullptr;
    ASSERT_TRUE(library.Bind(scale, "ldexp")) << library.Error();
    EXPECT_EQ(scale(3.0, 4), 48.0);
    EXPECT_TRUE(library.Error().empty());
}

TEST(SharedLibrary, AMissingLibraryOrFunctionIsNamed) {
    CSharedLibrary missing("libhangrel-no-such-library.so.1");
    EXPECT_FALSE(missing.Open());
    void (*function)() = nullptr;
    EXPECT_FALSE(missing.Bind(function, "anything"));
    EXPECT_EQ(function, nullptr);
    EXPECT_EQ(
        missing.Error().rfind("The system library libhangrel-no-such-library.so.1 could not be loaded", 0),
        0u)
        << missing.Error();

    CSharedLibrary present("libm.so.6");
    EXPECT_FALSE(present.Bind(function, "hangrel_no_such_function"));
    // With the loader's words, which name the file it found under that soname.
    EXPECT_EQ(
        present.Error().rfind("The system library libm.so.6 has no function hangrel_no_such_function: ", 0),
        0u)
        << present.Error();
    EXPECT_NE(present.Error().find("libm.so.6: undefined symbol: hangrel_no_such_function"),
              std::string::npos)
        << present.Error();
}

// Threads that need the library at the same moment open it once and all get it.
TEST(SharedLibrary, OpenedOnceFromAnyThread) {
    CSharedLibrary library("libm.so.6");
    std::vector<std::thread> threads;
    std::vector<int> opened(8, 0);
    for (size_t i = 0; i < opened.size(); ++i)
        threads.emplace_back([&, i] { opened[i] = library.Open() ? 1 : 0; });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(opened, std::vector<int>(8, 1));
}

}  // namespace
