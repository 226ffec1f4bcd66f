/*
 * The TAVO view's system group: the properties of the camera and its
 * connection rather than of the image (SYSTEM ALIVE, the grabber's CC2
 * line, the primary buffers, the test pattern, the time stamp, buffers per
 * channel, the number of views and the sensor's pixels).
 */
#include "viewtavo.h"

#include "grabbase3.h"
#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "zeloapi4.h"

using namespace tavoproperty;

namespace {

// Values of several unrelated kinds share this enum: camera model codes, bits tested with &, and
// values that properties take. Equal numbers such as ALIVE_ONLINE and OUTPUT_TESTPATTERN have
// nothing to do with each other.
enum {
	MODEL_SIMULATED = 139,
	MODEL_TWOVIEWS = 122,
	CAPTURE_INTERLOCK = 0x8,	// capture_flags: the primary buffers interlock
	GRABSPEC2_INTERLOCK = 0x40,	// the grabber can interlock its primary buffers
	ALIVE_OFFLINE = 1,
	ALIVE_ONLINE = 2,
	OUTPUT_TESTPATTERN = 2,
	MODEL_LINESTAMP = 90,		// the one model whose time stamp follows "use.timestamp"
	STAMPKIND_SELECTABLE = 2,	// timestamp_kind: the line time stamp can be chosen
	STAMP_NONE = 1,
	STAMP_LINEOVERWRITELEFT = 3,
	HIGHCONTRAST_OPTION = 0x80,	// the model bit "emulate.highcontrastmode" sets
};

/* TEST PATTERN KIND and the code TPS takes for it; an empty row ends. */
const struct {
	int kind;
	int code;
} testpattern_codes[] = {
	{ 4, 1 },	// HORZGRADATION
	{ 6, 2 },	// VERTGRADATION
	{ 10, 3 },	// DIAGONAL
	{ 12, 4 },	// FRAME COUNT
	{ 0, 0 },
};

/* The model codes whose grabber line CC2 and buffer targets are offered. */
bool cc2_model(int model)
{
	return model == 80 || model == 82 || model == 83 || model == 84;
}

// Pins a property to one number by giving it a range whose two ends are equal. The old support is
// reset first so that nothing offered earlier remains beside it. A null property is skipped, so
// callers can pass the result of work_property directly.
void constant(zelo_property *p, double value)
{
	if (p == nullptr)
		return;
	p->set_attribute(0x14000);
	p->reset_support();
	p->support_range(value, value);
	p->set_valuedefault(value);
	p->set_value(value);
}

/* Offers exactly one value, read-only, and holds it. */
void fixed(zelo_property *p, int value)
{
	if (p == nullptr)
		return;
	p->set_attribute(0x10000);
	p->support_modearray(&value, 1);
	p->set_valuedefault(value);
	p->set_value(value, 0, 1);
}

} // namespace

// Walks the table up to the row whose kind is 0, so 0 can never be a listed kind. Kind 10 gives
// code 3; a kind that is not listed, 0 included, gives 1, the code of the first pattern.
int viewtavo::testpattern_code(int kind)
{
	for (const auto *row = testpattern_codes; row->kind != 0; row++) {
		if (row->kind == kind)
			return row->code;
	}
	return 1;
}

// Runs in two halves. The capabilities half sets attributes and offered values; the values half
// then tests readable() and writable() on the same properties, so in a refresh asking for both,
// the capabilities must come first. Steps under m_opening run only while the camera is being
// opened, the others at each refresh. The result is 1 on every path.
int viewtavo::update_properties_system(const TAVO_COMMAND &, int values, int capabilities)
{
	TAVO_COMMAND &t = tavocmd;
	zelo_property *alive = work_property(ZELO_IDPROP_SYSTEMALIVE);
	zelo_property *bufmode = work_property(ZELO_IDPROP_PRIMARYBUFFERMODE);
	zelo_property *bufcount = work_property(ZELO_IDPROP_PRIMARYBUFFERCOUNT);
	zelo_property *output = work_property(ZELO_IDPROP_OUTPUTINTENSITY);
	zelo_property *kind = work_property(ZELO_IDPROP_TESTPATTERNKIND);
	zelo_property *views = work_property(ZELO_IDPROP_NUMBEROFVIEW);
	// Direct interlock needs both sides: the capture flag and the grabber's own bit.
	const bool direct = (capture_flags & CAPTURE_INTERLOCK) && (m_grabspec.word[2] & GRABSPEC2_INTERLOCK);
	const bool sensorsize = t.sensorwidth > 0 && t.sensorheight > 0;
	const bool pixelsize = t.pixelwidth > 0 && t.pixelheight > 0;
	// The two bits are combined with |=, so 3 means both answered. The values half reads them to
	// avoid asking the camera twice in one refresh.
	int queried = 0;	// 1: ECP, 2: ECP2 answered in this refresh

	if (capabilities) {
		if (m_opening) {
			int modes[3] = { 1, 0, 0 }, n = 1;
			if (direct)
				modes[n++] = 2;
			if (primarybuffer_count > 0)
				modes[n++] = 3;
			// Mode 1 is in the list from the start, so n > 1 means there is a real choice.
			// Otherwise the mode and count properties are left untouched.
			if (bufmode != nullptr && n > 1) {
				bufmode->set_attribute(0x30000);
				bufmode->set_attribute_readylocked();
				bufmode->support_modearray(modes, n);
				if (primarybuffer_count > 0 && bufcount != nullptr) {
					bufcount->add_attribute(0x30000);
					bufcount->set_attribute_readylocked();
				}
			}
			if (alive != nullptr) {
				const int offered[2] = { ALIVE_OFFLINE, ALIVE_ONLINE };
				if (t.cameramodel == MODEL_SIMULATED) {
					alive->set_attribute(0x14000);
					// Skips the first entry, so a simulated camera offers ALIVE_ONLINE alone.
					alive->support_modearray(offered + 1, 1);
				} else {
					alive->set_attribute(0x94000);
					// ERROR is not offered, yet a read shows
					// it as the grabber answers it.
					alive->set_value_notclipped();
					alive->support_modearray(offered, 2);
				}
				alive->set_valuedefault(ALIVE_ONLINE);
			}
			if (sensorsize) {
				constant(work_property(ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ), t.sensorwidth);
				constant(work_property(ZELO_IDPROP_IMAGEDETECTORPIXELNUMVERT), t.sensorheight);
			}
			if (pixelsize) {
				// Scales by a million: a stored width of 0.0000065 is shown as 6.5.
				constant(work_property(ZELO_IDPROP_IMAGEDETECTORPIXELWIDTH), t.pixelwidth * 1e6);
				constant(work_property(ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT), t.pixelheight * 1e6);
			}
		}
		// Outside the opening block because the capture mode can change later: in capture modes 2
		// and 3 the buffer mode stays readable but is marked as not effective.
		double capturemode = 0;
		if (readable(bufmode) && read_property(ZELO_IDPROP_CAPTUREMODE, capturemode))
			bufmode->set_effective(capturemode != 2 && capturemode != 3);

		if (cc2_model(t.cameramodel) && m_grabber != nullptr) {
			zelo_property *cc2 = work_property(ZELO_IDPROP_CC2ONFRAMEGRABBER);
			int modes[2], n = 0;
			if (m_grabber->support_cc2_on_grabber(0) >= 0)
				modes[n++] = 1;
			if (m_grabber->support_cc2_on_grabber(1) >= 0)
				modes[n++] = 2;
			// The property is offered only when the grabber accepts both states of the line; with
			// one state there would be nothing to switch.
			if (cc2 != nullptr && n == 2) {
				cc2->set_attribute(0x30000);
				cc2->support_modearray(modes, n);
			}
			zelo_property *target = work_property(ZELO_IDPROP_ATTACHBUFFERTARGET);
			if (m_opening && target != nullptr) {
				int channels = 1;
				// A failed call may have written to channels, so it is put back to 1. Model 80 is
				// never asked.
				if (t.cameramodel != 80 && m_grabber->get_maxchanneldistribution(channels) < 0)
					channels = 1;
				const int offered[2] = { 1, 2 };
				// The second target needs more than one channel. Model 82 with 4 channels offers 1
				// and 2; with 1 channel, or on model 80, just 1 is offered.
				const int count = t.cameramodel != 80 && channels > 1 ? 2 : 1;
				target->set_attribute(count > 1 ? 0x30000 : 0x10000);
				target->set_attribute_readylocked();
				target->support_modearray(offered, count);
				zelo_property *per = work_property(ZELO_IDPROP_NUMBEROFTARGETPERATTACHBUFFER);
				if (per != nullptr) {
					per->support_longrange(1, 64, 1);
					per->set_valuedefault(1);
				}
			}
		}

		if (t.TPS.is_supported()) {
			if (m_opening && output != nullptr && kind != nullptr) {
				int outmodes[2], n = 0;
				// Code 0 is normal output, so mode 1 is offered only if the command accepts it.
				// The test pattern mode is offered in either case.
				if (t.TPS.is_support(0))
					outmodes[n++] = 1;
				outmodes[n++] = OUTPUT_TESTPATTERN;
				output->set_attribute(0x230000);
				output->set_attribute_readylocked();
				output->support_modearray(outmodes, n);
				int kinds[4], k = 0;
				for (const auto *row = testpattern_codes; row->kind != 0; row++) {
					// The array holds four kinds, one for each non-empty row of testpattern_codes;
					// a row added there needs a larger array here.
					if (t.TPS.is_support(row->code))
						kinds[k++] = row->kind;
				}
				if (k > 0) {
					// The bit 0x20000 is left out when a single kind remains, as there is nothing
					// to choose.
					kind->set_attribute(k == 1 ? 0x210000 : 0x230000);
					kind->set_attribute_readylocked();
					kind->support_modearray(kinds, k);
				}
			}
			// Depends on the current output mode, so it is worked out again at each capabilities
			// refresh and not just at opening.
			if (kind != nullptr)
				kind->set_effective(output != nullptr && (int)output->get_value(0) == OUTPUT_TESTPATTERN);
		}

		zelo_property *stamp = work_property(ZELO_IDPROP_TIMESTAMPMODE);
		if (t.LIX.is_readable() && stamp != nullptr) {
			// Without use_timestamp the property holds one value: none if the camera reports 'F',
			// otherwise the line stamp if its kind is selectable, and none if it is not.
			if (!t.use_timestamp) {
				fixed(stamp, t.LIX.get_cameravalue() == 'F' ? STAMP_NONE
					     : t.timestamp_kind == STAMPKIND_SELECTABLE ? STAMP_LINEOVERWRITELEFT
											   : STAMP_NONE);
			} else if (t.timestamp_kind == STAMPKIND_SELECTABLE) {
				translate_attributes(stamp, &t.LIX);
				// The same value map serves set_propertyvalue_system, so what is offered here and
				// what is sent there stay in step.
				translate_support_values(stamp, &t.LIX, valuemap_timestamp_mode_lineoverwriteleft);
				if (t.is_linedataoutmode())
					stamp->set_effective(1);
				else if (t.cameramodel == MODEL_LINESTAMP && t.AMD.is_same('I') && t.SMD.is_same('N'))
					fixed(stamp, STAMP_LINEOVERWRITELEFT);
				// Comes after the line data test on purpose: for this model the AMD value 'E'
				// decides, overriding the set_effective(1) above.
				if (t.cameramodel == MODEL_LINESTAMP)
					stamp->set_effective(!t.AMD.is_same('E'));
			}
		}

		if (t.ECP.is_readable() || t.ECP2.is_readable()) {
			/* The factor follows the output depth: a depth change marks
			 * the commands for a new query. */
			VIEWERR err = 1;
			if (t.ECP.is_readable() && (m_opening || (t.ECP.get_support() & COMMAND_SUPPORT_REQUERY)) &&
			    inquire_tavocmd(err, &t.ECP)) {
				// The mark is cleared only after the camera has answered, so a failed query is
				// tried again at the next refresh.
				t.ECP.remove_support(COMMAND_SUPPORT_REQUERY);
				queried |= 1;
			}
			if (t.ECP2.is_readable() && (t.ECP2.get_support() & COMMAND_SUPPORT_REQUERY) &&
			    inquire_tavocmd(err, &t.ECP2)) {
				t.ECP2.remove_support(COMMAND_SUPPORT_REQUERY);
				queried |= 2;
			}
			zelo_property *coeff = work_property(ZELO_IDPROP_CONVERSIONFACTORCOEFF);
			zelo_property *offset = work_property(ZELO_IDPROP_CONVERSIONFACTOROFFSET);
			if (coeff != nullptr) {
				coeff->set_attribute(0x14000);
				coeff->change_valuetype(ZPROP_TYPE_REAL);
				coeff->reset_support();
				coeff->support_range(0, 255.99, 0.01);
			}
			if (offset != nullptr) {
				streamtype st;
				get_cameraoutput_type(st, 0);
				// The largest pixel value of the output: 12 bits give 4095, 16 bits give 65535.
				// The bounds on bits() keep the shift defined, and a depth outside them falls back
				// to 65535.
				const double top = st.bits() > 0 && st.bits() < 32 ? (double)((1u << st.bits()) - 1) : 65535;
				offset->set_attribute(0x14000);
				offset->reset_support();
				// With ECP2 the computed offset can fall below zero, so the range is mirrored;
				// with ECP alone it starts at 0.
				offset->support_range(t.ECP2.is_readable() ? -top : 0, top, 1);
			}
		}

		if (m_opening && views != nullptr) {
			const bool splitview = t.AMD.is_support('W') || (t.splitviewflags & SPLITVIEWFLAGS_EMULATION_ALLOWED) != 0;
			if (t.SDV.is_readable() && splitview) {
				// A camera that supports 'W' but not 'N' cannot go back to a single view, so its
				// minimum and default are 2.
				const int min = t.AMD.is_support('W') && !t.AMD.is_support('N') ? 2 : 1;
				views->set_attribute(0x14000);
				views->support_longrange(min, 2, 1);
				views->set_valuedefault(min);
			} else if (t.cameramodel == MODEL_TWOVIEWS) {
				constant(views, 2);
			}
		}
	}

	if (values) {
		if (m_opening) {
			if (readable(bufmode)) {
				// Follows the same order of conditions as the offered list, with direct interlock
				// taking precedence over attached primary buffers, so the value chosen is one that
				// was offered.
				bufmode->set_value(direct ? 2 : primarybuffer_count > 0 ? 3 : 1);
				if (primarybuffer_count > 0 && bufcount != nullptr)
					bufcount->set_value(primarybuffer_count);
			}
			if (writable(output))
				output->set_value(t.TPS.get_value() == 0 ? 1 : OUTPUT_TESTPATTERN);
			for (int id : { ZELO_IDPROP_CC2ONFRAMEGRABBER, ZELO_IDPROP_ATTACHBUFFERTARGET }) {
				zelo_property *p = work_property(id);
				if (readable(p))
					p->set_value(1);
			}
			// A read-only time stamp holds the one value it offers.
			zelo_property *stamp = work_property(ZELO_IDPROP_TIMESTAMPMODE);
			if (writable(stamp))
				stamp->set_value(STAMP_NONE);
			if (alive != nullptr && t.cameramodel == MODEL_SIMULATED)
				alive->set_value(ALIVE_ONLINE);
		}
		zelo_property *per = work_property(ZELO_IDPROP_NUMBEROFTARGETPERATTACHBUFFER);
		if (readable(per) && m_grabber != nullptr) {
			int count = 1;
			// The count depends on the current stream type, so it is asked for at each values
			// refresh. A failure gives 1, whatever the call left in count.
			if (m_grabber->get_numberof_channeldistribution(count, t.get_streamtype()) < 0)
				count = 1;
			per->set_value(count);
		}
		zelo_property *stamp = work_property(ZELO_IDPROP_TIMESTAMPMODE);
		if (writable(stamp))
			stamp->set_value(t.LIX.get_value() == 'O' ? 3 : 1);
		zelo_property *offset = work_property(ZELO_IDPROP_CONVERSIONFACTOROFFSET);
		zelo_property *coeff = work_property(ZELO_IDPROP_CONVERSIONFACTORCOEFF);
		if (readable(offset)) {
			VIEWERR err = 1;
			// Selects the source of the factor: with the lookup table mode at 1, or without ECP2,
			// the plain ECP answer is used; otherwise the ECP2 ratios are.
			const double lut = value_or(work_property(ZELO_IDPROP_INTENSITYLUTMODE), 1);
			if (lut == 1 || !t.ECP2.is_readable()) {
				/* A factor the properties cannot hold (an offset below
				 * zero where it has no sign, one beyond the output's
				 * top) is not shown: what they showed stays. */
				const int asked = (queried & 1) || inquire_tavocmd(err, &t.ECP);
				const int32_t shift = t.ECP.get_value_long();
				// Both numbers are checked before either is shown, so the coefficient and the
				// offset always come from the same answer.
				if (asked && fits(offset, shift) && fits(coeff, t.ECP.get_value_real())) {
					if (t.splitviewflags & HIGHCONTRAST_OPTION)
						t.highcontrast_offset = shift;
					// While high contrast mode is on, the offset is shown as 0; the camera's real
					// offset is kept in highcontrast_offset.
					const bool contrast = (t.splitviewflags & HIGHCONTRAST_OPTION) &&
							      value_or(work_property(ZELO_IDPROP_HIGHCONTRASTMODE), 0) != 0;
					show(offset, contrast ? 0 : shift);
					show(coeff, t.ECP.get_value_real());
				}
			} else if ((queried & 2) || inquire_tavocmd(err, &t.ECP2)) {
				/* Through the lookup table the factor is a ratio and an
				 * offset as a ratio; a zero divisor from the camera,
				 * or a factor the properties cannot hold, leaves the
				 * values shown as they are. */
				const double num = t.ECP2.get_value(1), den = t.ECP2.get_value(2);
				const double shiftnum = t.ECP2.get_value(3), shiftden = t.ECP2.get_value(4);
				// All three are divisors in the end: den and shiftden directly, and num because
				// the factor it forms divides the shift below.
				if (num != 0 && den != 0 && shiftden != 0) {
					const double factor = num / den;
					// With num 1, den 2, shiftnum 3, shiftden 4 and a first value of 100, the
					// factor is 0.5 and the offset is 100 - 0.75 / 0.5 = 98.5.
					const double shift = t.ECP2.get_value(0) - (shiftnum / shiftden) / factor;
					if (fits(coeff, factor) && fits(offset, shift)) {
						show(coeff, factor);
						show(offset, shift);
					}
				}
			}
		}
		if (readable(views)) {
			int n = 2;
			if (t.cameramodel != MODEL_TWOVIEWS) {
				// No model here reads its dual light sheet as two views.
				n = t.AMD.is_same('W') || t.is_splitview_emulation_on() ? 2 : 1;
			}
			views->set_value(n);
		}
	}
	return 1;
}

// Checks access first and the offered values second, so the cases below see only supported values.
// Results below zero are errors. A property without a case here returns ZELOERR_NOTIMPLEMENT.
int viewtavo::set_propertyvalue_system(zelo_property *prop, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int v = (int)value;
	// Kept to detect a request that changes nothing and to restore the property when a later step
	// fails.
	const double old = prop->get_value(0);
	switch (prop->get_id()) {
	case ZELO_IDPROP_CC2ONFRAMEGRABBER: {
		if (m_grabber == nullptr)
			return ZELOERR_UNREACH;
		// Property value 1 maps to line state 0 and 2 to state 1, matching the order in which the
		// modes were offered. The property changes only once the grabber has accepted.
		const int r = m_grabber->set_cc2_on_grabber(v != 1);
		if (r < 0)
			return r;
		prop->set_value(v);
		return 1;
	}
	case ZELO_IDPROP_ATTACHBUFFERTARGET: {
		if ((int)old == v)
			return 1;
		// The new target is stored before the channel distribution is updated and put back if that
		// fails, so the property never keeps a rejected target.
		prop->set_value(v);
		const int r = update_channeldistribution();
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
		// Reached only after a successful change: the readout area and system groups are marked
		// for update.
		m_groupupdate[1] |= TAVOGROUP_READOUTAREA;
		m_groupupdate[0] |= TAVOGROUP_SYSTEM;
		return 1;
	}
	case ZELO_IDPROP_PRIMARYBUFFERMODE:
		prop->set_value(v);
		return 1;
	case ZELO_IDPROP_TIMESTAMPMODE:
		return set_propertyvalue_char(prop, &tavocmd.LIX, value, valuemap_timestamp_mode_lineoverwriteleft);
	case ZELO_IDPROP_OUTPUTINTENSITY: {
		if ((int)old == v)
			return 1;
		// Test pattern output sends the code of the kind now selected, so kind 10 sends 3; normal
		// output sends 0. If no kind can be read, the fallback 0 leads to code 1.
		const int code =
			v == OUTPUT_TESTPATTERN ? testpattern_code(read_property_int(ZELO_IDPROP_TESTPATTERNKIND, 0)) : 0;
		const int r = _submit_long(&tavocmd.TPS, code);
		if (r >= 0)
			prop->set_value(v);
		return r;
	}
	case ZELO_IDPROP_TESTPATTERNKIND: {
		if ((int)old == v)
			return 1;
		// The kind is stored even while normal output is active. Nothing is sent then; the stored
		// kind is used when the output is switched to the test pattern.
		prop->set_value(v);
		if (read_property_int(ZELO_IDPROP_OUTPUTINTENSITY, 0) != OUTPUT_TESTPATTERN)
			return 1;
		const int r = _submit_long(&tavocmd.TPS, testpattern_code(v));
		if (r < 0)
			prop->set_value(old);
		return r;
	}
	default:
		return ZELOERR_NOTIMPLEMENT;
	}
}

// Answers for SYSTEM ALIVE alone. The grabber is asked first and its answer is stored unchanged;
// the camera is asked only if there is no grabber or its call fails.
int viewtavo::inquire_propertyvalue_system(zelo_property *prop)
{
	if (prop == nullptr || prop->get_id() != ZELO_IDPROP_SYSTEMALIVE)
		return ZELOERR_NOTIMPLEMENT;
	int alive = 0;
	if (m_grabber != nullptr && m_grabber->get_systemalive(alive) >= 0) {
		prop->set_value(alive);
		return 1;
	}
	// Without the grabber's word, a camera that answers is online.
	VIEWERR err = 1;
	// A failed query is itself the answer here: it is stored as offline, and the function still
	// returns 1.
	prop->set_value(inquire_tavocmd(err, &tavocmd.VER) && err >= 0 ? ALIVE_ONLINE : ALIVE_OFFLINE);
	return 1;
}
