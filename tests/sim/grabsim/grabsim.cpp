/*
 * libgrabsim.so: a grabber module built for the tests from the grabber
 * framework, a faithful peer of the real grabber modules. It exports only
 * grabproc and reads its behaviour from its own registry section, the file
 * whose path the camera module gives in the initialise message (normally
 * <etc>/modules/grabsim.conf). No environment variable is read.
 *
 * Keys (one "key value" per line; values are single words in which %XX
 * stands for the byte XX, so "%20" is a blank and "%0D" a carriage return).
 * Every key may be given per grabber as "grabber<n>.<key>" (n from 0), which
 * wins over the plain key:
 *
 *   grabsim.count        number of grabbers (default 1, at most 16)
 *   camera.type          camera type the grabber reports (default 0: the
 *                        camera module asks the serial line)
 *   camera.id            identification text of string 0x04000102 (default
 *                        "COM1")
 *   camera.model         model text of string 0x04000104 and the model the
 *                        serial camera reports to "?CAI T" (default empty)
 *   camera.version       version text of string 0x04000105
 *   grabber.name         name of the grabber, string 0x04000001 (default
 *                        none: the string is not answered)
 *   grabspec.<w>         grab spec word w (0..13)
 *   callback.support     answer of get_support_callback (default 1)
 *   delayed.idle         answer of is_required_delayed_idle (default 0)
 *   frame.width          default frame width (default 64)
 *   frame.height         default frame height (default 8)
 *   frame.streamtype     stream type word set at construction (default 16)
 *   frame.period         milliseconds between frames (default 5; 0 as fast
 *                        as memory allows)
 *   frame.blocking       n > 0: the capture runs at most n frames ahead of
 *                        the reader's confirms (and never refills a buffer
 *                        whose frame was not confirmed), as a grabber in
 *                        blocking acquisition mode; waits at most one second,
 *                        then goes on as usual. 0 (default): free running,
 *                        buffers the reader has not reached are overwritten
 *   stamp.time           1: the grabber stamps frames itself (is_support_
 *                        timestamp); the metadata entry of frame n (the
 *                        view's attached entry n mod count) holds seconds
 *                        5000 + n and microseconds 1000 + n
 *   stamp.frame          1: the entries also hold a frame stamp, 700 + n
 *   frame.footer         1: the camera writes a 16-byte footer into the 16
 *                        bytes behind each frame's image (the test gives the
 *                        frames that room): little-endian words 0000 FFFF
 *                        0000 FFFF, a microsecond counter (n + 1) x 1000001,
 *                        frame stamp n, extra word 0x4242
 *   inject.lostframe     raise "frame lost" before frame k (1-based; 0 never)
 *   inject.timeout       raise "time-out" before frame k
 *   inject.refresh       raise "refreshing" before frame k
 *   inject.disconnect    raise "camera link lost" before frame k and stop
 *   serial.busy.count    answer "E100\r" to this many inquiries first
 *   serial.busy.ms       answer "E100\r" for this long after the first one
 *   serial.silent.baud   baud rate at which the camera stays silent
 *   serial.unknown       answer to commands without a script (default none)
 *   serial.cmd.<i>       scripted command i (0..63) ...
 *   serial.ans.<i>       ... and its answer
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camsim.h"
#include "framebuffer.h"
#include "grabimpl.h"
#include "grabsim_pattern.h"
#include "misccomm.h"
#include "module_grab.h"
#include "portablelnx.h"
#include "qRegistry.h"

namespace {

std::string unescape(const char *s)
{
	std::string out;
	for (const char *p = s; *p; p++) {
		if (p[0] == '%' && p[1] && p[2]) {
			char hex[3] = { p[1], p[2], 0 };
			char *end = nullptr;
			long v = strtol(hex, &end, 16);
			if (end == hex + 2) {
				out.push_back((char)v);
				p += 2;
				continue;
			}
		}
		out.push_back(*p);
	}
	return out;
}

// Settings of one grabber: "grabber<n>.<key>" first, then "<key>".
class settings
{
public:
	settings(qRegistry *reg, int index) : m_reg(reg), m_index(index) {}

	int get_long(const char *key, int def)
	{
		if (!m_reg)
			return def;
		char own[160];
		snprintf(own, sizeof(own), "grabber%d.%s", m_index, key);
		char buf[256];
		if (m_reg->getString(nullptr, own, buf, sizeof(buf)) > 0)
			return (int)strtol(buf, nullptr, 10);
		return m_reg->getLong(nullptr, key, def);
	}

	std::string get_text(const char *key, const char *def = "")
	{
		if (!m_reg)
			return def;
		char own[160];
		snprintf(own, sizeof(own), "grabber%d.%s", m_index, key);
		char buf[256];
		if (m_reg->getString(nullptr, own, buf, sizeof(buf)) > 0)
			return unescape(buf);
		if (m_reg->getString(nullptr, key, buf, sizeof(buf)) > 0)
			return unescape(buf);
		return def;
	}

private:
	qRegistry *m_reg;
	int m_index;
};

class grabsim : public grabimpl
{
public:
	grabsim(qRegistry *reg, int index);
	~grabsim() override;

	int get_allocated_framecount() override { return m_framecount; }
	int on_attach_buffer(void **frames) override;
	int on_release_buffer() override;
	void *lock_capture_buffer(int index, int &rowbytes) override;
	int on_start_capture() override;
	int on_abort_capture() override;
	int on_close(int force) override;
	void on_confirm_frame(int index) override;
	int is_required_delayed_idle() override { return m_delayedidle; }
	int is_support_timestamp() override { return m_stamptime; }
	int is_support_framestamp() override { return m_stampframe; }
	int inquiry_grabareaunit(GRABAREAUNIT &value) override;
	int inquiry_grabarea(GRABAREA &value) override;
	int getstring(int id, char *buffer, int bytes) override;

	// Serial line.
	int setupcomm(const char *value) override;
	int settimeoutcomm(int value) override;
	int set_onetime_waitrecv(int value) override;
	int sendrecvcomm(const char *command, char *reply, int bytes) override;
	int cancel_recvcomm() override { return 1; }
	int lock_sendrecv() override;
	void unlock_sendrecv() override;
	int set_recoverytime_for_recvcomm(int value) override;
	int get_recoverytime_for_recvcomm(int &value) override;

private:
	void stop_thread();
	void run(int frames);
	bool wait_reader(int n, int count);
	void write_footer(uint8_t *frame, int64_t bytes, int n);
	void write_metadata(int n);

	camsim m_camera;
	std::string m_name;
	// Frames attached by the application: captured into directly.
	std::vector<void *> m_attached;
	int m_delayedidle;
	int m_defaultwidth;
	int m_defaultheight;
	int m_period;
	int m_blocking;
	int m_stamptime;
	int m_stampframe;
	int m_footer;
	int m_inject[4];
	int m_commtimeout;
	int m_onetime;
	int m_recovery;
	std::mutex m_serial;

	std::thread m_thread;
	std::mutex m_runlock;
	std::condition_variable m_wake;
	bool m_stop;
	// Newest frame the reader confirmed and the confirm the capture thread
	// waits for, -1 when it does not wait (both under m_runlock): only the
	// confirm it waits for wakes it.
	int m_confirmed;
	int m_awaited;
};

enum { INJECT_LOST, INJECT_TIMEOUT, INJECT_REFRESH, INJECT_DISCONNECT };

grabsim::grabsim(qRegistry *reg, int index)
	: m_delayedidle(0), m_commtimeout(1000), m_onetime(0), m_recovery(1000), m_stop(false), m_confirmed(-1),
	  m_awaited(-1)
{
	settings s(reg, index);
	m_cameratype = s.get_long("camera.type", 0);
	snprintf(m_cameraid, sizeof(m_cameraid), "%s", s.get_text("camera.id", "COM1").c_str());
	std::string model = s.get_text("camera.model");
	snprintf(m_model, sizeof(m_model), "%s", model.c_str());
	snprintf(m_cameraversion, sizeof(m_cameraversion), "%s", s.get_text("camera.version").c_str());
	m_name = s.get_text("grabber.name");
	for (int w = 0; w < 14; w++) {
		char key[32];
		snprintf(key, sizeof(key), "grabspec.%d", w);
		m_grabspec.word[w] = (uint32_t)s.get_long(key, 0);
	}
	m_callbacksupport = (uint8_t)s.get_long("callback.support", 1);
	m_delayedidle = s.get_long("delayed.idle", 0);
	m_defaultwidth = s.get_long("frame.width", 64);
	m_defaultheight = s.get_long("frame.height", 8);
	m_streamtype = streamtype(s.get_long("frame.streamtype", 16));
	m_period = s.get_long("frame.period", 5);
	m_blocking = s.get_long("frame.blocking", 0);
	m_stamptime = s.get_long("stamp.time", 0);
	m_stampframe = s.get_long("stamp.frame", 0);
	m_footer = s.get_long("frame.footer", 0);
	m_inject[INJECT_LOST] = s.get_long("inject.lostframe", 0);
	m_inject[INJECT_TIMEOUT] = s.get_long("inject.timeout", 0);
	m_inject[INJECT_REFRESH] = s.get_long("inject.refresh", 0);
	m_inject[INJECT_DISCONNECT] = s.get_long("inject.disconnect", 0);

	m_camera.set_model(model);
	m_camera.set_busy(s.get_long("serial.busy.count", 0), s.get_long("serial.busy.ms", 0));
	m_camera.set_silent_baud(s.get_long("serial.silent.baud", 0));
	m_camera.set_unknown_answer(s.get_text("serial.unknown"));
	for (int i = 0; i < 64; i++) {
		char key[32];
		snprintf(key, sizeof(key), "serial.cmd.%d", i);
		std::string cmd = s.get_text(key);
		if (cmd.empty())
			continue;
		snprintf(key, sizeof(key), "serial.ans.%d", i);
		m_camera.set_answer(cmd, s.get_text(key));
	}
}

grabsim::~grabsim()
{
	stop_thread();
}

int grabsim::getstring(int id, char *buffer, int bytes)
{
	if (id != 0x04000001)
		return grabimpl::getstring(id, buffer, bytes);
	if (m_name.empty() || !buffer || bytes <= 0)
		return -1;
	const int len = (int)m_name.size() < bytes - 1 ? (int)m_name.size() : bytes - 1;
	memcpy(buffer, m_name.data(), (size_t)len);
	buffer[len] = 0;
	return len;
}

void grabsim::stop_thread()
{
	{
		std::lock_guard<std::mutex> g(m_runlock);
		m_stop = true;
	}
	m_wake.notify_all();
	if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
		m_thread.join();
}

int grabsim::on_start_capture()
{
	grabimpl::on_start_capture();
	stop_thread();
	if (m_thread.joinable())
		m_thread.detach();
	if (m_framebuffer->get_framecount() <= 0 && m_attached.empty())
		return graberr::notready;
	{
		std::lock_guard<std::mutex> g(m_runlock);
		m_stop = false;
		m_confirmed = -1;
		m_awaited = -1;
	}
	m_thread = std::thread(&grabsim::run, this, m_captureframecount);
	return 1;
}

int grabsim::on_abort_capture()
{
	stop_thread();
	return grabimpl::on_abort_capture();
}

int grabsim::on_close(int force)
{
	stop_thread();
	m_attached.clear();
	m_stateflags &= ~1u;
	return grabimpl::on_close(force);
}

void grabsim::on_confirm_frame(int index)
{
	grabimpl::on_confirm_frame(index);
	bool wake;
	{
		std::lock_guard<std::mutex> g(m_runlock);
		if (index > m_confirmed)
			m_confirmed = index;
		wake = m_awaited >= 0 && m_confirmed >= m_awaited;
	}
	if (wake)
		m_wake.notify_all();
}

// Blocking mode: frame n needs the reader's confirm of frame n - ahead,
// where ahead is at most the buffer count (frame n refills the buffer of
// frame n - count). It waits for exactly that confirm: a reader that copies
// a bounded number of frames per wake-up still reaches it from the frames
// already reported. False when the capture is to stop.
bool grabsim::wait_reader(int n, int count)
{
	std::unique_lock<std::mutex> l(m_runlock);
	const int ahead = m_blocking < count ? m_blocking : count;
	if (ahead > 0 && n >= ahead && m_confirmed < n - ahead) {
		m_awaited = n - ahead;
		m_wake.wait_for(l, std::chrono::seconds(1), [&] { return m_stop || m_confirmed >= m_awaited; });
		m_awaited = -1;
	}
	if (m_period > 0 && !m_stop)
		m_wake.wait_for(l, std::chrono::milliseconds(m_period), [this] { return m_stop; });
	return !m_stop;
}

void grabsim::run(int frames)
{
	// The frames of the set, read once: the capture writes them as a
	// grabber's DMA would, while readers lock them for copies.
	std::vector<void *> targets = m_attached;
	void **table = nullptr;
	int count = 0;
	if (targets.empty() && m_framebuffer->get_framearray(table, count)) {
		for (int i = 0; i < count; i++)
			targets.push_back(table[i]);
	}
	const int64_t bytes = m_attached.empty() ? m_framebuffer->get_framebytes() : m_framebytes;
	for (int n = 0; frames <= 0 || n < frames; n++) {
		if (!wait_reader(n, (int)targets.size()))
			return;
		int k = n + 1;
		if (m_inject[INJECT_LOST] == k)
			on_interrupt_lostframe();
		if (m_inject[INJECT_TIMEOUT] == k)
			on_interrupt_timeout();
		if (m_inject[INJECT_REFRESH] == k)
			on_refreshing();
		if (m_inject[INJECT_DISCONNECT] == k) {
			on_disconnected();
			return;
		}
		if (targets.empty())
			continue;
		uint8_t *f = static_cast<uint8_t *>(targets[n % targets.size()]);
		if (f) {
			grabsim_fill(f, bytes, n);
			if (m_footer)
				write_footer(f, bytes, n);
		}
		write_metadata(n);
		on_buffer_ready(n);
	}
}

void grabsim::write_footer(uint8_t *frame, int64_t bytes, int n)
{
	const uint32_t counter = (uint32_t)(n + 1) * 1000001u;
	const uint16_t words[8] = { 0, 0xFFFF, 0, 0xFFFF, (uint16_t)(counter >> 16), (uint16_t)counter,
				    (uint16_t)n, 0x4242 };
	for (int i = 0; i < 8; i++) {
		frame[bytes + 2 * i] = (uint8_t)words[i];
		frame[bytes + 2 * i + 1] = (uint8_t)(words[i] >> 8);
	}
}

// The entries the view attached: written before the frame is reported, as a
// grabber stamps a buffer before it raises "buffer ready".
void grabsim::write_metadata(int n)
{
	if (!m_stamptime || m_footers == nullptr || m_footercount <= 0)
		return;
	uint8_t *entry = static_cast<uint8_t *>(m_footers[n % m_footercount]);
	if (entry == nullptr)
		return;
	const uint32_t sec = 5000u + (uint32_t)n, usec = 1000u + (uint32_t)n;
	if (m_footerkind == 4 && m_footerbytes >= 16) {
		const int32_t framestamp = 700 + n;
		memcpy(entry, &framestamp, 4);
		memcpy(entry + 8, &sec, 4);
		memcpy(entry + 12, &usec, 4);
	} else if (m_footerkind == 2 && m_footerbytes >= 8) {
		memcpy(entry, &sec, 4);
		memcpy(entry + 4, &usec, 4);
	}
}

int grabsim::on_attach_buffer(void **frames)
{
	int r = grabimpl::on_attach_buffer(frames);
	if (r < 0)
		return r;
	m_attached.assign(frames, frames + (m_framecount > 0 ? m_framecount : 0));
	// Frames land in the application's buffers: copies have nothing to do.
	m_stateflags |= 1;
	return 1;
}

int grabsim::on_release_buffer()
{
	// The capture thread writes into these frames: it ends before they go.
	stop_thread();
	m_attached.clear();
	m_stateflags &= ~1u;
	return grabimpl::on_release_buffer();
}

void *grabsim::lock_capture_buffer(int index, int &rowbytes)
{
	if (m_attached.empty())
		return grabimpl::lock_capture_buffer(index, rowbytes);
	rowbytes = m_rawrowbytes;
	if (index < 0)
		index = m_lastreadyframe;
	if (index < 0 || index >= (int)m_attached.size())
		return nullptr;
	return m_attached[index];
}

int grabsim::inquiry_grabareaunit(GRABAREAUNIT &value)
{
	value.hpos_min = 0;
	value.hpos_max = m_defaultwidth - 1;
	value.hpos_step = 1;
	value.vpos_min = 0;
	value.vpos_max = m_defaultheight - 1;
	value.vpos_step = 1;
	value.hsize_min = 1;
	value.hsize_max = m_defaultwidth;
	value.hsize_step = 1;
	value.vsize_min = 1;
	value.vsize_max = m_defaultheight;
	value.vsize_step = 1;
	return 1;
}

int grabsim::inquiry_grabarea(GRABAREA &value)
{
	if (value.width <= 0 || value.width > m_defaultwidth)
		value.width = m_defaultwidth;
	if (value.height <= 0 || value.height > m_defaultheight)
		value.height = m_defaultheight;
	return 1;
}

int grabsim::setupcomm(const char *value)
{
	if (!value)
		return graberr::invalidparam;
	MISCCOMMPARAM p;
	memset(&p, 0, sizeof(p));
	if (p.parse_commmode(value) < 1)
		return graberr::invalidparam;
	m_camera.set_baud(p.baudrate);
	return 1;
}

int grabsim::settimeoutcomm(int value)
{
	int previous = m_commtimeout;
	m_commtimeout = value;
	return previous;
}

int grabsim::set_onetime_waitrecv(int value)
{
	int previous = m_onetime;
	m_onetime = value;
	return previous;
}

int grabsim::set_recoverytime_for_recvcomm(int value)
{
	m_recovery = value;
	return 1;
}

int grabsim::get_recoverytime_for_recvcomm(int &value)
{
	value = m_recovery;
	return 1;
}

int grabsim::sendrecvcomm(const char *command, char *reply, int bytes)
{
	if (!command || !reply || bytes < 2)
		return graberr::invalidparam;
	std::string a = m_camera.answer(command);
	int n = (int)a.size() < bytes - 1 ? (int)a.size() : bytes - 1;
	memcpy(reply, a.data(), n);
	reply[n] = 0;
	return n;
}

int grabsim::lock_sendrecv()
{
	m_serial.lock();
	return 1;
}

void grabsim::unlock_sendrecv()
{
	m_serial.unlock();
}

class module_grabsim : public module_grab
{
public:
	_graberr initialize(const _grabmsg_init &init) override
	{
		module_grab::initialize(init);
		delete_grabbers();
		qRegistry reg(m_regpath, 0);
		qRegistry *r = m_regpath[0] ? &reg : nullptr;
		int count = r ? r->getLong(nullptr, "grabsim.count", 1) : 1;
		if (count < 0)
			count = 0;
		if (count > 16)
			count = 16;
		for (int i = 0; i < count; i++)
			add_grabber(new grabsim(r, i));
		return 1;
	}
};

module_grabsim *the_module = new module_grabsim;

struct cleanup {
	~cleanup()
	{
		delete the_module;
		the_module = nullptr;
	}
} the_cleanup;

} // namespace

extern "C" ZELO_EXPORT _graberr grabproc(_grabbase *handle, _grabmsg *message)
{
	return module_grab::grabproc(the_module, handle, message);
}
