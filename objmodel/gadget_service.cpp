#include "objmodel/gadget_service.h"

#include "objmodel/raw_record.h"

const SQODefServiceArrangement& CQODefServicePointList::Find(int key) const {
    for (const SQODefServiceArrangement& r : records)
        if (r.key == key) return r;
    static const SQODefServiceArrangement empty;
    return empty;
}

bool CQODefServicePointList::NextKey(bool restart, int& key) const {
    static std::size_t position = 0;
    if (restart) position = 0;
    if (position >= records.size()) return false;
    key = records[position++].key;
    return true;
}

namespace {

template <typename Pred>
bool PutCursorOnFirst(const std::vector<SQODefJetBlastContour>& contours, std::size_t& cursor, Pred pred) {
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (pred(contours[i])) {
            cursor = i;
            return true;
        }
    }
    return false;
}

}  // namespace

const SQODefJetBlastContour& CQODefJetBlastList::FindContour(int setting, int level) const {
    for (const SQODefJetBlastContour& c : contours)
        if (c.Setting() == setting && c.Level() == level) return c;
    static const SQODefJetBlastContour empty;
    return empty;
}

void CQODefJetBlastList::CollectLevels(std::set<int>& levels) const {
    for (const SQODefJetBlastContour& c : contours) levels.insert(c.Level());
}

bool CQODefJetBlastList::HasSetting1() const {
    for (const SQODefJetBlastContour& c : contours)
        if (c.Setting() == 1) return true;
    return false;
}

bool CQODefJetBlastList::FindLevel0() {
    return PutCursorOnFirst(contours, cursor, [](const SQODefJetBlastContour& c) { return c.Level() == 0; });
}

bool CQODefJetBlastList::FindLevel1() {
    return PutCursorOnFirst(contours, cursor, [](const SQODefJetBlastContour& c) { return c.Level() == 1; });
}

bool CQODefJetBlastList::FindSetting2() {
    return PutCursorOnFirst(contours, cursor, [](const SQODefJetBlastContour& c) { return c.Setting() == 2; });
}

bool CQODefJetBlastList::Next(bool restart, SQODefJetBlastContour& contour) {
    if (restart) cursor = 0;
    if (cursor >= contours.size()) return false;
    contour = contours[cursor++];
    return true;
}

std::array<std::uint8_t, SQODefServicePointPosition::kStoredSize> SQODefServicePointPosition::ToBytes() const {
    std::array<std::uint8_t, kStoredSize> b{};
    StoreRawU16(&b[0], kind);
    StoreRawU16(&b[2], spare);
    StoreRawFloat(&b[4], x);
    StoreRawFloat(&b[8], y);
    for (std::size_t i = 0; i < values.size(); ++i) StoreRawFloat(&b[12 + 4 * i], values[i]);
    return b;
}

SQODefServicePointPosition SQODefServicePointPosition::FromBytes(const std::uint8_t* b) {
    SQODefServicePointPosition p;
    p.kind = LoadRawU16(&b[0]);
    p.spare = LoadRawU16(&b[2]);
    p.x = LoadRawFloat(&b[4]);
    p.y = LoadRawFloat(&b[8]);
    for (std::size_t i = 0; i < p.values.size(); ++i) p.values[i] = LoadRawFloat(&b[12 + 4 * i]);
    return p;
}

std::array<std::uint8_t, SQODefDoorRecord::kStoredSize> SQODefDoorRecord::ToBytes() const {
    std::array<std::uint8_t, kStoredSize> b{};
    b[0] = byte0;
    b[1] = number;
    for (std::size_t i = 0; i < spare1.size(); ++i) b[2 + i] = spare1[i];
    StoreRawFloat(&b[8], x);
    StoreRawFloat(&b[12], y);
    StoreRawFloat(&b[16], heading);
    for (std::size_t i = 0; i < spare2.size(); ++i) b[20 + i] = spare2[i];
    StoreRawFloat(&b[28], x2);
    StoreRawFloat(&b[32], y2);
    return b;
}

void SQODefDoorRecord::SetFromBytes(const std::uint8_t* b) {
    byte0 = b[0];
    number = b[1];
    for (std::size_t i = 0; i < spare1.size(); ++i) spare1[i] = b[2 + i];
    x = LoadRawFloat(&b[8]);
    y = LoadRawFloat(&b[12]);
    heading = LoadRawFloat(&b[16]);
    for (std::size_t i = 0; i < spare2.size(); ++i) spare2[i] = b[20 + i];
    x2 = LoadRawFloat(&b[28]);
    y2 = LoadRawFloat(&b[32]);
}

std::string MakeDoorName(const SQODefDoorRecord& door) {
    std::string name = std::to_string(door.number % 10);
    name += door.y > 0.0f ? "L" : "R";
    if (door.number > 10) name += "U";
    return name;
}
