// Cost of one call through the front library: zeloprop_getvalue on an open
// unit of the recording module (its journal of messages switched off for the
// run, so what is timed is the front's road and a module that answers from
// its table), with the API call log off and on, against
// one plain system call (the log's own unit of cost) measured in the same
// run; and a cached property read of the camera module (front, module,
// device and view, simulated grabber) from one and from eight threads on the
// same device, whose total rate is set against one thread's.
//
// Yardsticks: "vs_syscall" is a call's time over one getppid system call,
// "vs_twowrites" over two 128-byte write() calls to a file beside the log
// (what the log's design costs at least: each call writes its before- and
// its after-record);
// "vs_one_thread" is the calls per second of all threads together over one
// thread's, for the device reads and for a loop of plain arithmetic that
// shares nothing (how far the machine lets eight threads scale right now).
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "apitree.h"
#include "fronttree.h"
#include "ratioreporter.h"
#include "zeloapi4.h"

namespace {

void BM_Syscall(benchmark::State &state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(syscall(SYS_getppid));
}

// The floor of a logged call: its two records, each written by one write()
// to a file of the same file system.
void BM_TwoWrites(benchmark::State &state)
{
	zelotest::ApiTree tree{ "apiwrites" };
	const std::string path = tree.root() + "/writes.log";
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0) {
		state.SkipWithError("no file to write");
		return;
	}
	char record[128];
	memset(record, 'r', sizeof(record));
	long n = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(write(fd, record, sizeof(record)));
		benchmark::DoNotOptimize(write(fd, record, sizeof(record)));
		// Keep the file as small as the call log's during a run.
		if (++n == 50000) {
			state.PauseTiming();
			benchmark::DoNotOptimize(ftruncate(fd, 0));
			benchmark::DoNotOptimize(lseek(fd, 0, SEEK_SET));
			n = 0;
			state.ResumeTiming();
		}
	}
	close(fd);
}

void callroad(benchmark::State &state, bool logging)
{
	auto ft = std::make_unique<FrontTree>();
	std::string log = ft->tree().root() + "/bench.log";
	if (logging)
		ft->tree().writeEtc("zelolog.conf", "apilog.enable\t1\napilog.output\t" + log + "\n");
	ZELOAPI_INIT init {};
	init.size = sizeof(init);
	ZELODEV_OPEN open {};
	open.size = sizeof(open);
	if (FN(*ft, zeloapi_init)(&init) != 1 || FN(*ft, zelodev_open)(&open) != 1) {
		state.SkipWithError("front library did not initialise");
		return;
	}
	// Copying every message into the recording module's journal would cost
	// more than the front's road itself.
	auto getvalue = FN(*ft, zeloprop_getvalue);
	auto recording = ft->rec<frontrec_set_recording_fn>("frontrec_set_recording");
	if (!recording) {
		state.SkipWithError("recording module without its switch");
		FN(*ft, zeloapi_uninit)();
		return;
	}
	recording(0);
	double v = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(getvalue(open.hzelo, 0x1F0110, &v));
	recording(1);
	FN(*ft, zeloapi_uninit)();
}

void BM_GetValueLogOff(benchmark::State &state)
{
	callroad(state, false);
}

void BM_GetValueLogOn(benchmark::State &state)
{
	callroad(state, true);
}

// The camera module on a small simulated camera, opened once per run.
struct cameraroad {
	zelotest::ApiTree tree{ "apibench" };
	void *lib = nullptr;
	HZELO h = nullptr;

	template <typename F>
	F fn(const char *name)
	{
		return reinterpret_cast<F>(dlsym(lib, name));
	}

	cameraroad()
	{
		tree.addLibrary(ZELOAPI_LIB);
		tree.addLibraryAs(E2E_MODULE, "libzelodig.so");
		tree.addLibraryAs(GRABSIM_LIBRARY, "libgrabsim.so");
		tree.writeEtc("modules/zelodig.conf", "path\t" + tree.api() + "libzelodig.so\n");
		tree.writeEtc("modules/grabsim.conf",
			      "path libgrabsim.so\ncamera.type 11\nframe.width 64\nframe.height 8\nframe.period 0\n");
		lib = dlopen((tree.api() + "libzeloapi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
		if (!lib)
			return;
		ZELOAPI_INIT init;
		memset(&init, 0, sizeof(init));
		init.size = sizeof(init);
		ZELODEV_OPEN open;
		memset(&open, 0, sizeof(open));
		open.size = sizeof(open);
		if (fn<decltype(&zeloapi_init)>("zeloapi_init")(&init) == 1 &&
		    fn<decltype(&zelodev_open)>("zelodev_open")(&open) == 1)
			h = open.hzelo;
	}
	~cameraroad()
	{
		if (!lib)
			return;
		if (h)
			fn<decltype(&zelodev_close)>("zelodev_close")(h);
		fn<decltype(&zeloapi_uninit)>("zeloapi_uninit")();
		dlclose(lib);
	}
};

// Set up by the first thread before the loop; the loop's start and end are
// barriers for all threads of a run.
cameraroad *g_camera = nullptr;

void BM_DeviceGetValue(benchmark::State &state)
{
	if (state.thread_index() == 0) {
		g_camera = new cameraroad;
		if (!g_camera->h)
			state.SkipWithError("camera module did not open a device");
	}
	double value = 0;
	decltype(&zeloprop_getvalue) getvalue = nullptr;
	HZELO h = nullptr;
	for (auto _ : state) {
		if (!getvalue) {
			getvalue = g_camera->fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
			h = g_camera->h;
		}
		if (h)
			benchmark::DoNotOptimize(getvalue(h, ZELO_IDPROP_EXPOSURETIME, &value));
	}
	if (state.thread_index() == 0) {
		delete g_camera;
		g_camera = nullptr;
	}
}

// Plain arithmetic with nothing shared: the scaling the machine allows.
void BM_SpinYardstick(benchmark::State &state)
{
	uint64_t x = 88172645463325252ull;
	for (auto _ : state) {
		for (int i = 0; i < 64; i++) {
			x ^= x << 13;
			x ^= x >> 7;
			x ^= x << 17;
		}
		benchmark::DoNotOptimize(x);
	}
}

} // namespace

BENCHMARK(BM_Syscall);
BENCHMARK(BM_TwoWrites);
BENCHMARK(BM_GetValueLogOff);
BENCHMARK(BM_GetValueLogOn);
BENCHMARK(BM_SpinYardstick)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_DeviceGetValue)->Threads(1)->Threads(8)->UseRealTime()->MinTime(1.0);

int main(int argc, char **argv)
{
	using zelobench::named;
	using zelobench::named_from;
	using zelobench::ratio_of;
	// The property reads against the plain system call and two writes;
	// each threaded benchmark against its own one-thread run.
	const auto onethread = [](const zelobench::Run &run) { return run.threads == 1; };
	const auto threaded = [](const zelobench::Run &run) { return run.threads > 1; };
	const auto function = [](const zelobench::Run &run) { return run.run_name.function_name; };
	zelobench::ratio_reporter reporter(
		zelobench::iterations_per_second,
		{ { "vs_syscall", named({ "BM_Syscall" }), named_from("BM_GetValue"), ratio_of::yardstick_over_run },
		  { "vs_twowrites", named({ "BM_TwoWrites" }), named_from("BM_GetValue"), ratio_of::yardstick_over_run },
		  { "vs_one_thread", onethread, threaded, ratio_of::run_over_yardstick, function } },
		"calls_per_s");
	return zelobench::run_benchmarks(argc, argv, reporter);
}
