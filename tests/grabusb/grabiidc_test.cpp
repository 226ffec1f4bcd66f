// The IIDC feature layer over the simulated IIDC camera, without USB: version
// and model-pattern rules, the camera-model table and its initialisers,
// features raw and absolute (brightness inversion, temperature target,
// the switch to absolute values, the emulated feature), OEM modes, the
// focus stage behind the category directory and what the layer does with a
// directory that is not sound, the optical block, the grabber-side
// properties and the block messages.
#include <gtest/gtest.h>

#include <string.h>

#include "camerainfo.h"
#include "iidctest.h"

using namespace iidctest;

namespace {

constexpr uint32_t CSR = 0xF0F00000u;

iidcsim_config camera(const std::string &model, uint16_t bcd = 0x0100)
{
	iidcsim_config c;
	c.model = model;
	c.bcddevice = bcd;
	return c;
}

float as_float(uint32_t w)
{
	float f;
	memcpy(&f, &w, 4);
	return f;
}

TEST(GrabIidcVersion, DottedPartsCompareAsNumbersFromTheLeft)
{
	struct row
	{
		const char *a, *b;
		int geq;
	} const rows[] = {
		{ "2.03", "2.00", 1 },
		{ "1.9", "1.10", 0 },
		{ "1.10", "1.9", 1 },
		{ "1.10", "1.10", 1 },
		{ "0.12.C", "0.12.B", 1 },
		{ "0.12", "0.12.A", 0 },	// a missing part counts as 0
		{ nullptr, "0.00", 1 },
		{ nullptr, "0.01", 0 },
		{ "3.91", "3", 1 },		// as many parts as the second has
		{ "2.00.05.F", "2.00.05.F", 1 },
	};
	for (const row &r : rows)
		EXPECT_EQ(r.geq, grabiidc::is_version_geq(r.a, r.b)) << (r.a ? r.a : "(null)") << " vs " << r.b;
}

TEST(GrabIidcModels, TableRowsChosenByPatternAndVersion)
{
	int rows = 0;
	while (camerainfo[rows].pattern)
		rows++;
	EXPECT_EQ(147, rows);

	struct row
	{
		const char *model, *version;
		int kind;	// 0: refused
		int topset;
	} const cases[] = {
		{ "K30910-22CU", "2.50", 19, 0x10000 },
		{ "K30910-22CU", "2.49", 17, 0x10000 },
		{ "K5101-64-12G02 v1.0", "1.00", 11, 0x1000 },
		{ "K30910-50U-505", "1.00", 0, 0 },
		{ "K30910-50U-5", "1.00", 0, 0 },
		{ "K43896-03", "1.00", 25, 0x4000 },
		{ "K43896-03", "1.01", 25, 0x14000 },
		{ "K43896-03-JQ12327", "1.00", 25, 0x10000 },
		{ "K4199-98-26KAG2x", "1.00", 3, 0x1000 },
		{ "K7003-92A zz", "1.00", 9, 0x10000 },
		{ "K7003-92AB", "1.00", 0, 0 },
		{ "Slide Scanning Device", "0.01", 20, 0x1000 },
	};
	for (const row &c : cases) {
		const camerainfo_row *r = grabiidc::find_camerainfo(c.model, c.version);
		if (!c.kind) {
			EXPECT_EQ(nullptr, r) << c.model;
			continue;
		}
		ASSERT_NE(nullptr, r) << c.model;
		EXPECT_EQ(c.kind, r->modelkind) << c.model << " " << c.version;
		EXPECT_EQ(c.topset, r->topset) << c.model << " " << c.version;
	}
}

TEST(GrabIidcModels, InitialiserBuildsModesAndSlots)
{
	{
		// Kind 18: the generic mode loop with two binning steps, footer,
		// image correction, acquire trigger 0x40000000 for this model.
		iidcsim cam(camera("K30910-50U-54"));
		grabiidcsim g(cam);
		ASSERT_EQ(1, g.initialize(""));
		EXPECT_EQ(18, g.get_modelkind());
		EXPECT_EQ(3, g.get_vmodecount());
		const int binnings[4] = { 1, 2, 1, 2 };
		for (int i = 0; i < 4; i++) {
			EXPECT_EQ(binnings[i], g.get_vmode(i).binning) << i;
			EXPECT_EQ(iidcsim::block(i), g.get_vmode(i).csrbase) << i;
			EXPECT_EQ(4, g.get_vmode(i).timingexposure) << i;
		}
		EXPECT_TRUE(g.m_reg_footer.readable());
		EXPECT_EQ(0xE0000000u, g.m_stampsupport);
		EXPECT_EQ(0x3004u, g.m_reg_stampctrl.address);
		int support = 0;
		EXPECT_EQ(1, g.iidc_getsupportacquiretrigger(support));
		EXPECT_EQ(0x40000000, support);
		EXPECT_EQ(std::vector<uint32_t>{ 0 }, cam.writes_to(CSR + 0x1108));
		int binning = 0;
		EXPECT_EQ(1, g.iidc_getsupportbinning(binning));
		EXPECT_EQ(3, binning);
	}
	{
		// InGaAs before 1.01: the special depth decides the bit depth.
		iidcsim_config c = camera("K43896-03", 0x1000);
		c.modeinq = 0x88000000u;
		c.registers[0xF0E010FCu] = 1u << 23;
		iidcsim cam(c);
		grabiidcsim g(cam);
		ASSERT_EQ(1, g.initialize(""));
		EXPECT_EQ(0x30000, g.m_sensormodesupport);
		EXPECT_EQ(1, g.m_specialdepth);
		EXPECT_FALSE(g.m_reg_bitdepth.readable());
		int bits = 0;
		g.iidc_getsupportbitsperchannel(bits);
		EXPECT_EQ(0x10000, bits);
	}
	{
		iidcsim cam(camera("K99999-01"));
		grabiidcsim g(cam);
		EXPECT_EQ(0, g.initialize(""));
	}
	{
		// A camera whose format inquiry cannot be read is refused.
		iidcsim cam(camera("K30910-50U-54"));
		cam.fail_reads(CSR + 0x100, -EIO);
		grabiidcsim g(cam);
		EXPECT_EQ(0, g.initialize(""));
	}
}

TEST(GrabIidcFeatures, RawAbsoluteAndEmulated)
{
	iidcsim cam(camera("K30910-50U-54"));
	grabiidcsim g(cam);
	ASSERT_EQ(1, g.initialize(""));

	// Brightness is inverted on its raw range 0-4095.
	ASSERT_EQ(1, g.iidc_setfeaturevalue(grabiidc::FEATURE_BRIGHTNESS, 10));
	EXPECT_EQ(4085u, cam.get(CSR + 0x800) & 0xFFF);
	EXPECT_EQ(0x82000000u, cam.get(CSR + 0x800) & 0xFFFFF000u) << "the other bits are kept";
	cam.set(CSR + 0x800, 0x82000000u | 4085);
	double v = 0;
	ASSERT_EQ(1, g.iidc_getfeaturevalue(grabiidc::FEATURE_BRIGHTNESS, v));
	EXPECT_EQ(10, v);

	// The temperature target lives in bits 12-23 as tenths of kelvin.
	ASSERT_EQ(1, g.iidc_setfeaturevalue(grabiidc::FEATURE_TARGETTEMPERATURE, -10));
	EXPECT_EQ(2632u, (cam.get(CSR + 0x82C) >> 12) & 0xFFF);
	ASSERT_EQ(1, g.iidc_getfeaturevalue(grabiidc::FEATURE_TEMPERATURE, v));
	EXPECT_NEAR(25.0, v, 1e-9);

	// A shutter that offers absolute control is switched to it before the
	// value is read from its absolute block.
	cam.clear_log();
	ASSERT_EQ(1, g.iidc_getfeaturevalue(grabiidc::FEATURE_SHUTTER, v));
	const std::vector<uint32_t> writes = cam.writes_to(CSR + 0x81C);
	ASSERT_EQ(1u, writes.size());
	EXPECT_EQ(0xC2000000u | 100, writes[0]);
	EXPECT_FLOAT_EQ(0.01f, (float)v);
	int flags = 0;
	double mn = 0, mx = 0, st = 0, df = 0;
	ASSERT_EQ(1, g.iidc_getfeatureinfo(grabiidc::FEATURE_SHUTTER, flags, mn, mx, st, df));
	EXPECT_FLOAT_EQ(0.0001f, (float)mn);
	EXPECT_FLOAT_EQ(10.0f, (float)mx);
	EXPECT_EQ(1e-6, st) << "the model's exposure step";
	EXPECT_EQ(0x30002, flags);
	ASSERT_EQ(1, g.iidc_setfeaturevalue(grabiidc::FEATURE_SHUTTER, 0.5));
	EXPECT_FLOAT_EQ(0.5f, as_float(cam.get(0xF0F02008u)));

	// Absent features: not implemented, unless it is the emulated one.
	g.m_featureinq[0] &= ~(1u << 18);
	EXPECT_EQ((int)0x80000F02, g.iidc_getfeatureinfo(grabiidc::FEATURE_TRIGGERDELAY, flags, mn, mx, st, df));
	EXPECT_EQ((int)0x80000F02, g.iidc_getfeaturevalue(99, v));
	g.m_emulated.id = grabiidc::FEATURE_TRIGGERDELAY;
	g.m_emulated.enabled = 1;
	g.m_emulated.max = 4000;
	g.m_emulated.step = 0.00001;
	ASSERT_EQ(1, g.iidc_getfeatureinfo(grabiidc::FEATURE_TRIGGERDELAY, flags, mn, mx, st, df));
	EXPECT_EQ(0x8002, flags);
	EXPECT_EQ(4000, mx);
	ASSERT_EQ(1, g.iidc_setfeaturevalue(grabiidc::FEATURE_TRIGGERDELAY, 12.5));
	ASSERT_EQ(1, g.iidc_getfeaturevalue(grabiidc::FEATURE_TRIGGERDELAY, v));
	EXPECT_EQ(12.5, v);

	// A present feature whose inquiry lacks its presence bit.
	cam.set(CSR + 0x520, 0);
	EXPECT_EQ((int)0x80000F03, g.iidc_getfeatureinfo(grabiidc::FEATURE_GAIN, flags, mn, mx, st, df));
}

// The 32-bit mode inquiry names up to 32 video modes: every one is taken,
// the last (bit 0) with its own block.
TEST(GrabIidcModels, AllThirtyTwoInquiredModesAreTaken)
{
	for (const uint32_t inquiry : { 0xFFFFFFFFu, 0x00000001u }) {
		iidcsim_config c = camera("K30910-50U-54");
		c.modeinq = inquiry;
		iidcsim cam(c);
		grabiidcsim g(cam);
		ASSERT_EQ(1, g.initialize("")) << std::hex << inquiry;
		EXPECT_EQ(31, g.get_vmodecount()) << std::hex << inquiry;
		EXPECT_EQ(iidcsim::block(31), g.get_vmode(31).csrbase) << std::hex << inquiry;
		EXPECT_EQ(4, g.get_vmode(31).timingexposure) << std::hex << inquiry;
		if (inquiry == 0xFFFFFFFFu) {
			for (int i = 0; i < 32; i++)
				EXPECT_EQ(iidcsim::block(i), g.get_vmode(i).csrbase) << i;
		}
	}
}

TEST(GrabIidcOem, ModesAndReservedWords)
{
	// Kinds 12 and 13 reserve modes 4 and 5 for OEM mode 0x40000002.
	iidcsim_config c = camera("K30910-50B/2");
	c.modeinq = 0xFC000000u;
	iidcsim cam(c);
	grabiidcsim g(cam);
	ASSERT_EQ(1, g.initialize(""));
	int mode = -1;
	EXPECT_EQ(1, g.set_oem_mode(3));
	g.get_oem_mode(mode);
	EXPECT_EQ(0, mode) << "3 is stored as 0";
	EXPECT_EQ((int)0x80000F03, g.set_oem_mode(0x40000001));
	EXPECT_EQ(1, g.set_oem_mode(0x40000002));
	g.get_oem_mode(mode);
	EXPECT_EQ(0x40000002, mode);
	EXPECT_EQ(1, g.set_oem_mode(5));
}

// A category directory at 0x1600 with one stage category whose block lies at
// 0x1A00: stage position (min, max, value), current, speed and last.
void stage_directory(iidcsim &cam, uint32_t stagemin, uint32_t stagemax)
{
	cam.set(CSR + 0x1600, 0x00020000u | 4);		// 4 words, entries from word 2
	cam.set(CSR + 0x1604, 0x00020001u);		// 1 category of 2 words
	cam.set(CSR + 0x1608, 0xF0000009u);		// stage category, 9 words
	cam.set(CSR + 0x160C, 0x100);			// at 0x1600 + 0x100 words
	cam.set(CSR + 0x1A00, 0x00010004u);		// 4 items after 1 header word
	const uint32_t items[4][2] = { { 0x1000001, 0x20 }, { 0x1000002, 0x28 }, { 0x2000003, 0x30 }, { 0x3000002, 0x38 } };
	for (int k = 0; k < 4; k++) {
		cam.set(CSR + 0x1A04 + 8 * k, items[k][0]);
		cam.set(CSR + 0x1A08 + 8 * k, items[k][1]);
	}
	cam.set(CSR + 0x1A88, stagemin);
	cam.set(CSR + 0x1A8C, stagemax);
	cam.set(CSR + 0x1A90, stagemin + 250);		// target
	cam.set(CSR + 0x1AA4, stagemin + 240);		// current
	cam.set(CSR + 0x1AC4, 0x00090003u);		// speed 4 of up to 10
	cam.set(CSR + 0x1AE4, stagemin + 200);		// last
}

TEST(GrabIidcStage, PositionsMemoriesAndRanges)
{
	iidcsim_config c = camera("K77262-10B/2");
	iidcsim cam(c);
	stage_directory(cam, 100, 1100);
	cam.set(CSR + 0x1B04, 0x00030001u);		// memories 0-3, memory 1 selected
	cam.set(CSR + 0x1724 + 0x48, 0x01F4ABCDu);	// memory 1 at 500 (upper half)
	grabiidcsim g(cam);
	ASSERT_EQ(1, g.initialize(""));
	ASSERT_TRUE(g.m_reg_stagepos.readable());

	double mn = 0, mx = 0, st = 0, df = 0, v = 0;
	ASSERT_EQ(1, g.get_zeloprop_attr(0x804010, mn, mx, st, df));
	EXPECT_EQ(0, mn);
	EXPECT_EQ(1000, mx);
	EXPECT_EQ(400, df) << "memory 1's position less the stage minimum";
	ASSERT_EQ(1, g.get_zeloprop_value(0x804010, v));
	EXPECT_EQ(250, v);
	ASSERT_EQ(1, g.get_zeloprop_value(0x804020, v));
	EXPECT_EQ(240, v);
	ASSERT_EQ(1, g.get_zeloprop_value(0x804030, v));
	EXPECT_EQ(200, v);
	EXPECT_EQ((int)0x80000823, g.set_zeloprop_value(0x804020, 5));
	ASSERT_EQ(1, g.set_zeloprop_value(0x804010, 300));
	EXPECT_EQ(400u, cam.get(CSR + 0x1A90));
	ASSERT_EQ(1, g.get_zeloprop_attr(0x804040, mn, mx, st, df));
	EXPECT_EQ(10, mx);
	ASSERT_EQ(1, g.get_zeloprop_value(0x804040, v));
	EXPECT_EQ(4, v);

	// Memories: 0-15 select one, 16 is refused.
	EXPECT_EQ((int)0x80000821, g.set_zeloprop_value(0x804050, 16));
	EXPECT_EQ(1, g.set_zeloprop_value(0x804050, 2));
	EXPECT_EQ(2u, cam.get(CSR + 0x1B04));
	// Store: only into the selected memory; the other half stays.
	EXPECT_EQ((int)0x80000808, g.set_zeloprop_value(0x804060, 1));
	cam.set(CSR + 0x1724 + 2 * 0x48, 0x1111ABCDu);
	EXPECT_EQ(1, g.set_zeloprop_value(0x804060, 2));
	EXPECT_EQ(0x0154ABCDu, cam.get(CSR + 0x1724 + 2 * 0x48)) << "current position 340 in the upper half";
	EXPECT_EQ((int)0x80000824, g.get_zeloprop_value(0x804060, v));
	EXPECT_EQ((int)0x80000825, g.get_zeloprop_value(0x123450, v));

	// A stage whose minimum equals its maximum has no position range.
	iidcsim flat(c);
	stage_directory(flat, 700, 700);
	grabiidcsim g2(flat);
	ASSERT_EQ(1, g2.initialize(""));
	EXPECT_EQ((int)0x80000F03, g2.get_zeloprop_attr(0x804010, mn, mx, st, df));
}

TEST(GrabIidcStage, DirectoryThatIsNotSoundIsRefusedOrBounded)
{
	struct row
	{
		const char *what;
		uint32_t header, word1, entry0, entry1, block0;
		int result;
		bool stage;
	} const rows[] = {
		{ "sound", 0x00020004u, 0x00020001u, 0xF0000009u, 0x100, 0x00010004u, 1, true },
		{ "size 0", 0x00020000u, 0x00020001u, 0xF0000009u, 0x100, 0x00010004u, 0, false },
		{ "size 1", 0x00020001u, 0x00020001u, 0xF0000009u, 0x100, 0x00010004u, 0, false },
		{ "overlong", 0x0002FFFFu, 0x00020001u, 0xF0000009u, 0x100, 0x00010004u, 0, false },
		{ "size of the most words", 0x00024000u, 0x00020001u, 0xF0000009u, 0x100, 0x00010004u, 1, true },
		{ "size a word past the most", 0x00024001u, 0x00020001u, 0xF0000009u, 0x100, 0x00010004u, 0, false },
		{ "block of the most words", 0x00020004u, 0x00020001u, 0xF0004000u, 0x100, 0x00010004u, 1, true },
		{ "block a word past the most", 0x00020004u, 0x00020001u, 0xF0004001u, 0x100, 0x00010004u, 1, false },
		{ "entries beyond it", 0x00080004u, 0x00020005u, 0xF0000009u, 0x100, 0x00010004u, 1, false },
		{ "empty block", 0x00020004u, 0x00020001u, 0xF0000000u, 0x100, 0x00010004u, 1, false },
		{ "block beyond 32 bits", 0x00020004u, 0x00020001u, 0xF0000009u, 0x40000000u, 0x00010004u, 1, false },
		{ "more items than the block", 0x00020004u, 0x00020001u, 0xF0000003u, 0x100, 0x0001FFFFu, 1, true },
		{ "header beyond the block", 0x00020004u, 0x00020001u, 0xF0000009u, 0x100, 0xFFFF0004u, 1, false },
	};
	for (const row &r : rows) {
		iidcsim cam(camera("K30910-50U-54"));
		stage_directory(cam, 100, 1100);
		cam.set(CSR + 0x1600, r.header);
		cam.set(CSR + 0x1604, r.word1);
		cam.set(CSR + 0x1608, r.entry0);
		cam.set(CSR + 0x160C, r.entry1);
		cam.set(CSR + 0x1A00, r.block0);
		grabiidcsim g(cam);
		EXPECT_EQ(r.result, g.initialize_iidc2()) << r.what;
		EXPECT_EQ(r.stage, g.m_reg_stagepos.readable()) << r.what;
	}
}

TEST(GrabIidcAccessories, OpticalBlockGatesCapture)
{
	iidcsim cam(camera("K30910-50U-54"));
	grabiidcsim g(cam);
	g.m_reg_opticalstatus.set(0x1B00, IIDCREGSLOT::READABLE);
	cam.set(CSR + 0x1B00, 0x40000000u);
	EXPECT_EQ((int)0x83001005, g.is_capture_ready());
	g.m_opticalstatusvalid = 0;
	cam.set(CSR + 0x1B00, 0x3FFFFFFFu);
	EXPECT_EQ((int)0x80000103, g.is_capture_ready()) << "the base answers: no buffers";
}

TEST(GrabIidcBlocks, FeatureRecordsAndLengths)
{
	iidcsim cam(camera("K30910-50U-54"));
	grabiidcsim g(cam);
	ASSERT_EQ(1, g.initialize(""));

	// A longer block gets the record and one zero byte.
	uint8_t block[48];
	memset(block, 0xEE, sizeof block);
	const uint32_t id = grabiidc::FEATURE_GAIN;
	memcpy(block, &id, 4);
	_grabmsg_indexblock m = { 32, 0x1C12, 0x2007012, 0, block, (int32_t)sizeof block, 0 };
	EXPECT_EQ(40, g.dispatch(reinterpret_cast<_grabmsg *>(&m)));
	double max = 0;
	memcpy(&max, block + 16, 8);
	EXPECT_EQ(255, max);
	EXPECT_EQ(0, block[40]);
	EXPECT_EQ(0xEE, block[41]);

	// A block of the record's size gets it whole; a shorter one is refused.
	m.bytes = 40;
	EXPECT_EQ(40, g.dispatch(reinterpret_cast<_grabmsg *>(&m)));
	m.bytes = 39;
	EXPECT_EQ((int)0x80000F81, g.dispatch(reinterpret_cast<_grabmsg *>(&m)));
	m.size = 31;
	m.bytes = 40;
	EXPECT_EQ((int)0x80000F81, g.dispatch(reinterpret_cast<_grabmsg *>(&m)));

	// Feature value through put and get.
	uint8_t value[16] = {};
	const uint32_t brightness = grabiidc::FEATURE_BRIGHTNESS;
	const double ten = 10;
	memcpy(value, &brightness, 4);
	memcpy(value + 8, &ten, 8);
	_grabmsg_indexblock put = { 32, 0x1C11, 0x2007023, 0, value, 16, 0 };
	EXPECT_EQ(1, g.dispatch(reinterpret_cast<_grabmsg *>(&put)));
	EXPECT_EQ(4085u, cam.get(CSR + 0x800) & 0xFFF);
	put.bytes = 15;
	EXPECT_EQ((int)0x80000F81, g.dispatch(reinterpret_cast<_grabmsg *>(&put)));

	// Multi-line binning wants kind 1.
	uint8_t multi[32] = {};
	_grabmsg_indexblock mb = { 32, 0x1C11, 0x20072D3, 0, multi, 32, 0 };
	EXPECT_EQ((int)0x80000F02, g.dispatch(reinterpret_cast<_grabmsg *>(&mb)));
	const uint32_t one = 1;
	memcpy(multi + 12, &one, 4);
	EXPECT_EQ((int)0x80000F03, g.dispatch(reinterpret_cast<_grabmsg *>(&mb)));
}

} // namespace
