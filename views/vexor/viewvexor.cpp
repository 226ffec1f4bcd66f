/*
 * viewvexor: construction, the two factories, the camera's identification
 * over the serial line, initialisation after it, the interpreters of the
 * camera's report replies, capabilities and the attribute helpers.
 */
#include "viewvexor.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "camera_regparam.h"
#include "framebuffer.h"
#include "grabbase3.h"
#include "properties.h"
#include "property.h"
#include "qMisc.h"
#include "qRegistry.h"
#include "qThreadGetStatus.h"
#include "registeredcommand.h"
#include "syncTimer.h"
#include "vexortext.h"
#include "zeloerr.h"
#include "zeloinitoption.h"

namespace {

enum {
	PROBE_TIMEOUT_MS = 100,
	PROBE_LINE_TIMEOUT_MS = 1000,
	PROBE_RECOVERY_MS = 100,
	REPLY_BYTES = 256,
	FAKE_BYTES = 64,
	// The longest settings report read here uses 22 fields: count in field 12, four pairs in 13 to
	// 20, then CM and BM.
	MAXFIELDS = 24,
};

const char VENDOR[] = "Tarnoweli";

/* The comma-separated fields of a report (at most `max`), each a start and
 * a length inside the text. */
int split_fields(const char *text, int max, const char **starts, int *lengths)
{
	if (text == nullptr || *text == '\0')
		return 0;
	int n = 0;
	const char *p = text;
	// Empty fields count: "1,,3" gives three fields, the middle one of length 0, which
	// integer_fields then refuses. Fields beyond `max` are left out.
	while (n < max) {
		const char *comma = strchr(p, ',');
		starts[n] = p;
		lengths[n] = comma != nullptr ? (int)(comma - p) : (int)strlen(p);
		n++;
		if (comma == nullptr)
			break;
		p = comma + 1;
	}
	return n;
}

/* A report's integer fields from field `first` (1-based) on; false when a
 * field is missing or not a number. */
bool integer_fields(const char **starts, const int *lengths, int count, int first, int n, int32_t *out)
{
	// A failure can leave `out` partly filled, so the callers read into locals and touch the
	// commands only after the checks.
	for (int i = 0; i < n; i++) {
		const int f = first - 1 + i;
		if (f >= count)
			return false;
		int digits = 0;
		out[i] = vexortext_decimal(starts[f], lengths[f], nullptr, &digits);
		if (!digits)
			return false;
	}
	return true;
}

int clamp_ranges(int n)
{
	/* The range commands hold four ranges whatever a report claims. */
	return n < 0 ? 0 : n > cmd_xrangearray::RANGES ? cmd_xrangearray::RANGES : n;
}

/* One "CT" exchange of the probe with its repetitions: the last result, or
 * -1 when the camera refused (NAK) three times or a repeated try failed. */
int probe_CT(grabbase3 *grabber, const char *suffix, char *reply, int size)
{
	reply[0] = '\0';
	int r = sendrecvcomm(grabber, PROBE_TIMEOUT_MS, reply, size, "CT%s\r", suffix);
	// A read failure, a timeout or a NAK earns another try; other errors and an empty answer go
	// straight back to the caller.
	const bool again = r == ZELOERR_FAILREADCAMERA || r == ZELOERR_TIMEOUT || (r > 0 && reply[0] == XCMD_NAK);
	if (!again)
		return r;
	// The buffer is emptied before each try, so that a NAK left from the previous one cannot be
	// taken for the new answer.
	reply[0] = '\0';
	r = sendrecvcomm(grabber, PROBE_TIMEOUT_MS, reply, size, "CT%s\r", suffix);
	if (r < 0)
		return -1;
	// A third try follows only a second NAK; an error on the second try ends the probe.
	if (r > 0 && reply[0] == XCMD_NAK) {
		reply[0] = '\0';
		r = sendrecvcomm(grabber, PROBE_TIMEOUT_MS, reply, size, "CT%s\r", suffix);
		if (r < 0 || (r > 0 && reply[0] == XCMD_NAK))
			return -1;
	}
	return r;
}

/* A reply that filled the buffer was cut before its CR: no answer. */
bool whole_reply(int r, int size)
{
	// With 256 bytes a reply of 254 characters is whole and one of 255 counts as cut. Negative
	// results pass this test too, so callers check the sign themselves.
	return r < size - 1;
}

/* Cut to the field, always ended. */
void copy_text(char *dst, int size, const char *src)
{
	if (dst == nullptr || size <= 0)
		return;
	const size_t n = src != nullptr ? strnlen(src, (size_t)size - 1) : 0;
	if (n > 0)
		memcpy(dst, src, n);
	dst[n] = '\0';
}

} // namespace

/* The clock. */

uint64_t vexorclock::tick()
{
	return qMisc::tickcount64();
}

void vexorclock::sleep(int ms)
{
	qMisc::sleep(ms);
}

vexorclock &vexorclock::library()
{
	// One clock is shared by the views that are not given another; they hold a pointer to it and
	// must not delete it.
	static vexorclock clock;
	return clock;
}

/* Identification. */

int vexor_camera_section(char *dst, int size, const char *model, const char *version)
{
	if (dst == nullptr || size <= 0)
		return 0;
	dst[0] = '\0';
	/* Both texts come from the camera and become one path: each must pass
	 * the section rule on its own. */
	char check[sizeof("CAMERA\\") + REGISTEREDCOMMAND_MODELCHARS];
	// The section built for the version is thrown away. It is built to put the version through the
	// rule, because the raw version text is joined to the path below.
	if (!registry_camera_section(check, sizeof check, version))
		return 0;
	char section[sizeof check];
	if (!registry_camera_section(section, sizeof section, model))
		return 0;
	const int n = snprintf(dst, (size_t)size, "%s\\%s", section, version);
	// A path that does not fit is refused whole, as a cut one could name a different section.
	if (n < 0 || n >= size) {
		dst[0] = '\0';
		return 0;
	}
	return 1;
}

// Fills info with the camera's model and version, from the grabber if it knows both, otherwise
// from the "CT" and "RR" commands on the serial line. Registry entries may then replace either
// text before get_vexortype turns them into the model code and view flags. Returns 0 when no
// camera is identified or its type is unknown; info may already be changed by then.
int inquire_cameramodel_vexor(qRegistry &registry, grabbase3 *grabber, VIEWSTRINGINFO &info, const char *suffix,
			      int seven_bits)
{
	if (grabber == nullptr)
		return 0;
	const char *sfx = suffix != nullptr ? suffix : "";
	memset(info.model, 0, sizeof info.model);
	memset(info.version, 0, sizeof info.version);
	const int m = grabber->getstring(0x04000104, info.model, sizeof info.model);
	const int v = grabber->getstring(0x04000105, info.version, sizeof info.version);
	info.model[sizeof info.model - 1] = '\0';
	info.version[sizeof info.version - 1] = '\0';

	// Both texts are needed: if one is missing the other is dropped too, and the serial line is
	// asked for the pair.
	if (!(m > 0 && v > 0)) {
		memset(info.model, 0, sizeof info.model);
		memset(info.version, 0, sizeof info.version);
		const int bits = seven_bits ? 7 : 8;
		char reply[REPLY_BYTES];
		char line[32];
		bool identified = false;
		// Each port is tried with the "384" line setting and then with "96". There is no fixed
		// port count: the search ends without a camera when the grabber refuses an index above 0,
		// while a refusal of index 0 is tolerated.
		for (int port = 0; !identified; port++) {
			if (grabber->set_commportindex(port) <= 0 && port > 0)
				return 0;
			snprintf(line, sizeof line, "384,n,%d,1", bits);
			if (grabber->setupcomm(line) >= 0) {
				grabber->settimeoutcomm(PROBE_LINE_TIMEOUT_MS);
				const int r = probe_CT(grabber, sfx, reply, sizeof reply);
				identified = r > 0 && reply[0] != XCMD_NAK && whole_reply(r, sizeof reply);
			}
			if (identified)
				break;
			grabber->cancel_recvcomm();
			snprintf(line, sizeof line, "96,n,%d,1", bits);
			if (grabber->setupcomm(line) < 0)
				continue;
			const int r = probe_CT(grabber, sfx, reply, sizeof reply);
			identified = r >= 0 && reply[0] != XCMD_NAK && whole_reply(r, sizeof reply);
		}
		// The loop is left only with a camera identified, so reply still holds its "CT" answer. It
		// must be copied before the buffer is reused for "RR", which is asked with the port and
		// line setting that worked.
		copy_text(info.model, sizeof info.model, reply);
		reply[0] = '\0';
		const int r = sendrecvcomm(grabber, 0, reply, sizeof reply, "RR%s\r", sfx);
		if (r < 0 || reply[0] == XCMD_NAK || !whole_reply(r, sizeof reply))
			return 0;
		copy_text(info.version, sizeof info.version, reply);
	}

	char section[256];
	// The section is built from the texts as reported, before any replacement, so the entries are
	// stored under the real camera's names. Each text is replaced on its own, and an entry of
	// fewer than two characters is ignored.
	if (vexor_camera_section(section, sizeof section, info.model, info.version)) {
		char fake[FAKE_BYTES];
		memset(fake, 0, sizeof fake);
		registry.getString(section, "fake.model", fake, sizeof fake, "");
		fake[sizeof fake - 1] = '\0';
		if (strlen(fake) > 1)
			copy_text(info.model, sizeof info.model, fake);
		memset(fake, 0, sizeof fake);
		registry.getString(section, "fake.cameraversion", fake, sizeof fake, "");
		fake[sizeof fake - 1] = '\0';
		if (strlen(fake) > 1)
			copy_text(info.version, sizeof info.version, fake);
	}

	CAMERAMODEL model = 0;
	int flags = 0;
	// The lookup sees the replaced texts, so the registry entries also decide the model code and
	// flags used from here on.
	if (!get_vexortype(info.model, info.version, model, flags))
		return 0;
	info.cameramodel = model;
	info.viewflags = flags;
	// Comes last because info, now with its model code and flags, is handed to the registered
	// command.
	submit_registered_command(registry, "preopen", grabber, info, sfx);
	return 1;
}

/* Factories. */

int vexor_requested_apiversion(qRegistry &registry)
{
	int v = registry.getLong(nullptr, "enable.property2", g_minimum_support_apiver);
	// A zero in "enable.property2" counts only if "disable.property2" is set as well; otherwise
	// the minimum level takes its place.
	if (v == 0 && registry.getLong(nullptr, "disable.property2", 0) == 0)
		v = g_minimum_support_apiver;
	// Exactly 1 asks for the highest level, and the rest is held between 220 and 310: 1 gives 310,
	// 400 gives 310, 300 stays 300 and 100 gives 220.
	if (v > 309 || v == 1)
		return 310;
	return v > 220 ? v : 220;
}

viewbase *new_viewvexor(const char *regpath, grabbase3 *grabber)
{
	if (grabber == nullptr)
		return nullptr;
	viewvexor *view = new viewvexor;
	view->set_interfacetype(3);
	qRegistry registry(regpath, 0);
	const int apiversion = vexor_requested_apiversion(registry);
	VIEWSTRINGINFO info;
	memset(&info, 0, sizeof info);
	// The order matters: the inquiry fills info, initialize takes the grabber, and
	// initialize_vexor needs both. The first failing step skips the others, and the view is
	// deleted.
	if (inquire_cameramodel_vexor(registry, grabber, info, "", 0) && view->initialize(grabber, nullptr) > 0 &&
	    view->initialize_vexor(regpath, info, apiversion, "") > 0)
		return view;
	delete view;
	return nullptr;
}

viewbase *query_and_new_viewvexor(const char *regpath, const CAMERA_REGPARAM *settings, grabbase3 *grabber,
				  int seven_bits)
{
	if (grabber == nullptr)
		return nullptr;
	qRegistry registry(regpath, 0);
	grabber->set_recoverytime_for_recvcomm(PROBE_RECOVERY_MS);
	VIEWSTRINGINFO info;
	memset(&info, 0, sizeof info);
	// Here the camera is identified before a view exists, so an unanswered probe has nothing to
	// delete.
	if (!inquire_cameramodel_vexor(registry, grabber, info, "", seven_bits))
		return nullptr;
	viewvexor *view = new viewvexor;
	view->set_interfacetype(2);
	// Without settings the requested level is 0, which initialize_vexor may still raise to what
	// the commands support.
	const int apiversion = settings != nullptr ? settings->property_apilevel : 0;
	if (view->initialize(grabber, nullptr) > 0 && view->initialize_vexor(regpath, info, apiversion, "") > 0)
		return view;
	delete view;
	return nullptr;
}

/* Construction. */

viewvexor::viewvexor()
	: calibration_required(0), correction_running(0), darkcorrect_flag(0), start_pending(0), model_text(), command(),
	  status_threads([this] { return new qThreadGetStatus(this); }), port_suffix(), sensor_kind(0), model_field3(0), output_bits(0), pace_linerate_max(0),
	  pace_linerate_min(0), trigger_available(nullptr), last_fire_tick(0), trigger_recovery_ms(0),
	  estimated_bufferfilled_ms(0), alu_pending(0), disable_zigzagcorrection(0), lineunit_divisor(2),
	  exposure_command(0), zigzag_buffers(nullptr), zigzag_framebytes(0), zigzag_height(0), zigzag_rowbytes(0),
	  zigzag_width(0), zigzag_framecount(-1), zigzag_rawready(0), zigzag_count(0), zigzag_segments(), keep_regions(),
	  zigzag_position(nullptr), zigzag_position_count(0), m_correcting(0), m_clock(&vexorclock::library()), m_info(), m_str_bus(),
	  m_str_driver(), m_str_cameraid(), m_str_model(), m_str_version()
{
	trigger_available = new syncTimer;
	trigger_available->use_manualreset(1);
	trigger_available->create();
	zigzag_buffers = new framebuffer;
	// A default that initialize_vexor replaces with 4 for some camera models.
	m_storedsensormode = 3;
	m_grab_options |= 0x02;
}

viewvexor::~viewvexor()
{
	/* The status threads read the view: they end first. */
	status_threads.stop();
	delete trigger_available;
	delete zigzag_buffers;
	delete[] zigzag_position;
}

/* Initialisation. */

int viewvexor::initialize_vexor(const char *regpath, const VIEWSTRINGINFO &info, int apiversion, const char *suffix)
{
	// Brings the view up in a fixed order: camera status, first inquiry, command setup, then the
	// values that depend on them. A failure in one of the first three returns 0, and the factories
	// then delete the view.
	m_info = info;
	set_propertyapilevel(apiversion);
	if (regpath != nullptr) {
		qRegistry registry(regpath, 0);
		disable_zigzagcorrection = registry.getLong(nullptr, "disable.zigzagcorrection", 0);
	}
	pace_linerate_max = 1356;
	pace_linerate_min = 39;
	if (suffix != nullptr)
		copy_text(port_suffix, sizeof port_suffix, suffix);

	if (!initialize_camerastatus(info.cameramodel))
		return 0;
	if (!initial_inquire(info.viewflags))
		return 0;
	if (!command.initial_setup(info.model, info.version, info.cameramodel, info.viewflags))
		return 0;

	// TL was asked during the initial inquiry but is read only now, after initial_setup, because
	// its values are clamped to the ranges that LS, SS and ET report. The name is interpreted
	// after it, and its findings override the bit depth and sensor kind taken from earlier
	// reports.
	interpret_XTL(command.TL->get_cameravalue(), 0);
	interpret_CameraName(command.CT->get_cameravalue());

	// Firmware up to 319 drops the requested level to 220, and the level the commands support then
	// acts as a lower bound. A request of 310 with firmware level 300 and a supported level of 250
	// ends at 250.
	int level = get_propertyapilevel();
	if (command.firmware_level <= 319)
		level = 220;
	if (command.get_support_apiver() > level)
		level = command.get_support_apiver();
	set_propertyapilevel(level);

	_submit_TP(command.TP, 0, 0, 0, 0);
	if (present(command.OM))
		_submit_long1(command.OM, 0);

	grabbase3 *grabber = m_grabber;
	const VEXOR_INTERFACETYPE itype = command.interface_type;
	if (itype == 2 || itype == 512 || itype == 514 || itype == 1024)
		grabber->use_grabspec_as((GRABSPEC_INTERFACE)itype);
	const char *ct = command.CT->get_cameravalue();
	// Prefix comparison, so variants of these two cameras count as well. Their data-valid signal
	// is not trusted unless the interface type is 3.
	const bool datavalid = strncmp(ct, "K1368", 5) != 0 && strncmp(ct, "K13858", 6) != 0;
	if (itype != 3 && !datavalid)
		grabber->trust_datavalid_signal(0);
	if ((m_grabspec.word[0] >> 24) == 1)
		grabber->gige_setup_pipelineevent(1);

	memset(m_str_bus, 0, sizeof m_str_bus);
	memset(m_str_driver, 0, sizeof m_str_driver);
	grabber->getstring(0x04000101, m_str_bus, sizeof m_str_bus);
	grabber->getstring(0x04000106, m_str_driver, sizeof m_str_driver);
	m_str_bus[sizeof m_str_bus - 1] = '\0';
	m_str_driver[sizeof m_str_driver - 1] = '\0';
	snprintf(m_str_cameraid, sizeof m_str_cameraid, "S/N: %s", command.NS->get_cameravalue());
	// m_idstr keeps pointers, not copies, so the texts sit in members that live as long as the
	// view.
	m_idstr[IDSTR_BUS] = m_str_bus;
	m_idstr[IDSTR_DRIVERVERSION] = m_str_driver;
	m_idstr[IDSTR_CAMERAID] = m_str_cameraid;

	// Fits the camera's height range to what the grabber can take. The grabber's minimum and step
	// replace the camera's, the smaller maximum wins, and a refusal sets all three to 0.
	if (command.vsize_max != 0) {
		streamtype st;
		get_cameraoutput_type(st, 0);
		GRABLINEUNIT unit = { command.vsize_min, command.vsize_max, command.vsize_step,
				      st.get_output_rowbytes(command.sensor_width) };
		// Kept apart because the grabber may rewrite unit during the inquiry, while the footer
		// calculation needs the original row size.
		const int rowbytes = unit.rowbytes;
		if (grabber->inquiry_grablineunit(unit)) {
			command.vsize_min = unit.min;
			command.vsize_step = unit.step;
			if (unit.max < command.vsize_max)
				command.vsize_max = unit.max;
		} else {
			command.vsize_min = command.vsize_max = command.vsize_step = 0;
		}
		int footer = 0;
		getvalue_zelofooter_byteperframe(footer, 0);
		// The footer takes up rows of the frame, rounded up: 5000 bytes at 4096 bytes a row cost
		// two steps of height. After a refusal the step is 0, so the maximum stays 0.
		if (footer > 0 && rowbytes > 0)
			command.vsize_max -= ((footer + rowbytes - 1) / rowbytes) * command.vsize_step;
	}

	// An empty option report leaves the camera name alone, without a dangling "with".
	const char *ot = command.OT->get_cameravalue();
	if (ot[0] != '\0')
		snprintf(model_text, sizeof model_text, "%s with %s", ct, ot);
	else
		copy_text(model_text, sizeof model_text, ct);
	copy_text(m_str_model, sizeof m_str_model, model_text);
	copy_text(m_str_version, sizeof m_str_version, command.RR->get_cameravalue());
	m_idstr[IDSTR_MODEL] = m_str_model;
	m_idstr[IDSTR_CAMERAVERSION] = m_str_version;
	m_idstr[IDSTR_VENDOR] = VENDOR;

	switch (info.cameramodel) {
	case CAMERAMODEL_K90950:
	case CAMERAMODEL_K90950_501:
	case CAMERAMODEL_K90950_502:
	case CAMERAMODEL_K90950_511:
	case CAMERAMODEL_K52349:
	case CAMERAMODEL_K52349_61:
		m_storedsensormode = 4;
		break;
	default:
		m_storedsensormode = 3;
		break;
	}
	m_capability_datatype = 2;
	m_capability_bitstype = 1;
	return 1;
}

namespace {

/* "Mark": the camera has the command as it reported it. */
void mark(xcommand *cmd)
{
	cmd->flags = (uint8_t)((cmd->flags | XCMD_SUPPORTED) & ~XCMD_RANGED);
}

} // namespace

// Asks the camera for its identity, settings and options. CT and OT come early because later steps
// read them: the option tests search OT, and the segment count comes from the name in CT. A
// command without an answer does not stop the inquiry, and the result is 1 in each case.
int viewvexor::initial_inquire(int modelflags)
{
	VEXOR_VIEWERR err = { 1 };
	VEXOR_COMMAND &c = command;
	inquire_vexorcmd(err, c.CT);
	mark(c.CT);
	inquire_vexorcmd(err, c.RR);
	mark(c.RR);
	inquire_vexorcmd(err, c.OT);
	mark(c.OT);
	// A camera that gives no serial number gets "00000", so the camera ID text shown later is
	// never empty.
	if (!inquire_vexorcmd(err, c.NS))
		c.NS->set_text("00000");
	mark(c.NS);
	inquire_vexorcmd(err, c.CB);
	mark(c.CB);
	interpret_XCB(c.CB->get_cameravalue(), 0);
	// The flag tells which form of the settings report the model has: MR2 carries four BS values,
	// MR1 two.
	if (modelflags & VEXOR_INQUIRY_MR2) {
		inquire_vexorcmd(err, c.MR2);
		mark(c.MR2);
		interpret_XMR2(c.MR2->get_cameravalue());
	} else {
		inquire_vexorcmd(err, c.MR1);
		mark(c.MR1);
		interpret_XMR(c.MR1->get_cameravalue());
	}
	inquire_vexorcmd(err, c.TL);
	inquire_vexorcmd(err, c.NR);
	mark(c.NR);
	interpret_XNR(c.NR->get_cameravalue());

	// GN, ML and RM belong to option units. Without the unit in the OT report the command is not
	// sent and its support mark is cleared.
	if (check_optiontype("W8836-01")) {
		inquire_vexorcmd(err, c.GN);
		mark(c.GN);
	} else {
		c.GN->clear_supported();
	}
	if (check_optiontype("W81845-01")) {
		inquire_vexorcmd(err, c.ML);
		mark(c.ML);
	} else {
		c.ML->clear_supported();
	}
	static const char *const rmunits[] = { "W8836-01", "W8836-02", "W8836-03", "W8836-04", "W8836-11", nullptr };
	bool rm = false;
	// One listed unit is enough for RM.
	for (const char *const *u = rmunits; *u != nullptr; u++)
		rm = rm || check_optiontype(*u);
	if (rm) {
		inquire_vexorcmd(err, c.RM);
		mark(c.RM);
	} else {
		c.RM->clear_supported();
	}
	inquire_vexorcmd(err, c.FR);
	mark(c.FR);

	if (!(modelflags & VEXOR_INQUIRY_NOCAI)) {
		const char *letters = (modelflags & VEXOR_INQUIRY_CAIB) ? "TIVHB" : "TIVH";
		// CAI is a single command object asked once per letter: set_value picks the letter that
		// the next inquiry sends.
		for (const char *l = letters; *l; l++) {
			c.CAI->set_value(*l);
			inquire_vexorcmd(err, c.CAI);
		}
	}

	if (modelflags & VEXOR_INQUIRY_SEGMENTS) {
		const char *dash = strchr(c.CT->get_cameravalue(), '-');
		// The segment count is the digit right after the first dash of the camera name: "-4..."
		// means four. With no dash or no digit there the count is 0 and no segment is asked; a
		// larger digit is held to the segments the commands can store.
		int n = dash != nullptr && dash[1] >= '0' && dash[1] <= '9' ? dash[1] - '0' : 0;
		if (n > cmd_xZigzag::SEGMENTS)
			n = cmd_xZigzag::SEGMENTS;
		cmd_xZigzag *const segs[] = { c.PS, c.PL, c.PY };
		for (int i = 0; i < n; i++) {
			for (cmd_xZigzag *s : segs) {
				// The index must be set before each inquiry, as one object serves all segments.
				s->set_targetindex(i);
				inquire_vexorcmd(err, s);
			}
		}
	}
	return 1;
}

int viewvexor::check_optiontype(const char *pattern) const
{
	if (pattern == nullptr)
		return 0;
	const size_t n = strlen(pattern);
	const char *entry = command.OT->get_cameravalue();
	for (;;) {
		// The pattern is compared with the start of each comma-separated entry, so "W8836-01" is
		// found in "X,W8836-01A" but not in "XW8836-01". An empty pattern matches at once.
		if (strncmp(entry, pattern, n) == 0)
			return 1;
		const char *comma = strchr(entry, ',');
		if (comma == nullptr)
			return 0;
		entry = comma + 1;
	}
}

/* Report interpreters. */

namespace {

int bits_by_code(int v)
{
	// Codes 0 to 4 stand for 12, 10, 8, 14 and 16 bits; 0 is returned for an unknown code.
	static const int table[] = { 12, 10, 8, 14, 16 };
	return v >= 0 && v <= 4 ? table[v] : 0;
}

} // namespace

void viewvexor::interpret_XCB(const char *text, int flag)
{
	const char *t = text != nullptr ? text : "";
	int digits = 0;
	const int v = vexortext_decimal(t, (int)strlen(t), nullptr, &digits);
	if (!digits)
		return;
	// Codes 0 and 1 have two readings. With flag set they go through the table as 12 and 10 bits;
	// without it they mean 10 and 8. Higher codes use the table either way, and a reply without
	// digits leaves output_bits alone.
	if (v > 1 || flag)
		output_bits = bits_by_code(v);
	else if (v == 0)
		output_bits = 10;
	else if (v == 1)
		output_bits = 8;
	else
		output_bits = 0;
}

/* The settings report with `bsvalues` values of BS from field 5 on. */
static void interpret_mr(viewvexor &view, const char *text, int bsvalues)
{
	const char *starts[MAXFIELDS];
	int lengths[MAXFIELDS];
	const int count = split_fields(text, MAXFIELDS, starts, lengths);
	/* Everything up to the ES count must be there and be numbers; a report
	 * that is not leaves the commands as they were. */
	const int countfield = 4 + bsvalues + 3 + 1;
	// With two BS values the report reads: head in fields 2 and 3, BS in 5 and 6, JS in 7 to 9, ES
	// count in 10, pairs from 11. Four BS values move everything after them by two.
	int32_t head[3];
	int32_t bs[4], js[3], n = 0;
	if (!integer_fields(starts, lengths, count, 2, 2, head) ||
	    !integer_fields(starts, lengths, count, 5, bsvalues, bs) ||
	    !integer_fields(starts, lengths, count, 5 + bsvalues, 3, js) ||
	    !integer_fields(starts, lengths, count, countfield, 1, &n))
		return;
	n = clamp_ranges(n);
	// At least one pair must be present and is stored even when the report counts none; ES still
	// receives the reported count.
	const int ranges = n > 1 ? n : 1;
	int32_t pairs[2 * cmd_xrangearray::RANGES];
	if (!integer_fields(starts, lengths, count, countfield + 1, 2 * ranges, pairs))
		return;
	VEXOR_COMMAND &c = view.command;
	view.sensor_kind = head[0];
	view.model_field3 = head[1];
	if (bsvalues == 2)
		c.BS2->set_value2(bs[0], bs[1]);
	else
		c.BS4->set_value4(bs[0], bs[1], bs[2], bs[3]);
	c.JS->set_value3(js[0], js[1], js[2]);
	int32_t esstarts[cmd_xrangearray::RANGES] = {}, esends[cmd_xrangearray::RANGES] = {};
	// The present ranges are loaded first, so that those beyond the reported ones keep their
	// positions when the arrays are written back.
	c.ES->get_range_value(esstarts, esends);
	for (int i = 0; i < ranges; i++) {
		esstarts[i] = pairs[2 * i];
		esends[i] = pairs[2 * i + 1];
	}
	c.ES->set_value(n, esstarts, esends);
	int32_t cm = 0;
	// CM and BM are optional and follow the pairs: with two BS values and two ranges, pairs fill
	// fields 11 to 14, CM is 15 and BM 16. If they are missing, the settings above still stand.
	if (integer_fields(starts, lengths, count, countfield + 1 + 2 * n, 1, &cm)) {
		// A mode number the command does not list is stored as the value of mode 3 instead of
		// being lost.
		if (c.CM->is_support_mode(cm))
			c.CM->set_mode(cm);
		else
			c.CM->set_mode_value(3, cm);
	}
	int32_t bm = 0;
	if (integer_fields(starts, lengths, count, countfield + 2 + 2 * n, 1, &bm))
		c.BM->set_value(bm);
}

void viewvexor::interpret_XMR(const char *text)
{
	interpret_mr(*this, text, 2);
}

void viewvexor::interpret_XMR2(const char *text)
{
	interpret_mr(*this, text, 4);
}

void viewvexor::interpret_XNR(const char *text)
{
	const char *starts[MAXFIELDS];
	int lengths[MAXFIELDS];
	// 18 fields are the most this report can use: the OE count, four pairs, the ME count and four
	// pairs.
	const int count = split_fields(text, 18, starts, lengths);
	int32_t n = 0;
	if (!integer_fields(starts, lengths, count, 1, 1, &n))
		return;
	n = clamp_ranges(n);
	int32_t oe[2 * cmd_xrangearray::RANGES];
	int32_t m = 0;
	// The ME count sits right behind the OE pairs, so its place depends on n. In "1,100,200,0" OE
	// gets the range 100 to 200 and field 4 says there is no mask region.
	if (!integer_fields(starts, lengths, count, 2, 2 * n, oe) ||
	    !integer_fields(starts, lengths, count, 2 + 2 * n, 1, &m))
		return;
	m = clamp_ranges(m);
	int32_t me[2 * cmd_xrangearray::RANGES];
	if (!integer_fields(starts, lengths, count, 3 + 2 * n, 2 * m, me))
		return;
	int32_t s[cmd_xrangearray::RANGES] = {}, e[cmd_xrangearray::RANGES] = {};
	command.OE->get_range_value(s, e);
	for (int i = 0; i < n; i++) {
		s[i] = oe[2 * i];
		e[i] = oe[2 * i + 1];
	}
	command.OE->set_value(n, s, e);
	// The arrays are reused and must be reloaded here, or OE's positions would end up in the ME
	// ranges that the report does not mention.
	command.ME->get_range_value(s, e);
	if (m == 0) {
		/* No mask region: the first range covers the whole line. */
		int32_t min = 0, max = 0, step = 0;
		command.ME->get_support_position_range(min, max, step);
		command.ME->set_range_value(0, 0, max);
	}
	for (int i = 0; i < m; i++) {
		s[i] = me[2 * i];
		e[i] = me[2 * i + 1];
	}
	command.ME->set_value(m, s, e);
}

namespace {

double clamp_to_range(const xcommand_real *cmd, double x)
{
	double min = 0, max = 0, step = 0;
	cmd->get_support_range(min, max, step);
	// A bound of 0 or less means no bound: with minimum 0 and maximum 50, 60 becomes 50 and 0.1
	// stays.
	if (min > 0 && x < min)
		x = min;
	if (max > 0 && x > max)
		x = max;
	return x;
}

bool real_field(const char *start, int length, double &out)
{
	char buffer[48];
	// The field is not terminated where it ends, so it is copied for strtod; one of 48 characters
	// or more is refused rather than cut.
	if (length <= 0 || length >= (int)sizeof buffer)
		return false;
	memcpy(buffer, start, (size_t)length);
	buffer[length] = '\0';
	char *end = nullptr;
	out = strtod(buffer, &end);
	while (end != nullptr && (*end == ' ' || *end == '\r' || *end == '\n'))
		end++;
	// The whole field must be a number: "12.5" followed by CR passes, "12.5x" does not. strtod
	// also accepts "inf" and "nan", which isfinite turns away.
	return end != buffer && end != nullptr && *end == '\0' && isfinite(out);
}

} // namespace

// Takes three numbers for LS, SS and ET from a TL reply and sets the mode of all three commands
// from the sign of the first. A reply with fewer than three valid numbers changes nothing.
void viewvexor::interpret_XTL(const char *text, int flag)
{
	const char *starts[3];
	int lengths[3];
	if (split_fields(text, 3, starts, lengths) < 3)
		return;
	double r[3];
	for (int i = 0; i < 3; i++) {
		if (!real_field(starts[i], lengths[i], r[i]))
			return;
	}
	// A negative first number selects mode 1, zero mode 2 and a positive one mode 0. With zero
	// there are no values to take, so only the modes change.
	const int mode = r[0] < 0 ? 1 : r[0] == 0 ? 2 : 0;
	command.ET->set_mode(mode);
	command.SS->set_mode(mode);
	command.LS->set_mode(mode);
	if (r[0] == 0)
		return;
	const double ls = clamp_to_range(command.LS, fabs(r[0]));
	const double ss = clamp_to_range(command.SS, fabs(r[1]));
	// The third number is a thousand times what ET holds: 5000 becomes 5 before clamping.
	const double et = clamp_to_range(command.ET, fabs(r[2]) / 1000);
	// The command that exposure_command names (1 ET, 2 SS, 3 LS) keeps its own value rather than
	// the reported one; the other two follow the camera. A nonzero flag makes all three follow.
	const int last = flag ? 0 : exposure_command;
	if (last != 3)
		command.LS->set_value(ls);
	if (last != 2)
		command.SS->set_value(ss);
	if (last != 1)
		command.ET->set_value(et);
}

void viewvexor::interpret_CameraName(const char *name)
{
	if (name == nullptr)
		return;
	const char *dash = strchr(name, '-');
	if (strncmp(name, "K90950", 6) == 0 && dash != nullptr) {
		static const char *const pace[] = { "-501", "-502", "-504", "-505", "-507", nullptr };
		for (const char *const *p = pace; *p != nullptr; p++) {
			// Four characters are compared, so longer names that begin with these variants match
			// too. They replace the default divisor of 2 with 1.
			if (strncmp(dash, *p, 4) == 0) {
				lineunit_divisor = 1;
				m_grabber->set_primarybuffercount(1);
				break;
			}
		}
	}
	const char *cb = command.CB->get_cameravalue();
	int digits = 0;
	if (strncmp(name, "K90950", 6) == 0 || strncmp(name, "K52349", 6) == 0) {
		const char *report = command.get_settings_report();
		const char *comma = strchr(report, ',');
		if (comma != nullptr) {
			// Isolates the second field of the settings report; a number outside 1 to 5 is
			// ignored.
			const char *next = strchr(comma + 1, ',');
			const int n = next != nullptr ? (int)(next - comma - 1) : (int)strlen(comma + 1);
			const int kind = vexortext_decimal(comma + 1, n, nullptr, &digits);
			if (digits && kind >= 1 && kind <= 5)
				sensor_kind = kind;
		}
		// Reads CB through the table alone, replacing what interpret_XCB stored earlier: code 0,
		// taken there as 10 bits, becomes 12 here.
		const int v = vexortext_decimal(cb, (int)strlen(cb), nullptr, &digits);
		if (digits && bits_by_code(v))
			output_bits = bits_by_code(v);
		return;
	}
	if (strncmp(name, "K77048", 6) == 0) {
		const int v = vexortext_decimal(cb, (int)strlen(cb), nullptr, &digits);
		if (digits && bits_by_code(v))
			output_bits = bits_by_code(v);
		return;
	}
	if (command.CAI->is_support('I')) {
		output_bits = command.CAI->get_I();
		return;
	}
	// Four characters must follow the dash, because the third and fourth are read below. A name
	// ending in "-10TC" gives sensor kind 4 and 12 bits.
	if (dash == nullptr || strnlen(dash, 5) < 5)
		return;
	switch (dash[3]) {
	case 'T':
	case 't':
		sensor_kind = 4;
		break;
	case 'F':
	case 'f':
		sensor_kind = 1;
		break;
	case 'E':
	case 'e':
		sensor_kind = 2;
		break;
	case 'S':
		sensor_kind = 3;
		break;
	}
	switch (dash[4]) {
	case 'C':
	case 'c':
		output_bits = 12;
		break;
	case 'A':
	case 'a':
		output_bits = 10;
		break;
	case '8':
		output_bits = 8;
		break;
	}
}

/* Capabilities and attribute helpers. */

int viewvexor::update_capabilities()
{
	uint32_t functions = 0x100000;
	if (command.is_lineratefamily()) {
		functions = 0x108000;
		if (property_value(0x00400440, 0) == 1)
			functions |= 0x8000;
	}
	zelo_property *binning = vexor_property(0x00401110);
	// Binning bits are reported only while the property exists and is readable.
	if (binning != nullptr && (binning->get_attribute() & ZPROP_ATTR_READABLE)) {
		static const struct {
			int factor;
			uint32_t bit;
		} bins[] = { { 2, 0x2 }, { 4, 0x4 }, { 6, 0x1000000 }, { 8, 0x8 }, { 12, 0x2000000 }, { 16, 0x10 },
			     { 32, 0x20 }, { 0, 0 } };
		// The table is needed because bits do not follow the factors in order: 6 and 12 have high
		// bits of their own. Factor 0 ends it.
		for (int i = 0; bins[i].factor != 0; i++) {
			if (binning->is_support(bins[i].factor))
				functions |= bins[i].bit;
		}
	}
	m_capability_functions[0] = functions;
	m_capability_datatype = 2;
	m_capability_bitstype = 1;
	return 1;
}

int viewvexor::setvalue_scanspeed(int speed)
{
	return speed == 1 ? 1 : ZELOERR_OUTOFRANGE;
}

void viewvexor::translate_attributes(zelo_property *prop, const xcommand *cmd)
{
	if (prop == nullptr || cmd == nullptr)
		return;
	// The attribute is built up from zero out of the command's flags: flags 0x03 give 0x30000.
	int a = 0;
	if (cmd->flags & 0x01)
		a |= 0x10000;
	if (cmd->flags & 0x02)
		a |= 0x20000;
	if (cmd->flags & 0x04)
		a |= 0x80000;
	if (cmd->flags & 0x08)
		a |= 0x200000;
	if (cmd->flags & 0x10)
		a |= 0x2000;
	if (cmd->flags & 0x20)
		a |= 0x1000;
	if (cmd->flags2 & XCMD2_ATTR400)
		a |= 0x400;
	prop->set_attribute(a);
}

int viewvexor::make_modearray(array_long &list, int first, int last, int step)
{
	// The list is emptied even when the range is then refused, so old entries do not survive a 0
	// result.
	list.clear();
	if (first > last || step < 1)
		return 0;
	// The counter is wider than int, so stepping past a `last` near INT_MAX cannot overflow. First
	// 2, last 9, step 3 gives 2, 5, 8.
	for (long long v = first; v <= last; v += step)
		list.append((int)v);
	return 1;
}

/* Properties. */

zelo_property *viewvexor::vexor_property(int id)
{
	const PROPERTYDEF *d = find_propertydef(id);
	// A definition whose id equals the requested one with its low four bits cleared is final, even
	// if its slot is invalid. Otherwise the property arrays are searched, and the first definition
	// serves as the last resort.
	if (d != nullptr && d->id == (id & ~0xF))
		return d->slot >= 0 && d->slot < VIEWBASE_PROPERTYSLOTS ? m_workprop[d->slot] : nullptr;
	for (const PROPERTYARRAYDEF *a = propertyarrays; a->format != nullptr; a++) {
		if (a->step <= 0 || id < a->firstid)
			continue;
		const int i = (id - a->firstid) / a->step;
		// The division rounds down, so the id is computed back to reject values between elements:
		// with first id 100 and step 4, id 109 gives index 2, which is 108 and no match.
		if (i < a->count && a->firstid + i * a->step == id) {
			const int slot = a->firstslot + i;
			return slot >= 0 && slot < VIEWBASE_PROPERTYSLOTS ? m_workprop[slot] : nullptr;
		}
	}
	return d != nullptr && d->slot >= 0 && d->slot < VIEWBASE_PROPERTYSLOTS ? m_workprop[d->slot] : nullptr;
}

int viewvexor::is_property_readable(int id)
{
	zelo_property *p = vexor_property(id);
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) != 0;
}

double viewvexor::property_value(int id, double fallback)
{
	zelo_property *p = vexor_property(id);
	// A missing property and an unreadable one both give the fallback, so callers choose it to
	// mean "not available".
	if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_READABLE))
		return fallback;
	return p->get_value(0);
}

void viewvexor::store_property(int id, double value, int channel)
{
	zelo_property *p = vexor_property(id);
	// Properties this view does not have are passed over silently.
	if (p != nullptr)
		update_property_value(p, channel, value);
}
