// The abstract IIDC2 view's property dispatch by group, its capability
// words, the data type and the re-applying of a sensor mode's image
// settings, and the support forwarders that map register failures.
#include "viewiidc2base.h"

#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

// Carries property writes, reads and inquiries to the handler for the property's group or id, and
// rebuilds the view's capability words and image settings. A write is clamped if the property asks
// for it, runs its group handler under the update lock, and then passes to viewgrab. A change of
// image format replays a stored record through the data type, readout area and trigger setters,
// refreshing the properties between stages because later stages depend on earlier ones. Failed
// register writes in the data type and dynamic range code are reported through
// check_iidc2lasterror.
int viewiidc2base::on_set_propertyvalue(zelo_property *p, int id, double value)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	// With a range of 1 to 10, a value of 12 becomes 10. Properties without this attribute pass
	// their value on unchanged, and the handler has to judge it.
	if (p->get_attribute() & ZPROP_ATTR_AUTOROUNDING) {
		if (value > p->get_valuemax())
			value = p->get_valuemax();
		else if (value < p->get_valuemin())
			value = p->get_valuemin();
	}
	lock_update_properties();
	// The result is held in a variable so that the lock is released for error codes too.
	const int r = dispatch_group_base(p, id, value);
	unlock_update_properties();
	return r;
}

int viewiidc2base::dispatch_group_base(zelo_property *p, int id, double value)
{
	int r;
	// The group is compared as a whole value, so a property carrying two group bits ends in the
	// default case.
	switch ((uint32_t)p->get_group()) {
	case 0x1:
		r = set_propertyvalue_sensormode(p, id, value);
		break;
	case 0x2:
		r = set_propertyvalue_trigger(p, value);
		break;
	case 0x4:
		r = set_propertyvalue_exposure(p, id, value);
		break;
	case 0x8:
		r = set_propertyvalue_outputtrigger(p, id, value);
		break;
	case 0x80:
		r = set_propertyvalue_sensorcooler(p, value);
		break;
	case 0x100:
		r = set_propertyvalue_contrastenhance(p, id, value);
		break;
	case 0x400:
		r = set_propertyvalue_readoutarea(p, id, value);
		break;
	case 0x800:
		r = set_propertyvalue_readoutspeed(p, value);
		break;
	case 0x1000:
		r = set_propertyvalue_alu(p, value);
		break;
	case 0x2000:
		r = set_propertyvalue_outputdatamode(p, value);
		break;
	case 0x4000:
		r = set_propertyvalue_framebundle(p, value);
		break;
	case 0x10000:
		r = set_propertyvalue_synchronoustiming(p, value);
		break;
	case 0x20000:
		r = set_propertyvalue_imageinformation(p, value);
		break;
	case 0x40000:
		r = set_propertyvalue_system(p, value);
		break;
	case 0x800000:
		r = set_propertyvalue_masterpulse(p, value);
		break;
	case 0x40000000:
		r = set_propertyvalue_roiswitching(p, value);
		break;
	default:
		r = ZELOERR_UNREACH;
		break;
	}
	// A negative result stops here, so viewgrab does not see a value the handler refused. Zero and
	// positive results go on.
	if (r < 0)
		return r;
	return viewgrab::on_set_propertyvalue(p, id, value);
}

int viewiidc2base::on_query_propertyvalue(zelo_property *p, double &value, int option)
{
	// Option 0x800 sends three timing properties to their own virtual queries instead of the
	// common one. The exposure time and line speed versions below answer "not implemented", so a
	// view that sets the option must override them.
	if (p != nullptr && (m_options & 0x800)) {
		switch (p->get_id()) {
		case ZELO_IDPROP_EXPOSURETIME:
			return on_query_propertyvalue_exposuretime(value, option);
		case ZELO_IDPROP_INTERNALLINERATE:
			return on_query_propertyvalue_internallinerate(value, option);
		case ZELO_IDPROP_INTERNALLINESPEED:
			return on_query_propertyvalue_internallinespeed(value, option);
		default:
			break;
		}
	}
	return viewiidc2common::on_query_propertyvalue(p, value, option);
}

int viewiidc2base::on_query_propertyvalue_exposuretime(double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewiidc2base::on_query_propertyvalue_internallinespeed(double &, int)
{
	return ZELOERR_NOTIMPLEMENT;
}

// Four groups can be inquired; a property of another group gets ZELOERR_UNREACH. The update lock
// is not taken here.
int viewiidc2base::on_inquire_propertyvalue(zelo_property *p, int)
{
	if (p == nullptr)
		return ZELOERR_INVALIDPROPERTYID;
	switch ((uint32_t)p->get_group()) {
	case 0x2:
		return inquire_propertyvalue_trigger(p);
	case 0x80:
		return inquire_propertyvalue_sensorcooler(p);
	case 0x40000:
		return inquire_propertyvalue_system(p);
	case 0x800000:
		return inquire_propertyvalue_masterpulse(p);
	default:
		return ZELOERR_UNREACH;
	}
}

/*
 * Capabilities.
 */

int viewiidc2base::update_capabilities()
{
	m_capability_functions[0] = m_capability_functions[1] = 0;
	m_capability_datatype = 0;
	m_capability_bitstype = 0;

	unsigned int trigger = 0;
	uint32_t functions = 0;
	// The trigger bits count only if 0x2000000 is set as well. Without it the function word is
	// just 0x100000 ahead of the binning update.
	if (_getsupporttriggerparam(trigger) >= 0 && (trigger & 0x2000000)) {
		if (trigger & 0x20000)
			functions |= 0x40000;
		if (trigger & 0x1)
			functions |= 0x100;
		if (trigger & 0x2)
			functions |= 0x200;
		// Trigger 0x2000005 gives 0x100 from bit 0x1 and 0x830000 from bit 0x4, so the word
		// becomes 0x930100 with the 0x100000 added below.
		if (trigger & 0x4)
			functions |= 0x830000;
		else if (functions != 0)
			functions |= 0x30000;
		if (trigger & 0x4000000)
			functions |= 0x1000;
	}
	m_capability_functions[0] = functions | 0x100000;
	update_capability_binning(0);

	unsigned int formats = 0;
	if (_getsupportpixelformat(formats) >= 0) {
		if (formats & 0x1)
			m_capability_datatype |= 0x1;
		if (formats & (0x2 | 0x4 | 0x8))
			m_capability_datatype |= 0x2;
	}
	m_capability_bitstype = 1;

	// With option 0x400 set, the flag word keeps the value it had before this call.
	if (!(m_options & 0x400)) {
		m_capability_capflag = 1;
		int timing = 0;
		if (get_timestamp_timing(timing) >= 0 && ((uint32_t)timing & m_capability_event))
			m_capability_capflag |= 2;
		if (m_footerinq & 0x4)
			m_capability_capflag |= 4;
	}

	m_capability_lut_type = 0;
	m_capability_region_type = 0;
	if (_is_support_intensitylutmode()) {
		zelo_property *mode = prop(ZELO_IDPROP_INTENSITYLUTMODE);
		const uint32_t a = mode != nullptr ? mode->get_attribute() : 0;
		m_capability_lut_type = 1;
		if (a & ZPROP_ATTR_ACCESSBUSY)
			m_capability_lut_type |= 0x3000000;
		else if (a & ZPROP_ATTR_ACCESSREADY)
			m_capability_lut_type |= 0x1000000 | (is_enable_luttype_accessbusy() ? 0x2000000 : 0);
	}
	if (_is_support_extractionmode()) {
		zelo_property *mode = prop(ZELO_IDPROP_EXTRACTIONMODE);
		const uint32_t a = mode != nullptr ? mode->get_attribute() : 0;
		// Ready access turns 3 into 0x1000003, and more than one view makes that 0x11000003. A
		// missing view count reads as 0 and adds nothing.
		m_capability_region_type = 3;
		if (a & ZPROP_ATTR_ACCESSBUSY)
			m_capability_region_type |= 0x3000000;
		else if (a & ZPROP_ATTR_ACCESSREADY)
			m_capability_region_type |= 0x1000000;
		if (value_of(ZELO_IDPROP_NUMBEROFVIEW, 0) > 1)
			m_capability_region_type |= 0x10000000;
	}
	m_capability_directio_type = (is_support_directio_user() ? 0x3000001u : 0) |
				     (is_support_directio_highoffset() ? 0x3000002u : 0);
	m_capability_auxdata_type = is_support_auxdata() && readable(prop(ZELO_IDPROP_AUXDATABUFFERCOUNT)) &&
						    readable(prop(ZELO_IDPROP_AUXDATABUFFERSIZE))
					    ? 0x3000001u
					    : 0;
	return update_capability_bufproctype();
}

int viewiidc2base::update_property_imagepixeltype(int setvalue, int rebuild)
{
	update_capabilities();
	return viewbase::update_property_imagepixeltype(setvalue, rebuild);
}

/*
 * Data type and the image settings of a sensor mode.
 */

int viewiidc2base::setvalue_datatype(int type)
{
	unsigned int format = 0;
	const int r = datatype_pixelformat(type, format);
	// Zero means there is no format to write and is reported as success.
	if (r <= 0)
		return r == 0 ? 1 : r;
	if (!m_iidc2->setpixelformat(format))
		return check_iidc2lasterror(ZELOERR_FAILWRITECAMERA);
	// Reached after an accepted write, so the cached format does not run ahead of the camera.
	m_currentpixelformat = format;
	mark_both(0x2071404);
	return viewbase::setvalue_datatype(type);
}

int viewiidc2base::update_imageformat()
{
	// Index 0 asks for the current sensor mode: mode 12 uses record 1. In the record, word 0 holds
	// the bits per channel, 1 the pixel type, 2 the binning, 3 to 6 the sub-array and 7 to 9 the
	// trigger.
	const double *record = get_imageformat_record(get_sensormodeindex(0));
	if (record == nullptr)
		return ZELOERR_UNREACH;
	if (is_support_roiswitching())
		mark_both(0x40000000);

	// The type held from the previous sensor mode is dropped before the record's type is set.
	m_datatype = 0;
	setvalue_datatype(get_datatype_from_pixeltype(record[1]));
	on_update_properties();

	zelo_property *bits = prop(ZELO_IDPROP_BITPERCHANNEL);
	// Tested after the refresh above, since the new data type can change whether the bit depth is
	// writable.
	if (writable(bits)) {
		set_propertyvalue_outputdatamode(bits, record[0]);
		on_update_properties();
	}

	// Binning goes in ahead of the sub-array, whose limits depend on it.
	zelo_property *binning = prop(ZELO_IDPROP_BINNING);
	if (binning != nullptr)
		_set_propertyvalue_readoutarea(binning, ZELO_IDPROP_BINNING, record[2]);
	mark_both(0x400);
	on_update_properties();

	// The sub-array goes in with the mode off, so that no step between
	// leaves a rectangle the camera refuses.
	zelo_property *mode = prop(ZELO_IDPROP_SUBARRAYMODE);
	// The mode is read before it is switched off, so that it can be put back once the rectangle is
	// complete.
	const double oldmode = mode != nullptr ? mode->get_value(0) : 1;
	if (mode != nullptr)
		_set_propertyvalue_readoutarea(mode, ZELO_IDPROP_SUBARRAYMODE, 1);
	static const struct {
		int id;
		int word;
	} subarray[] = { { ZELO_IDPROP_SUBARRAYHSIZE, 4 },
			 { ZELO_IDPROP_SUBARRAYHPOS, 3 },
			 { ZELO_IDPROP_SUBARRAYVSIZE, 6 },
			 { ZELO_IDPROP_SUBARRAYVPOS, 5 } };
	// The table's order decides the order of writes: size before position in both directions,
	// although the record stores the position first.
	for (const auto &s : subarray) {
		zelo_property *p = prop(s.id);
		if (p != nullptr)
			_set_propertyvalue_readoutarea(p, s.id, record[s.word]);
	}
	if (mode != nullptr)
		_set_propertyvalue_readoutarea(mode, ZELO_IDPROP_SUBARRAYMODE, oldmode);

	// The trigger words are written together, after the image geometry is settled.
	set_triggermode_to_iidc2reg((int)record[7], (int)record[8], (int)record[9]);
	mark_both(0x40002);
	on_update_properties();
	return 1;
}

int viewiidc2base::update_properties_highdynamicrangemode()
{
	zelo_property *hdr = prop(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	// Acts just when the property is readable but not writable while the camera's register does
	// take writes; otherwise there is nothing to do and 1 is returned.
	if (!readable(hdr) || writable(hdr) || m_iidc2 == nullptr || !m_iidc2->is_writable_highdynamicrangemode())
		return 1;
	// The user's last choice is sent again: 2 stays 2 and other values become 1.
	if (!m_iidc2->sethighdynamicrangemode(hdr->get_userset_lastvalue() == 2 ? 2 : 1))
		return check_iidc2lasterror(ZELOERR_INVALIDPARAM);
	mark_both(0x100);
	return 1;
}
