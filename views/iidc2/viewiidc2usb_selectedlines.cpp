// Selected lines of the USB3 IIDC2 view: the blocks of sensor rows the
// camera reads in SELECTED LINES sensor mode, checked to be ascending and
// apart, and written as the camera's mask of dropped lines (ABANDON
// QUADLETS: 8 words, line n is bit n % 32 of word n / 32). The mask covers
// lines 0 to 255; a block reaching line 256 cannot be described and is
// refused like an overlapping one.
#include "viewiidc2usb.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

namespace {

enum : int {
	BLOCKS_MAX = 256,
	MASK_WORDS = 8,
	MASK_LINES = MASK_WORDS * 32,
	VPOS_FIRSTID = 0x441000,
	VSIZE_FIRSTID = 0x442000,
	ELEMENT_STEP = 0x10,
};

} // namespace

int viewiidc2usb::selectedlines_block(int i, int &top, int &count)
{
	zelo_property *vpos = arrayelement(VPOS_FIRSTID + ELEMENT_STEP * i);
	zelo_property *vsize = arrayelement(VSIZE_FIRSTID + ELEMENT_STEP * i);
	if (vpos == nullptr || vsize == nullptr)
		return 0;
	top = (int)vpos->get_value(0);
	count = (int)vsize->get_value(0);
	return 1;
}

int viewiidc2usb::is_selectedlines_valid()
{
	int n = (int)value_of(ZELO_IDPROP_NUMBEROFSELECTEDLINES, 0);
	if (n > BLOCKS_MAX)
		n = BLOCKS_MAX;
	int last = -1;
	for (int i = 0; i < n; i++) {
		int top = 0, count = 0;
		if (!selectedlines_block(i, top, count))
			return 0;
		if (top <= last || count < 1 || (long long)top + count > m_sensor_height ||
		    (long long)top + count > MASK_LINES)
			return 0;
		last = top + count - 1;
	}
	return 1;
}

int viewiidc2usb::set_selectedlines()
{
	unsigned int words[MASK_WORDS];
	for (unsigned int &w : words)
		w = 0xFFFFFFFFu;
	int n = (int)value_of(ZELO_IDPROP_NUMBEROFSELECTEDLINES, 0);
	if (n > BLOCKS_MAX)
		n = BLOCKS_MAX;
	for (int i = 0; i < n; i++) {
		int top = 0, count = 0;
		if (!selectedlines_block(i, top, count))
			continue;
		for (int line = top; line < top + count; line++) {
			if (line < 0 || line >= MASK_LINES)
				return ZELOERR_INVALID_SELECTEDLINES;
			words[line / 32] &= ~(1u << (line % 32));
		}
	}
	if (m_iidc2 == nullptr || !m_iidc2->set_abandonlines(words, MASK_WORDS))
		return ZELOERR_FAILWRITECAMERA;
	return 1;
}

int viewiidc2usb::set_propertyvalue_selectedlines(zelo_property *)
{
	// Outside the sensor mode the blocks are only kept.
	if (!is_sensormode_selectedlines())
		return 1;
	if (!is_selectedlines_valid())
		return ZELOERR_INVALID_SELECTEDLINES;
	return set_selectedlines();
}

int viewiidc2usb::write_selectedlines_for_mode()
{
	if (!is_selectedlines_valid())
		return ZELOERR_INVALID_SELECTEDLINES;
	return set_selectedlines();
}

int viewiidc2usb::set_propertyvalue_readoutarea(zelo_property *p, int id, double value)
{
	const int pid = p != nullptr ? p->get_id() : 0;
	const bool selectedlines = pid == ZELO_IDPROP_NUMBEROFSELECTEDLINES ||
				   (pid >= VPOS_FIRSTID && pid < VPOS_FIRSTID + ELEMENT_STEP * BLOCKS_MAX) ||
				   (pid >= VSIZE_FIRSTID && pid < VSIZE_FIRSTID + ELEMENT_STEP * BLOCKS_MAX);
	if (!selectedlines)
		return viewiidc2base::set_propertyvalue_readoutarea(p, id, value);
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDVALUE;
	const double old = p->get_value(0);
	p->set_value(value, 0, 1);
	const int r = set_propertyvalue_selectedlines(p);
	if (r < 0) {
		p->set_value(old, 0, 1);
		return r;
	}
	return 1;
}
