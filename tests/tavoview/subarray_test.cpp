// The TAVO view's sub-array command setters over the simulated camera: a
// window in sensor pixels becomes the commands of the model's rules, in an
// order that keeps the camera's window valid.
#include "tavoview.h"

#include "zeloerr.h"

using tavotest::camera;

namespace {

// A camera whose sub-array rules and commands the test sets up.
struct windowcamera : camera
{
	std::unique_ptr<viewtavo> view;
	windowcamera() : camera("K4199-95-12HR")
	{
		sim().set_baud(9600);
		view = make("K4199-95-12HR", "1.03.60");
		EXPECT_TRUE(view != nullptr);
		for (const char *line : { "value SHO 0", "value SHW 2048", "value SVO 0", "value SVW 1024",
					  "value SDV 0,0,0", "value SDH 0,0,0" })
			EXPECT_EQ(sim().add_line(line), "");
		TAVO_COMMAND &c = t();
		c.sensorwidth = 2048;
		c.setup_dimension(2048, 2048);
		c.SHO.support_range(0, 2040, 8, 0);
		c.SHW.support_range(16, 2048, 16, 2048);
		c.SVO.support_range(0, 2047, 1, 0);
		c.SVW.support_range(1, 2048, 1, 2048);
		c.SHW.set_value(2048);
		c.SVW.set_value(1024);
		for (int i = 0; i < 4; i++) {
			c.SDV.support_range(i, 0, 2048, 1, 0);
			c.SDH.support_range(i, 0, 2048, i == 2 ? 16 : 8, 0);
		}
		c.horzrule = c.vertrule = 0;
		sim().clear_transcript();
	}
	TAVO_COMMAND &t() { return view->get_tavocmd(); }
	std::vector<std::string> texts() { return sim().texts(); }
};

TEST(tavosubarray, rule_9_restores_the_full_width)
{
	windowcamera c;
	c.t().horzrule = 9;
	c.t().SHW.set_value(1024);
	EXPECT_EQ(c.view->set_subarray_horz(10, 100), 1);
	EXPECT_EQ(c.texts(), (std::vector<std::string>{ "SHW 2048" }));	// SHO already holds 0
}

TEST(tavosubarray, rule_11_orders_the_pair_by_the_height)
{
	windowcamera shrink;
	shrink.t().vertrule = 11;
	EXPECT_EQ(shrink.view->set_subarray_vert(8, 512), 1);
	EXPECT_EQ(shrink.texts(), (std::vector<std::string>{ "SVW 512", "SVO 8" }));

	windowcamera grow;
	grow.t().vertrule = 11;
	grow.t().SVW.set_value(512);
	EXPECT_EQ(grow.view->set_subarray_vert(8, 1024), 1);
	EXPECT_EQ(grow.texts(), (std::vector<std::string>{ "SVO 8", "SVW 1024" }));
}

TEST(tavosubarray, rule_12_splits_around_the_centre_line)
{
	struct row {
		int offset, height;
		const char *sent;
	} rows[] = {
		{ 1100, 200, "SDV 748,76,200" },	// below the centre
		{ 100, 200, "SDV 100,724,200" },	// above it
		{ 900, 400, "SDV 748,0,276" },		// across it
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.sent);
		windowcamera c;
		c.t().vertrule = 12;
		c.t().AMD.set_value('N');
		c.t().SMD.set_value('W');
		EXPECT_EQ(c.view->set_subarray_vert(r.offset, r.height), 1);
		EXPECT_EQ(c.texts(), std::vector<std::string>{ r.sent });
	}
	// Outside SMD 'W' nothing goes out.
	windowcamera quiet;
	quiet.t().vertrule = 12;
	quiet.t().SMD.set_value('N');
	EXPECT_EQ(quiet.view->set_subarray_vert(100, 200), 1);
	EXPECT_TRUE(quiet.texts().empty());
}

TEST(tavosubarray, rule_13_on_lines_fits_the_steps_and_the_sensor)
{
	windowcamera c;
	c.t().horzrule = 13;
	c.t().AMD.set_value('L');
	EXPECT_EQ(c.view->set_subarray_horz(1990, 50), 1);
	// Width 64 (up to 16) at 1984 (down to 8); narrower: SHW first.
	EXPECT_EQ(c.texts(), (std::vector<std::string>{ "SHW 64", "SHO 1984" }));

	windowcamera outside;
	outside.t().horzrule = 13;
	outside.t().AMD.set_value('L');
	EXPECT_EQ(outside.view->set_subarray_horz(2000, 100), 1);
	EXPECT_TRUE(outside.texts().empty());
}

TEST(tavosubarray, setters_that_send_nothing)
{
	// The partial area belongs to rule 7 only.
	windowcamera partial;
	partial.t().vertrule = 2;
	EXPECT_EQ(partial.view->set_partialarea_vert(0, 100), ZELOERR_NOTSUPPORT);
	EXPECT_FALSE(partial.t().SVW.is_pending());

	// Rule 5 follows SMD: at 'N' neither direction changes.
	windowcamera n;
	n.t().horzrule = 5;
	n.t().SMD.set_value('N');
	EXPECT_EQ(n.view->set_subarray_horz(16, 256), 1);
	EXPECT_EQ(n.view->set_subarray_vert(16, 256), 1);
	EXPECT_FALSE(n.t().SHO.is_pending());
	EXPECT_FALSE(n.t().SVW.is_pending());
	EXPECT_TRUE(n.texts().empty());

	// Offset and size pairs are stacked for the flush, not sent.
	windowcamera stacked;
	stacked.t().vertrule = 7;
	EXPECT_EQ(stacked.view->set_partialarea_vert(16, 256), 1);
	EXPECT_TRUE(stacked.t().SVW.is_pending());
	EXPECT_EQ(stacked.t().SVW.get_value(), 256);
	EXPECT_TRUE(stacked.texts().empty());
}

} // namespace
