// The bytes of a recording file: a one-view session of three captured
// frames (64 x 4, 16 bit, with footers) against a file built here by hand
// from the layout of a ZEPIX file, field by field. A session that ends
// without frames leaves the file as it was.
#include "recroad.h"

namespace {

using rectest::recroad;

const int kWidth = 64, kHeight = 4, kRowbytes = kWidth * 2, kImage = kRowbytes * kHeight;
const int kFooter = 16, kFrames = 3;

// A file image written field by field at absolute offsets.
class golden
{
public:
	explicit golden(size_t bytes) : b(bytes, '\0') {}
	template <typename T> void put(size_t at, T v) { memcpy(&b[at], &v, sizeof v); }
	void text(size_t at, const std::string &t) { memcpy(&b[at], t.data(), t.size()); }
	std::string b;
};

std::string devstring(recroad &r, int id)
{
	RECAPI(r, zelodev_getstring);
	char text[256] = {};
	ZELODEV_STRING s;
	memset(&s, 0, sizeof s);
	s.size = sizeof s;
	s.iString = id;
	s.text = text;
	s.textbytes = sizeof text;
	return zelodev_getstring(r.h, &s) == 1 ? std::string(text) : std::string();
}

// The file of one session of three frames, built from the layout.
std::string expected_file(recroad &r, const std::vector<std::string> &footers)
{
	const size_t S = 112; // the session, behind the file header
	const size_t H = 56 + 88; // session header with one view record
	const size_t M = S + H; // item 2, the meta info header
	// Offsets from item 2: the metadata info table, the info items, the
	// module version data (fixed part and property header), the frames.
	const size_t table = 88, version = 192, stamps = 208, times = 232, attributes = 288, versiondata = 320;
	const size_t frames = versiondata + 248 + 32;
	const size_t slot = kImage + kFooter;
	const size_t frameuser = frames + kFrames * slot, sessionuser = frameuser + 32 * kFrames;
	const size_t end = M + sessionuser + 32, filesize = end + 144;

	golden g(filesize);
	g.text(0, "ZEPIX");
	g.put<uint32_t>(8, 0x01000000);
	g.put<int32_t>(32, 1); // sessions, counted at the end
	g.put<int32_t>(36, kFrames);
	g.put<uint64_t>(40, 112);
	g.put<uint64_t>(48, filesize); // user data behind the end block, none
	g.put<uint64_t>(64, filesize);

	g.put<uint64_t>(S, end - S);
	g.put<uint32_t>(S + 24, 0x01000000);
	g.put<int32_t>(S + 28, 1);
	g.put<uint64_t>(S + 32, H);
	const size_t v = S + 56;
	g.put<uint16_t>(v, 1);
	g.put<uint16_t>(v + 2, 1);
	g.put<int32_t>(v + 4, kFrames); // the frames recorded, at the end
	g.put<uint32_t>(v + 8, 2); // 16-bit pixels
	g.put<uint32_t>(v + 12, 1); // plain frames
	g.put<uint32_t>(v + 16, kWidth);
	g.put<uint32_t>(v + 20, kHeight);
	g.put<uint32_t>(v + 24, kRowbytes);
	g.put<int32_t>(v + 28, kImage);
	g.put<uint64_t>(v + 40, H + frames);
	g.put<int32_t>(v + 56, 1);
	g.put<int32_t>(v + 60, (int32_t)slot);
	g.put<int32_t>(v + 68, kFooter);

	g.put<uint32_t>(M, 0x01000000);
	g.put<int64_t>(M + 8, table);
	g.put<int32_t>(M + 16, 2);
	g.put<int32_t>(M + 20, 104);
	g.put<int64_t>(M + 24, sessionuser);
	g.put<int32_t>(M + 32, 1);
	g.put<int32_t>(M + 36, 32);
	g.put<int64_t>(M + 48, frameuser);
	g.put<int32_t>(M + 56, 1);
	g.put<int32_t>(M + 60, 32 * kFrames);

	const size_t t = M + table;
	g.put<uint32_t>(t, 0x02010000);
	const struct {
		int entry, kind, bytes;
		size_t offset;
	} entries[] = { { 0, 1, 16, version }, { 1, 2, 24, stamps }, { 2, 3, 56, times }, { 5, 6, 32, attributes } };
	for (const auto &e : entries) {
		g.put<int32_t>(t + 8 + 16 * e.entry, e.kind);
		g.put<int32_t>(t + 12 + 16 * e.entry, e.bytes);
		g.put<int64_t>(t + 16 + 16 * e.entry, (int64_t)e.offset);
	}
	g.put<int32_t>(M + version, 3);
	g.put<int32_t>(M + version + 4, 248);
	g.put<int64_t>(M + version + 8, versiondata);
	// Frame stamps at 0 and time stamps at 4 of each frame's footer.
	g.put<int32_t>(M + stamps, 1);
	g.put<int32_t>(M + stamps + 4, 2);
	g.put<int64_t>(M + stamps + 8, 0);
	g.put<uint16_t>(M + stamps + 16, 1);
	g.put<int32_t>(M + times, 0x10000);
	g.put<int32_t>(M + times + 4, 2);
	g.put<int64_t>(M + times + 8, 4);
	g.put<int32_t>(M + times + 16, 4);
	g.put<uint16_t>(M + times + 20, 1);
	g.put<int32_t>(M + times + 24, 16);
	g.put<int32_t>(M + times + 32, 1); // host-clock stamps
	g.put<int32_t>(M + times + 36, 1); // at the end of a frame's valid period
	g.put<int32_t>(M + attributes, 1);
	g.put<int32_t>(M + attributes + 4, 2);
	g.put<int64_t>(M + attributes + 8, 12); // the footers' last part, behind the time stamps
	g.put<uint16_t>(M + attributes + 28, 1);

	const size_t d = M + versiondata;
	g.put<int32_t>(d, 248);
	g.put<uint64_t>(d + 8, 248);
	g.text(d + 16, devstring(r, ZELO_IDSTR_MODULEVERSION));
	g.text(d + 48, devstring(r, ZELO_IDSTR_DRIVERVERSION));
	g.text(d + 80, devstring(r, ZELO_IDSTR_MODEL));
	g.text(d + 144, devstring(r, ZELO_IDSTR_CAMERAVERSION));
	g.text(d + 160, devstring(r, ZELO_IDSTR_CAMERAID));
	g.put<int32_t>(d + 192, 1);
	g.put<int32_t>(d + 200, 24);
	RECAPI(r, zeloprop_getvalue);
	double binning = 0;
	zeloprop_getvalue(r.h, ZELO_IDPROP_BINNING, &binning);
	g.put<int32_t>(d + 208, (int32_t)binning);
	g.put<int32_t>(d + 248, 32);

	for (int k = 0; k < kFrames; k++) {
		g.text(M + frames + k * slot, recroad::pattern(k, kImage));
		g.text(M + frames + k * slot + kImage, footers[(size_t)k]);
	}
	for (int k = 0; k < kFrames; k++) {
		const size_t e = M + frameuser + 32 * k;
		g.put<int64_t>(e, (int64_t)(sessionuser));
		g.put<int64_t>(e + 16, (int64_t)(sessionuser));
	}
	g.put<int64_t>(M + sessionuser, (int64_t)(sessionuser + 32));
	g.put<int64_t>(M + sessionuser + 16, (int64_t)(sessionuser + 32));
	return g.b;
}

// The footers behind the device's frames, as the frames were captured.
std::vector<std::string> device_footers(recroad &r)
{
	RECAPI(r, zelobuf_lockframe);
	std::vector<std::string> footers;
	for (int k = 0; k < kFrames; k++) {
		ZELOBUF_FRAME f;
		memset(&f, 0, sizeof f);
		f.size = sizeof f;
		f.iFrame = k;
		if (zelobuf_lockframe(r.h, &f) != 1)
			return {};
		footers.push_back(std::string(static_cast<const char *>(f.buf) + kImage, kFooter));
	}
	return footers;
}

// Later sessions: none, or one that ends without frames.
class RecordingFile : public testing::TestWithParam<bool>
{
};

TEST_P(RecordingFile, ThreeFramesOfOneViewAreTheFileBuiltByHand)
{
	// Slow frames: the file holds exactly the three.
	recroad r("RECORD", kWidth, kHeight, 40);
	ASSERT_TRUE(r.start());
	ASSERT_EQ(1, r.alloc(kFrames));
	HZELOREC rec = r.open(r.params(10));
	ASSERT_NE(nullptr, rec);
	ASSERT_EQ(1, r.snap());
	ASSERT_EQ(1, r.stop());
	const std::vector<std::string> footers = device_footers(r);
	ASSERT_EQ((size_t)kFrames, footers.size());
	if (GetParam()) {
		// A new session starts behind the first and ends with no frame.
		ASSERT_EQ(1, r.entry<E2E_RECATTACH>("e2e_recattach")(rec, 0));
	}
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));

	const std::string file = r.file();
	const std::string want = expected_file(r, footers);
	ASSERT_EQ(want.size(), file.size());
	size_t first = 0;
	while (first < file.size() && file[first] == want[first])
		first++;
	EXPECT_EQ(want.size(), first) << "first difference at byte " << first;
	zelotest::zepixreader reader;
	EXPECT_TRUE(reader.parse(file)) << reader.error();
}

INSTANTIATE_TEST_SUITE_P(Sessions, RecordingFile, testing::Bool(),
			 [](const testing::TestParamInfo<bool> &i) { return i.param ? "ThenAnEmptyOne" : "One"; });

} // namespace
