// Critical section kept for source compatibility: does nothing here.
#pragma once

class qCriticalSection
{
public:
	qCriticalSection();
	~qCriticalSection();
	void enter();
	void leave();
};
