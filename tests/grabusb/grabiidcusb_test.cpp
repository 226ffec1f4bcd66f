// grabiidcusb over a transport on the simulated IIDC camera (no USB): the
// register path (address forms, split writes, the lost connection, the code
// mapping, the device reset that must not turn a failed read into a
// success), the per-model behaviour switches, video modes and register
// 0x604, value settings, trigger kinds and polarity, frame bundling, the
// cached sub-array, strings, the parameter pass-through and the camera's
// whole version text.
#include <gtest/gtest.h>

#include "iidctest.h"

#include <functional>
#include <string>

#include "testclock.h"

using namespace iidctest;

namespace {

// Base of the register space. The grabber takes offsets such as 0x634 and adds this base itself,
// while the simulated camera is addressed in full, so a check on the camera needs CSR + offset.
constexpr uint32_t CSR = 0xF0F00000u;

// The version is coded in hexadecimal digits: 0x0123 reads back as "0.12.C" and 0x1000 as "1.00",
// so the last digit becomes a letter and is dropped when it is 0. The default 0x0100 is therefore
// 0.10, not 1.00.
iidcsim_config camera(const std::string &model, uint16_t bcd = 0x0100)
{
	iidcsim_config c;
	c.model = model;
	c.bcddevice = bcd;
	return c;
}

// Picks the transfers of one kind out of the camera's log, 'r' for reads and 'w' for writes, and
// keeps their order, so an index into the result is the order on the wire.
std::vector<iidcsim::transfer> of_kind(const iidcsim &cam, char kind)
{
	std::vector<iidcsim::transfer> out;
	for (const iidcsim::transfer &t : cam.log()) {
		if (t.kind == kind)
			out.push_back(t);
	}
	return out;
}

TEST(GrabIidcUsbRegisters, AddressFormsAndSplitWrites)
{
	usbgrabber u(camera("K30910-50U-50"));
	ASSERT_EQ(1, u.initialized);
	grabiidcusb &g = *u.g;
	// An offset is added to 0xF0F00000 and a node offset to 0xF0000000 (0xE00000 becomes
	// 0xF0E00000), while an address that is already full passes unchanged.
	struct row
	{
		const char *what;
		std::function<int()> call;
		char kind;
		uint32_t address;
	} const rows[] = {
		{ "offset", [&] { uint32_t v; return g.iidc_regread(0x634, v); }, 'r', 0xF0F00634u },
		{ "full address", [&] { uint32_t v; return g.iidc_regread(0xF0F10100u, v); }, 'r', 0xF0F10100u },
		{ "node", [&] { uint32_t v; return g.iidc_noderead(0xE00000, v); }, 'r', 0xF0E00000u },
		{ "node write", [&] { return g.iidc_nodewrite(0xE00010, 5); }, 'w', 0xF0E00010u },
		{ "offset write", [&] { return g.iidc_regwrite(0x1108, 1); }, 'w', 0xF0F01108u },
	};
	for (const row &r : rows) {
		// Setting the grabber up makes transfers of its own, so the log is emptied before each
		// call; exactly one entry afterwards means the call added no extra access.
		u.camera.clear_log();
		EXPECT_EQ(1, r.call()) << r.what;
		const std::vector<iidcsim::transfer> t = u.camera.log();
		ASSERT_EQ(1u, t.size()) << r.what;
		EXPECT_EQ(r.kind, t[0].kind) << r.what;
		EXPECT_EQ(r.address, t[0].address) << r.what;
	}

	// Method 1 cameras take blocks in 8-byte pieces, all to one address.
	const uint32_t block[4] = { 1, 2, 3, 4 };
	u.camera.clear_log();
	EXPECT_EQ(1, g.iidc_regwriteblock(0x2000, block, 16));
	std::vector<iidcsim::transfer> w = of_kind(u.camera, 'w');
	ASSERT_EQ(2u, w.size());
	for (const iidcsim::transfer &t : w) {
		EXPECT_EQ(0xF0F02000u, t.address);
		EXPECT_EQ(8u, t.bytes);
	}
	// The logged value is the first word of a piece: words 1 and 2 travel in the first, 3 and 4 in
	// the second.
	EXPECT_EQ(1u, w[0].value);
	EXPECT_EQ(3u, w[1].value);
	// Others take the block whole.
	usbgrabber other(camera("K30910-50U-50"), true, 2);
	other.camera.clear_log();
	EXPECT_EQ(1, other.g->iidc_regwriteblock(0x2000, block, 16));
	w = of_kind(other.camera, 'w');
	ASSERT_EQ(1u, w.size());
	EXPECT_EQ(16u, w[0].bytes);
	// A block beyond one control transfer is refused before any transfer.
	std::vector<uint32_t> big(16385, 0);
	// A control transfer has a 16-bit length, so 65536 bytes is the first size that cannot be
	// expressed. The buffer is a word larger than that.
	other.camera.clear_log();
	EXPECT_EQ((int)0x80000808, other.g->iidc_regreadblock(0x2000, big.data(), 65536));
	EXPECT_TRUE(other.camera.log().empty());
}

// A block of 65535 bytes, the most one control transfer carries, goes as
// one transfer either way and comes back; a byte more is refused before
// any transfer, and so is a pass-through count past 16383 words.
TEST(GrabIidcUsbRegisters, LongestBlockIsOneControlTransfer)
{
	// The last argument is the block write method; 2 sends a block whole, which the single
	// 65535-byte write below depends on.
	usbgrabber u(camera("K30910-50U-50"), true, 2);
	ASSERT_EQ(1, u.initialized);
	grabiidcusb &g = *u.g;
	// Plain registers of the simulated camera, none with a meaning.
	std::vector<uint32_t> out(16384), in(16384, 0);
	// The multiplier is odd, so all 16384 words differ and a shifted or repeated stretch of the
	// block would show in the comparison.
	for (size_t i = 0; i < out.size(); i++)
		out[i] = (uint32_t)(i * 0x00010003u + 7);
	u.camera.clear_log();
	EXPECT_EQ(1, g.iidc_regwriteblock(0x20000, out.data(), 65535));
	EXPECT_EQ(1, g.iidc_regreadblock(0x20000, in.data(), 65535));
	const std::vector<iidcsim::transfer> t = u.camera.log();
	ASSERT_EQ(2u, t.size());
	for (const iidcsim::transfer &x : t) {
		EXPECT_EQ(0xF0F20000u, x.address) << x.kind;
		EXPECT_EQ(65535u, x.bytes) << x.kind;
	}
	EXPECT_EQ('w', t[0].kind);
	EXPECT_EQ('r', t[1].kind);
	// 65535 bytes are 16383 whole words and 3 bytes of another; the comparison covers the whole
	// words, 16383 * 4 = 65532 bytes.
	EXPECT_EQ(0, memcmp(out.data(), in.data(), 65532));

	u.camera.clear_log();
	EXPECT_EQ((int)0x80000808, g.iidc_regwriteblock(0x20000, out.data(), 65536));
	EXPECT_EQ((int)0x80000808, g.iidc_regreadblock(0x20000, in.data(), 65536));
	EXPECT_TRUE(u.camera.log().empty());

	// Five 4-byte fields, then address, value and reserved3, put the data pointer at offset 32
	// without padding, which gives the 40 bytes passed as the size with 8-byte pointers.
	struct record
	{
		int32_t size, id, reserved, result, reserved2;
		uint32_t address, value;
		int32_t reserved3;
		uint32_t *data;
	};
	std::fill(in.begin(), in.end(), 0u);
	// With a data pointer, value is the number of words to move. 16383 words make 65532 bytes and
	// still fit; one more word would make 65536.
	record r = { 40, (int32_t)0x801081A2u, 0, 0, 0, 0xF0F20000u, 16383, 0, in.data() };
	EXPECT_EQ(1, g._setgetparam(&r, 40, 2));
	EXPECT_EQ(0, memcmp(out.data(), in.data(), 16383 * 4));
	// The word after the last one asked for keeps its zero, so the read stays within its count.
	EXPECT_EQ(0u, in[16383]);
	record w = { 40, 0x40108161, 0, 0, 0, 0xF0F20000u, 16383, 0, out.data() };
	EXPECT_EQ(1, g._setgetparam(&w, 40, 1));
	const std::vector<iidcsim::transfer> p = u.camera.log();
	ASSERT_EQ(2u, p.size());
	EXPECT_EQ(65532u, p[0].bytes);
	EXPECT_EQ(65532u, p[1].bytes);
}

TEST(GrabIidcUsbRegisters, LostConnectionAnswersWithoutTransfer)
{
	usbgrabber u(camera("K30910-50U-50"));
	// Setting the state by hand stands for a connection found lost earlier: every kind of access
	// below has to stop at this state before it reaches the transport.
	u.g->var().connection = _var_grabiidcusb::CONNECTION_LOST;
	u.camera.clear_log();
	uint32_t v = 0;
	EXPECT_EQ((int)0x80000F07, u.g->iidc_regread(0x634, v));
	EXPECT_EQ((int)0x80000F07, u.g->iidc_regwrite(0x634, 0));
	EXPECT_EQ((int)0x80000F07, u.g->iidc_noderead(0xE00000, v));
	EXPECT_TRUE(u.camera.log().empty());
	int state = 0;
	// The query itself succeeds with 1, and the state it delivers is also 1, meaning lost here; a
	// live camera gives state 2.
	EXPECT_EQ(1, u.g->iidc_getsystemalive(state));
	EXPECT_EQ(1, state);
}

TEST(GrabIidcUsbRegisters, TransportCodesMapped)
{
	usbgrabber u(camera("K30910-50U-50"));
	// On a camera with recovery a failed transfer also resets the device. This model has none, so
	// the injected codes exercise the mapping alone.
	ASSERT_EQ(0, u.g->var().recovery);
	struct row
	{
		uint32_t code, answer;
	} const rows[] = {
		{ 0x80000001u, 0x80000206u }, { 0x80000002u, 0x80000821u }, { 0x80000003u, 0x80000F03u },
		{ 0x80001005u, 0x8300100Au }, { 0x8000100Cu, 0x80000203u }, { 0x80001016u, 0x80000808u },
		{ 0x80001074u, 0x80000106u }, { 0x80001FFDu, 0x80000F01u }, { 0x80001FFEu, 0x80000F01u },
		{ 0x80001FFFu, 0x80000F0Bu }, { 0x80001234u, 0x80000F0Bu },
	};
	for (const row &r : rows) {
		u.transport->inject((int)r.code);
		// The marker shows that a failed read leaves the caller's variable as it was.
		uint32_t v = 0xDEADBEEF;
		EXPECT_EQ((int)r.answer, u.g->iidc_regread(0x634, v)) << std::hex << r.code;
		EXPECT_EQ(0xDEADBEEFu, v);
		u.transport->inject((int)r.code);
		EXPECT_EQ((int)r.answer, u.g->iidc_regwrite(0x634, 0x40000000)) << std::hex << r.code;
	}
	// The answer depends on the call as well as the code: 0x80001005 gives 0x8300100A for a single
	// register but 0x83001003 for a block write.
	u.transport->inject((int)0x80001005u);
	const uint32_t block[2] = {};
	EXPECT_EQ((int)0x83001003, u.g->iidc_regwriteblock(0x2000, block, 8));
}

// A failed transfer on a camera with recovery resets the device; the call
// still answers the failure, and the value it was to read stays unread.
// OEM mode 3 turns the reset off.
TEST(GrabIidcUsbRegisters, ResetAfterFailureStillAnswersTheFailure)
{
	struct row
	{
		int oem;
		int resets;
	} const rows[] = { { 0, 1 }, { 3, 0 } };
	for (const row &r : rows) {
		usbgrabber u(camera("K30910-50U-54"));
		ASSERT_EQ(1, u.g->var().recovery);
		// The IIDC layer on its own stores mode 3 as 0. The USB grabber has to keep the 3, since
		// it is what suppresses the reset.
		u.g->set_oem_mode(r.oem);
		int mode = -1;
		u.g->get_oem_mode(mode);
		EXPECT_EQ(r.oem, mode) << "the USB grabber keeps 3 as it is";
		u.camera.clear_log();
		// One read fails and the following ones work, so the last read of the loop can succeed.
		// The -EIO comes out as 0x8300100A, the answer also given for transport code 0x80001005.
		u.camera.fail_reads(CSR + 0x0810, -EIO, 1);
		uint32_t v = 0xDEADBEEF;
		EXPECT_EQ((int)0x8300100A, u.g->iidc_regread(0x810, v)) << "oem " << r.oem;
		EXPECT_EQ(0xDEADBEEFu, v);
		EXPECT_EQ(r.resets, u.camera.count('R')) << "oem " << r.oem;
		// The next access reads again.
		EXPECT_EQ(1, u.g->iidc_regread(0x810, v));
	}
}

TEST(GrabIidcUsbModels, BehaviourSwitchesByModelAndVersion)
{
	// Neighbouring versions of one model mark the thresholds: K43896-03 has no switch set at 1.00,
	// gains purge at 1.01, and has recovery and the endpoint reset first as well at 1.11. A
	// changed version rule should show up in one of these pairs.
	struct row
	{
		const char *model;
		uint16_t bcd;
		int method;
		// Content of register 0x1020, left unset when 0. For K30910-22CU at 3.00 it decides: with
		// 0x10000000 the camera gets recovery and the endpoint reset first, without it neither.
		uint32_t reg1020;
		int recovery, epfirst, reread, purge, refresh;
		uint8_t flags;
	} const rows[] = {
		{ "K30910-50U-54", 0x0010, 1, 0, 1, 1, 1, 0, 0, 0x43 },
		{ "K30910-50U-52", 0x1050, 1, 0, 0, 0, 0, 0, 0, 0x43 },
		{ "K30910-50U-52", 0x1100, 1, 0, 1, 1, 1, 0, 0, 0x43 },
		{ "K43896-52", 0x1500, 1, 0, 0, 0, 0, 1, 0, 0x43 },
		{ "K43896-23", 0x0100, 1, 0, 1, 1, 0, 1, 0, 0x43 },
		{ "K43896-03", 0x1000, 1, 0, 0, 0, 0, 0, 0, 0x43 },
		{ "K43896-03", 0x1010, 1, 0, 0, 0, 0, 1, 0, 0x43 },
		{ "K43896-03", 0x1110, 1, 0, 1, 1, 0, 1, 0, 0x43 },
		{ "K30910-36U", 0x1050, 1, 0, 0, 0, 0, 1, 0, 0x5B },
		{ "K30910-36U-50", 0x1110, 1, 0, 1, 1, 0, 1, 0, 0x5B },
		{ "K30910-22CU", 0x3240, 1, 0, 1, 0, 0, 0, 0, 0x43 },
		{ "K30910-22CU", 0x3000, 1, 0x10000000u, 1, 1, 0, 0, 0, 0x43 },
		{ "K30910-22CU", 0x3000, 1, 0, 0, 0, 0, 0, 0, 0x43 },
		{ "K72455-01", 0x3400, 1, 0, 1, 1, 0, 0, 1, 0x43 },
		{ "K78178-01", 0x1000, 2, 0, 0, 0, 0, 1, 0, 0x00 },
		{ "K30910-57U-50", 0x0100, 2, 0, 0, 0, 0, 0, 0, 0x0C },
	};
	for (const row &r : rows) {
		iidcsim_config c = camera(r.model, r.bcd);
		if (r.reg1020)
			c.registers[CSR + 0x1020] = r.reg1020;
		usbgrabber u(c, false, r.method);
		const _var_grabiidcusb &p = u.g->var();
		const std::string what = std::string(r.model) + " " + p.cameraversion;
		EXPECT_EQ(r.recovery, p.recovery) << what;
		EXPECT_EQ(r.epfirst, p.endpointresetfirst) << what;
		EXPECT_EQ(r.reread, p.rereadafterreset) << what;
		EXPECT_EQ(r.purge, p.purgebyreset) << what;
		EXPECT_EQ(r.refresh, p.refreshnotifications) << what;
		// The transfer time-out goes with recovery, 100 where it is on and 0 where it is off, as
		// does the answer of is_support_devicereset below.
		EXPECT_EQ(r.recovery ? 100 : 0, p.transfertimeout) << what;
		EXPECT_EQ(r.flags, p.flags) << what;
		EXPECT_EQ(r.recovery, u.g->is_support_devicereset()) << what;
	}
}

TEST(GrabIidcUsbFormat, VideoModesAndRegister604)
{
	// Kind 15 with 30 modes: rows 0-7 by binning, then vertical binnings.
	iidcsim_config c = camera("K38971-01");
	// Bit 31 stands for mode 0, so clearing the lowest two bits leaves modes 0 to 29.
	c.modeinq = 0xFFFFFFFCu;
	usbgrabber u(c);
	ASSERT_EQ(1, u.initialized);
	grabiidcusb &g = *u.g;
	ASSERT_EQ(30, g.get_vmodecount());
	ASSERT_EQ(2, g.m_scanspeed);

	u.camera.clear_log();
	EXPECT_EQ(1, g.iidc_setbinning(2));
	// The row number goes into the top three bits: binning 2 is row 1, and 1 << 29 is 0x20000000.
	// Row 8 does not fit there, as 8 << 29 overflows 32 bits, and is written as 0x01000000
	// instead.
	EXPECT_EQ(std::vector<uint32_t>{ 0x20000000u }, u.camera.writes_to(CSR + 0x604));
	EXPECT_EQ(1, g.var().currentmode);
	int binning = 0;
	EXPECT_EQ(1, g.iidc_getbinning(binning));
	EXPECT_EQ(2, binning);
	EXPECT_EQ(1, g.var().framebundlemode) << "bundling off after a mode change";

	u.camera.clear_log();
	EXPECT_EQ(1, g.iidc_setbinning(0x10002));
	EXPECT_EQ(std::vector<uint32_t>{ 0x01000000u }, u.camera.writes_to(CSR + 0x604)) << "row 8";
	EXPECT_EQ(1, g.iidc_setbinning(0x10002)) << "already current";
	u.camera.clear_log();
	// The two refusals differ: a binning that has a row which cannot be selected gives 0x80000821,
	// and a binning without a row gives 0x80000808. The log was emptied first, so the earlier
	// write of row 8 does not count.
	EXPECT_EQ((int)0x80000821, g.iidc_setbinning(0x10004)) << "row 9 cannot be selected";
	EXPECT_TRUE(u.camera.writes_to(CSR + 0x604).empty());
	EXPECT_EQ((int)0x80000808, g.iidc_setbinning(3)) << "no such row";
}

TEST(GrabIidcUsbFormat, ValueSettingErrorsAndCachedSubarray)
{
	usbgrabber u(camera("K30910-50U-50"));
	ASSERT_EQ(1, u.initialized);
	grabiidcusb &g = *u.g;
	int coding = 0;
	ASSERT_EQ(1, g.iidc_getcolorcoding(coding));
	EXPECT_EQ(5, coding);
	// The camera now reports an error for a new setting, and the grabber has to pass it on as a
	// failure. Either error bit gives 0x80000808, and the error is taken back with 0 before the
	// setting that must succeed.
	u.camera.set_value_setting_error(0x00800000u);
	EXPECT_EQ((int)0x80000808, g.iidc_setcolorcoding(2));
	u.camera.set_value_setting_error(0x00400000u);
	EXPECT_EQ((int)0x80000808, g.iidc_setsubarray(0, 0, 32, 4));
	u.camera.set_value_setting_error(0);
	EXPECT_EQ(1, g.iidc_setsubarray(8, 2, 32, 4));
	// Each register packs two values, the horizontal one in the upper half: position 8, 2 is
	// 0x00080002 and size 32, 4 is 0x00200004.
	EXPECT_EQ((8u << 16) | 2u, u.camera.get(iidcsim::block(0) + 8));
	EXPECT_EQ((32u << 16) | 4u, u.camera.get(iidcsim::block(0) + 0xC));

	// While capturing the sub-array comes from the last values.
	g.var().capturing = 1;
	u.camera.clear_log();
	int h = 0, v = 0, w = 0, ht = 0;
	EXPECT_EQ(1, g.iidc_getsubarray(h, v, w, ht));
	EXPECT_TRUE(u.camera.log().empty());
	EXPECT_EQ(8, h);
	EXPECT_EQ(4, ht);
	// With the capture flag off again the same call has to go back to the camera, so its log is no
	// longer empty.
	g.var().capturing = 0;
	EXPECT_EQ(1, g.iidc_getsubarray(h, v, w, ht));
	EXPECT_FALSE(u.camera.log().empty());

	int bytes = 0;
	EXPECT_EQ(1, g.iidc_getdataframebytes(bytes));
	// 32 by 4 pixels at two bytes each make 256 bytes; the total below adds 32 and comes to 288.
	EXPECT_EQ(32 * 4 * 2, bytes);
	int total = 0;
	EXPECT_EQ(1, g.iidc_getdatatotalbytes(total));
	EXPECT_EQ(32 * 4 * 2 + 32, total);
}

TEST(GrabIidcUsbTrigger, KindsPolarityTimesAndCapability)
{
	{
		usbgrabber u(camera("K30910-50U-50"));
		ASSERT_EQ(1, u.g->iidc_settrigpol(1));
		ASSERT_EQ(1, u.g->iidc_setfgtrigger(32));
		// Polarity 1 sets bit 24 on top of 0x82000001, the value that the read table below gives
		// for kind 32.
		EXPECT_EQ(0x83000001u, u.camera.get(CSR + 0x830));
		EXPECT_EQ((int)0x80000821, u.g->iidc_settrigpol(3));
		// 64 is not among the bits of the supported kinds 0xB009B1 checked below, whose low byte
		// 0xB1 holds 128, 32, 16 and 1.
		EXPECT_EQ((int)0x80000F03, u.g->iidc_setfgtrigger(64));
	}
	{
		usbgrabber u(camera("K30910-50U-50"));
		// The count is set before the kind and has to be remembered until kind 128 is chosen,
		// which then writes it into the low bits of 0x820E0005. 5000 is beyond 4095, the most the
		// 12-bit parameter field of this register holds.
		ASSERT_EQ(1, u.g->iidc_setpropertyvalue_triggertimes(5));
		ASSERT_EQ(1, u.g->iidc_setfgtrigger(128));
		EXPECT_EQ(0x820E0005u, u.camera.get(CSR + 0x830));
		ASSERT_EQ(1, u.g->iidc_setpropertyvalue_triggertimes(7));
		EXPECT_EQ(0x820E0007u, u.camera.get(CSR + 0x830)) << "the times follow in kind 128";
		EXPECT_EQ((int)0x80000808, u.g->iidc_setpropertyvalue_triggertimes(5000));
	}
	struct row
	{
		// Without bit 25 the trigger is off and the kind is 1. Otherwise bits 16-19 choose: 0
		// gives 32, 1 gives 256, 14 gives 128 and 15 gives 16. With bits 21-23 all set, 0 gives
		// 0x200000 instead, and 15 gives 0x100000 or 0x800000 for the low parts 1 and 0x102.
		uint32_t reg;
		int kind;
	} const reads[] = {
		{ 0x82EF0102u, 0x800000 }, { 0x82EF0001u, 0x100000 }, { 0x82E00001u, 0x200000 }, { 0x80000001u, 1 },
		{ 0x82010001u, 256 },	   { 0x820E0003u, 128 },      { 0x820F0001u, 16 },	{ 0x82000001u, 32 },
	};
	for (const row &r : reads) {
		iidcsim_config c = camera("K30910-50U-50");
		c.registers[CSR + 0x830] = r.reg;
		usbgrabber u(c);
		int kind = 0;
		EXPECT_EQ(1, u.g->iidc_getfgtrigger(kind));
		EXPECT_EQ(r.kind, kind) << std::hex << r.reg;
	}
	{
		usbgrabber u(camera("K30910-50U-50"));
		int support = 0;
		ASSERT_EQ(1, u.g->iidc_getsupportfgtrigger(support));
		EXPECT_EQ(0xB009B1, support) << "mode-15 variants with the trigger extension";
		ASSERT_EQ(1, u.g->iidc_getsupporttrigpol(support));
		// This is a mask of the polarities 1 and 2, while iidc_settrigpol takes a single one,
		// which is why it refused 3 above.
		EXPECT_EQ(3, support);
		EXPECT_EQ(1, u.g->get_softtrigger());
		u.camera.clear_log();
		EXPECT_EQ(1, u.g->firetrigger(0xFE011428));
		EXPECT_EQ(1, u.g->firetrigger(0));
		// Both calls set bit 31, and the nonzero argument adds the value 4; the comparison also
		// fixes the order of the two writes.
		EXPECT_EQ((std::vector<uint32_t>{ 0x80000004u, 0x80000000u }), u.camera.writes_to(CSR + 0x62C));
	}
}

TEST(GrabIidcUsbFormat, FrameBundleRange)
{
	struct row
	{
		// Bit 31 says whether bundling exists, and the low part gives the largest bundle. The
		// first row lacks the bit; the second has it, but its largest bundle of 1 lies below the
		// minimum of 2.
		uint32_t inquiry;
		int answer;
		double max;
	} const rows[] = {
		{ 0x00000010u, (int)0x80000F03, 0 },
		{ 0x80000001u, (int)0x80000821, 0 },
		{ 0x80000010u, 1, 4 },
	};
	for (const row &r : rows) {
		iidcsim_config c = camera("K30910-50U-50");
		c.registers[CSR + 0x3050] = r.inquiry;
		c.registers[CSR + 0x3054] = 0x00040000u;	// 4 recommended
		usbgrabber u(c);
		double mn = 0, mx = 0, st = 0, df = 0;
		EXPECT_EQ(r.answer, u.g->iidc_getpropertyattr_framebundle(mn, mx, st, df)) << std::hex << r.inquiry;
		if (r.answer == 1) {
			EXPECT_EQ(2, mn);
			// The inquiry allows 0x10 = 16 frames, but the upper half of register 0x3054
			// recommends 4, and this smaller number becomes both maximum and default.
			EXPECT_EQ(r.max, mx);
			EXPECT_EQ(r.max, df);
		}
	}
}

TEST(GrabIidcUsbStrings, IdentityAndSlideScannerSerial)
{
	// An all-zero serial becomes "N/A" for K30910QX1U alone in this table; K30910-50U-50 prints
	// its zeros as a normal serial.
	struct row
	{
		const char *model, *serial;
		uint16_t bcd;
		const char *cameraid, *version;
	} const rows[] = {
		{ "K30910QX1U", "000000", 0x0123, "N/A", "0.12.C" },
		{ "K30910QX1U", "000123", 0x0120, "S/N: 000123", "0.12" },
		{ "K30910-50U-50", "000000", 0x1000, "S/N: 000000", "1.00" },
	};
	for (const row &r : rows) {
		iidcsim_config c = camera(r.model, r.bcd);
		c.serial = r.serial;
		// Bits 31, 30, 27 and 23 offer video modes 0, 1, 4 and 8.
		c.modeinq = 0xC8800000u;
		usbgrabber u(c);
		ASSERT_EQ(1, u.initialized) << r.model;
		char t[64] = "";
		EXPECT_GT(u.g->getstring(0x04000102, t, sizeof t), 0);
		EXPECT_STREQ(r.cameraid, t) << r.model << " " << r.serial;
		u.g->getstring(0x04000105, t, sizeof t);
		EXPECT_STREQ(r.version, t);
		u.g->getstring(0x04000129, t, sizeof t);
		EXPECT_STREQ(r.model, t);
		u.g->getstring(0x04000101, t, sizeof t);
		EXPECT_STREQ("USB3", t);
		u.g->getstring(0x04000103, t, sizeof t);
		EXPECT_STREQ("Tarnoweli", t);
	}
}

TEST(GrabIidcUsbParam, PassThroughAndItsSizes)
{
	usbgrabber u(camera("K30910-50U-50"));
	grabiidcusb &g = *u.g;
	struct record
	{
		int32_t size, id, reserved, result, reserved2;
		uint32_t address, value;
		int32_t reserved3;
		uint32_t *data;
	};
	static_assert(sizeof(record) == 40, "record");
	uint32_t words[4] = { 11, 22, 33, 44 };
	// Without a data pointer, value is the word to write; once data is set below, the same field
	// is the word count.
	record w = { 40, 0x40108161, 0, 0, 0, 0xF0F01234u, 7, 0, nullptr };
	EXPECT_EQ(1, g._setgetparam(&w, 40, 1));
	EXPECT_EQ(7u, u.camera.get(0xF0F01234u));
	w.data = words;
	w.value = 4;
	EXPECT_EQ(1, g._setgetparam(&w, 40, 1));
	// The first piece leaves 11 and 22 here, then the second overwrites them with 33 and 44, so
	// the register ends with the third word.
	EXPECT_EQ(33u, u.camera.get(0xF0F01234u)) << "8-byte pieces to one address";

	record r = { 40, (int32_t)0x801081A2u, 0, 0, 0, 0xF0F01234u, 0, 0, nullptr };
	EXPECT_EQ(1, g._setgetparam(&r, 40, 2));
	EXPECT_EQ(33u, r.value);
	EXPECT_EQ(1, r.result);

	// Counts whose bytes overflow or do not fit a control transfer.
	u.camera.clear_log();
	// In 32 bits, 0x40000001 * 4 wraps to 4 and would pass for one word, and 0x40000000 * 4 wraps
	// to 0. 16384 words make 65536 bytes, one too many, and 0 asks for nothing. The array behind
	// the pointer has just four words, so the count must be checked before it is multiplied or
	// used.
	for (uint32_t count : { 0x40000001u, 0x40000000u, 16384u, 0u }) {
		record bad = { 40, 0x40108161, 0, 0, 0, 0xF0F01234u, count, 0, words };
		EXPECT_EQ((int)0x80000808, g._setgetparam(&bad, 40, 1)) << count;
		bad.id = (int32_t)0x801081A2u;
		EXPECT_EQ((int)0x80000808, g._setgetparam(&bad, 40, 2)) << count;
	}
	EXPECT_TRUE(u.camera.log().empty());
	// The size is given twice, in the record and in the call, and either one being 39 is enough
	// for a refusal.
	record small = { 39, 0x40108161, 0, 0, 0, 0xF0F01234u, 1, 0, nullptr };
	EXPECT_EQ((int)0x80000808, g._setgetparam(&small, 40, 1));
	EXPECT_EQ((int)0x80000808, g._setgetparam(&w, 39, 1));
	EXPECT_EQ((int)0x80000808, g._setgetparam(&w, 40, 2)) << "write id with read kind";
}

TEST(GrabIidcUsbStrings, WholeVersionTextEndsInATerminator)
{
	iidcsim_config c = camera("K30910-50U-50");
	for (uint32_t i = 0; i < 64; i++)
		c.registers[0xF0F04C04u + 4 * i] = 0x41424344u;	// "ABCD", never ending
	usbgrabber u(c);
	char text[17];
	memset(text, 'x', sizeof text);
	// A 16-byte buffer takes 15 characters and the terminator, cutting the fourth word short;
	// text[16] lies outside the stated size and must keep its 'x'.
	EXPECT_EQ(15, u.g->get_wholecameraversion(text, 16));
	EXPECT_EQ(0, text[15]);
	EXPECT_EQ('x', text[16]);
	EXPECT_STREQ("ABCDABCDABCDABC", text);
	char whole[300];
	// The buffer has room for more and 64 words are filled, so it is the word limit that ends the
	// text: 63 * 4 = 252.
	EXPECT_EQ(252, u.g->get_wholecameraversion(whole, sizeof whole)) << "at most 63 words";

	// This is the third word, 0x4C04 + 8; a zero there ends the text after two words, or 8
	// characters.
	u.camera.set(0xF0F04C0Cu, 0);
	EXPECT_EQ(8, u.g->get_wholecameraversion(whole, sizeof whole));
	EXPECT_STREQ("ABCDABCD", whole);
}

// On the foundation layer's clock the status reads the grabber keeps (the
// connection check, 1000 ms; the cooler status, 10 s) ask the camera again
// a second, days, or a whole turn of the 32-bit tick after the last (the
// 32-bit difference took a read 2^32 ms and 100 ms old for one 100 ms
// old), from 1000 ms or just before the 32-bit wrap; and a step of the time
// of day alone leaves the last read standing. The K30910-36U has a cooler.
TEST(GrabIidcUsbAlive, StatusReadsOfAnyAgeAreReadAgain)
{
	usbgrabber u(camera("K30910-36U", 0x1100));
	ASSERT_EQ(1, u.initialized);
	ASSERT_NE(0, u.g->get_coolerkind());
	int value = 0;
	// Returns the number of transfers a status query caused; 0 means that it was answered from the
	// value kept from the last read.
	auto reads = [&](const std::function<int()> &call) {
		u.camera.clear_log();
		EXPECT_EQ(1, call());
		return u.camera.log().size();
	};
	const std::function<int()> alive = [&] { return u.g->iidc_getsystemalive(value); };
	const std::function<int()> cooler = [&] { return u.g->iidc_getsensorcoolerstatus(value); };
	const struct {
		const char *what;
		const std::function<int()> &call;
		uint64_t interval;
	} guards[] = { { "connection check", alive, 1000 }, { "cooler status", cooler, 10000 } };
	for (const auto &g : guards) {
		zelotest::each_stamp_and_age(std::string("a ") + g.what, [&](uint64_t stamp, uint64_t age) {
			// Starts 100 s before the stamp. Advancing by 100000 ms exceeds both intervals, so the
			// second query must read the camera, and the kept value is then dated exactly at the
			// stamp.
			zelotest::testclock clock(stamp - 100000);
			reads(g.call); // the clock went back: read afresh
			clock.advance(100000);
			EXPECT_LT(0u, reads(g.call));
			clock.step_wall(3600);
			EXPECT_EQ(0u, reads(g.call)) << "a step of the time of day alone";
			clock.advance(age);
			// A value becomes due at exactly its interval: at an age of 1000 ms the connection
			// check reads again, while the cooler status is still answered from the kept value
			// until 10000 ms.
			EXPECT_EQ(age >= g.interval, reads(g.call) > 0);
		});
	}
}

TEST(GrabIidcUsbAlive, ConnectionCheck)
{
	usbgrabber u(camera("K30910-50U-50"));
	int state = 0;
	EXPECT_EQ(1, u.g->iidc_getsystemalive(state));
	EXPECT_EQ(2, state);

	// A temperature stop the camera reports in its status register.
	iidcsim_config c = camera("K30910-36U", 0x1100);
	usbgrabber hot(c);
	ASSERT_EQ(1, hot.initialized);
	EXPECT_EQ(1, hot.g->iidc_getsystemalive(state));
	EXPECT_EQ(2, state);
	hot.camera.set(CSR + 0x482C, 1u << 29);
	// The check just made would otherwise still be recent enough to answer for the camera; the
	// unknown state makes the next query read the status register and find bit 29.
	hot.g->var().connection = _var_grabiidcusb::CONNECTION_UNKNOWN;
	EXPECT_EQ(1, hot.g->iidc_getsystemalive(state));
	EXPECT_EQ(1, state);
	uint32_t v = 0;
	// The temperature stop counts as a lost connection from then on, so a register read is refused
	// with the same code as in the lost-connection test.
	EXPECT_EQ((int)0x80000F07, hot.g->iidc_regread(0x400, v));
}

} // namespace
