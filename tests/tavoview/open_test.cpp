// The TAVO view's initialisation, open (with the bring-up sequence) and
// close over the simulated camera.
#include "tavoview.h"

#include <algorithm>

#include "zeloerr.h"

using tavotest::camera;

namespace {

// Position of a text in the transcript, -1 when it was not sent.
int sent_at(const std::vector<std::string> &texts, const std::string &text)
{
	// The first match counts, so a text sent more than once is placed by its earliest sending.
	auto it = std::find(texts.begin(), texts.end(), text);
	return it == texts.end() ? -1 : (int)(it - texts.begin());
}

// Each block makes one condition fail and expects its own error code. The grabber's open count
// must stay 0, which shows that the refusal comes before the grabber is opened, not after an open
// that is then undone.
TEST(tavoopen, factory_mode_and_a_wrong_cable_keep_the_grabber_closed)
{
	{
		camera c("K4199-95-12HR");
		std::unique_ptr<viewtavo> view = c.make("K4199-95-12HR", "1.03.60");
		ASSERT_TRUE(view);
		view->get_tavocmd().CFG.add_support(COMMAND_SUPPORT_READABLE);
		view->get_tavocmd().CFG.set_value(1);
		fakedevice device;
		EXPECT_EQ(view->open(&device), ZELOERR_RUNAS_FACTORYMODE);
		EXPECT_EQ(c.grabber->opens, 0);
	}
	{
		camera c("K4199-95-12HR");
		std::unique_ptr<viewtavo> view = c.make("K4199-95-12HR", "1.03.60");
		ASSERT_TRUE(view);
		// The refusal needs the pair: the connection check kind in the command set and the slave
		// type the grabber reports.
		view->get_tavocmd().connectioncheck_kind = 10;
		c.grabber->slavetype = 1;
		fakedevice device;
		EXPECT_EQ(view->open(&device), ZELOERR_INCORRECT_CONNECTION);
		EXPECT_EQ(c.grabber->opens, 0);
	}
}

TEST(tavoopen, open_brings_every_command_up_in_order)
{
	camera c("K4199-95-12HR");
	std::unique_ptr<viewtavo> view = c.make("K4199-95-12HR", "1.03.60");
	ASSERT_TRUE(view);
	// Whatever make sent is dropped here, so the positions below belong to the open alone.
	c.sim().clear_transcript();
	fakedevice device;
	ASSERT_EQ(view->open(&device), 1);
	const std::vector<std::string> texts = c.sim().texts();
	// Defaults are sent in the bring-up's order; read-only commands queried.
	const char *const order[] = { "%AET", "AMD N", "EMD E", "ATP N", "NMD T", "SMD S", "SPX 2", "SHO 0",
				      "SHW 4000", "SVO 0", "SVW 2624", "FBL 1", "SHT 1327", "EST 1327", "SFD F",
				      "CEO 0", "ADS 12", "?CAI I" };
	// Starting at -1 lets a text at position 0 pass as later than nothing.
	int last = -1;
	for (const char *text : order) {
		SCOPED_TRACE(text);
		const int at = sent_at(texts, text);
		EXPECT_GE(at, 0);
		// %AET only has to be present; its position is not compared. A text that was not sent
		// fails the check above but leaves `last` alone, so one missing text does not make the
		// later ones fail too.
		if (at >= 0 && std::string(text) != "%AET") {
			EXPECT_GT(at, last);
			last = at;
		}
	}
	EXPECT_EQ(c.grabber->opens, 1);
	view->close(0);
}

// The gains the camera answers for bank 8 decide whether that bank is entered: 140 and 80 give it,
// an even 100 and 100 do not. The other banks checked are the same in both rows. The bank line has
// to be in the simulator before the setup asks for it.
TEST(tavoopen, white_balance_banks_follow_what_the_gains_answer)
{
	struct row {
		const char *bank8;
		bool has3200;
	} rows[] = {
		{ "bank 8 YGW/R=140 YGW/B=80", true },
		{ "bank 8 YGW/R=100 YGW/B=100", false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.bank8);
		camera c("K5006-01");
		ASSERT_EQ(c.sim().add_line(r.bank8), "");
		std::unique_ptr<viewtavo> view = c.make("K5006-01", "1.00");
		ASSERT_TRUE(view);
		TAVO_COMMAND &t = view->get_tavocmd();
		VIEWERR err = 1;
		EXPECT_EQ(view->setup_tavocmdwbl_default(err, &t.WBL_L), 1);
		struct bank {
			int bank, type, key;
		} banks[] = { { 0, 1, 0 }, { 4, 3, 5000 }, { 16, 4, 1 }, { 20, 4, 2 }, { 24, 4, 3 }, { 28, 4, 4 } };
		for (const bank &b : banks) {
			TAVOCMD_WBLTYPE type;
			// No bank expects the key -1, so a lookup that leaves the key unwritten cannot pass,
			// not even for bank 0 with its key 0.
			int key = -1;
			EXPECT_TRUE(t.get_WBL_info(b.bank, type, key)) << b.bank;
			EXPECT_EQ((int)type, b.type);
			EXPECT_EQ(key, b.key);
		}
		TAVOCMD_WBLTYPE type;
		int key = 0;
		EXPECT_EQ(t.get_WBL_info(8, type, key) != 0, r.has3200);
	}
}

// A line sensor ends no exposure of its own: its view offers no
// exposure-end event even where the grabber reports one, which an area
// camera's view offers.
TEST(tavoopen, line_sensors_offer_no_exposure_end)
{
	const struct {
		const char *model, *version;
		bool exposureend;
	} rows[] = {
		{ "K53110-10E01", "1.00", false },
		{ "V91611-DEMO-UNIT", "1.00", false },
		{ "K4199-95-12HR", "1.03.60", true },
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.model);
		// The simulated camera and its event support are the same in each row, so a missing
		// exposure-end bit (0x8) can only come from the model given to make.
		camera c("K4199-95-12HR", "callback.support 3\n");
		std::unique_ptr<viewtavo> view = c.make(r.model, r.version);
		ASSERT_TRUE(view);
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		EXPECT_EQ((view->getvalue_capability_event() & 0x8) != 0, r.exposureend);
		view->close(0);
	}
}

// The camera answers LTV with 2.00 while the default is set to 1.00. The command is made readable
// as well, so that the open can ask for the text and compare it.
TEST(tavoopen, a_firmware_text_unlike_its_default_fails_the_open)
{
	camera c("K4199-95-12HR");
	ASSERT_EQ(c.sim().add_line("value LTV 2.00"), "");
	std::unique_ptr<viewtavo> view = c.make("K4199-95-12HR", "1.03.60");
	ASSERT_TRUE(view);
	cmd_text &ltv = view->get_tavocmd().LTV;
	ltv.add_support(COMMAND_SUPPORT_READABLE);
	ltv.set_defaulttext("1.00");
	fakedevice device;
	EXPECT_EQ(view->open(&device), ZELOERR_VERSIONMISMATCH);
}

TEST(tavoopen, the_k7629_resends_its_defaults_at_close)
{
	camera c("K7629-124A-06R212");
	std::unique_ptr<viewtavo> view = c.make("K7629-124A-06R212", "1.09");
	ASSERT_TRUE(view);
	ASSERT_EQ(view->get_tavocmd().finalizemode, 1);
	fakedevice device;
	ASSERT_EQ(view->open(&device), 1);
	c.sim().clear_transcript();
	view->close(0);
	// The open's capability refresh re-derives the exposure counts' ranges:
	// SHT's default becomes the low end of its range.
	EXPECT_EQ(c.sim().texts(), (std::vector<std::string>{ "SHT 1", "EST 2671", "NMD N", "AMD N" }));

	// The counterpart: closing this model's view sends nothing at all. The transcript is cleared
	// after the open, so only the close is measured.
	camera quiet("K4199-95-12HR");
	std::unique_ptr<viewtavo> other = quiet.make("K4199-95-12HR", "1.03.60");
	ASSERT_TRUE(other);
	ASSERT_EQ(other->open(&device), 1);
	quiet.sim().clear_transcript();
	other->close(0);
	EXPECT_TRUE(quiet.sim().texts().empty());
}

// The first row needs two sends, since the bring-up goes on after "ini" and ends with "INI". In
// the other rows no answer is accepted, and after 20 sends the result tells a failed read from a
// wrong reply.
TEST(tavoopen, the_ini_bringup_gives_up_after_twenty_attempts)
{
	struct row {
		const char *answers;
		int result;
		size_t sent;
	} rows[] = {
		{ "ini|INI", 1, 2 },
		{ "!fault:83001002", ZELOERR_FAILREADCAMERA, 20 },
		{ "E3", ZELOERR_WRONGHANDSHAKE, 20 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.answers);
		camera c("K4199-95-12HR");
		std::unique_ptr<viewtavo> view = c.make("K4199-95-12HR", "1.03.60");
		ASSERT_TRUE(view);
		view->get_tavocmd().optflags4 |= OPTFLAGS4_INITIALIZE_WITH_INI;
		std::string script;
		// Twenty repeats give every attempt its scripted answer; the first row's pair makes 40, of
		// which two are used.
		for (int i = 0; i < 20; i++)
			script += std::string(i ? "|" : "") + r.answers;
		c.sim().add_script("INI", script);
		c.sim().clear_transcript();
		const int result = view->send_all_tavocmd_at_initialize();
		EXPECT_EQ(result, r.result);
		const std::vector<std::string> texts = c.sim().texts();
		// Only INI is counted, because a bring-up that succeeds may send other commands as well.
		EXPECT_EQ((size_t)std::count(texts.begin(), texts.end(), "INI"), r.sent);
	}
}

TEST(tavoinit, identity_texts_and_the_grabber_kind)
{
	// A model text of 70 characters is shown cut to 63.
	camera c("K4199-95-12HR");
	const std::string longmodel = "K4199-95-12HR" + std::string(57, 'X');
	std::unique_ptr<viewtavo> view = c.make(longmodel.c_str(), "1.03.60");
	ASSERT_TRUE(view);
	// The 13 characters of the real model name and 50 of the 57 X remain. The view is still made
	// from the long text.
	EXPECT_EQ(std::string(view->get_model_name()), longmodel.substr(0, 63));
	char text[128];
	ASSERT_GT(view->getstring(ZELO_IDSTR_VENDOR, text, sizeof(text)), 0);
	EXPECT_STREQ(text, "Tarnoweli");

	// A grabber of another kind serves no view.
	camera other("K30910-22C", "", 0x400);
	EXPECT_FALSE(other.make("K30910-22C", "2.99"));

	// The fake camera needs no grabber kind.
	camera fake("");
	// The record is filled by hand with the model code 139, and the empty transcript below shows
	// that this view is made without asking the camera anything.
	VIEWSTRINGINFO info = {};
	snprintf(info.model, sizeof(info.model), "FakeCamera");
	snprintf(info.version, sizeof(info.version), "0.00");
	info.cameramodel = 139;
	std::unique_ptr<viewtavo> fakeview = fake.make(info);
	ASSERT_TRUE(fakeview);
	ASSERT_GT(fakeview->getstring(ZELO_IDSTR_VENDOR, text, sizeof(text)), 0);
	EXPECT_STREQ(text, "Tarnoweli FAKE");
	EXPECT_TRUE(fake.sim().texts().empty());
}

// Here "ini" alone ends the loop: E3 is tried again, the second answer is taken, and two texts are
// sent. A camera that never gives it yields 0 after 20 sends.
TEST(tavoinit, the_reset_loop_stops_at_the_first_ini)
{
	camera c("K4199-95-12HR");
	c.sim().add_script("INI", "E3|ini");
	EXPECT_EQ(reset_camera_until_coming_to_consciousness(c.grabber.get(), ""), 1);
	EXPECT_EQ(c.sim().texts().size(), 2u);

	camera dead("K4199-95-12HR");
	std::string script = "E3";
	// The script holds 25 refusals, more than the 20 attempts, so the loop stops at its own limit
	// and not because the answers ran out.
	for (int i = 1; i < 25; i++)
		script += "|E3";
	dead.sim().add_script("INI", script);
	EXPECT_EQ(reset_camera_until_coming_to_consciousness(dead.grabber.get(), ""), 0);
	EXPECT_EQ(dead.sim().texts().size(), 20u);
}

TEST(tavoinit, served_models)
{
	EXPECT_EQ(is_use_zelo30("K30910-22C", 0, 0), 1);
	EXPECT_EQ(is_use_zelo30("K1369-13", 0, 0), 1);
	// With flag 0x4 in the last argument even an unknown model name is served.
	EXPECT_EQ(is_use_zelo30("ANYTHING", 0, 0x4), 1);
	EXPECT_EQ(is_multigrab_secondport("K7495-900#2"), 1);
	// The "#2" ending marks a second port only behind a model name; alone it does not count.
	EXPECT_EQ(is_multigrab_secondport("#2"), 0);
	EXPECT_EQ(is_multigrab_secondport("K7495-900"), 0);
}

} // namespace
