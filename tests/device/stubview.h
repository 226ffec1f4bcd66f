/*
 * A view with scriptable answers, standing in for the camera families:
 * properties in a map, a capture status word, frame arrival driven by the
 * test through the device's transfer targets, and a record of the calls the
 * device makes.
 */
#pragma once

#include <string.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "callback_fromview.h"
#include "viewbase.h"

/* Answers the device's calls from public fields and a property map that a test sets, so no camera
   is needed. The capture status follows the calls: attachbuffer makes it 2, captureex 1, idle
   takes 1 back to 2, and releasebuffer makes it 4; is_busy and is_grabber_captureready only
   compare it. No pixels are produced here: a test writes them through callback() and then names
   the frame with set_frameindex. Status, the trigger count and the call record can be used across
   threads, while the other fields are plain and need setting before other threads read them. */
class stubview : public viewbase
{
public:
	enum { WIDTH = 8, HEIGHT = 4, FRAMEBYTES = WIDTH * HEIGHT };

	/* An id counts as supported when it has an entry here; query, set and get answer 0x80000825
	   for the rest. A test adds an id by storing to the map directly, which also bypasses
	   rounding. */
	std::map<int, double> props;
	std::atomic<int> status{ 4 };
	int camerastatus = 1;
	int primaryalloc = 0;
	int direct = 0;
	int mincount = 8, extraseq = 1, extrasnap = 5;
	int software = 0;
	int firetrigger_answer = 1;
	int prepare_answer = 1; /* what preparecapture answers: a camera refusing the capture */
	int copies = 0; /* frames are copied for readers (delayed unpacking) */
	int rounding = 0; /* property writes keep whole numbers only */
	long trouble = 0; /* the camera path reports missing frames */
	int opens = 0;
	std::atomic<int> fired{ 0 };
	std::mutex callmutex;
	std::vector<std::string> calls;

	stubview()
	{
		props[0x00420210] = WIDTH;
		props[0x00420220] = HEIGHT;
		props[0x00420240] = FRAMEBYTES;
		props[0x00420530] = WIDTH;
		props[0x004201C0] = 1;
		/* Bytes from one image row to the next. With WIDTH the rows are adjacent; a test that
		   stores 16 makes the second row start at byte 16 of the frame. */
		props[0x00420230] = WIDTH;
		/* 8-bit bitmaps through a display LUT that keeps each byte. */
		m_bitstype = 1;
		m_lutinput_max = 255;
	}

	void record(const std::string &what)
	{
		std::lock_guard<std::mutex> lock(callmutex);
		calls.push_back(what);
	}
	/* Matches the whole string, arguments included, with numbers in decimal: a reset of 0x00420210
	   is found as "reset_property_updated:4325904". */
	bool called(const std::string &what)
	{
		std::lock_guard<std::mutex> lock(callmutex);
		for (const auto &c : calls)
			if (c == what)
				return true;
		return false;
	}
	callback_fromview *callback() const { return m_callback; }
	void set_frameindex(int index) { m_updated_frameindex = index; }
	/* Stays -1 until set_bufferfilledindex is called, so a reported index 0 can be told from no
	   report. */
	int filled = -1;

	/* The view's answers. */
	int setup_default_propertyvalues() override { return 1; }
	int update_capabilities() override { return 1; }
	int check_camera_status() override { return camerastatus; }
	int open(callback_fromview *cb) override
	{
		opens++;
		return viewbase::open(cb);
	}
	int query_propertyvalue(int id, double &, int, int) override { return props.count(id) ? 1 : (int)0x80000825; }
	int set_propertyvalue(int id, double value, int, int) override
	{
		if (!props.count(id))
			return (int)0x80000825;
		/* The cast cuts toward zero: 2.7 is kept as 2 and -2.7 as -2, so a later get reads back
		   something other than what was written. */
		props[id] = rounding ? (double)(long long)value : value;
		return 1;
	}
	int get_propertyvalue(int id, double &value, int, int) override
	{
		/* Checked before the map is indexed, because operator[] would insert a zero entry and make
		   the unknown id supported from then on. */
		if (!props.count(id))
			return (int)0x80000825;
		value = props[id];
		return 1;
	}
	int reset_property_updated(int id, int) override
	{
		record("reset_property_updated:" + std::to_string(id));
		return 1;
	}
	int getvalue_status(int &s, int) override { s = status; return 1; }
	int is_busy() override { return status == 1; }
	int is_grabber_captureready() override { return status == 2; }
	int is_grabber_excluded() override { return 0; }
	int preparecapture(int mode, int frames) override
	{
		/* Recorded before the answer is given, so a refused capture shows up in the calls too. */
		record("preparecapture:" + std::to_string(mode) + ":" + std::to_string(frames));
		return prepare_answer;
	}
	int attachbuffer(void **, int count, int) override
	{
		record("attachbuffer:" + std::to_string(count));
		status = 2;
		return 1;
	}
	int releasebuffer() override
	{
		record("releasebuffer");
		status = 4;
		return 1;
	}
	int captureex(int) override { status = 1; return 1; }
	int bufrecord() override { return 1; }
	int idle() override
	{
		int busy = 1;
		/* Only a running capture (1) goes back to ready (2). After releasebuffer the status is 4,
		   the exchange fails, and it stays 4. */
		status.compare_exchange_strong(busy, 2);
		return 1;
	}
	int wait_idle(int) override { return 1; }
	int wait_until_recover_trigger() override { return 1; }
	/* Counts attempts: a trigger scripted to fail still raises the count. */
	int firetrigger(int, int) override { fired++; return firetrigger_answer; }
	double get_estimated_bufferfilled() override { return 0; }
	int getvalue_framecount(int &count) override { count = 0; return 1; }
	int setvalue_scanspeed(int) override { return 1; }
	int on_inquire_propertyvalue(zelo_property *, int) override { return 1; }
	int get_subarray_areaunit(GRABAREAUNIT &, int &, int &) override { return 1; }
	int reconfirm_support_streamtype(int) override { return 1; }
	int is_enable_bufproctype(int) override { return 1; }
	int get_highcontrast_param(int &, double *&, int &, int &) override { return 1; }
	void *append_copyframe(int &) override { record("append_copyframe"); return nullptr; }
	int append_copyframedirect(void *, void *) override { return 1; }
	int append_copyframemultilock() override { return 1; }
	int wait_copyframe() override { return 1; }
	int copy_frame() override { return 1; }
	int do_copy_frame_direct(void *, void *) override { return 1; }
	int do_copy_frame_multilock() override { return 1; }
	int notify_frame_arrived(int &) override { record("notify_frame_arrived"); return 1; }
	int do_rec_bufframe(int) override { return 1; }
	int do_copy_frame(void *, int, int, int) override { return 1; }
	int process_copied_frame(void *) override { return 1; }
	int do_confirm_frame(int, int) override { return 1; }
	int abandon_copy_frame(int) override { return 1; }
	int get_next_frameindex(int &, int &) override { return 1; }
	int on_stop_capture(int) override { return 1; }
	int set_syncmode(int) override { return 1; }
	int get_syncmode() override { return 0; }
	int set_bufferfilledindex(int index) override { filled = index; return 1; }
	/* The answer 7 shows that a message the base never sees reached the view. */
	int dispatch(ZELOMSG *msg) override { return msg->id == 0x5555 ? 7 : viewbase::dispatch(msg); }

	int is_support_primaryallocframe() override { return primaryalloc; }
	int is_necessary_alloc_direct(int) override { return direct; }
	int get_interalloc_mincount_on_normal() override { return mincount; }
	int get_interalloc_extracount_on_sequence() override { return extraseq; }
	int get_interalloc_extracount_on_snap() override { return extrasnap; }
	int getvalue_localbuffer_byteperframe(int &bytes, int) override { bytes = FRAMEBYTES; return 1; }
	int is_triggersource_software() override { return software; }
	long check_missingframe_trouble() override { return trouble; }
	int is_delayed_unpack_12bitpack() override { return copies; }
	int copy_lockdata(void *dst, void *src, int) override
	{
		memcpy(dst, src, FRAMEBYTES);
		return 1;
	}
	int buf_lockframe(void *frame, ZELOBUF_FRAME &rec) override
	{
		/* Hands out the frame itself, not a copy, so the pointer lasts only as long as the frame.
		   buf_copyframe instead fills the caller's buffer, which must hold 32 bytes. */
		rec.buf = frame;
		rec.rowbytes = WIDTH;
		rec.width = WIDTH;
		rec.height = HEIGHT;
		return 1;
	}
	int copy_bitmap(unsigned char *dst, int, int bytes, const void *src, void *, int, int) override
	{
		/* Repeating the first byte makes this conversion recognisable: a frame of 1, 2, 3 and so
		   on gives all ones, where real rows would differ. */
		memset(dst, ((const unsigned char *)src)[0], (size_t)bytes);
		return 1;
	}
	int buf_copyframe(void *src, ZELOBUF_FRAME &rec) override
	{
		memcpy(rec.buf, src, FRAMEBYTES);
		return 1;
	}
};
