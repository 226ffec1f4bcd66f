// A simulated USB3 Vision camera on the USB fixture: the GenCP control
// channel on interface 0 (commands on OUT 0x01, acknowledges on IN 0x81,
// status at byte 4 and data from byte 12), the bootstrap registers (ABRM,
// SBRM, SIRM), the camera's own registers the grabber uses, the IIDC2
// register block behind the IIDC2 base (a register space the test may
// replace), and the stream on IN 0x83: payloads with an optional vendor
// header, images, and frame-index footers in either form, each payload
// ending in a short or empty packet. The images are sized by the
// configuration, or by the register space when it describes them (an IIDC2
// camera's image rectangle, pixel format and frame bundle), read again
// whenever the grabber reads the streaming registers or enables the stream. Faults can be injected: acknowledge
// statuses, lost or short acknowledges, user-data blocks, totals the buffers
// cannot hold, repeated frames after a stream recovery, acknowledges that
// come late, never come or do not echo the request id, and a final payload
// transfer padded to the size the host set.
#pragma once

#include <stdint.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "usbsim.h"

// The images of one payload as a camera's own registers set them.
struct u3v_streamgeometry
{
	uint32_t imagebytes = 0;
	uint32_t framespertransfer = 1;
};

// Registers behind the IIDC2 base, addressed by offset from it. Each access
// answers a GenCP status (0 success).
class u3v_registerspace
{
public:
	virtual ~u3v_registerspace() {}
	virtual uint16_t read(uint64_t offset, uint8_t *data, uint32_t bytes) = 0;
	virtual uint16_t write(uint64_t offset, const uint8_t *data, uint32_t bytes) = 0;
	// The payload's images the registers give now; false when the space
	// does not size the stream (the configuration's sizes hold).
	virtual bool streamgeometry(u3v_streamgeometry &) { return false; }
};

// A plain store: bytes read back as written, 0 where nothing was written.
class u3v_plainstore : public u3v_registerspace
{
public:
	uint16_t read(uint64_t offset, uint8_t *data, uint32_t bytes) override;
	uint16_t write(uint64_t offset, const uint8_t *data, uint32_t bytes) override;

private:
	std::map<uint64_t, uint8_t> m_bytes;
};

// Byte `offset` of image `frame` (frames counted from 0 per camera).
inline uint8_t u3v_pattern(int64_t frame, int64_t offset)
{
	return (uint8_t)((offset * 5 + frame * 11 + 3) & 0xFF);
}

struct u3vcam_config
{
	uint64_t sbrm = 0x10000;
	uint64_t sirm = 0x20000;
	uint64_t iidc2base = 0x100000;
	uint64_t capability = 0x5;	// bit 0 SIRM, bit 2 IIDC2
	uint32_t maxresponsetime = 200;
	uint32_t transfermode = 0;	// bit 29: the camera can stream without waits

	uint32_t imagebytes = 64 * 8 * 2;
	uint32_t framespertransfer = 1;
	uint32_t headerbytes = 0;	// vendor header at each payload's start
	uint32_t footerbytes = 0;	// frame-index footer after the images
	uint32_t trailerbytes = 0;	// the footer as a trailer transfer instead
	int indexform = 0;		// 0 none, 1 big-endian, 2 little-endian
	// Transfer sizes the streaming registers report (0: the payload).
	uint32_t transfersize = 0;
	uint32_t transfercount = 1;
	uint32_t finaltransfer1 = 0;
	uint32_t finaltransfer2 = 0;

	int period_ms = 0;		// frame period; 0 one frame ready at a time
	int64_t maxframes = -1;		// frames per acquisition, -1 no end

	// Each payload between a leader and a trailer, sent in the transfers
	// the host wrote into the streaming registers (which the camera then
	// leaves at 0 for the host). Off: the payload alone, as one transfer
	// of the sizes above.
	bool framed = true;
	// The sizes of its leader and trailer when framed (their own length
	// fields, and the sizes the camera requires).
	uint32_t framedleader = 52;
	uint32_t framedtrailer = 32;
	uint64_t manifest = 0x30000;	// manifest table; the description after it
	uint64_t features = 0x40000;	// the standard features' registers
	uint32_t maxcommand = 0x10400;	// longest command and acknowledge
	uint32_t maxack = 0x10400;
	uint32_t alignshift = 0;	// stream sizes are multiples of 1 << this
	// The transfer that ends a framed payload is sent whole, at the size
	// the host set for it, its bytes past the payload padding (the
	// standard allows it). Off: it ends where the payload does.
	bool padfinal = false;
	// A stream read that ends inside a packet the camera sends fails with
	// EOVERFLOW, as on a bus (babble), and that payload is lost. Off: the
	// packet's rest waits for the next read.
	bool babble = false;
	// The request id every acknowledge carries; -1: the command's own (a
	// camera that does not echo request ids sends one of its own).
	int32_t ackrequestid = -1;
	// The image the standard features describe (imagebytes follows them
	// when Width, Height or PixelFormat is written).
	uint32_t width = 64;
	uint32_t height = 8;
	uint32_t pixelformat = 0x01100007;	// Mono16
};

// Sizes of the stream's leader and trailer unless a test names others.
constexpr uint32_t U3V_LEADERBYTES = 52;
constexpr uint32_t U3V_TRAILERBYTES = 32;

class u3vcam : public usbsim_device
{
public:
	static constexpr uint64_t REG_FRAMEBUFFERSTATUS = 0xFFFFF0100000ull;
	static constexpr uint64_t REG_TRANSFERMODE = 0xFFFFF0100004ull;
	static constexpr uint64_t REG_ACQUISITIONCOMMAND = 0xFFFFF203003Cull;
	static constexpr uint64_t REG_IMAGEBUFFERMODE = 0xFFFFF203007Cull;
	static constexpr uint64_t REG_TRANSFERREADY = 0xFFFFF203009Cull;
	static constexpr uint64_t REG_HEADERSIZE = 0xFFFFF247030Cull;

	explicit u3vcam(const usbsim_spec &spec, const u3vcam_config &config = u3vcam_config());
	~u3vcam() override;

	// The register space behind the IIDC2 base (the camera owns it).
	void set_registerspace(std::unique_ptr<u3v_registerspace> space);
	u3v_registerspace &registerspace();
	const u3vcam_config &config() const { return m_config; }
	void set_config(const u3vcam_config &config);
	uint32_t payloadbytes() const;

	// Injections.
	void ack_status(uint16_t status, int count = 1);	// the next acknowledges
	void ack_status_at(uint64_t address, uint16_t status);	// every access there
	void lose_acks(int count);				// commands without answer
	void short_acks(int bytes, int count = 1);		// that many bytes fewer
	void user_block(const std::vector<uint8_t> &data, uint32_t total); // before the next frame
	void header_total(int64_t frame, uint32_t total);	// a frame's header total
	void repeat_after_recovery(bool on);			// resend the last frame once
	void set_register(uint64_t address, uint32_t value);	// bootstrap or own register
	// The next `count` commands are answered first by a pending
	// acknowledge naming `ms`, then by their acknowledge.
	void pending_acks(int count, uint16_t ms);
	// The next `count` commands are answered late: after the host gave up
	// waiting, their acknowledge comes ahead of the next command's.
	void late_acks(int count);
	// From now on every command is answered by pending acknowledges
	// naming `ms`, one every `interval` ms while the host listens, and
	// never by its acknowledge; an interval of 0 ends it.
	void pending_forever(uint16_t ms, int interval);
	// The next command keeps the camera busy `work` ms: pending
	// acknowledges naming `ms`, one every `interval` ms while the host
	// listens, then its acknowledge.
	void pending_while(int work, uint16_t ms, int interval);
	// The trailer of frame `frame` carries this status.
	void trailer_status(int64_t frame, uint16_t status);
	// The camera's GenICam description.
	const std::string &description() const { return m_xml; }
	// Offsets of the standard features' registers from config().features.
	enum {
		FEATURE_WIDTH = 0x00,
		FEATURE_HEIGHT = 0x04,
		FEATURE_PIXELFORMAT = 0x08,
		FEATURE_PAYLOADSIZE = 0x0C,
		FEATURE_ACQUISITIONMODE = 0x10,
		FEATURE_ACQUISITIONSTART = 0x14,
		FEATURE_ACQUISITIONSTOP = 0x18,
		FEATURE_TLPARAMSLOCKED = 0x1C,
	};

	// What the camera saw.
	std::vector<uint32_t> acquisition_commands() const;
	std::vector<std::pair<uint64_t, std::vector<uint8_t>>> register_writes() const;
	int64_t frames_sent() const;
	bool streaming() const;
	uint32_t sicontrol() const;

protected:
	int on_bulk_out(uint8_t ep, const uint8_t *data, int length) override;
	int on_bulk_in(uint8_t ep, uint8_t *data, int length) override;
	void on_reset() override;
	void on_resetep(uint8_t ep) override;

private:
	uint16_t read_register(uint64_t address, uint8_t *data, uint32_t bytes);
	uint16_t write_register(uint64_t address, const uint8_t *data, uint32_t bytes);
	void command(uint32_t value);
	int64_t available();
	std::vector<std::vector<uint8_t>> payload(int64_t frame) const;
	void seed_registers();
	void seed_streamregisters();
	// Takes the payload's images from the register space, as a camera
	// whose image registers size its stream.
	void follow_geometry();
	bool is_streaming() const;
	bool in_space(uint64_t address) const;
	// Whether every byte of [address, address + bytes) is a register.
	bool mapped(uint64_t address, uint32_t bytes) const;
	uint16_t write_feature(uint32_t offset, uint32_t value);
	// The host's stream sizes hold the leader, payload and trailer.
	bool sizes_fit() const;
	void build_description();
	std::vector<uint8_t> leader(int64_t frame) const;
	std::vector<uint8_t> trailer(int64_t frame, uint32_t valid) const;
	std::vector<uint8_t> pendingack(uint16_t request, uint16_t ms) const;

	u3vcam_config m_config;
	std::unique_ptr<u3v_registerspace> m_space;
	std::map<uint64_t, uint8_t> m_memory;
	std::deque<std::vector<uint8_t>> m_acks;
	size_t m_ackoffset = 0;
	uint16_t m_ackstatus = 0;
	int m_ackstatuscount = 0;
	std::map<uint64_t, uint16_t> m_statusat;
	int m_lostacks = 0;
	int m_shortbytes = 0;
	int m_shortcount = 0;

	uint32_t m_si = 0;
	bool m_acquiring = false;
	uint32_t m_ibm = 0;
	bool m_nowaitenabled = false;
	// Frames counted from the camera's start: sent whole, released by
	// command 10 (image-buffer mode), and the base of the period clock.
	int64_t m_streamed = 0;
	int64_t m_released = 0;
	int64_t m_base = 0;
	std::chrono::steady_clock::time_point m_start;
	std::deque<std::vector<uint8_t>> m_transfers;	// of the payload under way
	size_t m_offset = 0;
	int64_t m_current = -1;				// its frame, -1 none, -2 a repeat
	std::deque<std::vector<uint8_t>> m_userblocks;
	std::map<int64_t, uint32_t> m_totals;
	bool m_repeat = false;
	bool m_resume = false;				// streaming before the last reset
	std::string m_xml;
	uint32_t m_acqmode = 0;
	uint32_t m_tllocked = 0;
	int m_pendingacks = 0;
	uint16_t m_pendingms = 0;
	int m_lateacks = 0;
	std::deque<std::vector<uint8_t>> m_late;	// answers held back
	int m_foreverinterval = 0;
	uint16_t m_foreverms = 0;
	int32_t m_foreverrequest = -1;			// the request kept waiting
	std::chrono::steady_clock::time_point m_nextpending;
	int m_work = 0, m_workinterval = 0;		// pending_while, for the next command
	uint16_t m_workms = 0;
	std::vector<uint8_t> m_workack;			// the busy command's answer
	std::chrono::steady_clock::time_point m_workdone;
	std::map<int64_t, uint16_t> m_trailerstatus;
	std::vector<uint32_t> m_commands;
	std::vector<std::pair<uint64_t, std::vector<uint8_t>>> m_writes;
};
