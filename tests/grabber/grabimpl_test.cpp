// The default grabber: message decoding and its rejections, open counting,
// buffers, capture state, frame events, look-up tables and identification.
#include "grabimpl.h"

#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "framebuffer.h"
#include "module_grab.h"

namespace {

// Drives the default grabber through a thin subclass whose overrides count starts, aborts and
// unuse calls and let a test choose the start result. Messages go through send_long, send_block
// and send_bare, which build a record, pass it to dispatch and hand back its answer; other tests
// call the methods directly and read the grabber's members. Callbacks append to the shared
// g_events, which a test clears before the stretch it checks. A capture needs an open grabber with
// buffers before captureex can answer 1.
class testgrabber : public grabimpl
{
public:
	// At 16 bits a pixel takes two bytes; the frame size check in the allocation test rests on
	// this (16 x 4 pixels make 128 bytes).
	testgrabber() { m_streamtype = streamtype(16); }
	int get_allocated_framecount() override { return m_framecount; }
	int on_start_capture() override
	{
		starts++;
		// The base still does its own start work, but its answer is dropped so that startresult
		// alone decides what captureex sees.
		grabimpl::on_start_capture();
		return startresult;
	}
	// Set to 1, a stop reports a delayed idle event after the abort event.
	int is_required_delayed_idle() override { return delayedidle; }
	int on_abort_capture() override
	{
		aborts++;
		// The base must run as well: it is what raises the abort event that the callback tests
		// look for.
		return grabimpl::on_abort_capture();
	}
	int iidc_unuse_multiline_binning() override
	{
		// Counted so that a test can show a refused value never got as far as this call.
		unuse++;
		return 1;
	}

	int starts = 0;
	int startresult = 1;
	int delayedidle = 0;
	int unuse = 0;
	int aborts = 0;
};

struct event {
	GRAB_CALLBACK_REASON reason;
	int arg;
};

std::vector<event> g_events;

// The user pointer leads to the int this callback answers with, so that int must live as long as
// the registration does.
int record_event(grabbase3 *, void *user, GRAB_CALLBACK_REASON reason, int32_t arg, void *extra)
{
	EXPECT_EQ(extra, nullptr);
	g_events.push_back({ reason, arg });
	return *static_cast<int *>(user);
}

GRABAREA area(int width, int height)
{
	GRABAREA a;
	// Clears the whole area, so the extra pixels and bundle words are zero unless a test sets
	// them.
	memset(static_cast<void *>(&a), 0, sizeof(a));
	a.width = width;
	a.height = height;
	return a;
}

// The size is what the record claims, not what is really there: 15 makes it one byte too short
// while the memory behind it stays complete.
int send_long(grabimpl &g, int32_t id, int32_t attribute, int32_t &value, int32_t size = 16)
{
	_grabmsg_long m = { size, id, attribute, value };
	int r = g.dispatch(reinterpret_cast<_grabmsg *>(&m));
	// Copied back on failure too, since a refused query may still have written its value.
	value = m.value;
	return r;
}

// Two lengths can be wrong here independently: size is that of the message record, bytes that of
// the block it points to.
int send_block(grabimpl &g, int32_t id, int32_t attribute, void *block, int32_t bytes, int32_t size = 32)
{
	_grabmsg_indexblock m = { size, id, attribute, 0, block, bytes, 0 };
	return g.dispatch(reinterpret_cast<_grabmsg *>(&m));
}

int send_bare(grabimpl &g, int32_t id, int32_t size = 8)
{
	// Room for the largest size the tests claim, 16; a larger claim would let dispatch read past
	// the array.
	uint8_t raw[16] = {};
	auto *m = reinterpret_cast<_grabmsg *>(raw);
	m->size = size;
	m->id = id;
	return g.dispatch(m);
}

TEST(GrabImplDispatch, RejectsShortRecordsUnknownIdsAndAttributes)
{
	testgrabber g;
	int32_t v = 0;
	uint8_t block[32] = {};
	struct rejectcase {
		const char *what;
		int answer;
	};
	// Each message is sent while the table is being built, in the order of the rows; the loop
	// below merely compares the stored answers.
	const rejectcase cases[] = {
		{ "size 7", send_bare(g, GRABMSG_OPEN, 7) },
		{ "unknown id", send_bare(g, 0x1234) },
		{ "captureex short", send_bare(g, GRABMSG_CAPTUREEX, 8) },
		{ "allocation short", send_bare(g, GRABMSG_ALLOCBUFFER, 16) },
		{ "put long short", send_long(g, GRABMSG_PUTLONG, GRABATTR_SET_CAMERATYPE, v, 15) },
		{ "put long unknown", send_long(g, GRABMSG_PUTLONG, 0x01234567, v) },
		{ "get long unknown", send_long(g, GRABMSG_GETLONG, 0x01234567, v) },
		{ "support long not decoded", send_long(g, GRABMSG_SUPPORTLONG, GRABATTR_SUPPORT_TRIGGERPOLARITY, v) },
		{ "put block short", send_block(g, GRABMSG_PUTBLOCK, GRABATTR_SET_LUTPARAM, block, 20, 31) },
		{ "lut block short", send_block(g, GRABMSG_PUTBLOCK, GRABATTR_SET_LUTPARAM, block, 19) },
		{ "null block", send_block(g, GRABMSG_PUTBLOCK, GRABATTR_SET_LUTPARAM, nullptr, 20) },
		{ "get block unknown", send_block(g, GRABMSG_GETBLOCK, 0x02004002, block, 32) },
		{ "query block other", send_block(g, GRABMSG_QUERYBLOCK, GRABATTR_SET_LUTPARAM, block, 20) },
		{ "action", [&] {
			 // None of the helpers builds an action record, so a lambda called on the spot makes
			 // one and yields its answer.
			 _grabmsg_action a = { 12, GRABMSG_ACTION, GRABATTR_ARPAPI_CAPTURE };
			 return g.dispatch(reinterpret_cast<_grabmsg *>(&a));
		 }() },
	};
	for (const rejectcase &c : cases)
		EXPECT_EQ(c.answer, graberr::badmessage) << c.what;
	_grabmsg_real r = { 24, GRABMSG_PUTREAL, 0x01804023, 0, 1.0 };
	EXPECT_EQ(g.dispatch(reinterpret_cast<_grabmsg *>(&r)), graberr::badmessage);
	EXPECT_EQ(g.get_cameratype(), 0);
}

TEST(GrabImplDispatch, OutOfRangeAndUnsupportedValues)
{
	testgrabber g;
	int32_t v = 3;
	// A known attribute with a bad value answers invalidparam, not badmessage, so a sender can
	// tell a wrong value from a wrong record.
	EXPECT_EQ(send_long(g, GRABMSG_PUTLONG, GRABATTR_SET_COMMPORTINDEX, v), graberr::invalidparam);
	v = 0;
	EXPECT_EQ(send_long(g, GRABMSG_PUTLONG, GRABATTR_SET_COMMPORTINDEX, v), 1);
	v = 1;
	EXPECT_EQ(send_long(g, GRABMSG_PUTLONG, GRABATTR_IIDC_UNUSE_MULTILINE_BINNING, v), graberr::invalidparam);
	// The value 1 was refused before the override was called; the 0 sent next reaches it once.
	EXPECT_EQ(g.unuse, 0);
	v = 0;
	EXPECT_EQ(send_long(g, GRABMSG_PUTLONG, GRABATTR_IIDC_UNUSE_MULTILINE_BINNING, v), 1);
	EXPECT_EQ(g.unuse, 1);
	v = 1;
	EXPECT_EQ(send_long(g, GRABMSG_PUTLONG, GRABATTR_USE_SLAVEBOARD, v), graberr::notsupport);

	_grabmsg_slave s = { 32, GRABMSG_GET_SLAVE_GRABBASE, 0, 0, nullptr, 1, 0 };
	EXPECT_EQ(g.dispatch(reinterpret_cast<_grabmsg *>(&s)), graberr::invalidparam);

	GRAB_INGAAS_CORRECTIONINFO c;
	memset(&c, 0, sizeof(c));
	c.size = 40;
	c.kind = 2;
	EXPECT_EQ(send_block(g, GRABMSG_PUTBLOCK, GRABATTR_SET_INGAAS_CORRECTIONINFO, &c, 40), graberr::notsupport);
	// Now the structure's own size word is short (36) while the message still gives 40 bytes: the
	// inner size is checked as well as the block length.
	c.kind = 1;
	c.size = 36;
	EXPECT_EQ(send_block(g, GRABMSG_PUTBLOCK, GRABATTR_SET_INGAAS_CORRECTIONINFO, &c, 40), graberr::badmessage);

	EXPECT_EQ(g.allocdatabuffer(64, 10, 0, 1), graberr::invalidargument);
	EXPECT_EQ(g.zeloreg_write(0, 0, 0), graberr::cannotwrite);
	uint32_t reg = 0;
	EXPECT_EQ(g.zeloreg_read(0, reg), graberr::cannotread);
	EXPECT_EQ(g.set_bitdepth_alignment(2), graberr::notsupport);
	EXPECT_EQ(g.support_triggersyncmode(1), graberr::notsupport);
	EXPECT_EQ(g.arpapi_capture(), graberr::notsupport);
	EXPECT_EQ(g.gige_readmemory(0, nullptr, 0, 0), graberr::notsupport);
	EXPECT_EQ(g.is_support_devicereset(), 0);
	// Unlike the refusals above, these two answer 1, so a caller that brackets its commands with
	// them can carry on with a grabber that does nothing special here.
	EXPECT_EQ(g.start_sending_initialize_commands(), 1);
	EXPECT_EQ(g.finish_sending_initialize_commands(), 1);
}

TEST(GrabImplDefaults, CameraFamiliesAreUnsupportedOnTheDefaultGrabber)
{
	testgrabber g;
	int i = 0;
	double d = 0;
	uint32_t u = 0;
	uint8_t addr[8] = {};
	GENICAMFEATURE_VALUE gv = {};
	GICAttrHdr attr = {};
	GICParamHdr param = {};
	// The calls run while the table is built, each name kept beside its answer to identify a
	// failure. The variables passed in are there to satisfy the signatures; their contents are not
	// checked.
	const std::pair<const char *, int> answers[] = {
		{ "arpapi_getcamerainfo", g.arpapi_getcamerainfo(nullptr, 0) },
		{ "arpapi_setexposuretime", g.arpapi_setexposuretime(0.1) },
		{ "arpapi_getcoolingcapability", g.arpapi_getcoolingcapability(u) },
		{ "iusb_getfeaturevalue", g.iusb_getfeaturevalue(1, d) },
		{ "xeneth_setsubarray", g.xeneth_setsubarray(0, 0, 8, 8) },
		{ "get_zeloprop_value", g.get_zeloprop_value(1, d) },
		{ "iidc_regwrite", g.iidc_regwrite(0x100, 1) },
		{ "iidc2_getregister", g.iidc2_getregister(0x100, &u, 4, 100, 0) },
		{ "iidc_getfgtrigger", g.iidc_getfgtrigger(i) },
		{ "iidc_setacquirenumber", g.iidc_setacquirenumber(3) },
		{ "gige_get_persistentgateway", g.gige_get_persistentgateway(addr) },
		{ "get_genicamfeature_value", g.get_genicamfeature_value(gv) },
		{ "get_genicam_feature_attribute", g.get_genicam_feature_attribute(&attr) },
		{ "set_genicam_feature_value", g.set_genicam_feature_value(&param) },
		{ "get_camerainfo", g.get_camerainfo(nullptr, 0) },
		{ "set_triggerinterval", g.set_triggerinterval(1.0) },
		{ "get_lostframe_totalcount", g.get_lostframe_totalcount(i) },
		{ "setget_feature", [&] { _GRAB_FEATURE f = {}; return g.setget_feature(f); }() },
	};
	for (const auto &a : answers)
		EXPECT_EQ(a.second, graberr::notsupport) << a.first;
	// Some defaults are plain values instead of notsupport: 0, null or 1, which a caller can use
	// without treating them as an error.
	EXPECT_EQ(g.is_happen_crcerror(), 0);
	EXPECT_EQ(g.get_maxallocatesize(), 0);
	EXPECT_EQ(g.get_grabsharedcomm(0), nullptr);
	EXPECT_EQ(g.prelock_capture_buffer(1), 1);
	EXPECT_EQ(g.set_fps_framereadouttime(1.0), 1);
}

TEST(GrabImplDispatch, RepliesAreCutOrZeroExtended)
{
	testgrabber g;
	// Stream type: set with a short block (zero-extended), read back into a
	// longer block (whole result plus one cleared byte) and a shorter one.
	uint8_t in[8] = {};
	// The value lies at byte offset 4 of the block, so 8 bytes are just enough to carry it.
	int32_t value = 0x0000300C;
	memcpy(in + 4, &value, 4);
	// Makes the first word 255, which is not the block's length; the set is accepted all the same.
	in[0] = 0xFF;
	EXPECT_EQ(send_block(g, GRABMSG_PUTBLOCK, GRABATTR_SET_STREAMTYPE, in, 8), 1);
	streamtype st;
	g.get_streamtype(st);
	EXPECT_EQ(st.value, 0x300C);
	// Eight of the record's 20 bytes were sent, and the packed output flag still reads 1 for this
	// value.
	EXPECT_EQ(st.packedoutput, 1u);

	uint8_t longer[24];
	memset(longer, 0x55, sizeof(longer));
	// The answer counts the 20 result bytes and leaves out the cleared byte after them; byte 21
	// keeping its 0x55 shows that the writing stops there.
	EXPECT_EQ(send_block(g, GRABMSG_GETBLOCK, GRABATTR_SET_STREAMTYPE, longer, 24), 20);
	EXPECT_EQ(longer[20], 0);
	EXPECT_EQ(longer[21], 0x55);
	uint8_t shorter[8] = {};
	// With too little room the answer is the number of bytes that fitted, 8, and not an error.
	EXPECT_EQ(send_block(g, GRABMSG_GETBLOCK, GRABATTR_SET_STREAMTYPE, shorter, 8), 8);
	EXPECT_EQ(memcmp(shorter + 4, &value, 4), 0);

	uint8_t query[8] = {};
	memcpy(query + 4, &value, 4);
	EXPECT_EQ(send_block(g, GRABMSG_QUERYBLOCK, GRABATTR_SET_STREAMTYPE, query, 8), 8);

	// The capture readiness query writes 0 and answers the failure.
	int32_t v = 7;
	EXPECT_EQ(send_long(g, GRABMSG_GETLONG, GRABATTR_IS_CAPTURE_READY, v), graberr::notready);
	EXPECT_EQ(v, 0);

	// A 40-byte copy record is read with every later field zero.
	_grabmsg_copyframe copy;
	memset(&copy, 0, sizeof(copy));
	copy.size = 40;
	copy.id = GRABMSG_COPY_FRAME;
	// Busy comes from the copy itself, as there is nothing to copy from yet, so the record got
	// past the size check. One byte less is stopped before that.
	EXPECT_EQ(g.dispatch(reinterpret_cast<_grabmsg *>(&copy)), graberr::busy);
	copy.size = 39;
	EXPECT_EQ(g.dispatch(reinterpret_cast<_grabmsg *>(&copy)), graberr::badmessage);
}

TEST(GrabImplDispatch, ModuleRefusesForeignHandles)
{
	module_grab module;
	// The test hands this grabber to the module and does not delete it; the stranger below lives
	// on the stack and is never added.
	testgrabber *g = new testgrabber;
	module.add_grabber(g);
	_grabmsg open = { 8, GRABMSG_OPEN };
	EXPECT_EQ(module_grab::grabproc(&module, module_grab::handle_of(g), &open), 1);
	testgrabber stranger;
	// The stranger is a live grabber of the same class, so what counts is being in the module's
	// list, not being a usable object.
	EXPECT_EQ(module_grab::grabproc(&module, module_grab::handle_of(&stranger), &open), graberr::invalidhandle);
	EXPECT_EQ(module_grab::grabproc(&module, nullptr, &open), graberr::invalidhandle);
	EXPECT_EQ(module_grab::grabproc(nullptr, nullptr, &open), graberr::nomodule);
	// The handle is null here too, yet the answer is badmessage: the message is looked at before
	// the handle. In the same way a null module is reported ahead of a null handle in the line
	// above.
	EXPECT_EQ(module_grab::grabproc(&module, nullptr, nullptr), graberr::badmessage);

	_grabmsg_long count = { 16, GRABMSG_GETLONG, GRABATTR_GRABBERCOUNT, 0 };
	// The count needs no handle, and the answer is the record's size of 16; the number of grabbers
	// comes back in the value field.
	EXPECT_EQ(module_grab::grabproc(&module, nullptr, reinterpret_cast<_grabmsg *>(&count)), 16);
	EXPECT_EQ(count.value, 1);
	count.attribute = 0x01000003;
	EXPECT_EQ(module_grab::grabproc(&module, nullptr, reinterpret_cast<_grabmsg *>(&count)), graberr::badmessage);

	_grabmsg_hgrab h = { 32, GRABMSG_HGRAB, 1, 0, nullptr, 0 };
	// Indexes start at 0, so with one grabber 1 is already out of range.
	EXPECT_EQ(module_grab::grabproc(&module, nullptr, reinterpret_cast<_grabmsg *>(&h)), graberr::invalidparam);
	h.index = 0;
	EXPECT_EQ(module_grab::grabproc(&module, nullptr, reinterpret_cast<_grabmsg *>(&h)), 1);
	EXPECT_EQ(h.handle, module_grab::handle_of(g));

	// An initialise record of 20 bytes reads as zero-extended.
	uint8_t init[20] = {};
	// The array is exactly as long as the claimed size, so reading any later field from it would
	// run off its end.
	reinterpret_cast<_grabmsg *>(init)->size = 20;
	reinterpret_cast<_grabmsg *>(init)->id = GRABMSG_INITIALIZE;
	EXPECT_EQ(module_grab::grabproc(&module, nullptr, reinterpret_cast<_grabmsg *>(init)), 1);
	reinterpret_cast<_grabmsg *>(init)->size = 19;
	EXPECT_EQ(module_grab::grabproc(&module, nullptr, reinterpret_cast<_grabmsg *>(init)), graberr::badmessage);
}

TEST(GrabImplOpen, PairedOpensKeepTheGrabberOpenUntilTheLastClose)
{
	testgrabber g;
	EXPECT_EQ(send_bare(g, GRABMSG_OPEN), 1);
	EXPECT_EQ(send_bare(g, GRABMSG_OPEN), 1);
	// Two open messages leave the count at 1, which the first close uses up while the grabber
	// stays open; the second close finds nothing left to count down and closes it.
	EXPECT_EQ(g.m_opencount, 1);
	EXPECT_EQ(send_bare(g, GRABMSG_CLOSE), 1);
	EXPECT_EQ(g.m_openstatus, 1);
	EXPECT_NE(g.m_capture, nullptr);
	EXPECT_EQ(send_bare(g, GRABMSG_CLOSE), 1);
	EXPECT_EQ(g.m_openstatus, 0);
	EXPECT_EQ(g.m_capture, nullptr);

	// Direct opens count too; close(1) closes at once and keeps the count.
	g.open();
	g.open();
	EXPECT_EQ(g.close(1), 1);
	EXPECT_EQ(g.m_openstatus, 0);
	// A forced close leaves the count alone, so the users who opened still owe their own closes,
	// which bring it to 0 below.
	EXPECT_EQ(g.m_opencount, 2);
	g.close(0);
	g.close(0);
	EXPECT_EQ(g.m_opencount, 0);
	// One close too many answers 1 and must not take the count below 0, or a later open would be
	// miscounted.
	EXPECT_EQ(g.close(0), 1);
	EXPECT_EQ(g.m_opencount, 0);
}

// Two users open one grabber at the same time: the second one's open answers
// only once the grabber is open.
TEST(GrabImplOpen, SecondUserWaitsForTheFirstOpen)
{
	class slowopen : public testgrabber
	{
	public:
		int on_open() override
		{
			// Written on the opening thread and polled on the test's thread, hence the atomic.
			entered = true;
			// Keeps the first open under way long enough for the second one to arrive in the
			// middle of it.
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			return 1;
		}
		std::atomic<bool> entered { false };
	};
	slowopen g;
	std::thread first([&] { EXPECT_EQ(send_bare(g, GRABMSG_OPEN), 1); });
	// Without this wait the main thread could become the first opener and the test would no longer
	// exercise the overlap.
	while (!g.entered)
		std::this_thread::yield();
	EXPECT_EQ(send_bare(g, GRABMSG_OPEN), 1);
	EXPECT_EQ(g.m_opencount, 1);
	// Checked before the join: the second open has answered, so the capture object must exist by
	// now whatever the first thread is still doing.
	EXPECT_NE(g.m_capture, nullptr);
	first.join();
	EXPECT_EQ(send_bare(g, GRABMSG_CLOSE), 1);
	EXPECT_EQ(send_bare(g, GRABMSG_CLOSE), 1);
	EXPECT_EQ(g.m_capture, nullptr);
}

TEST(GrabImplBuffers, AllocationFormsAndFrameCounts)
{
	testgrabber g;
	g.open();
	GRABAREA a = area(16, 4);
	EXPECT_EQ(g.captureex(0), graberr::notready);
	EXPECT_EQ(g.is_capture_ready(), graberr::notready);

	// A request for 0 frames becomes the default of 3.
	ASSERT_EQ(g.allocbuffer(a, 0, &g), 1);
	EXPECT_EQ(g.m_framecount, 3);
	EXPECT_EQ(g.m_framebytes, 16 * 2 * 4);
	EXPECT_EQ(g.m_framebuffer->get_framecount(), 3);
	EXPECT_EQ(g.is_capture_ready(), 1);
	// The last argument of allocbuffer named the owner: the same pointer is not excluded, a
	// different one is.
	EXPECT_EQ(g.is_grabber_excluded(&g), 0);
	EXPECT_EQ(g.is_grabber_excluded(&a), 1);

	// Allocation records: 103 bytes always take the one-area form; +112 zero
	// takes it whatever +120 holds.
	_grabmsg_allocbuffer m;
	memset(&m, 0, sizeof(m));
	m.size = 103;
	m.id = GRABMSG_ALLOCBUFFER;
	m.width = 8;
	m.height = 2;
	// Each form below asks for a different number of frames (5, 6, 2, 4), so a count left over
	// from the step before cannot pass for a success.
	m.frames = 5;
	m.width2 = 4;
	EXPECT_EQ(g.dispatch(reinterpret_cast<_grabmsg *>(&m)), 1);
	EXPECT_EQ(g.m_framecount, 5);
	m.size = 144;
	m.width2 = 0;
	m.count = 3;
	m.frames = 6;
	EXPECT_EQ(g.dispatch(reinterpret_cast<_grabmsg *>(&m)), 1);
	EXPECT_EQ(g.m_framecount, 6);

	// Two-area form with a plain output stream: no copy object.
	m.width2 = 8;
	m.height2 = 2;
	m.count = 0;
	m.frames = 2;
	EXPECT_EQ(g.dispatch(reinterpret_cast<_grabmsg *>(&m)), 1);
	EXPECT_EQ(g.m_framecount, 2);
	EXPECT_EQ(g.m_copyimage, nullptr);

	// Array form with its areas in the sender's memory.
	GRABAREA targets[2] = { area(8, 1), area(8, 1) };
	// Both second sizes at -1 select the array form, which takes count areas from the pointer,
	// here two of 8 x 1.
	m.width2 = m.height2 = -1;
	m.count = 2;
	m.areas = targets;
	m.frames = 4;
	EXPECT_EQ(g.dispatch(reinterpret_cast<_grabmsg *>(&m)), 1);
	EXPECT_EQ(g.m_framecount, 4);

	// Frames that cannot be allocated leave no buffers.
	GRABAREA huge = area(70000000, 1);
	g.set_streamtype(streamtype(8));
	g.m_framebuffer->free();
	EXPECT_EQ(g.allocbuffer(huge, 1, nullptr), graberr::nomemory);
	EXPECT_EQ(g.m_framecount, 0);

	// Geometry whose row or frame size does not fit 32 bits, or is negative,
	// is refused before anything is sized from it (a message carries it).
	g.set_streamtype(streamtype(16));
	GRABAREA wide = area(0x7FFFFFF0, 1);
	wide.extrapixels = 0x7FFFFFF0;
	// At two bytes a pixel, 0x7FFFFFFF pixels make a row of 4,294,967,294 bytes and 100000 x
	// 100000 a frame of 20,000,000,000. With -8 x -2 the product is positive again, so the signs
	// must be checked one by one. In the last row width and extra pixels already pass 32 bits when
	// added.
	const GRABAREA badareas[] = {
		area(0x7FFFFFFF, 1), area(100000, 100000), area(-8, -2), area(8, -2), wide,
	};
	for (const GRABAREA &b : badareas) {
		GRABAREA bad = b;
		// A good allocation comes first each time, so the zeros checked below show that a refusal
		// also drops the buffers held before it.
		ASSERT_EQ(g.allocbuffer(a, 2, nullptr), 1);
		EXPECT_EQ(g.allocbuffer(bad, 2, nullptr), graberr::nomemory) << bad.width << "x" << bad.height;
		EXPECT_EQ(g.m_framecount, 0);
		EXPECT_EQ(g.m_framebuffer->is_empty(), 1);
		EXPECT_EQ(g.is_capture_ready(), graberr::notready);
		void *frames[2] = {};
		// Attaching frames the caller owns goes through the same geometry check as allocating
		// them.
		EXPECT_EQ(g.attachbuffer(bad, frames, 2, nullptr), graberr::nomemory);
	}

	EXPECT_EQ(g.releasebuffer(), 1);
	EXPECT_EQ(g.is_capture_ready(), graberr::notready);
}

// Bundle words of the allocation record size the bundle of the chosen copy
// object; out-of-range words must not wrap the arithmetic.
TEST(GrabImplBuffers, BundleWordsOutOfRangeDoNotWrap)
{
	struct bundlecase {
		uint32_t value;
		int readoutbidirection;
	};
	const bundlecase cases[] = {
		{ 0x50000010, 0 },	// frame bundle: vertically bundled copy
		{ 0x5024320C, 0 },	// packed two-tap frame bundle
		{ 0x5000310C, 0 },	// packed 12-bit mono frame bundle
		{ 0x50000010, 1 },	// readout in both directions
	};
	// Each row is row bytes, lines and gap. 0x40000000 bytes times 4 lines is 2^32, which is 0 in
	// 32 bits; a gap of 0x7FFFFFF0 added to 16 gives 0x80000000, past the signed range; the last
	// row tries a large negative gap.
	const int32_t words[][3] = {
		{ 0x40000000, 4, 0 },
		{ 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF },
		{ 16, 4, 0x7FFFFFF0 },
		{ 16, 4, -0x7FFFFFF0 },
	};
	for (const bundlecase &c : cases) {
		for (const auto &w : words) {
			SCOPED_TRACE(testing::Message() << std::hex << c.value << " " << w[0] << " " << w[1] << " " << w[2]);
			testgrabber g;
			g.open();
			streamtype st((streamtype_value)c.value);
			st.readoutbidirection = c.readoutbidirection;
			g.set_streamtype(st);
			GRABAREA src = area(16, 4);
			src.bundlerowbytes = w[0];
			src.bundlelines = w[1];
			src.bundlegap = w[2];
			GRABAREA dst = area(16, 4);
			// Odd bundle words are no reason to refuse the allocation: the 16 x 4 frame itself is
			// ordinary, so both forms must still answer 1.
			EXPECT_EQ(g.allocbuffer(src, dst, 2, nullptr), 1);
			GRABAREA targets[2] = { area(8, 4), area(8, 4) };
			EXPECT_EQ(g.allocbuffer(src, targets, 2, 2, nullptr), 1);
		}
	}
}

TEST(GrabImplBuffers, FootersAndDataItems)
{
	testgrabber g;
	void *footers[2] = {};
	EXPECT_EQ(g.attach_footerbuffer(footers, 2, 1, 16), graberr::badmessage);
	EXPECT_EQ(g.attach_footerbuffer(footers, 2, 2, 8), 1);
	EXPECT_EQ(g.attach_footerbuffer(footers, 2, 6, 64), graberr::badmessage);
	// The numbers are those of the call accepted above, so it is the null array alone that is
	// refused.
	EXPECT_EQ(g.attach_footerbuffer(nullptr, 2, 2, 8), graberr::badmessage);
	EXPECT_EQ(g.release_footerbuffer(), 1);
	EXPECT_EQ(g.m_footers, nullptr);

	char dst[8];
	// Before any data buffer exists a copy answers busy; once allocated but without data, the next
	// item index is -1.
	EXPECT_EQ(g.copy_data(0, dst, 0, 0, 0), graberr::busy);
	EXPECT_EQ(g.allocdatabuffer(8, 4, 0, 0), 1);
	EXPECT_EQ(g.get_nextcopied_dataindex(), -1);
}

TEST(GrabImplCapture, FailedStartIsReported)
{
	testgrabber g;
	g.open();
	GRABAREA a = area(8, 2);
	ASSERT_EQ(g.allocbuffer(a, 2, nullptr), 1);
	g.startresult = graberr::unreach;
	// The start's own code comes back unchanged and the capturing flag is down again, so the next
	// captureex can succeed without a reopen.
	EXPECT_EQ(g.captureex(0), graberr::unreach);
	EXPECT_EQ(g.m_capturing, 0);
	EXPECT_EQ(g.is_busy(), 0);

	g.startresult = 1;
	EXPECT_EQ(g.captureex(5), 1);
	EXPECT_EQ(g.m_capturing, 1);
	EXPECT_EQ(g.m_captureframecount, 5);
	EXPECT_EQ(g.is_busy(), 1);
	// Buffers cannot be exchanged while a capture is filling them.
	EXPECT_EQ(g.allocbuffer(a, 2, nullptr), graberr::busy);
	EXPECT_EQ(g.idle(), 1);
	EXPECT_EQ(g.wait_idle(), 1);
	EXPECT_EQ(g.is_busy(), 0);
	EXPECT_EQ(g.m_capturing, 0);
}

TEST(GrabImplCapture, NextCopiedFrameIndex)
{
	struct nextcase {
		int allocated, capturing, ready, confirmed, answer;
	};
	// The next frame is the one after the last confirmed, as in ready 4, confirmed 2, answer 3.
	// With ready 7 and confirmed 2 the reader is 5 frames behind but 3 buffers exist, so frame 3
	// has been overwritten and the answer jumps to 7. A confirmed index of -1 means none yet,
	// which gives 0.
	const nextcase cases[] = {
		{ 3, 1, 7, 2, 7 },	// fell behind by more than the buffers hold
		{ 3, 1, 4, 2, 3 },
		{ 3, 1, 4, 4, -1 },	// nothing new
		{ 3, 0, 4, 2, -1 },	// not capturing
		{ 0, 1, 4, 2, -1 },	// no buffers
		{ 3, 1, 0, -1, 0 },	// first frame
	};
	for (const nextcase &c : cases) {
		testgrabber g;
		// The state is written straight into the members, so no open, allocation or running
		// capture is needed.
		g.m_allocatedframecount = c.allocated;
		g.m_capturing = c.capturing;
		g.m_lastreadyframe = c.ready;
		g.m_lastconfirmedframe = c.confirmed;
		EXPECT_EQ(g.get_nextcopied_frameindex(), c.answer) << c.ready << "/" << c.confirmed;
	}
	testgrabber g;
	g.m_allocatedframecount = 3;
	g.m_capturing = 1;
	// The same state reached through the methods: frame 4 ready and 3 confirmed leave 4 as the
	// next one.
	g.on_buffer_ready(4);
	g.confirm_frame(3);
	EXPECT_EQ(g.get_nextcopied_frameindex(), 4);
	EXPECT_EQ(g.confirm_grabmeta(4), graberr::notsupport);
}

TEST(GrabImplEvents, EachReasonReachesTheCallbackInOrder)
{
	testgrabber g;
	g_events.clear();
	EXPECT_EQ(g.on_buffer_ready(1), 0);
	// The frame is noted even with no callback to tell, so a reader that polls does not miss it.
	EXPECT_EQ(g.m_lastreadyframe, 1);
	EXPECT_TRUE(g_events.empty());

	int answer = 9;
	g.open();
	g.set_callback(record_event, &answer);
	// The callback's answer is passed through to whoever reported the frame.
	EXPECT_EQ(g.on_buffer_ready(2), 9);
	g.on_vvalid_begin(11);
	g.on_interrupt_fifooverflow();
	g.on_interrupt_timeout();
	g.on_interrupt_lostframe();
	g.on_vvalid_end();
	g.on_interrupt_exposureabort();
	g.on_frame_is_pending(3);
	g.on_databuffer_ready(4);
	g.on_interrupt_cxperror();
	g.on_interrupt_skipblockid();
	g.on_refreshing();
	g.on_resumed(12);
	g.on_disconnected();
	// Written in the order the calls above are made; reasons that carry no argument are expected
	// with 0.
	const event expected[] = {
		{ GRAB_CALLBACK_FRAMEREADY, 2 }, { GRAB_CALLBACK_VVALID_BEGIN, 11 },
		{ GRAB_CALLBACK_FIFOOVERFLOW, 0 }, { GRAB_CALLBACK_TIMEOUT, 0 },
		{ GRAB_CALLBACK_LOSTFRAME, 0 }, { GRAB_CALLBACK_VVALID_END, 0 },
		{ GRAB_CALLBACK_EXPOSUREABORT, 0 }, { GRAB_CALLBACK_FRAMEPENDING, 3 },
		{ GRAB_CALLBACK_DATAREADY, 4 }, { GRAB_CALLBACK_CXPERROR, 0 },
		{ GRAB_CALLBACK_SKIPBLOCKID, 0 }, { GRAB_CALLBACK_REFRESHING, 0 },
		{ GRAB_CALLBACK_RESUMED, 12 }, { GRAB_CALLBACK_DISCONNECTED, 0 },
	};
	// An assertion and not an expectation, because the loop indexes the expected array by the
	// number of recorded events.
	ASSERT_EQ(g_events.size(), sizeof(expected) / sizeof(expected[0]));
	for (size_t i = 0; i < g_events.size(); i++) {
		EXPECT_EQ(g_events[i].reason, expected[i].reason) << i;
		EXPECT_EQ(g_events[i].arg, expected[i].arg) << i;
	}
	// The frame ready event set 2; the pending event for frame 3 moved the index on as well.
	EXPECT_EQ(g.m_lastreadyframe, 3);
	EXPECT_EQ(g.m_lastreadydata, 4);

	// After the last close the registration is gone.
	g_events.clear();
	g.close(0);
	EXPECT_EQ(g.on_buffer_ready(5), 0);
	EXPECT_TRUE(g_events.empty());
}

// A view that takes its callback back (it is about to go) gets no event
// after: the change waits for an event another thread is handing to it.
// One raised on the calling thread (a callback that changes the callback)
// and the same callback set again (each capture start) wait for nothing.
struct heldcallback {
	std::mutex lock;
	std::condition_variable changed;
	// Changed under the lock: entered once the callback is under way, release when it may return,
	// finished just before it does.
	bool entered = false, release = false, finished = false;
	// When set, the callback runs this step on the raising thread instead of waiting to be
	// released.
	int (*inside)(grabimpl &) = nullptr;
	grabimpl *grabber = nullptr;
};

int held_event(grabbase3 *, void *user, GRAB_CALLBACK_REASON, int32_t, void *)
{
	auto &h = *static_cast<heldcallback *>(user);
	if (h.inside)
		return h.inside(*h.grabber);
	std::unique_lock<std::mutex> l(h.lock);
	h.entered = true;
	h.changed.notify_all();
	// Waiting gives up the lock, so the test can look at the flags while the event is still held
	// here.
	h.changed.wait(l, [&] { return h.release; });
	h.finished = true;
	return 1;
}

TEST(GrabImplEvents, ACallbackTakenBackGetsNoEventAfter)
{
	testgrabber g;
	g.open();
	heldcallback h;
	g.set_callback(held_event, &h);
	// The event is raised on its own thread, leaving this one free to change the callback while
	// the event is under way.
	std::thread capture([&] { g.on_buffer_ready(1); });
	{
		std::unique_lock<std::mutex> l(h.lock);
		// Until the callback has been entered there is no event to wait for, and the checks below
		// would prove nothing.
		h.changed.wait(l, [&] { return h.entered; });
	}
	// The same callback again: back at once, the event still under way.
	g.set_callback(held_event, &h);
	{
		std::lock_guard<std::mutex> l(h.lock);
		// Had setting the same callback waited for the event, this line would never be reached,
		// since nobody has released it yet.
		EXPECT_FALSE(h.finished);
	}
	// Taken back: back only once the event has returned.
	std::thread releaser([&] {
		// The delay gives the main thread time to be waiting in set_callback. The release has to
		// come from another thread because that one is blocked until the event returns.
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		std::lock_guard<std::mutex> l(h.lock);
		h.release = true;
		h.changed.notify_all();
	});
	g.set_callback(nullptr, nullptr);
	{
		std::lock_guard<std::mutex> l(h.lock);
		// Had the change come back early, the callback could still be using h here; finished shows
		// that it was waited for.
		EXPECT_TRUE(h.finished);
	}
	releaser.join();
	capture.join();
	EXPECT_EQ(g.on_buffer_ready(2), 0);

	// A callback that takes itself back, and one that stops the capture
	// (whose abort raises more events on the same thread), end.
	heldcallback self;
	self.grabber = &g;
	// Waiting here would mean waiting for the very event this code runs in, which could never end.
	self.inside = [](grabimpl &grabber) { return grabber.set_callback(nullptr, nullptr); };
	g.set_callback(held_event, &self);
	EXPECT_EQ(g.on_buffer_ready(3), 1);
	EXPECT_EQ(g.on_buffer_ready(4), 0);
	heldcallback stop;
	stop.grabber = &g;
	stop.inside = [](grabimpl &grabber) {
		// Static because the registration keeps its address after this function has returned, and
		// a lambda without captures has nowhere else to keep it.
		static int answer = 7;
		// Changed before the abort, so the abort's event goes to record_event; left as it was, it
		// would enter this same step again.
		grabber.set_callback(record_event, &answer);
		return grabber.on_abort_capture();
	};
	g_events.clear();
	g.set_callback(held_event, &stop);
	// The 1 is the abort's answer handed back through the outer callback, not the 7 that
	// record_event gave for the inner event.
	EXPECT_EQ(g.on_buffer_ready(5), 1);
	ASSERT_EQ(g_events.size(), 1u);
	EXPECT_EQ(g_events[0].reason, GRAB_CALLBACK_ABORTCAPTURE);
}

// A stop, however it reaches the grabber, aborts the capture once: idle
// aborts and the wait that follows has nothing more to stop; a wait alone
// (a capture that ended by itself) aborts; a failed start is still aborted
// once; with no capture since the last stop nothing is aborted.
TEST(GrabImplCapture, EachStopAbortsTheCaptureOnce)
{
	struct road {
		const char *what;
		bool started;	// a capture was started (and answered 1) first
		int startresult;
		std::vector<const char *> steps;
		// Aborts expected after the listed steps, before the extra capture at the end of the loop
		// is added.
		int aborts;
	};
	const road roads[] = {
		{ "idle, then its wait", true, 1, { "idle", "wait" }, 1 },
		{ "idle alone", true, 1, { "idle" }, 1 },
		{ "the wait alone", true, 1, { "wait" }, 1 },
		{ "a wait inside the stop and the stop's own", true, 1, { "idle", "wait", "wait" }, 1 },
		{ "a second stop after the first", true, 1, { "idle", "wait", "idle", "wait" }, 1 },
		{ "a failed start", true, (int)graberr::unreach, { "idle", "wait" }, 1 },
		{ "no capture at all", false, 1, { "idle", "wait" }, 0 },
	};
	for (const road &r : roads) {
		SCOPED_TRACE(r.what);
		testgrabber g;
		g.open();
		GRABAREA a = area(8, 2);
		ASSERT_EQ(g.allocbuffer(a, 2, nullptr), 1);
		if (r.started) {
			g.startresult = r.startresult;
			EXPECT_EQ(g.captureex(0), r.startresult);
		}
		for (const char *step : r.steps) {
			if (strcmp(step, "idle") == 0) {
				EXPECT_EQ(g.idle(), 1);
			} else {
				EXPECT_EQ(g.wait_idle(), 1);
			}
		}
		EXPECT_EQ(g.aborts, r.aborts);
		EXPECT_EQ(g.is_busy(), 0);
		// The next capture is aborted again, once.
		g.startresult = 1;
		// The rows end in different states, after a failed start or none at all, and from each of
		// them a new start must make exactly one more abort due.
		ASSERT_EQ(g.captureex(0), 1);
		g.idle();
		g.wait_idle();
		EXPECT_EQ(g.aborts, r.aborts + 1);
	}
}

TEST(GrabImplEvents, AbortWithDelayedIdleReportsBothEventsOncePerStop)
{
	testgrabber g;
	int answer = 0;
	g.open();
	GRABAREA a = area(8, 2);
	ASSERT_EQ(g.allocbuffer(a, 2, nullptr), 1);
	// The callback answers 0 for the abort event, and the delayed idle event must follow
	// regardless.
	g.set_callback(record_event, &answer);
	g.delayedidle = 1;
	g_events.clear();
	ASSERT_EQ(g.captureex(0), 1);
	g.idle();
	g.wait_idle();
	// The events come from idle and the wait taken together: a second abort in the wait would make
	// the count larger than two.
	ASSERT_EQ(g_events.size(), 2u);
	EXPECT_EQ(g_events[0].reason, GRAB_CALLBACK_ABORTCAPTURE);
	EXPECT_EQ(g_events[1].reason, GRAB_CALLBACK_DELAYEDIDLE);

	// Without a callback the abort still succeeds and reports nothing.
	g.set_callback(nullptr, nullptr);
	g_events.clear();
	EXPECT_EQ(g.on_abort_capture(), 1);
	EXPECT_TRUE(g_events.empty());
}

TEST(GrabImplEvents, CallbackSupportByCameraType)
{
	struct supportcase {
		uint8_t byte;
		CAMERATYPE type;
		int answer;
	};
	// The stored byte is answered as it is, except for type 0xD003, where 3 comes out as 1; the
	// other rows with 3 and the one for 0xD001 show that neighbouring types are not affected.
	const supportcase cases[] = {
		{ 1, 2, 1 }, { 0, 2, 0 }, { 3, 2, 3 }, { 3, 0xD003, 1 }, { 3, 5, 3 }, { 3, 1, 3 }, { 2, 0xD001, 2 },
	};
	for (const supportcase &c : cases) {
		testgrabber g;
		g.m_callbacksupport = c.byte;
		g.set_cameratype(c.type);
		EXPECT_EQ(g.get_support_callback(), c.answer) << (int)c.byte << " " << c.type;
	}
}

TEST(GrabImplLut, TableFromTheFourWords)
{
	testgrabber g;
	GRAB_LUTPARAM p = { (int32_t)0x8000000F, 100, 199, 0, 65535 };
	ASSERT_EQ(g.set_lutparam(p), 1);
	EXPECT_EQ(g.m_lutenabled, 1);
	EXPECT_EQ(g.m_lut[0], 0);
	EXPECT_EQ(g.m_lut[99], 0);
	EXPECT_EQ(g.m_lut[100], 0);
	// The input range includes both ends, so 100 to 199 is 100 steps and entry 199 is 99 steps in:
	// 65536 * 99 / 100 = 64880.64, cut to 64880. The full 65535 begins at entry 200.
	EXPECT_EQ(g.m_lut[199], 64880);
	EXPECT_EQ(g.m_lut[200], 65535);
	EXPECT_EQ(g.m_lut[65535], 65535);

	// Same flagged word: tables kept.
	g.m_lut[150] = 1;
	// The low bits say which words count. Bit 0 flags the first word, still 100, and the zeros
	// after it are ignored. The 1 planted in entry 150 would not survive a rebuild.
	GRAB_LUTPARAM same = { (int32_t)0x80000001, 100, 0, 0, 0 };
	ASSERT_EQ(g.set_lutparam(same), 1);
	EXPECT_EQ(g.m_lut[150], 1);

	// Bit 31 clear disables but keeps tables and words.
	GRAB_LUTPARAM off = { 0x0000000F, 1, 2, 3, 4 };
	ASSERT_EQ(g.set_lutparam(off), 1);
	EXPECT_EQ(g.m_lutenabled, 0);
	EXPECT_EQ(g.m_lut[150], 1);
	// The first word was flagged with 1 in the disabling call, yet the 100 from before is kept.
	EXPECT_EQ(g.m_lutwords[0], 100);
}

TEST(GrabImplLut, LimitsOutsideTheTableAreClamped)
{
	struct limitcase {
		int32_t lo_in, hi_in, lo_out, hi_out;
		uint16_t first, last;
	};
	// In the second row both input limits become 65535, so the last entry is the start of the
	// range and gets the low output, 10. In the fourth the limits are reversed: entry 0 lies below
	// and gets 7, entry 65535 above and gets 9.
	const limitcase cases[] = {
		{ -50, 70000, 0, 65535, 0, 65535 },
		{ 70000, 80000, 10, 20, 10, 10 },
		{ 0, 65535, -5, 99999, 0, 65535 },
		{ 200, 100, 7, 9, 7, 9 },
	};
	for (const limitcase &c : cases) {
		testgrabber g;
		GRAB_LUTPARAM p = { (int32_t)0x8000000F, c.lo_in, c.hi_in, c.lo_out, c.hi_out };
		ASSERT_EQ(g.set_lutparam(p), 1);
		EXPECT_EQ(g.m_lut[0], c.first) << c.lo_in << ".." << c.hi_in;
		EXPECT_EQ(g.m_lut[65535], c.last) << c.lo_in << ".." << c.hi_in;
	}
}

TEST(GrabImplLut, PackedLayoutsSplitThePairTables)
{
	testgrabber g;
	GRAB_LUTPARAM p = { (int32_t)(0x80000000 | 0x4000000F), 0, 65535, 0, 65535 };
	ASSERT_EQ(g.set_lutparam(p), 1);
	ASSERT_NE(g.m_lut2, nullptr);
	// Identity main table: first[i] = (H & 0xF) * 256 + L, second[i] = (L >> 4) * 256 + H.
	EXPECT_EQ(g.m_lut[0x3412], 0x412);
	// For index 0x3412 H is 0x34 and L is 0x12: the first table gives 4 * 256 + 0x12 = 0x412, the
	// second 1 * 256 + 0x34 = 0x134.
	EXPECT_EQ(g.m_lut2[0x3412], 0x134);
	// Another layout with no word flagged: its zeros are ignored and the identity table stays,
	// which is why entry 1234 of the RGB table reads 1234.
	GRAB_LUTPARAM other = { (int32_t)(0x80000000 | 0x10000000), 0, 0, 0, 0 };
	ASSERT_EQ(g.set_lutparam(other), 1);
	ASSERT_EQ(g.initialize_lutRGB(), 1);
	EXPECT_EQ(g.m_lutRGB[2][1234], 1234);
}

TEST(GrabImplIdentity, StringsAndGrabspecWords)
{
	testgrabber g;
	char buf[16];
	// The answer is the text length without its terminator, 8 characters here.
	EXPECT_EQ(g.getstring(GRABSTR_MODEL, buf, sizeof(buf)), 8);
	EXPECT_STREQ(buf, "(DIRECT)");
	g.m_selectormode = &g;
	EXPECT_EQ(g.getstring(GRABSTR_MODEL, buf, sizeof(buf)), 10);
	EXPECT_STREQ(buf, "(SELECTOR)");
	EXPECT_EQ(g.getstring(GRABSTR_BUS, buf, sizeof(buf)), -1);
	EXPECT_EQ(g.getstring(GRABSTR_CAMERAID, buf, sizeof(buf)), -1);
	strcpy(g.m_cameraversion, "1.23-long-version");
	// A 5-byte buffer takes four characters and the terminator, and the answer counts the four
	// that were copied, not the full length.
	EXPECT_EQ(g.getstring(GRABSTR_CAMERAVERSION, buf, 5), 4);
	EXPECT_STREQ(buf, "1.23");

	// Fills 14 words, 56 bytes, with a different nonzero pattern each, so a misplaced word or a
	// cleared byte shows in the comparison.
	for (int i = 0; i < 14; i++)
		g.m_grabspec.word[i] = 0x01010101u * (i + 1);
	uint8_t spec[64];
	memset(spec, 0x77, sizeof(spec));
	// The specification follows the rule of the block replies: a short buffer is filled to its end
	// with nothing written after it, a longer one gets the 56 bytes and a single cleared byte.
	EXPECT_EQ(g.get_grabspec(reinterpret_cast<GRABSPEC *>(spec), 40), 40);
	EXPECT_EQ(spec[40], 0x77);
	EXPECT_EQ(g.get_grabspec(reinterpret_cast<GRABSPEC *>(spec), 64), 56);
	EXPECT_EQ(spec[56], 0);
	EXPECT_EQ(memcmp(spec, &g.m_grabspec, 56), 0);
}

// A node that answers with a scripted code and counts its calls and lives.
class scriptednode : public grabgenicamnode
{
public:
	// The counter belongs to the test and must outlive the node, whose destructor writes to it.
	explicit scriptednode(int *lives) : m_lives(lives) { ++*m_lives; }
	~scriptednode() override { --*m_lives; }
	// The comma counts the call first and then returns the scripted answer.
	int get_attribute(GICAttrHdr *) override { return calls++, answer; }
	int get_value(GICParamHdr *) override { return calls++, answer; }
	int set_value(GICParamHdr *) override { return calls++, answer; }
	int answer = 1;
	int calls = 0;

private:
	int *m_lives;
};

TEST(GrabImplGenicam, NodeCodesMapToTheGrabbersAnswers)
{
	int lives = 0;
	testgrabber g;
	scriptednode *node = new scriptednode(&lives);
	g.install_genicamnode(node);
	alignas(8) uint8_t attr[276] = {}, value[140] = {};
	// These are the smallest record sizes the grabber accepts; each record states its size in its
	// first four bytes.
	const int32_t asize = 276, vsize = 140;
	memcpy(attr, &asize, 4);
	memcpy(value, &vsize, 4);
	GICAttrHdr *a = reinterpret_cast<GICAttrHdr *>(attr);
	GICParamHdr *v = reinterpret_cast<GICParamHdr *>(value);
	// Codes that are not negative count as success. The attribute query turns each failure listed
	// into invalidparam, while for values the direction matters: 0x80000005 is cannotread on a get
	// but invalidparam on a set, and 0x80000004 is cannotwrite on a set but invalidparam on a get.
	const struct {
		int node;
		int attribute, get, set;
	} rows[] = {
		{ 0, 1, 1, 1 },
		{ 5, 1, 1, 1 },
		{ (int)0x80000001, graberr::invalidparam, graberr::notsupport, graberr::notsupport },
		{ (int)0x80000004, graberr::invalidparam, graberr::invalidparam, graberr::cannotwrite },
		{ (int)0x80000005, graberr::invalidparam, graberr::cannotread, graberr::invalidparam },
		{ (int)0x80000002, graberr::invalidparam, graberr::invalidparam, graberr::invalidparam },
	};
	for (const auto &r : rows) {
		node->answer = r.node;
		EXPECT_EQ(g.get_genicam_feature_attribute(a), r.attribute) << std::hex << r.node;
		EXPECT_EQ(g.get_genicam_feature_value(v), r.get) << std::hex << r.node;
		EXPECT_EQ(g.set_genicam_feature_value(v), r.set) << std::hex << r.node;
	}
}

TEST(GrabImplGenicam, ShortRecordsNeverReachTheNode)
{
	int lives = 0;
	testgrabber g;
	scriptednode *node = new scriptednode(&lives);
	g.install_genicamnode(node);
	// Larger than the longest record in the table, 376 bytes, so the stated sizes stay within the
	// arrays.
	alignas(8) uint8_t attr[400] = {}, value[400] = {};
	GICAttrHdr *a = reinterpret_cast<GICAttrHdr *>(attr);
	GICParamHdr *v = reinterpret_cast<GICParamHdr *>(value);
	// Called directly and through the message decoding (the block's length
	// is the record's size word, as the bridge sends it).
	const struct {
		int32_t attrsize, valuesize;
		int answer;
	} rows[] = {
		{ 275, 139, graberr::badmessage }, { 0, 0, graberr::badmessage }, { -1, -1, graberr::badmessage },
		{ 276, 140, 1 },		   { 376, 280, 1 },
	};
	for (const auto &r : rows) {
		memcpy(attr, &r.attrsize, 4);
		memcpy(value, &r.valuesize, 4);
		// The node's count runs on over the rows, so each row compares against its own start.
		const int before = node->calls;
		EXPECT_EQ(g.get_genicam_feature_attribute(a), r.answer) << r.attrsize;
		EXPECT_EQ(g.get_genicam_feature_value(v), r.answer) << r.valuesize;
		EXPECT_EQ(g.set_genicam_feature_value(v), r.answer) << r.valuesize;
		// An accepted get answers 1 here, not a byte count as the stream type get does.
		EXPECT_EQ(send_block(g, GRABMSG_GETBLOCK, GRABATTR_GET_GENICAM_FEATURE_ATTRIBUTE, attr, r.attrsize),
			  r.answer);
		// Reading uses the same attribute as writing; the message id decides between the two.
		EXPECT_EQ(send_block(g, GRABMSG_GETBLOCK, GRABATTR_SET_GENICAM_FEATURE_VALUE, value, r.valuesize),
			  r.answer);
		EXPECT_EQ(send_block(g, GRABMSG_PUTBLOCK, GRABATTR_SET_GENICAM_FEATURE_VALUE, value, r.valuesize),
			  r.answer);
		// Three direct calls and three messages make 6 for an accepted record; a refused one must
		// leave the node untouched.
		EXPECT_EQ(node->calls - before, r.answer == 1 ? 6 : 0) << r.attrsize;
	}
	// Without a node nothing is asked, whatever the record.
	g.install_genicamnode(nullptr);
	// Installing null deletes the node held before, so the node pointer must not be used after
	// this point.
	EXPECT_EQ(lives, 0);
	// The record still has the accepted size from the last row, so the refusal is due to the
	// missing node.
	EXPECT_EQ(g.get_genicam_feature_value(v), graberr::notsupport);
}

TEST(GrabImplGenicam, TheGrabberOwnsItsNode)
{
	int lives = 0;
	{
		testgrabber g;
		g.install_genicamnode(new scriptednode(&lives));
		EXPECT_EQ(lives, 1);
		scriptednode *second = new scriptednode(&lives);
		g.install_genicamnode(second);
		// The count is back at 1 because the first node was deleted when the second took its
		// place.
		EXPECT_EQ(lives, 1);
		EXPECT_EQ(g.get_genicamnode(), second);
		// Installing the node it holds keeps it.
		g.install_genicamnode(second);
		// A plain delete and replace would destroy the node being installed and leave the grabber
		// with a dangling pointer.
		EXPECT_EQ(lives, 1);
	}
	// The grabber went out of scope with the block above and took its node with it.
	EXPECT_EQ(lives, 0);
}

} // namespace
