// The camera table and the model register tables over a fake access
// object: identification by model and version text, the words read per
// access unit, the pruning by stored flag and visibility, the heater rule,
// the current value names and the two write forms.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ctrlreg.h"
#include "reginfo.h"
#include "zeloconfig.h"

namespace {

// Registers by address; reads of an address in `failing` fail.
class fakereg : public CTRLREG
{
public:
	// With a unit of 2 the tables read a value and its visibility as separate words. With 4, one
	// read at the value's address brings both, the value in the upper 16 bits.
	explicit fakereg(long unit) : CTRLREG(nullptr, ctrlregkeys()), m_unit(unit) {}
	long get_accessunit() override { return m_unit; }
	bool regread(uint16_t address, uint32_t &value) override
	{
		// Logged before the failure check, so a refused address is the last entry in the list.
		reads.push_back(address);
		if (failing.count(address))
			return false;
		// The subscript inserts 0 for an address the test did not set, so an unset register reads
		// as 0 and succeeds.
		value = regs[address];
		return true;
	}
	bool regwrite(uint16_t address, uint32_t value) override
	{
		writes.push_back({ address, value });
		regs[address] = value;
		return true;
	}
	bool set_psword() override { return true; }
	bool reset_psword() override { return true; }

	std::map<uint16_t, uint32_t> regs;
	std::set<uint16_t> failing;
	std::vector<uint16_t> reads;
	std::vector<std::pair<uint16_t, uint32_t>> writes;

private:
	long m_unit;
};

// Collects the ids of the parameters left after pruning; a null map entry is one the camera does
// not offer.
std::set<int> present(const camreginfo &r)
{
	std::set<int> ids;
	for (int id = 0; id < _total_regid; id++) {
		if (r.map[id])
			ids.insert(id);
	}
	return ids;
}

std::vector<std::string> offered(const camreginfo &r, int id)
{
	std::vector<std::string> names;
	// A parameter's rows end at the one with a null valuetext. Rows without bSupportValue are
	// skipped, so the current value's name may be absent from this list.
	for (const _hwreg_assign *row = r.map[id]; row && row->valuetext; row++) {
		if (row->bSupportValue)
			names.push_back(row->valuetext);
	}
	return names;
}

TEST(CameraTable, IdentifiesByPrefixAndVersionText)
{
	// The longer prefix has to win: K30910-22CU also begins with K30910-22C, yet 3.2 gives
	// 0x28000003 for the one and 0x18000003 for the other. Letter case does not matter, and 0
	// means no entry matched.
	struct {
		const char *model, *version;
		REGCAMERAID id;
	} cases[] = {
		{ "K30910-22CU", "3.2", 0x28000003 },
		{ "K30910-22CU", "2.9", 0x28000002 },
		{ "K30910-22CU", "1.0", 0x28000001 },
		{ "K30910-22C", "2.5", 0x18000002 },
		{ "K30910-22C", "3.2", 0x18000003 },
		// Versions compare as texts: "3.10" sorts below "3.2".
		{ "K30910-22C", "3.10", 0x18000002 },
		{ "k30910-22c", "3.2", 0x18000003 },
		{ "K17816-20C", "3.9", 0x40000020 },
		{ "K17816-20C", "4.0", 0x10000010 },
		{ "K17816-20CU", "3.99", 0x40000020 },
		{ "K17816-20CU", "4.0", 0x40000010 },
		{ "K50289-C01", "1.11", 0x10002000 },
		{ "K50289-C01", "1.10", 0x10001000 },
		// A suffix after a prefix still matches it.
		{ "K30910-22CU-R2", "3.2", 0x28000003 },
		{ "K30910-42U40", "1.0", 0x4000000E },
		{ "K30910-42U", "2.3", 0x2000000A },
		{ "K95143-50U", "", 0x40000300 },
		{ "K99999-10", "1.0", 0 },
		{ "", "", 0 },
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.id, _get_cameraid(c.model, c.version)) << c.model << " " << c.version;
	EXPECT_TRUE(is_ctrltype_command(0x18000003));
	EXPECT_TRUE(is_ctrltype_iidc132(0x28000003));
	EXPECT_TRUE(is_ctrltype_iidc200(0x40000010));
	EXPECT_FALSE(is_ctrltype_iidc200(0x28000003));
}

// The command set of a K30910-22C v3.2: six EEPROM words.
void k30910_22c(fakereg &f, uint32_t value1, uint32_t visible1, uint32_t value2, uint32_t stored, uint32_t heater)
{
	// Replaces the whole register map. The second visibility word is fixed at 0xFFFF, so only the
	// stored flag and value2 decide what word 2 contributes.
	f.regs = { { 0x00FC, value1 }, { 0x00FE, visible1 }, { 0x00F8, value2 },
		   { 0x00FA, 0xFFFF }, { 0x00C0, stored },   { 0x001A, heater } };
}

TEST(ModelTables, StoredFlagGatesTheSecondWord)
{
	// Both conditions are needed: 0x0400 stored and 0x8000 in word 2 add ids 5 and 11, while
	// either one alone leaves ids 0 to 4.
	struct {
		uint32_t stored, value2;
		std::set<int> ids;
	} cases[] = {
		// Without 0x400 nothing of word 2, even when it asks for more.
		{ 0x0000, 0x8000, { 0, 1, 2, 3, 4 } },
		{ 0x0400, 0x8000, { 0, 1, 2, 3, 4, 5, 11 } },
		{ 0x0400, 0x0000, { 0, 1, 2, 3, 4 } },
	};
	for (const auto &c : cases) {
		fakereg f(2);
		k30910_22c(f, 0, 0xFFFF, c.value2, c.stored, 0x8000);
		camreginfo r;
		clear_camreginfo(r);
		ASSERT_TRUE(get_camreginfo(&f, r, 0x18000003));
		EXPECT_EQ(c.ids, present(r)) << std::hex << c.stored << " " << c.value2;
	}
	// The words are read in their order, once.
	fakereg f(2);
		k30910_22c(f, 0, 0xFFFF, 0, 0, 0);
	camreginfo r;
	clear_camreginfo(r);
	ASSERT_TRUE(get_camreginfo(&f, r, 0x18000001));
	// All six are read although the stored flag is 0 here, so the flag prunes after the reading
	// and saves no access.
	EXPECT_EQ((std::vector<uint16_t>{ 0x00FC, 0x00FE, 0x00F8, 0x00FA, 0x00C0, 0x001A }), f.reads);
}

TEST(ModelTables, VisibilityGatesParameters)
{
	// A K17816-20CU: word 1 invisible leaves only its ungated parameters.
	fakereg f(4);
	// The lower half of each word is visibility, so 0x4000 in the second one is a visibility bit
	// and both values are 0.
	f.regs = { { 0x10FC, 0x0000 << 16 | 0x0000 }, { 0x10F8, 0x0000 << 16 | 0x4000 } };
	camreginfo r;
	clear_camreginfo(r);
	ASSERT_TRUE(get_camreginfo(&f, r, 0x40000010));
	EXPECT_EQ((std::set<int>{ 0, 1, 5, 6, 7, 8, 9, 11 }), present(r));
	EXPECT_EQ((std::vector<uint16_t>{ 0x10FC, 0x10F8 }), f.reads);
	EXPECT_STREQ("OFF", get_regvaluename(r, regid_targettemperature));
}

TEST(ModelTables, HeaterRuleAndSharedNames)
{
	// Heater bit 0x8000 folds the two air choices into a plain "Air", but the current name still
	// comes from the value bits. So 0x0800 with the heater reads "Air(Rapid)", a name that is not
	// among the choices offered.
	struct {
		uint32_t value1, heater;
		const char *current;
		std::vector<std::string> choices;
	} cases[] = {
		{ 0x0800, 0x8000, "Air(Rapid)", { "Air", "Water" } },
		{ 0x0800, 0x0000, "Air(Rapid)", { "Air(Standard)", "Air(Rapid)", "Water" } },
		{ 0x0000, 0x0000, "Air(Standard)", { "Air(Standard)", "Air(Rapid)", "Water" } },
		{ 0xC000, 0x8000, "Water", { "Air", "Water" } },
		{ 0x8000, 0x8000, "Water", { "Air", "Water" } },
		{ 0x4000, 0x8000, "Air(Off)", { "Air", "Water" } },
	};
	for (const auto &c : cases) {
		fakereg f(2);
		k30910_22c(f, c.value1, 0xFFFF, 0, 0, c.heater);
		camreginfo r;
		clear_camreginfo(r);
		ASSERT_TRUE(get_camreginfo(&f, r, 0x18000001));
		EXPECT_STREQ(c.current, get_regvaluename(r, regid_coolertype)) << std::hex << c.value1;
		EXPECT_EQ(c.choices, offered(r, regid_coolertype)) << std::hex << c.value1;
	}
}

TEST(ModelTables, K68257CarriesTheK90645Parameters)
{
	// Visibility is 0xFFFF in both words, so only bit 0x4000 of the second value decides whether
	// ids 14 and 15 appear.
	for (uint32_t value2 : { 0x0000u, 0x4000u }) {
		fakereg f(4);
		f.regs = { { 0x10FC, 0xFFFF }, { 0x10F8, value2 << 16 | 0xFFFF } };
		camreginfo r;
		clear_camreginfo(r);
		ASSERT_TRUE(get_camreginfo(&f, r, 0x40000020));
		const std::set<int> expected = value2 ? std::set<int>{ 0, 1, 13, 14, 15 } : std::set<int>{ 0, 1, 13 };
		EXPECT_EQ(expected, present(r));
		// Only the presence of a name is checked: the "ON" and "OFF" on the right stand for a
		// non-null and a null result, not for the value's own text.
		EXPECT_STREQ(value2 ? "ON" : "OFF", get_regvaluename(r, regid_darovacompatibility) ? "ON" : "OFF");
	}
}

TEST(ModelTables, FailedReadsAndUnknownModels)
{
	fakereg f(2);
		k30910_22c(f, 0, 0xFFFF, 0, 0, 0);
	f.failing = { 0x00F8 };
	camreginfo r;
	clear_camreginfo(r);
	EXPECT_FALSE(get_camreginfo(&f, r, 0x18000003));
	// A read stops at the first failure.
	EXPECT_EQ((std::vector<uint16_t>{ 0x00FC, 0x00FE, 0x00F8 }), f.reads);
	clear_camreginfo(r);
	// Id 0 is what _get_cameraid gives for an unknown model. 0x10000999 is nonzero but has no
	// table, and must fail as well.
	EXPECT_FALSE(get_camreginfo(&f, r, 0));
	EXPECT_FALSE(get_camreginfo(&f, r, 0x10000999));
	EXPECT_FALSE(get_sswvalue(nullptr, r));
	// The dark offset selection has no display name.
	EXPECT_EQ(nullptr, get_regidname(regid_darkoffsetselect));
	// _total_regid is one past the last id, so this checks the upper bound of the name lookup.
	EXPECT_EQ(nullptr, get_regidname(_total_regid));
	EXPECT_STREQ("Tap Boundary Correction", get_regidname(regid_tapboundarycorrection));
}

TEST(ModelTables, WritesKeepTheOtherBits)
{
	// The fake's registers stay empty, so the bits kept in the writes can only come from the
	// _reg_info passed in, not from a fresh read.
	fakereg f(2);
	_reg_info value = { 0x00FC, true, 0x1234 };
	_reg_info visible = { 0x00FE, true, 0xABCD };
	// The mask comes first, then the new bits: 0x1234 has none of the 0xC800 bits set, so the word
	// written is 0xD234.
	EXPECT_TRUE(set_regvalue(&f, value, 0xC800, 0xC000));
	// This form puts value and visibility into one 32-bit word, 0x1234ABCD. The upper half starts
	// again from 0x1234, not 0xD234, so the first call left the caller's _reg_info unchanged.
	EXPECT_TRUE(set_regvalue(&f, value, visible, 0x1000, 0x1000));
	ASSERT_EQ(2u, f.writes.size());
	EXPECT_EQ(0x00FC, f.writes[0].first);
	EXPECT_EQ((0x1234u & ~0xC800u) | 0xC000u, f.writes[0].second);
	EXPECT_EQ((0x1234u | 0x1000u) << 16 | 0xABCDu, f.writes[1].second);
}

} // namespace
