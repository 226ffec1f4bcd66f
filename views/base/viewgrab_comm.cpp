/*
 * Serial and binary exchanges with the camera over a grabber's serial line,
 * and the view's pass-through of them to the application.
 *
 * Each exchange holds the grabber's send/receive lock from before the reply
 * time-out is changed until after it is put back, so a command and its reply
 * are never split by another thread's exchange on the same grabber.
 */
#include "viewgrab.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "grabbase3.h"
#include "qMisc.h"
#include "zeloerr.h"
#include "zelocommlog.h"

namespace {

enum {
	COMMAND_BYTES = 256,
	LONGCOMMAND_BYTES = 4096,	/* a whole text of sendrecvcomm_text, suffix and end included */
	RECOVERY_LIMIT_MS = 10000,
	COMMLOG_PORT = -1, /* the log identifier of every grabber bridge */
	CARRIAGE_RETURN = 13,
};

/* Sleeps the grabber's recovery time, at most ten seconds. */
void recovery_pause(grabbase3 *grabber)
{
	int ms = 0;
	if (grabber->get_recoverytime_for_recvcomm(ms) >= 0 && ms > 0)
		qMisc::sleep(ms < RECOVERY_LIMIT_MS ? ms : RECOVERY_LIMIT_MS);
}

/* Holds the send/receive lock and a temporary reply time-out for one exchange. */
class exchange
{
public:
	exchange(grabbase3 *grabber, int timeout) : m_grabber(grabber), m_previous(0)
	{
		m_grabber->lock_sendrecv();
		if (timeout > 0)
			m_previous = m_grabber->settimeoutcomm(timeout);
	}
	~exchange()
	{
		if (m_previous > 0)
			m_grabber->settimeoutcomm(m_previous);
		m_grabber->unlock_sendrecv();
	}
	exchange(const exchange &) = delete;
	exchange &operator=(const exchange &) = delete;

private:
	grabbase3 *m_grabber;
	int m_previous;
};

int text_exchange(grabbase3 *grabber, char *reply, int replysize, const char *command)
{
	int sendindex = -1;
	int held;
	if (command != nullptr) {
		sendindex = zelocommlog_send(COMMLOG_PORT, command);
		held = grabber->sendrecvcomm(command, reply, replysize);
	} else {
		held = grabber->recvcomm(reply, replysize);
	}
	if (held < 0)
		return held;
	if (held == 0)
		recovery_pause(grabber);
	if (held > replysize - 1)
		held = replysize - 1;

	int searched = 0;
	for (;;) {
		reply[held] = '\0';
		for (int p = searched; p < held; p++) {
			if (reply[p] == CARRIAGE_RETURN) {
				reply[p] = '\0';
				zelocommlog_recv(COMMLOG_PORT, reply, p, sendindex);
				return p;
			}
		}
		searched = held;
		if (held >= replysize - 1)
			return held;
		int got = grabber->recvcomm(reply + held, replysize - held);
		if (got < 0)
			return got;
		if (got == 0)
			return ZELOERR_FAILREADCAMERA;
		if (got > replysize - 1 - held)
			got = replysize - 1 - held;
		held += got;
	}
}

} // namespace

int sendrecvcomm(grabbase3 *grabber, int timeout, char *reply, int replysize, const char *format, ...)
{
	if (grabber == nullptr || reply == nullptr || replysize < 2)
		return ZELOERR_INVALIDPARAM;
	char command[COMMAND_BYTES];
	if (format != nullptr) {
		va_list args;
		va_start(args, format);
		const int n = vsnprintf(command, sizeof(command), format, args);
		va_end(args);
		/* A command that does not fit is refused, never sent cut short. */
		if (n < 0 || n >= (int)sizeof(command))
			return ZELOERR_INVALIDPARAM;
	}
	if (format == nullptr) {
		exchange x(grabber, 0);
		return text_exchange(grabber, reply, replysize, nullptr);
	}
	exchange x(grabber, timeout);
	return text_exchange(grabber, reply, replysize, command);
}

int sendrecvcomm_text(grabbase3 *grabber, int timeout, char *reply, int replysize, const char *text,
		      const char *suffix)
{
	if (grabber == nullptr || reply == nullptr || replysize < 2 || text == nullptr)
		return ZELOERR_INVALIDPARAM;
	if (suffix == nullptr)
		suffix = "";
	const size_t n = strnlen(text, LONGCOMMAND_BYTES), m = strnlen(suffix, LONGCOMMAND_BYTES);
	/* The whole text goes out or nothing: one that does not fit is refused. */
	if (n + m + 2 > LONGCOMMAND_BYTES)
		return ZELOERR_INVALIDPARAM;
	std::vector<char> command(n + m + 2);
	memcpy(command.data(), text, n);
	memcpy(command.data() + n, suffix, m);
	command[n + m] = CARRIAGE_RETURN;
	command[n + m + 1] = '\0';
	exchange x(grabber, timeout);
	return text_exchange(grabber, reply, replysize, command.data());
}

int sendrecvcomm_bin(grabbase3 *grabber, char *send, int sendsize, char *recv, int recvbufsize, int &recvsize,
		     char *delimiter, int timeout)
{
	if (grabber == nullptr)
		return ZELOERR_INVALIDPARAM;
	exchange x(grabber, timeout);
	int result = 1;
	if (send != nullptr && sendsize > 0) {
		result = grabber->sendcomm_bin(send, sendsize);
		if (result < 0)
			return result;
	}
	if (recv != nullptr && recvbufsize > 0) {
		const char end = delimiter != nullptr ? delimiter[0] : '\0';
		int held = grabber->recvcomm_bin(recv, recvbufsize, delimiter);
		if (held < 0)
			return held;
		if (held == 0)
			recovery_pause(grabber);
		if (held > recvbufsize)
			held = recvbufsize;
		int searched = 0;
		for (;;) {
			int found = -1;
			if (end != '\0') {
				for (int p = searched; p < held; p++) {
					if (recv[p] == end) {
						found = p;
						break;
					}
				}
			}
			if (found >= 0) {
				recv[found] = '\0';
				result = found;
				break;
			}
			searched = held;
			if (held >= recvbufsize) {
				result = held;
				break;
			}
			int got = grabber->recvcomm_bin(recv + held, recvbufsize - held, delimiter);
			if (got < 0)
				return got;
			if (got == 0) {
				result = held > 0 ? held : ZELOERR_FAILREADCAMERA;
				break;
			}
			if (got > recvbufsize - held)
				got = recvbufsize - held;
			held += got;
		}
	}
	if (result >= 0)
		recvsize = result;
	return result;
}

int viewgrab::devsetdata_directcomm(void *rec, int bytes)
{
	auto *block = static_cast<ZELODATA_DIRECTCOMM *>(rec);
	/* The members are read only from a record that holds them all. */
	if (block == nullptr || bytes < (int)sizeof(ZELODATA_DIRECTCOMM))
		return ZELOERR_INVALIDPARAM;
	if (block->option != ZELODATA_DIRECTCOMMOPTION_DATATYPE_TEXT &&
	    block->option != ZELODATA_DIRECTCOMMOPTION_DATATYPE_BINARY)
		return ZELOERR_NOTSUPPORT;
	if (block->send == nullptr || block->sendsize <= 0 || block->recv == nullptr || block->recvbufsize <= 0)
		return ZELOERR_INVALIDPARAM;
	if ((m_grab_options & 0x10) && m_grabber->is_used_as_selectormode())
		return ZELOERR_NOTSUPPORT;
	const int timeout = block->timeout >= 1 ? block->timeout : m_comm_timeout_ms;
	if (block->option == ZELODATA_DIRECTCOMMOPTION_DATATYPE_TEXT) {
		/* The text is sent as it stands ("%" included), and is read no
		 * further than its stated size. */
		const char *text = static_cast<const char *>(block->send);
		const size_t n = strnlen(text, (size_t)block->sendsize);
		char command[COMMAND_BYTES];
		if (n >= sizeof(command))
			return ZELOERR_INVALIDPARAM;
		memcpy(command, text, n);
		command[n] = '\0';
		const int r = sendrecvcomm(m_commgrabber, timeout, static_cast<char *>(block->recv), block->recvbufsize,
					   "%s", command);
		if (r < 0)
			return r;
		block->recvsize = r;
		return 1;
	}
	int received = 0;
	const int r = sendrecvcomm_bin(m_commgrabber, static_cast<char *>(block->send), block->sendsize,
				       static_cast<char *>(block->recv), block->recvbufsize, received,
				       block->recv_delimiter, timeout);
	if (r >= 0)
		block->recvsize = received;
	return r;
}
