/*
 * viewvexor2usb: the factory, the initialisation steps, the per-model
 * settings and the checks made when the device opens.
 */
#include "viewvexor2usb.h"

#include <stdio.h>
#include <string.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "iidc2param.h"
#include "misctext.h"
#include "myIIDC2.h"
#include "vexor2regmodels.h"
#include "viewfactory.h"
#include "zeloapi4.h"

namespace {

// The grabber's sub-registry key: the sub-section with its own settings.
constexpr int GRABSTR_SUBREGISTRYKEY = 0x04000002;
// Camera strings travel in blocks of this size; the view keeps 64 characters.
constexpr unsigned int DEVSTRING_BYTES = 1024;

} // namespace

// Settings are read in two passes: first the section itself, then, when the grabber names a
// sub-registry key, that key's sub-section into the same struct. The caller owns the returned
// view. It gets null when either initialisation step answers 0 or less.
viewbase *new_viewvexor2usb(const VIEWFACTORY_ARGS &args)
{
	CAMERA_REGPARAM settings;
	clear_camera_regparam(settings);
	settings.lostframe_margin = 100;
	init_camera_regparam(args.sectionpath, nullptr, settings, nullptr, 1);
	char subkey[33];
	// The buffer has 33 bytes and the grabber is offered 32, so a key that fills all 32 still ends
	// in a zero.
	memset(subkey, 0, sizeof subkey);
	if (args.grabber != nullptr && args.grabber->getstring(GRABSTR_SUBREGISTRYKEY, subkey, 32) > 0) {
		subkey[32] = '\0';
		init_camera_regparam(args.sectionpath, subkey, settings, nullptr, 0);
	}
	VIEWSTRINGINFO info;
	memset(&info, 0, sizeof info);
	viewvexor2usb *view = new viewvexor2usb;
	view->set_settings(settings);
	// The order matters: initialize_vexor2 runs only after initialize has taken the grabber. A
	// failure in either deletes the half-built view, so its destructor must cope with members that
	// were never set up.
	if (view->initialize(args.grabber, nullptr) <= 0 ||
	    view->initialize_vexor2(args.sectionpath, &settings, info, settings.property_apilevel, "") <= 0) {
		delete view;
		return nullptr;
	}
	return view;
}

// Null tables and zero counts mean "not offered" until the initialisation steps fill them. They
// also let the destructor run on a view whose initialisation failed early.
viewvexor2usb::viewvexor2usb()
	: m_bus(), m_busdetail(), m_busmanufacturer(), m_vendor(), m_model(), m_cameraversion(), m_driverversion(),
	  m_requiredversion(), m_originalmodel(), m_cameraid(), m_flags(0), m_flags2(0), m_gainchannels(0),
	  m_pixelformat(0), m_pixelformatmask(0), m_unitfloor(0), m_footerinq(0), m_headerbytes(0), m_footerbytes(0), m_precapture(0),
	  m_openedonce(0), m_contrastgains(nullptr), m_contrastcount(0), m_rtgcintervals(nullptr), m_rtgccount(0),
	  m_multiline(nullptr), m_multilinecount(0), m_testpattern(nullptr), m_limitedversions(nullptr),
	  m_bgscontrolmask(0), m_shccontrolmask(0), m_coolertype(0), m_temperatureread(0), m_statusread(0),
	  m_temperatureonce(false), m_statusonce(false), m_bgsbanks(), m_shcbanks(), m_hasbgsbanks(false),
	  m_hasshcbanks(false),
	  m_footerblock(nullptr), m_footerpointers(nullptr), m_footercount(0), m_footerrecordbytes(0),
	  m_footercounter(0)
{
}

viewvexor2usb::~viewvexor2usb()
{
	/* The calibration status thread calls into this view: it ends before
	 * the view's own parts go (a view deleted with a calibration running). */
	stop_calibstatus_thread();
	release_footerarray();
	delete[] m_testpattern;
}

/*
 * Initialisation.
 */

int viewvexor2usb::preinitialize(int variant)
{
	if (!viewvexor2iidc2::preinitialize(variant))
		return 0;
	if (m_settings.directio_highoffset)
		m_flags |= VEXOR2USB_FLAG_DIRECTIOHIGHOFFSET;
	enable_properties();
	update_capabilities();
	return 1;
}

int viewvexor2usb::initial_inquire(int)
{
	// The element count is taken only when the gain array has more than one dimension. Otherwise
	// m_gainchannels stays 0 and is_camera_support_dualenergy answers no, as it also does for a
	// count of 1.
	unsigned int dimensions = 0, count = 0;
	if (m_iidc2->getnumberofdimension_arrayofgain(dimensions) && dimensions > 1 &&
	    m_iidc2->getnumberofelements_arrayofgain(count, 0))
		m_gainchannels = (int32_t)count;
	return 1;
}

// Records the option range of each supported test pattern. The range query takes no pattern
// argument, so each pattern is selected on the camera first and the one found at the start is put
// back afterwards. A camera without the option is no error: the table stays unallocated.
int viewvexor2usb::initial_setup(const char *, const char *, CAMERAMODEL, int)
{
	unsigned int mask = 0;
	if (!m_iidc2->is_available_testpatternoption() || !m_iidc2->getsupporttestpattern(mask))
		return 1;
	// A repeated setup replaces the old table. The new one starts zeroed, so a kind skipped below
	// keeps a row of four zeros.
	delete[] m_testpattern;
	m_testpattern = new double[4][4]();
	unsigned int current = 0;
	const bool known = m_iidc2->gettestpattern(current);
	// Kinds FLAT, HORZGRADATION, VERTGRADATION, DIAGONAL: capability bits
	// 1..4, patterns 2, 4, 6, 8.
	for (int k = 0; k < 4; k++) {
		// For k = 2 this tests bit 3 (mask 8) and selects pattern 6. A kind that is unsupported or
		// refuses selection is skipped without failing the setup.
		if (!(mask & (1u << (k + 1))) || !m_iidc2->settestpattern((unsigned)(2 * (k + 1))))
			continue;
		double min, max, step, def;
		if (!m_iidc2->getsupporttestpatternoption(min, max, step, def))
			continue;
		// The camera's default may lie outside its own range: with 0 to 100, a default of 120 is
		// stored as 100.
		def = def < min ? min : def > max ? max : def;
		m_testpattern[k][0] = min;
		m_testpattern[k][1] = max;
		m_testpattern[k][2] = step;
		m_testpattern[k][3] = def;
	}
	// Put back only if the first read succeeded; otherwise there is no known pattern to return to.
	if (known)
		m_iidc2->settestpattern(current);
	return 1;
}

// Null means no table or a kind outside 0 to 3. An unsupported kind within a table gives a row of
// zeros instead, so callers cannot take non-null as support.
const double *viewvexor2usb::get_testpatternoption(int kind) const
{
	return m_testpattern != nullptr && kind >= 0 && kind < 4 ? m_testpattern[kind] : nullptr;
}

// On failure the caller's text is left untouched, so it must already hold something valid. On
// success it is cut to bytes - 1 characters and terminated.
bool viewvexor2usb::read_devstring(unsigned int id, char *text, int bytes)
{
	if (text == nullptr || bytes <= 0)
		return false;
	// A camera string may fill its whole block: one word more stays 0.
	unsigned int block[DEVSTRING_BYTES / 4 + 1];
	memset(block, 0, sizeof block);
	if (!m_iidc2->get_dev_string(block, DEVSTRING_BYTES, id))
		return false;
	const char *s = reinterpret_cast<const char *>(block);
	const size_t n = strnlen(s, (size_t)bytes - 1);
	memcpy(text, s, n);
	text[n] = '\0';
	return true;
}

// The m_idstr entries point into this view's own buffers, so they are valid only as long as the
// view lives. The camera specification comes last because it needs the model name read here.
int viewvexor2usb::initial_string()
{
	struct grabtext {
		int id;
		char *text;
		int bytes;
	};
	const grabtext texts[] = {
		{ ZELO_IDSTR_BUS, m_bus, IDTEXT },
		{ ZELO_IDSTR_BUS_DETAIL, m_busdetail, IDTEXT },
		{ ZELO_IDSTR_BUS_MANUFACTURER, m_busmanufacturer, IDTEXT },
		{ ZELO_IDSTR_VENDOR, m_vendor, IDTEXT },
		{ ZELO_IDSTR_MODEL, m_model, IDTEXT },
		{ ZELO_IDSTR_DRIVERVERSION, m_driverversion, IDTEXT },
		{ ZELO_IDSTR_CAMERAID, m_cameraid, (int)sizeof m_cameraid },
		{ 0, nullptr, 0 },
	};
	for (const grabtext *t = texts; t->text != nullptr; t++) {
		// Cleared first because the grabber's answer is not checked: a string it does not write
		// stays empty.
		memset(t->text, 0, (size_t)t->bytes);
		m_grabber->getstring(t->id, t->text, t->bytes);
		// The grabber may fill the whole buffer.
		t->text[t->bytes - 1] = '\0';
	}
	read_devstring(IIDC2ID_DEVICE_FIRMWARE_VERSION, m_cameraversion, IDTEXT);
	read_devstring(IIDC2ID_MINIMUM_ZELO_VERSION, m_requiredversion, IDTEXT);
	read_devstring(IIDC2ID_ORIGINAL_MODEL_NAME, m_originalmodel, IDTEXT);
	m_idstr[IDSTR_BUS] = m_bus;
	m_idstr[IDSTR_BUS_DETAIL] = m_busdetail;
	m_idstr[IDSTR_BUS_MANUFACTURER] = m_busmanufacturer;
	m_idstr[IDSTR_VENDOR] = m_vendor;
	m_idstr[IDSTR_MODEL] = m_model;
	m_idstr[IDSTR_CAMERAVERSION] = m_cameraversion;
	m_idstr[IDSTR_DRIVERVERSION] = m_driverversion;
	m_idstr[IDSTR_REQUIREDRUNTIMEVERSION] = m_requiredversion;
	m_idstr[IDSTR_ORIGINALMODELNAME] = m_originalmodel;
	m_idstr[IDSTR_CAMERAID] = m_cameraid;
	initialize_cameraspec_from_modelname();
	return 1;
}

// Needs m_model, so initial_string must have run. A model without a row keeps null tables and zero
// counts and is still accepted; only an unreadable acquisition command mask fails.
int viewvexor2usb::set_parameter_at_initialize()
{
	if (const VEXOR2USB_MODELROW *row = vexor2usb_findmodel(m_model)) {
		m_unitfloor = row->unitfloor;
		m_flags |= row->flags;
		if (row->contrast) {
			m_contrastgains = vexor2_contrastgains;
			m_contrastcount = 8;
		}
		m_rtgcintervals = vexor2_rtgcintervals;
		m_rtgccount = 4;
		if (row->multiline == 1) {
			m_multiline = vexor2_multiline_128;
			m_multilinecount = 3;
		} else if (row->multiline == 2) {
			m_multiline = vexor2_multiline_71032;
			m_multilinecount = 2;
		}
		m_limitedversions = vexor2_limitedversions;
	}
	unsigned int mask = 0;
	if (!m_iidc2->getsupportacquisitioncommand(mask))
		return ZELOERR_UNREACH;
	if (mask & 0x400)
		m_flags |= VEXOR2USB_FLAG_BUFFEREDACQ;
	// A mask of 0x400 sets only the buffered flag, 0xC00 sets both, and 0x800 alone sets neither.
	if ((mask & 0x400) && (mask & 0x800))
		m_flags2 |= VEXOR2USB_FLAG2_RESTARTRECOVERY;
	return 1;
}

/*
 * Open.
 */

int viewvexor2usb::check_camera_requestversion()
{
	char text[DEVSTRING_BYTES + 1];
	// A camera that gives no minimum version, or an all-zero one, accepts any runtime.
	if (!read_devstring(IIDC2ID_MINIMUM_ZELO_VERSION, text, sizeof text) || strcmp(text, "00.00.0000") == 0)
		return 1;
	int numbers[3] = { 0, 0, 0 };
	version_str2long(text, numbers, 3);
	return check_zelolimitedversion(numbers) ? 1 : ZELOERR_NEWRUNTIMEREQUIRED;
}

// Brings the camera's limited version to the level its firmware calls for. The first table entry
// not above the firmware version decides and ends the search, so the order of the table matters.
int viewvexor2usb::check_zelo_limitedversion()
{
	char current[DEVSTRING_BYTES + 1];
	if (!read_devstring(IIDC2ID_DEVICE_LIMTED_VERSION, current, sizeof current) || m_limitedversions == nullptr)
		return 1;
	if (!(m_cameraversion[0] >= '0' && m_cameraversion[0] <= '9'))
		return 1;
	for (const char *const *level = m_limitedversions; *level != nullptr; level++) {
		const size_t n = strlen(*level);
		// Compared as text over the level's length: firmware "3.12" is below level "3.20" and
		// moves on, but matches level "3.10".
		if (strncmp(m_cameraversion, *level, n) < 0)
			continue;
		if (strncmp(current, *level, n) == 0)
			return 1;
		unsigned int block[4] = { 0, 0, 0, 0 };
		memcpy(block, *level, n < sizeof block ? n : sizeof block);
		if (!m_iidc2->set_dev_string(block, sizeof block, IIDC2ID_DEVICE_LIMTED_VERSION))
			return ZELOERR_FAILWRITECAMERA;
		// The write counts only once the camera reads the same level back; the control defaults
		// are restored after that.
		if (!read_devstring(IIDC2ID_DEVICE_LIMTED_VERSION, current, sizeof current) ||
		    strncmp(current, *level, n) != 0)
			return ZELOERR_VERSIONMISMATCH;
		m_iidc2->_setcontroldefault();
		return 1;
	}
	return 1;
}

int viewvexor2usb::set_parameter_before_open()
{
	// The first open keeps the camera's controls as they are; after a successful open, each later
	// one starts from the defaults. This comes before the reads below so that they see the reset
	// state.
	if (m_openedonce)
		m_iidc2->_setcontroldefault();
	_RECTANGLE_INQ inq;
	memset(&inq, 0, sizeof inq);
	if (!m_iidc2->getsupportimagesize(&inq))
		return ZELOERR_UNREACH;
	m_sensor_width = (int32_t)inq.value[4];
	m_sensor_height = (int32_t)inq.value[9];
	// An identity table for 14-bit data.
	reset_lutparam(1, 0, 0x3FFF);
	unsigned int word = 0;
	if (m_iidc2->getheadersize(word) && word != 0)
		m_headerbytes = (int32_t)word;
	if (m_iidc2->getsupportfooterinq(word))
		m_footerinq = word;
	get_footerbytes();
	// The camera's image format is the sensor mode the initial update
	// works in (a LINE camera would otherwise start as AREA).
	unsigned int format = 1;
	if (!m_iidc2->getimageformat(format))
		format = 1;
	m_storedsensormode = vexor2_sensormode_of_imageformat(format);
	return 1;
}

// The limited version check goes first because it can reset the controls, which would make sizes
// and formats read earlier stale. m_openedonce is set only on success, so a failed open does not
// by itself cause a reset at the next try.
int viewvexor2usb::open(callback_fromview *callback)
{
	int r = check_zelo_limitedversion();
	if (r < 0)
		return r;
	r = set_parameter_before_open();
	if (r < 0)
		return r;
	r = viewgrab::open(callback);
	if (r >= 0)
		m_openedonce = 1;
	return r;
}
