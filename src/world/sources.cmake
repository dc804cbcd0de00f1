set(GELVANE_WORLD_SOURCES
    world/nbt.cpp
    world/level_info.cpp
    world/chunk_data.cpp
    world/chunk_cache.cpp
    world/chunk_inflate.cpp
    world/region.cpp
)
