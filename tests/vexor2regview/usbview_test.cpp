// The VEXOR USB3 register view over the simulated IIDC2 camera of the
// simulated grabber: creation and the model settings, the open checks,
// the footer array and its stamps, the capture words and direct register
// access.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "camera_regparam.h"
#include "grabsim.h"
#include "iidc2camera.h"
#include "properties.h"
#include "property.h"
#include "timestamp.h"
#include "vexor2regmodels.h"
#include "viewvexor2usb.h"
#include "zeloapi4.h"
#include "vexor2usbcamera.h"
#include "zelobase.h"

namespace {

using namespace vexor2test;

// The whole model name decides: K49895-901 has no contrast gains, while K49895-9011, longer by one
// digit, has 8. A comparison by prefix would mix them up.
TEST(Vexor2Usb, CreationSettingsByModel)
{
	struct {
		const char *model;
		int unitfloor, contrast, multiline;
	} const cases[] = {
		{ "K71032-01", 0, 0, 2 }, { "K49895-901", 1, 0, 0 }, { "K49895-9011", 1, 8, 0 }, { "K81422-01", 1, 0, 3 },
	};
	for (const auto &c : cases) {
		usbcamera u(vexorcamera(), c.model);
		ASSERT_EQ(1, u.made) << c.model;
		EXPECT_EQ(c.unitfloor, u.view->get_unitfloor()) << c.model;
		// Both getters answer the number of entries and point t at their table, so the heights
		// must be read after the second call.
		const double *t = nullptr;
		EXPECT_EQ(c.contrast, u.view->get_contrastgains(t)) << c.model;
		EXPECT_EQ(c.multiline, u.view->get_multilineheights(t)) << c.model;
		if (c.multiline == 2) {
			EXPECT_EQ(1, t[0]);
			EXPECT_EQ(4, t[1]);
		}
		// Command 10 with IMAGE BUFFER MODE, and command 16.
		EXPECT_EQ(VEXOR2USB_FLAG_BUFFEREDACQ, u.view->get_modelflags() & VEXOR2USB_FLAG_BUFFEREDACQ);
		// Compared without a mask, so a further flag in this second word would fail the test.
		EXPECT_EQ(VEXOR2USB_FLAG2_RESTARTRECOVERY, u.view->get_modelflags2());
	}
}

TEST(Vexor2Usb, NoBufferedAcquisitionWithoutImageBufferMode)
{
	usbcamera u(vexorcamera("1.02.00", { "register IMAGE BUFFER MODE\nabsent\n" }));
	ASSERT_EQ(1, u.made);
	EXPECT_EQ(0u, u.view->get_modelflags() & VEXOR2USB_FLAG_BUFFEREDACQ);
	// Restart recovery is expected to go together with buffered acquisition, while the creation
	// itself still succeeds.
	EXPECT_EQ(0u, u.view->get_modelflags2());
}

TEST(Vexor2Usb, CameraStringsAreBoundedToTheirFields)
{
	// 1024 characters without a terminator in the camera's block.
	const std::string longversion = "1." + std::string(1022, '7');
	usbcamera u("register DEVICE FIRMWARE VERSION\ncount 1024\ntext " + longversion +
		    "\nregister ORIGINAL MODEL NAME\ncount 1024\ntext " + std::string(1024, 'M') +
		    "\nregister ACQUISITION COMMAND\nvalues 1 8\nvalue 1\n");
	ASSERT_EQ(1, u.made);
	char text[256] = {};
	EXPECT_EQ(1, u.view->getstring(ZELO_IDSTR_CAMERAVERSION, text, sizeof text));
	// 63 characters and a terminator make a field of 64. The caller's buffer holds 256, so the cut
	// comes from the view's own field and not from the buffer size given here.
	EXPECT_EQ(longversion.substr(0, 63), text);
	EXPECT_EQ(1, u.view->getstring(ZELO_IDSTR_ORIGINALMODELNAME, text, sizeof text));
	EXPECT_EQ(std::string(63, 'M'), text);
}

// The level is written when the camera's version is at least the runtime's level and the stored
// text differs: 1.02.00 with 0.50 is written, 0.99 is left alone. A version starting with a letter
// is skipped and still answers 1. The three checks fail independently of each other, so a row has
// one result for each.
TEST(Vexor2Usb, OpenChecks)
{
	struct {
		const char *name;
		std::string text;
		int requestversion, limitedversion, beforeopen;
		bool written;
	} const cases[] = {
		{ "at the level", vexorcamera(), 1, 1, 1, false },
		{ "below the level", vexorcamera("0.99", { "register DEVICE LIMTED VERSION\ncount 16\ntext 0.50\n" }), 1, 1, 1,
		  false },
		{ "another level", vexorcamera("1.02.00", { "register DEVICE LIMTED VERSION\ncount 16\ntext 0.50\n" }), 1, 1, 1,
		  true },
		{ "write refused",
		  vexorcamera("1.02.00", { "register DEVICE LIMTED VERSION\ncount 16\ntext 0.50\nfault w 0x83002000\n" }), 1,
		  (int)ZELOERR_FAILWRITECAMERA, 1, true },
		{ "read back differs",
		  vexorcamera("1.02.00", { "register DEVICE LIMTED VERSION\ncount 16\ntext 0.50\ndiscard\n" }), 1,
		  (int)ZELOERR_VERSIONMISMATCH, 1, true },
		{ "version letter", vexorcamera("A1.02", { "register DEVICE LIMTED VERSION\ncount 16\ntext 0.50\n" }), 1, 1, 1,
		  false },
		{ "newer runtime",
		  vexorcamera("1.02.00", { "register MINIMUM ZELO VERSION\ncount 16\nreadonly\ntext 04.00.999999\n" }),
		  (int)ZELOERR_NEWRUNTIMEREQUIRED, 1, 1, false },
		{ "no image size",
		  vexorcamera("1.02.00", { "register IMAGE SIZE\nrectinq 0 4 4 4 4096 1 1 1 1 1024\nrect 0 4096 0 1024\n"
					   "fault r 0x83001002\n" }),
		  1, 1, (int)ZELOERR_UNREACH, false },
	};
	for (const auto &c : cases) {
		usbcamera u(c.text);
		ASSERT_EQ(1, u.made) << c.name;
		EXPECT_EQ(c.requestversion, u.view->check_camera_requestversion()) << c.name;
		// Cleared after the first check and searched before the last one, so the write looked for
		// can come from the level check alone. A refused write is expected in the log too.
		u.cam.sim().clear_log();
		EXPECT_EQ(c.limitedversion, u.view->check_zelo_limitedversion()) << c.name;
		bool written = false;
		for (const iidc2sim::transfer &t : u.cam.sim().get_log()) {
			if (t.direction == 'w' && t.where.find("DEVICE LIMTED VERSION") != std::string::npos) {
				written = true;
				// The full 16-byte field goes out in one transfer. Its first word holds the
				// characters in little-endian order: 31 2E 30 30 is "1.00".
				EXPECT_EQ(16u, t.bytes) << c.name;
				EXPECT_EQ(0x30302E31u, t.value) << c.name << ": \"1.00\"";
			}
		}
		EXPECT_EQ(c.written, written) << c.name;
		EXPECT_EQ(c.beforeopen, u.view->set_parameter_before_open()) << c.name;
	}
}

TEST(Vexor2Usb, LevelWrittenZeroPaddedAndControlsReset)
{
	// The old text is longer than the new one, with '.' and '9' at positions 7 and 8. Without zero
	// padding they would remain behind "1.00.00".
	usbcamera u(vexorcamera("1.02.00", { "register DEVICE LIMTED VERSION\ncount 16\ntext 0.50.99.99\n" }));
	ASSERT_EQ(1, u.made);
	ASSERT_EQ(1, u.view->check_zelo_limitedversion());
	// The characters start 16 bytes after the register's address. They are peeked from the
	// simulator, so the check does not rely on the view's own reading.
	const uint64_t a = u.cam.sim().address_of("DEVICE LIMTED VERSION") + 16;
	// One byte more than the field, so the text is terminated even if the 16 bytes are full.
	char text[17] = {};
	for (int i = 0; i < 4; i++) {
		uint32_t w = 0;
		u.cam.sim().peek(a + 4 * i, w);
		memcpy(text + 4 * i, &w, 4);
	}
	EXPECT_STREQ("1.00.00", text);
	EXPECT_EQ(0, text[7] | text[8] | text[15]);
	bool reset = false;
	for (const std::string &w : u.cam.log())
		reset = reset || w.find("w EXPOSURE TIME") == 0;
	EXPECT_TRUE(reset) << "controls back to their defaults";
}

/*
 * Capture words.
 */

// The simulated grabber refusing the precapture word when told to.
class precapturegrabber : public grabsim
{
public:
	using grabsim::grabsim;
	// A refusal returns before the base class sees the word, so the simulated grabber does not
	// record it; 0 passes the call through.
	int iidc_precapture(int value) override { return refusal != 0 ? refusal : grabsim::iidc_precapture(value); }
	int refusal = 0;
};

// The precapture word goes to the grabber (which starts the camera); one
// the grabber refuses is answered with the grabber's code before anything
// reaches the camera.
TEST(Vexor2Usb, PrecaptureWordHandedToTheGrabber)
{
	// A frame count of 10 sets bit 0x100 in the word and -1 leaves it out: 0x1102 against 0x1002.
	// In the refused rows the word is not compared.
	struct {
		int frames, refusal;
		int answer, word;
	} const cases[] = {
		{ 10, 0, 1, 0x1102 },
		{ -1, 0, 1, 0x1002 },
		{ 10, (int)ZELOERR_NOTSUPPORT, (int)ZELOERR_NOTSUPPORT, 0 },
		{ -1, (int)ZELOERR_INVALIDPARAM, (int)ZELOERR_INVALIDPARAM, 0 },
	};
	for (const auto &c : cases) {
		iidc2test::camera cam(vexorcamera(), false, "camera.model K71032-01\n");
		precapturegrabber *grabber = new precapturegrabber(cam.registry.get(), 0, cam.tree.etc() + "modules/");
		// The camera takes ownership and the raw pointer stays for setting the refusal. The view
		// is declared after the camera, so it is destroyed first, while the grabber it was
		// initialized with still exists.
		cam.grabber.reset(grabber);
		usbview view;
		CAMERA_REGPARAM settings;
		clear_camera_regparam(settings);
		view.set_settings(settings);
		ASSERT_EQ(1, view.initialize(grabber, nullptr));
		VIEWSTRINGINFO info;
		memset(&info, 0, sizeof info);
		ASSERT_EQ(1, view.initialize_vexor2("", &settings, info, 0, ""));
		ASSERT_EQ(1, view.open(nullptr));
		// Set after the open, so that initializing and opening run with a grabber that accepts,
		// and cleared of their transfers by the next line.
		grabber->refusal = c.refusal;
		cam.sim().clear_log();
		int frames = c.frames;
		const int r = view.on_prepare_captureex(frames);
		// Error codes are negative as int. On success it is enough that the answer is not below 0;
		// the word the grabber got is what counts.
		if (c.answer < 0) {
			EXPECT_EQ(c.answer, r) << c.frames;
			EXPECT_TRUE(cam.writes().empty()) << c.frames;
		} else {
			EXPECT_GE(r, 0) << c.frames;
			EXPECT_EQ(c.word, grabber->get_precapture()) << c.frames;
		}
	}
}

/*
 * Footers.
 */

struct footercase {
	const char *name;
	int footersize;
	int count;
	int footers; // records the view keeps
};

// Records are kept for sizes from 1 to 4096 bytes and a count above 0. Otherwise the view has no
// footer array, and its stamp type falls from 3 to 1.
TEST(Vexor2UsbFooter, ArrayOnlyForFootersThatFit)
{
	const footercase cases[] = {
		{ "32 bytes", 32, 8, 8 },
		// No frames: nothing to index modulo.
		{ "no frames", 32, 0, 0 },
		{ "no footer", 0, 8, 0 },
		{ "7 bytes", 7, 8, 8 },
		{ "4096 bytes, the most kept", 4096, 8, 8 },
		{ "4097 bytes", 4097, 8, 0 },
		{ "huge", 0x7FFFFFF0, 8, 0 },
	};
	for (const auto &c : cases) {
		usbcamera u;
		ASSERT_EQ(1, u.made);
		u.view->make_ring(8);
		u.view->set_footerbytes(c.footersize);
		// The answer is the grabber's (it may refuse odd sizes); the view's
		// records are what counts.
		u.view->attach_footerarray(c.count);
		EXPECT_EQ(c.footers, u.view->get_footercount()) << c.name;
		EXPECT_EQ(c.footers ? 3u : 1u, u.view->stamptype()) << c.name;
		// Frames keep coming whatever the array holds.
		EXPECT_EQ(1, u.view->on_vvalidend(0)) << c.name;
		if (c.footers == 0) {
			EXPECT_EQ(nullptr, u.view->get_footer_pointer(0)) << c.name;
		}
		VEXOR2STAMPINFO info = {};
		// Having records is not enough for a stamp: footers of 7 bytes are kept, yet they are too
		// short to hold one and are refused just like size 0.
		if (c.footersize < 16) {
			EXPECT_EQ((int)ZELOERR_NOTSUPPORT, u.view->get_iidcusb3_stampinfo(info, 0)) << c.name;
		}
	}
	usbcamera u;
	// A count of 0 means no records, but a negative count is an error.
	EXPECT_EQ((int)ZELOERR_INVALIDVALUE, u.view->attach_footerarray(-1));
}

// Both layouts carry the same stamp. Format 3 has it at byte 12 with the low byte first, so 78 56
// 34 12 is 0x12345678; format 1 has it at byte 8 with the high byte first. Frame stamp 2 and
// second stamp 1 follow as 16-bit values.
TEST(Vexor2UsbFooter, StampsFromFooters)
{
	struct {
		int format;
		int at;
		uint8_t data[8];
	} const cases[] = {
		{ 3, 12, { 0x78, 0x56, 0x34, 0x12, 0x02, 0x00, 0x01, 0x00 } },
		{ 1, 8, { 0x12, 0x34, 0x56, 0x78, 0x00, 0x02, 0x00, 0x01 } },
	};
	for (const auto &c : cases) {
		usbcamera u;
		u.view->make_ring(4);
		u.view->put(ZELO_IDPROP_IMAGEFOOTERFORMAT, c.format);
		u.view->set_footerbytes(32);
		ASSERT_EQ(1, u.view->attach_footerarray(4));
		memcpy(static_cast<uint8_t *>(u.view->get_footer_pointer(0)) + c.at, c.data, 8);
		VEXOR2STAMPINFO info = {};
		ASSERT_EQ(1, u.view->get_iidcusb3_stampinfo(info, 0));
		EXPECT_EQ(0x12345678u, info.timecounter);
		EXPECT_EQ(2, info.framestamp);
		EXPECT_EQ(1, info.secondstamp);
		// The stamp could be read before the frame was announced; the end of the frame is what
		// copies it into the ring and moves the footer counter on.
		ASSERT_EQ(1, u.view->on_vvalidend(0));
		EXPECT_EQ(1, u.view->get_footercounter());
		EXPECT_EQ(2, u.view->ringframestamp(0));
		EXPECT_EQ(1, u.view->ringsecondstamp(0));
	}
}

TEST(Vexor2UsbFooter, BundleConsumesItsFramesModuloTheCount)
{
	usbcamera u;
	u.view->make_ring(8);
	u.view->set_footerbytes(32);
	ASSERT_EQ(1, u.view->attach_footerarray(8));
	// With these two properties a single frame end stands for 4 camera frames, so it consumes 4
	// footers.
	u.view->put(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	u.view->put(ZELO_IDPROP_FRAMEBUNDLENUMBER, 4);
	// Byte 13 is the low byte of the frame stamp in the high-byte-first layout, so footer i
	// carries stamp 20 + i.
	for (int i = 0; i < 8; i++)
		static_cast<uint8_t *>(u.view->get_footer_pointer(i))[13] = (uint8_t)(20 + i);
	ASSERT_EQ(1, u.view->on_vvalidend(0));
	EXPECT_EQ(4, u.view->get_footercounter());
	// The second call takes footers 4 to 7. The third starts at 8 mod 8 = 0 and takes 0 to 3
	// again, while the counter itself runs on to 12 without wrapping.
	ASSERT_EQ(1, u.view->on_vvalidend(0));
	ASSERT_EQ(1, u.view->on_vvalidend(0));
	EXPECT_EQ(12, u.view->get_footercounter()) << "c = 12 mod 8 = 4 next";
	for (int i = 0; i < 8; i++)
		EXPECT_EQ(20 + i, u.view->ringframestamp(i)) << i;
}

// Producer 3 is the one that is reset through the camera: bit 1 for the time stamp, bit 2 for the
// frame stamp, both in one write of 3. Producers 1 and 2 cause no write, and the call still
// answers 1.
TEST(Vexor2UsbFooter, ResetStampByProducer)
{
	struct {
		double time, frame;
		const char *written; // FOOTER RESET ALL value, null: none
	} const cases[] = { { 1, 1, nullptr }, { 3, 1, "=0x1" }, { 1, 3, "=0x2" }, { 3, 3, "=0x3" }, { 2, 2, nullptr } };
	for (const auto &c : cases) {
		usbcamera u;
		u.view->put(ZELO_IDPROP_TIMESTAMPPRODUCER, c.time);
		u.view->put(ZELO_IDPROP_FRAMESTAMPPRODUCER, c.frame);
		EXPECT_EQ(1, u.view->reset_stamp());
		std::string found;
		for (const std::string &w : u.cam.writes())
			if (w.find("FOOTER RESET ALL") == 0)
				found = w.substr(w.find('='));
		EXPECT_EQ(c.written ? c.written : "", found) << c.time << " " << c.frame;
	}
}

/*
 * Direct register access.
 */

ZELODATA_DIRECTIO directio(int type, uint32_t high, uint32_t offset, void *data, int bytes)
{
	ZELODATA_DIRECTIO b;
	memset(&b, 0, sizeof b);
	b.hdr.size = sizeof b;
	b.type = type;
	b.high_offset = high;
	b.offset = offset;
	// Just the pointer is stored, so the caller's buffer has to outlive the block.
	b.data = data;
	b.datasize = bytes;
	return b;
}

TEST(Vexor2UsbDirectIo, ReadsAbsoluteAddresses)
{
	// The last argument turns direct access on; a camera made without it has no such capability,
	// as the next test shows.
	usbcamera u(vexorcamera(), "K71032-01", true);
	ASSERT_EQ(1, u.made);
	int a = 0, b = 0, c = 0;
	ASSERT_EQ(1, u.view->getvalue_capability_directio_size(a, b, c));
	EXPECT_EQ(0, a);
	EXPECT_EQ(1024, b);
	EXPECT_EQ(4, c);
	std::vector<uint32_t> data(256);
	const uint64_t base = u.cam.sim().get_registerbase();
	// The 64-bit address is passed in two halves. 0x1000 is added to the low half without a carry,
	// so that half of the base must leave room for it.
	ZELODATA_DIRECTIO block = directio(ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET, (uint32_t)(base >> 32),
					   (uint32_t)base + 0x1000, data.data(), 1024);
	u.cam.sim().clear_log();
	EXPECT_EQ(1, u.view->devgetdata_directio(&block, sizeof block));
	const std::vector<iidc2sim::transfer> log = u.cam.sim().get_log();
	// 1024 bytes, the largest size the capability names, must go out as one transfer and not be
	// split.
	ASSERT_EQ(1u, log.size());
	EXPECT_EQ(base + 0x1000, log[0].address);
	EXPECT_EQ(1024u, log[0].bytes);
	EXPECT_EQ(1u, log[0].flags & 1) << "absolute";

	struct {
		int type;
		int result;
	} const bodies[] = { { ZELODATA_DIRECTIOTYPE__USER, (int)ZELOERR_NOTSUPPORT }, { 7, (int)ZELOERR_INVALIDVALUE } };
	for (const auto &k : bodies) {
		ZELODATA_DIRECTIO other = directio(k.type, 0, 0x1000, data.data(), 4);
		const int r = u.view->devgetdata_directio(&other, sizeof other);
		// The base refuses types it does not offer before the view sees them.
		EXPECT_LT(r, 0) << k.type;
	}
}

TEST(Vexor2UsbDirectIo, NoCapabilityWithoutTheInitOption)
{
	usbcamera u;
	int a = 0, b = 0, c = 0;
	EXPECT_EQ(0, u.view->getvalue_capability_directio_size(a, b, c));
	EXPECT_EQ(0, u.view->is_support_directio_highoffset());
}

} // namespace
