/*
 * Turns method calls on a grabber into message records and hands them to one entry function
 * together with the bridge's handle. Records open with their size and id, so they can all travel
 * as a _grabmsg pointer; plain values, blocks and actions have shared senders, and calls with more
 * arguments fill a record of their own. The entry's int comes back as the status, negative for
 * failure, and outputs carried inside a record reach the caller only when it is not negative.
 * Bridges stay linked in a global list from construction to destruction, which lets a grabbase3
 * pointer be matched back to its bridge. A separate mutex per bridge serves callers that chain
 * serial exchanges; the message calls do not take it.
 */
#include "grabbridge.h"

#include <string.h>

#include <mutex>

#include "syncMutex.h"

// Head of the list of live bridges, newest first, null when there are none. Read or change it only
// while holding bridgelist_mutex().
grabbridge *root_grabbridge = nullptr;

namespace {

// Views make and delete slave bridges from their own threads: the list is
// changed and walked under one lock so that no link is lost.
std::mutex &bridgelist_mutex()
{
	// Being local to the function, the mutex is built on first use, so a bridge constructed during
	// static initialisation still finds it ready.
	static std::mutex m;
	return m;
}

} // namespace

grabbridge::grabbridge(GRABPROC entry, int slaveword, _grabbase *handle)
	: m_sendrecv(nullptr), m_entry(entry), m_handle(handle), m_slaveword(slaveword),
	  m_next(nullptr)
{
	m_sendrecv = new syncMutex;
	m_sendrecv->create();
	// Linking comes last: from here on other threads can find this bridge, so its serial mutex
	// must already exist.
	std::lock_guard<std::mutex> l(bridgelist_mutex());
	// Inserts at the head: with A as root, constructing B leaves B -> A.
	m_next = root_grabbridge;
	root_grabbridge = this;
}

grabbridge::~grabbridge()
{
	// Unlinking has to finish before the members go, or a walk on another thread could step
	// through a dead bridge.
	std::unique_lock<std::mutex> l(bridgelist_mutex());
	if (root_grabbridge == this) {
		root_grabbridge = m_next;
	} else {
		// The list is singly linked, so the predecessor must be searched for. In C -> B -> A,
		// deleting B stops at C and makes it point to A.
		for (grabbridge *p = root_grabbridge; p; p = p->m_next) {
			if (p->m_next == this) {
				p->m_next = m_next;
				break;
			}
		}
	}
	// The bridge can no longer be found through the list, so the rest touches only its own members
	// and needs no list lock.
	l.unlock();
	m_sendrecv->destroy();
	delete m_sendrecv;
}

// Finds the bridge behind a grabbase3 pointer by identity, without dereferencing g, so null or a
// grabber of another class simply yields nullptr. The list lock ends with the return; the caller
// must keep the bridge alive while using the result.
grabbridge *grabbridge::get_grabbridge(grabbase3 *g)
{
	std::lock_guard<std::mutex> l(bridgelist_mutex());
	for (grabbridge *p = root_grabbridge; p; p = p->m_next) {
		// The cast makes both sides base-class pointers, so the comparison holds even if the base
		// does not sit at the start of the object.
		if (static_cast<grabbase3 *>(p) == g)
			return p;
	}
	return nullptr;
}

// The single way out to the grabber: the other senders end here. Records are usually locals of the
// calling method, so the pointer is good only until the entry returns.
int grabbridge::callgrabber(_grabmsg *message)
{
	return m_entry(m_handle, message);
}

// Sends a message without arguments, just the size and id header.
int grabbridge::callgrabber(int32_t id)
{
	_grabmsg msg = { sizeof(msg), id };
	return callgrabber(&msg);
}

// Whatever the grabber writes back into the record is dropped; use setget_valuelong when the
// adjusted value matters.
int grabbridge::set_valuelong(int32_t attribute, int32_t value)
{
	_grabmsg_long msg = { sizeof(msg), GRABMSG_PUTLONG, attribute, value };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// Sends the same message as set_valuelong but copies the record's value back on success. On
// failure value keeps what the caller passed in.
int grabbridge::setget_valuelong(int32_t attribute, int32_t &value)
{
	_grabmsg_long msg = { sizeof(msg), GRABMSG_PUTLONG, attribute, value };
	int r = callgrabber(reinterpret_cast<_grabmsg *>(&msg));
	if (r >= 0)
		value = msg.value;
	return r;
}

int grabbridge::get_valuelong(int32_t attribute, int32_t &value)
{
	_grabmsg_long msg = { sizeof(msg), GRABMSG_GETLONG, attribute, 0 };
	int r = callgrabber(reinterpret_cast<_grabmsg *>(&msg));
	if (r >= 0)
		value = msg.value;
	return r;
}

int grabbridge::support_valuelong(int32_t attribute, int32_t value)
{
	_grabmsg_long msg = { sizeof(msg), GRABMSG_SUPPORTLONG, attribute, value };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

int grabbridge::set_valuereal(int32_t attribute, double value)
{
	_grabmsg_real msg = { sizeof(msg), GRABMSG_PUTREAL, attribute, 0, value };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

int grabbridge::get_valuereal(int32_t attribute, double &value)
{
	_grabmsg_real msg = { sizeof(msg), GRABMSG_GETREAL, attribute, 0, 0.0 };
	int r = callgrabber(reinterpret_cast<_grabmsg *>(&msg));
	if (r >= 0)
		value = msg.value;
	return r;
}

namespace {

// Common sender for the put, get and query forms, which differ only in the message id. The block
// is passed by pointer, so the grabber reads or writes the caller's memory directly, and bytes is
// the only size it is told.
int call_block(grabbridge *b, int32_t id, int32_t attribute, void *block, int32_t bytes)
{
	_grabmsg_indexblock msg = { sizeof(msg), id, attribute, 0, block, bytes, 0 };
	return b->callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

} // namespace

int grabbridge::callgrabber_putblock(int32_t attribute, void *block, int32_t bytes)
{
	return call_block(this, GRABMSG_PUTBLOCK, attribute, block, bytes);
}

int grabbridge::callgrabber_getblock(int32_t attribute, void *block, int32_t bytes)
{
	return call_block(this, GRABMSG_GETBLOCK, attribute, block, bytes);
}

int grabbridge::callgrabber_queryblock(int32_t attribute, void *block, int32_t bytes)
{
	return call_block(this, GRABMSG_QUERYBLOCK, attribute, block, bytes);
}

int grabbridge::set_action(int32_t action)
{
	_grabmsg_action msg = { sizeof(msg), GRABMSG_ACTION, action };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// Returns the value itself instead of a status. The caller has to choose a fail value that the
// attribute cannot take, or the two cases look alike.
int grabbridge::get_direct(int32_t attribute, int fail)
{
	int32_t v = 0;
	if (get_valuelong(attribute, v) < 0)
		return fail;
	return v;
}

namespace {

// Sends a record with one int32 at +8.
int call_int(grabbridge *b, int32_t id, int32_t value)
{
	// The stated size covers the 8-byte header and the one int32, 8 + 4 = 12; the fourth field is
	// set to 0 but lies outside that size.
	_grabmsg_int msg = { 12, id, value, 0 };
	return b->callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// Clears the record and fills the area words that the allocation and attach
// records both carry, with the user value.
template<typename R>
void fill_area_words(R &msg, int32_t id, const GRABAREA &area, void *user)
{
	// Clearing first makes fields that the caller of this helper does not set, such as a second
	// area, arrive as zero.
	memset(&msg, 0, sizeof(msg));
	msg.size = sizeof(msg);
	msg.id = id;
	msg.left = area.left;
	msg.top = area.top;
	msg.width = area.width;
	msg.height = area.height;
	msg.word16 = area.word16;
	msg.extrapixels = area.extrapixels;
	msg.bundlerowbytes = area.bundlerowbytes;
	msg.packetbytes = area.packetbytes;
	msg.user = user;
	msg.bundlelines = area.bundlelines;
	msg.bundlegap = area.bundlegap;
	msg.framesperbundle = area.framesperbundle;
}

// Adds the words that only the allocation record has; attachbuffer calls fill_area_words directly.
void fill_area(_grabmsg_allocbuffer &msg, const GRABAREA &area, int frames, void *user)
{
	fill_area_words(msg, GRABMSG_ALLOCBUFFER, area, user);
	msg.frames = frames;
	msg.word60 = area.word60;
	msg.word64 = area.word64;
}

// Shared by both frame copies that take a stream type. The footer fields stay zero unless the
// caller fills them afterwards.
void fill_copy(_grabmsg_copyframe &msg, int32_t id, void *dst, int dstrowbytes, int frameindex, int left, int top, int width, int height, const streamtype &st)
{
	memset(&msg, 0, sizeof(msg));
	msg.size = sizeof(msg);
	msg.id = id;
	msg.dst = dst;
	msg.dstrowbytes = dstrowbytes;
	msg.frameindex = frameindex;
	msg.left = left;
	msg.top = top;
	msg.width = width;
	msg.height = height;
	// Only the three flag bits of the first byte travel.
	memcpy(msg.st, &st, sizeof(msg.st));
	// A first byte of 0x1D, for example, travels as 0x05. Bytes 1 to 3 are zeroed as well, so
	// stray contents there do not reach the grabber.
	msg.st[0] &= 0x07;
	msg.st[1] = msg.st[2] = msg.st[3] = 0;
}

} // namespace

// Life and identity

int grabbridge::initializeslave()
{
	return callgrabber(GRABMSG_INITIALIZESLAVE);
}

int grabbridge::open()
{
	return callgrabber(GRABMSG_OPEN);
}

// The first argument is ignored. A zero second sends flag byte 1, any other value sends 3.
int grabbridge::closeex(int /*first*/, int second)
{
	// Bit 0 always travels set; no caller of the camera module uses closeex.
	_grabmsg_closeex msg = { sizeof(msg), GRABMSG_CLOSEEX, (uint8_t)(1 | (second ? 2 : 0)), { 0, 0, 0 } };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// Any non-zero force selects the immediate message; the value itself does not travel.
int grabbridge::close(int force)
{
	return callgrabber(force ? GRABMSG_CLOSE_IMMEDIATE : GRABMSG_CLOSE);
}

int grabbridge::get_camerainfo(GRABBER_CAMERAINFO *info, int bytes)
{
	// Cleared beforehand so that fields the grabber does not write read as zero, not as old
	// memory. A null pointer or a size of 0 or less skips the clearing, but the request is still
	// sent.
	if (info && bytes > 0)
		memset(info, 0, bytes);
	return callgrabber_getblock(GRABATTR_GET_CAMERAINFO, info, bytes);
}

int grabbridge::get_grabspec(GRABSPEC *spec, int bytes)
{
	if (spec && bytes > 0)
		memset(spec, 0, bytes);
	return callgrabber_getblock(GRABATTR_GET_GRABSPEC, spec, bytes);
}

// Grabbable area: non-zero when the grabber knows the answer.

int grabbridge::inquiry_grabareaunit(GRABAREAUNIT &value)
{
	// Folds the status into yes or no: 0 and above becomes 1, a negative code becomes 0 and its
	// reason is lost.
	return callgrabber_getblock(GRABATTR_INQUIRY_GRABAREAUNIT, &value, sizeof(value)) >= 0 ? 1 : 0;
}

int grabbridge::inquiry_grabarea(GRABAREA &value)
{
	return callgrabber_getblock(GRABATTR_INQUIRY_GRABAREA, &value, sizeof(value)) >= 0 ? 1 : 0;
}

int grabbridge::inquiry_grablineunit(GRABLINEUNIT &value)
{
	return callgrabber_getblock(GRABATTR_INQUIRY_GRABLINEUNIT, &value, sizeof(value)) >= 0 ? 1 : 0;
}

// Buffers

namespace {

// Locking and unlocking share one message id; only the lock word, 1 or 0, tells them apart.
int call_usermemory(grabbridge *b, int lock, void *memory, int64_t bytes)
{
	_grabmsg_usermemory msg = { sizeof(msg), GRABMSG_LOCKUSERMEMORY, lock, 0, memory, bytes };
	return b->callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// Both out pointers are optional. On failure neither is written, so callers must check the result
// before using them.
int call_lockdata(grabbridge *b, int32_t id, void **data, int *rowbytes, int index)
{
	_grabmsg_lockdata msg = { sizeof(msg), id, index, 0, nullptr };
	int r = b->callgrabber(reinterpret_cast<_grabmsg *>(&msg));
	if (r >= 0) {
		if (data)
			*data = msg.data;
		if (rowbytes)
			*rowbytes = msg.rowbytes;
	}
	return r;
}

} // namespace

int grabbridge::lockusermemory(void *memory, int64_t bytes)
{
	return call_usermemory(this, 1, memory, bytes);
}

int grabbridge::unlockusermemory(void *memory, int64_t bytes)
{
	return call_usermemory(this, 0, memory, bytes);
}

// Leaves the second area, the area list and its count at the zeros set by fill_area_words.
int grabbridge::allocbuffer(GRABAREA &area, int frames, void *user)
{
	_grabmsg_allocbuffer msg;
	fill_area(msg, area, frames, user);
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// Only the position, size and footer bytes of target travel; its other words are not sent, and the
// common words come from source.
int grabbridge::allocbuffer(GRABAREA &source, GRABAREA &target, int frames, void *user)
{
	_grabmsg_allocbuffer msg;
	fill_area(msg, source, frames, user);
	msg.left2 = target.left;
	msg.top2 = target.top;
	msg.width2 = target.width;
	msg.height2 = target.height;
	msg.footerbytes2 = target.footerbytes;
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// Passes the target list by pointer along with its count, without copying the elements here.
int grabbridge::allocbuffer(GRABAREA &source, GRABAREA *targets, int count, int frames, void *user)
{
	_grabmsg_allocbuffer msg;
	fill_area(msg, source, frames, user);
	// With several targets one width and height cannot describe them, so both are set to -1. With
	// count 1, or with null targets, they stay 0.
	if (count > 1 && targets) {
		msg.width2 = -1;
		msg.height2 = -1;
	}
	msg.count = count;
	msg.areas = targets;
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// Here count is the number of entries in frames, the caller's array of buffer pointers; only the
// array's address goes into the record.
int grabbridge::attachbuffer(GRABAREA &area, void **frames, int count, void *user)
{
	_grabmsg_attachbuffer msg;
	fill_area_words(msg, GRABMSG_ATTACHBUFFER, area, user);
	msg.frames = frames;
	msg.count = count;
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

int grabbridge::releasebuffer()
{
	return callgrabber(GRABMSG_RELEASEBUFFER);
}

int grabbridge::grab_lockdata(void **data, int *rowbytes, int index)
{
	return call_lockdata(this, GRABMSG_GRAB_LOCKDATA, data, rowbytes, index);
}

int grabbridge::grab_lockbits(uint8_t **bits, int *rowbytes, int index)
{
	return call_lockdata(this, GRABMSG_GRAB_LOCKBITS, reinterpret_cast<void **>(bits), rowbytes, index);
}

int grabbridge::grab_unlockdata()
{
	return callgrabber(GRABMSG_GRAB_UNLOCKDATA);
}

int grabbridge::grab_unlockbits()
{
	return callgrabber(GRABMSG_GRAB_UNLOCKBITS);
}

// Capture and frames

int grabbridge::set_callback(GRAB_CALLBACK function, void *user)
{
	// This record is a local, so the function and user pointers have to be taken over during the
	// call itself.
	struct {
		GRAB_CALLBACK function;
		void *user;
	} rec = { function, user };
	return callgrabber_putblock(GRABATTR_SET_CALLBACK, &rec, sizeof(rec));
}

int grabbridge::captureex(int value)
{
	return call_int(this, GRABMSG_CAPTUREEX, value);
}

int grabbridge::firetrigger(int value)
{
	// Unlike call_int, this sends the full record size and puts the value in the second slot, with
	// 0 in the first.
	_grabmsg_int msg = { sizeof(msg), GRABMSG_FIRETRIGGER, 0, value };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

int grabbridge::idle()
{
	return callgrabber(GRABMSG_IDLE);
}

int grabbridge::wait_idle()
{
	return callgrabber(GRABMSG_WAIT_IDLE);
}

// The answer is the status of the call; the word read into v is discarded.
int grabbridge::is_capture_ready()
{
	int32_t v = 0;
	return get_valuelong(GRABATTR_IS_CAPTURE_READY, v);
}

// Returns either a negative error or the answer word, so a plain non-zero test would take a
// failure for an exclusion.
int grabbridge::is_grabber_excluded(void *value)
{
	struct {
		void *view;
		int32_t answer;
		int32_t reserved;
	} rec = { value, 0, 0 };
	int r = callgrabber_getblock(GRABATTR_IS_GRABBER_EXCLUDED, &rec, sizeof(rec));
	if (r < 0)
		return r;
	return rec.answer;
}

// Extends the common copy record with the footer's size, offset and destination. The stream type
// is passed by value and packed by fill_copy.
int grabbridge::copy_frame(void *dst, int dstrowbytes, int frameindex, int left, int top, int width, int height, streamtype st, int footerbytes, int footeroffset, void *footerdst)
{
	_grabmsg_copyframe msg;
	fill_copy(msg, GRABMSG_COPY_FRAME, dst, dstrowbytes, frameindex, left, top, width, height, st);
	msg.footerbytes = footerbytes;
	msg.footeroffset = footeroffset;
	msg.footerdst = footerdst;
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// Takes its source from a pointer instead of a frame index, and carries no stream type. The record
// wants src before dst, the reverse of the parameter order.
int grabbridge::copy_frame_direct(void *dst, int dstrowbytes, void *src, int left, int top, int width, int height)
{
	_grabmsg_copyframe_direct msg = { sizeof(msg), GRABMSG_COPY_FRAME_DIRECT, src, dst, dstrowbytes, left, top, width, height, 0 };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

int grabbridge::confirm_frame(int value)
{
	return call_int(this, GRABMSG_CONFIRM_FRAME, value);
}

int grabbridge::copy_reloadframe_devicebuffer(void *dst, int dstrowbytes, int frameindex, int left, int top, int width, int height, streamtype st)
{
	_grabmsg_copyframe msg;
	fill_copy(msg, GRABMSG_COPY_RELOADFRAME_DEVICEBUFFER, dst, dstrowbytes, frameindex, left, top, width, height, st);
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

int grabbridge::confirm_grabmeta(int value)
{
	return call_int(this, GRABMSG_CONFIRM_GRABMETA, value);
}

// The record order differs from the parameter order: index goes in right after dst, ahead of third
// and fifth.
int grabbridge::copy_data(int first, void *dst, int third, int index, int fifth)
{
	_grabmsg_copydata msg = { sizeof(msg), GRABMSG_COPY_DATA, first, 0, dst, index, third, fifth, 0 };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

int grabbridge::suspend_capture(int value)
{
	return call_int(this, GRABMSG_SUSPEND_CAPTURE, value);
}

int grabbridge::resume_capture()
{
	return callgrabber(GRABMSG_RESUME_CAPTURE);
}

int grabbridge::stop_to_recover()
{
	return callgrabber(GRABMSG_STOP_TO_RECOVER);
}

int grabbridge::restart_to_recover()
{
	return callgrabber(GRABMSG_RESTART_TO_RECOVER);
}

int grabbridge::prelock_capture_buffer(int value)
{
	return call_int(this, GRABMSG_PRELOCK_CAPTURE_BUFFER, value);
}

int grabbridge::suspend_trigger()
{
	return callgrabber(GRABMSG_SUSPEND_TRIGGER);
}

int grabbridge::resume_trigger()
{
	return callgrabber(GRABMSG_RESUME_TRIGGER);
}

// Flat-panel camera set-up

int grabbridge::set_fps_tapgeometry(streamtype value)
{
	return callgrabber_putblock(GRABATTR_SET_FPS_TAPGEOMETRY, &value, sizeof(value));
}

// Serial communication

int grabbridge::setupcomm(const char *value)
{
	// The size is sent as 0, so the length of the text does not reach the grabber, only its
	// address. The cast is needed because blocks are passed as non-const pointers.
	return callgrabber_putblock(GRABATTR_SETUPCOMM, const_cast<char *>(value), 0);
}

// Returns the value in force, not a status. If the grabber accepts 500 but writes back 1000, the
// result is 1000; if the call fails, the result is the requested 500.
int grabbridge::settimeoutcomm(int value)
{
	int32_t v = value;
	setget_valuelong(GRABATTR_SETTIMEOUTCOMM, v);
	return v;
}

int grabbridge::set_onetime_waitrecv(int value)
{
	int32_t v = value;
	setget_valuelong(GRABATTR_SET_ONETIME_WAITRECV, v);
	return v;
}

// Takes no lock itself. A caller that chains several exchanges has to hold lock_sendrecv across
// all of them.
int grabbridge::sendrecvcomm(const char *command, char *reply, int bytes)
{
	_grabmsg_sendrecvcomm msg = { sizeof(msg), GRABMSG_SENDRECVCOMM, command, reply, bytes, 0 };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

int grabbridge::sendcomm_bin(const char *data, int bytes)
{
	return callgrabber_putblock(GRABATTR_SENDCOMM_BIN, const_cast<char *>(data), bytes);
}

int grabbridge::recvcomm(char *reply, int bytes)
{
	return callgrabber_getblock(GRABATTR_RECVCOMM, reply, bytes);
}

int grabbridge::recvcomm_bin(char *data, int bytes, char *end)
{
	_grabmsg_recvcomm_bin msg = { sizeof(msg), GRABMSG_RECVCOMM_BIN, data, bytes, 0, end };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

int grabbridge::cancel_recvcomm()
{
	return callgrabber(GRABMSG_CANCEL_RECVCOMM);
}

int grabbridge::getstring(int id, char *buffer, int bytes)
{
	return callgrabber_getblock(id, buffer, bytes);
}

// Camera type, channels and slaves

grabbase3 *grabbridge::get_slave_grabbase(int first, int second)
{
	_grabmsg_slave msg = { sizeof(msg), GRABMSG_GET_SLAVE_GRABBASE, second, 0, nullptr, first, 0 };
	if (callgrabber(reinterpret_cast<_grabmsg *>(&msg)) < 0)
		return nullptr;
	return new grabbridge(m_entry, second, msg.handle);
}

// Asks the other grabber for its slave under this bridge's own slave word and answers 1 only if a
// handle comes back. A grabber that is not a listed bridge gives 0 without any message.
int grabbridge::is_slave_of(grabbase3 *other, int value)
{
	grabbridge *b = get_grabbridge(other);
	if (!b)
		return 0;
	_grabmsg_slave msg = { sizeof(msg), GRABMSG_GET_SLAVE_GRABBASE, m_slaveword, 0, nullptr, value, 0 };
	if (b->callgrabber(reinterpret_cast<_grabmsg *>(&msg)) < 0 || !msg.handle)
		return 0;
	return 1;
}

int grabbridge::is_support_triggersyncslave()
{
	if (support_triggersyncmode(1))
		return 1;
	if (support_triggersyncmode(2))
		return 1;
	return 0;
}

int grabbridge::use_serialport_of(grabbase3 * /*value*/)
{
	return 1;
}

// Grabber settings

int grabbridge::support_cc2_on_grabber(int value)
{
	return support_valuelong(GRABATTR_SUPPORT_CC2_ON_GRABBER, value);
}

int grabbridge::support_streamtype(streamtype value)
{
	// Support, set and get of the stream type share GRABATTR_SET_STREAMTYPE; the message id behind
	// the query, put or get block decides which is meant.
	return callgrabber_queryblock(GRABATTR_SET_STREAMTYPE, &value, sizeof(value));
}

int grabbridge::set_streamtype(streamtype value)
{
	return callgrabber_putblock(GRABATTR_SET_STREAMTYPE, &value, sizeof(value));
}

// Reads into a local first, so a failed call leaves the caller's value as it was.
int grabbridge::get_streamtype(streamtype &value)
{
	streamtype st;
	int r = callgrabber_getblock(GRABATTR_SET_STREAMTYPE, &st, sizeof(st));
	if (r >= 0)
		value.assign(st);
	return r;
}

int grabbridge::get_grabout_streamtype(streamtype &value)
{
	streamtype st;
	int r = callgrabber_getblock(GRABATTR_GET_GRABOUT_STREAMTYPE, &st, sizeof(st));
	if (r >= 0)
		value.assign(st);
	return r;
}

// One block works both ways: the stream type goes in through the first 20 bytes and the count
// comes back in the int32 behind them. On failure count is unchanged.
int grabbridge::get_numberof_channeldistribution(int &count, streamtype st)
{
	struct {
		uint8_t st[20];
		int32_t count;
	} rec;
	memcpy(rec.st, &st, sizeof(rec.st));
	rec.st[0] &= 0x07;
	rec.count = 0;
	int r = callgrabber_queryblock(GRABATTR_GET_NUMBEROF_CHANNELDISTRIBUTION, &rec, sizeof(rec));
	if (r >= 0)
		count = rec.count;
	return r;
}

// The fixed size of 8 bytes means value must point to two ints.
int grabbridge::set_initoption(int *value)
{
	return callgrabber_putblock(GRABATTR_SET_INITOPTION, value, 8);
}

int grabbridge::support_triggerpolarity(int value)
{
	return support_valuelong(GRABATTR_SUPPORT_TRIGGERPOLARITY, value);
}

int grabbridge::support_triggersyncmode(int /*value*/)
{
	// The mode does not travel: the grabber answers for its modes at once.
	int32_t v = 0;
	return get_valuelong(GRABATTR_SET_TRIGGERSYNCMODE, v);
}

int grabbridge::set_multilines(GRAB_MULTILINES *value)
{
	return callgrabber_putblock(GRABATTR_SET_MULTILINES, value, sizeof(*value));
}

int grabbridge::set_lutparam(GRAB_LUTPARAM &value)
{
	return callgrabber_putblock(GRABATTR_SET_LUTPARAM, &value, sizeof(value));
}

int grabbridge::reload_camerasettings()
{
	return callgrabber(GRABMSG_RELOAD_CAMERASETTINGS);
}

int grabbridge::set_zigzaginfo(GRAB_ZIGZAGINFO &value)
{
	return callgrabber_putblock(GRABATTR_SET_ZIGZAGINFO, &value, sizeof(value));
}

int grabbridge::set_ingaas_correctioninfo(GRAB_INGAAS_CORRECTIONINFO &value)
{
	return callgrabber_putblock(GRABATTR_SET_INGAAS_CORRECTIONINFO, &value, sizeof(value));
}

int grabbridge::get_gatingattr(_GATINGATTR &value)
{
	return callgrabber_getblock(GRABATTR_GET_GATINGATTR, &value, sizeof(value));
}

int grabbridge::get_devicebuffer_info(GRAB_DEVICEBUFFERINFO &value)
{
	return callgrabber_getblock(GRABATTR_GET_DEVICEBUFFER_INFO, &value, sizeof(value));
}

int grabbridge::zeloreg_write(int first, uint32_t second, uint32_t third)
{
	_grabmsg_zeloreg msg = { sizeof(msg), GRABMSG_ZELOREG_WRITE, first, second, third };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// The answer arrives in the field that zeloreg_write uses for its second argument, and is handed
// over only on success.
int grabbridge::zeloreg_read(int first, uint32_t &value)
{
	_grabmsg_zeloreg msg = { sizeof(msg), GRABMSG_ZELOREG_READ, first, 0, 0 };
	int r = callgrabber(reinterpret_cast<_grabmsg *>(&msg));
	if (r >= 0)
		value = msg.second;
	return r;
}

int grabbridge::attach_footerbuffer(void **footers, int count, uint32_t kind, int bytes)
{
	_grabmsg_footerbuffer msg = { sizeof(msg), GRABMSG_ATTACH_FOOTERBUFFER, footers, count, kind, bytes, 0 };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

int grabbridge::release_footerbuffer()
{
	return callgrabber(GRABMSG_RELEASE_FOOTERBUFFER);
}

// Picks the message from bits 8 to 15 of kind: 0x0203 & 0xFF00 gives 0x200 and so
// GRABMSG_SETGET_FEATURE2. Other groups, such as 0x0400, return notsupport without reaching the
// grabber.
int grabbridge::setget_feature(_GRAB_FEATURE &value)
{
	int32_t id;
	switch (value.kind & 0xFF00) {
	case 0x100:
		id = GRABMSG_SETGET_FEATURE1;
		break;
	case 0x200:
		id = GRABMSG_SETGET_FEATURE2;
		break;
	case 0x300:
		id = GRABMSG_SETGET_FEATURE3;
		break;
	default:
		return graberr::notsupport;
	}
	_grabmsg_feature msg;
	msg.size = sizeof(msg);
	msg.id = id;
	// The grabber works on a copy; value is overwritten only after a successful call, so a failure
	// leaves the caller's feature intact.
	memcpy(msg.record, &value, sizeof(msg.record));
	int r = callgrabber(reinterpret_cast<_grabmsg *>(&msg));
	if (r >= 0)
		memcpy(&value, msg.record, sizeof(msg.record));
	return r;
}

int grabbridge::allocdatabuffer(int itembytes, int count, int third, int fourth)
{
	_grabmsg_allocdatabuffer msg = { sizeof(msg), GRABMSG_ALLOCDATABUFFER, { itembytes, count, third, fourth } };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// The status is the answer; a value written back by the grabber ends in the local v and is not
// reported.
int grabbridge::is_support_packeddata(int value)
{
	int32_t v = value;
	return setget_valuelong(GRABATTR_IS_SUPPORT_PACKEDDATA, v);
}

void grabbridge::hold_priorityclass(int value)
{
	set_valuelong(GRABATTR_HOLD_PRIORITYCLASS, value);
}

// Serial lock

int grabbridge::lock_sendrecv()
{
	// Guards nothing by itself: it only excludes other callers that also use lock_sendrecv on this
	// same bridge. Each successful lock needs its unlock_sendrecv.
	return m_sendrecv->lock();
}

void grabbridge::unlock_sendrecv()
{
	m_sendrecv->unlock();
}

// Camera families

int grabbridge::arpapi_getcamerainfo(ARPAPI_CAMERAINFO *a0, int a1)
{
	return callgrabber_getblock(GRABATTR_ARPAPI_GETCAMERAINFO, a0, a1);
}

int grabbridge::arpapi_capture()
{
	return set_action(GRABATTR_ARPAPI_CAPTURE);
}

int grabbridge::arpapi_abortcapture()
{
	return set_action(GRABATTR_ARPAPI_ABORTCAPTURE);
}

int grabbridge::arpapi_getdeviceid(char *a0, int a1)
{
	return callgrabber_getblock(GRABATTR_ARPAPI_GETDEVICEID, a0, a1);
}

int grabbridge::iusb_getcamerainfo(IUSB_CAMERAINFO *a0, int a1)
{
	return callgrabber_getblock(GRABATTR_IUSB_GETCAMERAINFO, a0, a1);
}

// The text goes by pointer inside the block, so the block size covers the record and not the
// string.
int grabbridge::set_zeloprop_text_w(int a0, wchar_t *a1)
{
	struct {
		int32_t id;
		int32_t reserved;
		wchar_t *text;
		int64_t zero;
	} rec = { a0, 0, a1, 0 };
	return callgrabber_putblock(GRABATTR_SET_ZELOPROP_TEXT_W, &rec, sizeof(rec));
}

namespace {

// Describes one register transfer. The data stays in the caller's buffer; the block holds only its
// address and length.
struct regblock {
	uint64_t address;
	uint32_t *data;
	uint32_t bytes;
	int32_t timeout;
	int32_t flags;
	int32_t zero;
};
// With 8-byte pointers the fields add up to 8 + 8 + 4 * 4 = 32 without padding. A change in layout
// stops the build here instead of sending a block of another shape.
static_assert(sizeof(regblock) == 32, "register block is 32 bytes");

} // namespace

// Reads and writes share GRABATTR_IIDC2_SETREGISTER; the get or put message sets the direction.
int grabbridge::iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags)
{
	regblock rec = { address, data, bytes, timeout, flags, 0 };
	int r = callgrabber_getblock(GRABATTR_IIDC2_SETREGISTER, &rec, sizeof(rec));
	// Any success, including 0, is reported as 1, while negative codes pass through unchanged.
	return r < 0 ? r : 1;
}

int grabbridge::iidc2_setregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags)
{
	regblock rec = { address, data, bytes, timeout, flags, 0 };
	int r = callgrabber_putblock(GRABATTR_IIDC2_SETREGISTER, &rec, sizeof(rec));
	return r < 0 ? r : 1;
}

int grabbridge::iidc_use_multiline_binning(int a0, int a1, int a2, int a3, int a4, int a5)
{
	// The block opens with its mode word, 1 for this layout.
	struct {
		int32_t mode;
		int32_t arg[6];
		int32_t zero;
	} rec = { 1, { a0, a1, a2, a3, a4, a5 }, 0 };
	return callgrabber_putblock(GRABATTR_IIDC_USE_MULTILINE_BINNING, &rec, sizeof(rec));
}

int grabbridge::iidc_unuse_multiline_binning()
{
	return set_valuelong(GRABATTR_IIDC_UNUSE_MULTILINE_BINNING, 0);
}

int grabbridge::_setgetparam(void *param, int second, int third)
{
	_grabmsg_setgetparam msg = { sizeof(msg), GRABMSG_SETGETPARAM, param, second, third };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

// Network settings: the block is the caller's address bytes.

int grabbridge::gige_set_persistentipaddress(uint8_t *value)
{
	// The size is fixed at 8 for all six address calls, so value must point to at least 8 bytes
	// for reading and for writing alike.
	return callgrabber_putblock(GRABATTR_GIGE_SET_PERSISTENTIPADDRESS, value, 8);
}

int grabbridge::gige_get_persistentipaddress(uint8_t *value)
{
	return callgrabber_getblock(GRABATTR_GIGE_SET_PERSISTENTIPADDRESS, value, 8);
}

int grabbridge::gige_set_persistentsubnetmask(uint8_t *value)
{
	return callgrabber_putblock(GRABATTR_GIGE_SET_PERSISTENTSUBNETMASK, value, 8);
}

int grabbridge::gige_get_persistentsubnetmask(uint8_t *value)
{
	return callgrabber_getblock(GRABATTR_GIGE_SET_PERSISTENTSUBNETMASK, value, 8);
}

int grabbridge::gige_set_persistentgateway(uint8_t *value)
{
	return callgrabber_putblock(GRABATTR_GIGE_SET_PERSISTENTGATEWAY, value, 8);
}

int grabbridge::gige_get_persistentgateway(uint8_t *value)
{
	return callgrabber_getblock(GRABATTR_GIGE_SET_PERSISTENTGATEWAY, value, 8);
}

int grabbridge::get_genicamfeature_value(GENICAMFEATURE_VALUE &value)
{
	return callgrabber_getblock(GRABATTR_GET_GENICAMFEATURE_VALUE, &value, sizeof(value));
}

int grabbridge::get_genicam_feature_attribute(GICAttrHdr *value)
{
	// The size comes from the caller's own header, which therefore has to be filled in before the
	// call. A null pointer is sent on with size 0.
	return callgrabber_getblock(GRABATTR_GET_GENICAM_FEATURE_ATTRIBUTE, value, value ? value->size : 0);
}

int grabbridge::get_genicam_feature_value(GICParamHdr *value)
{
	return callgrabber_getblock(GRABATTR_SET_GENICAM_FEATURE_VALUE, value, value ? value->size : 0);
}

int grabbridge::set_genicam_feature_value(GICParamHdr *value)
{
	return callgrabber_putblock(GRABATTR_SET_GENICAM_FEATURE_VALUE, value, value ? value->size : 0);
}

// Initialisation command bracket

int grabbridge::start_sending_initialize_commands()
{
	// Start and finish are one attribute set to 1 and then 0, so a start without its finish leaves
	// it at 1.
	return set_valuelong(GRABATTR_START_SENDING_INITIALIZE_COMMANDS, 1);
}

int grabbridge::finish_sending_initialize_commands()
{
	return set_valuelong(GRABATTR_START_SENDING_INITIALIZE_COMMANDS, 0);
}

// Boards and shared ports

int grabbridge::set_slaveboard_mergechan(grabbase3 *value)
{
	// The grabber knows handles, not bridge objects, so the pointer is translated through the list
	// first. A null or unlisted value still sends the message, with a null handle.
	grabbridge *other = get_grabbridge(value);
	_grabmsg_handle msg = { sizeof(msg), GRABMSG_SET_SLAVEBOARD_MERGECHAN, other ? other->m_handle : nullptr };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

grabbase3 *grabbridge::get_grabsharedcomm(int value)
{
	_grabmsg_sharedcomm msg = { sizeof(msg), GRABMSG_GET_GRABSHAREDCOMM, value, 0, nullptr, 0 };
	if (callgrabber(reinterpret_cast<_grabmsg *>(&msg)) < 0)
		return nullptr;
	// The handle is returned as it came, without a new bridge around it, so unlike
	// get_slave_grabbase nothing is allocated here.
	return reinterpret_cast<grabbase3 *>(msg.handle);
}

// Copy processing

int grabbridge::set_capture_copyprocess_filterinfo(double *coefficients, int second, int third)
{
	// Only the address of the coefficients is sent, so the array has to stay valid at least until
	// the call returns.
	_grabmsg_filterinfo msg = { sizeof(msg), GRABMSG_SET_COPYPROCESS_FILTERINFO, coefficients, second, third };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}

int grabbridge::set_capture_copyprocess_valueclip(int a0, int a1, int a2, int a3, int a4)
{
	_grabmsg_valueclip msg = { sizeof(msg), GRABMSG_SET_COPYPROCESS_VALUECLIP, { a0, a1, a2, a3, a4 } };
	return callgrabber(reinterpret_cast<_grabmsg *>(&msg));
}
