// Decoding of per-grabber messages back into the grabbase3 calls they stand
// for, on the grabber object itself. Records shorter than their id's minimum
// are refused before anything is called; the allocation, attach and copy
// records may be shorter than their full size and are read zero-extended.
#include "grabimpl.h"

#include <string.h>

#include <new>

#include "grabimpl_attrtable.h"

namespace {

// Copies `size` bytes of a record into a zeroed local of the full layout.
template<typename T>
void zero_extend(T &local, const _grabmsg *message)
{
	// Clearing first lets the code that follows test a field for zero without knowing whether the
	// sender's record was long enough to hold it.
	memset(static_cast<void *>(&local), 0, sizeof(T));
	// A record longer than T is cut off, so a sender with a larger layout is still accepted.
	size_t n = (size_t)message->size < sizeof(T) ? (size_t)message->size : sizeof(T);
	memcpy(static_cast<void *>(&local), message, n);
}

// Builds a stream type from 1 to 20 or more raw bytes: missing bytes read as zero and bytes after
// the twentieth are ignored. The second copy needs streamtype to be at least 20 bytes and free of
// anything a raw copy would break.
streamtype streamtype_from(const void *bytes, size_t n)
{
	uint8_t raw[20] = {};
	memcpy(raw, bytes, n < sizeof(raw) ? n : sizeof(raw));
	streamtype st;
	memcpy(static_cast<void *>(&st), raw, sizeof(raw));
	return st;
}

// Copies the travelling stream type: value and words, and of the first byte
// only the three flag bits.
streamtype copy_streamtype(const uint8_t *bytes)
{
	uint8_t raw[20];
	memcpy(raw, bytes, sizeof(raw));
	// A first byte of 0x0D, for example, arrives as 0x05. Clearing the next three bytes keeps
	// stray sender data out of the result.
	raw[0] &= 0x07;
	raw[1] = raw[2] = raw[3] = 0;
	return streamtype_from(raw, sizeof(raw));
}

GRABAREA area_from(int32_t left, int32_t top, int32_t width, int32_t height)
{
	GRABAREA a;
	// Fields that are not passed in stay zero, which area_of and the target area in dispatch()
	// rely on.
	memset(static_cast<void *>(&a), 0, sizeof(a));
	a.left = left;
	a.top = top;
	a.width = width;
	a.height = height;
	return a;
}

// The area words that the allocation and attach records both carry.
template<typename R>
GRABAREA area_of(const R &m)
{
	// Works for any record whose members have these names. word60 and word64 are left out because
	// dispatch() adds them for the allocation record alone.
	GRABAREA a = area_from(m.left, m.top, m.width, m.height);
	a.word16 = m.word16;
	a.extrapixels = m.extrapixels;
	a.bundlerowbytes = m.bundlerowbytes;
	a.packetbytes = m.packetbytes;
	a.bundlelines = m.bundlelines;
	a.bundlegap = m.bundlegap;
	a.framesperbundle = m.framesperbundle;
	return a;
}

grabbase3 *grabber_from_handle(_grabbase *handle)
{
	// A handle is the address of the grabimpl object itself. The conversion to grabbase3 happens
	// after the cast, so the compiler can adjust the pointer; casting the handle straight to
	// grabbase3 would skip that.
	return reinterpret_cast<grabimpl *>(handle);
}

_grabbase *handle_from_grabber(grabbase3 *g)
{
	// The reverse of grabber_from_handle. A null pointer, or a grabber that is not a grabimpl,
	// gives a null handle.
	return reinterpret_cast<_grabbase *>(dynamic_cast<grabimpl *>(g));
}

// Get-block reply: a longer block gets the whole result and one cleared
// byte after it; a shorter one only its own length.
int copy_back(void *block, int bytes, const void *result, int n)
{
	// With a 20-byte result, a 32-byte block gets 20 bytes and a zero at offset 20, and the answer
	// is 20. A block of exactly 20 bytes has no room for the zero and gets none; one of 8 bytes
	// gets 8 and the answer is 8.
	if (bytes > n) {
		memcpy(block, result, n);
		static_cast<uint8_t *>(block)[n] = 0;
		return n;
	}
	if (bytes > 0)
		memcpy(block, result, bytes);
	return bytes < 0 ? 0 : bytes;
}

// Reads up to `n` bytes of the caller's block into a zeroed local.
template<typename T>
void read_in(T &local, const void *block, int bytes, size_t n = sizeof(T))
{
	// Three limits apply to the copy: the caller's length, with a negative one counted as 0, the
	// optional cap n, and the size of the local.
	memset(static_cast<void *>(&local), 0, sizeof(T));
	size_t k = bytes < 0 ? 0 : (size_t)bytes;
	if (k > n)
		k = n;
	if (k > sizeof(T))
		k = sizeof(T);
	memcpy(static_cast<void *>(&local), block, k);
}

// Ids accepted here are sent to getstring by dispatch_getblock before its other cases are looked
// at, so a new attribute must not fall inside these ranges.
bool is_string_id(int32_t id)
{
	if (id == 0x04000001 || id == 0x04000002 || id == 0x0400010B || id == 0x0400010E)
		return true;
	if (id >= 0x04000101 && id <= 0x04000109)
		return true;
	return id >= 0x04001101 && id <= 0x04001105;
}

int min_size(int32_t id)
{
	// The table ends at a row with id 0. An id without a row needs only the 8 bytes that every
	// message must have.
	for (const grabimpl_minsize_row *m = grabimpl_minsize_table; m->id; m++) {
		if (m->id == id)
			return m->min;
	}
	return 8;
}

} // namespace

// Entry point for messages. It checks the length, then calls the one method the id stands for and
// returns its answer, with results written back into the record where the message has any.
// Pointers inside a record are mostly handed on as they are.
_graberr grabimpl::dispatch(_grabmsg *message)
{
	// Must come first, since reading the id is only valid once the record is known to hold it. A
	// negative size is refused here too.
	if (!message || message->size < 8)
		return graberr::badmessage;
	const int32_t id = message->id;
	const int32_t size = message->size;
	// The cases below cast the record to its full type without another length check, so a message
	// id whose fields are read that way needs a fitting row in the minimum-size table.
	if (size < min_size(id))
		return graberr::badmessage;

	switch (id) {
	case GRABMSG_SENDRECVCOMM: {
		auto *m = reinterpret_cast<_grabmsg_sendrecvcomm *>(message);
		return sendrecvcomm(m->command, m->reply, m->bytes);
	}
	case GRABMSG_RECVCOMM_BIN: {
		auto *m = reinterpret_cast<_grabmsg_recvcomm_bin *>(message);
		return recvcomm_bin(m->data, m->bytes, m->end);
	}
	case GRABMSG_CANCEL_RECVCOMM:
		cancel_recvcomm();
		return 1;
	case GRABMSG_SETGETPARAM: {
		auto *m = reinterpret_cast<_grabmsg_setgetparam *>(message);
		return _setgetparam(m->param, m->second, m->third);
	}
	case GRABMSG_OPEN:
		return on_select_open();
	case GRABMSG_CLOSE:
		return on_select_close(0);
	case GRABMSG_ALLOCBUFFER: {
		_grabmsg_allocbuffer m;
		zero_extend(m, message);
		GRABAREA area = area_of(m);
		area.word60 = m.word60;
		area.word64 = m.word64;
		// Chooses between three forms of allocation. A record under 104 bytes or with a zero
		// width2 means one area; this test runs first, so an area list is used only if width2 is
		// non-zero as well.
		if (size < 104 || m.width2 == 0)
			return allocbuffer(area, m.frames, m.user);
		if (size >= 120 && m.count > 0) {
			if (!m.areas)
				return graberr::badmessage;
			// Non-throwing, so that a lack of memory becomes an error code instead of an exception
			// leaving dispatch().
			GRABAREA *areas = new (std::nothrow) GRABAREA[m.count];
			if (!areas)
				return graberr::nomemory;
			for (int i = 0; i < m.count; i++) {
				// Copied bytewise because the list comes as an untyped pointer, which need not be
				// aligned for GRABAREA.
				memcpy(static_cast<void *>(&areas[i]), static_cast<const uint8_t *>(m.areas) + (size_t)i * sizeof(GRABAREA), sizeof(GRABAREA));
			}
			int r = allocbuffer(area, areas, m.count, m.frames, m.user);
			// The array lives only for the call, so allocbuffer has to copy whatever it wants to
			// keep.
			delete[] areas;
			return r;
		}
		// Source and target form: the second rectangle starts from zero, so only its position,
		// size and possibly footer length are set.
		GRABAREA target = area_from(m.left2, m.top2, m.width2, m.height2);
		if (size > 136)
			target.footerbytes = m.footerbytes2;
		return allocbuffer(area, target, m.frames, m.user);
	}
	case GRABMSG_RELEASEBUFFER:
		return releasebuffer();
	case GRABMSG_SET_CALLBACK: {
		auto *m = reinterpret_cast<_grabmsg_setcallback *>(message);
		return set_callback(reinterpret_cast<GRAB_CALLBACK>(m->function), m->user);
	}
	case GRABMSG_COPY_FRAME:
	case GRABMSG_COPY_RELOADFRAME_DEVICEBUFFER: {
		_grabmsg_copyframe m;
		// The record may be short: missing footer fields then read as zero and null, and
		// copy_frame is still called with them.
		zero_extend(m, message);
		streamtype st = copy_streamtype(m.st);
		if (id == GRABMSG_COPY_FRAME)
			return copy_frame(m.dst, m.dstrowbytes, m.frameindex, m.left, m.top, m.width, m.height, st, m.footerbytes, m.footeroffset, m.footerdst);
		return copy_reloadframe_devicebuffer(m.dst, m.dstrowbytes, m.frameindex, m.left, m.top, m.width, m.height, st);
	}
	case GRABMSG_IDLE:
		return idle();
	case GRABMSG_WAIT_IDLE:
		return wait_idle();
	case GRABMSG_FIRETRIGGER:
		return firetrigger(reinterpret_cast<_grabmsg_int *>(message)->value2);
	case GRABMSG_GET_SLAVE_GRABBASE: {
		auto *m = reinterpret_cast<_grabmsg_slave *>(message);
		grabbase3 *g = get_slave_grabbase(m->first, m->second);
		// The handle is written even on failure, so the sender finds null there and not an old
		// value.
		m->handle = handle_from_grabber(g);
		return m->handle ? 32 : graberr::invalidparam;
	}
	case GRABMSG_SUSPEND_CAPTURE:
		// A record under 12 bytes ends before the value field, so 0 is used in its place.
		// GRABMSG_PRELOCK_CAPTURE_BUFFER does the same.
		return suspend_capture(size < 12 ? 0 : reinterpret_cast<_grabmsg_int *>(message)->value);
	case GRABMSG_RESUME_CAPTURE:
		return resume_capture();
	case GRABMSG_SUSPEND_TRIGGER:
		return suspend_trigger();
	case GRABMSG_RESUME_TRIGGER:
		return resume_trigger();
	case GRABMSG_CLOSE_IMMEDIATE:
		return close(1);
	case GRABMSG_INITIALIZESLAVE:
		return initializeslave();
	case GRABMSG_ATTACHBUFFER: {
		_grabmsg_attachbuffer m;
		zero_extend(m, message);
		GRABAREA area = area_of(m);
		return attachbuffer(area, m.frames, m.count, m.user);
	}
	case GRABMSG_CONFIRM_FRAME:
		return confirm_frame(reinterpret_cast<_grabmsg_int *>(message)->value);
	case GRABMSG_CAPTUREEX:
		return captureex(reinterpret_cast<_grabmsg_int *>(message)->value);
	case GRABMSG_GRAB_LOCKDATA: {
		auto *m = reinterpret_cast<_grabmsg_lockdata *>(message);
		// Outputs go straight into the message, so the sender must keep the record alive until the
		// call returns.
		return grab_lockdata(&m->data, &m->rowbytes, m->index);
	}
	case GRABMSG_GRAB_LOCKBITS: {
		auto *m = reinterpret_cast<_grabmsg_lockdata *>(message);
		return grab_lockbits(reinterpret_cast<uint8_t **>(&m->data), &m->rowbytes, m->index);
	}
	case GRABMSG_GRAB_UNLOCKDATA:
		return grab_unlockdata();
	case GRABMSG_GRAB_UNLOCKBITS:
		return grab_unlockbits();
	case GRABMSG_LOCKUSERMEMORY: {
		auto *m = reinterpret_cast<_grabmsg_usermemory *>(message);
		return m->lock ? lockusermemory(m->memory, m->bytes) : unlockusermemory(m->memory, m->bytes);
	}
	case GRABMSG_COPY_FRAME_DIRECT: {
		auto *m = reinterpret_cast<_grabmsg_copyframe_direct *>(message);
		return copy_frame_direct(m->dst, m->dstrowbytes, m->src, m->left, m->top, m->width, m->height);
	}
	case GRABMSG_CLOSEEX: {
		auto *m = reinterpret_cast<_grabmsg_closeex *>(message);
		// Bit 0 becomes the first argument and bit 1 the second: flags of 2 call closeex(0, 1) and
		// flags of 3 call closeex(1, 1). Higher bits are dropped.
		return closeex(m->flags & 1, (m->flags >> 1) & 1);
	}
	case GRABMSG_PUTLONG:
		return dispatch_putlong(reinterpret_cast<_grabmsg_long *>(message));
	case GRABMSG_GETLONG:
		return dispatch_getlong(reinterpret_cast<_grabmsg_long *>(message));
	case GRABMSG_SUPPORTLONG:
		return dispatch_supportlong(reinterpret_cast<_grabmsg_long *>(message));
	case GRABMSG_PUTBLOCK:
		return dispatch_putblock(reinterpret_cast<_grabmsg_indexblock *>(message));
	case GRABMSG_GETBLOCK:
		return dispatch_getblock(reinterpret_cast<_grabmsg_indexblock *>(message));
	case GRABMSG_QUERYBLOCK:
		return dispatch_queryblock(reinterpret_cast<_grabmsg_indexblock *>(message));
	case GRABMSG_PUTREAL:
		return dispatch_putreal(reinterpret_cast<_grabmsg_real *>(message));
	case GRABMSG_GETREAL:
		return dispatch_getreal(reinterpret_cast<_grabmsg_real *>(message));
	case GRABMSG_ACTION:
		return dispatch_action(reinterpret_cast<_grabmsg_action *>(message));
	case GRABMSG_GET_GRABSHAREDCOMM: {
		auto *m = reinterpret_cast<_grabmsg_sharedcomm *>(message);
		m->handle = reinterpret_cast<_grabbase *>(get_grabsharedcomm(m->index));
		return 32;
	}
	case GRABMSG_SET_SLAVEBOARD_MERGECHAN:
		return set_slaveboard_mergechan(grabber_from_handle(reinterpret_cast<_grabmsg_handle *>(message)->handle));
	case GRABMSG_RELOAD_CAMERASETTINGS:
		return reload_camerasettings();
	case GRABMSG_ZELOREG_WRITE: {
		auto *m = reinterpret_cast<_grabmsg_zeloreg *>(message);
		return zeloreg_write(m->first, m->second, m->third);
	}
	case GRABMSG_ZELOREG_READ: {
		auto *m = reinterpret_cast<_grabmsg_zeloreg *>(message);
		return zeloreg_read(m->first, m->second);
	}
	case GRABMSG_ATTACH_FOOTERBUFFER: {
		auto *m = reinterpret_cast<_grabmsg_footerbuffer *>(message);
		return attach_footerbuffer(m->footers, m->count, m->kind, m->bytes);
	}
	case GRABMSG_RELEASE_FOOTERBUFFER:
		return release_footerbuffer();
	case GRABMSG_PRELOCK_CAPTURE_BUFFER:
		return prelock_capture_buffer(size < 12 ? 0 : reinterpret_cast<_grabmsg_int *>(message)->value);
	case GRABMSG_CONFIRM_GRABMETA:
		return confirm_grabmeta(reinterpret_cast<_grabmsg_int *>(message)->value);
	case GRABMSG_ALLOCDATABUFFER: {
		auto *m = reinterpret_cast<_grabmsg_allocdatabuffer *>(message);
		return allocdatabuffer(m->arg[0], m->arg[1], m->arg[2], m->arg[3]);
	}
	case GRABMSG_COPY_DATA: {
		auto *m = reinterpret_cast<_grabmsg_copydata *>(message);
		return copy_data(m->first, m->dst, m->third, m->index, m->fifth);
	}
	case GRABMSG_SETGET_FEATURE1:
	case GRABMSG_SETGET_FEATURE2:
	case GRABMSG_SETGET_FEATURE3: {
		auto *m = reinterpret_cast<_grabmsg_feature *>(message);
		_GRAB_FEATURE f;
		// The feature is worked on in an aligned local and copied back whatever the result, so a
		// sender may find details in the record even when the call failed.
		memcpy(&f, m->record, sizeof(f));
		int r = setget_feature(f);
		memcpy(m->record, &f, sizeof(f));
		return r;
	}
	case GRABMSG_STOP_TO_RECOVER:
		return stop_to_recover();
	case GRABMSG_RESTART_TO_RECOVER:
		return restart_to_recover();
	case GRABMSG_SET_COPYPROCESS_FILTERINFO: {
		auto *m = reinterpret_cast<_grabmsg_filterinfo *>(message);
		return set_capture_copyprocess_filterinfo(m->coefficients, m->second, m->third);
	}
	case GRABMSG_SET_COPYPROCESS_VALUECLIP: {
		auto *m = reinterpret_cast<_grabmsg_valueclip *>(message);
		return set_capture_copyprocess_valueclip(m->arg[0], m->arg[1], m->arg[2], m->arg[3], m->arg[4]);
	}
	default:
		return graberr::badmessage;
	}
}

_graberr grabimpl::dispatch_putlong(_grabmsg_long *message)
{
	if (message->size < 16)
		return graberr::badmessage;
	// Saved before the switch because GRABATTR_SETTIMEOUTCOMM overwrites the value field with its
	// answer.
	const int32_t v = message->value;
	switch (message->attribute) {
	case GRABATTR_USE_GRABSPEC_AS:
		// This case and those down to GRABATTR_HOLD_PRIORITYCLASS report 1 without looking at what
		// the method did, so a sender learns nothing of a refusal.
		use_grabspec_as((GRABSPEC_INTERFACE)v);
		return 1;
	case GRABATTR_SET_CAMERATYPE:
		set_cameratype(v);
		return 1;
	case GRABATTR_SET_OPENSTATUS:
		set_openstatus(v);
		return 1;
	case GRABATTR_SET_NOUSE_PORT:
		set_nouse_port(v);
		return 1;
	case GRABATTR_SET_ONETIME_WAITRECV:
		set_onetime_waitrecv(v);
		return 1;
	case GRABATTR_USE_AS_SLAVEBOARD:
		use_as_slaveboard(v);
		return 1;
	case GRABATTR_SET_ATTACHBUFFER_TYPE:
		set_attachbuffer_type(v);
		return 1;
	case GRABATTR_HOLD_PRIORITYCLASS:
		hold_priorityclass(v);
		return 1;
	case GRABATTR_SETTIMEOUTCOMM:
		// The method's own answer travels in the value field; the return only says that the
		// message was handled.
		message->value = settimeoutcomm(v);
		return 1;
	// A negative answer is a failure, not a "non-zero" success.
	case GRABATTR_SET_COMMPORTINDEX:
		return set_commportindex(v) > 0 ? 1 : graberr::invalidparam;
	case GRABATTR_USE_SLAVEBOARD:
		return use_slaveboard(v) > 0 ? 1 : graberr::notsupport;
	case GRABATTR_START_SENDING_INITIALIZE_COMMANDS:
		// One attribute brackets the command sequence: a non-zero value opens it and 0 closes it.
		if (v)
			start_sending_initialize_commands();
		else
			finish_sending_initialize_commands();
		return 1;
	case GRABATTR_IIDC_UNUSE_MULTILINE_BINNING:
		if (v != 0)
			return graberr::invalidparam;
		return iidc_unuse_multiline_binning();
	case GRABATTR_IS_SUPPORT_PACKEDDATA:
		return is_support_packeddata(v);
	case GRABATTR_SET_INITIALIZE_BUFFER:
		return set_initialize_buffer((uint32_t)v);
	case GRABATTR_ENABLE_SHARED_COMMPORT:
		return enable_shared_commport((uint32_t)v);
	}
	// Attributes without special handling are looked up here, up to the row with a null setter.
	// The switch has already returned for its own cases, so a table row for one of those would
	// never be used.
	for (const grabimpl_putlong_row *row = grabimpl_putlong_table; row->set; row++) {
		if (row->attribute == message->attribute)
			return (this->*row->set)(v);
	}
	return graberr::badmessage;
}

_graberr grabimpl::dispatch_getlong(_grabmsg_long *message)
{
	if (message->size < 16)
		return graberr::badmessage;
	if (message->attribute == GRABATTR_IS_CAPTURE_READY) {
		// One call gives two results: the value field holds a 1 or 0 flag, and the return carries
		// the raw answer.
		int r = is_capture_ready();
		message->value = r >= 0 ? 1 : 0;
		return r;
	}
	// These getters return their value directly, so even an error code from one ends up in the
	// value field with a return of 1. This table is searched first and wins if an attribute is in
	// both.
	for (const grabimpl_querylong_row *row = grabimpl_querylong_table; row->query; row++) {
		if (row->attribute == message->attribute) {
			message->value = (this->*row->query)();
			return 1;
		}
	}
	// These getters fill the value field by reference and return a status of their own, which is
	// passed on.
	for (const grabimpl_getlong_row *row = grabimpl_getlong_table; row->get; row++) {
		if (row->attribute == message->attribute)
			return (this->*row->get)(message->value);
	}
	return graberr::badmessage;
}

_graberr grabimpl::dispatch_supportlong(_grabmsg_long *message)
{
	if (message->size < 16)
		return graberr::badmessage;
	switch (message->attribute) {
	case GRABATTR_SUPPORT_CC2_ON_GRABBER:
		// Passes the value in only; the sensor mode query below takes it by reference and can
		// write an answer into the message.
		return support_cc2_on_grabber(message->value);
	case GRABATTR_IIDC_SETSENSORMODE:
		return iidc_getsupportsensormode(message->value);
	default:
		return graberr::badmessage;
	}
}

_graberr grabimpl::dispatch_putreal(_grabmsg_real *message)
{
	if (message->size < 24)
		return graberr::badmessage;
	// Same scheme as the integer table, with the 24-byte minimum covering the floating-point value
	// field.
	for (const grabimpl_putreal_row *row = grabimpl_putreal_table; row->set; row++) {
		if (row->attribute == message->attribute)
			return (this->*row->set)(message->value);
	}
	return graberr::badmessage;
}

_graberr grabimpl::dispatch_getreal(_grabmsg_real *message)
{
	if (message->size < 24)
		return graberr::badmessage;
	for (const grabimpl_getreal_row *row = grabimpl_getreal_table; row->get; row++) {
		// The getter writes into the message directly, so after a failure the value field holds
		// whatever the getter left there.
		if (row->attribute == message->attribute)
			return (this->*row->get)(message->value);
	}
	return graberr::badmessage;
}

// Decodes a put-block in two passes: the first switch finds the minimum block length for the
// attribute, the second unpacks the block and makes the call. A new attribute needs a case in
// both; with one only in the second, it is refused before it is decoded.
_graberr grabimpl::dispatch_putblock(_grabmsg_indexblock *message)
{
	if (message->size < 32)
		return graberr::badmessage;
	void *block = message->block;
	const int bytes = message->bytes;
	const int32_t attribute = message->attribute;

	// Serial set-up text: no minimum, the block is the text itself.
	if (attribute == GRABATTR_SETUPCOMM)
		return block ? setupcomm(static_cast<const char *>(block)) : graberr::badmessage;
	// The byte count goes to the method unchecked, zero and negative values included.
	if (attribute == GRABATTR_SENDCOMM_BIN)
		return block ? sendcomm_bin(static_cast<const char *>(block), bytes) : graberr::badmessage;

	// Where the second switch copies a whole local structure, this minimum must be no smaller than
	// that structure, or the copy would read past the caller's block.
	int need;
	switch (attribute) {
	case GRABATTR_SET_STREAMTYPE:
	case GRABATTR_SET_FPS_TAPGEOMETRY:
		need = 4;
		break;
	case GRABATTR_SET_INITOPTION:
	case GRABATTR_SET_FPS_DIGITIZEDIMAGESIZE:
	case GRABATTR_GIGE_SET_PERSISTENTIPADDRESS:
	case GRABATTR_GIGE_SET_PERSISTENTSUBNETMASK:
	case GRABATTR_GIGE_SET_PERSISTENTGATEWAY:
		need = 8;
		break;
	case GRABATTR_SET_CALLBACK:
	case GRABATTR_GIGE_SETUP_RESETONIDLE:
	case GRABATTR_IIDC_SETSENSORMODEEX:
	case GRABATTR_SET_ZELOPROP_VALUE:
	case GRABATTR_IIDC_REGWRITE:
	case GRABATTR_IIDC_REGPRESET:
		need = 16;
		break;
	case GRABATTR_SET_LUTPARAM:
		need = 20;
		break;
	case GRABATTR_SET_ZELOPROP_TEXT_W:
	case GRABATTR_GIGE_WRITEMEMORY:
		need = 24;
		break;
	case GRABATTR_IIDC2_SETREGISTER:
		need = 32;
		break;
	case GRABATTR_SET_INGAAS_CORRECTIONINFO:
		need = 40;
		break;
	case GRABATTR_SET_ZIGZAGINFO:
		need = 76;
		break;
	case GRABATTR_SET_GENICAM_FEATURE_VALUE:
		need = 140;
		break;
	default:
		return graberr::badmessage;
	}
	// As each minimum is positive, this also turns away zero and negative lengths.
	if (!block || bytes < need)
		return graberr::badmessage;

	const uint8_t *b = static_cast<const uint8_t *>(block);
	switch (attribute) {
	case GRABATTR_SET_STREAMTYPE:
		// The block may be shorter than a stream type; 4 bytes are enough and the rest reads as
		// zero.
		return set_streamtype(streamtype_from(b, bytes));
	case GRABATTR_SET_FPS_TAPGEOMETRY:
		return set_fps_tapgeometry(streamtype_from(b, bytes));
	case GRABATTR_SET_LUTPARAM: {
		GRAB_LUTPARAM p;
		memcpy(&p, b, sizeof(p));
		return set_lutparam(p);
	}
	case GRABATTR_SET_ZIGZAGINFO: {
		GRAB_ZIGZAGINFO z;
		memcpy(&z, b, sizeof(z));
		return set_zigzaginfo(z);
	}
	case GRABATTR_SET_INGAAS_CORRECTIONINFO: {
		GRAB_INGAAS_CORRECTIONINFO c;
		memcpy(&c, b, sizeof(c));
		// The kind is tested before the size, so an unknown kind reports graberr::notsupport even
		// if its size field is wrong too.
		if (c.kind != 1)
			return graberr::notsupport;
		if (c.size < 40)
			return graberr::badmessage;
		return set_ingaas_correctioninfo(c);
	}
	case GRABATTR_SET_CALLBACK: {
		// Local structures like this one mirror the block's layout, so the order and types of
		// their members must not change.
		struct {
			GRAB_CALLBACK function;
			void *user;
		} rec;
		memcpy(&rec, b, sizeof(rec));
		return set_callback(rec.function, rec.user);
	}
	case GRABATTR_SET_INITOPTION:
		// The method gets the caller's memory itself, not a copy, and only the first 8 bytes are
		// known to exist.
		return set_initoption(static_cast<int *>(block));
	case GRABATTR_GIGE_SET_PERSISTENTIPADDRESS:
		return gige_set_persistentipaddress(static_cast<uint8_t *>(block));
	case GRABATTR_GIGE_SET_PERSISTENTSUBNETMASK:
		return gige_set_persistentsubnetmask(static_cast<uint8_t *>(block));
	case GRABATTR_GIGE_SET_PERSISTENTGATEWAY:
		return gige_set_persistentgateway(static_cast<uint8_t *>(block));
	case GRABATTR_SET_GENICAM_FEATURE_VALUE:
		return set_genicam_feature_value(static_cast<GICParamHdr *>(block));
	case GRABATTR_IIDC2_SETREGISTER: {
		struct {
			uint64_t address;
			uint32_t *data;
			uint32_t bytes;
			int32_t timeout;
			int32_t flags;
			int32_t zero;
		} rec;
		memcpy(&rec, b, sizeof(rec));
		return iidc2_setregister(rec.address, rec.data, rec.bytes, rec.timeout, rec.flags);
	}
	case GRABATTR_SET_FPS_DIGITIZEDIMAGESIZE: {
		int32_t a[2];
		memcpy(a, b, sizeof(a));
		return set_fps_digitizedimagesize(a[0], a[1]);
	}
	case GRABATTR_GIGE_SETUP_RESETONIDLE: {
		// The double is aligned to offset 8, leaving 4 unused bytes after the integer; that makes
		// 16 bytes, the minimum set above, and not 12.
		struct {
			int32_t first;
			double second;
		} rec;
		memcpy(&rec, b, sizeof(rec));
		return gige_setup_resetonidle(rec.first, rec.second);
	}
	case GRABATTR_IIDC_SETSENSORMODEEX: {
		int32_t a[4];
		memcpy(a, b, sizeof(a));
		return iidc_setsensormodeex(a[0], a[1], a[2], a[3]);
	}
	case GRABATTR_SET_ZELOPROP_VALUE: {
		struct {
			int32_t id;
			double value;
		} rec;
		memcpy(&rec, b, sizeof(rec));
		return set_zeloprop_value(rec.id, rec.value);
	}
	case GRABATTR_SET_ZELOPROP_TEXT_W: {
		// On a 64-bit build the pointer sits at offset 8 and the unused last member at 16, which
		// gives the 24-byte minimum.
		struct {
			int32_t id;
			wchar_t *text;
			int64_t zero;
		} rec;
		memcpy(&rec, b, sizeof(rec));
		return set_zeloprop_text_w(rec.id, rec.text);
	}
	case GRABATTR_IIDC_REGWRITE:
	case GRABATTR_IIDC_REGPRESET: {
		// The members take 12 bytes, but the 8-byte alignment of the address pads the structure to
		// 16, and all 16 are copied.
		struct {
			uint64_t address;
			uint32_t value;
		} rec;
		memcpy(&rec, b, sizeof(rec));
		if (attribute == GRABATTR_IIDC_REGWRITE)
			return iidc_regwrite(rec.address, rec.value);
		return iidc_regpreset(rec.address, rec.value);
	}
	case GRABATTR_GIGE_WRITEMEMORY: {
		struct {
			uint64_t address;
			void *data;
			int32_t bytes;
			int32_t fourth;
		} rec;
		memcpy(&rec, b, sizeof(rec));
		return gige_writememory(rec.address, rec.data, rec.bytes, rec.fourth);
	}
	}
	return graberr::badmessage;
}

// Answers get-block messages in two groups. The first calls getters on the caller's memory and
// returns their result as it is; the second fills a local record and returns the number of bytes
// that copy_back delivered. Several attributes are the put-block ones, used here in the opposite
// direction.
_graberr grabimpl::dispatch_getblock(_grabmsg_indexblock *message)
{
	if (message->size < 32)
		return graberr::badmessage;
	void *block = message->block;
	const int bytes = message->bytes;
	const int32_t attribute = message->attribute;
	if (!block)
		return graberr::badmessage;

	// Getters that work in the caller's memory answer their own result.
	if (is_string_id(attribute))
		return getstring(attribute, static_cast<char *>(block), bytes);
	switch (attribute) {
	case GRABATTR_RECVCOMM:
		return recvcomm(static_cast<char *>(block), bytes);
	case GRABATTR_GIGE_SET_PERSISTENTIPADDRESS:
		// The getter is given no length, so the 8-byte minimum is the only bound on what it may
		// write.
		return bytes < 8 ? graberr::badmessage : gige_get_persistentipaddress(static_cast<uint8_t *>(block));
	case GRABATTR_GIGE_SET_PERSISTENTSUBNETMASK:
		return bytes < 8 ? graberr::badmessage : gige_get_persistentsubnetmask(static_cast<uint8_t *>(block));
	case GRABATTR_GIGE_SET_PERSISTENTGATEWAY:
		return bytes < 8 ? graberr::badmessage : gige_get_persistentgateway(static_cast<uint8_t *>(block));
	case GRABATTR_GET_GENICAM_FEATURE_ATTRIBUTE:
		return bytes < 276 ? graberr::badmessage : get_genicam_feature_attribute(static_cast<GICAttrHdr *>(block));
	case GRABATTR_SET_GENICAM_FEATURE_VALUE:
		return bytes < 140 ? graberr::badmessage : get_genicam_feature_value(static_cast<GICParamHdr *>(block));
	case GRABATTR_GIGE_WRITEMEMORY: {
		if (bytes < 24)
			return graberr::badmessage;
		struct {
			uint64_t address;
			void *data;
			int32_t bytes;
			int32_t fourth;
		} rec;
		// The record is copied in but not back: the bytes read reach the sender through its data
		// pointer, and the record in the block stays unchanged.
		memcpy(&rec, block, sizeof(rec));
		return gige_readmemory(rec.address, rec.data, rec.bytes, rec.fourth);
	}
	case GRABATTR_IIDC2_SETREGISTER: {
		if (bytes < 32)
			return graberr::badmessage;
		struct {
			uint64_t address;
			uint32_t *data;
			uint32_t bytes;
			int32_t timeout;
			int32_t flags;
			int32_t zero;
		} rec;
		memcpy(&rec, block, sizeof(rec));
		return iidc2_getregister(rec.address, rec.data, rec.bytes, rec.timeout, rec.flags);
	}
	}

	// Getters that fill a record of their own; the reply follows the copy-back
	// rule.
	switch (attribute) {
	case GRABATTR_SET_STREAMTYPE:
	case GRABATTR_GET_GRABOUT_STREAMTYPE: {
		if (bytes < 4)
			return graberr::badmessage;
		// The block seeds the stream type before the getter runs, so whatever the getter does not
		// set goes back as it came.
		streamtype st = streamtype_from(block, bytes);
		int r = attribute == GRABATTR_SET_STREAMTYPE ? get_streamtype(st) : get_grabout_streamtype(st);
		if (r < 0)
			return r;
		return copy_back(block, bytes, &st, sizeof(st));
	}
	case GRABATTR_GET_GRABSPEC: {
		if (bytes < 8)
			return graberr::badmessage;
		// The buffer has one zero byte beyond the size that get_grabspec is told, so a text that
		// fills the structure to its end is still terminated here.
		uint8_t spec[sizeof(GRABSPEC) + 1] = {};
		int r = get_grabspec(reinterpret_cast<GRABSPEC *>(spec), (int)sizeof(GRABSPEC));
		if (r < 0)
			return r;
		return copy_back(block, bytes, spec, sizeof(GRABSPEC));
	}
	case GRABATTR_INQUIRY_GRABAREAUNIT: {
		if (bytes < 56)
			return graberr::badmessage;
		GRABAREAUNIT u;
		read_in(u, block, bytes);
		// Zero means failure here, and the return comes before the copy-back, so the caller's
		// block is not changed.
		if (!inquiry_grabareaunit(u))
			return graberr::noareaunit;
		return copy_back(block, bytes, &u, sizeof(u));
	}
	case GRABATTR_INQUIRY_GRABAREA: {
		if (bytes < 40)
			return graberr::badmessage;
		GRABAREA a;
		read_in(a, block, bytes);
		// The answer is not tested. If nothing was filled in, the caller receives its own record,
		// zero-extended if its block was short.
		inquiry_grabarea(a);
		return copy_back(block, bytes, &a, sizeof(a));
	}
	case GRABATTR_INQUIRY_GRABLINEUNIT: {
		if (bytes < 16)
			return graberr::badmessage;
		GRABLINEUNIT u;
		read_in(u, block, bytes);
		inquiry_grablineunit(u);
		return copy_back(block, bytes, &u, sizeof(u));
	}
	case GRABATTR_GET_CAMERAINFO: {
		if (bytes < 16)
			return graberr::badmessage;
		GRABBER_CAMERAINFO info;
		read_in(info, block, bytes);
		int r = get_camerainfo(&info, sizeof(info));
		if (r < 0)
			return r;
		return copy_back(block, bytes, &info, sizeof(info));
	}
	case GRABATTR_IS_GRABBER_EXCLUDED: {
		if (bytes < 16)
			return graberr::badmessage;
		struct {
			void *view;
			int32_t answer;
			int32_t reserved;
		} rec;
		read_in(rec, block, bytes);
		// The view pointer is input and the answer travels back inside the record; the return is
		// the copied length, not the answer.
		rec.answer = is_grabber_excluded(rec.view);
		return copy_back(block, bytes, &rec, sizeof(rec));
	}
	case GRABATTR_GET_DEVICEBUFFER_INFO: {
		if (bytes < 32)
			return graberr::badmessage;
		GRAB_DEVICEBUFFERINFO info;
		read_in(info, block, bytes);
		int r = get_devicebuffer_info(info);
		if (r < 0)
			return r;
		return copy_back(block, bytes, &info, sizeof(info));
	}
	case GRABATTR_GET_GATINGATTR: {
		if (bytes < 96)
			return graberr::badmessage;
		_GATINGATTR g;
		// Only the first 4 bytes are taken from the caller. The rest starts at zero, so old
		// contents of the block cannot pass for results.
		read_in(g, block, bytes, 4);
		int r = get_gatingattr(g);
		if (r < 0)
			return r;
		return copy_back(block, bytes, &g, sizeof(g));
	}
	case GRABATTR_GET_ZELOPROP_ATTR: {
		if (bytes < 40)
			return graberr::badmessage;
		// The identifier, 4 bytes of padding and four doubles make 40 bytes, which is the minimum
		// tested above.
		struct {
			int32_t id;
			double v[4];
		} rec;
		read_in(rec, block, bytes);
		int r = get_zeloprop_attr(rec.id, rec.v[0], rec.v[1], rec.v[2], rec.v[3]);
		if (r < 0)
			return r;
		return copy_back(block, bytes, &rec, sizeof(rec));
	}
	case GRABATTR_SET_ZELOPROP_VALUE: {
		if (bytes < 16)
			return graberr::badmessage;
		struct {
			int32_t id;
			double value;
		} rec;
		read_in(rec, block, bytes);
		int r = get_zeloprop_value(rec.id, rec.value);
		if (r < 0)
			return r;
		return copy_back(block, bytes, &rec, sizeof(rec));
	}
	case GRABATTR_IIDC_REGWRITE: {
		if (bytes < 16)
			return graberr::badmessage;
		struct {
			uint64_t address;
			uint32_t value;
		} rec;
		read_in(rec, block, bytes);
		// The address comes from the caller's block and the value is filled beside it, so the
		// reply carries both.
		int r = iidc_regread(rec.address, rec.value);
		if (r < 0)
			return r;
		return copy_back(block, bytes, &rec, sizeof(rec));
	}
	case GRABATTR_GET_GENICAMFEATURE_VALUE: {
		if (bytes < 40)
			return graberr::badmessage;
		GENICAMFEATURE_VALUE v;
		read_in(v, block, bytes);
		int r = get_genicamfeature_value(v);
		if (r < 0)
			return r;
		return copy_back(block, bytes, &v, sizeof(v));
	}
	}
	return graberr::badmessage;
}

_graberr grabimpl::dispatch_queryblock(_grabmsg_indexblock *message)
{
	if (message->size < 32)
		return graberr::badmessage;
	// Asking whether a stream type is supported is the only query handled; another attribute, a
	// null block or fewer than 4 bytes is a bad message.
	if (message->attribute != GRABATTR_SET_STREAMTYPE || !message->block || message->bytes < 4)
		return graberr::badmessage;
	streamtype st = streamtype_from(message->block, message->bytes);
	int r = support_streamtype(st);
	if (r < 0)
		return r;
	// Returns as much of the possibly adjusted type as the block can hold. Unlike copy_back, it
	// does not clear a byte after the result in a longer block.
	int n = message->bytes < (int)sizeof(st) ? message->bytes : (int)sizeof(st);
	memcpy(message->block, &st, n);
	return n;
}

// No action is defined at this level, so every action message is refused without being read.
_graberr grabimpl::dispatch_action(_grabmsg_action * /*message*/)
{
	return graberr::badmessage;
}
