/*
 * Names the thread; jobs, signalling and waiting are all inherited unchanged.
 */
#include "copythread_dbin_verticalline16.h"

copythread_dbin_verticalline16::copythread_dbin_verticalline16()
{
	setThreadName("copythread_dbin_verticalline16");
}

copythread_dbin_verticalline16::~copythread_dbin_verticalline16() = default;
