/*
 * Writing a readout-area property: the window and binning properties
 * become the camera's window commands and its sensor-mode letter, sent at
 * once or left for the flush before capture, with the exposure
 * re-expressed in the counts the new window gives.
 */
#include "viewtavo.h"

#include <string.h>

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

enum : int {
	OFF = 1,
	ON = 2,
	CAPTUREMODE_NORMAL = 1,
	IMAGEOP_ACCUMULATE = 6,
	ATTR_FIXED = 0x210000,
	ATTR_CHOOSABLE = 0x230000,
	// Raised in m_groupupdate[0] after a successful change; the shorter CHANGED_CAPS goes to
	// m_groupupdate[1].
	CHANGED = TAVOGROUP_READOUTAREA | TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_IMAGEINFORMATION |
		  TAVOGROUP_EXPOSURE,
	CHANGED_CAPS = TAVOGROUP_READOUTAREA | TAVOGROUP_EXPOSURE,
	MULTILINE_REGIONS = 512,
	MULTILINE_VPOS = 0x450000,	// region n's top and height: + 16 n
	MULTILINE_VSIZE = 0x460000,
};

// Tells whether a window property counts at present, as update_properties_subarray_effective left
// it. An absent property does not count.
bool effective(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0;
}

double value_of(zelo_property *p, double fallback)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) ? p->get_value(0) : fallback;
}

/* How a scan-mode type turns the binning into SPX and the sensor-mode
 * letter. */
enum binningscheme {
	SCHEME_AREA,		// SPX at once, SMD 'A' (sub-array) or 'N'/'S' pending
	SCHEME_LETTERS,		// SMD 'N'/'S' pending, no SPX
	SCHEME_SUPERPIXEL,	// SPX at once for b > 1, SMD 'N'/'S' pending
	SCHEME_AREA_NOW,	// as SCHEME_AREA, every letter at once
	SCHEME_IMAGE,		// SMD 'I' for b = 1; the trigger group follows
	SCHEME_NONE,
	SCHEME_SPX,		// SPX only
	SCHEME_WINDOWRESET,	// SPX, the full window outside the sub-array, SMD 'A'
	SCHEME_ADS,		// superpixel letters, HLN by the bits and the width
	SCHEME_VERTICAL,	// SMD 'B' for vertical binnings
	SCHEME_IMAGEPROCESS,	// IPR, SPX and BIT PER CHANNEL
	SCHEME_TWOONLY,		// superpixel 2 only
	SCHEME_SSM,		// SSM 'A'/'N' by the sub-array
};

// The row with type 0 ends the table and must stay last, because scheme_of stops there. A type
// without a row gets SCHEME_AREA.
const struct {
	int type;
	binningscheme scheme;
} scheme_rows[] = {
	{ 2, SCHEME_LETTERS },	    { 3, SCHEME_SUPERPIXEL },  { 5, SCHEME_AREA_NOW },	   { 6, SCHEME_IMAGE },
	{ 7, SCHEME_IMAGE },	    { 8, SCHEME_NONE },	       { 13, SCHEME_NONE },	   { 14, SCHEME_SPX },
	{ 15, SCHEME_WINDOWRESET }, { 16, SCHEME_NONE },       { 17, SCHEME_NONE },	   { 19, SCHEME_SUPERPIXEL },
	{ 21, SCHEME_NONE },	    { 24, SCHEME_SUPERPIXEL }, { 25, SCHEME_SUPERPIXEL }, { 26, SCHEME_SUPERPIXEL },
	{ 27, SCHEME_ADS },	    { 28, SCHEME_VERTICAL },   { 29, SCHEME_NONE },	   { 31, SCHEME_IMAGEPROCESS },
	{ 34, SCHEME_SPX },	    { 35, SCHEME_TWOONLY },    { 37, SCHEME_NONE },	   { 38, SCHEME_NONE },
	{ 39, SCHEME_SSM },	    { 40, SCHEME_NONE },       { 0, SCHEME_AREA },
};

binningscheme scheme_of(int type)
{
	for (int i = 0; scheme_rows[i].type != 0; i++)
		if (scheme_rows[i].type == type)
			return scheme_rows[i].scheme;
	return SCHEME_AREA;
}

/* The least line interval (HLN counts) a binning factor allows: `factor`
 * 0 is every factor the type does not name; `flagged` rows apply only to
 * models whose line interval follows the binning. */
const struct {
	// Rows of one type may come in any order, since an exact factor replaces what a factor 0 row
	// gave. The row with type 0 ends the table.
	int type, factor, minimum;
	bool flagged;
} hln_rows[] = {
	{ 25, 1, 300, true },  { 25, 0, 350, true },  { 26, 1, 600, true },  { 26, 2, 626, true },
	{ 26, 4, 690, true },  { 24, 1, 600, true },  { 24, 0, 626, true },  { 28, 1, 600, false },
	{ 28, 2, 630, false }, { 28, 4, 690, false }, { 28, 8, 810, false }, { 29, 1, 1506, true },
	{ 29, 2, 1814, true }, { 29, 4, 2410, true }, { 0, 0, 0, false },
};

} // namespace

// Moves the lower end of the HLN range and makes it the default too, keeping the maximum and the
// step. A minimum of 0 or less means the present one, so then just the default moves.
void viewtavo::set_hln_minimum(int minimum)
{
	cmd_long &hln = tavocmd.HLN;
	int32_t min = 0, max = 0, step = 0;
	if (!hln.get_support_range(min, max, step))
		return;
	if (minimum <= 0)
		minimum = min;
	hln.support_range(minimum, max, step, minimum);
}

void viewtavo::set_hln_minimum_by_binning(int type, int factor)
{
	const bool follows = tavocmd.hln_follows_binning != 0;
	int minimum = 0;
	bool named = false;
	for (int i = 0; hln_rows[i].type != 0; i++) {
		// Flagged rows are passed over on models whose line interval does not follow the binning,
		// so for them such a type counts as not named and its range stays alone.
		if (hln_rows[i].type != type || (hln_rows[i].flagged && !follows))
			continue;
		named = true;
		// Type 25 with factor 2 misses the 300 row and takes 350 from the factor 0 row. Type 26
		// with factor 8 finds nothing and leaves 0, which set_hln_minimum reads as "keep".
		if (hln_rows[i].factor == factor || (hln_rows[i].factor == 0 && minimum == 0))
			minimum = hln_rows[i].minimum;
		if (hln_rows[i].factor == factor)
			break;
	}
	/* A factor the type does not name keeps the minimum; the default
	 * still follows it where the rows are the model's. */
	if (named || (type == 3 && follows))
		set_hln_minimum(minimum);
}

// Tests the window as it would be with the new value, before the property is changed. While the
// sub-array is off everything passes; switching it on is checked later, in the SUBARRAYMODE case
// of the caller.
int viewtavo::check_readoutarea_window(zelo_property *prop, double value)
{
	if (value_of(work_property(ZELO_IDPROP_SUBARRAYMODE), OFF) != ON)
		return 1;
	const int id = prop->get_id();
	// Stands in the new value for the property being written and reads the others as they are.
	auto now = [&](int other) {
		return other == id ? value : value_of(work_property(other), 0);
	};
	/* Replaced by output-orientation copies, the window is theirs to check. */
	zelo_property *hsize = work_property(ZELO_IDPROP_SUBARRAYHSIZE);
	if (hsize != nullptr && is_zeloprop_unique(hsize))
		return 1;
	// The size must divide evenly by the digital binning: 2048 by 4 passes, 2050 by 4 leaves 2 and
	// is refused. A factor below 1 fails before it could divide by zero.
	auto multiple = [](double size, double factor) {
		return factor >= 1 && (long long)size % (long long)factor == 0;
	};
	switch (id) {
	case ZELO_IDPROP_DIGITALBINNINGHORZ:
		return multiple(now(ZELO_IDPROP_SUBARRAYHSIZE), value) ? 1 : (int)ZELOERR_INVALIDSUBARRAY;
	case ZELO_IDPROP_DIGITALBINNINGVERT:
		return multiple(now(ZELO_IDPROP_SUBARRAYVSIZE), value) ? 1 : (int)ZELOERR_INVALIDSUBARRAY;
	case ZELO_IDPROP_SUBARRAYHPOS:
	case ZELO_IDPROP_SUBARRAYHSIZE:
		// Offset and size are checked as a pair, so moving the window right may need its width
		// reduced first.
		return now(ZELO_IDPROP_SUBARRAYHPOS) + now(ZELO_IDPROP_SUBARRAYHSIZE) <= m_sensor_width
			       ? 1
			       : (int)ZELOERR_INVALIDSUBARRAY;
	case ZELO_IDPROP_SUBARRAYVPOS:
	case ZELO_IDPROP_SUBARRAYVSIZE:
		return now(ZELO_IDPROP_SUBARRAYVPOS) + now(ZELO_IDPROP_SUBARRAYVSIZE) <= m_sensor_height
			       ? 1
			       : (int)ZELOERR_INVALIDSUBARRAY;
	default:
		return 1;
	}
}

// Uses the stored window values whether or not they are effective, as it is called while the
// sub-array is just being switched on.
int viewtavo::is_window_within_sensor(int width, int height)
{
	const double hpos = value_of(work_property(ZELO_IDPROP_SUBARRAYHPOS), 0);
	const double hsize = value_of(work_property(ZELO_IDPROP_SUBARRAYHSIZE), 0);
	const double vpos = value_of(work_property(ZELO_IDPROP_SUBARRAYVPOS), 0);
	const double vsize = value_of(work_property(ZELO_IDPROP_SUBARRAYVSIZE), 0);
	return hpos + hsize <= width && vpos + vsize <= height;
}

// Stores the value first, then sends commands built from the properties, and puts the old value
// back if a step is refused before the frame-bundle one. The order is: window or binning command,
// scan-mode scheme, window again, exposure, update marks. A success returns 1, or what the
// family's own setter gave.
int viewtavo::set_propertyvalue_readoutarea(zelo_property *prop, int id, double value)
{
	if (prop == nullptr || !(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	int r = check_status_writable();
	if (r < 0)
		return r;

	TAVO_COMMAND &t = tavocmd;
	const int type = t.cmdtype_scanmode();
	if (type == 1) {
		/* The camera keeps no readout area: only the property changes. */
		if (prop->get_value(0) != value) {
			prop->set_value(value);
			mark_groupupdate(TAVOGROUP_READOUTAREA | TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_IMAGEINFORMATION);
			update_properties_subarray_effective();
		}
		return 1;
	}

	// Done before the value is stored, so a refusal here has nothing to undo.
	r = check_readoutarea_window(prop, value);
	if (r < 0)
		return r;

	/* The families send their windows themselves; which window counts
	 * for the frame follows what they took. */
	bool family = true;
	switch (type) {
	case 10:
	case 11:
		r = set_propertyvalue_readoutarea_K1946(prop, value);
		break;
	case 20:
		r = set_propertyvalue_readoutarea_K5101_forYQJ(prop, value);
		break;
	case 32:
		r = set_propertyvalue_readoutarea_K30910_22(prop, id, value);
		break;
	case 33:
		r = set_propertyvalue_readoutarea_K17816(prop, id, value);
		break;
	default:
		family = false;
		break;
	}
	if (family) {
		if (r >= 0)
			update_properties_subarray_effective();
		return r;
	}

	// Kept for the rollback. Writing the present value ends here and sends nothing.
	const double old = prop->get_value(0);
	if (old == value)
		return 1;
	// Stored before the commands go out because the cases below and the scheme read the window and
	// binning back through work_property.
	prop->set_value(value);

	const int pid = prop->get_id();
	// `due` runs the binning scheme, `changed` says the window moved and may make the scheme due,
	// and `resend` sends both window edges again afterwards.
	bool due = false, changed = false, resend = false;
	r = 1;
	int svb86 = 0;		// SVB refused on model 86: the scheme still runs
	const bool independent = value_of(work_property(ZELO_IDPROP_BINNINGINDEPENDENT), OFF) == ON;
	const int vertical = (int)value_of(work_property(ZELO_IDPROP_BINNINGVERT), 1);
	switch (pid) {
	case ZELO_IDPROP_BINNINGHORZ:
		r = set_propertyvalue_long(prop, id, &t.SHB, value, 1);
		resend = true;
		break;
	case ZELO_IDPROP_BINNINGVERT:
		// On type 29 the vertical binning reaches the camera just while independent binning is on;
		// otherwise the stored value waits for the BINNINGINDEPENDENT case to send it.
		if (type == 29) {
			if (independent) {
				r = set_propertyvalue_long(prop, id, &t.SVB, value, 1);
				if (r >= 0)
					set_hln_minimum_by_binning(29, (int)value);
				resend = true;
			}
			break;
		}
		r = set_propertyvalue_long(prop, id, &t.SVB, value, 1);
		// Model 86 runs the scheme even after SVB was refused. The error is put aside and the
		// scheme's result decides.
		if (t.cameramodel == 86) {
			due = true;
			if (r < 0) {
				svb86 = r;
				r = 1;
			}
		}
		resend = true;
		break;
	case ZELO_IDPROP_SUBARRAYHPOS:
	case ZELO_IDPROP_SUBARRAYHSIZE:
		// Offset and size are sent together, whichever of the two was written.
		r = set_subarray_horz((int)value_of(work_property(ZELO_IDPROP_SUBARRAYHPOS), 0),
				      (int)value_of(work_property(ZELO_IDPROP_SUBARRAYHSIZE), 0));
		changed = true;
		break;
	case ZELO_IDPROP_SUBARRAYVPOS:
	case ZELO_IDPROP_SUBARRAYVSIZE:
		r = set_subarray_vert((int)value_of(work_property(ZELO_IDPROP_SUBARRAYVPOS), 0),
				      (int)value_of(work_property(ZELO_IDPROP_SUBARRAYVSIZE), 0));
		changed = true;
		break;
	case ZELO_IDPROP_PARTIALAREAVPOS:
	case ZELO_IDPROP_PARTIALAREAVSIZE:
		r = set_partialarea_vert((int)value_of(work_property(ZELO_IDPROP_PARTIALAREAVPOS), 0),
					 (int)value_of(work_property(ZELO_IDPROP_PARTIALAREAVSIZE), 0));
		break;
	case ZELO_IDPROP_NUMBEROFMULTILINE:
		t.multiline_regions = (int)value;
		// Only marked here; the region count is kept in the command block, with no command
		// submitted in this case.
		t.MBS.set_stackflag(1);
		update_effective_multiline_props();
		break;
	case ZELO_IDPROP_SUBARRAYMODE:
		if (value == ON) {
			// The stored window is brought in line first, then checked against the sensor size in
			// the command block, since check_readoutarea_window let it pass while the mode was
			// still off.
			r = reflect_propertyvalue_readoutarea();
			if (r >= 0 && !is_window_within_sensor(t.sensorwidth, t.sensorheight))
				r = ZELOERR_INVALIDSUBARRAY;
		}
		if (r >= 0) {
			zelo_property *target = work_property(ZELO_IDPROP_ATTACHBUFFERTARGET);
			if (target != nullptr && (target->get_attribute() & ZPROP_ATTR_READABLE))
				update_channeldistribution();
		}
		due = changed = resend = true;
		break;
	case ZELO_IDPROP_BINNINGINDEPENDENT:
		if (type == 29) {
			// Switching independence on sends the stored vertical binning, switching it off sends
			// 1, and the line interval's minimum follows the factor really sent.
			const int svb = value == ON ? vertical : 1;
			r = _submit_long(&t.SVB, svb);
			if (r >= 0) {
				prop->set_value(value);
				set_hln_minimum_by_binning(29, svb);
			}
			resend = true;
			break;
		}
		due = changed = resend = true;
		break;
	default:
		// A region's position or height is left for the stacked MBS command, so no scheme and no
		// window is sent.
		if (is_multiline_region_property(pid)) {
			t.MBS.set_stackflag(1);
			break;
		}
		due = changed = resend = true;
		break;
	}

	bool on = value_of(work_property(ZELO_IDPROP_SUBARRAYMODE), OFF) == ON;
	const int b = (int)value_of(work_property(ZELO_IDPROP_BINNING), 1);
	bool windowreset = false;
	if (r >= 0) {
		// Sensor kind 8 takes position, size and binning in one stacked SAR command; with the
		// sub-array off the full area is sent in its place.
		if (t.sensorkind == 8) {
			if (on)
				_stack_sar(&t.SAR, (int)value_of(work_property(ZELO_IDPROP_SUBARRAYHPOS), 0),
					   (int)value_of(work_property(ZELO_IDPROP_SUBARRAYVPOS), 0),
					   (int)value_of(work_property(ZELO_IDPROP_SUBARRAYHSIZE), 0),
					   (int)value_of(work_property(ZELO_IDPROP_SUBARRAYVSIZE), 0), b);
			else
				stack_full_sar(b);
		}
		// On such models a window covering the full area is treated as no sub-array. The scheme
		// then becomes due only if the letter has to change: away from 'A' for the full area, to
		// 'A' for a smaller one.
		if (t.full_area_is_no_subarray() && on && changed) {
			cmd_char &mode = t.SSM.is_settable() ? t.SSM : t.SMD;
			if (is_propertysubarrayparam_fullarea()) {
				on = false;
				due = due || mode.get_value() == 'A';
			} else {
				due = due || mode.get_value() != 'A';
			}
		}
		if (due || (on && changed && t.subarray_follows_commands) || svb86 < 0) {
			const int s = run_binning_scheme(type, b, on, windowreset);
			if (svb86 < 0)
				r = s;
			else if (s < 0)
				r = s;
			if (t.fbl_follows_subarray())
				mark_fbl_due();
		}
	}
	// Puts the property back so that it does not show a value the camera refused. Commands that
	// were already accepted are not taken back.
	if (r < 0) {
		prop->set_value(old);
		return r;
	}

	/* A window reset by the scheme is not sent again, but which window
	 * counts changes all the same. */
	if (resend && windowreset)
		update_properties_subarray_effective();
	// The effective flags are refreshed first because the values chosen below depend on them.
	if (resend && !windowreset) {
		update_properties_subarray_effective();
		int hpos = 0, vpos = 0, hsize = 0, vsize = 0;
		zelo_property *hp = work_property(ZELO_IDPROP_SUBARRAYHPOS);
		zelo_property *hs = work_property(ZELO_IDPROP_SUBARRAYHSIZE);
		zelo_property *vp = work_property(ZELO_IDPROP_SUBARRAYVPOS);
		zelo_property *vs = work_property(ZELO_IDPROP_SUBARRAYVSIZE);
		// A size that does not count is sent as the property's default, and a position that does
		// not count as 0. With the sub-array off, the stored window is therefore kept but not
		// sent.
		auto size_of = [&](zelo_property *p) {
			if (p == nullptr)
				return 0;
			return (int)(on && effective(p) ? p->get_value(0) : p->get_valuedefault());
		};
		hpos = on && effective(hp) ? (int)hp->get_value(0) : 0;
		vpos = on && effective(vp) ? (int)vp->get_value(0) : 0;
		hsize = size_of(hs);
		vsize = size_of(vs);
		set_subarray_vert(vpos, vsize);
		r = set_subarray_horz(hpos, hsize);
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
	}

	// The line time may depend on the new window, so the exposure is expressed again in the
	// camera's counts unless that is disabled.
	if (!m_keepexposure_disabled) {
		r = update_exposuretime_on_changed_readoutarea();
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
	}

	r = 1;
	// On this scheme a readout change ends a running frame bundle. A refusal is returned without
	// restoring the property, as the readout area has already been accepted.
	if (t.framebundle_scheme == 1) {
		zelo_property *bundle = work_property(ZELO_IDPROP_FRAMEBUNDLEMODE);
		if (value_of(bundle, OFF) == ON) {
			r = set_propertyvalue_char(bundle, &t.OMD, OFF, framebundle_map());
			m_groupupdate[1] |= TAVOGROUP_FRAMEBUNDLE | TAVOGROUP_IMAGEINFORMATION;
			if (r < 0)
				return r;
		}
	}

	m_groupupdate[0] |= CHANGED;
	m_groupupdate[1] |= CHANGED_CAPS;
	// Refreshed last, when window, binning and exposure commands hold their new values.
	t.update_command_exposure_range();
	return r;
}

bool viewtavo::is_multiline_region_property(int id)
{
	// The upper part selects position or height, the lower part divided by 16 is the region.
	// 0x450030 is the position of region 3; 0x452000 would be region 512 and is out of range.
	const int first = id & 0xFF0000;
	return (first == MULTILINE_VPOS || first == MULTILINE_VSIZE) && (id & 0xFFFF) / 16 < MULTILINE_REGIONS;
}

// Builds the full area from the properties' limits: the smallest positions and the largest sizes.
// An absent property contributes 0.
void viewtavo::stack_full_sar(int binning)
{
	auto range = [&](int id, bool max) {
		zelo_property *p = work_property(id);
		return p == nullptr ? 0 : (int)(max ? p->get_valuemax() : p->get_valuemin());
	};
	_stack_sar(&tavocmd.SAR, range(ZELO_IDPROP_SUBARRAYHPOS, false), range(ZELO_IDPROP_SUBARRAYVPOS, false),
		   range(ZELO_IDPROP_SUBARRAYHSIZE, true), range(ZELO_IDPROP_SUBARRAYVSIZE, true), binning);
}

// Turns binning `b` and the sub-array state `on` into commands, as the scan-mode type's scheme
// asks. SPX goes out at once and its refusal ends the scheme, while the letter is mostly stacked
// for later. `windowreset` tells the caller that the full window was sent here and must not be
// sent again.
int viewtavo::run_binning_scheme(int type, int b, bool on, bool &windowreset)
{
	TAVO_COMMAND &t = tavocmd;
	windowreset = false;
	int r = 1;
	/* A camera without the superpixel or the sensor-mode command has
	 * nothing of it to be told: it reads at binning 1 in its one mode. */
	auto spx = [&](int factor) { return !t.SPX.is_supported() && factor == 1 ? 1 : _submit_long(&t.SPX, factor); };
	auto stack_smd = [&](char letter) {
		if (t.SMD.is_supported())
			_stack_char(&t.SMD, letter);
	};
	auto submit_smd = [&](char letter) {
		if (t.SMD.is_supported())
			_submit_char(&t.SMD, letter, 0);
	};
	switch (scheme_of(type)) {
	case SCHEME_LETTERS:
		stack_smd(b == 1 ? 'N' : 'S');
		break;
	case SCHEME_SUPERPIXEL:
		// At binning 1 the letter 'N' is enough and SPX is left as it was. For larger factors SPX
		// must be accepted before 'S' is stacked.
		if (b == 1) {
			stack_smd('N');
		} else {
			r = spx(b);
			if (r < 0)
				return r;
			stack_smd('S');
		}
		set_hln_minimum_by_binning(type, b);
		break;
	case SCHEME_AREA:
		if (on) {
			r = spx(b);
			if (r < 0)
				return r;
			// Some models need 'S' sent at once before the stacked 'A'.
			if (t.smd_s_before_a)
				submit_smd('S');
			stack_smd('A');
		} else if (b == 1) {
			stack_smd('N');
		} else {
			r = spx(b);
			if (r < 0)
				return r;
			stack_smd('S');
		}
		break;
	case SCHEME_AREA_NOW:
		if (on || b > 1) {
			r = spx(b);
			if (r < 0)
				return r;
		}
		submit_smd(on ? 'A' : b == 1 ? 'N' : 'S');
		break;
	case SCHEME_IMAGE:
		if (b == 1) {
			stack_smd('I');
		} else {
			r = spx(b);
			if (r < 0)
				return r;
			stack_smd(on && t.is_subarray_available() ? 'A' : 'S');
		}
		// The image letter affects the trigger settings, so that group is refreshed as well.
		m_groupupdate[0] |= TAVOGROUP_TRIGGER;
		break;
	case SCHEME_NONE:
		break;
	case SCHEME_SPX:
		r = spx(b);
		break;
	case SCHEME_WINDOWRESET:
		r = spx(b);
		if (r < 0)
			return r;
		// Without a sub-array the default width and height are sent, and the letter is 'A' in both
		// cases.
		if (!on) {
			_submit_long(&t.SHW, t.SHW.get_valuedefault());
			_submit_long(&t.SVW, t.SVW.get_valuedefault());
			windowreset = true;
		}
		if (t.SMD.is_settable())
			stack_smd('A');
		break;
	case SCHEME_ADS:
		if (b == 1) {
			stack_smd('N');
			// At binning 1 the minimum depends on the output: 320 for 12 bits with a width of
			// 4096, 160 for the rest. With binning it is 180.
			set_hln_minimum(t.ADS.get_value() == 12 && t.CAI_H.get_value() == 4096 ? 320 : 160);
		} else {
			r = spx(b);
			if (r < 0)
				return r;
			stack_smd('S');
			set_hln_minimum(180);
		}
		mark_groupupdate(TAVOGROUP_EXPOSURE | TAVOGROUP_SYNCHRONOUSTIMING);
		break;
	case SCHEME_VERTICAL: {
		int factor = 1;
		char letter = 'N';
		// Here the binning value carries the direction: 104 gives letter 'B' and factor 104 % 100
		// = 4, while 1 gives 'N' and factor 1.
		if (t.vertbinning_only) {
			if (b == 102 || b == 104 || b == 108)
				letter = 'B';
			factor = b % 100;
		} else if (value_of(work_property(ZELO_IDPROP_BINNINGINDEPENDENT), OFF) == ON) {
			letter = 'B';
			factor = (int)value_of(work_property(ZELO_IDPROP_BINNINGVERT), 1);
		}
		stack_smd(letter);
		set_hln_minimum_by_binning(28, factor);
		break;
	}
	case SCHEME_IMAGEPROCESS:
		r = run_binning_scheme_imageprocess(b, on);
		break;
	case SCHEME_TWOONLY:
		// Binning 2 takes 'S' even with the sub-array on; for other values the sub-array decides
		// between 'A' and 'N'.
		if (b == 2) {
			r = spx(2);
			if (r < 0)
				return r;
			stack_smd('S');
		} else {
			stack_smd(on ? 'A' : 'N');
		}
		break;
	case SCHEME_SSM:
		_stack_char(&t.SSM, on ? 'A' : 'N');
		break;
	}
	return r;
}

// Handles cameras whose image-processing mode IPR is tied to the binning. It may switch IPR, sends
// SPX and the sensor-mode letter, rebuilds the choices of bits per channel, and then updates the
// stream type.
int viewtavo::run_binning_scheme_imageprocess(int b, bool on)
{
	TAVO_COMMAND &t = tavocmd;
	const bool ipr = t.IPR.is_supported() != 0;
	bool switched = false;
	int r = 1;
	// Going from binning 1 to 2 leaves IPR 'I' for 'F' before SPX is sent. `switched` remembers
	// it, so the corrections can be turned on again below.
	if (ipr && t.IPR.is_same('I') && t.AMD.is_same('N') && t.SPX.get_cameravalue() == 1 && b == 2) {
		r = _submit_char(&t.IPR, 'F', 0);
		if (r < 0)
			return r;
		switched = true;
	}
	// The camera's own value is compared, so SPX is skipped when it already matches; the old
	// factor is needed again below to recognise a return from 2 to 1.
	const int spx_before = t.SPX.get_cameravalue();
	if (b != spx_before) {
		r = _submit_long(&t.SPX, b);
		if (r < 0)
			return r;
	}
	// 'A' needs a window the camera can cut itself; otherwise the letter is the one for the full
	// area. IPR 'I' at binning 1 forces 'N' in any case.
	const bool window = on && is_enable_camerasubarray();
	char letter = b == 1 ? (window ? 'A' : 'N') : (window ? 'A' : 'S');
	if (b == 1 && ipr && t.IPR.is_same('I'))
		letter = 'N';
	if (t.SMD.get_value() != letter) {
		if (letter == 'N')
			_submit_char(&t.SMD, 'N', 0);
		else
			_stack_char(&t.SMD, letter);
	}

	zelo_property *bits = work_property(ZELO_IDPROP_BITPERCHANNEL);
	// At binning 1 one depth is offered and the property is fixed: entry 3 of the list in IPR 'I',
	// entry 0 otherwise. With binning the user can choose between entries 0 and 1.
	auto rebuild = [&](int onebin) {
		if (bits == nullptr)
			return;
		bits->reset_support();
		translate_attributes(bits, &t.ADS);
		if (onebin) {
			bits->set_attribute(ATTR_FIXED);
			bits->support_mode(ipr && t.IPR.is_same('I') ? t.bitsperchannel_list[3] : t.bitsperchannel_list[0]);
		} else {
			bits->set_attribute(ATTR_CHOOSABLE);
			bits->support_mode(t.bitsperchannel_list[0]);
			bits->support_mode(t.bitsperchannel_list[1]);
		}
	};
	bool accumulated = false;
	if (ipr && t.IPR.is_same('F')) {
		if (t.AMD.is_same('N') && spx_before == 2 && b == 1 &&
		    value_of(work_property(ZELO_IDPROP_CAPTUREMODE), 0) == CAPTUREMODE_NORMAL) {
			zelo_property *op = work_property(ZELO_IDPROP_IMAGEOPMODE);
			// Back from binning 2 to 1 with accumulation chosen, the camera returns to IPR 'I'.
			// Accumulation count, subtraction and shading are cleared first, and the depths are
			// rebuilt after the switch because they depend on IPR.
			if (op != nullptr && op->get_userset_lastvalue() == IMAGEOP_ACCUMULATE) {
				_submit_char(&t.SMD, 'N', 0);
				_submit_long(&t.ACN, 0);
				_submit_char(&t.BGC, 'F', 0);
				_submit_char(&t.SHC, 'F', 0);
				_submit_char(&t.IPR, 'I', 0);
				rebuild(1);
				accumulated = true;
			}
		}
		if (!accumulated && switched) {
			zelo_property *subtract = work_property(ZELO_IDPROP_SUBTRACT);
			zelo_property *shading = work_property(ZELO_IDPROP_SHADINGCORRECTION);
			// The corrections follow what the user last set, not what the camera holds after the
			// switch.
			if (subtract != nullptr && subtract->get_userset_lastvalue() == ON)
				_submit_char(&t.BGC, 'O', 0);
			if (shading != nullptr && shading->get_userset_lastvalue() == ON)
				_submit_char(&t.SHC, 'O', 0);
		}
	}
	if (!accumulated)
		rebuild(b == 1);

	streamtype st{};
	if (get_cameraoutput_type(st, 0) > 0 && m_grabber != nullptr)
		m_grabber->set_streamtype(st);
	mark_groupupdate(TAVOGROUP_IMAGEINFORMATION);
	if (ipr && t.IPR.is_support('I'))
		mark_groupupdate(TAVOGROUP_ALU);
	return 1;
}

int viewtavo::update_exposuretime_on_changed_readoutarea()
{
	// Starts from the exposure the user last set, so rounding to one window's counts does not pile
	// up over several changes. It returns 1 without sending when exposure control is off, the
	// exposure is fixed or the property is absent.
	TAVO_COMMAND &t = tavocmd;
	zelo_property *control = work_property(ZELO_IDPROP_EXPOSURETIMECONTROL);
	if (value_of(control, 0) == OFF || t.is_fixed_exposure())
		return 1;
	zelo_property *exposure = work_property(ZELO_IDPROP_EXPOSURETIME);
	if (exposure == nullptr)
		return 1;
	const double seconds = exposure->get_userset_lastvalue();
	int r = 1;
	switch (t.cmdtype_exposuretime()) {
	case 5: {
		int fbl = 0;
		if (t.exposuretime_to_fbl(seconds, fbl))
			r = _submit_long(&t.FBL, fbl);
		break;
	}
	case 6: {
		int sht = 0;
		if (t.exposuretime_to_sht(seconds, sht))
			r = _submit_long(&t.SHT, sht);
		break;
	}
	case 4: {
		int frames = 0, lines = 0;
		// The exposure is split into whole frames or lines: one frame needs just the mode 'N',
		// several frames use 'F' with the count in FBL, and less than a frame uses 'S' with the
		// lines in SHT. A failed conversion sends nothing and leaves the result at 1.
		if (!t.exposuretime_to_fblsht(seconds, frames, lines))
			break;
		if (frames == 1) {
			r = _submit_char(&t.NMD, 'N', 0);
		} else if (frames > 1) {
			r = _submit_char(&t.NMD, 'F', 0);
			r = _submit_long(&t.FBL, frames);
		} else {
			r = _submit_char(&t.NMD, 'S', 0);
			r = _submit_long(&t.SHT, lines);
		}
		break;
	}
	default:
		break;
	}
	return r;
}
