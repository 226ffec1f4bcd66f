// The concrete serial-port grabber: a grabcomm constructed with a port name,
// with its own mutex behind lock_sendrecv / unlock_sendrecv for callers that
// chain several exchanges. It captures nothing itself.
#pragma once

#include "grabcomm.h"

class grabber_commonly : public grabcomm
{
public:
	explicit grabber_commonly(const char *portname);
	~grabber_commonly() override;

	int lock_sendrecv() override;
	void unlock_sendrecv() override;
	int inquiry_grabareaunit(GRABAREAUNIT &value) override;
	int inquiry_grabarea(GRABAREA &value) override;
	int inquiry_grablineunit(GRABLINEUNIT &value) override;
	int wait_bufferready(int timeout) override;
	int firetrigger(int value) override;
	int set_interfacetrigger(int value) override;
	int support_streamtype(streamtype value) override;
	int set_triggerperiod(double value) override;
	int get_triggerperiod(double &value) override;
	int support_triggerpolarity(int value) override;
	int set_triggerpolarity(int value) override;
	int get_allocated_framecount() override;
	int on_start_capture() override;
	int on_abort_capture() override;

private:
	syncMutex *m_lock;
};
