/* A library that is neither kind of camera module: it exports no entry the front knows. */
#include "portablelnx.h"

extern "C" ZELO_EXPORT int frontnone_marker()
{
	return 1;
}
