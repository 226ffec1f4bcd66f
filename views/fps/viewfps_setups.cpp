/*
 * viewfps: the per-model setups and the default values. Each setup builds
 * the model's sensor information object through its factory, gives it its
 * FPS camera type (where the factory does not) and, for models with camera
 * memory, the memory size; the dispatch from model numbers to setups is the
 * table below. setup_default_propertyvalues brings a freshly opened camera
 * to the model's defaults.
 */
#include "viewfps.h"

#include <math.h>
#include <string.h>

#include "fpsfactories.h"
#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

/* Memory option of the model table: 1 512 MiB, 2 1 GiB, anything else none. */
void set_memory(fpssensorinfo *info, int memory)
{
	// A factory that returns null is tolerated here and in set_type, so a setup can chain both
	// calls without testing sensorinfo itself.
	if (info == nullptr)
		return;
	// 536870912 is 512 * 1024 * 1024 and 1073741824 is twice that. For 0 and 3 the setter is not
	// called at all, so the object keeps whatever memory size its factory gave it.
	if (memory == 1)
		info->set_device_memory_size(536870912.0);
	else if (memory == 2)
		info->set_device_memory_size(1073741824.0);
}

// Replaces the camera type held by the object. The type need not equal the model number: several
// setups below pass the number of a related model, and setup_default_propertyvalues later picks
// bit depths by this type.
void set_type(fpssensorinfo *info, int type)
{
	if (info != nullptr)
		info->set_cameratype(type);
}

// Treats 0 as "no option given" and puts the setup's own default n in its place. An explicit 0
// therefore cannot reach a factory through this helper; any other value passes unchanged.
int or_default(int o, int n)
{
	return o != 0 ? o : n;
}

/* What a setup is given. */
enum : int {
	// The kind also decides which member pointer of the row run_setup calls: NONE uses none, the
	// three kinds that name a single value use one, and the combined kinds use two.
	SETUPARG_NONE,
	SETUPARG_MODEL,
	SETUPARG_SENSOR,
	SETUPARG_MODE,		/* sensormode_option & 3 */
	// In the combined kinds the arguments are passed in the order of the name, so
	// SETUPARG_SENSOR_MODE calls two(sensor_option, mode). Both are plain ints, so the compiler
	// will not notice a swapped pair.
	SETUPARG_MODEL_MODE,
	SETUPARG_MODEL_SENSOR,
	SETUPARG_SENSOR_MODE,
};

// One row maps a group of model numbers to one setup. A normal row has exactly one of the three
// pointers set, and args must fit that pointer, because run_setup calls it without a null test.
struct setuprow {
	// Unused places are zero-filled by the aggregate initializer, which supplies the ending 0. The
	// longest group has 11 models, so it still has its terminator; the search also stops after 12
	// places.
	int32_t models[12]; /* ends with 0 */
	int32_t args;
	void (viewfps::*none)();
	void (viewfps::*one)(int);
	void (viewfps::*two)(int, int);
};

// Each macro fills the last four fields of a row and leaves the two pointers it does not use null.
// The kind given to S1 must be a one-argument kind and the kind given to S2 a two-argument kind.
#define S0(f) SETUPARG_NONE, &viewfps::f, nullptr, nullptr
#define S1(kind, f) kind, nullptr, &viewfps::f, nullptr
#define S2(kind, f) kind, nullptr, nullptr, &viewfps::f

// The search is linear and the first matching row wins, so the row order has no other meaning, and
// a model number listed twice would only reach its first row. The last row, with all three
// pointers null, ends the search and must stay last.
const setuprow setuprows[] = {
	{ { 145 }, S0(setup_K62293D) },
	{ { 146 }, S0(setup_K7093SK_06) },
	{ { 147 }, S0(setup_K8426CA_09) },
	{ { 148 }, S0(setup_K4317CA_02) },
	{ { 149 }, S0(setup_K4317SK_25) },
	{ { 150 }, S0(setup_K2145CA_02) },
	{ { 152 }, S1(SETUPARG_SENSOR, setup_K72585D_40) },
	{ { 155 }, S0(setup_K72585D_42A) },
	{ { 156 }, S0(setup_K72585D_42B) },
	{ { 157 }, S0(setup_K72585D_42C) },
	{ { 160 }, S0(setup_K22374D) },
	{ { 161 }, S1(SETUPARG_MODE, setup_K22374D_42) },
	{ { 164, 165, 170, 171, 184, 218 }, S2(SETUPARG_MODEL_MODE, setup_K22374D_70) },
	{ { 167 }, S1(SETUPARG_MODE, setup_K77486D_42) },
	{ { 172, 186, 230 }, S2(SETUPARG_MODEL_SENSOR, setup_K91016CK_40) },
	{ { 173 }, S0(setup_K91016CK_40SPL) },
	{ { 174 }, S0(setup_K91016DK_44) },
	{ { 175 }, S0(setup_K91016DK_44v31) },
	{ { 176 }, S1(SETUPARG_SENSOR, setup_K24579CK_40) },
	{ { 177 }, S1(SETUPARG_SENSOR, setup_K24579DK_41) },
	{ { 178 }, S0(setup_K24579DK_63) },
	{ { 179 }, S1(SETUPARG_SENSOR, setup_K25495D_40) },
	{ { 183 }, S1(SETUPARG_MODE, setup_K74773D_57) },
	{ { 185 }, S1(SETUPARG_MODE, setup_K43929D_57) },
	{ { 187 }, S0(setup_K91526D_40) },
	{ { 188, 245 }, S1(SETUPARG_MODEL, setup_K61439D_40) },
	{ { 189 }, S1(SETUPARG_MODE, setup_K74773D_56) },
	{ { 190, 244 }, S1(SETUPARG_MODEL, setup_K91526D_40v2) },
	{ { 191 }, S0(setup_K24579DK_40R) },
	{ { 192 }, S0(setup_K24579DK_40Rv33) },
	{ { 193 }, S1(SETUPARG_SENSOR, setup_K91016DK_41) },
	{ { 194 }, S1(SETUPARG_SENSOR, setup_K91016DK_40L) },
	{ { 196 }, S0(setup_K61594DK_44) },
	{ { 197, 242 }, S1(SETUPARG_MODEL, setup_K13021DK_80) },
	{ { 198 }, S1(SETUPARG_SENSOR, setup_K98952D_48K) },
	{ { 199 }, S0(setup_K60543D_40) },
	{ { 200 }, S1(SETUPARG_SENSOR, setup_K51350DK_40U) },
	{ { 201 }, S1(SETUPARG_SENSOR, setup_K91016DK_40F) },
	{ { 202 }, S1(SETUPARG_SENSOR, setup_K51350DK_40E) },
	{ { 203, 243 }, S2(SETUPARG_MODEL_SENSOR, setup_K70995D_48B) },
	{ { 204 }, S0(setup_K61439D_40P) },
	{ { 205, 231, 232 }, S1(SETUPARG_MODEL, setup_K60543D_48B) },
	{ { 206 }, S0(setup_K98952D_48U) },
	{ { 207 }, S1(SETUPARG_SENSOR, setup_K44632DK_41) },
	{ { 208 }, S1(SETUPARG_SENSOR, setup_K78425DK_41) },
	{ { 209 }, S0(setup_K61439D_40R) },
	{ { 210, 217, 221, 223, 224, 225, 226, 227, 235, 236, 237 }, S1(SETUPARG_MODEL, setup_K78425DK_41v130) },
	{ { 211 }, S1(SETUPARG_SENSOR, setup_K44632DK_41M) },
	{ { 212 }, S0(setup_K60543D_48K) },
	{ { 213 }, S1(SETUPARG_SENSOR, setup_K98952D_48F) },
	{ { 214 }, S1(SETUPARG_SENSOR, setup_K93550DK_41E) },
	{ { 215 }, S0(setup_K91526D_40Y) },
	{ { 216, 222, 228, 229, 238, 251 }, S1(SETUPARG_MODEL, setup_K44632DK_41v130) },
	{ { 219, 233 }, S1(SETUPARG_MODEL, setup_K44632DK_41R) },
	{ { 220 }, S0(setup_K78425DK_44) },
	{ { 234 }, S2(SETUPARG_SENSOR_MODE, setup_K98952D_48Fv700) },
	{ { 240, 241, 249, 250, 254, 262, 268, 269, 276 }, S2(SETUPARG_MODEL_MODE, setup_K78425DK_51) },
	{ { 246 }, S1(SETUPARG_MODEL, setup_K82193DK_80) },
	{ { 247, 248, 277 }, S1(SETUPARG_MODEL, setup_K82193DK_81) },
	{ { 252, 253 }, S2(SETUPARG_MODEL_MODE, setup_K77486D_71) },
	{ { 255 }, S2(SETUPARG_SENSOR_MODE, setup_K61430SK_51) },
	{ { 256 }, S2(SETUPARG_SENSOR_MODE, setup_K61430SK_51_CEG) },
	{ { 257, 258 }, S2(SETUPARG_MODEL_MODE, setup_K22374D_71) },
	{ { 260, 261, 263, 264, 265, 266, 267 }, S2(SETUPARG_MODEL_MODE, setup_K59289DK_51) },
	{ { 270, 271 }, S2(SETUPARG_MODEL_MODE, setup_K31243DK_50) },
	{ { 272, 273, 274, 275 }, S2(SETUPARG_MODEL_MODE, setup_PROB_TEST) },
	{ { 0 }, SETUPARG_NONE, nullptr, nullptr, nullptr },
};

#undef S0
#undef S1
#undef S2

} // namespace

// Finds the row that lists the model, runs its setup on this object and returns 1; returns 0 when
// no row lists it. A 1 means that a setup ran, not that its factory delivered an object, since
// sensorinfo is not looked at here.
int viewfps::run_setup(int model, const FPSOPTPARAM &options)
{
	// The end is recognised by the three null pointers and not by the model list, so a row that
	// has a setup never ends the search early.
	for (const setuprow *row = setuprows; row->none != nullptr || row->one != nullptr || row->two != nullptr;
	     row++) {
		bool found = false;
		// The 0 test comes before the comparison, so model 0 matches nothing, not even the unused
		// places of a row.
		for (int i = 0; i < 12 && row->models[i] != 0 && !found; i++)
			found = row->models[i] == model;
		if (!found)
			continue;
		// Only the two lowest bits select the memory: an option of 5 gives 5 & 3 = 1, which
		// set_memory turns into 512 MiB, while 4 gives 0 and leaves the size alone.
		const int mode = options.sensormode_option & 3;
		switch (row->args) {
		case SETUPARG_NONE:
			(this->*(row->none))();
			break;
		case SETUPARG_MODEL:
			(this->*(row->one))(model);
			break;
		case SETUPARG_SENSOR:
			(this->*(row->one))(options.sensor_option);
			break;
		case SETUPARG_MODE:
			(this->*(row->one))(mode);
			break;
		case SETUPARG_MODEL_MODE:
			(this->*(row->two))(model, mode);
			break;
		case SETUPARG_MODEL_SENSOR:
			(this->*(row->two))(model, options.sensor_option);
			break;
		case SETUPARG_SENSOR_MODE:
			(this->*(row->two))(options.sensor_option, mode);
			break;
		// Reached by a row whose args is none of the kinds above; the model then counts as not set
		// up.
		default:
			return 0;
		}
		return 1;
	}
	return 0;
}

/*
 * The setups.
 */

void viewfps::setup_K8426CA_09() { sensorinfo = new_fpssensorinfo_K8426CA_09(); set_type(sensorinfo, 147); }
void viewfps::setup_K4317CA_02() { sensorinfo = new_fpssensorinfo_K4317CA_02(); set_type(sensorinfo, 148); }
void viewfps::setup_K4317SK_25() { sensorinfo = new_fpssensorinfo_K4317SK_25(); set_type(sensorinfo, 149); }
void viewfps::setup_K2145CA_02() { sensorinfo = new_fpssensorinfo_K2145CA_02(); set_type(sensorinfo, 150); }
void viewfps::setup_K7093SK_06() { sensorinfo = new_fpssensorinfo_K7093SK_06(); set_type(sensorinfo, 146); }
void viewfps::setup_K62293D() { sensorinfo = new_fpssensorinfo_K62293D(); set_type(sensorinfo, 145); }
void viewfps::setup_K22374D() { sensorinfo = new_fpssensorinfo_K22374D(); set_type(sensorinfo, 160); }

// Uses the same factory as setup_K22374D; the type 161 and the optional memory size are what set
// this model apart.
void viewfps::setup_K22374D_42(int memory)
{
	sensorinfo = new_fpssensorinfo_K22374D();
	set_type(sensorinfo, 161);
	set_memory(sensorinfo, memory);
}

// No type is set here, so the object keeps the one from its factory, which is given the model
// number to tell the models of the row apart.
void viewfps::setup_K22374D_70(int model, int memory)
{
	sensorinfo = new_fpssensorinfo_K22374D_70(model);
	set_memory(sensorinfo, memory);
}

void viewfps::setup_K77486D() { sensorinfo = new_fpssensorinfo_K77486D(); set_type(sensorinfo, 166); }

void viewfps::setup_K77486D_42(int memory)
{
	sensorinfo = new_fpssensorinfo_K77486D_42();
	set_type(sensorinfo, 167);
	set_memory(sensorinfo, memory);
}

// Models 252 and 253 both get type 252. They differ only through the model number handed to the
// factory, so later code that looks at the type cannot tell them apart.
void viewfps::setup_K77486D_71(int model, int memory)
{
	sensorinfo = new_fpssensorinfo_K77486D_71(model);
	set_type(sensorinfo, 252);
	set_memory(sensorinfo, memory);
}

void viewfps::setup_K22374D_71(int model, int memory)
{
	sensorinfo = new_fpssensorinfo_K22374D_71(model);
	set_type(sensorinfo, 257);
	set_memory(sensorinfo, memory);
}

void viewfps::setup_K74773D_56(int memory)
{
	sensorinfo = new_fpssensorinfo_K74773D_56();
	set_memory(sensorinfo, memory);
}

// Builds on the K22374D factory, not on one of its own, so a change to that factory's object also
// reaches model 183.
void viewfps::setup_K74773D_57(int memory)
{
	sensorinfo = new_fpssensorinfo_K22374D();
	set_type(sensorinfo, 183);
	set_memory(sensorinfo, memory);
}

// Shares the K77486D_42 factory with model 167; only the type differs.
void viewfps::setup_K43929D_57(int memory)
{
	sensorinfo = new_fpssensorinfo_K77486D_42();
	set_type(sensorinfo, 185);
	set_memory(sensorinfo, memory);
}

// An option of 0 becomes 7, while 3, for example, is passed on as 3. The three models of the row
// share type 172.
void viewfps::setup_K91016CK_40(int model, int o)
{
	sensorinfo = new_fpssensorinfo_K91016CK_40(model, or_default(o, 7));
	set_type(sensorinfo, 172);
}

// Models 173 and 174 take type 172 instead of their own numbers. If their sensor object offers no
// bit depth list, the fallback in setup_default_propertyvalues gives them the depths of type 172,
// 14 and 15.
void viewfps::setup_K91016CK_40SPL() { sensorinfo = new_fpssensorinfo_K91016CK_40SPL(); set_type(sensorinfo, 172); }
void viewfps::setup_K91016DK_44() { sensorinfo = new_fpssensorinfo_K91016DK_44(); set_type(sensorinfo, 172); }
void viewfps::setup_K91016DK_44v31() { sensorinfo = new_fpssensorinfo_K91016DK_44v31(); set_type(sensorinfo, 175); }
void viewfps::setup_K78425DK_44() { sensorinfo = new_fpssensorinfo_K78425DK_44(); set_type(sensorinfo, 175); }
void viewfps::setup_K61594DK_44() { sensorinfo = new_fpssensorinfo_K61594DK_44(); set_type(sensorinfo, 196); }

void viewfps::setup_K91016DK_41(int o)
{
	sensorinfo = new_fpssensorinfo_K91016DK_41(or_default(o, 7));
	set_type(sensorinfo, 193);
}

// The default option here is 1, unlike the 7 used by the other type 193 setups that take an
// option.
void viewfps::setup_K91016DK_40F(int o)
{
	sensorinfo = new_fpssensorinfo_K91016DK_40F(or_default(o, 1));
	set_type(sensorinfo, 193);
}

void viewfps::setup_K91016DK_40L(int o)
{
	sensorinfo = new_fpssensorinfo_K91016DK_40L(or_default(o, 7));
	set_type(sensorinfo, 193);
}

void viewfps::setup_K78425DK_41(int o)
{
	sensorinfo = new_fpssensorinfo_K78425DK_41(or_default(o, 7));
	set_type(sensorinfo, 193);
}

void viewfps::setup_K78425DK_41M(int o)
{
	sensorinfo = new_fpssensorinfo_K78425DK_41M(or_default(o, 7));
	set_type(sensorinfo, 193);
}

void viewfps::setup_K78425DK_41v130(int model)
{
	sensorinfo = new_fpssensorinfo_K78425DK_41v130(model);
	set_type(sensorinfo, 193);
}

void viewfps::setup_K78425DK_51(int model, int memory)
{
	sensorinfo = new_fpssensorinfo_K78425DK_51(model);
	set_type(sensorinfo, 193);
	set_memory(sensorinfo, memory);
}

// The whole row shares type 259, which is not itself a model number in the table; the factory
// receives the real model.
void viewfps::setup_K59289DK_51(int model, int memory)
{
	sensorinfo = new_fpssensorinfo_K59289DK_51(model);
	set_type(sensorinfo, 259);
	set_memory(sensorinfo, memory);
}

void viewfps::setup_K31243DK_50(int model, int memory)
{
	sensorinfo = new_fpssensorinfo_K31243DK_50(model);
	set_type(sensorinfo, 247);
	set_memory(sensorinfo, memory);
}

void viewfps::setup_K13021DK_80(int model) { sensorinfo = new_fpssensorinfo_K13021DK_80(model); set_type(sensorinfo, 197); }
void viewfps::setup_K82193DK_80(int model) { sensorinfo = new_fpssensorinfo_K82193DK_80(model); set_type(sensorinfo, 197); }
void viewfps::setup_K82193DK_81(int model) { sensorinfo = new_fpssensorinfo_K82193DK_81(model); set_type(sensorinfo, 247); }

// In this setup and in those of type 177 that take an option, 0 becomes 15.
void viewfps::setup_K24579CK_40(int o)
{
	sensorinfo = new_fpssensorinfo_K24579CK_40(or_default(o, 15));
	set_type(sensorinfo, 176);
}

/* The option word of this model is always 6, whatever the table gives. */
void viewfps::setup_K51350DK_40E(int)
{
	sensorinfo = new_fpssensorinfo_K51350DK_40E(6);
	set_type(sensorinfo, 176);
}

void viewfps::setup_K24579DK_40R() { sensorinfo = new_fpssensorinfo_K24579DK_40R(); }
void viewfps::setup_K24579DK_40Rv33() { sensorinfo = new_fpssensorinfo_K24579DK_40Rv33(); }
void viewfps::setup_K24579DK_63() { sensorinfo = new_fpssensorinfo_K24579DK_63(); set_type(sensorinfo, 176); }

void viewfps::setup_K24579DK_41(int o)
{
	sensorinfo = new_fpssensorinfo_K24579DK_41(or_default(o, 15));
	set_type(sensorinfo, 177);
}

void viewfps::setup_K44632DK_41(int o)
{
	sensorinfo = new_fpssensorinfo_K44632DK_41(or_default(o, 15));
	set_type(sensorinfo, 177);
}

void viewfps::setup_K44632DK_41M(int o)
{
	sensorinfo = new_fpssensorinfo_K44632DK_41M(or_default(o, 15));
	set_type(sensorinfo, 177);
}

void viewfps::setup_K44632DK_41v130(int model)
{
	sensorinfo = new_fpssensorinfo_K44632DK_41v130(model);
	set_type(sensorinfo, 177);
}

// The option word is fixed at 15, the same value that the neighbouring setups use when no option
// is given; this row passes only the model.
void viewfps::setup_K44632DK_41R(int model)
{
	sensorinfo = new_fpssensorinfo_K44632DK_41R(model, 15);
	set_type(sensorinfo, 177);
}

void viewfps::setup_K93550DK_41E(int o)
{
	sensorinfo = new_fpssensorinfo_K93550DK_41E(or_default(o, 15));
	set_type(sensorinfo, 177);
}

void viewfps::setup_K51350DK_40U(int o)
{
	sensorinfo = new_fpssensorinfo_K51350DK_40U(or_default(o, 15));
	set_type(sensorinfo, 177);
}

void viewfps::setup_K72585D() { sensorinfo = new_fpssensorinfo_K72585D(151, 15); }
// No type is set here. The bit depth fallback further down tests for types 151 and 152, so for
// this family it depends on the type the factory assigns.
void viewfps::setup_K72585D_40(int o) { sensorinfo = new_fpssensorinfo_K72585D(152, or_default(o, 15)); }

// The 152 is passed for both models of the row, next to the real model number; as above, the type
// is left to the factory.
void viewfps::setup_K70995D_48B(int model, int o)
{
	sensorinfo = new_fpssensorinfo_K70995D_48B(model, 152, or_default(o, 15));
}

// The three 42 variants share one factory and differ only in the two numbers passed, so each pair
// must be changed together.
void viewfps::setup_K72585D_42A() { sensorinfo = new_fpssensorinfo_K72585D_42(724, 30.0); }
void viewfps::setup_K72585D_42B() { sensorinfo = new_fpssensorinfo_K72585D_42(616, 35.0); }
void viewfps::setup_K72585D_42C() { sensorinfo = new_fpssensorinfo_K72585D_42(840, 26.0); }
void viewfps::setup_K61439D_40R() { sensorinfo = new_fpssensorinfo_K61439D_40R(); }

void viewfps::setup_K25495D_40(int o)
{
	sensorinfo = new_fpssensorinfo_K25495D_40(or_default(o, 7));
	set_type(sensorinfo, 179);
}

void viewfps::setup_K91526D_40() { sensorinfo = new_fpssensorinfo_K91526D_40(); }
void viewfps::setup_K91526D_40v2(int model) { sensorinfo = new_fpssensorinfo_K91526D_40v2(model); }
void viewfps::setup_K91526D_40Y() { sensorinfo = new_fpssensorinfo_K91526D_40Y(); }
void viewfps::setup_K60543D_40() { sensorinfo = new_fpssensorinfo_K60543D_40(); }
void viewfps::setup_K60543D_48K() { sensorinfo = new_fpssensorinfo_K60543D_48K(); }
void viewfps::setup_K60543D_48B(int model) { sensorinfo = new_fpssensorinfo_K60543D_48B(model); }
void viewfps::setup_K61439D_40(int model) { sensorinfo = new_fpssensorinfo_K61439D_40(model); }
void viewfps::setup_K61439D_40P() { sensorinfo = new_fpssensorinfo_K61439D_40P(); }
void viewfps::setup_K98952D_48U() { sensorinfo = new_fpssensorinfo_K98952D_48U(); }

void viewfps::setup_K98952D_48F(int o)
{
	sensorinfo = new_fpssensorinfo_K98952D_48F(or_default(o, 7));
	set_type(sensorinfo, 198);
}

// Builds the same object as setup_K98952D_48F, with the same default option and type, and adds the
// memory size.
void viewfps::setup_K98952D_48Fv700(int o, int memory)
{
	sensorinfo = new_fpssensorinfo_K98952D_48F(or_default(o, 7));
	set_type(sensorinfo, 198);
	set_memory(sensorinfo, memory);
}

void viewfps::setup_K98952D_48K(int o)
{
	sensorinfo = new_fpssensorinfo_K98952D_48K(or_default(o, 7));
	set_type(sensorinfo, 198);
}

void viewfps::setup_K61430SK_51(int o, int memory)
{
	sensorinfo = new_fpssensorinfo_K61430SK_51(or_default(o, 7));
	set_type(sensorinfo, 198);
	set_memory(sensorinfo, memory);
}

void viewfps::setup_K61430SK_51_CEG(int o, int memory)
{
	sensorinfo = new_fpssensorinfo_K61430SK_51_CEG(or_default(o, 7));
	set_type(sensorinfo, 198);
	set_memory(sensorinfo, memory);
}

void viewfps::setup_PROB_TEST(int model, int memory)
{
	sensorinfo = new_fpssensorinfo_PROB_TEST(model);
	set_memory(sensorinfo, memory);
}

/*
 * Default values.
 */

int viewfps::setup_default_propertyvalues()
{
	// Set before anything else, so all the calls below run with it raised; this body does not
	// lower it again.
	m_opening = 1;
	// Dereferenced without a test, as m_grabber is below: run_setup must have left a sensor object
	// and the grabber must exist before this method is called.
	sensorinfo->reset_value_with_defaultvalue();
	const int a = sensorinfo->get_ccvalue_default(3);
	const int b = sensorinfo->get_ccvalue_default(2);
	m_grabber->set_fps_sensormode(a);
	// A default of 1 for value 2 selects binning 2; every other default, 0 and 2 included, selects
	// 1.
	m_grabber->set_fps_binning(b == 1 ? 2 : 1);

	/* Failed exchanges leave the commands at their last values. */
	send_all_fpscmd_at_initialize();

	const streamtype st = get_cameraoutput_type();
	// The three top bits of the stream type choose the case. The cast to unsigned makes the shift
	// bring in zeros: 0x80000000 gives 4 and 0x20000000 gives 1. Other results leave the grabber's
	// tap geometry as it is.
	const uint32_t top = ((uint32_t)st.value >> 29) & 7;
	if (top == 1 || top == 4)
		m_grabber->set_fps_tapgeometry(st);

	// The qualified name runs viewbase's version even if a derived class overrides it. The
	// properties are fetched and given their camera-specific limits only after this call.
	viewbase::update_properties();

	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	// A null property is skipped, here and for the two properties below, and does not make the
	// method fail.
	if (exposure != nullptr) {
		exposure->set_attribute(0x830000);
		const double r = get_framereadouttime();
		const double m = get_exposuremax();
		const double s = get_exposurestep();
		// Rounds the readout time up to a whole number of steps, so the exposure is not shorter
		// than the readout beyond rounding error. With r = 10.2 and s = 0.5, r / s is 20.4, which
		// becomes 21 steps or 10.5. Subtracting 1e-9 keeps a quotient such as 20.0000000001 at 20
		// steps instead of 21. With no positive step, r is used as it is, which also avoids a
		// division by zero.
		const double d = s > 0 ? ceil(r / s - 1e-9) * s : r;
		// d serves as the lower limit, the current value and the default, so the camera starts at
		// the shortest exposure in the range.
		exposure->support_range(d, m, s);
		exposure->set_value(d, 0, 1);
		exposure->set_valuedefault(d);
	}
	zelo_property *color = prop(ZELO_IDPROP_COLORTYPE);
	if (color != nullptr) {
		color->set_attribute(0x210000);
		// Mode 1 is the one mode added here, and it is also the value set.
		color->support_mode(1);
		color->set_value(1, 0, 1);
	}
	zelo_property *bits = prop(ZELO_IDPROP_BITPERCHANNEL);
	if (bits != nullptr) {
		bits->set_attribute(0x210000);
		// Starts at 0 so that n has a defined value even if get_bitdepth does not write to it.
		int n = 0;
		sensorinfo->get_bitdepth(n);
		array_long list;
		// A list from the sensor object takes precedence; the choice by type below is used only
		// when it reports none.
		if (sensorinfo->get_support_bitdepth(list)) {
			bits->support_modearray(list);
		} else {
			// This compares the camera type, not the model number. Model 202, for instance, is
			// given type 176 by its setup and so falls in the 14 and 15 group.
			const int type = sensorinfo->get_cameratype();
			if (type == 151 || type == 152 || type == 179) {
				bits->support_long(12);
				bits->support_long(13);
				bits->support_long(16);
			} else if (type == 172 || type == 176) {
				bits->support_long(14);
				bits->support_long(15);
			} else {
				// For other types the current depth is the single choice offered.
				bits->support_long(n);
			}
		}
		// Set after the choices have been added, so the current depth is applied to a property
		// that already has its list.
		bits->set_value(n, 0, 1);
	}
	// The base class runs last, after the settings above, and its result is the only one returned;
	// the results of the earlier calls do not affect it.
	return viewgrab::setup_default_propertyvalues();
}
