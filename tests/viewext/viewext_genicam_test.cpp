// GenICam features by name and the persistent network settings, checked
// against what reaches the grabber.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "extview.h"

namespace {

// An application's feature record, larger than any feature needs.
struct gicrecord {
	// Zero-filled, so a test can tell a field the view left alone from one it wrote. The 400 bytes
	// exceed the largest record used here, 376.
	alignas(8) uint8_t bytes[400] = {};

	// The size is at 0 and the name at 8 in both layouts. The type word is at 136 in a value
	// record and at 264 in an attribute record, so the caller passes its offset.
	gicrecord(int size, const char *name, int typeoffset, int type)
	{
		put32(0, size);
		strcpy((char *)bytes + 8, name);
		put32(typeoffset, type);
	}
	void put32(int at, int32_t v) { memcpy(bytes + at, &v, 4); }
	// Copied bytewise because the value of a record sits at offset 140, which is not a multiple of
	// 8.
	void put64(int at, int64_t v) { memcpy(bytes + at, &v, 8); }
	int32_t get32(int at) const
	{
		int32_t v;
		memcpy(&v, bytes + at, 4);
		return v;
	}
	int64_t get64(int at) const
	{
		int64_t v;
		memcpy(&v, bytes + at, 8);
		return v;
	}
};

// The block is 32 bytes with 8-byte pointers: a 16-byte header, two words and the pointer. An
// `access` of 0 means the feature's value and 1 its attributes. The record stays the application's
// own memory, and reads write their results into it.
struct genicamblock {
	ZELODATA_HDR hdr;
	int32_t access;
	int32_t reserved;
	void *record;
};

// There is no bounds check, so the record must reach at least four bytes past `at`.
int32_t word(const std::vector<uint8_t> &r, int at)
{
	int32_t v;
	memcpy(&v, r.data() + at, 4);
	return v;
}

// The grabber is declared before the view, so it is built first and destroyed last, and the view's
// pointer stays good throughout.
struct bound {
	netgrabber grabber;
	extview view;
	bound() { view.bind(&grabber); }
};

TEST(genicamTest, ValueRecordsAreCheckedBySizeAndSentAtTheTypesSize)
{
	const struct {
		// Each type has a smallest size: 140 bytes of head plus its value. Type 3 adds 8 for 148,
		// type 4 adds 4 for 144, type 7 adds 128 of text for 268, and type 5 adds nothing. One
		// byte less is refused; a larger record is cut, so 400 goes out as 148. Type 8 is refused
		// however large the record is.
		int type, size, answer, sent;
	} rows[] = {
		{ 3, 147, (int)ZELOERR_INVALIDPARAM, 0 }, { 3, 148, 1, 148 }, { 3, 400, 1, 148 },
		{ 4, 143, (int)ZELOERR_INVALIDPARAM, 0 }, { 4, 144, 1, 144 }, { 5, 140, 1, 140 },
		{ 6, 148, 1, 148 }, { 7, 267, (int)ZELOERR_INVALIDPARAM, 0 }, { 7, 268, 1, 268 },
		{ 10, 280, 1, 280 }, { 8, 400, (int)ZELOERR_INVALIDPARAM, 0 }, { 3, 139, (int)ZELOERR_INVALIDPARAM, 0 },
	};
	for (const auto &r : rows) {
		bound b;
		gicrecord rec(r.size, "Gain", 136, r.type);
		rec.put64(140, 0x0102030405060708LL);
		genicamblock block = { { 32, 9, 0, 0 }, 0, 0, rec.bytes };
		EXPECT_EQ(b.view.devsetdata_directgenicam(&block, sizeof block), r.answer) << r.type << "/" << r.size;
		// A refused record must not reach the grabber at all.
		ASSERT_EQ(b.grabber.records.size(), r.sent ? 1u : 0u);
		if (r.sent) {
			const std::vector<uint8_t> &sent = b.grabber.records[0];
			EXPECT_EQ((int)sent.size(), r.sent);
			EXPECT_EQ(word(sent, 4), 0);
			EXPECT_STREQ((const char *)sent.data() + 8, "Gain");
			EXPECT_EQ(word(sent, 136), r.type);
		}
	}
}

TEST(genicamTest, BadBlocksNeverReachTheGrabber)
{
	// One grabber serves all the cases, so the empty log at the end covers each of them.
	bound b;
	gicrecord rec(148, "Gain", 136, 3);
	genicamblock block = { { 32, 9, 0, 0 }, 0, 0, rec.bytes };
	EXPECT_EQ(b.view.devsetdata_directgenicam(nullptr, 32), ZELOERR_INVALIDPARAM);
	// One byte short of the 32 the block needs.
	EXPECT_EQ(b.view.devsetdata_directgenicam(&block, 31), ZELOERR_INVALIDPARAM);
	block.access = 1; // attributes cannot be written
	EXPECT_EQ(b.view.devsetdata_directgenicam(&block, sizeof block), ZELOERR_INVALIDPARAM);
	block.access = 0;
	block.record = nullptr;
	EXPECT_EQ(b.view.devsetdata_directgenicam(&block, sizeof block), ZELOERR_INVALIDPARAM);
	EXPECT_EQ(b.view.devgetdata_directgenicam(&block, sizeof block), ZELOERR_INVALIDPARAM);
	// A good record is put back, so that the name is the one thing wrong in the cases below.
	block.record = rec.bytes;
	rec.bytes[8] = 0; // empty name
	EXPECT_EQ(b.view.devsetdata_directgenicam(&block, sizeof block), ZELOERR_INVALIDPARAM);
	// Fills 8 to 135, the whole name field, and stops just before the type word at 136, which
	// stays valid.
	memset(rec.bytes + 8, 'A', 128); // a name without its terminator
	EXPECT_EQ(b.view.devsetdata_directgenicam(&block, sizeof block), ZELOERR_INVALIDPARAM);
	EXPECT_EQ(b.view.devgetdata_directgenicam(&block, sizeof block), ZELOERR_INVALIDPARAM);
	EXPECT_TRUE(b.grabber.calls.empty());
}

TEST(genicamTest, SubKindsChooseIntegerOrText)
{
	for (int sub = 0; sub <= 2; sub++) {
		bound b;
		gicrecord rec(280, "Mode", 136, 10);
		// A type 10 record has its sub-kind at 140, an integer at 144 and text at 152. Sub-kind 0
		// sends both, 1 the integer alone and 2 the text alone; the part left out goes as zero or
		// empty.
		rec.put32(140, sub);
		rec.put64(144, 77);
		strcpy((char *)rec.bytes + 152, "Continuous");
		genicamblock block = { { 32, 9, 0, 0 }, 0, 0, rec.bytes };
		ASSERT_EQ(b.view.devsetdata_directgenicam(&block, sizeof block), 1);
		const std::vector<uint8_t> &sent = b.grabber.records.at(0);
		int64_t integer;
		memcpy(&integer, sent.data() + 144, 8);
		EXPECT_EQ(word(sent, 140), sub);
		EXPECT_EQ(integer, sub == 2 ? 0 : 77) << sub;
		EXPECT_STREQ((const char *)sent.data() + 152, sub == 1 ? "" : "Continuous") << sub;
	}
}

TEST(genicamTest, ReadingCopiesTheValueBack)
{
	{
		bound b;
		gicrecord rec(148, "Width", 136, 3);
		// The reply covers the record from its first byte, so the size and type words it would
		// wipe are filled in again below.
		b.grabber.reply.assign(148, 0);
		int64_t v = 2048;
		memcpy(b.grabber.reply.data() + 140, &v, 8);
		b.grabber.reply[0] = 148;
		b.grabber.reply[136] = 3;
		genicamblock block = { { 32, 9, 0, 0 }, 0, 0, rec.bytes };
		ASSERT_EQ(b.view.devgetdata_directgenicam(&block, sizeof block), 1);
		EXPECT_EQ(rec.get64(140), 2048);
		// Taken before the reply was written, so it still shows the name that was asked for.
		EXPECT_STREQ((const char *)b.grabber.records.at(0).data() + 8, "Width");
	}
	{
		// An empty text leaves the application's field empty, its size alone.
		bound b;
		gicrecord rec(300, "DeviceUserID", 136, 7);
		// Junk over the full 128-byte text field shows that all of it is cleared, not just its
		// first byte.
		memset(rec.bytes + 140, 'x', 128);
		genicamblock block = { { 32, 9, 0, 0 }, 0, 0, rec.bytes };
		ASSERT_EQ(b.view.devgetdata_directgenicam(&block, sizeof block), 1);
		for (int i = 140; i < 268; i++)
			ASSERT_EQ(rec.bytes[i], 0) << i;
		EXPECT_EQ(rec.get32(0), 300);
	}
	{
		bound b;
		gicrecord rec(148, "AcquisitionStart", 136, 5);
		genicamblock block = { { 32, 9, 0, 0 }, 0, 0, rec.bytes };
		// Type 5 carries no value to read. At 139 bytes the answer changes to the size error, so
		// the size is checked first.
		EXPECT_EQ(b.view.devgetdata_directgenicam(&block, sizeof block), ZELOERR_NOTREADABLE);
		rec.put32(0, 139);
		EXPECT_EQ(b.view.devgetdata_directgenicam(&block, sizeof block), ZELOERR_INVALIDPARAM);
	}
	{
		bound b;
		b.grabber.failing_call = 0;
		b.grabber.result = ZELOERR_NOTSUPPORT;
		gicrecord rec(148, "Width", 136, 3);
		rec.put64(140, 5);
		genicamblock block = { { 32, 9, 0, 0 }, 0, 0, rec.bytes };
		EXPECT_EQ(b.view.devgetdata_directgenicam(&block, sizeof block), ZELOERR_NOTSUPPORT);
		// A failed read must not touch the application's value.
		EXPECT_EQ(rec.get64(140), 5);
	}
}

TEST(genicamTest, AttributesAreCopiedBackByType)
{
	bound b;
	b.grabber.reply.assign(376, 0);
	strcpy((char *)b.grabber.reply.data() + 136, "Gain in dB");
	int32_t type = 6, w268 = 11;
	int64_t w276 = 22, w284 = 33;
	memcpy(b.grabber.reply.data() + 264, &type, 4);
	memcpy(b.grabber.reply.data() + 268, &w268, 4);
	memcpy(b.grabber.reply.data() + 276, &w276, 8);
	memcpy(b.grabber.reply.data() + 284, &w284, 8);
	strcpy((char *)b.grabber.reply.data() + 312, "dB");
	// 376 is 0x178, stored low byte first as 0x78 and 0x01.
	b.grabber.reply[0] = 0x78; // 376
	b.grabber.reply[1] = 0x01;

	gicrecord rec(376, "Gain", 264, 0);
	memset(rec.bytes + 312, 'z', 64);
	genicamblock block = { { 32, 9, 0, 0 }, 1, 0, rec.bytes };
	// Type 0 asks the grabber for the type: a record of the smallest size.
	rec.put32(264, 0);
	ASSERT_EQ(b.view.devgetdata_directgenicam(&block, sizeof block), 1);
	// The short record also cuts the reply at 276 bytes, so the fields from 276 on never arrive
	// and the application's own stay as they were.
	EXPECT_EQ(b.grabber.records.at(0).size(), 276u);
	EXPECT_EQ(rec.get32(264), 6);
	EXPECT_STREQ((const char *)rec.bytes + 136, "Gain in dB");
	EXPECT_EQ(rec.get32(268), 11);
	EXPECT_EQ(rec.get64(276), 0); // not an output of type 0
	EXPECT_EQ(rec.bytes[312], 'z');

	rec.put32(264, 6);
	ASSERT_EQ(b.view.devgetdata_directgenicam(&block, sizeof block), 1);
	// With type 6 named, the full 376 bytes are asked for, and the two 64-bit fields and the unit
	// text come back as well.
	EXPECT_EQ(b.grabber.records.at(1).size(), 376u);
	EXPECT_EQ(rec.get64(276), 22);
	EXPECT_EQ(rec.get64(284), 33);
	EXPECT_STREQ((const char *)rec.bytes + 312, "dB");

	// One byte too few for type 6, though more than the 276 that type 0 needed.
	rec.put32(0, 375);
	EXPECT_EQ(b.view.devgetdata_directgenicam(&block, sizeof block), ZELOERR_INVALIDPARAM);
	rec.put32(0, 376);
	rec.put32(264, 9);
	EXPECT_EQ(b.view.devgetdata_directgenicam(&block, sizeof block), ZELOERR_INVALIDPARAM);
}

struct ipv4block {
	ZELODATA_HDR hdr;
	int32_t items;
	// Two pairs of bits: 0x20 turns DHCP on and 0x10 off, 0x2 turns persistence on, and 0x1 is its
	// counterpart. Just one bit of a pair may be set when `items` selects that pair.
	int32_t switches;
	uint8_t address[4];
	uint8_t mask[4];
	uint8_t gateway[4];
};

TEST(ipaddressTest, BlockWritesInOrderAfterCheckingBothSwitches)
{
	const struct {
		const char *what;
		// In `capability` 0x10 offers DHCP and 0x1 persistence; in `items` 0x2 selects DHCP and
		// 0x1 the persistent settings. The first row therefore writes DHCP, then address, mask and
		// gateway, and the persistent switch last.
		int capability, items, switches, answer;
		std::vector<std::string> calls;
	} rows[] = {
		{ "both", 0x11, 0x3, 0x22, 1, { "dhcp on", "setaddress", "setmask", "setgateway", "persistent on" } },
		{ "dhcp only", 0x10, 0x2, 0x10, 1, { "dhcp off" } },
		{ "both dhcp switches", 0x11, 0x3, 0x32, (int)ZELOERR_INVALIDVALUE, {} },
		{ "no dhcp switch", 0x11, 0x2, 0x2, (int)ZELOERR_INVALIDVALUE, {} },
		{ "both persistent switches", 0x11, 0x3, 0x23, (int)ZELOERR_INVALIDVALUE, {} },
		{ "dhcp not offered", 0x1, 0x2, 0x20, (int)ZELOERR_NOTSUPPORT, {} },
		{ "persistence not offered", 0x10, 0x1, 0x2, (int)ZELOERR_NOTSUPPORT, {} },
		{ "no network", 0, 0x1, 0x2, (int)ZELOERR_NOTSUPPORT, {} },
	};
	for (const auto &r : rows) {
		bound b;
		b.view.m_capability_ipaddrv4 = (uint32_t)r.capability;
		ipv4block block = { { 36, 8, 0, 0 }, r.items, r.switches, { 192, 168, 0, 2 }, { 255, 255, 255, 0 }, { 192, 168, 0, 1 } };
		EXPECT_EQ(b.view.devsetdata_ipaddrv4(&block, sizeof block), r.answer) << r.what;
		// The row with 0x23 has a valid DHCP switch, yet its log is empty: both pairs are checked
		// before the first write.
		EXPECT_EQ(b.grabber.calls, r.calls) << r.what;
	}

	bound b;
	b.view.m_capability_ipaddrv4 = 0x11;
	ipv4block block = { { 36, 8, 0, 0 }, 0x3, 0x22, {}, {}, {} };
	EXPECT_EQ(b.view.devsetdata_ipaddrv4(&block, 35), ZELOERR_INVALIDPARAM);
	// The 35-byte block was refused without a call, so index 0 is the DHCP switch and index 1 the
	// address.
	b.grabber.failing_call = 1;
	b.grabber.result = ZELOERR_TIMEOUT;
	EXPECT_EQ(b.view.devsetdata_ipaddrv4(&block, sizeof block), ZELOERR_TIMEOUT);
	EXPECT_EQ(b.grabber.calls.size(), 2u); // stopped at the failing address

	extview unbound;
	unbound.m_capability_ipaddrv4 = 0x11;
	// The capability is present, so the missing grabber is what fails here.
	EXPECT_EQ(unbound.devsetdata_ipaddrv4(&block, sizeof block), ZELOERR_UNREACH);
}

TEST(ipaddressTest, BlockReadsTheSwitchesAndTheAddress)
{
	bound b;
	b.view.m_capability_ipaddrv4 = 0x11;
	b.grabber.dhcp = 0;
	b.grabber.persistent = 1;
	// The switches start at 0x7F to show that the read replaces the word and does not merely add
	// bits to it.
	ipv4block block = { { 36, 8, 0, 0 }, 0x3, 0x7F, {}, {}, {} };
	ASSERT_EQ(b.view.devgetdata_ipaddrv4(&block, sizeof block), 1);
	EXPECT_EQ(block.switches, 0x10 | 0x2);
	EXPECT_EQ(block.address[0], 10);
	EXPECT_EQ(block.address[3], 5);
}

TEST(ipaddressTest, OlderRecordReportsTheItemsHandled)
{
	bound b;
	b.view.m_capability_ipaddrv4 = 0x1;
	// Item 0x2 asks for the mode, but 3 is not one that is carried out, so just the address is
	// written and 0x2 is gone from the items afterwards.
	_IPADDR addr = { 0x4 | 0x2, 1, 3, { 10, 1, 1, 1 }, {}, {} };
	ASSERT_EQ(b.view.set_ipaddr(addr), 1);
	EXPECT_EQ(b.grabber.calls, (std::vector<std::string>{ "setaddress" }));
	EXPECT_EQ(addr.items, 0x4);

	addr = { 0x4 | 0x8 | 0x10 | 0x2, 1, 2, {}, {}, {} };
	b.grabber.calls.clear();
	ASSERT_EQ(b.view.set_ipaddr(addr), 1);
	EXPECT_EQ(b.grabber.calls,
		  (std::vector<std::string>{ "setaddress", "setmask", "setgateway", "persistent on" }));
	// 0x1E is the sum of the four requested bits 0x2, 0x4, 0x8 and 0x10: all were handled, mode 2
	// having turned persistence on.
	EXPECT_EQ(addr.items, 0x1E);

	addr = { 0x4 | 0x2, 1, 0, {}, {}, {} };
	b.grabber.persistent = 0;
	ASSERT_EQ(b.view.get_ipaddr(addr), 1);
	// A persistent flag of 0 reads as mode 1, the counterpart of mode 2 above.
	EXPECT_EQ(addr.mode, 1);
	EXPECT_EQ(addr.address[0], 10);
	EXPECT_EQ(addr.items, 0x6);

	// A failure part-way leaves the items word as it came in.
	addr = { 0x4 | 0x8, 1, 0, {}, {}, {} };
	b.grabber.calls.clear();
	// The log was just cleared, so index 1 is the mask: the address has already gone out when the
	// call fails.
	b.grabber.failing_call = 1;
	b.grabber.result = ZELOERR_TIMEOUT;
	EXPECT_EQ(b.view.set_ipaddr(addr), ZELOERR_TIMEOUT);
	EXPECT_EQ(addr.items, 0xC);

	addr.kind = 2;
	EXPECT_EQ(b.view.set_ipaddr(addr), ZELOERR_INVALIDVALUE);
	// A valid kind is restored, so that the next refusal comes from the capability, which now
	// lacks 0x1.
	addr.kind = 1;
	b.view.m_capability_ipaddrv4 = 0x10;
	EXPECT_EQ(b.view.get_ipaddr(addr), ZELOERR_NOTSUPPORT);
}

} // namespace
