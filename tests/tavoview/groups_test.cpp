// The TAVO view's ALU hooks, background and shading calibration hooks,
// high-contrast emulation, data reduction and system group over the
// simulated camera: the texts each write sends and in
// which order, what a refusal leaves behind, and what the grabber's copy
// step, channel distribution and CC2 line are told.
#include "tavoview.h"

#include "property.h"
#include "zeloerr.h"

using tavotest::camera;

enum { RESTORE_BOTH = 0x3 };

namespace {

// The simulated grabber, recording the copy step's clip and filter and the
// channel distribution.
struct alugrabber : tavotest::testgrabber
{
	using testgrabber::testgrabber;
	std::vector<int> clip;
	const double *kernel = nullptr;
	int kernelsize[2] = { -1, -1 };
	int clip_result = 1;
	std::vector<int> distribution;
	int set_capture_copyprocess_valueclip(int a0, int a1, int a2, int a3, int a4) override
	{
		clip = { a0, a1, a2, a3, a4 };
		return clip_result;
	}
	int set_capture_copyprocess_filterinfo(double *k, int w, int h) override
	{
		kernel = k;
		kernelsize[0] = w;
		kernelsize[1] = h;
		return 1;
	}
	int use_channeldistribution(int use) override
	{
		distribution.push_back(use);
		return distribution_result;
	}
	int distribution_result = 1;
	int alive = -1;		// get_systemalive's answer; negative: not supported
	int get_systemalive(int &value) override
	{
		if (alive < 0)
			return ZELOERR_NOTSUPPORT;
		value = alive;
		return 1;
	}
};

// A view whose busy state and view count the test chooses.
struct aluview : tavotest::probeview
{
	int multiview = 0;
	int is_onecamera_multiview_mode() override { return multiview; }
	void primarybuffers(uint32_t flags, int count, uint32_t grabspec2)
	{
		capture_flags = flags;
		primarybuffer_count = count;
		m_grabspec.word[2] = grabspec2;
	}
	// The corrections a calibration switched off, to be switched back.
	void probe_restore(uint32_t bits) { m_cap.restore.store(bits); }
	// A refresh as the first one after opening makes it.
	int refresh_system()
	{
		m_opening = 1;
		const int r = update_properties_system(get_tavocmd(), 1, 1);
		m_opening = 0;
		return r;
	}
};

// A K4199-95-12HR whose ALU commands the test gives; the simulated camera
// echoes every set of them.
struct alucamera : camera
{
	aluview *view = nullptr;
	std::unique_ptr<viewtavo> owner;
	alugrabber *grab = nullptr;

	explicit alucamera(const std::function<void(viewtavo &)> &prepare = nullptr) : camera("K4199-95-12HR")
	{
		grab = new alugrabber(settings.get(), 0, tree.etc() + "modules/");
		grabber.reset(grab);
		sim().set_baud(9600);
		for (const char *line : { "value IPR F", "value REC F", "value BGC O", "value SHC O", "value SMD N",
					  "value ACN 5", "value LUT F", "value PEC F", "value PCL S", "value DXO F",
					  "value DCO F", "value AVN 2", "value RCN 2", "value IFN 2", "value DMX 0" })
			sim().add_line(line);
		sim().add_line("value UNQ 50 0,0,64,64");
		view = new aluview;
		owner = make("K4199-95-12HR", "1.03.60", 0, prepare, view);
		EXPECT_TRUE(owner != nullptr);
		sim().clear_transcript();
	}

	TAVO_COMMAND &t() { return view->get_tavocmd(); }

	// A property the test reads and writes: readable, writable, offering
	// `values`, holding `value`, with `last` as the user's last value.
	zelo_property *prop(int id, double value, std::vector<int> values = { 1, 2 }, double last = -1)
	{
		return tavotest::offer_modes(*view, id, value, values, last);
	}
};

TEST(tavoalu, interframe_letters_reach_ipr_or_rec)
{
	struct row {
		const char *name;
		bool ipr;		// IPR settable (else only REC)
		int model;		// camera model code (0: the file's)
		char letter;
		unsigned on;
		int result;
		std::vector<std::string> texts;
	} rows[] = {
		{ "averaging on", true, 0, 'A', 1, 1, { "IPR A" } },
		{ "recursive off", true, 0, 'R', 0, 1, {} },	// IPR already holds 'F'
		{ "REC recursive", false, 0, 'R', 1, 1, { "REC O" } },
		{ "REC spot noise", false, 0, 'S', 1, 1, { "REC S" } },
		{ "REC averaging", false, 0, 'A', 1, ZELOERR_UNREACH, {} },
		{ "host spot noise", true, 108, 'S', 1, 1, {} },
		{ "host averaging", true, 108, 'A', 1, ZELOERR_NOTSUPPORT, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		alucamera::letters(c.t().REC, "OFS", 'F');
		if (r.ipr)
			alucamera::letters(c.t().IPR, "AFRSI", 'F');
		if (r.model != 0)
			c.t().cameramodel = r.model;
		EXPECT_EQ(c.view->set_value_tavo_ipr(r.letter, r.on), r.result);
		EXPECT_EQ(c.sim().texts(), r.texts);
	}
}

TEST(tavoalu, an_inhibited_ipr_holds_its_inhibit_letter_and_keeps_the_wanted_one)
{
	alucamera c;
	ASSERT_TRUE(c.owner);
	cmd_char &ipr = c.t().IPR;
	alucamera::letters(ipr, "AFRSI", 'R');
	ipr.set_inhibit(1);
	ipr.set_inhibitvalue('F');
	EXPECT_EQ(c.view->set_value_tavo_ipr('A', 1), 4);
	EXPECT_EQ(c.view->set_value_tavo_ipr('A', 1), 4);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "IPR F" }));
	EXPECT_EQ(ipr.get_stackvalue(), 'A');
	EXPECT_TRUE(ipr.is_pending());
	// A refused inhibit letter is returned and nothing is kept.
	alucamera d;
	ASSERT_TRUE(d.owner);
	alucamera::letters(d.t().IPR, "AFRSI", 'R');
	d.t().IPR.set_inhibit(1);
	d.t().IPR.set_inhibitvalue('F');
	d.sim().add_script("IPR F", "E1|E1|E1|E1|E1");
	EXPECT_LT(d.view->set_value_tavo_ipr('A', 1), 0);
	EXPECT_FALSE(d.t().IPR.is_pending());
}

TEST(tavoalu, accumulation_cameras_switch_ipr_around_calibration)
{
	struct row {
		const char *name;
		int from, to;
		char smd, ipr;
		const char *failing;	// a text the camera refuses
		std::vector<std::string> texts;
		int32_t state;
	} rows[] = {
		{ "back to normal", 2, 1, 'S', 'F', nullptr, { "SMD N", "ACN 0", "BGC F", "SHC F", "IPR I" }, 0x10000001 },
		{ "a refusal ends the chain", 2, 1, 'S', 'F', "ACN 0", { "SMD N", "ACN 0" }, 0x10000001 },
		{ "into dark", 1, 2, 'N', 'I', nullptr, { "IPR F", "BGC O" }, 0x20000001 },
		{ "into shading", 1, 3, 'N', 'I', nullptr, { "IPR F", "BGC O" }, 0x40000001 },
		{ "normal again", 1, 1, 'N', 'I', nullptr, {}, 0x10000001 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.alu_type = 7;
		alucamera::letters(t.IPR, "AFRSI", r.ipr);
		alucamera::letters(t.SMD, "NSA", r.smd);
		// Accumulating cameras run with their corrections off.
		alucamera::letters(t.BGC, "OF", r.to == 1 ? 'O' : 'F');
		alucamera::letters(t.SHC, "OF", r.to == 1 ? 'O' : 'F');
		t.AMD.support("NE");
		t.AMD.set_value('N');
		camera::ranged(t.SPX, 1, 4, 1);
		camera::ranged(t.ACN, 0, 100, 5);
		c.prop(ZELO_IDPROP_CAPTUREMODE, r.from, { 1, 2, 3 });
		c.prop(ZELO_IDPROP_IMAGEOPMODE, 1, { 1, 2, 6 }, 6);
		c.prop(ZELO_IDPROP_SUBTRACT, 2);
		c.prop(ZELO_IDPROP_SHADINGCORRECTION, 1);
		if (r.failing != nullptr)
			c.sim().add_script(r.failing, "E1|E1|E1|E1|E1");
		c.view->clear_groupupdate(0xFFFFFFFF);
		EXPECT_EQ(c.view->set_propertyvalue_alu_capturemode(r.to), 1);
		std::vector<std::string> sent = c.sim().texts();
		sent.erase(std::unique(sent.begin(), sent.end()), sent.end());	// retries of a refusal
		EXPECT_EQ(sent, r.texts);
		EXPECT_EQ(c.view->get_calibration_state(), r.state);
		EXPECT_TRUE(c.view->get_groupupdate(0) & TAVOGROUP_SYNCHRONOUSTIMING);
	}
}

TEST(tavoalu, imageop_mode_on_an_accumulation_camera)
{
	alucamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.alu_type = 7;
	alucamera::letters(t.IPR, "AFRSI", 'I');
	alucamera::letters(t.SMD, "NSA", 'N');
	alucamera::letters(t.BGC, "OF", 'O');
	alucamera::letters(t.SHC, "OF", 'O');
	camera::ranged(t.ACN, 0, 100, 5);
	c.prop(ZELO_IDPROP_TRIGGERSOURCE, 1, { 1, 2, 3 });
	c.prop(ZELO_IDPROP_BINNING, 1, { 1, 2 });
	c.prop(ZELO_IDPROP_CAPTUREMODE, 1, { 1, 2, 3 });
	c.prop(ZELO_IDPROP_SUBTRACT, 2);
	c.prop(ZELO_IDPROP_SHADINGCORRECTION, 1);
	zelo_property *mode = c.prop(ZELO_IDPROP_IMAGEOPMODE, 6, { 1, 2, 6 });
	c.view->clear_groupupdate(0xFFFFFFFF);
	EXPECT_EQ(c.view->set_propertyvalue_alu_imageop_mode(2), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "ACN 0", "BGC F", "SHC F", "IPR F", "BGC O" }));
	EXPECT_EQ(mode->get_value(0), 2);
	EXPECT_EQ(c.view->get_groupupdate(0) & 0x21000u, 0x21000u);

	// A refused IPR is returned and the mode stays.
	c.sim().clear_transcript();
	c.sim().add_script("IPR I", "E1|E1|E1|E1|E1");
	EXPECT_LT(c.view->set_propertyvalue_alu_imageop_mode(6), 0);
	EXPECT_EQ(mode->get_value(0), 2);
}

TEST(tavoalu, imageop_support_and_value_follow_the_letters)
{
	struct row {
		int alutype;
		const char *ipr, *rec, *bgc, *shc;	// offered letters; null: not supported
		char iprholds;
		int bits, supported, value;
	} rows[] = {
		{ 17, "AR", nullptr, nullptr, nullptr, 'F', 0x8, 1, 1 },
		{ 0, "ARSF", nullptr, "OF", "OF", 'R', 0x3E, 1, 4 },
		{ 0, "AF", nullptr, nullptr, nullptr, 'A', 0x2, 1, 2 },
		{ 0, nullptr, "OF", nullptr, "F", 0, 0x4, 1, 1 },
		{ 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, -1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.bits);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.alu_type = r.alutype;
		cmd_char *cmds[] = { &t.IPR, &t.REC, &t.BGC, &t.SHC };
		const char *offered[] = { r.ipr, r.rec, r.bgc, r.shc };
		for (int i = 0; i < 4; i++) {
			cmds[i]->set_support(0);
			if (offered[i] != nullptr)
				alucamera::letters(*cmds[i], offered[i], i == 0 ? r.iprholds : 'F');
		}
		int bits = -1, value = -1;
		EXPECT_EQ(c.view->get_support_imageop(bits), r.supported);
		EXPECT_EQ(bits, r.bits);
		EXPECT_EQ(c.view->get_value_imageop(value) != 0, r.value >= 0);
		if (r.value >= 0) {
			EXPECT_EQ(value, r.value);
		}
	}
}

TEST(tavoalu, lookup_table_and_analysis_region_writes)
{
	struct row {
		const char *name;
		int id, value;
		int busy;
		const char *refused;	// a text the camera refuses
		int result;
		std::vector<std::string> texts;
		int kept;		// the value the property holds after
	} rows[] = {
		{ "LUT page", ZELO_IDPROP_INTENSITYLUTMODE, 2, 0, nullptr, 1, { "LUT O" }, 2 },
		{ "LUT refused", ZELO_IDPROP_INTENSITYLUTMODE, 2, 0, "LUT O", -1, { "LUT O" }, 1 },
		{ "LUT busy", ZELO_IDPROP_INTENSITYLUTMODE, 2, 1, nullptr, ZELOERR_BUSY, {}, 1 },
		{ "white clip", ZELO_IDPROP_INTENSITYLUTWHITECLIP, 2, 0, nullptr, 1, {}, 2 },
		{ "region", ZELO_IDPROP_ANALYSISREGIONHSIZE, 2, 0, nullptr, 1, { "UNQ 50,0,0,2,1" }, 2 },
		// Beyond what UNQ 50 takes: the camera is not told.
		{ "region too wide", ZELO_IDPROP_ANALYSISREGIONHSIZE, 4000, 0, nullptr, 1, {}, 4000 },
		// A refused region leaves the property as the camera has it.
		{ "region refused", ZELO_IDPROP_ANALYSISREGIONHSIZE, 2, 0, "UNQ 50,0,0,2,1", -1, { "UNQ 50,0,0,2,1" }, 1 },
		{ "region busy", ZELO_IDPROP_ANALYSISREGIONVPOS, 2, 1, nullptr, ZELOERR_BUSY, {}, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		alucamera::letters(c.t().LUT, "OF", 'F');
		cmd_long4 &unq = c.t().UNQ_50;
		for (int i = 0; i < 4; i++)
			unq.support_range(i, i < 2 ? 0 : 1, 2048, 1, 1);
		unq.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
		c.prop(ZELO_IDPROP_INTENSITYLUTMODE, 1, { 1, 2 });
		c.prop(ZELO_IDPROP_INTENSITYLUTWHITECLIP, 1, { 1, 2 });
		for (int id : { ZELO_IDPROP_ANALYSISREGIONHPOS, ZELO_IDPROP_ANALYSISREGIONVPOS })
			c.prop(id, 0, { 0, 1, 2 });
		for (int id : { ZELO_IDPROP_ANALYSISREGIONHSIZE, ZELO_IDPROP_ANALYSISREGIONVSIZE })
			c.prop(id, 1, { 1, 2, 4000 });
		if (r.refused != nullptr)
			c.sim().add_script(r.refused, "E1|E1|E1|E1|E1");
		c.view->busy = r.busy;
		zelo_property *p = c.view->get_work_property(r.id);
		const int result = r.id == ZELO_IDPROP_ANALYSISREGIONHSIZE || r.id == ZELO_IDPROP_ANALYSISREGIONVPOS
					   ? c.view->set_propertyvalue_alu_analysisregion(p, r.value)
					   : c.view->set_propertyvalue_alu_intensitylut(p, r.value);
		if (r.result == -1)
			EXPECT_LT(result, 0);
		else
			EXPECT_EQ(result, r.result);
		std::vector<std::string> sent = c.sim().texts();
		sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
		EXPECT_EQ(sent, r.texts);
		EXPECT_EQ(p->get_value(0), r.kept);
	}
}

TEST(tavoalu, defect_and_hot_pixel_correction)
{
	struct row {
		int option;	// the host corrects defects
		int defect, hotpixel;
		std::vector<std::string> texts;
	} rows[] = {
		{ 0, 2, 3, { "PEC O", "PCL A" } },
		{ 0, 3, 2, { "PEC D", "PCL M" } },
		{ 1, 2, 1, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.defect);
		alucamera c;
		ASSERT_TRUE(c.owner);
		const_cast<CAMERA_REGPARAM *>(c.view->get_regparam())->option_k60487 = r.option;
		alucamera::letters(c.t().PEC, "FODN", 'F');
		alucamera::letters(c.t().PCL, "SMA", 'S');
		c.prop(ZELO_IDPROP_DEFECTCORRECTMODE, 1, { 1, 2, 3, 4 });
		c.prop(ZELO_IDPROP_HOTPIXELCORRECTLEVEL, 1, { 1, 2, 3 });
		EXPECT_EQ(c.view->set_propertyvalue_alu_defectcorrect_mode(r.defect), 1);
		if (!r.option) {
			EXPECT_EQ(c.view->set_propertyvalue_alu_hotpixelcorrect_level(r.hotpixel), 1);
		}
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_DEFECTCORRECTMODE)->get_value(0), r.defect);
	}
	// With the host correcting, its defect switch follows the mode.
	alucamera c;
	ASSERT_TRUE(c.owner);
	const_cast<CAMERA_REGPARAM *>(c.view->get_regparam())->option_k60487 = 1;
	c.t().host_cmos_correction = 1;
	c.prop(ZELO_IDPROP_DEFECTCORRECTMODE, 1, { 1, 2 });
	EXPECT_EQ(c.view->is_need_cmos_correct(), 0);
	c.view->set_propertyvalue_alu_defectcorrect_mode(2);
	EXPECT_EQ(c.view->is_need_cmos_correct(), 1);
	c.view->set_propertyvalue_alu_defectcorrect_mode(1);
	EXPECT_EQ(c.view->is_need_cmos_correct(), 0);
	EXPECT_TRUE(c.sim().texts().empty());
}

TEST(tavoalu, averaging_counts_and_channel_distribution)
{
	alucamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	t.RCN.support_range(1, 16, 1, 2);
	t.RCN.set_value(2);
	// AVN not writable: nothing sent, accepted.
	t.AVN.set_support(COMMAND_SUPPORT_READABLE);
	t.AVN.set_value(2);
	EXPECT_EQ(c.view->set_propvalue_tavo_avn(4), 1);
	EXPECT_EQ(c.view->set_propvalue_tavo_rcn(4), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ "RCN 4" }));
	int v = 0;
	EXPECT_EQ(c.view->get_propvalue_tavo_rcn(v), 1);
	EXPECT_EQ(v, 4);

	struct row {
		int target, subarray, hsize;
		int use;
	} rows[] = {
		{ 1, 1, 1280, 0 },
		{ 2, 1, 640, 1 },
		{ 2, 2, 1280, 1 },
		{ 2, 2, 640, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.hsize);
		c.prop(ZELO_IDPROP_ATTACHBUFFERTARGET, r.target, { 1, 2 });
		c.prop(ZELO_IDPROP_SUBARRAYMODE, r.subarray, { 1, 2 });
		zelo_property *h = c.prop(ZELO_IDPROP_SUBARRAYHSIZE, r.hsize, {});
		h->support_range(8, 1280, 8);
		h->set_value(r.hsize);
		c.grab->distribution.clear();
		c.view->clear_groupupdate(0xFFFFFFFF);
		EXPECT_EQ(c.view->update_channeldistribution(), 1);
		EXPECT_EQ(c.grab->distribution, std::vector<int>({ r.use }));
		EXPECT_TRUE(c.view->get_groupupdate(0) & TAVOGROUP_SYSTEM);
		EXPECT_FALSE(c.view->get_groupupdate(1) & TAVOGROUP_SYSTEM);
	}
}

// The high-contrast emulation: what the grabber's copy step gets per mode.
TEST(tavohighcontrast, modes_hand_the_clip_and_kernel_to_the_grabber)
{
	struct row {
		int filtertype, mode, binning;
		std::vector<int> clip;
		int kernelsize;
		double centre;	// the kernel's middle weight
		double corner;
	} rows[] = {
		{ 0, 3, 2, { 1, 400, 0, 2, 1 }, 5, 1.0, 0.08 },
		{ 256, 2, 1, { 1, 100, 0, 2, 1 }, 3, 1.0, 0.25 },
		{ 2, 3, 1, { 1, 100, 0, 2, 1 }, 5, 1, 1 },
		{ 0, 1, 1, { 1, 100, 0, 2, 1 }, 0, 0, 0 },
		{ 0, 4, 2, { 1, 400, 0, 2, 1 }, 0, 0, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.mode * 1000 + r.filtertype);
		alucamera c([&](viewtavo &v) {
			v.get_tavocmd().highcontrast_level = 100;
		});
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.splitviewflags |= 0x80;
		t.highcontrast_filtertype = r.filtertype;
		t.highcontrast_level = 100;
		c.view->init_emulation_filter();
		EXPECT_EQ(t.highcontrast_filtertype, r.filtertype == 256 ? 0 : r.filtertype);
		c.prop(ZELO_IDPROP_BINNING, r.binning, { 1, 2 });
		zelo_property *p = c.prop(ZELO_IDPROP_HIGHCONTRASTMODE, 0, { 0, 1, 2, 3, 4 });
		EXPECT_EQ(c.view->set_propertyvalue_alu_highcontrastmode(r.mode), 1);
		EXPECT_EQ(p->get_value(0), r.mode);
		EXPECT_EQ(c.grab->clip, r.clip);
		EXPECT_EQ(c.grab->kernelsize[0], r.kernelsize);
		EXPECT_EQ(c.grab->kernelsize[1], r.kernelsize);
		if (r.kernelsize == 0) {
			EXPECT_EQ(c.grab->kernel, nullptr);
		} else {
			ASSERT_NE(c.grab->kernel, nullptr);
			const int n = r.kernelsize;
			EXPECT_EQ(c.grab->kernel[n * n / 2], r.centre);
			EXPECT_EQ(c.grab->kernel[0], r.corner);
		}
		// Off: no clip, no kernel.
		EXPECT_EQ(c.view->set_propertyvalue_alu_highcontrastmode(0), 1);
		EXPECT_EQ(c.grab->clip[0], 0);
		EXPECT_EQ(c.grab->kernel, nullptr);
	}
}

TEST(tavohighcontrast, the_K30910_22C_chooses_its_kernels_at_open)
{
	// The camera setting "emulate.highcontrastmode" on a K30910-22C: the
	// opening offers HIGH CONTRAST MODE and chooses the kernels of the
	// filter type (256 is smoothing and reads back as 0), and a write of
	// the mode through the ALU group hands the copy step its clip (the
	// setup's level of 100 at binning 1) and kernel.
	struct row {
		int filtertype, mode;
		int kernelsize;
		double corner;	// the kernel's first weight
	} rows[] = {
		{ 256, 2, 3, 0.25 },
		{ 256, 3, 5, 0.08 },
		{ 2, 2, 3, 1 },
		{ 2, 3, 5, 1 },
		{ 0, 1, 0, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.filtertype * 10 + r.mode);
		camera c("K30910-22C-32", "frame.width 2048\nframe.height 2048\n");
		alugrabber *grab = new alugrabber(c.settings.get(), 0, c.tree.etc() + "modules/");
		c.grabber.reset(grab);
		c.regparam.emulate_highcontrastmode = 1;
		c.regparam.emulate_highcontrastmode_filtertype = r.filtertype;
		std::unique_ptr<viewtavo> view = c.make("K30910-22C", "3.2");
		ASSERT_TRUE(view);
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		EXPECT_EQ(view->get_tavocmd().highcontrast_filtertype, r.filtertype == 256 ? 0 : r.filtertype);
		zelo_property *p = view->get_work_property(ZELO_IDPROP_HIGHCONTRASTMODE);
		ASSERT_NE(p, nullptr);
		ASSERT_TRUE(p->get_attribute() & ZPROP_ATTR_WRITABLE);
		ASSERT_TRUE(p->is_support(r.mode));
		EXPECT_EQ(view->set_propertyvalue_alu(p, r.mode), 1);
		EXPECT_EQ(p->get_value(0), r.mode);
		EXPECT_EQ(grab->clip, std::vector<int>({ 1, 100, 0, 2, 1 }));
		EXPECT_EQ(grab->kernelsize[0], r.kernelsize);
		EXPECT_EQ(grab->kernelsize[1], r.kernelsize);
		if (r.kernelsize == 0) {
			EXPECT_EQ(grab->kernel, nullptr);
		} else {
			ASSERT_NE(grab->kernel, nullptr);
			EXPECT_EQ(grab->kernel[0], r.corner);
			EXPECT_EQ(grab->kernel[r.kernelsize * r.kernelsize / 2], 1.0);
		}
	}
}

TEST(tavohighcontrast, without_the_option_or_with_a_refusal)
{
	alucamera c;
	ASSERT_TRUE(c.owner);
	zelo_property *p = c.prop(ZELO_IDPROP_HIGHCONTRASTMODE, 0, { 0, 1, 2, 3 });
	// The option off: the value is only stored.
	EXPECT_EQ(c.view->set_propertyvalue_alu_highcontrastmode(2), 1);
	EXPECT_EQ(p->get_value(0), 2);
	EXPECT_TRUE(c.grab->clip.empty());
	EXPECT_EQ(c.view->set_process_emulation_parameter(), 1);
	EXPECT_TRUE(c.grab->clip.empty());
	// The option on and the grabber refusing: the previous mode stays.
	c.t().splitviewflags |= 0x80;
	c.view->init_emulation_filter();
	c.grab->clip_result = ZELOERR_NOTSUPPORT;
	EXPECT_EQ(c.view->set_propertyvalue_alu_highcontrastmode(3), ZELOERR_NOTSUPPORT);
	EXPECT_EQ(p->get_value(0), 2);
	EXPECT_EQ(c.view->set_propertyvalue_alu_highcontrastmode(7), ZELOERR_INVALIDPARAM);
	// Attaching buffers hands the current mode over again.
	c.grab->clip_result = 1;
	EXPECT_EQ(c.view->set_process_emulation_parameter(), 1);
	EXPECT_EQ(c.grab->kernelsize[0], 3);
}

TEST(tavohighcontrast, the_weighted_filter_follows_the_binning_the_camera_reads_out)
{
	// A K17816-20C whose frames the copy filters (buffer processing type
	// 16 on its model): the copy's 3 x 3 weights are those of the binning
	// its commands set (SMD 'S' with the SPX factor), the binning-1 copy
	// unweighted; BINNING, which the filter's enable rule reads, holds 1.
	struct row {
		char smd;
		int spx;
		std::vector<double> middle;	// the weights' middle row; empty: no weights
	} rows[] = {
		{ 'N', 2, {} },
		{ 'S', 1, {} },
		{ 'S', 2, { 1, 4, 1 } },
		{ 'S', 4, { 0.625, 6.25, 0.625 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(1, r.smd) + std::to_string(r.spx));
		camera c("K17816-20C");
		std::unique_ptr<viewtavo> view = c.make("K17816-20C", "4.30");
		ASSERT_TRUE(view);
		TAVO_COMMAND &t = view->get_tavocmd();
		t.bufferprocess = 1;
		t.AMD.set_value('N');
		t.SMD.set_value(r.smd);
		t.SPX.set_value(r.spx);
		tavotest::offer_modes(*view, ZELO_IDPROP_BINNING, 1, { 1, 2, 4 });
		int size = 0, level = -1, factor = 0;
		double *weights = nullptr;
		ASSERT_EQ(view->get_highcontrast_param(size, weights, level, factor), 1);
		EXPECT_EQ(size, 3);
		EXPECT_EQ(factor, 4);
		if (r.middle.empty()) {
			EXPECT_EQ(weights, nullptr);
		} else {
			ASSERT_NE(weights, nullptr);
			EXPECT_EQ(std::vector<double>(weights + 3, weights + 6), r.middle);
		}
		// What the frame path asks the view for is the same binning.
		viewbase &base = *view;
		int h = -1, v = -1;
		EXPECT_EQ(base.get_binning(h, v), 1);
		EXPECT_EQ(h, r.smd == 'S' ? r.spx : 1);
		EXPECT_EQ(v, h);
	}
}

TEST(tavodatareduction, support_bits_and_values)
{
	struct row {
		bool dxo, dco;
		int bits, result;
	} rows[] = {
		{ false, false, 0, 0 },
		{ true, false, 2, 1 },
		{ false, true, 4, 1 },
		{ true, true, 6, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.bits);
		alucamera c;
		ASSERT_TRUE(c.owner);
		c.t().DXO.set_support(0);
		c.t().DCO.set_support(0);
		if (r.dxo)
			alucamera::letters(c.t().DXO, "OF", 'O');
		if (r.dco)
			alucamera::letters(c.t().DCO, "OF", 'F');
		int bits = -1, v = 0;
		EXPECT_EQ(c.view->get_support_datareduciton(bits), r.result);
		EXPECT_EQ(bits, r.bits);
		EXPECT_EQ(c.view->get_propvalue_tavo_dxo(v), r.dxo ? 1 : 0);
		if (r.dxo) {
			EXPECT_EQ(v, 2);
		}
		EXPECT_EQ(c.view->get_propvalue_tavo_dco(v), r.dco ? 1 : 0);
		if (r.dco) {
			EXPECT_EQ(v, 1);
		}
	}
}

TEST(tavodatareduction, extraction_switches_the_depth)
{
	struct row {
		const char *name;
		int value, ads, pixeltype;
		const char *refused;
		std::vector<std::string> texts;
		bool accepted;
	} rows[] = {
		{ "on at 12 bits", 2, 12, 3, nullptr, { "ADS 16", "DXO O" }, true },
		{ "on at 16 bits", 2, 16, 3, nullptr, { "DXO O" }, true },
		{ "refused at MONO12", 2, 12, 3, "DXO O", { "ADS 16", "DXO O", "ADS 12" }, false },
		{ "refused at MONO16", 2, 12, 2, "DXO O", { "ADS 16", "DXO O" }, false },
		{ "off", 1, 12, 1, nullptr, {}, true },		// DXO already holds 'F'
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		alucamera::letters(t.DXO, "OF", 'F');
		t.ADS.support_mode(8, 12, 16, 0);
		t.ADS.set_value(r.ads);
		t.extraction_minlines = 64;
		c.prop(ZELO_IDPROP_EXTRACTIONMODE, 1, { 1, 2 });
		c.prop(ZELO_IDPROP_IMAGEPIXELTYPE, r.pixeltype, { 1, 2, 3 });
		if (r.refused != nullptr)
			c.sim().add_script(r.refused, "E1|E1|E1|E1|E1");
		c.view->clear_groupupdate(0xFFFFFFFF);
		const int result = c.view->set_propvalue_tavo_dxo(r.value);
		EXPECT_EQ(result >= 0, r.accepted) << result;
		std::vector<std::string> sent = c.sim().texts();
		sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
		EXPECT_EQ(sent, r.texts);
		// The window's limits change with extraction.
		EXPECT_EQ((c.view->get_groupupdate(0) & TAVOGROUP_READOUTAREA) != 0, r.accepted && r.value == 2);
	}
}

TEST(tavodatareduction, when_extraction_may_be_used)
{
	struct row {
		const char *name;
		int needs16, nosubarray, minlines;
		int bits, subarray, vsize, multiview;
		int enabled;
	} rows[] = {
		{ "no limits", 0, 0, 0, 12, 2, 10, 0, 1 },
		{ "needs 16 bits", 1, 0, 0, 12, 1, 10, 0, 0 },
		{ "at 16 bits", 1, 0, 0, 16, 1, 10, 0, 1 },
		{ "no sub-array rule", 0, 1, 0, 16, 2, 1024, 0, 0 },
		{ "no sub-array rule, full", 0, 1, 0, 16, 1, 1024, 0, 1 },
		{ "64 lines, single view", 0, 0, 64, 16, 2, 100, 0, 0 },
		{ "64 lines, two views", 0, 0, 64, 16, 2, 100, 1, 1 },
		{ "64 lines, single view, 128", 0, 0, 64, 16, 2, 128, 0, 1 },
		{ "64 lines, no sub-array", 0, 0, 64, 16, 1, 100, 0, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		alucamera::letters(t.DXO, "OF", 'F');
		t.extraction_needs16 = r.needs16;
		t.extraction_nosubarray = r.nosubarray;
		t.extraction_minlines = r.minlines;
		c.view->multiview = r.multiview;
		c.prop(ZELO_IDPROP_BITPERCHANNEL, r.bits, { 12, 16 });
		c.prop(ZELO_IDPROP_SUBARRAYMODE, r.subarray, { 1, 2 });
		zelo_property *v = c.prop(ZELO_IDPROP_SUBARRAYVSIZE, r.vsize, {});
		v->support_range(4, 1024, 4);
		v->set_value(r.vsize);
		EXPECT_EQ(c.view->is_enable_extraction(), r.enabled);
	}
	// Without DXO nothing is extracted.
	alucamera c;
	ASSERT_TRUE(c.owner);
	c.t().DXO.set_support(0);
	EXPECT_EQ(c.view->is_enable_extraction(), 0);
}

TEST(tavodatareduction, the_K17816_extracts_a_window_of_64_lines_a_half)
{
	// Its setup limits extraction to 64 lines of each half of the
	// window: a single view of 100 lines cannot be extracted, one of 128
	// can, and a frame without a sub-array always can. Extraction on or
	// off changes the window's limits.
	struct row {
		int subarray, vsize;
		int enabled;
	} rows[] = {
		{ 2, 100, 0 },
		{ 2, 128, 1 },
		{ 1, 100, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.vsize * 10 + r.subarray);
		camera c("K17816-20C");
		std::unique_ptr<viewtavo> view = c.make("K17816-20C", "4.30");
		ASSERT_TRUE(view);
		tavotest::offer_modes(*view, ZELO_IDPROP_SUBARRAYMODE, r.subarray, { 1, 2 });
		zelo_property *v = tavotest::offer_modes(*view, ZELO_IDPROP_SUBARRAYVSIZE, 0, {});
		v->support_range(4, 2048, 4);
		v->set_value(r.vsize);
		EXPECT_EQ(view->is_enable_extraction(), r.enabled);
	}
	camera c("K17816-20C");
	std::unique_ptr<viewtavo> view = c.make("K17816-20C", "4.30");
	ASSERT_TRUE(view);
	tavotest::offer_modes(*view, ZELO_IDPROP_EXTRACTIONMODE, 1, { 1, 2 });
	for (int mode : { 2, 1 }) {
		SCOPED_TRACE(mode);
		view->clear_groupupdate(0xFFFFFFFF);
		c.sim().clear_transcript();
		ASSERT_EQ(view->set_propvalue_tavo_dxo(mode), 1);
		EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ mode == 2 ? "DXO O" : "DXO F" }));
		EXPECT_NE(view->get_groupupdate(0) & TAVOGROUP_READOUTAREA, 0u);
		EXPECT_NE(view->get_groupupdate(1) & TAVOGROUP_READOUTAREA, 0u);
	}
}

TEST(tavodatareduction, second_view_offset_and_metadata)
{
	alucamera c;
	ASSERT_TRUE(c.owner);
	TAVO_COMMAND &t = c.t();
	alucamera::letters(t.DXO, "OF", 'F');
	alucamera::letters(t.SMD, "NW", 'N');
	c.prop(ZELO_IDPROP_BINNING, 2, { 1, 2 });
	int offset = -1;
	EXPECT_EQ(c.view->get_view2voffset_on_extraction(offset), 0);
	c.view->multiview = 1;
	EXPECT_EQ(c.view->get_view2voffset_on_extraction(offset), 1);
	EXPECT_EQ(offset, t.get_sensor_height() / 2 / 2);

	// No DMX: not supported, nothing sent.
	t.DMX.set_support(0);
	const unsigned char block[4] = { 1, 2, 3, 4 };
	EXPECT_EQ(c.view->set_datareduction_zelometa(block, 4), ZELOERR_NOTSUPPORT);
	EXPECT_TRUE(c.sim().texts().empty());
}

// The system group: the test pattern through TPS, the buffer target
// through the channel distribution, SYSTEM ALIVE without the grabber's word.
TEST(tavosystem, test_pattern_kind_and_output_intensity)
{
	struct row {
		const char *name;
		int output;		// OUTPUT INTENSITY before
		int id, value;
		std::vector<std::string> texts;
		int kind;		// TEST PATTERN KIND after
	} rows[] = {
		{ "diagonal shown", 2, ZELO_IDPROP_TESTPATTERNKIND, 10, { "TPS 3" }, 10 },
		{ "diagonal kept for later", 1, ZELO_IDPROP_TESTPATTERNKIND, 10, {}, 10 },
		{ "pattern on", 1, ZELO_IDPROP_OUTPUTINTENSITY, 2, { "TPS 1" }, 4 },
		{ "pattern off", 2, ZELO_IDPROP_OUTPUTINTENSITY, 1, { "TPS 0" }, 4 },
		{ "frame count", 2, ZELO_IDPROP_TESTPATTERNKIND, 12, { "TPS 4" }, 12 },
		// A refused code puts the kind back.
		{ "refused", 2, ZELO_IDPROP_TESTPATTERNKIND, 6, { "TPS 2" }, 4 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		c.sim().add_line("value TPS " + std::to_string(r.output == 2 ? 1 : 0));
		camera::ranged(c.t().TPS, 0, 4, r.output == 2 ? 1 : 0);
		c.prop(ZELO_IDPROP_OUTPUTINTENSITY, r.output, { 1, 2 });
		c.prop(ZELO_IDPROP_TESTPATTERNKIND, 4, { 4, 6, 10, 12 });
		if (std::string(r.name) == "refused")
			c.sim().add_script("TPS 2", "E1|E1|E1|E1|E1");
		const int result = c.view->set_propertyvalue_system(c.view->get_work_property(r.id), r.value);
		EXPECT_EQ(result >= 0, std::string(r.name) != "refused") << result;
		std::vector<std::string> sent = c.sim().texts();
		sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
		EXPECT_EQ(sent, r.texts);
		EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_TESTPATTERNKIND)->get_value(0), r.kind);
	}
}

TEST(tavosystem, buffer_target_and_cc2_reach_the_grabber)
{
	alucamera c;
	ASSERT_TRUE(c.owner);
	zelo_property *target = c.prop(ZELO_IDPROP_ATTACHBUFFERTARGET, 1, { 1, 2 });
	c.prop(ZELO_IDPROP_SUBARRAYMODE, 1, { 1, 2 });
	c.view->clear_groupupdate(0xFFFFFFFF);
	EXPECT_EQ(c.view->set_propertyvalue_system(target, 2), 1);
	EXPECT_EQ(c.grab->distribution, std::vector<int>({ 1 }));
	EXPECT_TRUE(c.view->get_groupupdate(1) & TAVOGROUP_READOUTAREA);
	EXPECT_TRUE(c.view->get_groupupdate(0) & TAVOGROUP_SYSTEM);
	// A refusing grabber puts the old target back.
	c.grab->distribution_result = ZELOERR_NOTSUPPORT;
	EXPECT_EQ(c.view->set_propertyvalue_system(target, 1), ZELOERR_NOTSUPPORT);
	EXPECT_EQ(target->get_value(0), 2);

	zelo_property *cc2 = c.prop(ZELO_IDPROP_CC2ONFRAMEGRABBER, 1, { 1, 2 });
	c.grab->calls.clear();
	EXPECT_EQ(c.view->set_propertyvalue_system(cc2, 2), 1);
	EXPECT_EQ(c.grab->calls, std::vector<std::string>({ "cc2 1" }));
	EXPECT_EQ(cc2->get_value(0), 2);
	EXPECT_EQ(c.view->set_propertyvalue_system(cc2, 3), ZELOERR_INVALIDPARAM);
	zelo_property *alive = c.prop(ZELO_IDPROP_SYSTEMALIVE, 2, { 1, 2 });
	alive->remove_attribute(ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(c.view->set_propertyvalue_system(alive, 1), ZELOERR_NOTWRITABLE);
}

// The K50289 models' CC2 line and buffer target, as the grabber allows them
// at open: CC2 ON FRAMEGRABBER writable with both its values only when the
// grabber takes both; ATTACH BUFFER TARGET's EVERY CHANNEL only for the
// models past code 80 whose grabber distributes to more than one channel.
TEST(tavosystem, cc2_and_the_buffer_target_offer_what_the_grabber_takes)
{
	struct cc2grabber : tavotest::testgrabber {
		using testgrabber::testgrabber;
		int off = 1, on = 1, channels = 2, channels_answer = 1;
		int support_cc2_on_grabber(int v) override { return (v ? on : off) ? 1 : ZELOERR_NOTSUPPORT; }
		int get_maxchanneldistribution(int &n) override
		{
			n = channels;
			return channels_answer;
		}
	};
	struct row {
		const char *model;
		int off, on, channels, channels_answer;
		bool cc2;			// CC2 ON FRAMEGRABBER offered, writable with 1 and 2
		std::vector<int> targets;	// ATTACH BUFFER TARGET's values
	} rows[] = {
		{ "K50289-504", 1, 1, 2, 1, true, { 1 } },
		{ "K50289-510", 1, 1, 2, 1, true, { 1, 2 } },
		{ "K50289-510", 1, 0, 2, 1, false, { 1, 2 } },
		{ "K50289-510", 1, 1, 1, 1, true, { 1 } },
		{ "K50289-510", 1, 1, 2, ZELOERR_NOTSUPPORT, true, { 1 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.model) + " " + std::to_string(r.on) + " " + std::to_string(r.channels) + " " +
			     std::to_string(r.channels_answer));
		camera c("K50289-504");
		cc2grabber *grab = new cc2grabber(c.settings.get(), 0, c.tree.etc() + "modules/");
		c.grabber.reset(grab);
		grab->off = r.off;
		grab->on = r.on;
		grab->channels = r.channels;
		grab->channels_answer = r.channels_answer;
		std::unique_ptr<viewtavo> view = c.make(r.model, "1.00");
		ASSERT_TRUE(view);
		fakedevice device;
		ASSERT_EQ(view->open(&device), 1);
		zelo_property *cc2 = view->get_work_property(ZELO_IDPROP_CC2ONFRAMEGRABBER);
		const uint32_t rw = ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE;
		EXPECT_EQ((cc2->get_attribute() & rw) == rw, r.cc2);
		if (r.cc2) {
			EXPECT_TRUE(cc2->is_support(1) && cc2->is_support(2));
		}
		zelo_property *target = view->get_work_property(ZELO_IDPROP_ATTACHBUFFERTARGET);
		ASSERT_NE(0u, target->get_attribute() & ZPROP_ATTR_READABLE);
		std::vector<int> targets;
		for (int v = 1; v <= 2; v++)
			if (target->is_support(v))
				targets.push_back(v);
		EXPECT_EQ(targets, r.targets);
		EXPECT_EQ((target->get_attribute() & ZPROP_ATTR_WRITABLE) != 0, r.targets.size() > 1);
		view->close(0);
	}
}

TEST(tavosystem, system_alive_without_the_grabbers_word)
{
	struct row {
		int grabber;		// get_systemalive's answer; negative: none
		const char *ver;	// the camera's answer to "?VER"
		int alive;
		bool asked;		// the camera was asked
	} rows[] = {
		{ 3, nullptr, 3, false },
		{ -1, nullptr, 2, true },
		{ -1, "!silent|!silent|!silent|!silent|!silent", 1, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.alive);
		alucamera c;
		ASSERT_TRUE(c.owner);
		c.grab->alive = r.grabber;
		if (r.ver != nullptr)
			c.sim().add_script("?VER", r.ver);
		zelo_property *p = c.prop(ZELO_IDPROP_SYSTEMALIVE, 0, { 1, 2, 3 });
		EXPECT_EQ(c.view->inquire_propertyvalue_system(p), 1);
		EXPECT_EQ(p->get_value(0), r.alive);
		const std::vector<std::string> sent = c.sim().texts();
		EXPECT_EQ(!sent.empty() && sent.front() == "?VER", r.asked);
	}
}

// SYSTEM ALIVE as the first refresh offers it (OFFLINE and ONLINE) reads the
// grabber's word as it is, ERROR too.
TEST(tavosystem, system_alive_reads_the_grabbers_word)
{
	for (int alive : { 1, 2, 3 }) {
		SCOPED_TRACE(alive);
		alucamera c;
		ASSERT_TRUE(c.owner);
		c.t().cameramodel = 90;
		c.grab->alive = alive;
		ASSERT_EQ(c.view->refresh_system(), 1);
		zelo_property *p = c.view->get_work_property(ZELO_IDPROP_SYSTEMALIVE);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(std::vector<int>(p->get_supportlist(), p->get_supportlist() + p->get_supportcount()),
			  std::vector<int>({ 1, 2 }));
		EXPECT_EQ(c.view->inquire_propertyvalue_system(p), 1);
		EXPECT_EQ(p->get_value(0), alive);
	}
}

TEST(tavosystem, first_refresh_offers_what_the_camera_has)
{
	struct row {
		int model;
		int alivemodes;		// values SYSTEM ALIVE offers
		bool alivewritable;
		std::vector<int> kinds;	// TEST PATTERN KIND offers for TPS 0..3
	} rows[] = {
		{ 139, 1, false, { 4, 6, 10 } },
		{ 90, 2, false, { 4, 6, 10 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.model);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.cameramodel = r.model;
		camera::ranged(t.TPS, 0, 3, 0);
		t.sensorwidth = 2048;
		t.sensorheight = 1024;
		t.pixelwidth = t.pixelheight = 6.5e-6;
		zelo_property *alive = c.view->get_work_property(ZELO_IDPROP_SYSTEMALIVE);
		zelo_property *kind = c.view->get_work_property(ZELO_IDPROP_TESTPATTERNKIND);
		zelo_property *output = c.view->get_work_property(ZELO_IDPROP_OUTPUTINTENSITY);
		ASSERT_TRUE(alive != nullptr && kind != nullptr && output != nullptr);
		EXPECT_EQ(c.view->refresh_system(), 1);
		EXPECT_EQ(alive->get_valuedefault(), 2);
		EXPECT_FALSE(alive->get_attribute() & ZPROP_ATTR_WRITABLE);
		EXPECT_EQ(alive->is_support(1) != 0, r.alivemodes == 2);
		if (r.model == 139) {
			EXPECT_EQ(alive->get_value(0), 2);
		}
		for (int k : r.kinds)
			EXPECT_TRUE(kind->is_support(k)) << k;
		EXPECT_FALSE(kind->is_support(12));
		EXPECT_EQ(output->get_value(0), 1);
		// The pattern kind counts only while the pattern is shown.
		EXPECT_FALSE(kind->get_attribute() & ZPROP_ATTR_EFFECTIVE);
		zelo_property *w = c.view->get_work_property(ZELO_IDPROP_IMAGEDETECTORPIXELNUMHORZ);
		ASSERT_TRUE(w != nullptr);
		EXPECT_EQ(w->get_value(0), 2048);
		zelo_property *pw = c.view->get_work_property(ZELO_IDPROP_IMAGEDETECTORPIXELWIDTH);
		ASSERT_TRUE(pw != nullptr);
		EXPECT_DOUBLE_EQ(pw->get_value(0), 6.5);
	}
}

// The primary-buffer policy offered at the first refresh: AUTO, DIRECT
// with the interlock setting on a grabber that takes direct buffers, USER
// SET with a buffer count; a single offer leaves the property as it was.
// It does not count while a calibration is captured. NUMBER OF VIEW of a
// split-view camera: 1..2, or 2 alone where AMD has no normal readout,
// read-only; 2 while AMD reads 'W'.
TEST(tavosystem, primary_buffer_policy_and_number_of_view)
{
	struct row {
		const char *name;
		uint32_t flags, grabspec2;
		int count;
		std::vector<int> offered;	// empty: not made readable
		double value;
	} rows[] = {
		{ "nothing but AUTO", 0, 0, 0, {}, 0 },
		{ "a buffer count", 0, 0, 3, { 1, 3 }, 3 },
		{ "direct buffers", 0x8, 0x40, 0, { 1, 2 }, 2 },
		{ "the interlock without a grabber that takes it", 0x8, 0, 0, {}, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		c.view->primarybuffers(r.flags, r.count, r.grabspec2);
		zelo_property *mode = c.view->get_work_property(ZELO_IDPROP_PRIMARYBUFFERMODE);
		zelo_property *count = c.view->get_work_property(ZELO_IDPROP_PRIMARYBUFFERCOUNT);
		ASSERT_TRUE(mode != nullptr && count != nullptr);
		mode->set_attribute(0);
		EXPECT_EQ(c.view->refresh_system(), 1);
		if (r.offered.empty()) {
			EXPECT_FALSE(mode->get_attribute() & ZPROP_ATTR_READABLE);
			continue;
		}
		EXPECT_EQ(r.offered, std::vector<int>(mode->get_supportlist(), mode->get_supportlist() + mode->get_supportcount()));
		EXPECT_TRUE(mode->get_attribute() & ZPROP_ATTR_WRITABLE);
		EXPECT_FALSE(mode->get_attribute() & ZPROP_ATTR_ACCESSREADY);
		EXPECT_EQ(r.value, mode->get_value(0));
		EXPECT_EQ(r.count > 0, (count->get_attribute() & ZPROP_ATTR_WRITABLE) != 0);
		if (r.count > 0) {
			EXPECT_EQ(r.count, count->get_value(0));
		}
		// Not counting while a calibration is captured.
		c.prop(ZELO_IDPROP_CAPTUREMODE, 2, { 1, 2, 3 });
		c.view->update_properties_system(c.t(), 1, 1);
		EXPECT_FALSE(mode->get_attribute() & ZPROP_ATTR_EFFECTIVE);
	}

	struct viewrow {
		const char *amd;
		char holds;
		double min, value;
	} viewrows[] = {
		{ "NW", 'N', 1, 1 },
		{ "NW", 'W', 1, 2 },
		{ "W", 'W', 2, 2 },
	};
	for (const viewrow &r : viewrows) {
		SCOPED_TRACE(r.amd + std::string(1, r.holds));
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.AMD.reset_support();
		alucamera::letters(t.AMD, r.amd, r.holds);
		t.SDV.add_support(COMMAND_SUPPORT_READABLE);
		zelo_property *views = c.view->get_work_property(ZELO_IDPROP_NUMBEROFVIEW);
		ASSERT_TRUE(views != nullptr);
		views->set_attribute(0);
		EXPECT_EQ(c.view->refresh_system(), 1);
		EXPECT_TRUE(views->get_attribute() & ZPROP_ATTR_READABLE);
		EXPECT_FALSE(views->get_attribute() & ZPROP_ATTR_WRITABLE);
		EXPECT_EQ(r.min, views->get_valuemin());
		EXPECT_EQ(2, views->get_valuemax());
		EXPECT_EQ(r.value, views->get_value(0));
	}
}

TEST(tavosystem, time_stamp_mode_follows_the_setting_and_the_stamp_letter)
{
	struct row {
		const char *name;
		int use, kind, model;
		char lix, amd, smd;
		int sensorkind;		// 38: line data output
		bool writable;
		std::vector<int> offered;
		int value;
		bool effective;
	} rows[] = {
		{ "setting off, stamp off", 0, 2, 90, 'F', 'N', 'N', 0, false, { 1 }, 1, true },
		{ "setting off, line stamp on", 0, 2, 90, 'O', 'N', 'N', 0, false, { 3 }, 3, true },
		{ "setting off, no line stamp kind", 0, 0, 90, 'O', 'N', 'N', 0, false, { 1 }, 1, true },
		{ "chosen by the user", 1, 2, 90, 'O', 'N', 'S', 0, true, { 1, 3 }, 3, true },
		{ "pinned while internal and normal", 1, 2, 90, 'O', 'I', 'N', 0, false, { 3 }, 3, true },
		{ "not counting with AMD E", 1, 2, 90, 'F', 'E', 'S', 0, true, { 1, 3 }, 1, false },
		{ "line data output of another model", 1, 2, 88, 'F', 'I', 'N', 38, true, { 1, 3 }, 1, true },
		{ "setting on without the kind", 1, 0, 90, 'O', 'N', 'N', 0, false, {}, -1, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.cameramodel = r.model;
		t.use_timestamp = r.use;
		t.timestamp_kind = r.kind;
		t.sensorkind = r.sensorkind;
		alucamera::letters(t.LIX, "FO", r.lix);
		alucamera::letters(t.AMD, "NIE", r.amd);
		alucamera::letters(t.SMD, "NS", r.smd);
		zelo_property *stamp = c.view->get_work_property(ZELO_IDPROP_TIMESTAMPMODE);
		ASSERT_TRUE(stamp != nullptr);
		stamp->set_attribute(0);
		EXPECT_EQ(c.view->refresh_system(), 1);
		if (r.offered.empty()) {
			EXPECT_FALSE(stamp->get_attribute() & ZPROP_ATTR_READABLE);
			continue;
		}
		EXPECT_TRUE(stamp->get_attribute() & ZPROP_ATTR_READABLE);
		EXPECT_EQ((stamp->get_attribute() & ZPROP_ATTR_WRITABLE) != 0, r.writable);
		for (int v = 1; v <= 5; v++)
			EXPECT_EQ(stamp->is_support(v) != 0,
				  std::find(r.offered.begin(), r.offered.end(), v) != r.offered.end())
				<< v;
		EXPECT_EQ(stamp->get_value(0), r.value);
		EXPECT_EQ((stamp->get_attribute() & ZPROP_ATTR_EFFECTIVE) != 0, r.effective);
	}
}

TEST(tavosystem, conversion_factor_from_ecp_or_through_the_lookup_table)
{
	struct row {
		const char *name;
		const char *ecp;	// "?ECP"'s answer, null: ECP not readable
		const char *ecp2;	// "?ECP2"'s answer, null: ECP2 not readable
		int lut;		// INTENSITY LUT MODE, 0: not readable
		int contrast;		// HIGH CONTRAST MODE with the emulation, -1: no emulation
		double coeff, offset;
		bool signedrange;	// the offset may be negative
	} rows[] = {
		{ "ECP alone", "100,0.45", nullptr, 0, -1, 0.45, 100, false },
		{ "lookup table off", "100,0.45", "10,3,2,50,4", 1, -1, 0.45, 100, true },
		{ "through the lookup table", "100,0.45", "10,3,2,50,4", 2, -1, 1.5, 10 - 12.5 / 1.5, true },
		{ "emulated high contrast hides the offset", "100,0.45", nullptr, 0, 2, 0.45, 0, false },
		{ "emulated high contrast off", "100,0.45", nullptr, 0, 0, 0.45, 100, false },
		// A zero divisor leaves the values shown.
		{ "zero divisor", "100,0.45", "10,3,0,50,4", 2, -1, 7, 7, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		if (r.ecp != nullptr) {
			c.sim().add_line(std::string("value ECP ") + r.ecp);
			t.ECP.add_support(COMMAND_SUPPORT_READABLE);
		}
		if (r.ecp2 != nullptr) {
			c.sim().add_line(std::string("value ECP2 ") + r.ecp2);
			t.ECP2.add_support(COMMAND_SUPPORT_READABLE);
		}
		zelo_property *lut = c.view->get_work_property(ZELO_IDPROP_INTENSITYLUTMODE);
		ASSERT_TRUE(lut != nullptr);
		lut->set_attribute(0);
		if (r.lut != 0)
			c.prop(ZELO_IDPROP_INTENSITYLUTMODE, r.lut, { 1, 2, 3 });
		if (r.contrast >= 0) {
			t.splitviewflags |= 0x80;
			c.prop(ZELO_IDPROP_HIGHCONTRASTMODE, r.contrast, { 0, 1, 2, 3, 4 });
		}
		zelo_property *coeff = c.view->get_work_property(ZELO_IDPROP_CONVERSIONFACTORCOEFF);
		zelo_property *offset = c.view->get_work_property(ZELO_IDPROP_CONVERSIONFACTOROFFSET);
		ASSERT_TRUE(coeff != nullptr && offset != nullptr);
		coeff->set_value(7, 0, 1);
		offset->set_value(7, 0, 1);
		// A refresh after a depth change: the factor is asked once.
		t.ECP.add_support(COMMAND_SUPPORT_REQUERY);
		t.ECP2.add_support(COMMAND_SUPPORT_REQUERY);
		EXPECT_EQ(c.view->update_properties_system(t, 1, 1), 1);
		EXPECT_EQ(coeff->get_attribute() & 0x1F0000, ZPROP_ATTR_READABLE);
		EXPECT_FALSE(offset->get_attribute() & ZPROP_ATTR_WRITABLE);
		EXPECT_DOUBLE_EQ(coeff->get_valuemax(), 255.99);
		EXPECT_DOUBLE_EQ(coeff->get_value(0), r.coeff);
		EXPECT_NEAR(offset->get_value(0), r.offset, 1e-9);
		streamtype st;
		c.view->get_cameraoutput_type(st, 0);
		const double top = (double)((1u << st.bits()) - 1);
		EXPECT_EQ(offset->get_valuemax(), top);
		EXPECT_EQ(offset->get_valuemin(), r.signedrange ? -top : 0);
		std::vector<std::string> asked;
		for (const std::string &text : c.sim().texts())
			if (text.rfind("?ECP", 0) == 0)
				asked.push_back(text);
		std::vector<std::string> expected;
		if (r.ecp != nullptr)
			expected.push_back("?ECP");
		if (r.ecp2 != nullptr)
			expected.push_back("?ECP2");
		// The marked commands are asked in the capability pass, the value
		// pass reuses their answers.
		EXPECT_EQ(asked, expected);
		EXPECT_FALSE(t.ECP.get_support() & COMMAND_SUPPORT_REQUERY);
		if (r.contrast >= 0) {
			EXPECT_EQ(t.highcontrast_offset, 100);
		}
	}
}

// A conversion factor reply the view cannot take leaves CONVERSION FACTOR
// COEFF and OFFSET as the last good reply showed them: a number that does
// not fit an int or a real, a field that is no number, and a factor the
// properties cannot hold (an offset below zero where it has no sign, one
// beyond the output's top, a coefficient beyond 255.99) were shown as the
// nearest bound. Each row first shows ECP 100,0.45 (with ECP2 10,3,2,50,4
// where it is readable), then the camera answers the row's texts.
TEST(tavosystem, conversion_factor_replies_that_do_not_fit_leave_the_values_shown)
{
	struct row {
		const char *name;
		const char *ecp;	// "?ECP"'s answer
		const char *ecp2;	// "?ECP2"'s answer, null: ECP2 not readable
		int lut;		// INTENSITY LUT MODE, 0: not readable
		bool shown;		// the answer is shown (else the first values stay)
		double coeff, offset;
	} rows[] = {
		{ "offset too large", "99999999999,0.5", nullptr, 0, false, 0, 0 },
		{ "offset too small", "-99999999999,0.5", nullptr, 0, false, 0, 0 },
		{ "offset no number", "x,0.5", nullptr, 0, false, 0, 0 },
		{ "coefficient overflows", "7,1e999", nullptr, 0, false, 0, 0 },
		{ "coefficient no number", "7,abc", nullptr, 0, false, 0, 0 },
		{ "negative offset without a sign", "-5,0.5", nullptr, 0, false, 0, 0 },
		{ "offset beyond the output", "70000,0.5", nullptr, 0, false, 0, 0 },
		{ "coefficient beyond its range", "100,300", nullptr, 0, false, 0, 0 },
		{ "taken", "7,0.5", nullptr, 0, true, 0.5, 7 },
		// With ECP2 the offset has a sign.
		{ "negative offset with a sign", "-5,0.5", "10,3,2,50,4", 1, true, 0.5, -5 },
		{ "lookup table field too large", "100,0.45", "10,3,2,50,99999999999", 2, false, 0, 0 },
		{ "lookup table field no number", "100,0.45", "12,3,2,x,4", 2, false, 0, 0 },
		{ "lookup table factor beyond its range", "100,0.45", "10,3000,2,50,4", 2, false, 0, 0 },
		{ "lookup table taken", "100,0.45", "10,3,1,50,4", 2, true, 3, 10 - 12.5 / 3 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		c.sim().add_line("value ECP 100,0.45");
		t.ECP.add_support(COMMAND_SUPPORT_READABLE);
		if (r.ecp2 != nullptr) {
			c.sim().add_line("value ECP2 10,3,2,50,4");
			t.ECP2.add_support(COMMAND_SUPPORT_READABLE);
		}
		zelo_property *lut = c.view->get_work_property(ZELO_IDPROP_INTENSITYLUTMODE);
		ASSERT_TRUE(lut != nullptr);
		lut->set_attribute(0);
		if (r.lut != 0)
			c.prop(ZELO_IDPROP_INTENSITYLUTMODE, r.lut, { 1, 2, 3 });
		zelo_property *coeff = c.view->get_work_property(ZELO_IDPROP_CONVERSIONFACTORCOEFF);
		zelo_property *offset = c.view->get_work_property(ZELO_IDPROP_CONVERSIONFACTOROFFSET);
		ASSERT_TRUE(coeff != nullptr && offset != nullptr);
		t.ECP.add_support(COMMAND_SUPPORT_REQUERY);
		t.ECP2.add_support(COMMAND_SUPPORT_REQUERY);
		ASSERT_EQ(c.view->update_properties_system(t, 1, 1), 1);
		const double coeff0 = coeff->get_value(0), offset0 = offset->get_value(0);
		EXPECT_DOUBLE_EQ(coeff0, r.lut == 2 ? 1.5 : 0.45);
		EXPECT_NEAR(offset0, r.lut == 2 ? 10 - 12.5 / 1.5 : 100, 1e-9);

		c.sim().set_value("ECP", r.ecp);
		if (r.ecp2 != nullptr)
			c.sim().set_value("ECP2", r.ecp2);
		t.ECP.add_support(COMMAND_SUPPORT_REQUERY);
		t.ECP2.add_support(COMMAND_SUPPORT_REQUERY);
		EXPECT_EQ(c.view->update_properties_system(t, 1, 1), 1);
		EXPECT_DOUBLE_EQ(coeff->get_value(0), r.shown ? r.coeff : coeff0);
		EXPECT_NEAR(offset->get_value(0), r.shown ? r.offset : offset0, 1e-9);
	}
}

// Replies of several values through the view's query: a field beyond the
// int range or without a number makes the view refuse the reply as an
// unexpected handshake, and the command keeps every value it held.
TEST(tavosystem, several_value_replies_that_do_not_fit_are_refused)
{
	struct row {
		const char *mnemonic;
		std::function<command *(TAVO_COMMAND &)> cmd;
		const char *held, *reply;
	} rows[] = {
		{ "OPH", [](TAVO_COMMAND &t) { return &t.OPH; }, "20,5", "99999999999,5" },
		{ "OPH", [](TAVO_COMMAND &t) { return &t.OPH; }, "20,5", "20,99999999999" },
		{ "OPH", [](TAVO_COMMAND &t) { return &t.OPH; }, "20,5", "-99999999999,5" },
		{ "OPH", [](TAVO_COMMAND &t) { return &t.OPH; }, "20,5", "20,-" },
		{ "OPH", [](TAVO_COMMAND &t) { return &t.OPH; }, "20,5", "x,5" },
		{ "MST", [](TAVO_COMMAND &t) { return &t.MST; }, "100,50,100", "100,99999999999,100" },
		{ "MST", [](TAVO_COMMAND &t) { return &t.MST; }, "100,50,100", "100,50,x" },
		{ "MCG", [](TAVO_COMMAND &t) { return &t.MCG; }, "1,2,0", "99999999999,2,0" },
		{ "UNQ 50", [](TAVO_COMMAND &t) { return &t.UNQ_50; }, "0,0,64,64", "0,0,64,99999999999" },
		{ "UNQ 50", [](TAVO_COMMAND &t) { return &t.UNQ_50; }, "0,0,64,64", "0,,64,64" },
		{ "SDV", [](TAVO_COMMAND &t) { return &t.SDV; }, "0,0,100", "0,0,99999999999" },
		{ "SDV", [](TAVO_COMMAND &t) { return &t.SDV; }, "0,0,100", "0,0,100,-99999999999" },
		{ "SDH", [](TAVO_COMMAND &t) { return &t.SDH; }, "0,0,128", "99999999999,0,128" },
		{ "DXW", [](TAVO_COMMAND &t) { return &t.DXW; }, "0,4", "0,99999999999" },
		{ "ECP", [](TAVO_COMMAND &t) { return &t.ECP; }, "100,0.45", "99999999999,0.5" },
		{ "ECP2", [](TAVO_COMMAND &t) { return &t.ECP2; }, "10,3,2,50,4", "10,3,2,99999999999,4" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.mnemonic) + " " + r.reply);
		alucamera c;
		ASSERT_TRUE(c.owner);
		c.view->set_inquire_interval(0);
		command *cmd = r.cmd(c.t());
		c.sim().set_value(r.mnemonic, r.held);
		VIEWERR err = 1;
		ASSERT_EQ(c.view->inquire_tavocmd(err, cmd), 1);
		char before[64], after[64];
		ASSERT_EQ(cmd->get_reply_text(before, sizeof before), 1);
		c.sim().set_value(r.mnemonic, r.reply);
		EXPECT_EQ(c.view->inquire_tavocmd(err, cmd), 0);
		EXPECT_EQ(err, ZELOERR_WRONGHANDSHAKE);
		ASSERT_EQ(cmd->get_reply_text(after, sizeof after), 1);
		EXPECT_STREQ(after, before);
	}
}

// The background and shading calibration: switches, offsets, the
// sampling and storing commands, and the memory pages with their waits.
TEST(tavocalib, subtract_offset_follows_the_depth)
{
	struct row {
		int bits, offset;
		std::string text;
	} rows[] = {
		{ 8, 10, "BGO 160" },
		{ 16, 10, "BGO 10" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.bits);
		alucamera c;
		ASSERT_TRUE(c.owner);
		c.sim().add_line("value BGO 0");
		camera::ranged(c.t().BGO, 0, 4095, 0);
		c.prop(ZELO_IDPROP_BITPERCHANNEL, r.bits, { 8, 16 });
		EXPECT_EQ(c.view->set_propvalue_tavo_bgo(r.offset), 1);
		EXPECT_EQ(c.sim().texts(), std::vector<std::string>({ r.text }));
	}
}

TEST(tavocalib, correction_switch_sent_held_or_done_by_the_host)
{
	struct row {
		const char *name;
		int defer, host, sensormode;
		std::vector<std::string> texts;
		bool hostdark;
	} rows[] = {
		{ "sent", 0, 0, 1, { "BGC O" }, false },
		{ "deferred in area mode", 1, 0, 1, {}, false },
		{ "not deferred outside area mode", 1, 0, 2, { "BGC O" }, false },
		{ "host", 0, 1, 1, {}, true },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		alucamera::letters(t.BGC, "OF", 'F');
		t.defer_calibswitches = r.defer;
		t.host_cmos_correction = 1;
		const_cast<CAMERA_REGPARAM *>(c.view->get_regparam())->option_k60487 = r.host;
		c.prop(ZELO_IDPROP_SUBTRACT, 1, { 1, 2 });
		c.prop(ZELO_IDPROP_SENSORMODE, r.sensormode, { 1, 2 });
		c.view->clear_groupupdate(0xFFFFFFFF);
		EXPECT_EQ(c.view->set_propvalue_tavo_bgc(2), 1);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(c.view->is_need_cmos_correct() != 0, r.hostdark);
		EXPECT_EQ(t.bgc_state, r.defer && r.sensormode == 1 ? 1 : 0);
		if (!r.host) {
			EXPECT_TRUE(c.view->get_groupupdate(0) & TAVOGROUP_IMAGEINFORMATION);
		}
	}
}

TEST(tavocalib, memory_wait_polls_the_status_letter)
{
	struct row {
		const char *name;
		bool bgq;		// BGQ supported
		const char *answers;	// "?BGQ" answers; null: 'P' throughout
		int result;
		int polls;		// "?BGQ" sent; -1: the whole time-out
		int errorreads;		// "?BGE" sent
	} rows[] = {
		{ "no status", false, nullptr, 1, 0, 0 },
		{ "done on the third poll", true, "BGQ P|BGQ P|BGQ O", 1, 3, 0 },
		{ "finished letter", true, "BGQ F", 1, 1, 0 },
		{ "error first", true, "BGQ E", (int)0x83001003, 1, 1 },
		{ "busy throughout", true, nullptr, (int)0x83001003, -1, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		c.sim().add_line("value BGP 0");
		c.sim().add_line("value BGQ P");
		c.sim().add_line("value BGE 3");
		t.BGP.set_support(0);
		camera::ranged(t.BGP_long, 0, 3, 0);
		t.BGQ.set_support(0);
		if (r.bgq)
			alucamera::letters(t.BGQ, "FOSPDBAE", 'F');
		t.BGE.support_range(0, 255, 1, 0);
		if (r.answers != nullptr)
			c.sim().add_script("?BGQ", r.answers);
		c.clock.sleeps.clear();
		EXPECT_EQ(c.view->set_propvalue_tavo_bgp(2), r.result);
		const std::vector<std::string> sent = c.sim().texts();
		ASSERT_FALSE(sent.empty());
		EXPECT_EQ(sent.front(), "BGP 2");
		const int polls = (int)std::count(sent.begin(), sent.end(), "?BGQ");
		const int expected = r.polls >= 0 ? r.polls : t.get_timeout(&t.BGP_long) / 100;
		EXPECT_EQ(polls, expected);
		EXPECT_EQ((int)std::count(sent.begin(), sent.end(), "?BGE"), r.errorreads);
		EXPECT_EQ((int)std::count(c.clock.sleeps.begin(), c.clock.sleeps.end(), 100), expected);
	}
	// A command that is neither the load nor the store cannot be waited for.
	alucamera c;
	ASSERT_TRUE(c.owner);
	alucamera::letters(c.t().BGQ, "FOP", 'F');
	EXPECT_EQ(c.view->wait_backgrounddata_process(&c.t().BGN), ZELOERR_UNREACH);
}

TEST(tavocalib, loads_and_stores_of_memory_pages)
{
	struct row {
		const char *name;
		int alutype;
		bool plain;		// the parameterless forms are writable
		bool store;
		bool shading;
		int result;
		std::vector<std::string> texts;
	} rows[] = {
		{ "plain load", 0, true, false, false, 1, { "BGP" } },
		{ "paged load", 0, false, false, false, 1, { "BGP 2" } },
		{ "load with the correction off", 5, false, false, false, 1, { "BGC F", "BGP 2", "BGC O" } },
		{ "plain store", 0, true, true, false, 1, { "BGD" } },
		{ "paged store", 0, false, true, false, 1, { "BGD 1" } },
		{ "paged shading load", 13, false, false, true, 1, { "SHC F", "SHP 2", "SHC O" } },
		// The host's data sets: none is ever found.
		{ "host load", 10, false, false, false, (int)0x83001007, {} },
		{ "host shading load", 10, false, false, true, 1, {} },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		t.alu_type = r.alutype;
		for (const char *mne : { "BGP", "BGD", "SHP", "SHD" })
			c.sim().add_line(std::string("value ") + mne + (r.plain ? "" : " 0"));
		cmd_noparam *plains[] = { &t.BGP, &t.BGD, &t.SHP, &t.SHD };
		cmd_long *paged[] = { &t.BGP_long, &t.BGD_long, &t.SHP_long, &t.SHD_long };
		for (int i = 0; i < 4; i++) {
			plains[i]->set_support(r.plain ? (uint32_t)COMMAND_SUPPORT_SETTABLE : 0u);
			camera::ranged(*paged[i], 0, 3, 0);
		}
		t.BGQ.set_support(0);
		t.SHQ.set_support(0);
		alucamera::letters(t.BGC, "OF", 'O');
		alucamera::letters(t.SHC, "OF", 'O');
		int result;
		if (r.store)
			result = r.shading ? c.view->set_propvalue_tavo_shd(1) : c.view->set_propvalue_tavo_bgd(1);
		else
			result = r.shading ? c.view->set_propvalue_tavo_shp(2) : c.view->set_propvalue_tavo_bgp(2);
		EXPECT_EQ(result, r.result);
		EXPECT_EQ(c.sim().texts(), r.texts);
	}
}

TEST(tavocalib, storing_the_sampled_images_restores_the_corrections)
{
	struct row {
		const char *name;
		bool shading;
		std::vector<int> channels;	// the numeric SHM's values; empty: plain SHM
		int channel;			// SHADING CALIB CAPTURE CHANNEL
		const char *refused;
		int result;
		std::vector<std::string> texts;
		int holds = 0;			// the number the numeric SHM holds from the last store
	} rows[] = {
		{ "BGM", false, {}, 1, nullptr, 1, { "BGM", "BGC O", "SHC O" } },
		{ "BGM refused", false, {}, 1, "BGM", -1, { "BGM", "BGC O", "SHC O" } },
		{ "plain SHM", true, {}, 1, nullptr, 1, { "SHM", "SHC O" } },
		{ "every channel", true, { 1, 2 }, 1, nullptr, 1, { "SHM 1", "SHM 2" } },
		{ "channel 2", true, { 1, 2 }, 3, nullptr, 1, { "SHM 2" } },
		// Every calibration's image is stored, on the channel of the last one too.
		{ "channel 2 again", true, { 1, 2 }, 3, nullptr, 1, { "SHM 2" }, 2 },
		{ "a refused channel ends", true, { 1, 2 }, 1, "SHM 1", -1, { "SHM 1" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		alucamera c;
		ASSERT_TRUE(c.owner);
		TAVO_COMMAND &t = c.t();
		c.sim().add_line("value BGM");
		c.sim().add_line(r.channels.empty() ? "value SHM" : "value SHM 0");
		alucamera::letters(t.BGC, "OF", 'F');
		alucamera::letters(t.SHC, "OF", 'F');
		t.BGM.set_support(COMMAND_SUPPORT_SETTABLE);
		t.SHM.set_support(r.channels.empty() ? (uint32_t)COMMAND_SUPPORT_SETTABLE : 0u);
		t.SHM_long.set_support(0);
		if (!r.channels.empty()) {
			t.SHM_long.support_mode(r.channels[0], r.channels[1], 0);
			t.SHM_long.set_value(r.holds);
		}
		c.prop(ZELO_IDPROP_SHADINGCALIBCAPTURECHANNEL, r.channel, { 1, 2, 3 });
		c.view->probe_restore(RESTORE_BOTH);
		if (r.refused != nullptr)
			c.sim().add_script(r.refused, "E1|E1|E1|E1|E1");
		const int result = r.shading ? c.view->fire_tavo_shm() : c.view->fire_tavo_bgm();
		if (r.result < 0)
			EXPECT_LT(result, 0);
		else
			EXPECT_EQ(result, r.result);
		std::vector<std::string> sent = c.sim().texts();
		sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
		EXPECT_EQ(sent, r.texts);
	}
}

} // namespace
