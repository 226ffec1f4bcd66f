// Capture of grabiidcusb: the capture buffers (each holding one camera
// transfer: image data, footer, bundled frames), start and abort around the
// bulk-read thread, the camera's capture-ready state, the endpoint purge and
// the held-back register write, and the buffer access of the copy path.
#include "grabiidcusb.h"

#include <limits.h>
#include <string.h>
#include <time.h>

#include <new>

#include "LIBUSB.h"
#include "framebuffer.h"
#include "grabiidc_callback.h"
#include "qMisc.h"
#include "qThreadBulkRead.h"

namespace {

// Moves the camera between ready and capturing through register 0x634, and keeps the table of
// frame pointers that is handed to the bulk-read thread and read by the copy path. The table comes
// from on_prepare_buffer, which sizes the buffers itself, or from on_attach_buffer, which takes
// the application's pointers. on_start_capture then gives the thread the table, the footers and
// m_var, sets the camera capturing and resumes the thread. on_abort_capture stops the thread first
// and sets the camera ready after it. The table must stay in place for as long as the thread works
// with it.
constexpr uint32_t STATE_READY = 0x40000000u;
constexpr uint32_t STATE_CAPTURING = 0xC0000000u;

} // namespace

// Frees the pointer array alone; the frames belong to the framebuffer or to the application. A
// second call deletes null, which does nothing.
void grabiidcusb::free_pointers()
{
	delete[] m_capturebuffers;
	m_capturebuffers = nullptr;
	m_capturebuffercount = 0;
	m_capturebufferbytes = 0;
}

// Sequence mode makes iidc_setacquirenumber write 0 instead of a frame number.
int grabiidcusb::iidc_precapture(int mode)
{
	m_var.sequencemode = mode == 1 ? 1 : 0;
	return 1;
}

int grabiidcusb::iidc_resetprecapture(int mode)
{
	m_var.sequencemode = mode;
	return 1;
}

int grabiidcusb::on_prepare_buffer()
{
	m_stateflags &= ~1u;
	int footer = 0;
	if (iidc_getfooterbytes(footer) < 0 || footer < 0)
		footer = 0;
	const int64_t base = (int64_t)m_framebytes / (m_buffersplit > 0 ? m_buffersplit : 1);
	int64_t bytes;
	// Without bundle rows a buffer is one share of the frame plus the footer. With them
	// m_bundlegap is added once per bundled frame: base 1000, gap 100 and 4 frames give 1400.
	if (m_bundlerowbytes <= 0)
		bytes = base + footer;
	else
		bytes = base + (int64_t)m_bundlegap * (m_var.framebundlenumber > 0 ? m_var.framebundlenumber : 1);
	free_pointers();
	// The size was worked out in 64 bits, so one too large for an int is refused here instead of
	// wrapping. The old table is already gone by then and its count is 0.
	if (bytes <= 0 || bytes > INT32_MAX || m_framecount <= 0)
		return graberr::nomemory;
	const int r = alloc_framebuffer((int)bytes);
	if (r < 0)
		return r;
	m_capturebuffers = new_frametable();
	if (!m_capturebuffers) {
		m_framebuffer->free();
		return graberr::nomemory;
	}
	m_capturebuffercount = m_framecount;
	m_capturebufferbytes = (int32_t)bytes;
	return 1;
}

int grabiidcusb::on_attach_buffer(void **frames)
{
	m_stateflags |= 1;
	const int r = grabimpl::on_attach_buffer(frames);
	if (r < 0)
		return r;
	free_pointers();
	// One entry at least, so that null means a failed allocation even when there are no frames.
	m_capturebuffers = new (std::nothrow) void *[m_framecount > 0 ? m_framecount.load() : 1];
	if (!m_capturebuffers)
		return graberr::nomemory;
	for (int i = 0; i < m_framecount; i++)
		m_capturebuffers[i] = frames ? frames[i] : nullptr;
	m_capturebuffercount = m_framecount;
	// The application's frames hold one frame each and nothing more.
	m_capturebufferbytes = m_framebytes > 0 ? m_framebytes : 0;
	return r;
}

int grabiidcusb::on_release_buffer()
{
	const int r = grabimpl::on_release_buffer();
	// The pointer table is this grabber's whoever owns the frames.
	free_pointers();
	m_stateflags &= ~2u;
	m_bufferowner = nullptr;
	return r;
}

void *grabiidcusb::lock_capture_buffer(int index, int &rowbytes)
{
	const int n = m_capturebuffercount;
	rowbytes = m_rawrowbytes;
	int i;
	// A negative index asks for the newest frame. With 4 buffers and 6 frames counted, 5 % 4 picks
	// slot 1; with none counted, -1 % 4 is -1 and the added 4 turns it into slot 3.
	if (index < 0) {
		const int count = m_thread ? m_thread->get_framecount() : 0;
		i = n > 0 ? (((count - 1) % n) + n) % n : -1;
	} else {
		i = n > 0 ? index % n : -1;
	}
	if (i < 0 || !m_capturebuffers)
		return nullptr;
	// The base call's row bytes go into a throwaway, as the caller is to get m_rawrowbytes.
	int bookkeeping = 0;
	grabimpl::lock_capture_buffer(i, bookkeeping);
	rowbytes = m_rawrowbytes;
	return m_capturebuffers[i];
}

void grabiidcusb::unlock_capture_buffer()
{
	grabimpl::unlock_capture_buffer();
}

// Picks the slot as lock_capture_buffer does but makes no base lock call, so grab_unlockdata has
// nothing to undo.
int grabiidcusb::grab_lockdata(void **data, int *rowbytes, int index)
{
	const int n = m_capturebuffercount;
	int i;
	if (index < 0) {
		const int count = m_thread ? m_thread->get_framecount() : 0;
		i = n > 0 ? (((count - 1) % n) + n) % n : -1;
	} else {
		i = n > 0 ? index % n : -1;
	}
	if (!data || !rowbytes || i < 0 || !m_capturebuffers)
		return graberr::notready;
	*data = m_capturebuffers[i];
	*rowbytes = m_rawrowbytes;
	return 1;
}

int grabiidcusb::grab_unlockdata()
{
	return 1;
}

int grabiidcusb::wait_bufferready(int)
{
	return -1;
}

int grabiidcusb::attach_footerbuffer(void **footers, int count, uint32_t kind, int bytes)
{
	return grabimpl::attach_footerbuffer(footers, count, kind, bytes);
}

int grabiidcusb::release_footerbuffer()
{
	return grabimpl::release_footerbuffer();
}

int grabiidcusb::transit_to_capture_ready(int capturing)
{
	const uint32_t target = capturing ? STATE_CAPTURING : STATE_READY;
	uint32_t v = 0;
	if (iidc_regread(0x634, v) >= 0 && (v & 0xC0000000u) == target)
		return 1;
	const int r = iidc_regwrite(0x634, target);
	if (r < 0)
		return r;
	// With this flag the start is confirmed by bit 1 of register 0x11A0 instead of the state bits
	// just written. A failed read in the loop counts as not there yet.
	const bool by11a0 = capturing && (m_var.flags & _var_grabiidcusb::FLAG_READY11A0);
	const uint64_t start = qMisc::tickcount64();
	for (;;) {
		if (by11a0) {
			if (iidc_regread(0x11A0, v) >= 0 && (v & 2))
				return 1;
		} else if (iidc_regread(0x634, v) >= 0 && (v & 0xC0000000u) == target) {
			return 1;
		}
		if (qMisc::tickcount64() - start > 99)
			return graberr::unreach;
		qThreadBulkRead::pause(1);
	}
}

int grabiidcusb::purge_endpoint()
{
	if (!m_usb || !strstr(m_var.busdetail, "PCI\\VEN_1033&DEV_0194"))
		return 1;
	if (m_kind != 2 && !m_fx3)
		return 1;
	if (m_var.purgebyreset)
		return m_usb->reset_interface(7) == 0 ? 1 : graberr::unreach;
	char drop[1024];
	uint32_t got = 0;
	m_usb->bulk_read(drop, sizeof drop, got, 1);
	return 1;
}

int grabiidcusb::flash_preset_regvalue()
{
	// An address or value of 0 means that no write is held back. Both are cleared whatever the
	// write returns, so it is tried once.
	if (!m_var.presetaddress || !m_var.presetvalue)
		return 1;
	const int r = iidc_regwrite(m_var.presetaddress, m_var.presetvalue);
	m_var.presetaddress = 0;
	m_var.presetvalue = 0;
	return r;
}

int grabiidcusb::on_start_capture()
{
	if (!m_thread)
		return graberr::notready;
	int kind = 0;
	int r = iidc_getfgtrigger(kind);
	if (r < 0)
		return r;
	m_var.triggerkind = kind;
	m_var.framesperstart = m_framepercycle;
	int total = 0;
	r = iidc_getdatatotalbytes(total);
	if (r < 0)
		return r;
	// The thread must not run while its buffers change.
	if (m_thread->is_running() && !(m_var.flags & _var_grabiidcusb::FLAG_RESIDENT))
		m_thread->destroy();
	m_thread->attachbuffer(m_capturebuffers, total, m_capturebuffercount, m_capturebufferbytes);
	// iidc_getdatatotalbytes above fills m_var.footerbytes on its first read, so it has to come
	// before this test.
	if (m_var.footerbytes > 0)
		m_thread->footerbuffer(m_footers, m_var.footerbytes, m_footercount, m_footerbytes);
	else
		m_thread->footerbuffer(nullptr, 0, 0, 0);
	m_thread->set_param(&m_var);
	m_thread->set_callback(m_callbackobj);

	purge_endpoint();
	const int base = grabimpl::on_start_capture();
	if (base < 0)
		return base;
	m_var.stoprequest = 0;
	transit_to_capture_ready(1);
	// From here on the cached getters may answer from m_var.
	m_var.capturing = 1;
	if (m_var.capturemode == 3 || m_var.capturemode == 4)
		flash_preset_regvalue();
	if (!m_thread->is_running())
		m_thread->create();
	m_thread->on_resume_capture();
	return base;
}

int grabiidcusb::on_terminate_capturethread()
{
	if (!m_thread)
		return 1;
	if (!(m_var.flags & _var_grabiidcusb::FLAG_RESIDENT)) {
		m_thread->on_suspend_capture();
		m_thread->_wait_destroyed(5000, 0);
		return 1;
	}
	// For a resident thread the transfers are ended before it is suspended. A failure of that step
	// is returned, but the wait still takes place.
	int first;
	if (m_var.flags & _var_grabiidcusb::FLAG_EMPTYFAILS)
		first = transit_to_capture_ready(0);
	else
		first = map_regerror(m_usb ? m_usb->cancel_async() : LIBUSBERR_NODEVICE);
	m_thread->on_suspend_capture();
	m_thread->_wait_destroyed(5000, 0);
	return first < 0 ? first : 1;
}

int grabiidcusb::on_abort_capture()
{
	m_var.stoprequest = 1;
	on_terminate_capturethread();
	transit_to_capture_ready(0);
	m_var.capturing = 0;
	m_var.stoprequest = 0;
	return grabimpl::on_abort_capture();
}

int grabiidcusb::on_close(int force)
{
	// The thread writes into the buffers the close frees: it ends first,
	// resident or not.
	if (m_thread) {
		m_var.stoprequest = 1;
		m_thread->destroy();
		m_var.stoprequest = 0;
	}
	m_var.capturing = 0;
	const int r = grabimpl::on_close(force);
	free_pointers();
	return r;
}

int grabiidcusb::wait_idle()
{
	if (is_busy() && m_var.capturemode != 0) {
		// Bit 31 is set in the capturing state and clear in the ready state, so its fall means
		// that the camera has stopped.
		for (int i = 0; i < 100; i++) {
			uint32_t v = 0;
			if (iidc_regread(0x634, v) >= 0 && !(v & 0x80000000u))
				return 1;
			qThreadBulkRead::pause(1);
		}
		return graberr::timeout;
	}
	return grabimpl::wait_idle();
}
