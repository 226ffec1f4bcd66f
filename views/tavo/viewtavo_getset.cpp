/*
 * Get and set by request bits (the legacy parameter records), the
 * sub-array edge writers and the flush of stacked values before capture.
 */
#include "viewtavo.h"

#include <string.h>

#include "tavoclock.h"
#include "zeloerr.h"

namespace {

// TEXT_BYTES bounds one command text and its reply. RANGE_BYTES sizes the two buffers of the
// flush, which first serve the priority texts and are then reused, up to TEXT_BYTES only, for the
// range re-queries.
enum {
	TEXT_BYTES = 64,
	RANGE_BYTES = 256,
	RETRY_PAUSE_MS = 100,
};

// Separates a failed read or write on the line, after which the loops here pause and try again,
// from other failures. own_loop and the range re-query give up at once on those others.
int is_line_failure(int r)
{
	return r == ZELOERR_FAILREADCAMERA || r == ZELOERR_FAILWRITECAMERA;
}

} // namespace

/*
 * getex: the value (the pending one when held) into the caller's field.
 */

int viewtavo::getex(cmd_long *cmd, int &value, unsigned requested, unsigned &done, unsigned bit, unsigned bit2)
{
	// Either bit asks for the value, but only the first is reported: with bit 0x2 and bit2 0x4, a
	// request of 0x4 sets 0x2 in done. An unrequested value returns 1 with value and done
	// untouched, so a caller can run through a whole record and stop only at a negative result.
	if (!(requested & (bit | bit2)))
		return 1;
	if (!cmd->is_readable())
		return ZELOERR_NOTREADABLE;
	VIEWERR err = 1;
	// A volatile value is inquired again before it is handed out. When that fails, err carries the
	// reason, and neither the caller's field nor done has changed.
	if (cmd->is_volatile() && !inquire_tavocmd(err, cmd))
		return err;
	value = cmd->get_value();
	done |= bit;
	return 1;
}

int viewtavo::getex(cmd_real *cmd, double &value, unsigned requested, unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_readable())
		return ZELOERR_NOTREADABLE;
	VIEWERR err = 1;
	if (cmd->is_volatile() && !inquire_tavocmd(err, cmd))
		return err;
	value = cmd->get_value();
	done |= bit;
	return 1;
}

int viewtavo::getex(cmd_time *cmd, double &value, unsigned requested, unsigned &done, unsigned bit, unsigned bit2)
{
	if (!(requested & (bit | bit2)))
		return 1;
	if (!cmd->is_readable())
		return ZELOERR_NOTREADABLE;
	VIEWERR err = 1;
	if (cmd->is_volatile() && !inquire_tavocmd(err, cmd))
		return err;
	value = cmd->get_value();
	done |= bit;
	return 1;
}

int viewtavo::getex(cmd_char *cmd, int &letter, unsigned requested, unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_readable())
		return ZELOERR_NOTREADABLE;
	VIEWERR err = 1;
	if (cmd->is_volatile() && !inquire_tavocmd(err, cmd))
		return err;
	// The cast through unsigned char keeps letters from 0x80 up positive where char is signed:
	// 0xE9 comes out as 233, not -23.
	letter = (unsigned char)cmd->get_value();
	done |= bit;
	return 1;
}

int viewtavo::getex(cmd_text *cmd, char *buffer, int size, unsigned requested, unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_readable())
		return ZELOERR_NOTREADABLE;
	VIEWERR err = 1;
	if (cmd->is_volatile() && !inquire_tavocmd(err, cmd))
		return err;
	// Also keeps the size arithmetic below valid, since size - 1 as an unsigned number would be
	// huge for a size of 0.
	if (buffer == nullptr || size <= 0)
		return ZELOERR_INVALIDPARAM;
	const char *text = cmd->get_text() != nullptr ? cmd->get_text() : "";
	size_t n = strlen(text);
	// A long text is cut to leave room for the terminator: 10 characters into a size of 8 give 7
	// and the zero. The done bit is set all the same, so the caller is not told of the cut.
	if (n > (size_t)size - 1)
		n = (size_t)size - 1;
	memcpy(buffer, text, n);
	buffer[n] = '\0';
	done |= bit;
	return 1;
}

int viewtavo::getex(cmd_rgblong *cmd, int &a, int &b, int &c, unsigned requested, unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_readable())
		return ZELOERR_NOTREADABLE;
	VIEWERR err = 1;
	if (cmd->is_volatile() && !inquire_tavocmd(err, cmd))
		return err;
	cmd->get_value(a, b, c);
	done |= bit;
	return 1;
}

int viewtavo::getex(cmd_long *c1, cmd_long *c2, cmd_long *c3, int &a, int &b, int &c, unsigned requested,
		    unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!c1->is_readable())
		return ZELOERR_NOTREADABLE;
	// The first command stands for all three in the readable and volatile tests. The inquiries
	// finish before a, b or c is written, so a failure never leaves a mix of old and new values
	// with the caller.
	if (c1->is_volatile()) {
		VIEWERR err = 1;
		if (!inquire_tavocmd(err, c1) || !inquire_tavocmd(err, c2) || !inquire_tavocmd(err, c3))
			return err;
	}
	a = c1->get_value();
	b = c2->get_value();
	c = c3->get_value();
	done |= bit;
	return 1;
}

int viewtavo::getex(cmd_SAR *cmd, int &x, int &y, int &width, int &height, int &binning, unsigned requested,
		    unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_readable())
		return ZELOERR_NOTREADABLE;
	// The held rectangle is returned without an inquiry, even for a volatile command. The command
	// fills int32_t values, which are then copied to the caller's int fields.
	int32_t v[5] = {};
	cmd->get_value(v[0], v[1], v[2], v[3], v[4]);
	x = v[0];
	y = v[1];
	width = v[2];
	height = v[3];
	binning = v[4];
	done |= bit;
	return 1;
}

int viewtavo::getex(cmd_ADS *cmd, int &value, int &adjust, unsigned requested, unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_readable())
		return ZELOERR_NOTREADABLE;
	value = cmd->get_value();
	adjust = cmd->get_adjvalue();
	done |= bit;
	return 1;
}

/*
 * setex: the value submitted; done when the result is not negative.
 */

int viewtavo::setex(cmd_long *cmd, int value, unsigned requested, unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	const int r = _submit_long(cmd, value);
	// Results from 0 up count as done and are passed on unchanged, so a caller must test for a
	// negative result and not for 1.
	if (r >= 0)
		done |= bit;
	return r;
}

int viewtavo::setex(cmd_char *cmd, int letter, unsigned requested, unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	const int r = _submit_char(cmd, letter, 0);
	if (r >= 0)
		done |= bit;
	return r;
}

int viewtavo::setex(cmd_SAR *cmd, int x, int y, int width, int height, int binning, unsigned requested,
		    unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	const int r = _submit_SAR(cmd, x, y, width, height, binning);
	// Unlike the cmd_long setter, this one turns every result that is not negative into 1.
	if (r < 0)
		return r;
	done |= bit;
	return 1;
}

int viewtavo::setex(cmd_ADS *cmd, int value, int adjust, unsigned requested, unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	const int previous = cmd->get_adjvalue();
	// _submit_long takes the value alone, so the adjust has to be in the command before the call.
	// If the submit fails, the previous adjust is put back, so that the command does not keep one
	// that belongs to a refused value.
	cmd->set_adjvalue(adjust);
	const int r = _submit_long(cmd, value);
	if (r < 0) {
		cmd->set_adjvalue(previous);
		return r;
	}
	done |= bit;
	return r;
}

int viewtavo::setex(cmd_long *c1, cmd_long *c2, cmd_long *c3, int a, int b, int c, unsigned requested,
		    unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!c1->is_settable())
		return ZELOERR_NOTWRITABLE;
	int r = _submit_long(c1, a);
	// Each submit runs only if the one before succeeded. The bit covers the three as a group: if
	// the second fails, the first has already been submitted, yet done stays clear.
	if (r >= 0)
		r = _submit_long(c2, b);
	if (r >= 0)
		r = _submit_long(c3, c);
	if (r >= 0)
		done |= bit;
	return r;
}

namespace {

/* The own loop of the real, time and text setters: up to tries exchanges
 * with check_response; a failure other than the line's stops. */
template <typename EXCHANGE>
int own_loop(command *cmd, EXCHANGE exchange, int &last)
{
	// This is what the caller gets when get_tries() is 0 and no exchange takes place.
	last = ZELOERR_WRONGHANDSHAKE;
	for (int i = 0; i < cmd->get_tries(); i++) {
		char reply[TEXT_BYTES];
		const int r = exchange(reply, (int)sizeof(reply));
		if (r < 0) {
			last = r;
			// The pause before the next try is left to the exchange callback. With 3 tries, a read
			// failure, then a refused reply, then an accepted one still give 1.
			if (is_line_failure(r))
				continue;
			return r;
		}
		const int c = cmd->check_response(reply);
		if (c == 1)
			return 1;
		// A reply that check_response does not accept is tried again without a pause, and its code
		// is returned if no later try does better.
		last = c;
	}
	return last;
}

} // namespace

int viewtavo::setex(cmd_real *cmd, double value, unsigned requested, unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	// Nothing needs sending, which counts as done: the bit is set, but the command is not marked
	// as updated.
	if (!cmd->check_submit(value)) {
		done |= bit;
		return 1;
	}
	char text[TEXT_BYTES];
	const int t = cmd->get_submit_text(text, sizeof(text), value);
	if (t < 0)
		return t;
	int last = 0;
	const int r = own_loop(cmd,
			       [&](char *reply, int size) {
				       const int x = sendrecv(tavocmd.get_timeout(cmd),
							      (cmd->get_exchange() & COMMAND_EXCHANGE_RESETTIMING) != 0,
							      text, reply, size);
				       // The pause sits in the callback, so it also follows a line failure on the
				       // last try.
				       if (is_line_failure(x))
					       tavocmd.clocksource->sleep(RETRY_PAUSE_MS);
				       return x;
			       },
			       last);
	// own_loop gives 1 only for an accepted reply. Until then the command keeps its old value, so
	// a failed set does not change what getex returns.
	if (r != 1)
		return r;
	cmd->set_value(value);
	done |= bit;
	mark_updated(cmd);
	return r;
}

int viewtavo::setex(cmd_time *cmd, double value, unsigned requested, unsigned &done, unsigned bit, unsigned bit2)
{
	// Folds the two request bits into the one that the cmd_real setter tests: with bit 0x2 and
	// bit2 0x4, a request of 0x4 is passed on as 0x2. The cast selects that overload, and done
	// reports the first bit only.
	return setex(static_cast<cmd_real *>(cmd), value, (requested & (bit | bit2)) ? bit : 0, done, bit);
}

int viewtavo::setex(cmd_text *cmd, const char *value, unsigned requested, unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	if (!cmd->check_submit(value)) {
		done |= bit;
		return 1;
	}
	char text[TEXT_BYTES];
	const int t = cmd->get_submit_text(text, sizeof(text), value);
	if (t < 0)
		return t;
	int last = 0;
	// Same course as the cmd_real setter: one text is built, sent again on each try, and the new
	// string is stored only after acceptance.
	const int r = own_loop(cmd,
			       [&](char *reply, int size) {
				       const int x = sendrecv(tavocmd.get_timeout(cmd),
							      (cmd->get_exchange() & COMMAND_EXCHANGE_RESETTIMING) != 0,
							      text, reply, size);
				       if (is_line_failure(x))
					       tavocmd.clocksource->sleep(RETRY_PAUSE_MS);
				       return x;
			       },
			       last);
	if (r != 1)
		return r;
	cmd->set_text_safely(value);
	done |= bit;
	mark_updated(cmd);
	return r;
}

int viewtavo::setex(cmd_noparam *cmd, unsigned requested, unsigned &done, unsigned bit)
{
	if (!(requested & bit))
		return 1;
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	char text[TEXT_BYTES];
	const int t = cmd->get_submit_text(text, sizeof(text));
	if (t < 0)
		return t;
	/* A refused exchange of a no-parameter command is tried again at once. */
	int last = ZELOERR_WRONGHANDSHAKE;
	// Does not use own_loop, because here every failure leads to another try, not only a line
	// failure. Only a line failure adds the pause.
	for (int i = 0; i < cmd->get_tries(); i++) {
		char reply[TEXT_BYTES];
		const int x = sendrecv(tavocmd.get_timeout(cmd), (cmd->get_exchange() & COMMAND_EXCHANGE_RESETTIMING) != 0,
				       text, reply, sizeof(reply));
		if (x < 0) {
			last = x;
			if (is_line_failure(x))
				tavocmd.clocksource->sleep(RETRY_PAUSE_MS);
			continue;
		}
		last = cmd->check_response(reply);
		if (last == 1) {
			done |= bit;
			mark_updated(cmd);
			return 1;
		}
	}
	return last;
}

/*
 * Sub-array edges.
 */

int viewtavo::setex_subarray_horz(int offset, int width, unsigned requested, unsigned &done, unsigned offsetbit,
				  unsigned widthbit)
{
	const int wantoffset = (requested & offsetbit) != 0;
	const int wantwidth = (requested & widthbit) != 0;
	if (!wantoffset && !wantwidth)
		return 1;
	// Both edges are tested before either is sent, so an unwritable width cannot leave the offset
	// already moved.
	if (wantoffset && !tavocmd.is_SHO_writable())
		return ZELOERR_NOTWRITABLE;
	if (wantwidth && !tavocmd.is_SHW_writable())
		return ZELOERR_NOTWRITABLE;
	if (!wantwidth)
		return setex(&tavocmd.SHO, offset, requested, done, offsetbit);
	if (!wantoffset)
		return setex(&tavocmd.SHW, width, requested, done, widthbit);
	/* A shrinking width goes first, so that the camera never holds an
	 * offset and width past the sensor. */
	int r;
	// On a sensor 2048 wide, going from offset 0, width 2048 to offset 1024, width 1024 passes
	// through 0 + 1024 when width goes first; offset first would reach 1024 + 2048 = 3072. For an
	// equal or growing width the offset goes first, since the new offset plus the old width cannot
	// exceed the new pair.
	if (width < tavocmd.SHW.get_value()) {
		r = setex(&tavocmd.SHW, width, requested, done, widthbit);
		if (r >= 0)
			r = setex(&tavocmd.SHO, offset, requested, done, offsetbit);
	} else {
		r = setex(&tavocmd.SHO, offset, requested, done, offsetbit);
		if (r >= 0)
			r = setex(&tavocmd.SHW, width, requested, done, widthbit);
	}
	return r;
}

int viewtavo::setex_subarray_vert(int offset, int height, unsigned requested, unsigned &done, unsigned offsetbit,
				  unsigned heightbit)
{
	const int wantoffset = (requested & offsetbit) != 0;
	const int wantheight = (requested & heightbit) != 0;
	if (!wantoffset && !wantheight)
		return 1;
	if (!wantheight)
		return setex(&tavocmd.SVO, offset, requested, done, offsetbit);
	if (!wantoffset)
		return setex(&tavocmd.SVW, height, requested, done, heightbit);
	int r;
	// Same order rule as for the horizontal edges. On 2048 lines, going from 0 and 2048 to 512 and
	// 1024 with the offset first would reach 2560.
	if (height < tavocmd.SVW.get_value()) {
		r = setex(&tavocmd.SVW, height, requested, done, heightbit);
		if (r >= 0)
			r = setex(&tavocmd.SVO, offset, requested, done, offsetbit);
	} else {
		r = setex(&tavocmd.SVO, offset, requested, done, offsetbit);
		if (r >= 0)
			r = setex(&tavocmd.SVW, height, requested, done, heightbit);
	}
	return r;
}

int viewtavo::set_subarray_sar(int x, int y, int width, int height, int binning)
{
	cmd_SAR *cmd = &tavocmd.SAR;
	if (!cmd->is_settable())
		return ZELOERR_NOTWRITABLE;
	// A rectangle that needs no sending is a success without an exchange.
	if (!cmd->check_submit(x, y, width, height, binning))
		return 1;
	char text[TEXT_BYTES];
	const int t = cmd->get_submit_text(text, sizeof(text), x, y, width, height, binning);
	if (t < 0)
		return t;
	VIEWERR err = 1;
	// Anything but 1 leaves the held rectangle as it was, and err carries the reason.
	if (exchange_checked(err, cmd, text, (cmd->get_exchange() & COMMAND_EXCHANGE_RESETTIMING) != 0, 1, 0, 0) != 1)
		return err;
	cmd->set_value(x, y, width, height, binning);
	mark_updated(cmd);
	return 1;
}

/*
 * The flush of stacked values before capture.
 */

int viewtavo::flush_tavocmd()
{
	// The multi-line region goes out ahead of the other stacked values, and its failure ends the
	// flush before any of them is sent.
	if (tavocmd.MBS.is_pending()) {
		const int r = set_multiline_region();
		if (r < 0)
			return r;
	}

	char text[RANGE_BYTES];
	char reply[RANGE_BYTES];
	// These texts go straight to the grabber. Only a negative result stops the flush; the reply
	// text is not examined.
	while (tavocmd.get_priorty_stacked_command(text, sizeof(text)) > 0) {
		const int r = sendrecvcomm_text(m_commgrabber, 0, reply, sizeof(reply), text, port_suffix);
		if (r < 0)
			return r;
	}

	// Remembers that the capture mode letter went through the loop below, which the two resend
	// steps at the end depend on.
	int smd_sent = 0;
	tavocmd.update_stacked_command();
	command *cmd = nullptr;
	while (tavocmd.get_stacked_command(cmd) > 0 && cmd != nullptr) {
		int r = 1;
		switch (cmd->get_cmdtype()) {
		case CMDTYPE_CHAR: {
			cmd_char *c = static_cast<cmd_char *>(cmd);
			/* The stacked letter itself: an idle capture mode reads back
			 * as the letter it keeps for the next start, and that is the
			 * one the stacked letter replaces. */
			r = _submit_char(c, c->is_pending() ? c->get_stackvalue() : c->get_value(), 0);
			if (c == &tavocmd.SMD)
				smd_sent = 1;
			break;
		}
		case CMDTYPE_LONG: {
			cmd_long *l = static_cast<cmd_long *>(cmd);
			r = _submit_long(l, l->get_value());
			break;
		}
		case CMDTYPE_SAR: {
			cmd_SAR *s = static_cast<cmd_SAR *>(cmd);
			int32_t v[5] = {};
			s->get_value(v[0], v[1], v[2], v[3], v[4]);
			r = _submit_SAR(s, v[0], v[1], v[2], v[3], v[4]);
			break;
		}
		case CMDTYPE_MBS:
			r = _submit_MBS(static_cast<cmd_MBS *>(cmd));
			break;
		// Other command types send nothing here, but their marks are still cleared below, so the
		// loop moves on.
		default:
			break;
		}
		if (r < 0) {
			/* A pending value the command does not take was refused
			 * before anything went out: it is reported once and dropped,
			 * or every later flush (and capture) would be refused for
			 * it until the camera is opened again. */
			if (r == ZELOERR_INVALIDPARAM)
				cmd->remove_exchange(COMMAND_EXCHANGE_PENDING);
			return r;
		}
		/* A submit that neither sent the command nor cleared it (nothing
		 * to send, or the idle capture mode kept the letter for the next
		 * start) has taken it all the same: handed out again, it would
		 * keep the flush turning for ever. */
		cmd->remove_exchange(COMMAND_EXCHANGE_PENDING | COMMAND_EXCHANGE_FORCED);
		tavocmd.update_stacked_command();
		// Cleared so that the loop test cannot pass on a command left over from the previous turn.
		cmd = nullptr;
	}

	/* A range re-query refused on every try keeps its mark for the next
	 * flush, and this flush goes on. */
	command *requery = nullptr;
	while (tavocmd.get_stacked_command_to_queryrange(requery) > 0 && requery != nullptr) {
		if (requery->get_queryrange_text(text, TEXT_BYTES) <= 0)
			break;
		int accepted = 0;
		for (int i = 0; i < requery->get_tries() && !accepted; i++) {
			const int r = sendrecv(tavocmd.get_timeout(requery), 0, text, reply, TEXT_BYTES);
			if (r < 0) {
				if (!is_line_failure(r))
					break;
				tavocmd.clocksource->sleep(RETRY_PAUSE_MS);
				continue;
			}
			const char *cursor = reply;
			accepted = requery->interpret_queryrange_response(cursor) == 1;
		}
		// Leaves the outer loop as well: the mark is still set, so asking again could hand out the
		// same command without end. Re-queries behind it wait for the next flush too.
		if (!accepted)
			break;
		requery->remove_textbits(COMMAND_TEXT_VIEWMARK);
		requery = nullptr;
	}

	// FBL goes out on its own after the loop, and only while AMD is 'N'. Otherwise it stays
	// pending for a later flush.
	if (tavocmd.FBL.is_pending() && tavocmd.AMD.is_same('N')) {
		const int r = _submit_long(&tavocmd.FBL, tavocmd.FBL.get_value());
		if (r < 0)
			return r;
	}

	if (tavocmd.optflags9 & OPTFLAGS9_RESEND_HLN) {
		cmd_long &hln = tavocmd.HLN;
		// After a mode letter, an HLN whose held and camera values differ is marked for sending.
		// With 10 held and a camera value of 12, and nothing pending, the value submitted below is
		// 12.
		if (smd_sent && !hln.is_pending() && !hln.is_forced() && hln.get_value() != hln.get_cameravalue())
			hln.add_exchange(COMMAND_EXCHANGE_FORCED);
		if (hln.is_forced() || hln.is_pending()) {
			const int value = hln.is_pending() ? hln.get_stackvalue() : hln.get_cameravalue();
			int32_t min = 0, max = 0, step = 0;
			// The value is submitted only if a range is known and contains it. The result is
			// ignored, so HLN cannot make the flush fail.
			if (hln.get_support_range(min, max, step) && value >= min && value <= max)
				_submit_long(&hln, value);
		}
	}

	if ((tavocmd.optflags10 & OPTFLAGS10_RESEND_SUBARRAY) && smd_sent && tavocmd.SMD.get_value() == 'A') {
		cmd_long *edges[] = { &tavocmd.SHO, &tavocmd.SHW, &tavocmd.SVO, &tavocmd.SVW };
		// All four edges are marked before the first is submitted. The camera values are sent, not
		// the held ones, and a failed edge neither stops the others nor fails the flush.
		for (cmd_long *e : edges)
			e->add_exchange(COMMAND_EXCHANGE_FORCED);
		for (cmd_long *e : edges)
			_submit_long(e, e->get_cameravalue());
	}
	return 1;
}
