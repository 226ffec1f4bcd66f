// Old-interface parameter blocks, one-value calls, features and sub-arrays.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "fakedevice.h"

namespace {

// Cast to int32_t, both codes are negative, so ValueAndModeWrites can tell a refusal from a
// positive answer by its sign.
const int32_t INVALIDPARAM = (int32_t)0x80000808;
const int32_t NOTSUPPORT = (int32_t)0x80000F03;

enum {
	EXPOSURETIME = 0x001F0110,
	EXPOSURECONTROL = 0x001F0130,
	LIGHTMODE = 0x00200110,
	SENSITIVITY = 0x00200220,
	SENSITIVITYMODE = 0x00200210,
	SENSORCOOLER = 0x00200320,
	SHUTTER = 0x00200410,
	WBTEMPERATURE = 0x00300220,
	WBMODE = 0x00300210,
	BINNING = 0x00401110,
	HPOS = 0x00402110,
	HSIZE = 0x00402120,
	VPOS = 0x00402130,
	VSIZE = 0x00402140,
	SUBARRAYMODE = 0x00402150,
	NUMBEROFVIEW = 0x004201C0,
	SENSORMODE = 0x00400210,
};

// The same word is the default attribute of fakedevice::define(), so properties defined without an
// attribute have it too.
const int32_t READWRITE = 0x00030000;
const int32_t RANGE = (int32_t)0x80000000;

// Seven 4-byte members make 28 bytes, and 28 is also the answer the tests expect when a feature
// call succeeds. The first four members are the header that the other blocks share.
struct featureblock {
	int32_t size;
	uint32_t id;
	int32_t input;
	int32_t output;
	int32_t feature;
	int32_t flags;
	float value;
};

// Eight 4-byte members, 32 bytes, again the answer on success. In input, 5 selects the position
// and the width; in output, 15 reports all four members. Positions and sizes count binned cells,
// not sensor pixels.
struct subarrayblock {
	int32_t size;
	uint32_t id;
	int32_t input;
	int32_t output;
	int32_t hpos, vpos, width, height;
};

// The mode is added to message 0x200: 1 sets, 2 gets, and 3 writes the block's values as well. The
// length travels in the message apart from the block's own size member, so a caller has to keep
// the two equal.
int extended(zelobase &dev, int mode, void *block, int bytes)
{
	ZELOMSG m = { 0x200 + mode, 0, block, bytes, 0 };
	return dev.dispatch(&m);
}

// Setting and getting a feature use the same block id; the mode given to extended() decides the
// direction.
featureblock feature(int id, int32_t flags, float value, int32_t input = 0)
{
	return featureblock{ (int32_t)sizeof(featureblock), 0xC00001E1, input, 0, id, flags, value };
}

/* A camera of 2048 x 1024 pixels with sub-array properties. */
void define_sensor(fakedevice &dev, double binning = 2)
{
	// Sub-array mode 1 is off; a successful set turns it to 2. The sizes are given both as value
	// and as valuemax, because define() leaves the limits at zero and a full-sensor read takes its
	// size from valuemax.
	dev.define(BINNING, binning);
	dev.define(HPOS, 0);
	dev.define(VPOS, 0);
	dev.define(HSIZE, 2048).attr.valuemax = 2048;
	dev.define(VSIZE, 1024).attr.valuemax = 1024;
	dev.define(SUBARRAYMODE, 1);
}

} // namespace

// Checks how a block's id, mode and length lead to an error code, and how the option bit changes
// that code.
TEST(ParamBlocks, ModesSizesAndFolding)
{
	struct row {
		uint32_t id;
		int mode;
		int bytes;
		// Passed to set_optionbit(). It turns the refusal of setting a get-only block from
		// INVALIDPARAM into NOTSUPPORT.
		bool optionbit;
		int32_t result;
	};
	// The first two rows differ in the option bit alone. The sub-array row has the bit on as well
	// and still expects INVALIDPARAM, so the bit must not change the answer for a short block of
	// that kind. An unknown id has a code of its own.
	const row rows[] = {
		{ 0x800001A3, 1, 24, false, INVALIDPARAM },	/* get-only block set */
		{ 0x800001A3, 1, 24, true, NOTSUPPORT },
		{ 0x800001A3, 2, 20, false, INVALIDPARAM },	/* shorter than the block */
		{ 0xC00001E4, 2, 16, false, INVALIDPARAM },
		{ 0xC00001E2, 2, 24, true, INVALIDPARAM },	/* stays for the set/get blocks */
		{ 0x12345678, 2, 64, false, (int32_t)0x80000803 },
	};
	for (const row &r : rows) {
		fakedevice dev;
		dev.set_optionbit(r.optionbit);
		// Larger than the longest length in the rows, 64, and zeroed, so no input flag is set.
		unsigned char block[96] = {};
		_ZELO_HDR_PARAM *hdr = (_ZELO_HDR_PARAM *)block;
		hdr->cbSize = r.bytes;
		hdr->id = r.id;
		EXPECT_EQ(extended(dev, r.mode, block, r.bytes), r.result) << std::hex << r.id << " " << r.mode;
	}
}

/*
 * Every block the device answers itself, cut at every length short of its
 * layout, in a heap block of exactly that length, with input flags asking
 * for every member: refused, never read or written past its end.
 */
TEST(ParamBlocks, EveryBlockCutShortIsRefused)
{
	struct row {
		uint32_t id;
		int layout;	/* bytes up to the block's last member */
		int32_t input;	/* every member the block offers */
		bool getonly;
	};
	const row rows[] = {
		{ 0x800001A1, 56, 0x7F, true },		/* feature inquiry */
		{ 0x800001A2, 44, 126, true },		/* sub-array inquiry */
		{ 0x800001A3, 24, 0, true },		/* frame readout time */
		{ 0x800001A4, 24, 3, true },		/* scan speed inquiry: maximum, line mode */
		{ 0x800001A5, 96, 0x7E1, true },	/* gating inquiry */
		{ 0xC00001E1, 28, 7, false },		/* feature */
		{ 0xC00001E2, 32, 0xF, false },		/* sub-array */
		{ 0xC00001E4, 24, 3, false },		/* scan speed: speed, line mode */
		{ 0xC00001E5, 48, 1, false },		/* gating */
		{ 0xC00481E2, 64, 3, false },		/* RGB ratio: exposure, gain */
		{ 0xC00481E6, 36, 0x1C, false },	/* IP address */
	};
	// The properties behind the scan speed and RGB ratio blocks exist here. Without them a call
	// could be refused as unsupported, as the plain device below shows for the ratios, and the
	// length check would go untested.
	fakedevice dev;
	dev.define(SENSORMODE, 1);
	dev.define((int)0x801F0110, 0, 0x00100000 | READWRITE);
	for (int id : { (int)0x801F0111, (int)0x801F0112, (int)0x801F0113, (int)0x80300121, (int)0x80300122,
			(int)0x80300123 })
		dev.define(id, 1);
	for (const row &r : rows) {
		// Get-only blocks are tried with mode 2 alone, since the other modes are refused for a
		// different reason.
		for (int mode = 1; mode <= 3; mode++) {
			if (r.getonly && mode != 2)
				continue;
			// The four header words, size to output flags, take 16 bytes, so the shortest cut
			// still holds a whole header. A 24-byte layout is tried at 16 to 23 bytes.
			for (int cut = 16; cut < r.layout; cut++) {
				unsigned char *block = (unsigned char *)calloc(1, (size_t)cut);
				_ZELO_HDR_PARAM *hdr = (_ZELO_HDR_PARAM *)block;
				hdr->cbSize = cut;
				hdr->id = r.id;
				hdr->inputflag = r.input;
				EXPECT_EQ(extended(dev, mode, block, cut), INVALIDPARAM)
					<< std::hex << r.id << std::dec << " mode " << mode << ", " << cut << " bytes";
				free(block);
			}
		}
	}
}

/* An RGB ratio block long enough for the exposure ratios serves them by
 * default; the gain ratios cannot be asked of it. */
TEST(ParamBlocks, RgbRatioBlockWithoutGainRatios)
{
	fakedevice dev;
	dev.define((int)0x801F0110, 0, 0x00100000 | READWRITE);
	for (int id : { (int)0x801F0111, (int)0x801F0112, (int)0x801F0113, (int)0x80300121, (int)0x80300122,
			(int)0x80300123 })
		dev.define(id, 1);
	// A 16-byte header and three doubles make 40 bytes; the three gain ratios would need 64.
	struct {
		int32_t size;
		uint32_t id;
		int32_t input, output;
		double exposure[3];
	} block = { 40, 0xC00481E2, 0, 0, { 2, 3, 4 } };
	EXPECT_EQ(extended(dev, 3, &block, sizeof(block)), 1);
	// Output bit 1 stands for the exposure ratios; bit 2, for the gain ratios, stays clear and
	// their properties keep the value 1.
	EXPECT_EQ(block.output, 1);
	EXPECT_EQ(dev.props[(int)0x801F0113].value, 4);
	EXPECT_EQ(dev.props[(int)0x80300121].value, 1);

	// Asking for both sets of ratios needs the longer block. The new ratio 9 must not reach its
	// property, which shows that the length is checked before the first write.
	block.input = 3;
	block.exposure[0] = 9;
	EXPECT_EQ(extended(dev, 1, &block, sizeof(block)), INVALIDPARAM);
	EXPECT_EQ(dev.props[(int)0x801F0111].value, 2); /* nothing set */
}

TEST(ParamBlocks, ScanSpeedAndReadoutTime)
{
	fakedevice dev;
	dev.define(SENSORMODE, 1);
	// With input 0 the speed is served by default: output is 1 and word 4 holds the 3 that
	// fakedevice::getvalue_scanspeed() delivers.
	int32_t block[6] = { 24, (int32_t)0xC00001E4, 0, 0, 0, 0 };
	EXPECT_EQ(extended(dev, 2, block, sizeof(block)), 1);
	EXPECT_EQ(block[3], 1);
	EXPECT_EQ(block[4], 3);

	/* Line mode word 1 sets "SENSOR MODE" to 2. */
	int32_t set[6] = { 24, (int32_t)0xC00001E4, 2, 0, 0, 1 };
	EXPECT_EQ(extended(dev, 1, set, sizeof(set)), 1);
	EXPECT_EQ(dev.props[SENSORMODE].value, 2.0);
	EXPECT_EQ(set[3], 2);
	// Line mode word 5 matches no mode and is refused, where word 1 was accepted above.
	int32_t bad[6] = { 24, (int32_t)0xC00001E4, 2, 0, 0, 5 };
	EXPECT_EQ(extended(dev, 1, bad, sizeof(bad)), INVALIDPARAM);

	unsigned char rt[24] = {};
	_ZELO_HDR_PARAM *hdr = (_ZELO_HDR_PARAM *)rt;
	hdr->cbSize = 24;
	hdr->id = 0x800001A3;
	EXPECT_EQ(extended(dev, 2, rt, 24), 1);
	// The seconds lie right behind the 16-byte header. They are copied out with memcpy because a
	// byte array need not be aligned for a double. 0.25 is exact in binary, so an equality check
	// is enough.
	double seconds;
	memcpy(&seconds, rt + 16, 8);
	EXPECT_EQ(seconds, 0.25);
	EXPECT_EQ(hdr->outputflag, 1);
}

TEST(ParamBlocks, RgbRatioLeavesChannelsAloneWhenAllRatiosAreNegative)
{
	fakedevice dev;
	dev.define((int)0x801F0110, 0, 0x00100000 | READWRITE);
	for (int id : { (int)0x801F0111, (int)0x801F0112, (int)0x801F0113, (int)0x80300121, (int)0x80300122,
			(int)0x80300123 })
		dev.define(id, 1);
	struct {
		int32_t size;
		uint32_t id;
		int32_t input, output;
		double exposure[3], gain[3];
	} block = { 64, 0xC00481E2, 0, 0, { -1, -1, -1 }, { 2, 3, 4 } };
	// Input 0 offers both sets. Three negative exposure ratios are passed over, leaving their
	// properties at 1, while the gains are written; output 2 therefore names the gains alone.
	EXPECT_EQ(extended(dev, 1, &block, sizeof(block)), 1);
	EXPECT_EQ(block.output, 2);
	EXPECT_EQ(dev.props[(int)0x801F0111].value, 1);
	EXPECT_EQ(dev.props[(int)0x80300123].value, 4);

	// The same block on a device without the ratio properties is unsupported, not invalid.
	fakedevice plain;
	EXPECT_EQ(extended(plain, 1, &block, sizeof(block)), NOTSUPPORT);
}

TEST(OneValueCalls, PolarityAndDataRange)
{
	fakedevice dev;
	dev.define(0x00100220, 1);
	int32_t polarity = 2;
	ZELOMSG set = { 0x1327, 0, &polarity, 4, 0 };
	// The old value is one less than the property's: 1 is stored as 2.0. A value of 2 is out of
	// range and is refused.
	EXPECT_EQ(dev.dispatch(&set), INVALIDPARAM);
	polarity = 1;
	EXPECT_EQ(dev.dispatch(&set), 1);
	EXPECT_EQ(dev.props[0x00100220].value, 2.0);

	struct row {
		int datatype;
		double alignment;
		double bits;
		int32_t max;
	};
	const row rows[] = {
		{ 1, 0, 8, 255 },
		{ 2, 2, 16, 0xFFFF },
		{ 2, 0, 12, 0xFFF },
	};
	// The expected maximum is two to the number of bits, less one: 12 bits give 4095. The data
	// type is scripted through "datatype_value", which sets the delivered type and leaves the
	// call's own answer at 1.
	for (const row &r : rows) {
		fakedevice d;
		d.answers["datatype_value"] = r.datatype;
		d.define(0x00420260, r.alignment);
		d.define(0x00420130, r.bits);
		int32_t max = 0;
		ZELOMSG m = { 0x130C, 0, &max, 4, 0 };
		EXPECT_EQ(d.dispatch(&m), 1);
		EXPECT_EQ(max, r.max) << r.bits;
	}
}

TEST(Features, ValueAndModeWrites)
{
	struct row {
		const char *what;
		int feature;
		int32_t flags;
		float value;
		int modeprop;
		double modevalue; /* -1: the mode is not written */
		int valueprop;
		double value_written; /* -1: the value is not written */
		int32_t result;
	};
	// The same flags mean different modes for different features: 0x01000002 becomes mode 3 for
	// white balance but 2 for sensitivity and shutter. In the "float printed" row, 0.1f has to
	// arrive as the double 0.1; plain widening would give about 0.1000000015 and fail the
	// comparison. The cooler refuses 0x03000000, which has the bits 0x01000000 and 0x02000000 set
	// together.
	const row rows[] = {
		{ "light mode adds one", 6, 0, 2.0f, 0, -1, LIGHTMODE, 3.0, 28 },
		{ "float printed", 14, 0, 0.1f, 0, -1, EXPOSURETIME, 0.1, 28 },
		{ "white balance auto", 7, 0x02000000, 5000, WBMODE, 1.0, WBTEMPERATURE, 5000, 28 },
		{ "white balance manual", 7, 0x01000002, 5000, WBMODE, 3.0, WBTEMPERATURE, 5000, 28 },
		{ "sensitivity manual", 22, 0x01000002, 10, SENSITIVITYMODE, 2.0, SENSITIVITY, 10, 28 },
		{ "cooler on", 15, 0x01000000, 0, SENSORCOOLER, 2.0, 0, -1, 28 },
		{ "cooler bad flags", 15, 0x03000000, 0, SENSORCOOLER, -1, 0, -1, INVALIDPARAM },
		{ "shutter open", 16, 0x02000000, 0, SHUTTER, 3.0, 0, -1, 28 },
		{ "shutter closed", 16, 0x01000002, 0, SHUTTER, 2.0, 0, -1, 28 },
		{ "unknown feature", 9, 0, 1, 0, -1, 0, -1, NOTSUPPORT },
	};
	for (const row &r : rows) {
		fakedevice dev;
		// The properties start at 0, a value no row expects, so a write that was left out shows up
		// as a mismatch.
		for (int id : { (int)LIGHTMODE, (int)EXPOSURETIME, (int)WBTEMPERATURE, (int)WBMODE, (int)SENSITIVITY,
				(int)SENSITIVITYMODE, (int)SENSORCOOLER, (int)SHUTTER, 0x00200310 })
			dev.define(id, 0);
		featureblock b = feature(r.feature, r.flags, r.value);
		EXPECT_EQ(extended(dev, 1, &b, sizeof(b)), r.result) << r.what;
		// A refused row ends here; its mode and value columns are not compared.
		if (r.result < 0)
			continue;
		if (r.modevalue >= 0) {
			EXPECT_EQ(dev.props[r.modeprop].value, r.modevalue) << r.what;
		}
		if (r.value_written >= 0) {
			EXPECT_EQ(dev.props[r.valueprop].value, r.value_written) << r.what;
		}
	}
}

TEST(Features, ReadBack)
{
	fakedevice dev;
	dev.define(LIGHTMODE, 3.0);
	// Reading undoes the offset of the write: the property value 3 comes back as 2.
	featureblock b = feature(6, 0, 0);
	EXPECT_EQ(extended(dev, 2, &b, sizeof(b)), 28);
	EXPECT_EQ(b.value, 2.0f);
	EXPECT_EQ(b.flags, 0x01000002);

	/* The shutter reports value 0 and its mode as flags. */
	dev.define(SHUTTER, 3.0);
	// The 5 is there to be overwritten; the expected flags are those the "shutter open" row used
	// to write mode 3.
	featureblock s = feature(16, 0, 5);
	EXPECT_EQ(extended(dev, 2, &s, sizeof(s)), 28);
	EXPECT_EQ(s.value, 0.0f);
	EXPECT_EQ(s.flags, 0x02000000);
}

TEST(Features, InquiryRangeAndUnit)
{
	fakedevice dev;
	// The limits are set after define() through the returned reference, which stays valid when
	// more properties are added.
	auto &p = dev.define(LIGHTMODE, 1, READWRITE | RANGE | 0x20000000);
	p.attr.valuemin = 1;
	p.attr.valuemax = 3;
	p.attr.valuedefault = 2;
	unsigned char block[56] = {};
	int32_t *w = (int32_t *)block;
	w[0] = 56;
	w[1] = (int32_t)0x800001A1;
	w[4] = 6;
	EXPECT_EQ(extended(dev, 2, block, 56), 56);
	float f[4];
	memcpy(f, block + 24, 16);
	// Minimum and maximum are shifted by one like the value itself: the property's 1 to 3 is
	// reported as 0 to 2.
	EXPECT_EQ(f[0], 0.0f);
	EXPECT_EQ(f[1], 2.0f);
	EXPECT_EQ(f[2], 1.0f);
	EXPECT_EQ(f[3], 1.0f);
	EXPECT_TRUE(w[5] & 2); /* writable */

	auto &t = dev.define(EXPOSURETIME, 0.1, READWRITE);
	t.attr.iUnit = 1;
	w[4] = 14;
	// Asks for the unit text, which starts at byte 40. The fake's getstring() can supply nothing
	// but an empty text, so "sec" has to come from the unit number 1.
	w[2] = 0x40;
	EXPECT_EQ(extended(dev, 2, block, 56), 56);
	EXPECT_STREQ((const char *)block + 40, "sec");
	EXPECT_EQ(w[3], 0x40);
}

TEST(Subarray, SetWritesPixelsInBinnedUnits)
{
	fakedevice dev;
	define_sensor(dev);
	// With binning 2 a width of 1024 cells is 2048 pixels, just the full sensor. The height of 0
	// is ignored, as its flag is not set.
	subarrayblock b = { 32, 0xC00001E2, 5, 0, 0, 0, 1024, 0 }; /* position and width */
	EXPECT_EQ(extended(dev, 1, &b, sizeof(b)), 32);
	EXPECT_EQ(dev.props[HSIZE].value, 2048);
	EXPECT_EQ(dev.props[SUBARRAYMODE].value, 2.0);
	/* The position is written first when the width does not shrink. */
	ASSERT_GE(dev.writes.size(), 2u);
	EXPECT_EQ(dev.writes[0].first, HPOS);
	EXPECT_EQ(dev.writes[1].first, HSIZE);

	// 1025 cells would be 2050 pixels, two more than the sensor has.
	subarrayblock wide = { 32, 0xC00001E2, 5, 0, 0, 0, 1025, 0 };
	EXPECT_EQ(extended(dev, 1, &wide, sizeof(wide)), NOTSUPPORT); /* 0x8000082E, folded */

	/* A shrinking width goes before its position. */
	dev.writes.clear();
	subarrayblock shrink = { 32, 0xC00001E2, 5, 0, 256, 0, 256, 0 };
	EXPECT_EQ(extended(dev, 1, &shrink, sizeof(shrink)), 32);
	ASSERT_GE(dev.writes.size(), 2u);
	// Both are 256 cells, so 512 pixels. Writing the position first would ask for 512 + 2048 =
	// 2560 pixels on a sensor of 2048.
	EXPECT_EQ(dev.writes[0], std::make_pair((int)HSIZE, 512.0));
	EXPECT_EQ(dev.writes[1], std::make_pair((int)HPOS, 512.0));
}

TEST(Subarray, GetReportsFullSensorWhenOffAndRefusesTwoViews)
{
	fakedevice dev;
	define_sensor(dev);
	// The -1 values show whether a member was filled. Input 0 asks for nothing by name, yet all
	// four come back, as output 15 says.
	subarrayblock b = { 32, 0xC00001E2, 0, 0, -1, -1, -1, -1 };
	EXPECT_EQ(extended(dev, 2, &b, sizeof(b)), 32);
	EXPECT_EQ(b.hpos, 0);
	EXPECT_EQ(b.width, 1024);
	EXPECT_EQ(b.height, 512);
	EXPECT_EQ(b.output, 15);

	/* Round-up: 2047 columns in 2-pixel cells make 1024 cells. */
	fakedevice odd;
	define_sensor(odd);
	// Without rounding up, 2047 / 2 would be cut to 1023.
	odd.props[HSIZE].attr.valuemax = 2047;
	odd.set_roundup(true);
	EXPECT_EQ(extended(odd, 2, &b, sizeof(b)), 32);
	EXPECT_EQ(b.width, 1024);

	fakedevice two;
	define_sensor(two);
	two.define(NUMBEROFVIEW, 2);
	EXPECT_EQ(extended(two, 2, &b, sizeof(b)), (int32_t)0x80000826);
	// Eleven words, 44 bytes; word 4 is the binning asked about. The inquiry is refused for two
	// views with the same code as the get.
	int32_t inq[11] = { 44, (int32_t)0x800001A2, 0, 0, 1 };
	EXPECT_EQ(extended(two, 2, inq, sizeof(inq)), (int32_t)0x80000826);
}

TEST(Subarray, InquiryChecksTheBinning)
{
	fakedevice dev;
	define_sensor(dev);
	dev.capability_functions = 0x2;
	int32_t inq[11] = { 44, (int32_t)0x800001A2, 0, 0, 2 };
	EXPECT_EQ(extended(dev, 2, inq, sizeof(inq)), 44);
	// 126 is 0x7E, bits 1 to 6, one for each of the six values reported. The fake delivers 1 to 6
	// in r1 to r6, so a value in the wrong word is noticed.
	EXPECT_EQ(inq[3], 126);
	EXPECT_EQ(inq[5], 5);  /* r5 */
	EXPECT_EQ(inq[7], 1);  /* r1 */
	EXPECT_EQ(dev.calls.back(), "get_subarrayinq:2:2");

	// Binning 4 is refused when input is 1, but with input 2 the call succeeds and hands
	// get_subarrayinq() zeros in place of the binning.
	int32_t unsupported[11] = { 44, (int32_t)0x800001A2, 1, 0, 4 };
	EXPECT_EQ(extended(dev, 2, unsupported, sizeof(unsupported)), INVALIDPARAM);
	int32_t asked0[11] = { 44, (int32_t)0x800001A2, 2, 0, 4 };
	EXPECT_EQ(extended(dev, 2, asked0, sizeof(asked0)), 44);
	EXPECT_EQ(dev.calls.back(), "get_subarrayinq:0:0");
}
