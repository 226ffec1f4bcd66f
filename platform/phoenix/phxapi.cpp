// The Phoenix API calls of the stand-in: handles, open and close over the
// simulated board set, parameters, the serial lines and the register ports.
// Acquisition is in phxsim_acquire.cpp, the CoaXPress device in
// phxsim_device.cpp. A handle that a configuration load made for a board
// the set does not describe talks to the one shared serial line that the
// landed serial port tests script with phxsim_push_incoming.
#include <stdio.h>
#include <string.h>

#include "camsim.h"
#include "iidc2sim.h"
#include "phxsim_model.h"

namespace phxsim {

namespace {

// PHX_ParameterSet answers PHX_ERROR_BAD_PARAM for these ids, but tests for an injected fault and
// for busyreads first, so either of those hides the refusal.
bool is_readonly(uint32_t p)
{
	switch (p) {
	case PHX_BOARD_INFO:
	case PHX_REV_HW:
	case PHX_REV_SW:
	case PHX_REV_FW_LIB:
	case PHX_REV_FW_FLASH:
	case PHX_PCIE_INFO:
	case PHX_BOARD_PROPERTIES:
	case PHX_STR_DESIGN_FLASH:
	case PHX_COMMS_PORT_NAME:
	case PHX_STATUS:
	case PHX_CL_INFO:
	case PHX_CXP_BITRATE:
	case PHX_CXP_DISCOVERY:
	case PHX_COMMS_INCOMING:
	case PHX_COMMS_OUTGOING:
		return true;
	default:
		return false;
	}
}

// A string literal lives as long as the program, so the pointer PHX_ParameterGet hands out for a
// channel with no port name stays usable after the lock is released.
const char *empty_text = "";

// The channel (1 to 8) of a PHX_CHANNEL_NUMBER value or of a configuration
// load's word; channel 1 when it names none.
int channel_of(uint32_t word)
{
	// Bits 8 to 11 carry the channel in units of PHX_CHANNEL_NUMBER_1. PHX_ParameterGet multiplies
	// by the same unit when it reports the position.
	const uint32_t n = (word & 0xF00) / PHX_CHANNEL_NUMBER_1;
	return n >= 1 && n <= 8 ? (int)n : 1;
}

// Text for the call record: at most 200 characters.
std::string clip(const char *text)
{
	// Constructing a std::string from a null pointer is undefined, and callers pass the
	// application's pointer through unchecked.
	if (!text)
		return "(null)";
	std::string t(text);
	return t.size() > 200 ? t.substr(0, 200) : t;
}

// Revision words are split by byte: a revhw of 0x00020304 gives major 2, minor 3 and subminor 4.
// Ids outside the switch give 0, so a new board id needs a case here as well as in
// PHX_ParameterGet.
uint32_t board_value(const board &b, uint32_t p)
{
	switch (p) {
	case PHX_BOARD_INFO:
		return b.info;
	case PHX_REV_HW:
		return b.revhw;
	case PHX_REV_SW:
		return b.revsw;
	case PHX_REV_FW_LIB:
		return b.revfwlib;
	case PHX_REV_FW_FLASH:
		// A board described without a flash revision reports its hardware revision in its place.
		return b.hasrevfwflash ? b.revfwflash : b.revhw;
	case PHX_REV_HW_MAJOR:
		return b.revhw >> 16 & 0xFF;
	case PHX_REV_HW_MINOR:
		return b.revhw >> 8 & 0xFF;
	case PHX_REV_HW_SUBMINOR:
		return b.revhw & 0xFF;
	case PHX_REV_SW_MAJOR:
		return b.revsw >> 16 & 0xFF;
	case PHX_REV_SW_MINOR:
		return b.revsw >> 8 & 0xFF;
	case PHX_REV_SW_SUBMINOR:
		return b.revsw & 0xFF;
	case PHX_PCIE_INFO:
		return b.pcie;
	default:
		return 0;
	}
}

// The error handler of a failed call runs without the lock.
etStat finish(std::unique_lock<std::mutex> &l, handle *h, const char *function, etStat status)
{
	// On this path the lock stays held and the caller's lock object releases it on return.
	if (status == PHX_OK || !h || !h->handler)
		return status;
	// The pointer is copied while the lock is held, because another thread may destroy the handle
	// once it is released. The handler may itself call the API, which would deadlock on this
	// non-recursive mutex if it were still locked. Callers must therefore do their recording
	// before finish() and touch no shared state after it.
	etPhxErrHandler f = h->handler;
	l.unlock();
	f(function, status, "stand-in");
	return status;
}

// Opens channel (board, position) of the set for `h`.
etStat bind(state &s, handle *h, int boardnumber, int position)
{
	// The checks run in a fixed order: missing channel, injected fault, configured open status,
	// existing owner. A counted open fault is thus used up even by an attempt on a channel that is
	// already taken. None of the failure paths changes the handle or the channel's owner.
	channel *c = find_channel(s, boardnumber, position);
	if (!c)
		return PHX_ERROR_OPEN_FAILED;
	if (fault *f = c->strike(PHXSIM_FAULT_OPEN, 0))
		return f->code;
	if (c->openstatus != PHX_OK)
		return c->openstatus;
	if (c->owner)
		return PHX_ERROR_OPEN_FAILED;
	// Owner and chan point at each other and must change together; unbind() clears both.
	c->owner = h;
	h->chan = c;
	// The previous owner's settings go first, since the defaults written further down would be
	// wiped if the order were reversed.
	c->clear_params();
	c->intmask = 0;
	c->callback = nullptr;
	c->context = nullptr;
	c->buffers.clear();
	c->objects.clear();
	c->ready.clear();
	c->running = false;
	c->set_param(PHX_COMMS_SPEED, 9600);
	c->set_param(PHX_ACQ_NUM_IMAGES, 1);
	c->set_param(PHX_ACQ_BUFFER_START, 1);
	c->set_param(PHX_DST_PTR_TYPE, PHX_DST_PTR_INTERNAL);
	return PHX_OK;
}

// Does nothing for a handle without a channel, so closing twice, or closing a legacy or unopened
// handle, is harmless. The caller holds the lock and passes the lock object on because
// stop_thread() needs it.
void unbind(std::unique_lock<std::mutex> &l, handle *h)
{
	channel *c = h->chan;
	if (!c)
		return;
	// Acquisition has to stop before the buffer, object and ready lists are emptied, and before
	// the channel is offered to another owner.
	stop_thread(l, *c);
	// The thread may have been the last user: the handle still owns it.
	c->running = false;
	c->buffers.clear();
	c->objects.clear();
	c->ready.clear();
	c->owner = nullptr;
	h->chan = nullptr;
}

// Needs the lock held and a registered handle. Erasing the pointer from the set makes valid()
// refuse later calls that still carry it.
void destroy(std::unique_lock<std::mutex> &l, state &s, handle *h)
{
	unbind(l, h);
	s.handles.erase(h);
	delete h;
}

} // namespace

state &sim()
{
	// Built on the first call, which C++ guarantees to be free of races, and destroyed at program
	// exit.
	static state s;
	return s;
}

state::~state()
{
	std::unique_lock<std::mutex> l(lock);
	for (auto &b : boards) {
		for (auto &c : b.second->channels) {
			stop_thread(l, *c.second);
			// A std::thread destroyed while still joinable ends the program, so it is joined here.
			// The lock is dropped for the join because a thread waiting for that lock could not
			// finish otherwise.
			if (c.second->thread.joinable()) {
				std::thread t = std::move(c.second->thread);
				l.unlock();
				t.join();
				l.lock();
			}
		}
	}
	// Handles the application left open are freed without unbind(), since their channels go away
	// with this state.
	for (handle *h : handles)
		delete h;
	handles.clear();
}

channel::channel()
{
}

channel::~channel()
{
}

uint32_t channel::param(uint32_t id, uint32_t def) const
{
	// Uses find() rather than the index operator, so asking for an unset parameter does not create
	// an entry that PHX_CameraConfigSave would then write out.
	auto it = params.find(id);
	return it == params.end() ? def : it->second;
}

void channel::set_param(uint32_t id, uint32_t value)
{
	// Writes to params must be paired with a step of paramwrites, which tells frame_params() that
	// its copy is stale. Changing the map directly would leave old frame values in use.
	params[id] = value;
	paramwrites++;
}

void channel::clear_params()
{
	params.clear();
	paramwrites++;
}

const channel::frameparams &channel::frame_params()
{
	// Spares repeated map lookups while no parameter changes. With paramwrites at 5 and
	// framewrites at 4 the seven values are read again and framewrites becomes 5; the next call
	// returns the copy directly. The returned reference shows new values after a later refresh.
	if (framewrites != paramwrites) {
		framep.blocking = param(PHX_ACQ_BLOCKING);
		framep.xlength = param(PHX_BUF_DST_XLENGTH);
		framep.ylength = param(PHX_BUF_DST_YLENGTH);
		framep.activelines = param(PHX_CAM_ACTIVE_YLENGTH);
		framep.perbuffer = param(PHX_ACQ_IMAGES_PER_BUFFER);
		framep.continuous = param(PHX_ACQ_CONTINUOUS);
		framep.exptrigsrc = param(PHX_EXPTRIG_SRC);
		framewrites = paramwrites;
	}
	return framep;
}

// Finds the first live fault of this kind and id and uses up one strike. A count of 2 hits twice
// and then rests at 0, which means spent; a negative count is not lowered and so keeps hitting.
// Merely asking consumes a strike, so call it once per simulated operation.
fault *channel::strike(int kind, uint32_t what)
{
	for (fault &f : faults) {
		if (f.kind != kind || f.what != what || f.count == 0)
			continue;
		if (f.count > 0)
			f.count--;
		return &f;
	}
	return nullptr;
}

fault *channel::strike_range(int kind, uint32_t address, uint32_t bytes)
{
	for (fault &f : faults) {
		if (f.kind != kind || f.count == 0)
			continue;
		// A fault covers the four bytes from f.what, and the access covers address up to end.
		// Reading 4 bytes at 0x102 gives end 0x106: a fault at 0x100 hits because it reaches
		// 0x104, while one at 0x106 misses. An empty access counts as one byte, and 64-bit sums
		// keep addresses near the top of the range from wrapping.
		const uint64_t end = (uint64_t)address + (bytes ? bytes : 1);
		if (f.what + 4ull <= address || f.what >= end)
			continue;
		if (f.count > 0)
			f.count--;
		return &f;
	}
	return nullptr;
}

board *find_board(state &s, int number)
{
	auto it = s.boards.find(number);
	return it == s.boards.end() ? nullptr : it->second.get();
}

// Null stands for both a missing board and a missing position. PHX_CameraConfigLoad relies on this
// to choose between a real channel and a legacy handle.
channel *find_channel(state &s, int number, int position)
{
	board *b = find_board(s, number);
	if (!b)
		return nullptr;
	auto it = b->channels.find(position);
	return it == b->channels.end() ? nullptr : it->second.get();
}

bool valid(state &s, tHandle h)
{
	// Looks the pointer up without dereferencing it, so a stale or foreign value can be tested.
	// The answer holds only while the lock is held and must be asked again after releasing it, as
	// PHX_Open does.
	return h && s.handles.count(static_cast<handle *>(h)) != 0;
}

void record(state &s, const char *function, const handle *h, uint32_t what, uint32_t value, int32_t status,
	    const std::string &detail)
{
	if (!s.recording)
		return;
	phxsim_call c;
	// Without a bound channel, board and position stay 0. They are read at the time of the call,
	// which is why close and destroy record before they unbind.
	memset(&c, 0, sizeof(c));
	snprintf(c.function, sizeof(c.function), "%s", function);
	if (h && h->chan) {
		c.board = h->chan->board;
		c.position = h->chan->position;
	}
	c.what = what;
	c.value = value;
	c.status = status;
	snprintf(c.detail, sizeof(c.detail), "%s", detail.c_str());
	s.calls.push_back(c);
	// Keeps the newest 65536 calls by dropping the oldest.
	if (s.calls.size() > 65536)
		s.calls.pop_front();
}

void serial_transmit(state &s, handle *h, const uint8_t *data, uint32_t count)
{
	channel *c = h->chan;
	// Without a simulated camera the bytes are just added to the shared log, and no reply is
	// produced here.
	if (!c || !c->camera) {
		s.transmitted.append(reinterpret_cast<const char *>(data), count);
		return;
	}
	c->transmitted.append(reinterpret_cast<const char *>(data), count);
	for (uint32_t i = 0; i < count; i++) {
		// A command may arrive over several transmits; partial holds it until the carriage return,
		// which is passed to the camera along with the rest.
		c->partial.push_back((char)data[i]);
		if (data[i] != '\r')
			continue;
		std::string reply = c->camera->answer(c->partial);
		c->partial.clear();
		// The camera has already acted on the command, so a silent fault loses the reply but not
		// its effect. The fault is asked first and loses a strike even when there was no reply to
		// suppress.
		if (c->strike(PHXSIM_FAULT_SERIAL_SILENT, 0) || reply.empty())
			continue;
		// A 10-byte reply with pieces set to 4 is queued as 4, 4 and 2 bytes; with pieces at 0 it
		// stays whole. The reply is not empty here, so the step is at least 1 and the loop ends.
		const size_t piece = c->pieces > 0 ? (size_t)c->pieces : reply.size();
		for (size_t at = 0; at < reply.size(); at += piece)
			c->incoming.push_back(reply.substr(at, piece));
	}
}

} // namespace phxsim

using namespace phxsim;

extern "C" {

etStat PHX_Create(tHandle *out, etPhxErrHandler errorhandler)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	if (!out)
		return PHX_ERROR_BAD_PARAM;
	handle *h = new handle;
	h->handler = errorhandler;
	// Registration is what makes the handle acceptable to the other calls. It has no channel until
	// PHX_Open binds one.
	s.handles.insert(h);
	*out = h;
	record(s, "Create", nullptr, 0, 0, PHX_OK);
	return PHX_OK;
}

etStat PHX_Open(tHandle th)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	handle *h = static_cast<handle *>(th);
	// A legacy handle counts as open already, as does one that holds a channel.
	if (h->chan || h->legacy) {
		record(s, "Open", h, 0, 0, PHX_ERROR_OPEN_FAILED);
		return finish(l, h, "PHX_Open", PHX_ERROR_OPEN_FAILED);
	}
	if (!s.loaded && !h->configfile.empty()) {
		// The name is copied because the handle may be destroyed while the lock is released for
		// loading. For the same reason the handle is checked again afterwards.
		const std::string file = h->configfile;
		l.unlock();
		load_file(file);
		l.lock();
		if (!valid(s, th))
			return PHX_ERROR_BAD_HANDLE;
	}
	const int position = channel_of(h->channelnumber);
	// This result stands when the automatic search finds no free channel. If a free channel
	// refuses to bind, its error replaces this one and the search goes on to the next board.
	etStat r = PHX_ERROR_OPEN_FAILED;
	if (h->boardnumber == PHX_BOARD_NUMBER_AUTO) {
		// The first board whose channel at that position is free.
		for (auto &b : s.boards) {
			channel *c = find_channel(s, b.first, position);
			if (c && !c->owner && (r = bind(s, h, b.first, position)) == PHX_OK)
				break;
		}
	} else {
		// The low three bits select the board, so numbers 0 to 7 can be addressed.
		r = bind(s, h, (int)(h->boardnumber & 7), position);
	}
	record(s, "Open", h, h->boardnumber, h->channelnumber, r, h->configfile);
	return finish(l, h, "PHX_Open", r);
}

etStat PHX_Close(tHandle *th)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	if (!th || !valid(s, *th))
		return PHX_ERROR_BAD_HANDLE;
	handle *h = static_cast<handle *>(*th);
	record(s, "Close", h, 0, 0, PHX_OK);
	// The handle stays registered and keeps its board, channel and file settings, so it can be
	// opened again. It still has to be destroyed to free it.
	unbind(l, h);
	return PHX_OK;
}

etStat PHX_Destroy(tHandle *th)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	if (!th || !valid(s, *th))
		return PHX_ERROR_BAD_HANDLE;
	handle *h = static_cast<handle *>(*th);
	// Recorded first, because destroy() unbinds the channel and frees the handle that the record
	// reads.
	record(s, "Destroy", h, 0, 0, PHX_OK);
	destroy(l, s, h);
	*th = nullptr;
	return PHX_OK;
}

etStat PHX_CameraConfigLoad(tHandle *out, const char *configfile, uint32_t boardchannel, void *errorhandler)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	if (!out)
		return PHX_ERROR_BAD_PARAM;
	// Stored before the failure checks, so it also shows the word of a load that is refused.
	s.lastboardchannel = boardchannel;
	if (s.failload || !configfile) {
		record(s, "CameraConfigLoad", nullptr, boardchannel, 0, PHX_ERROR_FILE_OPEN_FAILED, clip(configfile));
		return PHX_ERROR_FILE_OPEN_FAILED;
	}
	if (!s.loaded) {
		const std::string file = configfile;
		l.unlock();
		load_file(file);
		l.lock();
	}
	// Creates, configures and opens in one call. The handle is registered after binding has
	// succeeded, so on failure it can simply be deleted. Failures here are returned without
	// calling the error handler.
	handle *h = new handle;
	h->configfile = configfile;
	h->handler = reinterpret_cast<etPhxErrHandler>(errorhandler);
	// The board sits in bits 0 to 2 and the channel in bits 8 to 11 of the same word.
	const int boardnumber = (int)(boardchannel & 7);
	const int position = channel_of(boardchannel);
	if (find_channel(s, boardnumber, position)) {
		etStat r = bind(s, h, boardnumber, position);
		if (r != PHX_OK) {
			delete h;
			record(s, "CameraConfigLoad", nullptr, boardchannel, 0, r, clip(configfile));
			return r;
		}
	} else {
		// From here on the legacy flag makes the parameter calls use the shared speed and queue,
		// and makes PHX_Open refuse the handle.
		h->legacy = true;
		h->legacyboardchannel = boardchannel;
	}
	s.handles.insert(h);
	*out = h;
	record(s, "CameraConfigLoad", h, boardchannel, 0, PHX_OK, clip(configfile));
	return PHX_OK;
}

etStat PHX_CameraConfigSave(tHandle th, const char *file, etCamConfigSave mode)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	handle *h = static_cast<handle *>(th);
	// Stays the answer when the name is null, the handle has no channel or the file cannot be
	// created.
	etStat r = PHX_ERROR_FILE_OPEN_FAILED;
	if (file && h->chan) {
		if (FILE *f = fopen(file, "w")) {
			fprintf(f, "# simulated camera configuration of board %d channel %d\n", h->chan->board,
				h->chan->position);
			// Writes the parameters stored for the channel, defaults from bind() included, as one
			// id and value pair per line.
			for (const auto &p : h->chan->params)
				fprintf(f, "0x%08X 0x%08X\n", p.first, p.second);
			fclose(f);
			r = PHX_OK;
		}
	}
	record(s, "CameraConfigSave", h, mode, 0, r, clip(file));
	return r;
}

etStat PHX_CameraRelease(tHandle *th)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	if (!th || !valid(s, *th))
		return PHX_ERROR_BAD_HANDLE;
	handle *h = static_cast<handle *>(*th);
	record(s, "CameraRelease", h, 0, 0, PHX_OK);
	// Same teardown as PHX_Destroy; the two differ in the name they record.
	destroy(l, s, h);
	*th = nullptr;
	return PHX_OK;
}

etStat PHX_ParameterGet(tHandle th, etParam param, void *value)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	if (!value)
		return PHX_ERROR_BAD_PARAM;
	handle *h = static_cast<handle *>(th);
	// The flag bits are stripped so that the id matches the cases below, while the call record
	// keeps the word as passed.
	const uint32_t p = param & ~(etParam)(PHX_CACHE_FLUSH | PHX_FORCE_REWRITE);
	// This view fits the 32-bit parameters. The text and table cases cast value to their own type,
	// so the caller must supply room for a pointer or a stLutInfo there.
	uint32_t *word = static_cast<uint32_t *>(value);

	// Legacy answers return directly, with neither a call record nor the error handler.
	if (h->legacy) {
		switch (p) {
		case PHX_BOARD_INFO:
			*word = s.info;
			return PHX_OK;
		case PHX_COMMS_SPEED:
			*word = s.speed;
			return PHX_OK;
		case PHX_COMMS_INCOMING:
			// Only the first piece is visible: the rest has not arrived yet.
			*word = s.incoming.empty() ? 0 : (uint32_t)s.incoming.front().size();
			return PHX_OK;
		case PHX_COMMS_OUTGOING:
			*word = 0;
			return PHX_OK;
		default:
			return PHX_ERROR_BAD_PARAM;
		}
	}

	channel *c = h->chan;
	// Before opening, the settings that PHX_Open will use can be read back; other ids answer
	// PHX_ERROR_NOT_OPEN.
	if (!c) {
		switch (p) {
		case PHX_BOARD_NUMBER:
			*word = h->boardnumber;
			return PHX_OK;
		case PHX_CHANNEL_NUMBER:
			*word = h->channelnumber;
			return PHX_OK;
		case PHX_BOARD_VARIANT:
			*word = h->variant;
			return PHX_OK;
		case PHX_CONFIG_MODE:
			*word = h->configmode;
			return PHX_OK;
		default:
			return PHX_ERROR_NOT_OPEN;
		}
	}

	etStat r = PHX_OK;
	uint32_t shown = 0;
	// Sources are tried by precedence: an injected fault, a value set in reported, the firmware
	// parameters, then the ordinary state. A reported value therefore hides the real one, even for
	// the status or the interrupt mask.
	if (fault *f = c->strike(PHXSIM_FAULT_GET, p)) {
		r = f->code;
	} else if (c->reported.count(p)) {
		*word = shown = c->reported[p];
	} else if (firmware_get(*find_board(s, c->board), *c, p, value, r, shown)) {
	} else {
		const board *b = find_board(s, c->board);
		switch (p) {
		case PHX_BOARD_INFO:
		case PHX_REV_HW:
		case PHX_REV_SW:
		case PHX_REV_FW_LIB:
		case PHX_REV_FW_FLASH:
		case PHX_REV_HW_MAJOR:
		case PHX_REV_HW_MINOR:
		case PHX_REV_HW_SUBMINOR:
		case PHX_REV_SW_MAJOR:
		case PHX_REV_SW_MINOR:
		case PHX_REV_SW_SUBMINOR:
		case PHX_PCIE_INFO:
			*word = shown = board_value(*b, p);
			break;
		// The caller receives a pointer into the board's own string, not a copy, so it is good
		// only while that string is unchanged.
		case PHX_BOARD_PROPERTIES:
			*static_cast<const char **>(value) = b->properties.c_str();
			break;
		case PHX_STR_DESIGN_FLASH:
			*static_cast<const char **>(value) = b->design.c_str();
			break;
		case PHX_COMMS_PORT_NAME:
			*static_cast<const char **>(value) = c->port.empty() ? empty_text : c->port.c_str();
			break;
		case PHX_BOARD_NUMBER:
			*word = shown = (uint32_t)c->board;
			break;
		case PHX_CHANNEL_NUMBER:
			*word = shown = (uint32_t)c->position * PHX_CHANNEL_NUMBER_1;
			break;
		case PHX_STATUS:
			*word = shown = status_of(*c);
			break;
		case PHX_CL_INFO:
			*word = shown = c->clinfo;
			break;
		case PHX_CXP_BITRATE:
			*word = shown = c->bitrate;
			break;
		// A discovery value other than 4 or 2 is shown as a single link.
		case PHX_CXP_DISCOVERY:
			*word = shown = c->discovery == 4   ? PHX_CXP_DISCOVERY_4X
					: c->discovery == 2 ? PHX_CXP_DISCOVERY_2X
							    : PHX_CXP_DISCOVERY_1X;
			break;
		case PHX_CXP_ERRCOUNT_CRC_STREAM:
			// The link number comes in.
			shown = *word;
			*word = c->crc;
			break;
		case PHX_COMMS_INCOMING: {
			// Must choose the same queue as PHX_CommsReceive, otherwise the announced size would
			// not match the bytes delivered.
			const std::deque<std::string> &q = c->camera ? c->incoming : s.incoming;
			*word = shown = q.empty() ? 0 : (uint32_t)q.front().size();
			break;
		}
		case PHX_COMMS_OUTGOING:
			*word = shown = 0;
			break;
		case PHX_IO_CCIO: {
			const uint32_t line = *word & 0xFF;
			const int i = line >= 1 && line <= 4 ? (int)line - 1 : 0;
			*word = shown = (uint32_t)c->ccmode[i] << 24;
			break;
		}
		case PHX_INTRPT_SET:
			*word = shown = c->intmask;
			break;
		case PHX_LUT_INFO:
			*static_cast<stLutInfo *>(value) = c->lut;
			break;
		// These can be set but not read back.
		case PHX_DST_PTRS_VIRT:
		case PHX_EVENT_CONTEXT:
		case PHX_CONFIG_FILE:
			r = PHX_ERROR_BAD_PARAM;
			break;
		default:
			*word = shown = c->param(p);
			break;
		}
	}
	record(s, "ParameterGet", h, param, shown, r);
	return finish(l, h, "PHX_ParameterGet", r);
}

etStat PHX_ParameterSet(tHandle th, etParam param, void *value)
{
	// Programming through the revision write takes its time unlocked.
	if ((param & ~(etParam)(PHX_CACHE_FLUSH | PHX_FORCE_REWRITE)) == PHX_REV_FLASH && !value)
		return program(th, "ParameterSet", param, 0);
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	if (!value)
		return PHX_ERROR_BAD_PARAM;
	handle *h = static_cast<handle *>(th);
	const uint32_t p = param & ~(etParam)(PHX_CACHE_FLUSH | PHX_FORCE_REWRITE);

	if (h->legacy) {
		if (p != PHX_COMMS_SPEED)
			return PHX_ERROR_BAD_PARAM;
		uint32_t v = *static_cast<uint32_t *>(value);
		// A test can name one speed in refused to play a port that does not support it; 0 in
		// refused switches that off.
		if (v == 0 || (s.refused && v == s.refused))
			return PHX_ERROR_BAD_PARAM;
		s.speed = v;
		return PHX_OK;
	}

	channel *c = h->chan;
	if (!c) {
		etStat r = PHX_OK;
		uint32_t v = 0;
		std::string detail;
		switch (p) {
		case PHX_CONFIG_FILE:
			// Assigning to the std::string copies the text, so the caller's buffer need not
			// outlive the call. Nothing is loaded until PHX_Open.
			h->configfile = static_cast<const char *>(value);
			detail = clip(static_cast<const char *>(value));
			break;
		case PHX_BOARD_VARIANT:
			h->variant = v = *static_cast<uint32_t *>(value);
			break;
		case PHX_BOARD_NUMBER:
			h->boardnumber = v = *static_cast<uint32_t *>(value);
			break;
		case PHX_CHANNEL_NUMBER:
			h->channelnumber = v = *static_cast<uint32_t *>(value);
			break;
		case PHX_CONFIG_MODE:
			h->configmode = v = *static_cast<uint32_t *>(value);
			break;
		default:
			r = PHX_ERROR_NOT_OPEN;
			break;
		}
		record(s, "ParameterSet", h, param, v, r, detail);
		return finish(l, h, "PHX_ParameterSet", r);
	}

	etStat r = PHX_OK;
	uint32_t shown = 0;
	std::string detail;
	// The order decides which error is seen: an injected fault first, then a busy device, then a
	// read-only id. While busyreads is not 0, writes of other ids are refused as well.
	if (fault *f = c->strike(PHXSIM_FAULT_SET, p)) {
		r = f->code;
	} else if (c->busyreads != 0) {
		r = PHX_ERROR_ACQUISITION_STARTED;
	} else if (is_readonly(p)) {
		r = PHX_ERROR_BAD_PARAM;
	} else {
		switch (p) {
		case PHX_DST_PTRS_VIRT: {
			const stImageBuff *list = static_cast<const stImageBuff *>(value);
			set_userbuffers(*c, list);
			char one[64];
			// The bound runs one past the kept buffers so that the record also shows the entry
			// that follows them, taken from the caller's list. With two buffers, entries 0, 1 and
			// 2 are printed; eight entries are the limit.
			for (size_t i = 0; i <= c->buffers.size() && i < 8; i++) {
				const stImageBuff &e = i < c->buffers.size() ? c->buffers[i] : list[i];
				snprintf(one, sizeof(one), "%s{%p,%ld}", i ? "," : "", e.pvAddress, (long)(intptr_t)e.pvContext);
				detail += one;
			}
			shown = (uint32_t)c->buffers.size();
			break;
		}
		case PHX_EVENT_CONTEXT:
			// The pointer itself is the context and is kept as given, unlike most parameters,
			// whose value is read through it.
			c->context = value;
			break;
		case PHX_CONFIG_FILE:
			detail = clip(static_cast<const char *>(value));
			break;
		case PHX_LUT_INFO:
			// Copies the structure but not the table behind pwLutData, which still belongs to the
			// caller.
			c->lut = *static_cast<const stLutInfo *>(value);
			detail = c->lut.pwLutData ? "table" : "no table";
			break;
		case PHX_COMMS_SPEED: {
			const uint32_t v = shown = *static_cast<uint32_t *>(value);
			if (v == 0) {
				r = PHX_ERROR_BAD_PARAM;
				break;
			}
			c->set_param(p, v);
			// Without a camera the speed belongs to the shared line, so legacy handles see the
			// change too.
			if (c->camera)
				c->camera->set_baud((int)v);
			else
				s.speed = v;
			break;
		}
		case PHX_IO_CCIO: {
			const uint32_t v = shown = *static_cast<uint32_t *>(value);
			// For 0x02000003 the line is 3, the index 2 and the mode 2. The camera counts lines
			// from 1, hence the i + 1.
			const uint32_t line = v & 0xFF;
			const int i = line >= 1 && line <= 4 ? (int)line - 1 : 0;
			c->ccmode[i] = (int)(v >> 24 & 0xF);
			if (c->camera)
				c->camera->set_ccline(i + 1, c->ccmode[i]);
			c->set_param(p, v);
			break;
		}
		case PHX_INTRPT_SET:
			c->intmask = shown = *static_cast<uint32_t *>(value);
			break;
		case PHX_INTRPT_CLR:
			shown = *static_cast<uint32_t *>(value);
			// Clears just the given bits: a mask of 0x7 with 0x2 cleared leaves 0x5.
			c->intmask &= ~shown;
			break;
		default:
			shown = *static_cast<uint32_t *>(value);
			c->set_param(p, shown);
			break;
		}
	}
	record(s, "ParameterSet", h, param, shown, r, detail);
	return finish(l, h, "PHX_ParameterSet", r);
}

etStat PHX_Acquire(tHandle th, etAcq operation, void *argument)
{
	state &s = sim();
	// Constructed unlocked so that lock_spinning() can do the locking; the handle must not be
	// checked before that.
	std::unique_lock<std::mutex> l(s.lock, std::defer_lock);
	lock_spinning(l);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	handle *h = static_cast<handle *>(th);
	const etStat r = acquire(l, h, operation, argument);
	return finish(l, h, "PHX_Acquire", r);
}

etStat PHX_StreamRead(tHandle th, etAcq operation, void *buffer)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock, std::defer_lock);
	lock_spinning(l);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	handle *h = static_cast<handle *>(th);
	// Gets the lock object as well as the handle, as acquire() does, and finish() then reports a
	// failure to the handler.
	const etStat r = streamread(l, h, operation, buffer);
	return finish(l, h, "PHX_StreamRead", r);
}

etStat PHX_BufferParameterGet(tHandle th, tHandle buffer, etBufferParam param, void *value)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock, std::defer_lock);
	lock_spinning(l);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	handle *h = static_cast<handle *>(th);
	const etStat r = bufferparam(h, buffer, param, value);
	record(s, "BufferParameterGet", h, param, 0, r);
	// A failure is returned and recorded here, but the error handler is not called.
	return r;
}

etStat PHX_CommsReceive(tHandle th, uint8_t *buffer, uint32_t *count, uint32_t timeout)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	if (!buffer || !count)
		return PHX_ERROR_BAD_PARAM;
	handle *h = static_cast<handle *>(th);
	// A CoaXPress channel has no serial line in this model; its registers are reached through
	// PHX_ControlRead and PHX_ControlWrite.
	if (h->chan && h->chan->cxp)
		return PHX_ERROR_BAD_PARAM;
	std::deque<std::string> &q = h->chan && h->chan->camera ? h->chan->incoming : s.incoming;
	// An empty queue times out at once: the timeout argument is recorded, not waited for.
	if (q.empty()) {
		*count = 0;
		record(s, "CommsReceive", h, timeout, 0, PHX_ERROR_TIMEOUT);
		return PHX_ERROR_TIMEOUT;
	}
	std::string &piece = q.front();
	// A call delivers from the first piece alone. With "ABCD" and "EF" queued and room for 3,
	// successive calls give "ABC", "D" and "EF", so callers must loop to collect a whole reply.
	uint32_t n = *count < piece.size() ? *count : (uint32_t)piece.size();
	memcpy(buffer, piece.data(), n);
	piece.erase(0, n);
	if (piece.empty())
		q.pop_front();
	*count = n;
	record(s, "CommsReceive", h, timeout, n, PHX_OK);
	return PHX_OK;
}

etStat PHX_CommsTransmit(tHandle th, const uint8_t *buffer, uint32_t *count, uint32_t timeout)
{
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	if (!buffer || !count)
		return PHX_ERROR_BAD_PARAM;
	handle *h = static_cast<handle *>(th);
	if (h->chan && h->chan->cxp)
		return PHX_ERROR_BAD_PARAM;
	// A reply from the camera is queued before this returns. The count is left as passed, since
	// all bytes are taken.
	serial_transmit(s, h, buffer, *count);
	record(s, "CommsTransmit", h, timeout, *count, PHX_OK);
	return PHX_OK;
}

etStat PHX_ControlRead(tHandle th, etControlPort port, uint32_t *address, uint8_t *buffer, uint32_t *count,
		       uint32_t timeout)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	handle *h = static_cast<handle *>(th);
	// A null buffer is accepted for a count of zero.
	if (!address || !count || (*count && !buffer))
		return PHX_ERROR_BAD_PARAM;
	channel *c = h->chan;
	etStat r;
	if (!c || !c->cxp || port != PHX_REGISTER_DEVICE) {
		r = PHX_ERROR_BAD_PARAM;
		*count = 0;
	} else if (fault *f = c->strike_range(PHXSIM_FAULT_CONTROL_READ, *address, *count)) {
		r = f->code;
		*count = 0;
	} else {
		uint32_t n = *count;
		// For a short transfer the fault's code is the number of bytes to lose, not a status. A
		// count of 8 with code 4 transfers 4 bytes; a code of 8 or more transfers none. The call
		// can still succeed, so callers must look at the count.
		if (fault *f = c->strike_range(PHXSIM_FAULT_SHORT, *address, *count))
			n = (uint32_t)f->code < n ? n - (uint32_t)f->code : 0;
		r = control_read(*c, *address, buffer, n);
		*count = n;
	}
	uint32_t first = 0;
	// The record shows the first word read, or 0 when the read failed or gave fewer than four
	// bytes.
	if (r == PHX_OK && *count >= 4)
		memcpy(&first, buffer, 4);
	char detail[48];
	snprintf(detail, sizeof(detail), "count=%u timeout=%d", *count, (int)timeout);
	record(s, "ControlRead", h, *address, first, r, detail);
	return finish(l, h, "PHX_ControlRead", r);
}

etStat PHX_ControlWrite(tHandle th, etControlPort port, uint32_t *address, uint8_t *buffer, uint32_t *count,
			uint32_t timeout)
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	if (!valid(s, th))
		return PHX_ERROR_BAD_HANDLE;
	handle *h = static_cast<handle *>(th);
	if (!address || !count || (*count && !buffer))
		return PHX_ERROR_BAD_PARAM;
	channel *c = h->chan;
	uint32_t first = 0;
	// Taken from the request before writing, so the record shows the intended word even when the
	// write fails, unlike in PHX_ControlRead.
	if (*count >= 4)
		memcpy(&first, buffer, 4);
	etStat r;
	if (!c || !c->cxp || port != PHX_REGISTER_DEVICE) {
		r = PHX_ERROR_BAD_PARAM;
		*count = 0;
	} else if (fault *f = c->strike_range(PHXSIM_FAULT_CONTROL_WRITE, *address, *count)) {
		r = f->code;
		*count = 0;
	} else {
		uint32_t n = *count;
		if (fault *f = c->strike_range(PHXSIM_FAULT_SHORT, *address, *count))
			n = (uint32_t)f->code < n ? n - (uint32_t)f->code : 0;
		// The device gets the shortened length, and the count reported back matches what was
		// passed to it.
		r = control_write(*c, *address, buffer, n);
		*count = n;
	}
	char detail[48];
	snprintf(detail, sizeof(detail), "count=%u timeout=%d", *count, (int)timeout);
	record(s, "ControlWrite", h, *address, first, r, detail);
	return finish(l, h, "PHX_ControlWrite", r);
}

} // extern "C"
