/*
 * viewvexor2coax: the factory, the initialisation steps that differ from
 * the USB view's, the set-up made when the device opens (a record per
 * image format, the grabber's line-bundle limits, the zigzag sensor
 * blocks) and the translation of the register map's failures.
 */
#include "viewvexor2coax.h"

#include <string.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "iidc2reg.h"
#include "myIIDC2.h"
#include "streamtype.h"
#include "vexor2regmodels.h"
#include "vexor2trigger.h"
#include "viewfactory.h"
#include "zeloapi4.h"

namespace {

// GRABSPEC word 0: the grabber is the master link of a CoaXPress
// connection (extension links have 0x20000000).
constexpr uint32_t GRABSPEC_COAXMASTER = 0x10000000;
// GRABSPEC word 3: the grabber bundles frames itself.
constexpr uint32_t GRABSPEC_FRAMEBUNDLE = 0x1000000;

// Image format codes by record index (AREA, LINE and TDI are visited).
const unsigned int formatcodes[viewvexor2coax::FORMATS] = { 1, 0, 0, 0, 5, 6 };

} // namespace

// Returns null unless the grabber reports itself as a CoaXPress master and both initialisation
// steps succeed. The caller owns the view it gets.
viewbase *new_viewvexor2coax(const VIEWFACTORY_ARGS &args)
{
	if (args.grabber == nullptr)
		return nullptr;
	GRABSPEC spec;
	memset(&spec, 0, sizeof spec);
	if (args.grabber->get_grabspec(&spec, (int)sizeof spec) < 0 || !(spec.word[0] & GRABSPEC_COAXMASTER))
		return nullptr;
	CAMERA_REGPARAM settings;
	clear_camera_regparam(settings);
	settings.lostframe_margin = 100;
	init_camera_regparam(args.sectionpath, nullptr, settings, nullptr, 1);
	VIEWSTRINGINFO info;
	memset(&info, 0, sizeof info);
	// The length is one short of the buffer, which was zeroed before, so the last byte stays a
	// terminator.
	args.grabber->getstring(ZELO_IDSTR_MODEL, info.model, (int)sizeof info.model - 1);
	args.grabber->getstring(ZELO_IDSTR_CAMERAVERSION, info.version, (int)sizeof info.version - 1);
	viewvexor2coax *view = new viewvexor2coax;
	// preinitialize reads m_settings, so the settings go in before either initialisation step.
	view->set_settings(settings);
	if (view->initialize(args.grabber, nullptr) <= 0 ||
	    view->initialize_vexor2(args.sectionpath, &settings, info, settings.property_apilevel, "") <= 0) {
		delete view;
		return nullptr;
	}
	return view;
}

// The zeroed m_bundle matters: a max of 0 means no line bundling until inquire_linebundle finds a
// line format. m_coolervalue is the tick distance may_reread asks for between two readings.
viewvexor2coax::viewvexor2coax()
	: m_coaxflags(0), m_bgs(), m_shc(), m_idlewait(0), m_defaultbundle(0), m_bundle(), m_zigzagcount(0),
	  m_zigzagwidth(0), m_blocks(), m_formats(), m_patterns(), m_coolervalue(1000)
{
}

// Stopped in this destructor because once its body ends, virtual calls on the object no longer
// reach this class's overrides.
viewvexor2coax::~viewvexor2coax()
{
	/* The calibration status thread calls into this view too. */
	stop_calibstatus_thread();
}

/*
 * Initialisation.
 */

int viewvexor2coax::preinitialize(int variant)
{
	// Calls viewvexor2iidc2 directly and so passes over any step of the USB view in between.
	if (!viewvexor2iidc2::preinitialize(variant))
		return 0;
	if (m_settings.directio_highoffset)
		m_coaxflags |= COAXFLAG_DIRECTIOHIGHOFFSET;
	if (m_settings.force_extra_primary_buffer)
		m_coaxflags |= COAXFLAG_EXTRAPRIMARY;
	enable_properties();
	update_capabilities();
	unsigned int mask = 0;
	GRABSPEC spec;
	memset(&spec, 0, sizeof spec);
	// A failed read of the camera's support word counts as having no frame bundle mode; only then
	// is the grabber asked.
	if (!m_iidc2->getsupportframebundlemode(mask) && m_grabber->get_grabspec(&spec, (int)sizeof spec) >= 0 &&
	    (spec.word[3] & GRABSPEC_FRAMEBUNDLE))
		m_coaxflags |= COAXFLAG_GRABBERFRAMEBUNDLE;
	return 1;
}

int viewvexor2coax::initial_inquire(int)
{
	// Separate gain channels need an array of more than one dimension with more than one element
	// in dimension 0. Otherwise m_gainchannels keeps its value, and the step still succeeds.
	unsigned int dimensions = 0, count = 0;
	if (m_iidc2->getnumberofdimension_arrayofgain(dimensions) && dimensions > 1 &&
	    m_iidc2->getnumberofelements_arrayofgain(count, 0) && count > 1)
		m_gainchannels = (int32_t)count;
	return 1;
}

int viewvexor2coax::initial_sensorinfo()
{
	unsigned int mask = 0;
	if (m_iidc2->getsupportimageformat(mask)) {
		// The bits are 1 << record index, so 0x20 is TDI and 0x10 LINE. TDI is tested first: a
		// mask of 0x30 gives mode 4.
		if (mask & 0x20)
			m_storedsensormode = 4;
		else if (mask & 0x10)
			m_storedsensormode = 3;
	}
	// Has to follow the guess above: a failed format read leaves the guess standing, a good one
	// replaces it.
	take_cameras_sensormode();
	return 1;
}

// The sensor mode the initial update works in is the camera's image format
// where the camera tells it (a camera offering TDI may stand in LINE or
// AREA); the richest mode it offers only where it does not.
void viewvexor2coax::take_cameras_sensormode()
{
	unsigned int code = 0;
	if (m_iidc2->getimageformat(code))
		m_storedsensormode = vexor2_sensormode_of_imageformat(code);
}

int viewvexor2coax::set_parameter_at_initialize()
{
	if (vexor2_modelmatch("K40071-*", m_model)) {
		m_unitfloor = 1;
		// inquire_linebundle puts this in place of its own default of 128 lines or the TDI height
		// at each open.
		m_defaultbundle = 1024;
		m_bundle.current = 1024;
		m_idlewait = 190;
		m_limitedversions = vexor2_limitedversions;
		m_coaxflags |= COAXFLAG_CONTAINER16 | COAXFLAG_COOLER | COAXFLAG_LINETIMING | COAXFLAG_RATEROUNDING;
	}
	unsigned int mask = 0;
	// The mask itself is not used; the read only shows whether the camera answers.
	return m_iidc2->getsupportacquisitioncommand(mask) ? 1 : ZELOERR_UNREACH;
}

/*
 * Open.
 */

int viewvexor2coax::set_parameter_before_open()
{
	if (m_openedonce)
		m_iidc2->_setcontroldefault();
	_RECTANGLE_INQ inq;
	memset(&inq, 0, sizeof inq);
	if (!m_iidc2->getsupportimagesize(&inq))
		return ZELOERR_UNREACH;
	// Provisional for a camera standing in TDI: visit_imageformats may replace both from the AREA
	// format, and may work out the height from the exposure.
	m_sensor_width = (int32_t)inq.value[4];
	m_sensor_height = (int32_t)inq.value[9];
	unsigned int mask = 0;
	if (!m_iidc2->getsupportimageformat(mask))
		mask = 0;
	else
		visit_imageformats(mask);
	// The format may have changed since the view was made.
	take_cameras_sensormode();
	// Runs after the format visit, since the TDI default bundle is the sensor height settled
	// there.
	inquire_linebundle(mask);
	read_zigzagblocks();
	reset_lutparam(1, 0, 0x3FFF);
	unsigned int word = 0;
	if (m_iidc2->getsupportfooterinq(word))
		m_footerinq = word;
	return 1;
}

// Switches the camera through each offered format to fill its record, then puts the earlier format
// back. A mask of 0x31 visits records 0, 4 and 5 with codes 1, 5 and 6. A format the camera
// refuses keeps its old record.
void viewvexor2coax::visit_imageformats(unsigned int mask)
{
	unsigned int remembered = 1, pattern = 0;
	if (!m_iidc2->getimageformat(remembered))
		remembered = 1;
	if (!m_iidc2->gettestpattern(pattern))
		pattern = 0;
	bool visited = false;
	for (int i = 0; i < FORMATS; i++) {
		if (!(mask & (1u << i)) || formatcodes[i] == 0 || !m_iidc2->setimageformat(formatcodes[i]))
			continue;
		visited = true;
		fill_formatrecord(i, remembered);
	}
	if (visited) {
		// The format goes back before the pattern, so that the pattern is selected under the
		// format the camera will stay in.
		m_iidc2->setimageformat(remembered);
		if (pattern != 0)
			m_iidc2->settestpattern(pattern);
	}
	// A TDI camera whose image is one line high: the height is the
	// exposure in whole line intervals.
	double exposure = 0, interval = 0;
	// The interval is tested after truncation, as 0.5 would become 0 and divide by zero. Exposure
	// 12800 over interval 100 gives 128 lines.
	if (remembered == 6 && m_sensor_height == 1 && m_iidc2->getexposuretime(exposure) &&
	    m_iidc2->getlineinterval(interval) && (long long)interval != 0)
		m_sensor_height = (int32_t)((long long)exposure / (long long)interval);
}

// The camera must already stand in the format of `index`, because every register read here answers
// for the current format. Image values that cannot be read keep what the record held.
void viewvexor2coax::fill_formatrecord(int index, unsigned int remembered)
{
	double *rec = m_formats[index];
	unsigned int code = 0;
	if (m_iidc2->getpixelformat(code)) {
		rec[REC_BITS] = code == 1 ? 8 : (code == 2 || code == 3) ? 12 : 16;
		rec[REC_BYTES] = code == 1 ? 1 : 2;
	}
	unsigned int h = 0, v = 0;
	if (m_iidc2->getbinning(h, v)) {
		// Only the vertical factor is kept, and one other than 2, 4 or 8 is stored as 1.
		rec[REC_BINNING] = (v == 2 || v == 4 || v == 8) ? v : 1;
		rec[REC_BINNING + 1] = rec[REC_BINNING + 2] = rec[REC_BINNING + 3] = 1;
	}
	unsigned int x = 0, w = 0, y = 0, ht = 0;
	if (m_iidc2->getimagesize(x, w, y, ht)) {
		rec[REC_HPOS] = x;
		rec[REC_HSIZE] = w;
		rec[REC_VPOS] = y;
		rec[REC_VSIZE] = ht;
	}
	// The trigger starts as INTERNAL, NORMAL, EDGE.
	rec[REC_TRIGGER] = rec[REC_TRIGGER + 1] = rec[REC_TRIGGER + 2] = 1;
	_RECTANGLE_INQ inq;
	// Taken while a camera that stood in TDI is switched to AREA.
	if (remembered == 6 && index == 0 && m_iidc2->getsupportimagesize(&inq)) {
		m_sensor_width = (int32_t)inq.value[4];
		m_sensor_height = (int32_t)inq.value[9];
	}
	patternrecord &pr = m_patterns[index];
	// Cleared first so that a reopen leaves no option ranges from the previous visit.
	pr = patternrecord();
	unsigned int mask = 0;
	if (m_iidc2->getsupporttestpattern(mask)) {
		pr.mask = (int32_t)mask;
		for (int k = 0; k < 4; k++) {
			// The option range belongs to the selected pattern, so the pattern is written before
			// the range is read. Slot k has mask bit k + 1 and code 2 * (k + 1): slot 3, DIAGONAL,
			// has bit 0x10 and code 8.
			if (!(mask & (1u << (k + 1))) || !m_iidc2->settestpattern((unsigned)(2 * (k + 1))))
				continue;
			double min, max, step, def;
			if (!m_iidc2->getsupporttestpatternoption(min, max, step, def))
				continue;
			pr.option[k][0] = min;
			pr.option[k][1] = max;
			pr.option[k][2] = step;
			// The default is held inside the range: 20 with a range of 1 to 10 becomes 10.
			pr.option[k][3] = def < min ? min : def > max ? max : def;
		}
	}
	unsigned int bgs = 0, shc = 0;
	if (!m_iidc2->getsupportbgscontrol(bgs))
		bgs = 0;
	if (!m_iidc2->getsupportshccontrol(shc))
		shc = 0;
	if (index == FORMAT_AREA) {
		m_bgs[0] = bgs;
		m_shc[0] = shc;
	} else if (index == FORMAT_TDI) {
		// TDI also fills the current slot. It is visited after LINE, so its words stay there when
		// the camera offers both.
		m_bgs[1] = m_bgs[2] = bgs;
		m_shc[1] = m_shc[2] = shc;
	} else if (index == FORMAT_LINE) {
		m_bgs[2] = bgs;
		m_shc[2] = shc;
	}
}

void viewvexor2coax::inquire_linebundle(unsigned int mask)
{
	if (mask & 0x10) {
		m_bundle = { 1, 0x10000, 1, 128, m_bundle.current };
	} else if (mask & 0x20) {
		m_bundle = { 1, 0x10000, 1, m_sensor_height > 0 ? m_sensor_height : 128, m_bundle.current };
	}
	if (m_defaultbundle > 0)
		m_bundle.def = m_defaultbundle;
	m_bundle.current = m_bundle.def;
	if (m_bundle.max == 0)
		return;
	// What the grabber can take of bundles of the camera's lines.
	_RECTANGLE_INQ inq;
	memset(&inq, 0, sizeof inq);
	m_iidc2->getsupportimagesize(&inq);
	streamtype st;
	get_cameraoutput_type(st, 0);
	GRABAREA area = GRABAREA();
	area.width = (int32_t)inq.value[3];
	area.height = (int32_t)inq.value[8];
	area.st = st;
	m_grabber->inquiry_grabarea(area);
	// Bits round up to whole bytes: 12 bits take 2 bytes, so 4096 pixels with no extra ones make a
	// row of 8192.
	const int64_t bytes = ((int64_t)st.bits() + 7) / 8;
	int64_t rowbytes = bytes * ((int64_t)area.width + area.extrapixels);
	if (st.is_outputdata_color())
		rowbytes *= 3;
	const uint32_t packed = st.kind();
	if (packed == 0x4000 || packed == 0x4400 || packed == 0x7000 || packed == 0x7400)
		rowbytes /= 2;
	GRABLINEUNIT unit = { m_bundle.min, m_bundle.max, m_bundle.step, (int32_t)rowbytes };
	if (m_grabber->inquiry_grablineunit(unit) >= 0) {
		m_bundle.min = unit.min;
		m_bundle.step = unit.step;
		// The grabber can lower the maximum but not raise it: 4096 replaces 65536.
		if (unit.max < m_bundle.max)
			m_bundle.max = unit.max;
	} else {
		// A maximum of 0 marks bundling as unavailable; def and current stay as set.
		m_bundle.min = m_bundle.max = m_bundle.step = 0;
	}
}

void viewvexor2coax::read_zigzagblocks()
{
	unsigned int mask = 0;
	if (!m_iidc2->getsupportzigzagsensorconfigurationselector(mask))
		return;
	int count = 0;
	// Counts up to the highest set bit, not the set bits: 0x0F gives 4 and 0x05 gives 3. The 0xFF
	// mask holds the count to 8, the size of the block table.
	for (unsigned int low = mask & 0xFF; low != 0; low >>= 1)
		count++;
	m_zigzagcount = count;
	double min, max, step, def;
	if (m_iidc2->setzigzagsensorconfigutationselector(0) && m_iidc2->getsupportactualsizex(min, max, step, def))
		m_zigzagwidth = (int32_t)max;
	for (int row = 0; row < 2; row++) {
		for (int i = 0; i < count; i++) {
			// Selectors 0 to 7 are the blocks of the first row, 8 to 15 those of the second: block
			// 3 of row 1 is 11.
			if (!m_iidc2->setzigzagsensorconfigutationselector((unsigned)(i + 8 * row)))
				continue;
			// The order must match the BLOCK_ enum, since w indexes both this list and m_blocks.
			bool (myIIDC2::*const readers[BLOCK_WORDS])(double &) = {
				&myIIDC2::getactualoffsetx, &myIIDC2::getactualoffsety, &myIIDC2::getactualpositionx,
				&myIIDC2::getactualpositiony, &myIIDC2::getactualsizex, &myIIDC2::getactualsizey,
			};
			for (int w = 0; w < BLOCK_WORDS; w++) {
				double value = 0;
				if ((m_iidc2->*readers[w])(value))
					m_blocks[row][w][i] = (int32_t)value;
			}
		}
		// Positions y count from the highest one down.
		int32_t top = 0;
		for (int i = 0; i < count; i++)
			top = m_blocks[row][BLOCK_POSITIONY][i] > top ? m_blocks[row][BLOCK_POSITIONY][i] : top;
		// Needs the maximum of the whole row first: positions 0, 10, 4 become 10, 0, 6.
		for (int i = 0; i < count; i++)
			m_blocks[row][BLOCK_POSITIONY][i] = top - m_blocks[row][BLOCK_POSITIONY][i];
	}
}

int viewvexor2coax::check_iidc2lasterror(int fallback)
{
	return vexor2_iidc2error(m_iidc2, fallback);
}
