// Cost of one call through the front library: zeloprop_getvalue on an open
// unit of the recording module, with the API call log off and on.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "fronttree.h"

namespace {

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
	// The recording module keeps a bounded journal; stop it growing during the run.
	auto getvalue = FN(*ft, zeloprop_getvalue);
	auto clear = ft->rec<frontrec_reset_fn>("frontrec_clearlog");
	double v = 0;
	int n = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(getvalue(open.hzelo, 0x1F0110, &v));
		if (++n == 50000) {
			state.PauseTiming();
			clear();
			n = 0;
			state.ResumeTiming();
		}
	}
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

} // namespace

BENCHMARK(BM_GetValueLogOff);
BENCHMARK(BM_GetValueLogOn);
BENCHMARK_MAIN();
