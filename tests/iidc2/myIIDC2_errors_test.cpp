// What the register map keeps as its last IIDC2 error, and the accessors
// that fail before any transfer: absent, unreadable and unwritable
// registers, unknown codes, buffers too small, and fixed registers.
#include <functional>
#include <string>

#include "iidc2camera.h"

namespace {

using iidc2test::camera;

const char *const description =
	"register GAIN\nrange 0 480\nvalue 7\n"
	"register BLACK LEVEL\nrange 0 255\ninquiry writable effective\n"
	"register GAMMA\nrange 0 255\nreadonly\n"
	"register ZIGZAG CORRECTION\nvalues 0 1\nvalue 1\nreadonly\n"
	"register DEVICE MODEL NAME\ncount 64\ntext K30910-52U-50\n"
	"register DEVICE LIMTED VERSION\ncount 16\n";

TEST(Iidc2Errors, GrabberCodesMapToTheLastError)
{
	struct row {
		int32_t grabber;
		int32_t onread;
		int32_t onwrite;
	} rows[] = {
		{ (int32_t)0x80000841, (int32_t)0x83001002, (int32_t)0x83001003 },
		{ (int32_t)0x83001002, (int32_t)0x83001002, (int32_t)0x83001002 },
		{ (int32_t)0x83001003, (int32_t)0x83001003, (int32_t)0x83001003 },
		{ (int32_t)0x83002000, (int32_t)0x83002000, (int32_t)0x83002000 },
		{ (int32_t)0x80000106, (int32_t)0x80000F02, (int32_t)0x80000F02 },
		{ (int32_t)0x80000F03, (int32_t)0x80000F02, (int32_t)0x80000F02 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.grabber);
		camera c(description);
		myIIDC2 &m = c.build();
		EXPECT_EQ(m.get_iidc2lasterror(), 1);
		ASSERT_TRUE(c.sim().add_fault("GAIN", 28, 'r', r.grabber, 1));
		double v = -1;
		EXPECT_FALSE(m.getgain(v));
		EXPECT_EQ(v, -1) << "the out-parameter stays";
		EXPECT_EQ(m.get_iidc2lasterror(), r.onread);
		ASSERT_TRUE(c.sim().add_fault("GAIN", 28, 'w', r.grabber, 1));
		EXPECT_FALSE(m.setgain(3));
		EXPECT_EQ(m.get_iidc2lasterror(), r.onwrite);
		// A later success leaves the code of the last failure.
		EXPECT_TRUE(m.getgain(v));
		EXPECT_EQ(m.get_iidc2lasterror(), r.onwrite);
	}
}

TEST(Iidc2Errors, RefusedWithoutATransfer)
{
	struct row {
		const char *what;
		std::function<bool(myIIDC2 &)> call;
	} rows[] = {
		{ "absent register", [](myIIDC2 &m) { double v; return m.getexposuretime(v); } },
		{ "absent register, setter", [](myIIDC2 &m) { return m.setexposuretime(1, 0); } },
		{ "absent register, support", [](myIIDC2 &m) { unsigned int v; return m.getsupportfootermode(v); } },
		{ "unreadable register", [](myIIDC2 &m) { double v; return m.getblacklevel(v); } },
		{ "unwritable numeric register", [](myIIDC2 &m) { return m.setgamma(3); } },
		{ "unknown on/off code", [](myIIDC2 &m) { return m.setzigzagcorrection(3); } },
		{ "unknown trigger code", [](myIIDC2 &m) { return m.settriggerparam(6); } },
		{ "device reset code 1", [](myIIDC2 &m) { return m.setdevicereset(1); } },
		{ "buffer below the text block", [](myIIDC2 &m) { unsigned int b[4]; return m.get_dev_string(b, 16, IIDC2ID_DEVICE_MODEL_NAME); } },
		{ "no text of that id", [](myIIDC2 &m) { unsigned int b[16]; return m.get_dev_string(b, 64, 11); } },
		{ "only the limited version is set", [](myIIDC2 &m) { unsigned int b[16] = {}; return m.set_dev_string(b, 16, IIDC2ID_DEVICE_MODEL_NAME); } },
		{ "text past the block", [](myIIDC2 &m) { unsigned int b[8] = {}; return m.set_dev_string(b, 32, IIDC2ID_DEVICE_LIMTED_VERSION); } },
		{ "no rectangles", [](myIIDC2 &m) { _RECTANGLE_VALUE r[1] = {}; return m.setarrayofimagesize(r, 0); } },
		{ "absent timer register", [](myIIDC2 &m) { double v; return m.getoutputtriggerdelay(v, 0); } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		camera c(description);
		myIIDC2 &m = c.build();
		// An older failure that the refused call must leave as it is.
		ASSERT_TRUE(c.sim().add_fault("GAIN", 28, 'r', (int32_t)0x83002000, 1));
		double v;
		ASSERT_FALSE(m.getgain(v));
		c.sim().clear_log();
		EXPECT_FALSE(r.call(m));
		EXPECT_TRUE(c.log().empty());
		EXPECT_EQ(m.get_iidc2lasterror(), (int32_t)0x83002000);
	}
}

TEST(Iidc2Errors, AFixedRegisterTakesOnlyTheValueItHolds)
{
	camera c(description);
	myIIDC2 &m = c.build();
	// ZIGZAG CORRECTION is read only and holds 1 (on, code 2).
	EXPECT_TRUE(m.setzigzagcorrection(2));
	EXPECT_FALSE(m.setzigzagcorrection(1));
	EXPECT_EQ(c.log(), (std::vector<std::string>{ "r ZIGZAG CORRECTION+28 4", "r ZIGZAG CORRECTION+28 4" }));
	EXPECT_EQ(m.get_iidc2lasterror(), 1);
}

TEST(Iidc2Errors, TextsReadWholeBlocks)
{
	camera c(description);
	myIIDC2 &m = c.build();
	char text[64] = {};
	ASSERT_TRUE(m.get_dev_string(reinterpret_cast<unsigned int *>(text), sizeof(text), IIDC2ID_DEVICE_MODEL_NAME));
	EXPECT_STREQ(text, "K30910-52U-50");
	EXPECT_EQ(c.log(), std::vector<std::string>{ "r DEVICE MODEL NAME+16 64 f91000000" });
	char version[16] = "1.22";
	ASSERT_TRUE(m.set_dev_string(reinterpret_cast<unsigned int *>(version), 16, IIDC2ID_DEVICE_LIMTED_VERSION));
	char back[16] = {};
	ASSERT_TRUE(m.get_dev_string(reinterpret_cast<unsigned int *>(back), 16, IIDC2ID_DEVICE_LIMTED_VERSION));
	EXPECT_STREQ(back, "1.22");
}

TEST(Iidc2Errors, UserAreaResetBoundByTheBlockSize)
{
	// A camera that reports a user area of 2 GB: nothing is allocated for
	// it and nothing written.
	camera c("register WRITE USER AREA\ncount 16\n");
	c.sim().poke(c.sim().address_of("WRITE USER AREA") + 12, 0x7FFFFFF0);
	myIIDC2 &m = c.build();
	EXPECT_EQ(c.reg<iidc2reg_api8>(IIDC2ID_WRITE_USER_AREA)->count, 0x7FFFFFF0u);
	EXPECT_FALSE(m.resetuserareadata(0xAB));
	EXPECT_TRUE(c.log().empty());

	// A block of the usual size is filled whole.
	camera d("register WRITE USER AREA\ncount 16\n");
	myIIDC2 &n = d.build();
	EXPECT_TRUE(n.resetuserareadata(0x1AB));
	EXPECT_EQ(d.log(), std::vector<std::string>{ "w WRITE USER AREA+16 16 =0xABABABAB f91000000" });
}

// The largest user area the map fills (64 KiB, far past the 128 bytes the
// cameras give the data reduction record) is written whole; a byte more is
// no camera's.
TEST(Iidc2Errors, UserAreaResetAtItsLargestBlock)
{
	for (uint32_t bytes : { 0x10000u, 0x10001u }) {
		camera c("register WRITE USER AREA\ncount " + std::to_string(bytes) + "\n");
		myIIDC2 &m = c.build();
		EXPECT_EQ(bytes == 0x10000u, m.resetuserareadata(0)) << bytes;
		EXPECT_EQ(bytes == 0x10000u ? 1u : 0u, c.log().size()) << bytes;
	}
}

} // namespace
