// A grabber that carries its camera's serial exchanges over a port, and can
// share one port between several grabbers. When it uses another grabber's
// port (use_serialport_of), every serial operation is passed on to that one.
#pragma once

#include "grabimpl.h"

class portbase3;

class grabcomm : public grabimpl
{
public:
	explicit grabcomm(const char *portname = nullptr);
	~grabcomm() override;

	// Creates the port by name when there is none: 1, or 0 without a port.
	virtual int initialize();
	// Gives the grabber a port of the caller's making (owned from then on).
	void set_port(portbase3 *port);
	portbase3 *get_port() const { return m_port; }
	// Selector mode: the comma-separated list of shared ports ("COM...").
	void set_sharedports(const char *list);

	int open() override;
	int close(int force) override;
	int set_nouse_port(int value) override;
	int setupcomm(const char *value) override;
	int settimeoutcomm(int value) override;
	int set_onetime_waitrecv(int value) override;
	int sendrecvcomm(const char *command, char *reply, int bytes) override;
	int sendcomm_bin(const char *data, int bytes) override;
	int recvcomm(char *reply, int bytes) override;
	int recvcomm_bin(char *data, int bytes, char *end) override;
	int cancel_recvcomm() override;
	int set_recoverytime_for_recvcomm(int value) override;
	int get_recoverytime_for_recvcomm(int &value) override;
	int enable_shared_commport(uint32_t value) override;
	int get_countofsharedcomm() override;
	grabbase3 *get_grabsharedcomm(int value) override;

protected:
	// Receives one line ending in a carriage return into `buffer` of `size`
	// bytes (no terminator written): its length, or 0 on failure.
	int receive_line(char *buffer, int size);
	grabcomm *borrowed() const;

	portbase3 *m_port;
	int m_recoverytime;
	char m_portname[260];
	int m_sharedindex;
	int m_noport;
	syncMutex *m_sendrecv;
	char m_sharedports[256];
	int m_sharedcount;
};
