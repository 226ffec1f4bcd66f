// Frame copies on 2048 x 2048 frames (the packed unpack also on 1024 and
// 512 squares). Each copy runs in turn with its yardstick, a memcpy of the
// same bytes, one of each per iteration, so that both see the same load of
// a shared machine; the benchmark's time and bytes per second are the
// copy's own, x_memcpy is memcpy's time over the copy's (above 1: faster
// than memcpy) and t_memcpy the copy's time over memcpy's. Binning reads
// four times what it writes: its yardstick is memcpy of its input bytes.
// The memcpy lines show the memcpy rates alone. Copies on the calling
// thread alone also report cpu_bytes_per_second, the bytes written per
// second of that thread's processor time, which a busy machine's waits for
// a processor leave out.
#include <benchmark/benchmark.h>

#include <string.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "copybands.h"
#include "copyimage_orientaion.h"
#include "copyimagefactory.h"
#include "highcontrast3x3.h"
#include "imageprocess.h"
#include "rgbmatrix.h"
#include "splitcopy.h"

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

double thread_seconds()
{
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

enum threads { ONE_THREAD, WORKERS };

// Runs f and a memcpy of yardbytes bytes alternately, timing each; the
// iteration's time is f's alone (the benchmarks use manual time). Reports
// the bytes f writes per second and the ratios to memcpy.
template <typename F>
void paired(benchmark::State &s, threads th, size_t written, size_t yardbytes, F f)
{
	const auto ysrc = noise(yardbytes);
	std::vector<uint8_t> ydst(yardbytes);
	double tf = 0, tm = 0, cpu = 0;
	for (auto _ : s) {
		const auto t0 = std::chrono::steady_clock::now();
		memcpy(ydst.data(), ysrc.data(), yardbytes);
		benchmark::ClobberMemory();
		const auto t1 = std::chrono::steady_clock::now();
		const double c0 = thread_seconds();
		f();
		benchmark::ClobberMemory();
		cpu += thread_seconds() - c0;
		const auto t2 = std::chrono::steady_clock::now();
		const double copy = std::chrono::duration<double>(t2 - t1).count();
		tm += std::chrono::duration<double>(t1 - t0).count();
		tf += copy;
		s.SetIterationTime(copy);
	}
	s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)written);
	if (tf > 0 && tm > 0) {
		s.counters["x_memcpy"] = tm / tf;
		s.counters["t_memcpy"] = tf / tm;
	}
	if (th == ONE_THREAD && cpu > 0)
		s.counters["cpu_bytes_per_second"] = benchmark::Counter(
			(double)s.iterations() * (double)written / cpu, benchmark::Counter::kDefaults,
			benchmark::Counter::kIs1024);
}

void memcpy_bytes(benchmark::State &s, size_t bytes)
{
	auto src = noise(bytes);
	std::vector<uint8_t> dst(bytes);
	for (auto _ : s) {
		memcpy(dst.data(), src.data(), bytes);
		benchmark::ClobberMemory();
	}
	s.SetBytesProcessed((int64_t)s.iterations() * (int64_t)bytes);
}

void BM_memcpy_16bit_frame(benchmark::State &s) { memcpy_bytes(s, (size_t)s.range(0) * s.range(0) * 2); }
void BM_memcpy_24bit_frame(benchmark::State &s) { memcpy_bytes(s, (size_t)W * H * 3); }
void BM_memcpy_48bit_frame(benchmark::State &s) { memcpy_bytes(s, (size_t)W * H * 6); }

// Normal 16-bit copy: the region copy row by row on one thread, or split
// over the copy workers as the grabber's plain copy splits a large frame.
void BM_normal16(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst(src.size());
	copybands bands;
	copybands *b = s.range(0) ? &bands : nullptr;
	paired(s, b ? WORKERS : ONE_THREAD, dst.size(), dst.size(),
	       [&] { splitcopy_rows(b, dst.data(), W * 2, src.data(), W * 2, W * 2, H); });
}

// The both-sides tap-interleave copy (a K30910-22C's frames: the upper half
// in the even rows read bottom-up, the lower half in the odd rows), the
// whole frame, on one thread or split over the copy workers as the
// grabber's copy object splits it.
void BM_interleave_bothside16(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst(src.size());
	std::unique_ptr<copyimagebase> c(new_copyimage_interleave(0, param(0x10, W, H), param(0x10, W, H)));
	copybands bands;
	if (s.range(0))
		c->set_copybands(&bands);
	paired(s, s.range(0) ? WORKERS : ONE_THREAD, dst.size(), dst.size(),
	       [&] { c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr); });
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
	paired(s, workers ? WORKERS : ONE_THREAD, dst.size() * 2, dst.size() * 2,
	       [&] { c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr); });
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
	paired(s, b ? WORKERS : ONE_THREAD, dst.size(), dst.size(),
	       [&] { rggb8_to_bgr24(dst.data(), W * 3, src.data(), W, W, H, b); });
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
	paired(s, b ? WORKERS : ONE_THREAD, dst.size(), dst.size(), [&] {
		rggb16_to_bgr48(dst.data(), W * 6, src.data(), W * 2, W, H, id.data(), id.data(), id.data(), b);
	});
}

void BM_binning2x2(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint16_t> dst((size_t)W * H / 4);
	IMAGEPARAM d = param(0x10, W / 2, H / 2);
	d.st.digitalbinning = 1;
	d.st.binning_horz = d.st.binning_vert = 2;
	std::unique_ptr<copyimagebase> c(new_copyimage_digitalbinning(0, param(0x10, W, H), d, nullptr));
	paired(s, ONE_THREAD, dst.size() * 2, src.size(),
	       [&] { c->copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr); });
}

void BM_rotate90_16(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst(src.size());
	copyimage_orientaion c;
	c.initialize(0x04000000, param(0x10, W, H), param(0x10, W, H), nullptr);
	paired(s, ONE_THREAD, dst.size(), dst.size(),
	       [&] { c.copy_frame(dst.data(), reinterpret_cast<const char *>(src.data()), nullptr); });
}

void BM_highcontrast3x3_16(benchmark::State &s)
{
	auto src = noise((size_t)W * H * 2);
	std::vector<uint8_t> dst(src.size());
	paired(s, ONE_THREAD, dst.size(), dst.size(), [&] {
		_copy_frame_highcontrast_drift3_BW16(dst.data(), W * 2, src.data(), W * 2, W, H, 0, 0, 1000, 2, 0);
	});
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
	paired(s, ONE_THREAD, dst.size() * 2, dst.size() * 2,
	       [&] { ip.copy_frame(dst.data(), W * 2, f.data(), 0, 4, 0, 0, W, H, nullptr); });
}

} // namespace

BENCHMARK(BM_memcpy_16bit_frame)->Arg(2048)->Arg(1024)->Arg(512)->ArgName("side")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_normal16)->Arg(0)->Arg(1)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_interleave_bothside16)->Arg(0)->Arg(1)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_packed12_one_thread)->Arg(2048)->Arg(1024)->Arg(512)->ArgName("side")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_packed12_four_workers)->Arg(2048)->Arg(1024)->Arg(512)->ArgName("side")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_rotate90_16)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_highcontrast3x3_16)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_qvt_extract_sparse)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_binning2x2)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_memcpy_24bit_frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_demosaic8_to_24)->Arg(0)->Arg(1)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_memcpy_48bit_frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_demosaic16_to_48)->Arg(0)->Arg(1)->ArgName("workers")->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
