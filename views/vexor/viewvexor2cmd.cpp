/*
 * viewvexor2cmd: discovery of a gen-2 camera on the grabber's serial line,
 * construction and the initialisation slots (start-up checks, the initial
 * inquiries, the model setup, the device strings and the sensor layout).
 */
#include "viewvexor2cmd.h"

#include <stdio.h>
#include <string.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "qRegistry.h"
#include "registeredcommand.h"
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
	INTERFACE_BITS = 0x333F00,
};

const char VENDOR[] = "Tarnoweli";

// Text that is too long is cut, and the result is always terminated. size must be the real size of
// dst and above 0.
void copy_text(char *dst, int size, const char *src)
{
	snprintf(dst, (size_t)size, "%s", src);
}

/* A reply that filled the buffer was cut before its end: no answer. */
bool whole_reply(int r, int size)
{
	return r < size - 1;
}

bool refused(const char *reply)
{
	return reply[0] == XCMD_NAK;
}

/* "CT" with its repetitions on the current port: 1 when accepted. */
int probe_CT(grabbase3 *grabber, char *reply, int size)
{
	reply[0] = '\0';
	int r = sendrecvcomm(grabber, PROBE_TIMEOUT_MS, reply, size, "CT\r");
	if (r >= 0 && !refused(reply))
		return whole_reply(r, size);
	// Only a failed read or a timeout earns another try; any other error means this port cannot
	// answer.
	if (r < 0 && r != ZELOERR_FAILREADCAMERA && r != ZELOERR_TIMEOUT)
		return 0;
	reply[0] = '\0';
	// The second try follows a refusal as well as a lost reply. A third is sent only when the
	// second was refused too, so a port sees at most three commands.
	r = sendrecvcomm(grabber, PROBE_TIMEOUT_MS, reply, size, "CT\r");
	if (r < 0)
		return 0;
	if (refused(reply)) {
		reply[0] = '\0';
		r = sendrecvcomm(grabber, PROBE_TIMEOUT_MS, reply, size, "CT\r");
		if (r < 0 || refused(reply))
			return 0;
	}
	return whole_reply(r, size);
}

} // namespace

/* Discovery. */

int vexor2_requested_apiversion(qRegistry &registry)
{
	int v = registry.getLong(nullptr, "enable.property2", g_minimum_support_apiver);
	// A stored 0 still yields the default unless disable.property2 is set as well; only the two
	// together return 0.
	if (v == 0 && registry.getLong(nullptr, "disable.property2", 0) == 0)
		v = g_minimum_support_apiver;
	return v;
}

// Identifies the camera in stages: the grabber's own strings, then the serial line, then overrides
// from the registry, and last the model lookup. Returns 0 when a stage cannot deliver, and info
// may then hold partial text, so callers should use it only after a 1.
int inquire_cameramodel_vexor2(qRegistry &registry, grabbase3 *grabber, int apiversion, VIEWSTRINGINFO &info)
{
	memset(info.model, 0, sizeof info.model);
	memset(info.version, 0, sizeof info.version);
	const int m = grabber->getstring(0x04000104, info.model, sizeof info.model);
	const int v = grabber->getstring(0x04000105, info.version, sizeof info.version);
	info.model[sizeof info.model - 1] = '\0';
	info.version[sizeof info.version - 1] = '\0';
	// Both strings are needed. If either is missing, both are dropped so that a model from the
	// grabber is not paired with a version from the camera.
	if (!(m > 0 && v > 0 && info.model[0] != '\0' && info.version[0] != '\0')) {
		memset(info.model, 0, sizeof info.model);
		memset(info.version, 0, sizeof info.version);
		char reply[REPLY_BYTES];
		for (int port = 0;; port++) {
			// Port 0 is probed even when selecting it fails; the first later port that cannot be
			// selected ends the search.
			if (grabber->set_commportindex(port) <= 0 && port > 0)
				return 0;
			if (grabber->setupcomm("384,n,8,1") < 0)
				continue;
			grabber->settimeoutcomm(PROBE_LINE_TIMEOUT_MS);
			if (probe_CT(grabber, reply, sizeof reply))
				break;
		}
		copy_text(info.model, sizeof info.model, reply);
		// On the serial path, levels up to 309 other than 1 stop here: 300 fails, while 1 and 310
		// go on to the version.
		if (apiversion <= 309 && apiversion != 1)
			return 0;
		reply[0] = '\0';
		const int r = sendrecvcomm(grabber, 0, reply, sizeof reply, "RR\r");
		if (r < 0 || refused(reply) || !whole_reply(r, sizeof reply))
			return 0;
		copy_text(info.version, sizeof info.version, reply);
	}

	/* Both texts come from the camera: the section is built only from
	 * texts that can name one. */
	char section[256];
	if (vexor_camera_section(section, sizeof section, info.model, info.version)) {
		char fake[FAKE_BYTES];
		memset(fake, 0, sizeof fake);
		registry.getString(section, "fake.model", fake, sizeof fake, "");
		fake[sizeof fake - 1] = '\0';
		// An override needs at least two characters; an empty or one-character entry leaves the
		// camera's text in place.
		if (strlen(fake) > 1)
			copy_text(info.model, sizeof info.model, fake);
		memset(fake, 0, sizeof fake);
		registry.getString(section, "fake.cameraversion", fake, sizeof fake, "");
		fake[sizeof fake - 1] = '\0';
		if (strlen(fake) > 1)
			copy_text(info.version, sizeof info.version, fake);
	}

	CAMERAMODEL model = 0;
	int variant = 0;
	// The lookup sees the overridden texts, so an override can change which camera model the view
	// is built for.
	if (!get_vexortype2(info.model, info.version, model, variant))
		return 0;
	info.cameramodel = model;
	info.viewflags = variant;
	return 1;
}

// Returns a fully initialised view that the caller must delete, or nullptr. The grabber is not
// deleted here on any path.
viewbase *query_and_new_viewvexor2(const char *regpath, const CAMERA_REGPARAM *params, grabbase3 *grabber)
{
	if (grabber == nullptr)
		return nullptr;
	GRABSPEC spec;
	memset(&spec, 0, sizeof spec);
	grabber->get_grabspec(&spec, sizeof spec);
	// The serial probe is tried only on a grabber that reports at least one of the interface bits.
	if (!(spec.word[0] & INTERFACE_BITS))
		return nullptr;
	qRegistry registry(regpath, 0);
	grabber->set_recoverytime_for_recvcomm(PROBE_RECOVERY_MS);
	const int apiversion = vexor2_requested_apiversion(registry);
	VIEWSTRINGINFO info;
	memset(&info, 0, sizeof info);
	if (!inquire_cameramodel_vexor2(registry, grabber, apiversion, info))
		return nullptr;
	// The "preopen" commands go out once the camera is known and before the view exists, so they
	// precede its own initial inquiries.
	submit_registered_command(registry, "preopen", grabber, info, "");

	viewvexor2cmd *view = new viewvexor2cmd;
	// A level given by the caller replaces the one from the registry, but the probe above has
	// already used the registry's.
	const int level = params != nullptr ? params->property_apilevel : apiversion;
	// The second step runs only after the first succeeded. If either fails, the half-built view is
	// deleted below.
	if (view->initialize(grabber, nullptr) > 0 && view->initialize_vexor2(regpath, params, info, level, "") > 0)
		return view;
	delete view;
	return nullptr;
}

/* Construction. */

viewvexor2cmd::viewvexor2cmd()
	: cmd_suffix(), command_table(), temperature_protected(0), model_text(),
	  m_str_bus(), m_str_driver(), m_str_cameraid(), m_str_model(), m_str_version(), m_lastSR(-1), m_qfstale_from_poll(0)
{
}

viewvexor2cmd::~viewvexor2cmd()
{
	/* The polling thread calls into this view: it ends before the view's
	 * own parts go. */
	stop_calibstatus_thread();
}

/* Initialisation slots. */

int viewvexor2cmd::preinitialize(int variant)
{
	// Sets temperature_protected, which initial_inquire and initial_string depend on, so this slot
	// has to run before them. An inquiry that fails here stops the initialisation.
	if (variant & VEXOR2_INQUIRY_TEMPPROTECT) {
		VEXOR_VIEWERR err = { 1 };
		if (!inquire_vexorcmd(err, command_table.RW))
			return 0;
		mark_inquired(command_table.RW);
		// WF is asked only when RW reads 1, and only a WF of 2 turns the protected state on.
		if (vexortext_decimal(command_table.RW->get_text()) == 1) {
			if (!inquire_vexorcmd(err, command_table.WF))
				return 0;
			if (vexortext_decimal(command_table.WF->get_text()) == 2)
				temperature_protected = 1;
		}
	}
	command_table.GM->set_defaultvalue_to_allparameter();
	command_table.DC->set_defaultvalue_to_allparameter();
	return 1;
}

int viewvexor2cmd::initial_inquire(int variant)
{
	// Inquiry results are not checked: a camera that leaves one of these commands unanswered still
	// starts.
	VEXOR_VIEWERR err = { 1 };
	xcommand2 *normal[] = { command_table.CT,    command_table.RR,    command_table.NS,
				command_table.CAI_T, command_table.CAI_I, command_table.CAI_H,
				command_table.CAI_V, command_table.CAI_B, nullptr };
	xcommand2 *const *list = normal;
	xcommand2 *protectedlist[] = { command_table.CAI_T, nullptr };
	// In the protected state just the model text is asked for here. VER and NS follow in the tail
	// list, where NS appears only because this shorter list leaves it out.
	if (temperature_protected)
		list = protectedlist;
	for (; *list != nullptr; list++) {
		inquire_vexorcmd(err, *list);
		mark_inquired(*list);
	}
	xcommand2 *tail[] = { (variant & VEXOR2_INQUIRY_CAIN) ? command_table.CAI_N : nullptr, command_table.VER,
			      temperature_protected ? command_table.NS : nullptr };
	for (xcommand2 *cmd : tail) {
		if (cmd == nullptr)
			continue;
		inquire_vexorcmd(err, cmd);
		mark_inquired(cmd);
	}
	return 1;
}

int viewvexor2cmd::initial_setup(const char *model, const char *version, CAMERAMODEL model_number, int variant)
{
	/* The model text is the "?CAI T" reply; a camera that did not give one
	 * keeps the text it was identified by. */
	copy_text(model_text, sizeof model_text, command_table.CAI_T->get_text());
	if (model_text[0] == '\0')
		copy_text(model_text, sizeof model_text, model);
	// The result is kept and returned at the end, so the grabber is set up even when the command
	// table reports a failure.
	const int r = command_table.initial_setup(model_text, version, model_number, variant);
	grabbase3 *grabber = m_grabber;
	grabber->trust_datavalid_signal(1);
	GRABSPEC spec;
	memset(&spec, 0, sizeof spec);
	grabber->get_grabspec(&spec, sizeof spec);
	// The top byte of the first word selects this setup: 0x01xxxxxx enables the pipeline event,
	// other values skip it.
	if ((spec.word[0] >> 24) == 0x01)
		grabber->gige_setup_pipelineevent(1);
	return r;
}

// Uses model_text from initial_setup and the NS and VER replies from initial_inquire, so it
// belongs after both.
int viewvexor2cmd::initial_string()
{
	grabbase3 *grabber = m_grabber;
	memset(m_str_bus, 0, sizeof m_str_bus);
	memset(m_str_driver, 0, sizeof m_str_driver);
	grabber->getstring(0x04000101, m_str_bus, sizeof m_str_bus);
	grabber->getstring(0x04000106, m_str_driver, sizeof m_str_driver);
	m_str_bus[sizeof m_str_bus - 1] = '\0';
	m_str_driver[sizeof m_str_driver - 1] = '\0';
	// The serial number shown in the protected state is a fixed text, not the camera's reply.
	if (temperature_protected)
		copy_text(m_str_cameraid, sizeof m_str_cameraid, "S/N: 00000");
	else
		snprintf(m_str_cameraid, sizeof m_str_cameraid, "S/N: %s", command_table.NS->get_text());
	copy_text(m_str_model, sizeof m_str_model, model_text);
	copy_text(m_str_version, sizeof m_str_version, command_table.VER->get_text());
	// The table keeps pointers, not copies. The buffers are members of this view, so the strings
	// last as long as the view does.
	m_idstr[IDSTR_BUS] = m_str_bus;
	m_idstr[IDSTR_CAMERAID] = m_str_cameraid;
	m_idstr[IDSTR_VENDOR] = VENDOR;
	m_idstr[IDSTR_MODEL] = m_str_model;
	m_idstr[IDSTR_CAMERAVERSION] = m_str_version;
	m_idstr[IDSTR_DRIVERVERSION] = m_str_driver;
	initialize_cameraspec_from_modelname();
	return 1;
}

int viewvexor2cmd::initial_sensorinfo()
{
	VEXOR2_COMMAND &t = command_table;
	// A maximum frame height of 0 means there is no range to narrow, so the grabber and the footer
	// are not consulted.
	if (t.frameheight_max != 0) {
		streamtype st;
		get_cameraoutput_type(st, 0);
		const int code = (int)st.value;
		int bytes = ((code & 0x7F) + 7) / 8;
		switch (code & 0xFC80) {
		case 0x8000: case 0x8800: case 0x9000: case 0x9800: case 0xE000: case 0xE400:
		case 0xE800: case 0xEC00: case 0xF000: case 0xF400: case 0xF800: case 0xFC00:
			bytes *= 3;
			break;
		default:
			break;
		}
		int rowbytes;
		if (code == 0x4000 || code == 0x4400 || code == 0x7000 || code == 0x7400)
			rowbytes = bytes * t.horzpixelcount / 2;
		else if (st.packedoutput)
			rowbytes = (t.horzpixelcount / 2) * 3;
		else
			rowbytes = bytes * t.horzpixelcount;
		/* A grabber that does not limit the line counts leaves the model's
		 * own: none of them would be a line count of 0. */
		GRABLINEUNIT unit = { t.frameheight_min, t.frameheight_max, t.frameheight_step, rowbytes };
		if (m_grabber->inquiry_grablineunit(unit)) {
			// The grabber's minimum and step replace the model's, but its maximum can only lower
			// the model's.
			t.frameheight_min = unit.min;
			t.frameheight_step = unit.step;
			if (unit.max < t.frameheight_max)
				t.frameheight_max = unit.max;
		}
		int footer = 0;
		getvalue_zelofooter_byteperframe(footer, 0);
		// The footer takes whole lines out of the largest frame. A footer of 5000 bytes on rows of
		// 4096 needs two lines, so the maximum drops by two steps.
		if (footer > 0 && rowbytes > 0)
			t.frameheight_max -= ((footer + rowbytes - 1) / rowbytes) * t.frameheight_step;
	}

	if (present(t.PY)) {
		/* The camera's count is used only where the 8-block layout holds
		 * it; otherwise no block is described. */
		const int n = t.PY->get_sensorcount();
		if (n >= 1 && n <= SENSORBLOCKS) {
			VEXOR_VIEWERR err = { 1 };
			cmd2_xZigzag *per[] = { t.PS, t.PL, t.PY, t.PO };
			for (int i = 0; i < n; i++)
				for (cmd2_xZigzag *c : per) {
					// Each command answers for one block at a time, so the block has to be
					// selected before its inquiry.
					c->set_targetsensorindex(i);
					inquire_vexorcmd(err, c);
				}
			sensorblock_count = n;
			// The sensor width is shared equally among the blocks: 4096 pixels over 4 blocks gives
			// 1024 each.
			sensorblock_width = t.horzpixelcount / n;
			sensorblock_height = t.vertpixelcount;
			// Negative line offsets are shifted up together so that the lowest becomes 0: -2 and 0
			// become 0 and 2. Offsets that are already 0 or more stay unchanged.
			int32_t lowest = 0xFFFF;
			for (int i = 0; i < n; i++) {
				sensorblock_layout[i] = { t.PS->get_value(i), t.PL->get_value(i), t.PY->get_value(i),
							  t.PO->get_value(i) };
				if (sensorblock_layout[i].line_offset < lowest)
					lowest = sensorblock_layout[i].line_offset;
			}
			if (lowest < 0)
				for (int i = 0; i < n; i++)
					sensorblock_layout[i].line_offset -= lowest;
		} else {
			// A count of 0 makes update_properties_imageinformation skip the block properties.
			sensorblock_count = 0;
			sensorblock_width = 0;
			sensorblock_height = 0;
		}
	}

	if (present(t.FC)) {
		int32_t min = 0, max = 0, step = 0, def = 0;
		t.CL->get_support_range(0, min, max, step, def);
		// FC is pointed at the entry just past CL's highest value, and is inquired only if it
		// accepts that index.
		if (t.FC->set_targettableindex(max + 1) > 0) {
			VEXOR_VIEWERR err = { 1 };
			inquire_vexorcmd(err, t.FC);
		}
	}

	switch (m_info.cameramodel) {
	case 290: case 291: case 293: case 294: case 295: case 298:
		m_storedsensormode = 4;
		break;
	default:
		m_storedsensormode = 3;
		break;
	}
	return 1;
}

// The OEM flag is only ever set here: a mode without that bit leaves an earlier setting in place,
// and the other bits are ignored.
int viewvexor2cmd::set_viewoem_mode(int mode)
{
	if (mode & 0x1000000)
		command_table.featureflags |= VEXOR2_FEATURE_OEM;
	return 1;
}

int viewvexor2cmd::get_cameraoutput_type(streamtype &st, int)
{
	st = command_table.get_streamtype();
	/* 12-bit output goes packed when the grabber's link carries more than
	 * the camera's pixel rate but not twice it. */
	const uint32_t kind = (uint32_t)st.value;
	const uint32_t geometry = kind & 0xFF0000;
	const uint32_t layout = kind & 0x300;
	// Repacking is considered only for these four geometries and for 12-bit data, given either by
	// the layout bits or by a depth of 12 without a layout.
	if ((geometry == 0x200000 || geometry == 0x240000 || geometry == 0x280000 || geometry == 0x2C0000) &&
	    (layout == 0x200 || (layout == 0 && (kind & 0x7F) == 12))) {
		const double r = command_table.maxpixelrate;
		const double g = 0.8 * (double)(uint32_t)m_grabspec.word[9];
		// With word[9] = 1000, g is 800. A pixel rate of 500 lies below 800, and 800 is below
		// 1000, so the output is packed. A rate of 300 leaves more than twice the room and stays
		// unpacked, as does an unknown rate of 0.
		if (r > 0 && r < g && g < 2 * r)
			st.value = (streamtype_value)((kind & ~0xFF80u) | 0x3000);
	}
	return 1;
}

int viewvexor2cmd::get_output_cameraaddress(CAMERAADDRESS &address) const
{
	return command_table.get_output_cameraaddress(address);
}

int viewvexor2cmd::get_output_cameraaddressunit(CAMERAADDRESSUNIT &unit, int vertunit) const
{
	command_table.get_output_cameraaddressunit(unit, vertunit);
	return 1;
}

// Only orientation 2 can be done by the camera, and only when it has the DV command. get_grabarea
// relies on this answer when it chooses between the base and the view's sub-array properties.
bool viewvexor2cmd::is_camera_support_orientation(int orientation) const
{
	return orientation == 2 && present(command_table.DV);
}
