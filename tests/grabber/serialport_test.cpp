// Serial ports over grabbers: the port base, the Phoenix port over our Phoenix
// API stand-in, line reception in pieces and shared port lists.
#include "grabber_commonly.h"

#include <gtest/gtest.h>

#include <string.h>

#include "PHXAPI.h"
#include "phxapi.h"
#include "portphx.h"

namespace {

// Exercises serial ports at two levels: a Phoenix port running on a simulated PHXAPI, and the port
// base and grabber_commonly with no library behind them. The Phoenix cases load the library once
// for the suite and reset the simulator before each test, then use phxsim_ calls to feed input,
// read back what was sent and force failures. Their port comes from new_portphx and is either used
// directly and deleted by the test, or handed to a grabber_commonly by set_port, whose open, send,
// receive and close calls then drive it.
class SerialPort : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		PHXAPI::libraryname = PHXAPI_LIBRARY;
		ASSERT_EQ(api().load(), 1);
	}
	static void TearDownTestSuite() { api().unload(); }
	static PHXAPI &api()
	{
		// Built on first use, after the library name is set, and shared by the whole suite, so the
		// pointer the ports receive outlives them.
		static PHXAPI a;
		return a;
	}
	void SetUp() override { phxsim_reset(); }

	portphx *open_port()
	{
		// Starts at -1 so that the check for 0 proves new_portphx wrote the flags.
		int flags = -1;
		portphx *p = new_portphx(0, "camera.pcf", flags, &api());
		EXPECT_NE(p, nullptr);
		EXPECT_EQ(flags, 0);
		return p;
	}
};

TEST_F(SerialPort, PhoenixSetupSetsTheLineSpeed)
{
	portphx *p = open_port();
	ASSERT_NE(p, nullptr);
	EXPECT_STREQ(p->get_name(), "PHX");
	// Rates below 1200 are given in hundreds.
	EXPECT_EQ(p->setup("96,n,8,1"), 1);
	EXPECT_EQ(phxsim_get_speed(), 9600u);
	EXPECT_EQ(p->setup("38400,e,7,2"), 1);
	EXPECT_EQ(phxsim_get_speed(), 38400u);
	EXPECT_EQ(p->get_commparam().parity, 2);
	// 192 stands for 19200, the very rate refused here, so the error comes from the library's
	// refusal and not from parsing the text.
	phxsim_refuse_speed(19200);
	EXPECT_EQ(p->setup("192,n,8,1"), graberr::invalidparam);
	EXPECT_EQ(p->setup(nullptr), graberr::invalidparam);
	EXPECT_EQ(phxsim_get_boardchannel(), (uint32_t)(PHX_BOARD_NUMBER_1 | PHX_CHANNEL_NUMBER_1));
	delete p;
}

TEST_F(SerialPort, PhoenixPortLoadAndBoardInfo)
{
	// Must precede new_portphx, which turns the LVDS board info into flags 1; the default board in
	// open_port() gives 0.
	phxsim_set_boardinfo(PHX_BOARD_INFO_LVDS);
	int flags = 0;
	portphx *p = new_portphx(2, "camera.pcf", flags, &api());
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(flags, 1);
	// The port index counts from 0 and boards from 1, so index 2 selects board 3.
	EXPECT_EQ(phxsim_get_boardchannel(), (uint32_t)(3 * PHX_BOARD_NUMBER_1 | PHX_CHANNEL_NUMBER_1));
	EXPECT_EQ(p->close(), 1);
	// Closed: reception refuses the missing handle.
	char buf[8];
	EXPECT_EQ(p->recv(buf, sizeof(buf)), graberr::invalidhandle);
	delete p;

	phxsim_fail_configload(1);
	EXPECT_EQ(new_portphx(0, "camera.pcf", flags, &api()), nullptr);
}

TEST_F(SerialPort, PhoenixSendAndReceive)
{
	portphx *p = open_port();
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(p->send("?CAI T\r", 7), 7);
	char sent[16] = {};
	EXPECT_EQ(phxsim_get_transmitted(sent, sizeof(sent)), 7);
	EXPECT_STREQ(sent, "?CAI T\r");

	phxsim_push_incoming("ABCDEFGH", 8);
	char buf[6] = {};
	// One byte of the buffer stays free.
	EXPECT_EQ(p->recv(buf, sizeof(buf)), 5);
	EXPECT_EQ(memcmp(buf, "ABCDE", 5), 0);
	p->cancel_recv();
	EXPECT_EQ(p->recv(buf, sizeof(buf)), graberr::invalidhandle);

	p->set_timeout(0);
	// The first recv took five of eight bytes, yet FGH no longer counts as waiting after the
	// cancel; only the newly pushed Z ends the wait with 1.
	EXPECT_EQ(p->wait_recv(), graberr::timeout);
	phxsim_push_incoming("Z", 1);
	EXPECT_EQ(p->wait_recv(), 1);
	delete p;
}

TEST_F(SerialPort, ReplyInPiecesComesBackWhole)
{
	grabber_commonly g("PHX");
	g.set_port(open_port());
	ASSERT_EQ(g.open(), 1);
	// The reply is joined from two pieces and ends at the carriage return: O plus K\r makes 3
	// bytes, and "next" stays out of it.
	phxsim_push_incoming("O", 1);
	phxsim_push_incoming("K\r", 2);
	phxsim_push_incoming("next", 4);
	char reply[16];
	// With no zero byte in the buffer beforehand, the string comparison passes only if the call
	// itself wrote the terminator after the third byte.
	memset(reply, 0x55, sizeof(reply));
	EXPECT_EQ(g.sendrecvcomm("?X\r", reply, sizeof(reply)), 3);
	EXPECT_STREQ(reply, "OK\r");

	// A size of 1 leaves no room for data beside the reserved byte, so it is refused up front.
	EXPECT_EQ(g.sendrecvcomm("?X\r", reply, 1), graberr::invalidparam);
	EXPECT_EQ(g.recvcomm(reply, 1), graberr::invalidparam);
	EXPECT_EQ(g.close(0), 1);
	EXPECT_EQ(g.sendrecvcomm("?X\r", reply, sizeof(reply)), graberr::unreach);
}

TEST_F(SerialPort, BinaryReceptionEndsAtTheEndByte)
{
	grabber_commonly g("PHX");
	g.set_port(open_port());
	ASSERT_EQ(g.open(), 1);
	g.settimeoutcomm(0);
	EXPECT_EQ(g.sendcomm_bin("\x02\x10", 2), 2);
	phxsim_push_incoming("\x06\x01\x03tail", 7);
	char data[16] = {};
	char end = 0x03;
	// The end byte is stored and counted: 06 01 03 gives 3 of the 7 bytes pushed.
	EXPECT_EQ(g.recvcomm_bin(data, sizeof(data), &end), 3);
	EXPECT_EQ(memcmp(data, "\x06\x01\x03", 3), 0);
	// Without an end byte: what arrives until the time-out.
	phxsim_push_incoming("rest", 4);
	// The "tail" left by the previous reception is not delivered here; otherwise the result would
	// be longer than 4 and begin with it.
	EXPECT_EQ(g.recvcomm_bin(data, sizeof(data), nullptr), 4);
	EXPECT_EQ(memcmp(data, "rest", 4), 0);
	// Silence until the time-out is an empty result, 0, not an error.
	EXPECT_EQ(g.recvcomm_bin(data, sizeof(data), nullptr), 0);
	EXPECT_EQ(g.recvcomm_bin(data, 1, nullptr), graberr::invalidparam);
}

TEST_F(SerialPort, BorrowedPortServesTheOtherGrabber)
{
	grabber_commonly owner("PHX");
	owner.set_port(open_port());
	ASSERT_EQ(owner.open(), 1);
	grabber_commonly borrower("none");
	EXPECT_EQ(borrower.initialize(), 0);
	borrower.use_serialport_of(&owner);
	// One count is the owner's own open and the other is the loan, so it takes both closes below
	// to shut the port's owner.
	EXPECT_EQ(owner.m_opencount, 2);
	phxsim_push_incoming("R\r", 2);
	char reply[8];
	EXPECT_EQ(borrower.sendrecvcomm("?\r", reply, sizeof(reply)), 2);
	EXPECT_STREQ(reply, "R\r");
	// The lender stays open while its port is borrowed.
	owner.close(0);
	EXPECT_EQ(owner.m_openstatus, 1);
	borrower.close(1);
	EXPECT_EQ(owner.m_openstatus, 0);
}

TEST(SerialPortBase, OneTimeDelayIsArmedByOpenAndSetup)
{
	// The smallest concrete port: its stubs do no input or output, so the checks see only the
	// base's state, and pending() exposes the armed delay.
	struct plainport : portbase3 {
		const char *get_name() override { return "plain"; }
		int close() override { return close_base(); }
		int send(const char *, int len) override { return len; }
		int recv(char *, int) override { return 0; }
		int cancel_recv() override { return 1; }
		int pending() const { return m_pendingdelay; }
	} p;
	// The setter answers the previous delay. On a closed port the new one is only remembered;
	// open() arms it, while on an open port setting it arms it at once.
	EXPECT_EQ(p.set_onetime_waitrecv(50), 0);
	EXPECT_EQ(p.pending(), 0);
	p.open();
	EXPECT_EQ(p.is_opened(), 1);
	EXPECT_EQ(p.pending(), 50);
	EXPECT_EQ(p.set_onetime_waitrecv(1), 50);
	EXPECT_EQ(p.pending(), 1);
	// The wait uses up the armed delay, which is why it applies one time only.
	EXPECT_EQ(p.wait_recv(), 1);
	EXPECT_EQ(p.pending(), 0);
	EXPECT_EQ(p.set_timeout(200), 1000);
	EXPECT_EQ(p.get_timeout(), 200);
	p.close();
	EXPECT_EQ(p.is_opened(), 0);
}

TEST(SharedPorts, ListsCountAndNameThePorts)
{
	struct countcase {
		const char *list;
		int count;
	};
	const countcase cases[] = {
		{ "COM1,COM2,COM3", 3 },
		{ "COM1,", 1 },
		{ "PORT1,PORT2", 0 },
		{ "COM4", 1 },
	};
	for (const countcase &c : cases) {
		grabber_commonly g("x");
		// The grabber acts as its own selector here; the plain grabber below, with neither
		// selector nor list, counts 0 ports.
		g.m_selectormode = &g;
		g.set_sharedports(c.list);
		EXPECT_EQ(g.get_countofsharedcomm(), c.count) << c.list;
	}
	grabber_commonly plain("x");
	EXPECT_EQ(plain.get_countofsharedcomm(), 0);
	EXPECT_EQ(plain.get_grabsharedcomm(0), nullptr);

	// The kit makes no port of its own, so a shared port grabber cannot be
	// created.
	grabber_commonly g("x");
	g.m_selectormode = &g;
	g.set_sharedports("COM1,COM2");
	// Index 1 lies within the list of two, so the null comes from the failed creation and not from
	// the range.
	EXPECT_EQ(g.get_grabsharedcomm(1), nullptr);
}

} // namespace
