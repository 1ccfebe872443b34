// The compact row store: its blocks, its encoding and its sort.
#include "widgets/RowStore.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A block holds many rows; a row longer than a block gets one of its own.
constexpr std::size_t kBlockBytes = std::size_t{4} << 20;

// The most bytes a length field takes (a 64-bit value in 7-bit groups).
constexpr std::size_t kLongestField = 10;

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

// The high bit of each byte of the 8-byte `word` that lies outside
// 0x20..0x7e: a byte below 0x20 borrows in the subtraction, a byte above
// 0x7e carries (or already has its high bit) in the addition.
std::uint64_t outsidePlainAscii(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHighs;
    const std::uint64_t above = ((word + kOnes) | word) & kHighs;
    return below | above;
}

std::uint64_t load64(const char* at) {
    std::uint64_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void store64(char* at, std::uint64_t value) {
    std::memcpy(at, &value, sizeof value);
}

// True when every byte of a text of at least 8 bytes lies in 0x20..0x7e,
// its bytes copied to `to` on the way, eight at a time: the copy and the
// look are one pass.  The last word overlaps the one before it where the
// length is no multiple of 8.
bool copyLongPlainAscii(const char* from, std::size_t length, char* to) {
    std::uint64_t outside = 0;
    for (std::size_t i = 0; i + 8 <= length; i += 8) {
        const std::uint64_t word = load64(from + i);
        store64(to + i, word);
        outside |= outsidePlainAscii(word);
    }
    if (length % 8 != 0) {
        const std::uint64_t word = load64(from + length - 8);
        store64(to + length - 8, word);
        outside |= outsidePlainAscii(word);
    }
    return outside == 0;
}

std::uint32_t load32(const char* at) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void store32(char* at, std::uint32_t value) {
    std::memcpy(at, &value, sizeof value);
}

// True when every byte of a text of 1 to 7 bytes lies in 0x20..0x7e, its
// bytes copied to `to` on the way.  From 4 bytes on, two 4-byte words that
// overlap where the length is under 8 cover the text; below that, its first,
// middle and last bytes do.  Either way the word looked at holds every byte
// of the text, some twice.
bool copyShortPlainAscii(const char* from, std::size_t length, char* to) {
    std::uint64_t word = 0;
    if (length >= 4) {
        const std::uint32_t head = load32(from);
        const std::uint32_t tail = load32(from + length - 4);
        store32(to, head);
        store32(to + length - 4, tail);
        word = head | static_cast<std::uint64_t>(tail) << 32;
    } else {
        const auto first = static_cast<unsigned char>(from[0]);
        const auto middle = static_cast<unsigned char>(from[length / 2]);
        const auto last = static_cast<unsigned char>(from[length - 1]);
        to[0] = static_cast<char>(first);
        to[length / 2] = static_cast<char>(middle);
        to[length - 1] = static_cast<char>(last);
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        word = kOnes * first;
        word = (word & ~0xff00ULL) | static_cast<std::uint64_t>(middle) << 8;
        word = (word & ~0xff0000ULL) | static_cast<std::uint64_t>(last) << 16;
    }
    return outsidePlainAscii(word) == 0;
}

// Writes `text` behind its length field at `at`; returns the next byte.  A
// text of fewer than 8 bytes is copied and looked at in a word or two; a
// longer one eight bytes at a time, copy and look in one pass (the
// listing's texts are copied once, from the fetch buffers, and this is that
// copy).  Meant to be inlined: it runs for every text of a listing, from one
// place (RowStore::append).
char* writeText(char* at, std::string_view text) {
    const std::uint64_t length = text.size();
    char* const bytes = at + fieldSize(length << 1);
    bool plain = true;
    if (length >= 8) {
        plain = copyLongPlainAscii(text.data(), length, bytes);
    } else if (length > 0) {
        plain = copyShortPlainAscii(text.data(), length, bytes);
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
    sortedBy_ = -1;
    ++generation_;
}

void RowStore::release() {
    blocks_ = std::vector<Block>();
    filling_ = 0;
    starts_ = LargeVector<const char*>();
    order_ = LargeVector<std::uint32_t>();
    sortedBy_ = -1;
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
    // Room for the row at its longest, every length field at its longest;
    // what the fields leave is given back once the row is written.
    const std::size_t count = texts.size();
    std::size_t bytes = kLongestField * (count + 2) + timeOfDay.size();
    for (std::string_view text : texts)
        bytes += text.size();

    char* const start = roomFor(bytes);
    char* at = writeField(start, count);
    // The texts, then the time of day, from one call of writeText, which
    // the compiler then puts in place.
    for (std::size_t i = 0; i <= count; ++i)
        at = writeText(at, i < count ? texts[i] : timeOfDay);
    blocks_[filling_].used -= static_cast<std::size_t>(start + bytes - at);
    order_.push_back(static_cast<std::uint32_t>(starts_.size()));
    starts_.push_back(start);
    sortedBy_ = -1;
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

// Sorts the rows by one column.  Each row becomes an item that carries 16
// bytes of its text, from a depth on (at first its beginning), as two
// big-endian numbers, so that a comparison is a few integer comparisons on
// the item itself and never reads the store.  The items are sorted in
// runs, then merged run by run, so that the work can stop between any two
// pieces.  Items whose texts agree in all 16 bytes and go on past them
// stand together after that; each such group is given the next 16 bytes of
// its texts and sorted again, deeper and deeper, until no text goes on.
// Many rows sharing a long text (a comment, a strain's name) so cost a few
// readings of the store per row, not one per comparison.
class RowStore::Sorter {
public:
    Sorter(const RowStore& store, int column) : store_(store), column_(column) {}

    // The stored rows in the order of their texts, or false when `carryOn`
    // said stop.
    bool sort(LargeVector<std::uint32_t>& order, const CarryOn& carryOn) {
        if (!gather(carryOn) || !sortRuns(carryOn) || !mergeRuns(carryOn) ||
            !sortSharedBeginnings(carryOn))
            return false;
        order.resize(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i)
            order[i] = items_[i].stored;
        return true;
    }

private:
    static constexpr std::size_t kPrefix = 16;
    static constexpr std::size_t kRun = std::size_t{1} << 14;
    static constexpr std::size_t kRowsPerAsk = std::size_t{1} << 16;

    struct Item {
        std::uint64_t prefix[2]; // bytes depth .. depth+15 of the text, zeros past its end
        std::uint32_t rest;      // bytes from the depth on, at most kPrefix + 1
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

    // The item of `stored` that carries its text from `depth` on.
    Item itemFor(std::uint32_t stored, std::size_t depth) const {
        const std::string_view text = store_.storedText(stored, column_);
        const std::size_t rest = text.size() > depth ? text.size() - depth : 0;
        unsigned char head[kPrefix] = {};
        if (rest > 0) // an empty view may have no data at all
            std::memcpy(head, text.data() + depth, std::min(rest, kPrefix));
        return Item{{bigEndian(head), bigEndian(head + 8)},
                    static_cast<std::uint32_t>(std::min(rest, kPrefix + 1)),
                    stored};
    }

    static bool samePrefix(const Item& a, const Item& b) {
        return a.prefix[0] == b.prefix[0] && a.prefix[1] == b.prefix[1];
    }

    // Orders by the 16 bytes, then by the length from the depth: a text
    // that ends within them is, padded with zeros, all of its prefix, so
    // with equal prefixes the shorter text is a beginning of the longer one
    // and comes first.  Texts that both go on past the 16 bytes come out
    // equal here, side by side: sortSharedBeginnings orders them.
    static bool less(const Item& a, const Item& b) {
        if (a.prefix[0] != b.prefix[0])
            return a.prefix[0] < b.prefix[0];
        if (a.prefix[1] != b.prefix[1])
            return a.prefix[1] < b.prefix[1];
        return a.rest < b.rest;
    }

    // True when both texts go on past the 16 bytes in which they agree.
    static bool goOnTogether(const Item& a, const Item& b) {
        return a.rest > kPrefix && b.rest > kPrefix && samePrefix(a, b);
    }

    bool gather(const CarryOn& carryOn) {
        const std::size_t rows = store_.starts_.size();
        items_.reserve(rows);
        for (std::size_t stored = 0; stored < rows; ++stored) {
            if (stored % kRowsPerAsk == 0 && !carryOn(0.2 * stored / rows))
                return false;
            items_.push_back(itemFor(static_cast<std::uint32_t>(stored), 0));
        }
        return true;
    }

    bool sortRuns(const CarryOn& carryOn) {
        const std::size_t n = items_.size();
        for (std::size_t from = 0; from < n; from += kRun) {
            if (!carryOn(0.2 + 0.3 * from / n))
                return false;
            std::sort(items_.begin() + from, items_.begin() + std::min(n, from + kRun), less);
        }
        return true;
    }

    bool mergeRuns(const CarryOn& carryOn) {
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
                if (!carryOn(0.5 + 0.4 * done))
                    return false;
                const std::size_t mid = std::min(n, lo + width);
                const std::size_t hi = std::min(n, lo + 2 * width);
                std::merge(items_.begin() + lo, items_.begin() + mid, items_.begin() + mid,
                           items_.begin() + hi, merged.begin() + lo, less);
            }
            items_.swap(merged);
        }
        return true;
    }

    // Items lo .. hi-1, sorted up to `depth`, whose texts agree up to it.
    struct Group {
        std::size_t lo;
        std::size_t hi;
        std::size_t depth;
    };

    // Pushes every run of items within [lo, hi) that go on together past
    // `depth` + 16 bytes, as a group to sort from there.
    void pushSharedRuns(std::size_t lo, std::size_t hi, std::size_t depth,
                        std::vector<Group>& groups) const {
        for (std::size_t i = lo; i < hi;) {
            std::size_t j = i + 1;
            while (j < hi && goOnTogether(items_[i], items_[j]))
                ++j;
            if (j - i > 1)
                groups.push_back({i, j, depth + kPrefix});
            i = j;
        }
    }

    bool sortSharedBeginnings(const CarryOn& carryOn) {
        if (!carryOn(0.9))
            return false;
        std::vector<Group> groups;
        pushSharedRuns(0, items_.size(), 0, groups);
        std::size_t sinceAsked = 0;
        while (!groups.empty()) {
            const Group group = groups.back();
            groups.pop_back();
            if (sinceAsked >= kRowsPerAsk) {
                sinceAsked = 0;
                if (!carryOn(0.95))
                    return false;
            }
            sinceAsked += group.hi - group.lo;
            for (std::size_t i = group.lo; i < group.hi; ++i)
                items_[i] = itemFor(items_[i].stored, group.depth);
            std::sort(items_.begin() + group.lo, items_.begin() + group.hi, less);
            pushSharedRuns(group.lo, group.hi, group.depth, groups);
        }
        return true;
    }

    const RowStore& store_;
    const int column_;
    LargeVector<Item> items_;
};

bool RowStore::sortByColumn(int column, bool descending, const CarryOn& carryOn) {
    // Sorted by this column already: the other direction is the same order
    // read backwards (rows with equal texts may stand in any order).
    if (column == sortedBy_) {
        if (!carryOn(0))
            return false;
        if (descending != sortedDescending_)
            std::reverse(order_.begin(), order_.end());
        sortedDescending_ = descending;
        return true;
    }
    LargeVector<std::uint32_t> order;
    if (!Sorter(*this, column).sort(order, carryOn))
        return false;
    if (descending)
        std::reverse(order.begin(), order.end());
    order_.swap(order);
    sortedBy_ = column;
    sortedDescending_ = descending;
    return true;
}
