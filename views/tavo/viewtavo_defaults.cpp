/*
 * The TAVO view's bring-up of the camera once per open (the initial
 * command burst, the firmware text check, the grabber's stream type and
 * trigger timing, the first full refresh) and the capability words.
 */
#include "viewtavo.h"

#include <string.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "qMisc.h"
#include "zeloerr.h"

namespace {

enum {
	CC2_PULSE_MS = 100,
	GRABBEROPT_CC2_PULSE = 0x4,	// the model wants a CC2 pulse once it is brought up
	TRIGGERMODE_EMULATION = 0x20,
	TRIGGERMODE_NORMAL = 1,
	SENSORMODE_MASK = 0x93,
};

} // namespace

int viewtavo::setup_default_propertyvalues()
{
	const double readout = tavocmd.get_framereadouttime_max();
	if (readout > 0)
		m_commgrabber->set_onetime_waitrecv((int)(readout * 1000 + 5));

	/* The reply time-out covers only the reply during the burst. */
	const int32_t timeoutmode = tavocmd.timeoutmode;
	tavocmd.timeoutmode = 0;
	m_commgrabber->start_sending_initialize_commands();
	/* A step that fails ends the burst; the commands keep their defaults
	 * and the open goes on, as the camera may still serve. */
	send_all_tavocmd_at_initialize();

	const cmd_text &ltv = tavocmd.LTV;
	if (ltv.is_supported()) {
		const char *text = ltv.get_text() != nullptr ? ltv.get_text() : "";
		const char *wanted = ltv.get_defaulttext() != nullptr ? ltv.get_defaulttext() : "";
		if (strcmp(text, wanted) != 0) {
			m_commgrabber->finish_sending_initialize_commands();
			tavocmd.timeoutmode = timeoutmode;
			return ZELOERR_VERSIONMISMATCH;
		}
	}
	if (tavocmd.tdi_exit_trigger_flush()) {
		const char previous = tavocmd.ESC.get_value();
		if (previous == 'I') {
			m_grabber->firetrigger(0);
			m_grabber->firetrigger(0);
		} else {
			_submit_char(&tavocmd.ESC, 'I', 0);
			m_grabber->firetrigger(0);
			m_grabber->firetrigger(0);
			_submit_char(&tavocmd.ESC, previous, 0);
		}
	}
	m_commgrabber->finish_sending_initialize_commands();
	tavocmd.timeoutmode = timeoutmode;

	if (tavocmd.grabber_options & GRABBEROPT_CC2_PULSE) {
		m_grabber->set_cc2_on_grabber(1);
		tavocmd.clocksource->sleep(CC2_PULSE_MS);
		m_grabber->set_cc2_on_grabber(0);
	}
	if (tavocmd.ESP.is_supported())
		tavocmd.reset_syncread_systemblank();
	streamtype st;
	if (get_cameraoutput_type(st, 0) > 0) {
		if (is_delayed_unpack_12bitpack())
			st.packedoutput = 1;
		m_grabber->set_streamtype(st);
	}
	update_properties();
	if (tavocmd.lineclock_interval && tavocmd.lineclock > 0) {
		const double interval = 1.0 / tavocmd.lineclock;
		m_grabber->set_triggerinterval(interval);
		tavocmd.set_triggerinterval(interval);
	}
	if (tavocmd.triggerperiod > 0) {
		m_grabber->set_triggerperiod(tavocmd.triggerperiod);
		tavocmd.set_triggerperiod(tavocmd.triggerperiod);
	}

	const int r = viewbase::setup_default_propertyvalues();
	if (r > 0 && get_internalemulation_mode()) {
		setvalue_triggermode(TRIGGERMODE_EMULATION);
		setvalue_triggermode(TRIGGERMODE_NORMAL);
	}

	const int k = tavocmd.readoutspeed_scheme;
	if (k == 3 || k == 7 || k == 8 || k == 9) {
		m_updatemask_readoutspeed |= 0x10;
	} else if (k == 1) {
		m_updatemask_readoutspeed |= 0x10;
		m_updatemask_binning |= 0x10;
		m_updatemask_hsubarray |= 0x10;
		m_updatemask_vsubarray |= 0x10;
	} else if (k == 4 || k == 5) {
		m_updatemask_readoutspeed |= 0x10;
		m_updatemask_binning |= 0x10;
		m_updatemask_vsubarray |= 0x10;
	}
	if (tavocmd.sensorkind == 32 || tavocmd.sensorkind == 33)
		m_updatemask_vsubarray |= 0x10;
	m_updatemask_sensormode = SENSORMODE_MASK;
	return r;
}
