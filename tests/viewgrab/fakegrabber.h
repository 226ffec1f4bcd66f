// A grabber for the view tests: the default grabber with scripted answers
// for what a grabber-backed view asks, a queue of filled capture buffers,
// copies that write a known pattern, and a serial line that replays
// scripted reads.
#pragma once

#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "grabimpl.h"
#include "zeloerr.h"

class fakegrabber : public grabimpl
{
public:
	// Life.
	int open_result = 1;
	int opens = 0, closes = 0, closeexs = 0;
	int support_callback = 1;
	GRABSPEC spec = {};
	int open() override
	{
		opens++;
		return open_result;
	}
	int close(int) override
	{
		closes++;
		return 1;
	}
	int closeex(int, int) override
	{
		closeexs++;
		return 1;
	}
	int get_grabspec(GRABSPEC *s, int) override
	{
		*s = spec;
		return 1;
	}
	int getstring(int, char *, int) override { return -1; }
	int get_support_callback() override { return support_callback; }
	int set_callback(GRAB_CALLBACK f, void *user) override
	{
		callback = f;
		callback_user = user;
		return 1;
	}
	GRAB_CALLBACK callback = nullptr;
	void *callback_user = nullptr;

	// Software triggers fired, and the answer to each.
	int fires = 0, fire_result = 1;
	int firetrigger(int) override
	{
		fires++;
		return fire_result;
	}

	// Capture state.
	int busy = 0, ready = ZELOERR_NOTREADY, alive = 2, alive_result = 1, excluded = 0;
	int captures = 0, capture_result = 1, last_capture = -1;
	int captureex(int n) override
	{
		captures++;
		last_capture = n;
		return capture_result;
	}
	int idle() override { return 1; }
	int wait_idle() override { return 1; }
	int is_busy() override { return busy; }
	int is_capture_ready() override { return ready; }
	int get_systemalive(int &a) override
	{
		a = alive;
		return alive_result;
	}
	int is_grabber_excluded(void *) override { return excluded; }
	int set_streamtype(streamtype) override { return 1; }
	// The stream the grabber hands frames on in: the grabber's own answer
	// unless a test gives one.
	int64_t grabout_word = -1;
	int get_grabout_streamtype(streamtype &st) override
	{
		if (grabout_word < 0)
			return grabimpl::get_grabout_streamtype(st);
		st = streamtype((streamtype_value)grabout_word);
		return 1;
	}
	int set_interfacetrigger(int) override { return 1; }
	int is_datastream_emulated(int &v) override
	{
		v = 0;
		return 1;
	}

	// Buffers.
	int alloc_result = 1, last_alloc_count = -1, last_alloc_form = 0;
	int allocbuffer(GRABAREA &, int frames, void *) override
	{
		last_alloc_form = 1;
		last_alloc_count = frames;
		return alloc_result;
	}
	int allocbuffer(GRABAREA &, GRABAREA &, int frames, void *) override
	{
		last_alloc_form = 2;
		last_alloc_count = frames;
		return alloc_result;
	}
	std::vector<void *> attached_frames;
	int attachbuffer(GRABAREA &, void **frames, int count, void *) override
	{
		last_alloc_form = 3;
		last_alloc_count = count;
		attached_frames.assign(frames, frames + count);
		return alloc_result;
	}
	// The one-camera multi-view form: the per-view areas are kept.
	std::vector<GRABAREA> view_areas;
	int allocbuffer(GRABAREA &, GRABAREA *areas, int count, int frames, void *) override
	{
		last_alloc_form = 4;
		last_alloc_count = frames;
		view_areas.assign(areas, areas + count);
		return alloc_result;
	}
	std::vector<GRAB_LUTPARAM> luts;
	int set_lutparam(GRAB_LUTPARAM &lut) override
	{
		luts.push_back(lut);
		return 1;
	}
	int releasebuffer() override { return 1; }

	// Per-buffer metadata entries the view attaches.
	int timestamps = 0, framestamps = 0;
	void **footers = nullptr;
	int footercount = 0;
	int is_support_timestamp() override { return timestamps; }
	int is_support_framestamp() override { return framestamps; }
	int attach_footerbuffer(void **entries, int count, uint32_t, int) override
	{
		footers = entries;
		footercount = count;
		return 1;
	}
	int release_footerbuffer() override
	{
		footers = nullptr;
		footercount = 0;
		return 1;
	}
	int set_attachbuffer_type(int) override { return 1; }

	// Frames: filled buffer indices wait in `filled`; a copy writes the
	// buffer index into every byte of the region, or fails with copy_result.
	std::deque<int> filled;
	int copy_result = 1;
	std::vector<int> copied, confirmed;
	int get_nextcopied_frameindex() override
	{
		if (filled.empty())
			return -1;
		const int b = filled.front();
		filled.pop_front();
		return b;
	}
	int copy_frame(void *dst, int rowbytes, int index, int, int, int, int height, streamtype, int, int,
		       void *) override
	{
		if (copy_result < 0)
			return copy_result;
		copied.push_back(index);
		memset(dst, index & 0xFF, (size_t)rowbytes * height);
		return 1;
	}
	int reloads = 0;
	int copy_reloadframe_devicebuffer(void *dst, int rowbytes, int index, int, int, int, int height,
					  streamtype) override
	{
		if (copy_result < 0)
			return copy_result;
		reloads++;
		memset(dst, index & 0xFF, (size_t)rowbytes * height);
		return 1;
	}
	int confirm_frame(int index) override
	{
		confirmed.push_back(index);
		return 1;
	}
	int prelocks = 0;
	int prelock_capture_buffer(int) override
	{
		prelocks++;
		return 1;
	}

	// Serial line: each read answers the next scripted chunk ("" = nothing
	// arrived, a negative number = that failure).
	struct chunk {
		std::string text;
		int result;
	};
	std::deque<chunk> reads;
	std::vector<std::string> sent;
	int timeout = 0;
	std::vector<int> timeouts;
	int recovery_result = ZELOERR_NOTSUPPORT, recovery_ms = 0;
	int locks = 0, unlocks = 0;
	int selector = 0;
	int lock_sendrecv() override
	{
		locks++;
		return 1;
	}
	void unlock_sendrecv() override { unlocks++; }
	int settimeoutcomm(int ms) override
	{
		const int previous = timeout;
		timeout = ms;
		timeouts.push_back(ms);
		return previous;
	}
	int read_chunk(char *buffer, int room, bool terminate)
	{
		if (reads.empty())
			return 0;
		chunk p = reads.front();
		reads.pop_front();
		if (p.result < 0)
			return p.result;
		int n = (int)p.text.size();
		const int limit = terminate ? room - 1 : room;
		if (n > limit)
			n = limit;
		memcpy(buffer, p.text.data(), (size_t)n);
		if (terminate)
			buffer[n] = '\0';
		return n;
	}
	int sendrecvcomm(const char *text, char *reply, int bytes) override
	{
		sent.push_back(text);
		return read_chunk(reply, bytes, true);
	}
	int recvcomm(char *reply, int bytes) override { return read_chunk(reply, bytes, true); }
	int sendcomm_bin(const char *data, int bytes) override
	{
		sent.push_back(std::string(data, (size_t)bytes));
		return bytes;
	}
	int recvcomm_bin(char *data, int bytes, char *) override { return read_chunk(data, bytes, false); }
	int get_recoverytime_for_recvcomm(int &ms) override
	{
		ms = recovery_ms;
		return recovery_result;
	}
	int is_used_as_selectormode() override { return selector; }
	int get_allocated_framecount() override { return 0; }

	// Raises a callback reason the way a grabber module does.
	void raise(int reason, int index)
	{
		if (callback != nullptr)
			callback(this, callback_user, (GRAB_CALLBACK_REASON)reason, index, nullptr);
	}
};
