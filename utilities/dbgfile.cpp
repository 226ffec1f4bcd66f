// Debug file kept for source compatibility: does nothing.
#include "dbgfile.h"

dbgfile::dbgfile()
{
}

dbgfile::~dbgfile()
{
}
