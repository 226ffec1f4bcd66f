/*
 * Moves frame copies to a worker thread through three bounded queues, one for each signal number.
 * An append stores its entry under the queue's lock and signals afterwards; on_signal then resets
 * done, drains the matching queue and sets done again, which is what wait_copyframe sleeps on.
 * Entries and signals are not paired: one run may take several entries, and a later signal may
 * find its queue empty.
 */
#include "qThreadCopyFrame.h"

#include "viewgrab.h"

qThreadCopyFrame::qThreadCopyFrame(viewbase *owner)
	: qThread(3)
{
	m_var.owner = owner;
	m_var.enabled = 0;
	m_var.done.use_manualreset(1);
	m_var.done.create();
	// Set from the start, so a wait made before the first run does not block.
	m_var.done.setevent();
}

qThreadCopyFrame::~qThreadCopyFrame()
{
	destroy(0);
}

void qThreadCopyFrame::on_create()
{
	m_var.worker = std::this_thread::get_id();
	setThreadName("qThreadCopyFrame");
	set_thread_priority(1);
}

int qThreadCopyFrame::append_view(que_ptr<viewbase *> &q, viewbase *view, int sig)
{
	int queued = 0;
	q.lock.lock();
	if (q.accept) {
		for (int i = 0; i < q.count; i++) {
			if (q.entries[i] == view)
				queued = 1;
		}
		// A view that is already queued counts as success even when the queue is full, and is
		// signalled again.
		if (!queued && q.count < que_ptr<viewbase *>::CAPACITY) {
			q.entries[q.count++] = view;
			queued = 1;
		}
	}
	q.lock.unlock();
	if (queued)
		signal(sig);
	return queued;
}

int qThreadCopyFrame::append_copyframe(viewbase *view)
{
	return append_view(m_var.plain, view, 0);
}

int qThreadCopyFrame::append_copyframemultilock(viewbase *view)
{
	return append_view(m_var.multilock, view, 2);
}

int qThreadCopyFrame::append_copyframedirect(viewbase *view, void *dst, void *src)
{
	int queued = 0;
	que_ptr<copyframe_direct> &q = m_var.direct;
	q.lock.lock();
	if (q.accept && q.count < que_ptr<copyframe_direct>::CAPACITY) {
		q.entries[q.count++] = { view, dst, src };
		queued = 1;
	}
	q.lock.unlock();
	if (queued)
		signal(1);
	return queued;
}

void qThreadCopyFrame::enable_copyframe(int on)
{
	m_var.enabled = on;
	if (!on)
		return;
	/* A run refused before this leaves its view queued; one signalled
	 * after it finds the queue empty and ends at once. */
	int sig = 0;
	for (que_ptr<viewbase *> *q : { &m_var.plain, &m_var.multilock }) {
		q->lock.lock();
		const int queued = q->count;
		q->lock.unlock();
		if (queued > 0)
			signal(sig);
		// Steps from signal 0 (plain) to 2 (multi-lock), passing over 1, the direct copies.
		sig += 2;
	}
}

int qThreadCopyFrame::wait_copyframe(int ms)
{
	// The worker would wait for itself: done is set only when its own run ends.
	if (m_var.worker.load() == std::this_thread::get_id())
		return 0;
	return m_var.done.wait(ms);
}

namespace {

template <typename T>
bool pop_front(que_ptr<T> &q, T &out)
{
	q.lock.lock();
	const bool any = q.count > 0;
	if (any) {
		out = q.entries[0];
		for (int i = 1; i < q.count; i++)
			q.entries[i - 1] = q.entries[i];
		q.count--;
	}
	q.lock.unlock();
	return any;
}

template <typename T>
void clear(que_ptr<T> &q)
{
	q.lock.lock();
	q.count = 0;
	q.lock.unlock();
}

} // namespace

void qThreadCopyFrame::stop_and_idle(viewbase *view)
{
	// Disabled first, so that signals still pending are refused by on_signal while the device
	// stops.
	m_var.enabled = 0;
	view->do_idle(1);
}

void qThreadCopyFrame::run_plain()
{
	viewbase *view = nullptr;
	while (pop_front(m_var.plain, view)) {
		if (view->copy_frame() == 0) {
			// A result of 0 ends the capture, so the views still queued are dropped.
			clear(m_var.plain);
			stop_and_idle(view);
			m_var.done.setevent();
			return;
		}
	}
	m_var.done.setevent();
}

void qThreadCopyFrame::run_direct()
{
	copyframe_direct e = {};
	int last = 1;
	viewbase *view = nullptr;
	while (pop_front(m_var.direct, e)) {
		view = e.view;
		e.view->do_copy_frame_direct(e.dst, e.src);
		last = e.view->process_copied_frame(e.dst);
		if (last == 2)
			static_cast<viewgrab *>(e.view)->report_framestart();
	}
	// Called once after the queue is drained, with the view and result of the last entry only. The
	// casts need each view queued for a direct copy to be a viewgrab.
	if (view != nullptr && static_cast<viewgrab *>(view)->finish_direct_run(last) == 0) {
		stop_and_idle(view);
		m_var.done.setevent();
		return;
	}
	m_var.done.setevent();
}

void qThreadCopyFrame::run_multilock()
{
	viewbase *view = nullptr;
	while (pop_front(m_var.multilock, view))
		view->do_copy_frame_multilock();
	m_var.done.setevent();
}

int qThreadCopyFrame::on_signal(int i)
{
	// Each way out of a run must set done again, the refused and unknown signals included, or a
	// wait without a time-out would hang.
	m_var.done.resetevent();
	if (!m_var.enabled) {
		m_var.done.setevent();
		return 1;
	}
	switch (i) {
	case 0:
		run_plain();
		break;
	case 1:
		run_direct();
		break;
	case 2:
		run_multilock();
		break;
	default:
		m_var.done.setevent();
		break;
	}
	return 1;
}
