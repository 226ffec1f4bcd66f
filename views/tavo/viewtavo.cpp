/*
 * The TAVO view's life: construction, destruction, open and close, the
 * calibration status thread, and the answers of the property groups and
 * of the frame path that the later parts of the view fill in.
 */
#include "viewtavo.h"

#include <new>
#include <string.h>

#include "camera_regparam.h"
#include "copybands.h"
#include "grabbase3.h"
#include "property.h"
#include "qMisc.h"
#include "softtrigemulation.h"
#include "syncMutex.h"
#include "zeloerr.h"

namespace {

enum {
	ALUTYPE_CMOSCORRECTION = 10,	// the model's ALU type that needs the correction data
	CONNECTIONCHECK_SLAVE = 10,	// the model checks the grabber's slave bit at open
	EVENT_EXPOSUREEND = 0x8,
	CALIB_POLL_MS = 100,
};

} // namespace

/*
 * Calibration status thread.
 */

void qThreadCalibStatusTAVO::on_create()
{
	qThreadPoll::on_create();
}

int qThreadCalibStatusTAVO::main()
{
	/* Pauses on the view's clock; a destroy ends the pause (or the next
	 * check) without a finish. */
	int last = 0;
	for (;;) {
		int status = 0;
		if (!m_view->get_calibrationstatus(status))
			return 0;
		last = status & 0xFF;
		const int finished = last != 3 && last != 6;
		m_view->get_tavocmd().clocksource->sleep(CALIB_POLL_MS);
		if (is_destroyed())
			return 0;
		if (finished)
			break;
	}
	/* Marked from before the finish takes the calibrating flag until the
	 * capture end is reported: the status holds the next start back
	 * meanwhile. */
	ending_run();
	m_view->process_correction_finish(last == 1 ? 1 : 0);
	ended_run();
	return 0;
}

/*
 * Construction and destruction.
 */

viewtavo::viewtavo()
	: regparam(nullptr), suspend_state{ 0, 0 }, capture_flags(0), primarybuffer_count(0), capture_bookkeeping{},
	  inquire_interval_ms(0), model_flags1(0), readoutspeed_value(0), model_flags2(0), port_mutex(nullptr),
	  calib_status_thread(nullptr), port_suffix{}, model_name{}, version_text{},
	  cmos_param(nullptr), cmos_data{}, emulation_filter_inuse(0), emulation_filter{}, emulation_filter_size{},
	  softtrig(nullptr), cmdattr_act(0), grabber_coaxpress(0), frameskip(0), stream_flags(0),
	  digitalbinning_support(0), driftbinning_offset(0), binning_resets_subarray(0), recording_unsupported(0),
	  singlesnap_as_softtrigger(0), cmos_switches{}, m_text_cameraid{}, m_text_bus{}, m_text_driver{}, m_text_busdetail{}, m_text_version{},
	  m_text_vendor{}, m_buffer_topoffset(0), m_copies{}, m_copykinds(0), m_copynext(0)
{
	regparam = new CAMERA_REGPARAM;
	clear_camera_regparam(*regparam);
	regparam->lostframe_margin = 100;
	m_waitidle = 1;
	port_mutex = new syncMutex;
	port_mutex->create();
	calib_status_thread = new qThreadCalibStatusTAVO(this);
	softtrig = new softtrigemulation(&tavocmd.clocksource);
	cmdattr_act = 0;
}

viewtavo::~viewtavo()
{
	/* The calibration thread calls into the view: it ends before anything
	 * it may reach is freed. */
	if (calib_status_thread != nullptr) {
		calib_status_thread->destroy(0);
		delete calib_status_thread;
		calib_status_thread = nullptr;
	}
	delete softtrig;
	softtrig = nullptr;
	delete m_processbands;	// its workers end before it returns
	m_processbands = nullptr;
	delete regparam;
	regparam = nullptr;
	if (port_mutex != nullptr) {
		port_mutex->destroy();
		delete port_mutex;
		port_mutex = nullptr;
	}
	uninit_calibration_data();
}

/*
 * Open and close.
 */

int viewtavo::open(callback_fromview *owner)
{
	if (tavocmd.CFG.is_supported() && tavocmd.CFG.get_value() == 1)
		return ZELOERR_RUNAS_FACTORYMODE;
	if (tavocmd.alu_type == ALUTYPE_CMOSCORRECTION && !init_calibration_data())
		return ZELOERR_NOTFOUNDCALIBDATA;
	if (tavocmd.connectioncheck_kind == CONNECTIONCHECK_SLAVE && (m_grabber->get_slave_type() & 0x1))
		return ZELOERR_INCORRECT_CONNECTION;
	const int timeout = tavocmd.porttimeout;
	if (timeout > 0)
		m_commgrabber->settimeoutcomm(timeout);
	m_opening = 1;
	m_groupupdate[0] = m_groupupdate[1] = 0xFFFFFFFF;
	singlesnap_as_softtrigger = tavocmd.is_softtrigger_as_internal();

	const int r = viewgrab::open(owner);
	if (r < 0) {
		if (tavocmd.alu_type == ALUTYPE_CMOSCORRECTION)
			uninit_calibration_data();
		return r;
	}
	if (tavocmd.is_linesensor())
		m_capability_event &= ~(uint32_t)EVENT_EXPOSUREEND;
	if (regparam->initialize_buffer != 0)
		m_grabber->set_initialize_buffer(regparam->initialize_buffer);
	/* The grabber's input follows the camera's trigger polarity (1 is
	 * the grabber's own). */
	const double polarity = get_safe_propertyvalue(work_property(ZELO_IDPROP_TRIGGERPOLARITY), 1);
	m_grabber->set_triggerpolarity(polarity != 1 ? 1 : 0);
	/* The high-contrast emulation's kernels, chosen once per open. */
	if (tavocmd.emulation_filter() || tavocmd.is_highcontrast_emulation())
		init_emulation_filter();
	return r;
}

int viewtavo::close(int how)
{
	if (is_opened())
		send_all_tavocmd_at_finalize();
	if (tavocmd.alu_type == ALUTYPE_CMOSCORRECTION)
		uninit_calibration_data();
	return viewgrab::close(how);
}

/*
 * The family's answers to the frame path.
 */

int viewtavo::bufrecord()
{
	return ZELOERR_NOTSUPPORT;
}

int viewtavo::wait_until_recover_trigger()
{
	return tavocmd.wait_until_recover_trigger();
}

int viewtavo::do_rec_bufframe(int)
{
	return ZELOERR_NOTSUPPORT;
}

int viewtavo::on_reset_TG()
{
	tavocmd.on_reset_TG();
	return tavocmd.is_waiting_next_vvalidbegin();
}

/*
 * The property groups the later parts of the view fill: until then
 * refreshes change nothing and the setters and inquiries answer "Not
 * implemented!".
 */

int viewtavo::get_propvalue(const cmd_long *cmd, int &value)
{
	if (cmd == nullptr || !cmd->is_supported())
		return 0;
	value = cmd->get_value();
	return 1;
}

#define VIEWTAVO_GROUP_INQUIRE(group)                                                                               \
	int viewtavo::inquire_propertyvalue_##group(zelo_property *)                                              \
	{                                                                                                           \
		return ZELOERR_NOTIMPLEMENT;                                                                        \
	}
VIEWTAVO_GROUP_INQUIRE(readoutarea)
VIEWTAVO_GROUP_INQUIRE(synchronoustiming)
VIEWTAVO_GROUP_INQUIRE(framebundle)
#undef VIEWTAVO_GROUP_INQUIRE

int viewtavo::get_framereadouttime(double &seconds)
{
	return tavocmd.get_framereadouttime(seconds) ? 1 : ZELOERR_INVALIDSUBARRAY;
}

int viewtavo::get_exposuretime_default(double &seconds)
{
	seconds = tavocmd.get_exposuretime_default();
	return 1;
}
