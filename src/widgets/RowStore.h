// The result table's rows, kept compactly: every row's texts one after the
// other in large blocks of bytes, each text behind its length, and the rows
// reached through one table of offsets in the order they are shown.  A
// listing of a million records takes little more than the bytes of its
// texts, instead of a string object (and often a heap block) per cell.
//
// Rows are appended and never changed; sorting reorders the table of
// offsets, not the texts.  Nothing here knows of the toolkit: the store is
// plain data, filled from the listing's fetch buffers and read back by the
// table's drawing, sorting and measuring.
#pragma once

#include "widgets/LargeAllocator.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class RowStore {
public:
    // Asked now and then by long work with the fraction done (0 to 1); the
    // work stops when the answer is false.
    using CarryOn = std::function<bool(double fraction)>;

    RowStore();
    ~RowStore();
    RowStore(RowStore&& other) noexcept;
    RowStore& operator=(RowStore&& other) noexcept;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Removes every row.  The blocks stay allocated for the rows that come
    // next: a listing replaces the one before it, often with as many rows.
    void clear();
    // Removes every row and gives the memory back.
    void release();

    // Appends a row of `texts` (copied) with the time of day its stored date
    // had (what the save writes back after an unchanged date).
    void append(const std::vector<std::string_view>& texts, std::string_view timeOfDay);

    int rowCount() const { return static_cast<int>(order_.size()); }
    // The number of texts of `row` (0 <= row < rowCount()).
    int textCount(int row) const;
    // Text `col` of `row`; the empty text past the row's last text.  Valid
    // until the store is cleared.
    std::string_view text(int row, int col) const;
    std::string_view timeOfDay(int row) const;
    // The record at `row` now, by the place it was appended in: it stays
    // with the record through every sort.
    std::uint32_t identity(int row) const { return order_[static_cast<std::size_t>(row)]; }

    // Changes whenever the stored texts change (rows appended or cleared),
    // and only then: a sort keeps it.
    std::uint64_t generation() const { return generation_; }

    // Calls visit(col, text, plainAscii) for every text of the columns below
    // `columns` of every row, in the order the rows were appended.
    // `plainAscii` says that every byte of the text is a printable ASCII
    // character (blank to tilde), so that it is drawn one glyph per byte.
    template <typename Visit> void forEachText(int columns, Visit&& visit) const;

    // Puts the rows in the order of their texts in `column` (a row without
    // it counts as the empty text), compared byte by byte as unsigned
    // characters; descending when `descending`.  Rows with equal texts may
    // end in any order.  `carryOn` is asked between pieces of the work; when
    // it answers false the rows keep their order and the result is false.
    // Rows that stand sorted by `column` already (no row appended since)
    // are only turned round for the other direction.
    bool sortByColumn(int column, bool descending, const CarryOn& carryOn);

    // The bytes held for rows (blocks and tables), for the benchmarks.
    std::size_t bytesHeld() const;

private:
    // Bytes for rows, mapped in huge pages (widgets/LargeAllocator.h).
    struct Block {
        explicit Block(std::size_t bytes);
        ~Block();
        Block(Block&& other) noexcept;
        Block& operator=(Block&& other) = delete;
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;

        char* bytes;
        std::size_t size;
        std::size_t used = 0;
    };
    template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;
    class Sorter;

    // Each text is stored as a length field, (length << 1) | plainAscii in
    // 7-bit groups, lowest first, each but the last with its high bit set,
    // then its bytes.  A row is its text count, then its texts, then its
    // time of day.
    static std::uint64_t readField(const char*& at) {
        // Most fields (texts under 64 bytes) are one byte.
        if ((static_cast<unsigned char>(*at) & 0x80) == 0)
            return static_cast<unsigned char>(*at++);
        std::uint64_t value = 0;
        int shift = 0;
        for (;;) {
            const auto byte = static_cast<unsigned char>(*at++);
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return value;
            shift += 7;
        }
    }
    // Steps over `count` texts.
    static void skipTexts(const char*& at, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i)
            at += readField(at) >> 1;
    }
    std::string_view storedText(std::uint32_t stored, int col) const;
    // `bytes` bytes at the end of the block being filled (filling_), the
    // next block that has them, or a new one.
    char* roomFor(std::size_t bytes);

    std::vector<Block> blocks_;
    std::size_t filling_ = 0;          // the block that takes the next row
    LargeVector<const char*> starts_;  // each stored row's first byte, in appending order
    LargeVector<std::uint32_t> order_; // the stored rows in the order shown
    int sortedBy_ = -1;                // the column order_ stands sorted by, or -1
    bool sortedDescending_ = false;    // and in which direction
    std::uint64_t generation_ = 0;
};

template <typename Visit> void RowStore::forEachText(int columns, Visit&& visit) const {
    for (const char* start : starts_) {
        const char* at = start;
        const std::uint64_t count = readField(at);
        const int shown = columns < static_cast<int>(count) ? columns : static_cast<int>(count);
        for (int col = 0; col < shown; ++col) {
            const std::uint64_t field = readField(at);
            const std::size_t length = static_cast<std::size_t>(field >> 1);
            visit(col, std::string_view(at, length), (field & 1) != 0);
            at += length;
        }
    }
}
