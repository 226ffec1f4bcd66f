// Frame copies on 2048 x 2048 frames. Each benchmark reports the bytes it
// writes per second; the memcpy benchmarks of the same byte counts are the
// yardstick (ratio = copy rate / memcpy rate of the same bytes).
#include <benchmark/benchmark.h>

#include <string.h>

#include <memory>
#include <random>
#include <vector>

#include "copyimage_orientaion.h"
#include "copyimagefactory.h"
#include "highcontrast3x3.h"
#include "imageprocess.h"
#include "intelipp.h"
#include "rgbmatrix.h"

namespace {

constexpr int W = 2048, H = 2048;

std::vector<uint8_t> noise(size_t n)
{
	std::mt19937 g(5);
	std::vector<uint8_t> v(n);
	for (auto &b : v)
		b = (uint8_t)g();
	return v;
}

IMAGEPARAM param(int32_t value, int w, int h)
{
	IMAGEPARAM p;
	memset(static_cast<void *>(&p), 0, sizeof(p));
	p.size = sizeof(p);
	p.st = streamtype(value);
	p.width = w;
	p.height = h;
	return p;
}

void memcpy_bytes(benchmark::State &s, size_t bytes)
{
	auto src = noise(bytes);
	std::vector<uint8_t> dst(bytes);
	for (auto _ : s) {
		memcpy(dst.data(), src.data(), bytes);
		benchmark::ClobberMemory();
	}
	s.SetBytesProcessed((int64_t)s.iterations() * bytes);
}

void BM_memcpy_16bit_frame(benchmark::State &s) { memcpy_bytes(s, (size_t)W * H * 2); }
void BM_memcpy_24bit_frame(benchmark::State &s) { memcpy_bytes(s, (size_t)W * H * 3); }
void BM_memcpy_48bit_frame(benchmark::State &s) { memcpy_bytes(s, (size_t)W * H * 6); }
void BM_memcpy_binned_frame(benchmark::State &s) { memcpy_bytes(s, (size_t)W * H / 2); }

// Normal 16-bit copy: the region copy row by row.
void BM_normal16(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst(src.size());
	for (auto _ : s) {
		iipp_copyframe(src.data(), W * 2, dst.data(), W * 2, W * 2, H);
		benchmark::ClobberMemory();
	}
	s.SetBytesProcessed((int64_t)s.iterations() * dst.size());
}

void packed(benchmark::State &s, int workers)
{
	auto src = noise((size_t)W * H * 3 / 2);
	std::vector<uint16_t> dst((size_t)W * H);
	std::unique_ptr<copyimagebase> c(new_copyimage_packed_iidcMono12(0, param(0x320C, W, H), param(0x320C, W, H),
									 nullptr, workers));
	for (auto _ : s) {
		c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr);
		benchmark::ClobberMemory();
	}
	s.SetBytesProcessed((int64_t)s.iterations() * dst.size() * 2);
}
void BM_packed12_one_thread(benchmark::State &s) { packed(s, 0); }
void BM_packed12_four_workers(benchmark::State &s) { packed(s, 1); }

void BM_demosaic8_to_24(benchmark::State &s)
{
	auto src = noise((size_t)W * H);
	std::vector<uint8_t> dst((size_t)W * H * 3);
	for (auto _ : s) {
		rggb8_to_bgr24(dst.data(), W * 3, src.data(), W, W, H);
		benchmark::ClobberMemory();
	}
	s.SetBytesProcessed((int64_t)s.iterations() * dst.size());
}

void BM_demosaic16_to_48(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst((size_t)W * H * 6);
	std::vector<uint16_t> id(65536);
	for (int i = 0; i < 65536; i++)
		id[i] = (uint16_t)i;
	for (auto _ : s) {
		rggb16_to_bgr48(dst.data(), W * 6, src.data(), W * 2, W, H, id.data(), id.data(), id.data());
		benchmark::ClobberMemory();
	}
	s.SetBytesProcessed((int64_t)s.iterations() * dst.size());
}

void BM_binning2x2(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint16_t> dst((size_t)W * H / 4);
	IMAGEPARAM d = param(0x10, W / 2, H / 2);
	d.st.digitalbinning = 1;
	d.st.binning_horz = d.st.binning_vert = 2;
	std::unique_ptr<copyimagebase> c(new_copyimage_digitalbinning(0, param(0x10, W, H), d, nullptr));
	for (auto _ : s) {
		c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr);
		benchmark::ClobberMemory();
	}
	s.SetBytesProcessed((int64_t)s.iterations() * dst.size() * 2);
}

void BM_rotate90_16(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst(src.size());
	copyimage_orientaion c;
	c.initialize(0x04000000, param(0x10, W, H), param(0x10, W, H), nullptr);
	for (auto _ : s) {
		c.copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr);
		benchmark::ClobberMemory();
	}
	s.SetBytesProcessed((int64_t)s.iterations() * dst.size());
}

void BM_highcontrast3x3_16(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst(src.size());
	for (auto _ : s) {
		_copy_frame_highcontrast_drift3_BW16(dst.data(), W * 2, src.data(), W * 2, W, H, 0, 0, 1000, 2, 0);
		benchmark::ClobberMemory();
	}
	s.SetBytesProcessed((int64_t)s.iterations() * dst.size());
}

// A sparse frame: every row a zero run, a value run of 64 pixels, a zero run.
std::vector<uint8_t> sparse_frame()
{
	const int runs = 64;
	std::vector<uint16_t> row = { (uint16_t)(0x8000 | 1000), (uint16_t)runs };
	for (int i = 0; i < runs; i++)
		row.push_back((uint16_t)(i * 17));
	row.push_back((uint16_t)(0x8000 | (W - 1000 - runs)));
	const size_t T = (size_t)H * 2, data = (size_t)H * row.size() * 2;
	std::vector<uint8_t> f(96 + T + data + 32, 0);
	auto put16 = [&](size_t at, uint32_t v) {
		f[at] = (uint8_t)v;
		f[at + 1] = (uint8_t)(v >> 8);
	};
	memcpy(f.data(), "QVTI", 4);
	f[7] = 1;
	put16(12, (uint32_t)f.size() & 0xFFFF);
	put16(14, (uint32_t)f.size() >> 16);
	put16(16, 1);
	put16(20, W);
	put16(22, H);
	put16(24, 3);
	put16(26, 0x0101);
	memcpy(&f[64], "EXRL", 4);
	f[71] = 1;
	put16(76, 0x0101);
	size_t at = 96 + T;
	for (int r = 0; r < H; r++) {
		put16(96 + 2 * r, (uint32_t)row.size() * 2);
		for (uint16_t v : row) {
			put16(at, v);
			at += 2;
		}
	}
	return f;
}

void BM_qvt_extract_sparse(benchmark::State &s)
{
	auto f = sparse_frame();
	std::vector<uint16_t> dst((size_t)W * H);
	imageprocess ip;
	for (auto _ : s) {
		ip.copy_frame(dst.data(), W * 2, f.data(), 0, 4, 0, 0, W, H, nullptr);
		benchmark::ClobberMemory();
	}
	s.SetBytesProcessed((int64_t)s.iterations() * dst.size() * 2);
}

} // namespace

BENCHMARK(BM_memcpy_16bit_frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_normal16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_packed12_one_thread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_packed12_four_workers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_rotate90_16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_highcontrast3x3_16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_qvt_extract_sparse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_memcpy_24bit_frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_demosaic8_to_24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_memcpy_48bit_frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_demosaic16_to_48)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_memcpy_binned_frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_binning2x2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
