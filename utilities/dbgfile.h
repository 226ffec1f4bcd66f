// Debug file kept for source compatibility: does nothing here.
#pragma once

class dbgfile
{
public:
	dbgfile();
	~dbgfile();
};
