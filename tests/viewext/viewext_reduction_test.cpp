// Data reduction switches over the region mask, and the inter-frame
// processing switches: inhibit rule and extended parameter ids.
#include <gtest/gtest.h>

#include "extview.h"

namespace {

// Both access bits are compared at once, so a check can tell read-only from read and write.
const uint32_t RW = ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE;

// A view whose camera can extract and compress, with NUMBER OF VIEW `views`.
struct reducingview : extview {
	explicit reducingview(int views)
	{
		capability = 0x2 | 0x4;
		extraction_enabled = 1;
		expose(SLOT_NUMBEROFVIEW, views);
		m_opening = 1;
	}
	// Puts a mask in place without sending a region block, so the switches can be tested apart
	// from the block checks. The mask bytes alone are not enough: the view count kept beside them
	// is what a later change of NUMBER OF VIEW is measured against.
	void set_mask(int views)
	{
		unsigned char mask[4] = { 1, 0, 0, 1 };
		store_regionmask(mask, sizeof mask);
		// The rectangle table remembers the views it was made for.
		rectable_views(views);
	}
	void rectable_views(int views)
	{
		// The array length, the set count and the remembered view count must agree, so all three
		// come from the same argument.
		m_regionsets = new regionset[views]();
		m_regionsetcount = views;
		m_regionviews = views;
	}
};

TEST(datareductionTest, ExtractionNeedsARegionMask)
{
	reducingview view(1);
	ASSERT_EQ(view.update_properties_datareduction(1, 1), 1);
	zelo_property *extraction = view.work(extview::SLOT_EXTRACTIONMODE);
	EXPECT_EQ(extraction->get_attribute() & RW, (uint32_t)ZPROP_ATTR_READABLE);
	EXPECT_TRUE(extraction->get_attribute() & ZPROP_ATTR_DATASTREAM);
	EXPECT_TRUE(extraction->is_support(1));
	EXPECT_FALSE(extraction->is_support(2));
	// Mode 2 is unsupported and the property is read-only at this point. The answer is
	// ZELOERR_NOTWRITABLE, so access is judged before the value.
	EXPECT_EQ(view.set_propertyvalue_datareduction(extraction, 2), ZELOERR_NOTWRITABLE);

	view.set_mask(1);
	view.update_properties_datareduction(1, 1);
	EXPECT_EQ(extraction->get_attribute() & RW, RW);
	EXPECT_EQ(extraction->get_attribute() & 0x3000u, 0u);
	ASSERT_EQ(view.set_propertyvalue_datareduction(extraction, 2), 1);
	EXPECT_EQ(extraction->get_value(), 2);
	EXPECT_EQ(view.dxo, 2);
	// Masking and comparing with the same constant demands all three bits; a single pending bit
	// would not pass.
	EXPECT_EQ(view.get_groupupdate(1) & 0x2020400u, 0x2020400u);

	// A family that cannot carry the switch out: nothing is stored.
	view.dxo_result = ZELOERR_UNREACH;
	// The family is asked before the property is changed, which is why the old value 2 survives
	// the refusal.
	EXPECT_EQ(view.set_propertyvalue_datareduction(extraction, 1), ZELOERR_UNREACH);
	EXPECT_EQ(extraction->get_value(), 2);
	EXPECT_EQ(view.set_propertyvalue_datareduction(extraction, 3), ZELOERR_INVALIDPARAM);
}

TEST(datareductionTest, ANewNumberOfViewsDropsTheMask)
{
	reducingview view(1);
	view.set_mask(1);
	// The camera side is set to mode 2 directly; the update must carry that into the property, as
	// the value check below shows.
	view.dxo = 2;
	// Marked by hand so that dropping the mask has a pending bit to clear.
	view.mark_groupupdate(0x2000000);
	view.update_properties_datareduction(1, 1);
	ASSERT_TRUE(view.is_set_regionmask());
	EXPECT_EQ(view.work(extview::SLOT_EXTRACTIONMODE)->get_value(), 2);

	// The mask was made for one view, so two views no longer match it and the next update has to
	// discard it.
	view.work(extview::SLOT_NUMBEROFVIEW)->set_value(2);
	view.update_properties_datareduction(1, 1);
	EXPECT_FALSE(view.is_set_regionmask());
	EXPECT_EQ(view.get_regionviews(), 0);
	// Exactly one write, back to mode 1: the camera must not go on extracting with a mask that is
	// gone.
	EXPECT_EQ(view.dxo_writes, (std::vector<int>{ 1 }));
	EXPECT_EQ(view.get_groupupdate(0) & 0x2000000u, 0u);
	zelo_property *extraction = view.work(extview::SLOT_EXTRACTIONMODE);
	EXPECT_EQ(extraction->get_value(), 1);
	EXPECT_FALSE(extraction->is_support(2));
	EXPECT_FALSE(extraction->get_attribute() & ZPROP_ATTR_WRITABLE);
}

TEST(datareductionTest, CompressionLocksExtractionWhenTheyCannotCombine)
{
	// The two passes differ only in whether the family can combine the switches. A mask is set in
	// both, so a missing mask cannot be what locks extraction.
	for (int combinable = 0; combinable <= 1; combinable++) {
		reducingview view(1);
		view.combinable = combinable;
		view.set_mask(1);
		view.update_properties_datareduction(1, 1);
		zelo_property *extraction = view.work(extview::SLOT_EXTRACTIONMODE);
		zelo_property *compression = view.work(extview::SLOT_COMPRESSIONMODE);
		ASSERT_EQ(view.set_propertyvalue_datareduction(compression, 2), 1);
		// Access is worked out in the update, so it has to run again after compression was
		// switched on.
		view.update_properties_datareduction(1, 1);
		EXPECT_EQ((extraction->get_attribute() & ZPROP_ATTR_WRITABLE) != 0, combinable == 1) << combinable;
		// Compression stays writable in both passes; otherwise there would be no way to switch it
		// off and free extraction again.
		EXPECT_TRUE(compression->get_attribute() & ZPROP_ATTR_WRITABLE);
	}
	extview plain;
	// Writable and given a value within its range, so ZELOERR_NOTSUPPORT can only mean that this
	// property is not one of the reduction switches.
	zelo_property *other = plain.expose(extview::SLOT_NUMBEROFVIEW, 1, RW);
	other->support_range(1, 4, 1);
	EXPECT_EQ(plain.set_propertyvalue_datareduction(other, 1), ZELOERR_NOTSUPPORT);
}

TEST(aluTest, InhibitRule)
{
	enum { INTERNAL = 1, EXTERNAL = 2 };
	const int SLOT_CAPTUREMODE = 4113, SLOT_ALUENABLE = 4114, SLOT_RECURSIVE = 4125, SLOT_SPOTNOISE = 4127,
		  SLOT_AVERAGING = 4123;
	// The rows show an order of precedence. Capture mode 2 inhibits even with the switch at 2.
	// Otherwise switch value 2 allows processing under an external trigger and 1 inhibits it under
	// an internal one. With 3, or no switch at all, the trigger decides: external inhibits, unless
	// the trigger mode is 6 or processing was enabled for trigger mode.
	const struct {
		int capturemode; // 0: not offered
		int aluenable; // 0: not offered
		int source, triggermode;
		int intriggermode;
		int inhibited;
	} rows[] = {
		{ 0, 0, INTERNAL, 1, 0, 0 },
		{ 2, 2, INTERNAL, 1, 0, 1 }, // a calibration capture
		{ 1, 2, EXTERNAL, 1, 0, 0 },
		{ 1, 1, INTERNAL, 1, 0, 1 },
		{ 1, 3, EXTERNAL, 1, 0, 1 },
		{ 1, 3, EXTERNAL, 6, 0, 0 }, // START
		{ 1, 3, INTERNAL, 1, 0, 0 },
		{ 0, 0, EXTERNAL, 1, 0, 1 },
		{ 0, 0, EXTERNAL, 1, 1, 0 },
	};
	for (const auto &r : rows) {
		extview view;
		// Zero leaves the property out altogether, which tests the rule for a camera without it,
		// not for one holding the value 0.
		if (r.capturemode)
			view.expose(SLOT_CAPTUREMODE, r.capturemode);
		if (r.aluenable)
			view.expose(SLOT_ALUENABLE, r.aluenable);
		view.expose(extview::SLOT_TRIGGERSOURCE, r.source);
		view.expose(extview::SLOT_TRIGGERMODE, r.triggermode);
		view.enable_interframealu_in_triggermode(r.intriggermode ? 3 : 2);
		zelo_property *ops[] = { view.expose(SLOT_RECURSIVE, 1, RW), view.expose(SLOT_AVERAGING, 1, RW),
					 view.expose(SLOT_SPOTNOISE, 1, RW) };
		EXPECT_EQ(view.update_inhibit_properties_alu(), r.inhibited)
			<< r.capturemode << " " << r.aluenable << " " << r.source << " " << r.triggermode;
		// The return value and the top bit of the second attribute word must agree on all three
		// operations, since a caller may look at either.
		for (zelo_property *p : ops)
			EXPECT_EQ((p->get_attribute2() & 0x80000000u) != 0, r.inhibited == 1) << p->get_name();
	}
}

TEST(aluTest, ExtendedParameterIdsStopAtTheFirstUnknown)
{
	extview view;
	// The list ends at 0, but reading stops earlier, at 0x12345678. The valid id after it is
	// therefore not taken and the count is 2. The first two are given in descending order to show
	// the sorting.
	view.support_extended_param((int)0xC00181E2, (int)0xC00181E1, (int)0x12345678, (int)0xC00281E3, 0);
	int count = 0;
	ASSERT_EQ(view.queryparamcount(count), 1);
	ASSERT_EQ(count, 2);
	int ids[2] = {};
	view.queryparamid(ids, 2);
	EXPECT_EQ((uint32_t)ids[0], 0xC00181E1u);
	EXPECT_EQ((uint32_t)ids[1], 0xC00181E2u);

	// Kept sorted without duplicates as the list grows past its first block.
	for (uint32_t id = 0xC0000010; id < 0xC0000010 + 12; id++)
		view.support_extended_param((int)id, (int)0xC00181E1, 0);
	view.support_extended_param((int)0xC0000011, 0);
	ASSERT_EQ(view.queryparamcount(count), 1);
	ASSERT_EQ(count, 14);
	// Twelve new ids join the two already held, which makes 14. The repeats of 0xC00181E1 and
	// 0xC0000011 add nothing. Every id has its top bit set, so all are negative as int and signed
	// comparison gives the same order as unsigned.
	std::vector<int> all(14);
	view.queryparamid(all.data(), 14);
	for (int i = 1; i < 14; i++)
		EXPECT_LT(all[i - 1], all[i]) << i;
}

TEST(aluTest, SoftwareStartEmulationNeedsSupportAndUse)
{
	// Columns are supported, active and expected answer; only both together give 1.
	const int rows[][3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 1 } };
	for (const auto &r : rows) {
		extview view;
		view.m_softstart_supported = r[0];
		view.m_softstart_active = r[1];
		EXPECT_EQ(view.is_trigger_softwarestart_emulated(), r[2]);
	}
}

} // namespace
