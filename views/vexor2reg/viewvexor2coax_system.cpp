/*
 * viewvexor2coax: the test pattern generator by sensor mode. The camera
 * offers other patterns (or none) in each image format, so the kinds and
 * option ranges come from the per-format records taken at open, and a
 * sensor-mode change re-applies what the user chose last within the new
 * format's ranges (refresh_testpattern_parameter).
 */
#include "viewvexor2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "vexor2props.h"
#include "vexor2testpattern.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

enum : int {
	INTENSITY_NORMAL = 1,
	INTENSITY_TESTPATTERN = 2,
	PATTERN_OFF = 1,
	MODE_AREA = 1,
	MODE_LINE = 3,
	MODE_TDI = 4,
	ATTR_WRITABLE = 0x20000,
};

/* The kind bits of a record's mask (the pattern can only be off at 1). */
uint32_t kindbits(int32_t mask)
{
	// The top byte is dropped before any comparison: 0x3000001 counts as 1, a format whose pattern
	// can only be off. An empty mask gives 0, which the tests for off only do not match.
	return (uint32_t)mask & 0xFFFFFFu;
}

} // namespace

// Any mode without a record gives -1, so callers test the sign before they index m_patterns.
int viewvexor2coax::patternrecord_index(int sensormode)
{
	return sensormode == MODE_AREA ? FORMAT_AREA
	       : sensormode == MODE_LINE ? FORMAT_LINE
	       : sensormode == MODE_TDI ? FORMAT_TDI
					 : -1;
}

// Hands out the first record that offers a pattern beyond off, top byte included; mask stays
// untouched when there is none.
bool viewvexor2coax::get_testpatternmask(unsigned int &mask)
{
	for (const patternrecord &r : m_patterns) {
		if (kindbits(r.mask) & 0xFFFFFEu) {
			mask = (uint32_t)r.mask;
			return true;
		}
	}
	return false;
}

// A full update first builds the properties through update_properties_system_full; the second part
// then narrows them to the current sensor mode's record, so it has to run last.
int viewvexor2coax::update_properties_system(int values, int capabilities)
{
	if ((!values && !capabilities) || m_iidc2 == nullptr)
		return 1;
	zelo_property *intensity = vexor2_property(ZELO_IDPROP_OUTPUTINTENSITY);
	zelo_property *kind = vexor2_property(ZELO_IDPROP_TESTPATTERNKIND);
	zelo_property *option = vexor2_property(ZELO_IDPROP_TESTPATTERNOPTION);
	if (is_full_update()) {
		update_properties_system_full(values, capabilities);
		const int slot = vexor2_testpattern_index((int)property_value(ZELO_IDPROP_TESTPATTERNKIND, 0));
		if (option != nullptr && m_iidc2->is_available_testpatternoption()) {
			// The last record with a pattern beyond off supplies this first option range: with
			// kind bits 1, 7 and 1 it is the second. The range stays in force when the current
			// format is off only, since the offer further down is then skipped.
			const patternrecord *last = nullptr;
			for (const patternrecord &r : m_patterns)
				if (kindbits(r.mask) > 1)
					last = &r;
			if (capabilities && last != nullptr && slot >= 0)
				offer_optionrecord(option, last->option[slot]);
			double v;
			if (values && readable(option) && m_iidc2->gettestpatternoption(v)) {
				update_property_value(option, 0, v);
				// Seeds the user's last value from the camera, so refresh_testpattern_parameter
				// has one to clamp before the user sets any.
				option->set_userset_lastvalue(v);
			}
		}
	}
	const int slot = vexor2_testpattern_index((int)property_value(ZELO_IDPROP_TESTPATTERNKIND, 0));
	const int index = patternrecord_index((int)property_value(ZELO_IDPROP_SENSORMODE, 0));
	if (index >= 0) {
		const patternrecord &r = m_patterns[index];
		const bool offonly = kindbits(r.mask) == 1;
		if (capabilities) {
			for (zelo_property *p : { intensity, kind, option }) {
				// The option can only lose the writable attribute here; in formats with patterns
				// it is left to offer_optionrecord below.
				if (!readable(p) || (p == option && !offonly))
					continue;
				if (offonly)
					p->remove_attribute(ATTR_WRITABLE);
				else
					p->add_attribute(ATTR_WRITABLE);
			}
			if (!offonly && readable(option) && slot >= 0)
				offer_optionrecord(option, r.option[slot]);
		}
		if (values) {
			if (!readable(intensity))
				return 1;
			unsigned int code = 0;
			if (offonly)
				update_property_value(intensity, 0, INTENSITY_NORMAL);
			else if (m_iidc2->gettestpattern(code)) {
				const bool off = code == PATTERN_OFF;
				update_property_value(intensity, 0, off ? INTENSITY_NORMAL : INTENSITY_TESTPATTERN);
				// While the pattern is off, or its code maps to no kind, the shown kind is kept,
				// so the earlier choice is still there when the pattern is switched on again.
				if (!off && kind != nullptr && vexor2_testpattern_kind(code) != 0)
					update_property_value(kind, 0, vexor2_testpattern_kind(code));
			}
		}
	}
	if (readable(intensity)) {
		const int on = (int)intensity->get_value(0) == INTENSITY_TESTPATTERN;
		for (zelo_property *p : { kind, option })
			if (readable(p))
				p->set_effective(on);
	}
	return 1;
}

int viewvexor2coax::set_propertyvalue_system(zelo_property *prop, double value)
{
	/* A pattern switched on without a kind that has a code: nothing this
	 * view can select. */
	if (writable(prop) && prop->is_support(value) && (prop->get_id() & ~0xF) == ZELO_IDPROP_OUTPUTINTENSITY &&
	    (int)value != INTENSITY_NORMAL &&
	    vexor2_testpattern_code((int)property_value(ZELO_IDPROP_TESTPATTERNKIND, 0)) == 0)
		return ZELOERR_UNREACH;
	return viewvexor2usb::set_propertyvalue_system(prop, value);
}

int viewvexor2coax::refresh_testpattern_parameter()
{
	zelo_property *intensity = readable_prop(ZELO_IDPROP_OUTPUTINTENSITY);
	if (intensity == nullptr || m_iidc2 == nullptr)
		return 1;
	const int index = patternrecord_index((int)property_value(ZELO_IDPROP_SENSORMODE, 0));
	if (index < 0)
		return ZELOERR_UNREACH;
	const patternrecord &r = m_patterns[index];
	if (kindbits(r.mask) == 1)
		return 1;
	// The user's last setting decides, not the shown value, which an off-only format sets to
	// normal.
	if ((int)intensity->get_userset_lastvalue() == INTENSITY_NORMAL)
		return m_iidc2->settestpattern(PATTERN_OFF) ? 1 : (int)ZELOERR_INVALIDPARAM;
	const int kind = (int)property_value(ZELO_IDPROP_TESTPATTERNKIND, 0);
	const unsigned int code = vexor2_testpattern_code(kind);
	if (code == 0 || !m_iidc2->settestpattern(code))
		return ZELOERR_INVALIDPARAM;
	zelo_property *option = readable_prop(ZELO_IDPROP_TESTPATTERNOPTION);
	const int slot = vexor2_testpattern_index(kind);
	// The pattern itself is already selected at this point, so a missing option counts as success.
	if (option == nullptr || slot < 0)
		return 1;
	const double *range = r.option[slot];
	// The fraction is cut off, then the value is clamped: 250.7 in a range of 0 to 100 becomes 250
	// and is written as 100. The stored last value is not changed here, so a format with a wider
	// range can still take 250.
	double want = (double)(long long)option->get_userset_lastvalue();
	if (want > range[1])
		want = range[1];
	if (want < range[0])
		want = range[0];
	return m_iidc2->settestpatternoption(want) ? 1 : (int)ZELOERR_INVALIDPARAM;
}
