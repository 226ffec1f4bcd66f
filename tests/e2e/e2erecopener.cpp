// The test opener of recordings in the test build of the camera module:
// makes a session with its writer over the tests' file layer, gives it the
// view's size record, its capacities and its file header, binds it to a
// device and its view, and keeps a controller that counts the recording's
// notifications. Everything after that goes through the public zelorec_*
// calls.
#include "e2erecopener.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "callback_fromrecctrl.h"
#include "e2erecview.h"
#include "module_zelo.h"
#include "portablelnx.h"
#include "viewbase.h"
#include "zelomsg.h"
#include "zelobase.h"
#include "zelorec_v100.h"
#include "zepixfile_fault.h"
#include "zepixrec_v100.h"

namespace {

// Keeps the type of each notification in arrival order and drops its payload. The list has its own
// lock because e2e_recnotes may read it while the recording is still notifying.
class controller : public callback_fromrecctrl
{
public:
	void do_callback(int type, void *) override
	{
		std::lock_guard<std::mutex> l(lock);
		types.push_back(type);
	}

	std::mutex lock;
	std::vector<int32_t> types;
};

// What a recording needs beside its session: the controller it notifies and the fault settings its
// file consults. It sits on the heap behind a unique_ptr, so pointers to ctrl stay good when the
// map is rearranged.
struct opened {
	controller ctrl;
	std::shared_ptr<zelotest::zepixfault> faults;
};

std::mutex g_lock;
std::map<const void *, std::unique_ptr<opened>> g_opened;

// Works with a handle as well as a session pointer, because e2e_recopen makes the handle by
// casting the session's address and uses that address as the key. The lock covers the lookup only,
// so a caller can wait on the result without blocking the other entries. Answers null for a handle
// that was not opened here.
opened *find(const void *rec)
{
	std::lock_guard<std::mutex> l(g_lock);
	auto it = g_opened.find(rec);
	return it != g_opened.end() ? it->second.get() : nullptr;
}

// The module's error code is dropped; callers test for null and answer ZELOERR_INVALIDPARAM
// themselves.
zelobase *device_at(int index)
{
	if (theModuleZELO == nullptr)
		return nullptr;
	int32_t err = 0;
	return theModuleZELO->get_implobj_index(index, err);
}

// The session behind a handle, held while the caller uses it.
struct held {
	explicit held(HZELOREC h) : rec(dynamic_cast<ZELOREC_v100 *>(ZELOREC::acquire(h))) {}
	// Releasing in the destructor covers each early return of the entries below.
	~held()
	{
		if (rec != nullptr)
			ZELOREC::release(rec);
	}
	ZELOREC_v100 *rec;
};

} // namespace

// Builds the recording from the file upwards: fault settings, file, session and writer, then
// sizes, capacities and header, and last the optional binding to the device and its view. Answers
// null on failure, with the reason in *err.
extern "C" ZELO_EXPORT HZELOREC e2e_recopen(const E2ERECOPEN *p, int32_t *err)
{
	int32_t dummy = 0;
	// Binding r to the caller's variable or to a local one lets each step below store its result
	// without testing err again.
	int32_t &r = err != nullptr ? *err : dummy;
	zelobase *device = p != nullptr ? device_at(p->device) : nullptr;
	viewbase *view = device != nullptr ? device->get_view() : nullptr;
	if (view == nullptr || p->path == nullptr) {
		r = ZELOERR_INVALIDPARAM;
		return nullptr;
	}
	// Shared between the file and the registry entry, so that e2e_recgate and e2e_recbudget can
	// still change the behaviour of a file that is already in use.
	auto faults = std::make_shared<zelotest::zepixfault>();
	faults->failwrite = p->failwrite;
	faults->failcode = p->failcode;
	faults->failevery = p->failevery;
	faults->gated = p->gated != 0;
	faults->budget = p->budget;
	auto *file = new zelotest::zepixfile_fault(faults);
	r = file->create(p->path);
	// No session exists yet, so the file is the only thing to undo here.
	if (r < 0) {
		delete file;
		return nullptr;
	}
	ZELOREC_v100 *rec = new ZELOREC_v100();
	zepixrec_v100 *writer = new zepixrec_v100(rec);
	writer->attach_file(file);
	writer->set_callback(rec->get_writer_callback());
	rec->set_writer(writer);
	// The view answers indexes 0 to COUNT - 1 with the size words, and the index just past them,
	// COUNT itself, with the alignment.
	ZELOREC_SIZEOF size;
	for (int w = 0; w < ZELOREC_SIZEOF::COUNT; w++)
		size.sizes[w] = view->get_recording_sizeword(w);
	size.alignment = view->get_recording_sizeword(ZELOREC_SIZEOF::COUNT);
	rec->set_zelorec_sizeof(size);
	// From here each step runs only while r is not negative, so the first failure's code is the
	// one the caller receives.
	r = rec->set_framepersession(p->frames);
	if (r >= 0)
		r = rec->set_session_capacity(p->sessionbin, p->sessiontext);
	if (r >= 0)
		r = rec->set_frame_capacity(p->framebin, p->frametext);
	if (r >= 0)
		r = rec->write_header(p->filebin, p->filetext);
	auto state = std::make_unique<opened>();
	state->faults = faults;
	// Taken before the move below empties state. The pointer stays valid because moving a
	// unique_ptr does not move the object it owns.
	callback_fromrecctrl *ctrl = &state->ctrl;
	{
		std::lock_guard<std::mutex> l(g_lock);
		// Registered before the attachment, which starts a session: by then the controller must be
		// in place, and the entries that look it up by handle must be able to find it.
		g_opened[rec] = std::move(state);
	}
	if (r >= 0 && p->attach) {
		r = rec->attach_hzelo(device);
		if (r >= 0)
			r = view->attach_hrec(rec, ctrl, 0);
	}
	if (r < 0) {
		rec->close();
		delete rec;
		return nullptr;
	}
	return reinterpret_cast<HZELOREC>(rec);
}

extern "C" ZELO_EXPORT int32_t e2e_recbind(HZELOREC h, int32_t index)
{
	held s(h);
	zelobase *device = device_at(index);
	if (s.rec == nullptr || device == nullptr)
		return ZELOERR_INVALIDPARAM;
	return s.rec->attach_hzelo(device);
}

// Needs a recording made by e2e_recopen, since the controller passed to the view comes from its
// registry entry.
extern "C" ZELO_EXPORT int32_t e2e_recattach(HZELOREC h, int32_t index)
{
	held s(h);
	opened *o = find(h);
	zelobase *device = device_at(index);
	if (s.rec == nullptr || o == nullptr || device == nullptr || device->get_view() == nullptr)
		return ZELOERR_INVALIDPARAM;
	const int r = s.rec->attach_hzelo(device);
	// ZELOERR_ALREADYOCCUPIED is let through so that a recording already bound, for example by
	// e2e_recbind, can still be attached. Other failures end the call.
	if (r < 0 && r != ZELOERR_ALREADYOCCUPIED)
		return r;
	return device->get_view()->attach_hrec(s.rec, &o->ctrl, 0);
}

extern "C" ZELO_EXPORT int32_t e2e_recstart(HZELOREC h, int32_t index, const void *info, int32_t count,
					     int32_t topdummy)
{
	held s(h);
	opened *o = find(h);
	zelobase *device = device_at(index);
	if (s.rec == nullptr || o == nullptr || device == nullptr)
		return ZELOERR_INVALIDPARAM;
	const int r = s.rec->attach_hzelo(device);
	if (r < 0 && r != ZELOERR_ALREADYOCCUPIED)
		return r;
	// This path starts the session without the view's attach_hrec, which receives the controller
	// in the other entries, so the controller is set by hand before the start.
	s.rec->set_callback_fromrecctrl(&o->ctrl);
	return s.rec->start_session(static_cast<const ZELOREC_FRAMEINFOv100 *>(info), count, topdummy, 0);
}

extern "C" ZELO_EXPORT int32_t e2e_recwrite(HZELOREC h, void *data, int32_t bytes)
{
	held s(h);
	if (s.rec == nullptr)
		return ZELOERR_INVALIDRECHANDLE;
	return s.rec->writeimage(data, bytes);
}

extern "C" ZELO_EXPORT int32_t e2e_recnotes(HZELOREC h, int32_t *types, int32_t max)
{
	opened *o = find(h);
	if (o == nullptr)
		return ZELOERR_INVALIDPARAM;
	std::lock_guard<std::mutex> l(o->ctrl.lock);
	// Copies the smaller of max and the list's length but returns the full length: with five
	// notifications and max 2, two are copied and 5 is returned. With max 0 types is not touched,
	// so it may be null.
	for (int32_t i = 0; i < max && i < (int32_t)o->ctrl.types.size(); i++)
		types[i] = o->ctrl.types[(size_t)i];
	return (int32_t)o->ctrl.types.size();
}

extern "C" ZELO_EXPORT int32_t e2e_recgate(HZELOREC h, int32_t what)
{
	opened *o = find(h);
	if (o == nullptr)
		return ZELOERR_INVALIDPARAM;
	// Only 1 opens the gate; any other value takes the waiting path.
	if (what == 1) {
		o->faults->open_gate();
		return 1;
	}
	return o->faults->wait_waiting(1) ? 1 : ZELOERR_TIMEOUT;
}

extern "C" ZELO_EXPORT int32_t e2e_recdirect(HZELOREC h, int32_t msgid, void *data)
{
	held s(h);
	if (s.rec == nullptr)
		return ZELOERR_INVALIDRECHANDLE;
	// The message id alone decides which structure data is taken for, so the caller must pass the
	// one that belongs to the id; a mismatch is not detected.
	switch (msgid) {
	case ZELOMSG_ID_ZELOREC_LOCKFRAME: return s.rec->lockframe(static_cast<ZELOREC_FRAME *>(data));
	case ZELOMSG_ID_ZELOREC_COPYFRAME: return s.rec->copyframe(static_cast<ZELOREC_FRAME *>(data));
	case ZELOMSG_ID_ZELOREC_WRITEUSERDATA: return s.rec->writeuserdata(static_cast<ZELO_USERDATA *>(data));
	case ZELOMSG_ID_ZELOREC_GETUSERDATA: return s.rec->getuserdata(static_cast<ZELO_USERDATA *>(data));
	case ZELOMSG_ID_ZELOREC_STATUS: return s.rec->status(static_cast<ZELOREC_STATUS *>(data));
	case ZELOMSG_ID_ZELOREC_WRITEMETADATA: return s.rec->writemetadata(static_cast<ZELO_METADATAHDR *>(data));
	case ZELOMSG_ID_ZELOREC_LOCKMETADATA: return s.rec->lockmetadata(static_cast<ZELO_METADATAHDR *>(data));
	case ZELOMSG_ID_ZELOREC_COPYMETADATA: return s.rec->copymetadata(static_cast<ZELO_METADATAHDR *>(data));
	case ZELOMSG_ID_ZELOREC_LOCKMETADATABLOCK:
		return s.rec->lockmetadatablock(static_cast<ZELO_METADATABLOCKHDR *>(data));
	case ZELOMSG_ID_ZELOREC_COPYMETADATABLOCK:
		return s.rec->copymetadatablock(static_cast<ZELO_METADATABLOCKHDR *>(data));
	default: return ZELOERR_UNKNOWNMSGID;
	}
}

extern "C" ZELO_EXPORT int32_t e2e_recbudget(HZELOREC h, int64_t bytes)
{
	opened *o = find(h);
	if (o == nullptr)
		return ZELOERR_INVALIDPARAM;
	// Unlike in e2e_recopen, where the settings are filled before a file has them, the file may be
	// in use now, so the change is made under the settings' lock.
	std::lock_guard<std::mutex> l(o->faults->lock);
	o->faults->budget = bytes;
	return 1;
}

extern "C" ZELO_EXPORT int32_t e2e_recview(int32_t index, const E2ERECKNOBS *knobs)
{
	zelobase *device = device_at(index);
	e2erecview *view = device != nullptr ? dynamic_cast<e2erecview *>(device->get_view()) : nullptr;
	// A structure smaller than this build's would be read past its end by the copy in set_knobs,
	// so it is refused. Devices with another kind of view fail the cast and are refused too.
	if (view == nullptr || knobs == nullptr || knobs->size < (int32_t)sizeof *knobs)
		return ZELOERR_INVALIDPARAM;
	view->set_knobs(*knobs);
	return 1;
}

extern "C" ZELO_EXPORT int32_t e2e_recmeet(int32_t index, int32_t what)
{
	zelobase *device = device_at(index);
	e2erecview *view = device != nullptr ? dynamic_cast<e2erecview *>(device->get_view()) : nullptr;
	if (view == nullptr)
		return ZELOERR_INVALIDPARAM;
	switch (what) {
	case 1: view->arm_meeting(); return 1;
	case 2: return view->wait_session_held() ? 1 : ZELOERR_TIMEOUT;
	// Does not wait: the flag is set only once the held start has given up, so asking earlier also
	// gives 1. Ask after both starts have returned.
	case 3: return view->meeting_missed() ? ZELOERR_TIMEOUT : 1;
	default: return ZELOERR_INVALIDPARAM;
	}
}
