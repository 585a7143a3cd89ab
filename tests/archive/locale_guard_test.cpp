#include "archive/locale_guard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "tests/support/comma_locale.h"

namespace {

std::string Printf(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Puts the whole process into a comma-decimal locale for one test, as a user's settings would.
class CommaLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = CommaLocaleName();
        if (name.empty()) GTEST_SKIP() << "no comma-decimal locale could be generated (localedef missing?)";
        ASSERT_NE(setlocale(LC_NUMERIC, name.c_str()), nullptr);
        ASSERT_EQ(Printf(1.5), "1,5");
    }
    void TearDown() override { setlocale(LC_NUMERIC, "C"); }
};

TEST_F(CommaLocaleTest, GuardSwitchesOnlyForItsScope) {
    {
        CLocale guard(0, "enu");
        EXPECT_TRUE(guard.Switched());
        EXPECT_EQ(Printf(1.5), "1.5");
        {
            CLocale inner(0, "enu");  // already ".": nests without switching again
            EXPECT_FALSE(inner.Switched());
            EXPECT_EQ(Printf(2.25), "2.25");
        }
        EXPECT_EQ(Printf(1.5), "1.5");
    }
    EXPECT_EQ(Printf(1.5), "1,5");
}

TEST_F(CommaLocaleTest, OtherThreadsNeverSeeTheSwitch) {
    CLocale guard(0, "enu");
    std::string seen;
    std::thread([&] { seen = Printf(1.5); }).join();
    EXPECT_EQ(seen, "1,5");
    EXPECT_EQ(Printf(1.5), "1.5");
}

TEST(LocaleGuard, DotLocaleSwitchesNothing) {
    setlocale(LC_NUMERIC, "C");
    CLocale guard(0, "enu");
    EXPECT_FALSE(guard.Switched());
    EXPECT_TRUE(CLocale::FindEnglishLocale());
    EXPECT_EQ(Printf(1.5), "1.5");
}

TEST(LocaleGuard, OtherModesAndUnknownNamesSwitchNothing) {
    CLocale other(7, "enu");
    EXPECT_FALSE(other.Switched());
    CLocale unknown(1, "no_SUCH.locale");
    EXPECT_FALSE(unknown.Switched());
    CLocale time(1, "C");
    EXPECT_TRUE(time.Switched());
}

TEST(FormattedStrStream, FixedThreeDecimalsAndSeparators) {
    CFormattedStrStream s;
    s << 2.0 << "\n" << 1.23456 << "a\\nb";
    EXPECT_EQ(s.GetText(), "2.000\r\n1.235a\r\nb");
    s.m_separator = "|";
    EXPECT_EQ(s.GetText(), "2.000|1.235a|b");
}

}  // namespace
