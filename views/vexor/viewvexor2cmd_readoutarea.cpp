/*
 * viewvexor2cmd: the readout-area group: binning (BG) and digital binning
 * (OM) go to the camera at once; the sub-array is only checked and stored,
 * the frame geometry cuts the image from it; on a dual-energy camera it
 * splits across the two channels. The K4369 models keep a fixed readout
 * area and send calibration regions (OE for dark, ES for shading).
 */
#include "viewvexor2cmd.h"

#include "property.h"
#include "zeloerr.h"

namespace {

// Region properties lie ELEMENT_STEP apart, so the position of element 2 is 0x004B0000 + 2 * 0x10
// = 0x004B0020.
enum : int {
	PROP_DIGITALBINNING = 0x00402170,
	PROP_DIGITALMETHOD = 0x00402160,
	PROP_SUBARRAYHPOS = 0x00402110,
	PROP_SUBARRAYHSIZE = 0x00402120,
	PROP_SUBARRAYVPOS = 0x00402130,
	PROP_SUBARRAYVSIZE = 0x00402140,
	PROP_SUBARRAYMODE = 0x00402150,
	PROP_REGIONMODE = 0x00402410,
	PROP_REGIONCOUNT = 0x00402420,
	PROP_REGIONHPOS = 0x004B0000,
	PROP_REGIONHSIZE = 0x004B1000,
	ELEMENT_STEP = 0x10,
	REGIONS = 4,
	OFF = 1,
	ON = 2,
	SENSORMODE_AREA = 1,
	SENSORMODE_LINE = 3,
	SENSORMODE_WHOLELINES = 19,
	CAPTURE_DARK = 2,
	CAPTURE_SHADING = 3,
	GM_STARTTRIGGER = 18,
	DC_WHOLELINES = 3,
	WRITABLE = 0x230000,
	READONLY = 0x210000,
	ATTR2_CHANNELS = 0x40000,
	ATTR2_FIRSTELEMENT = 0x8000000,
	ATTR2_ELEMENT = 0x4000000,
	STATUS_BUSY = 1,
	STATUS_READY = 2,
};

// The closing 0 ends the loop that reads this list. Factor 1 is left out because that loop's
// caller adds it unconditionally.
const int factors[] = { 2, 4, 8, 16, 0 };

void set_range(zelo_property *p, int min, int max, int step)
{
	if (p != nullptr)
		p->support_range(min, max, step);
}

} // namespace

bool viewvexor2cmd::is_areamode() const
{
	return command_table.is_areamode();
}

int viewvexor2cmd::get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin)
{
	return subarray_areaunit(unit, hbin, vbin, false);
}

// The channel number is not used: both channels get the same limits, and a camera without dual
// energy is refused.
int viewvexor2cmd::get_subarray_areaunit_channel(int, GRABAREAUNIT &unit, int &hbin, int &vbin)
{
	if (!command_table.is_dualenergy())
		return ZELOERR_NOTSUPPORT;
	return subarray_areaunit(unit, hbin, vbin, true);
}

// Works out the positions and sizes a sub-array may take, in unbinned sensor pixels. Passing 0 for
// both factors asks for the current binning, which is also handed back through hbin and vbin. With
// channel set, the limits are those of one half of the sensor width.
int viewvexor2cmd::subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin, bool channel)
{
	const VEXOR2_COMMAND &t = command_table;
	const bool area = is_areamode();
	if (hbin == 0 && vbin == 0) {
		t.get_binning(hbin, vbin);
		if (!area)
			vbin = 1;
	}
	// One bad factor resets both: 2 by 0 becomes 1 by 1, so the limits are never scaled by zero.
	if (hbin < 1 || vbin < 1)
		hbin = vbin = 1;
	const int r = get_grabareaunit(unit, hbin, vbin);
	if (r < 0)
		return r;
	int H = 1, V = 1;
	// The steps follow the largest binning and not the current one, so positions and sizes are
	// multiples of that factor. The clamps below keep a step from being 0.
	t.get_maxbinning(H, V);
	if (get_sensormode() == SENSORMODE_LINE)
		V = 1;
	if (H < 1)
		H = 1;
	if (V < 1)
		V = 1;
	const int width = channel ? t.horzpixelcount / 2 : t.horzpixelcount;
	unit.hpos_min = 0;
	// The last position still leaves room for the smallest size: with width 4096 and H 4,
	// positions run 0 to 4092 and sizes 4 to 4096.
	unit.hpos_max = width - H;
	unit.hpos_step = H;
	unit.hsize_min = H;
	unit.hsize_max = width;
	unit.hsize_step = H;
	// The source of the vertical limits swaps: the whole sensor uses the grab unit outside area
	// mode, a channel uses it in area mode.
	const bool fromgrab = channel ? area : !area;
	if (fromgrab) {
		// The grab unit counts binned lines, so its limits are multiplied back to sensor lines:
		// 512 lines at vbin 2 become 1024.
		unit.vpos_min *= vbin;
		unit.vpos_max *= vbin;
		unit.vpos_step *= vbin;
		unit.vsize_min *= vbin;
		unit.vsize_max *= vbin;
		unit.vsize_step *= vbin;
	} else {
		unit.vpos_min = 0;
		unit.vpos_max = (channel ? t.vertpixelcount / 2 : t.vertpixelcount) - V;
		unit.vpos_step = V;
		unit.vsize_min = V;
		unit.vsize_max = t.vertpixelcount;
		unit.vsize_step = V;
	}
	if (!channel) {
		if (unit.hpos_step == 0 && unit.hsize_step == 0) {
			unit.hpos_min = 0;
			unit.hpos_max = unit.hsize_max - 1;
			unit.hpos_step = 1;
			unit.hsize_min = 1;
			unit.hsize_step = 1;
		}
		// Outside area mode the vertical limits turn into single-line steps, and of the values
		// worked out above just vsize_max survives: 100 gives positions 0 to 99 and sizes 1 to
		// 100.
		if (!area || (unit.vpos_step == 0 && unit.vsize_step == 0)) {
			unit.vpos_min = 0;
			unit.vpos_max = unit.vsize_max - 1;
			unit.vpos_step = 1;
			unit.vsize_min = 1;
			unit.vsize_step = 1;
		}
	}
	return r;
}

int viewvexor2cmd::update_properties_readoutarea(int values, int attributes)
{
	return _update_properties_readoutarea(values, attributes, is_use_tempprocess(VEXOR2_GROUP_READOUTAREA));
}

// The attributes part decides what is offered and what has an effect, the values part fills in the
// numbers. Attributes come first because the values part tests the readable flags set there. If
// one of the properties is absent, nothing is changed and 1 is returned.
int viewvexor2cmd::_update_properties_readoutarea(int values, int attributes, bool k4369)
{
	VEXOR2_COMMAND &t = command_table;
	zelo_property *binning = vexor2_property(VEXOR2_PROP_BINNING);
	zelo_property *independent = vexor2_property(VEXOR2_PROP_BINNINGINDEPENDENT);
	zelo_property *horz = vexor2_property(VEXOR2_PROP_BINNINGHORZ);
	zelo_property *vert = vexor2_property(VEXOR2_PROP_BINNINGVERT);
	zelo_property *digital = vexor2_property(PROP_DIGITALBINNING);
	zelo_property *method = vexor2_property(PROP_DIGITALMETHOD);
	zelo_property *hpos = vexor2_property(PROP_SUBARRAYHPOS);
	zelo_property *hsize = vexor2_property(PROP_SUBARRAYHSIZE);
	zelo_property *vpos = vexor2_property(PROP_SUBARRAYVPOS);
	zelo_property *vsize = vexor2_property(PROP_SUBARRAYVSIZE);
	zelo_property *submode = vexor2_property(PROP_SUBARRAYMODE);
	zelo_property *regionmode = vexor2_property(PROP_REGIONMODE);
	zelo_property *regioncount = vexor2_property(PROP_REGIONCOUNT);
	if (binning == nullptr || independent == nullptr || horz == nullptr || vert == nullptr || digital == nullptr ||
	    method == nullptr || hpos == nullptr || hsize == nullptr || vpos == nullptr || vsize == nullptr ||
	    submode == nullptr || regionmode == nullptr || regioncount == nullptr)
		return 1;
	const bool full = is_full_update() != 0;
	const bool area = is_areamode();
	const int sensormode = get_sensormode();
	// Says whether binning has an effect in this sensor mode. The K4369 path rules out both area
	// and whole-lines mode, the other path just area mode.
	const bool applies = k4369 ? sensormode != SENSORMODE_AREA && sensormode != SENSORMODE_WHOLELINES : !area;
	const bool bg1 = present(t.BG1), bg2 = present(t.BG2);
	// With this flag the camera takes one factor for both axes, so no separate horizontal and
	// vertical lists are built.
	const bool onlyequal = k4369 && bg2 && t.BG2->binningflag;
	const bool fixed = k4369 && (t.featureflags & VEXOR2_FEATURE_CHANNELAREA);
	const bool dual = t.is_dualenergy() && !fixed;
	const bool wholelines_dc = present(t.DC) && t.DC->is_support(DC_WHOLELINES);
	int w = t.horzpixelcount, h = t.vertpixelcount;
	// When this trigger and DC setting hold, the frame is one long row: 4096 by 128 becomes 524288
	// by 1. A GM value of 0 counts as a match too.
	if (present(t.GM) && (t.GM->get_value() == GM_STARTTRIGGER || t.GM->get_value() == 0) &&
	    present(t.DC) && t.DC->get_value() == DC_WHOLELINES) {
		w = t.horzpixelcount * t.vertpixelcount;
		h = 1;
	}
	if (attributes) {
		array_long b, bh, bv;
		// Factor 1 goes in before any test, so the binning property has one mode even where
		// binning does not apply.
		b.append(1);
		if (bg2 && !onlyequal) {
			bh.append(1);
			bv.append(1);
		}
		if (applies) {
			for (int i = 0; factors[i] != 0; i++) {
				const int f = factors[i];
				if (bg1) {
					if (t.BG1->is_support(f))
						b.append(f);
				} else if (bg2) {
					// The common list takes a factor both axes support, while each axis list asks
					// for its own alone. A factor 8 that works just horizontally lands in bh, but
					// not in b or bv.
					if (t.BG2->is_support(0, f) && t.BG2->is_support(1, f))
						b.append(f);
					if (!onlyequal && t.BG2->is_support(0, f))
						bh.append(f);
					if (!onlyequal && t.BG2->is_support(1, f))
						bv.append(f);
				}
			}
		}
		// One choice makes the property read-only, more than one makes it writable.
		const auto offer = [&](zelo_property *p, const array_long &list) {
			p->reset_support();
			p->support_modearray(list);
			p->set_attribute(list.count() > 1 ? WRITABLE : READONLY);
			if (k4369 || list.count() > 1)
				p->set_attribute_readylocked();
		};
		offer(binning, b);
		// An empty list means the camera has no separate axes, and the property is then left as it
		// was.
		if (bh.count() > 0)
			offer(horz, bh);
		if (bv.count() > 0)
			offer(vert, bv);
		if (bh.count() > 0 || bv.count() > 0) {
			independent->reset_support();
			independent->support_mode(OFF);
			// Independent binning can be switched on as soon as one axis has a factor besides 1.
			const bool both = bh.count() > 1 || bv.count() > 1;
			if (both)
				independent->support_mode(ON);
			independent->set_attribute(both ? WRITABLE : READONLY);
			independent->set_attribute_readylocked();
		}
		const bool hasindependent = (independent->get_attribute() & ZPROP_ATTR_READABLE) != 0;
		if (!applies) {
			binning->set_effective(0);
			if (hasindependent) {
				independent->set_effective(0);
				horz->set_effective(0);
				vert->set_effective(0);
			}
		} else if (hasindependent) {
			independent->set_effective(1);
			// Common and per-axis binning exclude each other: with independent binning on the two
			// axes take effect and the common factor does not, and the reverse when it is off.
			const bool on = independent->get_userset_lastvalue() == ON;
			horz->set_effective(on);
			vert->set_effective(on);
			binning->set_effective(!on);
		} else {
			binning->set_effective(1);
		}

		if (present(t.OM)) {
			if (full) {
				method->set_attribute(READONLY);
				method->set_attribute_readylocked();
				method->reset_support();
				method->support_mode(1);
			}
			if (!k4369) {
				if (full) {
					digital->set_attribute(WRITABLE);
					digital->set_attribute_readylocked();
					digital->support_range(1, 2, 1);
					digital->set_valuedefault(1);
				}
				digital->set_effective(!area);
				// The method matters just while digital binning is at 2 and applies at all.
				method->set_effective(!area && digital->get_value(0) == 2);
			} else {
				// Rebuilt on each attribute update, not just a full one, since the sensor mode may
				// have changed: where binning does not apply, the range shrinks to 1..1 and the
				// property becomes read-only.
				digital->set_attribute(applies ? WRITABLE : READONLY);
				digital->set_attribute_readylocked();
				digital->support_range(1, applies ? 2 : 1, 1);
				digital->set_valuedefault(1);
				digital->set_effective(applies);
				method->set_effective(applies && digital->get_value(0) == 2);
			}
		}

		if (full) {
			for (zelo_property *p : { hpos, hsize, vpos, vsize, submode }) {
				p->set_attribute(fixed ? READONLY : WRITABLE);
				p->set_attribute_readylocked();
			}
			submode->reset_support();
			submode->support_mode(OFF);
			if (!fixed)
				submode->support_mode(ON);
			if (dual) {
				// The channels split the width alone, so position and size get copies per channel
				// horizontally and the vertical pair stays shared.
				for (zelo_property *p : { hpos, hsize }) {
					p->set_attribute2(ATTR2_CHANNELS, 0);
					if (k4369)
						p->support_channel(2);
					make_channelcopies(p);
				}
			}
		}
		if (fixed) {
			// The size limits are redone on each attribute update because w and h depend on the
			// current GM and DC; the positions are fixed at 0 and need setting once.
			if (wholelines_dc) {
				if (full) {
					set_range(hpos, 0, 0, 1);
					set_range(vpos, 0, 0, 1);
					hpos->set_valuedefault(0);
					vpos->set_valuedefault(0);
				}
				set_range(hsize, w, w, 1);
				hsize->set_valuedefault(w);
				set_range(vsize, h, h, 1);
				vsize->set_valuedefault(h);
			} else if (full) {
				set_range(hpos, 0, 0, 1);
				set_range(vpos, 0, 0, 1);
				set_range(hsize, t.horzpixelcount, t.horzpixelcount, 1);
				set_range(vsize, t.vertpixelcount, t.vertpixelcount, 1);
				hpos->set_valuedefault(0);
				vpos->set_valuedefault(0);
				hsize->set_valuedefault(t.horzpixelcount);
				vsize->set_valuedefault(t.vertpixelcount);
			}
		} else {
			GRABAREAUNIT u = GRABAREAUNIT();
			// Zeros ask for the limits at the current binning.
			int hb = 0, vb = 0;
			if (get_subarray_areaunit(u, hb, vb) >= 0) {
				set_range(hpos, u.hpos_min, u.hpos_max, u.hpos_step);
				set_range(vpos, u.vpos_min, u.vpos_max, u.vpos_step);
				set_range(hsize, u.hsize_min, u.hsize_max, u.hsize_step);
				set_range(vsize, u.vsize_min, u.vsize_max, u.vsize_step);
			}
			if (dual) {
				// At most two channels are handled, whatever the table's count says. A channel
				// whose limits cannot be had is skipped and keeps its old range.
				for (int k = 1; k <= t.channelcount && k <= 2; k++) {
					GRABAREAUNIT cu = GRABAREAUNIT();
					int chb = 0, cvb = 0;
					if (get_subarray_areaunit_channel(k, cu, chb, cvb) < 0)
						continue;
					int ch = k;
					zelo_property *cp = get_targetproperty(hpos, ch);
					ch = k;
					zelo_property *cs = get_targetproperty(hsize, ch);
					if (cp != hpos)
						cp->support_range(cu.hpos_min, cu.hpos_max, cu.hpos_step);
					if (cs != hsize)
						cs->support_range(cu.hsize_min, cu.hsize_max, cu.hsize_step);
				}
			}
			if (full) {
				CAMERAADDRESS a = CAMERAADDRESS();
				t.get_output_cameraaddress(a);
				hpos->set_valuedefault(0);
				vpos->set_valuedefault(0);
				hsize->set_valuedefault(t.horzpixelcount);
				// The default height is that of the current camera output, while the default width
				// is the full sensor width.
				vsize->set_valuedefault(a.height);
			}
		}
		const bool subon = submode->get_value(0) == ON;
		hpos->set_effective(subon);
		hsize->set_effective(subon);
		// Vertical position and size matter just for an area sensor; a line sensor has the
		// horizontal cut alone. The two paths test for area in different ways.
		const bool vertical = subon && (k4369 ? sensormode == SENSORMODE_AREA : area);
		vpos->set_effective(vertical);
		vsize->set_effective(vertical);

		if (k4369)
			update_calibregion_attributes(full);
	}
	if (values) {
		if (full) {
			if (bg2) {
				update_property_value(binning, 0, 1);
				if (!k4369 || (independent->get_attribute() & ZPROP_ATTR_READABLE))
					update_property_value(independent, 0, 1);
				// The axes start unbinned too: turning BINNING INDEPENDENT
				// on sends their factors, and a factor never set would
				// be a 0 the camera refuses.
				for (zelo_property *axis : { horz, vert })
					if (axis->get_attribute() & ZPROP_ATTR_READABLE)
						update_property_value(axis, 0, 1);
			} else if (bg1) {
				update_property_value(binning, 0, 1);
			}
			if (present(t.OM)) {
				update_property_value(method, 0, 1);
				// A non-zero OM shows as digital binning 2, zero as 1. The K4369 path does this
				// further down on each values update.
				if (!k4369)
					update_property_value(digital, 0, t.OM->get_value() != 0 ? 2 : 1);
			}
			if (fixed) {
				const int four[4] = { 0, 0, t.horzpixelcount, t.vertpixelcount };
				zelo_property *props[4] = { hpos, vpos, hsize, vsize };
				for (int i = 0; i < 4; i++) {
					update_property_value(props[i], 0, four[i]);
					// The last user-set value is written along with the current one, so both
					// describe the full sensor.
					props[i]->set_userset_lastvalue(four[i], 1);
				}
			} else {
				CAMERAADDRESS a = CAMERAADDRESS();
				t.get_output_cameraaddress(a);
				update_property_value(hpos, 0, a.hoffset);
				update_property_value(vpos, 0, a.voffset);
				update_property_value(hsize, 0, a.width);
				update_property_value(vsize, 0, a.height);
			}
		}
		if (k4369 && (digital->get_attribute() & ZPROP_ATTR_READABLE))
			update_property_value(digital, 0, t.OM->get_value() != 0 ? 2 : 1);
		// Has to follow the full-update block, which stores the plain sensor size; here it is
		// replaced by the single-row size when whole lines are in use.
		if (fixed && wholelines_dc) {
			update_property_value(hsize, 0, w);
			update_property_value(vsize, 0, h);
		}
		// Runs after the shared position and size have been stored above.
		if (dual)
			split_subarray();
		// A full update puts the calibration regions back to off with their default count,
		// positions and sizes. The attribute test skips cameras that were not given the region
		// mode.
		if (k4369 && full && (regionmode->get_attribute() & ZPROP_ATTR_READABLE)) {
			update_property_value(regionmode, 0, OFF);
			update_property_value(regioncount, 0, regioncount->get_valuedefault());
			for (int i = 0; i < (int)regioncount->get_valuemax() && i < 256; i++) {
				for (int base : { PROP_REGIONHPOS, PROP_REGIONHSIZE }) {
					zelo_property *p = vexor2_property(base + i * ELEMENT_STEP);
					if (p != nullptr)
						update_property_value(p, 0, p->get_valuedefault());
				}
			}
		}
	}
	return 1;
}

void viewvexor2cmd::split_subarray()
{
	const VEXOR2_COMMAND &t = command_table;
	// The test keeps an empty channel count out of the division; 4096 pixels over two channels
	// give 2048 each.
	if (t.channelcount >= 1)
		split_subarray_channels(t.horzpixelcount / t.channelcount);
}

// The full part describes the region properties from the camera's command; the rest, run on each
// attribute update, decides which of them have an effect now.
void viewvexor2cmd::update_calibregion_attributes(bool full)
{
	VEXOR2_COMMAND &t = command_table;
	zelo_property *mode = vexor2_property(PROP_REGIONMODE);
	zelo_property *count = vexor2_property(PROP_REGIONCOUNT);
	if (mode == nullptr || count == nullptr)
		return;
	// ES is preferred and OE is the fallback. The pointer is not used before the test below has
	// found one of them present.
	cmd2_xregionarray *command = present(t.ES) ? t.ES : t.OE;
	if (full && (present(t.OE) || present(t.ES))) {
		mode->set_attribute(WRITABLE);
		mode->set_attribute_readylocked();
		mode->reset_support();
		mode->support_mode(OFF);
		mode->support_mode(ON);
		int32_t cmin = 0, cmax = 0, cstep = 0;
		command->get_support_regioncount_range(cmin, cmax, cstep);
		count->set_attribute(WRITABLE);
		count->set_attribute_readylocked();
		count->support_range(cmin, cmax, cstep);
		count->set_valuedefault(command->get_regioncount());
		int32_t pmin = 0, pmax = 0, pstep = 0, emin = 0, emax = 0, estep = 0;
		command->get_support_region_range(pmin, pmax, pstep, emin, emax, estep);
		for (int i = 0; i < cmax && i < 256; i++) {
			zelo_property *p = vexor2_property(PROP_REGIONHPOS + i * ELEMENT_STEP);
			zelo_property *s = vexor2_property(PROP_REGIONHSIZE + i * ELEMENT_STEP);
			if (p == nullptr || s == nullptr)
				continue;
			for (zelo_property *q : { p, s }) {
				q->set_attribute(WRITABLE);
				q->set_attribute2(i == 0 ? ATTR2_FIRSTELEMENT : ATTR2_ELEMENT, 0);
				q->set_attribute_readylocked();
			}
			p->support_range(pmin, pmax, pstep);
			// Size 0 is allowed and marks an unused region. The largest size counts both ends:
			// pmin 1 and emax 4096 give 4096.
			s->support_range(0, emax - pmin + 1, pstep);
			// Starts as an empty region, its end one before its start, and is replaced when the
			// command holds an entry for this index.
			LINE_REGIONPOS r = { pmin, pmin - 1 };
			if (i < command->get_regioncount())
				command->get_region(i, r);
			p->set_valuedefault(r.start);
			// The end is inclusive, so 101 to 200 gives a size of 100. Regions past the command's
			// count default to 0.
			s->set_valuedefault(i < command->get_regioncount() ? r.end - r.start + 1 : 0);
		}
	}
	if (!(mode->get_attribute() & ZPROP_ATTR_READABLE))
		return;
	const int capture = (int)property_value(VEXOR2_PROP_CAPTUREMODE, 1);
	// Regions have an effect outside a full update, and when the capture mode has its own command:
	// dark needs OE, shading needs ES.
	const bool effective = !full && ((capture == CAPTURE_DARK && present(t.OE)) ||
					 (capture == CAPTURE_SHADING && present(t.ES)));
	mode->set_effective(effective);
	const bool on = effective && mode->get_value(0) == ON;
	count->set_effective(on);
	for (int i = 0; i < (int)count->get_valuemax() && i < 256; i++) {
		// Elements at or past the chosen count stay without effect: with a count of 2, just
		// elements 0 and 1 are active.
		const bool element = on && i < (int)count->get_value(0);
		for (int base : { PROP_REGIONHPOS, PROP_REGIONHSIZE }) {
			zelo_property *p = vexor2_property(base + i * ELEMENT_STEP);
			if (p != nullptr)
				p->set_effective(element);
		}
	}
}

// Follows the pattern of _submit_LG: refuse unsupported regions, skip an unchanged list, and
// remember the new one after the camera has accepted it.
int viewvexor2cmd::_submit_xregionarray(cmd2_xregionarray *command, int count, const LINE_REGIONPOS *regions)
{
	if (!command->is_support(count, regions))
		return ZELOERR_WRONGPROPERTYVALUE;
	if (!command->check_submit(count, regions))
		return 1;
	char text[256];
	const int n = command->get_submit_text(text, sizeof text, count, regions);
	if (n < 0)
		return n;
	VEXOR_VIEWERR err = { 1 };
	if (_submit_common(err, command, text))
		command->set_regions(count, regions);
	return err.code;
}

// Turns the region properties into start and inclusive end pairs. It returns 1 with at least one
// region, 0 when there is nothing to send, or an error, which comes up just when ordered is set.
// The caller's array needs room for REGIONS entries.
int viewvexor2cmd::calibregions(LINE_REGIONPOS *regions, int &count, bool ordered)
{
	cmd2_xregionarray *oe = command_table.OE;
	int32_t pmin = 0, pmax = 0, pstep = 0, emin = 0, emax = 0, estep = 0;
	oe->get_support_region_range(pmin, pmax, pstep, emin, emax, estep);
	count = 0;
	if (property_value(PROP_REGIONMODE, OFF) != ON) {
		// With the mode off, one region covers the full allowed span.
		regions[0] = { pmin, emax };
		count = 1;
		return 1;
	}
	const int n = (int)property_value(PROP_REGIONCOUNT, 0);
	if (n < 1)
		return 0;
	int last = -1;
	for (int i = 0; i < n && i < REGIONS; i++) {
		const int p = (int)property_value(PROP_REGIONHPOS + i * ELEMENT_STEP, 0);
		const int s = (int)property_value(PROP_REGIONHSIZE + i * ELEMENT_STEP, 0);
		// An empty region is passed over without counting, so the result is packed and may be
		// shorter than the chosen count.
		if (s <= 0)
			continue;
		// Each region must start behind the end of the one before, so neither overlap nor wrong
		// order passes: after 0 to 99, a start at 99 is refused and 100 is accepted. The initial
		// -1 lets the first start at 0.
		if (ordered && p <= last)
			return ZELOERR_WRONGPROPERTYVALUE;
		regions[count++] = { p, p + s - 1 };
		last = p + s - 1;
	}
	if (count == 0)
		return ordered ? ZELOERR_WRONGPROPERTYVALUE : 0;
	return 1;
}

// Used after a change to the region properties: it demands ordered regions and sends the same list
// to both commands. A missing region mode or a count below 1 is success with nothing sent.
int viewvexor2cmd::process_calibregion_param()
{
	if (!is_property_readable(PROP_REGIONMODE))
		return 1;
	LINE_REGIONPOS regions[REGIONS];
	int count = 0;
	const int r = calibregions(regions, count, true);
	if (r <= 0)
		return r < 0 ? r : 1;
	// ES is sent after OE has gone through, so a failure at ES leaves the new list in OE; the
	// setter below deals with that.
	int s = _submit_xregionarray(command_table.OE, count, regions);
	if (s >= 0)
		s = _submit_xregionarray(command_table.ES, count, regions);
	return s;
}

// Sends the stored regions to the one command that fits the capture mode, dark to OE and shading
// to ES. In other modes, or without usable regions, it returns 1 and sends nothing.
int viewvexor2cmd::set_region_param()
{
	const int capture = (int)property_value(VEXOR2_PROP_CAPTUREMODE, 1);
	cmd2_xregionarray *command = capture == CAPTURE_DARK ? command_table.OE
				     : capture == CAPTURE_SHADING ? command_table.ES
								   : nullptr;
	if (command == nullptr || !present(command))
		return 1;
	LINE_REGIONPOS regions[REGIONS];
	int count = 0;
	if (calibregions(regions, count, false) <= 0)
		return 1;
	return _submit_xregionarray(command, count, regions);
}

// Stores the new value, lets the branch for the property send or check it, and puts the old value
// back if that fails. Nothing is changed before access, range and camera status have been checked.
int viewvexor2cmd::set_propertyvalue_readoutarea(zelo_property *prop, int, double value)
{
	if (!(prop->get_attribute() & ZPROP_ATTR_WRITABLE))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	int status = 0;
	// A busy camera and one in the ready state both refuse the change, each with its own error.
	const int gs = getvalue_status(status, 1);
	if (gs < 0)
		return gs;
	if (status == STATUS_BUSY)
		return ZELOERR_BUSY;
	if (status == STATUS_READY)
		return ZELOERR_NOTSTABLE;
	const double old = prop->get_value(0);
	// Nothing is sent for an unchanged value, but the dependent groups are still marked for an
	// update.
	if (old == value) {
		mark_pending(VEXOR2_GROUP_IMAGEINFORMATION | VEXOR2_GROUP_READOUTAREA);
		return 1;
	}
	VEXOR2_COMMAND &t = command_table;
	// Stored before the branches run, because they read it back through property_value together
	// with its partner properties.
	prop->set_value(value);
	// Clears the low four bits alone, so the element number of a region property, which sits above
	// them, is kept.
	const int id = prop->get_id() & ~0xF;
	const auto independent_on = [&] {
		return is_property_readable(VEXOR2_PROP_BINNINGINDEPENDENT) &&
		       property_value(VEXOR2_PROP_BINNINGINDEPENDENT, OFF) == ON;
	};
	int r = 1;
	if (id == VEXOR2_PROP_BINNING) {
		const int b = (int)value;
		// BG1 takes one factor, BG2 one per axis, here the same for both. With independent binning
		// on, the common factor is just stored.
		if (present(t.BG1))
			r = send_binning_cmd(b);
		else if (present(t.BG2) && !independent_on())
			r = send_binning_cmd(b, b);
		if (r >= 0)
			mark_pending(0x30004);
		if (present(t.DF))
			_submit_long1(t.DF, 0);
		if (present(t.LD))
			update_LD_value();
	} else if (id == VEXOR2_PROP_BINNINGINDEPENDENT || id == VEXOR2_PROP_BINNINGHORZ || id == VEXOR2_PROP_BINNINGVERT) {
		// Whichever of the three changed, the full pair is sent again: the two axis factors when
		// independent binning is on, otherwise the common factor twice. Switching it off thus
		// brings the axes back together.
		if (independent_on())
			r = send_binning_cmd((int)property_value(VEXOR2_PROP_BINNINGHORZ, 1),
					     (int)property_value(VEXOR2_PROP_BINNINGVERT, 1));
		else {
			const int b = (int)property_value(VEXOR2_PROP_BINNING, 1);
			r = send_binning_cmd(b, b);
		}
		if (r >= 0)
			mark_pending(0x30004);
	} else if (id == PROP_DIGITALBINNING || id == PROP_DIGITALMETHOD) {
		// A change of method also sends OM, from the stored digital binning: 2 gives 1, other
		// values give 0.
		r = _submit_long1(t.OM, property_value(PROP_DIGITALBINNING, 1) == 2 ? 1 : 0);
		if (r >= 0)
			mark_pending(VEXOR2_GROUP_IMAGEINFORMATION);
	} else if (id == PROP_SUBARRAYHPOS || id == PROP_SUBARRAYHSIZE) {
		// Position and size go together, one of them new and the other as stored, so the pair is
		// checked as a whole.
		r = set_subarray_horz((int)property_value(PROP_SUBARRAYHPOS, 0), (int)property_value(PROP_SUBARRAYHSIZE, 0));
	} else if (id == PROP_SUBARRAYVPOS || id == PROP_SUBARRAYVSIZE) {
		r = set_subarray_vert((int)property_value(PROP_SUBARRAYVPOS, 0), (int)property_value(PROP_SUBARRAYVSIZE, 0));
	} else if (id == PROP_SUBARRAYMODE) {
		if (value == ON) {
			// Switching the sub-array on first applies the stored settings, then reads them again
			// for the fit test. Switching it off needs no check.
			r = reflect_propertyvalue_readoutarea();
			if (r >= 0) {
				const double p = property_value(PROP_SUBARRAYHPOS, 0), s = property_value(PROP_SUBARRAYHSIZE, 0);
				const double vp = property_value(PROP_SUBARRAYVPOS, 0), vs = property_value(PROP_SUBARRAYVSIZE, 0);
				// The area has to end within the sensor: position 3000 with size 1200 reaches 4200
				// and is refused on 4096 pixels. Lines are tested for an area sensor alone.
				if (p + s > t.horzpixelcount || (get_sensormode() == SENSORMODE_AREA && vp + vs > t.vertpixelcount))
					r = ZELOERR_INVALIDSUBARRAY;
			}
		}
	} else if (id == PROP_REGIONMODE || id == PROP_REGIONCOUNT ||
		   (id >= PROP_REGIONHPOS && id < PROP_REGIONHPOS + REGIONS * ELEMENT_STEP) ||
		   (id >= PROP_REGIONHSIZE && id < PROP_REGIONHSIZE + REGIONS * ELEMENT_STEP)) {
		r = process_calibregion_param();
		if (r < 0) {
			prop->set_value(old);
			// OE may have taken the new list before ES refused it, so with the old value restored
			// the regions are sent once more. The first error is what gets returned.
			process_calibregion_param();
			return r;
		}
	}
	if (r < 0) {
		prop->set_value(old);
		return r;
	}
	// Reached on success from each branch, because image size and readout limits both depend on
	// these settings.
	mark_pending(VEXOR2_GROUP_IMAGEINFORMATION | VEXOR2_GROUP_READOUTAREA);
	return r;
}
