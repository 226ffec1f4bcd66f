// Helpers of the IIDC grabber tests without USB: a transport over the
// simulated IIDC camera (what libusb would return, with transport codes to
// inject), a grabiidcusb built on it, the test subclass of the feature layer
// whose register primitives call the camera directly, and a frame-event
// recorder.
#pragma once

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LIBUSB.h"
#include "grabiidc.h"
#include "grabiidcusb.h"
#include "grabusb_idstring.h"
#include "iidcsim.h"

namespace iidctest {

// Builds by hand the record that enumeration would fill for an IIDC camera: kind 1 with two
// endpoints, 0x81 for input and 0x02 for output. The memset leaves the handle null, so such a
// record only suits a transport that never goes to libusb.
inline tagLIBUSBINFO record_of(const iidcsim_config &c, int method = 1)
{
	tagLIBUSBINFO rec;
	memset(&rec, 0, sizeof rec);
	snprintf(rec.model, sizeof rec.model, "%s", c.model.c_str());
	snprintf(rec.serial, sizeof rec.serial, "%s", c.serial.c_str());
	rec.method = method;
	rec.kind = 1;
	rec.timeout = 1000;
	rec.endpoints = 2;
	rec.endpoint[0] = 0x81;
	rec.endpoint[1] = 0x02;
	return rec;
}

// What libusb 0.1 would answer for the simulated camera. A stream read that
// finds nothing waits (a little) and times out, as a real read would.
class simtransport : public LIBUSB
{
public:
	// Only a reference to the camera is kept, so the camera must outlive the transport.
	simtransport(iidcsim &camera, const tagLIBUSBINFO &info) : LIBUSB(info), m_camera(camera) {}

	int regread(uint32_t address, uint32_t *data, uint32_t bytes) override
	{
		// An injected code is answered before the camera is touched, so the simulated register
		// state stays as it was. Reads and writes draw from the same queue.
		const int injected = take_code();
		if (injected)
			return injected;
		const int r = m_camera.read(address, reinterpret_cast<uint8_t *>(data), bytes);
		// The camera answers errno-style results, and map_error turns them into transport codes
		// just as for libusb results; -32, for instance, becomes 0x80001FFF.
		return r ? map_error(r) : 0;
	}
	int regwrite(uint32_t address, const uint32_t *data, uint32_t bytes) override
	{
		const int injected = take_code();
		if (injected)
			return injected;
		const int r = m_camera.write(address, reinterpret_cast<const uint8_t *>(data), bytes);
		return r ? map_error(r) : 0;
	}
	int bulk_read(char *buffer, uint32_t bytes, uint32_t &received, int timeout) override
	{
		// Cleared first, so a time-out or an error never leaves an old byte count behind.
		received = 0;
		const int r = m_camera.stream(reinterpret_cast<uint8_t *>(buffer), bytes);
		if (r == IIDCSIM_PENDING) {
			// The wait is cut to 20 ms to keep tests quick: a timeout of 1000 sleeps 20 ms, one of
			// 5 sleeps 5 ms, and a negative one also 20 ms. The sleep keeps a polling capture
			// thread from spinning.
			const int ms = timeout < 0 ? 20 : std::min(timeout, 20);
			std::this_thread::sleep_for(std::chrono::milliseconds(ms));
			return LIBUSBERR_TIMEOUT;
		}
		if (r < 0)
			return map_error(r);
		received = (uint32_t)r;
		return 0;
	}
	int reset_device(int) override
	{
		m_camera.reset_device();
		// The reset reaches the camera in either case; the result only tells whether the camera
		// came back.
		return m_camera.redetected() ? 0 : LIBUSBERR_NODEVICE;
	}
	int reset_interface(int) override
	{
		m_camera.reset_endpoint();
		return 0;
	}
	int getstring(int id, char *text, uint32_t size) override
	{
		const iidcsim_config &c = m_camera.config();
		// Ids 8 and 9 are accepted but give an empty string. Any other id outside 6 to 9 is
		// refused below and leaves text untouched.
		const std::string t = id == 6 ? c.model : id == 7 ? c.serial : std::string();
		if (id != 6 && id != 7 && id != 8 && id != 9)
			return LIBUSBERR_STRINGID;
		snprintf(text, size, "%s", t.c_str());
		return 0;
	}
	int getstring(int id, int &value) override
	{
		// Only ids 1 and 4 have a value here; any other id sets value to 0 and answers
		// LIBUSBERR_NOTOFFERED.
		value = id == 1 ? 0x0300 : id == 4 ? m_camera.config().bcddevice : 0;
		return (id == 1 || id == 4) ? 0 : LIBUSBERR_NOTOFFERED;
	}
	// The transport holds no USB handle, so there is nothing to release.
	int close(int) override { return 0; }

	// The next register transfer answers this transport code instead.
	void inject(int code)
	{
		// Codes may be queued by the test while a grabber thread is making transfers, hence the
		// lock here and in take_code().
		std::lock_guard<std::mutex> g(m_lock);
		m_codes.push_back(code);
	}

private:
	// Takes the oldest code, one per transfer. A queued 0 is consumed too but lets its transfer
	// through, so injecting 0 and then an error makes the second transfer fail.
	int take_code()
	{
		std::lock_guard<std::mutex> g(m_lock);
		if (m_codes.empty())
			return 0;
		const int c = m_codes.front();
		m_codes.pop_front();
		return c;
	}

	iidcsim &m_camera;
	std::mutex m_lock;
	std::deque<int> m_codes;
};

// A grabiidcusb on the simulated camera, initialised through the model
// table unless asked not to.
class usbgrabber
{
public:
	explicit usbgrabber(const iidcsim_config &config = iidcsim_config(), bool init = true, int method = 1)
		: camera(config)
	{
		const tagLIBUSBINFO rec = record_of(config, method);
		// The pointer is kept so that tests can inject codes after the transport has been handed
		// to the grabber; this class does not delete it.
		transport = new simtransport(camera, rec);
		g.reset(new grabiidcusb(rec, transport));
		// Stays 0 when initialisation was not asked for, which differs from the 1 of a successful
		// initialize().
		initialized = init ? g->initialize("") : 0;
	}
	// The transport refers to the camera member of this very object, so a copy would drive the
	// original's camera.
	usbgrabber(const usbgrabber &) = delete;
	usbgrabber &operator=(const usbgrabber &) = delete;

	// Declared before g because members are destroyed in reverse order: the grabber goes first,
	// while the camera its transport refers to still exists.
	iidcsim camera;
	simtransport *transport;
	std::unique_ptr<grabiidcusb> g;
	int initialized;
};

// The feature layer with its register primitives on the camera itself.
class grabiidcsim : public grabiidc
{
public:
	explicit grabiidcsim(iidcsim &camera) : m_camera(camera) {}

	// Addresses with a nonzero top nibble count as complete; others are offsets into the register
	// space. 0x634 becomes 0xF0F00634, while 0xF0F10100 stays as it is. Bits above 32 are dropped.
	static uint32_t full(uint64_t a)
	{
		const uint32_t v = (uint32_t)a;
		return (v & 0xF0000000u) ? v : (v | 0xF0F00000u);
	}
	// The camera says 0 for success, the feature layer 1; every failure becomes the one negative
	// code, whatever its cause.
	int answer(int r) const { return r ? (int)0x8300100A : 1; }

	int iidc_regread(uint64_t address, uint32_t &value) override
	{
		// Read into a local first, so a failed read leaves the caller's value unchanged.
		uint32_t w = 0;
		const int r = m_camera.read(full(address), reinterpret_cast<uint8_t *>(&w), 4);
		if (!r)
			value = w;
		return answer(r);
	}
	int iidc_regwrite(uint64_t address, uint32_t value) override
	{
		return answer(m_camera.write(full(address), reinterpret_cast<const uint8_t *>(&value), 4));
	}
	int iidc_regwriteblock(uint64_t offset, const uint32_t *data, uint32_t bytes) override
	{
		// The block reaches the camera in one write, unlike the USB grabber, which cuts it into
		// 8-byte pieces. A complete 0xF0F... address is also accepted, since the OR adds no bits
		// to it.
		return answer(m_camera.write((uint32_t)offset | 0xF0F00000u, reinterpret_cast<const uint8_t *>(data), bytes));
	}
	int iidc_regreadblock(uint64_t offset, uint32_t *data, uint32_t bytes) override
	{
		return answer(m_camera.read((uint32_t)offset | 0xF0F00000u, reinterpret_cast<uint8_t *>(data), bytes));
	}
	int iidc_regreadtext(uint64_t, char *, uint32_t) override { return graberr::notimplement; }
	int iidc_nodewrite(uint64_t offset, uint32_t value) override
	{
		// full() cannot be used for node offsets: it would turn 0xE00000 into 0xF0F00000, whereas
		// the node address wanted is 0xF0E00000.
		return answer(m_camera.write((uint32_t)offset | 0xF0000000u, reinterpret_cast<const uint8_t *>(&value), 4));
	}
	int iidc_noderead(uint64_t offset, uint32_t &value) override
	{
		uint32_t w = 0;
		const int r = m_camera.read((uint32_t)offset | 0xF0000000u, reinterpret_cast<uint8_t *>(&w), 4);
		if (!r)
			value = w;
		return answer(r);
	}
	int iidc_lockdebugaddress() override { return iidc_nodewrite(0xE00000, 0); }
	int iidc_unlockdebugaddress() override { return 1; }
	int setup_format7reg(int) override { return graberr::notimplement; }
	int is_exposuretime_effective() override { return 1; }
	int iidc_getpropertyvalue_timing_readouttime(double &value) override
	{
		float rate = 0;
		// Written as !(rate > 0) so that a NaN is refused along with zero and negative rates
		// before the division. A rate of 50 gives 0.02.
		if (!block_float(4, rate) || !(rate > 0))
			return (int)0x83001002;
		value = 1.0 / rate;
		return 1;
	}
	int iidc_getpropertyvalue_internalframerate(double &value) override
	{
		float rate = 0;
		if (!block_float(8, rate))
			return (int)0x83001002;
		value = rate;
		return 1;
	}
	int iidc_getpropertyvalue_internal_frameinterval(double &value) override
	{
		// The rate stays 0 if the call fails, so value becomes 0 without a division and the
		// failure code is passed on.
		double rate = 0;
		const int r = iidc_getpropertyvalue_internalframerate(rate);
		value = rate > 0 ? 1 / rate : 0;
		return r;
	}
	int getstring(int id, char *buffer, int bytes) override
	{
		std::string t;
		if (id == 0x04000129 || id == 0x04000104)
			t = m_camera.config().model;
		else if (id == 0x04000105)
			t = m_camera.version();
		else
			return 0;
		snprintf(buffer, (size_t)bytes, "%s", t.c_str());
		// The answer counts the terminating zero and is taken from the buffer, so after truncation
		// it tells what was stored. An unknown id has already returned 0 without writing the
		// buffer.
		return (int)strlen(buffer) + 1;
	}
	int iidc_getcolorcoding(int &value) override
	{
		// The coding sits in the top byte of the register.
		value = (int)(m_camera.get(block() + 0x10) >> 24);
		return 1;
	}
	int iidc_getsubarray(int &h, int &v, int &w, int &ht) override
	{
		// Each register packs two 16-bit numbers, horizontal in the high half: a size of 0x02800
		// 1E0 read as 0x028001E0 means width 640 and height 480.
		const uint32_t pos = m_camera.get(block() + 8), size = m_camera.get(block() + 0xC);
		h = (int)(pos >> 16);
		v = (int)(pos & 0xFFFF);
		w = (int)(size >> 16);
		ht = (int)(size & 0xFFFF);
		return 1;
	}

private:
	// Finds the register block of the current mode. The mode is normally the top three bits,
	// 0xE0000000 giving 7; the word 0x01000000 stands for 8 and must be tested first, because
	// shifting it by 29 would give 0.
	uint32_t block() const
	{
		const uint32_t m = m_camera.get(0xF0F00604u);
		return iidcsim::block(m == 0x01000000u ? 8 : (int)(m >> 29));
	}
	bool block_float(uint32_t at, float &f)
	{
		uint32_t base = 0, w = 0;
		// Register 0x73C holds the block's offset in 4-byte units: a base of 0x400 with at = 4
		// leads to offset 0x1004. The second read is not tried if the first one fails.
		if (iidc_regread(0x73C, base) < 0 || iidc_regread(base * 4 + at, w) < 0)
			return false;
		// The register holds the bit pattern of a float, so the bits are copied, not converted.
		memcpy(&f, &w, 4);
		return true;
	}

	iidcsim &m_camera;
};

// Frame events as the grabber's callback saw them.
struct events
{
	struct event
	{
		int reason;
		int arg;
	};
	// Guards seen and frames, which the grabber's thread fills while the test reads. framebytes is
	// read without it and must be set before capturing.
	std::mutex lock;
	std::vector<event> seen;
	// One entry for each event with bit 0 set, even if no contents could be copied, so entry k
	// belongs to the k-th such event.
	std::vector<std::vector<uint8_t>> frames;
	int framebytes = 0;

	static int callback(grabbase3 *grabber, void *user, GRAB_CALLBACK_REASON reason, int32_t arg, void *)
	{
		events *e = static_cast<events *>(user);
		std::vector<uint8_t> copy;
		// The copy is made before the recorder's lock is taken, so that lock is never held during
		// a call into the grabber. The buffer is copied as one run of framebytes bytes; the row
		// length is not used, so framebytes must fit the buffer.
		if ((reason & 1) && e->framebytes > 0) {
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
		// The argument is a mask: asking for 3 counts events with reason 1, 2 or 3, each once.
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
	std::vector<int> reasons()
	{
		std::lock_guard<std::mutex> l(lock);
		std::vector<int> out;
		for (const event &v : seen)
			out.push_back(v.reason);
		return out;
	}
};

// Waits until `done` holds, at most `ms` milliseconds (the bound only keeps
// a broken run from hanging).
inline bool eventually(const std::function<bool()> &done, int ms = 10000)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
	// The condition is tested before the clock, so it is checked at least once even with ms at 0.
	while (!done()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return true;
}

// True when `frame` holds image `index` of the simulated camera.
inline bool is_image(const std::vector<uint8_t> &frame, int64_t index)
{
	for (size_t i = 0; i < frame.size(); i++) {
		if (frame[i] != iidcsim::pattern(index, (int64_t)i))
			return false;
	}
	// An empty frame passes the loop without a comparison, so it is refused here; a frame the
	// recorder failed to copy therefore never counts as an image.
	return !frame.empty();
}

} // namespace iidctest
