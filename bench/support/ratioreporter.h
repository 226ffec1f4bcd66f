// The console reporter of the benchmarks: each run of a subject gets a
// counter with its ratio to the yardstick run of the same program, measured
// before it. A program says what it measures of a run (time per frame,
// calls per second, ...) and which runs are yardsticks of which; the ratio
// is the same division every benchmark in the tree makes.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zelobench {

using Run = benchmark::BenchmarkReporter::Run;
using run_test = std::function<bool(const Run &)>;
using run_measure = std::function<double(const Run &)>;
using run_group = std::function<std::string(const Run &)>;

// Runs of the benchmark functions named, or of those whose name starts with
// `prefix`.
run_test named(std::initializer_list<const char *> functions);
run_test named_from(const std::string &prefix);

// Measures of a run; 0 where it has none.
double seconds_per_iteration(const Run &run);
// Per item processed where the run counts items, else per iteration.
double seconds_per_item(const Run &run);
double iterations_per_second(const Run &run);

enum class ratio_of {
	yardstick_over_run, // higher is a faster subject where the measure is a time
	run_over_yardstick,
};

// One ratio counter: runs passing `subject` get `counter`, their measure
// set against that of the latest run passing `yardstick` in the same group
// (runs of one group are compared only with each other; no `group`: one
// group). No counter when either measure is 0.
struct ratio_rule {
	ratio_rule(std::string counter_, run_test yardstick_, run_test subject_, ratio_of order_,
		   run_group group_ = nullptr)
		: counter(std::move(counter_)), yardstick(std::move(yardstick_)), subject(std::move(subject_)),
		  order(order_), group(std::move(group_))
	{
	}
	std::string counter;
	run_test yardstick;
	run_test subject;
	ratio_of order;
	run_group group;
};

class ratio_reporter : public benchmark::ConsoleReporter
{
public:
	// `rate_counter`, when given, puts the measure itself on every run
	// under that name.
	ratio_reporter(run_measure measure, std::vector<ratio_rule> rules, std::string rate_counter = "");
	void ReportRuns(const std::vector<Run> &runs) override;

private:
	run_measure m_measure;
	std::vector<ratio_rule> m_rules;
	std::string m_ratecounter;
	// The yardsticks' measures by rule and group.
	std::map<std::pair<size_t, std::string>, double> m_yardsticks;
};

// A benchmark program's main: runs the benchmarks the command line selects
// through `reporter`.
int run_benchmarks(int argc, char **argv, ratio_reporter &reporter);

} // namespace zelobench
