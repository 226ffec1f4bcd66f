/*
 * Interface through which a view reports to the device object that owns it.
 *
 * The view receives one at open and calls it from its grabber capture
 * thread, copy threads and delayed-event thread: frame, readout, loss and
 * device events, requests for transfer targets, and stop requests.
 */
#pragma once

#include <stdint.h>

class viewbase;

class callback_fromview
{
public:
	virtual ~callback_fromview() = default;

	/* Low 16 bits: event; high 16 bits: its argument (a frame index). */
	virtual void do_callback(int code) = 0;
	virtual void do_callback_fromview(viewbase *view, int code);
	virtual void *get_transfertarget_single(int index) = 0;
	virtual void release_transfertarget_single(void *target) = 0;
	virtual void *get_transfertarget(void *sender, int index, void **side) = 0;
	virtual int release_transfertarget(void *sender, void *target) = 0;
	virtual void attach_transfertarget(void *target, int index) = 0;
	virtual void *get_completed_transfertarget(int &index) = 0;
	virtual void *get_datatransfertarget(int index);
	virtual void release_datatransfertarget(void *target);
	virtual void attach_datatransfertarget(void *target, int index);
	virtual void lockmutex_transfertarget() = 0;
	virtual void unlockmutex_transfertarget() = 0;
	virtual void make_zelostatus_unreadable() = 0;
	virtual int get_allocframecount() = 0;
	virtual int get_targetbuffer(int newest, int index, void **frame) = 0;
	virtual int get_targetbuffer(int newest, int index, void **frame, uint32_t &bytes) = 0;
	virtual void on_zelowait_zeloerr(int err) = 0;
	virtual void on_zelowait_framestart() = 0;
	virtual void on_zelowait_frameend() = 0;
	virtual void on_zelowait_cycleend() = 0;
	virtual void on_zelowait_reloadframe() = 0;
	virtual void on_zelowait_dataend();
	virtual void on_zelowait_refreshing();
	virtual void on_zelowait_resumed();
	virtual void on_zelowait_disconnected();
	virtual int call_idle_internally(int flag) = 0;
	virtual bool check_needs_of_idle() = 0;
};

/* View event codes (low 16 bits of a callback code). */
enum {
	VIEWEVENT_FRAMEFILLED = 1,
	VIEWEVENT_VVALIDBEGIN = 2,
	VIEWEVENT_LOSTFRAME = 3,
	VIEWEVENT_CANCELTRIGGER = 6,
	VIEWEVENT_STOPINTERNALEMULATION = 9,
	VIEWEVENT_CAPTUREEND = 10,
	VIEWEVENT_VVALIDEND = 11,
	VIEWEVENT_LOSTFRAME_2 = 12,
	VIEWEVENT_ABORTCAPTURE = 16,
	VIEWEVENT_REQUESTSTOP = 17,
	VIEWEVENT_FRAMEFILLED_QUEUED = 18,
	VIEWEVENT_RESETLOSTFRAMEPARAM = 19,
	VIEWEVENT_INVALIDIMAGE = 21,
	VIEWEVENT_DATAFILLED = 22,
	VIEWEVENT_REFRESHING = 23,
	VIEWEVENT_RESUMED = 24,
	VIEWEVENT_DISCONNECTED = 27,
	VIEWEVENT_LOSTFRAME_3 = 28,
	VIEWEVENT_LOSTFRAME_4 = 29,
	VIEWEVENT_LOSTFRAME_5 = 30,
};
