// Tests of the USB view's sequential trigger presets and footers: the
// preset map and its registers, single-precision values, direct gains above
// the map, a start index that waits for sequential mode, the inquiry
// failures; footers of either layout decoded, no footer array for a
// camera without footer or for no frames, the option data of a bundle and
// the child-frame records bounded by the buffers they are read from; the
// camera stamps a recorded frame takes from its buffer's footer, and the
// host stamp taken at the frame-valid hooks.
#include <gtest/gtest.h>

#include <string.h>

#include "qMisc.h"
#include "timestamp.h"

#include "iidcviewtest.h"
#include "zeloerr.h"

using namespace iidcviewtest;

namespace {

const uint32_t CSR = 0xF0F00000u;
const int PRESET_GAIN = 0x00901000, PRESET_EXPOSURE = 0x00902000, PRESET_DELAY = 0x00903000;

// A K30910-50U-52 whose sequential trigger offers `presets` presets.
struct presetrig : rig
{
	static iidcsim_config config_of(uint32_t control, uint32_t inquiry)
	{
		iidcsim_config c = camera_of("K30910-50U-52", "1.10");
		c.registers[CSR + 0x5000] = control;
		c.registers[CSR + 0x5004] = inquiry;
		return c;
	}
	explicit presetrig(int presets = 8, uint32_t control = 0x80000000u)
		: rig(config_of(control, (uint32_t)presets << 8))
	{
		view->opt_sequential_trigger = 1;
		view->set_opening(1);
	}
	// The preset registers built at opening.
	int build()
	{
		const int r = view->update_properties_sequentialtrigger(1, 1);
		view->set_opening(0);
		grabber->clear_log();
		return r;
	}
	void sequential(bool on)
	{
		put(ZELO_IDPROP_TRIGGERSOURCE, on ? 2 : 1);
		put(ZELO_IDPROP_TRIGGERMODE, on ? 9 : 1);
	}
};

// A view whose grabber reports a footer of `bytes` bytes.
struct footerrig : rig
{
	explicit footerrig(int bytes = 32) : rig(camera_of("K30910-50U-52", "1.10"))
	{
		grabber->answer("iidc_getfooterbytes", bytes);
	}
	void fill(int slot, int64_t frame, int layout)
	{
		const std::vector<uint8_t> f = iidcsim::footer(frame, (uint32_t)view->footerbytes, layout);
		memcpy(view->get_footer_pointer(slot), f.data(), f.size());
	}
	// `slots` footer slots, slot k holding frame k's footer of the
	// K30910-50U-52 layout: the footer array's attach result.
	int filled(int slots)
	{
		const int r = view->attach_footerarray(slots);
		if (r < 0)
			return r;
		for (int k = 0; k < slots; k++)
			fill(k, k, 3);
		put(ZELO_IDPROP_IMAGEFOOTERFORMAT, 3);
		return r;
	}
};

} // namespace

TEST(iidcviewusb_presets, map_and_registers)
{
	presetrig r;
	ASSERT_GT(r.viewok, 0);
	ASSERT_EQ(1, r.build());
	EXPECT_EQ(24, r.view->presetcount);
	EXPECT_EQ(8, r.p(ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET)->get_valuemax());
	// Trigger delay 0 follows the 8 gains and 8 exposures.
	zelo_property *delay0 = r.element(PRESET_DELAY, 0);
	ASSERT_NE(nullptr, delay0);
	ASSERT_EQ(1, r.view->set_propertyvalue_presetfeature(delay0, 0.5));
	EXPECT_EQ((std::vector<std::string>{ "0x5140 0x3F000000" }), r.grabber->calls_to("iidc_regwrite"));

	// An exposure as its single-precision pattern, read back as that value.
	zelo_property *exposure3 = r.element(PRESET_EXPOSURE, 3);
	exposure3->set_attribute(0x30000);
	exposure3->support_range(0, 10, 0);
	r.grabber->clear_log();
	ASSERT_EQ(1, r.view->set_propertyvalue_sequentialtrigger(exposure3, 0.0125));
	EXPECT_EQ((std::vector<std::string>{ "0x512C 0x3C4CCCCD" }), r.grabber->calls_to("iidc_regwrite"));
	EXPECT_EQ((double)0.0125f, exposure3->get_value(0));

	// Not a preset: no register.
	unsigned raw = 0;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, r.view->iidc_getsequentialtrigger_regvalue(r.p(ZELO_IDPROP_EXPOSURETIME), raw));
	EXPECT_EQ(ZELOERR_NOTSUPPORT, r.view->set_propertyvalue_presetfeature(r.p(ZELO_IDPROP_EXPOSURETIME), 1));
}

TEST(iidcviewusb_presets, direct_gain_above_the_map_is_the_last_index)
{
	static const double map[] = { 1.0, 2.0, 4.0, 8.0, 16.0 };
	struct row {
		double gain;
		int index;
	} rows[] = { { 3.0, 2 }, { 8.0, 3 }, { 100.0, 4 }, { 0.5, 0 } };
	presetrig r;
	ASSERT_GT(r.viewok, 0);
	ASSERT_EQ(1, r.build());
	r.view->set_directgain(map, 5);
	r.put(ZELO_IDPROP_DIRECTGAINMODE, 2);
	zelo_property *gain1 = r.element(PRESET_GAIN, 1);
	for (const row &c : rows) {
		r.grabber->clear_log();
		ASSERT_EQ(1, r.view->set_propertyvalue_presetfeature(gain1, c.gain));
		char want[32];
		snprintf(want, sizeof want, "0x5104 0x%X", (unsigned)c.index);
		EXPECT_EQ((std::vector<std::string>{ want }), r.grabber->calls_to("iidc_regwrite")) << c.gain;
	}
}

TEST(iidcviewusb_presets, start_index_waits_for_sequential_mode)
{
	presetrig r;
	ASSERT_GT(r.viewok, 0);
	r.sequential(false);
	ASSERT_EQ(1, r.build());
	zelo_property *start = r.p(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX);
	ASSERT_TRUE(start->is_support(5));
	ASSERT_EQ(1, r.view->set_propertyvalue_sequentialtrigger(start, 5));
	start->set_userset_lastvalue(5, 1);
	EXPECT_EQ(0, r.grabber->count("iidc_regwrite"));

	r.sequential(true);
	r.put(ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET, 8);
	ASSERT_EQ(1, r.view->update_properties_sequentialtrigger(1, 0));
	const std::vector<std::string> writes = r.grabber->calls_to("iidc_regwrite");
	ASSERT_EQ(1u, writes.size());
	EXPECT_EQ("0x5000 0x80000105", writes[0]); // one preset in use since opening
	EXPECT_EQ(5, start->get_value(0));
}

TEST(iidcviewusb_presets, inquiry_failures)
{
	struct row {
		uint32_t control;
		int presets, result;
	} rows[] = {
		{ 0x00000000u, 8, ZELOERR_NOTSUPPORT },
		{ 0x80000000u, 1, ZELOERR_INVALIDPARAM },
		{ 0x80000000u, 0, ZELOERR_INVALIDPARAM },
		{ 0x80000000u, 2, 1 },
	};
	for (const row &c : rows) {
		presetrig r(c.presets, c.control);
		ASSERT_GT(r.viewok, 0);
		double min = 0, max = 0, step = 0, def = 0;
		EXPECT_EQ(c.result, r.view->iidc_getsupportsequentialtrigger_numberofpreset(min, max, step, def))
			<< std::hex << c.control << " " << c.presets;
		if (c.result == 1) {
			EXPECT_EQ(1, min);
			EXPECT_EQ(c.presets, max);
		}
	}
}

TEST(iidcviewusb_footers, either_layout_decodes)
{
	struct row {
		int format; // IMAGE FOOTER FORMAT (0: not readable)
		int layout; // the camera's
	} rows[] = { { 3, 3 }, { 0, 1 }, { 31, 1 } };
	for (const row &c : rows) {
		footerrig r;
		ASSERT_GT(r.viewok, 0);
		if (c.format != 0)
			r.put(ZELO_IDPROP_IMAGEFOOTERFORMAT, c.format);
		ASSERT_GE(r.view->attach_footerarray(4), 0);
		ASSERT_EQ(3, r.view->get_stamptype());
		for (int k = 0; k < 4; k++)
			r.fill(k, 40 + k, c.layout);
		for (int k = 0; k < 4; k++) {
			STAMPINFO s;
			ASSERT_EQ(1, r.view->get_iidcusb3_stampinfo(s, k));
			EXPECT_EQ(iidcsim::stamp_microseconds(40 + k), s.counter) << c.format;
			EXPECT_EQ(iidcsim::stamp_frame(40 + k), s.stamp1) << c.format;
			EXPECT_EQ(0x5A5A, s.stamp2) << c.format;
		}
	}
}

TEST(iidcviewusb_footers, no_footer_or_no_frames_attach_nothing)
{
	struct row {
		int bytes, frames;
	} rows[] = { { 0, 4 }, { 32, 0 } };
	for (const row &c : rows) {
		footerrig r(c.bytes);
		ASSERT_GT(r.viewok, 0);
		const int before = r.view->get_stamptype();
		EXPECT_GE(r.view->attach_footerarray(c.frames), 0);
		EXPECT_EQ(before, r.view->get_stamptype()) << c.bytes << " " << c.frames;
		EXPECT_EQ(0, r.view->footercount);
		EXPECT_EQ(nullptr, r.view->get_footer_pointer(0));
		EXPECT_EQ(ZELOERR_NOTSUPPORT, r.view->update_footerinfo());
	}
	footerrig r;
	EXPECT_EQ(ZELOERR_INVALIDVALUE, r.view->attach_footerarray(-1));
}

TEST(iidcviewusb_footers, bundle_option_data_stays_in_its_block)
{
	footerrig r;
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.filled(6), 0);
	r.put(ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	r.put(ZELO_IDPROP_FRAMEBUNDLENUMBER, 4);
	r.grabber->answer("iidc_getframebundlemode", 2);
	r.grabber->propvalue(ZELO_IDPROP_FRAMEBUNDLENUMBER, 4);
	int bytes = 0;
	ASSERT_EQ(1, r.view->get_multilock_optionsize(bytes));
	ASSERT_EQ(80, bytes);
	std::vector<STAMPINFO> out(4);
	ASSERT_EQ(1, r.view->get_multilock_optiondata(3, out.data(), bytes));
	for (int j = 0; j < 4; j++) {
		const int slot = (3 + j) % 6;
		EXPECT_EQ(iidcsim::stamp_microseconds(slot), out[j].counter) << j;
		EXPECT_EQ(iidcsim::stamp_frame(slot), out[j].stamp1) << j;
	}
	int framestamp = 0;
	ASSERT_EQ(1, r.view->interpret_optiondata(out.data(), &framestamp));
	EXPECT_EQ(iidcsim::stamp_frame(3), framestamp);

	// A block of two records gets two, whatever the bundle says.
	std::unique_ptr<STAMPINFO[]> small(new STAMPINFO[2]);
	ASSERT_EQ(1, r.view->get_multilock_optiondata(0, small.get(), 2 * (int)sizeof(STAMPINFO)));
	EXPECT_EQ(iidcsim::stamp_microseconds(1), small[1].counter);
}

// A bundle as large as the camera's 16-bit frames-per-bundle field holds
// gets a record per frame; a number past that field is no camera's bundle
// and counts as one frame.
TEST(iidcviewusb_footers, bundle_option_data_of_the_largest_bundle)
{
	footerrig r;
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.filled(6), 0);
	r.grabber->answer("iidc_getframebundlemode", 2);
	const struct {
		int number, records;
	} bundles[] = { { 4097, 4097 }, { 65535, 65535 }, { 65536, 1 } };
	for (const auto &b : bundles) {
		SCOPED_TRACE(b.number);
		r.grabber->propvalue(ZELO_IDPROP_FRAMEBUNDLENUMBER, b.number);
		std::vector<STAMPINFO> out((size_t)b.number + 1);
		ASSERT_EQ(1, r.view->get_multilock_optiondata(2, out.data(), (int)(out.size() * sizeof(STAMPINFO))));
		const int last = b.records - 1;
		EXPECT_EQ(iidcsim::stamp_microseconds((2 + last) % 6), out[(size_t)last].counter);
		EXPECT_EQ(0u, out[(size_t)b.records].counter);
	}
}

TEST(iidcviewusb_footers, child_frame_records_stay_in_the_bundle)
{
	// The grabber's bundle number is far larger than the records it wrote.
	footerrig r;
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.view->attach_footerarray(4), 0);
	r.grabber->propvalue(ZELO_IDPROP_FRAMEBUNDLENUMBER, 100000);
	struct record {
		uint32_t microseconds;
		uint16_t stamp1, stamp2;
	};
	const int perbundle = r.view->get_framesperbuffer();
	std::unique_ptr<record[]> records(new record[(size_t)perbundle]);
	for (int i = 0; i < perbundle; i++)
		records[(size_t)i] = { 100u + (uint32_t)i, (uint16_t)i, 0 };
	EXPECT_GE(r.view->set_updated_childframeinfo(0, records.get()), 0);
}

// The end of each frame's valid period takes that frame's footer: its time
// counter as the frame's time in the stamp ring and its two stamp words
// beside it, frame after frame round the footer slots.
TEST(iidcviewusb_footers, frame_valid_end_stamps_the_ring_from_the_footer)
{
	footerrig r;
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.view->attach_footerarray(4), 0);
	r.put(ZELO_IDPROP_IMAGEFOOTERFORMAT, 3);
	ASSERT_EQ(1, r.view->alloc_stampring(8));
	timestamp *ring = r.view->stamps();
	const int first = ring->get_last_frame();
	for (int k = 0; k < 6; k++) {
		r.fill(k % 4, 3000 + k, 3);
		ASSERT_EQ(1, r.view->on_vvalidend(0)) << k;
		// One frame stamped per frame-valid end.
		const int last = ring->get_last_frame();
		ASSERT_EQ(first + 1 + k, last);
		unsigned sec = 0;
		int usec = 0;
		ASSERT_TRUE(ring->get_stamp(last, sec, usec)) << k;
		const uint32_t us = iidcsim::stamp_microseconds(3000 + k);
		EXPECT_EQ(us / 1000000u, sec) << k;
		EXPECT_EQ((int)(us % 1000000u), usec) << k;
		EXPECT_EQ((int32_t)iidcsim::stamp_frame(3000 + k), r.view->ring_framestamp(last % 8)) << k;
		EXPECT_EQ(0x5A5A, r.view->ring_camerastamp(last % 8)) << k;
	}
}

// A recorded frame takes the stamps of the footer the grabber put into its
// capture buffer's slot (a bundle's frames from that slot on); without
// footer stamps the base keeps its own.
TEST(iidcviewusb_footers, recorded_frames_take_their_buffer_s_footer)
{
	footerrig r;
	ASSERT_GT(r.viewok, 0);
	VIEWGRAB_CAMERASTAMPS s = {};
	EXPECT_EQ(0, r.view->get_camerastamps(0, 0, s));
	ASSERT_GE(r.view->attach_footerarray(4), 0);
	r.put(ZELO_IDPROP_IMAGEFOOTERFORMAT, 3);
	for (int k = 0; k < 4; k++)
		r.fill(k, 2000000 + 10 * k, 3);
	struct row {
		long long frame;
		int buffer, slot;
	} rows[] = { { 0, 0, 0 }, { 9, 1, 1 }, { 6, 3, 3 }, { 5, -1, 1 } };
	for (const row &c : rows) {
		ASSERT_EQ(1, r.view->get_camerastamps(c.frame, c.buffer, s)) << c.frame;
		const uint32_t us = iidcsim::stamp_microseconds(2000000 + 10 * c.slot);
		EXPECT_EQ(us / 1000000u, s.time.sec) << c.frame;
		EXPECT_EQ((int32_t)(us % 1000000u), s.time.microsec) << c.frame;
		EXPECT_EQ(iidcsim::stamp_frame(2000000 + 10 * c.slot), s.framestamp) << c.frame;
		EXPECT_EQ(0x5A5A, s.camerastamp) << c.frame;
		EXPECT_EQ(VIEWGRAB_STAMP_TIME | VIEWGRAB_STAMP_FRAME | VIEWGRAB_STAMP_CAMERA, s.fields);
	}
}

// With the module as the stamp producer a frame is stamped as it starts
// (stamp timing 8): its buffer takes the time held at the frame-valid
// begin, not its arrival's; a begin whose frame never came is replaced by
// the next one, so each frame keeps one stamp of its own.
TEST(iidcviewusb_footers, frames_take_the_stamp_of_their_frame_valid_begin)
{
	footerrig r;
	ASSERT_GT(r.viewok, 0);
	timestamp *ring = r.view->stamps();
	ASSERT_NE(nullptr, ring);
	ring->alloc(timestamp::TYPE_HOST, 8);
	ring->set_stamp_timing(8);
	ring->set_base_stamp();
	auto now_us = [] {
		unsigned sec = 0, usec = 0;
		qMisc::gettimeofday(sec, usec);
		return (long long)sec * 1000000 + usec;
	};
	auto stamp_us = [&](int frame) {
		unsigned sec = 0;
		int usec = 0;
		EXPECT_TRUE(ring->get_stamp(frame, sec, usec)) << frame;
		return (long long)sec * 1000000 + usec;
	};
	for (int frame = 0; frame < 3; frame++) {
		// Frame 1's first begin has no frame: the second begin stands.
		if (frame == 1) {
			r.view->on_vvalidbegin(0);
			qMisc::sleep(20);
		}
		const long long before = now_us();
		r.view->on_vvalidbegin(0);
		const long long after = now_us();
		qMisc::sleep(20);
		r.view->on_callback_fromgrab(r.grabber.get(), 0x1, frame, nullptr);
		EXPECT_EQ(frame, ring->get_last_frame());
		EXPECT_GE(stamp_us(frame), before) << frame;
		EXPECT_LE(stamp_us(frame), after) << frame;
	}
	// At stamp timing 1 nothing is held at the begin: the arrival stamps.
	ring->set_stamp_timing(1);
	r.view->on_vvalidbegin(0);
	qMisc::sleep(20);
	const long long before = now_us();
	r.view->on_callback_fromgrab(r.grabber.get(), 0x1, 3, nullptr);
	EXPECT_GE(stamp_us(3), before);
}
