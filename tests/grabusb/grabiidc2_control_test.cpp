// grabiidc2's control channel against the simulated camera: the GenCP
// packets, request ids, retries with control recovery, a lost device, the
// temperature stop, refused acknowledges, lengths the GenCP fields cannot
// carry, bootstrap, register addressing, the alive probe, the old interface's
// register blocks, identification strings and the messages it does not
// serve.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "grabiidc2_test.h"
#include "grabusb_globals.h"
#include "qMisc.h"
#include "qThreadStreaming.h"
#include "testclock.h"

using namespace usbtest;

namespace {

constexpr int32_t FAILREAD = (int32_t)0x83001002;
constexpr int32_t FAILWRITE = (int32_t)0x83001003;
constexpr int32_t INVALIDPARAM = (int32_t)0x80000808;

// The old interface's 40-byte register block record.
std::vector<uint8_t> old_block(int32_t id, uint64_t address, uint32_t quadlet, uint32_t *pointer)
{
	std::vector<uint8_t> b(40, 0);
	int32_t size = 40;
	memcpy(b.data(), &size, 4);
	memcpy(b.data() + 4, &id, 4);
	const uint16_t high = (uint16_t)(address >> 32);
	const uint32_t low = (uint32_t)address;
	memcpy(b.data() + 18, &high, 2);
	memcpy(b.data() + 20, &low, 4);
	memcpy(b.data() + 24, &quadlet, 4);
	memcpy(b.data() + 32, &pointer, sizeof pointer);
	return b;
}

class Control : public ::testing::Test
{
protected:
	void SetUp() override { usbsim::instance(); }
};

TEST_F(Control, PacketsCarryTheGencpFields)
{
	vision_grabber v("C01");
	ASSERT_EQ(1, v.g->initialize(""));
	const uint64_t base = v.cam->config().iidc2base;
	v.cam->clear_events();
	uint32_t value = 0xCAFEF00D;
	ASSERT_EQ(1, v.g->iidc2_setregister(0x40, &value, 4, -1, 0));
	value = 0;
	ASSERT_EQ(1, v.g->iidc2_getregister(0x40, &value, 4, -1, 0));
	EXPECT_EQ(0xCAFEF00Du, value);

	auto c = commands(*v.cam);
	ASSERT_EQ(2u, c.size());
	EXPECT_EQ(24u, c[0].bytes);
	EXPECT_EQ(0x4000, c[0].flags);
	EXPECT_EQ(0x0802, c[0].id);
	EXPECT_EQ(12, c[0].length);
	EXPECT_EQ(base + 0x40, c[0].address);
	EXPECT_EQ((std::vector<uint8_t>{ 0x0D, 0xF0, 0xFE, 0xCA }), c[0].data);
	EXPECT_EQ(24u, c[1].bytes);
	EXPECT_EQ(0x0800, c[1].id);
	EXPECT_EQ(12, c[1].length);
	EXPECT_EQ(4, c[1].count);
	EXPECT_EQ((uint16_t)(c[0].request + 1), c[1].request);
	const uint8_t prefix[4] = { 0x55, 0x33, 0x56, 0x43 };
	for (const usbsim_event &e : v.cam->events(usbsim_event::BULKOUT))
		EXPECT_EQ(0, memcmp(prefix, e.data.data(), 4));
	// Both acknowledges are read as 16 bytes: 12 + 4 data, and a write's.
	auto acks = v.cam->events(usbsim_event::URBIN);
	ASSERT_EQ(2u, acks.size());
	EXPECT_EQ(16u, acks[0].c);
	EXPECT_EQ(16u, acks[1].c);
}

TEST_F(Control, RequestIdsWrapAt65536)
{
	vision_grabber v("C02");
	grabiidc2::set_requestcounter(65535);
	uint32_t value = 0;
	ASSERT_EQ(1, v.g->iidc2_getregister(0x01CC, &value, 4, -1, 1));
	ASSERT_EQ(1, v.g->iidc2_getregister(0x01CC, &value, 4, -1, 1));
	auto c = commands(*v.cam);
	ASSERT_EQ(2u, c.size());
	EXPECT_EQ(65535, c[0].request);
	EXPECT_EQ(0, c[1].request);
}

TEST_F(Control, ThreeFailuresResetTheControlEndpointsOnceAndTheDeviceTwice)
{
	vision_grabber v("C03");
	ASSERT_EQ(1, v.g->initialize(""));
	v.cam->clear_events();
	v.cam->lose_acks(3);
	uint32_t value = 0;
	EXPECT_EQ(FAILREAD, v.g->iidc2_getregister(0x40, &value, 4, 50, 0));
	EXPECT_EQ(3u, commands(*v.cam).size());
	std::vector<int> eps;
	for (const usbsim_event &e : v.cam->events(usbsim_event::RESETEP))
		eps.push_back(e.a);
	EXPECT_EQ((std::vector<int>{ 0x81, 0x01 }), eps);
	EXPECT_EQ(2u, v.cam->events(usbsim_event::RESET).size());
	EXPECT_EQ(0u, v.g->get_devicestate());
	// The camera was found again each time: the channel works.
	EXPECT_EQ(1, v.g->iidc2_getregister(0x40, &value, 4, -1, 0));
}

TEST_F(Control, FailedDeviceResetLosesTheDeviceForGood)
{
	vision_grabber v("C04");
	ASSERT_EQ(1, v.g->initialize(""));
	v.cam->lose_acks(1000);
	v.cam->lose_on_reset(true);
	uint32_t value = 0;
	EXPECT_EQ(FAILREAD, v.g->iidc2_getregister(0x40, &value, 4, 50, 0));
	EXPECT_EQ((uint32_t)grabiidc2::DEVICESTATE_LOST, v.g->get_devicestate());
	v.cam->clear_events();
	EXPECT_EQ(FAILREAD, v.g->iidc2_getregister(0x40, &value, 4, 50, 0));
	EXPECT_EQ(FAILWRITE, v.g->iidc2_setregister(0x40, &value, 4, 50, 0));
	int alive = 0;
	EXPECT_EQ(1, v.g->get_systemalive(alive));
	EXPECT_EQ(1, alive);
	EXPECT_TRUE(v.cam->events(usbsim_event::BULKOUT).empty());
}

TEST_F(Control, TemperatureStatusSucceedsButStopsStreamingAndTheAliveCheck)
{
	vision_grabber v("C05");
	ASSERT_EQ(1, v.g->initialize(""));
	v.g->get_streamingthread()->create();
	v.cam->ack_status(0x4010);
	uint32_t value = 1;
	EXPECT_EQ(1, v.g->iidc2_setregister(0x40, &value, 4, -1, 0));
	EXPECT_EQ((uint32_t)grabiidc2::DEVICESTATE_TEMPERATURE, v.g->get_devicestate());
	EXPECT_EQ(1, v.g->get_streamingthread()->stopflag().load());
	EXPECT_EQ(1, v.g->get_streamingthread()->wait_aborted(10000));
	int alive = 0;
	EXPECT_EQ((int32_t)0x80000304, v.g->get_systemalive(alive));
	EXPECT_EQ(0, alive);
}

TEST_F(Control, RefusedAcknowledgesFailWithoutRecovery)
{
	struct row
	{
		const char *name;
		uint16_t status;
		int shortby;
	} const rows[] = {
		{ "two data bytes short", 0, 2 },
		{ "header only", 0, 4 },
		{ "invalid address", 0x8003, 0 },
		{ "busy", 0x8007, 0 },
	};
	vision_grabber v("C06");
	ASSERT_EQ(1, v.g->initialize(""));
	for (const row &r : rows) {
		v.cam->clear_events();
		if (r.status)
			v.cam->ack_status(r.status);
		if (r.shortby)
			v.cam->short_acks(r.shortby);
		uint32_t value = 0x55AA55AA;
		EXPECT_EQ(FAILREAD, v.g->iidc2_getregister(0x40, &value, 4, -1, 0)) << r.name;
		EXPECT_EQ(0x55AA55AAu, value) << r.name;
		EXPECT_EQ(1u, commands(*v.cam).size()) << r.name;
		EXPECT_TRUE(v.cam->events(usbsim_event::RESETEP).empty()) << r.name;
		EXPECT_TRUE(v.cam->events(usbsim_event::RESET).empty()) << r.name;
	}
	v.cam->ack_status(0x8004);
	uint32_t value = 1;
	EXPECT_EQ(FAILWRITE, v.g->iidc2_setregister(0x40, &value, 4, -1, 0));
}

TEST_F(Control, LengthsTheGencpFieldsCannotCarryAreRefused)
{
	vision_grabber v("C07");
	ASSERT_EQ(1, v.g->initialize(""));
	v.cam->clear_events();
	std::vector<uint32_t> big(0x10000);
	EXPECT_EQ(INVALIDPARAM, v.g->iidc2_getregister(0x40, big.data(), 0x10000, -1, 0));
	EXPECT_EQ(INVALIDPARAM, v.g->iidc2_setregister(0x40, big.data(), 0xFFF8, -1, 0));
	// An old-interface block whose word count times 4 leaves 16 bits.
	uint8_t block[40] = {};
	int32_t size = 40, id = (int32_t)0x801081A2;
	uint32_t count = 0x4000;
	uint32_t *pointer = big.data();
	memcpy(block, &size, 4);
	memcpy(block + 4, &id, 4);
	memcpy(block + 24, &count, 4);
	memcpy(block + 32, &pointer, sizeof pointer);
	EXPECT_EQ(INVALIDPARAM, v.g->_setgetparam(block, 40, 2));
	count = 0x40000001;  // times 4 wraps to 4 in 32 bits
	memcpy(block + 24, &count, 4);
	EXPECT_EQ(INVALIDPARAM, v.g->_setgetparam(block, 40, 2));
	EXPECT_TRUE(commands(*v.cam).empty());
	// The largest lengths that fit still go.
	EXPECT_EQ(1, v.g->iidc2_getregister(0x40, big.data(), 0xFFFC, -1, 0));
}

// The longest transfers the 16-bit GenCP lengths carry are taken whole and
// come back byte for byte; one byte (or word) more is refused before
// anything is sent. The simulated camera takes each USB transfer of libusb
// (16 KiB at most) as one command, so it names commands shorter than that:
// the longest write goes in pieces, the longest read in one command.
TEST_F(Control, LongestTransfersTheGencpFieldsCarryGoWhole)
{
	u3vcam_config config;
	config.maxcommand = 20 + 0x3FE0;
	vision_grabber v("C26", config);
	ASSERT_EQ(1, v.g->initialize(""));
	// Plain memory of the camera, below its register space.
	const uint64_t address = 0x80000;
	std::vector<uint32_t> out(0x4000), in(0x4000);
	for (size_t i = 0; i < out.size(); i++)
		out[i] = (uint32_t)(i * 0x01010101u + 0x5A);
	struct row
	{
		bool write;
		uint32_t bytes;
		bool taken;
	} const rows[] = {
		{ true, 0xFFF7, true },
		{ true, 0xFFF8, false },
		{ false, 0xFFFF, true },
		{ false, 0x10000, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE((r.write ? "write " : "read ") + std::to_string(r.bytes));
		v.cam->clear_events();
		std::fill(in.begin(), in.end(), 0u);
		if (!r.write) {
			// The camera holds the words to read back at every address.
			ASSERT_EQ(1, v.g->iidc2_setregister(address, out.data(), 0xFFF0, -1, 1));
			ASSERT_EQ(1, v.g->iidc2_setregister(address + 0xFFF0, &out[0x3FFC], 16, -1, 1));
		}
		v.cam->clear_events();
		const int got = r.write ? v.g->iidc2_setregister(address, out.data(), r.bytes, -1, 1)
					: v.g->iidc2_getregister(address, in.data(), r.bytes, -1, 1);
		auto c = commands(*v.cam);
		if (!r.taken) {
			EXPECT_EQ(INVALIDPARAM, got);
			EXPECT_TRUE(c.empty());
			continue;
		}
		EXPECT_EQ(1, got);
		if (r.write) {
			std::vector<uint8_t> sent;
			for (const gencp &g : c) {
				EXPECT_EQ(address + sent.size(), g.address);
				sent.insert(sent.end(), g.data.begin(), g.data.end());
			}
			ASSERT_EQ(r.bytes, sent.size());
			EXPECT_EQ(0, memcmp(out.data(), sent.data(), r.bytes));
		} else {
			ASSERT_EQ(1u, c.size());
			EXPECT_EQ(0xFFFF, c[0].count);
			// Every byte asked, and none beyond it.
			EXPECT_EQ(0, memcmp(out.data(), in.data(), 0xFFFF));
			EXPECT_EQ(0u, in[0x3FFF] >> 24);
		}
	}
	// The old interface's blocks: the largest word counts that fit are
	// taken, one more is refused.
	auto block = [&](int32_t id, uint32_t quadlet, uint32_t *pointer) {
		return old_block(id, address, quadlet, pointer);
	};
	auto w = block(0x40108161, 0x3FFD, out.data());
	EXPECT_EQ(1, v.g->_setgetparam(w.data(), 40, 1));
	auto r = block((int32_t)0x801081A2, 0x3FFF, in.data());
	EXPECT_EQ(1, v.g->_setgetparam(r.data(), 40, 2));
	EXPECT_EQ(0, memcmp(out.data(), in.data(), 0x3FFD * 4));
	v.cam->clear_events();
	auto w2 = block(0x40108161, 0x3FFE, out.data());
	EXPECT_EQ(INVALIDPARAM, v.g->_setgetparam(w2.data(), 40, 1));
	EXPECT_TRUE(commands(*v.cam).empty());
}

TEST_F(Control, BootstrapDecidesWhetherTheGrabberServes)
{
	struct row
	{
		const char *name;
		uint64_t capability;
		uint64_t base;
		uint16_t abrmstatus;
		int result;
	} const rows[] = {
		{ "IIDC2 available", 0x5, 0x100000, 0, 1 },
		{ "no IIDC2 bit", 0x1, 0x100000, 0, 0 },
		{ "IIDC2 base 0", 0x5, 0, 0, 0 },
		{ "ABRM unreadable", 0x5, 0x100000, 0x8003, 0 },
	};
	for (const row &r : rows) {
		u3vcam_config c;
		c.capability = r.capability;
		c.iidc2base = r.base;
		vision_grabber v(std::string("B") + r.name, c);
		if (r.abrmstatus)
			v.cam->ack_status_at(0x01CC, r.abrmstatus);
		EXPECT_EQ(r.result, v.g->initialize("")) << r.name;
	}
}

TEST_F(Control, RegisterAddressesAddTheBaseUnlessAbsolute)
{
	vision_grabber none("C08");  // set up, not initialised: no base yet
	uint32_t value = 0;
	none.g->iidc2_getregister(0x10, &value, 4, -1, 0);
	vision_grabber v("C09");
	ASSERT_EQ(1, v.g->initialize(""));
	const uint64_t base = v.g->get_iidc2base();
	v.cam->clear_events();
	v.g->iidc2_getregister(0x100000010ull, &value, 4, -1, 0);
	v.g->iidc2_getregister(0xFFFFF0100000ull, &value, 4, -1, 1);
	auto c = commands(*v.cam);
	ASSERT_EQ(2u, c.size());
	EXPECT_EQ(base + 0x10, c[0].address);
	EXPECT_EQ(0xFFFFF0100000ull, c[1].address);
	auto n = commands(*none.cam);
	ASSERT_EQ(1u, n.size());
	EXPECT_EQ(0u, n[0].address);
}

// A grabber whose alive check reads the test's clock, which stands still
// until the test moves it.
class clocked_grabber : public grabiidc2
{
public:
	std::atomic<uint64_t> now{ qMisc::tickcount64() };

protected:
	uint64_t alive_tick() override { return now.load(); }
};

TEST_F(Control, AliveProbeAtMostOncePerSecondAndNeverWhileBusy)
{
	u3vcam_config c;
	c.transfermode = 1u << 29;  // no-wait streaming: the thread polls nothing
	clocked_grabber *clock = new clocked_grabber;
	vision_grabber v("C10", c, "K1369-23B", 0, clock);
	ASSERT_EQ(1, v.g->initialize(""));
	ASSERT_EQ(1, v.g->is_nowait());
	v.cam->clear_events();
	int alive = 0;
	EXPECT_EQ(1, v.g->get_systemalive(alive));
	EXPECT_EQ(2, alive);
	EXPECT_EQ(1, commands_at(*v.cam, grabiidc2::REG_FRAMEBUFFERSTATUS));
	// Within the second after a probe the state is the one it read.
	clock->now += 1000;
	EXPECT_EQ(1, v.g->get_systemalive(alive));
	EXPECT_EQ(2, alive);
	EXPECT_EQ(1, commands_at(*v.cam, grabiidc2::REG_FRAMEBUFFERSTATUS));
	clock->now += 1;
	EXPECT_EQ(1, v.g->get_systemalive(alive));
	EXPECT_EQ(2, commands_at(*v.cam, grabiidc2::REG_FRAMEBUFFERSTATUS));
	// The tick wraps after 49.7 days: the second is measured across it.
	clock->now = 0xFFFFFF00u;
	EXPECT_EQ(1, v.g->get_systemalive(alive));
	EXPECT_EQ(3, commands_at(*v.cam, grabiidc2::REG_FRAMEBUFFERSTATUS));
	clock->now += 0x200;
	EXPECT_EQ(1, v.g->get_systemalive(alive));
	EXPECT_EQ(3, commands_at(*v.cam, grabiidc2::REG_FRAMEBUFFERSTATUS));
	clock->now += 1000;
	EXPECT_EQ(1, v.g->get_systemalive(alive));
	EXPECT_EQ(4, commands_at(*v.cam, grabiidc2::REG_FRAMEBUFFERSTATUS));

	// Busy capturing: no probe.
	v.g->set_streamtype(streamtype((streamtype_value)16));
	v.g->open();
	GRABAREA area = {};
	area.width = 64;
	area.height = 8;
	ASSERT_EQ(1, v.g->allocbuffer(area, 3, nullptr));
	ASSERT_EQ(1, v.g->captureex(0));
	ASSERT_EQ(1, v.g->is_busy());
	clock->now += 5000;
	v.cam->clear_events();
	EXPECT_EQ(1, v.g->get_systemalive(alive));
	EXPECT_EQ(0, commands_at(*v.cam, grabiidc2::REG_FRAMEBUFFERSTATUS));
	v.g->idle();
	v.g->wait_idle();
	v.g->close(1);
}

// The alive probe made again at any age of the last (more than 1000 ms), and
// across the 32-bit wrap.
TEST_F(Control, AnAliveProbeOfAnyAgeIsMadeAgain)
{
	u3vcam_config c;
	c.transfermode = 1u << 29;
	clocked_grabber *clock = new clocked_grabber;
	vision_grabber v("C10", c, "K1369-23B", 0, clock);
	ASSERT_EQ(1, v.g->initialize(""));
	int alive = 0;
	auto asked = [&](uint64_t at) {
		v.cam->clear_events();
		clock->now = at;
		EXPECT_EQ(1, v.g->get_systemalive(alive));
		return commands_at(*v.cam, grabiidc2::REG_FRAMEBUFFERSTATUS);
	};
	// The clock going back makes a probe fresh.
	zelotest::expect_asked_again_after_any_age(asked, [&](uint64_t at) { asked(at - 100000); }, 1000);
}

TEST_F(Control, OldInterfaceRegisterBlocks)
{
	vision_grabber v("C11");
	ASSERT_EQ(1, v.g->initialize(""));
	const uint64_t address = v.g->get_iidc2base() + 0x80;
	auto block = [&](int32_t id, uint32_t quadlet, uint32_t *pointer) {
		return old_block(id, address, quadlet, pointer);
	};
	auto w = block(0x40108161, 0x12345678, nullptr);
	EXPECT_EQ(1, v.g->_setgetparam(w.data(), 40, 1));
	auto r = block((int32_t)0x801081A2, 0, nullptr);
	EXPECT_EQ(1, v.g->_setgetparam(r.data(), 40, 2));
	uint32_t got = 0;
	int32_t flag = 0;
	memcpy(&got, r.data() + 24, 4);
	memcpy(&flag, r.data() + 12, 4);
	EXPECT_EQ(0x12345678u, got);
	EXPECT_EQ(1, flag);
	uint32_t words[2] = { 0xAAAA0001, 0xBBBB0002 };
	auto w2 = block(0x40108161, 2, words);
	EXPECT_EQ(1, v.g->_setgetparam(w2.data(), 40, 1));
	uint32_t back[2] = {};
	auto r2 = block((int32_t)0x801081A2, 2, back);
	EXPECT_EQ(1, v.g->_setgetparam(r2.data(), 40, 2));
	EXPECT_EQ(0xAAAA0001u, back[0]);
	EXPECT_EQ(0xBBBB0002u, back[1]);

	struct bad
	{
		const char *name;
		int32_t id;
		int kind;
		int bytes;
		int32_t size;
	} const bads[] = {
		{ "write with the read kind", 0x40108161, 2, 40, 40 },
		{ "read with the write kind", (int32_t)0x801081A2, 1, 40, 40 },
		{ "other id", 0x40108162, 1, 40, 40 },
		{ "short block bytes", 0x40108161, 1, 39, 40 },
		{ "short structure size", 0x40108161, 1, 40, 39 },
	};
	for (const bad &b : bads) {
		auto x = block(b.id, 1, nullptr);
		memcpy(x.data(), &b.size, 4);
		EXPECT_EQ(INVALIDPARAM, v.g->_setgetparam(x.data(), b.bytes, b.kind)) << b.name;
	}
	v.cam->ack_status(0x8003);
	auto f = block((int32_t)0x801081A2, 0, nullptr);
	EXPECT_EQ(INVALIDPARAM, v.g->_setgetparam(f.data(), 40, 2));
}

TEST_F(Control, IdentificationStrings)
{
	snprintf(g_cbDriverVersion, sizeof g_cbDriverVersion, "%s", "1.2.6.0");
	struct row
	{
		uint16_t bcddevice;
		int id;
		const char *text;
	} const rows[] = {
		{ 0x0123, 0x04000105, "0.12.C" }, { 0x0120, 0x04000105, "0.12" },
		{ 0x012F, 0x04000105, "0.12.R" }, { 0x0120, 0x04000101, "USB3" },
		{ 0x0120, 0x04000001, "USB3" },   { 0x0120, 0x04000103, "Tarnoweli" },
		{ 0x0120, 0x04000102, "S/N: ID1" }, { 0x0120, 0x04000104, "K1369-23B" },
		{ 0x0120, 0x04000106, "1.2.6.0" },
	};
	for (const row &r : rows) {
		usbsim_spec s = vision("ID1");
		s.bcddevice = r.bcddevice;
		auto cam = std::make_unique<u3vcam>(s);
		cam->plug();
		bool found = false;
		tagLIBUSBINFO rec = take("ID1", found);
		ASSERT_TRUE(found);
		grabiidc2 g;
		g.setup(rec);
		char text[64] = "x";
		const int n = g.getstring(r.id, text, sizeof text);
		EXPECT_STREQ(r.text, text) << std::hex << r.id;
		EXPECT_EQ((int)strlen(r.text) + 1, n);
	}
	usbsim_spec two = vision("ID2");
	two.bcdusb = 0x0210;
	u3vcam cam(two);
	cam.plug();
	bool found = false;
	grabiidc2 g;
	g.setup(take("ID2", found));
	char text[8];
	g.getstring(0x04000101, text, sizeof text);
	EXPECT_STREQ("USB2", text);
	EXPECT_EQ(3, g.getstring(0x04000103, text, 3));
	EXPECT_STREQ("Ta", text);
}

TEST_F(Control, OperationsNotServed)
{
	vision_grabber v("C12");
	ASSERT_EQ(1, v.g->initialize(""));
	uint32_t value = 0;
	EXPECT_EQ((int32_t)0x80000F03, v.g->iidc_regread(0x600, value));
	EXPECT_EQ((int32_t)0x80000F03, v.g->iidc_regwrite(0x600, 1));
	GRABAREA area = {};
	EXPECT_EQ((int32_t)0x80000F02, v.g->inquiry_grabarea(area));
	EXPECT_EQ((int32_t)0x80000F02, v.g->firetrigger(0));
	EXPECT_EQ(1, v.g->set_interfacetrigger(1));
	EXPECT_EQ((int32_t)0x80000F03, v.g->settimeoutcomm(100));
	EXPECT_EQ(0, v.g->is_support_devicereset());
	EXPECT_EQ(18, v.g->get_cameratype());

	struct row
	{
		int32_t id;
		int32_t attribute;
		int need;
	} const rows[] = {
		{ 0x1C11, 0x2007023, 16 }, { 0x1C11, 0x2007043, 16 }, { 0x1C11, 0x2007163, 12 },
		{ 0x1C12, 0x2007012, 40 }, { 0x1C12, 0x2007023, 16 }, { 0x1C12, 0x2007032, 28 },
		{ 0x1C12, 0x2007043, 16 }, { 0x1C12, 0x2007163, 12 },
	};
	uint8_t record[64] = {};
	for (const row &r : rows) {
		_grabmsg_indexblock m = { 32, r.id, r.attribute, 0, record, r.need, 0 };
		EXPECT_EQ((int32_t)0x80000F03, v.g->dispatch((_grabmsg *)&m)) << std::hex << r.attribute;
		m.bytes = r.need - 1;
		EXPECT_EQ((int32_t)0x80000F81, v.g->dispatch((_grabmsg *)&m)) << std::hex << r.attribute;
	}
}

} // namespace

namespace {

// Acknowledges that are not yet the answer: a pending acknowledge names the
// time to wait for the real one. The register's value arrives, with one
// command and no recovery. (Acknowledges of other requests: u3v_standard.)
TEST_F(Control, PendingAcknowledgesAreWaitedOut)
{
	struct fault
	{
		const char *serial;
		int pending;
	} faults[] = { { "C20", 1 }, { "C21", 3 } };
	for (const fault &f : faults) {
		vision_grabber v(f.serial);
		ASSERT_EQ(1, v.g->initialize("")) << f.serial;
		v.cam->set_register(0x5000, 0x12345678);
		v.cam->clear_events();
		v.cam->pending_acks(f.pending, 200);
		uint32_t value = 0;
		uint16_t status = 0xFFFF;
		ASSERT_EQ(1, v.g->u3v_read_packet(0x5000, &value, 4, &status, -1, 0)) << f.serial;
		EXPECT_EQ(0x12345678u, value) << f.serial;
		EXPECT_EQ(0, status) << f.serial;
		EXPECT_EQ(1u, commands(*v.cam).size()) << f.serial;
		EXPECT_TRUE(v.cam->events(usbsim_event::RESETEP).empty()) << f.serial;
		// A write the same way.
		v.cam->pending_acks(f.pending, 200);
		value = 0xA5A5A5A5;
		ASSERT_EQ(1, v.g->u3v_write_packet(0x5000, &value, 4, &status, -1, 0)) << f.serial;
		value = 0;
		ASSERT_EQ(1, v.g->u3v_read_packet(0x5000, &value, 4, &status, -1, 0)) << f.serial;
		EXPECT_EQ(0xA5A5A5A5u, value) << f.serial;
	}
}

// Transfers longer than the camera's command or acknowledge limit go in
// pieces that each fit, and the bytes arrive whole.
TEST_F(Control, TransfersBeyondTheCameraLimitsAreSplit)
{
	u3vcam_config c;
	c.maxcommand = 20 + 32;
	c.maxack = 12 + 64;
	vision_grabber v("C24", c);
	ASSERT_EQ(1, v.g->initialize(""));
	std::vector<uint8_t> out(100), in(100, 0);
	for (size_t i = 0; i < out.size(); i++)
		out[i] = (uint8_t)(i * 7 + 1);
	v.cam->clear_events();
	ASSERT_EQ(1, v.g->u3v_write_packet(0x6000, out.data(), 100, nullptr, -1, 0));
	ASSERT_EQ(1, v.g->u3v_read_packet(0x6000, in.data(), 100, nullptr, -1, 0));
	EXPECT_EQ(out, in);
	std::vector<std::pair<uint64_t, size_t>> writes, reads;
	for (const gencp &g : commands(*v.cam)) {
		EXPECT_LE(g.bytes, c.maxcommand);
		if (g.id == 0x0802)
			writes.emplace_back(g.address, g.data.size());
		else
			reads.emplace_back(g.address, g.count);
	}
	EXPECT_EQ((std::vector<std::pair<uint64_t, size_t>>{ { 0x6000, 32 }, { 0x6020, 32 }, { 0x6040, 32 }, { 0x6060, 4 } }),
		  writes);
	EXPECT_EQ((std::vector<std::pair<uint64_t, size_t>>{ { 0x6000, 64 }, { 0x6040, 36 } }), reads);
}

// A standard camera answers an address it does not have as invalid: the
// read fails with that status and without recovery.
TEST_F(Control, InvalidAddressIsARefusal)
{
	vision_grabber v("C25");
	ASSERT_EQ(1, v.g->initialize(""));
	v.cam->clear_events();
	uint32_t value = 0;
	uint16_t status = 0;
	EXPECT_EQ(0, v.g->u3v_read_packet(0x7FFF0000, &value, 4, &status, -1, 0));
	EXPECT_EQ(0x8003, status);
	EXPECT_EQ(1u, commands(*v.cam).size());
}

} // namespace
