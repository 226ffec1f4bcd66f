// The confocal unit view: its factory, the initialisation with the
// sub-units' identification texts, the OEM modes, the device status check,
// open with the distortion tables, the capture preparation that builds the
// frame's correction table, and the dispatch with the sub-unit group.
#include "viewiidc2selva.h"

#include <string.h>

#include <string>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "iidc2factories.h"
#include "iidc2factory.h"
#include "iidc2param.h"
#include "myIIDC2.h"
#include "property.h"
#include "viewfactory.h"
#include "zeloerr.h"

namespace {

constexpr uint32_t GROUP_SUBUNIT = 0x10000000;
constexpr uint8_t PROCFLAG_DISTORTION = 0x80;
constexpr uint8_t PROCFLAG_NORECORDING = 0x08;
// Sub-unit control support of a sub-unit the unit does not have.
constexpr unsigned int SUBUNIT_NOTINSTALLED = 0x80000000u;

// A sub-unit text register, bounded to `bytes` with its terminator.
bool read_subunitstring(myIIDC2 *map, unsigned int id, int subunit, char *text, int bytes)
{
	unsigned int block[1024 / 4 + 1];
	memset(block, 0, sizeof(block));
	if (map == nullptr || !map->get_dev_subunitstring(block, 1024, id, subunit))
		return false;
	const char *s = reinterpret_cast<const char *>(block);
	const size_t n = strnlen(s, (size_t)bytes - 1);
	memcpy(text, s, n);
	text[n] = '\0';
	return true;
}

} // namespace

viewbase *new_viewiidc2selva(const VIEWFACTORY_ARGS &args)
{
	CAMERA_REGPARAM settings;
	iidc2factory_read_settings(args.sectionpath, args.grabber, settings);
	viewiidc2selva *view = new viewiidc2selva;
	if (view->initialize(args.grabber, nullptr) <= 0 || view->initialize_iidc2(settings) <= 0) {
		delete view;
		return nullptr;
	}
	view->set_copybuffer_threadcount(settings.copy_buffer_threadcount);
	return view;
}

viewiidc2selva::viewiidc2selva()
	: m_subunits(0), m_distortionchoice(0), m_nocorrectiontable(0), m_oemmode(0), m_oemmode1seen(0),
	  m_subunitinfo(), m_sensorinfo()
{
}

viewiidc2selva::~viewiidc2selva()
{
}

/*
 * Initialisation.
 */

int viewiidc2selva::initialize_iidc2(const CAMERA_REGPARAM &settings)
{
	// The USB view's initialisation: identity, register map, device texts
	// and the settings; its per-model steps do not meet this camera type.
	const int r = viewiidc2usb::initialize_iidc2(settings);
	if (r <= 0)
		return r;
	// This view takes neither the photon-number-resolving option nor the
	// sub-array condition log.
	m_options &= ~(0x20u | 0x200u);
	m_distortionchoice = settings.writable_distortioncorrection;
	char text[64];
	if (read_devstring(IIDC2ID_SENSOR_INFO, text, sizeof(text)))
		set_idtext(IDSTR_SENSOR, m_sensorinfo, sizeof(m_sensorinfo), text);
	// Footer stamps and exposure at the resolution of this unit.
	m_exposureresolution = 1e-8;

	memset(m_subunitinfo, 0, sizeof(m_subunitinfo));
	m_cameraspec |= PROCFLAG_DISTORTION;
	m_subunits = 4;
	for (int n = 0; n < 4; n++) {
		m_idstr[IDSTR_SUBUNIT_INFO1 + n] = nullptr;
		if (!is_subunit_installed(n))
			continue;
		char model[64] = {}, id[64] = {};
		const bool hasmodel = read_subunitstring(m_iidc2, IIDC2ID_DEVICE_MODEL_NAME_SUBUNIT, n, model, sizeof(model));
		const bool hasid = read_subunitstring(m_iidc2, IIDC2ID_DEVICE_ID_SUBUNIT, n, id, sizeof(id));
		// The info field holds 63 characters: a longer text is cut.
		std::string info = hasmodel ? model : "";
		if (hasid)
			info += std::string("(S/N:") + id + ")";
		const size_t cut = info.size() < sizeof(m_subunitinfo[n]) ? info.size() : sizeof(m_subunitinfo[n]) - 1;
		memcpy(m_subunitinfo[n], info.data(), cut);
		m_subunitinfo[n][cut] = '\0';
		m_idstr[IDSTR_SUBUNIT_INFO1 + n] = m_subunitinfo[n];
	}
	m_cameraspec |= PROCFLAG_NORECORDING;
	return 1;
}

bool viewiidc2selva::is_subunit_installed(int subunit)
{
	unsigned int mask = 0;
	return m_iidc2 != nullptr && m_iidc2->getsupportsubunitcontrol(mask, (unsigned int)subunit) &&
	       mask != SUBUNIT_NOTINSTALLED;
}

int viewiidc2selva::set_viewoem_mode(int mode)
{
	const uint32_t word = (uint32_t)mode;
	if (word & 0x10000000u) {
		m_oemmode = 1;
		m_oemmode1seen = 1;
	} else {
		if (word & 0x20000000u) {
			m_oemmode = 2;
			m_nocorrectiontable = 1;
		} else {
			m_oemmode = 0;
		}
		if (!m_oemmode1seen)
			return viewiidc2usb::set_viewoem_mode(mode);
	}
	if (m_distortionchoice == 0)
		m_distortionchoice = 2;
	return viewiidc2usb::set_viewoem_mode(mode);
}

int viewiidc2selva::check_camera_status()
{
	unsigned int status = 0;
	if (m_iidc2 == nullptr || !m_iidc2->getdevicestatusall(status))
		return 1;
	if (status == 4)
		return ZELOERR_DEVICEINITIALIZING;
	if (status == 8)
		return ZELOERR_DEVICEPROBLEM;
	return 1;
}

/*
 * Open and capture.
 */

int viewiidc2selva::open(callback_fromview *callback)
{
	int hflip = 0, vflip = 0;
	// Mirrored tables only for applications of the current interface; an
	// unreadable orientation counts as mirrored.
	if (m_apiversion >= 4000 && m_oemmode != 2) {
		unsigned int code = 0;
		hflip = !m_iidc2->getreversex(code) || code == 2;
		vflip = !m_iidc2->getreversey(code) || code == 3;
	}
	// The tables are read for every installed sub-unit, whatever the
	// interface level; OEM mode 2 reads none.
	for (int n = 0; m_oemmode != 2 && n < m_subunits && n < 4; n++) {
		if (!is_subunit_installed(n))
			continue;
		double lines = 0, width = 0, min = 0, max = 0, step = 0, def = 0;
		if (!m_iidc2->getconfocalscanlines(lines))
			lines = 960;
		// The table holds sections of every scan-line count: its value
		// arrays are sized for the largest the unit offers, not only for
		// the count set now.
		if (m_iidc2->getsupportconfocalscanlines(min, max, step, def) && max > lines && max <= 0xFFFF)
			lines = max;
		if (!m_iidc2->getsubunitimagewidth(width))
			width = 1280;
		// Both size the table's value arrays: a count the unit cannot mean
		// (negative, not a number, beyond 16 bits) reads no table.
		const bool sized = lines >= 0 && lines <= SELVA_MAXLINES && width >= 0 && width <= SELVA_MAXWIDTH;
		if (sized && get_distortion_param(n, (int)lines, (int)width, hflip, vflip))
			continue;
		if (m_oemmode == 1) {
			m_nocorrectiontable = 1;
			break;
		}
		return ZELOERR_NOCORRECTIONDATA;
	}
	return viewiidc2usb::open(callback);
}

int viewiidc2selva::on_prepare_captureex(int &count)
{
	// The status is asked before every capture; a unit still initialising
	// or in trouble shows in its frames, so the answer stops nothing.
	check_camera_status();
	if (value_of(ZELO_IDPROP_DISTORTIONCORRECTION) != 2) {
		m_cameraspec &= (uint8_t)~PROCFLAG_DISTORTION;
	} else {
		m_cameraspec |= PROCFLAG_DISTORTION;
		double lines = 0, zoom = 0;
		m_iidc2->getconfocalscanlines(lines);
		m_iidc2->getconfocalzoom(zoom);
		// Scan settings the unit cannot mean give no frame table, as a
		// table that cannot be set up.
		if (!(lines >= 0 && lines <= SELVA_MAXLINES && zoom >= 0 && zoom <= 9))
			return ZELOERR_NOMEMORY;
		const int binning = (int)value_of(ZELO_IDPROP_BINNING, 1);
		const int width = (int)value_of(ZELO_IDPROP_IMAGEWIDTH);
		const int height = (int)value_of(ZELO_IDPROP_IMAGEHEIGHT);
		distortion_coef4 *coef = nullptr;
		int **columns = nullptr;
		if (!m_imageprocess->setup_distortion_param(coef, columns, width, height, (int)lines, (int)zoom,
							    binning))
			return ZELOERR_NOMEMORY;
		concatinate_param(coef, columns, width, height, (int)lines, (int)zoom, binning);
	}
	return viewiidc2usb::on_prepare_captureex(count);
}

/*
 * Dispatch.
 */

int viewiidc2selva::on_set_propertyvalue(zelo_property *p, int id, double value)
{
	if (p == nullptr || (uint32_t)p->get_group() != GROUP_SUBUNIT)
		return viewiidc2usb::on_set_propertyvalue(p, id, value);
	lock_update_properties();
	int r = set_propertyvalue_subunit(p, value);
	unlock_update_properties();
	if (r < 0)
		return r;
	return viewgrab::on_set_propertyvalue(p, id, value);
}

int viewiidc2selva::on_inquire_propertyvalue(zelo_property *p, int id)
{
	if (p != nullptr && (uint32_t)p->get_group() == GROUP_SUBUNIT)
		return inquire_propertyvalue_subunit(p);
	return viewiidc2usb::on_inquire_propertyvalue(p, id);
}

int viewiidc2selva::on_update_properties()
{
	// The sub-unit group's bits, taken before the shared refresh clears
	// the sets; the group is refreshed last.
	uint32_t values, attributes;
	if (m_opening) {
		values = attributes = m_factorymode ? 0 : GROUP_SUBUNIT;
	} else {
		values = get_groupupdate(0) & GROUP_SUBUNIT;
		attributes = get_groupupdate(1) & GROUP_SUBUNIT;
	}
	const int r = viewiidc2usb::on_update_properties();
	update_properties_subunit((int)values, (int)attributes);
	return r;
}
