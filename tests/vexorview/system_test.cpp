// The system group and the line-scan parameter block of the gen-1 view over
// the simulated camera: the test pattern stacked into TP, the kinds offered
// without TP, SYSTEM ALIVE by the grabber or RR, the pixel size, and the
// block's fields, actions, done bits and short blocks.
#include "vexorfixture.h"

#include <string.h>

#include "zeloerr.h"

using namespace vexortest;

namespace {

enum : int {
	OUTPUTINTENSITY = 0x00400410,
	TESTPATTERNKIND = 0x00400510,
	TESTPATTERNOPTION = 0x00400520,
	SYSTEMALIVE = 0x00FF0010,
	PIXELWIDTH = 0x00420810,
	PIXELHEIGHT = 0x00420820,
	QUENDRAL = (int)0xC00281EC,
};

// A ZELO_PARAM_QUENDRAL block of `bytes` bytes with its request mask.
struct block {
	std::vector<uint8_t> bytes;
	block(int size, uint32_t request) : bytes((size_t)size, 0)
	{
		const int32_t head[3] = { size, QUENDRAL, (int32_t)request };
		memcpy(bytes.data(), head, sizeof head);
	}
	_ZELO_HDR_PARAM *hdr() { return reinterpret_cast<_ZELO_HDR_PARAM *>(bytes.data()); }
	template <typename T>
	T at(int offset) const
	{
		T v;
		memcpy(&v, bytes.data() + offset, sizeof v);
		return v;
	}
	template <typename T>
	void set(int offset, T v)
	{
		memcpy(bytes.data() + offset, &v, sizeof v);
	}
	uint32_t done() const { return at<uint32_t>(12); }
};

} // namespace

TEST(vexorsystem, test_pattern_waits_for_the_capture_preparation)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->update_properties_system(view->command, 1, 1);
	zelo_property *kind = prop(*view, TESTPATTERNKIND);
	std::vector<int> kinds;
	for (int k = 0; k <= 14; k++)
		if (kind->is_support(k))
			kinds.push_back(k);
	EXPECT_EQ((std::vector<int>{ 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }), kinds);
	EXPECT_FALSE(kind->get_attribute() & ZPROP_ATTR_EFFECTIVE);

	EXPECT_EQ(1, view->set_propertyvalue_system(kind, 9));
	view->update_properties_system(view->command, 1, 1);
	int32_t min, max, step;
	ASSERT_TRUE(view->command.TP->get_support_range_data(2, min, max, step));
	EXPECT_EQ(max, prop(*view, TESTPATTERNOPTION)->get_valuemax());
	EXPECT_EQ(1, view->set_propertyvalue_system(prop(*view, TESTPATTERNOPTION), max));
	EXPECT_EQ(1, view->set_propertyvalue_system(prop(*view, OUTPUTINTENSITY), 2));
	EXPECT_TRUE(line.camera.texts().empty());
	view->update_properties_system(view->command, 1, 1);
	EXPECT_TRUE(kind->get_attribute() & ZPROP_ATTR_EFFECTIVE);

	EXPECT_EQ(1, view->flush_XTP_stack());
	EXPECT_EQ((std::vector<std::string>{ "TP1,1,2," + std::to_string(max) }), line.camera.texts());
}

TEST(vexorsystem, test_pattern_kinds_are_offered_without_TP)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->command.TP->clear_supported();
	view->update_properties_system(view->command, 1, 1);
	for (int k = 2; k <= 11; k++)
		EXPECT_TRUE(prop(*view, TESTPATTERNKIND)->is_support(k)) << k;
}

TEST(vexorsystem, system_alive_by_RR_and_pixel_size)
{
	struct row {
		const char *name;
		const char *grabber; // what the grabber knows of its camera
		bool silent;
		int alive;
	} rows[] = {
		{ "grabber knows: offline", "camera.alive 1\n", false, 1 },
		{ "grabber knows: error, which is not offered", "camera.alive 3\n", false, 3 },
		{ "grabber cannot tell, RR answers", "camera.alive 0\n", false, 2 },
		{ "grabber cannot tell, RR silent", "camera.alive 0\n", true, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line("K90950-511", r.grabber);
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		line.camera.set_silent(r.silent);
		EXPECT_EQ(1, view->inquire_propertyvalue_system(prop(*view, SYSTEMALIVE)));
		EXPECT_EQ(r.alive, value(*view, SYSTEMALIVE));
		EXPECT_EQ(ZELOERR_NOTSUPPORT, view->inquire_propertyvalue_system(prop(*view, PIXELWIDTH)));
	}
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	const int sizes[] = { 0, 400, 800, 1600, 200, 48, 0 };
	for (int index = 0; index <= 6; index++) {
		view->command.pixel_size_index = index;
		EXPECT_EQ(sizes[index], view->get_pixelsize_um()) << index;
	}
	view->command.pixel_size_index = 5;
	view->open(&line.device);
	EXPECT_EQ(48, value(*view, PIXELWIDTH));
	EXPECT_EQ(48, value(*view, PIXELHEIGHT));
}

TEST(vexorblock, fields_actions_and_done_bits)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);

	// A block one byte short changes nothing.
	block shortblock(135, 0x4000000 | 0x10);
	EXPECT_EQ(1, view->setgetparam(shortblock.hdr(), 135, 1));
	EXPECT_EQ(1, view->setgetparam(shortblock.hdr(), 135, 2));
	EXPECT_TRUE(line.camera.texts().empty());
	EXPECT_EQ(0u, shortblock.done());

	// Actions in their order: DB, BA, DB.
	block actions(136, 0x4000000 | 0x8000000 | 0x10000000 | 0x10);
	EXPECT_EQ(1, view->setgetparam(actions.hdr(), 136, 1));
	EXPECT_EQ((std::vector<std::string>{ "DB", "BA", "DB" }), line.camera.texts());
	EXPECT_EQ(0x4000000u | 0x8000000u | 0x10000000u, actions.done());

	// A refused BS leaves its bit clear and the dark correction invalid.
	line.camera.clear_transcript();
	view->command.BS2->support_range(0, 0, 4095, 1);
	view->command.BS2->support_range(1, 0, 4095, 1);
	view->darkcorrect_flag = 1;
	line.camera.set_nak("BS", -1);
	block bs(136, 0x400);
	bs.set<int32_t>(40, 100);
	bs.set<int32_t>(44, 10);
	EXPECT_EQ(1, view->setgetparam(bs.hdr(), 136, 1));
	EXPECT_EQ(0u, bs.done() & 0x400);
	EXPECT_EQ(0, view->darkcorrect_flag);

	// A read asks SR at once and fills the status field.
	line.camera.clear_transcript();
	line.camera.script_SR({ 21 });
	block read(136, 0x40000000u | 0x10 | 0x4000000);
	EXPECT_EQ(1, view->setgetparam(read.hdr(), 136, 2));
	EXPECT_EQ((std::vector<std::string>{ "SR" }), line.camera.texts());
	EXPECT_EQ(21, read.at<int32_t>(120));
	EXPECT_EQ(view->get_PixelCount(), read.at<int32_t>(16));
	EXPECT_EQ(0x40000000u | 0x10u, read.done());

	// A silent camera leaves the status field and its bit alone.
	line.camera.set_silent(true);
	block silent(136, 0x40000000u);
	silent.set<int32_t>(120, -7);
	EXPECT_EQ(1, view->setgetparam(silent.hdr(), 136, 2));
	EXPECT_EQ(-7, silent.at<int32_t>(120));
	EXPECT_EQ(0u, silent.done());
}
