// Frame copies on 2048 x 2048 frames (the packed unpack also on 1024 and
// 512 squares). Each benchmark reports the bytes it writes per second; the
// memcpy benchmarks of the same byte counts run first and are the
// yardstick, reported beside each copy as x_memcpy (copy rate / memcpy
// rate) and t_memcpy (copy time / memcpy time). Binning reads four times
// what it writes: its yardstick is memcpy of its input bytes.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "copybands.h"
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

// Seconds per memcpy of each byte count, once its benchmark has run.
std::map<size_t, double> g_memcpy;

// Times the loop body f over the state's iterations; seconds per iteration.
template <typename F>
double timed(benchmark::State &s, F f)
{
	int64_t n = 0;
	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : s) {
		f();
		benchmark::ClobberMemory();
		n++;
	}
	const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
	return n > 0 ? t / n : 0;
}

// Bytes written per second, and the ratios to memcpy of yardbytes bytes.
void report(benchmark::State &s, double seconds, size_t written, size_t yardbytes)
{
	s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)written);
	auto it = g_memcpy.find(yardbytes);
	if (it == g_memcpy.end() || seconds <= 0)
		return;
	s.counters["x_memcpy"] = it->second / seconds;
	s.counters["t_memcpy"] = seconds / it->second;
}

void memcpy_bytes(benchmark::State &s, size_t bytes)
{
	auto src = noise(bytes);
	std::vector<uint8_t> dst(bytes);
	g_memcpy[bytes] = timed(s, [&] { memcpy(dst.data(), src.data(), bytes); });
	s.SetBytesProcessed((int64_t)s.iterations() * bytes);
}

void BM_memcpy_16bit_frame(benchmark::State &s) { memcpy_bytes(s, (size_t)s.range(0) * s.range(0) * 2); }
void BM_memcpy_24bit_frame(benchmark::State &s) { memcpy_bytes(s, (size_t)W * H * 3); }
void BM_memcpy_48bit_frame(benchmark::State &s) { memcpy_bytes(s, (size_t)W * H * 6); }

// Normal 16-bit copy: the region copy row by row.
void BM_normal16(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst(src.size());
	const double t = timed(s, [&] { iipp_copyframe(src.data(), W * 2, dst.data(), W * 2, W * 2, H); });
	report(s, t, dst.size(), dst.size());
}

// The packed 12-bit unpack on one thread or split over the copy workers,
// on side x side frames.
void packed(benchmark::State &s, int workers)
{
	const int side = (int)s.range(0);
	auto src = noise((size_t)side * side * 3 / 2);
	std::vector<uint16_t> dst((size_t)side * side);
	std::unique_ptr<copyimagebase> c(new_copyimage_packed_iidcMono12(0, param(0x320C, side, side),
									 param(0x320C, side, side), nullptr, workers));
	const double t = timed(s, [&] { c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr); });
	report(s, t, dst.size() * 2, dst.size() * 2);
}
void BM_packed12_one_thread(benchmark::State &s) { packed(s, 0); }
void BM_packed12_four_workers(benchmark::State &s) { packed(s, 1); }

// Demosaic on one thread (workers 0) or split over the copy workers, as
// the grabber's copy runs it.
void BM_demosaic8_to_24(benchmark::State &s)
{
	auto src = noise((size_t)W * H);
	std::vector<uint8_t> dst((size_t)W * H * 3);
	copybands bands;
	copybands *b = s.range(0) ? &bands : nullptr;
	const double t = timed(s, [&] { rggb8_to_bgr24(dst.data(), W * 3, src.data(), W, W, H, b); });
	report(s, t, dst.size(), dst.size());
}

void BM_demosaic16_to_48(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst((size_t)W * H * 6);
	std::vector<uint16_t> id(65536);
	for (int i = 0; i < 65536; i++)
		id[i] = (uint16_t)i;
	copybands bands;
	copybands *b = s.range(0) ? &bands : nullptr;
	const double t = timed(s, [&] {
		rggb16_to_bgr48(dst.data(), W * 6, src.data(), W * 2, W, H, id.data(), id.data(), id.data(), b);
	});
	report(s, t, dst.size(), dst.size());
}

void BM_binning2x2(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint16_t> dst((size_t)W * H / 4);
	IMAGEPARAM d = param(0x10, W / 2, H / 2);
	d.st.digitalbinning = 1;
	d.st.binning_horz = d.st.binning_vert = 2;
	std::unique_ptr<copyimagebase> c(new_copyimage_digitalbinning(0, param(0x10, W, H), d, nullptr));
	const double t = timed(s, [&] { c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr); });
	report(s, t, dst.size() * 2, src.size());
}

void BM_rotate90_16(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst(src.size());
	copyimage_orientaion c;
	c.initialize(0x04000000, param(0x10, W, H), param(0x10, W, H), nullptr);
	const double t = timed(s, [&] { c.copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr); });
	report(s, t, dst.size(), dst.size());
}

void BM_highcontrast3x3_16(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst(src.size());
	const double t = timed(s, [&] {
		_copy_frame_highcontrast_drift3_BW16(dst.data(), W * 2, src.data(), W * 2, W, H, 0, 0, 1000, 2, 0);
	});
	report(s, t, dst.size(), dst.size());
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
	const double t = timed(s, [&] { ip.copy_frame(dst.data(), W * 2, f.data(), 0, 4, 0, 0, W, H, nullptr); });
	report(s, t, dst.size() * 2, dst.size() * 2);
}

} // namespace

BENCHMARK(BM_memcpy_16bit_frame)->Arg(2048)->Arg(1024)->Arg(512)->ArgName("side")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_normal16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_packed12_one_thread)->Arg(2048)->Arg(1024)->Arg(512)->ArgName("side")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_packed12_four_workers)->Arg(2048)->Arg(1024)->Arg(512)->ArgName("side")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_rotate90_16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_highcontrast3x3_16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_qvt_extract_sparse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_binning2x2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_memcpy_24bit_frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_demosaic8_to_24)->Arg(0)->Arg(1)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_memcpy_48bit_frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_demosaic16_to_48)->Arg(0)->Arg(1)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
