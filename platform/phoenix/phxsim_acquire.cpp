// Acquisition of the simulated board set: the user buffers of a channel, its
// event thread (started by the first PHX_START, ended cooperatively when the
// channel closes), buffer get and release in capture order, stream buffer
// objects with their line stamps, the software trigger and the status word.
//
// The lock is never held while a buffer is filled or a callback runs. A stop
// from another thread waits until the buffer being filled is complete (the
// caller may free the buffers next), never for a callback (which may wait
// for the caller's own locks); the status reads busy until the thread is out
// of the fill.
#include <string.h>

#include <chrono>

#include "camsim.h"
#include "grabsim_fill.h"
#include "phxsim_model.h"

/*
 * A buffer and its line stamps are filled as the board's DMA fills them: no
 * thread of the process does it, and a reader that falls behind a board that does not block
 * (Camera Link FireBird boards never do) reads a frame being overwritten,
 * as it would on the hardware. ThreadSanitizer builds leave these writes
 * out of their bookkeeping, as they never see the board's.
 */
/* GCC names the sanitizers by macros, clang by __has_feature. */
#if defined(__SANITIZE_THREAD__)
#define PHXSIM_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PHXSIM_TSAN 1
#endif
#endif
#if defined(PHXSIM_TSAN)
extern "C" void AnnotateIgnoreWritesBegin(const char *file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char *file, int line);
#define PHXSIM_DMA_BEGIN() AnnotateIgnoreWritesBegin(__FILE__, __LINE__)
#define PHXSIM_DMA_END() AnnotateIgnoreWritesEnd(__FILE__, __LINE__)
#else
#define PHXSIM_DMA_BEGIN() ((void)0)
#define PHXSIM_DMA_END() ((void)0)
#endif

namespace phxsim {

namespace {

bool on_thread(const channel &c)
{
	return c.started && c.threadid == std::this_thread::get_id();
}

bool in_ready(const channel &c, int index)
{
	for (int i : c.ready) {
		if (i == index)
			return true;
	}
	return false;
}

void drop_ready(channel &c, int index)
{
	for (auto it = c.ready.begin(); it != c.ready.end(); ++it) {
		if (*it == index) {
			c.ready.erase(it);
			return;
		}
	}
}

// One callback with `bits`, as far as the interrupt mask lets them through;
// the lock is dropped around it.
void deliver(std::unique_lock<std::mutex> &l, channel &c, uint32_t bits, bool unmasked = false)
{
	if (!unmasked) {
		if (!(c.intmask & (uint32_t)PHX_INTRPT_GLOBAL_ENABLE))
			return;
		bits &= c.intmask;
	}
	if (!bits || !c.callback || !c.owner)
		return;
	etPhxCallback f = c.callback;
	void *context = c.context;
	tHandle h = c.owner;
	l.unlock();
	f(h, bits, context);
	lock_spinning(l);
}

// A camera that exposes on the board's pulse, which the software gives.
bool software_triggered(channel &c)
{
	return c.external && c.frame_params().exptrigsrc == (uint32_t)PHX_EXPTRIG_SWTRIG;
}

// Frames of the run are paced by credits: asked for (frame.period -1) or
// triggered by the software.
bool paced(channel &c)
{
	return c.period < 0 || software_triggered(c);
}

// One frame of the run into the next buffer; false when it was not made:
// the run ended or changed meanwhile (a callback may stop or restart it),
// or, blocking, the buffer was not released yet.
bool one_frame(std::unique_lock<std::mutex> &l, channel &c)
{
	const int count = (int)c.buffers.size();
	if (count <= 0)
		return false;
	const int index = c.nextbuf % count;
	if (c.frame_params().blocking == (uint32_t)PHX_ENABLE && in_ready(c, index))
		return false;
	const int n = c.frame;
	const uint64_t generation = c.generation;
	auto same = [&] { return c.running && !c.quit && c.generation == generation; };

	if (c.strike(PHXSIM_FAULT_FIFO_OVERFLOW, (uint32_t)n))
		deliver(l, c, PHX_INTRPT_FIFO_OVERFLOW);
	if (same() && c.strike(PHXSIM_FAULT_TIMEOUT, (uint32_t)n))
		deliver(l, c, PHX_INTRPT_TIMEOUT);
	if (same() && c.strike(PHXSIM_FAULT_CXP_ERROR, (uint32_t)n))
		deliver(l, c, PHX_INTRPT_CXP_ERROR);
	if (!same())
		return false;
	deliver(l, c, PHX_INTRPT_FRAME_START);
	if (!same())
		return false;

	// The buffer is refilled: a frame in it that nobody took is lost.
	drop_ready(c, index);
	void *address = c.buffers[(size_t)index].pvAddress;
	// Read after the callbacks above, which may have written them.
	const channel::frameparams &p = c.frame_params();
	const int64_t rowbytes = p.xlength;
	const int64_t rows = p.ylength;
	const uint32_t activelines = p.activelines;
	const int64_t active = activelines > 0 ? activelines : (rows > 0 ? rows : 1);
	const uint32_t perbuffer = p.perbuffer;
	const uint64_t images = perbuffer > 1 ? perbuffer : 1;
	bufobj &o = *c.objects[(size_t)index];
	// The board writes a buffer's line stamps beside its lines, as it
	// writes the lines (the array's address is the application's): each
	// image of the buffer (`active` lines) from its frame's stamp on, one
	// line period a line.
	PHXSIM_DMA_BEGIN();
	o.stamps.resize(rows > 0 ? (size_t)rows : 0);
	uint64_t *stamps = o.stamps.data();
	uint64_t imagestamp = c.stampstart + (uint64_t)n * images * c.stampframe;
	const uint64_t perline = c.stampline;
	for (int64_t first = 0; first < rows; first += active, imagestamp += c.stampframe) {
		const int64_t lines = rows - first < active ? rows - first : active;
		uint64_t stamp = imagestamp;
		for (int64_t k = 0; k < lines; k++, stamp += perline)
			stamps[first + k] = stamp;
	}
	PHXSIM_DMA_END();
	c.filling = true;
	l.unlock();
	if (address && rowbytes > 0 && rows > 0) {
		PHXSIM_DMA_BEGIN();
		grabsim_fill(static_cast<uint8_t *>(address), rowbytes * rows, n);
		PHXSIM_DMA_END();
	}
	lock_spinning(l);
	c.filling = false;
	c.done.notify_all();
	if (!same())
		return false;

	c.ready.push_back(index);
	c.frame++;
	c.nextbuf = index + 1;
	if (c.credits > 0)
		c.credits--;
	if (c.frame_params().continuous != (uint32_t)PHX_ENABLE && c.target > 0 && c.frame >= c.target)
		c.running = false;
	// The frame's end and its ready buffer are one interrupt of the board:
	// both bits come in one call.
	uint32_t end = PHX_INTRPT_BUFFER_READY;
	if (!c.strike(PHXSIM_FAULT_DROP_FRAMEEND, (uint32_t)n))
		end |= PHX_INTRPT_FRAME_END;
	deliver(l, c, end);
	// Counted once its events were delivered: who waits for the frame sees
	// them handled.
	c.total++;
	c.done.notify_all();
	return true;
}

// A buffer release that makes the next frame (PHXSIM_FAULT_FRAME_AT_RELEASE):
// the frame is asked for and its events delivered before the release
// answers. The lock is dropped meanwhile, as for a frame the caller waits
// for; the wait's bound is a safety net only.
void frame_at_release(std::unique_lock<std::mutex> &l, channel &c)
{
	if (!c.strike(PHXSIM_FAULT_FRAME_AT_RELEASE, c.releases++) || !c.running || on_thread(c))
		return;
	const int until = c.total + 1;
	c.credits++;
	c.wake.notify_all();
	const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (c.total < until && c.running && !c.quit) {
		if (c.done.wait_until(l, bound) == std::cv_status::timeout)
			break;
	}
}

void run(channel *c)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	auto next = std::chrono::steady_clock::now();
	while (!c->quit) {
		if (!c->raises.empty()) {
			const uint32_t bits = c->raises.front();
			c->raises.pop_front();
			deliver(l, *c, bits, true);
			c->raised++;
			c->done.notify_all();
			continue;
		}
		if (!c->running) {
			c->wake.wait(l);
			next = std::chrono::steady_clock::now();
			continue;
		}
		if (paced(*c)) {
			if (c->credits <= 0) {
				c->wake.wait(l);
				continue;
			}
		} else if (c->period > 0) {
			const auto now = std::chrono::steady_clock::now();
			if (now < next) {
				c->wake.wait_until(l, next);
				continue;
			}
			next = now + std::chrono::milliseconds(c->period);
		}
		if (!one_frame(l, *c) && c->running && !c->quit) {
			// Blocking with no free buffer: wait for a release.
			c->wake.wait_for(l, std::chrono::milliseconds(100));
		}
	}
}

void start_thread(std::unique_lock<std::mutex> &l, channel &c)
{
	if (c.started && !c.quit)
		return;
	if (c.started && on_thread(c)) {
		// Told to end and started again from its own callback: it goes on.
		c.quit = false;
		return;
	}
	if (c.started)
		stop_thread(l, c);
	c.quit = false;
	c.started = true;
	c.thread = std::thread(run, &c);
	c.threadid = c.thread.get_id();
}

} // namespace

void stop_thread(std::unique_lock<std::mutex> &l, channel &c)
{
	c.running = false;
	c.generation++;
	if (!c.started)
		return;
	c.quit = true;
	c.wake.notify_all();
	// Told to end from its own callback: it ends when that returns, and is
	// joined by the next stop from another thread.
	if (on_thread(c))
		return;
	std::thread t = std::move(c.thread);
	c.started = false;
	l.unlock();
	t.join();
	l.lock();
	c.quit = false;
}

uint32_t status_of(channel &c)
{
	if (c.busyreads != 0) {
		if (c.busyreads > 0)
			c.busyreads--;
		return PHX_STATUS_ACQ_IN_PROGRESS;
	}
	if (c.stuckreads != 0) {
		if (c.stuckreads > 0)
			c.stuckreads--;
		return PHX_STATUS_ACQ_IN_PROGRESS;
	}
	return c.running || c.filling ? PHX_STATUS_ACQ_IN_PROGRESS : PHX_STATUS_IDLE;
}

void set_userbuffers(channel &c, const stImageBuff *list)
{
	c.generation++;
	c.buffers.clear();
	c.objects.clear();
	c.ready.clear();
	for (int i = 0; list && list[i].pvAddress && i < 4096; i++) {
		c.buffers.push_back(list[i]);
		std::unique_ptr<bufobj> o(new bufobj);
		o->index = i;
		o->address = list[i].pvAddress;
		c.objects.push_back(std::move(o));
	}
}

etStat acquire(std::unique_lock<std::mutex> &l, handle *h, etAcq op, void *argument)
{
	state &s = sim();
	channel *c = h->chan;
	etStat r = PHX_OK;
	uint32_t value = 0;
	if (!c) {
		r = PHX_ERROR_NOT_OPEN;
	} else if (fault *f = c->strike(PHXSIM_FAULT_ACQUIRE, op)) {
		r = f->code;
	} else if ((op & 0xFFFF0000u) == (uint32_t)PHX_BUFFER_GET) {
		if (!argument)
			r = PHX_ERROR_BAD_PARAM;
		else if (c->ready.empty())
			r = PHX_ERROR_NO_BUFFER;
		else {
			stImageBuff *out = static_cast<stImageBuff *>(argument);
			*out = c->buffers[(size_t)c->ready.front()];
			value = (uint32_t)c->ready.front();
		}
	} else {
		switch ((int32_t)op) {
		case PHX_START: {
			c->callback = reinterpret_cast<etPhxCallback>(argument);
			if (c->buffers.empty()) {
				r = PHX_ERROR_NO_BUFFER;
				break;
			}
			const uint32_t first = c->param(PHX_ACQ_BUFFER_START, 1);
			c->nextbuf = first >= 1 ? (int)((first - 1) % c->buffers.size()) : 0;
			// Frames asked for stay asked for across a restart.
			c->frame = 0;
			c->releases = 0;
			c->ready.clear();
			const uint32_t images = c->param(PHX_ACQ_NUM_IMAGES, 1);
			c->target = images > 0 ? (int)images : 1;
			c->running = true;
			c->generation++;
			start_thread(l, *c);
			c->wake.notify_all();
			break;
		}
		case PHX_STOP:
		case PHX_ABORT:
			c->running = false;
			c->generation++;
			if (c->stuckreads == 0) {
				if (fault *f = c->strike(PHXSIM_FAULT_STUCK, 0))
					c->stuckreads = f->code > 0 ? f->code : -1;
			}
			c->wake.notify_all();
			// The caller may free the buffers next: the fill under way ends
			// first (a callback is not waited for).
			if (!on_thread(*c)) {
				while (c->filling)
					c->done.wait(l);
			}
			break;
		case PHX_BUFFER_RELEASE:
			if (!c->ready.empty()) {
				value = (uint32_t)c->ready.front();
				c->ready.pop_front();
			}
			c->wake.notify_all();
			frame_at_release(l, *c);
			break;
		case PHX_EXPOSE:
			if (c->camera)
				c->camera->pulse();
			// One frame per trigger when the exposure waits for the software.
			if (c->running && software_triggered(*c))
				c->credits++;
			c->wake.notify_all();
			break;
		case PHX_USER_LOCK:
		case PHX_USER_UNLOCK:
			if (!argument)
				r = PHX_ERROR_BAD_PARAM;
			else
				value = (uint32_t)static_cast<stUserBuff *>(argument)->qwSizeBytes;
			break;
		default:
			break;
		}
	}
	record(s, "Acquire", h, op, value, r);
	return r;
}

etStat streamread(std::unique_lock<std::mutex> &l, handle *h, etAcq op, void *buffer)
{
	state &s = sim();
	channel *c = h->chan;
	etStat r = PHX_OK;
	uint32_t value = 0;
	if (!c || !buffer) {
		r = c ? PHX_ERROR_BAD_PARAM : PHX_ERROR_NOT_OPEN;
	} else if (op == (etAcq)PHX_BUFFER_OBJECT_GET) {
		if (c->ready.empty()) {
			*static_cast<tHandle *>(buffer) = nullptr;
			r = PHX_ERROR_NO_BUFFER;
		} else {
			value = (uint32_t)c->ready.front();
			*static_cast<tHandle *>(buffer) = c->objects[(size_t)c->ready.front()].get();
		}
	} else if (op == (etAcq)PHX_BUFFER_RELEASE) {
		// The object given goes back. One of buffers handed over since
		// (the caller may still hold it) is not known any more.
		bufobj *o = *static_cast<bufobj **>(buffer);
		bool known = false;
		for (const auto &p : c->objects)
			known = known || p.get() == o;
		if (!known) {
			r = o ? PHX_ERROR_BAD_PARAM : PHX_OK;
		} else if (!c->ready.empty() && c->objects[(size_t)c->ready.front()].get() == o) {
			value = (uint32_t)c->ready.front();
			c->ready.pop_front();
		} else {
			drop_ready(*c, o->index);
		}
		c->wake.notify_all();
		if (known)
			frame_at_release(l, *c);
	} else {
		r = PHX_ERROR_BAD_PARAM;
	}
	record(s, "StreamRead", h, op, value, r);
	return r;
}

etStat bufferparam(handle *h, tHandle buffer, etBufferParam param, void *value)
{
	channel *c = h->chan;
	if (!c || !buffer || !value)
		return PHX_ERROR_BAD_PARAM;
	bufobj *o = static_cast<bufobj *>(buffer);
	bool known = false;
	for (const auto &p : c->objects)
		known = known || p.get() == o;
	if (!known)
		return PHX_ERROR_BAD_PARAM;
	switch (param) {
	case PHX_BUFFER_VIRTUAL_ADDR:
		*static_cast<void **>(value) = o->address;
		return PHX_OK;
	case PHX_BUFFER_CONTEXT:
		*static_cast<void **>(value) = c->buffers[(size_t)o->index].pvContext;
		return PHX_OK;
	case PHX_BUFFER_TIMESTAMP_ADDR:
		*static_cast<uint64_t **>(value) = o->stamps.empty() ? nullptr : o->stamps.data();
		return o->stamps.empty() ? PHX_ERROR_NO_BUFFER : PHX_OK;
	default:
		return PHX_ERROR_BAD_PARAM;
	}
}

} // namespace phxsim
