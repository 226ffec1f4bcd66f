/*
 * viewvexor2usb: the calibration controls of the processing group: CAPTURE
 * MODE, the background subtraction and shading correction switches, their
 * offsets, sample counts, method and target, and the banks the correction
 * data is loaded from and stored into; the capture start and stop of a
 * calibration run (the run itself is the register base's).
 *
 * SUBTRACT and SHADING CORRECTION stay read-only until the camera holds
 * correction data (a calibration succeeded or a bank was loaded); SHADING
 * CALIBRATION is offered once SUBTRACT is on.
 */
#include "viewvexor2usb.h"

#include "myIIDC2.h"
#include "property.h"
#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

// The CONTROL_ bits are tested against both the background and the shading control mask, so one
// set serves the two corrections. ATTR_WRITEONLY is used for the store banks, while ATTR_VOLATILE
// is switched on and off by set_volatile.
enum : int {
	ATTR_WRITEONLY = 0x20400,
	ATTR_VOLATILE = 0x80000,
	CONTROL_START = 0x4,
	CONTROL_STORE = 0x10,
	CONTROL_LOAD = 0x20,
	// Largest power of two a sample list reaches.
	SAMPLES_MAX = 1 << 30,
};

/* The list as the property's values, read-only below two entries; not
 * writable while a capture runs. */
void offer_busy(zelo_property *p, const array_long &list)
{
	// The attribute is set first and the busy lock last. Callers that set the attribute again
	// afterwards have to repeat the lock, as update_properties_alu_capturemode does for SUBTRACT
	// and SHADING CORRECTION.
	p->reset_support();
	p->set_attribute(list.count() < 2 ? ATTR_READONLY : ATTR_READWRITE);
	p->support_modearray(list);
	p->set_attribute_busylocked();
}

/* Lowest and highest set bit of a bank mask. */
bool bank_range(unsigned int mask, double range[4])
{
	// The two scans below end only at a set bit, so an empty mask has to leave here; otherwise the
	// shift count would run out of the 32 bits.
	if (mask == 0)
		return false;
	// Scans from both ends towards the middle: mask 0x0E stops lo at 1 and hi at 3. With a single
	// bit set both stop at the same bank.
	int lo = 0, hi = 31;
	while (!(mask & (1u << lo)))
		lo++;
	while (!(mask & (1u << hi)))
		hi--;
	// The layout is lowest, highest, step and default. offer_banks relies on entries 0 and 1, and
	// the lowest bank serves as the default.
	range[0] = lo;
	range[1] = hi;
	range[2] = 1;
	range[3] = lo;
	return true;
}

// Changes just the volatile bit and keeps the rest of the attribute, so it belongs after the
// set_attribute calls that choose the access.
void set_volatile(zelo_property *p, bool on)
{
	if (on)
		p->add_attribute(ATTR_VOLATILE);
	else
		p->remove_attribute(ATTR_VOLATILE);
}

} // namespace

// Appends the powers of two from 1 up to max, without clearing the list first: a max of 100 gives
// 1, 2, 4, 8, 16, 32 and 64. A max below 1 appends nothing.
void vexor2_samplelist(double max, array_long &list)
{
	// The counter is 64 bits wide because the doubling after 1 << 30 no longer fits an int. The
	// SAMPLES_MAX bound keeps the cast in range.
	for (long long n = 1; n <= max && n <= SAMPLES_MAX; n *= 2)
		list.append((int)n);
}

// A finished calibration is applied first, so the capture mode step below builds its lists after
// that. The result of _update_properties_alu is not looked at; the returned value is that of the
// capture mode step.
int viewvexor2usb::update_properties_alu(int values, int capabilities)
{
	apply_finished_calibration();
	_update_properties_alu(values, capabilities);
	return update_properties_alu_capturemode(values, capabilities);
}

// Expects a range as bank_range fills it. The caller chooses the access: the load banks are
// read-write and resend their command, the store banks are write-only and do not.
void viewvexor2usb::offer_banks(zelo_property *p, const double range[4], int attribute, bool resend)
{
	if (p == nullptr)
		return;
	array_long banks;
	// Both ends are included, so a range of 1 to 3 offers the banks 1, 2 and 3.
	for (int b = (int)range[0]; b <= (int)range[1]; b++)
		banks.append(b);
	p->reset_support();
	p->set_attribute(attribute);
	p->set_attribute2(1, 0);
	p->support_modearray(banks);
	if (resend)
		p->set_resendcommand();
	p->set_attribute_busylocked();
	p->set_valuedefault(range[0]);
}

// A range without extent, where max is not above min, is offered read-only. A null property is
// skipped, so callers need no test of their own.
void viewvexor2usb::offer_range(zelo_property *p, double min, double max, double step, double def)
{
	if (p == nullptr)
		return;
	p->set_attribute(max > min ? ATTR_READWRITE : ATTR_READONLY);
	// The limits and the step lose their fraction in the cast to int, while the default below is
	// passed on as a double.
	p->support_longrange((int)min, (int)max, (int)step);
	p->set_valuedefault(def);
	p->set_attribute_busylocked();
}

// The list is built from max alone and starts at 1; min only decides whether there is a choice,
// and so whether the property is writable. A min of 1 and a max of 8 offer 1, 2, 4 and 8.
void viewvexor2usb::offer_samples(zelo_property *p, double min, double max, double def)
{
	if (p == nullptr)
		return;
	array_long list;
	vexor2_samplelist(max, list);
	p->reset_support();
	p->set_attribute(min < max ? ATTR_READWRITE : ATTR_READONLY);
	p->support_modearray(list);
	p->set_valuedefault(def);
	p->set_attribute_busylocked();
}

// Capabilities are rebuilt before values are read, because the value part asks readable() of
// properties whose attributes the first part has just set. Support masks and bank ranges are
// gathered on a full update and kept in members, so partial updates work from the stored ones.
int viewvexor2usb::update_properties_alu_capturemode(int values, int capabilities)
{
	if ((!values && !capabilities) || m_iidc2 == nullptr)
		return 1;
	const bool full = is_full_update() != 0;
	unsigned int mask = 0;
	if (full) {
		record_calibration_support();
		// Both queries write to the same mask. The second overwrites the first, so bank_range sees
		// the bank bits and not the control bits.
		if (m_iidc2->getsupportbgscontrol(mask) && m_iidc2->getsupportbgsbankselector(mask))
			m_hasbgsbanks = bank_range(mask, m_bgsbanks);
		if (m_iidc2->getsupportshccontrol(mask) && m_iidc2->getsupportshcbankselector(mask))
			m_hasshcbanks = bank_range(mask, m_shcbanks);
	}
	zelo_property *capturemode = vexor2_property(ZELO_IDPROP_CAPTUREMODE);
	zelo_property *subtract = vexor2_property(ZELO_IDPROP_SUBTRACT);
	zelo_property *offset = vexor2_property(ZELO_IDPROP_SUBTRACTOFFSET);
	zelo_property *darksamples = vexor2_property(ZELO_IDPROP_DARKCALIBSAMPLES);
	zelo_property *darkload = vexor2_property(ZELO_IDPROP_SUBTRACTIMAGEMEMORY);
	zelo_property *darkstore = vexor2_property(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY);
	zelo_property *shading = vexor2_property(ZELO_IDPROP_SHADINGCORRECTION);
	zelo_property *method = vexor2_property(ZELO_IDPROP_SHADINGCALIBMETHOD);
	zelo_property *target = vexor2_property(ZELO_IDPROP_SHADINGCALIBTARGET);
	zelo_property *shsamples = vexor2_property(ZELO_IDPROP_SHADINGCALIBSAMPLES);
	zelo_property *shload = vexor2_property(ZELO_IDPROP_SHADINGDATAMEMORY);
	zelo_property *shstore = vexor2_property(ZELO_IDPROP_STORESHADINGDATATOMEMORY);
	if (capabilities) {
		// These three stored values steer the rest of the block. Mode 1 makes SHADING CORRECTION
		// effective, mode 2 the dark sample count and mode 3 the shading sample count; for the two
		// switches the value 2 means on.
		const int mode = (int)property_value(ZELO_IDPROP_CAPTUREMODE, 1);
		const bool subtracting = property_value(ZELO_IDPROP_SUBTRACT, 1) == 2;
		const bool correcting = property_value(ZELO_IDPROP_SHADINGCORRECTION, 1) == 2;
		double min, max, step, def;
		if (capturemode != nullptr) {
			array_long list;
			list.append(1);
			if (m_bgscontrolmask & CONTROL_START)
				list.append(2);
			// On a full update the SUBTRACT value is read from the camera only further down, so
			// the stored one is not used to offer mode 3 yet. A later partial update adds it.
			if ((m_shccontrolmask & CONTROL_START) && !full && subtracting)
				list.append(3);
			offer_busy(capturemode, list);
			capturemode->set_effective(1);
		}
		if (subtract != nullptr && m_iidc2->getsupportbgsmode(mask)) {
			// Bit 0 stands for value 1 and bit 1 for value 2: a mask of 0x3 offers both, while 0x2
			// leaves a single entry and so a read-only property.
			array_long list;
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(2);
			offer_busy(subtract, list);
			// Overrides the access offer_busy derived from the list length: two entries are not
			// enough while no dark data is present.
			if (list.count() < 2 || !m_dark_calib_done)
				subtract->set_attribute(ATTR_READONLY);
			// Volatile only while mode 2 is selected and SUBTRACT is still off.
			// inquire_propertyvalue_alu is the path that rereads this switch on request.
			set_volatile(subtract, mode == 2 && !subtracting);
			subtract->set_attribute_busylocked();
			subtract->set_effective(1);
		}
		if (offset != nullptr && m_iidc2->getsupportbgsoffset(min, max, step, def)) {
			offer_range(offset, min, max, step, def);
			offset->set_effective(subtracting);
		}
		if (darksamples != nullptr && m_iidc2->getsupportbgssampling(min, max, step, def)) {
			offer_samples(darksamples, min, max, def);
			darksamples->set_effective(mode == 2);
		}
		// The bank range comes from the last full update, so this also works on a partial one,
		// where the selector mask is not queried.
		if ((m_bgscontrolmask & CONTROL_LOAD) && m_hasbgsbanks && darkload != nullptr) {
			offer_banks(darkload, m_bgsbanks, ATTR_READWRITE, true);
			darkload->set_effective(subtracting);
		}
		if ((m_bgscontrolmask & CONTROL_STORE) && m_hasbgsbanks && darkstore != nullptr) {
			offer_banks(darkstore, m_bgsbanks, ATTR_WRITEONLY, false);
			darkstore->set_effective(subtracting);
		}
		if (shading != nullptr && m_iidc2->getsupportshcmode(mask)) {
			array_long list;
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(2);
			offer_busy(shading, list);
			if (list.count() < 2 || !m_shading_calib_done)
				shading->set_attribute(ATTR_READONLY);
			set_volatile(shading, mode == 3 && !correcting);
			shading->set_attribute_busylocked();
			shading->set_effective(mode == 1);
		}
		if (method != nullptr && m_iidc2->getsupportshcmethod(mask)) {
			// The bits do not map to consecutive values: bit 1 stands for method 3, so a mask of
			// 0x3 offers 1 and 3. The value part below uses the same pair.
			array_long list;
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(3);
			offer_busy(method, list);
			method->set_effective(correcting);
		}
		if (target != nullptr && m_iidc2->getsupportshctargetvalue(min, max, step, def)) {
			offer_range(target, min, max, step, def);
			// The target counts only for method 3, and only while the correction is on.
			target->set_effective(correcting && property_value(ZELO_IDPROP_SHADINGCALIBMETHOD, 1) == 3);
		}
		if (shsamples != nullptr && m_iidc2->getsupportshcsampling(min, max, step, def)) {
			offer_samples(shsamples, min, max, def);
			shsamples->set_effective(mode == 3);
		}
		if ((m_shccontrolmask & CONTROL_LOAD) && m_hasshcbanks && shload != nullptr) {
			offer_banks(shload, m_shcbanks, ATTR_READWRITE, true);
			shload->set_effective(correcting);
		}
		if ((m_shccontrolmask & CONTROL_STORE) && m_hasshcbanks && shstore != nullptr) {
			offer_banks(shstore, m_shcbanks, ATTR_WRITEONLY, false);
			shstore->set_effective(correcting);
		}
	}
	// Partial updates stop before this point, so they change what is offered but leave the stored
	// values alone.
	if (values && full) {
		unsigned int code = 0;
		double v;
		// No register is read for the capture mode; a full update puts it back to 1.
		if (readable(capturemode))
			update_property_value(capturemode, 0, 1);
		if (readable(subtract) && m_iidc2->getbgsmode(code))
			update_property_value(subtract, 0, code == 2 ? 2 : 1);
		if (readable(offset) && m_iidc2->getbgsoffset(v))
			update_property_value(offset, 0, v);
		if (readable(darksamples) && m_iidc2->getbgssampling(v))
			update_property_value(darksamples, 0, v);
		if (readable(target) && m_iidc2->getshctargetvalue(v))
			update_property_value(target, 0, v);
		if (readable(shsamples) && m_iidc2->getshcsampling(v))
			update_property_value(shsamples, 0, v);
		// The bank selectors have no readback here, so they show their default, the lowest bank.
		for (zelo_property *bank : { darkload, shload })
			if (readable(bank))
				update_property_value(bank, 0, bank->get_valuedefault());
		if (readable(shading) && m_iidc2->getshcmode(code))
			update_property_value(shading, 0, code == 2 ? 2 : 1);
		if (readable(method) && m_iidc2->getshcmethod(code))
			update_property_value(method, 0, code == 1 ? 1 : 3);
	}
	return 1;
}

// The low four bits of the id are masked off before the comparison. A null property goes to the
// generic dispatch together with the other ids.
int viewvexor2usb::set_propertyvalue_alu(zelo_property *prop, int, double value)
{
	// The generic dispatch has no INTENSITY LUT PAGE: the page goes to the
	// LUT write as the LUT mode does.
	if (prop == nullptr || (prop->get_id() & ~0xF) != ZELO_IDPROP_INTENSITYLUTPAGE)
		return viewgrab::set_propertyvalue_alu(prop, value);
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int r = set_propertyvalue_alu_intensitylut(prop, (int)value);
	if (r < 0)
		return r;
	// Stored only after the LUT write succeeded, so a failed write leaves the old page in the
	// property.
	prop->set_value(value);
	mark_pending(VEXOR2_GROUP_SYSTEM | VEXOR2_GROUP_ALU);
	update_capabilities();
	return r;
}

// Only the two correction switches can be reread; other readable properties answer
// ZELOERR_NOTSUPPORT.
int viewvexor2usb::inquire_propertyvalue_alu(zelo_property *prop)
{
	if (!readable(prop))
		return ZELOERR_NOTREADABLE;
	const int id = prop->get_id() & ~0xF;
	if (id != ZELO_IDPROP_SUBTRACT && id != ZELO_IDPROP_SHADINGCORRECTION)
		return ZELOERR_NOTSUPPORT;
	reread_correction(id);
	return 1;
}

int viewvexor2usb::is_tavo_bgs_writable()
{
	return (m_bgscontrolmask & CONTROL_START) != 0;
}

int viewvexor2usb::is_tavo_shs_writable()
{
	// Needs dark data as well as the start bit, since shading calibration builds on the background
	// subtraction.
	return (m_shccontrolmask & CONTROL_START) != 0 && m_dark_calib_done;
}

int viewvexor2usb::on_stop_capture(int flag)
{
	// The calibration is ended before the base class handles the stop, and only the base's result
	// is returned.
	stop_calibration();
	return viewvexor2iidc2::on_stop_capture(flag);
}
