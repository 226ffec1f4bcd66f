// The edge between C callers and this kit's C++: no exception leaves an
// exported C function, a tool's main or a thread body. An exception that
// reaches the edge is written once to standard error and becomes the
// caller's answer: the no-memory code for a failed allocation, the unknown
// error code for anything else. A thread's own end (pthread_exit unwinding
// its stack, a foreign exception) passes through untouched.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <cxxabi.h>

#include <exception>
#include <new>

// The line written for an exception stopped at `where`.
inline void cboundary_report(const char *where, const char *what)
{
	fprintf(stderr, "zelo: %s: stopped an exception: %s\n", where ? where : "?", what ? what : "?");
	fflush(stderr);
}

// Runs body() and answers its result; an exception escaping it answers
// `nomemory` (std::bad_alloc) or `unknown` (any other).
template <typename R, typename F>
R cboundary_call(const char *where, R nomemory, R unknown, F &&body)
{
	try {
		return body();
	} catch (const std::bad_alloc &) {
		cboundary_report(where, "out of memory");
		return nomemory;
	} catch (const std::exception &e) {
		cboundary_report(where, e.what());
		return unknown;
	} catch (...) {
		// A thread's end unwinds as a foreign exception, of no C++ type:
		// it goes on.
		if (abi::__cxa_current_exception_type() == nullptr)
			throw;
		cboundary_report(where, "unknown exception");
		return unknown;
	}
}

// The same for a body without an answer (a thread body, a callback).
template <typename F>
void cboundary_run(const char *where, F &&body)
{
	cboundary_call<int>(where, 0, 0, [&body]() {
		body();
		return 0;
	});
}
