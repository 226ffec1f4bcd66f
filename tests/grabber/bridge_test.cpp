// Bridge and decoder round trip: each grabbase3 call made on a bridge travels
// as a grabber message through a module's grabproc to a grabber that records
// what arrived, and its answer and out values come back.
#include "grabbridge.h"

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "grabimpl.h"
#include "module_grab.h"

namespace {

// Stands in for a real grabber at the far end. An override logs its name and arguments as one line
// of text and gives a fixed answer or out value, which the tests compare with what comes back
// through the bridge; operations not overridden keep grabimpl's behaviour.
class recorder : public grabimpl
{
public:
	// Holds the latest logged call alone, as rec overwrites it, so it must be read before the next
	// one arrives.
	std::string log;

	// Text beyond 511 characters is cut; fmt below uses the same limit, so both sides of a
	// comparison are cut alike.
	void rec(const char *fmt, ...)
	{
		char buf[512];
		va_list ap;
		va_start(ap, fmt);
		vsnprintf(buf, sizeof(buf), fmt, ap);
		va_end(ap);
		log = buf;
	}

	int get_allocated_framecount() override { return m_framecount; }

	int closeex(int a, int b) override { rec("closeex %d %d", a, b); return 1; }
	// Logs first and then runs the base class's close, whose answer is passed back.
	int close(int force) override { rec("close %d", force); return grabimpl::close(force); }
	// The 5 sets this answer apart from the usual 1, so a bridge that returned a bare success
	// would fail the comparison.
	int captureex(int n) override { rec("captureex %d", n); return 5; }
	int firetrigger(int n) override { rec("firetrigger %d", n); return 1; }
	int suspend_capture(int n) override { rec("suspend_capture %d", n); return 1; }
	int confirm_frame(int n) override { rec("confirm_frame %d", n); return 1; }
	// In the log, frames and user stand between word60 and word16; the expected text in the table
	// has to follow that order.
	int allocbuffer(GRABAREA &a, int frames, void *user) override
	{
		rec("alloc1 %d %d %d %d %d %d %d %d %d %p %d %d %d %d %d", a.left, a.top, a.width, a.height, a.extrapixels, a.bundlerowbytes, a.framesperbundle, a.word60, frames, user, a.word16, a.packetbytes, a.bundlelines, a.bundlegap, a.word64);
		return 1;
	}
	int allocbuffer(GRABAREA &a, GRABAREA &t, int frames, void *user) override
	{
		rec("alloc2 %d %d %d %d %d %d %p", a.width, t.left, t.top, t.width, t.height, frames, user);
		return 1;
	}
	// Logs the last entry of the array, which shows that count and array pointer arrived together.
	// It needs count to be at least 1, as it reads t[count - 1].
	int allocbuffer(GRABAREA &a, GRABAREA *t, int count, int frames, void *user) override
	{
		rec("allocn %d %d %d %d %d %p", a.width, count, t[count - 1].width, t[count - 1].height, frames, user);
		return 1;
	}
	int attachbuffer(GRABAREA &a, void **frames, int count, void *user) override
	{
		rec("attach %d %d %p %d %p %d %d %d %d %d %d %d %d %d", a.width, a.height, (void *)frames, count, user, a.left, a.top, a.word16, a.extrapixels, a.bundlerowbytes, a.packetbytes, a.bundlelines, a.bundlegap, a.framesperbundle);
		return 1;
	}
	// The three stream flags are packed into one number: packedoutput counts 1, shrink 2 and
	// readoutbidirection 4. The table sets the first and third, so it expects 5. The reserved word
	// is not logged.
	int copy_frame(void *dst, int rb, int idx, int l, int t, int w, int h, streamtype st, int fb, int fo, void *fd) override
	{
		rec("copy_frame %p %d %d %d %d %d %d %x %u %d %d %p", dst, rb, idx, l, t, w, h, st.value, (unsigned)(st.packedoutput | st.shrink << 1 | st.readoutbidirection << 2), fb, fo, fd);
		return 1;
	}
	int copy_frame_direct(void *dst, int rb, void *src, int l, int t, int w, int h) override
	{
		rec("copy_frame_direct %p %d %p %d %d %d %d", dst, rb, src, l, t, w, h);
		return 1;
	}
	int copy_data(int a, void *dst, int c, int idx, int e) override
	{
		rec("copy_data %d %p %d %d %d", a, dst, c, idx, e);
		return 1;
	}
	// Hands out its own address as the data pointer, a value the test can recognise without a
	// frame buffer.
	int grab_lockdata(void **data, int *rowbytes, int index) override
	{
		rec("grab_lockdata %d", index);
		*data = this;
		*rowbytes = 640;
		return 1;
	}
	// The size is 64 bits wide: the table sends 1 << 33, or 8589934592, which a 32-bit field on
	// the way would turn into 0.
	int lockusermemory(void *m, int64_t bytes) override { rec("lock %p %lld", m, (long long)bytes); return 1; }
	int unlockusermemory(void *m, int64_t bytes) override { rec("unlock %p %lld", m, (long long)bytes); return 1; }
	int zeloreg_write(int a, uint32_t b, uint32_t c) override { rec("zeloreg_write %d %u %u", a, b, c); return 1; }
	int zeloreg_read(int a, uint32_t &v) override { rec("zeloreg_read %d", a); v = 0xBEEF; return 1; }
	int attach_footerbuffer(void **f, int n, uint32_t kind, int bytes) override
	{
		rec("attach_footerbuffer %p %d %u %d", (void *)f, n, kind, bytes);
		return 1;
	}
	int allocdatabuffer(int a, int b, int c, int d) override { rec("allocdatabuffer %d %d %d %d", a, b, c, d); return 1; }
	// Reads word[36] and writes word[0], so one call shows the record travelling both ways.
	int setget_feature(_GRAB_FEATURE &f) override
	{
		rec("setget_feature %x %d", f.kind, f.word[36]);
		f.word[0] = 99;
		return 1;
	}
	// Writes four bytes with the terminator and answers 3, the length without it; the caller's
	// buffer must hold at least four.
	int sendrecvcomm(const char *cmd, char *reply, int bytes) override
	{
		rec("sendrecvcomm %s %d", cmd, bytes);
		strcpy(reply, "OK\r");
		return 3;
	}
	int setupcomm(const char *mode) override { rec("setupcomm %s", mode); return 1; }
	// Works like an exchange: the new value is stored and the one before it is answered, starting
	// from 1000.
	int settimeoutcomm(int ms) override
	{
		rec("settimeoutcomm %d", ms);
		int previous = timeout;
		timeout = ms;
		return previous;
	}
	// The data comes with a length, not a terminator, so the precision in "%.*s" keeps the print
	// within n characters.
	int sendcomm_bin(const char *data, int n) override { rec("sendcomm_bin %.*s %d", n, data, n); return n; }
	int recvcomm(char *reply, int n) override
	{
		rec("recvcomm %d", n);
		strcpy(reply, "AB");
		return 2;
	}
	int iidc_setscanspeed(int v) override { rec("iidc_setscanspeed %d", v); return 1; }
	int iidc_getscanspeed(int &v) override { rec("iidc_getscanspeed"); v = 77; return 1; }
	int set_triggerperiod(double v) override { rec("set_triggerperiod %g", v); return 1; }
	int get_triggerperiod(double &v) override { rec("get_triggerperiod"); v = 1.5; return 1; }
	int iidc_get_realemgain(double &v) override { rec("iidc_get_realemgain"); v = 12.25; return 1; }
	int support_cc2_on_grabber(int v) override { rec("support_cc2_on_grabber %d", v); return 1; }
	// The table's address, 0x1234567890, is wider than 32 bits; cut on the way, it would log as
	// 34567890.
	int iidc_regwrite(uint64_t a, uint32_t v) override { rec("iidc_regwrite %llx %x", (unsigned long long)a, v); return 1; }
	int iidc_regread(uint64_t a, uint32_t &v) override { rec("iidc_regread %llx", (unsigned long long)a); v = 0x5A5A; return 1; }
	// Answers 8, yet the table expects 1 from the bridge: for the two iidc2 register calls the
	// grabber's positive answer does not come back as it is, unlike the counts of sendcomm_bin and
	// recvcomm.
	int iidc2_setregister(uint64_t a, uint32_t *d, uint32_t n, int t, int f) override
	{
		rec("iidc2_setregister %llx %p %u %d %d", (unsigned long long)a, (void *)d, n, t, f);
		return 8;
	}
	int iidc2_getregister(uint64_t a, uint32_t *d, uint32_t n, int t, int f) override
	{
		rec("iidc2_getregister %llx %u %d %d", (unsigned long long)a, n, t, f);
		d[0] = 0x11223344;
		return 8;
	}
	int gige_writememory(uint64_t a, void *d, int n, int x) override
	{
		rec("gige_writememory %llx %p %d %d", (unsigned long long)a, d, n, x);
		return 1;
	}
	int set_zeloprop_value(int id, double v) override { rec("set_zeloprop_value %d %g", id, v); return 1; }
	int get_zeloprop_value(int id, double &v) override { rec("get_zeloprop_value %d", id); v = 4.5; return 1; }
	int get_zeloprop_attr(int id, double &a, double &b, double &c, double &d) override
	{
		rec("get_zeloprop_attr %d", id);
		a = 1, b = 2, c = 3, d = 4;
		return 1;
	}
	int set_zeloprop_text_w(int id, wchar_t *t) override { rec("set_zeloprop_text_w %d %ls", id, t); return 1; }
	int iidc_setsensormodeex(int a, int b, int c, int d) override { rec("iidc_setsensormodeex %d %d %d %d", a, b, c, d); return 1; }
	int set_fps_digitizedimagesize(int a, int b) override { rec("set_fps_digitizedimagesize %d %d", a, b); return 1; }
	int gige_setup_resetonidle(int a, double b) override { rec("gige_setup_resetonidle %d %g", a, b); return 1; }
	int set_lutparam(GRAB_LUTPARAM &p) override { rec("set_lutparam %x %d %d %d %d", p.flags, p.lo_in, p.hi_in, p.lo_out, p.hi_out); return 1; }
	int set_ingaas_correctioninfo(GRAB_INGAAS_CORRECTIONINFO &c) override
	{
		rec("set_ingaas_correctioninfo %d %d %p", c.kind, c.count, (void *)c.columns);
		return 1;
	}
	int set_callback(GRAB_CALLBACK f, void *u) override { rec("set_callback %p %p", (void *)f, u); return 1; }
	int is_grabber_excluded(void *view) override { rec("is_grabber_excluded %p", view); return 1; }
	// Prints the first coefficient alone, enough to show that the pointer leads to the caller's
	// array.
	int set_capture_copyprocess_filterinfo(double *c, int a, int b) override
	{
		rec("filterinfo %g %d %d", c[0], a, b);
		return 1;
	}
	int set_capture_copyprocess_valueclip(int a, int b, int c, int d, int e) override
	{
		rec("valueclip %d %d %d %d %d", a, b, c, d, e);
		return 1;
	}
	int _setgetparam(void *p, int a, int b) override { rec("_setgetparam %p %d %d", p, a, b); return 1; }
	// There is no answer to compare, so the table's row writes "-" in its place.
	void hold_priorityclass(int v) override { rec("hold_priorityclass %d", v); }
	int start_sending_initialize_commands() override { rec("start_sending_initialize_commands"); return 1; }
	int finish_sending_initialize_commands() override { rec("finish_sending_initialize_commands"); return 1; }
	int is_support_packeddata(int v) override { rec("is_support_packeddata %d", v); return v == 1 ? 1 : graberr::notsupport; }
	// A zero first argument means no slave. Otherwise the plain grabber pointer is returned, and
	// the caller on the other side receives a bridge of its own for it.
	grabbase3 *get_slave_grabbase(int a, int b) override
	{
		rec("get_slave_grabbase %d %d", a, b);
		return a ? slave : nullptr;
	}
	// Logs the pointer as received, which lets SlavesAndTheBridgeList check that a bridge passed
	// in arrives as the grabber behind it.
	int set_slaveboard_mergechan(grabbase3 *other) override { rec("set_slaveboard_mergechan %p", (void *)other); return 1; }

	int timeout = 1000;
	// Set by the fixture; null until then, and not deleted here.
	grabimpl *slave = nullptr;
};

// test_grabproc is a plain function with no parameter for the module, so it finds the module
// through this global, which must be set whenever a bridge can send.
module_grab *g_module = nullptr;

_graberr test_grabproc(_grabbase *handle, _grabmsg *message)
{
	return module_grab::grabproc(g_module, handle, message);
}

// The array converts to std::string on return, before buf goes out of scope.
std::string fmt(const char *f, ...)
{
	char buf[512];
	va_list ap;
	va_start(ap, f);
	vsnprintf(buf, sizeof(buf), f, ap);
	va_end(ap);
	return buf;
}

// Its address is what the test compares; the body is there to give set_callback a function of the
// right type.
int dummy_callback(grabbase3 *, void *, GRAB_CALLBACK_REASON, int32_t, void *)
{
	return 0;
}

// Builds the chain of bridge, test_grabproc, module and recorder anew for each test, with a second
// recorder as the slave.
class BridgeTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// Comes first, so that a message sent while the rest is being built would already find the
		// module.
		g_module = &module;
		rec = new recorder;
		slave = new recorder;
		rec->slave = slave;
		module.add_grabber(rec);
		module.add_grabber(slave);
		// The bridge gets rec in the form handle_of gives, not as a recorder pointer, so its calls
		// have to go through test_grabproc. The 0 is its slave word.
		bridge = new grabbridge(test_grabproc, 0, module_grab::handle_of(rec));
	}
	void TearDown() override
	{
		// The bridge goes while the module can still be reached; the module, being a member, is
		// destroyed after TearDown.
		delete bridge;
		g_module = nullptr;
	}

	module_grab module;
	recorder *rec = nullptr;
	recorder *slave = nullptr;
	grabbridge *bridge = nullptr;
};

// One table row. Both parts are functions: call runs against the bridge when its turn comes, and
// arrived may format addresses that are known at run time.
struct roundtrip {
	const char *name;
	std::function<std::string(grabbase3 &)> call;	// answer and out values as text
	std::function<std::string()> arrived;		// what the grabber must have seen
};

TEST_F(BridgeTest, EachValueArrivesAndEachAnswerComesBack)
{
	// Static, so the lambdas can use them without capturing; their addresses also serve as
	// recognisable pointer arguments.
	static uint8_t mem[16];
	static void *frames[3];
	static void *footers[2];
	static uint32_t words[2];
	static double coefs[9] = { 0.5 };
	static wchar_t text[] = L"abc";
	static char view;
	static int16_t cols[2] = { 5, 9 };

	// The rows must keep the order of answers further down, as the two are joined by index. Two
	// rows expect an argument to change on the way: closeex(0, 1) arrives as "closeex 1 1" and
	// close(5) as "close 1".
	const roundtrip cases[] = {
		{ "closeex", [](grabbase3 &g) { return fmt("%d", g.closeex(0, 1)); }, [] { return std::string("closeex 1 1"); } },
		{ "close immediate", [](grabbase3 &g) { return fmt("%d", g.close(5)); }, [] { return std::string("close 1"); } },
		{ "captureex", [](grabbase3 &g) { return fmt("%d", g.captureex(4)); }, [] { return std::string("captureex 4"); } },
		{ "firetrigger", [](grabbase3 &g) { return fmt("%d", g.firetrigger(9)); }, [] { return std::string("firetrigger 9"); } },
		{ "suspend_capture", [](grabbase3 &g) { return fmt("%d", g.suspend_capture(1)); }, [] { return std::string("suspend_capture 1"); } },
		{ "confirm_frame", [](grabbase3 &g) { return fmt("%d", g.confirm_frame(2)); }, [] { return std::string("confirm_frame 2"); } },
		{ "allocbuffer one area", [](grabbase3 &g) {
			 GRABAREA a = {};
			 // Each field gets a different number, so two fields swapped on the way would show in
			 // the log.
			 a.left = 1, a.top = 2, a.width = 30, a.height = 40, a.extrapixels = 5, a.bundlerowbytes = 64, a.framesperbundle = 4, a.word60 = 6;
			 a.word16 = 11, a.packetbytes = 12, a.bundlelines = 13, a.bundlegap = 14, a.word64 = 15;
			 return fmt("%d", g.allocbuffer(a, 7, &view));
		 },
		  [] { return fmt("alloc1 1 2 30 40 5 64 4 6 7 %p 11 12 13 14 15", (void *)&view); } },
		{ "allocbuffer two areas", [](grabbase3 &g) {
			 GRABAREA a = {}, t = {};
			 a.width = 30, t.left = 3, t.top = 4, t.width = 10, t.height = 11;
			 return fmt("%d", g.allocbuffer(a, t, 2, &view));
		 },
		  [] { return fmt("alloc2 30 3 4 10 11 2 %p", (void *)&view); } },
		{ "allocbuffer array", [](grabbase3 &g) {
			 GRABAREA a = {};
			 GRABAREA t[2] = {};
			 // t[0] stays zero; the second entry is filled because the recorder logs the last one.
			 a.width = 30, t[1].width = 12, t[1].height = 13;
			 return fmt("%d", g.allocbuffer(a, t, 2, 3, &view));
		 },
		  [] { return fmt("allocn 30 2 12 13 3 %p", (void *)&view); } },
		{ "attachbuffer", [](grabbase3 &g) {
			 GRABAREA a = {};
			 a.width = 8, a.height = 9, a.left = 1, a.top = 2, a.word16 = 3, a.extrapixels = 4;
			 a.bundlerowbytes = 5, a.packetbytes = 6, a.bundlelines = 7, a.bundlegap = 10, a.framesperbundle = 11;
			 return fmt("%d", g.attachbuffer(a, frames, 3, &view));
		 },
		  [] { return fmt("attach 8 9 %p 3 %p 1 2 3 4 5 6 7 10 11", (void *)frames, (void *)&view); } },
		{ "copy_frame", [](grabbase3 &g) {
			 streamtype st(0x300C);
			 st.packedoutput = 1;
			 st.readoutbidirection = 1;
			 st.reserved = 0x1234;
			 return fmt("%d", g.copy_frame(mem, 100, 3, 4, 5, 6, 7, st, 20, 24, footers));
		 },
		  [] { return fmt("copy_frame %p 100 3 4 5 6 7 300c 5 20 24 %p", (void *)mem, (void *)footers); } },
		{ "copy_frame_direct", [](grabbase3 &g) { return fmt("%d", g.copy_frame_direct(mem, 8, frames, 1, 2, 3, 4)); },
		  [] { return fmt("copy_frame_direct %p 8 %p 1 2 3 4", (void *)mem, (void *)frames); } },
		{ "copy_data", [](grabbase3 &g) { return fmt("%d", g.copy_data(1, mem, 3, 4, 5)); },
		  [] { return fmt("copy_data 1 %p 3 4 5", (void *)mem); } },
		{ "grab_lockdata", [this](grabbase3 &g) {
			 void *p = nullptr;
			 int rb = 0;
			 int r = g.grab_lockdata(&p, &rb, 3);
			 // Three values in one text: the answer 1, the row bytes 640, and 1 when the pointer
			 // is the recorder's own address. The row captures this to reach rec.
			 return fmt("%d %d %d", r, rb, p == rec);
		 },
		  [] { return std::string("grab_lockdata 3"); } },
		{ "lockusermemory", [](grabbase3 &g) { return fmt("%d", g.lockusermemory(mem, 1ll << 33)); },
		  [] { return fmt("lock %p %lld", (void *)mem, 1ll << 33); } },
		{ "unlockusermemory", [](grabbase3 &g) { return fmt("%d", g.unlockusermemory(mem, 16)); },
		  [] { return fmt("unlock %p 16", (void *)mem); } },
		{ "zeloreg_write", [](grabbase3 &g) { return fmt("%d", g.zeloreg_write(1, 2, 3)); }, [] { return std::string("zeloreg_write 1 2 3"); } },
		{ "zeloreg_read", [](grabbase3 &g) {
			 uint32_t v = 0;
			 int r = g.zeloreg_read(4, v);
			 return fmt("%d %x", r, v);
		 },
		  [] { return std::string("zeloreg_read 4"); } },
		{ "attach_footerbuffer", [](grabbase3 &g) { return fmt("%d", g.attach_footerbuffer(footers, 2, 3, 8)); },
		  [] { return fmt("attach_footerbuffer %p 2 3 8", (void *)footers); } },
		{ "allocdatabuffer", [](grabbase3 &g) { return fmt("%d", g.allocdatabuffer(8, 4, 0, 0)); }, [] { return std::string("allocdatabuffer 8 4 0 0"); } },
		{ "setget_feature", [](grabbase3 &g) {
			 _GRAB_FEATURE f = {};
			 // A kind the bridge passes on, in contrast to 0x400 in RefusalsAndLocalAnswers, which
			 // it refuses itself.
			 f.kind = 0x205;
			 f.word[36] = 36;
			 int r = g.setget_feature(f);
			 return fmt("%d %d", r, f.word[0]);
		 },
		  [] { return std::string("setget_feature 205 36"); } },
		{ "sendrecvcomm", [](grabbase3 &g) {
			 // Its size of 16 has to arrive with the command, as the last number in the log.
			 char reply[16] = {};
			 int r = g.sendrecvcomm("?CAI T\r", reply, sizeof(reply));
			 return fmt("%d %s", r, reply);
		 },
		  [] { return std::string("sendrecvcomm ?CAI T\r 16"); } },
		{ "setupcomm", [](grabbase3 &g) { return fmt("%d", g.setupcomm("96,n,8,1")); }, [] { return std::string("setupcomm 96,n,8,1"); } },
		{ "sendcomm_bin", [](grabbase3 &g) { return fmt("%d", g.sendcomm_bin("XYZ", 3)); }, [] { return std::string("sendcomm_bin XYZ 3"); } },
		{ "recvcomm", [](grabbase3 &g) {
			 char reply[8] = {};
			 int r = g.recvcomm(reply, sizeof(reply));
			 return fmt("%d %s", r, reply);
		 },
		  [] { return std::string("recvcomm 8"); } },
		{ "iidc_setscanspeed", [](grabbase3 &g) { return fmt("%d", g.iidc_setscanspeed(3)); }, [] { return std::string("iidc_setscanspeed 3"); } },
		{ "iidc_getscanspeed", [](grabbase3 &g) {
			 int v = 0;
			 int r = g.iidc_getscanspeed(v);
			 return fmt("%d %d", r, v);
		 },
		  [] { return std::string("iidc_getscanspeed"); } },
		{ "set_triggerperiod", [](grabbase3 &g) { return fmt("%d", g.set_triggerperiod(0.25)); }, [] { return std::string("set_triggerperiod 0.25"); } },
		{ "get_triggerperiod", [](grabbase3 &g) {
			 double v = 0;
			 int r = g.get_triggerperiod(v);
			 return fmt("%d %g", r, v);
		 },
		  [] { return std::string("get_triggerperiod"); } },
		{ "iidc_get_realemgain", [](grabbase3 &g) {
			 double v = 0;
			 int r = g.iidc_get_realemgain(v);
			 return fmt("%d %g", r, v);
		 },
		  [] { return std::string("iidc_get_realemgain"); } },
		{ "support_cc2_on_grabber", [](grabbase3 &g) { return fmt("%d", g.support_cc2_on_grabber(2)); }, [] { return std::string("support_cc2_on_grabber 2"); } },
		{ "iidc_regwrite", [](grabbase3 &g) { return fmt("%d", g.iidc_regwrite(0x1234567890ull, 0xABCD)); }, [] { return std::string("iidc_regwrite 1234567890 abcd"); } },
		{ "iidc_regread", [](grabbase3 &g) {
			 uint32_t v = 0;
			 int r = g.iidc_regread(0xF0F00830ull, v);
			 return fmt("%d %x", r, v);
		 },
		  [] { return std::string("iidc_regread f0f00830"); } },
		{ "iidc2_setregister", [](grabbase3 &g) { return fmt("%d", g.iidc2_setregister(0x100, words, 8, 250, 2)); },
		  [] { return fmt("iidc2_setregister 100 %p 8 250 2", (void *)words); } },
		{ "iidc2_getregister", [](grabbase3 &g) {
			 int r = g.iidc2_getregister(0x104, words, 4, 100, 1);
			 // The grabber writes through the pointer it was given, so the out value is read from
			 // the caller's own array.
			 return fmt("%d %x", r, words[0]);
		 },
		  [] { return std::string("iidc2_getregister 104 4 100 1"); } },
		{ "gige_writememory", [](grabbase3 &g) { return fmt("%d", g.gige_writememory(0x8000, mem, 16, 7)); },
		  [] { return fmt("gige_writememory 8000 %p 16 7", (void *)mem); } },
		{ "set_zeloprop_value", [](grabbase3 &g) { return fmt("%d", g.set_zeloprop_value(5, 2.5)); }, [] { return std::string("set_zeloprop_value 5 2.5"); } },
		{ "get_zeloprop_value", [](grabbase3 &g) {
			 double v = 0;
			 int r = g.get_zeloprop_value(6, v);
			 return fmt("%d %g", r, v);
		 },
		  [] { return std::string("get_zeloprop_value 6"); } },
		{ "get_zeloprop_attr", [](grabbase3 &g) {
			 double a = 0, b = 0, c = 0, d = 0;
			 int r = g.get_zeloprop_attr(7, a, b, c, d);
			 return fmt("%d %g %g %g %g", r, a, b, c, d);
		 },
		  [] { return std::string("get_zeloprop_attr 7"); } },
		{ "set_zeloprop_text_w", [](grabbase3 &g) { return fmt("%d", g.set_zeloprop_text_w(3, text)); }, [] { return std::string("set_zeloprop_text_w 3 abc"); } },
		{ "iidc_setsensormodeex", [](grabbase3 &g) { return fmt("%d", g.iidc_setsensormodeex(1, 2, 3, 4)); }, [] { return std::string("iidc_setsensormodeex 1 2 3 4"); } },
		{ "set_fps_digitizedimagesize", [](grabbase3 &g) { return fmt("%d", g.set_fps_digitizedimagesize(640, 480)); }, [] { return std::string("set_fps_digitizedimagesize 640 480"); } },
		{ "gige_setup_resetonidle", [](grabbase3 &g) { return fmt("%d", g.gige_setup_resetonidle(1, 0.5)); }, [] { return std::string("gige_setup_resetonidle 1 0.5"); } },
		{ "set_lutparam", [](grabbase3 &g) {
			 // The cast is needed because 0x8000000F does not fit a signed 32-bit field inside
			 // braces; the recorder's %x prints the same bits back.
			 GRAB_LUTPARAM p = { (int32_t)0x8000000F, 1, 2, 3, 4 };
			 return fmt("%d", g.set_lutparam(p));
		 },
		  [] { return std::string("set_lutparam 8000000f 1 2 3 4"); } },
		{ "set_ingaas_correctioninfo", [](grabbase3 &g) {
			 GRAB_INGAAS_CORRECTIONINFO c = {};
			 // The size field is not part of the log. The column list is compared by address, so
			 // the pointer has to arrive unchanged.
			 c.size = 40, c.kind = 1, c.count = 2, c.columns = cols;
			 return fmt("%d", g.set_ingaas_correctioninfo(c));
		 },
		  [] { return fmt("set_ingaas_correctioninfo 1 2 %p", (void *)cols); } },
		{ "set_callback", [](grabbase3 &g) { return fmt("%d", g.set_callback(dummy_callback, &view)); },
		  [] { return fmt("set_callback %p %p", (void *)dummy_callback, (void *)&view); } },
		{ "is_grabber_excluded", [](grabbase3 &g) { return fmt("%d", g.is_grabber_excluded(&view)); },
		  [] { return fmt("is_grabber_excluded %p", (void *)&view); } },
		{ "filterinfo", [](grabbase3 &g) { return fmt("%d", g.set_capture_copyprocess_filterinfo(coefs, 3, 3)); }, [] { return std::string("filterinfo 0.5 3 3"); } },
		{ "valueclip", [](grabbase3 &g) { return fmt("%d", g.set_capture_copyprocess_valueclip(1, 2, 3, 4, 5)); }, [] { return std::string("valueclip 1 2 3 4 5"); } },
		{ "_setgetparam", [](grabbase3 &g) { return fmt("%d", g._setgetparam(mem, 2, 3)); }, [] { return fmt("_setgetparam %p 2 3", (void *)mem); } },
		{ "hold_priorityclass", [](grabbase3 &g) { g.hold_priorityclass(2); return std::string("-"); }, [] { return std::string("hold_priorityclass 2"); } },
		{ "start bracket", [](grabbase3 &g) { return fmt("%d", g.start_sending_initialize_commands()); }, [] { return std::string("start_sending_initialize_commands"); } },
		{ "finish bracket", [](grabbase3 &g) { return fmt("%d", g.finish_sending_initialize_commands()); }, [] { return std::string("finish_sending_initialize_commands"); } },
		{ "is_support_packeddata", [](grabbase3 &g) { return fmt("%d", g.is_support_packeddata(1)); }, [] { return std::string("is_support_packeddata 1"); } },
	};
	// Each text starts with the call's answer, followed by its out values: "1 5a5a" is answer 1
	// and register value 0x5A5A. The "-" belongs to hold_priorityclass, which returns nothing.
	const std::string answers[] = {
		"1", "1", "5", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1 640 1", "1", "1", "1", "1 beef", "1", "1",
		"1 99", "3 OK\r", "1", "3", "2 AB", "1", "1 77", "1", "1 1.5", "1 12.25", "1", "1", "1 5a5a", "1", "1 11223344",
		"1", "1", "1 4.5", "1 1 2 3 4", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "-", "1", "1", "1",
	};
	// Stops before the loop if a row was added to one list only, which would otherwise pair calls
	// with the wrong answers or read past the end.
	ASSERT_EQ(sizeof(answers) / sizeof(answers[0]), sizeof(cases) / sizeof(cases[0]));
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		const roundtrip &c = cases[i];
		// Without this, a call that never reached the grabber could be judged by the text of the
		// row before.
		rec->log.clear();
		EXPECT_EQ(c.call(*bridge), answers[i]) << c.name;
		std::string arrived = c.arrived();
		// The log is cut to the expected length before comparing, so text after the expected part
		// does not count.
		EXPECT_EQ(rec->log.substr(0, arrived.size()), arrived) << c.name;
	}
}

// Here the state stays behind the bridge: a setter and a getter cross it as separate calls, and
// the second has to find what the first left.
TEST_F(BridgeTest, ValuesSetOnOneSideAreReadOnTheOther)
{
	EXPECT_EQ(bridge->set_cameratype(7), 1);
	EXPECT_EQ(bridge->get_cameratype(), 7);
	EXPECT_EQ(bridge->set_embedded_linefooter(5), 1);
	int v = 0;
	EXPECT_EQ(bridge->get_embedded_linefooter(v), 1);
	EXPECT_EQ(v, 5);

	// value, shrink and binning_horz are checked one by one, as equal values alone would not show
	// whether the other two fields travelled.
	streamtype st(0x00E8010C);
	st.shrink = 1;
	st.binning_horz = 2;
	EXPECT_EQ(bridge->set_streamtype(st), 1);
	streamtype back;
	EXPECT_GE(bridge->get_streamtype(back), 0);
	EXPECT_EQ(back.value, st.value);
	EXPECT_EQ(back.shrink, 1u);
	EXPECT_EQ(back.binning_horz, 2);
	EXPECT_GE(bridge->get_grabout_streamtype(back), 0);
	EXPECT_EQ(back.value, st.value);

	// settimeoutcomm answers the previous value.
	EXPECT_EQ(bridge->settimeoutcomm(300), 1000);
	// The 300 stored by the call before comes back; that call got the recorder's starting value of
	// 1000.
	EXPECT_EQ(bridge->settimeoutcomm(50), 300);

	// Queries that answer directly.
	EXPECT_EQ(bridge->is_channel_master(), 1);
	EXPECT_EQ(bridge->is_busy(), 0);
	EXPECT_EQ(bridge->get_nextcopied_frameindex(), -1);
	EXPECT_EQ(bridge->is_capture_ready(), graberr::notready);
	char model[16];
	// The answer is the text's length without the terminator: "(DIRECT)" has 8 characters.
	EXPECT_EQ(bridge->getstring(GRABSTR_MODEL, model, sizeof(model)), 8);
	EXPECT_STREQ(model, "(DIRECT)");
	// Written straight into the grabber's record, so the value read through the bridge shows that
	// the query reached this grabber.
	rec->m_grabspec.word[0] = 0x10000002;
	GRABSPEC spec;
	EXPECT_EQ(bridge->get_grabspec(&spec, sizeof(spec)), 56);
	EXPECT_EQ(spec.word[0], 0x10000002u);
}

TEST_F(BridgeTest, RefusalsAndLocalAnswers)
{
	// Operations the default receiver does not decode.
	EXPECT_EQ(bridge->iidc_setsubarray(1, 2, 3, 4), graberr::badmessage);
	int count = 0;
	EXPECT_EQ(bridge->get_numberof_channeldistribution(count, streamtype(16)), graberr::badmessage);
	EXPECT_EQ(bridge->arpapi_capture(), graberr::badmessage);
	// Set to 9 beforehand to show that a refused query leaves the caller's value alone.
	double angle = 9;
	EXPECT_EQ(bridge->get_outputdata_rotation(angle), graberr::notsupport);
	EXPECT_EQ(angle, 9);
	// A null record is turned down as a bad message, a different answer from the notsupport that a
	// proper record gets below.
	EXPECT_EQ(bridge->get_camerainfo(nullptr, 0), graberr::badmessage);
	GRABBER_CAMERAINFO info;
	// Filled with 0x55 first, so the zero found in word[0] must have been written during the
	// refused call.
	memset(&info, 0x55, sizeof(info));
	EXPECT_EQ(bridge->get_camerainfo(&info, sizeof(info)), graberr::notsupport);
	EXPECT_EQ(info.word[0], 0);

	// Unknown feature kinds stay on this side.
	rec->log.clear();
	_GRAB_FEATURE f = {};
	f.kind = 0x400;
	EXPECT_EQ(bridge->setget_feature(f), graberr::notsupport);
	EXPECT_TRUE(rec->log.empty());

	// The serial lock is the bridge's own; use_serialport_of sends nothing.
	EXPECT_GE(bridge->lock_sendrecv(), 0);
	bridge->unlock_sendrecv();
	EXPECT_EQ(bridge->use_serialport_of(nullptr), 1);
	EXPECT_TRUE(rec->log.empty());
}

TEST_F(BridgeTest, SlavesAndTheBridgeList)
{
	EXPECT_EQ(grabbridge::get_grabbridge(bridge), bridge);
	// The lookup answers null for a grabber that is not a bridge, so it can be used to tell the
	// two apart.
	EXPECT_EQ(grabbridge::get_grabbridge(rec), nullptr);

	EXPECT_EQ(bridge->get_slave_grabbase(0, 2), nullptr);
	// Each of the two successful calls in this test makes a new bridge, which the test itself has
	// to delete.
	grabbase3 *s = bridge->get_slave_grabbase(1, 2);
	ASSERT_NE(s, nullptr);
	grabbridge *sb = grabbridge::get_grabbridge(s);
	ASSERT_EQ(sb, s);
	EXPECT_EQ(sb->get_handle(), module_grab::handle_of(slave));
	// The second argument of get_slave_grabbase becomes the new bridge's slave word, which
	// is_slave_of uses later.
	EXPECT_EQ(sb->get_slaveword(), 2);
	// A second slave bridge for the same handle is a second list entry.
	grabbase3 *s2 = bridge->get_slave_grabbase(1, 2);
	ASSERT_NE(s2, nullptr);
	// Deletes one of two bridges for the same handle: that entry alone may leave the list, and s2
	// has to keep working.
	delete s;
	EXPECT_EQ(grabbridge::get_grabbridge(s), nullptr);
	EXPECT_EQ(grabbridge::get_grabbridge(s2), s2);
	EXPECT_EQ(s2->get_cameratype(), 0);

	// is_slave_of asks the other grabber with this bridge's slave word.
	EXPECT_EQ(s2->is_slave_of(bridge, 1), 1);
	// The 1 is the argument given to is_slave_of and the 2 is the slave word of s2.
	EXPECT_EQ(rec->log, "get_slave_grabbase 1 2");
	// Asked about the recorder itself and not its bridge, the answer is 0, although both lead to
	// the same grabber.
	EXPECT_EQ(s2->is_slave_of(rec, 1), 0);

	rec->log.clear();
	EXPECT_EQ(bridge->set_slaveboard_mergechan(s2), 1);
	// The bridge s2 went in and the slave grabber's address came out. The recorder logs a
	// grabbase3 pointer, so the expected one is converted to that base first; the two could differ
	// otherwise.
	EXPECT_EQ(rec->log, fmt("set_slaveboard_mergechan %p", (void *)static_cast<grabbase3 *>(slave)));
	delete s2;
}

// Bridges made and deleted on several threads at once (views asking for slave
// bridges) leave the list whole: every bridge still alive is found, no deleted
// one is.
TEST_F(BridgeTest, BridgeListSurvivesConcurrentBridges)
{
	// Each of the four threads makes, looks up and deletes 2000 bridges one at a time, so the list
	// changes at both ends of a bridge's life while other threads search it.
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([] {
			for (int i = 0; i < 2000; i++) {
				// A null handle is enough, as these bridges are put on the list and looked up but
				// no grabber call is made on them.
				grabbridge *b = new grabbridge(test_grabproc, i, nullptr);
				if (grabbridge::get_grabbridge(b) != b)
					ADD_FAILURE() << "bridge missing from the list";
				delete b;
			}
		});
	}
	// The list is inspected after the threads have ended; by then 8000 bridges have come and gone.
	for (std::thread &t : threads)
		t.join();
	EXPECT_EQ(grabbridge::get_grabbridge(bridge), bridge);
	// No leftover entry may stand before the fixture's bridge once the temporary ones are deleted.
	EXPECT_EQ(root_grabbridge, bridge);
}

} // namespace
