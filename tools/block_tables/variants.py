"""Colours of the kinds that a block's data value selects, as straight 0xRRGGBBAA words
(the words of colour schemes); a word of 0 gives the data value no kind of its own."""

from later_rows import (CONCRETE, CONCRETE_POWDER, STAINED_GLASS, TERRACOTTA, WOOL)

OPAQUE = 0xFF
GLASS = 0x7F  # the alpha byte of the standard glass colour

# Oak, spruce, birch, jungle, acacia, dark oak.
PLANKS = [0x9F8150, 0x735531, 0xC4B37B, 0xA0734D, 0xA85A32, 0x432B14]
LOG_TOP = [0xB1905A, 0x6D5434, 0xC9BA85, 0xAC8457, 0xAD5D32, 0x4F3A22]
LOG_BARK = [0x6B5433, 0x3B2812, 0xD7D7D2, 0x56461A, 0x696159, 0x3E3019]
LEAVES = [0x39AB27, 0x3D6A3D, 0x6A9146, 0x30A018, 0x3B9A23, 0x2F7A17]


def words(colors, alpha=OPAQUE):
    return [c << 8 | alpha for c in colors]


def logs(first_wood, woods):
    """Data bits 0-1 the wood, bits 2-3 the axis: upright logs show their rings from
    above, logs on their side and bark blocks their bark."""
    out = []
    for data in range(16):
        wood = data & 3
        if wood >= woods:
            out.append(0)
            continue
        top = data >> 2 == 0
        out.append((LOG_TOP if top else LOG_BARK)[first_wood + wood] << 8 | OPAQUE)
    return out


def leaves(first_wood, woods):
    """Data bits 0-1 the wood; bits 2-3 say only whether the leaves decay."""
    return [LEAVES[first_wood + (d & 3)] << 8 | OPAQUE if (d & 3) < woods else 0
            for d in range(16)]


STONE_SLABS = [0xA8A8A8, 0xDAD29E, 0x9F8150, 0x828282, 0x976253, 0x7B7B7B, 0x3A1C21,
               0xECE6DF]


def slabs(materials, halves=True):
    """Data bits 0-2 the material, bit 3 the upper half."""
    return [words([materials[d & 7]])[0] if (d & 7) < len(materials) else 0
            for d in range(16 if halves else 8)]


# id: one word per data value from 0; data values past the list have no kind of their own.
VARIANTS = {
    1: words([0x7D7D7D, 0x956756, 0x9A6A59, 0xBCBCBC, 0xC0C0C2, 0x888888, 0x848686]),
    3: words([0x8C6344, 0x77553B, 0x5B3F18]),
    5: words(PLANKS),
    12: words([0xDBD3A0, 0xBE6621]),
    17: logs(0, 4),
    18: leaves(0, 4),
    31: words([0x946428, 0x68A33D, 0x5A8F36]),
    35: words(WOOL),
    38: words([0xB8190E, 0x2AA0D8, 0xB467D8, 0xD4DCE0, 0xC93418, 0xDE7A1E, 0xDCE4E0,
               0xE0A8CC, 0xE4E8D8]),
    43: slabs(STONE_SLABS),
    44: slabs(STONE_SLABS),
    95: words(STAINED_GLASS, GLASS),
    98: words([0x7A7A7A, 0x6B7A5C, 0x767373, 0x777777]),
    125: slabs(PLANKS),
    126: slabs(PLANKS),
    159: words(TERRACOTTA),
    160: words(STAINED_GLASS, GLASS),
    161: leaves(4, 2),
    162: logs(4, 2),
    168: words([0x63A297, 0x63AB9E, 0x335B4C]),
    171: words(WOOL),
    # Lower halves only: an upper half (data 8 and up) has the kind of the block below it.
    175: words([0xE8C31F, 0xB48CC0, 0x5F9D3A, 0x55873A, 0xB42A20, 0xD2AAD8]),
    251: words(CONCRETE),
    252: words(CONCRETE_POWDER),
}
