// Life cycle, device answers, strings, the camera-spec table and
// the default answers of a view that overrides nothing.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>

#include "testview.h"

namespace {

// This is a slot number, the position of the property in the view's table, and not its id. Calls
// made as the application makes them use the id 0x100110 for the same property.
const int SLOT_TRIGGERSOURCE = 45;

// The property has the value 1 and the default 2, so the two cannot be mixed up. Opening copies
// the default into the user's last value and leaves the current value alone, which is why the read
// after the second open still gives 1.
TEST(lifecycleTest, OpenExposesCloseDropsAndOpenAgainRebuilds)
{
	testview view;
	view.enable_properties();
	zelo_property *src = view.expose_modes(SLOT_TRIGGERSOURCE, { 1, 2 }, 1);
	src->set_valuedefault(2);
	EXPECT_FALSE(view.is_opened());
	ASSERT_EQ(view.open(nullptr), 1);
	EXPECT_TRUE(view.is_opened());
	EXPECT_EQ(view.get_exposedcount(), 1);
	EXPECT_EQ(src->get_userset_lastvalue(), 2); // the default is the user's last value
	EXPECT_EQ(view.get_updated_frameindex(1), -1);

	ASSERT_EQ(view.close(0), 1);
	EXPECT_FALSE(view.is_opened());
	double v = 0;
	// After close the id is refused as if it had never existed, although the property object is
	// still there. The second open has to find it again without another expose_modes call.
	EXPECT_EQ(view.get_propertyvalue(0x100110, v, 0, 0), ZELOERR_INVALIDPROPERTYID);

	ASSERT_EQ(view.open(nullptr), 1);
	EXPECT_EQ(view.get_propertyvalue(0x100110, v, 0, 0), 1);
	EXPECT_EQ(v, 1);
}

// Message 0xFFB does its work and still returns the unknown-message code, so that code does not
// tell a caller that nothing happened. Message 0x123 gets the same answer.
TEST(lifecycleTest, DispatchResetsUpdatedMarksAndStillAnswersUnknown)
{
	testview view;
	view.enable_properties();
	zelo_property *src = view.expose_modes(SLOT_TRIGGERSOURCE, { 1, 2 }, 1);
	ASSERT_EQ(view.open(nullptr), 1);
	src->set_value(2);
	// Without a mark set beforehand, the check after dispatch would pass even if the message
	// cleared nothing.
	ASSERT_TRUE(src->is_value_updated());

	ZELOMSG msg = {};
	msg.id = 0xFFB;
	EXPECT_EQ(view.dispatch(&msg), ZELOERR_UNKNOWNMSGID);
	EXPECT_FALSE(src->is_value_updated());
	msg.id = 0x123;
	EXPECT_EQ(view.dispatch(&msg), ZELOERR_UNKNOWNMSGID);
}

TEST(lifecycleTest, BackFocusBanksGetTheirTextsWhenWritable)
{
	testview view;
	view.enable_properties();
	// Only slot 5897 is exposed. Its neighbour 5898 stays as it was built and shows that message
	// 0xFFC leaves a property that is not writable alone.
	zelo_property *load = view.expose(5897);
	ASSERT_EQ(view.open(nullptr), 1);

	ZELOMSG msg = {};
	msg.id = 0xFFC;
	EXPECT_EQ(view.dispatch(&msg), 1);
	const PVT *table = load->get_valuetexts();
	ASSERT_NE(table, nullptr);
	// The pointers are compared, so the property has to refer to the shared table itself and not
	// to a copy of it.
	EXPECT_EQ(table, viewbase::_getpvt_backfocuspos());
	// A preference store that answers nothing leaves ten empty bank texts.
	for (int j = 0; j < 10; j++) {
		// A null text marks the end of the table, as entry 10 shows. A bank without a name
		// therefore needs an empty string, because a null there would cut off the banks after it.
		ASSERT_NE(table[j].text, nullptr);
		EXPECT_EQ(table[j].value, j);
		EXPECT_STREQ(table[j].text, "");
	}
	EXPECT_EQ(table[10].text, nullptr);
	EXPECT_EQ(view.base(5898)->get_valuetexts(), PVT_LONGMODE); // not writable: untouched
}

TEST(stringsTest, VersionFormsAndBufferBounds)
{
	testview view;
	// The level is turned into a major number and two digits: 310 gives 3.10. The last digit of
	// the level does not reach the text, since 305 gives 3.00 and not 3.05.
	struct {
		int level;
		const char *text;
	} versions[] = { { 310, "3.10" }, { 400, "4.00" }, { 305, "3.00" } };
	for (const auto &c : versions) {
		view.set_propertyapilevel(c.level);
		char buf[16] = "";
		EXPECT_EQ(view.getstring(ZELO_IDSTR_ZELOAPIVERSION, buf, sizeof buf), 1);
		EXPECT_STREQ(buf, c.text);
	}

	view.set_model("K12345-67AB", "1.06");
	char small[8];
	// The buffer is filled with a marker so that a write past the stated size shows. With size 5,
	// four characters and the terminator take indexes 0 to 4, and index 5 must still hold the
	// marker. Cutting the text still counts as success.
	memset(small, '#', sizeof small);
	EXPECT_EQ(view.getstring(ZELO_IDSTR_MODEL, small, 5), 1);
	EXPECT_STREQ(small, "K123");
	EXPECT_EQ(small[5], '#');

	memset(small, '#', sizeof small);
	// Size 0 also succeeds, but leaves no room even for the terminator, so the first byte must
	// stay untouched.
	EXPECT_EQ(view.getstring(ZELO_IDSTR_MODEL, small, 0), 1);
	EXPECT_EQ(small[0], '#');

	EXPECT_EQ(view.getstring(0x04000100, small, 5), ZELOERR_UNKNOWNSTRID);
	EXPECT_EQ(view.getstring(0x0400010F, small, 5), ZELOERR_UNKNOWNSTRID);
	// The vendor id is known but has no answer in this view, so its code differs from the unknown
	// ids above. The two ids after it succeed with an empty text, so a caller has to look at the
	// text as well as at the code.
	EXPECT_EQ(view.getstring(ZELO_IDSTR_VENDOR, small, 5), ZELOERR_NOTSUPPORT);
	EXPECT_EQ(view.getstring(ZELO_IDSTR_REQUIREDRUNTIMEVERSION, small, 5), 1);
	EXPECT_STREQ(small, "");
	EXPECT_EQ(view.getstring(ZELO_IDSTR_BUS_DETAIL, small, 5), 1);
	EXPECT_STREQ(small, "");
}

TEST(stringsTest, ErrorTextsAreCutToTheBuffer)
{
	testview view;
	char buf[64];
	EXPECT_EQ(view.geterrstring(ZELOERR_INVALIDPROPERTYID, buf, sizeof buf), 1);
	EXPECT_STREQ(buf, "Invalid Property!");
	// Size 8 leaves seven characters and the terminator, which is just the first word of the
	// message.
	EXPECT_EQ(view.geterrstring(ZELOERR_INVALIDPROPERTYID, buf, 8), 1);
	EXPECT_STREQ(buf, "Invalid");
	EXPECT_EQ(view.geterrstring(ZELOERR_NEWRUNTIMEREQUIRED, buf, sizeof buf), 1);
	// The version goes between the two spaces. This view supplies none, so they stand side by
	// side.
	EXPECT_STREQ(buf, "Required runtime version is  or newer!");
}

TEST(cameraspecTest, ModelPatternsAndVersionRules)
{
	// The rows probe the edges of the matching. Version 1.05 is the first to get the longer list
	// of 8, while 1.04 and a missing version both get 7. The suffix in 42U40-A still matches, but
	// one digit fewer (42U4) or one more (42U400) finds no row.
	struct {
		const char *model;
		const char *version;
		const char *name; // display name, "-" for a row without one, null for no row
		int recprops; // entries of the recording list
		uint8_t flags;
	} cases[] = {
		{ "K74866-20UP", "1.06", "-", 8, 0x03 },
		{ "K74866-20UP", "1.05", "-", 8, 0x03 },
		{ "K74866-20UP", "1.04", "-", 7, 0x03 },
		{ "K74866-20UP", nullptr, "-", 7, 0x03 },
		{ "K30910-42U40", nullptr, "-", 7, 0x03 },
		{ "K30910-42U40-A", nullptr, "-", 7, 0x03 },
		{ "K30910-42U4", nullptr, nullptr, 0, 0 },
		{ "K30910-42U400", nullptr, nullptr, 0, 0 },
		{ "K17816-20C", nullptr, "TAVO-Kelto4.0 V3", 7, 0x03 },
		{ "K90584-01", "0.1", "SELVA", 0, 0x20 },
		{ "K30910-34C-01", nullptr, "-", 0, 0x04 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.model);
		testview view;
		view.set_model(c.model, c.version);
		view.initialize_cameraspec_from_modelname();
		// The row is looked up directly as well, because the view alone cannot tell a model
		// without a row from a row without a display name: seriesname is null in both cases.
		const CAMERASPEC *row = get_cameraspec(c.model, c.version);
		if (c.name == nullptr) {
			EXPECT_EQ(row, nullptr);
			EXPECT_EQ(view.seriesname(), nullptr);
			EXPECT_EQ(view.specflags(), 0);
			continue;
		}
		ASSERT_NE(row, nullptr);
		if (strcmp(c.name, "-") == 0)
			EXPECT_EQ(view.seriesname(), nullptr);
		else
			EXPECT_STREQ(view.seriesname(), c.name);
		int n = 0;
		// The list ends at the first 0. A null list and an empty one both count as no entries.
		for (const int32_t *p = view.recproplist(); p != nullptr && *p != 0; p++)
			n++;
		EXPECT_EQ(n, c.recprops);
		EXPECT_EQ(view.specflags(), c.flags);
	}

	// Items: the first item with the key (the item's high half in place)
	// answers, 0 when none.
	struct {
		const char *model;
		int key;
		int value;
	} items[] = {
		{ "K13288-77", 0x20000, 4 }, { "K13288-77", 0x10000, 0 }, { "K13288-77", 2, 0 },
		{ "K13288-77", 1, 0 },       { "K17816-20C", 0x10000, 1 }, { "K17816-20C", 0x20000, 1 },
	};
	// The key is passed with its high half in place: for K13288-77, 0x20000 finds 4 while plain 2
	// finds nothing. Since 0 also means no such item, an item stored with the value 0 would look
	// the same as a missing one.
	for (const auto &i : items) {
		const CAMERASPEC *row = get_cameraspec(i.model, nullptr);
		ASSERT_NE(row, nullptr) << i.model;
		EXPECT_EQ(row->get_specvalue(i.key), i.value) << i.model << " key 0x" << std::hex << i.key;
	}
}

TEST(cameraspecTest, PatternCharacters)
{
	// In K#?-* against K1x-, the # takes the digit 1, the ? takes x, the dash matches itself and
	// the * accepts the empty rest. Kxx- fails because x is no digit. Without a * the whole model
	// has to be used up, so K## refuses both K1 and K123.
	struct {
		const char *pattern, *model;
		int match;
	} cases[] = {
		{ "K#?-*", "K1x-", 1 },
		{ "K#?-*", "Kxx-", 0 },
		{ "K##", "K12", 1 },
		{ "K##", "K12\r", 1 }, // a control character ends the model
		{ "K##", "K123", 0 },
		{ "K##", "K1", 0 },
		{ "*", "", 1 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(viewbase_match_modelpattern(c.pattern, c.model), c.match) << c.pattern << " " << c.model;
}

TEST(defaultsTest, OperationsAnswerTheirStatedCodes)
{
	testview view;
	ZELOBUF_FRAME frame = {};
	GRABAREAUNIT unit = {};
	int i = 0;
	// It starts at 1 so that the check after the loop can tell that get_delayed_frametime really
	// wrote 0.
	double d = 1;
	uint32_t u = 0;
	void *p = nullptr;
	// Each call is wrapped in a lambda so that it runs inside the loop and a failure carries its
	// name. The lambdas capture by reference, so the output variables must be declared before the
	// table and outlive it. The codes differ on purpose between operations, and changing one
	// default breaks its row here.
	const struct {
		const char *name;
		std::function<int()> call;
		int expect;
	} cases[] = {
		{ "buf_lockframe", [&] { return view.buf_lockframe(nullptr, frame); }, ZELOERR_NOTIMPLEMENT },
		{ "buf_copyframe", [&] { return view.buf_copyframe(nullptr, frame); }, ZELOERR_NOTIMPLEMENT },
		{ "bufget_timestamp", [&] { return view.bufget_timestamp(nullptr); }, ZELOERR_NOTIMPLEMENT },
		{ "suspend_capture", [&] { return view.suspend_capture(0); }, ZELOERR_NOTIMPLEMENT },
		{ "copy_bitmap", [&] { return view.copy_bitmap(nullptr, 0, 0, nullptr, nullptr, 0, 0); },
		  ZELOERR_NOTIMPLEMENT },
		{ "lockusermemory", [&] { return view.lockusermemory(nullptr, 0); }, ZELOERR_NOTSUPPORT },
		{ "set_propertytext_w", [&] { return view.set_propertytext_w(0, nullptr, 0); }, ZELOERR_NOTSUPPORT },
		{ "reload_devicebuffer", [&] { return view.reload_devicebuffer(); }, ZELOERR_NOTSUPPORT },
		{ "set_viewoem_mode", [&] { return view.set_viewoem_mode(1); }, ZELOERR_NOTSUPPORT },
		{ "setvalue_frameinterval", [&] { return view.setvalue_frameinterval(1); }, ZELOERR_NOTSUPPORT },
		{ "get_triggernumber_forfirstimage", [&] { return view.get_triggernumber_forfirstimage(i); },
		  ZELOERR_NOTSUPPORT },
		{ "primary_lockdata", [&] { return view.primary_lockdata(nullptr, nullptr, 0); }, ZELOERR_UNREACH },
		{ "copy_lockdata", [&] { return view.copy_lockdata(nullptr, nullptr, 0); }, ZELOERR_UNREACH },
		{ "set_harmonious_parameters", [&] { return view.set_harmonious_parameters(nullptr, 0); },
		  ZELOERR_UNREACH },
		{ "get_grabareaunit", [&] { return view.get_grabareaunit(unit, 1, 1); }, ZELOERR_UNREACH },
		{ "get_recording_src", [&] { return view.get_recording_src(0, p, 0); }, ZELOERR_NOTIMPLEMENT },
		{ "get_recording_marker", [&] { return view.get_recording_marker(0, u); }, ZELOERR_NOTIMPLEMENT },
		{ "setgetparam", [&] { return view.setgetparam(nullptr, 0, 0); }, ZELOERR_UNKNOWNPARAMID },
		{ "getvaluemap", [&] {
			 // These outputs are local to the lambda because no other row needs them. The id is
			 // the trigger source's, but this view never enabled its properties, so it is refused.
			 const void *map = nullptr;
			 int a = 0, b = 0;
			 return view.getvaluemap(0x100110, a, map, b);
		 },
		  ZELOERR_INVALIDPROPERTYID },
		{ "getvalue_localbuffer_auxdata", [&] { return view.getvalue_localbuffer_auxdata(i, i); },
		  ZELOERR_NOTSUPPORT },
		{ "preparecapture", [&] { return view.preparecapture(0, 1); }, 1 },
		{ "check_camera_status", [&] { return view.check_camera_status(); }, 1 },
		{ "get_delayed_frametime", [&] { return view.get_delayed_frametime(d); }, 1 },
		{ "is_support_primaryallocframe", [&] { return view.is_support_primaryallocframe(); }, 0 },
		{ "use_delayedidle", [&] { return view.use_delayedidle(); }, 0 },
		{ "get_idprop_for_idfeaturemode_temperature",
		  [&] { return view.get_idprop_for_idfeaturemode_temperature(); }, 0x200320 },
		{ "is_support_recording", [&] { return view.is_support_recording(); }, 1 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.call(), c.expect) << c.name;
	EXPECT_EQ(d, 0);
}

TEST(defaultsTest, OldInterfaceValueAnswers)
{
	testview view;
	int speed = 0;
	EXPECT_EQ(view.getvalue_scanspeed(speed), 1);
	EXPECT_EQ(speed, 1); // no readout speed property
	view.enable_properties();
	// The range runs from 1 to 3 with the current value 2, so the answer 3 can only come from the
	// upper limit.
	view.expose_range(15, 1, 3, 1, 2);
	EXPECT_EQ(view.getvalue_scanspeedmax(speed), 1);
	EXPECT_EQ(speed, 3);

	// Both start at 7 to show that the call clears them even though it returns 0.
	int h = 7, v = 7;
	EXPECT_EQ(view.getvalue_capability_region_step(h, v), 0);
	EXPECT_EQ(h, 0);
	EXPECT_EQ(v, 0);

	// The larger value goes first: 0 before 4095 is refused, 4095 before 0 is accepted.
	EXPECT_EQ(view.setvalue_lutbitsinputrange(0, 4095), ZELOERR_INVALIDPARAM);
	EXPECT_EQ(view.setvalue_lutbitsinputrange(4095, 0), 1);
	// The first two numbers are equal in both arrays, so the third alone decides: 0 is met and
	// 100000 is not.
	const int anything[3] = { 0, 0, 0 }, future[3] = { 0, 0, 100000 };
	EXPECT_EQ(view.check_zelolimitedversion(anything), 1);
	EXPECT_EQ(view.check_zelolimitedversion(future), 0);
	EXPECT_EQ(view.set_copybuffer_threadcount(-1), ZELOERR_INVALIDVALUE);
	EXPECT_EQ(view.set_copybuffer_threadcount(3), 1);
	EXPECT_EQ(view.get_copybuffer_threadcount(), 3);
}

TEST(defaultsTest, HoldingPriorityKeepsTheTimerOption)
{
	testview view;
	view.m_option = 0x02; // no lost-frame timer
	// The return value is the whole option word. Any holding adds bit 0x04 to the 0x02 already
	// set, giving 0x06, and the class 5 itself does not appear in it. Releasing with 0 clears only
	// 0x04, so the timer option survives.
	EXPECT_EQ(view.hold_priorityclass(5), 0x06);
	EXPECT_TRUE(view.is_holding_priorityclass());
	EXPECT_EQ(view.hold_priorityclass(0), 0x02);
	EXPECT_FALSE(view.is_holding_priorityclass());
	EXPECT_TRUE(view.is_disable_lostframe_timer());
}

TEST(extractTest, RecordsFollowTheKeptRectanglesNotTheCallersPositions)
{
	testview view;
	// Three rectangles, the last two equal: two are kept.
	const int16_t rects[] = { 10, 20, 30, 40, 0, 0, 5, 5, 0, 0, 5, 5 };
	ASSERT_EQ(view.set_rectarray(0, rects, 3), 1);

	int kind = -1, bytes = -1;
	void *data = nullptr;
	ASSERT_EQ(view.get_extractinformation(0, kind, data, bytes), 1);
	EXPECT_EQ(kind, 2);
	// Two records of four 16-bit values make 16 bytes. This is an ASSERT because the memcmp below
	// reads that many bytes from the returned block.
	ASSERT_EQ(bytes, 16);
	const int16_t *records = (const int16_t *)data;
	// Ordered by top: the rectangle at the origin comes first.
	const int16_t expect[] = { 0, 0, 5, 5, 10, 20, 30, 40 };
	EXPECT_EQ(memcmp(records, expect, sizeof expect), 0);
	// The caller owns the returned block. It is freed through the typed pointer, because delete[]
	// on a void pointer is undefined.
	delete[] records;

	ASSERT_EQ(view.set_rectarray(2, rects, 0), 1);
	EXPECT_EQ(view.get_extractinformation(1, kind, data, bytes), 0);
	EXPECT_EQ(kind, 1);
	EXPECT_EQ(bytes, 0);
	// An index that holds nothing gives kind 0, while index 1 above gave kind 1 with 0 bytes. The
	// null check also shows that data no longer holds the block freed earlier.
	EXPECT_EQ(view.get_extractinformation(5, kind, data, bytes), 0);
	EXPECT_EQ(kind, 0);
	EXPECT_EQ(data, nullptr);
}

TEST(extractTest, EncodedFrameStatus)
{
	testview view;
	unsigned char frame[80] = {};
	memcpy(frame, "QVTI", 4);
	// The words are copied in with memcpy, so the byte buffer needs no alignment for 16-bit
	// access. The last one, at offset 72, still fits in the 80 bytes.
	auto put = [&](int offset, uint16_t w) { memcpy(frame + offset, &w, 2); };

	EXPECT_EQ(view.check_qvtformat_errorstatus(frame, 1), 1);
	EXPECT_EQ(view.check_qvtformat_errorstatus(frame, 0), 1);
	put(8, 1);
	put(16, 1);
	put(72, 0x23);
	// With flag 0 the answer carries details: 0x91000000, the word at offset 16 in the upper half
	// (1 gives 0x00010000) and the word at 72 in the lower half (0x23). With flag 1 the same frame
	// gives one fixed code. The cast is needed because the constant does not fit a signed int.
	EXPECT_EQ(view.check_qvtformat_errorstatus(frame, 0), (int)0x91010023);
	EXPECT_EQ(view.check_qvtformat_errorstatus(frame, 1), ZELOERR_IMAGE_ERRORSTATUSEXIST);
	put(16, 0);
	// Once the word at 16 is 0, the 0x23 at offset 72 is no longer reported, although it is still
	// in the frame.
	EXPECT_EQ(view.check_qvtformat_errorstatus(frame, 0), (int)0x91000001);
	frame[0] = 'X';
	EXPECT_EQ(view.check_qvtformat_errorstatus(frame, 1), ZELOERR_IMAGE_UNKNOWNSIGNATURE);
	EXPECT_EQ(view.check_qvtformat_errorstatus(frame, 0), (int)0x91000000);
}

} // namespace
