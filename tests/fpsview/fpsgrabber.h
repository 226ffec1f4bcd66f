// An in-process grabber for the FPS view tests: its serial line ends at the
// simulated FPS camera (answers cut into the camera's pieces), it records
// the FPS operations, the trigger interval and period and the camera type
// it is told and the pauses of its capture, drives the camera's control
// lines CC2 and CC3 from the FPS binning and sensor mode, answers the lost
// frames a test sets, and raises frame-valid callbacks when the test asks.
#pragma once

#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include "fpscamsim.h"
#include "grabimpl.h"
#include "zeloerr.h"

class fpsgrabber : public grabimpl
{
public:
	explicit fpsgrabber(fpscamsim &camera) : cam(camera) { spec.word[0] = 0x1000000; }

	fpscamsim &cam;
	GRABSPEC spec = {};
	std::vector<std::string> ops; // "binning 2", "triggermode 1", "interval 0.1", ...
	int opens = 0, closes = 0, busy = 0, cameratype = -1;
	int alive = 2; // get_systemalive's answer; negative: the grabber cannot tell
	int captures = 0, capture_result = 1;
	double interval = 0, period = 0;
	int allocated_devicebuffers = 0;
	GRAB_DEVICEBUFFERINFO devinfo = {};
	GRABAREAUNIT units = {}; // the steps the grabber gives (sizes come from the view)
	std::string pending;	  // the rest of a cut answer
	std::mutex lock;

	void log(const std::string &s)
	{
		std::lock_guard<std::mutex> hold(lock);
		ops.push_back(s);
	}
	std::vector<std::string> taken()
	{
		std::lock_guard<std::mutex> hold(lock);
		std::vector<std::string> out;
		out.swap(ops);
		return out;
	}

	int open() override
	{
		opens++;
		return 1;
	}
	int close(int) override
	{
		closes++;
		return 1;
	}
	int closeex(int, int) override { return 1; }
	int get_grabspec(GRABSPEC *s, int) override
	{
		*s = spec;
		return 1;
	}
	int getstring(int, char *, int) override { return -1; }
	int callbacks = 1;	// get_support_callback's bits (0x2: the exposure's end)
	int get_support_callback() override { return callbacks; }
	int set_callback(GRAB_CALLBACK f, void *user) override
	{
		callback = f;
		callback_user = user;
		return 1;
	}
	GRAB_CALLBACK callback = nullptr;
	void *callback_user = nullptr;
	int is_busy() override { return busy; }
	int captureex(int) override
	{
		captures++;
		return capture_result;
	}
	int idle() override { return 1; }
	int wait_idle() override { return 1; }
	int get_systemalive(int &a) override
	{
		if (alive < 0)
			return ZELOERR_FAILREADCAMERA; /* cannot tell */
		a = alive;
		return 1;
	}
	int is_grabber_excluded(void *) override { return 0; }
	int set_cameratype(CAMERATYPE t) override
	{
		cameratype = (int)t;
		return 1;
	}

	// FPS operations.
	int set_fps_sensormode(int v) override
	{
		log("sensormode " + std::to_string(v));
		cam.set_ccline(3, v ? serialcam::CC_HIGH : serialcam::CC_LOW);
		return 1;
	}
	int set_fps_binning(int v) override
	{
		log("binning " + std::to_string(v));
		cam.set_ccline(2, v == 2 ? serialcam::CC_HIGH : serialcam::CC_LOW);
		return 1;
	}
	int set_fps_triggermode(int v) override
	{
		log("triggermode " + std::to_string(v));
		return 1;
	}
	int set_fps_framereadouttime(double v) override
	{
		log("readouttime " + std::to_string(v));
		return 1;
	}
	int set_fps_digitizedimagesize(int w, int h) override
	{
		log("digitized " + std::to_string(w) + "x" + std::to_string(h));
		return 1;
	}
	int set_fps_tapgeometry(streamtype) override
	{
		log("tapgeometry");
		return 1;
	}
	int set_triggerinterval(double v) override
	{
		log("interval " + std::to_string(v));
		interval = v;
		return 1;
	}
	int get_triggerinterval(double &v) override
	{
		v = interval;
		return 1;
	}
	int set_triggerperiod(double v) override
	{
		log("period " + std::to_string(v));
		period = v;
		return 1;
	}
	int get_triggerperiod(double &v) override
	{
		v = period;
		return 1;
	}
	int set_triggerpolarity(int) override { return 1; }
	int set_interfacetrigger(int) override { return 1; }
	int suspend_capture(int) override
	{
		log("suspend");
		return 1;
	}
	int resume_capture() override
	{
		log("resume");
		return 1;
	}
	int set_allocated_devicebuffercount(int n) override
	{
		allocated_devicebuffers = n;
		return 1;
	}
	int get_allocated_devicebuffercount(int &n) override
	{
		n = allocated_devicebuffers;
		return 1;
	}
	/* Frames reloaded from the camera's device buffer (their indexes). */
	std::vector<int> reloaded;
	int copy_reloadframe_devicebuffer(void *, int, int frameindex, int, int, int, int, streamtype) override
	{
		reloaded.push_back(frameindex);
		return 1;
	}
	int get_devicebuffer_info(GRAB_DEVICEBUFFERINFO &info) override
	{
		info = devinfo;
		return 1;
	}
	int inquiry_grabareaunit(GRABAREAUNIT &u) override
	{
		u.hpos_step = units.hpos_step;
		u.vpos_step = units.vpos_step;
		u.hsize_step = units.hsize_step;
		u.vsize_step = units.vsize_step;
		return 1;
	}
	int inquiry_grabarea(GRABAREA &) override { return 1; }
	int lost = 0;
	int get_lostframe_totalcount(int &v) override
	{
		v = lost;
		return 1;
	}
	int is_support_timestamp() override { return 0; }
	int is_support_framestamp() override { return 0; }
	int get_allocated_framecount() override { return 0; }

	// The serial line: a command goes to the camera; its answer comes back
	// in the camera's pieces, the rest waits for the next read.
	int lock_sendrecv() override { return 1; }
	void unlock_sendrecv() override {}
	int setupcomm(const char *) override { return 1; }
	int settimeoutcomm(int) override { return 1000; }
	int get_recoverytime_for_recvcomm(int &ms) override
	{
		ms = 0;
		return ZELOERR_NOTSUPPORT;
	}
	int hand_out(char *reply, int bytes)
	{
		const int pieces = cam.get_pieces();
		size_t n = pending.size();
		if (pieces > 0 && n > (size_t)pieces)
			n = (size_t)pieces;
		if (bytes <= 1)
			return 0;
		if (n > (size_t)bytes - 1)
			n = (size_t)bytes - 1;
		memcpy(reply, pending.data(), n);
		reply[n] = '\0';
		pending.erase(0, n);
		return (int)n;
	}
	int sendrecvcomm(const char *text, char *reply, int bytes) override
	{
		pending = cam.answer(text);
		return hand_out(reply, bytes);
	}
	int recvcomm(char *reply, int bytes) override { return hand_out(reply, bytes); }

	// Frame-valid callbacks as a grabber module raises them.
	void raise(int reason, int index = 0)
	{
		if (callback != nullptr)
			callback(this, callback_user, (GRAB_CALLBACK_REASON)reason, index, nullptr);
	}
};
