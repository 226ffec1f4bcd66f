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

int viewtavo::initialize_tavo(const CAMERA_REGPARAM &settings, const VIEWSTRINGINFO &identity,
			      const char *portsuffix)
{
	/* Settings of the camera that are not the model's. */
	*regparam = settings;
	if (settings.property_apilevel > 0)
		tavocmd.support_apiver = settings.property_apilevel;
	if (settings.primary_buffer_direct)
		capture_flags |= 0x8;
	primarybuffer_count = settings.primary_buffer_count;
	auto bit = [](uint8_t &byte, uint8_t mask, int on) {
		byte = on ? (uint8_t)(byte | mask) : (uint8_t)(byte & ~mask);
	};
	bit(tavocmd.splitviewflags, 0x01, settings.enable_extended_pixelcorrect);
	bit(tavocmd.splitviewflags, SPLITVIEWFLAGS_EMULATION_ALLOWED, settings.support_splitview_emulation);
	bit(tavocmd.splitviewflags, 0x08, settings.sensormode_normal_work_as_splitview);
	bit(tavocmd.splitviewflags, 0x80, settings.emulate_highcontrastmode);
	bit(tavocmd.optflags16, 0x02, settings.force_enable_softwaretrigger);
	bit(tavocmd.optflags16, OPTFLAGS16_SOFTTRIGGER_AS_INTERNAL, settings.force_use_singlesnap_as_softwaretrigger);
	bit(tavocmd.optflags18, 0x04, settings.use_sensormode_area_as_progressive);
	uint8_t area_idle = tavocmd.optflags20.load();
	bit(area_idle, 0x02, settings.force_internal_on_area_idle);
	tavocmd.optflags20.store(area_idle);
	if (settings.force_control_sensorcoolerfan[0] != '\0') {
		char fan[sizeof(settings.force_control_sensorcoolerfan) + 1] = {};
		memcpy(fan, settings.force_control_sensorcoolerfan, sizeof(settings.force_control_sensorcoolerfan));
		tavocmd.fansetting = strcasecmp(fan, "OFF") == 0 ? 1 : strcasecmp(fan, "ON") == 0 ? 2 : 0;
	}
	m_overflow_is_lost = settings.fifooverflow_signal;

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
	if (tavocmd.get_support_apiver() > 0 && settings.property_apilevel < tavocmd.get_support_apiver())
		set_propertyapilevel(tavocmd.get_support_apiver());
	if (tavocmd.tdi_exit_trigger_flush())
		m_grabber->set_interfacetrigger(1);

	const int code = tavocmd.cameramodel;
	if ((code == 99 || code == 101 || code == 102))
		model_flags1 |= 0x1;
	if (code != 90 && tavocmd.LIX.is_supported())
		tavocmd.LIX.support("O");

	/* The grabber must be of a kind the model runs on. */
	int mask = tavocmd.grabber_mask;
	if (settings.disable_multitap)
		mask &= MULTITAP_KEEP;
	if (mask == FAKE_GRABBERMASK)
		copy_text(m_text_vendor, sizeof(m_text_vendor), "Tarnoweli FAKE");
	else if ((mask & (int)m_grabspec.word[0]) == 0)
		return 0;
	m_grabber->use_grabspec_as((GRABSPEC_INTERFACE)mask);

	/* Per-model legacy records and locks. */
	for (const LEGACYROW *row = legacyrows; row->first != 0; row++) {
		if (code < row->first || code > row->last)
			continue;
		if (row->ids[0] != 0)
			support_extended_param(row->ids[0], row->ids[1], row->ids[2], row->ids[3], 0);
	}
	if ((code >= 10 && code <= 17) || code == 25) {
		capture_mutex = new syncMutex;
		capture_mutex->create();
	}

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
		if (tavocmd.CAI_B.is_supported())
			inquire_tavocmd(err, &tavocmd.CAI_B);
	}
	copy_identity_strings(identity);

	m_cameracode = code;
	return 1;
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

int viewtavo::set_viewoem_mode(int mode)
{
	if (mode < 0) {
		inquire_interval_ms = 200;
		tavocmd.setup_OEM_default(1);
	}
	if ((mode & 0x100) && tavocmd.cameramodel == 99 && tavocmd.framebundle_scheme == 0)
		tavocmd.force_enable_framebundle();
	return 1;
}
