/*
 * Detection of a TAVO camera on a grabber's serial line: the model and
 * version texts from the grabber or from the camera ("?CAI T", "?VER" at
 * 38400 or 9600 baud), the registry's replacements and mapping, the model
 * table, the registered texts, and the view. Also the view for the
 * configured fake camera, the factories of the discovery's table and the
 * inquiry of a camera on a plain serial port.
 */
#include "viewtavo.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "portbase3.h"
#include "qMisc.h"
#include "qRegistry.h"
#include "registeredcommand.h"
#include "tavofactories.h"
#include "viewfactory.h"
#include "zeloerr.h"
#include "zeloinitoption.h"

namespace {

enum {
	TEXT_BYTES = 64,
	MODEL_CHARS = 127,
	VERSION_CHARS = 63,
	NAK = 0x15,
	ZELO_IDSTR_MODEL_ = 0x04000104,
	ZELO_IDSTR_CAMERAVERSION_ = 0x04000105,
	ZELO_IDSTR_CAMERAID_ = 0x04000102,
	PORT_ATTEMPTS_MAX = 16,	// serial ports asked at most (a grabber answers 0 past its last)
	CODE_TWOPORT = 77,	// K7495-900: one camera head per port
	CODE_SLAVE = 84,	// served with the grabber's slave grabber opened beside it
};

const char CAI_T[] = "CAI T ";

int begins_nocase(const char *text, const char *head)
{
	return strncasecmp(text, head, strlen(head)) == 0;
}

int ends_with(const char *text, const char *tail)
{
	const size_t n = strlen(text), t = strlen(tail);
	return t > 0 && n >= t && strcmp(text + n - t, tail) == 0;
}

/* One exchange of a detection text; the reply is empty on failure. */
int ask(grabbase3 *grabber, int timeout, char *reply, const char *text, const char *suffix)
{
	reply[0] = '\0';
	const int r = sendrecvcomm(grabber, timeout, reply, TEXT_BYTES, "%s%s\r", text, suffix);
	if (r < 0)
		reply[0] = '\0';
	return r;
}

/* Reads one more reply line without sending. */
int read_line(grabbase3 *grabber, int timeout, char *reply)
{
	reply[0] = '\0';
	grabber->settimeoutcomm(timeout);
	return sendrecvcomm(grabber, 0, reply, TEXT_BYTES, nullptr);
}

/* src cut to size - 1 characters, without the port suffix it ends with. */
void take_text(char *dst, size_t size, const char *src, const char *suffix)
{
	const size_t n = strnlen(src, size - 1);
	memcpy(dst, src, n);
	dst[n] = '\0';
	if (suffix != nullptr && suffix[0] != '\0' && ends_with(dst, suffix))
		dst[strlen(dst) - strlen(suffix)] = '\0';
}

/* The early models that need the stop sequence before they answer. */
const char *const stopsequence_exceptions[] = {
	"K1946-8", "K1946-52-", "K1946-20-24WDS", "K1946-20-26WDS", "K1946-22-46F", "K1946-41S-026515",
	"K1946-41S-05R036", "K1946-41SF-08Z050", "K1946-41SF-09C355", "K1946-51-24WDS-08Z058",
	"K1946-51-26WDS-08Z058", "K1946-22-26WDS", nullptr,
};

/* What the camera answered: the model after "CAI T ", or a camera that
 * answered without identifying itself. */
enum inquiry { INQUIRY_NONE, INQUIRY_MODEL, INQUIRY_UNIDENTIFIED, INQUIRY_REFUSED };

/* Step 3 of the detection on the current port: "?CAI T" at 38400 (when
 * allowed) and at 9600 baud. */
inquiry ask_model(grabbase3 *grabber, int options, const char *suffix, char *reply)
{
	if (options & 0x2) {
		if (grabber->setupcomm("384,n,8,1") >= 0) {
			grabber->settimeoutcomm(1000);
			int r = ask(grabber, 300, reply, "?CAI T", suffix);
			if (r < 0 || begins_nocase(reply, "E3") || begins_nocase(reply, "E5") || reply[0] == NAK)
				r = ask(grabber, 1000, reply, "?CAI T", suffix);
			if (r >= 0 && begins_nocase(reply, CAI_T))
				return INQUIRY_MODEL;
		}
	}
	grabber->cancel_recvcomm();
	if (grabber->setupcomm("96,n,8,1") < 0)
		return INQUIRY_NONE;
	int r = ask(grabber, 1000, reply, "?CAI T", suffix);
	if (r == ZELOERR_TIMEOUT)
		r = ask(grabber, 500, reply, "?CAI T", suffix);
	if (r < 0)
		return INQUIRY_NONE;
	if (begins_nocase(reply, CAI_T))
		return INQUIRY_MODEL;
	grabber->cancel_recvcomm();
	r = ask(grabber, 1000, reply, "?CAI T", suffix);
	if (r >= 0 && begins_nocase(reply, CAI_T))
		return INQUIRY_MODEL;
	if (strcmp(reply, "E17") == 0 || strcmp(reply, "E27") == 0)
		return INQUIRY_REFUSED;
	return INQUIRY_UNIDENTIFIED;
}

} // namespace

int is_multigrab_secondport(const char *model)
{
	if (model == nullptr)
		return 0;
	const size_t n = strlen(model);
	return n > 2 && strcmp(model + n - 2, "#2") == 0 ? 1 : 0;
}

int get_tavo_regoption(qRegistry &registry, const char *section)
{
	int options = registry.getLong(section, "disable.38400bps", 0) != 0 ? 1 : 3;
	int level = registry.getLong(nullptr, "enable.property2", g_minimum_support_apiver);
	if (level == 0 && registry.getLong(nullptr, "disable.property2", 0) == 0)
		level = g_minimum_support_apiver;
	if (registry.getLong(nullptr, "disable.property2", 0) != 0 || registry.getLong(section, "disable.property2", 0) != 0)
		options |= 0x8;
	if (level > 309 || level == 1)
		options |= 0x4;
	return options;
}

int inquire_cameramodel_tavo(qRegistry &registry, grabbase3 *grabber, VIEWSTRINGINFO &info, const char *suffix)
{
	if (suffix == nullptr)
		suffix = "";
	int options = get_tavo_regoption(registry, nullptr);
	int legacy = 1;
	if (grabber->get_legacymodulesupport(legacy) >= 0 && legacy == 0)
		options |= 0x4;
	GRABSPEC spec;
	memset(&spec, 0, sizeof(spec));
	grabber->get_grabspec(&spec, sizeof(spec));
	if ((spec.word[0] >> 24) != 1 && (spec.word[0] & 0x3) != 0)
		options &= ~0x2;

	char model[MODEL_CHARS + 1] = {};
	char version[VERSION_CHARS + 1] = {};
	if (grabber->getstring(ZELO_IDSTR_MODEL_, model, sizeof(model)) > 0 &&
	    grabber->getstring(ZELO_IDSTR_CAMERAVERSION_, version, sizeof(version)) > 0) {
		model[MODEL_CHARS] = '\0';
		version[VERSION_CHARS] = '\0';
	} else {
		char reply[TEXT_BYTES];
		inquiry found = INQUIRY_NONE;
		for (int index = 0; index < PORT_ATTEMPTS_MAX && found == INQUIRY_NONE; index++) {
			if (grabber->set_commportindex(index) == 0 && index > 0)
				return 0;
			found = ask_model(grabber, options, suffix, reply);
		}
		if (found == INQUIRY_NONE || found == INQUIRY_REFUSED)
			return 0;

		int stopsequence = found == INQUIRY_UNIDENTIFIED;
		if (found == INQUIRY_MODEL) {
			const char *m = reply + strlen(CAI_T);
			if (begins_nocase(m, "K1946-50-22")) {
				grabber->cancel_recvcomm();
				char ignored[TEXT_BYTES];
				ask(grabber, 0, ignored, "CAN", suffix);
				ask(grabber, 0, ignored, "RSE N", suffix);
				grabber->cancel_recvcomm();
			} else if (begins_nocase(m, "K8125-1")) {
				stopsequence = 1;
			} else if (begins_nocase(m, "K1946")) {
				stopsequence = 1;
				for (int i = 0; stopsequence_exceptions[i] != nullptr; i++) {
					if (begins_nocase(m, stopsequence_exceptions[i]))
						stopsequence = 0;
				}
			}
		}
		if (stopsequence) {
			grabber->cancel_recvcomm();
			char answer[TEXT_BYTES];
			ask(grabber, 0, answer, "CAN", suffix);
			if (strcmp(answer, "CAN") == 0) {
				char line[TEXT_BYTES];
				if (read_line(grabber, 200, line) >= 0 && ask(grabber, 200, line, "RSE N", suffix) == 0)
					return 0;
				if (found == INQUIRY_UNIDENTIFIED)
					snprintf(reply, sizeof(reply), "%sK1946-00", CAI_T);
			} else {
				if (!reset_camera_until_coming_to_consciousness(grabber, suffix))
					return 0;
				if (ask(grabber, 0, reply, "?CAI T", suffix) < 0 || !begins_nocase(reply, CAI_T))
					return 0;
			}
		}
		take_text(model, sizeof(model), reply + strlen(CAI_T), suffix);
		if (!is_use_zelo30(model, 0, options))
			return 0;

		if (is_multigrab_secondport(model)) {
			snprintf(version, sizeof(version), "0000");
		} else {
			ask(grabber, 0, reply, "?VER", suffix);
			if (!begins_nocase(reply, "VER ")) {
				if (!viewbase_match_modelpattern("K5101-*", model) ||
				    !reset_camera_until_coming_to_consciousness(grabber, suffix))
					return 0;
				ask(grabber, 0, reply, "?VER", suffix);
				if (!begins_nocase(reply, "VER "))
					return 0;
			}
			take_text(version, sizeof(version), reply + 4, suffix);
		}
	}

	/* The settings may replace the texts and map the model. The model's
	 * section is named only by a plain model text. */
	char section[96];
	if (registry_camera_section(section, sizeof(section), model)) {
		char value[MODEL_CHARS + 1] = {};
		if (registry.getString(section, "fake.model", value, sizeof(value), "") > 1)
			take_text(model, sizeof(model), value, nullptr);
		value[0] = '\0';
		if (registry.getString(section, "fake.cameraversion", value, sizeof(value), "") > 1)
			take_text(version, sizeof(version), value, nullptr);
	}
	char name[MODEL_CHARS + 1];
	snprintf(name, sizeof(name), "%s", model);
	if (registry.getLong("mapping.camera.model", "enable", 0) > 0)
		registry.getString("mapping.camera.model", model, name, sizeof(name), model);
	if (name[0] == '\0')
		return 0;

	CAMERAMODEL code = 0;
	int flags = 0;
	if (!get_tavotype(name, version, code, flags))
		return 0;
	memset(&info, 0, sizeof(info));
	snprintf(info.model, sizeof(info.model), "%s", model);
	snprintf(info.version, sizeof(info.version), "%s", version);
	if (flags & 0x10000000) {
		char reply[TEXT_BYTES];
		ask(grabber, 0, reply, "?ORG", suffix);
		if (!begins_nocase(reply, "ORG "))
			return 0;
		snprintf(info.orgmodel, sizeof(info.orgmodel), "%s", reply + 4);
		if (!get_tavotype(info.orgmodel, version, code, flags))
			return 0;
	}
	info.cameramodel = code;
	info.viewflags = flags;
	submit_registered_command(registry, "preopen", grabber, info, suffix);
	return 1;
}

namespace {

viewtavo *make_view(const CAMERA_REGPARAM &settings, const VIEWSTRINGINFO &info, grabbase3 *grabber,
		    grabbase3 *second, const char *suffix)
{
	viewtavo *view = new viewtavo;
	if (!view->initialize(grabber, second) || !view->initialize_tavo(settings, info, suffix)) {
		delete view;
		return nullptr;
	}
	return view;
}

} // namespace

viewtavo *query_and_new_viewtavo(const char *section, const CAMERA_REGPARAM &settings, grabbase3 *grabber,
				 grabbase3 *second)
{
	if (grabber == nullptr)
		return nullptr;
	VIEWSTRINGINFO info;
	memset(&info, 0, sizeof(info));
	qRegistry registry(section, 0);

	GRABSPEC spec;
	memset(&spec, 0, sizeof(spec));
	grabber->get_grabspec(&spec, sizeof(spec));
	char cameraid[129] = {};
	grabber->getstring(ZELO_IDSTR_CAMERAID_, cameraid, 128);
	if (spec.word[0] & 0x3) {
		if (strncmp(cameraid, "COM", 3) == 0)
			grabber->set_recoverytime_for_recvcomm(300);
		if (second == nullptr && grabber->is_used_as_selectormode())
			return nullptr;
	}

	if (!inquire_cameramodel_tavo(registry, second != nullptr ? second : grabber, info, ""))
		return nullptr;

	switch (info.cameramodel) {
	case CODE_SLAVE: {
		if (grabber->get_slave_type() & 0x1)
			return nullptr;
		grabbase3 *slave = grabber->get_slave_grabbase(1, 0);
		if (slave == nullptr || slave->initializeslave() < 0)
			return nullptr;
		slave->set_openstatus(3);
		slave->set_nouse_port(1);
		break;
	}
	case CODE_TWOPORT:
		/* A camera of two heads behind one line: what its device would be
		 * made of is not settled, so it gets none, and nothing is sent on
		 * its ports or done to the slave grabber. */
		return nullptr;
	default:
		break;
	}
	return make_view(settings, info, grabber, second, nullptr);
}

viewtavo *new_fake_viewtavo(const char *, const CAMERA_REGPARAM &settings, VIEWSTRINGINFO identity, grabbase3 *grabber)
{
	if (grabber == nullptr)
		return nullptr;
	return make_view(settings, identity, grabber, nullptr, nullptr);
}

/*
 * The factories of the discovery's table.
 */

viewbase *new_viewtavo_by_factory(const VIEWFACTORY_ARGS &args)
{
	CAMERA_REGPARAM settings;
	if (args.settings != nullptr)
		settings = *args.settings;
	else
		clear_camera_regparam(settings);
	return query_and_new_viewtavo(args.sectionpath, settings, args.grabber, args.port);
}

viewbase *new_fake_viewtavo_by_factory(const VIEWFACTORY_ARGS &args)
{
	CAMERA_REGPARAM settings;
	if (args.settings != nullptr)
		settings = *args.settings;
	else
		clear_camera_regparam(settings);
	VIEWSTRINGINFO identity;
	memset(&identity, 0, sizeof(identity));
	if (args.identity != nullptr) {
		memcpy(identity.model, args.identity->model, sizeof(identity.model));
		memcpy(identity.version, args.identity->version, sizeof(identity.version));
		identity.cameramodel = args.identity->id;
	}
	return new_fake_viewtavo(args.sectionpath, settings, identity, args.grabber);
}

/*
 * A camera on a plain serial port.
 */

int sendrecv(portbase3 *port, int timeout_ms, char *reply, int size, const char *text)
{
	if (port == nullptr || reply == nullptr || size < 2 || text == nullptr)
		return 0;
	reply[0] = '\0';
	port->send(text, (int)strlen(text));
	port->set_timeout(timeout_ms);
	int r = port->wait_recv();
	if (r == ZELOERR_INVALIDPARAM) {
		qMisc::sleep(100);
		r = port->wait_recv();
	}
	if (r < 0)
		return 0;
	/* Pieces until the carriage return, never past the buffer; a port that
	 * stops delivering ends the read (the wait has the time-out). */
	int held = 0;
	for (;;) {
		const int got = port->recv(reply + held, size - 1 - held);
		if (got <= 0)
			break;
		held += got < size - 1 - held ? got : size - 1 - held;
		reply[held] = '\0';
		if (memchr(reply, '\r', (size_t)held) != nullptr || held >= size - 1)
			break;
		if (port->wait_recv() < 0)
			break;
	}
	reply[held] = '\0';
	return held > 0 ? 1 : 0;
}

int open_port_if_necessary(portbase3 *port, char *model, int, int options, int flag)
{
	if (port == nullptr || model == nullptr || port->open() < 0)
		return 0;
	char reply[TEXT_BYTES];
	auto take = [&](int served_flag) {
		if (!begins_nocase(reply, CAI_T))
			return 0;
		char *cr = strchr(reply, '\r');
		if (cr != nullptr)
			*cr = '\0';
		snprintf(model, MODEL_CHARS + 1, "%s", reply + strlen(CAI_T));
		return is_use_zelo30(model, served_flag, options);
	};
	if (options & 0x2) {
		port->setupA("384,n,8,1");
		sendrecv(port, 100, reply, sizeof(reply), "?CAI T\r");
		if (!begins_nocase(reply, CAI_T))
			sendrecv(port, 100, reply, sizeof(reply), "?CAI T\r");
		if (begins_nocase(reply, CAI_T))
			return take(0);
	}
	port->setupA("96,n,8,1");
	sendrecv(port, 700, reply, sizeof(reply), "?CAI T\r");
	if (!begins_nocase(reply, CAI_T)) {
		sendrecv(port, 700, reply, sizeof(reply), "?CAI T\r");
		if (begins_nocase(reply, "E3") || reply[0] == NAK)
			sendrecv(port, 700, reply, sizeof(reply), "?CAI T\r");
	}
	return take(flag);
}
