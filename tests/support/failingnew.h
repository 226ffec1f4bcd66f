// Allocation failure on demand: this program's operator new (which the
// libraries it loads use too) throws std::bad_alloc once on the arming
// thread, after it has let `spare` more allocations through. Include in one file of
// a test program only: it defines the replaceable operators.
#pragma once

#include <stdlib.h>

#include <new>

// ThreadSanitizer's runtime (linked statically by clang) defines the
// replaceable operators itself: there, nothing is replaced, no allocation
// fails, and the tests that need the failure skip themselves.
#if defined(__SANITIZE_THREAD__)
#define FAILINGNEW_AVAILABLE 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FAILINGNEW_AVAILABLE 0
#endif
#endif
#ifndef FAILINGNEW_AVAILABLE
#define FAILINGNEW_AVAILABLE 1
#endif

namespace failingnew {

// Whether allocations can be made to fail in this build.
constexpr bool available = FAILINGNEW_AVAILABLE != 0;

struct state {
	bool armed = false;
	long spare = 0;
	long failed = 0;
};

inline state &mine()
{
	static thread_local state s;
	return s;
}

// After `spare` more allocations of this thread, the next one fails (one
// failure; the code's own retries then succeed). Nothing that may allocate (a failed expectation's message) is to
// run between arm and disarm.
inline void arm(long spare = 0)
{
	mine().spare = spare;
	mine().failed = 0;
	mine().armed = true;
}

// Allocations succeed again; how many failed while armed (0 or 1).
inline long disarm()
{
	mine().armed = false;
	return mine().failed;
}

} // namespace failingnew

namespace failingnew {

// One allocation: null when the armed failure falls on it.
inline void *allocate(size_t bytes)
{
	state &s = mine();
	if (s.armed) {
		if (s.spare > 0) {
			s.spare--;
		} else {
			s.failed++;
			s.armed = false;
			return nullptr;
		}
	}
	return malloc(bytes ? bytes : 1);
}

inline void *allocate_or_throw(size_t bytes)
{
	void *p = allocate(bytes);
	if (p == nullptr)
		throw std::bad_alloc();
	return p;
}

} // namespace failingnew

#if FAILINGNEW_AVAILABLE
// Every plain form, so that no block passes between these and the
// sanitizer's own forms.
void *operator new(size_t bytes)
{
	return failingnew::allocate_or_throw(bytes);
}

void *operator new[](size_t bytes)
{
	return failingnew::allocate_or_throw(bytes);
}

void *operator new(size_t bytes, const std::nothrow_t &) noexcept
{
	return failingnew::allocate(bytes);
}

void *operator new[](size_t bytes, const std::nothrow_t &) noexcept
{
	return failingnew::allocate(bytes);
}

void operator delete(void *p) noexcept
{
	free(p);
}

void operator delete[](void *p) noexcept
{
	free(p);
}

void operator delete(void *p, size_t) noexcept
{
	free(p);
}

void operator delete[](void *p, size_t) noexcept
{
	free(p);
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
	free(p);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept
{
	free(p);
}
#endif
