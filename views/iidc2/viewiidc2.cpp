// The generic IIDC2 view: its factory, the initialisation that reads the
// camera's identity and classifies the model, open with the register
// bring-up of every later open, and the capture life cycle that records the
// acquisition command for the grabber.
#include "viewiidc2.h"

#include <string.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "iidc2factories.h"
#include "iidc2factory.h"
#include "iidc2param.h"
#include "myIIDC2.h"
#include "property.h"
#include "timinginfo_k17816.h"
#include "timinginfo_sonyIMX25x.h"
#include "valuetable_contrastgain.h"
#include "viewfactory.h"
#include "zeloerr.h"

// Creates a view, prepares it for one camera model and takes it through open, capture and idle.
// Initialisation reads the identity strings, and the model and firmware version among them set
// switch bits that the later steps test instead of the model name. Open checks factory mode and
// versions before the base class opens. For a capture, the mode word agreed with the grabber in
// on_prepare_captureex is kept, and on_start_capture derives the acquisition command from it, so
// the two must run in that order.
viewbase *new_viewiidc2(const VIEWFACTORY_ARGS &args)
{
	CAMERA_REGPARAM settings;
	iidc2factory_read_settings(args.sectionpath, args.grabber, settings);
	viewiidc2 *view = new viewiidc2;
	// The second step runs only if the first returned a positive value. Zero counts as failure in
	// both, and the half-built view is deleted here.
	if (view->initialize(args.grabber, nullptr) <= 0 || view->initialize_iidc2(settings) <= 0) {
		delete view;
		return nullptr;
	}
	view->set_copybuffer_threadcount(settings.copy_buffer_threadcount);
	return view;
}

viewiidc2::viewiidc2()
	: viewiidc2common(0), m_modelswitches(0), m_viewswitches(0), m_firmwareswitches(0), m_extractionlines(0),
	  m_internalbufferdefault(0), m_masterpulseinterval(0)
{
}

viewiidc2::~viewiidc2()
{
}

/*
 * Initialisation.
 */

void viewiidc2::read_identity()
{
	const grabberstring fromgrabber[] = {
		{ ZELO_IDSTR_BUS, m_bus, sizeof(m_bus), IDSTR_BUS },
		{ ZELO_IDSTR_BUS_DETAIL, m_busdetail, sizeof(m_busdetail), IDSTR_BUS_DETAIL },
		{ ZELO_IDSTR_BUS_MANUFACTURER, m_busmanufacturer, sizeof(m_busmanufacturer), IDSTR_BUS_MANUFACTURER },
		{ ZELO_IDSTR_CAMERAID, m_cameraid, sizeof(m_cameraid), IDSTR_CAMERAID },
		{ ZELO_IDSTR_VENDOR, m_vendor, sizeof(m_vendor), IDSTR_VENDOR },
		{ ZELO_IDSTR_MODEL, m_model, sizeof(m_model), IDSTR_MODEL },
		{ ZELO_IDSTR_DRIVERVERSION, m_driverversion, sizeof(m_driverversion), IDSTR_DRIVERVERSION },
	};
	read_grabberstrings(fromgrabber, sizeof(fromgrabber) / sizeof(fromgrabber[0]));
	if (!read_devstring(IIDC2ID_DEVICE_FIRMWARE_VERSION, m_cameraversion, sizeof(m_cameraversion))) {
		// The buffer is cleared and the size passed is one byte short, so the last byte stays zero
		// as terminator.
		memset(m_cameraversion, 0, sizeof(m_cameraversion));
		m_grabber->getstring(ZELO_IDSTR_CAMERAVERSION, m_cameraversion, sizeof(m_cameraversion) - 1);
	}
	m_idstr[IDSTR_CAMERAVERSION] = m_cameraversion;
	if (!read_devstring(IIDC2ID_MINIMUM_ZELO_VERSION, m_requiredruntime, sizeof(m_requiredruntime)))
		m_requiredruntime[0] = '\0';
	m_idstr[IDSTR_REQUIREDRUNTIMEVERSION] = m_requiredruntime;
	m_required_runtimeversion = m_requiredruntime;
}

// Needs m_iidc2 and the strings from read_identity. The first matching row of the table wins, so a
// narrow pattern has to stand before a wider one that also covers it. A model that matches no row
// gets kind 0, no limited-version list and no timing object from here.
void viewiidc2::classify_model()
{
	const IIDC2MODELKIND *row = iidc2modelkinds;
	for (; row->pattern != nullptr; row++) {
		const bool match = row->prefix ? strncmp(m_model, row->pattern, strlen(row->pattern)) == 0
					       : viewbase_match_modelpattern(row->pattern, m_model) != 0;
		if (match)
			break;
	}
	m_modelkind = row->pattern != nullptr ? row->kind : 0;
	m_ltvarray = row->pattern != nullptr ? row->ltvarray : nullptr;
	if (row->pattern != nullptr && row->timing == 1)
		m_timing = new timinginfo_k17816;
	else if (row->pattern != nullptr && row->timing == 2)
		m_timing = new timinginfo_sonyIMX25x(row->lineclocks);
	if (strcmp(m_model, "TARNOWELI IIDC2 Based Camera") == 0)
		m_modelswitches |= 0x1;

	unsigned int mask = 0;
	switch (m_modelkind) {
	case 1:
		m_modelswitches |= 0x4 | 0x8;
		m_coolerswitches |= 0x3;
		m_hostcrop[0] = 1;
		m_hostcrop[1] = 4;
		if (!m_iidc2->getsoftwaredipswitch(m_softdipswitch))
			m_softdipswitch = 0;
		m_exposureresolution = 1e-8;
		// The text is compared by its first four characters, which orders versions written as
		// d.dd: "4.19" is below "4.20" and gets the full-frame restriction, "4.20" itself gets the
		// 64 lines.
		if (strncmp(m_cameraversion, "4.20", 4) >= 0)
			m_extractionlines = 64;
		else
			m_viewswitches |= 0x2;
		// Both values contain 0x2, the bit that is_readoutspeed_keptbyview tests; versions up to
		// "4.03" add 0x4 and 0x8.
		m_firmwareswitches = strncmp(m_cameraversion, "4.03", 4) <= 0 ? 0xF : 0x3;
		m_internalbufferdefault = 8;
		break;
	case 2:
	case 4:
	case 6:
		m_hostcrop[0] = m_hostcrop[1] = 8;
		if (strcmp(m_model, "K78608-51U") == 0 || strcmp(m_model, "K95143-50U-50") == 0) {
			// These two bits decide what on_prepare_captureex later adds to the mode word: 0x400
			// leads to the 2 that selects command 10, 0x800 to the 0x1000 flag. If the query
			// fails, both stay off.
			if (m_iidc2->getsupportacquisitioncommand(mask)) {
				if (mask & 0x400)
					m_viewswitches |= 0x10;
				if (mask & 0x800)
					m_modelswitches |= 0x2;
			}
			m_viewswitches |= 0x8;
			if (strcmp(m_model, "K78608-51U") == 0 && strncmp(m_cameraversion, "1.10", 4) >= 0)
				m_modelswitches |= 0x4;
		} else {
			m_directgainlist = valuetable_contrastgain_sony_scmos;
			m_directgaincount = VALUETABLE_CONTRASTGAIN_SONY_SCMOS_COUNT;
		}
		break;
	case 5:
		m_coolerswitches |= 0x3;
		m_viewswitches |= 0x4;
		break;
	default:
		break;
	}
	// The K30910-52U-50's fixed trigger capabilities also withhold its
	// look-up table, hot-pixel level, temperature and cooler status.
	m_withhold = (m_viewswitches & 0x4) ? 1 : 0;
	m_stopmasterpulse_for_exposure = (m_viewswitches & 0x8) ? 1 : 0;
}

int viewiidc2::initialize_iidc2(const CAMERA_REGPARAM &settings)
{
	*m_regparam = settings;
	enable_properties();
	delete m_iidc2;
	// The register object has to exist before read_identity, which reads the firmware version
	// through it, and classify_model, which queries it.
	m_iidc2 = new myIIDC2(m_grabber, 0);

	read_identity();
	initialize_cameraspec_from_modelname();
	classify_model();

	m_option |= 0x02; // no lost-frame timer
	if (m_regparam->trigger_softwarestart & 0x100)
		m_viewswitches |= 0x1;
	// Must follow classify_model, which sets both the restriction bit and the line count that are
	// cleared here.
	if (m_regparam->force_disable_extraction_limitation) {
		m_viewswitches &= (uint8_t)~0x2;
		m_extractionlines = 0;
	}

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
	static const int geometry[] = {
		ZELO_IDPROP_IMAGEWIDTH,		 ZELO_IDPROP_IMAGEHEIGHT,	ZELO_IDPROP_IMAGEROWBYTES,
		ZELO_IDPROP_IMAGEFRAMEBYTES,	 ZELO_IDPROP_IMAGETOPOFFSETBYTES, ZELO_IDPROP_FRAMEWIDTH,
		ZELO_IDPROP_FRAMEHEIGHT,	 ZELO_IDPROP_FRAMEROWBYTES,	ZELO_IDPROP_FRAMEFRAMEBYTES,
		ZELO_IDPROP_BUFFERROWBYTES,	 ZELO_IDPROP_BUFFERFRAMEBYTES,	ZELO_IDPROP_BUFFERTOPOFFSETBYTES,
	};
	for (int id : geometry) {
		zelo_property *p = prop(id);
		if (p != nullptr)
			p->set_attribute(0x14000);
	}
	return 1;
}

// Bits are only added, so a later call cannot withdraw an earlier one. The 0x400 flag has to be
// given before open, which otherwise refuses a camera in factory mode and a model of kind 7.
int viewiidc2::set_viewoem_mode(int mode)
{
	if (mode & 0x400)
		m_oemswitches |= 0x1;
	if (mode & 0x800)
		m_oemswitches |= 0x2;
	if (mode & 0x1000)
		m_oemswitches |= 0x4;
	return 1;
}

/*
 * Open.
 */

int viewiidc2::open(callback_fromview *callback)
{
	// A camera opened before may have been changed by another program.
	if (m_viewswitches & 0x40)
		m_iidc2->_setcontroldefault();
	else
		m_viewswitches |= 0x40;
	m_opening = 1;

	if (m_iidc2->is_running_as_factorymode()) {
		if (!(m_oemswitches & 0x1))
			return ZELOERR_RUNAS_FACTORYMODE;
		m_viewswitches |= 0x20;
		m_factorymode = 1;
	} else if (m_modelkind == 7) {
		if (!(m_oemswitches & 0x1))
			return ZELOERR_NOTSUPPORT;
		m_viewswitches |= 0x20;
		m_factorymode = 1;
	}

	int r = check_zelo_limitedversion();
	if (r < 0)
		return r;
	// Only a model with a default count of its own gets here; a nonzero setting then replaces that
	// default. The result is not looked at, so a camera without this register still opens.
	if (m_internalbufferdefault > 0)
		update_internalframebuffercount(m_regparam->expand_device_buffercount != 0
							? m_regparam->expand_device_buffercount
							: m_internalbufferdefault);
	r = viewgrab::open(callback);
	return r < 0 ? r : 1;
}

int viewiidc2::on_open()
{
	// on_stop_capture makes the same call after each run, so an emulated software start begins
	// from the same trigger setting the first time and later.
	if ((m_viewswitches & 0x1) && is_triggersource_internal())
		set_triggermode_to_iidc2reg(0, 0, 0);
	return 1;
}

// Built anew on each call, because clear_softwarestart_emulation can drop bit 0x1 after the model
// was classified.
uint32_t viewiidc2::get_triggerswitches() const
{
	uint32_t s = 0;
	if (m_viewswitches & 0x1)
		s |= TRIGGERSWITCH_SOFTWARESTART;
	if (m_viewswitches & 0x4)
		s |= TRIGGERSWITCH_FIXEDCAPS;
	if (m_viewswitches & 0x8)
		s |= TRIGGERSWITCH_NOLEVEL;
	if (m_modelswitches & 0x4)
		s |= TRIGGERSWITCH_MASTERPULSE;
	// This model's master pulse cannot run faster than its frames.
	if (strcmp(m_model, "K78608-51U") == 0)
		s |= TRIGGERSWITCH_FRAMEPULSE;
	return s;
}

int viewiidc2::is_readoutspeed_keptbyview()
{
	return (m_firmwareswitches & 0x2) && is_sensormode_kindof_lightsheet() ? 1 : 0;
}

int viewiidc2::update_internalframebuffercount(int count)
{
	double min = 0, max = 0, step = 0, def = 0;
	if (!m_iidc2->getsupportinternalbufferframecount(min, max, step, def))
		return ZELOERR_NOTSUPPORT;
	// A camera that holds as many frames already keeps its count.
	double current = 0;
	// If the current count cannot be read, the write below is still tried.
	if (m_iidc2->getinternalbufferframecount(current) && current >= count)
		return 1;
	// The request is limited, not refused: with a range of 1 to 6, a count of 8 writes 6.
	double n = count;
	if (n > max)
		n = max;
	if (n < min)
		n = min;
	return m_iidc2->setinternalbufferframecount(n) ? 1 : (int)ZELOERR_FAILWRITECAMERA;
}

/*
 * Capture.
 */

int viewiidc2::preparecapture(int mode, int frames)
{
	const int r = reflect_propertyvalue_readoutarea();
	if (r < 0)
		return r;
	// The four results are not used further; the call only checks that the properties describe a
	// valid subarray. It comes after the readout area has been reflected into them.
	int hpos = 0, vpos = 0, hsize = 0, vsize = 0;
	if (!property2subarrayparam(hpos, vpos, hsize, vsize))
		return ZELOERR_INVALIDSUBARRAY;
	return viewgrab::preparecapture(mode, frames);
}

int viewiidc2::on_prepare_captureex(int &count)
{
	// A count of zero or more adds 0x100. With both switches set, a count of 10 gives 0x1102 and a
	// count of -1 gives 0x1002.
	uint32_t mode = count >= 0 ? 0x100 : 0;
	if (m_viewswitches & 0x10)
		mode += 2;
	if (m_modelswitches & 0x2)
		mode += 0x1000;
	const int r = m_grabber->iidc_precapture((int)mode);
	if (r < 0)
		return r;
	// Stored only once the grabber has accepted the mode, since on_start_capture relies on it.
	m_precapturemode = mode;
	m_footercounter = 0;
	return viewgrab::on_prepare_captureex(count);
}

int viewiidc2::on_start_capture(int frames)
{
	int r = viewgrab::on_start_capture(frames);
	if (r < 0)
		return r;
	// The flags 0x100 and 0x1000 lie above the low byte and drop out: 0x1102 leaves 2 and gives
	// command 10, 0x100 leaves 0 and gives command 8.
	const uint32_t low = m_precapturemode & 0xFF;
	const unsigned int command = low == 1 ? 9 : low == 2 ? 10 : 8;
	// The grabber writes the command when its acquisition starts.
	if (!m_iidc2->acquisitioncommand(command, 1))
		return ZELOERR_FAILWRITECAMERA;
	if (is_triggersource_masterpulse() && !m_iidc2->setmasterpulsecontrol(2))
		return ZELOERR_FAILWRITECAMERA;
	// The trigger is fired last, after the acquisition command has been accepted.
	if ((m_viewswitches & 0x1) && is_triggersource_internal())
		firetrigger(3, 0);
	return 1;
}

int viewiidc2::on_stop_capture(int flag)
{
	// If the base class fails to stop, the trigger registers are left as they are.
	const int r = viewgrab::on_stop_capture(flag);
	if (r < 0)
		return r;
	if ((m_viewswitches & 0x1) && is_triggersource_internal())
		set_triggermode_to_iidc2reg(0, 0, 0);
	return 1;
}

int viewiidc2::idle()
{
	// The base result is kept for the caller, but the two commands below are issued even when it
	// is an error. Master pulse control goes to 1 here, against the 2 set at capture start.
	const int r = viewgrab::idle();
	if (is_triggersource_masterpulse())
		m_iidc2->setmasterpulsecontrol(1);
	m_iidc2->acquisitioncommand(2, 1);
	return r;
}

int viewiidc2::wait_idle(int timeout)
{
	return viewgrab::wait_idle(timeout);
}
