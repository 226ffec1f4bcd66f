/*
 * The legacy parameter records served: the view's setgetparam picks the
 * record by its id, then one loop serves its fields through the
 * request-bit get and set. A record smaller than its size is ignored; a
 * field that cannot be served keeps its done bit clear (done bits are only
 * ever added). The colour camera's exposure and white-balance steps and
 * the mode pair of the TAVOERSP1 are the record's own.
 */
#include "viewtavo.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "viewtavo_param.h"
#include "zelobase.h"
#include "zeloerr.h"

namespace {

// The literal is above the int32 range, so the cast wraps it to the negative number that a signed
// record id holds; without it the comparisons with `record.id` would mix signs.
const int32_t ID_K5006 = (int32_t)0xC00181EC;

int32_t read_int(const uint8_t *record, int offset)
{
	// Copied bytewise, so a field may sit at an offset that is not aligned for its type. The
	// caller has already checked that the field ends inside the record.
	int32_t v;
	memcpy(&v, record + offset, sizeof(v));
	return v;
}

void write_int(uint8_t *record, int offset, int32_t v)
{
	memcpy(record + offset, &v, sizeof(v));
}

double read_double(const uint8_t *record, int offset)
{
	double v;
	memcpy(&v, record + offset, sizeof(v));
	return v;
}

void write_double(uint8_t *record, int offset, double v)
{
	memcpy(record + offset, &v, sizeof(v));
}

/* Bytes a field takes in its record. */
int field_bytes(const TAVOPARAM_FIELD &f)
{
	switch (f.kind) {
	case TAVOPARAM_SECONDS:
	case TAVOPARAM_REAL:
	case TAVOPARAM_HEDGES:
	case TAVOPARAM_VEDGES:
	case TAVOPARAM_ADS:
	case TAVOPARAM_TEXT8:
		return 8;
	case TAVOPARAM_TRIPLE:
		return 12;
	case TAVOPARAM_SAR:
		return 20;
	// Actions own no bytes, so the size check in serve_param tests nothing but their offset. Their
	// work is triggered by the request bit.
	case TAVOPARAM_ACTION:
	case TAVOPARAM_LETTERACTION:
		return 0;
	// Letters, integers, the gain, the ERSP1 mode and the 4-byte text all take one 32-bit word.
	default:
		return 4;
	}
}

// Gives null when the slot is empty or holds a command of another class. The callers then skip the
// field, which leaves its done bit clear instead of sending a value to the wrong kind of command.
template <typename T> T *as(command *cmd)
{
	return dynamic_cast<T *>(cmd);
}

} // namespace

// A null block, or an id missing from this view's own id list, goes to the base class. A listed id
// returns 1 whatever its fields did, so the caller learns the outcome from the done bits in the
// block.
int viewtavo::setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode)
{
	if (block == nullptr)
		return viewgrab::setgetparam(block, bytes, mode);
	int listed = 0;
	for (int i = 0; i < m_paramidcount && !listed; i++)
		listed = m_paramids[i] == (int32_t)block->id;
	if (!listed)
		return viewgrab::setgetparam(block, bytes, mode);
	// The table ends with a row whose `fields` is null, and the search relies on that row to stop.
	// A listed id without a row is answered with 1 and nothing served.
	const TAVOPARAM_RECORD *record = tavoparam_records;
	while (record->fields != nullptr && record->id != (int32_t)block->id)
		record++;
	if (record->fields == nullptr)
		return 1;
	// Set comes before get, so mode 3 writes the requested fields and then reads them back into
	// the same block.
	if (mode & 1)
		serve_param(*record, block, bytes, 1);
	if (mode & 2)
		serve_param(*record, block, bytes, 0);
	return 1;
}

// Serves one direction of one record: checks the size, picks the fields that this direction
// serves, orders them for a set, and hands them one by one to set_param_field or get_param_field.
void viewtavo::serve_param(const TAVOPARAM_RECORD &record, _ZELO_HDR_PARAM *block, int bytes, int set)
{
	/* A negative size is too small too. */
	if (bytes < 0 || bytes < (set ? record.size : record.getsize))
		return;
	const int64_t size = bytes;
	uint8_t *base = reinterpret_cast<uint8_t *>(block);
	const unsigned requested = (unsigned)block->inputflag;
	// Starts from the bits already in the block, so the get half of a mode 3 call adds to what the
	// set half reported.
	unsigned done = (unsigned)block->outputflag;

	// These steps read the record up to byte 111 (the int at offset 108) without a size test of
	// their own, so the size listed for this record must cover that.
	if (set && record.id == ID_K5006)
		setparam_K5006_first(base, requested, done);

	std::vector<const TAVOPARAM_FIELD *> fields;
	for (const TAVOPARAM_FIELD *f = record.fields; f->kind != TAVOPARAM_NONE; f++) {
		if ((f->served & (set ? TAVOPARAM_SET : TAVOPARAM_GET)) == 0)
			continue;
		// A field must fit whole. With 40 bytes, an 8-byte field at offset 32 ends at 40 and is
		// served, while one at offset 36 ends at 44 and is skipped. This is how a get serves a
		// block shorter than the full record.
		if (f->offset + field_bytes(*f) > size)
			continue;
		fields.push_back(f);
	}
	// Ranks and offsets share one scale: a field with rank 20 is sent after one at offset 16 and
	// before one at offset 24. The sort is stable, so equal keys keep the table's order. A get
	// needs no order and follows the table.
	if (set)
		std::stable_sort(fields.begin(), fields.end(), [](const TAVOPARAM_FIELD *a, const TAVOPARAM_FIELD *b) {
			return (a->rank ? a->rank : a->offset) < (b->rank ? b->rank : b->offset);
		});
	for (const TAVOPARAM_FIELD *f : fields) {
		if (set)
			set_param_field(*f, base, requested, done);
		else
			get_param_field(*f, base, requested, done);
	}

	// Runs after the fields, so the refresh works on the gains this call may just have set. Bit
	// 0x20000000 widens the refresh to the binnings and has no effect without 0x10000000.
	if (set && record.id == ID_K5006 && (requested & 0x10000000)) {
		if (requested & 0x20000000) {
			refresh_K5006YGW(1);
			done |= 0x10000000 | 0x20000000;
		} else {
			refresh_K5006YGW(0);
			done |= 0x10000000;
		}
	}
	block->outputflag = (int32_t)done;
}

// Sends one field to its command. In most kinds the request bit is passed down to `setex` along
// with the value, and the done bit is collected through `done`.
void viewtavo::set_param_field(const TAVOPARAM_FIELD &f, uint8_t *base, unsigned requested, unsigned &done)
{
	// The slot is looked up before the kind is known, so even rows that ignore it, such as SAR and
	// ADS, need a valid index here.
	command *cmd = tavocmd.cmdtable[f.slot];
	const int at = f.offset;
	switch (f.kind) {
	case TAVOPARAM_LETTER:
		if (auto *c = as<cmd_char>(cmd))
			setex(c, read_int(base, at), requested, done, f.bit);
		break;
	case TAVOPARAM_INT:
		if (auto *c = as<cmd_long>(cmd))
			setex(c, read_int(base, at), requested, done, f.bit);
		break;
	case TAVOPARAM_SECONDS:
		// A time command takes both request bits. A real command has room for one, so either bit
		// is folded into `f.bit`: a request with `also` alone still sends the value, and `f.bit`
		// is the one reported.
		if (auto *c = as<cmd_time>(cmd))
			setex(c, read_double(base, at), requested, done, f.bit, f.also);
		else if (auto *r = as<cmd_real>(cmd))
			setex(r, read_double(base, at), (requested & (f.bit | f.also)) ? f.bit : 0, done, f.bit);
		break;
	case TAVOPARAM_REAL:
		if (auto *c = as<cmd_real>(cmd))
			setex(c, read_double(base, at), requested, done, f.bit);
		break;
	case TAVOPARAM_TEXT4:
	case TAVOPARAM_TEXT8: {
		// One byte less than the field is copied into a zeroed buffer, so the text ends with a
		// null even if the caller filled the whole field: 3 characters of 4, or 7 of 8.
		char text[8] = {};
		memcpy(text, base + at, (size_t)field_bytes(f) - 1);
		if (auto *c = as<cmd_text>(cmd))
			setex(c, text, requested, done, f.bit);
		break;
	}
	case TAVOPARAM_HEDGES:
		// `f.bit` stands for the offset at `at` and `f.also` for the size in the next word, so one
		// edge can be requested without the other.
		setex_subarray_horz(read_int(base, at), read_int(base, at + 4), requested, done, f.bit, f.also);
		break;
	case TAVOPARAM_VEDGES:
		setex_subarray_vert(read_int(base, at), read_int(base, at + 4), requested, done, f.bit, f.also);
		break;
	case TAVOPARAM_GAIN: {
		// The same choice is made in get_param_field; the two must agree, or a gain would be
		// written to one command and read from the other.
		command *gain = tavocmd.SSP.is_readable() && tavocmd.SSP.is_same('H') ? cmd : tavocmd.cmdtable[f.slot2];
		if (auto *c = as<cmd_long>(gain))
			setex(c, read_int(base, at), requested, done, f.bit);
		break;
	}
	case TAVOPARAM_SAR:
		setex(&tavocmd.SAR, read_int(base, at), read_int(base, at + 4), read_int(base, at + 8),
		      read_int(base, at + 12), read_int(base, at + 16), requested, done, f.bit);
		break;
	case TAVOPARAM_ADS:
		setex(&tavocmd.ADS, read_int(base, at), read_int(base, at + 4), requested, done, f.bit);
		break;
	case TAVOPARAM_TRIPLE: {
		auto *a = as<cmd_long>(cmd), *b = as<cmd_long>(tavocmd.cmdtable[f.slot2]),
		     *c = as<cmd_long>(tavocmd.cmdtable[f.slot3]);
		if (a && b && c)
			setex(a, b, c, read_int(base, at), read_int(base, at + 4), read_int(base, at + 8), requested,
			      done, f.bit);
		break;
	}
	case TAVOPARAM_ACTION:
		if (auto *c = as<cmd_noparam>(cmd))
			setex(c, requested, done, f.bit);
		break;
	case TAVOPARAM_LETTERACTION:
		if (auto *c = as<cmd_char>(cmd))
			setex(c, (int)f.also, requested, done, f.bit);
		break;
	case TAVOPARAM_ERSP1MODE: {
		if (!(requested & f.bit))
			break;
		// Indexed by the mode: mode 1 sends 'F' to the first command and 'L' to the second. The
		// get below turns the letters back into the mode, so a change here needs one there.
		static const char pairs[3][2] = { { 'F', 'N' }, { 'F', 'L' }, { 'O', 'A' } };
		const int32_t m = read_int(base, at);
		if (m < 0 || m > 2)
			break;
		auto *fmd = as<cmd_char>(cmd), *smd = as<cmd_char>(tavocmd.cmdtable[f.slot2]);
		if (fmd == nullptr || smd == nullptr)
			break;
		const int r1 = _submit_char(fmd, pairs[m][0], 0);
		const int r2 = _submit_char(smd, pairs[m][1], 0);
		// Both letters are sent even if the first is refused, but the field counts as done when
		// both were accepted.
		if (r1 >= 0 && r2 >= 0)
			done |= f.bit;
		break;
	}
	case TAVOPARAM_NONE:
		break;
	}
}

// Mirrors set_param_field. Apart from texts, values are read into locals with a separate `got`
// mask and copied to the record once the bit is confirmed, so a failed read leaves the caller's
// bytes as they were.
void viewtavo::get_param_field(const TAVOPARAM_FIELD &f, uint8_t *base, unsigned requested, unsigned &done)
{
	command *cmd = tavocmd.cmdtable[f.slot];
	const int at = f.offset;
	switch (f.kind) {
	case TAVOPARAM_LETTER: {
		int v = 0;
		unsigned got = 0;
		auto *c = as<cmd_char>(cmd);
		if (c && getex(c, v, requested, got, f.bit) >= 0 && (got & f.bit)) {
			write_int(base, at, v);
			done |= f.bit;
		}
		break;
	}
	case TAVOPARAM_INT:
	case TAVOPARAM_GAIN: {
		command *from = cmd;
		if (f.kind == TAVOPARAM_GAIN && !(tavocmd.SSP.is_readable() && tavocmd.SSP.is_same('H')))
			from = tavocmd.cmdtable[f.slot2];
		auto *c = as<cmd_long>(from);
		int v = 0;
		unsigned got = 0;
		if (c && getex(c, v, requested, got, f.bit, f.also) >= 0 && (got & f.bit)) {
			write_int(base, at, v);
			done |= f.bit;
		}
		break;
	}
	case TAVOPARAM_SECONDS:
	case TAVOPARAM_REAL: {
		double v = 0;
		unsigned got = 0;
		if (auto *t = as<cmd_time>(cmd))
			getex(t, v, requested, got, f.bit, f.also);
		else if (auto *r = as<cmd_real>(cmd))
			getex(r, v, (requested & (f.bit | f.also)) ? f.bit : 0, got, f.bit);
		if (got & f.bit) {
			write_double(base, at, v);
			done |= f.bit;
		}
		break;
	}
	case TAVOPARAM_TEXT4:
	case TAVOPARAM_TEXT8:
		if (auto *c = as<cmd_text>(cmd))
			getex(c, reinterpret_cast<char *>(base + at), field_bytes(f), requested, done, f.bit);
		break;
	case TAVOPARAM_HEDGES:
	case TAVOPARAM_VEDGES: {
		// The size command is taken from the slot right after the offset's, not from `slot2`, so
		// the two must stay neighbours in the command table.
		command *second = tavocmd.cmdtable[f.slot + 1];
		auto *o = as<cmd_long>(cmd), *w = as<cmd_long>(second);
		int v = 0;
		unsigned got = 0;
		if (o && getex(o, v, requested, got, f.bit, 0) >= 0 && (got & f.bit)) {
			write_int(base, at, v);
			done |= f.bit;
		}
		// Cleared so that the offset's result cannot be taken for the size's; each half reports
		// its own bit.
		got = 0;
		if (w && getex(w, v, requested, got, f.also, 0) >= 0 && (got & f.also)) {
			write_int(base, at + 4, v);
			done |= f.also;
		}
		break;
	}
	case TAVOPARAM_SAR: {
		int v[5] = {};
		unsigned got = 0;
		if (getex(&tavocmd.SAR, v[0], v[1], v[2], v[3], v[4], requested, got, f.bit) >= 0 && (got & f.bit)) {
			for (int i = 0; i < 5; i++)
				write_int(base, at + 4 * i, v[i]);
			done |= f.bit;
		}
		break;
	}
	case TAVOPARAM_ADS: {
		int v = 0, adj = 0;
		unsigned got = 0;
		if (getex(&tavocmd.ADS, v, adj, requested, got, f.bit) >= 0 && (got & f.bit)) {
			write_int(base, at, v);
			write_int(base, at + 4, adj);
			done |= f.bit;
		}
		break;
	}
	case TAVOPARAM_TRIPLE: {
		auto *a = as<cmd_long>(cmd), *b = as<cmd_long>(tavocmd.cmdtable[f.slot2]),
		     *c = as<cmd_long>(tavocmd.cmdtable[f.slot3]);
		int v[3] = {};
		unsigned got = 0;
		if (a && b && c && getex(a, b, c, v[0], v[1], v[2], requested, got, f.bit) >= 0 && (got & f.bit)) {
			for (int i = 0; i < 3; i++)
				write_int(base, at + 4 * i, v[i]);
			done |= f.bit;
		}
		break;
	}
	case TAVOPARAM_ERSP1MODE: {
		if (!(requested & f.bit))
			break;
		auto *fmd = as<cmd_char>(cmd), *smd = as<cmd_char>(tavocmd.cmdtable[f.slot2]);
		if (fmd == nullptr || smd == nullptr)
			break;
		// The first letter decides mode 2, then the second tells 1 from 0. Any pair that matches
		// neither reads as mode 0.
		write_int(base, at, fmd->get_value() == 'O' ? 2 : smd->get_value() == 'L' ? 1 : 0);
		done |= f.bit;
		break;
	}
	case TAVOPARAM_ACTION:
	case TAVOPARAM_LETTERACTION:
	case TAVOPARAM_NONE:
		break;
	}
}

/*
 * The colour camera's own steps.
 */

void viewtavo::setparam_K5006_first(uint8_t *base, unsigned requested, unsigned &done)
{
	/* Output mode and data bits: leaving the 'P' mode, the bits first. */
	const int omd = read_int(base, 108);
	// The test needs the mode change to be requested, since `omd` is read from the record whether
	// or not the caller filled it in.
	const bool bits_first = (requested & 0x80000) && omd != 'P' && tavocmd.OMD.get_value() == 'P';
	if (bits_first)
		setex(&tavocmd.ADS, read_int(base, 16), read_int(base, 20), requested, done, 0x1);
	setex(&tavocmd.OMD, omd, requested, done, 0x80000);
	if (!bits_first)
		setex(&tavocmd.ADS, read_int(base, 16), read_int(base, 20), requested, done, 0x1);

	/* The three exposures, submitted together or one by one. */
	int v[3];
	// Flag 0x01 remembers that the exposures last went out through MST, so the current values are
	// taken from the command that really holds them.
	if (tavocmd.optflags6 & 0x01) {
		for (int i = 0; i < 3; i++)
			v[i] = tavocmd.MST.get_value(i);
	} else {
		v[0] = tavocmd.SHT_R.get_value();
		v[1] = tavocmd.SHT_G.get_value();
		v[2] = tavocmd.SHT_B.get_value();
	}
	static const unsigned colourbits[3] = { 0x2, 0x4, 0x8 };
	for (int i = 0; i < 3; i++) {
		// A colour's own bit replaces just that colour, while 0x10 or 0x20 replaces all three.
		// With 0x2 alone, v[0] comes from offset 24 and the other two keep their current values.
		if (requested & (colourbits[i] | 0x10 | 0x20))
			v[i] = read_int(base, 24 + 4 * i);
	}
	const int use_mst = (tavocmd.optflags6 & 0x02) || tavocmd.is_triggersource_internal();
	int r;
	if (use_mst) {
		r = _submit_rgblong(&tavocmd.MST, v[0], v[1], v[2]);
	} else {
		// The single commands stop at the first refusal, and then neither the flag nor the done
		// bits change.
		r = _submit_long(&tavocmd.SHT_R, v[0]);
		if (r >= 0)
			r = _submit_long(&tavocmd.SHT_G, v[1]);
		if (r >= 0)
			r = _submit_long(&tavocmd.SHT_B, v[2]);
	}
	if (r >= 0) {
		// Records the path just used for the next call's read at the top. The done bits are
		// limited to those requested, although all three values were sent.
		tavocmd.optflags6 = use_mst ? (uint8_t)(tavocmd.optflags6 | 0x01) : (uint8_t)(tavocmd.optflags6 & ~0x01);
		done |= requested & (0x2 | 0x4 | 0x8 | 0x10 | 0x20);
	}
}

// Sends the three colour gains again for each CEG setting from 0 to 2, and with `all` for each of
// four binnings too: 9 gain commands, or 36. The settings it moves are put back at the end.
int viewtavo::refresh_K5006YGW(int all)
{
	cmd_long *gains[3] = { &tavocmd.YGW_R, &tavocmd.YGW_G, &tavocmd.YGW_B };
	int kept[3];
	// All three gains are inquired before anything is changed, so a failed inquiry can return 0
	// with nothing to restore.
	for (int i = 0; i < 3; i++) {
		VIEWERR err = 1;
		if (!inquire_tavocmd(err, gains[i]))
			return 0;
		kept[i] = gains[i]->get_value();
	}
	const int ceg = tavocmd.CEG.get_value();
	auto each_gain = [&]() {
		for (int setting = 0; setting <= 2; setting++) {
			_submit_long(&tavocmd.CEG, setting);
			for (int i = 0; i < 3; i++) {
				// The value sent is the one just read, so the exchange is marked as forced before
				// each submit.
				gains[i]->add_exchange(COMMAND_EXCHANGE_FORCED);
				_submit_long(gains[i], kept[i]);
			}
		}
	};
	if (!all) {
		each_gain();
	} else {
		// Binning and sensor mode are saved here because the loop steps through them; CEG is
		// restored last in both cases.
		const int spx = tavocmd.SPX.get_value();
		const char smd = tavocmd.SMD.get_value();
		_submit_char(&tavocmd.SMD, 'S', 1);
		for (int binning : { 1, 2, 4, 8 }) {
			_submit_long(&tavocmd.SPX, binning);
			each_gain();
		}
		_submit_long(&tavocmd.SPX, spx);
		_submit_char(&tavocmd.SMD, smd, 1);
	}
	return _submit_long(&tavocmd.CEG, ceg);
}
