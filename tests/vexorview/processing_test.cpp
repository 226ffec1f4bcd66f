// The processing, contrast and image-information groups of the gen-1 view
// over the simulated camera: corrections switched on and off (CL, CI), the
// shading samples (JS), two-channel stability values (BS), the stacked
// defect table, tap gains (GT) only in their slots, the aligned output's
// binning reset, and the image sizes the geometry gives.
#include "vexorfixture.h"

#include "zeloerr.h"

using namespace vexortest;

namespace {

enum : int {
	SUBTRACT = 0x00380210,
	SUBTRACTIMAGEMEMORY = 0x00380220,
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

} // namespace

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
	put(*view, SUBTRACT, 2);
	EXPECT_EQ(1, view->set_propertyvalue_alu(prop(*view, SUBTRACT), 0, 1));
	EXPECT_TRUE(line.camera.texts().empty());
	EXPECT_EQ(0, view->correction_running);

	// A refused CL keeps the old value.
	line.camera.set_nak("CL", -1);
	EXPECT_GT(0, view->set_propertyvalue_alu(prop(*view, SUBTRACT), 0, 2));
	EXPECT_EQ(1, value(*view, SUBTRACT));
}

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
	EXPECT_EQ(1, view->set_propertyvalue_alu(max, 2, 300));
	EXPECT_EQ("100,10,300,20", line.camera.setting("BS"));
	EXPECT_EQ(100, max->get_value(1));
	EXPECT_EQ(300, max->get_value(2));
}

TEST(vexorprocessing, duplicate_defect_positions_send_nothing)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = opened(line);
	ASSERT_NE(nullptr, view);
	view->command.BP->set_supported();
	view->command.BP->support_range(0, 1, 4, 1);
	view->command.BP->support_range(1, 1, 4095, 1);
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
	EXPECT_EQ(ZELOERR_WRONGPROPERTYVALUE, view->flush_defectcorrect_stack());
	EXPECT_TRUE(line.camera.texts().empty());

	put(*view, DEFECTCORRECTHPOS, 12);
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
	EXPECT_EQ(1, view->set_propertyvalue_contrastenhance(prop(*view, TAPCALIBGAIN + 16 * 3), 0, 77));
	EXPECT_EQ("3,77", line.camera.setting("GT"));
	// Element 256 is past the slots: the id is another property's.
	zelo_property *past = prop(*view, TAPCALIBGAIN + 16 * 256);
	ASSERT_NE(nullptr, past);
	EXPECT_EQ(ZELOERR_INVALIDPROPERTYID, view->set_propertyvalue_contrastenhance(past, 0, 1));
	// A gain slot the camera does not offer.
	zelo_property *closed = prop(*view, TAPCALIBGAIN + 16 * 9);
	closed->remove_attribute(ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(ZELOERR_INVALIDPROPERTYID, view->set_propertyvalue_contrastenhance(closed, 0, 1));
}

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
