// Unicode case mappings and the case-blind comparison; see UnicodeCase.h.
#include "UnicodeCase.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace mdblite::text {
namespace {

// Code points first, first + stride, ..., last all map to themselves + delta.
struct CaseRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    // Example: first 0x100, last 0x104, stride 2 maps 0x100, 0x102 and 0x104 but leaves 0x101
    // alone; a stride of 0 would divide by zero in mapThrough.
    std::uint8_t stride;
};

#include "UnicodeCaseTables.inc"

// The runs must be sorted by `first` and must not overlap, since upper_bound relies on that order
// to find the only run that can hold c.
template <std::size_t N> char32_t mapThrough(const CaseRun (&runs)[N], char32_t c) {
    // The last run that starts at or before c.
    const CaseRun* end = runs + N;
    const CaseRun* found = std::upper_bound(
        runs, end, c, [](char32_t value, const CaseRun& run) { return value < run.first; });
    // c lies before every run, so nothing maps it.
    if (found == runs)
        return c;
    const CaseRun& run = *(found - 1);
    // c >= run.first holds here, so the unsigned difference cannot wrap.
    if (c > run.last || (c - run.first) % run.stride != 0)
        return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta);
}

unsigned char asciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// The bytes of a text with each character replaced by the UTF-8 of its
// folding, produced one at a time.
class FoldedBytes {
public:
    explicit FoldedBytes(std::string_view text) : text_(text) {}

    bool atEnd() const { return pendingAt_ == pending_.size() && pos_ == text_.size(); }

    // Must not be called when atEnd(). ASCII bytes are lowered one by one, a byte that starts no
    // well-formed character is returned unchanged, and any other character is folded and its UTF-8
    // buffered in pending_.
    unsigned char next() {
        if (pendingAt_ < pending_.size())
            return static_cast<unsigned char>(pending_[pendingAt_++]);
        unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (c < 0x80) {
            ++pos_;
            return asciiLower(c);
        }
        char32_t code = 0;
        std::size_t length = decodeUtf8(text_, pos_, code);
        if (length == 0) {
            ++pos_;
            return c;
        }
        pos_ += length;
        pending_.clear();
        pendingAt_ = 0;
        appendUtf8(pending_, foldCase(code));
        return static_cast<unsigned char>(pending_[pendingAt_++]);
    }

    // While the two texts agree on plain ASCII bytes, skips them both at once.
    static void skipCommonAscii(FoldedBytes& a, FoldedBytes& b) {
        // pos_ already points past a half-returned folded character, so skipping from pos_ would
        // drop its remaining bytes.
        if (a.pendingAt_ != a.pending_.size() || b.pendingAt_ != b.pending_.size())
            return;
        std::size_t i = a.pos_, j = b.pos_;
        const std::size_t na = a.text_.size(), nb = b.text_.size();
        while (i < na && j < nb) {
            unsigned char x = static_cast<unsigned char>(a.text_[i]);
            unsigned char y = static_cast<unsigned char>(b.text_[j]);
            // The OR of the two bytes reaches 0x80 whenever either one is beyond ASCII.
            if ((x | y) >= 0x80 || asciiLower(x) != asciiLower(y))
                break;
            ++i;
            ++j;
        }
        a.pos_ = i;
        b.pos_ = j;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::string pending_; // the rest of the current folded character
    std::size_t pendingAt_ = 0;
};

// `map` is used on single ASCII bytes and on decoded code points alike, so ASCII results must stay
// below 0x80 to fit in one byte.
template <typename Map> std::string mapText(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            out += static_cast<char>(map(c));
            ++at;
            continue;
        }
        char32_t code = 0;
        std::size_t length = decodeUtf8(text, at, code);
        // A byte that starts no well-formed character is copied as it is, and mapping resumes at
        // the next byte.
        if (length == 0) {
            out += static_cast<char>(c);
            ++at;
            continue;
        }
        appendUtf8(out, map(code));
        at += length;
    }
    return out;
}

} // namespace

char32_t foldCase(char32_t c) {
    if (c < 0x80)
        return asciiLower(static_cast<unsigned char>(c));
    return mapThrough(kFoldRuns, c);
}

char32_t upperCase(char32_t c) {
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    return mapThrough(kUpperRuns, c);
}

char32_t lowerCase(char32_t c) {
    if (c < 0x80)
        return asciiLower(static_cast<unsigned char>(c));
    return mapThrough(kLowerRuns, c);
}

// Bytes past the end read as 0, which fails every continuation check, so a cut sequence returns 0.
// Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& c) {
    auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    unsigned lead = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead < 0x80) {
        c = lead;
        return at < text.size() ? 1 : 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        // E0 needs A0 or more (no overlong form), ED allows at most 9F (no surrogates), F0 needs
        // 90 or more, and F4 allows at most 8F (nothing past U+10FFFF).
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    return length;
}

namespace {

int compareFolded(std::string_view a, std::string_view b) {
    FoldedBytes x(a), y(b);
    for (;;) {
        FoldedBytes::skipCommonAscii(x, y);
        if (x.atEnd() || y.atEnd())
            return x.atEnd() ? (y.atEnd() ? 0 : -1) : 1;
        unsigned char p = x.next();
        unsigned char q = y.next();
        // Folded characters are compared by their UTF-8 bytes, which gives the same order as
        // comparing code points.
        if (p != q)
            return p < q ? -1 : 1;
    }
}

} // namespace

int compareNoCase(std::string_view a, std::string_view b) {
    // Plain ASCII, byte by byte: what nearly every comparison of keys, places
    // and dates is. The first byte beyond ASCII starts a character in both
    // texts, since every byte before it was a character of its own.
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if ((x | y) >= 0x80)
            return compareFolded(a.substr(i), b.substr(i));
        if (x != y) {
            x = asciiLower(x);
            y = asciiLower(y);
            if (x != y)
                return x < y ? -1 : 1;
        }
    }
    // With a shared start the shorter text comes first: "ab" against "ABC" gives -1.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string toUpper(std::string_view text) {
    return mapText(text, upperCase);
}

std::string toLower(std::string_view text) {
    return mapText(text, lowerCase);
}

std::string toFolded(std::string_view text) {
    return mapText(text, foldCase);
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t c = 0;
        std::size_t length = decodeUtf8(text, at, c);
        // A byte that starts no well-formed character moves ahead one byte and counts as one
        // character, so the loop always advances.
        at += length ? length : 1;
        ++count;
    }
    return count;
}

} // namespace mdblite::text
