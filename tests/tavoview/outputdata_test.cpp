// The output data of the TAVO view: the legacy data-type setter's texts
// (DXO and DCO out of the way of ADS and back when ADS is refused), the
// depth the grabber is asked to convert to, the primary buffer's plain
// type word, and the frame order of split frames.
#include "tavoview.h"

#include "property.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

// A K4199-95-12HR offering 8 and 12 bits, DXO and DCO extracting.
struct k4199 : camera
{
	std::unique_ptr<viewtavo> view;
	k4199() : camera("K4199-95-12HR")
	{
		sim().set_baud(9600);
		sim().add_line("value DXO O");
		sim().add_line("value DCO O");
		view = make("K4199-95-12HR", "1.03.60");
		EXPECT_TRUE(view != nullptr);
		if (!view)
			return;
		TAVO_COMMAND &t = view->get_tavocmd();
		t.ADS.support_mode(8, 12, 0);
		t.DXO.support("OF");
		t.DXO.set_value('O');
		t.DCO.support("OF");
		t.DCO.set_value('O');
		view->update_capabilities();
		sim().clear_transcript();
	}
};

TEST(tavooutputdata, legacy_datatype_sends_the_depth)
{
	struct row {
		int packedrule;
		const char *adsreply;	// null: the camera takes it
		std::vector<std::string> texts;
		bool accepted;
	} rows[] = {
		{ 0, nullptr, { "ADS 8" }, true },
		{ 1, nullptr, { "DXO F", "DCO F", "ADS 8" }, true },
		// A refused depth puts extraction and compression back.
		{ 1, "E0", { "DXO F", "DCO F", "ADS 8", "DXO O", "DCO O" }, false },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.texts.size());
		k4199 c;
		ASSERT_TRUE(c.view);
		c.view->get_tavocmd().packed12_extraction = r.packedrule;
		if (r.adsreply != nullptr)
			c.sim().add_script("ADS 8", r.adsreply);
		const int result = c.view->setvalue_datatype(1);
		EXPECT_EQ(result >= 0, r.accepted) << result;
		EXPECT_EQ(c.sim().texts(), r.texts);
		if (r.accepted) {
			EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_BITPERCHANNEL)->get_value(0), 8);
			EXPECT_EQ(c.view->get_work_property(ZELO_IDPROP_COLORTYPE)->get_value(0), 1);
			// The same type again asks nothing of the camera.
			c.sim().clear_transcript();
			EXPECT_EQ(c.view->setvalue_datatype(1), 1);
			EXPECT_TRUE(c.sim().texts().empty());
		}
	}
}

TEST(tavooutputdata, legacy_datatype_refuses_what_the_camera_lacks)
{
	k4199 c;
	ASSERT_TRUE(c.view);
	for (int type : { 0x400, 0x1000, 8, 0x10, 4 }) {
		SCOPED_TRACE(type);
		EXPECT_EQ(c.view->setvalue_datatype(type), ZELOERR_INVALIDPARAM);
	}
	EXPECT_TRUE(c.sim().texts().empty());
}

TEST(tavooutputdata, bit_per_channel_by_the_models_rule)
{
	struct row {
		int colorcommand;
		const char *adsreply;
		std::vector<std::string> texts;
		int result;
		double value;
		uint32_t marked;
	} rows[] = {
		{ 0, nullptr, { "ADS 8" }, 1, 8, 0x2022000 },
		{ 0, "E0", { "ADS 8" }, ZELOERR_COOLINGTROUBLE, 12, 0 },
		// The depth follows the binning's readout: at binning 1 nothing goes out.
		{ 1, nullptr, {}, 1, 8, 0x22000 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.texts.size() * 10 + r.colorcommand);
		k4199 c;
		ASSERT_TRUE(c.view);
		c.view->get_tavocmd().colorcommand = r.colorcommand;
		zelo_property *p = c.view->get_work_property(ZELO_IDPROP_BITPERCHANNEL);
		const int depths[] = { 8, 12 };
		p->set_attribute((int)(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE));
		p->support_modearray(depths, 2);
		p->set_value(12, 0, 1);
		if (r.adsreply != nullptr)
			c.sim().add_script("ADS 8", r.adsreply);
		EXPECT_EQ(c.view->set_propertyvalue_outputdatamode(p, 8), r.result);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(p->get_value(0), r.value);
		EXPECT_EQ(c.view->get_updatemask(0) & r.marked, r.marked);
		EXPECT_EQ(c.view->get_updatemask(1) & r.marked, r.marked);
		EXPECT_EQ(c.view->set_propertyvalue_outputdatamode(p, 10), ZELOERR_INVALIDPARAM);
	}
}

TEST(tavooutputdata, model_91_asks_the_grabber_for_its_depths_again)
{
	struct row {
		unsigned grabspec0;
		int result;
		std::vector<int> depths;
	} rows[] = {
		{ 0x202403, 1, { 8 } },		// a grabber of 8-bit taps: ADS offers 8 only
		{ 0x3, 0, { 8, 12 } },		// none of its depth bits: refused, ADS kept
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.grabspec0);
		camera c("K4199-95-12HR", "", r.grabspec0);
		c.sim().set_baud(9600);
		std::unique_ptr<viewtavo> view = c.make("K4199-95-12HR", "1.03.60");
		ASSERT_TRUE(view);
		TAVO_COMMAND &t = view->get_tavocmd();
		t.ADS.support_mode(8, 12, 0);
		t.cameramodel = 91;
		EXPECT_EQ(view->reconfirm_support_streamtype(0), r.result);
		std::vector<int> offered;
		for (int d : { 8, 10, 12, 16 })
			if (t.ADS.is_support(d))
				offered.push_back(d);
		EXPECT_EQ(offered, r.depths);
	}
}

// The fake camera (16 bits) with BIT PER CHANNEL as the test sets it.
struct fakecamera : camera
{
	std::unique_ptr<viewtavo> view;
	fakecamera() : camera("", "camera.type 10\nframe.width 2048\nframe.height 2048\nframe.streamtype 16\n", 268435456)
	{
		VIEWSTRINGINFO info = {};
		snprintf(info.model, sizeof(info.model), "FakeCamera");
		snprintf(info.version, sizeof(info.version), "0.00");
		info.cameramodel = 139;
		view = make(info);
		EXPECT_TRUE(view != nullptr);
	}
	void bits(double v)
	{
		zelo_property *p = view->get_work_property(ZELO_IDPROP_BITPERCHANNEL);
		p->add_attribute((int)ZPROP_ATTR_READABLE);
		p->set_value(v, 0, 1);
	}
	uint32_t word()
	{
		streamtype st;
		view->get_cameraoutput_type(st, 0);
		return (uint32_t)st.value & 0x237F;
	}
};

TEST(tavooutputdata, grabber_converts_the_depth_asked_for)
{
	struct row {
		int convert, fixed, asked, lutbits;
		uint32_t word;
	} rows[] = {
		{ 1, 0, 12, 16, 0x30C },	// 12 of 16 bits: the grabber's table does it
		{ 1, 0, 12, 12, 0x230C },	// a table narrower than the camera's bits
		{ 1, 0, 12, -1, 0x230C },	// no table at all
		{ 1, 0, 16, -1, 0x10 },		// nothing to convert
		{ 0, 0, 12, -1, 0x10 },		// the model converts nothing
		{ 0, 14, 16, -1, 0x2010 },	// fixed bits still need the table
		{ 0, 14, 16, 16, 0x10 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.asked * 100 + r.lutbits);
		fakecamera c;
		ASSERT_TRUE(c.view);
		c.view->get_tavocmd().grabber_bitdepth = r.convert;
		c.view->get_tavocmd().fixed_outputbits = r.fixed;
		c.grabber->lutbits = r.lutbits;
		c.bits(r.asked);
		EXPECT_EQ(c.word(), r.word);
	}
}

TEST(tavooutputdata, primary_buffer_holds_the_subarray_as_it_comes)
{
	struct row {
		int hsize;
		int32_t word;
	} rows[] = {
		{ 16, 0x0C },		// one step wide
		{ 64, 0x28000C },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.hsize);
		camera c("K30910-22C");
		std::unique_ptr<viewtavo> view = c.make("K30910-22C", "2.99");
		ASSERT_TRUE(view);
		auto set = [&](int id, double value) {
			zelo_property *p = view->get_work_property(id);
			ASSERT_NE(p, nullptr);
			p->add_attribute((int)ZPROP_ATTR_READABLE);
			p->set_value(value, 0, 1);
		};
		view->get_work_property(ZELO_IDPROP_SUBARRAYHSIZE)->support_range(16, 2048, 16);
		set(ZELO_IDPROP_PRIMARYBUFFERMODE, 2);
		set(ZELO_IDPROP_SUBARRAYMODE, 2);
		set(ZELO_IDPROP_SUBARRAYHSIZE, r.hsize);
		streamtype st;
		view->get_cameraoutput_type(st, 0);
		EXPECT_EQ(st.value, r.word);
		EXPECT_EQ(st.digitalbinning, 0);
		EXPECT_EQ(st.binning_horz, 0);
		// Sub-array off: the camera's own word.
		set(ZELO_IDPROP_SUBARRAYMODE, 1);
		view->get_cameraoutput_type(st, 0);
		EXPECT_NE(st.value & 0xFFFF, 0x0C);
	}
}

// A view whose split mode and output order the test chooses.
class orderview : public viewtavo
{
public:
	int split = 0;
	int32_t word = 0;
	int is_sensormode_splitview() override { return split; }
	int get_cameraoutput_type(streamtype &st, int) override
	{
		st = streamtype(word);
		return 1;
	}
};

TEST(tavooutputdata, frame_order_of_split_frames)
{
	struct row {
		int split;
		uint32_t word;
		int order;
	} rows[] = {
		{ 1, 0x00000010, 1 },
		{ 1, 0xA0000010, 1 },
		{ 1, 0x30000010, 3 },
		{ 0, 0x30000010, 1 },	// one view: the base's order
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.word);
		orderview v;
		v.split = r.split;
		v.word = (int32_t)r.word;
		int order = -1;
		EXPECT_EQ(v.get_buffer_frameorder(order), 1);
		EXPECT_EQ(order, r.order);
	}
}

// The K4199 with the colour data types and the stream rule the test sets.
// The colour word reaches the command set; the COLORTYPE shown follows the
// camera's stream at the next refresh.
class colourview : public viewtavo
{
public:
	void offer(uint32_t datatypes, int streamflags)
	{
		m_capability_datatype |= datatypes;
		stream_flags = streamflags;
	}
};

TEST(tavooutputdata, legacy_colour_datatypes)
{
	struct row {
		const char *name;
		int datatype, streamflags;
		bool rgb;		// the camera has RGB
		std::vector<std::string> texts;
		int result;
		int32_t colour;		// the colour word the command set gets
	} rows[] = {
		// Planar colour by OMD: the 8-bit and the deep letter, ADS behind
		// (already at the 12 bits the deep type takes).
		{ "OMD P, 8 bits", 0x400, 0x8, false, { "OMD P", "ADS 8" }, 1, 0x40000 },
		{ "OMD S, deep", 0x1000, 0x8, false, { "OMD S" }, 1, 0x20000 },
		// Packed colour by OMD: the depth is left to the camera.
		{ "OMD P only", 0x40000, 0x4, false, { "OMD P" }, 1, 0x80000 },
		{ "OMD P only, deep", 0x100000, 0x4, false, { "OMD P" }, 1, 0x10000 },
		// RGB switches the colour on and leaves ADS alone.
		{ "RGB", 0x400, 0, true, { "RGB O" }, 1, 3 },
		// A type the camera's word lacks.
		{ "not offered", 0x1000, 0, false, {}, ZELOERR_INVALIDPARAM, -1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		camera c("K4199-95-12HR");
		c.sim().set_baud(9600);
		for (const char *line : { "value OMD A", "value RGB F", "value DXO F", "value DCO F" })
			c.sim().add_line(line);
		auto *view = new colourview;
		std::unique_ptr<viewtavo> owner = c.make("K4199-95-12HR", "1.03.60", 0, nullptr, view);
		ASSERT_TRUE(owner);
		TAVO_COMMAND &t = view->get_tavocmd();
		t.ADS.support_mode(8, 12, 0);
		t.ADS.set_value(12);
		t.OMD.support("APS");
		if (r.rgb)
			t.RGB.support("OF");
		view->update_capabilities();
		view->offer(r.result < 0 ? 0 : (uint32_t)r.datatype, r.streamflags);
		t.set_cmdcolor(-1);
		c.sim().clear_transcript();
		EXPECT_EQ(view->setvalue_datatype(r.datatype), r.result);
		EXPECT_EQ(c.sim().texts(), r.texts);
		EXPECT_EQ(t.cmdcolor, r.colour);
	}
}

TEST(tavooutputdata, data_extraction_word)
{
	const uint32_t RW = ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE;
	struct row {
		const char *name;
		bool dxo;
		uint32_t attribute;	// of EXTRACTION MODE
		int lock;		// 0 none, 1 while busy, 2 while ready too
		double views;		// NUMBER OF VIEW, 0: not readable
		uint32_t word;
	} rows[] = {
		{ "no extraction", false, RW, 0, 2, 0 },
		{ "offered, fixed", true, ZPROP_ATTR_READABLE, 0, 0, 3 },
		{ "changed while busy", true, RW, 0, 0, 0x3000003 },
		{ "changed while ready", true, RW, 1, 0, 0x1000003 },
		{ "changed never", true, RW, 2, 0, 3 },
		{ "two views", true, RW, 1, 2, 0x11000003 },
		{ "one view", true, RW, 1, 1, 0x1000003 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		k4199 c;
		ASSERT_TRUE(c.view);
		if (!r.dxo)
			c.view->get_tavocmd().DXO.remove_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
		zelo_property *mode = c.view->get_work_property(ZELO_IDPROP_EXTRACTIONMODE);
		mode->set_attribute((int)r.attribute);
		if (r.lock == 1)
			mode->set_attribute_busylocked();
		else if (r.lock == 2)
			mode->set_attribute_readylocked();
		zelo_property *views = c.view->get_work_property(ZELO_IDPROP_NUMBEROFVIEW);
		views->set_attribute(r.views > 0 ? (int)ZPROP_ATTR_READABLE : 0);
		views->support_range(1, 2, 1);
		views->set_value(r.views > 0 ? r.views : 1, 0, 1);
		c.view->update_capabilities();
		EXPECT_EQ(c.view->getvalue_capability_dataextraction(), r.word);
	}
}

} // namespace
