/*
 * The ALU group's refresh of the TAVO view: which processing-unit
 * properties a camera family offers, under which conditions they count, and
 * the values they show. The families differ only in what they offer and in
 * a few rules (calibration only in TDI, output units at 8 bits, ...), so one
 * builder runs every family from its row of aluFamilies; ALU type 2 and 17
 * use viewgrab's builders, 0 and 10 touch nothing.
 */
#include "viewtavo.h"

#include "camera_regparam.h"
#include "property.h"
#include "tavoproperty.h"
#include "valuetable.h"
#include "viewtavo_capture.h"
#include "zeloapi4.h"

using namespace tavoproperty;

namespace {

/* What a family offers. */
enum : unsigned {
	OFFER_CAPTURE = 0x1,		// CAPTURE MODE from the sampling commands
	OFFER_SUBTRACT = 0x2,		// SUBTRACT (BGC), SUBTRACT OFFSET (BGO)
	OFFER_BGMEMORY = 0x4,		// SUBTRACT IMAGE MEMORY, STORE SUBTRACT IMAGE TO MEMORY
	OFFER_BGN = 0x8,		// DARKCALIB SAMPLES
	OFFER_SHADING = 0x10,		// SHADING CORRECTION (SHC)
	OFFER_SHMEMORY = 0x20,		// SHADING DATA MEMORY, STORE SHADING DATA TO MEMORY
	OFFER_SHN = 0x40,		// SHADING CALIB SAMPLES
	OFFER_SHV = 0x80,		// SHADING CALIB METHOD and TARGET
	OFFER_SHMCHANNEL = 0x100,	// SHADING CALIB CAPTURE CHANNEL (numeric SHM)
	OFFER_LUT = 0x200,		// INTENSITY LUT MODE and PAGE
	OFFER_PEC = 0x400,		// DEFECT CORRECT MODE
	OFFER_PCL = 0x800,		// HOT PIXEL CORRECT LEVEL
	OFFER_IMAGEOP = 0x1000,		// IMAGEOP MODE and FRAMES (IPR 'I')
	OFFER_REC = 0x2000,		// RECURSIVE FILTER (REC), its frames
	OFFER_HIGHCONTRAST = 0x4000,	// HIGH CONTRAST MODE (emulated)
	OFFER_REGION = 0x8000,		// ANALYSIS REGION (UNQ 50)
	OFFER_CALIBSTATUS = 0x10000,	// CAMERA STATUS CALIBRATION
	OFFER_DARK = OFFER_SUBTRACT | OFFER_BGMEMORY,
	OFFER_FLAT = OFFER_SHADING | OFFER_SHMEMORY,
};

/* How a family differs from the common scheme. */
enum : unsigned {
	RULE_CALIBFLAG = 0x1,		// nothing without the model's calibration-capture flag
	RULE_LETTERFORMS = 0x2,		// capture modes from the letter forms of BGS and SHS
	RULE_STATIC_AT_OPEN = 0x4,	// the support pass runs only while initialising
	RULE_RESTRICTED = 0x8,		// area mode (or the restriction bit) off internal trigger: no calibration
	RULE_TDI = 0x10,		// calibration and the corrections count only in TDI sensor mode
	RULE_JIG = 0x20,		// calibration modes only in TDI with DEVICE BUFFER MODE 1
	RULE_OUTPUTUNITS = 0x40,	// SUBTRACT OFFSET in output units at 8 bits
	RULE_DEFERRED = 0x80,		// SUBTRACT / SHADING CORRECTION show the deferred switches
	RULE_NOTAREA = 0x100,		// calibration modes only outside area sensor mode
	RULE_DUALSCAN = 0x200,		// dual scan (SMD 'D') with the model's bit: no dark calibration
	RULE_CAPTUREVALUE = 0x400,	// the value pass refreshes only CAPTURE MODE
	RULE_AT_OPEN = 0x800,		// both passes only while initialising
	RULE_OPENVALUES = 0x1000,	// the value pass runs only while initialising
	RULE_OFFSET_BGC = 0x2000,	// SUBTRACT OFFSET counts only while BGC holds 'O'
	RULE_PLAINMEMORY = 0x4000,	// the memory properties from the parameterless commands
	RULE_NUMERICMEMORY = 0x8000,	// the memory properties from the numeric commands only
	RULE_LUTPAGE = 0x10000,		// INTENSITY LUT PAGE counts only with LUT MODE PAGE
	RULE_PLAINACCUMULATE = 0x20000,	// accumulation only from plain internal frames of capture mode 1
	RULE_ALWAYSCOUNTS = 0x40000,	// offset, sample counts and memories count in every mode
	RULE_USERMODE = 0x80000,	// CAPTURE MODE returns to the user's last one outside the restricted case
	RULE_STORES_FOLLOW = 0x100000,	// with its lists fixed at open, the stores still count once an image is stored
};

} // namespace

/* One camera family's row: its ALU type, what it offers, its rules. */
struct TAVOALUFAMILY {
	int type;
	unsigned offers;
	unsigned rules;
};

namespace {

const TAVOALUFAMILY aluFamilies[] = {
	{ 1, OFFER_CAPTURE | OFFER_REC | OFFER_SUBTRACT, RULE_OPENVALUES | RULE_OFFSET_BGC },
	{ 3, OFFER_CAPTURE | OFFER_DARK | OFFER_FLAT,
	  RULE_CALIBFLAG | RULE_RESTRICTED | RULE_OUTPUTUNITS | RULE_DEFERRED | RULE_USERMODE | RULE_OFFSET_BGC },
	{ 4, OFFER_CAPTURE | OFFER_DARK | OFFER_FLAT | OFFER_SHMCHANNEL,
	  RULE_CALIBFLAG | RULE_RESTRICTED | RULE_OUTPUTUNITS | RULE_DEFERRED | RULE_USERMODE | RULE_NOTAREA |
		  RULE_OFFSET_BGC },
	{ 5, OFFER_CAPTURE | OFFER_DARK | OFFER_BGN | OFFER_FLAT | OFFER_SHN | OFFER_SHV | OFFER_LUT,
	  RULE_LETTERFORMS | RULE_TDI | RULE_OUTPUTUNITS | RULE_OFFSET_BGC },
	{ 6, OFFER_CAPTURE | OFFER_DARK | OFFER_FLAT,
	  RULE_CALIBFLAG | RULE_JIG | RULE_OUTPUTUNITS | RULE_NUMERICMEMORY },
	{ 7, OFFER_CAPTURE | OFFER_CALIBSTATUS | OFFER_DARK | OFFER_BGN | OFFER_FLAT | OFFER_SHN | OFFER_PEC |
		     OFFER_IMAGEOP,
	  RULE_OFFSET_BGC | RULE_PLAINACCUMULATE },
	{ 8, OFFER_PEC | OFFER_HIGHCONTRAST | OFFER_REGION, 0 },
	{ 9, OFFER_PEC | OFFER_PCL | OFFER_LUT, RULE_LUTPAGE },
	{ 11, OFFER_CAPTURE | OFFER_DARK | OFFER_BGN | OFFER_FLAT | OFFER_SHN,
	  RULE_STATIC_AT_OPEN | RULE_DEFERRED | RULE_PLAINMEMORY | RULE_ALWAYSCOUNTS | RULE_STORES_FOLLOW },
	{ 12, OFFER_CAPTURE | OFFER_DARK | OFFER_BGN | OFFER_PEC,
	  RULE_STATIC_AT_OPEN | RULE_DUALSCAN | RULE_OFFSET_BGC | RULE_STORES_FOLLOW },
	{ 13, OFFER_CAPTURE | OFFER_DARK | OFFER_BGN | OFFER_FLAT | OFFER_SHN | OFFER_PEC,
	  RULE_LETTERFORMS | RULE_OFFSET_BGC },
	{ 14, OFFER_PEC | OFFER_IMAGEOP, 0 },
	{ 15, OFFER_CAPTURE | OFFER_SUBTRACT | OFFER_SHADING, RULE_CAPTUREVALUE | RULE_OFFSET_BGC },
	{ 16, OFFER_SUBTRACT | OFFER_SHADING, RULE_AT_OPEN },
	{ 0, 0, 0 },
};

enum {
	ALUTYPE_LUVARI = 2,
	ALUTYPE_HOSTCORRECTION = 10,
	ALUTYPE_EMULATE = 17,
	CALIBCAPTURE_FLAG = 0x01,	// optflags24: the family offers calibration captures
	AREACALIB_RESTRICTED = 0x02,	// optflags24: area calibration only with an internal trigger
	HIGHCONTRAST_OPTION = 0x80,	// splitviewflags: the high-contrast emulation
	IMAGEOP_THROUGH = 2,
	IMAGEOP_ACCUMULATE = 6,
	CALIBMETHOD_TARGET = 3,
	OUTPUTUNIT_SHIFT = 16,		// the camera's 12-bit offset per 8-bit output unit
};

const TAVOALUFAMILY *family_of(int type)
{
	for (const TAVOALUFAMILY *row = aluFamilies; row->type != 0; row++) {
		if (row->type == type)
			return row;
	}
	return nullptr;
}

/* The property value a letter maps to; false when the map lacks it. */
bool mapped(const VALUEMAP *map, char letter, double &value)
{
	return valuemap_lookup(map, letter, value);
}

void set_mapped(zelo_property *p, const VALUEMAP *map, char letter)
{
	double v = 0;
	if (p != nullptr && mapped(map, letter, v))
		p->set_value(v);
}

/* A switch offered as OFF only: readable, not effective. */
void off_only(zelo_property *p)
{
	if (p == nullptr)
		return;
	const int off = 1;
	p->set_attribute(ZPROP_ATTR_READABLE);
	p->support_modearray(&off, 1);
	p->set_valuedefault(off);
	p->set_value(off);
	p->set_effective(0);
}

void effective(zelo_property *p, bool on)
{
	if (p != nullptr)
		p->set_effective(on ? 1 : 0);
}

} // namespace

int viewtavo::is_support_luvari_alu()
{
	return tavocmd.alu_type == ALUTYPE_LUVARI ? 1 : 0;
}

int viewtavo::is_tavo_sensormode_area()
{
	return is_sensormode_area();
}

int viewtavo::update_properties_alu(const TAVO_COMMAND &, int values, int capabilities)
{
	const int type = tavocmd.alu_type;
	if (type == ALUTYPE_LUVARI || type == ALUTYPE_EMULATE) {
		// viewgrab's builders read whether calibration data were stored.
		m_dark_calib_done = m_cap.darkupdated.load();
		m_shading_calib_done = m_cap.shadingupdated.load();
		if (type == ALUTYPE_LUVARI)
			update_properties_alu_luvari(values, capabilities);
		else
			update_properties_alu_emulate(values, capabilities);
		return 1;
	}
	const TAVOALUFAMILY *family = family_of(type);
	if (family == nullptr)
		return 1;	// types 0 and 10 (host correction) offer nothing here
	const unsigned rules = family->rules;
	if ((rules & RULE_CALIBFLAG) && !(tavocmd.optflags24 & CALIBCAPTURE_FLAG))
		return 1;
	if ((rules & RULE_AT_OPEN) && !m_opening)
		return 1;
	// The dual-scan family follows its scan mode on every refresh.
	const bool every = !(rules & RULE_STATIC_AT_OPEN) ||
			   ((rules & RULE_DUALSCAN) && tavocmd.alu_dualscan_restriction());
	if (capabilities && (every || m_opening)) {
		update_alufamily_support(*family);
	} else if (capabilities && (rules & RULE_STORES_FOLLOW)) {
		// The lists are those of the opening; a calibration since then
		// gives the stores an image to store.
		const bool allowed = alufamily_calibration_allowed(rules) != 0;
		const bool accumulating = tavocmd.IPR.is_supported() && tavocmd.IPR.get_value() == 'I';
		const struct {
			unsigned offer;
			int id;
			bool stored;
		} stores[] = {
			{ OFFER_BGMEMORY, ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY, m_cap.darkupdated.load() != 0 },
			{ OFFER_SHMEMORY, ZELO_IDPROP_STORESHADINGDATATOMEMORY, m_cap.shadingupdated.load() != 0 },
		};
		for (const auto &store : stores) {
			zelo_property *p = work_property(store.id);
			if ((family->offers & store.offer) && readable(p))
				effective(p, allowed && !accumulating && store.stored);
		}
	}
	if (values && (!(rules & RULE_OPENVALUES) || m_opening))
		update_alufamily_values(*family);
	return 1;
}

/* Whether calibration and the stored-image corrections count now. */
int viewtavo::alufamily_calibration_allowed(unsigned rules)
{
	TAVO_COMMAND &t = tavocmd;
	if (rules & RULE_RESTRICTED) {
		const bool area = is_sensormode_area() || (t.optflags24 & AREACALIB_RESTRICTED);
		if (area && !is_triggersource_internal() && (regparam == nullptr || regparam->unlimited_camerafunction == 0))
			return 0;
	}
	if ((rules & (RULE_TDI | RULE_JIG)) && !is_sensormode_tdi())
		return 0;
	return 1;
}

/* The offset in the units the user sees: 12-bit camera units, or 8-bit
 * output units where the family says so. */
int viewtavo::alufamily_outputunits(unsigned rules)
{
	if (!(rules & RULE_OUTPUTUNITS))
		return 0;
	double bits = 0;
	return (read_property(ZELO_IDPROP_BITPERCHANNEL, bits) && bits == 8) ||
	       (tavocmd.ADS.is_supported() && tavocmd.ADS.get_value() == 8);
}

void viewtavo::update_alufamily_support(const TAVOALUFAMILY &f)
{
	TAVO_COMMAND &t = tavocmd;
	const unsigned offers = f.offers, rules = f.rules;
	const bool allowed = alufamily_calibration_allowed(rules) != 0;
	const bool accumulating = t.IPR.is_supported() && t.IPR.get_value() == 'I';
	zelo_property *capturemode = work_property(ZELO_IDPROP_CAPTUREMODE);
	const int mode = (int)value_or(capturemode, CAPMODE_NORMAL);

	if (offers & OFFER_CAPTURE) {
		bool dark = rules & RULE_LETTERFORMS ? t.BGS_char.is_settable() : t.BGS.is_settable();
		bool flat = rules & RULE_LETTERFORMS ? t.SHS_char.is_settable() : t.SHS.is_settable();
		if (!allowed || ((rules & RULE_NOTAREA) && is_sensormode_area()) ||
		    ((rules & RULE_JIG) && read_property_int(ZELO_IDPROP_DEVICEBUFFERMODE, 1) != 1))
			dark = flat = false;
		if ((rules & RULE_DUALSCAN) && t.alu_dualscan_restriction() && t.SMD.is_same('D'))
			dark = false;
		int modes[3] = { CAPMODE_NORMAL }, n = 1;
		if (dark && (offers & OFFER_SUBTRACT))
			modes[n++] = CAPMODE_DARK;
		if (flat && (offers & OFFER_SHADING))
			modes[n++] = CAPMODE_SHADING;
		if (capturemode != nullptr) {
			capturemode->set_attribute(n > 1 ? ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE : ZPROP_ATTR_READABLE);
			capturemode->set_attribute_busylocked();
			capturemode->support_modearray(modes, n);
		}
	}
	if ((offers & OFFER_CALIBSTATUS) && m_opening) {
		zelo_property *status = work_property(ZELO_IDPROP_CAMERASTATUSCALIBRATION);
		if (status != nullptr) {
			const int done[2] = { 1, 2 };
			status->set_attribute(ZPROP_ATTR_READABLE | PROPATTR_VOLATILE);
			status->support_modearray(done, 2);
			status->set_effective(mode != CAPMODE_NORMAL);
		}
	}

	if (offers & OFFER_SUBTRACT) {
		zelo_property *subtract = work_property(ZELO_IDPROP_SUBTRACT);
		const bool dualscan = (rules & RULE_DUALSCAN) && t.alu_dualscan_restriction() && t.SMD.is_same('D');
		if (!allowed || dualscan) {
			if (t.BGC.is_supported())
				off_only(subtract);
		} else if (subtract != nullptr && t.BGC.is_supported()) {
			subtract->reset_support();
			translate_attributes(subtract, &t.BGC);
			if (accumulating) {
				const int off = 1;
				subtract->support_modearray(&off, 1);
			} else {
				translate_support_values(subtract, &t.BGC, valuemap_general_mode);
			}
			if (!(t.ADS.get_support() & COMMAND_SUPPORT_READABLE))
				subtract->set_attribute_busylocked();
			effective(subtract, true);
		}
		zelo_property *offset = work_property(ZELO_IDPROP_SUBTRACTOFFSET);
		int attr = 0, min = 0, max = 0, step = 0, def = 0;
		if (offset != nullptr && t.BGO.is_supported() && get_propattr(&t.BGO, attr, min, max, step, def)) {
			offset->set_attribute(attr);
			if (alufamily_outputunits(rules)) {
				min /= OUTPUTUNIT_SHIFT;
				max /= OUTPUTUNIT_SHIFT;
				step = step / OUTPUTUNIT_SHIFT > 0 ? step / OUTPUTUNIT_SHIFT : 1;
				def /= OUTPUTUNIT_SHIFT;
			}
			offset->support_longrange(min, max, step);
			offset->set_valuedefault(def);
			/* The offset counts with the subtraction it adds to, where
			 * the pass that says so follows the switch: a flag fixed
			 * at open would hide it for the rest of the session. */
			const bool follows = !(rules & (RULE_STATIC_AT_OPEN | RULE_AT_OPEN)) ||
					     ((rules & RULE_DUALSCAN) && t.alu_dualscan_restriction());
			const bool bgc_on = !(rules & RULE_OFFSET_BGC) || !follows || t.BGC.is_same('O');
			bool counts = (allowed && bgc_on) || (rules & RULE_ALWAYSCOUNTS);
			if ((rules & RULE_JIG) && !is_sensormode_tdi())
				counts = false;
			effective(offset, counts);
		}
	}
	if (offers & OFFER_BGN)
		alufamily_samples(work_property(ZELO_IDPROP_DARKCALIBSAMPLES), &t.BGN, allowed && mode == CAPMODE_DARK,
				  rules);
	if (offers & OFFER_BGMEMORY)
		alufamily_memory(work_property(ZELO_IDPROP_SUBTRACTIMAGEMEMORY),
				 work_property(ZELO_IDPROP_STORESUBTRACTIMAGETOMEMORY), 1, allowed, accumulating, rules);

	if (offers & OFFER_SHADING) {
		zelo_property *shading = work_property(ZELO_IDPROP_SHADINGCORRECTION);
		if (!allowed) {
			if (t.SHC.is_supported())
				off_only(shading);
		} else if (shading != nullptr && t.SHC.is_supported()) {
			shading->reset_support();
			translate_attributes(shading, &t.SHC);
			if (accumulating) {
				const int off = 1;
				shading->support_modearray(&off, 1);
			} else {
				translate_support_values(shading, &t.SHC, valuemap_general_mode);
			}
			if (!(t.ADS.get_support() & COMMAND_SUPPORT_READABLE))
				shading->set_attribute_busylocked();
			effective(shading, true);
		}
	}
	if (offers & OFFER_SHN)
		alufamily_samples(work_property(ZELO_IDPROP_SHADINGCALIBSAMPLES), &t.SHN,
				  allowed && mode == CAPMODE_SHADING, rules);
	if (offers & OFFER_SHMEMORY)
		alufamily_memory(work_property(ZELO_IDPROP_SHADINGDATAMEMORY),
				 work_property(ZELO_IDPROP_STORESHADINGDATATOMEMORY), 0, allowed, accumulating, rules);
	if ((offers & OFFER_SHV) && t.SHV.is_supported()) {
		zelo_property *method = work_property(ZELO_IDPROP_SHADINGCALIBMETHOD);
		zelo_property *target = work_property(ZELO_IDPROP_SHADINGCALIBTARGET);
		if (method != nullptr) {
			const int use = CALIBMETHOD_TARGET;
			method->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
			method->support_modearray(&use, 1);
			method->set_valuedefault(use);
			effective(method, allowed);
		}
		if (target != nullptr) {
			translate_attributes(target, &t.SHV);
			translate_support_values(target, &t.SHV);
			effective(target, allowed);
		}
	}
	if ((offers & OFFER_SHMCHANNEL) && t.SHM_long.is_supported()) {
		zelo_property *channel = work_property(ZELO_IDPROP_SHADINGCALIBCAPTURECHANNEL);
		if (channel != nullptr) {
			const int channels[3] = { 1, 2, 3 };
			channel->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
			channel->support_modearray(channels, 3);
			channel->set_valuedefault(1);
			effective(channel, mode == CAPMODE_SHADING);
		}
	}
	if ((offers & OFFER_LUT) && t.LUT.is_supported()) {
		zelo_property *lut = work_property(ZELO_IDPROP_INTENSITYLUTMODE);
		zelo_property *page = work_property(ZELO_IDPROP_INTENSITYLUTPAGE);
		if (lut != nullptr) {
			const int modes[2] = { 1, 2 };
			translate_attributes(lut, &t.LUT);
			lut->support_modearray(modes, 2);
			lut->set_valuedefault(1);
		}
		if (page != nullptr) {
			const int one = 1;
			page->set_attribute(ZPROP_ATTR_READABLE);
			page->support_modearray(&one, 1);
			page->set_valuedefault(1);
			page->set_value(1);
			if (rules & RULE_LUTPAGE)
				effective(page, lut != nullptr && (int)lut->get_value(0) == 2);
		}
	}
	if ((offers & OFFER_PEC) && t.PEC.is_supported()) {
		zelo_property *defect = work_property(ZELO_IDPROP_DEFECTCORRECTMODE);
		translate_attributes(defect, &t.PEC);
		translate_support_values(defect, &t.PEC, valuemap_defectcorrect_mode);
	}
	if ((offers & OFFER_PCL) && t.PCL.is_supported()) {
		zelo_property *level = work_property(ZELO_IDPROP_HOTPIXELCORRECTLEVEL);
		translate_attributes(level, &t.PCL);
		translate_support_values(level, &t.PCL, valuemap_hotpixelcorrect_level);
		effective(level, t.PEC.is_same('O'));
	}
	if ((offers & OFFER_IMAGEOP) && t.IPR.is_support('I')) {
		zelo_property *op = work_property(ZELO_IDPROP_IMAGEOPMODE);
		if (op != nullptr) {
			translate_attributes(op, &t.IPR);
			int modes[2] = { IMAGEOP_THROUGH }, n = 1;
			const bool offered = !(rules & RULE_PLAINACCUMULATE) || (is_triggersource_internal() &&
							     read_property_int(ZELO_IDPROP_BINNING, 1) == 1 &&
							     mode == CAPMODE_NORMAL);
			if (offered)
				modes[n++] = IMAGEOP_ACCUMULATE;
			else
				op->remove_attribute(ZPROP_ATTR_WRITABLE);
			op->support_modearray(modes, n);
			op->set_attribute_busylocked();
		}
		zelo_property *frames = work_property(ZELO_IDPROP_IMAGEOPFRAMES);
		if (frames != nullptr && t.IFN.is_supported()) {
			translate_attributes(frames, &t.IFN);
			translate_support_values(frames, &t.IFN);
			frames->set_attribute_busylocked();
			effective(frames, t.IPR.is_same('I'));
		}
	}
	if ((offers & OFFER_REC) && t.REC.is_supported()) {
		zelo_property *recursive = work_property(ZELO_IDPROP_RECURSIVEFILTER);
		translate_attributes(recursive, &t.REC);
		translate_support_values(recursive, &t.REC, valuemap_general_mode);
		zelo_property *frames = work_property(ZELO_IDPROP_RECURSIVEFILTERFRAMES);
		if (frames != nullptr && t.RCN.is_supported()) {
			translate_attributes(frames, &t.RCN);
			translate_support_values(frames, &t.RCN);
			effective(frames, t.REC.is_same('O'));
		}
	}
	if ((offers & OFFER_HIGHCONTRAST) && (t.splitviewflags & HIGHCONTRAST_OPTION)) {
		zelo_property *hc = work_property(ZELO_IDPROP_HIGHCONTRASTMODE);
		if (hc != nullptr) {
			const int modes[4] = { 0, 1, 2, 3 };
			hc->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
			hc->support_modearray(modes, 4);
		}
	}
	if ((offers & OFFER_REGION) && t.UNQ_50.is_supported()) {
		static const int ids[4] = { ZELO_IDPROP_ANALYSISREGIONHPOS, ZELO_IDPROP_ANALYSISREGIONVPOS,
					    ZELO_IDPROP_ANALYSISREGIONHSIZE, ZELO_IDPROP_ANALYSISREGIONVSIZE };
		for (int i = 0; i < 4; i++) {
			zelo_property *p = work_property(ids[i]);
			int32_t min = 0, max = 0, step = 0;
			if (p == nullptr || !t.UNQ_50.get_support_range(i, min, max, step))
				continue;
			p->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
			p->support_longrange(min, max, step > 0 ? step : 1);
			p->set_valuedefault(t.UNQ_50.get_valuedefault(i));
			p->set_attribute_busylocked();
			effective(p, read_property_int(ZELO_IDPROP_BINNING, 1) == 1);
		}
	}
}

/* A sample count: counts only in its own calibration mode (or always). */
void viewtavo::alufamily_samples(zelo_property *p, cmd_long *cmd, bool counts, unsigned rules)
{
	if (p == nullptr || !cmd->is_supported())
		return;
	translate_attributes(p, cmd);
	translate_support_values(p, cmd);
	effective(p, counts || (rules & RULE_ALWAYSCOUNTS));
}

/* The memory page to load from and the one to store to. The store counts
 * once the camera holds a calibration image and nothing accumulates. */
void viewtavo::alufamily_memory(zelo_property *page, zelo_property *store, int dark, bool allowed, bool accumulating,
				unsigned rules)
{
	TAVO_COMMAND &t = tavocmd;
	cmd_noparam &plainload = dark ? t.BGP : t.SHP;
	cmd_noparam &plainstore = dark ? t.BGD : t.SHD;
	cmd_long &load = dark ? t.BGP_long : t.SHP_long;
	cmd_long &keep = dark ? t.BGD_long : t.SHD_long;
	const bool stored = (dark ? m_cap.darkupdated : m_cap.shadingupdated).load() != 0;
	const int one = 1;
	const bool plain_ok = !(rules & RULE_NUMERICMEMORY);
	if (page != nullptr) {
		if (plain_ok && plainload.is_supported() && (!(rules & RULE_PLAINMEMORY) || plainload.is_settable())) {
			page->set_attribute(get_propattr(&plainload));
			page->support_modearray(&one, 1);
			page->set_valuedefault(1);
			page->set_resendcommand();
		} else if (!(rules & RULE_PLAINMEMORY) && load.is_supported()) {
			translate_attributes(page, &load);
			translate_support_values(page, &load);
			page->set_resendcommand();
		}
		bool counts = allowed || (rules & RULE_ALWAYSCOUNTS);
		if ((rules & RULE_JIG) && !is_sensormode_tdi())
			counts = false;
		effective(page, counts);
	}
	if (store != nullptr) {
		bool offered = true;
		if (plain_ok && plainstore.is_settable()) {
			store->set_attribute(get_propattr(&plainstore));
			store->support_modearray(&one, 1);
			store->set_valuedefault(1);
		} else if (!(rules & RULE_PLAINMEMORY) && keep.is_supported()) {
			translate_attributes(store, &keep);
			translate_support_values(store, &keep);
		} else {
			offered = false;
		}
		if (offered) {
			store->set_attribute2(PROPATTR2_SETTABLE, 0);
			effective(store, allowed && !accumulating && stored);
		}
	}
}

void viewtavo::update_alufamily_values(const TAVOALUFAMILY &f)
{
	TAVO_COMMAND &t = tavocmd;
	const unsigned offers = f.offers, rules = f.rules;
	const bool allowed = alufamily_calibration_allowed(rules) != 0;
	zelo_property *capturemode = work_property(ZELO_IDPROP_CAPTUREMODE);
	if ((offers & OFFER_CAPTURE) && capturemode != nullptr) {
		if (m_opening && writable(capturemode)) {
			capturemode->set_value(CAPMODE_NORMAL);
			capturemode->set_userset_lastvalue(CAPMODE_NORMAL, 1);
		} else if ((rules & RULE_RESTRICTED) && !allowed) {
			capturemode->set_value(CAPMODE_NORMAL);
		} else if ((rules & RULE_USERMODE) && capturemode->is_support(capturemode->get_userset_lastvalue())) {
			// Back from the restricted case: the mode the user chose.
			capturemode->set_value(capturemode->get_userset_lastvalue());
		}
	}
	if (rules & RULE_CAPTUREVALUE)
		return;
	if (m_opening) {
		int v = 0;
		zelo_property *bgp = work_property(ZELO_IDPROP_SUBTRACTIMAGEMEMORY);
		if ((offers & OFFER_BGMEMORY) && writable(bgp) && get_propvalue_tavo_bgp(v)) {
			bgp->set_value(v);
			bgp->set_userset_lastvalue(v, 1);
		}
		zelo_property *shp = work_property(ZELO_IDPROP_SHADINGDATAMEMORY);
		if ((offers & OFFER_SHMEMORY) && writable(shp) && get_propvalue_tavo_shp(v)) {
			shp->set_value(v);
			shp->set_userset_lastvalue(v, 1);
		}
		zelo_property *status = work_property(ZELO_IDPROP_CAMERASTATUSCALIBRATION);
		if ((offers & OFFER_CALIBSTATUS) && readable(status))
			status->set_value(2);
	}
	if ((offers & OFFER_SUBTRACT) && allowed) {
		zelo_property *subtract = work_property(ZELO_IDPROP_SUBTRACT);
		if ((rules & RULE_DEFERRED) && t.bgc_state)
			show(subtract, 2);
		else if (readable(subtract) && t.BGC.is_supported())
			set_mapped(subtract, valuemap_general_mode, t.BGC.get_value());
		zelo_property *offset = work_property(ZELO_IDPROP_SUBTRACTOFFSET);
		if (readable(offset) && t.BGO.is_supported()) {
			int v = t.BGO.get_value();
			if (alufamily_outputunits(rules))
				v /= OUTPUTUNIT_SHIFT;
			offset->set_value(v);
		}
	}
	if ((offers & OFFER_BGN) && t.BGN.is_supported())
		show(work_property(ZELO_IDPROP_DARKCALIBSAMPLES), t.BGN.get_value());
	if ((offers & OFFER_SHADING) && allowed) {
		zelo_property *shading = work_property(ZELO_IDPROP_SHADINGCORRECTION);
		if ((rules & RULE_DEFERRED) && t.shc_state)
			show(shading, 2);
		else if (readable(shading) && t.SHC.is_supported())
			set_mapped(shading, valuemap_general_mode, t.SHC.get_value());
	}
	if ((offers & OFFER_SHN) && t.SHN.is_supported())
		show(work_property(ZELO_IDPROP_SHADINGCALIBSAMPLES), t.SHN.get_value());
	if ((offers & OFFER_SHV) && t.SHV.is_supported()) {
		show(work_property(ZELO_IDPROP_SHADINGCALIBMETHOD), CALIBMETHOD_TARGET);
		show(work_property(ZELO_IDPROP_SHADINGCALIBTARGET), t.SHV.get_value());
	}
	if ((offers & OFFER_LUT) && t.LUT.is_supported())
		show(work_property(ZELO_IDPROP_INTENSITYLUTMODE), t.LUT.is_same('O') ? 2 : 1);
	if ((offers & OFFER_PEC) && t.PEC.is_supported()) {
		zelo_property *defect = work_property(ZELO_IDPROP_DEFECTCORRECTMODE);
		if (writable(defect))
			set_mapped(defect, valuemap_defectcorrect_mode, t.PEC.get_value());
	}
	if ((offers & OFFER_PCL) && t.PCL.is_supported()) {
		zelo_property *level = work_property(ZELO_IDPROP_HOTPIXELCORRECTLEVEL);
		if (readable(level))
			set_mapped(level, valuemap_hotpixelcorrect_level, t.PCL.get_value());
	}
	if ((offers & OFFER_REC) && t.REC.is_supported()) {
		if (t.RCN.is_supported())
			show(work_property(ZELO_IDPROP_RECURSIVEFILTERFRAMES), t.RCN.get_value());
	}
	if ((offers & OFFER_IMAGEOP) && t.IPR.is_support('I')) {
		zelo_property *op = work_property(ZELO_IDPROP_IMAGEOPMODE);
		const int v = t.IPR.is_same('I') ? IMAGEOP_ACCUMULATE : IMAGEOP_THROUGH;
		if (readable(op)) {
			op->set_value(v);
			if (m_opening) {
				op->set_valuedefault(v);
				op->set_userset_lastvalue(v, 1);
			}
		}
		if (t.IFN.is_supported())
			show(work_property(ZELO_IDPROP_IMAGEOPFRAMES), t.IFN.get_value());
	}
	if ((offers & OFFER_REGION) && t.UNQ_50.is_supported()) {
		static const int ids[4] = { ZELO_IDPROP_ANALYSISREGIONHPOS, ZELO_IDPROP_ANALYSISREGIONVPOS,
					    ZELO_IDPROP_ANALYSISREGIONHSIZE, ZELO_IDPROP_ANALYSISREGIONVSIZE };
		for (int i = 0; i < 4; i++) {
			zelo_property *p = work_property(ids[i]);
			if (m_opening && readable(p))
				p->set_value(t.UNQ_50.get_value(i));
		}
	}
}
