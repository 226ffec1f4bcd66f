// The command exchange over the simulated line: repetitions after refusals
// and silence (on the test clock), values that never reach the camera,
// range arrays that need no sending, the line-speed flag, and the stacked
// test pattern sent at the next flush.
#include "vexorfixture.h"

#include "zeloerr.h"

using namespace vexortest;

namespace {

// Builds the view on the simulated line for the exchange tests. It returns null when make() fails,
// so each caller asserts the pointer first. Callers declare the line before the view, so the view
// is destroyed first.
std::unique_ptr<viewvexor> ready(vexorline &line)
{
	std::unique_ptr<viewvexor> view = line.make();
	if (view) {
		line.grabber->set_recoverytime_for_recvcomm(0);
		// Commands sent while the view was being made are dropped here; the send counts and
		// empty-transcript checks below cover only what the test itself causes.
		line.camera.clear_transcript();
	}
	return view;
}

} // namespace

TEST(vexorexchange, submit_repeats_and_stores_only_what_the_camera_took)
{
	struct row {
		const char *name;
		// Applied after ready(), so the fault touches only the submission under test and not the
		// making of the view.
		void (*fault)(vexorcam &);
		int result;
		int sends;
		// Waits recorded by the test clock. A NAK is repeated without any wait, while silence
		// costs one wait of 100 for each of the three sends, the last included.
		std::vector<int> sleeps;
		int stored; // the new values stored
	} rows[] = {
		{ "accepted at once", [](vexorcam &) {}, 1, 1, {}, 1 },
		{ "NAK, NAK, accepted", [](vexorcam &c) { c.set_nak("TP", 2); }, 1, 3, {}, 1 },
		{ "NAK three times", [](vexorcam &c) { c.set_nak("TP", 3); }, ZELOERR_WRONGHANDSHAKE, 3, {}, 0 },
		{ "silence", [](vexorcam &c) { c.set_silent(true); }, ZELOERR_FAILREADCAMERA, 3, { 100, 100, 100 }, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		std::unique_ptr<viewvexor> view = ready(line);
		ASSERT_NE(nullptr, view);
		r.fault(line.camera);
		EXPECT_EQ(r.result, view->_submit_TP(view->command.TP, 1, 0, 3, 5));
		EXPECT_EQ(r.sends, line.camera.count("TP1,0,3,5"));
		EXPECT_EQ(r.sleeps, line.clock.slept());
		// Indexes 0 and 2 are checked because 1 and 3 differ from the initial 0. Index 1 is
		// submitted as 0 and would look the same whether stored or not.
		EXPECT_EQ(r.stored ? 1 : 0, view->command.TP->get_value(0));
		EXPECT_EQ(r.stored ? 3 : 0, view->command.TP->get_value(2));
	}
}

TEST(vexorexchange, refused_values_and_unchanged_ranges_send_nothing)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = ready(line);
	ASSERT_NE(nullptr, view);
	// The 5 in the first place and the 4 in the third are each refused before sending; the empty
	// transcript checked further down covers both calls as well as the unchanged ranges.
	EXPECT_EQ(ZELOERR_INVALIDPARAM, view->_submit_TP(view->command.TP, 5, 0, 0, 0));
	EXPECT_EQ(ZELOERR_INVALIDPARAM, view->_submit_TP(view->command.TP, 0, 0, 4, 0));

	cmd_xrangearray *me = view->command.ME;
	int32_t s[4] = {}, e[4] = {};
	// The stored ranges are read and handed straight back, so nothing differs and the submission
	// returns 1 without a command.
	me->get_range_value(s, e);
	EXPECT_EQ(1, view->_submit_rangearray(me, me->get_count(), s, e));
	EXPECT_TRUE(line.camera.texts().empty());

	// A changed range is sent and stored.
	s[0] = 10;
	e[0] = 20;
	EXPECT_EQ(1, view->_submit_rangearray(me, 1, s, e));
	EXPECT_EQ(1, line.camera.count("ME1,10,20"));
	int32_t a = 0, b = 0;
	me->get_range_value(0, a, b);
	EXPECT_EQ(10, a);
	EXPECT_EQ(20, b);
}

TEST(vexorexchange, a_failed_line_speed_still_forces_a_full_update)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = ready(line);
	ASSERT_NE(nullptr, view);
	// Cleared first, so that the 1 found afterwards can only come from this submission.
	view->command.linespeed_submitted = 0;
	line.camera.set_silent(true);
	const double before = view->command.LS->get_value();
	// The value equals the stored one, yet the command is still tried: the result is the read
	// failure, not the early success an unchanged range array gets.
	EXPECT_EQ(ZELOERR_FAILREADCAMERA, view->_submit_LS(view->command.LS, 0, before));
	EXPECT_EQ(1, view->command.linespeed_submitted);
	EXPECT_EQ(before, view->command.LS->get_value());
}

TEST(vexorexchange, inquiry_takes_a_report_and_keeps_it_on_failure)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = ready(line);
	ASSERT_NE(nullptr, view);
	line.camera.script_SR({ 12 });
	VEXOR_VIEWERR err = { 0 };
	EXPECT_EQ(1, view->inquire_vexorcmd(err, view->command.SR));
	EXPECT_EQ(12, view->command.SR->get_value());
	// The report is replaced before the camera goes silent, so a value of 777 would show that a
	// failed inquiry had overwritten the stored text.
	line.camera.set_report("NS", "777");
	line.camera.set_silent(true);
	// An inquiry returns 0 on failure and puts the code in err, whereas the submit calls return
	// the error code itself.
	EXPECT_EQ(0, view->inquire_vexorcmd(err, view->command.NS));
	EXPECT_EQ(ZELOERR_FAILREADCAMERA, err.code);
	EXPECT_STREQ("240001", view->command.NS->get_cameravalue());
}

TEST(vexorexchange, stacked_test_pattern_goes_out_once_at_the_flush)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = ready(line);
	ASSERT_NE(nullptr, view);
	put(*view, 0x00400410, 2);  // OUTPUT INTENSITY TESTPATTERN
	put(*view, 0x00400510, 9);  // TEST PATTERN KIND ILINE
	put(*view, 0x00400520, 4);  // TEST PATTERN OPTION
	EXPECT_EQ(1, view->flush_stackedcmd());
	EXPECT_TRUE(line.camera.texts().empty());
	// The puts alone do not make the flush send; it acts on this flag, which the test sets by
	// hand.
	view->command.TP->flags2 |= XCMD2_STACKED;
	EXPECT_EQ(1, view->flush_stackedcmd());
	// The first flush cleared the flag, so this one succeeds with nothing to send and the
	// transcript keeps a single entry. The properties 2, 9 and 4 go out as TP1,1,2,4, so the kind
	// is translated rather than copied.
	EXPECT_EQ(1, view->flush_stackedcmd());
	EXPECT_EQ((std::vector<std::string>{ "TP1,1,2,4" }), line.camera.texts());
	EXPECT_EQ(0, view->command.TP->flags2 & XCMD2_STACKED);
}

TEST(vexorexchange, parameter_block_fields_only_when_requested)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = ready(line);
	ASSERT_NE(nullptr, view);
	uint32_t done = 0;
	int32_t v = -1;

	// Not requested: nothing read, nothing sent, nothing done.
	EXPECT_EQ(1, view->getex(view->command.BM, v, 0x2, done, 0x1));
	// The field's bit 0x2 is not in the request mask 0x1, so the call returns 1 but leaves both
	// the camera and the done mask alone.
	EXPECT_EQ(1, view->setex(view->command.BM, 1, 0x2, done, 0x1));
	EXPECT_EQ(-1, v);
	EXPECT_EQ(0u, done);
	EXPECT_TRUE(line.camera.texts().empty());

	// Requested: the stored value, and a set that the camera takes.
	EXPECT_EQ(1, view->setex(view->command.BM, 1, 0x1, done, 0x1));
	EXPECT_EQ(1u, done);
	EXPECT_EQ(1, view->getex(view->command.BM, v, 0x4, done, 0x4));
	EXPECT_EQ(1, v);
	// The done bits accumulate over calls: 0x1 from the set and 0x4 from the read make 5.
	EXPECT_EQ(5u, done);

	// A refused set leaves its bit out; a status read asks the camera.
	done = 0;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, view->setex(view->command.BM, 9, 0x8, done, 0x8));
	line.camera.script_SR({ 21 });
	int32_t status = 0;
	EXPECT_EQ(1, view->getex_SR(view->command.SR, status, 0x10, done, 0x10));
	EXPECT_EQ(21, status);
	// Had the refused set marked its bit, this would be 0x18. The failed status read below
	// likewise leaves 0x20 out.
	EXPECT_EQ(0x10u, done);
	line.camera.set_silent(true);
	EXPECT_EQ(ZELOERR_FAILREADCAMERA, view->getex_SR(view->command.SR, status, 0x20, done, 0x20));
	EXPECT_EQ(0x10u, done);

	int32_t pixels = 0;
	EXPECT_EQ(1, view->getex(pixels, done, 0x10));
	EXPECT_EQ(view->get_PixelCount(), pixels);
}
