// The USB3 IIDC2 view's background (dark) and shading calibrations: the
// calibration properties over the camera's BGS and SHC registers, loading
// and storing the camera's data banks, and the calibration capture: started
// at capture start, followed by the calibration-status thread, finished or
// aborted.
//
// The state word, the calibrating flag, the restore flags and the data
// flags are shared by the application's threads and the status thread:
// they change only under m_caliblock, and so do the camera sequences that
// drive BGS CONTROL and SHC CONTROL, so that a bank load never interleaves
// with the thread's steps. The status thread never rebuilds properties and
// takes no property lock (a stop joins it under that lock): its finish
// marks the groups for refresh in the view's atomic refresh words, and the
// application's next property access refreshes them.
#include "viewiidc2usb.h"

#include "callback_fromview.h"
#include "myIIDC2.h"
#include "property.h"
#include "qThreadCalibStatusIIDC2.h"
#include "zeloerr.h"

namespace {

// Control register commands as the accessors code them.
enum {
	CONTROL_IDLE = 1,
	CONTROL_ABORT = 2,
	CONTROL_SAMPLE = 3,
	CONTROL_SECONDSTAGE = 4,
	CONTROL_STORE = 5,
	CONTROL_LOAD = 6,
};

// Calibration state word: kind and step.
enum : uint32_t {
	KIND_NORMAL = 0x1000000,
	KIND_DARK = 0x2000000,
	KIND_SHADING = 0x4000000,
	KIND_MASK = 0x7000000,
	STEP_SELECTED = 0x01,
	STEP_SAMPLING = 0x02,
	STEP_DONE = 0x04,
	STEP_ABORTED = 0x08,
	STEP_FAILED = 0x10,
	STEP_SECONDSTAGE = 0x20,
	STEP_MASK = 0x3F,
};

// Bank range of a bank selector's support mask: lowest and highest bank.
void bank_range(unsigned int mask, double range[4])
{
	int low = -1, high = -1;
	for (int b = 0; b < 32; b++) {
		if (!(mask & (1u << b)))
			continue;
		if (low < 0)
			low = b;
		high = b;
	}
	range[0] = low < 0 ? 0 : low;
	range[1] = high < 0 ? 0 : high;
	range[2] = 1;
	range[3] = range[0];
}

// The powers of two up to `max`: sample counts of a calibration.
void powers_of_two(double max, array_long &list)
{
	for (long long v = 1; v <= max && v <= 0x40000000LL; v *= 2)
		list.append((int)v);
}

} // namespace

/*
 * Properties.
 */

int viewiidc2usb::update_properties_alu_capturemode(int values, int attributes)
{
	if (!values && !attributes)
		return 1;
	unsigned int mask = 0;
	if (m_opening) {
		if (m_iidc2->getsupportbgscontrol(mask)) {
			m_bgscontrolsupport = mask;
			if (m_iidc2->getsupportbgsbankselector(mask))
				bank_range(mask, m_bgsbanks);
		}
		if (m_iidc2->getsupportshccontrol(mask)) {
			m_shccontrolsupport = mask;
			if (m_iidc2->getsupportshcbankselector(mask))
				bank_range(mask, m_shcbanks);
		}
	}
	int backgrounddata, shadingdata;
	{
		std::lock_guard<std::mutex> l(m_caliblock);
		backgrounddata = m_backgrounddata;
		shadingdata = m_shadingdata;
	}

	zelo_property *capture = prop(ZELO_IDPROP_CAPTUREMODE);
	zelo_property *subtract = prop(ZELO_IDPROP_SUBTRACT);
	zelo_property *offset = prop(ZELO_IDPROP_SUBTRACTOFFSET);
	zelo_property *darksamples = prop(ZELO_IDPROP_DARKCALIBSAMPLES);
	zelo_property *subtractmemory = prop(ZELO_IDPROP_SUBTRACTIMAGEMEMORY);
	zelo_property *storesubtract = prop(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY);
	zelo_property *shading = prop(ZELO_IDPROP_SHADINGCORRECTION);
	zelo_property *method = prop(ZELO_IDPROP_SHADINGCALIBMETHOD);
	zelo_property *shadingsamples = prop(ZELO_IDPROP_SHADINGCALIBSAMPLES);
	zelo_property *shadingmemory = prop(ZELO_IDPROP_SHADINGDATAMEMORY);
	zelo_property *storeshading = prop(ZELO_IDPROP_STORESHADINGDATATOMEMORY);

	if (attributes) {
		array_long list;
		if (capture != nullptr) {
			list.append(1);
			if (m_bgscontrolsupport & 0x04)
				list.append(2);
			if (m_shccontrolsupport & 0x04)
				list.append(3);
			offer(capture, list, true);
		}
		const double mode = value_of(ZELO_IDPROP_CAPTUREMODE, 1);

		// A correction switched on while its calibration is selected: the
		// camera switches it off for the calibration, so it may change.
		auto correction = [&](zelo_property *p, int calibmode) {
			list.clear();
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(2);
			offer(p, list, mode != 1);
			if (mode == calibmode && p->get_value(0) == 1)
				p->add_attribute(0x80000);
			else
				p->remove_attribute(0x80000);
		};
		auto samples = [&](zelo_property *p, double min, double max, double def) {
			p->set_attribute(min < max ? 0x30000 : 0x10000);
			list.clear();
			powers_of_two(max, list);
			p->reset_support();
			if (list.count() > 0)
				p->support_modearray(list);
			p->set_valuedefault(def);
			p->set_attribute_busylocked();
		};
		auto banks = [&](zelo_property *p, const double range[4], int attribute) {
			list.clear();
			for (int b = (int)range[0]; b <= (int)range[1]; b++)
				list.append(b);
			p->set_attribute(attribute);
			p->set_attribute2(1, 0);
			p->reset_support();
			p->support_modearray(list);
			p->set_attribute_busylocked();
			p->set_valuedefault(range[0]);
		};

		double min = 0, max = 0, step = 0, def = 0;
		if (subtract != nullptr && m_iidc2->getsupportbgsmode(mask)) {
			correction(subtract, 2);
			subtract->set_effective(mode != 2);
		}
		if (offset != nullptr && m_iidc2->getsupportbgsoffset(min, max, step, def)) {
			offset->set_attribute(max > min ? 0x30000 : 0x10000);
			offset->support_range(min, max, step);
			offset->set_valuedefault(def);
			offset->set_effective(value_is(ZELO_IDPROP_SUBTRACT, 2));
		}
		if (darksamples != nullptr && m_iidc2->getsupportbgssampling(min, max, step, def)) {
			samples(darksamples, min, max, def);
			darksamples->set_effective(mode == 2);
		}
		if (subtractmemory != nullptr && (m_bgscontrolsupport & 0x20)) {
			banks(subtractmemory, m_bgsbanks, 0x30000);
			subtractmemory->set_resendcommand();
			subtractmemory->set_effective(1);
		}
		if (storesubtract != nullptr && (m_bgscontrolsupport & 0x10)) {
			banks(storesubtract, m_bgsbanks, 0x20400);
			storesubtract->set_effective(backgrounddata);
		}
		if (shading != nullptr && m_iidc2->getsupportshcmode(mask)) {
			correction(shading, 3);
			shading->set_effective(mode == 1);
		}
		if (method != nullptr && m_iidc2->getsupportshcmethod(mask)) {
			list.clear();
			if (mask & 0x1)
				list.append(1);
			if (mask & 0x2)
				list.append(3);
			offer(method, list, true);
			method->set_effective(value_is(ZELO_IDPROP_SHADINGCORRECTION, 2));
		}
		if (shadingsamples != nullptr && m_iidc2->getsupportshcsampling(min, max, step, def)) {
			samples(shadingsamples, min, max, def);
			shadingsamples->set_effective(mode == 3);
		}
		if (shadingmemory != nullptr && (m_shccontrolsupport & 0x20)) {
			banks(shadingmemory, m_shcbanks, 0x30000);
			shadingmemory->set_resendcommand();
			shadingmemory->set_effective(1);
		}
		if (storeshading != nullptr && (m_shccontrolsupport & 0x10)) {
			banks(storeshading, m_shcbanks, 0x20400);
			storeshading->set_effective(shadingdata);
		}
	}

	if (values && m_opening) {
		unsigned int code = 0;
		double v = 0;
		if (readable(capture))
			capture->set_value(1, 0, 1);
		if (readable(subtract) && m_iidc2->getbgsmode(code))
			subtract->set_value(code == 2 ? 2 : 1, 0, 1);
		if (readable(offset) && m_iidc2->getbgsoffset(v))
			offset->set_value(v, 0, 1);
		if (readable(darksamples) && m_iidc2->getbgssampling(v))
			darksamples->set_value(v, 0, 1);
		if (readable(subtractmemory))
			subtractmemory->set_value(subtractmemory->get_valuedefault(), 0, 1);
		if (readable(shading) && m_iidc2->getshcmode(code))
			shading->set_value(code == 2 ? 2 : 1, 0, 1);
		if (readable(method) && m_iidc2->getshcmethod(code))
			method->set_value(code == 1 ? 1 : 3, 0, 1);
		if (readable(shadingsamples) && m_iidc2->getshcsampling(v))
			shadingsamples->set_value(v, 0, 1);
		if (readable(shadingmemory))
			shadingmemory->set_value(shadingmemory->get_valuedefault(), 0, 1);
	}
	return 1;
}

int viewiidc2usb::set_propertyvalue_alu_capturemode(int mode)
{
	{
		std::lock_guard<std::mutex> l(m_caliblock);
		if (mode == 1)
			m_calibstate = KIND_NORMAL | STEP_SELECTED;
		else if (mode == 2)
			m_calibstate = KIND_DARK | STEP_SELECTED;
		else if (mode == 3)
			m_calibstate = KIND_SHADING | STEP_SELECTED;
	}
	zelo_property *capture = prop(ZELO_IDPROP_CAPTUREMODE);
	if (capture != nullptr)
		capture->set_value(mode);
	return 1;
}

int viewiidc2usb::set_propvalue_tavo_bgc(int value)
{
	if (value != 1 && value != 2)
		return ZELOERR_INVALIDVALUE;
	return m_iidc2->setbgsmode((unsigned int)value) ? 1 : (int)ZELOERR_FAILWRITECAMERA;
}

int viewiidc2usb::set_propvalue_tavo_shc(int value)
{
	if (value != 1 && value != 2)
		return ZELOERR_INVALIDVALUE;
	return m_iidc2->setshcmode((unsigned int)value) ? 1 : (int)ZELOERR_FAILWRITECAMERA;
}

int viewiidc2usb::set_propvalue_tavo_bgo(int value)
{
	return m_iidc2->setbgsoffset(value) ? 1 : (int)ZELOERR_INVALIDPARAM;
}

int viewiidc2usb::set_propvalue_tavo_bgn(int value)
{
	return m_iidc2->setbgssampling(value) ? 1 : (int)ZELOERR_INVALIDPARAM;
}

int viewiidc2usb::set_propvalue_tavo_shn(int value)
{
	return m_iidc2->setshcsampling(value) ? 1 : (int)ZELOERR_INVALIDPARAM;
}

int viewiidc2usb::set_propvalue_tavo_shc_method(int value)
{
	if (value != 1 && value != 3)
		return ZELOERR_INVALIDVALUE;
	return m_iidc2->setshcmethod(value == 1 ? 1 : 2) ? 1 : (int)ZELOERR_FAILWRITECAMERA;
}

int viewiidc2usb::load_bank(int dark, int bank)
{
	std::lock_guard<std::mutex> l(m_caliblock);
	// The correction is off while the camera loads the bank into it.
	const int correction = dark ? ZELO_IDPROP_SUBTRACT : ZELO_IDPROP_SHADINGCORRECTION;
	const bool switchedoff = value_is(correction, 2);
	if (switchedoff && !(dark ? m_iidc2->setbgsmode(1) : m_iidc2->setshcmode(1)))
		return ZELOERR_FAILWRITECAMERA;
	if (!(dark ? m_iidc2->setbgsbankselector((unsigned int)bank) : m_iidc2->setshcbankselector((unsigned int)bank)))
		return ZELOERR_INVALIDPARAM;
	if (!(dark ? m_iidc2->setbgscontrol(CONTROL_LOAD, 1, m_calibwait_ms)
		   : m_iidc2->setshccontrol(CONTROL_LOAD, 1, m_calibwait_ms)))
		return ZELOERR_FAILWRITECAMERA;
	if (dark)
		m_backgrounddata = 1;
	else
		m_shadingdata = 1;
	if (switchedoff)
		dark ? m_iidc2->setbgsmode(2) : m_iidc2->setshcmode(2);
	return 1;
}

int viewiidc2usb::store_bank(int dark, int bank)
{
	std::lock_guard<std::mutex> l(m_caliblock);
	if (!(dark ? m_iidc2->setbgsbankselector((unsigned int)bank) : m_iidc2->setshcbankselector((unsigned int)bank)))
		return ZELOERR_INVALIDPARAM;
	return (dark ? m_iidc2->setbgscontrol(CONTROL_STORE, 1, m_calibwait_ms)
		     : m_iidc2->setshccontrol(CONTROL_STORE, 1, m_calibwait_ms))
		       ? 1
		       : (int)ZELOERR_FAILWRITECAMERA;
}

int viewiidc2usb::set_propvalue_tavo_bgp(int bank)
{
	return load_bank(1, bank);
}

int viewiidc2usb::set_propvalue_tavo_shp(int bank)
{
	return load_bank(0, bank);
}

int viewiidc2usb::set_propvalue_tavo_bgd(int bank)
{
	return store_bank(1, bank);
}

int viewiidc2usb::set_propvalue_tavo_shd(int bank)
{
	return store_bank(0, bank);
}

int viewiidc2usb::fire_tavo_bgs()
{
	return m_iidc2->setbgscontrol(CONTROL_SAMPLE, 0, 0) ? 1 : (int)ZELOERR_FAILWRITECAMERA;
}

int viewiidc2usb::fire_tavo_shs()
{
	return m_iidc2->setshccontrol(CONTROL_SAMPLE, 0, 0) ? 1 : (int)ZELOERR_FAILWRITECAMERA;
}

int viewiidc2usb::is_tavo_bgs_writable()
{
	return (m_bgscontrolsupport & 0x04) ? 1 : 0;
}

int viewiidc2usb::is_tavo_shs_writable()
{
	std::lock_guard<std::mutex> l(m_caliblock);
	return (m_shccontrolsupport & 0x04) && m_backgrounddata ? 1 : 0;
}

int viewiidc2usb::inquire_propertyvalue_alu(zelo_property *p)
{
	if (!readable(p))
		return ZELOERR_NOTREADABLE;
	unsigned int code = 0;
	switch (p->get_id()) {
	case ZELO_IDPROP_SUBTRACT:
		if (m_iidc2->getbgsmode(code))
			p->set_value(code == 2 ? 2 : 1, 0, 1);
		return 1;
	case ZELO_IDPROP_SHADINGCORRECTION:
		if (m_iidc2->getshcmode(code))
			p->set_value(code == 2 ? 2 : 1, 0, 1);
		return 1;
	default:
		return ZELOERR_NOTSUPPORT;
	}
}

int viewiidc2usb::inquire_propertyvalue_camerastatus(zelo_property *p)
{
	if (p == nullptr || p->get_id() != ZELO_IDPROP_CAMERASTATUSCALIBRATION)
		return ZELOERR_NOTSUPPORT;
	p->set_value((get_calibration_state() & 0x1F) == STEP_DONE ? 1 : 2);
	return 1;
}

uint32_t viewiidc2usb::get_calibration_state()
{
	std::lock_guard<std::mutex> l(m_caliblock);
	return m_calibstate;
}

int viewiidc2usb::has_backgrounddata()
{
	std::lock_guard<std::mutex> l(m_caliblock);
	return m_backgrounddata;
}

int viewiidc2usb::has_shadingdata()
{
	std::lock_guard<std::mutex> l(m_caliblock);
	return m_shadingdata;
}

/*
 * The calibration capture.
 */

int viewiidc2usb::start_calibration()
{
	zelo_property *capture = prop(ZELO_IDPROP_CAPTUREMODE);
	if (!readable(capture))
		return 0;
	const int mode = (int)capture->get_value(0);
	if (mode != 2 && mode != 3)
		return 0;
	const bool dark = mode == 2;
	bool started = false;
	{
		std::lock_guard<std::mutex> l(m_caliblock);
		m_calibstate = (dark ? KIND_DARK : KIND_SHADING) | STEP_SAMPLING;
		// The corrections in force would spoil the camera's samples.
		if (dark && value_is(ZELO_IDPROP_SUBTRACT, 2)) {
			if (!m_iidc2->setbgsmode(1))
				return ZELOERR_FAILWRITECAMERA;
			m_restore |= 0x1;
		}
		if (value_is(ZELO_IDPROP_SHADINGCORRECTION, 2)) {
			if (!m_iidc2->setshcmode(1))
				return ZELOERR_FAILWRITECAMERA;
			m_restore |= 0x2;
		}
		if (is_triggersource_software() && is_triggermode_normal()) {
			if (!m_iidc2->settriggerparam(17))
				return ZELOERR_FAILWRITECAMERA;
			m_triggerrestore = 1;
		}
		// A camera that does not start sampling runs a normal capture.
		if ((dark ? fire_tavo_bgs() : fire_tavo_shs()) >= 0) {
			m_calibrating = 1;
			started = true;
		}
	}
	// A calibration started while the last one's thread sleeps its last
	// poll period gets a thread of its own: that one's create would start
	// nothing, and nothing would end this calibration but a stop.
	if (started)
		m_calibthreads.start();
	return started ? 1 : 0;
}

int viewiidc2usb::on_calibration_progress(int &step)
{
	std::lock_guard<std::mutex> l(m_caliblock);
	if (m_calibrating) {
		// The kind of the running calibration is the capture mode it was
		// started with (CAPTURE MODE cannot change during a capture).
		const uint32_t kind = m_calibstate & KIND_MASK;
		if (kind == KIND_DARK || kind == KIND_SHADING) {
			const bool dark = kind == KIND_DARK;
			unsigned int code = 0;
			const bool read = dark ? m_iidc2->getbgscontrol(code) : m_iidc2->getshccontrol(code);
			if (read && code == CONTROL_IDLE) {
				const uint32_t state = m_calibstate & STEP_MASK;
				if (state == STEP_SAMPLING) {
					dark ? m_iidc2->setbgscontrol(CONTROL_SECONDSTAGE, 0, 0)
					     : m_iidc2->setshccontrol(CONTROL_SECONDSTAGE, 0, 0);
					m_calibstate = kind | STEP_SECONDSTAGE;
				} else if (state == STEP_SECONDSTAGE) {
					m_calibstate = kind | STEP_DONE;
				} else {
					m_calibstate = kind | STEP_FAILED;
				}
			}
		} else {
			m_calibstate = KIND_NORMAL | STEP_SELECTED;
		}
	}
	step = (int)(m_calibstate & STEP_MASK);
	return 1;
}

int viewiidc2usb::get_calibration_status()
{
	int step = 0;
	on_calibration_progress(step);
	if (step == STEP_SELECTED || step == STEP_DONE)
		return 1;
	if (step == STEP_FAILED)
		return -1;
	return 0;
}

int viewiidc2usb::finish_correction_processing(int)
{
	{
		std::lock_guard<std::mutex> l(m_caliblock);
		m_iidc2->acquisitioncommand(2, 0);
		if (m_triggerrestore) {
			m_triggerrestore = 0;
			m_iidc2->settriggerparam(16);
		}
		if (m_restore & 0x1) {
			m_restore &= ~0x1u;
			m_iidc2->setbgsmode(2);
		}
		if (m_restore & 0x2) {
			m_restore &= ~0x2u;
			m_iidc2->setshcmode(2);
		}
		if (!m_calibrating)
			return 1;
		m_calibrating = 0;
		if (m_calibstate == (KIND_DARK | STEP_DONE))
			m_backgrounddata = 1;
		else if (m_calibstate == (KIND_SHADING | STEP_DONE))
			m_shadingdata = 1;
	}
	mark_both_async(0x101000);
	if (m_callback != nullptr)
		m_callback->do_callback(10);
	return 1;
}
