/*
 * Readout-area writes of the camera families the general binning scheme
 * does not cover: independent horizontal and vertical binning by SHB/SVB
 * and the letter 'B'; two fixed binnings by SMD and NMD letters; and the
 * two-view cameras whose window is split vertically (SDV, with the
 * shifting-ROI commands) or both ways (SDH and SDV).
 */
#include "viewtavo.h"

#include "property.h"
#include "zeloerr.h"

namespace {

enum : int {
	OFF = 1,
	ON = 2,
	SHIFTROI_OFF = 1,
	SHIFTROI_VERTICAL = 2,
	SHIFTROI_HORIZONTAL = 3,
	SHIFTROI_BOTH = 4,
	FORWARD = 1,
	BACKWARD = 2,
	SENSORMODE_PROGRESSIVE = 12,
	// These masks are ORed into m_groupupdate after a successful write: CHANGED into entry 0 and
	// CHANGED_CAPS into entry 1. The second leaves out synchronous timing and image information.
	CHANGED = TAVOGROUP_READOUTAREA | TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_IMAGEINFORMATION |
		  TAVOGROUP_EXPOSURE,
	CHANGED_CAPS = TAVOGROUP_READOUTAREA | TAVOGROUP_EXPOSURE,
	MULTILINE_VPOS = 0x450000,
	MULTILINE_VSIZE = 0x460000,
};

// A property that is absent or not readable reads as the caller's fallback, so the code below can
// treat a missing sub-array mode as OFF and a missing binning as 1 without testing for it.
double value_of(const zelo_property *p, double fallback)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) ? p->get_value(0) : fallback;
}

bool readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) != 0;
}

/* The two windows of one vertical window split around the centre line
 * (the camera's split-view readout of a single window). */
void split_around_centre(int half, int offset, int height, int &first, int &second, int &size)
{
	// Window wholly past the centre line: first is the top of its mirror image and second its
	// distance from the centre. With half 1024, offset 1100 and height 200, the mirror starts at
	// 2048 - 200 - 1100 = 748 and second is 76.
	if (half < offset) {
		first = 2 * half - height - offset;
		second = offset - half;
		size = height;
	} else if (offset + height < half) {
		// Window wholly before the centre: it is taken as it stands, and second is the gap left up
		// to the centre. Offset 700 and height 200 with half 1024 give 700, 124 and 200.
		first = offset;
		second = half - offset - height;
		size = height;
	} else {
		// A window that touches or crosses the centre grows to its longer side, so that both
		// halves meet at the centre and have equal size. With half 1024, offset 900 and height
		// 400, 276 lines lie past the centre, more than 400 / 2, so size is 276, first 748 and
		// second 0.
		size = offset + height - half > height / 2 ? offset + height - half : half - offset;
		first = half - size;
		second = 0;
	}
}

/* SRD's letter for both views' directions, and back. */
const struct {
	char letter;
	int view1, view2;
} direction_letters[] = {
	{ 'F', FORWARD, FORWARD },
	{ 'B', BACKWARD, BACKWARD },
	{ 'C', FORWARD, BACKWARD },
	{ 'D', BACKWARD, FORWARD },
	{ 0, 0, 0 },
};

} // namespace

/*
 * Independent horizontal and vertical binning (scan-mode types 10, 11).
 */

int viewtavo::set_propertyvalue_readoutarea_K1946(zelo_property *prop, double value)
{
	TAVO_COMMAND &t = tavocmd;
	const int pid = prop->get_id();
	// The two separate factors go straight to their own command and return here, so writing one of
	// them does not reach the window or the choice of SMD letter below.
	if (pid == ZELO_IDPROP_BINNINGHORZ)
		return set_propertyvalue_long(prop, 0, &t.SHB, value, 1);
	if (pid == ZELO_IDPROP_BINNINGVERT)
		return set_propertyvalue_long(prop, 0, &t.SVB, value, 1);
	const double old = prop->get_value(0);
	if (old == value)
		return 1;
	// Switching the sub-array on is checked against the sensor before the property is touched, so
	// this refusal has nothing to put back.
	if (pid == ZELO_IDPROP_SUBARRAYMODE && value == ON && !is_window_within_sensor(t.sensorwidth, t.sensorheight))
		return ZELOERR_INVALIDSUBARRAY;
	// The value is stored before the commands go out because the decisions below read mode,
	// binning and window back from the work properties. The failing paths below put the old value
	// back.
	prop->set_value(value);

	const bool on = value_of(work_property(ZELO_IDPROP_SUBARRAYMODE), OFF) == ON;
	const bool independent = value_of(work_property(ZELO_IDPROP_BINNINGINDEPENDENT), OFF) == ON;
	const int b = (int)value_of(work_property(ZELO_IDPROP_BINNING), 1);
	int r = 1;
	// Whole frame with one common factor needs no window. Factor 1 is the letter 'N' alone;
	// another factor goes into SPX first and the letter 'S' follows only when SPX was accepted.
	if (!on && !independent) {
		if (b == 1) {
			_stack_char(&t.SMD, 'N');
			return 1;
		}
		r = _submit_long(&t.SPX, b);
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
		_stack_char(&t.SMD, 'S');
		return 1;
	}

	// With the sub-array off, independent binning still has to state a window, so the positions
	// become 0 and the sizes their defaults; the stored window stays untouched in its properties.
	// A missing property gives 0.
	auto window = [&](int id) {
		zelo_property *p = work_property(id);
		if (p == nullptr)
			return 0;
		const bool position = id == ZELO_IDPROP_SUBARRAYHPOS || id == ZELO_IDPROP_SUBARRAYVPOS;
		return on ? (int)p->get_value(0) : position ? 0 : (int)p->get_valuedefault();
	};
	set_subarray_vert(window(ZELO_IDPROP_SUBARRAYVPOS), window(ZELO_IDPROP_SUBARRAYVSIZE));
	r = set_subarray_horz(window(ZELO_IDPROP_SUBARRAYHPOS), window(ZELO_IDPROP_SUBARRAYHSIZE));
	if (r >= 0) {
		// With independent binning off the common factor serves both directions: a sub-array with
		// binning 2 sends SHB 2, SVB 2 and 'B'. One factor other than 1 is enough for 'B', so 1 x
		// 4 takes this path too. Only 1 x 1 ends in 'A', which on scan-mode type 11 first needs
		// SPX back at 1.
		const int h = independent ? (int)value_of(work_property(ZELO_IDPROP_BINNINGHORZ), 1) : b;
		const int v = independent ? (int)value_of(work_property(ZELO_IDPROP_BINNINGVERT), 1) : b;
		if (h != 1 || v != 1) {
			r = _submit_long(&t.SHB, h);
			if (r >= 0)
				r = _submit_long(&t.SVB, v);
			if (r >= 0)
				_stack_char(&t.SMD, 'B');
		} else {
			if (t.cmdtype_scanmode() == 11)
				r = _submit_long(&t.SPX, 1);
			if (r >= 0)
				_stack_char(&t.SMD, 'A');
		}
	}
	if (r < 0)
		prop->set_value(old);
	return r;
}

/*
 * Two fixed binnings by the SMD and NMD letters (scan-mode type 20).
 */

int viewtavo::set_propertyvalue_readoutarea_K5101_forYQJ(zelo_property *prop, double value)
{
	TAVO_COMMAND &t = tavocmd;
	const double old = prop->get_value(0);
	// An unchanged value skips the commands, yet the groups are still marked and the exposure
	// range is still refreshed at the end.
	if (old != value) {
		prop->set_value(value);
		int r = 1;
		switch (prop->get_id()) {
		// The mode itself sends nothing here; the new value is only kept in its property.
		case ZELO_IDPROP_SUBARRAYMODE:
			break;
		case ZELO_IDPROP_SUBARRAYHPOS:
		case ZELO_IDPROP_SUBARRAYHSIZE:
			r = set_subarray_horz((int)value_of(work_property(ZELO_IDPROP_SUBARRAYHPOS), 0),
					      (int)value_of(work_property(ZELO_IDPROP_SUBARRAYHSIZE), 0));
			break;
		case ZELO_IDPROP_SUBARRAYVPOS:
		case ZELO_IDPROP_SUBARRAYVSIZE:
			r = set_subarray_vert((int)value_of(work_property(ZELO_IDPROP_SUBARRAYVPOS), 0),
					      (int)value_of(work_property(ZELO_IDPROP_SUBARRAYVSIZE), 0));
			break;
		default:
			/* The binning: one letter pair each. */
			if (value == 1) {
				// NMD is sent only once SMD has been accepted. Binning 1 is the pair 'N', 'S' and
				// binning 4 the pair 'A', 'N'; another factor, such as 2, is refused and the old
				// value comes back.
				r = _submit_char(&t.SMD, 'N', 0);
				if (r >= 0)
					r = _submit_char(&t.NMD, 'S', 0);
			} else if (value == 4) {
				r = _submit_char(&t.SMD, 'A', 0);
				if (r >= 0)
					r = _submit_char(&t.NMD, 'N', 0);
			} else {
				r = ZELOERR_INVALIDPARAM;
			}
			break;
		}
		if (r < 0) {
			prop->set_value(old);
			return r;
		}
	}
	m_groupupdate[0] |= CHANGED;
	m_groupupdate[1] |= CHANGED_CAPS;
	t.update_command_exposure_range();
	return 1;
}

/*
 * The two-view cameras (scan-mode types 32 and 33).
 */

int viewtavo::set_propertyvalue_readoutarea_K30910_22(zelo_property *prop, int option, double value)
{
	return readoutarea_twoview(prop, option, value, 32);
}

int viewtavo::set_propertyvalue_readoutarea_K17816(zelo_property *prop, int option, double value)
{
	return readoutarea_twoview(prop, option, value, 33);
}

// Chooses the SMD letter from the binning and the caller's wish for a split window. Unsplit factor
// 1 needs just 'N'. Otherwise SPX takes the factor first, and a refusal there leaves the letter as
// it was. A split window at factor 1 therefore sends SPX 1 and then 'W', while unsplit factor 2
// sends SPX 2 and 'S'.
int viewtavo::twoview_binning_scheme(bool split)
{
	TAVO_COMMAND &t = tavocmd;
	const int b = (int)value_of(work_property(ZELO_IDPROP_BINNING), 1);
	if (b == 1 && !split) {
		_submit_char(&t.SMD, 'N', 0);
		return 1;
	}
	const int r = _submit_long(&t.SPX, b);
	if (r < 0)
		return r;
	_submit_char(&t.SMD, split ? 'W' : b == 1 ? 'N' : 'S', 0);
	return 1;
}

// The value is stored first, then the switch sends the commands of the written property and sets
// flags that tell the later steps whether the letter and the window must go out again. Type 32 has
// one horizontal window for both views; type 33 splits horizontally as well. Refusals after the
// store go through restore.
int viewtavo::readoutarea_twoview(zelo_property *prop, int option, double value, int type)
{
	TAVO_COMMAND &t = tavocmd;
	const int pid = prop->get_id();
	const int W = t.sensorwidth, H = t.sensorheight, half = H / 2;

	/* 1: the value into the property or into its per-view copies (the
	 * written ones and their old values kept for a refusal). */
	zelo_property *targets[3] = { nullptr, nullptr, nullptr };
	double olds[3] = { 0, 0, 0 };
	int ntargets = 0;
	const int copies = is_window_pair_perview(pid) ? count_viewcopies(pid) : 0;
	// Bits 24 to 27 of option name the view: 0 for all views, 1 or 2 for a single one. An option
	// of 0x2000000 addresses view 2.
	const int viewindex = (option >> 24) & 0xF;
	zelo_property *allviews = copies > 0 ? get_viewcopy(pid, 1) : nullptr;
	// Of four copies, slot 1 stands for all views, slot 2 for view 1 and slot 3 for view 2. A
	// write to all views must reach the three of them, or the per-view values would drift from the
	// common one.
	if (copies == 4 && viewindex == 0) {
		for (int c = 1; c <= 3; c++)
			targets[ntargets++] = get_viewcopy(pid, c);
	} else if (copies == 4) {
		targets[ntargets++] = get_viewcopy(pid, 1 + (viewindex == 2 ? 2 : 1));
	} else if (copies > 0) {
		targets[ntargets++] = allviews;
	} else {
		targets[ntargets++] = prop;
	}
	bool held = true;
	// The old values are gathered, and missing copies refused, before the first write. The call
	// counts as already done only when every target holds the value; one differing view is enough
	// to go on.
	for (int i = 0; i < ntargets; i++) {
		if (targets[i] == nullptr)
			return ZELOERR_UNREACH;
		olds[i] = targets[i]->get_value(0);
		held = held && olds[i] == value;
	}
	if (held)
		return 1;
	for (int i = 0; i < ntargets; i++)
		targets[i]->set_value(value);
	const double propold = prop->get_value(0);
	// Puts the written targets back to their old values and passes the code through, so that a
	// refusal can be a single return statement.
	auto restore = [&](int code) {
		for (int i = 0; i < ntargets; i++)
			targets[i]->set_value(olds[i]);
		if (copies > 0 && prop != allviews)
			prop->set_value(propold);
		return code;
	};

	/* 2: what these cameras cannot take. */
	const int first = pid & 0xFF0000;
	if (pid == ZELO_IDPROP_BINNINGHORZ || pid == ZELO_IDPROP_BINNINGVERT || pid == ZELO_IDPROP_PARTIALAREAVPOS ||
	    pid == ZELO_IDPROP_PARTIALAREAVSIZE || pid == ZELO_IDPROP_NUMBEROFMULTILINE || first == MULTILINE_VPOS ||
	    first == MULTILINE_VSIZE)
		return restore(ZELOERR_UNREACH);

	const bool on = value_of(work_property(ZELO_IDPROP_SUBARRAYMODE), OFF) == ON;
	auto viewvalue = [&](int id, int view) { return (int)value_of(view_property(id, view), 0); };
	const bool twoviews = is_window_pair_perview(ZELO_IDPROP_SUBARRAYVPOS) &&
			      count_viewcopies(ZELO_IDPROP_SUBARRAYVPOS) == 4;
	auto sizemax = [&](int id) {
		zelo_property *p = view_property(id, 0);
		return p != nullptr ? (int)p->get_valuemax() : 0;
	};
	/* The all-views copy of a position: view 1's where both agree,
	 * marked view-independent where they differ. */
	auto settle_allviews = [&](int id) {
		zelo_property *all = get_viewcopy(id, 1);
		if (all == nullptr || count_viewcopies(id) != 4)
			return;
		const int a = viewvalue(id, 1), b = viewvalue(id, 2);
		if (a == b)
			all->set_value(a);
		all->set_multiprop_viewindependent(a != b);
	};

	int r = 1;
	// due asks for the binning letter to be sent, resend for the window to follow it, and changed
	// says that the window or its mode was written, which makes the full-area rule below apply.
	bool due = false, resend = false, changed = false;
	// Sends the position and size of one direction. While the sub-array is off, a window that does
	// not fit is kept without being sent, so position and size can be written in either order;
	// switching the mode on checks them again. For two views with a maximum of 1024, size 600 and
	// positions 0 and 500, the second view ends at 1100: refused when on, merely stored when off.
	auto window_pair = [&](bool vertical) {
		const int posid = vertical ? ZELO_IDPROP_SUBARRAYVPOS : ZELO_IDPROP_SUBARRAYHPOS;
		const int sizeid = vertical ? ZELO_IDPROP_SUBARRAYVSIZE : ZELO_IDPROP_SUBARRAYHSIZE;
		const int size = viewvalue(sizeid, 0);
		const int max = sizemax(sizeid);
		changed = true;
		if (!twoviews) {
			const int pos = viewvalue(posid, 0);
			if (!on && pos + size > max)
				return 1;
			return vertical ? set_subarray_vert(pos, size) : set_subarray_horz(pos, size);
		}
		const int p1 = viewvalue(posid, 1), p2 = viewvalue(posid, 2);
		if (p1 + size > max || p2 + size > max) {
			changed = false;
			return on ? (int)ZELOERR_INVALIDSUBARRAY : 1;
		}
		const int s = vertical ? set_subarray_splitvert(p1, p2, size, size)
				       : set_subarray_splithorz(p1, p2, size, size);
		settle_allviews(posid);
		return s;
	};

	switch (pid) {
	case ZELO_IDPROP_SUBARRAYHPOS:
	case ZELO_IDPROP_SUBARRAYHSIZE:
		if (type == 32) {
			r = set_subarray_horz(viewvalue(ZELO_IDPROP_SUBARRAYHPOS, 0), viewvalue(ZELO_IDPROP_SUBARRAYHSIZE, 0));
			changed = true;
		} else {
			r = window_pair(false);
		}
		break;
	case ZELO_IDPROP_SUBARRAYVPOS:
	case ZELO_IDPROP_SUBARRAYVSIZE:
		r = window_pair(true);
		break;
	case ZELO_IDPROP_SUBARRAYMODE:
		changed = due = true;
		if (value == ON) {
			r = reflect_propertyvalue_readoutarea();
			if (r < 0)
				break;
			const int hpos = viewvalue(ZELO_IDPROP_SUBARRAYHPOS, 0), hsize = viewvalue(ZELO_IDPROP_SUBARRAYHSIZE, 0);
			const int vsize = viewvalue(ZELO_IDPROP_SUBARRAYVSIZE, 0);
			if (!twoviews) {
				const int vpos = viewvalue(ZELO_IDPROP_SUBARRAYVPOS, 0);
				if (hpos + hsize > W || vpos + vsize > H) {
					r = ZELOERR_INVALIDSUBARRAY;
					break;
				}
				// With AMD at 'L' the window is sent as it is. Otherwise it is turned into two
				// equal windows around the centre line; type 33 then gives both the same
				// horizontal position, and type 32 sends SDV only if the camera knows the letter
				// 'W'.
				if (t.AMD.is_same('L')) {
					if (type == 33)
						r = set_subarray_horz(hpos, hsize);
					if (r >= 0)
						r = set_subarray_vert(vpos, vsize);
				} else {
					int a = 0, b = 0, size = 0;
					split_around_centre(half, vpos, vsize, a, b, size);
					if (type == 33) {
						r = set_subarray_splithorz(hpos, hpos, hsize, hsize);
						if (r >= 0)
							r = set_subarray_splitvert(a, b, size, size);
					} else if (t.SMD.is_support('W')) {
						r = _submit_SDHV(&t.SDV, a, b, size, size);
					}
				}
			} else {
				const int v1 = viewvalue(ZELO_IDPROP_SUBARRAYVPOS, 1), v2 = viewvalue(ZELO_IDPROP_SUBARRAYVPOS, 2);
				const int h1 = viewvalue(ZELO_IDPROP_SUBARRAYHPOS, 1), h2 = viewvalue(ZELO_IDPROP_SUBARRAYHPOS, 2);
				// Each view owns half of the lines, so its vertical window must end within half,
				// not H. On a sensor of 2048 lines a view position of 900 with size 200 ends at
				// 1100, past 1024, and is refused.
				const bool across = type == 33 ? h1 + hsize > W || h2 + hsize > W : hpos + hsize > W;
				if (across || v1 + vsize > half || v2 + vsize > half) {
					r = ZELOERR_INVALIDSUBARRAY;
					break;
				}
				if (type == 33)
					r = set_subarray_splithorz(h1, h2, hsize, hsize);
				if (r >= 0)
					r = set_subarray_splitvert(v1, v2, vsize, vsize);
			}
		}
		if (r >= 0 && readable(work_property(ZELO_IDPROP_ATTACHBUFFERTARGET)))
			update_channeldistribution();
		if (r >= 0 && type == 33 && t.compressed_minheight > 0)
			mark_groupupdate(TAVOGROUP_DATAREDUCTION);
		break;
	case ZELO_IDPROP_SHIFTROIMODE:
		if (type == 32) {
			char letter = 'N';
			switch ((int)value) {
			case SHIFTROI_OFF:
				// Cameras differ in their letters: where SRM lacks 'N' the off state is 'F', and
				// where it lacks 'V' the vertical shift is 'O'.
				letter = t.SRM.is_support('N') ? 'N' : 'F';
				break;
			case SHIFTROI_VERTICAL:
				letter = t.SRM.is_support('V') ? 'V' : 'O';
				break;
			case SHIFTROI_HORIZONTAL:
				letter = 'H';
				break;
			default:
				letter = 'B';
				break;
			}
			r = _submit_char(&t.SRM, letter, 0);
			break;
		}
		due = resend = true;
		m_groupupdate[0] |= TAVOGROUP_SYSTEM;
		break;
	case ZELO_IDPROP_SHIFTROIVFRAMENUMBER:
	case ZELO_IDPROP_SHIFTROIVSHIFTVALUE:
	case ZELO_IDPROP_SHIFTROIVSHIFTTIMES:
		if (type == 32) {
			cmd_long &cmd = pid == ZELO_IDPROP_SHIFTROIVFRAMENUMBER ? t.SRN
					: pid == ZELO_IDPROP_SHIFTROIVSHIFTVALUE ? t.SRS
										  : t.SRT;
			r = _submit_long(&cmd, (int)value);
			// These three return at once on type 32: the number does not alter the window, so the
			// full-area rule, the frame bundle and the group marks below are skipped.
			return r < 0 ? restore(r) : r;
		}
		due = resend = true;
		m_groupupdate[0] |= TAVOGROUP_SYSTEM;
		break;
	case ZELO_IDPROP_SHIFTROIVDIRECTION:
		if (type == 32) {
			// SRD holds both directions in one letter, so the current letter is decoded, the
			// addressed view replaced, and the pair encoded again. With 'F' in force, setting view
			// 2 to BACKWARD gives the pair 1, 2 and thus 'C'. View index 0 replaces both.
			int d1 = FORWARD, d2 = FORWARD;
			for (int i = 0; direction_letters[i].letter != 0; i++)
				if (t.SRD.is_same(direction_letters[i].letter)) {
					d1 = direction_letters[i].view1;
					d2 = direction_letters[i].view2;
				}
			if (viewindex != 2)
				d1 = (int)value;
			if (viewindex != 1)
				d2 = (int)value;
			char letter = 'F';
			for (int i = 0; direction_letters[i].letter != 0; i++)
				if (direction_letters[i].view1 == d1 && direction_letters[i].view2 == d2)
					letter = direction_letters[i].letter;
			r = _submit_char(&t.SRD, letter, 0);
			if (r >= 0 && allviews != nullptr) {
				// When the views differ there is no common direction to show, so the copy reads
				// FORWARD and is marked view-independent.
				allviews->set_value(d1 == d2 ? d1 : FORWARD);
				allviews->set_multiprop_viewindependent(d1 != d2);
			}
			break;
		}
		due = resend = true;
		m_groupupdate[0] |= TAVOGROUP_SYSTEM;
		break;
	case ZELO_IDPROP_DIGITALBINNINGHORZ:
	case ZELO_IDPROP_DIGITALBINNINGVERT:
		if (type == 32)
			break;
		due = resend = true;
		m_groupupdate[0] |= TAVOGROUP_SYSTEM;
		break;
	default:
		due = resend = true;
		m_groupupdate[0] |= TAVOGROUP_SYSTEM;
		break;
	}
	if (r < 0)
		return restore(r);

	/* 4: the full-area rule. */
	bool split = on && t.SMD.is_support('W');
	bool run = due;
	// On cameras that treat the full area as no sub-array, the letter is sent only when it has to
	// change: away from 'W' when the window has become full, or to 'W' when it no longer is. This
	// overrides the due flag set by the mode's own case.
	if (changed && on && t.full_area_is_no_subarray()) {
		// A window that starts at an edge and reaches the middle covers the whole frame once
		// mirrored around the centre. With max 2048, position 0 with size 1024 counts as full, and
		// so does position 1000 with size 1048; position 100 with size 1000 does not.
		auto full_vertical = [&](int pos, int size, int max) {
			if (get_sensormode() == SENSORMODE_PROGRESSIVE)
				return false;
			return (pos == 0 && size >= max / 2) || (pos <= max / 2 && pos + size == max);
		};
		zelo_property *hs = view_property(ZELO_IDPROP_SUBARRAYHSIZE, 0);
		zelo_property *vs = view_property(ZELO_IDPROP_SUBARRAYVSIZE, 0);
		const int vsize = (int)value_of(vs, 0);
		const bool hdefault = hs == nullptr || value_of(hs, 0) == hs->get_valuedefault();
		const bool vdefault = vs == nullptr || vsize == vs->get_valuedefault();
		const int vmax = vs != nullptr ? (int)vs->get_valuemax() : 0;
		bool full = hdefault && vdefault;
		// For type 32 the lines alone decide, whatever the width. Type 33 also needs the default
		// width, since its horizontal window belongs to the split.
		if (!full && (type == 32 || hdefault)) {
			full = twoviews ? full_vertical(viewvalue(ZELO_IDPROP_SUBARRAYVPOS, 1), vsize, vmax) &&
						  full_vertical(viewvalue(ZELO_IDPROP_SUBARRAYVPOS, 2), vsize, vmax)
					: full_vertical(viewvalue(ZELO_IDPROP_SUBARRAYVPOS, 0), vsize, vmax);
		}
		if (full) {
			split = false;
			run = t.SMD.is_same('W');
		} else {
			run = !t.SMD.is_same('W');
		}
	}
	if (run) {
		r = twoview_binning_scheme(split);
		if (r < 0)
			return restore(r);
	}

	/* 6: the window again. */
	if (resend && on) {
		// The window goes out after the letter, because the steps above may just have changed the
		// binning or the split it belongs to.
		update_properties_subarray_effective();
		if (twoviews) {
			const int vsize = viewvalue(ZELO_IDPROP_SUBARRAYVSIZE, 0);
			set_subarray_splitvert(viewvalue(ZELO_IDPROP_SUBARRAYVPOS, 1), viewvalue(ZELO_IDPROP_SUBARRAYVPOS, 2),
					       vsize, vsize);
			if (type == 33) {
				const int hsize = viewvalue(ZELO_IDPROP_SUBARRAYHSIZE, 0);
				set_subarray_splithorz(viewvalue(ZELO_IDPROP_SUBARRAYHPOS, 1),
						       viewvalue(ZELO_IDPROP_SUBARRAYHPOS, 2), hsize, hsize);
			}
		} else {
			set_subarray_vert(viewvalue(ZELO_IDPROP_SUBARRAYVPOS, 0), viewvalue(ZELO_IDPROP_SUBARRAYVSIZE, 0));
			set_subarray_horz(viewvalue(ZELO_IDPROP_SUBARRAYHPOS, 0), viewvalue(ZELO_IDPROP_SUBARRAYHSIZE, 0));
		}
	}

	/* 8: what follows a successful write. */
	if (type == 32) {
		// A write on type 32 ends frame bundling: scheme 1 tells the camera through OMD, scheme 2
		// only resets the property. Either way the bundle group is marked for refresh.
		zelo_property *bundle = work_property(ZELO_IDPROP_FRAMEBUNDLEMODE);
		if (t.framebundle_scheme == 1 && value_of(bundle, OFF) == ON)
			set_propertyvalue_char(bundle, &t.OMD, OFF, valuemap_framebundle_vertically);
		else if (t.framebundle_scheme == 2 && bundle != nullptr)
			bundle->set_value(OFF);
		if (t.framebundle_scheme == 1 || t.framebundle_scheme == 2)
			m_groupupdate[1] |= TAVOGROUP_FRAMEBUNDLE | TAVOGROUP_IMAGEINFORMATION;
	} else if (t.extraction_nosubarray && value_of(work_property(ZELO_IDPROP_SUBARRAYMODE), OFF) == ON &&
		   value_of(work_property(ZELO_IDPROP_EXTRACTIONMODE), OFF) == ON) {
		// Where the camera cannot extract with a sub-array on, having both on sends 'F' to DXO,
		// and the data-reduction group is marked because its state has changed.
		r = _submit_char(&t.DXO, 'F', 0);
		if (r < 0)
			return restore(r);
		mark_groupupdate(TAVOGROUP_DATAREDUCTION);
	}

	/* 9: the groups, and the written property as its all-views copy. */
	m_groupupdate[0] |= CHANGED;
	m_groupupdate[1] |= CHANGED_CAPS;
	if (type == 33 && t.compressed_minheight > 0)
		mark_groupupdate(TAVOGROUP_DATAREDUCTION);
	t.update_command_exposure_range();
	if (allviews != nullptr && prop != allviews)
		prop->copy_attributes(allviews, 1);
	return 1;
}
