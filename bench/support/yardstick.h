// A benchmark's yardstick timed inside the benchmark itself: the subject's
// loop is timed, then the yardstick's work on the same sizes and the same
// buffers, right after, under the same load; their ratio goes into the
// run's counters. Counters set in the benchmark function are what Google
// Benchmark aggregates over repetitions (mean, median, stddev) and what
// every reporter (console, JSON, CSV, --benchmark_out) writes.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace zelobench {

// Wall time since construction (or the last restart).
class stopwatch
{
public:
	stopwatch() : m_start(std::chrono::steady_clock::now()) {}
	void restart() { m_start = std::chrono::steady_clock::now(); }
	double seconds() const
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
	}

private:
	std::chrono::steady_clock::time_point m_start;
};

// Mean wall seconds of one call of `call`: one call first (pages touched,
// caches as the subject left them), then calls until `min_seconds` passed
// and at least `min_calls` were made.
template <typename F>
double seconds_per_call(F &&call, double min_seconds = 0.1, long min_calls = 3)
{
	call();
	long calls = 0;
	stopwatch clock;
	double seconds = 0;
	do {
		call();
		calls++;
		seconds = clock.seconds();
	} while (seconds < min_seconds || calls < min_calls);
	return seconds / (double)calls;
}

// The subject's seconds per item: the time of its loop over the items
// the loop counted (its iterations unless given).
inline double per_item(double loop_seconds, double items)
{
	return items > 0 ? loop_seconds / items : 0;
}

// Sets counter `name` of the run to `numerator / denominator`; nothing
// where either is 0 (a run that measured nothing has no ratio).
inline void set_ratio(benchmark::State &state, const std::string &name, double numerator, double denominator)
{
	if (numerator > 0 && denominator > 0)
		state.counters[name] = benchmark::Counter(numerator / denominator);
}

// The median of rounds of a measurement (0 for none): a burst of load on
// the machine sways a round or two, not the figure.
inline double median(std::vector<double> rounds)
{
	if (rounds.empty())
		return 0;
	std::sort(rounds.begin(), rounds.end());
	const size_t n = rounds.size();
	return n % 2 ? rounds[n / 2] : (rounds[n / 2 - 1] + rounds[n / 2]) / 2;
}

} // namespace zelobench
