// The gen-2 view's command exchange over the simulated camera: the sensor
// blocks and the lines per frame the grabber takes, read at start-up, the
// query cache across the clock's wrap, submits that send nothing when
// nothing changed, and the defaults sent at open.
#include "vexor2fixture.h"

#include <string>

#include "testclock.h"
#include "zeloerr.h"

using namespace vexor2test;

namespace {

// A grabber that limits the lines of a frame (or, with max 0, does not).
class lineunitgrabber : public grabsim
{
public:
	using grabsim::grabsim;
	GRABLINEUNIT limit = {};
	GRABLINEUNIT asked = {};
	int inquiry_grablineunit(GRABLINEUNIT &unit) override
	{
		asked = unit;
		if (limit.max == 0)
			return 0;
		unit.min = limit.min;
		unit.max = limit.max;
		unit.step = limit.step;
		return 1;
	}
};

} // namespace

TEST(vexor2exchange, lines_per_frame_as_the_grabber_takes_them)
{
	// The model's 1..65536 lines, with the grabber's limits, less the
	// frame's footer (16 bytes: one row of the 4608 pixels of 2 bytes).
	const struct {
		const char *name;
		GRABLINEUNIT limit;
		int min, max, step;
	} rows[] = {
		{ "no limit: the model's", { 0, 0, 0, 0 }, 1, 65535, 1 },
		{ "the grabber's limit", { 2, 1000, 1, 0 }, 2, 999, 1 },
		{ "a grabber's maximum above the model's", { 4, 100000, 2, 0 }, 4, 65534, 2 },
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		vexor2line line("K59952-321");
		lineunitgrabber *grabber = new lineunitgrabber(line.settings.get(), 0, line.tree.etc() + "modules/");
		line.grabber.reset(grabber);
		grabber->set_serialcam(&line.camera);
		grabber->limit = r.limit;
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		EXPECT_EQ(1, grabber->asked.min);
		EXPECT_EQ(65536, grabber->asked.max);
		EXPECT_EQ(4608 * 2, grabber->asked.rowbytes);
		zelo_property *bundle = view->vexor2_property(0x00400250); // SENSOR MODE LINE BUNDLE HEIGHT
		EXPECT_EQ(r.min, bundle->get_valuemin());
		EXPECT_EQ(r.max, bundle->get_valuemax());
		EXPECT_EQ(r.step, bundle->get_valuestep());
	}
}

TEST(vexor2exchange, sensor_block_offsets_start_at_zero)
{
	vexor2line line("K59952-461B");
	line.camera.set_report("PY0", "-3");
	line.camera.set_report("PY1", "0");
	line.camera.set_report("PY2", "2");
	line.camera.set_report("PY3", "0");
	std::unique_ptr<viewvexor2cmd> view = line.make();
	ASSERT_NE(nullptr, view);
	ASSERT_EQ(4, view->sensorblock_count);
	EXPECT_EQ(1536, view->sensorblock_width);
	EXPECT_EQ(0, view->sensorblock_layout[0].line_offset);
	EXPECT_EQ(3, view->sensorblock_layout[1].line_offset);
	EXPECT_EQ(5, view->sensorblock_layout[2].line_offset);
}

TEST(vexor2exchange, sensor_counts_outside_the_layout_describe_no_block)
{
	for (int n : { 0, -1, 9 }) {
		SCOPED_TRACE(n);
		vexor2line line("K59952-321");
		std::unique_ptr<viewvexor2cmd> view = line.make();
		ASSERT_NE(nullptr, view);
		view->command_table.PY->support_range(-10, 10, 1);
		view->command_table.PY->set_sensorcount(n);
		line.camera.clear_transcript();
		EXPECT_EQ(1, view->initial_sensorinfo());
		EXPECT_EQ(0, view->sensorblock_count);
		EXPECT_EQ(0, view->sensorblock_width);
		EXPECT_EQ(0, line.camera.count("PS0"));
	}
}

// The K59952-321's WF with a query cache of 60 s.
struct cachedquery {
	vexor2line line{ "K59952-321" };
	std::unique_ptr<viewvexor2cmd> view = line.make();
	xcommand2 *wf = view ? view->command_table.WF : nullptr;
	VEXOR_VIEWERR err = { 1 };
	cachedquery()
	{
		if (wf != nullptr)
			wf->query_cache_ms = 60000;
	}
};

TEST(vexor2exchange, query_cache_spans_the_clock_wrap)
{
	cachedquery q;
	ASSERT_NE(nullptr, q.view);
	vexor2line &line = q.line;
	viewvexor2cmd *view = q.view.get();
	xcommand2 *wf = q.wf;
	VEXOR_VIEWERR &err = q.err;
	line.clock.now = 0xFFFFFF00u;
	line.camera.clear_transcript();
	EXPECT_EQ(1, view->inquire_vexorcmd(err, wf));
	EXPECT_EQ(1, view->inquire_vexorcmd(err, wf)); // within 60 s, across the wrap
	EXPECT_EQ(1, line.camera.count("WF"));
	line.clock.now += 60000;
	EXPECT_EQ(1, view->inquire_vexorcmd(err, wf));
	EXPECT_EQ(2, line.camera.count("WF"));
}

// A query asked again at any age of the last answer (60 s or more), and
// across the 32-bit wrap.
TEST(vexor2exchange, a_query_of_any_age_is_asked_again)
{
	cachedquery q;
	ASSERT_NE(nullptr, q.view);
	auto asked = [&](uint64_t at) {
		q.line.camera.clear_transcript();
		q.line.clock.now = at - 5; // the clock reads 5 ms on
		EXPECT_EQ(1, q.view->inquire_vexorcmd(q.err, q.wf));
		return q.line.camera.count("WF");
	};
	// The clock going back makes a query fresh.
	zelotest::expect_asked_again_after_any_age(asked, [&](uint64_t at) { asked(at - 100000); }, 59999);
}

TEST(vexor2exchange, unchanged_submits_send_nothing)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.make();
	ASSERT_NE(nullptr, view);
	cmd2_xSS *ss = view->command_table.SS;
	ASSERT_TRUE(viewvexor2cmd::present(ss));
	ss->set_defaultvalue_to_allparameter();
	const int mode = ss->get_value_mode();
	const double speed = ss->get_value_speed();
	line.camera.clear_transcript();
	EXPECT_EQ(1, view->_submit_SS(ss, mode, speed));
	EXPECT_TRUE(line.camera.texts().empty());
	EXPECT_EQ(ZELOERR_INVALIDPARAM, view->_submit_SS(ss, 12345, speed));
	EXPECT_TRUE(line.camera.texts().empty());
}

TEST(vexor2exchange, submit_failure_keeps_the_old_value)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.make();
	ASSERT_NE(nullptr, view);
	cmd2_xlong1 *dv = view->command_table.GI;
	ASSERT_TRUE(viewvexor2cmd::present(dv));
	int32_t min = 0, max = 0, step = 0, def = 0;
	dv->get_support_range(min, max, step, def);
	const int old = dv->get_value();
	const int other = old == max ? min : max;
	line.camera.set_nak("GI", -1);
	EXPECT_GT(0, view->_submit_long1(dv, other));
	EXPECT_EQ(old, dv->get_value());
	line.camera.set_nak("GI", 0);
	EXPECT_EQ(1, view->_submit_long1(dv, other));
	EXPECT_EQ(other, dv->get_value());
}

TEST(vexor2exchange, defaults_at_open_in_order)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.make();
	ASSERT_NE(nullptr, view);
	line.camera.clear_transcript();
	EXPECT_EQ(1, view->send_cmd_default());
	std::vector<std::string> all = line.camera.texts();
	ASSERT_FALSE(all.empty());
	EXPECT_EQ("QF", all.front());
	EXPECT_EQ("MT", all.back());
}

TEST(vexor2exchange, bad_replies_leave_the_fields_alone)
{
	// Garbage or over-long replies at start-up: the view comes, the
	// commands keep what they had; nothing is read past a buffer.
	struct row {
		const char *name;
		const char *query;
		const char *reply; // null: over-long
		int offset1;       // block 1's line offset
	} rows[] = {
		{ "?CAI T garbage", "?CAI T", "\x01\x02", 2 },
		{ "?CAI T over-long", "?CAI T", nullptr, 2 },
		{ "?VER over-long", "?VER", nullptr, 2 },
		{ "PY garbage", "PY1", "zz", 0 },
		{ "PY over-long", "PY1", nullptr, 0 },
		{ "FC garbage", "FC8", "x,y", 2 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexor2line line("K59952-461B");
		if (r.reply != nullptr)
			line.camera.set_report(r.query, r.reply);
		else
			line.camera.set_overlong(r.query);
		std::unique_ptr<viewvexor2cmd> view = line.make();
		ASSERT_NE(nullptr, view);
		char model[128] = {};
		EXPECT_GT(view->getstring(0x04000104, model, sizeof model), 0);
		EXPECT_STREQ("K59952-461B", model);
		EXPECT_EQ(4, view->sensorblock_count);
		EXPECT_EQ(r.offset1, view->sensorblock_layout[1].line_offset);
	}
}

TEST(vexor2exchange, a_garbled_QF_keeps_the_calibration_flags)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	line.camera.set_report("QF", "3,2");
	viewvexor2cmd::mark_stale(view->command_table.QF);
	int a = 0, b = 0;
	ASSERT_EQ(1, view->get_calibration_enableflag(a, b, 1));
	EXPECT_EQ(1, a);
	EXPECT_EQ(1, b);
	for (const char *garbage : { "7", "", "zz,zz" }) {
		SCOPED_TRACE(garbage);
		line.camera.set_report("QF", garbage);
		viewvexor2cmd::mark_stale(view->command_table.QF);
		ASSERT_EQ(1, view->get_calibration_enableflag(a, b, 1));
		EXPECT_EQ(1, a);
		EXPECT_EQ(1, b);
	}
}
