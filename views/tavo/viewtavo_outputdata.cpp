/*
 * The output data mode group and the legacy data-type setter: the bit
 * depth, the colour type and the bit-depth alignment the application
 * chooses become ADS, OMD, RGB and SSP letters (with DXO and DCO out of
 * the way of a packed depth), and the frame order and stream support
 * answers the frame path asks for.
 */
#include "viewtavo.h"

#include <string.h>

#include "grabbase3.h"
#include "property.h"
#include "tavoproperty.h"
#include "zeloerr.h"

using namespace tavoproperty;

namespace {

// Turns the application's choices of depth, colour type and data type into camera command letters,
// and marks in m_groupupdate the property groups that must be refreshed afterwards. Single
// properties enter through set_propertyvalue_outputdatamode, which hands depths to
// set_bitperchannel; a whole data type enters through setvalue_datatype. Both paths can reach
// send_depth_packed, where DXO and DCO give way before ADS is sent. The setters share tavocmd,
// m_datatype and m_groupupdate, and a depth property is stored after the camera command for it has
// been accepted. The remaining methods answer stream questions, mostly by adding model cases in
// front of viewgrab.
enum : uint32_t {
	IMAGE = TAVOGROUP_IMAGEINFORMATION,
	OUTPUT_IMAGE = TAVOGROUP_OUTPUTDATAMODE | TAVOGROUP_IMAGEINFORMATION,
	/* A depth change: data reduction, image information, output data. */
	DEPTH_CHANGED = TAVOGROUP_DATAREDUCTION | TAVOGROUP_IMAGEINFORMATION | TAVOGROUP_OUTPUTDATAMODE,
};

// setvalue_datatype maps 0x400 and 0x1000 to colour type 3, and 0x40000 and 0x100000 to colour
// type 2. The second of each pair is the deep one; the first is fixed at 8 bits.
int is_colour_datatype(uint32_t d)
{
	return d == 0x400 || d == 0x1000 || d == 0x40000 || d == 0x100000;
}

} // namespace

// The result is that of ADS alone. A caller passes dxo or dco as true when that command may stand
// in the way of the new depth.
int viewtavo::send_depth_packed(int bits, bool dxo, bool dco)
{
	/* DXO and DCO that extract or compress go to 'F' first: the packed
	 * form cannot carry the new depth. */
	TAVO_COMMAND &t = tavocmd;
	cmd_char *cmds[2] = { &t.DXO, &t.DCO };
	const bool want[2] = { dxo, dco };
	// Remembers which letters really went from 'O' to 'F', so that a failure restores those and
	// leaves a command that was already off untouched.
	bool switched[2] = { false, false };
	for (int i = 0; i < 2; i++)
		if (want[i] && cmds[i]->is_supported() && cmds[i]->get_value() == 'O' && _submit_char(cmds[i], 'F', 0) >= 0)
			switched[i] = true;
	const int r = _submit_long(&t.ADS, bits);
	// ADS was refused, so the old depth still holds and the letters switched above go back to 'O'.
	if (r < 0) {
		if (switched[0])
			_submit_char(&t.DXO, 'O', 0);
		if (switched[1])
			_submit_char(&t.DCO, 'O', 0);
	}
	return r;
}

int viewtavo::get_buffer_frameorder(int &order)
{
	order = 0;
	if (is_sensormode_splitview() || is_sensormode_duallightsheet()) {
		streamtype st;
		get_cameraoutput_type(st, 0);
		// The cast to unsigned keeps the shift free of sign bits, so the code is 0 to 15. A stream
		// value of 0xA0000000 gives 0xA and order 1; 0x20000000 gives 2 and order 3.
		const uint32_t code = (uint32_t)st.value >> 28;
		order = code == 0 || code == 0xA ? 1 : 3;
		return 1;
	}
	return viewgrab::get_buffer_frameorder(order);
}

int viewtavo::reconfirm_support_streamtype(int flag)
{
	if (tavocmd.cameramodel == 91 && m_grabber != nullptr) {
		/* The grabber may have been set up anew: which depths its
		 * record carries now decides what ADS offers. */
		memset(&m_grabspec, 0, sizeof(m_grabspec));
		// The record was cleared first, so a word the grabber leaves unwritten reads 0 and the
		// test below answers 0.
		m_grabber->get_grabspec(&m_grabspec, sizeof(m_grabspec));
		const uint32_t word = m_grabspec.word[0];
		// Without bit 20 or bit 21 the answer is 0 at once: ADS keeps its support and viewgrab is
		// not asked.
		if (!(word & 0x300000))
			return 0;
		// The reset must come first, or depths offered earlier would remain beside the 8 added
		// here.
		tavocmd.ADS.reset_support();
		tavocmd.ADS.support_mode(8, 0);
	}
	return viewgrab::reconfirm_support_streamtype(flag);
}

int viewtavo::is_support_bufproctype(int type)
{
	return type == 16 && tavocmd.bufferprocess != 0;
}

int viewtavo::update_properties_outputdatamode(const TAVO_COMMAND &, int values, int capabilities)
{
	zelo_property *alignment = work_property(ZELO_IDPROP_IMAGEBITDEPTHALIGNMENT);
	// The alignment property is set up only while opening, on models with flag 0x10. It offers 1
	// and 2 and starts at 1; viewgrab handles its own part in either case.
	if ((model_flags2 & 0x10) && m_opening && alignment != nullptr) {
		if (capabilities) {
			const int list[] = { 1, 2 };
			alignment->set_attribute(0x34000);
			alignment->support_modearray(list, 2);
		}
		if (values)
			alignment->set_value(1, 0, 1);
	}
	return viewgrab::update_properties_outputdatamode(values, capabilities);
}

int viewtavo::set_propertyvalue_outputdatamode(zelo_property *p, double value)
{
	if (!(p->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	TAVO_COMMAND &t = tavocmd;
	switch (p->get_id()) {
	case ZELO_IDPROP_BITPERCHANNEL:
		return set_bitperchannel(p, (int)value);
	case ZELO_IDPROP_COLORTYPE:
		// No command is sent for a colour type: it is stored, and the marked groups carry the
		// consequences.
		p->set_value(value);
		m_groupupdate[0] |= OUTPUT_IMAGE;
		if (t.BGO.is_supported()) {
			m_groupupdate[0] |= TAVOGROUP_ALU;
			m_groupupdate[1] |= TAVOGROUP_ALU;
		}
		return 1;
	case ZELO_IDPROP_IMAGEBITDEPTHALIGNMENT: {
		// The alignment is the grabber's work, not the camera's. It is asked first, so a refusal
		// leaves the property as it was.
		const int r = m_grabber->set_bitdepth_alignment(value == 2 ? 2 : 1);
		if (r < 0)
			return r;
		p->set_value(value);
		m_groupupdate[0] |= OUTPUT_IMAGE;
		return 1;
	}
	default:
		break;
	}
	const int r = viewgrab::set_propertyvalue_outputdatamode(p, value);
	const int id = p->get_id();
	if (r >= 0 && (id == ZELO_IDPROP_EXTRACTIONMODE || id == ZELO_IDPROP_COMPRESSIONMODE) && t.packed12_extraction) {
		// Capabilities are refreshed before the data type is derived again, because the new
		// extraction or compression mode changes what can be offered.
		update_capabilities();
		if (value_or(work_property(ZELO_IDPROP_EXTRACTIONMODE), 0) == 2 ||
		    value_or(work_property(ZELO_IDPROP_COMPRESSIONMODE), 0) == 2) {
			m_datatype = 2;
		} else {
			zelo_property *pixeltype = work_property(ZELO_IDPROP_IMAGEPIXELTYPE);
			const double last = pixeltype != nullptr ? pixeltype->get_userset_lastvalue() : 0;
			// With neither mode at 2, the pixel type the user last set decides again: 1 gives data
			// type 1, 3 gives the packed type 4, anything else gives 2.
			m_datatype = last == 1 ? 1 : last == 3 ? 4 : 2;
		}
	}
	return r;
}

// Three paths exclude one another: a model with colorcommand, a current colour output in cmdcolor,
// and plain depth. The property is stored last in each, so an error return leaves its value
// unchanged.
int viewtavo::set_bitperchannel(zelo_property *p, int d)
{
	TAVO_COMMAND &t = tavocmd;
	if (t.colorcommand) {
		/* The depth follows the binning's readout; ADS only where it may. */
		if (t.ADS.is_settable() && value_or(work_property(ZELO_IDPROP_BINNING), 1) == 2) {
			const int r = _submit_long(&t.ADS, d);
			if (r < 0)
				return r;
		}
		p->set_value(d);
		m_groupupdate[1] |= OUTPUT_IMAGE;
		m_groupupdate[0] |= OUTPUT_IMAGE;
		return 1;
	}
	if (t.cmdcolor != 0) {
		/* A colour output: the depth comes with its OMD letter. */
		int bits = 0;
		char letter = 0;
		// Splits the asked depth into the bits for ADS and a letter for OMD. A letter of 0 means
		// that ADS is sent alone.
		if (!t.get_cmdcolorparam(d, bits, letter))
			return ZELOERR_INVALIDPARAM;
		int r;
		// The order depends on the letter: 'P' goes out before its depth, other letters after it.
		if (letter != 0 && letter != 'P') {
			if ((r = _submit_long(&t.ADS, bits)) < 0 || (r = _submit_char(&t.OMD, letter, 0)) < 0)
				return r;
			// The protection time factor has to follow the output letter: 3 under 'S', 1 under the
			// others.
			if (t.OMD.is_support('S'))
				t.AMD.set_protectiontime_factor(letter == 'S' ? 3 : 1);
		} else if (letter == 'P') {
			if ((r = _submit_char(&t.OMD, 'P', 0)) < 0 || (r = _submit_long(&t.ADS, bits)) < 0)
				return r;
		} else if ((r = _submit_long(&t.ADS, bits)) < 0) {
			return r;
		}
		p->set_value(d);
		return 1;
	}
	int r;
	// DXO and DCO matter for 12 bits only, and each is switched off only if its property stands at
	// 2.
	if (is_support_pixeltype_packedmono12() && t.packed12_extraction && d == 12)
		r = send_depth_packed(12, value_or(work_property(ZELO_IDPROP_EXTRACTIONMODE), 0) == 2,
				      value_or(work_property(ZELO_IDPROP_COMPRESSIONMODE), 0) == 2);
	else
		r = _submit_long(&t.ADS, d);
	if (r < 0)
		return r;
	p->set_value(d);
	uint32_t due = DEPTH_CHANGED;
	// ECP's support depends on the depth, so it is marked to be asked again and the system group
	// is refreshed with it.
	if (t.ECP.is_supported()) {
		due |= TAVOGROUP_SYSTEM;
		t.ECP.add_support(COMMAND_SUPPORT_REQUERY);
	}
	m_groupupdate[0] |= due;
	m_groupupdate[1] |= due;
	update_capabilities();
	return 1;
}

// Works in stages: accept the type, pick the colour output, settle bits and N, send RGB and then
// SSP or ADS, and finally store the type and refresh the properties. An unchanged type returns 1
// without sending anything.
int viewtavo::setvalue_datatype(int datatype)
{
	if (datatype == m_datatype)
		return 1;
	const uint32_t d = (uint32_t)datatype;
	const bool colour = is_colour_datatype(d) != 0;
	// Type 4 is judged by the packed 12-bit support, not by the capability mask; the other types
	// need their own bit in the mask.
	const bool accepted = d == 4 ? is_support_pixeltype_packedmono12() != 0
				     : (d == 1 || d == 2 || colour) && (m_capability_datatype & d) != 0;
	if (!accepted)
		return ZELOERR_INVALIDPARAM;
	TAVO_COMMAND &t = tavocmd;
	const bool deep = d == 0x1000 || d == 0x100000;

	/* The colour output command of the model's stream, and whether ADS
	 * is left alone (N). */
	int colourtype = 0;
	bool N;
	if (stream_flags & 0x8) {
		const char letter = deep ? 'S' : 'P';
		// Read before the new letter goes out, since the factor returns to 1 only when 'S' is
		// being left.
		const char before = t.OMD.get_value();
		colourtype = letter == 'S' ? 0x20000 : 0x40000;
		if (_submit_char(&t.OMD, letter, 0) >= 0) {
			if (letter == 'S')
				t.AMD.set_protectiontime_factor(3);
			else if (before == 'S')
				t.AMD.set_protectiontime_factor(1);
		}
		m_groupupdate[0] |= IMAGE;
		N = false;
	} else if (stream_flags & 0x4) {
		_submit_char(&t.OMD, 'P', 0);
		m_groupupdate[1] |= IMAGE;
		colourtype = deep ? 0x10000 : 0x80000;
		N = true;
	} else {
		N = (stream_flags & 0x2) != 0;
	}
	if (t.datatype_follow)
		t.monodata = colour ? 0 : 1;

	int bits;
	const uint32_t word = (uint32_t)t.get_streamtype().value;
	if (d == 1) {
		bits = 8;
		if (t.triggerscheme == 10)
			N = true;
	} else if (d == 2 || deep) {
		// On a colour stream the current stream word selects the colour type, for example 0xA0E50C
		// gives 0xF20C. A word outside the table, or a colour type already chosen above, is
		// refused.
		if (t.colorstream) {
			static const struct {
				uint32_t word;
				int colourtype;
			} words[] = { { 0xA0E50A, 0xF20A }, { 0xA0E50C, 0xF20C }, { 0xA0E50E, 0xF20E }, { 0xA0E510, 0xF210 },
				      { 0, 0 } };
			if (colourtype != 0)
				return ZELOERR_INVALIDPARAM;
			for (int i = 0; words[i].word != 0; i++)
				if (words[i].word == word)
					colourtype = words[i].colourtype;
			if (colourtype == 0)
				return ZELOERR_INVALIDPARAM;
			bits = t.get_current_bitsperchannel();
			N = true;
		} else if (t.triggerscheme == 10) {
			bits = 12;
			N = true;
		} else {
			// A depth still pending takes precedence over the current one. Types in this branch
			// need more than 8 bits, so 8 or less is refused.
			bits = t.ADS.is_pending() ? t.ADS.get_stackvalue() : t.ADS.get_value();
			if (bits <= 8)
				return ZELOERR_INVALIDPARAM;
		}
	} else if (d == 4) {
		bits = 12;
	} else {
		bits = 8;
		if (t.colorstream) {
			if (word != 0xA0E408)
				return ZELOERR_INVALIDPARAM;
			colourtype = 0xF208;
			N = true;
		}
	}

	// Where RGB exists it is sent for mono too, as 'F'. For colour it overrides the colour type
	// found so far and leaves ADS alone.
	if (t.RGB.is_supported()) {
		const int r = _submit_char(&t.RGB, colour ? 'O' : 'F', 0);
		if (r < 0)
			return r;
		m_groupupdate[0] |= IMAGE;
		if (colour) {
			N = true;
			colourtype = 3;
		}
	}

	if (N) {
		if (t.triggerscheme == 10) {
			// Under trigger scheme 10 the depth travels in SSP: 8 bits send 'H', the 12 bits of
			// data type 2 send 'S'.
			const int r = _submit_char(&t.SSP, bits == 8 ? 'H' : 'S', 0);
			if (r < 0)
				return r;
			m_groupupdate[0] |= TAVOGROUP_EXPOSURE;
			m_groupupdate[1] |= TAVOGROUP_EXPOSURE;
		}
		m_groupupdate[0] |= IMAGE;
	} else {
		if (!t.ADS.is_support(bits))
			return ZELOERR_INVALIDPARAM;
		// At 16 bits DXO and DCO may stay on; for lower depths with packed12_extraction both are
		// asked to go off.
		const bool off = t.packed12_extraction && bits != 16;
		const int r = send_depth_packed(bits, off, off);
		if (r < 0)
			return r;
		if (is_support_pixeltype_packedmono12() && bits > 8) {
			m_groupupdate[0] |= IMAGE;
			m_groupupdate[1] |= IMAGE;
		}
		if (t.ECP.is_supported())
			t.ECP.add_support(COMMAND_SUPPORT_REQUERY);
		if (t.ECP2.is_supported())
			t.ECP2.add_support(COMMAND_SUPPORT_REQUERY);
		m_groupupdate[0] |= TAVOGROUP_SYSTEM;
		m_groupupdate[1] |= TAVOGROUP_SYSTEM;
	}

	t.set_cmdcolor(colourtype);
	int r = viewgrab::setvalue_datatype(datatype);
	if (r < 0)
		return r;
	zelo_property *colortype = work_property(ZELO_IDPROP_COLORTYPE);
	if (colortype != nullptr)
		colortype->set_value(d == 0x400 || d == 0x1000 ? 3 : d == 0x40000 || d == 0x100000 ? 2 : 1, 0, 1);
	adjust_horizontal_subarray_by_pixeltype();
	// This run takes up the groups marked so far. The depth is stored after it, and the run at the
	// end covers the groups marked in between.
	r = viewgrab::update_properties();
	if (r < 0)
		return r;
	zelo_property *depth = work_property(ZELO_IDPROP_BITPERCHANNEL);
	if (depth != nullptr)
		depth->set_value(bits, 0, 1);
	uint32_t due = IMAGE;
	if (t.BGO.is_supported())
		due |= TAVOGROUP_ALU;
	m_groupupdate[0] |= due;
	m_groupupdate[1] |= due;
	return viewgrab::update_properties();
}
