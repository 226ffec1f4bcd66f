/*
 * viewiidc: the parameter set two paired cameras must share (binning,
 * sub-array, colour coding, trigger, exposure), read from the camera, made
 * from the properties, compared and applied.
 */
#include "viewiidc.h"

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

// Moves one camera's shared settings between three places: the camera, the property values and a
// viewiidc_harmonious_parameters record. _get_harmonious_parameters fills the record from the
// camera in a chain that stops at the first failing query. make_properties_consistent builds the
// record from the properties and hands it to _set_harmonious_parameters, which reads the camera
// again and decides by comparison what to write. are_properties_consistent makes a similar
// comparison without writing.
int viewiidc::_get_harmonious_parameters(viewiidc_harmonious_parameters &p)
{
	int r = m_grabber->iidc_getbinning(p.binning);
	if (r >= 0)
		r = m_grabber->iidc_getsubarray(p.hpos, p.vpos, p.hsize, p.vsize);
	if (r >= 0)
		r = m_grabber->iidc_getcolorcoding(p.colorcoding);
	if (r >= 0)
		r = iidc_getfgtrigger(p.triggercode, p.triggertype);
	if (r >= 0)
		r = m_grabber->iidc_gettrigpol(p.triggerpolarity);
	if (r >= 0)
		r = m_grabber->iidc_getfeaturevalue(14, p.exposure);
	return r < 0 ? r : 1;
}

// The result points to the harmonious member, so it stays owned by this object and the next call
// overwrites it. The record is reset first, so fields the chain did not reach hold defaults, not
// values of an earlier call.
void *viewiidc::get_harmonious_parameters()
{
	harmonious = viewiidc_harmonious_parameters();
	_get_harmonious_parameters(harmonious);
	return &harmonious;
}

// Type 1 refuses a changed binning, sub-array, colour coding or trigger; type 2 refuses the first
// three but accepts a new trigger and exposure; other types write all but the exposure. Refusals
// come before the first write, but a write that fails later leaves the earlier ones in place.
int viewiidc::_set_harmonious_parameters(viewiidc_harmonious_parameters &p, int type)
{
	// The comparisons need the whole current set: a set that cannot be read
	// is not applied.
	viewiidc_harmonious_parameters c = viewiidc_harmonious_parameters();
	int r = _get_harmonious_parameters(c);
	if (r < 0)
		return r;
	const bool restricted = type == 1 || type == 2;
	// A pending oem_cutoff counts as a binning change even when the codes match, and is cleared
	// once the binning is written.
	const bool binning = p.binning != c.binning || oem_cutoff;
	const bool subarray = p.hpos != c.hpos || p.vpos != c.vpos || p.hsize != c.hsize || p.vsize != c.vsize;
	const bool coding = p.colorcoding != c.colorcoding;
	const bool trigger = p.triggercode != c.triggercode || p.triggertype != c.triggertype ||
			     p.triggerpolarity != c.triggerpolarity;
	if (restricted && (binning || subarray || coding))
		return ZELOERR_DISHARMONY;
	if (type == 1 && trigger)
		return ZELOERR_DISHARMONY;

	if (binning) {
		r = m_grabber->iidc_setbinning(p.binning);
		if (r < 0)
			return r;
		oem_cutoff = 0;
		// c was read before the binning write, so a sub-array equal to it must still be sent again
		// here.
		if (binning_resets_subarray) {
			r = _set_subarrayparam(p.hpos, p.vpos, p.hsize, p.vsize);
			if (r < 0)
				return r;
		}
	}
	if (subarray) {
		r = _set_subarrayparam(p.hpos, p.vpos, p.hsize, p.vsize);
		if (r < 0)
			return r;
	}
	if (coding) {
		r = m_grabber->iidc_setcolorcoding(p.colorcoding);
		if (r < 0)
			return r;
	}
	if (p.triggercode == c.triggercode && p.triggertype == c.triggertype) {
		if (p.triggerpolarity != c.triggerpolarity) {
			r = m_grabber->iidc_settrigpol(p.triggerpolarity);
			if (r < 0)
				return r;
		}
	} else {
		r = iidc_setfgtrigger(p.triggercode, p.triggertype);
		if (r < 0)
			return r;
		if (p.triggerpolarity != c.triggerpolarity) {
			r = m_grabber->iidc_settrigpol(p.triggerpolarity);
			if (r < 0)
				return r;
		}
	}
	double exposure = 0;
	// Read again, because c holds the exposure from before the writes above.
	r = m_grabber->iidc_getfeaturevalue(14, exposure);
	if (r < 0)
		return r;
	if (exposure != p.exposure && type == 2) {
		r = set_iidcfeaturevalue(14, p.exposure);
		if (r < 0)
			return r;
	}
	return 1;
}

int viewiidc::set_harmonious_parameters(void *params, int type)
{
	if (params == nullptr)
		return ZELOERR_INVALIDPARAM;
	return _set_harmonious_parameters(*static_cast<viewiidc_harmonious_parameters *>(params), type);
}

int viewiidc::make_properties_consistent()
{
	return make_properties_consistent(0);
}

int viewiidc::make_properties_consistent(int type)
{
	viewiidc_harmonious_parameters p = viewiidc_harmonious_parameters();
	int h = 1, v = 1;
	get_binning(h, v);
	p.binning = binning_code(h, v);
	if (!property2subarrayparam(p.hpos, p.vpos, p.hsize, p.vsize))
		return ZELOERR_INVALIDSUBARRAY;
	p.colorcoding = datatype2colorcoding(m_datatype);
	int keep = 0;
	int r = property2fgtrigger(p.triggercode, p.triggertype, keep);
	if (r < 0)
		return r;
	r = property2trigpol(p.triggerpolarity);
	if (r < 0)
		return r;
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	p.exposure = exposure != nullptr ? exposure->get_value(0) : 0;
	r = _set_harmonious_parameters(p, type);
	if (r < 0)
		return r;
	raise_groups(0x30506, 0x3050E);
	return 1;
}

// A camera that cannot be read counts as inconsistent.
int viewiidc::are_properties_consistent()
{
	viewiidc_harmonious_parameters c = viewiidc_harmonious_parameters();
	if (_get_harmonious_parameters(c) < 0)
		return 0;
	int h = 1, v = 1;
	get_binning(h, v);
	if (c.binning != binning_code(h, v))
		return 0;
	if (c.hpos != (int)value_of(ZELO_IDPROP_SUBARRAYHPOS) || c.vpos != (int)value_of(ZELO_IDPROP_SUBARRAYVPOS) ||
	    c.hsize != (int)value_of(ZELO_IDPROP_SUBARRAYHSIZE) || c.vsize != (int)value_of(ZELO_IDPROP_SUBARRAYVSIZE))
		return 0;
	if (c.colorcoding != datatype2colorcoding(m_datatype))
		return 0;
	int code = 0, type = 0, keep = 0;
	if (property2fgtrigger(code, type, keep) < 0 || code != c.triggercode || type != c.triggertype)
		return 0;
	if (effective(prop(ZELO_IDPROP_TRIGGERPOLARITY))) {
		int pol = 0;
		property2trigpol(pol);
		if (pol != c.triggerpolarity)
			return 0;
	}
	int control = 0;
	m_grabber->iidc_getexposuretimecontrol(control);
	zelo_property *etc = prop(ZELO_IDPROP_EXPOSURETIMECONTROL);
	// Value 1 corresponds to 0x2000000 in the camera and any other value to 0x1000000.
	if (readable(etc) && (etc->get_value(0) == 1 ? 0x2000000 : 0x1000000) != control)
		return 0;
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	return exposure != nullptr && exposure->get_value(0) == c.exposure ? 1 : 0;
}
