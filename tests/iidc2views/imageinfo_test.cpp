// Data type and image information of the IIDC2 views: the pixel format
// written for the older interface's data types, row bytes of the pixel
// formats, the footer appended to each frame, bundled frames, the writes
// the group refuses, and who stamps the frames.
#include "iidc2view.h"

#include <fstream>
#include <new>
#include <string.h>
#include <sstream>

#include "myIIDC2.h"
#include "zeloapi4.h"

namespace {

using iidc2viewtest::description;
using iidc2viewtest::replaced;
using iidc2viewtest::put;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writes_to;

// The K17816-20CU with these pixel codings and sizes, `width` columns.
std::string k17816(const std::string &codings, const std::string &sizes, int width = 2048)
{
	std::string text = replaced(description("k17816-20cu.cam"), "register PIXEL CODING\nvalues 0 2",
				    "register PIXEL CODING\nvalues " + codings);
	text = replaced(text, "register PIXEL SIZE\nvalues 12 16\nvalue 16\ndefault 16",
			"register PIXEL SIZE\nvalues " + sizes);
	const std::string w = std::to_string(width);
	return replaced(text, "rectinq 0 4 4 4 2048 1 4 4 4 2048\nrect 0 2048 0 2048\ndefault 0 2048 0 2048",
			"rectinq 0 4 4 4 " + w + " 1 4 4 4 2048\nrect 0 " + w + " 0 2048\ndefault 0 " + w + " 0 2048");
}

// A generic view whose data type and capture status a test chooses, and
// whose local primary buffer it switches.
class infoview : public viewiidc2
{
public:
	void cleardatatype() { m_datatype = 0; }
	int getvalue_status(int &s, int quiet) override
	{
		if (status == 0)
			return viewiidc2::getvalue_status(s, quiet);
		s = status;
		return 1;
	}
	int is_support_localprimarybuffer() override { return primary; }
	int status = 0;
	int primary = 0;
};

struct datatypecase {
	const char *name;
	const char *codings, *sizes;
	int result;
	uint32_t coding, size; // the pixel format written
};

class Iidc2DataType : public testing::TestWithParam<datatypecase>
{
};

TEST_P(Iidc2DataType, SixteenBitContainerTakesTheWidestFormat)
{
	const datatypecase &c = GetParam();
	viewcamera<infoview> cam(k17816(c.codings, c.sizes), false, "camera.model K17816-20CU\n");
	infoview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	v.cleardatatype();
	cam.clearlog();
	EXPECT_EQ(c.result, v.setvalue_datatype(2));
	if (c.result < 0) {
		EXPECT_TRUE(writes_to(cam.writes(), "PIXEL").empty());
		return;
	}
	uint32_t coding = 99, size = 99;
	ASSERT_TRUE(cam.sim().get_value("PIXEL CODING", coding));
	ASSERT_TRUE(cam.sim().get_value("PIXEL SIZE", size));
	EXPECT_EQ(c.coding, coding);
	EXPECT_EQ(c.size, size);
	EXPECT_EQ(0x2071404u, v.get_groupupdate(1) & 0x2071404u);
}

INSTANTIATE_TEST_SUITE_P(
	Formats, Iidc2DataType,
	testing::Values(datatypecase{ "Packed12And16", "0 2", "12 16", 1, 0, 16 },
			datatypecase{ "Packed12Only", "2", "12", 1, 2, 12 },
			datatypecase{ "EightBitOnly", "0", "8", (int)ZELOERR_INVALIDPARAM, 0, 0 }),
	[](const testing::TestParamInfo<datatypecase> &info) { return std::string(info.param.name); });

TEST(Iidc2DataType, RefusedWhileCapturing)
{
	viewcamera<infoview> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	infoview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	v.cleardatatype();
	v.status = 1;
	cam.clearlog();
	EXPECT_EQ((int)ZELOERR_BUSY, v.setvalue_datatype(4));
	EXPECT_TRUE(cam.writes().empty());
}

struct rowcase {
	int width;
	int datatype;
	double rowbytes, step;
};

class Iidc2RowBytes : public testing::TestWithParam<rowcase>
{
};

TEST_P(Iidc2RowBytes, OfThePixelFormat)
{
	const rowcase &c = GetParam();
	viewcamera<infoview> cam(k17816("0 2", "12 16", c.width), false, "camera.model K17816-20CU\n");
	infoview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	v.cleardatatype();
	ASSERT_EQ(1, v.setvalue_datatype(c.datatype));
	v.update_properties();
	zelo_property *row = cam.prop(ZELO_IDPROP_IMAGEROWBYTES);
	EXPECT_DOUBLE_EQ(c.rowbytes, row->get_value(0));
	EXPECT_DOUBLE_EQ(c.step, row->get_valuestep());
	EXPECT_DOUBLE_EQ(c.rowbytes * 2048, cam.prop(ZELO_IDPROP_IMAGEFRAMEBYTES)->get_value(0));
	EXPECT_DOUBLE_EQ(c.width, cam.prop(ZELO_IDPROP_IMAGEWIDTH)->get_value(0));
}

INSTANTIATE_TEST_SUITE_P(Widths, Iidc2RowBytes,
			 testing::Values(rowcase{ 2048, 4, 3072, 3 }, rowcase{ 4096, 4, 6144, 3 },
					 rowcase{ 2048, 2, 4096, 2 }));

TEST(Iidc2ImageInformation, FooterAppendedToEachFrame)
{
	viewcamera<infoview> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	infoview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	const int footer = v.get_footerbytes();
	// The K17816-20CU has no footer: the frame is its rows.
	EXPECT_EQ(0, footer);
	EXPECT_DOUBLE_EQ(4096.0 * 2048, cam.prop(ZELO_IDPROP_FRAMEFRAMEBYTES)->get_value(0));
	EXPECT_FALSE(iidc2viewtest::readable_attr(cam.prop(ZELO_IDPROP_IMAGEFOOTERTOPOFFSETBYTES)));
}

TEST(Iidc2ImageInformation, FooterFormatThreeAfterTheRows)
{
	// The K30910-52U-50's 32-byte footer in format 3 behind the rows.
	const std::string text = replaced(description("k30910-52u.cam"), "register FOOTER FORMAT\nvalues 0 8",
					  "register FOOTER FORMAT\nvalues 0 8\nvalue 8");
	viewcamera<infoview> cam(text, false, "camera.model K30910-52U-50\n");
	infoview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	ASSERT_DOUBLE_EQ(3, cam.prop(ZELO_IDPROP_IMAGEFOOTERFORMAT)->get_value(0));
	v.update_properties_imageinformation(1, 1);
	const double rows = 4096.0 * 2048;
	EXPECT_DOUBLE_EQ(rows + 32, cam.prop(ZELO_IDPROP_FRAMEFRAMEBYTES)->get_value(0));
	zelo_property *top = cam.prop(ZELO_IDPROP_IMAGEFOOTERTOPOFFSETBYTES);
	ASSERT_TRUE(iidc2viewtest::readable_attr(top));
	EXPECT_DOUBLE_EQ(rows, top->get_value(0));

	// The base geometry: the footer grows the image only without a
	// primary buffer.
	GRABAREAUNIT unit;
	GRABAREA raw, user;
	ASSERT_EQ(1, v.get_grabareaunit(unit, 0, 0));
	ASSERT_EQ(1, v.get_grabarea(unit, raw, user));
	EXPECT_EQ(32, user.footerbytes);
	ASSERT_EQ(1, v.set_dimension_param(raw.st, raw, user, 32));
	EXPECT_EQ(rows + 32, v.get_dimension().image_framebytes);
	v.primary = 1;
	ASSERT_EQ(1, v.set_dimension_param(raw.st, raw, user, 32));
	EXPECT_EQ(rows, v.get_dimension().image_framebytes);
}

TEST(Iidc2ImageInformation, BundleOfFourFrames)
{
	viewcamera<infoview> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	infoview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	put(v, ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	put(v, ZELO_IDPROP_FRAMEBUNDLENUMBER, 4);
	v.update_properties_imageinformation(1, 1);
	const double frame = 4096.0 * 2048;
	EXPECT_DOUBLE_EQ(frame, cam.prop(ZELO_IDPROP_IMAGEROWBYTES)->get_value(0));
	EXPECT_DOUBLE_EQ(4 * frame, cam.prop(ZELO_IDPROP_IMAGEFRAMEBYTES)->get_value(0));
	EXPECT_DOUBLE_EQ(4 * frame, cam.prop(ZELO_IDPROP_BUFFERFRAMEBYTES)->get_value(0));
	EXPECT_DOUBLE_EQ(2048, cam.prop(ZELO_IDPROP_IMAGEHEIGHT)->get_value(0));
}

TEST(Iidc2ImageInformation, RefusedWrites)
{
	viewcamera<infoview> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	infoview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *bits = cam.prop(ZELO_IDPROP_BITPERCHANNEL);
	ASSERT_TRUE(iidc2viewtest::writable_attr(bits));
	const double old = bits->get_value(0);
	cam.clearlog();
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, v.set_propertyvalue_outputdatamode(bits, 10));
	EXPECT_DOUBLE_EQ(old, bits->get_value(0));
	EXPECT_TRUE(cam.writes().empty());
	// The colour type is never made writable.
	EXPECT_EQ((int)ZELOERR_NOTWRITABLE, v.set_propertyvalue_outputdatamode(cam.prop(ZELO_IDPROP_COLORTYPE), 1));
	// 12 bits writes the packed format.
	EXPECT_EQ(1, v.set_propertyvalue_outputdatamode(bits, 12));
	uint32_t coding = 0;
	ASSERT_TRUE(cam.sim().get_value("PIXEL CODING", coding));
	EXPECT_EQ(2u, coding);
}

TEST(Iidc2ImageInformation, StampProducers)
{
	const struct {
		const char *inquiry;
		double timestamp, framestamp;
	} cases[] = { { "0x3", 5, 5 }, { "0x2", 2, 5 }, { "0x0", 2, 2 } };
	for (const auto &c : cases) {
		const std::string footer = std::string("register FOOTER INQ ALL\nvalue ") + c.inquiry +
					   "\nreadonly\nregister FOOTER SIZE\nvalue 32\nreadonly\n";
		viewcamera<infoview> cam(description("k17816-20cu.cam") + footer, false, "camera.model K17816-20CU\n");
		cam.make();
		ASSERT_EQ(1, cam.open());
		zelo_property *time = cam.prop(ZELO_IDPROP_TIMESTAMPPRODUCER);
		zelo_property *frame = cam.prop(ZELO_IDPROP_FRAMESTAMPPRODUCER);
		ASSERT_EQ(1, time->get_supportcount());
		EXPECT_DOUBLE_EQ(c.timestamp, time->get_value(0)) << c.inquiry;
		EXPECT_DOUBLE_EQ(c.framestamp, frame->get_value(0)) << c.inquiry;
	}
}

// The stream type the camera sends: the IIDC2 base camera sends its
// packed 12-bit pixels as a plain mono kind, and the USB3 camera that
// counts rows from the other edge has its frames turned over.
template <class VIEW>
uint32_t outputword(const std::string &text, const std::string &model, uint32_t coding, uint32_t size)
{
	viewcamera<VIEW> cam(text, false, "camera.model " + model + "\n");
	EXPECT_TRUE(cam.sim().set_value("PIXEL CODING", coding));
	EXPECT_TRUE(cam.sim().set_value("PIXEL SIZE", size));
	VIEW &v = cam.make();
	EXPECT_EQ(1, cam.open());
	streamtype st;
	EXPECT_EQ(1, v.get_cameraoutput_type(st, -1));
	return (uint32_t)st.value;
}

TEST(Iidc2ImageInformation, CameraOutputType)
{
	const std::string base = "TARNOWELI%20IIDC2%20Based%20Camera";
	EXPECT_EQ(0x320Cu, outputword<viewiidc2>(k17816("0 2", "12 16"), "K17816-20CU", 2, 12));
	EXPECT_EQ(0x020Cu, outputword<viewiidc2>(k17816("0 2", "12 16"), base, 2, 12));
	EXPECT_EQ(0x310u, outputword<viewiidc2>(k17816("0 2", "12 16"), base, 0, 16));
	EXPECT_EQ(0x2000310u, outputword<viewiidc2usb>(description("k21037-10.cam"), "K21037-10", 0, 16));
	EXPECT_EQ(0x310u, outputword<viewiidc2usb>(description("k68257-22up.cam"), "K68257-22UP", 0, 16));
}

// A USB3 view whose camera reads its columns or rows from the other edge as
// the test says.
class mirrorview : public viewiidc2usb
{
public:
	int is_horizontalmirror() const override { return hmirror; }
	int is_verticalmirror() const override { return vmirror; }
	int hmirror = 0, vmirror = 0;
};

// Makes the output orientation and rotation readable with these values, as
// a family that offers them would.
template <class VIEW>
void transform(VIEW &v, int orientation, int rotation)
{
	const struct {
		int id, value;
	} props[] = { { ZELO_IDPROP_OUTPUTDATAORIENTATION, orientation }, { ZELO_IDPROP_OUTPUTDATAROTATION, rotation } };
	for (const auto &p : props) {
		if (p.value == 0)
			continue;
		zelo_property *base = v.get_baseprop(find_propertydef(p.id)->slot);
		ASSERT_NE(nullptr, base);
		base->add_attribute(ZPROP_ATTR_READABLE);
		base->support_range(0, 360, 1);
		base->set_value(p.value, 0, 1);
	}
}

// The camera's own mirroring and the application's orientation and
// rotation end in one orientation code of the stream (bits 24-26): the
// camera's mirror alone, undone by the same mirror asked for, or combined
// with a rotation.
TEST(Iidc2ImageInformation, MirroredCameraAndOutputTransformMeetInTheStreamCode)
{
	enum { NORMAL = 1, MIRROR = 2, FLIP = 3 };
	const struct {
		int hmirror, vmirror, orientation, rotation;
		uint32_t code;
	} cases[] = {
		{ 0, 0, 0, 0, 0 },	    { 1, 0, 0, 0, 1 },	    { 0, 1, 0, 0, 2 },	   { 1, 1, 0, 0, 3 },
		{ 1, 0, MIRROR, 0, 0 }, { 0, 1, FLIP, 0, 0 },   { 1, 0, FLIP, 0, 3 },  { 0, 0, NORMAL, 180, 3 },
		{ 1, 1, NORMAL, 180, 0 }, { 0, 1, NORMAL, 90, 7 }, { 1, 0, NORMAL, 90, 5 }, { 0, 0, NORMAL, 270, 6 },
	};
	for (const auto &c : cases) {
		viewcamera<mirrorview> cam("k68257-22up.cam", true, "camera.model K68257-22UP\n");
		ASSERT_TRUE(cam.sim().set_value("PIXEL CODING", 0));
		ASSERT_TRUE(cam.sim().set_value("PIXEL SIZE", 16));
		mirrorview &v = cam.make();
		ASSERT_EQ(1, cam.open());
		v.hmirror = c.hmirror;
		v.vmirror = c.vmirror;
		transform(v, c.orientation, c.rotation);
		streamtype st;
		ASSERT_EQ(1, v.get_cameraoutput_type(st, -1));
		const uint32_t word = (uint32_t)st.value;
		EXPECT_EQ(c.code, (word >> 24) & 7)
			<< c.hmirror << c.vmirror << " orientation " << c.orientation << " rotation " << c.rotation;
		EXPECT_EQ(0x310u, word & ~0x7000000u);
	}

	// The generic view's camera never mirrors, but the application's
	// transform reaches its stream all the same.
	viewcamera<viewiidc2> cam(k17816("0 2", "12 16"), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	transform(v, FLIP, 90);
	streamtype st;
	ASSERT_EQ(1, v.get_cameraoutput_type(st, -1));
	EXPECT_EQ(7u, ((uint32_t)st.value >> 24) & 7);
}

// A USB3 view starts without any camera type's settings: the settings of
// the one camera type that has them are not read from whatever the memory
// held before.
TEST(Iidc2ImageInformation, UsbViewStartsWithoutCameraTypeSettings)
{
	void *raw = ::operator new(sizeof(viewiidc2usb));
	memset(raw, 0xFF, sizeof(viewiidc2usb));
	viewiidc2usb *v = new (raw) viewiidc2usb;
	EXPECT_EQ(0, v->is_horizontalmirror());
	EXPECT_EQ(0, v->is_verticalmirror());
	EXPECT_EQ(0, v->is_triggersource_locked());
	v->~viewiidc2usb();
	::operator delete(raw);
}

} // namespace
