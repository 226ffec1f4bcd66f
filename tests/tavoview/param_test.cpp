// The legacy parameter records over the simulated camera: sizes, request
// and done bits, the mode pair of the TAVOERSP1, the short read of the
// K5101-00C and the ids the view does not list.
#include "tavoview.h"

#include <string.h>

#include "zelobase.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

struct record
{
	std::vector<uint8_t> bytes;
	explicit record(size_t size, uint32_t id, uint32_t requested, uint32_t done = 0) : bytes(size, 0)
	{
		head()->cbSize = (int32_t)size;
		head()->id = id;
		head()->inputflag = (int32_t)requested;
		head()->outputflag = (int32_t)done;
	}
	_ZELO_HDR_PARAM *head() { return reinterpret_cast<_ZELO_HDR_PARAM *>(bytes.data()); }
	int32_t at(int offset) const
	{
		int32_t v;
		memcpy(&v, bytes.data() + offset, 4);
		return v;
	}
	void put(int offset, int32_t v) { memcpy(bytes.data() + offset, &v, 4); }
	uint32_t done() { return (uint32_t)head()->outputflag; }
};

// A K4199-95-12HR opened, so its commands hold the camera's values.
struct k4199 : camera
{
	std::unique_ptr<viewtavo> view;
	fakedevice device;
	k4199() : camera("K4199-95-12HR")
	{
		view = make("K4199-95-12HR", "1.03.60");
		EXPECT_TRUE(view != nullptr);
		EXPECT_EQ(view->open(&device), 1);
		sim().clear_transcript();
	}
};

TEST(tavoparam, the_record_needs_its_size)
{
	k4199 c;
	const uint32_t id = 0xC00181E1;
	struct row {
		int size;
		uint32_t done;
	} rows[] = { { 75, 0x40000000 }, { 76, 0x40000000 | 0x1 | 0x100 }, { -1, 0x40000000 } };
	for (const row &r : rows) {
		SCOPED_TRACE(r.size);
		record rec(80, id, 0x1 | 0x100, 0x40000000);
		EXPECT_EQ(c.view->setgetparam(rec.head(), r.size, 2), 1);
		EXPECT_EQ(rec.done(), r.done);	// done bits are only ever added
		if (r.done & 0x1) {
			EXPECT_EQ(rec.at(16), 'N');
			EXPECT_EQ(rec.at(32), 1327);
		}
	}
}

TEST(tavoparam, a_set_sends_only_what_is_requested)
{
	k4199 c;
	record rec(76, 0xC00181E1, 0x100);
	rec.put(32, 900);
	rec.put(36, 77);	// FBL, not requested
	EXPECT_EQ(c.view->setgetparam(rec.head(), 76, 1), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>{ "SHT 900" });
	EXPECT_EQ(rec.done(), 0x100u);

	// A refused value keeps its bit clear.
	c.sim().clear_transcript();
	c.sim().add_script("SHT 901", "E1|E1|E1");
	record refused(76, 0xC00181E1, 0x100);
	refused.put(32, 901);
	EXPECT_EQ(c.view->setgetparam(refused.head(), 76, 1), 1);
	EXPECT_EQ(refused.done(), 0u);
}

TEST(tavoparam, ids_the_view_does_not_list)
{
	k4199 c;
	record rec(64, 0xC00281E7, 0xFFFF);
	EXPECT_EQ(c.view->setgetparam(rec.head(), 64, 2), ZELOERR_UNKNOWNPARAMID);
	EXPECT_EQ(rec.done(), 0u);
}

TEST(tavoparam, tavoersp1_modes)
{
	struct row {
		int mode;
		std::vector<std::string> texts;
		uint32_t done;
	} rows[] = {
		{ 2, { "FMD O", "SMD A" }, 0x1 },
		{ 3, {}, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.mode);
		camera c("");
		ASSERT_EQ(c.sim().load_text("model K4199-95-12ERSP1\nversion 1.00\nvalue FMD F\nvalue SMD N\n"), "");
		// The model names no grabber kind: the view is set up by hand.
		std::unique_ptr<viewtavo> view(new viewtavo);
		ASSERT_EQ(view->initialize(c.grabber.get(), nullptr), 1);
		TAVO_COMMAND &t = view->get_tavocmd();
		t.set_clock(&c.clock);
		t.initial_setup("K4199-95-12ERSP1", "1.00", 8, 0);
		view->support_extended_param((int32_t)0xC00381EB, 0);
		t.FMD.support("FO");
		t.SMD.support("NLA");
		t.FMD.set_value('F');
		t.SMD.set_value('N');
		c.sim().clear_transcript();
		record rec(36, 0xC00381EB, 0x1);
		rec.put(16, r.mode);
		EXPECT_EQ(view->setgetparam(rec.head(), 36, 1), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(rec.done(), r.done);
	}
}

TEST(tavoparam, a_short_k5101_00c_read_stays_within_its_bytes)
{
	camera c("");
	ASSERT_EQ(c.sim().load_text("model K5101-00C\nversion 1.00\n"), "");
	VIEWSTRINGINFO info = {};
	snprintf(info.model, sizeof(info.model), "K5101-00C");
	snprintf(info.version, sizeof(info.version), "1.00");
	CAMERAMODEL code = 0;
	int flags = 0;
	ASSERT_TRUE(get_tavotype(info.model, info.version, code, flags));
	info.cameramodel = code;
	std::unique_ptr<viewtavo> view = c.make(info);
	ASSERT_TRUE(view);
	// Listed for this test whatever the model declares.
	view->support_extended_param((int32_t)0xC00281E7, 0);
	view->get_tavocmd().ATP.support("NP");
	view->get_tavocmd().ATP.set_value('P');
	// Exactly 48 bytes: the sanitizer reports any touch of byte 48 on.
	std::unique_ptr<uint8_t[]> bytes(new uint8_t[48]());
	auto *head = reinterpret_cast<_ZELO_HDR_PARAM *>(bytes.get());
	head->cbSize = 48;
	head->id = 0xC00281E7;
	head->inputflag = 0x1 | 0x400 | 0x800 | 0x1000;
	EXPECT_EQ(view->setgetparam(head, 48, 2), 1);
	EXPECT_EQ(head->outputflag & 0x1C00, 0);
}

} // namespace
