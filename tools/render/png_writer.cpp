#include "png_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <zlib.h>

namespace
{

constexpr int BYTES_PER_PIXEL = 4;
// A thread deflates at least this many bytes: less gains less than its flush costs.
constexpr size_t MIN_SEGMENT_BYTES = size_t(256) << 10;

void PutBe32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Writes one chunk: length, type, data and the CRC of type and data.
bool WriteChunk(FILE *file, const char *type, const uint8_t *data, size_t size)
{
    uint8_t head[8];
    PutBe32(head, uint32_t(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(type), 4);
    if (size)
        crc = crc32(crc, data, uInt(size));
    uint8_t tail[4];
    PutBe32(tail, uint32_t(crc));
    return std::fwrite(head, 1, 8, file) == 8 &&
           (size == 0 || std::fwrite(data, 1, size, file) == size) &&
           std::fwrite(tail, 1, 4, file) == 4;
}

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filters one row of n bytes with type into out; up is the row above (zeros for the first).
void FilterRow(int type, const uint8_t *row, const uint8_t *up, size_t n, uint8_t *out)
{
    const int bpp = BYTES_PER_PIXEL;
    for (size_t i = 0; i < n; i++) {
        const int a = i >= size_t(bpp) ? row[i - bpp] : 0;
        const int b = up[i];
        const int c = i >= size_t(bpp) ? up[i - bpp] : 0;
        int predictor = 0;
        switch (type) {
        case ROW_FILTER_SUB:
            predictor = a;
            break;
        case ROW_FILTER_UP:
            predictor = b;
            break;
        case ROW_FILTER_AVERAGE:
            predictor = (a + b) >> 1;
            break;
        case ROW_FILTER_PAETH:
            predictor = Paeth(a, b, c);
            break;
        default:
            break;
        }
        out[i] = uint8_t(row[i] - predictor);
    }
}

// The sum of the filtered bytes read as signed values: smaller sums deflate better.
unsigned long FilteredCost(const uint8_t *bytes, size_t n)
{
    unsigned long sum = 0;
    for (size_t i = 0; i < n; i++)
        sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return sum;
}

// Filters one row with the settings' filter, writing the type byte and the bytes to out.
void FilterWithType(RowFilter filter, const uint8_t *row, const uint8_t *up, size_t n, uint8_t *out,
                    uint8_t *scratch)
{
    if (filter != ROW_FILTER_ADAPTIVE) {
        out[0] = uint8_t(filter);
        FilterRow(filter, row, up, n, out + 1);
        return;
    }
    unsigned long best = ~0ul;
    for (int type = ROW_FILTER_NONE; type <= ROW_FILTER_PAETH; type++) {
        FilterRow(type, row, up, n, scratch);
        const unsigned long cost = FilteredCost(scratch, n);
        if (cost < best) {
            best = cost;
            out[0] = uint8_t(type);
            std::memcpy(out + 1, scratch, n);
        }
    }
}

// Rows of one band that one thread filters and deflates into a piece of the stream.
struct Segment {
    const uint8_t *rows;  // the first row of the segment
    const uint8_t *above; // the row above the first, zeros at the top of the picture
    int count;
    bool last; // the segment ends the picture and so the stream
    std::vector<uint8_t> out;
    unsigned long adler;
    size_t filteredSize;
    bool ok;
};

void DeflateSegment(Segment *s, size_t rowBytes, const PngSettings &settings)
{
    s->ok = false;
    const size_t lineBytes = rowBytes + 1;
    std::vector<uint8_t> filtered, scratch(rowBytes);
    filtered.resize(lineBytes * size_t(s->count));
    for (int r = 0; r < s->count; r++) {
        const uint8_t *row = s->rows + size_t(r) * rowBytes;
        const uint8_t *up = r == 0 ? s->above : row - rowBytes;
        FilterWithType(settings.filter, row, up, rowBytes, filtered.data() + size_t(r) * lineBytes,
                       scratch.data());
    }
    s->filteredSize = filtered.size();
    s->adler = adler32_z(adler32(0L, Z_NULL, 0), filtered.data(), filtered.size());
    z_stream z{};
    // A raw stream: the zlib header and the Adler-32 of the whole picture are written once.
    if (deflateInit2(&z, settings.level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    s->out.resize(deflateBound(&z, uLong(filtered.size())) + 16);
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    z.next_out = s->out.data();
    z.avail_out = uInt(s->out.size());
    // A full flush ends the piece on a byte boundary with no reference to what came
    // before or after, so that the pieces joined make one stream.
    const int result = deflate(&z, s->last ? Z_FINISH : Z_FULL_FLUSH);
    s->ok = s->last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0;
    s->out.resize(z.total_out);
    deflateEnd(&z);
}

} // namespace

PngSettings FastPngSettings(int threads)
{
    return {1, ROW_FILTER_UP, std::max(1, threads)};
}

PngSettings SmallPngSettings(int threads)
{
    return {9, ROW_FILTER_NONE, std::max(1, threads)};
}

bool PngBegin(PngStream *png, FILE *file, int width, int height, const PngSettings &settings)
{
    *png = PngStream{};
    png->file = file;
    png->width = width;
    png->height = height;
    png->settings = settings;
    png->previous.assign(size_t(width) * BYTES_PER_PIXEL, 0);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t header[13];
    PutBe32(header, uint32_t(width));
    PutBe32(header + 4, uint32_t(height));
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering, one type byte per row
    header[12] = 0; // not interlaced
    // The zlib header: a 32 KiB window, the level's class, and the check bits.
    const int levelClass = settings.level <= 1   ? 0
                           : settings.level < 6  ? 1
                           : settings.level == 6 ? 2
                                                 : 3;
    uint8_t zhead[2] = {0x78, uint8_t(levelClass << 6)};
    zhead[1] = uint8_t(zhead[1] + 31 - (zhead[0] * 256 + zhead[1]) % 31);
    png->failed = std::fwrite(signature, 1, 8, file) != 8 ||
                  !WriteChunk(file, "IHDR", header, 13) || !WriteChunk(file, "IDAT", zhead, 2);
    return !png->failed;
}

bool PngWriteRows(PngStream *png, const uint8_t *rows, int count)
{
    if (png->failed || count <= 0 || png->rowsWritten + count > png->height)
        return false;
    const size_t rowBytes = size_t(png->width) * BYTES_PER_PIXEL;
    const size_t bytes = rowBytes * size_t(count);
    const int pieces = int(std::clamp<size_t>(bytes / MIN_SEGMENT_BYTES, 1,
                                              size_t(std::min(count, png->settings.threads))));
    std::vector<Segment> segments(static_cast<size_t>(pieces));
    for (int i = 0, first = 0; i < pieces; i++) {
        const int n = count / pieces + (i < count % pieces ? 1 : 0);
        Segment &s = segments[size_t(i)];
        s.rows = rows + size_t(first) * rowBytes;
        s.above = first == 0 ? png->previous.data() : s.rows - rowBytes;
        s.count = n;
        s.last = i == pieces - 1 && png->rowsWritten + count == png->height;
        first += n;
    }
    std::vector<std::thread> workers;
    for (size_t i = 1; i < segments.size(); i++)
        workers.emplace_back(DeflateSegment, &segments[i], rowBytes, png->settings);
    DeflateSegment(&segments[0], rowBytes, png->settings);
    for (std::thread &t : workers)
        t.join();
    for (Segment &s : segments) {
        png->adler = adler32_combine(png->adler, s.adler, z_off_t(s.filteredSize));
        if (!s.ok || !WriteChunk(png->file, "IDAT", s.out.data(), s.out.size())) {
            png->failed = true;
            return false;
        }
    }
    std::memcpy(png->previous.data(), rows + size_t(count - 1) * rowBytes, rowBytes);
    png->rowsWritten += count;
    return true;
}

bool PngEnd(PngStream *png)
{
    if (png->failed || png->rowsWritten != png->height)
        return false;
    uint8_t adler[4];
    PutBe32(adler, uint32_t(png->adler));
    png->failed = !WriteChunk(png->file, "IDAT", adler, 4) ||
                  !WriteChunk(png->file, "IEND", nullptr, 0) || std::fflush(png->file) != 0 ||
                  std::ferror(png->file);
    return !png->failed;
}

bool WritePng(FILE *file, const uint8_t *pixels, int width, int height, const PngSettings &settings,
              std::string *error)
{
    PngStream png;
    if (!PngBegin(&png, file, width, height, settings) || !PngWriteRows(&png, pixels, height) ||
        !PngEnd(&png)) {
        *error = "the file could not be written in full";
        return false;
    }
    return true;
}
