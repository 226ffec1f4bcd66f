/* A scripted device whose waits run on a real wait hub. */
#pragma once

#include "fakedevice.h"
#include "zelowait.h"

class waitdevice : public fakedevice
{
public:
	explicit waitdevice(int delayed = 0) : hub(this) { hub.on_open(delayed); }
	~waitdevice() override { ZELOWAIT::forget_device(this); }

	int wait(uint32_t *events, int timeout, void *cond) override
	{
		if (events == nullptr || *events == 0)
			return (int)0x80000808;
		uint32_t mask = *events;
		int code = hub.wait(mask, timeout, (zelowait_abortblock *)cond);
		return zelowait::result_of_code(code, *events, false, hub.get_zeloerr());
	}

	/* Opens a wait handle through the message table. */
	HZELOWAIT open_handle()
	{
		ZELOWAIT_OPEN rec = {};
		rec.size = sizeof(rec);
		ZELOMSG m = { 0x2418, 0, &rec, (int32_t)sizeof(rec), 0 };
		return dispatch(&m) == 1 ? rec.hwait : nullptr;
	}

	zelowait hub;
};
