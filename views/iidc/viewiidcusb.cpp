/*
 * viewiidcusb: construction and the discovery's factory, initialisation
 * from the camera settings and the model table, the camera's byte order,
 * the defect-column list checked at open, and the small answers of the USB
 * view.
 */
#include "viewiidcusb.h"

#include <string.h>

#include "_timinginfo.h"
#include "camera_regparam.h"
#include "grabbase3.h"
#include "property.h"
#include "qMisc.h"
#include "syncTimer.h"
#include "viewfactory.h"
#include "zeloerr.h"

namespace {

enum : uint32_t {
	REG_BASICINQ = 0x400,
	REG_ENDIAN = 0x630,
	ENDIAN_SUPPORTED = 0x00400000,
	ENDIAN_HOSTORDER = 0x00800000,
	REG_FRAMEBUNDLE = 0x3050,
	REG_DEFECTSUPPORT = 0xF0E010C0,
	REG_DEFECTLIST = 0xF0E01100,
};

/* Identification texts the view reads from the grabber at creation. */
/* In the order of the texts in initialize_iidcusb. */
struct idtext {
	int id;
	// Size of the view's text buffer including the terminator; initialize_iidcusb clears and fills
	// exactly this many bytes, so it must not exceed the member array it is paired with.
	int bytes;
};

const idtext idtexts[] = {
	{ ZELO_IDSTR_BUS, 64 },	   { ZELO_IDSTR_BUS_DETAIL, 64 },    { ZELO_IDSTR_BUS_MANUFACTURER, 64 },
	{ ZELO_IDSTR_CAMERAID, 32 }, { ZELO_IDSTR_VENDOR, 64 },	     { ZELO_IDSTR_MODEL, 64 },
	{ ZELO_IDSTR_CAMERAVERSION, 64 }, { ZELO_IDSTR_DRIVERVERSION, 64 },
};

// Plain function with the signature ticksource needs, so that a test can swap the clock through
// set_ticksource.
uint64_t qmisc_tick()
{
	return qMisc::tickcount64();
}

} // namespace

// Returns null for a null grabber or when either initialisation step reports 0 or less; the
// half-built view is then deleted here.
viewiidcusb *new_viewiidcusb(const char *name, grabbase3 *grabber)
{
	if (grabber == nullptr)
		return nullptr;
	CAMERA_REGPARAM regparam;
	clear_camera_regparam(regparam);
	init_camera_regparam(name, nullptr, regparam, nullptr, 1);
	// One byte more than the 32 passed to getstring, so the zeroed last byte keeps the key
	// terminated even if all 32 are filled.
	char key[33] = {};
	// The settings were already read by name alone; a non-empty key string triggers a second pass
	// into the same regparam.
	if (grabber->getstring(0x4000002, key, 32) > 0 && key[0] != '\0')
		init_camera_regparam(name, key, regparam, nullptr, 0);
	viewiidcusb *view = new viewiidcusb();
	if (view->initialize(grabber, nullptr) <= 0 || view->initialize_iidcusb(regparam) <= 0) {
		delete view;
		return nullptr;
	}
	return view;
}

viewbase *new_viewiidcusb(const VIEWFACTORY_ARGS &args)
{
	return new_viewiidcusb(args.sectionpath, args.grabber);
}

viewiidcusb::viewiidcusb()
	: viewiidc(), footerarray(nullptr), footerblock(nullptr), footerbytes(0), footercount(0), footerindex(0),
	  productfamily(0), shortestexposure_disabled(0), minexposure_is_linetime(0), lostframe_margin(0),
	  iidc2based(0), longexposure_fix(0), triggerrecovery(0), endianmode(0), presetmap(nullptr),
	  presetcount(0), recover_event(nullptr), lastfire_tick(0), appendfooter_offset(0), timing(nullptr),
	  ticksource(qmisc_tick)
{
	// 200 MiB (200 * 1024 * 1024).
	m_attach_bytes_budget = 209715200;
	triggerblanking_margin = 1e-5;
	recover_event = new syncTimer();
	recover_event->use_manualreset(1);
	recover_event->create();
}

viewiidcusb::~viewiidcusb()
{
	release_footerarray();
	if (recover_event != nullptr) {
		recover_event->destroy();
		delete recover_event;
		recover_event = nullptr;
	}
	::operator delete(presetmap);
	presetmap = nullptr;
	delete timing;
	timing = nullptr;
}

uint64_t viewiidcusb::now()
{
	return ticksource != nullptr ? ticksource() : qMisc::tickcount64();
}

/*
 * Initialisation.
 */

int viewiidcusb::find_model(const char *model)
{
	if (model == nullptr)
		return -1;
	// Rows are tried in table order and the first match wins, so a narrow pattern has to stand
	// before a broader one that also matches. A row whose first pattern is null ends the table.
	for (int i = 0; viewiidcusb_models[i].patterns[0] != nullptr; i++) {
		for (const char *const *p = viewiidcusb_models[i].patterns; *p != nullptr; p++) {
			if (viewbase_match_modelpattern(*p, model))
				return i;
		}
	}
	return -1;
}

// Returns 0 only when initialize_iidc fails. The identification texts are read first, because the
// row lookup further down needs model_text.
int viewiidcusb::initialize_iidcusb(const CAMERA_REGPARAM &regparam)
{
	enable_properties();
	char *texts[] = { bus_text,	  busdetail_text, busmanufacturer_text, cameraid_text,
			  vendor_text, model_text,     cameraversion_text,   driverversion_text };
	for (int i = 0; i < 8; i++) {
		memset(texts[i], 0, (size_t)idtexts[i].bytes);
		m_grabber->getstring(idtexts[i].id, texts[i], idtexts[i].bytes);
		texts[i][idtexts[i].bytes - 1] = '\0';
	}
	if (initialize_iidc(regparam) <= 0)
		return 0;

	if (regparam.disable_lostframe_timer)
		m_option |= 0x02;
	if (regparam.enable_adjustment_mode > 0)
		adjustment_setting = (uint16_t)regparam.enable_adjustment_mode;
	if (regparam.enable_shrink_imagedata != 0)
		shrink_setting = (uint16_t)regparam.enable_shrink_imagedata;
	if (regparam.force_disable_pixel_correction)
		opt_pixelcorrection_off = 1;
	if (regparam.disable_shortest_exposure)
		shortestexposure_disabled = 1;
	if (regparam.lostframe_margin != 0)
		lostframe_margin = regparam.lostframe_margin;
	if (m_grabber->get_support_callback() & 0x2)
		m_lostframe_param = 8;

	const int row = find_model(model_text);
	// An unknown model is still accepted: no setup runs and endianmode keeps the 0 from the
	// constructor, which get_cameraoutput_type treats as big-endian.
	if (row < 0)
		return 1;
	const viewiidcusb_modelrow &m = viewiidcusb_models[row];
	// Must return before the setup call, since these rows carry no setup to call.
	if (m.kind == viewiidcusb_modelrow::IIDC2_BASED) {
		endianmode = 1;
		iidc2based = 1;
		return 1;
	}
	(this->*(m.setup))();
	if (m.kind == viewiidcusb_modelrow::INTERNAL_ON_AREAIDLE && regparam.force_internal_on_area_idle)
		opt_internal_on_areaidle = 1;
	if (m.kind == viewiidcusb_modelrow::HOST_ORDER) {
		endianmode = 1;
		return 1;
	}
	// If the camera lacks the switch or a register access fails, mode 2 is kept and
	// get_cameraoutput_type marks multi-byte samples for swapping.
	endianmode = iidc_setendianmode(1) >= 0 ? 1 : 2;
	uint32_t bundle = 0;
	if (m_grabber->iidc_regread(REG_FRAMEBUNDLE, bundle) >= 0 && (bundle & 0x80000000u))
		opt_framebundle = 1;
	return 1;
}

// Mode 1 sets the host-order bit, mode 2 clears it, and other modes change nothing. Returns 1 on
// success or a negative error. The register is written only when its value changes: v = 0 with
// mode 1 writes 0x00800000, and a second call writes nothing.
int viewiidcusb::iidc_setendianmode(unsigned mode)
{
	uint32_t inq = 0;
	int r = m_grabber->iidc_regread(REG_BASICINQ, inq);
	if (r < 0)
		return r;
	if (!(inq & ENDIAN_SUPPORTED))
		return ZELOERR_NOTSUPPORT;
	uint32_t v = 0;
	r = m_grabber->iidc_regread(REG_ENDIAN, v);
	if (r < 0)
		return r;
	uint32_t w;
	if (mode == 1)
		w = v | ENDIAN_HOSTORDER;
	else if (mode == 2)
		w = v & ~ENDIAN_HOSTORDER;
	else
		return 1;
	if (w == v)
		return 1;
	r = m_grabber->iidc_regwrite(REG_ENDIAN, w);
	return r < 0 ? r : 1;
}

/*
 * The defect-column list of the InGaAs models.
 */

int viewiidcusb::setup_softwarecorrectionparam(unsigned short *positions, unsigned short *values, int &count,
					       int &kind)
{
	// On entry count is the capacity of both arrays; on a return of 1 it is the number of entries
	// stored. On a return of 0 count is untouched and there is nothing to correct.
	if (!opt_ingaas)
		return 0;
	uint32_t v = 0;
	if (m_grabber->iidc_regread(REG_DEFECTSUPPORT, v) < 0 || !(v & (1u << 26)))
		return 0;
	if (m_grabber->iidc_regread(REG_DEFECTLIST, v) < 0)
		return 0;
	// The low byte is the number of entries and the upper half the kind: 0x00010003 means kind 1
	// with 3 entries.
	const int n = (int)(v & 0xFF);
	kind = (int)(v >> 16);
	if (n == 0 || kind != 1)
		return 0;
	int got = 0;
	for (int i = 0; i < n && i < 31; i++) {
		if (got >= count)
			break;
		uint32_t e = 0;
		// An unreadable entry is skipped without leaving a gap, because got advances only after a
		// successful read.
		if (m_grabber->iidc_regread(REG_DEFECTLIST + 4 + 4 * (uint32_t)i, e) < 0)
			continue;
		positions[got] = (unsigned short)(e >> 16);
		values[got] = (unsigned short)(e & 0xFFFF);
		got++;
	}
	// Ascending by position; a value moves with its position.
	for (int i = 0; i < got; i++) {
		// Each pass moves the largest remaining position to the end, so the inner range shrinks by
		// one per pass. open relies on this order for its spacing check.
		for (int j = 0; j + 1 < got - i; j++) {
			if (positions[j] > positions[j + 1]) {
				const unsigned short p = positions[j], q = values[j];
				positions[j] = positions[j + 1];
				values[j] = values[j + 1];
				positions[j + 1] = p;
				values[j + 1] = q;
			}
		}
	}
	count = got;
	return 1;
}

int viewiidcusb::open(callback_fromview *callback)
{
	const int r = viewiidc::open(callback);
	if (r < 0 || !opt_ingaas)
		return r;
	unsigned short positions[32] = {}, values[32] = {};
	int count = 31, kind = 0;
	if (setup_softwarecorrectionparam(positions, values, count, kind) != 1)
		return r;
	const int width = sensorwidth_bin1, height = sensorheight_bin1;
	for (int i = 0; i < count; i++) {
		// A column must lie strictly inside the sensor, from 1 to width - 2, so that it has a
		// neighbour on both sides.
		if (positions[i] >= width || values[i] >= height || positions[i] == 0 || positions[i] == width - 1)
			return ZELOERR_NOTFOUNDCALIBDATA;
		// Neighbouring defects need at least two columns between them: after 100, position 102 is
		// refused and 103 accepted. Comparing only with the previous entry suffices because the
		// list is sorted.
		if (i > 0 && positions[i] < positions[i - 1] + 3)
			return ZELOERR_NOTFOUNDCALIBDATA;
	}
	GRAB_INGAAS_CORRECTIONINFO info;
	memset(&info, 0, sizeof info);
	info.size = (int32_t)sizeof info;
	info.kind = kind;
	info.count = count;
	info.columns = reinterpret_cast<int16_t *>(positions);
	info.second = reinterpret_cast<int16_t *>(values);
	m_grabber->set_ingaas_correctioninfo(info);
	return r;
}

/*
 * Stream format and small answers.
 */

int viewiidcusb::get_cameraoutput_type(streamtype &st, int frameindex)
{
	const int r = viewiidc::get_cameraoutput_type(st, frameindex);
	uint32_t word = (uint32_t)st.value;
	if (endianmode != 1) {
		// The camera sends multi-byte samples big-endian: swap them.
		const uint32_t packing = word & 0x300;
		// Packing 0x200 and 0x300 always get the swap bit 0x80, 0x100 never does, and the rest
		// only from 9 bits per sample: 0x10 becomes 0x90, while 0x08 stays.
		if (packing == 0x200 || packing == 0x300 || (packing != 0x100 && (word & 0x7F) >= 9))
			word |= 0x80;
	}
	if (iidc2based && m_datatype == 4)
		word &= ~0x3000u;
	st.value = (streamtype_value)word;
	if (is_outputdata_shrinked() && (shrink_setting & 0x20))
		st.shrink = sensor_category == 7 ? 1 : 0;
	return r;
}

int viewiidcusb::datatype2colorcoding(int datatype)
{
	if (datatype == 2 && is_datatype_mono12())
		datatype = 4;
	return viewiidc::datatype2colorcoding(datatype);
}

int viewiidcusb::is_primary_subarray_too_coarse()
{
	streamtype st;
	// The qualified call bypasses virtual dispatch, so this class's own version, swap bit
	// included, is what gets tested.
	viewiidcusb::get_cameraoutput_type(st, -1);
	// The mask keeps 0x80, so a format marked for swapping gives 0 here: 0x10 counts as too coarse
	// in host order, but 0x90 does not.
	const uint32_t kind = (uint32_t)st.value & 0xFC80;
	return kind == 0 || kind == 0x3000 ? 1 : 0;
}

int viewiidcusb::is_interface_usb()
{
	return 1;
}

int viewiidcusb::is_sensormode_area()
{
	zelo_property *mode = prop(ZELO_IDPROP_SENSORMODE);
	// Sensor mode 15 counts as an area mode here; other values, or a missing property, are left to
	// the base class.
	if (mode != nullptr && mode->get_value(0) == 15)
		return 1;
	return viewiidc::is_sensormode_area();
}

int viewiidcusb::get_maxblocksize()
{
	return m_grabber->get_maxallocatesize();
}

int viewiidcusb::is_support_primaryallocframe()
{
	return 0;
}

int viewiidcusb::is_support_primaryattachbuffer()
{
	return m_attachbuffer_support;
}

int viewiidcusb::is_support_localprimarybuffer()
{
	return 0;
}

int viewiidcusb::is_necessary_prepare_lostframe_timer_before_firetrigger()
{
	return 1;
}
