// Serial and binary exchanges over a grabber's serial line and the view's
// pass-through of them.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "fakedevice.h"
#include "fakegrabber.h"
#include "grabview.h"

namespace {

using chunk = fakegrabber::chunk;

// Each row scripts the grabber's successive reads. An exchange goes on reading until a carriage
// return arrives, the buffer is full or a read yields nothing more, and the result is the reply's
// length without the carriage return.
TEST(ViewgrabSerial, TextExchanges)
{
	struct row {
		const char *name;
		std::vector<chunk> reads;
		int replysize;
		int result;
		const char *reply;
	};
	const row rows[] = {
		{ "one chunk", { { "OK\r", 0 } }, 16, 2, "OK" },
		{ "two chunks", { { "O", 0 }, { "K\r", 0 } }, 16, 2, "OK" },
		{ "reply after a silent first read", { { "", 0 }, { "OK\r", 0 } }, 16, 2, "OK" },
		{ "full buffer", { { "ABCDEFGH", 0 } }, 6, 5, "ABCDE" },
		{ "full after two chunks", { { "ABC", 0 }, { "DEFGH", 0 } }, 6, 5, "ABCDE" },
		{ "nothing at all", {}, 16, ZELOERR_FAILREADCAMERA, "" },
		{ "nothing after a chunk", { { "AB", 0 } }, 16, ZELOERR_FAILREADCAMERA, "AB" },
		{ "grabber failure", { { "", ZELOERR_NOCONNECTION } }, 16, ZELOERR_NOCONNECTION, nullptr },
	};
	for (const row &r : rows) {
		fakegrabber g;
		g.reads.assign(r.reads.begin(), r.reads.end());
		char reply[16];
		// The fill proves that the reply gets terminated even on failure: the "nothing at all" row
		// must yield an empty string, not leftover x's.
		memset(reply, 'x', sizeof(reply));
		// A reply size of 6 leaves room for five characters and the terminator, so "ABCDEFGH"
		// comes back as "ABCDE" with result 5.
		EXPECT_EQ(r.result, sendrecvcomm(&g, 0, reply, r.replysize, "%s%s\r", "?ID", "")) << r.name;
		if (r.reply != nullptr) {
			EXPECT_STREQ(r.reply, reply) << r.name;
		}
		ASSERT_EQ(1u, g.sent.size()) << r.name;
		EXPECT_EQ("?ID\r", g.sent[0]) << r.name;
		// The lock must be taken and given back once on every path, the failing rows included.
		EXPECT_EQ(1, g.locks) << r.name;
		EXPECT_EQ(1, g.unlocks) << r.name;
		EXPECT_TRUE(g.timeouts.empty()) << r.name << ": time-out 0 keeps the grabber's";
	}
}

TEST(ViewgrabSerial, TemporaryTimeoutAndLimits)
{
	fakegrabber g;
	char reply[8];
	g.timeout = 300;
	g.reads.push_back({ "A\r", 0 });
	EXPECT_EQ(1, sendrecvcomm(&g, 500, reply, sizeof(reply), "X\r"));
	// The exchange sets its own 500 first, then puts back the 300 the grabber had before.
	EXPECT_EQ((std::vector<int>{ 500, 300 }), g.timeouts);

	fakegrabber fresh;
	fresh.reads.push_back({ "A\r", 0 });
	EXPECT_EQ(1, sendrecvcomm(&fresh, 500, reply, sizeof(reply), "X\r"));
	EXPECT_EQ(500, fresh.timeout) << "no previous time-out to put back";

	// A command that does not fit the 255 characters is refused unsent.
	const std::string longtext(300, 'A');
	EXPECT_EQ(ZELOERR_INVALIDPARAM, sendrecvcomm(&g, 0, reply, sizeof(reply), "%s\r", longtext.c_str()));
	// Still the one command from the first exchange, so the refused one never reached the grabber.
	EXPECT_EQ(1u, g.sent.size());
	// 254 characters plus the carriage return make 255, the longest command accepted.
	const std::string fits(254, 'A');
	g.reads.push_back({ "B\r", 0 });
	EXPECT_EQ(1, sendrecvcomm(&g, 0, reply, sizeof(reply), "%s\r", fits.c_str()));
	EXPECT_EQ(255u, g.sent.back().size());

	// Receive only: nothing sent, the time-out untouched.
	fakegrabber quiet;
	quiet.reads.push_back({ "Z\r", 0 });
	EXPECT_EQ(1, sendrecvcomm(&quiet, 500, reply, sizeof(reply), nullptr));
	EXPECT_TRUE(quiet.sent.empty());
	EXPECT_TRUE(quiet.timeouts.empty());
}

// Unlike a text exchange, a binary one that falls silent after some bytes succeeds with what it
// got: "abc" gives 3. Only total silence is an error.
TEST(ViewgrabSerial, BinaryExchanges)
{
	struct row {
		const char *name;
		std::vector<chunk> reads;
		char delimiter;
		bool ask_reply;
		int result;
	};
	const row rows[] = {
		{ "delimited", { { "ab;cd", 0 } }, ';', true, 2 },
		{ "delimiter in the second chunk", { { "ab", 0 }, { "c;", 0 } }, ';', true, 3 },
		{ "exactly full without delimiter", { { "abcd", 0 }, { "ef", 0 } }, 0, true, 6 },
		{ "partial then silence", { { "abc", 0 } }, 0, true, 3 },
		{ "silence", {}, 0, true, ZELOERR_FAILREADCAMERA },
		{ "send only", {}, 0, false, 4 },
	};
	for (const row &r : rows) {
		fakegrabber g;
		g.reads.assign(r.reads.begin(), r.reads.end());
		char send[4] = { 1, 2, 3, 4 };
		char recv[6];
		// A zero first byte means no delimiter. The reply then runs until the buffer is full, with
		// no byte kept for a terminator: "abcd" and "ef" give 6.
		char delimiter[4] = { r.delimiter, 0, 0, 0 };
		// The odd start value shows that a failed exchange leaves the count untouched. With no
		// receive buffer, both the result and the count are the 4 bytes sent.
		int received = -7;
		const int res = sendrecvcomm_bin(&g, send, 4, r.ask_reply ? recv : nullptr, 6, received, delimiter, 0);
		EXPECT_EQ(r.result, res) << r.name;
		EXPECT_EQ(r.result >= 0 ? r.result : -7, received) << r.name;
		EXPECT_EQ(1, g.unlocks) << r.name;
	}
}

struct opened {
	fakegrabber grabber;
	fakedevice device;
	grabview view;
	opened()
	{
		view.initialize(&grabber, nullptr);
		EXPECT_EQ(1, view.open(&device));
	}
	// Closing here, in the destructor body, happens while the grabber and the device still exist,
	// as members are destroyed only afterwards.
	~opened() { view.close(0); }
};

TEST(ViewgrabPassThrough, DirectCommBlock)
{
	opened o;
	char reply[16];
	char text[] = "SET 50%d";
	ZELODATA_DIRECTCOMM block = {};
	block.hdr.size = sizeof(block);
	block.option = ZELODATA_DIRECTCOMMOPTION_DATATYPE_TEXT;
	block.send = text;
	// This size includes the terminator, yet only the 8 characters before it are sent.
	block.sendsize = sizeof(text);
	block.recv = reply;
	block.recvbufsize = sizeof(reply);
	o.grabber.reads.push_back({ "OK\r", 0 });
	EXPECT_EQ(1, o.view.devsetdata_directcomm(&block, sizeof(block)));
	// The call itself returns 1 for success; the reply's length is reported in the block.
	EXPECT_EQ(2, block.recvsize);
	ASSERT_EQ(1u, o.grabber.sent.size());
	EXPECT_EQ("SET 50%d", o.grabber.sent[0]) << "the text is never a format";
	EXPECT_EQ(10000, o.grabber.timeouts.front()) << "time-out 0 uses the view's";

	// The text is read no further than its stated size.
	char unterminated[4] = { 'A', 'B', 'C', 'D' };
	block.send = unterminated;
	block.sendsize = 2;
	o.grabber.reads.push_back({ "OK\r", 0 });
	EXPECT_EQ(1, o.view.devsetdata_directcomm(&block, sizeof(block)));
	EXPECT_EQ("AB", o.grabber.sent.back());

	block.option = 2;
	EXPECT_EQ(ZELOERR_NOTSUPPORT, o.view.devsetdata_directcomm(&block, sizeof(block)));
	block.option = ZELODATA_DIRECTCOMMOPTION_DATATYPE_TEXT;
	block.recvbufsize = 0;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, o.view.devsetdata_directcomm(&block, sizeof(block)));
	block.recvbufsize = sizeof(reply);
	// The block is valid again at this point, so the refusal below comes from this option together
	// with the grabber's selector.
	o.view.m_grab_options = 0x10;
	o.grabber.selector = 1;
	EXPECT_EQ(ZELOERR_NOTSUPPORT, o.view.devsetdata_directcomm(&block, sizeof(block)));
}

TEST(ViewgrabPassThrough, DeviceMessages)
{
	opened o;
	// One buffer serves both ways: the reply overwrites the command.
	char buffer[16] = "?VER";
	ZELOMSG msg = {};
	msg.id = 0xFFE;
	msg.data = buffer;
	msg.bytes = sizeof(buffer);
	o.grabber.reads.push_back({ "1.0\r", 0 });
	EXPECT_EQ(3, o.view.dispatch(&msg));
	EXPECT_STREQ("1.0", buffer);
	EXPECT_EQ("?VER", o.grabber.sent.back());

	// An empty text only reads.
	buffer[0] = '\0';
	o.grabber.reads.push_back({ "LATE\r", 0 });
	EXPECT_EQ(4, o.view.dispatch(&msg));
	EXPECT_EQ(1u, o.grabber.sent.size());

	// The text is bounded by the message's byte count.
	char unterminated[3] = { 'A', 'B', 'C' };
	msg.data = unterminated;
	msg.bytes = 3;
	o.grabber.reads.push_back({ "K\r", 0 });
	EXPECT_EQ(1, o.view.dispatch(&msg));
	EXPECT_EQ("ABC", o.grabber.sent.back());

	msg.bytes = 0;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, o.view.dispatch(&msg));

	unsigned char bin[48] = {};
	char send[2] = { 'h', 'i' };
	char recv[8];
	char *p = send;
	// Block layout: send pointer at 8, send size at 16, receive pointer at 24, its size at 32,
	// received count at 36, delimiter at 40. The offsets assume 8-byte pointers.
	memcpy(bin + 8, &p, sizeof(p));
	int32_t n = 2;
	memcpy(bin + 16, &n, 4);
	p = recv;
	memcpy(bin + 24, &p, sizeof(p));
	n = sizeof(recv);
	memcpy(bin + 32, &n, 4);
	bin[40] = '!';
	msg.id = 0xFFA;
	msg.data = bin;
	msg.bytes = 48;
	o.grabber.reads.push_back({ "yes!", 0 });
	EXPECT_EQ(3, o.view.dispatch(&msg));
	int32_t received = 0;
	memcpy(&received, bin + 36, 4);
	EXPECT_EQ(3, received);
	// The buffer starts uninitialised, so this also requires a zero where the delimiter would have
	// been.
	EXPECT_STREQ("yes", recv);
	// One byte short of the 48-byte block is refused.
	msg.bytes = 47;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, o.view.dispatch(&msg));
}

} // namespace
