/*
 * Builds LZ4 block streams for tests to read back. Lz4Stream cuts its data into blocks of up to
 * 65536 bytes, writes each as a header and a payload, and ends with a header whose lengths are
 * zero. BlockHeader writes its arguments unchecked, so it can also produce a header that
 * contradicts its payload.
 */
#include "lz4_fixture.h"

#include "world/lz4_block_stream.h"

#if defined(GELVANE_HAVE_LZ4)
#include <lz4.h>
#endif

#include <algorithm>

namespace lz4_fixture
{

using fixture::Bytes;

namespace
{

void Le32(Bytes &out, uint32_t v)
{
    for (int k = 0; k < 4; k++)
        out.push_back(uint8_t(v >> (8 * k)));
}

} // namespace

void BlockHeader(Bytes &out, uint8_t token, uint32_t packed, uint32_t length, uint32_t checksum)
{
    out.insert(out.end(), Lz4BlockMagic, Lz4BlockMagic + 8);
    out.push_back(token);
    Le32(out, packed);
    Le32(out, length);
    Le32(out, checksum);
}

Bytes Lz4Stream(const Bytes &data, bool raw)
{
    const size_t blockSize = 65536;
    Bytes out;
    for (size_t at = 0; at < data.size(); at += blockSize) {
        const size_t n = std::min(blockSize, data.size() - at);
        Bytes packed;
        // Stays raw in a build without the LZ4 library, even when the caller passed raw as false.
        uint8_t method = LZ4_METHOD_RAW;
#if defined(GELVANE_HAVE_LZ4)
        if (!raw) {
            packed.resize(size_t(LZ4_compressBound(int(n))));
            packed.resize(size_t(LZ4_compress_default(reinterpret_cast<const char *>(&data[at]),
                                                      reinterpret_cast<char *>(packed.data()),
                                                      int(n), int(packed.size()))));
            method = LZ4_METHOD_LZ4;
        }
#endif
        if (method == LZ4_METHOD_RAW)
            packed.assign(data.begin() + long(at), data.begin() + long(at + n));
        // The checksum covers the uncompressed bytes, so it is the same for either method.
        BlockHeader(out, method | 6, uint32_t(packed.size()), uint32_t(n),
                    Lz4BlockChecksum(&data[at], n));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    // For empty data the loop never runs and this header is the whole stream.
    BlockHeader(out, LZ4_METHOD_RAW | 6, 0, 0, 0);
    return out;
}

} // namespace lz4_fixture
