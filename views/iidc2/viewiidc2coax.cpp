// The CoaXPress IIDC2 view: its factory, construction, the initialisation
// that identifies the camera type and sets what the type restricts, the
// link check and open, the default values and the group refresh in this
// view's order.
#include "viewiidc2coax.h"

#include <string.h>
#include <strings.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "iidc2factories.h"
#include "iidc2factory.h"
#include "iidc2param.h"
#include "imageprocess.h"
#include "misctext.h"
#include "myIIDC2.h"
#include "property.h"
#include "qThreadCalibStatusIIDC2.h"
#include "syncTimer.h"
#include "viewfactory.h"
#include "zeloerr.h"

namespace {

const char *const ltvarray_coax[] = { "1.00", nullptr };

// GRABSPEC: word 0 bit of a grabber on a CoaXPress master link, word 3 bit
// of a board that bundles frames itself.
constexpr uint32_t GRABSPEC0_COAXPRESS = 0x10000000;
constexpr uint32_t GRABSPEC3_FRAMEBUNDLE = 0x01000000;

// Four connections raise the attach budget.
constexpr int32_t ATTACH_BUDGET_FOURLINKS = 0x27600000;
// The view option that caps the capture buffers at 100 rings.
constexpr uint8_t VIEWOPTION_CAPPEDBYRING = 0x20;

enum {
	TYPE_K50050_EARLY = 123,
	TYPE_K50050 = 124,
	TYPE_K50050_60_50P = 125,
	TYPE_K68257 = 126,
	TYPE_K90645 = 127,
	TYPE_K74866 = 128,
	TYPE_K65245 = 129,
	TYPE_K50289_535 = 130,
	TYPE_K29266 = 131,
};

// The ConnectionConfig-like word at an absolute link address.
bool read_linkword(grabbase3 *grabber, uint64_t address, uint32_t &value)
{
	if (grabber == nullptr)
		return false;
	uint32_t word = 0;
	if (grabber->iidc2_getregister(address, &word, 4, 0, 1) < 0)
		return false;
	value = word;
	return true;
}

} // namespace

viewbase *new_viewiidc2coax(const VIEWFACTORY_ARGS &args)
{
	if (args.grabber == nullptr)
		return nullptr;
	GRABSPEC spec;
	memset(&spec, 0, sizeof(spec));
	if (args.grabber->get_grabspec(&spec, sizeof(spec)) < 0 || !(spec.word[0] & GRABSPEC0_COAXPRESS))
		return nullptr;
	CAMERA_REGPARAM settings;
	iidc2factory_read_settings(args.sectionpath, args.grabber, settings);
	viewiidc2coax *view = new viewiidc2coax;
	if (view->initialize(args.grabber, nullptr) <= 0 || view->initialize_iidc2coax(settings) <= 0) {
		delete view;
		return nullptr;
	}
	return view;
}

viewiidc2coax::viewiidc2coax()
	: m_timestamptiming(0), m_footerbuffer(nullptr), m_footerbufferbytes(0), m_missorder(0),
	  m_waittriggerrecovery(0), m_triggeravailable(nullptr),
	  m_connectionconfig(0), m_coaxflags(0), m_protectionms(0), m_recoverystart(0), m_protectionleft(0),
	  m_restrictions(0), m_readoutspeedtop(0), m_readoutspeedalt(0), m_coaxoptions(0), m_linebundle(),
	  m_subarrayunit(), m_replacedmodel(), m_horizontallinenumber_free(0), m_exposureend(0), m_recoverat(0),
	  m_readoutspeeddefault(2), m_footerattribute(0)
{
	m_triggeravailable = new syncTimer();
	m_triggeravailable->use_manualreset(1);
	m_triggeravailable->create();
	m_waitidle = 1;
	// Packed 12-bit output shows as MONO12P: the link's packing, kept in
	// the buffers.
	m_packedmono12_pixeltype = 5;
}

viewiidc2coax::~viewiidc2coax()
{
	// The status thread of the base reads the view: it ends first.
	m_calibthreads.stop();
	delete[] m_footerbuffer;
	m_footerbuffer = nullptr;
	m_footerbufferbytes = 0;
	m_triggeravailable->destroy();
	delete m_triggeravailable;
}

/*
 * Initialisation.
 */

int viewiidc2coax::initialize_iidc2coax(const CAMERA_REGPARAM &settings)
{
	*m_regparam = settings;
	if (settings.directio_highoffset)
		m_options |= 0x4;
	if (settings.v3emulation_use_scanspeed_superslow)
		m_options |= 0x40;
	if (settings.support_idprop_photonnumberresolving_mode)
		m_options |= 0x20;
	if (settings.enable_log_subarraycondition)
		m_options |= 0x200;
	if (settings.force_extra_primary_buffer)
		m_coaxflags |= COAXFLAG_EXTRAPRIMARYBUFFER;
	if (settings.disable_block_nobuffering_recording)
		m_coaxoptions |= COAXOPTION_NOBUFFERINGBLOCK;
	if (settings.disable_imagingdevice_footer)
		m_restrictions |= COAXHIDE_FOOTER;
	m_overflow_is_lost = settings.fifooverflow_signal ? 1 : 0;
	enable_properties();

	memset(m_model, 0, sizeof(m_model));
	memset(m_cameraversion, 0, sizeof(m_cameraversion));
	m_grabber->getstring(ZELO_IDSTR_MODEL, m_model, sizeof(m_model) - 1);
	m_grabber->getstring(ZELO_IDSTR_CAMERAVERSION, m_cameraversion, sizeof(m_cameraversion) - 1);
	m_idstr[IDSTR_MODEL] = m_model;
	m_idstr[IDSTR_CAMERAVERSION] = m_cameraversion;
	initialize_cameraspec_from_modelname();

	int flags = 0;
	set_cameratype(m_model, m_cameraversion, flags);
	if (m_cameracode == 0 && !settings.enable_unknown_iidc2camera)
		return 0;
	if (flags & 0x1)
		m_grabber->set_ignore_cxp_acktimeout(1000);

	delete m_iidc2;
	m_iidc2 = new myIIDC2(m_grabber, 1);
	m_factorymode = m_iidc2->is_running_as_factorymode() ? 1 : 0;
	set_parameter_at_initialize();

	// Frames out of order: a grabber that reports them recovers by itself.
	// (The grabber's questions answer 1 for yes; a refusal is a no.)
	if (m_grabber->is_support_notify_coaxmissorder() <= 0) {
		if (m_grabber->is_support_recover_coaxmissorder_by_restart() > 0)
			m_coaxflags |= COAXFLAG_RECOVER_RESTART;
		else if (m_iidc2->is_support_devicereset_reconfigconnection())
			m_coaxflags |= COAXFLAG_RECOVER_RESTART | COAXFLAG_RECOVER_DEVICERESET;
	}

	m_interalloc[0] = settings.internalalloc_mincount_on_recording >= 1 ? settings.internalalloc_mincount_on_recording
									    : 200;
	m_interalloc[1] = settings.internalalloc_mincount_on_normal >= 1 ? settings.internalalloc_mincount_on_normal : 100;
	m_interalloc[2] = 10;
	m_interalloc[3] = 20;

	if (!m_factorymode) {
		apply_cameratype_settings();
		if (m_imageprocess != nullptr)
			m_imageprocess->enable_copythread(1);
		m_iidc2->acquisitioncommand(2, 0);
		initialize_param_by_iidc2val();
		initialize_param_by_regparam();
		unsigned int mask = 0;
		if (_getsupportframebundlemode(mask) < 0 && (m_grabspec.word[3] & GRABSPEC3_FRAMEBUNDLE))
			m_coaxflags |= COAXFLAG_GRABBERBUNDLE;
		m_protectionms = 2000;
	}

	const grabberstring fromgrabber[] = {
		{ ZELO_IDSTR_BUS, m_bus, sizeof(m_bus), IDSTR_BUS },
		{ ZELO_IDSTR_BUS_DETAIL, m_busdetail, sizeof(m_busdetail), IDSTR_BUS_DETAIL },
		{ ZELO_IDSTR_VENDOR, m_vendor, sizeof(m_vendor), IDSTR_VENDOR },
		{ ZELO_IDSTR_DRIVERVERSION, m_driverversion, sizeof(m_driverversion), IDSTR_DRIVERVERSION },
		{ ZELO_IDSTR_CAMERAID, m_cameraid, sizeof(m_cameraid), IDSTR_CAMERAID },
	};
	read_grabberstrings(fromgrabber, sizeof(fromgrabber) / sizeof(fromgrabber[0]));
	read_versiontexts();

	if (m_softtriggersource == 5)
		m_waittriggerrecovery = 1;
	int version[2] = { 0, 0 };
	version_str2long(m_cameraversion, version, 2);
	if (viewbase_match_modelpattern("K50050-*", m_idstr[IDSTR_MODEL]) && version[0] < 1) {
		m_subarrayunit[0] = 128;
		m_subarrayunit[1] = 4;
	}
	return 1;
}

int viewiidc2coax::set_parameter_at_initialize()
{
	m_timestamptiming = 1;
	m_exposureend_events = 1;
	m_ltvarray = ltvarray_coax;
	m_exposureresolution = 1e-8;
	// The internal trigger is a software START at capture start.
	m_options |= 0x2;
	return 1;
}

void viewiidc2coax::apply_cameratype_settings()
{
	switch (m_cameracode) {
	case TYPE_K50050_EARLY:
	case TYPE_K50050: {
		if (strcasecmp(m_cameraversion, "1.00") < 0) {
			m_restrictions |= COAXHIDE_HDR | COAXHIDE_LUT | COAXHIDE_FAN | COAXHIDE_CONVERSIONFACTOR |
					  COAXHIDE_HDRPIXELFORMAT;
		} else if (strcasecmp(m_cameraversion, "2.00") < 0) {
			unsigned int mask = 0;
			if (m_iidc2->getsupporthighdynamicrangemode(mask) && (mask & 0x3) == 0x3)
				m_restrictions |= COAXHIDE_HDRINTERLOCK;
		}
		if (m_regparam->oemflag)
			m_restrictions &= (uint8_t) ~(COAXHIDE_HDR | COAXHIDE_LUT | COAXHIDE_FAN | COAXHIDE_CONVERSIONFACTOR |
						      COAXHIDE_HDRPIXELFORMAT);
		if (strcasecmp(m_cameraversion, "1.51") == 0 || strcasecmp(m_cameraversion, "1.51.A") == 0)
			m_horizontallinenumber_free = 1;
		break;
	}
	case TYPE_K68257: {
		m_subarrayunit[0] = 1;
		if (!m_iidc2->getsoftwaredipswitch(m_softdipswitch))
			m_softdipswitch = 0;
		if (!(m_softdipswitch & 0x8000))
			break;
		// The camera stands in for a K17816-20C; a longer model text keeps
		// its tail.
		const size_t n = strlen(m_model);
		snprintf(m_replacedmodel, sizeof(m_replacedmodel), "K17816-20C%s", n > 11 ? m_model + 11 : "");
		m_idstr[IDSTR_MODEL] = m_replacedmodel;
		const CAMERASPEC *spec = get_cameraspec(m_replacedmodel, nullptr);
		if (spec != nullptr)
			m_idstr[IDSTR_CAMERA_SERIESNAME] = spec->name;
		m_restrictions |= COAXHIDE_TWOSPEEDS;
		double min = 0, max = 0, step = 0, def = 0;
		if (_getsupportreadoutspeed(min, max, step, def) >= 0) {
			m_readoutspeedtop = (uint32_t)max;
			m_readoutspeedalt = (uint32_t)((m_options & 0x40) ? min : max - step);
		}
		break;
	}
	case TYPE_K90645:
	case TYPE_K74866:
	case TYPE_K29266:
		m_subarrayunit[0] = 1;
		break;
	case TYPE_K50289_535:
		// The line camera: its own line timing and sub-array unit, and no
		// software START for the internal trigger.
		m_subarrayunit[0] = 1;
		m_options &= ~0x2u;
		m_coaxoptions |= COAXOPTION_FIXEDAREA;
		// Its line interval set from rate and speed on the grid, the
		// exposure and line queries rounded by the view.
		m_timingflags = COAXTIMING_LINECONTROL | COAXTIMING_SNAP | COAXTIMING_RATEROUNDING;
		m_options |= 0x800;
		break;
	default:
		break;
	}
}

/*
 * The link and open.
 */

uint32_t viewiidc2coax::get_bootstrap_connectionconfig() const
{
	uint32_t value = 0;
	return read_linkword(m_grabber, COAX_CONNECTIONCONFIG, value) ? value : 0;
}

int viewiidc2coax::is_connectionconfig_default() const
{
	uint32_t now = 0, def = 0;
	if (!read_linkword(m_grabber, COAX_CONNECTIONCONFIG, now) ||
	    !read_linkword(m_grabber, COAX_CONNECTIONCONFIGDEFAULT, def))
		return 0;
	return now == def ? 1 : 0;
}

int viewiidc2coax::open(callback_fromview *callback)
{
	if (m_iidc2->is_running_as_factorymode())
		return ZELOERR_RUNAS_FACTORYMODE;
	if (!is_connectionconfig_default())
		return ZELOERR_MISMATCH_CONFIGURATION;
	m_connectionconfig = get_bootstrap_connectionconfig();
	if ((m_connectionconfig >> 16) == 4) {
		// Four links fill buffers fast: more of them, as many as the
		// budget holds up to 100 rings, not the small-set 10 or 20.
		m_attach_bytes_budget = ATTACH_BUDGET_FOURLINKS;
		m_option |= VIEWOPTION_CAPPEDBYRING;
	}
	int r = check_zelo_limitedversion();
	if (r < 0)
		return r;
	if (m_openedonce)
		m_iidc2->_setcontroldefault();
	else
		m_openedonce = 1;
	additional_defaultsetting();
	if (m_grabber->is_necessary_firmwareupdate() > 0)
		return ZELOERR_FRAMEGRABBER_NEEDS_FIRMWAREUPDATE;
	if (is_use_packed_12bitdata()) {
		r = m_grabber->is_support_packeddata(12);
		if (r < 0)
			return r == ZELOERR_FRAMEGRABBER_NEEDS_FIRMWAREUPDATE ? r : (int)ZELOERR_UNREACH;
	}
	m_opening = 1;
	r = viewgrab::open(callback);
	return r < 0 ? r : 1;
}

int viewiidc2coax::additional_defaultsetting()
{
	unsigned int code = 0;
	if ((m_restrictions & COAXHIDE_TWOSPEEDS) && m_iidc2->getreadoutspeed(code) && code != m_readoutspeedalt &&
	    code != m_readoutspeedtop)
		m_iidc2->setreadoutspeed(m_readoutspeedtop);
	unsigned int mask = 0;
	if (m_iidc2->getsupportfootermode(mask))
		m_iidc2->setfootermode((m_restrictions & COAXHIDE_FOOTER) ? 1 : 2);
	return 1;
}

int viewiidc2coax::getvalue_capability_directio_size(int &a, int &b, int &unit)
{
	if (!(m_options & 0x4))
		return 0;
	a = 4;
	b = 128;
	unit = 4;
	return 1;
}

/*
 * Defaults and the refresh.
 */

int viewiidc2coax::on_set_propertyvalue(zelo_property *p, int id, double value)
{
	return dispatch_set_propertyvalue(p, id, value);
}

int viewiidc2coax::setup_default_propertyvalues()
{
	if (m_factorymode)
		return viewbase::setup_default_propertyvalues();
	_RECTANGLE_INQ inq;
	int r = _getsupportimagesize(inq);
	if (r < 0)
		return r;
	m_sensor_width = (int32_t)inq.value[4];
	m_sensor_height = (int32_t)inq.value[9];

	unsigned int formats = 0;
	if (_getsupportimageformat(formats) >= 0) {
		unsigned int current = 0;
		const bool known = m_iidc2->getimageformat(current);
		bool switched = false;
		// Record i holds image format i + 1; bit 4 (format 5) has none.
		for (int i = 0; i < 9 && i < m_formatrecordcount; i++) {
			if (i == 4 || !(formats & (1u << i)) || !m_iidc2->setimageformat((unsigned int)i + 1))
				continue;
			switched = true;
			fill_imageformat_record(i, 0);
			if (i == 8) {
				m_formatrecords[i][7] = 2;
				m_formatrecords[i][8] = 1;
				m_formatrecords[i][9] = 1;
			}
			if (known && current == 6 && i == 0 && _getsupportimagesize(inq) >= 0) {
				m_sensor_width = (int32_t)inq.value[4];
				m_sensor_height = (int32_t)inq.value[9];
			}
		}
		if (formats & 0x20) {
			m_linebundle[0] = 8;
			m_linebundle[1] = 0x10000;
			m_linebundle[2] = 1;
			m_linebundle[3] = m_linebundle[4] = m_sensor_height >= 1 ? m_sensor_height : 128;
			linebundle_within_the_boards_lineunit(inq);
		}
		if (switched && known)
			m_iidc2->setimageformat(current);
	}

	// What the camera's footer carries, while the camera sends it: the
	// image attributes among it (bit 0x40) tell each frame's readout
	// direction.
	unsigned int word = 0;
	m_footerinq = 0;
	m_footerattribute = 0;
	if (m_iidc2->getsupportfooterinq(word)) {
		unsigned int mode = 0;
		if (m_iidc2->getfootermode(mode) && mode == 2) {
			m_footerinq = word;
			unsigned int attribute = 0;
			if ((word & 0x40) && m_iidc2->getsupportfooterimageattribute(attribute))
				m_footerattribute = attribute;
		}
	}
	viewbase::update_properties();
	return viewbase::setup_default_propertyvalues();
}

void viewiidc2coax::linebundle_within_the_boards_lineunit(const _RECTANGLE_INQ &inq)
{
	// The board's line unit for rows of the camera's narrowest area in the
	// camera's stream: its minimum and step, and no more lines than its
	// buffers hold.
	GRABAREA area = GRABAREA();
	area.width = (int32_t)inq.value[3];
	area.height = (int32_t)inq.value[8];
	get_cameraoutput_type(area.st, 0);
	m_grabber->inquiry_grabarea(area);
	GRABLINEUNIT unit = { m_linebundle[0], m_linebundle[1], m_linebundle[2],
			      stream_linebytes(area.st, area.width + area.extrapixels) };
	if (m_grabber->inquiry_grablineunit(unit) >= 0) {
		m_linebundle[0] = unit.min;
		m_linebundle[2] = unit.step;
		if (unit.max < m_linebundle[1])
			m_linebundle[1] = unit.max;
	} else {
		m_linebundle[0] = m_linebundle[1] = m_linebundle[2] = 0;
	}
}

namespace {

typedef int (viewiidc2coax::*coaxupdate)(int values, int attributes);

struct COAXREFRESHROW {
	coaxupdate update;
	uint32_t bits;
};

// This view's refresh order; the frame bundle goes with the image
// information bit, the synchronous timing with the timing and exposure
// bits.
const COAXREFRESHROW coaxrefreshorder[] = {
	{ &viewiidc2coax::update_properties_sensormode, 0x1 },
	{ &viewiidc2coax::update_properties_roiswitching, 0x40000000 },
	{ &viewiidc2coax::update_properties_readoutspeed, 0x800 },
	{ &viewiidc2coax::update_properties_trigger, 0x2 },
	{ &viewiidc2coax::update_properties_exposure, 0x4 },
	{ &viewiidc2coax::update_properties_outputtrigger, 0x8 },
	{ &viewiidc2coax::update_properties_masterpulse, 0x800000 },
	{ &viewiidc2coax::update_properties_sensorcooler, 0x80 },
	{ &viewiidc2coax::update_properties_contrastenhance, 0x100 },
	{ &viewiidc2coax::update_properties_readoutarea, 0x400 },
	{ &viewiidc2coax::update_properties_framebundle, 0x20000 },
	{ &viewiidc2coax::update_properties_alu, 0x1000 },
	{ &viewiidc2coax::update_properties_synchronoustiming, 0x10004 },
	{ &viewiidc2coax::update_properties_imageinformation, 0x20000 },
	{ &viewiidc2coax::update_properties_recordinfo, 0x20000 },
	{ &viewiidc2coax::update_properties_system, 0x40000 },
	{ nullptr, 0 },
};

} // namespace

int viewiidc2coax::on_update_properties()
{
	uint32_t values, attributes;
	if (m_opening) {
		m_groupupdate[0] = m_groupupdate[1] = 0;
		values = attributes = m_factorymode ? 0 : 0xFFFFFFFFu;
	} else {
		// Taken and cleared in one step: a mark from another thread
		// meanwhile stays for the next refresh.
		values = m_groupupdate[0].exchange(0);
		attributes = m_groupupdate[1].exchange(0);
	}
	if (!m_factorymode && (m_opening || (values & 0x20000)) && !viewgrab::is_busy()) {
		unsigned int format = 0;
		m_currentpixelformat = m_iidc2->getpixelformat(format) ? format : 0;
		// A camera whose footer is switched off sends none, whatever
		// size it reports.
		unsigned int footermode = 0;
		const bool footeroff = m_iidc2->getfootermode(footermode) && footermode == 1;
		m_footerbytes = footeroff ? 0 : (uint32_t)get_footerbytes();
	}
	for (const COAXREFRESHROW *row = coaxrefreshorder; row->update != nullptr; row++)
		(this->*(row->update))((int)(values & row->bits), (int)(attributes & row->bits));
	if (m_groupupdate[1] & 0x2)
		update_capabilities();
	viewgrab::on_update_properties();
	return 1;
}

/*
 * Hidden features.
 */

int viewiidc2coax::_is_support_intensitylutmode()
{
	return (m_restrictions & COAXHIDE_LUT) ? 0 : viewiidc2common::_is_support_intensitylutmode();
}

int viewiidc2coax::_getsupportcoolerfan(unsigned int &mask)
{
	if (m_restrictions & COAXHIDE_FAN)
		return ZELOERR_NOTSUPPORT;
	return viewiidc2common::_getsupportcoolerfan(mask);
}

int viewiidc2coax::_is_support_conversionfactor()
{
	return (m_restrictions & COAXHIDE_CONVERSIONFACTOR) ? 0 : viewiidc2common::_is_support_conversionfactor();
}

int viewiidc2coax::_is_support_conversionfactor2()
{
	return (m_restrictions & COAXHIDE_CONVERSIONFACTOR) ? 0 : viewiidc2common::_is_support_conversionfactor2();
}
