// Recording under load, each against a yardstick measured in the same run:
//   - the writer's throughput for 2048 x 2048 16-bit frames into a new
//     temporary file, against plain sequential writes of the same bytes
//     from the same buffers into another new file (goal: at least 0.8x);
//   - the cost of handing the writer one frame (what the capture path pays),
//     against a memcpy of the bytes the hand-over copies (goal: at most 2x);
//   - copyframe of a recorded frame of that size, read back from the page
//     cache, against a memcpy of the frame (goal: at least 0.5x).
// Ratios are reported as counters: "ratio" is the subject's rate over the
// yardstick's (for the hand-over, the subject's time over the yardstick's).
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QUEUECTRLv100.h"
#include "apifront.h"
#include "e2erecopener.h"
#include "zeloapi4.h"
#include "zepixfile.h"
#include "zepixfile_plain.h"
#include "zepixrec_v100.h"

namespace {

const int kWidth = 2048, kHeight = 2048;
const int64_t kFrameBytes = (int64_t)kWidth * kHeight * 2;

using clock_type = std::chrono::steady_clock;

double seconds(clock_type::time_point a, clock_type::time_point b)
{
	return std::chrono::duration<double>(b - a).count();
}

std::string tempdir()
{
	char name[] = "/tmp/zepixbenchXXXXXX";
	return mkdtemp(name) != nullptr ? name : "/tmp";
}

// Frame buffers handed to the writer by index.
class buffersource : public zepixrec_source
{
public:
	buffersource(int count, int64_t bytes) : m_bytes((int)bytes)
	{
		for (int i = 0; i < count; i++)
			m_buffers.emplace_back((size_t)bytes, (uint8_t)(i * 37 + 1));
	}
	int get_recording_src(int index, void **frame, int &bytes, uint32_t &frameindex) override
	{
		*frame = m_buffers[(size_t)index % m_buffers.size()].data();
		bytes = m_bytes;
		frameindex = (uint32_t)index;
		return 1;
	}
	int get_recording_srcmarker(int index, uint32_t &frameindex) override
	{
		frameindex = (uint32_t)index;
		return 1;
	}
	const uint8_t *buffer(int i) const { return m_buffers[(size_t)i % m_buffers.size()].data(); }

private:
	int m_bytes;
	std::vector<std::vector<uint8_t>> m_buffers;
};

class counter : public callback_fromrecthread_v100
{
public:
	void do_callback(int code, void *) override
	{
		if (code == ZEPIXREC_NOTIFY_WRITTEN)
			written++;
	}
	std::atomic<int> written{ 0 };
};

// A file that keeps nothing; its writes wait while the gate is closed, as
// the writer's thread waits in the write of a large frame.
class gatedfile : public zepixfile
{
public:
	int setposition(int64_t) override { return 1; }
	int write(const void *, int64_t) override
	{
		std::unique_lock<std::mutex> l(m_lock);
		m_waiting++;
		m_changed.notify_all();
		m_changed.wait(l, [this] { return m_open; });
		m_waiting--;
		return 1;
	}
	int read(void *, int64_t) override { return 1; }
	int setend() override { return 1; }
	int close(int64_t) override { return 1; }
	int last_error() const override { return 0; }

	void set_open(bool open)
	{
		std::lock_guard<std::mutex> l(m_lock);
		m_open = open;
		m_changed.notify_all();
	}
	void wait_waiting()
	{
		std::unique_lock<std::mutex> l(m_lock);
		m_changed.wait(l, [this] { return m_waiting > 0; });
	}

private:
	std::mutex m_lock;
	std::condition_variable m_changed;
	bool m_open = true;
	int m_waiting = 0;
};

void BM_WriterThroughput(benchmark::State &state)
{
	const int frames = (int)state.range(0);
	buffersource source(4, kFrameBytes);
	const std::string dir = tempdir();
	const std::string recpath = dir + "/writer.zpx", plainpath = dir + "/plain.bin";
	double writer = 0, plain = 0;
	for (auto _ : state) {
		// The writer: frames queued by index, drained by its thread.
		const clock_type::time_point t0 = clock_type::now();
		{
			zepixfile_plain *file = new zepixfile_plain();
			file->create(recpath.c_str());
			counter notes;
			zepixrec_v100 w(&source);
			w.attach_file(file);
			w.set_callback(&notes);
			IMGRECVIEWPARAMv100 view = { 32, 0, 0, 0, 0, 0, 0 };
			const IMGRECRECORDPARAMv100 param = { 32, 0, frames, 1, 1, 0, &view };
			w.start_record(param, OVERRUN_REPLACEMARKER, 0);
			for (int k = 0; k < frames; k++)
				w.writeimage(k, nullptr, 0);
			w.stop_record();
			w.writeclose((int64_t)frames * kFrameBytes);
			if (notes.written != frames)
				state.SkipWithError("frames lost");
		}
		const clock_type::time_point t1 = clock_type::now();
		// The yardstick: the same bytes written in order to a new file.
		const int fd = open(plainpath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
		for (int k = 0; k < frames; k++) {
			int64_t done = 0;
			while (done < kFrameBytes) {
				const ssize_t n = pwrite(fd, source.buffer(k) + done, (size_t)(kFrameBytes - done),
							 (off_t)((int64_t)k * kFrameBytes + done));
				if (n <= 0)
					break;
				done += n;
			}
		}
		close(fd);
		const clock_type::time_point t2 = clock_type::now();
		unlink(recpath.c_str());
		unlink(plainpath.c_str());
		state.SetIterationTime(seconds(t0, t1));
		writer += seconds(t0, t1);
		plain += seconds(t1, t2);
	}
	const double bytes = (double)state.iterations() * frames * kFrameBytes;
	state.SetBytesProcessed((int64_t)bytes);
	state.counters["writer_MBps"] = bytes / writer / 1e6;
	state.counters["plain_MBps"] = bytes / plain / 1e6;
	state.counters["ratio"] = plain / writer;
	rmdir(dir.c_str());
}
BENCHMARK(BM_WriterThroughput)->Arg(16)->ArgName("frames")->UseManualTime()->MinTime(3.0);

// The capture path's cost of handing over a frame while the writer's
// thread is busy writing an earlier one (as it is when frames are large).
void BM_HandOver(benchmark::State &state)
{
	const int metabytes = (int)state.range(0);
	const int batch = 64;
	buffersource source(2, 64);
	counter notes;
	gatedfile *file = new gatedfile();
	zepixrec_v100 w(&source);
	w.attach_file(file);
	w.set_callback(&notes);
	IMGRECVIEWPARAMv100 view = { 32, 0, 0, 0, 0, 0, 0 };
	const IMGRECRECORDPARAMv100 param = { 32, 0, 0x7FFFFFFF, 1, 1, 0, &view };
	w.start_record(param, OVERRUN_REPLACEMARKER, metabytes);
	std::vector<char> meta((size_t)metabytes, 7);
	// What one hand-over copies: the request slot and the metadata block.
	const size_t copied = sizeof(RECORDINGQUEUEv100) + (size_t)metabytes;
	std::vector<char> from(copied * batch, 1), to(copied * batch, 0);
	double handover = 0, yardstick = 0;
	int index = 0;
	for (auto _ : state) {
		file->set_open(false);
		w.writeimage(index++, meta.data(), metabytes);
		file->wait_waiting();
		const clock_type::time_point t0 = clock_type::now();
		for (int i = 0; i < batch; i++)
			w.writeimage(index++, meta.data(), metabytes);
		const clock_type::time_point t1 = clock_type::now();
		for (int i = 0; i < batch; i++) {
			memcpy(to.data() + i * copied, from.data() + i * copied, copied);
			benchmark::ClobberMemory();
		}
		const clock_type::time_point t2 = clock_type::now();
		file->set_open(true);
		while (notes.written < index)
			std::this_thread::yield();
		state.SetIterationTime(seconds(t0, t1));
		handover += seconds(t0, t1);
		yardstick += seconds(t1, t2);
	}
	w.stop_record();
	const double calls = (double)state.iterations() * batch;
	state.SetItemsProcessed((int64_t)calls);
	state.counters["handover_ns"] = handover / calls * 1e9;
	state.counters["memcpy_ns"] = yardstick / calls * 1e9;
	state.counters["ratio"] = handover / yardstick;
}
BENCHMARK(BM_HandOver)->Arg(12)->Arg(48)->ArgName("metabytes")->UseManualTime();

// A recording of a few 2048 x 2048 frames through the whole road.
struct recorded {
	zelotest::ApiTree tree{ "recbench" };
	void *lib = nullptr, *module = nullptr;
	HZELO h = nullptr;
	HZELOREC rec = nullptr;
	int frames = 0;

	template <typename F> F fn(const char *name) { return reinterpret_cast<F>(dlsym(lib, name)); }

	recorded()
	{
		tree.addLibrary(ZELOAPI_LIB);
		tree.addLibraryAs(E2E_MODULE, "libzelodig.so");
		tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
		tree.writeEtc("modules/zelodig.conf", "path\t" + tree.api() + "libzelodig.so\n");
		tree.writeEtc("modules/grabsim.conf", "path libgrabsim.so\ncamera.type 11\ncamera.model RECORD\n"
						      "frame.width 2048\nframe.height 2048\nframe.period 200\n");
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
		ZELOAPI_INIT init;
		memset(&init, 0, sizeof init);
		init.size = sizeof init;
		if (lib == nullptr || fn<decltype(&zeloapi_init)>("zeloapi_init")(&init) != 1)
			return;
		module = dlopen((tree.api() + "libzelodig.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
		ZELODEV_OPEN open;
		memset(&open, 0, sizeof open);
		open.size = sizeof open;
		if (module == nullptr || fn<decltype(&zelodev_open)>("zelodev_open")(&open) != 1)
			return;
		h = open.hzelo;
		if (fn<decltype(&zelobuf_alloc)>("zelobuf_alloc")(h, 3) != 1)
			return;
		const std::string path = tree.root() + "/bench.zpx";
		E2ERECOPEN p;
		memset(&p, 0, sizeof p);
		p.size = sizeof p;
		p.path = path.c_str();
		p.frames = 3;
		p.attach = 1;
		rec = reinterpret_cast<E2E_RECOPEN>(dlsym(module, "e2e_recopen"))(&p, nullptr);
		const HZELOWAIT hwait = zelotest::open_wait(lib, h);
		fn<decltype(&zelocap_start)>("zelocap_start")(h, ZELOCAP_START_SNAP);
		for (int i = 0; i < 20; i++) {
			ZELOWAIT_START start;
			memset(&start, 0, sizeof start);
			start.size = sizeof start;
			start.eventmask = ZELOWAIT_CAPEVENT_CYCLEEND;
			start.timeout = 5000;
			if (fn<decltype(&zelowait_start)>("zelowait_start")(hwait, &start) == 1)
				break;
		}
		fn<decltype(&zelocap_stop)>("zelocap_stop")(h);
		fn<decltype(&zelowait_close)>("zelowait_close")(hwait);
		ZELOREC_STATUS status;
		memset(&status, 0, sizeof status);
		status.size = sizeof status;
		if (rec != nullptr && fn<decltype(&zelorec_status)>("zelorec_status")(rec, &status) == 1)
			frames = status.currentframe_index + 1;
	}
	~recorded()
	{
		if (rec != nullptr)
			fn<decltype(&zelorec_close)>("zelorec_close")(rec);
		if (h != nullptr) {
			fn<decltype(&zelobuf_release)>("zelobuf_release")(h, 0);
			fn<decltype(&zelodev_close)>("zelodev_close")(h);
		}
		if (lib != nullptr)
			fn<decltype(&zeloapi_uninit)>("zeloapi_uninit")();
		if (module != nullptr)
			dlclose(module);
		if (lib != nullptr)
			dlclose(lib);
	}
};

void BM_CopyFrameFromPageCache(benchmark::State &state)
{
	recorded r;
	if (r.frames < 1) {
		state.SkipWithError("no recorded frame");
		return;
	}
	auto copyframe = r.fn<decltype(&zelorec_copyframe)>("zelorec_copyframe");
	std::vector<uint8_t> dst((size_t)kFrameBytes), src((size_t)kFrameBytes, 3), dst2((size_t)kFrameBytes);
	// Every page touched once before timing.
	memset(dst.data(), 0, dst.size());
	memset(dst2.data(), 0, dst2.size());
	double copy = 0, yardstick = 0;
	int k = 0;
	for (auto _ : state) {
		ZELOREC_FRAME f;
		memset(&f, 0, sizeof f);
		f.size = sizeof f;
		f.iFrame = k++ % r.frames;
		f.buf = dst.data();
		f.rowbytes = kWidth * 2;
		f.width = kWidth;
		f.height = kHeight;
		const clock_type::time_point t0 = clock_type::now();
		if (copyframe(r.rec, &f) != 1)
			state.SkipWithError("copyframe failed");
		const clock_type::time_point t1 = clock_type::now();
		memcpy(dst2.data(), src.data(), src.size());
		benchmark::ClobberMemory();
		const clock_type::time_point t2 = clock_type::now();
		state.SetIterationTime(seconds(t0, t1));
		copy += seconds(t0, t1);
		yardstick += seconds(t1, t2);
	}
	const double bytes = (double)state.iterations() * kFrameBytes;
	state.SetBytesProcessed((int64_t)bytes);
	state.counters["copyframe_MBps"] = bytes / copy / 1e6;
	state.counters["memcpy_MBps"] = bytes / yardstick / 1e6;
	state.counters["ratio"] = yardstick / copy;
}
BENCHMARK(BM_CopyFrameFromPageCache)->UseManualTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
