// The gen-2 view's trigger group over the simulated line: what the regular
// models and the K4369 models offer, the SS and TR texts of a trigger
// change, area mode sending nothing, the start-trigger enable through GM,
// pairs the camera cannot express refused with the old value kept, and
// every property at an offered value from the opening.
#include "vexor2fixture.h"

#include "zeloerr.h"

using namespace vexor2test;

namespace {

enum : int {
	SOURCE = 0x00100110,
	MODE = 0x00100210,
	ACTIVE = 0x00100120,
	POLARITY = 0x00100220,
	ENABLEACTIVE = 0x00100410,
	SENSORMODE = 0x00400210,
	LINERATE = 0x00403830,
	INTERNAL = 1,
	EXTERNAL = 2,
	EDGE = 1,
	SYNCREADOUT = 3,
	ALWAYS = 2,
	START = 4,
};

const char K4369[] = "K4369-JQ98803";

std::vector<int> offered(viewvexor2cmd &view, int id)
{
	zelo_property *p = view.vexor2_property(id);
	return std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
}

// A trigger property the test writes: writable, with every value offered.
zelo_property *triggerprop(viewvexor2cmd &view, int id, double value)
{
	put(view, id, value);
	zelo_property *p = view.vexor2_property(id);
	p->add_attribute(ZPROP_ATTR_WRITABLE);
	p->reset_support();
	for (int v = 1; v <= 4; v++)
		p->support_mode(v);
	return p;
}

} // namespace

TEST(vexor2trigger, what_the_models_offer)
{
	const struct {
		const char *name, *model, *version;
		std::vector<int> source, active, enable;
	} cases[] = {
		{ "regular: SS modes 1 and 2", "K59952-321", "", { 1, 2 }, { 3 }, { 2, 4 } },
		{ "K4369 with TR", K4369, "0.02.00", { 1, 2 }, { 1, 3 }, { 2, 4 } },
		{ "K4369 without GM 18", K4369, "0.01.00", { 1 }, { 1 }, { 2 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line(c.model, LINE, c.version);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		EXPECT_EQ(c.source, offered(*view, SOURCE));
		EXPECT_EQ(c.active, offered(*view, ACTIVE));
		EXPECT_EQ(c.enable, offered(*view, ENABLEACTIVE));
		EXPECT_EQ(std::vector<int>{ 1 }, offered(*view, MODE));
		EXPECT_EQ(std::vector<int>{ 1 }, offered(*view, POLARITY));
		EXPECT_EQ(c.source.size() > 1, (view->vexor2_property(SOURCE)->get_attribute() & ZPROP_ATTR_WRITABLE) != 0);
		EXPECT_FALSE(view->vexor2_property(POLARITY)->get_attribute() & ZPROP_ATTR_WRITABLE);
	}
}

TEST(vexor2trigger, regular_models_send_the_trigger_with_SS)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	put(*view, LINERATE, 1234.9);
	zelo_property *source = triggerprop(*view, SOURCE, INTERNAL);
	triggerprop(*view, ACTIVE, EDGE);
	EXPECT_EQ(1, view->set_propertyvalue_trigger(source, EXTERNAL));
	EXPECT_EQ(1, view->set_propertyvalue_trigger(source, INTERNAL));
	EXPECT_EQ((std::vector<std::string>{ "SS0.0", "SS1234.0" }), line.camera.texts());
	EXPECT_EQ(1, view->command_table.SS->get_value_mode());
	// The value pass reads the trigger back from the mode of SS.
	view->command_table.SS->set_value_mode(2);
	view->update_properties_trigger(1, 0);
	EXPECT_EQ(EXTERNAL, value(*view, SOURCE));
	EXPECT_EQ(SYNCREADOUT, value(*view, ACTIVE));
	// Refused by the camera: the old value stays.
	line.camera.set_nak("SS", -1);
	EXPECT_GT(0, view->set_propertyvalue_trigger(source, INTERNAL));
	EXPECT_EQ(EXTERNAL, value(*view, SOURCE));
}

TEST(vexor2trigger, area_mode_stores_and_sends_nothing)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	put(*view, SENSORMODE, 1);
	for (int id : { SOURCE, MODE, ACTIVE, POLARITY }) {
		SCOPED_TRACE(id);
		zelo_property *p = triggerprop(*view, id, 1);
		EXPECT_EQ(1, view->set_propertyvalue_trigger(p, 2));
		EXPECT_EQ(2, p->get_value(0));
	}
	EXPECT_TRUE(line.camera.texts().empty());
	// The enable goes through GM whatever the mode.
	zelo_property *enable = triggerprop(*view, ENABLEACTIVE, ALWAYS);
	EXPECT_EQ(1, view->set_propertyvalue_trigger(enable, START));
	EXPECT_EQ((std::vector<std::string>{ "GM18" }), line.camera.texts());
}

TEST(vexor2trigger, K4369_sends_TR_then_DF)
{
	vexor2line line(K4369, LINE, "0.02.00");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	view->command_table.DF->set_value(1);
	triggerprop(*view, SOURCE, EXTERNAL);
	zelo_property *active = triggerprop(*view, ACTIVE, SYNCREADOUT);
	EXPECT_EQ(1, view->set_propertyvalue_trigger(active, EDGE));
	EXPECT_EQ((std::vector<std::string>{ "TR2", "DF0" }), line.camera.texts());
	// Sync readout: DF falls back to its default without a text.
	line.camera.clear_transcript();
	view->command_table.DF->set_value(1);
	EXPECT_EQ(1, view->set_propertyvalue_trigger(active, SYNCREADOUT));
	EXPECT_EQ((std::vector<std::string>{ "TR1" }), line.camera.texts());
	EXPECT_EQ(0, view->command_table.DF->get_value());
}

TEST(vexor2trigger, inexpressible_pairs_keep_the_old_value)
{
	const struct {
		const char *name, *model, *version;
		int other, othervalue, written, old, value;
	} cases[] = {
		{ "K4369: external with a level", K4369, "0.02.00", ACTIVE, 2, SOURCE, INTERNAL, EXTERNAL },
		{ "regular: a source of neither kind", "K59952-321", "", SOURCE, 3, ACTIVE, EDGE, SYNCREADOUT },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line(c.model, LINE, c.version);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		triggerprop(*view, c.other, c.othervalue);
		zelo_property *p = triggerprop(*view, c.written, c.old);
		EXPECT_EQ(ZELOERR_UNREACH, view->set_propertyvalue_trigger(p, c.value));
		EXPECT_EQ(c.old, p->get_value(0));
		EXPECT_TRUE(line.camera.texts().empty());
	}
}

// From the opening every trigger property holds one of its values, also
// those the camera's trigger reading does not fix (TRIGGER ACTIVE on the
// internal line clock; everything on a K4369 without TR and SS), so that
// the first switch to the external trigger of a K4369 goes out at once.
TEST(vexor2trigger, every_property_starts_at_an_offered_value)
{
	const struct {
		const char *name, *model, *version;
		double active;
	} cases[] = {
		{ "regular", "K59952-321", "", SYNCREADOUT },
		{ "line camera", "K91374-01", "", SYNCREADOUT },
		{ "K4369 with TR", K4369, "0.02.00", EDGE },
		{ "K4369 without TR and SS", K4369, "0.01.00", EDGE },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line(c.model, LINE, c.version);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		for (int id : { SOURCE, MODE, ACTIVE, POLARITY, ENABLEACTIVE }) {
			zelo_property *p = view->vexor2_property(id);
			EXPECT_TRUE(p->is_support(p->get_value(0))) << std::hex << id << " " << p->get_value(0);
			EXPECT_TRUE(p->is_support(p->get_valuedefault())) << std::hex << id;
		}
		EXPECT_EQ(INTERNAL, value(*view, SOURCE));
		EXPECT_EQ(c.active, value(*view, ACTIVE));
		if (!view->vexor2_property(SOURCE)->is_support(EXTERNAL) || !viewvexor2cmd::present(view->command_table.TR))
			continue;
		EXPECT_EQ(1, view->set_propertyvalue(SOURCE, EXTERNAL, 0, 0));
		const std::vector<std::string> sent = line.camera.texts();
		EXPECT_TRUE(!sent.empty() && sent.front() == "TR2");
	}
}
