// The PNG writer of gelvane-render on pictures drawn by the map: the sample world and,
// where GELVANE_REAL_REGIONS names the folder of the real region files of the npm package
// prismarine-provider-anvil (its test/fixtures), the region files of 1.8.9 to 1.12.2.
// Each setting of filter, zlib level and threads reports its time and the file's size
// (counter bytes), so that the fast and the small settings are chosen by measurement.
#include "fixture.h"
#include "gelvane.h"
#include "png_writer.h"
#include "sample_world.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct Sample {
    std::string name;
    int width, height;
    std::vector<unsigned char> pixels;
};

std::vector<Sample> gSamples; // drawn in main before any benchmark runs

// Draws the whole of one dimension folder's square of chunks at zoom.
Sample Draw(const std::string &name, const std::string &world, double x, double z, int side,
            double zoom)
{
    Sample s{name, int(side * zoom), int(side * zoom), {}};
    s.pixels.resize(size_t(s.width) * s.height * 4);
    CloseAll();
    DrawMap(world.c_str(), x, z, 255, s.width, s.height, zoom, s.pixels.data(), 0, nullptr);
    return s;
}

const char *const kFilterNames[] = {"none", "sub", "up", "average", "paeth", "adaptive"};

void BM_EncodePng(benchmark::State &state, size_t sample, RowFilter filter, int level, int threads)
{
    const Sample &s = gSamples[sample];
    size_t bytes = 0;
    for (auto _ : state) {
        char *data = nullptr;
        size_t size = 0;
        FILE *f = open_memstream(&data, &size);
        std::string error;
        if (!WritePng(f, s.pixels.data(), s.width, s.height, {level, filter, threads}, &error))
            state.SkipWithError(error.c_str());
        std::fclose(f);
        bytes = size;
        std::free(data);
    }
    state.counters["bytes"] = double(bytes);
    state.counters["MB/s"] = benchmark::Counter(double(s.pixels.size()) * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}

// libpng at its defaults (level 6, its own choice of filters per row), as gelvane-render
// wrote its pictures before it had a writer of its own: the figure to beat.
void BM_EncodeLibpng(benchmark::State &state, size_t sample)
{
    const Sample &s = gSamples[sample];
    size_t bytes = 0;
    for (auto _ : state) {
        char *data = nullptr;
        size_t size = 0;
        FILE *f = open_memstream(&data, &size);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, f);
            png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), 8,
                         PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < s.height; y++)
                png_write_row(png, s.pixels.data() + size_t(y) * s.width * 4);
            png_write_end(png, info);
        } else {
            state.SkipWithError("libpng failed");
        }
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        bytes = size;
        std::free(data);
    }
    state.counters["bytes"] = double(bytes);
}

int AllCores()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : n > 16 ? 16 : int(n);
}

void RegisterAll()
{
    const int filters[] = {ROW_FILTER_NONE, ROW_FILTER_SUB, ROW_FILTER_UP, ROW_FILTER_PAETH,
                           ROW_FILTER_ADAPTIVE};
    for (size_t i = 0; i < gSamples.size(); i++) {
        benchmark::RegisterBenchmark((gSamples[i].name + "/libpng_default").c_str(),
                                     BM_EncodeLibpng, i)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (int filter : filters)
            for (int level : {1, 3, 6, 9})
                for (int threads : {1, AllCores()}) {
                    const std::string name = gSamples[i].name + "/" + kFilterNames[filter] +
                                             "/level_" + std::to_string(level) + "/threads_" +
                                             std::to_string(threads);
                    benchmark::RegisterBenchmark(name.c_str(), BM_EncodePng, i, RowFilter(filter),
                                                 level, threads)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime();
                }
    }
}

} // namespace

int main(int argc, char **argv)
{
    const std::string world = fixture::TempDir("gelvane-png-bench");
    sample::SampleOptions options;
    sample::SampleReport report;
    if (!sample::WriteSampleWorld(world, options, &report)) {
        std::fprintf(stderr, "cannot write the sample world\n");
        return 1;
    }
    gSamples.push_back(Draw("sample_zoom_1", world, 0, 0, 640, 1.0));
    gSamples.push_back(Draw("sample_zoom_4", world, 0, 0, 640, 4.0));
    if (const char *real = std::getenv("GELVANE_REAL_REGIONS")) {
        for (const char *version : {"1.8.9", "1.9", "1.11.2", "1.12.2"}) {
            for (const auto &e :
                 std::filesystem::directory_iterator(std::string(real) + "/" + version)) {
                int rx = 0, rz = 0;
                if (std::sscanf(e.path().filename().c_str(), "r.%d.%d.mca", &rx, &rz) != 2)
                    continue;
                const std::string folder = world + "/real-" + version;
                std::filesystem::create_directories(folder + "/region");
                std::filesystem::copy_file(e.path(),
                                           folder + "/region/" + e.path().filename().string());
                gSamples.push_back(Draw(std::string("real_") + version, folder, rx * 512 + 256.0,
                                        rz * 512 + 256.0, 512, 1.0));
            }
        }
    }
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(world);
    return 0;
}
