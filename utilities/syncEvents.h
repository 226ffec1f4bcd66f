// A wait on any one of several events; answers the lowest index that is set.
#pragma once

class syncEvent;
class var_syncEvents;

class syncEvents
{
public:
	syncEvents(syncEvent **events, int count);
	~syncEvents();

	syncEvents(const syncEvents &) = delete;
	syncEvents &operator=(const syncEvents &) = delete;

	// waitall must be 0: waiting for all events is not supported (257).
	int wait(int ms, int waitall);

private:
	var_syncEvents *m_waiter;
};
