/*
 * The receiver of a recording's notifications: whoever bound the session to
 * a view (the device) learns through it that frames were written or lost and
 * that the recording ended. Called on the writer's thread.
 */
#pragma once

class callback_fromrecctrl
{
public:
	virtual ~callback_fromrecctrl() = default;
	/* type: one of the ZEPIXREC_NOTIFY_* codes; data is null. */
	virtual void do_callback(int type, void *data) = 0;
};
