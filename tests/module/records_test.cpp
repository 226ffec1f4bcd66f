// The module's log records (debug and communication records to the front's
// sink), the per-thread last error, the not-open gate and the module's
// version text.
#include "dbglog.h"
#include "module_zelo.h"
#include "qThread_querycamera.h"
#include "viewfactory.h"
#include "zelocommlog.h"
#include "zelodig.h"
#include "zelothreaderr.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "i_zelolog.h"

namespace {

// Exercises the module's log, last-error, gate, version and classification functions by direct
// calls and checks what they return or hand on. The sink copies the bytes of each record it is
// given, so the log tests can look at fields by byte offset after the call has returned. The log
// setups keep a sink pointer and an option between calls, so the order of setup and logging calls
// within a test matters. The last-error tests share one store between threads, while the
// classification tests are plain tables of input and expected answer.
class Sink : public I_ZELOLOG
{
public:
	explicit Sink(int32_t version) : I_ZELOLOG(version) {}
	int append(LOG_BASE *record) override
	{
		// The size field counts the whole record, header and payload, so the copy also takes the
		// data lying behind the LOG_BASE part.
		records.emplace_back((const unsigned char *)record, (const unsigned char *)record + record->size);
		return 1;
	}
	std::vector<std::vector<unsigned char>> records;
};

int32_t i32(const std::vector<unsigned char> &r, int at)
{
	int32_t v;
	// Copying avoids a misaligned read. The offset is not checked, so the record must hold four
	// bytes from there.
	memcpy(&v, r.data() + at, 4);
	return v;
}

uint16_t u16(const std::vector<unsigned char> &r, int at)
{
	uint16_t v;
	memcpy(&v, r.data() + at, 2);
	return v;
}

TEST(LogRecords, SinkVersions)
{
	struct {
		int32_t version;
		// Version 0x110 and the older 0x100 are taken; 0x111, only one step higher, is already
		// refused, and so is 0x10.
		int accepted;
	} cases[] = { { 0x110, 1 }, { 0x100, 1 }, { 0x111, 0 }, { 0x120, 0 }, { 0x10, 0 } };
	for (auto &c : cases) {
		Sink s(c.version);
		EXPECT_EQ(debuglog_setup(&s, 0x10), c.accepted) << std::hex << c.version;
		EXPECT_EQ(zelocommlog_setup(&s, 0x1000), c.accepted) << std::hex << c.version;
	}
	EXPECT_EQ(debuglog_setup(nullptr, 0x10), 0);
	EXPECT_EQ(zelocommlog_setup(nullptr, 0x10), 0);
}

TEST(LogRecords, DebugRecords)
{
	Sink s(0x110);
	ASSERT_EQ(debuglog_setup(&s, 0x10), 1);
	debuglog_format(7, "a%sc", "b");
	debuglog_binary("\x01\x02\x03\x04\x05", 5, 9);
	std::string longtext(600, 'x');
	debuglog_format(1, "%s", longtext.c_str());
	std::vector<unsigned char> big(700, 0xEE);
	debuglog_binary(big.data(), (int)big.size(), 2);
	ASSERT_EQ(s.records.size(), 4u);

	const auto &t = s.records[0];
	// 44 is a 40-byte head plus "abc" with its terminator; the length at offset 34 counts the
	// terminator too.
	EXPECT_EQ(i32(t, 0), 44);
	EXPECT_EQ(u16(t, 8), 12);
	EXPECT_EQ(u16(t, 10), 3);
	EXPECT_EQ(u16(t, 12), 46021);
	EXPECT_EQ(u16(t, 14), 1025);
	EXPECT_EQ(u16(t, 32), 8);
	EXPECT_EQ(u16(t, 34), 4);
	EXPECT_EQ(i32(t, 36), 7);
	EXPECT_STREQ((const char *)t.data() + 40, "abc");

	const auto &b = s.records[1];
	// Five payload bytes are padded to eight, so 40 + 8 = 48, while the length at offset 34 stays
	// 5.
	EXPECT_EQ(i32(b, 0), 48);
	EXPECT_EQ(u16(b, 14), 1026);
	EXPECT_EQ(u16(b, 34), 5);
	EXPECT_EQ(b[44], 5);
	EXPECT_EQ(b[45], 0); // padding
	EXPECT_EQ(i32(b, 4), i32(t, 4) + 1); // numbered in turn

	// over-long payloads are cut to what a record holds
	EXPECT_EQ(i32(s.records[2], 0), 40 + DEBUGLOG_MAXTEXT);
	EXPECT_EQ(u16(s.records[2], 34), DEBUGLOG_MAXTEXT);
	// A cut text still ends in a zero: of the 600 characters at most DEBUGLOG_MAXTEXT - 1 are
	// kept.
	EXPECT_EQ(s.records[2][40 + DEBUGLOG_MAXTEXT - 1], 0);
	EXPECT_EQ(i32(s.records[3], 0), 40 + DEBUGLOG_MAXBINARY);
	EXPECT_EQ(u16(s.records[3], 34), DEBUGLOG_MAXBINARY);

	// option without 0x10: nothing
	ASSERT_EQ(debuglog_setup(&s, 0x1000), 1);
	// The setup accepted the sink, so it is the logging calls that test the option bit and drop
	// the record.
	debuglog_format(7, "abc");
	debuglog_binary("x", 1, 1);
	EXPECT_EQ(s.records.size(), 4u);
	// a refused sink keeps the one accepted before
	Sink refused(0x120);
	// The 0x10 option has to be set again first, or the silence left by 0x1000 would hide whether
	// the old sink survived the refusal.
	ASSERT_EQ(debuglog_setup(&s, 0x10), 1);
	EXPECT_EQ(debuglog_setup(&refused, 0x10), 0);
	debuglog_format(1, "kept");
	EXPECT_EQ(s.records.size(), 5u);
	EXPECT_TRUE(refused.records.empty());
	// The sink is a local object, so logging is switched off before it goes out of scope.
	debuglog_setup(&s, 0);
}

TEST(LogRecords, CommunicationRecords)
{
	Sink s(0x100);
	ASSERT_EQ(zelocommlog_setup(&s, 0), 1);
	EXPECT_EQ(zelocommlog_send(1, "?CAI T\r"), 0); // logging off
	EXPECT_TRUE(s.records.empty());
	I_ZELOLOG *kept = nullptr;
	int option = -1;
	EXPECT_EQ(get_zelocommlog_param(kept, option), 0);

	ASSERT_EQ(zelocommlog_setup(&s, 0x1000), 1);
	EXPECT_EQ(get_zelocommlog_param(kept, option), 1);
	EXPECT_EQ(kept, &s);
	EXPECT_EQ(option, 0x1000);
	// The number returned by the send is handed to the receive, which pairs command and answer:
	// both records carry it at offset 4. The receive uses up no number of its own, so the next
	// send gets index + 1.
	int index = zelocommlog_send(3, "1234567");
	zelocommlog_recv(3, "answer 12345", 12, index);
	int next = zelocommlog_send(3, "x");
	EXPECT_EQ(next, index + 1);
	ASSERT_EQ(s.records.size(), 3u);

	const auto &snd = s.records[0];
	EXPECT_EQ(i32(snd, 0), 56);
	EXPECT_EQ(i32(snd, 4), index);
	EXPECT_EQ(u16(snd, 12), 46019);
	EXPECT_EQ(u16(snd, 14), 0x201);
	EXPECT_EQ(i32(snd, 32), 3);
	// The field at offset 36 tells the direction: 1 for a send, 2 for a receive.
	EXPECT_EQ(i32(snd, 36), 1);
	EXPECT_EQ(u16(snd, 40), 7);
	// 44 is the offset at which the data begins, as the string check below uses it.
	EXPECT_EQ(u16(snd, 42), 44);
	EXPECT_STREQ((const char *)snd.data() + 44, "1234567");
	const auto &rcv = s.records[1];
	EXPECT_EQ(i32(rcv, 0), 60);
	EXPECT_EQ(i32(rcv, 4), index);
	EXPECT_EQ(i32(rcv, 36), 2);
	EXPECT_EQ(u16(rcv, 40), 12);

	// over-long data stays within the record
	std::string longtext(1000, 'c');
	zelocommlog_send(1, longtext.c_str());
	zelocommlog_recv(1, longtext.data(), 1000, 0);
	ASSERT_EQ(s.records.size(), 5u);
	// A sent text gives up one byte for its terminator; received data comes with a length and may
	// fill all ZELOCOMMLOG_MAXDATA bytes.
	EXPECT_EQ(u16(s.records[3], 40), ZELOCOMMLOG_MAXDATA - 1);
	EXPECT_LE(i32(s.records[3], 0), 520);
	EXPECT_EQ(u16(s.records[4], 40), ZELOCOMMLOG_MAXDATA);
	EXPECT_LE(i32(s.records[4], 0), 520);
	zelocommlog_setup(&s, 0);
}

TEST(LastError, PerThread)
{
	zelothreaderr store;
	EXPECT_EQ(store.getlasterror(), 0);
	EXPECT_EQ(store.setlasterror(1), 1);
	EXPECT_EQ(store.count(), 0); // successes are not kept
	// Codes with the top bit set are negative as int32_t and count as failures: the call answers 0
	// and the code is kept.
	EXPECT_EQ(store.setlasterror((int32_t)0x80000807), 0);
	int32_t other = 0, mine = 0;
	std::thread t([&] {
		store.setlasterror((int32_t)0x80000206);
		other = store.getlasterror();
	});
	t.join();
	// Read after the other thread has stored its code and ended, so a value shared between threads
	// would show up here as 0x80000206.
	mine = store.getlasterror();
	EXPECT_EQ(mine, (int32_t)0x80000807);
	EXPECT_EQ(other, (int32_t)0x80000206);
	EXPECT_EQ(store.capacity(), 128);
}

TEST(LastError, GrowsWhileThreadsAddRecords)
{
	zelothreaderr store;
	// Threads that live at the same time have distinct ids: 160 of them
	// add their first record concurrently.
	const int kThreads = 160;
	std::vector<std::thread> threads;
	std::vector<int32_t> seen(kThreads, 0);
	std::atomic<int> ready{ 0 };
	std::atomic<bool> go{ false };
	std::atomic<int> done{ 0 };
	std::atomic<bool> leave{ false };
	for (int i = 0; i < kThreads; i++) {
		threads.emplace_back([&, i] {
			ready++;
			while (!go)
				std::this_thread::yield();
			// The cast binds before the OR, so even i = 0 gives a negative code, which is kept
			// rather than dropped as a success.
			store.setlasterror((int32_t)0x80000000 | i);
			seen[i] = store.getlasterror();
			done++;
			// Each thread stays alive until all have stored; the id of an ended thread could be
			// reused, and two threads would then share a record.
			while (!leave)
				std::this_thread::yield();
		});
	}
	while (ready < kThreads)
		std::this_thread::yield();
	go = true;
	while (done < kThreads)
		std::this_thread::yield();
	leave = true;
	for (auto &t : threads)
		t.join();
	for (int i = 0; i < kThreads; i++)
		EXPECT_EQ(seen[i], (int32_t)0x80000000 | i) << i;
	EXPECT_EQ(store.count(), kThreads);
	EXPECT_EQ(store.capacity(), 256);
}

TEST(ModuleEntry, GateForDevicesNotOpen)
{
	// Some messages pass by id alone, but 0x2041 is judged by its parameter: 0x0400011F passes and
	// 0x04000120 does not. The same parameter under 0x2042 is refused.
	struct {
		int32_t id;
		uint32_t param;
		int passes;
	} cases[] = {
		{ 0x1304, 0, 1 },	   { 0x131C, 0, 1 },	      { 0x2080, 0, 1 },
		{ 0x2081, 0, 1 },	   { 0x2041, 0x04000104, 1 }, { 0x2041, 0x04000101, 1 },
		{ 0x2041, 0x0400011F, 1 }, { 0x2041, 0x04000120, 0 }, { 0x2041, 0x0400012C, 1 },
		{ 0x2041, 0x0400012D, 1 }, { 0x2041, 0x0400012E, 0 }, { 0x2041, 0x84002002, 1 },
		{ 0x2041, 0x001F0110, 0 }, { 0x2042, 0x04000104, 0 }, { 0x2421, 0, 0 },
		{ 0x2413, 0, 0 },
	};
	for (auto &c : cases) {
		ZELOMSG msg = {};
		msg.id = c.id;
		msg.param = (int32_t)c.param;
		EXPECT_EQ(is_message_for_unopened_device(&msg), c.passes) << std::hex << c.id << " " << c.param;
	}
}

TEST(ModuleEntry, VersionFromTheLinkTarget)
{
	char tmpl[] = "/tmp/zelo-version-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	std::string dir = tmpl;
	// The version is what the link's target adds to the link's own name, filled up with zeros to
	// four parts: libzelodig.so.4 pointing to libzelodig.so.4.2.1.5 leaves 2.1.5 and gives
	// 2.1.5.0. A number of eleven digits is cut to nine.
	struct {
		const char *link;
		const char *target;
		const char *version;
	} cases[] = {
		{ "libzelodig.so.4", "libzelodig.so.4.2.1.5", "2.1.5.0" },
		{ "libzelodig.so.3", "libzelodig.so.3.3.0.12", "3.0.12.0" },
		{ "libzelodig.so.5", "libzelodig.so.5", "0.0.0.0" },
		{ "libzelodig.so", "libzelodig.so.4", "4.0.0.0" },
		{ "libzelodig.so.6", "libzelodig.so.6.99999999999.1", "999999999.1.0.0" },
	};
	{
		module_zelodig module;
		for (auto &c : cases) {
			std::string link = dir + "/" + c.link;
			// The target does not exist and need not: only the text stored in the link is read.
			ASSERT_EQ(symlink(c.target, link.c_str()), 0);
			module.on_dllprocessattach(link.c_str());
			EXPECT_STREQ(get_zelodig_version(), c.version) << c.target;
			EXPECT_STREQ(module.get_modulepath(), link.c_str());
			// The directory must be empty again for the rmdir at the end.
			unlink(link.c_str());
		}
		module.on_dllprocessattach((dir + "/plainfile").c_str());
		EXPECT_STREQ(get_zelodig_version(), "0.0.0.0");
		std::string toolong = "/" + std::string(300, 'd') + "/libzelodig.so";
		module.on_dllprocessattach(toolong.c_str());
		EXPECT_STREQ(module.get_modulepath(), ""); // not kept rather than cut
	}
	rmdir(dir.c_str());
}

TEST(Classification, ModelPatterns)
{
	// "#" stands for a digit or a literal "#", and "*" takes the rest, even if empty. Without "*"
	// the whole model must match, apart from a trailing carriage return; case counts.
	struct {
		const char *model;
		const char *pattern;
		int match;
	} cases[] = {
		{ "K1368-20", "K1368*", 1 },
		{ "K16372-01", "K16372", 0 },
		{ "K16372\r", "K16372", 1 },
		{ "K16372", "K16372", 1 },
		{ "K30910-52U-50", "K30910-##U-50", 1 },
		{ "K30910-5xU-50", "K30910-##U-50", 0 },
		{ "K30910-#2U-50", "K30910-##U-50", 1 },
		{ "K1", "K1??", 1 }, // "?" also matches past the end
		{ "K1", "K1?X", 0 },
		{ "k1368", "K1368*", 0 },
		{ "", "*", 1 },
	};
	for (auto &c : cases)
		EXPECT_EQ(qThread_querycamera::is_camera_model(c.model, c.pattern), c.match) << c.model << " " << c.pattern;

	// The two functions classify the same text independently: K17816-01 is 1 for the first and 13
	// for the second. An empty model gives 1 and 18.
	struct {
		const char *model;
		int serial;
		int usb;
	} types[] = {
		{ "K59952-11", 15, 18 }, { "K4369-JQ40460", 15, 18 }, { "K13858-10", 2, 18 }, { "K22374-01", 3, 18 },
		{ "Tarnoweli FPS", 3, 18 }, { "PROB_TEST_9", 3, 18 }, { "K16372", 20, 18 }, { "K26122", 21, 18 },
		{ "K20198-10C", 23, 18 }, { "CMOS-QKJ-001", 24, 18 }, { "", 1, 18 }, { "K62293", 1, 18 },
		{ "K17816-01", 1, 13 }, { "MemsConfocal-ProtoType", 1, 22 }, { "K71032-7", 1, 17 },
	};
	for (auto &t : types) {
		EXPECT_EQ(qThread_querycamera::get_cameratype(t.model), t.serial) << t.model;
		EXPECT_EQ(qThread_querycamera::get_actual_cameratype_in_iidc2usb(t.model), t.usb) << t.model;
	}
}

TEST(Classification, FakeCameraIdentity)
{
	// The text is split at " ver ". Without that separator the whole text is ignored, so "X" gives
	// the default model and version.
	struct {
		const char *devicemodel;
		const char *model;
		const char *version;
	} cases[] = {
		{ nullptr, "FakeCamera", "0.00" },
		{ "", "FakeCamera", "0.00" },
		{ "X", "FakeCamera", "0.00" },
		{ "X ver 1.2", "X", "1.2" },
		{ "My Cam ver 2.0 beta", "My Cam", "2.0 beta" },
	};
	for (auto &c : cases) {
		VIEWFACTORY_IDENTITY id;
		qThread_querycamera::get_fake_identity(c.devicemodel, id);
		EXPECT_STREQ(id.model, c.model);
		EXPECT_STREQ(id.version, c.version);
		EXPECT_EQ(id.id, 139);
	}
	std::string longname(300, 'n');
	VIEWFACTORY_IDENTITY id;
	qThread_querycamera::get_fake_identity((longname + " ver 1").c_str(), id);
	// An over-long model is cut to the array, leaving room for the terminator.
	EXPECT_EQ(strlen(id.model), sizeof id.model - 1);
}

} // namespace
