// Non-destructive readout end to end through the public header: CMOS MODE
// puts a K60487-34 into its non-destructive scan mode (SMD D), the grabber
// delivers frames of the counting pattern (each frame's pixels differ from
// the last one's), and the view hands on what the host makes of the reads:
// each frame less the capture's first (K60487-34), or one frame of
// ((B - A) x 4) / N per cycle of N reads (K60487-34HS: N = 4, A the sum of
// the first two reads, B of the last two, one read left out between
// cycles). Back in CMOS MODE NORMAL (SMD N) the frames come as read.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "grabsim_pattern.h"
#include "tavorig.h"

namespace {

enum {
	WIDTH = 640,
	HEIGHT = 512,
	BITS = 12,		// the camera's pixels, in 16-bit words
	TOP = (1 << BITS) - 1,
	SLOTS = 4,		// device frames the application holds
	CMOS_NORMAL = 1,
	CMOS_NONDESTRUCTIVE = 2,
};

// Pixel i of a frame made from grabber frame n, as the camera read it: the
// view hands this family's rows on mirrored left to right.
int raw(int n, int64_t i)
{
	const int64_t y = i / WIDTH, x = i % WIDTH;
	return grabsim_countpixel(n, y * WIDTH + (WIDTH - 1 - x), BITS);
}

// One delivered frame: its frame stamp (the grabber frame it was made
// from) and its pixels.
struct delivered {
	int stamp;
	std::vector<uint16_t> pixels;
};

// A K60487 on the simulated grabber, opened, with SLOTS frames and a wait.
struct cdsrig : tavotest::rig
{
	explicit cdsrig(const std::string &model)
		: rig(model, "grabspec.0 1\nframe.width 640\nframe.height 512\nframe.period 5\nframe.pattern count\n"
			     "frame.blocking 2\n")
	{
		h = init_and_open();
		if (h == nullptr)
			return;
		ZELO_API(*this, zelobuf_alloc);
		if (zelobuf_alloc(h, SLOTS) != 1)
			return;
		hwait = open_wait(h);
	}
	~cdsrig()
	{
		if (hwait != nullptr)
			fn<decltype(&::zelowait_close)>("zelowait_close")(hwait);
		if (h != nullptr)
			fn<decltype(&::zelobuf_release)>("zelobuf_release")(h, 0);
		close_and_uninit(h);
	}

	double value(int32_t id)
	{
		ZELO_API(*this, zeloprop_getvalue);
		double v = -1;
		return zeloprop_getvalue(h, id, &v) == 1 ? v : -1;
	}
	// Writes CMOS MODE: the write's answer and the texts set (no queries).
	int cmosmode(int mode, std::vector<std::string> &sent)
	{
		ZELO_API(*this, zeloprop_setvalue);
		const size_t before = texts().size();
		const int r = zeloprop_setvalue(h, ZELO_IDPROP_CMOSMODE, mode);
		sent.clear();
		for (const std::string &t : texts(before))
			if (!t.empty() && t[0] != '?')
				sent.push_back(t);
		return r;
	}
	// Captures until `frames` frames were delivered, stops, and gives the
	// frames the device holds ordered by stamp; `sent` the texts set from
	// the start to the end of the stop, `count` the frames delivered.
	std::vector<delivered> capture(int frames, std::vector<std::string> &sent, int &count)
	{
		ZELO_API(*this, zelocap_start);
		ZELO_API(*this, zelocap_stop);
		ZELO_API(*this, zelocap_transferinfo);
		ZELO_API(*this, zelobuf_lockframe);
		std::vector<delivered> out;
		const size_t before = texts().size();
		count = 0;
		if (zelocap_start(h, ZELOCAP_START_SEQUENCE) != 1)
			return out;
		ZELOCAP_TRANSFERINFO info;
		memset(&info, 0, sizeof(info));
		info.size = sizeof(info);
		for (int waits = 0; info.nFrameCount < frames && waits < frames * 4; waits++) {
			if (wait_for(hwait, ZELOWAIT_CAPEVENT_FRAMEREADY) < 0 || zelocap_transferinfo(h, &info) != 1)
				break;
		}
		EXPECT_EQ(1, zelocap_stop(h));
		EXPECT_EQ(1, zelocap_transferinfo(h, &info));
		const int done = count = info.nFrameCount;
		sent.clear();
		for (const std::string &t : texts(before))
			if (!t.empty() && t[0] != '?')
				sent.push_back(t);
		EXPECT_GE(done, frames);

		for (int slot = 0; slot < SLOTS && slot < done; slot++) {
			ZELOBUF_FRAME f;
			memset(&f, 0, sizeof(f));
			f.size = sizeof(f);
			f.iFrame = slot;
			if (zelobuf_lockframe(h, &f) != 1 || f.width != WIDTH || f.height != HEIGHT) {
				ADD_FAILURE() << "frame " << slot << " " << f.width << " x " << f.height;
				continue;
			}
			delivered d{ f.framestamp, std::vector<uint16_t>((size_t)WIDTH * HEIGHT) };
			for (int y = 0; y < HEIGHT; y++)
				memcpy(&d.pixels[(size_t)y * WIDTH], (const char *)f.buf + (size_t)y * f.rowbytes, WIDTH * 2);
			out.push_back(std::move(d));
		}
		std::sort(out.begin(), out.end(), [](const delivered &a, const delivered &b) { return a.stamp < b.stamp; });
		return out;
	}

	HZELO h = nullptr;
	HZELOWAIT hwait = nullptr;
};

// How many pixels of a frame differ from the rule's; the first few are
// reported.
int wrong_pixels(const delivered &d, const std::function<int(int64_t)> &rule)
{
	int wrong = 0;
	for (int64_t i = 0; i < (int64_t)d.pixels.size(); i++) {
		const int expected = rule(i);
		if (d.pixels[(size_t)i] != expected && ++wrong <= 3)
			ADD_FAILURE() << "frame stamp " << d.stamp << ", pixel " << i << ": " << d.pixels[(size_t)i]
				      << " instead of " << expected;
	}
	return wrong;
}

// The frame of a CDS cycle whose last read is grabber frame s: A the sum
// of reads s - 3 and s - 2, B of s - 1 and s; ((B - A) x 4) / 4, 0 where B
// is below A, at most the camera's top.
int cds_of_cycle(int s, int64_t i)
{
	const int a = raw(s - 3, i) + raw(s - 2, i), b = raw(s - 1, i) + raw(s, i);
	return b < a ? 0 : std::min(((b - a) * 4) / 4, (int)TOP);
}

} // namespace

TEST(TavoCdsEndToEnd, NonDestructiveFramesFollowTheHostRuleAndNormalFramesComeAsRead)
{
	struct row {
		const char *model;
		// The pixel a delivered frame of stamp s holds at i.
		std::function<int(int s, int64_t i)> rule;
		// Stamps of the first delivered frame of the first capture after
		// the open and of a later one, and the step between delivered
		// frames.
		int first, later, step;
		// Whether each delivered frame restarts the camera's readout.
		bool restarts;
		// The least exposure of the non-destructive reads, which the
		// switch sends: (512 x 342 + 64342) / 400 kHz at four taps (the
		// K60487-34's only count), (512 x 1304 + 65304) / 400 kHz at the
		// one tap the K60487-34HS starts with.
		const char *least;
	} rows[] = {
		// Each frame less the capture's first read, with a floor of 0;
		// the first read itself is not delivered.
		{ "K60487-34", [](int s, int64_t i) { return std::max(raw(s, i) - raw(0, i), 0); }, 1, 1, 1, false, "AET 0.59861" },
		// One frame per cycle of four reads, one read left out between
		// cycles; the first capture after the open starts its first
		// cycle at once, a later one leaves a read out first (the stop
		// restarts the cycle). The camera's readout is stopped and
		// started again after each cycle (CAN, MON).
		{ "K60487-34HS", cds_of_cycle, 3, 4, 5, true, "AET 1.83238" },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.model);
		cdsrig r(c.model);
		ASSERT_NE(nullptr, r.lib) << dlerror();
		ASSERT_NE(nullptr, r.h);
		ASSERT_NE(nullptr, r.hwait);
		EXPECT_EQ(BITS, r.value(ZELO_IDPROP_BITPERCHANNEL));

		std::vector<std::string> sent;
		// The scan mode, the shutter off, the exposure at its least.
		ASSERT_EQ(1, r.cmosmode(CMOS_NONDESTRUCTIVE, sent));
		EXPECT_EQ(sent, (std::vector<std::string>{ "SMD D", "SHE F", c.least }));
		EXPECT_EQ(CMOS_NONDESTRUCTIVE, r.value(ZELO_IDPROP_CMOSMODE));

		for (int run = 0; run < 2; run++) {
			SCOPED_TRACE(run == 0 ? "first capture" : "later capture");
			int count = 0;
			const std::vector<delivered> frames = r.capture(SLOTS + 2, sent, count);
			ASSERT_EQ((size_t)SLOTS, frames.size());
			// The device holds the last SLOTS delivered frames.
			const int first = run == 0 ? c.first : c.later;
			for (size_t k = 0; k < frames.size(); k++) {
				const delivered &d = frames[k];
				EXPECT_EQ(d.stamp, first + (count - SLOTS + (int)k) * c.step);
				EXPECT_EQ(0, wrong_pixels(d, [&](int64_t i) { return c.rule(d.stamp, i); }));
			}
			// The start's MON, each cycle's restart, the stop's CAN last.
			std::vector<std::string> expected = { "MON" };
			for (int k = 0; c.restarts && k < count; k++) {
				expected.push_back("CAN");
				expected.push_back("MON");
			}
			expected.push_back("CAN");
			EXPECT_EQ(sent, expected);
		}

		// Back to normal reads: SMD N, the shutter on, the exposure the
		// application last set; then every frame as the camera read it,
		// from the first on.
		ASSERT_EQ(1, r.cmosmode(CMOS_NORMAL, sent));
		ASSERT_EQ(3u, sent.size());
		EXPECT_EQ(sent[0], "SMD N");
		EXPECT_EQ(sent[1], "SHE O");
		EXPECT_EQ(sent[2].rfind("AET 0.50", 0), 0u) << sent[2];
		EXPECT_EQ(CMOS_NORMAL, r.value(ZELO_IDPROP_CMOSMODE));
		int count = 0;
		const std::vector<delivered> frames = r.capture(SLOTS + 2, sent, count);
		ASSERT_EQ((size_t)SLOTS, frames.size());
		for (size_t k = 0; k < frames.size(); k++) {
			const delivered &d = frames[k];
			EXPECT_EQ(d.stamp, count - SLOTS + (int)k);
			EXPECT_EQ(0, wrong_pixels(d, [&](int64_t i) { return raw(d.stamp, i); }));
		}
		EXPECT_EQ(sent, (std::vector<std::string>{ "MON", "CAN" }));
	}
}
