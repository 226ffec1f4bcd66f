// How much memory the system can still give this process, so that a request
// it cannot give (a frame count far beyond the machine) is refused before
// anything is allocated, and not met by the out-of-memory killer.
//
// The machine's bound is its memory and swap as a whole, free or not: the
// page cache gives way to an allocation, so free memory would refuse
// requests the machine serves. The process's limits and a strict commit
// limit are exact: the kernel refuses what goes past them.
#include "qMisc.h"

#include <stdio.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

uint64_t qMisc::mul_saturated(uint64_t a, uint64_t b)
{
	uint64_t p;
	return __builtin_mul_overflow(a, b, &p) ? UINT64_MAX : p;
}

uint64_t qMisc::add_saturated(uint64_t a, uint64_t b)
{
	uint64_t s;
	return __builtin_add_overflow(a, b, &s) ? UINT64_MAX : s;
}

namespace {

// What a limit leaves above what is in use.
uint64_t left(uint64_t limit, uint64_t used)
{
	return limit > used ? limit - used : 0;
}

// The process's address space and data in bytes (/proc/self/statm: pages).
bool process_sizes(uint64_t &address, uint64_t &data)
{
	FILE *f = fopen("/proc/self/statm", "r");
	if (f == nullptr)
		return false;
	unsigned long long size = 0, resident = 0, shared = 0, text = 0, lib = 0, pages = 0;
	const int n = fscanf(f, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &lib, &pages);
	fclose(f);
	if (n != 6)
		return false;
	const long page = sysconf(_SC_PAGESIZE);
	address = qMisc::mul_saturated(size, page > 0 ? (uint64_t)page : 4096);
	data = qMisc::mul_saturated(pages, page > 0 ? (uint64_t)page : 4096);
	return true;
}

// Under strict overcommit (mode 2), what the commit limit leaves; false in
// the other modes, where the kernel commits on demand.
bool commit_left(uint64_t &bytes)
{
	FILE *f = fopen("/proc/sys/vm/overcommit_memory", "r");
	if (f == nullptr)
		return false;
	int mode = 0;
	const bool strict = fscanf(f, "%d", &mode) == 1 && mode == 2;
	fclose(f);
	if (!strict)
		return false;
	f = fopen("/proc/meminfo", "r");
	if (f == nullptr)
		return false;
	unsigned long long limit = 0, committed = 0;
	int found = 0;
	char line[128];
	while (fgets(line, sizeof(line), f) != nullptr) {
		if (sscanf(line, "CommitLimit: %llu kB", &limit) == 1)
			found |= 1;
		else if (sscanf(line, "Committed_AS: %llu kB", &committed) == 1)
			found |= 2;
	}
	fclose(f);
	if (found != 3)
		return false;
	bytes = left(qMisc::mul_saturated(limit, 1024), qMisc::mul_saturated(committed, 1024));
	return true;
}

} // namespace

uint64_t qMisc::memory_grantable()
{
	uint64_t most = UINT64_MAX;
	struct sysinfo si;
	if (sysinfo(&si) == 0) {
		const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
		most = add_saturated(mul_saturated(si.totalram, unit), mul_saturated(si.totalswap, unit));
	}
	uint64_t address = 0, data = 0;
	const bool sizes = process_sizes(address, data);
	struct rlimit rl;
	if (sizes && getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
		const uint64_t l = left(rl.rlim_cur, address);
		most = l < most ? l : most;
	}
	if (sizes && getrlimit(RLIMIT_DATA, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
		const uint64_t l = left(rl.rlim_cur, data);
		most = l < most ? l : most;
	}
	uint64_t commit = 0;
	if (commit_left(commit))
		most = commit < most ? commit : most;
	return most;
}
