/*
 * The FPS command exchange over the simulated camera: the initial command
 * sequence at open, the tries and pauses of a silent camera, wrong
 * acknowledgements, answers in pieces, values refused before sending, and
 * the query cache.
 */
#include <gtest/gtest.h>

#include <string>

#include "fpsrig.h"
#include "testclock.h"
#include "zeloapi4.h"

namespace {

using fpstest::rig;

/* The set and query texts among the camera's commands (identification
 * inquiries left out). */
std::vector<std::string> command_texts(const fpscamsim &cam)
{
	std::vector<std::string> out;
	for (const std::string &c : cam.commands()) {
		if (c.rfind("?CAI", 0) != 0 && c != "?VER")
			out.push_back(c);
	}
	return out;
}

TEST(fpsview_exchange, open_sends_the_initial_sequence_in_order)
{
	rig r("K91016DK-41");
	ASSERT_TRUE(r.build());
	ASSERT_GE(r.open(), 0);
	const std::vector<std::string> sent = command_texts(r.cam);
	/* FHO's default is 8: the offset goes to 0 first, so the width can
	 * never reach past the sensor. */
	const std::vector<std::string> expected = { "SMD N", "FHO 0", "FHW 1328", "FHO 8",   "FVO 0",
						    "FVW 1308", "FVO 8", "SVO 612", "SPX 1" };
	ASSERT_GE(sent.size(), expected.size());
	EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + (long)expected.size()), expected);
	for (const std::string &c : sent) {
		EXPECT_NE(c.substr(0, 3), "SHB") << c;
		EXPECT_NE(c.substr(0, 3), "ACT") << c;
		EXPECT_NE(c.substr(0, 4), "?DGS") << c;
	}
	EXPECT_EQ(r.cmds().FHO()->get_value(), 8);
	EXPECT_EQ(r.cmds().FVW()->get_value(), 1308);
	r.view->close(0);
	const std::vector<std::string> ops = r.grab.taken();
	ASSERT_FALSE(ops.empty());
	EXPECT_EQ(ops.back(), "triggermode 1");
}

TEST(fpsview_exchange, a_silent_camera_is_tried_three_times_with_pauses)
{
	rig r("K91016DK-41");
	ASSERT_TRUE(r.build());
	fpstest::sleeps_taken();
	r.cam.clear_commands();
	r.cam.set_silent(-1);
	EXPECT_EQ(r.view->_submit_long(r.cmds().FHO(), 16), (int)ZELOERR_FAILREADCAMERA);
	EXPECT_EQ(command_texts(r.cam), std::vector<std::string>(3, "FHO 16"));
	const std::vector<int> pauses = fpstest::sleeps_taken();
	EXPECT_EQ(pauses, std::vector<int>(3, 100));
	EXPECT_NE(r.cmds().FHO()->get_value(), 16);
}

TEST(fpsview_exchange, acknowledgements_are_checked)
{
	struct ack_case {
		const char *reply;
		int pieces;
		int result;
	} cases[] = {
		{ "", 0, 1 },		/* the echo */
		{ "", 2, 1 },		/* the echo in pieces of two bytes */
		{ "smd A", 0, 1 },	/* letters without regard to case */
		{ "SMDA", 0, (int)ZELOERR_WRONGHANDSHAKE },
		{ "SM A", 0, (int)ZELOERR_WRONGHANDSHAKE },
	};
	for (const ack_case &c : cases) {
		rig r("K91016DK-41");
		ASSERT_TRUE(r.build());
		if (c.reply[0] != '\0')
			r.cam.set_bad_ack("SMD", c.reply);
		r.cam.set_pieces(c.pieces);
		r.cam.clear_commands();
		EXPECT_EQ(r.view->_submit_char(r.cmds().SMD(), 'A'), c.result) << c.reply;
		EXPECT_EQ(r.cmds().SMD()->get_value() == 'A', c.result == 1) << c.reply;
		EXPECT_EQ(command_texts(r.cam).size(), c.result == 1 ? 1u : 3u) << c.reply;
	}
}

TEST(fpsview_exchange, refused_and_unchanged_values_send_nothing)
{
	rig r("K91016DK-41");
	ASSERT_TRUE(r.build());
	ASSERT_GE(r.open(), 0);
	r.cam.clear_commands();
	EXPECT_EQ(r.view->_submit_long(r.cmds().SPX(), 3), (int)ZELOERR_INVALIDPARAM); /* list 1, 2, 102, 204 */
	EXPECT_EQ(r.view->_submit_char(r.cmds().SMD(), 'W'), (int)ZELOERR_INVALIDPARAM);
	EXPECT_EQ(r.view->_submit_long(r.cmds().SPX(), 1), 1); /* the camera's value already */
	EXPECT_TRUE(command_texts(r.cam).empty());
	EXPECT_EQ(r.view->_submit_long(r.cmds().SPX(), 2), 1);
	EXPECT_EQ(command_texts(r.cam), std::vector<std::string>{ "SPX 2" });
	r.view->close(0);
}

TEST(fpsview_exchange, a_query_within_its_lifetime_is_answered_from_the_cache)
{
	rig r("K91016DK-41");
	ASSERT_TRUE(r.build());
	/* The maker's FPS camera: DGS is queryable with a 200 ms lifetime. */
	fcmd_long *dgs = r.cmds().DGS();
	ASSERT_TRUE(dgs->is_queryable());
	ASSERT_FALSE(dgs->is_settable());
	r.cam.set_dgs(4);
	r.cam.clear_commands();
	VIEWERR err = 0;
	EXPECT_EQ(r.view->inquire_fpscmd(err, dgs), 1);
	EXPECT_EQ(dgs->get_value(), 4);
	r.cam.set_dgs(8);
	EXPECT_EQ(r.view->inquire_fpscmd(err, dgs), 1);
	EXPECT_EQ(dgs->get_value(), 4);
	fpstest::clock().now += 201;
	EXPECT_EQ(r.view->inquire_fpscmd(err, dgs), 1);
	EXPECT_EQ(dgs->get_value(), 8);
	EXPECT_EQ(command_texts(r.cam), std::vector<std::string>(2, "?DGS"));
}

/* A query asked again at any age of the last answer (200 ms or more), and
 * across the 32-bit wrap. */
TEST(fpsview_exchange, a_query_of_any_age_asks_the_camera_again)
{
	rig r("K91016DK-41");
	ASSERT_TRUE(r.build());
	fcmd_long *dgs = r.cmds().DGS();
	VIEWERR err = 0;
	auto asked = [&](uint64_t at) {
		r.cam.clear_commands();
		fpstest::clock().now = at;
		EXPECT_EQ(r.view->inquire_fpscmd(err, dgs), 1);
		return command_texts(r.cam).size();
	};
	zelotest::expect_asked_again_after_any_age(asked, [&](uint64_t) { dgs->query_tick = 0; }, 199);
}

TEST(fpsview_exchange, a_camera_that_never_answers_a_query_gives_the_read_failure)
{
	rig r("K91016DK-41");
	ASSERT_TRUE(r.build());
	r.cam.set_silent(-1);
	VIEWERR err = 0;
	fpscommand *tmp = r.cmds().SMD();
	EXPECT_EQ(r.view->inquire_fpscmd(err, tmp), 0);
	EXPECT_EQ(err, (int)ZELOERR_FAILREADCAMERA);
}

} // namespace
