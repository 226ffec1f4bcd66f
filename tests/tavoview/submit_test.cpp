// Command submission of the TAVO view over the simulated camera: the
// exchange and its error replies, capture suspension, the retry rule on the
// test clock, the query interval, the submit family, the request-bit get
// and set, the sub-array edge order and the flush.
#include "tavoview.h"

#include <string>

#include "testclock.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

// A K4199-95-12HR bound to the grabber, its identity exchanges done.
struct k4199 : camera
{
	std::unique_ptr<viewtavo> view;
	k4199() : camera("K4199-95-12HR")
	{
		sim().set_baud(9600);
		view = make("K4199-95-12HR", "1.03.60");
		EXPECT_TRUE(view != nullptr);
		sim().clear_transcript();
		clock.sleeps.clear();
	}
	TAVO_COMMAND &cmd() { return view->get_tavocmd(); }
};

TEST(tavosubmit, exchange_reports_the_cameras_error_replies)
{
	struct row {
		const char *reply;
		int result;
	} rows[] = {
		{ "E0", ZELOERR_COOLINGTROUBLE },
		{ "E8", ZELOERR_TEMPERATURE_TROUBLE },
		{ "E0 X", 1 },	// a longer reply is the command's to check
		{ "SHT 5", 1 },
		{ "!fault:83001003", ZELOERR_FAILWRITECAMERA },
		{ "!silent", ZELOERR_FAILREADCAMERA },
		{ "!nocr:SHT 5", ZELOERR_FAILREADCAMERA },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.reply);
		k4199 c;
		c.sim().add_script("SHT 5", r.reply);
		char reply[64];
		EXPECT_EQ(c.view->sendrecv(0, 0, "SHT 5", reply, sizeof(reply)), r.result);
		EXPECT_EQ(c.sim().texts(), std::vector<std::string>{ "SHT 5" });
	}
}

TEST(tavosubmit, an_over_long_reply_is_cut_to_the_buffer)
{
	k4199 c;
	c.sim().add_script("?SHT", "!long:300");
	char reply[16];
	EXPECT_EQ(c.view->sendrecv(0, 0, "?SHT", reply, sizeof(reply)), 1);
	EXPECT_EQ(std::string(reply), std::string(15, 'A'));
}

TEST(tavosubmit, read_failures_retry_after_pauses_and_refusals_at_once)
{
	k4199 c;
	const int before = c.cmd().SHT.get_value();
	c.sim().add_script("SHT 100", "!fault:83001002|!fault:83001002|!fault:83001002");
	EXPECT_EQ(c.view->_submit_long(&c.cmd().SHT, 100), ZELOERR_FAILREADCAMERA);
	EXPECT_EQ(c.sim().texts(), (std::vector<std::string>{ "SHT 100", "SHT 100", "SHT 100" }));
	EXPECT_EQ(c.clock.sleeps, (std::vector<int>{ 100, 100, 100 }));
	EXPECT_EQ(c.cmd().SHT.get_value(), before);

	c.sim().clear_transcript();
	c.clock.sleeps.clear();
	c.sim().add_script("SHT 100", "XYZ|XYZ|XYZ");
	EXPECT_EQ(c.view->_submit_long(&c.cmd().SHT, 100), ZELOERR_WRONGHANDSHAKE);
	EXPECT_EQ(c.sim().texts().size(), 3u);
	EXPECT_TRUE(c.clock.sleeps.empty());

	c.sim().clear_transcript();
	c.sim().add_script("SHT 100", "XYZ");
	EXPECT_EQ(c.view->_submit_long(&c.cmd().SHT, 100), 1);
	EXPECT_EQ(c.sim().texts().size(), 2u);
	EXPECT_EQ(c.cmd().SHT.get_value(), 100);
	EXPECT_EQ(c.sim().get_value("SHT"), "100");
}

TEST(tavosubmit, queries_within_the_interval_send_nothing)
{
	k4199 c;
	VIEWERR err = 1;
	c.view->set_inquire_interval(200);
	c.clock.now = 1000;
	EXPECT_EQ(c.view->inquire_tavocmd(err, &c.cmd().SHT), 1);
	c.clock.now = 1150;
	EXPECT_EQ(c.view->inquire_tavocmd(err, &c.cmd().SHT), 1);
	EXPECT_EQ(c.sim().texts().size(), 1u);
	c.clock.now = 1200;
	EXPECT_EQ(c.view->inquire_tavocmd(err, &c.cmd().SHT), 1);
	EXPECT_EQ(c.sim().texts().size(), 2u);

	c.view->set_inquire_interval(0);
	EXPECT_EQ(c.view->inquire_tavocmd(err, &c.cmd().SHT), 1);
	EXPECT_EQ(c.sim().texts().size(), 3u);
	c.sim().add_script("?SHT", "E1|E1|E1");
	EXPECT_EQ(c.view->inquire_tavocmd(err, &c.cmd().SHT), 0);
	EXPECT_EQ(err, ZELOERR_WRONGHANDSHAKE);
}

// A query sent again at any age of the last answer (200 ms or more), and
// across the 32-bit wrap.
TEST(tavosubmit, a_query_of_any_age_is_sent_again)
{
	k4199 c;
	VIEWERR err = 1;
	c.view->set_inquire_interval(200);
	auto asked = [&](uint64_t at) {
		c.sim().clear_transcript();
		c.clock.now = at;
		EXPECT_EQ(c.view->inquire_tavocmd(err, &c.cmd().SHT), 1);
		return c.sim().texts().size();
	};
	// The clock going back makes a query fresh.
	zelotest::expect_asked_again_after_any_age(asked, [&](uint64_t at) { asked(at - 100000); }, 199);
}

TEST(tavosubmit, submit_rules)
{
	k4199 c;
	TAVO_COMMAND &t = c.cmd();
	unsigned done = 0;
	// Unchanged: nothing sent, yet served.
	ASSERT_EQ(c.view->_submit_char(&t.EMD, 'E', 0), 1);
	c.sim().clear_transcript();
	EXPECT_EQ(c.view->setex(&t.EMD, 'E', 0x100, done, 0x100), 1);
	EXPECT_EQ(done, 0x100u);
	EXPECT_TRUE(c.sim().texts().empty());
	// A letter the model does not have.
	EXPECT_EQ(c.view->_submit_char(&t.AMD, 'Q', 0), ZELOERR_INVALIDPARAM);
	// A command without the settable bit, and one without the readable bit.
	done = 0;
	EXPECT_EQ(c.view->setex(&t.CAI_I, 3, 1, done, 1), ZELOERR_NOTWRITABLE);
	int value = 0;
	EXPECT_EQ(c.view->getex(&t.TST, value, 1, done, 1, 0), ZELOERR_NOTREADABLE);
	EXPECT_EQ(done, 0u);
	// Not requested: nothing, done unchanged.
	EXPECT_EQ(c.view->getex(&t.SHT, value, 0x2, done, 0x1, 0), 1);
	EXPECT_EQ(done, 0u);
	EXPECT_TRUE(c.sim().texts().empty());
}

TEST(tavosubmit, refused_real_and_adjust_values_are_put_back)
{
	k4199 c;
	TAVO_COMMAND &t = c.cmd();
	const double before = t.AET.get_value();
	c.sim().add_script("AET 20MS", "E1|E1|E1");
	EXPECT_EQ(c.view->_submit_real(&t.AET, 0.02), ZELOERR_WRONGHANDSHAKE);
	EXPECT_EQ(t.AET.get_value(), before);

	t.ADS.support_adj();
	t.ADS.support_mode(12, 16, 0);
	const int adjust = t.ADS.get_adjvalue();
	t.ADS.set_adjvalue(3);
	char text[64];
	ASSERT_GT(t.ADS.get_submit_text(text, sizeof(text), 16), 0);
	t.ADS.set_adjvalue(adjust);
	c.sim().add_script(text, "E1|E1|E1");
	unsigned done = 0;
	EXPECT_LT(c.view->setex(&t.ADS, 16, 3, 1, done, 1), 0);
	EXPECT_EQ(t.ADS.get_adjvalue(), adjust);
	EXPECT_EQ(done, 0u);
}

TEST(tavosubmit, a_shrinking_height_goes_before_its_offset)
{
	struct row {
		int height;
		std::vector<std::string> texts;
	} rows[] = {
		{ 2000, { "SVW 2000", "SVO 8" } },
		{ 2624, { "SVO 8" } },	// an unchanged height sends nothing
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.height);
		k4199 c;
		TAVO_COMMAND &t = c.cmd();
		t.SVW.set_value(2624);
		t.SVO.set_value(0);
		unsigned done = 0;
		EXPECT_GE(c.view->setex_subarray_vert(8, r.height, 0x30, done, 0x10, 0x20), 0);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(done, 0x30u);
	}
	k4199 c;
	c.cmd().SVW.set_value(1000);
	unsigned done = 0;
	EXPECT_GE(c.view->setex_subarray_vert(8, 2000, 0x30, done, 0x10, 0x20), 0);
	EXPECT_EQ(c.sim().texts(), (std::vector<std::string>{ "SVO 8", "SVW 2000" }));

	// Horizontal edges the model does not let be written.
	if (!c.cmd().is_SHO_writable()) {
		EXPECT_EQ(c.view->setex_subarray_horz(8, 2000, 0x30, done, 0x10, 0x20), ZELOERR_NOTWRITABLE);
	}
}

TEST(tavosubmit, a_failed_subarray_is_reported)
{
	k4199 c;
	TAVO_COMMAND &t = c.cmd();
	t.SAR.support();
	t.SAR.add_support(COMMAND_SUPPORT_SETTABLE | COMMAND_SUPPORT_READABLE);
	t.SAR.set_sensor(4000, 2624, 8, 8);
	char text[64];
	ASSERT_GT(t.SAR.get_submit_text(text, sizeof(text), 0, 0, 64, 64, 1), 0);
	c.sim().add_script(text, "!fault:83001003|!fault:83001003|!fault:83001003");
	int32_t x = -1, y = -1, w = -1, h = -1, b = -1;
	t.SAR.get_value(x, y, w, h, b);
	c.view->_stack_sar(&t.SAR, 0, 0, 64, 64, 1);
	EXPECT_EQ(c.view->_submit_SAR(&t.SAR, 0, 0, 64, 64, 1), ZELOERR_FAILWRITECAMERA);
	EXPECT_EQ(c.sim().texts().size(), 3u);
	t.SAR.remove_exchange(COMMAND_EXCHANGE_PENDING);
	int32_t x2, y2, w2, h2, b2;
	t.SAR.get_value(x2, y2, w2, h2, b2);
	EXPECT_EQ(w2, w);
	EXPECT_EQ(h2, h);
}

TEST(tavosubmit, flush_sends_what_is_pending)
{
	k4199 c;
	TAVO_COMMAND &t = c.cmd();
	EXPECT_EQ(c.view->flush_tavocmd(), 1);
	EXPECT_TRUE(c.sim().texts().empty());

	char letter = 0;
	for (char l = 'A'; l <= 'Z' && !letter; l++)
		if (t.SMD.is_support(l) && l != t.SMD.get_value())
			letter = l;
	ASSERT_NE(letter, 0);
	c.sim().set_value("SMD", "S");
	c.view->_stack_char(&t.SMD, letter);
	EXPECT_TRUE(t.SMD.is_pending());
	EXPECT_TRUE(c.sim().texts().empty());
	EXPECT_EQ(c.view->flush_tavocmd(), 1);
	const std::vector<std::string> texts = c.sim().texts();
	ASSERT_FALSE(texts.empty());
	EXPECT_EQ(texts.front(), std::string("SMD ") + letter);
	EXPECT_FALSE(t.SMD.is_pending());
	EXPECT_EQ(t.SMD.get_cameravalue(), letter);
}

// A pending letter the command does not take is refused before anything
// goes out: that flush says so, and the letter is not kept to refuse every
// later flush (and capture start) until the camera is opened again.
TEST(tavosubmit, flush_drops_a_pending_value_the_command_refuses_unsent)
{
	k4199 c;
	TAVO_COMMAND &t = c.cmd();
	char letter = 0;
	for (char l = 'A'; l <= 'Z' && !letter; l++)
		if (!t.SMD.is_support(l))
			letter = l;
	ASSERT_NE(letter, 0);
	const int before = t.SMD.get_cameravalue();
	c.view->_stack_char(&t.SMD, letter);
	EXPECT_EQ(c.view->flush_tavocmd(), ZELOERR_INVALIDPARAM);
	EXPECT_FALSE(t.SMD.is_pending());
	EXPECT_EQ(t.SMD.get_cameravalue(), before);
	EXPECT_EQ(c.view->flush_tavocmd(), 1);
	EXPECT_TRUE(c.sim().texts().empty());
}

// A capture mode stacked while the camera idles goes out with the next
// capture start, not now: the command set keeps the letter as the one to
// start with. The flush takes it (nothing sent, nothing left pending) and
// ends, under each idle scheme that defers it.
TEST(tavosubmit, flush_takes_a_capture_mode_the_idle_camera_defers)
{
	struct row {
		const char *scheme;
		void (*idle)(cmd_AMD &);
		char letter;
	} rows[] = {
		{ "idle letter Z", [](cmd_AMD &a) { a.support_AMD_Z(); }, 'E' },
		{ "idle letter E", [](cmd_AMD &a) { a.use_AMD_E_on_idle(); }, 'N' },
		{ "idle letter N while the camera is at N",
		  [](cmd_AMD &a) {
			  a.set_value('N');
			  a.use_AMD_N_on_areaidle();
		  },
		  'E' },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.scheme);
		k4199 c;
		cmd_AMD &amd = c.cmd().AMD;
		r.idle(amd);
		ASSERT_TRUE(amd.is_support(r.letter));
		c.view->_stack_char(&amd, r.letter);
		ASSERT_TRUE(amd.is_pending());
		EXPECT_EQ(c.view->flush_tavocmd(), 1);
		EXPECT_TRUE(c.sim().texts().empty());
		EXPECT_FALSE(amd.is_pending());
		EXPECT_EQ(amd.get_registeredvalue(), r.letter);
		EXPECT_EQ(amd.start_capture(), r.letter);
	}
}

TEST(tavosubmit, submit_buffers_hold_the_longest_texts)
{
	k4199 c;
	// A text past the line's ordinary 255 characters goes out whole.
	const std::string pattern = "MBS " + std::string(300, 'A');
	char reply[64];
	EXPECT_EQ(c.view->sendrecv(0, 0, pattern.c_str(), reply, sizeof(reply)), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>{ pattern });
	EXPECT_GE(c.view->get_submit_textcapacity(), c.cmd().MBS.get_textcapacity() + 2);
	EXPECT_GE(c.view->get_submit_textcapacity(), c.cmd().DXS.get_textcapacity() + 2);
}

} // namespace
