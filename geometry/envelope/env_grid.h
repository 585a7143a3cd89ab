#pragma once
// The sparse bit raster on which swept areas are drawn and traced. Cells are stored in 32 x 32 blocks that
// are allocated on first touch from pools of 1000. A frame whose table of block pointers takes at most
// kFlatTableBytes finds its blocks in that one flat table (one lookup). A larger frame finds them through a
// sparse table: a directory over the frame points to pages of 64 x 64 block pointers, allocated when a block
// in them is first set, so storage follows the drawn cells (a thin swept path across a frame of billions of
// cells costs what its blocks and their pages cost) at the price of a second lookup. Block addresses never
// move.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A traced cell; (-1, -1) stands for no cell.
struct SEnvCell {
    int32_t i = -1;
    int32_t j = -1;
    friend bool operator==(const SEnvCell&, const SEnvCell&) = default;
};

class CAEnvGrid {
public:
    // Grids larger than this many cells are refused: the directory takes 8 bytes per 2048 x 2048 cells.
    static constexpr uint64_t kMaxCells = uint64_t{1} << 42;
    // The largest flat block table (an 82 m stand at 1 cm cells takes 512 KiB of it); larger frames use the
    // directory of pages, whose storage follows the drawn blocks.
    static constexpr size_t kFlatTableBytes = size_t{1} << 20;
    // Neither side may exceed this, so that every cell number and origin fits a signed 32-bit field.
    static constexpr uint32_t kMaxSide = uint32_t{1} << 30;
    static constexpr uint32_t kBlocksPerPool = 1000;
    static constexpr uint32_t kPoolsReserved = 100;

    CAEnvGrid() = default;
    CAEnvGrid(const CAEnvGrid&) = delete;
    CAEnvGrid& operator=(const CAEnvGrid&) = delete;
    virtual ~CAEnvGrid() = default;

    // Stores the sizes and sizes the flat table or the directory (all blocks and pages absent). False,
    // leaving an empty 0 x 0 grid, when a side exceeds kMaxSide or the cell count exceeds kMaxCells.
    // Allocation failure throws std::bad_alloc, which the envelope calculation turns into its failure result.
    bool SetSize(uint32_t width, uint32_t height);

    // True when the cell was clear and is now set; false when it was already set or lies outside the grid.
    bool SetCell(uint32_t i, uint32_t j) {
        if (i >= m_width || j >= m_height) return false;
        uint32_t& word = BlockToSet(i, j)[i & 31];
        const uint32_t mask = uint32_t{1} << (j & 31);
        if (word & mask) return false;
        word |= mask;
        ++m_setCells;
        return true;
    }

    // Sets the cells of one walk in turn. It keeps the block of the last cell: a walk's next cell is nearly
    // always a neighbour, so most cells skip the lookup of their block that SetCell makes. Answers as
    // SetCellAt. The cells it sets count in GetSetCellCount once it is gone; the grid must not be cleared
    // while it lives.
    class CCursor {
    public:
        explicit CCursor(CAEnvGrid& grid) : m_grid(grid), m_width(grid.m_width), m_height(grid.m_height) {}
        CCursor(const CCursor&) = delete;
        CCursor& operator=(const CCursor&) = delete;
        ~CCursor() { m_grid.m_setCells += m_setCells; }
        bool SetCellAt(int64_t i, int64_t j) {
            // A negative cell turns into a number beyond every side.
            if (uint64_t(i) >= m_width || uint64_t(j) >= m_height) return false;
            // Outside the kept block one of the differences is negative, a number far beyond 32.
            if (((uint64_t(i) - m_firstI) | (uint64_t(j) - m_firstJ)) >= 32) {
                m_block = m_grid.BlockToSet(uint32_t(i), uint32_t(j)).data();
                m_firstI = uint64_t(i) & ~uint64_t{31};
                m_firstJ = uint64_t(j) & ~uint64_t{31};
            }
            // Without a branch on the old bit: where a sweep redraws cells of the last pose, whether a cell
            // is already set follows no pattern the processor could predict.
            uint32_t& word = m_block[i & 31];
            const uint32_t mask = uint32_t{1} << (j & 31);
            const bool fresh = (word & mask) == 0;
            word |= mask;
            m_setCells += fresh;
            return fresh;
        }

    private:
        CAEnvGrid& m_grid;
        const uint64_t m_width, m_height;
        uint32_t* m_block = nullptr;
        // The first cell of the kept block; at first one that no cell of the grid lies within 32 of.
        uint64_t m_firstI = uint64_t{1} << 63, m_firstJ = uint64_t{1} << 63;
        uint64_t m_setCells = 0;
    };

    bool IsCellSet(uint32_t i, uint32_t j) const {
        const Block* block = BlockAt(i, j);
        return block && (((*block)[i & 31] >> (j & 31)) & 1u);
    }
    // Signed forms for computed cells, which may lie off the grid on any side.
    bool SetCellAt(int64_t i, int64_t j) {
        return i >= 0 && j >= 0 && i < int64_t(m_width) && j < int64_t(m_height) &&
               SetCell(uint32_t(i), uint32_t(j));
    }
    bool IsCellSetAt(int64_t i, int64_t j) const {
        return i >= 0 && j >= 0 && i < int64_t(m_width) && j < int64_t(m_height) &&
               IsCellSet(uint32_t(i), uint32_t(j));
    }
    bool IsCellSet(SEnvCell c) const { return IsCellSetAt(c.i, c.j); }

    // Empties the grid and returns all page and block storage; the sizes, the flat table and the directory
    // stay.
    void Clear();

    // The first set cell of row from.j at column from.i or to its right; (-1, -1) when there is none.
    SEnvCell FindFirstSetInRow(SEnvCell from) const;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetBlockColumns() const { return m_blockColumns; }
    uint32_t GetBlockRows() const { return m_blockRows; }
    // Cells set since the last Clear.
    uint64_t GetSetCellCount() const { return m_setCells; }
    size_t GetBlockCount() const;
    size_t GetPoolCount() const { return m_pools.size(); }
    size_t GetPageCount() const { return m_pages; }
    // True when the blocks are found through the one flat table (no directory, no pages).
    bool HasFlatTable() const { return m_flat; }
    // Storage held: the flat table or the directory and its pages, and every pool at its full capacity.
    size_t GetMemoryBytes() const;

private:
    using Block = std::array<uint32_t, 32>;    // word (i mod 32) holds column i, bit (j mod 32) row j
    using Page = std::array<Block*, 64 * 64>;  // entry (block column mod 64) x 64 + (block row mod 64)

    // The block of a cell inside the grid, allocated (with its page) on first touch.
    Block& BlockToSet(uint32_t i, uint32_t j) {
        Block*& block = m_flat ? m_table[size_t(i >> 5) * m_blockRows + (j >> 5)] : PagedSlot(i, j);
        if (!block) block = NewBlock();
        return *block;
    }
    const Block* BlockAt(uint32_t i, uint32_t j) const {
        if (i >= m_width || j >= m_height) return nullptr;
        if (m_flat) return m_table[size_t(i >> 5) * m_blockRows + (j >> 5)];
        const Page* page = m_directory[size_t(i >> 11) * m_pageRows + (j >> 11)].get();
        return page ? (*page)[((i >> 5) & 63) * 64 + ((j >> 5) & 63)] : nullptr;
    }
    // The block pointer of cell (i, j) of a frame without the flat table; makes its page when absent.
    Block*& PagedSlot(uint32_t i, uint32_t j) {
        std::unique_ptr<Page>& page = m_directory[size_t(i >> 11) * m_pageRows + (j >> 11)];
        if (!page) page = NewPage();
        return (*page)[((i >> 5) & 63) * 64 + ((j >> 5) & 63)];
    }
    std::unique_ptr<Page> NewPage();
    Block* NewBlock();

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_blockColumns = 0;                     // width / 32 + 1
    uint32_t m_blockRows = 0;                        // height / 32 + 1
    uint32_t m_pageRows = 0;                         // pages of 2048 x 2048 cells down a column
    bool m_flat = false;                             // blocks found through m_table, not the directory
    std::vector<Block*> m_table;                     // entry (i / 32) x block rows + (j / 32)
    std::vector<std::unique_ptr<Page>> m_directory;  // entry (i / 2048) x page rows + (j / 2048)
    size_t m_pages = 0;
    std::vector<std::unique_ptr<Block[]>> m_pools;
    uint32_t m_lastPoolUsed = 0;  // blocks handed out from the last pool
    uint64_t m_setCells = 0;
};

// The grid of the lake stage's outer outline, with the box of the cells drawn into it.
struct SEnvOutlineGrid : CAEnvGrid {
    int32_t minI = INT32_MAX;
    int32_t maxI = INT32_MIN;
    int32_t minJ = INT32_MAX;
    int32_t maxJ = INT32_MIN;
};
