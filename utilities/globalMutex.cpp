// Named process-wide mutex: a no-op here, every call succeeds.
#include "globalMutex.h"

globalMutex::globalMutex(const char *)
{
}

globalMutex::~globalMutex()
{
}

int globalMutex::lock()
{
	return 1;
}

int globalMutex::try_lock()
{
	return 1;
}

void globalMutex::unlock()
{
}

int globalMutex::create()
{
	return 1;
}

int globalMutex::create(const char *)
{
	return 1;
}

int globalMutex::open(const char *)
{
	return 1;
}

void globalMutex::destroy()
{
}
