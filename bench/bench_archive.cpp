// Unwrapping a stored blob of the zlib kind against a bare zlib uncompress of the same bytes.
// The wrapper's own work (header, size checks, the target's buffer) should add little to the inflate:
// compare StoredBlobUnwrap with ZlibUncompressReference at the same size.

#include <zlib.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/archive.h"

namespace {

// Object-data-like bytes: repeated records with varying numbers, compressing about 4:1.
std::vector<uint8_t> MakePlain(size_t n) {
    std::vector<uint8_t> plain(n);
    uint32_t state = 12345;
    for (size_t i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        plain[i] = (i % 16 < 10) ? static_cast<uint8_t>(i % 16) : static_cast<uint8_t>(state >> 28);
    }
    return plain;
}

struct SFixture {
    explicit SFixture(size_t n) : plain(MakePlain(n)) {
        blob.WriteStoredBlob(plain.data(), plain.size(), CQODefArchive::kStoredBlobZlib);
        uLongf size = compressBound(plain.size());
        zlib.resize(size);
        compress2(zlib.data(), &size, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION);
        zlib.resize(size);
    }
    std::vector<uint8_t> plain;
    CQODefArchive blob;
    std::vector<uint8_t> zlib;
};

void StoredBlobUnwrap(benchmark::State& state) {
    SFixture fixture(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        fixture.blob.ReadStream().RestorePosition("start");  // never saved: back to the first byte
        CQODefArchive target;
        if (!target.UnwrapStoredBlob(fixture.blob)) state.SkipWithError("unwrap failed");
        benchmark::DoNotOptimize(target.Remaining());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void ZlibUncompressReference(benchmark::State& state) {
    SFixture fixture(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        uLongf produced = fixture.plain.size();
        std::unique_ptr<uint8_t[]> out(new uint8_t[produced]);
        if (uncompress(out.get(), &produced, fixture.zlib.data(), fixture.zlib.size()) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(StoredBlobUnwrap)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibUncompressReference)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
