// The testbed of a test process and the request path of each plugged device:
// umockdev hands every usbfs ioctl of a client (an open file descriptor of the
// device node) to usbsim_port, which keeps the client's claims and URBs and
// asks the device for the answers. Requests are answered the way the kernel
// answers them, so libusb 0.1 runs its own code unchanged (16 KiB URBs,
// polling reaps, discard on time-out).
#include "usbsim.h"

#include <errno.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/usbdevice_fs.h>

#include <umockdev.h>

class usbsim_port
{
public:
	explicit usbsim_port(usbsim_device *dev, int devnum);
	~usbsim_port();

	void detach_device();
	// Files still open on the node.
	int open_clients();

	UMockdevIoctlBase *handler;

private:
	struct urb
	{
		UMockdevIoctlData *u;
		UMockdevIoctlData *buffer;
		uint8_t ep;
		unsigned flags;
	};
	struct client
	{
		uint32_t claimed = 0;
		std::deque<urb> pending;
		std::deque<urb> done;
		std::deque<urb> discarded;
		// IN endpoints whose transfer ended early (a short packet or an
		// error): the URBs that continue that transfer are given back
		// unfilled, as the kernel cancels them.
		uint32_t cut = 0;
	};

	static gboolean on_ioctl(UMockdevIoctlBase *, UMockdevIoctlClient *c, gpointer self);
	static void on_connected(UMockdevIoctlBase *, UMockdevIoctlClient *c, gpointer self);
	void prune();

	void handle(UMockdevIoctlClient *c);
	int submit(client &cl, UMockdevIoctlData *arg);
	// Writes an IN URB's outcome and keeps the endpoint's continuation
	// state (the device lock is held).
	void complete_in(client &cl, urb &x, int result);
	int submit_control(client &cl, urb &x);
	void progress(client &cl);
	int reap(client &cl, UMockdevIoctlData *arg);
	int discard(client &cl, UMockdevIoctlData *arg);
	static void finish(urb &x, int result);
	static void release(urb &x);
	bool held_elsewhere(UMockdevIoctlClient *c, uint32_t bits) const;
	// Configuration and claims (the port lock is held): the result, or
	// DEFERRED while another file's claim stands in the way.
	int claim(UMockdevIoctlClient *c, gulong request, uint32_t value, bool last);
	static gboolean on_retry(gpointer pending);
	static constexpr int DEFERRED = 1 << 30;

	std::mutex m_lock;
	usbsim_device *m_dev;
	int m_devnum;
	std::map<UMockdevIoctlClient *, client> m_clients;
};

namespace {

uint32_t read_u32(UMockdevIoctlData *arg, bool &ok)
{
	uint32_t v = 0;
	UMockdevIoctlData *d = umockdev_ioctl_data_resolve(arg, 0, sizeof(uint32_t), nullptr);
	ok = d != nullptr;
	if (d) {
		memcpy(&v, d->data, sizeof v);
		g_object_unref(d);
	}
	return v;
}

} // namespace

usbsim_port::usbsim_port(usbsim_device *dev, int devnum)
	: handler(umockdev_ioctl_base_new()), m_dev(dev), m_devnum(devnum)
{
	g_signal_connect(handler, "handle-ioctl", G_CALLBACK(on_ioctl), this);
	g_signal_connect(handler, "client-connected", G_CALLBACK(on_connected), this);
}

usbsim_port::~usbsim_port()
{
	for (auto &c : m_clients) {
		for (auto *q : { &c.second.pending, &c.second.done, &c.second.discarded })
			for (urb &x : *q)
				release(x);
		g_object_unref(c.first);
	}
	g_object_unref(handler);
}

void usbsim_port::detach_device()
{
	std::lock_guard<std::mutex> g(m_lock);
	m_dev = nullptr;
}

gboolean usbsim_port::on_ioctl(UMockdevIoctlBase *, UMockdevIoctlClient *c, gpointer self)
{
	static_cast<usbsim_port *>(self)->handle(c);
	return TRUE;
}

void usbsim_port::on_connected(UMockdevIoctlBase *, UMockdevIoctlClient *c, gpointer self)
{
	usbsim_port *p = static_cast<usbsim_port *>(self);
	std::lock_guard<std::mutex> g(p->m_lock);
	// Held until the file is found closed.
	p->m_clients[g_object_ref(c)];
	if (p->m_dev) {
		std::lock_guard<std::mutex> d(p->m_dev->m_lock);
		usbsim_event e;
		e.kind = usbsim_event::OPEN;
		p->m_dev->record(e);
	}
}

// umockdev tells when a file is opened but not when it is closed: a closed
// file shows as no longer connected, and its claims and URBs go then.
void usbsim_port::prune()
{
	for (auto it = m_clients.begin(); it != m_clients.end();) {
		if (umockdev_ioctl_client_get_connected(it->first)) {
			++it;
			continue;
		}
		for (auto *q : { &it->second.pending, &it->second.done, &it->second.discarded })
			for (urb &x : *q)
				release(x);
		g_object_unref(it->first);
		it = m_clients.erase(it);
	}
}

int usbsim_port::open_clients()
{
	std::lock_guard<std::mutex> g(m_lock);
	prune();
	return (int)m_clients.size();
}

bool usbsim_port::held_elsewhere(UMockdevIoctlClient *c, uint32_t bits) const
{
	for (const auto &o : m_clients) {
		if (o.first != c && (o.second.claimed & bits))
			return true;
	}
	return false;
}

void usbsim_port::release(urb &x)
{
	if (x.buffer)
		g_object_unref(x.buffer);
	if (x.u)
		g_object_unref(x.u);
	x.buffer = x.u = nullptr;
}

// Writes the outcome into the client's URB record: bytes moved, or an error
// status with nothing moved.
void usbsim_port::finish(urb &x, int result)
{
	struct usbdevfs_urb *r = reinterpret_cast<struct usbdevfs_urb *>(x.u->data);
	r->actual_length = result > 0 ? result : 0;
	r->status = result < 0 ? result : 0;
}

namespace {

// A claim waiting for umockdev to notice that the file holding the
// interface was closed (it learns so a moment after the close returned,
// when its worker gets to the closed socket). A file that really holds the
// interface keeps it: the claim is refused after about 300 ms.
struct retry
{
	usbsim_port *port;
	UMockdevIoctlClient *client;
	gulong request;
	uint32_t value;
	int rounds;
};

} // namespace

int usbsim_port::claim(UMockdevIoctlClient *c, gulong request, uint32_t v, bool last)
{
	usbsim_device *dev = m_dev;
	if (!dev)
		return -ENODEV;
	prune();
	auto found = m_clients.find(c);
	if (found == m_clients.end())
		return -ENODEV;
	client &cl = found->second;
	std::lock_guard<std::mutex> l(dev->m_lock);
	const bool config = request == USBDEVFS_SETCONFIGURATION;
	if (!config && v >= 32)
		return -EINVAL;
	// The kernel refuses a configuration while another file holds an
	// interface, and a claim of an interface another file holds.
	if (held_elsewhere(c, config ? ~0u : 1u << v)) {
		if (!last) {
			GSource *s = g_timeout_source_new(2);
			retry *r = new retry{ this, static_cast<UMockdevIoctlClient *>(g_object_ref(c)), request, v, 0 };
			g_source_set_callback(s, on_retry, r, nullptr);
			g_source_attach(s, g_main_context_get_thread_default());
			g_source_unref(s);
			return DEFERRED;
		}
	}
	usbsim_event e;
	e.kind = config ? usbsim_event::SETCONFIG : usbsim_event::CLAIM;
	e.c = v;
	e.a = (uint8_t)v;
	dev->record(e);
	if (held_elsewhere(c, config ? ~0u : 1u << v))
		return -EBUSY;
	if (!config) {
		if (dev->m_failclaims > 0) {
			dev->m_failclaims--;
			return -EBUSY;
		}
		cl.claimed |= 1u << v;
	}
	return 0;
}

gboolean usbsim_port::on_retry(gpointer pending)
{
	retry *r = static_cast<retry *>(pending);
	int result;
	{
		std::lock_guard<std::mutex> g(r->port->m_lock);
		r->port->prune();
		const bool config = r->request == USBDEVFS_SETCONFIGURATION;
		const bool blocked = r->port->held_elsewhere(r->client, config ? ~0u : 1u << r->value);
		if (blocked && ++r->rounds < 150)
			return G_SOURCE_CONTINUE;
		result = r->port->claim(r->client, r->request, r->value, true);
	}
	umockdev_ioctl_client_complete(r->client, result < 0 ? -1 : result, result < 0 ? -result : 0);
	g_object_unref(r->client);
	delete r;
	return G_SOURCE_REMOVE;
}

int usbsim_port::submit(client &cl, UMockdevIoctlData *arg)
{
	UMockdevIoctlData *u = umockdev_ioctl_data_resolve(arg, 0, sizeof(struct usbdevfs_urb), nullptr);
	if (!u)
		return -EFAULT;
	struct usbdevfs_urb *r = reinterpret_cast<struct usbdevfs_urb *>(u->data);
	const bool control = r->type == USBDEVFS_URB_TYPE_CONTROL;
	if ((r->type != USBDEVFS_URB_TYPE_BULK && !control) || r->buffer_length < 0 || (control && r->buffer_length < 8)) {
		g_object_unref(u);
		return -EINVAL;
	}
	urb x{ u, nullptr, r->endpoint, r->flags };
	if (r->buffer_length > 0) {
		x.buffer = umockdev_ioctl_data_resolve(u, offsetof(struct usbdevfs_urb, buffer), r->buffer_length, nullptr);
		if (!x.buffer) {
			g_object_unref(u);
			return -EFAULT;
		}
	}
	if (control)
		return submit_control(cl, x);
	uint8_t *data = x.buffer ? x.buffer->data : nullptr;
	std::lock_guard<std::mutex> d(m_dev->m_lock);
	int result;
	if (x.ep & 0x80) {
		const uint32_t bit = 1u << (x.ep & 0x1F);
		if (!(x.flags & USBDEVFS_URB_BULK_CONTINUATION))
			cl.cut &= ~bit;
		// A transfer that ended early takes no more data: the rest of
		// its URBs come back empty, and later ones wait behind URBs of
		// the endpoint still in flight.
		bool waiting = false;
		for (const urb &p : cl.pending)
			waiting = waiting || p.ep == x.ep;
		if ((x.flags & USBDEVFS_URB_BULK_CONTINUATION) && (cl.cut & bit) && !waiting) {
			finish(x, -EREMOTEIO);
			cl.done.push_back(x);
			return 0;
		}
		usbsim_event e;
		e.kind = usbsim_event::URBIN;
		e.a = x.ep;
		e.c = (uint32_t)r->buffer_length;
		m_dev->record(e);
		result = waiting ? USBSIM_PENDING : m_dev->handle_bulk_in(x.ep, data, r->buffer_length);
		if (result == USBSIM_PENDING) {
			cl.pending.push_back(x);
			return 0;
		}
		complete_in(cl, x, result);
		cl.done.push_back(x);
		return 0;
	} else {
		usbsim_event e;
		e.kind = usbsim_event::BULKOUT;
		e.a = x.ep;
		if (data)
			e.data.assign(data, data + r->buffer_length);
		m_dev->record(e);
		if (m_dev->m_lost)
			result = -ENODEV;
		else if (m_dev->m_halted[x.ep])
			result = -EPIPE;
		else
			result = m_dev->shortened(m_dev->on_bulk_out(x.ep, data, r->buffer_length));
	}
	finish(x, result);
	cl.done.push_back(x);
	return 0;
}

void usbsim_port::complete_in(client &cl, urb &x, int result)
{
	struct usbdevfs_urb *r = reinterpret_cast<struct usbdevfs_urb *>(x.u->data);
	const uint32_t bit = 1u << (x.ep & 0x1F);
	finish(x, result);
	if (result >= 0 && result < r->buffer_length) {
		// A short packet ends the transfer; where the URB asked for none
		// the kernel reports it as a remote I/O error, data kept.
		cl.cut |= bit;
		if (x.flags & USBDEVFS_URB_SHORT_NOT_OK)
			r->status = -EREMOTEIO;
	} else if (result < 0) {
		cl.cut |= bit;
	}
}

// A control transfer sent as a URB: the 8-byte setup packet, then the
// data stage. Bytes moved count without the setup.
int usbsim_port::submit_control(client &cl, urb &x)
{
	uint8_t *b = x.buffer->data;
	const uint16_t length = (uint16_t)(b[6] | b[7] << 8);
	struct usbdevfs_urb *r = reinterpret_cast<struct usbdevfs_urb *>(x.u->data);
	int result;
	if (8 + (int)length > r->buffer_length) {
		release(x);
		return -EINVAL;
	}
	{
		std::lock_guard<std::mutex> l(m_dev->m_lock);
		result = m_dev->handle_control(b[0], b[1], (uint16_t)(b[2] | b[3] << 8), (uint16_t)(b[4] | b[5] << 8),
					       length ? b + 8 : nullptr, length);
	}
	// A stall or a lost device ends the URB with that status.
	finish(x, result);
	cl.done.push_back(x);
	return 0;
}

// URBs still in flight are offered to the device again, oldest first, one
// per endpoint, so that each endpoint keeps its order.
void usbsim_port::progress(client &cl)
{
	if (cl.pending.empty())
		return;
	std::lock_guard<std::mutex> d(m_dev->m_lock);
	uint32_t blocked = 0;  // endpoints whose oldest URB is still waiting
	for (auto it = cl.pending.begin(); it != cl.pending.end();) {
		const uint32_t bit = 1u << (it->ep & 0x1F);
		if (blocked & bit) {
			++it;
			continue;
		}
		struct usbdevfs_urb *r = reinterpret_cast<struct usbdevfs_urb *>(it->u->data);
		if (!(it->flags & USBDEVFS_URB_BULK_CONTINUATION))
			cl.cut &= ~bit;
		int result;
		if ((it->flags & USBDEVFS_URB_BULK_CONTINUATION) && (cl.cut & bit))
			result = -EREMOTEIO;
		else
			result = m_dev->handle_bulk_in(it->ep, it->buffer ? it->buffer->data : nullptr, r->buffer_length);
		if (result == USBSIM_PENDING) {
			blocked |= bit;
			++it;
			continue;
		}
		if (result == -EREMOTEIO && (cl.cut & bit))
			finish(*it, result);
		else
			complete_in(cl, *it, result);
		cl.done.push_back(*it);
		it = cl.pending.erase(it);
	}
}

int usbsim_port::reap(client &cl, UMockdevIoctlData *arg)
{
	progress(cl);
	urb x{ nullptr, nullptr, 0, 0 };
	if (!cl.discarded.empty()) {
		x = cl.discarded.front();
		cl.discarded.pop_front();
	} else if (!cl.done.empty()) {
		x = cl.done.front();
		cl.done.pop_front();
	} else {
		return -EAGAIN;
	}
	UMockdevIoctlData *p = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr);
	if (p) {
		umockdev_ioctl_data_set_ptr(p, 0, x.u);
		g_object_unref(p);
	}
	release(x);
	return p ? 0 : -EFAULT;
}

int usbsim_port::discard(client &cl, UMockdevIoctlData *arg)
{
	gulong addr = 0;
	memcpy(&addr, arg->data, sizeof addr);
	for (auto it = cl.pending.begin(); it != cl.pending.end(); ++it) {
		if (it->u->client_addr != addr)
			continue;
		struct usbdevfs_urb *r = reinterpret_cast<struct usbdevfs_urb *>(it->u->data);
		r->status = -ENOENT;
		r->actual_length = 0;
		cl.discarded.push_back(*it);
		cl.pending.erase(it);
		return 0;
	}
	return -EINVAL;
}

void usbsim_port::handle(UMockdevIoctlClient *c)
{
	const gulong request = umockdev_ioctl_client_get_request(c);
	UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(c);
	int result = 0;
	{
		std::lock_guard<std::mutex> g(m_lock);
		auto found = m_clients.find(c);
		if (found == m_clients.end())
			found = m_clients.emplace(g_object_ref(c), client()).first;
		client &cl = found->second;
		usbsim_device *dev = m_dev;
		bool lost = true;
		if (dev) {
			std::lock_guard<std::mutex> d(dev->m_lock);
			lost = dev->m_lost;
		}
		if (!dev) {
			result = -ENODEV;
		} else if (lost && request != USBDEVFS_REAPURB && request != USBDEVFS_REAPURBNDELAY &&
			   request != USBDEVFS_DISCARDURB) {
			result = -ENODEV;
		} else {
			switch (request) {
			case USBDEVFS_CONNECTINFO: {
				UMockdevIoctlData *d = umockdev_ioctl_data_resolve(arg, 0, sizeof(struct usbdevfs_connectinfo), nullptr);
				if (d) {
					struct usbdevfs_connectinfo *ci = reinterpret_cast<struct usbdevfs_connectinfo *>(d->data);
					ci->devnum = (unsigned)m_devnum;
					ci->slow = 0;
					g_object_unref(d);
				} else {
					result = -EFAULT;
				}
				break;
			}
			case USBDEVFS_IOCTL: {
				// The hub probe (not a hub), and driver disconnects
				// and connects of an interface no driver holds.
				UMockdevIoctlData *d = umockdev_ioctl_data_resolve(arg, 0, sizeof(struct usbdevfs_ioctl), nullptr);
				if (!d) {
					result = -EFAULT;
					break;
				}
				const struct usbdevfs_ioctl *io = reinterpret_cast<const struct usbdevfs_ioctl *>(d->data);
				if (io->ioctl_code == (int)USBDEVFS_DISCONNECT)
					result = -ENODATA;
				else if (io->ioctl_code == (int)USBDEVFS_CONNECT)
					result = 0;
				else
					result = -ENOSYS;
				g_object_unref(d);
				break;
			}
			case USBDEVFS_GETDRIVER:
				result = -ENODATA;  // no driver bound
				break;
			case USBDEVFS_GET_CAPABILITIES: {
				UMockdevIoctlData *d = umockdev_ioctl_data_resolve(arg, 0, sizeof(uint32_t), nullptr);
				if (!d) {
					result = -EFAULT;
					break;
				}
				uint32_t caps;
				{
					std::lock_guard<std::mutex> l(dev->m_lock);
					caps = dev->m_spec.usbfscaps;
				}
				memcpy(d->data, &caps, sizeof caps);
				g_object_unref(d);
				break;
			}
			case USBDEVFS_CONTROL: {
				UMockdevIoctlData *d = umockdev_ioctl_data_resolve(arg, 0, sizeof(struct usbdevfs_ctrltransfer), nullptr);
				if (!d) {
					result = -EFAULT;
					break;
				}
				struct usbdevfs_ctrltransfer *ct = reinterpret_cast<struct usbdevfs_ctrltransfer *>(d->data);
				UMockdevIoctlData *b = nullptr;
				if (ct->wLength)
					b = umockdev_ioctl_data_resolve(d, offsetof(struct usbdevfs_ctrltransfer, data), ct->wLength, nullptr);
				{
					std::lock_guard<std::mutex> l(dev->m_lock);
					result = dev->handle_control(ct->bRequestType, ct->bRequest, ct->wValue, ct->wIndex,
								     b ? b->data : nullptr, b ? ct->wLength : 0);
				}
				if (b)
					g_object_unref(b);
				g_object_unref(d);
				break;
			}
			case USBDEVFS_SETCONFIGURATION:
			case USBDEVFS_CLAIMINTERFACE:
			case USBDEVFS_DISCONNECT_CLAIM: {
				bool ok = false;
				const uint32_t v = read_u32(arg, ok);
				if (!ok) {
					result = -EFAULT;
					break;
				}
				// A disconnect-and-claim finds no driver to
				// disconnect: it is a claim.
				result = claim(c, request == USBDEVFS_DISCONNECT_CLAIM ? USBDEVFS_CLAIMINTERFACE : request, v,
					       false);
				if (result == DEFERRED)
					return;
				break;
			}
			case USBDEVFS_RELEASEINTERFACE:
			case USBDEVFS_RESETEP:
			case USBDEVFS_CLEAR_HALT: {
				bool ok = false;
				const uint32_t v = read_u32(arg, ok);
				if (!ok) {
					result = -EFAULT;
					break;
				}
				std::lock_guard<std::mutex> l(dev->m_lock);
				usbsim_event e;
				e.c = v;
				e.a = (uint8_t)v;
				if (request == USBDEVFS_RELEASEINTERFACE) {
					e.kind = usbsim_event::RELEASE;
					if (v >= 32 || !(cl.claimed & (1u << v)))
						result = -EINVAL;
					else
						cl.claimed &= ~(1u << v);
				} else {
					e.kind = request == USBDEVFS_RESETEP ? usbsim_event::RESETEP : usbsim_event::CLEARHALT;
					if (request == USBDEVFS_RESETEP && dev->m_failresetep > 0) {
						dev->m_failresetep--;
						result = -EIO;
					} else {
						dev->set_halted((uint8_t)v, false);
						dev->on_resetep((uint8_t)v);
					}
				}
				dev->record(e);
				break;
			}
			case USBDEVFS_RESET: {
				std::lock_guard<std::mutex> l(dev->m_lock);
				usbsim_event e;
				e.kind = usbsim_event::RESET;
				dev->record(e);
				// A reset unbinds every interface: files keep their
				// descriptors but lose their claims.
				for (auto &o : m_clients)
					o.second.claimed = 0;
				dev->m_halted.clear();
				dev->on_reset();
				if (dev->m_loseonreset)
					dev->m_lost = true;
				break;
			}
			case USBDEVFS_SUBMITURB:
				result = submit(cl, arg);
				break;
			case USBDEVFS_REAPURB:
			case USBDEVFS_REAPURBNDELAY:
				result = reap(cl, arg);
				break;
			case USBDEVFS_DISCARDURB:
				result = discard(cl, arg);
				break;
			default:
				result = -ENOTTY;
				break;
			}
		}
	}
	umockdev_ioctl_client_complete(c, result < 0 ? -1 : result, result < 0 ? -result : 0);
}

// The testbed

struct usbsim::state
{
	UMockdevTestbed *testbed = nullptr;
	std::mutex lock;
	int bus = 1;
	int devnum = 1;
	std::vector<std::shared_ptr<usbsim_port>> ports;
};

usbsim::usbsim()
	: m_state(new state)
{
	// libusb 0.1 would read this folder instead of /dev/bus/usb.
	unsetenv("USB_DEVFS_PATH");
	m_state->testbed = umockdev_testbed_new();
	if (!umockdev_in_mock_environment()) {
		fprintf(stderr, "not running under umockdev's preload: skipped\n");
		fflush(stderr);
		_exit(77);
	}
	// libusb settles on its device folder at usb_init and only when the
	// folder holds a bus: without one it would look at the machine's own.
	gchar *root = umockdev_testbed_get_root_dir(m_state->testbed);
	const std::string usb = std::string(root) + "/dev/bus/usb/001";
	g_free(root);
	g_mkdir_with_parents(usb.c_str(), 0755);
}

usbsim &usbsim::instance()
{
	// Never destroyed: devices of static objects may still be plugged when
	// the process ends. The testbed's temporary folder is removed at exit.
	static usbsim *s = [] {
		usbsim *p = new usbsim;
		atexit([] {
			usbsim &me = usbsim::instance();
			std::lock_guard<std::mutex> g(me.m_state->lock);
			if (me.m_state->testbed)
				g_object_unref(me.m_state->testbed);
			me.m_state->testbed = nullptr;
		});
		return p;
	}();
	return *s;
}

std::string usbsim::next_devnode(std::string &syspath, std::string &busdir, int &devnum)
{
	std::lock_guard<std::mutex> g(m_state->lock);
	if (++m_state->devnum > 127) {
		m_state->devnum = 2;
		m_state->bus++;
	}
	devnum = m_state->devnum;
	char path[128];
	snprintf(path, sizeof path, "/sys/devices/pci0000:00/0000:00:14.0/usb%d/%d-%d", m_state->bus, m_state->bus,
		 devnum);
	syspath = path;
	char dir[32];
	snprintf(dir, sizeof dir, "%03d", m_state->bus);
	busdir = dir;
	char node[64];
	snprintf(node, sizeof node, "/dev/bus/usb/%03d/%03d", m_state->bus, devnum);
	return node;
}

bool usbsim::add(const std::string &description, const std::string &devnode, std::shared_ptr<usbsim_port> port)
{
	std::lock_guard<std::mutex> g(m_state->lock);
	if (!m_state->testbed)
		return false;
	// The handler first, then the device: the other order races (the node
	// could be opened before it answers).
	if (!umockdev_testbed_attach_ioctl(m_state->testbed, devnode.c_str(), port->handler, nullptr))
		return false;
	GError *error = nullptr;
	if (!umockdev_testbed_add_from_string(m_state->testbed, description.c_str(), &error)) {
		fprintf(stderr, "usbsim: %s\n", error ? error->message : "cannot add the device");
		if (error)
			g_error_free(error);
		umockdev_testbed_detach_ioctl(m_state->testbed, devnode.c_str(), nullptr);
		return false;
	}
	m_state->ports.push_back(port);
	return true;
}

void usbsim::remove_node(const std::string &devnode)
{
	std::lock_guard<std::mutex> g(m_state->lock);
	if (!m_state->testbed)
		return;
	gchar *root = umockdev_testbed_get_root_dir(m_state->testbed);
	unlink((std::string(root) + devnode).c_str());
	g_free(root);
}

void usbsim::remove(const std::string &syspath, const std::string &devnode)
{
	std::lock_guard<std::mutex> g(m_state->lock);
	if (!m_state->testbed)
		return;
	umockdev_testbed_remove_device(m_state->testbed, syspath.c_str());
	umockdev_testbed_detach_ioctl(m_state->testbed, devnode.c_str(), nullptr);
	// The testbed keeps the node file; libusb lists what the folder holds.
	gchar *root = umockdev_testbed_get_root_dir(m_state->testbed);
	unlink((std::string(root) + devnode).c_str());
	g_free(root);
}

// The device side of the port

std::string usbsim_device::plug()
{
	usbsim &sim = usbsim::instance();
	if (m_port)
		return m_devnode;
	std::string busdir;
	int devnum = 0;
	m_devnode = sim.next_devnode(m_syspath, busdir, devnum);
	std::string hex;
	char b[4];
	for (uint8_t v : descriptors()) {
		snprintf(b, sizeof b, "%02X", v);  // upper case: lower case is refused
		hex += b;
	}
	const std::string bus = std::to_string(atoi(busdir.c_str()));
	char dev[8];
	snprintf(dev, sizeof dev, "%03d", devnum);
	std::string text;
	text += "P: " + m_syspath.substr(4) + "\n";
	text += "N: bus/usb/" + busdir + "/" + dev + "=" + hex + "\n";
	text += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n";
	text += "E: DEVNAME=" + m_devnode + "\n";
	text += "E: BUSNUM=" + busdir + "\nE: DEVNUM=" + dev + "\n";
	text += "A: busnum=" + bus + "\nA: devnum=" + std::to_string(devnum) + "\n";
	text += "A: speed=5000\nA: bConfigurationValue=1\n";
	text += "H: descriptors=" + hex + "\n";
	m_port = std::make_shared<usbsim_port>(this, devnum);
	if (!sim.add(text, m_devnode, m_port)) {
		m_port->detach_device();
		m_port.reset();
		m_devnode.clear();
	}
	return m_devnode;
}

void usbsim_device::vanish()
{
	if (!m_port)
		return;
	{
		std::lock_guard<std::mutex> g(m_lock);
		m_lost = true;
	}
	usbsim::instance().remove_node(m_devnode);
}

int usbsim_device::open_clients() const
{
	return m_port ? m_port->open_clients() : 0;
}

void usbsim_device::unplug()
{
	if (!m_port)
		return;
	// The port outlives the device (the testbed keeps it): a request still
	// under way finds no device and fails.
	m_port->detach_device();
	usbsim::instance().remove(m_syspath, m_devnode);
	m_port.reset();
}
