/*
 * Readout-area helpers the other groups call: which window properties
 * count now, whether the camera itself can cut the window, the
 * sub-array an old-interface binning ends, when the readout is split
 * view, the binning the camera reads out and the digital binning on top
 * of it, and the horizontal window refitted after a change of the pixel
 * type.
 */
#include "viewtavo.h"

#include "property.h"

namespace {

enum {
	SENSORMODE_SLIT = 2,
	SENSORMODE_PARTIALAREA = 6,
	SENSORMODE_SLITLINE = 9,
	TRIGGERSOURCE_EXTERNAL = 2,
	TRIGGERACTIVE_POINT = 4,
};

// Gives the fallback for a property that is absent or not readable, so callers can test features a
// camera lacks without a null check.
double value_if(zelo_property *p, double fallback)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) ? p->get_value(0) : fallback;
}

void effective(zelo_property *p, bool on)
{
	if (p != nullptr)
		p->set_effective(on ? 1 : 0);
}

} // namespace

// Recomputes which window properties count from the sub-array mode, the trigger and the readout
// mode. It changes the effective flag alone and leaves the values, so a window survives being
// switched off and on.
void viewtavo::update_properties_subarray_effective()
{
	const bool line = tavocmd.is_linedataoutmode() != 0;
	const bool on = value_if(work_property(ZELO_IDPROP_SUBARRAYMODE), 1) == 2;
	const bool point = value_if(work_property(ZELO_IDPROP_TRIGGERSOURCE), 0) == TRIGGERSOURCE_EXTERNAL &&
			   value_if(work_property(ZELO_IDPROP_TRIGGERACTIVE), 0) == TRIGGERACTIVE_POINT;
	/* Nothing counts until the defaults are set up. */
	const bool horizontal = !m_opening && on && !(point && !line);
	// Line output drops the vertical window but keeps the horizontal one; a point trigger drops
	// the horizontal one unless line output is on.
	const bool vertical = !m_opening && on && !line;
	effective(work_property(ZELO_IDPROP_SUBARRAYHPOS), horizontal);
	effective(work_property(ZELO_IDPROP_SUBARRAYHSIZE), horizontal);
	effective(work_property(ZELO_IDPROP_SUBARRAYVPOS), vertical);
	effective(work_property(ZELO_IDPROP_SUBARRAYVSIZE), vertical);

	zelo_property *mode = work_property(ZELO_IDPROP_SENSORMODE);
	if (mode == nullptr)
		return;
	const int now = get_sensormode();
	// The slit and partial-area properties are touched just where the sensor mode offers them;
	// elsewhere their flags stay as they are.
	if (mode->is_support(SENSORMODE_SLIT) || mode->is_support(SENSORMODE_SLITLINE))
		effective(work_property(ZELO_IDPROP_SENSORMODESLITHEIGHT),
			  now == SENSORMODE_SLIT || now == SENSORMODE_SLITLINE);
	if (mode->is_support(SENSORMODE_PARTIALAREA)) {
		effective(work_property(ZELO_IDPROP_PARTIALAREAVPOS), now == SENSORMODE_PARTIALAREA);
		effective(work_property(ZELO_IDPROP_PARTIALAREAVSIZE), now == SENSORMODE_PARTIALAREA);
	}
}

int viewtavo::on_setbinning(int)
{
	// Returns 1 without a change when binning does not end the sub-array for this view. Otherwise
	// the sub-array mode is set to 1 (off) and the properties are refreshed; a refused write is
	// returned before that refresh.
	if (!binning_resets_subarray)
		return 1;
	const int r = set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, 1, 0, 1);
	if (r < 0)
		return r;
	update_properties();
	return r;
}

int viewtavo::is_sensormode_splitview()
{
	// The base class's answer wins. Otherwise the camera must have normal mode treated as split
	// view, and either offer 'W' in AMD or be allowed to emulate it.
	if (viewgrab::is_sensormode_splitview())
		return 1;
	const TAVO_COMMAND &t = tavocmd;
	return (t.splitviewflags & SPLITVIEWFLAGS_NORMAL_AS_SPLIT) &&
	       (t.AMD.is_support('W') || (t.splitviewflags & SPLITVIEWFLAGS_EMULATION_ALLOWED));
}

int viewtavo::get_binning(int &hbin, int &vbin)
{
	return tavocmd.get_binning(hbin, vbin);
}

// Read from the properties, unlike get_binning, which asks the commands. An absent property counts
// as factor 1.
int viewtavo::get_digitalbinning(int &hbin, int &vbin)
{
	hbin = (int)value_if(work_property(ZELO_IDPROP_DIGITALBINNINGHORZ), 1);
	vbin = (int)value_if(work_property(ZELO_IDPROP_DIGITALBINNINGVERT), 1);
	return 1;
}

int viewtavo::is_enable_camerasubarray()
{
	// Only scan-mode type 31 can answer yes; run_binning_scheme_imageprocess uses the answer to
	// decide on the letter 'A'.
	if (tavocmd.cmdtype_scanmode() != 31)
		return 0;
	const int vpos = (int)value_if(work_property(ZELO_IDPROP_SUBARRAYVPOS), 0);
	const int vsize = (int)value_if(work_property(ZELO_IDPROP_SUBARRAYVSIZE), 0);
	int32_t omin = 0, omax = 0, ostep = 0, smin = 0, smax = 0, sstep = 0;
	tavocmd.SVO.get_support_range(omin, omax, ostep);
	tavocmd.SVW.get_support_range(smin, smax, sstep);
	// Besides the two separate ranges, the bottom edge must stay within the largest window. With
	// offsets from 0 and a largest height of 2048, position 1024 with height 1024 passes, and with
	// height 1032 it ends at 2056 and fails.
	return vpos >= omin && vpos <= omax && vsize >= smin && vsize <= smax && vpos + vsize <= omin + smax;
}

// Refits ranges, values and the camera's window in that order. It returns 1 untouched when packed
// mono 12 is not supported, in one-camera multi-view, or when the area unit cannot be had.
int viewtavo::adjust_horizontal_subarray_by_pixeltype()
{
	if (!is_support_pixeltype_packedmono12() || is_onecamera_multiview_mode())
		return 1;
	GRABAREAUNIT unit{};
	int bh = 0, bv = 0;
	if (get_subarray_areaunit(unit, bh, bv) < 0)
		return 1;
	zelo_property *hpos = get_viewcopy(ZELO_IDPROP_SUBARRAYHPOS, 0);
	zelo_property *hsize = get_viewcopy(ZELO_IDPROP_SUBARRAYHSIZE, 0);
	zelo_property *viewhpos = work_property(ZELO_IDPROP_SUBARRAYHPOS);
	zelo_property *viewhsize = work_property(ZELO_IDPROP_SUBARRAYHSIZE);
	// Without a view copy the view's own property is adjusted directly, and the copying of
	// attributes at the end is skipped for it.
	if (hpos == nullptr)
		hpos = viewhpos;
	if (hsize == nullptr)
		hsize = viewhsize;
	if (hpos == nullptr || hsize == nullptr)
		return 1;
	// A size step of 0 means the width cannot be chosen: the offset is pinned to 0 and the width
	// to its maximum.
	if (unit.hsize_step == 0) {
		hpos->support_range(0, 0, 0);
		hsize->support_range(unit.hsize_max, unit.hsize_max, 0);
	} else {
		// The largest offset leaves room for one size step.
		hpos->support_range(0, unit.hsize_max - unit.hsize_step, unit.hpos_step);
		hsize->support_range(unit.hsize_min, unit.hsize_max, unit.hsize_step);
	}
	int offset = (int)hpos->get_userset_lastvalue();
	int width = (int)hsize->get_userset_lastvalue();
	// The offset is rounded down and the width up, starting from the values last set by the user.
	// With steps of 8, offset 13 becomes 8 and width 1001 becomes 1008.
	if (unit.hpos_step > 0)
		offset = offset / unit.hpos_step * unit.hpos_step;
	if (unit.hsize_step > 0)
		width = (width + unit.hsize_step - 1) / unit.hsize_step * unit.hsize_step;
	hpos->set_userset_lastvalue(offset, 1);
	hsize->set_userset_lastvalue(width, 1);
	const int r = set_subarray_horz(offset, width);
	if (r < 0)
		return r;
	// The refitted attributes are carried over to the view's property after the camera has taken
	// the window.
	if (viewhpos != hpos)
		viewhpos->copy_attributes(hpos, 1);
	if (viewhsize != hsize)
		viewhsize->copy_attributes(hsize, 1);
	return r;
}
