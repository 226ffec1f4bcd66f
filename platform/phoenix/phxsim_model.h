// Inside the simulated board set: boards, channels with their serial camera,
// CoaXPress device space and acquisition state, the handles the API hands
// out, and the one lock over all of it. Shared by the API calls
// (phxapi.cpp), the description loader (phxsim_load.cpp), the event threads
// (phxsim_acquire.cpp), the CoaXPress device (phxsim_device.cpp) and the
// control interface (phxsim_control.cpp).
#pragma once

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "phxapi.h"
#include "phxsim.h"
#include "sswregs.h"

class camsim;
class iidc2sim;

namespace phxsim {

struct fault {
	int kind;
	uint32_t what;
	int32_t code;
	int count;
};

// A user buffer as a stream buffer object: its address and the stamps of
// the frame it holds, one per destination line.
struct bufobj {
	int index = 0;
	void *address = nullptr;
	std::vector<uint64_t> stamps;
};

struct handle;

struct channel {
	channel();
	~channel();

	int board = 0;
	int position = 0;

	// Described.
	std::string port;
	int32_t openstatus = 0;
	uint32_t clinfo = 0;
	uint32_t bitrate = 0;
	uint32_t discovery = 0;
	uint32_t crc = 0;
	std::unique_ptr<camsim> camera;
	int pieces = 0;
	int period = 5;
	// The camera exposes on the board's exposure pulse (else it runs free).
	bool external = false;
	uint64_t stampstart = 1000000000ull;
	uint64_t stampframe = 10000000ull;
	uint64_t stampline = 10000ull;

	// CoaXPress device space: bootstrap words (host order) and texts by
	// address, the acquisition registers and the IIDC2 camera.
	bool cxp = false;
	std::map<uint32_t, uint32_t> words;
	std::map<uint32_t, std::string> texts;
	std::map<uint32_t, uint32_t> textsize;
	std::unique_ptr<iidc2sim> iidc2;
	uint32_t iidc2address = 0;
	// The camera's setting words, in the window the FireBird board maps
	// them to (0xEE000000, the original model text at 0xE2002010).
	std::unique_ptr<sswregs> ssw;
	uint32_t acqstart = 0x6000;
	uint32_t acqstop = 0x6004;
	int acqwrites[2] = { 0, 0 };
	int resetreads = 2;
	int resetpending = 0;

	// State.
	handle *owner = nullptr;
	// The parameters the event thread reads for every frame.
	struct frameparams {
		uint32_t blocking = 0, xlength = 0, ylength = 0, activelines = 0, perbuffer = 0, continuous = 0,
			 exptrigsrc = 0;
	};
	std::map<uint32_t, uint32_t> params;
	uint64_t paramwrites = 0;
	uint64_t framewrites = ~0ull; // `paramwrites` when `framep` was read
	frameparams framep;
	// Values the board reports whatever was written (set by tests).
	std::map<uint32_t, uint32_t> reported;
	uint32_t intmask = 0;
	int ccmode[4] = { 0, 0, 0, 0 };
	stLutInfo lut = {};
	std::vector<fault> faults;
	std::deque<std::string> incoming;
	std::string transmitted;
	std::string partial;
	int busyreads = 0;
	int stuckreads = 0;

	// Acquisition.
	etPhxCallback callback = nullptr;
	void *context = nullptr;
	std::vector<stImageBuff> buffers;
	std::vector<std::unique_ptr<bufobj>> objects;
	std::deque<int> ready;
	bool running = false;
	// Raised by every start, stop and buffer change: a frame under way
	// whose run changed is not reported.
	uint64_t generation = 0;
	int frame = 0;
	int target = 0;
	int nextbuf = 0;
	int credits = 0;
	int total = 0;
	// Buffer releases since the run's start.
	uint32_t releases = 0;
	std::deque<uint32_t> raises;
	int raised = 0;
	bool filling = false;
	bool quit = false;
	bool started = false;
	std::thread thread;
	std::thread::id threadid;
	std::condition_variable wake;
	std::condition_variable done;

	uint32_t param(uint32_t id, uint32_t def = 0) const;
	// Every write of `params` goes through these, so that the frame
	// parameters are read again after it.
	void set_param(uint32_t id, uint32_t value);
	void clear_params();
	// The frame parameters, read from `params` once after each write.
	const frameparams &frame_params();
	// The first fault of `kind` that matches `what` and still strikes;
	// counts it down. Null when none.
	fault *strike(int kind, uint32_t what);
	fault *strike_range(int kind, uint32_t address, uint32_t bytes);
};

struct board {
	int number = 0;
	uint32_t info = 0;
	std::string properties;
	std::string design;
	uint32_t revhw = 0;
	uint32_t revsw = 0;
	uint32_t revfwlib = 0;
	uint32_t pcie = 0;
	std::map<int, std::unique_ptr<channel>> channels;
	// Firmware (phxsim_firmware.cpp).
	bool hasrevfwflash = false;
	uint32_t revfwflash = 0;
	std::vector<std::string> libdesigns;
	int programms = 0;
	int32_t programstatus = PHX_OK;
};

struct handle {
	std::string configfile;
	uint32_t boardnumber = PHX_BOARD_NUMBER_AUTO;
	uint32_t channelnumber = PHX_CHANNEL_NUMBER_1;
	uint32_t variant = PHX_DIGITAL;
	uint32_t configmode = PHX_CONFIG_NORMAL;
	etPhxErrHandler handler = nullptr;
	channel *chan = nullptr;
	// A configuration load of a board the set does not describe: the
	// shared serial line of the landed serial port tests.
	bool legacy = false;
	uint32_t legacyboardchannel = 0;
};

struct state {
	// Ends the event threads that are still running and frees the handles
	// left open (the process is ending).
	~state();

	std::mutex lock;
	std::map<int, std::unique_ptr<board>> boards;
	bool loaded = false;
	std::string error;
	std::set<handle *> handles;
	std::deque<phxsim_call> calls;
	bool recording = true;

	// The shared serial line.
	std::deque<std::string> incoming;
	std::string transmitted;
	uint32_t speed = 9600;
	uint32_t info = 0;
	int failload = 0;
	uint32_t refused = 0;
	uint32_t lastboardchannel = 0;
};

state &sim();

// Takes the set's lock. The event thread and the application's buffer calls
// each hold it for well under a microsecond at a time, once or more a frame:
// a caller that finds it taken tries again for a moment, as a driver's
// spinlock would, before it sleeps, so that handing it over does not go
// through the kernel every frame.
inline void lock_spinning(std::unique_lock<std::mutex> &l)
{
	for (int i = 0; i < 200; i++) {
		if (l.try_lock())
			return;
#if defined(__x86_64__) || defined(__i386__)
		__builtin_ia32_pause();
#endif
	}
	l.lock();
}

// Everything below runs with sim().lock held unless said.
channel *find_channel(state &s, int board, int position);
board *find_board(state &s, int board);
bool valid(state &s, tHandle h);
void record(state &s, const char *function, const handle *h, uint32_t what, uint32_t value, int32_t status,
	    const std::string &detail = std::string());

// Description (phxsim_load.cpp). Stops every event thread (takes and
// releases the lock itself: call without it).
bool load_file(const std::string &path);
bool load_text(const std::string &text, const std::string &folder, const std::string &name);
// Ends every channel's event thread and forgets the boards; with the lock
// not held.
void clear_boards();

// Acquisition (phxsim_acquire.cpp). `l` holds sim().lock.
etStat acquire(std::unique_lock<std::mutex> &l, handle *h, etAcq op, void *argument);
etStat streamread(std::unique_lock<std::mutex> &l, handle *h, etAcq op, void *buffer);
etStat bufferparam(handle *h, tHandle buffer, etBufferParam param, void *value);
uint32_t status_of(channel &c);
// Ends the channel's event thread cooperatively (never from the thread
// itself, which is only told to end); the lock is dropped while joining.
void stop_thread(std::unique_lock<std::mutex> &l, channel &c);
void set_userbuffers(channel &c, const stImageBuff *list);

// CoaXPress device space (phxsim_device.cpp).
etStat control_read(channel &c, uint32_t address, uint8_t *buffer, uint32_t &count);
etStat control_write(channel &c, uint32_t address, const uint8_t *buffer, uint32_t &count);
bool device_peek(channel &c, uint32_t address, uint32_t &value);
bool device_poke(channel &c, uint32_t address, uint32_t value);
void device_setup(channel &c);

// Serial line of a channel or the shared one (phxapi.cpp).
void serial_transmit(state &s, handle *h, const uint8_t *data, uint32_t count);

// Firmware (phxsim_firmware.cpp). A board key of the firmware side: 1 taken,
// -1 a bad value (the reason in `why`), 0 none of them. A read of the
// design parameters: false when `p` is none of them.
int firmware_key(board &b, const std::string &key, const std::string &value, std::string &why);
bool firmware_get(const board &b, const channel &c, uint32_t p, void *value, etStat &status, uint32_t &shown);
// A programming of `design` (1-based) through `function`; takes the lock
// itself.
etStat program(tHandle th, const char *function, uint32_t what, uint32_t design);

} // namespace phxsim
