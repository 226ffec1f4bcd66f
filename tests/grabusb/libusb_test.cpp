// The transport against simulated devices through the real libusb 0.1:
// enumeration (which devices are taken, the limit, the order, the purge, the
// handles it gives back), register, command and bulk transfers, resets with
// re-detection, the code mapping, strings and the trace lines.
#include <gtest/gtest.h>

#include <stdio.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "LIBUSB.h"
#include "grabusb_globals.h"
#include "qLogText.h"
#include "usbtap.h"
#include "usbtest.h"

using namespace usbtest;

namespace {

class Transport : public ::testing::Test
{
protected:
	void SetUp() override
	{
		usbsim::instance();
		usbtap_clear();
		// The bound is a process-wide variable, so it is set again before each test; the bulk test
		// relies on exactly this value.
		LIBUSB::g_max_bulksize = 0xA20000;
	}
};

bool has(const usbsim_device &d, usbsim_event::kind_t kind)
{
	return !d.events(kind).empty();
}

// gethandles leaves an open libusb handle in each record. Tests that do not pass a record on to a
// LIBUSB object have to close it themselves.
void close_list(tagLIBUSBINFO *list, int count)
{
	for (int i = 0; i < count; i++)
		if (list[i].handle)
			usb_close(list[i].handle);
}

TEST_F(Transport, ForeignDevicesAreNeverConfiguredOrClaimed)
{
	usbsim_spec foreign = vision("F1");
	foreign.vid = 0x1234;
	// The right vendor with a product id missing from the table: matching the vendor alone would
	// wrongly take this device.
	usbsim_spec unlisted = vision("F2");
	unlisted.pid = 0x1441;  // between two rows of the table
	usbsim_device a(foreign), b(unlisted), c(vision("C1"));
	a.plug();
	b.plug();
	c.plug();
	tagLIBUSBINFO *list = nullptr;
	int count = 0;
	ASSERT_EQ(0, LIBUSB::gethandles(list, count));
	ASSERT_EQ(1, count);
	EXPECT_STREQ("C1", list[0].serial);
	// Not even a control request may reach a device that is not ours, as another program might be
	// using it.
	for (usbsim_device *d : { &a, &b }) {
		EXPECT_FALSE(has(*d, usbsim_event::SETCONFIG));
		EXPECT_FALSE(has(*d, usbsim_event::CLAIM));
		EXPECT_FALSE(has(*d, usbsim_event::CONTROL));
	}
	// The USB3 Vision camera's control, event and stream interfaces, each
	// holding endpoints the transport uses.
	std::vector<uint32_t> claimed;
	for (const usbsim_event &e : c.events(usbsim_event::CLAIM))
		claimed.push_back(e.c);
	EXPECT_EQ((std::vector<uint32_t>{ 0, 1, 2 }), claimed);
	close_list(list, count);
}

TEST_F(Transport, NoSupportedCameraAnswersNoDevice)
{
	tagLIBUSBINFO *list = nullptr;
	// Starts at 7 to show that a failed enumeration writes the count instead of leaving it alone.
	int count = 7;
	EXPECT_EQ(LIBUSBERR_NODEVICE, LIBUSB::gethandles(list, count));
	EXPECT_EQ(0, count);
}

TEST_F(Transport, TwentyFiveCamerasGiveTwentyFourRecords)
{
	std::vector<std::unique_ptr<usbsim_device>> cams;
	for (int i = 0; i < 25; i++) {
		char serial[16];
		snprintf(serial, sizeof serial, "N%02d", i);
		cams.emplace_back(new usbsim_device(vision(serial)));
		cams.back()->plug();
	}
	tagLIBUSBINFO *list = nullptr;
	int count = 0;
	ASSERT_EQ(0, LIBUSB::gethandles(list, count));
	EXPECT_EQ(24, count);
	// Counts the cameras that were never claimed without saying which one is left out, so the test
	// does not depend on the order in which libusb lists the devices.
	int unclaimed = 0;
	for (auto &c : cams)
		unclaimed += has(*c, usbsim_event::CLAIM) ? 0 : 1;
	EXPECT_EQ(1, unclaimed);
	close_list(list, count);
}

TEST_F(Transport, ListIsSortedByProductNumberThenModelThenSerial)
{
	// S3 is plugged before S2 though both have the same model, so plug order alone would not give
	// the expected serial order.
	usbsim_device a(vision("S1", "K72455-01")), b(vision("S3", "K1369-23B")), c(vision("S2", "K1369-23B"));
	a.plug();
	b.plug();
	c.plug();
	tagLIBUSBINFO *list = nullptr;
	int count = 0;
	ASSERT_EQ(0, LIBUSB::gethandles(list, count));
	ASSERT_EQ(3, count);
	EXPECT_STREQ("K1369-23B", list[0].model);
	EXPECT_STREQ("S2", list[0].serial);
	EXPECT_STREQ("S3", list[1].serial);
	EXPECT_STREQ("K72455-01", list[2].model);
	close_list(list, count);
}

TEST(UsbdevSort, OrdersPairs)
{
	struct row
	{
		const char *first_model, *first_serial, *second_model, *second_serial;
	} const rows[] = {
		{ "K1369-23B", "9", "K72455-01", "1" },	// four digits before five
		{ "K45-1", "1", "K0123-5", "1" },	// leading zeros do not count
		{ "K1234", "1", "K12-3", "1" },		// digits to the end count as none
		{ "K12-3", "1", "K13-1", "1" },		// equal counts: digit by digit
		{ "K12-3", "1", "K12-4", "1" },		// equal numbers: the model text
		{ "ABC", "1", "Abc", "1" },		// other models: byte strings
		{ "K1", "A", "K1", "B" },		// equal models: the serial
	};
	for (const row &r : rows) {
		// Each pair is stored the wrong way round, so a sort that does nothing fails every row.
		tagLIBUSBINFO list[2];
		memset(list, 0, sizeof list);
		snprintf(list[0].model, sizeof list[0].model, "%s", r.second_model);
		snprintf(list[0].serial, sizeof list[0].serial, "%s", r.second_serial);
		snprintf(list[1].model, sizeof list[1].model, "%s", r.first_model);
		snprintf(list[1].serial, sizeof list[1].serial, "%s", r.first_serial);
		usbdev_sort(2, list);
		EXPECT_STREQ(r.first_model, list[0].model) << r.first_model << " / " << r.second_model;
		EXPECT_STREQ(r.first_serial, list[0].serial) << r.first_model << " / " << r.second_model;
	}
}

TEST_F(Transport, StaleDataOfMethodOneIidcCamerasIsPurged)
{
	// Three cases: a method-1 camera with leftover data, a method-1 camera without any, and a
	// method-2 camera (product 0x142B) whose leftover data must stay where it is.
	usbsim_device stale(iidc("P1")), clean(iidc("P2")), fx3(iidc("P3", "K30910-50U-54", 0x142B));
	stale.queue_in(0x81, std::vector<uint8_t>(3000, 7));
	fx3.queue_in(0x81, std::vector<uint8_t>(3000, 7));
	stale.plug();
	clean.plug();
	fx3.plug();
	tagLIBUSBINFO *list = nullptr;
	int count = 0;
	ASSERT_EQ(0, LIBUSB::gethandles(list, count));
	ASSERT_EQ(3, count);
	close_list(list, count);

	// One probe of 1024 bytes at 10 ms per method-1 camera; the camera
	// that answered is read empty (36,000,032 bytes at its time-out).
	auto reads = usbtap_calls("usb_bulk_read");
	int probes = 0, purges = 0;
	for (const usbtap_call &c : reads) {
		probes += c.size == 1024 && c.timeout == 10 ? 1 : 0;
		purges += c.size == 36000032 && c.timeout == 1000 ? 1 : 0;
	}
	EXPECT_EQ(2, probes);
	EXPECT_EQ(1, purges);
	// ... and then told to stop: 0 written to 0xF0F00634.
	std::vector<usbsim_event> writes;
	// Type 0x40 picks writes to the device, leaving out the 0xC0 reads that enumeration may make.
	for (const usbsim_event &e : stale.events(usbsim_event::CONTROL))
		if (e.a == 0x40)
			writes.push_back(e);
	ASSERT_EQ(1u, writes.size());
	const usbsim_event &w = writes[0];
	EXPECT_EQ(0x7F, w.b);
	EXPECT_EQ(0x0634u, w.c);
	EXPECT_EQ(0xF0F0u, w.d);
	EXPECT_EQ(std::vector<uint8_t>(4, 0), w.data);
	// A probe that finds nothing must not lead to a stop command.
	for (const usbsim_event &e : clean.events(usbsim_event::CONTROL))
		EXPECT_NE(0x40, e.a);
	// The method-2 camera is not purged at all.
	EXPECT_FALSE(has(fx3, usbsim_event::URBIN));
}

TEST_F(Transport, EndpointsOfBothLayouts)
{
	usbsim_device v(vision("E1")), i(iidc("E2"));
	v.plug();
	i.plug();
	bool found = false;
	tagLIBUSBINFO rv = take("E1", found);
	ASSERT_TRUE(found);
	EXPECT_EQ(2, rv.kind);
	EXPECT_EQ(4, rv.endpoints);
	// The array holds an input and an output slot per interface: 0x81 and 0x01 for control, then
	// 0x82 and 0x83 with their output slots left 0. The count of 4 covers the used slots only, so
	// it cannot serve as a bound for walking the array.
	const uint8_t vision_eps[6] = { 0x81, 0x01, 0x82, 0, 0x83, 0 };
	EXPECT_EQ(0, memcmp(vision_eps, rv.endpoint, 6));
	usb_close(rv.handle);
	tagLIBUSBINFO ri = take("E2", found);
	ASSERT_TRUE(found);
	EXPECT_EQ(1, ri.kind);
	EXPECT_EQ(1, ri.method);
	EXPECT_EQ(2, ri.endpoints);
	EXPECT_EQ(0x81, ri.endpoint[0]);
	EXPECT_EQ(0x02, ri.endpoint[1]);
	usb_close(ri.handle);
}

TEST_F(Transport, SkippedDevicesGiveTheirHandleBack)
{
	usbsim_device d(vision("H1"));
	// The device is opened and one claim is refused, which takes enumeration down its path for
	// skipping a device it has already opened.
	d.fail_claims(1);
	d.plug();
	tagLIBUSBINFO *list = nullptr;
	int count = 0;
	EXPECT_EQ(LIBUSBERR_NODEVICE, LIBUSB::gethandles(list, count));
	// Proves that the claim was tried; otherwise a device that was never opened would pass the
	// client check below as well.
	EXPECT_TRUE(has(d, usbsim_event::CLAIM));
	EXPECT_EQ(0, settled_clients(d, 0));
}

TEST_F(Transport, RegisterTransfersUseVendorRequestsWithTheAddressSplit)
{
	usbsim_device d(iidc("R1"));
	d.plug();
	bool found = false;
	std::unique_ptr<LIBUSB> usb(LIBUSB::new_instance(take("R1", found)));
	ASSERT_TRUE(found);
	// Enumeration makes control requests of its own; they are dropped so that the two below stand
	// at index 0 and 1.
	d.clear_events();
	// The word travels low byte first, so 0x11223344 must be seen as 44 33 22 11.
	uint32_t v = 0x11223344;
	EXPECT_EQ(0, usb->regwrite(0xF0F00634, &v, 4));
	uint32_t block[2] = {};
	// An address with four different bytes shows which half goes where: 0x5678 in the value,
	// 0x1234 in the index.
	EXPECT_EQ(0, usb->regread(0x12345678, block, 8));
	auto ctrl = d.events(usbsim_event::CONTROL);
	ASSERT_EQ(2u, ctrl.size());
	EXPECT_EQ(0x40, ctrl[0].a);
	EXPECT_EQ(0x7F, ctrl[0].b);
	EXPECT_EQ(0x0634u, ctrl[0].c);
	EXPECT_EQ(0xF0F0u, ctrl[0].d);
	EXPECT_EQ((std::vector<uint8_t>{ 0x44, 0x33, 0x22, 0x11 }), ctrl[0].data);
	EXPECT_EQ(0xC0, ctrl[1].a);
	EXPECT_EQ(0x7F, ctrl[1].b);
	EXPECT_EQ(0x5678u, ctrl[1].c);
	EXPECT_EQ(0x1234u, ctrl[1].d);
	usb->close(0);
}

TEST_F(Transport, ShortRegisterAndCommandTransfersFail)
{
	// A camera that moves fewer bytes than asked: the transfer failed, with
	// the transport's general code, and no bytes are passed off as read.
	usbsim_device d(iidc("S1"));
	d.plug();
	bool found = false;
	std::unique_ptr<LIBUSB> usb(LIBUSB::new_instance(take("S1", found)));
	ASSERT_TRUE(found);
	struct row {
		const char *what;
		int moved; // bytes the device moves
		std::function<int()> call;
	};
	uint32_t word = 0, block[2] = {};
	char cmd[16] = { 1, 2, 3 };
	// Covers no bytes at all, part of a word, and one whole word of two. The last matters because
	// a multiple of 4 could pass for a complete register.
	const row rows[] = {
		{ "read 4, 2 moved", 2, [&] { return usb->regread(0xF0F00100, &word, 4); } },
		{ "read 4, 0 moved", 0, [&] { return usb->regread(0xF0F00100, &word, 4); } },
		{ "read 8, 4 moved", 4, [&] { return usb->regread(0xF0F00100, block, 8); } },
		{ "write 4, 2 moved", 2, [&] { return usb->regwrite(0xF0F00634, &word, 4); } },
		{ "write 4, 0 moved", 0, [&] { return usb->regwrite(0xF0F00634, &word, 4); } },
		{ "command 16, 8 taken", 8, [&] { return usb->send_cmd(cmd, sizeof cmd, 100); } },
	};
	for (const row &r : rows) {
		// The shortening applies to one transfer only, so each row is called twice: the first call
		// must fail and the second succeed.
		d.short_transfers(r.moved, 1);
		EXPECT_EQ((int)LIBUSBERR_OTHER, r.call()) << r.what;
		// The next transfer is whole again and succeeds.
		EXPECT_EQ(0, r.call()) << r.what;
	}
	usb->close(0);
}

TEST_F(Transport, BulkReadAsksAtMostTheBoundAndReportsWhatArrived)
{
	usbsim_device d(iidc("B1", "K30910-50U-54", 0x142B));
	d.plug();
	bool found = false;
	std::unique_ptr<LIBUSB> usb(LIBUSB::new_instance(take("B1", found)));
	ASSERT_TRUE(found);
	d.queue_in(0x81, std::vector<uint8_t>(5000, 1));
	// The buffer of 0x1000000 bytes is larger than the bound of 0xA20000, so the request has to be
	// cut.
	std::vector<char> buffer(0x1000000);
	uint32_t got = 0;
	// Forgets the calls made during enumeration, so that only the read under test is counted.
	usbtap_clear();
	EXPECT_EQ(0, usb->bulk_read(buffer.data(), 0x1000000, got, 1000));
	EXPECT_EQ(5000u, got);
	auto reads = usbtap_calls("usb_bulk_read");
	// Exactly one libusb call: the transport does not go on to ask for the rest after 5000 bytes
	// have arrived.
	ASSERT_EQ(1u, reads.size());
	EXPECT_EQ(0xA20000, reads[0].size);
	EXPECT_EQ(0x81, reads[0].ep);
	usb->close(0);
}

TEST_F(Transport, EndpointResetsByKind)
{
	usbsim_device i(iidc("X1")), v(vision("X2"));
	i.plug();
	v.plug();
	bool found = false;
	std::unique_ptr<LIBUSB> ui(LIBUSB::new_instance(take("X1", found)));
	std::unique_ptr<LIBUSB> uv(LIBUSB::new_instance(take("X2", found)));
	// The argument is a mask of endpoints to reset. With all three bits set an IIDC camera has
	// only its input endpoint 0x81 reset, not 0x02.
	EXPECT_EQ(0, ui->reset_interface(7));
	auto ri = i.events(usbsim_event::RESETEP);
	ASSERT_EQ(1u, ri.size());
	EXPECT_EQ(0x81, ri[0].a);
	EXPECT_EQ(0, uv->reset_interface(7));
	std::vector<int> eps;
	for (const usbsim_event &e : v.events(usbsim_event::RESETEP))
		eps.push_back(e.a);
	// Mask 7 on a vision camera resets all four endpoints, both directions of the control
	// interface included; mask 4 below leaves only the stream endpoint 0x83.
	EXPECT_EQ((std::vector<int>{ 0x81, 0x01, 0x82, 0x83 }), eps);
	v.clear_events();
	EXPECT_EQ(0, uv->reset_interface(4));
	ASSERT_EQ(1u, v.events(usbsim_event::RESETEP).size());
	EXPECT_EQ(0x83, v.events(usbsim_event::RESETEP)[0].a);
	ui->close(0);
	uv->close(0);
}

TEST(TransportCodes, LibusbResultsMapToTransportCodes)
{
	// The low byte of a specific code is the errno in hex: 22 is 0x16, 12 is 0x0C, 5 is 0x05 and
	// 116 is 0x74. 110 shares the time-out code of 116, and results without a row of their own,
	// such as -32 and -1, get the general 0x80001FFF.
	struct row
	{
		int result;
		int32_t code;
	} const rows[] = {
		{ -116, (int32_t)0x80001074 }, { -110, (int32_t)0x80001074 }, { -22, (int32_t)0x80001016 },
		{ -12, (int32_t)0x8000100C },  { -5, (int32_t)0x80001005 },   { -32, (int32_t)0x80001FFF },
		{ -1, (int32_t)0x80001FFF },
	};
	for (const row &r : rows)
		EXPECT_EQ(r.code, LIBUSB::map_error(r.result)) << r.result;
}

TEST_F(Transport, ExpiredTransferIsATimeout)
{
	usbsim_device d(vision("T1"));
	d.plug();
	bool found = false;
	std::unique_ptr<LIBUSB> usb(LIBUSB::new_instance(take("T1", found)));
	ASSERT_TRUE(found);
	char ack[16];
	// Starts at 99 so the check below shows that a timed-out read sets the count to 0.
	uint32_t got = 99;
	EXPECT_EQ(LIBUSBERR_TIMEOUT, usb->receive_ack(ack, sizeof ack, 50, &got));
	EXPECT_EQ(0u, got);
	usb->close(0);
}

TEST_F(Transport, RedetectionTakesTheNewHandleAndGivesTheOldBack)
{
	usbsim_device d(vision("D1"));
	d.plug();
	bool found = false;
	std::unique_ptr<LIBUSB> usb(LIBUSB::new_instance(take("D1", found)));
	ASSERT_TRUE(found);
	usb_dev_handle *old = usb->get_handle();
	EXPECT_EQ(0, usb->reset_device(1));
	// The old handle is still open while the new one is obtained, so the two pointers can be
	// compared.
	EXPECT_NE(old, usb->get_handle());
	EXPECT_TRUE(has(d, usbsim_event::RESET));
	// One client left means the old handle was closed; two would mean it leaked.
	EXPECT_EQ(1, settled_clients(d, 1));
	char text[64];
	// Reading the serial through the transport shows that it still answers for the same camera
	// after the reset.
	EXPECT_EQ(0, usb->getstring(7, text, sizeof text));
	EXPECT_STREQ("D1", text);
	usb->close(0);
	EXPECT_EQ(0, settled_clients(d, 0));
}

TEST_F(Transport, LostDeviceIsGivenUpAndKeepsItsHandle)
{
	usbsim_device d(vision("L1"));
	d.plug();
	bool found = false;
	std::unique_ptr<LIBUSB> usb(LIBUSB::new_instance(take("L1", found)));
	ASSERT_TRUE(found);
	usb_dev_handle *old = usb->get_handle();
	// The device disappears at the reset, so enumerating again cannot find it.
	d.lose_on_reset(true);
	EXPECT_EQ(LIBUSBERR_NODEVICE, usb->reset_device(1));
	// The old handle is kept so that close() still has one to give back.
	EXPECT_EQ(old, usb->get_handle());
	usb->close(0);
}

TEST_F(Transport, RedetectionLeavesOtherCamerasAlone)
{
	usbsim_device a(iidc("O1")), b(iidc("O2"));
	a.plug();
	b.plug();
	bool found = false;
	std::unique_ptr<LIBUSB> ua(LIBUSB::new_instance(take("O1", found)));
	std::unique_ptr<LIBUSB> ub(LIBUSB::new_instance(take("O2", found)));
	ASSERT_TRUE(found);
	// Stale data in the other camera: a purge would read it and stop it.
	b.queue_in(0x81, std::vector<uint8_t>(100, 9));
	b.clear_events();
	EXPECT_EQ(0, ua->reset_device(1));
	EXPECT_FALSE(has(b, usbsim_event::URBIN));
	for (const usbsim_event &e : b.events(usbsim_event::CONTROL))
		EXPECT_NE(0x40, e.a);
	EXPECT_EQ(1, settled_clients(b, 1));
	EXPECT_EQ(1, settled_clients(a, 1));
	uint32_t got = 0;
	std::vector<char> buffer(1024);
	// All 100 bytes are still there, so the other camera was neither read nor drained during the
	// reset of the first, and its handle still works.
	EXPECT_EQ(0, ub->bulk_read(buffer.data(), 1024, got, 100));
	EXPECT_EQ(100u, got);
	ua->close(0);
	ub->close(0);
}

// Two cameras re-detected by two threads at once while a third device comes
// and goes: libusb 0.1's bus and device lists are one for the process (a
// device that left is freed by the next enumeration), so enumerations must
// not overlap. ASan watches the lists.
TEST_F(Transport, ConcurrentRedetectionsStress)
{
	usbsim_device a(vision("Z1")), b(vision("Z2"));
	a.plug();
	b.plug();
	bool found = false;
	std::unique_ptr<LIBUSB> ua(LIBUSB::new_instance(take("Z1", found)));
	std::unique_ptr<LIBUSB> ub(LIBUSB::new_instance(take("Z2", found)));
	ASSERT_TRUE(found);
	// Each thread writes only its own element and the test reads them after the joins, so plain
	// ints are enough.
	int fails[2] = { 0, 0 };
	auto run = [&](LIBUSB *usb, int *failed) {
		for (int i = 0; i < 6; i++)
			*failed += usb->reset_device(1) != 0 ? 1 : 0;
	};
	std::atomic<bool> done{ false };
	// Keeps the vanished devices alive until the test ends. Only the churn thread touches it while
	// the threads run.
	std::vector<std::unique_ptr<usbsim_device>> gone;
	std::thread churn([&] {
		// At 3 ms or more per round this lasts at least 600 ms unless done is set first; the limit
		// keeps the thread finite.
		for (int i = 0; i < 200 && !done; i++) {
			gone.emplace_back(new usbsim_device(vision("ZX")));
			gone.back()->plug();
			std::this_thread::sleep_for(std::chrono::milliseconds(3));
			gone.back()->vanish();
		}
	});
	std::thread t1(run, ua.get(), &fails[0]);
	std::thread t2(run, ub.get(), &fails[1]);
	t1.join();
	t2.join();
	// Set only after both resetting threads have ended, so the device churn is not stopped while a
	// reset is still running.
	done = true;
	churn.join();
	EXPECT_EQ(0, fails[0]);
	EXPECT_EQ(0, fails[1]);
	EXPECT_EQ(1, settled_clients(a, 1));
	EXPECT_EQ(1, settled_clients(b, 1));
	ua->close(0);
	ub->close(0);
}

TEST_F(Transport, StringsAndDescriptorValues)
{
	usbsim_spec s = vision("SN77", "K43896-03");
	s.bcddevice = 0x0123;
	// The serial's string descriptor gets index 6 while the model is still read with getstring id
	// 6, which shows that the ids are the transport's own and not descriptor indexes.
	s.iserial = 6;
	usbsim_device d(s);
	d.plug();
	bool found = false;
	tagLIBUSBINFO rec = take("SN77", found);
	ASSERT_TRUE(found);
	EXPECT_STREQ("K43896-03", rec.model);
	std::unique_ptr<LIBUSB> usb(LIBUSB::new_instance(rec));
	char text[256];
	EXPECT_EQ(0, usb->getstring(5, text, sizeof text));
	EXPECT_STREQ("Tarnoweli", text);
	EXPECT_EQ(0, usb->getstring(6, text, sizeof text));
	EXPECT_STREQ("K43896-03", text);
	// A buffer of 3 holds two characters and the terminator: the text is cut to "SN" and the call
	// still succeeds.
	EXPECT_EQ(0, usb->getstring(7, text, 3));
	EXPECT_STREQ("SN", text);
	EXPECT_EQ(0, usb->getstring(8, text, sizeof text));
	EXPECT_STREQ("", text);
	EXPECT_EQ(LIBUSBERR_STRINGID, usb->getstring(10, text, sizeof text));
	int value = 0;
	struct
	{
		int id;
		int value;
	} const values[] = { { 1, 0x0300 }, { 2, 0xF5C2 }, { 3, 0x1429 }, { 4, 0x0123 } };
	for (const auto &v : values) {
		EXPECT_EQ(0, usb->getstring(v.id, value));
		EXPECT_EQ(v.value, value) << v.id;
	}
	EXPECT_EQ(LIBUSBERR_NOTOFFERED, usb->getstring(5, value));
	// value held 0x0123 from the last row, so the 0 shows that it is cleared when the id is not
	// offered.
	EXPECT_EQ(0, value);
	usb->close(0);
}

// Trace lines: what each mask bit adds to the USB log.
class Trace : public Transport
{
protected:
	void SetUp() override
	{
		// The base fixture's reset must still happen, as overriding SetUp replaces it.
		Transport::SetUp();
		// An array and not a pointer to a literal, since mkstemp writes the chosen name over the
		// X's. The descriptor is closed at once because the log opens the file by its path.
		char name[] = "/tmp/usbtraceXXXXXX";
		const int fd = mkstemp(name);
		ASSERT_GE(fd, 0);
		::close(fd);
		path = name;
		ASSERT_EQ(1, g_libusblog.start(path.c_str(), "%s", "start libgrabusb.so"));
	}
	void TearDown() override
	{
		// The log is finished before its file is removed, and the mask goes back to 0 because it
		// is global and would make later tests write trace lines.
		g_libusblog.finish();
		g_nEnableLibusbLog = 0;
		unlink(path.c_str());
	}
	std::string text()
	{
		// Lines may still be buffered in the log, so they are flushed before the file is read.
		g_libusblog.flush();
		std::ifstream f(path);
		std::stringstream s;
		s << f.rdbuf();
		return s.str();
	}
	std::string path;
};

TEST_F(Trace, MaskBitsChooseTheLines)
{
	usbsim_device d(iidc("TR1", "K30910-50U-54", 0x142B));
	d.plug();
	bool found = false;
	std::unique_ptr<LIBUSB> usb(LIBUSB::new_instance(take("TR1", found)));
	ASSERT_TRUE(found);
	// Every row runs the same write, read and bulk read; only the mask differs. The absent text
	// shows that a bit does not bring in the lines of another one.
	struct row
	{
		int mask;
		const char *present;
		const char *absent;
	} const rows[] = {
		{ 0x10, "CTRLWRITE( ADDR=0xF0F00634, VALUE =0x00000005 @0x", "CTRLREAD" },
		{ 0x10, "BULKREAD ( HOST=0x00000400, DEVICE=0x00000006 @0x", "CTRLREAD" },
		{ 0x100, "CTRLREAD ( ADDR=0xF0F00100, VALUE =0x00000000 @0x", "CTRLWRITE" },
		{ 0x100, "CTRLREAD", "BULKREAD" },
		// Dumps of a 6-byte read hold the three words that arrived.
		{ 0x1000, ",,1,2,3\r\n", "BULKREAD" },
		{ 0x2000, ",,0001,0002,0003\r\n", ",,0001,0002,0003,0000" },
	};
	for (const row &r : rows) {
		g_nEnableLibusbLog = r.mask;
		// The log grows from row to row, so only what is added after this point is searched.
		const std::string before = text();
		uint32_t v = 5;
		usb->regwrite(0xF0F00634, &v, 4);
		usb->regread(0xF0F00100, &v, 4);
		// Six bytes are three 16-bit words, low byte first: 1, 2 and 3. The rest of the 1024-byte
		// buffer is zero, so a dump running past the received bytes would show a further 0000. In
		// the BULKREAD line, HOST is the 0x400 bytes asked for and DEVICE the 6 that came.
		d.queue_in(0x81, { 1, 0, 2, 0, 3, 0 });
		std::vector<char> buffer(1024, 0);
		uint32_t got = 0;
		usb->bulk_read(buffer.data(), 1024, got, 1000);
		const std::string added = text().substr(before.size());
		EXPECT_NE(std::string::npos, added.find(r.present)) << r.mask << "\n" << added;
		EXPECT_EQ(std::string::npos, added.find(r.absent)) << r.mask << "\n" << added;
	}
	// Any positive mask logs failures; -1 (no log) logs nothing.
	g_nEnableLibusbLog = 1;
	uint32_t got = 0;
	char small[16];
	std::string before = text();
	// Nothing is queued, so the read expires after 20 ms. The line shows the raw libusb result,
	// 0xFFFFFF92 being -110, and not the mapped transport code.
	usb->bulk_read(small, sizeof small, got, 20);
	EXPECT_NE(std::string::npos, text().substr(before.size()).find("BULKREAD ( HOST=0x00000010, DEVICE=0xFFFFFF92 @0x"));
	EXPECT_NE(std::string::npos, text().substr(before.size()).find("!!!ERROR!!!"));
	g_nEnableLibusbLog = -1;
	before = text();
	usb->bulk_read(small, sizeof small, got, 20);
	EXPECT_EQ(before, text());
	usb->close(0);
}

TEST_F(Trace, CommandAndAcknowledgeLines)
{
	usbsim_device d(vision("TR2"));
	d.plug();
	bool found = false;
	std::unique_ptr<LIBUSB> usb(LIBUSB::new_instance(take("TR2", found)));
	ASSERT_TRUE(found);
	g_nEnableLibusbLog = 0x10;
	// A READMEM of 4 bytes at 0x0000FFFF12345678.
	uint8_t cmd[24] = { 0x55, 0x33, 0x56, 0x43, 0x00, 0x40, 0x00, 0x08, 12, 0, 7, 0,
			    0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0,    0,    0,  0, 4, 0 };
	// The address is bytes 12 to 19 of the command, low byte first. VALUE is the last four bytes
	// read as one word: 00 00 04 00 gives 00040000, so the length of 4 appears in the upper half.
	EXPECT_EQ(0, usb->send_cmd((char *)cmd, sizeof cmd, 100));
	// An acknowledge with a 12-byte header and 4 data bytes, 16 in all, carrying the same request
	// id 7 as the command. The data EF BE AD DE is logged as DEADBEEF.
	d.queue_in(0x81, { 0x55, 0x33, 0x56, 0x43, 0, 0, 0x01, 0x08, 4, 0, 7, 0, 0xEF, 0xBE, 0xAD, 0xDE });
	char ack[16];
	uint32_t got = 0;
	EXPECT_EQ(0, usb->receive_ack(ack, sizeof ack, 100, &got));
	EXPECT_EQ(16u, got);
	const std::string t = text();
	// The column widths are part of the expected text: an acknowledge carries no address, so 26
	// blanks fill that place and keep VALUE lined up with the command line.
	const std::string command = "READ_CMD ( ADDR=0x0000FFFF 12345678, VALUE=00040000" + std::string(10, ' ') + "@0x";
	const std::string answer = "READ_ACK ( " + std::string(26, ' ') + "VALUE=DEADBEEF" + std::string(10, ' ') + "@0x";
	EXPECT_NE(std::string::npos, t.find(command)) << t;
	EXPECT_NE(std::string::npos, t.find(answer)) << t;
	usb->close(0);
}

} // namespace
