/*
 * Carries a camera's serial traffic over one port object, as text lines ending in a carriage
 * return or as binary blocks. Each transfer holds the mutex that open() creates, so before open(),
 * after close() or with the port switched off it answers unreach. A grabber that borrows another's
 * port hands its port settings and transfers on to the lender before looking at their arguments.
 * In shared mode open() leaves the port closed, and the sending calls open and close it around
 * their own exchange. In selector mode the list of shared ports is counted and turned into new
 * grabbers on request.
 */
#include "grabcomm.h"

#include <stdio.h>
#include <string.h>

#include "grabber_commonly.h"
#include "portbase3.h"
#include "portcomm.h"
#include "qMisc.h"
#include "syncMutex.h"

grabcomm::grabcomm(const char *portname)
	: m_port(nullptr), m_recoverytime(1000), m_sharedindex(0), m_noport(0), m_sendrecv(nullptr),
	  m_sharedcount(0)
{
	// Ended first because a null name skips the copy below; a longer name is cut to 259
	// characters.
	m_portname[0] = 0;
	if (portname)
		snprintf(m_portname, sizeof(m_portname), "%s", portname);
	m_sharedports[0] = 0;
}

grabcomm::~grabcomm()
{
	// Still set when the grabber goes without a close(), which otherwise deletes the mutex and
	// nulls the pointer.
	if (m_sendrecv) {
		m_sendrecv->destroy();
		delete m_sendrecv;
	}
	delete m_port;
}

grabcomm *grabcomm::borrowed() const
{
	// Null without a lender, and also when the lender is a grabimpl that is not a grabcomm;
	// callers then use their own port.
	return dynamic_cast<grabcomm *>(m_serialportgrabber);
}

int grabcomm::initialize()
{
	if (!m_port)
		m_port = new_portcomm(m_portname);
	if (!m_port)
		return 0;
	snprintf(m_cameraid, sizeof(m_cameraid), "%s", m_port->get_name());
	return 1;
}

void grabcomm::set_port(portbase3 *port)
{
	// The former port is deleted at once, so pointers taken earlier with get_port() end here.
	delete m_port;
	m_port = port;
}

void grabcomm::set_sharedports(const char *list)
{
	snprintf(m_sharedports, sizeof(m_sharedports), "%s", list ? list : "");
}

int grabcomm::open()
{
	// The port opens before the open count rises, so a port that fails leaves the grabber
	// uncounted.
	if (!m_noport && !m_sharedindex && m_port) {
		int r = m_port->open();
		if (r < 0)
			return r;
	}
	grabimpl::open();
	// A repeated open() keeps the mutex it finds, since a transfer may be holding it.
	if (!m_noport && !m_sendrecv) {
		m_sendrecv = new syncMutex;
		m_sendrecv->create();
	}
	return 1;
}

int grabcomm::close(int force)
{
	if (!m_noport && m_sendrecv) {
		m_sendrecv->destroy();
		delete m_sendrecv;
		// Null makes later transfers answer unreach and lets the next open() create a new mutex.
		m_sendrecv = nullptr;
	}
	if (m_port)
		m_port->close();
	return grabimpl::close(force);
}

int grabcomm::set_nouse_port(int value)
{
	// Only stored; open() and close() read it when they run.
	m_noport = value;
	return 1;
}

int grabcomm::setupcomm(const char *value)
{
	if (grabcomm *g = borrowed())
		return g->setupcomm(value);
	return m_port ? m_port->setupA(value) : graberr::unreach;
}

int grabcomm::settimeoutcomm(int value)
{
	if (grabcomm *g = borrowed())
		return g->settimeoutcomm(value);
	return m_port ? m_port->set_timeout(value) : graberr::unreach;
}

int grabcomm::set_onetime_waitrecv(int value)
{
	if (grabcomm *g = borrowed())
		return g->set_onetime_waitrecv(value);
	return m_port ? m_port->set_onetime_waitrecv(value) : graberr::unreach;
}

int grabcomm::cancel_recvcomm()
{
	if (grabcomm *g = borrowed())
		return g->cancel_recvcomm();
	return m_port ? m_port->cancel_recv() : graberr::unreach;
}

// Appends portions at buffer + got and searches each new one for the carriage return. The caller
// must hold m_sendrecv and have checked m_port, as neither is tested here.
int grabcomm::receive_line(char *buffer, int size)
{
	if (size <= 0)
		return graberr::invalidparam;
	int got = 0;
	// Ports answer their own time-outs; this deadline only keeps a port that
	// keeps reporting input without delivering any from holding the caller.
	uint64_t start = qMisc::tickcount64();
	// A limit of 0 or less switches the deadline off.
	int limit = m_port->get_timeout();
	for (;;) {
		int w = m_port->wait_recv();
		// A failed wait drops a partial line by answering 0, unlike recvcomm_bin(), which keeps
		// bytes that came before a time-out.
		if (w < 0) {
			m_port->cancel_recv();
			return 0;
		}
		int n = m_port->recv(buffer + got, size - got);
		if (n < 0)
			return 0;
		if (n == 0) {
			if (limit > 0 && qMisc::tickcount64() - start > (uint64_t)limit) {
				m_port->cancel_recv();
				return 0;
			}
			qMisc::sleep(1);
			continue;
		}
		for (int i = got; i < got + n; i++) {
			// With size 10, got 3 and n 4, a carriage return at index 5 gives length 6; the byte
			// behind it is not counted.
			if (buffer[i] == 0x0D)
				return got + n >= size ? size : i + 1;
		}
		got += n;
		if (got >= size)
			return size;
	}
}

// The mutex is held from the send to the end of the reply, so another thread's command cannot take
// this reply. Answers the reply length, or the send result when that is not positive; `reply` is
// then left untouched.
int grabcomm::sendrecvcomm(const char *command, char *reply, int bytes)
{
	if (grabcomm *g = borrowed())
		return g->sendrecvcomm(command, reply, bytes);
	if (bytes < 2 || !reply || !command)
		return graberr::invalidparam;
	// The lock is tried last, once both pointers are known; every path after it must reach
	// unlock().
	if (!m_sendrecv || !m_port || m_sendrecv->lock() < 0)
		return graberr::unreach;
	if (m_sharedindex)
		m_port->open();
	int r = m_port->send(command, (int)strlen(command));
	if (r > 0) {
		int n = receive_line(reply, bytes - 1);
		if (n < 0)
			n = 0;
		// receive_line() was given bytes - 1, so the terminator fits even after a full line.
		reply[n] = 0;
		r = n;
	}
	if (m_sharedindex)
		m_port->close();
	m_sendrecv->unlock();
	return r;
}

int grabcomm::sendcomm_bin(const char *data, int bytes)
{
	if (grabcomm *g = borrowed())
		return g->sendcomm_bin(data, bytes);
	if (!m_sendrecv || !m_port || m_sendrecv->lock() < 0)
		return graberr::unreach;
	if (m_sharedindex)
		m_port->open();
	// The length is the caller's, so zero bytes inside the data are sent too, where sendrecvcomm()
	// stops at the first one.
	int r = m_port->send(data, bytes);
	if (m_sharedindex)
		m_port->close();
	m_sendrecv->unlock();
	return r;
}

int grabcomm::recvcomm(char *reply, int bytes)
{
	if (grabcomm *g = borrowed())
		return g->recvcomm(reply, bytes);
	if (bytes <= 1 || !reply)
		return graberr::invalidparam;
	if (!m_sendrecv || !m_port || m_sendrecv->lock() < 0)
		return graberr::unreach;
	int n = receive_line(reply, bytes - 1);
	if (n < 0)
		n = 0;
	reply[n] = 0;
	m_sendrecv->unlock();
	return n;
}

// Collects bytes until the buffer is full, the end byte arrives, a wait or read fails, or the
// deadline passes. No terminator is written.
int grabcomm::recvcomm_bin(char *data, int bytes, char *end)
{
	if (grabcomm *g = borrowed())
		return g->recvcomm_bin(data, bytes, end);
	if (bytes < 2 || !data)
		return graberr::invalidparam;
	if (!m_sendrecv || !m_port || m_sendrecv->lock() < 0)
		return graberr::unreach;
	// A null `end` or an end byte of 0 switches the search off, leaving length and time to end the
	// reception.
	const char stop = end ? *end : 0;
	const uint64_t start = qMisc::tickcount64();
	const int limit = m_port->get_timeout();
	int got = 0;
	// -1 means still receiving; the loop ends as soon as a length is set.
	int result = -1;
	while (result < 0) {
		if (got >= bytes) {
			result = got;
			break;
		}
		int w = m_port->wait_recv();
		if (w < 0) {
			// A time-out after some bytes answers what arrived.
			if (w == graberr::timeout && got > 0) {
				result = got;
			} else {
				m_port->cancel_recv();
				result = 0;
			}
			break;
		}
		int n = m_port->recv(data + got, bytes - got);
		if (n < 0) {
			// What already arrived is kept; a failure before anything arrived
			// cancels the reception.
			if (got == 0)
				m_port->cancel_recv();
			result = got;
			break;
		}
		if (n == 0) {
			if (limit > 0 && qMisc::tickcount64() - start > (uint64_t)limit)
				result = got;
			else
				qMisc::sleep(1);
			continue;
		}
		// The reception ends after the end byte; anything read after it is
		// not counted.
		for (int i = got; stop && i < got + n; i++) {
			// With got 4 and n 6, an end byte at index 7 gives 8, although 10 bytes are in the
			// buffer.
			if (data[i] == stop) {
				result = i + 1;
				break;
			}
		}
		got += n;
	}
	m_sendrecv->unlock();
	return result;
}

int grabcomm::set_recoverytime_for_recvcomm(int value)
{
	m_recoverytime = value;
	return 1;
}

int grabcomm::get_recoverytime_for_recvcomm(int &value)
{
	value = m_recoverytime;
	return 1;
}

int grabcomm::enable_shared_commport(uint32_t value)
{
	// Non-zero turns shared mode on. open() reads it to decide whether to open the port, so it
	// belongs before open().
	m_sharedindex = (int)value;
	return 1;
}

int grabcomm::get_countofsharedcomm()
{
	if (!m_selectormode)
		return m_sharedcount ? 1 : 0;
	if (strncmp(m_sharedports, "COM", 3) != 0)
		return 0;
	int n = 1;
	for (const char *p = m_sharedports; *p; p++) {
		// A trailing comma adds nothing: "COM1,COM2," counts 2.
		if (*p == ',' && p[1])
			n++;
	}
	return n;
}

grabbase3 *grabcomm::get_grabsharedcomm(int value)
{
	if (!m_selectormode || value < 0)
		return nullptr;
	const char *p = m_sharedports;
	// Each step moves past one comma, so value 1 in "COM1,COM2" lands on "COM2"; running out of
	// commas answers null.
	for (int i = 0; i < value; i++) {
		p = strchr(p, ',');
		if (!p)
			return nullptr;
		p++;
	}
	char name[32];
	int k = 0;
	while (p[k] && p[k] != ',' && k < 31) {
		name[k] = p[k];
		k++;
	}
	name[k] = 0;
	// The new grabber is not kept here: it belongs to the caller, who must delete it.
	grabber_commonly *g = new grabber_commonly(name);
	if (!g->initialize()) {
		delete g;
		return nullptr;
	}
	g->set_onetime_waitrecv(500);
	return g;
}
