/* Device object of one camera: construction, open and close, status, waits, strings, properties. */
#include "zeloview.h"

#include <string.h>

#include <map>
#include <thread>
#include <vector>

#include "bitmapbuffer.h"
#include "callback_fromview_zeloview.h"
#include "deverr.h"
#include "framebuffer.h"
#include "grabdef.h"
#include "qThreadInternalEmulation.h"
#include "recordfield.h"
#include "viewbase.h"
#include "zeloview_scratch.h"
#include "zelowait.h"

// Runs one camera as a device object on top of a viewbase, which it owns and to which most calls
// are handed. Messages go to zelobase first and to the view only when their id is unknown there.
// on_open opens the view, creates the mutexes and opens the status gate; on_close stops a capture,
// gives the frames back and closes view and gate. The gate, a zeloview_event, holds status reads
// back while the status is unreadable. The capture mutex, its owner id and m_stopping keep a close
// from waiting for a view thread that waits for the close.
void zeloview_event::set()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	m_set = true;
	m_cond.notify_all();
}

// A waiter that set has woken but that has not yet got the mutex finds the flag cleared and goes
// on waiting.
void zeloview_event::reset()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	m_set = false;
}

// The flag is not consumed, so one set lets all waiters through until reset. A negative timeout
// waits without limit and 0 only polls. close ends a wait with false, which a caller cannot tell
// from a timeout.
bool zeloview_event::wait(int timeout_ms)
{
	std::unique_lock<std::mutex> lock(m_mutex);
	auto ready = [this] { return m_set || !m_valid; };
	if (timeout_ms < 0)
		m_cond.wait(lock, ready);
	else
		m_cond.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
	return m_valid && m_set;
}

void zeloview_event::close()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	m_valid = false;
	m_set = false;
	m_cond.notify_all();
}

// Opens unset: a thread that waits now blocks until set is called, which is why on_open calls
// both.
void zeloview_event::open()
{
	std::lock_guard<std::mutex> lock(m_mutex);
	m_valid = true;
	m_set = false;
}

// The device takes ownership of view, which may be null. The mutexes and the status gate stay null
// until the first open, so code that can run earlier has to test for them.
zeloview::zeloview(viewbase *view)
	: m_waithub(nullptr), m_emulation(nullptr), m_frameset(new framebuffer), m_bitmap(new bitmapbuffer),
	  m_scratch(new zeloview_scratch), m_dataset(new framebuffer), m_attachmutex(nullptr),
	  m_triggermutex(nullptr), m_capturemutex(nullptr), m_stopping(0), m_frameaccessmutex(nullptr),
	  m_statusgate(nullptr),
	  m_view(view), m_related(nullptr), m_openedbyrelated(0), m_captureprepared(0), m_preparedmode(1),
	  m_buffermode(0), m_framecount(0), m_allocatedframes(0), m_dataframecount(0), m_attachedframes(nullptr),
	  m_bufferstate(BUFSTATE_NONE), m_copythreadcount(8), m_temporarybuffer(0), m_savedframes(nullptr),
	  m_savedstate(0), m_savedframecount(0), m_callback(nullptr), m_apiblock(true), m_starting(0),
	  m_lockedframe(nullptr), m_lockedslot(-1)
{
	m_emulation = new qThreadInternalEmulation(this);
	m_callback = new callback_fromview_zeloview(this, view);
	if (view != nullptr && (view->m_option & 0x08))
		m_optionbits |= 1;
	m_waithub = new zelowait(this);
}

// Takes down the wait handles, the open camera and the grabber events before it frees memory. The
// partner in m_related is not owned and is left alone.
zeloview::~zeloview()
{
	/* Wait handles on this device stop using it before anything goes. */
	ZELOWAIT::forget_device(this);
	// is_opened(0) also counts an opening made by the partner. Mode 1 makes on_close skip both the
	// hand-over to the partner and the closing of it.
	if (is_opened(0))
		on_close(1, 0);
	/* No grabber event is under way into the view or this device past here. */
	if (m_view != nullptr)
		m_view->detach();
	m_emulation->destroy();
	delete m_frameset;
	delete m_bitmap;
	delete m_scratch;
	delete m_dataset;
	delete m_emulation;
	delete m_attachmutex;
	delete m_triggermutex;
	delete m_capturemutex;
	delete m_frameaccessmutex;
	delete m_statusgate;
	// The view goes before the callback object, whose address it was given at open.
	delete m_view;
	delete m_waithub;
	delete m_callback;
	delete[] m_attachedframes;
	delete[] m_savedframes;
}

int32_t zeloview::dispatch(ZELOMSG *msg)
{
	int32_t r = zelobase::dispatch(msg);
	// Only UNKNOWNMSGID lets the view try; any other answer of the base, success or failure, is
	// final. Id 0xFFB also voids the prepared capture before the view sees it.
	if (r != deverr::UNKNOWNMSGID || msg == nullptr)
		return r;
	if (msg->id == 0xFFB)
		m_captureprepared = 0;
	if (m_view == nullptr)
		return r;
	return m_view->dispatch(msg);
}

viewbase *zeloview::get_view()
{
	return m_view;
}

propertylock *zeloview::property_lock()
{
	return m_view != nullptr ? &m_view->property_lock() : nullptr;
}

int zeloview::read_cached_propertyvalue(int id, double &value)
{
	return m_view != nullptr ? m_view->read_cached_propertyvalue(id, value) : 0;
}

void zeloview::wake_calls()
{
	/* The old wait call waits inside the device; the gate waits for it. */
	m_waithub->abort_calls();
}

void zeloview::calls_resumed()
{
	m_waithub->resume_calls();
}

// Takes the capture mutex for the life of the object, or nothing when this thread holds it
// already: std::mutex is not recursive, and a second lock could hang. Only the outermost hold
// unlocks.
zeloview::capturehold::capturehold(zeloview &device)
	: m_device(device),
	  /* Before the first open there is no mutex, and no other thread in the device to keep out. */
	  m_nested(device.m_capturemutex == nullptr || device.m_captureowner.load() == std::this_thread::get_id())
{
	if (m_nested)
		return;
	m_device.m_capturemutex->lock();
	m_device.m_captureowner.store(std::this_thread::get_id());
}

zeloview::capturehold::~capturehold()
{
	if (m_nested)
		return;
	// The owner is cleared while the mutex is still held; done after the unlock, it could wipe out
	// the id of the next owner.
	m_device.m_captureowner.store(std::thread::id());
	m_device.m_capturemutex->unlock();
}

zeloview::modelhold::modelhold(zeloview &device) : m_device(device)
{
	m_device.m_view->lock_update_properties();
}

zeloview::modelhold::~modelhold()
{
	m_device.m_view->unlock_update_properties();
}

// Shuts the view's frame path until the object ends. make_zelostatus_unreadable sees is_shut and
// gives up, so a holder can wait for the frame path without a deadlock.
zeloview::framepathhold::framepathhold(zeloview &device) : m_device(device)
{
	m_device.m_view->get_framepath().shut();
}

zeloview::framepathhold::~framepathhold()
{
	m_device.m_view->get_framepath().open();
}

// Answers false to the owner itself, because try_lock on a std::mutex that the same thread holds
// is undefined. After true the caller must call capture_unlock from the same thread.
bool zeloview::try_capturelock()
{
	if (m_captureowner.load() == std::this_thread::get_id() || !m_capturemutex->try_lock())
		return false;
	m_captureowner.store(std::this_thread::get_id());
	return true;
}

void zeloview::capture_unlock()
{
	m_captureowner.store(std::thread::id());
	m_capturemutex->unlock();
}

bool zeloview::is_oldinterface() const
{
	return m_view != nullptr && m_view->m_apiversion <= 3999;
}

bool zeloview::is_allocated() const
{
	switch (m_bufferstate) {
	case BUFSTATE_PRIMARY:
	case BUFSTATE_ALLOC_COPY:
	case BUFSTATE_ALLOC_LOCALPRIMARY:
	case BUFSTATE_ALLOC_DIRECT_COPY:
	case BUFSTATE_ALLOC_DIRECT:
		return true;
	default:
		return false;
	}
}

/* --- open and close --- */

int zeloview::on_open(const char *name, int by_application)
{
	if (m_view == nullptr)
		return deverr::NOTSUPPORT;
	// The partner opened this device earlier; the application's own open only claims it and must
	// not open the view a second time.
	if (m_related != nullptr && m_view->is_opened() && by_application == 1 && m_openedbyrelated) {
		m_openedbyrelated = 0;
		return 1;
	}
	int r = m_view->check_camera_status();
	if (r < 0)
		return r;
	r = m_view->check_camera_requestversion();
	if (r < 0)
		return r;
	m_openedbyrelated = by_application == 0 ? 1 : 0;
	r = m_view->open(m_callback);
	if (r < 0) {
		m_openedbyrelated = 0;
		return r;
	}
	m_captureprepared = 0;
	m_view->on_open();
	m_waithub->on_open(m_view->is_use_delayedframe());
	m_waithub->set_lostframe_switch(m_view->is_disable_lostframe_timer() ? 0 : 1);

	if (m_capturemutex == nullptr)
		m_capturemutex = new std::mutex;
	if (m_attachmutex == nullptr)
		m_attachmutex = new std::mutex;
	if (m_triggermutex == nullptr)
		m_triggermutex = new std::mutex;
	if (m_frameaccessmutex == nullptr)
		m_frameaccessmutex = new std::mutex;
	if (m_statusgate == nullptr)
		m_statusgate = new zeloview_event(true);
	// open leaves the gate unset; without the set below, status reads would block in
	// wait_readable_zelostatus.
	m_statusgate->open();
	m_statusgate->set();

	int id = m_view->get_idprop_for_idfeaturemode_temperature();
	if (id != 0)
		m_idprop_featuremode_temperature = id;
	id = m_view->get_idprop_for_idfeaturemode_exposuretime();
	if (id != 0)
		m_idprop_featuremode_exposuretime = id;
	m_roundup_subarray = m_view->is_roundup_subarraymax();
	m_overclock = m_view->is_use_overclock();
	if (m_view->get_copybuffer_threadcount() > 0)
		m_copythreadcount = m_view->get_copybuffer_threadcount();

	// The partner follows, with 0 to mark it as opened by relation. Its result is dropped, so its
	// failure does not fail this open. This device counts as open already, so a partner of the
	// same class does not open it again.
	if (m_related != nullptr && !m_related->is_opened(0))
		m_related->on_open(name, 0);
	return 1;
}

// A non-zero strict counts only an opening by the application: a device opened by its partner is
// open for strict 0 and closed for strict 1.
bool zeloview::is_opened(int strict)
{
	if (m_view == nullptr || !m_view->is_opened())
		return false;
	return strict == 0 || m_openedbyrelated == 0;
}

int zeloview::on_close(int mode, int by_application)
{
	if (m_view == nullptr || !m_view->is_opened()) {
		m_captureprepared = 0;
		return 1;
	}
	// The application still uses the partner: the view stays open and is only marked as opened by
	// relation, until the partner's own close ends it.
	if (mode == 0 && by_application == 1 && m_related != nullptr && m_related->is_opened(1)) {
		m_captureprepared = 0;
		m_openedbyrelated = 1;
		return 1;
	}
	// A running capture (status 1) is stopped and the status read again, because frames are given
	// back only in status 2. When the second read fails, status becomes 0 and the release is
	// skipped.
	if (!m_view->is_grabber_excluded()) {
		int32_t status = 0;
		if (getvalue_status(status, 1) >= 0 && status == 1) {
			do_idle(0);
			if (getvalue_status(status, 1) < 0)
				status = 0;
		}
		if (status == 2) {
			if (is_attached())
				releasebuffer();
			else
				freeframe();
		}
	}
	{
		// The hold ends before the partner is closed. m_stopping is set only while it lasts and
		// lets a view thread that polls for this mutex give up, so that close_view can wait for
		// that thread.
		capturehold hold(*this);
		/* The close waits for the view's threads and shuts the status gate itself. */
		m_stopping = 1;
		close_view(mode);
		m_stopping = 0;
	}
	/* The mutexes stay allocated: view threads may still hold a pointer to them. */
	m_openedbyrelated = 0;
	// This device is closed by now, so when a partner of the same class calls back, it finds
	// nothing to close.
	if (mode == 0 && m_related != nullptr)
		m_related->on_close(0, 0);
	m_captureprepared = 0;
	return 1;
}

// Call with the capture mutex held and m_stopping set, as on_close does. The gate is closed last,
// which wakes threads still blocked in wait_readable_zelostatus.
void zeloview::close_view(int mode)
{
	m_emulation->destroy(mode);
	m_view->closeex(1, mode);
	m_view->close(mode);
	m_waithub->on_close();
	/* Status reads answer "unreachable" until the next open. */
	if (m_statusgate != nullptr)
		m_statusgate->close();
}

void zeloview::set_relation(zelobase *related)
{
	m_related = related;
}

void zeloview::set_xml(void *xml)
{
	if (m_view != nullptr)
		m_view->set_xml((qXml *)xml);
}

/* --- status gate --- */

void zeloview::make_zelostatus_unreadable()
{
	if (m_capturemutex == nullptr || m_statusgate == nullptr)
		return;
	/*
	 * The view's frame path asks this before it requests its own stop. A
	 * stop that holds the capture mutex waits for that frame path to end
	 * and keeps the gate shut itself: then there is nothing to do here,
	 * and waiting for the mutex would never end.
	 */
	if (m_captureowner.load() == std::this_thread::get_id()) {
		m_statusgate->reset();
		return;
	}
	/* Polled: a blocking wait could not see the stop come. Holders other
	 * than a stop or a close keep it for moments; a buffer change that
	 * holds the frame path shut waits for this report to end (the capture
	 * it ends is over). */
	while (!try_capturelock()) {
		if (m_stopping.load() || m_view->get_framepath().is_shut())
			return;
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	m_statusgate->reset();
	capture_unlock();
}

void zeloview::set_readable_zelostatus(int readable)
{
	if (m_statusgate == nullptr)
		return;
	if (readable)
		m_statusgate->set();
	else
		m_statusgate->reset();
}

// Blocks as long as the gate is reset; false means never opened, or closed. After true a view
// exists, since on_open makes the gate only when there is one, so callers use m_view untested.
bool zeloview::wait_readable_zelostatus()
{
	return m_statusgate != nullptr && m_statusgate->wait(-1);
}

bool zeloview::is_busy()
{
	if (!wait_readable_zelostatus())
		return false;
	return m_view->is_busy() != 0;
}

int zeloview::getvalue_status(int32_t &status, int option)
{
	if (!wait_readable_zelostatus())
		return deverr::UNREACH;
	// The view fills a local int, so the caller's status survives an error. The other getters
	// below do the same.
	int s = 0;
	int r = m_view->getvalue_status(s, option);
	if (r >= 0)
		status = s;
	return r;
}

/* --- old wait --- */

int zeloview::wait(uint32_t *events, int timeout, void *cond)
{
	if (events == nullptr || *events == 0)
		return deverr::INVALIDPARAM;
	uint32_t mask = *events;
	int code = m_waithub->wait(mask, timeout, (zelowait_abortblock *)cond);
	// The view is asked about missing frames only for the lost-frame code; the && spares the check
	// for other results.
	bool trouble = code == zelowait::CODE_LOSTFRAME && m_view->check_missingframe_trouble() != 0;
	return zelowait::result_of_code(code, *events, trouble, m_waithub->get_zeloerr());
}

/* --- strings and capabilities --- */

int zeloview::getstring(int id, char *text, int bytes)
{
	// Accepts ids whose upper half is 0x0400, and negative ids, which are error codes: 0x04000010
	// passes, 0x00010010 does not.
	if (((uint32_t)id >> 16) != 0x0400 && id >= 0)
		return deverr::UNKNOWNSTRID;
	if (text == nullptr || bytes <= 0)
		return deverr::INVALIDPARAM;
	if (id < 0)
		return m_view->geterrstring(id, text, bytes);
	return m_view->getstring(id, text, bytes);
}

int zeloview::dev_getcapability(ZELODEV_CAPABILITY &cap)
{
	// words[0] covers bytes 16 to 19 of the record, so one result word needs a size of 20, two
	// need 24 and three need 28. A record of 16 bytes gets capflag alone.
	int32_t *words = &cap.capflag + 2; /* the result words that follow the kind */
	bool more = cap.size > 16;
	switch (cap.domain) {
	case 0:
		cap.capflag = m_view->getvalue_capability_capflag();
		return 1;
	case 1:
		switch (cap.kind) {
		case 1: {
			cap.capflag = m_view->getvalue_capability_region_type();
			if (more) {
				int h = 0, v = 0;
				if (m_view->getvalue_capability_region_step(h, v) < 0)
					return deverr::NOTSUPPORT;
				if (cap.size >= 24) {
					words[0] = h;
					words[1] = v;
				}
			}
			return 1;
		}
		case 2:
			cap.capflag = m_view->getvalue_capability_lut_type();
			if (more && cap.size >= 20)
				words[0] = m_view->getvalue_capability_lut_linearpointmax();
			return 1;
		case 4: {
			cap.capflag = m_view->getvalue_capability_directio_type();
			// Here and for kinds 5 and 8 a type of 0 counts as not supported, while kinds 1 and 2
			// hand 0 out as an answer.
			if (cap.capflag == 0)
				return deverr::NOTSUPPORT;
			if (more) {
				int a = 0, b = 0, c = 0;
				if (m_view->getvalue_capability_directio_size(a, b, c) < 0)
					return deverr::NOTSUPPORT;
				if (cap.size >= 28) {
					words[0] = a;
					words[1] = b;
					words[2] = c;
				}
			}
			return 1;
		}
		case 5:
			cap.capflag = m_view->getvalue_capability_auxdata_type();
			return cap.capflag == 0 ? deverr::NOTSUPPORT : 1;
		case 8:
			cap.capflag = m_view->getvalue_capability_ipaddrv4();
			return cap.capflag == 0 ? deverr::NOTSUPPORT : 1;
		default:
			return deverr::NOTSUPPORT;
		}
	case 2:
		cap.capflag = m_view->getvalue_capability_enable_bufproctype();
		if (more && cap.size >= 20)
			words[0] = m_view->getvalue_capability_support_bufproctype();
		return 1;
	default:
		return deverr::NOTSUPPORT;
	}
}

int zeloview::getvalue_capability_functions() { return m_view->getvalue_capability_functions(); }
int zeloview::getvalue_capability_datatype() { return m_view->getvalue_capability_datatype(); }
int zeloview::getvalue_capability_bitstype() { return m_view->getvalue_capability_bitstype(); }
int zeloview::getvalue_capability_event() { return m_view->getvalue_capability_event(); }

/* --- properties --- */

int zeloview::query_propertyvalue(int flag, int id, double &value, int option)
{
	return m_view->query_propertyvalue(id, value, option, flag);
}

int zeloview::get_propertyvalue(int flag, int id, double &value, int option)
{
	int r = m_view->get_propertyvalue(id, value, option, flag);
	// A read with flag 0 shows the caller the current value, so the mark that it was updated is
	// dropped. Other flags leave the mark alone.
	if (r >= 0 && flag == 0)
		m_view->reset_property_updated(id, 1);
	return r;
}

int zeloview::set_propertyvalue(int flag, int id, double value, int option)
{
	int r = m_view->set_propertyvalue(id, value, option, flag);
	if (r < 0)
		return r;
	if (flag == 0) {
		double read = 0;
		// The mark goes only if exactly the value asked for reads back. Set 0.01 and read
		// 0.0100003, and the mark stays, so the difference remains visible as an update.
		if (m_view->get_propertyvalue(id, read, option, 1) >= 0 && read == value)
			m_view->reset_property_updated(id, 1);
	}
	update_properties(0);
	m_view->update_relatedprop_userset_lastvalue(id);
	return r;
}

int zeloview::setget_propertyvalue(int flag, int id, double &value, int option)
{
	int r = m_view->setget_propertyvalue(id, value, option, flag);
	if (r < 0)
		return r;
	if (flag == 0) {
		double read = 0;
		// Here the comparison is with the value as the view left it, which need not be the one
		// first asked for.
		if (m_view->get_propertyvalue(id, read, option, 1) >= 0 && read == value)
			m_view->reset_property_updated(id, 1);
	}
	update_properties(0);
	m_view->update_relatedprop_userset_lastvalue(id);
	return r;
}

int zeloview::propertyattr(int flag, ZELOPROP_ATTR *attr, int bytes)
{
	int r = m_view->propertyattr(attr, bytes, flag);
	if (r >= 0 && flag == 0)
		m_view->reset_property_updated(attr->iProp, 1);
	return r;
}

int zeloview::propertyvaluetext(int flag, void *rec, int bytes)
{
	return m_view->propertyvaluetext(rec, bytes, flag);
}

int zeloview::propertyname(int flag, void *rec, int bytes)
{
	return m_view->propertyname(rec, bytes, flag);
}

int zeloview::getnextpropertyid(int flag, int id, int32_t &next, int option)
{
	int n = next;
	int r = m_view->getnextpropertyid(id, n, option, flag);
	if (r >= 0)
		next = n;
	return r;
}

int zeloview::queryparamcount(int32_t &count)
{
	int n = 0;
	int r = m_view->queryparamcount(n);
	if (r >= 0)
		count = n;
	return r;
}

int zeloview::queryparamid(int32_t *ids, int count)
{
	return m_view->queryparamid(ids, count);
}

int zeloview::getvaluemap(int id, int32_t &kind, const void *&map, int32_t &count)
{
	int n = 0, bytes = 0;
	const void *values = nullptr;
	int r = m_view->getvaluemap(id, n, values, bytes);
	if (r < 0)
		return r;
	/* The view hands out arrays of doubles. */
	kind = (bytes == n * 8) ? 3 : 0;
	// The byte count decides kind: 5 values in 40 bytes give 3, any other ratio gives 0. map
	// points to the view's own array, which is not copied here.
	map = values;
	count = n;
	return r;
}

int zeloview::refreshbackfocusposini()
{
	return m_view->refreshbackfocusposini();
}

int zeloview::set_harmonious_parameters(void *params, int status)
{
	return m_view->set_harmonious_parameters(params, status);
}

int zeloview::update_properties(int)
{
	return m_view->update_properties();
}

int zeloview::usermemory(int lock, void *first, void *last)
{
	// last is the address of the last byte, not one past it: 0x1000 to 0x1FFF makes 4096 bytes.
	long long bytes = (long long)((char *)last - (char *)first) + 1;
	if (lock == 1)
		return m_view->lockusermemory(first, bytes);
	return m_view->unlockusermemory(first, bytes);
}

/* --- old one-value calls handed to the view --- */

int zeloview::setvalue_binning(int binning)
{
	int r = m_view->setvalue_binning(binning);
	if (r < 0)
		return r;
	return m_view->on_setbinning(binning);
}

int zeloview::setvalue_bitstype(int type)
{
	return refreshed(m_view->setvalue_bitstype(type));
}

int zeloview::setvalue_datatype(int type)
{
	return refreshed(m_view->setvalue_datatype(type));
}

int zeloview::getvalue_bitstype(int32_t &type)
{
	int t = 0;
	int r = m_view->getvalue_bitstype(t);
	if (r >= 0)
		type = t;
	return r;
}

int zeloview::getvalue_datatype(int32_t &type)
{
	int t = 0;
	int r = m_view->getvalue_datatype(t, 0);
	if (r >= 0)
		type = t;
	return r;
}

/* A setter that reached the camera changes what the other properties read. */
int zeloview::refreshed(int r)
{
	if (r >= 0)
		update_properties(0);
	return r;
}

int zeloview::queryupdate(uint32_t &flags, int option)
{
	return m_view->queryupdate(flags, option);
}

int zeloview::setvalue_triggermode(int mode)
{
	return refreshed(m_view->setvalue_triggermode(mode));
}

int zeloview::getvalue_triggermode(int32_t &mode)
{
	int m = 0;
	int r = m_view->getvalue_triggermode(m);
	if (r >= 0)
		mode = m;
	return r;
}

int zeloview::getvalue_dataframebytes(int32_t &bytes)
{
	int b = 0;
	int r = m_view->getvalue_dataframebytes(b);
	if (r >= 0)
		bytes = b;
	return r;
}

int zeloview::setvalue_lutbitsinputrange(int top, int bottom)
{
	return refreshed(m_view->setvalue_lutbitsinputrange(top, bottom));
}

int zeloview::setvalue_lutbitsoutputrange(uint8_t top, uint8_t bottom)
{
	return refreshed(m_view->setvalue_lutbitsoutputrange(top, bottom));
}

int zeloview::getvalue_framereadouttime(double &seconds)
{
	double t = 0;
	int r = get_propertyvalue(1, 0x00403010, t, 0);
	if (r < 0)
		return r;
	// With this option bit a second time is added. When it cannot be read, the first stands alone
	// and the call still succeeds.
	if (m_view->m_captureoption & 0x40) {
		double invalid = 0;
		if (get_propertyvalue(1, 0x00403070, invalid, 0) >= 0)
			t += invalid;
	}
	seconds = t;
	return r;
}

int zeloview::getvalue_scanspeed(int32_t &speed)
{
	int s = 0;
	int r = m_view->getvalue_scanspeed(s);
	if (r >= 0)
		speed = s;
	return r;
}

int zeloview::setvalue_scanspeed(int speed)
{
	return refreshed(m_view->setvalue_scanspeed(speed));
}

int zeloview::getvalue_scanspeedmax(int32_t &max)
{
	int s = 0;
	int r = m_view->getvalue_scanspeedmax(s);
	if (r >= 0)
		max = s;
	return r;
}

int zeloview::get_subarrayinq(int hbin, int vbin, int &r1, int &r2, int &r3, int &r4, int &r5, int &r6)
{
	GRABAREAUNIT unit = GRABAREAUNIT();
	int r = m_view->get_subarray_areaunit(unit, hbin, vbin);
	if (r < 0)
		return r;
	m_view->convert_subarray_areaunit_by_orientation(unit, hbin, vbin);
	// Clamped only now, after the view has seen the caller's own numbers, to keep the divisions
	// below from dividing by 0.
	if (hbin < 1)
		hbin = 1;
	if (vbin < 1)
		vbin = 1;
	// Treats the record as a row of int32_t from hpos_min on, so the indices depend on the member
	// order of GRABAREAUNIT. Each entry is divided by its binning and rounded toward 0: 2049 at
	// hbin 2 gives 1024.
	const int32_t *w = &unit.hpos_min;
	r1 = w[2] / hbin;
	r2 = w[5] / vbin;
	r3 = w[8] / hbin;
	r4 = w[11] / vbin;
	r5 = w[7] / hbin;
	r6 = w[10] / vbin;
	return r;
}

int zeloview::get_gatingattr(void *attr)
{
	return m_view->get_gatingattr(*(_GATINGATTR *)attr);
}

int zeloview::set_gatingvalue(void *value)
{
	return m_view->set_gatingvalue(value);
}

int zeloview::get_gatingvalue(void *value)
{
	return m_view->get_gatingvalue(value);
}

int zeloview::set_ipaddr(void *addr)
{
	return m_view->set_ipaddr(*(_IPADDR *)addr);
}

int zeloview::get_ipaddr(void *addr)
{
	return m_view->get_ipaddr(*(_IPADDR *)addr);
}

/* --- data blocks --- */

int zeloview::devsetdata_region(void *rec, int bytes) { return m_view->devsetdata_region(rec, bytes); }
int zeloview::devsetdata_lut(void *rec, int bytes) { return m_view->devsetdata_lut(rec, bytes); }
int zeloview::devsetdata_directcomm(void *rec, int bytes) { return m_view->devsetdata_directcomm(rec, bytes); }
int zeloview::devsetdata_directio(void *rec, int bytes) { return m_view->devsetdata_directio(rec, bytes); }
int zeloview::devgetdata_directio(void *rec, int bytes) { return m_view->devgetdata_directio(rec, bytes); }
int zeloview::devgetdata_auxdata(void *rec, int bytes) { return m_view->devgetdata_auxdata(rec, bytes); }
int zeloview::devgetdata_ipaddrv4(void *rec, int bytes) { return m_view->devgetdata_ipaddrv4(rec, bytes); }
int zeloview::devsetdata_ipaddrv4(void *rec, int bytes) { return m_view->devsetdata_ipaddrv4(rec, bytes); }
int zeloview::devgetdata_directgenicam(void *rec, int bytes) { return m_view->devgetdata_directgenicam(rec, bytes); }
int zeloview::devsetdata_directgenicam(void *rec, int bytes) { return m_view->devsetdata_directgenicam(rec, bytes); }

namespace {

using recordfield::rd32;
using recordfield::wr32;

bool in_set(int32_t v, const int32_t *set, int n)
{
	for (int i = 0; i < n; i++)
		if (set[i] == v)
			return true;
	return false;
}

const int32_t directgrab_modes[] = { 0, 1, 2, 4, 0x10000, 0x10001 };

/* Old block offset <- data block offset, with the allowed values of the member. */
struct grabmember {
	// A null set admits every value. A blockoffset of 0 ends the table; no member can need it,
	// because offset 0 of a block holds its size.
	int blockoffset;
	int dataoffset;
	const int32_t *set;
	int setcount;
};

const int32_t set_123[] = { 1, 2, 3 };
const int32_t set_12[] = { 1, 2 };
const int32_t set_01[] = { 0, 1 };

// Each row starts with the block offset, then the record offset: the value at record offset 24
// goes to block offset 48. The rows cover 16 to 60 on both sides, each offset once.
const grabmember grabmembers[] = {
	{ 16, 28, nullptr, 0 }, { 20, 32, nullptr, 0 }, { 24, 36, nullptr, 0 }, { 28, 40, nullptr, 0 },
	{ 32, 44, nullptr, 0 }, { 36, 48, nullptr, 0 }, { 40, 52, directgrab_modes, 6 },
	{ 44, 56, directgrab_modes, 6 }, { 48, 24, nullptr, 0 }, { 52, 20, set_123, 3 },
	{ 56, 16, set_12, 2 }, { 60, 60, set_01, 2 }, { 0, 0, nullptr, 0 },
};

} // namespace

int zeloview::devsetdata_directgrab(void *rec, int bytes)
{
	if (bytes < 64)
		return deverr::INVALIDPARAM;
	unsigned char block[64];
	memset(block, 0, sizeof(block));
	wr32(block, 0, 64);
	wr32(block, 4, (int32_t)0xC03081E1);
	wr32(block, 8, 0x3FFF);
	// Values are tested while the local block fills up, so a refused one stops the call before
	// anything is sent.
	for (const grabmember *m = grabmembers; m->blockoffset != 0; m++) {
		int32_t v = rd32(rec, m->dataoffset);
		if (m->set != nullptr && !in_set(v, m->set, m->setcount))
			return deverr::INVALIDVALUE;
		wr32(block, m->blockoffset, v);
	}
	// Mode 1 also makes setgetparam refresh the properties; devgetdata_directgrab uses mode 2,
	// which does not. Any result that is not negative becomes 1.
	int r = setgetparam((_ZELO_HDR_PARAM *)block, 64, 1);
	return r < 0 ? r : 1;
}

int zeloview::devgetdata_directgrab(void *rec, int bytes)
{
	if (bytes < 64)
		return deverr::INVALIDPARAM;
	unsigned char block[64];
	memset(block, 0, sizeof(block));
	wr32(block, 0, 64);
	wr32(block, 4, (int32_t)0xC03081E1);
	wr32(block, 8, 0x3FFF);
	int r = setgetparam((_ZELO_HDR_PARAM *)block, 64, 2);
	if (r < 0)
		return r;
	for (const grabmember *m = grabmembers; m->blockoffset != 0; m++) {
		int32_t v = rd32(block, m->blockoffset);
		// A value outside the set came from the device and not from the caller, hence UNREACH
		// where the setter says INVALIDVALUE. Members already copied stay in the record.
		if (m->set != nullptr && !in_set(v, m->set, m->setcount))
			return deverr::UNREACH;
		wr32(rec, m->dataoffset, v);
	}
	return 1;
}

int zeloview::devsetdata_directcommode(void *rec, int bytes)
{
	if (bytes < 36)
		return deverr::INVALIDPARAM;
	unsigned char block[36];
	memset(block, 0, sizeof(block));
	wr32(block, 0, 36);
	wr32(block, 4, (int32_t)0xC03081E2);
	wr32(block, 8, 31);
	int32_t kind = rd32(rec, 20);
	if (kind < 0 || kind > 4)
		return deverr::INVALIDVALUE;
	int32_t w28 = rd32(rec, 28);
	wr32(block, 16, rd32(rec, 16));
	wr32(block, 20, kind);
	wr32(block, 24, rd32(rec, 24));
	// Unlike the kind, which is refused outside 0 to 4, an unknown word here is replaced: 7 is
	// sent as 0.
	wr32(block, 28, (w28 == 1 || w28 == 2) ? w28 : 0);
	wr32(block, 32, rd32(rec, 32));
	int r = setgetparam((_ZELO_HDR_PARAM *)block, 36, 1);
	return r < 0 ? r : 1;
}

int zeloview::devgetdata_directcommode(void *rec, int bytes)
{
	if (bytes < 36)
		return deverr::INVALIDPARAM;
	unsigned char block[36];
	memset(block, 0, sizeof(block));
	wr32(block, 0, 36);
	wr32(block, 4, (int32_t)0xC03081E2);
	wr32(block, 8, 31);
	int r = setgetparam((_ZELO_HDR_PARAM *)block, 36, 2);
	if (r < 0)
		return r;
	int32_t kind = rd32(block, 20);
	int32_t w28 = rd32(block, 28);
	// Both words are tested before anything is copied, so an error leaves the record as it was.
	if (kind < 0 || kind > 4 || w28 < 0 || w28 > 2)
		return deverr::UNREACH;
	// Offsets 16 to 32 mean the same in block and record; the header in front of them is not
	// copied.
	for (int offset = 16; offset <= 32; offset += 4)
		wr32(rec, offset, rd32(block, offset));
	return 1;
}

int zeloview::devsetdata(ZELODATA_HDR *hdr, int bytes)
{
	// The smaller of the message's size and the size the header claims, so a handler is not told
	// more than either allows.
	int n = bytes < hdr->size ? bytes : hdr->size;
	int r;
	switch (hdr->iKind) {
	case 1: r = devsetdata_region(hdr, n); break;
	case 2: r = devsetdata_lut(hdr, n); break;
	case 3: r = devsetdata_directcomm(hdr, n); break;
	case 4: r = devsetdata_directio(hdr, n); break;
	case 6: r = devsetdata_directgrab(hdr, n); break;
	case 7: r = devsetdata_directcommode(hdr, n); break;
	case 8: r = devsetdata_ipaddrv4(hdr, n); break;
	case 9: r = devsetdata_directgenicam(hdr, n); break;
	default: return deverr::INVALIDPARAM;
	}
	if (r >= 0)
		update_properties(0);
	return r;
}

int zeloview::devgetdata(ZELODATA_HDR *hdr, int bytes)
{
	int n = bytes < hdr->size ? bytes : hdr->size;
	int r;
	// Kinds 1 to 3 can only be set and kind 5 only read; the others go both ways.
	switch (hdr->iKind) {
	case 4: r = devgetdata_directio(hdr, n); break;
	case 5: r = devgetdata_auxdata(hdr, n); break;
	case 6: r = devgetdata_directgrab(hdr, n); break;
	case 7: r = devgetdata_directcommode(hdr, n); break;
	case 8: r = devgetdata_ipaddrv4(hdr, n); break;
	case 9: r = devgetdata_directgenicam(hdr, n); break;
	default: return deverr::INVALIDPARAM;
	}
	if (r >= 0)
		update_properties(0);
	return r;
}

int zeloview::setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode)
{
	int r = zelobase::setgetparam(block, bytes, mode);
	if (r != deverr::UNKNOWNPARAMID)
		return r;
	r = m_view->setgetparam(block, bytes, mode);
	if (mode & 1)
		update_properties(0);
	return r;
}

/* --- recording source --- */

/* 1 when the view copies its frames into the device's frames. */
int zeloview::frames_from_device() const
{
	return (m_bufferstate == BUFSTATE_ATTACHED_COPY || m_bufferstate == BUFSTATE_ALLOC_COPY) ? 1 : 0;
}

int zeloview::cap_record(void *)
{
	return deverr::NOTIMPLEMENT;
}

int zeloview::cap_bufrecord()
{
	if (m_view->get_updated_frameindex(0) < 0)
		return deverr::NOIMAGE;
	if (m_view->is_enable_hrec()) {
		const int state = m_bufferstate;
		int a = m_view->reattach_hrec(state == BUFSTATE_ALLOC_COPY || state == BUFSTATE_ATTACHED_COPY);
		if (a < 0)
			return a;
	}
	int32_t status = 0;
	int r = getvalue_status(status, 0);
	if (r < 0)
		return r;
	// Recording needs status 2; status 1 means that a capture is still running.
	if (status == 1)
		return deverr::BUSY;
	if (status != 2)
		return deverr::NOTREADY;
	apiblock_enter();
	// Stands right after apiblock_enter, so each return below leaves the block again.
	struct leave {
		zeloview *self;
		~leave() { self->apiblock_leave(); }
	} guard{ this };
	if (m_view->is_grabber_excluded())
		return deverr::EXCLUDED;
	// The hub hears of the capture before bufrecord starts it, and of its end if bufrecord fails.
	m_waithub->on_start_capture(0);
	r = m_view->on_prepare_bufrecord();
	if (r < 0)
		return r;
	r = m_view->bufrecord();
	if (r < 0)
		m_waithub->on_stop_capture();
	return r;
}

int zeloview::on_closed_zelorec()
{
	/* The session is gone: forget it without touching it. */
	if (m_view != nullptr) {
		modelhold model(*this);
		m_view->release_hrec(1);
	}
	return 1;
}

int zeloview::get_recording_src(int index, void **frame)
{
	void *src = nullptr;
	// frames_from_device tells the view which ring to read. frame may be null when only the result
	// matters; otherwise it is written even on an error.
	int r = m_view->get_recording_src(index, src, frames_from_device());
	if (frame != nullptr)
		*frame = src;
	return r;
}

int zeloview::get_recording_src(int index, void **frame, uint32_t &marker)
{
	void *src = nullptr;
	int r = m_view->get_recording_src(index, src, marker, frames_from_device());
	if (frame != nullptr)
		*frame = src;
	return r;
}

int zeloview::get_recording_src(int index, void **frame, int &bytes, uint32_t &marker)
{
	void *src = nullptr;
	int r = m_view->get_recording_src(index, src, bytes, marker, frames_from_device());
	if (frame != nullptr)
		*frame = src;
	return r;
}

int zeloview::get_recording_srcmarker(int index, uint32_t &marker)
{
	return m_view->get_recording_srcmarker(index, marker, frames_from_device());
}

int zeloview::get_recording_marker(int index, uint32_t &marker)
{
	/* The marker of the ring the frames are read from: the device's when
	 * the view copies into the device's frames. */
	return m_view->get_recording_srcmarker(index, marker, frames_from_device());
}
