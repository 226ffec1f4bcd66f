// The plain frame copy split over the copy workers: every shape of copy
// (contiguous blocks, a single long row, rows with gaps, bottom-up rows, a
// copy too small to split) writes the bytes of the one-thread copy and no
// byte beside them, streamed and not, on every build of the copy loops;
// frames back to back; and the grabber's plain, direct and reload copies of
// a frame large enough to split.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "copybands.h"
#include "grabimpl.h"
#include "imagingtestutil.h"
#include "splitcopy.h"
#include "streamcopy.h"

using namespace imgtest;

namespace {

struct thresholdscope {
	const int64_t before = streamcopy_threshold();
	~thresholdscope() { streamcopy_set_threshold(before); }
};

// A copy's shape: rows of bytes bytes read srcstep apart (bottom-up when
// up) and written dststep apart.
struct shape {
	const char *name;
	int rows, bytes, srcstep, dststep;
	bool up;
};

const shape shapes[] = {
	{ "contiguous rows", 37, 4096, 4096, 4096, false },
	{ "one long row", 1, 100000 + 17, 100000 + 17, 100000 + 17, false },
	{ "one short row", 1, 5, 5, 5, false },
	{ "rows with gaps", 33, 1001, 1003, 1010, false },
	{ "two rows", 2, 77, 80, 81, false },
	{ "bottom-up rows", 21, 515, 515, 515, true },
	{ "rows in wider rows", 5, 3000, 3001, 3000, false },
	{},
};

// Runs the copy of k from src into a guarded destination (one byte in, a
// tail after it) through splitcopy_rows; the one-thread copy gives want.
void copy_shape(copybands *bands, const shape &k, const std::vector<uint8_t> &src, std::vector<uint8_t> &dst,
		std::vector<uint8_t> &want)
{
	dst.assign((size_t)k.dststep * k.rows + 19, 0x5A);
	want = dst;
	for (int r = 0; r < k.rows; r++)
		memcpy(&want[1 + (size_t)r * k.dststep], &src[(size_t)(k.up ? k.rows - 1 - r : r) * k.srcstep], k.bytes);
	const uint8_t *first = src.data() + (k.up ? (size_t)(k.rows - 1) * k.srcstep : 0);
	ASSERT_EQ(1, splitcopy_rows(bands, dst.data() + 1, k.dststep, first, k.up ? -k.srcstep : k.srcstep,
				    (size_t)k.bytes, k.rows));
}

} // namespace

TEST(SplitCopy, EveryShapeWritesTheOneThreadBytes)
{
	thresholdscope restore;
	copybands bands;
	bands.set_split_bytes(0);
	on_every_level([&](int) {
		for (int64_t threshold : { (int64_t)0, (int64_t)STREAMCOPY_NEVER }) {
			streamcopy_set_threshold(threshold);
			for (const shape *k = shapes; k->name; k++) {
				SCOPED_TRACE(std::string(k->name) + (threshold ? "" : " streamed"));
				const auto src = random_bytes((size_t)k->srcstep * k->rows, k->rows);
				std::vector<uint8_t> dst, want;
				for (copybands *b : { &bands, (copybands *)nullptr }) {
					copy_shape(b, *k, src, dst, want);
					ASSERT_TRUE(want == dst) << (b ? "split" : "one thread");
				}
			}
		}
	});
	// Nothing to copy writes nothing.
	std::vector<uint8_t> none(8, 1);
	EXPECT_EQ(1, splitcopy_rows(&bands, none.data(), 4, none.data() + 4, 4, 0, 1));
	EXPECT_EQ(1, splitcopy_rows(&bands, none.data(), 4, none.data() + 4, 4, 4, 0));
	EXPECT_EQ(std::vector<uint8_t>(8, 1), none);
	// The split size is what the grabber asks before it starts workers.
	EXPECT_FALSE(splitcopy_worth(copybands::SPLIT_BYTES - 1));
	EXPECT_TRUE(splitcopy_worth(copybands::SPLIT_BYTES));
}

TEST(SplitCopy, FramesBackToBack)
{
	// Frames from three sources in turn into one destination, each checked
	// before the next starts: a worker that woke late must not write a
	// part of the previous frame over the next (bounded stress for the
	// sanitizers).
	copybands bands;
	bands.set_split_bytes(0);
	const shape k[2] = { { "blocks", 8, 8192, 8192, 8192, false }, { "rows", 40, 999, 1001, 1000, false } };
	std::vector<uint8_t> sources[2][3];
	for (int s = 0; s < 2; s++)
		for (int i = 0; i < 3; i++)
			sources[s][i] = random_bytes((size_t)k[s].srcstep * k[s].rows, 10 * s + i);
	std::vector<uint8_t> dst, want;
	for (int frame = 0; frame < 300; frame++) {
		const int s = frame & 1;
		copy_shape(&bands, k[s], sources[s][frame % 3], dst, want);
		ASSERT_TRUE(want == dst) << k[s].name << " frame " << frame;
	}
}

namespace {

// A grabber with one capture buffer of the test's own, 16-bit mono.
class splitgrabber : public grabimpl
{
public:
	std::vector<uint8_t> buffer;

	int get_allocated_framecount() override { return m_framecount; }
	void *lock_capture_buffer(int, int &rowbytes) override
	{
		rowbytes = m_rawrowbytes;
		return buffer.data();
	}
	void unlock_capture_buffer() override {}
	int lock_reload_devicebuffer(int, void *&src, int &rowbytes) override
	{
		rowbytes = m_rawrowbytes;
		src = buffer.data();
		return 1;
	}
	int unlock_reload_devicebuffer() override { return 1; }

	void frames(int width, int height, int rowbytes)
	{
		m_streamtype = streamtype(0x10);
		m_width = width;
		m_height = height;
		m_rawrowbytes = rowbytes;
		m_channels = 1;
		m_framebytes = rowbytes * height;
		m_framecount = 1;
		m_lastreadyframe = 0;
		buffer = random_bytes((size_t)m_framebytes, 7);
	}
};

} // namespace

TEST(SplitCopy, GrabberCopiesOfALargeFrame)
{
	// Frames above the split size: the whole frame (one block) and a
	// region at odd offsets into wider rows, through the copy, direct and
	// reload entries, a few frames each; the workers start with the first.
	splitgrabber g;
	const int W = 2048, H = 1100, R = W * 2 + 64;
	g.frames(W, H, R);
	ASSERT_TRUE(splitcopy_worth((int64_t)W * 2 * H));
	struct region {
		int left, top, width, height, step;
	} regions[] = { { 0, 0, W, H, W * 2 }, { 3, 1, W - 5, H - 3, (W - 5) * 2 + 6 } };
	for (const region &a : regions) {
		ASSERT_TRUE(splitcopy_worth((int64_t)a.width * 2 * a.height));
		std::vector<uint8_t> want((size_t)a.step * a.height, 0x3C);
		for (int r = 0; r < a.height; r++)
			memcpy(&want[(size_t)r * a.step], &g.buffer[(size_t)(a.top + r) * R + a.left * 2], (size_t)a.width * 2);
		const std::function<int(std::vector<uint8_t> &)> entries[] = {
			[&](std::vector<uint8_t> &d) {
				return g.copy_frame(d.data(), a.step, 0, a.left, a.top, a.width, a.height, g.m_streamtype, 0, 0,
						    nullptr);
			},
			[&](std::vector<uint8_t> &d) {
				return g.copy_frame_direct(d.data(), a.step, g.buffer.data(), a.left, a.top, a.width, a.height);
			},
			[&](std::vector<uint8_t> &d) {
				return g.copy_reloadframe_devicebuffer(d.data(), a.step, 0, a.left, a.top, a.width, a.height,
								       g.m_streamtype);
			},
		};
		for (int e = 0; e < 3; e++) {
			for (int frame = 0; frame < 4; frame++) {
				std::vector<uint8_t> dst(want.size(), 0x3C);
				ASSERT_EQ(1, entries[e](dst));
				ASSERT_TRUE(want == dst) << "entry " << e << " region " << a.left << " frame " << frame;
			}
		}
	}
	EXPECT_NE(nullptr, g.m_copybands.load());
}
