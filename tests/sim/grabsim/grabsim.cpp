/*
 * The simulated grabber: capture thread writing the frame pattern into the
 * capture buffers or the application's attached frames, injected capture
 * events, and the serial line to the simulated camera. Its keys are listed
 * in grabsim.h; the IIDC2 register space is in grabsim_iidc2.cpp.
 */
#include "grabsim.h"

#include <stdio.h>
#include <string.h>

#include "framebuffer.h"
#include "grabsim_fill.h"
#include "grabsim_pattern.h"
#include "grabsim_settings.h"
#include "iidc2sim.h"
#include "misccomm.h"

using grabsimsettings::settings;

/*
 * The frames are written as a grabber's DMA writes them: no thread of the
 * process does it, and a reader that falls a whole ring behind reads a
 * frame being overwritten, as it would on the hardware. ThreadSanitizer
 * builds leave these writes out of their bookkeeping, as they never see
 * the hardware's.
 */
/* GCC names the sanitizers by macros, clang by __has_feature. */
#if defined(__SANITIZE_THREAD__)
#define GRABSIM_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GRABSIM_TSAN 1
#endif
#endif
#if defined(GRABSIM_TSAN)
extern "C" void AnnotateIgnoreWritesBegin(const char *file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char *file, int line);
#define GRABSIM_DMA_BEGIN() AnnotateIgnoreWritesBegin(__FILE__, __LINE__)
#define GRABSIM_DMA_END() AnnotateIgnoreWritesEnd(__FILE__, __LINE__)
#else
#define GRABSIM_DMA_BEGIN() ((void)0)
#define GRABSIM_DMA_END() ((void)0)
#endif

namespace {

enum { INJECT_LOST, INJECT_TIMEOUT, INJECT_REFRESH, INJECT_DISCONNECT };

} // namespace

grabsim::grabsim(qRegistry *reg, int index, const std::string &folder, int memorylog)
	: m_serialcam(&m_camera), m_alive(2), m_delayedidle(0), m_commtimeout(1000), m_onetime(0), m_recovery(1000), m_iidc2(nullptr), m_capturemode(0),
	  m_acquiring(false), m_stop(false), m_confirmed(-1), m_awaited(-1)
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
	m_followtrigger = s.get_long("frame.followtrigger", 0) != 0;
	m_vvalid = s.get_long("frame.vvalid", 0);
	m_refreshnotices = s.get_long("callback.refresh", 0) != 0;
	m_blocking = s.get_long("frame.blocking", 0);
	m_stopwait = s.get_long("capture.stopwait", 1);
	m_capturelog = s.get_text("capture.log");
	if (!m_capturelog.empty() && m_capturelog[0] != '/')
		m_capturelog = folder + m_capturelog;
	m_stamptime = s.get_long("stamp.time", 0);
	m_stampframe = s.get_long("stamp.frame", 0);
	m_footer = s.get_long("frame.footer", 0);
	m_linepattern = s.get_text("frame.pattern") == "line";
	m_countpattern = s.get_text("frame.pattern") == "count";
	m_segments.pitch = s.get_long("frame.pattern.pitch", 0);
	/* "start,length,offset" per segment, segments apart by ';'. */
	const std::string segments = s.get_text("frame.pattern.segments");
	for (size_t at = 0; at < segments.size() && m_segments.count < 8;) {
		int start = 0, length = 0, offset = 0;
		if (sscanf(segments.c_str() + at, "%d,%d,%d", &start, &length, &offset) == 3) {
			m_segments.start[m_segments.count] = start;
			m_segments.length[m_segments.count] = length;
			m_segments.offset[m_segments.count] = offset;
			m_segments.count++;
		}
		const size_t next = segments.find(';', at);
		at = next == std::string::npos ? segments.size() : next + 1;
	}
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
	m_recovery = s.get_long("serial.recoverytime", m_recovery);
	m_selectormodeflag = s.get_long("grabber.selectormode", 0) != 0;
	m_attachbuffer = s.get_long("grabber.attachbuffer", 0) != 0;
	m_legacymodulesupport = s.get_long("grabber.legacymodule", 0);
	m_madecamera.reset(make_serialcam(s.get_text("serial.camera"), s, folder));
	if (m_madecamera)
		m_serialcam = m_madecamera.get();
	load_iidc2(reg, index, folder);
	load_genicam(reg, index, folder);
	load_coax(reg, index, folder);
	load_trigger(reg, index, folder);
	load_identity(reg, index);
	load_eeprom(reg, index, folder);
	if (!s.get_long("memory.log", memorylog)) {
		m_serialcam->set_memorylog(false);
		if (m_iidc2)
			m_iidc2->set_memorylog(false);
	}
}

grabsim::~grabsim()
{
	stop_thread();
	delete m_iidc2;
}

int grabsim::getstring(int id, char *buffer, int bytes)
{
	const std::string *text = id == 0x04000001 ? &m_name : identity_text(id);
	if (text == nullptr)
		return grabimpl::getstring(id, buffer, bytes);
	if (text->empty() || !buffer || bytes <= 0)
		return -1;
	const int len = (int)text->size() < bytes - 1 ? (int)text->size() : bytes - 1;
	memcpy(buffer, text->data(), (size_t)len);
	buffer[len] = 0;
	return len;
}

void grabsim::stop_thread(bool whole)
{
	{
		std::lock_guard<std::mutex> g(m_runlock);
		m_stop = true;
	}
	m_wake.notify_all();
	if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
		return;
	if (!whole && m_stopwait == 0) {
		std::unique_lock<std::mutex> l(m_runlock);
		m_wake.wait(l, [this] { return !m_filling; });
		return;
	}
	m_thread.join();
}

bool grabsim::fill_begins()
{
	std::lock_guard<std::mutex> g(m_runlock);
	m_filling = !m_stop;
	return m_filling;
}

void grabsim::fill_done()
{
	{
		std::lock_guard<std::mutex> g(m_runlock);
		m_filling = false;
	}
	m_wake.notify_all();
}

int grabsim::get_support_callback()
{
	const int support = grabimpl::get_support_callback();
	return m_refreshnotices ? support + 0x30000 : support;
}

/*
 * A real grabber reports only what its callback support announces, and a
 * view offers its application the events of that word alone: a set-up
 * whose events the word leaves out would hand the application events it
 * was told are never sent. Such a set-up fails at its capture start, with
 * the reason on the error stream.
 */
const char *grabsim::unannounced_event()
{
	const int support = get_support_callback();
	if (vvalid_begins() && !(support & 0x2))
		return "frame.vvalid 1 reports V-valid begins, which a callback support without 0x2 does not "
		       "announce (callback.support 3 answers them by the camera type, as a Camera Link grabber)";
	if (m_inject[INJECT_REFRESH] > 0 && !(support & 0x10000))
		return "inject.refresh reports a refreshing notice, which a callback support without 0x10000 "
		       "does not announce (callback.refresh 1)";
	return nullptr;
}

/*
 * A Camera Link grabber asks for no frame-valid events of a line-scan
 * stream (readout group 4 or 5 of the stream type the view set): of a
 * frame's V-valid edges it reports the end alone, with the frame. A line
 * sensor has no exposure end of its own, and its view offers none.
 */
bool grabsim::vvalid_begins() const
{
	const uint32_t group = (uint32_t)m_streamtype.value >> 28;
	return m_vvalid && group != 4 && group != 5;
}

int grabsim::on_start_capture()
{
	if (const char *why = unannounced_event()) {
		fprintf(stderr, "grabsim: capture refused: %s\n", why);
		return graberr::invalidparam;
	}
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
		m_loggedperiod = -1;
	}
	acquisition_start();
	m_vvalidbegins = vvalid_begins();
	m_thread = std::thread(&grabsim::run, this, m_captureframecount);
	return 1;
}

int grabsim::on_abort_capture()
{
	stop_thread(false);
	acquisition_stop();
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
// already reported. The wait has no time-out: a slow reader (a loaded
// machine, a sanitizer) must never find its frame refilled under its copy;
// a stop ends it. False when the capture is to stop.
bool grabsim::wait_reader(int n, int count)
{
	std::unique_lock<std::mutex> l(m_runlock);
	const int ahead = m_blocking < count ? m_blocking : count;
	if (ahead > 0 && n >= ahead && m_confirmed < n - ahead) {
		m_awaited = n - ahead;
		char line[32];
		snprintf(line, sizeof(line), "wait %d", m_awaited);
		capture_note(line);
		m_wake.wait(l, [&] { return m_stop || m_confirmed >= m_awaited; });
		m_awaited = -1;
	}
	const std::chrono::steady_clock::duration period = frame_period();
	if (period > std::chrono::steady_clock::duration::zero() && !m_stop) {
		// Frames are due at whole periods from the capture start, so the
		// time a fill and its reader take does not stretch the interval. A
		// thread held up for more than a period starts counting again from
		// now rather than delivering the missed frames in a burst.
		m_due += period;
		const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
		if (now - m_due > period)
			m_due = now;
		m_wake.wait_until(l, m_due, [this] { return m_stop; });
	}
	return !m_stop;
}

std::chrono::steady_clock::duration grabsim::frame_period()
{
	double seconds = m_period > 0 ? m_period / 1000.0 : 0;
	const double interval = m_trigger.interval.load();
	// An hour at most: no view asks for more, and the wait stays defined
	// for whatever a view hands over (a NaN is no interval).
	if (m_followtrigger && interval > 0)
		seconds = interval < 3600 ? interval : 3600;
	if (seconds != m_loggedperiod) {
		m_loggedperiod = seconds;
		char line[48];
		snprintf(line, sizeof(line), "period %.9g", seconds);
		capture_note(line);
	}
	return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// One line appended to the capture log, when there is one.
void grabsim::capture_note(const char *line)
{
	if (m_capturelog.empty())
		return;
	if (FILE *f = fopen(m_capturelog.c_str(), "a")) {
		fprintf(f, "%s\n", line);
		fclose(f);
	}
}

void grabsim::run(int frames)
{
	struct ending {
		grabsim *self;
		~ending() { self->capture_note("end"); }
	} end{ this };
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
	{
		std::lock_guard<std::mutex> g(m_runlock);
		m_due = std::chrono::steady_clock::now();
	}
	for (int n = 0; frames <= 0 || n < frames; n++) {
		if (!wait_reader(n, (int)targets.size()) || !wait_iidc2_trigger())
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
		if (m_vvalidbegins)
			on_vvalid_begin(n);
		if (!fill_begins())
			return;
		uint8_t *f = static_cast<uint8_t *>(targets[n % targets.size()]);
		if (f) {
			GRABSIM_DMA_BEGIN();
			if (m_linepattern)
				fill_lines(f, bytes, n);
			else if (m_countpattern)
				fill_count(f, bytes, n);
			else
				grabsim_fill(f, bytes, n);
			if (m_footer)
				write_footer(f, bytes, n);
			write_coaxfooter(f, bytes);
			GRABSIM_DMA_END();
		}
		coax_frame(k);
		write_metadata(n);
		fill_footer(n);
		fill_done();
		// A camera footer is the frame's end: the view reads it then.
		if ((m_iidc2 && m_footers && m_footercount > 0) || m_vvalid)
			on_vvalid_end();
		on_buffer_ready(n);
	}
}

// Writes pixel(x, y) into every pixel of the image's rows (one or two
// bytes, low byte first) that lies inside the frame's bytes.
template <class PIXEL>
void grabsim::fill_pixels(uint8_t *frame, int64_t bytes, int pixelbytes, PIXEL pixel)
{
	const int64_t rowbytes = m_rawrowbytes > 0 ? m_rawrowbytes : (int64_t)m_width * pixelbytes;
	for (int y = 0; y < m_height; y++) {
		for (int x = 0; x < m_width; x++) {
			const int64_t at = y * rowbytes + (int64_t)x * pixelbytes;
			if (at + pixelbytes > bytes)
				return;
			const uint16_t v = pixel(x, y);
			frame[at] = (uint8_t)v;
			if (pixelbytes == 2)
				frame[at + 1] = (uint8_t)(v >> 8);
		}
	}
}

// The line pattern, pixel by pixel: slower than the byte pattern, so only
// the tests that check pixels by position choose it.
void grabsim::fill_lines(uint8_t *frame, int64_t bytes, int n)
{
	const int pixelbytes = m_streamtype.bits() > 8 ? 2 : 1;
	/* The acquired area starts at the camera's column m_left. */
	fill_pixels(frame, bytes, pixelbytes, [&](int x, int y) {
		return grabsim_linepixel(m_segments, n, m_height, y, m_left + x);
	});
}

// The counting pattern, pixel by pixel in the image's rows.
void grabsim::fill_count(uint8_t *frame, int64_t bytes, int n)
{
	const int bits = m_streamtype.bits() > 0 ? m_streamtype.bits() : 16;
	fill_pixels(frame, bytes, bits > 8 ? 2 : 1,
		    [&](int x, int y) { return grabsim_countpixel(n, (int64_t)y * m_width + x, bits); });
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
	m_attached.assign(frames, frames + (m_framecount > 0 ? m_framecount.load() : 0));
	// Frames land in the application's buffers: copies have nothing to do.
	m_stateflags |= 1;
	return 1;
}

int grabsim::on_release_buffer()
{
	// The capture thread writes into these frames: it ends (or, under
	// capture.stopwait 0, ends its writing) before they go.
	stop_thread(false);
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
	// A CoaXPress board takes the camera's steps as the view gives them.
	if (m_cameratype == 16)
		return 1;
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
	// A CoaXPress board grabs the area the view asks for: the camera's.
	if (m_cameratype == 16)
		return 1;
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
	if (m_serialcam != &m_camera)
		m_serialcam->set_baud(p.baudrate);
	m_serialcam->set_line(value);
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
	serialreply answer;
	std::string scripted;
	if (m_camera.scripted(command, scripted)) {
		if (!scripted.empty())
			answer.pieces.push_back(scripted);
	} else if (m_eeprom && m_eeprom->answer_eeprom(command, scripted)) {
		/* The EEPROM commands of the adjust mode, in front of any camera. */
		if (!scripted.empty())
			answer.pieces.push_back(scripted);
	} else {
		answer = m_serialcam->respond(command);
	}
	std::lock_guard<std::mutex> g(m_piecelock);
	m_pieces.clear();
	if (answer.fault < 0)
		return answer.fault;
	for (const std::string &piece : answer.pieces)
		m_pieces.push_back(piece);
	return take_piece(reply, bytes);
}

int grabsim::recvcomm(char *reply, int bytes)
{
	if (!reply || bytes < 2)
		return graberr::invalidparam;
	std::lock_guard<std::mutex> g(m_piecelock);
	return take_piece(reply, bytes);
}

int grabsim::take_piece(char *reply, int bytes)
{
	if (m_pieces.empty()) {
		reply[0] = 0;
		return 0;
	}
	std::string &piece = m_pieces.front();
	/* What does not fit stays on the line for the next read. */
	const int n = (int)piece.size() < bytes - 1 ? (int)piece.size() : bytes - 1;
	memcpy(reply, piece.data(), (size_t)n);
	reply[n] = 0;
	if ((size_t)n == piece.size())
		m_pieces.pop_front();
	else
		piece.erase(0, (size_t)n);
	return n;
}

int grabsim::cancel_recvcomm()
{
	std::lock_guard<std::mutex> g(m_piecelock);
	m_pieces.clear();
	return 1;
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
