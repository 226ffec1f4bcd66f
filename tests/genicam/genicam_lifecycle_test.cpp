// The GenICam view's factory and open: the interface-engine gate, the camera
// models it accepts, identification, the factory-mode gate, the reset of
// the camera's settings and the exposure-end event of line-scan cameras.
#include <gtest/gtest.h>

#include <string.h>

#include "giccamera.h"
#include "zeloerr.h"

using namespace gictest;

// Each row builds a fresh grabber and camera, so the model text is the only thing that varies. Two
// digits after the E are accepted, while one digit, three digits or letters are not; the row
// ending in -50 is a further accepted form.
TEST(GenicamFactory, AcceptsOnlyTheFourModelPatterns)
{
	const struct {
		const char *model;
		bool accepted;
	} rows[] = {
		{ "K40032-040E12", true },   { "K40032-040E99", true },	  { "K40032-040EAB", false },
		{ "K40032-040E1", false },   { "K40032-040E123", false }, { "K40032-040E-50", true },
		{ "K53110-10E03", true },    { "K53110-10E04", true },	  { "K53110-10E03X", false },
		{ "K53110-10E05", false },   { "", false },
	};
	for (const auto &r : rows) {
		gicgrabber grabber;
		grabber.camera->set_value_text("DeviceModelName", r.model);
		viewgenicam *view = new_viewgenicam(nullptr, &grabber);
		EXPECT_EQ(view != nullptr, r.accepted) << r.model;
		// The caller owns the view the factory returns. For a refused model this deletes a null
		// pointer, which does nothing.
		delete view;
	}
	// An unreadable model matches nothing.
	gicgrabber grabber;
	grabber.camera->refuse("DeviceModelName", GICOP_GET, (int32_t)0x80000005);
	EXPECT_EQ(new_viewgenicam(nullptr, &grabber), nullptr);
}

// The factory looks at bits in the grabber's first spec word: 0x10000000 is refused and 0x01000000
// accepted, with the same camera behind both.
TEST(GenicamFactory, NeedsAnInterfaceEngineGrabber)
{
	gicgrabber grabber;
	grabber.spec.word[0] = 0x10000000;
	EXPECT_EQ(new_viewgenicam(nullptr, &grabber), nullptr);
	// No model read at all shows that the grabber is checked before the camera is asked anything.
	EXPECT_EQ(grabber.camera->count("get DeviceModelName"), 0);
	grabber.spec.word[0] = 0x01000000;
	viewgenicam *view = new_viewgenicam(nullptr, &grabber);
	ASSERT_NE(view, nullptr);
	delete view;
	EXPECT_EQ(new_viewgenicam(nullptr, nullptr), nullptr);
}

TEST(GenicamFactory, IdentificationFromGrabberAndCamera)
{
	struct row {
		uint32_t spec;
		const char *version;
	};
	// The camera version is cut at the first blank behind an interface
	// engine, whole otherwise (initialize_genicam on its own).
	for (const row &r : { row{ 0x01000000, "2.10" }, row{ 0x00000000, "2.10 build 17" } }) {
		gicgrabber grabber;
		grabber.spec.word[0] = r.spec;
		grabber.strings[ZELO_IDSTR_BUS] = "GenICam interface engine";
		grabber.strings[ZELO_IDSTR_VENDOR] = "Tarnoweli";
		// Calling initialize and then initialize_genicam by hand bypasses the factory and its
		// checks, so the row with an empty spec word can run too.
		gicview view;
		ASSERT_GT(view.initialize(&grabber, nullptr), 0);
		CAMERA_REGPARAM record;
		// The record is an uninitialised local, so it is cleared before use; later tests clear it
		// the same way and then set just the fields they study.
		clear_camera_regparam(record);
		ASSERT_EQ(view.initialize_genicam(record), 1);
		char text[64];
		ASSERT_EQ(view.getstring(ZELO_IDSTR_CAMERAVERSION, text, sizeof(text)), 1);
		EXPECT_STREQ(text, r.version);
		ASSERT_EQ(view.getstring(ZELO_IDSTR_MODEL, text, sizeof(text)), 1);
		EXPECT_STREQ(text, "K40032-040E12");
		ASSERT_EQ(view.getstring(ZELO_IDSTR_CAMERAID, text, sizeof(text)), 1);
		EXPECT_STREQ(text, "S/N: 400120");
		ASSERT_EQ(view.getstring(ZELO_IDSTR_BUS, text, sizeof(text)), 1);
		EXPECT_STREQ(text, "GenICam interface engine");
		ASSERT_EQ(view.getstring(ZELO_IDSTR_VENDOR, text, sizeof(text)), 1);
		EXPECT_STREQ(text, "Tarnoweli");
	}
}

TEST(GenicamFactory, DirectIoSizeFromTheCameraWhenHighOffsetIsAllowed)
{
	for (int allowed : { 0, 1 }) {
		gicgrabber grabber;
		gicview view;
		ASSERT_GT(view.initialize(&grabber, nullptr), 0);
		CAMERA_REGPARAM record;
		clear_camera_regparam(record);
		record.directio_highoffset = allowed;
		ASSERT_EQ(view.initialize_genicam(record), 1);
		// Starting at -1 makes an untouched output visible: when the offset is not allowed the
		// call answers 0 and must leave a as it was.
		int a = -1, b = -1, c = -1;
		EXPECT_EQ(view.getvalue_capability_directio_size(a, b, c), allowed);
		if (allowed) {
			EXPECT_EQ(a, 4);
			EXPECT_EQ(b, 4096);
			EXPECT_EQ(c, 4);
		} else {
			EXPECT_EQ(a, -1);
		}
		EXPECT_EQ(view.is_support_directio_highoffset(), allowed);
	}
}

TEST(GenicamFactory, PrimaryBufferTotalBytesHiddenUnlessVisibleAndGivenToTheGrabber)
{
	for (int visible : { 0, 1 }) {
		gicgrabber grabber;
		gicview view;
		ASSERT_GT(view.initialize(&grabber, nullptr), 0);
		CAMERA_REGPARAM record;
		clear_camera_regparam(record);
		record.visible_primarybuffer_totalbytes = visible;
		record.initialize_primarybuffer_totalbytes = 1 << 20;
		ASSERT_EQ(view.initialize_genicam(record), 1);
		// A hidden property is marked by API version 999, so the comparison must be true for
		// visible 0 and false for visible 1.
		EXPECT_EQ(view.property(ZELO_IDPROP_PRIMARYBUFFERTOTALBYTES)->get_apiversion() == 999, visible == 0);
		// The size, 1 << 20 or 1048576 bytes, must reach the grabber in both rounds, whether or
		// not the property is visible.
		EXPECT_EQ(grabber.totalbytes, 1 << 20);
	}
}

TEST(GenicamOpen, FactoryModeNeedsTheOemPermission)
{
	// Passing false leaves the open to the test, which needs to act between initialization and
	// open. Initialization itself succeeds in factory mode; it is open that refuses.
	camera refused("integer ConfigurationStatus access=3 value=1", false);
	ASSERT_EQ(refused.initialized, 1);
	refused.sim().clear_traffic();
	EXPECT_EQ(refused.view.open(&refused.device), (int)ZELOERR_RUNAS_FACTORYMODE);

	camera allowed("integer ConfigurationStatus access=3 value=1", false);
	// The permission has to be in place before open, because open is where the factory-mode answer
	// is judged.
	ASSERT_EQ(allowed.view.set_viewoem_mode(0x400), 1);
	allowed.sim().clear_traffic();
	EXPECT_GE(allowed.view.open(&allowed.device), 0);
	// Nothing but the factory-mode question reaches the camera.
	const std::vector<std::string> traffic = allowed.sim().traffic();
	for (const std::string &line : traffic)
		EXPECT_EQ(line, "get ConfigurationStatus");
	// The loop above would also pass on an empty list, so this proves the question was really
	// asked.
	EXPECT_FALSE(traffic.empty());

	// The fixed 640 x 480 8-bit monochrome description.
	const struct {
		int id;
		double value;
	} fixed[] = {
		{ ZELO_IDPROP_IMAGEWIDTH, 640 },	{ ZELO_IDPROP_IMAGEHEIGHT, 480 },
		{ ZELO_IDPROP_IMAGEROWBYTES, 640 },	{ ZELO_IDPROP_IMAGEFRAMEBYTES, 307200 },
		{ ZELO_IDPROP_IMAGETOPOFFSETBYTES, 0 },
	};
	for (const auto &f : fixed) {
		zelo_property *p = allowed.view.property(f.id);
		// Within the mask 0x34000, bits 0x10000 and 0x4000 must be set and 0x20000 clear, the
		// read-only pattern.
		EXPECT_EQ(p->get_attribute() & 0x34000u, 0x14000u) << std::hex << f.id;
		// Equal minimum and maximum pin the property to one value; the frame bytes are 640 * 480 *
		// 1 = 307200.
		EXPECT_EQ(p->get_valuemin(), f.value) << std::hex << f.id;
		EXPECT_EQ(p->get_valuemax(), f.value) << std::hex << f.id;
	}
	EXPECT_EQ(allowed.view.list(ZELO_IDPROP_COLORTYPE), std::vector<int>{ 1 });
	EXPECT_EQ(allowed.view.list(ZELO_IDPROP_BITPERCHANNEL), std::vector<int>{ 8 });
}

TEST(GenicamOpen, SettingsResetFirstThenTheValueMaps)
{
	camera c("", false);
	// Starting below the maximum means the later width of 4096 can only come from the reset.
	c.sim().set_value_text("Width", "64");
	c.sim().clear_traffic();
	ASSERT_GE(c.view.open(&c.device), 0);
	const std::vector<std::string> t = c.sim().traffic();
	// Asserted rather than expected, since the next lines index into the list.
	ASSERT_GE(t.size(), 3u);
	EXPECT_EQ(t[0], "get ConfigurationStatus");
	EXPECT_EQ(t[1], "exec PlrSetDefault");
	// Width and Height set to their maxima (Height then to the line bundle).
	EXPECT_EQ(c.sim().count("set Width 4096"), 1);
	EXPECT_EQ(c.sim().count("set Height 100000"), 1);
	EXPECT_EQ(c.sim().value_text("Height"), "128");
	EXPECT_STREQ(c.view.m_triggerselector, "LineStart");
	EXPECT_EQ(c.view.m_triggerconnector_map[0].value, 2);
}

TEST(GenicamOpen, FailedSettingsResetIsADeviceProblem)
{
	camera c("", false);
	c.sim().refuse("PlrSetDefault", GICOP_SET, (int32_t)0x80000004);
	const int r = c.view.open(&c.device);
	EXPECT_EQ(r, (int)ZELOERR_DEVICEPROBLEM);
	EXPECT_STREQ(zeloerr2text((ZELOERR)r), "Device Problem is occured!");

	// A width attribute that cannot be read fails the reset too.
	camera w("", false);
	// Here the attribute query is refused, not the write: without the range the reset cannot learn
	// the maximum it has to set.
	w.sim().refuse("Width", GICOP_ATTR, (int32_t)0x80000001);
	EXPECT_EQ(w.view.open(&w.device), (int)ZELOERR_DEVICEPROBLEM);
}

TEST(GenicamOpen, LineScanCamerasHaveNoExposureEndEvent)
{
	const struct {
		const char *entries;
		bool exposureend;
	} rows[] = {
		{ "entries=Linescan", false },
		{ "entries=Areascan", true },
		{ "entries=Areascan,Linescan", false },
	};
	// The current value is Areascan in every row, so the offered entries decide: listing Linescan,
	// even beside Areascan, is enough to drop event bit 0x8.
	for (const auto &r : rows) {
		camera c(std::string("enumeration DeviceScanType access=3 value=Areascan ") + r.entries);
		ASSERT_GE(c.opened, 0) << r.entries;
		EXPECT_EQ((c.view.getvalue_capability_event() & 0x8) != 0, r.exposureend) << r.entries;
	}
}
