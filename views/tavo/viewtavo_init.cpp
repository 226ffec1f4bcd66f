/*
 * Initialisation of the TAVO view after detection: the per-camera settings
 * into the view and its command set, the identity inquiries the model
 * asks for, the model's command table, the check that the grabber can
 * serve the model, the identity texts and the per-model adjustments. Also
 * the served-model test of the detection, the camera reset loop, the
 * firmware version gate and the OEM hooks.
 */
#include "viewtavo.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "misctext.h"
#include "property.h"
#include "tavogaintables.h"
#include "qArgumentA.h"
#include "syncMutex.h"
#include "zeloerr.h"
#include "zeloinitoption.h"

namespace {

enum {
	TEXT_BYTES = 64,
	RESET_ATTEMPTS = 20,
	FAKE_GRABBERMASK = 0x10000000,	// the emulated camera: no grabber kind to match
	MULTITAP_KEEP = (int)0xFFE8CFFF,	// the grabber kinds left with "disable.multitap"
	ZELO_IDSTR_BUS_ = 0x04000101,
	ZELO_IDSTR_CAMERAID_ = 0x04000102,
	ZELO_IDSTR_DRIVERVERSION_ = 0x04000106,
	ZELO_IDSTR_BUS_DETAIL_ = 0x04000109,
	INTERFACE_COAXPRESS = 0x01,	// top byte of the grabber's first word
	GRABSPEC_MAXCLOCK = 8,		// the grabber's maximum pixel clock (0: any)
	GRABSPEC_MINWIDTH = 10,		// the grabber's minimum line width per tap, pixels
	GRABSPEC2_INTERLOCK = 0x40,	// the grabber can interlock its primary buffers
	CAPTURE_INTERLOCK = 0x8,	// capture_flags: the primary buffers interlock
	CAPTURE_LUVARI_V2 = 0x4,
	EMULATION_ALLOWED = 0x1,
	EMULATION_LINECLOCK = 0x2,
	GRABBEROPT_CC3 = 0x1,
	GRABBEROPT_EXPOSUREEND = 0x2,
	OPTION_NO_LOSTFRAME_TIMER = 0x02,
	HLN_UNLIMITED = 26600000,
	OEM_PROPERTYLEVEL = 300,	// the level the OEM modes open their properties at
	DIGITALBINNING_OEM = 0x1F0001,	// the OEM mode's digital binnings (vertical 1-16, horizontal 1)
	FEATURE_GET = 0x200,		// the feature record's read mode
	FEATURE_INT32 = 0x30 << 16,	// ... of a 32-bit value
};

/* The grabber's feature record (_GRAB_FEATURE) for one named value. */
struct GRABFEATURE_RECORD {
	uint32_t control;
	uint32_t reserved;
	const char *name;
	int32_t value;
};

/* Models that deliver their image as the sensor reads it (no mirroring by
 * the view), in test order. */
const char *const mirrorless_models[] = {
	"K50289*", "K17021*", "K30910-22C*", "K30910-33C*", "K30910-34C*", "K5006-*", "K4957-69", "K4957-7A",
	"K60487-34*", "K72455-01", "K17816-*", "K78561-01*", "K53110-*", "K92531-*", "K41876-*", nullptr,
};

/* The identity inquiries by the detection's model flags, in their order. */
struct IDENTITYROW {
	uint32_t flag;
	int slot;
	int mark;	// 1: the command is marked supported first
};

const IDENTITYROW identityrows[] = {
	{ 0x40000000, TAVOCMD_SLOT_INF, 0 },
	{ 0x20000000, TAVOCMD_SLOT_CAI_O, 1 },
	{ 0x8000000, TAVOCMD_SLOT_CAI_C, 0 },
	{ 0x4000000, TAVOCMD_SLOT_CAI_N, 0 },
	{ 0x2000000, TAVOCMD_SLOT_CAI_H, 1 },
	{ 0x2000000, TAVOCMD_SLOT_CAI_V, 1 },
	{ 0x800000, TAVOCMD_SLOT_CLK, 0 },
	{ 0x4000, TAVOCMD_SLOT_CAI_N_1, 0 },
	{ 0x100000, TAVOCMD_SLOT_SSW, 0 },
	{ 0x80000, TAVOCMD_SLOT_SSW_1, 0 },
	{ 0x80000, TAVOCMD_SLOT_SSW_2, 0 },
	{ 0x40000, TAVOCMD_SLOT_CAI_D, 0 },
	{ 0x20000, TAVOCMD_SLOT_HSW, 0 },
	{ 0x10000, TAVOCMD_SLOT_BGN, 0 },
	{ 0x10000, TAVOCMD_SLOT_SHN, 0 },
	{ 0, -1, 0 },
};

/* Models served whatever the API level (is_use_zelo30), in test order. */
const char *const served_models[] = {
	"K1898-*", "K7629-*", "K7495*", "K2043-90S", "K5101-05C-forYQJ", "K5101-##C*", "K2506-##C*", "K5006-*",
	"K50289*", "K4199-98-26KW2-07U796", "K4199-98-24KAS2-07U796", "K4199-98XA*", "K1946-20-2#WDS",
	"K1946-50-22*", "K1946-51-24WDS-08Z058", "K1946-51-26WDS-08Z058", "K1946-41SF-08Z050", "K1946-41SF-09C355",
	"K1946-22-26WDS", "K9207-26*", "K60487-34*", "K1368*", "K13858*", "K90950*", "K77048*", "K52349*",
	"K62865*", "K30910-10*", "K30910-22*", "K17816-*", "K41876-*", nullptr,
};

/* Per-model legacy parameter ids (each list ends with 0). */
struct LEGACYROW {
	int first, last;
	int32_t ids[4];
	int binning_resets_subarray;
};

const LEGACYROW legacyrows[] = {
	{ 1, 3, { (int32_t)0xC00181E1, 0 }, 1 },
	{ 4, 5, { (int32_t)0xC00181E1, (int32_t)0xC00181E2, 0 }, 1 },
	{ 6, 6, { (int32_t)0xC00181E1, (int32_t)0xC00181E9, 0 }, 1 },
	{ 8, 8, { (int32_t)0xC00181E1, (int32_t)0xC00381EB, 0 }, 0 },
	{ 9, 9, { (int32_t)0xC00281ED, 0 }, 0 },
	{ 20, 20, { (int32_t)0xC00281ED, 0 }, 0 },
	{ 10, 17, { (int32_t)0xC00181E8, 0 }, 0 },
	{ 18, 19, { (int32_t)0xC00281ED, (int32_t)0xC00181EE, 0 }, 0 },
	{ 26, 26, { (int32_t)0xC00281E5, 0 }, 1 },
	{ 27, 27, { (int32_t)0xC00181E5, (int32_t)0xC00281EA, 0 }, 0 },
	{ 30, 30, { 0 }, 1 },
	{ 69, 69, { 0 }, 1 },
	{ 32, 34, { (int32_t)0xC00181EA, 0 }, 0 },
	{ 35, 36, { (int32_t)0xC00181E1, 0 }, 0 },
	{ 49, 49, { (int32_t)0xC00181E1, 0 }, 0 },
	{ 37, 37, { (int32_t)0xC00181E1, (int32_t)0xC00181EC, (int32_t)0xC00281E6, 0 }, 1 },
	{ 38, 38, { (int32_t)0xC00281E3, 0 }, 0 },
	{ 39, 39, { (int32_t)0xC00181EB, 0 }, 0 },
	{ 41, 42, { (int32_t)0xC00181E1, (int32_t)0xC00181E7, 0 }, 1 },
	{ 44, 47, { (int32_t)0xC00181E1, (int32_t)0xC00181E7, 0 }, 1 },
	{ 43, 43, { 0 }, 0 },	// declares the legacy records but serves none
	{ 68, 68, { 0 }, 0 },
	{ 53, 53, { 0 }, 1 },
	{ 64, 64, { 0 }, 1 },
	{ 0, 0, { 0 }, 0 },
};

void copy_text(char *dst, size_t size, const char *src)
{
	if (size == 0)
		return;
	size_t n = src != nullptr ? strnlen(src, size - 1) : 0;
	if (src != nullptr)
		memcpy(dst, src, n);
	dst[n] = '\0';
}

} // namespace

/*
 * The served-model test and the camera reset loop of the detection.
 */

int is_use_zelo30(const char *model, int, int options)
{
	if (options & 0x4)
		return 1;
	if (model == nullptr)
		return 0;
	if (viewbase_match_modelpattern("K1369-*", model) && !viewbase_match_modelpattern("K1369-90*", model))
		return 1;
	for (int i = 0; served_models[i] != nullptr; i++) {
		if (viewbase_match_modelpattern(served_models[i], model))
			return 1;
	}
	return g_minimum_support_apiver > 299 && !(options & 0x8) ? 1 : 0;
}

int reset_camera_until_coming_to_consciousness(grabbase3 *grabber, const char *portsuffix)
{
	if (grabber == nullptr)
		return 0;
	for (int i = 0; i < RESET_ATTEMPTS; i++) {
		char reply[TEXT_BYTES];
		const int r = sendrecvcomm(grabber, 0, reply, sizeof(reply), "INI%s\r", portsuffix ? portsuffix : "");
		if (r >= 0 && strncasecmp(reply, "INI", 3) == 0)
			return 1;
	}
	return 0;
}

/*
 * Initialisation.
 */

void viewtavo::copy_identity_strings(const VIEWSTRINGINFO &identity)
{
	/* The grabber that talks to the camera names it (cut at the first ':'). */
	m_text_cameraid[0] = '\0';
	grabbase3 *idsource = m_commgrabber != m_grabber ? m_commgrabber : m_grabber;
	char text[64] = {};
	if (idsource->getstring(ZELO_IDSTR_CAMERAID_, text, 33) > 0) {
		text[32] = '\0';
		char *colon = strchr(text, ':');
		if (colon != nullptr)
			*colon = '\0';
		copy_text(m_text_cameraid, sizeof(m_text_cameraid), text);
	}
	if (m_grabber->getstring(ZELO_IDSTR_BUS_, text, 33) > 0)
		copy_text(m_text_bus, sizeof(m_text_bus), text);
	if (m_grabber->getstring(ZELO_IDSTR_DRIVERVERSION_, text, 33) > 0)
		copy_text(m_text_driver, sizeof(m_text_driver), text);
	if (m_grabber->getstring(ZELO_IDSTR_BUS_DETAIL_, text, 64) > 0)
		copy_text(m_text_busdetail, sizeof(m_text_busdetail), text);

	const cmd_text *serial = tavocmd.CAI_N_1.is_supported() ? &tavocmd.CAI_N_1
				 : tavocmd.CAI_N.is_supported() ? &tavocmd.CAI_N : nullptr;
	if (serial != nullptr && serial->get_text() != nullptr)
		snprintf(m_text_cameraid, sizeof(m_text_cameraid), "S/N: %s", serial->get_text());
	if (tavocmd.CAI_D.is_supported() && tavocmd.CAI_D.get_text() != nullptr) {
		int v[3] = {};
		version_str2long(tavocmd.CAI_D.get_text(), v, 3);
		snprintf(version_text, sizeof(version_text), "%d.%d.%d", v[0], v[1], v[2]);
	}

	const char *version = (identity.viewflags & 0x1000000) ? tavocmd.INF.get_text()
			      : (identity.viewflags & 0x400000) ? tavocmd.VER_1.get_text() : tavocmd.VER.get_text();
	copy_text(m_text_version, sizeof(m_text_version), version);
	if (m_text_vendor[0] == '\0')
		copy_text(m_text_vendor, sizeof(m_text_vendor), "Tarnoweli");

	m_idstr[IDSTR_CAMERAID] = m_text_cameraid;
	m_idstr[IDSTR_BUS] = m_text_bus;
	m_idstr[IDSTR_DRIVERVERSION] = m_text_driver;
	m_idstr[IDSTR_BUS_DETAIL] = m_text_busdetail;
	m_idstr[IDSTR_MODEL] = model_name;
	m_idstr[IDSTR_CAMERAVERSION] = m_text_version;
	m_idstr[IDSTR_VENDOR] = m_text_vendor;
	initialize_cameraspec_from_modelname();
}

void viewtavo::apply_settings(const CAMERA_REGPARAM &settings)
{
	*regparam = settings;
	if (settings.property_apilevel > 0)
		tavocmd.support_apiver = settings.property_apilevel;
	tavocmd.internal_emulation = settings.internal_emulation;
	if (settings.primary_buffer_direct)
		capture_flags |= CAPTURE_INTERLOCK;
	primarybuffer_count = settings.primary_buffer_count;
	tavocmd.use_timestamp = settings.use_timestamp;
	auto bit = [](uint8_t &byte, uint8_t mask, int on) {
		byte = on ? (uint8_t)(byte | mask) : (uint8_t)(byte & ~mask);
	};
	bit(tavocmd.splitviewflags, 0x01, settings.enable_extended_pixelcorrect);
	bit(tavocmd.splitviewflags, SPLITVIEWFLAGS_EMULATION_ALLOWED, settings.support_splitview_emulation);
	bit(tavocmd.splitviewflags, 0x08, settings.sensormode_normal_work_as_splitview);
	bit(tavocmd.splitviewflags, SPLITVIEWFLAGS_HIGHCONTRAST, settings.emulate_highcontrastmode);
	bit(tavocmd.optflags16, 0x02, settings.force_enable_softwaretrigger);
	bit(tavocmd.optflags16, OPTFLAGS16_SOFTTRIGGER_AS_INTERNAL, settings.force_use_singlesnap_as_softwaretrigger);
	bit(tavocmd.optflags18, 0x04, settings.use_sensormode_area_as_progressive);
	uint8_t area_idle = tavocmd.optflags20.load();
	bit(area_idle, 0x02, settings.force_internal_on_area_idle);
	tavocmd.optflags20.store(area_idle);
	tavocmd.lightsheet_direction_on_area = settings.control_lightsheet_direction_on_area;
	tavocmd.highcontrast_filtertype = settings.emulate_highcontrastmode_filtertype;
	tavocmd.extra_primary_buffer = settings.force_extra_primary_buffer;
	tavocmd.writable_internalframerate = settings.writable_internalframerate;
	tavocmd.disable_camera_subarray = settings.disable_camera_subarray;
	if (settings.force_control_sensorcoolerfan[0] != '\0') {
		char fan[sizeof(settings.force_control_sensorcoolerfan) + 1] = {};
		memcpy(fan, settings.force_control_sensorcoolerfan, sizeof(settings.force_control_sensorcoolerfan));
		tavocmd.fansetting = strcasecmp(fan, "OFF") == 0 ? 1 : strcasecmp(fan, "ON") == 0 ? 2 : 0;
	}
	m_overflow_is_lost = settings.fifooverflow_signal;
	/* The capture's internal buffer counts (below 1 the capture's own). */
	m_interalloc[0] = settings.internalalloc_mincount_on_recording;
	m_interalloc[1] = settings.internalalloc_mincount_on_normal;
	m_keepexposure_disabled = settings.disable_keep_exposuretime_at_changing_readout_format != 0;
	if (settings.disable_lostframe_timer)
		m_option |= OPTION_NO_LOSTFRAME_TIMER;
}

void viewtavo::read_grabber_spec()
{
	memset(&m_grabspec, 0, sizeof(m_grabspec));
	m_grabber->get_grabspec(&m_grabspec, sizeof(m_grabspec));
	if ((m_grabspec.word[0] >> 24) == INTERFACE_COAXPRESS) {
		grabber_coaxpress = 1;
		GENICAMFEATURE_VALUE feature = {};
		feature.size = sizeof(feature);
		snprintf((char *)feature.data, sizeof(feature.data), "%s", "CmdAttr_ACT");
		if (m_grabber->get_genicamfeature_value(feature) > 0) {
			int32_t value = 0;
			memcpy(&value, feature.data, sizeof(value));
			cmdattr_act = value;
		}
	}
	tavocmd.grabspec_value1 = (int32_t)m_grabspec.word[GRABSPEC_MAXCLOCK];
	tavocmd.grabspec_value2 = (int32_t)m_grabspec.word[GRABSPEC_MINWIDTH];
	frameskip = 0;
}

int viewtavo::check_clock()
{
	const int maxclock = tavocmd.grabspec_value1;
	if (tavocmd.CLK.is_supported()) {
		const int clk = tavocmd.CLK.get_value();
		if (maxclock > 0 && maxclock < clk)
			return 0;
		if (clk > 0) {
			const int divisor = tavocmd.clock_divisor;
			const int divided = divisor > 0 ? clk / divisor : 0;
			tavocmd.pixelclock = divided != 0 ? divided : clk;
		}
	}
	if (tavocmd.cameramodel == 97 && !tavocmd.clockcheck_off && maxclock > 0 && tavocmd.pixelclock > maxclock)
		return 0;
	return 1;
}

int viewtavo::read_grabber_feature(const char *name)
{
	GRABFEATURE_RECORD record = {};
	record.control = FEATURE_GET | FEATURE_INT32;
	record.name = name;
	_GRAB_FEATURE feature = {};
	static_assert(sizeof(record) <= sizeof(feature), "the feature record fits");
	memcpy(&feature, &record, sizeof(record));
	if (m_grabber->setget_feature(feature) <= 0)
		return 0;
	memcpy(&record, &feature, sizeof(record));
	return record.value;
}

int viewtavo::accepted_streamtype(int32_t type, int nonnegative)
{
	/* The probes take 0 as accepted; the 8-bit check of models 88 to 92
	 * wants a positive answer (a grabber refuses with 0 or an error
	 * code, which must not count as support). */
	const int r = m_grabber->support_streamtype(streamtype((streamtype_value)type));
	return nonnegative ? r >= 0 : r > 0;
}

void viewtavo::probe_streamtypes()
{
	const uint8_t probes = tavocmd.streamprobe_flags;
	if ((probes & 0x2) && accepted_streamtype(0x24000C, 1))
		stream_flags |= 0x1;
	if (probes & 0x4) {
		for (int32_t type : { 0x9008, 0x900A, 0x900C }) {
			if (accepted_streamtype(type, 1)) {
				stream_flags |= 0x8;
				break;
			}
		}
		if (!accepted_streamtype(0x8008, 1) && accepted_streamtype(0x8208, 1))
			stream_flags |= 0x4;
	} else if (!accepted_streamtype(8, 1) && accepted_streamtype(16, 1)) {
		stream_flags |= 0x2;
	}
}

int viewtavo::probe_colorsupport()
{
	int bits = 0;
	if (accepted_streamtype(0x800C, 1))
		bits |= 0x10000;
	if (accepted_streamtype(0x900C, 1))
		bits |= 0x20000;
	if (!accepted_streamtype(0x8008, 1)) {
		if (accepted_streamtype(0x8208, 1))
			bits |= 0x80000;
		if (bits == 0)
			return 0;
	} else {
		bits |= 0x40000;
		if (accepted_streamtype(0x8208, 1))
			bits |= 0x80000;
	}
	tavocmd.set_cmdcolorsupport(bits);
	return 1;
}

void viewtavo::adjust_model(const CAMERA_REGPARAM &settings)
{
	const int code = tavocmd.cameramodel;
	/* The settings carry no LUVARI v2 emulation key: the models' own
	 * output bits decide. */
	const int luvari_v2 = 0;
	int legacy = 1;
	if (code == 37 && !probe_colorsupport())
		legacy = 0;
	for (const LEGACYROW *row = legacyrows; legacy && row->first != 0; row++) {
		if (code < row->first || code > row->last)
			continue;
		if (row->ids[0] != 0)
			support_extended_param(row->ids[0], row->ids[1], row->ids[2], row->ids[3], 0);
		if (row->binning_resets_subarray)
			binning_resets_subarray = 1;
	}
	if (code == 37 && !legacy)
		binning_resets_subarray = 1;
	switch (code) {
	case 57:
		if (luvari_v2)
			capture_flags |= CAPTURE_LUVARI_V2;
		/* fall through */
	case 58:
	case 59:
	case 60:
	case 62:
	case 63: {
		const int emulation = luvari_v2;
		const uint8_t o = tavocmd.output_options;
		if (emulation)
			model_flags2 |= 0x1 | 0x2 | 0x4 | 0x8;
		else
			model_flags2 |= ((o & 0x10) ? 0x1 : 0) | ((o & 0x20) ? 0x2 : 0) | ((o & 0x40) ? 0x4 : 0) | 0x8;
		if (emulation || (o & 0x80))
			use_gaintables(code == 59 || code == 60 ? &tavogaintable_sensitive_k1369_14
								: &tavogaintable_sensitive_k1369_13,
				       nullptr);
		break;
	}
	case 53:
	case 64:
	case 65:
		if (settings.enable_directemgain)
			use_gaintables(&tavogaintable_sensitive_k1369_02, nullptr);
		break;
	case 79:
	case 85:
	case 86:
	case 87:
	case 88:
	case 89:
	case 91:
	case 92:
	case 93:
	case 94:
	case 95:
	case 96:
	case 117:
	case 118:
	case 119:
		m_storedsensormode = 4;
		break;
	case 84:
		m_attachbuffer_support = 1;
		m_delayed_idle_ms = 10;
		/* fall through */
	case 82:
	case 83:
		model_flags2 |= 0x10;
		/* fall through */
	case 80:
		m_storedsensormode = 4;
		_submit_char(&tavocmd.ATP, 'N', 0);
		_submit_char(&tavocmd.ATP, 'P', 0);
		break;
	case 97:
		model_flags2 |= 0x8;
		use_gaintables(nullptr, &tavogaintable_contrastgain_k30910_10C);
		if (settings.trigger_softwarestart & 0x100)
			tavocmd.softwarestart = 1;
		break;
	case 99:
	case 101:
	case 115:
		if (tavocmd.AMD.is_support('W') && !tavocmd.AMD.is_support('N') && !(tavocmd.splitviewflags & 0x08))
			m_storedsensormode = 14;
		if ((tavocmd.splitviewflags & 0x02) && (tavocmd.splitviewflags & 0x08))
			tavocmd.enable_splitview_emulation(1);
		break;
	case 103:
		if (settings.mosaic_control != 2)
			tavocmd.set_cmdcolorsupport(tavocmd.SSP.is_same('H') ? 2 : 1);
		break;
	case 108:
		driftbinning_offset = settings.driftbinning_offset;
		break;
	case 121:
		m_storedsensormode = 3;
		break;
	case 134:
		m_storedsensormode = 3;
		m_grabber->gige_setup_pipelineevent(1);
		break;
	default:
		break;
	}
}

void viewtavo::adjust_big_sensor_models(const CAMERA_REGPARAM &settings)
{
	const int code = tavocmd.cameramodel;
	if (code != 99 && code != 101 && code != 102 && code != 115)
		return;
	if (!settings.disable_shortest_exposure)
		tavocmd.set_exposuretime_clip(0);
	if (settings.force_enable_framebundle)
		tavocmd.force_enable_framebundle();
	if (settings.unlimited_camerafunction && tavocmd.HLN.is_supported()) {
		int32_t min = 0, max = 0, step = 0;
		tavocmd.HLN.get_support_range(min, max, step);
		if (max < HLN_UNLIMITED)
			tavocmd.HLN.support_range(min, HLN_UNLIMITED, step, tavocmd.HLN.get_valuedefault());
	}
	digitalbinning_support = settings.support_digital_binning;
	if (settings.force_disable_extraction_limitation) {
		tavocmd.extraction_limitation = 0;
		tavocmd.extraction_minlines = 0;
	}
	if (code != 115)
		model_flags1 |= 0x1;
}

void viewtavo::set_trigger_defaults(const CAMERA_REGPARAM &settings)
{
	cmd_char &esc = tavocmd.ESC;
	const char external = settings.trigger_source_external[0];
	if (external != '\0' && esc.is_settable() && esc.is_support(external)) {
		esc.set_valuedefault(external);
		tavocmd.esc_external_letter = external;
	}
	const char software = settings.trigger_source_software[0];
	if (software != '\0' && esc.is_settable() && esc.is_support(software) &&
	    m_grabber->is_support_triggerperiod() >= 0)
		tavocmd.esc_software_letter = software;
}

void viewtavo::setup_grablines()
{
	int32_t *g = tavocmd.grabline;
	if (g[1] == 0)
		return;
	streamtype st;
	get_cameraoutput_type(st, 0);
	const int rowbytes = st.get_output_rowbytes(tavocmd.sensorwidth);
	GRABLINEUNIT unit = { g[0], g[1], g[2], rowbytes };
	if (rowbytes > 0 && m_grabber->inquiry_grablineunit(unit) > 0) {
		g[0] = unit.min;
		g[1] = unit.max;
		g[2] = unit.step;
	} else {
		g[0] = g[1] = g[2] = 0;
		return;
	}
	int footerbytes = 0, footerlines = 0;
	get_append_footerinfo(footerbytes, footerlines);
	if (footerbytes > 0 && rowbytes > 0)
		g[1] -= (footerbytes + rowbytes - 1) / rowbytes * g[2];
}

void viewtavo::setup_trigger_paths()
{
	if (!m_grabber->is_support_triggerperiod())
		tavocmd.optflags2 &= (uint8_t)~OPTFLAGS2_CYCLIC_TRIGGER;
	if (!(tavocmd.emulation_options & EMULATION_ALLOWED))
		tavocmd.internal_emulation = 0;
	if (tavocmd.emulation_options & EMULATION_LINECLOCK)
		tavocmd.lineclock_interval = 1;
	if (tavocmd.grabber_options & GRABBEROPT_CC3)
		m_grabber->set_cc3_on_grabber(0x10002);
	if (tavocmd.grabber_options & GRABBEROPT_EXPOSUREEND)
		m_exposureend_events = 1;
}

void viewtavo::apply_cmdline(const char *cmdline)
{
	if (cmdline == nullptr || cmdline[0] == '\0')
		return;
	char text[sizeof(regparam->cmdline) + 1] = {};
	memcpy(text, cmdline, strnlen(cmdline, sizeof(regparam->cmdline)));
	qArgumentA args;
	args.add_source(text);
	const char *mode = args.get("PRIMARY BUFFER COUNT MODE");
	if (mode != nullptr && strcasecmp(mode, "INTERLOCK") == 0 && (m_grabspec.word[2] & GRABSPEC2_INTERLOCK))
		capture_flags |= CAPTURE_INTERLOCK;
}

void viewtavo::set_output_orientation(int rotate)
{
	int mode = 4;
	if (strcmp(model_name, "K30910-34C-01") == 0) {
		mode = 3;
	} else {
		for (int i = 0; mirrorless_models[i] != nullptr; i++) {
			if (viewbase_match_modelpattern(mirrorless_models[i], model_name)) {
				mode = 0;
				break;
			}
		}
		if (grabber_coaxpress)
			mode = 0;
	}
	if (rotate < 0)
		mode = 0;
	else if (m_commgrabber != m_grabber || rotate != 0)
		mode = 4;
	m_outputdatamode = mode;
}

int viewtavo::initialize_tavo(const CAMERA_REGPARAM &settings, const VIEWSTRINGINFO &identity,
			      const char *portsuffix)
{
	apply_settings(settings);
	read_grabber_spec();

	copy_text(port_suffix, sizeof(port_suffix), portsuffix);
	if (identity.orgmodel[0] != '\0') {
		char org[sizeof(identity.orgmodel) + 1] = {};
		memcpy(org, identity.orgmodel, sizeof(identity.orgmodel));
		tavocmd.ORG.add_support(COMMAND_SUPPORT_READABLE);
		tavocmd.ORG.set_text_safely(org);
	}

	/* The identity inquiries the model asks for. */
	for (const IDENTITYROW *row = identityrows; row->slot >= 0; row++) {
		if (!(identity.viewflags & row->flag))
			continue;
		command *cmd = tavocmd.cmdtable[row->slot];
		if (row->mark)
			cmd->add_support(COMMAND_SUPPORT_READABLE);
		if (row->slot == TAVOCMD_SLOT_CAI_O)
			tavocmd.CAI_O.set_accept_E5(1);
		VIEWERR err = 1;
		inquire_tavocmd(err, cmd);
	}
	if (identity.viewflags & 0x200000) {
		tavocmd.SSP.support("SH");
		VIEWERR err = 1;
		inquire_tavocmd(err, &tavocmd.SSP);
	}
	if (identity.viewflags & 0x8000) {
		tavocmd.CFG.add_support(COMMAND_SUPPORT_READABLE);
		VIEWERR err = 1;
		if (!inquire_tavocmd(err, &tavocmd.CFG))
			tavocmd.CFG.remove_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
	}
	if (identity.viewflags & 0x400000) {
		tavocmd.CAI_T_1.add_support(COMMAND_SUPPORT_READABLE);
		tavocmd.VER_1.add_support(COMMAND_SUPPORT_READABLE);
		VIEWERR err = 1;
		if (!inquire_tavocmd(err, &tavocmd.CAI_T_1) || !inquire_tavocmd(err, &tavocmd.VER_1))
			return 0;
	}

	char model[sizeof(identity.model) + 1] = {};
	memcpy(model, identity.model, sizeof(identity.model));
	char version[sizeof(identity.version) + 1] = {};
	memcpy(version, identity.version, sizeof(identity.version));
	tavocmd.initial_setup(model, version, identity.cameramodel, identity.viewflags);
	if (tavocmd.cameramodel == 115)
		tavocmd.grabber_lacks_option = !(((m_grabspec.word[0] >> 16) & 0xFF) & 0x10);
	if (settings.output_mirror)
		tavocmd.output_mirror ^= 1;
	if (tavocmd.get_support_apiver() > 0 && settings.property_apilevel < tavocmd.get_support_apiver())
		set_propertyapilevel(tavocmd.get_support_apiver());
	if (tavocmd.tdi_exit_trigger_flush())
		set_grabber_interfacetrigger(1);

	const int code = tavocmd.cameramodel;
	/* Models 88 to 90 and 92 give 8 bits only where the grabber takes both
	 * of their 8-bit streams. */
	if (((code >= 88 && code <= 90) || code == 92) && tavocmd.ADS.is_support(8)) {
		if (!accepted_streamtype(0x280008, 0) || !accepted_streamtype(0x40280008, 0)) {
			tavocmd.ADS.reset_support();
			tavocmd.ADS.support_mode(12, 0);
		}
	}
	adjust_big_sensor_models(settings);
	if (code != 90) {
		tavocmd.use_timestamp = 0;
		if (tavocmd.LIX.is_supported()) {
			tavocmd.LIX.reset_support();
			tavocmd.LIX.support("O");
			tavocmd.LIX.set_valuedefault('O');
		}
	}

	/* The grabber must be of a kind the model runs on. */
	int mask = tavocmd.grabber_mask;
	if (settings.disable_multitap)
		mask &= MULTITAP_KEEP;
	if (mask == FAKE_GRABBERMASK)
		copy_text(m_text_vendor, sizeof(m_text_vendor), "Tarnoweli FAKE");
	else if ((mask & (int)m_grabspec.word[0]) == 0)
		return 0;
	m_grabber->use_grabspec_as((GRABSPEC_INTERFACE)mask);
	if (!check_clock())
		return 0;
	if (tavocmd.size_from_grabber)
		tavocmd.setup_dimension(read_grabber_feature("Width"), read_grabber_feature("Height"));

	adjust_model(settings);
	probe_streamtypes();

	/* The model name and the values the identity needs. */
	const cmd_text *name = tavocmd.CAI_T_1.is_supported() && tavocmd.CAI_T_1.get_text() != nullptr &&
				       tavocmd.CAI_T_1.get_text()[0] != '\0'
			       ? &tavocmd.CAI_T_1
			       : &tavocmd.CAI_T;
	/* The command keeps a cut copy of the model text: the view shows the
	 * identity's own text (up to 63 characters). */
	copy_text(model_name, sizeof(model_name), name == &tavocmd.CAI_T ? model : name->get_text());
	/* The emulated camera has no line to ask. */
	VIEWERR err = 1;
	if (mask != FAKE_GRABBERMASK) {
		if (tavocmd.ADS.is_supported())
			inquire_tavocmd(err, &tavocmd.ADS);
		if (tavocmd.SSP.is_supported() && !(tavocmd.SSP.get_support() & COMMAND_SUPPORT_QUERYINIT))
			inquire_tavocmd(err, &tavocmd.SSP);
		if (tavocmd.CAI_I.is_supported())
			inquire_tavocmd(err, &tavocmd.CAI_I);
		if (tavocmd.CAI_B.is_supported() && inquire_tavocmd(err, &tavocmd.CAI_B))
			adjust_by_cai_b();
	}
	copy_identity_strings(identity);
	set_trigger_defaults(settings);
	setup_grablines();
	setup_trigger_paths();
	apply_cmdline(settings.cmdline);

	m_cameracode = code;
	m_sensor_width = tavocmd.sensorwidth;
	m_sensor_height = tavocmd.sensorheight;
	set_output_orientation(settings.enable_rotate);
	recording_unsupported = not_support_recording_cameramodel(model_name);
	return 1;
}

void viewtavo::adjust_by_cai_b()
{
	const int code = tavocmd.cameramodel;
	const array_long *values = tavocmd.CAI_B.get_support_array();
	if (code == 57) {
		tavocmd.SPX.reset_support();
		tavocmd.SPX.support_mode(1, 2, 4, 0);
		return;
	}
	if (values == nullptr)
		return;
	if (code == 58 || code == 59 || code == 63) {
		bool has8 = false;
		for (int i = 0; i < values->count(); i++)
			has8 = has8 || (*values)[i] == 8;
		if (!has8)
			return;
		const char *suffix = code == 58 ? " with W76699-01" : code == 59 ? " with W76699-02" : " with W76699-03";
		if (strlen(model_name) + strlen(suffix) < sizeof(model_name))
			strcat(model_name, suffix);
		tavocmd.SPX.reset_support();
		tavocmd.SPX.support_modearray(values);
		return;
	}
	if (code == 71 || code == 73) {
		tavocmd.SPX.reset_support();
		tavocmd.SPX.support_modearray(values);
	}
}

/*
 * Version gate and OEM hooks.
 */

int viewtavo::check_camera_requestversion()
{
	if (!tavocmd.CAI_D.is_supported() || tavocmd.CAI_D.get_text() == nullptr ||
	    strcmp(tavocmd.CAI_D.get_text(), "00.00.0000") == 0)
		return 1;
	int v[3] = {};
	version_str2long(tavocmd.CAI_D.get_text(), v, 3);
	return check_zelolimitedversion(v) ? 1 : ZELOERR_NEWRUNTIMEREQUIRED;
}

int viewtavo::set_initoption(int *)
{
	return 1;
}

int viewtavo::get_property_level(int id)
{
	zelo_property *p = work_property(id);
	return p != nullptr ? p->get_apiversion() : 0;
}

int viewtavo::set_viewoem_mode(int mode)
{
	/* The OEM modes open properties that ordinary callers see only from
	 * a later interface level. */
	const int levelled = (mode & 0x4 ? 1 : 0) | (mode & 0x8 ? 2 : 0);
	const struct {
		int mask;
		int id;
	} opened[] = {
		{ 1, ZELO_IDPROP_TIMINGINTEGOUT },
		{ 2, ZELO_IDPROP_OEMCUTOFFIMAGEWIDTH },
		{ 2, ZELO_IDPROP_OEMCUTOFFIMAGEHEIGHT },
		{ 0, 0 },
	};
	for (int i = 0; mode >= 0 && opened[i].mask != 0; i++) {
		zelo_property *p = work_property(opened[i].id);
		if ((levelled & opened[i].mask) && p != nullptr)
			p->initialize(p->get_name(), p->get_group(), p->get_id(), OEM_PROPERTYLEVEL,
				      (int)p->get_attribute(), p->get_unit(), p->get_valuetexts());
	}
	if (mode < 0) {
		inquire_interval_ms = 200;
		tavocmd.setup_OEM_default(1);
	}
	if ((mode & 0x100) && tavocmd.cameramodel == 99) {
		digitalbinning_support += DIGITALBINNING_OEM;
		if (tavocmd.framebundle_scheme == 0)
			tavocmd.force_enable_framebundle();
	}
	return 1;
}
