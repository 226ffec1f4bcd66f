/*
 * viewfps: sensor mode, binning, subarray and image information. A change
 * reaches the camera as text commands (SMD letter, SPX binning code,
 * SHB/SVB factors, SVO band, the FHO/FHW/FVO/FVW window, the FDH/FDV
 * two-half window), as the Camera Link control lines CC2 and CC3 the
 * grabber drives, and as the grabber's digitized image size. Window
 * commands of one axis go size first when the window shrinks and offset
 * first when it grows, so offset + size never exceeds the sensor.
 */
#include "viewfps.h"

#include <string.h>

#include "fpssensorinfo.h"
#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// The codes update_properties_readoutarea offers to sensorinfo one by one, ended by 0. A code
// below 100 bins both directions alike; a larger one is horizontal * 100 + vertical, so 204 means
// 2 across and 4 down.
const int binningcodes[] = { 1, 2, 4, 102, 103, 104, 201, 203, 204, 0 };

} // namespace

// Folds a failed query into 0, so the result can only be compared with status codes and does not
// tell why a query failed.
int viewfps::get_status_code()
{
	int status = 0;
	if (getvalue_status(status, 1) < 0)
		return 0;
	return status;
}

// Moves one axis of the window. On 2048 pixels, going from 0+2048 to 512+1024 sends the size first
// and passes through 0+1024; going back sends the offset first and again passes through 0+1024.
// The other order would pass through 512+2048 = 2560. A negative result of the first command stops
// the second.
int viewfps::submit_window(fcmd_long *offset, fcmd_long *size, int o, int s)
{
	int r;
	if (size->is_supported() && s < size->get_value()) {
		r = _submit_long(size, s);
		if (r >= 0 && offset->is_supported())
			r = _submit_long(offset, o);
	} else {
		// An axis without an offset command counts as done, so the size still goes out. An
		// unchanged size also takes this branch.
		r = offset->is_supported() ? _submit_long(offset, o) : 1;
		if (r >= 0 && size->is_supported())
			r = _submit_long(size, s);
	}
	return r;
}

// Sets the grabber's binning line and tells sensorinfo the same factor, so that its record of the
// line keeps up with the grabber. Returns the grabber's result.
int viewfps::drive_binning(int n)
{
	const int r = m_grabber->set_fps_binning(n);
	sensorinfo->set_binning_ccvalue(n);
	return r;
}

// Brings CC2 and CC3 to the wanted levels. A value of -1 leaves a line alone, and a level that
// sensorinfo already records is not driven again, so the record has to be truthful when this is
// called.
void viewfps::drive_cclines(int cc2, int cc3)
{
	if (cc2 >= 0 && sensorinfo->get_ccvalue(2) != cc2) {
		// The grabber takes a binning factor instead of a level: level 0 is factor 1, level 1 is
		// factor 2.
		m_grabber->set_fps_binning(cc2 + 1);
		sensorinfo->set_ccvalue(2, cc2);
	}
	if (cc3 >= 0 && sensorinfo->get_ccvalue(3) != cc3) {
		m_grabber->set_fps_sensormode(cc3);
		sensorinfo->set_ccvalue(3, cc3);
	}
}

// The grabber must take in the dummy pixels too: a width of 2048 with 8 in front and 8 behind
// needs 2064. Returns 0 and changes nothing when sensorinfo has no record.
int viewfps::set_digitizedsize_from_record()
{
	OUTPUTDATAINFO r;
	memset(&r, 0, sizeof r);
	if (!sensorinfo->get_outputdatainfo(r))
		return 0;
	return m_grabber->set_fps_digitizedimagesize(r.width + r.hdummy_front + r.hdummy_back,
						     r.height + r.vdummy_front + r.vdummy_back);
}

/*
 * Sensor mode.
 */

int viewfps::set_propertyvalue_sensormode(zelo_property *p, double value)
{
	// Serves the panoramic start line and the sensor mode. For the mode, 1 is area, 6 partial and
	// 11 panoramic. The branches by camera type work out the levels for CC2 and CC3, the SMD
	// letter and whether the band is emulated; the common end stores the value, drives the lines
	// and resets what depends on the mode.
	FPS_COMMAND &c = sensorinfo->fpscmd;
	const int v = (int)value;
	if (p->get_id() == ZELO_IDPROP_SENSORMODEPANORAMICSTARTV) {
		p->set_value(value, 0, 0);
		// A camera with its own start line command takes the value directly; the emulated band is
		// the second choice.
		if (c.SVO()->is_settable())
			return _submit_long(c.SVO(), v);
		if (!sensorinfo->is_support_emu_panoramicmode())
			return ZELOERR_NOTSUPPORT;
		const int old = sensorinfo->get_emu_panoramicstartv();
		// Entered before the window is asked for, so that the window can follow the new start. The
		// old start is kept to put back if the camera refuses.
		sensorinfo->set_emu_panoramicstartv(v);
		// With the emulation off the start is only remembered; emulated_window asks for the band
		// when mode 11 is chosen.
		if (sensorinfo->is_enable_emu_panoramicmode()) {
			int hpos = 0, width = 0, vpos = 0, height = 0;
			sensorinfo->get_emu_panoramic_setting(hpos, width, vpos, height);
			const int r = _submit_long(c.FVO(), vpos);
			if (r < 0) {
				sensorinfo->set_emu_panoramicstartv(old);
				return r;
			}
		}
		return 1;
	}
	if (p->get_id() != ZELO_IDPROP_SENSORMODE)
		return ZELOERR_NOTSUPPORT;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	// The mode already set is a success without any command, so the subarray and binning are not
	// reset by it.
	if ((int)p->get_value(0) == v)
		return 1;

	const int type = sensorinfo->get_cameratype();
	const bool spx = usable(c.SPX()) != 0, smd = usable(c.SMD()) != 0;
	int cc2type = 0, cc3type = 0;
	sensorinfo->get_cccontroltype(2, cc2type);
	sensorinfo->get_cccontroltype(3, cc3type);
	// The binning the user last chose, not the present one; without a binning property it counts
	// as 1.
	const int lastbin = (int)(prop(ZELO_IDPROP_BINNING) != nullptr
					  ? prop(ZELO_IDPROP_BINNING)->get_userset_lastvalue()
					  : 1);
	// -1 means that a branch has no wish for the line; drive_cclines then skips it.
	int cc2 = -1, cc3 = -1;
	int emu = 0;
	// 0 means that no SMD command is sent.
	int letter = 0;
	// Opens the readout window to the full sensor: smallest offsets, largest size. Uses the
	// two-half window if the camera has it, else the plain one, and sends nothing if it has
	// neither.
	auto whole_sensor = [&]() {
		if (usable(c.FDH())) {
			int mn = 0, mx = 0, st = 0, mn1 = 0, mx1 = 0, mn3 = 0, mx3 = 0;
			c.FDH()->get_support_range(0, mn, mx, st);
			c.FDH()->get_support_range(1, mn1, mx1, st);
			// Both bounds go into mx, so that mn still holds the smallest value of parameter 0 for
			// the command below.
			c.FDH()->get_support_range(2, mx, mx, st);
			c.FDH()->get_support_range(3, mn3, mx3, st);
			_submit_fdhv(c.FDH(), mn, mn1, mx, mn3);
			c.FDV()->get_support_range(0, mn, mx, st);
			c.FDV()->get_support_range(1, mn1, mx1, st);
			c.FDV()->get_support_range(2, mx, mx, st);
			c.FDV()->get_support_range(3, mn3, mx3, st);
			_submit_fdhv(c.FDV(), mn, mn1, mx, mn3);
		} else if (usable(c.FVW())) {
			int mn = 0, mx = 0, st = 0;
			c.FHO()->get_support_range(mn, mx, st);
			// Kept aside because the next query overwrites mn.
			const int ho = mn;
			c.FHW()->get_support_range(mn, mx, st);
			const int hw = mx;
			c.FVO()->get_support_range(mn, mx, st);
			const int vo = mn;
			c.FVW()->get_support_range(mn, mx, st);
			submit_window(c.FHO(), c.FHW(), ho, hw);
			submit_window(c.FVO(), c.FVW(), vo, mx);
		}
	};
	// Sets the band that stands in for a panoramic mode. The offsets go to 0 first, so each size
	// is changed where it fits: on 2048 lines, with an old offset of 1500, a height of 1024 would
	// reach 2524, while from 0 it reaches 1024 and then, moved to 512, 1536.
	auto emulated_window = [&]() {
		int hpos = 0, width = 0, vpos = 0, height = 0;
		sensorinfo->get_emu_panoramic_setting(hpos, width, vpos, height);
		_submit_long(c.FHO(), 0);
		_submit_long(c.FVO(), 0);
		_submit_long(c.FHW(), width);
		_submit_long(c.FHO(), hpos);
		_submit_long(c.FVW(), height);
		_submit_long(c.FVO(), vpos);
	};

	if (type == 200) {
		zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
		// 1 is subarray off and 2 is on; a change of mode gives up the subarray.
		if (mode != nullptr)
			mode->set_value(1, 0, 0);
		if (v == 6) {
			cc2 = 1;
			cc3 = 0;
		} else if (v == 11) {
			cc2 = 0;
			cc3 = 0;
		} else {
			// CC2 stays low if the camera's SPX command can do the last binning itself; otherwise
			// the line does it.
			cc2 = c.SPX()->is_support(lastbin) ? 0 : 1;
			cc3 = 1;
		}
	} else if (spx) {
		// CC2 does not control this camera, so the mode is expressed by the SMD letter and both
		// lines go to 0.
		if (smd && cc2type == 0) {
			if (v == 11 && sensorinfo->is_support_emu_panoramicmode()) {
				// The band is read unbinned. A refusal returns here, before the property or a line
				// has changed.
				if (c.SPX()->get_value() != 1) {
					const int r = _submit_long(c.SPX(), 1);
					if (r < 0)
						return r;
				}
				// Only a camera without the 'W' letter gets its band through the plain window and
				// counts as emulating.
				if (!c.SMD()->is_support('W')) {
					emulated_window();
					letter = 'A';
					emu = 1;
				} else {
					letter = 'N';
				}
			} else if (v == 11 || v == 6) {
				letter = 'N';
			} else {
				// In area mode an unbinned readout is 'N'. A binned one takes the first letter the
				// camera has out of 'S', 'A' and 'W'.
				if (c.SPX()->get_value() == 1)
					letter = 'N';
				else
					letter = c.SMD()->is_support('S') ? 'S'
						 : c.SMD()->is_support('A') ? 'A'
						 : c.SMD()->is_support('W') ? 'W'
									    : 'S';
				whole_sensor();
			}
			cc2 = 0;
			cc3 = 0;
		} else {
			// The default for the cases below: 'N', or 'A' on a camera that has 'A' but no 'N'.
			letter = (!c.SMD()->is_support('N') && c.SMD()->is_support('A')) ? 'A' : 'N';
			if (v == 6) {
				cc2 = 1;
				cc3 = 0;
			} else if (v == 11 && sensorinfo->is_support_emu_panoramicmode()) {
				// The band must start from unbinned readout here too, before its window is sent.
				if (c.SPX()->get_value() != 1) {
					const int r = _submit_long(c.SPX(), 1);
					if (r < 0)
						return r;
				}
				if (!c.SMD()->is_support('W')) {
					emulated_window();
					letter = 'A';
				}
				emu = 1;
				cc2 = 0;
				cc3 = 1;
			} else if (v == 11) {
				cc2 = 0;
				cc3 = 0;
			} else if (c.SPX()->get_value() < 101) {
				cc2 = c.SPX()->get_value() == 2 ? 1 : 0;
				cc3 = 1;
			} else {
				// A code such as 102 needs a window letter even for the full sensor, so the window
				// is opened first and 'W' or 'A' selects it.
				whole_sensor();
				letter = usable(c.FDH()) ? 'W' : 'A';
				cc2 = 0;
				cc3 = 1;
			}
		}
		// A letter the camera does not list is dropped without an error; the lines are still
		// driven below.
		if (smd && letter != 0 && c.SMD()->is_support((char)letter))
			_submit_char(c.SMD(), letter);
		zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
		if (mode != nullptr)
			mode->set_value(1, 0, 0);
	} else if (type == 151 || type == 152 || type == 176 || ((type == 179 || type == 172) && (v == 1 || v == 11))) {
		if (v == 6) {
			cc2 = 1;
			cc3 = 0;
		} else if (v == 11) {
			cc2 = 0;
			cc3 = 0;
		} else {
			// Starts from the user's last binning and gives it up only if area mode does not have
			// it.
			int b = lastbin;
			if (sensorinfo->get_ccvalue(3) != 1) {
				// The binning test answers for the mode sensorinfo has on record, so CC3 is put to
				// 1 for the question only. It must be put back: drive_cclines compares against
				// this record and would otherwise think the line was already driven.
				const int old = sensorinfo->get_ccvalue(3);
				sensorinfo->set_ccvalue(3, 1);
				const int ok = sensorinfo->is_support_binning(b);
				sensorinfo->set_ccvalue(3, old);
				if (!ok)
					b = b == 1 ? 2 : 1;
			}
			cc3 = 1;
			cc2 = b == 2 ? 1 : 0;
		}
	} else if (type == 179 || type == 172) {
		/* Other modes leave the lines as they are. */
	} else {
		// The remaining types are handled only with this pair of line controls; others are refused
		// before anything changes.
		if (cc2type != 3 || cc3type != 6)
			return ZELOERR_NOTSUPPORT;
		if (v == 6) {
			if (!sensorinfo->is_support_partialmode())
				return ZELOERR_INVALIDVALUE;
			cc2 = 1;
			cc3 = 0;
		} else if (v == 11) {
			if (!sensorinfo->is_support_panoramicmode())
				return ZELOERR_INVALIDVALUE;
			cc2 = 0;
			cc3 = 0;
		} else if (v == 1) {
			const bool fine = sensorinfo->is_support_finemode() != 0, fast = sensorinfo->is_support_fastmode() != 0;
			// With both readouts available CC2 chooses between them. If neither independent
			// binning is supported, a last binning of 2 takes the fast one; in the other cases CC2
			// stays low.
			if (fine && fast) {
				cc3 = 1;
				cc2 = (!sensorinfo->is_support_independent_bin(1) && !sensorinfo->is_support_independent_bin(2))
					      ? (lastbin == 2 ? 1 : 0)
					      : 0;
			} else if (fine) {
				cc3 = 1;
				cc2 = 0;
			} else if (fast) {
				// CC2 high reaches the grabber as binning 2, so a camera with only this readout
				// works at 2 in area mode.
				cc3 = 1;
				cc2 = 1;
			} else {
				return ZELOERR_INVALIDVALUE;
			}
		} else {
			return ZELOERR_INVALIDVALUE;
		}
	}
	// Stored only now, after the branches that can refuse the mode have returned.
	p->set_value(value, 0, 0);
	drive_cclines(cc2, cc3);

	raise_groups(0x20405, 0x20405);
	if (sensorinfo->is_support_emu_panoramicmode())
		sensorinfo->enable_emu_panoramicmode(emu);
	// The fixed gain is sent again after a mode change, as it is after a binning change in
	// set_propertyvalue_readoutarea.
	if (sensorinfo->sensorinfo_options & FPSINFO_OPTION_FIXEDGAIN)
		_submit_long(c.CEG(), sensorinfo->get_fixedgain_value());
	if (writable(p)) {
		zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
		if (mode != nullptr)
			mode->set_value(1, 0, 0);
	}
	// The separate horizontal and vertical factors go back to 1, so an earlier binning does not
	// carry over into the new mode.
	if (usable(c.SHB()))
		_submit_long(c.SHB(), 1);
	if (usable(c.SVB()))
		_submit_long(c.SVB(), 1);
	// The grabber's image size is renewed last, when lines, window and factors are settled.
	if (digitizedsize_set == 1)
		set_digitizedsize_from_record();
	return 1;
}

/*
 * Readout area.
 */

int viewfps::set_propertyvalue_readoutarea(zelo_property *p, double value)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(value))
		return ZELOERR_INVALIDPARAM;
	// Binning and subarray may change only when the camera is neither busy nor ready. The test
	// comes before any command, so a refusal leaves camera and properties as they were.
	const int status = get_status_code();
	if (status == ZELOCAP_STATUS_BUSY)
		return ZELOERR_BUSY;
	if (status == ZELOCAP_STATUS_READY)
		return ZELOERR_NOTSTABLE;

	FPS_COMMAND &c = sensorinfo->fpscmd;
	const int id = p->get_id();
	zelo_property *hp = prop(ZELO_IDPROP_SUBARRAYHPOS), *hs = prop(ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *vp = prop(ZELO_IDPROP_SUBARRAYVPOS), *vs = prop(ZELO_IDPROP_SUBARRAYVSIZE);
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	// The present rectangle; the switch puts the new value in place of one side, so the checks
	// below judge the rectangle as it would become.
	int hpos = hp != nullptr ? (int)hp->get_value(0) : 0, hsize = hs != nullptr ? (int)hs->get_value(0) : 0;
	int vpos = vp != nullptr ? (int)vp->get_value(0) : 0, vsize = vs != nullptr ? (int)vs->get_value(0) : 0;
	const int v = (int)value;
	switch (id) {
	case ZELO_IDPROP_SUBARRAYHPOS:
		hpos = v;
		break;
	case ZELO_IDPROP_SUBARRAYHSIZE:
		hsize = v;
		break;
	case ZELO_IDPROP_SUBARRAYVPOS:
		vpos = v;
		break;
	case ZELO_IDPROP_SUBARRAYVSIZE:
		vsize = v;
		break;
	default:
		break;
	}
	const int hmax = hs != nullptr ? (int)hs->get_valuemax() : 0;
	const int vmax = vs != nullptr ? (int)vs->get_valuemax() : 0;
	const bool subarray_on = mode != nullptr && (int)mode->get_value(0) == 2;
	// The rectangle is checked only while the subarray is on. While it is off, position and size
	// may be set one after the other through combinations that do not fit; switching it on checks
	// them together.
	if (subarray_on && id != ZELO_IDPROP_SUBARRAYMODE) {
		if (hpos + hsize > hmax || vpos + vsize > vmax)
			return ZELOERR_INVALIDSUBARRAY;
		// If the camera does not cut the area itself, its edges must fall on binned pixels. With
		// binning 2, hpos 4 and hsize 6 pass, as 10 is even; with binning 4 the right edge 10 is
		// refused unless it is the sensor's own edge. An hpos of 3 fails with both.
		if (id == ZELO_IDPROP_BINNING && !sensorinfo->is_support_camerasubarray()) {
			int hb = 1, vb = 1;
			binning_factors(v, hb, vb);
			if (hpos % hb || vpos % vb || ((hpos + hsize) % hb && hpos + hsize != hmax) ||
			    ((vpos + vsize) % vb && vpos + vsize != vmax))
				return ZELOERR_INVALIDSUBARRAY;
		}
	}

	// An unchanged value skips the commands, but the image size and the group notices at the end
	// still follow.
	if ((int)p->get_value(0) != v) {
		if (id == ZELO_IDPROP_SUBARRAYHPOS || id == ZELO_IDPROP_SUBARRAYHSIZE || id == ZELO_IDPROP_SUBARRAYVPOS ||
		    id == ZELO_IDPROP_SUBARRAYVSIZE) {
			p->set_value(value, 0, 0);
			// Recorded before the output record is fetched, so that the record can reflect the new
			// rectangle.
			sensorinfo->set_subarrayinfo(hpos, vpos, hsize, vsize);
			OUTPUTDATAINFO r;
			memset(&r, 0, sizeof r);
			sensorinfo->get_outputdatainfo(r);
			const int type = sensorinfo->get_cameratype();
			int cc2type = 0;
			sensorinfo->get_cccontroltype(2, cc2type);
			const int spxvalue = usable(c.SPX()) ? c.SPX()->get_value() : 1;
			if (sensorinfo->is_enable_camerasubarray()) {
				if (type == 175 || type == 196) {
					// Camera positions count the dummy pixels in front: hpos 100 with 8 of them is
					// sent as 108.
					const int ho = hpos + r.hdummy_front, vo = vpos + r.vdummy_front;
					int mn = 0, mx = 0, st = 0;
					c.FHW()->get_support_range(mn, mx, st);
					// An axis is sent only if offset and size are both allowed and end within the
					// largest size: 108 + 512 needs at least 620. Otherwise the value is just
					// kept, which lets the user pass through a misfit while changing two values.
					if (c.FHO()->is_support(ho) && c.FHW()->is_support(hsize) && mx >= ho + hsize)
						submit_window(c.FHO(), c.FHW(), ho, hsize);
					c.FVW()->get_support_range(mn, mx, st);
					if (c.FVO()->is_support(vo) && c.FVW()->is_support(vsize) && mx >= vo + vsize)
						submit_window(c.FVO(), c.FVW(), vo, vsize);
				} else if (usable(c.FDH())) {
					int a[4] = {}, b[4] = {};
					// Translates position and size into the four parameters of the two-half
					// window. A negative result marks an axis that is not sent while the subarray
					// is off.
					const int rh = get_FDH_parameters(hpos, hsize, a[0], a[1], a[2], a[3]);
					const int rv = get_FDV_parameters(vpos, vsize, b[0], b[1], b[2], b[3]);
					if (subarray_on) {
						_submit_fdhv(c.FDH(), a[0], a[1], a[2], a[3]);
						_submit_fdhv(c.FDV(), b[0], b[1], b[2], b[3]);
					} else if (!((cc2type == 0 && !c.SMD()->is_support('S')) ||
						     (cc2type != 0 && spxvalue > 100))) {
						if (rh >= 0)
							_submit_fdhv(c.FDH(), a[0], a[1], a[2], a[3]);
						if (rv >= 0)
							_submit_fdhv(c.FDV(), b[0], b[1], b[2], b[3]);
					}
				} else {
					// In base sensor mode 2 the dummy pixels count double: 4 in front shift the
					// window by 8.
					const int k = sensorinfo->get_fpsbasesensormode() == 2 ? 2 : 1;
					const int ho = hpos + r.hdummy_front * k, vo = vpos + r.vdummy_front * k;
					if (subarray_on) {
						if (usable(c.FHW()))
							submit_window(c.FHO(), c.FHW(), ho, hsize);
						if (usable(c.FVW()))
							submit_window(c.FVO(), c.FVW(), vo, vsize);
					} else {
						const bool smdusable = usable(c.SMD()) != 0;
						bool skip;
						// The same restraint as for the two-half window: a code above 100 can have
						// the full sensor read through this window with letter 'A', so it must
						// stay open.
						if (smdusable && cc2type == 0)
							skip = !c.SMD()->is_support('S') && spxvalue > 100;
						else
							skip = !c.SMD()->is_support('N') || spxvalue > 100;
						if (!skip) {
							int mn = 0, mx = 0, st = 0;
							c.FHW()->get_support_range(mn, mx, st);
							if (c.FHO()->is_support(ho) && c.FHW()->is_support(hsize) && mx >= ho + hsize)
								submit_window(c.FHO(), c.FHW(), ho, hsize);
							c.FVW()->get_support_range(mn, mx, st);
							if (c.FVO()->is_support(vo) && c.FVW()->is_support(vsize) && mx >= vo + vsize)
								submit_window(c.FVO(), c.FVW(), vo, vsize);
						}
					}
				}
			} else if (usable(c.SMD())) {
				// Without a camera subarray the window letter is not needed, except for the
				// emulated band, which itself is read with 'A'.
				_submit_char(c.SMD(), sensorinfo->is_enable_emu_panoramicmode() ? 'A' : 'N');
			}
		} else if (id == ZELO_IDPROP_SUBARRAYMODE) {
			// The check that the single changes skipped while the subarray was off. It comes
			// before the value is stored.
			if (hs != nullptr && vs != nullptr && (hpos + hsize > hmax || vpos + vsize > vmax))
				return ZELOERR_INVALIDSUBARRAY;
			p->set_value(value, 0, 0);
			if (sensorinfo->is_enable_camerasubarray()) {
				const int type = sensorinfo->get_cameratype();
				int cc2type = 0;
				sensorinfo->get_cccontroltype(2, cc2type);
				const bool smd_cc2free = usable(c.SMD()) && cc2type == 0;
				int letter = 'N';
				OUTPUTDATAINFO r;
				memset(&r, 0, sizeof r);
				sensorinfo->get_outputdatainfo(r);
				if (type == 175 || type == 196) {
					// The window was sent when position and size were set; here it only remains to
					// see whether both axes were acceptable and to choose the letter. Binning 204
					// keeps 'N' even with the subarray on.
					const bool hok = c.FHO()->is_support(hpos) &&
							 (!usable(c.FHW()) || c.FHW()->is_support(hsize));
					const bool vok = c.FVO()->is_support(vpos) &&
							 (!usable(c.FVW()) || c.FVW()->is_support(vsize));
					letter = (v == 2 && hok && vok && current_binning() != 204) ? 'A' : 'N';
				} else if (usable(c.FDH())) {
					int fh[4], fv[4];
					// Start from what the camera has now, so the cases below that set neither a
					// window nor full ranges send the same values again.
					c.FDH()->get_value(fh[0], fh[1], fh[2], fh[3]);
					c.FDV()->get_value(fv[0], fv[1], fv[2], fv[3]);
					const int n = usable(c.SPX()) ? c.SPX()->get_value() : 1;
					bool window = false;
					if (smd_cc2free) {
						if (v == 2) {
							letter = 'W';
							window = true;
						} else {
							// Back to the full sensor: 'N' unbinned, 'S' binned.
							letter = n == 1 ? 'N' : 'S';
						}
					} else if (n <= 100) {
						if (v == 2) {
							// The subarray is read with the binning line at 1; switching it off
							// puts the line back to the SPX code.
							drive_binning(1);
							letter = 'W';
							window = true;
						} else {
							drive_binning(n);
							letter = 'N';
						}
					} else {
						// A code above 100 keeps 'W' in both states, so off has to be expressed by
						// a window over the full range.
						letter = 'W';
						if (v == 2) {
							window = true;
						} else {
							int mn = 0, mx = 0, st = 0;
							for (int i = 0; i < 4; i++) {
								c.FDH()->get_support_range(i, mn, mx, st);
								// Parameter 2 takes its largest value, the other three their
								// smallest, the same full window as in whole_sensor.
								fh[i] = i == 2 ? mx : mn;
								c.FDV()->get_support_range(i, mn, mx, st);
								fv[i] = i == 2 ? mx : mn;
							}
						}
					}
					if (window) {
						get_FDH_parameters(hpos, hsize, fh[0], fh[1], fh[2], fh[3]);
						get_FDV_parameters(vpos, vsize, fv[0], fv[1], fv[2], fv[3]);
					}
					_submit_fdhv(c.FDH(), fh[0], fh[1], fh[2], fh[3]);
					_submit_fdhv(c.FDV(), fv[0], fv[1], fv[2], fv[3]);
				} else if (!usable(c.SPX())) {
					letter = 'N';
				} else {
					// For cameras with the plain window: on sends the user's rectangle shifted by
					// the dummy pixels, off sends the full range.
					auto send_window = [&]() {
						if (v == 2) {
							submit_window(c.FHO(), c.FHW(), hpos + r.hdummy_front, hsize);
							submit_window(c.FVO(), c.FVW(), vpos + r.vdummy_front, vsize);
						} else {
							int mn = 0, mx = 0, st = 0, ho = 0, vo = 0;
							c.FHO()->get_support_range(mn, mx, st);
							ho = mn;
							c.FHW()->get_support_range(mn, mx, st);
							submit_window(c.FHO(), c.FHW(), ho, mx);
							c.FVO()->get_support_range(mn, mx, st);
							vo = mn;
							c.FVW()->get_support_range(mn, mx, st);
							submit_window(c.FVO(), c.FVW(), vo, mx);
						}
					};
					const int n = c.SPX()->get_value();
					// Without 'N' the camera stays on 'A', so on and off differ only in the window
					// sent.
					if (!c.SMD()->is_support('N')) {
						send_window();
						letter = 'A';
					} else if (smd_cc2free) {
						letter = v == 2 ? 'A' : (n == 1 ? 'N' : 'S');
					} else if (n <= 100) {
						drive_binning(v == 2 ? 1 : n);
						letter = v == 2 ? 'A' : 'N';
					} else {
						send_window();
						letter = 'A';
					}
				}
				// Sent after the window commands, so the letter selects a window that is already
				// in place.
				if (usable(c.SMD()) && c.SMD()->is_support((char)letter))
					_submit_char(c.SMD(), letter);
			}
		} else if (id == ZELO_IDPROP_BINNING) {
			p->set_value(value, 0, 0);
			// Splits the code: 204 gives 2 and 4. Code 2 gives 0 and 2, and the 0 is then replaced
			// by 2, since one number stands for both directions.
			int hb = v / 100, vb = v % 100;
			if (hb == 0)
				hb = vb;
			int cc2type = 0;
			sensorinfo->get_cccontroltype(2, cc2type);
			const int type = sensorinfo->get_cameratype();
			// CC2 plays no part on this camera, so the SPX command carries the whole code.
			if (usable(c.SMD()) && cc2type == 0) {
				_submit_long(c.SPX(), v);
			} else if (sensorinfo->is_enable_independent_bin()) {
				if (type == 200) {
					drive_binning(vb == 4 ? 1 : 2);
				} else if (!usable(c.SPX())) {
					if (type == 175 || type == 196) {
						// These types split the work: for 204 the camera bins 4 lines by SVB and
						// the line bins 2 columns.
						_submit_long(c.SVB(), vb);
						drive_binning(hb);
					} else {
						if (usable(c.SHB()))
							_submit_long(c.SHB(), hb);
						if (usable(c.SVB()))
							_submit_long(c.SVB(), vb);
						// The factors went out as commands, so the line stays at 1 and does not
						// bin a second time.
						drive_binning(1);
					}
				} else {
					_submit_long(c.SPX(), v);
					// Equal factors also drive the line if the camera has 'N': code 2 drives 2,
					// while 102 leaves it at 1.
					drive_binning(hb == vb && c.SMD()->is_support('N') ? vb : 1);
				}
			} else {
				drive_binning(v);
			}
			/* The reset of the camera window turns the subarray off: the
			 * letter below follows the mode as it is after it. */
			if (sensorinfo->sensorinfo_options & FPSINFO_OPTION_CAMERAWINDOW)
				reset_subarray_parameter();
			// Read again instead of using subarray_on, which dates from before the reset.
			const bool window_on = mode != nullptr && (int)mode->get_value(0) == 2;
			if (sensorinfo->is_support_camerasubarray() && sensorinfo->is_enable_camerasubarray() &&
			    usable(c.SMD())) {
				int letter;
				// The letter for the full sensor, kept if the window below does not fit.
				if (cc2type == 0)
					letter = v == 1 ? 'N' : 'S';
				else
					letter = c.SMD()->is_support('N') ? 'N' : 'A';
				if (window_on) {
					int a[4], b[4];
					// 'W' needs both axes to translate; failing that, 'A' needs all four plain
					// values to be allowed.
					if (usable(c.FDH()) && get_FDH_parameters(hpos, hsize, a[0], a[1], a[2], a[3]) > 0 &&
					    get_FDV_parameters(vpos, vsize, b[0], b[1], b[2], b[3]) > 0)
						letter = 'W';
					else if (c.FHO()->is_support(hpos) && c.FHW()->is_support(hsize) &&
						 c.FVO()->is_support(vpos) && c.FVW()->is_support(vsize))
						letter = 'A';
				} else if (usable(c.SPX()) && v > 100) {
					letter = usable(c.FDH()) ? 'W' : 'A';
				}
				if (c.SMD()->is_support((char)letter))
					_submit_char(c.SMD(), letter);
			}
			if (sensorinfo->sensorinfo_options & FPSINFO_OPTION_FIXEDGAIN)
				_submit_long(c.CEG(), sensorinfo->get_fixedgain_value());
			// Asked for after the binning commands, so the trigger targets follow the new readout
			// time. The period is half the interval: 10 ms gives 5 ms.
			triggerinterval_target = get_framereadouttime();
			triggerperiod_target = triggerinterval_target / 2;
			if (digitizedsize_set == 1) {
				GRABAREAUNIT unit;
				int h2 = 0, v2 = 0;
				// The largest area divided by the factors: 2048 by 2048 with code 204 becomes 1024
				// by 512. The test for nonzero factors guards the divisions.
				if (get_subarray_areaunit(unit, h2, v2) > 0 && hb > 0 && vb > 0)
					m_grabber->set_fps_digitizedimagesize(unit.hsize_max / hb, unit.vsize_max / vb);
			}
		} else {
			p->set_value(value, 0, 0);
		}
	}

	// Runs after each kind of change, and even when the value was the same, so for cameras with
	// 'W' this size has the last word.
	if (digitizedsize_set == 1 && c.SMD()->is_support('W')) {
		const int spxv = usable(c.SPX()) ? c.SPX()->get_value() : 1;
		// Horizontal and vertical factor of the present SPX code: 204 gives 2 and 4, 2 gives 2 and
		// 2. A zero is raised to 1 because both are divisors.
		int n = spxv <= 100 ? spxv : spxv / 100;
		int m = spxv % 100;
		if (n <= 0)
			n = 1;
		if (m <= 0)
			m = 1;
		if (c.SMD()->get_value() == 'W') {
			// In the window mode the camera's own values count. The height is the sum of vertical
			// parameters 2 and 3, divided by the vertical factor.
			m_grabber->set_fps_digitizedimagesize(c.FDH()->get_value(2) / n,
							      (c.FDV()->get_value(2) + c.FDV()->get_value(3)) / m);
		} else {
			OUTPUTDATAINFO r;
			memset(&r, 0, sizeof r);
			sensorinfo->get_outputdatainfo(r);
			int w = r.width + r.hdummy_front + r.hdummy_back, h = r.height + r.vdummy_front + r.vdummy_back;
			// Only letter 'S' has the recorded size divided by the factors; with the other letters
			// it is passed on as it stands.
			if (c.SMD()->get_value() == 'S') {
				w /= n;
				h /= m;
			}
			m_grabber->set_fps_digitizedimagesize(w, h);
		}
	}
	raise_groups(0x60404, 0x60404);
	return 1;
}

// Returns the camera to the full sensor for the present binning and turns the subarray off. The
// first refused command ends it with that error, and the recorded area and the mode property
// change only after the commands went through. In a sensor mode other than 1 it does nothing and
// returns 1.
int viewfps::reset_subarray_parameter()
{
	FPS_COMMAND &c = sensorinfo->fpscmd;
	const int type = sensorinfo->get_cameratype();
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	OUTPUTDATAINFO def;
	memset(&def, 0, sizeof def);
	if (type == 175 || type == 196) {
		if (sensorinfo->get_fpssensormode() != 1)
			return 1;
		// Leaves the window letter first, then moves the window to its defaults.
		int r = _submit_char(c.SMD(), 'N');
		if (r < 0)
			return r;
		fcmd_long *window[] = { c.FHO(), c.FHW(), c.FVO(), c.FVW() };
		for (fcmd_long *w : window) {
			if (usable(w) && (r = _submit_long(w, w->get_valuedefault())) < 0)
				return r;
		}
	} else {
		// Other cameras must have the SPX command; without it nothing is reset.
		if (!usable(c.SPX()))
			return ZELOERR_NOTIMPLEMENT;
		if (sensorinfo->get_fpssensormode() != 1)
			return 1;
		const int bin = current_binning();
		int r = 1;
		int mn = 0, mx = 0, st = 0;
		// Codes up to 100 can show the full sensor without a window letter, so 'N' or 'S' comes
		// first and the window then returns to its defaults behind it.
		if (usable(c.SMD()) && bin <= 100) {
			if (c.SMD()->is_support('S'))
				r = _submit_char(c.SMD(), bin == 1 ? 'N' : 'S');
			else if (c.SMD()->is_support('N'))
				r = _submit_char(c.SMD(), 'N');
			if (r < 0)
				return r;
			if (usable(c.FDH())) {
				int a, b, cc, d;
				c.FDH()->get_valuedefault(a, b, cc, d);
				if ((r = _submit_fdhv(c.FDH(), a, b, cc, d)) < 0)
					return r;
				c.FDV()->get_valuedefault(a, b, cc, d);
				if ((r = _submit_fdhv(c.FDV(), a, b, cc, d)) < 0)
					return r;
			} else if (c.SMD()->is_support('A')) {
				if ((r = submit_window(c.FHO(), c.FHW(), c.FHO()->get_valuedefault(),
						       c.FHW()->get_valuedefault())) < 0)
					return r;
				if ((r = submit_window(c.FVO(), c.FVW(), c.FVO()->get_valuedefault(),
						       c.FVW()->get_valuedefault())) < 0)
					return r;
			}
		} else if (usable(c.FDH())) {
			// Here the full sensor is read through the two-half window: 'W' stays on and the
			// window is opened to its limits.
			if ((r = _submit_char(c.SMD(), 'W')) < 0)
				return r;
			int v[4];
			for (int i = 0; i < 4; i++) {
				c.FDH()->get_support_range(i, mn, mx, st);
				v[i] = i == 2 ? mx : mn;
			}
			if ((r = _submit_fdhv(c.FDH(), v[0], v[1], v[2], v[3])) < 0)
				return r;
			for (int i = 0; i < 4; i++) {
				c.FDV()->get_support_range(i, mn, mx, st);
				v[i] = i == 2 ? mx : mn;
			}
			if ((r = _submit_fdhv(c.FDV(), v[0], v[1], v[2], v[3])) < 0)
				return r;
		} else if (c.SMD()->is_support('A')) {
			// The same with the plain window, for cameras that have 'A' but no two-half window.
			if ((r = _submit_char(c.SMD(), 'A')) < 0)
				return r;
			int ho = 0, vo = 0;
			c.FHO()->get_support_range(mn, mx, st);
			ho = mn;
			c.FHW()->get_support_range(mn, mx, st);
			if ((r = submit_window(c.FHO(), c.FHW(), ho, mx)) < 0)
				return r;
			c.FVO()->get_support_range(mn, mx, st);
			vo = mn;
			c.FVW()->get_support_range(mn, mx, st);
			if ((r = submit_window(c.FVO(), c.FVW(), vo, mx)) < 0)
				return r;
		}
	}
	// sensorinfo's rectangle returns to the default output area, so later records no longer
	// describe the old subarray.
	if (sensorinfo->get_outputdatainfo_default(def))
		sensorinfo->set_subarrayinfo(def.subarray_hpos, def.subarray_vpos, def.subarray_hsize,
					     def.subarray_vsize);
	if (mode != nullptr)
		mode->set_value(1, 0, 0);
	return 1;
}

/*
 * Refreshes.
 */

int viewfps::update_properties_sensormode(int value_changed, int attribute_changed)
{
	// Brings the mode list, the mode value and the panoramic start line in step with sensorinfo.
	// The two flags work separately: attributes renew lists and ranges, values renew what is read
	// back. It sends no command to the camera.
	zelo_property *p = prop(ZELO_IDPROP_SENSORMODE);
	zelo_property *start = prop(ZELO_IDPROP_SENSORMODEPANORAMICSTARTV);
	const FPS_COMMAND &c = sensorinfo->fpscmd;
	const bool emu = sensorinfo->is_support_emu_panoramicmode() != 0;
	if (attribute_changed && p != nullptr) {
		p->reset_support();
		/* The view's own sensor-mode word, which this view leaves at 1:
		 * the base's get_sensormode answers the property's value once the
		 * view is open, which would drop AREA from the list as soon as
		 * another mode is chosen and leave no way back. */
		if (m_storedsensormode == 1)
			p->support_mode(1);
		if (sensorinfo->is_support_partialmode())
			p->support_mode(6);
		// A true and an emulated panoramic mode both appear to the user as 11.
		if (sensorinfo->is_support_panoramicmode() || emu)
			p->support_mode(11);
		// With fewer than two modes there is nothing to choose, and the property becomes
		// read-only.
		p->set_attribute(p->get_supportcount() < 2 ? 0x210000 : 0x230000);
		p->set_attribute_readylocked();
		if (start != nullptr && sensorinfo->is_support_panoramicmode() && usable(c.SVO())) {
			start->set_attribute(0x230000);
			translate_support_values(start, c.SVO());
			// The start line has an effect only while the camera is in its panoramic mode.
			start->set_effective(sensorinfo->get_fpssensormode() == 4);
		} else if (start != nullptr && emu && sensorinfo->is_support_emu_panoramicstartv()) {
			// The emulated range and default are set once, on opening; later refreshes only decide
			// whether the start line is in effect.
			if (m_opening) {
				int mn = 0, mx = 0, st = 0;
				start->set_attribute(0x230000);
				sensorinfo->get_emu_panoramicstartvrange(mn, mx, st);
				start->support_longrange(mn, mx, st);
				start->set_valuedefault(sensorinfo->get_emu_panoramicstartv());
			}
			start->set_effective(sensorinfo->is_enable_emu_panoramicmode());
		}
	}
	if (value_changed) {
		/* A camera of one mode has a read-only "SENSOR MODE", which reads
		 * that mode all the same (its value was never given otherwise). */
		if (p != nullptr) {
			// Sensor mode 2 reads as 6, mode 4 or a running emulation as 11, anything else as 1.
			// The emulation has to be asked for separately because it is a windowed readout and
			// not a mode of its own.
			const int mode = sensorinfo->get_fpssensormode();
			p->set_value(mode == 2 ? 6 : (mode == 4 || sensorinfo->is_enable_emu_panoramicmode()) ? 11 : 1, 0,
				     1);
			zelo_property *unit = prop(ZELO_IDPROP_READOUTUNIT);
			if (unit != nullptr)
				unit->set_value(2, 0, 1);
		}
		/* The start line is where a write of it goes: the camera's SVO
		 * when the camera takes SVO, else the emulated band's start line,
		 * whether the emulation is on or not. */
		if (writable(start)) {
			const bool svo = c.SVO()->is_settable() || !emu;
			start->set_value(svo ? c.SVO()->get_value() : sensorinfo->get_emu_panoramicstartv(), 0, 1);
		}
	}
	return 1;
}

int viewfps::update_properties_readoutarea(int value_changed, int attribute_changed)
{
	// Renews binning and subarray properties. Unlike the sensor-mode refresh it can also act on
	// the hardware: where the binning line disagrees with the value found, it is driven again.
	zelo_property *bin = prop(ZELO_IDPROP_BINNING);
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	zelo_property *sub[4] = { prop(ZELO_IDPROP_SUBARRAYHPOS), prop(ZELO_IDPROP_SUBARRAYVPOS),
				  prop(ZELO_IDPROP_SUBARRAYHSIZE), prop(ZELO_IDPROP_SUBARRAYVSIZE) };
	const FPS_COMMAND &c = sensorinfo->fpscmd;
	if (attribute_changed) {
		if (bin != nullptr) {
			bin->reset_support();
			/* Only the codes the current mode has: a partial or fast-only
			 * mode offers 2 alone, and a 1 there would turn the control
			 * line that selects the mode. A mode that answers none keeps 1. */
			for (const int *b = binningcodes; *b != 0; b++) {
				if (sensorinfo->is_support_binning(*b))
					bin->support_mode(*b);
			}
			// The list is never left empty, so the property always has one valid value.
			if (bin->get_supportcount() == 0)
				bin->support_mode(1);
			bin->set_attribute(bin->get_supportcount() > 1 ? 0x230000 : 0x210000);
			bin->set_attribute_readylocked();
		}
		// These attributes and the on/off list stay the same for the life of the view, so they are
		// set once.
		if (m_opening) {
			for (zelo_property *s : sub) {
				if (s != nullptr) {
					s->set_attribute(0x230000);
					s->set_attribute_readylocked();
				}
			}
			if (mode != nullptr) {
				mode->reset_support();
				mode->set_attribute(0x230000);
				mode->set_attribute_readylocked();
				mode->support_mode(1);
				mode->support_mode(2);
			}
		}
		GRABAREAUNIT unit;
		int hb = 0, vb = 0;
		if (get_subarray_areaunit(unit, hb, vb) > 0) {
			if (sub[0] != nullptr)
				sub[0]->support_longrange(unit.hpos_min, unit.hpos_max, unit.hpos_step);
			if (sub[1] != nullptr)
				sub[1]->support_longrange(unit.vpos_min, unit.vpos_max, unit.vpos_step);
			if (sub[2] != nullptr) {
				sub[2]->support_longrange(unit.hsize_min, unit.hsize_max, unit.hsize_step);
				// The default of a size is the largest one, that is, the full sensor.
				sub[2]->set_valuedefault(unit.hsize_max);
			}
			if (sub[3] != nullptr) {
				sub[3]->support_longrange(unit.vsize_min, unit.vsize_max, unit.vsize_step);
				sub[3]->set_valuedefault(unit.vsize_max);
			}
		}
		// Position and size have an effect only with the subarray on. While opening, the mode has
		// not been given its value yet, so it is not read.
		const bool on = !m_opening && mode != nullptr && (int)mode->get_value(0) == 2;
		for (zelo_property *s : sub) {
			if (s != nullptr)
				s->set_effective(on);
		}
	}
	if (value_changed) {
		if (m_opening) {
			if (mode != nullptr)
				mode->set_value(1, 0, 1);
			// Gives the last user binning a starting value, which the binning branch below and the
			// sensor-mode change both read.
			if (bin != nullptr)
				bin->set_userset_lastvalue(bin->get_valuedefault(), 1);
		}
		zelo_property *smode = prop(ZELO_IDPROP_SENSORMODE);
		if (bin != nullptr) {
			int code = (int)bin->get_value(0);
			int cc2 = sensorinfo->get_ccvalue(2);
			// Area mode on a camera with a choice of modes: the binning is pieced together from
			// the line and whichever commands the camera has.
			if (writable(smode) && (int)smode->get_value(0) == 1) {
				const int type = sensorinfo->get_cameratype();
				if (sensorinfo->is_enable_independent_bin()) {
					if (type == 200) {
						code = cc2 ? 2 : c.SPX()->get_value();
					} else if (usable(c.SPX())) {
						// With letter 'A' the SPX code holds; otherwise the line alone tells 2
						// from 1.
						code = c.SMD()->get_value() == 'A' ? c.SPX()->get_value() : cc2 == 1 ? 2 : 1;
					} else if (type == 175 || type == 196) {
						// Horizontal from the line, vertical from SVB: CC2 high and SVB 4 give
						// 204. If that is no supported code, the line decides alone.
						const int cand = (cc2 == 1 ? 200 : 100) + c.SVB()->get_value();
						code = sensorinfo->is_support_binning(cand) ? cand : cc2 == 1 ? 2 : 1;
					} else {
						const int h = usable(c.SHB()) ? c.SHB()->get_value() : 1;
						const int v = usable(c.SVB()) ? c.SVB()->get_value() : 1;
						// Factors 1 and 2 become 102, while 2 and 2 become plain 2, the form the
						// binning list uses.
						code = h == v ? v : h * 100 + v;
						// The commands carry the binning here, so a high line is taken back to 1.
						if (cc2)
							drive_binning(1);
					}
				} else {
					const int last = (int)bin->get_userset_lastvalue();
					// Only a code that bins both directions alike can be taken over here; a last
					// choice of 102 counts as 1.
					const int want = last > 0 && last < 100 ? last : 1;
					code = sensorinfo->is_support_binning(want) ? want : cc2 ? 2 : 1;
					// The line is driven only if it disagrees with the code: high belongs to 2,
					// low to anything else.
					if ((code == 2) != (cc2 == 1))
						drive_binning(code);
				}
			} else if (sensorinfo->is_enable_independent_bin()) {
				const int h = usable(c.SHB()) ? c.SHB()->get_value() : 1;
				const int v = usable(c.SVB()) ? c.SVB()->get_value() : 1;
				code = h == v ? v : h * 100 + v;
			}
			if (code > 0)
				bin->set_value(code, 0, 1);
			bin->set_effective(1);
		}
		int h = 0, v = 0, hs = 0, vs = 0;
		if (sensorinfo->get_subarrayinfo(h, v, hs, vs)) {
			const int values[4] = { h, v, hs, vs };
			for (int i = 0; i < 4; i++) {
				// A record without a width is no real area: the positions are still taken over,
				// but the sizes keep their old values.
				if (sub[i] != nullptr && (hs > 0 || i < 2))
					sub[i]->set_value(values[i], 0, 1);
			}
		}
	}
	// The capabilities are built on opening only, and their result is then returned; later
	// refreshes return 0.
	return m_opening ? update_capabilities() : 0;
}

int viewfps::update_properties_imageinformation(int value_changed, int attribute_changed)
{
	// Derives the image, frame and buffer properties from the present area and pixel format. If no
	// area can be worked out, it returns 1 and leaves them as they were.
	GRABAREAUNIT unit;
	GRABAREA raw, user;
	if (get_grabareaunit(unit, 0, 0) <= 0 || !get_grabarea(unit, raw, user))
		return 1;
	update_property_imagepixeltype(value_changed, attribute_changed);
	const streamtype st = get_cameraoutput_type();
	// The low seven bits of the stream type give the bits of a pixel, also reported below as bits
	// per channel.
	const int n = (int)((uint32_t)st.value & 0x7F);
	// Rounded up to whole bytes: 12 bits give (12 + 7) / 8 = 2, 8 bits give 1.
	const int b = (n + 7) / 8;
	if (attribute_changed) {
		// Where the area has a single size, the smallest value is given as 1 instead. Byte counts
		// move in steps of one pixel.
		const struct {
			int id;
			int min, max, step;
		} ranges[] = {
			{ ZELO_IDPROP_IMAGEWIDTH, unit.hsize_min == unit.hsize_max ? 1 : unit.hsize_min, unit.hsize_max, 1 },
			{ ZELO_IDPROP_FRAMEWIDTH, unit.hsize_min == unit.hsize_max ? 1 : unit.hsize_min, unit.hsize_max, 1 },
			{ ZELO_IDPROP_IMAGEHEIGHT, unit.vsize_min == unit.vsize_max ? 1 : unit.vsize_min, unit.vsize_max, 1 },
			{ ZELO_IDPROP_FRAMEHEIGHT, unit.vsize_min == unit.vsize_max ? 1 : unit.vsize_min, unit.vsize_max, 1 },
			{ ZELO_IDPROP_FRAMEROWBYTES, b, unit.hsize_max * b, b },
			{ ZELO_IDPROP_IMAGEROWBYTES, b, unit.hsize_max * b, b },
			{ ZELO_IDPROP_BUFFERROWBYTES, b, unit.hsize_max * b, b },
			{ ZELO_IDPROP_FRAMEFRAMEBYTES, b, unit.hsize_max * b * unit.vsize_max, b },
			{ ZELO_IDPROP_IMAGEFRAMEBYTES, b, unit.hsize_max * b * unit.vsize_max, b },
			{ ZELO_IDPROP_BUFFERFRAMEBYTES, b, unit.hsize_max * b * unit.vsize_max, b },
		};
		for (const auto &r : ranges) {
			zelo_property *p = prop(r.id);
			if (p != nullptr) {
				p->set_attribute(0x14000);
				p->support_longrange(r.min, r.max, r.step);
			}
		}
		zelo_property *pixel = prop(ZELO_IDPROP_BUFFERPIXELTYPE);
		if (pixel != nullptr) {
			pixel->set_attribute(0x14000);
			pixel->reset_support();
			const uint32_t w = m_capability_datatype;
			// Pairs of a capability bit and the pixel type it allows; the bits are tested one by
			// one, so several types can be offered together.
			const int map[][2] = { { 0x1, 1 },	   { 0x2, 2 },	      { 0x40000, 0x21 },
					       { 0x100000, 0x22 }, { 0x400, 0x29 }, { 0x1000, 0x2A } };
			for (const auto &m : map) {
				if (w & (uint32_t)m[0])
					pixel->support_mode(m[1]);
			}
		}
		if (m_opening) {
			const int tops[] = { ZELO_IDPROP_IMAGETOPOFFSETBYTES, ZELO_IDPROP_BUFFERTOPOFFSETBYTES };
			for (int id : tops) {
				zelo_property *p = prop(id);
				if (p != nullptr) {
					p->set_attribute(0x14000);
					p->support_longrange(0, 0, 0);
				}
			}
			zelo_property *ts = prop(ZELO_IDPROP_TIMESTAMPPRODUCER);
			if (ts != nullptr) {
				ts->set_attribute(0x10000);
				ts->reset_support();
				// 4 when the grabber can stamp the frames itself, otherwise 2. The value part
				// below must use the same choice, since this list holds just that one entry.
				ts->support_mode(is_support_grabtimestamp() ? 4 : 2);
			}
			zelo_property *fs = prop(ZELO_IDPROP_FRAMESTAMPPRODUCER);
			if (fs != nullptr) {
				fs->set_attribute(0x10000);
				fs->reset_support();
				fs->support_mode(is_support_grabframestamp() ? 4 : 2);
			}
		}
	}
	if (value_changed) {
		// Skips properties this view does not have, so the list below needs no tests.
		auto set = [&](int id, double v) {
			zelo_property *p = prop(id);
			if (p != nullptr)
				p->set_value(v, 0, 1);
		};
		// 2048 pixels of 2 bytes make 4096 bytes a row. The frame sizes multiply in double, so a
		// large area does not overflow an int.
		const int rowbytes = user.width * b;
		set(ZELO_IDPROP_IMAGEWIDTH, user.width);
		set(ZELO_IDPROP_FRAMEWIDTH, user.width);
		set(ZELO_IDPROP_IMAGEHEIGHT, user.height);
		set(ZELO_IDPROP_FRAMEHEIGHT, user.height);
		set(ZELO_IDPROP_FRAMEROWBYTES, rowbytes);
		set(ZELO_IDPROP_IMAGEROWBYTES, rowbytes);
		set(ZELO_IDPROP_FRAMEFRAMEBYTES, (double)rowbytes * user.height);
		set(ZELO_IDPROP_IMAGEFRAMEBYTES, (double)rowbytes * user.height);
		if (m_opening)
			set(ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0);
		// Without a primary buffer the buffer holds just the user's area, so it has the same row
		// and frame size and starts at 0.
		if (!is_support_primaryattachbuffer() && !is_support_localprimarybuffer()) {
			set(ZELO_IDPROP_BUFFERROWBYTES, rowbytes);
			set(ZELO_IDPROP_BUFFERFRAMEBYTES, (double)rowbytes * user.height);
			set(ZELO_IDPROP_BUFFERTOPOFFSETBYTES, 0);
		} else {
			// Otherwise the buffer holds the raw area and the user's image lies inside it. With
			// rows of 4096 bytes, top 10 and left 16 at 2 bytes a pixel, the image starts at 40960
			// + 32 = 40992.
			const int bufrow = raw.width * b;
			set(ZELO_IDPROP_BUFFERROWBYTES, bufrow);
			set(ZELO_IDPROP_BUFFERFRAMEBYTES, (double)bufrow * raw.height);
			set(ZELO_IDPROP_BUFFERTOPOFFSETBYTES, (double)user.top * bufrow + (double)user.left * b);
		}
		set_dimension_param(st, raw, user, 0);
		set(ZELO_IDPROP_COLORTYPE, 1);
		set(ZELO_IDPROP_BITPERCHANNEL, n);
		if (m_opening) {
			set(ZELO_IDPROP_TIMESTAMPPRODUCER, is_support_grabtimestamp() ? 4 : 2);
			set(ZELO_IDPROP_FRAMESTAMPPRODUCER, is_support_grabframestamp() ? 4 : 2);
		}
	}
	return 1;
}
