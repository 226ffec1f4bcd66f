/*
 * The 62 FPS model factories: each names its row of the model tables and
 * hands its arguments to the builder (fpsfactories_build.cpp).
 */
#include "fpsfactories.h"

namespace {

/* The object typed as its factory's class; a table naming another class gives none rather than a wrong one. */
template <typename T>
T *build_as(const char *factory, const fpsfactory_args &args)
{
	// The factory name is the key into the tables. The compiler cannot check the string, so a
	// misspelt key shows only when the factory is called.
	fpssensorinfo *object = fpsfactory_build(factory, args);
	// Checks the object's real class at run time; a class derived from T passes as well. A null
	// object stays null through the cast, so a failed build needs no test of its own here.
	T *typed = dynamic_cast<T *>(object);
	// Reached only on a class mismatch. The object still belongs to this function at that point,
	// and returning null without deleting it would leak it.
	if (object && !typed)
		delete object;
	return typed;
}

} // namespace

// The pattern for all factories: the key is the function name without new_fpssensorinfo_, and the
// template argument is the class the caller receives. With no parameters, the arguments go to the
// builder as zeros. To change the class of a model, change its table row, this template argument
// and the declaration together, or the factory returns null.
fpssensorinfo_standard *new_fpssensorinfo_K8426CA_09()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_standard>("K8426CA_09", args);
}

// Several models share this class and differ only by key. The cast cannot tell them apart, so a
// swapped key among them would return the wrong model's data without any sign.
fpssensorinfo_standard *new_fpssensorinfo_K4317CA_02()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_standard>("K4317CA_02", args);
}

fpssensorinfo_standard *new_fpssensorinfo_K4317SK_25()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_standard>("K4317SK_25", args);
}

fpssensorinfo_standard *new_fpssensorinfo_K2145CA_02()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_standard>("K2145CA_02", args);
}

fpssensorinfo_standard *new_fpssensorinfo_K7093SK_06()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_standard>("K7093SK_06", args);
}

fpssensorinfo_standard *new_fpssensorinfo_K62293D()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_standard>("K62293D", args);
}

fpssensorinfo_standard *new_fpssensorinfo_K22374D()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_standard>("K22374D", args);
}

// Has a class of its own, unlike the factory without the suffix, and takes the model as a plain
// int.
fpssensorinfo_K22374D_70 *new_fpssensorinfo_K22374D_70(int model)
{
	fpsfactory_args args;
	// Passed on unchecked; whether the code has a record is decided by the builder.
	args.model = model;
	return build_as<fpssensorinfo_K22374D_70>("K22374D_70", args);
}

fpssensorinfo_standard *new_fpssensorinfo_K77486D()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_standard>("K77486D", args);
}

// A row separate from K77486D, although both give the same class.
fpssensorinfo_standard *new_fpssensorinfo_K77486D_42()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_standard>("K77486D_42", args);
}

// The enumeration converts to int by itself when stored in the arguments, so the builder sees only
// the number.
fpssensorinfo_K24579CK *new_fpssensorinfo_K24579CK_40(K24579DK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_K24579CK>("K24579CK_40", args);
}

// Borrows both the class and the option type of the K24579 models; only the key leads to its own
// row.
fpssensorinfo_K24579CK *new_fpssensorinfo_K51350DK_40E(K24579DK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_K24579CK>("K51350DK_40E", args);
}

// Offers no option, so the builder receives 0, which it cannot tell from an enumerator with the
// value 0.
fpssensorinfo_K24579CK *new_fpssensorinfo_K24579DK_40R()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_K24579CK>("K24579DK_40R", args);
}

// The version is part of the key rather than an argument, so a caller must choose between this
// factory and K24579DK_40R before building.
fpssensorinfo_K24579CK *new_fpssensorinfo_K24579DK_40Rv33()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_K24579CK>("K24579DK_40Rv33", args);
}

fpssensorinfo_K24579CK *new_fpssensorinfo_K24579DK_63()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_K24579CK>("K24579DK_63", args);
}

// The camera type is a plain int and the option an enumeration. Filling the fields by name keeps
// the two apart, though both end up as int.
fpssensorinfo_K72585D *new_fpssensorinfo_K72585D(int cameratype, K72585D_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.cameratype = cameratype;
	args.option = option;
	return build_as<fpssensorinfo_K72585D>("K72585D", args);
}

// Model and camera type stand side by side, and an enumerator also converts to int. A CAMERAMODEL
// value given as the camera type would therefore compile without an error.
fpssensorinfo_K72585D *new_fpssensorinfo_K70995D_48B(CAMERAMODEL model, int cameratype, K72585D_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.model = model;
	args.cameratype = cameratype;
	args.option = option;
	return build_as<fpssensorinfo_K72585D>("K70995D_48B", args);
}

// The only factory that fills height and rate; model, option and camera type stay 0.
fpssensorinfo_K72585D *new_fpssensorinfo_K72585D_42(int height, double rate)
{
	fpsfactory_args args;
	args.height = height;
	args.rate = rate;
	return build_as<fpssensorinfo_K72585D>("K72585D_42", args);
}

// The name prefix does not tell the class: this one is a K72585D object, K61439D_40 has its own
// class and K61439D_40P is a sensormodebase.
fpssensorinfo_K72585D *new_fpssensorinfo_K61439D_40R()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_K72585D>("K61439D_40R", args);
}

fpssensorinfo_K25495D_40 *new_fpssensorinfo_K25495D_40(K25495D_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_K25495D_40>("K25495D_40", args);
}

// The model is a plain int here, while most of the later factories that take a model use
// CAMERAMODEL.
fpssensorinfo_sensormodebase *new_fpssensorinfo_K91016CK_40(int model, K91016CK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.model = model;
	args.option = option;
	return build_as<fpssensorinfo_sensormodebase>("K91016CK_40", args);
}

fpssensorinfo_sensormodebase *new_fpssensorinfo_K91016CK_40SPL()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_sensormodebase>("K91016CK_40SPL", args);
}

fpssensorinfo_sensormodebase *new_fpssensorinfo_K91016DK_44()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_sensormodebase>("K91016DK_44", args);
}

// Gives the subarray class, whereas K91016DK_44 gives a sensormodebase. Moving a caller from one
// to the other also changes the pointer type it holds.
fpssensorinfo_K91016DK_44_SUBARRAY *new_fpssensorinfo_K91016DK_44v31()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_K91016DK_44_SUBARRAY>("K91016DK_44v31", args);
}

fpssensorinfo_K91016DK_44_SUBARRAY *new_fpssensorinfo_K78425DK_44()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_K91016DK_44_SUBARRAY>("K78425DK_44", args);
}

fpssensorinfo_K91016DK_44_SUBARRAY *new_fpssensorinfo_K61594DK_44()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_K91016DK_44_SUBARRAY>("K61594DK_44", args);
}

// Selects by model only; the option field stays 0.
fpssensorinfo_verttap *new_fpssensorinfo_K13021DK_80(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_verttap>("K13021DK_80", args);
}

fpssensorinfo_verttap *new_fpssensorinfo_K82193DK_80(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_verttap>("K82193DK_80", args);
}

// Differs from the two _80 factories in class as well as key, so its result needs its own pointer
// type.
fpssensorinfo_verttap_K82193DK_81 *new_fpssensorinfo_K82193DK_81(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_verttap_K82193DK_81>("K82193DK_81", args);
}

// Takes the same option enumeration as K91016CK_40 but returns the flexible area class. The _40L
// and _40F factories below vary only in their key.
fpssensorinfo_flexiblearea *new_fpssensorinfo_K91016DK_41(K91016CK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K91016DK_41", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K91016DK_40L(K91016CK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K91016DK_40L", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K91016DK_40F(K91016CK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K91016DK_40F", args);
}

// Returns the flexible area class, while the _40R and _63 models of the same prefix return
// fpssensorinfo_K24579CK.
fpssensorinfo_flexiblearea *new_fpssensorinfo_K24579DK_41(K24579DK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K24579DK_41", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K44632DK_41(K24579DK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K44632DK_41", args);
}

// Needs the model besides the option, where K44632DK_41 takes the option alone and leaves the
// model at 0.
fpssensorinfo_flexiblearea *new_fpssensorinfo_K44632DK_41R(CAMERAMODEL model, K24579DK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.model = model;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K44632DK_41R", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K93550DK_41E(K24579DK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K93550DK_41E", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K78425DK_41(K91016CK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K78425DK_41", args);
}

// Takes CAMERAMODEL, while K22374D_70 takes an int, and the two return different classes.
fpssensorinfo_flexiblearea *new_fpssensorinfo_K22374D_71(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_flexiblearea>("K22374D_71", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K77486D_71(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_flexiblearea>("K77486D_71", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K51350DK_40U(K24579DK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K51350DK_40U", args);
}

fpssensorinfo_sensormodebase *new_fpssensorinfo_K91526D_40()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_sensormodebase>("K91526D_40", args);
}

// Unlike K91526D_40, this one needs a model, so the two cannot simply be exchanged in a call.
fpssensorinfo_sensormodebase *new_fpssensorinfo_K91526D_40v2(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_sensormodebase>("K91526D_40v2", args);
}

fpssensorinfo_sensormodebase *new_fpssensorinfo_K91526D_40Y()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_sensormodebase>("K91526D_40Y", args);
}

fpssensorinfo_sensormodebase *new_fpssensorinfo_K60543D_40()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_sensormodebase>("K60543D_40", args);
}

fpssensorinfo_sensormodebase *new_fpssensorinfo_K60543D_48K()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_sensormodebase>("K60543D_48K", args);
}

fpssensorinfo_K61439D_40 *new_fpssensorinfo_K61439D_40(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_K61439D_40>("K61439D_40", args);
}

// Uses the K91526D option type for a K98952D model; the enumeration's name does not limit it to
// one model.
fpssensorinfo_flexiblearea *new_fpssensorinfo_K98952D_48K(K91526D_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K98952D_48K", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K98952D_48F(K91526D_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K98952D_48F", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K61430SK_51(K91526D_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K61430SK_51", args);
}

fpssensorinfo_sensormodebase *new_fpssensorinfo_K61439D_40P()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_sensormodebase>("K61439D_40P", args);
}

fpssensorinfo_sensormodebase *new_fpssensorinfo_K98952D_48U()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_sensormodebase>("K98952D_48U", args);
}

fpssensorinfo_sensormodebase *new_fpssensorinfo_K74773D_56()
{
	fpsfactory_args args;
	return build_as<fpssensorinfo_sensormodebase>("K74773D_56", args);
}

// Follows the same path as the camera models, so it needs a table row under this key too.
fpssensorinfo_flexiblearea *new_fpssensorinfo_PROB_TEST(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_flexiblearea>("PROB_TEST", args);
}

// Selects by model, while K44632DK_41 selects by option; the option reaches the builder as 0.
fpssensorinfo_flexiblearea *new_fpssensorinfo_K44632DK_41v130(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_flexiblearea>("K44632DK_41v130", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K44632DK_41M(K24579DK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K44632DK_41M", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K78425DK_41M(K91016CK_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K78425DK_41M", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K78425DK_41v130(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_flexiblearea>("K78425DK_41v130", args);
}

// Same class and parameter as K59289DK_51 below, so only the key keeps the two models apart.
fpssensorinfo_flexiblearea *new_fpssensorinfo_K78425DK_51(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_flexiblearea>("K78425DK_51", args);
}

fpssensorinfo_flexiblearea *new_fpssensorinfo_K59289DK_51(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_flexiblearea>("K59289DK_51", args);
}

// Same class and parameter as K61430SK_51. The suffix in the key is the only difference, and
// losing it would silently build the other row.
fpssensorinfo_flexiblearea *new_fpssensorinfo_K61430SK_51_CEG(K91526D_SENSORMODETYPE option)
{
	fpsfactory_args args;
	args.option = option;
	return build_as<fpssensorinfo_flexiblearea>("K61430SK_51_CEG", args);
}

fpssensorinfo_sensormodebase *new_fpssensorinfo_K60543D_48B(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_sensormodebase>("K60543D_48B", args);
}

// A new factory needs the same three things as this one: a definition here, a declaration in the
// header and a table row with the same key and class.
fpssensorinfo_flexiblearea *new_fpssensorinfo_K31243DK_50(CAMERAMODEL model)
{
	fpsfactory_args args;
	args.model = model;
	return build_as<fpssensorinfo_flexiblearea>("K31243DK_50", args);
}
