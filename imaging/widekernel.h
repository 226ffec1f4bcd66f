/* Hot loops that the compiler vectorises far better with a newer x86
 * instruction set than with the x86-64 baseline (or that are written with
 * that set's intrinsics) are built more than once, for the baseline and
 * with a target attribute, and chosen at run time; the output of every
 * build is the same. Tests cap the choice at each level in turn to compare
 * the builds on one machine. */
#pragma once

#include <atomic>

/* The builds, from the x86-64 baseline up. */
enum widekernel_level {
	WIDEKERNEL_BASELINE = 0,
	WIDEKERNEL_SSSE3 = 1,
	WIDEKERNEL_AVX2 = 2,
	WIDEKERNEL_WIDEST = WIDEKERNEL_AVX2,
};

inline std::atomic<int> &widekernel_cap_flag()
{
	static std::atomic<int> cap{ WIDEKERNEL_WIDEST };
	return cap;
}

/* The widest build any loop may choose (for tests); WIDEKERNEL_WIDEST lets
 * each loop take the widest the processor runs. */
inline void widekernel_cap(int level)
{
	widekernel_cap_flag().store(level);
}

inline int widekernel_get_cap()
{
	return widekernel_cap_flag().load(std::memory_order_relaxed);
}

#if defined(__x86_64__) || defined(__i386__)
#define WIDEKERNEL_X86 1

/* True when the processor runs the build of this level. */
inline bool widekernel_runs(int level)
{
	static const bool ssse3 = __builtin_cpu_supports("ssse3");
	static const bool avx2 = __builtin_cpu_supports("avx2");
	return level <= WIDEKERNEL_BASELINE || (level == WIDEKERNEL_SSSE3 && ssse3) ||
	       (level == WIDEKERNEL_AVX2 && avx2);
}

inline bool widekernel_ssse3()
{
	return widekernel_get_cap() >= WIDEKERNEL_SSSE3 && widekernel_runs(WIDEKERNEL_SSSE3);
}

inline bool widekernel_avx2()
{
	return widekernel_get_cap() >= WIDEKERNEL_AVX2 && widekernel_runs(WIDEKERNEL_AVX2);
}
#else
inline bool widekernel_runs(int level)
{
	return level <= WIDEKERNEL_BASELINE;
}
#endif
