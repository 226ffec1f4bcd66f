/*
 * The GenICam view's life cycle: the factory and the camera models it
 * accepts, identification from the grabber and the camera, open with the
 * factory-mode gate and the reset of the camera's settings, the capture
 * hooks that set the camera's acquisition mode and clear its image buffer,
 * and the host stamps of the frame-valid hooks.
 */
#include "viewgenicam.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "properties.h"
#include "property.h"
#include "qThreadCalibStatusGenicam.h"
#include "timestamp.h"
#include "zeloerr.h"

namespace {

// The camera models the view accepts, tried in this order.
const char *const acceptedmodels[] = {
	"K53110-10E03", "K53110-10E04", "K40032-040E-50", "K40032-040E##", nullptr,
};

const uint32_t GRABSPEC_INTERFACEENGINE = 0x01000000;

// One pattern character per model character: '?' any character, '#' a digit
// (or a '#'), '*' the rest; at the pattern's end the model must end too (a
// control character or the terminating zero).
int match_model(const char *pattern, const char *model)
{
	const unsigned char *p = (const unsigned char *)pattern;
	const unsigned char *m = (const unsigned char *)model;
	for (; *p != 0; p++, m++) {
		if (*p == '*')
			return 1;
		if (*m < 32)
			return 0;
		if (*p == '?')
			continue;
		if (*p == '#') {
			if (!isdigit(*m) && *m != '#')
				return 0;
			continue;
		}
		if (*p != *m)
			return 0;
	}
	return *m < 32;
}

} // namespace

viewgenicam *new_viewgenicam(const char *name, grabbase3 *grabber)
{
	if (grabber == nullptr)
		return nullptr;
	GRABSPEC spec;
	memset(&spec, 0, sizeof(spec));
	grabber->get_grabspec(&spec, sizeof(spec));
	if (!(spec.word[0] & GRABSPEC_INTERFACEENGINE))
		return nullptr;

	CAMERA_REGPARAM record;
	clear_camera_regparam(record);
	init_camera_regparam(name, nullptr, record, nullptr, 1);

	viewgenicam *view = new viewgenicam();
	if (view->initialize(grabber, nullptr) <= 0 || view->initialize_genicam(record) <= 0) {
		delete view;
		return nullptr;
	}
	return view;
}

viewgenicam::viewgenicam()
	: m_calibthread(new qThreadCalibStatusGenicam(this)), m_imagebufferclearmode(0), m_genicamoption(0),
	  m_initial_primarybuffer_totalbytes(0), m_factorymode_permission(0), m_calibstatus(0),
	  m_calib_inprogress(0), m_calib_acquiring(0), m_calib_restore(0), m_calib_finished(0), m_linebundle_min(0),
	  m_linebundle_max(0), m_linebundle_step(0), m_linebundle_value(0), m_statuswait_ms(10000), m_temperature_tick(0), m_temperature_read(0),
	  m_vvalid_stamps(0)
{
	memset(m_devstr, 0, sizeof(m_devstr));
	memset(m_directio_size, 0, sizeof(m_directio_size));
	memset(m_triggerselector, 0, sizeof(m_triggerselector));
	memset(m_triggerconnector_map, 0, sizeof(m_triggerconnector_map));
	memset(m_triggerenablesource_map, 0, sizeof(m_triggerenablesource_map));
}

viewgenicam::~viewgenicam()
{
	// A run still sampling ends with its thread: terminate, then join.
	m_calib_inprogress = 0;
	m_calibthread->destroy();
	delete m_calibthread;
}

/*
 * Initialisation.
 */

int viewgenicam::initialize_genicam(const CAMERA_REGPARAM &record)
{
	const bool engine = (m_grabspec.word[0] & GRABSPEC_INTERFACEENGINE) != 0;
	if (record.directio_highoffset)
		m_genicamoption |= GENICAMOPT_DIRECTIO_HIGHOFFSET;
	if (record.visible_primarybuffer_totalbytes)
		m_genicamoption |= GENICAMOPT_VISIBLE_TOTALBYTES;
	m_initial_primarybuffer_totalbytes = record.initialize_primarybuffer_totalbytes;

	if ((m_genicamoption & GENICAMOPT_DIRECTIO_HIGHOFFSET) && engine) {
		int64_t most = 0;
		if (genicam_getvalue_integer("PlrDirectMemoryAccessDataSizeMax", most) && most > 0 &&
		    most <= 0x7FFFFFFF) {
			m_directio_size[0] = 4;
			m_directio_size[1] = (int32_t)most;
			m_directio_size[2] = 4;
		}
	}

	m_option |= 0x20;
	// Clients see the properties of this view's level (310).
	enable_properties();

	if (!(m_genicamoption & GENICAMOPT_VISIBLE_TOTALBYTES)) {
		// Clients below the internal level do not see the property.
		zelo_property *total = prop(ZELO_IDPROP_PRIMARYBUFFERTOTALBYTES);
		if (total != nullptr)
			total->initialize(total->get_name(), total->get_group(), total->get_id(), 999,
					  (int)total->get_attribute(), total->get_unit(), total->get_valuetexts());
	}
	if (m_initial_primarybuffer_totalbytes > 0)
		m_grabber->set_primarybuffer_totalbytes(m_initial_primarybuffer_totalbytes);
	if (engine)
		m_genicamoption |= GENICAMOPT_INTERFACEENGINE;

	// Device strings the grabber answers.
	const struct {
		int id;
		int slot;
		int idstr;
	} fromgrabber[] = {
		{ ZELO_IDSTR_BUS, DEVSTR_BUS, IDSTR_BUS },
		{ ZELO_IDSTR_BUS_DETAIL, DEVSTR_BUSDETAIL, IDSTR_BUS_DETAIL },
		{ ZELO_IDSTR_VENDOR, DEVSTR_VENDOR, IDSTR_VENDOR },
		{ ZELO_IDSTR_DRIVERVERSION, DEVSTR_DRIVERVERSION, IDSTR_DRIVERVERSION },
		{ ZELO_IDSTR_FGDEVICE_PROPERTIES, DEVSTR_FGDEVICEPROPERTIES, IDSTR_FGDEVICE_PROPERTIES },
		{ 0, 0, 0 },
	};
	for (int i = 0; fromgrabber[i].id != 0; i++) {
		char *text = m_devstr[fromgrabber[i].slot];
		memset(text, 0, sizeof(m_devstr[0]));
		if (m_grabber->getstring(fromgrabber[i].id, text, (int)sizeof(m_devstr[0])) >= 0) {
			text[sizeof(m_devstr[0]) - 1] = '\0';
			m_idstr[fromgrabber[i].idstr] = text;
		}
	}

	// Identification from the camera.
	char text[128];
	if (genicam_getvalue_string("DeviceModelName", text, (int)sizeof(text))) {
		snprintf(m_devstr[DEVSTR_MODEL], sizeof(m_devstr[0]), "%.63s", text);
		m_idstr[IDSTR_MODEL] = m_devstr[DEVSTR_MODEL];
	}
	if (genicam_getvalue_string("DeviceVersion", text, (int)sizeof(text))) {
		if (engine) {
			char *blank = strchr(text, ' ');
			if (blank != nullptr)
				*blank = '\0';
		}
		snprintf(m_devstr[DEVSTR_CAMERAVERSION], sizeof(m_devstr[0]), "%.63s", text);
		m_idstr[IDSTR_CAMERAVERSION] = m_devstr[DEVSTR_CAMERAVERSION];
	}
	if (genicam_getvalue_string("DeviceID", text, (int)sizeof(text))) {
		snprintf(m_devstr[DEVSTR_CAMERAID], sizeof(m_devstr[0]), "S/N: %.58s", text);
		m_idstr[IDSTR_CAMERAID] = m_devstr[DEVSTR_CAMERAID];
	}

	if (m_idstr[IDSTR_MODEL] != m_devstr[DEVSTR_MODEL])
		return 0;
	bool accepted = false;
	for (int i = 0; acceptedmodels[i] != nullptr && !accepted; i++)
		accepted = match_model(acceptedmodels[i], m_devstr[DEVSTR_MODEL]) != 0;
	if (!accepted)
		return 0;

	GICAttrCommand clear;
	m_imagebufferclearmode = genicam_getattr_command("PlrImageBufferClear", &clear) ? 2 : 1;
	return 1;
}

int viewgenicam::set_viewoem_mode(int oem)
{
	if (oem & 0x400)
		m_factorymode_permission |= 0x1;
	return 1;
}

/*
 * Open.
 */

int viewgenicam::is_running_as_factorymode()
{
	int64_t status = 0;
	return genicam_getvalue_integer("ConfigurationStatus", status) && status != 0;
}

int viewgenicam::reset_camera_initialize_settings()
{
	if (!genicam_setvalue_command("PlrSetDefault"))
		return 0;
	alignas(8) GICAttrInteger width, height;
	memset(&width, 0, sizeof(width));
	memset(&height, 0, sizeof(height));
	const int w = genicam_getattr_integer("Width", &width);
	const int h = genicam_getattr_integer("Height", &height);
	if (w && width.head.access == GICACCESS_READWRITE)
		genicam_setvalue_integer("Width", width.maximum);
	if (h && height.head.access == GICACCESS_READWRITE)
		genicam_setvalue_integer("Height", height.maximum);
	return w && h ? 1 : 0;
}

int viewgenicam::open(callback_fromview *callback)
{
	if (is_running_as_factorymode()) {
		if (!(m_factorymode_permission & 0x1))
			return ZELOERR_RUNAS_FACTORYMODE;
		m_genicamoption |= GENICAMOPT_FACTORYMODE;
	}
	if (!(m_genicamoption & GENICAMOPT_FACTORYMODE)) {
		if (!reset_camera_initialize_settings())
			return ZELOERR_DEVICEPROBLEM;
		int64_t index = 0;
		char selector[64];
		memset(selector, 0, sizeof(selector));
		if (genicam_getvalue_enumeration("TriggerSelector", index, selector, (int)sizeof(selector)))
			memcpy(m_triggerselector, selector, sizeof(m_triggerselector));
		create_genicam_valuemap();
	}

	const int r = viewgrab::open(callback);
	if (r < 0)
		return r;

	// A line-scan camera reports no exposure end (a camera in factory mode
	// is not asked).
	array_long modes;
	if (!(m_genicamoption & GENICAMOPT_FACTORYMODE) && get_support_sensormode(modes) && modes.count() == 1 &&
	    modes[0] == 3)
		m_capability_event &= ~0x8u;
	return r;
}

/*
 * Capture.
 */

int viewgenicam::captureex(int frames)
{
	// A camera that offers no calibration capture has no "CAPTURE MODE" to
	// read: its captures are of normal data.
	switch (read_property_int(ZELO_IDPROP_CAPTUREMODE, 1)) {
	case 1:
		return viewgrab::captureex(frames);
	case 2:
	case 3:
		// The camera samples by itself: no grabber acquisition.
		return viewbase::captureex(frames);
	default:
		return 0;
	}
}

int viewgenicam::on_prepare_captureex(int &frames)
{
	int ok;
	if (frames < 0) {
		ok = set_acquisitionmode("Continuous");
	} else if (set_acquisitionframecount(frames)) {
		ok = set_acquisitionmode("MultiFrame");
	} else {
		ok = set_acquisitionmode("Continuous");
	}
	if (!ok)
		return ZELOERR_FAILWRITECAMERA;
	return viewgrab::on_prepare_captureex(frames);
}

int viewgenicam::on_stop_capture(int flag)
{
	// The calibration part first (viewgenicam_calib.cpp).
	stop_calibration_run();

	if (m_genicamoption & GENICAMOPT_INTERFACEENGINE)
		m_grabber->wait_idle();
	if (m_imagebufferclearmode == 1) {
		if (is_same_genicamvalue("AcquisitionMode", "Continuous"))
			set_acquisitionmode("MultiFrame");
	} else if (m_imagebufferclearmode == 2) {
		genicam_setvalue_command("PlrImageBufferClear");
	}
	const int r = viewgrab::on_stop_capture(flag);
	return r < 0 ? r : 1;
}

int viewgenicam::idle()
{
	return viewgrab::idle();
}

int viewgenicam::is_busy()
{
	if (m_calib_inprogress.load() != 0)
		return 1;
	return viewgrab::is_busy();
}

int viewgenicam::wait_until_recover_trigger()
{
	return ZELOERR_NOTIMPLEMENT;
}

int viewgenicam::setvalue_scanspeed(int)
{
	return ZELOERR_NOTIMPLEMENT;
}

double viewgenicam::get_estimated_bufferfilled()
{
	return 0;
}

int viewgenicam::is_camera_freerun()
{
	return is_triggersource_internal() || is_triggermode_start();
}

/*
 * Stamps.
 */

int viewgenicam::get_stamptype()
{
	return is_support_grabtimestamp() ? 2 : 1;
}

// The view base stamps a frame with the host clock as it arrives; when the
// stamp timing asks for the frame-valid hooks instead, the hook stamps and
// the frame's arrival takes that stamp, so that each frame has one.
int viewgenicam::on_vvalidbegin(int)
{
	if (m_timestamp != nullptr && m_timestamp->get_stamp_timing() == 8 && get_stamptype() == 1 &&
	    m_partner == nullptr) {
		stamp_filled_buffer();
		m_vvalid_stamps++;
	}
	return 1;
}

int viewgenicam::on_vvalidend(int)
{
	if (m_timestamp != nullptr && m_timestamp->get_stamp_timing() == 1 && get_stamptype() == 1 &&
	    m_partner == nullptr) {
		stamp_filled_buffer();
		m_vvalid_stamps++;
	}
	return 1;
}

int viewgenicam::on_callback_fromgrab(grabbase3 *grabber, int reason, int index, void *data)
{
	if (reason == GRAB_CALLBACK_FRAMEREADY) {
		int32_t pending = m_vvalid_stamps.load();
		while (pending > 0 && !m_vvalid_stamps.compare_exchange_weak(pending, pending - 1)) {
		}
		if (pending > 0) {
			// Stamped by its frame-valid hook already.
			if (m_frameeventscheme == 1)
				send(1 + (int)((uint32_t)index << 16));
			else if (m_frameeventscheme == 13)
				on_bufferready_scheme13(index);
			return 1;
		}
	}
	return viewgrab::on_callback_fromgrab(grabber, reason, index, data);
}
