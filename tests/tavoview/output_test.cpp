// What the TAVO view says of the camera output: the bytes of n pixels by
// stream kind, the look-up table upload's checks and what it sends, and
// the legacy binning bits.
#include "tavoview.h"

#include "property.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

TEST(tavooutput, bytes_for_pixels_by_kind)
{
	struct row {
		int32_t word;
		int packed;
		long long n, bytes;
	} rows[] = {
		{ 12, 1, 7, 9 },		// packed 12-bit: (7 / 2) x 3
		{ 12, 1, 2048, 3072 },
		{ 0x8008, 0, 7, 21 },		// colour 8-bit: three components
		{ 0xE010, 0, 2, 12 },		// a Bayer kind turned colour, 16 bits
		{ 0x4010, 0, 7, 7 },		// half kind, 16 bits
		{ 0x7000 | 12, 0, 4, 4 },	// half kind, 12 bits in 2 bytes
		{ 16, 0, 2048, 4096 },
		{ 10, 0, 3, 6 },		// 10 bits take 2 bytes
		{ 8, 0, 5, 5 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.word);
		streamtype st(r.word);
		st.packedoutput = r.packed;
		EXPECT_EQ(viewtavo::bytes_for_pixels(st, r.n), r.bytes);
	}
}

struct k30910 : camera
{
	std::unique_ptr<viewtavo> view;
	k30910() : camera("K30910-22C")
	{
		view = make("K30910-22C", "2.99");
		EXPECT_TRUE(view != nullptr);
		sim().clear_transcript();
	}
};

ZELODATA_LUT lut_record(int type, int page, void *data, int bytes)
{
	ZELODATA_LUT lut;
	memset(&lut, 0, sizeof(lut));
	lut.hdr.size = sizeof(lut);
	lut.luttype = type;
	lut.page = page;
	lut.data = data;
	lut.datasize = bytes;
	return lut;
}

TEST(tavooutput, lut_upload_checks_the_record_then_sends)
{
	k30910 c;
	c.sim().add_line("value LTD 0");
	cmd_LTD &ltd = c.view->get_tavocmd().LTD;
	ltd.support_param(2, 0);
	c.view->update_capabilities();
	ASSERT_EQ(c.view->getvalue_capability_lut_type() & 1, 1);
	EXPECT_EQ(c.view->getvalue_capability_lut_linearpointmax(), 16);

	int32_t points[36] = { 0, 0, 4095, 4095, 0, 0 };
	struct row {
		int type, page, bytes, result;
	} rows[] = {
		{ 1, 1, 15, ZELOERR_INVALIDVALUE },	// below two points
		{ 2, 1, 16, ZELOERR_NOTSUPPORT },	// a type the camera lacks
		{ 1, 3, 16, ZELOERR_INVALIDVALUE },	// above the highest table
		{ 1, -1, 16, ZELOERR_INVALIDVALUE },
		{ 1, 1, 17 * 8, ZELOERR_INVALIDVALUE },	// more points than a table takes
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.bytes * 10 + r.page);
		ZELODATA_LUT lut = lut_record(r.type, r.page, points, r.bytes);
		EXPECT_EQ(c.view->devsetdata_lut(&lut, sizeof(lut)), r.result);
	}
	EXPECT_TRUE(c.sim().texts().empty());

	ZELODATA_LUT lut = lut_record(1, 2, points, 16);
	EXPECT_EQ(c.view->devsetdata_lut(&lut, sizeof(lut)), 1);
	ASSERT_EQ(c.sim().texts().size(), 1u);
	EXPECT_EQ(c.sim().texts()[0].compare(0, 4, "LTD "), 0) << c.sim().texts()[0];
	EXPECT_NE(c.view->get_updatemask(0) & TAVOGROUP_SYSTEM, 0u);
}

TEST(tavooutput, binning_bits_of_the_old_interface)
{
	struct row {
		std::vector<int> binnings;
		uint32_t bits;
	} rows[] = {
		{ { 1, 2, 4 }, 0x6 },
		{ { 1, 2, 4, 12 }, 0x2000006 },
		{ { 1, 6, 8, 16, 32 }, 0x1000038 },
		{ { 1 }, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.bits);
		k30910 c;
		zelo_property *binning = c.view->get_work_property(ZELO_IDPROP_BINNING);
		ASSERT_NE(binning, nullptr);
		binning->support_modearray(r.binnings.data(), (int)r.binnings.size());
		c.view->update_capabilities();
		EXPECT_EQ((uint32_t)c.view->getvalue_capability_functions() & 0x300003E, r.bits);
		EXPECT_EQ((uint32_t)c.view->getvalue_capability_functions() & 0x100000, 0x100000u);
	}
}

TEST(tavooutput, trigger_bits_of_the_old_interface)
{
	struct row {
		const char *name;
		std::function<void(TAVO_COMMAND &)> change;
		uint32_t set, clear;
	} rows[] = {
		{ "the model's", [](TAVO_COMMAND &) {}, 0x300, 0x1000 },
		{ "no edge", [](TAVO_COMMAND &t) { t.synccmd_extedge = nullptr; }, 0x200, 0x100 },
		{ "a start", [](TAVO_COMMAND &t) { t.synccmd_softstart = t.synccmd_extlevel; }, 0x1200, 0 },
		{ "single lines", [](TAVO_COMMAND &t) { t.triggerscheme = 8; }, 0, 0x841300 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		k30910 c;
		TAVO_COMMAND &t = c.view->get_tavocmd();
		t.SPX.set_value(1);
		r.change(t);
		c.view->update_capabilities();
		const uint32_t functions = (uint32_t)c.view->getvalue_capability_functions();
		EXPECT_EQ(functions & r.set, r.set);
		EXPECT_EQ(functions & r.clear, 0u);
		EXPECT_NE(functions & 0x100000, 0u);
	}
}

// The trigger kinds of the old interface by model: each kind is offered
// when any trigger-mode slot that can make it is filled: PIV by its edge or
// pulse slot, external TDI by the TDI edge, TDI pulse or second-TDI pulse
// slot, internal TDI by any of the three TDI internal slots or the second
// TDI's internal slot. The words leave out the binning bits.
TEST(tavooutput, trigger_kinds_of_the_old_interface_by_model)
{
	struct row {
		const char *model, *version;
		bool tdioption;					// the option text "T" (TDI)
		std::function<void(TAVO_COMMAND &)> change;	// after the model setup
		uint32_t word;
	} rows[] = {
		// TDI pulse and internal, line slots: no area trigger at all.
		{ "K50289-504", "1.00", false, nullptr, 0x10C000 },
		{ "K50289-C01", "1.00", false, nullptr, 0x10C000 },
		// Edge, level, start and synchronous readout.
		{ "K30910-22C", "2.99", false, nullptr, 0x940300 },
		// PIV by its edge slot, then by its pulse slot beside a pulse trigger.
		{ "K7629-124A-06R212", "1.09", false, nullptr, 0x102300 },
		{ "K7629-201-07W220", "1.09", false, nullptr, 0x902300 },
		// The PIV and TDI options of the ER line.
		{ "K4199-95-12ERPT", "1.00", false, nullptr, 0x106300 },
		// TDI edge and the second TDI internal slot.
		{ "K5006-51", "1.00", false, nullptr, 0x10C300 },
		// With its TDI option: the TDI pulse and the third TDI internal slot.
		{ "K1898-01", "1.00", true, nullptr, 0x10C300 },
		// Both TDIs; the second one's pulse and internal slots alone still
		// make both kinds.
		{ "K1369-51", "1.00", false, nullptr, 0x10C300 },
		{ "K1369-51", "1.00", false,
		  [](TAVO_COMMAND &t) { t.synccmd_tdipulse = t.synccmd_tdiinternal = nullptr; }, 0x10C300 },
		{ "K1369-51", "1.00", false,
		  [](TAVO_COMMAND &t) { t.synccmd_tdipulse = t.synccmd_tdi2pulse = nullptr; }, 0x108300 },
		{ "K1369-51", "1.00", false,
		  [](TAVO_COMMAND &t) { t.synccmd_tdiinternal = t.synccmd_tdi2internal = nullptr; }, 0x104300 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(std::string(r.model) + " row " + std::to_string(&r - rows));
		camera c("K30910-22C");
		std::unique_ptr<viewtavo> view = c.make(r.model, r.version, 0, [&r](viewtavo &v) {
			if (!r.tdioption)
				return;
			TAVO_COMMAND &t = v.get_tavocmd();
			t.CAI_O.add_support(COMMAND_SUPPORT_READABLE);
			t.CAI_O.set_text("T");
		});
		ASSERT_TRUE(view != nullptr);
		if (r.change)
			r.change(view->get_tavocmd());
		view->update_capabilities();
		EXPECT_EQ((uint32_t)view->getvalue_capability_functions() & ~0x300003Fu, r.word)
			<< std::hex << view->getvalue_capability_functions();
	}
}

} // namespace
