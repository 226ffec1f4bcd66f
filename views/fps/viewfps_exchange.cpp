/*
 * viewfps: the command exchange. One exchange holds the command mutex (and,
 * inside the serial helper, the grabber's send/receive lock) for exactly one
 * text and its answer; the tries, the 100 ms pauses after a read or write
 * failure and the query cache run outside it. A value the command does not
 * support is refused before anything is sent, and a command's stored value
 * changes only after the camera acknowledged it.
 */
#include "viewfps.h"

#include <string.h>

#include "fpssensorinfo.h"
#include "grabbase3.h"
#include "property.h"
#include "syncMutex.h"
#include "zeloerr.h"

namespace {

// TEXT_BYTES bounds both the command text and the answer, terminator included.
enum : int {
	TEXT_BYTES = 64,
	RETRY_PAUSE_MS = 100,
};

// Tells a failed serial read or write from other errors: these two codes earn a pause before the
// next try, and in the submit and setup paths any other send error ends the tries at once.
bool is_line_failure(int code)
{
	return code == ZELOERR_FAILREADCAMERA || code == ZELOERR_FAILWRITECAMERA;
}

/* Holds the command mutex for one exchange. */
class commandlock
{
public:
	explicit commandlock(syncMutex *m) : m_mutex(m) { m_mutex->lock(); }
	~commandlock() { m_mutex->unlock(); }
	commandlock(const commandlock &) = delete;
	commandlock &operator=(const commandlock &) = delete;

private:
	syncMutex *m_mutex;
};

} // namespace

// The text goes in as a %s argument, so a percent sign in it is sent literally; the suffix and the
// CR are added here, so callers pass the bare command. Every non-negative helper result becomes 1.
int viewfps::sendrecv(int timeout_ms, const char *text, char *reply, int replysize)
{
	if (text == nullptr || reply == nullptr || replysize < 2)
		return ZELOERR_INVALIDPARAM;
	commandlock hold(mutex_command);
	const int r = sendrecvcomm(m_commgrabber, scaled(timeout_ms), reply, replysize, "%s%s\r", text, command_suffix);
	return r < 0 ? r : 1;
}

// Returns 1 only once the camera's answer passed check_response; otherwise 0, with the reason in
// err. With no tries allowed err is left untouched, which is why the callers preset it to a read
// failure.
int viewfps::_submit_common(VIEWERR &err, fpscommand *cmd, const char *text)
{
	if (cmd == nullptr || cmd->try_count <= 0)
		return 0;
	const int timeout = sensorinfo->fpscmd.get_timeout(cmd);
	for (int t = 0; t < cmd->try_count; t++) {
		char reply[TEXT_BYTES];
		memset(reply, 0, sizeof reply);
		err = sendrecv(timeout, text, reply, sizeof reply);
		if (err >= 0) {
			err = cmd->check_response(reply);
			// A refused answer is retried at once, without the pause, because the line itself
			// worked.
			if (err < 0)
				continue;
			// Cleared only on success, so a forced command that failed stays forced for the next
			// submit.
			cmd->force_submit = 0;
			raise_groups((uint32_t)cmd->update_value_groups, (uint32_t)cmd->update_attribute_groups);
			return 1;
		}
		if (!is_line_failure(err))
			return 0;
		pause(RETRY_PAUSE_MS);
	}
	return 0;
}

int viewfps::_submit_long(fcmd_long *cmd, int value)
{
	if (cmd == nullptr || !cmd->is_support(value))
		return ZELOERR_INVALIDPARAM;
	// Nothing to send counts as success: the caller gets 1 and no group is raised.
	if (!cmd->check_submit(value))
		return 1;
	char text[TEXT_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, value);
	if (n < 0)
		return n;
	VIEWERR err = ZELOERR_FAILREADCAMERA;
	if (_submit_common(err, cmd, text) == 1)
		cmd->set_value(value);
	return err;
}

int viewfps::_submit_char(fcmd_char *cmd, int letter)
{
	// The range is checked on the int, before the cast: 321 would otherwise be cut to 65 and pass
	// as 'A'.
	if (cmd == nullptr || letter < 0 || letter > 127 || !cmd->is_support((char)letter))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(letter))
		return 1;
	char text[TEXT_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, (char)letter);
	if (n < 0)
		return n;
	VIEWERR err = ZELOERR_FAILREADCAMERA;
	if (_submit_common(err, cmd, text) == 1)
		cmd->set_value((char)letter);
	return err;
}

// The four window values travel as one command and are checked, sent and stored together, so the
// stored window never mixes old and new parts.
int viewfps::_submit_fdhv(fcmd_FDHV *cmd, int a, int b, int c, int d)
{
	if (cmd == nullptr || !cmd->is_support(a, b, c, d))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(a, b, c, d))
		return 1;
	char text[TEXT_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, a, b, c, d);
	if (n < 0)
		return n;
	VIEWERR err = ZELOERR_FAILREADCAMERA;
	if (_submit_common(err, cmd, text) == 1)
		cmd->set_value(a, b, c, d);
	return err;
}

int viewfps::inquire_fpscmd(VIEWERR &err, fpscommand *cmd)
{
	if (cmd == nullptr) {
		err = ZELOERR_INVALIDPARAM;
		return 0;
	}
	char text[TEXT_BYTES];
	err = cmd->get_query_text(text, sizeof text);
	if (err < 0)
		return 0;
	// A lifetime of 0 turns the cache off. With a lifetime of 500 and a last good query at tick
	// 1000, a call at 1499 returns 1 without sending, and one at 1500 asks the camera again.
	if (cmd->query_lifetime != 0 && (int64_t)(now() - (uint64_t)cmd->query_tick) < cmd->query_lifetime)
		return 1;
	if (cmd->try_count <= 0)
		return 0;
	const int timeout = sensorinfo->fpscmd.get_timeout(cmd);
	for (int t = 0; t < cmd->try_count; t++) {
		char reply[TEXT_BYTES];
		memset(reply, 0, sizeof reply);
		err = sendrecv(timeout, text, reply, sizeof reply);
		if (err >= 0) {
			err = cmd->interpret_response(reply, (int)strnlen(reply, sizeof reply));
			if (err >= 0) {
				// Stamped only after a parsed answer, so a failed query is never served from the
				// cache.
				cmd->query_tick = now();
				return 1;
			}
			continue;
		}
		if (is_line_failure(err))
			pause(RETRY_PAUSE_MS);
	}
	return 0;
}

// Hands a command's limits to a property: a value list wins over a range, and without either the
// result of get_support_range goes back and the default stays unset.
int viewfps::translate_support_values(zelo_property *p, const fcmd_long *cmd)
{
	if (p == nullptr || cmd == nullptr)
		return 0;
	const array_long *list = cmd->get_support_array();
	if (list != nullptr) {
		p->support_modearray(*list);
	} else {
		int min = 0, max = 0, step = 0;
		const int r = cmd->get_support_range(min, max, step);
		if (r <= 0)
			return r;
		// The low four attribute bits pick the property's range form: 3 takes support_range, any
		// other value the long one.
		if ((p->get_attribute() & 0xF) == 3)
			p->support_range(min, max, step);
		else
			p->support_longrange(min, max, step);
	}
	if (cmd->is_queryable())
		p->set_valuedefault(cmd->get_valuedefault());
	return 1;
}

// Learns the command's range if it has a range query, then sends its default or, for a volatile or
// read-only command, queries the current value. An unsupported command counts as done. 0 makes the
// initial sequence stop.
int viewfps::setup_fpscmd_default(VIEWERR &err, fpscommand *cmd)
{
	if (cmd == nullptr || !cmd->is_supported())
		return 1;
	const int timeout = sensorinfo->fpscmd.get_timeout(cmd);
	char text[TEXT_BYTES];
	char reply[TEXT_BYTES];

	int r = cmd->get_queryrange_text(text, sizeof text);
	// The range query is optional: if its tries run out on line failures or unreadable answers,
	// setup goes on with the range already held.
	if (r > 0 && cmd->try_count > 0) {
		for (int t = 0; t < cmd->try_count; t++) {
			memset(reply, 0, sizeof reply);
			err = sendrecv(timeout, text, reply, sizeof reply);
			if (err < 0) {
				if (!is_line_failure(err))
					return 0;
				pause(RETRY_PAUSE_MS);
				continue;
			}
			const char *cursor = reply;
			if (cmd->interpret_queryrange_response(cursor) >= 0)
				break;
		}
	}

	if (cmd->is_settable() && !cmd->is_volatile())
		r = cmd->get_defaultsetting_text(text, sizeof text);
	else if (cmd->is_queryable())
		r = cmd->get_query_text(text, sizeof text);
	else
		return 1;
	if (r < 0)
		return 0;

	bool done = false;
	for (int t = 0; t < cmd->try_count && !done; t++) {
		memset(reply, 0, sizeof reply);
		err = sendrecv(timeout, text, reply, sizeof reply);
		if (err < 0) {
			if (!is_line_failure(err))
				return 0;
			pause(RETRY_PAUSE_MS);
			continue;
		}
		// The answer to a default setting is parsed the same way as the answer to a query.
		err = cmd->interpret_response(reply, (int)strnlen(reply, sizeof reply));
		done = err >= 0;
	}
	if (!done)
		return err;
	if (cmd->is_settable() || cmd->is_volatile())
		raise_groups((uint32_t)cmd->update_value_groups, (uint32_t)cmd->update_attribute_groups);
	return 1;
}

int viewfps::send_all_fpscmd_at_initialize()
{
	FPS_COMMAND &c = sensorinfo->fpscmd;
	VIEWERR err = 1;
	if (setup_fpscmd_default(err, c.SMD()) == 0)
		return err;

	/* A window whose default offset is not 0 is first moved to 0, so that
	 * the new width never makes offset + width exceed the sensor. */
	fcmd_long *pairs[2][2] = { { c.FHO(), c.FHW() }, { c.FVO(), c.FVW() } };
	for (auto &pair : pairs) {
		fcmd_long *offset = pair[0], *size = pair[1];
		if (offset->is_queryable() && offset->get_valuedefault() != 0) {
			// The stored value may already be 0 while the camera's window is elsewhere, so the
			// move is forced. Example on a 2048 sensor, defaults offset 512 and width 1536, camera
			// at offset 1024: width first would reach 2560, while offset 0, width 1536, offset 512
			// ends at 2048.
			offset->force_submit = 1;
			const int r = _submit_long(offset, 0);
			if (r < 0)
				return r;
			if (setup_fpscmd_default(err, size) == 0 || setup_fpscmd_default(err, offset) == 0)
				return err;
		} else {
			if (setup_fpscmd_default(err, offset) == 0 || setup_fpscmd_default(err, size) == 0)
				return err;
		}
	}

	// These follow the sensor mode and windows; commands the model does not support pass through
	// without an exchange.
	fpscommand *rest[] = { c.FDH(), c.FDV(), c.SVO(), c.SVB(), c.SPX(), c.CEG(), c.AMD(), c.ESC(), c.TMP() };
	for (fpscommand *cmd : rest) {
		if (setup_fpscmd_default(err, cmd) == 0)
			return err;
	}
	return 1;
}
