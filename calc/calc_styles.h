#pragma once
// The style and display-group values the calculations write into default attribute sets.

#include <cstdint>

#include "archive/cad_style.h"
#include "objmodel/attribute_entry.h"

// An RGB colour with colour index 0, the mode byte, the plain line pattern and an extra value.
inline CCadStyle CalcStyle(uint32_t rgb, int8_t mode, uint16_t extra = 0) {
    CCadStyle s;
    s.m_rgb = rgb;
    s.m_colourIndex = 0;
    s.m_mode = mode;
    s.m_pattern = 0xFFF0;
    s.m_extra = extra;
    return s;
}

// A display group that a calculation added: empty text (the default style name), the value, code -2.
inline void SetAddedDisplayGroup(SQODefDisplayGroup& group, float value, const CCadStyle& style) {
    group.m_text.clear();
    group.m_value = value;
    group.m_code = kAddedDisplayCode;
    group.m_style = style;
}
