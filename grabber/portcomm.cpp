/*
 * Creates no port: both arguments are ignored and the result is null.
 */
#include "portcomm.h"

portbase3 *new_portcomm(const char * /*name*/, const char * /*option*/)
{
	return nullptr;
}
