#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Length at which `text` may be cut to at most `limit` bytes without splitting a
// UTF-8 character. Bytes that do not form UTF-8 (Latin-1 texts) are cut anywhere.
inline std::size_t CutLength(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text.size();
    std::size_t lead = limit;
    while (lead > 0 && limit - lead < 3 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    const auto byte = static_cast<unsigned char>(text[lead]);
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    const bool splitsCharacter = lead < limit && lead + length > limit;
    return splitsCharacter ? lead : limit;
}

// A text field of N bytes, as the program's records hold them: at most N - 1 bytes
// and a terminator. Longer input is cut; nothing can overflow.
template <std::size_t N> class FixedText {
    static_assert(N > 1);

public:
    static constexpr std::size_t capacity = N - 1;

    FixedText() = default;
    FixedText(std::string_view text) { assign(text); }

    FixedText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    void assign(std::string_view text) {
        // The source may be a view of this very field.
        const std::size_t length = CutLength(text, capacity);
        std::memmove(bytes, text.data(), length);
        bytes[length] = '\0';
    }

    // Appends as much of `text` as fits.
    void append(std::string_view text) {
        const std::size_t used = size();
        const std::size_t length = CutLength(text, capacity - used);
        std::memmove(bytes + used, text.data(), length);
        bytes[used + length] = '\0';
    }

    void clear() { bytes[0] = '\0'; }

    const char* c_str() const { return bytes; }
    char* data() { return bytes; }
    std::string_view view() const { return bytes; }
    std::string str() const { return bytes; }
    std::size_t size() const { return std::strlen(bytes); }
    bool empty() const { return bytes[0] == '\0'; }

    operator std::string_view() const { return view(); }

    // Byte equality; locale-aware comparisons go through CompareText.
    friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

private:
    char bytes[N] = {};
};
