// Simulated USB devices for the tests, served to Debian's real libusb 0.1
// through umockdev: one testbed per test process (libusb picks its device
// folder once, at its first usb_init), any number of devices plugged into it.
// A device is described by a spec (ids, versions, strings, interface layout);
// its behaviour comes from the virtual hooks a simulator overrides (u3vcam).
// Every hook runs on umockdev's worker thread under the device's lock.
#pragma once

#include <stdint.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the device reports about itself.
struct usbsim_spec
{
	uint16_t vid = 0xF5C2;
	uint16_t pid = 0x1429;
	uint16_t bcdusb = 0x0300;
	uint16_t bcddevice = 0x0100;
	std::string manufacturer = "Tarnoweli";
	std::string product = "K1369-23B";
	std::string serial = "000001";
	// String descriptor index of the serial number (product is always 2).
	uint8_t iserial = 3;
	// 1: one vendor interface with bulk IN 0x81 and bulk OUT 0x02 (IIDC over
	// vendor requests). 2: the USB3 Vision layout: interface 0 control (IN
	// 0x81, OUT 0x01), interface 1 event (IN 0x82), interface 2 stream (IN
	// 0x83).
	int layout = 2;
	uint16_t maxpacket = 1024;
	// What the usbfs capability query answers: zero packets and bulk
	// continuation, no lifted packet size limit, so that libusb 1.0 sends
	// large bulk transfers in 16 KiB URBs that continue one another.
	uint32_t usbfscaps = 0x03;
	// Strings of the USB3 Vision device-info descriptor (layout 2).
	std::string guid = "F5C214290000000001";
	std::string version = "1.0.0";
};

// One recorded event of a device's traffic.
struct usbsim_event
{
	enum kind_t {
		CONTROL,	// a, b: request type, request; c: value; d: index; data
		BULKOUT,	// a: endpoint; data
		URBIN,		// a: endpoint; c: URB length asked
		SETCONFIG,	// c: configuration
		CLAIM,		// c: interface
		RELEASE,	// c: interface
		RESETEP,	// a: endpoint
		CLEARHALT,	// a: endpoint
		RESET,
		OPEN,		// a new client (file descriptor)
	};
	kind_t kind;
	uint8_t a = 0, b = 0;
	uint32_t c = 0, d = 0;
	std::vector<uint8_t> data;
};

// Answer of a bulk IN hook that has no data yet: the URB stays in flight and
// is offered again at the client's next poll.
constexpr int USBSIM_PENDING = 0x7FFF0000;

class usbsim_port;

class usbsim_device
{
public:
	explicit usbsim_device(const usbsim_spec &spec);
	virtual ~usbsim_device();

	usbsim_device(const usbsim_device &) = delete;
	usbsim_device &operator=(const usbsim_device &) = delete;

	// Plugs the device into the testbed; its node, e.g. "/dev/bus/usb/001/002".
	std::string plug();
	// Unplugs it: every later request of a client still open fails with
	// ENODEV. A derived simulator calls this in its own destructor.
	void unplug();
	// Leaves the bus: the node is gone from the device folder (libusb drops
	// the device at its next look) and every request of a file still open
	// fails with ENODEV. unplug later.
	void vanish();
	const std::string &devnode() const { return m_devnode; }
	const usbsim_spec &spec() const { return m_spec; }

	// Recorded traffic (copies, thread-safe).
	std::vector<usbsim_event> events() const;
	std::vector<usbsim_event> events(usbsim_event::kind_t kind) const;
	void clear_events();
	// Clients (file descriptors) open now and interfaces they hold.
	int open_clients() const;

	// Injections.
	void pause(uint8_t ep, bool on);	// IN URBs of ep stay in flight
	void stall_after(uint8_t ep, int64_t bytes); // ep halts after that many more bytes
	void fail_claims(int n);		// next n claims answer EBUSY
	void fail_resetep(int n);		// next n endpoint resets answer EIO
	void lose_on_reset(bool on);		// gone after the next device reset
	void empty_packet(uint8_t ep);		// one zero-length transfer on ep next
	// The next n vendor control transfers and bulk OUT transfers move at
	// most `bytes` bytes (a reply or a take cut short).
	void short_transfers(int bytes, int n);
	int is_lost() const;

	// Data of the generic device: IN transfers on ep, each delivered as its
	// own transfer (ending in a short or empty packet).
	void queue_in(uint8_t ep, const std::vector<uint8_t> &bytes);

	// The device's lock: simulators take it around state the tests read.
	std::mutex &lock() const { return m_lock; }

	// Descriptor bytes as the device node file serves them.
	std::vector<uint8_t> descriptors() const;

protected:
	// Hooks (the device lock is held). Vendor and class control transfers:
	// bytes moved or -errno. Standard requests are answered before.
	virtual int on_control(uint8_t requesttype, uint8_t request, uint16_t value, uint16_t index,
			       uint8_t *data, uint16_t length);
	// Bulk OUT: bytes taken or -errno.
	virtual int on_bulk_out(uint8_t ep, const uint8_t *data, int length);
	// Bulk IN: bytes written into data (at most length), USBSIM_PENDING, or
	// -errno.
	virtual int on_bulk_in(uint8_t ep, uint8_t *data, int length);
	virtual void on_reset();
	virtual void on_resetep(uint8_t ep);

	// Records an event (the lock is held).
	void record(usbsim_event e);

private:
	friend class usbsim_port;
	friend class usbsim;
	int handle_control(uint8_t requesttype, uint8_t request, uint16_t value, uint16_t index, uint8_t *data,
			   uint16_t length);
	int handle_bulk_in(uint8_t ep, uint8_t *data, int length);
	// A hook's byte count cut short while a short transfer is asked for.
	int shortened(int result);
	int string_descriptor(uint8_t index, uint16_t langid, uint8_t *data, uint16_t length);
	int set_halted(uint8_t ep, bool on);

	usbsim_spec m_spec;
	std::string m_devnode;
	std::string m_syspath;
	std::shared_ptr<usbsim_port> m_port;
	mutable std::mutex m_lock;
	std::vector<usbsim_event> m_events;
	std::map<uint8_t, std::deque<std::vector<uint8_t>>> m_in;
	std::map<uint8_t, size_t> m_inoffset;
	std::map<uint8_t, bool> m_paused;
	std::map<uint8_t, int64_t> m_stallafter;
	std::map<uint8_t, bool> m_halted;
	std::map<uint8_t, int> m_empty;
	int m_failclaims = 0;
	int m_failresetep = 0;
	int m_shortbytes = 0;
	int m_shortcount = 0;
	bool m_loseonreset = false;
	bool m_lost = false;
};

// The process's testbed. The first call creates it; a process that does not
// run under umockdev's preload ends with exit code 77 (skipped).
class usbsim
{
public:
	static usbsim &instance();

	// Bus and device numbers of the next plug.
	std::string next_devnode(std::string &syspath, std::string &busdir, int &devnum);
	bool add(const std::string &description, const std::string &devnode, std::shared_ptr<usbsim_port> port);
	void remove(const std::string &syspath, const std::string &devnode);
	void remove_node(const std::string &devnode);

private:
	usbsim();
	struct state;
	state *m_state;
};
