// The exchange while the camera captures: the texts a model that suspends
// its capture wraps in "AMD Z" and the restoring letter, the grabber's
// suspension around them, and the events a timing-generator reset gives
// the device (6 trigger cancelled, 7 re-armed, 19 lost-frame accounting
// reset).
#include "tavoview.h"

#include <algorithm>

#include "zeloerr.h"

using tavotest::camera;
using tavotest::probeview;

namespace {

struct opened {
	camera c{ "K30910-22C" };
	probeview *view = nullptr;
	std::unique_ptr<viewtavo> owner;
	fakedevice device;

	explicit opened(bool suspends)
	{
		owner = c.make("K30910-22C", "2.99", 0, nullptr, view = new probeview);
		if (!owner)
			return;
		TAVO_COMMAND &t = view->get_tavocmd();
		if (suspends)
			t.optflags2 |= OPTFLAGS2_SUSPEND_CAPTURE;
		else
			t.optflags2 &= (uint8_t)~OPTFLAGS2_SUSPEND_CAPTURE;
		if (view->open(&device) != 1)
			owner.reset();
		c.sim().clear_transcript();
		c.grabber->calls.clear();
		device.codes.clear();
	}
	~opened()
	{
		if (owner)
			owner->close(0);
	}
	std::vector<std::string> exchange(const char *text)
	{
		char reply[64];
		view->sendrecv(1000, 0, text, reply, sizeof(reply));
		return c.sim().texts();
	}
};

TEST(tavoexchange, texts_sent_while_capturing_are_wrapped_in_amd_z)
{
	struct row {
		const char *text;
		int busy;
		bool suspends;
		std::vector<std::string> sent;
	} rows[] = {
		{ "SHT 100", 1, true, { "AMD Z", "SHT 100", "AMD N" } },
		{ "SHT 100", 0, true, { "SHT 100" } },		// not capturing
		{ "SHT 100", 1, false, { "SHT 100" } },		// a model that does not suspend
		{ "?SHT", 1, true, { "?SHT" } },		// queries never
		{ "ACT S", 1, true, { "ACT S" } },		// nor the capture commands
		{ "AMD E", 1, true, { "AMD E" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.text) + (r.busy ? " busy" : " idle") + (r.suspends ? "" : " plain"));
		opened o(r.suspends);
		ASSERT_TRUE(o.owner);
		o.view->busy = r.busy;
		EXPECT_EQ(o.exchange(r.text), r.sent);
		const std::vector<std::string> grabber =
			r.sent.size() == 3 ? std::vector<std::string>{ "suspend 0", "suspend 1", "resume" }
					   : std::vector<std::string>{};
		EXPECT_EQ(o.c.grabber->calls, grabber);
	}
}

TEST(tavoexchange, the_restoring_letter_is_the_cameras_trigger_mode)
{
	opened o(true);
	ASSERT_TRUE(o.owner);
	ASSERT_TRUE(o.view->get_tavocmd().AMD.is_support('E'));
	char reply[64];
	o.view->busy = 0;
	ASSERT_EQ(o.view->sendrecv(1000, 0, "AMD E", reply, sizeof(reply)), 1);
	o.view->get_tavocmd().AMD.set_value('E');
	o.c.sim().clear_transcript();
	o.view->busy = 1;
	EXPECT_EQ(o.exchange("SHT 100"), (std::vector<std::string>{ "AMD Z", "SHT 100", "AMD E" }));

	// A failing text still restores the trigger mode and reports its failure.
	o.c.sim().clear_transcript();
	o.c.sim().add_script("SHT 200", "!fault:83001002");
	EXPECT_EQ(o.view->sendrecv(1000, 0, "SHT 200", reply, sizeof(reply)), ZELOERR_FAILREADCAMERA);
	EXPECT_EQ(o.c.sim().texts(), (std::vector<std::string>{ "AMD Z", "SHT 200", "AMD E" }));
}

TEST(tavoexchange, timing_resets_tell_the_device)
{
	struct row {
		const char *what;
		int busy;
		bool waiting;	// a trigger was fired and its frame not yet begun
		std::vector<int> events;
	} rows[] = {
		{ "waiting for a frame", 0, true, { 6 } },
		{ "waiting while capturing", 1, true, { 6, 7 } },
		{ "no frame awaited", 1, false, { 19 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		opened o(true);
		ASSERT_TRUE(o.owner);
		o.view->busy = r.busy;
		o.view->get_tavocmd().waiting_next_vvalidbegin.store(r.waiting ? 1 : 0);
		char reply[64];
		EXPECT_EQ(o.view->sendrecv(1000, 1, "SHT 100", reply, sizeof(reply)), 1);
		EXPECT_EQ(o.device.codes, r.events);
		EXPECT_EQ(o.view->get_tavocmd().is_waiting_next_vvalidbegin(), 0);
	}

	// Without the reset mark nothing is reported.
	opened quiet(true);
	ASSERT_TRUE(quiet.owner);
	quiet.view->get_tavocmd().waiting_next_vvalidbegin.store(1);
	char reply[64];
	EXPECT_EQ(quiet.view->sendrecv(1000, 0, "SHT 100", reply, sizeof(reply)), 1);
	EXPECT_TRUE(quiet.device.codes.empty());
}

} // namespace
