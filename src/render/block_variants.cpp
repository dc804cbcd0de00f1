#include "render/block_variants.h"

#include <array>

namespace
{

// The words of one block: kWords[first] to kWords[first + count - 1] for data 0 up.
struct VariantRange {
    int id;
    uint16_t first;
    uint8_t count;
};

constexpr VariantRange kRanges[] = {
#define BLOCK_VARIANTS(id, first, count) {id, first, count},
#include "render/block_variants.inc"
#undef BLOCK_VARIANTS
};

constexpr uint32_t kWords[] = {
#define VARIANT_WORD(word) word,
#include "render/block_variants.inc"
#undef VARIANT_WORD
};

// For each block id, its position in kRanges plus 1, or 0 for a block without kinds.
constexpr std::array<uint8_t, 256> kRangeOf = [] {
    std::array<uint8_t, 256> out{};
    for (int i = 0; i < int(std::size(kRanges)); i++)
        out[kRanges[i].id] = uint8_t(i + 1);
    return out;
}();

static_assert(std::size(kRanges) < 255, "positions fit a byte");
static_assert(kRanges[std::size(kRanges) - 1].first + kRanges[std::size(kRanges) - 1].count ==
                  std::size(kWords),
              "the ranges cover the words");

} // namespace

uint32_t BlockVariantWord(int id, int data)
{
    if (id < 0 || id >= 256 || data < 0 || kRangeOf[id] == 0)
        return 0;
    const VariantRange &range = kRanges[kRangeOf[id] - 1];
    return data < range.count ? kWords[range.first + data] : 0;
}
