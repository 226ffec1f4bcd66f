// The Phoenix grabber's serial line (Camera Link and LVDS cameras take text
// commands, replies are collected up to a carriage return) and the IIDC2
// registers of CoaXPress cameras at the camera's IIDC2 base.
#include "grabber_phoenix.h"

#include <stdio.h>
#include <string.h>

#include "phxclock.h"

namespace {

constexpr int32_t ERR_REFUSED = (int32_t)0x83002000;
// Used for addresses out of range and for register accesses that fail with any status but
// PHX_ERROR_CXP_INVALID_CONTROL, writes included.
constexpr int32_t ERR_READ = (int32_t)0x83001002;

} // namespace

// Expects speed, parity, data bits and stop bits separated by commas. Only the speed is required
// and only the speed is passed on: "115200,n,8,1" gives 115200 and "96" gives 9600. On failure
// speed is left unchanged.
int grabber_phoenix::phnxcomm_parse_commmode(const char *text, int &speed)
{
	if (!text)
		return 0;
	int s = 0, data = 0;
	char parity = 0;
	double stop = 0;
	if (sscanf(text, "%d,%c,%d,%lf", &s, &parity, &data, &stop) < 1 || s <= 0)
		return 0;
	// Below 1200 the speed is in hundreds of baud: "384" is 38400.
	speed = s < 1200 ? s * 100 : s;
	return 1;
}

int grabber_phoenix::phnxcomm_init()
{
	m_comm_speed = 9600;
	m_comm_databits = 8;
	m_comm_parity = 0;
	m_comm_stopbits = 0;
	// The first setting the channel refuses ends the setup with 0, before m_comm_ready is set.
	if (!m_channel->parameterset_commsdata(m_comm_databits) || !m_channel->parameterset_commsstop(m_comm_stopbits) ||
	    !m_channel->parameterset_commsparity(m_comm_parity) || !m_channel->parameterset_commsflow(0) ||
	    !m_channel->parameterset_commsspeed(m_comm_speed))
		return 0;
	// A repeated init keeps the existing mutex, which another thread may be holding.
	if (!m_sendrecv_mutex) {
		m_sendrecv_mutex = new syncMutex;
		m_sendrecv_mutex->create();
	}
	m_comm_ready = 1;
	return 1;
}

void grabber_phoenix::phnxcomm_uninit()
{
	if (!m_sendrecv_mutex)
		return;
	// Cleared before the mutex goes away, as the purge and receive loops test it on each pass.
	m_comm_ready = 0;
	m_sendrecv_mutex->destroy();
	delete m_sendrecv_mutex;
	m_sendrecv_mutex = nullptr;
}

int grabber_phoenix::setupcomm(const char *value)
{
	int speed = 0;
	if (!phnxcomm_parse_commmode(value, speed))
		return graberr::invalidparam;
	if (!m_channel->parameterset_commsspeed(speed))
		return graberr::invalidparam;
	// Recorded only once the channel has taken the speed, so the member matches the line.
	m_comm_speed = speed;
	return 1;
}

// Returns the old timeout, so a caller can put it back afterwards.
int grabber_phoenix::settimeoutcomm(int value)
{
	const int previous = m_comm_timeout;
	m_comm_timeout = value;
	return previous;
}

// Returns 0 without locking when the line was not set up. The send and receive methods below don't
// take this lock themselves; a caller that needs a command and its reply kept together has to hold
// it around both.
int grabber_phoenix::lock_sendrecv()
{
	if (!m_sendrecv_mutex)
		return 0;
	return m_sendrecv_mutex->lock();
}

void grabber_phoenix::unlock_sendrecv()
{
	if (m_sendrecv_mutex)
		m_sendrecv_mutex->unlock();
}

int grabber_phoenix::phnxcomm_waitrecv()
{
	phxclock &clock = phx_clock();
	const uint64_t start = clock.tickcount64();
	for (;;) {
		int waiting = 0;
		// Waiting bytes are looked for before the time is checked, so even a negative timeout gets
		// one look at the line.
		if (m_channel->parameterget_commsincoming(waiting) && waiting > 0)
			return waiting;
		if ((int64_t)(clock.tickcount64() - start) > (int64_t)m_comm_timeout)
			return graberr::timeout;
		clock.sleep(1);
	}
}

void grabber_phoenix::phnxcomm_purge_recvbuf()
{
	char scratch[256];
	for (;;) {
		// The call replaces n with the number of bytes received, so the room has to be set again
		// on each pass.
		int n = (int)sizeof(scratch);
		if (!m_comm_ready || !m_channel->CommsReceive(scratch, n) || n < 1)
			return;
	}
}

int grabber_phoenix::phnxcomm_send(const char *text, int length)
{
	// Drops what is left of an earlier reply, which would otherwise be read as the answer to this
	// command.
	phnxcomm_purge_recvbuf();
	int n = length;
	if (!m_channel->CommsTransmit(text, n))
		return graberr::failwritecamera;
	return n;
}

// Collects bytes until a carriage return, a full buffer or a timeout, and returns the length with
// the carriage return counted. On a timeout it returns what has come so far, possibly 0. The
// timeout applies to each wait, not to the whole reply.
int grabber_phoenix::phnxcomm_recv(char *buffer, int n)
{
	if (n == 0)
		return 0;
	if (!m_comm_ready)
		return graberr::invalidhandle;
	int got = 0;
	int result = 0;
	bool ended = false;
	while (!ended && m_comm_ready) {
		if (phnxcomm_waitrecv() < 0)
			break;
		int k = n - got;
		if (!m_channel->CommsReceive(buffer + got, k) || k < 0)
			break;
		if (k == 0)
			continue;
		const char *cr = static_cast<const char *>(memchr(buffer + got, '\r', (size_t)k));
		if (cr) {
			// Bytes after the carriage return are not counted. If "AB" came first and then "C\rX",
			// the carriage return is at index 3 and the result is 4.
			result = (int)(cr - buffer) + 1;
			ended = true;
		} else {
			got += k;
			result = got;
			if (got >= n)
				ended = true;
		}
	}
	return result;
}

int grabber_phoenix::sendrecvcomm(const char *command, char *reply, int bytes)
{
	if (bytes < 2 || !reply || !command)
		return graberr::invalidparam;
	const int sent = phnxcomm_send(command, (int)strlen(command));
	if (sent <= 0)
		return sent;
	// A camera that stays silent gives 0 here, not an error code.
	if (phnxcomm_waitrecv() < 0)
		return 0;
	// One byte is kept back for the terminating zero: with 16 bytes at most 15 are received.
	const int len = phnxcomm_recv(reply, bytes - 1);
	if (len > 0)
		reply[len] = 0;
	return len;
}

// Unlike sendrecvcomm this purges nothing, so bytes that are already waiting count as part of the
// reply.
int grabber_phoenix::recvcomm(char *reply, int bytes)
{
	if (bytes < 2 || !reply)
		return graberr::invalidparam;
	const int len = phnxcomm_recv(reply, bytes - 1);
	if (len > 0)
		reply[len] = 0;
	return len;
}

int grabber_phoenix::cancel_recvcomm()
{
	phnxcomm_purge_recvbuf();
	return 1;
}

void grabber_phoenix::clear_phxcomm()
{
	m_channel->clear_commsreceive();
}

int grabber_phoenix::sendcomm_bin(const char *, int)
{
	return graberr::notsupport;
}

int grabber_phoenix::recvcomm_bin(char *, int, char *)
{
	return graberr::notsupport;
}

int grabber_phoenix::set_commportindex(int)
{
	return 0;
}

int grabber_phoenix::iidc2_access(bool write, uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags)
{
	// Bit 0 of flags marks an absolute address; without it the address is relative to the camera's
	// IIDC2 base.
	if (!(flags & 1))
		address += m_channel->get_cxpbootstrap_iidc2address();
	// The register port takes 32-bit device addresses.
	if (address > 0xFFFFFFFFull || address + bytes > 0x100000000ull)
		return ERR_READ;
	// 0 becomes -1 and -1 becomes -2, other values pass unchanged. The else matters: without it, 0
	// would end up as -2.
	if (timeout == 0)
		timeout = -1;
	else if (timeout == -1)
		timeout = -2;
	int32_t st;
	// The top byte of flags chooses between the channel's string and value accesses; 0x91 means
	// string.
	if (((uint32_t)flags >> 24) == 0x91)
		st = write ? m_channel->write_coaxreg_string((uint32_t)address, data, bytes, timeout)
			   : m_channel->read_coaxreg_string((uint32_t)address, data, bytes, timeout);
	else
		st = write ? m_channel->write_coaxreg_value((uint32_t)address, data, bytes, timeout)
			   : m_channel->read_coaxreg_value((uint32_t)address, data, bytes, timeout);
	if (st == 0)
		return 1;
	return st == PHX_ERROR_CXP_INVALID_CONTROL ? ERR_REFUSED : ERR_READ;
}

int grabber_phoenix::iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags)
{
	return iidc2_access(false, address, data, bytes, timeout, flags);
}

int grabber_phoenix::iidc2_setregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags)
{
	return iidc2_access(true, address, data, bytes, timeout, flags);
}
