/*
 * IIDC2 register map: features over several registers or a command the
 * camera carries out over time: trigger parameter, acquisition command,
 * software trigger, test pattern, pixel format, binning, the calibration
 * controls with their completion wait, the LUT write and the apply
 * commands. Undo on failure is as each operation describes.
 */
#include "myIIDC2.h"

#include <math.h>

#include <new>

#include "myIIDC2_codes.h"
#include "qMisc.h"

namespace {

// A double register value as the unsigned integer the views count with.
unsigned int truncated(double v)
{
	if (!(v > 0))
		return 0;
	return v >= 4294967295.0 ? 0xFFFFFFFFu : (unsigned int)v;
}

uint64_t elapsed_since(uint64_t start)
{
	return qMisc::tickcount64() - start;
}

} // namespace

// Trigger parameter

bool myIIDC2::gettriggerparam(unsigned int &code)
{
	maplock l(m_lock);
	unsigned int mode = 0, sequence = 0, source = 0;
	if (!iidc2_getvaluelong(m_descriptors[IIDC2ID_TRIGGER_MODE], mode) ||
	    !iidc2_getvaluelong(m_descriptors[IIDC2ID_TRIGGER_SEQUENCE], sequence) ||
	    !iidc2_getvaluelong(m_descriptors[IIDC2ID_TRIGGER_SOURCE], source))
		return false;
	if (mode == 0) {
		code = 1;
		return true;
	}
	for (const IIDC2TRIGGERCODE *row = iidc2codes_triggerparam; row->code; row++) {
		if (row->mode != 0 && row->sequence == sequence && row->source == source) {
			code = row->code;
			return true;
		}
	}
	return false;
}

bool myIIDC2::settriggerparam(unsigned int code)
{
	maplock l(m_lock);
	iidc2reg *mode = m_descriptors[IIDC2ID_TRIGGER_MODE];
	iidc2reg *sequence = m_descriptors[IIDC2ID_TRIGGER_SEQUENCE];
	iidc2reg *source = m_descriptors[IIDC2ID_TRIGGER_SOURCE];
	if (code == 1)
		return iidc2_setvaluelong(mode, 0, -1);
	const IIDC2TRIGGERCODE *row = nullptr;
	for (const IIDC2TRIGGERCODE *r = iidc2codes_triggerparam; r->code; r++) {
		if (r->code == code)
			row = r;
	}
	if (!row)
		return false;
	// What a failed read leaves unknown is not written back.
	unsigned int old[3] = { 0, 0, 0 };
	const bool known[3] = { iidc2_getvaluelong(mode, old[0]), iidc2_getvaluelong(sequence, old[1]), iidc2_getvaluelong(source, old[2]) };
	bool ok = true;
	if (!known[0] || old[0] != 1)
		ok = iidc2_setvaluelong(mode, 1, -1) && ok;
	if (!known[1] || old[1] != row->sequence)
		ok = iidc2_setvaluelong(sequence, row->sequence, -1) && ok;
	if (!known[2] || old[2] != row->source)
		ok = iidc2_setvaluelong(source, row->source, -1) && ok;
	if (ok)
		return true;
	iidc2reg *regs[3] = { mode, sequence, source };
	for (int i = 0; i < 3; i++) {
		if (known[i])
			iidc2_setvaluelong(regs[i], old[i], -1);
	}
	return false;
}

bool myIIDC2::getsupporttriggerparam(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_enum *mode = reg<iidc2reg_enum>(IIDC2ID_TRIGGER_MODE);
	iidc2reg_enum *sequence = reg<iidc2reg_enum>(IIDC2ID_TRIGGER_SEQUENCE);
	iidc2reg_enum *source = reg<iidc2reg_enum>(IIDC2ID_TRIGGER_SOURCE);
	if (!mode->is_present())
		return false;
	iidc2_updateregvalue_enum(mode, false);
	iidc2_updateregvalue_enum(sequence, false);
	iidc2_updateregvalue_enum(source, false);
	unsigned int m = mode->is_supported(0) ? 0x1000000 : 0;
	if (!mode->is_supported(1)) {
		mask = m;
		return true;
	}
	if (sequence->is_present()) {
		if (sequence->is_supported(0))
			m |= 0x1;
		if (sequence->is_supported(1))
			m |= 0x2;
		if (sequence->is_supported(127))
			m |= 0x4;
		if (m & 0x7)
			m |= 0x10000;
		if (sequence->is_supported(126))
			m |= 0x20000;
		if (sequence->is_supported(124))
			m |= 0x40000;
	} else
		m |= 0x10001;
	if (source->is_supported(0))
		m |= 0x2000000;
	if (source->is_supported(64))
		m |= 0x4000000;
	if (source->is_supported(127))
		m |= 0x8000000;
	mask = m;
	return true;
}

// Acquisition and software trigger

bool myIIDC2::acquisitioncommand(unsigned int code, int record)
{
	maplock l(m_lock);
	const IIDC2CODE *row = iidc2code_bycode(iidc2codes_acquisition, code);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_ACQUISITION_COMMAND);
	if (!row || !r->is_supported(row->value))
		return false;
	if (!record && !iidc2_setvaluelong(r, row->value, -1))
		return false;
	m_acquisition = row->value;
	return true;
}

bool myIIDC2::getsupportacquisitioncommand(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_ACQUISITION_COMMAND);
	iidc2_updateregvalue_enum(r, false);
	static const struct {
		uint32_t value;
		uint32_t bit;
	} bits[] = { { 0, 0x1 }, { 1, 0x2 }, { 8, 0x100 }, { 9, 0x200 }, { 16, 0x800 } };
	unsigned int m = 0;
	for (const auto &b : bits) {
		if (r->is_supported(b.value))
			m |= b.bit;
	}
	// Command 10 transfers a frame of the camera's image buffer.
	if (r->is_supported(10) && m_descriptors[IIDC2ID_IMAGE_BUFFER_MODE]->is_present())
		m |= 0x400;
	if (m == 0)
		return false;
	mask = m;
	return true;
}

bool myIIDC2::setfiretrigger(unsigned int timeout, unsigned int)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_SOFTWARE_TRIGGER);
	if (!r->is_supported(8) || !iidc2_setvaluelong(r, 8, -1))
		return false;
	const uint32_t limit = timeout ? timeout : 10000;
	const uint64_t start = qMisc::tickcount64();
	for (;;) {
		unsigned int v = 0;
		if (iidc2_getvaluelong(r, v) && v == 0)
			return true;
		qMisc::sleep(1);
		if (elapsed_since(start) >= limit)
			return false;
	}
}

// Test pattern

bool myIIDC2::gettestpattern(unsigned int &code)
{
	maplock l(m_lock);
	iidc2reg *pattern = m_descriptors[IIDC2ID_TEST_PATTERN];
	iidc2reg *inverter = m_descriptors[IIDC2ID_TEST_PATTERN_INVERTER];
	if (!pattern->is_present())
		return false;
	unsigned int inv = 0;
	const bool inverted = inverter->is_present() && iidc2_getvaluelong(inverter, inv) && inv == 1;
	unsigned int v = 0;
	if (!iidc2_getvaluelong(pattern, v))
		return false;
	for (const IIDC2PAIRCODE *row = iidc2codes_testpattern; row->code; row++) {
		if (row->first != v)
			continue;
		// Patterns without an inverted form (off, 120) ignore the inverter.
		if (row->second == 0xFFFFFFFF || v == 0) {
			code = row->code;
			return true;
		}
		if ((row->second == 1) == inverted) {
			code = row->code;
			return true;
		}
	}
	return false;
}

bool myIIDC2::settestpattern(unsigned int code)
{
	maplock l(m_lock);
	iidc2reg *pattern = m_descriptors[IIDC2ID_TEST_PATTERN];
	iidc2reg *inverter = m_descriptors[IIDC2ID_TEST_PATTERN_INVERTER];
	const IIDC2PAIRCODE *row = iidc2code_pair(iidc2codes_testpattern, code);
	if (!pattern->is_present() || !row)
		return false;
	unsigned int old = 0;
	const bool known = iidc2_getvaluelong(pattern, old);
	if (!iidc2_setvaluelong(pattern, row->first, -1))
		return false;
	if (inverter->is_present() && inverter->is_writable() && !iidc2_setvaluelong(inverter, row->second, -1)) {
		if (known)
			iidc2_setvaluelong(pattern, old, -1);
		return false;
	}
	return true;
}

bool myIIDC2::getsupporttestpattern(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_enum *pattern = reg<iidc2reg_enum>(IIDC2ID_TEST_PATTERN);
	iidc2reg_enum *inverter = reg<iidc2reg_enum>(IIDC2ID_TEST_PATTERN_INVERTER);
	if (!pattern->is_present())
		return false;
	iidc2_updateregvalue_enum(pattern, false);
	unsigned int m = 0;
	for (const IIDC2PAIRCODE *row = iidc2codes_testpattern; row->code; row++) {
		if (!(row->mask & 0x1000000) && pattern->is_supported(row->first))
			m |= row->mask;
	}
	if (m == 0)
		return false;
	if (inverter->is_present() && inverter->is_writable() && inverter->is_supported(1))
		m |= 0x1000000;
	mask = m;
	return true;
}

// Pixel format

bool myIIDC2::getpixelformat(unsigned int &code)
{
	maplock l(m_lock);
	unsigned int coding = 0, size = 0;
	if (!iidc2_getvaluelong(m_descriptors[IIDC2ID_PIXEL_CODING], coding) || !iidc2_getvaluelong(m_descriptors[IIDC2ID_PIXEL_SIZE], size))
		return false;
	for (const IIDC2PAIRCODE *row = iidc2codes_pixelformat; row->code; row++) {
		if (row->first == coding && row->second == size) {
			code = row->code;
			return true;
		}
	}
	return false;
}

bool myIIDC2::setpixelformat(unsigned int code)
{
	maplock l(m_lock);
	const IIDC2PAIRCODE *row = iidc2code_pair(iidc2codes_pixelformat, code);
	if (!row)
		return false;
	iidc2reg *coding = m_descriptors[IIDC2ID_PIXEL_CODING];
	iidc2reg *size = m_descriptors[IIDC2ID_PIXEL_SIZE];
	unsigned int oldcoding = 0, oldsize = 0;
	const bool knowncoding = iidc2_getvaluelong(coding, oldcoding);
	const bool knownsize = iidc2_getvaluelong(size, oldsize);
	if (iidc2_setvaluelong(coding, row->first, -1) && iidc2_setvaluelong(size, row->second, -1) && iidc2_applyimageformat())
		return true;
	// A value that could not be read is not known to restore: the format
	// is applied again only when both registers are back.
	const bool backcoding = knowncoding && iidc2_setvaluelong(coding, oldcoding, -1);
	const bool backsize = knownsize && iidc2_setvaluelong(size, oldsize, -1);
	if (backcoding && backsize)
		iidc2_applyimageformat();
	return false;
}

bool myIIDC2::getsupportpixelcoding(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_PIXEL_CODING);
	iidc2_updateregvalue_enum(r, false);
	mask = (r->is_supported(0) ? 0x1u : 0) | (r->is_supported(2) ? 0x2u : 0);
	return true;
}

bool myIIDC2::getsupportpixelsize(unsigned int &mask)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_PIXEL_SIZE);
	iidc2_updateregvalue_enum(r, false);
	mask = r->support[3] & 0x15100;
	return true;
}

bool myIIDC2::getsupportpixelformat(unsigned int &mask)
{
	maplock l(m_lock);
	unsigned int coding = 0, size = 0;
	getsupportpixelcoding(coding);
	getsupportpixelsize(size);
	unsigned int m = 0;
	if (coding & 0x1) {
		m |= (size & 0x100) ? 0x1 : 0;
		m |= (size & 0x1000) ? 0x2 : 0;
		m |= (size & 0x10000) ? 0x8 : 0;
		m |= (size & 0x4000) ? 0x10 : 0;
	}
	if ((coding & 0x2) && (size & 0x1000))
		m |= 0x4;
	mask = m ? m : 0x8;
	return true;
}

// Binning

bool myIIDC2::getbinning(unsigned int &horizontal, unsigned int &vertical)
{
	maplock l(m_lock);
	double h, v;
	if (!num_get(IIDC2ID_BINNING_HORIZONTAL, h) || !num_get(IIDC2ID_BINNING_VERTICAL, v))
		return false;
	horizontal = truncated(h);
	vertical = truncated(v);
	return true;
}

bool myIIDC2::setbinning(unsigned int horizontal, unsigned int vertical)
{
	maplock l(m_lock);
	double oh = 0, ov = 0;
	const bool knownh = num_get(IIDC2ID_BINNING_HORIZONTAL, oh);
	const bool knownv = num_get(IIDC2ID_BINNING_VERTICAL, ov);
	const bool sameh = knownh && truncated(oh) == horizontal;
	const bool samev = knownv && truncated(ov) == vertical;
	if (sameh && samev)
		return true;
	const bool wroteh = !sameh && num_set(IIDC2ID_BINNING_HORIZONTAL, horizontal);
	const bool wrotev = !samev && num_set(IIDC2ID_BINNING_VERTICAL, vertical);
	// The binning asked for is the camera's only when every half that
	// differed was taken; a half refused takes the other back too, or the
	// camera would bin other than asked while the caller hears success.
	if ((sameh || wroteh) && (samev || wrotev) && iidc2_applyimageformat())
		return true;
	if (wroteh && knownh)
		num_set(IIDC2ID_BINNING_HORIZONTAL, oh);
	if (wrotev && knownv)
		num_set(IIDC2ID_BINNING_VERTICAL, ov);
	iidc2_applyimageformat();
	return false;
}

namespace {

// Mask bits of the binning values 1, 2, 4 and 8 (up to `top`) from min to
// max by step; a step of 0 stops after the minimum.
unsigned int binning_mask(double min, double max, double step, unsigned int top)
{
	unsigned int m = 0;
	// The values of interest end at 8; a camera step too small to get
	// there in reasonable time ends the walk too.
	int n = 0;
	for (double v = min; v <= max; v += step) {
		if (v == 1)
			m |= 0x1;
		else if (v == 2)
			m |= 0x2;
		else if (v == 4 && top >= 4)
			m |= 0x4;
		else if (v == 8 && top >= 8)
			m |= 0x8;
		if (!(step > 0) || v > 8 || ++n >= 65536)
			break;
	}
	return m;
}

} // namespace

bool myIIDC2::getsupportbinning(unsigned int &horizontalmask, unsigned int &verticalmask)
{
	maplock l(m_lock);
	horizontalmask = 0;
	verticalmask = 0;
	double mn, mx, st, df;
	horizontalmask = num_range(IIDC2ID_BINNING_HORIZONTAL, mn, mx, st, df) ? binning_mask(mn, mx, st, 8) : 0x1;
	verticalmask = num_range(IIDC2ID_BINNING_VERTICAL, mn, mx, st, df) ? binning_mask(mn, mx, st, 8) : 0x1;
	return true;
}

bool myIIDC2::getdigitalbinning(unsigned int &horizontal, unsigned int &)
{
	maplock l(m_lock);
	double h;
	if (!num_get(IIDC2ID_EXPANDED_BINNING_HORIZONTAL, h))
		return false;
	horizontal = truncated(h);
	return true;
}

bool myIIDC2::setdigitalbinning(unsigned int horizontal, unsigned int)
{
	maplock l(m_lock);
	double h;
	if (num_get(IIDC2ID_EXPANDED_BINNING_HORIZONTAL, h) && truncated(h) == horizontal)
		return true;
	return num_set(IIDC2ID_EXPANDED_BINNING_HORIZONTAL, horizontal) && iidc2_applyimageformat();
}

bool myIIDC2::getsupportdigitalbinning(unsigned int &mask, unsigned int &n)
{
	maplock l(m_lock);
	if (!m_descriptors[IIDC2ID_EXPANDED_BINNING_HORIZONTAL]->is_present())
		return false;
	mask = 0;
	n = 0;
	double mn, mx, st, df;
	mask = num_range(IIDC2ID_EXPANDED_BINNING_HORIZONTAL, mn, mx, st, df) ? binning_mask(mn, mx, st, 2) : 0x1;
	return true;
}

// Calibration controls

/*
 * Writes a calibration control and, with `wait`, polls its value word until
 * the camera shows the command done. The map's lock is taken for each
 * transfer only: the 100 ms pauses of a long calibration leave the map to
 * the view's other threads.
 */
bool myIIDC2::calibration_set(uint32_t id, const IIDC2CODE *table, unsigned int code, int wait, int timeout, int writetimeout)
{
	const IIDC2CODE *row = iidc2code_bycode(table, code);
	iidc2reg *r = m_descriptors[id];
	{
		maplock l(m_lock);
		if (!row || !iidc2_setvaluelong(r, row->value, writetimeout))
			return false;
	}
	if (!wait)
		return true;
	const uint64_t start = qMisc::tickcount64();
	for (;;) {
		unsigned int v = 0;
		{
			maplock l(m_lock);
			if (!iidc2_getvaluelong(r, v))
				return false;
		}
		if (v == 0)
			return true;
		qMisc::sleep(100);
		if (timeout != 0 && elapsed_since(start) >= (uint32_t)timeout)
			return false;
	}
}

bool myIIDC2::getbgscontrol(unsigned int &code)
{
	maplock l(m_lock);
	return code_get(IIDC2ID_BGS_CONTROL, iidc2codes_calibration, code);
}

bool myIIDC2::setbgscontrol(unsigned int code, int wait, int timeout)
{
	return calibration_set(IIDC2ID_BGS_CONTROL, iidc2codes_calibration, code, wait, timeout, timeout ? timeout : -1);
}

bool myIIDC2::getsupportbgscontrol(unsigned int &mask)
{
	maplock l(m_lock);
	return code_support(IIDC2ID_BGS_CONTROL, iidc2codes_calibration, mask);
}

bool myIIDC2::getshccontrol(unsigned int &code)
{
	maplock l(m_lock);
	return code_get(IIDC2ID_SHC_CONTROL, iidc2codes_calibration, code);
}

bool myIIDC2::setshccontrol(unsigned int code, int wait, int timeout)
{
	return calibration_set(IIDC2ID_SHC_CONTROL, iidc2codes_calibration, code, wait, timeout, timeout ? timeout : -1);
}

bool myIIDC2::getsupportshccontrol(unsigned int &mask)
{
	maplock l(m_lock);
	return code_support(IIDC2ID_SHC_CONTROL, iidc2codes_calibration, mask);
}

bool myIIDC2::getusergaintablecontrol(unsigned int &code)
{
	maplock l(m_lock);
	return code_get(IIDC2ID_USER_GAIN_TABLE_CONTROL, iidc2codes_usergaintable, code);
}

bool myIIDC2::setusergaintablecontrol(unsigned int code, int wait, int timeout)
{
	return calibration_set(IIDC2ID_USER_GAIN_TABLE_CONTROL, iidc2codes_usergaintable, code, wait, timeout, -1);
}

bool myIIDC2::getsupportusergaintablecontrol(unsigned int &mask)
{
	maplock l(m_lock);
	return code_support(IIDC2ID_USER_GAIN_TABLE_CONTROL, iidc2codes_usergaintable, mask);
}

// LUT and apply commands

bool myIIDC2::applylutcontrol(unsigned int code)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_LUT_VALUE_CONTROL);
	if (!r->is_present() || code != 1 || !r->is_supported(1))
		return false;
	return apply_protocol(r, 15000, false);
}

bool myIIDC2::applyrealtimegaincorrection(unsigned int code)
{
	maplock l(m_lock);
	iidc2reg_enum *r = reg<iidc2reg_enum>(IIDC2ID_REAL_TIME_GAIN_CORRECTION_CONTROL);
	if (!r->is_present() || code != 1 || !r->is_supported(1))
		return false;
	return apply_protocol(r, -1, false);
}

bool myIIDC2::setlutvalue(unsigned int page, unsigned int count, _LUTVALUE *points, int check)
{
	maplock l(m_lock);
	if (!points && count)
		return false;
	if (!setintensitylutpage(page))
		return false;
	double segments = 0;
	if ((!getnumberoflutsegments(segments) || truncated(segments) != count) && !setnumberoflutsegments(count))
		return false;

	iidc2reg_aint32 *table = reg<iidc2reg_aint32>(IIDC2ID_LUT_VALUE_ALL_EXPANDED);
	// The saved copy is as large as the caller's table: no larger than the
	// camera's, whose elements hold two words per point.
	const uint64_t elements = (uint64_t)table->counts[0] * (table->dimensions == 2 ? table->counts[1] : 1);
	if (2 * (uint64_t)count > elements)
		return false;
	_LUTVALUE *saved = new (std::nothrow) _LUTVALUE[count ? count : 1]();
	if (!saved)
		return false;
	for (unsigned int i = 0; i < count; i++) {
		double x = 0, y = 0;
		iidc2_getvalue(table, x, 2 * i);
		iidc2_getvalue(table, y, 2 * i + 1);
		saved[i] = { truncated(x), truncated(y) };
	}

	bool ok = true;
	for (unsigned int i = 0; i < count && ok; i++)
		ok = iidc2_setvalue(table, points[i].x, 2 * i) && iidc2_setvalue(table, points[i].y, 2 * i + 1);
	if (ok) {
		if (!check)
			ok = applylutcontrol(1);
		else if (count == 0)
			// A check needs a first and a last point.
			ok = false;
		else {
			const _LUTVALUE &first = points[0];
			const _LUTVALUE &last = points[count - 1];
			unsigned int mode = 0;
			if (last.x == first.x || last.y - first.y <= 254 || !getintensitylutmode(mode))
				ok = false;
			else if (last.x - first.x == 1 || last.y - first.y == 255)
				// A step or a full-range line needs no table: the LUT
				// mode alone says it.
				ok = setintensitylutmode(mode == 1 ? 1 : 2, -1);
			else {
				ok = applylutcontrol(1);
				if (ok && mode == 1)
					ok = setintensitylutmode(1, -1);
			}
		}
	}
	if (!ok) {
		for (unsigned int i = 0; i < count; i++) {
			iidc2_setvalue(table, saved[i].x, 2 * i);
			iidc2_setvalue(table, saved[i].y, 2 * i + 1);
		}
	}
	delete[] saved;
	return ok;
}
