/*
 * The device's answers to its view: events become wait-hub signals and
 * stop requests, transfer targets come from the device's frame set or the
 * application's attached frames.
 */
#pragma once

#include "callback_fromview.h"

/* Joins one device to one view: the view sees only the callback_fromview interface, and the calls
   end up in the device, its buffer sets or its wait hub. Every hook of the base is overridden,
   including those with default bodies, so a change to a default there has no effect on this class.
   A new hook with a default body stays silent here until it is overridden too. */
class zeloview;

class callback_fromview_zeloview : public callback_fromview
{
public:
	callback_fromview_zeloview(zeloview *device, viewbase *view);

	void do_callback(int code) override;
	void do_callback_fromview(viewbase *view, int code) override;
	void *get_transfertarget_single(int index) override;
	void release_transfertarget_single(void *target) override;
	void *get_transfertarget(void *sender, int index, void **side) override;
	int release_transfertarget(void *sender, void *target) override;
	void attach_transfertarget(void *target, int index) override;
	void *get_completed_transfertarget(int &index) override;
	void *get_datatransfertarget(int index) override;
	void release_datatransfertarget(void *target) override;
	void attach_datatransfertarget(void *target, int index) override;
	void lockmutex_transfertarget() override;
	void unlockmutex_transfertarget() override;
	void make_zelostatus_unreadable() override;
	int get_allocframecount() override;
	int get_targetbuffer(int newest, int index, void **frame) override;
	int get_targetbuffer(int newest, int index, void **frame, uint32_t &bytes) override;
	void on_zelowait_zeloerr(int err) override;
	void on_zelowait_framestart() override;
	void on_zelowait_frameend() override;
	void on_zelowait_cycleend() override;
	void on_zelowait_reloadframe() override;
	void on_zelowait_dataend() override;
	void on_zelowait_refreshing() override;
	void on_zelowait_resumed() override;
	void on_zelowait_disconnected() override;
	int call_idle_internally(int flag) override;
	bool check_needs_of_idle() override;

private:
	/* Neither pointer is owned or checked for null, so both objects must outlive this one. */
	zeloview *m_device;
	/* Sender named by do_callback; do_callback_fromview passes the caller's view instead. */
	viewbase *m_view;
};
