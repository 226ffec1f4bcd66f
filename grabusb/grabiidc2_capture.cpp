// Capture of grabiidc2: the stream geometry read from the camera's streaming
// registers, the capture buffers (each holding a whole payload, and the
// padding of the transfer schedule the host wrote), the data buffers for
// vendor user-data blocks, start and stop around the streaming thread, and
// the buffer access of the copy path.
#include "grabiidc2.h"

#include <limits.h>
#include <string.h>

#include <new>

#include "LIBUSB.h"
#include "framebuffer.h"
#include "grabiidc_callback.h"
#include "qThreadStreaming.h"

namespace {

int32_t clamp32(int64_t v)
{
	return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

bool is_snap(int mode)
{
	return ((mode >> 8) & 0xF) == 1;
}

// Index of the last filled buffer of a ring of `count`, or -1 before the
// first.
int last_filled(int counter, int count)
{
	if (count <= 0 || counter <= 0)
		return -1;
	return (counter - 1) % count;
}

} // namespace

void grabiidc2::free_tables()
{
	delete[] m_capturebuffers;
	m_capturebuffers = nullptr;
	m_capturebuffercount = 0;
	m_capturebytes = 0;
	delete[] m_databuffers;
	m_databuffers = nullptr;
	m_databuffercount = 0;
}

int grabiidc2::iidc_precapture(int mode)
{
	m_record.capturemode = mode;
	return 1;
}

// The largest payload transfer the host asks for.
constexpr uint32_t U3V_MAXTRANSFER = 1u << 20;

void grabiidc2::setup_hoststreamsizes(uint64_t payload, uint32_t info, uint32_t leader, uint32_t trailer)
{
	uint32_t v[6] = {};
	// Maximum leader, payload transfer size and count, final transfers
	// 1 and 2, maximum trailer: the camera leaves them to the host.
	for (int i = 0; i < 5; i++)
		if (!read32(m_sirm + 0x18 + 4 * (uint64_t)i, v[i]))
			return;
	if (!read32(m_sirm + 0x2C, v[5]))
		return;
	const bool unset = v[1] == 0 && v[2] == 0 && v[3] == 0 && v[4] == 0;
	const bool ours = (m_hostsizes[0] | m_hostsizes[1] | m_hostsizes[2] | m_hostsizes[3]) != 0 &&
			  memcmp(v + 1, m_hostsizes, sizeof m_hostsizes) == 0;
	// Sizes are multiples of the camera's alignment (a power of two it
	// names; a name past 1 MiB is taken as 1 MiB).
	const uint32_t shift = (info >> 24) & 0xFF;
	const uint64_t align = (uint64_t)1 << (shift < 20 ? shift : 20);
	auto down = [align](uint64_t x) { return x / align * align; };
	auto up = [align](uint64_t x) { return (x + align - 1) / align * align; };
	if (payload > INT32_MAX)
		payload = INT32_MAX;
	const uint64_t size = down(payload < U3V_MAXTRANSFER ? payload : U3V_MAXTRANSFER);
	const uint64_t count = size ? payload / size : 0;
	const uint64_t rest = payload - size * count;
	const uint64_t final1 = down(rest);
	const uint64_t final2 = rest > final1 ? align : 0;
	// Transfer sizes the camera set itself stay; the leader and trailer
	// maxima are the host's whenever the camera left them 0.
	const bool transfers = payload != 0 && (unset || ours);
	const uint32_t want[6] = { v[0] ? v[0] : (uint32_t)up(leader), transfers ? (uint32_t)size : v[1],
				   transfers ? (uint32_t)count : v[2], transfers ? (uint32_t)final1 : v[3],
				   transfers ? (uint32_t)final2 : v[4], v[5] ? v[5] : (uint32_t)up(trailer) };
	for (int i = 0; i < 6; i++) {
		const uint64_t address = m_sirm + (i < 5 ? 0x18 + 4 * (uint64_t)i : 0x2C);
		if (want[i] != v[i])
			write32(address, want[i]);
	}
	if (transfers)
		memcpy(m_hostsizes, want + 1, sizeof m_hostsizes);
}

int grabiidc2::setup_streaminfo()
{
	uint32_t v = 0;
	uint32_t info = 0;
	read32(m_sirm + 0x00, info);
	uint32_t leader = 0, trailer = 0;
	if (read32(m_sirm + 0x10, v)) {
		m_record.leaderbytes = clamp32(v);
		leader = v;
	}
	read32(m_sirm + 0x14, trailer);
	uint64_t payload = 0;
	if (u3v_read_packet(m_sirm + 0x08, &payload, 8, nullptr, -1, 0))
		m_payloadsize = payload;
	m_record.payloadbytes = clamp32((int64_t)(m_payloadsize > INT32_MAX ? INT32_MAX : m_payloadsize));
	// A camera that requires a leader frames its payloads: the host
	// sizes the transfers before the stream is enabled.
	const bool framed = leader > 0;
	m_record.u3vleaderbytes = framed ? clamp32(leader) : 0;
	m_record.u3vtrailerbytes = framed ? clamp32(trailer) : 0;
	if (framed)
		setup_hoststreamsizes(m_payloadsize, info, leader, trailer);
	read32(m_sirm + 0x18, v);
	uint32_t size = 0, count = 0, final1 = 0, final2 = 0;
	m_record.payloadtransferbytes = 0;
	m_record.payloadtransfercount = 0;
	m_schedulepadding = 0;
	const bool sizes = read32(m_sirm + 0x1C, size) && read32(m_sirm + 0x20, count);
	if (sizes) {
		// Two 32-bit camera values: their product needs 64 bits
		// unsigned.
		const uint64_t product = (uint64_t)size * count;
		m_record.transferbytes = product > INT32_MAX ? INT32_MAX : (int32_t)product;
		m_record.payloadtransferbytes = clamp32(size);
		m_record.payloadtransfercount = clamp32(count);
	}
	const bool finals = read32(m_sirm + 0x24, final1) && read32(m_sirm + 0x28, final2);
	if (finals) {
		m_record.finaltransfer1bytes = clamp32(final1);
		m_record.finaltransfer2bytes = clamp32(final2);
	}
	// The schedule this host wrote ends on a multiple of the alignment,
	// past the payload (by less than one transfer): the buffers take it
	// whole. A schedule of the camera's own is read only as far as the
	// buffers go.
	const uint32_t ours[4] = { size, count, final1, final2 };
	if (framed && sizes && finals && (size | count | final1 | final2) != 0 &&
	    memcmp(ours, m_hostsizes, sizeof ours) == 0) {
		const uint64_t schedule = (uint64_t)size * count + final1 + final2;
		if (schedule > m_payloadsize && schedule - m_payloadsize <= U3V_MAXTRANSFER)
			m_schedulepadding = (uint32_t)(schedule - m_payloadsize);
	}

	// The payload size is read as 64 bits and used as 32.
	const int64_t payloadsize = (uint32_t)m_payloadsize;
	if ((int64_t)m_framebytes > payloadsize) {
		m_record.framespertransfer = 1;
		m_record.footerbytes = 0;
	} else {
		const int64_t pitch = m_bundlerowbytes > 0 ? m_bundlerowbytes : m_rawrowbytes;
		const int64_t rows = m_bundlelines > 0 ? m_bundlelines : m_height;
		// A frame without rows counts as one image per payload.
		const int64_t frames = pitch * rows > 0 ? m_framebytes / (pitch * rows) : 1;
		m_record.framespertransfer = frames > 0 ? clamp32(frames) : 1;
		m_record.headerbytes = clamp32((uint32_t)get_headersize());
		m_record.footerbytes = clamp32(payloadsize - m_framebytes - m_record.headerbytes);
	}
	// The trailer of a framed stream arrives apart from the payload and is
	// no footer of it.
	if (read32(m_sirm + 0x14, v))
		m_record.trailerbytes = framed ? 0 : clamp32(v);
	read32(m_sirm + 0x2C, v);
	return 1;
}

int grabiidc2::on_prepare_buffer()
{
	m_stateflags &= ~1u;
	setup_streaminfo();
	const int64_t base = (int64_t)m_framebytes / (m_buffersplit > 0 ? m_buffersplit : 1);
	int64_t bytes;
	if (m_bundlerowbytes > 0)
		bytes = base + (int64_t)m_bundlegap * m_record.framespertransfer;
	else
		bytes = base + m_record.headerbytes + (m_record.footerbytes > 0 ? m_record.footerbytes : m_record.trailerbytes);
	bytes += m_schedulepadding;
	free_tables();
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
	m_capturebytes = (uint32_t)bytes;
	return 1;
}

int grabiidc2::on_attach_buffer(void **frames)
{
	setup_streaminfo();
	// An application's frame holds one image and nothing more: a camera
	// that starts every payload with its vendor header would have the
	// image read in behind it, past the frame's end, and no frame could be
	// handed on. Such a stream is captured into the grabber's own buffers.
	if (m_record.headerbytes > 0)
		return graberr::notsupport;
	m_stateflags |= 1;
	const int r = grabimpl::on_attach_buffer(frames);
	if (r < 0)
		return r;
	delete[] m_capturebuffers;
	m_capturebuffers = new (std::nothrow) void *[m_framecount > 0 ? m_framecount.load() : 1];
	if (!m_capturebuffers) {
		m_capturebuffercount = 0;
		return graberr::nomemory;
	}
	for (int i = 0; i < m_framecount; i++)
		m_capturebuffers[i] = frames[i];
	m_capturebuffercount = m_framecount;
	// The application's frames hold one frame each and nothing more.
	m_capturebytes = m_framebytes > 0 ? (uint32_t)m_framebytes : 0;
	return r;
}

int grabiidc2::on_release_buffer()
{
	const int r = grabimpl::on_release_buffer();
	delete[] m_capturebuffers;
	m_capturebuffers = nullptr;
	m_capturebuffercount = 0;
	m_capturebytes = 0;
	return r;
}

int grabiidc2::on_prepare_databuffer()
{
	grabimpl::on_prepare_databuffer();
	delete[] m_databuffers;
	m_databuffers = nullptr;
	m_databuffercount = 0;
	if (m_dataitembytes <= 0 || m_datacount <= 0)
		return graberr::nomemory;
	m_databuffer->alloc(m_dataitembytes, m_datacount, 0, 0, 0);
	if (m_databuffer->is_empty())
		return graberr::nomemory;
	m_databuffers = new (std::nothrow) void *[m_datacount];
	if (!m_databuffers) {
		m_databuffer->free();
		return graberr::nomemory;
	}
	for (int i = 0; i < m_datacount; i++) {
		m_databuffers[i] = m_databuffer->lock(i);
		m_databuffer->unlock();
		if (m_databuffers[i])
			memset(m_databuffers[i], 0, (size_t)m_dataitembytes);
	}
	m_databuffercount = m_datacount;
	return 1;
}

int grabiidc2::on_release_databuffer()
{
	const int r = grabimpl::on_release_databuffer();
	delete[] m_databuffers;
	m_databuffers = nullptr;
	m_databuffercount = 0;
	return r;
}

int grabiidc2::on_close(int force)
{
	// The thread writes into the buffers the close frees: it ends first.
	m_thread->destroy();
	if (m_acquiring) {
		m_acquiring = 0;
		setup_acquisitionstop();
	}
	const int r = grabimpl::on_close(force);
	free_tables();
	return r;
}

int grabiidc2::on_start_capture()
{
	m_record.framelimit = is_snap(m_record.capturemode) ? m_framepercycle : -1;
	m_thread->set_callback(m_callbackobj);
	m_thread->attachframebuffer(m_capturebuffers, m_capturebuffercount, m_capturebytes, m_footers, m_footercount,
				    m_footerbytes);
	m_thread->attachdatabuffer(m_databuffers, m_databuffercount, m_dataitembytes);
	const int r = grabimpl::on_start_capture();
	if (r < 0)
		return r;
	setup_acquisitionstart();
	m_acquiring = 1;
	m_thread->create();
	m_thread->wait_captureready(5000);
	return r;
}

int grabiidc2::on_abort_capture()
{
	// A snap whose last frame the camera module already took has nothing
	// left to wait for.
	if (!(is_snap(m_record.capturemode) && m_lastconfirmedframe + 1 >= m_framepercycle))
		wait_streamingend(5000);
	// The camera is stopped only when it was started: the hook also runs
	// for a start that failed before the camera was told to acquire.
	if (m_acquiring) {
		m_acquiring = 0;
		setup_acquisitionstop();
	}
	return grabimpl::on_abort_capture();
}

int grabiidc2::wait_streamingend(int ms)
{
	return m_thread->wait_aborted(ms);
}

int grabiidc2::idle()
{
	m_thread->idle();
	return grabimpl::idle();
}

int grabiidc2::wait_idle()
{
	return grabimpl::wait_idle();
}

int grabiidc2::wait_bufferready(int)
{
	return -1;
}

int grabiidc2::get_allocated_framecount()
{
	return m_capturebuffercount;
}

int grabiidc2::read_stream(char *buffer, uint32_t bytes, uint32_t &got, int timeout, int *error)
{
	got = 0;
	const int r = m_usb ? m_usb->bulk_read(buffer, bytes, got, timeout) : LIBUSBERR_NODEVICE;
	if (error)
		*error = r;
	return r == 0 ? 1 : 0;
}

void *grabiidc2::lock_capture_buffer(int index, int &rowbytes)
{
	const int n = m_capturebuffercount;
	const int i = index < 0 ? last_filled(m_thread->get_framecounter(), n) : n > 0 ? index % n : -1;
	rowbytes = m_rawrowbytes;
	if (i < 0 || !m_capturebuffers)
		return nullptr;
	int bookkeeping = 0;
	grabimpl::lock_capture_buffer(i, bookkeeping);
	rowbytes = m_rawrowbytes;
	// The frame behind the vendor header must lie inside the buffer.
	const int64_t header = m_record.headerbytes > 0 ? m_record.headerbytes : 0;
	if (!m_capturebuffers[i] || header + m_framebytes > (int64_t)m_capturebytes) {
		grabimpl::unlock_capture_buffer();
		return nullptr;
	}
	return static_cast<char *>(m_capturebuffers[i]) + header;
}

void grabiidc2::unlock_capture_buffer()
{
	grabimpl::unlock_capture_buffer();
}

void *grabiidc2::lock_capture_databuffer(int index, int &itembytes)
{
	const int n = m_databuffercount;
	const int i = index < 0 ? last_filled(m_thread->get_datacounter(), n) : n > 0 ? index % n : -1;
	itembytes = 0;
	if (i < 0 || !m_databuffers)
		return nullptr;
	int bookkeeping = 0;
	grabimpl::lock_capture_databuffer(i, bookkeeping);
	const char *item = static_cast<const char *>(m_databuffers[i]);
	if (!item) {
		grabimpl::unlock_capture_databuffer();
		return nullptr;
	}
	// The block's own total length, as far as the item holds it.
	uint32_t total = 0;
	if (m_dataitembytes >= 16)
		memcpy(&total, item + 12, 4);
	itembytes = total > (uint32_t)m_dataitembytes ? m_dataitembytes : (int)total;
	return m_databuffers[i];
}

void grabiidc2::unlock_capture_databuffer()
{
	grabimpl::unlock_capture_databuffer();
}

int grabiidc2::grab_lockdata(void **data, int *rowbytes, int index)
{
	const int n = m_capturebuffercount;
	const int i = index < 0 ? last_filled(m_thread->get_framecounter(), n) : n > 0 ? index % n : -1;
	if (!data || !rowbytes || i < 0 || !m_capturebuffers)
		return graberr::notready;
	*data = m_capturebuffers[i];
	*rowbytes = m_rawrowbytes;
	return 1;
}

int grabiidc2::grab_unlockdata()
{
	return 1;
}
