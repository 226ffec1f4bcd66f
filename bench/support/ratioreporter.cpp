// The benchmarks' ratio reporter: yardstick measures kept as their runs are
// reported, subject runs given their ratio counters.
#include "ratioreporter.h"

#include <utility>

namespace zelobench {

run_test named(std::initializer_list<const char *> functions)
{
	// The returned test outlives the caller's list, so it keeps its own string copies.
	std::vector<std::string> names(functions.begin(), functions.end());
	return [names](const Run &run) {
		for (const std::string &name : names)
			if (run.run_name.function_name == name)
				return true;
		return false;
	};
}

run_test named_from(const std::string &prefix)
{
	// A name shorter than the prefix compares unequal; an empty prefix matches every run.
	return [prefix](const Run &run) { return run.run_name.function_name.compare(0, prefix.size(), prefix) == 0; };
}

double seconds_per_iteration(const Run &run)
{
	return run.iterations > 0 ? run.real_accumulated_time / (double)run.iterations : 0;
}

double seconds_per_item(const Run &run)
{
	// The counter is already a rate here, so its inverse is the time: 4,000,000 items per second
	// gives 250 ns.
	const auto items = run.counters.find("items_per_second");
	if (items != run.counters.end() && items->second.value > 0)
		return 1.0 / items->second.value;
	return seconds_per_iteration(run);
}

double iterations_per_second(const Run &run)
{
	return run.real_accumulated_time > 0 ? (double)run.iterations / run.real_accumulated_time : 0;
}

ratio_reporter::ratio_reporter(run_measure measure, std::vector<ratio_rule> rules, std::string rate_counter)
	: ConsoleReporter(OO_Tabular), m_measure(std::move(measure)), m_rules(std::move(rules)),
	  m_ratecounter(std::move(rate_counter))
{
}

void ratio_reporter::ReportRuns(const std::vector<Run> &runs)
{
	std::vector<Run> out = runs;
	for (Run &run : out) {
		// Aggregates such as mean or median and failed runs get no counters and never become a
		// yardstick, but are still printed.
		if (run.run_type != Run::RT_Iteration || run.error_occurred)
			continue;
		const double measure = m_measure(run);
		if (!m_ratecounter.empty())
			run.counters[m_ratecounter] = benchmark::Counter(measure);
		for (size_t i = 0; i < m_rules.size(); i++) {
			const ratio_rule &rule = m_rules[i];
			const std::string group = rule.group ? rule.group(run) : std::string();
			// The yardstick test comes first, so a run passing both tests only replaces the stored
			// measure.
			if (rule.yardstick(run)) {
				m_yardsticks[{ i, group }] = measure;
			} else if (rule.subject(run)) {
				// Ratios are not filled in later: a subject reported before its group's yardstick
				// goes without one.
				const auto it = m_yardsticks.find({ i, group });
				if (it == m_yardsticks.end() || it->second <= 0 || measure <= 0)
					continue;
				// With times of 2 ms for the yardstick and 4 ms for the run, yardstick_over_run
				// gives 0.5, the other order 2.
				const double ratio = rule.order == ratio_of::yardstick_over_run ? it->second / measure
												 : measure / it->second;
				run.counters[rule.counter] = benchmark::Counter(ratio);
			}
		}
	}
	// Printing comes last because the base class shows the counters added to the copy.
	ConsoleReporter::ReportRuns(out);
}

int run_benchmarks(int argc, char **argv, ratio_reporter &reporter)
{
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}

} // namespace zelobench
