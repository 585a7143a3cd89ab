// A cold load of a large airplane (100 drawing parts of 500 elements each) from the object library: the
// data cache's first request (emptied before each one), which reads the data blob from the file, unwraps
// it (zlib) and builds the data object through the factories. Beside it, in the same iteration, the bare
// inflate of the same compressed bytes with zlib's uncompress; the loaded object, written again, must be
// the inflated record. Counters: both times and "ratio" = load / inflate. Goal: ratio within 2.

#include <zlib.h>

#include <benchmark/benchmark.h>

#include <time.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "calc/lower_layers.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/data_airplane.h"
#include "tests/support/temp_folder.h"
#include "tools/library_writer.h"

namespace {

constexpr unsigned kAirplaneId = 9001;
constexpr int kParts = 100;
constexpr int kElementsPerPart = 500;

std::shared_ptr<CQODefDataAirplane> LargeAirplane() {
    auto a = std::make_shared<CQODefDataAirplane>();
    a->head.objectId = kAirplaneId;
    a->head.designation = "Large airplane";
    a->SetMainFloat(0, 31.0f);
    a->SetMainFloat(1, 1.2f);
    CQODefGadgetDataWheel nose;
    nose.x = 31.0f;
    a->wheelGroups.groups = {nose, nose, nose};
    std::uint32_t seed = 2024;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 65536.0f - 128.0f;
    };
    for (int p = 0; p < kParts; ++p) {
        SQODefDrawingPart& part = a->drawingParts.parts[SQODefDrawingKey{p, 5}];
        part.elements.elements.resize(kElementsPerPart);
        for (int i = 0; i < kElementsPerPart; ++i) {
            SQODefDrawingElement& e = part.elements.elements[static_cast<std::size_t>(i)];
            e.type = i % 5 == 4 ? SQODefDrawingElement::kArc
                                : (i % 7 == 6 ? SQODefDrawingElement::kCircle : SQODefDrawingElement::kLine);
            for (float& f : e.f) f = next();
        }
    }
    return a;
}

struct SFixture {
    SFixture() {
        InitialiseLowerLayers();
        path = RunScratchPath("ObjectLibrary.hgr3obj");
        const auto airplane = LargeAirplane();
        CObjectLibraryWriter writer;
        if (!writer.Create(path) || !writer.AddObject(*airplane) || !writer.Finish()) {
            fprintf(stderr, "bench_object_load: %s\n", writer.GetErrorText().c_str());
            std::abort();
        }
        CQODefArchive record;
        WriteVehicleRecord(record, *airplane);
        std::size_t n = 0;
        const std::uint8_t* bytes = record.WriteStream().GetBuffer(n);
        plainSize = n;
        uLongf size = compressBound(n);
        compressed.resize(size);
        compress2(compressed.data(), &size, bytes, n, Z_DEFAULT_COMPRESSION);
        compressed.resize(size);
    }
    std::string path;
    std::vector<std::uint8_t> compressed;
    std::size_t plainSize = 0;
};

void ObjectLoadColdAgainstBareInflate(benchmark::State& state) {
    static SFixture fixture;
    if (!CQODefDBReader::OpenLibrary(fixture.path, std::string())) {
        state.SkipWithError("library does not open");
        return;
    }
    // Thread CPU time: both sides run on this thread, also on a busy shared machine.
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    };
    double loadSeconds = 0.0;
    double inflateSeconds = 0.0;
    std::vector<std::uint8_t> inflated;
    std::shared_ptr<const CQODefDataVehicle> loaded;
    for (auto _ : state) {
        // The data cache's own first request: read from the file, unwrapped, built through the factories.
        FlushObjectCaches();
        const auto t0 = now();
        loaded = GetObjectData(kAirplaneId);
        const auto t1 = now();
        if (!loaded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded.get());
        loaded.reset();  // freed outside the timed part, as the bare side's buffer is
        const auto t2 = now();
        uLongf produced = fixture.plainSize;
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[produced]);
        if (uncompress(out.get(), &produced, fixture.compressed.data(), fixture.compressed.size()) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.get());
        const auto t3 = now();
        inflated.assign(out.get(), out.get() + produced);
        loadSeconds += t1 - t0;
        inflateSeconds += t3 - t2;
    }
    // Both answers: the object loaded, written again, is the record the bare inflate gave.
    FlushObjectCaches();
    loaded = GetObjectData(kAirplaneId);
    CQODefArchive again;
    std::size_t written = 0;
    if (!loaded || !WriteVehicleRecord(again, *loaded)) {
        state.SkipWithError("no object to compare");
    } else if (const std::uint8_t* bytes = again.WriteStream().GetBuffer(written);
               std::vector<std::uint8_t>(bytes, bytes + written) != inflated) {
        state.SkipWithError("the loaded object differs from the inflated record");
    }
    CQODefDBReader::CloseLibrary();
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = 1e3 * loadSeconds / n;
    state.counters["inflate_ms"] = 1e3 * inflateSeconds / n;
    state.counters["ratio"] = inflateSeconds > 0.0 ? loadSeconds / inflateSeconds : 0.0;
    state.counters["plain_MB"] = static_cast<double>(fixture.plainSize) / 1e6;
}

}  // namespace

BENCHMARK(ObjectLoadColdAgainstBareInflate)->Unit(benchmark::kMillisecond);
