// A serial port that a grabber carries its camera's commands over. The base
// keeps the open mark, the receive time-out and the one-time receive delay
// that the first wait after open or set-up sleeps.
#pragma once

#include <stdint.h>
#include <wchar.h>

class portbase3
{
public:
	portbase3();
	virtual ~portbase3();

	virtual const char *get_name() = 0;
	virtual int setupA(const char *mode);
	virtual int setupW(const wchar_t *mode);
	virtual int open();
	virtual int close() = 0;
	virtual int send(const char *data, int len) = 0;
	virtual int recv(char *buffer, int len) = 0;
	virtual int wait_recv();
	virtual int cancel_recv() = 0;
	virtual int is_opened();
	virtual int set_timeout(int ms);
	virtual int get_timeout();
	virtual int set_onetime_waitrecv(int ms);
	virtual void enable_sharing(unsigned index);

protected:
	// The base's own close, called by derived ports.
	int close_base();

	int m_opened;
	int m_timeout;
	uint64_t m_timeouttick;
	int m_onetimedelay;
	int m_pendingdelay;
};
