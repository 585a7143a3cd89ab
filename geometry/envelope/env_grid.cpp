#include "geometry/envelope/env_grid.h"

#include <algorithm>

bool CAEnvGrid::SetSize(uint32_t width, uint32_t height) {
    if (width > kMaxSide || height > kMaxSide || uint64_t(width) * height > kMaxCells) {
        SetSize(0, 0);
        return false;
    }
    m_width = width;
    m_height = height;
    // A side that is a multiple of 32 gets one spare block column or row; kept so the counts match their
    // users.
    m_blockColumns = width / 32 + 1;
    m_blockRows = height / 32 + 1;
    m_pageRows = height / 2048 + 1;
    m_table.clear();
    m_directory.clear();
    m_pages = 0;
    const size_t blocks = size_t(m_blockColumns) * m_blockRows;
    m_flat = blocks <= kFlatTableBytes / sizeof(Block*);
    if (m_flat) {
        m_table.resize(blocks);
    } else {
        m_directory.resize(size_t(width / 2048 + 1) * m_pageRows);
    }
    m_pools.reserve(kPoolsReserved);
    return true;
}

std::unique_ptr<CAEnvGrid::Page> CAEnvGrid::NewPage() {
    auto page = std::make_unique<Page>();  // value-initialised: every block absent
    ++m_pages;
    return page;
}

CAEnvGrid::Block* CAEnvGrid::NewBlock() {
    if (m_pools.empty() || m_lastPoolUsed == kBlocksPerPool) {
        // Left uninitialised: each block is zeroed when handed out, so untouched pool pages stay unmapped.
        m_pools.push_back(std::make_unique_for_overwrite<Block[]>(kBlocksPerPool));
        m_lastPoolUsed = 0;
    }
    Block* block = &m_pools.back()[m_lastPoolUsed++];
    block->fill(0);
    return block;
}

void CAEnvGrid::Clear() {
    std::fill(m_table.begin(), m_table.end(), nullptr);
    for (std::unique_ptr<Page>& page : m_directory) page.reset();
    m_pages = 0;
    m_pools.clear();
    m_lastPoolUsed = 0;
    m_setCells = 0;
}

size_t CAEnvGrid::GetBlockCount() const {
    return m_pools.empty() ? 0 : (m_pools.size() - 1) * size_t(kBlocksPerPool) + m_lastPoolUsed;
}

size_t CAEnvGrid::GetMemoryBytes() const {
    return m_table.capacity() * sizeof(m_table[0]) + m_directory.capacity() * sizeof(m_directory[0]) +
           m_pages * sizeof(Page) + m_pools.capacity() * sizeof(m_pools[0]) +
           m_pools.size() * size_t(kBlocksPerPool) * sizeof(Block);
}

SEnvCell CAEnvGrid::FindFirstSetInRow(SEnvCell from) const {
    if (from.j < 0 || uint32_t(from.j) >= m_height) return {};
    uint32_t i = uint32_t(std::max(from.i, 0));
    const uint32_t j = uint32_t(from.j);
    const uint32_t bit = j & 31;
    while (i < m_width) {
        if (!m_flat && !m_directory[size_t(i >> 11) * m_pageRows + (j >> 11)]) {  // a page without blocks
            i = (i | 2047) + 1;
            continue;
        }
        const Block* block = BlockAt(i, j);
        const uint32_t blockEnd = std::min((i | 31) + 1, m_width);
        if (block) {
            for (; i < blockEnd; ++i) {
                if (((*block)[i & 31] >> bit) & 1u) return {int32_t(i), from.j};
            }
        }
        i = blockEnd;
    }
    return {};
}
