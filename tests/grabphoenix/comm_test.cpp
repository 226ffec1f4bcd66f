// The Phoenix grabber's serial line to a simulated Camera Link camera and
// its CoaXPress register port to the bootstrap and a simulated IIDC2
// camera: line speeds, replies in pieces, too long or missing, the register
// words' byte order and the text passed as it is, status mapping, packet
// splitting, short writes, the recovery protection and the connection reset.
#include "phxtest.h"

#include <functional>
#include <string>

#include "iidc2sim.h"
#include "testclock.h"

using namespace phxtest;

namespace {

class Serial : public PhoenixTest
{
protected:
	grabber_phoenix *cl(const std::string &keys = std::string())
	{
		const std::string camera = "camera.model K1-TEST\nserial.cmd.0 ?X%0D\nserial.ans.0 OK%0DXY\n"
					   "serial.cmd.1 ?LONG%0D\nserial.ans.1 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ%0D\n"
					   "serial.cmd.2 ?NOCR%0D\nserial.ans.2 ABC\n";
		EXPECT_EQ(start(clboard(1, "AS-PHX-D24CL-PE1").channel(1, camera + keys).text), 1);
		grabber_phoenix *g = grabber(0);
		EXPECT_EQ(g->open(), 1);
		return g;
	}
};

TEST_F(Serial, LineSpeeds)
{
	grabber_phoenix *g = cl();
	const struct {
		const char *text;
		int32_t result;
		uint32_t speed;
	} cases[] = {
		{ "384,n,8,1", 1, 38400 },
		{ "19200", 1, 19200 },
		{ "96,n,8,1", 1, 9600 },
		{ "n,8", (int32_t)0x80000808, 9600 },
		{ "", (int32_t)0x80000808, 9600 },
		// No speed is negative or zero; hundreds of a negative number
		// would not even be a number.
		{ "-30000000,n,8,1", (int32_t)0x80000808, 9600 },
		{ "-96,n,8,1", (int32_t)0x80000808, 9600 },
		{ "0", (int32_t)0x80000808, 9600 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(g->setupcomm(c.text), c.result) << c.text;
		EXPECT_EQ(param(PHX_COMMS_SPEED), c.speed) << c.text;
	}
	EXPECT_EQ(g->setupcomm(nullptr), (int32_t)0x80000808);
	// A speed the channel refuses.
	phxsim_fault(1, 1, PHXSIM_FAULT_SET, PHX_COMMS_SPEED, -2, 1);
	EXPECT_EQ(g->setupcomm("115200"), (int32_t)0x80000808);
}

TEST_F(Serial, Replies)
{
	grabber_phoenix *g = cl();
	char reply[16];
	memset(reply, '#', sizeof(reply));

	// Up to the carriage return of one piece; the rest is not the reply.
	EXPECT_EQ(g->sendrecvcomm("?X\r", reply, sizeof(reply)), 3);
	EXPECT_STREQ(reply, "OK\r");

	// No reply within the time-out: 0, the reply untouched.
	memset(reply, '#', sizeof(reply));
	const uint32_t before = clock.now;
	EXPECT_EQ(g->sendrecvcomm("?NONE\r", reply, sizeof(reply)), 0);
	EXPECT_EQ(reply[0], '#');
	EXPECT_GE(clock.now - before, 1000u);

	// Too long: cut at the buffer and terminated.
	EXPECT_EQ(g->sendrecvcomm("?LONG\r", reply, sizeof(reply)), 15);
	EXPECT_STREQ(reply, "0123456789ABCDE");

	// No carriage return: what came before the time-out.
	g->cancel_recvcomm();
	EXPECT_EQ(g->sendrecvcomm("?NOCR\r", reply, sizeof(reply)), 3);
	EXPECT_STREQ(reply, "ABC");

	EXPECT_EQ(g->sendrecvcomm("?X\r", reply, 1), (int32_t)0x80000808);
	EXPECT_EQ(g->recvcomm(reply, 1), (int32_t)0x80000808);
	char sent[64] = "";
	phxsim_serial_transmitted(1, 1, sent, sizeof(sent));
	EXPECT_EQ(std::string(sent).substr(0, 9), "?X\r?NONE\r");
}

TEST_F(Serial, RepliesInPiecesAndStaleBytes)
{
	grabber_phoenix *g = cl("serial.pieces 1\n");
	char reply[16];
	EXPECT_EQ(g->sendrecvcomm("?CAI T\r", reply, sizeof(reply)), 14);
	EXPECT_STREQ(reply, "CAI T K1-TEST\r");
	// Bytes that wait from before are drained before the command goes.
	phxsim_serial_push(1, 1, "stale\r", 6);
	EXPECT_EQ(g->sendrecvcomm("?X\r", reply, sizeof(reply)), 3);
	EXPECT_STREQ(reply, "OK\r");
}

// Each serial call carries its own time-out: 500 ms to transmit, 10 ms to
// receive (also while the line is drained before a command), 1 ms when the
// bytes that wait are cleared once.
TEST_F(Serial, TimeOutsOfEachSerialCall)
{
	grabber_phoenix *g = cl();
	char reply[16];
	const struct {
		const char *what;
		const char *waiting; // bytes the camera sent before
		std::function<void()> call;
		std::vector<std::string> served; // "Transmit ms", "Receive ms"
	} cases[] = {
		{ "exchange", nullptr, [&] { EXPECT_EQ(g->sendrecvcomm("?X\r", reply, sizeof(reply)), 3); },
		  { "Receive 10", "Transmit 500", "Receive 10" } },
		{ "drain", "stale\r", [&] { EXPECT_EQ(g->cancel_recvcomm(), 1); }, { "Receive 10", "Receive 10" } },
		{ "clear", "stale\r", [&] { g->clear_phxcomm(); }, { "Receive 1" } },
		{ "clear, nothing waiting", nullptr, [&] { g->clear_phxcomm(); }, {} },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		if (c.waiting) {
			ASSERT_EQ(phxsim_serial_push(1, 1, c.waiting, (int)strlen(c.waiting)), 1);
		}
		phxsim_clear_calls();
		c.call();
		std::vector<std::string> served;
		for (const phxsim_call &k : calls()) {
			if (strncmp(k.function, "Comms", 5) == 0)
				served.push_back(std::string(k.function + 5) + " " + std::to_string(k.what));
		}
		EXPECT_EQ(served, c.served);
		g->cancel_recvcomm();
	}
}

TEST_F(Serial, NoSerialLineOnCoaXPress)
{
	boardtext b = cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B);
	ASSERT_EQ(start(b.channel(1, cxpchannel(1)).text), 1);
	char reply[16] = "";
	EXPECT_EQ(grabber(0)->sendrecvcomm("?CAI T\r", reply, sizeof(reply)), (int32_t)0x83001003);
	EXPECT_EQ(grabber(0)->recvcomm(reply, sizeof(reply)), 0);
}

class Registers : public PhoenixTest
{
protected:
	grabber_phoenix *cxp(const std::string &keys = std::string())
	{
		const std::string camera = std::string("cxp.iidc2 k30910-52u.cam\n") + keys;
		boardtext b = cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B);
		EXPECT_EQ(start(b.channel(1, cxpchannel(1, camera)).text), 1);
		EXPECT_TRUE(model.load(std::string(IIDC2SIM_CAMERAS) + "/k30910-52u.cam"));
		return grabber(0);
	}
	uint32_t offset_of(const char *name) { return (uint32_t)(model.address_of(name) - model.get_registerbase()); }

	iidc2sim model;
};

TEST_F(Registers, IIDC2WordsAndTexts)
{
	grabber_phoenix *g = cxp();
	ASSERT_EQ(g->get_channel()->get_cxpbootstrap_iidc2address(), 0x10000000u);
	const uint32_t size = offset_of("IMAGE SIZE");
	ASSERT_NE(size, 0u);
	uint32_t words[8] = {};
	ASSERT_EQ(g->iidc2_getregister(size, words, sizeof(words), 0, 0), 1);
	for (int i = 0; i < 8; i++) {
		uint32_t v = 0;
		ASSERT_EQ(phxsim_peek(1, 1, 0x10000000u + size + 4 * i, &v), 1);
		EXPECT_EQ(words[i], v) << i;
	}

	// Texts pass as they are; read as values their words turn around.
	uint32_t text[16] = {};
	const uint32_t vendor = offset_of("DEVICE VENDOR NAME");
	ASSERT_EQ(g->iidc2_getregister(vendor, text, sizeof(text), 0, (int)0x91000000), 1);
	const uint8_t *hit = static_cast<const uint8_t *>(memmem(text, sizeof(text), "Tarnoweli", 9));
	ASSERT_NE(hit, nullptr);
	const uint32_t data = (uint32_t)(hit - reinterpret_cast<const uint8_t *>(text));
	ASSERT_EQ(g->iidc2_getregister(vendor, text, sizeof(text), 0, 0), 1);
	EXPECT_EQ(memmem(text, sizeof(text), "Tarnoweli", 9), nullptr);

	// A text written reads back the same (the user id has the vendor name's
	// layout).
	const uint32_t user = offset_of("DEVICE USER ID");
	uint32_t name[4];
	memcpy(name, "OWNER-01\0\0\0\0\0\0\0\0", 16);
	ASSERT_EQ(g->iidc2_setregister(user + data, name, 16, 0, (int)0x91000000), 1);
	uint32_t back[4] = {};
	ASSERT_EQ(g->iidc2_getregister(user + data, back, 16, 0, (int)0x91000000), 1);
	EXPECT_EQ(memcmp(back, name, 16), 0);
}

// A grabber closed for good and opened again opens its channel again and
// reads the camera's bootstrap anew: the IIDC2 registers are the camera's,
// not the bootstrap's at the same offsets. A camera no longer found makes
// the open fail.
TEST_F(Registers, ReopenedChannelReadsTheBootstrapAgain)
{
	grabber_phoenix *g = cxp();
	const uint32_t size = offset_of("IMAGE SIZE");
	ASSERT_NE(size, 0u);
	uint32_t camera = 0;
	ASSERT_EQ(phxsim_peek(1, 1, 0x10000000u + size, &camera), 1);
	for (int round = 0; round < 2; round++) {
		SCOPED_TRACE(round);
		ASSERT_EQ(g->open(), 1);
		EXPECT_EQ(g->get_channel()->get_cxpbootstrap_iidc2address(), 0x10000000u);
		uint32_t v = 0;
		ASSERT_EQ(g->iidc2_getregister(size, &v, 4, 0, 0), 1);
		EXPECT_EQ(v, camera);
		char model[40] = "";
		g->getstring(0x4000104, model, sizeof(model));
		EXPECT_STREQ(model, "C-TEST");
		g->close(1);
	}
	phxsim_set_param(1, 1, PHX_CXP_INFO, 0);
	EXPECT_EQ(g->open(), (int32_t)0x80000F01);
	EXPECT_EQ(g->get_open_state(), 0);
	EXPECT_EQ(g->get_channel()->is_opened(), 0);
}

TEST_F(Registers, RawAddressesAndStatuses)
{
	grabber_phoenix *g = cxp();
	// Bit 0 of the flags: the address as it is, here the bootstrap's user id.
	uint32_t text[4];
	memcpy(text, "STATION-7\0\0\0\0\0\0\0", 16);
	phxsim_clear_calls();
	ASSERT_EQ(g->iidc2_setregister(0x20C0, text, 16, 0, (int)0x91000001), 1);
	const std::vector<phxsim_call> w = calls("ControlWrite");
	ASSERT_EQ(w.size(), 1u);
	EXPECT_EQ(w[0].what, 0x20C0u);
	uint32_t back[4] = {};
	ASSERT_EQ(g->iidc2_getregister(0x20C0, back, 16, 0, (int)0x91000001), 1);
	EXPECT_EQ(memcmp(back, text, 16), 0);
	// Time-outs 0 and -1 become -1 and -2.
	EXPECT_NE(std::string(w[0].detail).find("timeout=-1"), std::string::npos);

	const struct {
		int32_t status;
		int32_t result;
	} cases[] = {
		{ 36, (int32_t)0x83002000 },
		{ 50, (int32_t)0x83001002 },
		{ -7, (int32_t)0x83001002 },
	};
	for (const auto &c : cases) {
		uint32_t v = 0;
		phxsim_fault(1, 1, PHXSIM_FAULT_CONTROL_READ, 0x10000100, c.status, 1);
		EXPECT_EQ(g->iidc2_getregister(0x100, &v, 4, -1, 0), c.result) << c.status;
		phxsim_fault(1, 1, PHXSIM_FAULT_CONTROL_WRITE, 0x10000100, c.status, 1);
		EXPECT_EQ(g->iidc2_setregister(0x100, &v, 4, -1, 0), c.result) << c.status;
	}

	// An initial acknowledge time-out counts as written when asked so.
	g->set_ignore_cxp_acktimeout(20);
	phxsim_fault(1, 1, PHXSIM_FAULT_CONTROL_WRITE, 0x20C0, 50, 1);
	const uint32_t before = clock.now;
	EXPECT_EQ(g->iidc2_setregister(0x20C0, text, 4, 0, (int)0x91000001), 1);
	EXPECT_EQ(clock.now - before, 20u);

	// Beyond the 32-bit register port.
	uint32_t v = 0;
	EXPECT_EQ(g->iidc2_getregister(0xFFFFF203003Cull, &v, 4, 0, 1), (int32_t)0x83001002);
}

TEST_F(Registers, TransfersSplitByControlPacketSize)
{
	const struct {
		const char *packet;
		std::vector<uint32_t> counts;
	} cases[] = {
		{ "cxp.controlpacket 4\n", { 4, 2 } },
		{ "cxp.controlpacket 256\n", { 6 } },
		// A camera that gives no packet size: one call.
		{ "cxp.controlpacket 0\n", { 6 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.packet);
		module.reset();
		phxsim_reset();
		boardtext b = cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B);
		ASSERT_EQ(start(b.channel(1, cxpchannel(1, c.packet)).text), 1);
		phxsim_clear_calls();
		char text[8] = {};
		EXPECT_EQ(grabber(0)->iidc2_getregister(0x2000, reinterpret_cast<uint32_t *>(text), 6, 0, (int)0x91000001), 1);
		EXPECT_EQ(std::string(text), "TARNOW");
		std::vector<uint32_t> counts;
		for (const phxsim_call &r : calls("ControlRead"))
			counts.push_back((uint32_t)atoi(r.detail + 6));
		EXPECT_EQ(counts, c.counts);
	}
}

TEST_F(Registers, ShortTransfersAndShortWritesFail)
{
	grabber_phoenix *g = cxp();
	phxsim_clear_calls();
	uint32_t v = 0x12345678;
	// A value write of less than a word writes nothing: not a success.
	EXPECT_EQ(g->iidc2_setregister(0x100, &v, 2, 0, 0), (int32_t)0x83001002);
	EXPECT_TRUE(calls("ControlWrite").empty());
	// A read the port answers with fewer bytes.
	phxsim_fault(1, 1, PHXSIM_FAULT_SHORT, 0x10000000, 2, 1);
	uint32_t words[2] = {};
	EXPECT_EQ(g->iidc2_getregister(0, words, 8, 0, 0), (int32_t)0x83001002);
}

TEST_F(Registers, ProtectionTimeHoldsAccessBack)
{
	grabber_phoenix *g = cxp();
	g->set_protectiontime_for_recovery(500);
	const uint32_t before = clock.now;
	uint32_t v = 0;
	EXPECT_EQ(g->iidc2_getregister(0x2000, &v, 4, 0, 1), 1);
	EXPECT_GE(clock.now - before, 500u);
	EXPECT_LT(clock.now - before, 600u);
	// Once waited out, the next access goes at once.
	const uint32_t after = clock.now;
	EXPECT_EQ(g->iidc2_getregister(0x2000, &v, 4, 0, 1), 1);
	EXPECT_EQ(clock.now, after);
	g->set_protectiontime_for_recovery(0);
}

// A protection time set a second, days, or a whole turn of the 32-bit tick
// before an access holds nothing back (the signed 32-bit difference read one
// 25 days old as 24.7 days ahead and slept that long), from 1000 ms or just
// before the 32-bit wrap; one set just before the wrap holds on past it.
TEST_F(Registers, AProtectionTimeOfAnyAgeHoldsNothingBack)
{
	grabber_phoenix *g = cxp();
	uint32_t v = 0;
	zelotest::each_stamp_and_age("a protection time set", [&](uint64_t stamp, uint64_t age) {
		clock.now = stamp;
		g->set_protectiontime_for_recovery(500);
		clock.now = stamp + age;
		EXPECT_EQ(g->iidc2_getregister(0x2000, &v, 4, 0, 1), 1);
		EXPECT_EQ(stamp + age, clock.now.load());
	});
	clock.now = 0x100000000ull - 300;
	g->set_protectiontime_for_recovery(500);
	clock.now = 0x100000000ull + 100;
	EXPECT_EQ(g->iidc2_getregister(0x2000, &v, 4, 0, 1), 1);
	EXPECT_GE(clock.now.load(), 0x100000000ull + 200);
	EXPECT_LT(clock.now.load(), 0x100000000ull + 300);
	g->set_protectiontime_for_recovery(0);
}

TEST_F(Registers, CrcErrorsAndConnectionResetAtClose)
{
	grabber_phoenix *g = cxp("cxp.crc 3\ncxp.connection 2\ncxp.connectiondefault 1\ncxp.resetreads 2\n");
	EXPECT_EQ(g->is_happen_crcerror(), 1);
	// The enumeration's close already put the camera back to its default.
	uint32_t config = 0;
	ASSERT_EQ(phxsim_peek(1, 1, 0x4014, &config), 1);
	EXPECT_EQ(config, 1u);
	ASSERT_EQ(phxsim_poke(1, 1, 0x4014, 3), 1);
	phxsim_clear_calls();
	const uint32_t before = clock.now;
	module->uninitialize();
	ASSERT_EQ(phxsim_peek(1, 1, 0x4014, &config), 1);
	EXPECT_EQ(config, 1u);
	std::vector<uint32_t> written;
	for (const phxsim_call &c : calls("ControlWrite"))
		written.push_back(c.what);
	EXPECT_EQ(written, std::vector<uint32_t>{ 0x4000 });
	// Two reads failed while the links came back, 100 ms apart.
	EXPECT_EQ(clock.now - before, 200u);
}

} // namespace
