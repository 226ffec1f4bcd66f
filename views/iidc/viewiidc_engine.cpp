/*
 * viewiidc: the property-group engine. Writes go to the setter of the
 * property's group; refreshes run the groups in the order of
 * viewiidc_grouporder with the bits of the two update masks; the per-view
 * copies of a split-view camera are made here; and the defaults the camera
 * is given once it is open.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* Properties that have per-view copies, by copy kind, and how many. */
struct viewcopydef {
	int id;
	// With 4 there is a copy for each view; with 2 only copies 0 and 1 exist.
	int copies;
	int independent; /* view information of copy 1: one value for both views */
};

// Indexed by copy kind, like viewcopy_base, so the rows must stay in the order of the IIDCCOPY
// constants. If all kinds are made they take 8 * 4 + 2 = 34 places in m_multiprop.
const viewcopydef viewcopydefs[IIDCCOPY_KINDS] = {
	{ ZELO_IDPROP_EXPOSURETIME, 4, 0 },	   { ZELO_IDPROP_SUBARRAYHPOS, 4, 0 },
	{ ZELO_IDPROP_SUBARRAYVPOS, 4, 0 },	   { ZELO_IDPROP_READOUTDIRECTION, 4, 0 },
	{ ZELO_IDPROP_IMAGEFRAMEBYTES, 4, 1 },	   { ZELO_IDPROP_IMAGETOPOFFSETBYTES, 4, 1 },
	{ ZELO_IDPROP_BUFFERFRAMEBYTES, 4, 1 },	   { ZELO_IDPROP_BUFFERTOPOFFSETBYTES, 4, 1 },
	{ ZELO_IDPROP_SUBARRAYVSIZE, 2, 0 },
};

} // namespace

// Adds to what is already pending and clears nothing, so several setters can raise groups before
// one refresh.
void viewiidc::raise_groups(uint32_t values, uint32_t attributes)
{
	m_groupupdate[0] |= values;
	m_groupupdate[1] |= attributes;
}

int viewiidc::on_update_properties()
{
	return run_grouporder(*this, viewiidc_grouporder);
}

int viewiidc::on_set_propertyvalue(zelo_property *p, int option, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	int r;
	// The group's setter goes first, and the view base sees the write only if that setter
	// succeeded. A property of an unlisted group is refused before either has run.
	switch ((uint32_t)p->get_group()) {
	case IIDCGROUP_SENSORMODE:
		r = set_propertyvalue_sensormode(p, option, value);
		break;
	case IIDCGROUP_TRIGGER:
		r = set_propertyvalue_trigger(p, value);
		break;
	case IIDCGROUP_EXPOSURE:
		r = set_propertyvalue_exposure(p, option, value);
		break;
	case IIDCGROUP_OUTPUTTRIGGER:
		r = set_propertyvalue_outputtrigger(p, value);
		break;
	case IIDCGROUP_SENSITIVITY:
		r = set_propertyvalue_sensitivity(p, value);
		break;
	case IIDCGROUP_MECHANICALSHUTTER:
		r = set_propertyvalue_mechanicalshutter(p, value);
		break;
	case IIDCGROUP_LIGHTMODE:
		r = set_propertyvalue_lightmode(p, value);
		break;
	case IIDCGROUP_SENSORCOOLER:
		r = set_propertyvalue_sensorcooler(p, value);
		break;
	case IIDCGROUP_CONTRASTENHANCE:
		r = set_propertyvalue_contrastenhance(p, value);
		break;
	case IIDCGROUP_READOUTAREA:
		r = set_propertyvalue_readoutarea(p, option, value);
		break;
	case IIDCGROUP_READOUTSPEED:
		r = set_propertyvalue_readoutspeed(p, value);
		break;
	case IIDCGROUP_ALU:
		r = set_propertyvalue_alu(p, value);
		break;
	case IIDCGROUP_OUTPUTDATAMODE:
		r = set_propertyvalue_outputdatamode(p, value);
		break;
	case IIDCGROUP_FRAMEBUNDLE:
		r = set_propertyvalue_framebundle(p, value);
		break;
	case IIDCGROUP_EMGAINWARNING:
		r = set_propertyvalue_emgainwarning(p, value);
		break;
	case IIDCGROUP_SYNCHRONOUSTIMING:
		r = set_propertyvalue_synchronoustiming(p, value);
		break;
	case IIDCGROUP_IMAGEINFORMATION:
		r = set_propertyvalue_imageinformation(p, value);
		break;
	case IIDCGROUP_STAGE:
		r = set_propertyvalue_stage(p, value);
		break;
	default:
		return ZELOERR_UNREACH;
	}
	if (r < 0)
		return r;
	return viewgrab::on_set_propertyvalue(p, option, value);
}

int viewiidc::on_query_propertyvalue(zelo_property *p, double &value, int option)
{
	if (p != nullptr) {
		switch (p->get_id()) {
		case ZELO_IDPROP_EXPOSURETIME:
			// In these modes the query is answered without touching value, and the view base's own
			// handling is skipped.
			if (is_sensormode_tdi() || is_sensormode_line())
				return 1;
			break;
		case ZELO_IDPROP_INTERNALFRAMERATE:
			return on_query_propertyvalue_internalframerate(value, option);
		case ZELO_IDPROP_INTERNALFRAMEINTERVAL:
			return on_query_propertyvalue_internalframeinterval(value, option);
		default:
			break;
		}
	}
	return viewgrab::on_query_propertyvalue(p, value, option);
}

int viewiidc::on_inquire_propertyvalue(zelo_property *p, int)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	// Only these groups can be read afresh one property at a time. Others, such as the exposure
	// group, are refused here and get their values from the group refresh.
	switch ((uint32_t)p->get_group()) {
	case IIDCGROUP_TRIGGER:
		return inquire_propertyvalue_trigger(p);
	case IIDCGROUP_SENSITIVITY:
		return inquire_propertyvalue_sensitivity(p);
	case IIDCGROUP_SENSORCOOLER:
		return inquire_propertyvalue_sensorcooler(p);
	case IIDCGROUP_ALU:
		return inquire_propertyvalue_alu(p);
	case IIDCGROUP_EMGAINWARNING:
		return inquire_propertyvalue_emgainwarning(p);
	case IIDCGROUP_SYSTEM:
		return inquire_propertyvalue_system(p);
	case IIDCGROUP_CAMERASTATUS:
		return inquire_propertyvalue_camerastatus(p);
	case IIDCGROUP_STAGE:
		return inquire_propertyvalue_stage(p);
	case IIDCGROUP_DIAGNOSTIC:
		return inquire_propertyvalue_diagnostic(p);
	default:
		return ZELOERR_UNREACH;
	}
}

/*
 * Per-view copies of a split-view camera: copy 0 stands for the property
 * outside the split-view sensor mode, copy 1 inside it (holding both views),
 * copies 2 and 3 the values of view 1 and view 2. The copies of a kind lie
 * side by side among the view base's copies, so the view base finds view v
 * of copy 1 at copy 1 + v.
 */

zelo_property *viewiidc::viewcopy(int kind, int copy)
{
	// A negative base marks a kind that has no copies. Callers must still expect null for a valid
	// kind, since the place itself may be empty.
	if (kind < 0 || kind >= IIDCCOPY_KINDS || viewcopy_base[kind] < 0 || copy < 0 ||
	    copy >= viewcopydefs[kind].copies)
		return nullptr;
	const int index = viewcopy_base[kind] + copy;
	return index < VIEWBASE_MULTIPROPS ? m_multiprop[index] : nullptr;
}

// All or nothing: one missing copy of one kind gives 0, and the exposure code then works on the
// plain property. Code that has seen 1 here may use the copies without testing each for null.
int viewiidc::has_viewcopies()
{
	for (int k = 0; k < IIDCCOPY_KINDS; k++) {
		for (int c = 0; c < viewcopydefs[k].copies; c++) {
			if (viewcopy(k, c) == nullptr)
				return 0;
		}
	}
	return 1;
}

zelo_property *viewiidc::viewcopy_inuse(int kind)
{
	return viewcopy(kind, is_sensormode_splitview() ? 1 : 0);
}

void viewiidc::on_init_multiprop()
{
	if (opt_splitview_handling) {
		// Advances only past kinds that were made, so the copies are packed without gaps. A kind
		// that does not fit is skipped, and a smaller one after it may still find room.
		int next = 0;
		for (int k = 0; k < IIDCCOPY_KINDS; k++) {
			zelo_property *src = prop(viewcopydefs[k].id);
			if (src == nullptr || next + viewcopydefs[k].copies > VIEWBASE_MULTIPROPS)
				continue;
			viewcopy_base[k] = next;
			for (int c = 0; c < viewcopydefs[k].copies; c++)
				new_multiprop(m_multiprop[next + c], src);
			// Copy 1 is told that two views follow it. Kinds with two copies have no values per
			// view to point at, so they are left out.
			if (viewcopydefs[k].copies == 4)
				m_multiprop[next + 1]->set_multiprop_viewinfo(2, viewcopydefs[k].independent);
			next += viewcopydefs[k].copies;
		}
		// Both views start from the default exposure of feature 14. If its range cannot be read,
		// the camera keeps the exposures it has.
		if (viewcopy(IIDCCOPY_EXPOSURETIME, 0) != nullptr) {
			int flags = 0;
			double min = 0, max = 0, step = 0, def = 0;
			if (m_grabber->iidc_getfeatureinfo(14, flags, min, max, step, def) >= 0) {
				set_propertyvalue_multiple_exposuretime(def, 1);
				set_propertyvalue_multiple_exposuretime(def, 2);
			}
		}
	}
	viewgrab::on_init_multiprop();
}

/*
 * Defaults the camera gets once it is open.
 */

int viewiidc::setup_default_propertyvalues()
{
	int support = 0;
	if (m_grabber->iidc_getsupport_readoutdirection(support) >= 0 && (support & 0x1))
		m_grabber->iidc_set_readoutdirection(2);
	iidc_setfgtrigger(opt_external_on_idle ? 0x20 : 0x1, 1);
	int w = 0, h = 0;
	// Asked for binning 1, as the member names say; if the size is not available the members keep
	// their earlier values.
	if (get_hmax_vmax(1, w, h)) {
		sensorwidth_bin1 = w;
		sensorheight_bin1 = h;
	}
	int cutoff = 0;
	if (m_grabber->get_oemcutoff_size(cutoff) >= 0 && cutoff > 0) {
		// The cutoff is one number used for both sides, so the remaining area is square.
		oemcutoff_width = oemcutoff_height = cutoff;
		oem_cutoff = 1;
	}
	double min = 0, max = 0, step = 0, def = 0;
	// Reading the attributes serves as a test that the grabber has the property; it is written
	// only if that succeeds. The frame bundle number below is handled the same way, with its own
	// default as the value.
	if (m_grabber->get_zeloprop_attr(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER, min, max, step, def) >= 0)
		m_grabber->set_zeloprop_value(ZELO_IDPROP_TIMINGFRAMESKIPNUMBER, 0);
	if (is_support_framebundle()) {
		if (m_grabber->get_zeloprop_attr(ZELO_IDPROP_FRAMEBUNDLENUMBER, min, max, step, def) >= 0)
			m_grabber->set_zeloprop_value(ZELO_IDPROP_FRAMEBUNDLENUMBER, def);
		m_grabber->iidc_setframebundlemode(1);
	}
	int counter = 0;
	// The same counter bit makes update_capabilities report the camera stamp.
	if (m_grabber->iidc_getsupportcameracounter(counter) >= 0 && (counter & 0x4))
		m_grabber->set_zeloprop_value(ZELO_IDPROP_IMAGECAMERASTAMP, 0);
	setup_default_propertyvalue_outputtrigger();
	// Refreshed after the writes above, so that the properties show the camera as those writes
	// left it.
	update_properties();
	if (writable(prop(ZELO_IDPROP_BACKFOCUSPOSITIONTARGET)))
		m_grabber->set_zeloprop_value(0x00804040, 3);
	return viewgrab::setup_default_propertyvalues();
}
