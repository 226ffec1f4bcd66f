// The IIDC feature layer's life (construction, model selection by the model
// table, the initialiser of the model kind), version and model-pattern
// comparisons, scan speed, sensor mode, binning and bit depth, the OEM mode,
// pairing, and the operations this layer answers plainly.
#include "grabiidc.h"

#include <ctype.h>
#include <string.h>
#include <strings.h>

#include "camerainfo.h"
#include "grabiidc_callback.h"
#include "grabusb_globals.h"

namespace {

// One dotted part of a version: a number when it begins with a digit, else
// its first character's code; `p` moves behind the part and its dot.
long version_part(const char *&p)
{
	long v;
	if (isdigit((unsigned char)*p)) {
		v = 0;
		while (isdigit((unsigned char)*p)) {
			// Digits are still stepped over once the number has reached 100000000, so it cannot
			// exceed 999999999 and fits a 32-bit long.
			if (v < 100000000)
				v = v * 10 + (*p - '0');
			p++;
		}
	} else {
		// Only the first character counts here: "B2.1" gives 66, the code of B, and the 2 is
		// skipped with the rest of the part.
		v = (unsigned char)*p;
	}
	// Whatever follows the number inside the part is ignored, so "10a.2" reads as 10 and then 2.
	while (*p && *p != '.')
		p++;
	if (*p == '.')
		p++;
	return v;
}

} // namespace

// Builds a run of evenly spaced register addresses sharing one selector: first 0x1000 and stride 4
// give 0x1000, 0x1004, 0x1008. One element is allocated even for a count of 0 or less, where the
// loop fills nothing. The object owns both arrays.
qvtxml_regwordarray::qvtxml_regwordarray(int n, uint64_t first, uint64_t stride, uint8_t selector, uint8_t f)
	: flags(f), count(n), addresses(new uint64_t[n > 0 ? n : 1]), selectors(new uint8_t[n > 0 ? n : 1])
{
	for (int i = 0; i < n; i++) {
		addresses[i] = first + stride * (uint64_t)i;
		selectors[i] = selector;
	}
}

qvtxml_regwordarray::~qvtxml_regwordarray()
{
	delete[] addresses;
	delete[] selectors;
}

// One 32-bit word serves eight lines, rounded up, so 9 lines take 2 words. The table starts
// zeroed. Members are initialised in the order of their declaration, so lines has to be declared
// before words, and words before table.
_MULTILINE_BINNING::_MULTILINE_BINNING(int n)
	: lines(n > 0 ? n : 0), words((lines + 7) / 8), table(new uint32_t[words > 0 ? words : 1]())
{
}

_MULTILINE_BINNING::~_MULTILINE_BINNING()
{
	delete[] table;
}

// The starting state is a camera with one scan speed, binning 1 and sensor mode 1, which
// initialize then adapts to the model. The callback object receives `this` before the constructor
// body has run, so its own constructor must not rely on the slots and arrays set up below.
grabiidc::grabiidc()
	: m_modelkind(0), m_coolerkind(0), m_coolersubkind(0), m_binningsteps(1), m_scanspeedmax(1), m_scanspeed(1),
	  m_scanspeeddefault(1), m_binning(1), m_sensormodesupport(1), m_sensormode(1), m_oemmode(0),
	  m_oemcutoffsize(0), m_capturemode(0), m_exposuremin(0), m_exposurestep(0), m_exposuredefault(0),
	  m_exposuredefault_is_min(0), m_triggerdelaystep(0.00001), m_round100ns(0), m_triggertimescurrent(0),
	  m_softtrigger(0), m_softtriggeriidc(0), m_tdistages(0), m_coolerstatus(0), m_coolerstatustick(0),
	  m_coolerstatusvalid(0), m_triggerextension(0), m_multiframecount(0), m_vertpixelcount(0),
	  m_coolingstatusflag(0), m_cooleroverride(0), m_targettemperature(0), m_fanflag(0), m_nofooter(0),
	  m_alternatefooter(0), m_specialdepth(0), m_fx3(0), m_cameracounter(0), m_mode15variants(0),
	  m_timestampon(0), m_framestampon(0), m_stampsupport(0), m_acquiretriggersupport(0), m_emgainalarm(0),
	  m_emgainmaxlevel(0), m_emgainlevel(0), m_emgainstatussupport(0), m_emgainprotectmax(0),
	  m_emgainprotectframes(0), m_emgainstatus(0), m_emgainstatustick(0), m_emgainstatusvalid(0),
	  m_commtimeout(0), m_vmodecount(0), m_stageminreg(0), m_stagemaxreg(0), m_stagemin(0), m_stagemax(0),
	  m_opticalstatus(0), m_opticalstatustick(0), m_opticalstatusvalid(0), m_memorytable(nullptr),
	  m_multiline(nullptr), m_gating(nullptr), m_callbackobj(new grabiidc_callback(this)), m_master(nullptr)
{
	m_depthset[0] = m_depthset[1] = 0;
	m_depthdefault[0] = m_depthdefault[1] = 0;
	m_featureinq[0] = m_featureinq[1] = 0;
	m_featureinqread[0] = m_featureinqread[1] = 0;
	memset(&m_emulated, 0, sizeof m_emulated);
	memset(m_triggertimes, 0, sizeof m_triggertimes);
	memset(m_vmode, 0, sizeof m_vmode);
	// A register slot added to the class as a member of its own has to be entered here too, or the
	// reset below does not reach it.
	IIDCREGSLOT *slots[] = { &m_reg_sensormode, &m_reg_dynamicrange, &m_reg_bitdepth, &m_reg_acquiretrigger,
				 &m_reg_imagecorrect, &m_reg_outtrigpolinq, &m_reg_outtrigpol, &m_reg_outtrigenable,
				 &m_reg_outtrigdelay[0], &m_reg_outtrigdelay[1], &m_reg_outtrigdelay[2],
				 &m_reg_outtrigperiod[0], &m_reg_outtrigperiod[1], &m_reg_outtrigperiod[2],
				 &m_reg_frameskip, &m_reg_coolerctrl, &m_reg_emgainwarning, &m_reg_emgainprotect,
				 &m_reg_realemgain, &m_reg_mastertriggersetup, &m_reg_mastertriggerinterval,
				 &m_reg_footer, &m_reg_stampctrl, &m_reg_timestamp, &m_reg_framestamp,
				 &m_reg_camerastamp, &m_reg_devbufrange, &m_reg_devbufcurrent, &m_reg_devbufready,
				 &m_reg_readoutdirection, &m_reg_tempstatus, &m_reg_specialdepth, &m_reg_opticalstatus,
				 &m_reg_stagepos, &m_reg_stagecurrent, &m_reg_stagelast, &m_reg_stagespeed,
				 &m_reg_memoryselect };
	for (IIDCREGSLOT *s : slots)
		s->set(0, 0);
	for (IIDCREGSLOT &s : m_regtable)
		s.set(0, 0);
}

grabiidc::~grabiidc()
{
	// The owned helpers go here, and deleting a null one does nothing. The master is only linked,
	// so it is left alone.
	delete m_callbackobj;
	delete m_gating;
	delete m_multiline;
	delete m_memorytable;
}

// Versions and models

int grabiidc::is_version_geq(const char *a, const char *b)
{
	// Without a version to compare with, the condition holds. A null `a` is taken as an empty
	// version, whose parts all count as 0.
	if (!b)
		return 1;
	const char *pa = a ? a : "";
	const char *pb = b;
	// The parts of `b` decide how far the comparison goes: "1.10" passes against "1.9" because 10
	// > 9, "2.1" passes against "2.1.0" because a part that is not there counts as 0, and further
	// parts of `a` are not looked at.
	while (*pb) {
		const long vb = version_part(pb);
		const long va = *pa ? version_part(pa) : 0;
		if (va != vb)
			return va > vb ? 1 : 0;
	}
	return 1;
}

// Pattern and model are walked together, one character each, with case significant. "K12#*" takes
// "K123-4": the 3 satisfies '#' and '*' accepts the rest, even an empty one.
int grabiidc::match_model(const char *pattern, const char *model)
{
	if (!pattern || !model)
		return 0;
	const char *p = pattern;
	const unsigned char *m = reinterpret_cast<const unsigned char *>(model);
	for (; *p; p++, m++) {
		if (*p == '*')
			return 1;
		// A character below 32 ends the model, so a trailing line end does not disturb the match.
		// Testing this before the wildcards makes '?' and '#' require a character that is really
		// there.
		if (*m < 32)
			return 0;
		if (*p == '?')
			continue;
		if (*p == '#') {
			if (!isdigit(*m))
				return 0;
			continue;
		}
		if ((unsigned char)*p != *m)
			return 0;
	}
	// With the pattern used up the model must have ended as well; otherwise "K12" would also take
	// "K123".
	return *m < 32 ? 1 : 0;
}

int grabiidc::is_use_oemcutoff_size()
{
	return g_use_oemcutoff_size;
}

const camerainfo_row *grabiidc::find_camerainfo(const char *model, const char *version)
{
	const char *v = version ? version : "";
	for (const camerainfo_row *row = camerainfo; row->pattern; row++) {
		// A row whose pattern fits but whose version condition fails does not end the search, so a
		// model may have several rows, the one without a condition placed last.
		if (!match_model(row->pattern, model))
			continue;
		if (!row->version)
			return row;
		// Versions are compared here as text without regard to case, not part by part as in
		// is_version_geq.
		const int c = strcasecmp(v, row->version);
		if ((row->versionrule == 1 && c >= 0) || (row->versionrule == -2 && c < 0) ||
		    (row->versionrule == 0 && c == 0))
			return row;
	}
	return nullptr;
}

// Reads model and version from the camera, finds the table row and takes over its depths, binning
// steps and scan speeds before the initialiser of the model kind runs, so that the initialiser can
// build on them. An unknown model answers 0 and leaves the members as the constructor set them.
int grabiidc::initialize(const char *)
{
	char model[64] = "";
	char version[64] = "";
	// A text that fills the 64 bytes is cut: the table's patterns are
	// shorter.
	getstring(0x04000129, model, sizeof model);
	getstring(0x04000105, version, sizeof version);
	model[sizeof model - 1] = 0;
	version[sizeof version - 1] = 0;
	const camerainfo_row *row = find_camerainfo(model, version);
	if (!row)
		return 0;
	m_coolerkind = row->coolerkind;
	m_modelkind = row->modelkind;
	m_binningsteps = row->binningsteps > 0 ? row->binningsteps : 1;
	// A slow set means the camera has more than one scan speed. Without one the maximum stays at
	// the constructor's 1, and the top set then applies.
	if (row->slowset != 0) {
		m_depthset[0] |= row->slowset & (0x1000 | 0x4000 | 0x10000);
		m_depthdefault[0] = row->slowdefault;
		if (m_modelkind == 16) {
			m_scanspeedmax = m_scanspeed = m_scanspeeddefault = 3;
		} else if (m_modelkind >= 6 && m_modelkind <= 8) {
			// These kinds start at the slow speed: m_scanspeed keeps its 1 while the maximum
			// becomes 2. The other kinds with a slow set start at their top speed.
			m_scanspeedmax = 2;
			m_scanspeeddefault = 1;
		} else {
			m_scanspeedmax = m_scanspeed = m_scanspeeddefault = 2;
		}
	}
	// The bit 0x100000 is let through for the top speed only; iidc_getsupportbitsperchannel turns
	// it into real depths according to the binning.
	m_depthset[1] |= row->topset & (0x100 | 0x1000 | 0x4000 | 0x10000 | 0x100000);
	m_depthdefault[1] = row->topdefault;

	switch (m_modelkind) {
	case 2:
		return initialize_tavo2();
	case 3:
		return initialize_tavo2bt();
	case 6:
	case 7:
	case 8:
	case 12:
	case 13:
		return initialize_tavo_1394b(row, version);
	case 9:
		return initialize_k7003();
	case 14:
		return initialize_k78018();
	case 15:
		return initialize_k38971();
	case 16:
		return initialize_luvarix2(row, model, version);
	case 17:
	case 19:
		return initialize_kelto40(row, model, version);
	case 18:
		return initialize_kelto28(row, model, version);
	case 20:
		return initialize_keltoqx();
	case 21:
		return initialize_k12852();
	case 22:
		return initialize_k31557();
	case 23:
		return initialize_k57813();
	case 24:
		return initialize_kelto36u(row, version);
	case 25:
		return initialize_ingaas(row, model, version);
	case 26:
		return initialize_k30910_57();
	// Kinds without a case of their own, among them 0 and 1, share this initialiser.
	default:
		return initialize_tavo_1394a();
	}
}

int grabiidc::uninitialize()
{
	return 1;
}

// Links the pair in both directions: the slave learns its master here. The link carries no
// ownership in this class, whose destructor deletes neither side.
int grabiidc::set_slave_grabimpl(grabiidc *slave)
{
	m_slave = slave;
	if (slave)
		slave->m_master = this;
	return 1;
}

// Slots

int grabiidc::read_slot(const IIDCREGSLOT &slot, uint32_t &value, int32_t missing)
{
	// The caller chooses the code for a camera without this register; no transfer is made then and
	// the value is left as it was.
	if (!slot.readable())
		return missing;
	return iidc_regread(slot.address, value);
}

int grabiidc::write_slot(const IIDCREGSLOT &slot, uint32_t value, int32_t missing)
{
	if (!slot.writable())
		return missing;
	return iidc_regwrite(slot.address, value);
}

// Capture mode and format

int grabiidc::iidc_precapture(int mode)
{
	// The mode is stored before the registers are set up and put back when that fails, so
	// m_capturemode does not name a mode that was refused.
	const int previous = m_capturemode;
	m_capturemode = mode;
	const int r = setup_format7reg(mode);
	if (r < 0)
		m_capturemode = previous;
	return r;
}

int grabiidc::iidc_getsupportsensormode(int &value)
{
	value = m_sensormodesupport;
	return 1;
}

int grabiidc::iidc_getsensormode(int &value)
{
	if (m_reg_sensormode.readable()) {
		// Bit 0 of the register tells the two modes apart, 0x8000 when set and 1 when clear. When
		// the read fails, the last known mode is answered, still with success.
		uint32_t v = 0;
		if (iidc_regread(m_reg_sensormode.address, v) >= 0)
			m_sensormode = (v & 1) ? 0x8000 : 1;
	}
	value = m_sensormode;
	return 1;
}

int grabiidc::iidc_setsensormode(int value)
{
	// The comparison is with the remembered mode, so asking for the current one costs no transfer.
	if (value == m_sensormode)
		return 1;
	if (m_reg_sensormode.writable()) {
		// The register is read first so that only bit 0 changes. Any mode other than 0x8000 clears
		// that bit.
		uint32_t v = 0;
		iidc_regread(m_reg_sensormode.address, v);
		v = value == 0x8000 ? (v | 1) : (v & ~1u);
		const int r = iidc_regwrite(m_reg_sensormode.address, v);
		if (r < 0)
			return r;
	}
	// Reached only when the write succeeded or there is no register to write, so a failed write
	// keeps the old mode.
	m_sensormode = value;
	return 1;
}

// Takes over mode and speed without writing a register; 0 for either means leave it as it is. The
// last two arguments are ignored.
int grabiidc::iidc_setsensormodeex(int mode, int speed, int, int)
{
	if (mode != 0)
		m_sensormode = mode;
	if (speed != 0) {
		m_scanspeed = speed;
		// The feature inquiry words count as unread after a speed change, as they do in
		// iidc_setscanspeed.
		m_featureinqread[0] = m_featureinqread[1] = 0;
	}
	return 1;
}

int grabiidc::iidc_getscanspeedmax(int &value)
{
	value = m_scanspeedmax;
	return 1;
}

int grabiidc::iidc_getscanspeed(int &value)
{
	value = m_scanspeed;
	return 1;
}

int grabiidc::iidc_setscanspeed(int value)
{
	// Only the remembered speed changes here. It then decides which depth set applies and which
	// mode entries _iidc_getvmode accepts.
	m_scanspeed = value;
	m_featureinqread[0] = m_featureinqread[1] = 0;
	return 1;
}

int grabiidc::iidc_getscanspeeddefault(int &value)
{
	value = m_scanspeeddefault;
	return 1;
}

int grabiidc::iidc_getsupportbinning(int &value)
{
	int bits = 0;
	// m_vmodecount serves as the last index, not as a count: 2 means the entries 0, 1 and 2.
	// MAXMODES keeps the walk inside the array.
	for (int i = 0; i <= m_vmodecount && i < MAXMODES; i++) {
		const uint32_t w = m_vmode[i].oemword;
		// Words without bit 0x40000000 all fit any OEM mode without it. With the bit on either
		// side the two must be equal, so mode 0x40000001 sees only entries marked 0x40000001.
		const bool fits = (!(w & 0x40000000) && !((uint32_t)m_oemmode & 0x40000000)) || w == (uint32_t)m_oemmode;
		if (fits)
			bits |= m_vmode[i].binningbits;
	}
	value = bits;
	return 1;
}

int grabiidc::_iidc_getvmode()
{
	// Sensor mode 0x8000 has no readout value of its own in this lookup; it uses the entries of
	// readout 1.
	const int readout = m_sensormode == 0x8000 ? 1 : m_sensormode;
	for (int i = 0; i <= m_vmodecount && i < MAXMODES; i++) {
		const IIDCVMODE &m = m_vmode[i];
		const bool fits = (!(m.oemword & 0x40000000) && !((uint32_t)m_oemmode & 0x40000000)) ||
				  m.oemword == (uint32_t)m_oemmode;
		if (!fits || m.readout != readout || m.scanspeed != m_scanspeed)
			continue;
		// For the readouts 128, 2048 and 0x4000 the binning is not compared, so one entry serves
		// them at every binning. Elsewhere it must equal the current binning.
		if (m.readout != 128 && m.readout != 2048 && m.readout != 0x4000 && m.binning != m_binning)
			continue;
		// The answer is an index into m_vmode, and the first fitting entry wins. Index 0 is valid,
		// so callers have to test for a negative result and not for zero.
		return i;
	}
	return graberr::unreach;
}

// Colour and depth

int grabiidc::iidc_getsupportcolortype(int &value)
{
	value = 1;
	return 1;
}

int grabiidc::iidc_getcolortype(int &value)
{
	value = 1;
	return 1;
}

int grabiidc::iidc_setcolortype(int value)
{
	return value == 1 ? 1 : graberr::notsupport;
}

namespace {

bool is_8bit_coding(int c)
{
	return c == 0 || c == 2 || c == 4 || c == 132 || c == 133;
}

} // namespace

// Answers a mask in which the bit 1 << n stands for n bits per channel. An 8-bit colour coding
// overrides the model's sets and leaves only 256, which is 1 << 8.
int grabiidc::iidc_getsupportbitsperchannel(int &value)
{
	int coding = -1;
	if (iidc_getcolorcoding(coding) >= 0 && is_8bit_coding(coding)) {
		value = 256;
		return 1;
	}
	// With a single scan speed, current and maximum are both 1, so the top set is used.
	int set = m_scanspeed >= m_scanspeedmax ? m_depthset[1] : m_depthset[0];
	if (m_modelkind == 25 && m_specialdepth)
		set = 0x10000;
	// The marker bit is replaced by real depths: 20480 is 0x5000, that is 12 and 14 bits, at
	// binning 2, and 4096 is 12 bits alone at other binnings.
	if (set & 0x100000)
		set = m_binning == 2 ? 20480 : 4096;
	value = set;
	return 1;
}

// The sources are asked in order of precedence: the colour coding where it fixes the depth, then
// the depth register, then the special depth of kind 25, and last the depth set of the current
// speed.
int grabiidc::iidc_getbitsperchannel(int &value)
{
	int coding = -1;
	if (iidc_getcolorcoding(coding) >= 0) {
		if (is_8bit_coding(coding)) {
			value = 8;
			return 1;
		}
		if (coding == 11 || coding == 130 || coding == 131) {
			value = 12;
			return 1;
		}
	}
	if (m_reg_bitdepth.readable()) {
		uint32_t v = 0;
		const int r = iidc_regread(m_reg_bitdepth.address, v);
		if (r < 0)
			return r;
		// The depth sits in the top byte, so 0x0C000000 reads as 12. iidc_setbitsperchannel shifts
		// the value back to the same place.
		value = (int)(v >> 24);
		return 1;
	}
	if (m_modelkind == 25 && m_specialdepth) {
		value = 16;
		return 1;
	}
	const int set = m_scanspeed >= m_scanspeedmax ? m_depthset[1] : m_depthset[0];
	// A set holding one bit names its depth by the bit's position: 0x4000 is 1 << 14, hence 14.
	switch (set) {
	case 0x400:
		value = 10;
		break;
	case 0x1000:
		value = 12;
		break;
	case 0x4000:
		value = 14;
		break;
	case 0x10000:
		value = 16;
		break;
	default:
		value = 8;
		break;
	}
	return 1;
}

int grabiidc::iidc_setbitsperchannel(int value)
{
	return write_slot(m_reg_bitdepth, (uint32_t)value << 24, ERR_NOTWRITABLE);
}

// OEM mode, pairing, trigger words

int grabiidc::set_oem_mode(int value)
{
	// The value 3 is a request to return to mode 0 and is not stored itself.
	if (value == 3) {
		m_oemmode = 0;
		return 1;
	}
	// A mode with this bit is accepted only when an entry of the mode table carries the same word;
	// otherwise the current mode stays. Modes without the bit are stored unchecked.
	if ((uint32_t)value & 0x40000000) {
		for (int i = 0; i <= m_vmodecount && i < MAXMODES; i++) {
			if (m_vmode[i].oemword == (uint32_t)value) {
				m_oemmode = value;
				return 1;
			}
		}
		return graberr::notsupport;
	}
	m_oemmode = value;
	return 1;
}

int grabiidc::get_oem_mode(int &value)
{
	value = m_oemmode;
	return 1;
}

int grabiidc::get_oemcutoff_size(int &value)
{
	value = m_oemcutoffsize;
	return 1;
}

int grabiidc::iidc_setfgtrigger(int)
{
	// The argument is not used; the call only makes the feature inquiry words count as unread.
	m_featureinqread[0] = m_featureinqread[1] = 0;
	return 1;
}

int grabiidc::firetrigger(int)
{
	if (!m_softtrigger)
		return graberr::notsupport;
	// The trigger is fired by writing bit 31 to one of two registers, chosen by m_softtriggeriidc.
	return iidc_regwrite(m_softtriggeriidc ? 0x62C : 0x4008, 0x80000000);
}

int grabiidc::iidc_getsubarraysize(int binning, int &width, int &height)
{
	if (m_sensormode == 0x8000) {
		uint32_t v = 0;
		const int r = iidc_regread(0x3114, v);
		if (r < 0)
			return r;
		// One register holds both sizes, the width in the upper half: 0x08000400 is 2048 by 1024,
		// and binning 2 makes it 1024 by 512. A remainder of the division is dropped.
		width = (int)(v >> 16);
		height = (int)(v & 0xFFFF);
		if (binning > 1) {
			width /= binning;
			height /= binning;
		}
		return 1;
	}
	// Outside mode 0x8000 the size comes from the current subarray. Its position is read into
	// locals and dropped, and the binning argument plays no part.
	int h = 0, v = 0;
	return iidc_getsubarray(h, v, width, height);
}

int grabiidc::iidc_getdataframebytes(int &value)
{
	int width = 0, height = 0;
	const int r = iidc_getsubarraysize(m_binning, width, height);
	if (r < 0)
		return r;
	int coding = 0;
	iidc_getcolorcoding(coding);
	// Rows are counted in 64 bits because the products below can pass the range of int before the
	// check at the end.
	int64_t row;
	switch (coding) {
	case 0:
	case 128:
	case 129:
		row = width;
		break;
	case 2:
	case 5:
		row = 2 * (int64_t)width;
		break;
	case 4:
		row = 3 * (int64_t)width;
		break;
	case 6:
		row = 6 * (int64_t)width;
		break;
	case 11:
		// Two pixels share three bytes, so a width of 2048 gives 3072. Dividing first drops an odd
		// last pixel instead of counting part of a byte group.
		row = (int64_t)(width / 2) * 3;
		break;
	case 130:
	case 131:
		row = (int64_t)(width / 4) * 3;
		break;
	case 132:
	case 133:
		row = width / 2;
		break;
	default:
		// A coding not listed above gives a size of 0 together with a success code.
		row = 0;
		break;
	}
	// Mode 0x8000 doubles the frame: 2048 by 1024 at two bytes per pixel is 4194304 bytes, and
	// 8388608 in that mode.
	int64_t bytes = row * height * (m_sensormode == 0x8000 ? 2 : 1);
	// The camera's sizes are 16-bit halves: a product beyond 32 bits is
	// refused rather than cut.
	if (bytes < 0 || bytes > INT32_MAX)
		return graberr::invalidparam;
	value = (int)bytes;
	return 1;
}

int grabiidc::get_numberof_tdistage(int &value)
{
	if (m_tdistages <= 0)
		return graberr::notsupport;
	// Binning reduces the number of stages: 128 stages at binning 2 answer 64. A binning of 0 or
	// less counts as 1, which avoids a division by zero.
	value = m_tdistages / (m_binning > 0 ? m_binning : 1);
	return 1;
}

int grabiidc::get_gatingattr(_GATINGATTR &value)
{
	if (!m_gating || m_gating->kind != 4)
		return graberr::notsupport;
	int32_t request = value.word[0];
	// word[0] carries the request in and the served bits out. Bit 0 passes through unchanged, and
	// a requested bit that is not served comes back cleared.
	int32_t served = request & 0x1;
	double out[9];
	// The nine doubles start 8 bytes into the structure. They are copied out and back whole, so
	// values that were not requested return as the caller left them.
	memcpy(out, reinterpret_cast<char *>(&value) + 8, sizeof out);
	for (int i = 0; i < 9; i++) {
		// The bits run from 0x4 for the first value to 0x400 for the ninth.
		const int32_t bit = 0x4 << i;
		if (request & bit) {
			out[i] = m_gating->value[i];
			served |= bit;
		}
	}
	memcpy(reinterpret_cast<char *>(&value) + 8, out, sizeof out);
	value.word[0] = served;
	return 1;
}

int grabiidc::zeloreg_read(int index, uint32_t &value)
{
	// The index is checked before the slot is touched, and an empty slot answers the same code as
	// an index out of range.
	if (index < 0 || index >= REGTABLE || !m_regtable[index].readable())
		return ERR_NOTREADABLE;
	return iidc_regread(m_regtable[index].address, value);
}

int grabiidc::zeloreg_write(int index, uint32_t value, uint32_t mask)
{
	if (index < 0 || index >= REGTABLE || !m_regtable[index].writable())
		return ERR_NOTWRITABLE;
	// The mask names the bits to keep from the register, not the bits to write: old 0xABCD1234,
	// mask 0xFFFF0000 and value 0x5678 write 0xABCD5678. Since the parts are combined with OR, the
	// value should be 0 under the mask. A mask of 0 writes without reading first.
	if (mask) {
		uint32_t old = 0;
		const int r = iidc_regread(m_regtable[index].address, old);
		if (r < 0)
			return r;
		value |= old & mask;
	}
	return iidc_regwrite(m_regtable[index].address, value);
}

int grabiidc::get_allocated_framecount()
{
	return m_framecount;
}

int grabiidc::on_interrupt_lostframe()
{
	// A lost frame counts only during a running capture that is busy; at other times it is
	// swallowed with 0.
	if (m_capturing && is_busy())
		return grabimpl::on_interrupt_lostframe();
	return 0;
}

int grabiidc::is_capture_ready()
{
	if (m_reg_opticalstatus.readable()) {
		uint32_t status = 0;
		// A status with either of its two top bits set stops the capture from starting. A failed
		// status read does not; the base class then decides.
		if (iidc_getpropertyvalue_opticalblock_status(status) >= 0 && status >= 0x40000000)
			return ERR_OPTICSUNPLUGGED;
	}
	return grabimpl::is_capture_ready();
}

// The operations this layer answers plainly.

int grabiidc::iidc_getsupportoutputtriggerkind(int &)
{
	return graberr::notsupport;
}

int grabiidc::iidc_getoutputtriggerkind(int &)
{
	return graberr::notsupport;
}

int grabiidc::iidc_setoutputtriggerkind(int)
{
	return graberr::notsupport;
}

int grabiidc::iidc_clear_camerastamp(int)
{
	return graberr::notsupport;
}

int grabiidc::iidc_setacquirenumber(int)
{
	return graberr::notsupport;
}

int grabiidc::iidc_use_multiline_binning(int, int, int, int, int, int)
{
	return graberr::notsupport;
}

int grabiidc::iidc_unuse_multiline_binning()
{
	return graberr::notsupport;
}

int grabiidc::iidc_writereg_triggermodesource(int)
{
	return graberr::notsupport;
}

int grabiidc::iidc2_getregister(uint64_t, uint32_t *, uint32_t, int, int)
{
	return graberr::notsupport;
}

int grabiidc::iidc2_setregister(uint64_t, uint32_t *, uint32_t, int, int)
{
	return graberr::notsupport;
}

int grabiidc::iidc_getsupportframebundlemode(int &)
{
	return graberr::notimplement;
}

int grabiidc::iidc_getframebundlemode(int &)
{
	return graberr::notimplement;
}

int grabiidc::iidc_setframebundlemode(int)
{
	return graberr::notimplement;
}

int grabiidc::iidc_getpropertyattr_framebundle(double &, double &, double &, double &)
{
	return graberr::notimplement;
}

int grabiidc::iidc_getpropertyvalue_framebundle(double &)
{
	return graberr::notimplement;
}

int grabiidc::iidc_setpropertyvalue_framebundle(double)
{
	return graberr::notimplement;
}

int grabiidc::iidc_getpropertyattr_triggermultiframe_count(double &, double &, double &, double &)
{
	return graberr::notimplement;
}

int grabiidc::iidc_getpropertyvalue_triggermultiframe_count(double &)
{
	return graberr::notimplement;
}

int grabiidc::iidc_setpropertyvalue_triggermultiframe_count(double)
{
	return graberr::notimplement;
}

int grabiidc::iidc_getpropertyvalue_conversioncoeff(double &)
{
	// Like the other refusals here, this leaves the reference argument unset, so the caller must
	// test the code before using the value.
	return graberr::notimplement;
}

int grabiidc::iidc_getpropertyvalue_conversionoffset(double &)
{
	return graberr::notimplement;
}

int grabiidc::iidc_getvertpixelcount(int &)
{
	return graberr::notimplement;
}

int grabiidc::suspend_capture(int)
{
	return graberr::notimplement;
}

int grabiidc::resume_capture()
{
	return graberr::notimplement;
}

int grabiidc::support_streamtype(streamtype)
{
	return graberr::notimplement;
}

int grabiidc::is_conversionfactor_effective()
{
	return 0;
}

int grabiidc::get_maxallocatesize()
{
	return 0;
}

int grabiidc::is_support_devicereset()
{
	return 0;
}

int grabiidc::inquiry_grabareaunit(GRABAREAUNIT &)
{
	// The 0 comes back with the structure untouched, so there is nothing in it to read.
	return 0;
}

int grabiidc::inquiry_grabarea(GRABAREA &)
{
	return 0;
}

int grabiidc::inquiry_grablineunit(GRABLINEUNIT &)
{
	return 0;
}

int grabiidc::support_triggerpolarity(int)
{
	// Every polarity is accepted, and the setter below answers success without writing to the
	// camera.
	return 1;
}

int grabiidc::set_triggerpolarity(int)
{
	return 1;
}

int grabiidc::set_interfacetrigger(int)
{
	return 1;
}

int grabiidc::abandon_frame(int)
{
	return 1;
}

int grabiidc::initializeslave()
{
	return 1;
}

int grabiidc::iidc_nodewrite_settimeout(int)
{
	return 1;
}

int grabiidc::support_triggersyncmode(int value)
{
	// Mode 0 is the only one, in agreement with the setter and with the 0 that get_triggersyncmode
	// reports.
	return value == 0 ? 1 : graberr::notsupport;
}

int grabiidc::set_triggersyncmode(int value)
{
	return value == 0 ? 1 : graberr::notsupport;
}

int grabiidc::get_triggersyncmode(int &value)
{
	value = 0;
	return 1;
}

int grabiidc::setupcomm(const char *)
{
	return graberr::unreach;
}

int grabiidc::settimeoutcomm(int value)
{
	// The answer is the previous timeout, not a status code, so a caller can put it back later.
	const int previous = m_commtimeout;
	m_commtimeout = value;
	return previous;
}

int grabiidc::sendrecvcomm(const char *, char *, int)
{
	return graberr::unreach;
}

int grabiidc::sendcomm_bin(const char *, int)
{
	return graberr::unreach;
}

int grabiidc::recvcomm(char *, int)
{
	return graberr::unreach;
}

int grabiidc::recvcomm_bin(char *, int, char *)
{
	return graberr::unreach;
}

int grabiidc::cancel_recvcomm()
{
	// Success, since recvcomm in this layer returns at once and leaves no wait to cancel.
	return 1;
}

int grabiidc::set_fps_binning(int)
{
	return graberr::unreach;
}

int grabiidc::set_fps_triggermode(int)
{
	return graberr::unreach;
}

int grabiidc::suspend_trigger()
{
	return graberr::unreach;
}

int grabiidc::resume_trigger()
{
	return graberr::unreach;
}

int grabiidc::set_triggerinterval(double)
{
	return graberr::unreach;
}

int grabiidc::get_triggerinterval(double &)
{
	return graberr::unreach;
}

int grabiidc::set_triggerperiod(double)
{
	return graberr::unreach;
}

int grabiidc::get_triggerperiod(double &)
{
	return graberr::unreach;
}
