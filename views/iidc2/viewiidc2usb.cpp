// The USB3 IIDC2 view: its factory, the initialisation with the real
// identity of compatible cameras and the settings by camera type, open,
// and the capture life cycle with its calibration captures.
#include "viewiidc2usb.h"

#include <string.h>
#include <strings.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "iidc2factories.h"
#include "iidc2factory.h"
#include "iidc2param.h"
#include "myIIDC2.h"
#include "property.h"
#include "qThreadCalibStatusIIDC2.h"
#include "viewfactory.h"
#include "zeloerr.h"

namespace {

// Builds and drives a USB3 camera view: the factory runs two initialisation steps, and the second
// fills the identity texts, then the register access object, then the per-type switches that later
// calls test. Open decides whether factory mode is allowed. A capture runs from prepare, which
// records the precapture mode, to start, which turns that mode into an acquisition command or
// begins a calibration, to stop, which aborts a running calibration. The calibration state is
// shared with a status thread and is touched under m_caliblock.
const char *const ltvarray_common[] = { "1.00", nullptr };

// Camera types this view treats specially.
enum {
	TYPE_DAROVA = 0x7E,
	TYPE_7F = 0x7F,
	TYPE_80 = 0x80,
	TYPE_83 = 0x83,
	TYPE_87 = 0x87,
	TYPE_88 = 0x88,
	TYPE_8E = 0x8E,
	TYPE_8F = 0x8F,
	TYPE_90 = 0x90,
};

// Registers of the real identity of a compatible camera (from the register
// base): model, version and the serial number's four words.
constexpr uint64_t REAL_MODEL = 0x1000090;
constexpr uint64_t REAL_VERSION = 0x10000F0;
constexpr uint64_t REAL_SERIAL = 0x1000110;

bool printable_first(const char *text)
{
	// An empty text or one that begins with a blank fails, since 0 and 0x20 lie below 0x21.
	const unsigned char c = (unsigned char)text[0];
	return c >= 0x21 && c <= 0x7F;
}

// "Tarnoweli ZELO" (any case), then from the first blank at or after its
// end exactly " Compatible" (any case).
bool is_compatible_model(const char *model)
{
	static const char prefix[] = "Tarnoweli ZELO";
	const size_t n = sizeof(prefix) - 1;
	if (strncasecmp(model, prefix, n) != 0)
		return false;
	// The prefix matched, so model + n is still inside the string. "Tarnoweli ZELO-X Compatible"
	// passes; "Tarnoweli ZELO-X 2 Compatible" fails, because the comparison starts at the first
	// blank and sees " 2 Compatible".
	const char *blank = strchr(model + n, ' ');
	return blank != nullptr && strcasecmp(blank, " Compatible") == 0;
}

} // namespace

viewbase *new_viewiidc2usb(const VIEWFACTORY_ARGS &args)
{
	CAMERA_REGPARAM settings;
	iidc2factory_read_settings(args.sectionpath, args.grabber, settings);
	viewiidc2usb *view = new viewiidc2usb;
	// Zero counts as failure here, as negative results do. The half-built view is deleted, so the
	// caller gets either a fully initialised view or null.
	if (view->initialize(args.grabber, nullptr) <= 0 || view->initialize_iidc2(settings) <= 0) {
		delete view;
		return nullptr;
	}
	view->set_copybuffer_threadcount(settings.copy_buffer_threadcount);
	return view;
}

viewiidc2usb::viewiidc2usb()
	: m_usbswitches(0), m_usbtypeswitches(0), m_extrawidth(0), m_footerattribute(0), m_horizontalmirror(0),
	  m_verticalmirror(0), m_triggersourcelocked(0), m_embeddedlinefooter(0),
	  m_bgscontrolsupport(0), m_shccontrolsupport(0), m_bgsbanks(), m_shcbanks(), m_calibstate(0),
	  m_calibrating(0), m_restore(0), m_triggerrestore(0), m_backgrounddata(0), m_shadingdata(0),
	  m_calibwait_ms(10000)
{
}

viewiidc2usb::~viewiidc2usb()
{
	// The status thread reads this view's members: it ends first.
	m_calibthreads.stop();
}

/*
 * Initialisation.
 */

void viewiidc2usb::read_real_identity()
{
	if (!is_compatible_model(m_model))
		return;
	// A register that is unreadable or starts with no printable character
	// leaves the grabber's text.
	char text[17];
	// The registers supply at most 16 bytes, so the 17th stays zero and ends the text even when
	// all 16 are used.
	memset(text, 0, sizeof(text));
	if (m_grabber->iidc2_getregister(REAL_MODEL, reinterpret_cast<uint32_t *>(text), 16, -1, 0) >= 0 &&
	    printable_first(text))
		snprintf(m_model, sizeof(m_model), "%s", text);
	// Cleared again so that no characters of the model remain behind a shorter version text.
	memset(text, 0, sizeof(text));
	if (m_grabber->iidc2_getregister(REAL_VERSION, reinterpret_cast<uint32_t *>(text), 16, -1, 0) >= 0 &&
	    printable_first(text))
		snprintf(m_cameraversion, sizeof(m_cameraversion), "%s", text);
	memset(text, 0, sizeof(text));
	// The words lie at 0x1000110, 0x1000114, 0x1000118 and 0x100011C. One failed read drops the
	// whole serial number, so m_cameraid never holds a mix of old and new parts.
	for (int i = 0; i < 4; i++) {
		if (m_grabber->iidc2_getregister(REAL_SERIAL + 4 * i, reinterpret_cast<uint32_t *>(text + 4 * i), 4, -1,
						 0) < 0)
			return;
	}
	if (printable_first(text))
		snprintf(m_cameraid, sizeof(m_cameraid), "%s", text);
}

// The order matters: the options and identity texts come first, the camera type is set from those
// texts, and set_parameter_at_initialize needs both m_cameracode and m_iidc2. The last switch then
// adds settings on top of what that call chose.
int viewiidc2usb::initialize_iidc2(const CAMERA_REGPARAM &settings)
{
	*m_regparam = settings;
	// Bit 0x2 makes open and stop rewrite the trigger mode and makes start fire the trigger, each
	// only while the trigger source is internal.
	if (settings.trigger_softwarestart & 0x100)
		m_options |= 0x2;
	// Read by get_actualscanspeed, where it selects code 1 instead of 2 for the slowest speed in
	// V3 emulation.
	if (settings.v3emulation_use_scanspeed_superslow)
		m_options |= 0x40;
	if (settings.support_idprop_photonnumberresolving_mode)
		m_options |= 0x20;
	if (settings.enable_log_subarraycondition)
		m_options |= 0x200;
	if (settings.directio_highoffset)
		m_options |= 0x4;
	// m_option is a different word from m_options above.
	m_option |= 0x02; // no lost-frame timer
	enable_properties();

	// With the buffers cleared and one byte less offered to getstring, the last byte stays zero as
	// terminator.
	memset(m_model, 0, sizeof(m_model));
	memset(m_cameraversion, 0, sizeof(m_cameraversion));
	memset(m_cameraid, 0, sizeof(m_cameraid));
	m_grabber->getstring(ZELO_IDSTR_MODEL, m_model, sizeof(m_model) - 1);
	m_grabber->getstring(ZELO_IDSTR_CAMERAVERSION, m_cameraversion, sizeof(m_cameraversion) - 1);
	m_grabber->getstring(ZELO_IDSTR_CAMERAID, m_cameraid, sizeof(m_cameraid) - 1);
	read_real_identity();

	m_idstr[IDSTR_MODEL] = m_model;
	m_idstr[IDSTR_CAMERAVERSION] = m_cameraversion;
	initialize_cameraspec_from_modelname();
	int extra = 0;
	set_cameratype(m_model, m_cameraversion, extra);

	delete m_iidc2;
	m_iidc2 = new myIIDC2(m_grabber, 0);

	const grabberstring fromgrabber[] = {
		{ ZELO_IDSTR_BUS, m_bus, sizeof(m_bus), IDSTR_BUS },
		{ ZELO_IDSTR_BUS_DETAIL, m_busdetail, sizeof(m_busdetail), IDSTR_BUS_DETAIL },
		{ ZELO_IDSTR_BUS_MANUFACTURER, m_busmanufacturer, sizeof(m_busmanufacturer), IDSTR_BUS_MANUFACTURER },
		{ ZELO_IDSTR_VENDOR, m_vendor, sizeof(m_vendor), IDSTR_VENDOR },
		{ ZELO_IDSTR_DRIVERVERSION, m_driverversion, sizeof(m_driverversion), IDSTR_DRIVERVERSION },
	};
	read_grabberstrings(fromgrabber, sizeof(fromgrabber) / sizeof(fromgrabber[0]));
	m_idstr[IDSTR_CAMERAID] = m_cameraid;

	char text[64];
	// The camera type was set from the earlier version text; the version comparisons in
	// set_parameter_at_initialize see this one when it can be read.
	if (read_devstring(IIDC2ID_DEVICE_FIRMWARE_VERSION, text, sizeof(text)))
		snprintf(m_cameraversion, sizeof(m_cameraversion), "%s", text);
	read_versiontexts();

	set_parameter_at_initialize();

	switch (m_cameracode) {
	case TYPE_8E:
		m_verticalmirror = 1;
		m_triggersourcelocked = 1;
		m_options |= 0x100; // host cropping
		// Lifts the frame bundle limit through is_framebundle_unrestricted.
		m_usbswitches |= 0x10;
		// Makes on_start_capture issue acquisition command 2 before the start command.
		m_usbtypeswitches |= 0x2;
		break;
	case TYPE_8F:
	case TYPE_90: {
		hide_property(ZELO_IDPROP_IMAGEFOOTERFORMAT);
		m_triggersourcelocked = 1;
		m_options |= 0x100 | 0x400;
		m_usbtypeswitches |= 0x2;
		if (m_cameracode == TYPE_8F) {
			// Three readout frequencies, offered as a table.
			zelo_property *frequency = prop(ZELO_IDPROP_READOUTFREQUECY);
			static const double K4096X_valuetable_readout_frequency[] = { 1.25e6, 2.5e6, 5e6 };
			zelo_property *table =
				new_zelo_property_w_valuetable(frequency, K4096X_valuetable_readout_frequency, 3);
			// A table that was not accepted still belongs to this function and is freed here.
			if (table != nullptr && !replace_zelo_property(frequency, table))
				delete table;
		} else {
			m_embeddedlinefooter = 1;
			m_grabber->set_embedded_linefooter(m_regparam->embedded_linefooter);
		}
		break;
	}
	default:
		break;
	}
	zelo_property *sensormode = prop(ZELO_IDPROP_SENSORMODE);
	if (readable(sensormode) && sensormode->is_support(7))
		initialize_selectedlines_props(16, 256);
	return 1;
}

int viewiidc2usb::set_parameter_at_initialize()
{
	// Called for their effects; the results are dropped on purpose. The declarators run from left
	// to right, so the camera's values are handled before the settings.
	const int multiframe = initialize_param_by_iidc2val(), unused = initialize_param_by_regparam();
	(void)multiframe;
	(void)unused;
	// A multi-frame snap only when the settings ask for it.
	if ((m_options & 0x1) && !m_regparam->use_multiframe_in_snap)
		m_options &= ~0x1u;
	// Must precede the switch below, which asks for the compatibility and emulation modes held in
	// this word. A failed read leaves both modes off.
	if (!m_iidc2->getsoftwaredipswitch(m_softdipswitch))
		m_softdipswitch = 0;
	m_ltvarray = ltvarray_common;

	switch (m_cameracode) {
	case TYPE_87:
		m_hostcrop[0] = m_hostcrop[1] = 4;
		m_exposureresolution = 1e-8;
		break;
	case TYPE_DAROVA:
		m_hostcrop[0] = 1;
		m_hostcrop[1] = 4;
		m_exposureresolution = 1e-8;
		// "1.21" sorts below "1.22" and sets the early firmware bit, unless soft DIP bit 0x4000 is
		// on.
		if (strcasecmp(m_cameraversion, "1.22") < 0 && !is_darova_compatibility_mode())
			m_usbtypeswitches |= 0x1;
		if (is_v3_emulation_mode()) {
			// The camera stands in for a K17816-20CU; a longer model text
			// keeps its tail.
			char model[64];
			// The replacement name has 11 characters, so the tail starts at index 11:
			// "ABCDEFGHIJK-X" becomes "K17816-20CU-X". The separate buffer is needed because
			// snprintf may not read from the array it writes.
			const size_t n = strlen(m_model);
			snprintf(model, sizeof(model), "K17816-20CU%s", n > 11 ? m_model + 11 : "");
			snprintf(m_model, sizeof(m_model), "%s", model);
			// Looked up with the new name, so the series name follows the emulated model; without
			// an entry the former one stays.
			const CAMERASPEC *spec = get_cameraspec(m_model, nullptr);
			if (spec != nullptr)
				m_idstr[IDSTR_CAMERA_SERIESNAME] = spec->name;
		}
		break;
	case TYPE_7F:
	case TYPE_80:
	case TYPE_83:
		m_hostcrop[0] = 1;
		m_hostcrop[1] = 4;
		m_exposureresolution = 1e-8;
		break;
	case TYPE_88:
		m_exposureresolution = 1e-8;
		break;
	case TYPE_8F:
		// The hyphen or the exact match keeps out longer model numbers that merely begin with the
		// same digits.
		if (strncmp(m_model, "K59186-", 7) == 0 || strcmp(m_model, "K59186") == 0)
			m_extrawidth = 4;
		m_iidc2->set_acquisitionframeinterval_is_for_line(true);
		m_options |= 0x4000;
		break;
	case TYPE_90:
		m_iidc2->set_acquisitionframeinterval_is_for_line(true);
		if (strcmp(m_cameraversion, "0.9.1.9") >= 0)
			m_extrawidth = 4;
		m_options |= 0x4000;
		break;
	default:
		break;
	}
	return 1;
}

int viewiidc2usb::is_v3_emulation_mode()
{
	return m_cameracode == TYPE_DAROVA && (m_softdipswitch & 0x8000) ? 1 : 0;
}

// With option 0x40 clear, emulation maps 1 to 2, and 2 and 3 both to 3, so the result cannot be
// mapped back to the requested code.
unsigned int viewiidc2usb::get_actualscanspeed(unsigned int code)
{
	if (!is_v3_emulation_mode())
		return code;
	if (code == 1)
		return (m_options & 0x40) ? 1 : 2;
	return 3;
}

void viewiidc2usb::after_readoutspeed_write(zelo_property *)
{
	update_properties_highdynamicrangemode();
}

int viewiidc2usb::is_darova_compatibility_mode()
{
	return m_cameracode == TYPE_DAROVA && (m_softdipswitch & 0x4000) ? 1 : 0;
}

int viewiidc2usb::set_viewoem_mode(int mode)
{
	// Only sets the permission and never withdraws it. It has to come before open, which otherwise
	// refuses a camera running in factory mode.
	if (mode & 0x400)
		m_oemswitches |= 0x1;
	return 1;
}

/*
 * Open.
 */

int viewiidc2usb::open(callback_fromview *callback)
{
	// The first open only leaves the mark; later ones restore the control defaults. The mark is
	// set before the checks below, so an open they refuse counts too.
	if (m_usbswitches & 0x8)
		m_iidc2->_setcontroldefault();
	else
		m_usbswitches |= 0x8;
	// Set before viewgrab::open because the capture mode properties read the camera's calibration
	// supports and current values only while this flag is on.
	m_opening = 1;
	if (m_iidc2->is_running_as_factorymode()) {
		if (!(m_oemswitches & 0x1))
			return ZELOERR_RUNAS_FACTORYMODE;
		m_usbswitches |= 0x4;
		m_factorymode = 1;
	}
	int r = check_zelo_limitedversion();
	if (r < 0)
		return r;
	r = viewgrab::open(callback);
	return r < 0 ? r : 1;
}

int viewiidc2usb::on_open()
{
	if ((m_options & 0x2) && is_triggersource_internal())
		set_triggermode_to_iidc2reg(0, 0, 0);
	return 1;
}

/*
 * Capture.
 */

int viewiidc2usb::on_prepare_captureex(int &count)
{
	// A negative count keeps mode 0 and leaves the frame count register alone. Otherwise 10 frames
	// with a bundle number of 4 program 40, and 0x101 records that the camera accepted it. The
	// 64-bit product lets a total beyond 32 bits be detected, which falls back to 0x100.
	uint32_t mode = 0;
	if (count >= 0) {
		long long frames = count;
		if (is_framebundlemode_on())
			frames *= (long long)value_of(ZELO_IDPROP_FRAMEBUNDLENUMBER, 1);
		mode = (m_options & 0x1) && frames <= 0xFFFFFFFFLL &&
				       m_iidc2->setacquisitionframecount((unsigned int)frames)
			       ? 0x101
			       : 0x100;
	}
	const int r = m_grabber->iidc_precapture((int)mode);
	if (r < 0)
		return r;
	// Stored only after the grabber accepted it, since on_start_capture derives its command from
	// this value.
	m_precapturemode = mode;
	return viewiidc2base::on_prepare_captureex(count);
}

int viewiidc2usb::on_start_capture(int frames)
{
	int r = viewgrab::on_start_capture(frames);
	if (r < 0)
		return r;
	const int calibration = start_calibration();
	if (calibration < 0)
		return calibration;
	const uint32_t low = m_precapturemode & 0xFF;
	// 0x101 has low byte 1 and gives command 9; 0x100 and 0 both give 8.
	const unsigned int command = low == 1 ? 9 : low == 2 ? 10 : 8;
	if (m_usbtypeswitches & 0x2)
		m_iidc2->acquisitioncommand(2, 1);
	// A calibration capture starts the camera itself; a normal capture
	// leaves the command to the grabber's acquisition start.
	if (!m_iidc2->acquisitioncommand(command, calibration ? 0 : 1))
		return ZELOERR_FAILWRITECAMERA;
	if (is_triggersource_masterpulse() && !m_iidc2->setmasterpulsecontrol(2))
		return ZELOERR_FAILWRITECAMERA;
	if ((m_options & 0x2) && is_triggersource_internal())
		firetrigger(3, 0);
	return 1;
}

int viewiidc2usb::on_stop_capture(int flag)
{
	bool aborted = false;
	{
		// The lock keeps the status thread's progress step from writing the same control register
		// between the state check and the abort.
		std::lock_guard<std::mutex> l(m_caliblock);
		if (m_calibrating) {
			aborted = true;
			// These are the dark sampling and second-stage states; 0x4000002 and 0x4000020 are
			// their shading counterparts. A calibration already done or failed needs no abort
			// command.
			if (m_calibstate == 0x2000002 || m_calibstate == 0x2000020) {
				m_iidc2->setbgscontrol(2, 1, m_calibwait_ms);
				m_calibstate = 0x2000008;
			} else if (m_calibstate == 0x4000002 || m_calibstate == 0x4000020) {
				m_iidc2->setshccontrol(2, 1, m_calibwait_ms);
				m_calibstate = 0x4000008;
			}
			// Cleared in every case, so a finish_correction_processing that runs afterwards still
			// restores the corrections but records no data and sends no callback.
			m_calibrating = 0;
		}
	}
	if (aborted) {
		// Not under the calibration lock: the thread may be waiting for it.
		// Joined here, under the property lock of the stop: the thread
		// takes none of the locks held there (its steps take the
		// calibration lock and the register layer's).
		m_calibthreads.end();
		m_calibthreads.collect();
		mark_both_async(0x101000);
		viewbase::update_properties();
	}
	const int r = viewgrab::on_stop_capture(flag);
	if (r < 0)
		return r;
	if ((m_options & 0x2) && is_triggersource_internal())
		set_triggermode_to_iidc2reg(0, 0, 0);
	return 1;
}

int viewiidc2usb::captureex(int frames)
{
	zelo_property *mode = prop(ZELO_IDPROP_CAPTUREMODE);
	if (!readable(mode))
		return viewgrab::captureex(frames);
	// Modes 2 and 3 are the dark and shading calibrations that start_calibration launches. Any
	// other value returns 0 without starting a capture.
	switch ((int)mode->get_value(0)) {
	case 1:
		return viewgrab::captureex(frames);
	case 2:
	case 3:
		// The camera samples by itself: no frames reach the grabber.
		return viewbase::captureex(frames);
	default:
		return 0;
	}
}

int viewiidc2usb::is_busy()
{
	{
		// The inner scope releases the lock before the base class is asked, so m_caliblock is not
		// held during that call.
		std::lock_guard<std::mutex> l(m_caliblock);
		if (m_calibrating)
			return 1;
	}
	return viewgrab::is_busy();
}

int viewiidc2usb::idle()
{
	// The base result is what the caller gets; the outcome of the two camera writes below is not
	// reported.
	const int r = viewiidc2base::idle();
	if (is_triggersource_masterpulse())
		m_iidc2->setmasterpulsecontrol(1);
	m_iidc2->acquisitioncommand(2, 1);
	return r;
}
