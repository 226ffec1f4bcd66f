// The confocal unit view over a simulated unit in process: the device
// status check, the sub-units' identification texts, the buffer processing
// kinds, the OEM modes and the distortion correction choice, open with the
// tables read from camera memory (and the failures), the frame table joined
// from the sub-units that are on, the sub-unit and scan properties, and the
// channels of its properties ending with the fourth.
#include "iidc2view.h"

#include <string.h>

#include <algorithm>

#include "channelcheck.h"
#include "selvaunit.h"
#include "selvatable.h"
#include "viewiidc2selva.h"
#include "zeloapi4.h"

namespace {

using iidc2viewtest::readable_attr;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writable_attr;
using iidc2viewtest::effective_attr;
using iidc2viewtest::replaced;
using selvaunit::identity_tables;
using selvaunit::unit;

constexpr int CONTROL = 0x910100, LASERPOWER = 0x910200, PMTGAIN = 0x910300, PINHOLE = 0x910400,
	      WAVELENGTH = 0x910500, TOPOFFSET = 0x910600;

// The simulated unit, named to the grabber as the K90584-01.
class selvacamera : public viewcamera<viewiidc2selva>
{
public:
	explicit selvacamera(const std::string &text) : viewcamera<viewiidc2selva>(text, false, "camera.model K90584-01\n") {}
	// Made for an application of the current interface.
	viewiidc2selva &make(int oem = 0, const CAMERA_REGPARAM *settings = nullptr)
	{
		viewiidc2selva &v = viewcamera<viewiidc2selva>::make(oem, settings);
		v.m_apiversion = 4000;
		v.set_propertyapilevel(400);
		return v;
	}
};

CAMERA_REGPARAM choice(int writable)
{
	CAMERA_REGPARAM r;
	clear_camera_regparam(r);
	r.writable_distortioncorrection = writable;
	return r;
}

std::string idstring(viewiidc2selva &v, int id, int *result = nullptr)
{
	char text[128] = {};
	const int r = v.getstring(id, text, sizeof(text));
	if (result != nullptr)
		*result = r;
	return text;
}

// Opens as the device does, which then refreshes the properties.
int opened(selvacamera &c)
{
	const int r = c.open();
	if (r == 1)
		c.view->update_properties();
	return r;
}

bool read_tablememory(selvacamera &c)
{
	for (const iidc2sim::transfer &t : c.sim().get_log())
		if (t.direction == 'r' && t.address >= selvatable::PRIMARY && t.address < selvatable::PRIMARY + 0x200000)
			return true;
	return false;
}

TEST(SelvaView, DeviceStatusStopsTheOpen)
{
	struct row {
		uint32_t status;
		int result;
	} const rows[] = { { 0, 1 }, { 4, (int)ZELOERR_DEVICEINITIALIZING }, { 8, (int)ZELOERR_DEVICEPROBLEM } };
	for (const row &r : rows) {
		selvacamera c(unit(identity_tables()));
		c.make();
		c.sim().set_value("DEVICE STATUS ALL", r.status);
		c.clearlog();
		EXPECT_EQ(r.result, c.open()) << r.status;
		// The status answers before the view's open reads any table.
		EXPECT_EQ(r.result == 1, read_tablememory(c)) << r.status;
	}
}

TEST(SelvaView, SubunitTextsAndProcessingKinds)
{
	selvacamera c(unit(identity_tables()));
	viewiidc2selva &v = c.make();
	EXPECT_EQ("LASER-488(S/N:1001)", idstring(v, ZELO_IDSTR_SUBUNIT_INFO1));
	EXPECT_EQ("DIODE-405(S/N:1003)", idstring(v, ZELO_IDSTR_SUBUNIT_INFO3));
	for (int id : { ZELO_IDSTR_SUBUNIT_INFO2, ZELO_IDSTR_SUBUNIT_INFO4 }) {
		int r = 0;
		idstring(v, id, &r);
		EXPECT_EQ((int)ZELOERR_NOTSUPPORT, r) << std::hex << id;
	}
	EXPECT_EQ("CONFOCAL", idstring(v, ZELO_IDSTR_SENSOR));
	EXPECT_FALSE(v.is_support_bufproctype(16));
	EXPECT_TRUE(v.is_support_bufproctype(32));
	EXPECT_FALSE(v.is_support_recording());
	EXPECT_EQ(0, v.is_support_pixeltype_packedmono12());
}

TEST(SelvaView, CorrectionChoicesAndOemModes)
{
	struct row {
		const char *name;
		int writable;
		int oem;
		bool readable; // the tables can be read
		int open;
		std::vector<int> offered;
		int initial;
	} const rows[] = {
		{ "choice 0", 0, 0, true, 1, { 2 }, 2 },
		{ "choice 1", 1, 0, true, 1, { 1, 2 }, 1 },
		{ "choice 2", 2, 0, true, 1, { 1, 2 }, 2 },
		{ "OEM mode 1 makes choice 0 offer both", 0, 0x10000000, true, 1, { 1, 2 }, 2 },
		{ "no table", 1, 0, false, (int)ZELOERR_NOCORRECTIONDATA, {}, 0 },
		{ "no table in OEM mode 1", 1, 0x10000000, false, 1, { 1 }, 1 },
		{ "OEM mode 2 reads nothing", 1, 0x20000000, true, 1, { 1 }, 1 },
	};
	for (const row &r : rows) {
		// An unreadable table: a damaged one on sub-unit 2.
		selvatable::options damaged;
		damaged.totaladjust = 8;
		const std::string tables =
			r.readable ? identity_tables()
				   : identity_tables(0x1) +
					     selvatable::description(selvatable::primary(2),
								     selvatable::table(selvatable::six_identities(64), damaged));
		selvacamera c(unit(tables));
		const CAMERA_REGPARAM settings = choice(r.writable);
		c.make(r.oem, &settings);
		c.clearlog();
		ASSERT_EQ(r.open, opened(c)) << r.name;
		if (r.open != 1)
			continue;
		EXPECT_EQ(r.oem != 0x20000000, read_tablememory(c)) << r.name;
		zelo_property *p = c.prop(ZELO_IDPROP_DISTORTIONCORRECTION);
		ASSERT_TRUE(readable_attr(p)) << r.name;
		for (int v = 1; v <= 2; v++) {
			const bool offered = std::find(r.offered.begin(), r.offered.end(), v) != r.offered.end();
			EXPECT_EQ(offered, p->is_support(v) != 0) << r.name << " value " << v;
		}
		EXPECT_EQ(r.offered.size() > 1, writable_attr(p)) << r.name;
		EXPECT_EQ(r.initial, c.value(ZELO_IDPROP_DISTORTIONCORRECTION)) << r.name;
		EXPECT_EQ(r.initial == 2, (c.view->m_cameraspec & 0x80) != 0) << r.name;
	}
}

TEST(SelvaView, CorrectionWrites)
{
	selvacamera c(unit(identity_tables()));
	const CAMERA_REGPARAM settings = choice(1);
	viewiidc2selva &v = c.make(0, &settings);
	ASSERT_EQ(1, opened(c));
	EXPECT_EQ(0, v.m_cameraspec & 0x80);
	EXPECT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_DISTORTIONCORRECTION, 2, 0, 0));
	EXPECT_EQ(0x80, v.m_cameraspec & 0x80) << "at once, before any capture preparation";
	// The handler's own answer to a value not offered.
	EXPECT_EQ((int)ZELOERR_INVALIDHANDLE,
		  v.set_propertyvalue_alu_distortioncorrection(c.prop(ZELO_IDPROP_DISTORTIONCORRECTION), 3));
	EXPECT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_DISTORTIONCORRECTION, 1, 0, 0));
	EXPECT_EQ(0, v.m_cameraspec & 0x80);
}

TEST(SelvaView, TablesOfInstalledSubunitsAndDamagedOnesLeaveThemAsTheyWere)
{
	selvacamera c(unit(identity_tables()));
	viewiidc2selva &v = c.make();
	ASSERT_EQ(1, opened(c));
	int w = 0, h = 0;
	for (int n = 0; n < 4; n++) {
		const bool installed = n == 0 || n == 2;
		EXPECT_EQ(installed ? 1 : 0, v.get_dimension(n, 2, w, h)) << n;
		if (installed) {
			EXPECT_EQ(64, w);
			EXPECT_EQ(240, h);
			EXPECT_EQ(1, v.get_dimension(n, 2, w, h, 1));
			EXPECT_EQ(32, w);
			EXPECT_EQ(120, h);
		}
	}
	// A damaged table read again later changes nothing.
	selvatable::options damaged;
	damaged.zerototal = true;
	const std::string text = selvatable::table({ selvatable::identity(16, 240, 1) }, damaged);
	for (size_t at = 0; at < text.size(); at += 4) {
		uint32_t word = 0;
		memcpy(&word, text.data() + at, text.size() - at < 4 ? text.size() - at : 4);
		c.sim().poke(selvatable::primary(0) + at, word);
	}
	EXPECT_EQ(0, v.get_distortion_param(0, 240, 64, 0, 0));
	EXPECT_EQ(1, v.get_dimension(0, 2, w, h));
	EXPECT_EQ(64, w);
}

TEST(SelvaView, SizesBeyondWhatTheUnitCanMeanReadNoTable)
{
	// The channel width and the scan lines size the table's value arrays:
	// a unit reporting sizes no table can have is refused as having no
	// correction data (OEM mode 1: opened without correction), never by
	// running out of memory or converting a number that does not fit.
	struct row {
		const char *reg;
		uint32_t value;
		int oem;
		int open;
	} const rows[] = {
		{ "CHANNEL WIDTH", 64, 0, 1 },
		{ "CHANNEL WIDTH", 0xFFFF, 0, 1 },
		{ "CHANNEL WIDTH", 0x10000, 0, (int)ZELOERR_NOCORRECTIONDATA },
		{ "CHANNEL WIDTH", 2000000000u, 0, (int)ZELOERR_NOCORRECTIONDATA },
		{ "CHANNEL WIDTH", 4000000000u, 0, (int)ZELOERR_NOCORRECTIONDATA },
		{ "CHANNEL WIDTH", 2000000000u, 0x10000000, 1 },
		{ "SCANLINES", 2000000000u, 0, (int)ZELOERR_NOCORRECTIONDATA },
	};
	for (const row &r : rows) {
		selvacamera c(unit(identity_tables()));
		const CAMERA_REGPARAM settings = choice(1);
		c.make(r.oem, &settings);
		c.sim().set_value(r.reg, r.value);
		EXPECT_EQ(r.open, opened(c)) << r.reg << " " << r.value;
	}
	// The reader itself refuses such sizes.
	std::vector<selva_section> sections;
	const selva_blockreader none = [](uint64_t, char *) { return false; };
	EXPECT_EQ(1, selva_read_disttable(none, 0, 960, SELVA_MAXWIDTH, sections));
	EXPECT_EQ(0, selva_read_disttable(none, 0, 960, 2000000000, sections));
	EXPECT_EQ(0, selva_read_disttable(none, 0, 2000000000, 64, sections));
}

TEST(SelvaView, FrameTableJoinsTheSubunitsThatAreOn)
{
	// Sub-unit 2 has no table: its strip keeps its place, uncorrected.
	for (int tables : { 0x5, 0x1 }) {
		selvacamera c(unit(identity_tables(tables)));
		viewiidc2selva &v = c.make();
		ASSERT_EQ(1, opened(c));
		const int W = 128, H = 240;
		std::vector<distortion_coef4> coef((size_t)W * H);
		std::vector<int> indices((size_t)W * H, -1);
		std::vector<int *> columns(W);
		for (int i = 0; i < W; i++)
			columns[i] = indices.data() + (size_t)i * H;
		ASSERT_EQ(1, v.concatinate_param(coef.data(), columns.data(), W, H, 240, 1, 1));
		for (int f : { 0, 64 }) {
			const bool filled = f == 0 || tables == 0x5;
			for (int j = 0; j < H; j++) {
				for (int col = 0; col < 64; col++) {
					const int e = columns[f + col][j];
					if (!filled) {
						ASSERT_EQ(-1, e);
						continue;
					}
					// Identity: each pixel from its own place in its strip,
					// the last column and row from the one before.
					const int sx = col < 63 ? col : 62, sy = j < H - 1 ? j : H - 2;
					ASSERT_EQ(f + sx + W * sy, e) << "strip " << f << " row " << j << " column " << col;
					ASSERT_EQ(1.0, coef[(size_t)j * W + f + col].w[0]) << "strip " << f << " row " << j << " column " << col;
				}
			}
		}
	}
}

TEST(SelvaView, MirroredUnitsGetMirroredTablesForCurrentApplications)
{
	struct row {
		const char *name;
		uint32_t reversex;
		int apiversion;
		int weight; // the weight that is 1 at stored column 0, row 0
	} const rows[] = {
		{ "REVERSE X on", 1, 4000, 1 },
		{ "REVERSE X off", 0, 4000, 0 },
		{ "an application of the old interface", 1, 3200, 0 },
	};
	for (const row &r : rows) {
		selvacamera c(unit(identity_tables(0x1)));
		c.sim().set_value("REVERSE X", r.reversex);
		viewiidc2selva &v = c.make();
		v.m_apiversion = r.apiversion;
		ASSERT_EQ(1, opened(c)) << r.name;
		distortion_coef4 *coef;
		int **columns;
		v.get_disttable(2 * 2).get(coef, columns);
		ASSERT_NE(nullptr, coef) << r.name;
		EXPECT_EQ(1.0, coef[0].w[r.weight]) << r.name;
		EXPECT_EQ(0, columns[0][0]) << r.name;
	}
}

TEST(SelvaView, SubunitProperties)
{
	selvacamera c(unit(identity_tables(), "0x7"));
	c.sim().set_value("OUTPUT CHANNEL ENABLE ALL", 0x5);
	viewiidc2selva &v = c.make();
	ASSERT_EQ(1, opened(c));
	EXPECT_EQ(4, c.value(ZELO_IDPROP_NUMBEROFSUBUNIT));
	// Sub-unit 3 is not implemented.
	auto element = [&v](int id) {
		zelo_property *p = v.subunit_element(id);
		EXPECT_NE(nullptr, p) << std::hex << id;
		return p != nullptr ? p->get_value(0) : -1.0;
	};
	struct row {
		int n;
		double control;
		bool writable;
		double wavelength;
	} const rows[] = { { 0, 2, true, 488 }, { 1, 1, true, 0 }, { 2, 2, true, 405 }, { 3, 0, false, 0 } };
	for (const row &r : rows) {
		EXPECT_EQ(r.control, element(CONTROL + 16 * r.n)) << r.n;
		zelo_property *p = v.subunit_element(CONTROL + 16 * r.n);
		EXPECT_EQ(r.writable, writable_attr(p)) << r.n;
		EXPECT_EQ(r.wavelength, element(WAVELENGTH + 16 * r.n)) << r.n;
		EXPECT_EQ(r.control == 2, effective_attr(v.subunit_element(LASERPOWER + 16 * r.n))) << r.n;
		EXPECT_EQ(r.control == 2, effective_attr(v.subunit_element(PMTGAIN + 16 * r.n))) << r.n;
	}
	EXPECT_TRUE(v.subunit_element(CONTROL + 48)->is_support(0));
	EXPECT_FALSE(v.subunit_element(CONTROL + 48)->is_support(1));
	EXPECT_EQ(0, element(LASERPOWER + 48));
	EXPECT_TRUE(v.subunit_element(PINHOLE + 48)->is_support(1));
	EXPECT_FALSE(v.subunit_element(PINHOLE + 48)->is_support(2));
	// The initial update wrote the camera's default laser power.
	EXPECT_EQ(250, element(LASERPOWER + 32));
	uint32_t power = 0;
	ASSERT_TRUE(c.sim().get_value("LASERPOWER", power, 2));
	EXPECT_EQ(250u, power);
	// Offsets within a row: sub-units 0 and 2 on, 64 pixels of 16 bits.
	EXPECT_EQ(0, element(TOPOFFSET + 0));
	EXPECT_EQ(128, element(TOPOFFSET + 32));
	// Sub-unit 1 on, then the later offsets grow by its row.
	ASSERT_EQ(1, v.set_propertyvalue(CONTROL + 16, 2, 0, 0));
	v.update_properties();
	EXPECT_EQ(128, element(TOPOFFSET + 16));
	EXPECT_EQ(256, element(TOPOFFSET + 32));
	ASSERT_EQ(1, v.set_propertyvalue(CONTROL + 16, 1, 0, 0));
	v.update_properties();
	EXPECT_EQ(128, element(TOPOFFSET + 32));
	EXPECT_FALSE(effective_attr(v.subunit_element(LASERPOWER + 16)));
	EXPECT_EQ((int)ZELOERR_INVALIDVALUE, v.set_propertyvalue(CONTROL, 0, 0, 0));
	// Even where 0 is offered, the sub-unit is not switched to it.
	v.subunit_element(CONTROL)->support_mode(0);
	EXPECT_EQ((int)ZELOERR_INVALIDVALUE, v.set_propertyvalue_subunit(v.subunit_element(CONTROL), 0));
	EXPECT_GT(0, v.set_propertyvalue(CONTROL + 48, 2, 0, 0)) << "sub-unit 3 is not installed";
	EXPECT_EQ(0, element(CONTROL + 48));
}

TEST(SelvaView, WavelengthFromTheModelName)
{
	struct row {
		const char *model;
		const char *text;
	} const rows[] = {
		{ "LASER-405", "405" },
		{ "A-B-4880", "488" },
		{ "NOHYPHEN", "0" },
		{ "X-", "" },
	};
	for (const row &r : rows) {
		char text[4];
		viewiidc2selva::getwavelength_fromdevicemodelname(r.model, text);
		EXPECT_STREQ(r.text, text) << r.model;
	}
	// The search runs over the first 63 characters only.
	std::string longname(70, 'A');
	longname[66] = '-';
	char text[4];
	viewiidc2selva::getwavelength_fromdevicemodelname(longname.c_str(), text);
	EXPECT_STREQ("0", text);
}

// A channel-separated value as an application reads it: the property's
// id with the channel number (1..4) in its low bits.
double channelvalue(selvacamera &c, int id, int channel)
{
	double v = -1;
	EXPECT_GE(c.view->get_propertyvalue(id + channel, v, 0, 1), 0) << std::hex << id << " channel " << channel;
	return v;
}

// The unit's four channels end with the fourth: a fifth of the sub-array
// and image geometry (a first of every other property) is refused before
// any register is written.
TEST(SelvaView, AChannelPastAPropertysChannelsIsRefused)
{
	selvacamera c(unit(identity_tables()));
	viewiidc2selva &v = c.make();
	ASSERT_EQ(1, opened(c));
	const zelotest::propertycalls calls = zelotest::view_propertycalls(v, [&] { return c.writes().size(); });
	const std::vector<zelotest::channelproperty> expected = {
		{ ZELO_IDPROP_SUBARRAYHPOS, 4 },
		{ ZELO_IDPROP_SUBARRAYHSIZE, 4 },
		{ ZELO_IDPROP_IMAGEWIDTH, 4 },
		{ ZELO_IDPROP_IMAGETOPOFFSETBYTES, 4 },
	};
	EXPECT_EQ(expected, zelotest::expect_channels_refused(calls));
	// The four channels of each are read-only copies.
	EXPECT_EQ(16, zelotest::expect_channelcopies_readonly(calls, expected));
}

TEST(SelvaView, ChannelLayoutFollowsTheSubunitsThatAreOn)
{
	struct row {
		const char *name;
		uint32_t on;
		int binning;
		uint32_t channelwidth; // binned, as the unit reports it
		int hsize[4], width[4], offset[4];
	} const rows[] = {
		{ "0 and 2 on", 0x5, 1, 64, { 64, 0, 64, 0 }, { 64, 0, 64, 0 }, { 0, 0, 128, 0 } },
		{ "0, 1 and 2 on", 0x7, 1, 64, { 64, 64, 64, 0 }, { 64, 64, 64, 0 }, { 0, 128, 256, 0 } },
		{ "only 2 on", 0x4, 1, 64, { 0, 0, 64, 0 }, { 0, 0, 64, 0 }, { 0, 0, 0, 0 } },
		{ "binning 2", 0x5, 2, 32, { 64, 0, 64, 0 }, { 32, 0, 32, 0 }, { 0, 0, 64, 0 } },
	};
	for (const row &r : rows) {
		selvacamera c(replaced(unit(identity_tables(), "0x7"), "CHANNEL WIDTH\nrange 64 64", "CHANNEL WIDTH\nrange 32 64"));
		viewiidc2selva &v = c.make();
		ASSERT_EQ(1, opened(c)) << r.name;
		for (int n = 0; n < 3; n++)
			ASSERT_EQ(1, v.set_propertyvalue(CONTROL + 16 * n, (r.on >> n) & 1 ? 2 : 1, 0, 0)) << r.name << n;
		if (r.binning != 1) {
			ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_BINNING, r.binning, 0, 0)) << r.name;
		}
		c.sim().set_value("CHANNEL WIDTH", r.channelwidth);
		v.update_properties();
		for (int i = 0; i < 4; i++) {
			EXPECT_EQ(r.hsize[i], channelvalue(c, ZELO_IDPROP_SUBARRAYHSIZE, i + 1)) << r.name << " channel " << i;
			EXPECT_EQ(0, channelvalue(c, ZELO_IDPROP_SUBARRAYHPOS, i + 1)) << r.name << " channel " << i;
			EXPECT_EQ(r.width[i], channelvalue(c, ZELO_IDPROP_IMAGEWIDTH, i + 1)) << r.name << " channel " << i;
			EXPECT_EQ(r.offset[i], channelvalue(c, ZELO_IDPROP_IMAGETOPOFFSETBYTES, i + 1))
				<< r.name << " channel " << i;
		}
		// The frame table takes the strips at the same places.
		if (r.binning == 1) {
			const int W = 192, H = 240;
			std::vector<distortion_coef4> coef((size_t)W * H);
			std::vector<int> indices((size_t)W * H, -1);
			std::vector<int *> columns(W);
			for (int i = 0; i < W; i++)
				columns[i] = indices.data() + (size_t)i * H;
			ASSERT_EQ(1, v.concatinate_param(coef.data(), columns.data(), W, H, 240, 1, 1));
			for (int i = 0; i < 4; i++) {
				if (r.width[i] == 0 || i == 1) // sub-unit 1 has no table
					continue;
				const int f = r.offset[i] / 2;
				EXPECT_EQ(f + 1, columns[f + 1][0]) << r.name << " channel " << i;
			}
		}
	}
}

TEST(SelvaView, TheFrameIsNeverCutAndTheChannelUnitsAreAlike)
{
	// An active region smaller than the frame does not narrow the unit's
	// frame: the scan fills it.
	selvacamera c(unit(identity_tables()) + "register ACTIVE REGIONS OF IMAGE SIZE\nrect 0 100 0 200\n");
	viewiidc2selva &v = c.make();
	ASSERT_EQ(1, opened(c));
	EXPECT_EQ(4, c.value(ZELO_IDPROP_NUMBEROFCHANNEL));
	zelo_property *mode = c.prop(ZELO_IDPROP_SUBARRAYMODE);
	EXPECT_TRUE(mode->is_support(1));
	EXPECT_FALSE(mode->is_support(2));
	EXPECT_EQ(1, c.value(ZELO_IDPROP_SUBARRAYMODE));
	EXPECT_GT(0, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, 2, 0, 0));
	for (int id : { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVPOS,
			ZELO_IDPROP_SUBARRAYVSIZE }) {
		zelo_property *p = c.prop(id);
		EXPECT_TRUE(readable_attr(p)) << std::hex << id;
		EXPECT_FALSE(writable_attr(p)) << std::hex << id;
		EXPECT_FALSE(effective_attr(p)) << std::hex << id;
		// A value other than the one shown (the shown one is taken as it
		// stands).
		EXPECT_GT(0, v.set_propertyvalue(id + 1, 8, 0, 0)) << std::hex << id;
		EXPECT_EQ((int)ZELOERR_NOTWRITABLE, v.set_propertyvalue(id, 8, 0, 0)) << std::hex << id;
	}
	EXPECT_EQ(128, c.value(ZELO_IDPROP_SUBARRAYHSIZE));
	EXPECT_EQ(240, c.value(ZELO_IDPROP_SUBARRAYVSIZE));

	GRABAREAUNIT whole;
	int hbin = 0, vbin = 0;
	ASSERT_EQ(1, v.get_subarray_areaunit(whole, hbin, vbin));
	EXPECT_EQ(1, hbin);
	EXPECT_EQ(256, whole.hsize_max);
	EXPECT_EQ(960, whole.vsize_max);

	// Each channel is one whole strip of CHANNEL WIDTH (64..64) by CHANNEL
	// HEIGHT (240..960) rows, at binning 2 in unbinned pixels.
	streamtype st;
	v.get_cameraoutput_type(st, -1);
	for (int b : { 1, 2 }) {
		for (int channel = 1; channel <= 4; channel++) {
			GRABAREAUNIT u;
			int h = b, w = b;
			ASSERT_EQ(1, v.get_subarray_areaunit_channel(channel, u, h, w));
			const int32_t expected[12] = { 0, 63 * b, 0, 0, 959 * b, 0, 0, 64 * b, 0, 240 * b, 960 * b, 0 };
			EXPECT_EQ(0, memcmp(expected, &u, sizeof(expected))) << "binning " << b << " channel " << channel;
			EXPECT_EQ(st.value, u.st.value) << channel;
		}
	}
}

TEST(SelvaView, PositionsAndSizesShowTheFramesRanges)
{
	// Read-only, yet each tells the frame's range and default: positions
	// from 0, sizes up to the whole frame (256 x 960 in steps of 4).
	selvacamera c(unit(identity_tables()));
	c.make();
	ASSERT_EQ(1, opened(c));
	struct row {
		int id;
		double min, max, def;
	} const rows[] = { { ZELO_IDPROP_SUBARRAYHPOS, 0, 252, 0 },
			   { ZELO_IDPROP_SUBARRAYHSIZE, 4, 256, 256 },
			   { ZELO_IDPROP_SUBARRAYVPOS, 0, 956, 0 },
			   { ZELO_IDPROP_SUBARRAYVSIZE, 4, 960, 960 } };
	for (const row &r : rows) {
		zelo_property *p = c.prop(r.id);
		const uint32_t a = p->get_attribute();
		EXPECT_TRUE(a & ZPROP_ATTR_HASRANGE) << std::hex << r.id;
		EXPECT_TRUE(a & ZPROP_ATTR_HASDEFAULT) << std::hex << r.id;
		EXPECT_EQ(r.min, p->get_valuemin()) << std::hex << r.id;
		EXPECT_EQ(r.max, p->get_valuemax()) << std::hex << r.id;
		EXPECT_EQ(4, p->get_valuestep()) << std::hex << r.id;
		EXPECT_EQ(r.def, p->get_valuedefault()) << std::hex << r.id;
		EXPECT_FALSE(writable_attr(p)) << std::hex << r.id;
	}
}

TEST(SelvaView, ScanSettingsReachTheDetectorAndTheCaptureAsksTheStatus)
{
	// A unit whose frame height is fixed by the camera.
	selvacamera c(replaced(unit(identity_tables()), "rectinq 0 4 4 4 256 1 4 4 4 960", "rectinq 0 4 4 4 256 0 0 960 0 960") +
		      "register IMAGE DETECTOR SIZE HORIZONTAL\nrange 1 1000\nvalue 500\nreadonly\n"
		      "register IMAGE DETECTOR SIZE VERTICAL\nrange 1 1000\nvalue 400\nreadonly\n");
	// Correction off: the preparation below is the view's own part.
	const CAMERA_REGPARAM settings = choice(1);
	viewiidc2selva &v = c.make(0, &settings);
	ASSERT_EQ(1, opened(c));
	EXPECT_EQ(500, c.value(ZELO_IDPROP_IMAGEDETECTORPIXELWIDTH));
	// A zoom narrows the pixel: the system group reads it again.
	c.sim().set_value("IMAGE DETECTOR SIZE HORIZONTAL", 250);
	c.sim().set_value("IMAGE DETECTOR SIZE VERTICAL", 200);
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_CONFOCALZOOM, 2, 0, 0));
	v.update_properties();
	EXPECT_EQ(250, c.value(ZELO_IDPROP_IMAGEDETECTORPIXELWIDTH));
	EXPECT_EQ(200, c.value(ZELO_IDPROP_IMAGEDETECTORPIXELHEIGHT));

	// The frame's rows are whole scans: once scan lines are set, a frame
	// of the unit's fixed height is cut by the host in units of them.
	GRABAREAUNIT before, after;
	int hbin = 0, vbin = 0;
	ASSERT_EQ(1, v.get_subarray_areaunit(before, hbin, vbin));
	EXPECT_EQ(0, before.vsize_step);
	EXPECT_EQ(960, before.vsize_min);
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_CONFOCALSCANLINES, 480, 0, 0));
	hbin = vbin = 0;
	ASSERT_EQ(1, v.get_subarray_areaunit(after, hbin, vbin));
	EXPECT_EQ(480, after.vsize_min);
	EXPECT_EQ(480, after.vsize_step);
	EXPECT_EQ(480, after.vpos_max);

	// A bidirectional readout never marks the stream: the tables correct
	// the scan.
	iidc2viewtest::put(v, ZELO_IDPROP_READOUTDIRECTION, 6);
	ASSERT_EQ(1, v.is_necessary_bidirection_imageprocess());
	streamtype st;
	v.get_cameraoutput_type(st, -1);
	EXPECT_EQ(0u, st.readoutbidirection);

	// The capture preparation asks the status before it reads the scan
	// settings for the frame table, and goes on whatever the status is.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_DISTORTIONCORRECTION, 2, 0, 0));
	c.sim().set_value("DEVICE STATUS ALL", 4);
	c.clearlog();
	int frames = 1;
	EXPECT_EQ(1, v.on_prepare_captureex(frames));
	const std::vector<iidc2sim::transfer> log = c.sim().get_log();
	ASSERT_FALSE(log.empty());
	EXPECT_EQ('r', log.front().direction);
	EXPECT_NE(std::string::npos, log.front().where.find("DEVICE STATUS ALL")) << log.front().where;
	// Scan lines beyond 16 bits (or an int) make no frame table: the preparation fails
	// as one whose table cannot be set up, without converting the number.
	c.sim().set_value("SCANLINES", 4000000000u);
	EXPECT_EQ((int)ZELOERR_NOMEMORY, v.on_prepare_captureex(frames));
}

TEST(SelvaView, ScanLinesAndAveraging)
{
	selvacamera c(unit(identity_tables()));
	viewiidc2selva &v = c.make();
	ASSERT_EQ(1, opened(c));
	zelo_property *lines = c.prop(ZELO_IDPROP_CONFOCALSCANLINES);
	for (int l : { 240, 480, 960 })
		EXPECT_TRUE(lines->is_support(l)) << l;
	EXPECT_FALSE(lines->is_support(120));
	EXPECT_EQ(240, c.value(ZELO_IDPROP_CONFOCALSCANLINES));
	EXPECT_EQ(1, c.value(ZELO_IDPROP_FRAMEAVERAGINGMODE));
	c.clearlog();
	EXPECT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_FRAMEAVERAGINGMODE, 2, 0, 0));
	EXPECT_TRUE(iidc2viewtest::contains(c.writes(), "PROCESSING METHOD ALL"));
	EXPECT_TRUE(v.is_frameaveraging_on());
	EXPECT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_CONFOCALSCANMODE, 2, 0, 0));
	uint32_t mode = 0;
	ASSERT_TRUE(c.sim().get_value("CONFOCAL SCANMODE", mode));
	EXPECT_EQ(1u, mode);
}

TEST(SelvaView, AveragedFramesTakeTheUnitsRange)
{
	selvacamera c(unit(identity_tables()) + "register AVERAGOMG NUMBER\nrange 2 64\nvalue 4\ndefault 8\n");
	viewiidc2selva &v = c.make();
	ASSERT_EQ(1, opened(c));
	zelo_property *frames = c.prop(ZELO_IDPROP_FRAMEAVERAGINGFRAMES);
	ASSERT_TRUE(writable_attr(frames));
	EXPECT_EQ(2, frames->get_valuemin());
	EXPECT_EQ(64, frames->get_valuemax());
	EXPECT_EQ(1, frames->get_valuestep());
	EXPECT_TRUE(frames->get_attribute() & ZPROP_ATTR_HASDEFAULT);
	EXPECT_EQ(8, frames->get_valuedefault());
	EXPECT_FALSE(frames->is_support(65));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_FRAMEAVERAGINGMODE, 2, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_FRAMEAVERAGINGFRAMES, 16, 0, 0));
	uint32_t number = 0;
	ASSERT_TRUE(c.sim().get_value("AVERAGOMG NUMBER", number));
	EXPECT_EQ(16u, number);
	EXPECT_EQ(16, c.value(ZELO_IDPROP_FRAMEAVERAGINGFRAMES));
	EXPECT_TRUE(effective_attr(frames));
}

} // namespace
