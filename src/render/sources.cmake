set(GELVANE_BLOCK_SOURCES
    render/block_table.cpp
)
set(GELVANE_RENDER_SOURCES
)
