#include "archive/locale_guard.h"

#include <cstring>

namespace {

bool ThreadDecimalPointIsDot() {
    const lconv* conv = localeconv();
    return conv && conv->decimal_point && std::strcmp(conv->decimal_point, ".") == 0;
}

}  // namespace

CLocale::CLocale(int mode, const std::string& name) {
    int mask = 0;
    const char* target = nullptr;
    if (mode == 0) {
        if (ThreadDecimalPointIsDot() || !FindEnglishLocale()) return;
        m_category = LC_NUMERIC;
        mask = LC_NUMERIC_MASK;
        target = "C";
    } else if (mode == 1) {
        m_category = LC_TIME;
        mask = LC_TIME_MASK;
        target = name.c_str();
    } else {
        return;
    }
    m_previous = uselocale(locale_t(0));
    locale_t base = duplocale(m_previous);
    if (base == locale_t(0)) return;
    locale_t made = newlocale(mask, target, base);
    if (made == locale_t(0)) {  // unknown name: newlocale left base untouched
        freelocale(base);
        return;
    }
    m_switched = made;
    uselocale(m_switched);
}

CLocale::~CLocale() {
    if (m_switched == locale_t(0)) return;
    uselocale(m_previous);
    freelocale(m_switched);
}

bool CLocale::FindEnglishLocale() { return true; }

CFormattedStrStream::CFormattedStrStream() : std::ostream(nullptr) {
    rdbuf(&m_buffer);
    imbue(std::locale::classic());
    setf(std::ios::fixed, std::ios::floatfield);
    precision(3);
    width(0);
}

std::string CFormattedStrStream::GetText() const {
    const std::string raw = m_buffer.str();
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\n') {
            out += m_separator;
        } else if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            out += m_separator;
            ++i;
        } else {
            out += raw[i];
        }
    }
    return out;
}
