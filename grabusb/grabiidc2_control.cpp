// The USB3 Vision control channel of grabiidc2: GenCP READMEM and WRITEMEM
// packets with three attempts and the control recovery, the bootstrap
// registers read at set-up, the IIDC2 register entry points, acquisition
// control, the alive check and the old interface's register parameters.
#include "grabiidc2.h"

#include <string.h>

#include <new>

#include "LIBUSB.h"
#include "grabiidc_callback.h"
#include "grabusb_idstring.h"
#include "qMisc.h"
#include "qThreadStreaming.h"
#include "syncMutex.h"

namespace {

// The request counter every grabber of the process shares; ids wrap at
// 65536.
std::atomic<uint16_t> g_requestid{ 0 };

constexpr uint32_t U3V_PREFIX = 0x43563355;	// "U3VC"
constexpr uint16_t GENCP_REQUESTACK = 0x4000;
constexpr uint16_t GENCP_READMEM = 0x0800;
constexpr uint16_t GENCP_WRITEMEM = 0x0802;
constexpr uint16_t GENCP_READMEMACK = 0x0801;
constexpr uint16_t GENCP_WRITEMEMACK = 0x0803;
constexpr uint16_t GENCP_PENDINGACK = 0x0805;
// Late acknowledges of earlier requests skipped before an acknowledge is
// taken as it comes.
constexpr int ACK_STALEMAX = 8;
// Pending acknowledges hold a request for at most this many of the
// camera's response times, and never longer than PENDING_MAXWAIT ms, unless
// the request names a longer time-out of its own: a camera naming 65,535 ms
// again and again would hold the control channel (and every register
// access of the camera module) for over an hour. How many pending
// acknowledges come within that time is the camera's affair.
constexpr int64_t PENDING_RESPONSES = 4;
constexpr int64_t PENDING_MAXWAIT = 5000;
constexpr uint16_t STATUS_TEMPERATURE = 0x4010;
// Statuses with bit 15 set report that the camera refused the request.
constexpr uint16_t STATUS_ERROR = 0x8000;
// Acknowledge prefix: prefix, status, id, length, request id.
constexpr uint32_t ACK_HEADER = 12;
// The largest transfers the 16-bit GenCP fields can describe.
constexpr uint32_t READMEM_MAX = 0xFFFF;
constexpr uint32_t WRITEMEM_MAX = 0xFFFF - 8;

constexpr int32_t ERR_INVALIDPARAM = (int32_t)0x80000808;
constexpr int32_t ERR_FAILREAD = (int32_t)0x83001002;
constexpr int32_t ERR_FAILWRITE = (int32_t)0x83001003;
constexpr int32_t ERR_TEMPERATURE = (int32_t)0x80000304;

constexpr int32_t PARAM_IO1394WRITE = 0x40108161;
constexpr int32_t PARAM_IO1394READ = (int32_t)0x801081A2;

void put16(char *p, uint16_t v)
{
	memcpy(p, &v, 2);
}

void put32(char *p, uint32_t v)
{
	memcpy(p, &v, 4);
}

void put64(char *p, uint64_t v)
{
	memcpy(p, &v, 8);
}

// Holds the control mutex unless the caller already does.
class ctrl_lock
{
public:
	ctrl_lock(syncMutex *m, int nolock) : m_mutex(nolock ? nullptr : m)
	{
		if (m_mutex)
			m_mutex->lock();
	}
	~ctrl_lock()
	{
		if (m_mutex)
			m_mutex->unlock();
	}
	ctrl_lock(const ctrl_lock &) = delete;
	ctrl_lock &operator=(const ctrl_lock &) = delete;

private:
	syncMutex *m_mutex;
};

} // namespace

grabiidc2::grabiidc2()
	: m_usb(nullptr), m_ctrlmutex(new syncMutex), m_cmdbuf(nullptr), m_cmdbytes(0), m_ackbuf(nullptr),
	  m_ackbytes(0), m_devstate(0), m_lastalive(0), m_flags(0), m_maxresponsetime(0), m_maxcommand(0), m_maxack(0), m_sbrm(0), m_sirm(0),
	  m_iidc2base(0), m_payloadsize(0), m_capturebuffers(nullptr), m_capturebuffercount(0), m_capturebytes(0),
	  m_databuffers(nullptr), m_databuffercount(0), m_acquiring(0), m_callbackobj(nullptr), m_thread(nullptr)
{
	memset(&m_record, 0, sizeof m_record);
	m_cameratype = 18;
	m_callbackobj = new grabiidc2_callback(this);
	m_thread = new qThreadStreaming(this);
	m_ctrlmutex->create();
	// The last alive probe lies far enough back for the first check.
	m_lastalive = qMisc::tickcount64() - 2000;
}

grabiidc2::~grabiidc2()
{
	// The thread ends first: it uses the transport and the callback.
	m_thread->destroy();
	if (m_usb && m_usb->close(0) == 0)
		delete m_usb;
	m_usb = nullptr;
	delete m_callbackobj;
	delete m_thread;
	m_ctrlmutex->destroy();
	delete m_ctrlmutex;
	free_tables();
	delete[] m_cmdbuf;
	delete[] m_ackbuf;
}

int grabiidc2::setup(const tagLIBUSBINFO &info)
{
	m_usb = LIBUSB::new_instance(info);
	return 1;
}

int grabiidc2::setup(LIBUSB *transport)
{
	m_usb = transport;
	return m_usb ? 1 : 0;
}

int grabiidc2::initialize(const char *)
{
	if (!m_usb || !setup_iidc2address())
		return 0;
	setup_acquisitionstop();
	uint32_t mode = 0;
	if (read32(REG_TRANSFERMODE, mode) && (mode & (1u << 29)) && write32(REG_TRANSFERMODE, 0x00002000))
		m_flags |= 1;
	return 1;
}

int grabiidc2::uninitialize()
{
	return 1;
}

int grabiidc2::set_slave_grabimpl(grabiidc2 *slave)
{
	m_slave = slave;
	return 1;
}

// One command and its acknowledge. Answers 1 with the data, 0 when the
// transport failed (the caller recovers), -1 when an acknowledge arrived
// that refuses the request or lacks data (no recovery helps).
int grabiidc2::exchange(bool write, uint64_t address, void *data, uint32_t bytes, uint16_t *status, int timeout)
{
	const uint16_t id = g_requestid.fetch_add(1);
	// An id taken again (the counter wrapped) names this command now.
	forget_timedout(id);
	char read[24];
	char *cmd;
	uint32_t cmdbytes;
	if (write) {
		cmdbytes = 20 + bytes;
		if (cmdbytes > 24 && cmdbytes > m_cmdbytes) {
			char *b = new (std::nothrow) char[cmdbytes];
			if (!b)
				return 0;
			delete[] m_cmdbuf;
			m_cmdbuf = b;
			m_cmdbytes = cmdbytes;
		} else if (!m_cmdbuf) {
			m_cmdbuf = new char[24];
			m_cmdbytes = 24;
		}
		cmd = m_cmdbuf;
		put32(cmd, U3V_PREFIX);
		put16(cmd + 4, GENCP_REQUESTACK);
		put16(cmd + 6, GENCP_WRITEMEM);
		put16(cmd + 8, (uint16_t)(bytes + 8));
		put16(cmd + 10, id);
		put64(cmd + 12, address);
		if (bytes)
			memcpy(cmd + 20, data, bytes);
	} else {
		cmdbytes = 24;
		cmd = read;
		put32(cmd, U3V_PREFIX);
		put16(cmd + 4, GENCP_REQUESTACK);
		put16(cmd + 6, GENCP_READMEM);
		put16(cmd + 8, 12);
		put16(cmd + 10, id);
		put64(cmd + 12, address);
		put16(cmd + 20, 0);
		put16(cmd + 22, (uint16_t)bytes);
	}
	if (m_usb->send_cmd(cmd, cmdbytes, timeout) != 0)
		return 0;

	const uint32_t ackbytes = write ? 16 : bytes + ACK_HEADER;
	if (ackbytes > m_ackbytes) {
		char *b = new (std::nothrow) char[ackbytes < 16 ? 16 : ackbytes];
		if (!b)
			return 0;
		delete[] m_ackbuf;
		m_ackbuf = b;
		m_ackbytes = ackbytes < 16 ? 16 : ackbytes;
	}
	uint32_t got = 0;
	int wait = timeout;
	const uint64_t begin = qMisc::tickcount64();
	for (int stale = 0;;) {
		if (m_usb->receive_ack(m_ackbuf, ackbytes, wait, &got) != 0) {
			note_timedout(id);
			return 0;
		}
		if (got < ACK_HEADER)
			break;
		uint32_t prefix;
		uint16_t ackid, request;
		memcpy(&prefix, m_ackbuf, 4);
		memcpy(&ackid, m_ackbuf + 6, 2);
		memcpy(&request, m_ackbuf + 10, 2);
		if (prefix != U3V_PREFIX)
			break;
		// The late answer to an earlier command that timed out: the one
		// of this command follows. Any other request id answers this
		// command (a camera need not echo the ids).
		const bool known = ackid == GENCP_READMEMACK || ackid == GENCP_WRITEMEMACK || ackid == GENCP_PENDINGACK;
		if (known && request != id && stale < ACK_STALEMAX && is_timedout(request)) {
			stale++;
			// A pending one may still be followed by that request's
			// answer; its answer ends it.
			if (ackid != GENCP_PENDINGACK)
				forget_timedout(request);
			continue;
		}
		// The camera needs longer: it names the time to wait for the
		// acknowledge, within what one request may wait in all.
		if (ackid == GENCP_PENDINGACK && got >= ACK_HEADER + 4) {
			const int64_t spent = (int64_t)(qMisc::tickcount64() - begin);
			const int64_t budget = pending_budget(timeout);
			if (spent >= budget) {
				note_timedout(id);
				return 0;
			}
			uint16_t ms;
			memcpy(&ms, m_ackbuf + 14, 2);
			const int64_t named = ms > 0 ? ms : timeout > 0 ? timeout : m_usb->get_timeout();
			const int64_t left = budget - spent;
			wait = (int)(named > 0 && named < left ? named : left);
			continue;
		}
		break;
	}
	// Only what arrived counts: a short acknowledge or an error status
	// is a refusal, never stale bytes passed off as the register.
	if (got < 6)
		return -1;
	uint16_t st;
	memcpy(&st, m_ackbuf + 4, 2);
	if (status)
		*status = st;
	// The camera reports its temperature stop on whichever command it
	// answers next, the streaming thread's own polls included: every
	// acknowledge is heard, or the stop is lost to a poll.
	if (st == STATUS_TEMPERATURE) {
		m_devstate |= DEVICESTATE_TEMPERATURE;
		m_thread->idle();
	}
	if (got < ACK_HEADER || (st & STATUS_ERROR))
		return -1;
	if (!write) {
		if (got < ACK_HEADER + bytes)
			return -1;
		if (bytes)
			memcpy(data, m_ackbuf + ACK_HEADER, bytes);
	}
	return 1;
}

// The ids are kept oldest first; a new one pushes out the oldest.
void grabiidc2::note_timedout(uint16_t id)
{
	const int n = (int)(sizeof m_timedout / sizeof m_timedout[0]);
	if (is_timedout(id))
		return;
	if (m_timedoutcount == n) {
		memmove(m_timedout, m_timedout + 1, (n - 1) * sizeof m_timedout[0]);
		m_timedoutcount--;
	}
	m_timedout[m_timedoutcount++] = id;
}

bool grabiidc2::is_timedout(uint16_t id) const
{
	for (int i = 0; i < m_timedoutcount; i++)
		if (m_timedout[i] == id)
			return true;
	return false;
}

void grabiidc2::forget_timedout(uint16_t id)
{
	int kept = 0;
	for (int i = 0; i < m_timedoutcount; i++)
		if (m_timedout[i] != id)
			m_timedout[kept++] = m_timedout[i];
	m_timedoutcount = kept;
}

uint32_t grabiidc2::pending_budget(int timeout) const
{
	// The camera's maximum response time, or the transport's time-out
	// where the camera named none.
	int64_t base = m_maxresponsetime > 0 ? (int64_t)m_maxresponsetime : (int64_t)m_usb->get_timeout();
	if (base <= 0)
		base = PENDING_MAXWAIT;
	int64_t budget = base * PENDING_RESPONSES;
	if (budget > PENDING_MAXWAIT)
		budget = PENDING_MAXWAIT;
	// A caller that names a longer time-out knows the camera takes that
	// long (a write that starts the camera's own work).
	return (uint32_t)(timeout > budget ? timeout : budget);
}

int grabiidc2::packet(bool write, uint64_t address, void *data, uint32_t bytes, uint16_t *status, int timeout,
		      int nolock)
{
	if (m_devstate & DEVICESTATE_LOST)
		return 0;
	if (!m_usb || (bytes && !data) || bytes > (write ? WRITEMEM_MAX : READMEM_MAX))
		return 0;
	// A transfer longer than the camera's command or acknowledge takes
	// goes in pieces (whole words where the limit allows).
	uint32_t limit = write ? WRITEMEM_MAX : READMEM_MAX;
	const uint32_t most = write ? (m_maxcommand > 20 ? m_maxcommand - 20 : 0) : (m_maxack > ACK_HEADER ? m_maxack - ACK_HEADER : 0);
	if (most > 0 && most < limit)
		limit = most >= 4 ? most & ~3u : most;
	ctrl_lock g(m_ctrlmutex, nolock);
	uint32_t done = 0;
	do {
		const uint32_t n = bytes - done < limit ? bytes - done : limit;
		int r = 0;
		for (int attempt = 1; attempt <= 3; attempt++) {
			r = exchange(write, address + done, static_cast<char *>(data) + done, n, status, timeout);
			if (r != 0 || !on_resume_control(attempt))
				break;
		}
		if (r <= 0)
			return 0;
		done += n;
	} while (done < bytes);
	return 1;
}

int grabiidc2::u3v_read_packet(uint64_t address, void *dst, uint32_t bytes, uint16_t *status, int timeout, int nolock)
{
	return packet(false, address, dst, bytes, status, timeout, nolock);
}

int grabiidc2::u3v_write_packet(uint64_t address, const void *src, uint32_t bytes, uint16_t *status, int timeout,
				int nolock)
{
	return packet(true, address, const_cast<void *>(src), bytes, status, timeout, nolock);
}

uint16_t grabiidc2::get_requestcounter()
{
	return g_requestid.load();
}

void grabiidc2::set_requestcounter(uint16_t next)
{
	g_requestid = next;
}

int grabiidc2::on_resume_control(int attempt)
{
	if (attempt == 1 && m_usb->reset_interface(RESETENDPOINT_CONTROL) == 0) {
		qMisc::sleep(100);
		return 1;
	}
	if (m_usb->reset_device(1) == 0) {
		qMisc::sleep(100);
		return 1;
	}
	m_devstate |= DEVICESTATE_LOST;
	return 0;
}

int grabiidc2::read32(uint64_t address, uint32_t &value, int nolock, int timeout)
{
	uint32_t v = 0;
	if (!u3v_read_packet(address, &v, 4, nullptr, timeout, nolock))
		return 0;
	value = v;
	return 1;
}

int grabiidc2::write32(uint64_t address, uint32_t value, int nolock)
{
	return u3v_write_packet(address, &value, 4, nullptr, -1, nolock);
}

// IIDC2 registers

int grabiidc2::iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags)
{
	if (bytes > READMEM_MAX || (bytes && !data))
		return ERR_INVALIDPARAM;
	if (!(flags & 1))
		address = m_iidc2base ? m_iidc2base + (address & 0xFFFFFFFFu) : 0;
	// A temperature status stops streaming in the control channel itself.
	return u3v_read_packet(address, data, bytes, nullptr, timeout, 0) ? 1 : ERR_FAILREAD;
}

int grabiidc2::iidc2_setregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags)
{
	if (bytes > WRITEMEM_MAX || (bytes && !data))
		return ERR_INVALIDPARAM;
	if (!(flags & 1))
		address = m_iidc2base ? m_iidc2base + (address & 0xFFFFFFFFu) : 0;
	return u3v_write_packet(address, data, bytes, nullptr, timeout, 0) ? 1 : ERR_FAILWRITE;
}

int grabiidc2::iidc_regread(uint64_t, uint32_t &)
{
	return graberr::notsupport;
}

int grabiidc2::iidc_regwrite(uint64_t, uint32_t)
{
	return graberr::notsupport;
}

int grabiidc2::iidc_regpreset(uint64_t, uint32_t)
{
	return graberr::notsupport;
}

// Bootstrap and acquisition control

int grabiidc2::setup_iidc2address()
{
	uint32_t mdrt = 0;
	if (!u3v_read_packet(0x01CC, &mdrt, 4, nullptr, -1, 0))
		return 0;
	m_maxresponsetime = mdrt;
	uint64_t sbrm = 0;
	if (!u3v_read_packet(0x01D8, &sbrm, 8, nullptr, -1, 0))
		return 0;
	m_sbrm = sbrm;
	uint64_t capability = 0;
	if (!u3v_read_packet(m_sbrm + 0x04, &capability, 8, nullptr, -1, 0))
		return 0;
	// The transfer limits: a camera that does not give them keeps the
	// GenCP field limits.
	uint32_t limits[2] = { 0, 0 };
	if (u3v_read_packet(m_sbrm + 0x14, limits, 8, nullptr, -1, 0)) {
		m_maxcommand = limits[0] >= 24 ? limits[0] : 0;
		m_maxack = limits[1] >= 16 ? limits[1] : 0;
	}
	uint64_t v = 0;
	if ((capability & 1) && u3v_read_packet(m_sbrm + 0x20, &v, 8, nullptr, -1, 0))
		m_sirm = v;
	if ((capability & 4) && u3v_read_packet(m_sbrm + 0x38, &v, 8, nullptr, -1, 0))
		m_iidc2base = v;
	return m_iidc2base != 0 ? 1 : 0;
}

int grabiidc2::setup_sicontrol(int on, int nolock)
{
	uint32_t v = 0;
	if (!read32(m_sirm + 0x04, v, nolock))
		v = 0;
	v = (v & ~1u) | (on ? 1u : 0u);
	return write32(m_sirm + 0x04, v, nolock);
}

int grabiidc2::setup_acquisitioncommand(uint32_t value, int nolock)
{
	return write32(REG_ACQUISITIONCOMMAND, value, nolock);
}

int grabiidc2::setup_imagebuffermode(uint32_t value, int nolock)
{
	return write32(REG_IMAGEBUFFERMODE, value, nolock);
}

int grabiidc2::setup_acquisitionstart()
{
	if (!setup_sicontrol(1))
		return 0;
	const int low = m_record.capturemode & 0xFF;
	if (low == 2)
		return setup_imagebuffermode(1);
	return setup_acquisitioncommand(low == 1 ? 9 : 8);
}

int grabiidc2::setup_acquisitionstop()
{
	setup_acquisitioncommand(1);
	if ((m_record.capturemode & 0xFF) == 2) {
		setup_imagebuffermode(0);
		m_usb->reset_interface(RESETENDPOINT_STREAM);
	}
	return setup_sicontrol(0);
}

int grabiidc2::wait_transferready(const std::atomic<int> &stop)
{
	for (;;) {
		uint32_t v = 0;
		if (!read32(REG_TRANSFERREADY, v))
			return 0;
		if (v != 0)
			return setup_acquisitioncommand(10) ? 1 : 0;
		if (stop.load())
			return 0;
		qThreadStreaming::pause(1);
	}
}

// The writes that restart the stream after an endpoint or device reset (the
// control mutex is held).
int grabiidc2::streaming_sequence()
{
	const int mode = m_record.capturemode;
	if (((mode >> 12) & 0xF) == 1)
		return setup_acquisitioncommand(16, 1);
	if ((mode & 0xFF) == 2)
		return setup_acquisitioncommand(1, 1) && setup_imagebuffermode(0, 1) && setup_sicontrol(0, 1) &&
		       setup_sicontrol(1, 1) && setup_imagebuffermode(1, 1);
	return setup_acquisitioncommand(1, 1) && setup_sicontrol(0, 1) && setup_sicontrol(1, 1) &&
	       setup_acquisitioncommand(8, 1);
}

int grabiidc2::on_resume_streaming(int attempt)
{
	ctrl_lock g(m_ctrlmutex, 0);
	if (attempt == 1 && m_usb->reset_interface(RESETENDPOINT_STREAM) == 0) {
		qMisc::sleep(100);
		if (streaming_sequence())
			return 1;
	}
	if (m_usb->reset_device(1) == 0) {
		qMisc::sleep(100);
		if (streaming_sequence())
			return 1;
	}
	m_devstate |= DEVICESTATE_LOST;
	return 0;
}

int grabiidc2::get_headersize()
{
	uint32_t v = 0;
	return read32(REG_HEADERSIZE, v) ? (int)v : 0;
}

int grabiidc2::get_buffered_framecount()
{
	uint32_t v = 0;
	if (!read32(REG_FRAMEBUFFERSTATUS, v))
		return ERR_FAILREAD;
	return (int)(v & 0xFFFF);
}

// Alive check and identification

uint64_t grabiidc2::alive_tick()
{
	return qMisc::tickcount64();
}

int grabiidc2::get_systemalive(int &value)
{
	const uint64_t now = alive_tick();
	if (m_devstate == 0 && !is_busy() && now - m_lastalive > 1000) {
		uint32_t v;
		read32(REG_FRAMEBUFFERSTATUS, v, 0, 100);
		m_lastalive = now;
	}
	if (m_devstate & DEVICESTATE_TEMPERATURE)
		return ERR_TEMPERATURE;
	value = (m_devstate & DEVICESTATE_LOST) ? 1 : 2;
	return 1;
}

int grabiidc2::getstring(int id, char *buffer, int bytes)
{
	const int n = _getstring(m_usb, id, buffer, bytes);
	if (n > 0)
		return n;
	return grabimpl::getstring(id, buffer, bytes);
}

int grabiidc2::is_support_devicereset()
{
	return 0;
}

// Old interface register blocks (ZELO_PARAM_IO1394WRITE / READ): size at 0,
// id at 4, output flag at 12, address high 16 bits at 18 and low 32 at 20,
// quadlet at 24, value pointer at 32.
int grabiidc2::_setgetparam(void *param, int bytes, int kind)
{
	if (!param || bytes < 40)
		return ERR_INVALIDPARAM;
	uint8_t *b = static_cast<uint8_t *>(param);
	int32_t size, id;
	memcpy(&size, b, 4);
	memcpy(&id, b + 4, 4);
	if (size < 40)
		return ERR_INVALIDPARAM;
	const bool write = id == PARAM_IO1394WRITE && kind == 1;
	const bool read = id == PARAM_IO1394READ && kind == 2;
	if (!write && !read)
		return ERR_INVALIDPARAM;
	uint16_t high;
	uint32_t low, quadlet;
	uint32_t *pointer;
	memcpy(&high, b + 18, 2);
	memcpy(&low, b + 20, 4);
	memcpy(&quadlet, b + 24, 4);
	memcpy(&pointer, b + 32, sizeof pointer);
	const uint64_t address = (uint64_t)high << 32 | low;
	int r;
	if (pointer) {
		// A word count the 16-bit GenCP length cannot carry is refused
		// before it is multiplied.
		if (quadlet == 0 || quadlet > (write ? WRITEMEM_MAX : READMEM_MAX) / 4)
			return ERR_INVALIDPARAM;
		r = write ? iidc2_setregister(address, pointer, quadlet * 4, -1, 1)
			  : iidc2_getregister(address, pointer, quadlet * 4, -1, 1);
	} else {
		uint32_t word = quadlet;
		r = write ? iidc2_setregister(address, &word, 4, -1, 1) : iidc2_getregister(address, &word, 4, -1, 1);
		if (r == 1 && read)
			memcpy(b + 24, &word, 4);
	}
	if (r == 1 && read) {
		const int32_t one = 1;
		memcpy(b + 12, &one, 4);
	}
	return r == 1 ? 1 : ERR_INVALIDPARAM;
}

// Operations of the IIDC family this grabber does not serve

int grabiidc2::inquiry_grabareaunit(GRABAREAUNIT &)
{
	return graberr::notimplement;
}

int grabiidc2::inquiry_grabarea(GRABAREA &)
{
	return graberr::notimplement;
}

int grabiidc2::inquiry_grablineunit(GRABLINEUNIT &)
{
	return graberr::notimplement;
}

int grabiidc2::firetrigger(int)
{
	return graberr::notimplement;
}

int grabiidc2::support_streamtype(streamtype)
{
	return graberr::notimplement;
}

int grabiidc2::set_triggerperiod(double)
{
	return graberr::notimplement;
}

int grabiidc2::get_triggerperiod(double &)
{
	return graberr::notimplement;
}

int grabiidc2::support_triggerpolarity(int)
{
	return graberr::notimplement;
}

int grabiidc2::set_triggerpolarity(int)
{
	return graberr::notimplement;
}

int grabiidc2::set_interfacetrigger(int)
{
	return 1;
}

int grabiidc2::setupcomm(const char *)
{
	return graberr::notsupport;
}

int grabiidc2::settimeoutcomm(int)
{
	return graberr::notsupport;
}

int grabiidc2::sendrecvcomm(const char *, char *, int)
{
	return graberr::notsupport;
}

int grabiidc2::sendcomm_bin(const char *, int)
{
	return graberr::notsupport;
}

int grabiidc2::recvcomm(char *, int)
{
	return graberr::notsupport;
}

int grabiidc2::recvcomm_bin(char *, int, char *)
{
	return graberr::notsupport;
}

int grabiidc2::cancel_recvcomm()
{
	return 1;
}

// The feature block messages are decoded here (with their own minimum
// sizes) and reach operations this grabber does not serve.
_graberr grabiidc2::dispatch_putblock(_grabmsg_indexblock *message)
{
	int need = 0;
	switch (message->attribute) {
	case GRABATTR_IIDC_SETFEATUREVALUE:
	case GRABATTR_IIDC_SETSUBARRAY:
		need = 16;
		break;
	case GRABATTR_IIDC_SETFEATUREFLAGS:
		need = 12;
		break;
	default:
		return grabimpl::dispatch_putblock(message);
	}
	if (message->size < 32 || !message->block || message->bytes < need)
		return graberr::badmessage;
	return graberr::notsupport;
}

_graberr grabiidc2::dispatch_getblock(_grabmsg_indexblock *message)
{
	int need = 0;
	switch (message->attribute) {
	case GRABATTR_IIDC_GETFEATUREINFO:
		need = 40;
		break;
	case GRABATTR_IIDC_SETFEATUREVALUE:
	case GRABATTR_IIDC_SETSUBARRAY:
		need = 16;
		break;
	case GRABATTR_IIDC_GETSUBARRAYINFO:
		need = 28;
		break;
	case GRABATTR_IIDC_SETFEATUREFLAGS:
		need = 12;
		break;
	default:
		return grabimpl::dispatch_getblock(message);
	}
	if (message->size < 32 || !message->block || message->bytes < need)
		return graberr::badmessage;
	return graberr::notsupport;
}
