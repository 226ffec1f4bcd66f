// The processing, contrast and image-information groups of the gen-1 view
// over the simulated camera: corrections switched on and off (CL, CI), the
// shading samples (JS), two-channel stability values (BS), the stacked
// defect table, tap gains (GT) only in their slots, the aligned output's
// binning reset, and the image sizes the geometry gives.
#include "vexorfixture.h"

#include "zeloerr.h"

using namespace vexortest;

namespace {

// As in the other groups, entries of an array property are 16 apart and a channel number sits in
// the low bits, so DARKCALIBSTABLEMAX | 2 is channel 2's id. The unnamed namespace keeps names
// such as BINNING from clashing with the same ones in other test sources.
enum : int {
	SUBTRACT = 0x00380210,
	SUBTRACTIMAGEMEMORY = 0x00380220,
	STORESUBTRACTIMAGE = 0x00380230,
	SHADINGDATAMEMORY = 0x00380320,
	STORESHADINGDATA = 0x00380330,
	SHADINGCALIBMETHOD = 0x00380340,
	SHADINGCALIBTARGET = 0x00380350,
	SHADINGCORRECTION = 0x00380310,
	DARKCALIBSTABLEMAX = 0x00380250,
	SHADINGCALIBSTABLEMIN = 0x00380360,
	SHADINGCALIBSTABLESAMPLES = 0x00380380,
	SHADINGCALIBSTABLEERROR = 0x00380390,
	SHADINGCALIBSAMPLES = 0x00380370,
	DEFECTCORRECTMODE = 0x00470010,
	NUMBEROFDEFECTCORRECT = 0x00470020,
	DEFECTCORRECTHPOS = 0x00471000,
	DEFECTCORRECTMETHOD = 0x00473000,
	OUTPUTDATAOPERATION = 0x00400440,
	TAPCALIBGAIN = 0x00381000,
	BINNING = 0x00401110,
	SENSORMODE = 0x00400210,
	LINEBUNDLEHEIGHT = 0x00400250,
	IMAGEWIDTH = 0x00420210,
	IMAGEHEIGHT = 0x00420220,
	IMAGEROWBYTES = 0x00420230,
	IMAGEFRAMEBYTES = 0x00420240,
};

// The defect table of BP: four entries, positions 1 to 4095.
void offer_bp(viewvexor &view)
{
	view.command.BP->set_supported();
	view.command.BP->support_range(0, 1, 4, 1);
	view.command.BP->support_range(1, 1, 4095, 1);
}

} // namespace

// Follows one view through four writes, and each step starts from the state the previous one left,
// so their order matters. Switching on sends CL with the page held in SUBTRACTIMAGEMEMORY, which
// is why that is put to 3 first. Switching off sends CI, turns the shading correction from 2 to 1
// and clears darkcorrect_flag.
TEST(vexorprocessing, subtract_loads_its_page_and_a_switch_off_starts_one_correction)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->command.CL->support_range(0, 0, 3, 1);
	view->command.CL->support_range(1, 1, 2, 1);
	put(*view, SUBTRACTIMAGEMEMORY, 3);
	writable(*view, SUBTRACT, 1, { 1, 2 });
	put(*view, SHADINGCORRECTION, 2);

	EXPECT_EQ(1, view->set_propertyvalue_alu(prop(*view, SUBTRACT), 0, 2));
	EXPECT_EQ((std::vector<std::string>{ "CL3,1" }), line.camera.texts());
	EXPECT_EQ(2, value(*view, SUBTRACT));
	EXPECT_EQ(1, view->darkcorrect_flag);

	line.camera.clear_transcript();
	EXPECT_EQ(1, view->set_propertyvalue_alu(prop(*view, SUBTRACT), 0, 1));
	EXPECT_EQ((std::vector<std::string>{ "CI" }), line.camera.texts());
	EXPECT_EQ(1, value(*view, SHADINGCORRECTION));
	EXPECT_EQ(1, view->correction_running);
	EXPECT_EQ(0, view->darkcorrect_flag);

	// A second switch-off while the correction runs sends nothing.
	line.camera.clear_transcript();
	// Puts the property back to on without a write, so no CL goes out and correction_running stays
	// set for the next switch-off.
	put(*view, SUBTRACT, 2);
	EXPECT_EQ(1, view->set_propertyvalue_alu(prop(*view, SUBTRACT), 0, 1));
	EXPECT_TRUE(line.camera.texts().empty());
	// The flag absorbs one switch-off and is cleared by it.
	EXPECT_EQ(0, view->correction_running);

	// A refused CL keeps the old value.
	line.camera.set_nak("CL", -1);
	EXPECT_GT(0, view->set_propertyvalue_alu(prop(*view, SUBTRACT), 0, 2));
	EXPECT_EQ(1, value(*view, SUBTRACT));
}

// JS goes out whole, so the stable samples and the error are taken from their own properties and
// have to be set beforehand. The sample count is sent as its exponent: 16 is 2 to the power 4, so
// the third value is 4. Its range of 0 to 8 would reach from 1 to 256 samples.
TEST(vexorprocessing, shading_samples_go_out_as_their_power_of_two)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->command.JS->support_range(0, 1, 100, 1);
	view->command.JS->support_range(1, 1, 100, 1);
	view->command.JS->support_range(2, 0, 8, 1);
	put(*view, SHADINGCALIBSTABLESAMPLES, 10);
	put(*view, SHADINGCALIBSTABLEERROR, 5);
	writable(*view, SHADINGCALIBSAMPLES, 1, { 1, 2, 4, 8, 16 });
	EXPECT_EQ(1, view->set_propertyvalue_alu(prop(*view, SHADINGCALIBSAMPLES), 0, 16));
	EXPECT_EQ("10,5,4", line.camera.setting("JS"));
	EXPECT_EQ(16, value(*view, SHADINGCALIBSAMPLES));
}

TEST(vexorprocessing, a_channel_two_stability_write_keeps_channel_one)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	// Taking BS2 away leaves the four-value form, which is the one that can carry both channels.
	view->command.BS2->clear_supported();
	for (int i = 0; i < 4; i++)
		view->command.BS4->support_range(i, 0, 4095, 1);
	writable(*view, DARKCALIBSTABLEMAX, 100, {});
	prop(*view, DARKCALIBSTABLEMAX)->support_range(0, 4095, 1);
	zelo_property *max = prop(*view, DARKCALIBSTABLEMAX);
	zelo_property *min = prop(*view, SHADINGCALIBSTABLEMIN);
	max->support_channel(2);
	min->support_channel(2);
	put(*view, SHADINGCALIBSTABLEMIN, 0);
	max->set_value(100, 1, 1);
	max->set_value(200, 2, 1);
	min->set_value(10, 1, 1);
	min->set_value(20, 2, 1);
	// The middle argument is the channel, with 0 for the property as a whole. BS takes maximum and
	// minimum of channel 1, then those of channel 2, so the 300 lands in the third place and the
	// other three must be filled from the stored values: "100,10,300,20".
	EXPECT_EQ(1, view->set_propertyvalue_alu(max, 2, 300));
	EXPECT_EQ("100,10,300,20", line.camera.setting("BS"));
	EXPECT_EQ(100, max->get_value(1));
	EXPECT_EQ(300, max->get_value(2));
}

// The check for equal positions belongs to the flush and not to the write. Entries are written one
// at a time, so a table may hold a duplicate for a moment, for example while two positions are
// being swapped; it must be free of them when it is sent.
TEST(vexorprocessing, duplicate_defect_positions_send_nothing)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	offer_bp(*view);
	put(*view, DEFECTCORRECTMODE, 2);
	put(*view, NUMBEROFDEFECTCORRECT, 2);
	put(*view, DEFECTCORRECTMETHOD, 3);
	put(*view, DEFECTCORRECTMETHOD + 16, 3);
	put(*view, DEFECTCORRECTHPOS + 16, 40);
	writable(*view, DEFECTCORRECTHPOS, 0, {});
	prop(*view, DEFECTCORRECTHPOS)->support_range(1, 4095, 1);

	// Writing a position only stacks the defect table.
	EXPECT_EQ(1, view->set_propertyvalue_alu(prop(*view, DEFECTCORRECTHPOS), 0, 40));
	EXPECT_TRUE(line.camera.texts().empty());
	EXPECT_NE(0, view->command.BP->flags2 & XCMD2_STACKED);
	// Both entries stand at 40, so the flush fails before the first BP goes out and the camera is
	// not left with half a table.
	EXPECT_EQ(ZELOERR_WRONGPROPERTYVALUE, view->flush_defectcorrect_stack());
	EXPECT_TRUE(line.camera.texts().empty());

	put(*view, DEFECTCORRECTHPOS, 12);
	// Once the positions differ, the same flush sends both entries. Property entries count from 0
	// but BP counts from 1, so the base id goes out as BP1 and the one 16 above it as BP2.
	EXPECT_EQ(1, view->flush_defectcorrect_stack());
	EXPECT_EQ(1, line.camera.count("BP1,12"));
	EXPECT_EQ(1, line.camera.count("BP2,40"));
}

TEST(vexorcontrast, tap_gains_only_in_their_slots)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->command.GT2->set_supported();
	view->command.GT2->support_range(0, 0, 255, 1);
	view->command.GT2->support_range(1, 0, 4095, 1);
	writable(*view, TAPCALIBGAIN + 16 * 3, 0, {});
	prop(*view, TAPCALIBGAIN + 16 * 3)->support_range(0, 4095, 1);
	// The slot number goes out as it is, counted from 0, unlike the defect entries: the id 16 * 3
	// above the base sends slot 3.
	EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(prop(*view, TAPCALIBGAIN + 16 * 3), 0, 77));
	EXPECT_EQ("3,77", line.camera.setting("GT"));
	// Element 256 is past the slots: the id is another property's.
	zelo_property *past = prop(*view, TAPCALIBGAIN + 16 * 256);
	ASSERT_NE(nullptr, past);
	EXPECT_EQ(ZELOERR_INVALIDPROPERTYID, view->set_propertyvalue_contrastenhance(past, 0, 1));
	// A gain slot the camera does not offer.
	zelo_property *closed = prop(*view, TAPCALIBGAIN + 16 * 9);
	// A closed slot is reported as an invalid id, not with the usual ZELOERR_NOTWRITABLE, so
	// callers that tell the two codes apart must not expect the latter for tap gains.
	closed->remove_attribute(ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(ZELOERR_INVALIDPROPERTYID, view->set_propertyvalue_contrastenhance(closed, 0, 1));
}

// Turning the aligned output on sends BG back to 1,1 if the camera lists factor 2 in its CAI B
// report and does not have the option unit W81845-11. If either condition fails, BG is left alone,
// yet the output mode itself still changes to 2.
TEST(vexorprocessing, aligned_output_resets_factor_two_binning)
{
	struct row {
		const char *name;
		std::string options;
		std::string cai_b;
		const char *bg;
	} rows[] = {
		{ "factor 2, no option unit", "", "1,2", "1,1" },
		{ "option unit W81845-11", "W81845-11", "1,2", "" },
		{ "no factor 2", "", "1", "" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		// The options and the report are given to the camera before the view is opened, so that
		// the view finds them there from the start.
		line.camera.set_options(r.options);
		line.camera.set_report("CAI B", r.cai_b);
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		view->command.BG->support_range(0, 1, 2, 1);
		view->command.BG->support_range(1, 1, 2, 1);
		view->command.BG->set_value2(2, 2);
		prop(*view, BINNING)->set_userset_lastvalue(2, 1);
		writable(*view, OUTPUTDATAOPERATION, 1, { 1, 2 });
		EXPECT_EQ(1, view->set_propertyvalue_alu(prop(*view, OUTPUTDATAOPERATION), 0, 2));
		EXPECT_EQ(r.bg, line.camera.setting("BG"));
		EXPECT_EQ(2, value(*view, OUTPUTDATAOPERATION));
	}
}

// A pixel takes one byte at 8 bits and two above that. At 12 bits, 4096 pixels make a row of 8192
// bytes, and 128 rows make 1048576; at 8 bits, 1024 pixels and 16 rows make 16384. The data type
// changes at the same point, 1 for 8 bits and 2 for 10 and 12.
TEST(vexorimageinfo, sizes_follow_the_grab_area)
{
	struct row {
		const char *name;
		int bits;
		int width, lines;
		int rowbytes, framebytes, datatype;
	} rows[] = {
		{ "12-bit line", 12, 4096, 128, 8192, 1048576, 2 },
		{ "10-bit", 10, 1024, 16, 2048, 32768, 2 },
		{ "8-bit", 8, 1024, 16, 1024, 16384, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line("K52349-501", "frame.width 8192\nframe.height 4096\n");
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		// A minimum and step of 1 let the view take the row's line count as it is, without
		// rounding it to the model's own height steps.
		view->command.vsize_min = view->command.vsize_step = 1;
		view->command.vsize_max = 4096;
		view->command.vsize_default = r.lines;
		view->command.sensor_width = r.width;
		view->command.BG->set_value2(1, 1);
		view->output_bits = r.bits;
		put(*view, OUTPUTDATAOPERATION, 1);
		put(*view, SENSORMODE, 3);
		put(*view, LINEBUNDLEHEIGHT, r.lines);
		view->update_properties_imageinformation(view->command, 1, 1);
		EXPECT_EQ(r.width, value(*view, IMAGEWIDTH));
		EXPECT_EQ(r.lines, value(*view, IMAGEHEIGHT));
		EXPECT_EQ(r.rowbytes, value(*view, IMAGEROWBYTES));
		EXPECT_EQ(r.framebytes, value(*view, IMAGEFRAMEBYTES));
		int datatype = 0;
		view->getvalue_datatype(datatype, 1);
		EXPECT_EQ(r.datatype, datatype);
	}
}

namespace {

// A property as the application sees it after the open's default setup.
struct offered {
	int id;
	bool writable;
	double min, max, def, value;
};

// The ASSERT leaves this helper and not the test that calls it, so one missing property does not
// stop the others from being checked. The trace names the id, as the failing line is the same for
// all of them. Limits and values are compared exactly, which works because they are whole numbers.
void expect_offered(viewvexor &view, const offered &o)
{
	SCOPED_TRACE(testing::Message() << std::hex << o.id);
	zelo_property *p = prop(view, o.id);
	ASSERT_NE(nullptr, p);
	EXPECT_TRUE(p->get_attribute() & ZPROP_ATTR_READABLE);
	EXPECT_EQ(o.writable, (p->get_attribute() & ZPROP_ATTR_WRITABLE) != 0);
	EXPECT_EQ(o.min, p->get_valuemin());
	EXPECT_EQ(o.max, p->get_valuemax());
	EXPECT_EQ(o.def, p->get_valuedefault());
	EXPECT_EQ(o.value, p->get_value(0));
}

} // namespace

TEST(vexorprocessing, the_camera_s_correction_settings_are_offered_from_its_commands)
{
	// K5576-01TC: 128 pixels of 12 bits, the defect command BP (entries 1
	// to 5), two correction pages (FR 2), the shading method 3 in its
	// settings report; the pages, the defect table, the shading method and
	// target and the stability values come from the commands' ranges and
	// defaults, and the writes reach the camera.
	vexorline line("K5576-01TC");
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->update_properties();
	// Two pages give the memories 0 to 1, and 128 pixels give defect positions up to 127. The
	// entry at 16 * 4 is the fifth and last. The defect method has 3 as its single possible value
	// and is therefore readable but not writable.
	const offered rows[] = {
		{ SUBTRACTIMAGEMEMORY, true, 0, 1, 0, 0 },
		{ STORESUBTRACTIMAGE, true, 0, 1, 0, 0 },
		{ SHADINGDATAMEMORY, true, 0, 1, 0, 0 },
		{ STORESHADINGDATA, true, 0, 1, 0, 0 },
		{ DEFECTCORRECTMODE, true, 1, 2, 1, 1 },
		{ NUMBEROFDEFECTCORRECT, true, 1, 5, 1, 1 },
		{ DEFECTCORRECTHPOS, true, 1, 127, 1, 1 },
		{ DEFECTCORRECTHPOS + 16 * 4, true, 1, 127, 1, 1 },
		{ DEFECTCORRECTMETHOD, false, 3, 3, 3, 3 },
		{ SHADINGCALIBMETHOD, true, 1, 3, 3, 2 },
		{ SHADINGCALIBTARGET, true, 1024, 4095, 1024, 1024 },
		{ DARKCALIBSTABLEMAX, true, 32, 4095, 511, 511 },
		{ SHADINGCALIBSTABLEMIN, true, 256, 4095, 512, 512 },
		{ SHADINGCALIBSTABLESAMPLES, true, 0, 100, 10, 10 },
		{ SHADINGCALIBSTABLEERROR, true, 0, 200, 50, 50 },
	};
	for (const offered &o : rows)
		expect_offered(*view, o);
	// The sixth entry is past BP's five, so it is not even readable.
	EXPECT_FALSE(prop(*view, DEFECTCORRECTHPOS + 16 * 5)->get_attribute() & ZPROP_ATTR_READABLE);

	struct write {
		int id;
		double value;
		const char *sent;
	} writes[] = {
		{ STORESUBTRACTIMAGE, 1, "CS1,1" },
		{ DARKCALIBSTABLEMAX, 600, "BS600,512" },
		{ SHADINGCALIBSTABLEERROR, 20, "JS10,20,5" },
		{ SHADINGCALIBMETHOD, 3, "CM1024" }, // USE TARGET sends the target
		{ SHADINGCALIBTARGET, 2000, "CM2000" },
	};
	// The rows share one view and build on each other, so the target is written with method 3
	// already chosen by the row before it. Commands that carry several values fill the rest from
	// the current settings: the new error goes out as "JS10,20,5", with 10 stable samples from the
	// defaults.
	for (const write &w : writes) {
		SCOPED_TRACE(w.sent);
		// Cleared before the update and not after it, so the exact comparison below also shows
		// that update_properties() sends no text of its own.
		line.camera.clear_transcript();
		view->update_properties();
		EXPECT_EQ(1, view->set_propertyvalue(w.id, w.value, 0, 0));
		EXPECT_EQ((std::vector<std::string>{ w.sent }), line.camera.texts());
	}
	// The defect table goes out with the next flush.
	view->update_properties();
	ASSERT_EQ(1, view->set_propertyvalue(DEFECTCORRECTMODE, 2, 0, 0));
	ASSERT_EQ(1, view->set_propertyvalue(DEFECTCORRECTHPOS, 12, 0, 0));
	// Drops what the two writes may have sent, so the count below sees the flush alone.
	line.camera.clear_transcript();
	EXPECT_EQ(1, view->flush_defectcorrect_stack());
	EXPECT_EQ(1, line.camera.count("BP1,12"));
}

TEST(vexorprocessing, two_channel_stability_values_keep_each_channel)
{
	// K77048-01: the 4-value BS carries both intensities for two energy
	// channels; writing channel 2's maximum keeps channel 1's values.
	vexorline line("K77048-01");
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->update_properties();
	expect_offered(*view, { DARKCALIBSTABLEMAX, true, 32, 4095, 511, 511 });
	expect_offered(*view, { SHADINGCALIBSTABLEMIN, true, 256, 4095, 512, 512 });
	for (int c = 1; c <= 2; c++) {
		EXPECT_EQ(511, value(*view, DARKCALIBSTABLEMAX, c)) << c;
		EXPECT_EQ(512, value(*view, SHADINGCALIBSTABLEMIN, c)) << c;
	}
	// Here the channel is part of the id and the channel argument is 0, the form an application
	// uses. The maximum of channel 2 is the third of the four BS values.
	EXPECT_EQ(1, view->set_propertyvalue(DARKCALIBSTABLEMAX | 2, 600, 0, 0));
	EXPECT_EQ("511,512,600,512", line.camera.setting("BS"));
	// The update runs between the two writes on purpose: it must not put channel 2's 600 back to
	// the default of 511, or the next BS would undo the first write.
	view->update_properties();
	EXPECT_EQ(1, view->set_propertyvalue(SHADINGCALIBSTABLEMIN | 1, 300, 0, 0));
	EXPECT_EQ("511,300,600,512", line.camera.setting("BS"));
	EXPECT_EQ(511, value(*view, DARKCALIBSTABLEMAX, 1));
	EXPECT_EQ(600, value(*view, DARKCALIBSTABLEMAX, 2));
}

TEST(vexorprocessing, only_the_counted_defect_entries_take_effect)
{
	// Four entries in the defect table (BP's first value up to 4): with the
	// correction on, the entries below NUMBER OF DEFECT CORRECT take effect
	// and the unused ones after them do not; with it off, none.
	struct row {
		// With mode 2 the number of effective entries equals the count, including the full table
		// of 4; mode 1 gives 0 whatever the count is.
		int mode, count, effective;
	} rows[] = { { 2, 1, 1 }, { 2, 2, 2 }, { 2, 3, 3 }, { 2, 4, 4 }, { 1, 2, 0 } };
	for (const row &r : rows) {
		SCOPED_TRACE(testing::Message() << "mode " << r.mode << ", count " << r.count);
		vexorline line;
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		offer_bp(*view);
		put(*view, DEFECTCORRECTMODE, r.mode);
		put(*view, NUMBEROFDEFECTCORRECT, r.count);
		ASSERT_EQ(1, view->update_properties_alu(view->command, 0, 1));
		for (int i = 0; i < 4; i++) {
			for (int id : { DEFECTCORRECTHPOS, DEFECTCORRECTMETHOD }) {
				zelo_property *p = prop(*view, id + 16 * i);
				ASSERT_NE(nullptr, p);
				// Entries count from 0, so a count of 2 makes entries 0 and 1 effective and leaves
				// 2 and 3 without effect. Position and method of an entry have to agree, which is
				// why both are checked.
				EXPECT_EQ(i < r.effective, (p->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0)
					<< std::hex << id << " entry " << std::dec << i;
			}
		}
	}
}

TEST(vexorprocessing, the_five_stability_values_are_alike_while_capturing)
{
	// The dark and shading stability values (BS, JS) all take their
	// command's attributes: none is closed to writes while a capture runs.
	for (const char *model : { "K90950-511", "K77048-01" }) {
		SCOPED_TRACE(model);
		vexorline line(model);
		std::unique_ptr<viewvexor> view = opened(line);
		ASSERT_NE(nullptr, view);
		view->update_properties();
		for (int id : { DARKCALIBSTABLEMAX, SHADINGCALIBSTABLEMIN, SHADINGCALIBSTABLESAMPLES, SHADINGCALIBSTABLEERROR,
				SHADINGCALIBSAMPLES }) {
			zelo_property *p = prop(*view, id);
			ASSERT_NE(nullptr, p);
			const uint32_t a = p->get_attribute();
			EXPECT_EQ(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE, a & (ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE))
				<< std::hex << id;
			// Both access bits must be set together, so the mask is compared with the full pair;
			// testing for a nonzero result would pass with one of them. Other attribute bits are
			// free to differ between the five.
			EXPECT_EQ(ZPROP_ATTR_ACCESSBUSY | ZPROP_ATTR_ACCESSREADY,
				  a & (ZPROP_ATTR_ACCESSBUSY | ZPROP_ATTR_ACCESSREADY))
				<< std::hex << id;
		}
	}
}
