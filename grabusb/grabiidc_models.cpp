// The per-model initialisers of the IIDC feature layer: each builds the
// camera's Format 7 mode table and places the vendor registers its models
// have in the register slots. Register failures leave the affected slot
// empty; only a camera whose format inquiry cannot be read is refused.
#include "grabiidc.h"

#include <string.h>
#include <strings.h>

#include <initializer_list>

#include "camerainfo.h"

namespace {

// The clamps keep the shift inside a signed int: zero or negative exponents give 1, and 30 or more
// gives 1 << 30.
int pow2(int n)
{
	return n <= 0 ? 1 : n >= 30 ? (1 << 30) : (1 << n);
}

} // namespace

// Binning doubles with the mode's position in its group of steps modes. With 4 steps, mode 5 is at
// position 1 and gives 2. A steps value of zero or less counts as 1, which avoids dividing by zero
// and makes every mode unbinned.
int grabiidc::binning_of(int i, int steps)
{
	return pow2(i % (steps > 0 ? steps : 1));
}

// The register holds a quadlet offset, so it is multiplied by 4 to get bytes. Subtracting
// 0x10000000 wraps modulo 2^32 and so adds the 0xF0000000 register base: 0x003C0000 becomes
// 0x00F00000, then 0xF0F00000. A failed read returns 0, which initialize_keltoqx tests before
// using the base.
uint32_t grabiidc::csr_base(int mode)
{
	uint32_t v = 0;
	if (iidc_regread(0x2E0 + 4 * (uint32_t)mode, v) < 0)
		return 0;
	return (uint32_t)(4u * v - 0x10000000u);
}

// Only the format inquiry decides the result: its negative error code is passed on, and callers
// then refuse the camera. The result of the mode inquiry read is ignored, so a return of 1 does
// not prove that modeinq was read.
int grabiidc::read_format_inquiry(uint32_t &formatinq, uint32_t &modeinq)
{
	formatinq = modeinq = 0;
	const int r = iidc_regread(0x100, formatinq);
	if (r < 0)
		return r;
	iidc_regread(0x19C, modeinq);
	return 1;
}

// Fills the entries of the modes the camera offers and leaves the others untouched. m_binningsteps
// and m_scanspeedmax are read here, so they must be set before the call.
int grabiidc::generic_modes(int readout, int speed, int timing, uint32_t modeinq)
{
	for (int i = 0; i < MAXMODES; i++) {
		// Mode 0 is the top bit of the inquiry word, so mode i is tested by shifting 0x80000000
		// right by i.
		if (!(modeinq & (0x80000000u >> i)))
			continue;
		IIDCVMODE &m = m_vmode[i];
		m.csrbase = csr_base(i);
		m.binning = m.binningbits = binning_of(i, m_binningsteps);
		m.readout = readout;
		// A nonzero speed applies to all modes. Zero derives it: on a camera with at least two
		// speeds the first binning group gets 2 and the rest 1, so with 4 steps modes 0 to 3 get 2
		// and mode 4 gets 1.
		m.scanspeed = speed ? speed : (i < m_binningsteps && m_scanspeedmax >= 2) ? 2 : 1;
		m.timingexposure = timing;
		// Overwritten on each pass, so it ends as the index of the highest offered mode, not as
		// the number of modes.
		m_vmodecount = i;
	}
	return 1;
}

void grabiidc::set_triggertimes_range(int min, int max, int step, int def)
{
	m_triggertimes[0] = min;
	m_triggertimes[1] = max;
	m_triggertimes[2] = step;
	m_triggertimes[3] = def;
}

// The argument 0 goes with the footer register at 0x3000; initialize_kelto40 passes 1 when it uses
// the one at 0x1168 instead.
void grabiidc::set_footer3000()
{
	m_reg_footer.set(0x3000, IIDCREGSLOT::READABLE);
	setup_supportfooter(0);
}

// Does nothing when m_coolerkind is 0, so the cooler kind must be known before the model
// initialiser runs. Initialisers that need to write the register set the slot themselves with
// BOTH.
void grabiidc::set_coolerslot()
{
	if (m_coolerkind != 0)
		m_reg_coolerctrl.set(0x1164, IIDCREGSLOT::READABLE);
}

void grabiidc::set_imagecorrection()
{
	m_reg_imagecorrect.set(0x110C, IIDCREGSLOT::BOTH);
}

// support is a mask that differs by model and is stored as given. The register is also written to
// zero, so that a setting left from earlier use does not carry over; the result of that write is
// not checked.
void grabiidc::set_acquiretrigger(uint32_t support)
{
	m_reg_acquiretrigger.set(0x1108, IIDCREGSLOT::BOTH);
	m_acquiretriggersupport = support;
	iidc_regwrite(0x1108, 0);
}

int grabiidc::initialize_tavo_1394a()
{
	// This kind succeeds at once, with no register read and the mode table left as it is.
	if (m_modelkind == 10)
		return 1;
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	// These four modes are filled without looking at modeinq; their binnings are 1, 2, 4 and 8.
	for (int i = 0; i < 4; i++) {
		IIDCVMODE &m = m_vmode[i];
		m.csrbase = csr_base(i);
		m.readout = 1;
		m.scanspeed = 1;
		m.timingexposure = 2;
		m.binning = m.binningbits = pow2(i);
	}
	m_vmodecount = 3;
	if (m_modelkind == 11) {
		for (int i = 4; i < 8; i++) {
			IIDCVMODE &m = m_vmode[i];
			m.csrbase = csr_base(i);
			m.readout = 1;
			m.scanspeed = 1;
			m.timingexposure = 3;
			// Adding 0x10000 keeps these binnings distinct from the plain ones: mode 4 gets
			// 0x10002 and mode 7 gets 0x10010. The matching binningbits run from 0x2000000 to
			// 0x10000000, the same pairing that initialize_k78018 uses.
			m.binning = 0x10000 + pow2(i - 3);
			m.binningbits = 0x2000000 << (i - 4);
		}
		m_vmodecount = 7;
	}
	return 1;
}

int grabiidc::initialize_tavo2()
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	m_binningsteps = 4;
	// The table is two groups of four with binnings 1, 2, 4 and 8. The first group has speed 2 and
	// timing 3, the second speed 1 and timing 1.
	for (int i = 0; i < 8; i++) {
		IIDCVMODE &m = m_vmode[i];
		m.csrbase = csr_base(i);
		m.readout = 1;
		m.scanspeed = i < 4 ? 2 : 1;
		m.binning = m.binningbits = pow2(i & 3);
		m.timingexposure = i < 4 ? 3 : 1;
	}
	m_vmodecount = 7;
	return 1;
}

int grabiidc::initialize_tavo2bt()
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	m_binningsteps = 4;
	for (int i = 0; i < 8; i++) {
		IIDCVMODE &m = m_vmode[i];
		m.csrbase = csr_base(i);
		m.readout = 1;
		// The speed order is the reverse of initialize_tavo2: here the first four modes are the
		// ones with speed 1.
		m.scanspeed = i < 4 ? 1 : 2;
		m.binning = m.binningbits = pow2(i & 3);
		m.timingexposure = 1;
	}
	m_vmodecount = 7;
	return 1;
}

int grabiidc::initialize_tavo_1394b(const camerainfo_row *, const char *version)
{
	const int kind = m_modelkind;
	_initialize_advanced_feature();
	set_triggertimes_range(0, 4095, 1, 1);
	if (kind >= 6 && kind <= 8)
		m_reg_dynamicrange.set(0x1160, IIDCREGSLOT::BOTH);
	// Describes a trigger delay feature through m_emulated instead of a register slot, with a
	// range of 0 to 4000 in steps of 0.00001. Kinds 12 and 13 get it unconditionally, kind 6 only
	// when its capability word has bit 0x20000000.
	auto emulate_triggerdelay = [this]() {
		m_emulated.id = FEATURE_TRIGGERDELAY;
		m_emulated.enabled = 1;
		m_emulated.value = 0;
		m_emulated.min = 0;
		m_emulated.max = 4000.0;
		m_emulated.def = 0;
		m_emulated.step = 0.00001;
	};
	if (kind == 6 || kind == 12 || kind == 13)
		m_reg_bitdepth.set(0x1100, IIDCREGSLOT::BOTH);
	if (kind == 12 || kind == 13) {
		set_acquiretrigger(0xC0000000u);
		set_imagecorrection();
		if (is_version_geq(version, "2.00.05.F"))
			m_reg_frameskip.set(0x30C0, IIDCREGSLOT::BOTH);
		emulate_triggerdelay();
	}
	if (kind == 6) {
		m_scanspeedmax = 2;
		m_scanspeeddefault = 1;
		uint32_t caps = 0;
		// Both optional features below hang on this capability word. If the read fails they are
		// skipped, but the rest of the setup goes on.
		if (iidc_regread(0x1020, caps) >= 0) {
			if (caps & 0x80000000u)
				m_tdistages = 1040;
			if (caps & 0x20000000u) {
				// The old object is deleted first so that running the initialiser again does not
				// leak it. m_gating must therefore be null or own an object made with new.
				delete m_gating;
				m_gating = new IIDCGATING;
				m_gating->kind = 4;
				const double values[9] = { 0, 0, 0, 0, 4200.0, 0.00001, 0.00001, 4200.0, 0.00001 };
				// Copies nine doubles, so the value array must hold at least that many.
				memcpy(m_gating->value, values, sizeof values);
				emulate_triggerdelay();
			}
		}
		// This cooler kind needs a writable slot, so the read-only one from set_coolerslot will
		// not do.
		if (m_coolerkind == 6) {
			m_reg_coolerctrl.set(0x1164, IIDCREGSLOT::BOTH);
			m_cooleroverride = 1;
		}
	}
	if (kind == 7) {
		m_reg_opticalstatus.set(0x1B00, IIDCREGSLOT::READABLE);
		m_exposuremin = 0.000117;
	}
	if (kind == 8) {
		initialize_iidc2();
		m_reg_memoryselect.set(0x1B04, IIDCREGSLOT::BOTH);
		delete m_memorytable;
		m_memorytable = new qvtxml_regwordarray(10, 0x1724, 0x48, 1, IIDCREGSLOT::BOTH);
		m_exposuremin = 0.000117;
	}

	uint32_t formatinq = 0, modeinq = 0;
	iidc_regread(0x100, formatinq);
	iidc_regread(0x19C, modeinq);
	// group folds mode indices for the speed calculation, with 0 meaning no folding. special is
	// the first mode with the alternative readout; its start value MAXMODES means there is none.
	int group = 0, special = MAXMODES, timing = 2;
	uint32_t oem[MAXMODES] = {};
	if (kind == 12 || kind == 13) {
		oem[4] = oem[5] = 0x40000002u;
		group = 4;
		timing = 4;
	} else if ((kind == 7 || kind == 8) && is_use_oemcutoff_size()) {
		const char *v = version ? version : "";
		const int major = atoi_major(v);
		// Comparing four characters takes in the terminator of "1.1", so "1.1" itself is equal and
		// fails, while "1.10" and "1.2" pass and "1.05" fails. A null version was replaced by an
		// empty string, which also fails.
		if (major > 1 || (major <= 1 && strncmp(v, "1.1", 4) > 0)) {
			for (int i = 4; i < 8; i++)
				oem[i] = 0x40000001u;
			m_oemcutoffsize = 64;
			group = 4;
		}
	} else if (kind == 6 && modeinq == 0xFFFF0000u) {
		m_sensormodesupport = 9;
		special = 8;
	}
	m_vmodecount = 0;
	for (int i = 0; i < MAXMODES; i++) {
		IIDCVMODE &m = m_vmode[i];
		if (!(modeinq & (0x80000000u >> i))) {
			// Marks a mode the camera does not offer. The other fields of its entry are not
			// touched.
			m.oemword = 0x80000000u;
			continue;
		}
		m.csrbase = csr_base(i);
		m.oemword = oem[i];
		// With group 4, mode 5 folds to 1, so with 4 binning steps it keeps speed 1; unfolded it
		// would get 5 / 4 + 1 = 2. m_binningsteps must be positive here, because the division
		// below has no guard like the one in binning_of.
		const int l = group > 0 ? i % group : i;
		if (i < special) {
			m.readout = 1;
			m.scanspeed = l / m_binningsteps + 1;
			m.timingexposure = timing;
		} else {
			m.readout = 8;
			m.timingexposure = 16;
			// Speeds start again at the special modes: with 4 binning steps, modes 8 to 11 get 1
			// and modes 12 to 15 get 2.
			m.scanspeed = (l % special) < m_binningsteps ? 1 : 2;
		}
		m.binning = m.binningbits = binning_of(i, m_binningsteps);
		// Only binned modes at speed 1 get the value 3. The line depends on scanspeed and binning,
		// so it must come after both are set.
		m.dynamicrange = (m.scanspeed == 1 && m.binning != 1) ? 3 : 1;
		m_vmodecount = i;
	}
	return 1;
}

// Reads the leading digits only: "2.00" gives 2, and a string that does not start with a digit
// gives 0. Once n reaches 100000 further digits are skipped, so it cannot exceed 999999 or
// overflow. v must not be null.
int grabiidc::atoi_major(const char *v)
{
	int n = 0;
	while (*v >= '0' && *v <= '9') {
		if (n < 100000)
			n = n * 10 + (*v - '0');
		v++;
	}
	return n;
}

int grabiidc::initialize_k7003()
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	for (int i = 0; i < 2; i++) {
		IIDCVMODE &m = m_vmode[i];
		m.csrbase = csr_base(i);
		m.readout = i == 0 ? 1 : 4;
		m.scanspeed = 1;
		m.binning = m.binningbits = 1;
		m.timingexposure = 1;
	}
	m_vmodecount = 1;
	// The union of the two readout values above, 1 and 4.
	m_sensormodesupport = 5;
	m_vertpixelcount = 1;
	return 1;
}

int grabiidc::initialize_k78018()
{
	set_triggertimes_range(0, 4095, 1, 1);
	m_scanspeedmax = 2;
	uint32_t formatinq = 0;
	// Only the format inquiry is read, since the sixteen modes below are fixed and do not depend
	// on the mode inquiry.
	if (iidc_regread(0x100, formatinq) < 0)
		return 0;
	for (int i = 0; i < 16; i++) {
		IIDCVMODE &m = m_vmode[i];
		const int k = i % 8;
		if (k == 0) {
			m.binning = m.binningbits = 1;
		} else {
			m.binning = 0x10000 + pow2(k);
			// The shift is done unsigned because k = 7 gives 0x80000000, which does not fit a
			// positive int; the cast then keeps the bit pattern. For k = 1 the pair is 0x10002 and
			// 0x2000000.
			m.binningbits = (int)(0x1000000u << k);
		}
		m.scanspeed = i < 8 ? 2 : 1;
		m.readout = 1;
		m.timingexposure = 1;
	}
	m_vmodecount = 16;
	setup_supportoutputtrigger();
	return 1;
}

// The mode mask tells two table layouts apart. Any other mask returns 0, even though the inquiry
// itself was read.
int grabiidc::initialize_k38971()
{
	m_scanspeedmax = 2;
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	// Modes 0 to 29 are present: eight with plain binning, then two runs of eleven with the
	// 0x10000 marker.
	if (modeinq == 0xFFFFFFFCu) {
		for (int i = 0; i < 30; i++) {
			IIDCVMODE &m = m_vmode[i];
			m.csrbase = csr_base(i);
			if (i < 8) {
				m.scanspeed = 2 - i / 4;
				m.binning = m.binningbits = pow2(i & 3);
			} else {
				m.scanspeed = i <= 18 ? 2 : 1;
				// The exponent runs from 1 to 11 in each run, so modes 8 and 19 both give 0x10002
				// and modes 18 and 29 both give 0x10800. Mode 18 is the last one at speed 2.
				m.binning = 0x10000 + pow2((i - 8) % 11 + 1);
				m.binningbits = 0x800000;
			}
			m.readout = 1;
			m.timingexposure = 1;
		}
		m_vmodecount = 30;
		return 1;
	}
	// Modes 0 to 9 are present, in two groups of five. The first four of each group bin by 1, 2, 4
	// and 8; the fifth is the special one with readout 128.
	if (modeinq == 0xFFC00000u) {
		for (int i = 0; i < 10; i++) {
			IIDCVMODE &m = m_vmode[i];
			m.csrbase = csr_base(i);
			if (i % 5 == 4) {
				m.readout = 128;
				m.binning = 0x10000;
				m.binningbits = 0x400000;
			} else {
				m.readout = 1;
				m.binning = m.binningbits = pow2(i % 5);
			}
			m.scanspeed = i < 5 ? 2 : 1;
			m.timingexposure = 1;
		}
		m_vmodecount = 10;
		// The union of readouts 1 and 128.
		m_sensormodesupport = 129;
		delete m_multiline;
		m_multiline = new _MULTILINE_BINNING(2048);
		// The table is sent as a byte count, hence words times 4. The result is not checked, so a
		// failed write still leaves the camera accepted, and the object stays in m_multiline.
		iidc_regwriteblock(0x2000, m_multiline->table, (uint32_t)m_multiline->words * 4);
		return 1;
	}
	return 0;
}

int grabiidc::initialize_luvarix2(const camerainfo_row *, const char *model, const char *version)
{
	_initialize_advanced_feature();
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	// The mask covers modes 3, 4, 8, 9, 13, 14, 18 and 19, which are the binnings 8 and 16 of the
	// first four groups of five. They count only as a complete set: if some are missing, all are
	// dropped.
	const uint32_t group = 0x18C63000u;
	if ((modeinq & group) && (modeinq & group) != group)
		modeinq &= ~group;
	int support = 0;
	for (int i = 0; i < 30; i++) {
		if (!(modeinq & (0x80000000u >> i)))
			continue;
		IIDCVMODE &m = m_vmode[i];
		// Each group of five shares a speed and a readout, and the position within it sets the
		// binning. Mode 17 is in group 3 at position 2, so it gets speed 1, readout 4096 and
		// binning 4.
		const int five = i / 5;
		static const int speeds[6] = { 3, 2, 1, 1, 3, 2 };
		static const int readouts[6] = { 1, 1, 1, 4096, 2048, 2048 };
		m.scanspeed = speeds[five];
		m.readout = readouts[five];
		m.binning = m.binningbits = pow2(i % 5);
		m.dynamicrange = m.readout == 4096 ? 1 : 3;
		m.timingexposure = 3;
		// Collected from offered modes only, so a readout whose whole group is absent is not
		// reported as supported.
		support |= m.readout;
	}
	m_vmodecount = 30;
	m_sensormodesupport = support;
	m_softtrigger = 1;
	m_softtriggeriidc = 1;
	m_emgainalarm = 0;
	m_emgainmaxlevel = 3;
	m_emgainlevel = 0;
	m_emgainstatussupport = 7;
	m_emgainprotectmax = 255;
	m_emgainprotectframes = 0;
	m_coolingstatusflag = 1;
	m_coolersubkind = (match_model("K1369-23B*", model) && is_version_lss(version, "1.10")) ? 1 : 2;
	// Both node writes must succeed before the slot is filled. If the first fails, the second is
	// not sent and the slot stays empty.
	if (iidc_nodewrite(0xF01610, 0x00C000C0) >= 0 && iidc_nodewrite(0xF01614, 0x00800080) >= 0)
		m_reg_realemgain.set(0x160C, IIDCREGSLOT::READABLE);
	m_reg_mastertriggersetup.set(0x11E0, IIDCREGSLOT::WRITABLE);
	m_reg_mastertriggerinterval.set(0x11E4, IIDCREGSLOT::WRITABLE);
	set_footer3000();
	m_reg_coolerctrl.set(0x1164, IIDCREGSLOT::BOTH);
	m_reg_emgainwarning.set(0x11C8, IIDCREGSLOT::BOTH);
	m_reg_emgainprotect.set(0x11CC, IIDCREGSLOT::BOTH);
	static const struct
	{
		int index;
		uint64_t address;
	} table[] = { { 0, 0x1164 }, { 9, 0x11C8 }, { 10, 0x11CC }, { 12, 0x11E0 }, { 13, 0x11E4 },
		      { 14, 0x11E8 }, { 15, 0x11F0 }, { 16, 0x11F4 }, { -1, 0 } };
	// The index is the position in m_regtable, not a running count, and the entry with -1 ends the
	// loop, so it must stay last. Several addresses here are also held by the named slots above.
	for (int i = 0; table[i].index >= 0; i++)
		m_regtable[table[i].index].set(table[i].address, IIDCREGSLOT::BOTH);
	return 1;
}

// model goes straight to strcmp, so it must not be null. Optional registers are placed either by
// model and version or by a presence bit, the top bit of the register itself.
int grabiidc::initialize_kelto40(const camerainfo_row *, const char *model, const char *version)
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	const bool k42 = match_model("K30910-42U*", model) != 0;
	const bool k62 = match_model("K30910-62U", model) || match_model("K74613-*", model);
	if (m_modelkind == 19 && k42) {
		m_scanspeeddefault = 1;
		m_round100ns = 1;
		uint32_t v = 0;
		if (is_version_geq(version, "1.90")) {
			m_reg_sensormode.set(0x3100, IIDCREGSLOT::BOTH);
			// The sensor mode slot is filled on version alone, but the extra support bit and the
			// readout direction slot also need the presence bit.
			if (iidc_regread(0x3100, v) >= 0 && (v & 0x80000000u)) {
				m_sensormodesupport |= 0x8000;
				m_reg_readoutdirection.set(0x3104, IIDCREGSLOT::BOTH);
			}
		}
		// The range register vouches for both slots; the current-value register at 0x3064 is not
		// probed itself.
		if (iidc_regread(0x3060, v) >= 0 && (v & 0x80000000u)) {
			m_reg_devbufrange.set(0x3060, IIDCREGSLOT::READABLE);
			m_reg_devbufcurrent.set(0x3064, IIDCREGSLOT::BOTH);
		}
		if (iidc_regread(0x3080, v) >= 0 && (v & 0x80000000u))
			m_reg_devbufready.set(0x3080, IIDCREGSLOT::BOTH);
	}
	generic_modes(1, 0, 4, modeinq);
	// Falls back to 1 when the entry for mode 0 holds no binning, so that m_binning is never zero
	// or negative.
	m_binning = m_vmode[0].binning > 0 ? m_vmode[0].binning : 1;
	set_triggertimes_range(1, 4095, 1, 1);
	set_imagecorrection();

	if (k42 || k62 || match_model("K30910-52U40", model) ||
	    ((match_model("K30910-52U*", model) || match_model("K12992-*", model)) && is_version_geq(version, "2.00")) ||
	    (match_model("K30910-22CU*", model) && is_version_geq(version, "3.20")))
		m_triggerextension = 1;
	uint32_t mf = 0;
	if (iidc_regread(0x30B0, mf) >= 0 && (mf & 0x80000000u))
		m_multiframecount = 1;
	if (m_modelkind == 19 || k62 || match_model("K30910-52U40", model) ||
	    ((match_model("K30910-52U*", model) || match_model("K14003-*", model) || match_model("K12992-*", model)) &&
	     is_version_geq(version, "1.10")))
		set_acquiretrigger(0x20000000u);
	const bool exact22 = strcmp(model, "K30910-22CU") == 0;
	// This exact model before 2.03 has its footer register at another address and needs the other
	// footer setup. The test uses strcmp, so models with a suffix take the usual branch.
	if (exact22 && is_version_lss(version, "2.03")) {
		m_reg_footer.set(0x1168, IIDCREGSLOT::READABLE);
		setup_supportfooter(1);
	} else {
		set_footer3000();
	}
	if (m_coolerkind != 0) {
		m_reg_coolerctrl.set(0x1164, IIDCREGSLOT::READABLE);
		// Only the first four characters are compared, so any version that begins with "3.91"
		// matches. A null version is treated as empty and does not match.
		if (exact22 && strncasecmp(version ? version : "", "3.91", 4) == 0)
			m_targettemperature = 1;
		if (k62) {
			m_targettemperature = 1;
			m_cooleroverride = 1;
			m_reg_tempstatus.set(0x482C, IIDCREGSLOT::READABLE);
		}
	}
	m_exposurestep = 1e-8;
	if (k62)
		m_triggerdelaystep = 1e-6;
	return 1;
}

int grabiidc::initialize_kelto28(const camerainfo_row *, const char *model, const char *version)
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	generic_modes(1, 0, 4, modeinq);
	m_binning = m_vmode[0].binning > 0 ? m_vmode[0].binning : 1;
	set_triggertimes_range(1, 4095, 1, 1);
	set_imagecorrection();
	m_triggerextension = 1;
	// Early versions of this model stop here with the footer disabled and no acquire trigger slot.
	// The exposure step has to be set in this branch too, because the later assignment is skipped.
	if (strcmp(model, "K30910-50U-50") == 0 && is_version_lss(version, "0.02")) {
		m_nofooter = 1;
		m_exposurestep = 1e-6;
		return 1;
	}
	set_footer3000();
	const bool late52 = strcmp(model, "K30910-50U-52") == 0 && is_version_geq(version, "1.10");
	// The whole "or" is the condition of the choice: a 52 from version 1.10 or a 54 gets
	// 0x40000000, all others get 0xC0000000.
	set_acquiretrigger(late52 || strcmp(model, "K30910-50U-54") == 0 ? 0x40000000u : 0xC0000000u);
	m_exposurestep = 1e-6;
	return 1;
}

int grabiidc::initialize_keltoqx()
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	// The modes are sparse, so each row names its table index, and the row with -1 ends the loop.
	static const struct
	{
		int mode, binning, readout;
	} list[] = { { 0, 1, 1 }, { 1, 2, 1 }, { 4, 1, 0x2000 }, { 8, 1, 0x4000 }, { -1, 0, 0 } };
	int support = 0;
	for (int k = 0; list[k].mode >= 0; k++) {
		IIDCVMODE &m = m_vmode[list[k].mode];
		m.csrbase = csr_base(list[k].mode);
		m.binning = m.binningbits = list[k].binning;
		m.readout = list[k].readout;
		m.scanspeed = 1;
		m.timingexposure = 2;
		support |= m.readout;
		uint32_t v = 0;
		if (m.csrbase && iidc_regread(m.csrbase + 0x14, v) >= 0) {
			// Bit 31 - n of the colour coding word becomes bit n of datatype: bit 31 gives 1, bit
			// 26 gives 32 and bit 20 gives 2048. Codings not listed here are dropped.
			int t = 0;
			t |= (v & (1u << 31)) ? 1 : 0;
			t |= (v & (1u << 29)) ? 4 : 0;
			t |= (v & (1u << 27)) ? 16 : 0;
			t |= (v & (1u << 26)) ? 32 : 0;
			t |= (v & (1u << 25)) ? 64 : 0;
			t |= (v & (1u << 20)) ? 2048 : 0;
			m.datatype = t;
		}
		if (m.csrbase && iidc_regread(m.csrbase + 0x0, v) >= 0) {
			// Width is in the upper half and height in the lower, so 0x10000C00 means 4096 by
			// 3072. The unit registers below are packed the same way.
			m.maxwidth = (int)(v >> 16);
			m.maxheight = (int)(v & 0xFFFF);
		}
		if (m.csrbase && iidc_regread(m.csrbase + 0x4, v) >= 0) {
			m.hunit = (int)(v >> 16);
			m.vunit = (int)(v & 0xFFFF);
		}
		if (m.csrbase && iidc_regread(m.csrbase + 0x4C, v) >= 0) {
			// A zero half means no separate position unit, and the size unit is used instead. The
			// size units must therefore be read before this step.
			m.hposunit = (v >> 16) ? (int)(v >> 16) : m.hunit;
			m.vposunit = (v & 0xFFFF) ? (int)(v & 0xFFFF) : m.vunit;
		}
		m_vmodecount = list[k].mode;
	}
	m_binning = m_vmode[0].binning;
	m_sensormodesupport = support;
	set_footer3000();
	m_exposurestep = 9.16e-6;
	m_exposuredefault = 0.0001;
	return 1;
}

int grabiidc::initialize_k12852()
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	static const int speed[8] = { 2, 2, 2, 2, 1, 1, 1, 1 };
	static const int binning[8] = { 1, 2, 4, 8, 1, 2, 4, 8 };
	for (int i = 0; i < 8; i++) {
		if (!(modeinq & (0x80000000u >> i)))
			continue;
		IIDCVMODE &m = m_vmode[i];
		m.csrbase = csr_base(i);
		m.scanspeed = speed[i];
		m.binning = m.binningbits = binning[i];
		m.readout = 1;
		m.timingexposure = 3;
	}
	m_vmodecount = 8;
	m_softtrigger = 1;
	m_softtriggeriidc = 1;
	m_coolingstatusflag = 1;
	m_coolersubkind = 1;
	set_footer3000();
	m_reg_coolerctrl.set(0x1164, IIDCREGSLOT::BOTH);
	// The cooler register is placed twice, in its named slot and as entry 0 of m_regtable, as in
	// initialize_luvarix2.
	m_regtable[0].set(0x1164, IIDCREGSLOT::BOTH);
	return 1;
}

int grabiidc::initialize_k31557()
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	// The nonzero speed gives every offered mode speed 1, whatever m_scanspeedmax says.
	generic_modes(1, 1, 1, modeinq);
	m_binning = m_vmode[0].binning > 0 ? m_vmode[0].binning : 1;
	set_footer3000();
	set_coolerslot();
	m_exposuredefault = 0.05;
	m_exposurestep = 0.001;
	return 1;
}

int grabiidc::initialize_k57813()
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	for (int i = 0; i < 2; i++) {
		IIDCVMODE &m = m_vmode[i];
		m.csrbase = csr_base(i);
		m.readout = 1;
		m.scanspeed = 1;
		m.timingexposure = 4;
		m.binning = m.binningbits = i + 1;
	}
	m_vmodecount = 1;
	m_binning = 1;
	set_triggertimes_range(1, 4095, 1, 1);
	m_triggerextension = 1;
	set_acquiretrigger(0x40000000u);
	// The slot is set directly rather than through set_footer3000, so setup_supportfooter is not
	// called; the stamp registers that follow get slots of their own.
	m_reg_footer.set(0x3000, IIDCREGSLOT::READABLE);
	m_reg_stampctrl.set(0x3004, IIDCREGSLOT::BOTH);
	m_reg_timestamp.set(0x3008, IIDCREGSLOT::BOTH);
	m_reg_framestamp.set(0x300C, IIDCREGSLOT::BOTH);
	m_reg_camerastamp.set(0x3010, IIDCREGSLOT::BOTH);
	set_coolerslot();
	m_reg_frameskip.set(0x30C0, IIDCREGSLOT::BOTH);
	m_exposuredefault = 0.028529458333333334;
	return 1;
}

int grabiidc::initialize_kelto36u(const camerainfo_row *, const char *version)
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	generic_modes(1, 1, 3, modeinq);
	m_binning = m_vmode[0].binning > 0 ? m_vmode[0].binning : 1;
	set_imagecorrection();
	set_triggertimes_range(1, 4095, 1, 1);
	m_triggerextension = 1;
	set_footer3000();
	set_coolerslot();
	m_exposurestep = 1.2444444444444445e-05;
	m_exposuredefault = 0.015295507777777778;
	if (is_version_geq(version, "1.05"))
		m_reg_tempstatus.set(0x482C, IIDCREGSLOT::READABLE);
	return 1;
}

int grabiidc::initialize_ingaas(const camerainfo_row *, const char *model, const char *version)
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	int first = -1, support = 0;
	// Only modes 0 and 4 are considered, each with its own readout value. first keeps the lower of
	// those offered and stays -1 if neither is, in which case m_binning is left alone and the
	// support value is 0.
	for (int i : { 0, 4 }) {
		if (!(modeinq & (0x80000000u >> i)))
			continue;
		IIDCVMODE &m = m_vmode[i];
		m.csrbase = csr_base(i);
		m.readout = i == 0 ? 0x10000 : 0x20000;
		m.timingexposure = i == 0 ? 4 : 3;
		m.scanspeed = 1;
		m.binning = m.binningbits = binning_of(i, m_binningsteps);
		support |= m.readout;
		m_vmodecount = i;
		if (first < 0)
			first = i;
	}
	if (first >= 0)
		m_binning = m_vmode[first].binning;
	m_sensormodesupport = support;
	set_imagecorrection();
	m_triggerextension = 1;
	set_footer3000();
	set_coolerslot();
	if (strcmp(model, "K43896-03-JQ12327") == 0)
		m_targettemperature = 1;
	m_exposurestep = 0.0001;
	const int firstreadout = first >= 0 ? m_vmode[first].readout : 0;
	// The default follows the first offered mode: a K78178 offering only mode 4 gets 0.0121,
	// otherwise 0.0167. Models that match neither test keep the default they already had.
	if (match_model("K78178-*", model))
		m_exposuredefault = firstreadout == 0x20000 ? 0.0121 : 0.0167;
	else if (match_model("K43896-*", model) &&
		 (firstreadout == 0x10000 || match_model("K43896-53-*", model) || match_model("K43896-53", model)))
		m_exposuredefault = 0.0167;
	// Early versions of this exact model report their depth through bit 23 of another register.
	// They return here, without the bit depth and temperature status slots that the others get.
	if (strcmp(model, "K43896-03") == 0 && is_version_lss(version, "1.01")) {
		m_reg_specialdepth.set(0xF0E010FC, IIDCREGSLOT::READABLE);
		uint32_t v = 0;
		if (iidc_regread(0xF0E010FC, v) >= 0 && (v & (1u << 23)))
			m_specialdepth = 1;
		return 1;
	}
	m_reg_bitdepth.set(0x1100, IIDCREGSLOT::BOTH);
	m_reg_tempstatus.set(0x482C, IIDCREGSLOT::READABLE);
	return 1;
}

int grabiidc::initialize_k30910_57()
{
	uint32_t formatinq = 0, modeinq = 0;
	if (read_format_inquiry(formatinq, modeinq) < 0)
		return 0;
	generic_modes(1, 1, 3, modeinq);
	m_binning = m_vmode[0].binning > 0 ? m_vmode[0].binning : 1;
	set_imagecorrection();
	set_footer3000();
	set_coolerslot();
	m_exposurestep = 0.000025252525252525253;
	m_exposuredefault = 0.05;
	return 1;
}
