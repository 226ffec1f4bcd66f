/*
 * viewfps: construction and destruction, initialisation from the settings
 * and the camera's identification answers, open and close, the version
 * check of the generic model, and the small answers and capability words.
 */
#include "viewfps.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "camera_regparam.h"
#include "fpssensorinfo.h"
#include "grabbase3.h"
#include "misctext.h"
#include "property.h"
#include "qMisc.h"
#include "syncEvent.h"
#include "syncMutex.h"
#include "syncTimer.h"
#include "zeloerr.h"

namespace {

// Brings a camera view up in stages. The constructor makes the events, timer, mutex and settings
// record, initialize_fps() sets up the model's sensor information and asks the camera who it is,
// and open() programs the grabber and the trigger timing. sensorinfo links the stages: open()
// refuses without it. The identification answers serve both the generic model's version check and
// the id strings, and an empty answer text means that none was given. The remaining methods
// translate between property values, grabber answers and capability bits.
enum : int {
	IDENTIFY_TIMEOUT_MS = 300,
	IDENTIFY_ANSWER_BYTES = 256,
	SERIAL_TIMEOUT_MS = 1000,
	GENERIC_MODEL = 239,
};

/* The wait events the view offers (its event capability word). */
enum : uint32_t {
	EVENT_TRANSFERRED = 0x01,
	EVENT_FRAMEREADY = 0x02,
	EVENT_EXPOSUREEND = 0x08,
};

// Default time source of the clock record. The constructor stores it together with module_sleep()
// and a scale of 1.0, and now() calls it through that pointer.
uint64_t module_tick()
{
	return qMisc::tickcount64();
}

void module_sleep(int ms)
{
	qMisc::sleep(ms);
}

/* Models whose grab area height unit is at least 2 on interface 0x1000000. */
bool is_narrow_model(int model)
{
	return model == 188 || model == 204 || model == 206 || model == 209;
}

/* Models that set up the grabber's pipeline event on interface 0x1000000. */
bool is_pipelineevent_model(int model)
{
	return model == 197 || model == 242 || model == 246 || model == 247 || model == 248;
}

} // namespace

/*
 * The frame gate's record.
 */

CTRLIMG::CTRLIMG(int vvalidend) : use_vvalidend(vvalidend), active(0), count_vvalidbegin(0), count_vvalidend(0)
{
	reset_param();
}

// Clears the two counts only; active and use_vvalidend keep their values.
void CTRLIMG::reset_param()
{
	count_vvalidbegin = 0;
	count_vvalidend = 0;
}

// An inactive gate answers 0. Without use_vvalidend an active gate answers 1 regardless of the
// counts; with it, only until the first ignored begin has been counted.
int CTRLIMG::wait_capturestart() const
{
	if (active != 1)
		return 0;
	if (use_vvalidend == 0)
		return 1;
	return count_vvalidbegin == 0 ? 1 : 0;
}

void CTRLIMG::on_ignore_vvalidbegin()
{
	count_vvalidbegin++;
}

int CTRLIMG::on_ignore_vvalidend()
{
	// An end that arrives before any counted begin belongs to no counted frame and is dropped. The
	// value returned is the number of begins, not of ends.
	if (count_vvalidbegin > 0)
		count_vvalidend++;
	return count_vvalidbegin;
}

/*
 * Life.
 */

viewfps::viewfps(grabbase3 *)
	: viewgrab(), model_name(), camera_version(), bus_detail(), sensorinfo(nullptr), regparam(nullptr),
	  capture_ctrl(0), count_copied(0), gate_target(1), capture_framecount(0), triggerinterval_applied(0),
	  triggerperiod_applied(0), triggerinterval_target(0), triggerperiod_target(0), narrow_grabarea(0),
	  extra_primary_buffer(0), digitizedsize_set(0), cai_t_answered(0), answer_cai_t(), answer_cai_m(),
	  answer_ver(), answer_cai_n(), answer_cai_d(), swtrigger_mode(0), exttrigger_mode(0), swtrigger_pending(0),
	  firetrigger_wait_ms(0), event_vvalidbegin(nullptr), event_vvalidend(nullptr), tick_fired(0),
	  tick_triggerdone(0), recovertrigger_ms(0), timer_recovertrigger(nullptr), mutex_command(nullptr),
	  command_suffix(), required_runtime(), required_runtime_number(310), clock{ module_tick, module_sleep, 1.0 },
	  captureend_cancel(0), bus_text(), driverversion_text(), cameraid_text(), lostframe_at_captureend(0),
	  capability_binning(0)
{
	event_vvalidbegin = new syncEvent();
	event_vvalidbegin->create();
	event_vvalidend = new syncEvent();
	event_vvalidend->create();
	timer_recovertrigger = new syncTimer();
	timer_recovertrigger->use_manualreset(1);
	timer_recovertrigger->create();
	mutex_command = new syncMutex();
	mutex_command->create();
	snprintf(required_runtime, sizeof required_runtime, "%d", required_runtime_number);
	m_required_runtimeversion = required_runtime;
	regparam = new CAMERA_REGPARAM;
	clear_camera_regparam(*regparam);
	m_grab_options2 |= 0x02; /* the base asks the grabber for its data mask at open */
	m_waitidle = 1;
}

viewfps::~viewfps()
{
	event_vvalidbegin->destroy();
	delete event_vvalidbegin;
	event_vvalidend->destroy();
	delete event_vvalidend;
	timer_recovertrigger->destroy();
	delete timer_recovertrigger;
	delete mutex_command;
	delete regparam;
	// The view owns sensorinfo. It may still be null when no model was set up, and deleting null
	// does nothing.
	delete sensorinfo;
}

void viewfps::initialize_sensorinfo_default()
{
	if (sensorinfo != nullptr)
		sensorinfo->copy_default_value();
}

// Cuts the text to size - 1 bytes and terminates it whenever there is room for one byte. A null
// text gives an empty string.
void viewfps::copy_text(char *dst, size_t size, const char *text)
{
	if (dst == nullptr || size == 0)
		return;
	size_t n = text != nullptr ? strnlen(text, size - 1) : 0;
	if (n > 0)
		memcpy(dst, text, n);
	dst[n] = '\0';
}

// Sends one question and keeps what follows the prefix: "VER 1.20" with its closing carriage
// return gives "1.20" for the prefix "VER ". Returns 1 even when nothing follows the prefix.
// answer must have room for at least one byte.
int viewfps::inquire_identity(const char *command, const char *prefix, char *answer, size_t size)
{
	char reply[IDENTIFY_ANSWER_BYTES];
	memset(reply, 0, sizeof reply);
	// Emptied before anything can fail, because callers test the first character to see whether
	// there was an answer.
	answer[0] = '\0';
	if (sendrecvcomm(m_commgrabber, IDENTIFY_TIMEOUT_MS, reply, sizeof reply, "%s%s\r", command, command_suffix) <
	    0)
		return 0;
	// An answer that fills the whole buffer would otherwise leave strlen() without a terminator.
	reply[sizeof reply - 1] = '\0';
	const size_t n = strlen(reply);
	if (n > 0 && reply[n - 1] == '\r')
		reply[n - 1] = '\0';
	const size_t p = strlen(prefix);
	if (strncmp(reply, prefix, p) != 0)
		return 0;
	copy_text(answer, size, reply + p);
	return 1;
}

int viewfps::initialize_fps(const CAMERA_REGPARAM &settings, const VIEWSTRINGINFO &strings,
			    const FPSOPTPARAM &options)
{
	/* No requested interface version is kept in the settings record: the
	 * view asks for 310 (module build 3.1.0). */
	*regparam = settings;
	m_interalloc[0] = settings.internalalloc_mincount_on_recording;
	m_interalloc[1] = settings.internalalloc_mincount_on_normal;

	const int model = strings.modelnumber;
	if (model != GENERIC_MODEL) {
		if (!run_setup(model, options) || sensorinfo == nullptr)
			return 0;
		// Keeps the records as the model setup left them, before later calls such as
		// set_subarrayinfo() change the working ones.
		initialize_sensorinfo_default();
		/* The model's interface bits name the grabber families it runs on.
		 * A grabber whose kind names neither family (the Phoenix grabber
		 * states its input types only) cannot refuse a model by them. */
		if ((grabber_kind() & 0x3000000) != 0 && (options.interface_bits & grabber_kind()) == 0)
			return 0;
		m_cameracode = sensorinfo->get_cameratype();
	} else {
		m_cameracode = GENERIC_MODEL;
	}

	// The comparison is exact, so a model that names both families (0x3000000) skips this branch.
	if (options.interface_bits == 0x1000000) {
		m_attachbuffer_support = 1;
		lostframe_at_captureend = 1;
		if (is_narrow_model(model))
			narrow_grabarea = 1;
		if (is_pipelineevent_model(model))
			m_grabber->gige_setup_pipelineevent(1);
	}
	if (grabber_kind() & 0x3000000)
		extra_primary_buffer = 1;

	// A port that does not open is not an error here. The answers stay empty and the names below
	// come from the settings and the grabber.
	if (m_commgrabber->open() >= 0) {
		m_commgrabber->setupcomm("384,n,8,1");
		m_commgrabber->settimeoutcomm(SERIAL_TIMEOUT_MS);
		/* The prefix is the answer: an empty type text still counts. */
		cai_t_answered = inquire_identity("?CAI T", "CAI T ", answer_cai_t, sizeof answer_cai_t);
		// The other questions are asked only after the first was answered, so a silent camera is
		// not made to wait out IDENTIFY_TIMEOUT_MS for each.
		if (cai_t_answered) {
			if (strcmp(answer_cai_t, "Tarnoweli FPS") == 0) {
				if (sensorinfo != nullptr) {
					fcmd_long *dgs = sensorinfo->fpscmd.DGS();
					const int values[] = { 2, 4, 8 };
					dgs->support_modearray(values, 3);
					dgs->query_lifetime = 200;
					// Assigned, not or-ed, so flags the model setup gave this command are
					// replaced.
					dgs->support_flags = FPSCMD_QUERYABLE;
				}
				inquire_identity("?CAI M", "CAI M ", answer_cai_m, sizeof answer_cai_m);
			}
			inquire_identity("?CAI D", "CAI D ", answer_cai_d, sizeof answer_cai_d);
			inquire_identity("?CAI N", "CAI N ", answer_cai_n, sizeof answer_cai_n);
			inquire_identity("?VER", "VER ", answer_ver, sizeof answer_ver);
		}
		m_commgrabber->close(0);
	}

	// The generic model goes on only when the version check returns an error, that is when the
	// camera asks for a newer runtime. No usable version answer, or one that
	// check_zelolimitedversion() accepts, ends in 0.
	if (model == GENERIC_MODEL && check_camera_requestversion() >= 0)
		return 0;

	// The name comes from the CAI M answer up to its first comma, else from the CAI T answer, else
	// from the settings.
	if (answer_cai_m[0] != '\0') {
		copy_text(model_name, sizeof model_name, answer_cai_m);
		char *comma = strchr(model_name, ',');
		if (comma != nullptr)
			*comma = '\0';
	} else if (answer_cai_t[0] != '\0') {
		copy_text(model_name, sizeof model_name, answer_cai_t);
	} else {
		copy_text(model_name, sizeof model_name, strings.model);
	}
	copy_text(camera_version, sizeof camera_version, answer_ver);

	// The results of getstring() are not looked at, so the buffers are zeroed first and closed by
	// hand afterwards.
	memset(bus_text, 0, sizeof bus_text);
	m_grabber->getstring(ZELO_IDSTR_BUS, bus_text, 32);
	bus_text[sizeof bus_text - 1] = '\0';
	memset(bus_detail, 0, sizeof bus_detail);
	m_grabber->getstring(ZELO_IDSTR_BUS_DETAIL, bus_detail, (int)sizeof bus_detail - 1);
	memset(driverversion_text, 0, sizeof driverversion_text);
	m_grabber->getstring(ZELO_IDSTR_DRIVERVERSION, driverversion_text, 32);
	driverversion_text[sizeof driverversion_text - 1] = '\0';
	memset(cameraid_text, 0, sizeof cameraid_text);
	// The camera's own serial text takes precedence over the grabber's id. "S/N: " takes 5 bytes
	// and the terminator 1, hence the 6 taken off the precision.
	if (answer_cai_n[0] != '\0') {
		/* The camera's serial text is cut to the id's 32 bytes. */
		snprintf(cameraid_text, sizeof cameraid_text, "S/N: %.*s", (int)sizeof cameraid_text - 6, answer_cai_n);
	} else {
		m_grabber->getstring(ZELO_IDSTR_CAMERAID, cameraid_text, (int)sizeof cameraid_text - 1);
		cameraid_text[sizeof cameraid_text - 1] = '\0';
	}

	m_idstr[IDSTR_BUS] = bus_text;
	m_idstr[IDSTR_CAMERAID] = cameraid_text;
	m_idstr[IDSTR_VENDOR] = "Tarnoweli";
	m_idstr[IDSTR_MODEL] = model_name;
	m_idstr[IDSTR_CAMERAVERSION] = camera_version;
	m_idstr[IDSTR_DRIVERVERSION] = driverversion_text;
	if (bus_detail[0] != '\0')
		m_idstr[IDSTR_BUS_DETAIL] = bus_detail;
	return 1;
}

int viewfps::check_camera_requestversion()
{
	if (answer_cai_d[0] == '\0')
		return 1;
	int numbers[4] = { 0, 0, 0, 0 };
	version_str2long(answer_cai_d, numbers, 3);
	// A zero in the second or third number counts as no request, the same as an empty answer; the
	// first number may be 0.
	if (numbers[1] == 0 || numbers[2] == 0)
		return 1;
	return check_zelolimitedversion(numbers) ? 1 : ZELOERR_NEWRUNTIMEREQUIRED;
}

/*
 * Open and close.
 */

int viewfps::open(callback_fromview *device)
{
	if (sensorinfo == nullptr)
		return ZELOERR_UNREACH;
	m_opening = 1;
	const int r = viewgrab::open(device);
	// A failed base open returns before any of the grabber settings below are made.
	if (r < 0)
		return r;
	m_grabber->set_fps_binning(1);
	m_grabber->set_fps_triggermode(0);
	m_grabber->set_triggerpolarity(0);
	use_interfacetrigger(2);

	// The targets start at one frame readout for the interval and half of it for the period. Both
	// must be set before refresh_triggertiming() runs.
	triggerinterval_target = get_framereadouttime();
	triggerperiod_target = triggerinterval_target / 2;
	refresh_triggertiming(0);

	// Without an exposure-end event, the frame gate has to go by the vvalid counts.
	if (!(m_capability_event & EVENT_EXPOSUREEND))
		capture_ctrl.use_vvalidend = 1;

	OUTPUTDATAINFO record;
	memset(&record, 0, sizeof record);
	if (sensorinfo->get_outputdatainfo(record) && record.vtapcount > 1) {
		// The digitized size includes the dummy columns and lines around the image: a width of
		// 2048 with 8 dummies on each side gives 2064. It is set only for more than one vertical
		// tap, and the flag records that the grabber accepted it.
		const int w = record.width + record.hdummy_front + record.hdummy_back;
		const int h = record.height + record.vdummy_front + record.vdummy_back;
		if (m_grabber->set_fps_digitizedimagesize(w, h) >= 0)
			digitizedsize_set = 1;
	}
	return r;
}

int viewfps::close(int mode)
{
	// Set before the base class closes the grabber; open() had set this mode to 0.
	m_grabber->set_fps_triggermode(1);
	return viewgrab::close(mode);
}

/*
 * Small answers.
 */

int viewfps::readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE) ? 1 : 0;
}

int viewfps::writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE) ? 1 : 0;
}

// An id without a property or with an unreadable one gives the fallback, so callers need no null
// test.
double viewfps::value_of(int id, double fallback)
{
	zelo_property *p = prop(id);
	return readable(p) ? p->get_value(0) : fallback;
}

void viewfps::raise_groups(uint32_t values, uint32_t attributes)
{
	// Bits are or-ed in, so groups raised earlier stay pending.
	m_groupupdate[0] |= values;
	m_groupupdate[1] |= attributes;
}

uint64_t viewfps::now() const
{
	return clock.tick != nullptr ? clock.tick() : qMisc::tickcount64();
}

int viewfps::scaled(int ms) const
{
	const double s = ms * clock.scale;
	// A positive wait never shrinks to 0: 5 ms at a scale of 0.1 is 0.5 and becomes 1. Other
	// fractions are cut off, and 0 stays 0.
	return s < 1 && ms > 0 ? 1 : (int)s;
}

void viewfps::pause(int ms) const
{
	if (clock.sleep != nullptr)
		clock.sleep(scaled(ms));
	else
		qMisc::sleep(scaled(ms));
}

int viewfps::is_extra_primary_buffer_with_totalbytes()
{
	return is_extra_primary_buffer() && (grabber_kind() & 0x2000000) &&
			       readable(prop(ZELO_IDPROP_PRIMARYBUFFERTOTALBYTES))
		       ? 1
		       : 0;
}

int viewfps::is_using_devicebuffer()
{
	int n = 0;
	return m_grabber->get_allocated_devicebuffercount(n) >= 0 && n > 0 ? 1 : 0;
}

int viewfps::is_necessary_attach_to_framebuffer()
{
	zelo_property *p = prop(ZELO_IDPROP_DEVICEBUFFERMODE);
	// Bit 4 is masked out before the comparison, so modes 2 and 6 both count.
	return readable(p) && ((int)p->get_value(0) & ~4) == 2 ? 1 : 0;
}

int viewfps::set_used_devicebuffercount(int n)
{
	// One buffer more than requested is allocated, so 3 asks for 4. Zero and negative counts are
	// passed on unchanged.
	return m_grabber->set_allocated_devicebuffercount(n >= 1 ? n + 1 : n);
}

int viewfps::setvalue_datatype(int type)
{
	if (type != 2)
		return ZELOERR_INVALIDPARAM;
	return viewgrab::setvalue_datatype(type);
}

int viewfps::setvalue_scanspeed(int speed)
{
	return speed == 1 ? 1 : ZELOERR_OUTOFRANGE;
}

// Maps mode 1 to source 1, 32 to 3 and 1024 to 2. getvalue_triggermode() is the reverse and must
// be changed along with it; it reports any other or unreadable source as mode 1.
int viewfps::setvalue_triggermode(int mode)
{
	int source;
	switch (mode) {
	case 1:
		source = 1;
		break;
	case 32:
		source = 3;
		break;
	case 1024:
		source = 2;
		break;
	default:
		return ZELOERR_INVALIDPARAM;
	}
	return set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, source, 0, 1);
}

int viewfps::getvalue_triggermode(int &mode)
{
	const int source = (int)value_of(ZELO_IDPROP_TRIGGERSOURCE, 1);
	mode = source == 2 ? 1024 : source == 3 ? 32 : 1;
	return 1;
}

int viewfps::get_stamptype()
{
	return is_support_grabtimestamp() ? 2 : 1;
}

int viewfps::get_timestamp_type(int &type)
{
	if (is_support_grabtimestamp()) {
		type = 2;
		return 1;
	}
	return viewgrab::get_timestamp_type(type);
}

// The first match wins, with the grabber's own time stamps ahead of the event bits. When nothing
// matches, timing keeps the caller's value although 1 is returned, so it should be initialised.
int viewfps::get_timestamp_timing(int &timing)
{
	if (m_grabber->is_support_timestamp() > 0)
		timing = 8;
	else if (m_capability_event & EVENT_EXPOSUREEND)
		timing = 8;
	else if (m_capability_event & EVENT_TRANSFERRED)
		timing = 1;
	else if (m_capability_event & EVENT_FRAMEREADY)
		timing = 2;
	return 1;
}

int viewfps::update_capabilities()
{
	uint32_t functions = 0x101000 | 0x10000;
	if (sensorinfo != nullptr && sensorinfo->is_have_exttrigger_port())
		functions |= 0x800000;
	m_capability_functions[0] = functions;
	// Each bit has the value of its binning, so a camera with 2 and 4 gives 6.
	uint32_t binning = 0;
	if (sensorinfo != nullptr && sensorinfo->is_support_binning(2))
		binning |= 2;
	if (sensorinfo != nullptr && sensorinfo->is_support_binning(4))
		binning |= 4;
	capability_binning = binning;
	m_capability_datatype = 2;
	m_capability_bitstype = 1;
	if (m_grabber != nullptr && m_grabber->is_support_timestamp() > 0) {
		int timing = 0;
		// Written only when the grabber supplies time stamps; otherwise the flag keeps its earlier
		// value.
		m_capability_capflag = 1 | (get_timestamp_timing(timing) > 0 ? 2 : 0);
	}
	return 1;
}
