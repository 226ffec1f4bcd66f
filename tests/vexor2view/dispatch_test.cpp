// The gen-2 view base's dispatch over the simulated line: the fixed refresh
// order of the groups with the bits each gets, the capabilities refreshed
// when a group asks for the trigger attributes again, writes of a group
// without a setter, and the capabilities of the old interface.
#include "vexor2fixture.h"

#include "zeloerr.h"

using namespace vexor2test;

namespace {

// Records the refreshes the pass makes, with their value bits.
class orderview : public viewvexor2cmd
{
public:
	struct call
	{
		std::string group;
		int values, attributes;
		bool operator==(const call &o) const
		{
			return group == o.group && values == o.values && attributes == o.attributes;
		}
	};
	std::vector<call> calls;
	int capabilities = 0;
	bool ask_trigger = false;
	void end_full_update() { m_opening = 0; }

#define RECORD(name)                                                                                               \
	int update_properties_##name(int v, int a) override                                                           \
	{                                                                                                              \
		calls.push_back({ #name, v, a });                                                                          \
		return 1;                                                                                                  \
	}
	RECORD(sensormode)
	RECORD(system)
	RECORD(alu)
	RECORD(exposure)
	RECORD(sensorcooler)
	RECORD(outputdatamode)
	RECORD(readoutarea)
	RECORD(contrastenhance)
	RECORD(camerastatus)
	RECORD(multilinesensorlinedelay)
	RECORD(synchronoustiming)
	RECORD(imageinformation)
#undef RECORD
	int update_properties_trigger(int v, int a) override
	{
		calls.push_back({ "trigger", v, a });
		if (ask_trigger)
			mark_pending(VEXOR2_GROUP_TRIGGER);
		return 1;
	}
	int update_capabilities() override
	{
		capabilities++;
		return viewvexor2cmd::update_capabilities();
	}
};

} // namespace

TEST(vexor2dispatch, refresh_order_and_bits)
{
	orderview view;
	// A full update: every group, with both words.
	view.update_properties();
	ASSERT_EQ(13u, view.calls.size());
	for (const orderview::call &c : view.calls)
		EXPECT_TRUE(c.values != 0 && c.attributes != 0) << c.group;
	view.end_full_update();
	view.calls.clear();
	view.mark_pending(0x1 | 0x4 | 0x10000 | 0x100000);
	view.update_properties();
	const std::vector<orderview::call> expect = {
		{ "sensormode", 0x1, 0x1 },
		{ "system", 0, 0 },
		{ "alu", 0, 0 },
		{ "exposure", 0x4, 0x4 },
		{ "trigger", 0, 0 },
		{ "sensorcooler", 0, 0 },
		{ "outputdatamode", 0, 0 },
		{ "readoutarea", 0, 0 },
		{ "contrastenhance", 0, 0 },
		{ "camerastatus", 0x100000, 0x100000 },
		{ "multilinesensorlinedelay", 0, 0 },
		{ "synchronoustiming", 0x10004, 0x10004 },
		{ "imageinformation", 0, 0 },
	};
	ASSERT_EQ(expect.size(), view.calls.size());
	for (size_t i = 0; i < expect.size(); i++)
		EXPECT_TRUE(expect[i] == view.calls[i]) << view.calls[i].group;
	EXPECT_EQ(0, view.capabilities);
	EXPECT_EQ(0u, view.get_groupupdate(0));

	// A group that asks for the trigger attributes again: the pass ends
	// with the capabilities, and the bit waits for the next pass.
	view.calls.clear();
	view.ask_trigger = true;
	view.mark_pending(VEXOR2_GROUP_TRIGGER);
	view.update_properties();
	EXPECT_EQ(1, view.capabilities);
	EXPECT_EQ(VEXOR2_GROUP_TRIGGER, view.get_groupupdate(1));
}

TEST(vexor2dispatch, writes_of_groups_without_a_setter)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	// The camera-status group has no setter: "Unreach error!", and the
	// view base never records the write.
	zelo_property *intensity = view->vexor2_property(0x004D1110);
	ASSERT_NE(nullptr, intensity);
	const uint32_t before = view->get_groupupdate(0);
	EXPECT_EQ((int)ZELOERR_UNREACH, view->on_set_propertyvalue(intensity, 0, 1));
	EXPECT_EQ(before, view->get_groupupdate(0));
	EXPECT_TRUE(line.camera.texts().empty());
}

TEST(vexor2dispatch, old_interface_capabilities)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	zelo_property *binning = view->vexor2_property(0x00401110);
	put(*view, 0x00401110, 1);
	binning->reset_support();
	for (int b : { 1, 2, 4, 12 })
		binning->support_mode(b);
	view->update_capabilities();
	EXPECT_EQ(0x2000006u, view->m_capability_functions[0] & 0x300003E);
	EXPECT_EQ(2u, view->m_capability_datatype);
	EXPECT_EQ(1u, view->m_capability_bitstype);
	EXPECT_EQ(0x120000u, view->m_capability_functions[0] & 0x120000); // TDI offered
}

TEST(vexor2dispatch, LUT_capabilities_with_LG)
{
	for (const char *version : { "0.01.00", "0.02.00" }) {
		SCOPED_TRACE(version);
		vexor2line line("K4369-JQ98803", LINE, version);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		const bool lg = std::string(version) != "0.01.00";
		view->update_capabilities();
		EXPECT_EQ(lg ? 1u : 0u, view->m_capability_lut_type & 1);
		EXPECT_EQ(lg ? 2 : 0, view->getvalue_capability_lut_linearpointmax());
	}
}
