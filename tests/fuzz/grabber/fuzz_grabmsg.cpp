// Arbitrary grabber messages through a module's grabproc to a default
// grabber. Records that carry pointers into the sender's memory are left out:
// the two sides share one process and trust those pointers; everything else
// (sizes, ids, attributes, values, indexes) must be refused or served
// without a crash.
#include <stdint.h>
#include <string.h>

#include "grabimpl.h"
#include "module_grab.h"

namespace {

class fuzzgrabber : public grabimpl
{
public:
	int get_allocated_framecount() override { return m_framecount; }
};

// Per-grabber ids whose records hold no sender pointer that is read.
const int32_t ids[] = {
	GRABMSG_CANCEL_RECVCOMM, GRABMSG_OPEN, GRABMSG_CLOSE, GRABMSG_RELEASEBUFFER, GRABMSG_IDLE,
	GRABMSG_WAIT_IDLE, GRABMSG_FIRETRIGGER, GRABMSG_GET_SLAVE_GRABBASE, GRABMSG_SUSPEND_CAPTURE,
	GRABMSG_RESUME_CAPTURE, GRABMSG_SUSPEND_TRIGGER, GRABMSG_RESUME_TRIGGER, GRABMSG_CLOSE_IMMEDIATE,
	GRABMSG_INITIALIZESLAVE, GRABMSG_CONFIRM_FRAME, GRABMSG_CAPTUREEX, GRABMSG_GRAB_LOCKDATA,
	GRABMSG_GRAB_UNLOCKDATA, GRABMSG_CLOSEEX, GRABMSG_PUTLONG, GRABMSG_GETLONG, GRABMSG_SUPPORTLONG,
	GRABMSG_PUTREAL, GRABMSG_GETREAL, GRABMSG_ACTION, GRABMSG_GET_GRABSHAREDCOMM,
	GRABMSG_RELOAD_CAMERASETTINGS, GRABMSG_ZELOREG_WRITE, GRABMSG_ZELOREG_READ,
	GRABMSG_RELEASE_FOOTERBUFFER, GRABMSG_PRELOCK_CAPTURE_BUFFER, GRABMSG_CONFIRM_GRABMETA,
	GRABMSG_ALLOCDATABUFFER, GRABMSG_SETGET_FEATURE1, GRABMSG_SETGET_FEATURE2, GRABMSG_STOP_TO_RECOVER,
	GRABMSG_RESTART_TO_RECOVER, GRABMSG_SET_COPYPROCESS_VALUECLIP, GRABMSG_ALLOCBUFFER, 0x7777,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	module_grab module;
	fuzzgrabber *g = new fuzzgrabber;
	module.add_grabber(g);
	_grabbase *h = module_grab::handle_of(g);

	size_t pos = 0;
	while (pos + 2 <= size) {
		int32_t id = ids[data[pos] % (sizeof(ids) / sizeof(ids[0]))];
		int32_t len = data[pos + 1] % 200;
		pos += 2;
		alignas(8) uint8_t raw[208] = {};
		size_t take = size - pos < (size_t)len ? size - pos : (size_t)len;
		if (take > 8)
			memcpy(raw + 8, data + pos, take - 8 < sizeof(raw) - 8 ? take - 8 : sizeof(raw) - 8);
		pos += take;
		if (id == GRABMSG_ALLOCBUFFER) {
			// The area geometry stays arbitrary; the area array is the
			// sender's memory, and the frame count is kept small so that a
			// legitimate allocation does not exhaust the fuzzer's memory.
			auto *a = reinterpret_cast<_grabmsg_allocbuffer *>(raw);
			a->areas = nullptr;
			a->frames &= 3;
			// The record's unused +8 word picks the stream type that sizes
			// the rows, as set_streamtype would before an allocation.
			int32_t value;
			memcpy(&value, raw + 8, sizeof(value));
			g->m_streamtype = streamtype((streamtype_value)value);
		}
		auto *m = reinterpret_cast<_grabmsg *>(raw);
		m->size = len;
		m->id = id;
		module_grab::grabproc(&module, (len & 1) ? nullptr : h, m);
	}
	return 0;
}
