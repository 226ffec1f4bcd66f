/*
 * A sweep over all 62 FPS model factories, with the arguments their setups
 * pass, every model code a factory tells apart and the option words: every
 * offered mode has a record of non-zero size whose frame rates are positive
 * and ordered (also as the object answers them, for each letter and binning
 * code the model offers), value lists ascend without duplicates, every
 * command's default lies within what it accepts and makes a text, and
 * nothing leaks (AddressSanitizer). A failure names the factory and its
 * arguments.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fpsfactories.h"

namespace {

// The make function is stored instead of an object, so nothing is built until the test loop
// reaches the row and only one object lives at a time. The two strings serve the failure trace,
// and factory is also counted at the end.
struct sweep_row
{
	std::string factory;
	std::string arguments;
	std::function<fpssensorinfo *()> make;
};

/* Every factory with the arguments its setups pass and the model codes it tells apart. */
std::vector<sweep_row> sweep_rows()
{
	std::vector<sweep_row> rows;
	auto add = [&](const char *factory, const std::string &arguments, std::function<fpssensorinfo *()> make) {
		rows.push_back({factory, arguments, make});
	};
	// Makes one row per code, so {247, 248, 277} gives three rows that differ only in their
	// argument text. The inner lambda copies make and code, because the row is called long after
	// this loop and its parameters are gone.
	auto models = [&](const char *factory, std::vector<int> codes, std::function<fpssensorinfo *(int)> make) {
		for (int code : codes)
			add(factory, "model " + std::to_string(code), [make, code] { return make(code); });
	};
	// Puts the setup's own option word first, then the rest of 1 to 31, which are all non-zero
	// patterns of the low five bits. With a setup default of 7 the order is 7, 1 to 6, 8 to 31: 31
	// rows, with 7 not repeated. Word 0 is not tried.
	auto options = [&](const char *factory, int setupdefault, std::function<fpssensorinfo *(int)> make) {
		add(factory, "option " + std::to_string(setupdefault), [make, setupdefault] { return make(setupdefault); });
		for (int option = 1; option < 32; ++option)
			if (option != setupdefault)
				add(factory, "option " + std::to_string(option), [make, option] { return make(option); });
	};

	add("K8426CA_09", "", [] { return new_fpssensorinfo_K8426CA_09(); });
	add("K4317CA_02", "", [] { return new_fpssensorinfo_K4317CA_02(); });
	add("K4317SK_25", "", [] { return new_fpssensorinfo_K4317SK_25(); });
	add("K2145CA_02", "", [] { return new_fpssensorinfo_K2145CA_02(); });
	add("K7093SK_06", "", [] { return new_fpssensorinfo_K7093SK_06(); });
	add("K62293D", "", [] { return new_fpssensorinfo_K62293D(); });
	add("K22374D", "", [] { return new_fpssensorinfo_K22374D(); });
	models("K22374D_70", {165, 170, 171, 184, 218, 164}, [](int m) { return new_fpssensorinfo_K22374D_70(m); });
	add("K77486D", "", [] { return new_fpssensorinfo_K77486D(); });
	add("K77486D_42", "", [] { return new_fpssensorinfo_K77486D_42(); });
	options("K24579CK_40", 15, [](int o) { return new_fpssensorinfo_K24579CK_40(o); });
	add("K51350DK_40E", "option 6", [] { return new_fpssensorinfo_K51350DK_40E(6); });
	add("K24579DK_40R", "", [] { return new_fpssensorinfo_K24579DK_40R(); });
	add("K24579DK_40Rv33", "", [] { return new_fpssensorinfo_K24579DK_40Rv33(); });
	add("K24579DK_63", "", [] { return new_fpssensorinfo_K24579DK_63(); });
	// Type 151 is built with one option word only; the full range of words runs with type 152 in
	// the next row group. Both use the same factory name and so count once.
	add("K72585D", "type 151, option 15", [] { return new_fpssensorinfo_K72585D(151, 15); });
	options("K72585D", 15, [](int o) { return new_fpssensorinfo_K72585D(152, o); });
	// Three option words times two model codes give six rows. The option is captured by value
	// because the rows run after this loop has ended.
	for (int option : {15, 7, 0x1f})
		models("K70995D_48B", {243, 1},
		       [option](int m) { return new_fpssensorinfo_K70995D_48B(m, 152, option); });
	// The two arguments set the height and the highest frame rate of the partial record, so three
	// pairs cover three shapes of the same model.
	add("K72585D_42", "724 lines, 30/s", [] { return new_fpssensorinfo_K72585D_42(724, 30.0); });
	add("K72585D_42", "616 lines, 35/s", [] { return new_fpssensorinfo_K72585D_42(616, 35.0); });
	add("K72585D_42", "840 lines, 26/s", [] { return new_fpssensorinfo_K72585D_42(840, 26.0); });
	add("K61439D_40R", "", [] { return new_fpssensorinfo_K61439D_40R(); });
	options("K25495D_40", 7, [](int o) { return new_fpssensorinfo_K25495D_40(o); });
	for (int model : {186, 230, 1})
		options("K91016CK_40", 7, [model](int o) { return new_fpssensorinfo_K91016CK_40(model, o); });
	add("K91016CK_40SPL", "", [] { return new_fpssensorinfo_K91016CK_40SPL(); });
	add("K91016DK_44", "", [] { return new_fpssensorinfo_K91016DK_44(); });
	add("K91016DK_44v31", "", [] { return new_fpssensorinfo_K91016DK_44v31(); });
	add("K78425DK_44", "", [] { return new_fpssensorinfo_K78425DK_44(); });
	add("K61594DK_44", "", [] { return new_fpssensorinfo_K61594DK_44(); });
	models("K13021DK_80", {242, 1}, [](int m) { return new_fpssensorinfo_K13021DK_80(m); });
	models("K82193DK_80", {1}, [](int m) { return new_fpssensorinfo_K82193DK_80(m); });
	models("K82193DK_81", {247, 248, 277}, [](int m) { return new_fpssensorinfo_K82193DK_81(m); });
	options("K91016DK_41", 7, [](int o) { return new_fpssensorinfo_K91016DK_41(o); });
	options("K91016DK_40L", 7, [](int o) { return new_fpssensorinfo_K91016DK_40L(o); });
	options("K91016DK_40F", 1, [](int o) { return new_fpssensorinfo_K91016DK_40F(o); });
	options("K24579DK_41", 15, [](int o) { return new_fpssensorinfo_K24579DK_41(o); });
	options("K44632DK_41", 15, [](int o) { return new_fpssensorinfo_K44632DK_41(o); });
	models("K44632DK_41R", {232, 233, 1}, [](int m) { return new_fpssensorinfo_K44632DK_41R(m, 15); });
	options("K93550DK_41E", 15, [](int o) { return new_fpssensorinfo_K93550DK_41E(o); });
	options("K78425DK_41", 7, [](int o) { return new_fpssensorinfo_K78425DK_41(o); });
	models("K22374D_71", {257, 258}, [](int m) { return new_fpssensorinfo_K22374D_71(m); });
	models("K77486D_71", {252, 253}, [](int m) { return new_fpssensorinfo_K77486D_71(m); });
	options("K51350DK_40U", 15, [](int o) { return new_fpssensorinfo_K51350DK_40U(o); });
	add("K91526D_40", "", [] { return new_fpssensorinfo_K91526D_40(); });
	models("K91526D_40v2", {244, 1}, [](int m) { return new_fpssensorinfo_K91526D_40v2(m); });
	add("K91526D_40Y", "", [] { return new_fpssensorinfo_K91526D_40Y(); });
	add("K60543D_40", "", [] { return new_fpssensorinfo_K60543D_40(); });
	add("K60543D_48K", "", [] { return new_fpssensorinfo_K60543D_48K(); });
	models("K61439D_40", {245, 1}, [](int m) { return new_fpssensorinfo_K61439D_40(m); });
	options("K98952D_48K", 7, [](int o) { return new_fpssensorinfo_K98952D_48K(o); });
	options("K98952D_48F", 7, [](int o) { return new_fpssensorinfo_K98952D_48F(o); });
	options("K61430SK_51", 7, [](int o) { return new_fpssensorinfo_K61430SK_51(o); });
	add("K61439D_40P", "", [] { return new_fpssensorinfo_K61439D_40P(); });
	add("K98952D_48U", "", [] { return new_fpssensorinfo_K98952D_48U(); });
	add("K74773D_56", "", [] { return new_fpssensorinfo_K74773D_56(); });
	models("PROB_TEST", {272, 273, 274, 275}, [](int m) { return new_fpssensorinfo_PROB_TEST(m); });
	models("K44632DK_41v130", {222, 228, 251, 229, 238, 1},
	       [](int m) { return new_fpssensorinfo_K44632DK_41v130(m); });
	options("K44632DK_41M", 15, [](int o) { return new_fpssensorinfo_K44632DK_41M(o); });
	options("K78425DK_41M", 7, [](int o) { return new_fpssensorinfo_K78425DK_41M(o); });
	models("K78425DK_41v130", {221, 210, 227, 235, 223, 225, 237, 224, 226, 236, 1},
	       [](int m) { return new_fpssensorinfo_K78425DK_41v130(m); });
	models("K78425DK_51", {241, 249, 254, 250, 262, 269, 276, 1},
	       [](int m) { return new_fpssensorinfo_K78425DK_51(m); });
	models("K59289DK_51", {260, 261, 265, 263, 266, 264, 267}, [](int m) { return new_fpssensorinfo_K59289DK_51(m); });
	options("K61430SK_51_CEG", 7, [](int o) { return new_fpssensorinfo_K61430SK_51_CEG(o); });
	models("K60543D_48B", {231, 232, 1}, [](int m) { return new_fpssensorinfo_K60543D_48B(m); });
	models("K31243DK_50", {271, 1}, [](int m) { return new_fpssensorinfo_K31243DK_50(m); });
	return rows;
}

/* A way of setting the CC lines and the binning; true when the object then offers that state. */
struct state
{
	// Shown in the failure trace while the state is being checked.
	const char *name;
	// Levels of the CC3 and CC4 lines. The object's calls count lines from zero, so these go to
	// indexes 2 and 3.
	int cc3, cc4;
	int binning; // 0: leave the lines' binning
};

/* The states a model offers, by its class's own answers. */
std::vector<state> offered_states(fpssensorinfo &s)
{
	// Both area states hold CC4 high, and CC3 then picks binning 1 or 2. With CC4 low, CC3 tells
	// partial from panoramic. The vector receives copies, so these constants are never changed.
	static const state area1 = {"area, binning 1", 0, 1, 1};
	static const state area2 = {"area, binning 2", 1, 1, 2};
	static const state partial = {"partial", 1, 0, 0};
	static const state panoramic = {"panoramic", 0, 0, 0};
	std::vector<state> states;
	// Here the mode flags alone decide: a model with the FINE and PANORAMIC bits gives two states,
	// the first area state and the panoramic one, without touching the object.
	if (auto *m = dynamic_cast<fpssensorinfo_sensormodebase *>(&s)) {
		if (m->support_sensormode & FPS_BASESENSORMODE_FINE)
			states.push_back(area1);
		if (m->support_sensormode & FPS_BASESENSORMODE_FAST)
			states.push_back(area2);
		if (m->support_sensormode & FPS_BASESENSORMODE_PARTIAL)
			states.push_back(partial);
		if (m->support_sensormode & FPS_BASESENSORMODE_PANORAMIC)
			states.push_back(panoramic);
		return states;
	}
	// This class is asked about its binnings instead of modes. The line levels in these entries
	// stay 0 and are not used, since enter() sets such an object by its binning.
	if (dynamic_cast<fpssensorinfo_standard *>(&s)) {
		static const state bins[] = {{"binning 1", 0, 0, 1}, {"binning 2", 0, 0, 2}, {"binning 4", 0, 0, 4}};
		for (const state &b : bins)
			if (s.is_support_binning(b.binning))
				states.push_back(b);
		return states;
	}
	// The option-word classes: the modes their flags offer, area mode in
	// each binning the lines and the word allow.
	if (s.is_support_finemode()) {
		// The answer of is_support_binning depends on the present line levels, so the lines must
		// be set before asking. The object is left with the lines of the second area state, which
		// does no harm because enter() sets both lines again before a check.
		for (const state &a : {area1, area2}) {
			s.set_ccvalue(2, a.cc3);
			s.set_ccvalue(3, a.cc4);
			if (s.is_support_binning(a.binning))
				states.push_back(a);
		}
	}
	if (s.is_support_partialmode())
		states.push_back(partial);
	if (s.is_support_panoramicmode())
		states.push_back(panoramic);
	return states;
}

// Brings the object into one state from offered_states(). The class test must match the one there:
// a standard object takes the binning code, and the others take the two line levels and derive
// their mode from them.
void enter(fpssensorinfo &s, const state &st)
{
	if (dynamic_cast<fpssensorinfo_standard *>(&s)) {
		s.set_binning_ccvalue(st.binning);
		return;
	}
	s.set_ccvalue(2, st.cc3);
	s.set_ccvalue(3, st.cc4);
}

// Checks the record the object picks for its present state, so enter() has to run first. A failed
// ASSERT leaves only this function; the caller then goes on with the frame rates.
void check_record(fpssensorinfo &s)
{
	// Starting from zeros makes a field that the call leaves unfilled fail the checks for positive
	// values below.
	OUTPUTDATAINFO r = {};
	ASSERT_EQ(s.get_outputdatainfo(r), 1);
	EXPECT_GT(r.width, 0);
	EXPECT_GT(r.height, 0);
	EXPECT_GT(r.htapcount, 0);
	EXPECT_GT(r.vtapcount, 0);
	EXPECT_GT(r.bitdepth, 0);
	EXPECT_GT(r.framerate_min, 0);
	// Equal limits pass, which allows a model with one fixed rate.
	EXPECT_LE(r.framerate_min, r.framerate_max);
	EXPECT_GE(r.subarray_hsize, r.width);
	int bits = 0;
	EXPECT_EQ(s.get_bitdepth(bits), 1);
	// The object may answer more bits than the record holds, but not fewer, and not more than 16.
	EXPECT_GE(bits, r.bitdepth);
	EXPECT_LE(bits, 16);
}

void check_rates(fpssensorinfo &s, const std::string &where)
{
	SCOPED_TRACE(where);
	// The start value of -1 exposes a call that reports success without writing a rate, since the
	// minimum must then be above 0.
	double min = -1, max = -1;
	const int hasmin = s.get_minframerate(min);
	const int hasmax = s.get_maxframerate(max);
	// Both limits must be known or both unknown. A state in which the object answers neither
	// passes without a range check.
	EXPECT_EQ(hasmin, hasmax);
	if (hasmin && hasmax) {
		EXPECT_GT(min, 0);
		EXPECT_LE(min, max);
	}
}

/* The camera confirmed every supported command's default. */
void take_defaults(fpssensorinfo &s)
{
	// The setter depends on the kind of command, so the kind is found by casts. Besides the first
	// call after building, this puts SMD and SPX back after the sweep has changed them.
	for (fpscommand *c : s.fpscmd.command) {
		if (!c->is_supported())
			continue;
		if (auto *l = dynamic_cast<fcmd_char *>(c))
			l->set_value((char)l->get_valuedefault());
		else if (auto *n = dynamic_cast<fcmd_long *>(c))
			n->set_value(n->get_valuedefault());
		else if (auto *x = dynamic_cast<fcmd_real *>(c))
			x->set_value(x->get_valuedefault());
		else if (auto *w = dynamic_cast<fcmd_FDHV *>(c)) {
			// The four parts of this kind are set one at a time by index, each from its own
			// default.
			for (int i = 0; i < 4; ++i)
				w->set_value(i, w->get_valuedefault(i));
		}
	}
}

// Looks at declarations only and sets no command value, so it can run before take_defaults().
// Unsupported commands are skipped because they declare nothing to compare.
void check_commands(fpssensorinfo &s)
{
	for (fpscommand *c : s.fpscmd.command) {
		SCOPED_TRACE(c->get_mnemonic());
		if (!c->is_supported())
			continue;
		char text[64];
		// A command that can't be set, or whose value changes by itself, needs no default text.
		// TMP on some models is such a case: it can be read but not set.
		if (c->is_settable() && !c->is_volatile()) {
			EXPECT_GT(c->get_defaultsetting_text(text, sizeof text), 0);
		}
		if (auto *l = dynamic_cast<fcmd_char *>(c)) {
			EXPECT_TRUE(l->is_support((char)l->get_valuedefault()));
		} else if (auto *n = dynamic_cast<fcmd_long *>(c)) {
			int min = 0, max = 0, step = 0;
			// Without a range the checks below have no meaning, so this ASSERT ends the function
			// and the object's remaining commands are not looked at.
			ASSERT_EQ(n->get_support_range(min, max, step), 1);
			EXPECT_LE(min, max);
			EXPECT_TRUE(n->is_support(n->get_valuedefault())) << "default " << n->get_valuedefault();
			// A list is optional, but where there is one it has to agree with the range. For {1,
			// 2, 102, 204} the range must run from 1 to 204. The strict comparison rules out
			// duplicates as well as wrong order, and the list needs at least one entry.
			if (const array_long *list = n->get_support_array()) {
				for (int i = 1; i < list->count(); ++i)
					EXPECT_LT((*list)[i - 1], (*list)[i]);
				EXPECT_EQ((*list)[0], min);
				EXPECT_EQ((*list)[list->count() - 1], max);
			}
		} else if (auto *x = dynamic_cast<fcmd_real *>(c)) {
			double min, max, step;
			x->get_support_range(min, max, step);
			EXPECT_LE(min, max);
			EXPECT_TRUE(x->is_support(x->get_valuedefault()));
		} else if (auto *w = dynamic_cast<fcmd_FDHV *>(c)) {
			// The four parts are judged in one call, because whether a window fits depends on the
			// parts together.
			int d[4];
			w->get_valuedefault(d[0], d[1], d[2], d[3]);
			EXPECT_TRUE(w->is_support(d[0], d[1], d[2], d[3]));
		}
	}
}

// Builds one object per row, checks its command declarations, takes the defaults, then walks
// through the offered states. The defaults have to be in place first, as the rates are answered
// from the command values.
TEST(fpsfactories_sweep, every_factory_gives_sound_objects)
{
	std::set<std::string> factories;
	for (const sweep_row &row : sweep_rows()) {
		SCOPED_TRACE(row.factory + " " + row.arguments);
		factories.insert(row.factory);
		// Ownership passes to the test here, so the object is freed even when an ASSERT returns
		// early. The leak check relies on that.
		std::unique_ptr<fpssensorinfo> s(row.make());
		// An ASSERT in the test body ends the whole sweep, so later rows and the final count are
		// not reached.
		ASSERT_NE(s, nullptr);
		ASSERT_EQ(s->copy_default_value(), 1);
		check_commands(*s);
		take_defaults(*s);

		array_long depths;
		s->get_support_bitdepth(depths);
		// An empty list passes; only listed depths have to be positive.
		for (int i = 0; i < depths.count(); ++i)
			EXPECT_GT(depths[i], 0);

		for (const state &st : offered_states(*s)) {
			SCOPED_TRACE(st.name);
			enter(*s, st);
			check_record(*s);
			check_rates(*s, "command defaults");
			// Every letter and binning code the model offers in this state.
			fcmd_char *smd = s->fpscmd.SMD();
			fcmd_long *spx = s->fpscmd.SPX();
			// Null when the model declares no SPX list; the inner loop then makes no checks.
			const array_long *codes = spx->get_support_array();
			// Tries the full product of supported letters and codes: one letter with the codes {1,
			// 2, 102, 204} makes four checks per state.
			for (char letter : {'A', 'N', 'S', 'W'}) {
				if (!smd->is_support(letter))
					continue;
				smd->set_value(letter);
				for (int i = 0; codes && i < codes->count(); ++i) {
					spx->set_value((*codes)[i]);
					check_rates(*s, std::string("SMD ") + letter + ", SPX " + std::to_string((*codes)[i]));
				}
			}
			// Undoes the last letter and code, so the next state also starts from the defaults.
			take_defaults(*s);
		}
		// This comes after the ordinary states because the emulation is switched on and not off
		// again; the object is dropped soon after.
		if (s->is_support_emu_panoramicmode()) {
			SCOPED_TRACE("emulated panoramic");
			s->enable_emu_panoramicmode(1);
			check_record(*s);
			check_rates(*s, "emulated");
		}
		s->reset_value_with_defaultvalue();
	}
	// Rows are counted by distinct name, so several rows for one factory count once. A new factory
	// needs its rows above and a higher number here.
	EXPECT_EQ(factories.size(), 62u);
}

} // namespace
