// A simulated IIDC camera: the register space an IIDC grabber reaches by
// vendor requests (control and status registers at 0xF0F00000, node space
// with the absolute feature values, Format 7 mode blocks, vendor registers)
// and the frames it sends on its stream endpoint when asked for one. It knows
// nothing of a transport: the umockdev device iidccam puts it on the USB
// fixture, the tests' own transport and grabber put it behind the register
// primitives directly. Thread-safe: every call takes the camera's lock.
//
// It models what the grabber relies on: the capture state register 0x634
// (the state follows a write after a set delay, or never; frames ready in
// bits 0-11), the frame request register 0x61C (0x40000001 sends one frame
// of image data and footer times the bundle count, 0x80000000 the last one
// again), the software trigger 0x62C, the initialise and calibration busy
// bits, Format 7 inquiry and mode blocks with their value-setting register,
// the current video mode 0x604, the feature registers, the trigger registers
// 0x530/0x830, the timing block behind 0x73C, the readiness bit of 0x11A0
// (bit 1 while capturing), per-model vendor registers,
// the data commands 0x1194/0x119C (command bits set until a number of
// frames went by), the temperature status 0x482C and the category directory at 0x1600,
// the split view of the two-view sensors (sensor-mode support through
// 0x3100, the views' registers 0x3104-0x311C, frames of both views), the
// byte order switch 0x630 (16-bit samples big-endian until switched, when
// 0x400 offers the switch) and the defect-column list of the InGaAs models
// (0xF0E010C0, 0xF0E01100 on), the software trigger (a write of 0x80000000
// to 0x62C makes one frame while 0x830 holds the software edge code; with
// the software start code frames run free after the first fire), the output triggers (0x040C, 0x048C, 0x1200,
// 0x1300-0x1540 + 4n, the floats 0x1580-0x1598 + 0x20n, the channel sync
// 0x3090 and programmable start 0x30A0), the pulse interval 0x11E4 and the
// slide-scanner focus register 0xF0F10100, which takes effect when capture
// starts. Unlock writes are only recorded. Faults can be injected: failing reads and
// writes, stream time-outs, empty reads, stalls, lost frames and a device
// that is not found again after a reset.
#pragma once

#include <stdint.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Answer of the stream when the camera has nothing to send (the read waits).
constexpr int IIDCSIM_PENDING = 0x7FFF0000;

struct iidcsim_config
{
	std::string model = "K30910-50U-54";
	std::string serial = "000001";
	uint16_t bcddevice = 0x0100;		// camera version "1.00"
	int width = 64;				// image size of mode 0 (halved per mode)
	int height = 8;
	uint32_t coding = 0x05000000;		// 16-bit monochrome
	uint32_t codinginq = 0x84000000;	// colour codings offered (0x14): 8 and 16-bit mono
	uint32_t modeinq = 0xF0000000;		// Format 7 modes 0-3
	uint32_t footer = 0xE0000000 | 32;	// 0x3000: stamps in bits 31-29, footer bytes
	uint32_t basicinq = 0;			// 0x400
	uint32_t hiinq = (1u << 31) | (1u << 24) | (1u << 23) | (1u << 20) | (1u << 18) | (1u << 16);
	uint32_t loinq = 1u << 28;
	uint32_t triggerinq = 0x80000000u | (1u << 26) | (1u << 25) | (1u << 15) | (1u << 14) | (1u << 1) |
			      (1u << 0) | (1u << 16);
	int statedelay_ms = 0;			// state register follows a write; -1 never
	bool freerunning = true;		// a frame is ready whenever capturing
	bool streaming = false;			// frames come unasked while capturing
	// The two-view sensor: 0x3100 bit 31 offers the split view, bit 0 is
	// on; 0x3110 the sensor size, 0x3114 the size of a view, 0x310C and
	// 0x3108 the views' positions (vertical from the bottom).
	bool splitview = false;
	// The defect-column list, (column, value) pairs, and its kind.
	std::vector<std::pair<uint16_t, uint16_t>> defects;
	uint32_t defectkind = 1;
	// Output-trigger connectors (0: none): each has polarity control,
	// every source and kind, a delay of 0..1 s and a period of 0.2 ms..1 s.
	int strobes = 0;
	// The data commands of 0x1194 (dark) and 0x119C (shading): their
	// command bits (31, 23, 15, 7) read back set until this many frames
	// were sent after the write; 0 done at once, -1 never.
	int datacommand_frames = 0;
	// What 0x1190 (dark) and 0x1198 (shading) answer in bits 27-31 (the
	// calibrations the camera offers); the rest reads back as written.
	uint32_t darkcaps = 0, shadingcaps = 0;
	// Registers of the model's own (address -> value), set after the others.
	std::map<uint32_t, uint32_t> registers;
	// Stamps in each frame's footer: 0 none; 3 the K30910-50U-52 layout
	// (microsecond counter little-endian in halves at bytes 12 and 14,
	// frame stamp at 16, second word at 18); 1 the other layout (counter
	// big-endian at 8, frame stamp big-endian at 12, second word at 14).
	// The counter counts 33333 us per frame from 1000, the frame stamp from
	// 1, the second word is 0x5A5A.
	int footerlayout = 0;
};

// The K30910-22CU of the end-to-end tests: firmware 4.10, 64 x 16 pixels,
// a byte order that can be switched.
inline iidcsim_config iidcsim_k30910_22cu(const std::string &serial)
{
	iidcsim_config c;
	c.model = "K30910-22CU";
	c.serial = serial;
	c.bcddevice = 0x4100;
	c.width = 64;
	c.height = 16;
	c.basicinq = 0x00400000;
	return c;
}

class iidcsim
{
public:
	explicit iidcsim(const iidcsim_config &config = iidcsim_config());

	iidcsim(const iidcsim &) = delete;
	iidcsim &operator=(const iidcsim &) = delete;

	const iidcsim_config &config() const { return m_config; }
	// The camera version text as the grabber forms it from bcdDevice.
	std::string version() const;

	// Register transfers of `bytes` (whole words from `address` on): 0, or
	// -errno for an injected failure.
	int read(uint32_t address, uint8_t *data, uint32_t bytes);
	int write(uint32_t address, const uint8_t *data, uint32_t bytes);
	// The stream endpoint: bytes written into `data` (at most `length`; a
	// frame's transfer ends with its last byte), 0 an empty transfer,
	// IIDCSIM_PENDING nothing to send, or -errno.
	int stream(uint8_t *data, uint32_t length);
	void reset_device();
	void reset_endpoint();
	// After the last device reset: false when it was set not to come back.
	bool redetected() const;

	// The register store, unlogged.
	uint32_t get(uint32_t address) const;
	void set(uint32_t address, uint32_t value);
	void set_float(uint32_t address, float value);

	// Injections.
	void fail_reads(uint32_t address, int error, int count = -1, int skip = 0);
	void fail_writes(uint32_t address, int error, int count = -1, int skip = 0);
	void clear_faults();
	void set_statedelay(int ms);
	void set_freerunning(bool on);
	void add_frames(int n);			// frames the camera holds
	void stream_timeouts(int n);		// the next n stream reads wait
	void empty_reads(int n);		// the next n stream reads are empty
	void stall_stream(int n);		// the next n stream reads stall
	void lose_frames(int n);		// the next n requested frames never come
	void set_busy(uint32_t address, int reads); // bit 31 set for that many reads
	void set_value_setting_error(uint32_t bits); // bits 23-22 after a value setting
	void fail_redetection(int n);		// the next n resets lose the device
	void set_footer_size(uint32_t bytes);	// what the stream sends, whatever 0x3000 says
	void set_datacommand_frames(int frames); // see iidcsim_config

	// What the camera saw.
	struct transfer
	{
		char kind;		// 'r', 'w', 'b' stream read, 'R' device reset, 'E' endpoint reset
		uint32_t address;
		uint32_t bytes;
		uint32_t value;		// first word moved
		int result;
		std::chrono::steady_clock::time_point when;
	};
	std::vector<transfer> log() const;
	std::vector<uint32_t> writes_to(uint32_t address) const;
	int count(char kind, uint32_t address = 0) const;
	void clear_log();
	int64_t frames_sent() const;
	// The focus register's value the last capture ran with: the one held
	// when it started, or written while it runs (the grabber writes a
	// queued focus word just after the start).
	uint32_t focus_at_start() const;
	bool capturing() const;

	// Byte `offset` of the image data of frame `frame`.
	static uint8_t pattern(int64_t frame, int64_t offset);
	// Bytes per frame as the current mode makes them, and the footer's.
	uint32_t imagebytes() const;
	uint32_t footerbytes() const;
	// The footer of frame `frame`: its number (32 bits), 0xF00DF00D, then
	// the pattern; `bytes` long.
	static std::vector<uint8_t> footer(int64_t frame, uint32_t bytes);
	// The same footer with the stamps of a layout over it (see
	// iidcsim_config::footerlayout).
	static std::vector<uint8_t> footer(int64_t frame, uint32_t bytes, int layout);
	// The microsecond counter and frame stamp the footer of frame
	// `frame` carries.
	static uint32_t stamp_microseconds(int64_t frame) { return 1000u + 33333u * (uint32_t)frame; }
	static uint16_t stamp_frame(int64_t frame) { return (uint16_t)(frame + 1); }

	// Format 7 block of mode i.
	static uint32_t block(int mode) { return 0xF0F08000u + 0x100u * (uint32_t)mode; }

private:
	struct fault
	{
		uint32_t address;
		int error;
		int count;
		int skip;
	};
	void seed();
	uint32_t read_word(uint32_t address);
	void write_word(uint32_t address, uint32_t value);
	int take_fault(std::vector<fault> &faults, uint32_t address, uint32_t bytes);
	void send_frame(int64_t frame);
	int current_mode() const;
	uint32_t imagebytes_locked() const;
	uint32_t footerbytes_locked() const;
	bool bigendian_locked() const;
	// 1 a software edge trigger (a frame per fire), 2 a software start
	// (free run after the first fire), 0 neither.
	int softwaretrigger_locked() const;
	void record(char kind, uint32_t address, uint32_t bytes, uint32_t value, int result);

	iidcsim_config m_config;
	mutable std::mutex m_lock;
	std::map<uint32_t, uint32_t> m_regs;
	std::vector<fault> m_readfaults, m_writefaults;
	std::map<uint32_t, int> m_busy;
	uint32_t m_state = 0x40000000u;
	uint32_t m_target = 0x40000000u;
	std::chrono::steady_clock::time_point m_targetwhen;
	int m_statedelay;
	bool m_freerunning;
	int m_available = 0;
	int64_t m_next = 0;		// frames sent so far
	uint32_t m_focusatstart = 0;
	bool m_softstarted = false;
	std::deque<std::vector<uint8_t>> m_stream;
	size_t m_offset = 0;
	std::vector<uint8_t> m_last;
	int m_timeouts = 0, m_empty = 0, m_stalls = 0, m_lose = 0;
	uint32_t m_valueerror = 0;
	int m_failredetect = 0;
	bool m_redetected = true;
	int64_t m_footeroverride = -1;
	int m_commandframes;
	std::map<uint32_t, int64_t> m_commandat; // data-command register -> frames sent at its write
	std::vector<transfer> m_log;
};
