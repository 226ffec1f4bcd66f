/*
 * The timing factories: every creation entry against the fixture (class,
 * every slot, every constant), the differences between related factories
 * that the model descriptions single out, and what a few factories' objects
 * then answer through their lookups.
 */
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "TAVOCMD.h"
#include "timingdescribe.h"
#include "timingfactories.h"
#include "timingfactory_fixture.h"
#include "timingtables.h"

namespace {

std::vector<std::string> split(const std::string &s, char c)
{
	std::vector<std::string> out;
	std::string item;
	std::istringstream in(s);
	while (std::getline(in, item, c))
		if (!item.empty())
			out.push_back(item);
	return out;
}

double value_of(const std::string &v)
{
	size_t slash = v.find('/');
	if (slash != std::string::npos)
		return strtod(v.substr(0, slash).c_str(), nullptr) / strtod(v.substr(slash + 1).c_str(), nullptr);
	return strtod(v.c_str(), nullptr);
}

/* The fixture row as the slot -> table name and constant -> value maps it states. */
void expectations(const factory_case &c, std::map<std::string, std::string> &slots, std::map<std::string, double> &numbers)
{
	for (const std::string &item : split(c.slots, ' ')) {
		size_t eq = item.find('=');
		for (const std::string &label : split(item.substr(0, eq), ','))
			slots[label] = item.substr(eq + 1);
	}
	for (const matrix_rule &m : c.matrix) {
		if (!m.group)
			continue;
		for (const char *s = m.speeds; *s; ++s) {
			for (int b : {1, 2, 4, 8, 16}) {
				char name[96];
				snprintf(name, sizeof name, m.pattern, *s, b);
				slots[std::string(m.group) + "." + *s + std::to_string(b)] = name;
			}
		}
	}
	for (const std::string &item : split(c.numbers, ' ')) {
		size_t eq = item.find('=');
		std::string name = item.substr(0, eq);
		std::vector<std::string> values = split(item.substr(eq + 1), ',');
		if (values.size() == 1) {
			numbers[name] = value_of(values[0]);
			continue;
		}
		for (size_t i = 0; i < values.size(); ++i)
			numbers[name + "[" + std::to_string(i) + "]"] = value_of(values[i]);
	}
}

timingdescription made_by(const char *name)
{
	for (const factory_case *c = factory_cases; c->name; ++c) {
		if (std::string(c->name) == name) {
			std::unique_ptr<timinginfo> t(c->make());
			return describe(*t);
		}
	}
	ADD_FAILURE() << "no fixture row " << name;
	return timingdescription();
}

/* Slots and constants in which two factories' objects differ. */
std::set<std::string> differences(const timingdescription &a, const timingdescription &b)
{
	std::set<std::string> out;
	for (const auto &s : a.slots)
		if (!b.slots.count(s.first) || b.slots.at(s.first) != s.second)
			out.insert(s.first);
	for (const auto &n : a.numbers)
		if (!b.numbers.count(n.first) || b.numbers.at(n.first) != n.second)
			out.insert(n.first);
	if (a.classname != b.classname)
		out.insert("class");
	return out;
}

TEST(timingfactory, every_factory_matches_its_description)
{
	std::set<std::string> factories;
	for (const factory_case *c = factory_cases; c->name; ++c) {
		SCOPED_TRACE(c->name);
		factories.insert(split(c->name, '(')[0]);
		// Deleted through the base, as the command layer does.
		std::unique_ptr<timinginfo> t(c->make());
		ASSERT_NE(nullptr, t);
		timingdescription d = describe(*t);
		EXPECT_EQ(c->classname, d.classname);

		std::map<std::string, std::string> slots;
		std::map<std::string, double> numbers;
		expectations(*c, slots, numbers);
		for (const auto &s : slots) {
			EXPECT_TRUE(d.slots.count(s.first)) << "no slot " << s.first;
			EXPECT_NE(nullptr, timingtable_find(s.second.c_str())) << "no table " << s.second;
		}
		for (const auto &s : d.slots) {
			const timingtable *expected = slots.count(s.first) ? timingtable_find(slots[s.first].c_str()) : nullptr;
			EXPECT_EQ(expected, s.second) << "slot " << s.first;
		}
		for (const auto &n : numbers)
			EXPECT_TRUE(d.numbers.count(n.first)) << "no constant " << n.first;
		for (const auto &n : d.numbers) {
			double expected = numbers.count(n.first) ? numbers[n.first] : 0;
			EXPECT_DOUBLE_EQ(expected, n.second) << "constant " << n.first;
		}
	}
	// One creation entry per model name of the factory header.
	EXPECT_EQ(103u, factories.size());
}

TEST(timingfactory, related_factories_differ_only_where_described)
{
	struct relation
	{
		const char *a, *b;
		std::set<std::string> differing;
	} relations[] = {
		{"K17816v021(1)", "K17816v022(1)", {"sync_delay_lines"}},
		{"K30910_22v250(1)", "K30910_22v260(1)", {"line_mode_extra_lines"}},
		{"K30910_22v260(1)", "K30910_22C_58(1)", {"readout_extra_lines"}},
		{"K7629_511v314", "K7629_512v314", {"tap2.B2"}},
		{"K1369_02", "K1369_51", {"T", "X"}},
		{"K50289_520", "K50289_A01", {}},
		{"K50289_520", "K92531_JIG01", {}},
		{"K30910_22v104(1)", "K30910_22v104(0)", {"min_exposure_floor"}},
	};
	for (const relation &r : relations)
		EXPECT_EQ(r.differing, differences(made_by(r.a), made_by(r.b))) << r.a << " / " << r.b;

	// The K7629-221: the 200's tables but the two binning-8 sub-array tables, ten times its SHT maxima.
	timingdescription k200 = made_by("K7629_200"), k221 = made_by("K7629_221");
	for (const std::string &key : differences(k200, k221)) {
		if (key == "tap1.A8" || key == "tap2.A8" || key == "exposuretime_max")
			continue;
		ASSERT_EQ(0u, key.find("tap")) << key;
		EXPECT_NE(std::string::npos, key.find(".sht_max[")) << key;
		EXPECT_DOUBLE_EQ(10 * k200.numbers[key], k221.numbers[key]) << key;
	}
	EXPECT_EQ(1u, differences(k200, k221).count("tap1.A8"));
	EXPECT_EQ(1u, differences(k200, k221).count("tap2.A8"));
	EXPECT_EQ("12", std::to_string((int)made_by("K30910_22C_58(1)").numbers["readout_extra_lines"]));
}

TEST(timingfactory, unset_slots_answer_no_table)
{
	TAVO_COMMAND cmd;
	cmd.SMD.support("NSA");
	cmd.SSP.support("SH");
	cmd.SPX.support_range(1, 8, 1, 1);

	// No normal table at either speed.
	std::unique_ptr<timinginfo> kw2(new_timinginfo_K4199_98KW2_07U796());
	cmd.SMD.set_value('N');
	for (char ssp : {'S', 'H'}) {
		cmd.SSP.set_value(ssp);
		EXPECT_EQ(nullptr, kw2->get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1)) << ssp;
	}

	// The Pch models: no scan 'H' tables, no binning-1 table.
	for (timinginfo *(*make)() : {new_timinginfo_TAVO2_PchMini, new_timinginfo_TAVO2_PchHR, new_timinginfo_TAVO2_PchHS}) {
		std::unique_ptr<timinginfo> t(make());
		cmd.SSP.set_value('H');
		for (char smd : {'N', 'S'}) {
			cmd.SMD.set_value(smd);
			for (int32_t b : {1, 2, 4, 8}) {
				cmd.SPX.set_value(b);
				EXPECT_EQ(nullptr, t->get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1)) << smd << b;
			}
		}
		cmd.SSP.set_value('S');
		cmd.SMD.set_value('S');
		cmd.SPX.set_value(1);
		EXPECT_EQ(nullptr, t->get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
		cmd.SPX.set_value(2);
		EXPECT_NE(nullptr, t->get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));
	}

	// The K30910-3x has no tables in any state.
	std::unique_ptr<timinginfo> k3x(new_timinginfo_K30910_3x());
	cmd.AMD.support("NEL");
	cmd.EMD.support("ELS");
	cmd.SSP.support("SH");
	for (char amd : {'N', 'E', 'L'}) {
		for (char emd : {'E', 'L', 'S'}) {
			for (char ssp : {'S', 'H'}) {
				cmd.AMD.set_value(amd);
				cmd.EMD.set_value(emd);
				cmd.SSP.set_value(ssp);
				EXPECT_EQ(nullptr, k3x->get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1)) << amd << emd << ssp;
			}
		}
	}

	// Exactly one table for the K1369-54.
	timingdescription k54 = made_by("K1369_54");
	int tables = 0;
	for (const auto &s : k54.slots)
		tables += s.second != nullptr;
	EXPECT_EQ(1, tables);
}

TEST(timingfactory, lookups_and_limits_of_the_stored_constants)
{
	TAVO_COMMAND cmd;
	cmd.SMD.support("NSA");
	cmd.SMD.set_value('S');
	cmd.SPX.set_support(COMMAND_SUPPORT_READABLE);

	// K5101 v1.2 with the plain external tables: binning 2 reads binning 1's.
	std::unique_ptr<timinginfo> k5101(new_timinginfo_K5101v12(0));
	cmd.SPX.set_value(2);
	EXPECT_EQ(timingtable_K5101_AMD_E_spx1, k5101->get_timingtable(TRIGGERSOURCE_EXTERNAL, cmd, 1));
	std::unique_ptr<timinginfo> k5101c(new_timinginfo_K5101v12(1));
	EXPECT_EQ(timingtable_K5101_C_AMD_E_spx2, k5101c->get_timingtable(TRIGGERSOURCE_EXTERNAL, cmd, 1));

	// K5101-50C: FBL 65535 at every binning, the binning code 816 with SHT 67.
	std::unique_ptr<timinginfo> k50c(new_timinginfo_K5101_50C());
	struct limit
	{
		int32_t binning;
		int sht;
	} limits[] = {{1, 1055}, {2, 535}, {4, 269}, {8, 135}, {816, 67}};
	for (const limit &l : limits) {
		cmd.SPX.set_value(l.binning);
		int fbl = 0, sht = 0;
		ASSERT_EQ(1, k50c->get_maxvalue_fblsht(cmd, fbl, sht));
		EXPECT_EQ(65535, fbl) << l.binning;
		EXPECT_EQ(l.sht, sht) << l.binning;
	}
	EXPECT_EQ(timingtable_K5101_50C_spx816, k50c->get_timingtable(TRIGGERSOURCE_INTERNAL, cmd, 1));

	// K4199-98HR: the AET unit of the firmware's table set at both speeds.
	cmd.SSP.support("SH");
	for (char ssp : {'S', 'H'}) {
		cmd.SSP.set_value(ssp);
		double max = 0, unit = 0;
		std::unique_ptr<timinginfo> v10b(new_timinginfo_K4199_98HR(1)), v10(new_timinginfo_K4199_98HR(0));
		ASSERT_EQ(1, v10b->get_maxvalue_aet(cmd, max, unit));
		EXPECT_EQ(1e-5, unit) << ssp;
		ASSERT_EQ(1, v10->get_maxvalue_aet(cmd, max, unit));
		EXPECT_EQ(2e-5, unit) << ssp;
	}

	// K4199-95HR: the K4199-95ER external table at binning 1, 2, 4; no binning-1 sub-array table.
	std::unique_ptr<timinginfo> k95hr(new_timinginfo_K4199_95HR());
	cmd.AMD.support("NE");
	cmd.AMD.set_value('E');
	cmd.EMD.support("EL");
	cmd.EMD.set_value('E');
	for (int32_t b : {1, 2, 4}) {
		cmd.SPX.set_value(b);
		EXPECT_EQ(timingtable_K4199_95ER_AMD_E, k95hr->get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1)) << b;
	}
	cmd.AMD.set_value('N');
	cmd.SMD.set_value('A');
	cmd.SPX.set_value(1);
	// Without A1 the sub-array mode falls back on the normal table.
	EXPECT_EQ(timingtable_K4199_95HR_smdi, k95hr->get_timingtable(TRIGGERSOURCE_CURRENT, cmd, 1));

	// K5006 v1.2 sets the camera's clock to 1 GHz whatever it was.
	cmd.baseclock = 22e6;
	std::unique_ptr<timinginfo> k5006(new_timinginfo_K5006v12(cmd.baseclock));
	EXPECT_EQ(1e9, cmd.baseclock);
}

TEST(timingfactory, k7629_100_limit_sets_by_exact_maximum)
{
	struct limitset
	{
		double max;
		double exposuretime_max;
		int sht_tap1_bin1;
		int sht_tap2_bin8;
	} sets[] = {
		{30, 0, 201000, 153420},
		{10, 0, 65490, 61425},
		{29.9, 1, 6700, 5114},
		{10.000001, 1, 6700, 5114},
		{1, 1, 6700, 5114},
	};
	TAVO_COMMAND cmd;
	cmd.SMD.support("NSA");
	cmd.SPX.support_range(1, 8, 1, 1);
	cmd.sensorkind = 29; // binning 1 x "SVB"
	for (const limitset &s : sets) {
		std::unique_ptr<timinginfo> t(new_timinginfo_K7629_100(s.max));
		EXPECT_EQ(s.exposuretime_max, t->get_exposuretime_max()) << s.max;
		int sht = -1;
		cmd.TNS.set_value(1);
		cmd.SMD.set_value('N');
		cmd.SVB.set_value(1);
		ASSERT_EQ(1, t->get_maxvalue_sht(cmd, sht));
		EXPECT_EQ(s.sht_tap1_bin1, sht) << s.max;
		cmd.TNS.set_value(2);
		cmd.SVB.set_value(8);
		ASSERT_EQ(1, t->get_maxvalue_sht(cmd, sht));
		EXPECT_EQ(s.sht_tap2_bin8, sht) << s.max;
		// Without an exposure maximum the SHT maximum bounds the sub-array mode too.
		cmd.SMD.set_value('A');
		ASSERT_EQ(1, t->get_maxvalue_sht(cmd, sht));
		EXPECT_EQ(s.exposuretime_max > 0 ? 0 : s.sht_tap2_bin8, sht) << s.max;
	}
}

} // namespace
