#include "objmodel/gadget_vehicle_records.h"

#include "objmodel/raw_record.h"

std::array<std::uint8_t, SQODefLinkRecord::kStoredSize> SQODefLinkRecord::ToBytes() const {
    std::array<std::uint8_t, kStoredSize> b{};
    StoreRawFloat(&b[0], x);
    StoreRawFloat(&b[4], y);
    StoreRawU32(&b[8], value1);
    StoreRawU32(&b[12], value2);
    StoreRawU16(&b[16], codeWord);
    StoreRawU16(&b[18], spare);
    return b;
}

SQODefLinkRecord SQODefLinkRecord::FromBytes(const std::uint8_t* b) {
    SQODefLinkRecord r;
    r.x = LoadRawFloat(&b[0]);
    r.y = LoadRawFloat(&b[4]);
    r.value1 = LoadRawU32(&b[8]);
    r.value2 = LoadRawU32(&b[12]);
    r.codeWord = LoadRawU16(&b[16]);
    r.spare = LoadRawU16(&b[18]);
    return r;
}

const SQODefLinkRecord& FindLinkRecordByCode(const std::vector<SQODefLinkRecord>& links, int code) {
    for (const SQODefLinkRecord& r : links)
        if (r.Code() == code) return r;
    static const SQODefLinkRecord none;
    return none;
}

std::array<std::uint8_t, SQODefReferenceRecord::kStoredHead> SQODefReferenceRecord::HeadBytes() const {
    std::array<std::uint8_t, kStoredHead> b{};
    StoreRawFloat(&b[0], x);
    StoreRawFloat(&b[4], y);
    StoreRawFloat(&b[8], z);
    StoreRawFloat(&b[12], pitchPivot);
    StoreRawFloat(&b[16], pitch);
    StoreRawFloat(&b[20], compareValue);
    StoreRawU16(&b[24], codeWord);
    StoreRawU16(&b[26], word2);
    return b;
}

void SQODefReferenceRecord::SetHeadFromBytes(const std::uint8_t* b) {
    x = LoadRawFloat(&b[0]);
    y = LoadRawFloat(&b[4]);
    z = LoadRawFloat(&b[8]);
    pitchPivot = LoadRawFloat(&b[12]);
    pitch = LoadRawFloat(&b[16]);
    compareValue = LoadRawFloat(&b[20]);
    codeWord = LoadRawU16(&b[24]);
    word2 = LoadRawU16(&b[26]);
}

float CompareReferenceValue(const SQODefReferenceRecord& a, const SQODefReferenceRecord& b) {
    if (a.compareValue != 0.0f && a.compareValue < b.compareValue) return a.compareValue;
    return b.compareValue;
}
