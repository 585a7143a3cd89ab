#include "archive/cad_style.h"

#include <gtest/gtest.h>

#include "tests/support/cad_style_fields.h"

namespace {

CCadStyle Style(int32_t index, int8_t mode, uint32_t rgb = 0, uint16_t pattern = 0xFFF0, uint16_t extra = 0) {
    CCadStyle s;
    s.m_colourIndex = index;
    s.m_mode = mode;
    s.m_rgb = rgb;
    s.m_pattern = pattern;
    s.m_extra = extra;
    return s;
}

TEST(CadStyle, Constructors) {
    struct Case {
        const char* what;
        CCadStyle style;
        CadStyleFields fields;  // rgb, index, mode, pattern, extra
    };
    const Case cases[] = {
        {"default", CCadStyle(), {0, -1, -1, 0xFFF0, 0}},
        {"rgb", CCadStyle(0x00FF8000u), {0x00FF8000u, 0, 1, 0xFFF0, 0}},
        {"rgb and extra", CCadStyle(0x10u, 150), {0x10u, 0, 1, 0xFFF0, 150}},
        {"pattern word", CCadStyle::FromPatternWord(0x0003AAAAu), {0, -1, -1, 0xAAAA, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldsOf(c.style), c.fields) << c.what;
}

TEST(CadStyle, SetUnsetAndColourIndex) {
    struct Case {
        const char* what;
        CCadStyle style;
        bool set;
        bool notUnset;
        int32_t index;
    };
    const Case cases[] = {
        {"default", CCadStyle(), false, false, 0},
        {"rgb", CCadStyle(0x123u), true, true, 0},
        {"mode 0, no index", Style(-1, 0), false, true, 0},
        {"index mode with index 3", Style(3, -1), true, true, 3},
        {"index mode with index 0", Style(0, -1), true, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.style.IsSet(), c.set) << c.what;
        EXPECT_EQ(c.style.IsNotUnset(), c.notUnset) << c.what;
        EXPECT_EQ(c.style.GetColourIndex(), c.index) << c.what;
    }
}

TEST(CadStyle, Equality) {
    struct Case {
        const char* what;
        CCadStyle a, b;
        bool equal;
    };
    const Case cases[] = {
        {"same rgb", CCadStyle(0x10u), CCadStyle(0x10u), true},
        {"different rgb", CCadStyle(0x10u), CCadStyle(0x11u), false},
        {"modes differ", Style(3, -1), Style(3, 1), false},
        {"same index, rgb ignored", Style(3, -1, 0x1), Style(3, -1, 0x2), true},
        {"index against index 0", Style(3, -1), Style(0, -1), false},
        {"no colour, rgb ignored", Style(-1, -1, 0x5), Style(-1, -1, 0x6), true},
        {"pattern and extra ignored", Style(0, 1, 7, 0x1111, 1), Style(0, 1, 7, 0x2222, 2), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.b == c.a, c.equal) << c.what;
    }
}

}  // namespace
