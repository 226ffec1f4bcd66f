// A simulated USB device: its descriptors and strings from its description, the
// standard requests, the traffic record, the injected faults, and the generic
// behaviour simulators build on (vendor requests accepted, IN data from
// per-endpoint queues of transfers).
#include "usbsim.h"

#include <errno.h>
#include <string.h>

namespace {

// Low byte first, the byte order of USB descriptors: 0x1429 goes out as 29 14.
void put16(std::vector<uint8_t> &v, uint16_t x)
{
	v.push_back((uint8_t)(x & 0xFF));
	v.push_back((uint8_t)(x >> 8));
}

// A bulk endpoint; a SuperSpeed device follows each with its companion.
void endpoint(std::vector<uint8_t> &v, uint8_t address, uint16_t maxpacket, bool superspeed)
{
	// The 2 marks the endpoint as bulk. The companion has to follow its endpoint directly, since a
	// host ties it to the endpoint before it.
	v.insert(v.end(), { 7, 5, address, 2 });
	put16(v, maxpacket);
	v.push_back(0);
	if (superspeed)
		v.insert(v.end(), { 6, 0x30, 0, 0, 0, 0 });
}

// Alternate setting 0, no name string. The endpoint count must match the endpoint() calls that
// follow for this interface.
void interface(std::vector<uint8_t> &v, uint8_t number, uint8_t endpoints, uint8_t cls, uint8_t subclass,
	       uint8_t protocol)
{
	v.insert(v.end(), { 9, 4, number, 0, endpoints, cls, subclass, protocol, 0 });
}

// String descriptor indexes of a USB3 Vision device beyond the three of
// the device descriptor.
constexpr uint8_t STRING_GUID = 4;
constexpr uint8_t STRING_VERSION = 5;

} // namespace

usbsim_device::usbsim_device(const usbsim_spec &spec)
	: m_spec(spec)
{
}

usbsim_device::~usbsim_device()
{
	// By now a derived simulator's part is already destroyed and its hooks with it, so this call
	// comes too late to keep the worker thread off them.
	unplug();
}

// The device descriptor takes exactly 18 bytes and the configuration follows it; handle_control
// relies on that offset.
std::vector<uint8_t> usbsim_device::descriptors() const
{
	std::vector<uint8_t> d;
	d.insert(d.end(), { 18, 1 });
	put16(d, m_spec.bcdusb);
	// A USB3 Vision device is a composite device with an interface
	// association: miscellaneous class, common subclass, IAD protocol.
	if (m_spec.layout == 1)
		d.insert(d.end(), { 0, 0, 0, 9 });
	else
		d.insert(d.end(), { 0xEF, 0x02, 0x01, 9 });
	put16(d, m_spec.vid);
	put16(d, m_spec.pid);
	put16(d, m_spec.bcddevice);
	d.insert(d.end(), { 1, 2, m_spec.iserial, 1 });

	std::vector<uint8_t> c;
	const uint8_t interfaces = m_spec.layout == 1 ? 1 : 3;
	// The total length (bytes 2 and 3) stays zero until the rest has been appended.
	c.insert(c.end(), { 9, 2, 0, 0, interfaces, 1, 0, 0x80, 50 });
	const bool ss = m_spec.bcdusb >= 0x0300;
	if (m_spec.layout == 1) {
		interface(c, 0, 2, 0xFF, 0, 0);
		endpoint(c, 0x81, m_spec.maxpacket, ss);
		endpoint(c, 0x02, m_spec.maxpacket, ss);
	} else {
		// The association of the three USB3 Vision interfaces.
		c.insert(c.end(), { 8, 0x0B, 0, 3, 0xEF, 0x05, 0x00, 0 });
		// The device-info descriptor belongs to interface 0, so it stands between that interface
		// and its endpoints; elsewhere a host would attach it to something else.
		interface(c, 0, 2, 0xEF, 0x05, 0x00);
		// The device-info descriptor: GenCP 1.0 and USB3 Vision 1.0
		// (minor, major), then string indexes of GUID, vendor, model,
		// family, device version, manufacturer info, serial number and
		// user-defined name, and the speeds supported (up to
		// SuperSpeed).
		c.insert(c.end(), { 20, 0x24, 0x01, 0, 0, 1, 0, 0, 0, 1, 0, STRING_GUID, 1, 2, 0, STRING_VERSION, 0,
				    m_spec.iserial, 0, 0x0F });
		endpoint(c, 0x81, m_spec.maxpacket, ss);
		endpoint(c, 0x01, m_spec.maxpacket, ss);
		interface(c, 1, 1, 0xEF, 0x05, 0x01);
		endpoint(c, 0x82, m_spec.maxpacket, ss);
		interface(c, 2, 1, 0xEF, 0x05, 0x02);
		endpoint(c, 0x83, m_spec.maxpacket, ss);
	}
	// Layout 2 with companions comes to 116 bytes (0x74, 0x00), layout 1 to 44. Anything added to
	// the configuration must go in before this.
	c[2] = (uint8_t)(c.size() & 0xFF);
	c[3] = (uint8_t)(c.size() >> 8);
	d.insert(d.end(), c.begin(), c.end());
	return d;
}

// Doesn't lock: the caller already holds m_lock, which is not recursive. For the same reason a
// hook must not call the public methods that lock, such as events().
void usbsim_device::record(usbsim_event e)
{
	m_events.push_back(std::move(e));
}

std::vector<usbsim_event> usbsim_device::events() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_events;
}

std::vector<usbsim_event> usbsim_device::events(usbsim_event::kind_t kind) const
{
	std::lock_guard<std::mutex> g(m_lock);
	std::vector<usbsim_event> out;
	for (const usbsim_event &e : m_events) {
		if (e.kind == kind)
			out.push_back(e);
	}
	return out;
}

void usbsim_device::clear_events()
{
	std::lock_guard<std::mutex> g(m_lock);
	m_events.clear();
}

void usbsim_device::pause(uint8_t ep, bool on)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_paused[ep] = on;
}

void usbsim_device::stall_after(uint8_t ep, int64_t bytes)
{
	std::lock_guard<std::mutex> g(m_lock);
	// Replaces a limit still pending on ep. With 0 bytes the next read that gets as far as the
	// limit check halts.
	m_stallafter[ep] = bytes;
}

void usbsim_device::fail_claims(int n)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_failclaims = n;
}

void usbsim_device::fail_resetep(int n)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_failresetep = n;
}

void usbsim_device::lose_on_reset(bool on)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_loseonreset = on;
}

void usbsim_device::short_transfers(int bytes, int n)
{
	std::lock_guard<std::mutex> g(m_lock);
	// A negative count would come out of shortened() looking like an errno.
	m_shortbytes = bytes < 0 ? 0 : bytes;
	m_shortcount = n;
}

// Errors pass through and use up nothing, but a result already short enough still spends one of
// the count. With 4 bytes and n = 1, results of 12 and 12 become 4 and 12.
int usbsim_device::shortened(int result)
{
	if (m_shortcount <= 0 || result < 0)
		return result;
	m_shortcount--;
	return result > m_shortbytes ? m_shortbytes : result;
}

void usbsim_device::empty_packet(uint8_t ep)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_empty[ep]++;
}

int usbsim_device::is_lost() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_lost ? 1 : 0;
}

void usbsim_device::queue_in(uint8_t ep, const std::vector<uint8_t> &bytes)
{
	std::lock_guard<std::mutex> g(m_lock);
	// An empty vector is a transfer too: on_bulk_in delivers it as a zero-length packet.
	m_in[ep].push_back(bytes);
}

int usbsim_device::set_halted(uint8_t ep, bool on)
{
	m_halted[ep] = on;
	return 0;
}

// The language id is ignored, so any language gets the same text. "L1" becomes 6, 3, 4C 00 31 00.
int usbsim_device::string_descriptor(uint8_t index, uint16_t, uint8_t *data, uint16_t length)
{
	std::vector<uint8_t> d;
	if (index == 0) {
		d = { 4, 3, 0x09, 0x04 };
	} else {
		// The first match wins: a serial index equal to 1 or 2 yields the manufacturer or product,
		// while one of 4 or 5 hides the GUID or version.
		const std::string *s = index == 1 ? &m_spec.manufacturer
				     : index == 2 ? &m_spec.product
				     : index == m_spec.iserial ? &m_spec.serial
				     : m_spec.layout != 1 && index == STRING_GUID ? &m_spec.guid
				     : m_spec.layout != 1 && index == STRING_VERSION ? &m_spec.version : nullptr;
		if (!s)
			return -EPIPE;
		d = { 0, 3 };
		for (char ch : *s) {
			d.push_back((uint8_t)ch);
			d.push_back(0);
		}
		// The length must fit in one byte and stay even, which leaves room for 126 characters.
		if (d.size() > 254)
			d.resize(254);
		d[0] = (uint8_t)d.size();
	}
	// A cut reply still carries the full length in its first byte, so a host can read two bytes
	// and then ask for the rest.
	const size_t n = d.size() < length ? d.size() : length;
	if (data)
		memcpy(data, d.data(), n);
	return (int)n;
}

int usbsim_device::handle_control(uint8_t requesttype, uint8_t request, uint16_t value, uint16_t index,
				  uint8_t *data, uint16_t length)
{
	usbsim_event e;
	e.kind = usbsim_event::CONTROL;
	e.a = requesttype;
	e.b = request;
	e.c = value;
	e.d = index;
	// Outgoing data is recorded whole, even when shortened() then reports fewer bytes taken.
	// Incoming data is only known after the answer, hence the second copy below.
	if (!(requesttype & 0x80) && data)
		e.data.assign(data, data + length);
	int r;
	if (requesttype == 0x80 && request == 6) {
		const uint8_t type = (uint8_t)(value >> 8), i = (uint8_t)(value & 0xFF);
		std::vector<uint8_t> all = descriptors();
		if (type == 3) {
			r = string_descriptor(i, index, data, length);
		} else if (type == 1 || type == 2) {
			const size_t from = type == 1 ? 0 : 18;
			const size_t n = all.size() - from < length ? all.size() - from : length;
			if (data)
				memcpy(data, all.data() + from, n);
			r = (int)n;
		} else {
			r = -EPIPE;
		}
	} else {
		// Short transfers apply here only; the descriptor reads above are answered in full.
		r = shortened(on_control(requesttype, request, value, index, data, length));
	}
	if ((requesttype & 0x80) && data && r > 0)
		e.data.assign(data, data + r);
	record(std::move(e));
	return r;
}

// The order of the checks matters: a lost device outranks a halt, and a paused endpoint spends
// neither its empty packets nor its stall limit.
int usbsim_device::handle_bulk_in(uint8_t ep, uint8_t *data, int length)
{
	if (m_lost)
		return -ENODEV;
	if (m_halted[ep])
		return -EPIPE;
	if (m_paused[ep])
		return USBSIM_PENDING;
	if (m_empty[ep] > 0) {
		m_empty[ep]--;
		return 0;
	}
	auto stall = m_stallafter.find(ep);
	if (stall != m_stallafter.end()) {
		// With a limit of 1000, enough data queued and URBs of 600, the reads give 600, then 400,
		// then -EPIPE. The limit is dropped as the halt is set, so clearing the halt doesn't bring
		// it back.
		if (stall->second <= 0) {
			m_stallafter.erase(stall);
			m_halted[ep] = true;
			return -EPIPE;
		}
		if (length > stall->second)
			length = (int)stall->second;
	}
	int r = on_bulk_in(ep, data, length);
	if (r > 0 && stall != m_stallafter.end())
		stall->second -= r;
	return r;
}

int usbsim_device::on_control(uint8_t requesttype, uint8_t, uint16_t, uint16_t, uint8_t *data, uint16_t length)
{
	// Vendor reads answer zeros, writes are taken.
	if ((requesttype & 0x80) && data)
		memset(data, 0, length);
	return length;
}

int usbsim_device::on_bulk_out(uint8_t, const uint8_t *, int length)
{
	return length;
}

// One queued transfer may span several URBs, but a URB never holds bytes of two. 20000 bytes read
// in URBs of 16384 give 16384, then 3616.
int usbsim_device::on_bulk_in(uint8_t ep, uint8_t *data, int length)
{
	auto q = m_in.find(ep);
	if (q == m_in.end() || q->second.empty())
		return USBSIM_PENDING;
	const std::vector<uint8_t> &t = q->second.front();
	size_t &off = m_inoffset[ep];
	const size_t left = t.size() - off;
	// A transfer shorter than the URB ends it (short or empty packet).
	const size_t n = left < (size_t)length ? left : (size_t)length;
	if (data && n)
		memcpy(data, t.data() + off, n);
	off += n;
	// t refers to the front element, so the pop has to come after the copy. The offset returns to
	// 0 so that the next transfer starts at its first byte.
	if (off >= t.size()) {
		q->second.pop_front();
		off = 0;
	}
	return (int)n;
}

void usbsim_device::on_reset()
{
}

void usbsim_device::on_resetep(uint8_t)
{
}
