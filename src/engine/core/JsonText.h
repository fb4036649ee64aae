#pragma once
// Reading JSON files that people edit: a syntax error is reported with its line and column, bytes
// that are not UTF-8 are replaced instead of failing the whole text, and everything read before an
// error is kept.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

struct SalvagedJson
{
    /// What was read: the whole document, or on a syntax error every value completed before it
    /// (containers cut short keep the members they had). Null when nothing could be read.
    nlohmann::json doc;
    /// Empty when the text is valid JSON; else "line L, column C: <what is wrong>".
    std::string error;
    /// Empty when the text is valid UTF-8; else where the first bad byte is and how many there are.
    std::string encodingWarning;
};

SalvagedJson ParseJsonSalvaging(std::string_view text);

/// "line L, column C" of a byte offset (both counted from 1).
std::string JsonTextPosition(std::string_view text, size_t byteOffset);
