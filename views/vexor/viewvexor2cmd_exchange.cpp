/*
 * viewvexor2cmd: the command exchange every property group uses: a query
 * with the command's cache time, the default setting of a command (or the
 * read-back of one the camera cannot set), submits with their retries, the
 * attributes a command gives its property and the defaults sent at open.
 */
#include "viewvexor2cmd.h"

#include <stdio.h>
#include <string.h>

#include "property.h"
#include "zeloerr.h"

namespace {

// QUERY_BYTES bounds both command text and reply in queries and submits; the default settings get
// the larger buffer.
enum {
	RETRY_PAUSE_MS = 100,
	QUERY_BYTES = 128,
	DEFAULT_BYTES = 256,
};

/* Transport faults worth another try after a pause. */
bool transport_fault(int r)
{
	// Other negative transport codes end an exchange at once, while a reply the command rejects is
	// tried again without a pause.
	return r == ZELOERR_FAILREADCAMERA || r == ZELOERR_FAILWRITECAMERA;
}

} // namespace

int viewvexor2cmd::sendrecv(int timeout, const char *text, char *reply, int replysize)
{
	// Each command goes out as its text, the suffix and a carriage return.
	return sendrecvcomm(comm_grabber(), timeout, reply, replysize, "%s%s\r", text, cmd_suffix);
}

void viewvexor2cmd::set_cmdsuffix(const char *suffix)
{
	// A null suffix keeps the present one, and one too long for the buffer is cut by snprintf.
	if (suffix != nullptr)
		snprintf(cmd_suffix, sizeof cmd_suffix, "%s", suffix);
}

int viewvexor2cmd::inquire_vexorcmd(VEXOR_VIEWERR &err, xcommand2 *cmd)
{
	// Returns 1 when the command holds a usable answer, whether fresh or within its cache time,
	// and 0 on failure. err is left untouched when there is no query text or the cache answers.
	char text[QUERY_BYTES];
	if (cmd == nullptr || cmd->get_query_text(text, sizeof text) <= 0)
		return 0;
	/* A command never answered has no time to compare with, whatever its
	 * tick field holds. */
	if (cmd->query_cache_ms > 0 && (cmd->initflags & CMD2_QUERIED) &&
	    m_clock->tick() - cmd->last_query_tick < (uint64_t)(uint32_t)cmd->query_cache_ms)
		return 1;
	for (int attempt = 0; attempt < cmd->attempts; attempt++) {
		char reply[QUERY_BYTES];
		reply[0] = '\0';
		const int r = sendrecv(command_table.get_timeout(cmd), text, reply, sizeof reply);
		err.code = r;
		if (transport_fault(r)) {
			m_clock->sleep(RETRY_PAUSE_MS);
			continue;
		}
		if (r < 0)
			return 0;
		// Ends the text inside the buffer whatever was received, since strlen below relies on it.
		reply[sizeof reply - 1] = '\0';
		err.code = cmd->interpret_response(reply, (int)strlen(reply));
		if (err.code >= 0) {
			// The cache time starts after an accepted answer, so failed attempts do not make an
			// old one look fresh.
			cmd->last_query_tick = m_clock->tick();
			cmd->initflags |= CMD2_QUERIED;
			return 1;
		}
	}
	return 0;
}

int viewvexor2cmd::setup_vexor2cmd_default(VEXOR_VIEWERR &err, xcommand2 *cmd, int)
{
	// An absent command counts as done, which lets send_cmd_default list commands a model may
	// lack.
	if (!present(cmd))
		return 1;
	// For a linked command the text, timeout and kind of exchange come from its target, while the
	// attempts and the groups to refresh are its own.
	xcommand2 *target = cmd;
	if (cmd->flags & CMD2_LINKED) {
		target = cmd->linked;
		if (target == nullptr)
			return 0;
	}
	char text[DEFAULT_BYTES];
	int n;
	// A writable, non-volatile command is set to its default. Any other readable one is queried
	// for its present value, and one that is neither has nothing to exchange and succeeds.
	if (target->is_writable() && !(target->flags & CMD2_VOLATILE))
		n = target->get_defaultsetting_text(text, sizeof text);
	else if (target->is_readable())
		n = target->get_query_text(text, sizeof text);
	else
		return 1;
	if (n < 0 || cmd->attempts < 1) {
		if (n < 0)
			err.code = n;
		return 0;
	}
	bool done = false;
	for (int attempt = 0; attempt < cmd->attempts && !done; attempt++) {
		char reply[DEFAULT_BYTES];
		reply[0] = '\0';
		const int r = sendrecv(command_table.get_timeout(target), text, reply, sizeof reply);
		err.code = r;
		if (transport_fault(r)) {
			m_clock->sleep(RETRY_PAUSE_MS);
			continue;
		}
		if (r < 0)
			return 0;
		reply[sizeof reply - 1] = '\0';
		const int length = (int)strlen(reply);
		// A linked command interprets the reply itself, with the target passed along as the one
		// that was asked.
		err.code = target == cmd ? cmd->interpret_response(reply, length)
					 : cmd->interpret_response(target, reply, length);
		done = err.code >= 0;
	}
	if (!done)
		return 0;
	if (!(target->is_writable() && !(target->flags & CMD2_VOLATILE))) {
		/* A read counts for the query's cache. */
		target->last_query_tick = m_clock->tick();
		target->initflags |= CMD2_QUERIED;
	}
	// Commands that are writable or volatile ask for a refresh of their value and attribute
	// groups; a plain read-only one marks nothing.
	if (cmd->is_writable() || (cmd->flags & CMD2_VOLATILE)) {
		m_groupupdate[0] |= (uint32_t)cmd->groups_value;
		m_groupupdate[1] |= (uint32_t)cmd->groups_attr;
	}
	return 1;
}

int viewvexor2cmd::_submit_common(VEXOR_VIEWERR &err, xcommand2 *cmd, const char *text)
{
	// err.code ends with the result of the last attempt. The return value tells the callers
	// whether the camera accepted the text, and they store the new values on that alone.
	for (int attempt = 0; attempt < cmd->attempts; attempt++) {
		char reply[QUERY_BYTES];
		reply[0] = '\0';
		const int r = sendrecv(command_table.get_timeout(cmd), text, reply, sizeof reply);
		err.code = r;
		if (transport_fault(r)) {
			m_clock->sleep(RETRY_PAUSE_MS);
			continue;
		}
		if (r < 0)
			return 0;
		reply[sizeof reply - 1] = '\0';
		err.code = cmd->check_response(reply);
		if (err.code >= 0) {
			// Cleared on acceptance, so a resend that fails stays due.
			cmd->sendflags &= (uint8_t)~CMD2_RESENDONCE;
			return 1;
		}
	}
	return 0;
}

int viewvexor2cmd::_submit_noparam(cmd2_xnoparam *cmd)
{
	char text[QUERY_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text);
	if (n < 0)
		return n;
	VEXOR_VIEWERR err = { 1 };
	_submit_common(err, cmd, text);
	return err.code;
}

int viewvexor2cmd::_submit_long1(cmd2_xlong1 *cmd, int v)
{
	if (!cmd->is_support(v))
		return ZELOERR_INVALIDPARAM;
	// When check_submit finds no need to send, the result is 1, the same as success, and the held
	// value stays.
	if (!cmd->check_submit(v))
		return 1;
	char text[QUERY_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, v);
	if (n < 0)
		return n;
	VEXOR_VIEWERR err = { 1 };
	// The held value changes after the camera has accepted it, so a failed submit leaves the
	// former one.
	if (_submit_common(err, cmd, text))
		cmd->set_value(v);
	return err.code;
}

int viewvexor2cmd::_submit_long2(cmd2_xlong2 *cmd, int x0, int x1)
{
	if (!cmd->is_support(0, x0) || !cmd->is_support(1, x1))
		return ZELOERR_INVALIDPARAM;
	// The parameters travel in one text, so the need to send is decided for the pair and both
	// values are stored together.
	if (!cmd->check_submit(x0, x1))
		return 1;
	char text[QUERY_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, x0, x1);
	if (n < 0)
		return n;
	VEXOR_VIEWERR err = { 1 };
	if (_submit_common(err, cmd, text)) {
		cmd->set_value(0, x0);
		cmd->set_value(1, x1);
	}
	return err.code;
}

int viewvexor2cmd::_submit_long3(cmd2_xlong3 *cmd, int x0, int x1, int x2)
{
	if (!cmd->is_support(0, x0) || !cmd->is_support(1, x1) || !cmd->is_support(2, x2))
		return ZELOERR_INVALIDPARAM;
	// As with two parameters, one change sends all three.
	if (!cmd->check_submit(x0, x1, x2))
		return 1;
	char text[QUERY_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, x0, x1, x2);
	if (n < 0)
		return n;
	VEXOR_VIEWERR err = { 1 };
	if (_submit_common(err, cmd, text)) {
		cmd->set_value(0, x0);
		cmd->set_value(1, x1);
		cmd->set_value(2, x2);
	}
	return err.code;
}

int viewvexor2cmd::_submit_long4(cmd2_xlong4 *cmd, int x0, int x1, int x2, int x3)
{
	if (!cmd->is_support(0, x0) || !cmd->is_support(1, x1) || !cmd->is_support(2, x2) || !cmd->is_support(3, x3))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(x0, x1, x2, x3))
		return 1;
	char text[QUERY_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, x0, x1, x2, x3);
	if (n < 0)
		return n;
	VEXOR_VIEWERR err = { 1 };
	// All four are stored after one accepted reply, so the command does not hold a mix of old and
	// new values.
	if (_submit_common(err, cmd, text)) {
		cmd->set_value(0, x0);
		cmd->set_value(1, x1);
		cmd->set_value(2, x2);
		cmd->set_value(3, x3);
	}
	return err.code;
}

int viewvexor2cmd::_submit_time(cmd2_xtime *cmd, double t)
{
	// The value is in the command's own unit; for TE the line-delay code passes a rate in hertz.
	if (!cmd->is_support(t))
		return ZELOERR_INVALIDPARAM;
	if (!cmd->check_submit(t))
		return 1;
	char text[QUERY_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, t);
	if (n < 0)
		return n;
	VEXOR_VIEWERR err = { 1 };
	if (_submit_common(err, cmd, text))
		cmd->set_value(t);
	return err.code;
}

int viewvexor2cmd::_submit_SS(cmd2_xSS *cmd, int mode, double speed)
{
	if (!cmd->is_support_mode(mode) || !cmd->is_support_speed(speed))
		return ZELOERR_INVALIDPARAM;
	// Unlike the integer submits, mode and speed are stored even when nothing needs sending.
	if (!cmd->check_submit(mode, speed)) {
		cmd->set_value_mode(mode);
		cmd->set_value_speed(speed);
		return 1;
	}
	char text[QUERY_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, mode, speed);
	if (n < 0)
		return n;
	VEXOR_VIEWERR err = { 1 };
	if (_submit_common(err, cmd, text)) {
		cmd->set_value_mode(mode);
		cmd->set_value_speed(speed);
	}
	return err.code;
}

int viewvexor2cmd::_submit_CM(cmd2_xCM *cmd, int target, int userset)
{
	if (!cmd->is_support_target(target) || !cmd->is_support_userset(userset))
		return ZELOERR_INVALIDPARAM;
	// Here too the requested pair is stored without a send.
	if (!cmd->check_submit(target, userset)) {
		cmd->set_values(target, userset);
		return 1;
	}
	char text[QUERY_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, target, userset);
	if (n < 0)
		return n;
	VEXOR_VIEWERR err = { 1 };
	if (_submit_common(err, cmd, text))
		cmd->set_values(target, userset);
	return err.code;
}

void viewvexor2cmd::translate_attributes(zelo_property *property, const xcommand2 *cmd)
{
	if (property == nullptr || cmd == nullptr)
		return;
	// Collects the command's flags into one mask: readable and writable give 0x30000, readable and
	// volatile 0x90000. The 0x400 bit comes from sendflags, not from flags.
	int32_t attr = 0;
	if (cmd->flags & CMD2_READABLE)
		attr |= 0x10000;
	if (cmd->flags & CMD2_WRITABLE)
		attr |= 0x20000;
	if (cmd->flags & CMD2_VOLATILE)
		attr |= 0x80000;
	if (cmd->flags & CMD2_DATASTREAM)
		attr |= 0x200000;
	if (cmd->flags & CMD2_ACCESSREADY)
		attr |= 0x2000;
	if (cmd->flags & CMD2_ACCESSBUSY)
		attr |= 0x1000;
	if (cmd->sendflags & CMD2_ALWAYSSEND)
		attr |= 0x400;
	property->set_attribute(attr);
}

void viewvexor2cmd::set_value_of_initialized_cmd()
{
	// Linked commands and those not marked initialised keep their values.
	for (int i = VEXORCMD2_SLOTCOUNT - 1; i >= 0; i--) {
		xcommand2 *cmd = command_table.get_command(i);
		if (cmd != nullptr && !(cmd->flags & CMD2_LINKED) && (cmd->initflags & CMD2_INITIALISED))
			cmd->set_defaultvalue_to_allparameter();
	}
}

int viewvexor2cmd::send_cmd_default()
{
	VEXOR_VIEWERR err = { 1 };
	VEXOR2_COMMAND &t = command_table;
	// RO and UI join when RO is linked; otherwise their places are null and the loop skips them.
	// The commands run in the order listed.
	xcommand2 *steps[] = { t.QF, t.GI, (t.RO->flags & CMD2_LINKED) ? t.RO : nullptr,
			       (t.RO->flags & CMD2_LINKED) ? t.UI : nullptr, t.WF, t.MT1, t.MT2 };
	for (xcommand2 *cmd : steps) {
		if (cmd == nullptr)
			continue;
		// The first failure ends the sequence. A negative code is passed on; a failure without one
		// gives 0.
		if (!setup_vexor2cmd_default(err, cmd, 0))
			return err.code < 0 ? err.code : 0;
	}
	return err.code;
}

int viewvexor2cmd::_submit_TP(cmd2_xTP *cmd, int a, int b, int c, int d)
{
	// Whether d is allowed depends on c, so the two are checked together.
	if (!cmd->is_support(0, a) || !cmd->is_support(1, b) || !cmd->is_support(2, c) || !cmd->is_support_data(c, d))
		return ZELOERR_INVALIDPARAM;
	/* Always sent: the camera may have changed the pattern by itself. */
	char text[QUERY_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, a, b, c, d);
	if (n < 0)
		return n;
	VEXOR_VIEWERR err = { 1 };
	if (_submit_common(err, cmd, text))
		cmd->set_values(a, b, c, d);
	return err.code;
}

int viewvexor2cmd::_submit_LD(cmd2_xLD *cmd, int x0, int x1)
{
	// x0 is the delay in units and x1 the direction, which must be 0 or 1. A refused value gives
	// ZELOERR_WRONGPROPERTYVALUE here, not the ZELOERR_INVALIDPARAM of the other submits.
	if (!cmd->is_support_unitcount(x0) || (x1 != 0 && x1 != 1))
		return ZELOERR_WRONGPROPERTYVALUE;
	if (!cmd->check_submit(x0, x1))
		return 1;
	char text[QUERY_BYTES];
	const int n = cmd->get_submit_text(text, sizeof text, x0, x1);
	if (n < 0)
		return n;
	VEXOR_VIEWERR err = { 1 };
	if (_submit_common(err, cmd, text))
		cmd->set_values(x0, x1);
	return err.code;
}

int viewvexor2cmd::set_parameter_before_open()
{
	m_sensor_width = command_table.horzpixelcount;
	m_sensor_height = command_table.vertpixelcount;
	return 1;
}

int viewvexor2cmd::open(callback_fromview *callback)
{
	// The sensor size is taken from the command table before the base class opens, and a negative
	// result stops the opening.
	const int r = set_parameter_before_open();
	if (r < 0)
		return r;
	return viewvexor2base::open(callback);
}

int viewvexor2cmd::get_binning(int &hbin, int &vbin)
{
	command_table.get_binning(hbin, vbin);
	return 1;
}

int viewvexor2cmd::setup_default_propertyvalues()
{
	// On a repeated setup the camera status is initialised again and the frame height returns to
	// the full sensor height before any default is sent.
	if (was_opened) {
		initialize_camerastatus();
		command_table.frameheight = command_table.vertpixelcount;
	}
	// The held values go to their defaults before the exchange with the camera, and the base class
	// sets its properties last. A negative code from the exchange keeps the base class from
	// running.
	set_value_of_initialized_cmd();
	const int r = send_cmd_default();
	if (r < 0)
		return r;
	return viewvexor2base::setup_default_propertyvalues();
}

int viewvexor2cmd::update_capabilities()
{
	// The base class runs first because the bits below are added to its result; without LG that
	// result stands.
	viewvexor2base::update_capabilities();
	if (!present(command_table.LG))
		return 1;
	m_capability_lut_type |= 1;
	zelo_property *mode = vexor2_property(0x00380510); // INTENSITY LUT MODE
	// A missing property gives no attribute bits, so neither branch applies and just bit 1 is
	// added.
	const uint32_t attr = mode != nullptr ? mode->get_attribute() : 0;
	// In translate_attributes 0x1000 stands for access while busy and 0x2000 for access while
	// ready. Busy is tested first and wins when both are set.
	if (attr & 0x1000) {
		m_capability_lut_type |= 0x3000001;
	} else if (attr & 0x2000) {
		// If the LUT type can be accessed while busy, the extra bit below brings the sum to
		// 0x3000001, the same as in the busy branch.
		m_capability_lut_type |= 0x1000001;
		if (is_enable_luttype_accessbusy())
			m_capability_lut_type |= 0x2000000;
	}
	return 1;
}
