// Camera discovery for one grabber.
#include "qThread_querycamera.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "camera_regparam.h"
#include "dbglog.h"
#include "grabbase3.h"
#include "qArgumentA.h"
#include "qMisc.h"
#include "qRegistry.h"
#include "viewfactory.h"
#include "zelodig_view.h"
#include "zeloinitoption.h"

namespace {

const char kInquiry[] = "CAI T";
// The trailing space belongs to the prefix, so take_model skips six characters and the model
// starts right after it: "CAI T K1" gives "K1".
const char kAnswer[] = "CAI T ";

bool begins_nocase(const char *text, const char *prefix)
{
	return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// Copies the characters after the answer prefix, up to a carriage return
// when `stop_at_cr`, at most bytes-1 of them, with a terminator.
void take_model(const char *answer, char *model, int bytes, bool stop_at_cr)
{
	// The answer must already have passed the prefix test, since the first six characters are
	// skipped unchecked. A null or empty buffer is left untouched.
	if (model == nullptr || bytes <= 0)
		return;
	const char *p = answer + strlen(kAnswer);
	int n = 0;
	while (p[n] != '\0' && n < bytes - 1 && !(stop_at_cr && p[n] == '\r'))
		n++;
	memcpy(model, p, (size_t)n);
	model[n] = '\0';
}

int classify(const CAMERAMODEL_ROW *table, const char *model, int otherwise)
{
	// The first matching row wins, so a specific pattern has to stand before a broader one in the
	// table. A row with a null pattern ends the table.
	for (const CAMERAMODEL_ROW *row = table; row->pattern != nullptr; row++) {
		if (qThread_querycamera::is_camera_model(model, row->pattern))
			return row->type;
	}
	return otherwise;
}

} // namespace

// The argument text and the options are kept as pointers, so both must stay valid until
// start_query_camera has called is_direct.
qThread_querycamera::qThread_querycamera(const char *argtext, const int32_t *options, int inquirytimeout)
	: qThread(0), m_busy(0), m_view(nullptr), m_grabber(nullptr), m_port(nullptr), m_index(0),
	  m_sectionpath(nullptr), m_cameratype(0), m_argtext(argtext), m_cancelled(0), m_handedover(0),
	  m_oemmode(0), m_partner(nullptr), m_occupied(0), m_options(options), m_inquirytimeout(inquirytimeout),
	  m_started(0), m_waits{ 21000, 500 }
{
}

qThread_querycamera::~qThread_querycamera()
{
	// The thread has to be finished before the view is looked at, because main stores into m_view.
	// A view passed on through get_zelobase is no longer deleted here.
	destroy();
	if (m_view != nullptr && !m_handedover)
		view_delete(m_view);
	m_view = nullptr;
}

// Compares character by character, case-sensitively. '*' accepts whatever is left, '?' accepts one
// character or the end of the model, and '#' takes a digit or a literal '#'.
int qThread_querycamera::is_camera_model(const char *model, const char *pattern)
{
	if (model == nullptr || pattern == nullptr)
		return 0;
	// Once the model has ended it is read as endless terminators, so a pattern longer than the
	// model never indexes past its end.
	bool ended = false;
	for (int i = 0;; i++) {
		char p = pattern[i];
		char m = ended ? '\0' : model[i];
		if (m == '\0')
			ended = true;
		if (p == '*')
			return 1;
		// A control character counts as the end of the model, so "K40071-01" followed by a
		// carriage return still matches the pattern "K40071-01".
		if (p == '\0')
			return m == '\0' || (unsigned char)m < 32;
		if (p == '?')
			continue;
		if (p == '#') {
			if (isdigit((unsigned char)m) || m == '#')
				continue;
			return 0;
		}
		if (p != m)
			return 0;
	}
}

int qThread_querycamera::get_cameratype(const char *model)
{
	return classify(cameramodels_serial, model != nullptr ? model : "", 1);
}

int qThread_querycamera::get_actual_cameratype_in_iidc2usb(const char *model)
{
	return classify(cameramodels_iidc2usb, model != nullptr ? model : "", 18);
}

int qThread_querycamera::is_direct()
{
	// When options were given, the init option word alone decides and the argument text is not
	// consulted.
	if (m_options != nullptr)
		return g_zeloinitoption.grabberword == 0xFE0001;
	if (m_argtext == nullptr)
		return 0;
	qArgumentA args;
	args.add_source(m_argtext);
	const char *v = args.get("GRABBER");
	if (v != nullptr && strcasecmp(v, "DIRECT") == 0)
		return 1;
	// Besides the general GRABBER key, the grabber's own name can serve as the key. This needs
	// m_grabber, which start_query_camera sets before it calls here.
	char name[33];
	memset(name, 0, sizeof name);
	if (m_grabber->getstring(0x04000001, name, 32) > 0 && name[0] != '\0') {
		v = args.get(name);
		if (v != nullptr && strcasecmp(v, "DIRECT") == 0)
			return 1;
	}
	return 0;
}

// Fills the record from the general to the specific: the section path itself, then, when layered,
// the grabber's subkey and the numbered section of this index.
void qThread_querycamera::read_settings(CAMERA_REGPARAM &record, int layered)
{
	clear_camera_regparam(record);
	init_camera_regparam(m_sectionpath, nullptr, record, nullptr, 1);
	if (!layered)
		return;
	qMisc::sleep(100);
	char subkey[33];
	memset(subkey, 0, sizeof subkey);
	if (m_grabber->getstring(0x04000002, subkey, 32) > 0) {
		subkey[32] = '\0';
		init_camera_regparam(m_sectionpath, subkey, record, nullptr, 0);
	} else {
		subkey[0] = '\0';
	}
	// Sections count from 1 while m_index counts from 0: index 0 with subkey "ABC" reads "ABC\01",
	// and without a subkey "01".
	char section[64];
	if (subkey[0] != '\0')
		snprintf(section, sizeof section, "%s\\%02d", subkey, m_index + 1);
	else
		snprintf(section, sizeof section, "%02d", m_index + 1);
	init_camera_regparam(m_sectionpath, section, record, nullptr, 0);
}

void qThread_querycamera::get_fake_identity(const char *devmodel, VIEWFACTORY_IDENTITY &identity)
{
	memset(&identity, 0, sizeof identity);
	snprintf(identity.model, sizeof identity.model, "%s", "FakeCamera");
	snprintf(identity.version, sizeof identity.version, "%s", "0.00");
	identity.id = 139;
	// A text such as "X100 ver 1.05" splits into model "X100" and version "1.05". Without " ver "
	// the defaults above stay, even if the text is not empty.
	const char *ver = devmodel != nullptr ? strstr(devmodel, " ver ") : nullptr;
	if (ver == nullptr)
		return;
	size_t n = (size_t)(ver - devmodel);
	if (n >= sizeof identity.model)
		n = sizeof identity.model - 1;
	memcpy(identity.model, devmodel, n);
	identity.model[n] = '\0';
	snprintf(identity.version, sizeof identity.version, "%s", ver + 5);
}

viewbase *qThread_querycamera::make_fake_view()
{
	char devmodel[256];
	memset(devmodel, 0, sizeof devmodel);
	qRegistry reg(m_sectionpath, 0);
	reg.getString(nullptr, "device.model", devmodel, sizeof devmodel, nullptr);
	VIEWFACTORY_IDENTITY identity;
	get_fake_identity(devmodel, identity);
	CAMERA_REGPARAM settings;
	memset(&settings, 0, sizeof settings);
	VIEWFACTORY_ARGS args = { m_sectionpath, &settings, m_grabber, nullptr, &identity, 0 };
	return new_view_by_factory(VIEWFACTORY_FAKETAVO, args);
}

viewbase *qThread_querycamera::make_view_at_once()
{
	VIEWFACTORY_ARGS args = { m_sectionpath, nullptr, m_grabber, nullptr, nullptr, 0 };
	char model[129];
	switch (m_cameratype) {
	// The block keeps the settings record alive during the factory call, because args holds only a
	// pointer to it.
	case 3: {
		CAMERA_REGPARAM settings;
		read_settings(settings, 1);
		args.settings = &settings;
		return new_view_by_factory(VIEWFACTORY_FPS, args);
	}
	case 5:
		return new_view_by_factory(VIEWFACTORY_VEXOR, args);
	case 10:
		return make_fake_view();
	case 11:
		return new_view_by_factory(VIEWFACTORY_IIDCUSB, args);
	case 16:
		memset(model, 0, sizeof model);
		m_grabber->getstring(0x04000104, model, 128);
		debuglog_format(VIEWFACTORY_LOGTAG, "camera model \"%s\" type %d", model, m_cameratype);
		return new_view_by_factory(is_camera_model(model, "K40071-01") ? VIEWFACTORY_VEXOR2COAX
									   : VIEWFACTORY_IIDC2COAX,
					   args);
	case 18: {
		memset(model, 0, sizeof model);
		m_grabber->getstring(0x04000104, model, 128);
		// The grabber reports one type for a whole group of cameras, so the model string picks the
		// view kind. A model that no table row matches gives 18 and the plain IIDC2USB view.
		int t = get_actual_cameratype_in_iidc2usb(model);
		debuglog_format(VIEWFACTORY_LOGTAG, "camera model \"%s\" type %d", model, t);
		int kind = t == 17 ? VIEWFACTORY_VEXOR2USB
			 : t == 22 ? VIEWFACTORY_IIDC2SELVA
			 : t == 13 ? VIEWFACTORY_IIDC2
				   : VIEWFACTORY_IIDC2USB;
		return new_view_by_factory(kind, args);
	}
	default:
		return nullptr;
	}
}

void qThread_querycamera::after_view_at_once()
{
	CAMERA_REGPARAM settings;
	read_settings(settings, 0);
	view_hold_priorityclass(m_view, settings.hold_priorityclass);
}

void qThread_querycamera::start_query_camera(const char *sectionpath, int index, grabbase3 *grabber,
					     grabbase3 *port)
{
	// A missing grabber or an occupied channel ends the query before any member but m_busy
	// changes.
	if (grabber == nullptr || !grabber->is_channel_free()) {
		m_busy = 0;
		return;
	}
	// The section path is kept as a pointer and read again on the thread, so it must outlive the
	// query.
	m_sectionpath = sectionpath;
	m_grabber = grabber;
	m_port = port;
	m_index = index;
	m_cameratype = grabber->get_cameratype();
	m_oemmode = g_zeloinitoption.oemmode;
	// Type 6 is not in the list below, so a direct grabber takes the thread route and is asked for
	// its model, even if it reported a type such as 3.
	if (is_direct())
		m_cameratype = 6;

	switch (m_cameratype) {
	case 3:
	case 5:
	case 10:
	case 11:
	case 16:
	case 18:
		debuglog_format(VIEWFACTORY_LOGTAG, "camera type %d at once", m_cameratype);
		m_view = make_view_at_once();
		m_busy = 0;
		if (m_view != nullptr)
			after_view_at_once();
		return;
	default:
		break;
	}

	// Both flags are set before create, because the thread clears m_busy itself. Setting it
	// afterwards could overwrite that and leave the query looking busy forever.
	m_busy = 1;
	m_started = 1;
	if (!create()) {
		m_started = 0;
		m_busy = 0;
		return;
	}
	// A thread that already finished hands its view over as one made at once.
	if (m_busy == 0 && m_view != nullptr)
		after_view_at_once();
}

int qThread_querycamera::result_query_camera()
{
	if (m_started) {
		// The thread closes its grabbers when it ends: wait for that, so that
		// no one touches the grabber while it is still being closed.
		while (!wait_destroyed(100)) {
		}
		m_started = 0;
	}
	return m_view != nullptr ? 1 : 0;
}

viewbase *qThread_querycamera::get_view()
{
	if (m_view != nullptr && m_oemmode != 0)
		view_set_oemmode(m_view, m_oemmode);
	return m_view;
}

// On success the device takes over the view: m_view is cleared and m_handedover set, so the
// destructor does not delete it. When no device results, the view stays here.
zelobase *qThread_querycamera::get_zelobase(int n)
{
	if (n != 0 || m_view == nullptr || m_occupied || !view_reconfirm_support_streamtype(m_view))
		return nullptr;
	zelobase *device = new_device_for_view(m_view);
	if (device != nullptr) {
		m_handedover = 1;
		m_view = nullptr;
	}
	return device;
}

int qThread_querycamera::is_view_assigned()
{
	return m_view != nullptr || m_handedover || m_partner != nullptr || m_occupied || m_cancelled;
}

void qThread_querycamera::on_create()
{
	// A grabber that fails to open is forgotten, so main skips the inquiry and on_destroy closes
	// only what was opened. Without the port, the inquiry goes through the grabber.
	if (m_grabber != nullptr && m_grabber->open() < 0)
		m_grabber = nullptr;
	if (m_port != nullptr && m_port->open() < 0)
		m_port = nullptr;
}

void qThread_querycamera::on_destroy()
{
	if (m_grabber != nullptr)
		m_grabber->close(0);
	if (m_port != nullptr)
		m_port->close(0);
	m_busy = 0;
}

int qThread_querycamera::main()
{
	if (m_grabber == nullptr) {
		m_busy = 0;
		return 0;
	}
	CAMERA_REGPARAM settings;
	read_settings(settings, 1);
	m_view = query_and_new_view(settings);
	// This reports the result before on_destroy has closed the grabbers, so a cleared m_busy does
	// not mean they are free; result_query_camera waits for the thread itself.
	m_busy = 0;
	return 0;
}

int qThread_querycamera::exchange(grabbase3 *comm, char *answer, int bytes)
{
	char command[16];
	snprintf(command, sizeof command, "?%s\r", kInquiry);
	// Clearing the buffer keeps an earlier answer from being taken for the reply to a repeated
	// inquiry.
	memset(answer, 0, (size_t)bytes);
	comm->lock_sendrecv();
	int kept = 0;
	bool keep = m_inquirytimeout > 0;
	if (keep)
		kept = comm->settimeoutcomm(m_inquirytimeout);
	// One byte stays a terminator whatever the port delivers.
	int r = comm->sendrecvcomm(command, answer, bytes - 1);
	comm->unlock_sendrecv();
	comm->settimeoutcomm(keep ? kept : 0);
	return r;
}

int qThread_querycamera::inquire_cameramodel(char *model, int bytes)
{
	if (model != nullptr && bytes > 0)
		model[0] = '\0';
	grabbase3 *comm = m_port != nullptr ? m_port : m_grabber;
	if (comm == nullptr)
		return 0;

	qRegistry reg(m_sectionpath, 0);
	int disable38400 = reg.getLong(nullptr, "disable.38400bps", 0);
	m_waits.busylimit = reg.getLong(nullptr, "inquiry.busy.limit", 21000);
	m_waits.busyinterval = reg.getLong(nullptr, "inquiry.busy.interval", 500);
	GRABSPEC spec;
	memset(&spec, 0, sizeof spec);
	// The grabber is used here even when the port carries the exchange, so it must not be null;
	// main makes sure of that.
	m_grabber->get_grabspec(&spec, sizeof spec);
	char portid[129];
	memset(portid, 0, sizeof portid);
	m_grabber->getstring(0x04000102, portid, 128);
	if ((spec.word[0] & 3) && strncmp(portid, "COM", 3) == 0)
		m_grabber->set_recoverytime_for_recvcomm(300);

	char answer[128];
	memset(answer, 0, sizeof answer);
	uint32_t w0 = spec.word[0];
	bool skip38400 = w0 == 1 || w0 == 2 || w0 == 3 || w0 == 0x2000000 || disable38400 != 0;
	if (!skip38400) {
		comm->settimeoutcomm(100);
		if (comm->setupcomm("384,n,8,1") >= 0) {
			int r = exchange(comm, answer, sizeof answer);
			if (r < 0) {
				r = exchange(comm, answer, sizeof answer);
			} else if (begins_nocase(answer, kAnswer)) {
				// kept
			} else if (begins_nocase(answer, "E3") || begins_nocase(answer, "E5") || answer[0] == 0x15) {
				r = exchange(comm, answer, sizeof answer);
			} else if (begins_nocase(answer, "E100")) {
				uint64_t first = qMisc::tickcount64();
				bool good = false;
				// With the defaults 21000 and 500, and exchanges that take no time, this asks 42
				// times, at elapsed 0 to 20500. One last inquiry follows if none brought a model.
				while (qMisc::tickcount64() - first <= (uint64_t)(m_waits.busylimit > 0 ? m_waits.busylimit - 1 : 0)) {
					qMisc::sleep(m_waits.busyinterval);
					r = exchange(comm, answer, sizeof answer);
					if (begins_nocase(answer, kAnswer)) {
						good = true;
						break;
					}
				}
				if (!good)
					r = exchange(comm, answer, sizeof answer);
			} else {
				r = -1; // another answer: try 9600 at once
				answer[0] = '\0';
			}
			if (r >= 0 && begins_nocase(answer, kAnswer)) {
				take_model(answer, model, bytes, true);
				return 1;
			}
			// The camera did answer at this speed but gave no model, so 9600 is not tried. Silence
			// and errors go on below.
			if (r > 0)
				return 0;
		}
	}

	comm->cancel_recvcomm();
	if (comm->setupcomm("96,n,8,1") < 0)
		return 0;
	int r = exchange(comm, answer, sizeof answer);
	if (!begins_nocase(answer, kAnswer)) {
		r = exchange(comm, answer, sizeof answer);
		if (r < 0)
			answer[0] = '\0';
	}
	if (begins_nocase(answer, kAnswer)) {
		// A carriage return may stay in the model here; is_camera_model treats it as the end.
		take_model(answer, model, bytes, false);
		return 1;
	}
	return 0;
}

viewbase *qThread_querycamera::query_and_new_view(const CAMERA_REGPARAM &settings)
{
	VIEWFACTORY_ARGS args = { m_sectionpath, &settings, m_grabber, m_port, nullptr, 0 };
	viewbase *view = nullptr;
	if (m_cameratype == 2) {
		// Type 2 skips the model inquiry. The same view kind chosen by model below is made with
		// flag 0.
		args.flag = 1;
		view = new_view_by_factory(VIEWFACTORY_QUERYVEXOR, args);
	} else {
		char model[128];
		memset(model, 0, sizeof model);
		// The result is not needed: a failed inquiry leaves the model empty, which get_cameratype
		// turns into type 1 unless a table pattern accepts an empty text.
		inquire_cameramodel(model, sizeof model);
		if (strncmp(model, "K1369-54", 8) == 0 && !(m_oemmode & 0x200)) {
			debuglog_format(VIEWFACTORY_LOGTAG, "camera model \"%s\" excluded", model);
			return nullptr;
		}
		int type = get_cameratype(model);
		debuglog_format(VIEWFACTORY_LOGTAG, "camera model \"%s\" type %d", model, type);
		switch (type) {
		case 15:
			view = new_view_by_factory(VIEWFACTORY_VEXOR2, args);
			break;
		case 2:
			view = new_view_by_factory(VIEWFACTORY_QUERYVEXOR, args);
			break;
		case 3:
			view = new_view_by_factory(VIEWFACTORY_FPS, args);
			break;
		case 1:
			view = new_view_by_factory(VIEWFACTORY_TAVO, args);
			break;
		default:
			debuglog_format(VIEWFACTORY_LOGTAG, "view factory none");
			break;
		}
	}
	if (view != nullptr)
		view_apply_settings(view, settings);
	return view;
}
