// Recording hooks of the view base: the margin rule, the appended sizes and
// which camera models can record.
#include <gtest/gtest.h>

#include "testview.h"

namespace {

// A view whose grabber writes aligned recording files.
class alignedview : public testview
{
public:
	int is_enable_recording_alignment() override { return 1; }
};

TEST(recordingTest, MarginGrowsWhileTheWriterFallsBehindAndResets)
{
	testview view;
	EXPECT_EQ(view.check_recording_margin(100, 98), 1);
	EXPECT_EQ(view.check_recording_margin(100, 99), 0); // margin now 2
	EXPECT_EQ(view.check_recording_margin(100, 98), 0);
	EXPECT_EQ(view.check_recording_margin(100, 97), 1); // and back to 1
	EXPECT_EQ(view.check_recording_margin(100, 98), 1);

	// The margin grows by how far the distance moved, never past half.
	EXPECT_EQ(view.check_recording_margin(100, 99), 0); // 2
	EXPECT_EQ(view.check_recording_margin(100, 120), 0); // 2 + 21
	EXPECT_EQ(view.check_recording_margin(100, 76), 1);
	for (int d = 99; d < 400; d += 37)
		EXPECT_EQ(view.check_recording_margin(100, d), 0) << d;
	EXPECT_EQ(view.check_recording_margin(100, 50), 0); // margin capped at 50
	EXPECT_EQ(view.check_recording_margin(100, 49), 1);

	view.check_recording_margin(100, 99);
	view.reset_recording_margin();
	EXPECT_EQ(view.check_recording_margin(100, 98), 1);
}

TEST(recordingTest, AppendedSizesFollowTheAlignment)
{
	alignedview view;
	view.set_recording_alignmentsize(0);
	EXPECT_EQ(view.get_recording_alignmentsize(), 0);
	EXPECT_EQ(view.get_file_appended_datasize(), 256);
	EXPECT_EQ(view.get_frame_appended_datasize(0, 1), 44);
	EXPECT_EQ(view.get_frame_appended_datasize(8, 0), 52);
	EXPECT_EQ(view.get_frame_appended_datasize(8, 3), 3 * 52);
	EXPECT_EQ(view.get_frame_appended_datasize_excep_zelofooter(1), 32);
	EXPECT_EQ(view.get_frame_appended_datasize_excep_zelofooter(2), 64);

	const int base = 144 + 88 + 104 + 32 + 16 + 24 + 56 + 56 + 248 + 32;
	EXPECT_EQ(view.get_session_appended_datasize(0, 0, 0, 1), base);
	EXPECT_EQ(view.get_session_appended_datasize(0x10, 3, 40, 2), base + 12 * 3 + 20 + 40 + 16 + 216 + 88);
	EXPECT_EQ(view.get_session_appended_datasize(0x20, 0, 0, 1), base); // only bit 0x10 adds the record
	EXPECT_EQ(view.get_session_appended_max_datasize(3), base + 216 + 2 * 88);

	// Every record size rounds up to the alignment.
	view.set_recording_alignmentsize(48);
	EXPECT_EQ(view.get_file_appended_datasize(), 144 + 144);
	EXPECT_EQ(view.get_frame_appended_datasize(0, 1), 48 + 12);
	EXPECT_EQ(view.get_session_appended_max_datasize(1),
		  144 + 96 + 144 + 48 + 48 + 48 + 96 + 96 + 288 + 48 + 240);
}

TEST(recordingTest, AlignmentIsTakenOnlyWhenTheGrabberWritesAlignedFiles)
{
	testview view;
	const int before = view.get_recording_alignmentsize();
	view.set_recording_alignmentsize(4096);
	EXPECT_EQ(view.get_recording_alignmentsize(), before);
}

TEST(recordingTest, ModelsThatCannotRecord)
{
	const struct {
		const char *model;
		int refused;
	} rows[] = {
		{ "K5006-01", 1 }, { "K77262-20", 1 }, { "K5006", 0 }, { "K77262", 0 },
		{ "K50061-01", 0 }, { "", 0 }, { nullptr, 0 },
	};
	testview view;
	for (const auto &r : rows) {
		EXPECT_EQ(view.not_support_recording_cameramodel(r.model), r.refused) << (r.model ? r.model : "null");
		view.set_model(r.model, nullptr);
		EXPECT_EQ(view.not_support_recording_cameramodel(), r.refused) << (r.model ? r.model : "null");
	}
}

} // namespace
