#pragma once
// The usage report's file and buffer forms and the JSON text beneath them.
//
// Compressed form: a 32-bit little-endian length N, then N bytes of a zlib stream of the document's
// one-line text as 16-bit little-endian characters ending in one zero character. Plain form: the
// indented text with CR LF line ends. Both are outside input (any program can write into the data
// folder): sizes are checked before anything is allocated for them, the inflated text is bounded, and
// no reader throws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

namespace Qs {

// A report is a few kilobytes; these bounds leave room for years of sessions and no more.
inline constexpr std::size_t kMaxReportTextBytes = 2u << 20;               // plain file, narrow text
inline constexpr std::size_t kMaxInflatedBytes = 2 * kMaxReportTextBytes;  // 16-bit text with its zero
inline constexpr std::size_t kMaxCompressedBytes = kMaxInflatedBytes;
// The report document nests three levels; anything much deeper is not a report.
inline constexpr unsigned kMaxJsonDepth = 32;

// printf-style formatting into a text of any length; an empty text when the format fails.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The indented text (lines end in "\n") or the one-line text of a value.
std::string JsonToText(const Json::Value& value, bool styled);
// Parses a whole text (comments allowed) into the value; false, with the value unchanged, when the text
// does not parse or nests deeper than kMaxJsonDepth.
bool ParseJsonText(const char* begin, const char* end, Json::Value& value);

// UTF-8 to 16-bit little-endian characters and back. Bytes that are not UTF-8 widen to U+FFFD; narrowing
// fails on a lone surrogate.
std::vector<std::uint16_t> WidenText(const std::string& text);
bool NarrowText(const std::uint16_t* begin, const std::uint16_t* end, std::string& text);

// The compressed payload of a value: its one-line text widened, with the terminating zero, deflated at
// level 6 in the zlib format. False when zlib fails.
bool CompressJsonDocument(const Json::Value& value, std::vector<std::uint8_t>& payload);
// Inflates a payload (at most kMaxInflatedBytes), narrows its text up to the first zero character and
// parses it. 0 on success; 1 for a zlib error, a stream that does not end or is followed by more bytes,
// an odd byte count, no zero character, a lone surrogate or text that does not parse.
int DecompressJsonDocument(const std::uint8_t* bytes, std::size_t length, Json::Value& value);

// N as 32-bit little-endian followed by the payload.
std::vector<std::uint8_t> PrefixWithLength(const std::vector<std::uint8_t>& payload);
// The payload of a length-prefixed block: false unless the block is exactly N + 4 bytes with 0 < N <=
// kMaxCompressedBytes.
bool FindPrefixedPayload(const std::uint8_t* bytes, std::size_t size, const std::uint8_t*& payload,
                         std::size_t& length);

// Reads a file of the given form into the value: 0 on success, 1 on failure (missing, not a regular
// file, a symbolic link, too large, damaged).
int ReadUsageReportFile(const std::string& path, Json::Value& value, bool compressed);
// Writes the value as a file of the given form, replacing the file as a whole: 0 on success, 1 when
// compression fails or the file cannot be written. The compressed form is always one-line text. A link
// or another hard link at the path is replaced by the file, never written through.
int WriteUsageReportFile(const std::string& path, const Json::Value& value, bool styled, bool compressed);

}  // namespace Qs
