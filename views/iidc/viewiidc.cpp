/*
 * viewiidc: construction, the camera settings and OEM modes, the two model
 * setups of the core, open, the view's own messages and strings, and the
 * small answers the view base and the device ask for.
 */
#include "viewiidc.h"

#include <string.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "misctext.h"
#include "properties.h"
#include "property.h"
#include "syncEvent.h"
#include "zelobase.h"
#include "zeloerr.h"
#include "zeloinitoption.h"
#include "zelomsg.h"

namespace {

/* Parameter ids of the old interface's register access. */
enum : uint32_t {
	// setgetparam compares incoming ids with these three and hands a match to the grabber; the
	// base view answers the rest.
	IDPARAM_IO1394WRITE = 0x40108161,
	IDPARAM_IO1394INFO = 0x801081A1,
	IDPARAM_IO1394READ = 0x801081A2,
};

/* Properties of the image geometry that are read-only view information. */
const int geometry_ids[] = {
	ZELO_IDPROP_IMAGEWIDTH,	      ZELO_IDPROP_IMAGEHEIGHT,	    ZELO_IDPROP_IMAGEROWBYTES,
	ZELO_IDPROP_IMAGEFRAMEBYTES,  ZELO_IDPROP_IMAGETOPOFFSETBYTES, ZELO_IDPROP_FRAMEWIDTH,
	ZELO_IDPROP_FRAMEHEIGHT,      ZELO_IDPROP_FRAMEROWBYTES,	    ZELO_IDPROP_FRAMEFRAMEBYTES,
	ZELO_IDPROP_BUFFERROWBYTES,   ZELO_IDPROP_BUFFERFRAMEBYTES, ZELO_IDPROP_BUFFERTOPOFFSETBYTES,
	0,
};

/* Version text as major.minor.build numbers (missing ones count 0). */
long long version_number(const char *text)
{
	// Parts the text lacks stay 0. Each part weighs 1000 times the next, so 2.2.50 becomes
	// 2002050; the numbers order correctly while the minor and build parts stay below 1000.
	int v[3] = { 0, 0, 0 };
	version_str2long(text != nullptr ? text : "", v, 3);
	return (long long)v[0] * 1000000 + (long long)v[1] * 1000 + v[2];
}

} // namespace

// Value-initialising viewiidc_data zeroes that whole block. The copy table then needs -1 for
// "none", because 0 is a usable slot index.
viewiidc::viewiidc() : viewgrab(), viewiidc_data()
{
	set_propertyapilevel(g_minimum_support_apiver > 300 ? g_minimum_support_apiver : 300);
	for (int k = 0; k < IIDCCOPY_KINDS; k++)
		viewcopy_base[k] = -1;
}

viewiidc::~viewiidc()
{
	// The worker reads the frame store: it ends first.
	delete_backfocus_worker();
	delete[] darkoffset_table;
	darkoffset_table = nullptr;
	// Made in open only for cameras with setting bit 0x10, so it may be null here.
	if (vvalid_event != nullptr) {
		vvalid_event->destroy();
		delete vvalid_event;
		vvalid_event = nullptr;
	}
	delete[] bfc_store;
	bfc_store = nullptr;
	support_avn.clear();
	support_rcn.clear();
	support_bgn.clear();
	support_bgd.clear();
	support_bgp.clear();
	support_shn.clear();
	support_shd.clear();
	support_shp.clear();
}

/*
 * Property helpers.
 */

int viewiidc::readable(const zelo_property *p)
{
	// Null counts as not readable, so callers can pass the result of prop(id) without testing it
	// first.
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) ? 1 : 0;
}

int viewiidc::writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE) ? 1 : 0;
}

int viewiidc::effective(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_EFFECTIVE) ? 1 : 0;
}

double viewiidc::value_of(int id, double fallback)
{
	zelo_property *p = prop(id);
	return readable(p) ? p->get_value(0) : fallback;
}

zelo_property *viewiidc::array_element(int firstid, int n)
{
	// The family table ends with a row whose format is null. A family with first slot 40 and count
	// 4 gives slot 43 for n = 3 and null for n = 4; the slot is also checked against the size of
	// the property table.
	for (const PROPERTYARRAYDEF *fam = propertyarrays; fam->format != nullptr; fam++) {
		if (fam->firstid != firstid)
			continue;
		const int slot = fam->firstslot + n;
		if (n < 0 || n >= fam->count || slot < 0 || slot >= VIEWBASE_PROPERTYSLOTS)
			return nullptr;
		return m_workprop[slot];
	}
	return nullptr;
}

int viewiidc::readable_is(int id, double v)
{
	zelo_property *p = prop(id);
	// An unreadable property matches no value, not even 0, whereas value_of would return its
	// fallback of 0 for it. The comparison is exact, which suits mode codes.
	return readable(p) && p->get_value(0) == v ? 1 : 0;
}

/*
 * Settings and OEM modes.
 */

int viewiidc::initialize_iidc(const CAMERA_REGPARAM &regparam)
{
	// The software-start settings: 0x100 runs the internal trigger as a
	// software start; 0x8 emulates the start, by a software code with 0x1.
	if (regparam.trigger_softwarestart & 0x100)
		internal_uses_softstart = 1;
	// Bit 0x1 counts only together with 0x8: a setting of 0x9 raises both flags, while 0x1 alone
	// raises neither.
	if (regparam.trigger_softwarestart & 0x8) {
		softstart_emulation = 1;
		if (regparam.trigger_softwarestart & 0x1)
			softstart_wait_by_software = 1;
	}
	// Zero leaves rotation_option as it was; only the sign of the setting matters.
	if (regparam.enable_rotate > 0)
		rotation_option = 3;
	else if (regparam.enable_rotate < 0)
		rotation_option = 0;
	if (regparam.disable_auto_cornerreadout)
		opt_no_auto_cornerreadout = 1;
	if (regparam.sensormode_normal_work_as_splitview)
		opt_area_as_splitview = 1;
	if (regparam.internal_emulation)
		internal_emulation = 1;
	// Compares the whole bus text, so bus_text must be filled before this call; on another bus the
	// setting is ignored.
	if (strcmp(bus_text, "USB3") == 0)
		digitalbinning_support = regparam.support_digital_binning;

	m_idstr[IDSTR_BUS] = bus_text;
	m_idstr[IDSTR_BUS_DETAIL] = busdetail_text;
	m_idstr[IDSTR_BUS_MANUFACTURER] = busmanufacturer_text;
	m_idstr[IDSTR_CAMERAID] = cameraid_text;
	m_idstr[IDSTR_VENDOR] = vendor_text;
	m_idstr[IDSTR_MODEL] = model_text;
	m_idstr[IDSTR_CAMERAVERSION] = cameraversion_text;
	m_idstr[IDSTR_DRIVERVERSION] = driverversion_text;
	initialize_cameraspec_from_modelname();

	zelo_property *bits = prop(ZELO_IDPROP_BITPERCHANNEL);
	if (bits != nullptr) {
		bits->set_attribute(0x210000);
		bits->set_attribute_readylocked();
	}
	zelo_property *colortype = prop(ZELO_IDPROP_COLORTYPE);
	if (colortype != nullptr) {
		colortype->set_attribute(0x10000);
		colortype->set_attribute_readylocked();
	}
	for (const int *id = geometry_ids; *id != 0; id++) {
		zelo_property *p = prop(*id);
		if (p != nullptr)
			p->set_attribute(0x14000);
	}
	// The view starts with the data type the camera is set to, so that the
	// pixel type shows it before the application chooses one.
	int type = 0;
	// A type chosen earlier is kept. When the query fails, m_datatype stays 0 and the setup still
	// returns 1.
	if (m_datatype == 0 && getvalue_datatype(type, 1) >= 0)
		m_datatype = type;
	return 1;
}

// The argument is both a number and a set of bits. Only exactly 1 or 2 changes viewoem_mode, while
// the bits below combine freely: 0x4008 handles the cut-off sizes and the acquire number and
// leaves viewoem_mode alone.
int viewiidc::set_viewoem_mode(int mode)
{
	if (mode == 1 || mode == 2)
		viewoem_mode = mode;
	if (mode & 0x4) {
		zelo_property *p = prop(ZELO_IDPROP_TIMINGINTEGOUT);
		// Feeds the property its own name, group, id, attributes, unit and texts again, so that
		// only the 300 is imposed.
		if (p != nullptr)
			p->initialize(p->get_name(), p->get_group(), p->get_id(), 300, (int)p->get_attribute(),
				      p->get_unit(), p->get_valuetexts());
	}
	if (mode & 0x8) {
		for (int id : { ZELO_IDPROP_OEMCUTOFFIMAGEWIDTH, ZELO_IDPROP_OEMCUTOFFIMAGEHEIGHT }) {
			zelo_property *p = prop(id);
			if (p != nullptr)
				p->initialize(p->get_name(), p->get_group(), p->get_id(), 300,
					      (int)p->get_attribute(), p->get_unit(), p->get_valuetexts());
		}
	}
	if (mode & 0x80)
		opt_viewoem_0x80 = 1;
	if (mode & 0x4000) {
		opt_acquirenumber = 1;
		// The OEM buffer count must be set before this call; zero or less keeps the current
		// number.
		if (devicebuffer_number_oem > 0)
			devicebuffer_number = devicebuffer_number_oem;
	}
	return 1;
}

int viewiidc::setup_K79991()
{
	pixel_width = pixel_height = 6.45e-6;
	model_family = 3;
	minimum_exposure = 5e-5;
	// Firmware from 1.3.0 below 2.0.0 and above 2.2.50 runs the software
	// start itself; 2.0.0 up to 2.2.50 does not.
	const long long v = version_number(cameraversion_text);
	const long long v130 = 1003000, v200 = 2000000, v2250 = 2002050;
	// 1.2.9 gives 0, 1.3.0 gives 1, 2.0.0 and 2.2.50 give 0, and 2.2.51 gives 1.
	opt_camera_softstart = (v > v2250 || (v >= v130 && v < v200)) ? 1 : 0;
	opt_delay_multigate_only = 1;
	int major[1] = { 0 };
	version_str2long(cameraversion_text, major, 1);
	// Major version 2 and up raises the constructor's floor of 300 to 310; a higher global minimum
	// still wins.
	if (major[0] > 1)
		set_propertyapilevel(g_minimum_support_apiver > 310 ? g_minimum_support_apiver : 310);
	return 1;
}

int viewiidc::setup_K5101()
{
	camerasetting_option |= 0x8;
	return 1;
}

/*
 * Open and messages.
 */

int viewiidc::open(callback_fromview *callback)
{
	// While this is nonzero, run_grouporder refreshes every group regardless of the raised bits,
	// so it is set before the base open.
	m_opening = 1;
	if (viewbase_match_modelpattern("K1369-2*", model_text) && !opt_no_auto_cornerreadout)
		opt_auto_cornerreadout = 1;

	int r = viewgrab::open(callback);
	if (r < 0)
		return r;
	if (is_holding_priorityclass())
		m_grabber->hold_priorityclass(1);

	// Starts at 1 so that models which skip the sub-array query pass. A negative result is held
	// back until the footer and event setup is done.
	int failed = 1;
	if (viewbase_match_modelpattern("K77262-10B*", model_text)) {
		GRABAREAUNIT unit = {};
		int h = 1, v = 1;
		// Only a unit of 1392 x 1040 at binning 1 switches the local primary buffer off.
		failed = get_subarray_areaunit(unit, h, v);
		if (failed >= 0 && unit.hsize_max == 1392 && unit.vsize_max == 1040)
			local_primarybuffer = 0;
	}
	if (viewbase_match_modelpattern("K1369-2*", model_text) || viewbase_match_modelpattern("K1369-55B*", model_text) ||
	    viewbase_match_modelpattern("K12852-2*", model_text)) {
		int bytes = 0;
		const int f = m_grabber->iidc_getfooterbytes(bytes);
		// A successful query that reports 0 bytes still sets option 0x40 below but leaves the
		// frames without a footer. A failed query does not fail the open.
		if (f >= 0 && bytes > 0) {
			frame_footer = 1;
			footer_count = 1;
		}
		if (f >= 0)
			imageinfo_footer_option |= 0x40;
	}
	// The null test keeps an existing event when the view is opened again; the destructor frees
	// it.
	if ((camerasetting_option & 0x10) && vvalid_event == nullptr) {
		vvalid_event = new syncEvent();
		vvalid_event->use_manualreset(1);
		vvalid_event->create();
	}
	if (failed < 0)
		return failed;
	// Only these two OEM modes write the data type back at open, and the result does not affect
	// the open.
	if (viewoem_mode == 1 || viewoem_mode == 2)
		setvalue_datatype(m_datatype);
	return 1;
}

int viewiidc::on_open()
{
	update_iidctrigger(1);
	return 1;
}

int viewiidc::dispatch(ZELOMSG *msg)
{
	// This message stops here and never reaches the base view. The groups are raised for both
	// values and attributes only after a successful reload, and the next run of the refresh order
	// picks them up.
	if (msg != nullptr && msg->id == 0xFFD) {
		const int r = m_grabber->reload_camerasettings();
		if (r >= 0)
			raise_groups(IIDCGROUP_READOUTAREA | IIDCGROUP_IMAGEINFORMATION,
				     IIDCGROUP_READOUTAREA | IIDCGROUP_IMAGEINFORMATION);
		return r;
	}
	return viewgrab::dispatch(msg);
}

int viewiidc::getstring(int id, char *text, int bytes)
{
	const int r = viewgrab::getstring(id, text, bytes);
	// Only an unknown string id falls through to the grabber; other errors of the base view go
	// back to the caller.
	if (r == ZELOERR_UNKNOWNSTRID)
		return m_grabber->getstring(id, text, bytes);
	return r;
}

int viewiidc::setgetparam(_ZELO_HDR_PARAM *param, int bytes, int mode)
{
	if (param != nullptr) {
		switch (param->id) {
		case IDPARAM_IO1394WRITE:
		case IDPARAM_IO1394INFO:
		case IDPARAM_IO1394READ:
			return m_grabber->_setgetparam(param, bytes, mode);
		default:
			break;
		}
	}
	return viewgrab::setgetparam(param, bytes, mode);
}

/*
 * Small answers.
 */

double viewiidc::get_estimated_bufferfilled()
{
	return 0.0;
}

int viewiidc::is_support_primaryallocframe()
{
	return 0;
}

int viewiidc::is_support_localprimarybuffer()
{
	// Either condition rules the buffer out before the base view is asked.
	if (readable_is(ZELO_IDPROP_CAPTUREMODE, 5) || is_datatype_mono12())
		return 0;
	return viewgrab::is_support_localprimarybuffer();
}

int viewiidc::is_use_delayedframe()
{
	return (camerasetting_option & 0x80) ? 1 : 0;
}

int viewiidc::is_necessary_alloc_direct(int)
{
	// The argument is ignored. is_nocopy_on_alloc_direct makes the same test, so the two answers
	// agree.
	return is_sensormode_line() && line_direct ? 1 : 0;
}

int viewiidc::is_nocopy_on_alloc_direct()
{
	return is_sensormode_line() && line_direct ? 1 : 0;
}

int viewiidc::get_buffer_frameorder(int &order)
{
	// Both conditions must hold; otherwise the base view decides the order.
	if (is_sensormode_splitview() && readable_is(ZELO_IDPROP_FRAMEBUNDLEMODE, 2)) {
		order = 1;
		return 1;
	}
	return viewgrab::get_buffer_frameorder(order);
}

int viewiidc::get_output_cameraaddress(void *)
{
	return 1;
}

int viewiidc::getvalue_localbuffer_byteperframe(int &bytes, int withfooter)
{
	// Without sync mode and without a footer the base view's size applies; otherwise the grabber's
	// sizes are used.
	if (syncmode == 0 && !frame_footer)
		return viewgrab::getvalue_localbuffer_byteperframe(bytes, withfooter);
	int data = 0;
	m_grabber->iidc_getdataframebytes(data);
	// The footer is added only on request and when its query succeeds: 2895360 data bytes and a
	// 512-byte footer give 2895872.
	if (withfooter) {
		int footer = 0;
		if (m_grabber->iidc_getfooterbytes(footer) >= 0)
			data += footer;
	}
	bytes = data;
	return 1;
}

/*
 * The three later slots with fixed answers in this class.
 */

int viewiidc::iidc_writereg__vxq_focusmode(int)
{
	// A fixed refusal; being virtual, it can be replaced by a subclass whose camera has this
	// register.
	return ZELOERR_UNREACH;
}

int viewiidc::is_primary_subarray_too_coarse()
{
	return 0;
}

int viewiidc::is_interface_usb()
{
	return 0;
}
