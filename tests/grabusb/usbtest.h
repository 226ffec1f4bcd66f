// Helpers of the libgrabusb tests: simulated cameras of both kinds, the
// transport record of one of them (every other handle of the enumeration
// closed again), a frame-event recorder, and bounded waits for what other
// threads do.
#pragma once

#include <stdint.h>
#include <string.h>
#include <unistd.h>
#include <usb.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LIBUSB.h"
#include "grabimpl.h"
#include "u3vcam.h"
#include "usbsim.h"

namespace usbtest {

inline usbsim_spec vision(const std::string &serial, const std::string &model = "K1369-23B", uint16_t pid = 0x1429)
{
	usbsim_spec s;
	s.pid = pid;
	s.product = model;
	s.serial = serial;
	s.layout = 2;
	return s;
}

inline usbsim_spec iidc(const std::string &serial, const std::string &model = "K30910-50U-54", uint16_t pid = 0x1416)
{
	usbsim_spec s;
	s.pid = pid;
	s.product = model;
	s.serial = serial;
	s.layout = 1;
	return s;
}

// Waits until `done` holds, at most `ms` milliseconds (the condition is
// what the test checks; the bound only keeps a broken run from hanging).
inline bool eventually(const std::function<bool()> &done, int ms = 10000)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
	while (!done()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return true;
}

// umockdev notices a closed file a moment after the close.
inline int settled_clients(const usbsim_device &d, int expect)
{
	eventually([&] { return d.open_clients() == expect; });
	return d.open_clients();
}

// The enumeration's record of the camera with `serial`; every other handle
// is closed. `found` is false when the camera was not listed.
inline tagLIBUSBINFO take(const std::string &serial, bool &found)
{
	tagLIBUSBINFO *list = nullptr;
	int count = 0;
	tagLIBUSBINFO rec;
	memset(&rec, 0, sizeof rec);
	found = false;
	if (LIBUSB::gethandles(list, count) != 0)
		return rec;
	for (int i = 0; i < count; i++) {
		if (!found && serial == list[i].serial) {
			rec = list[i];
			found = true;
		} else if (list[i].handle) {
			usb_close(list[i].handle);
		}
	}
	return rec;
}

// Frame events of a grabber, as its callback saw them.
struct events
{
	struct event
	{
		int reason;
		int arg;
	};
	std::mutex lock;
	std::vector<event> seen;
	// Bytes of each ready frame, copied in the callback (frame counter order).
	std::vector<std::vector<uint8_t>> frames;
	int framebytes = 0;

	static int callback(grabbase3 *grabber, void *user, GRAB_CALLBACK_REASON reason, int32_t arg, void *)
	{
		events *e = static_cast<events *>(user);
		std::vector<uint8_t> copy;
		if (reason & 1) {
			grabimpl *g = static_cast<grabimpl *>(grabber);
			int rowbytes = 0;
			const uint8_t *p = static_cast<const uint8_t *>(g->lock_capture_buffer(arg, rowbytes));
			if (p)
				copy.assign(p, p + e->framebytes);
			g->unlock_capture_buffer();
		}
		std::lock_guard<std::mutex> l(e->lock);
		e->seen.push_back({ (int)reason, arg });
		if (reason & 1)
			e->frames.push_back(copy);
		return 0;
	}
	int count(int reason)
	{
		std::lock_guard<std::mutex> l(lock);
		int n = 0;
		for (const event &v : seen)
			n += (v.reason & reason) ? 1 : 0;
		return n;
	}
	std::vector<int> args(int reason)
	{
		std::lock_guard<std::mutex> l(lock);
		std::vector<int> out;
		for (const event &v : seen) {
			if (v.reason & reason)
				out.push_back(v.arg);
		}
		return out;
	}
};

// True when `frame` holds image `index` of the simulated camera.
inline bool is_image(const std::vector<uint8_t> &frame, int64_t index)
{
	for (size_t i = 0; i < frame.size(); i++) {
		if (frame[i] != u3v_pattern(index, (int64_t)i))
			return false;
	}
	return !frame.empty();
}

} // namespace usbtest
