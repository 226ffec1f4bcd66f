// The generic IIDC2 view's property engine: the write dispatch, the default
// values it writes to the camera at open, its capability words, and the
// support queries its model switches restrict.
#include "viewiidc2.h"

#include "camera_regparam.h"
#include "iidc2param.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

// Brings the camera to a known state at open, then answers what it can do. Setup reads sizes,
// formats, header and footer figures through m_iidc2, writes start values and hands over to
// viewbase. The footer word it stores is read again when the capability words are built, so setup
// has to come first for that flag to be right. The _getsupport overrides ask viewiidc2common and,
// under view switch 0x4, narrow the answer or refuse. Setup and the capability words go through
// these overrides, so they see the narrowed figures.
int viewiidc2::on_set_propertyvalue(zelo_property *p, int id, double value)
{
	return dispatch_set_propertyvalue(p, id, value);
}

int viewiidc2::setup_default_propertyvalues()
{
	// Factory mode skips the register work in this block and runs just the two viewbase steps at
	// the end.
	if (!m_factorymode) {
		_RECTANGLE_INQ inq;
		// Without the sensor's size no default makes sense: the view
		// stays in its opening state.
		if (_getsupportimagesize(inq) < 0)
			return 1;
		m_sensor_width = (int32_t)inq.value[4];
		m_sensor_height = (int32_t)inq.value[9];
		m_iidc2->resetuserareadata(0);
		if (m_sensor_width != 0 && m_sensor_height != 0)
			reset_extractionwritedata();
		if (_is_support_intensitylutmode() && m_modelkind == 1)
			reset_lutparam(1, 0, 0xFFFF);
		// The block is copied once: a later call finds the pointer set and neither reads nor
		// allocates again. After a failed read it stays null, so the next call tries again.
		if (m_useraccess == nullptr) {
			uint32_t block[8];
			if (getuseraccessinfo(block, sizeof(block)) >= 0) {
				m_useraccess = new uint32_t[8];
				for (int i = 0; i < 8; i++)
					m_useraccess[i] = block[i];
			}
		}

		unsigned int formats = 0;
		if (_getsupportimageformat(formats) >= 0) {
			unsigned int current = 0;
			const bool known = m_iidc2->getimageformat(current);
			bool switched = false;
			// Record i holds the settings of image format codes[i]; the
			// support mask has the bit of the format code.
			static const unsigned int codes[4] = { 1, 2, 4, 3 };
			// With formats 0x5, bits 0 and 2 are set: code 1 fills record 0 and code 3 fills
			// record 3. A format the camera refuses to switch to leaves its record untouched.
			for (int i = 0; i < 4; i++) {
				const unsigned int code = codes[i];
				if (!(formats & (1u << (code - 1))) || !m_iidc2->setimageformat(code))
					continue;
				switched = true;
				fill_imageformat_record(i, i == 2 || i == 3);
				unsigned int connectors = 0;
				// Trigger sources are changed while the camera is in format 2 or 3. An output
				// whose source reads 3 is set to 2; other outputs keep theirs.
				if ((m_firmwareswitches & 0x1) && (code == 2 || code == 3) &&
				    m_iidc2->getnumberof_outputtrigerconnector(connectors)) {
					for (unsigned int n = 0; n < connectors; n++) {
						unsigned int source = 0;
						if (m_iidc2->getoutputtriggersource(source, n) && source == 3)
							m_iidc2->setoutputtriggersource(2, n, 1);
					}
				}
			}
			// The loop leaves the camera in the last format it accepted, so the one read
			// beforehand is put back. If that read failed there is nothing valid to restore.
			if (switched && known)
				m_iidc2->setimageformat(current);
		}

		unsigned int word = 0;
		// A header size of 0 is ignored and the old member value stays, while a footer word of 0
		// is stored.
		if (m_iidc2->getheadersize(word) && word != 0)
			m_headersize = word;
		if (m_iidc2->getsupportfooterinq(word))
			m_footerinq = word;
		if ((m_viewswitches & (0x4 | 0x8)) && m_iidc2->getsupportoutputtriggerkind(word, 0))
			m_iidc2->setoutputtriggerkind(3, 0);
		if (m_firmwareswitches & 0x8) {
			m_iidc2->settriggerpolarity(1, 0);
			m_iidc2->settriggerpolarity(2, 0);
			m_iidc2->setoutputtriggerpolarityall(1);
			m_iidc2->setoutputtriggerpolarityall(2);
		}
		double min = 0, max = 0, step = 0, def = 0;
		// The wanted 0.1 is clamped to the camera's range: a minimum of 0.2 gives 0.2. Nothing is
		// written when the result equals the default. The member takes the value read back, not
		// the one requested.
		if (m_modelkind == 1 && m_iidc2->getsupportmasterpulseinterval(min, max, step, def)) {
			double interval = 0.1;
			if (interval < min)
				interval = min;
			if (interval > max)
				interval = max;
			double readback = 0;
			if (interval != def && m_iidc2->setmasterpulseinterval(interval) &&
			    m_iidc2->getmasterpulseinterval(readback))
				m_masterpulseinterval = readback;
		}
	}
	viewbase::update_properties();
	return viewbase::setup_default_propertyvalues();
}

int viewiidc2::update_capabilities()
{
	m_capability_functions[0] = m_capability_functions[1] = 0;
	m_capability_datatype = 0;
	m_capability_bitstype = 0;
	// In factory mode just the words cleared above change; the region, LUT and direct access words
	// keep their values.
	if (m_factorymode)
		return 1;

	unsigned int trigger = 0;
	uint32_t functions = 0;
	if (_getsupporttriggerparam(trigger) >= 0) {
		if (trigger & 0x20000)
			functions |= 0x40000;
		if (trigger & 0x1)
			functions |= 0x100;
		if (trigger & 0x2)
			functions |= 0x200;
		if (trigger & 0x4)
			functions |= 0x800000;
		// Here functions is nonzero if one of the first three bits matched. Trigger 0x1 gives
		// 0x30100, and 0x130100 once 0x100000 is added below. Bit 0x4000000 is tested afterwards,
		// so on its own it does not bring in 0x30000.
		if ((trigger & 0x4) || functions != 0)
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
	m_capability_capflag = 1;
	int timing = 0;
	// The timestamp flag needs a timing bit that is also in the event capabilities.
	if (get_timestamp_timing(timing) >= 0 && ((uint32_t)timing & m_capability_event))
		m_capability_capflag |= 2;
	if (m_footerinq & 0x4)
		m_capability_capflag |= 4;

	m_capability_region_type = 0;
	m_capability_lut_type = 0;
	if (_is_support_intensitylutmode()) {
		zelo_property *mode = prop(ZELO_IDPROP_INTENSITYLUTMODE);
		const uint32_t a = mode != nullptr ? mode->get_attribute() : 0;
		// A missing mode property leaves the plain value 1. Busy access is tested before ready
		// access, so it wins when both attributes are set.
		m_capability_lut_type = 1;
		if (a & ZPROP_ATTR_ACCESSBUSY)
			m_capability_lut_type = 0x3000001;
		else if (a & ZPROP_ATTR_ACCESSREADY)
			m_capability_lut_type = 0x1000001 | (is_enable_luttype_accessbusy() ? 0x2000000 : 0);
	}
	if (_is_support_extractionmode()) {
		zelo_property *mode = prop(ZELO_IDPROP_EXTRACTIONMODE);
		const uint32_t a = mode != nullptr ? mode->get_attribute() : 0;
		m_capability_region_type = 3;
		if (a & ZPROP_ATTR_ACCESSBUSY)
			m_capability_region_type = 0x3000003;
		else if (a & ZPROP_ATTR_ACCESSREADY)
			m_capability_region_type = 0x1000003;
		if (value_of(ZELO_IDPROP_NUMBEROFVIEW, 0) > 1)
			m_capability_region_type |= 0x10000000;
	}
	// The two parts share their high bits, so a view with both kinds reports 0x3000003.
	m_capability_directio_type = (is_support_directio_user() ? 0x3000001u : 0) |
				     (is_support_directio_highoffset() ? 0x3000002u : 0);
	m_capability_auxdata_type = is_support_auxdata() && readable(prop(ZELO_IDPROP_AUXDATABUFFERCOUNT)) &&
						    readable(prop(ZELO_IDPROP_AUXDATABUFFERSIZE))
					    ? 0x3000001u
					    : 0;
	return viewgrab::update_capability_bufproctype();
}

int viewiidc2::update_property_imagepixeltype(int setvalue, int rebuild)
{
	// The capability words are rebuilt before the base class updates the pixel type property.
	update_capabilities();
	return viewbase::update_property_imagepixeltype(setvalue, rebuild);
}

int viewiidc2::setvalue_datatype(int type)
{
	unsigned int format = 0;
	const int r = datatype_pixelformat(type, format);
	// Zero from the conversion counts as success with nothing written; a negative code goes back
	// to the caller.
	if (r <= 0)
		return r == 0 ? 1 : r;
	// The maker's framed output is 16-bit only.
	if (format != 4 && is_cameraoutput_qvtformat())
		set_propvalue_tavo_dxo(1);
	if (!m_iidc2->setpixelformat(format))
		return ZELOERR_FAILWRITECAMERA;
	// The cached format changes after the camera has accepted the write, so a refused write leaves
	// the old one in place.
	m_currentpixelformat = format;
	mark_both(0x2071404);
	return viewbase::setvalue_datatype(type);
}

int viewiidc2::devsetdata_directio(void *rec, int bytes)
{
	return directio(rec, bytes, 1);
}

int viewiidc2::devgetdata_directio(void *rec, int bytes)
{
	return directio(rec, bytes, 0);
}

int viewiidc2::getvalue_capability_region_step(int &h, int &v)
{
	return extraction_region_step(h, v);
}

int viewiidc2::is_support_bufproctype(int type)
{
	return type == 16 && (m_modelswitches & 0x8) ? 1 : 0;
}

int viewiidc2::is_necessary_alloc_direct(int)
{
	// The K17816 line writes its frames straight into the device's own.
	return m_modelkind == 1 && !(m_captureoption & 0x01) ? 1 : 0;
}

int viewiidc2::is_support_pixeltype_packedmono12()
{
	unsigned int formats = 0;
	// View switch 0x4 reduces the mask to 0x8, so such a model answers 0 here.
	return m_modelkind == 1 && _getsupportpixelformat(formats) >= 0 && (formats & 0x4) ? 1 : 0;
}

/*
 * Support queries restricted by the model switches.
 */

int viewiidc2::_getsupportpixelformat(unsigned int &mask)
{
	const int r = viewiidc2common::_getsupportpixelformat(mask);
	// The member is overwritten together with the result, so that both hold the same restricted
	// mask.
	if (r >= 0 && (m_viewswitches & 0x4))
		m_pixelformats = mask = 0x8;
	return r;
}

int viewiidc2::_getsupportimageformat(unsigned int &mask)
{
	const int r = viewiidc2common::_getsupportimageformat(mask);
	// With this mask the setup loop visits image format 1 alone.
	if (r >= 0 && (m_viewswitches & 0x4))
		mask = 0x1;
	return r;
}

int viewiidc2::_getsupportpixelsize(unsigned int &mask)
{
	const int r = viewiidc2common::_getsupportpixelsize(mask);
	if (r >= 0 && (m_viewswitches & 0x4))
		mask = 0x10000;
	return r;
}

int viewiidc2::_getsupportreadoutdirection(unsigned int &mask)
{
	if (m_viewswitches & 0x4)
		return ZELOERR_NOTSUPPORT;
	return viewiidc2common::_getsupportreadoutdirection(mask);
}

// Bundles need the trigger capabilities this model has fixed.
int viewiidc2::_getsupportframebundlemode(unsigned int &mask)
{
	if (m_viewswitches & 0x4)
		return ZELOERR_NOTSUPPORT;
	return viewiidc2common::_getsupportframebundlemode(mask);
}

int viewiidc2::_getsupportimagesize(_RECTANGLE_INQ &inq)
{
	const int r = viewiidc2common::_getsupportimagesize(inq);
	if (r >= 0 && (m_viewswitches & 0x4)) {
		// Full width only, the band centred in steps of two lines.
		inq.value[1] = inq.value[2] = inq.value[3] = inq.value[4];
		// The doubling comes before the copy: a value[8] of 4 makes both entries 8. Entries 4 and
		// 9, which setup takes as the sensor size, stay as reported.
		inq.value[8] *= 2;
		inq.value[7] = inq.value[8];
	}
	return r;
}

int viewiidc2::_getsupportbinning(unsigned int &hmask, unsigned int &vmask)
{
	// Answered without asking the common class, with a single bit in both masks.
	if (m_viewswitches & 0x4) {
		hmask = vmask = 1;
		return 1;
	}
	return viewiidc2common::_getsupportbinning(hmask, vmask);
}

// Fixed trigger capabilities come with one readout speed.
int viewiidc2::_getsupportreadoutspeed(double &min, double &max, double &step, double &def)
{
	const int r = viewiidc2common::_getsupportreadoutspeed(min, max, step, def);
	if (r >= 0 && (m_viewswitches & 0x4)) {
		// Equal limits and a step of 0 leave 1 as the sole speed.
		min = max = def = 1;
		step = 0;
	}
	return r;
}

int viewiidc2::_is_support_conversionfactor2()
{
	return (m_viewswitches & 0x4) ? 0 : viewiidc2common::_is_support_conversionfactor2();
}
