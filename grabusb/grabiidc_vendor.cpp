// The feature layer's operations on vendor registers placed in slots by the
// model initialisers: acquire trigger, image correction, dynamic range,
// output trigger, timing exposure, stamps and footers, EM gain, master
// trigger, readout direction, device buffers, trigger times, frame skip and
// the advanced-feature access.
#include "grabiidc.h"

#include <string.h>

#include "grabusb_globals.h"
#include "qMisc.h"

namespace {

// Copies the bits of a float unchanged into a register word, so 1.0f becomes 0x3F800000. A plain
// cast would convert the number and give 1, and memcpy also avoids reading the float through a
// pointer of another type.
uint32_t float_word(float f)
{
	uint32_t w;
	memcpy(&w, &f, 4);
	return w;
}

// The inverse of float_word, for registers that hold a float's bit pattern: 0x3F800000 reads back
// as 1.0f.
float word_float(uint32_t w)
{
	float f;
	memcpy(&f, &w, 4);
	return f;
}

} // namespace

// Acquire trigger

int grabiidc::iidc_getsupportacquiretrigger(int &value)
{
	if (!m_reg_acquiretrigger.readable())
		return ERR_NOTREADABLE;
	value = (int)m_acquiretriggersupport;
	return 1;
}

int grabiidc::iidc_getacquiretrigger(int &value)
{
	uint32_t v = 0;
	const int r = read_slot(m_reg_acquiretrigger, v, ERR_NOTREADABLE);
	if (r < 0)
		return r;
	value = (int)v;
	return 1;
}

// The value is a mask of bits to switch on, merged into what the register holds: with 0x5 in
// place, setting 0x2 writes 0x7. Bits already on stay on, so going from one choice to another also
// needs iidc_clearacquiretrigger.
int grabiidc::iidc_setacquiretrigger(int value)
{
	uint32_t v = 0;
	int r = read_slot(m_reg_acquiretrigger, v, ERR_NOTREADABLE);
	if (r < 0)
		return r;
	return write_slot(m_reg_acquiretrigger, v | (uint32_t)value, ERR_NOTWRITABLE);
}

// Switches off just the bits named in the mask: with 0x7 in place, clearing 0x4 writes 0x3.
int grabiidc::iidc_clearacquiretrigger(int value)
{
	uint32_t v = 0;
	int r = read_slot(m_reg_acquiretrigger, v, ERR_NOTREADABLE);
	if (r < 0)
		return r;
	return write_slot(m_reg_acquiretrigger, v & ~(uint32_t)value, ERR_NOTWRITABLE);
}

// Image correction

int grabiidc::iidc_getsupportimagecorrect(int &value)
{
	if (!m_reg_imagecorrect.readable())
		return ERR_NOTREADABLE;
	value = m_modelkind == 25 ? 3 : 1;
	return 1;
}

int grabiidc::iidc_getimagecorrect(int &value)
{
	uint32_t v = 0;
	const int r = read_slot(m_reg_imagecorrect, v, ERR_NOTREADABLE);
	if (r < 0)
		return r;
	value = (int)v;
	return 1;
}

// Unlike the acquire trigger, this replaces the whole register without reading it first, so the
// caller passes the complete setting.
int grabiidc::iidc_setimagecorrect(int value)
{
	return write_slot(m_reg_imagecorrect, (uint32_t)value, ERR_NOTWRITABLE);
}

// The argument is ignored: the whole register becomes 0, whichever correction the caller names.
int grabiidc::iidc_clearimagecorrect(int)
{
	return write_slot(m_reg_imagecorrect, 0, ERR_NOTWRITABLE);
}

// Dynamic range

int grabiidc::iidc_getsupportdynamicrangemode(int &value)
{
	// A slot whose flags are zero counts as a feature the model does not have. The answer then
	// depends on the current video mode, so it can change when the mode does.
	if (!m_reg_dynamicrange.flags)
		return graberr::notsupport;
	const int mode = _iidc_getvmode();
	if (mode < 0)
		return mode;
	value = m_vmode[mode].dynamicrange;
	return 1;
}

int grabiidc::iidc_getdynamicrangemode(int &value)
{
	if (!m_reg_dynamicrange.flags)
		return graberr::notsupport;
	const int mode = _iidc_getvmode();
	if (mode < 0)
		return mode;
	// A mode whose support value is 1 has no second setting to report, so the answer is 0 and the
	// register is not read.
	if (m_vmode[mode].dynamicrange == 1) {
		value = 0;
		return 1;
	}
	uint32_t v = 0;
	const int r = read_slot(m_reg_dynamicrange, v, ERR_NOTREADABLE);
	if (r < 0)
		return r;
	value = v != 0 ? 1 : 0;
	return 1;
}

// A non-zero value is written as bit 24. The getter accepts a non-zero word of whatever form as 1,
// so the two agree without comparing that bit.
int grabiidc::iidc_setdynamicrangemode(int value)
{
	if (!m_reg_dynamicrange.flags)
		return graberr::notsupport;
	return write_slot(m_reg_dynamicrange, value ? 0x1000000 : 0, ERR_NOTWRITABLE);
}

// Output trigger

int grabiidc::iidc_getsupportoutputtriggerpolarity(int &value)
{
	// The inquiry slot is filled by setup_supportoutputtrigger, so that must have succeeded first.
	// An unreadable slot, a failed read and a clear bit 25 all give the same answer, not
	// supported.
	uint32_t v = 0;
	if (read_slot(m_reg_outtrigpolinq, v, graberr::notsupport) < 0 || !(v & (1u << 25)))
		return graberr::notsupport;
	value = 3;
	return 1;
}

int grabiidc::iidc_getdefaultoutputtriggerpolarity(int &value)
{
	if (!m_reg_outtrigpol.flags)
		return graberr::notsupport;
	value = 0;
	return 1;
}

int grabiidc::iidc_getoutputtriggerpolarity(int &value)
{
	uint32_t v = 0;
	const int r = read_slot(m_reg_outtrigpol, v, graberr::notsupport);
	if (r < 0)
		return r;
	value = (v >> 24) & 1;
	return 1;
}

// Polarity is bit 24 of a shared register, so the word is read, changed in that one bit and
// written back: 0x05000001 with value 0 becomes 0x04000001. A value other than 0 or 1 writes the
// word back unchanged.
int grabiidc::iidc_setoutputtriggerpolarity(int value)
{
	uint32_t v = 0;
	const int r = read_slot(m_reg_outtrigpol, v, graberr::notsupport);
	if (r < 0)
		return r;
	if (value == 0)
		v &= ~0x1000000u;
	else if (value == 1)
		v |= 0x1000000u;
	return write_slot(m_reg_outtrigpol, v, ERR_NOTWRITABLE);
}

// Asks register 0x40C whether the camera has output triggers (bit 28) and only then fills the
// slots. After a failure none of them is touched, and the methods above go on answering from the
// slots' earlier state.
int grabiidc::setup_supportoutputtrigger()
{
	uint32_t inq = 0;
	int r = iidc_regread(0x40C, inq);
	if (r < 0)
		return r;
	if (!(inq & (1u << 28)))
		return graberr::notsupport;
	m_reg_outtrigpolinq.set(0x1300, IIDCREGSLOT::READABLE);
	m_reg_outtrigpol.set(0x1400, IIDCREGSLOT::BOTH);
	m_reg_outtrigenable.set(0x1500, IIDCREGSLOT::BOTH);
	if (inq & (1u << 27))
		iidc_regwrite(0x1500, 0x40000000);
	// Delay and period are two rows of three 4-byte registers: 0x1580, 0x1584, 0x1588 and 0x1590,
	// 0x1594, 0x1598.
	for (int i = 0; i < 3; i++) {
		m_reg_outtrigdelay[i].set(0x1580 + 4 * (uint64_t)i, IIDCREGSLOT::BOTH);
		m_reg_outtrigperiod[i].set(0x1590 + 4 * (uint64_t)i, IIDCREGSLOT::BOTH);
	}
	// This must follow the slot setup above, because the setter reads and writes through
	// m_reg_outtrigpol. The results of these starting writes are ignored, so a refused one does
	// not undo the support.
	iidc_setoutputtriggerpolarity(0);
	// Only the third output gets a starting delay and period, as float bit patterns; the other two
	// keep what the camera holds.
	iidc_regwrite(m_reg_outtrigdelay[2].address, float_word(0.0f));
	iidc_regwrite(m_reg_outtrigperiod[2].address, float_word(0.001f));
	return 1;
}

// Timing exposure

int grabiidc::iidc_getsupporttimingexposure(int &value)
{
	// Merges the bits of the modes, so a bit here may come from a mode other than the current one.
	// iidc_gettimingexposure answers for the current mode alone.
	int bits = 0;
	for (int i = 0; i <= m_vmodecount && i < MAXMODES; i++)
		bits |= m_vmode[i].timingexposure;
	value = bits;
	return 1;
}

int grabiidc::iidc_gettimingexposure(int &value)
{
	const int mode = _iidc_getvmode();
	if (mode < 0)
		return mode;
	value = m_vmode[mode].timingexposure;
	return 1;
}

// Footer and stamps

int grabiidc::setup_supportfooter(int alternate)
{
	uint32_t cap = 0;
	int r = read_slot(m_reg_footer, cap, graberr::notsupport);
	if (r < 0)
		return r;
	const uint32_t bits = cap & (m_alternatefooter ? 0x7FFF0000u : 0xFFFF0000u);
	if (!bits)
		return graberr::notsupport;
	// The top three capability bits stand for time stamp, frame stamp and camera stamp, in the
	// order of the slots array below.
	m_stampsupport = bits & 0xE0000000u;
	static const uint64_t normal[3] = { 0x3008, 0x300C, 0x3010 };
	static const uint64_t other[3] = { 0x1170, 0x1174, 0x1178 };
	const uint64_t *at = alternate ? other : normal;
	IIDCREGSLOT *slots[3] = { &m_reg_timestamp, &m_reg_framestamp, &m_reg_camerastamp };
	// The mask moves down one bit per slot: 0x80000000, 0x40000000, 0x20000000. With bits
	// 0xC0000000 the time and frame slots are placed and the camera stamp slot is left alone.
	for (int i = 0; i < 3; i++) {
		if (bits & (0x80000000u >> i))
			slots[i]->set(at[i], IIDCREGSLOT::BOTH);
	}
	m_reg_stampctrl.set(alternate ? 0x116C : 0x3004, IIDCREGSLOT::BOTH);
	uint32_t ctrl = 0;
	r = iidc_regread(m_reg_stampctrl.address, ctrl);
	if (r < 0)
		return r;
	// A stamp counts as on only if the camera both offers it and has it enabled in the control
	// register. The clear methods below rely on these two fields to decide whether to write.
	m_timestampon = (bits & 0x80000000u) && (ctrl & 0x80000000u) ? 1 : 0;
	m_framestampon = (bits & 0x40000000u) && (ctrl & 0x40000000u) ? 1 : 0;
	return 1;
}

// With the stamp off there is nothing to clear, so the call succeeds without touching the camera.
int grabiidc::iidc_clear_timestamp(int)
{
	if (!m_timestampon)
		return 1;
	return iidc_regwrite(m_reg_stampctrl.address, 0x8000);
}

int grabiidc::iidc_clear_framestamp(int)
{
	if (!m_framestampon)
		return 1;
	return iidc_regwrite(m_reg_stampctrl.address, 0x4000);
}

// EM gain

int grabiidc::iidc_emgainwarning_statussupport(int &value)
{
	if (!m_emgainstatussupport)
		return graberr::notsupport;
	value = m_emgainstatussupport;
	return 1;
}

int grabiidc::iidc_get_emgainwarning_status(int &value)
{
	const uint64_t now = qMisc::tickcount64();
	// The status is cached, so callers that poll quickly cause at most one register read in 500
	// ms. A failed read returns its error and leaves the cached value and its time alone, so the
	// next call tries again.
	if (!m_emgainstatusvalid || now - m_emgainstatustick >= 500) {
		uint32_t v = 0;
		const int r = read_slot(m_reg_emgainwarning, v, ERR_NOTREADABLE);
		if (r < 0)
			return r;
		// Bit 1 outranks bit 0: a word of 3 or 2 gives 4, a word of 1 gives 2, and with both bits
		// clear the result is 1.
		m_emgainstatus = (v & 2) ? 4 : (v & 1) ? 2 : 1;
		m_emgainstatustick = now;
		m_emgainstatusvalid = 1;
	}
	value = m_emgainstatus;
	return 1;
}

int grabiidc::iidc_get_emgainwarning_maxlevel(int &value)
{
	if (!m_reg_emgainwarning.readable())
		return graberr::notsupport;
	value = m_emgainmaxlevel;
	return 1;
}

// Level and alarm share one register, so each write carries both: level 2 with the alarm on is
// 0x82000000. Values other than 1 and 2 are encoded like 3. The level is remembered only after the
// write succeeds, since the getter answers from the field.
int grabiidc::iidc_set_emgainwarning_level(int value)
{
	if (!m_reg_emgainwarning.writable())
		return ERR_NOTWRITABLE;
	uint32_t w = value == 1 ? 0x1000000 : value == 2 ? 0x2000000 : 0x3000000;
	if (m_emgainalarm)
		w |= 0x80000000u;
	const int r = iidc_regwrite(m_reg_emgainwarning.address, w);
	if (r < 0)
		return r;
	m_emgainlevel = value;
	return 1;
}

int grabiidc::iidc_get_emgainwarning_level(int &value)
{
	if (!m_reg_emgainwarning.readable())
		return ERR_NOTREADABLE;
	value = m_emgainlevel;
	return 1;
}

// The level method builds the register word from m_emgainalarm, so the field has to change before
// the call. If the write fails the old value is put back, which keeps the field in step with the
// camera.
int grabiidc::iidc_set_emgainwarning_alarm(int value)
{
	const int old = m_emgainalarm;
	m_emgainalarm = value;
	const int r = iidc_set_emgainwarning_level(m_emgainlevel);
	if (r < 0)
		m_emgainalarm = old;
	return r;
}

int grabiidc::iidc_get_emgainwarning_alarm(int &value)
{
	if (!m_reg_emgainwarning.readable())
		return graberr::notsupport;
	value = m_emgainalarm;
	return 1;
}

int grabiidc::iidc_get_emgainprotect_maxframes(int &value)
{
	if (!m_reg_emgainprotect.readable())
		return graberr::notsupport;
	value = m_emgainprotectmax;
	return 1;
}

int grabiidc::iidc_set_emgainprotect_frames(int value)
{
	if (!m_reg_emgainprotect.writable())
		return ERR_NOTWRITABLE;
	if (value < 0)
		return graberr::invalidparam;
	// Too large a count is lowered to the maximum instead of refused, and the lowered number is
	// what the getter reports: with a maximum of 10, asking for 50 stores 10.
	const int n = value < m_emgainprotectmax ? value : m_emgainprotectmax;
	const int r = iidc_regwrite(m_reg_emgainprotect.address, (uint32_t)n);
	if (r < 0)
		return r;
	m_emgainprotectframes = n;
	return 1;
}

int grabiidc::iidc_get_emgainprotect_frames(int &value)
{
	if (!m_reg_emgainprotect.readable())
		return ERR_NOTREADABLE;
	value = m_emgainprotectframes;
	return 1;
}

int grabiidc::iidc_getsupport_realemgain(int &value)
{
	if (!m_reg_realemgain.readable())
		return graberr::notsupport;
	// These three words lie in the debug address range, which is opened just for the reads and
	// closed again before any return. The words start at 0, so a failed read counts the same as an
	// empty word.
	iidc_unlockdebugaddress();
	uint32_t a = 0, b = 0, c = 0;
	iidc_regread(0xF0E01F50, a);
	iidc_regread(0xF0E01F54, b);
	iidc_regread(0xF0E01F58, c);
	iidc_lockdebugaddress();
	if (!a && !b && !c)
		return graberr::notsupport;
	value = 1;
	return 1;
}

int grabiidc::iidc_get_realemgain(double &value)
{
	uint32_t v = 0;
	const int r = read_slot(m_reg_realemgain, v, ERR_NOTREADABLE);
	if (r < 0)
		return r;
	value = word_float(v);
	return 1;
}

// Master trigger

int grabiidc::iidc_getsupport_mastertrigger(int &value)
{
	if (m_reg_mastertriggersetup.writable() && m_reg_mastertriggerinterval.writable())
		value = 1;
	return 1;
}

int grabiidc::iidc_set_mastertrigger_setup(uint32_t value)
{
	return write_slot(m_reg_mastertriggersetup, value, ERR_NOTWRITABLE);
}

int grabiidc::iidc_set_mastertrigger_interval(int value)
{
	return write_slot(m_reg_mastertriggerinterval, (uint32_t)value, ERR_NOTWRITABLE);
}

// Readout direction

int grabiidc::iidc_getsupport_readoutdirection(int &value)
{
	if (!m_reg_readoutdirection.readable()) {
		value = 0;
		return graberr::notsupport;
	}
	value = 15;
	return 1;
}

int grabiidc::iidc_get_readoutdirection(int &value)
{
	if (!m_reg_readoutdirection.readable()) {
		value = 0;
		return ERR_NOTREADABLE;
	}
	uint32_t v = 0;
	// Any read failure is reported as ERR_FAILREADCAMERA, not with the register path's own code.
	if (iidc_regread(m_reg_readoutdirection.address, v) < 0)
		return ERR_FAILREADCAMERA;
	// Only 0 to 3 are accepted as directions. For a larger word the caller's value is left
	// untouched.
	if (v > 3)
		return graberr::invalidargument;
	value = (int)v;
	return 1;
}

int grabiidc::iidc_set_readoutdirection(int value)
{
	const int r = write_slot(m_reg_readoutdirection, (uint32_t)value, ERR_NOTWRITABLE);
	return r < 0 ? r : 1;
}

// Device buffers

int grabiidc::iidc_getsupportdevicebuffernumber(double &min, double &max, double &step)
{
	// The low 16 bits hold the largest buffer count: 0x00010008 gives a range of 1 to 8.
	uint32_t v = 0;
	const int r = read_slot(m_reg_devbufrange, v, ERR_NOTREADABLE);
	if (r < 0)
		return r;
	min = 1;
	max = (double)(v & 0xFFFF);
	step = 1;
	return 1;
}

int grabiidc::iidc_getdevicebuffernumber(int &value)
{
	uint32_t v = 0;
	const int r = read_slot(m_reg_devbufcurrent, v, ERR_NOTREADABLE);
	if (r < 0)
		return r;
	value = (int)v;
	return 1;
}

int grabiidc::iidc_setdevicebuffernumber(int value)
{
	if (!m_reg_devbufcurrent.writable())
		return ERR_NOTWRITABLE;
	double mn = 0, mx = 0, st = 0;
	int r = iidc_getsupportdevicebuffernumber(mn, mx, st);
	if (r < 0)
		return r;
	if (value < mn || value > mx)
		return graberr::invalidargument;
	// Writing is skipped when the camera already has this count. A failed read of the current
	// count is not an error here; the write is simply made.
	int current = 0;
	if (iidc_getdevicebuffernumber(current) >= 0 && current == value)
		return 1;
	return iidc_regwrite(m_reg_devbufcurrent.address, (uint32_t)value & 0xFFFF);
}

// Trigger times and frame skip

int grabiidc::iidc_getpropertyattr_triggertimes(double &min, double &max, double &step, double &def)
{
	// The array holds minimum, maximum, step and default in that order. These three methods work
	// on fields alone and do not access the camera.
	min = m_triggertimes[0];
	max = m_triggertimes[1];
	step = m_triggertimes[2];
	def = m_triggertimes[3];
	return 1;
}

int grabiidc::iidc_getpropertyvalue_triggertimes(double &value)
{
	value = m_triggertimescurrent;
	return 1;
}

int grabiidc::iidc_setpropertyvalue_triggertimes(double value)
{
	if (value < m_triggertimes[0] || value > m_triggertimes[1])
		return graberr::invalidparam;
	// The fraction is dropped, so 2.7 is stored as 2. The step is not checked.
	m_triggertimescurrent = (int32_t)value;
	return 1;
}

// One word carries the whole answer: bit 31 says the feature is present and bits 16 to 23 give the
// minimum, which is also the default. The current value sits in bits 8 to 15, so 0x80020500 means
// a minimum of 2 and a current value of 5.
int grabiidc::iidc_getpropertyattr_timing_frameskipnumber(double &min, double &max, double &step, double &def)
{
	uint32_t v = 0;
	const int r = read_slot(m_reg_frameskip, v, graberr::notsupport);
	if (r < 0)
		return r;
	if (!(v & 0x80000000u))
		return graberr::notsupport;
	min = (double)((v >> 16) & 0xFF);
	max = 255;
	step = 1;
	def = min;
	return 1;
}

int grabiidc::iidc_getpropertyvalue_timing_frameskipnumber(double &value)
{
	uint32_t v = 0;
	const int r = read_slot(m_reg_frameskip, v, graberr::notsupport);
	if (r < 0)
		return r;
	value = (double)((v >> 8) & 0xFF);
	return 1;
}

// This layer can only read the number; a grabber that can set it overrides this method, as
// grabiidcusb does.
int grabiidc::iidc_setpropertyvalue_timing_frameskipnumber(double)
{
	return graberr::notsupport;
}

// Advanced features: the maker's identifier opens the camera's vendor
// features. It is the 64-bit access-control value as the maker gives it;
// a configured time-out word takes the low half of its second word. Without
// a configured identifier nothing is written.
int grabiidc::_initialize_advanced_feature()
{
	uint32_t basic = 0;
	if (iidc_regread(0x400, basic) < 0 || !(basic & 0x80000000u))
		return graberr::notsupport;
	uint32_t high = 0, low = 0, timeout = 0;
	if (!g_iidcunlock.get(IIDCUNLOCKWORDS::ADVANCEDID_HIGH, high) ||
	    !g_iidcunlock.get(IIDCUNLOCKWORDS::ADVANCEDID_LOW, low))
		return graberr::notsupport;
	// Only the low 16 bits are replaced: 0x11112222 with a time-out of 0x50 becomes 0x11110050.
	if (g_iidcunlock.get(IIDCUNLOCKWORDS::ADVANCEDTIMEOUT, timeout))
		low = (low & 0xFFFF0000u) | (timeout & 0xFFFF);
	uint32_t offset = 0;
	int r = iidc_regread(0x480, offset);
	if (r < 0)
		return r;
	// The camera gives the offset in 4-byte words, so it is multiplied by 4 to get a byte address:
	// 0x100 becomes 0x400.
	const uint32_t at = offset * 4;
	// The high word goes first and the low word follows at the next address; if the first write
	// fails, the second is not sent.
	r = iidc_nodewrite(at, high);
	if (r < 0)
		return r;
	return iidc_nodewrite(at + 4, low);
}
