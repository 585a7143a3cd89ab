#pragma once
// All five fields of a style as one comparable value, since the style's own == ignores pattern and extra.

#include <cstdint>
#include <tuple>

#include "archive/cad_style.h"

using CadStyleFields = std::tuple<uint32_t, int32_t, int, uint16_t, uint16_t>;

inline CadStyleFields FieldsOf(const CCadStyle& s) {
    return {s.m_rgb, s.m_colourIndex, s.m_mode, s.m_pattern, s.m_extra};
}
