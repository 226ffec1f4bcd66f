// Frame footers and stamps of the IIDC2 views: the footer records the view
// hands the grabber, their decoding into the stamp ring (big-endian IIDC2
// layout, short records, bundles), the counter reset at capture
// preparation and the option data of a multi-lock copy.
#include "iidc2view.h"

#include <string.h>

#include "timestamp.h"
#include "zeloapi4.h"

namespace {

using iidc2viewtest::contains;
using iidc2viewtest::put;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writes_to;

// The generic view with the footer array reached as the buffer attach
// reaches it, and the stamp ring read as the frame copy reads it.
class footerview : public viewiidc2
{
public:
	void attach_footers(int count)
	{
		alloc_internalstamparray(count);
		m_footerstamptype = 3;
		m_footerformat = 1;
		m_timestamp->set_stamptype(3);
		m_timestamp->set_base_stamp();
		EXPECT_EQ(1, attach_footerarray(count));
	}
	// Records of fewer bytes than the layout (the grabber takes 20).
	void set_footerbytes(int bytes) { m_footerinuse = bytes; }
	// The camera's FOOTER SIZE word as the open read it.
	void set_camerafooter(uint32_t bytes) { m_footerbytes = bytes; }
	int recordbytes() const { return m_footerinuse; }
	bool ringstamp(int frame, unsigned &sec, int &usec) { return m_timestamp->get_stamp(frame, sec, usec) != 0; }
	int ringframestamp(int frame) { return m_ring_framestamp[frame % m_ring_count]; }
	int ringcamerastamp(int frame) { return m_ring_word2[frame % m_ring_count]; }
};

// The K30910-52U-50 (32-byte IIDC2 footers) with a footer array of `count`
// records, each `footersize` bytes long.
struct footercamera {
	explicit footercamera(int count = 4, int footersize = 32)
		: cam("k30910-52u.cam", true, "camera.model K30910-52U-50\n")
	{
		cam.make();
		EXPECT_EQ(1, cam.open());
		view().attach_footers(count);
		view().set_footerbytes(footersize);
	}
	footerview &view() { return *cam.view; }
	uint8_t *record(int i) { return static_cast<uint8_t *>(view().get_footer_pointer(i)); }
	viewcamera<footerview> cam;
};

// A camera's FOOTER SIZE becomes one record per frame as long as it is a
// footer's size at all; a larger word (up to 2 GB from the camera) gets no
// records rather than a block of frame count times its size.
TEST(Iidc2Footer, RecordsOnlyForAFooterOfAFootersSize)
{
	const struct {
		uint32_t bytes;
		bool kept;
	} rows[] = { { 32, true }, { 0x10000, true }, { 0x10001, false }, { 0x7FFFFFFF, false } };
	for (const auto &r : rows) {
		SCOPED_TRACE(r.bytes);
		footercamera f(4, 32);
		f.view().release_footerarray();
		f.view().set_camerafooter(r.bytes);
		ASSERT_EQ(1, f.view().attach_footerarray(64));
		EXPECT_EQ(r.kept, f.view().get_footer_pointer(0) != nullptr);
		EXPECT_EQ(r.kept ? 64 : 0, f.view().get_footercount());
		EXPECT_EQ(r.kept ? (int)r.bytes : 0, f.view().recordbytes());
	}
}

struct decodecase {
	const char *name;
	uint32_t footersize;
	uint8_t bytes[16]; // offsets 8 to 23
	uint32_t sec;
	int usec;
	int framestamp;
	int camerastamp;
};

class Iidc2FooterDecode : public testing::TestWithParam<decodecase>
{
};

TEST_P(Iidc2FooterDecode, IntoTheStampRing)
{
	const decodecase &c = GetParam();
	footercamera f(4, (int)c.footersize);
	ASSERT_NE(nullptr, f.record(0));
	memcpy(f.record(0) + 8, c.bytes, sizeof(c.bytes));
	STAMPINFO info = {};
	ASSERT_EQ(1, f.view().get_iidcusb3_stampinfo(info, 0));
	EXPECT_EQ(c.framestamp, info.framestamp);
	EXPECT_EQ(c.camerastamp, info.camerastamp);
	ASSERT_EQ(1, f.view().on_vvalidend(0));
	EXPECT_EQ(1, f.view().get_footercounter());
	unsigned sec = 0;
	int usec = -1;
	ASSERT_TRUE(f.view().ringstamp(0, sec, usec));
	EXPECT_EQ(c.sec, sec);
	EXPECT_EQ(c.usec, usec);
	EXPECT_EQ(c.framestamp, f.view().ringframestamp(0));
	EXPECT_EQ(c.camerastamp, f.view().ringcamerastamp(0));
}

INSTANTIATE_TEST_SUITE_P(
	Records, Iidc2FooterDecode,
	testing::Values(
		decodecase{ "small", 32, { 0, 0, 0x12, 0x34, 0, 7, 0, 9 }, 0, 4660, 7, 9 },
		// 4,000,000,500 us
		decodecase{ "large", 32, { 0xEE, 0x6B, 0x29, 0xF4, 0, 1, 0, 0 }, 4000, 500, 1, 0 },
		// A FOOTER SIZE of 14 ends before the camera stamp; of 12 before
		// the frame stamp: those read 0, nothing past the record.
		decodecase{ "nocamerastamp", 14, { 0, 0, 0, 5, 0, 3, 0xAA, 0xAA }, 0, 5, 3, 0 },
		decodecase{ "noframestamp", 12, { 0, 0, 0, 5, 0xAA, 0xAA }, 0, 5, 0, 0 }),
	[](const testing::TestParamInfo<decodecase> &i) { return std::string(i.param.name); });

TEST(Iidc2Footer, BundleDecodesItsFramesAndWraps)
{
	footercamera f(4);
	put(f.view(), ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	put(f.view(), ZELO_IDPROP_FRAMEBUNDLENUMBER, 3);
	for (int i = 0; i < 4; i++) {
		f.record(i)[13] = (uint8_t)(10 + i);
		f.record(i)[11] = (uint8_t)(i + 1);
	}
	ASSERT_EQ(1, f.view().update_footerinfo());
	EXPECT_EQ(3, f.view().get_footercounter());
	ASSERT_EQ(1, f.view().update_footerinfo());
	EXPECT_EQ(2, f.view().get_footercounter()); // 6 modulo 4
	// The ring holds the records in order: 0, 1, 2, 3, 0, 1.
	const int expected[] = { 10, 11, 12, 13, 10, 11 };
	for (int k = 2; k < 6; k++) {
		unsigned sec = 0;
		int usec = -1;
		ASSERT_TRUE(f.view().ringstamp(k, sec, usec)) << k;
		EXPECT_EQ(expected[k] - 9, usec) << k;
		EXPECT_EQ(expected[k], f.view().ringframestamp(k)) << k;
	}
}

TEST(Iidc2Footer, WithoutRecordsNothingIsDecoded)
{
	viewcamera<viewiidc2> cam("k30910-52u.cam", true, "camera.model K30910-52U-50\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	EXPECT_EQ(nullptr, v.get_footer_pointer(0));
	EXPECT_EQ((int)ZELOERR_NOTSUPPORT, v.update_footerinfo());
	char block[20];
	EXPECT_EQ((int)ZELOERR_NOTSUPPORT, v.get_multilock_optiondata(0, block, sizeof(block)));
}

TEST(Iidc2Footer, OptionDataNeedsAWholeRecord)
{
	footercamera f(4);
	f.record(1)[13] = 42;
	int size = -1;
	ASSERT_EQ(1, f.view().get_multilock_optionsize(size));
	EXPECT_EQ(20, size);
	char block[24];
	memset(block, 0x5A, sizeof(block));
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, f.view().get_multilock_optiondata(1, block, 19));
	EXPECT_EQ(0x5A, (uint8_t)block[0]);
	ASSERT_EQ(1, f.view().get_multilock_optiondata(5, block, 20)); // 5 modulo 4
	EXPECT_EQ(0x5A, (uint8_t)block[20]);
	VIEWGRAB_MULTILOCKINFO info = {};
	ASSERT_EQ(1, f.view().interpret_optiondata(block, &info));
	EXPECT_EQ(42, info.frameindex);
	put(f.view(), ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	ASSERT_EQ(1, f.view().get_multilock_optionsize(size));
	EXPECT_EQ(0, size);
}

struct resetcase {
	int timeproducer;
	int frameproducer;
	const char *write; // FOOTER RESET ALL write, null none
};

class Iidc2ResetStamp : public testing::TestWithParam<resetcase>
{
};

TEST_P(Iidc2ResetStamp, ResetsTheCountersTheCameraProduces)
{
	const resetcase &c = GetParam();
	viewcamera<viewiidc2> cam("k30910-52u.cam", true, "camera.model K30910-52U-50\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	put(v, ZELO_IDPROP_TIMESTAMPPRODUCER, c.timeproducer);
	put(v, ZELO_IDPROP_FRAMESTAMPPRODUCER, c.frameproducer);
	cam.clearlog();
	EXPECT_EQ(1, v.reset_stamp());
	const std::vector<std::string> writes = writes_to(cam.writes(), "FOOTER RESET ALL");
	if (c.write == nullptr) {
		EXPECT_TRUE(cam.log().empty());
		return;
	}
	ASSERT_EQ(1u, writes.size());
	EXPECT_TRUE(contains(writes, c.write)) << writes[0];
}

INSTANTIATE_TEST_SUITE_P(Producers, Iidc2ResetStamp,
			 testing::Values(resetcase{ 5, 2, "=0x1" }, resetcase{ 5, 5, "=0x3" },
					 resetcase{ 2, 5, "=0x2" }, resetcase{ 2, 2, nullptr }));

} // namespace

namespace {

struct formatcase {
	uint32_t code; // FOOTER FORMAT register
	int stamptype;
	int update; // update_footerinfo's answer
};

class Iidc2UsbFooterFormat : public testing::TestWithParam<formatcase>
{
};

// The USB3 view chooses the stamp source by the footer format at the
// buffer attach: line footers (127) give host time with the footers' frame
// stamps, format 126 host time only, the IIDC2 footer the camera's counter.
TEST_P(Iidc2UsbFooterFormat, StampSourceAtTheAttach)
{
	const formatcase &c = GetParam();
	viewcamera<viewiidc2usb> cam("k30910-52u.cam", true, "camera.model K68257-22UP\n");
	viewiidc2usb &v = cam.make();
	ASSERT_EQ(1, cam.open());
	ASSERT_TRUE(cam.sim().set_value("FOOTER FORMAT", c.code));
	ASSERT_EQ(1, v.attachbuffer(nullptr, 2, 0));
	EXPECT_EQ(c.stamptype, v.get_stamptype());
	EXPECT_LT(0, v.get_footercount());
	EXPECT_EQ(c.update, v.update_footerinfo());
	EXPECT_EQ(1, v.releasebuffer());
	EXPECT_EQ(nullptr, v.get_footer_pointer(0));
}

INSTANTIATE_TEST_SUITE_P(Formats, Iidc2UsbFooterFormat,
			 testing::Values(formatcase{ 0, 3, 1 }, formatcase{ 127, 6, (int)ZELOERR_NOTSUPPORT },
					 formatcase{ 126, 1, (int)ZELOERR_NOTSUPPORT }));

} // namespace
