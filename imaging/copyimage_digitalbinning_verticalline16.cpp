/*
 * Vertical-line binning that differs from its parent only in the worker thread it creates; setup
 * and copying are forwarded unchanged.
 */
#include "copyimage_digitalbinning_verticalline16.h"

#include <new>

#include "copythread_dbin_verticalline16.h"

copyimage_digitalbinning_verticalline16::copyimage_digitalbinning_verticalline16() = default;

copyimage_digitalbinning_verticalline16::~copyimage_digitalbinning_verticalline16() = default;

// Replaces the parent's factory, which the parent's initialize calls while it has no worker. The
// parent's destructor deletes the result, and null makes the parent sum alone.
copythread_dbin_verticalline *copyimage_digitalbinning_verticalline16::new_worker()
{
	return new (std::nothrow) copythread_dbin_verticalline16();
}

int copyimage_digitalbinning_verticalline16::initialize(COPY_STREAMTYPE type, IMAGEPARAM src,
							IMAGEPARAM dst, void *extra)
{
	return copyimage_digitalbinning_verticalline::initialize(type, src, dst, extra);
}

int copyimage_digitalbinning_verticalline16::copy_frame(void *dst, const char *src, void *extra)
{
	/* The 16-word sum is unrolled in the shared row loop. */
	return copyimage_digitalbinning_verticalline::copy_frame(dst, src, extra);
}
