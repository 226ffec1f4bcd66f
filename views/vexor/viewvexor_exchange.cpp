/*
 * viewvexor: the command exchange. Every command leaves the view here: the
 * command object forms its text, the text goes over the grabber's serial
 * line, the object judges the reply, the exchange is repeated when the line
 * or the camera failed, and the object stores the new values only once the
 * camera accepted them. Also the stacked commands: settings that property
 * writes record and that are sent only when capture is prepared.
 */
#include "viewvexor.h"

#include <string.h>

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// The two text sizes bound a formed command before the port suffix and carriage return are added.
// RETRY_PAUSE_MS is slept only after a line fault, not after a reply the command object refused.
enum {
	TEXT_BYTES = 128,
	CM_TEXT_BYTES = 64,
	REPLY_BYTES = 128,
	RETRY_PAUSE_MS = 100,
	PARAM_QUENDRAL = (int)0xC00281EC,
};

// The defect and pace ids ending in 000 are bases of arrays whose entries lie 16 apart, so the
// third defect position is 0x00471000 + 32 = 0x00471020.
enum : int {
	PROP_OUTPUTINTENSITY = 0x00400410,
	PROP_TESTPATTERNKIND = 0x00400510,
	PROP_TESTPATTERNOPTION = 0x00400520,
	PROP_DEFECTCORRECTMODE = 0x00470010,
	PROP_NUMBEROFDEFECTCORRECT = 0x00470020,
	PROP_DEFECTCORRECTHPOS = 0x00471000,
	PROP_DEFECTCORRECTMETHOD = 0x00473000,
	PROP_PACECONTROLMODE = 0x004A0110,
	PROP_NUMBEROFPACECONTROL = 0x004A0120,
	PROP_PACECONTROLLINECOUNT = 0x004A1000,
	PROP_PACECONTROLLINEINTERVAL = 0x004A2000,
	PROP_IMAGEHEIGHT = 0x00420220,
	PROP_EXPOSURETIME = 0x001F0110,
};

// Only these two codes are worth a pause and a resend. Other negative codes from the line end an
// exchange at once.
bool line_fault(int r)
{
	return r == ZELOERR_FAILREADCAMERA || r == ZELOERR_FAILWRITECAMERA;
}

} // namespace

// Kinds 2 to 11 come in pairs: the lowest bit is the polarity and the pair selects the pattern
// code. Kind 7 gives polarity 1 and index (7 - 2) / 2 = 2, so pattern 1. Outside that range the
// function returns 0 and leaves both outputs untouched, so the caller must preset them.
int viewvexor::break_testpatternkind(int kind, int &polarity, int &pattern)
{
	static const int codes[] = { 3, 0, 1, 2, 8 };
	if (kind < 2 || kind > 11)
		return 0;
	polarity = kind & 1;
	// The range test above keeps this index between 0 and 4, the bounds of the table.
	pattern = codes[(kind - 2) / 2];
	return 1;
}

// Adds the port suffix and the carriage return to the text. A result of zero or more becomes 1, so
// callers need to test only for negative values.
int viewvexor::sendrecv(int timeout, const char *text, char *reply, int size)
{
	const int r = sendrecvcomm(comm_grabber(), timeout, reply, size, "%s%s\r", text, port_suffix);
	return r < 0 ? r : 1;
}

// Returns 1 only when the command object accepted the reply, which is the caller's signal to store
// the new values. On 0, err.code holds the result of the last attempt, and the submit functions
// pass that on.
int viewvexor::_submit_common(VEXOR_VIEWERR &err, xcommand *cmd, const char *text)
{
	for (int attempt = 0; attempt < cmd->tries; attempt++) {
		char reply[REPLY_BYTES];
		// Gives check_response an empty string, not leftover stack bytes, if the line writes
		// nothing.
		reply[0] = '\0';
		err.code = sendrecv(command.get_timeout(cmd), text, reply, sizeof reply);
		if (line_fault(err.code)) {
			m_clock->sleep(RETRY_PAUSE_MS);
			continue;
		}
		if (err.code < 0)
			return 0;
		// A refused reply uses up an attempt like a line fault does, but the text is sent again
		// without a pause.
		err.code = cmd->check_response(reply);
		if (err.code >= 0)
			return 1;
	}
	return 0;
}

// The reading counterpart of _submit_common, with the same retry rules. The command object forms
// the query and keeps the answer itself, so callers read the result from cmd after a return of 1.
int viewvexor::inquire_vexorcmd(VEXOR_VIEWERR &err, xcommand *cmd)
{
	char text[TEXT_BYTES];
	const int n = cmd->get_query_text(text, sizeof text);
	// No query text means nothing is sent, and err.code stays as the caller set it.
	if (n <= 0)
		return 0;
	for (int attempt = 0; attempt < cmd->tries; attempt++) {
		char reply[REPLY_BYTES];
		// Clearing the whole buffer ends whatever arrives with a zero byte, which the length count
		// below relies on.
		memset(reply, 0, sizeof reply);
		err.code = sendrecvcomm(comm_grabber(), command.get_timeout(cmd), reply, sizeof reply, "%s%s\r", text,
					port_suffix);
		if (line_fault(err.code)) {
			m_clock->sleep(RETRY_PAUSE_MS);
			continue;
		}
		if (err.code < 0)
			return 0;
		/* The length the line delivered, never past the buffer. */
		const int length = (int)strnlen(reply, sizeof reply - 1);
		// This call both parses and judges the reply; a negative result makes the loop ask again.
		err.code = cmd->interpret_response(reply, length);
		if (err.code >= 0)
			return 1;
	}
	return 0;
}

/* The submit family: check, form, exchange, store. */

#define VEXOR_SUBMIT(check, form, store)                                                                         \
	do {                                                                                                     \
		if (!(check))                                                                                    \
			return ZELOERR_INVALIDPARAM;                                                             \
		char text[TEXT_BYTES];                                                                           \
		const int formed = (form);                                                                       \
		if (formed < 0)                                                                                  \
			return formed;                                                                           \
		VEXOR_VIEWERR err = { 1 };                                                                       \
		if (_submit_common(err, cmd, text)) {                                                            \
			store;                                                                                   \
		}                                                                                                \
		return err.code;                                                                                 \
	} while (0)

int viewvexor::_submit_noparam(cmd_xnoparam *cmd)
{
	// The macro pastes these expressions after its own declaration of text, which is why they can
	// name that buffer. It also expects the parameter to be called cmd. With no value to check or
	// keep, the check is true and the store does nothing.
	VEXOR_SUBMIT(true, cmd->get_submit_text(text, sizeof text), (void)0);
}

// An unsupported value returns ZELOERR_INVALIDPARAM before anything is sent. The store runs only
// after acceptance, so get_value keeps giving the last accepted value when the camera refuses.
int viewvexor::_submit_long1(cmd_xlong1 *cmd, int v)
{
	VEXOR_SUBMIT(cmd->is_support(v), cmd->get_submit_text(text, sizeof text, v), cmd->set_value(v));
}

int viewvexor::_submit_long2(cmd_xlong2 *cmd, int a, int b)
{
	VEXOR_SUBMIT(cmd->is_support(a, b), cmd->get_submit_text(text, sizeof text, a, b), cmd->set_value2(a, b));
}

int viewvexor::_submit_long3(cmd_xlong3 *cmd, int a, int b, int c)
{
	VEXOR_SUBMIT(cmd->is_support(a, b, c), cmd->get_submit_text(text, sizeof text, a, b, c), cmd->set_value3(a, b, c));
}

int viewvexor::_submit_long4(cmd_xlong4 *cmd, int a, int b, int c, int d)
{
	VEXOR_SUBMIT(cmd->is_support(a, b, c, d), cmd->get_submit_text(text, sizeof text, a, b, c, d),
		     cmd->set_value4(a, b, c, d));
}

int viewvexor::_submit_real_1(cmd_xreal_1 *cmd, double x)
{
	VEXOR_SUBMIT(cmd->is_support(x), cmd->get_submit_text(text, sizeof text, x), cmd->set_value(x));
}

int viewvexor::_submit_real_3(cmd_xreal_3 *cmd, double x)
{
	VEXOR_SUBMIT(cmd->is_support(x), cmd->get_submit_text(text, sizeof text, x), cmd->set_value(x));
}

int viewvexor::_submit_longreal(cmd_xlongreal *cmd, int n, double x)
{
	VEXOR_SUBMIT(cmd->is_support(n, x), cmd->get_submit_text(text, sizeof text, n, x), cmd->set_value(n, x));
}

// The support check stands outside the macro because bad ranges answer ZELOERR_WRONGPROPERTYVALUE
// here, where the rest of the family answers ZELOERR_INVALIDPARAM.
int viewvexor::_submit_rangearray(cmd_xrangearray *cmd, int count, const int32_t *starts, const int32_t *ends)
{
	if (!cmd->is_support(count, starts, ends))
		return ZELOERR_WRONGPROPERTYVALUE;
	// When check_submit sees nothing to send, the call counts as a success without any traffic,
	// and setex then marks the field as done.
	if (!cmd->check_submit(count, starts, ends))
		return 1;
	VEXOR_SUBMIT(true, cmd->get_submit_text(text, sizeof text, count, starts, ends), cmd->set_value(count, starts, ends));
}

// Written out because it forms its text in the shorter CM_TEXT_BYTES buffer; the steps and their
// order are those of the macro.
int viewvexor::_submit_CM(cmd_xCM *cmd, int mode, int value)
{
	if (!cmd->is_support(mode, value))
		return ZELOERR_INVALIDPARAM;
	char text[CM_TEXT_BYTES];
	const int formed = cmd->get_submit_text(text, sizeof text, mode, value);
	if (formed < 0)
		return formed;
	VEXOR_VIEWERR err = { 1 };
	if (_submit_common(err, cmd, text))
		cmd->set_mode_value(mode, value);
	return err.code;
}

// Written out because the macro returns straight after the exchange, while this command must still
// set linespeed_submitted. The two early returns happen before any exchange and leave that flag
// alone. on_update_properties treats every group as changed while the flag is set, then clears it.
int viewvexor::_submit_LS(cmd_xLS *cmd, int mode, double x)
{
	if (!cmd->is_support(x))
		return ZELOERR_INVALIDPARAM;
	char text[TEXT_BYTES];
	const int formed = cmd->get_submit_text(text, sizeof text, mode, x);
	if (formed < 0)
		return formed;
	VEXOR_VIEWERR err = { 1 };
	if (_submit_common(err, cmd, text))
		cmd->set_mode_value(mode, x);
	/* Whatever the camera said, the next property update is a full one. */
	command.linespeed_submitted = 1;
	return err.code;
}

// Mode and value are stored as a pair, which lets set_exposuretime compare both and skip a
// repeated setting.
int viewvexor::_submit_ET(cmd_xET *cmd, int mode, double x)
{
	VEXOR_SUBMIT(cmd->is_support(x), cmd->get_submit_text(text, sizeof text, mode, x), cmd->set_mode_value(mode, x));
}

int viewvexor::_submit_SS(cmd_xSS *cmd, int mode, double x)
{
	VEXOR_SUBMIT(cmd->is_support(x), cmd->get_submit_text(text, sizeof text, mode, x), cmd->set_mode_value(mode, x));
}

int viewvexor::_submit_TP(cmd_xTP *cmd, int a, int b, int c, int d)
{
	VEXOR_SUBMIT(cmd->is_support(a, b, c, d), cmd->get_submit_text(text, sizeof text, a, b, c, d),
		     cmd->set_value(a, b, c, d));
}

// The stored value is read back by update_properties_pacecontrol, which takes 5 or 6 as pace
// control being on.
int viewvexor::_submit_GM(cmd_xGM *cmd, int v)
{
	VEXOR_SUBMIT(cmd->is_support(v), cmd->get_submit_text(text, sizeof text, v), cmd->set_value(v));
}

#undef VEXOR_SUBMIT

/* The old interface's line-scan parameter block: field operations. */

namespace {

bool requested(uint32_t request, uint32_t bit)
{
	return (request & bit) != 0;
}

} // namespace

// A field that was not requested returns 1 with v and done unchanged, so the caller learns from
// done, not from the return value, which fields were filled. The value is the one held by the
// command object; the camera is not asked.
int viewvexor::getex(const cmd_xlong1 *cmd, int32_t &v, uint32_t request, uint32_t &done, uint32_t bit)
{
	if (!requested(request, bit))
		return 1;
	v = cmd->get_value();
	done |= bit;
	return 1;
}

int viewvexor::getex(const cmd_xlong2 *cmd, int32_t &a, int32_t &b, uint32_t request, uint32_t &done, uint32_t bit)
{
	if (!requested(request, bit))
		return 1;
	a = cmd->get_value(0);
	b = cmd->get_value(1);
	done |= bit;
	return 1;
}

int viewvexor::getex(const cmd_xlong3 *cmd, int32_t &a, int32_t &b, int32_t &c, uint32_t request, uint32_t &done,
		     uint32_t bit)
{
	if (!requested(request, bit))
		return 1;
	a = cmd->get_value(0);
	b = cmd->get_value(1);
	c = cmd->get_value(2);
	done |= bit;
	return 1;
}

// The caller's two arrays must have room for all the ranges that get_range_value writes.
int viewvexor::getex(const cmd_xrangearray *cmd, int32_t &count, int32_t *starts, int32_t *ends, uint32_t request,
		     uint32_t &done, uint32_t bit)
{
	if (!requested(request, bit))
		return 1;
	count = cmd->get_count();
	cmd->get_range_value(starts, ends);
	done |= bit;
	return 1;
}

int viewvexor::getex_CM(const cmd_xCM *cmd, int32_t &mode, int32_t &value, uint32_t request, uint32_t &done,
			uint32_t bit)
{
	if (!requested(request, bit))
		return 1;
	mode = cmd->get_mode();
	value = cmd->get_value();
	done |= bit;
	return 1;
}

int viewvexor::getex_LS(const cmd_xLS *cmd, int32_t &mode, double &x, uint32_t request, uint32_t &done, uint32_t bit)
{
	if (!requested(request, bit))
		return 1;
	mode = cmd->get_mode();
	x = cmd->get_value();
	done |= bit;
	return 1;
}

// Unlike the other getters this one asks the camera first. If that fails, status and the done bit
// stay as they were and err.code is returned.
int viewvexor::getex_SR(cmd_xSR *cmd, int32_t &status, uint32_t request, uint32_t &done, uint32_t bit)
{
	if (!requested(request, bit))
		return 1;
	VEXOR_VIEWERR err = { 1 };
	if (!inquire_vexorcmd(err, cmd))
		return err.code;
	status = cmd->get_value();
	done |= bit;
	return 1;
}

// Serves fields that no command object holds. There is no request mask here, so the caller decides
// whether the bit is wanted.
int viewvexor::getex(int32_t &value, uint32_t &done, uint32_t bit)
{
	switch (bit) {
	case 0x10:
		value = get_PixelCount();
		break;
	case 0x20:
		value = sensor_kind;
		break;
	case 0x40:
		value = model_field3;
		break;
	case 0x80000000u:
		value = (int32_t)property_value(0x00400250, 0);
		break;
	default:
		break;
	}
	done |= bit;
	return 1;
}

// The call is pasted after the request test, so a field that was not requested sends nothing and
// returns 1. The done bit is set only when the result is not negative, and a failure goes back to
// the caller unchanged.
#define VEXOR_SETEX(call)                                                                                        \
	do {                                                                                                     \
		if (!requested(request, bit))                                                                    \
			return 1;                                                                                \
		const int r = (call);                                                                            \
		if (r >= 0)                                                                                      \
			done |= bit;                                                                             \
		return r;                                                                                        \
	} while (0)

int viewvexor::setex(cmd_xnoparam *cmd, uint32_t request, uint32_t &done, uint32_t bit)
{
	VEXOR_SETEX(_submit_noparam(cmd));
}

int viewvexor::setex(cmd_xlong1 *cmd, int v, uint32_t request, uint32_t &done, uint32_t bit)
{
	VEXOR_SETEX(_submit_long1(cmd, v));
}

int viewvexor::setex(cmd_xlong2 *cmd, int a, int b, uint32_t request, uint32_t &done, uint32_t bit)
{
	VEXOR_SETEX(_submit_long2(cmd, a, b));
}

int viewvexor::setex(cmd_xlong3 *cmd, int a, int b, int c, uint32_t request, uint32_t &done, uint32_t bit)
{
	VEXOR_SETEX(_submit_long3(cmd, a, b, c));
}

int viewvexor::setex(cmd_xrangearray *cmd, int count, const int32_t *starts, const int32_t *ends, uint32_t request,
		     uint32_t &done, uint32_t bit)
{
	VEXOR_SETEX(_submit_rangearray(cmd, count, starts, ends));
}

int viewvexor::setex_CM(cmd_xCM *cmd, int mode, int value, uint32_t request, uint32_t &done, uint32_t bit)
{
	VEXOR_SETEX(_submit_CM(cmd, mode, value));
}

#undef VEXOR_SETEX

/* The old interface's line-scan parameter block. */

int viewvexor::setgetparam(_ZELO_HDR_PARAM *block, int bytes, int kind)
{
	// The block's id is the 32-bit value at byte 4, hence the minimum of 8 bytes. A null or
	// shorter block keeps id 0 and falls through to the view base. Copying the bytes avoids any
	// demand on the block's alignment.
	int32_t id = 0;
	if (block != nullptr && bytes >= 8)
		memcpy(&id, reinterpret_cast<const char *>(block) + 4, sizeof id);
	if (id == PARAM_QUENDRAL) {
		if (kind == 1)
			setparam_Vexor(block, bytes);
		else if (kind == 2)
			getparam_Vexor(block, bytes);
		return 1;
	}
	return viewgrab::setgetparam(block, bytes, kind);
}

/* Stacked commands. */

int viewvexor::flush_stackedcmd()
{
	// A negative result ends the sequence. Flushes that were not reached keep their stacked flags,
	// so a later call can still send them.
	int r = flush_XTP_stack();
	if (r < 0)
		return r;
	r = flush_defectcorrect_stack();
	if (r < 0)
		return r;
	r = flush_XDF_stack();
	if (r < 0)
		return r;
	return flush_imagesize_stack();
}

int viewvexor::flush_XTP_stack()
{
	if (!(command.TP->flags2 & XCMD2_STACKED))
		return 1;
	const int output = (int)property_value(PROP_OUTPUTINTENSITY, 1) == 2 ? 1 : 0;
	// Both are preset because break_testpatternkind leaves them alone for kinds outside 2 to 11;
	// kind 1, for example, sends polarity 0 and pattern 0.
	int polarity = 0, pattern = 0;
	break_testpatternkind((int)property_value(PROP_TESTPATTERNKIND, 0), polarity, pattern);
	const int option = (int)property_value(PROP_TESTPATTERNOPTION, 0);
	_submit_TP(command.TP, output, polarity, pattern, option);
	command.TP->flags2 &= (uint8_t)~XCMD2_STACKED;
	return 1;
}

// Rewrites the camera's whole defect table from the properties. Up to three commands share the
// table, and those present are handled as one set.
int viewvexor::flush_defectcorrect_stack()
{
	xcommand *const defects[] = { command.BP, command.DP2, command.DP3 };
	int presentcount = 0;
	for (xcommand *d : defects) {
		if (!present(d))
			continue;
		presentcount++;
		// One present command without the flag ends the flush, so code that records a defect
		// setting has to flag all present ones for it to go out.
		if (!(d->flags2 & XCMD2_STACKED))
			return 1;
	}
	if (presentcount == 0)
		return 1;
	// Mode 1 leaves n at 0, so the loop below only clears the entries.
	const int mode = (int)property_value(PROP_DEFECTCORRECTMODE, 1);
	// The range of the first argument gives the camera's highest entry number, which is the bound
	// of the sending loop.
	int32_t min = 0, max = 0, step = 0;
	if (present(command.BP))
		command.BP->get_support_range(0, min, max, step);
	else if (present(command.DP2))
		command.DP2->get_support_range(0, min, max, step);
	else
		command.DP3->get_support_range(0, min, max, step);
	int n = 0;
	if (mode != 1) {
		n = (int)property_value(PROP_NUMBEROFDEFECTCORRECT, 0);
		if (n < 0)
			n = 0;
		// With 256 entries the last position id is 0x00471000 + 16 * 255 = 0x00471FF0, still
		// inside the array's own block of ids.
		if (n > 256)
			n = 256;
		for (int i = 0; i < n; i++) {
			// Two entries may not name the same position. The test runs before anything is sent,
			// so a refusal leaves the camera's table and the stacked flags as they were.
			for (int j = i + 1; j < n; j++) {
				if (property_value(PROP_DEFECTCORRECTHPOS + 16 * i, 0) ==
				    property_value(PROP_DEFECTCORRECTHPOS + 16 * j, 0))
					return ZELOERR_WRONGPROPERTYVALUE;
			}
		}
	}
	// Camera entries count from 1, property slots from 0. Each entry is first zeroed on every
	// present command, because its method may have changed: an entry moved from method 3 to 5
	// would otherwise stay active on BP as well as DP3.
	for (int i = 1; i <= max; i++) {
		if (present(command.BP))
			_submit_long2(command.BP, i, 0);
		if (present(command.DP2))
			_submit_long2(command.DP2, i, 0);
		if (present(command.DP3))
			_submit_long3(command.DP3, i, 0, 0);
		// Entries past the configured count stay cleared, which removes those left from a longer
		// list.
		if (mode == 1 || i > n)
			continue;
		const int position = (int)property_value(PROP_DEFECTCORRECTHPOS + 16 * (i - 1), 0);
		// Method 3 goes to BP. Method 4 goes to DP3 with a last argument of 0, or to DP2 where DP3
		// is absent. Method 5 goes to DP3 with 1. Any other method leaves the entry cleared.
		switch ((int)property_value(PROP_DEFECTCORRECTMETHOD + 16 * (i - 1), 0)) {
		case 3:
			_submit_long2(command.BP, i, position);
			break;
		case 4:
			if (present(command.DP3))
				_submit_long3(command.DP3, i, position, 0);
			else
				_submit_long2(command.DP2, i, position);
			break;
		case 5:
			_submit_long3(command.DP3, i, position, 1);
			break;
		default:
			break;
		}
	}
	for (xcommand *d : defects) {
		if (present(d))
			d->flags2 &= (uint8_t)~XCMD2_STACKED;
	}
	return 1;
}

// Does two things: it fits the line time to the pace profile, which happens whether or not DF is
// stacked, and it sends the profile entries, which happens only when DF is stacked.
int viewvexor::flush_XDF_stack()
{
	if (!present(command.DF))
		return 1;
	int n = (int)property_value(PROP_NUMBEROFPACECONTROL, 0);
	if (n < 0)
		n = 0;
	if (n > 256)
		n = 256;
	/* With pace control on, a line time as long as the shortest pace
	 * interval or longer goes down to one step below it before the
	 * entries go out. */
	double shortest = 100000;
	for (int i = 0; i < n; i++) {
		const double interval = property_value(PROP_PACECONTROLLINEINTERVAL + 16 * i, 0);
		if (interval < shortest)
			shortest = interval;
	}
	if ((int)property_value(PROP_PACECONTROLMODE, 1) != 1 && command.ET->get_value() >= shortest) {
		double min = 0, max = 0, step = 0;
		command.ET->get_support_range(min, max, step);
		// With a shortest interval of 0.0001 and a step of 0.000001 the new line time is 0.000099,
		// but never less than the command's minimum.
		const double e = shortest - step > min ? shortest - step : min;
		const int b = command.get_vertical_binning();
		const int lines = get_device_vsize() / (b > 0 ? b : 1);
		if (zelo_property *exposure = vexor_property(PROP_EXPOSURETIME)) {
			// The exposure setter expects the pixel exposure and, in sensor mode 4, divides it by
			// the same quotient of lines and binning. Multiplying by lines here makes it arrive
			// back at e. Using the setter also keeps the property in step with the camera.
			const int r = set_propertyvalue_exposure(exposure, lines * e);
			if (r < 0)
				return r;
		}
	}
	if (command.DF->flags2 & XCMD2_STACKED) {
		for (int i = 1; i <= n; i++) {
			const double interval = property_value(PROP_PACECONTROLLINEINTERVAL + 16 * (i - 1), 0);
			// The conversion cuts off a fraction of a tick: 10.8 becomes 10.
			const int ticks = (int)(interval * command.pixel_clock);
			_submit_long3(command.DF, i, (int)property_value(PROP_PACECONTROLLINECOUNT + 16 * (i - 1), 0),
				      ticks);
		}
		command.DF->flags2 &= (uint8_t)~XCMD2_STACKED;
	}
	return 1;
}

// Tells the grabber the frame size that results from binning and sensor mode. It has no stacked
// flag and runs on each flush, but only for camera type 5.
int viewvexor::flush_imagesize_stack()
{
	if (m_grabber == nullptr || m_grabber->get_cameratype() != 5)
		return 1;
	int width = command.sensor_width;
	int height = (int)property_value(PROP_IMAGEHEIGHT, 0);
	int h = 1, v = 1;
	const bool om = command.OM->is_supported();
	// With BG both binning factors come from the camera command, and OM values 1 to 6 double the
	// horizontal one: BG 2 with OM 3 gives h = 4, so a width of 4096 becomes 1024. Without BG a
	// non-zero OM halves the width and v stays 1.
	if (command.BG->is_supported()) {
		h = command.BG->get_value(0);
		v = command.BG->get_value(1);
		if (om && command.OM->get_value() >= 1 && command.OM->get_value() <= 6)
			h *= 2;
	} else {
		h = om && command.OM->get_value() != 0 ? 2 : 1;
	}
	// Both factors are divisors below, so zero or negative values are raised to 1.
	if (h < 1)
		h = 1;
	if (v < 1)
		v = 1;
	width /= h;
	// Sensor mode 1 replaces the width and height worked out so far. CAI supplies the area where
	// it is supported; otherwise the pixel count and 128 lines are used, so v = 4 gives a height
	// of 32.
	if (get_sensormode() == 1) {
		if (command.CAI->is_supported()) {
			width = command.CAI->get_H() / h;
			height = command.CAI->get_V() / v;
		} else {
			width = get_PixelCount() / h;
			height = 128 / v;
		}
	}
	ARPAPI_CAMERAINFO info;
	// The cleared structure makes the value at byte 52 read as 0 if the grabber does not fill it
	// in, and the subarray is then set with a height of 1.
	memset(&info, 0, sizeof info);
	m_grabber->arpapi_getcamerainfo(&info, 104);
	int32_t lines = 0;
	memcpy(&lines, (const char *)&info + 52, sizeof lines);
	m_grabber->arpapi_setbiningsubarrayex(1, 0, 0, 0, width, lines > 0 ? height : 1);
	return 1;
}
