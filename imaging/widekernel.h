/* Hot loops that the compiler vectorises far better with a newer x86
 * instruction set than with the x86-64 baseline are built twice, once for
 * the baseline and once with a target attribute, and chosen at run time;
 * the output of both is the same. Tests pin the baseline build to compare
 * the two on one machine. */
#pragma once

#include <atomic>

inline std::atomic<bool> &widekernel_portable_flag()
{
	static std::atomic<bool> flag{ false };
	return flag;
}

/* Keeps every such loop on its baseline build (for tests). */
inline void widekernel_portable_only(bool on)
{
	widekernel_portable_flag().store(on);
}

#if defined(__x86_64__) || defined(__i386__)
#define WIDEKERNEL_X86 1

inline bool widekernel_ssse3()
{
	static const bool has = __builtin_cpu_supports("ssse3");
	return has && !widekernel_portable_flag().load(std::memory_order_relaxed);
}

inline bool widekernel_avx2()
{
	static const bool has = __builtin_cpu_supports("avx2");
	return has && !widekernel_portable_flag().load(std::memory_order_relaxed);
}
#endif
