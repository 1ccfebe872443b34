// The compact row store: its blocks, its encoding and its sort.
#include "widgets/RowStore.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A block holds many rows; a row longer than a block gets one of its own.
constexpr std::size_t kBlockBytes = std::size_t{4} << 20;

// The number of bytes of `value` as a length field.
std::size_t fieldSize(std::uint64_t value) {
    std::size_t size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

char* writeField(char* at, std::uint64_t value) {
    while (value >= 0x80) {
        *at++ = static_cast<char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    *at++ = static_cast<char>(value);
    return at;
}

// True when every byte lies in 0x20..0x7e, eight bytes at a time: a byte
// below 0x20 borrows in the subtraction, a byte above 0x7e carries (or
// already has its high bit) in the addition.
bool isPlainAscii(std::string_view text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const char* at = text.data();
    std::size_t left = text.size();
    for (; left >= 8; left -= 8, at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, 8);
        const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHighs;
        const std::uint64_t above = ((word + kOnes) | word) & kHighs;
        if ((below | above) != 0)
            return false;
    }
    for (; left > 0; --left, ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x20 || byte > 0x7e)
            return false;
    }
    return true;
}

// Writes `text` behind its length field at `at`; returns the next byte.  A
// short text is copied and looked at in one pass: most cells are a few
// bytes long, for which a call of memcpy costs more than the copy.
char* writeText(char* at, std::string_view text) {
    constexpr std::size_t kShort = 32;
    const std::uint64_t length = text.size();
    char* const bytes = at + fieldSize(length << 1);
    bool plain = true;
    if (length <= kShort) {
        for (std::size_t i = 0; i < length; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            bytes[i] = static_cast<char>(byte);
            plain = plain && static_cast<unsigned>(byte - 0x20) < 0x5fu;
        }
    } else {
        std::memcpy(bytes, text.data(), length);
        plain = isPlainAscii(text);
    }
    writeField(at, (length << 1) | (plain ? 1u : 0u));
    return bytes + length;
}

} // namespace

RowStore::Block::Block(std::size_t bytes)
    : bytes(static_cast<char*>(mapLarge(bytes))), size(bytes) {}

RowStore::Block::~Block() {
    if (bytes != nullptr)
        unmapLarge(bytes, size);
}

RowStore::Block::Block(Block&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr)), size(other.size), used(other.used) {}

RowStore::RowStore() = default;
RowStore::~RowStore() = default;
RowStore::RowStore(RowStore&& other) noexcept = default;
RowStore& RowStore::operator=(RowStore&& other) noexcept = default;

void RowStore::clear() {
    for (Block& block : blocks_)
        block.used = 0;
    filling_ = 0;
    starts_.clear();
    order_.clear();
    ++generation_;
}

void RowStore::release() {
    blocks_ = std::vector<Block>();
    filling_ = 0;
    starts_ = LargeVector<const char*>();
    order_ = LargeVector<std::uint32_t>();
    ++generation_;
}

char* RowStore::roomFor(std::size_t bytes) {
    while (filling_ < blocks_.size() && blocks_[filling_].size - blocks_[filling_].used < bytes)
        ++filling_;
    if (filling_ == blocks_.size())
        blocks_.emplace_back(std::max(kBlockBytes, bytes));
    Block& block = blocks_[filling_];
    char* at = block.bytes + block.used;
    block.used += bytes;
    return at;
}

void RowStore::append(const std::vector<std::string_view>& texts, std::string_view timeOfDay) {
    std::size_t bytes = fieldSize(texts.size());
    for (std::string_view text : texts)
        bytes += fieldSize(static_cast<std::uint64_t>(text.size()) << 1) + text.size();
    bytes += fieldSize(static_cast<std::uint64_t>(timeOfDay.size()) << 1) + timeOfDay.size();

    char* const start = roomFor(bytes);
    char* at = writeField(start, texts.size());
    for (std::string_view text : texts)
        at = writeText(at, text);
    writeText(at, timeOfDay);
    order_.push_back(static_cast<std::uint32_t>(starts_.size()));
    starts_.push_back(start);
    ++generation_;
}

int RowStore::textCount(int row) const {
    const char* at = starts_[identity(row)];
    return static_cast<int>(readField(at));
}

std::string_view RowStore::storedText(std::uint32_t stored, int col) const {
    const char* at = starts_[stored];
    const std::uint64_t count = readField(at);
    if (col < 0 || static_cast<std::uint64_t>(col) >= count)
        return std::string_view();
    skipTexts(at, static_cast<std::uint64_t>(col));
    const std::size_t length = static_cast<std::size_t>(readField(at) >> 1);
    return std::string_view(at, length);
}

std::string_view RowStore::text(int row, int col) const {
    return storedText(identity(row), col);
}

std::string_view RowStore::timeOfDay(int row) const {
    const char* at = starts_[identity(row)];
    const std::uint64_t count = readField(at);
    skipTexts(at, count);
    const std::size_t length = static_cast<std::size_t>(readField(at) >> 1);
    return std::string_view(at, length);
}

std::size_t RowStore::bytesHeld() const {
    std::size_t bytes = starts_.capacity() * sizeof(const char*) +
                        order_.capacity() * sizeof(std::uint32_t) +
                        blocks_.capacity() * sizeof(Block);
    for (const Block& block : blocks_)
        bytes += block.size;
    return bytes;
}

// ---- sorting ---------------------------------------------------------------

// Sorts the rows by one column.  Each row becomes an item that carries the
// first 24 bytes of its text as three big-endian numbers, so that nearly
// every comparison is three integer comparisons on the item itself; only
// texts longer than that which agree in all 24 bytes are compared in the
// store.  The items are sorted in runs, then merged run by run, so that the
// work can stop between any two pieces.
class RowStore::Sorter {
public:
    Sorter(const RowStore& store, int column) : store_(store), column_(column) {}

    // The stored rows in the order of their texts, or false when `carryOn`
    // said stop.
    bool sort(LargeVector<std::uint32_t>& order, const CarryOn& carryOn) {
        if (!gather(carryOn) || !sortRuns(carryOn) || !mergeRuns(carryOn))
            return false;
        order.resize(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i)
            order[i] = items_[i].stored;
        return true;
    }

private:
    static constexpr std::size_t kPrefix = 24;
    static constexpr std::size_t kRun = std::size_t{1} << 14;
    static constexpr std::size_t kRowsPerAsk = std::size_t{1} << 16;

    struct Item {
        std::uint64_t prefix[3];
        std::uint32_t length;
        std::uint32_t stored;
    };

    // Eight bytes as a number that orders as they do, byte by byte.
    static std::uint64_t bigEndian(const unsigned char* bytes) {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        value = __builtin_bswap64(value);
#endif
        return value;
    }

    Item itemFor(std::uint32_t stored) const {
        const std::string_view text = store_.storedText(stored, column_);
        unsigned char head[kPrefix] = {};
        if (!text.empty()) // an empty view may have no data at all
            std::memcpy(head, text.data(), std::min(text.size(), kPrefix));
        return Item{{bigEndian(head), bigEndian(head + 8), bigEndian(head + 16)},
                    static_cast<std::uint32_t>(text.size()),
                    stored};
    }

    bool less(const Item& a, const Item& b) const {
        for (int i = 0; i < 3; ++i) {
            if (a.prefix[i] != b.prefix[i])
                return a.prefix[i] < b.prefix[i];
        }
        // A text of at most 24 bytes is, padded with zeros, all of its
        // prefix: equal prefixes then make the shorter text a beginning of
        // the longer one, so it comes first.
        if (a.length <= kPrefix || b.length <= kPrefix)
            return a.length < b.length;
        const std::string_view restA = store_.storedText(a.stored, column_).substr(kPrefix);
        const std::string_view restB = store_.storedText(b.stored, column_).substr(kPrefix);
        return restA < restB; // char_traits<char> compares as unsigned char
    }

    bool gather(const CarryOn& carryOn) {
        const std::size_t rows = store_.starts_.size();
        items_.reserve(rows);
        for (std::size_t stored = 0; stored < rows; ++stored) {
            if (stored % kRowsPerAsk == 0 && !carryOn(0.2 * stored / rows))
                return false;
            items_.push_back(itemFor(static_cast<std::uint32_t>(stored)));
        }
        return true;
    }

    bool sortRuns(const CarryOn& carryOn) {
        auto byText = [this](const Item& a, const Item& b) { return less(a, b); };
        const std::size_t n = items_.size();
        for (std::size_t from = 0; from < n; from += kRun) {
            if (!carryOn(0.2 + 0.3 * from / n))
                return false;
            std::sort(items_.begin() + from, items_.begin() + std::min(n, from + kRun), byText);
        }
        return true;
    }

    bool mergeRuns(const CarryOn& carryOn) {
        auto byText = [this](const Item& a, const Item& b) { return less(a, b); };
        const std::size_t n = items_.size();
        if (n <= kRun)
            return true;
        LargeVector<Item> merged(n);
        int passes = 0;
        for (std::size_t width = kRun; width < n; width *= 2)
            ++passes;
        int pass = 0;
        for (std::size_t width = kRun; width < n; width *= 2, ++pass) {
            for (std::size_t lo = 0; lo < n; lo += 2 * width) {
                const double done = (pass + static_cast<double>(lo) / n) / passes;
                if (!carryOn(0.5 + 0.5 * done))
                    return false;
                const std::size_t mid = std::min(n, lo + width);
                const std::size_t hi = std::min(n, lo + 2 * width);
                std::merge(items_.begin() + lo, items_.begin() + mid, items_.begin() + mid,
                           items_.begin() + hi, merged.begin() + lo, byText);
            }
            items_.swap(merged);
        }
        return true;
    }

    const RowStore& store_;
    const int column_;
    LargeVector<Item> items_;
};

bool RowStore::sortByColumn(int column, bool descending, const CarryOn& carryOn) {
    LargeVector<std::uint32_t> order;
    if (!Sorter(*this, column).sort(order, carryOn))
        return false;
    if (descending)
        std::reverse(order.begin(), order.end());
    order_.swap(order);
    return true;
}
