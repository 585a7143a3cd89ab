#include "platform/printengine/printer_setup.h"

#include "archive/little_endian.h"

namespace {

constexpr char kMagic[4] = {'H', 'G', 'P', 'S'};
constexpr uint8_t kFormat = 1;
constexpr size_t kMaxNameBytes = 1024;

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

class CReader {
public:
    explicit CReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool Get(size_t n, const uint8_t*& p) {
        if (m_bytes.size() - m_pos < n) return false;
        p = m_bytes.data() + m_pos;
        m_pos += n;
        return true;
    }
    bool U8(uint32_t& v) {
        const uint8_t* p;
        if (!Get(1, p)) return false;
        v = p[0];
        return true;
    }
    bool U16(uint32_t& v) {
        const uint8_t* p;
        if (!Get(2, p)) return false;
        v = LoadRawU16(p);
        return true;
    }
    bool U32(uint32_t& v) {
        const uint8_t* p;
        if (!Get(4, p)) return false;
        v = LoadRawU32(p);
        return true;
    }
    bool AtEnd() const { return m_pos == m_bytes.size(); }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_pos = 0;
};

bool InRange(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }

}  // namespace

std::vector<uint8_t> EncodePrinterSetup(const SPrinterSetup& setup) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.push_back(kFormat);
    const std::string name = setup.printerName.substr(0, kMaxNameBytes);
    PutU16(out, static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    PutU32(out, static_cast<uint32_t>(setup.paperWidth));
    PutU32(out, static_cast<uint32_t>(setup.paperHeight));
    out.push_back(setup.landscape ? 1 : 0);
    PutU32(out, static_cast<uint32_t>(setup.marginLeft));
    PutU32(out, static_cast<uint32_t>(setup.marginTop));
    PutU32(out, static_cast<uint32_t>(setup.marginRight));
    PutU32(out, static_cast<uint32_t>(setup.marginBottom));
    PutU16(out, static_cast<uint32_t>(setup.copies));
    return out;
}

std::optional<SPrinterSetup> DecodePrinterSetup(const std::vector<uint8_t>& bytes) {
    CReader in(bytes);
    const uint8_t* p;
    if (!in.Get(4, p) || std::string(p, p + 4) != std::string(kMagic, 4)) return std::nullopt;
    uint32_t format, nameLength;
    if (!in.U8(format) || format != kFormat || !in.U16(nameLength) || nameLength > kMaxNameBytes) {
        return std::nullopt;
    }
    SPrinterSetup setup;
    if (!in.Get(nameLength, p)) return std::nullopt;
    setup.printerName.assign(reinterpret_cast<const char*>(p), nameLength);
    uint32_t width, height, orientation, margins[4], copies;
    if (!in.U32(width) || !in.U32(height) || !in.U8(orientation)) return std::nullopt;
    for (uint32_t& m : margins) {
        if (!in.U32(m) || m > 10000) return std::nullopt;
    }
    if (!in.U16(copies) || !in.AtEnd()) return std::nullopt;
    if (!InRange(width, 100, 100000) || !InRange(height, 100, 100000) || orientation > 1 ||
        !InRange(copies, 1, 999)) {
        return std::nullopt;
    }
    setup.paperWidth = static_cast<int>(width);
    setup.paperHeight = static_cast<int>(height);
    setup.landscape = orientation == 1;
    setup.marginLeft = static_cast<int>(margins[0]);
    setup.marginTop = static_cast<int>(margins[1]);
    setup.marginRight = static_cast<int>(margins[2]);
    setup.marginBottom = static_cast<int>(margins[3]);
    setup.copies = static_cast<int>(copies);
    return setup;
}
