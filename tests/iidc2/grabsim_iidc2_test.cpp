// The simulated grabber's IIDC2 side, in process: register transfers with
// the grabber's addressing, the acquisition command at capture start and
// stop, and the footers it writes with each frame.
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "iidc2camera.h"

namespace {

using iidc2test::camera;

struct frames {
	std::mutex lock;
	std::condition_variable ready;
	int count = 0;

	static int callback(grabbase3 *, void *user, GRAB_CALLBACK_REASON reason, int32_t, void *)
	{
		frames *f = static_cast<frames *>(user);
		if (reason == GRAB_CALLBACK_FRAMEREADY) {
			std::lock_guard<std::mutex> g(f->lock);
			f->count++;
			f->ready.notify_all();
		}
		return 0;
	}

	// Bounded, so a grabber that stops delivering fails the test.
	bool wait_for(int n)
	{
		std::unique_lock<std::mutex> l(lock);
		return ready.wait_for(l, std::chrono::seconds(10), [&] { return count >= n; });
	}
};

std::vector<std::string> acquisition_writes(camera &c)
{
	std::vector<std::string> out;
	for (const std::string &line : c.log()) {
		if (line[0] == 'w')
			out.push_back(line);
	}
	return out;
}

TEST(GrabsimIidc2, RegisterAddressing)
{
	camera c("k30910-52u.cam", true);
	grabsim &g = *c.grabber;
	uint32_t v = 0;
	// Relative: the camera's base plus the low 32 bits of the address.
	ASSERT_EQ(g.iidc2_getregister(8, &v, 4, -1, 0), 1);
	EXPECT_EQ(v, 32u);
	ASSERT_EQ(g.iidc2_getregister(0xABCD000000030020ull + 28, &v, 4, -1, 0), 1);
	EXPECT_EQ(v, 1u) << "ACQUISITION COMMAND";
	// Absolute: the same register at the address the USB3 grabber uses.
	ASSERT_EQ(g.iidc2_getregister(0xFFFFF203003Cull, &v, 4, -1, 1), 1);
	EXPECT_EQ(v, 1u);
	// The user access block.
	uint32_t word = 0x12345678;
	ASSERT_EQ(g.iidc2_setregister(0xFFFFFF000010ull, &word, 4, 100, 1), 1);
	ASSERT_EQ(g.iidc2_getregister(0xFFFFFF000010ull, &v, 4, 100, 1), 1);
	EXPECT_EQ(v, word);

	// A grabber without a description has no register space.
	zelotest::ApiTree tree("grabsim");
	const std::string conf = tree.writeEtc("modules/grabsim.conf", "camera.type 18\n");
	qRegistry reg(conf.c_str(), 0);
	grabsim plain(&reg, 0);
	EXPECT_EQ(plain.get_iidc2sim(), nullptr);
	EXPECT_EQ(plain.iidc2_getregister(8, &v, 4, -1, 0), (int)0x80000F03);
}

TEST(GrabsimIidc2, AcquisitionCommandAtCaptureStartAndStop)
{
	struct row {
		int precapture;
		std::vector<std::string> writes;
	} rows[] = {
		{ 0, { "w ACQUISITION COMMAND+28 4 =0x8 f1", "w ACQUISITION COMMAND+28 4 =0x1 f1" } },
		{ 1, { "w ACQUISITION COMMAND+28 4 =0x9 f1", "w ACQUISITION COMMAND+28 4 =0x1 f1" } },
		{ 2,
		  { "w IMAGE BUFFER MODE+28 4 =0x1 f1", "w ACQUISITION COMMAND+28 4 =0x1 f1", "w IMAGE BUFFER MODE+28 4 =0x0 f1" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.precapture);
		camera c("k30910-52u.cam", true, "frame.period 1\n");
		grabsim &g = *c.grabber;
		frames f;
		ASSERT_EQ(g.open(), 1);
		ASSERT_EQ(g.set_callback(frames::callback, &f), 1);
		GRABAREA a = {};
		a.width = 16;
		a.height = 4;
		ASSERT_EQ(g.allocbuffer(a, 4, nullptr), 1);
		ASSERT_EQ(g.iidc_precapture(r.precapture), 1);
		c.sim().clear_log();
		ASSERT_EQ(g.captureex(0), 1);
		ASSERT_TRUE(f.wait_for(2));
		EXPECT_EQ(g.idle(), 1);
		EXPECT_EQ(g.wait_idle(), 1);
		EXPECT_EQ(acquisition_writes(c), r.writes);
		EXPECT_EQ(g.releasebuffer(), 1);
		EXPECT_EQ(g.close(0), 1);
	}
}

TEST(GrabsimIidc2, FootersCountFramesUntilTheReset)
{
	camera c("k30910-52u.cam", true, "frame.period 1\n");
	grabsim &g = *c.grabber;
	frames f;
	ASSERT_EQ(g.open(), 1);
	ASSERT_EQ(g.set_callback(frames::callback, &f), 1);
	GRABAREA a = {};
	a.width = 16;
	a.height = 4;
	ASSERT_EQ(g.allocbuffer(a, 4, nullptr), 1);
	uint8_t records[4][32];
	memset(records, 0xFF, sizeof(records));
	void *table[4] = { records[0], records[1], records[2], records[3] };
	ASSERT_EQ(g.attach_footerbuffer(table, 4, 1, 32), 1);

	// The register map resets the frame counter before the capture.
	myIIDC2 m(c.grabber.get(), 0);
	EXPECT_TRUE(m.setfooteroffset(3));
	ASSERT_EQ(g.captureex(3), 1);
	ASSERT_TRUE(f.wait_for(3));
	EXPECT_EQ(g.idle(), 1);
	EXPECT_EQ(g.wait_idle(), 1);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(records[i][12], 0) << i;
		EXPECT_EQ(records[i][13], i) << i;
		const uint32_t time = (uint32_t)records[i][8] << 24 | records[i][9] << 16 | records[i][10] << 8 | records[i][11];
		EXPECT_EQ(time, 10000u * i) << i;
	}
	EXPECT_EQ(records[3][0], 0xFF) << "a frame that did not come";
	EXPECT_EQ(g.release_footerbuffer(), 1);
	EXPECT_EQ(g.releasebuffer(), 1);
	EXPECT_EQ(g.close(0), 1);
}

} // namespace
