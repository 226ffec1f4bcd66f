// The bulk-read thread's loops: the calibration wait, normal capture (poll
// the frame counter, request, read, recover, footer, report), the resident
// capture without image-buffer reads, the frame read with its retries, and
// the recovery by waiting and resetting. Register accesses go straight to
// the transport with full addresses, under the grabber's register mutex.
#include "qThreadBulkRead.h"

#include <string.h>
#include <time.h>

#include "LIBUSB.h"
#include "grabiidc_callback.h"
#include "grabiidcusb.h"
#include "qMisc.h"
#include "syncMutex.h"

namespace {

constexpr uint32_t REG_STATE = 0xF0F00634u;
constexpr uint32_t REG_REQUEST = 0xF0F0061Cu;
constexpr uint32_t STATE_READY = 0x40000000u;
constexpr uint32_t STATE_CAPTURING = 0xC0000000u;
constexpr uint32_t REQUEST_FRAME = 0x40000001u;
constexpr uint32_t REQUEST_AGAIN = 0x80000000u;
// A wait the camera's start event takes, sliced so that a stop is seen.
constexpr int SLICE_MS = 10;

// Holds the register mutex for one step.
class regholder
{
public:
	explicit regholder(syncMutex *m) : m_mutex(m), m_held(false) { lock(); }
	~regholder() { unlock(); }
	regholder(const regholder &) = delete;
	regholder &operator=(const regholder &) = delete;
	void lock()
	{
		if (m_mutex && !m_held) {
			m_mutex->lock();
			m_held = true;
		}
	}
	void unlock()
	{
		if (m_mutex && m_held) {
			m_mutex->unlock();
			m_held = false;
		}
	}

private:
	syncMutex *m_mutex;
	bool m_held;
};

} // namespace

qThreadBulkRead::qThreadBulkRead(LIBUSB *usb)
	: qThread(0), m_usb(usb), m_param(nullptr), m_callback(nullptr), m_mutex(nullptr), m_start(nullptr),
	  m_terminating(0), m_running(0), m_parked(0), m_buffers(nullptr), m_bytes(0), m_count(0), m_capacity(0), m_framecount(0),
	  m_pending(0), m_footers(nullptr), m_footerbytes(0), m_footercount(0), m_footerentrybytes(0)
{
	m_resume.create();
	m_suspend.create();
	m_terminate.create();
	set_thread_priority(1);
}

qThreadBulkRead::~qThreadBulkRead()
{
	destroy();
}

void qThreadBulkRead::pause(int ms)
{
	timespec t;
	t.tv_sec = ms / 1000;
	t.tv_nsec = (long)(ms % 1000) * 1000000L;
	while (nanosleep(&t, &t) != 0) {
	}
}

void qThreadBulkRead::set_syncobj(syncMutex *mutex, syncEvent *start)
{
	m_mutex = mutex;
	m_start = start;
}

void qThreadBulkRead::attachbuffer(void **buffers, int32_t bytes, int32_t count, int32_t capacity)
{
	m_buffers = reinterpret_cast<char **>(buffers);
	m_bytes = bytes > 0 ? bytes : 0;
	m_count = buffers ? count : 0;
	m_capacity = capacity > 0 ? capacity : 0;
	if (m_bytes > m_capacity)
		m_scratch.resize((size_t)m_bytes);
	else
		m_scratch.clear();
}

void qThreadBulkRead::footerbuffer(void **footers, int32_t bytes, int32_t count, int32_t entrybytes)
{
	m_footers = footers;
	m_footerbytes = bytes > 0 ? bytes : 0;
	m_footercount = footers ? count : 0;
	m_footerentrybytes = entrybytes > 0 ? entrybytes : 0;
}

int qThreadBulkRead::create()
{
	m_terminating = 0;
	m_running = 1;
	if (!qThread::create()) {
		m_running = 0;
		return 0;
	}
	return 1;
}

int qThreadBulkRead::destroy(int unused)
{
	// Cooperative: the flags end the loops at their next check; every read
	// and pause is bounded, so the join returns.
	m_terminating = 1;
	m_terminate.setevent();
	m_resume.setevent();
	m_suspend.setevent();
	const int r = qThread::destroy(unused);
	m_running = 0;
	return r;
}

void qThreadBulkRead::on_create()
{
	m_framecount = 0;
	m_pending = 0;
}

void qThreadBulkRead::on_resume_capture()
{
	m_suspend.resetevent();
	m_resume.setevent();
}

void qThreadBulkRead::on_suspend_capture()
{
	m_resume.resetevent();
	m_suspend.setevent();
}

void qThreadBulkRead::on_terminate_capture()
{
	m_terminating = 1;
	m_terminate.setevent();
	m_resume.setevent();
	m_suspend.setevent();
}

int qThreadBulkRead::_wait_destroyed(int ms, int force)
{
	const bool resident = m_param && (m_param->flags & _var_grabiidcusb::FLAG_RESIDENT);
	if (resident && !force) {
		// The resident thread stays; the next start must find it waiting
		// for its resume, or its suspension would be lost to that start.
		const uint64_t start = qMisc::tickcount64();
		while (m_running.load() && !m_parked.load() && (int64_t)(qMisc::tickcount64() - start) < ms)
			pause(1);
		return 1;
	}
	destroy();
	return 1;
}

bool qThreadBulkRead::stopping() const
{
	return m_terminating.load() || (m_param && m_param->stoprequest.load());
}

int qThreadBulkRead::regread(uint32_t address, uint32_t &value)
{
	uint32_t v = 0;
	const int r = m_usb ? m_usb->regread(address, &v, 4) : LIBUSBERR_NODEVICE;
	if (r == 0)
		value = v;
	return r;
}

int qThreadBulkRead::regwrite(uint32_t address, uint32_t value)
{
	return m_usb ? m_usb->regwrite(address, &value, 4) : LIBUSBERR_NODEVICE;
}

int qThreadBulkRead::main()
{
	struct runmark
	{
		std::atomic<int> &running;
		~runmark() { running = 0; }
	} mark{ m_running };
	if (!m_param || !m_usb)
		return 0;
	_var_grabiidcusb &p = *m_param;
	if (p.capturemode != 0) {
		const int r = wait_to_get_calibrationdata(p.capturemode);
		if (!(r == 1 && p.capturemode == 4))
			return 0;
	}
	if ((p.flags & _var_grabiidcusb::FLAG_SLIDESCANNER) && p.currentmode <= 3 && !p.sequencemode && m_start) {
		// The camera's start comes by the parameter pass-through; the wait
		// is sliced so that a stop ends it.
		for (int waited = 0; waited < p.startwait && !stopping(); waited += SLICE_MS) {
			if (m_start->wait(SLICE_MS) == SYNC_WAIT_OBJECT_0)
				break;
		}
	}
	if (p.flags & _var_grabiidcusb::FLAG_RESIDENT)
		capture_without_imagebufferread();
	else
		capture_normal(p.capturemode);
	return 0;
}

int qThreadBulkRead::wait_to_get_calibrationdata(int mode)
{
	uint32_t reg;
	switch (mode) {
	case 1:
		reg = 0xF0F01194u;
		break;
	case 2:
		reg = 0xF0F0119Cu;
		break;
	case 3:
	case 4:
		reg = 0xF0F10100u;
		break;
	default:
		return 0;
	}
	for (;;) {
		uint32_t v = 0;
		int r;
		{
			regholder hold(m_mutex);
			r = regread(reg, v);
		}
		if (r == 0 && !(v & 0x80000000u))
			break;
		// The camera works alone for a while; the pause is sliced so that
		// a stop is seen within it.
		for (int waited = 0; waited < 500 && !stopping(); waited += SLICE_MS)
			pause(SLICE_MS);
		if (stopping()) {
			if (mode != 4) {
				regholder hold(m_mutex);
				regwrite(REG_STATE, STATE_READY);
			}
			return 1;
		}
	}
	if (mode == 1 || mode == 2) {
		if (m_callback) {
			m_callback->on_vvalid_end();
			m_callback->on_buffer_ready(0);
		}
	} else if (mode == 3) {
		if (m_callback)
			m_callback->on_buffer_ready(0);
	} else {
		return 1;
	}
	regholder hold(m_mutex);
	regwrite(REG_STATE, STATE_READY);
	return 1;
}

char *qThreadBulkRead::read_target(char *buffer)
{
	return m_scratch.empty() ? buffer : m_scratch.data();
}

// A frame read into the scratch buffer goes into the capture buffer as far
// as that holds it.
void qThreadBulkRead::deliver(char *buffer, const char *from)
{
	if (from != buffer && buffer)
		memcpy(buffer, from, (size_t)m_capacity);
}

void qThreadBulkRead::report(const std::vector<notice> &notices)
{
	if (!m_callback)
		return;
	for (const notice &n : notices) {
		switch (n.kind) {
		case notice::LOST:
			m_callback->on_lost_frame();
			break;
		case notice::REFRESHING:
			m_callback->on_refreshing();
			break;
		case notice::RESUMED:
			m_callback->on_resumed(0);
			break;
		case notice::DISCONNECTED:
			m_callback->on_disconnected();
			break;
		}
	}
}

void qThreadBulkRead::frame_done(int framecount)
{
	if (m_callback)
		m_callback->on_vvalid_end();
	const int next = framecount + 1;
	m_framecount = next < 0 ? 0 : next;
	if (m_callback)
		m_callback->on_buffer_ready(framecount);
}

int qThreadBulkRead::capture_normal(int mode)
{
	_var_grabiidcusb &p = *m_param;
	bool ok = true;
	int attempt = 0;
	for (;;) {
		// 1. Stop check.
		if (stopping()) {
			if (!ok)
				p.connection = _var_grabiidcusb::CONNECTION_LOST;
			return m_framecount;
		}
		// 2. Poll for frames.
		int failed = 0;
		bool frames = false;
		while (!frames) {
			uint32_t v = 0;
			int r;
			{
				regholder hold(m_mutex);
				r = regread(REG_STATE, v);
			}
			if (r != 0) {
				if (++failed >= 10) {
					p.connection = _var_grabiidcusb::CONNECTION_LOST;
					return m_framecount;
				}
			} else if (v & 0xFFF) {
				if (stopping())
					return m_framecount;
				m_pending = (p.flags & _var_grabiidcusb::FLAG_ONEPERPOLL) ? 1 : (int32_t)(v & 0xFFF);
				frames = true;
				break;
			}
			if (stopping() || mode == 4)
				break;
			pause(1);
		}
		if (!frames)
			continue;

		// 3. Each pending frame.
		while (m_pending > 0) {
			std::vector<notice> notices;
			if (m_callback)
				m_callback->on_vvalid_begin(0);
			regholder hold(m_mutex);
			if ((p.flags & _var_grabiidcusb::FLAG_TRIGGERREAD) && p.triggerreadpending.load()) {
				uint32_t dummy = 0;
				regread(REG_REQUEST, dummy);
				p.triggerreadpending = 0;
			}
			if (regwrite(REG_REQUEST, REQUEST_FRAME) != 0) {
				hold.unlock();
				ok = false;
				break;
			}
			int timeout = -1;
			if (p.recovery) {
				p.transferstart = qMisc::tickcount64();
				timeout = p.transfertimeout;
			}
			const int count = m_framecount.load();
			char *buffer = m_count > 0 && m_buffers ? m_buffers[count % m_count] : nullptr;
			if (p.pretransferpause > 0)
				pause(p.pretransferpause);
			char *target = buffer ? read_target(buffer) : nullptr;
			bool read = target && image_bulktransfer(target, (uint32_t)m_bytes, timeout);
			if (!read && stopping()) {
				// A read the stop cut short: no frame was lost and the
				// camera is not gone.
				return m_framecount;
			}
			if (!read) {
				if (!p.rereadafterreset)
					notices.push_back({ notice::LOST });
				if (!p.recovery || !target) {
					hold.unlock();
					report(notices);
					m_pending = 0;
					ok = false;
					break;
				}
				if (p.refreshnotifications && attempt == 0)
					notices.push_back({ notice::REFRESHING });
				attempt++;
				if (!purgebuffer(target, (uint32_t)m_bytes, timeout, attempt)) {
					if (stopping())
						return m_framecount;
					if (p.refreshnotifications)
						notices.push_back({ notice::DISCONNECTED });
					else if (p.rereadafterreset)
						notices.push_back({ notice::LOST });
					hold.unlock();
					report(notices);
					m_pending = 0;
					ok = false;
					break;
				}
				if (!p.rereadafterreset) {
					// The camera captures again; the lost frame is not
					// read again: poll anew, keeping the attempt count.
					hold.unlock();
					report(notices);
					m_pending = -1;
					break;
				}
				if (p.refreshnotifications)
					notices.push_back({ notice::RESUMED });
				read = true;
			} else if (attempt > 0 && p.refreshnotifications) {
				notices.push_back({ notice::RESUMED });
			}
			if (p.footerbytes > 0)
				setfooter(target, m_footercount > 0 ? count % m_footercount : 0);
			deliver(buffer, target);
			hold.unlock();
			report(notices);
			frame_done(count);
			// A frame came: an earlier failure no longer means the camera
			// is gone when the capture stops.
			ok = true;
			if (!p.sequencemode && m_framecount.load() >= p.framesperstart)
				return m_framecount;
			m_pending--;
			attempt = 0;
			if (m_pending > 0 && stopping())
				return m_framecount;
		}
		if (m_pending < 0) {
			// Straight back to the poll.
			m_pending = 0;
			continue;
		}
	}
}

int qThreadBulkRead::capture_without_imagebufferread()
{
	_var_grabiidcusb &p = *m_param;
	for (;;) {
		// 1. Wait for a start.
		m_parked = 1;
		while (m_resume.wait(1000) != SYNC_WAIT_OBJECT_0) {
			if (m_terminating.load())
				return m_framecount;
		}
		m_parked = 0;
		if (m_terminating.load() || m_terminate.is_signaled() == SYNC_WAIT_OBJECT_0)
			return m_framecount;
		on_create();
		// 2. Rounds.
		for (;;) {
			if (m_terminating.load())
				return m_framecount;
			if (m_suspend.is_signaled() == SYNC_WAIT_OBJECT_0)
				break;
			const bool internal = p.triggerkind == 1;
			if (internal || (p.flags & _var_grabiidcusb::FLAG_EMPTYFAILS)) {
				m_pending = 1;
			} else {
				int failed = 0;
				bool back = false;
				m_pending = 0;
				while (m_pending == 0) {
					uint32_t v = 0;
					int r;
					{
						regholder hold(m_mutex);
						r = regread(REG_STATE, v);
					}
					if (r != 0) {
						if (++failed >= 10) {
							back = true;
							break;
						}
					} else if (v & 0xFFF) {
						m_pending = (p.flags & _var_grabiidcusb::FLAG_ONEPERPOLL) ? 1 : (int32_t)(v & 0xFFF);
						break;
					}
					if (stopping())
						break;
					pause(1);
				}
				if (back)
					break;
				if (m_pending == 0) {
					pause(1);
					continue;
				}
			}
			const bool twopart = internal || p.triggerkind == 16 || p.triggerkind == 0x100000;
			// 3. Read the pending frames.
			while (m_pending > 0 && !stopping()) {
				const int count = m_framecount.load();
				char *buffer = m_count > 0 && m_buffers ? m_buffers[count % m_count] : nullptr;
				if (!buffer)
					break;
				char *target = read_target(buffer);
				bool read;
				regholder hold(m_mutex);
				if (p.flags & _var_grabiidcusb::FLAG_EMPTYFAILS) {
					// Without a time-out of its own the read would wait
					// for good: it takes the device's and retries.
					read = image_bulktransfer(target, (uint32_t)m_bytes, -1);
				} else if (twopart) {
					const uint32_t first = m_bytes < 1024 ? (uint32_t)m_bytes : 1024u;
					read = image_bulktransfer(target, first, 10) &&
					       (first == (uint32_t)m_bytes ||
						image_bulktransfer(target + first, (uint32_t)m_bytes - first, -1));
				} else {
					read = image_bulktransfer(target, (uint32_t)m_bytes, -1);
				}
				if (!read)
					break;
				if (p.footerbytes > 0)
					setfooter(target, m_footercount > 0 ? count % m_footercount : 0);
				deliver(buffer, target);
				hold.unlock();
				frame_done(count);
				m_pending--;
				if (!p.sequencemode && m_framecount.load() >= p.framesperstart)
					break;
			}
		}
	}
}

int qThreadBulkRead::image_bulktransfer(char *buffer, uint32_t bytes, int timeout)
{
	const _var_grabiidcusb &p = *m_param;
	uint32_t total = 0;
	int retries = 0;
	while (total < bytes) {
		if (m_terminating.load())
			return 0;
		uint32_t got = 0;
		const int r = m_usb->bulk_read(buffer + total, bytes - total, got, timeout);
		if (r != 0) {
			if (r != LIBUSBERR_TIMEOUT || p.recovery || stopping())
				return 0;
		} else if (got == 0) {
			if (p.flags & _var_grabiidcusb::FLAG_EMPTYFAILS)
				return 0;
		} else {
			total += got;
			continue;
		}
		if (++retries >= 3)
			return 0;
	}
	return 1;
}

int qThreadBulkRead::purgebuffer(char *buffer, uint32_t bytes, int timeout, int attempt)
{
	_var_grabiidcusb &p = *m_param;
	if (!p.recovery)
		return 0;
	// No reset before the transfer's own time-out has passed.
	while ((int64_t)(qMisc::tickcount64() - p.transferstart.load()) < p.transfertimeout)
		pause(10);
	if (stopping())
		return 0;
	auto capturing_again = [this]() {
		uint32_t v = 0;
		return regwrite(REG_STATE, STATE_READY) == 0 && regwrite(REG_STATE, STATE_CAPTURING) == 0 &&
		       regread(REG_STATE, v) == 0;
	};
	auto read_again = [&]() {
		uint32_t got = 0;
		if (regwrite(REG_REQUEST, REQUEST_AGAIN) != 0)
			return -1;
		return (m_usb->bulk_read(buffer, bytes, got, timeout) == 0 && got >= bytes) ? 1 : 0;
	};
	if (!p.rereadafterreset) {
		if (p.endpointresetfirst && attempt < 2 && m_usb->reset_interface(7) == 0) {
			pause(100);
			if (capturing_again())
				return 1;
		}
		if (stopping() || m_usb->reset_device(1) != 0)
			return 0;
		return capturing_again() ? 1 : 0;
	}
	if (p.endpointresetfirst) {
		for (int round = 0; round < 2 && !stopping(); round++) {
			if (m_usb->reset_interface(7) != 0)
				break;
			pause(100);
			const int r = read_again();
			if (r < 0)
				break;
			if (r > 0)
				return 1;
		}
	}
	if (stopping() || m_usb->reset_device(1) != 0)
		return 0;
	for (int round = 0; round < 5 && !stopping(); round++) {
		pause(100);
		if (read_again() > 0)
			return 1;
	}
	return 0;
}

// The camera's footer follows the image data in the transfer; it goes into
// the view's footer entry as far as both the entry and the transfer hold it.
void qThreadBulkRead::setfooter(const char *transfer, int slot)
{
	const _var_grabiidcusb &p = *m_param;
	if (!m_footers || m_footercount <= 0 || m_footerentrybytes <= 0 || m_footerbytes <= 0 || !transfer)
		return;
	int64_t index;
	if (p.framebundlemode == 1) {
		index = slot;
	} else {
		if (p.framebundlenumber < 1)
			return;
		index = ((int64_t)slot * p.framebundlenumber) % m_footercount;
	}
	if (index < 0 || index >= m_footercount || !m_footers[index])
		return;
	const int64_t offset = p.dataframebytes;
	int64_t n = m_footerbytes < m_footerentrybytes ? m_footerbytes : m_footerentrybytes;
	if (offset < 0 || offset >= m_bytes)
		return;
	if (offset + n > m_bytes)
		n = m_bytes - offset;
	memcpy(m_footers[index], transfer + offset, (size_t)n);
}
