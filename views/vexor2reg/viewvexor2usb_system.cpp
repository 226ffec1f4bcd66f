/*
 * viewvexor2usb: the system group (SYSTEM ALIVE, the test pattern
 * generator, the detector's pixel size) and the camera status group (the
 * state of a camera-side calibration).
 *
 * TEST PATTERN KIND may be written while OUTPUT INTENSITY is NORMAL: it is
 * only stored then and selected when OUTPUT INTENSITY turns to TESTPATTERN.
 * TEST PATTERN OPTION follows what the user asked for last, clamped into
 * the current kind's range.
 */
#include "viewvexor2usb.h"

#include "grabbase3.h"
#include "myIIDC2.h"
#include "property.h"
#include "vexor2props.h"
#include "vexor2testpattern.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	ATTR_ALIVE = 0x94000,
	ATTR_PIXELSIZE = 0x14000,
	ATTR_STATUS = 0x90000,
	INTENSITY_NORMAL = 1,
	INTENSITY_TESTPATTERN = 2,
	ALIVE_OFFLINE = 1,
	ALIVE_ONLINE = 2,
	STATUS_DONE = 1,
	STATUS_NOTYET = 2,
	PATTERN_OFF = 1,
	// A system write asks to refresh the system and image processing groups.
	SYSTEM_REFRESH = 0x41000,
	// Control code 3 (start a calibration) in a control support word.
	CONTROL_START = 0x4,
	CALIBSTATE_DONE = 4,
};

} // namespace

// The record holds minimum, maximum, step and default in that order. A maximum not above the
// minimum leaves nothing to choose, so {0, 0, 1, 0} is offered read-only and {0, 255, 1, 128}
// writable. Fractions are cut off, because the range is set in integers.
void viewvexor2usb::offer_optionrecord(zelo_property *option, const double record[4])
{
	if (option == nullptr || record == nullptr)
		return;
	option->set_attribute(record[1] <= record[0] ? ATTR_STREAM_READONLY : ATTR_STREAM_READWRITE);
	option->support_longrange((int)record[0], (int)record[1], (int)record[2]);
	option->set_valuedefault((double)(int)record[3]);
}

// Takes the range from the record of the kind stored now, so it has to run again after the kind
// changes. A kind without a record leaves the option as it was.
void viewvexor2usb::offer_testpatternoption(zelo_property *option, int effective)
{
	const double *record = get_testpatternoption(vexor2_testpattern_index(
		(int)property_value(ZELO_IDPROP_TESTPATTERNKIND, 0)));
	if (option == nullptr || record == nullptr)
		return;
	offer_optionrecord(option, record);
	option->set_effective(effective);
}

bool viewvexor2usb::get_testpatternmask(unsigned int &mask)
{
	return m_iidc2->getsupporttestpattern(mask);
}

// The full part runs first, because it sets the attributes and the intensity value that the steps
// after it read. A full values update takes the option from the camera, and a partial one pushes
// the user's last request back to the camera.
int viewvexor2usb::update_properties_system(int values, int capabilities)
{
	if ((!values && !capabilities) || m_iidc2 == nullptr)
		return 1;
	const bool full = is_full_update() != 0;
	zelo_property *intensity = vexor2_property(ZELO_IDPROP_OUTPUTINTENSITY);
	zelo_property *kind = vexor2_property(ZELO_IDPROP_TESTPATTERNKIND);
	zelo_property *option = vexor2_property(ZELO_IDPROP_TESTPATTERNOPTION);
	if (full)
		update_properties_system_full(values, capabilities);
	if (capabilities) {
		// Kind and option take effect only while the intensity is TESTPATTERN; an intensity that
		// is not readable counts as off.
		const int on = readable(intensity) && (int)intensity->get_value(0) == INTENSITY_TESTPATTERN;
		if (readable(kind))
			kind->set_effective(on);
		if (m_iidc2->is_available_testpatternoption())
			offer_testpatternoption(option, on);
	}
	if (values && readable(option)) {
		double v;
		if (!full)
			update_properties_system_testpatternoption();
		else if (m_iidc2->gettestpatternoption(v)) {
			// The camera's value also becomes the user's last request, so the next partial update
			// starts from it and not from an older request.
			update_property_value(option, 0, v);
			option->set_userset_lastvalue(v);
		}
	}
	return 1;
}

// Offers and fills the properties that wait for a full update. SYSTEM ALIVE and the pixel sizes
// are set whichever flag is given; the test pattern lists need capabilities and the pattern in use
// needs values.
void viewvexor2usb::update_properties_system_full(int values, int capabilities)
{
	zelo_property *intensity = vexor2_property(ZELO_IDPROP_OUTPUTINTENSITY);
	zelo_property *kind = vexor2_property(ZELO_IDPROP_TESTPATTERNKIND);
	if (zelo_property *alive = vexor2_property(ZELO_IDPROP_SYSTEMALIVE)) {
		alive->set_attribute(ATTR_ALIVE);
		// ERROR is not offered, yet a read shows it as the grabber
		// answers it.
		alive->set_value_notclipped();
		alive->reset_support();
		alive->support_mode(ALIVE_OFFLINE);
		alive->support_mode(ALIVE_ONLINE);
		alive->set_valuedefault(ALIVE_ONLINE);
	}
	double w, h;
	if (m_iidc2->getimagedetectorsize(w, h)) {
		const struct {
			int id;
			double size;
		} sizes[] = { { ZELO_IDPROP_IMAGEDETECTORPIXELWIDTH, w }, { ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT, h } };
		for (const auto &s : sizes) {
			if (zelo_property *p = vexor2_property(s.id)) {
				p->set_attribute(ATTR_PIXELSIZE);
				// Minimum and maximum are the same, which pins the property to the size the
				// detector reports.
				p->support_range(s.size, s.size);
				p->set_value(s.size, 0, 1);
			}
		}
	}
	unsigned int mask = 0;
	if (capabilities && intensity != nullptr && kind != nullptr && get_testpatternmask(mask)) {
		intensity->set_attribute(ATTR_STREAM_READWRITE);
		intensity->reset_support();
		intensity->support_mode(INTENSITY_NORMAL);
		intensity->support_mode(INTENSITY_TESTPATTERN);
		array_long kinds;
		vexor2_testpattern_kinds(mask, kinds);
		kind->reset_support();
		// With fewer than two kinds there is nothing to choose, so the property is read-only.
		kind->set_attribute(kinds.count() < 2 ? ATTR_STREAM_READONLY : ATTR_STREAM_READWRITE);
		kind->support_modearray(kinds);
	}
	unsigned int code = 0;
	if (values && readable(intensity) && m_iidc2->gettestpattern(code)) {
		// One camera code carries both properties. The off code gives NORMAL and puts the kind
		// back to its default; another code gives TESTPATTERN, and the kind changes only if the
		// code translates to one (not 0).
		if (code == PATTERN_OFF) {
			update_property_value(intensity, 0, INTENSITY_NORMAL);
			if (kind != nullptr)
				update_property_value(kind, 0, kind->get_valuedefault());
		} else {
			update_property_value(intensity, 0, INTENSITY_TESTPATTERN);
			if (kind != nullptr && vexor2_testpattern_kind(code) != 0)
				update_property_value(kind, 0, vexor2_testpattern_kind(code));
		}
	}
}

// Brings the camera's option in line with the user's last request after a change of kind. With a
// last request of 300, a range of 0 to 255 and 0 in the camera, it writes and stores 255. The
// request itself is not rewritten here, so a later kind with a wider range can still get 300.
int viewvexor2usb::update_properties_system_testpatternoption()
{
	zelo_property *option = vexor2_property(ZELO_IDPROP_TESTPATTERNOPTION);
	if (!effective(option))
		return 1;
	double v;
	if (!m_iidc2->gettestpatternoption(v))
		return ZELOERR_CODE_(0x83001002);
	const double last = option->get_userset_lastvalue();
	// Only the whole parts are compared: 12.0 in the camera matches a request of 12.4, and nothing
	// is written.
	if ((long long)v == (long long)last) {
		update_property_value(option, 0, last);
		return 1;
	}
	double want = last;
	if (want < option->get_valuemin())
		want = option->get_valuemin();
	if (want > option->get_valuemax())
		want = option->get_valuemax();
	if (!m_iidc2->settestpatternoption(want))
		return ZELOERR_INVALIDPARAM;
	update_property_value(option, 0, want);
	return 1;
}

// Writes the camera first and stores the value after it is accepted, so a refused write leaves the
// property unchanged and marks no refresh.
int viewvexor2usb::set_propertyvalue_system(zelo_property *prop, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	// The low four bits of the id are masked off, so ids that differ only there reach the same
	// case.
	switch (prop->get_id() & ~0xF) {
	case ZELO_IDPROP_OUTPUTINTENSITY: {
		// Turning the pattern on sends the code of the kind stored earlier. A kind without a code
		// gives 0 and is refused before the camera is touched.
		const unsigned int code = (int)value == INTENSITY_NORMAL
						  ? (unsigned int)PATTERN_OFF
						  : vexor2_testpattern_code((int)property_value(ZELO_IDPROP_TESTPATTERNKIND, 0));
		if (code == 0 || !m_iidc2->settestpattern(code))
			return ZELOERR_INVALIDPARAM;
		break;
	}
	case ZELO_IDPROP_TESTPATTERNKIND:
		if (effective(prop)) {
			const unsigned int code = vexor2_testpattern_code((int)value);
			if (code == 0 || !m_iidc2->settestpattern(code))
				return ZELOERR_INVALIDPARAM;
		}
		break;
	case ZELO_IDPROP_TESTPATTERNOPTION:
		// The request is remembered even while the option has no effect;
		// update_properties_system_testpatternoption() applies it later.
		if (effective(prop) && !m_iidc2->settestpatternoption(value))
			return ZELOERR_INVALIDPARAM;
		prop->set_userset_lastvalue(value);
		break;
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
	prop->set_value(value, 0, 1);
	mark_pending(SYSTEM_REFRESH);
	return 1;
}

int viewvexor2usb::inquire_propertyvalue_system(zelo_property *prop)
{
	if (prop == nullptr || (prop->get_id() & ~0xF) != ZELO_IDPROP_SYSTEMALIVE)
		return ZELOERR_NOTIMPLEMENT;
	int alive = 0;
	const int r = m_grabber != nullptr ? m_grabber->get_systemalive(alive) : ZELOERR_UNREACH;
	// A negative result, also used when there is no grabber, is shown as OFFLINE and returned as
	// success, so the caller gets a state instead of an error.
	if (r < 0) {
		prop->set_value(ALIVE_OFFLINE, 0, 1);
		return 1;
	}
	prop->set_value(alive, 0, 1);
	return r;
}

// The status is offered only if the background or shading control word has the start bit. A full
// values update stores NOTYET without asking the camera; the real state is read in
// inquire_propertyvalue_camerastatus().
int viewvexor2usb::update_properties_camerastatus(int values, int capabilities)
{
	if (!values && !capabilities)
		return 1;
	zelo_property *status = vexor2_property(ZELO_IDPROP_CAMERASTATUSCALIBRATION);
	if (status == nullptr)
		return 1;
	const bool full = is_full_update() != 0;
	if (capabilities && full) {
		// Has to come before the test below, which reads the two masks it records.
		record_calibration_support();
		if ((m_bgscontrolmask | m_shccontrolmask) & CONTROL_START) {
			status->set_attribute(ATTR_STATUS);
			status->reset_support();
			status->support_mode(STATUS_DONE);
			status->support_mode(STATUS_NOTYET);
			if (defaults_calibrationstatus())
				status->set_valuedefault(STATUS_NOTYET);
		}
	}
	// The status takes effect only in a capture mode other than 1; a mode that cannot be read
	// counts as 1.
	if (capabilities && readable(status))
		status->set_effective((int)property_value(ZELO_IDPROP_CAPTUREMODE, 1) != 1);
	if (values && full && readable(status))
		update_property_value(status, 0, STATUS_NOTYET);
	return 1;
}

int viewvexor2usb::inquire_propertyvalue_camerastatus(zelo_property *prop)
{
	if (!readable(prop))
		return ZELOERR_NOTREADABLE;
	if ((prop->get_id() & ~0xF) != ZELO_IDPROP_CAMERASTATUSCALIBRATION)
		return ZELOERR_NOTSUPPORT;
	// Only the low seven bits are compared, so a state of 0x84 counts as done just like 0x04.
	// Every other state reads as NOTYET.
	prop->set_value((get_calibration_state() & 0x7F) == CALIBSTATE_DONE ? STATUS_DONE : STATUS_NOTYET, 0, 1);
	return 1;
}

// The query goes through a local, so a failed one leaves the member mask at its earlier value.
void viewvexor2usb::record_calibration_support()
{
	unsigned int mask = 0;
	if (m_iidc2->getsupportbgscontrol(mask))
		m_bgscontrolmask = mask;
	if (m_iidc2->getsupportshccontrol(mask))
		m_shccontrolmask = mask;
}
