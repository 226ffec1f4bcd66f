// The streaming thread's loop, its two transfer forms (plain payloads, and
// payloads led by the camera's vendor header), stream recovery, frame
// indexes and footer copies. Every length the camera supplies (block totals,
// footer places, footer sizes) is checked against the buffer it touches.
#include "qThreadStreaming.h"

#include <string.h>
#include <time.h>

#include "LIBUSB.h"
#include "grabiidc2.h"
#include "grabiidc_callback.h"
#include "qMisc.h"

namespace {

// Bytes the first read of a header-led block asks for.
constexpr uint32_t HEADER_FIRSTREAD = 1024;
// The part of the vendor header the thread keeps.
constexpr uint32_t HEADER_COPY = 64;
// Leader and trailer of a framed stream: prefixes, and the most the thread
// takes of each.
constexpr uint32_t U3V_LEADER = 0x4C563355;	// "U3VL"
constexpr uint32_t U3V_TRAILER = 0x54563355;	// "U3VT"
constexpr uint32_t FRAMING_MAX = 1024;
// A read that ends inside a packet the camera sends whole overflows: a
// transfer the buffer cannot hold goes straight in only up to a multiple of
// the largest bulk packet (every smaller one divides it), its rest through
// the spill.
constexpr uint32_t PACKET_MAX = 1024;
constexpr uint32_t SPILL_BYTES = 64 * 1024;

uint32_t load32(const char *p)
{
	uint32_t v;
	memcpy(&v, p, 4);
	return v;
}

unsigned load16(const char *p)
{
	return (unsigned)(uint8_t)p[0] | (unsigned)(uint8_t)p[1] << 8;
}

// Sets the end marks however the loop is left.
class capture_end
{
public:
	capture_end(syncEvent &ready, syncEvent &aborted) : m_ready(ready), m_aborted(aborted) {}
	~capture_end()
	{
		m_ready.resetevent();
		m_aborted.setevent();
	}
	capture_end(const capture_end &) = delete;
	capture_end &operator=(const capture_end &) = delete;

private:
	syncEvent &m_ready;
	syncEvent &m_aborted;
};

} // namespace

qThreadStreaming::qThreadStreaming(grabiidc2 *owner)
	: qThread(0), m_owner(owner), m_callback(nullptr), m_frames(nullptr), m_framecount(0), m_capacity(0),
	  m_footers(nullptr), m_footercount(0), m_footerentrybytes(0), m_items(nullptr), m_itemcount(0),
	  m_itembytes(0), m_framecounter(0), m_datacounter(0), m_lastblockid(-1), m_lostframes(0), m_readyframes(0), m_lastframeindex(-1), m_stop(1),
	  m_streamflags(0), m_readsize(0), m_blockbytes(0), m_spill(SPILL_BYTES)
{
	m_captureready.use_manualreset(1);
	m_captureready.create();
	m_aborted.use_manualreset(1);
	m_aborted.create();
	// Nothing runs: a stop finds nothing to wait for.
	m_aborted.setevent();
}

qThreadStreaming::~qThreadStreaming()
{
	destroy();
}

void qThreadStreaming::pause(int ms)
{
	timespec t;
	t.tv_sec = ms / 1000;
	t.tv_nsec = (long)(ms % 1000) * 1000000L;
	while (nanosleep(&t, &t) != 0) {
	}
}

int qThreadStreaming::create()
{
	destroy();
	m_captureready.resetevent();
	m_aborted.resetevent();
	const int mode = m_owner->get_capturerecord().capturemode;
	m_streamflags = ((mode & 0xFF) == 2 ? STREAM_IMAGEBUFFER : 0) | (((mode >> 12) & 0xF) == 1 ? STREAM_FRAMEINDEX : 0);
	m_framecounter = 0;
	m_readyframes = 0;
	m_lastframeindex = -1;
	m_datacounter = 0;
	m_lastblockid = -1;
	m_lostframes = 0;
	m_stop = 0;
	if (!qThread::create()) {
		m_stop = 1;
		m_aborted.setevent();
		return 0;
	}
	return 1;
}

int qThreadStreaming::destroy(int unused)
{
	// Cooperative: the flag ends the loop at its next check, then the join.
	m_stop = 1;
	return qThread::destroy(unused);
}

int qThreadStreaming::idle()
{
	m_stop = 1;
	return 1;
}

int qThreadStreaming::wait_captureready(int ms)
{
	return m_captureready.wait(ms) == SYNC_WAIT_OBJECT_0 ? 1 : 0;
}

int qThreadStreaming::wait_aborted(int ms)
{
	return m_aborted.wait(ms) == SYNC_WAIT_OBJECT_0 ? 1 : 0;
}

void qThreadStreaming::attachframebuffer(void **frames, int count, uint32_t capacity, void **footers,
					 int footercount, int footerbytes)
{
	m_frames = reinterpret_cast<char **>(frames);
	m_framecount = frames ? count : 0;
	m_capacity = capacity;
	m_footers = footers;
	m_footercount = footers ? footercount : 0;
	m_footerentrybytes = footerbytes;
}

void qThreadStreaming::attachdatabuffer(void **items, int count, int itembytes)
{
	m_items = items;
	m_itemcount = items ? count : 0;
	m_itembytes = itembytes;
}

int qThreadStreaming::main()
{
	capture();
	return 0;
}

int qThreadStreaming::on_wait_transferready()
{
	if (m_readyframes >= 1)
		return 1;
	for (;;) {
		if (m_stop.load())
			return 0;
		const int n = m_owner->get_buffered_framecount();
		if (n < 0)
			return 0;
		if (n > 0) {
			m_readyframes = n;
			return 1;
		}
		pause(1);
	}
}

int qThreadStreaming::footer_length() const
{
	const U3V_CAPTURERECORD &rec = m_owner->get_capturerecord();
	return rec.footerbytes > 0 ? rec.footerbytes : rec.trailerbytes;
}

int qThreadStreaming::get_frameindex_from_footer(const char *buffer, uint32_t bytes) const
{
	const U3V_CAPTURERECORD &rec = m_owner->get_capturerecord();
	const int64_t length = footer_length();
	if (length <= 0)
		return -1;
	const int64_t b = rec.framespertransfer;
	int64_t start;
	if (b > 1)
		start = (rec.headerbytes > 0 ? rec.headerbytes / b : 0) + ((int64_t)bytes - rec.headerbytes - length) / b;
	else
		start = (int64_t)bytes - length;
	// Nine words from the footer's start, all inside what was read.
	if (start < 0 || start + 18 > (int64_t)bytes)
		return -1;
	const char *f = buffer + start;
	const unsigned w0 = load16(f), w1 = load16(f + 2), w2 = load16(f + 4), w3 = load16(f + 6);
	if (w0 == 0x0000 && w1 == 0xFFFF && w2 == 0x0000 && w3 == 0xFFFF)
		return (int)((unsigned)(uint8_t)f[12] << 8 | (uint8_t)f[13]);
	if (w0 == 0xFFFF && w1 == 0x0000 && w2 == 0xFFFF && w3 == 0x0000)
		return (int)load16(f + 16);
	return -1;
}

void qThreadStreaming::copy_footerblock(const char *buffer, int first, uint32_t bytes)
{
	const U3V_CAPTURERECORD &rec = m_owner->get_capturerecord();
	const int64_t length = footer_length();
	const int64_t b = rec.framespertransfer;
	if (b <= 0 || length <= 0 || !m_footers || m_footercount <= 0 || m_footerentrybytes <= 0)
		return;
	// Each footer goes whole into its entry, or as much as the entry holds.
	const int64_t n = length < m_footerentrybytes ? length : m_footerentrybytes;
	if (b == 1) {
		const int64_t start = (int64_t)bytes - length;
		void *dst = m_footers[(first % m_footercount + m_footercount) % m_footercount];
		if (dst && start >= 0 && start + n <= (int64_t)bytes)
			memcpy(dst, buffer + start, (size_t)n);
		return;
	}
	const int64_t image = (int64_t)bytes - rec.headerbytes - length;
	const int64_t imageshare = image > 0 ? image / b : 0;
	const int64_t headershare = rec.headerbytes > 0 ? rec.headerbytes / b : 0;
	const int64_t footershare = length / b;
	for (int64_t k = 0; k < b; k++) {
		const int64_t start = imageshare + headershare + k * (imageshare + headershare + footershare);
		const int64_t slot = (((int64_t)first * b + k) % m_footercount + m_footercount) % m_footercount;
		void *dst = m_footers[slot];
		if (dst && start >= 0 && start + n <= (int64_t)bytes)
			memcpy(dst, buffer + start, (size_t)n);
	}
}

bool qThreadStreaming::is_leader(const char *p, uint32_t got)
{
	return got >= 16 && got <= FRAMING_MAX && load32(p) == U3V_LEADER && load16(p + 6) == got;
}

bool qThreadStreaming::is_trailer(const char *p, uint32_t got, uint64_t blockid)
{
	if (got < 16 || got > FRAMING_MAX || load32(p) != U3V_TRAILER || load16(p + 6) != got)
		return false;
	uint64_t id;
	memcpy(&id, p + 8, 8);
	return id == blockid;
}

void qThreadStreaming::lost_frame()
{
	m_lostframes++;
	if (m_callback)
		m_callback->on_lost_frame();
}

int qThreadStreaming::read_transfer(char *buffer, uint32_t ask, uint32_t &got, int timeout)
{
	got = 0;
	for (;;) {
		uint32_t n = 0;
		// A read shorter than the transport's request ends the
		// transfer (requests are bounded by the largest bulk read).
		uint32_t want = ask - got;
		if (LIBUSB::g_max_bulksize > 0 && want > (uint32_t)LIBUSB::g_max_bulksize)
			want = (uint32_t)LIBUSB::g_max_bulksize;
		if (!m_owner->read_stream(buffer + got, ask - got, n, timeout))
			return 0;
		got += n;
		if (got >= ask || n < want || n == 0)
			return 1;
	}
}

int qThreadStreaming::read_planned(char *buffer, uint32_t room, uint32_t planned, uint32_t &got, uint32_t &kept,
				   const char *&head, int timeout)
{
	got = 0;
	kept = 0;
	head = buffer;
	if (planned <= room) {
		if (!read_transfer(buffer, planned, got, timeout))
			return 0;
		kept = got;
		return 1;
	}
	const uint32_t direct = room / PACKET_MAX * PACKET_MAX;
	if (direct > 0) {
		if (!read_transfer(buffer, direct, got, timeout))
			return 0;
		kept = got;
		if (got < direct)
			return 1;
	} else {
		head = m_spill.data();
	}
	while (got < planned) {
		if (m_stop.load())
			return 0;
		const uint32_t ask = planned - got < SPILL_BYTES ? planned - got : SPILL_BYTES;
		uint32_t n = 0;
		if (!read_transfer(m_spill.data(), ask, n, timeout))
			return 0;
		const uint32_t keep = n < room - kept ? n : room - kept;
		if (keep)
			memcpy(buffer + kept, m_spill.data(), keep);
		kept += keep;
		got += n;
		if (n < ask)
			break;
	}
	return 1;
}

int qThreadStreaming::framedtransfer(char *buffer, uint32_t size, const char *leader, uint32_t leaderbytes,
				     int timeout, uint32_t &valid)
{
	const U3V_CAPTURERECORD &rec = m_owner->get_capturerecord();
	uint64_t blockid;
	memcpy(&blockid, leader + 8, 8);
	(void)leaderbytes;
	// The transfer schedule the host wrote: count transfers of the
	// transfer size, then final transfers 1 and 2. Each is read as
	// planned, whatever of it the buffer holds: a camera may pad the one
	// that ends the payload to its size.
	const int64_t count = rec.payloadtransferbytes > 0 && rec.payloadtransfercount > 0 ? rec.payloadtransfercount : 0;
	const int64_t transfers = count + 2;
	uint32_t filled = 0;
	char trailer[FRAMING_MAX];
	for (int64_t t = 0; t < transfers && filled < size; t++) {
		const int64_t planned = t < count ? rec.payloadtransferbytes
				      : t == count ? rec.finaltransfer1bytes : rec.finaltransfer2bytes;
		if (planned <= 0)
			continue;
		uint32_t got = 0, kept = 0;
		const char *head = nullptr;
		if (!read_planned(buffer + filled, size - filled, (uint32_t)planned, got, kept, head, timeout))
			return -1;
		// The camera ended the payload early: its trailer came in
		// place of a payload transfer.
		if (is_trailer(head, got, blockid)) {
			memcpy(trailer, head, got);
			return endblock(trailer, got, blockid, filled, size, valid);
		}
		filled += kept;
		if (got < (uint32_t)planned)
			break;
	}
	// The trailer, after at most a few transfers the buffer had no room
	// for (read into the trailer's place and let go).
	for (int extra = 0; extra < 4; extra++) {
		uint32_t got = 0;
		if (!read_transfer(trailer, FRAMING_MAX, got, timeout))
			return -1;
		if (is_trailer(trailer, got, blockid))
			return endblock(trailer, got, blockid, filled, size, valid);
	}
	return -1;
}

int qThreadStreaming::endblock(const char *trailer, uint32_t got, uint64_t blockid, uint32_t filled, uint32_t size,
			       uint32_t &valid)
{
	const U3V_CAPTURERECORD &rec = m_owner->get_capturerecord();
	uint64_t reported = 0;
	if (got >= 28)
		memcpy(&reported, trailer + 20, 8);
	const unsigned status = load16(trailer + 16);
	valid = reported < filled ? (uint32_t)reported : filled;
	// A failed payload, or one short of the image, is a lost frame.
	const uint64_t image = rec.payloadbytes > 0 && (uint32_t)rec.payloadbytes < size ? (uint32_t)rec.payloadbytes : size;
	if (status != 0 || got < 28 || reported < image || reported > filled)
		return TRANSFER_DROPPED;
	m_lastblockid = (int64_t)blockid;
	return TRANSFER_DONE;
}

// After a failed or empty read: pace the retry by the time the read took,
// recover the stream and wait for the camera again. `recovered` marks an
// image-buffer recovery in frame-index mode.
int qThreadStreaming::recover(int &attempt, uint64_t start, bool &recovered)
{
	if (m_stop.load())
		return 0;
	const uint64_t took = qMisc::tickcount64() - start;
	if (took < 100)
		pause((int)took);
	if (!m_owner->on_resume_streaming(++attempt))
		return 0;
	if (!(m_streamflags & STREAM_IMAGEBUFFER)) {
		m_readyframes = 0;
		return on_wait_transferready();
	}
	if (m_streamflags & STREAM_FRAMEINDEX) {
		recovered = true;
		return 1;
	}
	return m_owner->wait_transferready(m_stop);
}

int qThreadStreaming::bulktransfer(char *buffer, uint32_t size, int timeout)
{
	uint32_t count = 0;
	int attempt = 0;
	bool recovered = false;
	for (;;) {
		uint32_t got = 0;
		int error = 0;
		bool framed = false;
		const uint64_t start = qMisc::tickcount64();
		if (m_owner->read_stream(buffer + count, size - count, got, timeout, &error) && got > 0) {
			// A block the camera frames begins with its leader.
			if (count == 0 && is_leader(buffer, got)) {
				char leader[FRAMING_MAX];
				memcpy(leader, buffer, got);
				uint32_t valid = 0;
				const int r = framedtransfer(buffer, size, leader, got, timeout, valid);
				if (r == TRANSFER_DROPPED)
					return r;
				if (r < 0) {
					if (!recover(attempt, start, recovered))
						return TRANSFER_FAILED;
					continue;
				}
				got = valid;
				framed = true;
			}
			count += got;
			if (count < size && !framed)
				continue;
			// A framed block's footers end where its valid payload
			// does, before any padding.
			m_blockbytes = count;
			if (!(m_streamflags & STREAM_FRAMEINDEX) || footer_length() <= 0)
				return TRANSFER_DONE;
			const int index = get_frameindex_from_footer(buffer, count);
			if (!recovered) {
				if (index >= 0)
					m_lastframeindex = index;
				return TRANSFER_DONE;
			}
			if (m_lastframeindex >= 0 ? index != m_lastframeindex : index == 0) {
				m_lastframeindex = index;
				return TRANSFER_DONE;
			}
			// The frame before the failure came again: ask for the next.
			if (!m_owner->wait_transferready(m_stop))
				return TRANSFER_FAILED;
			count = 0;
			continue;
		}
		// Reads without a time-out of their own come in slices: an empty
		// slice before the frame began is no error.
		if (m_owner->is_nowait() && count == 0 && error == LIBUSBERR_TIMEOUT && !m_stop.load())
			continue;
		if (!recover(attempt, start, recovered))
			return TRANSFER_FAILED;
		count = 0;
	}
}

int qThreadStreaming::bulktransfer(char *buffer, uint32_t size, char *header, int timeout)
{
	const U3V_CAPTURERECORD &rec = m_owner->get_capturerecord();
	uint32_t count = 0;
	uint32_t total = 0;
	int attempt = 0;
	bool recovered = false;
	bool whole = false;
	for (;;) {
		uint32_t ask = count == 0 ? (whole || size < HEADER_FIRSTREAD ? size : HEADER_FIRSTREAD) : total - count;
		uint32_t got = 0;
		int error = 0;
		const uint64_t start = qMisc::tickcount64();
		if (m_owner->read_stream(buffer + count, ask, got, timeout, &error) && got > 0) {
			if (count == 0 && is_leader(buffer, got)) {
				// A framed block: its payload starts with the vendor
				// header, the trailer gives its length.
				char leader[FRAMING_MAX];
				memcpy(leader, buffer, got);
				uint32_t valid = 0;
				const int r = framedtransfer(buffer, size, leader, got, timeout, valid);
				if (r < 0) {
					if (!recover(attempt, start, recovered))
						return TRANSFER_FAILED;
					whole = true;
					continue;
				}
				memset(header, 0, HEADER_COPY);
				uint32_t keep = (uint32_t)rec.headerbytes < HEADER_COPY ? (uint32_t)rec.headerbytes : HEADER_COPY;
				memcpy(header, buffer, valid < keep ? valid : keep);
				if (r == TRANSFER_DROPPED)
					lost_frame();
				m_blockbytes = valid;
				return r;
			}
			if (count == 0) {
				memset(header, 0, HEADER_COPY);
				uint32_t keep = (uint32_t)rec.headerbytes < HEADER_COPY ? (uint32_t)rec.headerbytes : HEADER_COPY;
				memcpy(header, buffer, got < keep ? got : keep);
				// The total must be there and fit the buffer; a block
				// that cannot is left behind (its rest ends at the
				// transfer's short packet).
				if (got < 16)
					return TRANSFER_DROPPED;
				total = load32(buffer + 12);
				if (total < 16 || total > size)
					return TRANSFER_DROPPED;
			}
			count += got;
			if (count >= total) {
				m_blockbytes = m_readsize;
				return TRANSFER_DONE;
			}
			continue;
		}
		if (m_owner->is_nowait() && count == 0 && error == LIBUSBERR_TIMEOUT && !m_stop.load())
			continue;
		if (!recover(attempt, start, recovered))
			return TRANSFER_FAILED;
		count = 0;
		whole = true;
	}
}

int qThreadStreaming::capture()
{
	capture_end end(m_captureready, m_aborted);
	const U3V_CAPTURERECORD &rec = m_owner->get_capturerecord();
	int64_t readsize = (int64_t)rec.transferbytes + rec.finaltransfer1bytes + rec.finaltransfer2bytes;
	if (rec.footerbytes == 0)
		readsize += rec.trailerbytes;
	// A read never goes past the capture buffer, whatever the camera says.
	if (readsize > (int64_t)m_capacity)
		readsize = m_capacity;
	m_readsize = readsize > 0 ? (uint32_t)readsize : 0;
	m_blockbytes = m_readsize;
	m_captureready.setevent();
	if (m_readsize == 0 || !m_frames || m_framecount <= 0)
		return 0;

	const bool nowait = m_owner->is_nowait() != 0;
	// Without a wait for the camera the reads wait themselves, in slices of
	// the transport's time-out so that a stop is seen.
	const int timeout = nowait ? m_owner->get_transport()->get_timeout() : 100;
	char header[HEADER_COPY];
	for (;;) {
		if (!nowait) {
			const int ok = (m_streamflags & STREAM_IMAGEBUFFER) ? m_owner->wait_transferready(m_stop)
									  : on_wait_transferready();
			if (!ok)
				break;
		}
		if (m_stop.load())
			break;
		const int counter = m_framecounter.load();
		char *buffer = m_frames[counter % m_framecount];
		if (rec.headerbytes > 0) {
			const int r = bulktransfer(buffer, m_readsize, header, timeout);
			if (r == TRANSFER_FAILED)
				break;
			if (r == TRANSFER_DROPPED)
				continue;
			if (memcmp(header, "USER", 4) == 0) {
				if (m_items && m_itemcount > 0 && m_itembytes > 0) {
					// The block as the camera sized it, as far as the
					// item holds it.
					uint32_t n = load32(header + 12);
					if (n > m_readsize)
						n = m_readsize;
					if (n > (uint32_t)m_itembytes)
						n = (uint32_t)m_itembytes;
					const int data = m_datacounter.load();
					memcpy(m_items[data % m_itemcount], buffer, n);
					if (m_callback)
						m_callback->on_databuffer_ready(data);
					m_datacounter = data + 1 < 0 ? 0 : data + 1;
				}
				continue;
			}
		} else {
			const int r = bulktransfer(buffer, m_readsize, timeout);
			if (r == TRANSFER_FAILED)
				break;
			if (r == TRANSFER_DROPPED) {
				// The camera reported the frame failed or short.
				lost_frame();
				m_readyframes--;
				continue;
			}
		}
		if (rec.framelimit > 0 && counter + 1 >= rec.framelimit)
			m_stop = 1;
		if (rec.footerbytes > 0 || (rec.footerbytes == 0 && rec.trailerbytes != 0))
			copy_footerblock(buffer, m_footercount > 0 ? counter % m_footercount : 0, m_blockbytes);
		if (m_callback) {
			m_callback->on_vvalid_end();
			m_callback->on_buffer_ready(counter);
		}
		m_framecounter = counter + 1 < 0 ? 0 : counter + 1;
		m_readyframes--;
	}
	return 0;
}
