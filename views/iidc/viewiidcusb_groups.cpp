/*
 * viewiidcusb: the USB view's property groups. Its own refresh order and
 * write dispatch, the exposure range from the model's timing object, the
 * connector count, the capture mode and the slide-scanner focus register,
 * the synchronous timing of the timing object, the frame-bundle
 * effectiveness of the split-readout sensors, the estimated buffer-filled
 * time and the defaults the camera gets when it is opened.
 */
#include "viewiidcusb.h"

#include <math.h>

#include "_timinginfo.h"
#include "grabbase3.h"
#include "iidcusbproperty.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* Rows of the split-readout sensor's halves meet at this row. */
const int centre_row = 1024;

} // namespace

/* The USB view's refresh order: its own exposure, output trigger, ALU,
 * synchronous timing groups; no sensitivity, EM-gain warning or stage. */
const viewiidcusb_grouprow viewiidcusb_grouporder[] = {
	{ IIDCGROUP_SENSORMODE, &viewiidcusb::update_properties_sensormode, "sensormode" },
	{ IIDCGROUP_TRIGGER, &viewiidcusb::update_properties_trigger, "trigger" },
	{ IIDCGROUP_EXPOSURE, &viewiidcusb::update_properties_exposure, "exposure" },
	{ IIDCGROUP_OUTPUTTRIGGER, &viewiidcusb::update_properties_outputtrigger, "outputtrigger" },
	{ IIDCGROUP_LIGHTMODE, &viewiidcusb::update_properties_lightmode, "lightmode" },
	{ IIDCGROUP_SENSORCOOLER, &viewiidcusb::update_properties_sensorcooler, "sensorcooler" },
	{ IIDCGROUP_MECHANICALSHUTTER, &viewiidcusb::update_properties_mechanicalshutter, "mechanicalshutter" },
	{ IIDCGROUP_CONTRASTENHANCE, &viewiidcusb::update_properties_contrastenhance, "contrastenhance" },
	{ IIDCGROUP_READOUTSPEED, &viewiidcusb::update_properties_readoutspeed, "readoutspeed" },
	{ IIDCGROUP_OUTPUTDATAMODE, &viewiidcusb::update_properties_outputdatamode, "outputdatamode" },
	{ IIDCGROUP_READOUTAREA, &viewiidcusb::update_properties_readoutarea, "readoutarea" },
	{ IIDCGROUP_ALU, &viewiidcusb::update_properties_alu, "alu" },
	{ IIDCGROUP_IMAGEINFORMATION, &viewiidcusb::update_properties_framebundle, "framebundle" },
	{ IIDCGROUP_SEQUENTIALTRIGGER, &viewiidcusb::update_properties_sequentialtrigger, "sequentialtrigger" },
	{ IIDCGROUP_SYSTEM, &viewiidcusb::update_properties_system, "system" },
	{ IIDCGROUP_DIAGNOSTIC, &viewiidcusb::update_properties_diagnostic, "diagnostic" },
	{ IIDCGROUP_SYNCHRONOUSTIMING | IIDCGROUP_EXPOSURE, &viewiidcusb::update_properties_synchronoustiming,
	  "synchronoustiming" },
	{ IIDCGROUP_IMAGEINFORMATION, &viewiidcusb::update_properties_imageinformation, "imageinformation" },
	{ IIDCGROUP_IMAGEINFORMATION, &viewiidcusb::update_properties_recordinfo, "recordinfo" },
	{ 0, nullptr, nullptr },
};

// The table's row order matters because refreshes read each other's properties: the synchronous
// timing row reads the exposure time and the binning, so it stands after the exposure and readout
// area rows. A new row has to come after the rows whose values it uses and before the null row
// that closes the table.
int viewiidcusb::on_update_properties()
{
	return run_grouporder(*this, viewiidcusb_grouporder);
}

// Hands a write to the setter of the property's group and, only when that setter accepts it,
// passes the same value on to viewgrab. Sensitivity and EM-gain warning writes are still
// dispatched here although the refresh table has no rows for them.
int viewiidcusb::on_set_propertyvalue(zelo_property *p, int option, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	int r;
	// The whole group word is compared, not single bits, so a property whose word combined two
	// groups would match no case and end in the default branch.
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
	case IIDCGROUP_SEQUENTIALTRIGGER:
		r = set_propertyvalue_sequentialtrigger(p, value);
		break;
	default:
		// The back-focus stage among them: the USB cameras have none.
		return ZELOERR_UNREACH;
	}
	// A negative result returns before viewgrab sees the value, so a write refused by the group's
	// setter goes no further. Zero and positive results both count as accepted.
	if (r < 0)
		return r;
	return viewgrab::on_set_propertyvalue(p, option, value);
}

/*
 * Exposure and output trigger.
 */

int viewiidcusb::update_properties_exposure(int values, int attributes)
{
	// The base class sets up the exposure range first, and the rest of the method narrows or moves
	// it with the model's timing object. A values-only refresh, or a model without that object,
	// keeps the base result as it is.
	const int result = viewiidc::update_properties_exposure(values, attributes);
	if (timing == nullptr || !attributes)
		return result;
	const bool copies = opt_splitview_handling && has_viewcopies();
	const bool splitview = is_sensormode_splitview() != 0;
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	// With split-view copies the range is worked out on the copy in use, and the exposure property
	// itself takes it over at the end. Without copies both are the same property.
	zelo_property *inuse = copies ? viewcopy_inuse(IIDCCOPY_EXPOSURETIME) : exposure;
	if (inuse == nullptr)
		return result;
	// The current limits are the starting point, so a product family that none of the branches
	// below handles writes its own range back unchanged.
	const double oldmin = inuse->get_valuemin();
	double min = oldmin, max = inuse->get_valuemax(), step = inuse->get_valuestep(), def = inuse->get_valuedefault();
	uint32_t attr = inuse->get_attribute();
	int speed = 1;
	m_grabber->iidc_getscanspeed(speed);
	const double m = timing->get_clipped_minimum_exposuretime(speed);
	const bool I = is_triggersource_internal() || is_triggermode_start();

	// Family 30910 has three lower limits. In line-time mode it is the horizontal step, or the old
	// minimum if the step is not positive. With an external trigger, or with the shortest exposure
	// disabled, it is m. Otherwise it is the smaller of m and the grabber's readout time: m = 0.02
	// and a readout of 0.01 give 0.01, and a failed readout query gives m.
	if (productfamily == 30910) {
		if (minexposure_is_linetime && is_exposuretime_effective()) {
			const double line = timing->get_horizontalstep(speed);
			min = line > 0 ? line : oldmin;
		} else if (!I || shortestexposure_disabled) {
			min = m;
		} else {
			double readout = 0;
			if (m_grabber->get_zeloprop_value(ZELO_IDPROP_TIMINGREADOUTTIME, readout) >= 0)
				min = m < readout ? m : readout;
			else
				min = m;
		}
	} else if (productfamily == 57813) {
		// For this family the default becomes m either way, but the lower limit moves only when
		// frames are triggered from outside. With the internal source or start trigger the minimum
		// from the base class stays.
		if (I) {
			def = m;
		} else {
			min = m;
			def = m;
		}
	}

	zelo_property *handling = prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
	// The two halves of the split view can hold different exposure times, ea and eb. Whether they
	// may stay different depends on the internal trigger handling, which counts only while that
	// property is effective.
	if (productfamily == 30910 && splitview && copies && effective(handling)) {
		double ea = 0, eb = 0;
		get_propertyvalue_multiple_exposuretime(ea, 1);
		get_propertyvalue_multiple_exposuretime(eb, 2);
		zelo_property *both = viewcopy(IIDCCOPY_EXPOSURETIME, 1);
		if (handling->get_value(0) != 7) {
			// c is the smallest of ea, eb and m: with ea = 0.03, eb = 0.02 and m = 0.05 it is
			// 0.02. Both halves and all four property copies then take this one value.
			const double c = eb > ea ? (m < ea ? m : ea) : eb > m ? m : eb;
			if (ea != eb) {
				set_propertyvalue_multiple_exposuretime(c, 1);
				set_propertyvalue_multiple_exposuretime(c, 2);
			}
			for (int k = 0; k < 4; k++) {
				zelo_property *q = viewcopy(IIDCCOPY_EXPOSURETIME, k);
				if (q != nullptr)
					q->set_value(c, 0, 1);
			}
			if (both != nullptr)
				both->set_multiprop_viewindependent(1);
			// With a common exposure the range ends at m, and the per-view attribute is dropped
			// since the views no longer have values of their own.
			max = def = m;
			attr &= ~ZPROP_ATTR_HASVIEW;
		} else {
			// Handling 7 keeps the halves separate. Each one below m is raised to m by itself, and
			// a half already at or above m is not touched.
			if (ea < m)
				set_propertyvalue_multiple_exposuretime(m, 1);
			if (eb < m)
				set_propertyvalue_multiple_exposuretime(m, 2);
			if (both != nullptr)
				both->set_multiprop_viewindependent(ea == eb ? 1 : 0);
			min = m;
		}
	}

	// With exposure control 1 the range closes to a single value: an old minimum of 0.001 and a
	// new one of 0.002 give a range of 0.002 to 0.002. If the old minimum is already as high as
	// the new one, the method returns 0 before it writes any range.
	if (readable_is(ZELO_IDPROP_EXPOSURETIMECONTROL, 1)) {
		if (oldmin >= min)
			return 0;
		max = def = min;
	}
	inuse->set_attribute((int)attr);
	inuse->support_range(min, max, step);
	inuse->set_valuedefault(def);
	inuse->set_effective(is_exposuretime_effective());
	if (splitview && copies) {
		// Copies 2 and 3 get the same range, default and effectiveness as the copy in use, but
		// never the per-view attribute, whatever the copy in use carries.
		for (int k = 2; k < 4; k++) {
			zelo_property *q = viewcopy(IIDCCOPY_EXPOSURETIME, k);
			if (q == nullptr)
				continue;
			q->set_attribute((int)(attr & ~ZPROP_ATTR_HASVIEW));
			q->support_range(min, max, step);
			q->set_valuedefault(def);
			q->set_effective(is_exposuretime_effective());
		}
	}
	if (copies && exposure != nullptr && exposure != inuse)
		exposure->copy_attributes(inuse, 1);
	return result;
}

int viewiidcusb::update_properties_outputtrigger(int values, int attributes)
{
	return viewiidc::update_properties_outputtrigger(values, attributes);
}

int viewiidcusb::set_propertyvalue_outputtrigger(zelo_property *p, double v)
{
	return viewiidc::set_propertyvalue_outputtrigger(p, v);
}

/*
 * The capture mode and the slide-scanner focus.
 */

int viewiidcusb::update_properties_alu(int values, int attributes)
{
	// Builds the offered capture modes first and then calls the calibration and focus helpers. The
	// order matters: the focus helper reads the capture mode to decide which of its properties are
	// effective. Defect correction and the calibration capabilities are read from the camera only
	// while it is being opened.
	if (!values && !attributes)
		return 1;
	zelo_property *defect = prop(ZELO_IDPROP_DEFECTCORRECTMODE);
	if (m_opening && attributes && defect != nullptr) {
		int support = 0;
		// Sensor category 7 is left out even if its support bit is set, so for those sensors this
		// method sets up no defect mode.
		if (m_grabber->iidc_getsupportimagecorrect(support) >= 0 && sensor_category != 7 && (support & 0x1)) {
			static const int modes[] = { 1, 2 };
			defect->reset_support();
			defect->support_modearray(modes, 2);
			defect->set_attribute(0x30000);
			defect->set_valuedefault(opt_pixelcorrection_off ? 1 : 2);
		}
	}
	// The top bit of the correction word alone decides the mode: 0x80000000 gives 2, while
	// 0x00800000 gives 1. If the read fails, the property keeps its value.
	if (m_opening && values && readable(defect)) {
		int word = 0;
		if (m_grabber->iidc_getimagecorrect(word) >= 0)
			defect->set_value((word & (int)0x80000000) ? 2 : 1, 0, 1);
	}
	// A model with neither calibration nor focus ends here and gets no capture mode list, so the
	// code below may assume that at least one of the three is supported.
	if (!dark_supported && !shading_supported && !vxq_supported)
		return 1;
	if (m_opening) {
		// The camera says what its calibrations can do; a word without
		// any of those bits leaves what the model setup chose.
		uint32_t word = 0;
		// The comparison passes only if one of the top five bits is set, and the mask then keeps
		// just those. 0x18000123 is stored as 0x18000000, while 0x07FFFFFF or a failed read leaves
		// dark_caps as it was.
		if (dark_supported && m_grabber->iidc_regread(0x1190, word) >= 0 && word > 0x7FFFFFF)
			dark_caps = (int32_t)(word & 0xF8000000u);
		word = 0;
		if (shading_supported && m_grabber->iidc_regread(0x1198, word) >= 0 && word > 0x7FFFFFF)
			shading_caps = (int32_t)(word & 0xF8000000u);
	}

	zelo_property *capture = prop(ZELO_IDPROP_CAPTUREMODE);
	zelo_property *status = prop(ZELO_IDPROP_CAMERASTATUSCALIBRATION);
	if (attributes && capture != nullptr) {
		array_long list;
		// Mode 1 is in the list in every case, so the property is never without a valid mode. The
		// others need an area sensor mode that is not 15, and mode 7 also needs binning 1, which
		// is why a binning write raises this group again.
		list.append(1);
		if (is_tavo_sensormode_area() && !readable_is(ZELO_IDPROP_SENSORMODE, 15)) {
			if (is_tavo_bgs_writable())
				list.append(2);
			if (is_tavo_shs_writable())
				list.append(3);
			if (vxq_supported) {
				list.append(6);
				if (value_of(ZELO_IDPROP_BINNING, 1) == 1)
					list.append(7);
			}
		}
		capture->reset_support();
		capture->support_modearray(list);
		// The property is writable only when there is something to choose. With mode 1 alone it
		// stays readable but refuses writes.
		capture->set_attribute(list.count() > 1 ? 0x30000 : 0x10000);
		capture->set_attribute_busylocked();
		if (m_opening) {
			capture->set_value(1, 0, 1);
			if (status != nullptr) {
				static const int modes[] = { 1, 2 };
				status->reset_support();
				status->support_modearray(modes, 2);
				status->set_attribute(0x10000);
			}
		}
	}
	// Opening starts from normal capture, with the calibration status at 2. Later refreshes leave
	// both values alone, so they do not disturb a mode chosen in the meantime.
	if (m_opening && values) {
		if (writable(capture))
			capture->set_value(1, 0, 1);
		if (readable(status))
			status->set_value(2, 0, 1);
	}
	// The status has a meaning only during dark or shading calibration, so it is effective in
	// capture modes 2 and 3 and in no other.
	if (readable(status))
		status->set_effective(readable_is(ZELO_IDPROP_CAPTUREMODE, 2) || readable_is(ZELO_IDPROP_CAPTUREMODE, 3));
	update_properties_alu__calibration(values, attributes);
	if (vxq_supported)
		return update_properties_alu__vxqfocus(values, attributes);
	return 1;
}

/*
 * The dark and shading calibration properties over the calibration model.
 */

namespace {

/* A list-valued property from an accessor's list (writable per `area`). */
void listprop(zelo_property *p, int attr, const array_long *list, bool area)
{
	// A missing property or list is skipped, so callers can pass what prop() returned without
	// testing it. The old support is cleared before the new list goes in, and outside area mode
	// the property stays readable but loses its writable bit.
	if (p == nullptr || list == nullptr)
		return;
	p->reset_support();
	p->support_modearray(*list);
	p->set_attribute(attr);
	if (!area)
		p->remove_attribute(ZPROP_ATTR_WRITABLE);
}

/* A ranged property from an accessor's range. */
void rangeprop(zelo_property *p, int attr, int min, int max, int step, int def, bool area)
{
	if (p == nullptr)
		return;
	p->reset_support();
	// The attribute word first: it replaces the range bits the range sets.
	p->set_attribute(attr);
	p->support_longrange(min, max, step);
	p->set_valuedefault(def);
	// Removing the bit after the range is set leaves limits and default readable while writes are
	// refused outside area mode.
	if (!area)
		p->remove_attribute(ZPROP_ATTR_WRITABLE);
}

/* On/off or a mode pair, writable only when both are offered. */
void modeprop(zelo_property *p, int second, int modes, bool area)
{
	if (p == nullptr)
		return;
	// Mode 1 is offered in any case and the second one only when modes is 3, meaning both bits are
	// set. The calibration method passes 3 as its second mode and so gets the pair 1 and 3.
	const int list[] = { 1, second };
	p->reset_support();
	p->support_modearray(list, modes == 3 ? 2 : 1);
	p->set_attribute(modes == 3 && area ? 0x30000 : 0x10000);
}

} // namespace

int viewiidcusb::update_properties_alu__calibration(int values, int attributes)
{
	// The method works in three steps: ranges and lists from the accessors, then current values,
	// then effectiveness. The last step runs on every call, whatever the flags. support starts at
	// zero, so both attribute blocks are skipped if the query sets no bits.
	int support = 0;
	get_support_imageop(support);
	const bool area = is_tavo_sensormode_area() != 0;
	const bool macro = readable_is(ZELO_IDPROP_SENSORMODE, 15) != 0;
	zelo_property *subtract = prop(ZELO_IDPROP_SUBTRACT), *offset = prop(ZELO_IDPROP_SUBTRACTOFFSET),
		      *page = prop(ZELO_IDPROP_SUBTRACTIMAGEMEMORY), *samples = prop(ZELO_IDPROP_DARKCALIBSAMPLES),
		      *store = prop(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY);
	zelo_property *shading = prop(ZELO_IDPROP_SHADINGCORRECTION), *spage = prop(ZELO_IDPROP_SHADINGDATAMEMORY),
		      *method = prop(ZELO_IDPROP_SHADINGCALIBMETHOD), *target = prop(ZELO_IDPROP_SHADINGCALIBTARGET),
		      *ssamples = prop(ZELO_IDPROP_SHADINGCALIBSAMPLES),
		      *sstore = prop(ZELO_IDPROP_STORESHADINGDATATOMEMORY);
	int attr = 0, min = 0, max = 0, step = 0, def = 0, modes = 0, v = 0;
	const array_long *list = nullptr;

	// Bit 0x10 covers the dark subtraction properties and bit 0x20 the shading ones. Within a
	// block each accessor decides for its own property, and one that answers no leaves that
	// property as it stood.
	if (attributes && (support & 0x10)) {
		if (get_support_tavo_bgc(modes))
			modeprop(subtract, 2, modes, area);
		if (get_propattr_tavo_bgp(attr, list))
			listprop(page, attr, list, area);
		if (get_propattr_tavo_bgo(attr, min, max, step, def))
			rangeprop(offset, attr, min, max, step, def, area);
		// The sample count is a list when the calibration data is present in form 1 and a range
		// otherwise. If the list accessor answers no, the range is tried as well. The shading
		// samples below follow the same pattern.
		if (dark_datapresent == 1 ? get_propattr_tavo_bgn(attr, list) != 0 : false)
			listprop(samples, attr, list, area);
		else if (get_propattr_tavo_bgn(attr, min, max, step, def))
			rangeprop(samples, attr, min, max, step, def, area);
		if (get_propattr_tavo_bgd(attr, list))
			listprop(store, attr, list, area);
	}
	if (attributes && (support & 0x20)) {
		if (get_support_tavo_shc(modes))
			modeprop(shading, 2, modes, area);
		if (get_propattr_tavo_shp(attr, list))
			listprop(spage, attr, list, area);
		if (is_support_tavo_shc_method())
			modeprop(method, 3, 3, area);
		if (get_propattr_tavo_shc_target(attr, min, max, step, def))
			rangeprop(target, attr, min, max, step, def, area);
		if (shading_datapresent == 1 ? get_propattr_tavo_shn(attr, list) != 0 : false)
			listprop(ssamples, attr, list, area);
		else if (get_propattr_tavo_shn(attr, min, max, step, def))
			rangeprop(ssamples, attr, min, max, step, def, area);
		if (get_propattr_tavo_shd(attr, list))
			listprop(sstore, attr, list, area);
	}

	if (values) {
		// The memory pages are read only while opening. Later refreshes keep the page held by the
		// property.
		if (m_opening) {
			if (readable(page) && get_propvalue_tavo_bgp(v))
				page->set_value(v, 0, 1);
			if (readable(spage) && get_propvalue_tavo_shp(v))
				spage->set_value(v, 0, 1);
		}
		// Outside area mode the switch shows 1 without asking the accessor, and a failed accessor
		// also gives 1. The numeric properties further down keep their old value on failure
		// instead.
		if (readable(subtract))
			subtract->set_value(area && get_propvalue_tavo_bgc(v) ? v : 1, 0, 1);
		if (readable(shading))
			shading->set_value(area && get_propvalue_tavo_shc(v) ? v : 1, 0, 1);
		if (readable(offset) && get_propvalue_tavo_bgo(v))
			offset->set_value(v, 0, 1);
		if (readable(samples) && get_propvalue_tavo_bgn(v))
			samples->set_value(v, 0, 1);
		if (readable(method) && get_propvalue_tavo_shc_method(v))
			method->set_value(v, 0, 1);
		if (readable(target) && get_propvalue_tavo_shc_target(v))
			target->set_value(v, 0, 1);
		if (readable(ssamples) && get_propvalue_tavo_shn(v))
			ssamples->set_value(v, 0, 1);
	}

	// Effectiveness follows the switches and the sensor mode.
	const bool darkon = readable_is(ZELO_IDPROP_SUBTRACT, 2) != 0;
	// The switch is read back after the values above were written, so effectiveness follows the
	// new state and not the one before this refresh.
	zelo_property *all[] = { subtract, page, offset, samples, store, shading, spage, method, target, ssamples, sstore };
	for (zelo_property *p : all) {
		if (!readable(p))
			continue;
		// Sensor mode 15 inhibits all of these properties on any refresh, but the inhibit is
		// lifted only when attributes are refreshed. Leaving mode 15 therefore needs an attribute
		// pass before the properties can be used again.
		if (macro) {
			p->set_inhibit(1);
			p->set_effective(0);
		} else if (attributes) {
			p->set_inhibit(0);
		}
	}
	if (!macro) {
		// Offset and sample count matter only while subtraction is on. The two store properties
		// wait for a finished calibration of their own kind, since before that there is no new
		// result to store. The shading target applies only with method 3.
		if (readable(offset))
			offset->set_effective(area && darkon);
		if (readable(samples))
			samples->set_effective(area && darkon);
		if (readable(store))
			store->set_effective(area && m_dark_calib_done);
		if (readable(sstore))
			sstore->set_effective(area && m_shading_calib_done);
		if (readable(target))
			target->set_effective(readable_is(ZELO_IDPROP_SHADINGCALIBMETHOD, 3));
	}
	return 1;
}

int viewiidcusb::update_properties_alu__vxqfocus(int values, int attributes)
{
	// Sets up the focus properties from the vxq members. The capture mode must be up to date
	// before this runs, which is why update_properties_alu calls it last.
	zelo_property *mode = prop(ZELO_IDPROP_VXQFOCUSMODE);
	zelo_property *vardata = prop(ZELO_IDPROP_VXQFOCUSVARDATA);
	zelo_property *getf = prop(ZELO_IDPROP_VXQFOCUSGETFNUM);
	zelo_property *outf = prop(ZELO_IDPROP_VXQFOCUSOUTFNUM);
	const bool macro = readable_is(ZELO_IDPROP_SENSORMODE, 15) != 0;
	const double capture = value_of(ZELO_IDPROP_CAPTUREMODE, 1);
	if (attributes) {
		if (mode != nullptr) {
			static const int modes[] = { 1, 2 };
			mode->reset_support();
			mode->support_modearray(modes, 2);
		}
		if (vardata != nullptr) {
			static const int kinds[] = { 1, 2, 3 };
			vardata->reset_support();
			vardata->support_modearray(kinds, 3);
		}
		// The attribute word goes in before the number ranges below are set, because setting it
		// afterwards would replace the range bits.
		for (zelo_property *q : { mode, vardata, getf, outf })
			if (q != nullptr)
				q->set_attribute(macro ? 0x10000 : 0x30000);
		// The choice is read from the property, not from vxq_vardata. The setter stores the new
		// value in the property before it raises the groups, so the refresh that follows sees it.
		const bool fixed = vardata != nullptr && vardata->get_value(0) == 1;
		if (getf != nullptr && outf != nullptr) {
			if (fixed) {
				// One frame in, one value out: nothing to choose.
				for (zelo_property *q : { getf, outf }) {
					q->reset_support();
					q->support_longrange(1, 1, 1);
					q->set_valuedefault(1);
					q->remove_attribute(ZPROP_ATTR_WRITABLE);
				}
			} else {
				getf->reset_support();
				getf->support_longrange(vxq_getfnum_min, vxq_getfnum_max, 1);
				getf->set_valuedefault(vxq_getfnum_min);
				// The output count may not exceed the number of frames taken in: vxq_getfnum = 5
				// with a minimum of 1 allows 1 to 5. If no frame count is set yet, the range
				// shrinks to the minimum alone.
				const int top = vxq_getfnum < 1 ? vxq_outfnum_min : vxq_getfnum;
				outf->reset_support();
				outf->support_longrange(vxq_outfnum_min, top, 1);
				outf->set_valuedefault(vxq_outfnum_min);
				getf->set_attribute_busylocked();
				outf->set_attribute_busylocked();
			}
		}
		if (macro) {
			for (zelo_property *q : { mode, vardata, getf, outf })
				if (q != nullptr)
					q->set_effective(0);
		} else {
			// Mode and data kind apply to both focus captures, 6 and 7, while the output count has
			// a use only in 7, the one that goes on to deliver images.
			const bool focus = capture == 6 || capture == 7;
			if (mode != nullptr)
				mode->set_effective(focus);
			if (vardata != nullptr)
				vardata->set_effective(focus);
			if (outf != nullptr)
				outf->set_effective(capture == 7);
		}
	}
	if (values) {
		if (mode != nullptr)
			mode->set_value(vxq_fine ? 2 : 1, 0, 1);
		// The member counts from 0 and the property from 1, so 0, 1 and 2 show as 1, 2 and 3. The
		// setter maps them the other way round.
		if (vardata != nullptr)
			vardata->set_value(vxq_vardata == 1 ? 2 : vxq_vardata == 2 ? 3 : 1, 0, 1);
		if (getf != nullptr)
			getf->set_value(getf->get_userset_lastvalue() >= 1 ? getf->get_userset_lastvalue() : vxq_getfnum, 0, 1);
		if (outf != nullptr)
			outf->set_value(outf->get_userset_lastvalue() >= 1 ? outf->get_userset_lastvalue() : vxq_outfnum, 0, 1);
	}
	return 1;
}

// Takes out the four focus properties, whose state is kept in members of this class, and leaves
// every other write of the group to the base class.
int viewiidcusb::set_propertyvalue_alu(zelo_property *p, double value)
{
	if (p != nullptr) {
		switch (p->get_id()) {
		case ZELO_IDPROP_VXQFOCUSMODE:
		case ZELO_IDPROP_VXQFOCUSVARDATA:
		case ZELO_IDPROP_VXQFOCUSGETFNUM:
		case ZELO_IDPROP_VXQFOCUSOUTFNUM:
			return set_propertyvalue_alu__vxqfocus(p, value);
		default:
			break;
		}
	}
	return viewiidc::set_propertyvalue_alu(p, value);
}

// Checks the value against the offered range and updates the vxq members. The camera's focus
// register is not written here: the members reach it when iidc_writereg__vxq_focusmode packs them
// into one word.
int viewiidcusb::set_propertyvalue_alu__vxqfocus(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	zelo_property *getf = prop(ZELO_IDPROP_VXQFOCUSGETFNUM);
	zelo_property *outf = prop(ZELO_IDPROP_VXQFOCUSOUTFNUM);
	// These are the counts last set by the user, which can differ from the members in use. They
	// let a count come back after it was forced to 1 or cut down.
	const double lastget = getf != nullptr ? getf->get_userset_lastvalue() : 0;
	const double lastout = outf != nullptr ? outf->get_userset_lastvalue() : 0;
	switch (p->get_id()) {
	case ZELO_IDPROP_VXQFOCUSMODE:
		vxq_fine = v != 1 ? 1 : 0;
		break;
	case ZELO_IDPROP_VXQFOCUSVARDATA:
		// Kind 1 forces both counts to 1 but does not touch the remembered ones. Going back to 2
		// or 3 restores them, with the output count held to the frame count: remembered values of
		// 8 and 10 give 8 and 8.
		if (v == 1) {
			vxq_vardata = 0;
			vxq_getfnum = vxq_outfnum = 1;
		} else {
			vxq_vardata = v == 3 ? 2 : 1;
			if (lastget > 0)
				vxq_getfnum = (int)lastget;
			if (lastout > 0)
				vxq_outfnum = (int)(lastout < vxq_getfnum ? lastout : vxq_getfnum);
		}
		break;
	case ZELO_IDPROP_VXQFOCUSGETFNUM:
		// The output count follows the frame count but remembers what the user asked for. With a
		// remembered output of 6, a frame count of 4 cuts the output to 4, and a later frame count
		// of 8 brings it back to 6.
		vxq_getfnum = (int)v;
		if (v < lastout)
			vxq_outfnum = (int)v;
		else if (lastout > 0)
			vxq_outfnum = (int)lastout;
		p->set_userset_lastvalue(v, 0);
		break;
	case ZELO_IDPROP_VXQFOCUSOUTFNUM:
		// No clamp is needed here, since is_support has already compared the value with the range
		// whose top the last attribute refresh took from the frame count.
		vxq_outfnum = (int)v;
		p->set_userset_lastvalue(v, 0);
		break;
	default:
		return ZELOERR_UNREACH;
	}
	p->set_value(v, 0, 1);
	if (p->get_id() == ZELO_IDPROP_VXQFOCUSVARDATA)
		update_iidctrigger(1);
	raise_groups(0x41000, 0x41000);
	return 1;
}

// Packs the focus state into the one register word. With active 1, fine 1, data kind 2, imaging 0,
// 5 frames in and 3 out the word is 0x92000503. As nothing is masked, the members must stay within
// their fields: an output count of 256 would change the frame count bits.
int viewiidcusb::iidc_writereg__vxq_focusmode(int preset)
{
	// Each field shifted to its place, unmasked, as the camera takes it.
	const uint32_t word = (uint32_t)vxq_active << 31 | (uint32_t)vxq_fine << 28 | (uint32_t)vxq_vardata << 24 |
			      (uint32_t)vxq_imaging << 23 | (uint32_t)vxq_getfnum << 8 | (uint32_t)vxq_outfnum;
	// Both paths use the same address and word. A nonzero preset hands them to iidc_regpreset, and
	// zero writes the register directly.
	if (preset)
		return m_grabber->iidc_regpreset(0xF0F10100u, word);
	return m_grabber->iidc_regwrite(0xF0F10100u, word);
}

/*
 * Synchronous timing.
 */

int viewiidcusb::update_properties_synchronoustiming(int values, int attributes)
{
	// The base refresh comes first and its result is not used. What follows replaces the trigger
	// and exposure timings with figures computed by the timing object from a snapshot of the
	// current properties.
	viewiidc::update_properties_synchronoustiming(values, attributes);
	if (timing == nullptr || (!values && !attributes))
		return 1;
	IIDCUSB_PROPERTY snapshot = {};
	getpropertyparam(&snapshot);
	int hpos = 0, vpos = 0, hsize = 0, vsize = 0, bh = 1, bv = 1;
	// If the subarray cannot be worked out there is no area to compute a readout for. The method
	// returns 0 and leaves what the base class has set.
	if (!property2subarrayparam(hpos, vpos, hsize, vsize))
		return 0;
	get_binning(bh, bv);
	// The timing object is given the area in unbinned pixels: a width of 1024 at 2x2 binning is
	// passed as 2048.
	hpos *= bh;
	hsize *= bh;
	vpos *= bv;
	vsize *= bv;
	// Two readout times are in play. This one comes from the timing object and enters the delay
	// and the trigger interval, while r is the published readout property and serves as a lower
	// bound for intervals.
	const double readout = timing->get_sensor_readout(snapshot, hpos, hsize, vpos, vsize);
	const double r = value_of(ZELO_IDPROP_TIMINGREADOUTTIME, 0);
	const double inv = timing->get_invalidexposureperiod(snapshot, readout);
	zelo_property *invalid = prop(ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD);
	zelo_property *delay = prop(ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY);
	zelo_property *interval = prop(ZELO_IDPROP_INTERNALFRAMEINTERVAL);
	zelo_property *mininterval = prop(ZELO_IDPROP_TIMINGMINTRIGGERINTERVAL);
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	double min = 0, max = 0, step = 0, def = 0;
	if (attributes) {
		// The grabber is asked only whether it knows the property. The range itself comes from the
		// timing object.
		if (invalid != nullptr &&
		    m_grabber->get_zeloprop_attr(ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD, min, max, step, def) >= 0) {
			invalid->set_attribute(0x14000);
			double lo = 0, hi = 0, st = 0;
			timing->get_invalidexposureperiod_range(snapshot, lo, hi, st);
			invalid->support_range(lo, hi, st);
		}
		if (delay != nullptr &&
		    m_grabber->get_zeloprop_attr(ZELO_IDPROP_TIMINGGLOBALEXPOSUREDELAY, min, max, step, def) >= 0) {
			// The upper limit is the readout plus the longest invalid period, because the delay
			// computed below can be the readout plus the invalid period. The lower limit is the
			// grabber's.
			double lo = 0, hi = 0, st = 0;
			timing->get_invalidexposureperiod_range(snapshot, lo, hi, st);
			delay->set_attribute(0x14000);
			delay->support_range(min, readout + hi);
		}
		// Frames cannot follow each other faster than they are read out, so both limits are raised
		// to at least r. A range of 0.005 to 10 with r = 0.01 becomes 0.01 to 10.
		if (interval != nullptr) {
			const double lo = interval->get_valuemin(), hi = interval->get_valuemax();
			interval->support_range(r > lo ? r : lo, r > hi ? r : hi, interval->get_valuestep());
		}
	}
	if (values) {
		if (readable(invalid))
			invalid->set_value(inv, 0, 1);
		if (readable(delay)) {
			// Picks between two delays. Shutter mode 1 gives the invalid period alone. Where the
			// global exposure trigger applies, only its setting 3 adds the readout. In the
			// remaining case an exposure longer than the readout adds it. With a readout of 0.01
			// and an invalid period of 0.0001 the results are 0.0001 or 0.0101.
			bool plain;
			if (readable_is(ZELO_IDPROP_SHUTTERMODE, 1))
				plain = true;
			else if (is_trigger_globalexposure_effective())
				plain = !readable_is(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE, 3);
			else
				plain = effective(exposure) && exposure->get_value(0) <= readout;
			delay->set_value(plain ? inv : readout + inv, 0, 1);
		}
		if (readable(mininterval)) {
			// The interval stays 0 when the camera is not waiting for outside triggers, and then
			// neither the lower bound nor the margin is applied.
			double t = 0;
			if (!(is_triggersource_internal() || is_triggermode_start())) {
				zelo_property *count = prop(ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT);
				const double n = effective(count) ? count->get_value(0) : 1;
				const double e = exposure != nullptr ? exposure->get_value(0) : 0;
				const double active = value_of(ZELO_IDPROP_TRIGGERACTIVE, 0);
				if (active == 1) {
					// In trigger mode 8 one trigger yields n frames, and the longer of exposure
					// and readout repeats. In milliseconds, with readout 10, invalid period 1 and
					// n = 3, an exposure of 4 gives 1 + 4 + 30 = 35, and an exposure of 20 gives
					// 60 + 1 + 10 = 71.
					if (readable_is(ZELO_IDPROP_TRIGGERMODE, 8))
						t = e <= readout ? inv + e + readout * n : e * n + inv + readout;
					else
						t = readout + inv + e;
				} else if (active == 2) {
					// Here the timing object's minimum level exposure takes the place of the
					// exposure property, so the set exposure time has no influence on this result.
					const double speed = value_of(ZELO_IDPROP_READOUTSPEED, 1);
					t = readout + inv + timing->get_minimumexposuretime_level(speed);
				} else {
					t = readout + inv;
				}
				// The interval can never be shorter than reading out all n frames: 12 ms with n =
				// 3 and r = 10 ms is raised to 30. The margin is added afterwards, so it comes on
				// top of this bound as well.
				if (t < n * r)
					t = n * r;
				t += triggerblanking_margin;
			}
			mininterval->set_value(t, 0, 1);
		}
	}
	return 1;
}

/*
 * Frame bundle and image information.
 */

int viewiidcusb::is_framebundle_effective()
{
	// Only bundle method 5 has the rule below, which accepts a bundle when the area in use is
	// small enough. Other methods use the base class's answer, and a missing subarray property
	// counts as not effective.
	if (framebundle_method != 5)
		return viewiidc::is_framebundle_effective();
	zelo_property *hs = prop(ZELO_IDPROP_SUBARRAYHSIZE), *vp = prop(ZELO_IDPROP_SUBARRAYVPOS),
		      *vs = prop(ZELO_IDPROP_SUBARRAYVSIZE), *speed = prop(ZELO_IDPROP_READOUTSPEED);
	if (hs == nullptr || vp == nullptr || vs == nullptr)
		return 0;
	double width, vpos, height;
	// With the subarray off its position and size values do not describe the area read out, so the
	// full sensor is taken from the limits of the same properties.
	if (readable_is(ZELO_IDPROP_SUBARRAYMODE, 2)) {
		width = hs->get_value(0);
		vpos = vp->get_value(0);
		height = vs->get_value(0);
	} else {
		width = hs->get_valuemax();
		vpos = vp->get_valuemin();
		height = vs->get_valuemax();
	}
	// At the highest speed, binning or a narrow area is enough and the height no longer matters.
	// On a sensor 2048 pixels wide, the area may be up to 512 wide.
	if (speed != nullptr && speed->get_value(0) >= speed->get_valuemax() &&
	    (value_of(ZELO_IDPROP_BINNING, 1) > 1 || sensorwidth_bin1 >= 4 * width))
		return 1;
	// The halves are read from the centre row outwards: the longer part
	// decides.
	const double upper = vpos < centre_row ? (vpos + height < centre_row ? height : centre_row - vpos) : 0;
	// An area from row 924 with 300 rows has 100 above the centre and 200 below, so 200 counts. On
	// a sensor of 2048 rows the limit is 512 rows in the longer part: this area passes, and the
	// full height with 1024 in each half does not. An area starting at or below the centre row
	// counts with its whole height.
	const double lower = height - upper;
	const double part = upper > lower ? upper : lower;
	return sensorheight_bin1 / 2.0 >= 2 * part ? 1 : 0;
}

int viewiidcusb::set_propertyvalue_framebundle(zelo_property *p, double v)
{
	return viewiidc::set_propertyvalue_framebundle(p, v);
}

int viewiidcusb::set_propertyvalue_imageinformation(zelo_property *p, double v)
{
	return viewiidc::set_propertyvalue_imageinformation(p, v);
}

int viewiidcusb::set_propertyvalue_sensormode(zelo_property *p, int option, double v)
{
	// The base class makes the change first. Only an accepted shutter mode write applies the pixel
	// type and subarray again; other sensor mode properties do not.
	const int r = viewiidc::set_propertyvalue_sensormode(p, option, v);
	if (r >= 0 && p != nullptr && p->get_id() == ZELO_IDPROP_SHUTTERMODE)
		reflect_imageinformation();
	return r;
}

int viewiidcusb::set_propertyvalue_readoutspeed(zelo_property *p, double v)
{
	const int r = viewiidc::set_propertyvalue_readoutspeed(p, v);
	if (r >= 0 && p != nullptr && p->get_id() == ZELO_IDPROP_READOUTSPEED)
		reflect_imageinformation();
	return r;
}

int viewiidcusb::set_propertyvalue_readoutarea(zelo_property *p, int option, double v)
{
	const int r = viewiidc::set_propertyvalue_readoutarea(p, option, v);
	// Binning is the one property of this group that sets the image information again. The
	// subarray mode written by reflect_imageinformation does not match this test, so the call does
	// not come back round.
	if (r >= 0 && p != nullptr && p->get_id() == ZELO_IDPROP_BINNING) {
		reflect_imageinformation();
		// The capture modes offered depend on the binning.
		if (vxq_supported)
			raise_groups(IIDCGROUP_ALU, IIDCGROUP_ALU);
	}
	return r;
}

int viewiidcusb::reflect_imageinformation()
{
	zelo_property *pixeltype = prop(ZELO_IDPROP_IMAGEPIXELTYPE);
	// Writes the current pixel type and subarray mode again after a change of shutter mode, speed
	// or binning. update_capabilities is called before the capability test, so the type is not
	// checked against the state from before the change. A property that is not writable is
	// skipped.
	if (writable(pixeltype)) {
		update_capabilities();
		const int type = (int)pixeltype->get_value(0);
		// Maps the pixel type to its capability bit. A type missing from this list gives 0 and is
		// not written again, and neither is one the camera does not offer at present.
		const uint32_t bit = type == 1 ? 0x1 : type == 2 ? 0x2 : type == 33 ? 0x40000 : type == 34 ? 0x100000
										    : type == 0x2000000 ? 0x2000000 : 0;
		if (bit != 0 && (pixeltype_capability & bit))
			set_propertyvalue_imageinformation(pixeltype, type);
	}
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	if (writable(mode)) {
		// Switches to the other mode and back, so that two real changes go through the setter and
		// the mode ends as it began: 1 goes to 2 and returns to 1. Both writes are needed, or the
		// user's choice would be lost.
		const double current = mode->get_value(0);
		set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, current == 1 ? 2 : 1, 0, 1);
		set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, current, 0, 1);
	}
	return 1;
}

/*
 * Buffer-filled time and the camera defaults.
 */

double viewiidcusb::get_estimated_bufferfilled()
{
	// Returns the estimate in seconds, with 0 standing for no estimate: in frame bundle mode 2,
	// and in any capture mode other than normal.
	if (readable_is(ZELO_IDPROP_FRAMEBUNDLEMODE, 2))
		return 0;
	zelo_property *capture = prop(ZELO_IDPROP_CAPTUREMODE);
	if (readable(capture) && capture->get_value(0) != 1)
		return 0;
	// The sum is rounded up to whole milliseconds and the margin is added in milliseconds. An
	// invalid period of 0.0001, an exposure of 0.01 and a readout of 0.01 give 30.1, rounded to
	// 31; a margin of 5 makes it 0.036.
	const double sum = value_of(ZELO_IDPROP_TIMINGINVALIDEXPOSUREPERIOD, 0) + value_of(ZELO_IDPROP_EXPOSURETIME, 0) +
			   2 * value_of(ZELO_IDPROP_TIMINGREADOUTTIME, 0);
	return (ceil(sum * 1000) + lostframe_margin) * 0.001;
}

int viewiidcusb::setup_default_propertyvalues()
{
	// Brings the camera to a known state step by step and leaves the rest to the base class. Most
	// steps query the grabber first and are skipped if the query fails. The results of the writes
	// are not checked, so one refused setting does not stop the others.
	int support = 0, current = 0;
	bool splitchosen = false;
	if (m_grabber->iidc_getsupportsensormode(support) >= 0 && support > 1) {
		// The first match wins: split view if the option asks for it, then 0x10000, then 0x20000,
		// and 1 if none is offered. A support word of 0x18001 gives 0x8000 with the option and
		// 0x10000 without it.
		int mode = 1;
		if (opt_area_as_splitview && (support & 0x8000))
			mode = 0x8000;
		else if (support & 0x10000)
			mode = 0x10000;
		else if (support & 0x20000)
			mode = 0x20000;
		splitchosen = mode == 0x8000;
		if (m_grabber->iidc_getsensormode(current) >= 0 && current != mode)
			m_grabber->iidc_setsensormode(mode);
	}
	int speedmax = 0, speed = 0;
	if (m_grabber->iidc_getscanspeedmax(speedmax) >= 0 && speedmax > 1 &&
	    m_grabber->iidc_getscanspeeddefault(speed) >= 0)
		m_grabber->iidc_setscanspeed(speed);
	int binning = 0;
	if (m_grabber->iidc_getsupportbinning(binning) >= 0 && binning != 0)
		m_grabber->iidc_setbinning(1);
	int hmax = 0, vmax = 0, hp = 0, vp = 0, hu = 0, vu = 0;
	if (m_grabber->iidc_getsubarrayinfo(1, hmax, vmax, hp, vp, hu, vu) >= 0) {
		int h = 0, v = 0, w = 0, ht = 0;
		// The full area is written only if the camera has a different one set, so a camera already
		// at full size gets no write.
		if (m_grabber->iidc_getsubarray(h, v, w, ht) >= 0 && (h != 0 || v != 0 || w != hmax || ht != vmax))
			m_grabber->iidc_setsubarray(0, 0, hmax, vmax);
		if (support & 0x8000) {
			// The split view's own subarray is reset too. With 2048 rows the height is 2048 if
			// split view was chosen above and 1024 otherwise. The positions are passed back as
			// they were read; only the size changes.
			const int height = splitchosen ? vmax : vmax / 2;
			int hpos[2] = { 0, 0 }, vpos[2] = { 0, 0 }, hsize = 0, vsize = 0;
			if (get_propertyvalue_multiple_subarray(1, hpos, vpos, hsize, vsize) >= 0 &&
			    (hsize != hmax || vsize != height))
				set_propertyvalue_multiple_subarray(1, hpos, vpos, hmax, height);
		}
	}
	int types = 0;
	if (m_grabber->iidc_getsupportdatatype(types) >= 0) {
		// Each coding number is the position of its support bit, tried in the order 11, 5, 4, 6.
		// With 0x30 both 5 and 4 are offered and 5 is taken. If none of the four is offered,
		// coding 0 is used.
		const int coding = (types & 0x800) ? 11 : (types & 0x20) ? 5 : (types & 0x10) ? 4 : (types & 0x40) ? 6 : 0;
		if (m_grabber->iidc_getcolorcoding(current) >= 0 && current != coding)
			m_grabber->iidc_setcolorcoding(coding);
	}
	int depths = 0;
	if (m_grabber->iidc_getsupportbitsperchannel(depths) >= 0) {
		int shallow = 0, deep = 0, count = 0;
		// Bit b of the word stands for a depth of b bits. 0x1100 gives a shallow depth of 8 and a
		// deep one of 12; with only one depth offered there is nothing to choose and no write
		// follows.
		for (int b = 8; b <= 16; b++) {
			if (depths & (1 << b)) {
				if (shallow == 0)
					shallow = b;
				deep = b;
				count++;
			}
		}
		if (count > 1) {
			// The grabber takes the depth it delivers; the scientific
			// sensors start at their shallow one.
			m_grabber->iidc_setbitsperchannel(sensor_category == 7 && !(adjustment_setting & 0x1) ? shallow
													      : deep);
		}
	}
	if (m_grabber->iidc_getfgtrigger(current) >= 0 && current != 1)
		m_grabber->iidc_setfgtrigger(1);
	if (m_grabber->iidc_gettrigpol(current) >= 0 && current != 2)
		m_grabber->iidc_settrigpol(2);
	double min = 0, max = 0, step = 0, def = 0;
	if (m_grabber->get_zeloprop_attr(ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT, min, max, step, def) >= 0)
		m_grabber->set_zeloprop_value(ZELO_IDPROP_TRIGGERMULTIFRAMECOUNT, def);
	// Puts each listed feature back to the default the grabber reports for it. A feature the
	// camera does not know is passed over, so the same list serves all models.
	for (int feature : { 2, 256, 14, 17, 18, 257 }) {
		int flags = 0;
		if (m_grabber->iidc_getfeatureinfo(feature, flags, min, max, step, def) < 0)
			continue;
		// The exposure control is switched before the exposure default is written at the end of
		// the loop, so that the default arrives with the control already in place.
		if (feature == 14) {
			int control = 0;
			if (m_grabber->iidc_getexposuretimecontrol(control) >= 0 && control != 0x1000000)
				m_grabber->iidc_setexposuretimecontrol(0x1000000);
		}
		// Feature 256 is written only when its flags contain 0x2. The other features need no such
		// flag.
		if (feature == 256 && !(flags & 0x2))
			continue;
		m_grabber->iidc_setfeaturevalue(feature, def);
	}
	// The top bit turns on the correction that update_properties_alu reads back as mode 2. For
	// category 7, setting 0x10 clears that bit and 0x20 leaves out 0x800000: a setting of 0 gives
	// 0x80800000, and 0x10 gives 0x00800000. The option to switch correction off comes last and
	// overrides all of it with 0.
	int correct = (int)0x80000000;
	if (sensor_category == 7) {
		correct = (adjustment_setting & 0x10) ? 0 : (int)0x80000000;
		if (adjustment_setting & 0x20)
			correct &= ~0x800000;
		else
			correct |= 0x800000;
	}
	if (opt_pixelcorrection_off)
		correct = 0;
	m_grabber->iidc_setimagecorrect(correct);
	int code = 0;
	if (iidc_getdefaultchannelsync(code, 0) >= 0)
		iidc_setchannelsync(code, 0);
	// Both queries share one variable, and the second overwrites it with the default. The support
	// query must therefore come first, and the write happens only if both succeed.
	if (iidc_getsupportprogramablestart(code, 0) >= 0 && iidc_getdefaultprogramablestart(code, 0) >= 0)
		iidc_setprogramablestart(code, 0);
	// A count of zero means the model asks for no particular number, and the device keeps its own.
	if (devicebuffer_number > 0)
		m_grabber->iidc_setdevicebuffernumber(devicebuffer_number);
	return viewiidc::setup_default_propertyvalues();
}
