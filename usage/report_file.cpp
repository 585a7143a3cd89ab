#include "usage/report_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include <json/reader.h>
#include <json/writer.h>

#include "archive/file_io.h"
#include "archive/little_endian.h"

namespace Qs {

namespace {

constexpr std::size_t kLengthFieldBytes = 4;
constexpr std::uint16_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point of the UTF-8 sequence at text[i], advancing i; U+FFFD for a byte that starts no
// well-formed sequence (overlong forms, surrogates and values past U+10FFFF included).
std::uint32_t NextCodePoint(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(i++);
    if (first < 0x80) return first;
    int extra = 0;
    std::uint32_t c = 0;
    std::uint32_t minimum = 0;
    if ((first & 0xE0) == 0xC0) {
        extra = 1, c = first & 0x1F, minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        extra = 2, c = first & 0x0F, minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        extra = 3, c = first & 0x07, minimum = 0x10000;
    } else {
        return kReplacementCharacter;
    }
    std::size_t k = i;
    for (int n = 0; n < extra; ++n, ++k) {
        if (k >= text.size() || (byte(k) & 0xC0) != 0x80) return kReplacementCharacter;
        c = (c << 6) | (byte(k) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) return kReplacementCharacter;
    i = k;
    return c;
}

void AppendUtf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Inflates a whole zlib stream into at most kMaxInflatedBytes; false for a damaged or unfinished stream,
// bytes after its end, or more output than the bound.
bool InflateBounded(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(length);
    std::vector<std::uint8_t> inflated(std::min<std::size_t>(8192, kMaxInflatedBytes));
    std::size_t produced = 0;
    while (true) {
        if (produced == inflated.size()) {
            // The stream has more to give: grow towards the bound, never past it.
            if (inflated.size() >= kMaxInflatedBytes) return false;
            inflated.resize(std::min(inflated.size() * 2, kMaxInflatedBytes));
        }
        stream.next_out = inflated.data() + produced;
        stream.avail_out = static_cast<uInt>(inflated.size() - produced);
        const int rc = inflate(&stream, Z_NO_FLUSH);
        produced = inflated.size() - stream.avail_out;
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR with room left for output: the input ended before the stream did.
        if (rc != Z_OK) return false;
    }
    if (stream.avail_in != 0) return false;
    inflated.resize(produced);
    out = std::move(inflated);
    return true;
}

}  // namespace

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    return text;
}

std::string JsonToText(const Json::Value& value, bool styled) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = styled ? "   " : "";
    builder["commentStyle"] = "None";
    return Json::writeString(builder, value);
}

bool ParseJsonText(const char* begin, const char* end, Json::Value& value) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["stackLimit"] = kMaxJsonDepth;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value parsed;
        std::string errors;
        if (!reader->parse(begin, end, &parsed, &errors)) return false;
        value.swap(parsed);
        return true;
    } catch (...) {
        // The reader throws when the nesting passes its stack limit, and memory may run out.
        return false;
    }
}

std::vector<std::uint16_t> WidenText(const std::string& text) {
    std::vector<std::uint16_t> wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t c = NextCodePoint(text, i);
        if (c < 0x10000) {
            wide.push_back(static_cast<std::uint16_t>(c));
        } else {
            wide.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return wide;
}

bool NarrowText(const std::uint16_t* begin, const std::uint16_t* end, std::string& text) {
    std::string narrow;
    narrow.reserve(static_cast<std::size_t>(end - begin));
    for (const std::uint16_t* p = begin; p != end; ++p) {
        std::uint32_t c = *p;
        if (IsHighSurrogate(c)) {
            if (p + 1 == end || !IsLowSurrogate(p[1])) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00u);
            ++p;
        } else if (IsLowSurrogate(c)) {
            return false;
        }
        AppendUtf8(c, narrow);
    }
    text = std::move(narrow);
    return true;
}

bool CompressJsonDocument(const Json::Value& value, std::vector<std::uint8_t>& payload) {
    try {
        std::vector<std::uint16_t> wide = WidenText(JsonToText(value, false));
        wide.push_back(0);
        std::vector<std::uint8_t> input;
        input.reserve(wide.size() * 2);
        for (const std::uint16_t c : wide) {
            input.push_back(static_cast<std::uint8_t>(c & 0xFF));
            input.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        uLongf size = compressBound(static_cast<uLong>(input.size()));
        std::vector<std::uint8_t> compressed(size);
        if (compress2(compressed.data(), &size, input.data(), static_cast<uLong>(input.size()), 6) != Z_OK) {
            return false;
        }
        compressed.resize(size);
        payload = std::move(compressed);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int DecompressJsonDocument(const std::uint8_t* bytes, std::size_t length, Json::Value& value) {
    if (bytes == nullptr || length == 0 || length > kMaxCompressedBytes) return 1;
    try {
        std::vector<std::uint8_t> inflated;
        if (!InflateBounded(bytes, length, inflated) || inflated.size() % 2 != 0) return 1;
        std::vector<std::uint16_t> wide(inflated.size() / 2);
        for (std::size_t i = 0; i < wide.size(); ++i) {
            wide[i] = static_cast<std::uint16_t>(inflated[2 * i] | (inflated[2 * i + 1] << 8));
        }
        std::vector<std::uint8_t>().swap(inflated);
        std::size_t textLength = 0;
        while (textLength < wide.size() && wide[textLength] != 0) ++textLength;
        if (textLength == wide.size()) return 1;  // the text must end in its zero character
        std::string text;
        if (!NarrowText(wide.data(), wide.data() + textLength, text)) return 1;
        return ParseJsonText(text.data(), text.data() + text.size(), value) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

std::vector<std::uint8_t> PrefixWithLength(const std::vector<std::uint8_t>& payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::vector<std::uint8_t> block(4 + payload.size());
    for (int i = 0; i < 4; ++i) block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
    std::copy(payload.begin(), payload.end(), block.begin() + 4);
    return block;
}

bool FindPrefixedPayload(const std::uint8_t* bytes, std::size_t size, const std::uint8_t*& payload,
                         std::size_t& length) {
    if (bytes == nullptr || size < kLengthFieldBytes) return false;
    // The field is signed in the format: a length with the top bit set is negative and never fits.
    const std::uint32_t n = LoadRawU32(bytes);
    if (n == 0 || n > kMaxCompressedBytes || size - kLengthFieldBytes != n) return false;
    payload = bytes + kLengthFieldBytes;
    length = n;
    return true;
}

int ReadUsageReportFile(const std::string& path, Json::Value& value, bool compressed) {
    try {
        std::string content;
        const std::size_t limit = compressed ? kMaxCompressedBytes + kLengthFieldBytes : kMaxReportTextBytes;
        if (ReadRegularFile(path, limit, content, EPathLinks::Name) != EFileRead::Ok) return 1;
        if (!compressed) return ParseJsonText(content.data(), content.data() + content.size(), value) ? 0 : 1;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
        const std::uint8_t* payload = nullptr;
        std::size_t length = 0;
        if (!FindPrefixedPayload(bytes, content.size(), payload, length)) return 1;
        return DecompressJsonDocument(payload, length, value);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

int WriteUsageReportFile(const std::string& path, const Json::Value& value, bool styled, bool compressed) {
    try {
        std::string content;
        if (compressed) {
            std::vector<std::uint8_t> payload;
            if (!CompressJsonDocument(value, payload)) return 1;
            const std::vector<std::uint8_t> block = PrefixWithLength(payload);
            content.assign(block.begin(), block.end());
        } else {
            for (const char c : JsonToText(value, styled)) {
                if (c == '\n') content += '\r';
                content += c;
            }
        }
        std::string problem;
        return ReplaceFileAtomically(path, content, problem, EPathLinks::Name) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

}  // namespace Qs
