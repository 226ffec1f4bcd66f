// The simulated IIDC2 camera: one camera's IIDC2 register space, built from
// a camera description file (tests/sim/iidc2/cameras/), that any transport
// of the tests puts behind its register access (the simulated grabber
// module's grabber, a USB3 Vision or Phoenix stand-in). Transfers are bytes
// at 64-bit addresses with the transfer flags and answer ZELOERR codes; the
// camera keeps a transfer log and takes injected faults. Thread-safe.
//
// Addresses: with flag bit 0 clear an address is an offset into the
// register space (the register base plus its low 32 bits, as the grabbers
// form it); with bit 0 set it is absolute. The log and the fault addresses
// are absolute.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

class iidc2sim
{
public:
	iidc2sim();
	~iidc2sim();

	iidc2sim(const iidc2sim &) = delete;
	iidc2sim &operator=(const iidc2sim &) = delete;

	// Builds the camera from a description file or text, replacing the
	// previous one. False with the reason (file and line) in `error`.
	bool load(const std::string &path, std::string *error = nullptr);
	bool load_text(const std::string &text, std::string *error = nullptr);

	// One transfer. `timeout` is recorded, not waited for. 1 or a negative
	// ZELOERR: 0x83002000 when the camera refuses the access (a read-only
	// field, a value outside the register's range or set), 0x80000841 for
	// an address range that wraps or a write that is not within one
	// register block or area, or an injected code.
	int32_t read(uint64_t address, void *buffer, uint32_t bytes, uint32_t flags, int timeout = -1);
	int32_t write(uint64_t address, const void *buffer, uint32_t bytes, uint32_t flags, int timeout = -1);

	uint64_t get_registerbase() const;
	// Absolute block address of a register the camera has, 0 otherwise.
	uint64_t address_of(const std::string &name) const;

	// Value word of a register as the camera holds it (enum and plain at
	// A+28 or A+12, bb32 at A+16, int32 raw at A+28), in the bank its
	// selector picks now or in `bank`; no transfer is logged.
	bool get_value(const std::string &name, uint32_t &value, int bank = -1) const;
	bool set_value(const std::string &name, uint32_t value, int bank = -1);
	// Any word of the space (absolute), unlogged.
	bool peek(uint64_t address, uint32_t &value) const;
	bool poke(uint64_t address, uint32_t value);
	// True when the byte at `address` (absolute) is text data of a byte
	// array register: a transport whose words travel in another order than
	// the camera's passes these bytes as they are.
	bool is_text(uint64_t address) const;

	// Faults: transfers in `direction` ('r' or 'w') whose bytes touch
	// [address, address + 4) answer `code`; the first `skip` of them pass,
	// then `count` fail (-1: all).
	void add_fault(uint64_t address, char direction, int32_t code, int count = -1, int skip = 0);
	// The same on a register: `offset` within its block, -1 the whole block.
	bool add_fault(const std::string &name, int offset, char direction, int32_t code, int count = -1, int skip = 0);
	void clear_faults();

	struct transfer {
		char direction;
		uint64_t address;
		uint32_t bytes;
		uint32_t flags;
		int timeout;
		// First word of the data written or read (0 when fewer bytes).
		uint32_t value;
		int32_t result;
		// Register name and offset ("IMAGE SIZE+56"), "DIRECTORY+8", or the
		// address in hex.
		std::string where;
	};
	std::vector<transfer> get_log() const;
	// One line per transfer: "w IMAGE SIZE+56 4 =0x40", with " t<ms>" for a
	// time-out other than -1, " f<hex>" for flags and " !<hex>" for a
	// failure.
	std::vector<std::string> get_logtext() const;
	static std::string to_text(const transfer &t);
	void clear_log();
	// Whether transfers are kept for get_log (on by default); off, the
	// kept log is emptied and stays empty, and only a log file records.
	void set_memorylog(bool on);
	// Also appends each line to a file (empty path: stop).
	void set_logfile(const std::string &path);

	// The footer of the next frame in the layout the FOOTER FORMAT register
	// selects; advances the time and frame counters that FOOTER RESET ALL
	// resets. Writes at most `bytes` bytes.
	void make_footer(void *record, uint32_t bytes);

	// What the camera's trigger setting lets it send now: frames at its
	// own pace, one frame per software trigger taken, frames at its pace
	// once a software START trigger was taken, frames at the master pulse
	// interval, or none until an external trigger (which never comes).
	enum { GATE_FREE = 0, GATE_PERTRIGGER = 1, GATE_AFTERSTART = 2, GATE_MASTERPULSE = 3, GATE_EXTERNAL = 4 };
	struct framegate {
		int kind;
		// Master pulse interval in seconds.
		double interval;
		// Software triggers the camera took since it was built.
		uint64_t triggers;
	};
	framegate get_framegate() const;
	// A trigger the grabber sent over the link: taken, as a software
	// trigger is, while TRIGGER MODE is on and TRIGGER SOURCE is the
	// link's (125). Answers whether the camera took it.
	bool take_linktrigger();

	struct model;

private:
	model *m;
};
