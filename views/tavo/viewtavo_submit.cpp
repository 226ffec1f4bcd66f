/*
 * Command submission of the TAVO view: the exchange of one text with the
 * camera (with capture suspension and the timing-generator reports), the
 * retry rule, the bring-up setup of one command, the query, the submit of
 * a new value per value class and the stacking of a value for the flush.
 */
#include "viewtavo.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "grabbase3.h"
#include "syncMutex.h"
#include "tavoclock.h"
#include "zeloerr.h"

namespace {

enum {
	TEXT_BYTES = 64,		// command texts and replies
	RANGE_BYTES = 256,		// range queries and their replies
	RETRY_PAUSE_MS = 100,		// after a read or write failure of the line
	EVENT_TRIGGERCANCELLED = 6,
	EVENT_TRIGGERREARMED = 7,
	EVENT_LOSTFRAMERESET = 19,
};

/* Whether a failed exchange is tried again, and after a pause. */
int is_line_failure(int r)
{
	return r == ZELOERR_FAILREADCAMERA || r == ZELOERR_FAILWRITECAMERA;
}

/* Holds the view's port lock for one exchange. */
class portlock
{
public:
	explicit portlock(syncMutex *m) : m_mutex(m) { m_mutex->lock(); }
	~portlock() { m_mutex->unlock(); }
	portlock(const portlock &) = delete;
	portlock &operator=(const portlock &) = delete;

private:
	syncMutex *m_mutex;
};

} // namespace

int viewtavo::get_submit_textcapacity() const
{
	int n = tavocmd.MBS.get_textcapacity();
	const int dxs = tavocmd.DXS.get_textcapacity();
	if (dxs > n)
		n = dxs;
	if (n < RANGE_BYTES)
		n = RANGE_BYTES;
	return n + (int)sizeof(port_suffix);
}

void viewtavo::mark_updated(const command *cmd)
{
	m_groupupdate[0] |= cmd->get_updatemask1();
	m_groupupdate[1] |= cmd->get_updatemask2();
}

/*
 * The exchange.
 */

int viewtavo::sendrecv(int timeout, int resets_timing, const char *text, char *reply, int replysize)
{
	if (text == nullptr || reply == nullptr || replysize < 2 || m_commgrabber == nullptr)
		return ZELOERR_INVALIDPARAM;
	portlock hold(port_mutex);
	tavocmd.suspend_trigger();

	const int busy = is_busy() > 0;
	const int suspending = busy && tavocmd.is_command_need_suspendcapture(text);
	int suspended = 0;
	if (suspending) {
		char suspend[TEXT_BYTES];
		if (tavocmd.suspend_capture(suspend, sizeof(suspend)) > 0) {
			m_grabber->suspend_capture(0);
			char ignored[TEXT_BYTES];
			sendrecvcomm(m_commgrabber, 0, ignored, sizeof(ignored), "%s%s\r", suspend, port_suffix);
			m_grabber->suspend_capture(1);
			suspended = 1;
		}
	}
	tavocmd.wait_allow_comm();

	int result = sendrecvcomm_text(m_commgrabber, timeout, reply, replysize, text, port_suffix);
	if (result >= 0) {
		if (strcmp(reply, "E0") == 0)
			result = ZELOERR_COOLINGTROUBLE;
		else if (strcmp(reply, "E8") == 0)
			result = ZELOERR_TEMPERATURE_TROUBLE;
		else
			result = 1;
	}

	int rearm = 0;
	if (resets_timing && !m_opening) {
		if (on_reset_TG()) {
			send(EVENT_TRIGGERCANCELLED);
			tavocmd.reset_wating_next_vvalidbegin();
			rearm = suspending;
		} else {
			send(EVENT_LOSTFRAMERESET);
		}
	}
	if (suspended) {
		m_grabber->resume_capture();
		char resume[TEXT_BYTES];
		if (tavocmd.resume_capture(resume, sizeof(resume)) > 0) {
			char ignored[TEXT_BYTES];
			sendrecvcomm(m_commgrabber, 0, ignored, sizeof(ignored), "%s%s\r", resume, port_suffix);
		}
	}
	tavocmd.resume_trigger();
	if (resets_timing || rearm)
		tavocmd.update_trigger_available();
	if (rearm)
		send(EVENT_TRIGGERREARMED);
	return result;
}

int viewtavo::exchange_checked(VIEWERR &err, command *cmd, const char *text, int resets_timing, int check,
			       int retry_other, int notify)
{
	char reply[RANGE_BYTES];
	const int tries = cmd->get_tries();
	err = ZELOERR_WRONGHANDSHAKE;
	for (int i = 0; i < tries; i++) {
		const int r = sendrecv(tavocmd.get_timeout(cmd), resets_timing, text, reply, TEXT_BYTES);
		if (notify)
			tavocmd.update_triggerready_protection(cmd);
		if (r < 0) {
			err = r;
			if (is_line_failure(r)) {
				tavocmd.clocksource->sleep(RETRY_PAUSE_MS);
				continue;
			}
			if (retry_other)
				continue;
			return r;
		}
		const int c = check ? cmd->check_response(reply) : cmd->interpret_response(reply, (int)strlen(reply));
		if (c == 1) {
			err = 1;
			return 1;
		}
		err = c < 0 ? c : ZELOERR_WRONGHANDSHAKE;
	}
	return err;
}

/*
 * The bring-up setup of one command.
 */

int viewtavo::setup_tavocmd_default(VIEWERR &err, command *cmd, int force)
{
	if (!cmd->is_readable() && !cmd->is_settable())
		return 1;

	char text[RANGE_BYTES];
	char reply[RANGE_BYTES];
	const int tries = cmd->get_tries();
	int r = cmd->get_queryrange_text(text, sizeof(text));
	if (r > 0) {
		for (int i = 0; i < tries; i++) {
			r = sendrecv(tavocmd.get_timeout(cmd), 0, text, reply, sizeof(reply));
			if (r < 0) {
				err = r;
				if (is_line_failure(r)) {
					tavocmd.clocksource->sleep(RETRY_PAUSE_MS);
					continue;
				}
				return 0;
			}
			const char *cursor = reply;
			if (cmd->interpret_queryrange_response(cursor) == 1)
				break;
		}
	}

	const uint32_t support = cmd->get_support();
	if (support & COMMAND_SUPPORT_QUERYINIT) {
		r = cmd->get_query_text(text, sizeof(text));
	} else if (cmd->is_settable() && !cmd->is_volatile()) {
		if ((cmd->get_initbits() & 1) && !force)
			return 1;
		r = cmd->get_defaultsetting_text(text, sizeof(text));
	} else if (cmd->is_readable()) {
		r = cmd->get_query_text(text, sizeof(text));
	} else {
		return 1;
	}
	if (r < 0) {
		err = r;
		return 0;
	}

	int last = ZELOERR_WRONGHANDSHAKE;
	for (int i = 0; i < tries; i++) {
		r = sendrecv(tavocmd.get_timeout(cmd), (cmd->get_exchange() & COMMAND_EXCHANGE_RESETTIMING) != 0, text,
			     reply, sizeof(reply));
		if (r < 0) {
			err = last = r;
			if (is_line_failure(r)) {
				tavocmd.clocksource->sleep(RETRY_PAUSE_MS);
				continue;
			}
			return 0;
		}
		const int c = cmd->interpret_response(reply, (int)strlen(reply));
		if (c == 1) {
			if (cmd->is_settable() || cmd->is_volatile())
				mark_updated(cmd);
			err = 1;
			return 1;
		}
		err = last = c < 0 ? c : ZELOERR_WRONGHANDSHAKE;
	}
	return last;
}

namespace {

/* The channel operations of the four per-channel classes. */
struct channels {
	command *cmd = nullptr;
	cmd_char_ch *c = nullptr;
	cmd_long_ch *l = nullptr;
	cmd_real_ch *r = nullptr;
	cmd_textlist_ch *t = nullptr;

	explicit channels(command *from) : cmd(from)
	{
		c = dynamic_cast<cmd_char_ch *>(from);
		l = dynamic_cast<cmd_long_ch *>(from);
		r = dynamic_cast<cmd_real_ch *>(from);
		t = dynamic_cast<cmd_textlist_ch *>(from);
	}
	bool known() const { return c || l || r || t; }
	int count() const { return cmd->get_channel_count(); }
	int same_default() const
	{
		return c ? c->is_same_default_allchannel()
			 : l ? l->is_same_default_allchannel()
			     : r ? r->is_same_default_allchannel() : t->is_same_default_allchannel();
	}
	void select(int channel) const
	{
		if (c)
			c->set_target_channel(channel);
		else if (l)
			l->set_target_channel(channel);
		else if (r)
			r->set_target_channel(channel);
		else
			t->set_target_channel(channel);
	}
};

} // namespace

int viewtavo::setup_tavocmd_ch_default(VIEWERR &err, command *cmd, int force)
{
	if (!cmd->is_readable() && !cmd->is_settable())
		return 1;
	const int kind = cmd->get_cmdtype();
	channels ch(cmd);
	if ((kind != CMDTYPE_CHAR && kind != CMDTYPE_TEXT && kind != CMDTYPE_LONG && kind != CMDTYPE_REAL) ||
	    !ch.known()) {
		err = ZELOERR_NOTSUPPORT;
		return 0;
	}
	if (ch.same_default() && cmd->get_allchannels()) {
		ch.select(0);
		return setup_tavocmd_default(err, cmd, force);
	}
	const int settable = cmd->is_settable() && !cmd->is_volatile();
	if (settable && (cmd->get_initbits() & 1) && !force)
		return 1;
	if (!settable && !cmd->is_readable())
		return 1;

	err = 1;
	const int n = ch.count();
	for (int channel = 1; channel <= n; channel++) {
		ch.select(channel);
		char text[TEXT_BYTES];
		int r;
		if (settable)
			r = cmd->get_defaultsetting_text(text, sizeof(text));
		else if (cmd->is_readable())
			r = cmd->get_query_text(text, sizeof(text));
		else {
			err = ZELOERR_UNREACH;
			return 0;
		}
		if (r < 0) {
			err = r;
			return 0;
		}
		VIEWERR one = 1;
		if (exchange_checked(one, cmd, text, (cmd->get_exchange() & COMMAND_EXCHANGE_RESETTIMING) != 0, 0, 0,
				     0) == 1) {
			if (cmd->is_settable() || cmd->is_volatile())
				mark_updated(cmd);
		} else {
			err = one;
		}
	}
	return err < 0 ? err : 1;
}

/*
 * The query of one command.
 */

int viewtavo::inquire_tavocmd(VIEWERR &err, command *cmd)
{
	char text[TEXT_BYTES];
	const int r = cmd->get_query_text(text, sizeof(text));
	if (r < 0) {
		err = r;
		return 0;
	}
	const uint64_t now = tavocmd.clocksource->tickcount();
	if (inquire_interval_ms > 0 && now - cmd->get_lastquerytick() < (uint64_t)inquire_interval_ms)
		return 1;
	if (exchange_checked(err, cmd, text, 0, 0, 1, 0) == 1) {
		cmd->set_lastquerytick(tavocmd.clocksource->tickcount());
		return 1;
	}
	return 0;
}

/*
 * The submit of a prepared set text, and the submit family.
 */

int viewtavo::_submit_common(VIEWERR &err, command *cmd, const char *text)
{
	if (cmd->get_tries() <= 0)
		return 0;
	if (exchange_checked(err, cmd, text, (cmd->get_exchange() & COMMAND_EXCHANGE_RESETTIMING) != 0, 1, 0, 1) !=
	    1)
		return 0;
	if (cmd->is_forced() || cmd->is_pending())
		cmd->remove_exchange(COMMAND_EXCHANGE_FORCED);
	mark_updated(cmd);
	return 1;
}

int viewtavo::_submit_long(cmd_long *cmd, int value)
{
	if (!cmd->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(value))
		return 1;
	char text[TEXT_BYTES];
	const int r = cmd->get_submit_text(text, sizeof(text), value);
	if (r < 0)
		return r;
	VIEWERR err = 1;
	if (_submit_common(err, cmd, text))
		cmd->set_value(value);
	return err;
}

int viewtavo::_submit_char(cmd_char *cmd, int letter, int force)
{
	if (!cmd->is_support((char)letter))
		return ZELOERR_INVALIDPARAM;
	if (!force && !cmd->check_submit(letter))
		return 1;
	char text[TEXT_BYTES];
	const int r = cmd->get_submit_text(text, sizeof(text), (char)letter);
	if (r < 0)
		return r;
	VIEWERR err = 1;
	if (_submit_common(err, cmd, text))
		cmd->set_value((char)letter);
	return err;
}

int viewtavo::_submit_real(cmd_real *cmd, double value, int force)
{
	if (!cmd->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (!force && !cmd->check_submit(value))
		return 1;
	char text[TEXT_BYTES];
	const int r = cmd->get_submit_text(text, sizeof(text), value);
	if (r < 0)
		return r;
	/* The new value goes in first (its text may depend on it); a refused
	 * text puts the old one back. */
	const double previous = cmd->get_value();
	cmd->set_value(value);
	VIEWERR err = 1;
	if (!_submit_common(err, cmd, text))
		cmd->set_value(previous);
	return err;
}

int viewtavo::_submit_rgblong(cmd_rgblong *cmd, int a, int b, int c)
{
	if (!cmd->is_support(a) || !cmd->is_support(b) || !cmd->is_support(c))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(a, b, c))
		return 1;
	char text[TEXT_BYTES];
	const int r = cmd->get_submit_text(text, sizeof(text), a, b, c);
	if (r < 0)
		return r;
	VIEWERR err = 1;
	if (_submit_common(err, cmd, text))
		cmd->set_value(a, b, c);
	return err;
}

int viewtavo::_submit_textlist(cmd_textlist *cmd, const char *value)
{
	if (value == nullptr || !cmd->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(value))
		return 1;
	char text[TEXT_BYTES];
	const int r = cmd->get_submit_text(text, sizeof(text), value);
	if (r < 0)
		return r;
	VIEWERR err = 1;
	if (_submit_common(err, cmd, text))
		cmd->set_text(value);
	return err;
}

int viewtavo::_submit(cmd_noparam *cmd)
{
	char text[TEXT_BYTES];
	const int r = cmd->get_submit_text(text, sizeof(text));
	if (r < 0)
		return r;
	VIEWERR err = 1;
	_submit_common(err, cmd, text);
	return err;
}

int viewtavo::_submit_MBS(cmd_MBS *cmd)
{
	std::vector<char> text((size_t)get_submit_textcapacity());
	VIEWERR err = 1;
	for (int part = 0;; part++) {
		const int parts = cmd->get_submit_text(text.data(), (int)text.size(), part);
		if (parts < 0)
			return parts;
		if (part >= parts)
			break;
		if (!_submit_common(err, cmd, text.data()))
			break;
	}
	return err;
}

template <class Cmd, class... Values>
int viewtavo::submit_values(Cmd *cmd, Values... values)
{
	std::vector<char> text((size_t)get_submit_textcapacity());
	const int r = cmd->get_submit_text(text.data(), (int)text.size(), values...);
	if (r < 0)
		return r;
	VIEWERR err = 1;
	if (_submit_common(err, cmd, text.data()))
		cmd->set_value(values...);
	return err;
}

int viewtavo::_submit_SDHV(cmd_SDHV *cmd, int a, int b, int c, int d)
{
	if (!cmd->is_support(a, b, c, d))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(a, b, c, d))
		return 1;
	return submit_values(cmd, a, b, c, d);
}

int viewtavo::_submit_SAR(cmd_SAR *cmd, int x, int y, int width, int height, int binning)
{
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	if (!cmd->is_support(x, y, width, height, binning))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(x, y, width, height, binning))
		return 1;
	/* A refused sub-array is reported: the camera keeps its old one. */
	return submit_values(cmd, x, y, width, height, binning);
}

int viewtavo::_submit_long2(cmd_long2 *cmd, int a, int b)
{
	if (!cmd->is_support(0, a) || !cmd->is_support(1, b))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(a, b))
		return 1;
	return submit_values(cmd, a, b);
}

int viewtavo::_submit_long4(cmd_long4 *cmd, int a, int b, int c, int d)
{
	if (!cmd->is_support(a, b, c, d))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(a, b, c, d))
		return 1;
	return submit_values(cmd, a, b, c, d);
}

int viewtavo::_submit_DXS(cmd_DXS *cmd, unsigned char *mask)
{
	std::vector<char> text((size_t)get_submit_textcapacity());
	const int r = cmd->get_submit_text(text.data(), (int)text.size(), mask);
	if (r < 0)
		return r;
	if (r == 0)
		return ZELOERR_INVALIDPARAM;
	if (cmd->is_allzero_command(text.data()))
		return 1;
	VIEWERR err = 1;
	if (_submit_common(err, cmd, text.data()))
		cmd->set_value(text.data());
	return err;
}

int viewtavo::_submit_LTD(cmd_LTD *cmd, int index, int count, LUTSEGMENT *segments)
{
	if (!cmd->is_support(index, count, segments))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(index, count, segments))
		return 1;
	std::vector<char> text((size_t)get_submit_textcapacity());
	const int r = cmd->get_submit_text(text.data(), (int)text.size(), index, count, segments);
	if (r < 0)
		return r;
	if (r == 0)
		return ZELOERR_INVALIDPARAM;
	VIEWERR err = 1;
	if (_submit_common(err, cmd, text.data()))
		cmd->set_value(index, count, segments);
	return err;
}

int viewtavo::_submit_DMX(cmd_DMX *cmd, int index, void *data, int length)
{
	if (!cmd->check_submit(index, length))
		return 1;
	std::vector<char> text((size_t)get_submit_textcapacity());
	const int r = cmd->get_submit_text(text.data(), (int)text.size(), index, data, length);
	if (r < 0)
		return r;
	if (r == 0)
		return ZELOERR_INVALIDPARAM;
	VIEWERR err = 1;
	if (_submit_common(err, cmd, text.data()))
		cmd->set_value(index, data, length);
	return err;
}

/*
 * Stacking: the value waits for the flush.
 */

void viewtavo::_stack_char(cmd_char *cmd, char letter)
{
	cmd->set_stackvalue(letter);
	mark_updated(cmd);
}

void viewtavo::_stack_long(cmd_long *cmd, int value)
{
	cmd->set_stackvalue(value);
	mark_updated(cmd);
}

void viewtavo::_stack_sar(cmd_SAR *cmd, int x, int y, int width, int height, int binning)
{
	cmd->set_stackvalue(x, y, width, height, binning);
	mark_updated(cmd);
}
